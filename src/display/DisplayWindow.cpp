#include "display/DisplayWindow.h"

#include "core/Form1.h"
#include "core/Form31.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "core/module3.h"
#include "display/FontFit.h"
#include "display/ControllerInput.h"
#include "display/Form23.h"
#include "display/RunLoop.h"
#include "display/SpeakerScript.h"
#include "display/SpeakerScriptM.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"
#include "platform/Screens.h"
#include "platform/ServerBackground.h"
#include "platform/WindowHandover.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace display {

namespace {

using platform::roundHalfEven;

// Width of the cue strip and of the position bar before the placement gives
// them their run widths (600 and 255 twips).
constexpr int kInitialStripWidth = 40;
constexpr int kInitialBarWidth = 17;

// The monitor GetMonitorRect left in the run values, in the coordinates
// windows are placed in: the monitor list counts physical pixels, window
// geometry logical ones, and the two differ at a device-pixel ratio other
// than 1.
QRect monitorInWindowPixels()
{
    const core::RunValues& rv = core::run();
    return platform::Screens::toLogical(QRect(rv.MonitorLeft, rv.MonitorTop, rv.MonitorWidth, rv.MonitorHeight));
}

void drawArrowIcon(platform::Picture* p, bool up)
{
    p->setSurfaceSize(39, 33);
    p->setBackColor(QColor(64, 64, 64));
    QPainter g(&p->image());
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(0, 200, 0));
    g.setPen(Qt::NoPen);
    QPolygon tri;
    if (up)
        tri << QPoint(19, 4) << QPoint(33, 28) << QPoint(5, 28);
    else
        tri << QPoint(5, 4) << QPoint(33, 4) << QPoint(19, 28);
    g.drawPolygon(tri);
}

} // namespace

DisplayWindow::DisplayWindow(int kind, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    engine.profile = DisplayProfile::forKind(kind);
    buildControls();
}

DisplayWindow::~DisplayWindow() = default;

QLabel* DisplayWindow::boldLabel(QWidget* parent, const char* name, int points, Qt::Alignment align)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(align);
    return l;
}

