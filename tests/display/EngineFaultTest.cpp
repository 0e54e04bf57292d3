// Faults of the standard display that every display window shares through
// the engine: find, full screen, the remaining clock, the speed at load, the
// line drawing and placement on screens that are not 96 dpi at ratio 1.
#include "DisplayWindowFixture.h"
#include "RunFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>
#include <set>

#include "core/module3.h"
#include "display/Form14.h"
#include "display/Form4.h"
#include "display/RunLoop.h"
#include "display/TalentWindow.h"
#include "platform/CB.h"
#include "platform/Cursor.h"
#include "platform/Forms.h"
#include "platform/LineRenderer.h"
#include "platform/RichTextBox.h"

using namespace display;

namespace {

// Every distinct colour of an image.
std::set<QRgb> coloursOf(const QImage& img)
{
    std::set<QRgb> out;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            out.insert(row[x] | 0xFF000000u);
    }
    return out;
}

bool drawsNothing(const QCursor& c)
{
    if (c.shape() != Qt::BitmapCursor)
        return false;
    const QImage mask = c.mask().toImage().convertToFormat(QImage::Format_Mono);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.pixelIndex(x, y) != 0 && mask.color(mask.pixelIndex(x, y)) != QColor(Qt::color0).rgb())
                return false;
    return true;
}

// A standard display made ready to run on a script: set up, prepared,
// placed and its first screen drawn, waiting for the start.
class EngineWindowTest : public dtest::DisplayWindowFixture {
protected:
    testsupport::ScopedFakeClock fake;
    std::unique_ptr<platform::RichTextBox> rtb1;
    std::unique_ptr<Form4> w;

    void SetUp() override
    {
        DisplayWindowFixture::SetUp();
        fake.clock.autoAdvance = 2000;
        oneScreen();
        core::settings().DisplayConfiguration = 0;
        core::run().LayoutScaleX = 3.0;
    }
    void TearDown() override
    {
        platform::setPumpHook({});
        w.reset();
        platform::Forms::unload<Form14>();
        DisplayWindowFixture::TearDown();
    }
    DisplayEngine& ready(const QString& text)
    {
        rtb1 = std::make_unique<platform::RichTextBox>();
        rtb1->setObjectName(QStringLiteral("rtb1"));
        rtb1->resize(640, 400);
        rtb1->setZoom(30, 10); // the editor's zoom at this screen size
        rtb1->setText(text);
        w = std::make_unique<Form4>();
        EXPECT_TRUE(w->SetUp());
        w->PreparationPass();
        w->Placement();
        w->engine.FillFirstScreen();
        return w->engine;
    }
    // The display line (0-based, as the position bar counts) holding
    // character p of the script.
    int lineOf(int p) const { return preparation().lineOfChar(p, w->engine.setup.ScriptLineCount); }
};

} // namespace

// ---------------------------------------------------------------------------
// Display find starts from the line on display

namespace {

class FindTest : public EngineWindowTest {
protected:
    QString text;
    std::vector<int> needles; // character positions of "needle"

    DisplayEngine& readyMidScript()
    {
        QStringList paras;
        for (int i = 0; i < 100; ++i)
            paras << QStringLiteral("Line %1").arg(i) + (i == 2 || i == 70 || i == 85 ? QStringLiteral(" needle") : "");
        text = paras.join(QLatin1Char('\n'));
        for (int p = int(text.indexOf("needle")); p >= 0; p = int(text.indexOf("needle", p + 1)))
            needles.push_back(p);
        DisplayEngine& e = ready(text);
        // Mid-script: the bar's redraw shows line 20 at the top.
        e.SetPositionBar(20);
        EXPECT_EQ(e.VScroll1->Value(), 20);
        // The screen lies between the first and the second match.
        EXPECT_GT(e.linePicture.LastRenderedLine, lineOf(needles[0]));
        EXPECT_LT(e.linePicture.LastRenderedLine, lineOf(needles[1]));
        return e;
    }

