/*
 * Tests the monitor list and the helpers around it. MonitorsTest feeds clsMonitors a screen list
 * through Screens::setOverride and reads back the records built from it: their order, handles,
 * work areas and desktop bounds, plus GetMonitorRect's copy of one monitor into the run values.
 * One test repeats this in a child process whose offscreen platform has two real screens.
 * CursorTest swaps the cursor's position getter and setter for hooks on a local point, so
 * confinement is checked without moving the real pointer. The rest covers ListRowAtY, SplitColor
 * and the joystick wrappers, driven by a virtual stick.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <SDL.h>

#include "TestSupport.h"
#include "VirtualStick.h"
#include "core/RunValues.h"
#include "core/clsMonitors.h"
#include "core/module3.h"
#include "platform/Cursor.h"
#include "platform/Screens.h"

using namespace core;
using platform::ScreenInfo;

namespace {

struct MonitorRect {
    int left, top, width, height;
};

class MonitorsTest : public ::testing::Test {
protected:
    // Resetting the run values on both sides, and clearing the override in TearDown, keeps one
    // test's screens and monitor values from reaching the next.
    void SetUp() override { resetRunValues(); }
    void TearDown() override
    {
        platform::Screens::setOverride(std::nullopt);
        resetRunValues();
    }
    // Screens are numbered from 1 in list order, and each work area is the screen less 40 rows at
    // the bottom, so a 1280 by 1024 screen has a work bottom of 984.
    static void useScreens(const QList<QRect>& rects)
    {
        QList<ScreenInfo> list;
        for (int i = 0; i < rects.size(); ++i)
            list.append({i + 1, rects[i], rects[i].adjusted(0, 0, 0, -40)});
        platform::Screens::setOverride(list);
    }
    static std::vector<MonitorRect> scan()
    {
        std::vector<MonitorRect> out;
        // Nothing but building the clsMonitors happens before Monitors() is read, so the records
        // come from the override in place at that moment.
        const clsMonitors monitors;
        for (const clsMonitor& m : monitors.Monitors())
            out.push_back({m.Left, m.Top, m.Width, m.Height});
        return out;
    }
};

TEST_F(MonitorsTest, MonitorsAreNumberedInScanOrder)
{
    struct Case {
        const char* name;
        QList<QRect> screens; // in Qt's order; the first is the primary at (0, 0)
        std::vector<MonitorRect> expected;
    };
    // The expected lists run from left to right and top to bottom whatever order the screens are
    // given in; a screen too small to hold a cell centre is left out.
    const Case cases[] = {
        {"one monitor", {{0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}}},
        {"second to the right",
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},
        {"second to the left",
         {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}},
         {{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}}},
        {"second above", {{0, 0, 1920, 1080}, {0, -1080, 1920, 1080}}, {{0, -1080, 1920, 1080}, {0, 0, 1920, 1080}}},
        {"small monitor holding no cell centre", {{0, 0, 1920, 1080}, {1920, 0, 300, 200}}, {{0, 0, 1920, 1080}}},
        {"listed order does not matter",
         {{1920, 0, 1920, 1080}, {0, 0, 1920, 1080}},
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}},
    };
    for (const Case& c : cases) {
        useScreens(c.screens);
        const std::vector<MonitorRect> got = scan();
        // ASSERT stops on a count mismatch, so the element loop never reads past the shorter list.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].left, c.expected[i].left) << c.name << " #" << i + 1;
            EXPECT_EQ(got[i].top, c.expected[i].top) << c.name << " #" << i + 1;
            EXPECT_EQ(got[i].width, c.expected[i].width) << c.name << " #" << i + 1;
            EXPECT_EQ(got[i].height, c.expected[i].height) << c.name << " #" << i + 1;
        }
    }
}

TEST_F(MonitorsTest, RecordsCarryRectanglesWorkAreaAndDesktopBounds)
{
    useScreens({{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}});
    const clsMonitors monitors;
    // The desktop spans from -1280 to 1920, 3200 wide, and is as tall as the taller screen, 1080.
    EXPECT_EQ(monitors.DesktopLeft(), -1280);
    EXPECT_EQ(monitors.DesktopTop(), 0);
    EXPECT_EQ(monitors.DesktopWidth(), 3200);
    EXPECT_EQ(monitors.DesktopHeight(), 1080);
    const clsMonitor& left = monitors.Monitors()[0];
    // The handle is the override's number: the left screen was listed second, so it has handle 2
    // even though it comes first in Monitors().
    EXPECT_EQ(left.Handle, 2);
    // Right and Bottom are left plus width and top plus height, 0 and 1024 here.
    EXPECT_EQ(left.Right, 0);
    EXPECT_EQ(left.Bottom, 1024);
    EXPECT_EQ(left.WorkLeft, -1280);
    EXPECT_EQ(left.WorkBottom, 984);
    // The third argument decides the answer for a point off every monitor. With 0 the answer is 0.
    // With 2 it is the nearest monitor, as for (-100, 1030), which lies 7 rows below the left
    // monitor's last row 1023 but 100 columns left of the primary.
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(-1, 5, 0), 2);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(0, 1079, 0), 1);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(-5, 1050, 0), 0); // below the left monitor
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(-5, 1050, 1), 1);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(-100, 1030, 2), 2); // nearest: 7 rows below it
}

TEST_F(MonitorsTest, NoScreensGiveOneEntryOfTheScreenSize)
{
    // An empty screen list gives one record sized from ScreenWidthPx and ScreenHeightPx, with
    // handle 0 and a work area equal to the whole screen.
    platform::Screens::setOverride(QList<ScreenInfo>{});
    run().ScreenWidthPx = 1024;
    run().ScreenHeightPx = 768;
    const clsMonitors monitors;
    ASSERT_EQ(monitors.Count(), 1);
    const clsMonitor& m = monitors.Monitors()[0];
    EXPECT_EQ(m.Handle, 0);
    EXPECT_EQ(m.Right, 1024);
    EXPECT_EQ(m.Bottom, 768);
    EXPECT_EQ(m.WorkRight, 1024);
    EXPECT_EQ(m.WorkBottom, 768);
}

TEST_F(MonitorsTest, GetMonitorRectLeavesValuesAloneForAMissingMonitor)
{
    // GetMonitorRect takes a 1-based position in scan order; 2 here is the 1280 by 1024 screen at
    // x 1920.
    useScreens({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    GetMonitorRect(2);
    EXPECT_EQ(run().MonitorLeft, 1920);
    EXPECT_EQ(run().MonitorWidth, 1280);
    EXPECT_EQ(run().MonitorHeight, 1024);
    // 0, -1 and 3 fall outside 1 to 2, and each leaves the four values as the last valid call set
    // them.
    for (int index : {0, -1, 3}) {
        GetMonitorRect(index);
        EXPECT_EQ(run().MonitorLeft, 1920) << index;
        EXPECT_EQ(run().MonitorTop, 0) << index;
        EXPECT_EQ(run().MonitorWidth, 1280) << index;
        EXPECT_EQ(run().MonitorHeight, 1024) << index;
    }
    GetMonitorRect(1);
    EXPECT_EQ(run().MonitorLeft, 0);
    EXPECT_EQ(run().MonitorWidth, 1920);
}

// Runs in a child process whose offscreen platform has two real screens.
TEST(MonitorsRealScreens, Child)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of MonitorsRealScreens.TwoScreensFromQt";
    // In scan order the screen at -1280 comes first, so position 1 is the left screen even though
    // Qt lists it second.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    resetRunValues();
    GetMonitorRect(1);
    EXPECT_EQ(run().MonitorLeft, -1280);
    EXPECT_EQ(run().MonitorWidth, 1280);
    EXPECT_EQ(run().MonitorHeight, 1024);
    GetMonitorRect(2);
    EXPECT_EQ(run().MonitorLeft, 0);
    EXPECT_EQ(run().MonitorWidth, 1920);
    EXPECT_EQ(run().MonitorHeight, 1080);
    // The offscreen platform runs at 96 DPI, and 1440 / 96 = 15 twips per pixel.
    EXPECT_EQ(platform::Screens::twipsPerPixelX(), 15);
}

TEST(MonitorsRealScreens, TwoScreensFromQt)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    QTemporaryDir dir;
    // The child runs only the Child test, on an offscreen platform built with these two screens;
    // its output is printed if it exits non-zero.
    const QString platform =
        testsupport::offscreenPlatformWithScreens(dir.path(), {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}});
    QString out;
    EXPECT_EQ(testsupport::runSelfInChild(QStringLiteral("MonitorsRealScreens.Child"), platform, &out), 0)
        << out.toStdString();
}

// ---------------------------------------------------------------- cursor

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The getter returns pos, and the setter stores into pos and counts the move, so each test
        // sees every cursor move the code makes.
        platform::Cursor::setPositionHooks([this] { return pos; },
                                           [this](const QPoint& p) {
                                               pos = p;
                                               ++moves;
                                           });
    }
    void TearDown() override
    {
        // The cursor is released first so a confinement never outlasts the test; the hooks are
        // cleared after that.
        ReleaseCursor();
        platform::Cursor::setPositionHooks({}, {});
    }
    QPoint pos{5, 5};
    int moves = 0;
};

TEST_F(CursorTest, ConfineConvertsTwipsAndContainerCoordinates)
{
    const int tpp = platform::Screens::twipsPerPixelX();
    ASSERT_EQ(tpp, 15) << "the offscreen platform runs at 96 DPI";

    ConfineCursor(300, 150, 9000, 6000);
    // 300 and 150 twips are 20 and 10 pixels, and 9000 by 6000 twips are 600 by 400 pixels, so the
    // inclusive corners are (20, 10) and (20 + 600 - 1, 10 + 400 - 1) = (619, 409).
    EXPECT_EQ(platform::Cursor::confinement(), QRect(QPoint(20, 10), QPoint(619, 409)));
    // The cursor at (5, 5) lay outside, so confining it moved it to the nearest point inside.
    EXPECT_EQ(pos, QPoint(20, 10)); // pulled inside at once

    QWidget top;
    top.setGeometry(0, 0, 1000, 800);
    QWidget area(&top);
    area.setGeometry(100, 50, 600, 400);
    top.show();
    const QPoint origin = area.mapToGlobal(QPoint(0, 0));
    // With a container, the area is measured from the container's top-left corner in global
    // coordinates.
    ConfineCursor(0, 0, 9000, 6000, &area);
    EXPECT_EQ(platform::Cursor::confinement(), QRect(origin, QSize(600, 400)));
}

TEST_F(CursorTest, MovesOutsideAreTakenBackUntilReleased)
{
    ConfineCursorPixels(QRect(100, 50, 600, 400));
    moves = 0;
    pos = QPoint(1000, 10);
    QWidget w;
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1000, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A mouse move sent through the application makes the cursor get checked. The cursor at (1000,
    // 10) is pulled to the nearest point of (100, 50)–(699, 449), which is (699, 50), in one move.
    QCoreApplication::sendEvent(&w, &move);
    EXPECT_EQ(pos, QPoint(699, 50));
    EXPECT_EQ(moves, 1);

    pos = QPoint(300, 200); // inside: left alone
    // Inside the area, enforce makes no move and returns false.
    EXPECT_FALSE(platform::Cursor::enforce());
    EXPECT_EQ(moves, 1);

    ReleaseCursor();
    pos = QPoint(5000, 5000);
    QCoreApplication::sendEvent(&w, &move);
    EXPECT_FALSE(platform::Cursor::isConfined());
    EXPECT_EQ(pos, QPoint(5000, 5000));
}

// ---------------------------------------------------------------- lists and colours

TEST(ListRowAtYTest, RowUnderYIsKeptInsideTheList)
{
    // The y values are in twips and are divided by the 15 passed in. 600 is 40 pixels, 40 / 16 = 2
    // rows below top row 5, so row 7. 3000 gives 5 + 12 = 17, held to the last row, 9. -600 gives
    // 5 - 2 = 3.
    const struct {
        int h, top, count;
        float y;
        int row;
    } cases[] = {
        {16, 5, 10, 600, 7},  // p = 40, 5 + 2
        {16, 5, 10, 3000, 9}, // row 17 cut to the last
        {16, 5, 10, -600, 3}, // above the visible top
        {16, 0, 10, -600, 0}, // above the list: the first row, never negative
        {16, 0, 0, 100, -1},  // empty list
        {0, 4, 10, 100, 4},   // no item height: the top row
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListRowAtY(c.h, c.top, c.count, c.y, 15), c.row)
            << c.h << "/" << c.top << "/" << c.count << "/" << c.y;
    EXPECT_EQ(MinInteger(3, 3), 3);
    EXPECT_EQ(MinInteger(-2, 7), -2);
}

TEST(ListRowAtYTest, ReadsARealListWidget)
{
    QListWidget list;
    for (int i = 0; i < 30; ++i)
        list.addItem(QStringLiteral("script %1").arg(i));
    list.resize(200, 160);
    list.show();
    const int h = list.visualItemRect(list.item(0)).height();
    ASSERT_GT(h, 0);
    // (3h + 1) pixels, times 15 to make twips, lands one pixel into the fourth row, row 3; a far y
    // gives the last row, 29, and an empty list gives -1.
    EXPECT_EQ(ListRowAtY(&list, float(h * 3 + 1) * 15), 3);
    EXPECT_EQ(ListRowAtY(&list, 1e6f), 29);
    QListWidget empty;
    EXPECT_EQ(ListRowAtY(&empty, 0), -1);
}

// The colour holds red in the low byte, green in the next and blue above them, so 0x010203 splits
// into red 3, green 2 and blue 1.
TEST(SplitColorTest, SplitsIntoBytes)
{
    const struct {
        long colour;
        int r, g, b;
    } cases[] = {
        {64 + 128 * 256 + 255 * 65536L, 64, 128, 255},
        {0, 0, 0, 0},
        {0xFFFFFF, 255, 255, 255},
        {0x010203, 3, 2, 1},
    };
    for (const auto& c : cases) {
        // Started at -1 so that a channel SplitColor did not write would show.
        int r = -1, g = -1, b = -1;
        SplitColor(c.colour, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

// ---------------------------------------------------------------- joysticks

TEST(Module3JoystickTest, WrappersReportThroughTheSharedValues)
{
    resetRunValues();
    ASSERT_TRUE(platform::Joystick::create());
    EXPECT_EQ(CountJoysticks(), 0);
    EXPECT_EQ(CountJoysticks(false), 16);
    AcquireDirectInputJoystick();
    EXPECT_EQ(run().DirectInputJoystickReady, 0);
    // ReadJoystick returns 0 even with no stick; its outcome comes back through JoyGetPosResult,
    // here JoyErrUnplugged.
    EXPECT_EQ(ReadJoystick(0, run().JoystickInfo), 0);
    EXPECT_EQ(run().JoyGetPosResult, int(platform::JoyErrUnplugged));

    testsupport::VirtualStick stick(3, 4);
    ASSERT_TRUE(stick.ok()) << SDL_GetError();
    // Button 3 down sets bit 3 of wButtons, 8, and the axis at 32767 reads as the full 65535 on
    // wYpos; polling marks the pressed button with 128.
    stick.button(3, true);
    stick.axis(1, 32767);

    EXPECT_EQ(CountJoysticks(), 1);
    EXPECT_EQ(EnumerateDirectInputJoysticks(), 1);
    AcquireDirectInputJoystick();
    EXPECT_EQ(run().DirectInputJoystickReady, 1);
    EXPECT_EQ(ReadJoystick(0, run().JoystickInfo), 0);
    EXPECT_EQ(run().JoyGetPosResult, 0);
    EXPECT_EQ(run().JoystickInfo.wButtons, 8u);
    EXPECT_EQ(run().JoystickInfo.wYpos, 65535u);
    platform::DirectInputState st;
    EXPECT_TRUE(PollDirectInputJoystick(st));
    EXPECT_EQ(st.rgbButtons[3], 128);

    // After the stick is detached, reads still return 0 but report no buttons, and polling returns
    // false.
    stick.detach();
    EXPECT_EQ(ReadJoystick(0, run().JoystickInfo), 0);
    EXPECT_EQ(run().JoystickInfo.wButtons, 0u);
    EXPECT_FALSE(PollDirectInputJoystick(st));
    platform::Joystick::release();
    resetRunValues();
}

} // namespace
