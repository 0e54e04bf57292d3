/*
 * Lets the operator choose the editor's default background and text colours, font, size and text
 * width, and previews each choice on a read-only sample text before anything is stored. The
 * constructor builds the widgets. formLoad places them and fills the font and size lists, and the
 * first showing sets the slider from the stored width. Swatch clicks, the two lists and the slider
 * change only the preview. Save_Click copies the preview's state into core::settings(). Both Save
 * and Exit hide the dialog and queue an unload of this instance.
 */
#include "setup/Form12.h"

#include "core/Form1.h"
#include "core/Settings.h"
#include "platform/CB.h"
#include "platform/Rounding.h"
#include "setup/SetupLook.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace setup {

using platform::roundHalfEven;

const QString Form12::kSampleText = QStringLiteral(
    "The quick brown fox jumped over the lazy dog.  Now is the time for all good men to come to the aid of "
    "their countries.  The quick brown fox jumped over the lazy dog.  Now is the time for all good men to come "
    "to the aid of their countries.");

namespace {
// Pixel places in the client area; the preview is centred over the slider, so the slider's left
// and width also set the preview's horizontal span.
constexpr int kSliderLeft = 8;
constexpr int kSliderTop = 440;
constexpr int kSliderWidth = 321;
constexpr int kPreviewTop = 56;
constexpr int kPreviewHeight = 359;

// The factory colours the swatch pictures show (they do not follow the
// editor's slots).
const QRgb kScreenSwatches[8] = {0x000000, 0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0xFFFFFF};
const QRgb kTextSwatches[8] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF};

