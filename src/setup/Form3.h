#pragma once
#include <QString>
#include <array>

#include "setup/SetupDialog.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QListWidget;
class QRadioButton;

namespace platform {
class CB;
}

namespace setup {

// The controller setup dialog: chooses the speed controller, starts the
// joystick calibration tool, and assigns actions to the buttons of the
// two-button USB controller and of the ShuttleXpress. Choosing a type closes
// it; Exit and Esc put back the type it had when it opened.
class Form3 : public SetupDialog {
    Q_OBJECT
public:
    explicit Form3(QWidget* parent = nullptr);

    // Loads the dialog, shows it modally and unloads it once a type was
    // chosen or the operator left.
    static void runModal();

    void formLoad() override;
    // The wait that keeps the dialog open until a controller type above 0
    // or the exit request (SharedLoopCounter 1); returns with it hidden.
    void waitForChoice();

    // The calibration tool started by "Configure Controller" (a separate
    // process, not waited for). Tests point it elsewhere.
    QString calibrationProgram = QStringLiteral("jstest-gtk");
    QStringList calibrationArguments;

    // ---- main screen ----
    platform::CB* ShuttleXpress = nullptr;
    platform::CB* UseRFWirelessController = nullptr;
    platform::CB* UseTriggerController = nullptr;
    platform::CB* UseBrellixController = nullptr;
    platform::CB* UseFootController = nullptr;
    platform::CB* ConfigureController = nullptr;
    platform::CB* ConfigureButtons = nullptr;
    platform::CB* NoHandController = nullptr;
    platform::CB* ExitButton = nullptr;
    QLabel* Label3 = nullptr;

    // ---- two-button panel ----
    QFrame* Shape1 = nullptr; // the panel's frame; its top tells whether it is shown
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QFrame* Picture1 = nullptr;
    QFrame* Picture2 = nullptr;
    // Options by ControllerButtonAction code order 0..7, then "Disable".
    std::array<QRadioButton*, 9> Button1Options{};
    std::array<QRadioButton*, 9> Button2Options{};
    platform::CB* SaveSettings = nullptr;
    platform::CB* Cancel = nullptr;
    int SavedButton1Action = 0;
    int SavedButton2Action = 0;

    // ---- ShuttleXpress panel ----
    QFrame* Picture3 = nullptr;
    std::array<QListWidget*, 5> ShuttleLists{}; // Button1 .. Button5
    platform::CB* CB2 = nullptr;                // "Save"
    platform::CB* CB1 = nullptr;                // "Cancel"
    std::array<int, 5> SavedShuttleActions{};

    bool twoButtonPanelShown() const;
    bool shuttlePanelShown() const;

    // ---- handlers ----
    void UseRFWirelessController_Click();
    void UseTriggerController_Click();
    void UseHandController_Click();
    void UseFootController_Click();
    void ConfigureController_Click();
    void ConfigureButtons_Click();
    void NoHandController_Click();
    void ExitButton_Click();
    void EscapePressed();
    void SaveSettings_Click();
    void Cancel_Click();
    void ShuttleXpress_Click();
    void ShuttleSave_Click();
    void ShuttleCancel_Click();
    // Reads multimedia joystick 0 into the shared reading.
    void joyread();

    // The codes of the options, in option order; the captions.
    static const std::array<int, 9> kActionCodes;
    static const std::array<const char*, 9> kActionCaptions;
    static const std::array<const char*, 8> kShuttleEntries;
    static const std::array<int, 5> kShuttleDefaults;

protected:
    bool keyPreview(QKeyEvent* e) override;
    void reject() override;

private:
    void createControls();
    void showMainScreen(bool on);
    void parkTwoButtonPanel();
    bool presenceCheck();
    void presenceChoice(int code, const QString& title, const QString& text);
    static void mendShuttleActions();
    static int& shuttleAction(int i);
    bool waiting_ = false;
};

} // namespace setup
