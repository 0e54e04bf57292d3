// Whole prompter runs on a real X server: the processor time of a run at 60
// rows per second with a talent window and of a mirrored run, and the memory
// held while a 50,000-word script is prompted.
//
// The program starts a private Xvfb of 3840×1080 split into two RandR monitors
// of 1920×1080 (the operator's and the talent's), then runs itself again as a
// child on that server (xcb) for each measurement, so every figure is taken in
// a fresh process that holds nothing but the run.
#include "BenchSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayWindow.h"
#include "display/variants/Install.h"
#include "display/Install.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

namespace {

constexpr const char* kChildVar = "CORVANE_PROMPT_CHILD";

// ---------------------------------------------------------------------------
// The child: one real run of the standard display.

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double statusMb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// A script of `words` words in paragraphs of 40, Arial 27 as the editor holds it.
QString scriptRtf(int words)
{
    QString s = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs54 ");
    s.reserve(words * 9 + 100);
    for (int i = 0; i < words; ++i) {
        s += QStringLiteral("word");
        s += QString::number(i % 997);
        s += (i % 40 == 39) ? QStringLiteral("\\par ") : QStringLiteral(" ");
    }
    s += QLatin1Char('}');
    return s;
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    long long paints = 0;
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// `display`: the window the run uses, "Form4" or the mirrored "Form20".
int childRun(int words, double seconds, const QByteArray& display)
{
    core::resetSettings();
    core::resetRunValues();
    core::Settings& st = core::settings();
    core::RunValues& rv = core::run();
    QScreen* primary = QGuiApplication::primaryScreen();
    rv.ScreenWidthPx = float(primary->geometry().width());
    rv.ScreenHeightPx = float(primary->geometry().height());
    rv.LayoutScaleX = rv.ScreenWidthPx / 640.0;
    rv.LayoutScaleY = rv.ScreenHeightPx / 480.0;
    const bool mirrored = display == "Form20";
    st.DisplayConfiguration = mirrored ? 1 : QGuiApplication::screens().size() > 1 ? 3 : 0;
    st.ControllerType = 11;
    st.FullRangeSpeedControl = 0;
    st.DeadZoneSize = 0;
    st.TurboMode = 0;
    st.AutoLooping = 0;
    st.FullScreenDisplay = 0;
    // Split range 107: 16.76 ms a step, 59.7 rows per second forward.
    const int speed = 107;
    st.ScrollSpeed = speed;

    display::install();
    variants::install();
    platform::RichTextBox editor;
    editor.setObjectName(QStringLiteral("rtb1"));
    editor.resize(int(320 * rv.LayoutScaleX), int(378 * rv.LayoutScaleY));
    editor.setTextRTF(scriptRtf(words));

    platform::Clock& clk = platform::clock();
    const int64_t f = platform::Clock::kFrequency;
    enum { Loading, Settling, Warming, Measuring, Done } phase = Loading;
    int64_t phaseStart = 0;
    double cpu0 = 0, cpu1 = 0;
    int64_t wall0 = 0, wall1 = 0;
    int64_t seenBlit = 0;
    long long steps = 0, stepsAtStart = 0;
    PaintCounter paints;
    long long paintsAtStart = 0;
    double rss = 0, hwm = 0;
    display::DisplayWindow* form = nullptr;
    platform::setPumpHook([&] {
        const int64_t now = clk.counter();
        if (!form) {
            form = qobject_cast<display::DisplayWindow*>(platform::Forms::find(display));
            if (form)
                form->engine.Picture1->installEventFilter(&paints);
        }
        if (form && form->engine.LastBlitTime != seenBlit) {
            seenBlit = form->engine.LastBlitTime;
            ++steps;
        }
        switch (phase) {
        case Loading:
            // The run loop stands ready once the first screen is up.
            if (form && form->isVisible() && form->engine.Picture1->isVisible() && rv.RunState == 3) {
                phase = Settling;
                phaseStart = now;
            }
            break;
        case Settling:
            if (now - phaseStart > f / 2) {
                st.ScrollSpeed = speed;
                rv.RunState = 0;
                phase = Warming;
                phaseStart = now;
            }
            break;
        case Warming:
            if (now - phaseStart > f) {
                phase = Measuring;
                cpu0 = cpuSeconds();
                wall0 = now;
                stepsAtStart = steps;
                paintsAtStart = paints.paints;
            }
            break;
        case Measuring:
            if (now - wall0 > int64_t(seconds * f)) {
                cpu1 = cpuSeconds();
                wall1 = now;
                rss = statusMb("VmRSS");
                hwm = statusMb("VmHWM");
                phase = Done;
                rv.DisplayCommand = 1;
            }
            break;
        case Done:
            break;
        }
    });
    platform::Forms::load(display);
    platform::setPumpHook({});
    if (phase != Done) {
        std::printf("child failed: the run ended before the measurement\n");
        return 1;
    }
    const double wall = double(wall1 - wall0) / f;
    std::printf("child screens %d\n", int(QGuiApplication::screens().size()));
    std::printf("child talent %d\n", st.DisplayConfiguration.toInt() == 3 ? 1 : 0);
    std::printf("child cpu_pct %.3f\n", (cpu1 - cpu0) / wall * 100.0);
    std::printf("child rss_mb %.3f\n", rss);
    std::printf("child hwm_mb %.3f\n", hwm);
    std::printf("child rows_per_s %.3f\n", double(steps - stepsAtStart) / wall);
    std::printf("child paints_per_s %.3f\n", double(paints.paints - paintsAtStart) / wall);
    std::printf("child lines %d\n", rv.LineCount);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------
// The parent: a private X server and one child per measurement.

class Xvfb {
public:
    ~Xvfb()
    {
        if (pid_ > 0)
            ::kill(pid_t(pid_), SIGTERM);
    }
    bool start(int w, int h)
    {
        int num = 200 + int(QCoreApplication::applicationPid() % 700);
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(num))
               || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(num)))
            ++num;
        if (!QProcess::startDetached(QStringLiteral("Xvfb"),
                                     {QStringLiteral(":%1").arg(num), QStringLiteral("-screen"), QStringLiteral("0"),
                                      QStringLiteral("%1x%2x24").arg(2 * w).arg(h), QStringLiteral("-noreset"),
                                      QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                                     QString(), &pid_)) {
            std::printf("Xvfb did not start: install xvfb\n");
            return false;
        }
        display_ = QStringLiteral(":%1").arg(num);
        for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(num)); ++i)
            QThread::msleep(100);
        auto xr = [&](const QStringList& args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display_);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("xrandr"), args);
            return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        const QString mm = QStringLiteral("%1/%2x%3/%4").arg(w).arg(w * 254 / 960).arg(h).arg(h * 254 / 960);
        if (!xr({QStringLiteral("--setmonitor"), QStringLiteral("*LEFT"), mm + QStringLiteral("+0+0"),
                 QStringLiteral("screen")})
            || !xr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), mm + QStringLiteral("+%1+0").arg(w),
                    QStringLiteral("none")})) {
            std::printf("xrandr could not split the screen into two monitors: install x11-xserver-utils\n");
            return false;
        }
        return true;
    }
    QString display() const { return display_; }

