#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <functional>

#include "platform/DpiDevice.h"
#include "platform/LayoutLimits.h"
#include "platform/TextHeightBound.h"
#include "TestSupport.h"

#include <QTextOption>
#include <limits>

namespace {

QTextCharFormat charFormat(const QString& family, double points, bool bold = false, bool italic = false)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    return f;
}

QString prose(int words, int seed)
{
    static const char* const kWords[] = {"the",         "talent",      "reads",      "aloud",  "while",
                                         "prompter",    "scrolls",     "evening",    "news",   "W",
                                         "WWWWWWW",     "illuminated", "i",          "f",      "ffi",
                                         "Mississippi", "—",           "quotation:", "“well”", "AVAVAVA"};
    QString s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += u' ';
        s += QString::fromUtf8(kWords[(i * 7 + seed * 13 + i / 3) % 20]);
    }
    return s;
}

// Documents of every kind the loads bring in, laid out for real at a width
// and resolution; the bound must never be below the real height (a text
// that reaches the layout's limit would then go in and hang the program),
// and must stay close enough to it that long scripts are not laid out only
// to find out that they fit.
TEST(TextHeightBound, NeverBelowTheLaidOutHeightAndNotFarAbove)
{
    struct Case {
        const char* what;
        int dpi;
        double width;
        std::function<void(QTextCursor&)> fill;
        double maxRatio; // bound / real height at most
    } cases[] = {
        {"prose at 12 pt", 96, 900,
         [](QTextCursor& c) {
             for (int p = 0; p < 60; ++p) {
                 c.insertText(prose(40 + p * 3, p), charFormat("Arial", 12));
                 c.insertBlock();
             }
         },
         1.6},
        {"large type in a narrow column", 96, 320,
         [](QTextCursor& c) {
             for (int p = 0; p < 30; ++p) {
                 c.insertText(prose(25, p),
                              charFormat(p % 2 ? "Times New Roman" : "Arial", 48, p % 3 == 0, p % 4 == 0));
                 c.insertBlock();
             }
         },
         2.2},
        {"mixed fonts, margins, indents, line breaks, tabs, empty paragraphs", 96, 700,
         [](QTextCursor& c) {
             for (int p = 0; p < 40; ++p) {
                 QTextBlockFormat b;
                 b.setLeftMargin(p % 5 * 20);
                 b.setRightMargin(p % 3 * 15);
                 b.setTextIndent(p % 4 == 0 ? -30 : p % 4 * 25);
                 b.setTopMargin(p % 2 * 6);
                 b.setBottomMargin(p % 3 * 4);
                 b.setIndent(p % 2);
                 c.insertBlock(b);
                 c.insertText(prose(12, p), charFormat("Courier New", 10 + p % 30));
                 c.insertText(QStringLiteral("\t") + prose(9, p + 1) + QChar(QChar::LineSeparator),
                              charFormat("Arial", 20, true, true));
                 c.insertText(prose(15, p + 2), charFormat("Liberation Serif", 14));
                 if (p % 6 == 0)
                     c.insertBlock();
             }
         },
         // A tab counts as a whole line, every line as the block's tallest.
         4.0},
        {"words longer than a line", 96, 260,
         [](QTextCursor& c) {
             for (int p = 0; p < 20; ++p) {
                 c.insertText(QStringLiteral("https://example.org/") + QString(80 + p * 9, QChar(u'a' + p % 26)) +
                                  QStringLiteral(" and-a-hyphenated-very-long-compound-word-that-breaks ") +
                                  prose(10, p),
                              charFormat("Arial", 18));
                 c.insertBlock();
             }
         },
         3.0},
        {"scripts from many languages", 96, 600,
         [](QTextCursor& c) {
             const QString samples[] = {
                 QString::fromUtf8("日本語のニュースを読み上げます。東京では今日も晴れでした。"),
                 QString::fromUtf8("مساء الخير، إليكم نشرة الأخبار من القاهرة اليوم"),
                 QString::fromUtf8("ערב טוב, הנה החדשות מירושלים"),
                 QString::fromUtf8("नमस्ते, आज की मुख्य ख़बरें दिल्ली से"),
                 QString::fromUtf8("Здравствуйте, вот новости из Москвы"),
                 QString::fromUtf8("e\u0301 a\u0308 combining marks \U0001F600 \U0001F3A4 emoji"),
             };
             for (int p = 0; p < 36; ++p) {
                 c.insertText(samples[p % 6] + u' ' + samples[(p + 1) % 6], charFormat("Arial", 16 + p % 12));
                 c.insertBlock();
             }
         },
         // Letters from fallback fonts count twice as wide and tall.
         5.5},
        {"a column one letter wide", 96, 40,
         [](QTextCursor& c) { c.insertText(prose(30, 1), charFormat("Arial", 20)); }, 3.0},
        {"the editor's largest zoom", 96 * 64, 1800,
         [](QTextCursor& c) {
             for (int p = 0; p < 10; ++p) {
                 c.insertText(prose(6, p), charFormat("Arial", 12));
                 c.insertBlock();
             }
         },
         2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
        platform::DpiDevice device(c.dpi);
        doc.documentLayout()->setPaintDevice(&device);
        QTextCursor cursor(&doc);
        c.fill(cursor);
        const std::optional<double> bound = platform::textHeightBound(doc, c.width, &device);
        doc.setTextWidth(c.width);
        const double real = doc.documentLayout()->documentSize().height();
        ASSERT_TRUE(bound.has_value());
        EXPECT_GE(*bound, real);
        EXPECT_LE(*bound, real * c.maxRatio) << "real " << real << ", bound " << *bound;
        doc.documentLayout()->setPaintDevice(nullptr);
    }
}

// The laid-out height of a document at a width and resolution; with a page
// end, so that a text past the layout's limit does not hang the test.
double laidOut(QTextDocument& doc, double width)
{
    doc.setPageSize(QSizeF(width, double(platform::kDisplayMaxTextHeight)));
    return doc.documentLayout()->documentSize().height();
}

// Lines of small type, and of fonts mixed on one line, where the layout
// rounds each line's ascent and descent up and takes the largest of each
// from different fonts: the bound and the line count are still never below
// the laid-out height, the count not far above it. Paragraphs spaced before
// and after are apart by the larger space only, as the layout sets them.
// Unequal spaces make the larger one the gap; fixed line heights, like the
// spaces, scale with the device as the layout scales them.
// The last case is the text that once passed the bound (7.9 M) but laid out
// at 8.6 M, past the layout's limit, reached here with fewer, taller lines
// at a larger zoom: both measures say it does not fit.
TEST(TextHeightBound, EveryLineCountsItsFontsLargestAscentAndDescentRoundedUp)
{
    struct Case {
        const char* what;
        int dpi;
        int lines;
        std::function<void(QTextCursor&)> line;
        double width = 1200;
        double spacing = 0; // points before and after each paragraph
        bool pastTheLimit = false;
        double spacingAfter = -1; // points after each paragraph; -1: as before
        double fixedLine = 0;     // a fixed line height (document units); 0: single
    };
    const auto cueLine = [](QTextCursor& c) {
        c.insertText(QStringLiteral("CUE "), charFormat("Courier New", 12));
        c.insertText(QStringLiteral("and the talent reads on"), charFormat("Arial", 12));
    };
    const auto line27 = [](QTextCursor& c) { c.insertText(QStringLiteral("Good evening"), charFormat("Arial", 27)); };
    std::vector<Case> cases = {
        {"Courier New cue words in Arial 12 pt", 96, 3000, cueLine},
        {"27 pt lines spaced 24 pt", 96, 300, line27, 1200, 24},
        {"27 pt lines spaced 24 pt at zoom 2", 192, 300, line27, 2400, 24},
        {"27 pt lines spaced 200 pt", 96, 300, line27, 1200, 200},
        {"Courier New cue words in Arial 12 pt at zoom 16", 96 * 16, 27000, cueLine, 1200 * 4, 0, true},
        {"27 pt lines spaced 30 pt before and 6 pt after", 96, 300, line27, 1200, 30, false, 6},
        {"27 pt lines spaced 6 pt before and 30 pt after at zoom 3", 288, 300, line27, 1200, 6, false, 30},
        {"27 pt lines fixed at 50", 96, 300, line27, 1200, 0, false, -1, 50},
        {"27 pt lines fixed at 50 at zoom 3", 288, 300, line27, 1200, 0, false, -1, 50},
    };
    for (const char* family : {"Arial", "Times New Roman", "Courier New"})
        for (const double points : {6.0, 7.0, 8.5, 11.0, 13.0})
            for (const int dpi : {96, 288, 384})
                cases.push_back({family, dpi, 300, [family, points](QTextCursor& c) {
                                     c.insertText(QStringLiteral("small print"), charFormat(family, points));
                                 }});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " at " << c.dpi << " dpi");
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
        platform::DpiDevice device(c.dpi);
        doc.documentLayout()->setPaintDevice(&device);
        QTextCursor cursor(&doc);
        QTextBlockFormat spaced;
        spaced.setTopMargin(c.spacing);
        spaced.setBottomMargin(c.spacingAfter >= 0 ? c.spacingAfter : c.spacing);
        if (c.fixedLine > 0)
            spaced.setLineHeight(c.fixedLine, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(spaced);
        for (int i = 0; i < c.lines; ++i) {
            if (i)
                cursor.insertBlock(spaced);
            c.line(cursor);
        }
        const double width = c.width;
        const std::optional<double> bound = platform::textHeightBound(doc, width, &device);
        const double count = platform::laidOutHeight(doc, width, &device, std::numeric_limits<double>::infinity(),
                                                     doc.defaultFont(), doc.defaultTextOption());
        const double real = laidOut(doc, width);
        ASSERT_TRUE(bound.has_value());
        EXPECT_GE(*bound, real);
        EXPECT_GE(count, real);
        EXPECT_LE(count, real * 1.01 + 16);
        if (c.spacing > 0) { // the bound of one-word lines is nearly as close
            EXPECT_LE(*bound, real * 1.05);
        }
        if (c.pastTheLimit) {
            EXPECT_GT(real, platform::kLayoutPageLimit);
            EXPECT_GE(platform::laidOutHeight(doc, width, &device, platform::kLayoutPageLimit, doc.defaultFont(),
                                              doc.defaultTextOption()),
                      platform::kLayoutPageLimit);
        }
        doc.documentLayout()->setPaintDevice(nullptr);
    }
}

