// What Start and Esc leave on the X server, watched from another client of
// it: at Start the operator's monitor always shows the editor or the
// display (never the bare desktop between them) and the talent's monitor
// the page from the moment its window is mapped; at Esc the display stays
// until the editor's page stands in its place, with and without a window
// manager; after Esc the hidden display holds no copy of its text area and
// no connection of its own. Keys sent to the X server reach the display and
// then the editor under a window manager that gives new windows no focus.
// Each runs in a child process under its own Xvfb.
#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "display/DisplayWindow.h"
#include "display/Form4.h"
#include "display/SpeakerScript.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <cstring>

#if __has_include(<xcb/xcb.h>)
#include "OtherClientWindow.h"
#include "ServerResources.h"
#include <atomic>
#include <thread>
#include <xcb/xcb.h>
#define HAVE_XCB_HEADERS 1
#endif

using apptest::AppTest;

// The children below run only when their parent test starts them.
#define SKIP_UNLESS_STARTED_BY(parent)                                                                                 \
    do {                                                                                                               \
        if (!testsupport::isChild())                                                                                   \
            GTEST_SKIP() << "runs under Xvfb, started by " parent;                                                     \
    } while (0)

namespace {

constexpr QRgb kPage = 0x000080; // a dark-blue page

// The editor `f` (when there is one) holding a script on a dark-blue page.
core::Form1* withDarkBlueScript(core::Form1* f)
{
    if (!f)
        return f;
    f->rtb1->setBackColor(QColor(kPage));
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    for (int i = 1; i <= 40; ++i)
        rtf += QStringLiteral("Line %1 of the late news\\par ").arg(i);
    f->rtb1->setTextRTF(rtf + QStringLiteral("}"));
    return f;
}

int blackPixels(const QImage& shot)
{
    return shot.width() * shot.height() - shots::pixelsOtherThan(shot, shot.rect(), 0);
}

// The text area of a display or talent window in the coordinates of a grab
// of `screen`.
QRect onScreen(const QWidget* area, const QScreen* screen)
{
    return QRect(area->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(), area->size());
}

// A pump hook that ends a run from within: at every pass while the display
// window `name` shows, until `ready` holds for it; then `atEsc` runs and Esc
// goes to the display's text area. A display still not ready after 30 s is
// ended as its Exit button does. `left` tells that it has acted.
std::function<void()> escOnceReady(const char* name, bool& left, std::function<bool(display::DisplayWindow&)> ready,
                                   std::function<void(display::DisplayWindow&)> atEsc)
{
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    return [=, &left] {
        auto* d = qobject_cast<display::DisplayWindow*>(platform::Forms::find(name));
        if (left || !d || !d->isVisible())
            return;
        if (ready(*d)) {
            atEsc(*d);
            left = true;
            QTest::keyClick(d->engine.Picture1, Qt::Key_Escape);
        } else if (since->elapsed() > 30'000) {
            left = true;
            core::run().DisplayCommand = 1;
        }
    };
}

#ifdef HAVE_XCB_HEADERS
// How many pixmaps of `bytes` the server holds for the client owning `xid`;
// -1 when it cannot say.
int pixmapsOfSize(xcb_connection_t* c, uint32_t xid, int64_t bytes)
{
    const auto sizes = testsupport::serverPixmapSizes(c, xid);
    return sizes ? int(std::count(sizes->begin(), sizes->end(), uint32_t(bytes))) : -1;
}

// Another client of the program's X server.
struct Watcher {
    Watcher() : c(xcb_connect(nullptr, nullptr)) {}
    ~Watcher() { xcb_disconnect(c); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    bool viewable(xcb_window_t w) const
    {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return v;
    }
    xcb_connection_t* c;
};

// Grabs monitor 2 when the window system first tells the talent window
// that it is in view, before Qt has painted it. (On a busy machine Qt may
// hear of it only once the first screen is drawn.)
class TalentFirstExposure : public QObject {
public:
    QImage shot;
    bool displayShown = false; // then
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        auto* t = platform::Forms::instance<display::SpeakerScript>();
        auto* w = qobject_cast<QWindow*>(o);
        if (ev->type() != QEvent::Expose || !shot.isNull() || !t || !w || !t->windowHandle())
            return false;
        for (QWindow* p = w; p; p = p->parent())
            if (p == t->windowHandle()) {
                shot = shots::grabScreen(QGuiApplication::screens().value(1));
                auto* d = platform::Forms::instance<display::Form4>();
                displayShown = d && d->isVisible();
                break;
            }
        return false;
    }
};

// The root's own colour, which no window of the program shows.
constexpr uint32_t kRoot = 0x6B0F9E;

// Another client that paints the root in kRoot and, between start() and
// stop(), samples rows across `area` of the screen from a thread of its own,
// as fast as the server answers: how many samples it took and how many of
// them showed the root.
class RootSampler {
public:
    explicit RootSampler(const QRect& area) : area_(area), c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t back[] = {kRoot};
        xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXEL, back);
        xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~RootSampler()
    {
        stop();
        xcb_disconnect(c_);
    }
    RootSampler(const RootSampler&) = delete;
    RootSampler& operator=(const RootSampler&) = delete;
    bool ok() const { return root_ != 0; }
    // Whether the root shows anywhere in `area` now.
    bool rootShows() { return rootPixelsNow() > 0; }
    // Samples from now on; once `gone` is no longer mapped, the first
    // sample also takes the pixels of `part` of the screen (see partWhenGone).
    void start(xcb_window_t gone, const QRect& part)
    {
        stop();
        samples = bare = 0;
        partWhenGone_ = QImage();
        running_ = true;
        thread_ = std::thread([this, gone, part] {
            while (running_) {
                const bool wasGone = !partWhenGone_.isNull() || !viewable(gone);
                const int n = rootPixelsNow();
                ++samples;
                if (n > 0)
                    ++bare;
                if (wasGone && partWhenGone_.isNull())
                    partWhenGone_ = pixels(part);
            }
        });
    }
    // What `part` showed right after the window went (read after stop()).
    const QImage& partWhenGone() const { return partWhenGone_; }
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    // Whether window `w` is mapped, as the server sees it.
    bool viewable(xcb_window_t w)
    {
        auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return v;
    }
    std::atomic<int> samples{0}, bare{0};

private:
    QImage pixels(const QRect& r)
    {
        QImage img(r.size(), QImage::Format_RGB32);
        auto* reply = xcb_get_image_reply(c_,
                                          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(r.x()),
                                                        int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()), ~0u),
                                          nullptr);
        if (!reply || xcb_get_image_data_length(reply) != int(img.sizeInBytes()))
            img.fill(Qt::transparent);
        else
            std::memcpy(img.bits(), xcb_get_image_data(reply), img.sizeInBytes());
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] |= 0xFF000000; // the server leaves the unused byte 0
        }
        free(reply);
        return img;
    }
    // Pixels of the root's colour in five rows spread over the area.
    int rootPixelsNow()
    {
        int n = 0;
        for (int i = 0; i < 5; ++i) {
            const int y = area_.top() + (area_.height() - 1) * i / 4;
            auto* img = xcb_get_image_reply(c_,
                                            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(area_.left()),
                                                          int16_t(y), uint16_t(area_.width()), 1, ~0u),
                                            nullptr);
            if (!img)
                continue;
            const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img));
            const int count = xcb_get_image_data_length(img) / 4;
            for (int x = 0; x < count; ++x)
                n += (px[x] & 0xFFFFFF) == kRoot;
            free(img);
        }
        return n;
    }
    QRect area_;
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    std::atomic<bool> running_{false};
    std::thread thread_;
    QImage partWhenGone_;
};
#endif

