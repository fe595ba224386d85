/*
 * Builds the maker's links from two build settings, which must be string literals, with one host
 * serving both page and manifest.
 */
#include "app/services/maker_links.h"

#include "quib_build_settings.h"

namespace quib {

MakerLinks MakerLinks::fromBuildSettings() {
    const QString host = QStringLiteral(QUIB_MAKER_HOST);
    return MakerLinks{host, QStringLiteral(QUIB_FEEDBACK_EMAIL),
                      QUrl(QStringLiteral("https://") + host + QStringLiteral("/apps/quib/quib_versions.json"))};
}

}  // namespace quib
