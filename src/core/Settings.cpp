#include "core/Settings.h"
#include "core/RunValues.h"

#include <cmath>

namespace core {

int Number::toInt() const { return static_cast<int>(std::nearbyint(double(*this))); }

namespace {
Settings g_settings;
RunValues g_run;
} // namespace

Settings& settings() { return g_settings; }
void resetSettings() { g_settings = Settings{}; }
RunValues& run() { return g_run; }
void resetRunValues() { g_run = RunValues{}; }

} // namespace core

#include "core/Services.h"
namespace core {
namespace {
Services g_services;
}
Services& services() { return g_services; }
void resetServices() { g_services = Services{}; }
} // namespace core
