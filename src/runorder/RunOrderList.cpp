/*
 * Scans a folder for script files and keeps the two lists of the run-order window: the available
 * scripts, rebuilt from each scan, and the display order built from them. Entries are compared
 * only by file name, so the editor's text, which has an empty name, is a single entry. add refuses
 * any script already in the order, which keeps every script there at most once. rebuild replaces
 * only the available list. The order survives it and is trimmed to what is still available only
 * when dropMissing is set.
 */
#include "runorder/RunOrderList.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace runorder {

QStringList scanScriptFiles(const QString& folder)
{
    // An empty path would make QDir read the current directory, so an empty folder name gives no
    // files.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    if (!dir.exists())
        return {};
    // Ordinary files only: without QDir::Hidden and QDir::System, hidden
    // files, sockets and broken links stay out.
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    struct Named {
        QString upper;
        QString name;
    };
    std::vector<Named> found;
    found.reserve(size_t(names.size()));
    for (const QString& n : names) {
        // The extension is matched in any case, so "NOTES.TXT" and "a.Rtf" are both taken.
        if (n.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
            n.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive))
            found.push_back({n.toUpper(), n});
    }
    // Upper-cased names decide first. Names that differ only in case, such as "a.txt" and "A.txt",
    // are then ordered by their real names, so the result does not depend on the Unsorted listing.
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        if (const int c = a.upper.compare(b.upper); c != 0)
            return c < 0;
        return a.name < b.name;
    });
    QStringList out;
    out.reserve(qsizetype(found.size()));
    for (const Named& f : found)
        out << f.name;
    return out;
}

void RunOrderList::rebuild(const QStringList& fileNames, bool editorHasText, bool dropMissing)
{
    available_.clear();
    // One extra slot is reserved for the editor entry.
    available_.reserve(size_t(fileNames.size()) + 1);
    // When the editor has text, its entry is always row 0 of the grid, ahead of the files.
    if (editorHasText)
        available_.push_back(ScriptEntry::editorText());
    for (const QString& n : fileNames)
        available_.push_back(ScriptEntry::file(n));
    if (dropMissing) {
        // Order entries whose file is no longer listed are removed. The editor entry goes too when
        // the editor has become empty.
        std::erase_if(order_, [this](const ScriptEntry& e) {
            return std::none_of(available_.begin(), available_.end(),
                                [&](const ScriptEntry& a) { return a.sameScript(e); });
        });
    }
}

bool RunOrderList::inOrder(const ScriptEntry& e) const
{
    return std::any_of(order_.begin(), order_.end(), [&](const ScriptEntry& o) { return o.sameScript(e); });
}

bool RunOrderList::isGrey(int availableRow) const
{
    // A row out of range is never grey.
    return availableRow >= 0 && availableRow < int(available_.size()) && inOrder(available_[size_t(availableRow)]);
}

bool RunOrderList::add(int availableRow)
{
    // This refusal is what keeps a script from standing twice in the order.
    if (availableRow < 0 || availableRow >= int(available_.size()) || isGrey(availableRow))
        return false;
    order_.push_back(available_[size_t(availableRow)]);
    return true;
}

int RunOrderList::addAll()
{
    int added = 0;
    // Rows already in the order are skipped by add, so the count is only the entries newly
    // appended.
    for (int i = 0; i < int(available_.size()); ++i)
        added += add(i) ? 1 : 0;
    return added;
}

bool RunOrderList::remove(int orderRow)
{
    if (orderRow < 0 || orderRow >= int(order_.size()))
        return false;
    order_.erase(order_.begin() + orderRow);
    return true;
}

bool RunOrderList::removeAll()
{
    if (order_.empty())
        return false;
    order_.clear();
    return true;
}

bool RunOrderList::move(int from, int to)
{
    const int n = int(order_.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false;
    // The entry is erased first and then inserted at `to` of the shorter vector. For example, from
    // 0 to 2 in [A,B,C,D] gives [B,C,A,D].
    ScriptEntry e = order_[size_t(from)];
    order_.erase(order_.begin() + from);
    order_.insert(order_.begin() + to, e);
    return true;
}

} // namespace runorder
