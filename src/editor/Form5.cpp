/*
 * Builds the colour editor, which uses slot 0 of the settings' colour arrays as a scratch colour.
 * formLoad shows slot 1 as the default swatch and loads slot 0 into the three bars, their number
 * labels, and the saved and current swatches. Each bar move writes its channel into slot 0 and
 * repaints the current swatch. Saving copies slot 0 into index EditedColorSlot + 1. The run's
 * EditedColorSlot then tells the caller how the dialog ended: 99 after a save, 0 after leaving
 * without one.
 */
#include "editor/Form5.h"

#include "core/RunValues.h"
#include "core/Settings.h"
#include "editor/ScriptEditor.h"
#include "platform/CB.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollBar>

namespace editor {

namespace {

// Layout in twips (15 to a pixel).
QRect tw(int l, int t, int w, int h) { return QRect(l / 15, t / 15, w / 15, h / 15); }

// The colour is shown through a style sheet and also stored in a "colour" property on the label.
void swatch(QLabel* l, const QColor& c)
{
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border: 1px solid black; }").arg(c.name()));
    l->setProperty("colour", c);
}

QColor indexColor(int i)
{
    auto& s = core::settings();
    // Each stored channel passes through core::colorChannel before it becomes part of the QColor.
    return QColor(core::colorChannel(s.ColorSlotRed[i]), core::colorChannel(s.ColorSlotGreen[i]),
                  core::colorChannel(s.ColorSlotBlue[i]));
}

} // namespace

Form5::Form5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Edit Colors"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(4590 / 15, 4110 / 15);

    auto label = [this](const char* name, QRect r, const QString& caption, bool border, bool bold) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setAlignment(Qt::AlignCenter);
        if (border)
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    Label1 = label("Label1", tw(120, 120, 1215, 1095), {}, true, false);
    Label3 = label("Label3", tw(1680, 120, 1215, 1095), {}, true, false);
    Label2 = label("Label2", tw(3240, 120, 1215, 1095), {}, true, false);
    Label4 = label("Label4", tw(120, 1320, 1215, 255), QStringLiteral("Default Setting"), false, false);
    Label5 = label("Label5", tw(1680, 1320, 1215, 255), QStringLiteral("Saved Setting"), false, false);
    Label6 = label("Label6", tw(3240, 1320, 1215, 255), QStringLiteral("Current Setting"), false, false);
    Label10 = label("Label10", tw(1080, 1680, 495, 255), QStringLiteral("Red"), false, true);
    Label11 = label("Label11", tw(1080, 2040, 495, 255), QStringLiteral("Green"), false, true);
    Label12 = label("Label12", tw(1080, 2400, 495, 255), QStringLiteral("Blue"), false, true);
    Label7 = label("Label7", tw(3000, 1680, 495, 255), {}, true, false);
    Label8 = label("Label8", tw(3000, 2040, 495, 255), {}, true, false);
    Label9 = label("Label9", tw(3000, 2400, 495, 255), {}, true, false);

    auto bar = [this](const char* name, int top, int component) {
        auto* b = new QScrollBar(Qt::Horizontal, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(tw(1680, top, 1215, 255));
        b->setRange(0, 255);
        b->setSingleStep(1);
        b->setPageStep(10);
        // Every value change goes through componentChanged, whether it comes from dragging or from
        // setValue in formLoad and useDefaultColor.
        connect(b, &QScrollBar::valueChanged, this, [this, component](int v) { componentChanged(component, v); });
        return b;
    };
    HScroll1 = bar("HScroll1", 1680, 0);
    HScroll2 = bar("HScroll2", 2040, 1);
    HScroll3 = bar("HScroll3", 2400, 2);

    auto button = [this](const char* name, int top, const QString& caption) {
        auto* b = new platform::CB(this);
        b->setObjectName(QString::fromLatin1(name));
        b->settx(caption);
        b->setGeometry(tw(1440, top, 1695, 375));
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8.25);
        f.setBold(true);
        b->setFont(f);
        return b;
    };
    DefaultColor = button("DefaultColor", 2880, QStringLiteral("Use Default Color"));
    SaveCurrentColor = button("SaveCurrentColor", 3240, QStringLiteral("Save Current Color"));
    ExitButton = button("ExitButton", 3600, QStringLiteral("Exit Without Saving"));
    connect(DefaultColor, &platform::CB::Click, this, &Form5::useDefaultColor);
    connect(SaveCurrentColor, &platform::CB::Click, this, &Form5::saveCurrentColor);
    connect(ExitButton, &platform::CB::Click, this, &Form5::exitWithoutSaving);
}

