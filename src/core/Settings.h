#pragma once
#include <QColor>
#include <QString>
#include <array>

namespace core {

// A setting that holds a number, or the text of its item when the settings
// file held text there. Arithmetic and comparisons treat it as its number
// (0 when it holds text).
struct Number {
    double value = 0;
    QString text; // the item's text when isText
    bool isText = false;

    Number() = default;
    Number(double v) : value(v) {}
    Number& operator=(double v)
    {
        value = v;
        isText = false;
        text.clear();
        return *this;
    }
    operator double() const { return isText ? 0.0 : value; }
    Number& operator+=(double d) { return *this = double(*this) + d; }
    Number& operator-=(double d) { return *this = double(*this) - d; }
    int toInt() const; // rounded half to even, clamped to the int range
};

// The settings state: one field per setting, in the file's order. Defaults
// here are the ones ApplySettingDefaults gives where they do not depend on
// the screen or the program folder.
// ControllerType values.
enum ControllerTypeCode : int {
    UsbHandController = 10,
    NoController = 11,
    UsbFootController = 12,
    TriggerController = 20,    // acts as a mouse on the text area
    RfWirelessController = 21, // acts as a mouse; its right button toggles full screen
};
// The controllers that act as a mouse on the display's text area.
constexpr bool isMouseController(int type) { return type == TriggerController || type == RfWirelessController; }

struct Settings {
    int TextWidthSetting = 160;                       // 1
    int AutoLooping = 0;                              // 2
    Number ScrollSpeed{60};                           // 3
    Number StartAtCurrentLine{0};                     // 4
    Number ControllerType{0};                         // 5 (corrected to 11 at start-up)
    int ReservedSetting6 = 1;                         // 6
    Number DisplayConfiguration{0};                   // 7
    Number LineSpacingIndex{26};                      // 8
    Number FullScreenDisplay{0};                      // 9
    int SuppressDualScreenNotice = 0;                 // 10
    int ReservedSetting11 = 0;                        // 11
    int ArrowPosition = 493;                          // 12
    double EditorBackColor = 0;                       // 13 (RGB, red in the low byte)
    double EditorTextColor = 16777215;                // 14
    QString EditorFontName = QStringLiteral("Arial"); // 15
    int EditorFontSize = 27;                          // 16
    QString LastScriptFolder;                         // 17
    int ControllerButton1Action = 0;                  // 18
    int ControllerButton2Action = 1;                  // 19
    int PrintLayout = 0;                              // 20
    int PrintInArial14 = 0;                           // 21
    int TurboMode = 0;                                // 22
    int FullRangeSpeedControl = 0;                    // 23
    int ArrowVisible = 1;                             // 24
    int PrintLineNumbers = 0;                         // 25
    int TimedDurationSeconds = 30;                    // 26
    int TimedDisplay = 0;                             // 27
    int ShuttleButton1Action = 5;                     // 28
    int ShuttleButton2Action = 4;                     // 29
    int ShuttleButton3Action = 8;                     // 30
    int ShuttleButton4Action = 2;                     // 31
    int ShuttleButton5Action = 3;                     // 32
    // Colour slot k (1..24) is element k + 1; elements 0 and 1 are working
    // values of the colour editor and are not stored.          // 33-56
    std::array<Number, 26> ColorSlotRed{};
    std::array<Number, 26> ColorSlotGreen{};
    std::array<Number, 26> ColorSlotBlue{};
    QString RunOrderFolder;    // 57
    int DeadZoneSize = 0;      // 58
    int RetainFontOnPaste = 0; // 59

    // Derived at load, not stored.
    Number EditorWidthRead{160};
    int ScrollStepPixels = 1;
    QString LineSpacingText = QStringLiteral("1.0");

    // Not persisted.
    int OperatorXOffset = 0;
    int PrompterXOffset = 0;
};

// A colour channel of a slot as drawn: its number rounded and clamped to
// 0..255 (text counts as 0). The slot keeps the value as the file held it.
int colorChannel(const Number& n);
// A colour setting (24-bit RGB, red in the low byte) as drawn: the file may
// hold any number (it is kept and written back as read), so the value is
// rounded and clamped to 0..0xFFFFFF, never converted out of range.
QColor colorFromSetting(double v);

// Full screen (FullScreenDisplay) is read three ways. The program only ever
// writes 0 or 1, where the three agree; they part only on a value edited into
// the settings file by hand (0.4, 2, -1), and each reader keeps the reading
// it has always had so that such a file behaves as it did.
// Any value but 0: the untimed run, its keys, mouse and indicators, and the
// editor's settings summary.
inline bool fullScreenNonZero(const Settings& s) { return double(s.FullScreenDisplay) != 0; }
// The value rounded is not 0: the timed run.
inline bool fullScreenRoundsNonZero(const Settings& s) { return s.FullScreenDisplay.toInt() != 0; }
// The value rounded is exactly 1: the first screen's layout of the standard
// and timed displays.
inline bool fullScreenRoundsToOne(const Settings& s) { return s.FullScreenDisplay.toInt() == 1; }

Settings& settings();
// Puts every field back to its compiled-in value (tests).
void resetSettings();

} // namespace core
