// Whole prompter runs on a real X server: the processor time of a run at 60
// rows per second with a talent window, with another window over part of
// the text, and of a mirrored run, the memory
// held while a 50,000-word script is prompted, the rate a run at 215 rows
// per second keeps while another client keeps stopping the server, and how
// far the screen moves in one frame when the server itself was stopped, the
// processor time of a run whose server stays stopped, and the cost of a run
// (with the X server's) beside that of a bare X client that scrolls the same
// area.
//
// The program starts a private Xvfb of 3840×1080 split into two RandR monitors
// of 1920×1080 (the operator's and the talent's), then runs itself again as a
// child on that server (xcb) for each measurement, so every figure is taken in
// a fresh process that holds nothing but the run.
#include "BareScroll.h"
#include "BenchSupport.h"
#include "RunChild.h"
#include "ScreenRows.h"
#include "ServerStall.h"

#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayWindow.h"
#include "display/FramePresenter.h"
#include "display/variants/Install.h"
#include "display/Install.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

namespace {

constexpr const char* kChildVar = "CORVANE_PROMPT_CHILD";
constexpr const char* kBareVar = "CORVANE_BARE_SCROLL_CHILD";

// Another client's window over part of the screen, as a notification or a
// terminal would be: an override-redirect window on a connection of its
// own, mapped above every other window.
class OtherWindow {
public:
    OtherWindow(const QString& display, const QRect& r)
    {
        c_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (!c_ || xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(r.x()), int16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c_, window_);
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_STACK_MODE, above);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); // mapped from here on
    }
    ~OtherWindow()
    {
        if (c_)
            xcb_disconnect(c_);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    bool ok() const { return window_ != 0 && !xcb_connection_has_error(c_); }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
};

// ---------------------------------------------------------------------------
// The child: one real run of the standard display.

