#pragma once
#include "platform/Forms.h"

#include <QWidget>

class QLabel;

namespace platform {
class CB;
class Picture;
} // namespace platform

namespace core {

// The exit question "Save Text Before Exiting?" with Yes, No and Cancel.
// Its buttons only record the answer (LastAnswer 6, 7 or 2) and set
// DialogDone; the icon animation notices that and hides the window, which
// ends the question. Tests answer it by clicking its real buttons from a
// pump hook (platform::setPumpHook).
class Form17 : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form17(QWidget* parent = nullptr);
    void formLoad() override;

    // Shows the question modally and waits, pumping events, until a button
    // was chosen. Returns LastAnswer. The caller sets DialogDone to 0 first.
    static int ask();

    QLabel* Label1 = nullptr;
    platform::CB* Yes = nullptr;
    platform::CB* No = nullptr;
    platform::CB* Cancel = nullptr;
    platform::Picture* Picture1 = nullptr;
    platform::Picture* Picture2 = nullptr;

    // The frame index last drawn (0..27) and how many were drawn (tests).
    int lastFrame = -1;
    int framesShown = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // A close request from the desktop (the window has no title bar, but a
    // window manager may still send one) answers Cancel, as Esc does, so
    // the question never disappears while its loop waits for an answer.
    void closeEvent(QCloseEvent* e) override;

private:
    void answer(int a);
    void activate();
};

} // namespace core
