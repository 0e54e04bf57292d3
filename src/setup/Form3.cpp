/*
 * Speed-controller setup dialog: a column of buttons chooses the controller type by writing a
 * positive code to the settings' ControllerType, and waitForChoice pumps events until such a code
 * appears or Exit/Escape sets the shared loop counter to 1. Two panels, the two-button panel
 * (Shape1) and the ShuttleXpress panel (Picture3), stay parked below the visible area and are
 * shown by moving them up while the main column is hidden. Options write into the settings as they
 * change; each panel snapshots the stored actions when it opens so Cancel can put them back.
 * runModal loads the form, waits for a choice, then unloads it.
 */
#include "setup/Form3.h"
#include "platform/Rounding.h"
#include "platform/TextFit.h"

#include "core/RunValues.h"
#include "core/Settings.h"
#include "core/module3.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "setup/SetupLook.h"

#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>

namespace setup {

using platform::roundHalfEven;

// Stored action code for each option row, by row index; the last row, "Disable Button", stores 10,
// so the panel never stores 8 or 9.
const std::array<int, 9> Form3::kActionCodes{0, 1, 2, 3, 4, 5, 6, 7, 10};
const std::array<const char*, 9> Form3::kActionCaptions{
    "Jump To Next Bookmark",     "Jump To Previous Bookmark", "Pause",
    "Jump To Beginning Of Text", "Jump To End Of Text",       "Toggle Full-Screen Mode",
    "Exit To Editor Screen",     "Insert Bookmark",           "Disable Button"};
// List row r stands for shuttle action r + 1, so stored shuttle actions run 1..8 in this order.
const std::array<const char*, 8> Form3::kShuttleEntries{"Exit To Editor",      "Next Bookmark",     "Pause/Resume",
                                                        "Previous Bookmark",   "Reverse Direction", "Toggle Arrow",
                                                        "Toggle Blank Screen", "Toggle Full Screen"};
// Per-button fallback used by mendShuttleActions; e.g. button 1 gets 5, which shows as row 4,
// "Reverse Direction".
const std::array<int, 5> Form3::kShuttleDefaults{5, 4, 8, 2, 3};

namespace {
constexpr int kColumnLeft = 30;
constexpr int kColumnTop = 90;
constexpr int kColumnWidth = 233;
constexpr int kButtonHeight = 41;
// Panel tops in window pixels: 102 shows a panel under the title, while 544 sits below the
// 480-pixel window; twoButtonPanelShown tells the two apart with y < 500.
constexpr int kPanelShownTop = 102;
constexpr int kPanelParkedTop = 544;
// Parked top of the ShuttleXpress panel; shuttlePanelShown treats any y below 480 as shown.
constexpr int kShuttleParkedTop = 904;

const QString kInstructions =
    QStringLiteral("Select Use ShuttleXpress to configure the ShuttleXpress buttons.  "
                   "Select Use Hand Controller Or Use Foot Controller To Activate Your USB Controller.  "
                   "Select Configure Controller To Run The Joystick Calibration Tool.  "
                   "Select Configure Buttons If You Want To Re-program The Hand Controller Buttons."
                   "\r\n\r\n"
                   "If You Are Using The Keyboard Or Mouse Instead Of A Controller, Select No Controller Used.");

// Option names of the two groups, in the order of kActionCodes.
const char* const kOption1Names[9] = {"Option1", "Option2", "Option3",  "Option4", "Option5",
                                      "Option6", "Option7", "Option17", "Option8"};
// Same row order as kOption1Names, so index i in either group stores kActionCodes[i].
const char* const kOption2Names[9] = {"Option16", "Option15", "Option14", "Option13", "Option12",
                                      "Option11", "Option10", "Option18", "Option9"};

// The option index for a stored action; anything the panel cannot show
// (8, 9, or out of range) shows as "Disable Button".
int optionIndexFor(int code) { return code >= 0 && code <= 7 ? code : 8; }

// Draws the device picture at 555 x 343 on the panel's grey, the same size as the label that shows
// it at the panel's origin.
QPixmap shuttlePicture()
{
    QPixmap pm(555, 343);
    pm.fill(QColor(0xB4, 0xB4, 0xB4));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(277, 205);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(70, 70, 75));
    p.drawEllipse(c, 72, 72);
    p.setBrush(QColor(120, 120, 128));
    p.drawEllipse(c + QPointF(0, 14), 34, 34);
    p.setBrush(QColor(160, 160, 168));
    p.drawEllipse(c + QPointF(0, 14), 18, 18);
    // Five buttons along the device's upper edge, 1 to 5 from left to right,
    // each with a leader line to its label above its list.
    const QPointF buttons[5] = {{220, 180}, {244, 157}, {277, 148}, {310, 157}, {334, 180}};
    const QPointF labels[5] = {{84, 186}, {100, 50}, {276, 18}, {452, 50}, {468, 186}};
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    // The leader line is drawn first so the button face covers its lower end, and each label box
    // is filled with the background so the line does not run through the text.
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(labels[i] + QPointF(0, 2), buttons[i]);
        p.setBrush(QColor(30, 30, 30));
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.drawRoundedRect(QRectF(buttons[i] - QPointF(9, 6), QSizeF(18, 12)), 3, 3);
        p.setPen(Qt::black);
        const QString text = QStringLiteral("Button %1").arg(i + 1);
        const QRectF box(labels[i].x() - 40, labels[i].y() - 14, 80, 14);
        p.fillRect(box, QColor(0xB4, 0xB4, 0xB4));
        p.drawText(box, Qt::AlignCenter, text);
    }
    return pm;
}
} // namespace

