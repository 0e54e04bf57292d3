#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace runorder {

// The entry that stands for the editor's own text.
inline const QString kEditorEntry = QStringLiteral("CURRENT EDITOR TEXT");

// One available script: what the lists show and the file it stands for.
// The shown text is the file name upper-cased; the real name is kept beside
// it because the file system tells names apart by case.
struct ScriptEntry {
    QString text;     // as shown: kEditorEntry or the upper-cased file name
    QString fileName; // the file's real name in the folder; empty for the editor's text

    bool isEditorText() const { return fileName.isEmpty(); }
    // A plain-text script (takes the editor's colour, size and font).
    bool isPlainText() const { return fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive); }
    // One script is one entry: the same file, or both the editor's text.
    bool sameScript(const ScriptEntry& o) const { return fileName == o.fileName; }

    static ScriptEntry editorText() { return {kEditorEntry, QString()}; }
    static ScriptEntry file(const QString& name) { return {name.toUpper(), name}; }
};

// The TXT and RTF scripts of a folder (extension in any case; no hidden
// files, no folders), sorted by their upper-cased names; names that differ
// only in case stay apart, in a fixed order. An unreadable or missing folder
// gives none.
QStringList scanScriptFiles(const QString& folder);

// The available scripts (the grid) and the display order, with the rules
// that keep them consistent: a script stands at most once in the order, and
// a grid row is grey exactly while its script is in the order.
class RunOrderList {
public:
    // Rebuilds the available list from a scan. dropMissing (Refresh) removes
    // order entries that are no longer available; otherwise (showing the
    // window) they stay, without a grid row, until the next refresh.
    void rebuild(const QStringList& fileNames, bool editorHasText, bool dropMissing);

    const std::vector<ScriptEntry>& available() const { return available_; }
    const std::vector<ScriptEntry>& order() const { return order_; }
    bool inOrder(const ScriptEntry& e) const;
    // Grey rows: available entries that stand in the order.
    bool isGrey(int availableRow) const;

    // Appends the available script of that row; false when there is no such
    // row or it is already in the order.
    bool add(int availableRow);
    // Appends every available script not yet in the order, in grid order.
    int addAll();
    bool remove(int orderRow);
    bool removeAll();
    // Moves the order entry at `from` to index `to`.
    bool move(int from, int to);

    // Start is offered exactly while the order has entries.
    bool startVisible() const { return !order_.empty(); }

private:
    std::vector<ScriptEntry> available_;
    std::vector<ScriptEntry> order_;
};

} // namespace runorder
