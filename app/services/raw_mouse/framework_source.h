#pragma once

#include "app/services/raw_mouse/event_source.h"

namespace quib {

// The toolkit's own pointer moves, as the windowing layer delivers them (Qt
// compresses queued motion on X11; that coalescing is what this mode shows).
// The consumer records the moves itself, so the source does nothing.
class FrameworkEventSource final : public PollingEventSource {
public:
    static QString kLabel() { return QStringLiteral("Framework"); }

    QString label() const override { return kLabel(); }
    bool deliversEvents() const override { return false; }
    void start(OnBatch) override {}
    void stop() override {}
};

}  // namespace quib