void DisplayWindow::buildControls()
{
    DisplayEngine& e = engine;
    e.window = this;
    auto picture = [this](const char* name) {
        auto* p = new platform::Picture(this);
        p->setObjectName(QLatin1String(name));
        return p;
    };
    e.Picture1 = new ScrollSurface(this);
    e.Picture1->setObjectName(QStringLiteral("Picture1"));
    e.Picture1->setFocusPolicy(Qt::StrongFocus);
    e.Picture1->hide();
    e.Picture2 = picture("Picture2");
    e.Picture2->hide();
    e.Picture3 = picture("Picture3");
    e.Picture3->setSurfaceSize(kInitialStripWidth, 100);
    e.Picture3->resize(kInitialStripWidth, 100);
    e.Picture4 = picture("Picture4");
    e.Picture5 = picture("Picture5");
    e.Picture6 = picture("Picture6");
    e.Picture7 = picture("Picture7");
    e.Picture8 = picture("Picture8");
    e.Picture9 = picture("Picture9");
    e.Picture10 = picture("Picture10");
    for (auto* p : {e.Picture4, e.Picture5, e.Picture7, e.Picture8, e.Picture9, e.Picture10})
        p->hide();
    e.Image1 = new QLabel(e.Picture6);
    e.Image1->setObjectName(QStringLiteral("Image1"));
    e.Image1->setGeometry(315, 2, 6, 30);
    e.Image1->setAutoFillBackground(true);
    QPalette thumb = e.Image1->palette();
    thumb.setColor(QPalette::Window, QColor(255, 255, 0));
    e.Image1->setPalette(thumb);

    auto label = [this](const char* name, int points, Qt::Alignment align) {
        return boldLabel(this, name, points, align);
    };
    e.Label1 = label("Label1", 12, Qt::AlignCenter);
    e.Label4 = label("Label4", 12, Qt::AlignCenter);
    // The clocks stand on the display's dark background: give them a light
    // face like their captions, or the operator sees only the captions.
    for (QLabel* l : {e.Label1, e.Label4}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
    }
    e.Label5 = label("Label5", 8, Qt::AlignRight | Qt::AlignVCenter);
    e.Label6 = label("Label6", 8, Qt::AlignRight | Qt::AlignVCenter);
    e.Label5->setText(QStringLiteral("Remaining:"));
    e.Label6->setText(QStringLiteral("Elapsed:"));

    Command3 = new platform::CB(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->settx(QStringLiteral("Exit"));
    Command3->setTextSize(18);
    Command3->setFocusPolicy(Qt::NoFocus);
    e.Command3 = Command3;
    // Exit acts on the press of any mouse button.
    connect(Command3, &platform::CB::MouseDown, this, [] { core::run().DisplayCommand = core::CommandExitToEditor; });

    e.VScroll1 = new platform::FlatScrollBar(Qt::Vertical, this);
    e.VScroll1->setObjectName(QStringLiteral("VScroll1"));
    e.VScroll1->resize(kInitialBarWidth, 100);
    e.VScroll1->setFocusPolicy(Qt::NoFocus);
    connect(e.VScroll1, &platform::FlatScrollBar::Change, this, [this] { engine.onPositionBarChange(); });

    e.Vscroll2 = new platform::UpDown(this);
    e.Vscroll2->setObjectName(QStringLiteral("Vscroll2"));
    connect(e.Vscroll2, &platform::UpDown::Change, this, [this] { engine.ArrowChanged(); });

    e.rtb2 = new platform::RichTextBox(this);
    e.rtb2->setObjectName(QStringLiteral("rtb2"));
    e.rtb2->hide();
    e.RTB3 = new platform::RichTextBox(this);
    e.RTB3->setObjectName(QStringLiteral("RTB3"));
    e.RTB3->hide();

    // The speed-bar thumb sits on the bar but takes its own drag.
    for (QWidget* w : std::initializer_list<QWidget*>{e.Picture1, e.Picture6, e.Image1, e.VScroll1, e.Vscroll2})
        w->installEventFilter(this);
    drawIndicators();
}

void DisplayWindow::drawIndicators()
{
    DisplayEngine& e = engine;
    drawArrowIcon(e.Picture4, true);
    drawArrowIcon(e.Picture5, false);
    e.Picture7->setSurfaceSize(39, 33);
    e.Picture7->setBackColor(QColor(64, 64, 64));
    {
        QPainter g(&e.Picture7->image());
        g.setPen(QPen(QColor(255, 255, 0), 3));
        g.setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
        g.drawText(e.Picture7->image().rect(), Qt::AlignCenter, QStringLiteral("^"));
    }
    // The two speed-bar pictures: a track with the slow end on the right;
    // the split range marks its standing middle.
    for (auto* p : {e.Picture8, e.Picture9}) {
        p->setSurfaceSize(347, 34);
        p->setBackColor(QColor(32, 32, 32));
        QPainter g(&p->image());
        g.fillRect(QRect(73, 14, 260, 6), QColor(128, 128, 128));
        g.fillRect(QRect(2, 4, 30, 26), QColor(160, 0, 0));
        g.fillRect(QRect(37, 4, 32, 26), QColor(0, 128, 0));
    }
    {
        QPainter g(&e.Picture9->image());
        g.fillRect(QRect(202, 8, 3, 18), QColor(255, 255, 255));
    }
}

platform::RichTextBox* DisplayWindow::scriptSource() const
{
    if (auto* f1 = platform::Forms::instance<core::Form1>())
        if (f1->rtb1)
            return f1->rtb1;
    // Without the editor window (a display driven on its own) the script
    // source is any top-level rich-text control named rtb1.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* r = qobject_cast<platform::RichTextBox*>(w); r && r->objectName() == QLatin1String("rtb1"))
            return r;
        if (auto* r = w->findChild<platform::RichTextBox*>(QStringLiteral("rtb1")))
            return r;
    }
    return nullptr;
}

