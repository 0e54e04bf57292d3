// The run order's two costs the operator waits for: listing a folder of
// many scripts into the grid, and joining a long display order into MainBox
// before the display opens.
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"
#include "platform/rtf/RtfWriter.h"
#include "runorder/JoinRunOrder.h"
#include "runorder/Runorder.h"

namespace {

// Each benchmark iteration appends one wall-clock sample in milliseconds to these. printFigures
// reports their medians, and an empty vector reports 0.
std::vector<double> g_joinMs, g_gridMs;

// A function-local static, so the join and grid folders are built at most once per process and
// every benchmark repetition reuses the same files.
QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// An RTF script of about `bytes`: paragraphs with bold words, a second font
// and colours, as a word processor writes them.
QByteArray makeRtf(int story, qsizetype bytes)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, red;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(27);
    bold = plain;
    bold.setFontWeight(QFont::Bold);
    red = plain;
    red.setForeground(Qt::red);
    red.setFontFamilies({QStringLiteral("Times New Roman")});
    QByteArray rtf;
    // Adds one five-run paragraph per pass. Every 50th paragraph it writes the whole document out
    // and returns once the RTF reaches `bytes`. The result can therefore overshoot by up to 50
    // paragraphs, and each check re-serialises everything written so far.
    for (int n = 0;; ++n) {
        c.insertText(QStringLiteral("Story %1, line %2: the talent reads ").arg(story).arg(n), plain);
        c.insertText(QStringLiteral("this"), bold);
        c.insertText(QStringLiteral(" and then a cue "), plain);
        c.insertText(QStringLiteral("in red"), red);
        c.insertText(QStringLiteral(" before the rest of the sentence."), plain);
        c.insertBlock();
        if (n % 50 == 49) {
            rtf = platform::rtf::write(&doc);
            if (rtf.size() >= bytes)
                return rtf;
        }
    }
}

QString joinFolder()
{
    const QString folder = workDir().filePath(QStringLiteral("join/"));
    // An existing folder is taken as already filled. Its contents are not checked or rebuilt.
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    for (int i = 0; i < 20; ++i) {
        // Names are zero-padded to two digits, e.g. i = 7 gives story07.rtf.
        QFile f(folder + QStringLiteral("story%1.rtf").arg(i, 2, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(makeRtf(i, 50 * 1024));
    }
    return folder;
}

QString gridFolder()
{
    const QString folder = workDir().filePath(QStringLiteral("grid/"));
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    for (int i = 0; i < 500; ++i) {
        // For example, i = 7 gives "Script 007.rtf" and i = 8 gives "Script 008.TXT". Odd numbers
        // get a lower-case rtf extension and even ones an upper-case TXT. Each file holds a single
        // byte, so only listing work is measured.
        QFile f(folder + QStringLiteral("Script %1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 2 ? "rtf" : "TXT"));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    return folder;
}

void BM_Join20Scripts(benchmark::State& state)
{
    const QString folder = joinFolder();
    std::vector<runorder::ScriptEntry> order;
    // The order is whatever scanScriptFiles returns for the folder, each name wrapped as a file
    // entry.
    for (const QString& name : runorder::scanScriptFiles(folder))
        order.push_back(runorder::ScriptEntry::file(name));
    // Both boxes are built once and reused by every iteration. Only the main box is given a size.
    platform::RichTextBox work, main;
    main.resize(1280, 600);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto out = runorder::joinRunOrder(order, folder, nullptr, work, main, {});
        g_joinMs.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(out.segments.size() + size_t(out.rtf.size()));
    }
}
// A fixed iteration count, so each run of this benchmark adds exactly five join samples.
BENCHMARK(BM_Join20Scripts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListFolderOf500(benchmark::State& state)
{
    // Points the run order at the 500-file folder before the form is loaded and shown.
    core::settings().RunOrderFolder = gridFolder();
    auto* w = platform::Forms::load<runorder::Runorder>();
    w->show();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w->RefreshButton_Click();
        // The event pass is inside the timed span, so the sample covers both the refresh and its
        // repaint.
        QCoreApplication::processEvents(); // the grid's repaint
        g_gridMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Unloads the form after the last sample.
    platform::Forms::unload<runorder::Runorder>();
}
BENCHMARK(BM_ListFolderOf500)->Unit(benchmark::kMillisecond)->Iterations(20);

// Takes a copy, so sorting leaves the collected samples in their order. For an even count it picks
// the upper middle, e.g. 20 samples give index 10.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void printFigures()
{
    benchsupport::printFigure("runorder_join_20_ms", median(g_joinMs), "ms");
    benchsupport::printFigure("runorder_grid_500_ms", median(g_gridMs), "ms");
}

} // namespace

CORVANE_BENCH_MAIN(printFigures)
