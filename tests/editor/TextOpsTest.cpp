#include <gtest/gtest.h>

#include "editor/TextOps.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace editor;

namespace {

// A document of runs: each run is (text, colour or invalid for none, bold).
struct TextRun {
    QString text;
    QColor colour;
    bool bold = false;
};

void build(QTextDocument& doc, const QList<TextRun>& runs)
{
    QTextCursor c(&doc);
    for (const TextRun& r : runs) {
        QTextCharFormat f;
        if (r.colour.isValid())
            f.setForeground(r.colour);
        f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
        c.insertText(r.text, f);
    }
}

QTextCharFormat formatAt(QTextDocument& doc, int pos)
{
    QTextCursor c(&doc);
    c.setPosition(pos + 1);
    return c.charFormat();
}

} // namespace

TEST(CaseConversion, KeepsEachCharactersFormatAndTheLength)
{
    QTextDocument doc;
    build(doc, {{QStringLiteral("ab"), Qt::red, true}, {QStringLiteral("cd"), Qt::blue, false}});
    convertCase(&doc, 1, 2, true);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("aBCd"));
    EXPECT_EQ(formatAt(doc, 1).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(doc, 1).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(doc, 2).foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(formatAt(doc, 2).fontWeight(), QFont::Normal);

    convertCase(&doc, 0, 4, false);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abcd"));
    EXPECT_EQ(formatAt(doc, 1).foreground().color(), QColor(Qt::red));
}

TEST(CaseConversion, OneCharacterInOneCharacterOut)
{
    struct Case {
        QString in;
        bool upper;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("straße"), true, QStringLiteral("STRAßE")}, // "SS" would lengthen the text
        {QStringLiteral("ÉCOLE"), false, QStringLiteral("école")},
        {QStringLiteral("ǆ"), true, QStringLiteral("Ǆ")},
        {QStringLiteral("a\U0001044Fb"), true, QStringLiteral("A\U00010427B")}, // Deseret, outside the BMP
        {QStringLiteral("12 ^~"), true, QStringLiteral("12 ^~")},
    };
    for (const Case& c : cases) {
        const QString got = convertCaseKeepLength(c.in, c.upper);
        EXPECT_EQ(got, c.out) << c.in.toStdString();
        EXPECT_EQ(got.size(), c.in.size());
    }
}

TEST(CaseConversion, AcrossParagraphsAndEmptySelection)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("one\ntwo"));
    convertCase(&doc, 0, 0, true);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("one\ntwo"));
    convertCase(&doc, 2, 3, true);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("onE\nTwo"));
}

TEST(PasteCleaning, TabsBecomeBlanksKeepingFormat)
{
    QTextDocument doc;
    build(doc, {{QStringLiteral("a\t\t\tb"), Qt::red}, {QStringLiteral("\tc"), Qt::blue}});
    EXPECT_EQ(tabsToBlanks(&doc), 4);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a   b c"));
    EXPECT_EQ(formatAt(doc, 5).foreground().color(), QColor(Qt::blue));
}

TEST(PasteCleaning, ScreenColouredTextTakesTheOppositeColour)
{
    struct Case {
        const char* name;
        QColor screen;
        QList<TextRun> runs;
        QList<QColor> expected; // colour of each run's first character afterwards
    };
    const QColor black(0, 0, 0), white(255, 255, 255), red(255, 0, 0), navy(0, 0, 128);
    const Case cases[] = {
        {"all black on black", black, {{QStringLiteral("abc"), black}}, {white}},
        {"automatic colour counts as black", black, {{QStringLiteral("abc"), QColor()}}, {white}},
        {"black and red on black", black,
         {{QStringLiteral("dark "), black}, {QStringLiteral("red "), red}, {QStringLiteral("dark"), black}},
         {white, red, white}},
        {"white on white", white, {{QStringLiteral("w"), white}, {QStringLiteral("r"), red}}, {black, red}},
        {"dark blue screen changes nothing", navy,
         {{QStringLiteral("b"), black}, {QStringLiteral("w"), white}}, {black, white}},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        build(doc, c.runs);
        normalizeTextColors(&doc, c.screen);
        int pos = 0;
        for (int i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(formatAt(doc, pos).foreground().color().rgb() & 0xFFFFFF, c.expected[i].rgb() & 0xFFFFFF)
                << c.name << " run " << i;
            pos += int(c.runs[i].text.size());
        }
    }
}

TEST(PasteCleaning, BackColourIsNeverTouched)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setForeground(QColor(255, 255, 255));
    f.setBackground(QColor(0, 128, 0));
    c.insertText(QStringLiteral("white on green"), f);
    normalizeTextColors(&doc, QColor(255, 255, 255));
    EXPECT_EQ(formatAt(doc, 0).foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(formatAt(doc, 0).background().color(), QColor(0, 128, 0));
}

TEST(MarkJumps, NextAndPrevious)
{
    // 1-based: "~" at 10, "^" at 40, text long enough for a caret at 60.
    QString t(70, 'x');
    t[9] = '~';
    t[39] = '^';
    int via = 0;
    auto up = previousMarkTarget(t, 60, &via);
    ASSERT_TRUE(up);
    EXPECT_EQ(*up, 40);
    EXPECT_EQ(via, 140);
    up = previousMarkTarget(t, *up, &via);
    ASSERT_TRUE(up);
    EXPECT_EQ(*up, 10);
    EXPECT_EQ(via, -1); // only "~" remains: straight there
    EXPECT_FALSE(previousMarkTarget(t, 10)); // the mark right before the caret is passed over
    EXPECT_FALSE(previousMarkTarget(t, 1));

    auto last = previousMarkTarget(t, 0); // from the very start: the script's last mark
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, 40);

    auto down = nextMarkTarget(t, 0, &via);
    ASSERT_TRUE(down);
    EXPECT_EQ(*down, 10);
    EXPECT_EQ(via, 510);
    down = nextMarkTarget(t, 10);
    ASSERT_TRUE(down);
    EXPECT_EQ(*down, 40);
    EXPECT_FALSE(nextMarkTarget(t, 40)); // nothing after: no wrap
    auto atMark = nextMarkTarget(t, 39); // a mark right after the caret counts
    ASSERT_TRUE(atMark);
    EXPECT_EQ(*atMark, 40);
}
