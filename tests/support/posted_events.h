#pragma once

#include <QCoreApplication>

namespace quib::testing {

// Logic tests that talk over the message bus need an application object: the
// bus delivers through the event loop. Creates one for the test process if none exists.
inline void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs every queued delivery, including those queued while delivering, without
// waiting for anything.
inline void deliverPostedEvents() {
    for (int i = 0; i < 16; ++i) QCoreApplication::sendPostedEvents();
}

}  // namespace quib::testing
