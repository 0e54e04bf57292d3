/*
 * Tests the display engine's rendering of single script lines, its first-screen fill, stop-line
 * and bookmark logic, the talent window's strip copies and the mirrored profile. The fixture wires
 * one DisplayEngine to a 360x200 scroll surface, a screen-wide line picture and one rich text box
 * that serves as both rtb1 and rtb2. The run values, settings and preparation are shared globals
 * reset in every SetUp. A test sets text with setLines, which prepares the script into
 * preparation(). It then renders lines into the line picture or fills screens from the row table
 * that preparation built.
 */
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayEngine.h"
#include "display/Form23.h"
#include "display/SpeakerScript.h"
#include "display/SpeakerScriptM.h"
#include "platform/RichTextBox.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace display;

namespace {

// Each test gets a fresh engine and surfaces; the engine holds raw pointers to the fixture's
// unique_ptr objects, which live as long as the fixture.
class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The global run values, settings and preparation survive between tests, so all three are
        // reset first or one test's script would leak into the next.
        core::resetRunValues();
        core::resetSettings();
        resetPreparation();
        // Screen width 400 is what the right-aligned offset case uses: 400 - 360 + 12 = 52.
        core::run().ScreenWidthPx = 400;
        core::run().ScreenHeightPx = 300;
        text = std::make_unique<ScrollSurface>();
        line = std::make_unique<platform::Picture>();
        rtb = std::make_unique<platform::RichTextBox>();
        e.Picture1 = text.get();
        e.Picture2 = line.get();
        e.rtb1 = rtb.get();
        // One box serves both engine slots, so whatever the engine reads from either sees the same
        // text.
        e.rtb2 = rtb.get();
        e.layout.TextAreaWidth = 360;
        e.layout.TextAreaHeight = 200;
        // The surface matches the layout's text area so snapshots are exactly 360x200.
        text->setSurfaceSize(360, 200);
        text->resize(360, 200);
        // The line picture is screen-wide and one row high here; renderAlone gives it its real
        // height before each render.
        line->setSurfaceSize(400, 1);
        rtb->resize(380, 300);
        // Box, line picture and surface backgrounds are all black, so a line with nothing drawn
        // compares equal to a black image.
        rtb->setBackColor(Qt::black);
        e.linePicture.LineImageBackColor = Qt::black;
        // A fixed font and size keep glyph widths and line heights the same between runs, which
        // the pixel comparisons depend on.
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSize(14);
        rtb->document()->setDefaultFont(f);
    }

    // Each list entry becomes one paragraph; the whole text gets one colour before the script is
    // prepared.
    void setLines(const QStringList& lines, const QColor& colour = Qt::white)
    {
        rtb->setText(lines.join(QLatin1Char('\n')));
        rtb->setRangeColor(0, rtb->textLength(), colour);
        prepare();
    }

    // Prepares with both factors at 1.0 and takes the engine's ScriptLineCount from the inputs'
    // line count.
    void prepare()
    {
        PreparationInputs in;
        in.lineCount = rtb->lineCount();
        in.lineHeightFactor = 1.0;
        in.fontScaleFactor = 1.0;
        PrepareScript(*rtb, in, preparation());
        e.setup.ScriptLineCount = in.lineCount;
    }

    QImage renderAlone(int L, int height)
    {
        e.SetLinePictureHeight(height);
        e.RenderLine(L);
        return line->image().copy();
    }

    DisplayEngine e;
    std::unique_ptr<ScrollSurface> text;
    std::unique_ptr<platform::Picture> line;
    std::unique_ptr<platform::RichTextBox> rtb;
};

} // namespace

// A story-break line renders as a 40-row bar: black in rows 0-9 and 31-39, rising from 26 at row
// 10 to the capped 255 at row 20, then falling to 0 at row 30. Only the red channel of the line's
// colour appears.
TEST_F(EngineTest, StoryBreakBecomesAFadingBarInTheMarksColour)
{
    setLines({"^---- next story ^"}, QColor(255, 0, 0));
    const QImage bar = renderAlone(1, 40);
    // Reads the red channel at x = 5, inside the bar.
    auto red = [&](int y) { return qRed(bar.pixel(5, y)); };
    for (int y : {0, 9, 31, 39})
        EXPECT_EQ(bar.pixel(5, y), qRgb(0, 0, 0)) << y;
    EXPECT_EQ(red(10), 26);  // 25.5 rounds to even
    EXPECT_EQ(red(20), 255); // the peak rounds to 280 and is capped
    EXPECT_EQ(red(21), 230); // 229.5
    EXPECT_EQ(red(30), 0);
    EXPECT_EQ(qGreen(bar.pixel(5, 20)), 0);
    // The bar spans the whole picture and is taken from x = 0.
    EXPECT_EQ(bar.pixel(399, 20), bar.pixel(0, 20));
    EXPECT_EQ(e.linePicture.LineOffsetX, 0);
}

