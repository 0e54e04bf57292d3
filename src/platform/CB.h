#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace platform {

// The painted push button used for every button of every window. Colours
// are plain RGB; captions are drawn centred in the button's font.
class CB : public QAbstractButton {
    Q_OBJECT
public:
    explicit CB(QWidget* parent = nullptr);

    // Caption.
    QString tx() const { return text(); }
    void settx(const QString& caption);
    // Face colour, face colour under the mouse, caption colour, caption
    // colour under the mouse (fcolo), and the mouse-over colour (mcol): the
    // frame colour under the mouse, and in a picture face with umcol set the
    // colour whose pixels are not drawn.
    QColor bcol() const { return bcol_; }
    void setbcol(const QColor& c);
    QColor bcolo() const { return bcolo_; }
    void setbcolo(const QColor& c);
    QColor fcol() const { return fcol_; }
    void setfcol(const QColor& c);
    QColor fcolo() const { return fcolo_; }
    void setfcolo(const QColor& c);
    QColor mcol() const { return mcol_; }
    void setmcol(const QColor& c);
    // Button look: 3 flat colour swatch, 7 raised push button; other values
    // draw as 7.
    int btype() const { return btype_; }
    void setbtype(int t);
    int coltype() const { return coltype_; }
    void setcoltype(int t);
    // The face's effect setting as a window asks for it (0 none; the
    // run-order displays' Exit has 2). Stored only: every value draws alike.
    int fx() const { return fx_; }
    void setfx(int v) { fx_ = v; }
    bool umcol() const { return umcol_; }
    void setumcol(bool on);
    bool focusr() const { return focusr_; }
    void setfocusr(bool on);
    bool enab() const { return isEnabled(); }
    void setenab(bool on) { setEnabled(on); }
    // Picture face and where it sits: 0 centre (no caption drawn over it
    // when the caption is empty), 1 left of the caption, 2 right of it.
    QPixmap picn() const { return picn_; }
    void setpicn(const QPixmap& p);
    int picpos() const { return picpos_; }
    void setpicpos(int pos);
    // Caption text size in points (0: the widget font's size).
    int textSize() const { return textSize_; }
    void setTextSize(int points);
    // Low-colour look: flat faces and no gradients, for screens with 8 bits
    // per pixel or less.
    bool lowColor() const { return lowColor_; }
    void setLowColor(bool on);

    bool hovered() const { return hover_; }

    // The font the caption is drawn in and the rectangle it is drawn in.
    QFont captionFont() const;
    QRect captionRect() const { return rect().adjusted(4, 2, -4, -2); }
    // Draws the caption at `points`, or at the largest smaller size (down to
    // a readable minimum) at which it fits the button.
    void fitCaption(double points);

    QSize sizeHint() const override;

signals:
    void Click();
    void MouseDown(int button); // 1 left, 2 right, 4 middle
    void MouseUp(int button);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QColor bcol_{0xF0, 0xF0, 0xF0}, bcolo_{0xF0, 0xF0, 0xF0};
    QColor fcol_{Qt::black}, fcolo_{Qt::black}, mcol_{0xC0, 0xC0, 0xC0};
    int btype_ = 7, coltype_ = 1, picpos_ = 0, textSize_ = 0, fx_ = 0;
    bool umcol_ = false, focusr_ = true, lowColor_ = false, hover_ = false;
    QPixmap picn_;
    QPixmap maskedPic_; // picn_ with mcol pixels cleared when umcol is set
    void rebuildMaskedPic();
};

// Mouse button as the button events number it: 1 left, 2 right, 4 middle.
int mouseButtonCode(Qt::MouseButton b);

} // namespace platform
