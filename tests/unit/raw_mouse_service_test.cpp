/*
 * Drives RawMouseService through a message bus whose other end is a fake platform, so that a test
 * sets the platform's reply and then checks what the service makes of it. Calls and events wait on
 * the bus until deliverMessages runs, which lets a test act between a request and its answer. The
 * capability tests cover how a probe reply is read, cached and used to pick the polling source for
 * a mode. The remaining tests check the exact platform calls made by device watches and raw
 * sources, and which events reach a listener.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <string>
#include <vector>

#include "app/services/raw_mouse/device_watch.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "tests/support/fake_raw_mouse_platform.h"
#include "zembrix/testing/fake_clock.h"

namespace quib {
namespace {

using namespace std::string_literals;
using zembrix::EncodableMap;
using zembrix::EncodableValue;
using zembrix::MethodResponse;

class RawMouseServiceTest : public ::testing::Test {
protected:
    RawMouseServiceTest() { testing::ensureCoreApplication(); }

    // Asks for the capability and runs the bus until the answer is there.
    std::optional<RawMouseCapability> capability(RawMouseService& target) {
        std::optional<RawMouseCapability> result;
        // The callback writes to a local by reference, which holds because the bus is run before
        // this function returns.
        target.getCapability(&asker, [&result](const RawMouseCapability& c) { result = c; });
        testing::deliverMessages();
        // Still empty if no answer came, so comparing it with an expected capability fails instead
        // of passing on a default value.
        return result;
    }

    // Works like capability(), but yields a source the caller owns. A null result means the
    // callback did not run; the tests dereference it directly, so that would end in a crash rather
    // than a failed expectation.
    std::unique_ptr<PollingEventSource> resolve(PollingMode mode) {
        std::unique_ptr<PollingEventSource> result;
        service.resolveSource(mode, &asker,
                              [&result](std::unique_ptr<PollingEventSource> s) { result = std::move(s); });
        testing::deliverMessages();
        return result;
    }

    // Declared before platform and service because both are built from it; members are destroyed
    // in reverse, so the bus also outlives them.
    zembrix::MessageBus bus;
    testing::FakeRawMousePlatform platform{bus};
    zembrix::testing::FakeClock clock;
    RawMouseService service{bus.appSide(), clock};
    // The context object for requests. Being last, it is destroyed first, before the service that
    // was given its address.
    QObject asker;
};

TEST_F(RawMouseServiceTest, TurnsEveryProbeOutcomeIntoACapability) {
    struct Case {
        const char* name;
        MethodResponse reply;
        RawMouseCapability expected;
    };
    // Rows that pass no detail expect nullopt, so a detail that the service made up would be told
    // apart from none.
    const auto unavailable = [](const char* reason, std::optional<QString> detail = std::nullopt) {
        return RawMouseCapability::unavailable(QString::fromUtf8(reason), std::move(detail));
    };
    // Faulty fields are treated differently by outcome. With supported true, a detail of the wrong
    // type is dropped and the capability stays available. With supported false, a reason of the
    // wrong type is replaced by a text naming the key and the type found, so the integer 4 gives
    // "is an integer, not a text".
    const std::vector<Case> cases = {
        {"supported", MethodResponse::success(EncodableMap{{"supported", true}}), RawMouseCapability::available()},
        {"supported, with a stray reason",
         MethodResponse::success(EncodableMap{{"supported", true}, {"reason", "ignored"s}}),
         RawMouseCapability::available()},
        // what raw input sees here, and why no device can be chosen (Wayland)
        {"supported with detail and device note",
         MethodResponse::success(
             EncodableMap{{"supported", true}, {"detail", "times from the compositor"s}, {"deviceNote", "one seat"s}}),
         {true, std::nullopt, QStringLiteral("times from the compositor"), QStringLiteral("one seat")}},
        {"supported with a faulty detail", MethodResponse::success(EncodableMap{{"supported", true}, {"detail", true}}),
         RawMouseCapability::available()},
        {"null reply", MethodResponse::success(), unavailable("No response from platform")},
        {"false without reason", MethodResponse::success(EncodableMap{{"supported", false}}),
         unavailable("Not supported")},
        {"no supported key", MethodResponse::success(EncodableMap{}), unavailable("Not supported")},
        {"false with reason",
         MethodResponse::success(EncodableMap{{"supported", false}, {"reason", "No XInput2 on this display"s}}),
         unavailable("No XInput2 on this display")},
        {"false with reason and detail",
         MethodResponse::success(EncodableMap{
             {"supported", false}, {"reason", "Wayland session"s}, {"detail", "XWayland sends no raw events"s}}),
         unavailable("Wayland session", QStringLiteral("XWayland sends no raw events"))},
        {"false with detail only", MethodResponse::success(EncodableMap{{"supported", false}, {"detail", "more"s}}),
         unavailable("Not supported", QStringLiteral("more"))},
        {"non-boolean supported", MethodResponse::success(EncodableMap{{"supported", "yes"s}}),
         unavailable("Unexpected reply to isSupported: \"supported\" is a text, not a boolean")},
        {"non-text reason", MethodResponse::success(EncodableMap{{"supported", false}, {"reason", std::int32_t{4}}}),
         unavailable("Unexpected reply to isSupported: \"reason\" is an integer, not a text")},
        {"reply that is not a map", MethodResponse::success(EncodableValue(true)),
         unavailable("Unexpected reply to isSupported: expected a map, got a boolean")},
        {"error reply", MethodResponse::failure("error", "XInput2 query failed"),
         unavailable("error: XInput2 query failed")},
        {"method not implemented", MethodResponse::notImplemented(), unavailable("Platform channel not available")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A service keeps its first probe result, so sharing one across rows would answer the
        // second row onwards from the first row's reply.
        RawMouseService fresh(bus.appSide(), clock);
        platform.setProbeReply(c.reply);
        EXPECT_EQ(capability(fresh), c.expected);
    }
}

TEST_F(RawMouseServiceTest, NoHandlerMeansThePlatformChannelIsNotAvailable) {
    // With nobody to answer, the result has the same text as the "method not implemented" row
    // above.
    platform.removeMethodHandler();
    EXPECT_EQ(capability(service), RawMouseCapability::unavailable(QStringLiteral("Platform channel not available")));
}

TEST_F(RawMouseServiceTest, AFailedProbeIsNeverRepeated) {
    platform.setProbeReply(MethodResponse::success());
    const auto first = capability(service);
    // Stops the test here if there is no answer, since first is dereferenced further down.
    ASSERT_TRUE(first && !first->supported);

    // Later the runner would answer yes, but the cached failure stands, also for
    // the source resolved for a run.
    platform.setProbeReply(MethodResponse::success(EncodableMap{{"supported", true}}));
    // The bus is not run between this call and the check, so the flag turns true only if the
    // cached answer is handed over inside getCapability itself.
    bool answeredAtOnce = false;
    service.getCapability(&asker, [&](const RawMouseCapability& c) { answeredAtOnce = c == *first; });
    EXPECT_TRUE(answeredAtOnce);
    EXPECT_EQ(resolve(PollingMode::raw)->label(), QStringLiteral("Framework"));
    EXPECT_EQ(platform.count("isSupported"), 1);
}

TEST_F(RawMouseServiceTest, TheProbeIsCachedEvenWhenTheAskerHasGone) {
    auto shortLived = std::make_unique<QObject>();
    bool called = false;
    service.getCapability(shortLived.get(), [&called](const RawMouseCapability&) { called = true; });
    // The asker goes after the request is sent but before the bus runs, so the reply arrives with
    // nobody to call back.
    shortLived.reset();
    testing::deliverMessages();
    EXPECT_FALSE(called);
    ASSERT_TRUE(service.cachedCapability().has_value());
    // No reply was set in this test: the fake's default says supported, which the tests that
    // resolve a raw source rely on too.
    EXPECT_TRUE(service.cachedCapability()->supported);
}

// The cache is filled by an answer, not by a request, so a second call made while the first is
// pending sends its own probe.
TEST_F(RawMouseServiceTest, OverlappingCallsEachProbe) {
    platform.holdProbes();
    int answers = 0;
    service.getCapability(&asker, [&answers](const RawMouseCapability&) { ++answers; });
    service.getCapability(&asker, [&answers](const RawMouseCapability&) { ++answers; });
    // The first run brings both probes to the platform, which holds them; the second, after the
    // release, carries the answers back.
    testing::deliverMessages();
    platform.answerHeldProbes();
    testing::deliverMessages();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(platform.count("isSupported"), 2);
}

TEST_F(RawMouseServiceTest, ResolvesASourceForEachMode) {
    EXPECT_EQ(resolve(PollingMode::framework)->label(), QStringLiteral("Framework"));
    EXPECT_EQ(platform.count("isSupported"), 0) << "framework never probes";

    const auto raw = resolve(PollingMode::raw);
    EXPECT_EQ(raw->label(), QStringLiteral("Raw"));
    EXPECT_TRUE(raw->deliversEvents());
    EXPECT_EQ(resolve(PollingMode::automatic)->label(), QStringLiteral("Raw"));
    // Raw and automatic mode together cost one probe, as the later one finds the cached answer.
    EXPECT_EQ(platform.count("isSupported"), 1);

    const auto framework = resolve(PollingMode::framework);
    EXPECT_FALSE(framework->deliversEvents());
    framework->start([](const std::vector<std::int64_t>&) { ADD_FAILURE() << "a framework source delivers nothing"; });
    framework->stop();
    framework->stop();
    testing::deliverMessages();
    // Counts cannot be negative, so a sum of 0 shows that neither call was made.
    EXPECT_EQ(platform.count("startCapture") + platform.count("stopCapture"), 0);
}

TEST_F(RawMouseServiceTest, AutomaticFallsBackToFrameworkWithoutRawInput) {
    platform.setProbeReply(MethodResponse::success(EncodableMap{{"supported", false}}));
    EXPECT_EQ(resolve(PollingMode::automatic)->label(), QStringLiteral("Framework"));
}

TEST_F(RawMouseServiceTest, DeviceWatchHearsOnlyDeviceAnnouncementsWhileItRuns) {
    std::vector<RawMouseDevice> heard;
    auto watch = service.createDeviceWatch();
    watch->start([&heard](const RawMouseDevice& device) { heard.push_back(device); });
    watch->start([&heard](const RawMouseDevice& device) { heard.push_back(device); });  // already watching
    testing::deliverMessages();
    // Comparing the whole call list also shows that the second start added nothing and that a
    // watch does not probe.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"watchDevices", "listen"}));

    platform.sendDevice(3, "Office Mouse");
    platform.sendCounts({1, 2, 3, 4, 5});  // a capture's counts are not devices
    // An id sent as a 32-bit integer is accepted and widened. The three events after it are
    // dropped: a text id, a boolean name and a missing name.
    platform.sendEvent(EncodableMap{{"device", std::int32_t{4}}, {"name", "Pen"s}});
    platform.sendEvent(EncodableMap{{"device", "five"s}, {"name", "Bad id"s}});
    platform.sendEvent(EncodableMap{{"device", std::int64_t{6}}, {"name", true}});
    platform.sendEvent(EncodableMap{{"device", std::int64_t{7}}});
    testing::deliverMessages();
    EXPECT_EQ(heard, (std::vector<RawMouseDevice>{{3, QStringLiteral("Office Mouse")}, {4, QStringLiteral("Pen")}}));

    // The second stop must add no calls: the list below holds one cancel, followed by one
    // unwatchDevices.
    watch->stop();
    watch->stop();
    platform.sendDevice(8, "Late");
    testing::deliverMessages();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"watchDevices", "listen", "cancel", "unwatchDevices"}));

    // Dropped while watching: the runner is told to stop.
    watch->start([](const RawMouseDevice&) {});
    watch.reset();
    testing::deliverMessages();
    // The count covers the whole test: one from the explicit stop, one from destroying the running
    // watch.
    EXPECT_EQ(platform.count("unwatchDevices"), 2);
    EXPECT_FALSE(platform.listening());
}

TEST_F(RawMouseServiceTest, RawSourceAsksForTheChosenDeviceOnly) {
    // The first pass chooses no device, the second chooses device 12.
    for (const std::optional<std::int64_t> device : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{12}}) {
        auto source = resolve(PollingMode::raw);
        source->setDevice(device);
        source->start([](const std::vector<std::int64_t>&) {});
        // Stopped before the bus has run, yet the start is still delivered with its arguments.
        source->stop();
        testing::deliverMessages();
        // Without a device the argument is a null value rather than a map with an empty entry;
        // with 12 it is a map holding device 12. Taking the last entry picks the current pass's
        // start.
        EXPECT_EQ(platform.startArguments.back(),
                  device ? EncodableValue(EncodableMap{{"device", *device}}) : EncodableValue());
    }
}

}  // namespace
}  // namespace quib
