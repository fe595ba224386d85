/*
 * Passes method calls to the capture and returns its replies, and turns each listen request into a
 * sender that the capture calls for every event. Control runs from the bus into the capture, while
 * events run back through the sink it was given.
 */
#include "runner/raw_mouse_channels.h"

#include <QString>

#include "protocol/raw_mouse_protocol.h"
#include "runner/raw_mouse_capture.h"

namespace quib::runner {

RawMouseChannels::RawMouseChannels(zembrix::BinaryMessenger& messenger, RawMouseCapture& capture)
    : m_methodChannel(messenger, QString::fromLatin1(raw_mouse_protocol::kMethodChannel)),
      m_eventChannel(messenger, QString::fromLatin1(raw_mouse_protocol::kEventChannel)) {
    m_methodChannel.setMethodCallHandler(
        [&capture](const zembrix::MethodCall& call, const zembrix::MethodChannel::Respond& respond) {
            // Not const, so that the value can be moved into the response; an unimplemented method
            // drops it.
            RawMouseReply reply = capture.handleMethodCall(call.method, call.arguments);
            respond(reply.implemented ? zembrix::MethodResponse::success(std::move(reply.value))
                                      : zembrix::MethodResponse::notImplemented());
        });

    zembrix::EventChannel::StreamHandler stream;
    stream.onListen = [&capture](const zembrix::EncodableValue&,
                                 std::unique_ptr<zembrix::EventSink> sink) -> std::optional<zembrix::MethodError> {
        // std::function needs a copyable callable, which a lambda owning a unique_ptr is not;
        // shared ownership keeps the sink alive as long as any copy of the sender.
        std::shared_ptr<zembrix::EventSink> shared(std::move(sink));
        capture.listen([shared](const zembrix::EncodableValue& event) { shared->success(event); });
        return std::nullopt;
    };
    stream.onCancel = [&capture](const zembrix::EncodableValue&) -> std::optional<zembrix::MethodError> {
        if (const auto error = capture.cancel()) return zembrix::MethodError{error->code, error->message, {}};
        return std::nullopt;
    };
    m_eventChannel.setStreamHandler(std::move(stream));
}

RawMouseChannels::~RawMouseChannels() {
    // Both handlers hold a plain reference to the capture, so it must outlive this object.
    m_methodChannel.setMethodCallHandler({});
    m_eventChannel.setStreamHandler({});
}

}  // namespace quib::runner
