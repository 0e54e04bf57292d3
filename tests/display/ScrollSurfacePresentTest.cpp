#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define HAVE_XCB_HEADERS 1
#include "OtherClientWindow.h"
#endif

#include "TestSupport.h"
#include "display/ScrollSurface.h"

using display::ScrollSurface;

namespace {

// The pixels the window system was given for the surface.
QImage shown(ScrollSurface& s)
{
    const auto* store = dynamic_cast<QImage*>(s.window()->backingStore()->paintDevice());
    return store ? store->copy(QRect(s.mapTo(s.window(), QPoint(0, 0)), s.size())).convertToFormat(QImage::Format_RGB32)
                 : QImage();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Steps drawn after a present() but before its paint are painted with it, in
// the rows that paint covers; the next present() must not move those rows
// again. The shown pixels stay the surface's own however the paints and the
// steps interleave.
TEST(ScrollSurfacePresent, StepsDrawnBeforeAPaintDoNotShiftTheShownRows)
{
    const int W = 64, H = 120;
    for (const int later : {1, 30, 65}) {
        SCOPED_TRACE(later);
        QWidget window;
        auto* s = new ScrollSurface(&window);
        s->setSurfaceSize(W, H);
        s->setGeometry(0, 0, W, H);
        window.resize(W, H);
        s->blitFrom(testsupport::noise(W, H, 1), 0, 0, 0, 0, W, H);
        window.show();
        settle();
        const QImage line = testsupport::noise(W, 40, 2);
        int row = 0;
        auto step = [&] {
            s->selfCopy(0, 11, 0, 10, W, H - 15);
            s->blitFrom(line, 0, row++ % 40, 0, H - 10, W, 1);
        };
        step();
        s->present();
        settle();
        EXPECT_EQ(shown(*s), s->snapshot()) << "a step painted before the next";
        step();
        s->present();
        for (int i = 0; i < later; ++i)
            step(); // drawn before the paint of the present above
        settle();
        for (int i = 0; i < 3; ++i)
            step();
        s->present();
        settle();
        EXPECT_EQ(shown(*s), s->snapshot());
    }
}

namespace {

// What the X server shows of the surface's window.
QImage onScreen(ScrollSurface& s)
{
    return s.screen()->grabWindow(s.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The rows of `a` and `b` that differ, outside `skip` (in a's coordinates).
int differingRows(const QImage& a, const QImage& b, const QRect& skip = QRect())
{
    if (a.size() != b.size())
        return -1;
    int rows = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!skip.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) {
                ++rows;
                break;
            }
    return rows;
}

// Text-like rows on `back`: every 30 rows a line of 18 rows of ink whose
// ends move from line to line, so the window holds blank rows between lines
// and blank columns beside them.
QImage textLines(int w, int h, quint32 seed, QColor back)
{
    QImage img = testsupport::noise(w, h, seed);
    for (int y = 0; y < h; ++y) {
        const int line = y / 30;
        const int left = (line * 37) % (w / 3), right = w - (line * 53) % (w / 3);
        for (int x = 0; x < w; ++x)
            if (y % 30 >= 18 || x < left || x >= right)
                img.setPixelColor(x, y, back);
    }
    return img;
}

} // namespace

// On X the surface draws into its own window: the server moves the rows
// and only new ones are sent. What the screen shows must be the surface's
// own pixels after moves up and down, rows written inside and outside the
// moving band, and moves whose source lay under another window (the window
// keeps no pixels there; the rows come from the server's copy).
TEST(ScrollSurfacePresent, ShownOnXAsDrawnChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ScrollSurfacePresent.ShownOnXAsDrawn";
    const int W = 200, H = 160;
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* s = new ScrollSurface(&window);
    ASSERT_TRUE(s->drawsDirectly()) << "on X the surface should draw into its own window";
    window.setGeometry(20, 20, W, H);
    s->setGeometry(0, 0, W, H);
    s->blitFrom(testsupport::noise(W, H, 1), 0, 0, 0, 0, W, H);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return differingRows(onScreen(*s), s->snapshot()) == 0; }))
        << "the first exposure shows the surface";
#ifdef HAVE_XCB_HEADERS
    // Servers may keep a hidden window's pixels (backing store); this one
    // must not, so that moves from under a cover really lose rows.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    const uint32_t notUseful = XCB_BACKING_STORE_NOT_USEFUL;
    for (const WId id : {window.winId(), s->winId()})
        xcb_change_window_attributes(x11->connection(), xcb_window_t(id), XCB_CW_BACKING_STORE, &notUseful);
#endif

    const QImage line = testsupport::noise(W, 40, 2);
    int row = 0;
    // The band is the surface less 10 rows at the top and 5 at the bottom.
    auto step = [&](int shift) {
        if (shift > 0)
            s->selfCopy(0, 10 + shift, 0, 10, W, H - 15 - shift);
        else
            s->selfCopy(0, 10, 0, 10 - shift, W, H - 15 + shift);
        s->blitFrom(line, 0, row++ % 40, 0, shift > 0 ? H - 6 - shift : 10, W, std::abs(shift));
    };
    struct Case {
        const char* what;
        int shift, steps;
        bool margin;
    };
    for (const Case c : {Case{"up a row a step", 1, 12, false}, Case{"up three rows a step", 3, 7, false},
                         Case{"down", -2, 9, false}, Case{"with the margin rows rewritten", 1, 5, true}}) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.steps; ++i) {
            step(c.shift);
            if (c.margin)
                s->blitFrom(line, 0, i, 0, 2, W, 3);
            if (i % 3 == 2 || i == c.steps - 1)
                s->present(); // several steps to a frame, as at high speed
        }
        // The server takes the requests in order: a grab now sees them all.
        EXPECT_EQ(differingRows(onScreen(*s), s->snapshot()), 0);
    }

    // Lines of text with blank rows and columns around them, moving up and
    // down: only the rows and columns with ink before or after a move are
    // copied, and what the window shows must still be the surface.
    s->setBackColor(QColor(0, 0, 96));
    s->present();
    const QImage text = textLines(W, 400, 4, QColor(0, 0, 96));
    int textRow = 0;
    for (const int shift : {1, 4, -2, 1}) {
        SCOPED_TRACE(shift);
        for (int i = 0; i < 40; ++i) {
            const int n = std::abs(shift);
            if (shift > 0) {
                s->selfCopy(0, 10 + n, 0, 10, W, H - 15 - n);
                s->blitFrom(text, 0, textRow % 380, 0, H - 5 - n, W, n);
            } else {
                s->selfCopy(0, 10, 0, 10 + n, W, H - 15 - n);
                s->blitFrom(text, 0, textRow % 380, 0, 10, W, n);
            }
            textRow += n;
            if (i % 2 == 1)
                s->present();
        }
        EXPECT_EQ(differingRows(onScreen(*s), s->snapshot()), 0);
    }

    // Another window over the lower half: the rows moved up out from under
    // it cannot come from the window itself. Fresh noise everywhere, so
    // that a row left behind differs from the row that should have come.
    s->blitFrom(testsupport::noise(W, H, 3), 0, 0, 0, 0, W, H);
    s->present();
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(20, 20 + H / 2, W, H / 2);
    cover.show();
    const QRect hidden(0, H / 2, W, H / 2);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QImage shot = onScreen(*s);
        return differingRows(shot.copy(hidden), s->snapshot().copy(hidden)) > 0;
    })) << "the cover is shown";
    for (int i = 0; i < 20; ++i) {
        step(2);
        s->present();
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return differingRows(onScreen(*s), s->snapshot(), hidden) == 0; }))
        << "rows moved out from under the cover are shown";
    cover.hide();
    EXPECT_TRUE(testsupport::waitUntil([&] { return differingRows(onScreen(*s), s->snapshot()) == 0; }))
        << "the uncovered rows are shown again";
}

