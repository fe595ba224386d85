#include "zembrix/https_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <atomic>

#include "zembrix/network_http_backend.h"

namespace zembrix {
namespace {

std::atomic<bool> g_moduleLoaded{false};

// A request refused before anything was sent. Its outcome still arrives later, as every
// request's does, so that callers meet one behaviour.
class RefusedRequest final : public QObject, public HttpRequest {
public:
    RefusedRequest(QString reason, HttpClient::Done done) : m_reason(std::move(reason)), m_done(std::move(done)) {
        // Dropped with this object when the handle goes first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The callback may destroy this request, so nothing of it is touched afterwards.
                HttpClient::Done done = std::move(m_done);
                if (done) done(HttpResult{std::nullopt, m_reason});
            },
            Qt::QueuedConnection);
    }

private:
    QString m_reason;
    HttpClient::Done m_done;
};

// Next to the executable (the build tree, Windows), then in the library directory an
// installed quib keeps its modules in.
QString defaultModulePath() {
    const QDir executableDir(QCoreApplication::applicationDirPath());
    const QString besideExecutable = executableDir.filePath(QStringLiteral(ZEMBRIX_NETWORK_HTTP_MODULE));
    if (QFileInfo::exists(besideExecutable)) return besideExecutable;
    return QDir::cleanPath(
        executableDir.filePath(QStringLiteral(ZEMBRIX_NETWORK_HTTP_MODULE_DIR "/" ZEMBRIX_NETWORK_HTTP_MODULE)));
}

}  // namespace

NetworkHttpClient::NetworkHttpClient(Scheduler& scheduler, QString modulePath)
    : m_scheduler(scheduler), m_modulePath(std::move(modulePath)) {}

NetworkHttpClient::~NetworkHttpClient() = default;

std::unique_ptr<HttpRequest> NetworkHttpClient::get(const QUrl& url, Done done) {
    if (url.scheme() != u"https") {
        return std::make_unique<RefusedRequest>(
            QStringLiteral("Only https addresses are fetched, not %1").arg(url.toDisplayString()), std::move(done));
    }
    if (!m_backend && m_loadError.isEmpty()) {
        // Never unloaded: its requests and Qt Network's threads may outlive this client.
        QLibrary module(m_modulePath.isEmpty() ? defaultModulePath() : m_modulePath);
        const auto create = reinterpret_cast<CreateNetworkHttpBackend>(module.resolve(kCreateNetworkHttpBackendSymbol));
        if (create == nullptr) {
            m_loadError = QStringLiteral("Cannot load the network module: %1").arg(module.errorString());
        } else {
            m_backend.reset(create(&m_scheduler));
            g_moduleLoaded = true;
        }
    }
    if (!m_backend) return std::make_unique<RefusedRequest>(m_loadError, std::move(done));
    return m_backend->get(url, m_limits, std::move(done));
}

bool networkHttpModuleLoaded() { return g_moduleLoaded; }

}  // namespace zembrix