QWidget* DisplayWindow::editorWindow() const { return platform::Forms::instance<core::Form1>(); }

int DisplayWindow::configuration() const { return core::settings().DisplayConfiguration.toInt(); }

// ---------------------------------------------------------------------------
// The run

void DisplayWindow::formLoad()
{
    platform::FormBase::BusyGuard busy(this);
    core::RunValues& rv = core::run();
    if (SetUp()) {
        for (;;) {
            PreparationPass();
            Placement();
            firstScreen();
            const RunExit exit = runLoop();
            if (exit != RunExit::TextSizeChange || rv.DisplayCommand == core::CommandExitToEditor)
                break;
        }
    } else {
        // Nothing was shown: the editor keeps its caret where it was.
        rv.DisplayEndedAtOnce = 1;
    }
    EndOfRun();
}

bool DisplayWindow::SetUp()
{
    core::RunValues& rv = core::run();
    core::Settings& st = core::settings();
    DisplayEngine& e = engine;
    e.rtb1 = scriptSource();

    core::GetMonitorRect(1);
    const QRect monitor1 = monitorInWindowPixels();
    W1_ = monitor1.width();
    H1_ = monitor1.height();
    rv.MonitorLeft = rv.MonitorTop = rv.MonitorWidth = rv.MonitorHeight = 0;
    core::GetMonitorRect(2);
    const QRect monitor2 = monitorInWindowPixels();
    W2_ = monitor2.width();
    H2_ = monitor2.height();
    const Talent talentKind = talentWindow();
    if (talentKind != Talent::None && W2_ == 0 && H2_ == 0) {
        platform::Dialogs::message(nullptr, QStringLiteral("Display 2 Not Available"),
                                   QStringLiteral("I can only detect 1 available display.  Please enable Display 2 "
                                                  "in your desktop's display settings."),
                                   platform::Dialogs::Icon::Critical, platform::Dialogs::Buttons::Ok);
        return false;
    }

    // Keys, wheel and mouse act from the first screen on, not only once the
    // run loop starts.
    installDisplayInput(e);

    e.clocks.CounterFrequency = platform::Clock::kFrequency;
    e.requests.ScreenBlanked = false;
    e.linePicture.LinePictureHeight = 0;
    e.requests.BlankAfterPause = false;
    const bool controllerPointer = e.profile.controllerPointer;
    if (controllerPointer) {
        e.input.SkipNextMouseMove = true;
        e.input.DragAnchorX = e.input.DragAnchorY = 0;
    }
    if (e.rtb1)
        e.rtb1->setRedraw(false);
    Command3->setLowColor(rv.ScreenBitsPerPixel <= 8);
    e.bookmarks.NewBookmarkCount = 0;
    e.bookmarks.NewBookmarkChars.clear();
    e.bookmarks.BookmarkShownTime = 0;
    e.setup.DisplayReady = true;
    st.ScrollStepPixels = st.TurboMode == 1 ? 2 : 1;
    e.Picture6->image() = (st.FullRangeSpeedControl == 1 ? e.Picture8 : e.Picture9)->image().copy();
    e.Picture6->changed();
    e.Picture1->unsetCursor();

    if (talentKind != Talent::None) {
        core::GetMonitorRect(2);
        const QRect talentMonitor = monitorInWindowPixels();
        rv.TalentDisplayLeft = talentMonitor.left();
        rv.TalentDisplayTop = talentMonitor.top();
        rv.TalentDisplayWidth = talentMonitor.width();
        rv.TalentDisplayHeight = talentMonitor.height();
        if (talentKind == Talent::Plain)
            e.talent = platform::Forms::load<SpeakerScript>();
        else
            e.talent = platform::Forms::load<SpeakerScriptM>();
        if (e.talent) {
            // Monitor 2 shows the page from the moment the window is
            // mapped, not black until the placement reaches its text area.
            e.talent->givePageColour(e.rtb1 ? e.rtb1->BackColor() : QColor(Qt::black));
            e.talent->show();
            e.talent->Picture1->unsetCursor();
        }
    }

    core::GetMonitorRect(1);
    setGeometry(monitorInWindowPixels());

    layoutControlStrip();
    e.ShowClock(DisplayClock::Elapsed, QStringLiteral("00:00"));
    e.ShowClock(DisplayClock::Remaining, QStringLiteral("00:00"));
    for (QLabel* l : {e.Label5, e.Label6}) {
        if (!l)
            continue;
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
    }

    const QRect area = textAreaRect(W1_, H1_, W2_, H2_);
    if (e.talent)
        e.talent->raise();
    e.Picture1->setGeometry(area);
    e.Picture1->setSurfaceSize(area.width(), area.height());
    e.Picture3->setGeometry(e.Picture3->x(), area.top(), e.Picture3->width(), area.height());

    const int controller = st.ControllerType.toInt();
    e.setup.TriggerOrWirelessController = controllerPointer && core::isMouseController(controller);
    if (e.setup.TriggerOrWirelessController)
        confineCursorToTextArea();
    if (controllerPointer && controller != core::NoController)
        e.Picture1->setCursor(platform::Cursor::invisible());

    e.layout.TextAreaHeight = e.Picture1->height();
    e.layout.TextAreaWidth = e.Picture1->width();
    return true;
}

