/*
 * Runs the run-order window. It shows a grid of the scripts found in the run-order folder and a
 * display-order list filled from it by double-click, by the arrow buttons or by dragging. A folder
 * panel covers the lower part of the window to choose the folder, and Start joins the ordered
 * scripts and loads the display. A RunOrderList holds both lists; each handler changes it first,
 * then mirrors the change into MSFlexGrid1 and DisplayList and greys the grid rows whose script is
 * in the order. A run publishes MainBox, its segments and the joined RTF in core::run(); Exit and
 * the destructor withdraw them.
 */
#include "runorder/Runorder.h"

#include "core/ClsAppearanceEffects.h"
#include "core/Form1.h"
#include "core/Layout.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "core/StartPrompting.h"
#include "core/module3.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"
#include "platform/Screens.h"
#include "platform/WindowHandover.h"
#include "runorder/FolderTree.h"
#include "runorder/JoinRunOrder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace runorder {

using platform::roundHalfEven;

namespace {

// kGrey is both the window background and the colour of grid rows already in the order;
// kPictureMask is the red the picture faces are drawn on.
const QColor kGrey(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kPictureMask(255, 0, 0);

// Clamped to at least 1, so px and py never divide by zero.
int tppX() { return std::max(1, platform::Screens::twipsPerPixelX()); }
int tppY() { return std::max(1, platform::Screens::twipsPerPixelY()); }
// The window keeps its size in twips; its k-scaled fonts keep their pixels.
double fontFactor() { return tppX() / 15.0; }
// At 15 twips per pixel, 6615 twips round to 441 pixels.
int px(int twips) { return int(std::lround(double(twips) / tppX())); }
int py(int twips) { return int(std::lround(double(twips) / tppY())); }
QRect twipRect(int left, int top, int width, int height) { return QRect(px(left), py(top), px(width), py(height)); }

QFont arial(double points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Bordered labels fill their own background; the others are translucent, so the grey behind them
// shows through.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, double points, const QRect& r,
                  bool border = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(arial(points, true));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(r);
    if (border) {
        l->setFrameShape(QFrame::Box);
        l->setLineWidth(1);
        l->setAutoFillBackground(true);
    } else {
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    return l;
}

platform::CB* makeButton(QWidget* parent, const char* name, const QString& caption, int textSize, const QRect& r)
{
    auto* b = new platform::CB(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->settx(caption);
    b->setFont(arial(12, true));
    b->setTextSize(textSize);
    b->setGeometry(r);
    return b;
}

// The faces of the picture buttons: the word in black at the left and the
// icon at the right, on the red that the button leaves undrawn.
enum class Icon { Refresh, Start, Exit };

// Draws on a 119×30 pixmap filled with the mask red. The word goes in the left 80 pixels, and the
// icon in a 24-pixel box at x 88.
QPixmap pictureFace(const QString& word, Icon icon)
{
    QPixmap pm(119, 30);
    pm.fill(kPictureMask);
    QPainter p(&pm);
    // No smoothing: a pixel blended with the red would show as a fringe
    // once the red is left undrawn.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(16);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(6, 0, 80, 30), Qt::AlignLeft | Qt::AlignVCenter, word);
    const QRect box(88, 3, 24, 24);
    switch (icon) {
    case Icon::Refresh: {
        p.setPen(QPen(QColor(0, 0, 160), 3));
        // Arc angles are in sixteenths of a degree: it starts at 30° and spans 280°, leaving a gap
        // at the upper right where the arrowhead is filled in.
        p.drawArc(box.adjusted(3, 3, -3, -3), 30 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(box.right() - 2, box.top() + 2);
        head.lineTo(box.right() - 2, box.top() + 11);
        head.lineTo(box.right() - 11, box.top() + 11);
        head.closeSubpath();
        p.fillPath(head, QColor(0, 0, 160));
        break;
    }
    case Icon::Start: {
        QPainterPath tri;
        tri.moveTo(box.left() + 4, box.top() + 1);
        tri.lineTo(box.right() - 1, box.center().y());
        tri.lineTo(box.left() + 4, box.bottom() - 1);
        tri.closeSubpath();
        p.fillPath(tri, QColor(0, 160, 0));
        p.setPen(Qt::black);
        p.drawPath(tri);
        break;
    }
    case Icon::Exit: {
        // A brown door with a yellow knob; the three black lines form an arrow pointing left, out
        // of the door.
        p.fillRect(QRect(box.left() + 9, box.top(), 14, 24), QColor(128, 64, 0));
        p.fillRect(QRect(box.left() + 19, box.top() + 11, 2, 3), Qt::yellow);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(box.left() + 1, box.top() + 12, box.left() + 8, box.top() + 12);
        p.drawLine(box.left() + 1, box.top() + 12, box.left() + 5, box.top() + 8);
        p.drawLine(box.left() + 1, box.top() + 12, box.left() + 5, box.top() + 16);
        break;
    }
    }
    return pm;
}

void makePictureButton(platform::CB* b, const QString& word, Icon icon)
{
    // The caption is cleared, and the word is kept as the accessible name so the button still has
    // a name.
    b->settx(QString());
    b->setAccessibleName(word);
    b->setpicn(pictureFace(word, icon));
    b->setpicpos(0);
    b->setmcol(kPictureMask);
    b->setumcol(true);
}

QTableWidgetItem* gridItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Not editable. The white background is what greyRows switches to grey and back.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setFont(arial(7.5 * fontFactor(), true));
    item->setBackground(kWhite);
    return item;
}

} // namespace

Runorder::Runorder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Runorder"));
    // The flags leave out the close button hint, so the window has no close box; closeEvent
    // handles a close that comes from the desktop.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setWindowTitle(QString());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    setPalette(pal);
    setAutoFillBackground(true);
    // The panel is created after the controls, so among the window's children it stacks above
    // them.
    createControls();
    createPanel();
    // The displays find this window by its plain name, to put it away for a
    // run; the forms keep it under its class name.
    platform::Forms::adopt("Runorder", this);
}

Runorder::~Runorder()
{
    core::RunValues& rv = core::run();
    // Only the pointer that is this window's own is withdrawn, so the run values never point at a
    // destroyed MainBox, and a box published by someone else is left alone.
    if (rv.MainBox == MainBox) {
        rv.MainBox = nullptr;
        rv.RunOrderSegments.clear();
    }
}

void Runorder::createControls()
{
    const double k = fontFactor();
    // k scales font points by twips per pixel over 15. At 15 twips per pixel, k is 1 and the title
    // is 18 pt; at 12, k is 0.8 and it is 14.4 pt.
    Label1 = makeLabel(this, "Label1", QStringLiteral("Run-Order Selection"), 18 * k, twipRect(120, 105, 6615, 495));
    // The button's caption shows the current run-order folder. It sits just below the title, with
    // the title's width and height.
    SelectDirectory = makeButton(this, "SelectDirectory", core::settings().RunOrderFolder, roundHalfEven(11 * k),
                                 QRect(Label1->x(), py(600), Label1->width(), Label1->height()));
    Label3 = makeLabel(this, "Label3", QStringLiteral("Available Scripts"), 12, twipRect(330, 1275, 2520, 300));
    Label4 = makeLabel(this, "Label4", QStringLiteral("Display Order"), 12, twipRect(4065, 1275, 2535, 300));
    Label14 = makeLabel(this, "Label14", QStringLiteral("Script Name"), 8 * k, twipRect(330, 1560, 2520, 255), true);
    Label12 = makeLabel(this, "Label12", QStringLiteral("Script Name"), 8 * k, twipRect(4035, 1560, 2535, 255), true);

    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setColumnCount(1);
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setWordWrap(false);
    MSFlexGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height: the grid font's line height plus 4 pixels.
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(arial(7.5 * k, true)).height() + 4);
    // The grid sits directly below its header label, with the label's width.
    MSFlexGrid1->setGeometry(Label14->x(), Label14->geometry().bottom() + 1, Label14->width(), py(3375));
    // Column 0 takes the grid's whole width.
    MSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
    // A double-click adds that row's script to the order; AddOne ignores grey rows.
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { AddOne(row); });

