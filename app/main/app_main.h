#pragma once

#include <QStringList>
#include <functional>

namespace zembrix {
class Engine;
}

namespace quib {

// The application's entry point: prepares the window, makes SQLite usable and
// starts the user interface in the engine. Returns once the interface is started.
// The arguments are accepted and not read.
void main(zembrix::Engine& engine, const QStringList& arguments);

struct AppServices;

// The same start-up for test hosts: `adjust` may replace services (a test server's address
// and certificate for the update check) before the first screen is made.
void main(zembrix::Engine& engine, const QStringList& arguments, const std::function<void(AppServices&)>& adjust);

}  // namespace quib
