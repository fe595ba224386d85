#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "zembrix/message_bus.h"

namespace zembrix {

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
    // until the subscription is cancelled or context is gone. A later listen on the
    // same messenger and channel supersedes this one: cancelling a superseded
    // subscription sends nothing and leaves the newer one alone.
    std::unique_ptr<Subscription> listen(QObject* context, std::function<void(const EncodableValue&)> onEvent,
                                         std::function<void(const MethodError&)> onError = {});

    const QString& name() const { return m_name; }

private:
    BinaryMessenger& m_messenger;
    QString m_name;
};

}  // namespace zembrix