    DisplayList = new QListWidget(this);
    DisplayList->setObjectName(QStringLiteral("DisplayList"));
    DisplayList->setFont(arial(7.5 * k, false));
    DisplayList->setSelectionMode(QAbstractItemView::SingleSelection);
    DisplayList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    DisplayList->setUniformItemSizes(true);
    DisplayList->setGeometry(Label12->x(), Label12->geometry().bottom() + 1, Label12->width(), py(3600));
    // The viewport's mouse events drive the drag reorder in eventFilter.
    DisplayList->viewport()->installEventFilter(this);
    // A double-click removes the current entry; RemoveOne checks that it is selected.
    connect(DisplayList, &QListWidget::itemDoubleClicked, this, [this] { RemoveOne(); });

    const int arrowSize = roundHalfEven(12 * k);
    SelectAllButton =
        makeButton(this, "SelectAllButton", QStringLiteral(">>"), arrowSize, twipRect(2955, 2580, 975, 615));
    RemoveAllButton =
        makeButton(this, "RemoveAllButton", QStringLiteral("<<"), arrowSize,
                   QRect(SelectAllButton->x(), py(3420), SelectAllButton->width(), SelectAllButton->height()));
    RefreshButton =
        makeButton(this, "RefreshButton", QString(), 0, QRect(MSFlexGrid1->x(), py(5400), px(1935), py(600)));
    StartButton = makeButton(this, "StartButton", QString(), 0,
                             QRect(px(2475), RefreshButton->y(), RefreshButton->width(), RefreshButton->height()));
    ExitButton = makeButton(this, "ExitButton", QString(), 0,
                            QRect(px(4635), RefreshButton->y(), RefreshButton->width(), RefreshButton->height()));
    makePictureButton(RefreshButton, QStringLiteral("Refresh"), Icon::Refresh);
    makePictureButton(StartButton, QStringLiteral("Start"), Icon::Start);
    makePictureButton(ExitButton, QStringLiteral("Exit"), Icon::Exit);

