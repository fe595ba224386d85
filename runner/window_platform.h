#pragma once

class QWidget;

namespace quib::runner {

// Gives the main window the duties that Qt leaves to the program on some platforms
// (on Windows: a title bar that follows the user's light or dark app theme). What is
// installed is owned by the window and ends with it.
void installWindowPlatformHooks(QWidget& window);

}  // namespace quib::runner
