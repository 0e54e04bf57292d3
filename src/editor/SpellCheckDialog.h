#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;

namespace platform {
class CB;
}

namespace editor {

class SpellCheckSession;

// The spell checker's own dialog: shows each misspelt word with Hunspell's
// suggestions and applies Ignore, Ignore All, Change, Change All or Cancel.
// run() is modal and pumps events while it waits, like the program's other
// modal waits.
class SpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit SpellCheckDialog(SpellCheckSession& session, QWidget* parent = nullptr);

    enum Action { None, Ignore, IgnoreAll, Change, ChangeAll, Cancel };
    // Walks the session to its end or until Cancel. Returns true when it ran
    // to the end.
    bool run();

    QLineEdit* NotInDictionary = nullptr;
    QLineEdit* ChangeTo = nullptr;
    QListWidget* Suggestions = nullptr;
    platform::CB* IgnoreButton = nullptr;
    platform::CB* IgnoreAllButton = nullptr;
    platform::CB* ChangeButton = nullptr;
    platform::CB* ChangeAllButton = nullptr;
    platform::CB* CancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    SpellCheckSession& session_;
    Action action_ = None;
};

} // namespace editor
