/*
 * Carries method calls and their answers over a messenger as encoded bytes. invokeMethod() encodes
 * the call and wraps done in a reply that decodes the answer; setMethodCallHandler() does the
 * reverse, decoding each call and encoding whatever the handler responds.
 */
#include "zembrix/method_channel.h"

#include <QPointer>
#include <utility>

namespace zembrix {

MethodChannel::MethodChannel(BinaryMessenger& messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name)) {}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments, QObject* context,
                                 std::function<void(MethodResponse)> done) {
    BinaryMessenger::Reply reply;
    if (done) {
        const bool guarded = context != nullptr;
        reply = [guarded, context = QPointer<QObject>(context), done = std::move(done),
                 name = m_name](SendOutcome outcome) {
            // Checked when the answer arrives, since the context may have been destroyed in the
            // meantime.
            if (guarded && !context) return;
            done(outcome.noHandler ? MethodResponse::noHandler(name.toStdString())
                                   : codec::decodeEnvelope(outcome.reply));
        };
    }
    // Without done the reply is empty, which tells the messenger that no answer is wanted.
    m_messenger.send(m_name, codec::encodeMethodCall({method, arguments}), std::move(reply));
}

void MethodChannel::setMethodCallHandler(Handler handler) {
    if (!handler) {
        m_messenger.setMessageHandler(m_name, {});
        return;
    }
    m_messenger.setMessageHandler(
        m_name, [handler = std::move(handler)](const ByteBuffer& message, BinaryMessenger::Responder respond) {
            std::string error;
            const auto call = codec::decodeMethodCall(message, &error);
            if (!call) {
                respond(codec::encodeErrorEnvelope({"malformed_call", error, {}}));
                return;
            }
            // The call is passed by reference to a local, so a handler that responds later must
            // copy what it needs from it; respond itself may be kept.
            handler(*call, [respond = std::move(respond)](MethodResponse response) {
                respond(codec::encodeResponse(response));
            });
        });
}

}  // namespace zembrix
