#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/raw_mouse_protocol.h"
#include "runner/raw_mouse_capture.h"
#include "runner/raw_mouse_wayland.h"

namespace quib::runner {
namespace {

using zembrix::EncodableList;
using zembrix::EncodableMap;
using zembrix::EncodableValue;
using Offer = WaylandPointerConnection::Offer;

// The compositor and event loop as the test plays them. Kept apart from the
// connection, which the backend owns, so that the test can still look at it.
struct FakeCompositor {
    Offer offer = Offer::ready;
    bool bindSucceeds = true;
    WaylandPointerConnection::Events* bound = nullptr;
    int binds = 0;
    // Events the compositor has sent that the client has not read yet.
    std::vector<std::function<void(WaylandPointerConnection::Events&)>> unread;
    std::function<void()> onPeriod;
    std::uint64_t nowUs = 10'000'000;
    std::vector<std::string> lines;

    void motion(std::uint64_t timeUs) {
        unread.emplace_back([timeUs](WaylandPointerConnection::Events& events) { events.relativeMotion(timeUs); });
    }
    void leave() {
        unread.emplace_back([](WaylandPointerConnection::Events& events) { events.pointerLeft(); });
    }
    void enter() {
        unread.emplace_back([](WaylandPointerConnection::Events& events) { events.pointerEntered(); });
    }
    // Timer periods end while the clock moves on by 10 ms each.
    void periods(int count) {
        for (int i = 0; i < count; ++i) {
            nowUs += 10'000;
            if (onPeriod) onPeriod();
        }
    }
};

class FakeConnection final : public WaylandPointerConnection {
public:
    explicit FakeConnection(std::shared_ptr<FakeCompositor> compositor) : m_compositor(std::move(compositor)) {}

    Offer offer() const override { return m_compositor->offer; }
    bool bind(Events& events) override {
        if (!m_compositor->bindSucceeds) return false;
        ++m_compositor->binds;
        m_compositor->bound = &events;
        return true;
    }
    void unbind() override { m_compositor->bound = nullptr; }
    void dispatchPending() override {
        auto unread = std::move(m_compositor->unread);
        m_compositor->unread.clear();
        // Events for a pointer that is no longer bound are gone with it.
        for (const auto& event : unread)
            if (m_compositor->bound) event(*m_compositor->bound);
    }
    void startPeriodTimer(int periodMs, std::function<void()> onPeriod) override {
        EXPECT_EQ(periodMs, RawMouseCapture::kPeriodMs);
        m_compositor->onPeriod = std::move(onPeriod);
    }
    void stopPeriodTimer() override { m_compositor->onPeriod = nullptr; }
    std::uint64_t monotonicMicros() override { return m_compositor->nowUs; }
    void printLine(const std::string& line) override { m_compositor->lines.push_back(line); }

private:
    std::shared_ptr<FakeCompositor> m_compositor;
};

class WaylandCaptureTest : public ::testing::Test {
protected:
    void makeCapture() {
        auto backend = std::make_unique<WaylandRawMouseOs>(std::make_unique<FakeConnection>(compositor));
        os = backend.get();
        capture = std::make_unique<RawMouseCapture>(std::move(backend));
        capture->listen([this](const EncodableValue& event) { events.push_back(event); });
    }

    // The times of every list sent so far; each element must be a 64-bit integer.
    std::vector<std::vector<std::int64_t>> sentTimes() const {
        std::vector<std::vector<std::int64_t>> lists;
        for (const EncodableValue& event : events) {
            std::vector<std::int64_t> times;
            for (const EncodableValue& element : *event.getIf<EncodableList>()) {
                EXPECT_TRUE(element.is<std::int64_t>());
                if (const auto* time = element.getIf<std::int64_t>()) times.push_back(*time);
            }
            lists.push_back(times);
        }
        return lists;
    }

