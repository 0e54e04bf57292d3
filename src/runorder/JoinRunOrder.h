#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/RunValues.h"
#include "runorder/RunOrderList.h"

namespace platform {
class RichTextBox;
}

namespace runorder {

// The path of a file entry in the run-order folder (the folder with or
// without its closing "/").
QString scriptPath(const QString& folder, const ScriptEntry& e);

// Loads one script into box: the editor's text with its own formatting, a
// plain-text file in the editor's default colour, size and font, an RTF file
// with its own formatting. A file's text colours then follow the editor's
// page as a load into the editor makes them (black text turns white on a
// dark page, white turns black on a white one). False when it could not be
// read (box is then empty); the editor's text needs an editor.
bool loadScript(const ScriptEntry& e, const QString& folder, const platform::RichTextBox* editor,
                platform::RichTextBox& box, const QColor& page);

struct JoinOutcome {
    bool stopped = false; // the operator stopped at a script that was left out
    QStringList failed;   // the entries left out
    std::vector<core::RunOrderSegment> segments;
    QString rtf; // the joined text as handed over (see handOver)
};

// Why a script is left out of the joined text.
enum class LeftOut {
    Unreadable, // it could not be loaded
    TooTall,    // the joined text would be taller than the display can show
};

// Joins exactly the scripts of `order` into mainBox, in order: the first
// script, then for every further one two line breaks and the script, each
// with its own paragraph formats. Every script passes through workBox, which
// is empty again afterwards. mainBox measures the text at the width and zoom
// it has: give it the display's first. The text is not laid out on the way.
// goOn is asked about each script left out, with the reason: true leaves it
// out and goes on, false stops (mainBox is then empty). The joined text is
// handed over at the end.
JoinOutcome joinRunOrder(const std::vector<ScriptEntry>& order, const QString& folder,
                         const platform::RichTextBox* editor, platform::RichTextBox& workBox,
                         platform::RichTextBox& mainBox, const std::function<bool(const ScriptEntry&, LeftOut)>& goOn);

// Hands the joined text over: MainBox takes its own RTF back, so what a
// display copies from the returned RTF has exactly MainBox's characters.
QString handOver(platform::RichTextBox& mainBox);

} // namespace runorder
