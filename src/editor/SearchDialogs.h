#pragma once
#include "platform/Forms.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;

namespace platform {
class CB;
class Picture;
}

namespace editor {

// What the editor's find and replace dialogs share with the display's find:
// the prompt panel, the search text box, the animated magnifying glass, the
// 1.2 s hold of "No More Matches." and the button protocol through
// SearchRequestText, SearchAction and DialogDone.
class SearchDialog : public QDialog, public platform::FormBase {
    Q_OBJECT
public:
    explicit SearchDialog(const QString& prompt, QWidget* parent = nullptr);
    void formLoad() override;

    static const QString NoMoreMatches; // "No More Matches."

    // Shows the dialog modally: returns once a button has set DialogDone to
    // 1 and the dialog has hidden itself.
    void showModal();

    QLabel* Label1 = nullptr;              // prompt or message
    QLineEdit* Text1 = nullptr;            // search text
    platform::Picture* Picture1 = nullptr; // animated icon
    QWidget* Picture3 = nullptr;           // panel of Label1
    QImage Picture2;                       // filmstrip: 28 frames, 44 px apart
    int SearchHoldActive = 0;

    QString prompt() const { return prompt_; }

protected:
    // A search button: searchAction; exit: the Exit button.
    void buttonPressed(int searchAction, bool exit);
    // The key for Enter.
    virtual void enterPressed() = 0;
    virtual void exitPressed() = 0;
    // Run after each full cycle of the icon animation.
    virtual void afterCycle() {}
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    platform::CB* makeButton(const char* name, const QString& caption, QRect geometry);

private:
    void drawFrame(int k);
    QString prompt_;
};

// The editor's find dialog.
class Form18 : public SearchDialog {
    Q_OBJECT
public:
    explicit Form18(QWidget* parent = nullptr);
    void formLoad() override;
    platform::CB* FindFirst = nullptr;
    platform::CB* FindNext = nullptr;
    platform::CB* FindPrevious = nullptr;
    platform::CB* ExitButton = nullptr;

protected:
    void enterPressed() override;
    void exitPressed() override;
};

// The editor's replace dialog.
class Form19 : public SearchDialog {
    Q_OBJECT
public:
    explicit Form19(QWidget* parent = nullptr);
    void formLoad() override;
    QLineEdit* Text2 = nullptr; // the replacement; keeps its text between showings
    QLabel* Label3 = nullptr;   // "Replace"
    QLabel* Label4 = nullptr;   // "With"
    platform::CB* Replace = nullptr;
    platform::CB* ReplaceAll = nullptr;
    platform::CB* ExitButton = nullptr;

protected:
    void enterPressed() override;
    void exitPressed() override;
    void afterCycle() override;
};

} // namespace editor
