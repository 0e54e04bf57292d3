#include "editor/Form15.h"

#include "core/RunValues.h"
#include "core/SmallWindow.h"
#include "platform/CB.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace editor {

const QList<Form15::Section>& Form15::chart()
{
    static const QList<Section> c = {
        {QStringLiteral("Shortcuts Active In The Editor"),
         {{"Ctrl L", "Load"},         {"Ctrl S", "Save"},
          {"Ctrl P", "Print"},        {"Ctrl F", "Find"},
          {"Ctrl Z", "Undo"},         {"Ctrl Y", "Redo"},
          {"Ctrl X", "Cut"},          {"Ctrl C", "Copy"},
          {"Ctrl V", "Paste"},        {"Ctrl B", "Bold"},
          {"Ctrl I", "Italic"},       {"Ctrl U", "Underline"},
          {"Ctrl A", "Select All"},   {"Ctrl M", "Bookmark"},
          {"Ctrl R", "Recent Files"}, {"Ctrl 1 to 8", "Text Color"},
          {"F1", "Scroll From First Line"}, {"F2", "Scroll From Current Line"}}},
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

QImage Form15::drawChart()
{
    QImage img(600, 422, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 128));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(15);
    title.setBold(true);
    QFont cap(QStringLiteral("Arial"));
    cap.setPixelSize(11);
    cap.setBold(true);
    QFont text(QStringLiteral("Arial"));
    text.setPixelSize(12);

    const auto& sections = chart();
    const int colW = 300;
    for (int si = 0; si < sections.size(); ++si) {
        const int x0 = si * colW + 8;
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRect(x0, 4, colW - 16, 22), Qt::AlignCenter, sections[si].title);
        const auto& entries = sections[si].entries;
        const int rowH = std::min(21, (422 - 34) / std::max<int>(1, entries.size()));
        int y = 32;
        for (const Entry& e : entries) {
            // The key caps: one raised cap per key name ("Ctrl L" is two caps).
            QStringList caps;
            if (e.keys.startsWith(QLatin1String("Ctrl ")))
                caps << QStringLiteral("Ctrl") << e.keys.mid(5);
            else
                caps << e.keys;
            p.setFont(cap);
            int x = x0;
            for (const QString& k : caps) {
                const int w = std::max(28, p.fontMetrics().horizontalAdvance(k) + 12);
                const QRect r(x, y, w, rowH - 3);
                p.setPen(QColor(64, 64, 64));
                p.setBrush(QColor(235, 235, 235));
                p.drawRoundedRect(r, 3, 3);
                p.setPen(Qt::black);
                p.drawText(r, Qt::AlignCenter, k);
                x += w + 3;
            }
            p.setFont(text);
            p.setPen(Qt::white);
            p.drawText(QRect(std::max(x + 4, x0 + 118), y, colW - 130, rowH - 3),
                       Qt::AlignVCenter | Qt::AlignLeft, e.label);
            y += rowH;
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
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(3, 2, 604, 427);
    Picture1->setEnabled(false);
    OK = new platform::CB(this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->settx(QStringLiteral("OK"));
    OK->setGeometry(256, 442, 97, 25);
    connect(OK, &platform::CB::Click, this, &QWidget::hide);
}

void Form15::formLoad()
{
    const double f = core::smallWindowFactor();
    // 9255 x 7255 twips at every resolution setting: the same pixels.
    setFixedSize(9255 / 15, 7255 / 15);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSizeF(12 * f);
    OK->setFont(font);
    if (core::run().ScreenBitsPerPixel <= 8)
        OK->setLowColor(true);
    Picture1->setPixmap(QPixmap::fromImage(drawChart()));
}

void Form15::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace editor
