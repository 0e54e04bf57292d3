/*
 * Sizes the display's font by measuring one fixed sample string on an image surface, rather than
 * on the screen, and searching for the point size whose width fits a ratio of the width at 27
 * points. It also reads the font names out of an RTF font table and rewrites every \fs value
 * scaled by a factor. Both RTF functions walk the same tokenizer's tokens; the scaler copies the
 * source through unchanged except for the digit runs it replaces.
 */
#include "display/FontFit.h"

#include "platform/Rounding.h"
#include "platform/TextRendering.h"
#include "platform/rtf/RtfTokenizer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace display {

namespace {

// Built once on first use and shared by every measurement, so widths depend only on the font and
// size, never on the monitor the window happens to be on.
const QImage& measuringSurface()
{
    static const QImage surface = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(3780); // 96 dpi, as the display's pictures
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return surface;
}

} // namespace

QString fontFitSample()
{
    return QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890`~!@#$%^&*()-_=+\\|[]{};':,./<>?");
}

int sampleWidth(const QString& fontName, int points)
{
    QFont f(fontName);
    f.setPointSizeF(points);
    const QFontMetricsF fm(f, const_cast<QImage*>(&measuringSurface()));
    return platform::roundHalfEven(fm.horizontalAdvance(fontFitSample()));
}

// Example with base 400 and widthRatio 2: the target is 788. If 64 is the first coarse size at or
// past 788, the fine pass starts at 54; if 59 is the first there to reach 788, 58 is returned. If
// no coarse size reaches the target, size ends at 1004, the fine pass tries 994 to 1000 and falls
// through to 1001.
int fitFontSize(const QString& fontName, double widthRatio)
{
    const int base = sampleWidth(fontName, 27);
    const double target = base * widthRatio - 12;
    int size = 54;
    for (; size <= 1000; size += 10)
        if (sampleWidth(fontName, size) >= target)
            break;
    // The coarse hit lies at most ten above, so the fine pass normally stops within ten steps; it
    // only runs on to 1000 if widths do not grow with size.
    int fine = size - 10;
    for (; fine <= 1000; ++fine) {
        if (sampleWidth(fontName, fine) >= target)
            return fine - 1;
    }
    return fine; // 1001: nothing reached the target
}

QStringList rtfFontNames(const QByteArray& rtf)
{
    using platform::rtf::Token;
    platform::rtf::Tokenizer tok(rtf);
    QStringList names;
    int depth = 0;
    // Stays -1 until a \fonttbl is seen; no table gives an empty list.
    int tableDepth = -1; // depth of the font table group while inside it
    bool groupJustOpened = false;
    QString name;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        switch (t.kind) {
        case Token::GroupStart:
            ++depth;
            groupJustOpened = true;
            continue;
        case Token::GroupEnd:
            // Checked before the decrement: at the table's own closing brace depth still equals
            // tableDepth, and a last entry without a trailing semicolon is kept here.
            if (tableDepth >= 0 && depth == tableDepth) {
                if (!name.trimmed().isEmpty())
                    names << name.trimmed();
                return names;
            }
            --depth;
            break;
        case Token::ControlWord:
            // GroupStart skips the reset at the end of the loop, so the flag survives until the
            // next token; \fonttbl counts only as the first word of its group.
            if (tableDepth < 0 && groupJustOpened && platform::rtf::isWord(t, "fonttbl"))
                tableDepth = depth;
            break;
        case Token::Text:
        case Token::HexChar:
            // An entry's name is its text at the entry's own level; deeper
            // groups (alternate names, panose data) are not part of it.
            if (tableDepth >= 0 && depth <= tableDepth + 1) {
                if (t.kind == Token::HexChar) {
                    // A \'xx escape adds the character with that code.
                    name += QChar(t.param);
                } else {
                    for (int i = 0; i < t.length; ++i) {
                        const char c = t.text[i];
                        if (c == ';') {
                            if (!name.trimmed().isEmpty())
                                names << name.trimmed();
                            name.clear();
                        } else {
                            name += QLatin1Char(c);
                        }
                    }
                }
            }
            break;
        default: break;
        }
        groupJustOpened = false;
    }
    return names;
}

// Example: factor 1.5 turns \fs24 into \fs36, and factor 0.7 turns \fs25 into \fs17 (17.5 rounded
// down).
QByteArray scaleRtfFontSizes(const QByteArray& rtf, double factor)
{
    using platform::rtf::Token;
    platform::rtf::Tokenizer tok(rtf);
    const char* base = rtf.constData();
    QByteArray out;
    out.reserve(rtf.size() + 64);
    int copied = 0;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind != Token::ControlWord || !t.hasParam || !platform::rtf::isWord(t, "fs"))
            continue;
        const int digits = int(t.text - base) + t.length;
        // Anything but a digit right after the word, such as a minus sign, leaves that size
        // untouched.
        if (digits >= rtf.size() || rtf[digits] < '0' || rtf[digits] > '9')
            continue;
        int end = digits;
        while (end < rtf.size() && rtf[end] >= '0' && rtf[end] <= '9')
            ++end;
        // Scaled sizes stay within what any text can be given.
        const double v = std::min(std::floor(t.param * factor), 2 * platform::kMaxFontPointSize);
        // Everything since the last replacement goes out unchanged, then the new number; copied
        // then jumps past the old digits, and the tail is added after the loop.
        out.append(base + copied, digits - copied);
        out.append(QByteArray::number(static_cast<long long>(v)));
        copied = end;
    }
    out.append(base + copied, rtf.size() - copied);
    return out;
}

} // namespace display
