#include "FormTestFixture.h"

#include "core/Layout.h"
#include "core/SettingsFile.h"
#include "platform/Controls.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>

using core::Form1;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST_F(CoreFormTest, StartUpWithoutSettingsFileUsesDefaultsAndShowsNotice)
{
    Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(noticesShown, 1);
    EXPECT_EQ(core::run().NoticeClosed, 1);
    EXPECT_EQ(f->ScriptChanged, 0);
    EXPECT_EQ(f->Label6->text(), QStringLiteral("Spacing:\nAutolooping:\nFull Screen:\nDisplay From:"));
    EXPECT_EQ(f->Label18->text(), QStringLiteral("1.0\nOff\nOff\nFirst"));
    ASSERT_EQ(f->Combo2->count(), 41);
    EXPECT_EQ(f->Combo2->itemText(0), "8");
    EXPECT_EQ(f->Combo2->itemText(40), "48");
    EXPECT_EQ(f->Combo2->currentText(), "27");
    EXPECT_EQ(core::settings().ControllerType.toInt(), 11);
    // Configuration 0: the widest text is the right end, the stored width 160.
    EXPECT_EQ(f->HScroll1->Max(), 160);
    EXPECT_EQ(f->HScroll1->Value(), 160);
    const int zoom = platform::roundHalfEven(core::run().LayoutScaleX * 10);
    EXPECT_EQ(f->rtb1->zoom(), std::make_pair(zoom, 10));
    EXPECT_EQ(f->SC1->toolTip(), "Sets Editor And Prompter Screen Color.  Right Click To Edit Color.");
    EXPECT_EQ(f->StartButton->toolTip(), "Start Prompter Display");
    EXPECT_TRUE(f->RunOrderButton->toolTip().isEmpty());
    EXPECT_FALSE(platform::Forms::isLoaded<core::Form11>());
}

TEST_F(CoreFormTest, StartUpWithStoredSettingsFile)
{
    core::Settings& s = core::settings();
    s.AutoLooping = 1;
    s.FullScreenDisplay = 1;
    s.StartAtCurrentLine = 1;
    s.LineSpacingIndex = 30;
    s.EditorFontSize = 50;      // outside the list: it shows no size
    s.DisplayConfiguration = 5; // corrected to 4, then monitor 2 is checked
    s.SuppressDualScreenNotice = 1;
    s.TextWidthSetting = 200;
    s.ColorSlotRed[2] = 10.4;
    s.ColorSlotGreen[2] = 20.5;
    s.ColorSlotBlue[2] = 30.6;
    s.EditorTextColor = 999999999; // beyond 24 bits: kept, drawn white
    s.EditorBackColor = -20;       // drawn black
    ASSERT_TRUE(core::WriteSettingsFile());
    core::resetSettings();

    platform::Screens::setOverride(QList<platform::ScreenInfo>{{1, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}});
    Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(noticesShown, 0);
    EXPECT_EQ(double(core::settings().DisplayConfiguration), 4);
    EXPECT_EQ(f->Label18->text(), QStringLiteral("1.4\nOn\nOn\nCurrent"));
    EXPECT_EQ(f->Combo2->currentIndex(), -1);
    EXPECT_EQ(f->SC1->bcol(), QColor(10, 20, 31));
    EXPECT_EQ(f->SC1->bcolo(), f->SC1->bcol());
    EXPECT_EQ(core::settings().EditorTextColor, 999999999);
    EXPECT_EQ(f->rtb1->SelColor(), std::optional<QColor>(QColor(255, 255, 255)));
    EXPECT_EQ(f->rtb1->BackColor(), QColor(0, 0, 0));
    // One screen with two configured: the message, and the slider keeps the
    // right end it was made with.
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_EQ(platform::Dialogs::shown()[0].title, "Display 2 Not Available");
    EXPECT_EQ(f->HScroll1->Max(), 12);
}

TEST_F(CoreFormTest, TextTypedTheMomentTheEditorAppearsHasTheConfiguredLook)
{
    core::Settings& s = core::settings();
    s.EditorFontName = QStringLiteral("Courier New");
    s.EditorFontSize = 31;
    s.EditorTextColor = 0x00FFFF; // yellow (red in the low byte)
    s.EditorBackColor = 0x800000; // navy
    s.SuppressDualScreenNotice = 1;
    ASSERT_TRUE(core::WriteSettingsFile());
    core::resetSettings();

    // The operator types at the first moment the window takes keys: the
    // first pass of the event loop after it has appeared.
    std::optional<QColor> pageWhenTyped;
    platform::setPumpHook([&] {
        auto* f = platform::Forms::instance<Form1>();
        if (!pageWhenTyped && f && f->isVisible()) {
            pageWhenTyped = f->rtb1->BackColor();
            for (const QChar ch : QStringLiteral("Go")) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(f->rtb1, &press);
            }
        }
        onPump();
    });
    Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(pageWhenTyped.has_value()) << "the window never took keys during its load";
    ASSERT_EQ(f->rtb1->Text(), QStringLiteral("Go"));
    EXPECT_EQ(pageWhenTyped->name(), QStringLiteral("#000080"));
    f->rtb1->select(0, 2);
    EXPECT_EQ(f->rtb1->SelFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(f->rtb1->SelFontSize(), 31);
    EXPECT_EQ(f->rtb1->SelColor().value_or(QColor()).name(), QStringLiteral("#ffff00"));
}