QRect DisplayWindow::textAreaRect(int W1, int H1, int W2, int H2) const
{
    const core::RunValues& rv = core::run();
    const bool twoMonitors = talentWindow() != Talent::None;
    const double screenW = rv.ScreenWidthPx;
    const int usableWidth = roundHalfEven(rv.ScreenWidthPx - 39);
    const int usableHeight = roundHalfEven(rv.ScreenHeightPx - 36);
    const int rtbWidth = engine.rtb1 ? engine.rtb1->width() : 0;
    auto* self = const_cast<DisplayWindow*>(this);
    self->engine.layout.TextColumnLeft =
        int(std::floor(((screenW - kInitialStripWidth - engine.VScroll1->width()) - (rtbWidth - 28) * 2.0) / 2.0));
    const int columnLeft = engine.layout.TextColumnLeft;
    int left = columnLeft + 40;
    int width = usableWidth - 2 * columnLeft - 20;
    int top = 0;
    int height = usableHeight;
    if (twoMonitors && H2 < H1) {
        height = usableHeight - (H1 - H2);
        if (H1 - H2 > 35)
            height += 36;
        top = int(std::floor((usableHeight - height) / 2.0));
        if (H1 - H2 > 35)
            top -= 18;
        if (top < 0)
            top = 0;
        if (W1 - W2 > 38) {
            width += 39;
            left -= 20;
        }
    }
    return QRect(left, top, std::max(1, width), std::max(1, height));
}

void DisplayWindow::layoutControlStrip()
{
    DisplayEngine& e = engine;
    const core::RunValues& rv = core::run();
    e.layout.LayoutOffsetX = (rv.ScreenWidthPx - 640) / 2.0;
    e.layout.LayoutOffsetY = rv.ScreenHeightPx - 480;
    const int x0 = roundHalfEven(e.layout.LayoutOffsetX);
    const int y0 = roundHalfEven(e.layout.LayoutOffsetY);
    e.Vscroll2->setGeometry(0, y0 + 445, 18, 32);
    e.Picture4->setGeometry(x0 + 25, y0 + 445, 39, 33);
    e.Picture5->setGeometry(x0 + 25, y0 + 445, 39, 33);
    e.Picture7->setGeometry(x0 + 25, y0 + 445, 39, 33);
    e.Picture6->setGeometry(x0 + 74, y0 + 445, 347, 34);
    e.Label1->setGeometry(x0 + 500, y0 + 445, 65, 16);
    e.Label4->setGeometry(x0 + 500, y0 + 462, 65, 16);
    e.Label5->setGeometry(x0 + 433, y0 + 463, 65, 15);
    e.Label6->setGeometry(x0 + 433, y0 + 446, 65, 15);
    Command3->setGeometry(roundHalfEven(rv.ScreenWidthPx) - 68, y0 + 445, 68, 33);
}

