/*
 * Exercises the script editor through the shared fixture: calls to its commands, or real
 * selections, change rtb1, the font and size lists and the colour buttons, and each test checks
 * the text, caret, formats or clipboard that result. Paste tests put RTF built by the program's
 * own writer on the clipboard and compare what the editor keeps. The status and colour-editor
 * windows are read or answered from the pump hook, which runs during the call that shows them. The
 * fixture resets global settings and run values before each test.
 */
#include "EditorTestSupport.h"

#include "core/Form31.h"
#include "editor/Form5.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/rtf/RtfWriter.h"

#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

using editortest::EditorFixture;
using editortest::type;

class EditorCoreTest : public EditorFixture {};

TEST_F(EditorCoreTest, ChangeFlagFollowsTextButNotSuppressedOrEmptyingEdits)
{
    type(rtb1, QStringLiteral("a"));
    // Typing one letter sets the counter that the fixture handed to the editor as ScriptChanged.
    EXPECT_EQ(scriptChanged, 1);
    scriptChanged = 0;
    rtb1->select(0, 1);
    rtb1->setSelText(QString()); // deleting the last character raises no flag
    EXPECT_EQ(scriptChanged, 0);
    // With editor events suppressed, even a change that leaves text behind raises no flag.
    core::run().SuppressEditorEvents = 1;
    rtb1->setText(QStringLiteral("display edit"));
    EXPECT_EQ(scriptChanged, 0);
}

TEST_F(EditorCoreTest, FontListsFollowTheSelection)
{
    QTextCursor c(rtb1->document());
    auto put = [&](const QString& t, double size) {
        QTextCharFormat f;
        f.setFontPointSize(size);
        f.setFontFamilies({QStringLiteral("Arial")});
        c.insertText(t, f);
    };
    put(QStringLiteral("aaaa"), 10.5);
    put(QStringLiteral("bbbb"), 11.5);
    put(QStringLiteral("cccc"), 60);
    struct Case {
        int start, length;
        QString expected;
    };
    // The cases run in order, so an unchanged list shows what the case before left; the first case
    // replaces 20, so 20 is never seen.
    combo2->setCurrentText(QStringLiteral("20"));
    const Case cases[] = {
        {0, 2, QStringLiteral("10")}, // 10.5 rounds half to even
        {4, 2, QStringLiteral("12")}, // 11.5 too
        {8, 2, QStringLiteral("12")}, // 60 is not listed: unchanged
        {2, 4, QStringLiteral("12")}, // mixed sizes: unchanged
        {0, 2, QStringLiteral("10")},
    };
    for (const Case& k : cases) {
        rtb1->select(k.start, k.length);
        EXPECT_EQ(combo2->currentText(), k.expected) << k.start;
    }
    // The last selection put 10 in the list, yet the text keeps its 10.5.
    EXPECT_EQ(rtb1->SelFontSize(), 10.5); // following applies nothing

    // Suppressed events stop the list following: 11.5 would show 12, but 10 stays.
    core::run().SuppressEditorEvents = 1;
    rtb1->select(4, 2);
    EXPECT_EQ(combo2->currentText(), QStringLiteral("10"));
}

TEST_F(EditorCoreTest, TextWidthFromTheSlider)
{
    core::run().LayoutScaleX = 2.0;
    const int top = rtb1->y(), height = rtb1->height();
    // At scale 2, a slider value 40 higher moves the left edge 40 to the right and narrows the box
    // by 80; top and height never change.
    ed->ApplyTextWidth(160);
    EXPECT_EQ(rtb1->geometry(), QRect(320, top, 640, height));
    ed->ApplyTextWidth(200);
    EXPECT_EQ(rtb1->geometry(), QRect(360, top, 560, height));
}

TEST_F(EditorCoreTest, MarksInsertWithoutDeleting)
{
    rtb1->setText(QStringLiteral("0123456789"));
    rtb1->select(4, 3);
    ed->InsertBookMark();
    EXPECT_EQ(text(), QStringLiteral("0123^456789"));
    EXPECT_EQ(rtb1->SelStart(), 5);
    EXPECT_EQ(rtb1->SelLength(), 0);
    // The section mark goes in at the caret the bookmark left, position 5.
    ed->SectionBreak();
    EXPECT_EQ(text(), QStringLiteral("0123^~456789"));

    rtb1->setText(QStringLiteral("one\ntwo\nthree"));
    rtb1->setSelStart(6); // inside "two"
    // The caret at 6 is in the line that starts at 4, so the break goes in at 4, and its six
    // characters put the caret at 10.
    ed->StoryBreak();
    EXPECT_EQ(text(), QStringLiteral("one\n^----\ntwo\nthree"));
    EXPECT_EQ(rtb1->SelStart(), 10); // start of the text that was on that line
}