TEST_F(CoreFormTest, NoticeIgnoreTickSuppressesItForGood)
{
    tickIgnore = true;
    loadMainWindow();
    EXPECT_EQ(noticesShown, 1);
    EXPECT_EQ(core::settings().SuppressDualScreenNotice, 1);
    ASSERT_TRUE(Form1::requestExit());
    // Next start-up reads the stored choice and shows no notice.
    core::resetSettings();
    noticesShown = 0;
    loadMainWindow();
    EXPECT_EQ(noticesShown, 0);
}

// The exit: which answers write the settings, save, and end the program.
TEST_F(CoreFormTest, ExitQuestionAnswers)
{
    struct Case {
        const char* what;
        bool changed;
        int answer;     // 6 Yes, 7 No, 2 Cancel
        int saveResult; // SaveFailed left by the save (-1: no save hook)
        bool exits, asked, written, saved;
    };
    const Case cases[] = {
        {"unchanged", false, 7, -1, true, false, true, false},       {"No", true, 7, 0, true, true, true, false},
        {"Cancel", true, 2, 0, false, true, false, false},           {"Yes saved", true, 6, 0, true, true, true, true},
        {"Yes save cancelled", true, 6, 1, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        core::settings().SuppressDualScreenNotice = 1;
        ASSERT_TRUE(core::WriteSettingsFile());
        QFile::remove(settingsFile());
        core::settings().SuppressDualScreenNotice = 0;
        int saves = 0;
        if (c.saveResult >= 0)
            core::services().SaveScript = [&] {
                ++saves;
                EXPECT_TRUE(QFile::exists(settingsFile())) << "settings are written before the save";
                if (c.saveResult == 0)
                    platform::Forms::instance<Form1>()->SaveFailed = 0;
            };
        Form1* f = loadMainWindow();
        f->rtb1->setText("Some script");
        f->ScriptChanged = c.changed ? 1 : 0;
        exitAnswer = c.answer;
        questionsAsked = 0;
        EXPECT_EQ(Form1::requestExit(), c.exits);
        EXPECT_EQ(questionsAsked > 0, c.asked);
        if (c.asked) {
            EXPECT_EQ(core::run().LastAnswer, c.answer);
            EXPECT_EQ(questionShown, QStringList({"Save Text Before Exiting?", "Yes", "No", "Cancel"}));
        }
        EXPECT_EQ(QFile::exists(settingsFile()), c.written);
        EXPECT_EQ(saves > 0, c.saved);
        EXPECT_EQ(platform::Forms::isLoaded<Form1>(), !c.exits);
        if (!c.exits) {
            Form1* still = platform::Forms::instance<Form1>();
            ASSERT_NE(still, nullptr);
            EXPECT_EQ(still->ScriptChanged, 1) << "the next exit asks again";
        }
    }
}

TEST_F(CoreFormTest, ExitWritesTheSettingsStateAndUnloadsEveryWindow)
{
    Form1* f = loadMainWindow();
    core::settings().ScrollSpeed = 77;
    int unloadHooks = 0;
    core::services().Form1UnloadHooks.push_back([&](Form1&) { ++unloadHooks; });
    f->rtb1->setText("");
    f->ScriptChanged = 1; // emptied text: no question
    platform::Forms::load<core::Form17>();
    ASSERT_TRUE(Form1::requestExit());
    EXPECT_EQ(questionsAsked, 0);
    EXPECT_EQ(unloadHooks, 1);
    EXPECT_FALSE(platform::Forms::isLoaded<core::Form17>());
    EXPECT_EQ(readAll(settingsFile()), core::FormatSettingsFile(core::settings()));
}

TEST_F(CoreFormTest, EscapeAnswersTheExitQuestionWithCancel)
{
    Form1* f = loadMainWindow();
    f->rtb1->setText("text");
    f->ScriptChanged = 1;
    exitAnswer = 0; // nobody clicks; the key does
    platform::setPumpHook([] {
        if (auto* q = platform::Forms::instance<core::Form17>(); q && q->isVisible() && core::run().DialogDone == 0) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(q, &esc);
        }
    });
    EXPECT_FALSE(Form1::requestExit());
    EXPECT_EQ(core::run().LastAnswer, 2);
    EXPECT_FALSE(QFile::exists(settingsFile()));
    // A second attempt shows the question again from the first frame.
    platform::setPumpHook([this] { onPump(); });
    exitAnswer = 2;
    auto* q = platform::Forms::instance<core::Form17>();
    ASSERT_NE(q, nullptr);
    q->framesShown = 0;
    EXPECT_FALSE(Form1::requestExit());
    EXPECT_EQ(q->lastFrame, 0);
}

