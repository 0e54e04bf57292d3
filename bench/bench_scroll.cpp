// The scroll step's own work at 1920×1080 with a 1920×1080 talent window,
// the mirrored display's step (no talent window), and the pacing of whole
// runs on the real clock.
#include "BenchSupport.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/ControllerInput.h"
#include "display/DisplayEngine.h"
#include "display/RunLoop.h"
#include "display/SpeakerScript.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Pump.h"

using namespace display;

namespace {

// Holds a DisplayEngine wired to child widgets of a window that is never shown, plus a synthetic
// preparation in which every script line is `lineHeight` rows tall.
struct Rig {
    static constexpr int W = 1920, H = 1080;
    QWidget window;
    DisplayEngine e;
    std::unique_ptr<SpeakerScript> talent;

    explicit Rig(bool withTalent, int lines = 2000, int lineHeight = 60)
    {
        // Run values, settings and the preparation are shared process-wide, so each Rig resets
        // them before filling them in.
        core::resetRunValues();
        core::resetSettings();
        resetPreparation();
        e.window = &window;
        // Picture1 is the full-screen scroll surface. Picture2 is one line high and pre-filled,
        // standing in for an already drawn line picture.
        e.Picture1 = new ScrollSurface(&window);
        e.Picture1->setSurfaceSize(W, H);
        e.Picture2 = new platform::Picture(&window);
        e.Picture2->setSurfaceSize(W, lineHeight);
        e.Picture2->image().fill(Qt::darkGreen);
        for (platform::Picture** p : {&e.Picture3, &e.Picture4, &e.Picture5, &e.Picture6, &e.Picture7, &e.Picture10})
            *p = new platform::Picture(&window);
        e.Label1 = new QLabel(&window);
        e.Label4 = new QLabel(&window);
        e.Image1 = new QLabel(&window);
        e.Command3 = new QPushButton(&window);
        e.VScroll1 = new platform::FlatScrollBar(Qt::Vertical, &window);
        e.Vscroll2 = new platform::UpDown(&window);
        e.layout.TextAreaHeight = H;
        e.layout.TextAreaWidth = W;
        e.clocks.CounterFrequency = platform::Clock::kFrequency;
        e.setup.DisplayReady = 1;
        e.linePicture.LinePictureHeight = lineHeight;
        DeadZoneBounds(0, e.setup.DeadZoneLow, e.setup.DeadZoneHigh);
        if (withTalent) {
            talent = std::make_unique<SpeakerScript>();
            talent->Picture1->setSurfaceSize(W, H);
            talent->Picture2->setSurfaceSize(W, lineHeight);
            e.talent = talent.get();
        }
        Preparation& p = preparation();
        // One RowMap entry per screen row, holding the 1-based line, the line height and the row
        // within the line. With the defaults, 2000 × 60 gives 120000 entries and RowMapLastRow
        // 119999.
        for (int l = 1; l <= lines; ++l)
            for (int y = 0; y < lineHeight; ++y)
                p.RowMap.push_back({l, lineHeight, y});
        p.RowMapLastRow = int(p.RowMap.size()) - 1;
        p.RowMap.resize(p.RowMap.size() + 1001);
        for (int l = 0; l < lines + 11; ++l)
            p.LineTable.push_back({l * 10, 9});
        e.setup.ScriptLineCount = lines;
        e.VScroll1->setMax(lines);
        installDisplayInput(e);
    }
};

double g_stepUs = 0;
double g_mirroredStepUs = 0;
double g_pacingWorst = 0;

// One forward step's drawing work, as the run loop does it.
void stepWork(Rig& r, int& row)
{
    DisplayEngine& e = r.e;
    core::run().ScrollRow = row;
    // Marking the previous line as last rendered makes StepCopy treat the current line as drawn,
    // so the sample is the copy alone.
    e.linePicture.LastRenderedLine = preparation().row(row).line - 1; // the line is already drawn
    e.StepCopy(true);
    ++row;
    // Wrapping at 100000 keeps the row below RowMapLastRow for the default 2000-line rig.
    if (row > 100000)
        row = 1100;
}

void BM_ScrollStep(benchmark::State& state)
{
    Rig r(true);
    int row = 1100;
    for (auto _ : state)
        stepWork(r, row);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

// Resizes both surfaces to `height` and warms up with 200 steps. It then times 30 batches of 100
// steps and returns the median batch's per-step time.
double measureStep(int height, bool mirrored = false)
{
    Rig r(!mirrored);
    r.e.profile.mirrored = mirrored;
    r.e.Picture1->setSurfaceSize(Rig::W, height);
    if (r.talent)
        r.talent->Picture1->setSurfaceSize(Rig::W, height);
    r.e.layout.TextAreaHeight = height;
    int row = 1100;
    for (int i = 0; i < 200; ++i)
        stepWork(r, row);
    std::vector<double> us;
    platform::Clock& c = platform::clock();
    for (int k = 0; k < 30; ++k) {
        const int64_t t0 = c.counter();
        for (int i = 0; i < 100; ++i)
            stepWork(r, row);
        // Dividing by 10 treats the counter as ten ticks a microsecond, then the second division
        // gives per-step time.
        us.push_back(double(c.counter() - t0) / 10.0 / 100.0);
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

// Rows per second of a real run at `speed` against the speed table's rate.
// A pass that comes late draws every row it owes, so the rows are counted
// from where the run stands, not from the passes seen.
double pacingError(int fullRange, int speed, double seconds)
{
    // A rig with no talent window and 4000 lines of 60 rows.
    Rig r(false, 4000, 60);
    core::settings().FullRangeSpeedControl = fullRange;
    core::settings().ScrollSpeed = speed;
    r.e.BuildSpeedTable();
    core::run().ScrollRow = Rig::H - 20;
    r.e.scroll.ScrollDirection = 1;
    r.e.scroll.SignedScrollStep = 1;
    core::run().RunState = 0;
    platform::Clock& c = platform::clock();
    int64_t first = 0, last = 0, seen = 0;
    long long stepsSeen = 0;
    int firstRow = 0, lastRow = 0;
    // Runs on each pump of RunLoop. A pass counts only when LastBlitTime changes. The 20th counted
    // pass sets the start mark, so the run's first passes are left out.
    platform::setPumpHook([&] {
        if (r.e.stats.LastBlitTime != seen) {
            seen = r.e.stats.LastBlitTime;
            if (++stepsSeen == 20) {
                first = seen;
                firstRow = core::run().ScrollRow;
            }
            last = seen;
            lastRow = core::run().ScrollRow;
        }
        // `first` stays 0 until the start mark is set, so no stop is requested before then.
        // Afterwards, DisplayCommand is set once `seconds` of counter ticks have passed.
        if (first && c.counter() - first > int64_t(seconds * platform::Clock::kFrequency))
            core::run().DisplayCommand = 1;
    });
    RunLoop(r.e);
    platform::setPumpHook({});
    // Rows moved between the two marks over the seconds between their blit times, e.g. 300 rows in
    // 5 s gives 60 rows/s.
    const double measured = double(lastRow - firstRow) / (double(last - first) / platform::Clock::kFrequency);
    // The table entry is read as milliseconds per row, e.g. 16.0 gives 62.5 rows/s.
    const double wanted = 1000.0 / r.e.speedTable.at(speed);
    const double err = std::abs(measured - wanted) / wanted * 100.0;
    std::printf("pacing speed %d (%s): %.2f rows/s, table %.2f, error %.3f%%\n", speed, fullRange ? "full" : "split",
                measured, wanted, err);
    return err;
}

void figures()
{
    g_stepUs = measureStep(1080);
    // Comparing this with the 1080-row figure shows whether the step's cost follows the surface
    // height.
    const double tall = measureStep(2160); // the step's work must not grow with the height
    std::printf("scroll step at 1080 rows: %.2f us, at 2160 rows: %.2f us\n", g_stepUs, tall);
    g_mirroredStepUs = measureStep(1080, true);
    // 10 s of the real clock per speed.
    g_pacingWorst =
        std::max({pacingError(1, 0, 10), pacingError(1, 60, 10), pacingError(1, 127, 10), pacingError(0, 100, 10)});
    benchsupport::printFigure("scroll_step_us", g_stepUs, "us");
    benchsupport::printFigure("scroll_step_mirrored_us", g_mirroredStepUs, "us");
    benchsupport::printFigure("pacing_error_pct", g_pacingWorst, "%");
}

} // namespace

CORVANE_BENCH_MAIN(figures)
