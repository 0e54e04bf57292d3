#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace platform {

// The largest script file the program reads. A text layout holds at most
// about eight million pixels of text (RichTextBox::kMaxTextHeight): at the
// smallest sizes that is some tens of megabytes of letters, and RTF markup
// takes several times the text it formats. 256 MB leaves room for any
// script the editor can hold (the largest scripts in use are about 10 MB)
// while a file of gigabytes is refused before its first byte is read.
inline constexpr qint64 kMaxScriptFileBytes = qint64(256) << 20;

// Reads a whole script file into bytes. Only a regular file is read (links
// followed): a pipe would wait for a writer for ever and a device may never
// end. The open itself never waits, the file's size is checked before it is
// read and the read stops at kMaxScriptFileBytes, and memory that runs out
// while reading fails the read rather than the program. On failure bytes is
// empty and *why (when given) is one sentence saying why, for the operator.
bool readScriptFile(const QString& path, QByteArray& bytes, QString* why = nullptr);

// Whether a read goes on, asked as it goes: the bytes read so far and where
// the ones read last begin.
using ReadPieces = std::function<bool(QByteArrayView soFar, qsizetype newFrom)>;
// The same, a piece of at most a megabyte at a time, each shown to
// `goOn` as it comes: when it answers false the read stops there and fails
// with bytes empty and *why empty (the caller knows why).
bool readScriptFile(const QString& path, QByteArray& bytes, QString* why, const ReadPieces& goOn);

} // namespace platform
