/*
 * Keeps the recent-files table in two fixed arrays of 13 rows and moves it to and from a text file
 * of line pairs, path first and copy second. read fills rows from 1 on, update pushes a new path
 * onto the front by way of row 0, and write stores rows 1 up to a given count of pairs.
 * ensureLoaded makes the first update of a run start from the full stored list.
 */
#include "files/RecentFiles.h"

#include <QFile>

#include "platform/SafeWrite.h"
#include "files/TextCodec.h"

namespace files {

void RecentPaths::setRow(int row, const QString& path, const QString& copy)
{
    // Rows outside 0..12 are ignored.
    if (!inRange(row))
        return;
    path_[row] = path;
    copy_[row] = copy;
}

void RecentPaths::moveRow(int from, int to)
{
    // Unchecked; update only passes rows 0..10.
    path_[to] = path_[from];
    copy_[to] = copy_[from];
}

RecentPaths::ReadResult RecentPaths::read(const QString& fileName, int maxPairs)
{
    ReadResult r;
    QFile f(fileName);
    if (!f.exists())
        return r;
    r.exists = true;
    if (!f.open(QIODevice::ReadOnly)) {
        r.broken = true;
        return r;
    }
    const QString text = decodeText(f.readAll());

    // Lines end in CR LF; a lone CR or LF is taken as a line end as well.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one line end, not as two with an empty line between.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last line end is still a line.
    if (start < text.size())
        lines.append(text.mid(start));

    int line = 0;
    // Pairs fill rows from 1, at most maxPairs and 10: lines a, b, c give one pair and broken,
    // since c has no second line.
    for (int k = 1; k <= maxPairs && k <= kListRows; ++k) {
        if (line >= lines.size())
            break;
        if (line + 1 >= lines.size()) {
            r.broken = true;
            break;
        }
        setRow(k, lines[line], lines[line + 1]);
        line += 2;
        r.pairs = k;
    }
    return r;
}

void RecentPaths::update(const QString& newPath)
{
    // Row 0 holds the new path while its duplicates in rows 1..10 are cleared.
    setRow(0, newPath, newPath);
    for (int k = 1; k <= kListRows; ++k) {
        if (path_[k] == newPath)
            setRow(k, QString(), QString());
    }
    // Close gaps; position k is not looked at again, as the list always did.
    for (int k = 1; k <= kListRows; ++k) {
        if (path_[k].isEmpty()) {
            for (int j = k + 1; j <= kListRows; ++j)
                moveRow(j, j - 1);
            setRow(kListRows, QString(), QString());
        }
    }
    // Every row moves down one: the new path in row 0 lands in row 1 and the old row 10 is lost,
    // so A, B, C with B new becomes B, A, C.
    for (int k = kListRows - 1; k >= 0; --k)
        moveRow(k, k + 1);
    setRow(0, QString(), QString());
}

bool RecentPaths::write(const QString& fileName, int pairs, QString* error) const
{
    QByteArray out;
    // Only rows 1..pairs reach the file; with pairs 5 the file keeps at most 5 entries even when
    // more rows are filled.
    for (int k = 1; k <= pairs && k <= kListRows; ++k) {
        out += path_[k].toUtf8();
        out += "\r\n";
        out += copy_[k].toUtf8();
        out += "\r\n";
    }
    return platform::writeFileAtomically(fileName, out, error);
}

void RecentPaths::ensureLoaded(const QString& fileName)
{
    if (loaded_)
        return;
    // The result is ignored and loaded_ is set anyway, so a missing or broken file also counts as
    // loaded.
    read(fileName, kListRows);
    loaded_ = true;
}

} // namespace files