// openbox as configured where new windows get no focus of their own: a
// window has the keyboard only when it asks for it or is clicked.
const QByteArray kNoFocusForNewWindows = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>no</focusNew><followMouse>no</followMouse></focus>
</openbox_config>
)";

// Runs `childTest` under a fresh one-monitor Xvfb, with openbox configured
// by `wmConfig` on it when that is not empty.
void runOnX(const QString& childTest, const QByteArray& wmConfig)
{
    testsupport::XvfbServer x;
    ASSERT_TRUE(x.start(1280, 720));
    if (!wmConfig.isEmpty()) {
        ASSERT_TRUE(x.startWindowManager(wmConfig));
    }
    QString output;
    const QStringList env = wmConfig.isEmpty() ? QStringList() : QStringList{QStringLiteral("CORVANE_TEST_WM=openbox")};
    const int rc = x.runChild(QStringLiteral("AppTest.") + childTest, &output, env);
    EXPECT_EQ(rc, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace

TEST(StartOnX, EditorOrDisplayOnMonitor1AndThePageOnMonitor2)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    shots::runUnderXvfb(1280, 720, true, "ChildStartShowsEditorOrDisplayAndThePage", {});
}

TEST_F(AppTest, ChildStartShowsEditorOrDisplayAndThePage)
{
    SKIP_UNLESS_STARTED_BY("StartOnX");
#ifndef HAVE_XCB_HEADERS
    GTEST_FAIL() << "needs the xcb headers (install libxcb1-dev)";
#else
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    core::Form1* f = withDarkBlueScript(loadMainWindow());
    ASSERT_NE(f, nullptr);
    core::settings().DisplayConfiguration = 3; // a talent window on monitor 2

    // Every window mapped or unmapped on the root, in the server's order.
    Watcher x;
    ASSERT_FALSE(xcb_connection_has_error(x.c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    const uint32_t substructure[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(x.c, root, XCB_CW_EVENT_MASK, substructure);
    const auto editor = xcb_window_t(f->winId());
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.viewable(editor); }, 20000)) << "the editor is not mapped";

    bool left = false, editorMapped = true, displayMapped = false, displayMapSeen = false, editorUnmapSeen = false;
    QStringList gaps;
    auto readEvents = [&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
            const int type = e->response_type & 0x7f;
            if (!left && (type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY)) {
                const bool map = type == XCB_MAP_NOTIFY;
                const xcb_window_t w = map ? reinterpret_cast<xcb_map_notify_event_t*>(e)->window
                                           : reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window;
                auto* d = platform::Forms::instance<display::Form4>();
                if (w == editor) {
                    editorMapped = map;
                    editorUnmapSeen |= !map;
                } else if (d && w == xcb_window_t(d->internalWinId())) {
                    displayMapped = map;
                    displayMapSeen |= map;
                }
                if (!editorMapped && !displayMapped)
                    gaps << QStringLiteral("monitor 1 bare after the %1 of window %2")
                                .arg(map ? QStringLiteral("map") : QStringLiteral("unmap"))
                                .arg(w);
            }
            free(e);
        }
    };

    // At every pass of the event loop: monitor 2 from the talent window's
    // showing on, all page until the display shows and then never black,
    // until the first text stands on both monitors (or a bound passes).
    TalentFirstExposure first;
    qApp->installEventFilter(&first);
    int grabs = 0, worstNotPage = 0, worstBlack = 0;
    bool textShown = false;
    QElapsedTimer since;
    extraPump = [&] {
        readEvents();
        auto* t = platform::Forms::instance<display::SpeakerScript>();
        auto* d = platform::Forms::instance<display::Form4>();
        if (left || !t || !t->isVisible())
            return;
        if (!since.isValid())
            since.start();
        const QImage shot = shots::grabScreen(screens[1]);
        ++grabs;
        const bool displayShown = d && d->isVisible();
        if (!displayShown)
            worstNotPage = std::max(worstNotPage, shots::pixelsOtherThan(shot, shot.rect(), kPage));
        worstBlack = std::max(worstBlack, blackPixels(shot));
        textShown = displayShown && shots::pixelsOtherThan(shot, onScreen(t->Picture1, screens[1]), kPage) > 500;
        if (textShown || since.elapsed() > 30'000) {
            // Every event the server sent before what the grab showed
            // comes before the reply to this request.
            free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
            readEvents();
            left = true;
            core::run().DisplayCommand = 1;
        }
    };
    f->StartButton->click();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        auto* d = platform::Forms::instance<display::Form4>();
        return left && (!d || !d->isVisible());
    }));
    qApp->removeEventFilter(&first);
    extraPump = {};

    EXPECT_TRUE(displayMapSeen) << "the display was never mapped";
    EXPECT_TRUE(editorUnmapSeen) << "the editor was never unmapped";
    EXPECT_TRUE(gaps.isEmpty()) << gaps.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(first.shot.isNull()) << "the talent window was never exposed";
    EXPECT_EQ(blackPixels(first.shot), 0) << "black on monitor 2 when the talent window is mapped";
    if (!first.displayShown) {
        EXPECT_EQ(shots::pixelsOtherThan(first.shot, first.shot.rect(), kPage), 0)
            << "other than the page on monitor 2 when the talent window is mapped";
    }
    EXPECT_GT(grabs, 0);
    EXPECT_EQ(worstNotPage, 0) << "other than the page on monitor 2 before the display shows";
    EXPECT_EQ(worstBlack, 0) << "black on monitor 2 before the first text";
    EXPECT_TRUE(textShown) << "the first screen never reached the talent's monitor";
