#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <ostream>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace setuptest {

// Fresh shared state and no scripted input around each dialog test.
struct Fresh {
    Fresh()
    {
        core::resetSettings();
        core::resetRunValues();
        platform::Dialogs::clearTestState();
        platform::setPumpHook({});
    }
    ~Fresh()
    {
        platform::setPumpHook({});
        platform::Forms::unloadAll();
        platform::Dialogs::clearTestState();
        QApplication::processEvents();
    }
};

// A button's click as the window sees it: the button's Click event.
inline void click(platform::CB* b) { emit b->Click(); }

// Holding a button down and letting it go: MouseDown, then MouseUp and the
// Click that follows.
inline void press(platform::CB* b) { emit b->MouseDown(1); }
inline void release(platform::CB* b)
{
    emit b->MouseUp(1);
    emit b->Click();
}

inline void sendMouse(QWidget* w, QEvent::Type type)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void pressEsc(QWidget* w)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(w, &e);
}

inline QStringList shownTitles()
{
    QStringList out;
    for (const auto& s : platform::Dialogs::shown())
        out << s.title;
    return out;
}

} // namespace setuptest