// The ^ and ~ marks are stripped before drawing: "a^b~c" draws as "abc" and "^---" as "---". A
// lone "^" and an empty line both draw nothing.
TEST_F(EngineTest, MarksAreRemovedBeforeALineIsDrawn)
{
    setLines({"a^b~c", "abc", "^---", "---", "^", ""});
    const int h = 30;
    EXPECT_EQ(renderAlone(1, h), renderAlone(2, h));
    EXPECT_EQ(renderAlone(3, h), renderAlone(4, h)); // three dashes: a text line
    // The renders are converted to RGB32 before comparing, so only pixel values count, not the
    // image format.
    QImage blank(400, h, QImage::Format_RGB32);
    blank.fill(Qt::black);
    EXPECT_EQ(renderAlone(5, h).convertToFormat(QImage::Format_RGB32), blank);
    EXPECT_EQ(renderAlone(6, h).convertToFormat(QImage::Format_RGB32), blank);
    EXPECT_NE(renderAlone(2, h), renderAlone(6, h));
}

// LineOffsetX is set to -1 before each case, so a render that left it alone would fail every case.
TEST_F(EngineTest, StripsComeFromTheAlignmentsOffset)
{
    setLines({"centred text"});
    e.linePicture.CentreOffsetX = 20;
    struct Case {
        int alignment;
        int offset;
    };
    // Left from 0, centred from CentreOffsetX, right-aligned from screen
    // width - text width + 12.
    for (const Case c : {Case{0, 0}, Case{1, 20}, Case{2, 400 - 360 + 12}}) {
        e.linePicture.ScriptAlignment = c.alignment;
        e.linePicture.LineOffsetX = -1;
        renderAlone(1, 30);
        EXPECT_EQ(e.linePicture.LineOffsetX, c.offset) << c.alignment;
    }
}

// The whole word gets a blue background. Left-aligned, the last character's highlight reaches x =
// 395, far past the text; centred, the same pixel stays black.
TEST_F(EngineTest, HighlightOfTheLastCharacterRunsToTheEdgeWhenLeftAligned)
{
    setLines({"marked"});
    rtb->setRangeBackColor(0, 6, QColor(0, 0, 255));
    e.linePicture.ScriptAlignment = 0;
    EXPECT_EQ(renderAlone(1, 30).pixel(395, 15), qRgb(0, 0, 255));
    e.linePicture.ScriptAlignment = 1;
    EXPECT_EQ(renderAlone(1, 30).pixel(395, 15), qRgb(0, 0, 0));
}

// Twenty lines overfill the 200-row area. The fill ends with ScrollRow at 180 (TextAreaHeight -
// 20) and the end not yet reached.
TEST_F(EngineTest, FirstScreenIsTheRowsOfEachLineStackedFromTheTop)
{
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("Line %1 of the fixture script").arg(i);
    setLines(lines);
    ASSERT_TRUE(e.FillFirstScreen());
    EXPECT_EQ(core::run().ScrollRow, 180);
    EXPECT_EQ(e.scroll.EndReached, 0);
    const QImage first = text->snapshot();

    // The reference: every row drawn from its own line's picture.
    QImage reference(360, 200, QImage::Format_RGB32);
    reference.fill(Qt::black);
    const Preparation& p = preparation();
    for (int row = 0; row <= 180; ++row) {
        const RowEntry r = p.row(row);
        const QImage pic = renderAlone(r.line, r.height);
        for (int x = 0; x < 360; ++x)
            reference.setPixel(x, row + 10, pic.pixel(x, r.offset));
    }
    EXPECT_EQ(first.convertToFormat(QImage::Format_RGB32), reference);

    // A second preparation draws the same screen, pixel for pixel.
    prepare();
    ASSERT_TRUE(e.FillFirstScreen());
    EXPECT_EQ(text->snapshot(), first);
}

