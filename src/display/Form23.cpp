#include "display/Form23.h"

#include "core/Settings.h"
#include "platform/Picture.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace display {

namespace {

// The tallest line when the display gives no text area height: a 4K screen.
constexpr double kTallestLineFallback = 2160;

using platform::roundHalfEven;

// Pixel height of "Yy" in a font at a size, on a 96-dpi surface like the
// display's line picture.
class FontHeights {
public:
    FontHeights() : surface_(1, 1, QImage::Format_RGB32)
    {
        surface_.setDotsPerMeterX(3780);
        surface_.setDotsPerMeterY(3780);
    }
    double height(const QString& family, double points)
    {
        const QString key = family + QLatin1Char('/') + QString::number(points);
        auto it = cache_.find(key);
        if (it != cache_.end())
            return it->second;
        QFont f(family);
        if (points > 0)
            f.setPointSizeF(points);
        const double h = QFontMetricsF(f, &surface_).height();
        cache_.emplace(key, h);
        return h;
    }

private:
    QImage surface_;
    std::unordered_map<QString, double> cache_;
};

// Adds the line of every occurrence of `mark` in `text` (once per line).
template <class Fn> void forEachMarkLine(const QString& text, QChar mark, const platform::RichTextBox& src, Fn fn)
{
    int previous = -1;
    for (int p = text.indexOf(mark); p >= 0; p = text.indexOf(mark, p + 1)) {
        // The line of the mark itself: asking for the character after it
        // would name the next line when the mark ends a wrapped line.
        const int line = src.GetLineFromChar(p);
        if (line != previous) {
            fn(line);
            previous = line;
        }
    }
}

} // namespace

