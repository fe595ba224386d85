#include "zembrix/https_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

#include "zembrix/scheduler.h"

namespace zembrix {
namespace {

QString sizeText(std::int64_t bytes) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    if (bytes > 0 && bytes % kMiB == 0) return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString durationText(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return QStringLiteral("%1 s").arg(limit.count() / 1000);
    return QStringLiteral("%1 ms").arg(limit.count());
}

// Errors of the transfer itself (connection, TLS, redirects, proxy) as opposed to the
// errors Qt derives from an HTTP status code, which the caller judges by the code.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Qt's text for a compressed body it could not unpack is "Decompression failed: <reason>";
// the reason is empty when the body inflated past the request's safety threshold.
constexpr QStringView kDecompressionFailed = u"Decompression failed:";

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

class NetworkRequest final : public QObject, public HttpRequest {
public:
    NetworkRequest(QNetworkReply* reply, std::int64_t maxBodyBytes, HttpClient::Done done)
        : m_reply(reply), m_maxBodyBytes(maxBodyBytes), m_done(std::move(done)) {
        connect(reply, &QNetworkReply::metaDataChanged, this, &NetworkRequest::checkAnnouncedLength);
        connect(reply, &QNetworkReply::readyRead, this, &NetworkRequest::readAvailable);
        connect(reply, &QNetworkReply::finished, this, &NetworkRequest::finish);
    }

    ~NetworkRequest() override {
        if (m_reply == nullptr) return;
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }

    void startTimeLimit(Scheduler& scheduler, std::chrono::milliseconds limit) {
        m_timeLimit = scheduler.singleShot(limit, [this, limit] {
            fail(m_answered ? QStringLiteral("The answer did not complete within %1").arg(durationText(limit))
                            : QStringLiteral("The server did not answer within %1").arg(durationText(limit)));
        });
    }

private:
    void checkAnnouncedLength() {
        if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) m_answered = true;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBodyBytes) failTooLarge();
    }

    void readAvailable() {
        m_answered = true;
        m_body += m_reply->readAll();
        if (m_body.size() > m_maxBodyBytes) failTooLarge();
    }

    // Qt unpacks a compressed body before we see it; the limit is on what it unpacks to.
    void failTooLarge() {
        const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
        const bool compressed = !encoding.isEmpty() && encoding != "identity";
        fail((compressed ? QStringLiteral("The response unpacks to more than %1")
                         : QStringLiteral("The response is larger than %1"))
                 .arg(sizeText(m_maxBodyBytes)));
    }

    void finish() {
        if (m_completed) return;
        m_body += m_reply->readAll();
        if (m_body.size() > m_maxBodyBytes) return failTooLarge();
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = m_reply->error();
        const bool hasStatus = status.isValid() && status.toInt() > 0;
        if (isTransportError(error) || !hasStatus || (status.toInt() == 200 && error != QNetworkReply::NoError)) {
            const QString qtError = m_reply->errorString();
            if (qtError.startsWith(kDecompressionFailed)) {
                const QString reason = qtError.mid(kDecompressionFailed.size()).trimmed();
                if (reason.isEmpty()) return failTooLarge();
                return fail(QStringLiteral("The compressed response could not be unpacked: ") + reason);
            }
            return fail(qtError);
        }
        HttpResponse response{status.toInt(), m_reply->rawHeader("Content-Type"), std::move(m_body)};
        complete(HttpResult{std::move(response), {}});
    }

    void fail(const QString& reason) { complete(HttpResult{std::nullopt, reason}); }

    // Stops the transfer and hands over the outcome. The callback may destroy this request,
    // so it runs last.
    void complete(HttpResult result) {
        if (m_completed) return;
        m_completed = true;
        m_timeLimit.reset();
        if (m_reply != nullptr) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        HttpClient::Done done = std::move(m_done);
        if (done) done(std::move(result));
    }

    QPointer<QNetworkReply> m_reply;
    std::int64_t m_maxBodyBytes = 0;
    HttpClient::Done m_done;
    QByteArray m_body;
    TimerPtr m_timeLimit;
    bool m_answered = false;  // the status line or body bytes have come
    bool m_completed = false;
};

}  // namespace

NetworkHttpClient::NetworkHttpClient(Scheduler& scheduler) : m_scheduler(scheduler) {}

QNetworkAccessManager& NetworkHttpClient::network() {
    // Made by the first request: a process that fetches nothing never starts Qt's
    // network machinery.
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *m_network;
}

NetworkHttpClient::~NetworkHttpClient() = default;

std::unique_ptr<HttpRequest> NetworkHttpClient::get(const QUrl& url, Done done) {
    if (url.scheme() != u"https") {
        return std::make_unique<RefusedRequest>(
            QStringLiteral("Only https addresses are fetched, not %1").arg(url.toDisplayString()), std::move(done));
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A compressed body may unpack to no more than the body limit.
    request.setDecompressedSafetyCheckThreshold(m_maxBodyBytes);
    if (!m_extraCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + m_extraCertificates);
        request.setSslConfiguration(tls);
    }
    auto pending = std::make_unique<NetworkRequest>(network().get(request), m_maxBodyBytes, std::move(done));
    pending->startTimeLimit(m_scheduler, m_timeLimit);
    return pending;
}

}  // namespace zembrix
