// Long scripts at 1920 x 1080: one paragraph of 2,000,000 characters loaded
// into the editor and prepared for the display, a 100,000-word script
// prepared whole for the display, and one text-size step (]) of a running
// display on a 100,000-word script at the largest size the display allows;
// and script files of every shape far too tall for the editor, refused.
#include "BenchSupport.h"
#include "RunChild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTextBlock>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/FontFit.h"
#include "display/Form4.h"
#include "display/Form23.h"
#include "display/Preparation.h"
#include "files/ScriptFiles.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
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

// The editor as the main window holds it, with the file code around it.
struct EditorWithFiles {
    platform::RichTextBox rtb1;
    int changed = 0, failed = 0;
    files::ScriptFiles sf{access()}; // the file code takes its access as it stands

    files::EditorAccess access()
    {
        setUpEditor(rtb1);
        files::EditorAccess a;
        a.rtb1 = &rtb1;
        a.ScriptChanged = &changed;
        a.SaveFailed = &failed;
        return a;
    }
};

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
        EditorWithFiles editor;
        display::Preparation p;
        QElapsedTimer t;
        t.start();
        const bool loaded = editor.sf.loadPath(path);
        const bool whole = loaded && preparePass(editor.rtb1, p);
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

// ---------------------------------------------------------------------------
// The text-size step, measured in a child process of its own so that its
// peak memory is the run's alone.

constexpr const char* kSizeStepChild = "CORVANE_SIZE_STEP_CHILD";

// The editor's script of 100,000 words at `points`.
QString scriptRtfAt(int words, int points)
{
    QString rtf = benchsupport::scriptRtf(words);
    rtf.replace(QStringLiteral("\\fs54 "), QStringLiteral("\\fs%1 ").arg(points * 2));
    return rtf;
}

double scriptPoints(const platform::RichTextBox& rtb) { return rtb.document()->begin().charFormat().fontPointSize(); }

// The child: a standard display run of the 100,000-word script at
// `points`; ] is pressed whenever the display stands ready, until a step
// is refused (the size stays) or `presses` steps were taken. Prints the
// time of the last step taken and of the refused one, each from the key to
// the display standing ready again, and the process's peak memory.
int sizeStepChild(const QList<QByteArray>& args)
{
    const int points = args.value(0).toInt();
    const int presses = args.value(1).toInt();
    core::resetSettings();
    core::resetRunValues();
    core::Settings& st = core::settings();
    core::RunValues& rv = core::run();
    rv.ScreenWidthPx = kScreenWidth;
    rv.ScreenHeightPx = 1080;
    rv.LayoutScaleX = kScaleX;
    rv.LayoutScaleY = 2.25;
    st.DisplayConfiguration = 0;
    st.ControllerType = 11;
    platform::Dialogs::setHeadless(true);
    platform::RichTextBox rtb1;
    rtb1.setObjectName(QStringLiteral("rtb1"));
    setUpEditor(rtb1);
    rtb1.setTextRTF(scriptRtfAt(100'000, points));
    display::Form4 w;
    int taken = 0;
    double before = scriptPoints(rtb1);
    QElapsedTimer t;
    bool pressed = false;
    platform::setPumpHook([&] {
        display::DisplayEngine& e = w.engine;
        const bool ready = rv.RunState == core::RunStateReady && !e.requests.ResizeRestart &&
                           e.requests.TextSizeRequest == 0 && w.isVisible();
        if (!ready || rv.DisplayCommand != core::CommandNone)
            return;
        if (pressed) {
            pressed = false;
            const double ms = t.nsecsElapsed() / 1e6;
            const double now = scriptPoints(rtb1);
            if (now == before) {
                std::printf("child refused_ms %.1f\nchild largest_points %.1f\n", ms, now);
                rv.DisplayCommand = core::CommandExitToEditor;
                return;
            }
            std::printf("child step_ms %.1f\n", ms);
            before = now;
            if (++taken >= presses) {
                rv.DisplayCommand = core::CommandExitToEditor;
                return;
            }
        }
        pressed = true;
        t.start();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_BracketRight, Qt::NoModifier, QStringLiteral("]"));
        QCoreApplication::sendEvent(e.Picture1, &key);
    });
    w.formLoad();
    platform::setPumpHook({});
    std::printf("child peak_rss_mb %.1f\n", benchsupport::statusMb("VmHWM"));
    return 0;
}

// Runs the size-step child on Qt's offscreen platform.
QMap<QString, double> runSizeStepChild(int points, int presses)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QString::fromLatin1(kSizeStepChild), QStringLiteral("%1:%2").arg(points).arg(presses));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^$")});
    if (!p.waitForFinished(600'000)) {
        p.kill();
        p.waitForFinished();
        std::printf("the size-step child did not finish\n");
        return {};
    }
    return benchsupport::childLines(p.readAllStandardOutput());
}

// From 24 points the script grows a point a press until the display
// refuses a step; the figure is the slower of the last step taken (the one
// that reaches the largest size) and the refused one.
void printSizeStepFigures()
{
    std::printf("text-size steps of a 100,000-word script at 1920 x 1080\n");
    const QMap<QString, double> r = runSizeStepChild(24, 30);
    if (!r.contains(QStringLiteral("step_ms")) || !r.contains(QStringLiteral("refused_ms"))) {
        std::printf("the size steps did not end in a refusal\n");
        return;
    }
    benchsupport::printFigure("text_size_step_100k_ms",
                              std::max(r.value(QStringLiteral("step_ms")), r.value(QStringLiteral("refused_ms"))),
                              "ms");
    benchsupport::printFigure("text_size_peak_rss_mb", r.value(QStringLiteral("peak_rss_mb")), "MB");
}

