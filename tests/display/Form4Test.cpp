#include "core/RunValues.h"
#include "core/Settings.h"
#include "DisplayWindowFixture.h"
#include "TestSupport.h"
#include "display/DisplayKeys.h"
#include "display/Form23.h"
#include "display/Form4.h"
#include "platform/Controls.h"
#include "display/Install.h"
#include "display/PositionBar.h"
#include "display/TalentWindow.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "platform/Screens.h"

#include <QApplication>
#include <cmath>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace display;

namespace {

class Form4Test : public dtest::DisplayWindowFixture {};

} // namespace

TEST_F(Form4Test, TwoDisplayConfigurationsNeedASecondMonitor)
{
    oneScreen();
    for (int config : {3, 4}) {
        platform::Dialogs::clearTestState();
        core::settings().DisplayConfiguration = config;
        Form4 w;
        EXPECT_FALSE(w.SetUp());
        ASSERT_EQ(platform::Dialogs::shown().size(), 1);
        const auto& box = platform::Dialogs::shown().first();
        EXPECT_EQ(box.title, QStringLiteral("Display 2 Not Available"));
        EXPECT_EQ(box.text, QStringLiteral("I can only detect 1 available display.  Please enable Display 2 in "
                                           "your desktop's display settings."));
        EXPECT_EQ(box.icon, platform::Dialogs::Icon::Critical);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.engine.talent, nullptr);
    }
    platform::Dialogs::clearTestState();
    core::settings().DisplayConfiguration = 0;
    Form4 single;
    EXPECT_TRUE(single.SetUp());
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    EXPECT_EQ(single.engine.layout.TextAreaHeight, 1080 - 36);
}

TEST_F(Form4Test, TextAreaFollowsTheSecondMonitorsSize)
{
    core::settings().DisplayConfiguration = 3;
    platform::RichTextBox editor;
    editor.resize(640, 400);
    Form4 w;
    w.engine.rtb1 = &editor;
    const QRect normal = w.textAreaRect(1920, 1080, 1920, 1080);
    const int usable = 1080 - 36;
    EXPECT_EQ(normal.top(), 0);
    EXPECT_EQ(normal.height(), usable);
    // The column is centred on what the cue strip and the bar leave free.
    EXPECT_EQ(w.engine.layout.TextColumnLeft, (1920 - 40 - 17 - (640 - 28) * 2) / 2);
    EXPECT_EQ(normal.left(), w.engine.layout.TextColumnLeft + 40);
    EXPECT_EQ(normal.width(), 1920 - 39 - 2 * w.engine.layout.TextColumnLeft - 20);
    struct Case {
        int W2, H2;
        int top, height, dWidth, dLeft;
    };
    const Case cases[] = {
        {1870, 1020, 0, usable - 24, 39, -20}, // 60 lower, 50 narrower: top -6 clamped to 0
        {1920, 1050, 15, usable - 30, 0, 0},   // 30 lower
        {1800, 1200, 0, usable, 0, 0},         // taller: widths do not matter
    };
    for (const Case& c : cases) {
        const QRect r = w.textAreaRect(1920, 1080, c.W2, c.H2);
        EXPECT_EQ(r.top(), c.top) << c.H2;
        EXPECT_EQ(r.height(), c.height) << c.H2;
        EXPECT_EQ(r.width(), normal.width() + c.dWidth) << c.H2;
        EXPECT_EQ(r.left(), normal.left() + c.dLeft) << c.H2;
    }
}