    connect(SelectDirectory, &platform::CB::Click, this, &Runorder::SelectDirectory_Click);
    connect(SelectAllButton, &platform::CB::Click, this, &Runorder::SelectAllButton_Click);
    connect(RemoveAllButton, &platform::CB::Click, this, &Runorder::RemoveAllButton_Click);
    connect(RefreshButton, &platform::CB::Click, this, &Runorder::RefreshButton_Click);
    connect(StartButton, &platform::CB::Click, this, &Runorder::StartRunOrder);
    connect(ExitButton, &platform::CB::Click, this, &Runorder::ExitButton_Click);

    // The hidden rich-text boxes stand outside the window's client area.
    MainBox = new platform::RichTextBox(this);
    MainBox->setObjectName(QStringLiteral("MainBox"));
    // Both boxes sit at x -4000, outside the window, and are hidden; they only hold text for the
    // join.
    MainBox->setGeometry(-4000, 0, 400, 200);
    MainBox->hide();
    WorkBox = new platform::RichTextBox(this);
    WorkBox->setObjectName(QStringLiteral("WorkBox"));
    WorkBox->setGeometry(-4000, 0, 400, 200);
    WorkBox->hide();
}

void Runorder::createPanel()
{
    // The panel has the window's grey. Its children are placed in twips relative to the panel,
    // which is moved as a whole by parkPanel and SelectDirectory_Click.
    DirectoryPicture = new QWidget(this);
    DirectoryPicture->setObjectName(QStringLiteral("DirectoryPicture"));
    QPalette pal = DirectoryPicture->palette();
    pal.setColor(QPalette::Window, kGrey);
    DirectoryPicture->setPalette(pal);
    DirectoryPicture->setAutoFillBackground(true);
    QWidget* p = DirectoryPicture;
    Label5 =
        makeLabel(p, "Label5", QStringLiteral("Select A Run-Order Directory"), 15.75, twipRect(120, 360, 6615, 495));
    Drive1 = new QComboBox(p);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(twipRect(3870, 1320, 2055, 288));
    Dir1 = new FolderTree(p);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(twipRect(3870, 1620, 2055, 1800));
    CB1 = makeButton(p, "CB1", QStringLiteral("Save"), 12, twipRect(720, 1680, 2655, 615));
    CB2 = makeButton(p, "CB2", QStringLiteral("Exit"), 12, twipRect(720, 2520, 2655, 615));
    Label9 = makeLabel(p, "Label9", QStringLiteral("Selected Directory:"), 12, twipRect(1920, 3840, 2895, 495));
    Label11 = makeLabel(p, "Label11", QString(), 11.25, twipRect(0, 4320, 6855, 495));
    // Choosing a place re-roots the folder tree there.
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    connect(Dir1, &FolderTree::Change, this, &Runorder::Dir1_Change);
    connect(CB1, &platform::CB::Click, this, &Runorder::CB1_Click);
    connect(CB2, &platform::CB::Click, this, &Runorder::CB2_Click);
}

