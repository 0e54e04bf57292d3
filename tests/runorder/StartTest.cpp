// Joining the display order into MainBox and running the chosen display:
// the joined text and its segments, scripts that fail, empty orders, and the
// shared values on every way back.
#include "RunorderFixture.h"

#include <cmath>
#include "TestSupport.h"

#include "core/StartPrompting.h"
#include "runorder/JoinRunOrder.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using runorder::Runorder;

TEST_F(RunorderTest, JoinsEditorTextRtfAndTxtWithTwoLineBreaksBetween)
{
    core::settings().EditorFontName = "Courier New";
    core::settings().EditorFontSize = 31;
    core::settings().EditorTextColor = 0x00FF00; // green (red in the low byte)
    write("b.rtf", rtf("\\qc\\b\\cf1 Centred bold\\b0\\par second line"));
    write("c.txt", "Plain one\r\nPlain two");
    editor->rtb1->setText("Editor line");
    editor->rtb1->select(0, 6);
    editor->rtb1->setSelItalic(true);

    Runorder* w = shown();
    w->SelectAllButton_Click();
    ASSERT_EQ(orderTexts(w), QStringList({"CURRENT EDITOR TEXT", "B.RTF", "C.TXT"}));
    w->StartRunOrder();
    ASSERT_EQ(seen.size(), 1u);
    const QString want = "Editor line\n\nCentred bold\nsecond line\n\nPlain one\nPlain two";
    EXPECT_EQ(seen[0].text, want);
    EXPECT_TRUE(seen[0].mainBoxIsSource);

    // Every segment names its script and covers exactly its text.
    const auto& seg = seen[0].segments;
    ASSERT_EQ(seg.size(), 3u);
    const QStringList texts{"Editor line", "Centred bold\nsecond line", "Plain one\nPlain two"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(want.mid(seg[size_t(i)].start, seg[size_t(i)].length), texts[i]) << i;
    EXPECT_TRUE(seg[0].editorText);
    EXPECT_TRUE(seg[0].path.isEmpty());
    EXPECT_EQ(seg[1].entry, QString("B.RTF"));
    EXPECT_EQ(seg[1].path, scripts + "b.rtf");
    EXPECT_EQ(seg[2].path, scripts + "c.txt");
    EXPECT_EQ(seg[1].start, 13);
    EXPECT_EQ(seg[2].start, seg[1].start + seg[1].length + 2);

    // Formats: the editor's italics, the RTF's own centring, bold and red,
    // the TXT in the editor's default font, size and colour.
    platform::RichTextBox* box = w->MainBox;
    box->select(seg[0].start, 6);
    EXPECT_EQ(box->SelItalic(), std::optional<bool>(true));
    const QTextBlock centred = box->document()->findBlock(seg[1].start);
    EXPECT_EQ(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    box->select(seg[1].start, 5);
    EXPECT_EQ(box->SelBold(), std::optional<bool>(true));
    EXPECT_EQ(box->SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
    box->select(seg[2].start, seg[2].length);
    EXPECT_EQ(box->SelFontName(), QString("Courier New"));
    EXPECT_EQ(box->SelFontSize(), 31.0);
    EXPECT_EQ(box->SelColor(), std::optional<QColor>(QColor(0, 255, 0)));
    EXPECT_EQ(box->SelBold(), std::optional<bool>(false)) << "no format carried over from the RTF before it";
    EXPECT_EQ(w->WorkBox->textLength(), 0) << "the working box is left empty";
    EXPECT_EQ(core::run().ScriptRtf, box->TextRTF());
}

// The settings file may hold any number as the text colour; a plain-text
// script is drawn in it clamped to 24 bits, not in the number's low bytes.
TEST_F(RunorderTest, PlainTextTakesTheTextColourClamped)
{
    write("c.txt", "Plain");
    const struct {
        double stored;
        QColor drawn;
    } cases[] = {{0x00FF00, QColor(0, 255, 0)}, {999999999, QColor(255, 255, 255)}, {-5, QColor(0, 0, 0)}};
    platform::RichTextBox box;
    for (const auto& c : cases) {
        core::settings().EditorTextColor = c.stored;
        // On a light page that is neither black nor white, which changes no colour.
        ASSERT_TRUE(
            runorder::loadScript(runorder::ScriptEntry::file("c.txt"), scripts, nullptr, box, QColor(255, 255, 192)));
        box.select(0, 5);
        EXPECT_EQ(box.SelColor(), std::optional<QColor>(c.drawn)) << c.stored;
    }
}

TEST_F(RunorderTest, AShorterOrderAfterALongerOneJoinsExactlyItsEntries)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        write(name, QByteArray(name).left(1));
    Runorder* w = shown();
    w->SelectAllButton_Click();
    w->StartRunOrder();
    w->RemoveAllButton_Click();
    add(w, "E.TXT");
    add(w, "A.TXT");
    add(w, "C.TXT");
    w->StartRunOrder();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, QString("a\n\nb\n\nc\n\nd\n\ne"));
    EXPECT_EQ(seen[1].text, QString("e\n\na\n\nc")) << "nothing left over from the longer order";
    EXPECT_EQ(seen[1].segments.size(), 3u);
}

TEST_F(RunorderTest, AScriptThatFailsToLoadIsNamedAndTheOperatorChooses)
{
    write("a.txt", "first");
    write("b.txt", "second");
    write("c.txt", "third");
    Runorder* w = shown();
    w->SelectAllButton_Click();
    ASSERT_TRUE(QFile::remove(scripts + "b.txt"));

    // No: nothing runs.
    platform::Dialogs::queueAnswer(platform::Dialogs::No);
    w->StartRunOrder();
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_EQ(platform::Dialogs::shown()[0].title, QString("Could Not Load File"));
    EXPECT_TRUE(platform::Dialogs::shown()[0].text.contains("B.TXT"));
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
    EXPECT_EQ(core::run().DisplayOpen, 0);
    EXPECT_TRUE(w->isVisible());

    // Yes: the run goes on without it.
    platform::Dialogs::queueAnswer(platform::Dialogs::Yes);
    w->StartRunOrder();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QString("first\n\nthird"));
    ASSERT_EQ(seen[0].segments.size(), 2u);
    EXPECT_EQ(seen[0].segments[1].entry, QString("C.TXT"));
}

