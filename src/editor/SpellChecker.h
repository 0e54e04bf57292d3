#pragma once
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Hunspell;
class QWidget;

#include "platform/RichTextBox.h"

namespace editor {

// The editor's dictionary provider: Hunspell with a dictionary installed in
// one of the standard folders.
class SpellChecker : public QObject {
    Q_OBJECT
public:
    explicit SpellChecker(QObject* parent = nullptr);
    ~SpellChecker() override;

    // Folders searched for <language>.aff/.dic, in order.
    static QStringList dictionaryFolders();
    // Finds and loads a dictionary: the system locale's, then en_US, en_GB,
    // then any installed one. `folders` overrides the standard folders.
    bool load(const QStringList& folders = dictionaryFolders());
    // Loads one .aff/.dic pair; false when either is missing or unusable.
    bool loadFiles(const QString& affPath, const QString& dicPath);
    bool isLoaded() const { return bool(hunspell_); }
    QString dictionaryPath() const { return dicPath_; }

    bool isCorrect(const QString& word) const;
    QStringList suggestions(const QString& word) const;

    // The control to check. Fails (false) while no dictionary is loaded.
    bool setControl(platform::RichTextBox* rtb);
    platform::RichTextBox* control() const { return control_; }
    // Checks the control's selection, or all its text when nothing is
    // selected, in the checker's own dialog. fromStart checks from the start
    // of the text instead of from the selection.
    void Check(bool fromStart);

    struct Word {
        int pos = 0;
        int len = 0;
        QString text;
    };
    // The words of text[start, end): runs of letters, with inner apostrophes.
    static std::vector<Word> words(const QString& text, int start, int end);

private:
    QByteArray encode(const QString& s) const;
    QString decode(const std::string& s) const;

    std::unique_ptr<Hunspell> hunspell_;
    QString dicPath_;
    QString encoding_;
    QPointer<platform::RichTextBox> control_;
};

// One run of the spell check over a range of the control: finds each
// misspelt word in turn and selects it, and applies the user's answer.
class SpellCheckSession {
public:
    SpellCheckSession(SpellChecker& checker, platform::RichTextBox* rtb, int start, int end);

    // Finds and selects the next misspelt word; false at the end of the range.
    bool next();
    const SpellChecker::Word& current() const { return current_; }
    QStringList suggestions() const;

    void ignore();
    void ignoreAll();
    void change(const QString& replacement);
    void changeAll(const QString& replacement);

private:
    void replaceCurrent(const QString& replacement);
    SpellChecker& checker_;
    platform::RichTextBox* rtb_;
    int pos_;
    int end_;
    SpellChecker::Word current_;
    QSet<QString> ignored_;
    QHash<QString, QString> changeAll_;
};

} // namespace editor