    // Plays the find dialog: each showing gets the next action; the bar's
    // value at each showing is kept (the previous search's result).
    struct Played {
        std::vector<int> barAtShowing;
        bool sawNoMoreMatches = false;
    };
    Played playDialog(DisplayEngine& e, std::vector<std::function<void(Form14&)>> actions)
    {
        Played out;
        size_t next = 0;
        platform::setPumpHook([&] {
            Form14* f = platform::Forms::instance<Form14>();
            if (!f || !f->isVisible() || core::run().DialogDone != 0)
                return;
            if (f->Label1->text() == QStringLiteral("No More Matches."))
                out.sawNoMoreMatches = true;
            if (f->SearchHoldActive == 1)
                return;
            out.barAtShowing.push_back(e.VScroll1->Value());
            if (next < actions.size())
                actions[next++](*f);
            else
                f->exitClick(); // never leave a test waiting
        });
        SendKey(e, vk::F);
        platform::setPumpHook({});
        EXPECT_EQ(next, actions.size());
        return out;
    }
};

auto typeAnd(void (Form14::*button)())
{
    return [button](Form14& f) {
        f.Text1->setText(QStringLiteral("needle"));
        (f.*button)();
    };
}

} // namespace

TEST_F(FindTest, F3FindsTheNextMatchAfterTheScreenNotTheFirstOfTheScript)
{
    DisplayEngine& e = readyMidScript();
    core::run().LastSearchText = QStringLiteral("NEEDLE"); // letter case does not matter
    SendKey(e, vk::F3);
    EXPECT_EQ(e.VScroll1->Value(), lineOf(needles[1]));
    EXPECT_EQ(e.rtb1->SelStart(), needles[1]);
    // Again from there: the one after.
    SendKey(e, vk::F3);
    EXPECT_EQ(e.VScroll1->Value(), lineOf(needles[2]));
}

TEST_F(FindTest, TheDialogsFirstSearchesStartAtTheScreen)
{
    DisplayEngine& e = readyMidScript();
    ASSERT_EQ(core::run().RunState, core::RunStateReady); // standing: F opens the dialog

    // Find Next goes on below the screen, then to the match after.
    Played next = playDialog(
        e, {typeAnd(&Form14::findNextClick), typeAnd(&Form14::findNextClick), [](Form14& f) { f.exitClick(); }});
    ASSERT_EQ(next.barAtShowing.size(), 3u);
    EXPECT_EQ(next.barAtShowing[1], lineOf(needles[1]));
    EXPECT_EQ(next.barAtShowing[2], lineOf(needles[2]));
    EXPECT_FALSE(next.sawNoMoreMatches);

    // Back to the middle: Find Previous finds the match above the screen.
    e.SetPositionBar(20);
    Played previous = playDialog(e, {typeAnd(&Form14::findPreviousClick), [](Form14& f) { f.exitClick(); }});
    ASSERT_EQ(previous.barAtShowing.size(), 2u);
    EXPECT_EQ(previous.barAtShowing[1], lineOf(needles[0]));
    EXPECT_FALSE(previous.sawNoMoreMatches);
    EXPECT_EQ(e.rtb1->SelStart(), needles[0]);

    // A text the script does not hold: the dialog says so and the display
    // stays where it was.
    const int bar = e.VScroll1->Value();
    Played none = playDialog(e, {[](Form14& f) {
                                     f.Text1->setText(QStringLiteral("absent"));
                                     f.findNextClick();
                                 },
                                 [](Form14& f) { f.exitClick(); }});
    EXPECT_TRUE(none.sawNoMoreMatches);
    ASSERT_EQ(none.barAtShowing.size(), 2u);
    EXPECT_EQ(none.barAtShowing[1], bar);
}

// ---------------------------------------------------------------------------
// A story break whose title wraps is one bar and blank lines

