/*
 * Builds a cancellable event stream out of plain messages on one channel name. listen() installs
 * an event handler on its own messenger, then sends "listen" as a method call; the handler set by
 * setStreamHandler() decodes it on the other side and hands onListen a sink stamped with a fresh
 * listener id. Events travel back as envelopes under the same name for as long as that id is
 * current. Cancelling removes the event handler and sends "cancel", which sets the current id back
 * to 0.
 */
#include "zembrix/event_channel.h"

#include <QPointer>
#include <cstdint>
#include <utility>

#include "zembrix/method_channel.h"

namespace zembrix {
namespace {

// Which listener is current on a channel of the platform side. A sink whose
// listener has been cancelled or replaced sends nothing.
struct StreamState {
    std::uint64_t currentListener = 0;  // 0: nobody listens
    std::uint64_t nextListener = 1;
};

class ChannelEventSink final : public EventSink {
public:
    ChannelEventSink(BinaryMessenger& messenger, QString name, std::shared_ptr<StreamState> state, std::uint64_t id)
        : m_messenger(messenger), m_name(std::move(name)), m_state(std::move(state)), m_id(id) {}

    void success(const EncodableValue& event) override { send(codec::encodeSuccessEnvelope(event)); }
    void error(const MethodError& error) override { send(codec::encodeErrorEnvelope(error)); }

private:
    void send(ByteBuffer bytes) {
        // Compared at each send, so a sink that onListen's owner still keeps goes quiet by itself.
        // After two listens the ids are 1 and 2 and currentListener is 2: sink 1 drops its events,
        // sink 2 sends.
        if (m_state->currentListener != m_id) return;
        m_messenger.send(m_name, std::move(bytes), {});
    }

    // Held by reference, so the messenger must outlive every sink that may still send.
    BinaryMessenger& m_messenger;
    QString m_name;
    std::shared_ptr<StreamState> m_state;
    std::uint64_t m_id;
};

// The listening side's subscription. It owns the event handler it installed on the
// messenger; once a later listen has replaced that handler it is superseded, and
// cancelling it neither removes the newer handler nor cancels the newer stream.
class ChannelSubscription final : public EventChannel::Subscription {
public:
    ChannelSubscription(BinaryMessenger& messenger, QString name) : m_messenger(messenger), m_name(std::move(name)) {}
    ~ChannelSubscription() override { cancel(); }

    std::shared_ptr<const bool> activeFlag() const { return m_active; }
    void setHandlerId(BinaryMessenger::HandlerId id) { m_handlerId = id; }

    void cancel() override {
        // Makes a second call harmless, such as the destructor's after an explicit cancel().
        if (!*m_active) return;
        *m_active = false;
        if (!m_messenger.removeMessageHandler(m_name, m_handlerId)) return;  // superseded
        m_messenger.send(m_name, codec::encodeMethodCall({"cancel", {}}), {});
    }

private:
    BinaryMessenger& m_messenger;
    QString m_name;
    BinaryMessenger::HandlerId m_handlerId = 0;
    // Shared with the closures made in listen(), which can outlive this object and still have to
    // read that it was cancelled.
    std::shared_ptr<bool> m_active = std::make_shared<bool>(true);
};

}  // namespace

EventChannel::EventChannel(BinaryMessenger& messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name)) {}

void EventChannel::setStreamHandler(StreamHandler handler) {
    // One of the two callbacks is enough to install a handler; a "listen" without onListen, or a
    // "cancel" without onCancel, is then answered with success.
    if (!handler.onListen && !handler.onCancel) {
        m_messenger.setMessageHandler(m_name, {});
        return;
    }
    auto state = std::make_shared<StreamState>();
    // The closure captures the messenger and a copy of the name instead of this, so it does not
    // depend on the EventChannel staying alive.
    BinaryMessenger& messenger = m_messenger;
    m_messenger.setMessageHandler(m_name, [&messenger, name = m_name, state, handler = std::move(handler)](
                                              const ByteBuffer& message, BinaryMessenger::Responder respond) {
        std::string decodeError;
        const auto call = codec::decodeMethodCall(message, &decodeError);
        if (!call) {
            respond(codec::encodeErrorEnvelope({"malformed_call", decodeError, {}}));
            return;
        }
        std::optional<MethodError> error;
        if (call->method == "listen") {
            const std::uint64_t id = state->nextListener++;
            // Set before onListen runs, so that the sink can already send from inside that call.
            state->currentListener = id;
            if (handler.onListen) {
                error =
                    handler.onListen(call->arguments, std::make_unique<ChannelEventSink>(messenger, name, state, id));
            }
            // A refused listener's sink stays silent even if the handler kept it.
            if (error) state->currentListener = 0;
        } else if (call->method == "cancel") {
            state->currentListener = 0;
            if (handler.onCancel) error = handler.onCancel(call->arguments);
        } else {
            // The empty reply stands for "not implemented".
            respond({});
            return;
        }
        respond(error ? codec::encodeErrorEnvelope(*error) : codec::encodeSuccessEnvelope({}));
    });
}

std::unique_ptr<EventChannel::Subscription> EventChannel::listen(QObject* context,
                                                                 std::function<void(const EncodableValue&)> onEvent,
                                                                 std::function<void(const MethodError&)> onError) {
    auto subscription = std::make_unique<ChannelSubscription>(m_messenger, m_name);
    const std::shared_ptr<const bool> active = subscription->activeFlag();

    // Remembered separately because a null QPointer alone cannot tell "no context given" from
    // "context destroyed".
    const bool guarded = context != nullptr;
    auto deliverable = [guarded, context = QPointer<QObject>(context), active] {
        return *active && (!guarded || context);
    };
    subscription->setHandlerId(m_messenger.setMessageHandler(
        m_name, [deliverable, onEvent, onError](const ByteBuffer& message, BinaryMessenger::Responder respond) {
            respond({});
            if (!deliverable()) return;
            const MethodResponse event = codec::decodeEnvelope(message);
            if (event.kind == MethodResponse::Kind::success) {
                if (onEvent) onEvent(event.value);
            } else if (onError) {
                onError(event.error);
            }
        }));

    // The answer to "listen" is an error when the platform side refused the
    // listener or has no stream handler; it reaches onError.
    MethodChannel(m_messenger, m_name)
        .invokeMethod("listen", {}, nullptr, [deliverable, onError](const MethodResponse& response) {
            if (response.kind != MethodResponse::Kind::success && onError && deliverable()) onError(response.error);
        });
    return subscription;
}

}  // namespace zembrix
