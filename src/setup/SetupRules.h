#pragma once
#include <QString>

namespace core {
struct Settings;
}

namespace setup {

// The setting buttons of the prompter setup dialog. Each click applies its
// rule to the shared settings at once; there is no Cancel.
enum class SettingButton {
    SpacingMinus,
    SpacingPlus,
    AutoLooping,
    FullScreen,
    FirstLine,
    Turbo,
    SpeedControl,
    DisplayConfig,
    Offset1Minus,
    Offset1Plus,
    Offset2Minus,
    Offset2Plus,
    Timed,
    DeadZone,
    RetainFont,
};

// The read-out rows of the dialog, one per setting (the two spacing buttons
// share one read-out, as do each pair of offset buttons).
enum class Readout {
    Spacing,
    AutoLooping,
    FullScreen,
    FirstLine,
    Turbo,
    SpeedControl,
    Controller,
    DisplayConfig,
    OperatorOffset,
    PrompterOffset,
    Timed,
    DeadZone,
    RetainFont,
};

// Offsets of the two display windows never pass these.
constexpr int kMaxXOffset = 5000;

// The line-spacing factor as text: 1..25 ".75".. ".99", 26 "1.0",
// 27..35 "1.1".."1.9", anything else "2.0".
QString spacingText(double index);

// Read-out texts of single values.
QString autoLoopingText(double v);
QString fullScreenText(double v);
QString firstLineText(double v);
QString turboText(double v);
QString speedControlText(double v);
QString controllerText(double controllerType);
// Empty for a configuration without a name (the read-out keeps what it had).
QString displayConfigText(double v);
QString operatorOffsetText(int v);
QString prompterOffsetText(int v);
QString timedText(double v);
QString deadZoneText(double v);
QString retainFontText(double v);

// Which read-out a button rewrites.
Readout readoutOf(SettingButton b);

// The read-out text of a row from the present settings; empty where the
// value has no text.
QString readoutText(const core::Settings& s, Readout r);

// Applies a button's rule to the settings (the dialog shows any message
// before calling this for the turbo and speed-control buttons). The spacing
// buttons keep LineSpacingText in step with the index.
void applyStep(core::Settings& s, SettingButton b);

// Corrections the dialog makes when it opens: a retired configuration 2
// becomes 3, a dead-zone size outside 0..2 becomes 0, and the spacing text is
// derived from the index again.
void applyOpeningCorrections(core::Settings& s);

// True when the controller type stands for one of the two controllers that
// act as a mouse (trigger, RF wireless).
bool isTriggerOrWireless(double controllerType);

} // namespace setup
