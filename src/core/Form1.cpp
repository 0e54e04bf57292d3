#include "core/Form1.h"

#include "core/ClsAppearanceEffects.h"
#include "core/Form11.h"
#include "core/Layout.h"
#include "core/RunValues.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/StartPrompting.h"
#include "core/module3.h"
#include "core/Form17.h"
#include "core/Form2.h"
#include "core/Form31.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Picture.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"
#include "platform/Screens.h"
#include "platform/TextFit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace core {

using platform::roundHalfEven;

namespace {

// The command buttons with their face captions, in the order of the window
// (the low-colour style step and the shadows visit them in this order).
struct ButtonSpec {
    platform::CB* Form1::*member;
    const char* name;
    const char* face;
};

const ButtonSpec kCommandButtons[] = {
    {&Form1::ShortCutsButton, "ShortCutsButton", "Shortcut Keys"},
    {&Form1::FindButton, "FindButton", "Find"},
    {&Form1::ReplaceButton, "ReplaceButton", "Replace"},
    {&Form1::PrintButton, "PrintButton", "Print"},
    {&Form1::SetupButton, "SetupButton", "Setup"},
    {&Form1::RunOrderButton, "RunOrderButton", "Run Order"},
    {&Form1::StartButton, "StartButton", "Start"},
    {&Form1::LoadText, "LoadText", "Load"},
    {&Form1::SaveText, "SaveText", "Save"},
    {&Form1::ClearText, "ClearText", "Clear"},
    {&Form1::BookMarkUp, "BookMarkUp", "\u25B2"},
    {&Form1::BookMarkDown, "BookMarkDown", "\u25BC"},
    {&Form1::InsertBookMark, "InsertBookMark", "Bookmark"},
    {&Form1::SectionBreak, "SectionBreak", "Section Break"},
    {&Form1::StoryBreak, "StoryBreak", "Story Break"},
    {&Form1::Undo, "Undo", "Undo"},
    {&Form1::Redo, "Redo", "Redo"},
    {&Form1::Spelling, "Spelling", "Spelling"},
    {&Form1::SelectAll, "SelectAll", "Select All"},
    {&Form1::Cut, "Cut", "Cut"},
    {&Form1::Copy, "Copy", "Copy"},
    {&Form1::Paste, "Paste", "Paste"},
    {&Form1::BoldButton, "BoldButton", "B"},
    {&Form1::ItalicButton, "ItalicButton", "I"},
    {&Form1::UnderLineButton, "UnderLineButton", "U"},
    {&Form1::StrikeThruButton, "StrikeThruButton", "S"},
    {&Form1::LeftAlign, "LeftAlign", "L"},
    {&Form1::Centered, "Centered", "C"},
    {&Form1::RightAlign, "RightAlign", "R"},
    {&Form1::AllCaps, "AllCaps", "AB"},
    {&Form1::AllLC, "AllLC", "ab"},
    {&Form1::ExitButton, "ExitButton", "Exit"},
    {&Form1::RecentFiles, "RecentFiles", "\u25BC"},
};

struct TipSpec {
    const char* name;
    const char* tip;
};

const TipSpec kTooltips[] = {
    {"ClearText", "Erases All Editor Text"},
    {"LoadText", "Loads Text From .TXT Or .RTF Files"},
    {"SaveText", "Saves Text As A .TXT Or .RTF File"},
    {"BoldButton", "Toggles Bold For Selected Text"},
    {"ItalicButton", "Toggles Italics For Selected Text"},
    {"UnderLineButton", "Toggles Underline For Selected Text"},
    {"StrikeThruButton", "Toggles Strikethrough For Selected Text"},
    {"StartButton", "Start Prompter Display"},
    {"InsertBookMark", "Insert Bookmark Character"},
    {"Spelling", "Spell Check All / Highlighted Text"},
    {"SelectAll", "Select All Editor Text"},
    {"ExitButton", "Exit Program"},
    {"PrintButton", "Print Prompter Text"},
    {"Cut", "Cut Selected Text"},
    {"Copy", "Copy Selected Text"},
    {"Paste", "Paste Cut / Copied Text"},
    {"SetupButton", "Setup Prompter Display Parameters And Hand Controller"},
    {"StoryBreak", "Inserts A Story Break Line In The Text"},
    {"LeftAlign", "Left Justifies All Text"},
    {"Centered", "Centers All Text"},
    {"RightAlign", "Right Justifies All Text"},
    {"AllCaps", "Sets Selected Text To All Caps"},
    {"AllLC", "Sets Selected Text To All Lower Case"},
    {"Label11", "Sets Selected Text To Button Color"},
    {"Label13", "Sets Editor And Prompter Background Color"},
    {"Combo1", "Font Name"},
    {"Combo2", "Font Size"},
};

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, Qt::Alignment align, const QColor& colour)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(align | Qt::AlignTop);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    return l;
}

