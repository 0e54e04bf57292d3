#pragma once

namespace display {

class DisplayEngine;

// Moves the position bar to `value` with its change handling held back, then
// redraws the text area from that line (every jump of the display ends so).
// A value the bar refuses leaves it where it was; the redraw runs anyway.
void SetPositionBarAndRedraw(DisplayEngine& e, int value);

// Bookmark jumps around the bar's line (findline's NeighbourLine):
// next: the first marked line at or after NeighbourLine + 2; returns false
// (nothing moves) when there is none. previous: the last marked line at or
// before NeighbourLine - 2, or line 0 when there is none. Both do nothing and
// return false without marked lines.
bool JumpToNextBookmark(DisplayEngine& e);
bool JumpToPreviousBookmark(DisplayEngine& e);

// Carries out a pending BookmarkJumpRequest (clearing it). Returns true when
// the request was served with marked lines present. While the display waits
// (paused or ready) a previous-bookmark jump in a script without marks goes
// to line 0 (`waiting`); between running steps it does nothing.
bool ServeBookmarkJump(DisplayEngine& e, bool waiting = false);

} // namespace display
