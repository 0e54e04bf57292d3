// Timed runs on a real X server: how far the last row's arrival lies from
// the chosen duration (real clock, a 60 s run) for Form21 and for the
// mirrored Form22, and the processor time of a Form21 run paced to 30
// minutes over a 10,000-word script with a talent window on the second
// monitor, and how far the screen moves in one frame of a run at about 60
// rows a second after the X server itself was stopped for 3 s.
//
// Like bench_prompt, the program starts a private Xvfb of two 1920×1080
// monitors and runs itself again as a child on it for each measurement.
#include "BenchSupport.h"
#include "RunChild.h"
#include "ScreenRows.h"
#include "ServerStall.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/FramePresenter.h"
#include "display/Install.h"
#include "display/Preparation.h"
#include "display/variants/TimedDisplayWindow.h"
#include "display/variants/Install.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

namespace {

constexpr const char* kChildVar = "CORVANE_TIMED_CHILD";

// One real timed run of the display `name` (Form21, or the mirrored Form22
// on one monitor). mode "end": paced to `seconds`, until the last row has
// arrived; mode "cpu": paced to 30 minutes, measured for `seconds`; mode
// "serverfreeze": paced to about 60 rows a second, the X server stopped for
// 3 s from 7 s before the end of `seconds`, the rows read back from the
// screen.
int childRun(const QByteArray& mode, int words, double seconds, const QByteArray& name)
{
    const auto editor = benchsupport::childSetUp(words);
    core::Settings& st = core::settings();
    core::RunValues& rv = core::run();
    st.TimedDisplay = 1;
    if (name == "Form22")
        st.DisplayConfiguration = 1;
    const bool endMode = mode == "end";
    const bool serverFreeze = mode == "serverfreeze";
    st.TimedDurationSeconds = endMode ? int(seconds) : 1800;

    platform::Clock& clk = platform::clock();
    const int64_t f = platform::Clock::kFrequency;
    // Ready (the first screen up) -> half a second -> Start -> for the
    // processor time a second of warming up -> measured until the last row
    // arrived or the time is up -> Exit.
    int64_t readyAt = -1, startedAt = -1, wall0 = -1, wall1 = -1;
    double cpu0 = 0, cpu1 = 0;
    variants::TimedDisplayWindow* form = nullptr;
    std::unique_ptr<benchsupport::ScreenRows> screen;
    std::unique_ptr<benchsupport::ServerStop> serverStop; // ends before the screen's reader
    auto onPump = [&] {
        const int64_t now = clk.counter();
        if (!form && !(form = qobject_cast<variants::TimedDisplayWindow*>(platform::Forms::find(name))))
            return;
        display::TimedRun& timed = form->timedRun();
        if (readyAt < 0) {
            if (timed.waitingForStart()) {
                readyAt = now;
                if (serverFreeze) {
                    const int rows = display::preparation().RowMapLastRow - rv.ScrollRow;
                    timed.DurationChanged(std::clamp(rows / 60, 10, 3599));
                    screen = std::make_unique<benchsupport::ScreenRows>(
                        qEnvironmentVariable("DISPLAY"), benchsupport::textAreaBand(form->engine.Picture1));
                }
            }
        } else if (startedAt < 0) {
            if (now - readyAt > f / 2) {
                timed.StartReset();
                startedAt = now;
            }
        } else if (wall0 < 0) {
            if (endMode || serverFreeze || now - startedAt > f) {
                cpu0 = benchsupport::cpuSeconds();
                wall0 = now;
            }
        } else if (wall1 < 0 && (endMode ? timed.lastRowShownTick >= 0 : now - wall0 > int64_t(seconds * f))) {
            cpu1 = benchsupport::cpuSeconds();
            wall1 = now;
            rv.DisplayCommand = 1;
        }
        // The text comes in from the bottom of a blank screen: the stop
        // waits until it fills most of the text area.
        if (serverFreeze && wall0 >= 0 && wall1 < 0 && !serverStop && now - wall0 > int64_t((seconds - 7) * f)) {
            serverStop = std::make_unique<benchsupport::ServerStop>(
                pid_t(qEnvironmentVariableIntValue("CORVANE_XSERVER_PID")), 3000);
            if (!serverStop->ok()) {
                std::printf("child failed: no X server to stop\n");
                std::fflush(stdout);
                _exit(1);
            }
        }
    };
    platform::setPumpHook(onPump);
    platform::Forms::load(name);
    platform::setPumpHook({});
    if (wall1 < 0 || !form) {
        std::printf("child failed: the run ended before the measurement\n");
        return 1;
    }
    const display::TimedRun& run = form->timedRun();
    std::printf("child screens %d\n", int(QGuiApplication::screens().size()));
    std::printf("child talent %d\n", st.DisplayConfiguration.toInt() == 3 ? 1 : 0);
    std::printf("child lines %d\n", rv.LineCount);
    std::printf("child steps %lld\n", static_cast<long long>(run.pacing.stepsTaken()));
    if (serverStop) {
        serverStop->finish(); // the server runs again
        const int64_t frame = display::FramePresenter::screenFrameTicks(form);
        const auto frameTime = std::chrono::nanoseconds(frame * (1'000'000'000 / f));
        std::printf("child rows_per_frame %.3f\n",
                    double(frame) / run.pacing.stepTicks() * form->engine.scrollStepPixels());
        std::printf("child screen_readings %lld (%lld unmatched), %zu logged\n", screen->readings(),
                    screen->unmatched(), screen->log().size());
        std::printf("child server_freeze_peak_rows %.3f\n",
                    screen->peakRowsPerFrame(serverStop->stoppedAt(), frameTime, serverStop->stoppedAt(),
                                             serverStop->resumedAt()));
    }
    if (endMode) {
        const double took = double(run.lastRowShownTick - run.pacing.startTick()) / double(f);
        std::printf("child end_error_ms %.3f\n", std::fabs(took - seconds) * 1000.0);
    } else {
        std::printf("child cpu_pct %.3f\n", (cpu1 - cpu0) / (double(wall1 - wall0) / f) * 100.0);
        std::printf("child rows_per_s %.3f\n", run.pacing.stepsTaken() / (double(wall1 - run.pacing.startTick()) / f));
    }
    std::fflush(stdout);
    return 0;
}

void figures()
{
    benchsupport::runAsChildIfAsked(kChildVar, [](const QList<QByteArray>& parts) {
        return childRun(parts.value(0), parts.value(1).toInt(), parts.value(2).toDouble(), parts.value(3));
    });
    benchsupport::measureInChildren(
        kChildVar, {{"Form21 paced to 60 s (real clock), 3,000 words, talent window on monitor 2:",
                     QStringLiteral("end:3000:60:Form21"), 60.0, "end_error_ms", "timed_end_error_ms", "ms"},
                    {"Form22 paced to 60 s (real clock), 3,000 words, one mirrored monitor:",
                     QStringLiteral("end:3000:60:Form22"), 60.0, "end_error_ms", "timed_mirrored_end_error_ms", "ms"},
                    {"Form21 paced to 30 min, 10,000 words, talent window, measured over 10 s:",
                     QStringLiteral("cpu:10000:10:Form21"), 10.0, "cpu_pct", "timed_cpu_pct", "%"},
                    {"Form21 at about 60 rows/s, the X server stopped for 3 s, the rows read back from the screen:",
                     QStringLiteral("serverfreeze:3000:20:Form21"), 20.0, "server_freeze_peak_rows",
                     "timed_server_freeze_screen_peak_rows", "rows"}});
}

} // namespace

CORVANE_BENCH_MAIN(figures)
