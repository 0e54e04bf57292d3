/*
 * Checks ClsAppearanceEffects, whose getters and setters switch the desktop's appearance effects,
 * and the text-smoothing helpers that follow its font-smoothing state. The state is not held in
 * the object, so a fresh instance sees a change at once. Setting run().Appearance.Refuse makes
 * each operation fail and call EffectSettingError instead. Most tests flip a switch, read it back
 * and restore it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/ClsAppearanceEffects.h"
#include "core/RunValues.h"

using namespace core;

namespace {

class AppearanceTest : public ::testing::Test {
protected:
    // Run values are reset on both sides so a Refuse flag left set cannot reach another test.
    void SetUp() override { resetRunValues(); }
    void TearDown() override { resetRunValues(); }
    ClsAppearanceEffects fx;
    int errors = 0;
};

TEST_F(AppearanceTest, SmoothingOffForARunAndRestoredAfterwards)
{
    // What a prompter run does: remember, switch off, restore.
    fx.setFontSmoothingType(2);
    const bool wasOn = fx.FontSmoothing();
    const int type = fx.FontSmoothingType();
    ASSERT_TRUE(wasOn);
    fx.setFontSmoothing(false);
    EXPECT_FALSE(ClsAppearanceEffects().FontSmoothing()); // a fresh instance sees it: nothing is cached
    // With smoothing off the strategy is NoAntialias; type 2 gives PreferAntialias and type 1
    // NoSubpixelAntialias.
    EXPECT_EQ(TextStyleStrategy(), QFont::NoAntialias);
    QImage img(4, 4, QImage::Format_RGB32);
    QPainter p(&img);
    // ApplyTextSmoothing sets the painter's TextAntialiasing hint from the current smoothing
    // state.
    ApplyTextSmoothing(p);
    EXPECT_FALSE(p.testRenderHint(QPainter::TextAntialiasing));

    // Restoring the saved type turns smoothing back on as well.
    fx.setFontSmoothingType(type);
    EXPECT_TRUE(fx.FontSmoothing());
    EXPECT_EQ(fx.FontSmoothingType(), 2);
    EXPECT_EQ(TextStyleStrategy(), QFont::PreferAntialias);
    ApplyTextSmoothing(p);
    EXPECT_TRUE(p.testRenderHint(QPainter::TextAntialiasing));
    fx.setFontSmoothingType(1);
    EXPECT_EQ(TextStyleStrategy(), QFont::NoSubpixelAntialias);
}

TEST_F(AppearanceTest, CompoundSettersSwitchTheirPrerequisiteFirst)
{
    fx.setFontSmoothing(false);
    fx.setFontSmoothingType(0); // a zero type leaves smoothing alone
    EXPECT_FALSE(fx.FontSmoothing());
    EXPECT_EQ(fx.FontSmoothingType(), 0);

    fx.setMenuAnimation(false);
    fx.setMenuFade(false);
    // setMenuFade switches MenuAnimation on first, even when it turns fading off, so animation
    // ends up on.
    EXPECT_TRUE(fx.MenuAnimation());
    EXPECT_FALSE(fx.MenuFade());
}

TEST_F(AppearanceTest, EachSwitchRoundTrips)
{
    using Get = bool (ClsAppearanceEffects::*)() const;
    using Set = void (ClsAppearanceEffects::*)(bool);
    // Pairs of getter and setter member pointers; the index in each failure message names the
    // pair.
    const std::pair<Get, Set> switches[] = {
        {&ClsAppearanceEffects::DropShadows, &ClsAppearanceEffects::setDropShadows},
        {&ClsAppearanceEffects::DragFullWindows, &ClsAppearanceEffects::setDragFullWindows},
        {&ClsAppearanceEffects::FontSmoothing, &ClsAppearanceEffects::setFontSmoothing},
        {&ClsAppearanceEffects::MinRestoreAnimations, &ClsAppearanceEffects::setMinRestoreAnimations},
        {&ClsAppearanceEffects::MenuAnimation, &ClsAppearanceEffects::setMenuAnimation},
        {&ClsAppearanceEffects::CursorShadow, &ClsAppearanceEffects::setCursorShadow},
        {&ClsAppearanceEffects::MenuFade, &ClsAppearanceEffects::setMenuFade},
        {&ClsAppearanceEffects::KeyboardCues, &ClsAppearanceEffects::setKeyboardCues},
        {&ClsAppearanceEffects::UIEffects, &ClsAppearanceEffects::setUIEffects},
    };
    for (size_t i = 0; i < std::size(switches); ++i) {
        const auto [get, set] = switches[i];
        const bool before = (fx.*get)();
        (fx.*set)(!before);
        EXPECT_EQ((fx.*get)(), !before) << i;
        (fx.*set)(before);
        EXPECT_EQ((fx.*get)(), before) << i;
    }
}

TEST_F(AppearanceTest, SendChangeSetsTheFlags)
{
    EXPECT_TRUE(fx.SendChange());
    // With SendChange on, WinIniFlags is 3; turning it off clears the flags to 0, yet the setters
    // still take effect.
    EXPECT_EQ(fx.WinIniFlags, 3);
    fx.setSendChange(false);
    EXPECT_EQ(fx.WinIniFlags, 0);
    fx.setFontSmoothing(false); // still changes the program's own switch
    EXPECT_FALSE(fx.FontSmoothing());
}

TEST_F(AppearanceTest, RefusedOperationsRaiseTheErrorOnce)
{
    fx.EffectSettingError = [this] { ++errors; };
    run().Appearance.Refuse = true;
    // Each refused get or set calls the callback once, and a refused getter answers false or 0.
    EXPECT_FALSE(fx.FontSmoothing());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(fx.FontSmoothingType(), 0);
    EXPECT_EQ(errors, 2);
    fx.setDropShadows(false);
    EXPECT_EQ(errors, 3);
    run().Appearance.Refuse = false;
    EXPECT_TRUE(fx.DropShadows()); // the refused change did not happen
    EXPECT_EQ(errors, 3);
}

} // namespace
