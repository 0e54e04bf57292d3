/*
 * Checks that editor::install hooks the editor into the main window Form1 as start-up does, and
 * that the shortcut chart Form15 is laid out correctly. The first test resets the shared forms,
 * services, settings and run values. It then loads the window and drives its buttons and keys: the
 * bookmark button, Ctrl+M, Undo and the shortcut chart. The second test checks the chart's
 * sections, its picture size and that every text fits where it is drawn.
 */
#include <gtest/gtest.h>

#include "core/Form1.h"
#include "core/Form11.h"
#include "TestSupport.h"
#include "core/RunValues.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "editor/Form15.h"

#include <QFontMetrics>
#include "editor/Install.h"
#include "editor/ScriptEditor.h"
#include "editor/SpellChecker.h"
#include "editor/clsUndo.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

// The editor attached to the real main window, as start-up attaches it.
TEST(EditorInstall, AttachesToTheMainWindow)
{
    // Forms, services, settings and run values are process-wide, so they are reset to keep earlier
    // tests from leaking into this one.
    platform::Forms::unloadAll();
    core::resetServices();
    core::resetSettings();
    core::resetRunValues();
    platform::Dialogs::clearTestState();
    QTemporaryDir dir;
    // A temporary folder stands in as the program folder; the trailing slash lets paths be formed
    // by appending.
    core::run().ProgramFolder = dir.path() + "/";
    testsupport::ScopedFakeClock fake;
    fake.clock.autoAdvance = 1000;
    // The operator closes the dual-monitor notice of the start-up.
    auto closeNotice = [] {
        if (auto* n = platform::Forms::instance<core::Form11>(); n && n->isVisible())
            emit n->OK->Click();
    };
    // Loading Form1 shows the dual-monitor notice modally, and the hook clicks its OK so the load
    // can return.
    platform::setPumpHook(closeNotice);
    editor::install();
    // install must provide ApplyTextWidth before Form1 is loaded.
    ASSERT_TRUE(bool(core::services().ApplyTextWidth));
    auto* f = platform::Forms::load<core::Form1>();
    ASSERT_TRUE(f);
    auto* ed = editor::editorOf(*f);
    ASSERT_TRUE(ed);
    EXPECT_EQ(f->UndoRTB, ed->undo());
    EXPECT_TRUE(qobject_cast<editor::SpellChecker*>(f->SpellChecker));
    EXPECT_EQ(f->findChild<QTimer*>(QStringLiteral("UndoTimer_rtb1")), ed->undo()->timer());

    f->rtb1->setText(QStringLiteral("abc"));
    // Flushed so the text load is a separate step from the bookmark insert below.
    ed->undo()->flushPending();
    f->rtb1->setSelStart(1);
    // The bookmark button inserts "^" at caret 1, giving "a^bc", and marks the script changed.
    emit f->InsertBookMark->Click();
    ed->undo()->flushPending();
    EXPECT_TRUE(f->rtb1->Text().startsWith(QStringLiteral("a^bc")));
    EXPECT_EQ(f->ScriptChanged, 1);

    // Ctrl+M through the window's own rtb1.
    QKeyEvent ctrlM(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier);
    QApplication::sendEvent(f->rtb1, &ctrlM);
    // Ctrl+M inserts a second "^" at the caret, now at 2, giving "a^^bc".
    EXPECT_TRUE(f->rtb1->Text().startsWith(QStringLiteral("a^^bc")));

    // Undo takes back only the Ctrl+M insert, since the bookmark insert was flushed as its own
    // step.
    emit f->Undo->Click();
    EXPECT_TRUE(f->rtb1->Text().startsWith(QStringLiteral("a^bc")));

    // The shortcut chart opens and closes on Esc.
    bool shown = false;
    // closeNotice stays in the hook so the notice is still dismissed if it appears while the chart
    // is open.
    platform::setPumpHook([&shown, closeNotice] {
        closeNotice();
        if (auto* c = platform::Forms::instance<editor::Form15>(); c && c->isVisible()) {
            shown = true;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(c, &esc);
        }
    });
    emit f->ShortCutsButton->Click();
    platform::setPumpHook({});
    EXPECT_TRUE(shown);
    // Esc unloads the chart rather than only hiding it.
    EXPECT_FALSE(platform::Forms::isLoaded<editor::Form15>());

    // The bookmark edits set ScriptChanged, so it is cleared before the forms are unloaded.
    f->ScriptChanged = 0;
    platform::Forms::unloadAll();
    core::resetServices();
}

TEST(ShortcutChart, ListsBothSections)
{
    const auto& chart = editor::Form15::chart();
    ASSERT_EQ(chart.size(), 2);
    EXPECT_EQ(chart[0].title, QStringLiteral("Shortcuts Active In The Editor"));
    EXPECT_EQ(chart[0].entries.size(), 18);
    EXPECT_EQ(chart[1].title, QStringLiteral("Shortcuts Active In The Scroller"));
    EXPECT_EQ(chart[1].entries.size(), 16);
    const QImage img = editor::Form15::drawChart();
    // The chart has two sections of 18 and 16 entries, drawn on a 600 by 422 picture.
    EXPECT_EQ(img.size(), QSize(600, 422));

    // Every text fits its place in the picture, and the labels of a section
    // stand in one column right of every cap.
    using T = editor::Form15::ChartText;
    const QList<T> texts = editor::Form15::chartLayout();
    // One entry per section title: -1 until the section's first label sets the column that the
    // other labels must match.
    QList<int> labelX;
    // Right edge of the rightmost cap in the current section; a title resets it to 0.
    int capsRight = 0;
    int labels = 0;
    for (const T& t : texts) {
        const QFontMetrics fm(t.font);
        EXPECT_LE(fm.horizontalAdvance(t.text), t.rect.width()) << t.text.toStdString();
        EXPECT_LE(fm.height(), t.rect.height()) << t.text.toStdString();
        EXPECT_TRUE(QRect(0, 0, 600, 422).contains(t.rect)) << t.text.toStdString();
        if (t.kind == T::Title) {
            labelX << -1;
            capsRight = 0;
        } else if (t.kind == T::Cap) {
            capsRight = std::max(capsRight, t.rect.right());
        } else {
            ++labels;
            if (labelX.last() < 0)
                labelX.last() = t.rect.left();
            EXPECT_EQ(t.rect.left(), labelX.last()) << t.text.toStdString() << " starts out of line";
            EXPECT_GT(t.rect.left(), capsRight) << t.text.toStdString();
        }
    }
    EXPECT_EQ(labels, 34);
    // 18 + 16 = 34 labels, in two columns.
    EXPECT_EQ(labelX.size(), 2);
}
