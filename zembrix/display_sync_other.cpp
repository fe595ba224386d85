#include "zembrix/display_sync.h"

namespace zembrix {

// The window system draws a flushed frame before the flush returns.
bool waitForDisplayServer() { return false; }

}  // namespace zembrix