void Runorder::formLoad()
{
    // 7020×6180 twips, for example 468×412 pixels at 15 twips per pixel, fixed so the twip layout
    // of the controls holds.
    resize(px(7020), py(6180));
    setFixedSize(size());
    // At 8 bits per pixel or fewer, the five arrow and picture buttons are switched to low colour.
    if (core::run().ScreenBitsPerPixel <= 8)
        for (platform::CB* b : {SelectAllButton, RemoveAllButton, RefreshButton, StartButton, ExitButton})
            b->setLowColor(true);
    // Nothing to use until the first showing has listed the folder.
    DisplayList->setEnabled(false);
    StartButton->hide();
    if (auto* editor = platform::Forms::instance<core::Form1>())
        editor->update();
    // The panel starts parked below the window and hidden.
    parkPanel();
    // The first run-order folder is there to put scripts in from the start.
    openingFolder(core::settings().RunOrderFolder, core::run().ProgramFolder, QDir::homePath());
    // Centres the window on the primary screen's available area.
    if (const QScreen* sc = QGuiApplication::primaryScreen())
        move(sc->availableGeometry().center() - rect().center());
}

bool Runorder::formQueryUnload()
{
    // Pending events are handled first; the unload is then always allowed.
    platform::pumpEvents();
    return true;
}

void Runorder::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Every showing rescans the folder through Activate.
    Activate();
}

void Runorder::closeEvent(QCloseEvent* e)
{
    // The window has no close box; a close from the desktop leaves it as
    // Exit does.
    e->ignore();
    // The window is only hidden, so its display order is kept for the next showing.
    ExitButton_Click();
}

void Runorder::Activate()
{
    // Clears the display and editor flags a run may have left set, then rescans without dropping
    // order entries. A script whose file vanished keeps its place in the order until Refresh.
    core::RunValues& rv = core::run();
    SelectDirectory->settx(core::settings().RunOrderFolder);
    rv.DisplayCommand = 0;
    rv.DisplayOpen = 0;
    rv.SuppressEditorEvents = 0;
    // A negative print start line is raised to 0.
    if (rv.PrintLineStart < 0)
        rv.PrintLineStart = 0;
    MainBox->setRedraw(true);
    rebuild(false);
}

platform::RichTextBox* Runorder::editorBox()
{
    // Without an editor form there is no editor box; the grid then has no editor row, and the join
    // cannot load the editor's text.
    if (auto* f = platform::Forms::instance<core::Form1>())
        return f->rtb1;
    return nullptr;
}

// ---- the grid and the display order ----

void Runorder::rebuild(bool dropMissing)
{
    // The grid is not repainted and the list is disabled until both are rebuilt.
    MSFlexGrid1->setUpdatesEnabled(false);
    DisplayList->setEnabled(false);
    const platform::RichTextBox* editor = editorBox();
    // The editor row is offered only while the editor holds text.
    list.rebuild(scanScriptFiles(core::settings().RunOrderFolder), editor && editor->textLength() > 0, dropMissing);
    fillGrid();
    // Without dropMissing the order is unchanged, so its list rows are kept as they are.
    if (dropMissing)
        fillDisplayList();
    // fillGrid makes every row white, so the grey is put back afterwards.
    greyRows();
    MSFlexGrid1->setUpdatesEnabled(true);
    DisplayList->setEnabled(true);
    setStartVisibility();
}

