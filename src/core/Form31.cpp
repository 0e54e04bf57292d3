/*
 * A small frameless tool window that shows one bold line of status text on light grey, centred on
 * the primary screen when it is built. showStatus loads it through Forms, sets the text and paints
 * it at once; closeStatus unloads it.
 */
#include "core/Form31.h"

#include "platform/Pump.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace core {

Form31::Form31(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form31"));
    setFixedSize(315, 50);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(p);
    Label1 = new QLabel(QStringLiteral("Converting File."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(9, 8, 297, 41);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(18);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void Form31::formLoad() { platform::pumpEvents(); }

void showStatus(const QString& text)
{
    Form31* f = platform::Forms::load<Form31>();
    // A null load result skips the update entirely.
    if (!f)
        return;
    f->Label1->setText(text);
    f->show();
    // repaint paints straight away instead of waiting for the event loop, which the caller may not
    // return to for a while.
    f->repaint();
    platform::pumpEvents();
}

void closeStatus()
{
    platform::Forms::unload<Form31>();
    platform::pumpEvents();
}

} // namespace core
