#include "display/FontFit.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace display;

TEST(FontFit, FontTableNamesEveryEntryWhateverItsNumberOrExtras)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                           "{\\f2\\froman{\\*\\panose 02020603050405020304}Times New Roman{\\*\\falt Times};}"
                           "{\\f7\\fmodern Courier New;}}"
                           "{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs24 Hello}";
    EXPECT_EQ(rtfFontNames(rtf), (QStringList{"Arial", "Times New Roman", "Courier New"}));

    // A table without entry groups.
    EXPECT_EQ(rtfFontNames("{\\rtf1{\\fonttbl\\f0\\fnil Arial;\\f1\\fnil Liberation Sans;}x}"),
              (QStringList{"Arial", "Liberation Sans"}));
    EXPECT_TRUE(rtfFontNames("{\\rtf1 no table}").isEmpty());
}

TEST(FontFit, ScalesOnlyRealFontSizeControlWords)
{
    const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 small \\fs48 big \\\\fs20 literal "
                           "\\fsmilli9 other}";
    const QByteArray out = scaleRtfFontSizes(rtf, 2.5);
    EXPECT_TRUE(out.contains("\\fs60 small"));
    EXPECT_TRUE(out.contains("\\fs120 big"));
    EXPECT_TRUE(out.contains("\\\\fs20 literal")); // text, not a control word
    EXPECT_TRUE(out.contains("\\fsmilli9 other"));

    // Rounded down: 54 x 1.8 = 97.2.
    EXPECT_EQ(scaleRtfFontSizes("{\\fs54 a}", 1.8), QByteArray("{\\fs97 a}"));
    // Scaled sizes stop at the largest any text takes (1638 pt), also from
    // a size no word processor writes.
    EXPECT_EQ(scaleRtfFontSizes("{\\fs3276 a}", 7.1), QByteArray("{\\fs3276 a}"));
    EXPECT_EQ(scaleRtfFontSizes("{\\fs32767 a}", 1e12), QByteArray("{\\fs3276 a}"));
    // Inside \bin data nothing is touched.
    const QByteArray bin = QByteArray("{\\bin5 \\fs24}\\fs24 x}");
    EXPECT_EQ(scaleRtfFontSizes(bin, 2), QByteArray("{\\bin5 \\fs24}\\fs48 x}"));
}

TEST(FontFit, FitIsOneBelowTheFirstSizeReachingTheTarget)
{
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Liberation Sans"))) << "install fonts-liberation";
    const QString font = QStringLiteral("Liberation Sans");
    struct Case {
        double ratio;
    };
    // 1024-pixel screen with LayoutScaleX 1.6 (967 / 312.5), a 1920 screen
    // (1863 / 306.67), and a ratio small enough for the coarse search to hit
    // at its first size.
    for (double ratio : {967 / 312.5, 1863 / (300 + 20 / 3.0), 1.5}) {
        SCOPED_TRACE(ratio);
        const double target = sampleWidth(font, 27) * ratio - 12;
        int expected = 1001;
        for (int s = 1; s <= 1000; ++s) {
            if (sampleWidth(font, s) >= target) {
                expected = s - 1;
                break;
            }
        }
        if (expected + 1 < 44) // the fine search starts at 44 at the lowest
            expected = 43;
        EXPECT_EQ(fitFontSize(font, ratio), expected);
    }
    // Width grows in proportion to size: the worked example comes to about 83.
    EXPECT_NEAR(fitFontSize(font, 967 / 312.5), 83, 1);
    // Nothing up to 1000 points is wide enough.
    EXPECT_EQ(fitFontSize(font, 100.0), 1001);
}