// A script that would make the joined text taller than the display can
// show is named in the question a script that cannot be read gets, with its
// own reason: Yes runs the rest, No runs nothing. A 1,500-point letter a
// line makes a few thousand lines tall enough.
TEST_F(RunorderTest, AScriptTooTallForTheDisplayIsNamedWithTheReason)
{
    write("a.txt", "first");
    QByteArray tall = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs3000 ";
    for (int i = 0; i < 4000; ++i)
        tall += "a\\par ";
    write("b.rtf", tall + "}");
    write("c.txt", "third");
    Runorder* w = shown();
    w->SelectAllButton_Click();
    ASSERT_EQ(orderTexts(w), QStringList({"A.TXT", "B.RTF", "C.TXT"}));

    for (const int answer : {int(platform::Dialogs::No), int(platform::Dialogs::Yes)}) {
        SCOPED_TRACE(answer);
        platform::Dialogs::clearTestState();
        seen.clear();
        platform::Dialogs::queueAnswer(answer);
        w->StartRunOrder();
        ASSERT_EQ(platform::Dialogs::shown().size(), 1);
        EXPECT_EQ(platform::Dialogs::shown()[0].title, QString("Script Too Long"));
        EXPECT_EQ(platform::Dialogs::shown()[0].text,
                  QString("The Script B.RTF Is Too Long To Join: The Run Order Would Be Taller Than The Display Can "
                          "Show.  Start The Run Order Without It?"));
        EXPECT_EQ(platform::Dialogs::shown()[0].buttons, platform::Dialogs::Buttons::YesNo);
        EXPECT_TRUE(w->isVisible());
        if (answer == platform::Dialogs::No) {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(w->MainBox->textLength(), 0);
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen[0].text, QString("first\n\nthird"));
        EXPECT_EQ(w->MainBox->lineCount(), 3) << "the joined text lays out as the display will";
    }
}

