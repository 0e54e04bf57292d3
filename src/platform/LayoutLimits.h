#pragma once

namespace platform {

// How tall a text Qt's layout can take, measured on Qt 6.4 with documents of
// one-letter paragraphs (heights in device pixels: after the zoom, which
// lays the text out for a device of 96 dpi times the zoom):
//
// - Without a page height (as a text edit lays its document out), the
//   layout moves a line that would end below the page end (8,388,607 px,
//   INT_MAX / 256, less the bottom margin) to a next page that never comes:
//   it loops for ever. At zoom 4, 113,359 lines of 74 px (8,388,598 px with
//   the margins) are laid out, one line more never ends. A plain document
//   loops there at every zoom (1, 2, 3, 4, 8). A text edit lays out a piece
//   at a time and moves the page end along when a piece starts past it: with
//   one-line paragraphs it got through at zooms 1, 2, 3, 3.5, 4.5, 5 and 6
//   (at zoom 3 it looped again between 15.1 M and 32.5 M px) but not at 4
//   and 8; with paragraphs of 1,000 lines it looped at 9 M px at zooms 2
//   and 3, with paragraphs of 20,000 lines at zoom 1 too. So the height
//   alone decides only below this limit; above it the zoom, the paragraph
//   heights and where the pieces end decide. A page height does not help
//   a text edit: at zoom 4 it looped at 8.9 M px with one as well.
// - A plain document with a page height moves on to the next page instead;
//   a text on the first page is laid out exactly as without one.
// - Positions are 26.6 fixed point in a 32-bit int: no y reaches 2^25 px;
//   past it they wrap negative.
inline constexpr long long kLayoutPageLimit = 8'388'607;
inline constexpr long long kLayoutFixedPointLimit = 1LL << 25;

// The tallest text, in pixels of the display copy's layout (the display's
// width, no zoom), that a display can prepare and show whole. A text-size
// step that would pass it is refused. It stands on the wrap: a text edit at
// zoom 1 got to 33 M px with paragraphs of up to 1,000 lines, but one with
// paragraphs of 20,000 lines looped at 9 M (see above).
inline constexpr long long kDisplayMaxTextHeight = kLayoutFixedPointLimit - (1LL << 20);

} // namespace platform