// `display`: the window the run uses, "Form4" or the mirrored "Form20";
// `speed`: the split-range speed; `mode`: "screen" reads the rows that
// reach the screen back from the server, "covered" puts a 300x200 window of
// another client over the middle of the text area, "freezeN" stops the whole
// program for N ms two seconds into the measurement and follows how the
// run makes the rows up, "serverfreezeN" stops the X server instead and
// reads from the screen how the rows reach it afterwards, "serverstopped"
// stops the X server for the whole measurement, "solo" runs without a talent
// window and says where the text area lies.
int childRun(int words, double seconds, const QByteArray& display, int speed, const QByteArray& mode)
{
    const auto editor = benchsupport::childSetUp(words);
    core::Settings& st = core::settings();
    core::RunValues& rv = core::run();
    if (display == "Form20")
        st.DisplayConfiguration = 1;
    if (mode == "solo")
        st.DisplayConfiguration = 0;
    st.FullRangeSpeedControl = 0;
    st.DeadZoneSize = 0;
    st.AutoLooping = 0;
    st.ScrollSpeed = speed;

    platform::Clock& clk = platform::clock();
    const int64_t f = platform::Clock::kFrequency;
    enum { Loading, Settling, Warming, Measuring, Done } phase = Loading;
    int64_t phaseStart = 0;
    double cpu0 = 0, cpu1 = 0;
    int64_t wall0 = 0, wall1 = 0;
    int64_t seenBlit = 0;
    long long steps = 0, stepsAtStart = 0;
    int rowAtStart = 0, rowAtEnd = 0;
    // Frames the text area showed; `onShown` sees each.
    long long paints = 0, paintsAtStart = 0;
    std::function<void()> onShown;
    double rss = 0, hwm = 0;
    display::DisplayWindow* form = nullptr;
    const qint64 serverPid = qEnvironmentVariableIntValue("CORVANE_XSERVER_PID");
    using benchsupport::processCpuSeconds;
    double serverCpu0 = 0, serverCpu1 = 0;
    std::unique_ptr<benchsupport::ScreenRows> screen;
    long long screenRows0 = 0, screenRows1 = 0;
    const int serverFreezeMs = mode.startsWith("serverfreeze") ? mode.mid(12).toInt() : 0;
    std::unique_ptr<benchsupport::ServerStop> serverStop; // ends before the screen's reader
    // The freeze: its length, when it happened, the row before it, and the
    // rows shown at every frame from then on.
    const int freezeMs = mode.startsWith("freeze") ? mode.mid(6).toInt() : 0;
    int64_t freezeStart = -1, freezeEnd = -1;
    int freezeRow = 0;
    struct Shown {
        int64_t at;
        int row;
    };
    std::vector<Shown> shown;
    std::unique_ptr<OtherWindow> cover;
    platform::setPumpHook([&] {
        const int64_t now = clk.counter();
        if (!form) {
            form = qobject_cast<display::DisplayWindow*>(platform::Forms::find(display));
            if (form)
                QObject::connect(form->engine.Picture1, &display::ScrollSurface::presented, [&] {
                    ++paints;
                    if (onShown)
                        onShown();
                });
        }

        if (form && form->engine.stats.LastBlitTime != seenBlit) {
            seenBlit = form->engine.stats.LastBlitTime;
            ++steps;
        }
        switch (phase) {
        case Loading:
            // The run loop stands ready once the first screen is up.
            if (form && form->isVisible() && form->engine.Picture1->isVisible() && rv.RunState == 3) {
                phase = Settling;
                phaseStart = now;
                if (mode == "covered") {
                    const QWidget* area = form->engine.Picture1;
                    const QPoint middle = area->mapToGlobal(area->rect().center());
                    cover = std::make_unique<OtherWindow>(qEnvironmentVariable("DISPLAY"),
                                                          QRect(middle - QPoint(150, 100), QSize(300, 200)));
                    if (!cover->ok()) {
                        std::printf("child failed: no other window over the text\n");
                        std::fflush(stdout);
                        _exit(1);
                    }
                }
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
                if (mode == "screen" || serverFreezeMs > 0) {
                    screen = std::make_unique<benchsupport::ScreenRows>(
                        qEnvironmentVariable("DISPLAY"), benchsupport::textAreaBand(form->engine.Picture1));
                    screenRows0 = screen->rows();
                }
                if (mode == "serverstopped") {
                    // Stopped a little longer than measured: the run ends with
                    // the server still stopped, and it always goes on.
                    serverStop =
                        std::make_unique<benchsupport::ServerStop>(pid_t(serverPid), int(seconds * 1000) + 500);
                    if (!serverStop->ok()) {
                        std::printf("child failed: no X server to stop\n");
                        std::fflush(stdout);
                        _exit(1);
                    }
                }
                serverCpu0 = processCpuSeconds(serverPid);
                cpu0 = benchsupport::cpuSeconds();
                wall0 = now;
                stepsAtStart = steps;
                rowAtStart = rv.ScrollRow;
                paintsAtStart = paints;
            }
            break;
        case Measuring:
            if (serverFreezeMs > 0 && !serverStop && now - wall0 > 2 * f) {
                serverStop = std::make_unique<benchsupport::ServerStop>(pid_t(serverPid), serverFreezeMs);
                if (!serverStop->ok()) {
                    std::printf("child failed: no X server to stop\n");
                    std::fflush(stdout);
                    _exit(1);
                }
            }
            if (freezeMs > 0 && freezeStart < 0 && now - wall0 > 2 * f) {
                freezeStart = now;
                freezeRow = rv.ScrollRow;
                // The process stands still, as under a debugger, until the
                // clock the run paces by has passed the freeze's end.
                clk.sleepUntil(now + int64_t(freezeMs) * f / 1000);
                freezeEnd = clk.counter();
                shown.push_back({freezeEnd, rv.ScrollRow});
                onShown = [&] { shown.push_back({clk.counter(), rv.ScrollRow}); };
            }
            if (now - wall0 > int64_t(seconds * f)) {
                cpu1 = benchsupport::cpuSeconds();
                serverCpu1 = processCpuSeconds(serverPid);
                if (screen)
                    screenRows1 = screen->rows();
                wall1 = now;
                rowAtEnd = rv.ScrollRow;
                rss = benchsupport::statusMb("VmRSS");
                hwm = benchsupport::statusMb("VmHWM");
                phase = Done;
                rv.DisplayCommand = 1;
            }
            break;
        case Done: break;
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
    std::printf("child paints_per_s %.3f\n", double(paints - paintsAtStart) / wall);
    // Rows the text moved, however many a pass drew, against the table's rate.
    const double tableRate = 1000.0 / form->engine.speedTable.at(speed);
    std::printf("child rate_ratio %.4f\n", double(rowAtEnd - rowAtStart) / wall / tableRate);
    std::printf("child lines %d\n", rv.LineCount);
    std::printf("child table_rate %.4f\n", tableRate);
    {
        const QWidget* area = form->engine.Picture1;
        const QPoint at = area->mapToGlobal(QPoint(0, 0));
        std::printf("child area_x %d\nchild area_y %d\nchild area_w %d\nchild area_h %d\n", at.x(), at.y(),
                    area->width(), area->height());
    }
    if (serverPid > 0 && serverCpu0 >= 0 && serverCpu1 >= 0) {
        std::printf("child server_cpu_pct %.3f\n", (serverCpu1 - serverCpu0) / wall * 100.0);
        std::printf("child total_cpu_pct %.3f\n", (cpu1 - cpu0 + serverCpu1 - serverCpu0) / wall * 100.0);
    }
    if (screen) {
        std::printf("child screen_readings %lld (%lld unmatched)\n", screen->readings(), screen->unmatched());
        std::printf("child screen_rate_ratio %.4f\n", double(screenRows1 - screenRows0) / wall / tableRate);
    }
    if (serverStop && screen) {
        serverStop->finish(); // the server runs again
        const int64_t frame = display::FramePresenter::screenFrameTicks(form);
        const auto frameTime = std::chrono::nanoseconds(frame * (1'000'000'000 / f));
        const auto resumed = serverStop->resumedAt();
        long long after = 0;
        for (const auto& r : screen->log())
            after += r.got > resumed ? 1 : 0;
        std::printf("child server_freeze_readings_after %lld\n", after);
        // From the stop on: the first reading after it shows what the
        // server drew as it woke.
        std::printf("child server_freeze_peak_rows %.3f\n",
                    screen->peakRowsPerFrame(serverStop->stoppedAt(), frameTime, serverStop->stoppedAt(), resumed));
    }
    if (freezeEnd >= 0) {
        const double stepS = form->engine.speedTable.at(speed) / 1000.0;
        const int64_t frame = display::FramePresenter::screenFrameTicks(form);
        const double rowsPerFrame = double(frame) / f / stepS;
        // The most rows one paint showed in the 1.5 s after the freeze, per
        // frame it stood for, over the rows a frame moves at this speed.
        double peak = 0;
        for (size_t i = 1; i < shown.size() && shown[i].at - freezeEnd < 3 * f / 2; ++i) {
            const double frames = std::max(1.0, double(shown[i].at - shown[i - 1].at) / double(frame));
            peak = std::max(peak, (shown[i].row - shown[i - 1].row) / frames / rowsPerFrame);
        }
        // The rows made up: what the text moved from the row before the
        // freeze to 2 s after it, less what the running time (the freeze
        // taken out) carries at this speed, in seconds of that speed.
        const Shown* later = nullptr;
        for (const Shown& s : shown)
            if (s.at - freezeEnd >= 2 * f) {
                later = &s;
                break;
            }
        if (later) {
            const double running = double(later->at - freezeStart - (freezeEnd - freezeStart)) / f;
            std::printf("child catchup_s %.4f\n", (later->row - freezeRow) * stepS - running);
        }
        std::printf("child catchup_peak_ratio %.4f\n", peak);
    }
    std::fflush(stdout);
    return 0;
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The program's run on one monitor and the bare client scrolling the same
// area at the same rate, one after the other, `pairs` times: the medians of
// program plus X server and of bare client plus X server, in %.
std::pair<double, double> besideTheBareClient(const benchsupport::Xvfb& x, int pairs, double seconds)
{
    QList<double> program, bare;
    for (int i = 0; i < pairs; ++i) {
        const auto p =
            benchsupport::runChild(x, kChildVar, QStringLiteral("5000:%1:Form4:107:solo").arg(seconds), seconds);
        if (!p.contains(QStringLiteral("total_cpu_pct")) || !p.contains(QStringLiteral("area_w")))
            return {0, 0};
        program << p.value(QStringLiteral("total_cpu_pct"));
        const QString area = QStringLiteral("%1:%2:%3:%4:%5:%6")
                                 .arg(p.value(QStringLiteral("area_x")))
                                 .arg(p.value(QStringLiteral("area_y")))
                                 .arg(p.value(QStringLiteral("area_w")))
                                 .arg(p.value(QStringLiteral("area_h")))
                                 .arg(p.value(QStringLiteral("table_rate")))
                                 .arg(seconds);
        std::printf("  the bare client:\n");
        const auto b = benchsupport::runChild(x, kBareVar, area, seconds, QStringLiteral("offscreen"));
        if (!b.contains(QStringLiteral("total_cpu_pct")))
            return {0, 0};
        bare << b.value(QStringLiteral("total_cpu_pct"));
    }
    return {median(program), median(bare)};
}

void figures()
{
    benchsupport::runAsChildIfAsked(kBareVar, [](const QList<QByteArray>& parts) {
        return benchsupport::bareScroll(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt(),
                                        parts.value(3).toInt(), parts.value(4).toDouble(), parts.value(5).toDouble(),
                                        qEnvironmentVariableIntValue("CORVANE_XSERVER_PID"));
    });
    benchsupport::runAsChildIfAsked(kChildVar, [](const QList<QByteArray>& parts) {
        // Split range 107: 16.76 ms a step, 59.7 rows per second forward.
        return childRun(parts.value(0).toInt(), parts.value(1).toDouble(), parts.value(2, "Form4"),
                        parts.value(3, "107").toInt(), parts.value(4));
    });
    benchsupport::Xvfb x;
    if (!x.start(1920, 1080))
        return;
    std::printf("60 rows/s for 8 s, two 1920x1080 monitors (operator + talent window), 5,000 words:\n");
    const auto cpu = benchsupport::runChild(x, kChildVar, QStringLiteral("5000:8"), 8.0);
    std::printf("The same with another client's 300x200 window over the middle of the text:\n");
    const auto coveredCpu = benchsupport::runChild(x, kChildVar, QStringLiteral("5000:8:Form4:107:covered"), 8.0);
    std::printf("Mirrored display on monitor 1, 60 rows/s for 8 s, 5,000 words:\n");
    const auto mirroredCpu = benchsupport::runChild(x, kChildVar, QStringLiteral("5000:8:Form20"), 8.0);
    std::printf("50,000-word script, 5 s at 60 rows/s:\n");
    const auto big = benchsupport::runChild(x, kChildVar, QStringLiteral("50000:5"), 5.0);
    // Split range 60: 4.65 ms a step, 215 rows per second.
    std::printf("215 rows/s for 8 s while another client holds the server 200 ms of every 500 ms:\n");
    QMap<QString, double> stalled, screenStalled;
    {
        benchsupport::ServerStall stall(x.display(), 200, 500);
        if (stall.ok())
            stalled = benchsupport::runChild(x, kChildVar, QStringLiteral("5000:8:Form4:60"), 8.0);
        std::printf("  server held %d times\n", stall.grabs());
    }
    std::printf("The same, the rows read back from the server as a screen grab would:\n");
    {
        benchsupport::ServerStall stall(x.display(), 200, 500);
        if (stall.ok())
            screenStalled = benchsupport::runChild(x, kChildVar, QStringLiteral("5000:8:Form4:60:screen"), 8.0);
        std::printf("  server held %d times\n", stall.grabs());
    }
    std::printf("60 rows/s for 8 s, the X server stopped for 3 s, the rows read back from the screen:\n");
    const auto serverFreeze =
        benchsupport::runChild(x, kChildVar, QStringLiteral("5000:8:Form4:107:serverfreeze3000"), 8.0);
    std::printf("60 rows/s, the X server stopped for the 5 s measured:\n");
    const auto serverStopped =
        benchsupport::runChild(x, kChildVar, QStringLiteral("5000:5:Form4:107:serverstopped"), 5.0);
    std::printf("60 rows/s on one monitor, and a bare X client scrolling the same area as fast, in turn:\n");
    const auto [programTotal, bareTotal] = besideTheBareClient(x, 3, 5.0);
    std::printf("  medians: program and server %.3f %%, bare client and server %.3f %%\n", programTotal, bareTotal);
    std::printf("215 rows/s, the program stopped for 300 ms:\n");
    const auto shortFreeze = benchsupport::runChild(x, kChildVar, QStringLiteral("5000:5:Form4:60:freeze300"), 5.0);
    std::printf("215 rows/s, the program stopped for 3 s:\n");
    const auto longFreeze = benchsupport::runChild(x, kChildVar, QStringLiteral("5000:8:Form4:60:freeze3000"), 8.0);
    if (cpu.contains(QStringLiteral("cpu_pct")))
        benchsupport::printFigure("scroll_cpu_pct", cpu.value(QStringLiteral("cpu_pct")), "%");
    if (cpu.contains(QStringLiteral("total_cpu_pct")))
        benchsupport::printFigure("scroll_total_cpu_pct", cpu.value(QStringLiteral("total_cpu_pct")), "%");
    if (coveredCpu.contains(QStringLiteral("total_cpu_pct")))
        benchsupport::printFigure("scroll_total_cpu_partly_covered_pct",
                                  coveredCpu.value(QStringLiteral("total_cpu_pct")), "%");
    if (mirroredCpu.contains(QStringLiteral("cpu_pct")))
        benchsupport::printFigure("scroll_cpu_mirrored_pct", mirroredCpu.value(QStringLiteral("cpu_pct")), "%");
    if (stalled.contains(QStringLiteral("rate_ratio")))
        benchsupport::printFigure("pacing_stalled_ratio", stalled.value(QStringLiteral("rate_ratio")), "ratio");
    if (screenStalled.contains(QStringLiteral("screen_rate_ratio")))
        benchsupport::printFigure("pacing_screen_stalled_ratio",
                                  screenStalled.value(QStringLiteral("screen_rate_ratio")), "ratio");
    if (shortFreeze.contains(QStringLiteral("catchup_peak_ratio")))
        benchsupport::printFigure("stall_catchup_peak_ratio", shortFreeze.value(QStringLiteral("catchup_peak_ratio")),
                                  "ratio");
    if (longFreeze.contains(QStringLiteral("catchup_s")))
        benchsupport::printFigure("freeze_catchup_s", longFreeze.value(QStringLiteral("catchup_s")), "s");
    if (serverFreeze.contains(QStringLiteral("server_freeze_peak_rows")))
        benchsupport::printFigure("server_freeze_screen_peak_rows",
                                  serverFreeze.value(QStringLiteral("server_freeze_peak_rows")), "rows");
    if (serverStopped.contains(QStringLiteral("cpu_pct")))
        benchsupport::printFigure("server_stopped_cpu_pct", serverStopped.value(QStringLiteral("cpu_pct")), "%");
    if (programTotal > 0 && bareTotal > 0)
        benchsupport::printFigure("scroll_total_vs_bare_ratio", programTotal / bareTotal, "ratio");
    if (big.contains(QStringLiteral("rss_mb")))
        benchsupport::printFigure("prompt_rss_50k_mb", big.value(QStringLiteral("rss_mb")), "MB");
}

} // namespace

CORVANE_BENCH_MAIN(figures)
