#include "platform/TextRendering.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void configureTextRendering()
{
    if (qEnvironmentVariableIsEmpty("QT_MAX_CACHED_GLYPH_SIZE"))
        qputenv("QT_MAX_CACHED_GLYPH_SIZE", QByteArray("1024"));
}

} // namespace platform
