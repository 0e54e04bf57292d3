/*
 * Implements the frameless dialog shell: the constructor builds a grey client area inset by the
 * frame, with a backdrop label at the bottom of its stack, and installs an application-wide event
 * filter that sends key presses for this window to keyPreview before the focused control sees
 * them.
 */
#include "setup/SetupDialog.h"

#include "setup/SetupLook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace setup {

SetupDialog::SetupDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool)
{
    setModal(true);
    client_ = new QWidget(this);
    client_->move(kFrame, kFrame);
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(kLightGrey));
    client_->setPalette(p);
    client_->setAutoFillBackground(true);
    backdrop_ = new QLabel(client_);
    backdrop_->move(0, 0);
    backdrop_->lower();
    // Keys reach the focused control directly, so the dialog looks at them
    // on their way there.
    qApp->installEventFilter(this);
}

bool SetupDialog::keyPreview(QKeyEvent*) { return false; }

bool SetupDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Only key presses aimed at a widget inside this dialog while it is visible go to keyPreview,
    // whose result decides whether the key is consumed; everything else takes the normal path.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this &&
        isVisible())
        return keyPreview(static_cast<QKeyEvent*>(e));
    return QDialog::eventFilter(watched, e);
}

void SetupDialog::setOuterSize(int width, int height)
{
    setFixedSize(width, height);
    // For example, 619 by 627 outside gives a 613 by 621 client area.
    client_->resize(width - 2 * kFrame, height - 2 * kFrame);
}

void SetupDialog::setBackdrop(const QPixmap& pm)
{
    backdrop_->setPixmap(pm);
    backdrop_->resize(pm.size());
    backdrop_->lower();
}

// QDialog::exec runs its own event loop until the dialog is hidden.
void SetupDialog::showModal() { exec(); }

void SetupDialog::paintEvent(QPaintEvent*)
{
    // The fixed dialog frame: light outer edge, dark inner edge.
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Shadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(1, 1, -2, -2));
}

void SetupDialog::showEvent(QShowEvent* e)
{
    centreOnScreen(this);
    QDialog::showEvent(e);
}

} // namespace setup
