/*
 * Prints scripts through ScriptPrinter into a Letter-size PDF in the temporary folder, then reads
 * that PDF back with pdftotext. Layout text gives the page contents, split at form feeds, and
 * bounding-box HTML gives the left edge of words in points. The options dialog is replaced by a
 * lambda that returns the fixture's choice and records whether a selection existed; 0 cancels, 1
 * prints a story rundown and 2 prints everything. Other tests inject a device that throws on a new
 * page, or a printer with no output file. Most tests also check that the caret or selection start
 * is restored and SuppressEditorEvents is back to 0 afterwards. Form13Test drives the options form
 * itself and unloads it after each test.
 */
#include "FilesFixture.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QApplication>

#include "TestSupport.h"
#include "files/Form13.h"
#include "files/PrintScript.h"
#include "files/Printer.h"
#include "platform/CB.h"
#include "platform/Forms.h"

namespace D = platform::Dialogs;

namespace {

// Every PrintScript call writes to pdf() unless a test swaps the printer's output name or device.
class PrintFixture : public FilesFixture {
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        printer = std::make_unique<files::ScriptPrinter>(access());
        printer->printer().setOutputFormat(QPrinter::PdfFormat);
        printer->printer().setPageSize(QPageSize(QPageSize::Letter));
        printer->printer().setOutputFileName(pdf());
        // The stub stands in for the options form, so each test picks the print mode through
        // choice alone.
        printer->runOptionsDialog = [this](bool selected) {
            askedWithSelection = selected;
            return choice;
        };
    }
    QString pdf() const { return tmp.filePath(QStringLiteral("out.pdf")); }
    // The printout's pages as text.
    QStringList pages()
    {
        QProcess p;
        // Passing "-" sends the text to standard output; pages come back separated by form feed
        // characters.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
        p.waitForFinished(30000);
        QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
        // pdftotext ends the last page with a form feed, which leaves one blank piece at the end;
        // only that blank piece is dropped.
        if (!out.isEmpty() && out.last().trimmed().isEmpty())
            out.removeLast();
        return out;
    }
    // Left edge (points) of the first word equal to `word`, and the page width.
    std::pair<double, double> wordX(const QString& word)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf(), QStringLiteral("-")});
        p.waitForFinished(30000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        const auto page = QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(html);
        const auto w = QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>") +
                                          QRegularExpression::escape(word) + QStringLiteral("</word>"))
                           .match(html);
        // The word's position is -1 when no word matched, so a missing word fails any position
        // check instead of reading as 0.
        return {w.hasMatch() ? w.captured(1).toDouble() : -1, page.captured(1).toDouble()};
    }
    // Layout output pads columns with runs of spaces; simplified() collapses them, so "Page: 1\n
    // 1: One" compares as "Page: 1 1: One".
    static QString squeeze(QString s) { return s.simplified(); }

    std::unique_ptr<files::ScriptPrinter> printer;
    // 2 prints the whole script unless a test changes it.
    int choice = 2;
    bool askedWithSelection = false;
};

// Each ^---- line starts a new page and is not printed, and the line numbers count only printed
// lines: One is 1, Two is 2, Three is 3.
TEST_F(PrintFixture, TextPrintoutBreaksPagesAtStoryBreaksAndNumbersLines)
{
    REQUIRE_TOOL(QStringLiteral("pdftotext"), QStringLiteral("poppler-utils"));
    auto& s = core::settings();
    s.PrintInArial14 = 1;
    s.PrintLayout = 2;
    s.PrintLineNumbers = 1;
    rtb->setPlainText(QStringLiteral("One\n^---- story\nTwo\nThree"));
    files::text::setCaret(rtb.get(), 5);
    printer->PrintScript();
    const QStringList p = pages();
    ASSERT_EQ(p.size(), 2) << p.join(u'|').toStdString();
    EXPECT_EQ(squeeze(p[0]), QStringLiteral("Page: 1 1: One"));
    EXPECT_EQ(squeeze(p[1]), QStringLiteral("Page: 2 2: Two 3: Three"));
    EXPECT_EQ(files::text::selStart(rtb.get()), 5);
    // The flag is checked after printing to show it was set back to 0 once printing finished.
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
    // Full page: the text starts at 2000 twips with line numbers.
    EXPECT_NEAR(wordX(QStringLiteral("One")).first, 100.0, 1.0);
}