// Script files that cannot fit on their own are refused while they are
// read, whatever their shape, each with the question of a script too tall
// to join, and Yes runs the rest: text files of lines, of blank lines or of
// one paragraph are not read much past their first megabyte (an RTF file of
// one paragraph is read whole, then only as far as it can fit).
TEST_F(RunorderTest, AScriptFileThatCannotFitIsRefusedWhileItIsRead)
{
    core::run().LayoutScaleX = 6.4; // MainBox's zoom: tall lines
    QFont font(core::settings().EditorFontName);
    font.setPointSizeF(core::settings().EditorFontSize);
    platform::RichTextBox probe;
    ASSERT_TRUE(probe.setZoom(64, 10));
    const int past = int(std::ceil(platform::RichTextBox::kMaxTextHeight / probe.heightFloor().lineFloor(font))) + 1;
    auto upTo = [](qsizetype size, const QByteArray& piece) {
        QByteArray out;
        while (out.size() < size)
            out += piece;
        return out;
    };
    const QByteArray words = upTo(2000, "words of a script ");
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 " + upTo(12 << 20, words) + "}";
    write("a.txt", "first");
    write("b lines.txt", upTo(2 * past, "a\n") + upTo(36 << 20, "a tail of lines that is never read\n"));
    write("b blank.txt", upTo(12 << 20, "\r\n"));
    write("b paragraph.txt", upTo(12 << 20, words));
    write("b paragraph.rtf", rtf);
    write("c.txt", "third");
    Runorder* w = shown();
    w->SelectAllButton_Click();

    const testsupport::BytesRead read;
    for (int i = 0; i < 4; ++i)
        platform::Dialogs::queueAnswer(platform::Dialogs::Yes);
    w->StartRunOrder();
    EXPECT_LT(read.bytes(), rtf.size() + (8 << 20));
    ASSERT_EQ(platform::Dialogs::shown().size(), 4);
    for (const auto& question : platform::Dialogs::shown()) {
        EXPECT_EQ(question.title, QString("Script Too Long"));
        EXPECT_TRUE(question.text.startsWith("The Script B ")) << question.text.toStdString();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QString("first\n\nthird"));
}

TEST_F(RunorderTest, AnEmptyOrderOrAnOrderWithoutTextIsRefusedWithAMessage)
{
    write("empty.txt", "");
    Runorder* w = shown();
    w->StartRunOrder();
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_EQ(platform::Dialogs::shown()[0].title, QString("Empty Run Order"));

    add(w, "EMPTY.TXT");
    w->StartRunOrder();
    ASSERT_EQ(platform::Dialogs::shown().size(), 2);
    EXPECT_TRUE(platform::Dialogs::shown()[1].text.contains("No Text"));
    EXPECT_TRUE(seen.empty()) << "no blank display opens";
    EXPECT_EQ(core::run().DisplayOpen, 0);
}

