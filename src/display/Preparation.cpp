/*
 * Implements the prepared tables: a row table stored as runs of rows, lookups from line to first
 * row and from character to line, the sorted marker list, unwrapping of layout positions, the
 * single shared preparation, and the line-spacing text and factor.
 */
#include "display/Preparation.h"
#include <algorithm>

#include "platform/LayoutLimits.h"

namespace display {

RowTable::RowTable(std::initializer_list<RowEntry> rows)
{
    for (const RowEntry& r : rows)
        push_back(r);
}

void RowTable::push_back(const RowEntry& row)
{
    if (!runs_.empty()) {
        const Run& last = runs_.back();
        const RowEntry next = (*this)[size_t(size_ - 1)];
        const int offset = last.line == 0 ? next.offset : next.offset + 1;
        if (row.line == last.line && row.height == last.height && row.offset == offset) {
            ++size_;
            return;
        }
    }
    runs_.push_back({size_, row.line, row.height, row.offset});
    ++size_;
}

void RowTable::appendLine(int line, int height, int rows)
{
    if (rows <= 0)
        return;
    push_back({line, height, 0});
    // Only the first row is pushed; growing size_ makes the other rows part of that run, with
    // offsets counting up from 0.
    size_ += rows - 1;
}

void RowTable::resize(size_t rows)
{
    const int n = int(rows);
    if (n <= size_) {
        // Cutting drops each run starting at or past the new end, and resets the hint, which may
        // point at a dropped run.
        while (!runs_.empty() && runs_.back().start >= n)
            runs_.pop_back();
        size_ = n;
        hint_ = 0;
        return;
    }
    // Growing adds one empty-row run unless the last run already is {0, 0, 0}.
    if (runs_.empty() || runs_.back().line != 0 || runs_.back().height != 0 || runs_.back().offset != 0)
        runs_.push_back({size_, 0, 0, 0});
    size_ = n;
}

void RowTable::assign(size_t rows, const RowEntry& row)
{
    clear();
    if (row == RowEntry{}) {
        resize(rows);
        return;
    }
    for (size_t i = 0; i < rows; ++i)
        push_back(row);
}

void RowTable::clear()
{
    runs_.clear();
    size_ = 0;
    hint_ = 0;
}

size_t RowTable::runOf(int r) const
{
    // Mostly the run read last or the one after it.
    if (hint_ < runs_.size() && runs_[hint_].start <= r) {
        if (hint_ + 1 == runs_.size() || r < runs_[hint_ + 1].start)
            return hint_;
        if (hint_ + 2 == runs_.size() || r < runs_[hint_ + 2].start)
            return ++hint_;
    }
    // Otherwise upper_bound finds the first run starting after r, and the run before it holds r.
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), r, [](int row, const Run& run) { return row < run.start; });
    hint_ = size_t(after - runs_.begin()) - 1;
    return hint_;
}

RowEntry RowTable::operator[](size_t r) const
{
    const Run& run = runs_[runOf(int(r))];
    return {run.line, run.height, run.line == 0 ? run.offset : run.offset + (int(r) - run.start)};
}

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
    // A drop of more than kWrap / 2 below the previous top is taken as a wrap and adds kWrap to
    // that top and every later one.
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
    // Example: index 1 gives ".75", 25 gives ".99", 26 gives "1.0", 35 gives "1.9"; indexes
    // outside 1..36 are clamped.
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
    // A text of 1 or more gives 1 plus 0.06 per tenth above 1, so "1.5" gives 1.3 and "2.0" gives
    // 1.6. The tolerance lets a parsed 1.0 count.
    if (10 * t >= 10 - 1e-9)
        return (10 * t - 10) * 0.06 + 1;
    return t;
}

int Preparation::lineOfChar(int p, int lineCount) const
{
    int lo = 0;
    int hi = std::max(1, lineCount) - 1;
    while (lo < hi) {
        // The upper midpoint keeps the search moving when hi = lo + 1. The result is the last line
        // starting at or before p, or 0 when none does.
        const int mid = (lo + hi + 1) / 2;
        if (line(mid).start <= p)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace display
