#include "zembrix/press_arrivals.h"

namespace zembrix {

// No native events to watch: handlers keep their own times.
std::unique_ptr<PressListener> listenForPresses(PressArrivals&) { return nullptr; }

}  // namespace zembrix