QString PrepareScript(const platform::RichTextBox& source, const PreparationInputs& in, Preparation& out,
                      const std::function<void(int, int)>& progress)
{
    const int lineCount = std::clamp(in.lineCount, 1, Preparation::kMaxLines);
    out.TotalRows = 0;
    // Summed wide: the row count is checked against the table's bound below.
    long long totalRows = 0;
    out.RenderLineStart = 0;
    out.RenderLineLength = 0;
    out.LineTable.assign(size_t(lineCount) + 11, LineSpan{});
    std::vector<double> heights(size_t(lineCount) + 21, 0.0);

    const QString spacingText = lineSpacingText(in.lineSpacingIndex);
    const double spacing = lineSpacingFactor(spacingText);
    // A line is never taller than the text area shows at once: its line
    // picture is that tall, so one huge font cannot claim hundreds of
    // megabytes, and every row of it can be drawn.
    const double tallest = in.textAreaHeight > 0 ? in.textAreaHeight : kTallestLineFallback;

    // Positions are taken relative to the first line, which counts as y = 1
    // however the source is scrolled.
    const int firstY = source.posFromChar(std::max(0, source.lineIndex(0))).y();
    // A position past the layout's wrap is taken back where it belongs, and
    // whatever is left over never makes a height negative.
    LineTops tops;
    long long previous = 0;
    for (int i = 0; i < lineCount; ++i) {
        const int start = std::max(0, source.lineIndex(i));
        const int length = source.lineLength(start);
        out.LineTable[size_t(i)] = {start, length};
        const long long y = tops.next(source.posFromChar(start).y()) - firstY + 1;
        const long long s = roundHalfEven(double(y - 1) * in.lineHeightFactor);
        const long long delta = std::max(0LL, s - previous);
        previous = std::max(previous, s);
        heights[size_t(i)] = std::min<double>(roundHalfEven(double(delta) * spacing), tallest);
        totalRows += (long long)heights[size_t(i)];
        if (i % 250 == 0 && progress)
            progress(0, int(double(i) / lineCount * 225));
    }

    // The last line has no line below it: its height comes from its fonts.
    out.RenderLineStart = std::max(0, source.lineIndex(lineCount - 1));
    out.RenderLineLength = source.lineLength(out.RenderLineStart);
    {
        FontHeights fonts;
        const QTextDocument* doc = source.document();
        const int docEnd = std::max(0, doc->characterCount() - 1);
        double maxFont = 0;
        QTextCursor cur(const_cast<QTextDocument*>(doc));
        for (int c = out.RenderLineStart; c <= out.RenderLineStart + out.RenderLineLength; ++c) {
            const int at = std::min(c, docEnd);
            cur.setPosition(at);
            if (at < docEnd)
                cur.setPosition(at + 1, QTextCursor::KeepAnchor);
            const QTextCharFormat f = cur.charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            const QString family = families.isEmpty() ? doc->defaultFont().family() : families.first();
            const double points = f.fontPointSize() > 0 ? f.fontPointSize() : doc->defaultFont().pointSizeF();
            const double h = fonts.height(family, points);
            if (maxFont < h)
                maxFont = roundHalfEven(h);
        }
        out.MaxFontSize = roundHalfEven((maxFont - 1) * in.fontScaleFactor);
    }
    out.LineTable[size_t(lineCount)] = {out.RenderLineStart, out.RenderLineLength};
    if (progress)
        for (int j = 0; j <= lineCount; j += 250)
            progress(225, int(double(j) / lineCount * 280));
    const double lastHeight = std::min(out.MaxFontSize * spacing, tallest);
    heights[size_t(lineCount)] = lastHeight;
    totalRows = std::llround(double(totalRows) + lastHeight);
    out.TotalRows = int(std::clamp<long long>(totalRows, 0, Preparation::kMaxRows));

    // The row table, with the timed kinds' blank screen in front.
    int next = 0;
    int capacity = 0;
    out.LeadInRows = 0;
    out.RowMap.clear();
    if (!kindHasLeadIn(in.kind)) {
        out.RowMapLastRow = out.TotalRows - 1;
        capacity = std::max(0, out.TotalRows + 1001);
    } else {
        const int H = in.textAreaHeight;
        const int L = std::max(0, roundHalfEven(H - 20.0));
        out.RowMapLastRow = roundHalfEven(out.TotalRows - 1.0 + H - 20);
        capacity = std::max(0, roundHalfEven(double(out.TotalRows) + H + 1000)) + 1;
        // Rows 0 .. L - 1; row L is the first script row's (or, without
        // one, the lead-in's last).
        for (int r = 0; r < L && r < capacity; ++r)
            out.RowMap.push_back({-1, L, r});
        next = std::min(L, capacity);
        out.LeadInRows = L;
    }
    for (int n = 1; n <= lineCount; ++n) {
        const double h = heights[size_t(n)];
        const int rows = std::min(roundHalfEven(h - 1) + 1, capacity - next);
        if (rows > 0) {
            out.RowMap.appendLine(n, roundHalfEven(h), rows);
            next += rows;
        }
        if (n % 250 == 0 && progress)
            progress(280, int(double(n) / lineCount * 295));
    }
    if (out.LeadInRows > 0 && next == out.LeadInRows && next < capacity)
        out.RowMap.push_back({-1, out.LeadInRows, next});
    out.RowMap.resize(size_t(capacity));

    // Fresh marker lists for the run.
    out.MarkerLines.assign(Preparation::kMarkerSlots, 0);
    out.NewBookmarkLines.assign(Preparation::kNewBookmarkSlots, 0);
    out.SectionMarkLines.assign(Preparation::kSectionSlots, 0);
    out.MarkerCount = 0;

    const QString text = source.Text();
    if (text.contains(QLatin1Char('~')) || text.contains(QLatin1Char('^'))) {
        std::vector<int> lines;
        forEachMarkLine(text, QLatin1Char('^'), source, [&](int line) { lines.push_back(line); });
        int sections = 0;
        forEachMarkLine(text, QLatin1Char('~'), source, [&](int line) {
            lines.push_back(line);
            if (sections < Preparation::kMaxSectionMarks)
                out.SectionMarkLines[size_t(++sections)] = line;
        });
        std::stable_sort(lines.begin(), lines.end());
        // The list has a fixed size: the lowest lines are kept.
        const int count = std::min<int>(int(lines.size()), Preparation::kMarkerSlots);
        std::copy_n(lines.begin(), count, out.MarkerLines.begin());
        out.MarkerCount = count;
    }
    return spacingText;
}

// ---------------------------------------------------------------------------

Form23::Form23(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form23"));
    setFixedSize(315, 156); // 4725 x 2340 twips
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(18);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setGeometry(0, 4, 315, 110);

    Picture1 = new platform::Picture(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(7, 118, 300, 33);
    Picture1->setSurfaceSize(300, 33);
    Picture1->setBackColor(Qt::white);
}

void Form23::formLoad()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    platform::pumpEvents();
}

void Form23::progress(int x1, int x2)
{
    if (x2 > x1)
        Picture1->fillRect(QRect(x1, 0, x2 - x1, Picture1->surfaceHeight()), QColor(255, 255, 0));
    platform::pumpEvents();
}

void Form23::Run(const platform::RichTextBox& source, const PreparationInputs& in)
{
    Form23* w = platform::Forms::load<Form23>();
    if (w) {
        const QString count = QLocale(QLocale::English).toString(std::clamp(in.lineCount, 1, Preparation::kMaxLines));
        w->Label1->setText(QStringLiteral("Processing\n%1 Line\nScript.").arg(count));
        w->show();
        platform::pumpEvents();
    }
    QPointer<Form23> guard(w);
    const QString spacing = PrepareScript(source, in, preparation(), [guard](int x1, int x2) {
        if (guard)
            guard->progress(x1, x2);
    });
    core::settings().LineSpacingText = spacing;
    platform::Forms::unload<Form23>();
}

} // namespace display
