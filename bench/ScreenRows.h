#pragma once
// Rows that reached the screen: another client of the X server reads a band
// of a text area back again and again, as a screen grabber does, and adds
// up how far the text moved between two readings. Each row of the band is
// reduced to a hash of its pixels; the shift is the smallest one under
// which the earlier reading's rows stand in the later one. A reading taken
// while the server is held waits for it, as a grabber's would.
#include <QRect>
#include <QWidget>
#include <QString>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace benchsupport {

// The band of a text area a reader watches: its middle, at most 480 px
// wide, all its height, in root-window coordinates.
inline QRect textAreaBand(const QWidget* area)
{
    const QPoint at = area->mapToGlobal(QPoint(0, 0));
    const int w = std::min(area->width(), 480);
    return QRect(at.x() + (area->width() - w) / 2, at.y(), w, area->height());
}

class ScreenRows {
public:
    // Reads `band` (root-window coordinates) of the server on `display` from
    // a thread of its own until destroyed; a text that moves up (forward)
    // counts positive.
    ScreenRows(const QString& display, const QRect& band) : band_(band)
    {
        conn_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (!conn_ || xcb_connection_has_error(conn_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        thread_ = std::thread([this] { loop(); });
    }
    ~ScreenRows()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (conn_)
            xcb_disconnect(conn_);
    }
    ScreenRows(const ScreenRows&) = delete;
    ScreenRows& operator=(const ScreenRows&) = delete;

    bool ok() const { return thread_.joinable(); }

    // One reading that matched the one before it: when its request went
    // out and its reply came (steady clock), and the rows the text moved
    // since the reading before.
    struct Reading {
        std::chrono::steady_clock::time_point sent, got;
        int rows;
    };
    std::vector<Reading> log() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    // The most rows the text moved on the screen in one frame of `frame`
    // among the readings that came after `from`, over the time the server
    // ran between the reply before and each reply: a reading that spans
    // several frames counts its rows spread over them, and the time
    // [heldFrom, heldTo) the server was stopped counts for nothing.
    double peakRowsPerFrame(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::duration frame,
                            std::chrono::steady_clock::time_point heldFrom,
                            std::chrono::steady_clock::time_point heldTo) const
    {
        const std::vector<Reading> readings = log();
        double peak = 0;
        for (size_t i = 1; i < readings.size(); ++i) {
            if (readings[i].got < from)
                continue;
            const auto a = readings[i - 1].got, b = readings[i].got;
            auto ran = b - a;
            const auto overlapFrom = std::max(a, heldFrom), overlapTo = std::min(b, heldTo);
            if (overlapTo > overlapFrom)
                ran -= overlapTo - overlapFrom;
            const double frames = std::max(1.0, std::floor(double(ran.count()) / double(frame.count())));
            peak = std::max(peak, readings[i].rows / frames);
        }
        return peak;
    }
    // Rows the text moved on the screen so far, and the readings taken.
    long long rows() const { return rows_; }
    long long readings() const { return readings_; }
    long long unmatched() const { return unmatched_; }

private:
    static constexpr int kMaxShift = 300;
    static constexpr int kEdge = 16; // rows at either edge left out of the comparison

    std::vector<uint64_t> read()
    {
        sent_ = std::chrono::steady_clock::now();
        xcb_get_image_cookie_t c =
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(band_.x()), int16_t(band_.y()),
                          uint16_t(band_.width()), uint16_t(band_.height()), ~0u);
        xcb_get_image_reply_t* r = xcb_get_image_reply(conn_, c, nullptr);
        got_ = std::chrono::steady_clock::now();
        std::vector<uint64_t> rows;
        if (!r)
            return rows;
        const uint8_t* data = xcb_get_image_data(r);
        const int len = xcb_get_image_data_length(r);
        const int stride = band_.height() > 0 ? len / band_.height() : 0;
        rows.reserve(size_t(band_.height()));
        for (int y = 0; y < band_.height(); ++y) {
            uint64_t h = 1469598103934665603ull;
            for (int i = 0; i < stride; ++i)
                h = (h ^ data[y * stride + i]) * 1099511628211ull;
            rows.push_back(h);
        }
        free(r);
        return rows;
    }

    // The smallest shift d with later[y] == earlier[y + d] over the rows
    // both hold, or -1 when no shift fits (a reading between the requests
    // of one frame). The text area's top rows stand still and its new rows
    // come in at the bottom: only the rows between are compared.
    static int shift(const std::vector<uint64_t>& earlier, const std::vector<uint64_t>& later)
    {
        const int n = int(later.size());
        const int span = n - kMaxShift - kEdge;
        for (int d = 0; d <= kMaxShift; ++d) {
            bool same = true;
            for (int y = kEdge; y < span && same; ++y)
                same = later[size_t(y)] == earlier[size_t(y + d)];
            if (same)
                return d;
        }
        return -1;
    }

    void loop()
    {
        std::vector<uint64_t> last = read();
        while (!stop_) {
            std::vector<uint64_t> now = read();
            if (now.size() != last.size() || now.empty())
                continue;
            ++readings_;
            const int d = shift(last, now);
            if (d < 0) {
                ++unmatched_; // keep the earlier reading: the next one is compared with it
                continue;
            }
            rows_ += d;
            last = std::move(now);
            std::lock_guard<std::mutex> lock(mutex_);
            log_.push_back({sent_, got_, d});
        }
    }

    QRect band_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> rows_{0};
    std::atomic<long long> readings_{0};
    std::atomic<long long> unmatched_{0};
    std::chrono::steady_clock::time_point sent_, got_; // of the last reading (the thread's own)
    mutable std::mutex mutex_;
    std::vector<Reading> log_;
};

} // namespace benchsupport
