#include "platform/RichTextBox.h"
#include "platform/TextRendering.h"
#include "platform/TextHeightBound.h"
#include "platform/DpiDevice.h"

#include "platform/LineRenderer.h"
#include "platform/SafeRead.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <cmath>

namespace platform {

namespace {

constexpr int kBaseDpi = 96;

QString toPublicText(QString s)
{
    for (QChar& c : s) {
        if (c == QChar::ParagraphSeparator)
            c = u'\n';
        else if (c == QChar::LineSeparator)
            c = u'\v';
    }
    return s;
}

QString fromPublicText(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    s.replace(u'\v', QChar::LineSeparator);
    return s;
}

} // namespace

// The document is laid out for this device instead of the screen: its
// resolution is 96 dpi times the zoom, so a zoom makes every font larger in
// pixels (and wraps at the control's width accordingly) while the point
// sizes in the document stay as they are. It also makes the line tables the
// same on every screen.
struct RichTextBox::ZoomDevice : DpiDevice {
    ZoomDevice() : DpiDevice(kBaseDpi) {}
};

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent), zoomDevice_(new ZoomDevice)
{
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptRichText(true);
    document()->setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    document()->documentLayout()->setPaintDevice(zoomDevice_);
    setBackColor(Qt::white);
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) { invalidateLines(); });
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!signalsHeld())
            emit Change();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::emitSelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::emitSelChange);
}

void RichTextBox::emitSelChange()
{
    const int s = SelStart(), l = SelLength();
    if (s == lastSelStart_ && l == lastSelLength_)
        return;
    lastSelStart_ = s;
    lastSelLength_ = l;
    if (!signalsHeld())
        emit SelChange();
}

void RichTextBox::invalidateLines()
{
    table_.valid = false;
    textCacheValid_ = false;
}

// ---- content

QString RichTextBox::TextRTF() const { return QString::fromLatin1(rtf::write(document())); }

namespace {
std::function<void(RichTextBox::ChangeStep)>& changeStepHook()
{
    static std::function<void(RichTextBox::ChangeStep)> hook;
    return hook;
}
void reachStep(RichTextBox::ChangeStep step)
{
    if (const auto& hook = changeStepHook())
        hook(step);
}
} // namespace

void RichTextBox::setChangeStepHook(std::function<void(ChangeStep)> hook) { changeStepHook() = std::move(hook); }

// Changes the control's text without laying it out, for as long as it
// lives: without a page Qt's layout does nothing, so text going in or out
// is not laid out on the way. What is laid out already may be finished
// first (FinishLayout): a layout left half done would go on at no width at
// all. HoldSignals keeps Change and SelChange back until the end, when each
// is sent once if the text or the selection changed: a handler asking for
// lines meanwhile would lay the text out without the page end. BarFirst
// puts the vertical bar in place while the text changes: when it only
// appears because of the new text, the narrower page makes Qt lay the whole
// text out a second time (a script of a megabyte then loads in twice the
// time); a long text keeps it without a second layout, a short one loses it
// again at the end and is laid out again cheaply.
//
// It is one transaction. commit() says the change stands: the page, the
// bar and the signals come back and the change is told. Until then any way
// out, an exception included, leaves the control as it was: what the edit
// added comes out again while the page is still off (a text that may not
// fit is never laid out), and only that, so an edit that added nothing
// takes none of the operator's own edits or redo steps with it; the caret
// and selection, the page the layout had (with its end), the bar and the
// signals return, and nothing is sent, since nothing changed. Each thing
// is noted as it is taken, so a set-up that fails half way gives back what
// it took; giving back never throws.
class RichTextBox::Unlaid {
public:
    enum Option { FinishLayout = 1, HoldSignals = 2, BarFirst = 4 };

    Unlaid(RichTextBox& box, int options) : box_(box), doc_(*box.document()), pageBefore_(doc_.pageSize())
    {
        const QTextCursor shown = box_.textCursor();
        anchor_ = shown.anchor();
        position_ = shown.position();
        try {
            setUp(options);
        } catch (...) {
            giveBack();
            throw;
        }
    }

    ~Unlaid()
    {
        if (!committed_)
            rollBack();
        giveBack();
    }
    Unlaid(const Unlaid&) = delete;
    Unlaid& operator=(const Unlaid&) = delete;

    // The page the control's layout has, the bar in place.
    QSizeF page() const { return page_; }
    bool barFirst() const { return barFirst_; }

    // Opens one edit at `position`; endEdit() closes it.
    QTextCursor& beginEdit(int position)
    {
        cursor_ = QTextCursor(&doc_);
        cursor_.setPosition(std::clamp(position, 0, box_.textLength()));
        editAt_ = cursor_.position();
        lengthBefore_ = box_.textLength();
        undoStepsBefore_ = doc_.availableUndoSteps();
        edited_ = true;
        cursor_.beginEditBlock();
        editing_ = true;
        reachStep(ChangeStep::Editing);
        return cursor_;
    }
    void endEdit()
    {
        editing_ = false;
        cursor_.endEditBlock();
    }

    // The page comes back now: the one the control had, or `page`.
    void pageBack(std::optional<QSizeF> page = std::nullopt)
    {
        pageOff_ = false;
        doc_.setPageSize(page ? *page : page_);
    }