// Two lines don't fill the area. The fill reports false, sets EndReached and leaves ScrollRow one
// past the last prepared row.
TEST_F(EngineTest, ShortScriptEndsTheFirstScreen)
{
    setLines({"only", "two lines"});
    EXPECT_FALSE(e.FillFirstScreen());
    EXPECT_EQ(e.scroll.EndReached, 1);
    EXPECT_EQ(core::run().ScrollRow, preparation().RowMapLastRow + 1);
}

TEST_F(EngineTest, StopLineIsTheTopRowsLineClamped)
{
    Preparation& p = preparation();
    p.RowMap.clear();
    for (int r = 0; r < 300; ++r)
        p.RowMap.push_back({r / 10 + 1, 10, r % 10});
    // Entries from 300 up to 1299 are default-constructed, beyond RowMapLastRow.
    p.RowMap.resize(1300);
    p.RowMapLastRow = 299;
    e.setup.ScriptLineCount = 30;
    core::RunValues& rv = core::run();
    struct Case {
        int direction, endReached, scrollRow, before, stop;
    };
    const Case cases[] = {
        {1, 0, 180 + 55, 7, 6}, // forward: the row TextAreaHeight - 20 above
        {1, 1, 250, 7, 0},      // the script fitted on one screen
        {-1, 0, 0, 7, 1},       // backward at the very top
        {-1, 0, 295, 7, 29},    // the last line: ScriptLineCount - 1
        {1, 0, 100, 7, 7},      // no such row: the previous value stays
        {-1, 0, 5000, 44, 29},  // ... and is clamped
    };
    for (const Case& c : cases) {
        e.scroll.ScrollDirection = c.direction;
        e.scroll.EndReached = c.endReached;
        rv.ScrollRow = c.scrollRow;
        rv.StopLine = c.before;
        e.ComputeStopLine();
        EXPECT_EQ(rv.StopLine, c.stop) << c.scrollRow;
    }
}

TEST_F(EngineTest, BookmarkKeyRefusesDuplicatesAndFullLists)
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    setLines(lines);
    core::RunValues& rv = core::run();
    e.scroll.ScrollDirection = -1;
    const Preparation& p = preparation();
    rv.ScrollRow = p.firstRowOfLine(6);

    // A successful add records the stop line, the count, a marker, the line, the character index
    // of that line's start and a shown time.
    EXPECT_TRUE(e.AddBookmarkAtTop());
    EXPECT_EQ(rv.StopLine, 6);
    EXPECT_EQ(e.bookmarks.NewBookmarkCount, 1);
    EXPECT_EQ(p.MarkerCount, 1);
    EXPECT_EQ(p.NewBookmarkLines[0], 6);
    EXPECT_EQ(e.bookmarks.NewBookmarkChars, std::vector<int>{rtb->lineIndex(6)});
    EXPECT_GT(e.bookmarks.BookmarkShownTime, 0);
    EXPECT_FALSE(e.AddBookmarkAtTop()); // already marked

    // Each refusal below is caused by one condition alone: looping, 401 new bookmarks, or 998
    // markers. The condition is undone before the next check.
    rv.ScrollRow = p.firstRowOfLine(9);
    core::settings().AutoLooping = 1;
    EXPECT_FALSE(e.AddBookmarkAtTop());
    core::settings().AutoLooping = 0;
    e.bookmarks.NewBookmarkCount = 401;
    EXPECT_FALSE(e.AddBookmarkAtTop());
    e.bookmarks.NewBookmarkCount = 1;
    preparation().MarkerCount = 998;
    EXPECT_FALSE(e.AddBookmarkAtTop());
    preparation().MarkerCount = 1;
    EXPECT_TRUE(e.AddBookmarkAtTop());
    EXPECT_EQ(e.bookmarks.NewBookmarkCount, 2);
}

