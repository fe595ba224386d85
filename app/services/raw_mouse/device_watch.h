#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "zembrix/event_channel.h"
#include "zembrix/method_channel.h"

namespace quib {

// A pointing device that sent raw reports: the runner's number for it and its name.
struct RawMouseDevice {
    std::int64_t id = 0;
    QString name;
    friend bool operator==(const RawMouseDevice&, const RawMouseDevice&) = default;
};

// Learns which pointing devices report while it runs, without changing the
// pointer settings: the runner announces each device the first time it reports.
// Only one listener of the raw mouse events exists at a time, so a watch ends
// before a capture begins.
class RawDeviceWatch final {
public:
    using OnDevice = std::function<void(const RawMouseDevice& device)>;

    explicit RawDeviceWatch(zembrix::BinaryMessenger& messenger);
    // Ends a watch that still runs.
    ~RawDeviceWatch();
    RawDeviceWatch(const RawDeviceWatch&) = delete;
    RawDeviceWatch& operator=(const RawDeviceWatch&) = delete;

    // Asks the runner to watch and listens for its announcements; does nothing while watching.
    void start(OnDevice onDevice);
    // Stops listening and asks the runner to end the watch; harmless when not watching.
    void stop();
    bool isWatching() const { return m_subscription != nullptr; }

    // The device an event announces, or nothing for any other event (a list of counts).
    static std::optional<RawMouseDevice> deviceFromEvent(const zembrix::EncodableValue& event);

private:
    zembrix::MethodChannel m_methods;
    zembrix::EventChannel m_events;
    // Announcements addressed to this watch are dropped once it is gone.
    QObject m_context;
    std::unique_ptr<zembrix::EventChannel::Subscription> m_subscription;
};

}  // namespace quib
