// The text-size keys of a running standard display where they used to stop
// the display or the whole program: a step past what the script can take,
// and a step while the screen is blanked.
#include "DisplayWindowFixture.h"
#include "TestSupport.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/Form4.h"
#include "display/Preparation.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <cstring>
#include <functional>
#include <memory>

using namespace display;

namespace {

class TextSizeStepTest : public dtest::DisplayWindowFixture {
protected:
    testsupport::ScopedFakeClock fake;
    std::unique_ptr<platform::RichTextBox> rtb1;
    std::function<void(Form4&)> operatorStep;
    Form4* current = nullptr;
    long long pumps = 0;
    int readyPumps = 0;
    bool acting = false;

    void SetUp() override
    {
        DisplayWindowFixture::SetUp();
        runOnOneScreen(0);
        fake.clock.autoAdvance = 200;
        rtb1 = std::make_unique<platform::RichTextBox>();
        rtb1->setObjectName(QStringLiteral("rtb1"));
        rtb1->setBackColor(Qt::black);
        platform::setPumpHook([this] {
            if (++pumps > 3'000'000) {
                ADD_FAILURE() << "the run did not end";
                core::run().DisplayCommand = core::CommandExitToEditor;
                core::run().RunState = core::RunStateRunning;
                pumps = 0;
            }
            // A key the operator sends may pump events itself (F12 does).
            if (current && operatorStep && !acting) {
                acting = true;
                operatorStep(*current);
                acting = false;
            }
        });
    }
    void TearDown() override
    {
        platform::setPumpHook({});
        DisplayWindowFixture::TearDown();
    }
    void run(Form4& w, std::function<void(Form4&)> op)
    {
        current = &w;
        operatorStep = std::move(op);
        w.formLoad();
        current = nullptr;
    }
    static void key(Form4& w, int qtKey)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(w.engine.Picture1, &press);
    }
    // The display stands ready with its first screen drawn (after a size
    // change too), for a few pumps in a row.
    bool ready(const Form4& w)
    {
        const DisplayEngine& e = w.engine;
        if (core::run().RunState != core::RunStateReady || e.requests.ResizeRestart ||
            e.requests.TextSizeRequest != 0 || !e.Picture1->isVisible()) {
            readyPumps = 0;
            return false;
        }
        return ++readyPumps > 20;
    }
    double points() const { return rtb1->document()->begin().charFormat().fontPointSize(); }
    void pressUntilRefused(int width, const QString& rtf);
};

// Rows [10, 10 + screen rows] of the text area: where a screen drawn from a
// row and a scrolled screen must agree.
bool sameTextRows(const QImage& a, const QImage& b, int screenRows)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 10; y <= 10 + screenRows && y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0)
            return false;
    return true;
}

// The script's back colour.
constexpr QRgb kBack = 0xff000000;

bool blank(const QImage& img, QRgb back)
{
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xff000000) != (back | 0xff000000))
                return false;
    }
    return true;
}

// What the text area shows now, against the screen drawn afresh from the
// row table at the same top row; the text area is given back its picture.
bool showsTheRowTable(DisplayEngine& e)
{
    const QImage shown = e.Picture1->snapshot();
    const int screenRows = e.layout.TextAreaHeight - 20;
    e.DrawScreenFromRow(core::run().ScrollRow - screenRows);
    const bool same = sameTextRows(shown, e.Picture1->snapshot(), screenRows);
    e.Picture1->blitFrom(shown, 0, 0, 0, 0, shown.width(), shown.height());
    e.Picture1->changed();
    return same;
}

QString scriptRtf(int paragraphs, int points, const QString& words)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs%1\\cf1 ")
                      .arg(points * 2);
    for (int i = 1; i <= paragraphs; ++i)
        rtf += QString(words).replace(QStringLiteral("%1"), QString::number(i)) +
               (i < paragraphs ? QStringLiteral("\\par ") : QString());
    return rtf + QStringLiteral("}");
}

} // namespace

