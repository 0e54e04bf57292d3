#pragma once
#include <QFont>
#include <QString>
#include <memory>
#include <stdexcept>

class QPainter;
class QPrinter;
class QTextDocument;

namespace files {

// Any failure of the printer during a job.
struct PrinterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The printer has nowhere to print to: no printer is installed or chosen,
// and no file to print into.
struct NoPrinterError : PrinterError {
    using PrinterError::PrinterError;
};

// True when a job on printer has somewhere to go: an installed printer, or a
// PDF file.
bool hasDestination(const QPrinter& printer);

// The printer as the print job sees it: positions and sizes in twips from
// the top left corner of the paper, a current font, a current position that
// text output advances, pages. Every failure throws PrinterError.
class PrinterDevice {
public:
    explicit PrinterDevice(QPrinter* printer);
    virtual ~PrinterDevice();

    virtual void begin();
    virtual double Width() const;
    virtual double Height() const;
    // Twips per device pixel (vertical).
    virtual double TwipsPerPixelY() const;

    void setFont(const QString& name, double points);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // Draws text at the current position. With a line end the position goes
    // to the start of the next line (x 0); without, it moves right by the
    // text's width.
    virtual void print(const QString& text, bool lineEnd);
    // Draws a laid-out line (a document laid out in twips) with its top left
    // corner at x, y, clipped to width x height twips.
    virtual void paintDocument(const QTextDocument& doc, double x, double y, double width, double height);
    virtual void NewPage();
    virtual void EndDoc();
    // Gives up the job after an error; nothing more reaches the printer.
    virtual void abort();

    double CurrentX = 0;
    double CurrentY = 0;

protected:
    QPainter* painter() const { return painter_.get(); }
    QPrinter* printer_;
    std::unique_ptr<QPainter> painter_;
    QFont font_;
};

} // namespace files
