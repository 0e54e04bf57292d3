#pragma once
#include "platform/Forms.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

class QComboBox;
class QFontComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QLineEdit;
class QCloseEvent;
class QPaintEvent;
class QMouseEvent;

namespace platform {
class RichTextBox;
class CB;
class Picture;
class FlatScrollBar;
} // namespace platform

namespace core {

// The editor window: the program's main window. Its load prepares the
// settings, lays the window out for the primary screen and shows it; its
// close is the program's exit. Other subsystems attach to its controls from
// their Form1LoadHooks (see core/Services.h).
class Form1 : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // ---- controls ----
    // Colour buttons: screen colour, text colour, text back colour.
    std::array<platform::CB*, 8> SC{};
    std::array<platform::CB*, 8> TC{};
    std::array<platform::CB*, 8> TB{};
    platform::CB *SC1 = nullptr, *SC2 = nullptr, *SC3 = nullptr, *SC4 = nullptr, *SC5 = nullptr, *SC6 = nullptr,
                 *SC7 = nullptr, *SC8 = nullptr;
    platform::CB *TC1 = nullptr, *TC2 = nullptr, *TC3 = nullptr, *TC4 = nullptr, *TC5 = nullptr, *TC6 = nullptr,
                 *TC7 = nullptr, *TC8 = nullptr;
    platform::CB *TB1 = nullptr, *TB2 = nullptr, *TB3 = nullptr, *TB4 = nullptr, *TB5 = nullptr, *TB6 = nullptr,
                 *TB7 = nullptr, *TB8 = nullptr;

    // Command buttons.
    platform::CB* ShortCutsButton = nullptr;
    platform::CB* FindButton = nullptr;
    platform::CB* ReplaceButton = nullptr;
    platform::CB* Spelling = nullptr;
    platform::CB* PrintButton = nullptr;
    platform::CB* SetupButton = nullptr;
    platform::CB* RunOrderButton = nullptr;
    platform::CB* StartButton = nullptr;
    platform::CB* LoadText = nullptr;
    platform::CB* SaveText = nullptr;
    platform::CB* RecentFiles = nullptr;
    platform::CB* ClearText = nullptr;
    platform::CB* InsertBookMark = nullptr;
    platform::CB* BookMarkUp = nullptr;
    platform::CB* BookMarkDown = nullptr;
    platform::CB* SectionBreak = nullptr;
    platform::CB* StoryBreak = nullptr;
    platform::CB* Undo = nullptr;
    platform::CB* Redo = nullptr;
    platform::CB* SelectAll = nullptr;
    platform::CB* Cut = nullptr;
    platform::CB* Copy = nullptr;
    platform::CB* Paste = nullptr;
    platform::CB* BoldButton = nullptr;
    platform::CB* ItalicButton = nullptr;
    platform::CB* UnderLineButton = nullptr;
    platform::CB* StrikeThruButton = nullptr;
    platform::CB* LeftAlign = nullptr;
    platform::CB* Centered = nullptr;
    platform::CB* RightAlign = nullptr;
    platform::CB* AllCaps = nullptr;
    platform::CB* AllLC = nullptr;
    platform::CB* ExitButton = nullptr;

    // The script editor and its hidden helpers.
    platform::RichTextBox* rtb1 = nullptr;
    platform::RichTextBox* rtb2 = nullptr;
    platform::RichTextBox* RTB3 = nullptr;

    // Width slider: 160 widest text, larger values narrower (left end 320).
    platform::FlatScrollBar* HScroll1 = nullptr;
    QFontComboBox* Combo1 = nullptr; // font name list
    QComboBox* Combo2 = nullptr;     // font size list "8".."48"

    QLabel* Label13 = nullptr; // "Screen Color"
    QLabel* Label11 = nullptr; // "Text Color"
    QLabel* Label20 = nullptr; // "Text Back Color"
    QLabel* Label17 = nullptr; // "Prompter Settings:"
    QLabel* Label6 = nullptr;  // read-out names
    QLabel* Label18 = nullptr; // read-out values
    QLabel* Label14 = nullptr; // "Min"
    QLabel* Label15 = nullptr; // "Max"
    QLabel* Label12 = nullptr; // "Editor / Prompter Width"
    QFrame* Frame1 = nullptr;  // thin rule along the top

    // Hidden auxiliaries.
    platform::Picture* Picture1 = nullptr; // text measuring
    platform::Picture* TX1 = nullptr;
    platform::Picture* PrintBox = nullptr;
    QLineEdit* Text1 = nullptr;
    QListWidget* FileList = nullptr; // the recent-files drop list

    // Every CB of the window in the order of the low-colour style step
    // (the 56 that get it), then RecentFiles last.
    std::vector<platform::CB*> allButtons() const;

    // ---- state ----
    int ScriptChanged = 0;
    int SaveFailed = 0;
    // The undo manager; the editor creates and owns it (parented to Form1).
    QObject* UndoRTB = nullptr;
    // The spell checker object; filled by the editor's load hook.
    QObject* SpellChecker = nullptr;

    // ---- routines ----
    void formLoad() override;
    bool formQueryUnload() override;
    void formUnload() override;

    void LayoutMainWindow();
    void SetMainWindowTooltips();
    void drawme();
    void BuildSettingsReadout();
    void CheckSecondMonitor();
    void StartFromEditor();
    void StartPrompting();
    // Called by a display whose text-size change altered the script.
    void markScriptChanged() { ScriptChanged = 1; }
    // The program's exit (the Exit button and closing the window): asks the
    // exit question where needed, writes the settings, saves on Yes and
    // unloads every window. Returns false when the program stays open.
    // Static because Form1 itself is destroyed on the way; handlers of Form1
    // post it to the event loop instead of calling it from inside Form1.
    static bool requestExit();

    // The persistent drawing of the window (the shadows).
    QImage& surface() { return surface_; }
    // Sets the editor's zoom from LayoutScaleX (x10 rounded half to even).
    void applyEditorZoom();

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A click on the window outside its controls gives the editor the focus.
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void createControls();
    void paintColourButtons();
    void setSliderRightEnd(int v);
    void applyTextWidth();
    QImage surface_;
};

// Tells the operator that a file the exit writes (the settings, the recent
// list) could not be written, with the system's reason; the exit goes on.
void tellExitWriteFailed(QWidget* parent, const QString& what, const QString& path, const QString& error);

// Registers the core's windows by name (Form1, Form2, Form11, Form17, Form31)
// so that other libraries can load them through platform::Forms.
void install();

} // namespace core