TEST_F(EngineWindowTest, AWrappedStoryBreakTitleLeavesItsFurtherLinesBlank)
{
    QString title = QStringLiteral("^---- CITY BUDGET");
    for (int i = 0; i < 12; ++i)
        title += QStringLiteral(" HEARINGS");
    // A forced line break inside the paragraph ends the title: what follows
    // it is text.
    const QString forced = QStringLiteral("Forced");
    DisplayEngine& e =
        ready(QStringLiteral("Before\n") + title + QChar::LineSeparator + forced + QStringLiteral("\nAfter"));
    const Preparation& p = preparation();
    const int breakStart = int(rtb1->Text().indexOf(title));
    const int breakEnd = breakStart + int(title.size());
    const int forcedStart = int(rtb1->Text().indexOf(forced));
    std::vector<int> breakLines; // 1-based
    int forcedLine = 0, afterLine = 0;
    for (int i = 0; i < e.setup.ScriptLineCount; ++i) {
        const int s = p.line(i).start;
        if (s >= breakStart && s < breakEnd)
            breakLines.push_back(i + 1);
        else if (s == forcedStart)
            forcedLine = i + 1;
        else if (s > forcedStart)
            afterLine = i + 1;
    }
    ASSERT_GE(breakLines.size(), 2u) << "the title must wrap on the display";
    ASSERT_GT(forcedLine, 0);
    ASSERT_GT(afterLine, 0);

    const QRgb back = e.linePicture.LineImageBackColor.rgb() | 0xFF000000u;
    auto drawn = [&](int L) {
        e.RenderLine(L);
        return coloursOf(e.Picture2->image());
    };
    EXPECT_GT(drawn(breakLines.front()).size(), 1u) << "the first line holds the bar";
    for (size_t k = 1; k < breakLines.size(); ++k)
        EXPECT_EQ(drawn(breakLines[k]), std::set<QRgb>{back}) << "wrapped line " << k << " of the break";
    EXPECT_GT(drawn(forcedLine).size(), 1u) << "a forced line break ends the title";
    EXPECT_GT(drawn(afterLine).size(), 1u) << "the next paragraph is text again";
}

// ---------------------------------------------------------------------------
// Text smoothing follows the appearance switches

TEST(LineSmoothing, GlyphEdgesFollowTheSwitch)
{
    struct Case {
        int pixelSize;
        bool smooth;
    };
    // Below and above the size from which the renderer keeps its own glyphs.
    const Case cases[] = {{20, true}, {20, false}, {120, true}, {120, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelSize << " px, smooth " << c.smooth);
        QTextDocument doc;
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(c.pixelSize);
        doc.setDefaultFont(f);
        doc.setPlainText(QStringLiteral("Crisp Oval Wag"));
        QImage img(1400, c.pixelSize * 2, QImage::Format_RGB32);
        img.fill(Qt::black);
        platform::LineRenderer r;
        platform::LineRenderOptions o;
        o.smoothText = c.smooth;
        // The foreground of the document's default text is black: draw white.
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat white;
        white.setForeground(Qt::white);
        all.mergeCharFormat(white);
        r.render(img, &doc, 0, doc.characterCount() - 1, o);
        const std::set<QRgb> colours = coloursOf(img);
        if (c.smooth)
            EXPECT_GT(colours.size(), 2u);
        else
            EXPECT_EQ(colours, (std::set<QRgb>{0xFF000000u, 0xFFFFFFFFu}));
    }
}

TEST_F(EngineWindowTest, ARunWithFontSmoothingOffDrawsCrispLines)
{
    DisplayEngine& e = ready(QStringLiteral("Crisp words\nOn a line"));
    const QColor text = rtb1->charColor(0);
    core::run().Appearance.FontSmoothing = false;
    e.RenderLine(1);
    const std::set<QRgb> colours = coloursOf(e.Picture2->image());
    EXPECT_EQ(colours,
              (std::set<QRgb>{e.linePicture.LineImageBackColor.rgb() | 0xFF000000u, text.rgb() | 0xFF000000u}));
    core::run().Appearance.FontSmoothing = true;
    e.RenderLine(1);
    EXPECT_GT(coloursOf(e.Picture2->image()).size(), 2u);
}

// ---------------------------------------------------------------------------
// Speed values at load

TEST(SpeedAtLoad, FullRangeKeepsStandingSpeeds)
{
    struct Case {
        int fullRange;
        double stored, atLoad;
    };
    const Case cases[] = {
        {1, 200, 55},  {1, 127, 127}, {1, 243, 12}, {1, 244, 244}, {1, 250, 250},
        {1, 255, 255}, {1, 300, 0},   {1, -5, 0},   {0, 250, 250}, {0, 300, 255},
    };
    for (const Case& c : cases) {
        core::resetSettings();
        core::settings().FullRangeSpeedControl = c.fullRange;
        core::settings().ScrollSpeed = c.stored;
        DisplayEngine e;
        e.InitSpeedValues();
        EXPECT_EQ(double(core::settings().ScrollSpeed), c.atLoad) << c.fullRange << " " << c.stored;
    }
}

// ---------------------------------------------------------------------------
// The remaining clock