void Runorder::fillGrid()
{
    MSFlexGrid1->clearContents();
    const auto& av = list.available();
    MSFlexGrid1->setRowCount(int(av.size()));
    for (int i = 0; i < int(av.size()); ++i)
        MSFlexGrid1->setItem(i, 0, gridItem(av[size_t(i)].text));
}

void Runorder::greyRows()
{
    // Every row is recomputed from the list, so this is correct after any change, whatever the
    // change was.
    for (int i = 0; i < MSFlexGrid1->rowCount(); ++i)
        if (QTableWidgetItem* item = MSFlexGrid1->item(i, 0))
            item->setBackground(list.isGrey(i) ? kGrey : kWhite);
}

void Runorder::fillDisplayList()
{
    DisplayList->clear();
    for (const ScriptEntry& e : list.order())
        DisplayList->addItem(e.text);
}

void Runorder::setStartVisibility() { StartButton->setVisible(list.startVisible()); }

void Runorder::RefreshButton_Click() { rebuild(true); }

void Runorder::AddOne(int gridRow)
{
    // list.add refuses a row out of range or one already in the order, so double-clicking a grey
    // row does nothing.
    if (!list.add(gridRow))
        return;
    if (QTableWidgetItem* item = MSFlexGrid1->item(gridRow, 0))
        item->setBackground(kGrey);
    DisplayList->addItem(list.order().back().text);
    setStartVisibility();
}

void Runorder::SelectAllButton_Click()
{
    // With nothing available there is nothing to add, and nothing is redrawn.
    if (list.available().empty())
        return;
    MSFlexGrid1->setUpdatesEnabled(false);
    DisplayList->setEnabled(false);
    // Only the entries appended by addAll are added to the list widget. For example, with 2 in the
    // order and 5 available, 2 of them already in it, rows 2 to 4 are appended.
    const int before = int(list.order().size());
    list.addAll();
    for (int i = before; i < int(list.order().size()); ++i)
        DisplayList->addItem(list.order()[size_t(i)].text);
    greyRows();
    setStartVisibility();
    MSFlexGrid1->setUpdatesEnabled(true);
    DisplayList->setEnabled(true);
}

void Runorder::RemoveOne()
{
    const int row = DisplayList->currentRow();
    // Works only on a current row that is also selected; the double-clicked entry is that row.
    if (row < 0 || !DisplayList->item(row) || !DisplayList->item(row)->isSelected())
        return;
    MSFlexGrid1->setUpdatesEnabled(false);
    DisplayList->setEnabled(false);
    // DisplayList mirrors the order, so the same index removes the same entry from both.
    list.remove(row);
    delete DisplayList->takeItem(row);
    greyRows();
    setStartVisibility();
    MSFlexGrid1->setUpdatesEnabled(true);
    DisplayList->setEnabled(true);
}

void Runorder::RemoveAllButton_Click()
{
    // An empty order leaves nothing to clear or redraw.
    if (!list.removeAll())
        return;
    DisplayList->setEnabled(false);
    DisplayList->clear();
    MSFlexGrid1->setUpdatesEnabled(false);
    greyRows();
    MSFlexGrid1->setUpdatesEnabled(true);
    DisplayList->setEnabled(true);
    setStartVisibility();
}

void Runorder::ExitButton_Click()
{
    // The joined text is dropped, and the segments are cleared only while MainBox is the published
    // box. Hiding keeps the window and its lists for the next showing.
    MainBox->setText(QString());
    if (core::run().MainBox == MainBox)
        core::run().RunOrderSegments.clear();
    hide();
}

// ---- drag reorder ----

int Runorder::rowAtY(int y) const { return core::ListRowAtY(DisplayList, float(y) * float(tppY())); }