// Runs each strip operation on a plain and a mirrored window. The source is 12x4 and every pixel
// is distinct, with x in red and y in green, so each copied pixel shows where it came from.
TEST(TalentWindow, StripOperationsPlainAndMirrored)
{
    core::resetRunValues();
    SpeakerScript plain;
    SpeakerScriptM mirrored;
    for (TalentWindow* t : {static_cast<TalentWindow*>(&plain), static_cast<TalentWindow*>(&mirrored)}) {
        SCOPED_TRACE(t->mirrored());
        t->Picture1->setSurfaceSize(8, 40);
        t->Picture1->setBackColor(Qt::black);
        t->Picture2->setSurfaceSize(12, 4);
        QImage& src = t->Picture2->image();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x)
                src.setPixel(x, y, qRgb(x * 10, y * 50, 1));
        auto at = [&](int x, int y) { return t->Picture1->pixel(x, y).rgb(); };
        auto srcPx = [&](int x, int y) { return src.pixel(x, y); };
        const int W = 8;
        // Maps source column i to the destination column, reversed on the 8-wide mirrored window.
        auto dstX = [&](int i) { return t->mirrored() ? W - 1 - i : i; };

        // 1: row y=1 from x=2 to (0, r + 10); the mirrored window spreads one
        // source row over both rows of a turbo step.
        t->TalentFillStrip(2, 1, 5, 2);
        for (int i = 0; i < W; ++i) {
            EXPECT_EQ(at(dstX(i), 15), srcPx(2 + i, 1));
            EXPECT_EQ(at(dstX(i), 16), t->mirrored() ? srcPx(2 + i, 1) : srcPx(2 + i, 2));
        }
        // 2: bottom strip at H - 9 - s.
        t->TalentBottomStrip(0, 2, 2);
        EXPECT_EQ(at(dstX(3), 29), srcPx(3, 2));
        EXPECT_EQ(at(dstX(3), 30), srcPx(3, 3));
        // 3: top strip at 10.
        t->TalentTopStrip(1, 0, 1);
        EXPECT_EQ(at(dstX(0), 10), srcPx(1, 0));
        // 5 and 6: the text area moves by the step, never mirrored.
        const QRgb moved = at(4, 15);
        t->TalentScrollUp(2);
        EXPECT_EQ(at(4, 13), moved);
        t->TalentScrollDown(2);
        EXPECT_EQ(at(4, 15), moved);
    }
}

// A centred script's lines stand in the middle of the screen-wide line
// picture: the talent window copies its strips from the same x as the
// operator's text area, so both show the same text in the same place (the
// mirrored window its mirror image), on the first screen and while scrolling
// either way.
TEST_F(EngineTest, TalentWindowCopiesACentredScriptFromTheOperatorsX)
{
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("Line %1 in the middle").arg(i);
    setLines(lines);
    // Every paragraph is centred, then prepared again so the preparation sees the alignment.
    rtb->select(0, rtb->textLength());
    rtb->setSelAlignment(platform::RichTextBox::rtfCenter);
    prepare();
    SpeakerScript plain;
    SpeakerScriptM mirrored;
    for (TalentWindow* t : {static_cast<TalentWindow*>(&plain), static_cast<TalentWindow*>(&mirrored)}) {
        SCOPED_TRACE(t->mirrored() ? "mirrored talent window" : "plain talent window");
        t->Picture1->setSurfaceSize(360, 200);
        // The engine drives the talent window through this pointer. It is cleared at the loop's
        // end because both windows are locals that die before the engine does.
        e.talent = t;
        auto sameText = [&] {
            const QImage operatorView = text->snapshot();
            const QImage talentView = t->Picture1->snapshot();
            // mirrored(true, false) flips the operator's view left to right only.
            return talentView == (t->mirrored() ? operatorView.mirrored(true, false) : operatorView);
        };
        ASSERT_TRUE(e.FillFirstScreen());
        ASSERT_EQ(e.linePicture.ScriptAlignment, 1);
        ASSERT_EQ(e.linePicture.LineOffsetX, 20);
        EXPECT_TRUE(sameText()) << "first screen";
        for (int i = 0; i < 60; ++i) {
            core::run().ScrollRow += 1;
            e.StepCopy(true);
        }
        EXPECT_TRUE(sameText()) << "forward";
        // ScrollRow is moved back by 180 before stepping backward, the same shift between the
        // forward and backward readings of ScrollRow used in StopLineIsTheTopRowsLineClamped.
        core::run().ScrollRow -= e.layout.TextAreaHeight - 20;
        for (int i = 0; i < 40; ++i) {
            core::run().ScrollRow -= 1;
            e.StepCopy(false);
        }
        EXPECT_TRUE(sameText()) << "backward";
        e.talent = nullptr;
    }
}

