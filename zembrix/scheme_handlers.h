#pragma once

#include <QString>

namespace zembrix {

// Whether the system has an application registered for addresses with this scheme
// ("https", "mailto", ...): the desktop's MIME associations on freedesktop.org systems, the
// shell's protocol associations on Windows.
bool systemHasSchemeHandler(const QString& scheme);

}  // namespace zembrix
