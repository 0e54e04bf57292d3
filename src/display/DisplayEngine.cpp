/*
 * Draws a prepared script onto the display's text area and mirrors each drawing step to the talent
 * window when one exists. The preparation's row table gives each screen row a script line (0 past
 * the end), a height and a vertical offset inside the line picture. RenderLine paints one whole
 * line into the line picture (Picture2), and StripToTextArea copies one row's strip of it into the
 * text area (Picture1). LastRenderedLine holds the zero-based index of the line the picture now
 * shows, so a line is rendered again only when a row moves onto another line. The first screen,
 * position-bar jumps, bookmarks and the stop line all work through this row table.
 */
#include "display/DisplayEngine.h"

#include "core/ClsAppearanceEffects.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayKeys.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/LineRenderer.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace display {

namespace {

using platform::roundHalfEven;

// The full range's first speed that stands still.
constexpr int kFullRangeStandFrom = 244;

// A line whose first five characters are this text is drawn as a gradient bar instead of text, and
// so are the lines its title wraps onto.
const QString kStoryBreak = QStringLiteral("^----");

} // namespace

// The destructor is defined here, where LineRenderer is a complete type, so the unique_ptr can
// delete it.
DisplayEngine::DisplayEngine() : renderer_(std::make_unique<platform::LineRenderer>()) {}
DisplayEngine::~DisplayEngine() = default;

double DisplayEngine::timer() { return platform::clock().timer(); }

int DisplayEngine::screenWidthPx() const { return roundHalfEven(core::run().ScreenWidthPx); }

// Never below 1, so strip heights and self-copy offsets are never zero. TurboMode 1 makes it 2.
int DisplayEngine::scrollStepPixels() const { return std::max(1, core::settings().ScrollStepPixels); }

// ---------------------------------------------------------------------------
// Speed values and the speed table

void DisplayEngine::InitSpeedValues()
{
    core::Settings& s = core::settings();
    s.ScrollStepPixels = s.TurboMode == 1 ? 2 : 1;
    double speed = s.ScrollSpeed;
    // The fold turns a fast backward speed of the split range into its full
    // range match. 244-255 stand still in the full range: a run that ended
    // standing starts the next one standing, not at nearly the fastest speed.
    const bool standing = roundHalfEven(speed) >= kFullRangeStandFrom && roundHalfEven(speed) <= 255;
    // With full-range control on, 200 becomes 55 and 127 stays 127, while 250 counts as standing
    // and stays 250. The clamp then keeps whatever the settings held inside 0..255.
    if (s.FullRangeSpeedControl == 1 && speed > 127 && !standing)
        speed = 255 - speed;
    speed = std::clamp(speed, 0.0, 255.0);
    s.ScrollSpeed = speed;
    // The thumb follows the clamped speed.
    PlaceSpeedThumb();
}

void DisplayEngine::PlaceSpeedThumb()
{
    if (!Image1)
        return;
    // Only the x position follows the speed; the thumb keeps its row.
    Image1->move(roundHalfEven(profile.thumbLeft(double(core::settings().ScrollSpeed))), Image1->y());
}

std::vector<QWidget*> DisplayEngine::panel() const
{
    // An explicit PanelWidgets list wins over the default set of the window's own controls.
    if (!PanelWidgets.empty())
        return PanelWidgets;
    return {Command3, Picture6, Label1, Label4, Label5, Label6, VScroll1, Vscroll2};
}

void DisplayEngine::ShowClock(DisplayClock which, const QString& text)
{
    // An installed hook replaces the labels entirely.
    if (showClock) {
        showClock(which, text);
        return;
    }
    QLabel* l = which == DisplayClock::Elapsed ? Label1 : Label4;
    // The label is written only when the text differs.
    if (l && l->text() != text)
        l->setText(text);
}

