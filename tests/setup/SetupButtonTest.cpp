#include <gtest/gtest.h>

#include <QLabel>

#include "SetupTestUtil.h"
#include "core/Form1.h"
#include "platform/Screens.h"
#include "setup/Form12.h"
#include "setup/Form3.h"
#include "setup/Form8.h"

using setuptest::Fresh;

namespace {
// Runs the editor's Setup button with the given clicks made inside the open
// dialog, then Esc.
void runSetup(core::Form1& f1, std::function<void(setup::Form8&)> inside)
{
    auto watch = testsupport::whenShown<setup::Form8>([inside](setup::Form8& f) {
        EXPECT_EQ(core::run().DialogDone, 0);
        QPointer<setup::Form8> guard(&f);
        if (inside)
            inside(f);
        if (guard && guard->isVisible())
            setuptest::pressEsc(guard->DeadZoneSize);
    });
    setup::SetupButton_Click(f1);
}
} // namespace

TEST(SetupButton, MonitorCheckRunsOnlyWhenTheConfigurationChanged)
{
    Fresh fresh;
    core::Form1 f1;
    core::Settings& s = core::settings();

    // Two displays stored and only one screen: the check, had it run, would
    // report the missing second display. Unchanged (a whole cycle back): no
    // check, read-out rebuilt.
    ASSERT_EQ(platform::Screens::list().size(), 1);
    s.DisplayConfiguration = 3;
    s.AutoLooping = 1;
    runSetup(f1, [](setup::Form8& f) {
        for (int i = 0; i < 5; ++i)
            f.settingClicked(setup::SettingButton::DisplayConfig);
    });
    EXPECT_EQ(core::run().DialogDone, 1);
    EXPECT_FALSE(platform::Forms::isLoaded<setup::Form8>());
    EXPECT_EQ(f1.Label18->text(), QStringLiteral("1.0\nOn\nOff\nFirst"));
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    EXPECT_EQ(double(s.DisplayConfiguration), 3);

    // A stored 2 opens as 3: that counts as a change, and with one screen the
    // check reports the missing second display.
    s.DisplayConfiguration = 2;
    runSetup(f1, {});
    EXPECT_EQ(double(s.DisplayConfiguration), 3);
    EXPECT_EQ(setuptest::shownTitles(), QStringList{"Display 2 Not Available"});
}

// The whole set-up as the operator does it: clicks where the buttons stand,
// through the nested modal dialogs, and Exit.
TEST(SetupButton, RealClicksReachEveryDialog)
{
    Fresh fresh;
    core::Form1 f1;
    core::Settings& s = core::settings();
    s.DisplayConfiguration = 0;
    s.ControllerType = 11;
    s.ColorSlotRed[9] = 1; // screen colour slot 8, the SC8 swatch
    s.ColorSlotGreen[9] = 2;
    s.ColorSlotBlue[9] = 3;

    runSetup(f1, [&](setup::Form8& f) {
        setuptest::clickOnScreen(f.AutomaticLooping);
        EXPECT_EQ(f.Label7->text(), QStringLiteral("Auto Looping On"));
        setuptest::clickOnScreen(f.Mirrordisplay);
        EXPECT_EQ(f.Label31->text(), QStringLiteral("One Display, Mirrored L-R"));

        // The controller dialog: the setup dialog beneath it takes no clicks.
        auto controller = testsupport::whenShown<setup::Form3>([&](setup::Form3& d) {
            setuptest::clickOnScreen(f.TimedDisplay);
            EXPECT_EQ(s.TimedDisplay, 0) << "a click reached the window behind the modal dialog";
            setuptest::clickOnScreen(d.UseRFWirelessController);
        });
        setuptest::clickOnScreen(f.ConfigureController);
        EXPECT_EQ(double(s.ControllerType), 21);
        EXPECT_EQ(core::run().TriggerOrWirelessController, 1);
        EXPECT_EQ(f.Label27->text(), QStringLiteral("RF Wireless Controller"));

        // The editor defaults: a swatch and Save And Exit.
        auto defaults = testsupport::whenShown<setup::Form12>([](setup::Form12& d) {
            setuptest::clickOnScreen(d.SC[7]);
            setuptest::clickOnScreen(d.Save);
        });
        setuptest::clickOnScreen(f.SetDisplayDefaults);
        EXPECT_FALSE(platform::Forms::isLoaded<setup::Form12>());
        EXPECT_EQ(s.EditorBackColor, double(0x030201));

        setuptest::clickOnScreen(f.ExitButton);
    });
    EXPECT_EQ(core::run().DialogDone, 1);
    EXPECT_FALSE(platform::Forms::isLoaded<setup::Form8>());
    EXPECT_EQ(s.AutoLooping, 1);
    EXPECT_EQ(double(s.DisplayConfiguration), 1);
    EXPECT_EQ(f1.Label18->text(), QStringLiteral("1.0\nOn\nOff\nFirst"));
    // A one-monitor configuration needs no second display: no message.
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
}
