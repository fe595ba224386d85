/*
 * Chooses the event source for a polling test from the requested mode and from what the runner
 * answers about raw input. Choosing a source goes through the capability lookup, which replies
 * from the cache or sends a probe over the messenger. A callback may therefore run before the call
 * returns or only later.
 */
#include "app/services/raw_mouse/raw_mouse_service.h"

#include <QPointer>

#include "app/services/raw_mouse/device_watch.h"
#include "app/services/raw_mouse/framework_source.h"
#include "app/services/raw_mouse/raw_source.h"

namespace quib {

RawMouseService::RawMouseService(zembrix::BinaryMessenger& messenger, const zembrix::Stopwatch& clock, QObject* parent)
    : QObject(parent), m_messenger(messenger), m_clock(clock) {}

void RawMouseService::getCapability(QObject* context, std::function<void(const RawMouseCapability&)> done) {
    if (m_capability) {
        done(*m_capability);
        return;
    }
    // The reply is addressed to the service, so it is cached even when the asker has gone.
    RawEventSource::checkSupported(
        m_messenger, this,
        [this, asker = QPointer<QObject>(context), done = std::move(done)](RawMouseCapability capability) {
            m_capability = capability;
            if (asker) done(capability);
        });
}

void RawMouseService::resolveSource(PollingMode mode, QObject* context,
                                    std::function<void(std::unique_ptr<PollingEventSource>)> done) {
    if (mode == PollingMode::framework) {
        done(std::make_unique<FrameworkEventSource>());
        return;
    }
    // A failed probe arrives here as an unsupported capability, so whenever done runs it gets a
    // source. It does not run when context goes before the probe ends.
    getCapability(context, [this, done = std::move(done)](const RawMouseCapability& capability) {
        if (capability.supported)
            done(std::make_unique<RawEventSource>(m_messenger, m_clock));
        else
            done(std::make_unique<FrameworkEventSource>());
    });
}

std::unique_ptr<RawDeviceWatch> RawMouseService::createDeviceWatch() {
    return std::make_unique<RawDeviceWatch>(m_messenger);
}

}  // namespace quib