TEST_F(EditorCoreTest, StoryBreakSplitsAWrappedParagraphAtTheDisplayLine)
{
    rtb1->resize(200, 300);
    rtb1->setText(QString(QStringLiteral("word ")).repeated(60));
    ASSERT_GE(rtb1->lineCount(), 3);
    // lineIndex gives where the third display line starts inside the one long paragraph; the break
    // must land there, not at the paragraph start.
    const int third = rtb1->lineIndex(2);
    rtb1->setSelStart(third + 2);
    ed->StoryBreak();
    EXPECT_EQ(rtb1->Text().mid(third, 6), QStringLiteral("^----\n"));
}

TEST_F(EditorCoreTest, MarkJumpsMoveTheCaret)
{
    QString t(70, 'x');
    t[9] = '~';
    t[39] = '^';
    rtb1->setText(t);
    rtb1->setSelStart(60);
    // Jumps land just after a mark: '^' at 39 gives 40, and '~' at 9 gives 10.
    ed->BookMarkUp();
    EXPECT_EQ(rtb1->SelStart(), 40);
    ed->BookMarkUp();
    EXPECT_EQ(rtb1->SelStart(), 10);
    ed->BookMarkDown();
    EXPECT_EQ(rtb1->SelStart(), 40);
    ed->BookMarkDown(); // no mark after: stays
    EXPECT_EQ(rtb1->SelStart(), 40);
    rtb1->setSelStart(0);
    ed->BookMarkUp(); // from the very start: the last mark
    EXPECT_EQ(rtb1->SelStart(), 40);
}

TEST_F(EditorCoreTest, CopyPutsRichTextOnTheClipboardAndEmptySelectionClearsIt)
{
    rtb1->setText(QStringLiteral("copy me"));
    rtb1->select(0, 4);
    ed->Copy();
    const QMimeData* md = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(md);
    EXPECT_EQ(md->text(), QStringLiteral("copy"));
    rtb1->setSelStart(2);
    // With only a caret, Copy leaves the clipboard empty instead of keeping the last copy.
    ed->Copy();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    rtb1->select(0, 5);
    // Cutting the first five characters takes the blank with it.
    ed->Cut();
    EXPECT_EQ(text(), QStringLiteral("me"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copy "));
}

namespace {

// Puts RTF of black text with tabs on the clipboard.
void clipboardRtf(const QString& plain, const QColor& colour, const QString& font = QStringLiteral("Courier New"),
                  double size = 14)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setForeground(colour);
    f.setFontFamilies({font});
    f.setFontPointSize(size);
    c.insertText(plain, f);
    auto* md = new QMimeData;
    // Both RTF from the program's writer and a plain-text form go on the clipboard, which takes
    // ownership of md.
    md->setData(QStringLiteral("text/rtf"), platform::rtf::write(&doc));
    md->setText(plain);
    QApplication::clipboard()->setMimeData(md);
}

} // namespace

TEST_F(EditorCoreTest, PasteOnABlackScreenTurnsBlackTextWhiteAndTabsToBlanks)
{
    rtb1->setBackColor(Qt::black);
    rtb1->setText(QStringLiteral("[]"));
    rtb1->setSelStart(1);
    clipboardRtf(QStringLiteral("a\t\t\tb"), Qt::black);
    QStringList status; // what the status window shows while the paste runs
    // The paste pumps events while it works, so the hook samples the status window's label while
    // that window is showing.
    platform::setPumpHook([&status] {
        if (auto* s = platform::Forms::instance<core::Form31>(); s && s->isVisible())
            status << s->Label1->text();
    });
    ed->Paste();
    platform::setPumpHook({});
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.first(), QStringLiteral("Pasting Text"));
    EXPECT_FALSE(platform::Forms::isLoaded<core::Form31>());
    // Each of the three tabs became one blank.
    EXPECT_EQ(text(), QStringLiteral("[a   b]"));
    EXPECT_EQ(rtb1->SelStart(), 1); // caret at the start of the pasted text
    EXPECT_EQ(rtb1->charColor(1), QColor(Qt::white));
    EXPECT_EQ(rtb1->charColor(0), rtb1->charColor(6)); // the old text is untouched
    EXPECT_EQ(rtb2->textLength(), 0);                  // scratch box emptied
}