TEST_F(Form4Test, AcceptedBookmarksLandOnTheirTextAfterARewrap)
{
    auto rtb1 = std::make_unique<platform::RichTextBox>();
    rtb1->setObjectName(QStringLiteral("rtb1"));
    rtb1->resize(300, 400);
    QStringList paras;
    for (int i = 0; i < 12; ++i)
        paras << QStringLiteral("Paragraph %1 with words enough to wrap at a narrow width").arg(i);
    rtb1->setText(paras.join(QLatin1Char('\n')));

    Form4 w;
    DisplayEngine& e = w.engine;
    e.rtb1 = rtb1.get();
    // Bookmarks taken at the starts of paragraphs 2, 7 and 10, in the order a
    // run might add them, one twice.
    const QString text = rtb1->Text();
    const std::vector<int> at = {int(text.indexOf("Paragraph 7")), int(text.indexOf("Paragraph 2")),
                                 int(text.indexOf("Paragraph 10")), int(text.indexOf("Paragraph 7"))};
    e.bookmarks.NewBookmarkChars = at;
    e.bookmarks.NewBookmarkCount = 3;
    // A text-size change wraps the lines anew before the run ends.
    rtb1->resize(180, 400);

    platform::Dialogs::queueAnswer(platform::Dialogs::Yes);
    w.EndOfRun();
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_EQ(platform::Dialogs::shown().first().title, QStringLiteral("Add New Bookmarks"));
    EXPECT_EQ(
        platform::Dialogs::shown().first().text,
        QStringLiteral("You have inserted 3 new bookmarks.  Do you wish to add the new bookmarks to your script?"));
    const QStringList out = rtb1->Text().split(QLatin1Char('\n'));
    for (int i = 0; i < 12; ++i) {
        const bool marked = i == 2 || i == 7 || i == 10;
        EXPECT_EQ(out[i], (marked ? QStringLiteral("^") : QString()) + paras[i]) << i;
    }
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
}

// Two bookmarks taken on two wrapped lines of one paragraph fall on one
// line once a text-size change unwraps it: the line gets one mark, at its
// start, not a second one inside its text.
TEST_F(Form4Test, BookmarksThatShareALineAfterARewrapMarkItOnce)
{
    auto rtb1 = std::make_unique<platform::RichTextBox>();
    rtb1->resize(180, 400);
    const QString para = QStringLiteral("A paragraph with words enough to wrap at a narrow width");
    rtb1->setText(QStringLiteral("first\n") + para + QStringLiteral("\nlast"));
    const int paraStart = int(rtb1->Text().indexOf(para));
    const int paraLine = rtb1->GetLineFromChar(paraStart);
    const int secondLine = rtb1->lineIndex(paraLine + 1);
    ASSERT_GT(secondLine, paraStart);
    ASSERT_LT(secondLine, paraStart + para.size()); // the paragraph wraps

    Form4 w;
    w.engine.rtb1 = rtb1.get();
    w.engine.bookmarks.NewBookmarkChars = {secondLine, paraStart};
    w.engine.bookmarks.NewBookmarkCount = 2;
    rtb1->resize(2000, 400);
    platform::Dialogs::queueAnswer(platform::Dialogs::Yes);
    w.EndOfRun();
    EXPECT_EQ(rtb1->Text(), QStringLiteral("first\n^") + para + QStringLiteral("\nlast"));
}