    std::shared_ptr<FakeCompositor> compositor = std::make_shared<FakeCompositor>();
    WaylandRawMouseOs* os = nullptr;
    std::unique_ptr<RawMouseCapture> capture;
    std::vector<EncodableValue> events;
};

TEST_F(WaylandCaptureTest, SendsEachReportsOwnTimeSinceTheStartNotCounts) {
    makeCapture();
    capture->handleMethodCall(raw_mouse_protocol::kStartCapture);
    ASSERT_TRUE(os->isBound());
    const std::uint64_t start = compositor->nowUs;
    // Uneven intervals inside one period: 125 µs, then 1 µs, then 3 ms.
    compositor->motion(start + 1'000);
    compositor->motion(start + 1'125);
    compositor->motion(start + 1'126);
    compositor->motion(start + 4'126);
    compositor->periods(5);
    compositor->motion(start + 60'000);
    compositor->periods(5);
    // A silent flush sends nothing: no list of zeros, no empty list.
    compositor->periods(5);
    EXPECT_EQ(sentTimes(), (std::vector<std::vector<std::int64_t>>{{1'000, 1'125, 1'126, 4'126}, {60'000}}));

    // Nothing on the system was read or changed, so nothing is said about it either.
    capture->handleMethodCall(raw_mouse_protocol::kStopCapture);
    EXPECT_FALSE(os->isBound());
    EXPECT_FALSE(compositor->onPeriod);
    for (const std::string& line : compositor->lines) EXPECT_EQ(line.find("acceleration"), std::string::npos) << line;
}

TEST_F(WaylandCaptureTest, EventTimesAreTakenOntoTheCaptureClock) {
    struct Case {
        const char* name;
        // The compositor's time of the first and of the second report, and the clock at the first's arrival.
        std::uint64_t firstUs;
        std::uint64_t secondUs;
        std::uint64_t arrivalUs;
        std::vector<std::int64_t> expected;
    };
    // The capture starts at 10 s on our monotonic clock.
    const std::vector<Case> cases = {
        {"monotonic clock, as compositors time events", 10'002'000, 10'003'000, 10'010'000, {2'000, 3'000}},
        // another base: the first report is tied to its arrival, later ones keep their own spacing
        {"a clock of its own", 77'000, 77'125, 10'010'000, {10'000, 10'125}},
        {"a time from the future", 10'900'000, 10'901'000, 10'010'000, {10'000, 11'000}},
        // timed just before the registration, yet sent for this capture
        {"just before the start", 9'999'000, 10'000'500, 10'010'000, {0, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compositor = std::make_shared<FakeCompositor>();
        events.clear();
        makeCapture();
        capture->startCapture();
        compositor->motion(c.firstUs);
        compositor->motion(c.secondUs);
        compositor->nowUs = c.arrivalUs - 10'000;
        compositor->periods(5);
        EXPECT_EQ(sentTimes(), (std::vector<std::vector<std::int64_t>>{c.expected}));
    }
}

TEST_F(WaylandCaptureTest, PointerLeavingMidRunIsReportedAndTheRunGoesOnWhenItReturns) {
    makeCapture();
    capture->startCapture();
    const std::uint64_t start = compositor->nowUs;
    compositor->motion(start + 1'000);
    compositor->leave();
    compositor->periods(2);
    EXPECT_FALSE(os->pointerInside());
    ASSERT_FALSE(compositor->lines.empty());
    EXPECT_EQ(compositor->lines.back(), "[QUIB] RAW pointer left the window: no motion is reported until it returns");

    compositor->enter();
    compositor->motion(start + 35'000);
    compositor->periods(3);
    EXPECT_TRUE(os->pointerInside());
    EXPECT_EQ(sentTimes(), (std::vector<std::vector<std::int64_t>>{{1'000, 35'000}}));
}

TEST_F(WaylandCaptureTest, ReportsThatArriveAfterTheStopAreNotSent) {
    makeCapture();
    capture->startCapture();
    const std::uint64_t start = compositor->nowUs;
    compositor->motion(start + 1'000);
    compositor->periods(1);
    capture->stopCapture();
    compositor->motion(start + 12'000);
    compositor->periods(5);
    EXPECT_EQ(compositor->bound, nullptr);
    // The report of the unfinished period goes out with the stop.
    EXPECT_EQ(sentTimes(), (std::vector<std::vector<std::int64_t>>{{1'000}}));
}

TEST_F(WaylandCaptureTest, SaysWhatItSeesAndThatDevicesHaveNoIdentity) {
    makeCapture();
    const RawMouseReply reply = capture->handleMethodCall(raw_mouse_protocol::kIsSupported);
    const auto& map = *reply.value.getIf<EncodableMap>();
    EXPECT_EQ(map.at(raw_mouse_protocol::kSupported), EncodableValue(true));
    EXPECT_NE(map.at(raw_mouse_protocol::kDetail).getIf<std::string>()->find("nothing on your system is changed"),
              std::string::npos);
    EXPECT_EQ(map.at(raw_mouse_protocol::kDeviceNote),
              EncodableValue(std::string("Wayland gives relative motion no device identity: every pointer's reports "
                                         "count.")));

    // A watch has no devices to learn: it binds nothing, so nothing waits unread while the setup is shown.
    capture->watchDevices();
    EXPECT_TRUE(capture->isWatching());
    EXPECT_EQ(compositor->binds, 0);
    capture->unwatchDevices();  // as the app ends its watch before a run
    compositor->nowUs += 500'000;
    capture->startCapture();
    compositor->motion(compositor->nowUs + 2'000);
    compositor->periods(5);
    capture->stopCapture();
    EXPECT_FALSE(os->isBound());
    // The capture's reports count from its start, and the log names the seat pointer.
    EXPECT_EQ(events, (std::vector<EncodableValue>{EncodableList{EncodableValue(std::int64_t{2'000})}}));
    EXPECT_EQ(compositor->lines.front(), "[QUIB] RAW device: Wayland seat pointer (relative motion) | RIM_TYPEMOUSE");
}

TEST_F(WaylandCaptureTest, WithoutTheProtocolRawInputIsRefusedAndFrameworkModeIsOffered) {
    compositor->offer = Offer::noRelativePointer;
    makeCapture();
    const RawMouseReply reply = capture->handleMethodCall(raw_mouse_protocol::kIsSupported);
    const auto& map = *reply.value.getIf<EncodableMap>();
    EXPECT_EQ(map.at(raw_mouse_protocol::kSupported), EncodableValue(false));
    EXPECT_EQ(map.at(raw_mouse_protocol::kReason),
              EncodableValue(std::string("The compositor lacks the relative-pointer protocol")));
    const std::string detail = *map.at(raw_mouse_protocol::kDetail).getIf<std::string>();
    EXPECT_NE(detail.find("zwp_relative_pointer_manager_v1"), std::string::npos);
    EXPECT_NE(detail.find("Framework mode"), std::string::npos);

    capture->startCapture();
    EXPECT_FALSE(capture->isCapturing());
    EXPECT_EQ(compositor->binds, 0);
    EXPECT_FALSE(compositor->onPeriod);
}

TEST_F(WaylandCaptureTest, APointerThatCannotBeMadeLeavesNoCaptureRunning) {
    compositor->bindSucceeds = false;
    makeCapture();
    capture->startCapture();
    EXPECT_FALSE(capture->isCapturing());
    EXPECT_FALSE(compositor->onPeriod);
}

}  // namespace
}  // namespace quib::runner
