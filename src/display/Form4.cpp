/*
 * Maps the configured display setup to the talent window a standard display opens on monitor 2: a
 * plain one, a mirrored one, or none.
 */
#include "display/Form4.h"

#include "display/DisplayKind.h"

namespace display {

namespace {
// DisplayConfiguration values that put a talent window on monitor 2.
constexpr int kTwoDisplays = 3;
constexpr int kTwoDisplaysMirrored = 4;
} // namespace

Form4::Form4(QWidget* parent) : Form4(StandardDisplay, parent) {}

Form4::Form4(int kind, QWidget* parent) : DisplayWindow(kind, parent) { setObjectName(QStringLiteral("Form4")); }

DisplayWindow::Talent Form4::talentWindow() const
{
    // Any configuration other than the two two-display values opens no talent window.
    switch (configuration()) {
    case kTwoDisplays: return Talent::Plain;
    case kTwoDisplaysMirrored: return Talent::Mirrored;
    default: return Talent::None;
    }
}

} // namespace display
