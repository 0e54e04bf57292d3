/*
 * Tests the find and replace dialogs by pressing their buttons from the event pump while the
 * editor's FindLoop or ReplaceLoop runs the dialog modally. The fixture installs a Driver whose
 * hook waits until a search dialog is visible, past its message hold and not finishing. It then
 * takes a snapshot of the editor's selection, the last message and the offered text, and runs the
 * next queued step. So seen[0] is the state before the first step, and seen[i + 1] is what step i
 * left behind. A fake clock makes the dialog's timed hold pass within a few pump calls.
 */
#include "EditorTestSupport.h"

#include "editor/SearchDialogs.h"
#include "platform/Forms.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <deque>

using editor::Form18;
using editor::Form19;
using editor::SearchDialog;
using editortest::EditorFixture;

namespace {

// Plays a dialog from the event pump: each step runs once the dialog is
// shown and past its message hold; before each step the driver notes the
// editor's selection and whether "No ..." had been shown since the last step.
struct Driver {
    // One snapshot per step, taken just before that step runs; selection values are those of rtb
    // at that moment.
    struct Seen {
        int selStart;
        int selLength;
        QString message;
        QString offered; // the search text the dialog opened with
    };
    // Consumed from the front; once it is empty the hook keeps noting messages and offered text
    // but runs nothing more.
    std::deque<std::function<void(SearchDialog*)>> steps;
    QList<Seen> seen;
    // Any label text other than the prompt seen since the last snapshot; the latest one wins, and
    // each snapshot clears it.
    QString message;
    // When true, the next visible dialog's Text1 is read as the offered text; it is set again
    // after every step, so the text is re-read once that step's effects are pumped.
    bool justShown = true;
    platform::RichTextBox* rtb = nullptr;

    void install()
    {
        // Search dialogs are top-level windows, so every top-level widget is checked on each pump
        // call.
        platform::setPumpHook([this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<SearchDialog*>(w);
                if (!d || !d->isVisible())
                    continue;
                // Label1 shows either the prompt or a message, so any other text is taken as the
                // message that was shown.
                if (d->Label1->text() != d->prompt())
                    message = d->Label1->text();
                if (justShown) {
                    offered = d->Text1->text();
                    justShown = false;
                }
                // No step is consumed during the hold or once DialogDone is 1, so a press is never
                // spent on a dialog that ignores or is closing.
                if (d->SearchHoldActive || steps.empty() || core::run().DialogDone == 1)
                    continue;
                seen.push_back({rtb->SelStart(), rtb->SelLength(), message, offered});
                message.clear();
                // The step is copied and popped before it runs, so a click that pumps events again
                // cannot make the hook run the same step twice.
                auto step = steps.front();
                steps.pop_front();
                justShown = true;
                step(d);
            }
        });
    }
    QString offered;
};

// A null text leaves Text1 as it is, while an explicitly empty string clears it; "with" is only
// applied on a Form19 (replace) dialog.
std::function<void(SearchDialog*)> press(const char* button, const QString& text = {}, const QString& with = {})
{
    return [=](SearchDialog* d) {
        if (!text.isNull())
            d->Text1->setText(text);
        if (auto* f19 = qobject_cast<Form19*>(d); f19 && !with.isNull())
            f19->Text2->setText(with);
        // The button is found by object name, so the name must match a CB child of the dialog.
        emit d->findChild<platform::CB*>(QString::fromLatin1(button))->Click();
    };
}

} // namespace

class FindReplaceTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The clock counts in 100 ns units, as the 12'000'000 for 1.2 s below shows.
        clock.clock.autoAdvance = 20000; // 2 ms a reading: the waits run fast
        driver.rtb = rtb1;
        driver.install();
    }
    void TearDown() override
    {
        // Both dialog forms are unloaded, so the next test starts with fresh dialogs instead of
        // this test's text and state.
        platform::Forms::unload<Form18>();
        platform::Forms::unload<Form19>();
        EditorFixture::TearDown();
    }
    testsupport::ScopedFakeClock clock;
    Driver driver;
};

