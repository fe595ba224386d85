#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "zembrix/message_bus.h"

namespace zembrix {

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

}  // namespace zembrix
