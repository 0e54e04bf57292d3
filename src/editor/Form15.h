#pragma once
#include "platform/Forms.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QRect>

namespace platform {
class CB;
class Picture;
}

namespace editor {

// The shortcut chart: a picture of the editor's and the display's keys.
class Form15 : public QDialog, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form15(QWidget* parent = nullptr);
    void formLoad() override;

    struct Entry {
        QString keys;
        QString label;
    };
    struct Section {
        QString title;
        QList<Entry> entries;
    };
    static const QList<Section>& chart();
    // One text of the chart picture: a section title, a key cap or a label,
    // with the rectangle it is drawn in and its font.
    struct ChartText {
        enum Kind { Title, Cap, Label } kind;
        QString text;
        QRect rect;
        QFont font;
    };
    // Where every text of the chart goes. Sizes are measured, so that each
    // text fits its place; the labels of a section start at one x.
    static QList<ChartText> chartLayout();
    // Draws the chart (600 x 422 pixels).
    static QImage drawChart();

    platform::Picture* Picture1 = nullptr;
    platform::CB* OK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace editor
