#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "SetupTestUtil.h"
#include "core/Form1.h"
#include "setup/Form8.h"

using setuptest::Fresh;

namespace {
// Runs the editor's Setup button with the given clicks made inside the open
// dialog, then Esc.
void runSetup(core::Form1& f1, std::function<void(setup::Form8&)> inside)
{
    // The dialog's load pumps events once, so act a little later, once it is shown.
    QTimer::singleShot(50, [inside] {
        setup::Form8* f = platform::Forms::instance<setup::Form8>();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(core::run().DialogDone, 0);
        if (inside)
            inside(*f);
        setuptest::pressEsc(f);
    });
    setup::SetupButton_Click(f1);
}
} // namespace

TEST(SetupButton, MonitorCheckRunsOnlyWhenTheConfigurationChanged)
{
    Fresh fresh;
    core::Form1 f1;
    core::Settings& s = core::settings();

    // Unchanged (also after a whole cycle back): no check, read-out rebuilt.
    s.DisplayConfiguration = 0;
    s.AutoLooping = 1;
    runSetup(f1, [](setup::Form8& f) {
        for (int i = 0; i < 5; ++i)
            f.settingClicked(setup::SettingButton::DisplayConfig);
    });
    EXPECT_EQ(core::run().DialogDone, 1);
    EXPECT_FALSE(platform::Forms::isLoaded<setup::Form8>());
    EXPECT_EQ(f1.Label18->text(), QStringLiteral("1.0\n\rOn\n\rOff\n\rFirst\n\r"));
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());

    // A stored 2 opens as 3: that counts as a change, and with one screen the
    // check reports the missing second display.
    s.DisplayConfiguration = 2;
    runSetup(f1, {});
    EXPECT_EQ(double(s.DisplayConfiguration), 3);
    EXPECT_EQ(setuptest::shownTitles(), QStringList{"Display 2 Not Available"});
}