void DisplayEngine::PreparePassValues()
{
    core::run().RunState = core::RunStateReady;
    // DeadZoneBounds fills the low and high bounds from the dead-zone size.
    DeadZoneBounds(core::settings().DeadZoneSize, setup.DeadZoneLow, setup.DeadZoneHigh);
    if (VScroll1) {
        VScroll1->setMin(0);
        // The bar's value is a zero-based script line. The large change is 5% of the lines: with
        // 50 lines, 2.5 rounds half-even to 2.
        VScroll1->setMax(std::clamp(setup.ScriptLineCount, 0, Preparation::kMaxLines));
        // A large change below 1 is refused by the bar: it keeps 1.
        VScroll1->setLargeChange(roundHalfEven(setup.ScriptLineCount * 0.05));
    }
}

void DisplayEngine::BuildSpeedTable()
{
    const core::Settings& s = core::settings();
    // FillFirstScreen calls this last, so every run starts with a table built from the current
    // full-range flag and dead-zone size.
    speedTable.build(s.FullRangeSpeedControl, s.DeadZoneSize);
}

// ---------------------------------------------------------------------------
// First screen

bool DisplayEngine::FillFirstScreen()
{
    core::RunValues& rv = core::run();
    const int s = scrollStepPixels();

    platform::pumpEvents();

    // Half the width the text area leaves free on the screen: a 1920-pixel screen with a
    // 1600-pixel area gives 160.
    linePicture.CentreOffsetX = roundHalfEven((screenWidthPx() - (Picture1 ? Picture1->surfaceWidth() : 0)) / 2.0);
    linePicture.LineOffsetX = 0;

    // The editor's back colour is used; without an editor the line picture's own back colour is
    // used.
    const QColor editorBack = rtb1 ? rtb1->BackColor() : linePicture.LineImageBackColor;
    if (Picture1) {
        Picture1->setBackColor(editorBack);
        Picture1->Cls();
    }
    if (Picture2)
        Picture2->image().fill(linePicture.LineImageBackColor);
    // The talent window gets the same backgrounds and a line picture of the same size.
    if (talent) {
        talent->Picture1->setBackColor(Picture1 ? Picture1->BackColor() : editorBack);
        talent->Picture1->Cls();
        if (Picture2) {
            talent->Picture2->setSurfaceSize(Picture2->surfaceWidth(), Picture2->surfaceHeight());
            talent->Picture2->image().fill(linePicture.LineImageBackColor);
        }
    }
    ShowClock(DisplayClock::Elapsed, QStringLiteral("00:00"));
    ShowClock(DisplayClock::Remaining, QStringLiteral("00:00"));

    // Every run starts moving forward by one step.
    scroll.ScrollDirection = 1;
    scroll.SignedScrollStep = s;
    SetPositionBarSilently(0);

    linePicture.ScriptAlignment = 0;
    // The alignment is read once from the script's first character: 0 left, 1 centre, 2 right.
    if (rtb2) {
        rtb2->select(0, 1);
        const std::optional<int> a = rtb2->SelAlignment();
        if (a && *a == platform::RichTextBox::rtfCenter)
            linePicture.ScriptAlignment = 1;
        else if (a && *a == platform::RichTextBox::rtfRight)
            linePicture.ScriptAlignment = 2;
    }

    scroll.EndReached = false;
    rv.ScrollRow = 0;
    // -1 means no line is rendered yet, so the first row's line is always rendered.
    linePicture.LastRenderedLine = -1;

    // The screen is filled row by row only after a resize restart or for a run from the top. Row r
    // lands at y = r + 10; with TextAreaHeight 500, rows 0..480 fill y 10..490.
    if (requests.ResizeRestart || setup.RunStartLine == 0) {
        requests.ResizeRestart = false;
        const Preparation& p = preparation();
        for (int row = 0; row <= layout.TextAreaHeight - 20; ++row) {
            rv.ScrollRow = row;
            if (p.row(row).line == 0) {
                scroll.EndReached = true;
                clocks.ElapsedClockStart = timer();
                KeepScreenBlanked(*this);
                if (Picture1)
                    Picture1->changed();
                return false;
            }
            SetLinePictureHeight(p.row(row).height);
            // Consecutive rows of one line need no render: the line is rendered only when the
            // row's line is not LastRenderedLine + 1.
            if (p.row(row).line != linePicture.LastRenderedLine + 1) {
                linePicture.LastRenderedLine = p.row(row).line - 1;
                RenderLine(p.row(row).line);
            }
            StripToTextArea(row, row + 10, s);
            TalentFillStrip();
        }
        // ScrollRow is left on the last row drawn, the bottom row of a forward run.
        rv.ScrollRow = layout.TextAreaHeight - 20;
    }

    if (rv.RunStartMode == 0) {
        SetPositionBarSilently(0);
    } else {
        scroll.SuppressScrollEvent_ = false;
        // Not silent: the resulting change event redraws the screen from RunStartLine through
        // onPositionBarChange.
        SetPositionBar(setup.RunStartLine);
    }

    // A screen the operator blanked stays blank through a text-size change:
    // the new first screen is what F12 brings back.
    KeepScreenBlanked(*this);
    if (Picture1) {
        Picture1->changed();
        Picture1->show();
    }
    if (talent) {
        talent->Picture1->changed();
        talent->Picture1->show();
    }
    if (Picture1)
        Picture1->setFocus();
    platform::pumpEvents();
    // The cue arrow only needs copying when a talent window exists.
    if (talent)
        ArrowChanged();

    BuildSpeedTable();
    return true;
}