TEST_F(FindReplaceTest, FindFirstNextWrapAndPrevious)
{
    // "alpha" at 0, 11 (capitals) and 24 (inside a word).
    rtb1->setText(QStringLiteral("Alpha beta ALPHA gamma xalphax"));
    // "alpha" matches "Alpha" and "ALPHA" and the copy inside "xalphax", so matching ignores case
    // and word bounds; the fourth FindNext wraps from 24 back to 0.
    driver.steps = {press("FindFirst", QStringLiteral("alpha")),
                    press("FindNext"),
                    press("FindNext"),
                    press("FindNext"),
                    press("FindNext"),
                    press("FindPrevious"),
                    press("FindPrevious"),
                    press("ExitButton")};
    ed->FindLoop();
    // Eight snapshots, one taken before each of the eight steps, including the last taken before
    // Exit.
    ASSERT_EQ(driver.seen.size(), 8);
    // What each step left, as seen before the next one.
    const int sel[] = {0, 11, 24, 0 /* wrapped */, 11, 0, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(driver.seen[i + 1].selStart, sel[i]) << "after step " << i;
        EXPECT_EQ(driver.seen[i + 1].selLength, 5) << "after step " << i;
    }
    // Wrapping forward shows no message; only the second FindPrevious, already at 0, reports one
    // and leaves the selection at 0.
    for (int i = 1; i < 7; ++i)
        EXPECT_TRUE(driver.seen[i].message.isEmpty()) << "after step " << i - 1;
    EXPECT_EQ(driver.seen[7].message, QStringLiteral("No More Matches.")); // previous from the start
    // After Exit both the last searched text and the request hold what was searched.
    EXPECT_EQ(core::run().LastSearchText, QStringLiteral("alpha"));
    EXPECT_EQ(core::run().SearchRequestText, QStringLiteral("alpha"));
}

TEST_F(FindReplaceTest, NoMatchReportsAndKeepsTheSelection)
{
    rtb1->setText(QStringLiteral("abc abc"));
    // Selection 4..6 is set before the search, so it can be checked afterwards as unchanged.
    rtb1->select(4, 2);
    driver.steps = {press("FindFirst", QStringLiteral("zzz")), press("FindNext"), press("ExitButton")};
    ed->FindLoop();
    ASSERT_EQ(driver.seen.size(), 3);
    EXPECT_EQ(driver.seen[1].message, QStringLiteral("No More Matches."));
    EXPECT_EQ(driver.seen[2].message, QStringLiteral("No More Matches.")); // wrapped and still nothing
    EXPECT_EQ(rtb1->SelStart(), 4);
    EXPECT_EQ(rtb1->SelLength(), 2);
}

TEST_F(FindReplaceTest, ButtonsAreIgnoredDuringTheMessageHold)
{
    // Form18 is shown directly with a message already in Label1, which starts the hold when
    // showModal runs.
    auto* f = platform::Forms::load<Form18>();
    f->Label1->setText(QStringLiteral("No More Matches."));
    core::run().LastSearchText = QStringLiteral("held");
    core::run().DialogDone = 0;
    bool clickedDuringHold = false;
    platform::setPumpHook([&] {
        if (f->SearchHoldActive && !clickedDuringHold) {
            clickedDuringHold = true;
            // A click during the hold must neither end the dialog nor hide it.
            emit f->FindNext->Click();
            EXPECT_EQ(core::run().DialogDone, 0);
            EXPECT_TRUE(f->isVisible());
        } else if (!f->SearchHoldActive && f->isVisible() && core::run().DialogDone == 0) {
            EXPECT_EQ(f->Label1->text(), f->prompt());
            emit f->ExitButton->Click();
        }
    });
    const auto t0 = clock.clock.now;
    f->showModal();
    EXPECT_TRUE(clickedDuringHold);
    EXPECT_GE(clock.clock.now - t0, 12'000'000); // held 1.2 s
    // Leaving with Exit makes no search request.
    EXPECT_TRUE(core::run().SearchRequestText.isEmpty());
}

TEST_F(FindReplaceTest, ReplaceSkipsTheMatchAtTheCaretThenWraps)
{
    rtb1->setText(QStringLiteral("cat cat"));
    rtb1->setSelStart(0);
    // The search text "CAT" differs in case from the text, so this also checks that replace
    // matches without regard to case.
    driver.steps = {press("Replace", QStringLiteral("CAT"), QStringLiteral("dog")), press("Replace"), press("Replace"),
                    press("ExitButton")};
    ed->ReplaceLoop();
    EXPECT_EQ(text(), QStringLiteral("dog dog"));
    ASSERT_EQ(driver.seen.size(), 4);
    // Caret 7 means the first press replaced the "cat" at 4 rather than the one at the caret: 4 +
    // 3 letters of "dog"; the second press wraps to replace the one at 0.
    EXPECT_EQ(driver.seen[1].selStart, 7); // after the inserted text
    EXPECT_EQ(driver.seen[3].message, QStringLiteral("No More Matches."));
    EXPECT_EQ(core::run().SearchAction, 0);
}