// State 1 is the move cursor and state 2 the no-drop cursor. Each comes from an icon file in the
// program folder, or from Qt's cursor when the file does not load.
void Runorder::setDragIcon(int state)
{
    // The program folder's icons where they are, otherwise the desktop's own.
    const QString file =
        core::run().ProgramFolder + (state == 1 ? QStringLiteral("arrow.ico") : QStringLiteral("nodrop.ico"));
    const QPixmap pm(file);
    if (!pm.isNull())
        DisplayList->viewport()->setCursor(QCursor(pm));
    else
        DisplayList->viewport()->setCursor(state == 1 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    DragIconState = state;
}

void Runorder::DisplayList_MouseDown(int y)
{
    // Reordering needs at least two entries, so no drag starts with fewer.
    if (list.order().size() < 2)
        return;
    // The row under the press is the entry being dragged.
    DragCurrentRow = rowAtY(y);
    setDragIcon(1);
    dragging_ = true;
}

void Runorder::DisplayList_DragOver(int y)
{
    if (!dragging_)
        return;
    // Coming back from over a no-drop area restores the move cursor.
    if (DragIconState == 2)
        setDragIcon(1);
    DragTargetRow = rowAtY(y);
    // Held at the top edge, the list scrolls up a line per report and the
    // entry follows onto the new first visible row.
    if (DragMoveBusy == 0 && y * tppY() < 60 && DragTargetRow > 0) {
        DisplayList->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        DragTargetRow -= 1;
    }
    // DragMoveBusy is 1 while pumpEvents below can deliver another mouse move, so a nested report
    // does not move the entry a second time.
    if (DragTargetRow == DragCurrentRow || DragMoveBusy == 1)
        return;
    DragMoveBusy = 1;
    // The list changes first; the widget's item is then moved the same way, and the scroll
    // position is put back so the view does not jump.
    if (list.move(DragCurrentRow, DragTargetRow)) {
        const int top = DisplayList->verticalScrollBar()->value();
        QListWidgetItem* item = DisplayList->takeItem(DragCurrentRow);
        DisplayList->insertItem(DragTargetRow, item);
        DisplayList->setCurrentRow(DragTargetRow);
        DisplayList->verticalScrollBar()->setValue(top);
        DragCurrentRow = DragTargetRow;
    }
    // Lets the moved row repaint during the drag.
    platform::pumpEvents();
    DragMoveBusy = 0;
}

void Runorder::NoDropOver()
{
    // The cursor is set only when it changes.
    if (dragging_ && DragIconState != 2)
        setDragIcon(2);
}

void Runorder::endDrag()
{
    dragging_ = false;
    // Restores the viewport's normal cursor.
    DisplayList->viewport()->unsetCursor();
}

bool Runorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != DisplayList->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton)
            DisplayList_MouseDown(int(m->position().y()));
        return false;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            return false;
        // The list keeps the pointer while the button is held: find what the
        // pointer is over from the window's point of view.
        auto* m = static_cast<QMouseEvent*>(event);
        const QPoint inList = m->position().toPoint();
        const QPoint inWindow = DisplayList->viewport()->mapTo(this, inList);
        // Inside the viewport, the pointer reorders. Over the list's header label, or over bare
        // window background, it shows the no-drop cursor. Over any other control, the cursor stays
        // as it is.
        if (DisplayList->viewport()->rect().contains(inList))
            DisplayList_DragOver(inList.y());
        else if (Label12->geometry().contains(inWindow) || (rect().contains(inWindow) && !childAt(inWindow)))
            NoDropOver();
        // Consumed while dragging, so the list does not also drag its selection.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Returns false so the list still sees the release.
        if (dragging_)
            endDrag();
        return false;
    default: return false;
    }
}

// ---- the folder panel ----

bool Runorder::panelOpen() const { return DirectoryPicture->isVisible(); }

void Runorder::parkPanel()
{
    // Moved to y of at least 520, with a height of at least 1, and hidden until
    // SelectDirectory_Click shows it again.
    DirectoryPicture->setGeometry(0, std::max(520, height()), width(), std::max(1, height() - SelectDirectory->y()));
    DirectoryPicture->hide();
}

// Label11 always ends with "/". CB1 saves its text as the chosen folder.
void Runorder::showLabel11(const QString& path) { Label11->setText(withSlash(path)); }

