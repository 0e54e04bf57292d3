#pragma once
// What the X server holds for its clients, asked through its X-Resource
// extension on a connection of the caller's (the libxcb binding of the
// extension is not installed: the two requests are sent as they stand in
// the protocol).
#include <cstdint>
#include <cstdlib>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace testsupport {

namespace detail {

inline xcb_extension_t& resourceExtension()
{
    static xcb_extension_t ext = {"X-Resource", 0};
    return ext;
}

// Sends X-Resource request `minor` with `xid` as its body (or none when
// withXid is false) and returns the reply, or null.
inline void* resourceReply(xcb_connection_t* c, uint8_t minor, bool withXid, uint32_t xid)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &resourceExtension());
    if (!ext || !ext->present)
        return nullptr;
    struct {
        uint8_t major, minor;
        uint16_t length;
        uint32_t xid;
    } request{0, minor, 0, xid};
    const xcb_protocol_request_t protocol{1, &resourceExtension(), minor, 0};
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = withXid ? 8 : 4;
    const unsigned sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(c, sequence, &error);
    free(error);
    return reply;
}

} // namespace detail

// How many clients are connected to the server; -1 when it cannot say.
inline int serverClientCount(xcb_connection_t* c)
{
    auto* reply = static_cast<uint8_t*>(detail::resourceReply(c, 1, false, 0)); // QueryClients
    if (!reply)
        return -1;
    const auto count = *reinterpret_cast<const uint32_t*>(reply + 8);
    free(reply);
    return int(count);
}

// The bytes of the pixmaps the server holds for the client that owns
// resource `xid`; -1 when it cannot say.
inline int64_t serverPixmapBytes(xcb_connection_t* c, uint32_t xid)
{
    auto* reply = static_cast<uint8_t*>(detail::resourceReply(c, 3, true, xid)); // QueryClientPixmapBytes
    if (!reply)
        return -1;
    const uint32_t low = *reinterpret_cast<const uint32_t*>(reply + 8);
    const uint32_t high = *reinterpret_cast<const uint32_t*>(reply + 12);
    free(reply);
    return int64_t(low) | (int64_t(high) << 32);
}

} // namespace testsupport
