// ] pressed on a script that cannot take one more point, on the displays
// that run from the editor's text and on those that run from the run
// order's: the step is refused before anything changes, and the run goes on
// in the state it stood in when the key came.
#include "RunOrderFixture.h"

#include "display/Form4.h"
#include "display/TextSizeStep.h"

#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <ostream>

using mtest::RunWatch;

namespace {

enum class Window { Standard, Mirrored, RunOrder, RunOrderMirrored };

struct Case {
    const char* name;
    Window window;
    bool paused; // ] comes while paused, else while running
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A number at 90 points a paragraph with the widest space after it that a
// script holds: 8,385,554 pixels at 960 pixels wide and zoom 3, a few
// thousand below the editor's height limit in 1,243 paragraphs, quick to
// lay out and to prepare; one more point takes it 6,215 pixels taller.
QString tallScriptRtf()
{
    constexpr int paragraphs = 1243;
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs180\\cf1\\sa31661 ");
    for (int i = 1; i <= paragraphs; ++i)
        rtf += QString::number(i) + (i < paragraphs ? QStringLiteral("\\par ") : QString());
    return rtf + QStringLiteral("}");
}

class RefusedSizeStepTest : public rotest::RunOrderFixture, public testing::WithParamInterface<Case> {
protected:
    std::unique_ptr<display::DisplayWindow> makeWindow(Window w)
    {
        switch (w) {
        case Window::Standard: return std::make_unique<display::Form4>();
        case Window::Mirrored: core::settings().DisplayConfiguration = 1; return std::make_unique<variants::Form20>();
        case Window::RunOrder: return std::make_unique<variants::Form25>();
        case Window::RunOrderMirrored: return std::make_unique<variants::Form26>();
        }
        return nullptr;
    }
};

} // namespace

TEST_P(RefusedSizeStepTest, RunGoesOnAsItStood)
{
    const Case& c = GetParam();
    const bool fromRunOrder = c.window == Window::RunOrder || c.window == Window::RunOrderMirrored;
    platform::RichTextBox& script = fromRunOrder ? *mainBox : *rtb1;
    script.resize(960, 600);
    script.setZoom(30, 10);
    script.setTextRTF(tallScriptRtf());
    if (fromRunOrder) {
        core::RunOrderSegment s;
        s.start = 0;
        s.length = script.textLength();
        s.entry = QStringLiteral("STORY 1.RTF");
        core::run().RunOrderSegments = {s};
    }
    ASSERT_EQ(script.lineCount(), 1243);
    ASSERT_FALSE(display::textSizeStepFits(script, 1)) << "the script can still grow";
    const QString rtfBefore = script.TextRTF();
    const double pointsBefore = script.document()->begin().charFormat().fontPointSize();

    const std::unique_ptr<display::DisplayWindow> w = makeWindow(c.window);
    enum { Ready, Scrolling, Pausing, Asked, Left } phase = Ready;
    RunWatch watch;
    int rowAtKey = 0, stepsAtKey = 0, settled = 0, stateAfter = -1, rowAfter = 0;
    bool restarted = false;
    auto ask = [&](display::DisplayWindow& d) {
        rowAtKey = core::run().ScrollRow;
        stepsAtKey = watch.steps;
        key(d, Qt::Key_BracketRight);
        phase = Asked;
    };
    auto leave = [&] {
        stateAfter = core::run().RunState;
        rowAfter = core::run().ScrollRow;
        core::run().DisplayCommand = core::CommandExitToEditor;
        phase = Left;
    };
    run(*w, [&](display::DisplayWindow& d) {
        display::DisplayEngine& e = d.engine;
        watch.stepped(e);
        switch (phase) {
        case Ready:
            if (watch.ready(e)) {
                watch.steps = 0;
                core::run().RunState = core::RunStateRunning;
                phase = Scrolling;
            }
            break;
        case Scrolling:
            if (watch.steps < 20)
                break;
            if (c.paused) {
                key(d, Qt::Key_Space);
                phase = Pausing;
            } else {
                ask(d);
            }
            break;
        case Pausing:
            if (core::run().RunState == core::RunStatePaused && ++settled > 50) {
                settled = 0;
                ask(d);
            }
            break;
        case Asked:
            if (e.requests.ResizeRestart || core::run().RunState == core::RunStateReady) {
                restarted = true;
                leave();
            } else if (watch.steps - stepsAtKey >= 30) {
                leave(); // running on
            } else if (c.paused && core::run().RunState == core::RunStatePaused && e.requests.TextSizeRequest == 0 &&
                       ++settled > 200) {
                leave(); // the refused request is behind, and the pause holds
            }
            break;
        case Left: break;
        }
    });
    ASSERT_EQ(phase, Left) << "the run never reached the key";
    EXPECT_FALSE(restarted) << "the display was prepared again";
    EXPECT_EQ(script.document()->begin().charFormat().fontPointSize(), pointsBefore);
    EXPECT_TRUE(script.TextRTF() == rtfBefore) << "the script changed";
    if (c.paused) {
        EXPECT_EQ(stateAfter, core::RunStatePaused);
        EXPECT_EQ(rowAfter, rowAtKey) << "rows moved while paused";
    } else {
        EXPECT_EQ(stateAfter, core::RunStateRunning);
        EXPECT_GT(rowAfter, rowAtKey) << "the rows stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, RefusedSizeStepTest,
                         testing::Values(Case{"StandardRunning", Window::Standard, false},
                                         Case{"StandardPaused", Window::Standard, true},
                                         Case{"MirroredRunning", Window::Mirrored, false},
                                         Case{"MirroredPaused", Window::Mirrored, true},
                                         // The run order's own display has no size keys: ] does nothing there.
                                         Case{"RunOrderRunning", Window::RunOrder, false},
                                         Case{"RunOrderMirroredPaused", Window::RunOrderMirrored, true}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
