#include "display/Preparation.h"
#include <algorithm>

#include "platform/LayoutLimits.h"

namespace display {

int Preparation::firstRowOfLine(int line) const
{
    if (line <= 0)
        return -1;
    // Rows are in line order, so the first row of a line is found by a binary
    // search over the script's rows (lead-in rows carry -1 and sort first).
    const int last = std::min(RowMapLastRow, rowCount() - 1);
    int lo = 0, hi = last + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (RowMap[size_t(mid)].line < line)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A line without rows (height 0) starts where the next line starts.
    return lo <= last ? lo : -1;
}

bool Preparation::insertMarker(int line)
{
    const int count = std::clamp(MarkerCount, 0, kMarkerSlots);
    auto begin = MarkerLines.begin();
    auto end = begin + count;
    if (std::find(begin, end, line) != end)
        return false;
    if (count >= kMarkerSlots)
        return false;
    auto at = std::upper_bound(begin, end, line);
    // Shift the tail right by one inside the fixed-size list.
    std::move_backward(at, end, end + 1);
    *at = line;
    MarkerCount = count + 1;
    return true;
}

bool Preparation::storeNewBookmark(int count, int line)
{
    if (newBookmarksFull(count))
        return false;
    NewBookmarkLines[size_t(count)] = line;
    return true;
}

long long LineTops::next(int layoutY)
{
    constexpr long long kWrap = 2 * platform::kLayoutFixedPointLimit;
    if (!first_ && layoutY < last_ - kWrap / 2)
        unwrap_ += kWrap;
    first_ = false;
    last_ = layoutY;
    return layoutY + unwrap_;
}

void Preparation::reset() { *this = Preparation{}; }

Preparation& preparation()
{
    static Preparation p;
    return p;
}

void resetPreparation() { preparation().reset(); }

QString lineSpacingText(int index)
{
    index = std::clamp(index, 1, 36);
    if (index <= 25)
        return QStringLiteral(".%1").arg(74 + index);
    if (index <= 35)
        return QStringLiteral("1.%1").arg(index - 26);
    return QStringLiteral("2.0");
}

double lineSpacingFactor(const QString& spacingText)
{
    const double t = spacingText.toDouble();
    if (10 * t >= 10 - 1e-9)
        return (10 * t - 10) * 0.06 + 1;
    return t;
}

int Preparation::lineOfChar(int p, int lineCount) const
{
    int lo = 0;
    int hi = std::max(1, lineCount) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (line(mid).start <= p)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace display