// What the estimate does not cover is left to a real layout.
TEST(TextHeightBound, TablesImagesListsAndRaisedTextAreLeftToTheLayout)
{
    const std::function<void(QTextCursor&)> fills[] = {
        [](QTextCursor& c) { c.insertTable(2, 2); },
        [](QTextCursor& c) { c.insertImage(QStringLiteral("picture.png")); },
        [](QTextCursor& c) { c.insertList(QTextListFormat::ListDisc); },
        [](QTextCursor& c) {
            QTextCharFormat f;
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            c.insertText(QStringLiteral("raised"), f);
        },
        [](QTextCursor& c) {
            QTextCharFormat f;
            f.setBaselineOffset(25); // raised by points, as word processors write it
            c.insertText(QStringLiteral("lifted"), f);
        },
        [](QTextCursor& c) {
            QTextCharFormat f;
            f.setFontLetterSpacing(300);
            c.insertText(QStringLiteral("spaced"), f);
        },
        [](QTextCursor& c) {
            QTextBlockFormat b;
            b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(b);
        },
    };
    int i = 0;
    for (const auto& fill : fills) {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("Before "));
        fill(c);
        EXPECT_FALSE(platform::textHeightBound(doc, 600, nullptr).has_value()) << "case " << i;
        ++i;
    }
}

// Qt scales a document's lengths (fixed line heights, spacing, margins) to
// a device by its dpi over the screen's logical dpi: at a logical dpi of 72
// and of 192 the bound and the count stay above the layout and the floor
// under it.
TEST(TextHeightBound, TheMeasuresHoldAtTheScreensLogicalDpi)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "run by the parent";
    for (const char* dpi : {"72", "192"}) {
        SCOPED_TRACE(dpi);
        QString out;
        EXPECT_EQ(testsupport::runSelfInChild(QStringLiteral("TextHeightBound.EveryLine*:HeightFloor.CountsEveryLine*:"
                                                             "HeightFloor.RichTextParagraphs*"),
                                              QStringLiteral("offscreen"), &out,
                                              {QStringLiteral("QT_FONT_DPI=") + QLatin1String(dpi),
                                               QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0")}),
                  0)
            << out.toStdString();
    }
}

} // namespace
