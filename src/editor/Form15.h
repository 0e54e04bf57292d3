#pragma once
#include "platform/Forms.h"

#include <QDialog>
#include <QImage>

class QLabel;

namespace platform {
class CB;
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
    // Draws the chart (600 x 422 pixels).
    static QImage drawChart();

    QLabel* Picture1 = nullptr;
    platform::CB* OK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace editor
