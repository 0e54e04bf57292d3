#pragma once
// Fresh shared state for a display window test: settings, run values and
// preparation reset, a 1920 x 1080 screen, no queued dialog answers.
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/Preparation.h"
#include "platform/Dialogs.h"
#include "platform/Screens.h"

#include <gtest/gtest.h>

namespace dtest {

class DisplayWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        core::resetRunValues();
        core::resetSettings();
        display::resetPreparation();
        platform::Dialogs::clearTestState();
        core::run().ScreenWidthPx = 1920;
        core::run().ScreenHeightPx = 1080;
    }
    void TearDown() override
    {
        platform::Screens::setOverride(std::nullopt);
        platform::Dialogs::clearTestState();
    }
    // A run as the editor starts it on one monitor of 1920 x 1080: layout
    // scale 3 by 2.25, no controller, a slow forward speed on the split range;
    // `configuration` is the display configuration.
    static void runOnOneScreen(int configuration)
    {
        oneScreen();
        core::run().LayoutScaleX = 3.0;
        core::run().LayoutScaleY = 2.25;
        core::settings().DisplayConfiguration = configuration;
        core::settings().ControllerType = 11;
        core::settings().FullRangeSpeedControl = 0;
        core::settings().ScrollSpeed = 60;
    }
    // One monitor of 1920 x 1080.
    static void oneScreen()
    {
        platform::Screens::setOverride(
            QList<platform::ScreenInfo>{{1, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}});
    }
};

} // namespace dtest