    // The change stands: the page, the bar and the signals come back, and
    // Change and SelChange are sent if the text or the selection changed.
    void commit()
    {
        committed_ = true;
        const bool held = holding_;
        giveBack();
        if (!held || box_.signalsHeld())
            return;
        if (changed_)
            emit box_.Change();
        if (box_.SelStart() != selStart_ || box_.SelLength() != selLength_)
            emit box_.SelChange();
    }

private:
    void setUp(int options)
    {
        if ((options & BarFirst) && box_.isVisible() && box_.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
            barFirst_ = true;
            box_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        if (options & HoldSignals) {
            selStart_ = box_.SelStart();
            selLength_ = box_.SelLength();
            watch_ = connect(&box_, &QTextEdit::textChanged, &box_, [this] { changed_ = true; });
            box_.holdSignals(true);
            holding_ = true;
        }
        page_ = doc_.pageSize();
        if ((options & FinishLayout) && page_.width() > 0)
            doc_.documentLayout()->documentSize();
        pageTaken_ = pageOff_ = true;
        doc_.setPageSize(QSizeF(0, 0));
        reachStep(ChangeStep::SetUp);
    }

    // Takes out what the edit added, with the page off.
    void rollBack() noexcept
    {
        if (!edited_)
            return;
        try {
            pageOff_ = true;
            doc_.setPageSize(QSizeF(0, 0));
            if (editing_) {
                editing_ = false;
                cursor_.endEditBlock();
            }
            if (doc_.isUndoRedoEnabled()) {
                // An edit that added nothing has no step of its own: an
                // undo would take the operator's last edit.
                if (doc_.availableUndoSteps() > undoStepsBefore_) {
                    doc_.undo();
                    // The edit taken out is no step to redo.
                    doc_.clearUndoRedoStacks(QTextDocument::RedoStack);
                }
            } else if (const int added = box_.textLength() - lengthBefore_; added > 0) {
                QTextCursor c(&doc_);
                c.setPosition(editAt_);
                c.setPosition(editAt_ + added, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }
            QTextCursor shown(&doc_);
            shown.setPosition(anchor_);
            shown.setPosition(position_, QTextCursor::KeepAnchor);
            box_.setTextCursor(shown);
            box_.invalidateLines();
        } catch (...) {
            // Memory ran out taking the text out again: what is left of it
            // is laid out only down to the page end.
            textLeft_ = true;
            box_.invalidateLines();
        }
    }

    // Gives back the page, the bar and the signals. Each step on its own:
    // one that fails (memory for a layout) keeps none of the others back.
    void giveBack() noexcept
    {
        auto step = [](auto&& f) noexcept {
            try {
                f();
            } catch (...) {
            }
        };
        if (editing_)
            step([&] {
                editing_ = false;
                cursor_.endEditBlock();
            });
        // A change that stands gets the page the layout had; one given back
        // gets the bar back first, which gives the page a width of its own,
        // then the page it had before.
        if (committed_ && pageOff_)
            step([&] { doc_.setPageSize(page_); });
        if (barFirst_)
            step([&] {
                barFirst_ = false;
                box_.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            });
        if (!committed_ && pageTaken_)
            step([&] {
                const bool end = textLeft_ && pageBefore_.width() > 0 && pageBefore_.height() <= 0;
                doc_.setPageSize(end ? QSizeF(pageBefore_.width(), kMaxTextHeight - 1) : pageBefore_);
            });
        pageTaken_ = pageOff_ = false;
        if (holding_) {
            holding_ = false;
            step([&] { disconnect(watch_); });
            box_.holdSignals(false);
        }
    }

    RichTextBox& box_;
    QTextDocument& doc_;
    const QSizeF pageBefore_;
    QSizeF page_;
    int anchor_ = 0, position_ = 0;
    bool pageTaken_ = false, pageOff_ = false;
    bool barFirst_ = false;
    bool holding_ = false;
    bool changed_ = false;
    bool committed_ = false;
    bool textLeft_ = false;
    QMetaObject::Connection watch_;
    int selStart_ = 0, selLength_ = 0;
    QTextCursor cursor_;
    bool edited_ = false, editing_ = false;
    int editAt_ = 0, lengthBefore_ = 0, undoStepsBefore_ = 0;
};

RichTextBox::~RichTextBox()
{
    layoutHold_.reset();
    document()->documentLayout()->setPaintDevice(nullptr);
    delete zoomDevice_;
}

// A shown control lays a new text out at once (its scroll bars need the
// height), with the bar in place (see Unlaid); a hidden control does the
// same at its first layout. Text on its way out is not laid out first, and
// the page comes back with the new text (while the control's layout is
// held it stays off).
template <class F> void RichTextBox::replaceContent(F fill)
{
    {
        Unlaid unlaid(*this, Unlaid::BarFirst);
        fill();
        invalidateLines();
        unlaid.pageBack();
        // A hidden control lays the text out when it is first asked about lines.
        barFirstOnLayout_ = !unlaid.barFirst();
        if (unlaid.barFirst())
            document()->documentLayout()->documentSize();
        unlaid.commit();
    }
    setSelStart(0);
}

bool RichTextBox::insertWithinHeight(const std::function<void(QTextCursor&)>& insert, int position, int caret)
{
    QTextDocument* doc = document();
    ensureLayout(); // a hidden control gets its page width too
    // The text goes in without being laid out on the way.
    Unlaid unlaid(*this, Unlaid::FinishLayout | Unlaid::HoldSignals | Unlaid::BarFirst);
    // With a page end the layout moves on to a new page where it would
    // otherwise loop; a text that stays on the first page is laid out
    // exactly as without one. The control sets its own page size again at
    // its next change of width.
    const QSizeF page = unlaid.page();
    const bool laidOut = page.width() > 0;
    QTextCursor& c = unlaid.beginEdit(position);
    insert(c);
    unlaid.endEdit();
    invalidateLines();
    // Placed now, the caret never asks for the place Qt's editing moved it
    // to: at the end of a long text that would lay the whole text out.
    if (caret >= 0)
        setSelStart(caret);
    reachStep(ChangeStep::Inserted);

    // Laying a long text out takes seconds; a bound from its characters'
    // advances takes milliseconds. Only a text that the bound does not place
    // below the limit is laid out here to find out whether it fits. Qt lays
    // any other text out a piece at a time: as far as it is shown at once,
    // the rest while the program waits for events.
    bool measure = false;
    if (laidOut) {
        const std::optional<double> bound = textHeightBound(*doc, page.width(), zoomDevice_);
        measure = !bound || *bound >= kMaxTextHeight;
        // A page end of exactly the layout's limit would count as none.
        unlaid.pageBack(QSizeF(page.width(), kMaxTextHeight - 1));
    } else {
        unlaid.pageBack();
    }
    reachStep(ChangeStep::Counting);
    // A text far past the limit would make Qt's layout loop before it ever
    // reached the page end: it is counted apart first, a line at a time up
    // to the limit, and only a text under it is laid out for its height.
    // A text that does not fit comes out again as the scope ends.
    if (measure && !(heightBelowLimit(*doc, 0) && doc->documentLayout()->documentSize().height() < kMaxTextHeight))
        return false;
    if (unlaid.barFirst() && measure)
        doc->documentLayout()->documentSize();
    unlaid.commit();
    return true;
}

bool RichTextBox::fitsWithinHeight(const QTextDocument& text) const
{
    ensureLayout();
    return heightBelowLimit(text, document()->documentLayout()->documentSize().height());
}

std::optional<double> RichTextBox::heightBound(const QTextDocument& text) const
{
    if (!layoutHold_)
        ensureLayout();
    return textHeightBound(text, layoutHold_ ? heldWidth_ : document()->textWidth(), zoomDevice_);
}

double RichTextBox::countedHeight(const QTextDocument& text, double limit) const
{
    if (!layoutHold_)
        ensureLayout();
    return laidOutHeight(text, layoutHold_ ? heldWidth_ : document()->textWidth(), zoomDevice_, limit,
                         document()->defaultFont(), document()->defaultTextOption());
}

void RichTextBox::holdLayout(bool hold)
{
    if (hold == bool(layoutHold_))
        return;
    if (hold) {
        ensureLayout();
        heldWidth_ = document()->textWidth();
        layoutHold_ = std::make_unique<Unlaid>(*this, Unlaid::FinishLayout);
    } else {
        layoutHold_->commit();
        layoutHold_.reset();
        invalidateLines();
    }
}

bool RichTextBox::heightBelowLimit(const QTextDocument& text, double height) const
{
    // Each paragraph is broken into lines on its own, so no position ever
    // comes near the limit, and the count stops at the first line over it.
    // Qt's own layout cannot be stopped part-way: it lays out in steps of up
    // to 200,000 characters. The count leaves out the frame's margins that
    // `height` holds already.
    const double margins = height > 0 ? 2 * document()->documentMargin() * zoomDevice_->dpi / double(kBaseDpi) : 0;
    return laidOutHeight(text, document()->textWidth(), zoomDevice_, kMaxTextHeight - height + margins,
                         document()->defaultFont(), document()->defaultTextOption()) +
               height - margins <
           kMaxTextHeight;
}

void RichTextBox::setTextRTF(const QString& rtfSource)
{
    replaceContent([&] {
        rtf::ReadOptions opt;
        opt.defaultFontName = document()->defaultFont().family();
        rtf::read(rtf::rtfBytes(rtfSource), document(), opt);
    });
}

QString RichTextBox::Text() const
{
    if (!textCacheValid_) {
        textCache_ = toPublicText(document()->toRawText());
        textCacheValid_ = true;
    }
    return textCache_;
}

void RichTextBox::restoreDroppedCharacters(const QString& original)
{
    const QString now = Text();
    // Characters that the text holds but RTF has no way to write.
    auto dropped = [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\v'; };
    QTextCursor c(document());
    bool editing = false;
    qsizetype j = 0, inserted = 0;
    for (qsizetype i = 0; i < original.size(); ++i) {
        if (j < now.size() && now[j] == original[i]) {
            ++j;
            continue;
        }
        if (!dropped(original[i])) {
            // The reader puts U+FFFD in place of what a document cannot hold.
            if (j < now.size() && now[j] == QChar(QChar::ReplacementCharacter)) {
                ++j;
                continue;
            }
            break;
        }
        if (!editing) {
            c.beginEditBlock();
            editing = true;
        }
        c.setPosition(int(j + inserted));
        c.insertText(QString(original[i]));
        ++inserted;
    }
    if (editing)
        c.endEditBlock();
}

void RichTextBox::setText(const QString& text)
{
    replaceContent([&] {
        QTextCursor c(document());
        QTextCharFormat f = c.charFormat();
        c.select(QTextCursor::Document);
        c.insertText(fromPublicText(text), f);
    });
}

int RichTextBox::textLength() const { return document()->characterCount() - 1; }

// ---- selection

int RichTextBox::SelStart() const { return textCursor().selectionStart(); }
int RichTextBox::SelLength() const { return textCursor().selectionEnd() - textCursor().selectionStart(); }
int RichTextBox::selEnd() const { return textCursor().selectionEnd(); }

void RichTextBox::setSelStart(int pos)
{
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(pos, 0, textLength()));
    setTextCursor(c);
}

void RichTextBox::setSelLength(int len) { select(SelStart(), len); }

void RichTextBox::select(int start, int length)
{
    const int n = textLength();
    start = std::clamp(start, 0, n);
    const int end = std::clamp(start + std::max(0, length), start, n);
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichTextBox::SelText() const { return toPublicText(textCursor().selectedText()); }

void RichTextBox::setSelText(const QString& text)
{
    QTextCursor c = textCursor();
    QTextCharFormat f = c.charFormat();
    if (c.hasSelection()) {
        // A replacement takes the format of the first replaced character.
        QTextCursor at(document());
        at.setPosition(c.selectionStart() + 1);
        f = at.charFormat();
    }
    c.insertText(fromPublicText(text), f);
    setTextCursor(c);
}

QString RichTextBox::SelRTF() const { return QString::fromLatin1(rtf::write(document(), SelStart(), SelLength())); }

void RichTextBox::setSelRTF(const QString& rtfSource)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    rtf::ReadOptions opt;
    opt.defaultFontName = document()->defaultFont().family();
    rtf::insert(rtf::rtfBytes(rtfSource), c, opt);
    c.endEditBlock();
    setTextCursor(c);
}

template <class F> void RichTextBox::forEachSelectedFragment(F f) const
{
    const int s = SelStart(), e = selEnd();
    QTextBlock b = document()->findBlock(s);
    while (b.isValid() && b.position() < e) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment frag = it.fragment();
            if (frag.position() + frag.length() <= s)
                continue;
            if (frag.position() >= e)
                break;
            if (!f(frag.charFormat()))
                return;
        }
        b = b.next();
    }
}

