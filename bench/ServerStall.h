#pragma once
// Another client of an X server that keeps stopping it: it grabs the server
// for a while, lets it go, and does so again, as a screen grabber in a loop
// does. While the grab holds, the server answers no other client, so every
// round trip of a prompter run on it waits.
#include <QString>
#include <atomic>
#include <csignal>
#include <sys/types.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <xcb/xcb.h>

namespace benchsupport {

class ServerStall {
public:
    // Holds the server on `display` for `holdMs` of every `periodMs`, from a
    // thread of its own, until destroyed.
    ServerStall(const QString& display, int holdMs, int periodMs)
    {
        conn_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (!conn_ || xcb_connection_has_error(conn_))
            return;
        thread_ = std::thread([this, holdMs, periodMs] {
            while (!stop_) {
                xcb_grab_server(conn_);
                roundTrip(); // the grab holds from here
                ++grabs_;
                pause(holdMs);
                xcb_ungrab_server(conn_);
                roundTrip();
                pause(periodMs - holdMs);
            }
        });
    }
    ~ServerStall()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        if (conn_)
            xcb_disconnect(conn_);
    }
    ServerStall(const ServerStall&) = delete;
    ServerStall& operator=(const ServerStall&) = delete;

    bool ok() const { return thread_.joinable(); }
    int grabs() const { return grabs_; }

private:
    void roundTrip() { free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }
    // The grab's (or the gap's) length; ends early when the stall is
    // destroyed.
    void pause(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
    }

    xcb_connection_t* conn_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    std::atomic<int> grabs_{0};
};

// The X server process itself stopped (SIGSTOP) for a while and then let go
// on (SIGCONT), from a thread of its own: to the program this looks like a
// compositor, driver or swap stall. Starts at once.
class ServerStop {
public:
    using Time = std::chrono::steady_clock::time_point;

    ServerStop(pid_t serverPid, int ms)
    {
        if (serverPid <= 0)
            return;
        thread_ = std::thread([this, serverPid, ms] {
            stoppedAt_ = std::chrono::steady_clock::now();
            ::kill(serverPid, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ::kill(serverPid, SIGCONT);
            resumedAt_ = std::chrono::steady_clock::now();
            done_ = true;
        });
    }
    ~ServerStop() { finish(); }
    // Waits until the server runs again.
    void finish()
    {
        if (thread_.joinable())
            thread_.join();
    }
    ServerStop(const ServerStop&) = delete;
    ServerStop& operator=(const ServerStop&) = delete;

    bool ok() const { return thread_.joinable() || done_; }
    // The server runs again; the times below hold from then on.
    bool done() const { return done_; }
    Time stoppedAt() const { return stoppedAt_; }
    Time resumedAt() const { return resumedAt_; }

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    Time stoppedAt_, resumedAt_;
};

} // namespace benchsupport
