#pragma once

// The raw mouse backends of Linux and other Unix desktops; the platform Qt runs on
// picks one (raw_mouse_unix.cpp).

#include <memory>

#include "runner/raw_mouse_os.h"

namespace quib::runner {

// XInput2 raw motion, on the X server Qt's xcb platform uses (also XWayland).
std::unique_ptr<RawMouseOs> createX11RawMouseOs();
// The relative-pointer protocol on Qt's own Wayland connection and seat.
std::unique_ptr<RawMouseOs> createWaylandRawMouseOs();

}  // namespace quib::runner