// ---------------------------------------------------------------------------
// Line picture and renderer

void DisplayEngine::SetLinePictureHeight(int h)
{
    // A zero or negative height becomes 1.
    h = std::max(1, h);
    if (Picture2)
        Picture2->setSurfaceSize(Picture2->surfaceWidth(), h);
    if (talent && Picture2)
        talent->Picture2->setSurfaceSize(Picture2->surfaceWidth(), h);
    linePicture.LinePictureHeight = h;
}

void DisplayEngine::PrepareLineForRow(int row)
{
    const RowEntry e = preparation().row(row);
    if (e.height != linePicture.LinePictureHeight)
        SetLinePictureHeight(e.height);
    // Unlike the first-screen fill, any line other than the cached one is rendered, so jumps in
    // either direction work.
    if (e.line - 1 != linePicture.LastRenderedLine) {
        linePicture.LastRenderedLine = e.line - 1;
        RenderLine(e.line);
    }
}

void DisplayEngine::RenderLine(int L)
{
    if (!Picture2)
        return;
    QImage& pic = Picture2->image();
    // Both pictures are cleared first, so every early return below leaves a blank line.
    pic.fill(linePicture.LineImageBackColor);
    QImage* talentPic = talent ? &talent->Picture2->image() : nullptr;
    if (talentPic) {
        // The talent picture is resized to match before it is cleared.
        if (talentPic->size() != pic.size())
            talent->Picture2->setSurfaceSize(pic.width(), pic.height());
        talentPic->fill(linePicture.LineImageBackColor);
    }

    Preparation& p = preparation();
    // A line the table does not hold (a lead-in row, or a row past the
    // script) stays a cleared picture.
    if (L < 1 || !p.hasLine(L - 1) || !rtb2) {
        Picture2->changed();
        return;
    }
    const LineSpan span = p.line(L - 1);
    // The span of the line just rendered is kept in the preparation.
    p.RenderLineStart = span.start;
    p.RenderLineLength = span.length;

    const QTextDocument* doc = rtb2->document();
    const int docChars = std::max(0, rtb2->textLength());
    const int start = std::clamp(span.start, 0, docChars);
    // A span running past the document is shortened: with 100 characters, start 95 and length 10
    // give length 5.
    const int length = std::clamp(span.length, 0, docChars - start);
    // Only the line's first characters decide its kind: never copy the
    // whole script's text for them.
    auto startsStoryBreak = [doc](int from, int count) {
        QString head;
        // At most five characters are read, and a shorter count can never match the marker.
        for (int i = 0; i < std::min(count, int(kStoryBreak.size())); ++i)
            head += doc->characterAt(from + i);
        return head == kStoryBreak;
    };
    const bool storyBreak = startsStoryBreak(start, length);
    // A story break is a bar, not text: when its title is too long for one
    // line, the lines it wraps onto stay blank in the back colour.
    // A forced line break inside the paragraph ends the break's title.
    const QTextBlock paragraph = doc->findBlock(start);
    // This line starts inside a paragraph that opens with the story break, and no forced break
    // lies between the paragraph's start and this line. It is therefore a wrapped part of the
    // break's title.
    const bool storyBreakTail = !storyBreak && paragraph.isValid() && paragraph.position() < start &&
                                startsStoryBreak(paragraph.position(), paragraph.length()) &&
                                !paragraph.text().left(start - paragraph.position()).contains(QChar::LineSeparator);
    // The caret sits on the line's last character, unless the line is a break or empty: start 40
    // with length 12 gives 51.
    linePicture.RenderedLineCaret_ = storyBreak || storyBreakTail || length == 0 ? start : start + length - 1;
    if (storyBreakTail) {
        Picture2->changed();
        if (talent)
            talent->Picture2->changed();
        return;
    }

    if (!storyBreak) {
        Picture2->CurrentY = 0;
        if (talent)
            talent->Picture2->CurrentY = 0;
        // An empty line stays the cleared picture.
        if (length == 0) {
            Picture2->changed();
            return;
        }
        platform::LineRenderOptions opt;
        opt.width = pic.width();
        opt.y = 0;
        opt.minLineHeight = pic.height();
        opt.strip = QStringLiteral("^~");
        // The appearance switches: a run with font smoothing off draws crisp.
        opt.smoothText = core::TextStyleStrategy() != QFont::NoAntialias;
        linePicture.LineOffsetX = 0;
        if (linePicture.ScriptAlignment == 0) {
            // A highlight on the line's last character runs on to the edge.
            const QColor back = rtb2->charBackColor(start + length - 1);
            // The highlight is extended only when the last character has a valid background that
            // is not black.
            opt.extendBackColor = back.isValid() && (back.rgb() & 0xFFFFFF) != 0;
        } else if (linePicture.ScriptAlignment == 1) {
            opt.alignment = Qt::AlignHCenter;
            linePicture.LineOffsetX = linePicture.CentreOffsetX;
        } else if (linePicture.ScriptAlignment == 2) {
            opt.alignment = Qt::AlignRight;
            // Right-aligned text is shifted by the free width plus 12: 1920 - 1600 + 12 gives 332.
            linePicture.LineOffsetX =
                roundHalfEven(double(screenWidthPx()) - (Picture1 ? Picture1->surfaceWidth() : 0) + 12);
        }
        // Both pictures get identical options, so the talent line matches the display line pixel
        // for pixel.
        renderer_->render(pic, doc, start, length, opt);
        if (talentPic)
            renderer_->render(*talentPic, doc, start, length, opt);
    } else {
        // A story break: no text, a bar over the middle half of the line
        // whose colour rises from nearly black to the colour of the first
        // "^" at mid-height and falls back.
        linePicture.LineOffsetX = 0;
        const QColor c = rtb2->charColor(start);
        const int H = pic.height();
        // Each colour channel rises over a quarter of the height. With H 40 and red 200 the step
        // is 20, so rows 10..19 climb to 200. Row 20 is drawn by both loops, and the falling
        // loop's 200 wins.
        const double stepR = c.red() / (H * 0.25);
        const double stepG = c.green() / (H * 0.25);
        const double stepB = c.blue() / (H * 0.25);
        double vr = 0, vg = 0, vb = 0;
        auto drawRow = [&](int y) {
            const QRgb rgb = qRgb(std::clamp(roundHalfEven(vr), 0, 255), std::clamp(roundHalfEven(vg), 0, 255),
                                  std::clamp(roundHalfEven(vb), 0, 255));
            // The colour still advances for rows outside the picture, so the gradient keeps its
            // shape.
            if (y < 0 || y >= H)
                return;
            std::fill_n(reinterpret_cast<QRgb*>(pic.scanLine(y)), pic.width(), rgb);
            if (talentPic && y < talentPic->height())
                std::fill_n(reinterpret_cast<QRgb*>(talentPic->scanLine(y)), talentPic->width(), rgb);
        };
        const int yQuarter = int(std::floor(H * 0.25));
        const int yHalf = int(std::floor(H * 0.5));
        const int yThreeQuarter = int(std::floor(H * 0.75));
        for (int y = yQuarter; y <= yHalf; ++y) {
            vr += stepR;
            vg += stepG;
            vb += stepB;
            drawRow(y);
        }
        for (int y = yHalf; y <= yThreeQuarter; ++y) {
            vr -= stepR;
            vg -= stepG;
            vb -= stepB;
            drawRow(y);
        }
    }
    Picture2->changed();
    if (talent)
        talent->Picture2->changed();
}

