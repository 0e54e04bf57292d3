#include "core/Settings.h"
#include "core/RunValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

namespace {

// Rounded half to even and clamped, so that no value (a huge or non-finite
// number from a damaged file) is converted out of range.
double roundClamped(double v, double lo, double hi)
{
    if (std::isnan(v))
        return lo;
    return std::clamp(std::nearbyint(v), lo, hi);
}

} // namespace

int Number::toInt() const
{
    return static_cast<int>(
        roundClamped(double(*this), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

int colorChannel(const Number& n) { return static_cast<int>(roundClamped(double(n), 0, 255)); }

QColor colorFromSetting(double v)
{
    const auto rgb = static_cast<unsigned>(roundClamped(v, 0, 0xFFFFFF));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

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
