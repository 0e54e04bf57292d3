#include "platform/TextRendering.h"

namespace platform {

void configureTextRendering()
{
    // Deliberately leaves Qt's glyph cache limit (QT_MAX_CACHED_GLYPH_SIZE)
    // alone: with Qt 6.4's raster engine, glyphs cached above the default
    // 64 pixels are not drawn at all, so prompter-sized text came out blank.
    // A value the user sets in the environment still applies.
}

} // namespace platform
