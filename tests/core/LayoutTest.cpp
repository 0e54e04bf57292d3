/*
 * Checks computeMainWindowLayout, which turns two scale factors and a few measured sizes into a
 * named rectangle for each main-window control, together with the helpers that make those factors
 * and the font factor. Each test fills a LayoutInput, computes once and looks rectangles up by
 * control name. At 640 by 480 both factors are 1 and every listed rectangle is checked; larger
 * screens are checked on a few controls and on the edges that must still line up after rounding.
 */
#include "core/Layout.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

using core::LayoutInput;
using core::LayoutRect;

namespace {

struct Expect {
    const char* name;
    double l, t, w, h;
};

// ASSERT_NE ends only this helper on a missing name, so later names go unchecked while the test
// goes on; EXPECT_DOUBLE_EQ compares to within four units in the last place.
void checkAll(const core::LayoutResult& r, const std::vector<Expect>& want)
{
    for (const Expect& e : want) {
        SCOPED_TRACE(e.name);
        auto it = r.find(QString::fromLatin1(e.name));
        ASSERT_NE(it, r.end());
        EXPECT_DOUBLE_EQ(it->second.left, e.l);
        EXPECT_DOUBLE_EQ(it->second.top, e.t);
        EXPECT_DOUBLE_EQ(it->second.width, e.w);
        EXPECT_DOUBLE_EQ(it->second.height, e.h);
    }
}

} // namespace

// At 640 x 480 both factors are 1: every control stands on its design-grid place.
TEST(MainWindowLayout, DesignGridAt640x480)
{
    LayoutInput in;
    in.scaleX = core::layoutScaleXFor(640);
    in.scaleY = core::layoutScaleYFor(480);
    ASSERT_DOUBLE_EQ(in.scaleY, 1.0);
    in.screenWidthPx = 640;
    // Combo2's expected width is this text width plus 25, 39 in all, and its height is
    // combo2Height.
    in.combo2TextWidth = 14;
    in.combo2Height = 21;
    const auto r = core::computeMainWindowLayout(in);
    checkAll(r, {
                    {"Frame1", -50, 0, 740, 2},
                    {"SC1", 11, 20, 17, 19},
                    {"SC2", 29, 20, 17, 19},
                    {"SC8", 137, 20, 17, 19},
                    {"TC1", 11, 59, 17, 19},
                    {"TC8", 137, 59, 17, 19},
                    {"TB1", 11, 98, 17, 19},
                    {"TB8", 137, 98, 17, 19},
                    {"ShortCutsButton", 16, 127, 129, 28},
                    {"FindButton", 16, 160, 129, 28},
                    {"ReplaceButton", 16, 188, 129, 28},
                    {"Spelling", 16, 222, 129, 28},
                    {"PrintButton", 16, 254, 129, 28},
                    {"SetupButton", 16, 282, 129, 28},
                    {"RunOrderButton", 8, 392, 80, 33},
                    {"StartButton", 88, 392, 60, 33},
                    {"LoadText", 496, 8, 90, 32},
                    {"SaveText", 496, 40, 121, 32},
                    {"RecentFiles", 586, 8, 31, 32},
                    {"ClearText", 496, 72, 121, 32},
                    {"InsertBookMark", 527, 104, 90, 32},
                    {"BookMarkUp", 496, 104, 31, 16},
                    {"BookMarkDown", 496, 120, 31, 16},
                    {"SectionBreak", 496, 136, 121, 32},
                    {"StoryBreak", 496, 168, 121, 32},
                    {"Undo", 496, 200, 60, 32},
                    {"Redo", 556, 200, 61, 32},
                    {"SelectAll", 496, 232, 121, 32},
                    {"Cut", 506, 266, 33, 32},
                    {"Copy", 539, 266, 33, 32},
                    {"Paste", 572, 266, 33, 32},
                    {"BoldButton", 493, 326, 32, 29},
                    {"ItalicButton", 525, 326, 32, 29},
                    {"UnderLineButton", 557, 326, 32, 29},
                    {"StrikeThruButton", 589, 326, 32, 29},
                    {"LeftAlign", 493, 357, 21, 29},
                    {"Centered", 514, 357, 22, 29},
                    {"RightAlign", 536, 357, 21, 29},
                    {"AllCaps", 557, 357, 32, 29},
                    {"AllLC", 589, 357, 32, 29},
                    {"ExitButton", 493, 392, 129, 33},
                    {"Combo2", 612, 300, 14 + 25, 21},
                    {"Combo1", 486, 300, 123, 21},
                    {"HScroll1", 160, 408, 321, 17},
                    {"Label13", 15, 3, 132, 21},
                    {"Label11", 15, 42, 132, 23},
                    {"Label20", 16, 81, 132, 23},
                    {"Label14", 160, 394, 25, 17},
                    {"Label12", 252, 394, 137, 13},
                    {"Label15", 456, 394, 25, 17},
                    {"Label17", 16, 315, 129, 17},
                    {"Label6", 16, 331, 89, 65},
                    {"Label18", 104, 331, 57, 65},
                    {"rtb1", 160, 8, 320, 378},
                });
    // The result has one entry for each name in the layout order, including controls such as SC3
    // to SC7 that are not checked above.
    EXPECT_EQ(r.size(), core::mainWindowLayoutOrder().size());
}