TEST_F(Form4Test, DeclinedBookmarkLeavesTheScript)
{
    auto rtb1 = std::make_unique<platform::RichTextBox>();
    rtb1->setText(QStringLiteral("one\ntwo"));
    Form4 w;
    w.engine.rtb1 = rtb1.get();
    w.engine.bookmarks.NewBookmarkChars = {4};
    w.engine.bookmarks.NewBookmarkCount = 1;
    core::run().SuppressEditorEvents = 1;
    platform::Dialogs::queueAnswer(platform::Dialogs::No);
    w.EndOfRun();
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_EQ(platform::Dialogs::shown().first().title, QStringLiteral("Add New Bookmark"));
    EXPECT_EQ(
        platform::Dialogs::shown().first().text,
        QStringLiteral("You have inserted 1 new bookmark.  Do you wish to add this new bookmark to your script?"));
    EXPECT_EQ(rtb1->Text(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(core::run().SuppressEditorEvents, 1);
}

TEST_F(Form4Test, InstallRegistersTheDisplayWindowsByName)
{
    install();
    for (const char* name : {"Form4", "Form23", "SpeakerScript", "SpeakerScriptM"})
        EXPECT_TRUE(platform::Forms::hasFactory(name)) << name;
}

TEST_F(Form4Test, StagesPrepareAndPlaceAWholeRun)
{
    oneScreen();
    core::Settings& st = core::settings();
    st.DisplayConfiguration = 0;
    st.ControllerType = 11;
    st.FullRangeSpeedControl = 1;
    st.ScrollSpeed = 200;
    st.OperatorXOffset = -20;
    core::run().LayoutScaleX = 3.0;
    auto rtb1 = std::make_unique<platform::RichTextBox>();
    rtb1->setObjectName(QStringLiteral("rtb1"));
    rtb1->resize(640, 400);
    rtb1->setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
                                    "\\f0\\fs54 First line\\par Second line ^\\par ~Third\\par}"));
    rtb1->setBackColor(Qt::black); // the usual screen colour

    Form4 w;
    ASSERT_TRUE(w.SetUp());
    DisplayEngine& e = w.engine;
    EXPECT_EQ(e.rtb1, rtb1.get());
    w.PreparationPass();
    EXPECT_GT(e.layout.FittedFontSize(), 54);
    EXPECT_DOUBLE_EQ(core::run().FontScaleFactor, e.layout.FittedFontSize() / 27.0);
    EXPECT_TRUE(e.rtb2->TextRTF().contains(QStringLiteral("\\fs%1").arg(int(54 * e.layout.FittedFontSize() / 27.0))))
        << e.rtb2->TextRTF().toStdString();
    EXPECT_EQ(e.rtb2->Text(), rtb1->Text());
    const Preparation& p = preparation();
    EXPECT_GT(p.RowMapLastRow, 0);
    EXPECT_EQ(p.MarkerCount, 2);
    EXPECT_FALSE(platform::Forms::isLoaded<Form23>());

    w.Placement();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), QRect(-20, 0, 1920, 1080));
    EXPECT_EQ(st.ScrollSpeed.toInt(), 55); // full range folds a fast backward speed
    EXPECT_EQ(e.Picture2->surfaceWidth(), 1920);
    EXPECT_EQ(e.VScroll1->Max(), e.setup.ScriptLineCount);
    EXPECT_EQ(e.VScroll1->geometry().left(), e.Picture1->geometry().right() + 1);
    EXPECT_EQ(e.Picture3->geometry().right() + 1, e.Picture1->geometry().left());
    EXPECT_EQ(core::run().RunState, 3);
    // The clocks must be readable on the window's black background.
    for (QLabel* clock : {e.Label1, e.Label4}) {
        const int text = qGray(clock->palette().color(QPalette::WindowText).rgb());
        const int back = qGray(w.palette().color(QPalette::Window).rgb());
        EXPECT_GT(std::abs(text - back), 128) << clock->objectName().toStdString() << " is unreadable";
    }

    // Three short lines end within the first screen.
    EXPECT_FALSE(e.FillFirstScreen());
    EXPECT_EQ(e.scroll.EndReached, 1);
    core::run().StopLine = 2;
    w.EndOfRun();
    EXPECT_EQ(core::run().StopLine, 0);
    EXPECT_FALSE(w.isVisible());
}

