/*
 * Tells whether a label's or button's text fits the room the widget gives it, and shrinks a
 * label's font until it does. A label's room is its contents rect less its margin. Its text is
 * measured through a text document when it is rich, else through font metrics. fitLabelFont sets
 * each size on the label before testing it.
 */
#include "platform/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace platform {

QRect labelTextRoom(const QLabel* l)
{
    const int m = l->margin();
    return l->contentsRect().adjusted(m, m, -m, -m);
}

QSize labelTextSize(const QLabel* l)
{
    const QRect room = labelTextRoom(l);
    const bool rich =
        l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        if (l->wordWrap())
            doc.setTextWidth(room.width());
        // idealWidth is the width the widest laid-out line needs, so wrapped text narrower than
        // the room reports its own width.
        return QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
    }
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    // Unwrapped text gets a width bound it never reaches, so its natural width is measured.
    const QRect bounds(0, 0, l->wordWrap() ? room.width() : 100000, 100000);
    return QFontMetrics(l->font(), l).boundingRect(bounds, flags, l->text()).size();
}

bool labelTextFits(const QLabel* l)
{
    const QSize need = labelTextSize(l);
    const QRect room = labelTextRoom(l);
    return need.width() <= room.width() && need.height() <= room.height();
}

void fitLabelFont(QLabel* l, double points)
{
    constexpr double kSmallest = 5;
    QFont f = l->font();
    // Steps down a quarter point a time, never below 5: for example, points 5.4 tries 5.4, 5.15
    // and then 5, and stops there whether or not the text fits.
    for (double size = std::max(points, kSmallest);; size -= 0.25) {
        f.setPointSizeF(std::max(size, kSmallest));
        l->setFont(f);
        if (size <= kSmallest || labelTextFits(l))
            break;
    }
}

QRect buttonTextRoom(const QAbstractButton* b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
    const bool check = qobject_cast<const QCheckBox*>(b) != nullptr;
    if (!radio && !check)
        return b->contentsRect();
    // For a radio button or check box, the room is the style's contents rect for that control.
    return b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
}

bool buttonTextFits(const QAbstractButton* b)
{
    const QFontMetrics fm(b->font(), b);
    const QRect room = buttonTextRoom(b);
    // Tests one line: the text's advance against the width, one font line against the height.
    return fm.horizontalAdvance(b->text()) <= room.width() && fm.height() <= room.height();
}

} // namespace platform