template <class F> auto RichTextBox::selFormatCommon(F get) const -> std::optional<decltype(get(QTextCharFormat()))>
{
    using T = decltype(get(QTextCharFormat()));
    if (SelLength() == 0)
        return get(textCursor().charFormat());
    std::optional<T> first;
    bool mixed = false;
    forEachSelectedFragment([&](const QTextCharFormat& fmt) {
        T v = get(fmt);
        if (!first)
            first = v;
        else if (!(v == *first))
            mixed = true;
        return !mixed;
    });
    if (mixed)
        return std::nullopt;
    if (!first)
        return get(textCursor().charFormat()); // only paragraph marks selected
    return first;
}

namespace {
QColor textColorOf(const QTextCharFormat& f)
{
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        return f.foreground().color();
    return QColor(Qt::black);
}
QColor backColorOf(const QTextCharFormat& f)
{
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        return f.background().color();
    return QColor();
}
QString familyOf(const QTextCharFormat& f, const QTextDocument* d)
{
    const QStringList fams = f.fontFamilies().toStringList();
    if (!fams.isEmpty() && !fams.first().isEmpty())
        return fams.first();
    const QString fam = f.stringProperty(QTextFormat::FontFamily);
    return fam.isEmpty() ? d->defaultFont().family() : fam;
}
double sizeOf(const QTextCharFormat& f, const QTextDocument* d)
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    return d->defaultFont().pointSizeF();
}
} // namespace

