/*
 * Wraps the message box, file dialogs and printer dialog so that tests can answer them without
 * showing anything. Each call first consults its own queue of test answers, then the headless
 * switch, and only then opens the real Qt dialog. Message boxes answered without being shown are
 * recorded in the shown list and passed to an optional hook. clearTestState empties all the
 * queues, the record and the hook.
 */
#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QQueue>

namespace platform::Dialogs {
namespace {
// Each queue is consumed from its front, one entry per dialog call.
QQueue<int> g_answers;
QQueue<QPair<QString, QString>> g_files;
QQueue<QString> g_printFiles;
QList<Shown> g_shown;
bool g_headless = false;
std::function<void(const Shown&)> g_whileShown;

// The answer a box gives when it is headless with nothing queued, or when it closes without a
// known button. This is the most cautious button present, which need not be the Enter button.
int defaultAnswer(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return Ok;
    case Buttons::OkCancel: return Cancel;
    case Buttons::YesNo: return No;
    case Buttons::YesNoCancel: return Cancel;
    case Buttons::RetryCancel: return Cancel;
    }
    return Ok;
}

// The box's answers in the order of its buttons.
QList<int> answersOf(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return {Ok};
    case Buttons::OkCancel: return {Ok, Cancel};
    case Buttons::YesNo: return {Yes, No};
    case Buttons::YesNoCancel: return {Yes, No, Cancel};
    case Buttons::RetryCancel: return {Retry, Cancel};
    }
    return {Ok};
}

QMessageBox::StandardButton standardButtonFor(int answer)
{
    switch (answer) {
    case Ok: return QMessageBox::Ok;
    case Cancel: return QMessageBox::Cancel;
    case Yes: return QMessageBox::Yes;
    case No: return QMessageBox::No;
    case Retry: return QMessageBox::Retry;
    default: return QMessageBox::NoButton;
    }
}

bool takeFile(QString& out, QString* selectedFilter)
{
    if (g_files.isEmpty())
        return false;
    // An empty queued filter leaves the caller's selected filter untouched.
    auto [path, filter] = g_files.dequeue();
    out = path;
    if (selectedFilter && !filter.isEmpty())
        *selectedFilter = filter;
    return true;
}
} // namespace

int message(QWidget* parent, const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton)
{
    const QList<int> answers = answersOf(buttons);
    // An Enter button the box does not have falls back to its first one; for example, YesNo with
    // defaultButton 0 gets Yes.
    if (!answers.contains(defaultButton))
        defaultButton = answers.first();
    // A queued answer is used whether or not headless mode is set.
    if (!g_answers.isEmpty() || g_headless) {
        g_shown.append({title, text, icon, buttons, defaultButton});
        if (g_whileShown)
            g_whileShown(g_shown.last());
        // With the queue empty, only headless mode reaches here, and it gives the cautious
        // default.
        return g_answers.isEmpty() ? defaultAnswer(buttons) : g_answers.dequeue();
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    QMessageBox::StandardButtons sb;
    // The box shows the standard buttons for its answers, in the order answersOf gives them.
    for (int a : answers)
        sb |= standardButtonFor(a);
    box.setStandardButtons(sb);
    box.setDefaultButton(standardButtonFor(defaultButton));
    switch (box.exec()) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Cancel: return Cancel;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    case QMessageBox::Retry: return Retry;
    // Any other result of exec maps to the cautious default.
    default: return defaultAnswer(buttons);
    }
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter)
{
    QString out;
    if (takeFile(out, selectedFilter))
        return out;
    // Headless with nothing queued counts as cancelled.
    if (g_headless)
        return QString();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter)
{
    QString out;
    if (takeFile(out, selectedFilter))
        return out;
    if (g_headless)
        return QString();
    // The dialog itself asks no overwrite question.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    QString out;
    if (takeFile(out, nullptr))
        return out;
    if (g_headless)
        return QString();
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool printerSetup(QWidget* parent, QPrinter* printer)
{
    // Printing to a PDF file is offered beside the printers: on a machine
    // without one it is the only way to print. Page range and selection
    // are left out, the printing options choose what is printed.
    const QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize;
    if (!printer)
        return false;
    // A queued print answer bypasses the dialog. An empty path cancels; any other path sets the
    // printer to write that PDF file.
    if (!g_printFiles.isEmpty()) {
        const QString path = g_printFiles.dequeue();
        if (path.isEmpty() || !options.testFlag(QAbstractPrintDialog::PrintToFile))
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return true;
    }
    if (g_headless)
        return false;
    QPrintDialog dlg(printer, parent);
    dlg.setOptions(options);
    // The dialog writes its choices into printer, and only acceptance is reported.
    return dlg.exec() == QDialog::Accepted;
}

void queueAnswer(int answer) { g_answers.enqueue(answer); }
void queueFileName(const QString& path, const QString& selectedFilter) { g_files.enqueue({path, selectedFilter}); }
void queuePrintToFile(const QString& path) { g_printFiles.enqueue(path); }
const QList<Shown>& shown() { return g_shown; }
// Headless mode is left as it is.
void clearTestState()
{
    g_answers.clear();
    g_files.clear();
    g_printFiles.clear();
    g_shown.clear();
    g_whileShown = nullptr;
}
void setWhileShown(std::function<void(const Shown&)> look) { g_whileShown = std::move(look); }
void setHeadless(bool on) { g_headless = on; }

} // namespace platform::Dialogs
