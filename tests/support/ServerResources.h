#pragma once
// What the X server holds for its clients, asked through its X-Resource
// extension on a connection of the caller's (the libxcb binding of the
// extension is not installed: the requests are sent as they stand in the
// protocol).
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <vector>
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

// Sends X-Resource request `minor` with the `words` of its body and returns
// the reply, or null.
inline uint8_t* resourceReply(xcb_connection_t* c, uint8_t minor, std::initializer_list<uint32_t> words)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &resourceExtension());
    if (!ext || !ext->present)
        return nullptr;
    std::vector<uint32_t> request{0}; // major, minor and length: xcb fills them
    request.insert(request.end(), words.begin(), words.end());
    const xcb_protocol_request_t protocol{1, &resourceExtension(), minor, 0};
    iovec parts[3];
    parts[2].iov_base = request.data();
    parts[2].iov_len = request.size() * 4;
    const unsigned sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(c, sequence, &error);
    free(error);
    return static_cast<uint8_t*>(reply);
}

inline uint32_t word(const uint8_t* at) { return *reinterpret_cast<const uint32_t*>(at); }

} // namespace detail

// How many clients are connected to the server; -1 when it cannot say.
inline int serverClientCount(xcb_connection_t* c)
{
    uint8_t* reply = detail::resourceReply(c, 1, {}); // QueryClients
    if (!reply)
        return -1;
    const auto count = int(detail::word(reply + 8));
    free(reply);
    return count;
}

// The sizes in bytes of the pixmaps the server holds for the client that
// owns resource `xid`; nullopt when it cannot say.
inline std::optional<std::vector<uint32_t>> serverPixmapSizes(xcb_connection_t* c, uint32_t xid)
{
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 6, "PIXMAP"), nullptr);
    const uint32_t pixmap = atom ? atom->atom : 0;
    free(atom);
    // QueryResourceBytes of the client, one spec matching all its resources.
    uint8_t* reply = detail::resourceReply(c, 5, {xid, 1, 0, 0});
    if (!reply || pixmap == 0) {
        free(reply);
        return std::nullopt;
    }
    const size_t length = 32 + size_t(detail::word(reply + 4)) * 4;
    const uint32_t count = detail::word(reply + 8);
    std::vector<uint32_t> sizes;
    size_t at = 32;
    for (uint32_t i = 0; i < count && at + 24 <= length; ++i) {
        // resource, type, bytes, ref count, use count, cross references
        if (detail::word(reply + at + 4) == pixmap)
            sizes.push_back(detail::word(reply + at + 8));
        at += 24 + size_t(detail::word(reply + at + 20)) * 20;
    }
    free(reply);
    return sizes;
}

} // namespace testsupport
