/*
 * Looks up a handler for the lowercase scheme's x-scheme-handler/ MIME type, as in
 * x-scheme-handler/mailto.
 */
#include "zembrix/scheme_handlers.h"

#include "zembrix/xdg_mime_apps.h"

namespace zembrix {

bool systemHasSchemeHandler(const QString& scheme) {
    return hasMimeHandler(QStringLiteral("x-scheme-handler/") + scheme.toLower(), XdgDirectories::fromEnvironment());
}

}  // namespace zembrix