// Packs red into the low byte, green into the next and blue into bits 16–23, so pure red (255,0,0)
// gives 255 and pure blue gives 16711680.
double toStored(const QColor& c) { return double(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// Slots are read one past the given number: screen buttons pass 1–8 (slots 2–9) and text buttons
// pass 9–16 (slots 10–17). A slot outside the stored arrays gives black.
QColor slotColor(int slot)
{
    const core::Settings& s = core::settings();
    const int i = slot + 1;
    if (i < 0 || i >= int(s.ColorSlotRed.size()))
        return QColor(Qt::black);
    return QColor(core::colorChannel(s.ColorSlotRed[i]), core::colorChannel(s.ColorSlotGreen[i]),
                  core::colorChannel(s.ColorSlotBlue[i]));
}

// Fills the whole picture, then outlines it with a one-pixel black border; w - 1 and h - 1 keep
// the right and bottom edges inside the pixmap.
QPixmap swatch(QRgb rgb, int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(QColor::fromRgb(rgb));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    return pm;
}

// The titles and the slider's Min and Max captions are painted into the backdrop rather than made
// as labels; the captions sit at y 422, just above the slider at kSliderTop.
QPixmap backdrop()
{
    QPixmap pm(515, 466);
    pm.fill(QColor::fromRgb(kLightGrey));
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    p.drawText(QRect(0, 10, 515, 36), Qt::AlignCenter, QStringLiteral("Default Editor Display Configuration"));
    f.setPixelSize(14);
    p.setFont(f);
    p.drawText(QRect(340, 58, 170, 20), Qt::AlignCenter, QStringLiteral("Screen Colors"));
    p.drawText(QRect(340, 178, 170, 20), Qt::AlignCenter, QStringLiteral("Text Colors"));
    p.drawText(QRect(340, 298, 170, 20), Qt::AlignCenter, QStringLiteral("Font Name/Size"));
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRect(kSliderLeft, 422, kSliderWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Min"));
    p.drawText(QRect(kSliderLeft, 422, kSliderWidth, 16), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Editor/Prompter Width"));
    p.drawText(QRect(kSliderLeft, 422, kSliderWidth, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Max"));
    return pm;
}
} // namespace

Form12::Form12(QWidget* parent) : SetupDialog(parent)
{
    setObjectName(QStringLiteral("Form12"));
    createControls();
}

void Form12::createControls()
{
    QWidget* c = client();
    Text1 = new QTextEdit(c);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setAcceptRichText(false);
    HScroll1 = new QScrollBar(Qt::Horizontal, c);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // Left end 320 (narrowest text), right end 160 (full width).
    HScroll1->setRange(160, 320);
    // Inverting both the look and the controls makes dragging or pressing toward the left raise
    // the value, so the left end means the narrowest text.
    HScroll1->setInvertedAppearance(true);
    HScroll1->setInvertedControls(true);
    HScroll1->setValue(160);
    for (int i = 0; i < 8; ++i) {
        SC[i] = new platform::CB(c);
        SC[i]->setObjectName(QStringLiteral("SC%1").arg(i + 1));
        TC[i] = new platform::CB(c);
        TC[i]->setObjectName(QStringLiteral("TC%1").arg(i + 1));
        // i is captured by value, so each button reports its own 1-based number.
        connect(SC[i], &platform::CB::Click, this, [this, i] { SC_Click(i + 1); });
        connect(TC[i], &platform::CB::Click, this, [this, i] { TC_Click(i + 1); });
    }
    Combo1 = new QComboBox(c);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo2 = new QComboBox(c);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Save = new platform::CB(c);
    Save->setObjectName(QStringLiteral("Save"));
    ExitButton = new platform::CB(c);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));

    // Every slider move resizes the preview at once and hands focus back to the sample text.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] {
        applyPreviewWidth();
        Text1->setFocus();
    });
    // activated fires only on the operator's choice, so the setCurrentIndex calls in formLoad do
    // not run Combo1_Click or clear keepStoredFontName_.
    connect(Combo1, &QComboBox::activated, this, &Form12::Combo1_Click);
    connect(Combo2, &QComboBox::activated, this, &Form12::Combo2_Click);
    connect(Save, &platform::CB::Click, this, &Form12::Save_Click);
    connect(ExitButton, &platform::CB::Click, this, &Form12::ExitButton_Click);
}

void Form12::formLoad()
{
    setOuterSize(521, 472);
    setBackdrop(backdrop());

    styleButton(Save, QStringLiteral("Save And Exit"), captionPoints(10), true);
    styleButton(ExitButton, QStringLiteral("Exit Without Saving"), captionPoints(10), true);
    if (lowColorScreen()) {
        applyLowColorLook(Save);
        applyLowColorLook(ExitButton);
    }
    HScroll1->setGeometry(kSliderLeft, kSliderTop, kSliderWidth, 17);
    for (int i = 0; i < 8; ++i) {
        // Four buttons per row: i = 5 gives x = 388 on the second row (y 120 for screen colours,
        // 240 for text colours).
        const int x = 348 + 40 * (i % 4);
        SC[i]->setGeometry(x, i < 4 ? 80 : 120, 41, 40);
        SC[i]->setbtype(3);
        SC[i]->setpicn(swatch(kScreenSwatches[i], 33, 32));
        TC[i]->setGeometry(x, i < 4 ? 200 : 240, 39, 38);
        TC[i]->setbtype(3);
        TC[i]->setpicn(swatch(kTextSwatches[i], 31, 30));
    }
    Combo1->setGeometry(356, 320, 145, 22);
    Combo2->setGeometry(356, 344, 145, 22);
    Save->setGeometry(344, 384, 169, 33);
    ExitButton->setGeometry(344, 424, 169, 33);

    applyPreviewWidth();

    // The editor's font and size lists, when the editor is there; the same
    // lists built the same way otherwise.
    Combo1->clear();
    QStringList fonts;
    QStringList sizes;
    core::Form1* f1 = platform::Forms::instance<core::Form1>();
    if (f1 && f1->Combo1 && f1->Combo1->count() > 0) {
        for (int i = 0; i < f1->Combo1->count(); ++i)
            fonts << f1->Combo1->itemText(i);
    } else {
        fonts = QFontDatabase::families();
    }
    if (f1 && f1->Combo2 && f1->Combo2->count() > 0) {
        for (int i = 0; i < f1->Combo2->count(); ++i)
            sizes << f1->Combo2->itemText(i);
    } else {
        for (int n = 8; n <= 48; ++n)
            sizes << QString::number(n);
    }
    // Sorting first puts case-identical duplicates side by side; removeDuplicates then drops exact
    // repeats.
    fonts.sort(Qt::CaseInsensitive);
    fonts.removeDuplicates();
    Combo1->addItems(fonts);
    Combo2->addItems(sizes);

    const core::Settings& s = core::settings();
    // A stored name the list does not hold may still be a font the system
    // substitutes (Arial is an alias of a metric-compatible family on many
    // systems): select the family the preview really shows, but keep the
    // stored name unless the operator picks another font.
    int fontIndex = Combo1->findText(s.EditorFontName);
    keepStoredFontName_ = false;
    if (fontIndex < 0 && !s.EditorFontName.isEmpty()) {
        // Looks up the family the system actually resolves the stored name to, ignoring case; on a
        // match the stored name is kept on Save.
        fontIndex = Combo1->findText(QFontInfo(QFont(s.EditorFontName)).family(), Qt::MatchFixedString);
        keepStoredFontName_ = fontIndex >= 0;
    }
    // An index of -1 leaves the list empty-texted, which Save treats as "keep the stored font".
    Combo1->setCurrentIndex(fontIndex);
    Combo2->setCurrentIndex(Combo2->findText(QString::number(s.EditorFontSize)));

    setPreviewColors(core::colorFromSetting(s.EditorBackColor), core::colorFromSetting(s.EditorTextColor));
    QFont pf(s.EditorFontName);
    if (s.EditorFontSize > 0)
        pf.setPointSize(s.EditorFontSize);
    Text1->setFont(pf);
    Text1->setPlainText(kSampleText);
}

void Form12::showEvent(QShowEvent* e)
{
    SetupDialog::showEvent(e);
    // activated_ belongs to this instance; since each close unloads the form, every new opening
    // runs formActivate once.
    if (!activated_) {
        activated_ = true;
        formActivate();
    }
}

void Form12::formActivate()
{
    // QScrollBar clamps a stored width outside 160–320 to the nearer end.
    HScroll1->setValue(core::settings().TextWidthSetting);
    applyPreviewWidth();
    Save->setFocus();
}

// Each slider step narrows the preview by 0.45 px, split evenly between both sides. Value 160
// gives width 321 and left 8; value 320 gives 321 − 72 = 249 and left 8 + 36 = 44.
void Form12::applyPreviewWidth()
{
    const int v = HScroll1->value();
    const double width = kSliderWidth - (v - 160) * 0.45;
    const int w = roundHalfEven(width);
    const int left = kSliderLeft + roundHalfEven((kSliderWidth - width) / 2);
    Text1->setGeometry(left, kPreviewTop, w, kPreviewHeight);
}

QColor Form12::previewBackColor() const { return Text1->palette().color(QPalette::Base); }
QColor Form12::previewTextColor() const { return Text1->palette().color(QPalette::Text); }

void Form12::setPreviewColors(const QColor& back, const QColor& text)
{
    QPalette p = Text1->palette();
    // All three groups are set so the chosen colours still show while the window is inactive or
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, back);
        p.setColor(group, QPalette::Text, text);
    }
    Text1->setPalette(p);
}

