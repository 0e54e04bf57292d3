#pragma once
#include "platform/Forms.h"

#include <QDialog>
#include <functional>

class QLabel;
class QScrollBar;

namespace platform {
class CB;
}

namespace editor {

// "Edit Colors": edits the colour of one colour slot. The caller has put the
// slot's saved colour into the working colour (index 0 of the colour-slot
// table), its factory default into index 1 and its number into
// EditedColorSlot.
class Form5 : public QDialog, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form5(QWidget* parent = nullptr);
    void formLoad() override;

    // How "Save Current Color" finds the main window's button of a slot.
    void setButtonOfSlot(std::function<platform::CB*(int)> f) { buttonOfSlot_ = std::move(f); }

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr; // default, current, saved swatches
    QLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    QLabel *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr; // component values
    QLabel *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
    QScrollBar *HScroll1 = nullptr, *HScroll2 = nullptr, *HScroll3 = nullptr;
    platform::CB* DefaultColor = nullptr;
    platform::CB* SaveCurrentColor = nullptr;
    platform::CB* ExitButton = nullptr;

    void componentChanged(int component, int value); // 0 red, 1 green, 2 blue
    void useDefaultColor();
    void saveCurrentColor();
    void exitWithoutSaving();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::function<platform::CB*(int)> buttonOfSlot_;
};

} // namespace editor