// The expected x values are in points, at 20 twips each: 75 is 1500 twips and 125 is 2500 twips.
TEST_F(PrintFixture, HalfPageLayoutsPlaceTextAndHeader)
{
    REQUIRE_TOOL(QStringLiteral("pdftotext"), QStringLiteral("poppler-utils"));
    core::settings().PrintInArial14 = 1;
    rtb->setPlainText(QStringLiteral("Alpha"));
    core::settings().PrintLayout = 0; // right half
    printer->PrintScript();
    auto [x, width] = wordX(QStringLiteral("Alpha"));
    // In layout 0 the text starts at half the page width and the header stays at the left margin.
    EXPECT_NEAR(x, width / 2, 1.0);
    EXPECT_NEAR(wordX(QStringLiteral("Page:")).first, 75.0, 1.0);

    core::settings().PrintLayout = 1; // left half
    printer->PrintScript();
    EXPECT_NEAR(wordX(QStringLiteral("Alpha")).first, 75.0, 1.0);
    // In layout 1 the two sides swap: the text moves to the left margin and the header moves to
    // half the width plus 125 points.
    EXPECT_NEAR(wordX(QStringLiteral("Page:")).first, width / 2 + 125.0, 1.0);
}

TEST_F(PrintFixture, SelectionPrintsTheLinesItTouches)
{
    REQUIRE_TOOL(QStringLiteral("pdftotext"), QStringLiteral("poppler-utils"));
    core::settings().PrintInArial14 = 1;
    rtb->setPlainText(QStringLiteral("L1\nL2\nL3\nL4"));
    // The selection ends at offset 6, the first character of L3, so L3 counts as touched and
    // prints with L2.
    files::text::select(rtb.get(), 3, 3); // "L2\n": ends right after a line end
    printer->PrintScript();
    EXPECT_TRUE(askedWithSelection);
    EXPECT_EQ(squeeze(pages().join(u' ')), QStringLiteral("Page: 1 L2 L3"));
    EXPECT_EQ(files::text::selStart(rtb.get()), 3);
    // After printing the selection collapses to its start.
    EXPECT_EQ(files::text::selLength(rtb.get()), 0);
}

// In rundown mode (choice 1) the line after each break is printed as a title, without line
// numbers.
TEST_F(PrintFixture, StoryRundownPrintsEachStoryTitle)
{
    REQUIRE_TOOL(QStringLiteral("pdftotext"), QStringLiteral("poppler-utils"));
    core::settings().PrintInArial14 = 1;
    core::settings().PrintLineNumbers = 1; // never in a rundown
    choice = 1;
    rtb->setPlainText(QStringLiteral("Opening\nbody a\n^----\nWeather\nbody b\n^----\n^----\n^----\nSports\nbody c"));
    printer->PrintScript();
    const QStringList p = pages();
    ASSERT_EQ(p.size(), 1);
    // The three breaks in a row after Weather produce the expected Sports twice.
    EXPECT_EQ(squeeze(p[0]), QStringLiteral("Page: 1 Opening Weather Sports Sports"));
}

TEST_F(PrintFixture, BreakLinesAtTheEdgesOfTheRange)
{
    REQUIRE_TOOL(QStringLiteral("pdftotext"), QStringLiteral("poppler-utils"));
    struct Case {
        // The three switches are, in order, the print choice, PrintLineNumbers and PrintInArial14.
        int choice, numbers, arial;
        QString script;
        QStringList expected;
    } cases[] = {
        // A break first, two in a row and one last each leave a page with
        // only its header.
        {2,
         0,
         1,
         QStringLiteral("^---- a\nOne\n^----\n^----\nTwo\n^----"),
         {QStringLiteral("Page: 1"), QStringLiteral("Page: 2 One"), QStringLiteral("Page: 3"),
          QStringLiteral("Page: 4 Two"), QStringLiteral("Page: 5")}},
        {2, 1, 0, QString(), {QStringLiteral("Page: 1 1:")}},
        {1, 0, 1, QStringLiteral("A\nB\nC"), {QStringLiteral("Page: 1 A")}},
        {1, 0, 0, QStringLiteral("^----\n^---- x"), {QStringLiteral("Page: 1")}},
    };
    // The same printer and output file serve every case, so each print replaces the previous PDF.
    for (const Case& c : cases) {
        choice = c.choice;
        core::settings().PrintLineNumbers = c.numbers;
        core::settings().PrintInArial14 = c.arial;
        rtb->setPlainText(c.script);
        printer->PrintScript();
        QStringList got;
        for (const QString& page : pages())
            got << squeeze(page);
        EXPECT_EQ(got, c.expected) << c.script.toStdString();
    }
}

