#include <gtest/gtest.h>

#include <QTextDocument>

#include "platform/LineRenderer.h"
#include "platform/rtf/RtfReader.h"

using platform::LineRenderer;
using platform::LineRenderOptions;

namespace {
// Columns and rows that hold anything other than the background.
QRect inkBounds(const QImage& img, QRgb bg)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != bg)
                r |= QRect(x, y, 1, 1);
    return r;
}
} // namespace

TEST(LineRenderer, AlignsWithinTheWidthAndKeepsColours)
{
    QTextDocument doc;
    platform::rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                                   "\\f0\\fs48\\cf1 Red ^text\\par\\qc\\highlight2 blue back\\par}"),
                        &doc);
    LineRenderer r;
    const QRgb bg = qRgb(0, 0, 0);
    int lefts[3];
    int i = 0;
    for (int align : {int(Qt::AlignLeft), int(Qt::AlignHCenter), int(Qt::AlignRight)}) {
        QImage img(600, 60, QImage::Format_RGB32);
        img.fill(bg);
        LineRenderOptions o;
        o.alignment = align;
        const auto res = r.render(img, &doc, 0, 9, o);
        const QRect ink = inkBounds(img, bg);
        ASSERT_FALSE(ink.isEmpty());
        lefts[i++] = ink.left();
        EXPECT_NEAR(ink.left(), res.x, 4);
        EXPECT_LE(ink.right(), 600);
        if (align == Qt::AlignRight) {
            EXPECT_GE(ink.right(), 590);
        }
        // The text colour is the run's red.
        bool red = false;
        for (int y = ink.top(); y <= ink.bottom() && !red; ++y)
            for (int x = ink.left(); x <= ink.right() && !red; ++x)
                red = img.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_TRUE(red);
    }
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);

    // The paragraph's own centring, its back colour, carried to the edge on request.
    QImage img(600, 60, QImage::Format_RGB32);
    img.fill(bg);
    LineRenderOptions o;
    o.minLineHeight = 60;
    r.render(img, &doc, 10, 9, o);
    EXPECT_EQ(img.pixel(300, 40), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(595, 40), bg);
    EXPECT_EQ(img.pixel(300, 2), bg) << "the extra height goes above the text";
    o.extendBackColor = true;
    o.alignment = Qt::AlignLeft;
    r.render(img, &doc, 10, 9, o);
    EXPECT_EQ(img.pixel(595, 40), qRgb(0, 0, 255));
}

TEST(LineRenderer, StripsMarksAndDrawsNothingOutsideTheBox)
{
    QTextDocument doc;
    platform::rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ^~AB}"), &doc);
    LineRenderer r;
    QImage a(300, 100, QImage::Format_RGB32), b(300, 100, QImage::Format_RGB32);
    a.fill(Qt::white);
    b.fill(Qt::white);
    LineRenderOptions o;
    o.y = 30;
    o.strip = "^~";
    const auto res = r.render(a, &doc, 0, 4, o);
    QTextDocument plain;
    platform::rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 AB}"), &plain);
    o.strip.clear();
    r.render(b, &plain, 0, 2, o);
    EXPECT_EQ(a, b);
    const QRect ink = inkBounds(a, qRgb(255, 255, 255));
    EXPECT_GE(ink.top(), 30);
    EXPECT_LT(ink.bottom(), 30 + res.height);
    // 12 pt at 96 dpi is 16 px; twice the dpi, twice the height.
    o.dpi = 192;
    QImage c(300, 100, QImage::Format_RGB32);
    c.fill(Qt::white);
    const auto big = r.render(c, &plain, 0, 2, o);
    EXPECT_NEAR(big.height, 2 * res.height, 2);
}

// A line of a justified paragraph is drawn alone, as its own last line,
// which justification never stretches: as the same words left-aligned.
TEST(LineRenderer, JustifiedLineDrawsAsLeftAligned)
{
    QTextDocument just, left;
    platform::rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\qj\\f0\\fs24 one two three}"), &just);
    platform::rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\ql\\f0\\fs24 one two three}"), &left);
    LineRenderer r;
    QImage a(600, 40, QImage::Format_RGB32), b(600, 40, QImage::Format_RGB32);
    a.fill(Qt::white);
    b.fill(Qt::white);
    r.render(a, &just, 0, 13, {});
    r.render(b, &left, 0, 13, {});
    EXPECT_EQ(a, b);
    EXPECT_LT(inkBounds(a, qRgb(255, 255, 255)).right(), 300);
}
