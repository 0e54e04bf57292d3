#pragma once
#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/HeightFloor.h"
#include "platform/LayoutLimits.h"

class QMimeData;
class QPrinter;
class QTextBlock;
class QPainter;
class QImage;

namespace platform {

struct LineRenderOptions;

// The rich-text control.
//
// Character indices: ONE index space for Text(), SelStart/SelLength and all
// line methods: the QTextDocument positions. Every paragraph ends with one
// character, "\n" in Text(); a soft line break (RTF \line, U+2028 inside a
// paragraph) is one character too, "\v" in Text() (setText maps "\v" back).
// "\r\n" and "\r" given to setText become one "\n".
//
// Lines are the WRAPPED lines of the laid-out document at the control's
// width and zoom: each QTextLine of each paragraph is one line. A soft break
// ends a line too. Line tables are cached and rebuilt only after a change of
// text, width or zoom.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    enum FileType { rtfRTF = 0, rtfText = 1 };
    // Find options (combinable).
    enum FindOption { rtfWholeWord = 2, rtfMatchCase = 4, rtfNoHighlight = 8 };
    // SelAlignment values.
    enum Alignment { rtfLeft = 0, rtfRight = 1, rtfCenter = 2, rtfJustify = 3 };

    explicit RichTextBox(QWidget* parent = nullptr);
    ~RichTextBox() override;

    // ---- whole content
    QString TextRTF() const;
    void setTextRTF(const QString& rtf); // not RTF: taken as plain text
    QString Text() const;
    // Puts back, in place, the characters of `original` that this control's
    // text lacks because RTF does not carry them (control characters), each
    // in the format of the text before it; afterwards every character index
    // names the same character in both. Stops at the first other difference.
    void restoreDroppedCharacters(const QString& original);
    void setText(const QString& text); // plain text (hides QTextEdit::setText)
    int textLength() const;            // == Text().size()

    // ---- selection (setSelStart puts the caret there with no selection)
    int SelStart() const;
    void setSelStart(int pos); // clamped to 0..textLength()
    int SelLength() const;
    void setSelLength(int len); // clamped; extends from SelStart
    void select(int start, int length);
    QString SelText() const;              // same conventions as Text()
    void setSelText(const QString& text); // replaces the selection; takes the format at its start
    QString SelRTF() const;
    void setSelRTF(const QString& rtf); // replaces the selection with RTF content

    // Character format of the selection (of the character before the caret
    // when nothing is selected). Mixed answers: nullopt / "" / 0.
    std::optional<QColor> SelColor() const;
    void setSelColor(const QColor& c);
    // Back colour (highlight). nullopt when mixed; an invalid QColor when none.
    std::optional<QColor> SelBackColor() const;
    void setSelBackColor(const QColor& c); // invalid colour removes the back colour
    QString SelFontName() const;           // "" when mixed
    void setSelFontName(const QString& name);
    double SelFontSize() const; // 0 when mixed
    void setSelFontSize(double points);
    std::optional<bool> SelBold() const;
    void setSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(bool on);
    std::optional<bool> SelStrikeThru() const;
    void setSelStrikeThru(bool on);
    // Alignment of the paragraphs of the selection (rtfLeft..rtfJustify); nullopt when mixed.
    std::optional<int> SelAlignment() const;
    void setSelAlignment(int alignment);

    // Format of the single character at pos (pos in 0..textLength()-1).
    QColor charColor(int pos) const;
    QColor charBackColor(int pos) const; // invalid when none
    // Sets the text / back colour of a range without moving the selection.
    void setRangeColor(int start, int length, const QColor& c);
    void setRangeBackColor(int start, int length, const QColor& c);

    QColor BackColor() const;
    void setBackColor(const QColor& c);

    // Qt lays a text edit's document out without pages, and past this height
    // (in pixels after the zoom) its layout can loop for ever (see
    // LayoutLimits.h). The control keeps its laid-out text below it.
    static constexpr int kMaxTextHeight = int(kLayoutPageLimit);
    // Inserts a large piece of text through `insert` (one edit) at
    // `position`, in a layout that stops at kMaxTextHeight. When the text
    // would be taller it comes out again and false is returned; an
    // exception on the way leaves the control as it was too (text, caret,
    // undo steps, page and signals), and only what the insertion added
    // comes out, never an earlier edit. The text is laid out only when a
    // cheap bound cannot tell that it fits; then with the vertical bar
    // already in place, so that its appearing does not lay the whole text
    // out a second time. `caret` >= 0 puts the caret there (no selection)
    // once the text is in, without laying it out; -1 leaves the caret where
    // the edit moved it.
    bool insertWithinHeight(const std::function<void(QTextCursor&)>& insert, int position, int caret = -1);
    // Whether `text` added to this control keeps its laid-out text below
    // kMaxTextHeight. `text` is measured apart, at this control's width and
    // zoom, a paragraph at a time, and the count stops as soon as it passes
    // the limit: a text of any height is answered quickly, where a layout of
    // it would never end. Ask before the text goes in.
    bool fitsWithinHeight(const QTextDocument& text) const;
    // The height `text` takes laid out at this control's width and zoom,
    // measured apart without laying anything out: a cheap bound (nullopt
    // where it does not cover the text) and a count a line at a time that
    // stops past `limit` (see TextHeightBound.h).
    std::optional<double> heightBound(const QTextDocument& text) const;
    double countedHeight(const QTextDocument& text, double limit) const;
    // While held, edits of this control's text are not laid out: a text put
    // together piece by piece is laid out once, when next asked, instead of
    // after every piece. The two measures above keep the width the control
    // had when the hold began. Do not ask for lines while held.
    void holdLayout(bool hold);

