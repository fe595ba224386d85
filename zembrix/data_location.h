#pragma once

#include <QString>

namespace zembrix {

// Where the application keeps its per-user data (not created here): under the XDG data
// directory on freedesktop.org systems, Qt's per-user application data location elsewhere.
// Empty when the system knows none.
QString perUserDataLocation();

}  // namespace zembrix
