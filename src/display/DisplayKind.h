#pragma once

namespace display {

// The display kinds a display hands the preparation (PreparingDisplayKind):
// the four editor-script displays, and their run-order twins 10 higher.
enum DisplayKind : int {
    StandardDisplay = 1,
    MirroredDisplay = 2,
    TimedDisplay = 3,
    TimedMirroredDisplay = 4,
    RunOrderKindOffset = 10,
};

// The editor-script kind of a kind (a run-order kind less its offset).
constexpr int baseKind(int kind) { return kind > RunOrderKindOffset ? kind - RunOrderKindOffset : kind; }
constexpr bool kindIsRunOrder(int kind) { return kind > RunOrderKindOffset; }
constexpr bool kindIsMirrored(int kind)
{
    return baseKind(kind) == MirroredDisplay || baseKind(kind) == TimedMirroredDisplay;
}
constexpr bool kindIsTimed(int kind)
{
    return baseKind(kind) == TimedDisplay || baseKind(kind) == TimedMirroredDisplay;
}
// The timed kinds' row table begins with a blank screen (the lead-in), so
// the text rises into view from the bottom edge.
constexpr bool kindHasLeadIn(int kind) { return kindIsTimed(kind); }

} // namespace display
