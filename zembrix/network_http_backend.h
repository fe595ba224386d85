#pragma once

#include <QUrl>
#include <memory>

#include "zembrix/https_client.h"

namespace zembrix {

class Scheduler;

// The GETs on Qt Network. They live in a module of their own (network_http_module.cpp),
// loaded by NetworkHttpClient at its first request, so that a process that fetches
// nothing neither loads nor links Qt Network and the libraries under it.
class NetworkHttpBackend {
public:
    virtual ~NetworkHttpBackend() = default;
    // `url` is an https address.
    virtual std::unique_ptr<HttpRequest> get(const QUrl& url, const HttpRequestLimits& limits,
                                             HttpClient::Done done) = 0;
};

// The module's one exported function: a backend whose timers run on `scheduler`.
using CreateNetworkHttpBackend = NetworkHttpBackend* (*)(Scheduler* scheduler);
inline constexpr char kCreateNetworkHttpBackendSymbol[] = "zembrix_create_network_http_backend";

}  // namespace zembrix
