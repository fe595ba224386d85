#pragma once

#include <memory>

#include "zembrix/engine_window.h"

namespace quib::runner {

class RawMouseCapture;
class RawMouseChannels;

// The main window of quib: hosts the engine and the app, and owns the raw mouse
// capture that answers the app on the message bus. It starts hidden; the app
// shows it once it has been placed and sized.
class ZembrixWindow final : public zembrix::EngineWindow {
    Q_OBJECT

public:
    explicit ZembrixWindow(QWidget* parent = nullptr);
    // Ends a running capture (restoring the mouse settings) before the engine goes.
    ~ZembrixWindow() override;
    Q_DISABLE_COPY_MOVE(ZembrixWindow)

private:
    std::unique_ptr<RawMouseCapture> m_rawMouse;
    std::unique_ptr<RawMouseChannels> m_rawMouseChannels;
};

}  // namespace quib::runner
