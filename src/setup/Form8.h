#pragma once
#include <QString>
#include <array>

#include "setup/SetupDialog.h"
#include "setup/SetupRules.h"

class QLabel;
class QTimer;

namespace platform {
class CB;
}
namespace core {
class Form1;
}

namespace setup {

// The prompter setup dialog: one column of buttons, each changing its
// shared setting at the moment it is clicked, with a read-out beside it.
class Form8 : public SetupDialog {
    Q_OBJECT
public:
    explicit Form8(QWidget* parent = nullptr);

    void formLoad() override;

    // ---- controls, top to bottom ----
    platform::CB* SetDisplayDefaults = nullptr;
    platform::CB* SetLineSpacing1 = nullptr;
    platform::CB* SetLineSpacing2 = nullptr;
    platform::CB* AutomaticLooping = nullptr;
    platform::CB* FullScreenMode = nullptr;
    platform::CB* FirstDisplayLine = nullptr;
    platform::CB* ScrollerTurbo = nullptr;
    platform::CB* ScrollSpeedControl = nullptr;
    platform::CB* ConfigureController = nullptr;
    platform::CB* Mirrordisplay = nullptr;
    platform::CB* Offset1M = nullptr;
    platform::CB* Offset1P = nullptr;
    platform::CB* Offset2M = nullptr;
    platform::CB* Offset2P = nullptr;
    platform::CB* TimedDisplay = nullptr;
    platform::CB* DeadZoneSize = nullptr;
    platform::CB* RetainFont = nullptr;
    platform::CB* ExitButton = nullptr;

    // Caption labels (" Current Setting:") and value labels, by row.
    QLabel *Label1 = nullptr, *Label3 = nullptr;   // spacing
    QLabel *Label5 = nullptr, *Label7 = nullptr;   // looping
    QLabel *Label9 = nullptr, *Label11 = nullptr;  // full screen
    QLabel *Label13 = nullptr, *Label15 = nullptr; // first line
    QLabel *Label17 = nullptr, *Label19 = nullptr; // turbo
    QLabel *Label21 = nullptr, *Label23 = nullptr; // speed control
    QLabel *Label25 = nullptr, *Label27 = nullptr; // controller
    QLabel *Label29 = nullptr, *Label31 = nullptr; // displays
    QLabel *Label46 = nullptr, *Label43 = nullptr; // operator offset
    QLabel *Label45 = nullptr, *Label48 = nullptr; // prompter offset
    QLabel *Label33 = nullptr, *Label35 = nullptr; // timed
    QLabel *Label37 = nullptr, *Label39 = nullptr; // dead zone
    QLabel *Label52 = nullptr, *Label50 = nullptr; // retain font

    QTimer* Timer1 = nullptr;

    // Hold-to-repeat of the offset buttons: 0 none held, 1 Offset1M,
    // 2 Offset1P, 3 Offset2M, 4 Offset2P; the press time in whole seconds
    // since midnight.
    int OffsetHoldKind = 0;
    int OffsetPressTime = 0;

    // Every button, in row order (the 18 that take the low-colour look).
    std::array<platform::CB*, 18> buttons() const;
    // The value label of a read-out.
    QLabel* readoutLabel(Readout r) const;

    // ---- handlers ----
    void settingClicked(SettingButton b);
    void ConfigureController_Click();
    void SetDisplayDefaults_Click();
    void ExitButton_Click();
    void offsetMouseDown(int kind);
    void offsetMouseUp();
    void Timer1_Timer();

protected:
    bool keyPreview(QKeyEvent* e) override;
    void reject() override;

private:
    void createControls();
    void showReadout(Readout r);
    bool exited_ = false;
};

// The editor's Setup button: opens the dialog modally and, once it closes,
// rebuilds the editor's settings read-out and, when the display
// configuration changed, checks for the second monitor.
void SetupButton_Click(core::Form1& f);

} // namespace setup