TEST(ScrollSurfacePresent, ShownOnXAsDrawn)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("ScrollSurfacePresent.ShownOnXAsDrawnChild"), 640, 480);
}

namespace {

// What the server shows of the surface's window inside `area`, grabbed at
// once: no event is handled on the way.
QImage onScreen(ScrollSurface& s, const QRect& area)
{
    return s.screen()
        ->grabWindow(s.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

#ifdef HAVE_XCB_HEADERS
// A surface in a frameless window at (x, y) whose hidden parts the server
// keeps no pixels of, scrolled a few rows a step as a run scrolls it.
struct ScrollingWindow {
    ScrollingWindow(int x, int y, int w, int h) : W(w), H(h)
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        s = new ScrollSurface(&window);
        window.setGeometry(x, y, W, H);
        s->setGeometry(0, 0, W, H);
        window.show();
        // No backing store: what lies hidden really is lost to the server.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const uint32_t notUseful = XCB_BACKING_STORE_NOT_USEFUL;
        for (const WId id : {window.winId(), s->winId()})
            xcb_change_window_attributes(x11->connection(), xcb_window_t(id), XCB_CW_BACKING_STORE, &notUseful);
    }
    void step()
    {
        s->selfCopy(0, 12, 0, 10, W, H - 15);
        s->blitFrom(line, 0, row++ % 40, 0, H - 7, W, 2);
    }
    bool showsSurface() const
    {
        return testsupport::waitUntil(
            [&] { return differingRows(onScreen(*s, QRect(0, 0, W, H)), s->snapshot()) == 0; });
    }
    // New rows shown whole, then some frames wholly in view that move the
    // window's own rows; true when the screen shows the surface after both.
    bool settledInView()
    {
        s->blitFrom(testsupport::noise(W, H, 3), 0, 0, 0, 0, W, H);
        s->present();
        if (!showsSurface())
            return false;
        for (int i = 0; i < 3; ++i) {
            step();
            s->present();
        }
        return showsSurface();
    }

    const int W, H;
    QWidget window;
    ScrollSurface* s = nullptr;
    const QImage line = testsupport::noise(W, 40, 2);
    int row = 0;
};
#endif

} // namespace

// Part of the window hidden, by another client's window over its middle, by
// one of the program's own or by the screen's edge: every frame the server
// shows must be the surface wherever the window is in view, from the first
// present after the window became partly hidden, before the event loop has
// handled anything; the hidden part is shown once it is in view again.
TEST(ScrollSurfacePresent, NoWrongFrameWhilePartlyHiddenChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ScrollSurfacePresent.NoWrongFrameWhilePartlyHidden";
#ifndef HAVE_XCB_HEADERS
    GTEST_FAIL() << "needs the xcb headers (install libxcb1-dev)";
#else
    const int W = 240, H = 180, X = 20, Y = 20;
    const int screenH = QGuiApplication::primaryScreen()->geometry().height();
    ScrollingWindow sw(X, Y, W, H);
    QWidget& window = sw.window;
    ScrollSurface* s = sw.s;
    ASSERT_TRUE(s->drawsDirectly()) << "on X the surface should draw into its own window";
    auto step = [&] { sw.step(); };
    enum Hide { OtherClient, OwnWindow, PastScreenBottom };
    struct Case {
        const char* what;
        Hide hide;
    };
    for (const Case c : {Case{"another client's window, just mapped", OtherClient},
                         Case{"a window of the program's own, shown and painted", OwnWindow},
                         Case{"the lower half past the screen's bottom edge", PastScreenBottom}}) {
        SCOPED_TRACE(c.what);
        const QRect all(0, 0, W, H);
        ASSERT_TRUE(sw.settledInView());

        // `inView`: the part of the window the server can show; `covered`:
        // the part of that under the cover (window coordinates).
        QRect inView = all, covered;
        QWidget own;
        std::unique_ptr<testsupport::OtherClientWindow> other;
        if (c.hide == PastScreenBottom) {
            window.move(X, screenH - H / 2);
            inView = QRect(0, 0, W, H / 2);
            ASSERT_TRUE(testsupport::waitUntil([&] { return s->mapToGlobal(QPoint(0, 0)).y() == screenH - H / 2; }));
        } else {
            covered = QRect(60, 70, 120, 50);
            if (c.hide == OtherClient) {
                other = std::make_unique<testsupport::OtherClientWindow>(covered.translated(X, Y));
                ASSERT_TRUE(other->mapped());
            } else {
                own.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
                own.setGeometry(covered.translated(X, Y));
                own.show();
                ASSERT_TRUE(testsupport::waitUntil([&] {
                    return differingRows(onScreen(*s, covered), s->snapshot().copy(covered)) > 0;
                })) << "the cover is shown";
            }
        }
        // From here on no event is handled until the frames are checked.
        int wrongFrame = -1, wrongRows = 0;
        for (int i = 0; i < 12 && wrongFrame < 0; ++i) {
            step();
            s->present();
            wrongRows = differingRows(onScreen(*s, inView), s->snapshot().copy(inView), covered);
            if (wrongRows != 0)
                wrongFrame = i;
        }
        EXPECT_EQ(wrongFrame, -1) << wrongRows << " rows of a frame were not the surface's";

        // Back in view: what lay over the window stays on screen until the
        // exposure is answered, and frames drawn before that must not move
        // it into rows the exposure does not name.
        if (other)
            other->unmap();
        own.hide();
        window.move(X, Y);
        for (int i = 0; i < 6; ++i) {
            step();
            s->present();
        }
        // The news of the other client's window going is there at once:
        // the frames since show the whole surface, the part uncovered too.
        if (other) {
            EXPECT_EQ(differingRows(onScreen(*s, all), s->snapshot()), 0);
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return differingRows(onScreen(*s, all), s->snapshot()) == 0; }, 20000))
            << "the part hidden is shown once it is in view again";
    }
