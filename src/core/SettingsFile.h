#pragma once
#include <QByteArray>
#include <QString>

#include "core/Settings.h"

namespace core {

// The settings file "corvane.ini" beside the program: 59 lines holding 107
// values, each line ending with CR LF. Text values are stored as Latin-1, or
// as UTF-8 when they hold a character Latin-1 cannot (a folder name, say);
// the reader takes a line that is valid UTF-8 with non-ASCII bytes as UTF-8.

// The executable's folder, case kept, with "/" appended.
QString ComputeProgramFolder();
// Path of the settings file in run().ProgramFolder: an existing file whose
// name matches "corvane.ini" without regard to case, else ProgramFolder +
// "corvane.ini".
QString SettingsFilePath();

// Loads the whole settings state from the file, or the defaults when the file
// is missing or cannot be read completely; then corrects LineSpacingIndex
// (1..36), brings values the program could not use into range (dead-zone
// size, scroll speed, the font size; colours are kept as read and clamped
// only where drawn), and sets ScrollStepPixels and
// LineSpacingText. Needs run().ProgramFolder and
// run().ScreenHeightPx.
void ReadSettingsFile();
// Every stored value to its default, in file order; EditorWidthRead 160.
void ApplySettingDefaults();
// Writes the 59 lines from the settings state, atomically: when the file
// cannot be written the old one stays as it was. Returns false on failure,
// with the system's reason in *error.
bool WriteSettingsFile(QString* error = nullptr);

// The file's content for a settings state (what WriteSettingsFile writes).
QByteArray FormatSettingsFile(const Settings& s);
// Parses content into s. False when the content is incomplete or damaged;
// s is then unspecified (ReadSettingsFile applies the defaults).
bool ParseSettingsFile(const QByteArray& content, Settings& s);

// Start-up corrections; the main window's start-up calls each at its step.
void CorrectControllerButtonActions(); // outside 0..10 -> 0 (both buttons)
void CorrectShuttleActions();          // outside 0..8 -> that button's default
void CorrectControllerType();          // not 10, 12, 20, 21 -> 11
void CorrectDisplayConfiguration();    // above 4 -> 4; below 0 -> 0
// LineSpacingIndex below 1 -> 1, above 36 -> 36 (ReadSettingsFile does it).
void CorrectLineSpacingIndex();

// ".75" ... ".99" for 1..25, "1.0" for 26, "1.1" ... "1.9" for 27..35,
// "2.0" for anything else (also a fraction between 1 and 36).
QString LineSpacingTextFor(double lineSpacingIndex);
// 2 with TurboMode on, else 1.
int ScrollStepPixelsFor(int turboMode);
// 193 + (screenHeightPx - 480) / 2, rounded half to even.
int DefaultArrowPosition(double screenHeightPx);
// Default run-order folder: the program folder + "Scripts/".
QString DefaultRunOrderFolder(const QString& programFolder);

} // namespace core
