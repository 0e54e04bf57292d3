#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace platform {

namespace {
// The counter and the deadline sleeps share one clock, so a sleep to a
// counter value ends exactly when the counter reaches it.
constexpr clockid_t kCounterClock = CLOCK_MONOTONIC;
} // namespace

int64_t SteadyClock::counter()
{
    timespec ts{};
    clock_gettime(kCounterClock, &ts);
    return int64_t(ts.tv_sec) * kFrequency + ts.tv_nsec / 100;
}

double SteadyClock::timer()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto frac = duration_cast<microseconds>(now.time_since_epoch()).count() % 1'000'000;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac / 1e6;
}

void SteadyClock::sleepMicros(int64_t us)
{
    if (us > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void SteadyClock::idleMicros(int64_t us)
{
    // The event loop's timers count whole milliseconds: a shorter wait, or
    // one off the event loop's thread, is a plain sleep.
    QCoreApplication* app = QCoreApplication::instance();
    if (us < 1000 || !app || QThread::currentThread() != app->thread() || !QAbstractEventDispatcher::instance()) {
        sleepMicros(us);
        return;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(int(us / 1000));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void SteadyClock::sleepUntil(int64_t deadline)
{
    if (deadline <= counter())
        return;
    timespec at{};
    at.tv_sec = time_t(deadline / kFrequency);
    at.tv_nsec = long(deadline % kFrequency) * 100;
    // An absolute deadline: a signal that interrupts the sleep resumes it
    // without the drift a relative sleep would add.
    while (clock_nanosleep(kCounterClock, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
}

PacingTimerSlack::PacingTimerSlack() : previous_(prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL))
{
    if (previous_ >= 0)
        prctl(PR_SET_TIMERSLACK, kSlackNs, 0UL, 0UL, 0UL); // best effort
}

PacingTimerSlack::~PacingTimerSlack()
{
    if (previous_ > 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0UL, 0UL, 0UL);
}

double FakeClock::timer()
{
    const double t = midnightOffset + static_cast<double>(now) / kFrequency;
    return std::fmod(t, 86400.0);
}

namespace {
SteadyClock g_steady;
Clock* g_clock = &g_steady;
}

Clock& clock() { return *g_clock; }
void setClock(Clock* c) { g_clock = c ? c : &g_steady; }

} // namespace platform
