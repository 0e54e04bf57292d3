/*
 * Paints and drives the CB push button. Each setter stores a look setting and asks for a repaint;
 * the picture, mask-colour and umcol setters also rebuild maskedPic_, the copy of picn_ that
 * paintEvent draws. paintEvent draws the face, then the picture and the caption inside
 * captionRect, shifted one pixel while pressed. Enter and leave events keep hover_, and mouse
 * presses and releases are re-emitted as numbered button signals before the base class handles
 * them.
 */
#include "platform/CB.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace platform {

int mouseButtonCode(Qt::MouseButton b)
{
    // Any other button, such as an extra side button, gives 0.
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

CB::CB(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // Click fires wherever clicked does: on release over the button, on keyboard activation or on
    // click().
    connect(this, &QAbstractButton::clicked, this, [this] { emit Click(); });
}

void CB::settx(const QString& c)
{
    setText(c);
    update();
}
void CB::setbcol(const QColor& c)
{
    bcol_ = c;
    update();
}
void CB::setbcolo(const QColor& c)
{
    bcolo_ = c;
    update();
}
void CB::setfcol(const QColor& c)
{
    fcol_ = c;
    update();
}
void CB::setfcolo(const QColor& c)
{
    fcolo_ = c;
    update();
}
void CB::setmcol(const QColor& c)
{
    mcol_ = c;
    rebuildMaskedPic();
    update();
}
void CB::setbtype(int t)
{
    btype_ = t;
    update();
}
void CB::setcoltype(int t)
{
    coltype_ = t;
    update();
}
void CB::setumcol(bool on)
{
    umcol_ = on;
    rebuildMaskedPic();
    update();
}
void CB::setfocusr(bool on)
{
    focusr_ = on;
    update();
}
void CB::setpicn(const QPixmap& p)
{
    picn_ = p;
    rebuildMaskedPic();
    update();
}
void CB::setpicpos(int p)
{
    picpos_ = p;
    update();
}
void CB::setTextSize(int s)
{
    textSize_ = s;
    update();
}
void CB::setLowColor(bool on)
{
    lowColor_ = on;
    update();
}

QFont CB::captionFont() const
{
    QFont f = font();
    if (textSize_ > 0)
        f.setPointSize(textSize_);
    return f;
}

// textSize_ is reset so captionFont uses the font set here. Sizes are tried from points downward
// in 0.25 pt steps, floored at 5 pt. Example: with points 12 and a caption that first fits at
// 10.5, the sizes tried are 12, 11.75 and so on down to 10.5.
void CB::fitCaption(double points)
{
    textSize_ = 0;
    QFont f = font();
    const QRect room = captionRect();
    constexpr double kSmallest = 5;
    for (double size = std::max(points, kSmallest);; size -= 0.25) {
        f.setPointSizeF(std::max(size, kSmallest));
        const QFontMetrics fm(f);
        // At 5 pt the loop ends even if the caption still overflows, and a points value below 5
        // stops at once.
        if (size <= kSmallest || (fm.horizontalAdvance(text()) <= room.width() && fm.height() <= room.height()))
            break;
    }
    setFont(f);
    update();
}

// Kept in step with picn_, mcol_ and umcol_ by their setters, since paintEvent reads only
// maskedPic_.
void CB::rebuildMaskedPic()
{
    if (picn_.isNull() || !umcol_) {
        maskedPic_ = picn_;
        return;
    }
    // Pixels of the mcol colour are transparent.
    QImage img = picn_.toImage().convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared, so a pixel of the key colour is cleared whatever its alpha, and it
    // becomes fully transparent.
    const QRgb key = mcol_.rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    maskedPic_ = QPixmap::fromImage(img);
}

QSize CB::sizeHint() const
{
    const QFontMetrics fm(captionFont());
    // Example: a caption 50 px wide in a font 15 px high gives 66 by 25; a picture needs its size
    // plus 8 each way, and 24 by 23 is the least.
    QSize s(fm.horizontalAdvance(text()) + 16, fm.height() + 10);
    if (!picn_.isNull())
        s = s.expandedTo(picn_.size() + QSize(8, 8));
    return s.expandedTo(QSize(24, 23));
}

void CB::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    // A checked button draws as pressed.
    const bool down = isDown() || isChecked();
    const bool over = hover_ && isEnabled();
    const QColor face = over ? bcolo_ : bcol_;

    if (btype_ == 3) {
        // A colour swatch: the face colour edge to edge, a thin frame.
        p.fillRect(r, face);
        p.setPen(over ? mcol_ : face.darker(160));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        if (lowColor_) {
            p.fillRect(r, face);
        } else {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, down ? face.darker(110) : face.lighter(106));
            g.setColorAt(1, down ? face : face.darker(106));
            p.fillRect(r, g);
        }
        p.setPen(over ? mcol_.darker(130) : face.darker(150));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // The light top line gives the raised edge, so it is left out when pressed or in low
        // colour.
        if (!down && !lowColor_) {
            p.setPen(face.lighter(130));
            p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        }
    }

    QRect content = captionRect();
    if (down)
        content.translate(1, 1);
    if (!maskedPic_.isNull()) {
        QRect pr(QPoint(0, 0), maskedPic_.size());
        // With an empty caption the picture is centred whatever picpos is.
        if (picpos_ == 1 && !text().isEmpty()) {
            pr.moveCenter(QPoint(content.left() + pr.width() / 2, content.center().y()));
            content.setLeft(pr.right() + 4);
        } else if (picpos_ == 2 && !text().isEmpty()) {
            pr.moveCenter(QPoint(content.right() - pr.width() / 2, content.center().y()));
            content.setRight(pr.left() - 4);
        } else {
            pr.moveCenter(content.center());
        }
        if (!isEnabled())
            p.setOpacity(0.5);
        p.drawPixmap(pr.topLeft(), maskedPic_);
        // Opacity is reset so the caption is not faded; a disabled caption is drawn grey instead.
        p.setOpacity(1.0);
    }
    if (!text().isEmpty()) {
        p.setFont(captionFont());
        QColor fg = over ? fcolo_ : fcol_;
        if (!isEnabled())
            fg = QColor(0x80, 0x80, 0x80);
        p.setPen(fg);
        p.drawText(content, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
    if (focusr_ && hasFocus()) {
        p.setPen(QPen(fcol_, 1, Qt::DotLine));
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

void CB::enterEvent(QEnterEvent* e)
{
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void CB::leaveEvent(QEvent* e)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void CB::mousePressEvent(QMouseEvent* e)
{
    // MouseUp is likewise emitted before the base release handler, so it comes before Click.
    emit MouseDown(mouseButtonCode(e->button()));
    QAbstractButton::mousePressEvent(e);
}

void CB::mouseReleaseEvent(QMouseEvent* e)
{
    emit MouseUp(mouseButtonCode(e->button()));
    QAbstractButton::mouseReleaseEvent(e);
}

} // namespace platform