private:
    qint64 pid_ = 0;
    QString display_;
};

// Runs the child and returns its "child NAME VALUE" lines as a map.
QMap<QString, double> runChild(const Xvfb& x, int words, double seconds, const QString& display = "Form4")
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildVar), QStringLiteral("%1:%2:%3").arg(words).arg(seconds).arg(display));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^$")});
    QMap<QString, double> out;
    if (!p.waitForFinished(int(seconds * 1000) + 300'000)) {
        p.kill();
        p.waitForFinished();
        std::printf("child timed out\n");
        return out;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("child "))
            continue;
        std::printf("  %s\n", line.constData());
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 3)
            out.insert(QString::fromLatin1(parts[1]), parts[2].toDouble());
    }
    return out;
}

void figures()
{
    const QByteArray child = qgetenv(kChildVar);
    if (!child.isEmpty()) {
        const QList<QByteArray> parts = child.split(':');
        const int rc = childRun(parts.value(0).toInt(), parts.value(1).toDouble(), parts.value(2, "Form4"));
        std::fflush(stdout);
        _exit(rc); // the measurement is out; skip tearing the windows down

    }
    Xvfb x;
    if (!x.start(1920, 1080))
        return;
    std::printf("60 rows/s for 8 s, two 1920x1080 monitors (operator + talent window), 5,000 words:\n");
    const auto cpu = runChild(x, 5000, 8.0);
    std::printf("Mirrored display on monitor 1, 60 rows/s for 8 s, 5,000 words:\n");
    const auto mirroredCpu = runChild(x, 5000, 8.0, QStringLiteral("Form20"));
    std::printf("50,000-word script, 5 s at 60 rows/s:\n");
    const auto big = runChild(x, 50000, 5.0);
    if (cpu.contains(QStringLiteral("cpu_pct")))
        benchsupport::printFigure("scroll_cpu_pct", cpu.value(QStringLiteral("cpu_pct")), "%");
    if (mirroredCpu.contains(QStringLiteral("cpu_pct")))
        benchsupport::printFigure("scroll_cpu_mirrored_pct", mirroredCpu.value(QStringLiteral("cpu_pct")), "%");
    if (big.contains(QStringLiteral("rss_mb")))
        benchsupport::printFigure("prompt_rss_50k_mb", big.value(QStringLiteral("rss_mb")), "MB");
}

} // namespace

CORVANE_BENCH_MAIN(figures)
