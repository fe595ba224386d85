#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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

// The bounds NetworkHttpClient puts on each request.
struct HttpRequestLimits {
    std::int64_t maxBodyBytes = 0;
    std::chrono::milliseconds timeLimit{0};
    QByteArray extraCertificatesPem;  // trust anchors on top of the system's, PEM
};

// One-shot HTTPS GETs whose outcome arrives later on the UI thread. The callback may
// destroy the request's handle.
class HttpClient {
public:
    using Done = std::function<void(HttpResult)>;

    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpRequest> get(const QUrl& url, Done done) = 0;
};

class NetworkHttpBackend;

// GETs on Qt Network, bounded so that a broken or hostile server cannot hold or flood the
// app: the body is capped, the whole request has a time limit, and redirects may not step
// down from HTTPS to plain HTTP. Certificates are verified against the system's trust store
// plus the certificates handed to trustCertificates().
//
// Qt Network is reached through a module loaded by the first request (see
// network_http_backend.h); a module that cannot be loaded fails each request with the
// reason. The module is looked for next to the executable and in quib's library
// directory, unless a path is given.
class NetworkHttpClient final : public HttpClient {
public:
    static constexpr std::int64_t kDefaultMaxBodyBytes = 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{15000};

    explicit NetworkHttpClient(Scheduler& scheduler, QString modulePath = {});
    ~NetworkHttpClient() override;
    NetworkHttpClient(const NetworkHttpClient&) = delete;
    NetworkHttpClient& operator=(const NetworkHttpClient&) = delete;

    // Extra trust anchors (a test server's throw-away certificate) in PEM, on top of the system's.
    void trustCertificates(const QByteArray& pem) { m_limits.extraCertificatesPem += pem; }
    void setMaxBodyBytes(std::int64_t bytes) { m_limits.maxBodyBytes = bytes; }
    void setTimeLimit(std::chrono::milliseconds limit) { m_limits.timeLimit = limit; }

    std::unique_ptr<HttpRequest> get(const QUrl& url, Done done) override;

private:
    Scheduler& m_scheduler;
    QString m_modulePath;
    std::unique_ptr<NetworkHttpBackend> m_backend;  // made by the first request
    QString m_loadError;
    HttpRequestLimits m_limits{kDefaultMaxBodyBytes, kDefaultTimeLimit, {}};
};

// Whether a NetworkHttpClient has loaded the network module in this process.
bool networkHttpModuleLoaded();

}  // namespace zembrix
