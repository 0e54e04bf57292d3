/*
 * Keeps a name-keyed registry of live windows and of factories that create them. find looks up a
 * window and drops entries whose widget has been deleted. load returns the existing window or
 * calls the factory. unload and unloadAll run the FormBase handlers before removing and deleting
 * the widget.
 */
#include "platform/Forms.h"

#include <QHash>
#include <QList>

namespace platform::Forms {
namespace {
QHash<QByteArray, QPointer<QWidget>>& instances()
{
    static QHash<QByteArray, QPointer<QWidget>> map;
    return map;
}
QHash<QByteArray, Factory>& factories()
{
    static QHash<QByteArray, Factory> map;
    return map;
}
} // namespace

void registerFactory(const QByteArray& name, Factory f) { factories()[name] = std::move(f); }
bool hasFactory(const QByteArray& name) { return factories().contains(name); }

QWidget* find(const QByteArray& name)
{
    auto it = instances().find(name);
    if (it == instances().end())
        return nullptr;
    // The QPointer became null when the widget was deleted elsewhere, so the stale entry is
    // removed.
    if (it.value().isNull()) {
        instances().erase(it);
        return nullptr;
    }
    return it.value().data();
}

bool isLoaded(const QByteArray& name) { return find(name) != nullptr; }

QWidget* load(const QByteArray& name)
{
    if (QWidget* w = find(name))
        return w;
    auto it = factories().find(name);
    if (it == factories().end())
        return nullptr;
    Factory f = it.value();
    return f();
}

void adopt(const QByteArray& name, QWidget* w) { instances()[name] = w; }

bool unload(const QByteArray& name)
{
    QWidget* w = find(name);
    if (!w)
        return true;
    auto* fb = dynamic_cast<FormBase*>(w);
    if (fb) {
        if (fb->busy() > 0)
            return false;
        if (!fb->formQueryUnload())
            return false;
        fb->formUnload();
    }
    // The entry is removed before the delete, so it never outlives the widget.
    instances().remove(name);
    w->hide();
    delete w;
    return true;
}

void unloadAll()
{
    // The names are copied because entries are removed while looping. Unlike unload, this does not
    // ask formQueryUnload.
    const QList<QByteArray> names = instances().keys();
    for (const QByteArray& n : names) {
        QWidget* w = find(n);
        if (!w)
            continue;
        if (auto* fb = dynamic_cast<FormBase*>(w); fb && fb->busy() > 0)
            continue;
        if (auto* fb = dynamic_cast<FormBase*>(w))
            fb->formUnload();
        instances().remove(n);
        w->hide();
        delete w;
    }
}

} // namespace platform::Forms
