/*
 * Tests how the main form starts a prompting run from its editor, and which display name each
 * configuration and timing value selects. The fixture's SetUp writes the settings file with
 * SuppressDualScreenNotice set, loads the main window and fills the editor with 200 lines. It then
 * registers a factory under "Form4", so loading that display records the shared run values it saw,
 * runs an optional `during` callback, and sets StopLine and DisplayEndedAtOnce from fixture
 * fields. The tests then check what StartFromEditor and StartPrompting leave behind: caret, scroll
 * position, appearance, suppression flags, exit guarding and ScriptChanged.
 */
#include "FormTestFixture.h"

#include "core/SettingsFile.h"
#include "core/StartPrompting.h"
#include "platform/RichTextBox.h"

#include <QFile>
#include <QTextDocument>

using core::Form1;

// A timing value of 0 gives the plain name and any nonzero value (1 and 7 here) gives the timed
// one. Configurations 0, 3 and 4 share names, while 2, 5 and -1 give an empty name, which the
// later tests treat as no display.
TEST(ChooseDisplay, EveryConfigurationAndTiming)
{
    struct Case {
        int config;
        const char* plain;
        const char* timed;
    };
    const Case cases[] = {{0, "Form4", "Form21"},
                          {1, "Form20", "Form22"},
                          {2, "", ""},
                          {3, "Form4", "Form21"},
                          {4, "Form4", "Form21"},
                          {5, "", ""},
                          {-1, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(core::ChooseDisplay(c.config, 0), QByteArray(c.plain));
        EXPECT_EQ(core::ChooseDisplay(c.config, 1), QByteArray(c.timed));
        EXPECT_EQ(core::ChooseDisplay(c.config, 7), QByteArray(c.timed));
    }
}

// Run-order names follow the same configuration pattern, with timing value 2 checked as the timed
// case.
TEST(ChooseDisplay, RunOrderTwinsByTheSameRule)
{
    struct Case {
        int config;
        const char* plain;
        const char* timed;
    };
    const Case cases[] = {{0, "Form25", "Form27"},
                          {1, "Form26", "Form28"},
                          {2, "", ""},
                          {3, "Form25", "Form27"},
                          {4, "Form25", "Form27"},
                          {5, "", ""},
                          {-1, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(core::ChooseRunOrderDisplay(c.config, 0), QByteArray(c.plain));
        EXPECT_EQ(core::ChooseRunOrderDisplay(c.config, 2), QByteArray(c.timed));
    }
}

// A stand-in display: its load is the whole "run", which sees the shared
// values and leaves StopLine as a display does.
class StartPromptingTest : public CoreFormTest {
protected:
    // The settings file is written before the main window loads, so the window starts with that
    // setting on disk; 200 lines make line indices such as 11 and 40 valid.
    void SetUp() override
    {
        CoreFormTest::SetUp();
        core::settings().SuppressDualScreenNotice = 1;
        ASSERT_TRUE(core::WriteSettingsFile());
        form = loadMainWindow();
        ASSERT_NE(form, nullptr);
        QString text;
        for (int i = 1; i <= 200; ++i)
            text += QStringLiteral("Line %1\n").arg(i);
        form->rtb1->setText(text);
        // Every load bumps `loads` and snapshots the shared values while the run is in progress.
        // Then it runs `during`, if set, before writing the fields a display leaves on exit.
        platform::Forms::registerFactory("Form4", [this]() -> QWidget* {
            auto* w = new QWidget;
            platform::Forms::adopt("Form4", w);
            ++loads;
            sawRtf = core::run().ScriptRtf;
            sawSuppress = core::run().SuppressEditorEvents;
            sawSmoothingType = core::run().Appearance.FontSmoothingType;
            if (during)
                during();
            core::run().StopLine = stopLine;
            core::run().DisplayEndedAtOnce = endedAtOnce ? 1 : 0;
            return w;
        });
    }
    void TearDown() override
    {
        // The capturing lambda is replaced by one returning null, so no later load can reach this
        // fixture after it is destroyed.
        platform::Forms::registerFactory("Form4", [] { return static_cast<QWidget*>(nullptr); });
        CoreFormTest::TearDown();
    }
    Form1* form = nullptr;
    // A value of -1 in the `saw` fields means the display never loaded.
    int loads = 0, stopLine = 0, sawSuppress = -1, sawSmoothingType = -1;
    bool endedAtOnce = false;
    QString sawRtf;
    std::function<void()> during;
};

TEST_F(StartPromptingTest, RunReturnsCaretToTheStopLine)
{
    core::run().Appearance.FontSmoothingType = 2;
    core::run().Appearance.FontSmoothing = false;
    core::run().PrintLineStart = -3;
    stopLine = 12;
    form->StartFromEditor();
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(sawRtf.isEmpty());
    EXPECT_EQ(sawSuppress, 1);
    EXPECT_EQ(sawSmoothingType, 0) << "crisp text during the run";
    EXPECT_EQ(core::run().Appearance.FontSmoothingType, 2);
    EXPECT_TRUE(core::run().Appearance.FontSmoothing);
    EXPECT_EQ(core::run().StopLine, 11);
    EXPECT_EQ(form->rtb1->SelStart(), form->rtb1->lineIndex(11));
    EXPECT_EQ(form->rtb1->firstVisibleLine(), 11);
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
    EXPECT_EQ(core::run().DisplayOpen, 0);
    EXPECT_EQ(core::run().PrintLineStart, 0);
    EXPECT_EQ(form->ScriptChanged, 0) << "the RTF round trip is not an edit";
}

TEST_F(StartPromptingTest, StartLineFromCaretOrFirstLine)
{
    core::settings().StartAtCurrentLine = 1;
    form->rtb1->setSelStart(form->rtb1->lineIndex(7));
    form->StartFromEditor();
    EXPECT_EQ(core::run().RunStartMode, 1);
    EXPECT_EQ(core::run().StartLine, 7);
    EXPECT_EQ(core::run().DisplayStartLine, 7);

    core::settings().StartAtCurrentLine = 0;
    form->StartFromEditor();
    EXPECT_EQ(core::run().RunStartMode, 0);
    EXPECT_EQ(core::run().StartLine, 0);
    EXPECT_EQ(loads, 2);
}

// With empty text nothing loads and StartLine keeps its earlier 5, so the empty check comes before
// the start line is written.
TEST_F(StartPromptingTest, EmptyEditorStartsNothing)
{
    form->rtb1->setText("");
    core::run().StartLine = 5;
    form->StartFromEditor();
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(core::run().StartLine, 5);
}

// No run took place: the caret stays where the operator left it.
TEST_F(StartPromptingTest, NoRunKeepsTheCaret)
{
    // Configurations 2 and 5 choose no display, and configuration 3 loads one that reports it
    // ended at once.
    struct Case {
        const char* what;
        int config;
        bool endedAtOnce;
    };
    for (const Case& c : {Case{"configuration 2", 2, false}, Case{"configuration 5", 5, false},
                          Case{"display 2 not available", 3, true}}) {
        SCOPED_TRACE(c.what);
        core::settings().DisplayConfiguration = c.config;
        endedAtOnce = c.endedAtOnce;
        const int caret = form->rtb1->lineIndex(40) + 2;
        form->rtb1->setSelStart(caret);
        core::run().StopLine = 30;
        form->StartPrompting();
        core::run().StopLine = 30; // a display that ends at once may leave anything
        EXPECT_EQ(form->rtb1->SelStart(), caret);
        EXPECT_EQ(core::run().SuppressEditorEvents, 0);
    }
}

// The `during` callback runs inside the display load: the nested Start does not load again, and
// requestExit returns false with the main form still loaded. After the run, requestExit succeeds
// and asks one question because the display marked the script changed.
TEST_F(StartPromptingTest, RunGuardsAgainstSecondStartAndClose)
{
    bool exitDuringRun = true;
    during = [&] {
        form->StartPrompting();               // a second Start is ignored
        exitDuringRun = Form1::requestExit(); // closing is refused
        form->markScriptChanged();            // a text-size change in the display
    };
    form->StartPrompting();
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(exitDuringRun);
    ASSERT_TRUE(platform::Forms::isLoaded<Form1>());
    EXPECT_EQ(form->ScriptChanged, 1);
    // After the run the exit works, and asks since the script changed.
    exitAnswer = 7;
    EXPECT_TRUE(Form1::requestExit());
    EXPECT_EQ(questionsAsked, 1);
}

// A display that changes the script while editor events are suppressed (a
// text-size change) leaves it marked as changed; one that only reads it, or
// takes it through RTF again as the displays do, does not.
TEST_F(StartPromptingTest, ScriptChangedDuringTheRunIsMarked)
{
    // The RTF fixture is read as Latin-1 and applied fresh in each case.
    QFile fixture(testsupport::dataPath("rtf/lo-formats.rtf"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromLatin1(fixture.readAll());
    struct Case {
        const char* what;
        std::function<void(platform::RichTextBox&)> display;
        int changed;
    };
    const Case cases[] = {
        {"reads only", [](platform::RichTextBox&) {}, 0},
        {"RTF round trip", [](platform::RichTextBox& r) { r.setTextRTF(r.TextRTF()); }, 0},
        {"text size changed",
         [](platform::RichTextBox& r) {
             r.select(0, r.textLength());
             r.setSelFontSize(41);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->rtb1->setTextRTF(rtf);
        // ScriptChanged is cleared per case so the result reflects only this run.
        form->ScriptChanged = 0;
        // Capturing `c` by reference works because the loop variable lives through StartPrompting.
        during = [&] { c.display(*form->rtb1); };
        form->StartPrompting();
        EXPECT_EQ(form->ScriptChanged, c.changed);
    }
}

// Starting a run reads the editor's script and leaves it exactly as it was:
// control characters that RTF does not carry stay, and so does the undo.
TEST_F(StartPromptingTest, StartLeavesTheEditorsScriptAsItWas)
{
    // Control characters \x01, \x0c and \x1f are in the text; afterwards the text must match
    // exactly, undo must remain available and ScriptChanged must stay 0.
    form->rtb1->setText(QStringLiteral("Cue\x01 one\x0c\nTwo \x1f words\n"));
    const QString text = form->rtb1->Text();
    form->ScriptChanged = 0;
    form->StartPrompting();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(form->rtb1->Text(), text);
    EXPECT_TRUE(form->rtb1->document()->isUndoAvailable());
    EXPECT_EQ(form->ScriptChanged, 0);
}
