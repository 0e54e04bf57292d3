#include "display/Form23.h"
#include "display/Preparation.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace display;

namespace {

// A source with one short paragraph per line, wide enough never to wrap.
std::unique_ptr<platform::RichTextBox> sourceWithLines(const QStringList& lines, int width = 900)
{
    auto box = std::make_unique<platform::RichTextBox>();
    box->resize(width, 400);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(20);
    box->document()->setDefaultFont(f);
    box->setText(lines.join(QLatin1Char('\n')));
    return box;
}

PreparationInputs inputsFor(const platform::RichTextBox& src, int kind = 1)
{
    PreparationInputs in;
    in.kind = kind;
    in.lineCount = src.lineCount();
    in.lineHeightFactor = 2.05;
    in.fontScaleFactor = 2.0;
    in.lineSpacingIndex = 26;
    in.textAreaHeight = 600;
    return in;
}

} // namespace

TEST(Preparation, SpacingTextAndFactorForEveryIndexKind)
{
    struct Case {
        int index;
        const char* text;
        double factor;
    };
    const Case cases[] = {{1, ".75", 0.75}, {19, ".93", 0.93}, {25, ".99", 0.99},
                          {26, "1.0", 1.0}, {31, "1.5", 1.3},  {36, "2.0", 1.6}};
    for (const Case& c : cases) {
        EXPECT_EQ(lineSpacingText(c.index), QString::fromLatin1(c.text)) << c.index;
        EXPECT_NEAR(lineSpacingFactor(lineSpacingText(c.index)), c.factor, 1e-9) << c.index;
    }
}

TEST(Preparation, TablesRefuseReadsAndWritesOutsideTheirSize)
{
    Preparation p;
    p.RowMap = {{1, 2, 0}, {1, 2, 1}};
    p.RowMapLastRow = 1;
    EXPECT_EQ(p.row(-1), RowEntry{});
    EXPECT_EQ(p.row(2), RowEntry{});
    EXPECT_EQ(p.row(1), (RowEntry{1, 2, 1}));
    EXPECT_EQ(p.line(0), LineSpan{});

    EXPECT_TRUE(p.storeNewBookmark(400, 5));
    EXPECT_FALSE(p.storeNewBookmark(401, 5));
    EXPECT_FALSE(p.storeNewBookmark(-1, 5));
    EXPECT_EQ(p.NewBookmarkLines.size(), 401u);

    // Markers stay ascending and unique; a full list refuses more.
    for (int line : {7, 3, 9, 3})
        p.insertMarker(line);
    EXPECT_EQ(p.MarkerCount, 3);
    EXPECT_EQ((std::vector<int>(p.MarkerLines.begin(), p.MarkerLines.begin() + 3)), (std::vector<int>{3, 7, 9}));
    p.MarkerCount = Preparation::kMarkerSlots;
    EXPECT_FALSE(p.insertMarker(100000));
    EXPECT_EQ(p.MarkerLines.size(), size_t(Preparation::kMarkerSlots));
}

TEST(Preparation, RowTableFollowsTheMeasuredLines)
{
    const QStringList lines = {"First line", "Second", "", "Fourth line here", "Last"};
    auto src = sourceWithLines(lines);
    const PreparationInputs in = inputsFor(*src);
    ASSERT_EQ(in.lineCount, 5);
    Preparation p;
    PrepareScript(*src, in, p);

    // Heights as the source's positions give them: each line is as high as
    // the distance to the next, scaled by the line-height factor.
    const int y0 = src->posFromChar(src->lineIndex(0)).y();
    std::vector<int> heights;
    int previous = 0;
    for (int i = 0; i < in.lineCount; ++i) {
        const int start = src->lineIndex(i);
        EXPECT_EQ(p.line(i), (LineSpan{start, src->lineLength(start)})) << i;
        const int s = platform::roundHalfEven((src->posFromChar(start).y() - y0) * in.lineHeightFactor);
        heights.push_back(s - previous);
        previous = s;
    }
    EXPECT_EQ(heights[0], 0); // the first line starts at the top
    EXPECT_EQ(p.line(in.lineCount), p.line(in.lineCount - 1));
    ASSERT_GT(p.MaxFontSize, 0);
    heights.push_back(p.MaxFontSize); // the last line's height comes from its font

    int row = 0;
    for (int n = 1; n <= in.lineCount; ++n) {
        const int h = heights[size_t(n)];
        ASSERT_GT(h, 0) << n;
        for (int k = 0; k < h; ++k, ++row)
            ASSERT_EQ(p.row(row), (RowEntry{n, h, k})) << "line " << n << " row " << row;
    }
    EXPECT_EQ(p.RowMapLastRow, row - 1);
    EXPECT_EQ(p.TotalRows, row);
    EXPECT_EQ(p.rowCount(), p.TotalRows + 1001);
    EXPECT_EQ(p.row(row), RowEntry{});
    EXPECT_EQ(p.row(p.rowCount() - 1), RowEntry{});
    EXPECT_EQ(p.MarkerCount, 0);
}