void Runorder::SelectDirectory_Click()
{
    const core::Settings& s = core::settings();
    // The panel covers the window from the folder button down, above the grid and lists.
    DirectoryPicture->setGeometry(0, SelectDirectory->y(), width(), height() - SelectDirectory->y());
    DirectoryPicture->show();
    DirectoryPicture->raise();
    // Kept so that CB2 can put the folder back.
    SavedRunOrderFolder = s.RunOrderFolder;

    // placesSource, when set, supplies the places instead of the current user's.
    places = placesSource ? placesSource() : currentUserPlaces();
    // The places list the home folder first.
    const QString home = places.isEmpty() ? QDir::homePath() : places.first().path;
    // May create the default Scripts folder; falls back to home when it cannot.
    const QString folder = openingFolder(s.RunOrderFolder, core::run().ProgramFolder, home);
    showLabel11(folder);
    {
        // Drive1 emits nothing while it is refilled, so Drive1_Change runs once, explicitly, after
        // the index is set.
        const QSignalBlocker quiet(Drive1);
        Drive1->clear();
        for (const Place& p : places)
            Drive1->addItem(p.label == p.path ? p.path : p.label + QStringLiteral("  ") + p.path);
        // The opening folder's place is used, else the program folder's. With neither, the index
        // is -1, and Drive1_Change then falls back to the program folder.
        int at = placeOf(places, folder);
        if (at < 0)
            at = placeOf(places, core::run().ProgramFolder);
        Drive1->setCurrentIndex(at);
    }
    Drive1_Change();
    // setPath fails for a folder outside the chosen place or one that is not a folder; the tree
    // then opens on the program folder.
    if (!Dir1->setPath(folder))
        backToProgramFolder();
    showLabel11(Dir1->path());
}

void Runorder::backToProgramFolder()
{
    const QString program = core::run().ProgramFolder;
    // When a place holds the program folder, Drive1 and the tree move there first. Otherwise
    // setPath works only if the current root already holds it.
    const int home = placeOf(places, program);
    if (home >= 0) {
        const QSignalBlocker quiet(Drive1);
        Drive1->setCurrentIndex(home);
        Dir1->setRoot(places[home].path);
    }
    Dir1->setPath(program);
}

void Runorder::Drive1_Change()
{
    const int at = Drive1->currentIndex();
    // False for index -1, or for a place that is no longer a folder.
    const bool ok = at >= 0 && at < places.size() && Dir1->setRoot(places[at].path);
    if (!ok)
        backToProgramFolder(); // a place that is gone (media taken out)
    showLabel11(Dir1->path());
}

void Runorder::Dir1_Change() { showLabel11(Dir1->path()); }

// Saves the folder shown in Label11, then refreshes with dropMissing, so order entries not found
// in the new folder are removed.
void Runorder::CB1_Click()
{
    parkPanel();
    core::Settings& s = core::settings();
    s.RunOrderFolder = withSlash(Label11->text());
    SelectDirectory->settx(s.RunOrderFolder);
    RefreshButton_Click();
}

// Leaves the folder as it was when the panel opened.
void Runorder::CB2_Click()
{
    parkPanel();
    core::settings().RunOrderFolder = SavedRunOrderFolder;
}

// ---- start ----

