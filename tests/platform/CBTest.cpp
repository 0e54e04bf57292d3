/*
 * Tests drive platform widgets with synthetic Qt events and check the signals and values they
 * report back. Mouse presses and releases go through one helper aimed at the widget's centre,
 * while key and wheel events are built inline. Each test builds its own widget, so no state passes
 * between tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/CB.h"
#include "platform/Controls.h"

using platform::CB;
using platform::FlatScrollBar;
using platform::UpDown;
using platform::WheelHelper;

namespace {
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton b)
{
    // Aims at the widget's centre: the 80x24 button gets the point (40, 12).
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    // A release reports no buttons still held, while a press reports the pressed button as held.
    QMouseEvent e(type, p, w->mapToGlobal(p), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

TEST(CB, ClickAndMouseEventsCarryTheButton)
{
    CB b;
    b.resize(80, 24);
    b.settx("Start");
    std::vector<std::string> seen;
    QObject::connect(&b, &CB::Click, [&] { seen.push_back("click"); });
    QObject::connect(&b, &CB::MouseDown, [&](int k) { seen.push_back("down" + std::to_string(k)); });
    QObject::connect(&b, &CB::MouseUp, [&](int k) { seen.push_back("up" + std::to_string(k)); });
    mouse(&b, QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(&b, QEvent::MouseButtonRelease, Qt::LeftButton);
    mouse(&b, QEvent::MouseButtonPress, Qt::RightButton);
    mouse(&b, QEvent::MouseButtonRelease, Qt::RightButton);
    // The focused button clicks on Space too.
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent k(t, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&b, &k);
    }
    // The expected trace: the left button reports code 1 and the right button code 2, with six
    // entries in all in this exact order.
    const std::vector<std::string> want = {"down1", "up1", "click", "down2", "up2", "click"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(b.tx(), "Start");
}

TEST(CB, PictureFaceDropsTheMouseColourWhenAsked)
{
    QImage pic(10, 10, QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 0));
    pic.setPixel(5, 5, qRgb(0, 0, 255));
    CB b;
    b.resize(30, 30);
    b.setbtype(3);
    b.setbcol(QColor(0, 200, 0));
    b.setbcolo(QColor(0, 200, 0));
    b.setmcol(QColor(255, 0, 0));
    b.setpicn(QPixmap::fromImage(pic));
    auto grab = [&] {
        QImage out(b.size(), QImage::Format_RGB32);
        b.render(&out);
        return out;
    };
    // The expected colours place the 10x10 picture at offset 10 in the 30x30 face, so (15,15) is
    // its blue pixel (5,5) and (12,12) and (15,12) are red ones.
    EXPECT_EQ(grab().pixelColor(15, 12), QColor(255, 0, 0));
    b.setumcol(true);
    const QImage shot = grab();
    // With umcol set, the red pixels matching mcol are expected to show the green bcol behind
    // them.
    EXPECT_EQ(shot.pixelColor(12, 12), QColor(0, 200, 0)) << "mcol pixels must not be drawn";
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(0, 0, 255));
}

TEST(FlatScrollBar, RefusesOutOfRangeInsteadOfClamping)
{
    FlatScrollBar bar;
    int changes = 0;
    QObject::connect(&bar, &FlatScrollBar::Change, [&] { ++changes; });
    bar.setMin(0);
    bar.setMax(40);
    EXPECT_TRUE(bar.setValue(25));
    EXPECT_EQ(changes, 1);
    struct Case {
        int v;
        bool ok;
        int after;
    };
    // Refused values leave the old one: 41 and -1 keep 25, and 100000 keeps 0. Only 40 and 0 are
    // accepted, so changes goes from 1 to 3.
    for (Case c :
         {Case{41, false, 25}, Case{-1, false, 25}, Case{40, true, 40}, Case{0, true, 0}, Case{100000, false, 0}}) {
        EXPECT_EQ(bar.setValue(c.v), c.ok) << c.v;
        EXPECT_EQ(bar.Value(), c.after) << c.v;
        EXPECT_EQ(bar.value(), c.after) << "the drawn bar follows";
    }
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(bar.setLargeChange(0));
    // A refused large change of 0 leaves the starting value of 1.
    EXPECT_EQ(bar.LargeChange(), 1);
    EXPECT_TRUE(bar.setLargeChange(5));
    EXPECT_EQ(bar.pageStep(), 5);
    bar.setValue(40);
    bar.setMax(10); // a smaller range pulls the value in
    EXPECT_EQ(bar.Value(), 10);
    // The user moving the bar reports a change too.
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar.Value(), 9);
}

TEST(UpDown, UpMovesTowardsMaxEvenWhenMinIsAbove)
{
    UpDown u;
    u.setMax(0);
    u.setMin(93); // as the cue arrow uses it: Max 0, Min strip height - 7
    ASSERT_TRUE(u.setValue(50));
    // Max 0 and Min 93 make the range 0..93, and up steps towards Max, so 50 becomes 49 and two
    // downs make 51.
    u.up();
    EXPECT_EQ(u.Value(), 49);
    u.down();
    u.down();
    EXPECT_EQ(u.Value(), 51);
    EXPECT_FALSE(u.setValue(94));
    EXPECT_FALSE(u.setValue(-1));
    u.setValue(0);
    u.up();
    EXPECT_EQ(u.Value(), 0) << "stops at Max";
}

TEST(WheelHelper, ReportsDeltaAndFlag)
{
    QWidget w;
    WheelHelper h(&w);
    std::vector<std::pair<int, int>> seen;
    QObject::connect(&h, &WheelHelper::Wheel, [&](int d, int f) { seen.emplace_back(d, f); });
    // The wheel flag is 0 without modifiers and 1 with Control, while the vertical delta passes
    // through unchanged.
    for (auto [delta, mods] : {std::pair{120, Qt::NoModifier}, std::pair{-240, Qt::ControlModifier}}) {
        QWheelEvent e(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(&w, &e);
    }
    const std::vector<std::pair<int, int>> want = {{120, 0}, {-240, 1}};
    EXPECT_EQ(seen, want);
}
