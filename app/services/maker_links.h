#pragma once

#include <QString>
#include <QUrl>

namespace quib {

// The maker's addresses: its web host (products page, update manifest) and feedback address.
struct MakerLinks {
    QString webHost;
    QString feedbackEmail;
    QUrl updateManifestUrl;

    // The products link as shown: the host name followed by "/products".
    QString productsText() const { return webHost + QStringLiteral("/products"); }
    QString productsUrl() const { return QStringLiteral("https://") + productsText(); }
    QString feedbackUrl() const { return QStringLiteral("mailto:") + feedbackEmail; }

    // From the build settings QUIB_MAKER_HOST and QUIB_FEEDBACK_EMAIL.
    static MakerLinks fromBuildSettings();
};

}  // namespace quib
