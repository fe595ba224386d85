#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "zembrix/standard_codec.h"

namespace zembrix {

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
    // Names one installation of a handler; 0 names none.
    using HandlerId = std::uint64_t;

    virtual ~BinaryMessenger() = default;
    // reply may be empty when the sender does not want the answer.
    virtual void send(const QString& channel, ByteBuffer message, Reply reply) = 0;
    // Replaces the channel's handler; an empty handler removes it (and answers 0).
    virtual HandlerId setMessageHandler(const QString& channel, Handler handler) = 0;
    // Removes the channel's handler only while it is still the installation id, so
    // that a handler installed later is left alone. Answers whether it removed it.
    virtual bool removeMessageHandler(const QString& channel, HandlerId id) = 0;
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

}  // namespace zembrix
