#pragma once
#include "display/DisplayEngine.h"
#include "platform/Forms.h"

#include <QList>
#include <QWidget>
#include <vector>

class QLabel;

namespace platform {
class CB;
class RichTextBox;
}

namespace display {

// The frame every prompter display window shares. Its load carries out one
// whole prompter run in stages:
//
//   SetUp()            monitors, talent window, control strip, text area
//   PreparationPass()  font fit, the scaled copy into rtb2, Form23
//   Placement()        placement on the screen (first pass), start line
//   firstScreen()      the first screenful and the speed table
//   runLoop()          the run, until Esc/Exit or a text-size change
//   EndOfRun()         clocks, bookmark question, StopLine, return
//
// A text-size change inside the run loops back to the preparation pass.
// The base builds the controls the engine draws into (the standard layout);
// a window is a thin shell that sets its profile and overrides the hooks
// below where it differs. Every hook has the standard display's behaviour
// as its default.
class DisplayWindow : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    // `kind`: the display kind (see DisplayKind.h) that fills engine.profile.
    explicit DisplayWindow(int kind, QWidget* parent = nullptr);
    ~DisplayWindow() override;

    void formLoad() override;

    DisplayEngine engine;
    platform::CB* Command3 = nullptr; // Exit

    // ---- the stages of the run (public so each can be driven alone) ----
    // Set-up and layout. False when a monitor the window needs is missing
    // (the message was shown; go to the end of the run).
    bool SetUp();
    // Font fit, the scaled copy into rtb2 and the preparation window.
    void PreparationPass();
    // Placement, talent layout and the start line (every pass).
    void Placement();
    // Clocks, the bookmark question, StopLine, cursor and talent release,
    // return to the window the run started from.
    void EndOfRun();

    // The width ratio of the last preparation pass's font fit.
    double WidthRatio = 0;

    // Where the text area goes for the given monitor sizes (W1 x H1 is
    // monitor 1, W2 x H2 monitor 2). Sets engine.layout.TextColumnLeft.
    virtual QRect textAreaRect(int W1, int H1, int W2, int H2) const;

protected:
    // ---- hooks ----
    enum class Talent { None, Plain, Mirrored };

    // The script the run shows: the editor's rtb1 (default) or the run
    // order's script.
    virtual platform::RichTextBox* scriptSource() const;
    // The kind handed to the preparation (default: the profile's kind).
    virtual int preparingKind() const { return engine.profile.kind; }
    // Whether each pass writes the source's RTF back into it before the fit.
    // Never for the editor: the operator's script must stay exactly as it
    // is, and RTF does not carry all of it (control characters).
    virtual bool reReadSource() const { return false; }
    // The talent window the run uses on monitor 2 (default: none). A window
    // with one needs monitor 2 and refuses to start without it.
    virtual Talent talentWindow() const { return Talent::None; }
    // Places the control strip (clocks, speed bar, indicators, arrow
    // up-down, Exit) for the screen; default: the standard strip.
    virtual void layoutControlStrip();
    // Places the position bar and the cue-arrow strip beside the text area
    // (first pass); default: bar on the right, 40-pixel strip on the left.
    virtual void placeAroundTextArea(const QRect& area);
    // How far full screen at load moves the text area and cue strip
    // (default: the profile's, as the full-screen key moves them).
    virtual QPoint fullScreenShift() const { return engine.profile.fullScreenShift(); }
    // The windows hidden while the display runs (default: the editor).
    virtual QList<QWidget*> windowsHiddenDuringRun() const;
    // Shows what the run returns to (default: the editor window), painted
    // and with the keyboard; the display is still up while it runs.
    virtual void returnFromRun();
    // Whether the end of the run hands back and hides this window before it
    // unloads the talent windows (default: after).
    virtual bool hidesBeforeTalentUnload() const { return false; }
    // Asks whether the bookmarks added during the run go into the script;
    // default: a Yes/No message box.
    virtual bool askAddBookmarks(int count);
    // Where accepted bookmarks are written (default: the script source).
    virtual platform::RichTextBox* bookmarkTarget() const { return engine.rtb1; }
    // The places in bookmarkTarget() of marks at these character positions
    // of the script source, -1 for a mark that has no place there (default:
    // the same positions).
    virtual std::vector<int> bookmarkPlaces(const std::vector<int>& sourceChars) const { return sourceChars; }
    // Tells the operator that `count` accepted marks had no place in the
    // target (default: nothing; every mark has one).
    virtual void bookmarksNotKept(int /*count*/) {}
    // The first screen of a pass (default: the engine's).
    virtual void firstScreen();
    // The run itself (default: the untimed run loop).
    virtual RunExit runLoop();

    bool eventFilter(QObject* o, QEvent* e) override;

    // A label of the control strip: bold Arial of the given size.
    static QLabel* boldLabel(QWidget* parent, const char* name, int points, Qt::Alignment align);

    // The editor window, when loaded.
    QWidget* editorWindow() const;
    int configuration() const;

private:
    void buildControls();
    void drawIndicators();
    void placeTalentLayout();
    void confineCursorToTextArea();

    int W1_ = 0, H1_ = 0, W2_ = 0, H2_ = 0;
};

} // namespace display
