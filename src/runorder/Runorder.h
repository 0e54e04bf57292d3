#pragma once
#include "platform/Forms.h"
#include "runorder/Places.h"
#include "runorder/RunOrderList.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace platform {
class CB;
class RichTextBox;
} // namespace platform

namespace runorder {

class FolderTree;

// The run-order window: the operator picks a folder of scripts, builds a
// display order from them (and the editor's text) and prompts it as one
// joined text. Created on its first showing, then only hidden and shown; the
// display order lasts, unsaved, until the program ends.
//
// A run never nests: Start hides the window, runs the chosen display to its
// end and then shows the window again, from the same handler.
class Runorder : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Runorder(QWidget* parent = nullptr);
    ~Runorder() override;

    // ---- controls (places in twips, see the constructor) ----
    QLabel* Label1 = nullptr;                // "Run-Order Selection"
    platform::CB* SelectDirectory = nullptr; // shows RunOrderFolder; opens the folder panel
    QLabel* Label3 = nullptr;                // "Available Scripts"
    QLabel* Label4 = nullptr;                // "Display Order"
    QLabel* Label14 = nullptr;               // column header of the grid
    QLabel* Label12 = nullptr;               // column header of the display order
    QTableWidget* MSFlexGrid1 = nullptr;     // the available scripts, one column
    QListWidget* DisplayList = nullptr;      // the display order
    platform::CB* SelectAllButton = nullptr; // ">>"
    platform::CB* RemoveAllButton = nullptr; // "<<"
    platform::CB* RefreshButton = nullptr;
    platform::CB* StartButton = nullptr;
    platform::CB* ExitButton = nullptr;
    platform::RichTextBox* MainBox = nullptr; // hidden: the joined run order, read by the displays
    platform::RichTextBox* WorkBox = nullptr; // hidden: one script at a time while joining

    // The folder panel and its controls.
    QWidget* DirectoryPicture = nullptr;
    QLabel* Label5 = nullptr;    // "Select A Run-Order Directory"
    QComboBox* Drive1 = nullptr; // the places (home, root, mounted media)
    FolderTree* Dir1 = nullptr;  // the folders of the chosen place
    platform::CB* CB1 = nullptr; // "Save"
    platform::CB* CB2 = nullptr; // "Exit"
    QLabel* Label9 = nullptr;    // "Selected Directory:"
    QLabel* Label11 = nullptr;   // the folder Save takes, ending with "/"

    // ---- state ----
    RunOrderList list;
    QString SavedRunOrderFolder; // RunOrderFolder when the panel was opened
    // Drag state of the display order: 1 arrow icon, 2 no-drop icon.
    int DragIconState = 0;
    int DragCurrentRow = 0;
    int DragTargetRow = 0;
    int DragMoveBusy = 0;
    bool dragging() const { return dragging_; }

    // ---- handlers ----
    void formLoad() override;
    bool formQueryUnload() override;
    // Runs on every showing: resets the shared run values and rebuilds the
    // grid, keeping the display order.
    void Activate();
    void RefreshButton_Click();
    void AddOne(int gridRow);     // double click on the grid
    void SelectAllButton_Click(); // ">>"
    void RemoveOne();             // double click on the display order
    void RemoveAllButton_Click(); // "<<"
    void ExitButton_Click();
    // Joins the display order into MainBox and runs the chosen display; the
    // window is shown again when the display returns.
    void StartRunOrder();

    // The folder panel.
    void SelectDirectory_Click();
    void Drive1_Change();
    void Dir1_Change();
    void CB1_Click(); // Save
    void CB2_Click(); // Exit
    bool panelOpen() const;
    // The places offered by Drive1, read at every opening of the panel from
    // placesSource (the user's places unless a test puts others there).
    QList<Place> places;
    std::function<QList<Place>()> placesSource;

    // Drag reorder, as the display order's mouse events drive it (y in
    // pixels from the top of the list's item area).
    void DisplayList_MouseDown(int y);
    void DisplayList_DragOver(int y);
    void NoDropOver();
    void endDrag();

    // The editor's text box (rtb1 of the editor window), or null.
    static platform::RichTextBox* editorBox();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createPanel();
    void parkPanel();
    void rebuild(bool dropMissing);
    void fillGrid();
    void greyRows();
    void fillDisplayList();
    void setStartVisibility();
    void showLabel11(const QString& path);
    // The folder panel on the program folder and the place that holds it.
    void backToProgramFolder();
    void setDragIcon(int state);
    int rowAtY(int y) const;
    bool dragging_ = false;
    bool starting_ = false;
};

} // namespace runorder
