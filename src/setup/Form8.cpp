/*
 * Builds and runs the prompter setup dialog: one column of buttons, each applying a single step to
 * the shared settings through applyStep and refreshing the value label beside it through
 * readoutText. createControls makes the widgets and routes most clicks to settingClicked, the rest
 * to their own handlers. formLoad sizes, styles and places them, then corrects the settings and
 * fills every read-out. The four offset buttons also repeat while held, driven by a 10 ms timer
 * that compares the clock with the press time. SetupButton_Click runs the dialog from the editor,
 * pumping events until Exit sets DialogDone or the dialog goes, then refreshes the editor.
 */
#include "setup/Form8.h"

#include "core/Form1.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"
#include "setup/Form12.h"
#include "setup/Form3.h"
#include "setup/SetupLook.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace setup {

using platform::roundHalfEven;

namespace {
// Column layout in client pixels: the left edge, the full row width, the row pitch and the top of
// the first row; row i starts at kFirstTop + kRowHeight * i, so the last row (Exit, i = 14) starts
// at 68 + 504 = 572.
constexpr int kColumnLeft = 15;
constexpr int kColumnWidth = 201;
constexpr int kRowHeight = 36;
constexpr int kFirstTop = 68;

// The Turbo text is shown only when the Turbo button is clicked while TurboMode is 0, before the
// step is applied.
const QString kTurboTitle = QStringLiteral("Select Turbo Mode");
const QString kTurboText = QStringLiteral("Turbo mode doubles the scroller's display speed.\r\n"
                                          "However, it also reduces the smoothness of the scrolling text.\r\n"
                                          "Use Turbo mode only if display speed is too slow.");
// The speed-control texts are chosen by the present mode: Full Range when FullRangeSpeedControl is
// 0, Split Range when it is non-zero, each shown before applyStep runs.
const QString kFullRangeTitle = QStringLiteral("Switching to Full Range Mode");
const QString kFullRangeText = QStringLiteral(
    "In Full Range mode, the full speed range of the control is dedicated to one scrolling direction at a time.  "
    "Scroll direction must be manually selected by the operator.  "
    "Hand controller buttons ignore user programming and function only as Pause and Reverse Direction.  "
    "Full Range mode should be used only when very fine speed control is required.  "
    "This setting is not recommended for most users.");
const QString kSplitRangeTitle = QStringLiteral("Switching to Split Range Mode");
const QString kSplitRangeText = QStringLiteral(
    "In Split Range mode, half of the speed range of the control is assigned to forward scrolling, and half to "
    "backward scrolling.  Scrolling direction is automatically determined by speed indicator position.  "
    "Speed indicator positions on the left side of the control set backwards direction and speed.  "
    "Positions on the right side determine forward direction and speed.  "
    "Scrolling pauses when the speed indicator is in the center.  "
    "In Split Range mode, all programmable hand controller button functions are supported.  "
    "Split Range mode is the recommended setting.");
} // namespace

// Only the widgets and connections are made here; sizes, styling and read-out values come later in
// formLoad.
Form8::Form8(QWidget* parent) : SetupDialog(parent)
{
    setObjectName(QStringLiteral("Form8"));
    createControls();
}

