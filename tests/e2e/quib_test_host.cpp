// The real quib (same window, start-up and screens) for tests that need it pointed at our
// HTTPS test server: the update check fetches the manifest from --manifest-url and trusts
// the certificate authority in --trust-ca on top of the system's. A test program only: the
// shipped quib takes no options.
// Usage: quib_test_host --manifest-url URL --trust-ca PEM_FILE

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "app/main/app_main.h"
#include "app/services/app_services.h"
#include "app/ui/theme.h"
#include "runner/termination_signals.h"
#include "runner/window_geometry.h"
#include "runner/zembrix_window.h"
#include "zembrix/engine.h"
#include "zembrix/https_client.h"

namespace {

QString option(const QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    return at > 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quib"));
    QApplication::setOrganizationName(QStringLiteral("Zarvo"));
    QApplication::setApplicationVersion(QStringLiteral(QUIB_VERSION_TEXT));
    quib::theme::apply(application);
    quib::runner::quitOnTerminationRequests();

    const QStringList arguments = QApplication::arguments();
    const QUrl manifestUrl(option(arguments, QStringLiteral("--manifest-url")));
    QFile authorityFile(option(arguments, QStringLiteral("--trust-ca")));
    const QByteArray authority = authorityFile.open(QIODevice::ReadOnly) ? authorityFile.readAll() : QByteArray();
    if (!manifestUrl.isValid() || manifestUrl.scheme() != u"https" || authority.isEmpty()) {
        std::fprintf(stderr, "usage: quib_test_host --manifest-url https://... --trust-ca PEM_FILE\n");
        return 2;
    }

    int exitCode = 0;
    std::unique_ptr<zembrix::NetworkHttpClient> http;  // outlives the window and its screens
    {
        quib::runner::ZembrixWindow window;
        window.setWindowTitle(QStringLiteral("quib"));
        window.resize(quib::runner::kInitialWindowWidth, quib::runner::kInitialWindowHeight);
        window.move(0, 0);
        http = std::make_unique<zembrix::NetworkHttpClient>(window.engine().scheduler(),
                                                            QStringLiteral(QUIB_NETWORK_HTTP_MODULE));
        http->trustCertificates(authority);
        quib::main(window.engine(), {}, [&](quib::AppServices& services) {
            services.http = http.get();
            services.maker.updateManifestUrl = manifestUrl;
        });
        exitCode = QApplication::exec();
    }
    return exitCode;
}