// The display, not the Start, puts the window away (it may first have to say
// that a monitor is missing); once the display has returned the window is
// shown again, and a Start while the run is on the stack is ignored.
TEST_F(RunorderTest, TheDisplayPutsTheWindowAwayAndItComesBackWithoutNesting)
{
    write("a.txt", "alpha");
    write("b.txt", "beta");
    core::run().RunStartMode = 1;
    core::run().StartLine = 5; // the editor's caret line from an earlier start
    core::run().Appearance.FontSmoothingType = 2;
    Runorder* w = shown();
    w->SelectAllButton_Click();

    // The operator presses Start again from the window the first run left.
    during = [&] {
        w->hide();          // as the display does once it has its screens
        w->StartRunOrder(); // a Start while the run is on the stack is ignored
    };
    QTest::mouseClick(w->StartButton, Qt::LeftButton);
    during = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(w->isVisible()) << "shown again once the display returned";
    QTest::mouseClick(w->StartButton, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.name, QByteArray("Form25"));
        EXPECT_TRUE(s.windowVisible) << "still up when the display starts";
        EXPECT_EQ(s.windowBusy, 1) << "one level deep, every run";
        EXPECT_EQ(s.suppress, 1);
        EXPECT_EQ(s.displayOpen, 1);
        EXPECT_EQ(s.startMode, 0) << "a run order starts at the top of its text";
        EXPECT_EQ(s.startLine, 0);
        EXPECT_EQ(s.smoothingType, 0);
        EXPECT_EQ(s.text, QString("alpha\n\nbeta"));
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->busy(), 0);
    EXPECT_EQ(orderTexts(w), QStringList({"A.TXT", "B.TXT"}));
    EXPECT_EQ(greyRows(w), QList<bool>({true, true}));
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
    EXPECT_EQ(core::run().DisplayOpen, 0);
    EXPECT_EQ(core::run().Appearance.FontSmoothingType, 2);
    EXPECT_TRUE(core::run().Appearance.FontSmoothing);
    EXPECT_EQ(w->MainBox->Text(), QString("alpha\n\nbeta")) << "MainBox keeps the text after the run";

    // Exit empties MainBox and hides the window.
    QTest::mouseClick(w->ExitButton, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->MainBox->textLength(), 0);
}

TEST_F(RunorderTest, EveryWayBackRestoresTheSharedValues)
{
    write("a.txt", "alpha");
    struct Case {
        const char* what;
        int configuration;
        int timed;
        const char* opens; // "" none
        int messages;
    };
    const Case cases[] = {
        {"standard", 0, 0, "Form25", 0},
        {"two displays, timed", 3, 1, "Form27", 0},
        {"retired configuration 2", 2, 0, "", 0},
        {"automatic configuration 5", 5, 0, "", 0},
        {"mirrored display not built", 1, 0, "", 1},
        {"timed mirrored display not built", 1, 1, "", 1},
    };
    // Standard smoothing, not ClearType: a run leaves it alone.
    core::run().Appearance.FontSmoothingType = 1;
    Runorder* w = shown();
    add(w, "A.TXT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        platform::Dialogs::clearTestState();
        core::settings().DisplayConfiguration = c.configuration;
        core::settings().TimedDisplay = c.timed;
        w->StartRunOrder();
        EXPECT_EQ(seen.empty() ? QByteArray() : seen[0].name, QByteArray(c.opens));
        EXPECT_EQ(platform::Dialogs::shown().size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(platform::Dialogs::shown()[0].title, QString("Display Not Available"));
        }
        if (!seen.empty()) {
            EXPECT_EQ(seen[0].smoothingType, 1);
        }
        EXPECT_EQ(core::run().Appearance.FontSmoothingType, 1);
        EXPECT_EQ(core::run().SuppressEditorEvents, 0);
        EXPECT_EQ(core::run().DisplayOpen, 0);
        EXPECT_TRUE(w->isVisible());
    }

    // A display that ends at once (its second monitor is missing) returns
    // the same way.
    seen.clear();
    core::settings().DisplayConfiguration = 3;
    core::settings().TimedDisplay = 0;
    during = [] { core::run().DisplayEndedAtOnce = 1; };
    w->StartRunOrder();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
    EXPECT_EQ(core::run().DisplayOpen, 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(RunorderTest, TheEditorCanStartAgainAfterARunOrder)
{
    write("a.txt", "alpha");
    Runorder* w = shown();
    add(w, "A.TXT");
    core::settings().DisplayConfiguration = 2;
    w->StartRunOrder();
    w->ExitButton_Click();
    // The editor's start is refused while DisplayOpen is 1; here it runs.
    int standardLoads = 0;
    platform::Forms::registerFactory("Form4", [&]() -> QWidget* {
        auto* d = new QWidget;
        platform::Forms::adopt("Form4", d);
        ++standardLoads;
        return d;
    });
    core::settings().DisplayConfiguration = 0;
    editor->rtb1->setText("script");
    editor->StartPrompting();
    platform::Forms::registerFactory("Form4", [] { return static_cast<QWidget*>(nullptr); });
    EXPECT_EQ(standardLoads, 1);
}