// The display answers its keys and the speed-bar thumb from the set-up on,
// before the run loop starts.
TEST_F(Form4Test, InputWorksFromTheSetUpOn)
{
    oneScreen();
    core::settings().DisplayConfiguration = 0;
    Form4 w;
    ASSERT_TRUE(w.SetUp());
    DisplayEngine& e = w.engine;
    ASSERT_TRUE(e.eventHandler);

    core::run().RunState = 3;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(e.Picture1, &space);
    EXPECT_EQ(core::run().RunState, 0);

    // Dragging the thumb moves it, and its new left edge sets the speed.
    core::settings().ScrollSpeed = 100;
    e.PlaceSpeedThumb();
    const int left = e.Image1->x();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 10), QPointF(3, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(e.Image1, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(-37, 10), QPointF(-37, 10), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(e.Image1, &move);
    EXPECT_EQ(e.Image1->x(), left - 40);
    EXPECT_EQ(core::settings().ScrollSpeed.toInt(), int(std::floor(255.0 - (left - 40 - 94) * 1.1538417)));
}

// What every preparation pass sets before the first screen: the cue arrow
// clamped into its up-down's range, the start line kept inside the script
// and the position bar's page step.
TEST_F(Form4Test, EveryPassClampsTheArrowAndTheStartLine)
{
    oneScreen();
    core::settings().DisplayConfiguration = 0;
    Form4 w;
    ASSERT_TRUE(w.SetUp());
    DisplayEngine& e = w.engine;
    e.requests.ResizeRestart = 1; // a later pass: the window is already built
    const int bottom = e.Picture3->height() - 74;
    ASSERT_GT(bottom, 500);
    core::RunValues& rv = core::run();
    core::Settings& st = core::settings();

    struct Case {
        int arrow, arrowAfter, startMode, startLine, lines, runStart, largeChange;
    };
    const Case cases[] = {
        {bottom + 100, bottom, 1, 120, 80, 80, 4},
        {-5, 0, 1, 25, 80, 25, 4},
        {500, 500, 0, 25, 30, 0, 2}, // 1.5 goes to 2
        {0, 0, 0, 0, 50, 0, 2},      // 2.5 goes to 2
        {10, 10, 0, 0, 10, 0, 2},    // 0.5 is refused: the step stays as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrow);
        st.ArrowPosition = c.arrow;
        rv.RunStartMode = c.startMode;
        rv.StartLine = c.startLine;
        rv.LineCount = c.lines;
        w.Placement();
        EXPECT_EQ(st.ArrowPosition, c.arrowAfter);
        EXPECT_EQ(e.Vscroll2->Value(), c.arrowAfter);
        EXPECT_EQ(e.Vscroll2->Min(), bottom);
        EXPECT_EQ(e.Vscroll2->Max(), 0);
        EXPECT_EQ(e.setup.RunStartLine, c.runStart);
        EXPECT_EQ(e.VScroll1->Max(), c.lines);
        EXPECT_EQ(e.VScroll1->LargeChange(), c.largeChange);
        EXPECT_EQ(rv.RunState, 3);
    }
}

// A script of more lines than a 16-bit count holds is prompted to its end:
// the position bar spans every line, a bookmark beyond line 32,767 is the
// next one from there, and the last screen ends on the script's last row.
// One wrapped paragraph in a narrow editor makes the lines from a small text.
TEST_F(Form4Test, ScriptsLongerThan32765LinesArePromptedToTheirEnd)
{
    oneScreen();
    core::settings().DisplayConfiguration = 0;
    core::run().LayoutScaleX = 3.0;
    QString body = QStringLiteral("^");
    for (int i = 0; i < 34000; ++i)
        body += QStringLiteral("ab ");
    auto rtb1 = std::make_unique<platform::RichTextBox>();
    rtb1->setObjectName(QStringLiteral("rtb1"));
    rtb1->resize(70, 400);
    rtb1->setZoom(30, 10); // the editor's zoom at this screen size
    rtb1->setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs16 ") + body +
                     QStringLiteral("^b}"));

    Form4 w;
    ASSERT_TRUE(w.SetUp());
    DisplayEngine& e = w.engine;
    w.PreparationPass();
    const int lines = core::run().LineCount;
    ASSERT_GT(lines, 32765 + 1000);
    EXPECT_EQ(lines, rtb1->lineCount());
    const Preparation& p = preparation();
    EXPECT_EQ(p.row(p.RowMapLastRow).line, lines);
    ASSERT_EQ(p.MarkerCount, 2);
    const int lastMark = rtb1->GetLineFromChar(rtb1->Text().lastIndexOf(QLatin1Char('^')));
    ASSERT_GT(lastMark, 33000 + 2);
    EXPECT_EQ(p.marker(1), lastMark);

    w.Placement();
    EXPECT_EQ(e.VScroll1->Max(), lines);
    e.SetPositionBarSilently(33000);
    ASSERT_EQ(e.VScroll1->Value(), 33000);
    ASSERT_TRUE(JumpToNextBookmark(e));
    EXPECT_EQ(e.VScroll1->Value(), lastMark);
    EXPECT_EQ(core::run().ScrollRow, p.RowMapLastRow);
}