// ---------------------------------------------------------------------------
// Text area

void DisplayEngine::ClearTextArea()
{
    if (Picture1)
        Picture1->Cls();
}

void DisplayEngine::TextAreaSelfCopy(bool forward)
{
    if (!Picture1)
        return;
    const int s = scrollStepPixels();
    // Forward moves the area's content up by s pixels, starting at y 10; backward moves it down by
    // s pixels. The two directions copy different heights.
    if (forward)
        Picture1->selfCopy(0, 10 + s, 0, 10, layout.TextAreaWidth, layout.TextAreaHeight - 15);
    else
        Picture1->selfCopy(0, 10, 0, 10 + s, layout.TextAreaWidth, layout.TextAreaHeight - 18);
}

void DisplayEngine::StepCopy(bool forward)
{
    TextAreaSelfCopy(forward);
    if (forward)
        TalentScrollUp();
    else
        TalentScrollDown();
    // After the shift, the strip of ScrollRow fills the band that was freed: at the bottom going
    // forward, at y 10 going back. The talent window scrolls and fills in the same way.
    PrepareLineForRow(core::run().ScrollRow);
    StripToTextArea(forward ? textBottomStripY() : 10);
    if (forward)
        TalentBottomStrip();
    else
        TalentTopStrip();
}

void DisplayEngine::PresentTextAreas()
{
    if (Picture1)
        Picture1->present();
    if (talent && talent->Picture1)
        talent->Picture1->present();
    // The fence marks this frame, so screenTakenLastFrame can tell when the screen has taken it.
    screenFence_.mark();
}

