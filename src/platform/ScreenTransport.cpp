#include "platform/ScreenTransport.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void configureScreenTransport()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace platform
