// RTF reading and writing, the rich-text control's line table and the line
// renderer on a generated script with mixed fonts, sizes and colours.
#include "BenchSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/LineRenderer.h"
#include "platform/RichTextBox.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

namespace {

// About `bytes` of RTF: words of varying length, a font, size or colour
// change every few words, a paragraph every 40-80 words.
QByteArray makeScript(int bytes)
{
    static const char* words[] = {"the",     "teleprompter", "script", "reads", "smoothly",   "across",
                                  "a",       "wide",         "screen", "while", "presenters", "speak",
                                  "clearly", "and",          "calmly", "to"};
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
        "{\\f1\\fnil\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset0 Courier New;}}\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red255\\green255\\blue0;}\n\\pard ";
    out.reserve(bytes + 1024);
    unsigned seed = 12345;
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int inPara = 0, paraLen = 60;
    while (out.size() < bytes) {
        if (rnd() % 6 == 0) {
            out += "\\plain\\f" + QByteArray::number(rnd() % 3) + "\\fs" + QByteArray::number(24 + 4 * (rnd() % 6));
            const unsigned c = rnd() % 5;
            if (c == 1 || c == 2)
                out += "\\cf" + QByteArray::number(c);
            if (c == 3)
                out += "\\highlight3";
            if (c == 4)
                out += "\\b";
            out += ' ';
        }
        out += words[rnd() % 16];
        out += ' ';
        if (++inPara >= paraLen) {
            out += (rnd() % 4 == 0) ? "\\par\\qc " : "\\par\\ql ";
            inPara = 0;
            paraLen = 40 + int(rnd() % 40);
        }
    }
    out += "\\par}";
    return out;
}

const QByteArray& script1()
{
    static const QByteArray s = makeScript(1 << 20);
    return s;
}
const QByteArray& script10()
{
    static const QByteArray s = makeScript(10 << 20);
    return s;
}

double medianMs(int runs, const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void BM_ReadRtf1MB(benchmark::State& state)
{
    for (auto _ : state) {
        QTextDocument d;
        platform::rtf::read(script1(), &d);
        benchmark::DoNotOptimize(d.characterCount());
    }
}
BENCHMARK(BM_ReadRtf1MB)->Unit(benchmark::kMillisecond);

void BM_WriteRtf1MB(benchmark::State& state)
{
    QTextDocument d;
    platform::rtf::read(script1(), &d);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::rtf::write(&d).size());
}
BENCHMARK(BM_WriteRtf1MB)->Unit(benchmark::kMillisecond);

// Reads the RTF into a shown control the size of an editor and waits until
// the control has laid all of it out: what a user waits for when a script
// is opened.
void loadIntoControl(platform::RichTextBox& box, const QString& rtf)
{
    box.setTextRTF(rtf);
    box.lineCount();
}

void showControl(platform::RichTextBox& box)
{
    box.resize(800, 600);
    box.show();
}

// Lines of the script at prompter size (Arial 160 pt, about 210 pixels a
// glyph, fitted to 1920 wide), each about as wide as the screen: drawn once
// with a fresh renderer (nothing cached yet), and again once the renderer
// has seen the script's first lines.
void printPrompterLineFigures()
{
    QTextDocument doc;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(160);
    doc.setDefaultFont(f);
    QString text;
    static const char* words[] = {"the",    "prompter", "script",     "reads", "smoothly", "across", "a",      "wide",
                                  "screen", "while",    "presenters", "speak", "clearly",  "and",    "calmly", "to"};
    std::vector<std::pair<int, int>> lines;
    for (int i = 0; i < 400; ++i) {
        const int start = int(text.size());
        QString line;
        for (int w = i; line.size() < 14; ++w)
            line += QString::fromLatin1(words[(w * 7) % 16]) + u' ';
        text += line.trimmed();
        lines.emplace_back(start, int(text.size()) - start);
        text += u'\n';
    }
    doc.setPlainText(text);
    QImage img(1920, 230, QImage::Format_RGB32);
    platform::LineRenderOptions o;
    o.minLineHeight = 230;
    o.alignment = Qt::AlignHCenter;

    std::vector<double> cold;
    for (int i = 0; i < 20; ++i) {
        platform::LineRenderer fresh;
        img.fill(Qt::black);
        QElapsedTimer t;
        t.start();
        fresh.render(img, &doc, lines[i].first, lines[i].second, o);
        cold.push_back(t.nsecsElapsed() / 1e3);
    }
    std::sort(cold.begin(), cold.end());
    benchsupport::printFigure("line_render_160pt_cold_us", cold[cold.size() / 2], "us");

    platform::LineRenderer r;
    for (int i = 0; i < 40; ++i) // the first lines of the script
        r.render(img, &doc, lines[i].first, lines[i].second, o);
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.elapsed() < 500 || n < 100) {
        const auto& l = lines[40 + n % (lines.size() - 40)];
        img.fill(Qt::black);
        r.render(img, &doc, l.first, l.second, o);
        ++n;
    }
    benchsupport::printFigure("line_render_160pt_us", t.nsecsElapsed() / 1e3 / n, "us");
}

