#include "runner/raw_mouse_capture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "protocol/raw_mouse_protocol.h"

namespace quib::runner {
namespace {

namespace protocol = raw_mouse_protocol;

constexpr std::size_t kRateLineBuffer = 256;
constexpr std::size_t kDeviceLineBuffer = 512;

// Formats into a fixed buffer like the system's own formatting would; a line
// too long for it is cut, keeping its final line feed.
template <std::size_t N, typename... Args>
std::string formatLine(const char* format, Args... args) {
    char buffer[N];
    const int written = std::snprintf(buffer, N, format, args...);
    if (written < 0) return {};
    if (static_cast<std::size_t>(written) >= N) buffer[N - 2] = '\n';
    return buffer;
}

std::string paramsText(const MouseParams& params) {
    return std::to_string(params.values[0]) + ", " + std::to_string(params.values[1]) + ", " +
           std::to_string(params.values[2]);
}

// The captures alive in this process, for the exit hook. Never destroyed: the
// hook may run after static objects are gone.
std::vector<RawMouseCapture*>& liveCaptures() {
    static auto* captures = new std::vector<RawMouseCapture*>;
    return *captures;
}

void onProcessExit() { RawMouseCapture::restoreAllOnExit(); }

void registerForExit(RawMouseCapture& capture) {
    static const bool hookRegistered = std::atexit(&onProcessExit) == 0;
    (void)hookRegistered;
    liveCaptures().push_back(&capture);
}

// The "device" entry of a "startCapture" argument map; anything else means every device.
std::optional<RawDeviceHandle> deviceArgument(const zembrix::EncodableValue& arguments) {
    const auto* map = arguments.getIf<zembrix::EncodableMap>();
    if (map == nullptr) return std::nullopt;
    const auto entry = map->find(protocol::kDevice);
    if (entry == map->end()) return std::nullopt;
    if (const auto* small = entry->second.getIf<std::int32_t>()) return static_cast<RawDeviceHandle>(*small);
    if (const auto* large = entry->second.getIf<std::int64_t>()) return static_cast<RawDeviceHandle>(*large);
    return std::nullopt;
}

}  // namespace

RawMouseCapture::RawMouseCapture(std::unique_ptr<RawMouseOs> os) {
    adopt(std::move(os));
    registerForExit(*this);
}

RawMouseCapture::RawMouseCapture(OsFactory createOs) : m_createOs(std::move(createOs)) { registerForExit(*this); }

RawMouseOs& RawMouseCapture::os() {
    if (!m_os) adopt(m_createOs());
    return *m_os;
}

void RawMouseCapture::adopt(std::unique_ptr<RawMouseOs> os) {
    m_os = std::move(os);
    m_os->bind(*this);
    if (const auto abandoned = m_os->takeAbandonedRecord()) {
        m_os->writeMouseParams(*abandoned);
        m_os->consoleLine("Raw mouse capture: restored the pointer settings that an earlier capture left changed (" +
                          paramsText(*abandoned) + ")");
    }
}

RawMouseCapture::~RawMouseCapture() {
    auto& captures = liveCaptures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
    m_eventSink = nullptr;
    unwatchDevices();
    stopCapture();
}

void RawMouseCapture::restoreAllOnExit() {
    // A copy: nothing may change the list while it is walked, but be safe.
    const std::vector<RawMouseCapture*> captures = liveCaptures();
    for (RawMouseCapture* capture : captures) {
        if (!capture->m_savedMouseParams) continue;
        capture->m_os->enterExitPath();
        capture->restoreMouseParams();
    }
}

RawMouseReply RawMouseCapture::handleMethodCall(const std::string& method, const zembrix::EncodableValue& arguments) {
    if (method == protocol::kIsSupported) {
        const RawInputSupport support = os().support();
        zembrix::EncodableMap reply{{protocol::kSupported, support.supported}};
        if (!support.supported) reply.emplace(protocol::kReason, support.reason);
        if (!support.detail.empty()) reply.emplace(protocol::kDetail, support.detail);
        if (!support.deviceNote.empty()) reply.emplace(protocol::kDeviceNote, support.deviceNote);
        return {true, std::move(reply)};
    }
    if (method == protocol::kStartCapture) {
        startCapture(deviceArgument(arguments));
        return {true, {}};
    }
    if (method == protocol::kWatchDevices) {
        watchDevices();
        return {true, {}};
    }
    if (method == protocol::kUnwatchDevices) {
        unwatchDevices();
        return {true, {}};
    }
    if (method == protocol::kStopCapture) {
        stopCapture();
        return {true, {}};
    }
    return {false, {}};
}

void RawMouseCapture::listen(EventSender sender) { m_eventSink = std::move(sender); }

std::optional<RawMouseStreamError> RawMouseCapture::cancel() {
    if (!m_eventSink) return RawMouseStreamError{"error", "No active stream to cancel"};
    m_eventSink = nullptr;
    return std::nullopt;
}

void RawMouseCapture::startCapture(std::optional<RawDeviceHandle> device) {
    if (m_capturing) return;
    m_packetsSinceLog.store(0);
    m_lastLogMs.store(0);
    m_deviceLogged.store(false);

    // A refused registration leaves everything as it was: no timer, no change
    // of the mouse parameters or the timer resolution.
    if (!os().registerRawInput(RawInputUse::capture)) return;

    m_deviceFilter = device;
    m_periodCount.store(0);
    m_pendingCounts.clear();
    m_pendingTimesUs.clear();
    m_periodsSinceFlush = 0;
    m_capturing = true;

    // Read at every start, so that a change the user made between two captures
    // is what comes back. Without the current values nothing is changed: there
    // would be nothing to restore them from.
    std::string error;
    if (!os().changesPointerSettings()) {
        // Nothing to change: the reports are unaccelerated whatever the pointer does.
    } else if (auto params = os().readMouseParams(error)) {
        // Another process capturing right now has switched acceleration off
        // already; the values it recorded are the user's.
        if (const auto live = os().liveRecordOfOtherCapture()) params = live;
        m_savedMouseParams = params;
        os().recordSavedParams(*params);
        os().switchAccelerationOff();
    } else {
        os().consoleLine(
            "Raw mouse capture: pointer acceleration left as it is: cannot read the current pointer "
            "settings (" +
            error + ")");
    }
    os().beginTimerResolution();
    os().startPeriodTimer();
}

void RawMouseCapture::stopCapture() {
    if (!m_capturing) return;
    m_capturing = false;
    os().stopPeriodTimer();
    os().unregisterRawInput();
    // A watch that runs beside the capture goes on without taking the pointer.
    if (m_watching && !os().registerRawInput(RawInputUse::watch)) m_watching = false;
    if (const std::int32_t unfinished = m_periodCount.exchange(0); unfinished != 0 && !os().timesEachReport()) {
        m_pendingCounts.push_back(unfinished);
    }
    flush();
    os().endTimerResolution();
    restoreMouseParams();
}

void RawMouseCapture::restoreMouseParams() {
    if (!m_savedMouseParams) return;
    os().writeMouseParams(*m_savedMouseParams);
    os().clearSavedParams();
    m_savedMouseParams.reset();
}

void RawMouseCapture::watchDevices() {
    if (m_watching) return;
    m_announcedDevices.clear();
    // During a capture its registration already brings every packet.
    if (!m_capturing && !os().registerRawInput(RawInputUse::watch)) return;
    m_watching = true;
}

void RawMouseCapture::unwatchDevices() {
    if (!m_watching) return;
    m_watching = false;
    if (!m_capturing) os().unregisterRawInput();
}

void RawMouseCapture::announceDevice(RawDeviceHandle device) {
    // Without a listener it stays unannounced, so a listener that comes later learns it.
    if (!m_eventSink) return;
    if (std::find(m_announcedDevices.begin(), m_announcedDevices.end(), device) != m_announcedDevices.end()) return;
    m_announcedDevices.push_back(device);
    const std::string name = deviceDisplayName(os().queryDevice(device), device);
    const EventSender sink = m_eventSink;
    sink(deviceEvent(device, name));
}

std::string RawMouseCapture::deviceDisplayName(const RawDeviceQuery& query, RawDeviceHandle device) {
    if (query.outcome == RawDeviceQuery::Outcome::described) {
        std::string name = !query.productName.empty() ? query.productName : query.name;
        while (!name.empty() && name.back() == '\0') name.pop_back();
        if (!name.empty()) return printableName(name);
    }
    return "Device " + std::to_string(device);
}

zembrix::EncodableValue RawMouseCapture::deviceEvent(RawDeviceHandle device, const std::string& name) {
    return zembrix::EncodableMap{{protocol::kDevice, static_cast<std::int64_t>(device)}, {protocol::kName, name}};
}

void RawMouseCapture::onRawInput(RawPacket packet, RawDeviceHandle device) {
    if (packet == RawPacket::empty) return;
    if (packet == RawPacket::mouse && m_watching) announceDevice(device);
    if (!m_capturing) return;  // a watch counts nothing
    if (packet == RawPacket::mouse) countReport(device);
    considerRateLine();
}

void RawMouseCapture::onTimedRawInput(RawDeviceHandle device, std::int64_t timeUs) {
    if (m_watching) announceDevice(device);
    if (!m_capturing) return;
    if (countReport(device)) m_pendingTimesUs.push_back(timeUs);
    considerRateLine();
}

bool RawMouseCapture::countReport(RawDeviceHandle device) {
    // Reports of other devices than the chosen one are not counted, like packets of another type.
    if (m_deviceFilter && *m_deviceFilter != device) return false;
    m_periodCount.fetch_add(1, std::memory_order_relaxed);
    m_packetsSinceLog.fetch_add(1, std::memory_order_relaxed);
    if (!m_deviceLogged.exchange(true)) logDeviceInfo(device);
    return true;
}

void RawMouseCapture::considerRateLine() {
    const std::uint64_t now = os().monotonicMillis();
    std::uint64_t last = m_lastLogMs.load();
    if (now - last < kRateLineIntervalMs) return;
    // Only the one that moves the time on writes the line.
    if (!m_lastLogMs.compare_exchange_strong(last, now)) return;
    os().debugOutput(rateLine(m_packetsSinceLog.exchange(0)));
}

void RawMouseCapture::onTimerTick() {
    // A tick that was already queued when the capture stopped still closes a
    // period; the next start clears whatever it leaves pending.
    // Timed reports carry their own times: the period only paces the events.
    const std::int32_t count = m_periodCount.exchange(0);
    if (!os().timesEachReport()) m_pendingCounts.push_back(count);
    if (++m_periodsSinceFlush >= kPeriodsPerFlush) {
        flush();
        m_periodsSinceFlush = 0;
    }
}

void RawMouseCapture::flush() {
    // Without a listener the counts stay pending for the next one.
    if (!m_eventSink) return;
    if (os().timesEachReport()) {
        // No reports, no event: an empty list is never sent.
        if (m_pendingTimesUs.empty()) return;
        zembrix::EncodableList times;
        times.reserve(m_pendingTimesUs.size());
        for (const std::int64_t time : m_pendingTimesUs) times.emplace_back(time);
        m_pendingTimesUs.clear();
        const EventSender sink = m_eventSink;
        sink(zembrix::EncodableValue(std::move(times)));
        return;
    }
    if (m_pendingCounts.empty()) return;
    zembrix::EncodableList counts;
    counts.reserve(m_pendingCounts.size());
    for (const std::int32_t count : m_pendingCounts) counts.emplace_back(count);
    m_pendingCounts.clear();
    // A copy: the listener may be replaced while the event is sent.
    const EventSender sink = m_eventSink;
    sink(zembrix::EncodableValue(std::move(counts)));
}

void RawMouseCapture::logDeviceInfo(RawDeviceHandle device) { os().debugOutput(deviceLine(os().queryDevice(device))); }

std::string RawMouseCapture::deviceLine(const RawDeviceQuery& query) {
    using Outcome = RawDeviceQuery::Outcome;
    switch (query.outcome) {
        case Outcome::noName:
            return "[QUIB] RAW device: unknown (no name)\n";
        case Outcome::nameFailed:
            return "[QUIB] RAW device: unknown (name failed)\n";
        case Outcome::infoFailed:
            return "[QUIB] RAW device: unknown (info failed)\n";
        case Outcome::described:
            break;
    }
    std::string name = query.name;
    if (!name.empty() && name.back() == '\0') name.pop_back();
    name = printableName(name);
    switch (query.type) {
        case RawDeviceQuery::typeMouse:
            return formatLine<kDeviceLineBuffer>("[QUIB] RAW device: %s | RIM_TYPEMOUSE\n", name.c_str());
        case RawDeviceQuery::typeHid:
            return formatLine<kDeviceLineBuffer>(
                "[QUIB] RAW device: %s | HID vid=%04x pid=%04x usagePage=%u usage=%u\n", name.c_str(), query.vendorId,
                query.productId, query.usagePage, query.usage);
        default:
            return formatLine<kDeviceLineBuffer>("[QUIB] RAW device: %s | type=%u\n", name.c_str(), query.type);
    }
}

std::string RawMouseCapture::printableName(const std::string& name) {
    // C0 controls and DEL are single bytes; the C1 controls (U+0080 to U+009F)
    // are 0xC2 followed by 0x80 to 0x9F in UTF-8. Each becomes one '?'.
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            out.push_back('?');
        } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            out.push_back('?');
            ++i;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

std::string RawMouseCapture::rateLine(std::uint64_t packets) {
    return formatLine<kRateLineBuffer>("[QUIB] RAW mouse packets/sec: %llu\n",
                                       static_cast<unsigned long long>(packets));
}

}  // namespace quib::runner
