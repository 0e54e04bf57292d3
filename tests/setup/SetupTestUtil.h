#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <ostream>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "TestSupport.h"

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

// A real left click on a control: press and release delivered to it.
inline void click(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }

// Holding a button down and letting it go (the click follows the release).
inline void press(QWidget* b) { QTest::mousePress(b, Qt::LeftButton); }
inline void release(QWidget* b) { QTest::mouseRelease(b, Qt::LeftButton); }

// A click where the operator makes it: through the shown window at the
// control's middle, so a control that is hidden, covered, placed outside
// the window or behind a modal dialog is missed.
inline void clickOnScreen(QWidget* w, QPoint at = QPoint(-1, -1))
{
    QWidget* top = w->window();
    ASSERT_TRUE(top->isVisible() && top->windowHandle()) << "window not shown";
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
}

// Esc pressed while the given control has the focus.
inline void pressEsc(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }

inline QStringList shownTitles()
{
    QStringList out;
    for (const auto& s : platform::Dialogs::shown())
        out << s.title;
    return out;
}

} // namespace setuptest
