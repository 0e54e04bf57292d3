#pragma once
#include <QString>
#include <QTreeWidget>

namespace runorder {

// The folder panel's folder list: the folders under one place as a tree
// whose branches are read when opened. Hidden folders are left out. The
// current folder is the current item; Change fires whenever it changes, by
// the operator or by code.
class FolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderTree(QWidget* parent = nullptr);

    // Shows the folders under root (the root itself as the top item, current).
    // False when root is not a folder; the tree is then left as it was.
    bool setRoot(const QString& root);
    QString root() const { return root_; }
    // Opens the tree down to path and makes it current. False when path is
    // not a folder under the root; nothing changes then.
    bool setPath(const QString& path);
    // The current folder, ending with "/"; the root when nothing is current.
    QString path() const;

signals:
    void Change();

private:
    QTreeWidgetItem* makeItem(const QString& path, const QString& label);
    void fill(QTreeWidgetItem* item);
    QString root_;
};

} // namespace runorder
