/*
 * Shows the modal Printing Options dialog and reports the user's choice through the run value
 * PrintChoice. The constructor builds the widgets and wires each radio button to write its setting
 * at once. formLoad sizes and places everything, sets the fonts and shows the stored settings. The
 * three answer buttons go through answer, which stores the line-number check box and closes the
 * dialog with the choice as its result; Escape and a close without an answer give choice 0.
 */
#include "files/Form13.h"
#include "platform/TextFit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "platform/CB.h"

namespace files {

namespace {
// Design measures are twips at 15 twips a pixel: the dialog keeps its size
// in pixels at every screen resolution.
int px(double twips) { return static_cast<int>(twips / 15.0); }
} // namespace

Form13::Form13(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Printing Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);

    auto makeButton = [this](const QString& caption) {
        auto* b = new platform::CB(this);
        b->settx(caption);
        return b;
    };
    StoryRundown = makeButton(QStringLiteral("Print Story Rundown"));
    PrintAll = makeButton(QStringLiteral("Print All Text"));
    SelectPrinter = makeButton(QStringLiteral("Select Printer"));
    Cancel = makeButton(QStringLiteral("Cancel Without Printing"));

    Shape2 = new QFrame(this);
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setLineWidth(1);
    Frame1 = new QFrame(this);
    Frame1->setAutoFillBackground(true);
    QPalette grey = Frame1->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    Frame1->setPalette(grey);

    Label2 = new QLabel(QStringLiteral("Print Settings"), Frame1);
    Label1 = new QLabel(QStringLiteral("Print Settings"), Frame1);
    QPalette shadow = Label1->palette();
    shadow.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    Label1->setPalette(shadow);
    // Label1 is a grey copy of the caption one pixel right of and below Label2, so it shows as a
    // shadow; raising Label2 keeps the caption on top.
    Label2->raise();

    // Option1 and Option2 sit in Frame3 and the other three in Frame2: radio buttons exclude each
    // other per parent widget, so the two frames make two separate choices.
    Frame3 = new QFrame(Frame1);
    Option1 = new QRadioButton(Frame3);
    Option2 = new QRadioButton(Frame3);
    Label3 = new QLabel(QStringLiteral("Font = Editor Font"), Frame3);
    Label4 = new QLabel(QStringLiteral("Font = Arial 14 Point"), Frame3);
    Check1 = new QCheckBox(Frame1);
    Label8 = new QLabel(QStringLiteral("Print Line Numbers"), Frame1);
    Frame2 = new QFrame(Frame1);
    Option3 = new QRadioButton(Frame2);
    Option4 = new QRadioButton(Frame2);
    Option5 = new QRadioButton(Frame2);
    Label5 = new QLabel(QStringLiteral("Print On Right Half Of Page"), Frame2);
    Label6 = new QLabel(QStringLiteral("Print On Left Half Of Page"), Frame2);
    Label7 = new QLabel(QStringLiteral("Print Full Page"), Frame2);

    // A setting changes on the click itself, before any answer, so it stays changed even after
    // Cancel.
    connect(Option1, &QRadioButton::clicked, this, [] { core::settings().PrintInArial14 = 0; });
    connect(Option2, &QRadioButton::clicked, this, [] { core::settings().PrintInArial14 = 1; });
    connect(Option3, &QRadioButton::clicked, this, [] { core::settings().PrintLayout = 0; });
    connect(Option4, &QRadioButton::clicked, this, [] { core::settings().PrintLayout = 1; });
    connect(Option5, &QRadioButton::clicked, this, [] { core::settings().PrintLayout = 2; });
    connect(StoryRundown, &QAbstractButton::clicked, this, [this] { answer(1, true); });
    connect(PrintAll, &QAbstractButton::clicked, this, [this] { answer(2, true); });
    connect(Cancel, &QAbstractButton::clicked, this, [this] { answer(0, true); });
    connect(SelectPrinter, &QAbstractButton::clicked, this, [this] {
        if (onSelectPrinter)
            onSelectPrinter();
    });
}