void Form8::createControls()
{
    // Each button is a child of the client area, so it sits inside the frame above the backdrop.
    // Its caption is set now because formLoad reads it back through tx() when styling.
    auto button = [this](platform::CB*& b, const char* name, const char* caption) {
        b = new platform::CB(client());
        b->setObjectName(QLatin1String(name));
        b->settx(QString::fromUtf8(caption));
    };
    button(SetDisplayDefaults, "SetDisplayDefaults", "Default Editor Settings");
    button(SetLineSpacing1, "SetLineSpacing1", "Spacing -");
    button(SetLineSpacing2, "SetLineSpacing2", "Spacing +");
    button(AutomaticLooping, "AutomaticLooping", "Set Automatic Looping");
    button(FullScreenMode, "FullScreenMode", "Scroller Full Screen Mode");
    button(FirstDisplayLine, "FirstDisplayLine", "First Scroller Display Line");
    button(ScrollerTurbo, "ScrollerTurbo", "Scroller Turbo Mode");
    button(ScrollSpeedControl, "ScrollSpeedControl", "Scroll Speed Control Mode");
    button(ConfigureController, "ConfigureController", "Configure USB Controller");
    button(Mirrordisplay, "Mirrordisplay", "Configure Displays");
    button(Offset1M, "Offset1M", "Offset 1 -");
    button(Offset1P, "Offset1P", "Offset 1 +");
    button(Offset2M, "Offset2M", "Offset 2 -");
    button(Offset2P, "Offset2P", "Offset 2 +");
    button(TimedDisplay, "TimedDisplay", "Timed Display");
    button(DeadZoneSize, "DeadZoneSize", "Dead Zone Size");
    button(RetainFont, "RetainFont", "Retain Font On Paste");
    button(ExitButton, "ExitButton", "Exit");

    // Every read-out row gets a caption label with this same text and an empty value label that
    // showReadout fills. The label numbers do not follow row order; the offset rows pair 46 with
    // 43 and 45 with 48.
    const QString caption = QStringLiteral(" Current Setting:");
    auto pair = [&](QLabel*& cap, QLabel*& val, const char* capName, const char* valName) {
        cap = new QLabel(caption, client());
        cap->setObjectName(QLatin1String(capName));
        val = new QLabel(client());
        val->setObjectName(QLatin1String(valName));
    };
    pair(Label1, Label3, "Label1", "Label3");
    pair(Label5, Label7, "Label5", "Label7");
    pair(Label9, Label11, "Label9", "Label11");
    pair(Label13, Label15, "Label13", "Label15");
    pair(Label17, Label19, "Label17", "Label19");
    pair(Label21, Label23, "Label21", "Label23");
    pair(Label25, Label27, "Label25", "Label27");
    pair(Label29, Label31, "Label29", "Label31");
    pair(Label46, Label43, "Label46", "Label43");
    pair(Label45, Label48, "Label45", "Label48");
    pair(Label33, Label35, "Label33", "Label35");
    pair(Label37, Label39, "Label37", "Label39");
    pair(Label52, Label50, "Label52", "Label50");

    // While an offset button is held this ticks every 10 ms. It is started in offsetMouseDown and
    // stopped on release, on Exit and on load.
    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &Form8::Timer1_Timer);

    auto onClick = [this](platform::CB* b, auto fn) { connect(b, &platform::CB::Click, this, fn); };
    // Most buttons share one handler that receives the SettingButton they stand for, so a new
    // setting needs its enum value wired here plus its handling in applyStep and readoutOf.
    auto onStep = [this](platform::CB* b, SettingButton s) {
        connect(b, &platform::CB::Click, this, [this, s] { settingClicked(s); });
    };
    onStep(SetLineSpacing1, SettingButton::SpacingMinus);
    onStep(SetLineSpacing2, SettingButton::SpacingPlus);
    onStep(AutomaticLooping, SettingButton::AutoLooping);
    onStep(FullScreenMode, SettingButton::FullScreen);
    onStep(FirstDisplayLine, SettingButton::FirstLine);
    onStep(ScrollerTurbo, SettingButton::Turbo);
    onStep(ScrollSpeedControl, SettingButton::SpeedControl);
    onStep(Mirrordisplay, SettingButton::DisplayConfig);
    onStep(Offset1M, SettingButton::Offset1Minus);
    onStep(Offset1P, SettingButton::Offset1Plus);
    onStep(Offset2M, SettingButton::Offset2Minus);
    onStep(Offset2P, SettingButton::Offset2Plus);
    onStep(TimedDisplay, SettingButton::Timed);
    onStep(DeadZoneSize, SettingButton::DeadZone);
    onStep(RetainFont, SettingButton::RetainFont);
    onClick(ConfigureController, &Form8::ConfigureController_Click);
    onClick(SetDisplayDefaults, &Form8::SetDisplayDefaults_Click);
    onClick(ExitButton, &Form8::ExitButton_Click);

    // The offset buttons also report press and release. The kind passed is index + 1 (Offset1M 1
    // through Offset2P 4), the codes Timer1_Timer switches on. Their Click still applies one step
    // at once; holding only adds repeats.
    const std::array<platform::CB*, 4> offsets{Offset1M, Offset1P, Offset2M, Offset2P};
    for (int i = 0; i < 4; ++i) {
        connect(offsets[i], &platform::CB::MouseDown, this, [this, i](int) { offsetMouseDown(i + 1); });
        connect(offsets[i], &platform::CB::MouseUp, this, [this](int) { offsetMouseUp(); });
    }
}

