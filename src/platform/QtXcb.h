#pragma once

struct xcb_connection_t;

namespace platform {

// Qt's own connection to the X server, for the few things drawn or set on
// the server directly; null when the program does not run on X (or was not
// built for it) or the connection has failed.
xcb_connection_t* qtXcbConnection();

} // namespace platform