void DisplayWindow::PreparationPass()
{
    core::RunValues& rv = core::run();
    core::Settings& st = core::settings();
    DisplayEngine& e = engine;
    platform::RichTextBox* rtb1 = e.rtb1;
    if (!rtb1)
        return;

    rv.LineCount = std::min(rtb1->lineCount(), Preparation::kMaxLines);
    rv.ScriptRtf = rtb1->TextRTF();
    if (reReadSource())
        rtb1->setTextRTF(rv.ScriptRtf);
    rtb1->setZoom(roundHalfEven(rv.LayoutScaleX * 10), 10);

    const QByteArray working = rv.ScriptRtf.toUtf8();
    QStringList fonts = rtfFontNames(working);
    // A script without a font table is shown in the editor's font.
    if (fonts.isEmpty())
        fonts << st.EditorFontName;
    const double available = rv.ScreenWidthPx - e.Picture3->width() - e.VScroll1->width();
    WidthRatio = available / (300 + 20 / rv.LayoutScaleX);
    for (const QString& font : fonts) {
        const int size = fitFontSize(font, WidthRatio);
        if (e.layout.FittedFontSize_ == 0 || e.layout.FittedFontSize_ > size)
            e.layout.FittedFontSize_ = size;
    }
    rv.FontScaleFactor = e.layout.FittedFontSize() / 27.0;
    const QByteArray scaled = scaleRtfFontSizes(working, rv.FontScaleFactor);
    e.rtb2->resize(roundHalfEven(rtb1->width() * rv.FontScaleFactor), e.rtb2->height());
    e.rtb2->setTextRTF(QString::fromUtf8(scaled));
    // The lines are measured on the source and drawn from the copy: both
    // must hold the same characters at the same indices.
    e.rtb2->restoreDroppedCharacters(rtb1->Text());
    rtb1->select(0, 0);
    rv.LineHeightFactor = rv.ScreenHeightPx > 480 ? 2.05 : 1.68;
    rv.PreparingDisplayKind = preparingKind();

    PreparationInputs in;
    in.kind = rv.PreparingDisplayKind;
    in.lineCount = rv.LineCount;
    in.lineHeightFactor = rv.LineHeightFactor;
    in.fontScaleFactor = rv.FontScaleFactor;
    in.lineSpacingIndex = st.LineSpacingIndex.toInt();
    in.textAreaHeight = e.Picture1->height();
    Form23::Run(*rtb1, in);
    e.rtb2->setBackColor(rtb1->BackColor());
    e.RTB3->setBackColor(rtb1->BackColor());
    // Bookmarks added before a text-size change stay with their text.
    e.RestoreNewBookmarks();
    platform::pumpEvents();
    rtb1->select(0, 0);
}

