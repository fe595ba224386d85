#pragma once

#include <QSet>
#include <QString>
#include <QUrl>
#include <vector>

#include "zembrix/platform_services.h"

namespace quib::testing {

// A URL launcher with handlers for the schemes a test names; records what it opened.
class FakeUrlLauncher final : public zembrix::UrlLauncher {
public:
    QSet<QString> schemesWithHandler{QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("mailto")};
    std::vector<QUrl> launched;

    bool canLaunch(const QUrl& url) const override { return schemesWithHandler.contains(url.scheme()); }
    bool launch(const QUrl& url) override {
        launched.push_back(url);
        return true;
    }
};

}  // namespace quib::testing