// With 80 short lines the break between page 1 and page 2 is checked against a count the test
// computes itself.
TEST_F(PrintFixture, ArialPageEndsAtTheReserveOfTheStartingLineBox)
{
    REQUIRE_TOOL(QStringLiteral("pdftotext"), QStringLiteral("poppler-utils"));
    core::settings().PrintInArial14 = 1;
    core::settings().PrintLayout = 2;
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("L%1").arg(i);
    rtb->setPlainText(lines.join(u'\n'));
    printer->PrintScript();

    // The line box has its starting height of 255 twips: a page ends once
    // the next line's top reaches the paper's height less 765 twips.
    files::PrinterDevice dev(&printer->printer());
    // The device is made on the same QPrinter so its heights use the printed page's units.
    dev.setFont(QStringLiteral("Arial"), 14);
    const double lineHeight = dev.TextHeight(QStringLiteral("Yy"));
    double y = 800;
    int perPage = 0;
    // The loop runs at least once and counts lines down from 800 until the next top would pass
    // Height() - 765. For example, with a line height of 322 and a height of 15840, tops go 1122,
    // 1444, and so on, and the count stops at 45, since 800 + 45 × 322 = 15290 is not below 15075.
    do {
        y += lineHeight;
        ++perPage;
    } while (dev.Height() - 765 > std::lround(y));
    // Requiring more than 30 lines shows the loop filled a real page rather than stopping at once.
    ASSERT_GT(perPage, 30);
    const QStringList p = pages();
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(squeeze(p[0]).endsWith(QStringLiteral(" L%1").arg(perPage))) << squeeze(p[0]).toStdString();
    EXPECT_TRUE(squeeze(p[1]).startsWith(QStringLiteral("Page: 2 L%1 ").arg(perPage + 1)));
}

TEST_F(PrintFixture, EditorFontModePrintsLinesInTheirOwnFonts)
{
    REQUIRE_TOOL(QStringLiteral("pdftotext"), QStringLiteral("poppler-utils"));
    auto& s = core::settings();
    s.PrintInArial14 = 0;
    s.PrintLayout = 2;
    s.PrintLineNumbers = 1;
    // The empty middle line is still numbered, which is why the expected text contains "2:" with
    // nothing after it.
    rtb->setPlainText(QStringLiteral("Big words\n\nsmall"));
    QTextCursor c(rtb->document());
    c.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Liberation Sans")});
    f.setFontPointSize(27);
    // A white foreground is applied here, yet the words are still found in the PDF text.
    f.setForeground(Qt::white); // a white script on a black screen
    c.mergeCharFormat(f);
    printer->PrintScript();
    EXPECT_EQ(squeeze(pages().join(u' ')), QStringLiteral("Page: 1 1: Big words 2: 3: small"));
    // The line box: 1.5 times the tallest character, in screen pixels.
    const QImage screen = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 96 dots per inch is 96 / 0.0254 dots per metre; the image stands in for a 96-dpi screen
        // when the expected line box is computed.
        i.setDotsPerMeterX(qRound(96 / 0.0254));
        i.setDotsPerMeterY(qRound(96 / 0.0254));
        return i;
    }();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(27);
    // PrintBoxHeight is expected to equal the 27-point Liberation Sans height at 96 dpi, times 1.5
    // and rounded.
    EXPECT_EQ(printer->PrintBoxHeight, qRound(QFontMetricsF(font, &screen).height() * 1.5));
}