void Form13::formLoad()
{
    // At 96 dpi the factor is 1; at 120 dpi it is 0.8, so a 13-point caption becomes 10.4 points
    // and keeps about the pixel size the fixed layout is drawn for. The max keeps the divisor at
    // least 1.
    const double fontScale = 96.0 / std::max(1, logicalDpiY());
    // 7680 by 3540 twips is 512 by 236 pixels.
    setFixedSize(px(7680), px(3540));
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        // Centred on the primary screen: on a 1920 by 1080 screen at 0,0 the dialog goes to 704,
        // 422.
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }

    Frame1->setGeometry(263, 8, 233, 184);
    // Shape2 is one pixel larger than Frame1 on every side, so it draws a border around it.
    Shape2->setGeometry(262, 7, 235, 186);
    Label2->setGeometry(px(105), px(120), px(3255), px(375));
    Label1->setGeometry(px(120), px(135), px(3255), px(375));
    Frame3->setGeometry(px(120), px(435), px(3255), px(720));
    Option1->setGeometry(px(135), 0, px(255), px(255));
    Option2->setGeometry(px(135), px(345), px(255), px(255));
    Check1->setGeometry(px(270), px(1200), px(255), px(375));
    Frame2->setGeometry(px(120), px(1620), px(3255), px(1065));
    Option3->setGeometry(px(135), 0, px(255), px(255));
    Option4->setGeometry(px(135), px(345), px(255), px(255));
    Option5->setGeometry(px(135), px(690), px(255), px(255));
    // Each label stands beside its option button, a little lower.
    auto place = [](QLabel* label, QWidget* box, int widthTwips) {
        // Example: Option1 at x 9 with width 17 puts Label3 at x 28 and y 3.
        label->setGeometry(box->x() + box->width() + 2, box->y() + 3, px(widthTwips), px(255));
    };
    place(Label3, Option1, 2655);
    place(Label4, Option2, 2655);
    place(Label5, Option3, 2775);
    place(Label6, Option4, 2775);
    place(Label7, Option5, 2775);
    place(Label8, Check1, 2775);

    const bool lowColor = core::run().ScreenBitsPerPixel <= 8;
    int top = Frame1->y();
    for (platform::CB* b : {StoryRundown, PrintAll, SelectPrinter, Cancel}) {
        // Each button is 46 pixels tall and they stack down from Frame1's top at 8: tops 8, 54,
        // 100 and 146, the last ending at 192, level with Frame1's bottom.
        b->setGeometry(px(120), top, px(3615), px(690));
        top += b->height();
        QFont f(QStringLiteral("Arial"));
        f.setBold(true);
        f.setPointSizeF(13 * fontScale);
        b->setFont(f);
        b->setfcol(Qt::black);
        b->setbcol(QColor(0xF0, 0xF0, 0xF0));
        b->setbcolo(QColor(0xF0, 0xF0, 0xF0));
        b->setmcol(QColor(0xC0, 0xC0, 0xC0));
        if (lowColor)
            b->setLowColor(true);
    }
    QFont title(QStringLiteral("Arial"));
    title.setBold(true);
    title.setPointSizeF(12 * fontScale);
    Label1->setFont(title);
    Label2->setFont(title);
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(11 * fontScale);
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label4, Label5, Label6, Label7, Label8, Option1, Option2,
                                                      Option3, Option4, Option5, Check1})
        w->setFont(small);
    // The labels keep their places; a caption that would be cut gets a
    // slightly smaller type.
    for (QLabel* l : {Label3, Label4, Label5, Label6, Label7, Label8})
        platform::fitLabelFont(l, small.pointSizeF());

    // Show the stored settings; switching an option on writes back its value.
    const auto& s = core::settings();
    (s.PrintInArial14 != 0 ? Option2 : Option1)->click();
    (s.PrintLayout == 0 ? Option3 : s.PrintLayout == 1 ? Option4 : Option5)->click();
    // The check box has no handler of its own; answer is the only place that stores it.
    Check1->setChecked(s.PrintLineNumbers == 1);
    // PrintChoice starts at 0, so a dialog left without an answer reads as cancelled.
    core::run().PrintChoice = 0;
}

void Form13::answer(int choice, bool storeLineNumbers)
{
    core::run().PrintChoice = choice;
    // The Cancel button stores the check box too; only Escape leaves the stored value alone.
    if (storeLineNumbers)
        core::settings().PrintLineNumbers = Check1->isChecked() ? 1 : 0;
    answered_ = true;
    // done closes the dialog and makes the choice its exec result.
    done(choice);
}

void Form13::keyPressEvent(QKeyEvent* e)
{
    // Escape is taken here, before QDialog's own handling rejects the dialog, so it goes through
    // answer with choice 0.
    if (e->key() == Qt::Key_Escape) {
        answer(0, false);
        return;
    }
    QDialog::keyPressEvent(e);
}

void Form13::closeEvent(QCloseEvent* e)
{
    // After an answer the choice stands; any other close records 0.
    if (!answered_)
        core::run().PrintChoice = 0;
    QDialog::closeEvent(e);
}

} // namespace files
