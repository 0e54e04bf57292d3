#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <functional>

#include "platform/DpiDevice.h"
#include "platform/TextHeightBound.h"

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

} // namespace