bool DisplayEngine::screenTakenLastFrame()
{
    if (!screenFence_.passed())
        return false;
    // Once the screen has taken a frame, the back-off starts again from the first look.
    screenLook_ = 0;
    return true;
}

// Returns true when the last frame was taken. Otherwise it idles and returns false, so the caller
// polls again.
bool DisplayEngine::waitForScreen(int64_t frameTicks)
{
    if (screenTakenLastFrame())
        return true;
    constexpr int64_t kFirstLook = platform::Clock::kFrequency / 1000;
    constexpr int64_t kLongWait = platform::Clock::kFrequency / 4;
    constexpr int kSlowLookFrames = 4;
    platform::Clock& clk = platform::clock();
    const int64_t now = clk.counter();
    // The wait start is recorded only at the first look of a series.
    if (screenLook_ == 0)
        screenWaitStart_ = now;
    // A hold of a compositor or a driver is seen within a frame of its end;
    // a server that stays stopped is looked at every few frames, as often
    // as the controllers need reading, while keys wake the idling anyway.
    const int64_t frame = std::max(kFirstLook, frameTicks);
    const int64_t longest = now - screenWaitStart_ >= kLongWait ? kSlowLookFrames * frame : frame;
    // The look time doubles on each call, starting from a millisecond's worth of ticks. It is
    // capped at one frame, or at four frames once the wait passes a quarter second.
    screenLook_ = std::clamp(2 * screenLook_, kFirstLook, longest);
    clk.idleMicros(screenLook_ / 10);
    return false;
}

void DisplayEngine::StripToTextArea(int destY) { StripToTextArea(core::run().ScrollRow, destY, scrollStepPixels()); }

void DisplayEngine::StripToTextArea(int row, int destY, int height)
{
    // A row outside the table copies nothing.
    if (!Picture1 || !Picture2 || !preparation().hasRow(row))
        return;
    // Mirrored, the strip's first column lands at the right edge.
    Picture1->blitFrom(Picture2->image(), linePicture.LineOffsetX, preparation().row(row).offset,
                       profile.mirrored ? layout.TextAreaWidth - 1 : 0, destY, layout.TextAreaWidth, height,
                       profile.mirrored);
}

