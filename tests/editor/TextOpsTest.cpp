/*
 * Tests the editor's text operations: convertCase on a QTextDocument range, convertCaseKeepLength
 * on plain strings, and previousMarkTarget and nextMarkTarget, which find the "^" and "~" marks
 * around a 1-based caret. Case conversion must keep each character's own format and never change
 * the text's length.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "editor/TextOps.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace editor;

using testsupport::build;
using testsupport::formatAt;

TEST(CaseConversion, KeepsEachCharactersFormatAndTheLength)
{
    QTextDocument doc;
    // Two runs: "ab" red and bold, "cd" blue and not bold.
    build(doc, {{QStringLiteral("ab"), Qt::red, true}, {QStringLiteral("cd"), Qt::blue, false}});
    // Start 1, length 2 covers "b" and "c", one from each run.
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
    // A zero-length range changes nothing.
    convertCase(&doc, 0, 0, true);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("one\ntwo"));
    // The paragraph break counts as one position: start 2 with length 3 covers "e", the break and
    // "t".
    convertCase(&doc, 2, 3, true);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("onE\nTwo"));
}

TEST(MarkJumps, NextAndPrevious)
{
    // 1-based: "~" at 10, "^" at 40, text long enough for a caret at 60.
    QString t(70, 'x');
    t[9] = '~';
    t[39] = '^';
    int via = 0;
    // via is filled in by the call, and its value is checked with each jump.
    auto up = previousMarkTarget(t, 60, &via);
    ASSERT_TRUE(up);
    EXPECT_EQ(*up, 40);
    EXPECT_EQ(via, 140);
    up = previousMarkTarget(t, *up, &via);
    ASSERT_TRUE(up);
    EXPECT_EQ(*up, 10);
    EXPECT_EQ(via, -1);                      // only "~" remains: straight there
    EXPECT_FALSE(previousMarkTarget(t, 10)); // the mark right before the caret is passed over
    EXPECT_FALSE(previousMarkTarget(t, 1));

    // A caret of 0 gives the script's last mark, 40, instead of nothing.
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
    // Caret 39 is right before the "^" at 40.
    auto atMark = nextMarkTarget(t, 39); // a mark right after the caret counts
    ASSERT_TRUE(atMark);
    EXPECT_EQ(*atMark, 40);
}
