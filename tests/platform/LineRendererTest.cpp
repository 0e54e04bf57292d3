#include <gtest/gtest.h>

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <fstream>
#include <string>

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
    platform::rtf::read(
        QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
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

// ---- prompter sizes: glyphs above Qt's own cache limit

namespace {

struct TextRun {
    QString text;
    QTextCharFormat format;
};

QTextCharFormat runFormat(int px, QColor fore, QColor back = QColor(), bool bold = false, bool italic = false)
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setProperty(QTextFormat::FontPixelSize, px);
    f.setForeground(fore);
    if (back.isValid())
        f.setBackground(back);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    return f;
}

void fillDocument(QTextDocument& doc, const QList<TextRun>& runs, Qt::Alignment align)
{
    QTextCursor c(&doc);
    QTextBlockFormat b;
    b.setAlignment(align);
    c.setBlockFormat(b);
    for (const auto& r : runs)
        c.insertText(r.text, r.format);
}

// The same runs drawn by Qt itself, one unwrapped line at (x, y).
void drawWithQt(QImage& img, const QTextDocument& doc, const QList<TextRun>& runs, int x, int y)
{
    QString text;
    QList<QTextLayout::FormatRange> ranges;
    for (const auto& r : runs) {
        ranges.append({int(text.size()), int(r.text.size()), r.format});
        text += r.text;
    }
    QTextLayout layout(text, doc.defaultFont());
    layout.setFormats(ranges);
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    layout.createLine().setLineWidth(1e6);
    layout.endLayout();
    QPainter p(&img);
    p.setPen(Qt::black);
    layout.draw(&p, QPointF(x, y));
}

// Share of pixels whose channels all lie within tolerance of the other image.
double shareAlike(const QImage& a, const QImage& b, int tolerance)
{
    qint64 alike = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            alike += std::abs(qRed(pa[x]) - qRed(pb[x])) <= tolerance &&
                     std::abs(qGreen(pa[x]) - qGreen(pb[x])) <= tolerance &&
                     std::abs(qBlue(pa[x]) - qBlue(pb[x])) <= tolerance;
    }
    return double(alike) / (qint64(a.width()) * a.height());
}

qint64 inkPixels(const QImage& img, QRgb bg)
{
    qint64 n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != bg;
    return n;
}

} // namespace

// The fault that once blanked the prompter: text far above 64 pixels a
// glyph must still put ink on the line, every time it is drawn.
TEST(LineRendererLarge, TextAboveSixtyFourPixelsDrawsInk)
{
    for (int px : {65, 120, 213, 290}) {
        QTextDocument doc;
        fillDocument(doc, {{QStringLiteral("H"), runFormat(px, Qt::white)}}, Qt::AlignLeft);
        LineRenderer r;
        for (int pass = 0; pass < 2; ++pass) {
            QImage img(800, px * 2, QImage::Format_RGB32);
            img.fill(Qt::black);
            r.render(img, &doc, 0, 1, {});
            const QRect ink = inkBounds(img, qRgb(0, 0, 0));
            ASSERT_FALSE(ink.isEmpty()) << px << " px, pass " << pass;
            // A capital is about seven tenths of the pixel size high.
            EXPECT_NEAR(ink.height(), px * 0.72, px * 0.06) << px << " px, pass " << pass;
            EXPECT_EQ(img.pixel(ink.center()), qRgb(255, 255, 255)) << px << " px: a solid stem";
        }
    }
}

