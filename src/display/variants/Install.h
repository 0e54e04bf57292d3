#pragma once

namespace variants {

// Registers the display variants (mirrored, run-order and timed displays)
// by name, so that the core and the run order start them with
// platform::Forms::load("Form20") without linking this library.
void install();

} // namespace variants