void setPointSize(QWidget* w, double points)
{
    if (!w || points <= 0)
        return;
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

} // namespace

Form1::Form1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvane Teleprompter 1.0"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    createControls();
}

Form1::~Form1() = default;

void Form1::createControls()
{
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    Frame1->setGeometry(0, 0, 640, 2);

    auto colourRow = [this](std::array<platform::CB*, 8>& row, const char* prefix) {
        for (int k = 0; k < 8; ++k) {
            auto* b = new platform::CB(this);
            b->setObjectName(QString::fromLatin1(prefix) + QString::number(k + 1));
            b->setbtype(3);
            row[size_t(k)] = b;
        }
    };
    colourRow(SC, "SC");
    colourRow(TC, "TC");
    colourRow(TB, "TB");
    SC1 = SC[0], SC2 = SC[1], SC3 = SC[2], SC4 = SC[3], SC5 = SC[4], SC6 = SC[5], SC7 = SC[6], SC8 = SC[7];
    TC1 = TC[0], TC2 = TC[1], TC3 = TC[2], TC4 = TC[3], TC5 = TC[4], TC6 = TC[5], TC7 = TC[6], TC8 = TC[7];
    TB1 = TB[0], TB2 = TB[1], TB3 = TB[2], TB4 = TB[3], TB5 = TB[4], TB6 = TB[5], TB7 = TB[6], TB8 = TB[7];

    for (const ButtonSpec& s : kCommandButtons) {
        auto* b = new platform::CB(this);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setbtype(7);
        b->settx(QString::fromUtf8(s.face));
        this->*(s.member) = b;
    }

    rtb1 = new platform::RichTextBox(this);
    rtb1->setObjectName(QStringLiteral("rtb1"));
    rtb2 = new platform::RichTextBox(this);
    rtb2->setObjectName(QStringLiteral("rtb2"));
    rtb2->hide();
    RTB3 = new platform::RichTextBox(this);
    RTB3->setObjectName(QStringLiteral("RTB3"));
    RTB3->hide();

    HScroll1 = new platform::FlatScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // The left end is the narrowest text; start-up replaces the right end
    // and the value.
    HScroll1->setMin(320);
    HScroll1->setMax(12);
    HScroll1->setValue(310);
    connect(HScroll1, &platform::FlatScrollBar::Change, this, [this] { applyTextWidth(); });

    Combo1 = new QFontComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));

    const QColor white(Qt::white);
    const QColor hiText = palette().color(QPalette::HighlightedText);
    Label13 = makeLabel(this, "Label13", QStringLiteral("Screen Color"), Qt::AlignHCenter, white);
    Label11 = makeLabel(this, "Label11", QStringLiteral("Text Color"), Qt::AlignHCenter, hiText);
    Label20 = makeLabel(this, "Label20", QStringLiteral("Text Back Color"), Qt::AlignHCenter, hiText);
    Label20->setToolTip(QStringLiteral("Sets Background Color Of Selected Text To Button Color"));
    Label17 = makeLabel(this, "Label17", QStringLiteral("Prompter Settings:"), Qt::AlignHCenter, white);
    Label6 = makeLabel(this, "Label6", QString(), Qt::AlignLeft, white);
    Label18 = makeLabel(this, "Label18", QString(), Qt::AlignLeft, white);
    Label14 = makeLabel(this, "Label14", QStringLiteral("Min"), Qt::AlignLeft, white);
    Label15 = makeLabel(this, "Label15", QStringLiteral("Max"), Qt::AlignRight, white);
    Label12 = makeLabel(this, "Label12", QStringLiteral("Editor / Prompter Width"), Qt::AlignHCenter, white);

    Picture1 = new platform::Picture(this);
    Picture1->hide();
    TX1 = new platform::Picture(this);
    TX1->hide();
    PrintBox = new platform::Picture(this);
    PrintBox->hide();
    Text1 = new QLineEdit(this);
    Text1->hide();
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->hide();

    // The controls subsystem 1 handles itself; other subsystems connect the
    // rest from their load hooks.
    connect(StartButton, &platform::CB::Click, this, [this] { StartFromEditor(); });
    connect(ExitButton, &platform::CB::Click, this, [] {
        // Unloading destroys this window: never from inside its own handler.
        QTimer::singleShot(0, qApp, [] { Form1::requestExit(); });
    });
    // Setup belongs to the setup dialogs and Run Order to the editor; both
    // connect their buttons from their load hooks.
}

