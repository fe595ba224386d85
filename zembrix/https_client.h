#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zembrix {

class Scheduler;

// What a GET brought back: the status code, the raw Content-Type header and the body.
struct HttpResponse {
    int statusCode = 0;
    QByteArray contentType;
    QByteArray body;
};

// A GET either gives a response (with any status code) or fails with a readable reason.
struct HttpResult {
    std::optional<HttpResponse> response;
    QString error;
};

// A request under way. Destroying the handle cancels it: its callback is never called.
class HttpRequest {
public:
    virtual ~HttpRequest() = default;
};

// One-shot HTTPS GETs whose outcome arrives later on the UI thread. The callback may
// destroy the request's handle.
class HttpClient {
public:
    using Done = std::function<void(HttpResult)>;

    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpRequest> get(const QUrl& url, Done done) = 0;
};

// GETs on Qt Network, bounded so that a broken or hostile server cannot hold or flood the
// app: the body is capped, the whole request has a time limit, and redirects may not step
// down from HTTPS to plain HTTP. Certificates are verified against the system's trust store
// plus the certificates handed to trustCertificates().
class NetworkHttpClient final : public HttpClient {
public:
    static constexpr std::int64_t kDefaultMaxBodyBytes = 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{15000};

    explicit NetworkHttpClient(Scheduler& scheduler);
    ~NetworkHttpClient() override;
    NetworkHttpClient(const NetworkHttpClient&) = delete;
    NetworkHttpClient& operator=(const NetworkHttpClient&) = delete;

    // Extra trust anchors (a test server's throw-away certificate), on top of the system's.
    void trustCertificates(const QList<QSslCertificate>& certificates) { m_extraCertificates += certificates; }
    void setMaxBodyBytes(std::int64_t bytes) { m_maxBodyBytes = bytes; }
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    std::unique_ptr<HttpRequest> get(const QUrl& url, Done done) override;

private:
    QNetworkAccessManager& network();

    Scheduler& m_scheduler;
    std::unique_ptr<QNetworkAccessManager> m_network;  // made by the first request
    QList<QSslCertificate> m_extraCertificates;
    std::int64_t m_maxBodyBytes = kDefaultMaxBodyBytes;
    std::chrono::milliseconds m_timeLimit = kDefaultTimeLimit;
};

}  // namespace zembrix