// At 1024 x 768 the rounding of each control carries into its neighbours.
TEST(MainWindowLayout, ChainedRoundingAt1024x768)
{
    LayoutInput in;
    in.scaleX = core::layoutScaleXFor(1024);
    in.scaleY = core::layoutScaleYFor(768);
    EXPECT_NEAR(in.scaleX, 1.6, 1e-12);
    EXPECT_NEAR(in.scaleY, 1.66, 1e-7);
    in.screenWidthPx = 1024;
    // rtb1 traces as left 160 × 1.6 = 256, top 8 × 1.66 = 13.28 to 13, width 320 × 1.6 = 512 and
    // height 378 × 1.66 = 627.48 to 627.
    const auto r = core::computeMainWindowLayout(in);
    checkAll(r, {{"SC1", 17, 33, 27, 31},
                 {"SC8", 213, 33, 27, 31},
                 {"rtb1", 256, 13, 512, 627},
                 {"ExitButton", 788, 650, 206, 54}});
    // Spelling keeps the unrounded 6 grid rows below ReplaceButton.
    const LayoutRect& rep = r.at("ReplaceButton");
    // On the grid, Spelling's top at 222 is 6 below ReplaceButton's bottom at 188 + 28 = 216;
    // scaled, the gap is 6 × 1.66 = 9.96 with no rounding.
    EXPECT_NEAR(r.at("Spelling").top - rep.bottom(), 9.96, 1e-6);
    // The bookmark arrows split SaveText's height; InsertBookMark is flush right.
    const LayoutRect& save = r.at("SaveText");
    // On the grid the two arrows are 16 + 16 = 32 high, the height of InsertBookMark.
    EXPECT_EQ(r.at("BookMarkUp").height + r.at("BookMarkDown").height, r.at("InsertBookMark").height);
    // On the grid both right edges are at 527 + 90 = 496 + 121 = 617. Redo (556 + 61) and
    // StoryBreak end there too, and Combo1 ends at 486 + 123 = 609, three short of Combo2 at 612.
    EXPECT_EQ(r.at("InsertBookMark").right(), save.right());
    EXPECT_EQ(r.at("Redo").right(), r.at("StoryBreak").right());
    EXPECT_EQ(r.at("Combo1").right() + 3, r.at("Combo2").left);
}

TEST(MainWindowLayout, BookmarkArrowsSplitOddHeight)
{
    // A SaveText height of 53 (Y(32) at LayoutScaleY 1.66..1.68) gives 26 and 27.
    LayoutInput in;
    in.scaleX = 1.6;
    in.scaleY = 1.67;
    const auto r = core::computeMainWindowLayout(in);
    // 32 × 1.67 = 53.44 rounds to 53; the odd pixel goes to the lower arrow, 26 above and 27
    // below.
    ASSERT_EQ(r.at("SaveText").height, 53);
    EXPECT_EQ(r.at("BookMarkUp").height, 26);
    EXPECT_EQ(r.at("BookMarkDown").height, 27);
}

TEST(MainWindowLayout, ScalesAndFontFactor)
{
    struct Case {
        float w, h;
        double sx, sy;
    };
    // The horizontal factor is width over 640: 1920 gives 3.0, 1366 gives 2.134375 and 800 gives
    // 1.25.
    for (const Case& c : {Case{1920, 1080, 3.0, 2.375}, Case{1366, 768, 2.134375, 1.66}, Case{800, 600, 1.25, 1.275}}) {
        SCOPED_TRACE(c.w);
        EXPECT_NEAR(core::layoutScaleXFor(c.w), c.sx, 1e-9);
        EXPECT_NEAR(core::layoutScaleYFor(c.h), c.sy, 1e-6);
    }
    // The smaller factor wins; the twips factor keeps pixel size at 120 dpi.
    EXPECT_NEAR(core::mainWindowFontFactor(1.6, 1.66, 15, 15) * 12, 19.2, 1e-9);
    EXPECT_NEAR(core::mainWindowFontFactor(3.0, 2.375, 15, 15) * 12, 28.5, 1e-9);
    EXPECT_NEAR(core::mainWindowFontFactor(1.6, 1.66, 12, 12), 1.6 * 0.8, 1e-9);
    // Editor zoom: LayoutScaleX x 10, halves to even.
    EXPECT_EQ(platform::roundHalfEven(3.0 * 10), 30);
    // 21.34375 rounds to 21, and 12.5, exactly half, goes to the even 12.
    EXPECT_EQ(platform::roundHalfEven(2.134375 * 10), 21);
    EXPECT_EQ(platform::roundHalfEven(1.25 * 10), 12);
}
