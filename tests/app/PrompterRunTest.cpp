// One prompter run from the editor's Start button back to the editor.
#include "AppFixture.h"

#include <QElapsedTimer>

#include "display/Form4.h"
#include "display/SpeakerScript.h"

#include <QFontMetrics>
#include <QTest>

using apptest::AppTest;
namespace D = platform::Dialogs;

namespace {

QString numberedScript(int lines)
{
    QStringList l;
    for (int i = 1; i <= lines; ++i)
        l << QStringLiteral("Line %1 of the script").arg(i);
    return l.join(QLatin1Char('\n'));
}

// The same script as a loaded file brings it: white text at the editor's
// usual 27 points.
QString numberedScriptRtf(int lines)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    for (int i = 1; i <= lines; ++i)
        rtf += QStringLiteral("Line %1 of the script").arg(i) + (i < lines ? QStringLiteral("\\par ") : QString());
    return rtf + QStringLiteral("}");
}

// Alpha is masked off on both sides, so only the RGB value decides whether a pixel counts as text.
int pixelsOtherThan(const QImage& img, QRgb background)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ++n;
    return n;
}

// The display's visible text area takes the operator's keys.
void press(display::Form4* d, Qt::Key key) { QTest::keyClick(d->engine.Picture1, key); }

// True once the display waits for the start with its first screen drawn:
// its run loop has taken over the keys and has pumped a while since.
bool waitingForStart(display::Form4* d, int& pumpsWaiting)
{
    const display::DisplayEngine& e = d->engine;
    // Any pump where the display is not ready resets the count, so 21 ready pumps in a row are
    // needed.
    if (core::run().RunState != 3 || !e.eventHandler || !e.Picture1->isVisible()) {
        pumpsWaiting = 0;
        return false;
    }
    return ++pumpsWaiting > 20;
}

} // namespace

TEST_F(AppTest, RunFromStartButtonAddsABookmarkAndReturnsToTheStopLine)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setText(numberedScript(60));
    // Cleared so that the 1 expected at the end can only come from the bookmark the run inserts.
    f->ScriptChanged = 0;
    const int lines = f->rtb1->lineCount();
    ASSERT_EQ(lines, 60);

    enum { WaitingForFirstScreen, Scrolling, Left } phase = WaitingForFirstScreen;
    const int stepsWanted = 400;
    int steps = 0;
    int64_t lastBlit = 0;
    int pumpsWaiting = 0;
    int topLineAtBookmark = -1;
    bool editorHiddenDuringRun = false;
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The fixture calls this on every pump while StartButton's click is still on the stack; once
    // phase is Left it does nothing.
    extraPump = [&] {
        auto* d = platform::Forms::instance<display::Form4>();
        if (!d || !d->isVisible() || phase == Left)
            return;
        display::DisplayEngine& e = d->engine;
        // Sticky, so a single pump with the editor hidden is enough.
        editorHiddenDuringRun = editorHiddenDuringRun || !f->isVisible();
        if (phase == WaitingForFirstScreen) {
            if (waitingForStart(d, pumpsWaiting)) {
                lastBlit = e.stats.LastBlitTime;
                phase = Scrolling;
                press(d, Qt::Key_Space);
            }
            return;
        }
        // A step is counted each time LastBlitTime changes, that is, once per new blit.
        if (e.stats.LastBlitTime != lastBlit) {
            lastBlit = e.stats.LastBlitTime;
            ++steps;
        }
        if (steps >= stepsWanted) {
            // The row at the top of the text area, found from ScrollRow in the same way the F2
            // test finds it, is mapped to its script line.
            const int topRow = core::run().ScrollRow - e.layout.TextAreaHeight + 20;
            topLineAtBookmark = display::preparation().row(topRow).line;
            // B raises the bookmark question, which the Yes queued before the click answers; Esc
            // then leaves the run.
            press(d, Qt::Key_B);
            press(d, Qt::Key_Escape);
            phase = Left;
        } else if (sinceStart.elapsed() > 80000) {
            ADD_FAILURE() << "the run made only " << steps << " steps; RunState " << core::run().RunState
                          << " EndReached " << e.scroll.EndReached << " ScrollRow " << core::run().ScrollRow << " rows "
                          << display::preparation().RowMapLastRow << " area " << e.layout.TextAreaHeight << " lines "
                          << e.setup.ScriptLineCount;
            core::run().DisplayCommand = 1;
            phase = Left;
        }
    };

    // Queued before the click because the click returns only after the run has ended.
    D::queueAnswer(D::Yes); // add the bookmark
    f->StartButton->click();

    // The bound also sets Left, but it reports its own failure first.
    ASSERT_EQ(phase, Left) << "the display never showed its first screen";
    EXPECT_TRUE(editorHiddenDuringRun);
    ASSERT_EQ(D::shown().size(), 1);
    EXPECT_EQ(D::shown()[0].title, QStringLiteral("Add New Bookmark"));

    // The display stored the 1-based number of the line at the top; taken as
    // a 0-based editor line that is the line below it, which gets the mark.
    ASSERT_GE(topLineAtBookmark, 2) << "the script did not scroll";
    ASSERT_LT(topLineAtBookmark, lines);
    const QStringList out = f->rtb1->Text().split(QLatin1Char('\n'));
    ASSERT_EQ(out.size(), lines);
    for (int i = 0; i < lines; ++i) {
        const QString plain = QStringLiteral("Line %1 of the script").arg(i + 1);
        EXPECT_EQ(out[i], (i == topLineAtBookmark ? QStringLiteral("^") : QString()) + plain) << "line " << i;
    }

    // The editor is back, its caret at the start of the line that was at the
    // top of the display.
    const core::RunValues& rv = core::run();
    EXPECT_EQ(rv.StopLine, topLineAtBookmark - 1);
    EXPECT_EQ(f->rtb1->SelStart(), f->rtb1->lineIndex(rv.StopLine));
    EXPECT_EQ(f->rtb1->GetLineFromChar(f->rtb1->SelStart()), rv.StopLine);
    EXPECT_EQ(f->ScriptChanged, 1);
    EXPECT_TRUE(f->isVisible());
    auto* d = platform::Forms::instance<display::Form4>();
    ASSERT_NE(d, nullptr) << "the display stays loaded, hidden, until the next run";
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(platform::Forms::isLoaded<display::SpeakerScript>());
    EXPECT_EQ(rv.DisplayOpen, 0);
    EXPECT_EQ(rv.SuppressEditorEvents, 0);
    EXPECT_EQ(rv.DisplayCommand, 0);
}