void DisplayWindow::Placement()
{
    core::RunValues& rv = core::run();
    core::Settings& st = core::settings();
    DisplayEngine& e = engine;
    const QColor editorBack = e.rtb1 ? e.rtb1->BackColor() : QColor(Qt::black);
    const int controller = st.ControllerType.toInt();

    if (e.requests.ResizeRestart) {
        core::closeStatus();
    } else {
        e.Picture2->move(0, roundHalfEven(rv.ScreenWidthPx) + 3);
        e.Picture2->setBackColor(editorBack);
        e.Picture2->setSurfaceSize(e.screenWidthPx(), std::max(1, e.Picture2->surfaceHeight()));
        e.linePicture.LineImageBackColor = editorBack;
        if (e.talent) {
            e.talent->Picture2->setGeometry(e.Picture2->geometry());
            e.talent->Picture2->setSurfaceSize(e.Picture2->surfaceWidth(), e.Picture2->surfaceHeight());
        }
        QPalette pal = palette();
        pal.setColor(QPalette::Window, editorBack);
        setPalette(pal);
        if (editorBack == QColor(Qt::white)) {
            // The clocks follow their captions so they stay readable.
            for (QLabel* l : {e.Label1, e.Label4, e.Label5, e.Label6}) {
                if (!l)
                    continue;
                QPalette lp = l->palette();
                lp.setColor(QPalette::WindowText, Qt::black);
                l->setPalette(lp);
            }
        }
        placeAroundTextArea(e.Picture1->geometry());
        e.Picture3->setBackColor(editorBack);
        const bool arrow = st.ArrowVisible == 1;
        e.Picture3->setVisible(arrow);
        if (e.talent)
            e.talent->Picture3->setVisible(arrow);
        e.Picture4->show();
        if (e.talent)
            placeTalentLayout();
        // The first screen is laid out for full screen only on exactly 1,
        // while the run and its keys take any non-zero value for full screen
        // (fullScreenNonZero): both kept, so a hand-edited value behaves as it
        // always has.
        if (core::fullScreenRoundsToOne(st)) {
            std::vector<QWidget*> hidden = e.panel();
            hidden.insert(hidden.end(), {e.Picture4, e.Picture5, e.Picture7});
            for (QWidget* w : hidden)
                if (w)
                    w->hide();
            e.Picture1->move(e.Picture1->pos() + fullScreenShift());
            e.Picture3->move(e.Picture3->pos() + fullScreenShift());
        }
        if (e.setup.TriggerOrWirelessController) {
            Command3->hide();
            e.Vscroll2->hide();
        }
        // The text area has the page colour before anything shows it, the
        // talent's text area takes it from here.
        e.Picture1->setBackColor(editorBack);
        e.Picture1->show();
        if (e.talent) {
            e.talent->Picture1->setBackColor(e.Picture1->BackColor());
            e.talent->Picture1->show();
        }
        // Cover the primary screen, shifted by the operator's offset.
        core::GetMonitorRect(1);
        const QRect screen = monitorInWindowPixels();
        for (QScreen* s : QGuiApplication::screens()) {
            if (s->geometry().contains(screen.center())) {
                setScreen(s);
                break;
            }
        }
        setGeometry(screen.translated(st.OperatorXOffset, 0));
        // From the moment it appears the window shows the page, not the
        // black of windows nothing was drawn into yet: the text area's
        // surface and the windows' own backgrounds on the server are the
        // page colour before the first screen is drawn.
        platform::setServerBackground(this, editorBack);
        show();
        // Keys steer and end the run: the display takes the keyboard even
        // where the window manager gives a new window none.
        e.Picture1->setFocus();
        platform::askForKeyboard(this);
        // Only now do the windows it covers go: hidden first, they would
        // leave the bare desktop on the operator's monitor until the
        // display is mapped.
        for (QWidget* w : windowsHiddenDuringRun())
            if (w)
                w->hide();

        e.InitSpeedValues();
        rv.ControllerApi = core::NoControllerApi;
        if (controller == core::UsbHandController || controller == core::UsbFootController) {
            e.input.AxisMaxSeen = 655;
            e.input.AxisMinSeen = 0;
            if (rv.DirectInputJoystickReady == 1) {
                rv.ControllerApi =
                    core::EnumerateDirectInputJoysticks() >= 1 ? core::DirectInputJoystick : core::NoControllerApi;
            } else {
                e.input.JoystickReadResult = core::CountJoysticks(true);
                rv.ControllerApi = e.input.JoystickReadResult != 0 ? core::WinmmJoystick : core::NoControllerApi;
            }
        }
        e.PlaceSpeedThumb();
    }

    // Every pass.
    rv.RunState = core::RunStateReady;
    e.Vscroll2->setMax(0);
    e.Vscroll2->setMin(roundHalfEven(e.Picture3->height() - 74.0));
    const int arrowMin = e.Vscroll2->Min();
    if (st.ArrowPosition > arrowMin)
        st.ArrowPosition = arrowMin;
    else if (st.ArrowPosition < 0)
        st.ArrowPosition = 0;
    e.Vscroll2->setValue(st.ArrowPosition);
    // Setting an unchanged value runs no change handler; the arrow is drawn
    // on every pass all the same.
    e.ArrowChanged();
    if (e.input.AxisMaxSeen == 0)
        e.input.AxisMaxSeen = 1;
    e.setup.ScriptLineCount = rv.LineCount;
    e.PreparePassValues();
    e.setup.RunStartLine = rv.RunStartMode == 0 ? 0 : rv.StartLine;
    if (e.setup.RunStartLine > rv.LineCount)
        e.setup.RunStartLine = rv.LineCount;
    if (e.setup.TriggerOrWirelessController)
        confineCursorToTextArea();
}