std::optional<QColor> RichTextBox::SelColor() const { return selFormatCommon(textColorOf); }

void RichTextBox::setSelColor(const QColor& c)
{
    QTextCharFormat f;
    f.setForeground(c);
    mergeCurrentCharFormat(f);
}

std::optional<QColor> RichTextBox::SelBackColor() const { return selFormatCommon(backColorOf); }

void RichTextBox::setSelBackColor(const QColor& c)
{
    QTextCharFormat f;
    f.setBackground(c.isValid() ? QBrush(c) : QBrush(Qt::NoBrush));
    mergeCurrentCharFormat(f);
}

QString RichTextBox::SelFontName() const
{
    return selFormatCommon([this](const QTextCharFormat& f) { return familyOf(f, document()); }).value_or(QString());
}

void RichTextBox::setSelFontName(const QString& name)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    mergeCurrentCharFormat(f);
}

double RichTextBox::SelFontSize() const
{
    return selFormatCommon([this](const QTextCharFormat& f) { return sizeOf(f, document()); }).value_or(0.0);
}

void RichTextBox::setSelFontSize(double points)
{
    if (!(points > 0))
        return;
    QTextCharFormat f;
    f.setFontPointSize(std::min(points, kMaxFontPointSize));
    mergeCurrentCharFormat(f);
}