// ] pressed whenever the display stands ready until a step is refused (at
// most 12 presses): the size stays where the text can still be laid out,
// the text is unchanged, and the run goes on from the last line to the
// script's end, where ] is refused too, and leaves on Esc.
void TextSizeStepTest::pressUntilRefused(int width, const QString& rtf)
{
    rtb1->resize(width, 600);
    rtb1->setZoom(30, 10);
    rtb1->setTextRTF(rtf);
    const QString text = rtb1->Text();
    Form4 w;
    enum { Pressing, Refused, AtLastLine, AtTheStop, Leaving } phase = Pressing;
    int presses = 0, refusedAt = 0;
    double before = points();
    int stopRow = -1;
    run(w, [&](Form4& d) {
        switch (phase) {
        case Pressing:
            if (!ready(d))
                break;
            if (presses > 0 && points() == before) {
                refusedAt = presses;
                phase = Refused;
                break;
            }
            before = points();
            if (++presses > 12) {
                ADD_FAILURE() << "no step was refused";
                phase = Leaving;
                key(d, Qt::Key_Escape);
                break;
            }
            key(d, Qt::Key_BracketRight);
            break;
        case Refused:
            // The last line, then on: the run stops at the script's end.
            phase = AtLastLine;
            key(d, Qt::Key_0);
            key(d, Qt::Key_Return);
            break;
        case AtLastLine:
            if (core::run().RunState == core::RunStatePaused) {
                stopRow = core::run().ScrollRow;
                // Stopped at the end, the step is refused as well.
                phase = AtTheStop;
                key(d, Qt::Key_BracketRight);
            }
            break;
        case AtTheStop:
            if (core::run().RunState == core::RunStatePaused) {
                phase = Leaving;
                key(d, Qt::Key_Escape);
            }
            break;
        case Leaving: break;
        }
    });
    EXPECT_GT(refusedAt, 1) << "the first step fits";
    EXPECT_EQ(points(), before);
    EXPECT_EQ(rtb1->Text(), text);
    const Preparation& p = preparation();
    EXPECT_EQ(p.row(p.RowMapLastRow).line, rtb1->lineCount());
    EXPECT_GE(stopRow, p.RowMapLastRow) << "the run stopped before the script's end";
}

// An editor 1200 pixels wide at zoom 3 holding 19,000 paragraphs at 90
// points: laying them out at 100 points never ends.
TEST_F(TextSizeStepTest, SizeKeyUntilRefusedOn19000Paragraphs)
{
    pressUntilRefused(1200, scriptRtf(19'000, 90, QStringLiteral("go")));
    EXPECT_EQ(core::run().LineCount, 19'000);
}

// 100,000 words in the editor as the main window holds it at 1920 x 1080
// (960 pixels wide at zoom 3): from 28 points a word less fits a line, and
// the text would be twice as tall.
TEST_F(TextSizeStepTest, SizeKeyUntilRefusedOn100000Words)
{
    QString words;
    for (int i = 0; i < 40; ++i)
        words += QStringLiteral("word%1 ").arg(i % 997);
    pressUntilRefused(960, scriptRtf(2'500, 27, words.trimmed()));
}

// Pause, F12, ]: the text grows while the screen stays blank; F12 brings
// back the screen of the new layout, and the scroll goes on from it without
// a seam.
TEST_F(TextSizeStepTest, BlankedScreenStaysBlankThroughASizeStep)
{
    rtb1->resize(599, 600);
    rtb1->setTextRTF(scriptRtf(60, 27, QStringLiteral("Line %1 with words enough to wrap when the text grows")));
    Form4 w;
    enum { Ready, Scrolling, Pausing, Resizing, Restored, ScrollingOn, Leaving } phase = Ready;
    int steps = 0;
    int64_t lastBlit = 0;
    double before = 0;
    bool shownWhileBlank = false, restoredNew = false, noSeam = false, blankAfter = false;
    run(w, [&](Form4& d) {
        DisplayEngine& e = d.engine;
        if (e.stats.LastBlitTime != lastBlit) {
            lastBlit = e.stats.LastBlitTime;
            ++steps;
        }
        switch (phase) {
        case Ready:
            if (ready(d)) {
                key(d, Qt::Key_Return);
                steps = 0;
                phase = Scrolling;
            }
            break;
        case Scrolling:
            if (steps >= 150) {
                key(d, Qt::Key_Space);
                phase = Pausing;
            }
            break;
        case Pausing:
            if (core::run().RunState == core::RunStatePaused) {
                key(d, Qt::Key_F12);
                before = points();
                key(d, Qt::Key_BracketRight);
                phase = Resizing;
            }
            break;
        case Resizing:
            if (e.requests.ScreenBlanked && e.Picture1->isVisible() && !blank(e.Picture1->snapshot(), kBack))
                shownWhileBlank = true;
            if (ready(d)) {
                blankAfter = e.requests.ScreenBlanked && blank(e.Picture1->snapshot(), kBack);
                key(d, Qt::Key_F12);
                restoredNew = !e.requests.ScreenBlanked && showsTheRowTable(e);
                key(d, Qt::Key_Return);
                steps = 0;
                phase = ScrollingOn;
            }
            break;
        case ScrollingOn:
            if (steps >= 100) {
                key(d, Qt::Key_Space);
                phase = Restored;
            }
            break;
        case Restored:
            if (core::run().RunState == core::RunStatePaused) {
                noSeam = showsTheRowTable(e);
                key(d, Qt::Key_Escape);
                phase = Leaving;
            }
            break;
        case Leaving: break;
        }
    });
    EXPECT_EQ(points(), before + 1);
    EXPECT_FALSE(shownWhileBlank) << "the script showed while the screen was blanked";
    EXPECT_TRUE(blankAfter) << "the screen was not blank once the size had changed";
    EXPECT_TRUE(restoredNew) << "F12 brought back a screen of the old size";
    EXPECT_TRUE(noSeam) << "the scroll after F12 does not continue the restored screen";
}