TEST_F(FindReplaceTest, ReplaceChangesExactlyTheMatch)
{
    rtb1->setText(QStringLiteral("then"));
    driver.steps = {press("Replace", QStringLiteral("the"), QStringLiteral("xyz")), press("ExitButton")};
    ed->ReplaceLoop();
    // Only the three matched characters are replaced; the trailing "n" stays.
    EXPECT_EQ(text(), QStringLiteral("xyzn"));
}

TEST_F(FindReplaceTest, ReplaceAllCases)
{
    struct Case {
        QString text, find, with, expected, message;
    };
    const Case cases[] = {
        {"a a a", "a", "aa", "aa aa aa", ""}, // inserted text is not searched again
        {"b.b.b.b", "B", "c", "c.c.c.c", ""},
        {"x1x2x", "x", "", "12", ""}, // an empty replacement deletes
        {"nothing here", "zz", "y", "nothing here", "No Matches."},
    };
    for (const Case& c : cases) {
        rtb1->setText(c.text);
        // Snapshots are cleared per case, so each case sees exactly its own two steps.
        driver.seen.clear();
        driver.steps = {press("ReplaceAll", c.find, c.with), press("ExitButton")};
        ed->ReplaceLoop();
        EXPECT_EQ(text(), c.expected) << c.text.toStdString();
        ASSERT_EQ(driver.seen.size(), 2);
        EXPECT_EQ(driver.seen[1].message, c.message) << c.text.toStdString();
    }
}

TEST_F(FindReplaceTest, EnterRunsReplaceAllInReplaceAndFindNextInFind)
{
    rtb1->setText(QStringLiteral("o o"));
    auto enter = [](SearchDialog* d) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return is sent to Text1, the search field, as a typed key would be.
        QApplication::sendEvent(d->Text1, &e);
    };
    driver.steps = {[enter](SearchDialog* d) {
                        d->Text1->setText(QStringLiteral("o"));
                        qobject_cast<Form19*>(d)->Text2->setText(QStringLiteral("0"));
                        enter(d);
                    },
                    press("ExitButton")};
    ed->ReplaceLoop();
    // In the replace dialog Return ran Replace All: both "o" became "0".
    EXPECT_EQ(text(), QStringLiteral("0 0"));

    rtb1->setText(QStringLiteral("oxo"));
    rtb1->setSelStart(0);
    driver.steps = {[enter](SearchDialog* d) {
                        d->Text1->setText(QStringLiteral("o"));
                        enter(d);
                    },
                    press("ExitButton")};
    ed->FindLoop();
    EXPECT_EQ(core::run().SearchAction, 1);
    // Find Next from caret 0 skips the "o" at the caret and selects the one at 2; SearchAction is
    // left at 1.
    EXPECT_EQ(rtb1->SelStart(), 2); // find next from the caret
}

TEST_F(FindReplaceTest, LastSearchedTextIsOfferedAndLeavingNeverWipesIt)
{
    // As a display's find leaves things: its text searched, then Exit.
    core::run().LastSearchText = QStringLiteral("display word");
    // With no pending request, the only source for the offered text is LastSearchText.
    core::run().SearchRequestText.clear();
    rtb1->setText(QStringLiteral("text"));
    driver.steps = {press("ExitButton")};
    ed->FindLoop();
    ASSERT_EQ(driver.seen.size(), 1);
    EXPECT_EQ(driver.seen[0].offered, QStringLiteral("display word"));
    EXPECT_EQ(core::run().LastSearchText, QStringLiteral("display word"));

    driver.seen.clear();
    // Set again so the replace dialog's opening text is read fresh, not taken from the earlier
    // find dialog.
    driver.justShown = true;
    driver.steps = {[](SearchDialog* d) {
        d->Text1->clear(); // an empty search ends the dialog like Exit
        emit d->findChild<platform::CB*>(QStringLiteral("ReplaceAll"))->Click();
    }};
    ed->ReplaceLoop();
    ASSERT_EQ(driver.seen.size(), 1);
    EXPECT_EQ(driver.seen[0].offered, QStringLiteral("display word"));
    // Neither the Exit in Find nor the empty search in Replace overwrote the last searched text.
    EXPECT_EQ(core::run().LastSearchText, QStringLiteral("display word"));
}
