/*
 * Each pumpEvents call is counted, runs the installed hook if any, then processes pending Qt
 * events when an application object exists.
 */
#include "platform/Pump.h"

#include <QCoreApplication>

namespace platform {
namespace {
PumpHook g_hook;
long long g_count = 0;
}

void pumpEvents()
{
    ++g_count;
    if (g_hook) {
        PumpHook hook = g_hook; // the hook may replace itself
        hook();
    }
    // Without an application object only the hook runs.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void setPumpHook(PumpHook hook) { g_hook = std::move(hook); }
long long pumpCount() { return g_count; }

} // namespace platform
