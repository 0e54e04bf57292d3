#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "files/RecentFiles.h"

class QListWidget;
class QTextCharFormat;
class QTextDocument;
class QWidget;

namespace platform {
class RichTextBox;
}

namespace files {

class WordConverter;

// Kinds of script file, numbered as the file-type argument of the rich-text
// control (0 RTF, 1 text) and the two Word formats.
enum ScriptType { ScriptTypeRtf = 0, ScriptTypeText = 1, ScriptTypeDoc = 9, ScriptTypeDocx = 13 };

// What the script commands need of the editor window. The editor window
// fills it (see Install.cpp); a test fills it with a bare RichTextBox.
struct EditorAccess {
    platform::RichTextBox* rtb1 = nullptr;
    QWidget* owner = nullptr;                       // parent of dialogs and of the recent list
    std::function<QString()> fontName;              // the editor's font list (Combo1)
    std::function<double()> fontSize;               // the editor's size list (Combo2)
    std::function<void()> applyZoom;                // the editor's zoom, applied again after a change
    std::function<void(const QString&)> showStatus; // the status window
    std::function<void()> closeStatus;
    int* ScriptChanged = nullptr;
    int* SaveFailed = nullptr;
    // The recent-files drop list and the button it drops down beside.
    QListWidget* FileList = nullptr;
    QWidget* RecentFilesButton = nullptr;
};

// Loading, saving and clearing the script and the recent-files list. One
// instance per editor window, owned by it.
class ScriptFiles : public QObject {
    Q_OBJECT
public:
    explicit ScriptFiles(EditorAccess access, QObject* parent = nullptr);
    ~ScriptFiles() override;

    // ---- commands ----
    void LoadScript();
    void SaveScript();
    void ClearScript();
    void ShowRecentFiles();
    void LoadRecentFile();

    // Steps of a load after the path is known (the dialog or the list chose
    // it). Returns true when the text went in.
    bool loadPath(const QString& path);
    // True while a load runs. A Word import pumps events for seconds; the
    // file commands (load, save, clear, recent files) do nothing meanwhile.
    bool loading() const { return loading_; }

    // Puts the path first in the recent list and rewrites files.ini with the
    // given number of pairs. False when files.ini could not be written.
    bool UpdateRecentFiles(const QString& path, int pairs);
    // Writes files.ini again when the last load could not write it, so the
    // exit keeps the list; false with the system's reason when it still
    // cannot be written. True when nothing was left to write.
    bool writeUnsavedRecentFiles(QString* error = nullptr);

    // ---- state ----
    QString CurrentScriptPath;
    int ScriptFileType = ScriptTypeRtf;
    RecentPaths& recentPaths() { return recent_; }
    QString recentFilesPath() const;
    WordConverter& converter() { return *converter_; }

    static int typeFromPath(const QString& path);
    static QString folderOf(const QString& path);
    static const QString& AppendSeparator();

    EditorAccess& access() { return a_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Loading;
    bool readAndInsert(bool append, QString& why);
    bool readIntoScratch(QTextDocument& doc, QString& plainText, bool& plain, QString& why);
    void prepareScratch(QTextDocument& doc, bool plain, bool append);
    // False when the editor cannot hold the text (nothing is inserted then).
    bool insertPlain(QString text, bool append, int insertAt);
    // The format plain text takes in the editor.
    QTextCharFormat plainFormat() const;
    void endQuietly();
    void loadFailed(const QString& path, const QString& why);
    void setEditorFontSize(QTextCharFormat& f) const;
    void focusEditor();
    void zoom();
    void status(const QString& text);
    void closeStatus();

    EditorAccess a_;
    RecentPaths recent_;
    std::unique_ptr<WordConverter> converter_;
    bool fillingList_ = false;
    bool loading_ = false;
    int unsavedRecentPairs_ = 0; // pairs of the last list that did not reach files.ini
};

// Colours of the editor as 24-bit RGB (red in the high byte, as QColor::rgb()).
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kBlack = 0x000000;

// Every white character becomes black (the copy a save writes).
void WhiteToBlack(QTextDocument& doc);

} // namespace files