#endif
}

TEST(EscOnX, TheHiddenDisplayHoldsNothingOnTheServer)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    shots::runUnderXvfb(1280, 720, false, "ChildEscGivesTheServerItsMemoryBack", {});
}

TEST_F(AppTest, ChildEscGivesTheServerItsMemoryBack)
{
    SKIP_UNLESS_STARTED_BY("EscOnX");
#ifndef HAVE_XCB_HEADERS
    GTEST_FAIL() << "needs the xcb headers (install libxcb1-dev)";
#else
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    core::Form1* f = withDarkBlueScript(loadMainWindow());
    ASSERT_NE(f, nullptr);
    core::settings().DisplayConfiguration = 0;
    Watcher x;
    ASSERT_FALSE(xcb_connection_has_error(x.c));
    const auto program = uint32_t(f->winId()); // names the program's client
    const int clientsBefore = testsupport::serverClientCount(x.c);
    ASSERT_GT(clientsBefore, 0) << "the server answers no X-Resource query";

    // Two runs: what the first gives back, the second has again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "first run" : "second run");
        bool left = false, textShown = false;
        int clientsDuring = -1;
        int64_t textAreaBytes = 0;
        int copiesDuring = -1;
        extraPump = escOnceReady(
            "Form4", left,
            [&](display::DisplayWindow& d) {
                const QImage shot = shots::grabScreen(screen);
                textShown = shots::pixelsOtherThan(shot, onScreen(d.engine.Picture1, screen), kPage) > 500;
                return textShown;
            },
            [&](display::DisplayWindow& d) {
                clientsDuring = testsupport::serverClientCount(x.c);
                const display::ScrollSurface* area = d.engine.Picture1;
                textAreaBytes = int64_t(area->surfaceWidth()) * area->surfaceHeight() * 4;
                copiesDuring = pixmapsOfSize(x.c, program, textAreaBytes);
            });
        f->StartButton->click();
        EXPECT_TRUE(testsupport::waitUntil([&] {
            auto* d = platform::Forms::instance<display::Form4>();
            return left && (!d || !d->isVisible()) && f->isVisible();
        }));
        extraPump = {};
        auto* d = platform::Forms::instance<display::Form4>();
        ASSERT_TRUE(textShown) << "the display never showed the text";
        ASSERT_NE(d, nullptr) << "the display stays loaded until the next Start";
        EXPECT_FALSE(d->isVisible());
        EXPECT_GT(clientsDuring, clientsBefore) << "the running display has a connection of its own";
        // The server hears of a closed connection and of the program's
        // requests in its own time.
        EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::serverClientCount(x.c) == clientsBefore; }, 10000))
            << "a connection stays after Esc: " << testsupport::serverClientCount(x.c) << " clients, " << clientsBefore
            << " before Start";
        EXPECT_GE(copiesDuring, 1) << "the running display's copy of its text area on the server";
        EXPECT_TRUE(testsupport::waitUntil([&] { return pixmapsOfSize(x.c, program, textAreaBytes) == 0; }, 10000))
            << "the copy of the text area stays on the server after Esc";
    }
