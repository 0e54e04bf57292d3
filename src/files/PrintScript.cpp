/*
 * Prints the editor's text through a PrinterDevice. PrintScript asks the options dialog for a
 * choice, then runJob places the margin and page header from the PrintLayout setting, works out
 * the line range from the selection and walks it with readLine. Each line goes out through
 * printLine, and pages start through pageBreakCheck and newPage. A line prints either as plain
 * Arial 14 text or in its own formats, copied into a one-line document laid out in twips. The page
 * number, line counter and vertical position live in members these methods share; runJob resets
 * them before the first header, and any exception ends the job in PrintScript's catch.
 */
#include "files/PrintScript.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <cmath>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "files/Form13.h"
#include "files/EditorText.h"
#include "files/Printer.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

namespace files {

namespace {
namespace D = platform::Dialogs;

using platform::roundHalfEven;

// A paint device at a given resolution, for laying out and measuring text as
// the screen (96 dpi) or as the printer in twips (1440 dpi) sees it.
QImage deviceAt(int dpi)
{
    // One pixel is enough: the image only carries a resolution for font metrics and text layout to
    // measure against.
    QImage img(1, 1, QImage::Format_RGB32);
    // Dots per metre from dots per inch (0.0254 m per inch): 96 dpi gives 3780, 1440 dpi gives
    // 56693.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}
} // namespace

ScriptPrinter::ScriptPrinter(EditorAccess access, QObject* parent)
    : QObject(parent), a_(std::move(access)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // What the operator chooses there is kept by the printer for the jobs
    // that follow; cancelling changes nothing.
    printerSetup = [this] { D::printerSetup(a_.owner, printer_.get()); };
    // Each job gets its own device on the shared printer_; assigning another function replaces
    // this, as with printerSetup.
    makeDevice = [](QPrinter* p) { return std::make_unique<PrinterDevice>(p); };
}

ScriptPrinter::~ScriptPrinter() = default;

int ScriptPrinter::showOptions(bool selected)
{
    // A set runOptionsDialog replaces Form13 entirely, and its return value is taken as the
    // choice.
    if (runOptionsDialog)
        return runOptionsDialog(selected);
    // Cleared first, so that a dialog closed without storing a choice reads as 0, which
    // PrintScript treats as cancel.
    core::run().PrintChoice = 0;
    Form13* f = platform::Forms::load<Form13>();
    if (!f)
        return 0;
    // The caption tells whether printing covers the selection or the whole text, the same test
    // runJob uses for its line range.
    f->PrintAll->settx(selected ? QStringLiteral("Print Selected Text") : QStringLiteral("Print All Text"));
    f->onSelectPrinter = printerSetup;
    if (a_.owner) {
        // Passing the form's own flags keeps it a separate dialog window while it becomes a child
        // of the editor window.
        f->setParent(a_.owner, f->windowFlags());
    }
    f->exec();
    platform::Forms::unload<Form13>();
    // Read only after the form is unloaded, so the result is whatever was stored in PrintChoice
    // while the dialog ran.
    return core::run().PrintChoice;
}

void ScriptPrinter::PrintScript()
{
    platform::RichTextBox* rtb = a_.rtb1;
    auto& rv = core::run();
    // Kept so that every way out of PrintScript can put the caret back at the selection's start;
    // SuppressEditorEvents stays set until then.
    const int savedCaret = text::selStart(rtb);
    rv.SuppressEditorEvents = 1;

    const int choice = showOptions(text::selLength(rtb) > 0);
    rv.PrintChoice = choice;
    if (choice == 0) {
        text::setCaret(rtb, savedCaret);
        rtb->setFocus();
        rv.SuppressEditorEvents = 0;
        return;
    }

    // Redraw stays off for the whole job and is turned back on in both the success and the error
    // path.
    rtb->setRedraw(false);
    std::unique_ptr<PrinterDevice> dev;
    try {
        // makeDevice runs inside the try, so a failure to create the device is reported like a
        // printer error, with dev still empty and nothing to abort.
        dev = makeDevice(printer_.get());
        runJob(*dev, choice);
    } catch (const std::exception& e) {
        qWarning("files: printing failed: %s", e.what());
        // The job is given up, not left open on the printer.
        if (dev)
            dev->abort();
        rtb->setRedraw(true);
        // NoPrinterError, thrown by begin when there is neither a usable printer nor a PDF file
        // name, gets its own advice; any other exception gets the general message.
        if (dynamic_cast<const NoPrinterError*>(&e))
            rv.LastAnswer = D::message(a_.owner, QStringLiteral("No Printer"),
                                       QStringLiteral("There Is No Printer To Print To.  Click Select Printer To "
                                                      "Print To A PDF File, Or Install A Printer And Try Printing "
                                                      "Again."),
                                       D::Icon::None, D::Buttons::Ok);
        else
            rv.LastAnswer = D::message(a_.owner, QStringLiteral("Printer Error"),
                                       QStringLiteral("There Has Been A Printer Error.  Correct The Error And Try "
                                                      "Printing Again."),
                                       D::Icon::None, D::Buttons::Ok);
        rtb->viewport()->update();
        text::setCaret(rtb, savedCaret);
        rtb->setFocus();
        // Events queued while the message box was open are handled before editor events are let
        // through again.
        platform::pumpEvents();
        rv.SuppressEditorEvents = 0;
        return;
    }
    rtb->setRedraw(true);
    rtb->viewport()->update();
    text::setCaret(rtb, savedCaret);
    rtb->setFocus();
    rv.SuppressEditorEvents = 0;
}

void ScriptPrinter::runJob(PrinterDevice& dev, int choice)
{
    const auto& s = core::settings();
    platform::RichTextBox* rtb = a_.rtb1;
    // begin must come first: it starts the painter that print, paintDocument and EndDoc need, and
    // throws the errors the catch in PrintScript reports.
    dev.begin();

    const bool numbers = s.PrintLineNumbers != 0;
    // Positions in twips. Layout 0: text from the middle of the page (a 612-point Letter page is
    // 12240 twips wide, so 6120), header at 1500. Layout 1: text at 1500, or 2000 to leave room
    // for line numbers to its left, header 2500 past the middle. Any other value: text at the left
    // margin, header above it.
    switch (s.PrintLayout) {
    case 0:
        PrintLeftMargin = roundHalfEven(dev.Width() * 0.5);
        headerX_ = 1500;
        headerDrop_ = 0;
        break;
    case 1:
        PrintLeftMargin = numbers ? 2000 : 1500;
        headerX_ = dev.Width() * 0.5 + 2500;
        headerDrop_ = 0;
        break;
    default:
        PrintLeftMargin = numbers ? 2000 : 1500;
        headerX_ = 1500;
        headerDrop_ = 500;
        break;
    }
    dev.CurrentX = PrintLeftMargin;

    // Taken once per job; readLine slices text_ with each entry's start and length.
    lines_ = text::lines(rtb->document());
    int first = 0;
    int last = 0;
    // The range runs from the line holding the selection's start to the line holding the position
    // just past its end, so a selection ending at a line's start still includes that line.
    if (text::selLength(rtb) > 0) {
        first = text::lineFromChar(lines_, text::selStart(rtb));
        last = text::lineFromChar(lines_, text::selStart(rtb) + text::selLength(rtb));
    } else {
        last = text::lineFromChar(lines_, text::length(rtb));
    }

    text_ = text::plain(rtb->document());
    lineCounter_ = 0;
    lastArialHeight_ = 0;
    PrintPageNumber = 1;
    writeHeader(dev);

    // Choice 2 prints every line in range, numbered when PrintLineNumbers is set; a break line
    // starts a new page and is not printed itself.
    if (choice == 2) {
        for (int i = first; i <= last; ++i) {
            readLine(i);
            if (isBreakLine()) {
                newPage(dev);
                continue;
            }
            dev.CurrentX = PrintLeftMargin;
            printLine(dev, numbers);
            pageBreakCheck(dev);
        }
    } else {
        // Any other choice prints a rundown without numbers: the range's first non-break line,
        // then, after each break line, the first non-break line that follows it.
        int firstTitle = -1;
        for (int i = first; i <= last; ++i) {
            readLine(i);
            if (!isBreakLine()) {
                dev.CurrentX = PrintLeftMargin;
                printLine(dev, false);
                firstTitle = i;
                break;
            }
        }
        if (firstTitle >= 0) {
            for (int i = firstTitle + 1; i <= last; ++i) {
                readLine(i);
                if (isBreakLine()) {
                    // Steps past the break line; the loop's own ++i then steps over the line after
                    // it, which the inner loop has already looked at.
                    ++i;
                    for (int j = i; j <= last; ++j) {
                        readLine(j);
                        if (!isBreakLine()) {
                            dev.CurrentX = PrintLeftMargin;
                            printLine(dev, false);
                            break;
                        }
                    }
                }
                // Checked for every line of the range, printed or not; only printed lines move
                // textY_.
                pageBreakCheck(dev);
            }
        }
    }
    // EndDoc throws when the painter cannot finish or the printer ends in an error state, so a
    // failure at the end is reported too.
    dev.EndDoc();
}

void ScriptPrinter::readLine(int line)
{
    // A line outside lines_ reads as empty at position 0 rather than failing, and a negative
    // length reads as 0.
    const bool valid = line >= 0 && line < int(lines_.size());
    PrintLineStart = valid ? lines_[line].start : 0;
    PrintLineLength = valid ? lines_[line].length : 0;
    PrintLineText = text_.mid(PrintLineStart, std::max(0, PrintLineLength));
}

// Case-sensitive prefix test; the "^----" line of AppendSeparator counts as a break line.
bool ScriptPrinter::isBreakLine() const { return PrintLineText.startsWith(QLatin1String("^---")); }

void ScriptPrinter::writeHeader(PrinterDevice& dev)
{
    dev.setFont(QStringLiteral("Arial"), 14);
    dev.CurrentY = 300;
    dev.CurrentX = headerX_;
    dev.print(QStringLiteral("Page: ") + QString::number(PrintPageNumber), true);
    // The header's own line end is undone: text starts at y 300 beside the header in layouts 0 and
    // 1, and 500 twips lower, under it, in the others.
    dev.CurrentY = 300 + headerDrop_;
    // textY_ is where the next formatted line is drawn; the Arial mode goes on from the device's
    // CurrentY instead.
    textY_ = std::lround(dev.CurrentY);
}

void ScriptPrinter::newPage(PrinterDevice& dev)
{
    dev.NewPage();
    ++PrintPageNumber;
    writeHeader(dev);
}

void ScriptPrinter::printLine(PrinterDevice& dev, bool withNumber)
{
    const auto& s = core::settings();
    // The twelfth numbered line gets "12:  "; lineCounter_ counts only lines printed with a
    // number.
    const QString label = withNumber ? QString::number(lineCounter_ + 1) + QStringLiteral(":  ") : QString();

    if (s.PrintInArial14 != 0) {
        if (withNumber) {
            dev.setFont(QStringLiteral("Arial"), 14);
            ++lineCounter_;
            // The label is placed to end at the margin, so numbers of any width sit left of the
            // text, which then starts where the label stopped.
            dev.CurrentX = PrintLeftMargin - roundHalfEven(dev.TextWidth(label));
            // Only the first line of a job moves (up): later lines find the
            // height they recorded themselves.
            dev.CurrentY += (lastArialHeight_ - dev.TextHeight(QStringLiteral("Yy"))) / dev.TwipsPerPixelY();
            // No line end, so the line's text follows on the same baseline.
            dev.print(label, false);
        }
        dev.setFont(QStringLiteral("Arial"), 14);
        lastArialHeight_ = roundHalfEven(dev.TextHeight(QStringLiteral("Yy")));
        // The line end moves CurrentY down one font height and CurrentX back to 0; runJob sets X
        // to the margin again before the next line.
        dev.print(PrintLineText, true);
        textY_ = std::lround(dev.CurrentY);
        return;
    }

    if (withNumber) {
        dev.setFont(QStringLiteral("Arial"), 14);
        ++lineCounter_;
        dev.CurrentX = PrintLeftMargin - roundHalfEven(dev.TextWidth(label));
        // The label's line end moves only the device's CurrentY, not textY_, so the formatted line
        // drawn below sits level with its number.
        dev.CurrentY = textY_;
        dev.print(label, true);
    }

    // Measure the tallest character of the line as the screen shows it.
    QTextDocument* src = a_.rtb1->document();
    // Measured at 96 dpi, so heights come out in screen pixels, the unit PrintBoxHeight is kept
    // in.
    const QImage screen = deviceAt(96);
    int tallest = 0;
    auto measure = [&](const QTextCharFormat& f) {
        QFont font = f.font().resolve(src->defaultFont());
        tallest = std::max(tallest, roundHalfEven(QFontMetricsF(font, &screen).height()));
    };
    const int lineEnd = PrintLineStart + PrintLineLength;
    // An empty line has no fragments; the format the cursor reports at the document's start gives
    // its height, so the empty line still advances by a real box.
    if (PrintLineLength < 1) {
        QTextCursor c(src);
        c.setPosition(0);
        if (src->characterCount() > 1)
            c.setPosition(1, QTextCursor::KeepAnchor);
        measure(c.charFormat());
    } else {
        // Every fragment that overlaps the line's range counts, across blocks, so the box fits the
        // line's largest font.
        for (QTextBlock b = src->findBlock(PrintLineStart); b.isValid() && b.position() < lineEnd; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                if (fr.position() + fr.length() > PrintLineStart && fr.position() < lineEnd)
                    measure(fr.charFormat());
            }
        }
    }

