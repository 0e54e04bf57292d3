// What Start and Esc leave on the X server, watched from another client of
// it: at Start the operator's monitor always shows the editor or the
// display (never the bare desktop between them) and the talent's monitor
// the page from the moment its window is mapped; after Esc the hidden
// display holds no copy of its text area and no connection of its own.
// Each runs in a child process under its own Xvfb.
#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "display/Form4.h"
#include "display/SpeakerScript.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>

#if __has_include(<xcb/xcb.h>)
#include "ServerResources.h"
#include <xcb/xcb.h>
#define HAVE_XCB_HEADERS 1
#endif

using apptest::AppTest;

namespace {

constexpr QRgb kPage = 0x000080; // a dark-blue page

void loadDarkBlueScript(core::Form1* f)
{
    f->rtb1->setBackColor(QColor(kPage));
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    for (int i = 1; i <= 40; ++i)
        rtf += QStringLiteral("Line %1 of the late news\\par ").arg(i);
    f->rtb1->setTextRTF(rtf + QStringLiteral("}"));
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
#endif

} // namespace

TEST(StartOnX, EditorOrDisplayOnMonitor1AndThePageOnMonitor2)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    shots::runUnderXvfb(1280, 720, true, "ChildStartShowsEditorOrDisplayAndThePage", {});
}

TEST_F(AppTest, ChildStartShowsEditorOrDisplayAndThePage)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by StartOnX";
#ifndef HAVE_XCB_HEADERS
    GTEST_FAIL() << "needs the xcb headers (install libxcb1-dev)";
#else
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    loadDarkBlueScript(f);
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
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by EscOnX";
#ifndef HAVE_XCB_HEADERS
    GTEST_FAIL() << "needs the xcb headers (install libxcb1-dev)";
#else
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    loadDarkBlueScript(f);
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
        QElapsedTimer since;
        since.start();
        extraPump = [&] {
            auto* d = platform::Forms::instance<display::Form4>();
            if (left || !d || !d->isVisible())
                return;
            const QImage shot = shots::grabScreen(screen);
            textShown = shots::pixelsOtherThan(shot, onScreen(d->engine.Picture1, screen), kPage) > 500;
            if (textShown) {
                clientsDuring = testsupport::serverClientCount(x.c);
                const display::ScrollSurface* area = d->engine.Picture1;
                textAreaBytes = int64_t(area->surfaceWidth()) * area->surfaceHeight() * 4;
                copiesDuring = pixmapsOfSize(x.c, program, textAreaBytes);
                left = true;
                QTest::keyClick(d->engine.Picture1, Qt::Key_Escape);
            } else if (since.elapsed() > 30'000) {
                left = true;
                core::run().DisplayCommand = 1;
            }
        };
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
