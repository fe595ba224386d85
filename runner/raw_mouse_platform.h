#pragma once

#include <memory>

#include "runner/raw_mouse_os.h"

class QWidget;

namespace quib::runner {

// The raw mouse backend of the platform quib is built for (X11 or Win32), for the
// given top-level window. Defined once per platform, in its backend file.
std::unique_ptr<RawMouseOs> createPlatformRawMouseOs(QWidget& window);

}  // namespace quib::runner
