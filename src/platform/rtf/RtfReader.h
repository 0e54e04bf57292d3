#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

class QTextDocument;
class QTextCursor;
class QTextBlockFormat;
class QTextCharFormat;

namespace platform::rtf {

// Reads RTF into a QTextDocument: fonts, sizes, bold/italic/underline/strike,
// text colour, back colour (\highlight, \cb, \chcbpat), paragraph alignment,
// line spacing, \par/\line/\tab, \uN with \ucN and \'hh in the font's code
// page. Unknown destinations are skipped. Malformed input never crashes or
// hangs: groups use an explicit, capped stack and everything is bounds-checked.
struct ReadOptions {
    // Font used where the RTF names none.
    QString defaultFontName = QStringLiteral("Arial");
    double defaultPointSize = 12.0;
    // Asked after every paragraph with the format its text starts in (its
    // mark's when it is empty) and its paragraph format; false ends the
    // reading there (what is read stays in the document).
    std::function<bool(const QTextCharFormat&, const QTextBlockFormat&)> goOn;
    // Asked after every piece of text set into the document (a long text
    // comes in pieces, a paragraph's in several), with its format; false
    // ends the reading there.
    std::function<bool(QStringView, const QTextCharFormat&)> goOnText;
};

// Replaces the document's content with the RTF. Returns false when the data
// does not start like RTF ("{\rtf"); the document then holds the data read as
// plain text, so nothing a user opened is lost.
bool read(const QByteArray& rtf, QTextDocument* doc, const ReadOptions& opt = {});
// The string form takes characters below 256 as the bytes they stand for
// (so QString::fromLatin1(fileBytes) reads exactly as the bytes would) and
// writes any other character as a \uN escape.
bool read(const QString& rtf, QTextDocument* doc, const ReadOptions& opt = {});
QByteArray rtfBytes(const QString& rtf);

// Inserts the RTF at the cursor (replacing its selection), as a paste of RTF
// does: formats come from the RTF; the first paragraph joins the cursor's one.
bool insert(const QByteArray& rtf, QTextCursor& cursor, const ReadOptions& opt = {});

// Blanks, tabs and line ends that may come before "{\rtf": a file blank
// any further is text, whatever follows (so a file of blank lines is known
// for text once its first few kilobytes are read).
inline constexpr qsizetype kMostBlanksBeforeRtf = 4096;
// True when the bytes start like RTF ("{\rtf", leading whitespace allowed).
bool looksLikeRtf(const QByteArray& data);
// The same for the first bytes of a file while it is read: 1 when they
// start like RTF, 0 when not, -1 when that is not known yet.
int startsLikeRtf(QByteArrayView first);

} // namespace platform::rtf
