#pragma once

#include <QCoreApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/raw_mouse_protocol.h"
#include "zembrix/event_channel.h"
#include "zembrix/method_channel.h"

namespace quib::testing {

// Runs every delivery queued on the message bus, including those queued while delivering.
inline void deliverMessages() {
    for (int i = 0; i < 16; ++i) QCoreApplication::sendPostedEvents();
}

// The runner's side of the raw mouse channels, played by the test: answers the
// probe as told, records every call in order and sends events to the listener.
class FakeRawMousePlatform {
public:
    explicit FakeRawMousePlatform(zembrix::MessageBus& bus)
        : m_methods(bus.platformSide(), QString::fromLatin1(raw_mouse_protocol::kMethodChannel)),
          m_events(bus.platformSide(), QString::fromLatin1(raw_mouse_protocol::kEventChannel)) {
        m_methods.setMethodCallHandler(
            [this](const zembrix::MethodCall& call, zembrix::MethodChannel::Respond respond) {
                calls.push_back(call.method);
                if (call.method == raw_mouse_protocol::kIsSupported) {
                    if (m_holdProbe) {
                        m_heldProbes.push_back(std::move(respond));
                        return;
                    }
                    respond(m_probeReply);
                } else if (call.method == raw_mouse_protocol::kStartCapture ||
                           call.method == raw_mouse_protocol::kStopCapture ||
                           call.method == raw_mouse_protocol::kWatchDevices ||
                           call.method == raw_mouse_protocol::kUnwatchDevices) {
                    if (call.method == raw_mouse_protocol::kStartCapture) startArguments.push_back(call.arguments);
                    respond(zembrix::MethodResponse::success());
                } else {
                    respond(zembrix::MethodResponse::notImplemented());
                }
            });
        m_events.setStreamHandler(
            {[this](const zembrix::EncodableValue&,
                    std::unique_ptr<zembrix::EventSink> sink) -> std::optional<zembrix::MethodError> {
                 calls.emplace_back("listen");
                 m_sink = std::move(sink);
                 return std::nullopt;
             },
             [this](const zembrix::EncodableValue&) -> std::optional<zembrix::MethodError> {
                 calls.emplace_back("cancel");
                 if (!m_sink) return zembrix::MethodError{"error", "No active stream to cancel", {}};
                 m_sink.reset();
                 return std::nullopt;
             }});
    }

    // The reply to "isSupported" (by default the one-entry map "supported" = true).
    void setProbeReply(zembrix::MethodResponse reply) { m_probeReply = std::move(reply); }
    // Keeps probes unanswered until answerHeldProbes().
    void holdProbes() { m_holdProbe = true; }
    void answerHeldProbes() {
        m_holdProbe = false;
        for (auto& respond : m_heldProbes) respond(m_probeReply);
        m_heldProbes.clear();
    }
    // A runner without raw capture: no handler on the method channel.
    void removeMethodHandler() { m_methods.setMethodCallHandler({}); }

    bool listening() const { return m_sink != nullptr; }
    // Sends one event to the attached listener, if any; delivered by deliverMessages().
    void sendEvent(const zembrix::EncodableValue& event) {
        if (m_sink) m_sink->success(event);
    }
    // Announces a device as a watching runner does the first time it reports.
    void sendDevice(std::int64_t id, const std::string& name) {
        sendEvent(zembrix::EncodableMap{{"device", id}, {"name", name}});
    }
    void sendCounts(const std::vector<std::int32_t>& counts) {
        zembrix::EncodableList list;
        for (const std::int32_t count : counts) list.emplace_back(count);
        sendEvent(list);
    }

    int count(const std::string& method) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), method));
    }

    // Every call received, in order: "isSupported", "watchDevices", "unwatchDevices", "startCapture",
    // "listen", "cancel", "stopCapture".
    std::vector<std::string> calls;
    // The arguments of every "startCapture", in order.
    std::vector<zembrix::EncodableValue> startArguments;

private:
    zembrix::MethodChannel m_methods;
    zembrix::EventChannel m_events;
    zembrix::MethodResponse m_probeReply = zembrix::MethodResponse::success(zembrix::EncodableMap{{"supported", true}});
    bool m_holdProbe = false;
    std::vector<zembrix::MethodChannel::Respond> m_heldProbes;
    std::unique_ptr<zembrix::EventSink> m_sink;
};

// The unit tests have no application object of their own; the bus needs one.
inline void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

}  // namespace quib::testing
