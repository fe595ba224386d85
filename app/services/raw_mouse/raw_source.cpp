/*
 * Turns the runner's raw mouse messages into event times, and its support reply into a capability.
 * A start asks for a capture over the method channel and listens on the event channel. Each event
 * then goes to the handler, which either takes the elements as measured times or spreads packet
 * counts over the time since the previous batch. The stopwatch and the two marks of the last batch
 * tie the events of a run together, so they are reset before listening begins.
 */
#include "app/services/raw_mouse/raw_source.h"

#include <QPointer>

#include "protocol/raw_mouse_protocol.h"
#include "zembrix/console.h"
#include "zembrix/numbers.h"

namespace quib {
namespace {

using zembrix::EncodableList;
using zembrix::EncodableMap;
using zembrix::EncodableValue;
using zembrix::MethodResponse;
namespace protocol = raw_mouse_protocol;

// Words for the error texts. The last line is the fallback, so a value of a kind not tested above
// is called a map too.
QString typeName(const EncodableValue& value) {
    if (value.isNull()) return QStringLiteral("null");
    if (value.is<bool>()) return QStringLiteral("a boolean");
    if (value.is<std::int32_t>() || value.is<std::int64_t>()) return QStringLiteral("an integer");
    if (value.is<double>()) return QStringLiteral("a double");
    if (value.is<std::string>()) return QStringLiteral("a text");
    if (value.is<EncodableList>()) return QStringLiteral("a list");
    return QStringLiteral("a map");
}

QString unexpectedReply(const QString& what) { return QStringLiteral("Unexpected reply to isSupported: ") + what; }

// An optional text entry of the reply; a value of another kind is a fault of the reply.
bool readOptionalText(const EncodableMap& map, const char* key, std::optional<QString>& out, QString& error) {
    const auto entry = map.find(key);
    // A missing key and a null entry both count as absent: out keeps what it held and the read
    // succeeds.
    if (entry == map.end() || entry->second.isNull()) return true;
    if (const auto* text = entry->second.getIf<std::string>()) {
        out = QString::fromStdString(*text);
        return true;
    }
    error =
        unexpectedReply(QStringLiteral("\"%1\" is %2, not a text").arg(QLatin1String(key), typeName(entry->second)));
    return false;
}

// Accepts both integer widths of the codec and widens them to 64 bits. A double or a boolean gives
// no value, even when it holds a whole number.
std::optional<std::int64_t> asInteger(const EncodableValue& value) {
    if (const auto* small = value.getIf<std::int32_t>()) return *small;
    if (const auto* large = value.getIf<std::int64_t>()) return *large;
    return std::nullopt;
}

}  // namespace

RawEventSource::RawEventSource(zembrix::BinaryMessenger& messenger, const zembrix::Stopwatch& clock)
    : m_clock(clock),
      m_methods(messenger, QString::fromLatin1(protocol::kMethodChannel)),
      m_events(messenger, QString::fromLatin1(protocol::kEventChannel)) {}

RawEventSource::~RawEventSource() {
    // A source dropped while it captures (its view gone without a stop) must not
    // leave the runner capturing and the user's pointer settings changed.
    if (m_captureRequested) stop();
}

// While running this is the time since start; after a stop it stays frozen at the length of the
// last run.
std::int64_t RawEventSource::stopwatchMicros() const {
    return m_running ? m_clock.elapsedMicros() - m_startedAtMicros : m_stoppedElapsedMicros;
}

std::int64_t RawEventSource::stopwatchMillis() const { return stopwatchMicros() / 1000; }

void RawEventSource::start(OnBatch onBatch) {
    m_onBatch = std::move(onBatch);
    m_running = true;
    // From here the run's time starts at 0, and so do both marks below. A first batch of counts
    // arriving at 50 ms is therefore spread over 0 to 50.
    m_startedAtMicros = m_clock.elapsedMicros();
    m_lastBatchMs = 0;
    m_lastBatchUs = 0;

    // The reply is not awaited: a capture that does not start simply sends nothing.
    m_captureRequested = true;
    // Without a device the arguments stay null, as a runner that knows nothing of devices expects.
    EncodableValue arguments;
    if (m_device) arguments = EncodableMap{{protocol::kDevice, *m_device}};
    m_methods.invokeMethod(protocol::kStartCapture, std::move(arguments), nullptr, {});
    m_subscription = m_events.listen(&m_context, [this](const EncodableValue& event) { handleEvent(event); });
}

void RawEventSource::stop() {
    if (m_subscription) {
        m_subscription->cancel();
        m_subscription.reset();
    }
    // A second stop must not measure again: m_running is already false then, so the frozen time is
    // kept.
    if (m_running) {
        m_stoppedElapsedMicros = m_clock.elapsedMicros() - m_startedAtMicros;
        m_running = false;
    }
    // Also when never started: the runner ignores a stop without a capture.
    m_captureRequested = false;
    m_methods.invokeMethod(protocol::kStopCapture, EncodableValue(), nullptr, {});
}

void RawEventSource::appendBatchTimes(std::span<const std::int64_t> elements, std::int64_t lastBatchMs,
                                      std::int64_t nowMs, std::vector<std::int64_t>& out) {
    bool microseconds = false;
    // One element at the limit or above decides for the whole batch: 99000 and 100500 together are
    // times, giving 99 and 100 ms.
    for (const std::int64_t element : elements) microseconds = microseconds || element >= kMicrosecondTimesFrom;

    if (microseconds) {
        for (const std::int64_t micros : elements) out.push_back(micros / 1000);
        return;
    }

    const std::int64_t elapsed = nowMs - lastBatchMs;
    if (elapsed <= 0) {
        // No time has passed since the previous batch: every packet happened within
        // this millisecond. Keeping them all (rather than dropping them or giving
        // them time 0) keeps the count of each 100 ms window right.
        for (const std::int64_t count : elements)
            out.insert(out.end(), static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), nowMs);
        return;
    }

