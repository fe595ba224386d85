#include "runner/window_platform.h"

namespace quib::runner {

// On X11 the window manager draws the frame and follows the desktop's theme itself.
void installWindowPlatformHooks(QWidget&) {}

}  // namespace quib::runner