void DisplayWindow::confineCursorToTextArea()
{
    DisplayEngine& e = engine;
    // The rectangle goes in twips of the screen in use: 15 a pixel only at
    // 96 dots an inch.
    core::ConfineCursor(0, 0, e.Picture1->width() * platform::Screens::twipsPerPixelX(),
                        e.Picture1->height() * platform::Screens::twipsPerPixelY(), e.Picture1);
    e.Picture1->setCursor(platform::Cursor::invisible());
}

void DisplayWindow::placeTalentLayout()
{
    DisplayEngine& e = engine;
    TalentWindow* t = e.talent;
    core::GetMonitorRect(2);
    const int M = monitorInWindowPixels().width();
    QPalette pal = t->palette();
    pal.setColor(QPalette::Window, e.Picture3->BackColor());
    t->setPalette(pal);
    const QSize area = e.Picture1->size();
    const int top = (t->height() - area.height()) / 2;
    t->Picture1->setSurfaceSize(area.width(), area.height());
    t->Picture1->setBackColor(e.rtb1 ? e.rtb1->BackColor() : QColor(Qt::black));
    t->Picture3->setSurfaceSize(e.Picture3->width(), e.Picture3->height());
    t->Picture3->setBackColor(e.Picture3->BackColor());
    const int strip = e.Picture3->width();
    const int L = int(std::floor((M - double(strip + area.width())) / 2.0));
    if (!t->mirrored()) {
        t->Picture3->setGeometry(L, top, strip, e.Picture3->height());
        t->Picture1->setGeometry(L + strip, top, area.width(), area.height());
    } else {
        t->Picture1->setGeometry(L, top, area.width(), area.height());
        t->Picture3->setGeometry(L + area.width(), top, strip, e.Picture3->height());
    }
}

