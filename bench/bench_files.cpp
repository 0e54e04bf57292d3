// Loading scripts into the editor, end to end: file read, RTF parse or text
// decode, colour and tab clean-up, insertion into the editor control.
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "files/ScriptFiles.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "platform/rtf/RtfWriter.h"

namespace {

// The function-local static creates one temporary folder on first use, and every generated script
// and the program folder share it.
QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A script of about `bytes` of RTF: paragraphs with bold words, colours,
// two fonts and tabs, as word processors write them.
QString makeRtf(qsizetype bytes)
{
    // Each call rewrites the same script.rtf.
    const QString path = workDir().filePath(QStringLiteral("script.rtf"));
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, red;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(27);
    plain.setForeground(Qt::white);
    bold = plain;
    bold.setFontWeight(QFont::Bold);
    red = plain;
    red.setForeground(Qt::red);
    red.setFontFamilies({QStringLiteral("Times New Roman")});
    int n = 0;
    QByteArray rtf;
    // Each pass adds 200 more paragraphs and rewrites the whole document to RTF, until the RTF
    // reaches `bytes`. The last pass can therefore overshoot by up to 200 paragraphs.
    while (true) {
        for (int i = 0; i < 200; ++i, ++n) {
            c.insertText(QStringLiteral("Story %1 opens with a line that the talent reads ").arg(n), plain);
            c.insertText(QStringLiteral("aloud"), bold);
            c.insertText(QStringLiteral(",\tthen a cue "), plain);
            c.insertText(QStringLiteral("in red"), red);
            c.insertText(QStringLiteral(" and the rest of the sentence."), plain);
            c.insertBlock();
        }
        rtf = platform::rtf::write(&doc);
        if (rtf.size() >= bytes)
            break;
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(rtf);
    return path;
}

QString makeTxt(qsizetype bytes)
{
    const QString path = workDir().filePath(QStringLiteral("script.txt"));
    QByteArray text;
    // Whole CRLF-ended lines are appended until the size reaches `bytes`, so the file ends on a
    // complete line.
    for (int n = 0; text.size() < bytes; ++n)
        text += "Line " + QByteArray::number(n) + " of the plain script,\twith a tab and some more words.\r\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// One duration per iteration for each format; printFigures takes their medians.
std::vector<double> g_rtfMs, g_txtMs;

void loadInto(benchmark::State& state, const QString& path, std::vector<double>& times)
{
    core::run().ProgramFolder = workDir().path() + u'/';
    platform::Dialogs::setHeadless(true);
    for (auto _ : state) {
        // A new editor and new file code every iteration, so each load starts from an empty
        // control.
        platform::RichTextBox rtb;
        rtb.resize(1200, 800);
        rtb.setBackColor(Qt::black);
        int changed = 0, failed = 0;
        files::EditorAccess a;
        a.rtb1 = &rtb;
        a.ScriptChanged = &changed;
        a.SaveFailed = &failed;
        files::ScriptFiles sf(a);
        QElapsedTimer t;
        t.start();
        const bool ok = sf.loadPath(path);
        // Called inside the timed span, so the figure includes laying the text out.
        rtb.document()->documentLayout(); // the editor lays the text out
        times.push_back(t.nsecsElapsed() / 1e6);
        // A failed load still has its time recorded.
        if (!ok)
            state.SkipWithError("load failed");
    }
}

void BM_LoadRtf1MB(benchmark::State& state)
{
    // Static, so the 1,048,576-byte file is written once, on the first call, and the writing is
    // not counted in the load times.
    static const QString path = makeRtf(1 << 20);
    loadInto(state, path, g_rtfMs);
}
BENCHMARK(BM_LoadRtf1MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadTxt5MB(benchmark::State& state)
{
    // 5 << 20 is 5,242,880 bytes.
    static const QString path = makeTxt(5 << 20);
    loadInto(state, path, g_txtMs);
}
BENCHMARK(BM_LoadTxt5MB)->Unit(benchmark::kMillisecond)->Iterations(3);

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    // The vector is taken by value, so sorting leaves the caller's samples untouched. For an even
    // count this picks the upper middle value: with 4 samples, index 2.
    return v[v.size() / 2];
}

void printFigures()
{
    benchsupport::printFigure("load_rtf_1mb_ms", median(g_rtfMs), "ms");
    benchsupport::printFigure("load_txt_5mb_ms", median(g_txtMs), "ms");
}

} // namespace

CORVANE_BENCH_MAIN(printFigures)