    // One and a half times the tallest font: a height of 19 px gives 28.5, rounded to even 28,
    // which is 420 twips at 15 twips per pixel.
    PrintBoxHeight = roundHalfEven(tallest * 1.5);
    PrintBoxWidth = 400;
    // 400 px at 15 twips per pixel: the line is laid out 6000 twips wide and wraps there; wrapped
    // text past the box height is clipped when drawn.
    const double boxW = PrintBoxWidth * kScreenTwipsPerPixel;
    const double boxH = PrintBoxHeight * kScreenTwipsPerPixel;
    if (PrintLineLength >= 1) {
        // The line in its own fonts, sizes and colours, laid out in twips so
        // that it prints at the printer's resolution. White text, invisible
        // on paper, prints black, as a saved copy does.
        QTextCursor c(src);
        c.setPosition(PrintLineStart);
        c.setPosition(lineEnd, QTextCursor::KeepAnchor);
        // At 1440 dpi one layout pixel is one twip, the unit of the device's scaled painter, so
        // the layout's sizes match what paintDocument draws.
        QImage twips = deviceAt(1440);
        QTextDocument line;
        line.documentLayout()->setPaintDevice(&twips);
        // No margin, so the text's top left corner is exactly at PrintLeftMargin, textY_.
        line.setDocumentMargin(0);
        line.setDefaultFont(src->defaultFont());
        QTextCursor(&line).insertFragment(c.selection());
        WhiteToBlack(line);
        line.setTextWidth(boxW);
        line.documentLayout()->documentSize();
        dev.paintDocument(line, PrintLeftMargin, textY_, boxW, boxH);
    }
    // Advanced by the full box for empty lines too, though nothing is drawn for them.
    textY_ += std::lround(boxH);
}

void ScriptPrinter::pageBreakCheck(PrinterDevice& dev)
{
    // A new page starts once less than three boxes' height is left: on a 15840-twip page with a
    // 420-twip box, when textY_ reaches 14580. The Arial mode never sets PrintBoxHeight, so it
    // uses whatever value the member already holds (17 px, 765 twips for three, before any
    // formatted line).
    if (dev.Height() - 3.0 * PrintBoxHeight * kScreenTwipsPerPixel <= textY_)
        newPage(dev);
}

} // namespace files
