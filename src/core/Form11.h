#pragma once
#include "platform/Forms.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace platform {
class CB;
class Picture;
} // namespace platform

namespace core {

// The dual-monitor notice shown at start-up until the operator ticks
// "Ignore This Message From Now On". It has no title bar: only OK closes it.
class Form11 : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form11(QWidget* parent = nullptr);
    void formLoad() override;

    // Loads the notice, shows it modally and runs its icon animation until
    // OK was clicked (NoticeClosed = 1), then unloads it.
    static void showNotice();

    static QString noticeText();

    platform::CB* OK = nullptr;
    QCheckBox* Check1 = nullptr;
    platform::Picture* Picture1 = nullptr; // the text panel
    platform::Picture* Picture2 = nullptr; // the hidden animation strip
    platform::Picture* Picture3 = nullptr; // the animated icon
    QLabel* Label1 = nullptr;

    // Frames drawn since the notice was shown (tests).
    int framesShown = 0;

protected:
    // Only OK closes the notice: a close request from the desktop is
    // ignored, so start-up never waits on a notice nobody can see.
    void closeEvent(QCloseEvent* e) override;

private:
    void okClick();
    void animate();
};

} // namespace core
