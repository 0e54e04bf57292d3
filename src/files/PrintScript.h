#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "files/EditorText.h"
#include "files/ScriptFiles.h"

class QPrinter;
class QTextDocument;

namespace files {

class PrinterDevice;

// Prints the editor's script (all of it, the selected lines, or the story
// rundown) after the printing-options dialog.
class ScriptPrinter : public QObject {
    Q_OBJECT
public:
    explicit ScriptPrinter(EditorAccess access, QObject* parent = nullptr);
    ~ScriptPrinter() override;

    void PrintScript();

    // The printer every job goes to; "Select Printer" changes its settings.
    QPrinter& printer() { return *printer_; }

    // Seams: the options dialog (returns PrintChoice; given whether text is
    // selected), the printer-setup dialog, and the device a job draws on.
    std::function<int(bool selected)> runOptionsDialog;
    std::function<void()> printerSetup;
    std::function<std::unique_ptr<PrinterDevice>(QPrinter*)> makeDevice;

    // ---- the job's state, kept after it as the program always did ----
    int PrintLeftMargin = 0;
    int PrintPageNumber = 0;
    int PrintLineStart = 0;
    int PrintLineLength = 0;
    QString PrintLineText;
    // The hidden line box (in screen pixels) keeps its size across jobs.
    int PrintBoxWidth = 25;
    int PrintBoxHeight = 17;
    static constexpr double kScreenTwipsPerPixel = 15.0;

private:
    int showOptions(bool selected);
    void runJob(PrinterDevice& dev, int choice);
    void readLine(int line);
    bool isBreakLine() const;
    void writeHeader(PrinterDevice& dev);
    void newPage(PrinterDevice& dev);
    void printLine(PrinterDevice& dev, bool withNumber);
    void pageBreakCheck(PrinterDevice& dev);

    EditorAccess a_;
    std::unique_ptr<QPrinter> printer_;
    // Job values.
    double headerX_ = 0;
    double headerDrop_ = 0;
    long textY_ = 0;
    long lineCounter_ = 0;
    int lastArialHeight_ = 0;
    QString text_;
    std::vector<text::Line> lines_;
};

} // namespace files