std::vector<platform::CB*> Form1::allButtons() const
{
    std::vector<platform::CB*> v;
    for (auto* row : {&SC, &TC, &TB})
        for (platform::CB* b : *row)
            v.push_back(b);
    // The order of the low-colour step; RecentFiles (kept normal) last.
    for (platform::CB* b : {ShortCutsButton,
                            FindButton,
                            ReplaceButton,
                            PrintButton,
                            SetupButton,
                            RunOrderButton,
                            StartButton,
                            LoadText,
                            SaveText,
                            ClearText,
                            BookMarkUp,
                            BookMarkDown,
                            InsertBookMark,
                            SectionBreak,
                            StoryBreak,
                            Undo,
                            Redo,
                            Spelling,
                            SelectAll,
                            Cut,
                            Copy,
                            Paste,
                            BoldButton,
                            ItalicButton,
                            UnderLineButton,
                            StrikeThruButton,
                            LeftAlign,
                            Centered,
                            RightAlign,
                            AllCaps,
                            AllLC,
                            ExitButton,
                            RecentFiles})
        v.push_back(b);
    return v;
}

// ---- start-up ----

void Form1::formLoad()
{
    RunValues& rv = run();
    Settings& st = settings();
    // The load pumps events once the window is visible (the splash's unload,
    // the notice): a close arriving then must not destroy the window while
    // its load is still on the stack, so the window counts as busy.
    BusyGuard loading(this);

    AcquireDirectInputJoystick();
    rv.SuppressEditorEvents = 0;
    ScriptChanged = 0;

    if (rv.ScreenBitsPerPixel <= 8) {
        for (platform::CB* b : allButtons())
            if (b != RecentFiles)
                b->setLowColor(true);
    }

    // The editor's helpers (undo manager, spell checker) and the other
    // subsystems' connections to this window's controls.
    for (auto& hook : services().Form1LoadHooks)
        if (hook)
            hook(*this);

    hide();
    platform::pumpEvents();

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        rv.ScreenWidthPx = float(s->geometry().width());
        rv.ScreenHeightPx = float(s->geometry().height());
    }
    rv.LayoutScaleX = layoutScaleXFor(rv.ScreenWidthPx);
    rv.LayoutScaleY = layoutScaleYFor(rv.ScreenHeightPx);

    LayoutMainWindow();

    // The splash computed the folder already; a test may point it elsewhere.
    if (rv.ProgramFolder.isEmpty())
        rv.ProgramFolder = ComputeProgramFolder();

    GetMonitorRect(1);
    if (rv.MonitorWidth > 0 && rv.MonitorHeight > 0)
        setGeometry(rv.MonitorLeft, rv.MonitorTop, rv.MonitorWidth, rv.MonitorHeight);
    setWindowState(windowState() | Qt::WindowMaximized);

    ReadSettingsFile();
    SetMainWindowTooltips();
    paintColourButtons();
    CorrectControllerButtonActions();

    Combo2->clear();
    for (int size = 8; size <= 48; ++size)
        Combo2->addItem(QString::number(size));
    Combo1->setCurrentFont(QFont(st.EditorFontName));
    // A list that accepts only its own entries: an odd size shows nothing.
    Combo2->setCurrentIndex(Combo2->findText(QString::number(st.EditorFontSize)));

    Label6->setText(QStringLiteral("Spacing:\nAutolooping:\nFull Screen:\nDisplay From:"));
    BuildSettingsReadout();

    // The editor has its zoom, font and colours before the operator can
    // type into it: the first keys after the window appears already write
    // in the configured font and colour on the configured page.
    applyEditorZoom();
    rtb1->setSelFontName(st.EditorFontName);
    rtb1->setSelFontSize(st.EditorFontSize);
    rtb1->setSelColor(colorFromSetting(st.EditorTextColor));
    rtb1->setBackColor(colorFromSetting(st.EditorBackColor));

    show();
    drawme();

    HScroll1->setValue(roundHalfEven(double(st.EditorWidthRead)));
    CorrectShuttleActions();

    platform::Forms::unload<Form2>();
    platform::pumpEvents();

    if (QScreen* s = QGuiApplication::primaryScreen())
        rv.ScreenBitsPerPixel = s->depth();
    CorrectControllerType();

    if (st.SuppressDualScreenNotice == 0) {
        rv.NoticeClosed = 0;
        Form11::showNotice();
        while (rv.NoticeClosed != 1 && platform::Forms::isLoaded<Form11>())
            platform::pumpEvents();
        rv.NoticeClosed = 1;
    }

    CorrectDisplayConfiguration();
    CheckSecondMonitor();
}

