#pragma once
#include <QTextBlockFormat>
#include <QTextFormat>
#include <cmath>

namespace platform::rtf {

// Paragraph line spacing as RTF gives it (\slN \slmultM) is kept on the
// block format, so that writing gives back exactly what was read; the
// layout gets the equivalent Qt line height.
constexpr int kPropSl = QTextFormat::UserProperty + 0x5210;
constexpr int kPropSlMult = QTextFormat::UserProperty + 0x5211;

// Layout units are pixels at 96 dpi: 15 twips a pixel.
inline double twipsToPx(int twips) { return twips / 15.0; }
inline int pxToTwips(double px) { return int(std::lround(px * 15.0)); }

inline void applyParagraphSpacing(QTextBlockFormat& b, int sl, int slmult)
{
    if (sl == 0) {
        b.clearProperty(kPropSl);
        b.clearProperty(kPropSlMult);
        b.setLineHeight(0, QTextBlockFormat::SingleHeight);
        return;
    }
    b.setProperty(kPropSl, sl);
    b.setProperty(kPropSlMult, slmult);
    if (slmult && sl > 0)
        b.setLineHeight(sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (sl > 0)
        b.setLineHeight(twipsToPx(sl), QTextBlockFormat::MinimumHeight);
    else
        b.setLineHeight(twipsToPx(-sl), QTextBlockFormat::FixedHeight);
}

} // namespace platform::rtf
