#pragma once
#include <QDialog>
#include <QPixmap>

#include "platform/Forms.h"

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
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* client_ = nullptr;
    QLabel* backdrop_ = nullptr;
};

} // namespace setup
