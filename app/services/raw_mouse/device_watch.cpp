/*
 * Asks the runner over a method channel to watch for devices and turns the announcements on an
 * event channel into RawMouseDevice callbacks. The subscription doubles as the watching state:
 * start sets it, stop clears it, and both return early when there is nothing to change.
 */
#include "app/services/raw_mouse/device_watch.h"

#include "protocol/raw_mouse_protocol.h"

namespace quib {

using zembrix::EncodableMap;
using zembrix::EncodableValue;
namespace protocol = raw_mouse_protocol;

RawDeviceWatch::RawDeviceWatch(zembrix::BinaryMessenger& messenger)
    : m_methods(messenger, QString::fromLatin1(protocol::kMethodChannel)),
      m_events(messenger, QString::fromLatin1(protocol::kEventChannel)) {}

RawDeviceWatch::~RawDeviceWatch() { stop(); }

// A call while a watch runs keeps the first callback and drops the new one.
void RawDeviceWatch::start(OnDevice onDevice) {
    if (m_subscription) return;
    // Neither reply is awaited: a runner that cannot watch simply announces nothing.
    m_methods.invokeMethod(protocol::kWatchDevices, EncodableValue(), nullptr, {});
    m_subscription = m_events.listen(&m_context, [onDevice = std::move(onDevice)](const EncodableValue& event) {
        if (const auto device = deviceFromEvent(event)) onDevice(*device);
    });
}

void RawDeviceWatch::stop() {
    if (!m_subscription) return;
    // Listening ends before the runner is told, so the callback is not left subscribed after the
    // watch has been called off.
    m_subscription->cancel();
    m_subscription.reset();
    m_methods.invokeMethod(protocol::kUnwatchDevices, EncodableValue(), nullptr, {});
}

std::optional<RawMouseDevice> RawDeviceWatch::deviceFromEvent(const EncodableValue& event) {
    const auto* map = event.getIf<EncodableMap>();
    if (map == nullptr) return std::nullopt;
    const auto id = map->find(protocol::kDevice);
    const auto name = map->find(protocol::kName);
    if (id == map->end() || name == map->end()) return std::nullopt;
    const auto* text = name->second.getIf<std::string>();
    if (text == nullptr) return std::nullopt;
    RawMouseDevice device;
    // The number may arrive as a 32-bit or a 64-bit integer, so both are tried; any other type
    // rejects the event.
    if (const auto* small = id->second.getIf<std::int32_t>())
        device.id = *small;
    else if (const auto* large = id->second.getIf<std::int64_t>())
        device.id = *large;
    else
        return std::nullopt;
    device.name = QString::fromStdString(*text);
    return device;
}

}  // namespace quib
