#pragma once

#include <QPoint>
#include <QSize>
#include <QStringList>

namespace quib::runner {

// Platform duties of start-up that Qt does not do for us (a console for output on
// Windows, COM). Called before the application object exists.
void prepareProcess();
// Undoes what prepareProcess set up; called after the window is gone.
void finishProcess();

// The command-line arguments after the program name, as text.
QStringList applicationArguments(int argc, char** argv);

// The main window's initial origin in logical pixels: centred horizontally on a
// primary screen of the given width (negative when narrower than the window), 100 from the top.
inline QPoint initialWindowOrigin(int primaryScreenWidth, QSize windowSize) {
    return {(primaryScreenWidth - windowSize.width()) / 2, 100};
}

}  // namespace quib::runner