std::optional<bool> RichTextBox::SelBold() const
{
    return selFormatCommon([](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() > QFont::Medium;
    });
}
void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(f);
}
std::optional<bool> RichTextBox::SelItalic() const
{
    return selFormatCommon([](const QTextCharFormat& f) { return f.fontItalic(); });
}
void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeCurrentCharFormat(f);
}
std::optional<bool> RichTextBox::SelUnderline() const
{
    return selFormatCommon([](const QTextCharFormat& f) { return f.fontUnderline(); });
}
void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeCurrentCharFormat(f);
}
std::optional<bool> RichTextBox::SelStrikeThru() const
{
    return selFormatCommon([](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}
void RichTextBox::setSelStrikeThru(bool on)
{
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeCurrentCharFormat(f);
}

namespace {
int alignmentCode(Qt::Alignment a)
{
    a &= Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return RichTextBox::rtfCenter;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return RichTextBox::rtfRight;
    if (a & Qt::AlignJustify)
        return RichTextBox::rtfJustify;
    return RichTextBox::rtfLeft;
}
} // namespace

std::optional<int> RichTextBox::SelAlignment() const
{
    const int s = SelStart(), e = selEnd();
    QTextBlock b = document()->findBlock(s);
    const int first = alignmentCode(b.blockFormat().alignment());
    for (b = b.next(); b.isValid() && b.position() < e; b = b.next())
        if (alignmentCode(b.blockFormat().alignment()) != first)
            return std::nullopt;
    return first;
}

void RichTextBox::setSelAlignment(int alignment)
{
    static const Qt::Alignment map[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    if (alignment < 0 || alignment > 3)
        return;
    QTextBlockFormat f;
    f.setAlignment(map[alignment]);
    QTextCursor c = textCursor();
    c.mergeBlockFormat(f);
}

QColor RichTextBox::charColor(int pos) const
{
    QTextCursor c(document());
    c.setPosition(std::clamp(pos + 1, 0, textLength()));
    return textColorOf(c.charFormat());
}

QColor RichTextBox::charBackColor(int pos) const
{
    QTextCursor c(document());
    c.setPosition(std::clamp(pos + 1, 0, textLength()));
    return backColorOf(c.charFormat());
}

QTextCursor RichTextBox::rangeCursor(int start, int length) const
{
    QTextCursor c(document());
    const int n = textLength();
    start = std::clamp(start, 0, n);
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(0, length), start, n), QTextCursor::KeepAnchor);
    return c;
}

void RichTextBox::setRangeColor(int start, int length, const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    rangeCursor(start, length).mergeCharFormat(f);
}

void RichTextBox::setRangeBackColor(int start, int length, const QColor& color)
{
    QTextCharFormat f;
    f.setBackground(color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush));
    rangeCursor(start, length).mergeCharFormat(f);
}

QColor RichTextBox::BackColor() const { return backColor_; }