// Preparing a run leaves the editor's script exactly as the operator left
// it, control characters included, and the display's copy holds the same
// characters at the same places.
TEST_F(Form4Test, PreparationLeavesTheEditorsScriptAsItWas)
{
    oneScreen();
    core::settings().DisplayConfiguration = 0;
    core::run().LayoutScaleX = 3.0;
    auto rtb1 = std::make_unique<platform::RichTextBox>();
    rtb1->setObjectName(QStringLiteral("rtb1"));
    rtb1->resize(640, 400);
    rtb1->setText(QStringLiteral("Cue\x01 one\x0c\nTwo \x1f\x02words ^ and\x7f more\nEnd"));
    rtb1->select(5, 3);
    rtb1->setSelBold(true);
    rtb1->select(0, 0);
    const QString text = rtb1->Text();
    const QString rtf = rtb1->TextRTF();

    Form4 w;
    ASSERT_TRUE(w.SetUp());
    w.PreparationPass();
    EXPECT_EQ(rtb1->Text(), text);
    EXPECT_EQ(rtb1->TextRTF(), rtf);
    EXPECT_TRUE(rtb1->document()->isUndoAvailable());
    EXPECT_EQ(w.engine.rtb2->Text(), text);
    // The mark is found on the line that holds it.
    ASSERT_EQ(preparation().MarkerCount, 1);
    EXPECT_EQ(preparation().marker(0), 1);
}

namespace {

// The talent window as its screen holds it (the window's backing store).
QImage talentOnScreen(const TalentWindow& t)
{
    return t.screen()->grabWindow(t.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// F12 on a paused run with the cue arrow shown blanks the talent window's
// arrow along with the operator's, on the plain and on the mirrored talent
// window alike; the second F12 brings both back.
TEST_F(Form4Test, BlankScreenHidesTheTalentWindowsArrowToo)
{
    platform::Screens::setOverride(
        QList<platform::ScreenInfo>{{1, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                    {2, QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1040)}});
    for (const int config : {3, 4}) {
        SCOPED_TRACE(config == 3 ? "plain talent window" : "mirrored talent window");
        core::settings().DisplayConfiguration = config;
        core::settings().ArrowVisible = 1;
        core::settings().ArrowPosition = 0;
        platform::RichTextBox rtb1;
        rtb1.setObjectName(QStringLiteral("rtb1"));
        rtb1.resize(640, 400);
        rtb1.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
                                       "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 One\\par Two\\par}"));
        rtb1.setBackColor(Qt::black);
        Form4 w;
        ASSERT_TRUE(w.SetUp());
        w.PreparationPass();
        w.Placement();
        w.engine.FillFirstScreen();
        DisplayEngine& e = w.engine;
        ASSERT_NE(e.talent, nullptr);
        TalentWindow& t = *e.talent;
        const QRect strip = t.Picture3->geometry();
        const QRgb back = t.Picture3->BackColor().rgb();
        auto arrowInk = [&] {
            const QImage shot = talentOnScreen(t);
            int ink = 0;
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                for (int x = strip.left(); x <= strip.right(); ++x)
                    ink += (shot.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF);
            return ink;
        };
        ASSERT_TRUE(testsupport::waitUntil([&] { return arrowInk() > 500; }, 10000)) << "the arrow is shown at first";

        core::run().RunState = core::RunStatePaused;
        SendKey(e, vk::F12);
        ASSERT_EQ(e.requests.ScreenBlanked, 1);
        EXPECT_FALSE(e.Picture3->isVisible());
        EXPECT_FALSE(t.Picture3->isVisible());
        EXPECT_TRUE(testsupport::waitUntil([&] { return arrowInk() == 0; }, 10000))
            << arrowInk() << " pixels of the arrow still on the talent's screen";

        SendKey(e, vk::F12);
        ASSERT_EQ(e.requests.ScreenBlanked, 0);
        EXPECT_TRUE(e.Picture3->isVisible());
        EXPECT_TRUE(t.Picture3->isVisible());
        EXPECT_TRUE(testsupport::waitUntil([&] { return arrowInk() > 500; }, 10000)) << "the arrow is back";
        w.EndOfRun();
    }
}