void DisplayWindow::EndOfRun()
{
    core::RunValues& rv = core::run();
    DisplayEngine& e = engine;

    e.ShowClock(DisplayClock::Elapsed, QStringLiteral("00:00"));
    e.ShowClock(DisplayClock::Remaining, QStringLiteral("00:00"));

    if (e.bookmarks.NewBookmarkCount > 0) {
        platform::RichTextBox* target = bookmarkTarget();
        if (askAddBookmarks(e.bookmarks.NewBookmarkCount) && target) {
            rv.SuppressEditorEvents = 0;
            // Each mark goes to the start of the line that now holds its
            // bookmark's text (a text-size change may have wrapped the lines
            // anew), once per line. Every place is found before the first
            // insertion and they are filled from the last back, so that no
            // insertion moves a place still to come.
            std::vector<int> at;
            const size_t count = std::min(e.bookmarks.NewBookmarkChars.size(), size_t(e.bookmarks.NewBookmarkCount));
            const std::vector<int> places = bookmarkPlaces(std::vector<int>(
                e.bookmarks.NewBookmarkChars.begin(), e.bookmarks.NewBookmarkChars.begin() + long(count)));
            int notKept = 0;
            for (int place : places) {
                if (place < 0) {
                    ++notKept;
                    continue;
                }
                const int pos = std::clamp(place, 0, target->textLength());
                at.push_back(std::max(0, target->lineIndex(target->GetLineFromChar(pos))));
            }
            std::sort(at.begin(), at.end(), std::greater<int>());
            at.erase(std::unique(at.begin(), at.end()), at.end());
            for (int pos : at) {
                target->select(std::clamp(pos, 0, target->textLength()), 0);
                target->setSelText(QStringLiteral("^"));
            }
            if (notKept > 0)
                bookmarksNotKept(notKept);
        }
    }

    e.ComputeStopLine();

    if (e.setup.TriggerOrWirelessController)
        core::ReleaseCursor();
    if (e.profile.controllerPointer)
        e.Picture1->unsetCursor();
    e.talent = nullptr;
    // What the run returns to is on the screen, painted, before this window
    // goes: hidden first, the display left the bare desktop on the
    // operator's monitor until the other window was mapped and drawn, which
    // under a window manager on a busy machine takes half a second.
    const bool handBackFirst = hidesBeforeTalentUnload();
    if (handBackFirst) {
        returnFromRun();
        hide();
    }
    platform::Forms::unload<SpeakerScript>();
    platform::Forms::unload<SpeakerScriptM>();
    if (!handBackFirst) {
        returnFromRun();
        hide();
    }
    for (int i = 1; i <= 100; ++i)
        platform::pumpEvents();
}

bool DisplayWindow::askAddBookmarks(int count)
{
    const QString k = QString::number(count);
    const bool one = count == 1;
    const int answer = platform::Dialogs::message(
        this, one ? QStringLiteral("Add New Bookmark") : QStringLiteral("Add New Bookmarks"),
        one ? QStringLiteral("You have inserted ") + k +
                  QStringLiteral(" new bookmark.  Do you wish to add this new bookmark to your script?")
            : QStringLiteral("You have inserted ") + k +
                  QStringLiteral(" new bookmarks.  Do you wish to add the new bookmarks to your script?"),
        platform::Dialogs::Icon::Question, platform::Dialogs::Buttons::YesNo);
    return answer == platform::Dialogs::Yes;
}

QList<QWidget*> DisplayWindow::windowsHiddenDuringRun() const
{
    QList<QWidget*> list;
    if (QWidget* editor = editorWindow())
        list << editor;
    return list;
}

void DisplayWindow::returnFromRun()
{
    if (QWidget* editor = editorWindow()) {
        platform::showPainted(editor);
        platform::askForKeyboard(editor);
    }
}

void DisplayWindow::placeAroundTextArea(const QRect& area)
{
    DisplayEngine& e = engine;
    e.VScroll1->setGeometry(area.right() + 1, area.top(), 19, area.height());
    e.Picture3->setGeometry(area.left() - 40, area.top(), 40, area.height());
    e.Picture3->setSurfaceSize(40, area.height());
}

void DisplayWindow::firstScreen() { engine.FillFirstScreen(); }

RunExit DisplayWindow::runLoop() { return RunLoop(engine); }

bool DisplayWindow::eventFilter(QObject* o, QEvent* ev)
{
    if (engine.eventHandler && engine.eventHandler(o, ev))
        return true;
    return QWidget::eventFilter(o, ev);
}

} // namespace display
