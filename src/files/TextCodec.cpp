/*
 * Picks the decoding of a plain-text script from its bytes. decodeText uses UTF-8 when the bytes
 * start with a UTF-8 byte order mark or isValidUtf8 accepts them all, and Windows-1252 otherwise.
 * isValidUtf8 checks each multi-byte sequence by rebuilding its code point.
 */
#include "files/TextCodec.h"

#include <QStringDecoder>

namespace files {
namespace {
// 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        // Lead bytes 0xC0 and 0xC1 are left out because they could only start overlong two-byte
        // forms. For example, C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else
            return false;
        // A sequence cut short by the end of the bytes fails: its last continuation byte would sit
        // at index n or beyond.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) ||
            cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

QString decodeWindows1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Bytes 0x80..0x9F go through the table, so 0x80 becomes U+20AC. Every other byte keeps
        // its own value as a code point.
        d[i] = (c >= 0x80 && c <= 0x9F) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

QString decodeText(const QByteArray& bytes)
{
    // A byte order mark alone selects UTF-8, even when the bytes after it are not valid UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF") || isValidUtf8(bytes)) {
        QStringDecoder dec(QStringDecoder::Utf8); // drops the BOM
        return dec(bytes);
    }
    return decodeWindows1252(bytes);
}

} // namespace files
