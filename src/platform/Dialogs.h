#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QPrinter;

namespace platform::Dialogs {

// Message-box answers, numbered as the program's dialogs have always
// numbered them.
enum Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
enum class Icon { None, Information, Question, Warning, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

// Shows a modal message box with a title, an icon and a text and returns the
// answer. Enter presses `defaultButton` (one of the box's own answers; 0 or
// any other value means its first button). When a test has queued answers,
// the next one is returned at once and the box is recorded instead of shown.
int message(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::Information,
            Buttons buttons = Buttons::Ok, int defaultButton = 0);

// Open and save dialogs; an empty string means cancelled.
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr);
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr);
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

// The platform's printer-setup dialog for printer: the installed printers,
// printing to a PDF file, and the page size. Returns false when cancelled.
bool printerSetup(QWidget* parent, QPrinter* printer);

// ---- test support ----
struct Shown {
    QString title;
    QString text;
    Icon icon;
    Buttons buttons;
    int defaultButton; // the answer Enter gives
};
// Queues an answer for the next message box.
void queueAnswer(int answer);
// Queues the result of the next file dialog (empty = cancelled). A selected
// filter may be given for the save dialog.
void queueFileName(const QString& path, const QString& selectedFilter = QString());
// Queues the answer of the next printer-setup dialog: print to the PDF file
// path (empty = cancelled). As in the real dialog, a file can be chosen
// only when the dialog offers printing to a file.
void queuePrintToFile(const QString& path);
// Message boxes answered from the queue since the last clear.
const QList<Shown>& shown();
void clearTestState();
// Called for every box answered without being shown, before its answer is
// returned: the moment the box would be on screen (clearTestState drops it).
void setWhileShown(std::function<void(const Shown&)> look);
// When set, a message box with no queued answer fails loudly instead of
// blocking a headless test: it is recorded and answered with its default
// (Ok, Cancel or No as the buttons allow).
void setHeadless(bool on);

} // namespace platform::Dialogs
