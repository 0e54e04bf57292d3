/*
 * Builds the shortcut chart dialog. chart holds the fixed sections of key names and labels.
 * chartLayout measures them into titles, key caps and labels, each with a rectangle and font, and
 * drawChart paints those onto a 600 x 422 image. formLoad sizes the dialog, styles OK, and copies
 * the drawn chart into Picture1 at offset 2,2. OK and Escape only hide the dialog.
 */
#include "editor/Form15.h"

#include "core/RunValues.h"
#include "core/SmallWindow.h"
#include "platform/CB.h"
#include "platform/Picture.h"

#include <QKeyEvent>
#include <QPainter>

namespace editor {

const QList<Form15::Section>& Form15::chart()
{
    // The chart is built once, on the first call, and shared after that. Both layout and drawing
    // read it on every call.
    static const QList<Section> c = {
        {QStringLiteral("Shortcuts Active In The Editor"),
         {{"Ctrl L", "Load"},
          {"Ctrl S", "Save"},
          {"Ctrl P", "Print"},
          {"Ctrl F", "Find"},
          {"Ctrl Z", "Undo"},
          {"Ctrl Y", "Redo"},
          {"Ctrl X", "Cut"},
          {"Ctrl C", "Copy"},
          {"Ctrl V", "Paste"},
          {"Ctrl B", "Bold"},
          {"Ctrl I", "Italic"},
          {"Ctrl U", "Underline"},
          {"Ctrl A", "Select All"},
          {"Ctrl M", "Bookmark"},
          {"Ctrl R", "Recent Files"},
          {"Ctrl 1 to 8", "Text Color"},
          {"F1", "Scroll From First Line"},
          {"F2", "Scroll From Current Line"}}},
        {QStringLiteral("Shortcuts Active In The Scroller"),
         {{"left and right arrows", "Slow Adjust"},
          {"down and up arrows", "Fast Adjust"},
          {"Page Up", "Last Bookmark"},
          {"Page Dn", "Next Bookmark"},
          {"1 to 0", "Jump to Bookmark"},
          {"[ and ]", "Reduce/Increase Text Size (If Paused)"},
          {"Home", "Max Speed"},
          {"End", "Min Speed"},
          {"Space", "Pause/Resume"},
          {"Esc", "Exit to Editor"},
          {"B", "Insert Bookmark"},
          {"Backspace", "Reverse Scroll"},
          {"F9", "Toggle Arrow"},
          {"F10", "Toggle Fullscreen"},
          {"F12", "Blank Screen"},
          {"F", "Search (If Paused)"}}},
    };
    return c;
}

namespace {

constexpr int kChartWidth = 600;
constexpr int kChartHeight = 422;
constexpr int kMargin = 8; // around the picture and between the columns
constexpr int kTitleHeight = 26;
constexpr int kCapGap = 3;    // between two caps of one entry
constexpr int kLabelGap = 10; // between the caps and the label

// The caps of one entry: "Ctrl L" is two caps, the arrow keys show their
// arrows, anything else is one cap as written.
QStringList capsOf(const QString& keys)
{
    if (keys == QLatin1String("left and right arrows"))
        return {QStringLiteral("\u2190"), QStringLiteral("\u2192")};
    if (keys == QLatin1String("down and up arrows"))
        return {QStringLiteral("\u2193"), QStringLiteral("\u2191")};
    if (keys == QLatin1String("[ and ]"))
        return {QStringLiteral("["), QStringLiteral("]")};
    // Any "Ctrl ..." entry splits into a Ctrl cap plus the rest, so "Ctrl 1 to 8" gives "Ctrl" and
    // "1 to 8".
    if (keys.startsWith(QLatin1String("Ctrl ")))
        return {QStringLiteral("Ctrl"), keys.mid(5)};
    return {keys};
}

QFont chartFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A cap is its text width plus 12 pixels of padding, but never narrower than 26 pixels.
int capWidth(const QFontMetrics& fm, const QString& cap) { return std::max(26, fm.horizontalAdvance(cap) + 12); }

} // namespace

QList<Form15::ChartText> Form15::chartLayout()
{
    const auto& sections = chart();
    const QFont cap = chartFont(11, true);
    const QFontMetrics capFm(cap);

    // Each section's cap column is as wide as its widest row of caps.
    QList<int> capColumn;
    // A row's width is the sum of its cap widths plus the gaps between them, without a gap after
    // the last cap. "Ctrl L" counts two caps and one 3-pixel gap.
    for (const Section& sec : sections) {
        int widest = 0;
        for (const Entry& e : sec.entries) {
            int w = 0;
            for (const QString& c : capsOf(e.keys))
                w += capWidth(capFm, c) + kCapGap;
            widest = std::max(widest, w - kCapGap);
        }
        capColumn << widest;
    }

    // The largest label size at which both sections fit side by side; each
    // section then gets the width it needs and an equal share of the rest.
    const int room = kChartWidth - kMargin * (int(sections.size()) + 1);
    int labelPx = 14;
    QList<int> need;
    // The label font shrinks one pixel at a time from 14. It stops at the first size where all
    // sections fit together, or at 8 pixels even if they still overflow.
    for (;; --labelPx) {
        const QFontMetrics fm(chartFont(labelPx, false));
        need.clear();
        int total = 0;
        for (int si = 0; si < sections.size(); ++si) {
            int widest = 0;
            for (const Entry& e : sections[si].entries)
                widest = std::max(widest, fm.horizontalAdvance(e.label));
            need << capColumn[si] + kLabelGap + widest;
            total += need.last();
        }
        if (total <= room || labelPx <= 8)
            break;
    }
    int total = 0;
    for (int n : need)
        total += n;
    // The leftover room is split evenly and is zero on overflow. Needs of 250 and 280 against 576
    // leave 46, so each column gains 23.
    const int share = std::max(0, room - total) / std::max<int>(1, sections.size());

    QList<ChartText> out;
    const QFont label = chartFont(labelPx, false);
    int x0 = kMargin;
    for (int si = 0; si < sections.size(); ++si) {
        const int colW = need[si] + share;
        // The title at the largest size up to 15 pixels that fits the column.
        int titlePx = 15;
        // The title shrinks from 15 pixels until it fits the column width, but never below 9.
        while (titlePx > 9 && QFontMetrics(chartFont(titlePx, true)).horizontalAdvance(sections[si].title) > colW)
            --titlePx;
        out.append(
            {ChartText::Title, sections[si].title, QRect(x0, 4, colW, kTitleHeight - 4), chartFont(titlePx, true)});

        const auto& entries = sections[si].entries;
        // Each section's rows share 422 - 26 - 6 = 390 pixels, up to 22 each. The 16 scroller
        // entries get 22, and the 18 editor entries get 21.
        const int rowH = std::min(22, (kChartHeight - kTitleHeight - 6) / std::max<int>(1, entries.size()));
        // All labels of a section start at one x, just past that section's widest row of caps.
        const int labelX = x0 + capColumn[si] + kLabelGap;
        int y = kTitleHeight + 4;
        for (const Entry& e : entries) {
            int x = x0;
            for (const QString& c : capsOf(e.keys)) {
                const int w = capWidth(capFm, c);
                // A cap is 3 pixels shorter than its row, which leaves a gap between rows.
                out.append({ChartText::Cap, c, QRect(x, y, w, rowH - 3), cap});
                x += w + kCapGap;
            }
            // A label stretches from labelX to the column's right edge.
            out.append({ChartText::Label, e.label, QRect(labelX, y, x0 + colW - labelX, rowH - 3), label});
            y += rowH;
        }
        // The next column starts one margin past this column's width.
        x0 += colW + kMargin;
    }
    return out;
}

QImage Form15::drawChart()
{
    QImage img(kChartWidth, kChartHeight, QImage::Format_RGB32);
    // White on a dark panel reads well; the window around it keeps its grey.
    img.fill(QColor(36, 36, 40));
    QPainter p(&img);
    // This smooths the rounded outlines of the caps.
    p.setRenderHint(QPainter::Antialiasing);
    for (const ChartText& t : chartLayout()) {
        p.setFont(t.font);
        switch (t.kind) {
        case ChartText::Title:
            p.setPen(QColor(255, 214, 90));
            p.drawText(t.rect, Qt::AlignCenter, t.text);
            break;
        case ChartText::Cap:
            p.setPen(QColor(90, 90, 90));
            p.setBrush(QColor(238, 238, 238));
            p.drawRoundedRect(t.rect, 3, 3);
            p.setPen(Qt::black);
            p.drawText(t.rect, Qt::AlignCenter, t.text);
            break;
        case ChartText::Label:
            p.setPen(Qt::white);
            p.drawText(t.rect, Qt::AlignVCenter | Qt::AlignLeft, t.text);
            break;
        }
    }
    return img;
}

Form15::Form15(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form15"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
    setAutoFillBackground(true);
    // A picture box, not a label: a disabled label greys its picture out.
    Picture1 = new platform::Picture(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The picture is 604 x 427: the 600 x 422 chart at offset 2,2 with a thin grey border around
    // it.
    Picture1->setGeometry(3, 2, 604, 427);
    Picture1->setEnabled(false);
    OK = new platform::CB(this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->settx(QStringLiteral("OK"));
    OK->setGeometry(256, 442, 97, 25);
    // OK only hides the dialog. It is not closed or rejected.
    connect(OK, &platform::CB::Click, this, &QWidget::hide);
}

void Form15::formLoad()
{
    const double f = core::smallWindowFactor();
    // 9255 x 7255 twips at every resolution setting: the same pixels.
    setFixedSize(9255 / 15, 7255 / 15);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // Only the button's font scales with the small-window factor. The chart's pixel sizes do not.
    font.setPointSizeF(12 * f);
    OK->setFont(font);
    // At 8 bits per pixel or fewer, the button switches to its low-colour look.
    if (core::run().ScreenBitsPerPixel <= 8)
        OK->setLowColor(true);
    Picture1->setSurfaceSize(604, 427);
    Picture1->setBackColor(QColor(128, 128, 128));
    // Cls fills the surface with the grey back colour before the chart is copied in, and that grey
    // forms the border.
    Picture1->Cls();
    platform::bitBlt(Picture1->image(), 2, 2, kChartWidth, kChartHeight, drawChart(), 0, 0);
    Picture1->changed();
}

void Form15::keyPressEvent(QKeyEvent* e)
{
    // Escape hides the dialog instead of rejecting it. Every other key goes to QDialog's handler.
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace editor
