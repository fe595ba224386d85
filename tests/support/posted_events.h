#pragma once

#include <QCoreApplication>

#include "tests/support/qt_wait.h"

namespace quib::testing {

// Runs every delivery queued on the event loop (the message bus delivers that
// way), including those queued while delivering, without waiting for anything.
// Needs the application object of ensureQtApplication().
inline void deliverPostedEvents() {
    for (int i = 0; i < 16; ++i) QCoreApplication::sendPostedEvents();
}

}  // namespace quib::testing
