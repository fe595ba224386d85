#include "zembrix/message_bus.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <utility>

namespace zembrix {

// One side of the bus. Messages and replies are posted as queued calls on the
// receiving endpoint's dispatcher object, so that they run from the UI thread's
// event loop in the order they were posted. Destroying an endpoint drops what is
// still queued for it.
class MessageBus::Endpoint final : public BinaryMessenger {
public:
    Endpoint() : m_dispatcher(std::make_unique<QObject>()) {}

    void setPeer(Endpoint* peer) { m_peer = peer; }

    void send(const QString& channel, ByteBuffer message, Reply reply) override {
        Endpoint* peer = m_peer;
        QPointer<QObject> replyTarget = m_dispatcher.get();
        post(peer->m_dispatcher.get(),
             [peer, channel, message = std::move(message), reply = std::move(reply), replyTarget]() mutable {
                 peer->deliver(channel, message, std::move(reply), replyTarget);
             });
    }

    HandlerId setMessageHandler(const QString& channel, Handler handler) override {
        if (!handler) {
            m_handlers.remove(channel);
            return 0;
        }
        const HandlerId id = ++m_lastHandlerId;
        m_handlers.insert(channel, Installed{std::move(handler), id});
        return id;
    }

    bool removeMessageHandler(const QString& channel, HandlerId id) override {
        const auto found = m_handlers.constFind(channel);
        if (id == 0 || found == m_handlers.constEnd() || found->id != id) return false;
        m_handlers.erase(found);
        return true;
    }

private:
    struct Installed {
        Handler handler;
        HandlerId id = 0;
    };

    template <typename F>
    static void post(QObject* target, F&& call) {
        if (target) QMetaObject::invokeMethod(target, std::forward<F>(call), Qt::QueuedConnection);
    }

    // Runs on this endpoint's dispatcher: hands the message to the channel's
    // handler, or answers "no handler" to the sender.
    void deliver(const QString& channel, const ByteBuffer& message, Reply reply, QPointer<QObject> replyTarget) {
        const auto found = m_handlers.constFind(channel);
        if (found == m_handlers.constEnd()) {
            if (reply) post(replyTarget.data(), [reply = std::move(reply)] { reply(SendOutcome{true, {}}); });
            return;
        }
        // A copy: the handler may replace or remove itself while it runs.
        const Handler handler = found->handler;
        auto answered = std::make_shared<bool>(false);
        handler(message, [answered, reply = std::move(reply), replyTarget](ByteBuffer bytes) {
            if (*answered) return;  // only the first answer counts
            *answered = true;
            if (!reply) return;
            post(replyTarget.data(), [reply, bytes = std::move(bytes)]() mutable {
                reply(SendOutcome{false, std::move(bytes)});
            });
        });
    }

    std::unique_ptr<QObject> m_dispatcher;
    Endpoint* m_peer = nullptr;
    QHash<QString, Installed> m_handlers;
    HandlerId m_lastHandlerId = 0;
};

MessageBus::MessageBus() : m_app(std::make_unique<Endpoint>()), m_platform(std::make_unique<Endpoint>()) {
    m_app->setPeer(m_platform.get());
    m_platform->setPeer(m_app.get());
}

MessageBus::~MessageBus() = default;

BinaryMessenger& MessageBus::appSide() { return *m_app; }
BinaryMessenger& MessageBus::platformSide() { return *m_platform; }

}  // namespace zembrix