TEST_F(EditorCoreTest, PasteFontsFollowTheRetainSetting)
{
    combo1->setCurrentFont(QFont(QStringLiteral("Arial")));
    combo2->setCurrentText(QStringLiteral("28"));
    const QString listFont = combo1->currentFont().family();
    clipboardRtf(QStringLiteral("styled"), Qt::red, QStringLiteral("Courier New"), 14);
    core::settings().RetainFontOnPaste = 0;
    // With retain off, the lists' font and 28-point size replace Courier New and 14, but the red
    // is kept.
    ed->Paste();
    rtb1->select(0, 6);
    EXPECT_EQ(rtb1->SelFontName(), listFont);
    EXPECT_EQ(rtb1->SelFontSize(), 28.0);
    EXPECT_EQ(rtb1->SelColor().value_or(QColor()), QColor(Qt::red));

    rtb1->setText(QString());
    core::settings().RetainFontOnPaste = 1;
    clipboardRtf(QStringLiteral("styled"), Qt::red, QStringLiteral("Courier New"), 14);
    // With retain on, the source font and its 14-point size stay.
    ed->Paste();
    rtb1->select(0, 6);
    EXPECT_EQ(rtb1->SelFontSize(), 14.0);
    EXPECT_EQ(rtb1->SelFontName(), QStringLiteral("Courier New"));
}

// Raised and lowered text from a word processor is pasted on the base line.
TEST_F(EditorCoreTest, PastedRaisedAndLoweredTextSitsOnTheBaseLine)
{
    auto* md = new QMimeData;
    md->setData(QStringLiteral("text/rtf"),
                QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 E=mc{\\super 2} H{\\sub 2}O "
                                  "{\\up6 up} {\\dn6 down}}"));
    md->setText(QStringLiteral("E=mc2 H2O up down"));
    QApplication::clipboard()->setMimeData(md);
    core::settings().RetainFontOnPaste = 1;
    ed->Paste();
    ASSERT_EQ(text(), QStringLiteral("E=mc2 H2O up down"));
    QTextCursor c(rtb1->document());
    for (int pos = 1; pos <= text().size(); ++pos) {
        SCOPED_TRACE(pos);
        c.setPosition(pos);
        EXPECT_EQ(c.charFormat().verticalAlignment(), QTextCharFormat::AlignNormal);
        EXPECT_EQ(c.charFormat().baselineOffset(), 0);
        // \fs28 is in half-points, so every character, raised or not, is 14 points.
        EXPECT_EQ(c.charFormat().fontPointSize(), 14.0);
    }
}

TEST_F(EditorCoreTest, PasteReplacesTheSelectionWithPlainText)
{
    rtb1->setText(QStringLiteral("keep OLD keep"));
    rtb1->select(5, 3);
    QApplication::clipboard()->setText(QStringLiteral("new\ttext"));
    ed->Paste();
    // The tab becomes a blank and OLD, at 5 to 8, is replaced; the caret stays at the start of the
    // pasted text.
    EXPECT_EQ(text(), QStringLiteral("keep new text keep"));
    EXPECT_EQ(rtb1->SelStart(), 5);
}

// Text that would make the script taller than the editor can lay out (its
// layout would never end) is refused with a message, and the script stays as
// it was; a 1,500-point letter a line makes a few thousand lines tall enough.
TEST_F(EditorCoreTest, PasteTallerThanTheEditorCanHoldIsRefused)
{
    core::settings().RetainFontOnPaste = 1;
    rtb1->setText(QStringLiteral("kept"));
    rtb1->setSelStart(4);
    clipboardRtf(QStringLiteral("a\n").repeated(4000), Qt::black, QStringLiteral("Arial"), 1500);
    // The dialog record starts empty here, so the count below covers this paste alone.
    platform::Dialogs::clearTestState();
    ed->Paste();
    EXPECT_EQ(text(), QStringLiteral("kept"));
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_EQ(platform::Dialogs::shown()[0].title, QStringLiteral("Could Not Paste Text"));
    EXPECT_EQ(rtb2->textLength(), 0);

    // Forty such lines fit, go in after "kept" at the caret, and raise no second dialog.
    clipboardRtf(QStringLiteral("a\n").repeated(40), Qt::black, QStringLiteral("Arial"), 1500);
    ed->Paste();
    EXPECT_TRUE(text().startsWith(QStringLiteral("kepta\na\n")));
    EXPECT_EQ(text().count(u'a'), 40);
    EXPECT_EQ(platform::Dialogs::shown().size(), 1);
}