// Only builds the widgets and wires their clicks; sizes, fonts and positions are set later in
// formLoad.
Form3::Form3(QWidget* parent) : SetupDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    createControls();
}

// Returns a reference into the settings, so callers both read and assign through it; any index
// other than 0..3 maps to button 5.
int& Form3::shuttleAction(int i)
{
    core::Settings& s = core::settings();
    switch (i) {
    case 0: return s.ShuttleButton1Action;
    case 1: return s.ShuttleButton2Action;
    case 2: return s.ShuttleButton3Action;
    case 3: return s.ShuttleButton4Action;
    default: return s.ShuttleButton5Action;
    }
}

// Puts the default back for any shuttle button whose stored action lies outside 1..8, so row =
// action - 1 always names a list entry.
void Form3::mendShuttleActions()
{
    for (int i = 0; i < 5; ++i)
        if (shuttleAction(i) < 1 || shuttleAction(i) > 8)
            shuttleAction(i) = kShuttleDefaults[i];
}

void Form3::createControls()
{
    QWidget* c = client();
    // Creates a CB under the given parent and writes the new pointer into the member passed by
    // reference.
    auto button = [](platform::CB*& b, QWidget* parent, const char* name, const char* caption) {
        b = new platform::CB(parent);
        b->setObjectName(QLatin1String(name));
        b->settx(QString::fromUtf8(caption));
    };
    button(ShuttleXpress, c, "ShuttleXpress", "Use ShuttleXpress");
    button(UseRFWirelessController, c, "UseRFWirelessController", "Use RF Wireless Controller");
    button(UseTriggerController, c, "UseTriggerController", "Use Trigger Controller");
    button(UseBrellixController, c, "UseBrellixController", "Use Hand Controller");
    button(UseFootController, c, "UseFootController", "Use Foot Controller");
    button(ConfigureController, c, "ConfigureController", "Configure Controller");
    button(ConfigureButtons, c, "ConfigureButtons", "Configure Buttons");
    button(NoHandController, c, "NoHandController", "No Controller Used");
    button(ExitButton, c, "ExitButton", "Exit");
    Label3 = new QLabel(kInstructions, c);
    Label3->setObjectName(QStringLiteral("Label3"));

    // Two-button panel: the frame carries every element of the panel, so
    // moving the frame parks or shows the whole panel.
    Shape1 = new QFrame(c);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Label18 = new QLabel(QStringLiteral("Controller Button 1"), Shape1);
    Label19 = new QLabel(QStringLiteral("Controller Button 2"), Shape1);
    Picture1 = new QFrame(Shape1);
    Picture2 = new QFrame(Shape1);
    // One group per controller button keeps its nine options mutually exclusive; the groups are
    // owned by the dialog.
    auto* g1 = new QButtonGroup(this);
    auto* g2 = new QButtonGroup(this);
    for (int i = 0; i < 9; ++i) {
        Button1Options[i] = new QRadioButton(QString::fromUtf8(kActionCaptions[i]), Picture1);
        Button1Options[i]->setObjectName(QLatin1String(kOption1Names[i]));
        Button2Options[i] = new QRadioButton(QString::fromUtf8(kActionCaptions[i]), Picture2);
        Button2Options[i]->setObjectName(QLatin1String(kOption2Names[i]));
        g1->addButton(Button1Options[i]);
        g2->addButton(Button2Options[i]);
        const int code = kActionCodes[i];
        // Selecting an option stores its code at once, whether the operator
        // clicked it or the panel selected it when opening.
        connect(Button1Options[i], &QRadioButton::toggled, this, [code](bool on) {
            if (on)
                core::settings().ControllerButton1Action = code;
        });
        connect(Button2Options[i], &QRadioButton::toggled, this, [code](bool on) {
            if (on)
                core::settings().ControllerButton2Action = code;
        });
    }
    button(SaveSettings, Shape1, "SaveSettings", "Save Settings");
    button(Cancel, Shape1, "Cancel", "Cancel");

    // ShuttleXpress panel.
    Picture3 = new QFrame(c);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    auto* pic = new QLabel(Picture3);
    pic->setPixmap(shuttlePicture());
    pic->setGeometry(0, 0, 555, 343);
    for (int i = 0; i < 5; ++i) {
        ShuttleLists[i] = new QListWidget(Picture3);
        ShuttleLists[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        ShuttleLists[i]->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    button(CB2, Picture3, "CB2", "Save");
    button(CB1, Picture3, "CB1", "Cancel");

    // Connects a CB's Click signal to a Form3 member slot.
    auto onClick = [this](platform::CB* b, void (Form3::*fn)()) { connect(b, &platform::CB::Click, this, fn); };
    onClick(ShuttleXpress, &Form3::ShuttleXpress_Click);
    onClick(UseRFWirelessController, &Form3::UseRFWirelessController_Click);
    onClick(UseTriggerController, &Form3::UseTriggerController_Click);
    onClick(UseBrellixController, &Form3::UseHandController_Click);
    onClick(UseFootController, &Form3::UseFootController_Click);
    onClick(ConfigureController, &Form3::ConfigureController_Click);
    onClick(ConfigureButtons, &Form3::ConfigureButtons_Click);
    onClick(NoHandController, &Form3::NoHandController_Click);
    onClick(ExitButton, &Form3::ExitButton_Click);
    onClick(SaveSettings, &Form3::SaveSettings_Click);
    onClick(Cancel, &Form3::Cancel_Click);
    onClick(CB2, &Form3::ShuttleSave_Click);
    onClick(CB1, &Form3::ShuttleCancel_Click);
}

void Form3::formLoad()
{
    const int tx = twipsX();
    const int ty = twipsY();
    // 640 x 480 pixels on every screen.
    setOuterSize(roundHalfEven(9600.0 * tx / 15.0 / tx), roundHalfEven(7200.0 * ty / 15.0 / ty));
    setBackdrop(titledBackdrop(634, 473, QStringLiteral("Speed Controller Setup"), QRect(30, 18, 574, 48)));

    const std::array<platform::CB*, 9> column{ShuttleXpress,        UseRFWirelessController, UseTriggerController,
                                              UseBrellixController, UseFootController,       ConfigureController,
                                              ConfigureButtons,     NoHandController,        ExitButton};
    const int columnPts = captionPoints(13);
    for (int i = 0; i < 9; ++i) {
        styleButton(column[i], column[i]->tx(), columnPts, false);
        // Button i sits 41 pixels below button i - 1: the first at 90, ExitButton (i = 8) at 418,
        // ending at 459.
        column[i]->setGeometry(kColumnLeft, kColumnTop + kButtonHeight * i, kColumnWidth, kButtonHeight);
    }
    styleButton(SaveSettings, SaveSettings->tx(), captionPoints(14), true);
    styleButton(Cancel, Cancel->tx(), captionPoints(14), true);
    styleButton(CB2, CB2->tx(), 12, true);
    styleButton(CB1, CB1->tx(), 12, true);
    if (lowColorScreen()) {
        for (platform::CB* b : column)
            applyLowColorLook(b);
        for (platform::CB* b : {SaveSettings, Cancel, CB2, CB1})
            applyLowColorLook(b);
    }

    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPointSizeF(labelPoints(14));
    Label3->setFont(f);
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setAttribute(Qt::WA_TranslucentBackground);
    Label3->setGeometry(285, 90, 290, 360);

    // Two-button panel, laid out relative to its frame at 40, 102.
    Shape1->setGeometry(40, kPanelParkedTop, 553, 337);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(3);
    QPalette sp = Shape1->palette();
    sp.setColor(QPalette::Window, QColor::fromRgb(kLightGrey));
    sp.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    Shape1->setPalette(sp);
    Shape1->setAutoFillBackground(true);
    // Only the frame takes the title-bar text colour; the headings, rules
    // and options inside it are black on the light grey.
    QPalette inner = sp;
    inner.setColor(QPalette::WindowText, Qt::black);
    inner.setColor(QPalette::ButtonText, Qt::black);
    inner.setColor(QPalette::Text, Qt::black);
    QFont head = f;
    head.setPointSizeF(labelPoints(18));
    for (QLabel* l : {Label18, Label19}) {
        l->setPalette(inner);
        l->setFont(head);
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    Label18->setGeometry(8, 8, 265, 25);
    Label19->setGeometry(280, 8, 265, 25);
    for (QLabel* l : {Label18, Label19})
        platform::fitLabelFont(l, head.pointSizeF());
    // Takes window coordinates as if the panel were shown at 40, 102 and converts them to frame
    // coordinates; e.g. rule(42, 142, 590, 142) becomes a horizontal line at 2, 40, 549 wide and 1
    // high.
    auto rule = [this, &inner](int x1, int y1, int x2, int y2) {
        auto* l = new QFrame(Shape1);
        l->setPalette(inner);
        l->setFrameShape(x1 == x2 ? QFrame::VLine : QFrame::HLine);
        l->setFrameShadow(QFrame::Plain);
        l->setGeometry(x1 - 40, y1 - kPanelShownTop, std::max(1, x2 - x1 + 1), std::max(1, y2 - y1 + 1));
    };
    rule(42, 142, 590, 142);
    rule(316, 104, 316, 380);
    rule(42, 380, 590, 380);
    QFont opt = f;
    opt.setPointSizeF(labelPoints(10));
    Picture1->setPalette(inner);
    Picture2->setPalette(inner);
    Picture1->setGeometry(8, 48, 265, 225);
    Picture2->setGeometry(280, 48, 265, 225);
    // Rows 24 pixels apart, each 25 high, so the nine options fill 0..217 of the 225-pixel option
    // frame.
    static const int rowTops[9] = {0, 24, 48, 72, 96, 120, 144, 168, 192};
    for (int i = 0; i < 9; ++i) {
        for (QRadioButton* o : {Button1Options[i], Button2Options[i]}) {
            o->setFont(opt);
            o->setGeometry(24, rowTops[i], 209, 25);
        }
    }
    // Same offset as the rules: 112, 390 in the window becomes 72, 288 in the frame.
    SaveSettings->setGeometry(112 - 40, 390 - kPanelShownTop, 192, 41);
    Cancel->setGeometry(328 - 40, 390 - kPanelShownTop, 193, 41);

    // ShuttleXpress panel, placed in twips; parked below the visible rows.
    Picture3->setGeometry(600 / tx, kShuttleParkedTop, 8355 / tx, 5115 / ty);
    Picture3->setFrameShape(QFrame::Box);
    Picture3->setLineWidth(1);
    QPalette pp = Picture3->palette();
    pp.setColor(QPalette::Window, QColor(0xB4, 0xB4, 0xB4));
    Picture3->setPalette(pp);
    Picture3->setAutoFillBackground(true);
    // List tops and lefts in twips, one per button, in the same order as the picture's labels.
    static const QPoint listPos[5] = {{240, 2880}, {480, 840}, {3120, 360}, {5760, 840}, {6000, 2880}};
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSizeF(labelPoints(8));
    for (int i = 0; i < 5; ++i) {
        QListWidget* l = ShuttleLists[i];
        l->setGeometry(listPos[i].x() / tx, listPos[i].y() / ty, 2055 / tx, 1320 / ty);
        l->setFont(listFont);
        // Cleared first so a repeated formLoad does not append a second set of entries.
        l->clear();
        for (const char* e : kShuttleEntries)
            l->addItem(QString::fromUtf8(e));
    }
    CB2->setGeometry(2670 / tx, 4350 / ty, 1215 / tx, 615 / ty);
    CB1->setGeometry(4470 / tx, 4350 / ty, 1215 / tx, 615 / ty);

    // Mending first keeps shuttleAction(i) - 1 within rows 0..7.
    mendShuttleActions();
    for (int i = 0; i < 5; ++i)
        ShuttleLists[i]->setCurrentRow(shuttleAction(i) - 1);
}

void Form3::runModal()
{
    // If loading fails nothing is shown and nothing is unloaded.
    Form3* f = platform::Forms::load<Form3>();
    if (!f)
        return;
    f->waitForChoice();
    platform::Forms::unload<Form3>();
}

// Modal wait without an event loop of its own: it returns when a click sets a positive
// ControllerType or sets SharedLoopCounter to 1.
void Form3::waitForChoice()
{
    core::Settings& s = core::settings();
    core::RunValues& rv = core::run();
    // Tracks deletion of the dialog during pumpEvents, after which this must not be touched.
    QPointer<Form3> self(this);
    BusyGuard busy(this);
    waiting_ = true;
    platform::pumpEvents();
    // The stored type is zeroed so only a new positive choice ends the loop; the opening value is
    // put back when the operator leaves without choosing.
    const double opening = s.ControllerType;
    s.ControllerType = 0;
    rv.SharedLoopCounter = 0;
    show();
    raise();
    activateWindow();
    platform::pumpEvents();
    for (;;) {
        if (!self) {
            // The window went away under the wait (program exit): leave the
            // type as it was.
            if (double(s.ControllerType) <= 0)
                s.ControllerType = opening;
            return;
        }
        // Exit or Escape: restore the opening type; this check runs before the positive-type test,
        // so leaving always restores the opening type.
        if (rv.SharedLoopCounter == 1) {
            s.ControllerType = opening;
            break;
        }
        // A choice button wrote its type code; keep it.
        if (double(s.ControllerType) > 0)
            break;
        platform::pumpEvents();
        // Give the processor away briefly; the dialog only waits for a click.
        platform::clock().sleepMicros(1000);
    }
    waiting_ = false;
    hide();
}

// Position tells the panel's state: 102 is shown, 544 is parked.
bool Form3::twoButtonPanelShown() const { return Shape1->y() < 500; }
// 102 is shown, 904 (kShuttleParkedTop) is parked.
bool Form3::shuttlePanelShown() const { return Picture3->y() < 480; }

// Hides or shows the main column and its instructions; the panels are moved separately.
void Form3::showMainScreen(bool on)
{
    for (platform::CB* b : {ShuttleXpress, UseRFWirelessController, UseTriggerController, UseBrellixController,
                            UseFootController, ConfigureController, ConfigureButtons, NoHandController, ExitButton})
        b->setVisible(on);
    Label3->setVisible(on);
}

// These two types are stored without checking for a connected device.
void Form3::UseRFWirelessController_Click() { core::settings().ControllerType = 21; }
void Form3::UseTriggerController_Click() { core::settings().ControllerType = 20; }

// With the DirectInput path ready, success means at least one enumerated joystick; otherwise the
// count is stored in JoystickReadResult and any nonzero count succeeds.
bool Form3::presenceCheck()
{
    core::RunValues& rv = core::run();
    if (rv.DirectInputJoystickReady == 1)
        return core::EnumerateDirectInputJoysticks() >= 1;
    const int n = core::CountJoysticks(true);
    rv.JoystickReadResult = n;
    return n != 0;
}

// On success the type code ends the wait; on failure a warning is shown and the wait goes on.
void Form3::presenceChoice(int code, const QString& title, const QString& text)
{
    if (presenceCheck())
        core::settings().ControllerType = code;
    else
        platform::Dialogs::message(this, title, text, platform::Dialogs::Icon::Warning);
}

void Form3::UseHandController_Click()
{
    presenceChoice(
        10, QStringLiteral("Hand Controller Not Detected"),
        QStringLiteral("The USB Hand Controller was not detected.  Please make sure it is connected properly."));
}

void Form3::UseFootController_Click()
{
    presenceChoice(
        12, QStringLiteral("Foot Controller Not Detected"),
        QStringLiteral("The USB Foot Controller was not detected.  Please make sure it is connected properly."));
}

// startDetached returns false when the program cannot be started, which leads to the warning
// instead.
void Form3::ConfigureController_Click()
{
    // The restart notice only makes sense when the tool really ran.
    if (QProcess::startDetached(calibrationProgram, calibrationArguments)) {
        core::run().CalibrationStarted = 1;
        return;
    }
    platform::Dialogs::message(this, QStringLiteral("Calibration Tool Not Found"),
                               QStringLiteral("No joystick calibration tool is installed.  "
                                              "Install the package jstest-gtk to calibrate your controller."),
                               platform::Dialogs::Icon::Warning);
}

// Clears the calibration flag so no restart notice follows, and type 11 ends the wait.
void Form3::NoHandController_Click()
{
    core::run().CalibrationStarted = 0;
    core::settings().ControllerType = 11;
}

// Shows the restart notice once if calibration was started this session, then ends the wait with
// the opening type restored.
void Form3::ExitButton_Click()
{
    core::RunValues& rv = core::run();
    if (rv.CalibrationStarted == 1) {
        rv.CalibrationStarted = 0;
        platform::Dialogs::message(
            this, QStringLiteral("Restart To Apply Changes"),
            QStringLiteral("You must restart Corvane\u2122 before calibration changes take effect."),
            platform::Dialogs::Icon::None);
    }
    rv.SharedLoopCounter = 1;
}

// Restores the two-button actions only while that panel is up, then ends the wait in every case.
void Form3::EscapePressed()
{
    if (twoButtonPanelShown()) {
        core::Settings& s = core::settings();
        s.ControllerButton1Action = SavedButton1Action;
        s.ControllerButton2Action = SavedButton2Action;
    }
    core::run().SharedLoopCounter = 1;
}

// Snapshots both actions for Cancel and Escape before the panel selects its options, since that
// selection can already write into the settings.
void Form3::ConfigureButtons_Click()
{
    core::Settings& s = core::settings();
    SavedButton1Action = s.ControllerButton1Action;
    SavedButton2Action = s.ControllerButton2Action;
    // An option already selected stores nothing; a new selection stores its
    // code, so an action the panel cannot show becomes "Disable Button".
    Button1Options[optionIndexFor(s.ControllerButton1Action)]->setChecked(true);
    Button2Options[optionIndexFor(s.ControllerButton2Action)]->setChecked(true);
    showMainScreen(false);
    Shape1->move(40, kPanelShownTop);
    Shape1->raise();
}

// Shared by Save and Cancel: moves the frame back out of view and shows the main column again.
void Form3::parkTwoButtonPanel()
{
    Shape1->move(40, kPanelParkedTop);
    showMainScreen(true);
}

// Nothing to store here: the options already wrote their codes while selected.
void Form3::SaveSettings_Click() { parkTwoButtonPanel(); }

void Form3::Cancel_Click()
{
    core::Settings& s = core::settings();
    s.ControllerButton1Action = SavedButton1Action;
    s.ControllerButton2Action = SavedButton2Action;
    parkTwoButtonPanel();
}

// Mends out-of-range actions before the snapshot, so Cancel restores values in 1..8.
void Form3::ShuttleXpress_Click()
{
    mendShuttleActions();
    for (int i = 0; i < 5; ++i)
        SavedShuttleActions[i] = shuttleAction(i);
    showMainScreen(false);
    Picture3->move(Picture3->x(), kPanelShownTop);
    Picture3->raise();
}

// A selected row r stores r + 1, e.g. row 2 stores 3, "Pause/Resume"; a list with no selection
// stores 0, which mendShuttleActions later turns into the default.
void Form3::ShuttleSave_Click()
{
    for (int i = 0; i < 5; ++i) {
        const int row = ShuttleLists[i]->currentRow();
        const bool selected = row >= 0 && ShuttleLists[i]->item(row)->isSelected();
        shuttleAction(i) = selected ? row + 1 : 0;
    }
    Picture3->move(Picture3->x(), kShuttleParkedTop);
    showMainScreen(true);
    core::run().CalibrationStarted = 0;
    // Saving the shuttle buttons also chooses controller type 11, which ends the wait.
    core::settings().ControllerType = 11;
}

// The snapshot overwrites whatever the lists changed; mendShuttleActions runs first but its result
// is replaced by the saved values.
void Form3::ShuttleCancel_Click()
{
    mendShuttleActions();
    for (int i = 0; i < 5; ++i)
        shuttleAction(i) = SavedShuttleActions[i];
    Picture3->move(Picture3->x(), kShuttleParkedTop);
    showMainScreen(true);
}

// Reads joystick 0 into JoystickInfo and keeps the call's return value in JoystickReadResult.
void Form3::joyread()
{
    core::RunValues& rv = core::run();
    rv.JoystickReadResult = core::ReadJoystick(0, rv.JoystickInfo);
}

// Consumes only Escape, routing it to EscapePressed; other keys go on to the widgets.
bool Form3::keyPreview(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Escape)
        return false;
    EscapePressed();
    return true;
}

// Closing the dialog ends the wait like Escape rather than hiding it; waitForChoice hides it.
void Form3::reject() { EscapePressed(); }

} // namespace setup