// choice 0 makes the stub report a cancelled dialog.
TEST_F(PrintFixture, CancelledDialogPrintsNothing)
{
    choice = 0;
    rtb->setPlainText(QStringLiteral("abc"));
    files::text::select(rtb.get(), 1, 2);
    printer->PrintScript();
    // No PDF file is created when the dialog is cancelled.
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_EQ(files::text::selStart(rtb.get()), 1);
    // The selection collapses to its start even though nothing was printed.
    EXPECT_EQ(files::text::selLength(rtb.get()), 0);
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
}

// A printer that fails when asked for a second page.
class FailingDevice : public files::PrinterDevice {
public:
    // aborted points at a flag owned by the test, which must outlive the device.
    FailingDevice(QPrinter* p, bool* aborted) : PrinterDevice(p), aborted_(aborted) {}
    // The script "a\n^----\nb" in the next test forces a page break, so this throw happens partway
    // through the job.
    void NewPage() override { throw files::PrinterError("paper jam"); }
    void abort() override
    {
        *aborted_ = true;
        // The base abort still runs after the flag is set.
        PrinterDevice::abort();
    }
    bool* aborted_;
};

TEST_F(PrintFixture, PrinterErrorAbortsTheJobAndSaysSo)
{
    rtb->setPlainText(QStringLiteral("a\n^----\nb"));
    files::text::setCaret(rtb.get(), 2);
    bool aborted = false;
    // makeDevice lets the test swap in the failing device.
    printer->makeDevice = [&aborted](QPrinter* p) { return std::make_unique<FailingDevice>(p, &aborted); };
    printer->PrintScript();
    EXPECT_TRUE(aborted);
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Printer Error"));
    EXPECT_EQ(lastMessage()->text,
              QStringLiteral("There Has Been A Printer Error.  Correct The Error And Try Printing Again."));
    EXPECT_EQ(lastMessage()->icon, D::Icon::None);
    EXPECT_EQ(lastMessage()->buttons, D::Buttons::Ok);
    EXPECT_EQ(files::text::selStart(rtb.get()), 2);
    EXPECT_EQ(core::run().SuppressEditorEvents, 0);
    // redraw() returning true shows the editor redraws normally after the failed job.
    EXPECT_TRUE(rtb->redraw());

    // A printer that cannot start the job at all.
    D::clearTestState();
    // The ordinary device is restored so that this second failure comes only from the output path.
    printer->makeDevice = [](QPrinter* p) { return std::make_unique<files::PrinterDevice>(p); };
    // The folder does not exist, so the job fails to start.
    printer->printer().setOutputFileName(tmp.filePath(QStringLiteral("no/such/dir/out.pdf")));
    printer->PrintScript();
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Printer Error"));
}

// Where no printer is installed, Qt's printer is a PDF printer with no file
// to print into.
void noPrinter(QPrinter& p)
{
    // A PDF format with an empty output name is how the tests below model having no printer.
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString());
}

TEST_F(PrintFixture, WithoutAPrinterSelectPrinterPrintsToAPdfFile)
{
    REQUIRE_TOOL(QStringLiteral("pdftotext"), QStringLiteral("poppler-utils"));
    core::settings().PrintInArial14 = 1;
    rtb->setPlainText(QStringLiteral("Headline\nStory"));
    noPrinter(printer->printer());
    // With the stub removed, the real Form13 appears, and whenShown clicks Select Printer and then
    // Print All on it.
    printer->runOptionsDialog = nullptr;
    // The queued name answers the print-to-file prompt that Select Printer opens.
    D::queuePrintToFile(pdf());
    auto watch = testsupport::whenShown<files::Form13>([](files::Form13& f) {
        f.SelectPrinter->click();
        f.PrintAll->click();
    });
    printer->PrintScript();
    // No message box is shown when printing to the chosen PDF succeeds.
    EXPECT_TRUE(D::shown().isEmpty()) << D::shown().value(0).text.toStdString();
    EXPECT_EQ(squeeze(pages().join(u' ')), QStringLiteral("Page: 1 Headline Story"));
}

