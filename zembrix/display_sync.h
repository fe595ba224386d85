#pragma once

namespace zembrix {

// Waits until the display server has carried out every drawing request this
// process has sent so far. On X11 a flushed frame is only queued for the server
// (which copies the image into the screen a moment later); one round trip to the
// server ends when the copy is done. Returns false where there is nothing to
// wait for (platforms that draw synchronously, or no display server connection).
bool waitForDisplayServer();

}  // namespace zembrix
