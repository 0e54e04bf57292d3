// Cleaning of text that comes in from outside (pasted or loaded).
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/TextCleaning.h"

#include <QTextCursor>
#include <QTextDocument>

using namespace core;
using testsupport::build;
using testsupport::formatAt;
using testsupport::TextRun;

// Three tabs after "a" and one before "c" make 4 replacements, one blank each. The check at
// position 5 expects blue, so the blanks keep the format of the run they came from.
TEST(PasteCleaning, TabsBecomeBlanksKeepingFormat)
{
    QTextDocument doc;
    build(doc, {{QStringLiteral("a\t\t\tb"), Qt::red}, {QStringLiteral("\tc"), Qt::blue}});
    EXPECT_EQ(tabsToBlanks(&doc), 4);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a   b c"));
    EXPECT_EQ(formatAt(doc, 5).foreground().color(), QColor(Qt::blue));
}

// Text matching the screen colour flips between black and white, an invalid QColor counts as
// black, and other colours stay. On a navy screen even black and white stay unchanged.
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
        {"black and red on black",
         black,
         {{QStringLiteral("dark "), black}, {QStringLiteral("red "), red}, {QStringLiteral("dark"), black}},
         {white, red, white}},
        {"white on white", white, {{QStringLiteral("w"), white}, {QStringLiteral("r"), red}}, {black, red}},
        {"dark blue screen changes nothing",
         navy,
         {{QStringLiteral("b"), black}, {QStringLiteral("w"), white}},
         {black, white}},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        build(doc, c.runs);
        normalizeTextColors(&doc, c.screen);
        int pos = 0;
        for (int i = 0; i < c.runs.size(); ++i) {
            // Masking with 0xFFFFFF drops alpha, so only the red, green and blue channels are
            // compared.
            EXPECT_EQ(formatAt(doc, pos).foreground().color().rgb() & 0xFFFFFF, c.expected[i].rgb() & 0xFFFFFF)
                << c.name << " run " << i;
            // Adding each run's length moves `pos` to the first character of the next run.
            pos += int(c.runs[i].text.size());
        }
    }
}

// White text on a white screen becomes black, while the green background set on the same format
// stays.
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

// A page counts as dark when white text contrasts more with it than black
// text: the greys either side of the turn, and coloured pages that are light
// although their lightness (the largest and smallest channel halved) is low.
TEST(PasteCleaning, APageIsDarkWhenWhiteContrastsMoreThanBlack)
{
    // Greys 117 and 118 sit either side of the turn; strong colours such as pure red or 0,200,0
    // count as light, and navy, maroon, blue and teal count as dark.
    struct Case {
        QColor page;
        bool dark;
    } cases[] = {
        {QColor(0, 0, 0), true},        {QColor(255, 255, 255), false}, {QColor(117, 117, 117), true},
        {QColor(118, 118, 118), false}, {QColor(0, 200, 0), false},     {QColor(200, 200, 0), false},
        {QColor(0, 180, 180), false},   {QColor(255, 0, 0), false},     {QColor(255, 255, 192), false},
        {QColor(0, 0, 128), true},      {QColor(128, 0, 0), true},      {QColor(0, 0, 255), true},
        {QColor(0, 128, 128), true},    {QColor(0, 100, 0), true},
    };
    // The page colour's name is printed with a failure to identify the case.
    for (const Case& c : cases)
        EXPECT_EQ(isDarkPage(c.page), c.dark) << c.page.name().toStdString();
}
