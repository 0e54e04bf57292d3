#pragma once
// Whether a mirrored clock shows all of the text printed into its source.
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace mtest {

// The widest texts the clocks show: hours on the remaining clock, up to a
// day's minutes on the elapsed one, and the two the first narrow clocks cut.
inline const QStringList& widestClockTexts()
{
    static const QStringList texts{QStringLiteral("99:59:59"), QStringLiteral("88:88:88"), QStringLiteral("1439:59"),
                                   QStringLiteral("1:00:05"), QStringLiteral("100:05")};
    return texts;
}

// Dark (text) pixels in columns x0..x1 of img.
inline int inkIn(const QImage& img, int x0, int x1)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = std::max(0, x0); x <= std::min(img.width() - 1, x1); ++x)
            n += qGray(img.pixel(x, y)) < 160;
    return n;
}

// The text lies whole in the source (no ink in its last column), and the
// part of the clock the copy writes (columns 0 to w - inset; the source's
// first column lands on w - inset) holds every inked pixel of it, none in
// the clock's first column.
inline void expectClockShowsItsWholeSource(const QImage& source, const QImage& clock, int inset, const QString& text)
{
    SCOPED_TRACE(text.toStdString());
    const int sourceInk = inkIn(source, 0, source.width() - 1);
    ASSERT_GT(sourceInk, 50) << "the text was printed";
    EXPECT_EQ(inkIn(source, source.width() - 1, source.width() - 1), 0) << "cut in the source";
    EXPECT_EQ(inkIn(clock, 0, clock.width() - inset), sourceInk) << "the clock (" << clock.width() << " wide) cuts it";
    EXPECT_EQ(inkIn(clock, 0, 0), 0);
}

} // namespace mtest