// Glyphs from the cache land where Qt puts them, in their colours, over
// the back colours Qt would fill: the line matches Qt's own drawing.
TEST(LineRendererLarge, MatchesQtsOwnDrawing)
{
    const int px = 213; // 160 pt at 96 dpi
    const QList<TextRun> mixed = {
        {QStringLiteral("Tell "), runFormat(px, Qt::white)},
        {QStringLiteral("the"), runFormat(px, QColor(255, 220, 0), QColor(0, 0, 200))},
        {QStringLiteral(" story"), runFormat(px, Qt::white)},
    };
    const QList<TextRun> styled = {
        {QStringLiteral("Bold "), runFormat(px, QColor(255, 60, 60), QColor(), true)},
        {QStringLiteral("italic"), runFormat(px, QColor(60, 255, 60), QColor(), false, true)},
        {QStringLiteral(" small"), runFormat(28, Qt::white)},
    };
    QTextCharFormat under = runFormat(px, Qt::white);
    under.setFontUnderline(true);
    const QList<TextRun> decorated = {
        {QStringLiteral("under"), under},
        {QStringLiteral(" plain"), runFormat(px, Qt::cyan, QColor(90, 0, 90))},
    };
    const QList<TextRun> hebrew = {
        {QString::fromUtf8("שלום "), runFormat(px, Qt::white)},
        {QString::fromUtf8("עולם"), runFormat(px, Qt::yellow)},
    };
    struct Case {
        const char* name;
        QList<TextRun> runs;
        int align;
    } cases[] = {
        {"left", mixed, Qt::AlignLeft},          {"centre", mixed, Qt::AlignHCenter},
        {"right", mixed, Qt::AlignRight},        {"bold italic small", styled, Qt::AlignHCenter},
        {"underline", decorated, Qt::AlignLeft}, {"right to left", hebrew, Qt::AlignRight},
    };
    LineRenderer r;
    for (const auto& c : cases) {
        QTextDocument doc;
        fillDocument(doc, c.runs, Qt::AlignLeft);
        const int length = doc.characterCount() - 1;
        for (int pass = 0; pass < 2; ++pass) { // cold, then from the cache
            QImage ours(1920, 260, QImage::Format_RGB32), qt(1920, 260, QImage::Format_RGB32);
            ours.fill(Qt::black);
            qt.fill(Qt::black);
            LineRenderOptions o;
            o.alignment = c.align;
            const auto res = r.render(ours, &doc, 0, length, o);
            drawWithQt(qt, doc, c.runs, res.x, 0);
            EXPECT_GT(inkPixels(ours, qRgb(0, 0, 0)), 20000) << c.name;
            // Edges differ by at most an eighth of a pixel's coverage; a
            // glyph one pixel out of place would fail the first check.
            EXPECT_GE(shareAlike(ours, qt, 40), 0.999) << c.name << ", pass " << pass;
            EXPECT_GE(shareAlike(ours, qt, 2), 0.97) << c.name << ", pass " << pass;
        }
    }
}

namespace {
qint64 residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            qint64 kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}
} // namespace

// Every colour of every glyph is an image of its own; a script that keeps
// changing colour must not grow the prompter without bound, and the line
// drawn after the cache has started again is still right.
TEST(LineRendererLarge, CacheStaysBoundedAcrossManyColours)
{
    LineRenderer r;
    QImage img(1920, 260, QImage::Format_RGB32);
    const qint64 before = residentKb();
    QList<TextRun> runs;
    for (int i = 0; i < 200; ++i) {
        runs = {{QStringLiteral("Jumping wizards"), runFormat(213, QColor::fromHsv(i * 359 / 200, 255, 255))}};
        QTextDocument doc;
        fillDocument(doc, runs, Qt::AlignLeft);
        img.fill(Qt::black);
        r.render(img, &doc, 0, doc.characterCount() - 1, {});
    }
    // Unbounded, 200 colours of these glyphs hold over 150 MB; bounded, about 60.
    EXPECT_LT(residentKb() - before, 100 * 1024);
    QImage qt(img.size(), img.format());
    qt.fill(Qt::black);
    QTextDocument doc;
    fillDocument(doc, runs, Qt::AlignLeft);
    drawWithQt(qt, doc, runs, 0, 0);
    EXPECT_GE(shareAlike(img, qt, 40), 0.999);
}

// The display's document is refilled in place for each script, and the new
// script's formats take the numbers the old one's had: the new colours show.
TEST(LineRendererLarge, DocumentRefilledInPlaceDrawsItsNewFormats)
{
    LineRenderer r;
    QTextDocument doc;
    for (int px : {24, 213}) {
        for (QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
            doc.clear();
            fillDocument(doc, {{QStringLiteral("H"), runFormat(px, colour)}}, Qt::AlignLeft);
            QImage img(300, 300, QImage::Format_RGB32);
            img.fill(Qt::black);
            r.render(img, &doc, 0, 1, {});
            const QRect ink = inkBounds(img, qRgb(0, 0, 0));
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_EQ(img.pixel(ink.center()), colour.rgb()) << px << " px";
        }
    }
}

// A size beyond the largest any text is given (a damaged file, a setting) is
// drawn at that largest size: the line stays the height of a 1638 pt font.
TEST(LineRenderer, SizesBeyondTheLargestAreDrawnAtTheLargest)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Liberation Sans")});
    f.setFontPointSize(16383.5);
    c.insertText(QStringLiteral("W"), f);
    QImage huge(3000, 3000, QImage::Format_RGB32);
    huge.fill(Qt::white);
    LineRenderer r;
    LineRenderOptions o;
    const auto res = r.render(huge, &doc, 0, 1, o);

    QTextDocument largest;
    QTextCursor lc(&largest);
    f.setFontPointSize(1638);
    lc.insertText(QStringLiteral("W"), f);
    QImage img(3000, 3000, QImage::Format_RGB32);
    img.fill(Qt::white);
    LineRenderer r2;
    const auto want = r2.render(img, &largest, 0, 1, o);
    EXPECT_EQ(res.height, want.height);
    EXPECT_EQ(res.textWidth, want.textWidth);
    EXPECT_LT(res.height, 3000);
    EXPECT_EQ(huge, img);
}
