// Editor costs on a 10,000-word script: a keystroke (change handling and the
// undo manager's snapshot, which a blank's key-down takes) and Replace All of
// a word occurring 1,000 times.
#include "BenchSupport.h"

#include "core/RunValues.h"
#include "editor/ScriptEditor.h"
#include "editor/clsUndo.h"
#include "platform/RichTextBox.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QTextCursor>
#include <memory>

namespace {

// 10,000 words in paragraphs of 100, with some colour and bold runs, and
// `target` as every tenth word when given.
QString scriptWords(const QString& target)
{
    // Word i takes words[i % 10], unless a target is given and i % 10 == 5, so 1,000 of the 10,000
    // words are the target.
    static const char* words[] = {"the",       "script", "scrolls", "slowly", "while",
                                  "presenter", "reads",  "aloud",   "every",  "line"};
    QString s;
    for (int i = 0; i < 10000; ++i) {
        s += (!target.isEmpty() && i % 10 == 5) ? target : QString::fromLatin1(words[i % 10]);
        // Every hundredth word ends its line with a newline and all the others with a blank: i =
        // 99 closes the first paragraph, giving 100 paragraphs of 100 words.
        s += (i % 100 == 99) ? QChar('\n') : QChar(' ');
    }
    return s;
}

// The window parents both rich text boxes, the combo and the undo manager, so destroying the Rig
// deletes them. Members are destroyed in reverse order, so the ScriptEditor goes before the
// window.
struct Rig {
    QWidget window;
    platform::RichTextBox* rtb1;
    platform::RichTextBox* rtb2;
    QComboBox* combo2;
    std::unique_ptr<editor::ScriptEditor> ed;
    editor::clsUndo* undo;
    int changed = 0;

    explicit Rig(const QString& text)
    {
        rtb1 = new platform::RichTextBox(&window);
        rtb1->setObjectName(QStringLiteral("rtb1"));
        rtb1->setGeometry(0, 0, 900, 700);
        rtb2 = new platform::RichTextBox(&window);
        rtb2->hide();
        combo2 = new QComboBox(&window);
        for (int i = 8; i <= 48; ++i)
            combo2->addItem(QString::number(i));
        rtb1->setText(text);
        // Some formatting so the RTF carries colour and font changes.
        for (int p = 0; p + 40 < rtb1->textLength(); p += 997) {
            rtb1->select(p, 20);
            rtb1->setSelColor(QColor(255, 255, 0));
            rtb1->setSelBold(true);
        }
        // The caret starts in the middle of the text, so the typing in BM_Keystroke goes there.
        rtb1->setSelStart(rtb1->textLength() / 2);
        editor::EditorControls c;
        c.window = &window;
        c.rtb1 = rtb1;
        c.rtb2 = rtb2;
        c.Combo2 = combo2;
        c.ScriptChanged = &changed;
        ed = std::make_unique<editor::ScriptEditor>(c);
        ed->connectControls();
        undo = new editor::clsUndo(&window);
        undo->AssignToRichTextBox(&window, rtb1, 250);
        ed->setUndo(undo);
        window.resize(900, 700);
        window.show();
        // Lets the shown window handle its pending events before anything is timed.
        QApplication::processEvents();
    }

    void key(QChar ch)
    {
        // Qt's letter key codes equal the upper-case character codes, so 'q' is sent as Qt::Key_Q,
        // while the event text keeps the lower-case 'q'.
        const int k = ch == ' ' ? int(Qt::Key_Space) : int(ch.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(ch));
        // sendEvent delivers the key at once, so the timer covers all of its handling.
        QApplication::sendEvent(rtb1, &press);
    }
};

// Both figures are filled by the benchmarks and printed by printFigures.
double g_keystrokeMs = 0;
double g_replaceAllMs = 0;

void BM_Keystroke(benchmark::State& state)
{
    Rig rig(scriptWords({}));
    const QString typed = QStringLiteral("quick brown ");
    qint64 keys = 0;
    QElapsedTimer t;
    qint64 ns = 0;
    // One Rig serves all 20 iterations, so the text grows by 12 characters each iteration and the
    // undo steps pile up.
    for (auto _ : state) {
        t.start();
        for (QChar ch : typed)
            rig.key(ch);
        ns += t.nsecsElapsed();
        keys += typed.size();
    }
    // For example, 20 iterations of 12 keys make 240 keys; 480,000,000 ns gives 480 ms / 240 = 2
    // ms a key.
    g_keystrokeMs = keys ? ns / 1e6 / double(keys) : 0;
    state.counters["ms_per_key"] = g_keystrokeMs;
    state.counters["steps"] = rig.undo->getUndoCount();
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReplaceAll(benchmark::State& state)
{
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        // Each iteration needs a fresh Rig because Replace All changes the text; it is built
        // before the timer starts.
        Rig rig(scriptWords(QStringLiteral("target"))); // set-up is outside the figure
        QElapsedTimer t;
        t.start();
        const int n = rig.ed->replaceAll(QStringLiteral("target"), QStringLiteral("result"));
        total += t.nsecsElapsed() / 1e6;
        ++runs;
        // Every tenth of the 10,000 words is "target", so anything other than 1,000 replacements
        // marks the run as failed.
        if (n != 1000)
            state.SkipWithError("wrong replacement count");
    }
    g_replaceAllMs = runs ? total / runs : 0;
    state.counters["ms"] = g_replaceAllMs;
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void printFigures()
{
    benchsupport::printFigure("keystroke_ms", g_keystrokeMs, "ms");
    benchsupport::printFigure("replace_all_ms", g_replaceAllMs, "ms");
}

} // namespace

CORVANE_BENCH_MAIN(printFigures)
