// Runs of the mirrored display where a careless mirror of the standard
// display goes wrong: jumps by the position bar, full screen, text-size
// changes with bookmarks, speeds on the split-range centre, the edges of the
// row table, and the automatic loop's waits.
#include "Form20Fixture.h"

#include "display/DisplayKeys.h"
#include "display/Preparation.h"
#include "display/variants/Form6.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Screens.h"

#include <QMouseEvent>

using mtest::Form20Fixture;
using mtest::RunWatch;
using variants::Form20;

namespace {

class Form20FaultTest : public Form20Fixture {
protected:
    void stage(Form20& w, int lines)
    {
        rtb1->setTextRTF(mtest::numberedScriptRtf(lines));
        ASSERT_TRUE(w.SetUp());
        w.PreparationPass();
        w.Placement();
        w.engine.FillFirstScreen();
    }
};

} // namespace

TEST_F(Form20FaultTest, PositionBarJumpsLeaveTheStandardRowAndNoEndOfScript)
{
    Form20 w;
    stage(w, 80);
    display::DisplayEngine& e = w.engine;
    const display::Preparation& p = display::preparation();
    const int screenRows = e.layout.TextAreaHeight - 20;
    for (const int line : {20, 77}) {
        SCOPED_TRACE(line);
        e.scroll.EndReached = 0;
        e.SetPositionBar(line);
        int first = p.firstRowOfLine(line + 1);
        first = std::min(first, p.RowMapLastRow - screenRows);
        // Forward, the row at the bottom edge of the text: the next step
        // brings in the row after it, not a copy of it.
        EXPECT_EQ(core::run().ScrollRow, first + screenRows);
        // A jump that shows the script's end is no stop at the end.
        EXPECT_EQ(e.scroll.EndReached, 0);
    }
    // Backward, the row at the top edge.
    e.scroll.ScrollDirection = -1;
    e.SetPositionBar(20);
    EXPECT_EQ(core::run().ScrollRow, p.firstRowOfLine(21));
    // Back at the first row the stop line reads row 0, never row -1.
    e.scroll.ScrollDirection = 1;
    e.SetPositionBar(0);
    EXPECT_EQ(core::run().ScrollRow, screenRows);
    core::run().StopLine = 7;
    e.ComputeStopLine();
    EXPECT_EQ(core::run().StopLine, p.row(0).line);
    w.EndOfRun();
}

TEST_F(Form20FaultTest, FullScreenRunKeepsThePositionBarCurrent)
{
    core::settings().FullScreenDisplay = 1;
    core::settings().ScrollSpeed = 40;
    rtb1->setTextRTF(mtest::numberedScriptRtf(80));
    Form20 w;
    RunWatch watch;
    int barAtEnd = -1, lineAtEnd = -1;
    run(w, [&](display::DisplayWindow& d) {
        display::DisplayEngine& e = d.engine;
        watch.stepped(e);
        if (core::run().RunState == 3 && watch.ready(e)) {
            watch.steps = 0;
            core::run().RunState = 0;
        } else if (core::run().RunState == 0 && watch.steps >= 400 && core::run().DisplayCommand == 0) {
            barAtEnd = e.VScroll1->Value();
            lineAtEnd = display::preparation().row(core::run().ScrollRow).line - 1;
            core::run().DisplayCommand = 1;
        }
    });
    // The bar follows the text within one duty cycle of 91 steps.
    EXPECT_GT(barAtEnd, 0);
    EXPECT_LE(barAtEnd, lineAtEnd);
    EXPECT_GE(barAtEnd, display::preparation().row(core::run().ScrollRow - 91).line - 1);
}

