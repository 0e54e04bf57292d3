// Message boxes shown for real: Enter gives the box's default answer.
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "TestSupport.h"
#include <QElapsedTimer>
#include <QMessageBox>
#include <QKeyEvent>
#include <QTimer>

namespace D = platform::Dialogs;

namespace {

// Shows a real box and presses Enter in it as soon as it is up. A box that
// never shows, or stays up after the key, is rejected after a bound so the
// test cannot hang.
int answerWithEnter(D::Buttons buttons, int defaultButton, bool* sawBox)
{
    D::setHeadless(false);
    *sawBox = false;
    QElapsedTimer bound;
    bound.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && !*sawBox) {
            *sawBox = true;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        } else if (box && bound.elapsed() > 30000) {
            box->reject();
        }
    });
    poll.start();
    const int answer = D::message(nullptr, QStringLiteral("Question"), QStringLiteral("Go on?"), D::Icon::Critical,
                                  buttons, defaultButton);
    poll.stop();
    D::setHeadless(true);
    return answer;
}

} // namespace

TEST(Dialogs, EnterGivesTheDefaultButton)
{
    struct Case {
        D::Buttons buttons;
        int defaultButton;
        int expected;
    };
    const Case cases[] = {
        {D::Buttons::OkCancel, D::Cancel, D::Cancel}, // a question that destroys: Enter keeps
        {D::Buttons::YesNoCancel, D::Yes, D::Yes},
        {D::Buttons::YesNoCancel, D::Cancel, D::Cancel},
        {D::Buttons::YesNo, 0, D::Yes},          // no default named: the first button
        {D::Buttons::OkCancel, D::Retry, D::Ok}, // not one of its buttons: the first
    };
    for (const Case& c : cases) {
        bool saw = false;
        const int answer = answerWithEnter(c.buttons, c.defaultButton, &saw);
        EXPECT_TRUE(saw) << "the box was never shown";
        EXPECT_EQ(answer, c.expected) << "buttons " << int(c.buttons) << ", default " << c.defaultButton;
    }
}

// The real printer-setup dialog: where no printer is installed (Qt's printer
// is then a PDF printer without a file) its list still offers printing to a
// PDF file, and choosing it with a file name makes the printer write there.
TEST(Dialogs, PrinterSetupOffersPrintingToAPdfFile)
{
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("script.pdf"));
    const QString toFile = QStringLiteral("Print to File (PDF)");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString());
    QStringList entries;
    testsupport::ShownWatch watch([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); },
                                  [&](QWidget& w) {
                                      auto* list = w.findChild<QComboBox*>(QStringLiteral("printers"));
                                      auto* file = w.findChild<QLineEdit*>(QStringLiteral("filename"));
                                      ASSERT_TRUE(list && file)
                                          << "the dialog's printer list or file name field is missing";
                                      for (int i = 0; i < list->count(); ++i)
                                          entries << list->itemText(i);
                                      list->setCurrentIndex(int(entries.indexOf(toFile)));
                                      file->setText(pdf);
                                      static_cast<QDialog&>(w).accept();
                                  },
                                  30000);
    D::setHeadless(false);
    const bool accepted = D::printerSetup(nullptr, &printer);
    D::setHeadless(true);
    EXPECT_TRUE(entries.contains(toFile)) << entries.join(u'|').toStdString();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), pdf);
}