void RichTextBox::setBackColor(const QColor& c)
{
    backColor_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

// ---- files

HeightFloor RichTextBox::heightFloor() const
{
    // Lines are broken at the page's width, anywhere in a word that does not
    // fit on a line of its own; otherwise a line can be of any length.
    const QTextOption::WrapMode wrap = document()->defaultTextOption().wrapMode();
    const bool wraps = lineWrapMode() != NoWrap &&
                       (wrap == QTextOption::WrapAtWordBoundaryOrAnywhere || wrap == QTextOption::WrapAnywhere);
    if (!layoutHold_)
        ensureLayout();
    const double width = layoutHold_ ? heldWidth_ : document()->textWidth();
    return HeightFloor(zoomDevice_->dpi, kMaxTextHeight,
                       wraps && width > 0 ? width : std::numeric_limits<double>::infinity());
}

void RichTextBox::measureLoadsLike(const RichTextBox& box, const QFont& plainFont)
{
    loadFloor_ = box.heightFloor();
    loadFont_ = plainFont;
}

bool RichTextBox::LoadFile(const QString& path, FileType type)
{
    loadTooTall_ = false;
    // What cannot fit is refused as soon as that is certain: plain text
    // while it is read, RTF while it is read into the document, a piece of
    // text at a time.
    HeightFloor floor = loadFloor_ ? *loadFloor_ : heightFloor();
    const QFont plainFont = loadFont_ ? *loadFont_ : document()->defaultFont();
    QByteArray bytes;
    // A pipe, a device or a file too large to be a script fails at once.
    if (!readScriptFile(path, bytes, nullptr, [&](QByteArrayView soFar, qsizetype) {
            return floor.addFileReadSoFar(soFar, plainFont, type == rtfText);
        })) {
        loadTooTall_ = floor.reached();
        return false;
    }

    // A failed load keeps the text the control had: a copy of it is kept
    // meanwhile (a control loads into an empty text as a rule, and nothing
    // is kept then). The new text goes in while the page is off; text that
    // turns out not to fit, or that memory cannot hold, comes out again
    // before the page is back: laid out, it could make the layout loop.
    std::unique_ptr<QTextDocument> before;
    auto putBack = [&] {
        if (!before) {
            document()->clear();
            return;
        }
        QTextCursor c(document());
        c.select(QTextCursor::Document);
        c.insertFragment(QTextDocumentFragment(before.get()));
    };
    auto fill = [&](const auto& read) {
        replaceContent([&] {
            try {
                read();
            } catch (const std::bad_alloc&) {
                bytes = QByteArray();
                putBack();
                throw;
            }
            if (floor.reached())
                putBack();
        });
    };
    try {
        if (!document()->isEmpty())
            before.reset(document()->clone());
        if (type == rtfRTF && rtf::looksLikeRtf(bytes)) {
            // Raw bytes: 8-bit text in the RTF is decoded in its own code page.
            rtf::ReadOptions opt;
            opt.defaultFontName = document()->defaultFont().family();
            floor.countRtf(opt, bytes, document()->defaultFont());
            fill([&] { rtf::read(bytes, document(), opt); });
            if (floor.reached()) {
                loadTooTall_ = true;
                return false;
            }
        } else {
            // A text file, or a file that only claims to be RTF: loaded as text
            // so that nothing is lost. UTF-8 when it is valid UTF-8, else the
            // Windows code page of older scripts.
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = dec(bytes);
            if (dec.hasError()) {
                static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
                text = QString::fromLatin1(bytes);
                for (QChar& ch : text)
                    if (ch.unicode() >= 0x80 && ch.unicode() < 0xA0)
                        ch = QChar(high[ch.unicode() - 0x80]);
            }
            bytes = QByteArray();
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            fill([&] {
                QTextCursor c(document());
                c.select(QTextCursor::Document);
                c.insertText(fromPublicText(text), c.charFormat());
            });
        }
    } catch (const std::bad_alloc&) {
        // A script that memory cannot hold fails to load; the program goes on.
        return false;
    }
    document()->setModified(false);
    return true;
}

bool RichTextBox::SaveFile(const QString& path, FileType type) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes;
    if (type == rtfRTF) {
        bytes = rtf::write(document());
    } else {
        QString t = Text();
        t.replace(u'\v', u'\n');
        t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        bytes = t.toUtf8();
    }
    return f.write(bytes) == bytes.size() && f.flush();
}

int RichTextBox::Find(const QString& text, int start, int end, int options)
{
    if (text.isEmpty())
        return -1;
    const QString hay = Text();
    const int n = int(hay.size());
    start = std::clamp(start, 0, n);
    if (end < 0 || end > n)
        end = n;
    const Qt::CaseSensitivity cs = (options & rtfMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    int pos = start;
    while (pos <= end - int(text.size())) {
        pos = int(hay.indexOf(text, pos, cs));
        if (pos < 0 || pos + text.size() > end)
            return -1;
        if (options & rtfWholeWord) {
            const bool before = pos > 0 && isWordChar(hay[pos - 1]);
            const bool after = pos + text.size() < n && isWordChar(hay[pos + text.size()]);
            if (before || after) {
                ++pos;
                continue;
            }
        }
        if (!(options & rtfNoHighlight)) {
            // Selecting scrolls the caret (the match's end) into view; at
            // prompter sizes a match that wraps would then start above the
            // view, so its first line is brought back in.
            select(pos, int(text.size()));
            scrollToPosition(pos);
        }
        return pos;
    }
    return -1;
}

void RichTextBox::scrollToPosition(int pos)
{
    QTextCursor at(document());
    at.setPosition(std::clamp(pos, 0, textLength()));
    const QRect line = cursorRect(at);
    QScrollBar* bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    if (line.top() < 0)
        bar->setValue(bar->value() + line.top());
    else if (line.bottom() >= viewHeight)
        bar->setValue(bar->value() + line.bottom() - viewHeight + 1);
}

void RichTextBox::SelPrint(QPrinter* printer)
{
    if (!printer)
        return;
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    const int s = SelLength() > 0 ? SelStart() : 0;
    const int l = SelLength() > 0 ? SelLength() : document()->characterCount();
    rtf::read(rtf::write(document(), s, l), &copy);
    copy.print(printer);
}

void RichTextBox::SelPrint(QImage& image, const LineRenderOptions& options)
{
    LineRenderer r;
    r.render(image, document(), SelStart(), SelLength(), options);
}

// ---- lines

void RichTextBox::ensureLayout() const
{
    auto* self = const_cast<RichTextBox*>(this);
    // A control never shown has not been told its size yet (Qt delivers
    // resize events at show time); lay it out at the size it has, as a
    // shown one would be. The area places its viewport; the viewport's
    // resize is what sets the document's width.
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent e(size(), QSize());
        QApplication::sendEvent(self, &e);
        self->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    auto syncWidth = [&] {
        QWidget* vp = viewport();
        if (vp->testAttribute(Qt::WA_PendingResizeEvent) ||
            (lineWrapMode() == QTextEdit::WidgetWidth && int(document()->textWidth()) != vp->width())) {
            QResizeEvent e(vp->size(), QSize());
            QApplication::sendEvent(vp, &e);
            vp->setAttribute(Qt::WA_PendingResizeEvent, false);
            self->table_.valid = false;
        }
    };
    // The first layout of a text loaded while hidden: with the bar in place,
    // as a shown control loads (see replaceContent).
    // A hidden area places its bars and viewport only on a resize.
    auto setBarPolicy = [&](Qt::ScrollBarPolicy p) {
        self->setVerticalScrollBarPolicy(p);
        if (!isVisible()) {
            QResizeEvent e(size(), size());
            QApplication::sendEvent(self, &e);
        }
    };
    const bool barFirst = barFirstOnLayout_ && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    self->barFirstOnLayout_ = false;
    if (barFirst)
        setBarPolicy(Qt::ScrollBarAlwaysOn);
    syncWidth();
    document()->documentLayout()->documentSize(); // finishes the lazy layout
    if (barFirst) {
        setBarPolicy(Qt::ScrollBarAsNeeded);
        syncWidth();
        document()->documentLayout()->documentSize();
    }
}

const RichTextBox::LineTable& RichTextBox::lines() const
{
    ensureLayout();
    if (table_.valid)
        return table_;
    table_.blockFirstLine.clear();
    table_.blockFirstLine.reserve(size_t(document()->blockCount()));
    int total = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        table_.blockFirstLine.push_back(total);
        const QTextLayout* l = b.layout();
        total += std::max(1, l ? l->lineCount() : 1);
    }
    table_.lines = std::max(1, total);
    table_.cachedBlock = -1;
    table_.valid = true;
    return table_;
}