void Form5::formLoad()
{
    if (core::run().ScreenBitsPerPixel <= 8)
        for (auto* b : {DefaultColor, SaveCurrentColor, ExitButton})
            b->setLowColor(true);
    auto& s = core::settings();
    swatch(Label1, indexColor(1));
    // Setting the bars below fires componentChanged whenever a value changes. That writes the
    // bar's value into slot 0 and repaints Label2.
    const int r = core::colorChannel(s.ColorSlotRed[0]);
    const int g = core::colorChannel(s.ColorSlotGreen[0]);
    const int b = core::colorChannel(s.ColorSlotBlue[0]);
    HScroll1->setValue(r);
    HScroll2->setValue(g);
    HScroll3->setValue(b);
    Label7->setText(QString::number(r));
    Label8->setText(QString::number(g));
    Label9->setText(QString::number(b));
    swatch(Label2, indexColor(0));
    // Label3 is set only here, so it keeps the colour as loaded while Label2 follows the bars.
    swatch(Label3, indexColor(0));
}

void Form5::componentChanged(int component, int value)
{
    auto& s = core::settings();
    // A component of 0, 1 or 2 selects the red, green or blue label and array.
    QLabel* labels[3] = {Label7, Label8, Label9};
    labels[component]->setText(QString::number(value));
    (component == 0 ? s.ColorSlotRed : component == 1 ? s.ColorSlotGreen : s.ColorSlotBlue)[0] = value;
    swatch(Label2, indexColor(0));
}

void Form5::useDefaultColor()
{
    auto& s = core::settings();
    // Only the bars are moved here. Their change handlers copy each channel into slot 0 and
    // repaint the current swatch.
    HScroll1->setValue(core::colorChannel(s.ColorSlotRed[1]));
    HScroll2->setValue(core::colorChannel(s.ColorSlotGreen[1]));
    HScroll3->setValue(core::colorChannel(s.ColorSlotBlue[1]));
}

void Form5::saveCurrentColor()
{
    auto& rv = core::run();
    auto& s = core::settings();
    const int slot = rv.EditedColorSlot;
    // Slots 1 to 24 are stored at index slot + 1, which is 2 to 25, past scratch index 0 and
    // default index 1. Slot 5 is written to index 6.
    if (slot >= 1 && slot <= 24) {
        // The slot's button is repainted only when a lookup for it has been supplied.
        if (buttonOfSlot_)
            paintColorButton(buttonOfSlot_(slot), indexColor(0));
        s.ColorSlotRed[slot + 1] = double(s.ColorSlotRed[0]);
        s.ColorSlotGreen[slot + 1] = double(s.ColorSlotGreen[0]);
        s.ColorSlotBlue[slot + 1] = double(s.ColorSlotBlue[0]);
    }
    // 99 is set even when the slot is out of range and nothing has been stored.
    rv.EditedColorSlot = 99;
    hide(); // the caller unloads the window once its modal wait ends
}

void Form5::exitWithoutSaving()
{
    // 0 marks leaving without saving. Slot 0 still holds whatever the bars last set.
    core::run().EditedColorSlot = 0;
    hide();
}

void Form5::closeEvent(QCloseEvent* e)
{
    // No control box: closing by the window manager counts as leaving
    // without saving.
    exitWithoutSaving();
    e->accept();
}

} // namespace editor