void Form1::applyEditorZoom() { rtb1->setZoom(roundHalfEven(run().LayoutScaleX * 10), 10); }

void Form1::LayoutMainWindow()
{
    const RunValues& rv = run();
    const double F = mainWindowFontFactor(rv.LayoutScaleX, rv.LayoutScaleY, platform::Screens::twipsPerPixelX(),
                                          platform::Screens::twipsPerPixelY());

    // The font size list's font first: its width follows the text "27".
    QFont cf = Combo2->font();
    cf.setBold(false);
    cf.setPointSizeF(8 * F);
    Combo2->setFont(cf);
    Picture1->setFont(cf);

    LayoutInput in;
    in.scaleX = rv.LayoutScaleX;
    in.scaleY = rv.LayoutScaleY;
    in.screenWidthPx = rv.ScreenWidthPx;
    in.combo2TextWidth = QFontMetrics(Picture1->font()).horizontalAdvance(QStringLiteral("27"));
    in.frame1Height = Frame1->height();
    in.combo2Height = Combo2->sizeHint().height();
    const LayoutResult rects = computeMainWindowLayout(in);

    for (const QString& name : mainWindowLayoutOrder()) {
        auto* w = findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        if (!w)
            continue;
        const LayoutRect& r = rects.at(name);
        w->setGeometry(int(std::lround(r.left)), int(std::lround(r.top)), int(std::lround(r.width)),
                       int(std::lround(r.height)));
    }

    setPointSize(Combo1, Combo2->font().pointSizeF());
    setPointSize(Label13, 12 * F);
    setPointSize(Label11, Label13->font().pointSizeF());
    setPointSize(Label20, 12 * F);
    const double small = rv.LayoutScaleX <= rv.LayoutScaleY ? rv.LayoutScaleX : rv.LayoutScaleY;
    setPointSize(Label14, 8 * small);
    setPointSize(Label12, Label14->font().pointSizeF());
    setPointSize(Label15, Label14->font().pointSizeF());
    setPointSize(Label17, 10 * F);
    setPointSize(Label6, 8 * F);
    setPointSize(Label18, Label6->font().pointSizeF());
    // Label12 sizes itself to its text, keeping its left edge.
    Label12->resize(Label12->sizeHint().expandedTo(platform::labelTextSize(Label12)));

    // The command buttons' captions grow with the window as the read-out
    // does (8 x F), and shrink where a caption would not fit its button.
    for (const ButtonSpec& spec : kCommandButtons) {
        platform::CB* b = this->*(spec.member);
        QFont bf(QStringLiteral("Arial"));
        bf.setBold(true);
        b->setFont(bf);
        b->fitCaption(8 * F);
    }
}

