// The X server itself stopped in the middle of a run (SIGSTOP, as a stalled
// compositor or driver holds it) and let go on again: what reaches the screen
// afterwards moves no more than the run's catch-up allows in a frame. Frames
// drawn while the server read nothing must not all arrive at once when it
// wakes.
#include "RunFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <csignal>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define HAVE_XCB_HEADERS 1
#endif

#include "display/FramePresenter.h"
#include "display/StepPacer.h"

using namespace display;

namespace {

using Time = std::chrono::steady_clock::time_point;
constexpr const char* kServerPidVar = "CORVANE_TEST_XSERVER_PID";

#ifdef HAVE_XCB_HEADERS
// A row's pixels as the screen shows them: the byte beside red, green and
// blue is left out (the server may not keep it).
uint64_t rowHash(const uint8_t* p, int width)
{
    uint64_t h = 1469598103934665603ull;
    for (int x = 0; x < width; ++x)
        for (int b = 0; b < 3; ++b)
            h = (h ^ p[4 * x + b]) * 1099511628211ull;
    return h;
}

// Another client of the server that reads one row of the screen again and
// again and knows which row of the script it shows: the script's rows are
// rows of noise, each its own. Each reading notes when its request went out
// and its reply came.
class ScriptRowOnScreen {
public:
    struct Reading {
        Time sent, got;
        int index; // the script row's picture row
    };

    ScriptRowOnScreen(const QImage& rows, QPoint at) : at_(at), width_(rows.width())
    {
        for (int y = 0; y < rows.height(); ++y) {
            const QImage row = rows.copy(0, y, rows.width(), 1).convertToFormat(QImage::Format_RGB32);
            index_[rowHash(row.constBits(), width_)] = y;
        }
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        thread_ = std::thread([this] {
            while (!stop_) {
                const Time sent = std::chrono::steady_clock::now();
                auto* r = xcb_get_image_reply(c_,
                                              xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(at_.x()),
                                                            int16_t(at_.y()), uint16_t(width_), 1, ~0u),
                                              nullptr);
                const Time got = std::chrono::steady_clock::now();
                if (!r)
                    break;
                const auto found = xcb_get_image_data_length(r) >= 4 * width_
                                       ? index_.find(rowHash(xcb_get_image_data(r), width_))
                                       : index_.end();
                free(r);
                if (found == index_.end())
                    continue;
                std::lock_guard<std::mutex> lock(mutex_);
                readings_.push_back({sent, got, found->second});
            }
        });
    }
    ~ScriptRowOnScreen()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        xcb_disconnect(c_);
    }
    ScriptRowOnScreen(const ScriptRowOnScreen&) = delete;
    ScriptRowOnScreen& operator=(const ScriptRowOnScreen&) = delete;

    bool ok() const { return thread_.joinable(); }
    // Readings whose reply came after `t`.
    size_t countAfter(Time t) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (auto r = readings_.rbegin(); r != readings_.rend() && r->got > t; ++r)
            ++n;
        return n;
    }
    std::vector<Reading> readings() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return readings_;
    }

private:
    QPoint at_;
    int width_;
    std::unordered_map<uint64_t, int> index_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Reading> readings_;
};
#endif

// Holds the process `pid` stopped from its construction until resume(), and
// never past its own end.
class ServerHeld {
public:
    explicit ServerHeld(pid_t pid) : pid_(pid), stoppedAt_(std::chrono::steady_clock::now()) { ::kill(pid_, SIGSTOP); }
    ~ServerHeld() { resume(); }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;
    void resume()
    {
        if (!held())
            return;
        ::kill(pid_, SIGCONT);
        resumedAt_ = std::chrono::steady_clock::now();
    }
    bool held() const { return resumedAt_ == Time(); }
    Time stoppedAt() const { return stoppedAt_; }
    Time resumedAt() const { return resumedAt_; }

private:
    pid_t pid_;
    Time stoppedAt_, resumedAt_;
};

class ServerStopTest : public dtest::RunFixture {};

} // namespace

