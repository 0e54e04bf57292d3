// Whole runs of the mirrored display against the standard display's.
#include "Form20Fixture.h"

#include "display/Form4.h"

#include <QImage>
#include <vector>

using mtest::Form20Fixture;
using mtest::RunWatch;

namespace {

class Form20RunTest : public Form20Fixture {};

// One run: the first screen, steps forward, a jump by the position bar,
// steps forward, then backward; the text area is photographed at each stage.
using Operator = std::function<void(display::DisplayWindow&)>;
// Each pump runs the operator once. RunWatch counts steps by changes in LastBlitTime, and each
// phase waits for a step count before taking its photographs.
std::vector<QImage> photographRun(const std::function<void(Operator)>& run)
{
    std::vector<QImage> shots;
    RunWatch watch;
    int phase = 0;
    run([&](display::DisplayWindow& d) {
        display::DisplayEngine& e = d.engine;
        // This is called before the switch, so steps are counted in every phase.
        watch.stepped(e);
        switch (phase) {
        case 0:
            if (watch.ready(e)) {
                shots.push_back(e.Picture1->snapshot());
                // The count restarts at the first screen, so the 60, 100 and 160 thresholds are
                // measured from the start of scrolling.
                watch.steps = 0;
                core::run().RunState = 0;
                phase = 1;
            }
            break;
        case 1:
            if (watch.steps >= 60) {
                shots.push_back(e.Picture1->snapshot());
                // Photographs are taken on both sides of the jump, so the redraw after
                // SetPositionBar is compared too.
                e.SetPositionBar(20);
                shots.push_back(e.Picture1->snapshot());
                phase = 2;
            }
            break;
        case 2:
            if (watch.steps >= 100) {
                shots.push_back(e.Picture1->snapshot());
                core::settings().ScrollSpeed = 255 - 60; // the same pace backward
                phase = 3;
            }
            break;
        case 3:
            if (watch.steps >= 160) {
                shots.push_back(e.Picture1->snapshot());
                // DisplayCommand 1 ends the run. Phase 4 then lets the check below tell a finished
                // run from one cut off by the pump limit.
                core::run().DisplayCommand = 1;
                phase = 4;
            }
            break;
        default: break;
        }
    });
    EXPECT_EQ(phase, 4) << "the run stopped early";
    return shots;
}

} // namespace

TEST_F(Form20RunTest, EveryRowIsTheStandardDisplaysRowMirrored)
{
    rtb1->setTextRTF(mtest::numberedScriptRtf(80));
    // This wraps the fixture's run so photographRun only has to supply the operator.
    auto runner = [this](display::DisplayWindow& w) { return [this, &w](Operator op) { run(w, std::move(op)); }; };

    core::settings().DisplayConfiguration = 0;
    display::Form4 plain;
    const std::vector<QImage> want = photographRun(runner(plain));

    display::resetPreparation();
    // resetRunValues clears what the standard run left behind, so the screen size and layout
    // scales are set again for the mirrored run.
    core::resetRunValues();
    core::run().ScreenWidthPx = 1920;
    core::run().ScreenHeightPx = 1080;
    core::run().LayoutScaleX = 3.0;
    core::run().LayoutScaleY = 2.25;
    core::settings().DisplayConfiguration = 1;
    // The first run left ScrollSpeed at 195 (backward), so it is set back to 60 for the forward
    // start.
    core::settings().ScrollSpeed = 60;
    variants::Form20 mirrored;
    const std::vector<QImage> got = photographRun(runner(mirrored));

    // There are five photographs: the first screen, two around the jump, one at 100 steps and one
    // at 160.
    ASSERT_EQ(want.size(), 5u);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(mirrored.engine.layout.TextAreaWidth, plain.engine.layout.TextAreaWidth);
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(got[i].size(), want[i].size());
        const QImage expected = want[i].mirrored(true, false).convertToFormat(QImage::Format_RGB32);
        const QImage actual = got[i].convertToFormat(QImage::Format_RGB32);
        int text = 0;
        for (int y = 0; y < actual.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            for (int x = 0; x < actual.width(); ++x) {
                ASSERT_EQ(a[x], b[x]) << "row " << y << " column " << x;
                // A pixel counts as text when its colour bits are not all zero, since the
                // background is black. The bounds below rule out a blank area and a flooded one.
                text += (a[x] & 0xFFFFFF) != 0;
            }
        }
        EXPECT_GT(text, 1000) << "the text area shows text";
        EXPECT_LT(text, actual.width() * actual.height() / 2) << "the text area shows text";
    }
}
