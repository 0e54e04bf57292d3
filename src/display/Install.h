#pragma once

namespace display {

// Registers the display windows by name, so that the core can start a run
// with platform::Forms::load("Form4") without linking this library.
void install();

} // namespace display
