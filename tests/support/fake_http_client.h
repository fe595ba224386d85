/*
 * Queues each request and lets the test complete the latest one through respond() or fail(). get()
 * shares one Pending between the list and the returned handle: destroying the handle marks it
 * cancelled, and finish() then drops the answer. Answered and cancelled requests stay in the list,
 * so requestCount() counts every get() made.
 */
#pragma once

#include <memory>
#include <vector>

#include "zembrix/https_client.h"

namespace quib::testing {

// An HTTP client whose requests wait until the test answers them.
class FakeHttpClient final : public zembrix::HttpClient {
public:
    struct Pending {
        QUrl url;
        Done done;
        bool cancelled = false;
    };

    std::unique_ptr<zembrix::HttpRequest> get(const QUrl& url, Done done) override {
        auto pending = std::make_shared<Pending>(Pending{url, std::move(done)});
        m_requests.push_back(pending);
        return std::make_unique<Handle>(pending);
    }

    std::size_t requestCount() const { return m_requests.size(); }
    // Needs at least one request, as do respond() and fail(): back() on an empty vector is
    // undefined.
    const Pending& last() const { return *m_requests.back(); }

    // Answers the latest request (unless it was cancelled, as a real client would not answer).
    void respond(int status, QByteArray body, QByteArray contentType = "application/json") {
        finish(zembrix::HttpResult{zembrix::HttpResponse{status, std::move(contentType), std::move(body)}, {}});
    }
    void fail(const QString& reason) { finish(zembrix::HttpResult{std::nullopt, reason}); }

private:
    class Handle final : public zembrix::HttpRequest {
    public:
        explicit Handle(std::shared_ptr<Pending> pending) : m_pending(std::move(pending)) {}
        ~Handle() override { m_pending->cancelled = true; }

    private:
        std::shared_ptr<Pending> m_pending;
    };

    void finish(zembrix::HttpResult result) {
        auto pending = m_requests.back();
        if (pending->cancelled || !pending->done) return;
        // Moved out first, so the callback may call get() again or drop its handle.
        auto done = std::move(pending->done);
        done(std::move(result));
    }

    std::vector<std::shared_ptr<Pending>> m_requests;
};

}  // namespace quib::testing