int RichTextBox::lineCount() const { return lines().lines; }

namespace {
// The line of a block's layout that holds the block-relative offset `rel`:
// the first line that ends after it, else the last line. Lines follow each
// other without gaps, so their ends grow and a binary search finds it; a
// paragraph of tens of thousands of wrapped lines is then no slower per
// line than a short one.
int layoutLineAt(const QTextLayout* l, int rel)
{
    int lo = 0, hi = l->lineCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const QTextLine line = l->lineAt(mid);
        if (rel < line.textStart() + line.textLength())
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}
} // namespace

int RichTextBox::GetLineFromChar(int charIndex) const
{
    const LineTable& t = lines();
    charIndex = std::clamp(charIndex, 0, textLength());
    QTextBlock b = document()->findBlock(charIndex);
    if (!b.isValid())
        return t.lines - 1;
    const int first = t.blockFirstLine[size_t(b.blockNumber())];
    const QTextLayout* l = b.layout();
    if (!l || l->lineCount() == 0)
        return first;
    return first + layoutLineAt(l, charIndex - b.position());
}

int RichTextBox::lineIndex(int line) const
{
    const LineTable& t = lines();
    if (line == -1)
        line = GetLineFromChar(textCursor().position());
    if (line < 0 || line >= t.lines)
        return -1;
    auto it = std::upper_bound(t.blockFirstLine.begin(), t.blockFirstLine.end(), line);
    const int blockNo = int(it - t.blockFirstLine.begin()) - 1;
    const QTextBlock b = document()->findBlockByNumber(blockNo);
    const QTextLayout* l = b.layout();
    const int k = line - t.blockFirstLine[size_t(blockNo)];
    if (!l || k >= l->lineCount())
        return b.position();
    return b.position() + l->lineAt(k).textStart();
}

int RichTextBox::lineLength(int charIndex) const
{
    lines();
    charIndex = std::clamp(charIndex, 0, textLength());
    const QTextBlock b = document()->findBlock(charIndex);
    const QTextLayout* l = b.isValid() ? b.layout() : nullptr;
    if (!l || l->lineCount() == 0)
        return 0;
    const QTextLine tl = l->lineAt(layoutLineAt(l, charIndex - b.position()));
    int len = tl.textLength();
    const int endPos = b.position() + tl.textStart() + len;
    // A soft break ends its line but is not part of the line's text.
    if (len > 0 && endPos - 1 < textLength() && document()->characterAt(endPos - 1) == QChar::LineSeparator)
        --len;
    // The block's last line may reach the paragraph mark; it never counts.
    return std::min(len, b.length() - 1 - tl.textStart());
}

// The top-left of a block's bounding rectangle. Qt computes it over all the
// block's lines, so the last block asked about is remembered (with where its
// layout stands and how many lines it has, so a relayout is noticed):
// reading every line of one long paragraph stays linear.
QPointF RichTextBox::blockTopLeft(const QTextBlock& b) const
{
    lines();
    const QTextLayout* l = b.layout();
    const QPointF at = l ? l->position() : QPointF();
    const int count = l ? l->lineCount() : 0;
    LineTable& t = table_;
    if (t.cachedBlock != b.blockNumber() || t.cachedLayoutPos != at || t.cachedLineCount != count) {
        t.cachedBlock = b.blockNumber();
        t.cachedLayoutPos = at;
        t.cachedLineCount = count;
        t.cachedTopLeft = document()->documentLayout()->blockBoundingRect(b).topLeft();
    }
    return t.cachedTopLeft;
}