// ---------------------------------------------------------------------------
// Script files far too tall for the editor, refused: each measured in a
// child process of its own, so that its peak memory is the refusal's alone.

constexpr const char* kRefuseChild = "CORVANE_REFUSE_OVERSIZE_CHILD";

// A file of `bytes` bytes (at least): `head`, then `piece` as often as it
// takes, written a megabyte at a time.
QString writeRepeated(const QString& name, qint64 bytes, const QByteArray& head, const QByteArray& piece)
{
    const QString path = workDir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size())
        return {};
    QByteArray block;
    while (block.size() < (1 << 20))
        block += piece;
    for (qint64 written = head.size(); written < bytes; written += block.size())
        if (f.write(block) != block.size())
            return {};
    return path;
}

// A text of short lines, written a piece at a time.
QString oversizeTxt(qint64 bytes)
{
    const QString path = workDir().filePath(QStringLiteral("oversize.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QByteArray piece;
    for (qint64 written = 0, n = 0; written < bytes; written += piece.size()) {
        piece.clear();
        while (piece.size() < (1 << 20))
            piece += "Line " + QByteArray::number(n++) + " of a script far too long.\r\n";
        if (f.write(piece) != piece.size())
            return {};
    }
    return path;
}

// Words of 2 to 9 letters and blanks, `chars` characters long.
QByteArray words(int chars)
{
    QByteArray out;
    for (int w = 0; out.size() < chars; ++w) {
        const int len = 2 + (w * 7) % 8;
        for (int i = 0; i < len && out.size() < chars; ++i)
            out += char('a' + (w + i) % 26);
        if (out.size() < chars)
            out += ' ';
    }
    return out;
}

// The child: the editor at 1920 x 1080 loads the file and refuses it.
// Prints the time of the load and the process's peak memory.
int refuseChild(const QList<QByteArray>& args)
{
    const QString path = QString::fromLocal8Bit(args.value(0));
    core::resetSettings();
    core::resetRunValues();
    core::run().ProgramFolder = workDir().path() + u'/';
    platform::Dialogs::setHeadless(true);
    EditorWithFiles editor;
    QElapsedTimer t;
    t.start();
    const bool loaded = editor.sf.loadPath(path);
    const double ms = t.nsecsElapsed() / 1e6;
    if (loaded || editor.rtb1.textLength() != 0) {
        std::fprintf(stderr, "the oversize script was not refused\n");
        return 1;
    }
    std::printf("child refuse_ms %.1f\nchild peak_rss_mb %.1f\n", ms, benchsupport::statusMb("VmHWM"));
    return 0;
}

// Writes a 200 MB script with `write`, has a child refuse it and prints
// the figures NAME_ms and NAME_peak_rss_mb.
void printRefuseFigures(const char* what, const char* name, const std::function<QString(qint64)>& write)
{
    std::printf("a 200 MB %s refused by the editor at 1920 x 1080\n", what);
    const QString path = write(qint64(200) << 20);
    if (path.isEmpty()) {
        std::printf("the oversize script could not be written\n");
        return;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QString::fromLatin1(kRefuseChild), path);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^$")});
    const bool finished = p.waitForFinished(900'000);
    QFile::remove(path);
    if (!finished) {
        p.kill();
        p.waitForFinished();
        std::printf("the refusal child did not finish\n");
        return;
    }
    const QMap<QString, double> r = benchsupport::childLines(p.readAllStandardOutput());
    if (!r.contains(QStringLiteral("refuse_ms")))
        return;
    const std::string figure(name);
    benchsupport::printFigure((figure + "_ms").c_str(), r.value(QStringLiteral("refuse_ms")), "ms");
    benchsupport::printFigure((figure + "_peak_rss_mb").c_str(), r.value(QStringLiteral("peak_rss_mb")), "MB");
}

void printAllRefuseFigures()
{
    printRefuseFigures("text file of short lines", "load_refuse_oversize_txt", oversizeTxt);
    printRefuseFigures("text file of blank lines", "load_refuse_blank_txt",
                       [](qint64 bytes) { return writeRepeated(QStringLiteral("blank.txt"), bytes, {}, "\r\n"); });
    printRefuseFigures(
        "text file of short words between paragraph separators", "load_refuse_separators_txt",
        [](qint64 bytes) { return writeRepeated(QStringLiteral("separators.txt"), bytes, {}, "a few words\u2029"); });
    printRefuseFigures("text file of 2,000-character lines", "load_refuse_long_lines_txt", [](qint64 bytes) {
        return writeRepeated(QStringLiteral("long_lines.txt"), bytes, {}, words(2000) + "\r\n");
    });
    printRefuseFigures("text file of one paragraph", "load_refuse_one_paragraph_txt", [](qint64 bytes) {
        return writeRepeated(QStringLiteral("one_paragraph.txt"), bytes, {}, words(4096) + ' ');
    });
    printRefuseFigures("RTF file of one paragraph", "load_refuse_one_paragraph_rtf", [](qint64 bytes) {
        return writeRepeated(QStringLiteral("one_paragraph.rtf"), bytes,
                             "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 ", words(4096) + ' ');
    });
}

void printFigures()
{
    benchsupport::runAsChildIfAsked(kSizeStepChild, sizeStepChild);
    benchsupport::runAsChildIfAsked(kRefuseChild, refuseChild);
    benchsupport::printFigure("prepare_single_paragraph_2mb_ms", singleParagraphMs(), "ms");
    benchsupport::printFigure("prepare_100k_words_1080p_ms", hundredThousandWordsMs(), "ms");
    printSizeStepFigures();
    printAllRefuseFigures();
}

} // namespace

CORVANE_BENCH_MAIN(printFigures)
