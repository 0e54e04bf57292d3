/*
 * Shows one misspelt word at a time from a SpellCheckSession and turns the user's answer into a
 * call on that session. Buttons, Enter, Escape and closing only record an Action in action_; run()
 * is the loop that asks the session for the next word, fills the three fields, pumps events until
 * action_ changes or the dialog is hidden, and then applies the action. Cancel, or the dialog
 * becoming hidden with no action, ends the walk early and suppresses the completion message.
 */
#include "editor/SpellCheckDialog.h"

#include "editor/SpellChecker.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace editor {

SpellCheckDialog::SpellCheckDialog(SpellCheckSession& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(QStringLiteral("Spelling"));
    setWindowModality(Qt::ApplicationModal);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Not In Dictionary:"), this), 0, 0);
    NotInDictionary = new QLineEdit(this);
    NotInDictionary->setReadOnly(true);
    grid->addWidget(NotInDictionary, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Change To:"), this), 1, 0);
    ChangeTo = new QLineEdit(this);
    grid->addWidget(ChangeTo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Suggestions:"), this), 2, 0, Qt::AlignTop);
    Suggestions = new QListWidget(this);
    grid->addWidget(Suggestions, 2, 1);
    // Choosing a suggestion copies it into ChangeTo, the text that Change and Change All apply.
    connect(Suggestions, &QListWidget::currentTextChanged, ChangeTo, &QLineEdit::setText);

    auto* buttons = new QVBoxLayout;
    auto make = [&](const QString& caption, Action a) {
        auto* b = new platform::CB(this);
        b->settx(caption);
        b->setMinimumSize(110, 28);
        // A click only records its action; run() carries it out after its wait loop sees the
        // change.
        connect(b, &platform::CB::Click, this, [this, a] { action_ = a; });
        buttons->addWidget(b);
        return b;
    };
    IgnoreButton = make(QStringLiteral("Ignore"), Ignore);
    IgnoreAllButton = make(QStringLiteral("Ignore All"), IgnoreAll);
    ChangeButton = make(QStringLiteral("Change"), Change);
    ChangeAllButton = make(QStringLiteral("Change All"), ChangeAll);
    CancelButton = make(QStringLiteral("Cancel"), Cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
}

// Neither key reaches QDialog, so Escape does not reject the dialog and Enter does not press a
// default button; Enter applies Change with whatever ChangeTo holds.
void SpellCheckDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        action_ = Cancel;
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        action_ = Change;
        return;
    }
    QDialog::keyPressEvent(e);
}

// Ignoring the close keeps the dialog shown, so run() sees Cancel and finishes the walk itself.
void SpellCheckDialog::closeEvent(QCloseEvent* e)
{
    action_ = Cancel;
    e->ignore();
}

bool SpellCheckDialog::run()
{
    show();
    bool completed = true;
    while (session_.next()) {
        NotInDictionary->setText(session_.current().text);
        Suggestions->clear();
        const QStringList sugg = session_.suggestions();
        Suggestions->addItems(sugg);
        // With no suggestions ChangeTo holds the word itself, so Change without editing writes the
        // same text back.
        ChangeTo->setText(sugg.isEmpty() ? session_.current().text : sugg.first());
        if (!sugg.isEmpty())
            Suggestions->setCurrentRow(0);
        // Reset before each wait so the previous word's answer does not carry over.
        action_ = None;
        // Polls with 5 ms sleeps while no answer has come; if the dialog is hidden by other means
        // the loop exits with None.
        while (action_ == None && isVisible()) {
            platform::pumpEvents();
            if (action_ == None)
                platform::clock().sleepMicros(5000);
        }
        const QString replacement = ChangeTo->text();
        // None here means the dialog was hidden without an answer, which is treated like Cancel.
        if (action_ == Cancel || action_ == None) {
            completed = false;
            break;
        }
        switch (action_) {
        // Ignore needs no work: the session has already moved its position past this word.
        case Ignore: session_.ignore(); break;
        case IgnoreAll: session_.ignoreAll(); break;
        case Change: session_.change(replacement); break;
        case ChangeAll: session_.changeAll(replacement); break;
        default: break;
        }
    }
    hide();
    // The completion message appears only when the session ran out of words.
    if (completed)
        platform::Dialogs::message(parentWidget(), QStringLiteral("Spelling"),
                                   QStringLiteral("The spelling check is complete."),
                                   platform::Dialogs::Icon::Information);
    return completed;
}

} // namespace editor