// An untimed run at about 60 rows a second (a step a frame) on a real X
// server, read back by another client. The server is stopped until the run
// has felt 90 of its steps (about 1.5 s) and goes on; each reading of the screen after that may show at most what the
// catch-up moves in the frames the server ran since the reading before
// (from the request before, so a slow reader only loosens the bound), plus
// two frames' worth: frames cut at either end, and frames a busy server
// draws close together.
TEST_F(ServerStopTest, ScreenCatchesUpGentlyAfterTheServerWasStoppedChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ServerStopTest.ScreenCatchesUpGentlyAfterTheServerWasStopped";
#ifndef HAVE_XCB_HEADERS
    GTEST_FAIL() << "needs the xcb headers (install libxcb1-dev)";
#else
    const pid_t server = pid_t(qEnvironmentVariableIntValue(kServerPidVar));
    ASSERT_GT(server, 0);
    platform::setClock(nullptr); // the server's stop runs on real time
    constexpr int TW = 200, TH = 300, kRows = 4000;
    // Script row r shows picture row r mod kRows: no two rows on screen alike.
    const QImage picture = testsupport::noise(TW, kRows, 5);
    Preparation& p = preparation();
    p.RowMap.clear();
    for (int r = 0; r < 40'000; ++r)
        p.RowMap.push_back({1, kRows, r % kRows});
    p.RowMapLastRow = int(p.RowMap.size()) - 1;
    p.TotalRows = int(p.RowMap.size());
    p.RowMap.resize(p.RowMap.size() + 1001);
    p.LineTable = {{0, 9}};
    e.setup.ScriptLineCount = 1;
    e.linePicture.LastRenderedLine = 0; // the line is drawn: the picture stays
    e.linePicture.LinePictureHeight = kRows;
    e.layout.TextAreaWidth = TW;
    e.layout.TextAreaHeight = TH;
    e.Picture2->setSurfaceSize(TW, kRows);
    e.Picture2->image() = picture;
    e.Picture2->hide();
    e.Picture1->setSurfaceSize(TW, TH);
    e.Picture1->setGeometry(0, 0, TW, TH);
    ASSERT_TRUE(e.Picture1->drawsDirectly());
    const int startRow = 10'000;
    // The screen as the run would have drawn it up to startRow.
    for (int y = 10; y < TH - 10; ++y)
        e.Picture1->blitFrom(picture, 0, (startRow - (TH - 10 - y)) % kRows, 0, y, TW, 1);
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != e.Picture1)
            w->move(TW + 10, 0);
    window->setWindowFlag(Qt::FramelessWindowHint);
    window->setGeometry(0, 0, TW + 200, TH);
    window->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return e.Picture1->isVisible(); }, 30000));

    core::settings().ScrollStepPixels = 1;
    core::settings().FullRangeSpeedControl = 0;
    core::settings().ScrollSpeed = 107; // 16.76 ms a step: about a step a frame
    e.BuildSpeedTable();
    core::run().ScrollRow = startRow;
    e.scroll.ScrollDirection = 1;
    e.scroll.SignedScrollStep = 1;
    core::run().RunState = 0;

    const int64_t frameTicks = FramePresenter::screenFrameTicks(window.get());
    const auto frame = std::chrono::nanoseconds(frameTicks * 100);
    const int64_t waitTicks = std::llround(e.speedTable.at(107) * double(platform::Clock::kFrequency) / 1000.0);
    const int64_t perFrame = CatchUp::frameBound(frameTicks, double(waitTicks));

    ScriptRowOnScreen screen(picture, e.Picture1->mapToGlobal(QPoint(0, TH / 2)));
    ASSERT_TRUE(screen.ok());
    std::unique_ptr<ServerHeld> stop;
    int stepsAtStop = 0;
    int64_t ticksAtStop = 0;
    // The server stays stopped until the run has felt it for this many of
    // its steps: drawn ahead into what the server has not read, or held back
    // while it took nothing.
    constexpr int kHeldSteps = 90;
    // Bounds on the waits: the run must show itself, and go on after the stop.
    const Time began = std::chrono::steady_clock::now();
    constexpr auto kBound = std::chrono::seconds(60);
    bool timedOut = false;
    pumpLimit = std::numeric_limits<long long>::max();
    onPump = [&] {
        const Time now = std::chrono::steady_clock::now();
        if (now - began > kBound) {
            timedOut = true;
            core::run().DisplayCommand = 1;
            return;
        }
        if (!stop) {
            // The run moves on the screen: stop the server.
            if (screen.countAfter(began) >= 20 && steps >= 30) {
                stop = std::make_unique<ServerHeld>(server);
                stepsAtStop = steps;
                ticksAtStop = platform::clock().counter();
            }
            return;
        }
        if (stop->held()) {
            const bool drawnAhead = steps - stepsAtStop >= kHeldSteps;
            const bool heldBack =
                !e.screenTakenLastFrame() && platform::clock().counter() - ticksAtStop >= kHeldSteps * waitTicks;
            if (drawnAhead || heldBack)
                stop->resume();
            return;
        }
        // A second of the run after the stop (the catch-up takes half of it),
        // seen on the screen.
        if (screen.countAfter(stop->resumedAt() + std::chrono::seconds(1)) >= 10)
            core::run().DisplayCommand = 1;
    };
    RunLoop(e);
    ASSERT_FALSE(timedOut) << "the run did not go on on the screen in time";
    ASSERT_TRUE(stop && !stop->held());

    const auto readings = screen.readings();
    int checked = 0, most = 0;
    for (size_t i = 1; i < readings.size(); ++i) {
        if (readings[i].got <= stop->stoppedAt())
            continue;
        // The time the server ran from the request before to this reply.
        const Time a = readings[i - 1].sent, b = readings[i].got;
        auto ran = b - a;
        const Time heldFrom = std::max(a, stop->stoppedAt()), heldTo = std::min(b, stop->resumedAt());
        if (heldTo > heldFrom)
            ran -= heldTo - heldFrom;
        const int64_t frames = (ran + frame - std::chrono::nanoseconds(1)) / frame + 2;
        const int moved = (readings[i].index - readings[i - 1].index + kRows) % kRows;
        most = std::max(most, moved);
        EXPECT_LE(moved, frames * perFrame)
            << "reading " << i << ": " << moved << " rows in "
            << std::chrono::duration_cast<std::chrono::microseconds>(ran).count() << " us the server ran";
        ++checked;
    }
    EXPECT_GE(checked, 10);
    // The run went on where the server stopped: it moved on the screen.
    EXPECT_GT(most, 0);

    // The stop was a stall of the run, not a pause: a second after the server
    // woke, the screen shows the row the schedule owes, all but half a
    // second of the stop forgiven (the catch-up has made that half second up
    // by then). A reading stands for the middle of its round trip. The run
    // sees the server awake up to four frames late (it looks that seldom at
    // a server stopped for long), and forgives that time too.
    auto at = [](const ScriptRowOnScreen::Reading& r) { return r.sent + (r.got - r.sent) / 2; };
    const ScriptRowOnScreen::Reading* before = nullptr;
    const ScriptRowOnScreen::Reading* later = nullptr;
    for (const auto& r : readings) {
        if (r.got <= stop->stoppedAt())
            before = &r;
        if (!later && r.sent >= stop->resumedAt() + std::chrono::seconds(1))
            later = &r;
    }
    ASSERT_TRUE(before && later);
    const double rowsPerSecond = double(platform::Clock::kFrequency) / double(waitTicks);
    auto seconds = [](std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const double owed =
        rowsPerSecond * (seconds(stop->stoppedAt() - at(*before)) + seconds(at(*later) - stop->resumedAt()) + 0.5);
    const double lateWake = rowsPerSecond * 4 * seconds(frame);
    const int shown = (later->index - before->index + kRows) % kRows;
    EXPECT_GE(shown, owed - lateWake - 6) << "owed " << owed;
    EXPECT_LE(shown, owed + 4) << "owed " << owed;
#endif
}

TEST_F(ServerStopTest, ScreenCatchesUpGentlyAfterTheServerWasStopped)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::XvfbServer x;
    if (!x.start(640, 480))
        return; // start() has recorded the failure
    QString out;
    EXPECT_EQ(x.runChild(QStringLiteral("ServerStopTest.ScreenCatchesUpGentlyAfterTheServerWasStoppedChild"), &out,
                         {QStringLiteral("%1=%2").arg(QLatin1String(kServerPidVar)).arg(x.pid())}),
              0)
        << out.toStdString();
}