// formLoad walks this list to give each button the low-colour look and the common styling, so a
// new button must be added here and the array size raised.
std::array<platform::CB*, 18> Form8::buttons() const
{
    return {
        SetDisplayDefaults, SetLineSpacing1,    SetLineSpacing2,     AutomaticLooping, FullScreenMode, FirstDisplayLine,
        ScrollerTurbo,      ScrollSpeedControl, ConfigureController, Mirrordisplay,    Offset1M,       Offset1P,
        Offset2M,           Offset2P,           TimedDisplay,        DeadZoneSize,     RetainFont,     ExitButton};
}

// A Readout not listed falls through to nullptr, which showReadout skips.
QLabel* Form8::readoutLabel(Readout r) const
{
    switch (r) {
    case Readout::Spacing: return Label3;
    case Readout::AutoLooping: return Label7;
    case Readout::FullScreen: return Label11;
    case Readout::FirstLine: return Label15;
    case Readout::Turbo: return Label19;
    case Readout::SpeedControl: return Label23;
    case Readout::Controller: return Label27;
    case Readout::DisplayConfig: return Label31;
    case Readout::OperatorOffset: return Label43;
    case Readout::PrompterOffset: return Label48;
    case Readout::Timed: return Label35;
    case Readout::DeadZone: return Label39;
    case Readout::RetainFont: return Label50;
    }
    return nullptr;
}

