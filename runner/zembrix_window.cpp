#include "runner/zembrix_window.h"

#include "runner/raw_mouse_capture.h"
#include "runner/raw_mouse_channels.h"
#include "runner/raw_mouse_platform.h"
#include "runner/window_platform.h"
#include "zembrix/engine.h"

namespace quib::runner {

ZembrixWindow::ZembrixWindow(QWidget* parent)
    : EngineWindow(parent),
      m_rawMouse(std::make_unique<RawMouseCapture>([this] { return createPlatformRawMouseOs(*this); })),
      m_rawMouseChannels(std::make_unique<RawMouseChannels>(engine().messageBus().platformSide(), *m_rawMouse)) {
    installWindowPlatformHooks(*this);
    // The raw mouse backend opens a display connection of its own, which the home screen
    // does not need; made once the window is drawn, it still restores at once what a
    // capture of an earlier, killed quib left changed.
    afterFirstFrame([this] { m_rawMouse->prepare(); });
}

ZembrixWindow::~ZembrixWindow() {
    m_rawMouseChannels.reset();
    m_rawMouse.reset();
}

}  // namespace quib::runner