TEST(Preparation, TimedKindsStartWithABlankScreen)
{
    auto src = sourceWithLines({"One", "Two"});
    Preparation plain, timed;
    PrepareScript(*src, inputsFor(*src, 1), plain);
    for (int kind : {3, 14}) {
        SCOPED_TRACE(kind);
        PrepareScript(*src, inputsFor(*src, kind), timed);
        const int L = 580; // text area 600 high, less the margins
        for (int r : {0, 1, L - 1})
            EXPECT_EQ(timed.row(r), (RowEntry{-1, L, r}));
        EXPECT_EQ(timed.row(L), plain.row(0));
        EXPECT_EQ(timed.row(L + plain.RowMapLastRow), plain.row(plain.RowMapLastRow));
        EXPECT_EQ(timed.RowMapLastRow, plain.TotalRows - 1 + 600 - 20);
        EXPECT_EQ(timed.row(timed.RowMapLastRow + 1), RowEntry{});
        EXPECT_EQ(timed.rowCount(), plain.TotalRows + 600 + 1001);
    }
}

TEST(Preparation, MarkersAndSectionMarksAreFoundPerLine)
{
    QStringList lines;
    for (int i = 0; i < 14; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lines[7] = "bookmark ^ here";
    lines[3] = "two ~ section ~ marks";
    lines[5] = "^ both ~";
    for (int i : {8, 9, 10, 11, 12, 13})
        lines[i] = "~ section";
    lines[1] = "~ first section";
    auto src = sourceWithLines(lines);
    Preparation p;
    PrepareScript(*src, inputsFor(*src), p);

    const std::vector<int> expected = {1, 3, 5, 5, 7, 8, 9, 10, 11, 12, 13};
    ASSERT_EQ(p.MarkerCount, int(expected.size()));
    EXPECT_EQ(std::vector<int>(p.MarkerLines.begin(), p.MarkerLines.begin() + p.MarkerCount), expected);
    EXPECT_EQ(p.MarkerLines[size_t(p.MarkerCount)], 0);
    // The first eight "~" lines in text order; entries 0, 9 and 10 stay 0.
    EXPECT_EQ(p.SectionMarkLines, (std::vector<int>{0, 1, 3, 5, 8, 9, 10, 11, 12, 0, 0}));
    EXPECT_EQ(p.NewBookmarkLines, std::vector<int>(401, 0));
}

TEST(Preparation, EmptyScriptIsOneLastLine)
{
    auto src = sourceWithLines({""});
    Preparation p;
    PrepareScript(*src, inputsFor(*src), p);
    ASSERT_GT(p.MaxFontSize, 0);
    EXPECT_EQ(p.RowMapLastRow, p.MaxFontSize - 1);
    EXPECT_EQ(p.row(0), (RowEntry{1, p.MaxFontSize, 0}));
    EXPECT_EQ(p.firstRowOfLine(1), 0);
    EXPECT_EQ(p.firstRowOfLine(2), -1);
}

// More lines than a 16-bit count holds are prepared whole: the last line has
// its place in the line table, the last rows of the row table and its mark.
// One paragraph in a narrow source wraps every word onto a line of its own,
// which is also the case that must stay linear.
TEST(Preparation, ScriptsOfMoreThan32765LinesArePreparedWhole)
{
    QString text;
    for (int i = 0; i < 34000; ++i)
        text += QStringLiteral("ab ");
    text += QStringLiteral("^b");
    auto src = sourceWithLines({text}, 60);
    const PreparationInputs in = inputsFor(*src);
    ASSERT_GT(in.lineCount, 32765 + 1000);
    Preparation p;
    PrepareScript(*src, in, p);

    const int last = in.lineCount - 1;
    EXPECT_EQ(src->Text().mid(p.line(last).start, p.line(last).length), QStringLiteral("^b"));
    EXPECT_EQ(p.line(in.lineCount), p.line(last));
    EXPECT_EQ(p.row(p.RowMapLastRow).line, in.lineCount);
    EXPECT_EQ(p.TotalRows, p.RowMapLastRow + 1);
    // The last line starts where its position in the source puts it: no
    // line before it was dropped or squeezed.
    const int y0 = src->posFromChar(0).y();
    const int yLast = src->posFromChar(src->lineIndex(last)).y();
    EXPECT_EQ(p.firstRowOfLine(in.lineCount), platform::roundHalfEven((yLast - y0) * in.lineHeightFactor));
    ASSERT_EQ(p.MarkerCount, 1);
    EXPECT_EQ(p.marker(0), last);
}

// A line at the largest font size is no taller than the text area: its line
// picture is one screen at most, not thousands of rows.
TEST(Preparation, NoLineIsTallerThanTheTextArea)
{
    auto src = sourceWithLines({"Normal", "Huge", "Normal again", "Huge last"});
    QTextCursor c(src->document());
    for (const QString& word : {QStringLiteral("Huge"), QStringLiteral("Huge last")}) {
        c = src->document()->find(word, c);
        QTextCharFormat f;
        f.setFontPointSize(1638);
        c.mergeCharFormat(f);
    }
    PreparationInputs in = inputsFor(*src);
    in.lineCount = src->lineCount(); // the huge words wrap one to a line
    ASSERT_GE(in.lineCount, 4);
    Preparation p;
    PrepareScript(*src, in, p);
    int tallest = 0, normal = 0;
    for (int row = 0; row < p.TotalRows; ++row) {
        tallest = std::max(tallest, p.row(row).height);
        if (p.row(row).line == 1)
            normal = p.row(row).height;
    }
    EXPECT_EQ(tallest, in.textAreaHeight);
    EXPECT_GT(normal, 0);
    EXPECT_LT(normal, in.textAreaHeight) << "ordinary lines keep their height";
}

// Line tops read from a layout that passed 2^25 pixels: the wrapped ones are
// taken back by 2^26, so the heights between them stay what they were.
TEST(LineTopsTest, PositionsPastTheLayoutsWrapAreUnwrapped)
{
    constexpr long long kWrap = 1LL << 26;
    const long long top = (1LL << 25) - 300;
    struct Case {
        const char* what;
        std::vector<long long> tops; // the true tops, one line after another
    };
    const Case cases[] = {
        {"no wrap", {0, 40, 80, 5000}},
        {"across the wrap", {top - 400, top, top + 400, top + 800}},
        {"a tall line across it", {top - 100, top + 20'000, top + 20'050}},
        {"far past it", {top, top + 1'000, top + (1LL << 25) - 10, top + (1LL << 25) + 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineTops tops;
        for (const long long t : c.tops) {
            // What Qt reports: the true top wrapped into a 32-bit 26.6 value.
            const auto wrapped = int(((t + kWrap / 2) % kWrap + kWrap) % kWrap - kWrap / 2);
            EXPECT_EQ(tops.next(wrapped), t);
        }
    }
}

// The row table keeps runs of rows; read back, it holds exactly the rows put
// in, whatever their order, in order and out of order, after it was cut
// short and grown again.
TEST(RowTableTest, ReadsBackEveryRowPutIn)
{
    std::vector<RowEntry> model;
    RowTable table;
    auto push = [&](RowEntry r) {
        model.push_back(r);
        table.push_back(r);
    };
    for (int r = 0; r < 30; ++r)
        push({-1, 30, r}); // a lead-in
    for (int line = 1; line <= 40; ++line)
        for (int k = 0; k < line % 7; ++k) // heights 0 to 6
            push({line, line % 7, k});
    push({5, 3, 2}); // rows out of any order
    push({5, 3, 2});
    push({0, 4, 1});
    push({0, 4, 1});
    push({9, 9, 0});
    auto same = [&] {
        ASSERT_EQ(table.size(), model.size());
        for (size_t r = 0; r < model.size(); ++r)
            ASSERT_EQ(table[r], model[r]) << "row " << r;
        for (size_t r = model.size(); r-- > 0;) // backwards: no reliance on the last run read
            ASSERT_EQ(table[r], model[r]) << "row " << r;
    };
    same();
    table.resize(100);
    model.resize(100);
    same();
    table.appendLine(77, 12, 12);
    for (int k = 0; k < 12; ++k)
        model.push_back({77, 12, k});
    table.resize(model.size() + 1000);
    model.resize(model.size() + 1000);
    same();
}
