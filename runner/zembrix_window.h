#pragma once

#include "zembrix/engine_window.h"

namespace quib::runner {

// The main window of quib: hosts the engine and the app. It starts hidden; the
// app shows it once it has been placed and sized.
class ZembrixWindow final : public zembrix::EngineWindow {
    Q_OBJECT

public:
    explicit ZembrixWindow(QWidget* parent = nullptr);
    ~ZembrixWindow() override;
    Q_DISABLE_COPY_MOVE(ZembrixWindow)
};

}  // namespace quib::runner