#endif
}

// Esc and the keys, each without a window manager and under openbox giving
// new windows no focus.
struct OnXCase {
    const char* name;
    const char* childTest;
    bool windowManager;
};
void PrintTo(const OnXCase& c, std::ostream* os) { *os << c.name; }
class HandOverOnX : public ::testing::TestWithParam<OnXCase> {};

TEST_P(HandOverOnX, ChildPasses)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    runOnX(QLatin1String(GetParam().childTest), GetParam().windowManager ? kNoFocusForNewWindows : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    EscAndKeys, HandOverOnX,
    ::testing::Values(OnXCase{"EscBareServer", "ChildEscShowsTheEditorBeforeTheDisplayGoes", false},
                      OnXCase{"EscUnderOpenbox", "ChildEscShowsTheEditorBeforeTheDisplayGoes", true},
                      OnXCase{"KeysBareServer", "ChildKeysReachTheDisplayAndTheEditor", false},
                      OnXCase{"KeysUnderOpenbox", "ChildKeysReachTheDisplayAndTheEditor", true}),
    [](const ::testing::TestParamInfo<OnXCase>& p) { return std::string(p.param.name); });

TEST_F(AppTest, ChildEscShowsTheEditorBeforeTheDisplayGoes)
{
    SKIP_UNLESS_STARTED_BY("HandOverOnX");
#ifndef HAVE_XCB_HEADERS
    GTEST_FAIL() << "needs the xcb headers (install libxcb1-dev)";
#else
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const bool windowManager = qEnvironmentVariableIsSet("CORVANE_TEST_WM");
    QScreen* screen = QGuiApplication::primaryScreen();
    core::Form1* f = withDarkBlueScript(loadMainWindow());
    ASSERT_NE(f, nullptr);
    RootSampler watch(screen->geometry());
    ASSERT_TRUE(watch.ok()) << "no second connection to the X server";
    const auto editor = xcb_window_t(f->winId());
    ASSERT_TRUE(testsupport::waitUntil([&] { return watch.viewable(editor) && !watch.rootShows(); }, 30000))
        << "the editor never covered monitor 1";

    // Every display kind ends through the same steps.
    struct Kind {
        const char* display;
        int configuration;
        int timed;
    };
    for (const Kind& k : {Kind{"Form4", 0, 0}, Kind{"Form20", 1, 0}, Kind{"Form21", 0, 1}, Kind{"Form22", 1, 1}}) {
        SCOPED_TRACE(k.display);
        core::settings().DisplayConfiguration = k.configuration;
        core::settings().TimedDisplay = k.timed;
        bool left = false, displayShown = false;
        xcb_window_t displayWindow = 0;
        extraPump = escOnceReady(
            k.display, left,
            [&](display::DisplayWindow& d) {
                // The display stands alone on monitor 1: the editor is gone
                // and the display's page fills its text area (the timed kinds
                // show no text before their start).
                displayWindow = xcb_window_t(d.internalWinId());
                const QRect area = onScreen(d.engine.Picture1, screen);
                const QImage shot = shots::grabScreen(screen);
                displayShown = watch.viewable(displayWindow) && !watch.viewable(editor) &&
                               shots::pixelsOtherThan(shot, area, kPage) < area.width() * area.height() / 2;
                return displayShown;
            },
            // From the display's last frames on, until the editor's page
            // stands in its place.
            [&](display::DisplayWindow&) { watch.start(displayWindow, onScreen(f->StartButton, screen)); });
        f->StartButton->click();
        extraPump = {};
        ASSERT_TRUE(displayShown) << "the display never stood alone on monitor 1";
        const QRect page = onScreen(f->rtb1->viewport(), screen);
        const bool pageShown = testsupport::waitUntil(
            [&] {
                const QImage shot = shots::grabScreen(screen);
                return !watch.viewable(displayWindow) &&
                       shots::pixelsOtherThan(shot, page, kPage) < page.width() * page.height() / 2;
            },
            30000);
        watch.stop();
        EXPECT_TRUE(pageShown) << "the editor's page never replaced the display";
        // Without a window manager the editor was drawn, above the display,
        // before the display went: its Start button then looked as it does
        // now. (A window manager keeps the display, a tool window of the
        // program, above the editor: there its last frame stays until the
        // editor is drawn.)
        if (!windowManager) {
            EXPECT_EQ(watch.partWhenGone(), shots::grabScreen(screen).copy(onScreen(f->StartButton, screen)))
                << "the editor was not yet drawn when the display went";
        }
        EXPECT_GT(watch.samples, 0);
        EXPECT_EQ(watch.bare, 0) << "monitor 1 showed the desktop in " << watch.bare << " of " << watch.samples
                                 << " samples between the display and the editor";
        EXPECT_TRUE(f->isVisible());
    }
#endif
}

