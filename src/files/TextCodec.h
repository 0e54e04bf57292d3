#pragma once
#include <QByteArray>
#include <QString>

namespace files {

// Decodes the bytes of a plain-text script. UTF-8 (with or without a byte
// order mark) is taken when the bytes are valid UTF-8; anything else is read
// as Windows-1252, the code page older scripts were written in.
QString decodeText(const QByteArray& bytes);

// Windows-1252 to Unicode, every byte mapped (the five bytes the code page
// leaves undefined keep their C1 code points, as Windows itself does).
QString decodeWindows1252(const QByteArray& bytes);

// True when the bytes form valid UTF-8 (a leading BOM included).
bool isValidUtf8(const QByteArray& bytes);

} // namespace files
