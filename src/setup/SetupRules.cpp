/*
 * Turns the setup dialog's stored values into read-out texts and applies each setting button's
 * rule to the shared core::Settings. A click goes through applyStep, which changes the field in
 * place. readoutOf then names the row that click affects, and readoutText rebuilds that row's text
 * from the present settings. The dialog calls applyOpeningCorrections when it opens, so that the
 * values it shows match the cycles applyStep keeps. Every function here works only on its
 * arguments; none of them keeps state of its own.
 */
#include "setup/SetupRules.h"

#include "core/Settings.h"
#include "core/SettingsFile.h"

#include <algorithm>
#include <cmath>

namespace setup {

QString spacingText(double index) { return core::LineSpacingTextFor(index); }

// Each of these two-state texts treats any non-zero value as on, so a stored 2 or -1 reads the
// same as 1.
QString autoLoopingText(double v)
{
    return v != 0 ? QStringLiteral("Auto Looping On") : QStringLiteral("Auto Looping Off");
}

QString fullScreenText(double v)
{
    return v != 0 ? QStringLiteral("Display Full Screen") : QStringLiteral("Display With Controls");
}

QString firstLineText(double v)
{
    return v != 0 ? QStringLiteral("Start At Current Line") : QStringLiteral("Start At First Line");
}

QString turboText(double v)
{
    return v != 0 ? QStringLiteral("Turbo On, Rougher Scroll") : QStringLiteral("Turbo Off, Smooth Scroll");
}

QString speedControlText(double v)
{
    return v != 0 ? QStringLiteral("Full Range") : QStringLiteral("Split Range (Recommended)");
}

QString controllerText(double t)
{
    // Types are compared exactly; 20, which isTriggerOrWireless also counts, falls through with
    // any other value to No USB Controller.
    if (t == 10)
        return QStringLiteral("USB Hand Controller");
    if (t == 12)
        return QStringLiteral("USB Foot Controller");
    if (t == 21)
        return QStringLiteral("RF Wireless Controller");
    return QStringLiteral("No USB Controller");
}

QString displayConfigText(double v)
{
    // Value 2 has no branch, matching applyStep and applyOpeningCorrections, which both move 2 on
    // to 3; 2 and anything above 5 give the empty string.
    if (v == 0)
        return QStringLiteral("One Display");
    if (v == 1)
        return QStringLiteral("One Display, Mirrored L-R");
    if (v == 3)
        return QStringLiteral("Two Displays, Non-Mirrored");
    if (v == 4)
        return QStringLiteral("Two Displays, Mirrored L-R");
    if (v == 5)
        return QStringLiteral("Automatic Configuration");
    return {};
}

// %1 takes the int as it is, so -12 gives "Operator X Offset: -12 Pixels".
QString operatorOffsetText(int v) { return QStringLiteral("Operator X Offset: %1 Pixels").arg(v); }

QString prompterOffsetText(int v) { return QStringLiteral("Prompter X Offset: %1 Pixels").arg(v); }

QString timedText(double v)
{
    return v != 0 ? QStringLiteral("Timed Display On") : QStringLiteral("Timed Display Off");
}

QString deadZoneText(double v)
{
    // Any value other than 1 or 2, negatives included, reads Small, the same as 0, which the
    // dead-zone rules reset such values to.
    if (v == 1)
        return QStringLiteral("Medium");
    if (v == 2)
        return QStringLiteral("Large");
    return QStringLiteral("Small");
}

QString retainFontText(double v) { return v != 0 ? QStringLiteral("Yes") : QStringLiteral("No"); }

Readout readoutOf(SettingButton b)
{
    // No case here yields Readout::Controller.
    switch (b) {
    case SettingButton::SpacingMinus:
    case SettingButton::SpacingPlus: return Readout::Spacing;
    case SettingButton::AutoLooping: return Readout::AutoLooping;
    case SettingButton::FullScreen: return Readout::FullScreen;
    case SettingButton::FirstLine: return Readout::FirstLine;
    case SettingButton::Turbo: return Readout::Turbo;
    case SettingButton::SpeedControl: return Readout::SpeedControl;
    case SettingButton::DisplayConfig: return Readout::DisplayConfig;
    case SettingButton::Offset1Minus:
    case SettingButton::Offset1Plus: return Readout::OperatorOffset;
    case SettingButton::Offset2Minus:
    case SettingButton::Offset2Plus: return Readout::PrompterOffset;
    case SettingButton::Timed: return Readout::Timed;
    case SettingButton::DeadZone: return Readout::DeadZone;
    case SettingButton::RetainFont: return Readout::RetainFont;
    }
    // Reached only for a value outside the enumerators.
    return Readout::Spacing;
}

QString readoutText(const core::Settings& s, Readout r)
{
    // A value a text function has no name for comes back as that function's fallback text; only
    // the display configuration gives an empty string.
    switch (r) {
    case Readout::Spacing: return spacingText(s.LineSpacingIndex);
    case Readout::AutoLooping: return autoLoopingText(s.AutoLooping);
    case Readout::FullScreen: return fullScreenText(s.FullScreenDisplay);
    case Readout::FirstLine: return firstLineText(s.StartAtCurrentLine);
    case Readout::Turbo: return turboText(s.TurboMode);
    case Readout::SpeedControl: return speedControlText(s.FullRangeSpeedControl);
    case Readout::Controller: return controllerText(s.ControllerType);
    case Readout::DisplayConfig: return displayConfigText(s.DisplayConfiguration);
    case Readout::OperatorOffset: return operatorOffsetText(s.OperatorXOffset);
    case Readout::PrompterOffset: return prompterOffsetText(s.PrompterXOffset);
    case Readout::Timed: return timedText(s.TimedDisplay);
    case Readout::DeadZone: return deadZoneText(s.DeadZoneSize);
    case Readout::RetainFont: return retainFontText(s.RetainFontOnPaste);
    }
    return {};
}

namespace {
// The settings are 16-bit in the file; a step past the top would overflow
// there, so a value that can no longer step wraps like any other past the
// last value.
int stepInt(int v) { return v >= 32767 ? 32767 : v + 1; }

// Both offsets stay within -kMaxXOffset..kMaxXOffset, so 5000 + 1 stays 5000 and -5000 - 1 stays
// -5000.
int clampOffset(int v) { return std::clamp(v, -kMaxXOffset, kMaxXOffset); }
} // namespace

void applyStep(core::Settings& s, SettingButton b)
{
    switch (b) {
    case SettingButton::SpacingMinus: {
        // The spacing buttons clamp to 1..36 instead of wrapping: index 1 minus gives 0, which is
        // raised back to 1, and 36 plus gives 37, which is lowered to 36.
        double v = double(s.LineSpacingIndex) - 1;
        s.LineSpacingIndex = v < 1 ? 1 : v;
        // The cached text is rebuilt after every spacing step so that it follows the new index.
        s.LineSpacingText = spacingText(s.LineSpacingIndex);
        break;
    }
    case SettingButton::SpacingPlus: {
        double v = double(s.LineSpacingIndex) + 1;
        s.LineSpacingIndex = v > 36 ? 36 : v;
        s.LineSpacingText = spacingText(s.LineSpacingIndex);
        break;
    }
    case SettingButton::AutoLooping:
        // stepInt followed by the > 1 test makes the cycle 0, 1, 0; a stored 32767 stays 32767 and
        // so also becomes 0.
        s.AutoLooping = stepInt(s.AutoLooping);
        if (s.AutoLooping > 1)
            s.AutoLooping = 0;
        break;
    case SettingButton::FullScreen: {
        double v = double(s.FullScreenDisplay) + 1;
        // Any value of 1 or more becomes 0 after the step, and 0 becomes 1.
        s.FullScreenDisplay = v >= 2 ? 0 : v;
        break;
    }
    case SettingButton::FirstLine: {
        double v = double(s.StartAtCurrentLine) + 1;
        s.StartAtCurrentLine = v > 1 ? 0 : v;
        break;
    }
    case SettingButton::Turbo: s.TurboMode = s.TurboMode != 0 ? 0 : 1; break;
    case SettingButton::SpeedControl: s.FullRangeSpeedControl = s.FullRangeSpeedControl != 0 ? 0 : 1; break;
    case SettingButton::DisplayConfig: {
        double v = double(s.DisplayConfiguration) + 1;
        // The cycle is 0, 1, 3, 4, 5 and back to 0: 1 + 1 gives 2, which is moved on to 3, and 5 +
        // 1 gives 6, which wraps to 0.
        if (v > 5)
            v = 0;
        if (v == 2)
            v = 3;
        s.DisplayConfiguration = v;
        break;
    }
    case SettingButton::Offset1Minus: s.OperatorXOffset = clampOffset(s.OperatorXOffset - 1); break;
    case SettingButton::Offset1Plus: s.OperatorXOffset = clampOffset(s.OperatorXOffset + 1); break;
    case SettingButton::Offset2Minus: s.PrompterXOffset = clampOffset(s.PrompterXOffset - 1); break;
    case SettingButton::Offset2Plus: s.PrompterXOffset = clampOffset(s.PrompterXOffset + 1); break;
    case SettingButton::Timed: s.TimedDisplay = s.TimedDisplay != 0 ? 0 : 1; break;
    case SettingButton::DeadZone:
        s.DeadZoneSize = stepInt(s.DeadZoneSize);
        // Unlike the two-state buttons this one also resets negatives: -3 steps to -2, which is
        // below 0, and so lands on 0.
        if (s.DeadZoneSize > 2 || s.DeadZoneSize < 0)
            s.DeadZoneSize = 0;
        break;
    case SettingButton::RetainFont:
        s.RetainFontOnPaste = stepInt(s.RetainFontOnPaste);
        if (s.RetainFontOnPaste > 1)
            s.RetainFontOnPaste = 0;
        break;
    }
}

void applyOpeningCorrections(core::Settings& s)
{
    s.LineSpacingText = spacingText(s.LineSpacingIndex);
    // Only an exact 2 is moved; values above 5 are left as they are.
    if (double(s.DisplayConfiguration) == 2)
        s.DisplayConfiguration = 3;
    if (s.DeadZoneSize < 0 || s.DeadZoneSize > 2)
        s.DeadZoneSize = 0;
}

// Only 20 and 21 count; of the two, controllerText names only 21.
bool isTriggerOrWireless(double t) { return t == 20 || t == 21; }

} // namespace setup
