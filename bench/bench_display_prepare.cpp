// Preparation of a script's line and row tables, and the line renderer.
#include "BenchSupport.h"

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayEngine.h"
#include "display/Form23.h"
#include "platform/RichTextBox.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace {

// A script of `words` words in paragraphs of 40, as the editor at 1920 x 1080
// holds it: Arial 27 zoomed by the layout scale (3) in a column about 940
// pixels wide, so a line is about 300 pixels of 27-point text.
QString scriptText(int words)
{
    QString s;
    s.reserve(words * 8);
    for (int i = 0; i < words; ++i) {
        s += QStringLiteral("word");
        s += QString::number(i % 997);
        s += (i % 40 == 39) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return s;
}

void setUpEditor(platform::RichTextBox& rtb, const QString& text)
{
    rtb.resize(940, 800);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(27);
    rtb.document()->setDefaultFont(f);
    rtb.setZoom(30, 10);
    rtb.setText(text);
}

double prepareMs(int words)
{
    platform::RichTextBox rtb;
    setUpEditor(rtb, scriptText(words));
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        rtb.setText(scriptText(words)); // a fresh layout, as after the reload
        display::PreparationInputs in;
        QElapsedTimer t;
        t.start();
        in.lineCount = std::min(rtb.lineCount(), 32765);
        in.lineHeightFactor = 2.05;
        in.fontScaleFactor = 164 / 27.0;
        display::Preparation p;
        display::PrepareScript(rtb, in, p);
        runs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double renderLineUs()
{
    core::run().ScreenWidthPx = 1920;
    platform::RichTextBox rtb;
    // The display's copy: the same lines at the fitted size (164 points at
    // 1920 wide), each about as wide as the text area.
    rtb.resize(1850, 800);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(164);
    rtb.document()->setDefaultFont(f);
    rtb.setText(scriptText(2000));
    display::PreparationInputs in;
    in.lineCount = rtb.lineCount();
    in.lineHeightFactor = 1.0;
    display::PrepareScript(rtb, in, display::preparation());

    display::DisplayEngine e;
    display::ScrollSurface text;
    text.setSurfaceSize(1823, 1044);
    platform::Picture line;
    line.setSurfaceSize(1920, 1);
    e.Picture1 = &text;
    e.Picture2 = &line;
    e.rtb1 = &rtb;
    e.rtb2 = &rtb;
    e.SetLinePictureHeight(230);
    const int lines = std::max(1, in.lineCount - 1);
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.elapsed() < 500 || n < 50) {
        e.RenderLine(1 + n % lines);
        ++n;
    }
    return t.nsecsElapsed() / 1e3 / n;
}

void BM_Prepare10kWords(benchmark::State& state)
{
    platform::RichTextBox rtb;
    setUpEditor(rtb, scriptText(10000));
    for (auto _ : state) {
        state.PauseTiming();
        rtb.setText(scriptText(10000));
        state.ResumeTiming();
        display::PreparationInputs in;
        in.lineCount = rtb.lineCount();
        in.lineHeightFactor = 2.05;
        display::Preparation p;
        display::PrepareScript(rtb, in, p);
        benchmark::DoNotOptimize(p.TotalRows);
    }
}
BENCHMARK(BM_Prepare10kWords)->Unit(benchmark::kMillisecond)->Iterations(3);

void printFigures()
{
    benchsupport::printFigure("prepare_10k_words_ms", prepareMs(10000), "ms");
    benchsupport::printFigure("prepare_100k_words_ms", prepareMs(100000), "ms");
    benchsupport::printFigure("render_line_us", renderLineUs(), "us");
}

} // namespace

CORVANE_BENCH_MAIN(printFigures)