// Monitor 2 decides how narrow the widest editor text must be.
TEST_F(CoreFormTest, CheckSecondMonitor)
{
    using platform::ScreenInfo;
    struct Case {
        const char* what;
        int config;
        QList<ScreenInfo> screens;
        int storedValue;
        int expectMax, expectValue;
        bool message;
    };
    const QRect m1(0, 0, 1920, 1080);
    const Case cases[] = {
        {"config 1 asks no monitor", 1, {{1, m1, m1}}, 200, 160, 200, false},
        {"one monitor", 3, {{1, m1, m1}}, 200, 12, 200, true},
        {"narrow monitor 2 raises the value",
         3,
         {{1, m1, m1}, {2, QRect(1920, 0, 1280, 1024), QRect()}},
         160,
         267,
         267,
         false},
        {"narrow monitor 2 keeps a narrower value",
         3,
         {{1, m1, m1}, {2, QRect(1920, 0, 1280, 1024), QRect()}},
         300,
         267,
         300,
         false},
        {"wide monitor 2", 4, {{1, m1, m1}, {2, QRect(1920, 0, 1920, 1080), QRect()}}, 160, 160, 160, false},
        {"monitor 2 on the left", 3, {{1, m1, m1}, {2, QRect(-800, 0, 800, 600), QRect()}}, 160, 160, 160, false},
        // 400 pixels would need a right end beyond the narrowest setting:
        // the range stays ordered (right end at most the left end, 320).
        {"very narrow monitor 2", 3, {{1, m1, m1}, {2, QRect(1920, 0, 400, 300), QRect()}}, 160, 320, 320, false},
    };
    core::settings().SuppressDualScreenNotice = 1;
    ASSERT_TRUE(core::WriteSettingsFile());
    Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    // The hook is global and the slider calls it whenever its value changes
    // (also after this test's last case), so it owns its counter.
    const auto widthCalls = std::make_shared<int>(0);
    core::services().ApplyTextWidth = [widthCalls](int) { ++*widthCalls; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Dialogs::clearTestState();
        platform::Screens::setOverride(c.screens);
        core::run().LayoutScaleX = 3;
        core::settings().DisplayConfiguration = c.config;
        f->HScroll1->setMax(12);
        ASSERT_TRUE(f->HScroll1->setValue(c.storedValue));
        *widthCalls = 0;
        f->CheckSecondMonitor();
        EXPECT_EQ(f->HScroll1->Max(), c.expectMax);
        EXPECT_EQ(f->HScroll1->Value(), c.expectValue);
        EXPECT_LE(f->HScroll1->Max(), f->HScroll1->Min());
        EXPECT_EQ(platform::Dialogs::shown().size(), c.message ? 1 : 0);
        EXPECT_EQ(*widthCalls > 0, !c.message);
    }
}

// Shadows: dark blue at half the sampled blue, only behind buttons, the
// font size list and the width slider.
TEST_F(CoreFormTest, ShadowsFollowControlKinds)
{
    core::settings().SuppressDualScreenNotice = 1;
    ASSERT_TRUE(core::WriteSettingsFile());
    Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    const QImage& img = f->surface();
    auto shadowAt = [&](QWidget* w, int dx, int dy) {
        // Just below the control's bottom edge, inside every shadow kind.
        const QPoint p(w->x() + 6 + dx, w->y() + w->height() + dy);
        return img.rect().contains(p) ? QColor(img.pixel(p)) : QColor();
    };
    // On the black background every shadow is black: redraw on blue 255.
    f->setWindowState(Qt::WindowNoState);
    f->resize(1200, 900); // room for every control of the 800 x 600 layout
    f->surface().fill(QColor(0, 0, 255));
    f->drawme();
    ASSERT_TRUE(img.rect().contains(f->Combo2->geometry().bottomRight() + QPoint(2, 2)))
        << img.width() << "x" << img.height();
    EXPECT_EQ(shadowAt(f->ExitButton, 0, 0), QColor(0, 0, 128));
    EXPECT_EQ(shadowAt(f->Combo2, 0, 0), QColor(0, 0, 128));
    EXPECT_EQ(shadowAt(f->HScroll1, 0, 0), QColor(0, 0, 128));
    EXPECT_EQ(shadowAt(f->Combo1, 0, 0), QColor(0, 0, 255));
    EXPECT_EQ(shadowAt(f->Label17, 0, 0), QColor(0, 0, 255));
    EXPECT_EQ(shadowAt(f->rtb1, 0, 0), QColor(0, 0, 255));
}

