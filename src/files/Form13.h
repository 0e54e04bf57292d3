#pragma once
#include <QDialog>
#include <functional>

#include "platform/Forms.h"

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;

namespace platform {
class CB;
}

namespace files {

// "Printing Options": the kind of printout (story rundown, all or selected
// text), the printer setup, and the three print settings, which take effect
// at once and persist in the settings file. The answer goes to PrintChoice.
class Form13 : public QDialog, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form13(QWidget* parent = nullptr);

    platform::CB* StoryRundown = nullptr;
    platform::CB* PrintAll = nullptr;
    platform::CB* SelectPrinter = nullptr;
    platform::CB* Cancel = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QFrame* Frame3 = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr, *Option4 = nullptr, *Option5 = nullptr;
    QCheckBox* Check1 = nullptr;

    // The printer-setup dialog; nothing is read back from it.
    std::function<void()> onSelectPrinter;

    void formLoad() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void answer(int choice, bool storeLineNumbers);
    bool answered_ = false;
};

} // namespace files
