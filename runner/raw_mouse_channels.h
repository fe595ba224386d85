#pragma once

#include <memory>

#include "zembrix/event_channel.h"
#include "zembrix/method_channel.h"

namespace quib::runner {

class RawMouseCapture;

// Connects a RawMouseCapture to the message bus: the method channel
// "quib/raw_mouse" and the event channel "quib/raw_mouse_events". Destroying it
// removes both handlers.
class RawMouseChannels {
public:
    RawMouseChannels(zembrix::BinaryMessenger& messenger, RawMouseCapture& capture);
    ~RawMouseChannels();
    RawMouseChannels(const RawMouseChannels&) = delete;
    RawMouseChannels& operator=(const RawMouseChannels&) = delete;

private:
    zembrix::MethodChannel m_methodChannel;
    zembrix::EventChannel m_eventChannel;
};

}  // namespace quib::runner