void Form1::SetMainWindowTooltips()
{
    for (const TipSpec& t : kTooltips)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(t.name)))
            w->setToolTip(QString::fromLatin1(t.tip));
    for (platform::CB* b : SC)
        b->setToolTip(QStringLiteral("Sets Editor And Prompter Screen Color.  Right Click To Edit Color."));
    for (platform::CB* b : TC)
        b->setToolTip(QStringLiteral("Sets Selected Text To Button Color.  Right Click To Edit Color."));
    for (platform::CB* b : TB)
        b->setToolTip(QStringLiteral("Sets Selected Text Background To Button Color.  Right Click To Edit Color."));
}

void Form1::paintColourButtons()
{
    const Settings& st = settings();
    const std::vector<platform::CB*> buttons = allButtons();
    for (int k = 1; k <= 24; ++k) {
        const size_t i = size_t(k + 1);
        const QColor c(colorChannel(st.ColorSlotRed[i]), colorChannel(st.ColorSlotGreen[i]),
                       colorChannel(st.ColorSlotBlue[i]));
        platform::CB* b = buttons[size_t(k - 1)];
        b->setbcol(c);
        b->setbcolo(b->bcol());
    }
}

void Form1::BuildSettingsReadout()
{
    Settings& st = settings();
    st.LineSpacingText = LineSpacingTextFor(st.LineSpacingIndex);
    // One value a row, level with the names in Label6 (a carriage return
    // after the line feed would show as a blank at the start of a row).
    const QString br = QStringLiteral("\n");
    Label18->setText(st.LineSpacingText + br + (st.AutoLooping != 0 ? "On" : "Off") + br +
                     (fullScreenNonZero(st) ? "On" : "Off") + br +
                     (double(st.StartAtCurrentLine) == 0 ? "First" : "Current"));
}

void Form1::setSliderRightEnd(int v) { HScroll1->setMax(v); }

void Form1::applyTextWidth()
{
    if (services().ApplyTextWidth)
        services().ApplyTextWidth(HScroll1->Value());
}

void Form1::CheckSecondMonitor()
{
    RunValues& rv = run();
    const int config = int(double(settings().DisplayConfiguration));
    if (config != 3 && config != 4) {
        setSliderRightEnd(160);
        applyTextWidth();
        return;
    }
    GetMonitorRect(1);
    rv.MonitorLeft = rv.MonitorWidth = rv.MonitorTop = rv.MonitorHeight = 0;
    GetMonitorRect(2);
    if (rv.MonitorLeft == 0 && rv.MonitorWidth == 0 && rv.MonitorTop == 0 && rv.MonitorHeight == 0) {
        platform::Dialogs::message(
            this, QStringLiteral("Display 2 Not Available"),
            QStringLiteral("I can only detect 1 available display, and you have specified two displays in the "
                           "Setup.  Please enable Display 2 in your desktop's display settings, or select a "
                           "single monitor setting in the Setup Menu."),
            platform::Dialogs::Icon::Critical, platform::Dialogs::Buttons::Ok);
        return;
    }
    if (rv.MonitorLeft > rv.MonitorWidth) {
        // Keep twice the widest editor text within monitor 2's width. The
        // right end never passes the left end (320, the narrowest text), so
        // a very narrow monitor 2 cannot turn the slider's range around.
        const int leftEnd = HScroll1->Min();
        for (int x = 0; x <= leftEnd; ++x) {
            if (rv.LayoutScaleX * 640 - rv.LayoutScaleX * 2 * x <= rv.MonitorWidth) {
                const int end = std::min(160 + x, leftEnd);
                setSliderRightEnd(end);
                if (end >= HScroll1->Value())
                    HScroll1->setValue(end);
                break;
            }
        }
    } else {
        setSliderRightEnd(160);
    }
    applyTextWidth();
}

