#include "runner/zembrix_window.h"

namespace quib::runner {

ZembrixWindow::ZembrixWindow(QWidget* parent) : EngineWindow(parent) {}

ZembrixWindow::~ZembrixWindow() = default;

}  // namespace quib::runner