TEST_F(AppTest, TwoDisplayConfigurationWithOneScreenEndsTheRunAtOnce)
{
    // Only one screen is reported, so a two-display configuration cannot be met.
    platform::Screens::setOverride(QList<platform::ScreenInfo>{{1, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728)}});
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setText(numberedScript(30));
    // Configuration 3 is "Two Displays, Non-Mirrored" in the setup read-outs.
    core::settings().DisplayConfiguration = 3;
    f->rtb1->setSelStart(f->rtb1->lineIndex(12) + 3);
    const int caret = f->rtb1->SelStart();
    // StopLine is set away from the caret's line, so an unchanged caret shows that the run never
    // moved it to the stop line.
    core::run().StopLine = 0;
    bool displayShown = false;
    extraPump = [&] {
        if (auto* d = platform::Forms::instance<display::Form4>(); d && d->isVisible())
            displayShown = true;
    };

    f->StartButton->click();

    ASSERT_EQ(D::shown().size(), 1);
    EXPECT_EQ(D::shown()[0].title, QStringLiteral("Display 2 Not Available"));
    EXPECT_FALSE(displayShown);
    EXPECT_EQ(f->rtb1->SelStart(), caret);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(platform::Forms::isLoaded<display::SpeakerScript>());
    EXPECT_EQ(core::run().DisplayOpen, 0);
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
}

// F2 in the editor starts from the caret's line, whose text the first screen
// shows; leaving at once brings the caret back to the start of that line.
TEST_F(AppTest, F2StartsAtTheCaretLineAndEscReturnsThere)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setTextRTF(numberedScriptRtf(60));
    const QString script = f->rtb1->Text();
    f->rtb1->setSelStart(f->rtb1->lineIndex(20) + 4);
    int startLine = -1, topLine = -1, pumpsWaiting = 0, textPixels = -1, glyphPixels = 0;
    extraPump = [&] {
        auto* d = platform::Forms::instance<display::Form4>();
        if (!d || !d->isVisible() || topLine >= 0)
            return;
        display::DisplayEngine& e = d->engine;
        if (waitingForStart(d, pumpsWaiting)) {
            startLine = e.setup.RunStartLine;
            textPixels = pixelsOtherThan(e.Picture1->snapshot(), e.Picture1->BackColor().rgb());
            // Only for the failure message, to show the line height when no text was drawn.
            glyphPixels = QFontMetrics(e.rtb2->currentCharFormat().font()).height();
            topLine = display::preparation().row(core::run().ScrollRow - e.layout.TextAreaHeight + 20).line;
            press(d, Qt::Key_Escape);
        }
    };
    f->rtb1->setFocus();
    QTest::keyClick(f->rtb1, Qt::Key_F2);

    EXPECT_EQ(startLine, 20);
    EXPECT_EQ(topLine, 21) << "the first screen shows the caret's line at the top";
    EXPECT_GT(textPixels, 2000) << "the first screen shows no text (line height " << glyphPixels << " px)";
    // Leaving with Esc right away asks no question, so no dialog is shown.
    EXPECT_TRUE(D::shown().isEmpty());
    EXPECT_EQ(f->rtb1->SelStart(), f->rtb1->lineIndex(20));
    EXPECT_EQ(f->rtb1->Text(), script);
    EXPECT_TRUE(f->isVisible());
}
