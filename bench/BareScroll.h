#pragma once
// The least an X client can do to scroll a text area, as a yardstick for a
// prompter run's cost: one window of the text area's size, and each frame a
// move of its rows on the server (CopyArea) and one new band of rows
// (PutImage) at the bottom, nothing else: no toolkit, no copy of its own on
// the server, no look at whether the server keeps up.
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace benchsupport {

// Processor seconds of the process `pid` (user + system), or -1.
inline double processCpuSeconds(long long pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // The fields after the command's closing parenthesis; utime and stime
    // are the 14th and 15th of the line.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return -1;
    return (rest[11].toDouble() + rest[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Scrolls a w×h window at (x, y) on $DISPLAY by `rowsPerSecond` at 60 frames
// a second for a second of warming up and then `seconds` measured; prints
// "child cpu_pct", "child server_cpu_pct" and "child total_cpu_pct" (the X
// server's process is `serverPid`). Returns the process's exit code.
inline int bareScroll(int x, int y, int w, int h, double rowsPerSecond, double seconds, long long serverPid)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::printf("child failed: no X server\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t quiet[] = {0};
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, quiet);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    constexpr int kMaxBand = 8;
    std::vector<uint32_t> band(size_t(w) * kMaxBand);
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = (i * 2654435761u) & 0xffffffu;
    auto nowSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double frame = 1.0 / 60.0;
    const double t0 = nowSeconds();
    double cpu0 = -1, server0 = -1, wall0 = 0;
    long long done = 0;
    for (long long k = 1;; ++k) {
        const double at = t0 + double(k) * frame;
        timespec until{};
        until.tv_sec = time_t(at);
        until.tv_nsec = long((at - double(until.tv_sec)) * 1e9);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
        const double now = nowSeconds();
        if (cpu0 < 0 && now - t0 >= 1.0) {
            cpu0 = cpu();
            server0 = processCpuSeconds(serverPid);
            wall0 = now;
        }
        if (cpu0 >= 0 && now - wall0 >= seconds) {
            const double wall = now - wall0;
            const double own = (cpu() - cpu0) / wall * 100.0;
            const double server = (processCpuSeconds(serverPid) - server0) / wall * 100.0;
            std::printf("child cpu_pct %.3f\n", own);
            std::printf("child server_cpu_pct %.3f\n", server);
            std::printf("child total_cpu_pct %.3f\n", own + server);
            break;
        }
        const long long due = std::llround(std::floor(rowsPerSecond * (now - t0)));
        const int n = int(std::min<long long>(due - done, kMaxBand));
        done = due;
        if (n <= 0)
            continue;
        xcb_copy_area(c, window, window, gc, 0, int16_t(n), 0, 0, uint16_t(w), uint16_t(h - n));
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(w), uint16_t(n), 0, int16_t(h - n), 0,
                      screen->root_depth, uint32_t(band.size() / kMaxBand * size_t(n) * 4),
                      reinterpret_cast<const uint8_t*>(band.data()));
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return 0;
}

} // namespace benchsupport