void Runorder::StartRunOrder()
{
    // starting_ covers a Start that arrives while the run started here is still on the stack;
    // busy() and DisplayOpen cover other busy states.
    core::RunValues& rv = core::run();
    // One run at a time: a Start that arrives while a run is on the stack
    // (its loop pumps events) is ignored.
    if (starting_ || busy() > 0 || rv.DisplayOpen == 1)
        return;
    BusyGuard guard(this);
    // starting_ stays true until the function returns by any path.
    struct Flag {
        bool& f;
        explicit Flag(bool& b) : f(b) { f = true; }
        ~Flag() { f = false; }
    } running(starting_);

    if (list.order().empty()) {
        platform::Dialogs::message(
            this, QStringLiteral("Empty Run Order"),
            QStringLiteral("There Are No Scripts In The Display Order.  Add Scripts Before Starting."),
            platform::Dialogs::Icon::Information);
        return;
    }
    const core::Settings& s = core::settings();
    platform::RichTextBox* editor = editorBox();
    // With the editor's width and zoom MainBox breaks its lines as the editor
    // does, from the join on: the join measures the text as the display
    // will lay it out.
    if (editor) {
        // Only the width is taken from the editor; the height stays as MainBox has it.
        MainBox->resize(editor->width(), MainBox->height());
        MainBox->setBackColor(editor->BackColor());
    }
    // For example, a LayoutScaleX of 1.25 gives 12.5, which rounds half-even to 12, so setZoom
    // gets 12 and 10.
    MainBox->setZoom(roundHalfEven(rv.LayoutScaleX * 10.0), 10);
    const JoinOutcome joined = joinRunOrder(
        list.order(), s.RunOrderFolder, editor, *WorkBox, *MainBox, [this](const ScriptEntry& e, LeftOut why) {
            const bool tall = why == LeftOut::TooTall;
            const QString text =
                tall ? QStringLiteral("The Script %1 Is Too Long To Join: The Run Order Would Be Taller Than The "
                                      "Display Can Show.  Start The Run Order Without It?")
                     : QStringLiteral("The Script %1 Could Not Be Loaded.  Start The Run Order Without It?");
            return platform::Dialogs::message(
                       this, tall ? QStringLiteral("Script Too Long") : QStringLiteral("Could Not Load File"),
                       text.arg(e.text), platform::Dialogs::Icon::Warning,
                       platform::Dialogs::Buttons::YesNo) == platform::Dialogs::Yes;
        });
    // Stopped by the operator: nothing is published and the window stays as it is.
    if (joined.stopped)
        return;

    // Handed over: the text the display copies is exactly MainBox's.
    rv.ScriptRtf = joined.rtf;

    // Every script was empty or left out.
    if (MainBox->textLength() == 0) {
        platform::Dialogs::message(this, QStringLiteral("Empty Run Order"),
                                   QStringLiteral("The Scripts In The Display Order Hold No Text."),
                                   platform::Dialogs::Icon::Information);
        return;
    }

    const QByteArray display = core::ChooseRunOrderDisplay(int(double(s.DisplayConfiguration)), s.TimedDisplay);
    if (display.isEmpty())
        return; // a configuration that starts no display
    // A display name with no registered factory cannot be loaded.
    if (!platform::Forms::hasFactory(display)) {
        platform::Dialogs::message(
            this, QStringLiteral("Display Not Available"),
            QStringLiteral("The Run-Order Display For This Display Configuration Is Not Available."),
            platform::Dialogs::Icon::Warning);
        return;
    }

    // Published for the display. ExitButton_Click and the destructor clear these again while this
    // MainBox is the published one.
    rv.MainBox = MainBox;
    rv.RunOrderSegments = joined.segments;
    // A run order starts at the top of its own text, whatever the editor's
    // caret line is.
    rv.RunStartMode = 0;
    rv.StartLine = 0;
    rv.DisplayStartLine = 0;

    // From here every way back restores what a run changes.
    struct RunScope {
        // When smoothing type 2 is on, it is turned off for the run. The destructor turns it back
        // on, and clears the run flags, on every way out of the block.
        core::ClsAppearanceEffects effects;
        bool clearType = false;
        RunScope()
        {
            core::RunValues& r = core::run();
            r.SuppressEditorEvents = 1;
            r.DisplayOpen = 1;
            clearType = effects.FontSmoothingType() == 2;
            if (clearType) {
                effects.setFontSmoothingType(0);
                effects.setFontSmoothing(false);
            }
        }
        ~RunScope()
        {
            if (clearType) {
                effects.setFontSmoothing(true);
                effects.setFontSmoothingType(2);
            }
            core::RunValues& r = core::run();
            r.SuppressEditorEvents = 0;
            r.DisplayOpen = 0;
            r.DisplayCommand = 0;
        }
    };
    {
        // The scope ends as soon as load returns, so the flags and font smoothing are restored
        // before the editor and this window are shown again.
        RunScope scope;
        // The display puts this window away itself once it has its screens:
        // while it says that monitor 2 is missing, this window stays up.
        platform::Forms::unload(display);
        platform::Forms::load(display);
    }

    // The display showed the editor again at its end; then this window comes
    // back with its display order, once, not nested in the display.
    if (auto* f = platform::Forms::instance<core::Form1>(); f && !f->isVisible())
        f->show();
    // Shown again with its display order as it was before the run.
    show();
    // The keyboard comes back here, also where the window manager gives a
    // window shown again no focus, so the next run can be started from it.
    platform::askForKeyboard(this);
}

} // namespace runorder