void Form8::formLoad()
{
    // The same pixel size on every screen: the twip sizes scale with the
    // horizontal twips per pixel in both directions.
    const int tx = twipsX();
    const int ty = twipsY();
    // With tx = ty = 15 this gives 9285 / 15 = 619 by 9400 / 15 = 626.67, rounded to 627; the
    // client area is then 613 wide, the backdrop's width. tx cancels in the width, and the height
    // is 626.67 * tx / ty.
    setOuterSize(roundHalfEven(9285.0 * tx / 15.0 / tx), roundHalfEven(9400.0 * tx / 15.0 / ty));
    setBackdrop(titledBackdrop(613, 628, QStringLiteral("Display Setup"), QRect(37, 15, 539, 45)));

    const auto all = buttons();
    // On screens of 8 bits per pixel or fewer each button gets the low-colour look before the
    // common styling below.
    if (lowColorScreen())
        for (platform::CB* b : all)
            applyLowColorLook(b);

    // Captions are 11 points at 15 twips per pixel, scaled and rounded half to even (at 12 twips,
    // 8.8 becomes 9). Each button is restyled with its own existing caption.
    const int capPts = captionPoints(11);
    for (platform::CB* b : all)
        styleButton(b, b->tx(), capPts, false);

    // One column of rows 36 pixels apart; rows 1, 9 and 10 hold a pair of
    // half-width buttons (100.5 wide; the right one starts at 115).
    struct Row {
        // A non-null right marks a split row; a null caption marks a row with no read-out. The two
        // flags pick the system menu text colour instead of black for each label.
        platform::CB* left;
        platform::CB* right;
        QLabel* caption;
        QLabel* value;
        bool captionMenu;
        bool valueMenu;
    };
    // Fifteen rows in display order, holding all 18 buttons because three rows are split. Defaults
    // and Exit have no read-out.
    const Row rows[15] = {
        {SetDisplayDefaults, nullptr, nullptr, nullptr, false, false},
        {SetLineSpacing1, SetLineSpacing2, Label1, Label3, true, true},
        {AutomaticLooping, nullptr, Label5, Label7, true, true},
        {FullScreenMode, nullptr, Label9, Label11, true, true},
        {FirstDisplayLine, nullptr, Label13, Label15, true, true},
        {ScrollerTurbo, nullptr, Label17, Label19, false, false},
        {ScrollSpeedControl, nullptr, Label21, Label23, false, false},
        {ConfigureController, nullptr, Label25, Label27, true, true},
        {Mirrordisplay, nullptr, Label29, Label31, true, false},
        {Offset1M, Offset1P, Label46, Label43, false, false},
        {Offset2M, Offset2P, Label45, Label48, false, false},
        {TimedDisplay, nullptr, Label33, Label35, false, false},
        {DeadZoneSize, nullptr, Label37, Label39, false, false},
        {RetainFont, nullptr, Label52, Label50, false, false},
        {ExitButton, nullptr, nullptr, nullptr, false, false},
    };
    // Label size 12 points at 15 twips per pixel, kept unrounded (9.6 at 12 twips).
    const double labelPts = labelPoints(12);
    for (int i = 0; i < 15; ++i) {
        const Row& r = rows[i];
        // For example the first offset row, i = 9, has top 68 + 324 = 392.
        const int top = kFirstTop + kRowHeight * i;
        // The halves touch and together span the full column: 15 to 115 and 115 to 216.
        if (r.right) {
            r.left->setGeometry(kColumnLeft, top, 100, kRowHeight);
            r.right->setGeometry(115, top, 101, kRowHeight);
        } else {
            r.left->setGeometry(kColumnLeft, top, kColumnWidth, kRowHeight);
        }
        if (!r.caption)
            continue;
        // Both labels of a row get bold Arial at labelPts, a transparent background and top-left
        // alignment; only the colour differs by flag.
        for (auto [label, menu] : {std::pair{r.caption, r.captionMenu}, std::pair{r.value, r.valueMenu}}) {
            QFont f(QStringLiteral("Arial"));
            f.setBold(true);
            f.setPointSizeF(labelPts);
            label->setFont(f);
            label->setAttribute(Qt::WA_TranslucentBackground);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, menu ? menuText() : QColor(Qt::black));
            label->setPalette(p);
        }
        // The caption starts just right of the column edge at 216, the value further right; both
        // sit 10 pixels below the row top.
        r.caption->setGeometry(220, top + 10, 137, 25);
        r.value->setGeometry(364, top + 10, 261, 25);
    }

    // Read-outs from the present settings, mending what cannot be shown.
    core::Settings& s = core::settings();
    applyOpeningCorrections(s);
    for (Readout r : {Readout::Spacing, Readout::AutoLooping, Readout::FullScreen, Readout::FirstLine, Readout::Turbo,
                      Readout::SpeedControl, Readout::Controller, Readout::DisplayConfig, Readout::OperatorOffset,
                      Readout::PrompterOffset, Readout::Timed, Readout::DeadZone, Readout::RetainFont})
        showReadout(r);

    // A hold left from an earlier showing is dropped and the timer stopped, so no repeat fires
    // before a new press; pending events are then processed.
    OffsetHoldKind = 0;
    Timer1->stop();
    platform::pumpEvents();
}

void Form8::showReadout(Readout r)
{
    const QString text = readoutText(core::settings(), r);
    // A display configuration without a name leaves its read-out as it was.
    if (r == Readout::DisplayConfig && text.isEmpty())
        return;
    // The label comes from readoutLabel; a read-out without one gets no text.
    if (QLabel* l = readoutLabel(r))
        l->setText(text);
}

// Any message is shown before applyStep runs, and only the read-out of the clicked button is
// refreshed afterwards, through readoutOf.
void Form8::settingClicked(SettingButton b)
{
    core::Settings& s = core::settings();
    if (b == SettingButton::Turbo && s.TurboMode == 0)
        platform::Dialogs::message(this, kTurboTitle, kTurboText, platform::Dialogs::Icon::Information);
    if (b == SettingButton::SpeedControl) {
        if (s.FullRangeSpeedControl != 0)
            platform::Dialogs::message(this, kSplitRangeTitle, kSplitRangeText, platform::Dialogs::Icon::Information);
        else
            platform::Dialogs::message(this, kFullRangeTitle, kFullRangeText, platform::Dialogs::Icon::Information);
    }
    applyStep(s, b);
    showReadout(readoutOf(b));
}

void Form8::ConfigureController_Click()
{
    // Once the controller dialog returns, the run flag for trigger or wireless controllers is
    // recomputed from the chosen ControllerType and the controller read-out is refreshed.
    Form3::runModal();
    core::Settings& s = core::settings();
    core::run().TriggerOrWirelessController = isTriggerOrWireless(s.ControllerType) ? 1 : 0;
    showReadout(Readout::Controller);
}