QPoint RichTextBox::posFromChar(int charIndex) const
{
    lines();
    charIndex = std::clamp(charIndex, 0, textLength());
    const QTextBlock b = document()->findBlock(charIndex);
    const QTextLayout* l = b.layout();
    QPointF p = blockTopLeft(b);
    if (l && l->lineCount() > 0) {
        const int rel = charIndex - b.position();
        const QTextLine line = l->lineAt(layoutLineAt(l, rel));
        p += QPointF(line.cursorToX(rel), line.y());
    }
    return QPoint(int(std::floor(p.x())) - horizontalScrollBar()->value(),
                  int(std::floor(p.y())) - verticalScrollBar()->value());
}

int RichTextBox::charFromPos(const QPoint& viewportPoint) const
{
    ensureLayout();
    return cursorForPosition(viewportPoint).position();
}

int RichTextBox::firstVisibleLine() const
{
    const LineTable& t = lines();
    const double y = verticalScrollBar()->value();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // Last block whose top is at or above y.
    int lo = 0, hi = document()->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (layout->blockBoundingRect(document()->findBlockByNumber(mid)).top() <= y)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock b = document()->findBlockByNumber(lo);
    const QRectF br = layout->blockBoundingRect(b);
    const QTextLayout* l = b.layout();
    int k = 0;
    if (l) {
        for (; k < l->lineCount() - 1; ++k) {
            const QTextLine line = l->lineAt(k);
            if (br.top() + line.y() + line.height() > y)
                break;
        }
    }
    return std::min(t.lines - 1, t.blockFirstLine[size_t(lo)] + k);
}

void RichTextBox::scrollToLine(int line)
{
    const LineTable& t = lines();
    line = std::clamp(line, 0, t.lines - 1);
    const int pos = lineIndex(line);
    const QTextBlock b = document()->findBlock(pos);
    const QRectF br = document()->documentLayout()->blockBoundingRect(b);
    const QTextLayout* l = b.layout();
    double y = br.top();
    if (l && l->lineCount() > 0) {
        const QTextLine tl = l->lineForTextPosition(pos - b.position());
        if (tl.isValid())
            y += tl.y();
    }
    verticalScrollBar()->setValue(int(std::ceil(y)));
}

void RichTextBox::lineScroll(int n)
{
    if (n)
        scrollToLine(firstVisibleLine() + n);
}

bool RichTextBox::setZoom(int num, int den)
{
    if (num == 0 && den == 0) {
        num = den = 1;
    } else if (num <= 0 || den <= 0 || num > 64 * den || den > 64 * num) {
        return false;
    }
    zoomNum_ = num;
    zoomDen_ = den;
    applyZoom();
    return true;
}

void RichTextBox::applyZoom()
{
    const int num = zoomNum_ > 0 ? zoomNum_ : 1, den = zoomDen_ > 0 ? zoomDen_ : 1;
    const int dpi = int(std::lround(double(kBaseDpi) * num / den));
    if (dpi == zoomDevice_->dpi)
        return;
    // A fresh device, so that no font resolved for the old resolution is reused.
    auto* dev = new ZoomDevice;
    dev->dpi = dpi;
    document()->documentLayout()->setPaintDevice(dev);
    delete zoomDevice_;
    zoomDevice_ = dev;
    holdSignals(true);
    document()->markContentsDirty(0, document()->characterCount());
    holdSignals(false);
    invalidateLines();
    viewport()->update();
}

void RichTextBox::setRedraw(bool on)
{
    redraw_ = on;
    viewport()->setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

// ---- events

void RichTextBox::paintEvent(QPaintEvent* e)
{
    if (redraw_)
        QTextEdit::paintEvent(e);
}

void RichTextBox::resizeEvent(QResizeEvent* e)
{
    QTextEdit::resizeEvent(e);
    invalidateLines();
}

static const char* const kRtfMime[] = {"text/rtf", "application/rtf", "text/richtext"};

void RichTextBox::insertFromMimeData(const QMimeData* source)
{
    if (!source)
        return;
    if (insertHandler_) {
        insertHandler_(source);
        return;
    }
    // Text that would make this control taller than its layout can hold
    // stays out: the layout would never end.
    QTextDocument incoming;
    for (const char* m : kRtfMime) {
        if (source->hasFormat(QLatin1String(m))) {
            const QByteArray bytes = source->data(QLatin1String(m));
            rtf::read(bytes, &incoming);
            if (!fitsWithinHeight(incoming))
                return;
            setSelRTF(QString::fromLatin1(bytes));
            ensureCursorVisible();
            return;
        }
    }
    if (source->hasText()) {
        // Measured in the format it will take.
        QTextCursor(&incoming).insertText(source->text(), textCursor().charFormat());
        if (!fitsWithinHeight(incoming))
            return;
        setSelText(source->text());
        ensureCursorVisible();
    }
}

QMimeData* RichTextBox::createMimeDataFromSelection() const
{
    auto* m = new QMimeData;
    const QByteArray r = rtf::write(document(), SelStart(), SelLength());
    m->setData(QStringLiteral("text/rtf"), r);
    m->setData(QStringLiteral("application/rtf"), r);
    QString t = SelText();
    t.replace(u'\v', u'\n');
    m->setText(t);
    return m;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    if (!source)
        return false;
    for (const char* m : kRtfMime)
        if (source->hasFormat(QLatin1String(m)))
            return true;
    return source->hasText();
}

} // namespace platform
