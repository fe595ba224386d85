#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quib {

// How the polling test takes its event times. `auto` is a C++ keyword, so the
// first mode is named `automatic`; it behaves like `raw`.
enum class PollingMode { automatic, raw, framework };

// Where the polling test's event times come from.
class PollingEventSource {
public:
    // One non-empty list of event times in whole milliseconds on the source's own
    // clock (since start), in the order the source produced them.
    using OnBatch = std::function<void(const std::vector<std::int64_t>& times)>;

    virtual ~PollingEventSource() = default;

    // "Raw" or "Framework", shown to the user.
    virtual QString label() const = 0;
    // True: after start the source delivers batches itself. False: it delivers
    // nothing and the consumer records pointer moves on its own clock.
    virtual bool deliversEvents() const = 0;
    // At most once per source object.
    virtual void start(OnBatch onBatch) = 0;
    // Harmless when repeated or when the source was never started.
    virtual void stop() = 0;
    // The same reports as each batch, timed in microseconds on the same clock, for
    // the interval statistics. Sources that only have millisecond times ignore it.
    virtual void setOnBatchMicros(OnBatch onBatchMicros) { (void)onBatchMicros; }
    // Before start: only the reports of this device (a runner's device number) count;
    // every device when empty. Sources that cannot tell devices apart ignore it.
    virtual void setDevice(std::optional<std::int64_t> device) { (void)device; }
    // Whether the times delivered so far are each report's own, measured by the
    // system, rather than spread over a period or taken on arrival.
    virtual bool timesMeasured() const { return false; }
};

}  // namespace quib
