/*
 * Checks the display settings window Form8 against core::settings(). Each test opens a Fresh
 * scope, loads the window through platform::Forms, drives its buttons, then reads both the setting
 * fields and the labels that echo them. Opening must repair stored values it cannot show before
 * filling the readouts, and each click must update the setting and its label together. The
 * hold-to-repeat offset buttons are timed by a ScopedFakeClock in seconds since midnight, with
 * Timer1_Timer called by hand or left to the real timer, so repeat onset, the -5000 limit and the
 * midnight wrap can be traced. Warnings are read back from platform::Dialogs::shown().
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "SetupTestUtil.h"
#include "TestSupport.h"
#include "setup/Form8.h"

using setup::Form8;
using setuptest::Fresh;

TEST(Form8, OpeningMendsWhatItCannotShowAndFillsEveryReadout)
{
    Fresh fresh;
    core::Settings& s = core::settings();
    s.DisplayConfiguration = 2;
    s.DeadZoneSize = 3;
    s.LineSpacingIndex = 0;
    s.ControllerType = 20;
    s.FullScreenDisplay = 2;
    s.OperatorXOffset = -25;
    Form8* f = platform::Forms::load<Form8>();
    ASSERT_NE(f, nullptr);

    // The load itself stores configuration 2 back as 3, before any click, and the label names 3.
    EXPECT_EQ(double(s.DisplayConfiguration), 3);
    EXPECT_EQ(f->Label31->text(), QStringLiteral("Two Displays, Non-Mirrored"));
    // Dead zone 3 falls back to 0, whose readout is Small.
    EXPECT_EQ(s.DeadZoneSize, 0);
    EXPECT_EQ(f->Label39->text(), QStringLiteral("Small"));
    // Index 0 yields the line spacing text 2.0, written into the settings and not only into the
    // label.
    EXPECT_EQ(s.LineSpacingText, QStringLiteral("2.0"));
    EXPECT_EQ(f->Label3->text(), QStringLiteral("2.0"));
    // Controller type 20 reads as no USB controller; full-screen value 2 still reads as full
    // screen.
    EXPECT_EQ(f->Label27->text(), QStringLiteral("No USB Controller"));
    EXPECT_EQ(f->Label11->text(), QStringLiteral("Display Full Screen"));
    EXPECT_EQ(f->Label43->text(), QStringLiteral("Operator X Offset: -25 Pixels"));
    EXPECT_EQ(f->Label48->text(), QStringLiteral("Prompter X Offset: 0 Pixels"));
    EXPECT_EQ(f->Label50->text(), QStringLiteral("No"));
    EXPECT_EQ(f->Label1->text(), QStringLiteral(" Current Setting:"));
}

TEST(Form8, UnnamedDisplayConfigurationIsShownEmptyAndLeftAlone)
{
    Fresh fresh;
    // 6 has no name: the load neither changes it nor writes a label, yet one Mirrordisplay click
    // from it lands on 0.
    core::settings().DisplayConfiguration = 6;
    Form8* f = platform::Forms::load<Form8>();
    EXPECT_EQ(double(core::settings().DisplayConfiguration), 6);
    EXPECT_TRUE(f->Label31->text().isEmpty());
    setuptest::click(f->Mirrordisplay);
    EXPECT_EQ(double(core::settings().DisplayConfiguration), 0);
    EXPECT_EQ(f->Label31->text(), QStringLiteral("One Display"));
}

TEST(Form8, FixedPixelLayout)
{
    Fresh fresh;
    Form8* f = platform::Forms::load<Form8>();
    EXPECT_EQ(f->width(), 619);
    EXPECT_EQ(f->height(), 627);
    // At the default colour depth none of the buttons from buttons() takes the low-colour look.
    const auto b = f->buttons();
    EXPECT_EQ(f->SetDisplayDefaults->geometry(), QRect(15, 68, 201, 36));
    EXPECT_EQ(f->ExitButton->geometry(), QRect(15, 572, 201, 36));
    EXPECT_EQ(f->Offset1P->geometry(), QRect(115, 392, 101, 36));
    EXPECT_EQ(f->Label43->geometry(), QRect(364, 402, 261, 25));
    EXPECT_EQ(f->Label46->geometry(), QRect(220, 402, 137, 25));
    for (platform::CB* c : b)
        EXPECT_FALSE(c->lowColor());
}

TEST(Form8, LowColourScreenGivesEveryButtonTheLowColourLook)
{
    Fresh fresh;
    // Eight bits per pixel, set before the load, is what switches every button to the low-colour
    // look.
    core::run().ScreenBitsPerPixel = 8;
    Form8* f = platform::Forms::load<Form8>();
    for (platform::CB* c : f->buttons())
        EXPECT_TRUE(c->lowColor()) << c->objectName().toStdString();
}

TEST(Form8, ClicksChangeTheSettingAndItsReadoutAtOnce)
{
    Fresh fresh;
    Form8* f = platform::Forms::load<Form8>();
    core::Settings& s = core::settings();
    struct {
        platform::CB* button;
        QLabel* label;
        const char* text;
    } cases[] = {
        {f->SetLineSpacing2, f->Label3, "1.1"},
        {f->AutomaticLooping, f->Label7, "Auto Looping On"},
        {f->FullScreenMode, f->Label11, "Display Full Screen"},
        {f->FirstDisplayLine, f->Label15, "Start At Current Line"},
        {f->ScrollerTurbo, f->Label19, "Turbo On, Rougher Scroll"},
        {f->ScrollSpeedControl, f->Label23, "Full Range"},
        {f->Mirrordisplay, f->Label31, "One Display, Mirrored L-R"},
        {f->Offset1M, f->Label43, "Operator X Offset: -1 Pixels"},
        {f->Offset2P, f->Label48, "Prompter X Offset: 1 Pixels"},
        {f->TimedDisplay, f->Label35, "Timed Display On"},
        {f->DeadZoneSize, f->Label39, "Medium"},
        {f->RetainFont, f->Label50, "Yes"},
    };
    // The cases run in order on one window, so each click starts from the state the earlier ones
    // left; one click on each gives the listed readout starting from the Fresh defaults.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setuptest::click(c.button);
        EXPECT_EQ(c.label->text(), QString::fromUtf8(c.text));
    }
    // The clicks reach the settings as well as the labels: one Offset1M step gives -1 and one
    // turbo click sets TurboMode to 1.
    EXPECT_EQ(s.LineSpacingText, QStringLiteral("1.1"));
    EXPECT_EQ(s.TurboMode, 1);
    EXPECT_EQ(s.OperatorXOffset, -1);
}

TEST(Form8, TurboWarnsOnlyWhenSwitchedOnSpeedModeWarnsBothWays)
{
    Fresh fresh;
    Form8* f = platform::Forms::load<Form8>();
    // Turbo goes on then off, and speed control goes one way then back: four clicks but only three
    // notices, because switching turbo off shows nothing.
    setuptest::click(f->ScrollerTurbo);
    setuptest::click(f->ScrollerTurbo);
    setuptest::click(f->ScrollSpeedControl);
    setuptest::click(f->ScrollSpeedControl);
    ASSERT_EQ(setuptest::shownTitles(),
              (QStringList{"Select Turbo Mode", "Switching to Full Range Mode", "Switching to Split Range Mode"}));
    EXPECT_EQ(platform::Dialogs::shown()[0].icon, platform::Dialogs::Icon::Information);
    EXPECT_TRUE(platform::Dialogs::shown()[0].text.contains("\r\nHowever, it also reduces"));
    // Both toggles end where they began.
    EXPECT_EQ(core::settings().TurboMode, 0);
    EXPECT_EQ(f->Label23->text(), QStringLiteral("Split Range (Recommended)"));
}

TEST(Form8, HeldOffsetButtonRepeatsFromTheNextHalfSecond)
{
    Fresh fresh;
    testsupport::ScopedFakeClock clock;
    // The press stores this rounded to a whole second, 36000, and repeating starts half a second
    // later, at 36000.5.
    clock.clock.midnightOffset = 36000.4; // pressed at 10:00:00.4
    Form8* f = platform::Forms::load<Form8>();
    core::Settings& s = core::settings();

    setuptest::press(f->Offset1P);
    EXPECT_EQ(f->OffsetHoldKind, 2);
    EXPECT_EQ(f->OffsetPressTime, 36000);
    ASSERT_TRUE(f->Timer1->isActive());
    // Timer1 polls every 10 ms while the button is held; hold kind 2 belongs to Offset1P.
    EXPECT_EQ(f->Timer1->interval(), 10);

    // Before the half second nothing repeats.
    clock.clock.advanceSeconds(0.05);
    // 36000.45 is still before 36000.5, so hand-driven ticks change nothing.
    for (int i = 0; i < 5; ++i)
        f->Timer1_Timer();
    EXPECT_EQ(s.OperatorXOffset, 0);

    // From the half second on, one pixel per tick of the real timer.
    clock.clock.advanceSeconds(0.1);
    // At 36000.55 the real timer adds one pixel per tick; waiting for three shows that it keeps
    // repeating.
    EXPECT_TRUE(testsupport::waitUntil([&] { return s.OperatorXOffset >= 3; })) << s.OperatorXOffset;

    // Release: the timer stops and the click adds its own step.
    const int held = s.OperatorXOffset;
    setuptest::release(f->Offset1P);
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->OffsetHoldKind, 0);
    // Release stops Timer1 and clears the hold kind, and it still applies the ordinary click step
    // on top of the held ones.
    EXPECT_EQ(s.OperatorXOffset, held + 1);
    EXPECT_EQ(f->Label43->text(), QStringLiteral("Operator X Offset: %1 Pixels").arg(held + 1));
}

TEST(Form8, QuickClickMovesOnePixelAndHoldNeverPassesTheLimit)
{
    Fresh fresh;
    testsupport::ScopedFakeClock clock;
    clock.clock.midnightOffset = 36000.6; // rounds to 36001: repeats from 36001.5
    Form8* f = platform::Forms::load<Form8>();
    core::Settings& s = core::settings();
    setuptest::press(f->Offset2M);
    clock.clock.advanceSeconds(0.8); // 36001.4
    f->Timer1_Timer();
    setuptest::release(f->Offset2M);
    // At 36001.4 the tick is still before the repeat point, so only the click on release moves the
    // offset.
    EXPECT_EQ(s.PrompterXOffset, -1);

    s.PrompterXOffset = -4999;
    setuptest::press(f->Offset2M);
    clock.clock.advanceSeconds(1.0);
    for (int i = 0; i < 5; ++i)
        f->Timer1_Timer();
    // Starting from -4999, five ticks past the repeat point stop at -5000 and go no further.
    EXPECT_EQ(s.PrompterXOffset, -5000);
    EXPECT_EQ(f->Label48->text(), QStringLiteral("Prompter X Offset: -5000 Pixels"));
    setuptest::release(f->Offset2M);

    // Held across midnight: the time of day starts again below the press.
    clock.clock.midnightOffset = 86399.6 - clock.clock.now / 1e7;
    // The offset above puts the time of day at the press at 86399.6, stored as 86400. One second
    // later it reads 0.6, below the press time, and the tick must not treat that as a long hold.
    s.PrompterXOffset = 0;
    setuptest::press(f->Offset2P);
    clock.clock.advanceSeconds(1.0); // 00:00:00.6
    f->Timer1_Timer();
    // There is no release here, so no click step is added and the offset stays 0.
    EXPECT_EQ(s.PrompterXOffset, 0);
}

TEST(Form8, EscAnywhereClosesLikeExit)
{
    Fresh fresh;
    // Esc unloads the dialog through a queued call: hold it only weakly.
    const QPointer<Form8> f = platform::Forms::load<Form8>();
    f->show();
    // DialogDone is cleared first so that the 1 afterwards can only come from the Esc.
    core::run().DialogDone = 0;
    setuptest::pressEsc(f->DeadZoneSize);
    EXPECT_EQ(core::run().DialogDone, 1);
    EXPECT_TRUE(!f || !f->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(platform::Forms::isLoaded<Form8>());
}
