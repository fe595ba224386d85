#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "app/services/raw_mouse/event_source.h"
#include "app/services/raw_mouse/raw_mouse_capability.h"

namespace zembrix {
class BinaryMessenger;
class Stopwatch;
}  // namespace zembrix

namespace quib {

class RawDeviceWatch;

// Picks the polling test's event source. One instance lives for the whole
// process; it asks the runner about raw input once and keeps the answer,
// whatever it was, so a failed probe is never repeated.
class RawMouseService final : public QObject {
    Q_OBJECT

public:
    RawMouseService(zembrix::BinaryMessenger& messenger, const zembrix::Stopwatch& clock, QObject* parent = nullptr);

    // Gives the cached capability at once, or probes and caches the outcome. done
    // runs on the UI thread, and only while context lives. Calls that overlap
    // before a probe has finished each probe; the last to finish stays cached.
    void getCapability(QObject* context, std::function<void(const RawMouseCapability&)> done);

    // A new source for the mode: framework never probes; raw and automatic give a
    // raw source when raw input is supported and a framework source otherwise.
    void resolveSource(PollingMode mode, QObject* context,
                       std::function<void(std::unique_ptr<PollingEventSource>)> done);

    // A watch for the pointing devices that report, through the same runner.
    std::unique_ptr<RawDeviceWatch> createDeviceWatch();

    const std::optional<RawMouseCapability>& cachedCapability() const { return m_capability; }

private:
    zembrix::BinaryMessenger& m_messenger;
    const zembrix::Stopwatch& m_clock;
    std::optional<RawMouseCapability> m_capability;
};

}  // namespace quib