TEST_F(EditorCoreTest, StyleTogglesOffWhenInDoubtStrikeOn)
{
    rtb1->setText(QStringLiteral("abcd"));
    rtb1->select(0, 2);
    rtb1->setSelBold(true);
    rtb1->setSelStrikeThru(true);
    rtb1->select(0, 4);
    // Bold on only half of the selection counts as mixed, so the first toggle clears it.
    ed->Bold();
    EXPECT_EQ(rtb1->SelBold(), std::optional<bool>(false));
    ed->Bold();
    EXPECT_EQ(rtb1->SelBold(), std::optional<bool>(true));
    // Strike-through is also mixed here, yet the first toggle turns it on.
    ed->StrikeThru();
    EXPECT_EQ(rtb1->SelStrikeThru(), std::optional<bool>(true));
    ed->StrikeThru();
    EXPECT_EQ(rtb1->SelStrikeThru(), std::optional<bool>(false));
}

TEST_F(EditorCoreTest, AlignmentIsForTheWholeTextAndKeepsTheCaret)
{
    rtb1->setText(QStringLiteral("one\ntwo\nthree"));
    rtb1->setSelStart(5);
    // Align acts on all paragraphs even with only a caret, and the caret is still at 5 with
    // nothing selected afterwards.
    ed->Align(2);
    EXPECT_EQ(rtb1->SelStart(), 5);
    EXPECT_EQ(rtb1->SelLength(), 0);
    rtb1->select(0, rtb1->textLength());
    EXPECT_EQ(rtb1->SelAlignment(), std::optional<int>(2));
    ed->Align(1);
    rtb1->select(0, rtb1->textLength());
    EXPECT_EQ(rtb1->SelAlignment(), std::optional<int>(1));
}

TEST_F(EditorCoreTest, CaseKeepsSelectionAndFormats)
{
    rtb1->setText(QStringLiteral("make straße loud"));
    rtb1->select(5, 6);
    rtb1->setSelColor(Qt::red);
    rtb1->select(0, 11);
    ed->Case(true);
    // ß is left as it is, so the length and the 11-character selection still match, and the red on
    // 5 to 10 survives.
    EXPECT_EQ(text(), QStringLiteral("MAKE STRAßE loud"));
    EXPECT_EQ(rtb1->SelStart(), 0);
    EXPECT_EQ(rtb1->SelLength(), 11);
    EXPECT_EQ(rtb1->charColor(6), QColor(Qt::red));
    EXPECT_NE(rtb1->charColor(1), QColor(Qt::red));
    rtb1->setSelStart(2);
    ed->Case(false); // nothing selected: nothing changes
    EXPECT_EQ(text(), QStringLiteral("MAKE STRAßE loud"));
}

TEST_F(EditorCoreTest, SizeListAndFontListKeys)
{
    rtb1->setText(QStringLiteral("sized"));
    rtb1->select(0, 5);
    core::run().LayoutScaleX = 1.5;
    combo2->setCurrentText(QStringLiteral("12"));
    ed->SizeListClick();
    EXPECT_EQ(rtb1->SelFontSize(), 12.0);
    // The zoom is the layout scale over 10: 1.5 gives 15 of 10.
    EXPECT_EQ(rtb1->zoom(), std::make_pair(15, 10));

    // A typed letter picks the first font whose name begins with it in
    // capitals (case-sensitive).
    ASSERT_GT(combo1->count(), 0);
    const QChar letter = combo1->itemText(combo1->count() - 1).at(0);
    ASSERT_TRUE(letter.isUpper());
    int first = -1;
    for (int i = 0; i < combo1->count() && first < 0; ++i)
        if (combo1->itemText(i).startsWith(letter))
            first = i;
    // The key is sent in lower case, yet it picks the capitalised name found above.
    ed->FontListKey(letter.toLower().unicode());
    EXPECT_EQ(combo1->currentIndex(), first);
    EXPECT_EQ(rtb1->SelFontName(), combo1->currentFont().family());

    const int before = combo1->currentIndex();
    ed->FontListKey('~'); // begins no font name
    EXPECT_EQ(combo1->currentIndex(), before);
}

