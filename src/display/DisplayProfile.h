#pragma once
#include <QPoint>

namespace display {

// What differs between the eight display windows. The engine reads it; the
// window shell fills it (forKind gives a kind's defaults).
struct DisplayProfile {
    int kind = 1;        // PreparingDisplayKind: 1-4 editor script, 11-14 run order
    bool leadIn = false; // timed kinds: the row table starts with a blank screen
    bool timed = false;  // paced by the run time instead of the speed
    // The operator's own screen reads mirrored: every strip of text is copied
    // mirrored into the text area (the self-copies that scroll it stay
    // plain), the cue arrow points left from a strip on the right, and the
    // speed bar runs from slow on the left to fast on the right.
    bool mirrored = false;
    bool runOrder = false;    // returns to the run order instead of the editor
    bool textSizeKeys = true; // ] and [ change the text size during the run
    bool bookmarkKey = true;  // B adds a bookmark
    // The text area's mouse: a drag with a button other than the left one
    // turns the direction only on the standard display; and leaving full
    // screen with the RF remote keeps the controller's layout on the
    // mirrored one (Exit and the arrow spinner hidden, the pointer invisible
    // and held inside the text area) where the standard display shows both
    // and the default pointer again.
    bool dragTurnsDirection = true;
    bool remoteKeepsControllerLayout = false;
    // The pointer serves the controller: the text area gets the controller's
    // (invisible) pointer when one is set, and the trigger and the RF remote
    // also hold the pointer inside the text area and drive the speed with
    // it, with Exit and the arrow spinner hidden. The timed displays do no
    // pointer set-up at all: the ordinary arrow, never held, both controls
    // kept, and nothing to release at the end.
    bool controllerPointer = true;
    static DisplayProfile forKind(int kind);

    // Full screen moves the text area and the cue strip by this much.
    QPoint fullScreenShift() const { return {mirrored ? -10 : 10, 20}; }

    // ---- the speed bar (Picture6, 347 x 34) and its thumb (Image1) ----
    // The mirrored bar is the standard one reflected about its middle.
    enum class BarZone { Run, Pause, Speed, Nothing };
    // What a press at x of the bar does.
    BarZone barZone(int x) const;
    // The speed of a press or drag at x in the speed zone (not yet limited
    // to 0..255).
    double barSpeed(int x) const;
    // x of a drag, kept inside the bar's speed zone.
    int barDragX(int x) const;
    // The thumb's left edge for a speed.
    double thumbLeft(double speed) const;
    // The thumb's range of left edges, and the speed at a left edge.
    int thumbMinLeft() const { return mirrored ? 23 : 94; }
    int thumbMaxLeft() const { return mirrored ? 244 : 315; }
    double thumbSpeed(int left) const;
};

} // namespace display
