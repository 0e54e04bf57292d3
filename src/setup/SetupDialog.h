#pragma once
#include <QDialog>
#include <QPixmap>

#include "platform/Forms.h"

class QKeyEvent;
class QLabel;

namespace setup {

// Shell shared by the setup dialogs: a fixed dialog frame with no title bar
// that cannot be moved and has no task-bar entry, centred on the screen
// when shown, with a client area in pixels carrying a backdrop picture.
// Controls are children of client().
class SetupDialog : public QDialog, public platform::FormBase {
    Q_OBJECT
public:
    explicit SetupDialog(QWidget* parent = nullptr);

    QWidget* client() const { return client_; }
    // Sets the outer size in pixels; the client area is the inside of the
    // 3-pixel frame.
    void setOuterSize(int width, int height);
    void setBackdrop(const QPixmap& pm);

    // Shows the dialog modally and returns when it is hidden or destroyed.
    void showModal();

    static constexpr int kFrame = 3;

protected:
    // Key preview: every key pressed anywhere in the dialog comes here
    // before the control with the focus sees it (a list or a text box would
    // otherwise swallow Esc). Return true when the dialog handled the key.
    virtual bool keyPreview(QKeyEvent* e);
    bool eventFilter(QObject* watched, QEvent* e) override;

    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* client_ = nullptr;
    QLabel* backdrop_ = nullptr;
};

} // namespace setup