    const double count = static_cast<double>(elements.size());
    // Each element owns a slot of equal width. With lastBatchMs 100, nowMs 150 and elements 2, 0,
    // 1, 0, 0 the slot is 10 ms, and the packets land at 100, 105 and 120.
    const double slot = static_cast<double>(elapsed) / count;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::int64_t n = elements[i];
        // Computed from i each time, not by adding up rounded slots, so rounding errors do not
        // build up: 52 ms over 5 elements makes slots of 10.4 that begin at 0, 10, 21, 31 and 42.
        const std::int64_t base = lastBatchMs + zembrix::roundHalfAwayFromZero(static_cast<double>(i) * slot);
        // A count of zero or less adds no packet but still takes up its slot.
        for (std::int64_t j = 0; j < n; ++j) {
            const std::int64_t offset =
                n < 2 ? 0 : zembrix::roundHalfAwayFromZero((static_cast<double>(j) * slot) / static_cast<double>(n));
            out.push_back(base + offset);
        }
    }
}

void RawEventSource::appendBatchMicros(std::span<const std::int64_t> elements, std::int64_t lastBatchUs,
                                       std::int64_t nowUs, std::vector<std::int64_t>& out) {
    bool microseconds = false;
    for (const std::int64_t element : elements) microseconds = microseconds || element >= kMicrosecondTimesFrom;
    if (microseconds) {
        out.insert(out.end(), elements.begin(), elements.end());
        return;
    }
    const std::int64_t elapsed = nowUs - lastBatchUs;
    // A slot of 0 stands for no time passed, and every packet then goes to nowUs. Otherwise, from
    // 100000 to 151000 with elements 2, 0, 1, 0, 0 the slot is 10200, and the packets land at
    // 100000, 105100 and 120400.
    const double slot = elapsed > 0 ? static_cast<double>(elapsed) / static_cast<double>(elements.size()) : 0.0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::int64_t n = elements[i];
        for (std::int64_t j = 0; j < n; ++j) {
            // The loop runs only for n of 1 or more, so the division by n never meets zero.
            const double at = static_cast<double>(i) * slot + static_cast<double>(j) * slot / static_cast<double>(n);
            out.push_back(elapsed > 0 ? lastBatchUs + zembrix::roundHalfAwayFromZero(at) : nowUs);
        }
    }
}

