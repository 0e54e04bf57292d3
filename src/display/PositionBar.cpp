/*
 * Moves the position bar for bookmark jumps. Each jump reads the prepared marker list, finds the
 * bar's line through findline, and picks the nearest marker at least two lines away in the chosen
 * direction, then redraws from it.
 */
#include "display/PositionBar.h"

#include "core/RunValues.h"
#include "display/ControllerInput.h"
#include "display/DisplayEngine.h"
#include "platform/Controls.h"

namespace display {

void SetPositionBarAndRedraw(DisplayEngine& e, int value)
{
    e.SetPositionBarSilently(value);
    e.RedrawFromPositionBar();
}

bool JumpToNextBookmark(DisplayEngine& e)
{
    const Preparation& p = preparation();
    if (p.MarkerCount <= 0)
        return false;
    findline(e);
    // Example: NeighbourLine 40 with markers 10, 41, 42, 60 gives bound 42, so 41 is skipped and
    // the bar lands on 42.
    const int bound = e.scroll.NeighbourLine() + 2;
    for (int i = 0; i < p.MarkerCount; ++i) {
        if (p.marker(i) >= bound) {
            SetPositionBarAndRedraw(e, p.marker(i));
            return true;
        }
    }
    return false;
}

bool JumpToPreviousBookmark(DisplayEngine& e)
{
    const Preparation& p = preparation();
    if (p.MarkerCount <= 0)
        return false;
    findline(e);
    const int bound = e.scroll.NeighbourLine() - 2;
    for (int i = p.MarkerCount - 1; i >= 0; --i) {
        if (p.marker(i) <= bound) {
            SetPositionBarAndRedraw(e, p.marker(i));
            return true;
        }
    }
    // No earlier marker: the bar goes to its minimum (0 without a bar), and the jump still counts
    // as made.
    SetPositionBarAndRedraw(e, e.VScroll1 ? e.VScroll1->Min() : 0);
    return true;
}

bool ServeBookmarkJump(DisplayEngine& e, bool waiting)
{
    core::RunValues& rv = core::run();
    const int request = rv.BookmarkJumpRequest;
    if (request == 0)
        return false;
    // The request is cleared first, so it is served once even when there are no markers.
    rv.BookmarkJumpRequest = 0;
    if (preparation().MarkerCount <= 0) {
        if (waiting && request == 2)
            SetPositionBarAndRedraw(e, e.VScroll1 ? e.VScroll1->Min() : 0);
        return false;
    }
    if (request == 1)
        JumpToNextBookmark(e);
    else
        JumpToPreviousBookmark(e);
    return true;
}

} // namespace display
