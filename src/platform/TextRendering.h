#pragma once

namespace platform {

// Prompter text is drawn at well over 100 pixels a glyph. Qt's raster engine
// caches glyph images only up to 64 pixels and draws anything larger as a
// path every time, which makes one prompter line cost milliseconds instead of
// microseconds. Raise that limit for this process. Call before the first text
// is drawn (main() calls it before creating the application); a value the
// user set in the environment is kept.
void configureTextRendering();

} // namespace platform