TEST_F(EditorCoreTest, ColourButtonsApplyTheirColours)
{
    rtb1->setText(QStringLiteral("colour"));
    rtb1->select(0, 6);
    // Index 1 is the second button of its row; the fixture paints the rows from slots 1, 9 and 17
    // upward.
    ed->ScreenColorClick(1);
    EXPECT_EQ(rtb1->BackColor(), QColor(0, 0, 128));
    ed->TextColorClick(1);
    EXPECT_EQ(rtb1->SelColor().value_or(QColor()), QColor(0, 0, 255));
    ed->TextBackColorClick(2);
    EXPECT_EQ(rtb1->SelBackColor().value_or(QColor()), QColor(0, 128, 128));

    // The last back-colour button never applies pure white.
    auto* tb8 = ed->controls().TB[7];
    ASSERT_EQ(tb8->bcol(), QColor(255, 255, 255));
    ed->TextBackColorClick(7);
    EXPECT_EQ(rtb1->SelBackColor().value_or(QColor()), QColor(255, 255, 254));
    EXPECT_EQ(tb8->bcol(), QColor(255, 255, 254));
    // Slot 24 is the one TB[7] was painted from.
    EXPECT_EQ(editor::slotColor(24), QColor(255, 255, 255)); // the slot keeps its white
}

namespace {

// Answers the colour editor from the event pump with the given steps.
void answerColourEditor(std::function<void(editor::Form5*)> steps)
{
    // The steps run on each pump while the colour editor is visible, which is during the call that
    // opened it.
    platform::setPumpHook([steps] {
        auto* f = platform::Forms::instance<editor::Form5>();
        if (f && f->isVisible())
            steps(f);
    });
}

} // namespace

TEST_F(EditorCoreTest, ColourEditorOpensOnRightClickOnly)
{
    int opened = 0;
    answerColourEditor([&opened](editor::Form5* f) {
        ++opened;
        emit f->ExitButton->Click();
    });
    // Button code 2 opens the editor; 1 and 4 do not.
    ed->ColorButtonMouseDown(11, 1);
    ed->ColorButtonMouseDown(11, 4);
    EXPECT_EQ(opened, 0);
    ed->ColorButtonMouseDown(11, 2);
    EXPECT_EQ(opened, 1);
    // Leaving by the exit button edits no slot and unloads the window.
    EXPECT_EQ(core::run().EditedColorSlot, 0);
    EXPECT_FALSE(platform::Forms::isLoaded<editor::Form5>());
    EXPECT_EQ(editor::slotColor(11), QColor(0, 255, 255)); // unchanged
}

TEST_F(EditorCoreTest, ColourEditorEditsAndSavesASlot)
{
    auto& s = core::settings();
    // Settings keep slot n at index n + 1, as the fixture fills them.
    s.ColorSlotRed[11] = 10; // TC2's slot 10 saved as (10, 20, 30)
    s.ColorSlotGreen[11] = 20;
    s.ColorSlotBlue[11] = 30;
    QString shown;
    answerColourEditor([&shown](editor::Form5* f) {
        shown = f->Label7->text() + "," + f->Label8->text() + "," + f->Label9->text();
        f->HScroll1->setValue(200);
        EXPECT_EQ(f->Label7->text(), QStringLiteral("200"));
        // Label2 shows the colour as edited, and Label3 shows the saved one.
        EXPECT_EQ(f->Label2->property("colour").value<QColor>(), QColor(200, 20, 30));
        EXPECT_EQ(f->Label3->property("colour").value<QColor>(), QColor(10, 20, 30));
        emit f->DefaultColor->Click();
        emit f->SaveCurrentColor->Click();
    });
    ed->ColorButtonMouseDown(10, 2);
    EXPECT_EQ(shown, QStringLiteral("10,20,30"));
    // DefaultColor put the factory colour back before saving, so the slot and both button colours
    // end as (0, 0, 255).
    EXPECT_EQ(editor::slotColor(10), QColor(0, 0, 255));
    EXPECT_EQ(ed->controls().TC[1]->bcol(), QColor(0, 0, 255));
    EXPECT_EQ(ed->controls().TC[1]->bcolo(), QColor(0, 0, 255));
    EXPECT_EQ(core::run().EditedColorSlot, 99);
}

TEST_F(EditorCoreTest, SavingTB8UnchangedGivesTheButtonItsWhiteBack)
{
    ed->TextBackColorClick(7); // white rule: button shows (255, 255, 254)
    answerColourEditor([](editor::Form5* f) { emit f->SaveCurrentColor->Click(); });
    ed->ColorButtonMouseDown(24, 2);
    // Saving slot 24 unchanged repaints TB[7] from the slot's white, undoing the 254 it showed
    // since the click.
    EXPECT_EQ(ed->controls().TB[7]->bcol(), QColor(255, 255, 255));
}