void Form12::Combo1_Click()
{
    // An explicit choice replaces the substituted family, so Save stores the picked name.
    keepStoredFontName_ = false;
    QFont f = Text1->font();
    f.setFamily(Combo1->currentText());
    Text1->setFont(f);
}

void Form12::Combo2_Click()
{
    bool ok = false;
    const double size = Combo2->currentText().toDouble(&ok);
    // Non-numeric or non-positive text leaves the preview font unchanged; sizes are applied as
    // fractional points.
    if (!ok || size <= 0)
        return;
    QFont f = Text1->font();
    f.setPointSizeF(size);
    Text1->setFont(f);
}

// A screen swatch changes only the background and keeps the current text colour; the text swatch
// below does the reverse.
void Form12::SC_Click(int k) { setPreviewColors(slotColor(k), previewTextColor()); }
void Form12::TC_Click(int k) { setPreviewColors(previewBackColor(), slotColor(8 + k)); }

void Form12::Save_Click()
{
    core::Settings& s = core::settings();
    // Colours are always stored, taken from the preview's palette.
    s.EditorBackColor = toStored(previewBackColor());
    s.EditorTextColor = toStored(previewTextColor());
    // A list left without a selection has no text: keep the stored font and
    // size rather than store an empty name or a size of 0.
    const QString name = Combo1->currentText();
    if (!name.isEmpty() && !keepStoredFontName_)
        s.EditorFontName = name;
    bool ok = false;
    const double size = Combo2->currentText().toDouble(&ok);
    // The size is rounded before the check, so 0.4 rounds to 0 and is rejected, while 12.5 is
    // stored as 12.
    if (ok && roundHalfEven(size) > 0)
        s.EditorFontSize = roundHalfEven(size);
    s.TextWidthSetting = HScroll1->value();
    close12();
}

void Form12::ExitButton_Click() { close12(); }

// hide() ends the modal loop at once, but the unload is queued so the form is not destroyed inside
// its own click handler. The QPointer and the instance check keep the queued call from touching a
// form that is already gone or unloading a newer Form12.
void Form12::close12()
{
    hide(); // ends the modal show
    QPointer<Form12> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            if (self && platform::Forms::instance<Form12>() == self.data())
                platform::Forms::unload<Form12>();
        },
        Qt::QueuedConnection);
}

// Does nothing if the form cannot be loaded. If the form still exists when showModal returns, it
// is unloaded here; the queued call from close12 checks its pointer before acting.
void Form12::runModal()
{
    Form12* f = platform::Forms::load<Form12>();
    if (!f)
        return;
    QPointer<Form12> guard(f);
    f->showModal();
    if (guard)
        platform::Forms::unload<Form12>();
}

bool Form12::keyPreview(QKeyEvent* e)
{
    // Only Escape is consumed, and it acts as Exit Without Saving; every other key goes on to the
    // controls.
    if (e->key() != Qt::Key_Escape)
        return false;
    ExitButton_Click();
    return true;
}

// Any reject of the dialog takes the same path as Exit, so nothing is stored and the form is
// unloaded the same way.
void Form12::reject() { ExitButton_Click(); }

} // namespace setup