TEST_F(Form20FaultTest, TextSizeChangeKeepsTheRunsBookmarks)
{
    rtb1->setTextRTF(mtest::numberedScriptRtf(40, QStringLiteral("with words enough to wrap when the text grows")));
    Form20 w;
    RunWatch watch;
    enum { Ready, Scrolling, Resizing, Again, Leaving } phase = Ready;
    int bookmarkChar = -1;
    bookmarkAnswer = 1;
    run(w, [&](display::DisplayWindow& d) {
        display::DisplayEngine& e = d.engine;
        watch.stepped(e);
        switch (phase) {
        case Ready:
            if (watch.ready(e)) {
                watch.steps = 0;
                core::run().RunState = 0;
                phase = Scrolling;
            }
            break;
        case Scrolling:
            if (watch.steps >= 300) {
                key(d, Qt::Key_Space);
                key(d, Qt::Key_B);
                ASSERT_EQ(e.bookmarks.NewBookmarkCount, 1);
                bookmarkChar = e.bookmarks.NewBookmarkChars.at(0);
                key(d, Qt::Key_BracketRight);
                phase = Resizing;
            }
            break;
        case Resizing:
            if (e.requests.ResizeRestart == 0 && watch.ready(e))
                phase = Again;
            break;
        case Again: {
            // The bookmark stands on the line that now holds its text.
            const display::Preparation& p = display::preparation();
            const int line = p.lineOfChar(bookmarkChar, e.setup.ScriptLineCount);
            EXPECT_EQ(e.bookmarks.NewBookmarkCount, 1);
            bool marked = false;
            for (int i = 0; i < int(p.MarkerCount); ++i)
                marked = marked || p.MarkerLines[size_t(i)] == line;
            EXPECT_TRUE(marked) << "line " << line;
            EXPECT_GT(line, 0);
            key(d, Qt::Key_Escape);
            phase = Leaving;
            break;
        }
        case Leaving: break;
        }
    });
    ASSERT_EQ(phase, Leaving);
    EXPECT_EQ(questionsAnswered, 1);
    // "^" went in at the start of the editor line that holds the bookmarked
    // text, and the text grew.
    const QString text = rtb1->Text();
    const int caret = text.indexOf(u'^');
    ASSERT_GE(caret, 0);
    EXPECT_EQ(rtb1->lineIndex(rtb1->GetLineFromChar(caret)), caret);
    EXPECT_LE(caret, bookmarkChar);
    EXPECT_EQ(text.count(u'^'), 1);
    rtb1->select(0, rtb1->textLength());
    EXPECT_EQ(rtb1->SelFontSize(), 28) << "27 points became 28";
}

TEST_F(Form20FaultTest, SpeedBetweenTheTwoCentreValuesStandsStill)
{
    rtb1->setTextRTF(mtest::numberedScriptRtf(80));
    Form20 w;
    RunWatch watch;
    int startRow = -1, turns = 0, lastDirection = 0, pumpsRunning = 0;
    run(w, [&](display::DisplayWindow& d) {
        display::DisplayEngine& e = d.engine;
        watch.stepped(e);
        if (startRow < 0) {
            if (watch.ready(e)) {
                core::settings().ScrollSpeed = 127.5;
                core::run().RunState = 0;
                startRow = core::run().ScrollRow;
                lastDirection = e.scroll.ScrollDirection;
            }
            return;
        }
        if (e.scroll.ScrollDirection != lastDirection) {
            ++turns;
            lastDirection = e.scroll.ScrollDirection;
        }
        if (++pumpsRunning == 2000)
            core::run().DisplayCommand = 1;
    });
    EXPECT_LE(turns, 1) << "the direction must not flip on every pass";
    EXPECT_EQ(watch.steps, 0);
}

TEST_F(Form20FaultTest, EscEndsTheAutomaticLoopsWaits)
{
    core::settings().AutoLooping = 1;
    rtb1->setTextRTF(mtest::numberedScriptRtf(40));
    Form20 w;
    int64_t escAt = -1;
    run(w, [&](display::DisplayWindow& d) {
        // Esc while the run waits its 4 seconds before moving.
        if (escAt < 0 && d.engine.Picture1->isVisible() && d.engine.eventHandler && core::run().RunState == 3) {
            key(d, Qt::Key_Escape);
            escAt = fake.clock.now;
        }
    });
    ASSERT_GE(escAt, 0);
    EXPECT_LT(fake.clock.now - escAt, 2 * platform::Clock::kFrequency) << "the wait ignored Esc";
}

TEST_F(Form20FaultTest, TextAreaTallerThanTheRowTable)
{
    // A 4000-row screen shows a two-line script with every spare row of the
    // table and more: rows past the table read as past the end.
    platform::Screens::setOverride(QList<platform::ScreenInfo>{{1, QRect(0, 0, 1920, 4000), QRect(0, 0, 1920, 3960)}});
    core::run().ScreenHeightPx = 4000;
    rtb1->setTextRTF(mtest::numberedScriptRtf(2));
    Form20 w;
    ASSERT_TRUE(w.SetUp());
    w.PreparationPass();
    w.Placement();
    display::DisplayEngine& e = w.engine;
    ASSERT_GT(e.layout.TextAreaHeight, int(display::preparation().RowMap.size()));
    EXPECT_FALSE(e.FillFirstScreen());
    EXPECT_EQ(e.scroll.EndReached, 1);
    e.SetPositionBar(1);
    display::SendKey(e, display::vk::B);
    e.ComputeStopLine();
    EXPECT_GE(core::run().StopLine, 0);
    EXPECT_LE(core::run().StopLine, 1);
    w.EndOfRun();
    EXPECT_EQ(questionsAnswered, 1) << "B added a bookmark on the short script";
}
