/*
 * Draws a print job on a QPrinter through one QPainter, scaled so that one drawing unit is one
 * twip from the paper's corner. begin starts the painter and must come before print, paintDocument
 * and EndDoc, which throw PrinterError when it is not active. NewPage and EndDoc turn printer
 * failures into the same exception, and abort ends an open job after one. Text output keeps a
 * current position in CurrentX and CurrentY and a current font sized in twips, so widths and
 * heights measured with it are in twips too.
 */
#include "files/Printer.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

namespace files {

namespace {
constexpr double kTwipsPerInch = 1440.0;
}

bool hasDestination(const QPrinter& printer)
{
    // Without a printer Qt makes a PDF printer, which needs a file name.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    // For a real printer, isValid decides.
    return printer.isValid();
}

// The device starts with Arial 14, the font the job's header uses.
PrinterDevice::PrinterDevice(QPrinter* printer) : printer_(printer) { setFont(QStringLiteral("Arial"), 14); }

PrinterDevice::~PrinterDevice()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

void PrinterDevice::begin()
{
    if (!printer_)
        throw PrinterError("no printer");
    if (!hasDestination(*printer_))
        throw NoPrinterError("no printer is installed or chosen, and no file to print into");
    // Coordinates start at the paper's corner, not at the printable area's, matching Width and
    // Height, which come from the full page.
    printer_->setFullPage(true);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_))
        throw PrinterError("the printer could not start the job");
    // Draw in twips from the paper's corner.
    const double scale = printer_->resolution() / kTwipsPerInch;
    // Device pixels per twip: at 1200 dpi the scale is 1200/1440, about 0.833, so 1440 twips land
    // on 1200 device pixels, one inch.
    painter_->scale(scale, scale);
}

// The full page in points, 20 twips each: a 612-point width gives 12240.
double PrinterDevice::Width() const { return printer_ ? printer_->pageLayout().fullRectPoints().width() * 20.0 : 0; }

double PrinterDevice::Height() const { return printer_ ? printer_->pageLayout().fullRectPoints().height() * 20.0 : 0; }

double PrinterDevice::TwipsPerPixelY() const
{
    // 1440 divided by the resolution, 1.2 at 1200 dpi; 15, the value for a 96-dpi screen, when
    // there is no printer or no resolution.
    return printer_ && printer_->resolution() > 0 ? kTwipsPerInch / printer_->resolution() : 15.0;
}

void PrinterDevice::setFont(const QString& name, double points)
{
    font_ = QFont(name);
    // One pixel of the drawing scale is one twip: 20 to the point.
    font_.setPixelSize(std::max(1, qRound(points * 20.0)));
}

double PrinterDevice::TextWidth(const QString& text) const { return QFontMetricsF(font_).horizontalAdvance(text); }

// The text is not looked at; the result is the font's line height.
double PrinterDevice::TextHeight(const QString&) const { return QFontMetricsF(font_).height(); }

void PrinterDevice::print(const QString& text, bool lineEnd)
{
    if (!painter_ || !painter_->isActive())
        throw PrinterError("the printer is not ready");
    painter_->setFont(font_);
    painter_->setPen(Qt::black);
    const QFontMetricsF fm(font_);
    if (!text.isEmpty())
        painter_->drawText(QPointF(CurrentX, CurrentY + fm.ascent()), text);
    if (lineEnd) {
        CurrentX = 0;
        CurrentY += fm.height();
    } else {
        CurrentX += fm.horizontalAdvance(text);
    }
}

void PrinterDevice::paintDocument(const QTextDocument& doc, double x, double y, double width, double height)
{
    if (!painter_ || !painter_->isActive())
        throw PrinterError("the printer is not ready");
    painter_->save();
    painter_->translate(x, y);
    const QRectF clip(0, 0, width, height);
    // Clipped both on the painter and in the layout's paint context, so text that wraps past the
    // box height does not show.
    painter_->setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    // Text without a colour of its own draws black, whatever the palette would give.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(painter_.get(), ctx);
    // Undoes the translation and clip, so later print calls draw in page coordinates again.
    painter_->restore();
}

void PrinterDevice::NewPage()
{
    if (!printer_ || !printer_->newPage())
        throw PrinterError("the printer could not start a new page");
}

void PrinterDevice::EndDoc()
{
    if (!painter_ || !painter_->end())
        throw PrinterError("the printer could not finish the job");
    // A printer that ended in its error state fails the job even when the painter ended normally.
    if (printer_->printerState() == QPrinter::Error)
        throw PrinterError("the printer reported an error");
}

void PrinterDevice::abort()
{
    // Only an active job is aborted; the painter is ended afterwards so the destructor has nothing
    // left to end.
    if (printer_ && printer_->printerState() == QPrinter::Active)
        printer_->abort();
    if (painter_ && painter_->isActive())
        painter_->end();
}

} // namespace files
