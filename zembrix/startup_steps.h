#pragma once

namespace zembrix {

// Named steps on the way to the first frame. With QUIB_STARTUP_STEPS=1 in the
// environment each step prints one line to standard error: the time it took since the
// step before, the monotonic clock's reading (so that a launcher can subtract the
// moment it started the process) and the resident memory at its end. Without the
// variable a step costs one test of a flag.
namespace startup_steps {

// Prints the step that ends now. `name` is a plain ASCII label.
void mark(const char* name);

bool enabled();

}  // namespace startup_steps
}  // namespace zembrix