// Nothing on this dialog is refreshed after the defaults dialog returns.
void Form8::SetDisplayDefaults_Click() { Form12::runModal(); }

void Form8::ExitButton_Click()
{
    // Setting DialogDone to 1 ends the wait loop in SetupButton_Click. The unload is queued rather
    // than done here because this handler is still running on the dialog; the QPointer and the
    // identity check skip it when the dialog is already gone or another Form8 has been loaded in
    // its place.
    Timer1->stop();
    OffsetHoldKind = 0;
    core::run().DialogDone = 1;
    hide(); // ends the modal show
    // The dialog goes once its click handler has returned.
    QPointer<Form8> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            if (self && platform::Forms::instance<Form8>() == self.data())
                platform::Forms::unload<Form8>();
        },
        Qt::QueuedConnection);
    // The editor window is brought forward, and its text box gets the focus when it has one.
    if (auto* f1 = platform::Forms::instance<core::Form1>()) {
        f1->show();
        f1->raise();
        f1->activateWindow();
        if (f1->rtb1)
            f1->rtb1->setFocus();
    }
}

void Form8::offsetMouseDown(int kind)
{
    // The press time is rounded half to even to whole seconds, so the first repeat waits a varying
    // time: pressed at 100.3 it rounds to 100 and repeats begin at 100.5, 0.2 s later; pressed at
    // 100.7 it rounds to 101 and repeats begin at 101.5, 0.8 s later.
    OffsetPressTime = roundHalfEven(platform::clock().timer());
    OffsetHoldKind = kind;
    Timer1->start();
}

void Form8::offsetMouseUp()
{
    // The one step of the click itself comes from the Click connection, not from here.
    Timer1->stop();
    OffsetHoldKind = 0;
}

void Form8::Timer1_Timer()
{
    const double t = platform::clock().timer();
    // Repeats begin when the clock reaches the next half second after the
    // press; across midnight the difference is negative and nothing repeats.
    if (t - OffsetPressTime < 0.5)
        return;
    // After the delay, each tick applies one step of the held button; kind 0 does nothing.
    switch (OffsetHoldKind) {
    case 1: settingClicked(SettingButton::Offset1Minus); break;
    case 2: settingClicked(SettingButton::Offset1Plus); break;
    case 3: settingClicked(SettingButton::Offset2Minus); break;
    case 4: settingClicked(SettingButton::Offset2Plus); break;
    default: break;
    }
}

bool Form8::keyPreview(QKeyEvent* e)
{
    // Esc anywhere in the dialog acts as Exit and is consumed; other keys go on to the focused
    // control.
    if (e->key() != Qt::Key_Escape)
        return false;
    ExitButton_Click();
    return true;
}

void Form8::reject()
{
    // Closing the window by any other means is the same as Exit.
    ExitButton_Click();
}

void SetupButton_Click(core::Form1& f)
{
    core::RunValues& rv = core::run();
    core::Settings& s = core::settings();
    // DialogDone is cleared first so that a value left from an earlier showing does not end the
    // wait at once; the display configuration is remembered to detect a change.
    rv.DialogDone = 0;
    const int before = s.DisplayConfiguration.toInt();

    // If the form cannot be loaded the dialog is skipped, but the editor is still refreshed below.
    if (Form8* d = platform::Forms::load<Form8>()) {
        QPointer<Form8> guard(d);
        d->showModal();
        // The wait ends when Exit sets DialogDone, when the dialog is destroyed, or when it is
        // hidden; the guard keeps the loop from touching a deleted dialog.
        while (rv.DialogDone == 0 && guard && guard->isVisible())
            platform::pumpEvents();
        if (guard)
            platform::Forms::unload<Form8>();
    }

    // The spacing text is rebuilt from the index after any change, then the editor's read-out; the
    // second-monitor check runs only when the display configuration, compared as numbers, differs
    // from its value before the dialog.
    s.LineSpacingText = spacingText(s.LineSpacingIndex);
    f.BuildSettingsReadout();
    if (double(s.DisplayConfiguration) == double(before))
        return;
    f.CheckSecondMonitor();
}

} // namespace setup
