/*
 * Builds, for each editor test, fresh settings and run values, colour slots filled from the
 * factory colours, and a window holding the controls, then hands the controls to a ScriptEditor
 * and ties an undo manager to rtb1. The editor's file and start callbacks only record their names
 * in calls, and its change flag writes scriptChanged, so tests read effects without real dialogs
 * or runs. key and type send real events, so the editor's key handling runs as it would with a
 * keyboard.
 */
#pragma once
// Shared fixture of the editor tests: a bare main-window stand-in with the
// controls the editor uses (rtb1, rtb2, the font and size lists, the colour
// buttons), the editor's handlers and the undo manager attached as start-up
// attaches them.
#include <gtest/gtest.h>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "editor/ScriptEditor.h"
#include "editor/clsUndo.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QStringList>
#include <memory>

namespace editortest {

// Sends one key press and release to w, through its event filters.
inline void key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    // Both press and release are sent, as a keyboard gives them.
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(w, &release);
}

// Types text as key presses (letters, digits, blanks and punctuation).
inline void type(QWidget* w, const QString& s)
{
    for (QChar ch : s) {
        // Qt key codes for letters equal the upper-case code, while the event text keeps the
        // actual character, so lower case is still typed.
        int k = ch.toUpper().unicode();
        if (ch == ' ')
            k = Qt::Key_Space;
        key(w, k, Qt::NoModifier, QString(ch));
    }
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetSettings();
        core::resetRunValues();
        platform::Dialogs::clearTestState();
        platform::setPumpHook({});
        auto& s = core::settings();
        for (int slot = 1; slot <= 24; ++slot) {
            const QColor c = editor::factoryColor(slot);
            // Slot n is stored at index n + 1.
            s.ColorSlotRed[slot + 1] = c.red();
            s.ColorSlotGreen[slot + 1] = c.green();
            s.ColorSlotBlue[slot + 1] = c.blue();
        }
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        rtb1 = new platform::RichTextBox(window.get());
        rtb1->setObjectName(QStringLiteral("rtb1"));
        rtb1->setGeometry(100, 100, 600, 500);
        rtb2 = new platform::RichTextBox(window.get());
        rtb2->setObjectName(QStringLiteral("rtb2"));
        rtb2->hide();
        combo1 = new QFontComboBox(window.get());
        combo1->setGeometry(10, 10, 150, 24);
        combo2 = new QComboBox(window.get());
        combo2->setGeometry(200, 10, 60, 24);
        // Sizes run from 8 to 48, with 27 selected as the starting size.
        for (int i = 8; i <= 48; ++i)
            combo2->addItem(QString::number(i));
        combo2->setCurrentText(QStringLiteral("27"));

        editor::EditorControls c;
        c.window = window.get();
        c.rtb1 = rtb1;
        c.rtb2 = rtb2;
        c.Combo1 = combo1;
        c.Combo2 = combo2;
        // SC comes from slots 1 to 8, TC from 9 to 16 and TB from 17 to 24.
        for (int i = 0; i < 8; ++i) {
            c.SC[i] = colourButton(i + 1);
            c.TC[i] = colourButton(i + 9);
            c.TB[i] = colourButton(i + 17);
        }
        c.ScriptChanged = &scriptChanged;
        c.startPrompting = [this] { calls << QStringLiteral("start"); };
        c.loadScript = [this] { calls << QStringLiteral("load"); };
        c.saveScript = [this] { calls << QStringLiteral("save"); };
        c.printScript = [this] { calls << QStringLiteral("print"); };
        c.showRecentFiles = [this] { calls << QStringLiteral("recent"); };
        ed = new editor::ScriptEditor(c, window.get());
        ed->connectControls();
        undo = new editor::clsUndo(window.get());
        undo->AssignToRichTextBox(window.get(), rtb1, 250);
        ed->setUndo(undo);
        window->show();
        // Processing events after show lets the layout settle before the test runs.
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // Hooks set in tests capture the test's locals, so the hook is cleared before the window
        // and its children are deleted.
        platform::setPumpHook({});
        window.reset();
        platform::Dialogs::clearTestState();
    }

    platform::CB* colourButton(int slot)
    {
        auto* b = new platform::CB(window.get());
        editor::paintColorButton(b, editor::slotColor(slot));
        return b;
    }

    // The text without the paragraph end the control keeps after the last paragraph.
    QString text() const
    {
        QString t = rtb1->Text();
        // Only one trailing newline is removed; an empty text stays empty.
        if (t.endsWith('\n'))
            t.chop(1);
        return t;
    }

    std::unique_ptr<QWidget> window;
    platform::RichTextBox* rtb1 = nullptr;
    platform::RichTextBox* rtb2 = nullptr;
    QFontComboBox* combo1 = nullptr;
    QComboBox* combo2 = nullptr;
    editor::ScriptEditor* ed = nullptr;
    editor::clsUndo* undo = nullptr;
    int scriptChanged = 0;
    QStringList calls;
};

} // namespace editortest
