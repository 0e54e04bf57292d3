#pragma once
#include <QString>
#include <optional>

class QTextDocument;

namespace editor {

// Text operations of the editor that work on a document or on plain text
// and need no window.

// Upper- or lower-cases the characters [start, start + length) of the
// document in place. Every character keeps its own format, and the text keeps
// its length: a character whose case form is longer (German sharp s to "SS")
// stays as it is.
void convertCase(QTextDocument* doc, int start, int length, bool upper);
// The same rule on a plain string (one character in, one character out).
QString convertCaseKeepLength(const QString& s, bool upper);

// Mark jumps on the control's plain text. Both return the new caret
// position, or nothing when no mark is found; `via` receives the position the
// caret visits first (the control scrolls the target into view that way), or
// -1 when the caret goes straight to the target.
std::optional<int> nextMarkTarget(const QString& text, int selStart, int* via = nullptr);
std::optional<int> previousMarkTarget(const QString& text, int selStart, int* via = nullptr);

} // namespace editor
