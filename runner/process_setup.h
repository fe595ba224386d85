#pragma once

#include <QStringList>

namespace quib::runner {

// Platform duties of start-up that Qt does not do for us (a console for output on
// Windows, COM). Called before the application object exists.
void prepareProcess();
// Undoes what prepareProcess set up; called after the window is gone.
void finishProcess();

// The command-line arguments after the program name, as text.
QStringList applicationArguments(int argc, char** argv);

// Width of the primary screen in device pixels, or 0 when there is no screen.
// Called once the application object exists.
int primaryScreenWidthPixels();

}  // namespace quib::runner
