#pragma once

#include <QStringList>

namespace zembrix {
class Engine;
}

namespace quib {

// The application's entry point: prepares the window, makes SQLite usable and
// starts the user interface in the engine. Returns once the interface is started.
// The arguments are accepted and not read.
void main(zembrix::Engine& engine, const QStringList& arguments);

}  // namespace quib
