#pragma once

namespace platform {

// Qt's text layout keeps positions in 26.6 fixed point in a 32-bit int: no
// laid-out y can pass 2^25 device pixels; past it positions wrap negative.
inline constexpr long long kLayoutFixedPointLimit = 1LL << 25;

// The tallest text, in pixels of the display copy's layout (the display's
// width, no zoom), that a display can prepare and show whole. A run order
// is joined only up to this height; a text-size step that would pass it is
// refused.
inline constexpr long long kDisplayMaxTextHeight = kLayoutFixedPointLimit - (1LL << 20);

} // namespace platform
