#include "runner/zembrix_window.h"

#include "runner/raw_mouse_capture.h"
#include "runner/raw_mouse_channels.h"
#include "runner/raw_mouse_platform.h"
#include "runner/window_platform.h"
#include "zembrix/engine.h"

namespace quib::runner {

ZembrixWindow::ZembrixWindow(QWidget* parent)
    : EngineWindow(parent),
      m_rawMouse(std::make_unique<RawMouseCapture>(createPlatformRawMouseOs(*this))),
      m_rawMouseChannels(std::make_unique<RawMouseChannels>(engine().messageBus().platformSide(), *m_rawMouse)) {
    installWindowPlatformHooks(*this);
}

ZembrixWindow::~ZembrixWindow() {
    m_rawMouseChannels.reset();
    m_rawMouse.reset();
}

}  // namespace quib::runner
