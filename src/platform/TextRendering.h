#pragma once

namespace platform {

// The largest font size, in points, any text is given: the word processors'
// own limit (1638 pt, the half-point sizes RTF carries). A larger size from
// a file or the settings is drawn at this size.
constexpr double kMaxFontPointSize = 1638;

// Prompter text is drawn at well over 100 pixels a glyph. Qt's raster engine
// caches glyph images only up to 64 pixels and draws anything larger as a
// path every time. Raising that limit would make a line far cheaper, but on
// Qt 6.4 glyphs cached above 64 pixels are not drawn at all, so the limit is
// left as it is (see TextRendering.cpp); LineRenderer keeps its own images of
// glyphs that size instead. Call before the first text is drawn (main() calls
// it before creating the application).
void configureTextRendering();

} // namespace platform
