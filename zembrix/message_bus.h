#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "zembrix/encodable_value.h"

namespace zembrix {

using ByteBuffer = std::vector<std::uint8_t>;

// The answer to one raw send: a reply (possibly empty, meaning "not implemented"),
// or no handler at all on the channel.
struct SendOutcome {
    bool noHandler = false;
    ByteBuffer reply;
};

// One side of the message bus. What one side sends reaches the handler that the
// other side registered under the channel name. Every message and every reply is
// delivered through the UI thread's event loop, in the order sent.
class BinaryMessenger {
public:
    using Reply = std::function<void(SendOutcome)>;
    using Responder = std::function<void(ByteBuffer reply)>;
    using Handler = std::function<void(const ByteBuffer& message, Responder respond)>;

    virtual ~BinaryMessenger() = default;
    // reply may be empty when the sender does not want the answer.
    virtual void send(const QString& channel, ByteBuffer message, Reply reply) = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const QString& channel, Handler handler) = 0;
};

// The bus between the runner (platform side) and the app (app side), in one process.
class MessageBus {
public:
    MessageBus();
    ~MessageBus();
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    BinaryMessenger& appSide();
    BinaryMessenger& platformSide();

private:
    class Endpoint;
    std::unique_ptr<Endpoint> m_app;
    std::unique_ptr<Endpoint> m_platform;
};

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

struct MethodError {
    std::string code;
    std::string message;
    EncodableValue details;
};

// The outcome of a method call as the caller sees it.
struct MethodResponse {
    enum class Kind { success, error, notImplemented, noHandler };

    Kind kind = Kind::success;
    EncodableValue value;   // success
    MethodError error;      // error; for noHandler and undecodable replies a readable code and message

    static MethodResponse success(EncodableValue value = {});
    static MethodResponse failure(std::string code, std::string message, EncodableValue details = {});
    static MethodResponse notImplemented();
    static MethodResponse noHandler(const QString& channel);
    bool isSuccess() const { return kind == Kind::success; }
};

// The standard binary codec: values, method calls and reply envelopes. Malformed
// bytes never crash: decoding reports them as an error instead.
namespace codec {
ByteBuffer encodeValue(const EncodableValue& value);
std::optional<EncodableValue> decodeValue(const ByteBuffer& bytes, std::string* error = nullptr);
ByteBuffer encodeMethodCall(const MethodCall& call);
std::optional<MethodCall> decodeMethodCall(const ByteBuffer& bytes, std::string* error = nullptr);
ByteBuffer encodeSuccessEnvelope(const EncodableValue& value);
ByteBuffer encodeErrorEnvelope(const MethodError& error);
// An empty buffer decodes as notImplemented; malformed bytes as an error response.
MethodResponse decodeEnvelope(const ByteBuffer& bytes);
}  // namespace codec

// Calls methods on, or handles the method calls of, one named channel.
class MethodChannel {
public:
    using Respond = std::function<void(MethodResponse)>;
    using Handler = std::function<void(const MethodCall& call, Respond respond)>;

    MethodChannel(BinaryMessenger& messenger, QString name);

    // Caller side. done runs on the UI thread; it is dropped when context is gone.
    void invokeMethod(const std::string& method, const EncodableValue& arguments, QObject* context,
                      std::function<void(MethodResponse)> done);
    // Handler side. respond is called once, now or later; notImplemented gives the empty reply.
    void setMethodCallHandler(Handler handler);

    const QString& name() const { return m_name; }

private:
    BinaryMessenger& m_messenger;
    QString m_name;
};

// The platform side's way to send events to the current listener.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void success(const EncodableValue& event) = 0;
    virtual void error(const MethodError& error) = 0;
};

// A stream of events on one named channel. The listening side sends "listen" and
// "cancel" as method calls; the platform side answers them and sends events.
class EventChannel {
public:
    struct StreamHandler {
        // Both answer an error to refuse.
        std::function<std::optional<MethodError>(const EncodableValue& arguments, std::unique_ptr<EventSink> sink)>
            onListen;
        std::function<std::optional<MethodError>(const EncodableValue& arguments)> onCancel;
    };

    // The listening side's handle; cancel() (or destruction) sends "cancel" once.
    class Subscription {
    public:
        virtual ~Subscription() = default;
        virtual void cancel() = 0;
    };

    EventChannel(BinaryMessenger& messenger, QString name);

    // Platform side.
    void setStreamHandler(StreamHandler handler);

    // Listening side: sends "listen"; events and errors arrive on the UI thread
    // until the subscription is cancelled or context is gone.
    std::unique_ptr<Subscription> listen(QObject* context, std::function<void(const EncodableValue&)> onEvent,
                                         std::function<void(const MethodError&)> onError = {});

    const QString& name() const { return m_name; }

private:
    BinaryMessenger& m_messenger;
    QString m_name;
};

}  // namespace zembrix
