#include <gtest/gtest.h>

#include "display/variants/MirroredLayout.h"

using namespace variants;

TEST(MirroredLayoutTest, StripStandsAtTheMirrorPlaces)
{
    const MirroredStrip s = mirroredStrip(1920, 1080);
    const int x0 = 640, y = 1080 - 480 + 445;
    EXPECT_EQ(s.Vscroll2, QRect(1920 - 18, y, 18, 32));
    EXPECT_EQ(s.Command3, QRect(0, y, 68, 33));
    // The clock panel ends where its stored 145 pixels from x0 + 71 end; it
    // is wider by as much as its clocks had to grow.
    const ClockPanelLayout panel = clockPanelLayout();
    EXPECT_GE(panel.width, 145);
    EXPECT_EQ(s.Statuspic, QRect(x0 + 71 + 145 - panel.width, y, panel.width, 34));
    EXPECT_EQ(panel.ElapsedTime.width() - 49, panel.width - 145);
    // A control at x0 + x, w wide in the standard grid stands at x0 + 640 - x - w.
    EXPECT_EQ(s.Indicators, QRect(x0 + 640 - 25 - 39, y, 39, 33));
    EXPECT_EQ(s.Picture6, QRect(x0 + 640 - 74 - 347, y, 347, 34));
    // The clocks stand left of their captions inside the panel.
    const ClockPanelLayout c = clockPanelLayout();
    EXPECT_LT(c.ElapsedTime.right(), c.Picture11.left());
    EXPECT_LT(c.Remainingtime.right(), c.Picture12.left());
}

TEST(MirroredLayoutTest, TextColumnRoundsHalvesToEvenAndMirrorsTheStandardEdge)
{
    // At 1920 pixels the column's half-width always ends in .5.
    struct Case {
        int rtbWidth;
        int left;
    };
    for (const Case c : {Case{600, 360}, Case{601, 358}, Case{300, 660}}) {
        SCOPED_TRACE(c.rtbWidth);
        const int tcl = mirroredTextColumnLeft(1920, c.rtbWidth);
        EXPECT_EQ(tcl, c.left);
        const QRect area = mirroredTextArea(1920, 1080, tcl);
        EXPECT_EQ(area.left(), tcl + 19);
        EXPECT_EQ(area.height(), 1080 - 36);
        // The right edge is the mirror of the standard display's left edge
        // (column left + 40) across the screen.
        EXPECT_EQ(area.left() + area.width(), 1920 - (tcl + 40));
        const QRect bar = mirroredPositionBar(area);
        const QRect cue = mirroredCueStrip(area);
        EXPECT_EQ(bar, QRect(area.left() - 19, 0, 19, area.height()));
        EXPECT_EQ(cue, QRect(area.left() + area.width(), 0, 50, area.height()));
    }
    // An odd screen width gives whole values, rounded as they are.
    EXPECT_EQ(mirroredTextColumnLeft(1025, 300), (1025 - 57 - 544) / 2);
}

TEST(MirroredLayoutTest, PicturesAreStoredMirrored)
{
    const QImage bar = mirroredSpeedBar(true);
    EXPECT_EQ(bar.size(), QSize(347, 34));
    // Run zone on the right, and the split-range middle mark only there.
    EXPECT_EQ(bar.pixelColor(330, 17), QColor(160, 0, 0));
    EXPECT_EQ(bar.pixelColor(290, 17), QColor(0, 128, 0));
    EXPECT_NE(mirroredSpeedBar(false), bar);
    const QImage exit = mirroredExitFace();
    EXPECT_EQ(exit.size(), QSize(41, 18));
    EXPECT_NE(exit.mirrored(true, false), exit) << "the word is not symmetric";
    EXPECT_EQ(mirroredElapsedCaption().size(), QSize(58, 17));
    EXPECT_EQ(mirroredRemainingCaption().size(), QSize(76, 16));
    EXPECT_EQ(mirroredBookmarkMark().size(), QSize(39, 33));
}

TEST(MirroredLayoutTest, ClockIsItsSourceMirroredTwoPixelsLeft)
{
    QImage source(120, 20, QImage::Format_RGB32);
    QImage clock(49, 15, QImage::Format_RGB32);
    clock.fill(Qt::red);
    showMirroredClock(source, clock, QStringLiteral("12:34"));
    int ink = 0;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x <= 47; ++x) {
            ASSERT_EQ(clock.pixel(x, y), source.pixel(47 - x, y)) << x << "," << y;
            ink += qGray(clock.pixel(x, y)) < 100;
        }
        // The rightmost column is left as it was.
        EXPECT_EQ(clock.pixelColor(48, y), QColor(Qt::red));
    }
    EXPECT_GT(ink, 20) << "the text was printed";
}