bool DisplayEngine::DrawScreenFromRow(int startRow)
{
    const Preparation& p = preparation();
    const int s = scrollStepPixels();
    ClearTextArea();
    bool whole = true;
    for (int i = 0; i <= layout.TextAreaHeight - 20; ++i) {
        const int row = startRow + i;
        if (p.row(row).line == 0) {
            whole = false;
            break;
        }
        PrepareLineForRow(row);
        StripToTextArea(row, i + 10, s);
    }
    if (Picture1)
        Picture1->changed();
    return whole;
}

void DisplayEngine::RedrawFromPositionBar()
{
    const Preparation& p = preparation();
    const int value = VScroll1 ? VScroll1->Value() : 0;
    // The bar is zero-based and the table's lines are one-based. A line with no row starts from
    // the last row.
    int startRow = p.firstRowOfLine(value + 1);
    if (startRow < 0)
        startRow = std::max(0, p.RowMapLastRow);
    const int screenRows = layout.TextAreaHeight - 20;
    if (startRow > p.RowMapLastRow - screenRows)
        startRow = std::max(0, p.RowMapLastRow - screenRows);
    const bool whole = DrawScreenFromRow(startRow);
    // The run is at its end only when even a screen drawn from row 0 cannot be filled.
    if (!whole && startRow == 0) {
        scroll.EndReached = true;
        clocks.ElapsedClockStart = timer();
    }
    // Going forward, ScrollRow is the bottom row; going backward, it is the top row.
    core::run().ScrollRow = scroll.ScrollDirection > 0 ? startRow + screenRows : startRow;
    CopyTextAreaToTalent();
    if (Picture1)
        Picture1->setFocus();
}

void DisplayEngine::SetPositionBarSilently(int value)
{
    // Any change event raised while the flag is set only returns focus and draws nothing.
    scroll.SuppressScrollEvent_ = true;
    if (VScroll1)
        VScroll1->setValue(value);
    scroll.SuppressScrollEvent_ = false;
}

void DisplayEngine::SetPositionBar(int value)
{
    if (VScroll1)
        VScroll1->setValue(value);
}

void DisplayEngine::onPositionBarChange()
{
    // An installed hook takes over the change entirely.
    if (positionBarChanged) {
        positionBarChanged();
        return;
    }
    if (scroll.SuppressScrollEvent_) {
        if (Picture1)
            Picture1->setFocus();
        return;
    }
    RedrawFromPositionBar();
}

// ---------------------------------------------------------------------------
// Talent window

namespace {
struct StripSource {
    bool ok;
    int y;
};
StripSource stripSource(int row)
{
    const Preparation& p = preparation();
    // Outside the row table there is no strip to copy: the request does nothing.
    if (!p.hasRow(row))
        return {false, 0};
    return {true, p.row(row).offset};
}
} // namespace

void DisplayEngine::TalentFillStrip()
{
    const int r = core::run().ScrollRow;
    const StripSource src = stripSource(r);
    if (talent && src.ok)
        talent->TalentFillStrip(linePicture.LineOffsetX, src.y, r, scrollStepPixels());
}

void DisplayEngine::TalentBottomStrip()
{
    const StripSource src = stripSource(core::run().ScrollRow);
    if (talent && src.ok)
        talent->TalentBottomStrip(linePicture.LineOffsetX, src.y, scrollStepPixels());
}

void DisplayEngine::TalentTopStrip()
{
    const StripSource src = stripSource(core::run().ScrollRow);
    if (talent && src.ok)
        talent->TalentTopStrip(linePicture.LineOffsetX, src.y, scrollStepPixels());
}

void DisplayEngine::TalentFillRow()
{
    const int r = core::run().ScrollRow;
    const StripSource src = stripSource(r);
    if (talent && src.ok)
        talent->TalentFillRow(linePicture.LineOffsetX, src.y, r);
}

void DisplayEngine::TalentScrollUp()
{
    if (talent)
        talent->TalentScrollUp(scrollStepPixels());
}

void DisplayEngine::TalentScrollDown()
{
    if (talent)
        talent->TalentScrollDown(scrollStepPixels());
}

