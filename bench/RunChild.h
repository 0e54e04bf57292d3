#pragma once
// Whole prompter runs measured in a child process on a private X server: the
// server (one wide screen split into two RandR monitors), the child's
// start, its "child NAME VALUE" lines, and what a child measures with.
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

#include "BenchSupport.h"
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/Install.h"
#include "display/variants/Install.h"
#include "platform/RichTextBox.h"

namespace benchsupport {

inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double statusMb(const char* field)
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

// A private Xvfb of two w×h monitors side by side.
class Xvfb {
public:
    ~Xvfb()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    bool start(int w, int h)
    {
        // The server picks a free display and writes its number once it
        // accepts clients, so nothing has to guess a number or poll a socket.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(2 * w).arg(h), QStringLiteral("-noreset"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000)) {
            std::printf("Xvfb did not start: install xvfb\n");
            return false;
        }
        QByteArray number;
        while (!number.endsWith('\n') && server_.waitForReadyRead(30000))
            number += server_.readAllStandardOutput();
        if (!number.endsWith('\n')) {
            std::printf("Xvfb did not report its display\n");
            return false;
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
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
                 QStringLiteral("screen")}) ||
            !xr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), mm + QStringLiteral("+%1+0").arg(w),
                 QStringLiteral("none")})) {
            std::printf("xrandr could not split the screen into two monitors: install x11-xserver-utils\n");
            return false;
        }
        return true;
    }
    QString display() const { return display_; }
    qint64 pid() const { return server_.processId(); }

private:
    QProcess server_;
    QString display_;
};

// A child's "child NAME VALUE" lines as a map (echoed as they are read); a
// name printed more than once keeps its last value.
inline QMap<QString, double> childLines(const QByteArray& output)
{
    QMap<QString, double> out;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("child "))
            continue;
        std::printf("  %s\n", line.constData());
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 3)
            out.insert(QString::fromLatin1(parts[1]), parts[2].toDouble());
    }
    return out;
}

// Runs this program again as a child on the server, with `childVar` set
// to `arg`, and returns its "child NAME VALUE" lines as a map. The child's
// own Qt runs on `platform`: a child that talks to the server by itself
// takes "offscreen".
inline QMap<QString, double> runChild(const Xvfb& x, const char* childVar, const QString& arg, double seconds,
                                      const QString& platform = QStringLiteral("xcb"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QString::fromLatin1(childVar), arg);
    // The child also reads the server's processor time.
    env.insert(QStringLiteral("CORVANE_XSERVER_PID"), QString::number(x.pid()));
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
    return childLines(p.readAllStandardOutput());
}

// One measurement taken in a child: what it is, the child's argument and
// run time, and the figure printed from its "child KEY VALUE" line.
struct ChildMeasurement {
    const char* what;
    QString arg;
    double seconds;
    const char* key;
    const char* figure;
    const char* unit;
};

// Starts the private server, runs one child per measurement, then prints
// the figures in the same order.
inline void measureInChildren(const char* childVar, const QList<ChildMeasurement>& list)
{
    Xvfb x;
    if (!x.start(1920, 1080))
        return;
    QList<QMap<QString, double>> results;
    for (const ChildMeasurement& m : list) {
        std::printf("%s\n", m.what);
        results << runChild(x, childVar, m.arg, m.seconds);
    }
    for (qsizetype i = 0; i < list.size(); ++i)
        if (results[i].contains(QLatin1String(list[i].key)))
            printFigure(list[i].figure, results[i].value(QLatin1String(list[i].key)), list[i].unit);
}

// Inside the child (childVar set): runs `child` with the ':'-separated parts
// of its value and ends the process with its result, without tearing the
// windows down. Returns when this is the parent.
inline void runAsChildIfAsked(const char* childVar, const std::function<int(const QList<QByteArray>&)>& child)
{
    const QByteArray value = qgetenv(childVar);
    if (value.isEmpty())
        return;
    const int rc = child(value.split(':'));
    std::fflush(stdout);
    _exit(rc);
}

// A child's fresh start: settings and run values reset for the server's
// primary screen, a talent window when the server has two monitors, no
// controller, every display registered; and the editor's script of `words`
// words.
inline std::unique_ptr<platform::RichTextBox> childSetUp(int words)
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
    st.DisplayConfiguration = QGuiApplication::screens().size() > 1 ? 3 : 0;
    st.ControllerType = 11;
    st.TurboMode = 0;
    st.FullScreenDisplay = 0;
    display::install();
    variants::install();
    auto editor = std::make_unique<platform::RichTextBox>();
    editor->setObjectName(QStringLiteral("rtb1"));
    editor->resize(int(320 * rv.LayoutScaleX), int(378 * rv.LayoutScaleY));
    editor->setTextRTF(scriptRtf(words));
    return editor;
}

} // namespace benchsupport
