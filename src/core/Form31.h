#pragma once
#include "platform/Forms.h"

#include <QWidget>

class QLabel;

namespace core {

// The status window: one line of text shown while a long step runs. It shows
// nothing of its own while its caller works; it is repainted only when the
// caller pumps events.
class Form31 : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form31(QWidget* parent = nullptr);
    void formLoad() override;
    QLabel* Label1 = nullptr;
};

// The status window as every caller uses it: load it, show `text`, repaint
// and pump events once. closeStatus() unloads it and pumps once.
void showStatus(const QString& text);
void closeStatus();

} // namespace core