TEST_F(CoreFormTest, LowColourScreenGivesButtonsTheLowColourLook)
{
    core::run().ScreenBitsPerPixel = 8;
    core::settings().SuppressDualScreenNotice = 1;
    ASSERT_TRUE(core::WriteSettingsFile());
    Form1* f = loadMainWindow();
    const auto buttons = f->allButtons();
    ASSERT_EQ(buttons.size(), 57u);
    int low = 0;
    for (platform::CB* b : buttons)
        low += b->lowColor() ? 1 : 0;
    EXPECT_EQ(low, 56);
    EXPECT_FALSE(f->RecentFiles->lowColor());
}

// The window's controls stand where the layout puts them.
TEST_F(CoreFormTest, ControlsPlacedByTheLayout)
{
    core::settings().SuppressDualScreenNotice = 1;
    ASSERT_TRUE(core::WriteSettingsFile());
    Form1* f = loadMainWindow();
    const double sx = core::run().LayoutScaleX, sy = core::run().LayoutScaleY;
    EXPECT_EQ(f->SC1->geometry(), QRect(int(sx * 11), int(sy * 20), int(sx * 17), int(sy * 19)));
    EXPECT_EQ(f->SC2->x(), f->SC1->x() + f->SC1->width() + 1);
    EXPECT_EQ(f->rtb1->geometry(), QRect(int(sx * 160), int(sy * 8), int(sx * 320), int(sy * 378)));
    EXPECT_EQ(f->Combo1->x() + f->Combo1->width() + 3, f->Combo2->x());
    EXPECT_EQ(f->Label12->x(), int(sx * 252));
}

// The load and the exit question pump events; an exit request arriving then
// is refused instead of destroying the window under the running handler.
TEST_F(CoreFormTest, ExitRequestsWhileLoadingOrAskingAreRefused)
{
    int nested = -1;
    platform::setPumpHook([&] {
        if (auto* n = platform::Forms::instance<core::Form11>(); n && n->isVisible() && nested < 0)
            nested = Form1::requestExit() ? 1 : 0;
        onPump();
    });
    Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(nested, 0) << "exit during start-up";
    EXPECT_TRUE(platform::Forms::isLoaded<Form1>());
    EXPECT_TRUE(f->isVisible());

    f->rtb1->setText("text");
    f->ScriptChanged = 1;
    exitAnswer = 7;
    nested = -1;
    platform::setPumpHook([&] {
        if (auto* q = platform::Forms::instance<core::Form17>();
            q && q->isVisible() && core::run().DialogDone == 0 && nested < 0)
            nested = Form1::requestExit() ? 1 : 0;
        onPump();
    });
    EXPECT_TRUE(Form1::requestExit());
    EXPECT_EQ(nested, 0) << "exit while the question is open";
    EXPECT_EQ(questionsAsked, 1);
    EXPECT_FALSE(platform::Forms::isLoaded<Form1>());
}

// Neither small window can be closed from the desktop into a hidden wait:
// the notice stays until OK, the exit question takes the close as Cancel.
TEST_F(CoreFormTest, DesktopCloseNeverHidesAWaitingSmallWindow)
{
    bool noticeStayed = false;
    platform::setPumpHook([&] {
        if (auto* n = platform::Forms::instance<core::Form11>(); n && n->isVisible() && !noticeStayed) {
            n->close();
            noticeStayed = n->isVisible();
        }
        onPump();
    });
    Form1* f = loadMainWindow();
    EXPECT_TRUE(noticeStayed);
    EXPECT_EQ(noticesShown, 1);

    f->rtb1->setText("text");
    f->ScriptChanged = 1;
    exitAnswer = 0; // nobody clicks
    platform::setPumpHook([] {
        if (auto* q = platform::Forms::instance<core::Form17>(); q && q->isVisible() && core::run().DialogDone == 0)
            q->close();
    });
    EXPECT_FALSE(Form1::requestExit());
    EXPECT_EQ(core::run().LastAnswer, 2);
    EXPECT_FALSE(QFile::exists(settingsFile()));
}
