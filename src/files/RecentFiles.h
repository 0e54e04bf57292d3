#pragma once
#include <QString>
#include <array>

namespace files {

// The recent-files table: rows 0..12, two columns (the path and its copy, the
// second line of each pair in files.ini). Rows 1..10 hold the list, newest
// first; row 0 is only used while a new path goes in.
class RecentPaths {
public:
    static constexpr int kRows = 13;
    static constexpr int kListRows = 10;

    QString path(int row) const { return inRange(row) ? path_[row] : QString(); }
    QString copy(int row) const { return inRange(row) ? copy_[row] : QString(); }
    void setRow(int row, const QString& path, const QString& copy);

    // Result of reading files.ini.
    struct ReadResult {
        bool exists = false; // the file was there
        int pairs = 0;       // complete pairs read into rows 1..pairs
        bool broken = false; // unreadable, or it ended between the two lines of a pair
    };
    // Reads up to maxPairs pairs into rows 1..; rows past the pairs read keep
    // what they held.
    ReadResult read(const QString& fileName, int maxPairs);

    // Puts path first, drops an exact (case-sensitive) duplicate and closes
    // gaps, keeping at most 10 rows.
    void update(const QString& newPath);

    // Rewrites files.ini atomically with rows 1..pairs, CR LF after each line.
    bool write(const QString& fileName, int pairs, QString* error = nullptr) const;

    // Reads the whole stored list (10 pairs) once before the first update of
    // a run: the drop-down reads only 5, and a load made before the list was
    // ever dropped down must not lose what files.ini holds.
    void ensureLoaded(const QString& fileName);
    bool loaded() const { return loaded_; }

private:
    static bool inRange(int row) { return row >= 0 && row < kRows; }
    void moveRow(int from, int to);
    std::array<QString, kRows> path_{};
    std::array<QString, kRows> copy_{};
    bool loaded_ = false;
};

} // namespace files
