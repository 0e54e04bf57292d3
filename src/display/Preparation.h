#pragma once
#include <QString>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace display {

// One row of the row table: which 1-based script line a display pixel row
// belongs to, that line's height in rows and the row's offset inside the
// line. Rows past the script's end read {0, 0, 0}; lead-in rows of the
// timed displays read {-1, lead-in height, row index}.
struct RowEntry {
    int line = 0;
    int height = 0;
    int offset = 0;
    bool operator==(const RowEntry&) const = default;
};

// The row table: one entry for every display pixel row of the script, kept
// as runs of rows rather than row by row. A run is a line's rows (offsets
// counting up from its first), the lead-in, or the empty rows past the end,
// so a script of tens of millions of rows takes a few bytes a line.
class RowTable {
public:
    RowTable() = default;
    RowTable(std::initializer_list<RowEntry> rows);

    // Appends one row: it extends the last run when it is the run's next
    // row, else starts a run.
    void push_back(const RowEntry& row);
    // Appends `rows` rows of `line`, `height` high, offsets 0 .. rows - 1.
    void appendLine(int line, int height, int rows);
    // Grows the table with empty rows {0, 0, 0} to `rows` rows, or cuts it.
    void resize(size_t rows);
    void assign(size_t rows, const RowEntry& row);
    void clear();

    size_t size() const { return size_t(size_); }
    bool empty() const { return size_ == 0; }
    // Row r (within the table).
    RowEntry operator[](size_t r) const;

private:
    struct Run {
        int start;  // first row of the run
        int line;   // the rows' line; 0: empty rows, whose offsets stay
        int height; // the rows' line height
        int offset; // the first row's offset
    };
    size_t runOf(int r) const;
    std::vector<Run> runs_;
    int size_ = 0;
    mutable size_t hint_ = 0; // the run found last: rows are mostly read in order
};

// Where one 0-based script line starts in the script source and how long it
// is without its line break.
struct LineSpan {
    int start = 0;
    int length = 0;
    bool operator==(const LineSpan&) const = default;
};

// The tables a prompter display reads for the whole run, built once per
// preparation. Every accessor is range-checked: a read outside a table gives
// the empty entry (what a skipped statement left behind in the old program),
// a write outside a table or into a full list is refused.
struct Preparation {
    static constexpr int kMarkerSlots = 1001;     // MarkerLines 0..1000
    static constexpr int kNewBookmarkSlots = 401; // NewBookmarkLines 0..400
    static constexpr int kSectionSlots = 11;      // SectionMarkLines 0..10
    static constexpr int kMaxSectionMarks = 8;    // entries 1..8 are used
    // A script is prompted whole. These bounds only keep the tables' sizes
    // and the row arithmetic safe, far above what a script reaches: a
    // 100,000-word novel at 1920 x 1080 has about 50,000 lines and 13
    // million rows, and the tallest text a display takes about 110 million.
    static constexpr int kMaxLines = 2'000'000;
    static constexpr int kMaxRows = 1'000'000'000;

    // Rows 0 .. LineCount + 10; row LineCount repeats the last line.
    std::vector<LineSpan> LineTable;
    // Rows 0 .. TotalRows + 1000 (plus the lead-in for the timed kinds).
    RowTable RowMap;
    int RowMapLastRow = -1;
    int TotalRows = 0;
    // Ascending 0-based lines holding "^" or "~" (a line with both twice).
    std::vector<int> MarkerLines = std::vector<int>(kMarkerSlots, 0);
    int MarkerCount = 0;
    // Entries 1..8: the first eight different "~" lines in text order.
    std::vector<int> SectionMarkLines = std::vector<int>(kSectionSlots, 0);
    // Bookmarks added with B during the run (0-based line indices).
    std::vector<int> NewBookmarkLines = std::vector<int>(kNewBookmarkSlots, 0);

    // Left holding the last line's start/length and font height.
    int RenderLineStart = 0;
    int RenderLineLength = 0;
    int MaxFontSize = 0;
    // Height in rows of the timed kinds' blank lead-in (0 without one).
    int LeadInRows = 0;

    // ---- checked access ----
    RowEntry row(int r) const { return hasRow(r) ? RowMap[size_t(r)] : RowEntry{}; }
    bool hasRow(int r) const { return r >= 0 && size_t(r) < RowMap.size(); }
    int rowCount() const { return int(RowMap.size()); }

    LineSpan line(int i) const { return hasLine(i) ? LineTable[size_t(i)] : LineSpan{}; }
    bool hasLine(int i) const { return i >= 0 && size_t(i) < LineTable.size(); }

    int marker(int j) const { return (j >= 0 && j < MarkerCount && j < kMarkerSlots) ? MarkerLines[size_t(j)] : 0; }
    int sectionMark(int j) const { return (j >= 0 && j < kSectionSlots) ? SectionMarkLines[size_t(j)] : 0; }
    int newBookmark(int j) const { return (j >= 0 && j < kNewBookmarkSlots) ? NewBookmarkLines[size_t(j)] : 0; }

    // The 0-based display line (of the first lineCount lines) holding
    // character p of the prepared script. The display's lines wrap at the
    // screen width, so the editor's line numbers do not apply here.
    int lineOfChar(int p, int lineCount) const;

    // The first row of 1-based line `line` (of the next line with rows when
    // it has none), or -1 past the script's end.
    int firstRowOfLine(int line) const;

    // Inserts `line` into MarkerLines in ascending order. Refused (false)
    // when the line is already listed or the list is full.
    bool insertMarker(int line);
    // Stores a bookmark line at NewBookmarkLines(count). Refused when
    // count lies outside the list.
    bool storeNewBookmark(int count, int line);
    bool newBookmarksFull(int count) const { return count < 0 || count >= kNewBookmarkSlots; }

    void reset();
};

// The tops of a script's lines, read from its layout one after another.
// Qt keeps layout positions in 26.6 fixed point, so a text laid out past
// 2^25 pixels has its later positions wrapped back by 2^26; no line is that
// tall, so a jump back by more than 2^25 is the wrap and is undone.
class LineTops {
public:
    long long next(int layoutY);

private:
    long long last_ = 0;
    long long unwrap_ = 0;
    bool first_ = true;
};

// The one set of preparation results.
Preparation& preparation();
void resetPreparation();

// The line-spacing text of a LineSpacingIndex (".75" .. ".99", "1.0" .. "1.9",
// "2.0") and the factor the row heights are multiplied by.
QString lineSpacingText(int index);
double lineSpacingFactor(const QString& spacingText);

} // namespace display
