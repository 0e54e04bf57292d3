#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace display {

// The string whose width decides the display's font size: capitals, a
// blank, small letters, digits and punctuation.
QString fontFitSample();

// Pixel width of the sample at a point size, on a 96-dpi surface, rounded
// to the nearest integer (half to even).
int sampleWidth(const QString& fontName, int points);

// The largest point size at which the sample stays narrower than
// sampleWidth(27) * widthRatio - 12: a coarse search in steps of 10 from 54,
// then a fine search from ten below the coarse hit, one below the first
// size that reaches the target. 1001 when nothing up to 1000 reaches it.
int fitFontSize(const QString& fontName, double widthRatio);

// The font names of an RTF font table, in table order. Every entry counts,
// whatever its number, and alternate names or other groups inside an entry
// are not part of its name.
QStringList rtfFontNames(const QByteArray& rtf);

// The RTF with every font size (\fsN, half-points) multiplied by `factor`
// and rounded down. Only real control words change: text that reads like
// one is left alone.
QByteArray scaleRtfFontSizes(const QByteArray& rtf, double factor);

} // namespace display