    // The least height text going into this control takes at its zoom,
    // counted against kMaxTextHeight (see HeightFloor.h).
    HeightFloor heightFloor() const;

    // ---- files (false on any failure; the content is then unchanged)
    // A text that cannot fit below kMaxTextHeight is refused while it is
    // read, long before all of it is read or laid out.
    bool LoadFile(const QString& path, FileType type = rtfRTF);
    bool SaveFile(const QString& path, FileType type = rtfRTF) const;
    // Whether the last LoadFile failed because its text cannot fit.
    bool loadWasTooTall() const { return loadTooTall_; }
    // LoadFile measures what it reads as `box` would lay it out, plain text
    // in `plainFont`: for a control that reads scripts on their way into
    // another one, which gives plain text its own font afterwards.
    void measureLoadsLike(const RichTextBox& box, const QFont& plainFont);

    // Text dropped on the control (or pasted through Qt's own paste) goes
    // to this handler instead of straight into the text, when one is set.
    void setInsertHandler(std::function<void(const QMimeData*)> handler) { insertHandler_ = std::move(handler); }

    // Finds text in [start, end) (end -1: to the end). Returns the position
    // or -1; selects the match unless rtfNoHighlight, and scrolls so that the
    // match's first line is in view.
    int Find(const QString& text, int start = 0, int end = -1, int options = 0);

    // Prints the selection (all when nothing is selected) to the printer,
    // wrapped at the page width, page after page.
    void SelPrint(QPrinter* printer);
    // Draws the selection as one line into an image (the line renderer).
    void SelPrint(QImage& image, const LineRenderOptions& options);

    // ---- line messages
    int GetLineFromChar(int charIndex) const; // clamped to the last line
    int lineCount() const;                    // at least 1
    int lineIndex(int line) const;            // char index of the line's start; -1 out of range; line -1: caret line
    int lineLength(int charIndex) const;      // length of the line holding charIndex, break excluded
    QPoint posFromChar(int charIndex) const;  // viewport coordinates of the char's top-left
    int charFromPos(const QPoint& viewportPoint) const;
    int firstVisibleLine() const;
    void lineScroll(int lines);  // scrolls by whole lines (negative: up)
    void scrollToLine(int line); // makes `line` the first visible line as far as it can
    // Zoom scales the view (layout and painting), never the font sizes in
    // the document. num/den between 1/64 and 64; 0/0 resets. Returns false
    // on an invalid ratio.
    bool setZoom(int num, int den);
    std::pair<int, int> zoom() const { return {zoomNum_, zoomDen_}; }

    // Redraw on/off: while off, the control does not repaint. Its view still
    // follows the caret and scrollToLine/lineScroll, so firstVisibleLine
    // keeps its meaning.
    void setRedraw(bool on);
    bool redraw() const { return redraw_; }

    // For tests: the points at which a change made without laying the text
    // out (insertWithinHeight) can fail, in their order, and a hook called
    // at each, from which a test throws. An empty hook removes it.
    enum class ChangeStep {
        SetUp,    // the layout held back, the signals held, nothing changed
        Editing,  // the edit open, nothing of it in yet
        Inserted, // the text in, before it is measured
        Counting, // the page back with its end, before the text is counted
    };
    static void setChangeStepHook(std::function<void(ChangeStep)> hook);

    // While held (calls nest), Change and SelChange are not emitted: for
    // programmatic edits that users and the undo manager must not see.
    bool signalsHeld() const { return holdSignals_ > 0; }
    void holdSignals(bool hold) { holdSignals_ += hold ? 1 : -1; }

signals:
    void Change();
    void SelChange();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    class Unlaid;
    // Whether `text`, counted a paragraph at a time on top of `height`
    // pixels at this control's width and zoom, stays below kMaxTextHeight.
    bool heightBelowLimit(const QTextDocument& text, double height) const;

    struct LineTable {
        bool valid = false;
        std::vector<int> blockFirstLine; // first line number of each block
        int lines = 0;
        // The block whose top-left was asked for last (see blockTopLeft).
        int cachedBlock = -1;
        int cachedLineCount = 0;
        QPointF cachedLayoutPos, cachedTopLeft;
    };
    void ensureLayout() const;
    QPointF blockTopLeft(const QTextBlock& b) const;
    template <class F> void replaceContent(F fill);
    const LineTable& lines() const;
    void invalidateLines();
    void applyZoom();
    QTextCursor rangeCursor(int start, int length) const;
    template <class F> auto selFormatCommon(F get) const -> std::optional<decltype(get(QTextCharFormat()))>;

    template <class F> void forEachSelectedFragment(F f) const;
    int selEnd() const;
    // Scrolls the view, if needed, so that the line holding pos is in view.
    void scrollToPosition(int pos);
    void emitSelChange();

    mutable LineTable table_;
    mutable QString textCache_;
    mutable bool textCacheValid_ = false;
    int lastSelStart_ = -1, lastSelLength_ = -1;
    int zoomNum_ = 0, zoomDen_ = 0;
    bool redraw_ = true;
    bool barFirstOnLayout_ = false;
    int holdSignals_ = 0;
    std::unique_ptr<Unlaid> layoutHold_; // while holdLayout(true)
    double heldWidth_ = 0;
    bool loadTooTall_ = false;
    std::optional<HeightFloor> loadFloor_; // measureLoadsLike; none: this control's own
    std::optional<QFont> loadFont_;
    std::function<void(const QMimeData*)> insertHandler_;
    QColor backColor_{Qt::white};
    struct ZoomDevice;
    ZoomDevice* zoomDevice_ = nullptr;
};

} // namespace platform
