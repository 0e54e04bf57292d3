/*
 * Tests the set-up dialog's value rules without any widgets. applyStep changes one setting for one
 * button click, readoutOf names the read-out that button feeds, readoutText renders a read-out
 * from the stored settings, and applyOpeningCorrections normalises values when the dialog opens. A
 * table of single clicks drives most checks, with get and set routing each button to the one
 * settings field it changes. The other tests pin down the spacing text, the display-configuration
 * cycle, read-outs of values no click produces, and the opening corrections.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "setup/SetupRules.h"

using setup::Readout;
using setup::SettingButton;

namespace {

// One click of a setting button from a starting value: the value it leaves
// and the text its read-out then shows.
struct StepCase {
    // Passed to SCOPED_TRACE, so a failing row is reported by this name among the many rows the
    // loop runs.
    const char* name;
    SettingButton button;
    double before;
    double after;
    const char* readout;
};

// Reads back the field a button changes; each minus and plus pair shares one field, and a button
// not listed reads as 0.
double get(const core::Settings& s, SettingButton b)
{
    // Each case returns, so there is no fall-through between fields.
    switch (b) {
    case SettingButton::SpacingMinus:
    case SettingButton::SpacingPlus: return s.LineSpacingIndex;
    case SettingButton::AutoLooping: return s.AutoLooping;
    case SettingButton::FullScreen: return s.FullScreenDisplay;
    case SettingButton::FirstLine: return s.StartAtCurrentLine;
    case SettingButton::Turbo: return s.TurboMode;
    case SettingButton::SpeedControl: return s.FullRangeSpeedControl;
    case SettingButton::DisplayConfig: return s.DisplayConfiguration;
    case SettingButton::Offset1Minus:
    case SettingButton::Offset1Plus: return s.OperatorXOffset;
    case SettingButton::Offset2Minus:
    case SettingButton::Offset2Plus: return s.PrompterXOffset;
    case SettingButton::Timed: return s.TimedDisplay;
    case SettingButton::DeadZone: return s.DeadZoneSize;
    case SettingButton::RetainFont: return s.RetainFontOnPaste;
    }
    return 0;
}

// The mirror of get: int fields take int(v), which truncates, while the others are assigned the
// double as it stands.
void set(core::Settings& s, SettingButton b, double v)
{
    switch (b) {
    case SettingButton::SpacingMinus:
    case SettingButton::SpacingPlus: s.LineSpacingIndex = v; break;
    case SettingButton::AutoLooping: s.AutoLooping = int(v); break;
    case SettingButton::FullScreen: s.FullScreenDisplay = v; break;
    case SettingButton::FirstLine: s.StartAtCurrentLine = v; break;
    case SettingButton::Turbo: s.TurboMode = int(v); break;
    case SettingButton::SpeedControl: s.FullRangeSpeedControl = int(v); break;
    case SettingButton::DisplayConfig: s.DisplayConfiguration = v; break;
    case SettingButton::Offset1Minus:
    case SettingButton::Offset1Plus: s.OperatorXOffset = int(v); break;
    case SettingButton::Offset2Minus:
    case SettingButton::Offset2Plus: s.PrompterXOffset = int(v); break;
    case SettingButton::Timed: s.TimedDisplay = int(v); break;
    case SettingButton::DeadZone: s.DeadZoneSize = int(v); break;
    case SettingButton::RetainFont: s.RetainFontOnPaste = int(v); break;
    }
}

// Spacing rows imply the index-to-text map: 1 to 25 read .75 to .99 (.74 plus index/100, so 25
// gives .99), 26 reads 1.0, and 27 to 36 read 1.1 to 2.0 in tenths. Minus stops at 1 and lifts 0
// to 1; plus stops at 36. Two-state toggles go to 0 from any value but 0. Display configuration
// steps 0, 1, 3, 4, 5, 0, and any other value goes to 0. Offsets move one pixel within -5000 to
// 5000. Dead zone steps 0, 1, 2, 0.
const StepCase kSteps[] = {
    {"spacing minus at floor", SettingButton::SpacingMinus, 1, 1, ".75"},
    {"spacing minus from 0 raised", SettingButton::SpacingMinus, 0, 1, ".75"},
    {"spacing minus to 1.0", SettingButton::SpacingMinus, 27, 26, "1.0"},
    {"spacing minus to .99", SettingButton::SpacingMinus, 26, 25, ".99"},
    {"spacing plus at ceiling", SettingButton::SpacingPlus, 36, 36, "2.0"},
    {"spacing plus to 1.1", SettingButton::SpacingPlus, 26, 27, "1.1"},
    {"spacing plus to 1.9", SettingButton::SpacingPlus, 34, 35, "1.9"},
    {"spacing plus to 2.0", SettingButton::SpacingPlus, 35, 36, "2.0"},
    {"looping on", SettingButton::AutoLooping, 0, 1, "Auto Looping On"},
    {"looping wraps", SettingButton::AutoLooping, 1, 0, "Auto Looping Off"},
    {"looping from -1", SettingButton::AutoLooping, -1, 0, "Auto Looping Off"},
    {"looping from 5", SettingButton::AutoLooping, 5, 0, "Auto Looping Off"},
    {"full screen on", SettingButton::FullScreen, 0, 1, "Display Full Screen"},
    {"full screen wraps", SettingButton::FullScreen, 1, 0, "Display With Controls"},
    {"full screen from 2", SettingButton::FullScreen, 2, 0, "Display With Controls"},
    {"first line current", SettingButton::FirstLine, 0, 1, "Start At Current Line"},
    {"first line wraps", SettingButton::FirstLine, 1, 0, "Start At First Line"},
    {"turbo on", SettingButton::Turbo, 0, 1, "Turbo On, Rougher Scroll"},
    {"turbo off from any", SettingButton::Turbo, 7, 0, "Turbo Off, Smooth Scroll"},
    {"full range on", SettingButton::SpeedControl, 0, 1, "Full Range"},
    {"split range back", SettingButton::SpeedControl, 1, 0, "Split Range (Recommended)"},
    {"display 0 to 1", SettingButton::DisplayConfig, 0, 1, "One Display, Mirrored L-R"},
    {"display 1 skips 2", SettingButton::DisplayConfig, 1, 3, "Two Displays, Non-Mirrored"},
    {"display 3 to 4", SettingButton::DisplayConfig, 3, 4, "Two Displays, Mirrored L-R"},
    {"display 4 to 5", SettingButton::DisplayConfig, 4, 5, "Automatic Configuration"},
    {"display 5 wraps", SettingButton::DisplayConfig, 5, 0, "One Display"},
    {"display 9 wraps", SettingButton::DisplayConfig, 9, 0, "One Display"},
    {"display -1 to 0", SettingButton::DisplayConfig, -1, 0, "One Display"},
    {"offset1 minus", SettingButton::Offset1Minus, -11, -12, "Operator X Offset: -12 Pixels"},
    {"offset1 minus floor", SettingButton::Offset1Minus, -5000, -5000, "Operator X Offset: -5000 Pixels"},
    {"offset1 plus ceiling", SettingButton::Offset1Plus, 5000, 5000, "Operator X Offset: 5000 Pixels"},
    {"offset1 plus to 0", SettingButton::Offset1Plus, -1, 0, "Operator X Offset: 0 Pixels"},
    {"offset2 minus floor", SettingButton::Offset2Minus, -5000, -5000, "Prompter X Offset: -5000 Pixels"},
    {"offset2 plus", SettingButton::Offset2Plus, 41, 42, "Prompter X Offset: 42 Pixels"},
    {"offset2 plus ceiling", SettingButton::Offset2Plus, 5000, 5000, "Prompter X Offset: 5000 Pixels"},
    {"timed on", SettingButton::Timed, 0, 1, "Timed Display On"},
    {"timed off", SettingButton::Timed, 3, 0, "Timed Display Off"},
    {"dead zone medium", SettingButton::DeadZone, 0, 1, "Medium"},
    {"dead zone large", SettingButton::DeadZone, 1, 2, "Large"},
    {"dead zone wraps", SettingButton::DeadZone, 2, 0, "Small"},
    {"dead zone from -5", SettingButton::DeadZone, -5, 0, "Small"},
    {"dead zone from 9", SettingButton::DeadZone, 9, 0, "Small"},
    {"retain font yes", SettingButton::RetainFont, 0, 1, "Yes"},
    {"retain font wraps", SettingButton::RetainFont, 1, 0, "No"},
};

} // namespace

// One table row per pass: each click is checked both for the value it leaves and for the text of
// the read-out it feeds.
TEST(SetupRules, EachButtonWrapsClampsAndRewritesItsReadout)
{
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.name);
        // A new Settings per row keeps earlier rows from leaking in; every field but the one set
        // keeps its default.
        core::Settings s;
        set(s, c.button, c.before);
        // Exactly one click from the row's starting value.
        setup::applyStep(s, c.button);
        // Exact double comparison holds because each expected value is a whole number.
        EXPECT_EQ(get(s, c.button), c.after);
        // readoutOf picks the read-out tied to the button, so a button wired to the wrong read-out
        // fails here even if its value is right.
        EXPECT_EQ(setup::readoutText(s, setup::readoutOf(c.button)), QString::fromUtf8(c.readout));
    }
}

// The spacing text must follow the index on every click, whatever it held before.
TEST(SetupRules, SpacingButtonsKeepTheTextInStepWithTheIndex)
{
    core::Settings s;
    s.LineSpacingIndex = 10;
    // A text the index could never give, so a step that left the text alone would show here.
    s.LineSpacingText = QStringLiteral("stale");
    // Index 10 becomes 11, which reads .74 + 0.11 = .85.
    setup::applyStep(s, SettingButton::SpacingPlus);
    EXPECT_EQ(s.LineSpacingText, QStringLiteral(".85"));
    // Back to 10, which reads .84, so the minus button also rewrites the text.
    setup::applyStep(s, SettingButton::SpacingMinus);
    EXPECT_EQ(s.LineSpacingText, QStringLiteral(".84"));
}

// Six clicks from 0 go round the whole cycle once and one step beyond, showing that 2 is never
// reached by stepping.
TEST(SetupRules, DisplayCycleNeverRestsOnTwo)
{
    core::Settings s;
    s.DisplayConfiguration = 0;
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        setup::applyStep(s, SettingButton::DisplayConfig);
        // The field converts to double and is then cut to int for the list.
        seen.push_back(int(double(s.DisplayConfiguration)));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 4, 5, 0, 1}));
}

// Read-outs of stored values that no single click produces, such as values from older settings or
// edited by hand.
TEST(SetupRules, ReadoutsOfStoredValues)
{
    struct {
        Readout r;
        double v;
        const char* text;
    } cases[] = {
        {Readout::Spacing, 0, "2.0"},
        {Readout::Spacing, 1, ".75"},
        {Readout::Spacing, 25, ".99"},
        {Readout::Spacing, 26, "1.0"},
        {Readout::Spacing, 36, "2.0"},
        {Readout::AutoLooping, -1, "Auto Looping On"},
        {Readout::FullScreen, 2, "Display Full Screen"},
        {Readout::Controller, 10, "USB Hand Controller"},
        {Readout::Controller, 12, "USB Foot Controller"},
        {Readout::Controller, 21, "RF Wireless Controller"},
        {Readout::Controller, 20, "No USB Controller"},
        {Readout::Controller, 11, "No USB Controller"},
        {Readout::Controller, 0, "No USB Controller"},
        {Readout::DisplayConfig, 6, ""},
        {Readout::DisplayConfig, -1, ""},
        {Readout::DeadZone, 3, "Small"},
        {Readout::OperatorOffset, -25, "Operator X Offset: -25 Pixels"},
        {Readout::PrompterOffset, 0, "Prompter X Offset: 0 Pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        core::Settings s;
        // Only the field a read-out shows is set; the rest keep their defaults.
        switch (c.r) {
        case Readout::Spacing: s.LineSpacingIndex = c.v; break;
        case Readout::AutoLooping: s.AutoLooping = int(c.v); break;
        case Readout::FullScreen: s.FullScreenDisplay = c.v; break;
        case Readout::Controller: s.ControllerType = c.v; break;
        case Readout::DisplayConfig: s.DisplayConfiguration = c.v; break;
        case Readout::DeadZone: s.DeadZoneSize = int(c.v); break;
        case Readout::OperatorOffset: s.OperatorXOffset = int(c.v); break;
        case Readout::PrompterOffset: s.PrompterXOffset = int(c.v); break;
        // Read-outs not listed here leave the settings at their defaults; no row in the table uses
        // them.
        default: break;
        }
        EXPECT_EQ(setup::readoutText(s, c.r), QString::fromUtf8(c.text));
    }
}

// Opening corrections move a stored 2 on to 3, bring a dead zone outside 0 to 2 back to 0, and
// rebuild the spacing text from the index, so index 0 gives 2.0.
TEST(SetupRules, OpeningCorrections)
{
    core::Settings s;
    s.DisplayConfiguration = 2;
    s.DeadZoneSize = -1;
    s.LineSpacingIndex = 0;
    setup::applyOpeningCorrections(s);
    EXPECT_EQ(double(s.DisplayConfiguration), 3);
    EXPECT_EQ(s.DeadZoneSize, 0);
    EXPECT_EQ(s.LineSpacingText, QStringLiteral("2.0"));

    // Out-of-range configurations are left for the user to step away from.
    s.DisplayConfiguration = 6;
    // Unlike configuration 6, an out-of-range dead zone of 3 is still reset to 0 on opening.
    s.DeadZoneSize = 3;
    setup::applyOpeningCorrections(s);
    EXPECT_EQ(double(s.DisplayConfiguration), 6);
    EXPECT_EQ(s.DeadZoneSize, 0);
}