TEST(RemainingClock, CountsStepsAndShowsHours)
{
    struct Case {
        int rows;
        double stepSeconds;
        int rowsPerStep;
        const char* text;
    };
    const Case cases[] = {
        {250, 1.0, 2, "02:05"},                                           // turbo: two rows a step
        {251, 1.0, 2, "02:06"},                                           // the last half step is a step
        {125, 1.0, 1, "02:05"},          {3600 + 125, 1.0, 1, "1:02:05"}, // hours shown
        {2 * 36000, 1.0, 2, "10:00:00"}, {-4, 1.0, 1, "00:00"},
        {100, 0.0, 2, "00:00"}, // no step measured yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemainingText(c.rows, c.stepSeconds, c.rowsPerStep), QString::fromLatin1(c.text)) << c.rows;
}

namespace {
class EngineRunTest : public dtest::RunFixture {};
} // namespace

// In turbo the run's own clock counts two rows a step.
TEST_F(EngineRunTest, TurboRemainingClockCountsTwoRowsAStep)
{
    makeScript(400, 100); // 40,000 rows
    core::settings().ScrollStepPixels = 2;
    startForward(0);
    QString timeText;
    int rowsLeft = -1;
    double stepSeconds = 0;
    int cycles = 0;
    onPump = [&] {
        // The text is worked out at duty 75; from the second cycle on a step
        // time has been measured.
        if (e.stats.StepCounter == 75 && e.clocks.TimeText != timeText && e.stats.StepSeconds > 0) {
            timeText = e.clocks.TimeText;
            rowsLeft = display::preparation().RowMapLastRow - core::run().ScrollRow;
            stepSeconds = e.stats.StepSeconds;
            ++cycles;
        }
        if (cycles >= 1 && e.stats.StepCounter > 80)
            core::run().DisplayCommand = 1;
    };
    display::RunLoop(e);
    ASSERT_GT(rowsLeft, 0);
    EXPECT_EQ(timeText, RemainingText(rowsLeft, stepSeconds, 2));
    EXPECT_NE(timeText, RemainingText(rowsLeft, stepSeconds, 1)) << "the steps must be told apart from rows";
}

// ---------------------------------------------------------------------------
// Full screen

TEST_F(EngineRunTest, FullScreenWithAMouseControllerHidesThePointer)
{
    makeScript(50, 20);
    for (int type : {int(core::TriggerController), int(core::RfWirelessController)}) {
        SCOPED_TRACE(type);
        core::settings().ControllerType = type;
        core::settings().FullScreenDisplay = 0;
        e.setup.TriggerOrWirelessController = 1;
        e.Picture1->unsetCursor();
        SendKey(e, vk::F10);
        ASSERT_EQ(double(core::settings().FullScreenDisplay), 1);
        EXPECT_TRUE(drawsNothing(e.Picture1->cursor())) << "shape " << e.Picture1->cursor().shape();
        SendKey(e, vk::F10);
    }
    core::ReleaseCursor();
}

// A second F10 that arrives while the first still pumps runs after it, not
// inside it: two toggles end where they began, whichever way the first went.
TEST_F(EngineRunTest, AQuickSecondF10RunsAfterTheFirst)
{
    makeScript(50, 20);
    e.Picture1->move(100, 50);
    e.Picture3->move(60, 50);
    for (bool startFull : {false, true}) {
        SCOPED_TRACE(startFull);
        core::settings().FullScreenDisplay = 0;
        if (startFull)
            SendKey(e, vk::F10);
        const QPoint text = e.Picture1->pos();
        const QPoint cue = e.Picture3->pos();
        const double state = double(core::settings().FullScreenDisplay);
        bool sent = false;
        onPump = [&] {
            if (!sent) {
                sent = true;
                SendKey(e, vk::F10);
            }
        };
        SendKey(e, vk::F10);
        onPump = nullptr;
        ASSERT_TRUE(sent);
        EXPECT_EQ(double(core::settings().FullScreenDisplay), state);
        EXPECT_EQ(e.Picture1->pos(), text);
        EXPECT_EQ(e.Picture3->pos(), cue);
        EXPECT_EQ(e.VScroll1->isHidden(), startFull);
        if (startFull)
            SendKey(e, vk::F10);
        EXPECT_EQ(e.Picture1->pos(), QPoint(100, 50));
    }
}

// ---------------------------------------------------------------------------
// Screens that are not 96 dpi at a pixel ratio of 1 (child processes)

namespace {

// The run values a program start gives from the primary screen.
void screenValuesFromQt()
{
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    core::run().ScreenWidthPx = float(g.width());
    core::run().ScreenHeightPx = float(g.height());
}

class ScreenChildTest : public dtest::DisplayWindowFixture {
protected:
    void SetUp() override
    {
        DisplayWindowFixture::SetUp();
        if (!testsupport::isChild())
            GTEST_SKIP() << "runs only as the child of its parent test";
        platform::Cursor::setPositionHooks([] { return QPoint(); }, [](const QPoint&) {});
        screenValuesFromQt();
        rtb1.setObjectName(QStringLiteral("rtb1"));
        // The editor as wide on this screen as a 640-pixel one on 1920.
        const double scale = core::run().ScreenWidthPx / 1920.0;
        core::run().LayoutScaleX = 3.0 * scale;
        rtb1.resize(int(640 * scale), 400);
        rtb1.setText(QStringLiteral("One\nTwo\nThree"));
    }
    void TearDown() override
    {
        core::ReleaseCursor();
        platform::Cursor::setPositionHooks({}, {});
        DisplayWindowFixture::TearDown();
    }
    platform::RichTextBox rtb1;
};

void runChild(const char* filter, const QString& platform, const QStringList& env = {})
{
    QString out;
    EXPECT_EQ(testsupport::runSelfInChild(QString::fromLatin1(filter), platform, &out, env), 0) << out.toStdString();
}

} // namespace

TEST_F(ScreenChildTest, ChildConfinesToTheTextAreaAt144Dpi)
{
    ASSERT_EQ(platform::Screens::twipsPerPixelX(), 10);
    core::settings().DisplayConfiguration = 0;
    core::settings().ControllerType = int(core::TriggerController);
    Form4 w;
    ASSERT_TRUE(w.SetUp());
    w.PreparationPass();
    w.Placement();
    const ScrollSurface* area = w.engine.Picture1;
    EXPECT_EQ(platform::Cursor::confinement(), QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
    EXPECT_TRUE(drawsNothing(area->cursor()));
}

TEST(ScreenChild, CursorConfinementAt144Dpi)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    QTemporaryDir dir;
    runChild("ScreenChildTest.ChildConfinesToTheTextAreaAt144Dpi",
             testsupport::offscreenPlatformWithScreens(dir.path(), {{0, 0, 1920, 1080}}),
             {QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0"), QStringLiteral("QT_FONT_DPI=144")});
}

TEST_F(ScreenChildTest, ChildPlacesWindowsOnLogicalPixels)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ASSERT_EQ(screens[0]->devicePixelRatio(), 2.0);
    ASSERT_EQ(screens[0]->geometry(), QRect(0, 0, 960, 540));
    core::settings().DisplayConfiguration = 3; // talent window on monitor 2
    core::settings().ControllerType = int(core::TriggerController);
    Form4 w;
    ASSERT_TRUE(w.SetUp());
    w.PreparationPass();
    w.Placement();
    EXPECT_EQ(w.geometry(), screens[0]->geometry());
    const QRect area = w.engine.Picture1->geometry();
    EXPECT_TRUE(w.rect().contains(area)) << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    EXPECT_EQ(area.height(), 540 - 36);
    ASSERT_NE(w.engine.talent, nullptr);
    EXPECT_EQ(w.engine.talent->geometry(), screens[1]->geometry());
    const QRect talentArea = w.engine.talent->Picture1->geometry();
    EXPECT_TRUE(w.engine.talent->rect().contains(talentArea))
        << talentArea.x() << "," << talentArea.y() << " " << talentArea.width() << "x" << talentArea.height();
    EXPECT_EQ(platform::Cursor::confinement(),
              QRect(w.engine.Picture1->mapToGlobal(QPoint(0, 0)), w.engine.Picture1->size()));
    w.EndOfRun();
}

TEST(ScreenChild, PlacementAtScaleFactor2)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    QTemporaryDir dir;
    runChild("ScreenChildTest.ChildPlacesWindowsOnLogicalPixels",
             testsupport::offscreenPlatformWithScreens(dir.path(), {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}),
             {QStringLiteral("QT_SCALE_FACTOR=2")});
}
