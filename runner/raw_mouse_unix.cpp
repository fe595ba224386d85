#include <QGuiApplication>

#include "runner/raw_mouse_platform.h"
#include "runner/raw_mouse_unix.h"

namespace quib::runner {

std::unique_ptr<RawMouseOs> createPlatformRawMouseOs(QWidget&) {
    // Under a Wayland compositor the window is no X client: XInput2 would see nothing.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) return createWaylandRawMouseOs();
    return createX11RawMouseOs();
}

}  // namespace quib::runner