void RawEventSource::handleEvent(const EncodableValue& event) {
    const auto* list = event.getIf<EncodableList>();
    // Such an event leaves the marks alone, so the next counts are spread over the whole gap since
    // the last accepted batch.
    if (list == nullptr || list->empty()) return;

    std::vector<std::int64_t> elements;
    elements.reserve(list->size());
    // Counts are 32-bit; 64-bit elements are the reports' own times in microseconds,
    // whatever their size (the first 100 ms of a run included).
    bool ownTimes = false;
    for (const EncodableValue& element : *list) {
        // A single 64-bit element marks the whole event as own times.
        ownTimes = ownTimes || element.is<std::int64_t>();
        const auto value = asInteger(element);
        if (!value) {
            // A fault of this event only; the stream goes on.
            zembrix::printError(QStringLiteral("RawEventSource: an event element is %1 instead of an integer; "
                                               "the event is dropped")
                                    .arg(typeName(element)));
            return;
        }
        elements.push_back(*value);
    }

    // One clock reading serves both units, so both marks describe the same instant: 151900
    // microseconds gives 151 ms.
    const std::int64_t nowUs = stopwatchMicros();
    const std::int64_t now = nowUs / 1000;
    if (ownTimes) {
        m_timesMeasured = true;
        // Measured times do not need the marks, but they move all the same: should counts follow,
        // they are spread from this batch on and not from an older one.
        m_lastBatchMs = now;
        m_lastBatchUs = nowUs;
        // The microsecond callback runs before the millisecond one, here and for counts below.
        if (m_onBatchMicros) m_onBatchMicros(elements);
        std::vector<std::int64_t> times;
        times.reserve(elements.size());
        for (const std::int64_t micros : elements) times.push_back(micros / 1000);
        if (m_onBatch) m_onBatch(times);
        return;
    }
    std::vector<std::int64_t> times;
    appendBatchTimes(elements, m_lastBatchMs, now, times);
    // Moved only after the spreading above has used the old mark; the microsecond mark follows the
    // same order.
    m_lastBatchMs = now;
    if (m_onBatchMicros) {
        std::vector<std::int64_t> micros;
        appendBatchMicros(elements, m_lastBatchUs, nowUs, micros);
        if (!micros.empty()) m_onBatchMicros(micros);
    }
    m_lastBatchUs = nowUs;
    // A batch of zeros reaches neither callback, yet both marks have moved, so later packets are
    // not spread back over the idle time.
    if (!times.empty() && m_onBatch) m_onBatch(times);
}

// Checks the reply from the outside in: first whether the call succeeded, then whether the value
// is a map, then the flag, and last the texts. The first failure ends the check and becomes the
// reason.
RawMouseCapability RawEventSource::capabilityFromReply(const MethodResponse& response) {
    switch (response.kind) {
        case MethodResponse::Kind::noHandler:
        case MethodResponse::Kind::notImplemented:
            return RawMouseCapability::unavailable(QStringLiteral("Platform channel not available"));
        case MethodResponse::Kind::error: {
            const QString code = QString::fromStdString(response.error.code);
            const QString message = QString::fromStdString(response.error.message);
            return RawMouseCapability::unavailable(message.isEmpty() ? code : code + QStringLiteral(": ") + message);
        }
        case MethodResponse::Kind::success:
            break;
    }

    const EncodableValue& reply = response.value;
    if (reply.isNull()) return RawMouseCapability::unavailable(QStringLiteral("No response from platform"));
    const auto* map = reply.getIf<EncodableMap>();
    if (map == nullptr)
        return RawMouseCapability::unavailable(
            unexpectedReply(QStringLiteral("expected a map, got %1").arg(typeName(reply))));

    const auto supported = map->find(protocol::kSupported);
    // A missing or null flag is no fault of the reply: it counts as not supported and goes on to
    // the runner's own reason below.
    if (supported != map->end() && !supported->second.isNull()) {
        const auto* flag = supported->second.getIf<bool>();
        if (flag == nullptr)
            return RawMouseCapability::unavailable(
                unexpectedReply(QStringLiteral("\"supported\" is %1, not a boolean").arg(typeName(supported->second))));
        if (*flag) {
            // What raw input can and cannot see here, when the runner says; a faulty note is left out.
            RawMouseCapability capability = RawMouseCapability::available();
            QString ignored;
            readOptionalText(*map, protocol::kDetail, capability.detail, ignored);
            readOptionalText(*map, protocol::kDeviceNote, capability.deviceNote, ignored);
            return capability;
        }
    }

    std::optional<QString> reason;
    std::optional<QString> detail;
    std::optional<QString> deviceNote;
    QString error;
    // Unlike the supported case, a faulty text counts here. The chain stops at the first one, and
    // its error replaces whatever reason the runner gave.
    if (!readOptionalText(*map, protocol::kReason, reason, error) ||
        !readOptionalText(*map, protocol::kDetail, detail, error) ||
        !readOptionalText(*map, protocol::kDeviceNote, deviceNote, error))
        return RawMouseCapability::unavailable(error);
    RawMouseCapability capability =
        RawMouseCapability::unavailable(reason.value_or(QStringLiteral("Not supported")), detail);
    capability.deviceNote = deviceNote;
    return capability;
}

void RawEventSource::checkSupported(zembrix::BinaryMessenger& messenger, QObject* context,
                                    std::function<void(RawMouseCapability)> done) {
    // The channel object lasts only for this statement. The reply callback owns done and calls a
    // static method, so a probe needs no source to exist.
    zembrix::MethodChannel(messenger, QString::fromLatin1(protocol::kMethodChannel))
        .invokeMethod(protocol::kIsSupported, EncodableValue(), context,
                      [done = std::move(done)](MethodResponse response) { done(capabilityFromReply(response)); });
}

}  // namespace quib
