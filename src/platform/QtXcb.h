#pragma once

#include <QByteArray>

struct xcb_connection_t;

namespace platform {

// Qt's own connection to the X server, for the few things drawn or set on
// the server directly; null when the program does not run on X (or was not
// built for it) or the connection has failed.
xcb_connection_t* qtXcbConnection();

// The display name of the X server Qt's connection goes to, for opening a
// connection of our own to the same server (Qt may have been told another
// server than $DISPLAY names, with -display); empty when Qt does not say.
QByteArray qtXcbDisplayName();

} // namespace platform