void DisplayEngine::CopyTextAreaToTalent()
{
    if (talent && Picture1)
        talent->copyTextArea(Picture1->snapshot());
}

void DisplayEngine::CopyCueStripToTalent()
{
    if (talent && Picture3)
        talent->copyCueStrip(Picture3->image());
}

void DisplayEngine::ArrowChanged()
{
    if (arrowChanged) {
        arrowChanged();
        return;
    }
    CopyCueStripToTalent();
    if (Picture1)
        Picture1->setFocus();
}

// ---------------------------------------------------------------------------
// Bookmarks and the end of the run

int DisplayEngine::TopRowLine(bool* ok) const
{
    // Going forward, ScrollRow is the bottom row, so the top row lies TextAreaHeight - 20 rows
    // above it. Outside the table, ok is false and the line is 0.
    const int row =
        scroll.ScrollDirection == 1 ? core::run().ScrollRow - layout.TextAreaHeight + 20 : core::run().ScrollRow;
    const bool has = preparation().hasRow(row);
    if (ok)
        *ok = has;
    return has ? preparation().row(row).line : 0;
}

bool DisplayEngine::AddBookmarkAtTop()
{
    core::RunValues& rv = core::run();
    Preparation& p = preparation();
    // No bookmark is set while auto-looping, at 998 markers, or when the new-bookmark store is
    // full.
    if (core::settings().AutoLooping == 1 || p.MarkerCount >= 998 || p.newBookmarksFull(bookmarks.NewBookmarkCount))
        return false;
    bool ok = false;
    const int line = TopRowLine(&ok);
    // If the top row is not in the table, StopLine keeps its previous value before the clamp.
    if (ok)
        rv.StopLine = line;
    // The same clamp as the end of the run.
    if (rv.StopLine > setup.ScriptLineCount - 1)
        rv.StopLine = setup.ScriptLineCount - 1;
    else if (rv.StopLine < 0)
        rv.StopLine = 0;
    // A marker that cannot be inserted stores nothing and leaves the count unchanged.
    if (!p.insertMarker(rv.StopLine))
        return false;
    p.storeNewBookmark(bookmarks.NewBookmarkCount, rv.StopLine);
    ++bookmarks.NewBookmarkCount;
    // Keep the bookmark as a character position of the script: it stays on
    // its text when a text-size change wraps the lines anew.
    bookmarks.NewBookmarkChars.push_back(p.line(rv.StopLine).start);
    // The bookmark indicator shows only outside full screen. Its shown time is recorded either
    // way.
    if (!core::fullScreenNonZero(core::settings()) && Picture7)
        Picture7->show();
    bookmarks.BookmarkShownTime = timer();
    return true;
}

void DisplayEngine::RestoreNewBookmarks()
{
    Preparation& p = preparation();
    int k = 0;
    // Markers are rebuilt from the kept character positions after the lines are wrapped anew.
    // Stored indices run from 0, and NewBookmarkCount is left unchanged.
    for (int pos : bookmarks.NewBookmarkChars) {
        // The marker list counts the display's own lines, which wrap at
        // the screen width, not the editor's.
        const int line = p.lineOfChar(pos, setup.ScriptLineCount);
        p.insertMarker(line);
        p.storeNewBookmark(k++, line);
    }
}

void DisplayEngine::ComputeStopLine()
{
    core::RunValues& rv = core::run();
    const Preparation& p = preparation();
    if (scroll.ScrollDirection == 1) {
        if (scroll.EndReached) {
            rv.StopLine = 0;
        } else {
            const int row = rv.ScrollRow - layout.TextAreaHeight + 20;
            // If the row is not in the table, StopLine keeps its previous value.
            if (p.hasRow(row))
                rv.StopLine = p.row(row).line;
        }
    } else if (p.hasRow(rv.ScrollRow)) {
        rv.StopLine = p.row(rv.ScrollRow).line;
    }
    // With 120 script lines, a stop line of 130 becomes 119 and a negative one becomes 0.
    if (rv.StopLine > setup.ScriptLineCount - 1)
        rv.StopLine = setup.ScriptLineCount - 1;
    else if (rv.StopLine < 0)
        rv.StopLine = 0;
}

} // namespace display
