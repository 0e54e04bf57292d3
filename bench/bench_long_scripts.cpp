// Long scripts at 1920 x 1080: one paragraph of 2,000,000 characters loaded
// into the editor and prepared for the display, and a 100,000-word script
// prepared whole for the display.
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/FontFit.h"
#include "display/Form23.h"
#include "display/Preparation.h"
#include "files/ScriptFiles.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"

namespace {

// The main window's layout at 1920 x 1080: the editor is 320 x 378 layout
// units at a scale of 3 by 2.25, zoomed by 3.
constexpr double kScaleX = 3.0;
constexpr int kEditorWidth = 960;
constexpr int kEditorHeight = 850;
constexpr int kScreenWidth = 1920;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

void setUpEditor(platform::RichTextBox& rtb)
{
    rtb.resize(kEditorWidth, kEditorHeight);
    rtb.setBackColor(Qt::black);
    rtb.setZoom(int(kScaleX * 10), 10);
    rtb.show();
}

// One RTF paragraph of `chars` characters: words of 2 to 9 letters and
// blanks, at 12 points. (At the editor's usual 27 points a paragraph this
// long is taller than the editor's text layout can hold, and its load is
// refused.)
QString paragraphRtf(int chars)
{
    const QString path = workDir().filePath(QStringLiteral("paragraph.rtf"));
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green255\\blue255;}"
                     "\\f0\\fs24\\cf1 ";
    const qsizetype head = rtf.size();
    rtf.reserve(head + chars + 8);
    for (int w = 0; rtf.size() - head < chars; ++w) {
        const int len = 2 + (w * 7) % 8;
        for (int i = 0; i < len && rtf.size() - head < chars; ++i)
            rtf += char('a' + (w + i) % 26);
        if (rtf.size() - head < chars)
            rtf += ' ';
    }
    rtf += '}';
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
        return {};
    return path;
}

// The display's preparation pass at 1920 x 1080: count the editor's lines,
// fit the script's fonts to the screen, fill the scaled working copy and
// build the line and row tables. Returns false when the script's last line
// is not in the row table.
bool preparePass(platform::RichTextBox& rtb1, display::Preparation& p)
{
    platform::RichTextBox rtb2;
    const int lineCount = std::min(rtb1.lineCount(), display::Preparation::kMaxLines);
    const QByteArray rtf = rtb1.TextRTF().toUtf8();
    const double widthRatio = (kScreenWidth - 40 - 17) / (300 + 20 / kScaleX);
    int fitted = 0;
    for (const QString& font : display::rtfFontNames(rtf)) {
        const int size = display::fitFontSize(font, widthRatio);
        if (fitted == 0 || fitted > size)
            fitted = size;
    }
    const double factor = fitted / 27.0;
    rtb2.resize(int(rtb1.width() * factor), 800);
    rtb2.setTextRTF(QString::fromUtf8(display::scaleRtfFontSizes(rtf, factor)));
    rtb2.restoreDroppedCharacters(rtb1.Text());
    display::PreparationInputs in;
    in.lineCount = lineCount;
    in.lineHeightFactor = 2.05;
    in.fontScaleFactor = factor;
    display::PrepareScript(rtb1, in, p);
    return p.row(p.RowMapLastRow).line == lineCount && lineCount == rtb1.lineCount();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double singleParagraphMs()
{
    const QString path = paragraphRtf(2'000'000);
    core::run().ProgramFolder = workDir().path() + u'/';
    platform::Dialogs::setHeadless(true);
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        platform::RichTextBox rtb1;
        setUpEditor(rtb1);
        int changed = 0, failed = 0;
        files::EditorAccess a;
        a.rtb1 = &rtb1;
        a.ScriptChanged = &changed;
        a.SaveFailed = &failed;
        files::ScriptFiles sf(a);
        display::Preparation p;
        QElapsedTimer t;
        t.start();
        const bool loaded = sf.loadPath(path);
        const bool whole = loaded && preparePass(rtb1, p);
        runs.push_back(t.nsecsElapsed() / 1e6);
        if (!whole) {
            std::fprintf(stderr, "the paragraph did not load or prepare whole\n");
            return -1;
        }
    }
    return median(runs);
}

double hundredThousandWordsMs()
{
    platform::RichTextBox rtb1;
    setUpEditor(rtb1);
    const QString rtf = benchsupport::scriptRtf(100'000);
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        rtb1.setTextRTF(rtf); // a fresh layout each time
        rtb1.lineCount();
        display::Preparation p;
        QElapsedTimer t;
        t.start();
        const bool whole = preparePass(rtb1, p);
        runs.push_back(t.nsecsElapsed() / 1e6);
        if (!whole) {
            std::fprintf(stderr, "the script was not prepared whole\n");
            return -1;
        }
    }
    return median(runs);
}

void printFigures()
{
    benchsupport::printFigure("prepare_single_paragraph_2mb_ms", singleParagraphMs(), "ms");
    benchsupport::printFigure("prepare_100k_words_1080p_ms", hundredThousandWordsMs(), "ms");
}

} // namespace

CORVANE_BENCH_MAIN(printFigures)