void Form1::drawme()
{
    if (surface_.size() != size()) {
        QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        grown.fill(Qt::black);
        QPainter gp(&grown);
        gp.drawImage(0, 0, surface_);
        surface_ = grown;
    }
    QPainter p(&surface_);
    p.setPen(Qt::NoPen);
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isHidden())
            continue;
        enum Kind { None, Button, Combo, Scroll } kind = None;
        if (qobject_cast<platform::CB*>(w))
            kind = Button;
        else if (qobject_cast<platform::FlatScrollBar*>(w))
            kind = Scroll;
        else if (qobject_cast<QComboBox*>(w) && !qobject_cast<QFontComboBox*>(w))
            kind = Combo;
        if (kind == None)
            continue;
        int L = w->x(), T = w->y(), W = w->width(), H = w->height();
        if (kind == Combo) {
            T += 1;
            W += 1;
        } else if (kind == Scroll) {
            L -= 1;
            T += 1;
            W += 1;
        }
        const QPoint sample = kind == Scroll ? QPoint(L - 2, T + H) : QPoint(L + W + 2, T + H);
        int blue = 0;
        if (surface_.rect().contains(sample))
            blue = qBlue(surface_.pixel(sample));
        const QColor shadow(0, 0, roundHalfEven(blue / 2.0));
        // Boxes span both corners inclusively, as the window's drawing does.
        auto box = [&](int x1, int y1, int x2, int y2) { p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), shadow); };
        if (kind == Button) {
            box(L + 4, T + 4, L + W, T + H);
            p.setPen(shadow);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(QPoint(L + 5, T + 5), QPoint(L + W + 1, T + H + 1)));
            p.drawLine(L + 5, T + H + 2, L + W, T + H + 2);
            p.drawLine(L + W + 2, T + 5, L + W + 2, T + H);
            p.setPen(Qt::NoPen);
        } else {
            box(L + 4, T + 4, L + W + 2, T + H + 2);
        }
    }
    p.end();
    update();
}

void Form1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, surface_);
}

void Form1::resizeEvent(QResizeEvent* e)
{
    // Keep the persistent drawing; new area is the black background.
    if (surface_.width() < width() || surface_.height() < height()) {
        QImage grown(size().expandedTo(surface_.size()), QImage::Format_RGB32);
        grown.fill(Qt::black);
        QPainter gp(&grown);
        gp.drawImage(0, 0, surface_);
        gp.end();
        surface_ = grown;
    }
    QWidget::resizeEvent(e);
}

void Form1::mouseReleaseEvent(QMouseEvent* e)
{
    // Labels pass their clicks on to the window; the controls keep theirs.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && rtb1 && rtb1->isVisible())
        rtb1->setFocus();
    QWidget::mouseReleaseEvent(e);
}

// ---- start prompting and return ----

void Form1::StartFromEditor()
{
    RunValues& rv = run();
    platform::pumpEvents();
    if (rtb1->textLength() == 0) {
        rtb1->setFocus();
        return;
    }
    if (double(settings().StartAtCurrentLine) == 0) {
        rv.RunStartMode = 0;
        rv.StartLine = 0;
    } else {
        rv.RunStartMode = 1;
        rv.DisplayStartLine = rtb1->GetLineFromChar(rtb1->SelStart());
        rv.StartLine = rv.DisplayStartLine;
    }
    platform::pumpEvents();
    rtb1->setFocus();
    StartPrompting();
}