void printFigures()
{
    const QString rtf1 = QString::fromLatin1(script1());
    const QString rtf10 = QString::fromLatin1(script10());
    benchsupport::printFigure("rtf_read_1mb_ms",
                              medianMs(5,
                                       [&] {
                                           platform::RichTextBox box;
                                           showControl(box);
                                           loadIntoControl(box, rtf1);
                                       }),
                              "ms");
    benchsupport::printFigure("rtf_read_10mb_ms",
                              medianMs(3,
                                       [&] {
                                           platform::RichTextBox box;
                                           showControl(box);
                                           loadIntoControl(box, rtf10);
                                       }),
                              "ms");
    QTextDocument doc;
    platform::rtf::read(script1(), &doc);
    benchsupport::printFigure("rtf_write_1mb_ms", medianMs(5, [&] { platform::rtf::write(&doc); }), "ms");

    // Line count and the start of every line, asked of a control that has
    // just been loaded (its line table not yet built), then again.
    long long sum = 0;
    auto allLines = [&](const platform::RichTextBox& b) {
        const int n = b.lineCount();
        for (int i = 0; i < n; ++i)
            sum += b.lineIndex(i);
    };
    std::vector<double> fresh;
    for (int run = 0; run < 3; ++run) {
        platform::RichTextBox b;
        showControl(b);
        b.setTextRTF(rtf1);
        QElapsedTimer linesTimer;
        linesTimer.start();
        allLines(b);
        fresh.push_back(linesTimer.nsecsElapsed() / 1e6);
    }
    std::sort(fresh.begin(), fresh.end());
    benchsupport::printFigure("rtf_lines_1mb_ms", fresh[fresh.size() / 2], "ms");

    platform::RichTextBox box;
    showControl(box);
    loadIntoControl(box, rtf1);
    benchsupport::printFigure("rtf_lines_1mb_cached_ms", medianMs(5, [&] { allLines(box); }), "ms");
    benchsupport::printFigure("rtf_line_count_1mb", box.lineCount(), "lines");

    // One line of the script drawn across a 1920-pixel line picture.
    platform::LineRenderer r;
    QImage img(1920, 80, QImage::Format_RGB32);
    platform::LineRenderOptions o;
    o.minLineHeight = 80;
    const int lines = std::min(box.lineCount(), 2000);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < lines; ++i) {
        img.fill(Qt::black);
        const int s = box.lineIndex(i);
        r.render(img, box.document(), s, box.lineLength(s), o);
    }
    benchsupport::printFigure("line_render_1920_ms", t.nsecsElapsed() / 1e6 / lines, "ms");
    benchmark::DoNotOptimize(sum);
    printPrompterLineFigures();
}

} // namespace

CORVANE_BENCH_MAIN(printFigures)