#endif
}

TEST(ScrollSurfacePresent, NoWrongFrameWhilePartlyHidden)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("ScrollSurfacePresent.NoWrongFrameWhilePartlyHiddenChild"), 640,
                                       480);
}

#ifdef HAVE_XCB_HEADERS
namespace {

void roundTrip(xcb_connection_t* c) { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// Another client's window over `covered` of a scrolling window, mapped while
// that client holds the server, right after a frame has looked whether the
// window is wholly in view and before the server makes the frame's moves: the
// moves then take rows from under the cover.
struct CoverUnderAFramesMoves {
    CoverUnderAFramesMoves(ScrollingWindow& sw, const QRect& covered)
    {
        other = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(other))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        const QPoint at = sw.window.pos() + covered.topLeft();
        cover = xcb_generate_id(other);
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(other, XCB_COPY_FROM_PARENT, cover, screen->root, int16_t(at.x()), int16_t(at.y()),
                          uint16_t(covered.width()), uint16_t(covered.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        // The paints the window's showing asked for are done: a paint of the
        // whole window would hide what this is about.
        QCoreApplication::processEvents();
        xcb_grab_server(other);
        roundTrip(other); // from here the server handles no other client
        sw.step();
        sw.s->present(); // looks: wholly in view; its moves wait for the server
        xcb_map_window(other, cover);
        roundTrip(other);
        xcb_ungrab_server(other);
        xcb_flush(other);
        // The frame's moves are made, the cover lying over the rows they take.
        roundTrip(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    }
    ~CoverUnderAFramesMoves() { xcb_disconnect(other); }
    CoverUnderAFramesMoves(const CoverUnderAFramesMoves&) = delete;
    CoverUnderAFramesMoves& operator=(const CoverUnderAFramesMoves&) = delete;

    bool ok() const { return cover != 0; }
    void unmap()
    {
        xcb_unmap_window(other, cover);
        roundTrip(other);
    }

    xcb_connection_t* other = nullptr;
    xcb_window_t cover = 0;
};

} // namespace
#endif

// A cover mapped after a frame found the window wholly in view but before
// the server made the frame's moves: rows moved from under it to beside it
// show what the window held there before. Another client holds the server
// while it maps the cover, so the order is certain.
// - The news of the cover comes between frames; what it spoilt is shown
//   again then, without waiting for another frame.
// - The cover goes again before the next frame and no event is handled in
//   between: the window is as wholly in view as at the frame before, but
//   the next frame hears that the visibility changed meanwhile and shows
//   the whole window.
TEST(ScrollSurfacePresent, CoverMappedUnderAFramesMovesLeavesNoStaleRowsChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ScrollSurfacePresent.CoverMappedUnderAFramesMovesLeavesNoStaleRows";
#ifndef HAVE_XCB_HEADERS
    GTEST_FAIL() << "needs the xcb headers (install libxcb1-dev)";
#else
    const int W = 240, H = 180, X = 20, Y = 20;
    const QRect all(0, 0, W, H), covered(60, 70, 120, 50);
    for (const bool goneBeforeTheNextFrame : {false, true}) {
        SCOPED_TRACE(goneBeforeTheNextFrame ? "the cover gone before the next frame" : "the news handled");
        ScrollingWindow sw(X, Y, W, H);
        ScrollSurface* s = sw.s;
        ASSERT_TRUE(s->drawsDirectly()) << "on X the surface should draw into its own window";
        ASSERT_TRUE(sw.settledInView());
        CoverUnderAFramesMoves cover(sw, covered);
        ASSERT_TRUE(cover.ok());
        if (goneBeforeTheNextFrame) {
            cover.unmap();
            sw.step();
            s->present();
            EXPECT_EQ(differingRows(onScreen(*s, all), s->snapshot()), 0);
            continue;
        }
        // No frame follows: the events are handled, nothing more.
        const bool repaired = testsupport::waitUntil(
            [&] { return differingRows(onScreen(*s, all), s->snapshot(), covered) == 0; }, 20000);
        EXPECT_TRUE(repaired) << differingRows(onScreen(*s, all), s->snapshot(), covered)
                              << " rows beside the cover show what the window held before the frame";
    }
#endif
}

TEST(ScrollSurfacePresent, CoverMappedUnderAFramesMovesLeavesNoStaleRows)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(
        QStringLiteral("ScrollSurfacePresent.CoverMappedUnderAFramesMovesLeavesNoStaleRowsChild"), 640, 480);
}

// With Qt's high-DPI scaling a logical pixel covers several of the
// window's: the surface then leaves the drawing to Qt, which scales it.
TEST(ScrollSurfacePresent, ScaledScreenDrawsThroughQtChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ScrollSurfacePresent.ScaledScreenDrawsThroughQt";
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    QWidget window;
    auto* s = new ScrollSurface(&window);
    EXPECT_FALSE(s->drawsDirectly());
}

TEST(ScrollSurfacePresent, ScaledScreenDrawsThroughQt)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("ScrollSurfacePresent.ScaledScreenDrawsThroughQtChild"), 640, 480,
                                       {QStringLiteral("QT_SCALE_FACTOR=2")});
}
