#pragma once
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

// The life cycle every window of the program follows: one instance per
// window class, created on first use (load), shown and hidden explicitly, and
// destroyed by unload. A window's load handler may run a long loop (a whole
// prompter run), so the instance is registered before formLoad() runs.
class FormBase {
public:
    virtual ~FormBase() = default;
    // The window's load handler. Runs once, right after construction.
    virtual void formLoad() {}
    // Asked before unloading; return false to cancel the unload.
    virtual bool formQueryUnload() { return true; }
    // The window's unload handler, run just before it is destroyed.
    virtual void formUnload() {}

    // While busy() is non-zero the window's handler is on the stack (a run in
    // progress) and the window refuses to be unloaded.
    int busy() const { return busy_; }
    // Marks the window busy for its life; a null window marks nothing.
    struct BusyGuard {
        explicit BusyGuard(FormBase* f) : f_(f)
        {
            if (f_)
                ++f_->busy_;
        }
        ~BusyGuard()
        {
            if (f_)
                --f_->busy_;
        }
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;
        FormBase* f_;
    };

private:
    int busy_ = 0;
};

namespace Forms {

using Factory = std::function<QWidget*()>;

// Registers how to create a window known only by name (a window of a library
// the caller does not link against, e.g. the displays seen from the core).
void registerFactory(const QByteArray& name, Factory f);
bool hasFactory(const QByteArray& name);

QWidget* find(const QByteArray& name);
bool isLoaded(const QByteArray& name);
// Creates the window if needed and runs its load handler; nullptr when the
// name is unknown.
QWidget* load(const QByteArray& name);
// Runs the unload handlers and destroys the window. Returns false when the
// window refused (formQueryUnload) or is busy; true when it is gone or was
// never loaded.
bool unload(const QByteArray& name);
// Unloads every window (program exit); busy windows are skipped.
void unloadAll();
// Internal: adopt an instance created by load<T>().
void adopt(const QByteArray& name, QWidget* w);

template <class T> QByteArray nameOf() { return QByteArray(T::staticMetaObject.className()); }

template <class T> T* instance() { return qobject_cast<T*>(find(nameOf<T>())); }
template <class T> bool isLoaded() { return isLoaded(nameOf<T>()); }

template <class T> T* load()
{
    if (T* existing = instance<T>())
        return existing;
    T* w = new T();
    adopt(nameOf<T>(), w);
    QPointer<T> guard(w);
    if (auto* fb = dynamic_cast<FormBase*>(static_cast<QWidget*>(w)))
        fb->formLoad();
    return guard.data();
}

template <class T> bool unload() { return unload(nameOf<T>()); }

template <class T> void show()
{
    if (T* w = load<T>())
        w->show();
}
template <class T> void hide()
{
    if (T* w = instance<T>())
        w->hide();
}

// Registers T so that load(name) can create it.
template <class T> void registerForm()
{
    registerFactory(nameOf<T>(), [] { return static_cast<QWidget*>(load<T>()); });
}

} // namespace Forms
} // namespace platform
