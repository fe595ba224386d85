/*
 * Fetches addresses with Qt Network and reports each outcome through a callback. get() starts a
 * transfer and wraps its reply in a request object, whose slots gather the body as it arrives. An
 * oversized body, the time limit, a failed transfer and a finished answer all end in complete(),
 * which lets only the first of them through. Destroying the request object earlier cancels the
 * transfer without a callback. The backend keeps a reference to the scheduler, which must outlive
 * it.
 */
#include "zembrix/network_http_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "zembrix/scheduler.h"

namespace zembrix {
namespace {

// Whole mebibytes are shown as MiB, anything else as exact bytes: 2097152 gives "2 MiB", 1500000
// gives "1500000 bytes" and 0 gives "0 bytes".
QString sizeText(std::int64_t bytes) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    if (bytes > 0 && bytes % kMiB == 0) return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// 30000 ms gives "30 s", while 1500 ms stays "1500 ms" so that no fraction is lost.
QString durationText(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return QStringLiteral("%1 s").arg(limit.count() / 1000);
    return QStringLiteral("%1 ms").arg(limit.count());
}

// Errors of the transfer itself (connection, TLS, redirects, proxy) as opposed to the
// errors Qt derives from an HTTP status code, which the caller judges by the code.
bool isTransportError(QNetworkReply::NetworkError error) {
    // Relies on the order of Qt's enum, where connection and proxy errors are numbered below
    // ContentAccessDenied. A 404 gives ContentNotFoundError, which lies above it and is not a
    // transport error.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Qt's text for a compressed body it could not unpack is "Decompression failed: <reason>";
// the reason is empty when the body inflated past the request's safety threshold.
constexpr QStringView kDecompressionFailed = u"Decompression failed:";

class NetworkRequest final : public QObject, public HttpRequest {
public:
    NetworkRequest(QNetworkReply* reply, std::int64_t maxBodyBytes, HttpClient::Done done)
        : m_reply(reply), m_maxBodyBytes(maxBodyBytes), m_done(std::move(done)) {
        connect(reply, &QNetworkReply::metaDataChanged, this, &NetworkRequest::checkAnnouncedLength);
        connect(reply, &QNetworkReply::readyRead, this, &NetworkRequest::readAvailable);
        connect(reply, &QNetworkReply::finished, this, &NetworkRequest::finish);
    }

    // Disconnects before abort(), which emits finished() and would call back into an object that
    // is being destroyed. After complete() the reply is already null.
    ~NetworkRequest() override {
        if (m_reply == nullptr) return;
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }

    // The limit covers the whole transfer, since arriving data does not restart the timer.
    // m_answered is read when the timer fires, so the text tells a silent server from a slow body.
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
        // Ends an oversized transfer before its body is read. The header may be absent, so
        // readAvailable() counts the received bytes as well.
        if (length.isValid() && length.toLongLong() > m_maxBodyBytes) failTooLarge();
    }

    void readAvailable() {
        m_answered = true;
        m_body += m_reply->readAll();
        // A body of exactly the limit passes; one byte more fails.
        if (m_body.size() > m_maxBodyBytes) failTooLarge();
    }

    // Qt unpacks a compressed body before we see it; the limit is on what it unpacks to.
    void failTooLarge() {
        // The header must be read before fail(), which leaves m_reply null.
        const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
        const bool compressed = !encoding.isEmpty() && encoding != "identity";
        fail((compressed ? QStringLiteral("The response unpacks to more than %1")
                         : QStringLiteral("The response is larger than %1"))
                 .arg(sizeText(m_maxBodyBytes)));
    }

    void finish() {
        // This check comes first because m_reply is null once the request has completed.
        if (m_completed) return;
        m_body += m_reply->readAll();
        if (m_body.size() > m_maxBodyBytes) return failTooLarge();
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = m_reply->error();
        const bool hasStatus = status.isValid() && status.toInt() > 0;
        // A 404 goes through as a response with its code and body, although Qt reports an error
        // for it. A 200 with an error is a failure, because its body did not come through intact.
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
        // On a timeout this destroys the timer whose callback is running; QtTimer runs a copy of
        // its callback for that case.
        m_timeLimit.reset();
        if (m_reply != nullptr) {
            // Disconnected first, so that the finished() emitted by abort() does not come back
            // here. The reply is deleted later because this may be running inside one of its own
            // signals.
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        // Moved to a local, so that the function object survives if the callback destroys this
        // request and its members.
        HttpClient::Done done = std::move(m_done);
        if (done) done(std::move(result));
    }

    // The reply is a child of its network manager, so it goes if the backend is destroyed first.
    // This pointer then turns null, which the destructor and complete() check for.
    QPointer<QNetworkReply> m_reply;
    std::int64_t m_maxBodyBytes = 0;
    HttpClient::Done m_done;
    QByteArray m_body;
    TimerPtr m_timeLimit;
    bool m_answered = false;  // the status line or body bytes have come
    bool m_completed = false;
};

// One QNetworkAccessManager for the process's requests, so that they share connections.
class QtNetworkBackend final : public NetworkHttpBackend {
public:
    explicit QtNetworkBackend(Scheduler& scheduler) : m_scheduler(scheduler) {
        // Under this policy an https address can redirect only to https; a redirect to http ends
        // the transfer with a transport error.
        m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }

    std::unique_ptr<HttpRequest> get(const QUrl& url, const HttpRequestLimits& limits, HttpClient::Done done) override {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // A compressed body may unpack to no more than the body limit.
        request.setDecompressedSafetyCheckThreshold(limits.maxBodyBytes);
        if (!limits.extraCertificatesPem.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // The extra certificates are added to the system's, so servers with publicly issued
            // certificates still verify. The configuration is a copy and affects this request
            // alone.
            tls.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                  QSslCertificate::fromData(limits.extraCertificatesPem, QSsl::Pem));
            request.setSslConfiguration(tls);
        }
        auto pending = std::make_unique<NetworkRequest>(m_network.get(request), limits.maxBodyBytes, std::move(done));
        pending->startTimeLimit(m_scheduler, limits.timeLimit);
        return pending;
    }

private:
    Scheduler& m_scheduler;
    QNetworkAccessManager m_network;
};

}  // namespace
}  // namespace zembrix

// C linkage keeps the name unmangled, so that it can be looked up by its symbol text. The
// scheduler must not be null, and the caller owns the returned backend.
extern "C" Q_DECL_EXPORT zembrix::NetworkHttpBackend* zembrix_create_network_http_backend(
    zembrix::Scheduler* scheduler) {
    return new zembrix::QtNetworkBackend(*scheduler);
}

// A lookup by name cannot check types, so a signature that drifts from the pointer type stops the
// build here.
static_assert(std::is_same_v<decltype(&zembrix_create_network_http_backend), zembrix::CreateNetworkHttpBackend>);
