#pragma once
#include <QDialog>

#include "platform/Forms.h"

class QLabel;
class QLineEdit;

namespace platform {
class CB;
class Picture;
}

namespace display {

class DisplayEngine;

// The display's find dialog. The caller sets DialogDone to 0 and calls
// showModal(); it returns once a button (or Enter / Esc) set the search
// values (SearchRequestText, SearchAction) and DialogDone to 1. To report a
// failed search the caller puts "No More Matches." into Label1 before the
// next showing, which then holds the message for 1.2 s.
class Form14 : public QDialog, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form14(QWidget* parent = nullptr);
    void formLoad() override;

    void showModal();

    static QString promptText();
    static QString noMoreMatchesText() { return QStringLiteral("No More Matches."); }

    platform::Picture* Picture1 = nullptr; // animated icon
    QWidget* Picture3 = nullptr;           // panel holding Label1
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    platform::CB* FindNext = nullptr;
    platform::CB* FindPrevious = nullptr;
    platform::CB* ExitButton = nullptr;
    int SearchHoldActive = 0;

    void findNextClick();
    void findPreviousClick();
    void exitClick();

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    void buttonPressed(const QString& text, int action, bool setAction);
    void drawFrame(int k);
};

// F: the find dialog of a standing display; searches until the dialog is
// left, then redraws from the position bar.
void DisplayFind(DisplayEngine& e);
// F3: the last search again from the line drawn last, without the dialog.
void DisplayFindAgain(DisplayEngine& e);
// One search in the script source from its selection; on a match the
// display moves to the match's line. Return whether a match was found.
bool FindNextInScript(DisplayEngine& e);
bool FindPreviousInScript(DisplayEngine& e);

} // namespace display
