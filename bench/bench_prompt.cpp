// Whole prompter runs on a real X server: the processor time of a run at 60
// rows per second with a talent window, and the memory held while a 50,000-word
// script is prompted.
//
// The program starts a private Xvfb of 3840×1080 split into two RandR monitors
// of 1920×1080 (the operator's and the talent's), then runs itself again as a
// child on that server (xcb) for each measurement, so every figure is taken in
// a fresh process that holds nothing but the run.
#include "BenchSupport.h"
#include "RunChild.h"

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
#include "display/Form4.h"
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

int childRun(int words, double seconds)
{
    const auto editor = benchsupport::childSetUp(words);
    core::Settings& st = core::settings();
    core::RunValues& rv = core::run();
    st.FullRangeSpeedControl = 0;
    st.DeadZoneSize = 0;
    st.AutoLooping = 0;
    // Split range 107: 16.76 ms a step, 59.7 rows per second forward.
    const int speed = 107;
    st.ScrollSpeed = speed;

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
    display::Form4* form = nullptr;
    platform::setPumpHook([&] {
        const int64_t now = clk.counter();
        if (!form) {
            form = platform::Forms::instance<display::Form4>();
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
                cpu0 = benchsupport::cpuSeconds();
                wall0 = now;
                stepsAtStart = steps;
                paintsAtStart = paints.paints;
            }
            break;
        case Measuring:
            if (now - wall0 > int64_t(seconds * f)) {
                cpu1 = benchsupport::cpuSeconds();
                wall1 = now;
                rss = benchsupport::statusMb("VmRSS");
                hwm = benchsupport::statusMb("VmHWM");
                phase = Done;
                rv.DisplayCommand = 1;
            }
            break;
        case Done:
            break;
        }
    });
    platform::Forms::load("Form4");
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

void figures()
{
    benchsupport::runAsChildIfAsked(kChildVar, [](const QList<QByteArray>& parts) {
        return childRun(parts.value(0).toInt(), parts.value(1).toDouble());
    });
    benchsupport::Xvfb x;
    if (!x.start(1920, 1080))
        return;
    std::printf("60 rows/s for 8 s, two 1920x1080 monitors (operator + talent window), 5,000 words:\n");
    const auto cpu = benchsupport::runChild(x, kChildVar, QStringLiteral("5000:8"), 8.0);
    std::printf("50,000-word script, 5 s at 60 rows/s:\n");
    const auto big = benchsupport::runChild(x, kChildVar, QStringLiteral("50000:5"), 5.0);
    if (cpu.contains(QStringLiteral("cpu_pct")))
        benchsupport::printFigure("scroll_cpu_pct", cpu.value(QStringLiteral("cpu_pct")), "%");
    if (big.contains(QStringLiteral("rss_mb")))
        benchsupport::printFigure("prompt_rss_50k_mb", big.value(QStringLiteral("rss_mb")), "MB");
}

} // namespace

CORVANE_BENCH_MAIN(figures)
