#include "runner/zembrix_window.h"

#include "runner/window_platform.h"

namespace quib::runner {

ZembrixWindow::ZembrixWindow(QWidget* parent) : EngineWindow(parent) {
    installWindowPlatformHooks(*this);
}

ZembrixWindow::~ZembrixWindow() = default;

}  // namespace quib::runner
