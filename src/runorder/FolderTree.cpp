/*
 * Shows a folder hierarchy as a tree whose child items are read from disk only when a branch is
 * first opened or walked through. Each item keeps its absolute path, ending with "/", under
 * kPathRole, and a flag under kFilledRole that fill sets once, so a branch is listed at most once.
 * setRoot has to run before setPath: it stores the cleaned root that every setPath target must
 * start with. setPath then walks the remaining path part by part, filling each level on the way.
 * The current item is what path() returns and what drives Change.
 */
#include "runorder/FolderTree.h"

#include "runorder/Places.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

namespace runorder {

namespace {
// Item data roles: the folder's path, and whether its subfolders have already been listed.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;
} // namespace

FolderTree::FolderTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    // Expanding an item again costs nothing, because fill returns at once for a branch that is
    // already listed.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { fill(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { emit Change(); });
}

QTreeWidgetItem* FolderTree::makeItem(const QString& path, const QString& label)
{
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setData(0, kPathRole, path);
    item->setData(0, kFilledRole, false);
    // Branches are read when opened; until then every folder may have some.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void FolderTree::fill(QTreeWidgetItem* item)
{
    // The flag is set before the folder is read, so a folder that cannot be read still counts as
    // listed and is not read again until the tree is rebuilt.
    if (!item || item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    const QString path = item->data(0, kPathRole).toString();
    // Without QDir::Hidden in the filter, hidden folders are not listed.
    const QStringList subs =
        QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& s : subs)
        item->addChild(makeItem(path + s + QLatin1Char('/'), s));
    item->setChildIndicatorPolicy(subs.isEmpty() ? QTreeWidgetItem::DontShowIndicator : QTreeWidgetItem::ShowIndicator);
}

bool FolderTree::setRoot(const QString& root)
{
    const QFileInfo fi(root);
    if (root.isEmpty() || !fi.isDir())
        return false;
    // The root is made absolute, cleaned and given one trailing slash, so "/home/a/../b" becomes
    // "/home/b/". setPath compares against this form.
    root_ = withSlash(QDir::cleanPath(fi.absoluteFilePath()));
    // While signals are blocked, clearing the tree and setting the current item emit no Change,
    // and setExpanded emits no itemExpanded; that is why fill(top) is called directly.
    const QSignalBlocker quiet(this);
    clear();
    QTreeWidgetItem* top = makeItem(root_, root_);
    addTopLevelItem(top);
    fill(top);
    top->setExpanded(true);
    setCurrentItem(top);
    return true;
}

bool FolderTree::setPath(const QString& path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || root_.isEmpty() || !fi.isDir())
        return false;
    const QString want = withSlash(QDir::cleanPath(fi.absoluteFilePath()));
    // The prefix test runs on slash-ended strings, so root "/mnt/a/" does not match "/mnt/ab/".
    if (!want.startsWith(root_) || topLevelItemCount() == 0)
        return false;
    QTreeWidgetItem* item = topLevelItem(0);
    // Root "/home/" and want "/home/a/b/" give the parts "a" and "b". The root itself gives no
    // parts, and the top item becomes current.
    const QStringList parts = want.mid(root_.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        fill(item);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        if (!next) {
            // A hidden folder on the way: still reachable when asked for.
            next = makeItem(item->data(0, kPathRole).toString() + part + QLatin1Char('/'), part);
            item->addChild(next);
        }
        // The parent is already filled, so the itemExpanded this triggers makes fill return at
        // once.
        item->setExpanded(true);
        item = next;
    }
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

QString FolderTree::path() const
{
    if (const QTreeWidgetItem* item = currentItem())
        return item->data(0, kPathRole).toString();
    return root_;
}

} // namespace runorder
