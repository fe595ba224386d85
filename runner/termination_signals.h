#pragma once

namespace quib::runner {

// Turns the requests to end the process that arrive from outside (SIGINT, SIGTERM
// and SIGHUP on POSIX systems; console close and Ctrl+C on Windows) into a clean
// quit of the event loop, so that the main window is destroyed as after a close
// and a running raw capture restores the user's mouse settings. A second request
// ends the process at once. Call once, after the application object exists.
void quitOnTerminationRequests();

}  // namespace quib::runner