// The source is white and the target black, so any copy made from an empty row table would show up
// at the two probed pixels.
TEST_F(EngineTest, TalentRequestOutsideTheRowTableCopiesNothing)
{
    SpeakerScript talent;
    talent.Picture1->setSurfaceSize(360, 200);
    talent.Picture1->setBackColor(Qt::black);
    talent.Picture2->setSurfaceSize(400, 10);
    talent.Picture2->image().fill(Qt::white);
    e.talent = &talent;
    core::run().ScrollRow = 5; // no row table yet
    e.TalentFillStrip();
    e.TalentBottomStrip();
    EXPECT_EQ(talent.Picture1->pixel(10, 15).rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(talent.Picture1->pixel(10, 189).rgb(), qRgb(0, 0, 0));
    e.talent = nullptr;
}

// Bookmarks carried across a text-size change are put back on the display's
// own lines, which wrap at the screen width and so need not match the
// editor's.
TEST_F(EngineTest, CarriedBookmarksLandOnTheDisplaysOwnLines)
{
    setLines({QStringLiteral("alpha beta gamma delta"), QStringLiteral("epsilon zeta"), QStringLiteral("eta")});
    // The display wrapped the first paragraph into three lines of its own.
    Preparation& p = preparation();
    // Spans are {start, length}: the 22-character first paragraph becomes spans at 0, 6 and 17,
    // and the next two paragraphs start at 23 and 36.
    const std::vector<LineSpan> displayLines = {{0, 6}, {6, 11}, {17, 5}, {23, 12}, {36, 3}};
    for (size_t i = 0; i < displayLines.size(); ++i)
        p.LineTable[i] = displayLines[i];
    e.setup.ScriptLineCount = int(displayLines.size());

    e.bookmarks.NewBookmarkChars = {6, 17, 23, 37};
    e.RestoreNewBookmarks();
    EXPECT_EQ(p.newBookmark(0), 1);
    EXPECT_EQ(p.newBookmark(1), 2);
    EXPECT_EQ(p.newBookmark(2), 3);
    EXPECT_EQ(p.newBookmark(3), 4);
    EXPECT_EQ(p.MarkerCount, 4);

    struct Case {
        int pos, line;
    };
    for (Case c : {Case{0, 0}, Case{5, 0}, Case{6, 1}, Case{22, 2}, Case{38, 4}, Case{1000, 4}, Case{-3, 0}})
        EXPECT_EQ(p.lineOfChar(c.pos, e.setup.ScriptLineCount), c.line) << c.pos;
}

// A mirrored profile draws the same screens as the plain one, each row
// reversed left to right: the first screen, forward and backward steps of
// one and two rows, and a redraw from a line.
TEST_F(EngineTest, MirroredProfileShowsEveryRowMirrored)
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("Line %1 reads left to right").arg(i);
    setLines(lines);
    // Runs the same sequence for one profile and step: first screen, 120 rows forward, the
    // backward shift, 30 rows back, then a redraw from row 57. Each frame is kept for comparison.
    auto frames = [&](bool mirrored, int step) {
        e.profile.mirrored = mirrored;
        core::settings().ScrollStepPixels = step;
        core::RunValues& rv = core::run();
        std::vector<QImage> out;
        EXPECT_TRUE(e.FillFirstScreen());
        out.push_back(text->snapshot());
        for (int i = 0; i < 120; i += step) {
            rv.ScrollRow += step;
            e.StepCopy(true);
            out.push_back(text->snapshot());
        }
        rv.ScrollRow -= e.layout.TextAreaHeight - 20;
        for (int i = 0; i < 30; i += step) {
            rv.ScrollRow -= step;
            e.StepCopy(false);
            out.push_back(text->snapshot());
        }
        e.DrawScreenFromRow(57);
        out.push_back(text->snapshot());
        return out;
    };
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        const std::vector<QImage> plain = frames(false, step);
        const std::vector<QImage> mirrored = frames(true, step);
        ASSERT_EQ(plain.size(), mirrored.size());
        // Checks that the text isn't symmetric, since a symmetric frame would pass the mirror
        // check without proving anything.
        ASSERT_NE(plain[0], plain[0].mirrored(true, false)); // the text is not symmetric
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(mirrored[i], plain[i].mirrored(true, false)) << "frame " << i;
    }
}
