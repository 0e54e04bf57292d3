#pragma once

namespace runorder {

// Registers the run-order window under the name "Runorder", the name the
// editor's Run Order button loads it by.
void install();

} // namespace runorder