TEST_F(PrintFixture, WithNothingToPrintToItSaysSo)
{
    rtb->setPlainText(QStringLiteral("abc"));
    noPrinter(printer->printer());
    // Both passes, with no setup and with a cancelled setup, end with the same No Printer message.
    for (const bool setupCancelled : {false, true}) {
        D::clearTestState();
        files::text::setCaret(rtb.get(), 1);
        if (setupCancelled) {
            // An empty name makes the queued print-to-file prompt count as cancelled.
            D::queuePrintToFile(QString());
            printer->printerSetup();
        }
        printer->PrintScript();
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->title, QStringLiteral("No Printer"));
        EXPECT_EQ(lastMessage()->text, QStringLiteral("There Is No Printer To Print To.  Click Select Printer To "
                                                      "Print To A PDF File, Or Install A Printer And Try Printing "
                                                      "Again."));
        EXPECT_EQ(files::text::selStart(rtb.get()), 1);
        EXPECT_EQ(core::run().SuppressEditorEvents, 0);
        EXPECT_TRUE(rtb->redraw());
    }
}

// Each test unloads the form before the base teardown destroys the editor and ScriptFiles.
class Form13Test : public FilesFixture {
protected:
    void TearDown() override
    {
        platform::Forms::unload<files::Form13>();
        FilesFixture::TearDown();
    }
};

TEST_F(Form13Test, ShowsStoredSettingsAndStoresChoices)
{
    auto& s = core::settings();
    s.PrintInArial14 = 5;
    s.PrintLayout = 7;
    s.PrintLineNumbers = 3;
    auto* f = platform::Forms::load<files::Form13>();
    ASSERT_NE(f, nullptr);
    // Stored values 5, 7 and 3 are out of range; the form shows Option2, Option5 and an unchecked
    // box for them.
    EXPECT_TRUE(f->Option2->isChecked());
    EXPECT_TRUE(f->Option5->isChecked());
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_EQ(s.PrintInArial14, 1) << "switching an option on writes its value back";
    EXPECT_EQ(s.PrintLayout, 2);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Printing Options"));

    // Option clicks take effect at once; Cancel stores the line-number box.
    f->Option1->click();
    f->Option3->click();
    f->Check1->setChecked(true);
    f->Cancel->click();
    // Cancel sets PrintChoice to 0, but the option clicks made before it stay stored.
    EXPECT_EQ(core::run().PrintChoice, 0);
    EXPECT_EQ(s.PrintInArial14, 0);
    EXPECT_EQ(s.PrintLayout, 0);
    EXPECT_EQ(s.PrintLineNumbers, 1);
    platform::Forms::unload<files::Form13>();

    // Esc leaves the line numbers as they were.
    f = platform::Forms::load<files::Form13>();
    f->Check1->setChecked(false);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape also sets PrintChoice to 0, but it does not store the line-number box the way Cancel
    // does.
    QApplication::sendEvent(f, &esc);
    EXPECT_EQ(core::run().PrintChoice, 0);
    EXPECT_EQ(s.PrintLineNumbers, 1);
    platform::Forms::unload<files::Form13>();

    f = platform::Forms::load<files::Form13>();
    f->StoryRundown->click();
    // Story Rundown gives PrintChoice 1 and Print All gives 2, the same values the PrintFixture
    // stub returns.
    EXPECT_EQ(core::run().PrintChoice, 1);
    platform::Forms::unload<files::Form13>();
    f = platform::Forms::load<files::Form13>();
    f->PrintAll->click();
    EXPECT_EQ(core::run().PrintChoice, 2);
}

TEST_F(Form13Test, PrintScriptShowsTheDialogWithTheSelectionCaption)
{
    rtb->setPlainText(QStringLiteral("abc"));
    files::text::select(rtb.get(), 0, 2);
    files::ScriptPrinter p(access());
    QString caption;
    bool setupShown = false;
    // A stub replaces the printer setup step, so clicking Select Printer only records that it was
    // called.
    p.printerSetup = [&] { setupShown = true; };
    auto watch = testsupport::whenShown<files::Form13>([&](files::Form13& f) {
        caption = f.PrintAll->tx();
        f.SelectPrinter->click();
        EXPECT_TRUE(f.isVisible()) << "the dialog stays open after the printer setup";
        f.Cancel->click();
    });
    p.PrintScript();
    // With text selected, the Print All button's caption reads Print Selected Text.
    EXPECT_EQ(caption, QStringLiteral("Print Selected Text"));
    EXPECT_TRUE(setupShown);
    // The form is unloaded once Cancel closes it.
    EXPECT_FALSE(platform::Forms::isLoaded<files::Form13>());
}

} // namespace