TEST_F(AppTest, ChildKeysReachTheDisplayAndTheEditor)
{
    SKIP_UNLESS_STARTED_BY("HandOverOnX");
    REQUIRE_TOOL("xdotool", "xdotool");
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    core::Form1* f = withDarkBlueScript(loadMainWindow());
    ASSERT_NE(f, nullptr);
    core::settings().DisplayConfiguration = 0;
    core::settings().ScrollSpeed = 60;
    // A key pressed and released on the X server, as a keyboard sends it:
    // it goes to whichever window has the X input focus.
    auto press = [](const char* key) {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(key)}) == 0;
    };

    // Each key once the display shows the text, the next once the one before
    // has acted; the run ends from the keyboard or not at all.
    struct Step {
        const char* key;
        std::function<bool()> acted;
    };
    const int readyState = core::RunStateReady;
    const std::vector<Step> steps = {
        {"space", [&] { return core::run().RunState != readyState; }},
        {"Down", [] { return double(core::settings().ScrollSpeed) != 60; }},
        {"Escape", [] { return false; }}, // the run ends
    };
    size_t next = 0;
    bool textShown = false, sent = false, gaveUp = false;
    QString missed;
    QElapsedTimer since;
    extraPump = [&] {
        auto* d = platform::Forms::instance<display::Form4>();
        if (gaveUp || next == steps.size() || !d || !d->isVisible())
            return;
        if (!textShown) {
            const QImage shot = shots::grabScreen(screen);
            textShown = shots::pixelsOtherThan(shot, onScreen(d->engine.Picture1, screen), kPage) > 500;
            if (!textShown)
                return;
            since.start();
        }
        // The operator starts typing once the display has the keyboard (a
        // key sent before then goes where the focus was), or after a bound.
        if (next == 0 && !sent && QGuiApplication::focusWindow() != d->windowHandle() && since.elapsed() < 10'000)
            return;
        if (sent && steps[next].acted()) {
            ++next;
            sent = false;
        }
        if (next == steps.size())
            return;
        if (!sent) {
            sent = press(steps[next].key);
            since.start();
        } else if (since.elapsed() > 20'000) {
            missed = QLatin1String(steps[next].key);
            gaveUp = true;
            core::run().DisplayCommand = 1;
        }
    };
    f->StartButton->click();
    extraPump = {};
    EXPECT_TRUE(textShown) << "the display never showed the text";
    EXPECT_TRUE(missed.isEmpty()) << "the display never heard " << missed.toStdString();
    EXPECT_TRUE(next == steps.size() - 1 && sent) << "the run ended before its keys were sent";

    // Back in the editor, typing goes into the script.
    auto typedIntoEditor = [&](const char* what) {
        const QString before = f->rtb1->Text();
        ASSERT_TRUE(press("q"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return f->rtb1->Text() != before; }, 20000))
            << "a key typed after " << what << " never reached the editor";
        EXPECT_TRUE(f->rtb1->Text().contains(QLatin1Char('q')));
    };
    typedIntoEditor("a run ended with Esc");

#ifdef HAVE_XCB_HEADERS
    // Another program takes the keyboard during a run, which the operator
    // then leaves with the Exit button: the editor still gets it back.
    std::unique_ptr<testsupport::OtherClientWindow> other;
    bool otherHasKeys = false;
    since.start();
    extraPump = [&] {
        auto* d = platform::Forms::instance<display::Form4>();
        if (otherHasKeys || !d || !d->isVisible())
            return;
        if (!other) {
            if (QGuiApplication::focusWindow() != d->windowHandle() && since.elapsed() < 10'000)
                return;
            other = std::make_unique<testsupport::OtherClientWindow>(QRect(0, 0, 40, 40));
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("windowfocus"), QString::number(other->window())});
        }
        if (QGuiApplication::focusWindow() == nullptr || since.elapsed() > 20'000) {
            otherHasKeys = true;
            QTest::mousePress(d->Command3, Qt::LeftButton);
        }
    };
    f->StartButton->click();
    extraPump = {};
    ASSERT_TRUE(other && other->mapped()) << "the other program's window never came";
    typedIntoEditor("the other program had the keyboard");
#endif
}