void Form1::StartPrompting()
{
    RunValues& rv = run();
    // A second Start while a run is on the stack (its loop pumps events, so
    // the editor's keys can arrive) is ignored.
    if (rv.DisplayOpen == 1 || busy() > 0)
        return;
    BusyGuard guard(this);

    rv.SuppressEditorEvents = 1;
    rv.DisplayOpen = 1;
    const int caretBefore = rtb1->SelStart();
    // The display works on a copy; the editor's script stays exactly as the
    // operator left it (an RTF reload would drop its control characters).
    rv.ScriptRtf = rtb1->TextRTF();
    // The script as the run receives it. A display may change it while the
    // editor ignores change events (a text-size change rescales every font);
    // comparing afterwards marks such a change, so the exit still offers to
    // save it.
    const QString scriptBefore = rv.ScriptRtf;
    applyEditorZoom();

    ClsAppearanceEffects effects;
    const bool wasClearType = effects.FontSmoothingType() == 2;
    if (wasClearType) {
        effects.setFontSmoothingType(0);
        effects.setFontSmoothing(false);
    }

    const QByteArray display = ChooseDisplay(int(double(settings().DisplayConfiguration)), settings().TimedDisplay);
    bool ran = false;
    rv.DisplayEndedAtOnce = 0;
    if (!display.isEmpty() && platform::Forms::hasFactory(display)) {
        platform::Forms::unload(display);
        platform::Forms::load(display);
        ran = rv.DisplayEndedAtOnce == 0;
    }

    if (wasClearType) {
        effects.setFontSmoothing(true);
        effects.setFontSmoothingType(2);
    }
    rv.DisplayCommand = 0;
    platform::pumpEvents();
    if (rv.PrintLineStart < 0)
        rv.PrintLineStart = 0;
    rv.DisplayOpen = 0;
    BuildSettingsReadout();
    if (ran && rtb1->textLength() > 0 && rtb1->TextRTF() != scriptBefore)
        markScriptChanged();

    applyEditorZoom();
    // Redrawing back on first: the view only scrolls while it draws.
    rtb1->setRedraw(true);
    if (ran) {
        rv.StopLine = std::max(rv.StopLine - 1, 0);
        const int start = rtb1->lineIndex(rv.StopLine);
        if (start >= 0) {
            rtb1->setSelStart(start);
            if (rtb1->firstVisibleLine() != rv.StopLine) {
                rtb1->scrollToLine(rv.StopLine);
                rtb1->setSelStart(start);
            }
        }
    } else {
        // No run took place: the caret stays where the operator left it.
        rtb1->setSelStart(caretBefore);
    }
    rtb1->update();
    rtb1->setFocus();
    rv.SuppressEditorEvents = 0;
}

// ---- exit ----

bool Form1::formQueryUnload()
{
    RunValues& rv = run();
    // Closing the editor while a display runs would pull the run's window
    // and shared state away from under it: refuse until the run returned.
    if (rv.DisplayOpen == 1 || busy() > 0)
        return false;
    // The exit question pumps events: a second close meanwhile is refused
    // rather than unloading this window under the first one.
    BusyGuard asking(this);
    rv.LastAnswer = 0;
    if (rtb1->textLength() > 0 && ScriptChanged == 1) {
        rv.DialogDone = 0;
        Form17::ask();
    }
    if (rv.LastAnswer == 2)
        return false;
    QString error;
    if (!WriteSettingsFile(&error))
        tellExitWriteFailed(this, QStringLiteral("the settings"), SettingsFilePath(), error);
    SaveFailed = 0;
    if (rv.LastAnswer == 6) {
        SaveFailed = 1;
        if (services().SaveScript)
            services().SaveScript();
        if (SaveFailed == 1)
            return false;
    }
    return true;
}

void Form1::formUnload()
{
    for (auto& hook : services().Form1UnloadHooks)
        if (hook)
            hook(*this);
}

bool Form1::requestExit()
{
    if (!platform::Forms::unload<Form1>())
        return false;
    platform::Forms::unloadAll();
    platform::pumpEvents();
    QCoreApplication::quit();
    return true;
}

void Form1::closeEvent(QCloseEvent* e)
{
    // Closing the window by the system's means is the Exit button: the
    // exit decides, after this handler has returned.
    e->ignore();
    QTimer::singleShot(0, qApp, [] { Form1::requestExit(); });
}

void tellExitWriteFailed(QWidget* parent, const QString& what, const QString& path, const QString& error)
{
    platform::Dialogs::message(parent, QStringLiteral("Could Not Save Settings"),
                               QStringLiteral("I could not save %1 to %2.\r\n\r\n%3.\r\n\r\n"
                                              "The changes made since the program started are lost.")
                                   .arg(what, path, error),
                               platform::Dialogs::Icon::Warning, platform::Dialogs::Buttons::Ok);
}

void install()
{
    platform::Forms::registerForm<Form1>();
    platform::Forms::registerForm<Form2>();
    platform::Forms::registerForm<Form11>();
    platform::Forms::registerForm<Form17>();
    platform::Forms::registerForm<Form31>();
}

} // namespace core
