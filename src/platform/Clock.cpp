#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace platform {

int64_t SteadyClock::counter()
{
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    return ns / 100;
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
    if (us < 1000 || !app || QThread::currentThread() != app->thread()
        || !QAbstractEventDispatcher::instance()) {
        sleepMicros(us);
        return;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(int(us / 1000));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
