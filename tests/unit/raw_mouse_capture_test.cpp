/*
 * Tests RawMouseCapture, its channels and its text helpers against a fake operating system. Method
 * calls go from the app side of a bus through RawMouseChannels to the capture; mouse packets and
 * timer ticks injected into the shared FakeRawMouseSystem come back as lists of counts, one number
 * for a timer period, or as device announcements. Replies and events are posted, so they have to
 * be delivered before a test looks at them. The fake also logs system calls and keeps the pointer
 * settings and their saved record, which lets the tests check that acceleration is switched off
 * and restored in a fixed order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "protocol/raw_mouse_protocol.h"
#include "runner/raw_mouse_capture.h"
#include "runner/raw_mouse_channels.h"
#include "tests/support/fake_raw_mouse_os.h"
#include "tests/support/posted_events.h"
#include "zembrix/event_channel.h"
#include "zembrix/method_channel.h"

namespace quib::runner {
namespace {

using testing::FakeRawMouseOs;
using testing::FakeRawMouseSystem;
using zembrix::EncodableList;
using zembrix::EncodableMap;
using zembrix::EncodableValue;
using zembrix::MethodResponse;
using Counts = std::vector<std::int32_t>;

// The runner's capture on the platform side of a bus, driven from the app side
// exactly as the polling page's source drives it.
class RawMouseCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quib::testing::ensureQtApplication(); }

    // Starts from a failure, so a reply that never comes cannot pass for success. The callback
    // writes to a local variable, so the reply has to arrive during the delivery below, before the
    // function returns.
    MethodResponse call(const std::string& method, EncodableValue arguments = {}) {
        MethodResponse response = MethodResponse::failure("unanswered", "no reply arrived");
        methods.invokeMethod(method, std::move(arguments), nullptr, [&](MethodResponse r) { response = std::move(r); });
        quib::testing::deliverPostedEvents();
        return response;
    }

    void listen() {
        subscription = events.listen(nullptr, [this](const EncodableValue& event) {
            if (const auto* map = event.getIf<EncodableMap>()) {
                announced.emplace_back(*map->at("device").getIf<std::int64_t>(), *map->at("name").getIf<std::string>());
                return;
            }
            Counts counts;
            for (const auto& element : *event.getIf<EncodableList>()) counts.push_back(*element.getIf<std::int32_t>());
            received.push_back(counts);
        });
        quib::testing::deliverPostedEvents();
    }

    // Lets queued events reach the app side.
    void deliver() { quib::testing::deliverPostedEvents(); }

    // The fixture holds its own reference, so the log and settings can still be read after the
    // capture is destroyed. Members are destroyed in reverse order, which lets the channels go
    // before the capture they refer to.
    std::shared_ptr<FakeRawMouseSystem> system = std::make_shared<FakeRawMouseSystem>();
    zembrix::MessageBus bus;
    std::unique_ptr<RawMouseCapture> capture =
        std::make_unique<RawMouseCapture>(std::make_unique<FakeRawMouseOs>(system));
    std::unique_ptr<RawMouseChannels> channels = std::make_unique<RawMouseChannels>(bus.platformSide(), *capture);
    zembrix::MethodChannel methods{bus.appSide(), QString::fromLatin1(raw_mouse_protocol::kMethodChannel)};
    zembrix::EventChannel events{bus.appSide(), QString::fromLatin1(raw_mouse_protocol::kEventChannel)};
    std::unique_ptr<zembrix::EventChannel::Subscription> subscription;
    std::vector<Counts> received;
    // Devices announced by a watch: id and name.
    std::vector<std::pair<std::int64_t, std::string>> announced;
};

TEST_F(RawMouseCaptureTest, AnswersTheMethodsOfTheRawMouseChannel) {
    const MethodResponse supported = call("isSupported");
    ASSERT_EQ(supported.kind, MethodResponse::Kind::success);
    EXPECT_EQ(supported.value, EncodableValue(EncodableMap{{"supported", true}}));

    system->support =
        runner::RawInputSupport::unavailable("XInput 2.2 not available", "The X server offers XInput 2.0");
    EXPECT_EQ(call("isSupported").value,
              EncodableValue(EncodableMap{{"supported", false},
                                          {"reason", std::string("XInput 2.2 not available")},
                                          {"detail", std::string("The X server offers XInput 2.0")}}));
    system->support.detail.clear();
    EXPECT_EQ(call("isSupported").value,
              EncodableValue(EncodableMap{{"supported", false}, {"reason", std::string("XInput 2.2 not available")}}));

    for (const char* method : {"startCapture", "stopCapture", "stopCapture"}) {
        const MethodResponse response = call(method);
        EXPECT_EQ(response.kind, MethodResponse::Kind::success) << method;
        EXPECT_TRUE(response.value.isNull()) << method;
    }
    EXPECT_EQ(call("resetCapture").kind, MethodResponse::Kind::notImplemented);
}

TEST_F(RawMouseCaptureTest, StartsAndStopsTheSystemSideInOrder) {
    call("startCapture");
    EXPECT_TRUE(capture->isCapturing());
    // The old values are recorded before acceleration goes off, so a process that dies later
    // leaves something to restore from. Registration comes first because a refusal there must
    // leave everything else untouched.
    EXPECT_EQ(system->calls, (std::vector<std::string>{"register", "readParams", "record", "accelerationOff",
                                                       "beginPeriod", "startTimer"}));
    EXPECT_EQ(system->record, (MouseParams{{6, 10, 1}}));
    EXPECT_EQ(system->mouseParams, (MouseParams{{0, 0, 0}}));

    system->calls.clear();
    call("stopCapture");
    EXPECT_FALSE(capture->isCapturing());
    // The mirror of the rule at the start: settings are written back before the record is cleared.
    // Clearing first would lose the user's values if the process died between the two.
    EXPECT_EQ(system->calls,
              (std::vector<std::string>{"stopTimer", "unregister", "endPeriod", "writeParams", "clearRecord"}));
    EXPECT_EQ(system->mouseParams, (MouseParams{{6, 10, 1}}));
    EXPECT_FALSE(system->record);
    EXPECT_EQ(system->timerResolutionRequests, 0);
}

TEST_F(RawMouseCaptureTest, StartWhileCapturingChangesNothing) {
    listen();
    call("startCapture");
    // Two closed periods, three packets in the third, then three more ticks close periods three to
    // five: {0, 0, 3, 0, 0}. A restart on the second call would have left only three periods and
    // no list of five.
    system->tick(2);
    system->packets(3);
    system->calls.clear();
    call("startCapture");
    EXPECT_TRUE(system->calls.empty()) << "second registration, timer or timeBeginPeriod";
    system->tick(3);  // the fifth period: counts made before the second start are still there
    deliver();
    EXPECT_EQ(received, (std::vector<Counts>{{0, 0, 3, 0, 0}}));
    EXPECT_EQ(system->timerResolutionRequests, 1);
}

TEST_F(RawMouseCaptureTest, StopWhileIdleTouchesNothingAndSendsNothing) {
    listen();
    call("stopCapture");
    deliver();
    EXPECT_TRUE(system->calls.empty());
    EXPECT_TRUE(received.empty());
}

TEST_F(RawMouseCaptureTest, SilentCaptureSendsTwoListsOfFiveZerosAndNoFinalList) {
    listen();
    call("startCapture");
    // Ten periods make two full lists, and nothing is left over when the stop comes. A period
    // without packets still counts as a zero, so the list position keeps telling the time.
    system->tick(10);
    call("stopCapture");
    deliver();
    EXPECT_EQ(received, (std::vector<Counts>{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}));
}

TEST_F(RawMouseCaptureTest, LateListenerReceivesEveryPeriodSinceTheStartInOneList) {
    call("startCapture");
    for (int period = 1; period <= 12; ++period) {
        system->packets(period);
        system->tick();
    }
    listen();
    // Periods 13 to 15. Lists go out when the number of periods since the start reaches a multiple
    // of five, so the listener that joins after the twelfth gets nothing until the fifteenth and
    // then all fifteen at once.
    system->tick(3);
    deliver();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (Counts{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0}));
}

TEST_F(RawMouseCaptureTest, StopSendsTheUnfinishedPeriodInAFinalList) {
    listen();
    call("startCapture");
    system->tick(5);
    // The first five zeros have gone out already. These 2 fall in period six, periods seven and
    // eight are empty, and the 7 land in a period no tick has closed, so the stop appends them:
    // {2, 0, 0, 7}.
    system->packets(2);
    system->tick(3);
    system->packets(7);
    call("stopCapture");
    deliver();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], (Counts{2, 0, 0, 7}));
}

TEST_F(RawMouseCaptureTest, CountsStayPendingAfterCancelUntilTheNextStartClearsThem) {
    listen();
    call("startCapture");
    subscription->cancel();
    deliver();
    EXPECT_TRUE(capture->isCapturing()) << "cancel does not stop the capture";
    system->packets(4);
    system->tick(5);
    call("stopCapture");
    // Without a listener the stop has nobody to send to and keeps the counts instead of dropping
    // them.
    EXPECT_EQ(capture->pendingCounts(), (Counts{4, 0, 0, 0, 0}));
    system->queuedTick();  // a timer message queued before the stop still closes a period
    EXPECT_EQ(capture->pendingCounts().size(), 6u);

    // Listening again does not flush the six old periods; the start clears them, so the only list
    // received is the five zeros of the new capture.
    listen();
    call("startCapture");
    system->tick(5);
    deliver();
    EXPECT_EQ(received, (std::vector<Counts>{{0, 0, 0, 0, 0}}));
}

TEST_F(RawMouseCaptureTest, CancelWithoutListenerIsAnError) {
    bus.appSide().send(QString::fromLatin1(raw_mouse_protocol::kEventChannel),
                       zembrix::codec::encodeMethodCall({"cancel", {}}), [&](zembrix::SendOutcome outcome) {
                           const MethodResponse response = zembrix::codec::decodeEnvelope(outcome.reply);
                           EXPECT_EQ(response.kind, MethodResponse::Kind::error);
                           EXPECT_EQ(response.error.code, "error");
                           EXPECT_EQ(response.error.message, "No active stream to cancel");
                           // Only a marker that the callback ran. Without it, a reply that never
                           // came would skip the expectations above and the test would pass.
                           received.push_back({});
                       });
    deliver();
    EXPECT_EQ(received.size(), 1u);
}

// Each capture reads the values afresh and forgets them once restored, so a
// change the user made between two captures is what comes back.
TEST_F(RawMouseCaptureTest, EachCaptureRestoresTheValuesReadAtItsOwnStart) {
    call("startCapture");
    call("stopCapture");
    system->mouseParams = MouseParams{{2, 4, 0}};  // changed by the user in between
    call("startCapture");
    EXPECT_EQ(system->record, (MouseParams{{2, 4, 0}}));
    EXPECT_EQ(system->mouseParams, (MouseParams{{0, 0, 0}}));
    call("stopCapture");
    EXPECT_EQ(system->writes, (std::vector<MouseParams>{{{6, 10, 1}}, {{2, 4, 0}}}));
    EXPECT_EQ(std::count(system->calls.begin(), system->calls.end(), "readParams"), 2);
}

// Another process capturing right now has switched acceleration off already:
// this capture must restore the user's values it recorded, not the current ones.
TEST_F(RawMouseCaptureTest, CaptureBesideALiveCaptureOfAnotherProcessRestoresTheUsersValues) {
    // Current settings are the other capture's zeros, and the record holds the user's values.
    // Restoring what readParams returns would leave the user with 0, 0, 0.
    system->mouseParams = MouseParams{{0, 0, 0}};
    system->record = MouseParams{{6, 10, 1}};
    system->recordOwner = FakeRawMouseSystem::RecordOwner::otherLive;
    call("startCapture");
    call("stopCapture");
    EXPECT_EQ(system->mouseParams, (MouseParams{{6, 10, 1}}));
}

// A capture that died (SIGKILL, crash, lost connection) left its record: the
// next start restores it once and says so; a live capture's record is left alone.
TEST(RawMouseCaptureRecovery, StartRestoresWhatADeadCaptureLeftChanged) {
    using Owner = FakeRawMouseSystem::RecordOwner;
    // Only a record whose owner is dead is written back. The capture is just built and destroyed
    // in each round, so no startCapture call is needed for the recovery.
    for (const Owner owner : {Owner::otherDead, Owner::otherLive, Owner::none}) {
        SCOPED_TRACE(static_cast<int>(owner));
        auto system = std::make_shared<FakeRawMouseSystem>();
        system->mouseParams = MouseParams{{0, 0, 0}};
        if (owner != Owner::none) system->record = MouseParams{{3, 2, 4}};
        system->recordOwner = owner;
        { RawMouseCapture capture(std::make_unique<FakeRawMouseOs>(system)); }
        if (owner == Owner::otherDead) {
            EXPECT_EQ(system->writes, (std::vector<MouseParams>{{{3, 2, 4}}}));
            EXPECT_FALSE(system->record);
            ASSERT_EQ(system->consoleLines.size(), 1u);
            EXPECT_NE(system->consoleLines[0].find("restored the pointer settings"), std::string::npos);
        } else {
            EXPECT_TRUE(system->writes.empty());
            EXPECT_TRUE(system->consoleLines.empty());
        }
        // A live owner still needs its record, so it stays; a dead owner's is cleared after the
        // restore and cannot be applied twice.
        EXPECT_EQ(system->record.has_value(), owner == Owner::otherLive);
    }
}

// A capture given a way to make its backend makes it on prepare() or on the first call
// that needs it, once, and restores what a dead capture left then; one that is never
// used never makes it, not even when it is destroyed.
TEST(RawMouseCaptureDeferredBackend, MadeOnFirstNeedAndRestoresThen) {
    enum class FirstUse { prepare, isSupported, never };
    for (const FirstUse use : {FirstUse::prepare, FirstUse::isSupported, FirstUse::never}) {
        SCOPED_TRACE(static_cast<int>(use));
        auto system = std::make_shared<FakeRawMouseSystem>();
        system->mouseParams = MouseParams{{0, 0, 0}};
        system->record = MouseParams{{3, 2, 4}};
        system->recordOwner = FakeRawMouseSystem::RecordOwner::otherDead;
        system->support = RawInputSupport::unavailable("not here");
        int made = 0;
        {
            // This constructor takes a factory in place of a finished backend, and made counts how
            // many times it runs. The record from a dead owner makes a backend built too early
            // visible in writes too.
            RawMouseCapture capture([&] {
                ++made;
                return std::make_unique<FakeRawMouseOs>(system);
            });
            EXPECT_EQ(made, 0);
            EXPECT_FALSE(capture.isPrepared());
            EXPECT_TRUE(system->writes.empty());

            if (use == FirstUse::prepare) capture.prepare();
            if (use == FirstUse::isSupported) {
                const RawMouseReply reply = capture.handleMethodCall(raw_mouse_protocol::kIsSupported);
                // The answer is the backend's.
                EXPECT_EQ(reply.value.getIf<EncodableMap>()->at(raw_mouse_protocol::kSupported), EncodableValue(false));
            }
            if (use != FirstUse::never) {
                EXPECT_TRUE(capture.isPrepared());
                EXPECT_EQ(system->capture, &capture);
                EXPECT_EQ(system->writes, (std::vector<MouseParams>{{{3, 2, 4}}}));
                // Later calls use the same backend.
                capture.prepare();
                capture.handleMethodCall(raw_mouse_protocol::kIsSupported);
            }
        }
        // Checked after the scope closes, so a destructor that made a backend just to clean up
        // would be caught; in the unused round the record is also still there.
        EXPECT_EQ(made, use == FirstUse::never ? 0 : 1);
        EXPECT_EQ(system->record.has_value(), use == FirstUse::never);
    }
}

// exit() with a capture running skips the window's destructor: the exit hook
// restores. The death test's child reports what its fake system was left with.
TEST(RawMouseCaptureExitHookDeathTest, ExitDuringACaptureRestoresThroughTheHook) {
    // The threadsafe style runs the binary again for the child, so the exit hooks and statics
    // there start fresh instead of being copied from a process that has already run other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered first, so it runs after the capture's own hook.
            static std::shared_ptr<FakeRawMouseSystem> seen = std::make_shared<FakeRawMouseSystem>();
            std::atexit([] {
                // Exit handlers and destructors of statics run in reverse order. seen was
                // constructed before this handler was registered, so it is still alive here.
                const auto& p = seen->mouseParams.values;
                // EXPECT_EXIT matches its pattern against the child's stderr. The last call being
                // clearRecord shows that the restore ran to its end, not only the write of the
                // settings.
                std::fprintf(stderr, "left with %d %d %d after %s\n", p[0], p[1], p[2], seen->calls.back().c_str());
            });
            auto* capture = new RawMouseCapture(std::make_unique<FakeRawMouseOs>(seen));  // never destroyed
            capture->startCapture();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "left with 6 10 1 after clearRecord");
}

TEST_F(RawMouseCaptureTest, RefusedRegistrationChangesNothing) {
    system->registrationSucceeds = false;
    listen();
    EXPECT_EQ(call("startCapture").kind, MethodResponse::Kind::success);
    EXPECT_FALSE(capture->isCapturing());
    EXPECT_EQ(system->calls, std::vector<std::string>{"register"});
    system->tick(10);
    call("stopCapture");
    deliver();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(system->mouseParams, (MouseParams{{6, 10, 1}}));
}

// Without the current values there is nothing to restore from: acceleration is
// left as it is, the console says why, and the capture itself still runs.
TEST_F(RawMouseCaptureTest, FailedParameterReadChangesNothingAndSaysWhy) {
    system->paramsReadSucceeds = false;
    call("startCapture");
    EXPECT_TRUE(capture->isCapturing());
    EXPECT_EQ(system->mouseParams, (MouseParams{{6, 10, 1}}));
    EXPECT_EQ(std::count(system->calls.begin(), system->calls.end(), "accelerationOff"), 0);
    // No record either: one left here would later be restored without acceleration ever having
    // been changed.
    EXPECT_FALSE(system->record);
    ASSERT_EQ(system->consoleLines.size(), 1u);
    EXPECT_EQ(system->consoleLines[0],
              "Raw mouse capture: pointer acceleration left as it is: cannot read the "
              "current pointer settings (the server refused)");
    call("stopCapture");
    EXPECT_TRUE(system->writes.empty());
}

// Unlike stopCapture, which would send {0, 0, 0, 5} at this point, destruction sends nothing but
// still undoes the registration, timer, period request and settings.
TEST_F(RawMouseCaptureTest, DestructionDuringACaptureRestoresWithoutSending) {
    listen();
    call("startCapture");
    system->tick(3);
    system->packets(5);
    // The channels hold a reference to the capture, so they have to go first.
    channels.reset();
    capture.reset();
    deliver();
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(system->registered);
    EXPECT_FALSE(system->timerRunning);
    EXPECT_EQ(system->timerResolutionRequests, 0);
    EXPECT_EQ(system->mouseParams, (MouseParams{{6, 10, 1}}));
}

TEST_F(RawMouseCaptureTest, WritesARateLineAtMostOnceASecondAndDescribesTheFirstDevice) {
    call("startCapture");
    system->packets(1, RawPacket::mouse, 42);
    EXPECT_EQ(system->lines, (std::vector<std::string>{"[QUIB] RAW device: Fake Mouse | RIM_TYPEMOUSE\n",
                                                       "[QUIB] RAW mouse packets/sec: 1\n"}));
    EXPECT_EQ(system->queriedDevices, std::vector<RawDeviceHandle>{42});

    system->lines.clear();
    // At 999 ms no line is due, so the 500 packets are only counted. At 1000 ms an empty packet
    // still writes nothing; the next one, which is not from a mouse, triggers the line with 500
    // and adds nothing to it.
    system->nowMs += 999;
    system->packets(500, RawPacket::mouse, 43);
    system->packets(1, RawPacket::empty);  // ignored outright, even when a line is due
    system->nowMs += 1;
    system->packets(1, RawPacket::empty);
    EXPECT_TRUE(system->lines.empty());
    system->packets(1, RawPacket::notMouse);  // not counted, but the line is due
    EXPECT_EQ(system->lines, std::vector<std::string>{"[QUIB] RAW mouse packets/sec: 500\n"});
    EXPECT_EQ(system->queriedDevices.size(), 1u) << "one device line per capture";

    // The next capture describes its device again and writes its first line at once.
    call("stopCapture");
    system->lines.clear();
    call("startCapture");
    // This packet writes the rate line with 0, because it is not counted itself. The mouse packet
    // after it writes only the device line, as the next rate line is not due for another second.
    system->packets(1, RawPacket::notMouse);
    system->packets(1);
    EXPECT_EQ(system->lines, (std::vector<std::string>{"[QUIB] RAW mouse packets/sec: 0\n",
                                                       "[QUIB] RAW device: Fake Mouse | RIM_TYPEMOUSE\n"}));
}

TEST_F(RawMouseCaptureTest, WatchAnnouncesEachDeviceOnceAndCountsNothing) {
    listen();
    EXPECT_EQ(call("watchDevices").kind, MethodResponse::Kind::success);
    EXPECT_EQ(system->calls, std::vector<std::string>{"registerWatch"}) << "no pointer settings, timer or period";
    system->packets(3, RawPacket::mouse, 7);
    system->packets(1, RawPacket::notMouse, 8);
    system->packets(2, RawPacket::mouse, 9);
    deliver();
    EXPECT_EQ(announced, (std::vector<std::pair<std::int64_t, std::string>>{{7, "Fake Mouse"}, {9, "Fake Mouse"}}));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(capture->pendingCounts().empty());
    EXPECT_TRUE(system->lines.empty()) << "the diagnostic lines belong to a capture";
    EXPECT_EQ(system->mouseParams, (MouseParams{{6, 10, 1}}));

    // A second watch tells again what it sees.
    call("unwatchDevices");
    EXPECT_FALSE(system->registered);
    call("watchDevices");
    // Device 9 was announced in the first watch already; unwatching forgets that, so it is told
    // again and the total becomes three.
    system->packets(1, RawPacket::mouse, 9);
    deliver();
    EXPECT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced.back().first, 9);
}

TEST_F(RawMouseCaptureTest, DeviceReportedBeforeAnyListenerIsAnnouncedToTheNextOne) {
    call("watchDevices");
    // Nobody hears this report, and it must not use up the device's one announcement: the report
    // after listen() still has to yield exactly one.
    system->packets(1, RawPacket::mouse, 7);
    listen();
    system->packets(1, RawPacket::mouse, 7);
    deliver();
    EXPECT_EQ(announced, (std::vector<std::pair<std::int64_t, std::string>>{{7, "Fake Mouse"}}));
}

TEST_F(RawMouseCaptureTest, CaptureForOneDeviceCountsOnlyItsReports) {
    listen();
    // With a device given, reports from others are dropped before counting: of 5 from 7 and 3 from
    // 9, the first period holds 3. Without one it holds 5 + 3 = 8.
    call("startCapture", EncodableMap{{"device", std::int64_t{9}}});
    system->packets(5, RawPacket::mouse, 7);
    system->packets(3, RawPacket::mouse, 9);
    system->tick(5);
    call("stopCapture");
    // The next capture without a device counts every report again.
    call("startCapture");
    system->packets(5, RawPacket::mouse, 7);
    system->packets(3, RawPacket::mouse, 9);
    system->tick(5);
    deliver();
    EXPECT_EQ(received, (std::vector<Counts>{{3, 0, 0, 0, 0}, {8, 0, 0, 0, 0}}));
    EXPECT_EQ(system->queriedDevices, (std::vector<RawDeviceHandle>{9, 7})) << "the first counted device is described";
}

TEST_F(RawMouseCaptureTest, WatchGoesOnAroundACaptureWithoutHoldingThePointer) {
    call("watchDevices");
    call("startCapture");
    call("stopCapture");
    EXPECT_TRUE(capture->isWatching());
    EXPECT_TRUE(system->registered);
    call("unwatchDevices");
    EXPECT_FALSE(system->registered);
    // The capture replaces the watch's registration, so the stop unregisters and then registers
    // the watch again; the last unregister comes only when the watch ends.
    EXPECT_EQ(system->calls,
              (std::vector<std::string>{"registerWatch", "register", "readParams", "record", "accelerationOff",
                                        "beginPeriod", "startTimer", "stopTimer", "unregister", "registerWatch",
                                        "endPeriod", "writeParams", "clearRecord", "unregister"}));
    // Ending the watch during a capture leaves the capture's registration alone.
    system->calls.clear();
    call("watchDevices");
    call("startCapture");
    call("unwatchDevices");
    EXPECT_TRUE(system->registered);
    EXPECT_EQ(std::count(system->calls.begin(), system->calls.end(), "unregister"), 0);
}

TEST(RawMouseDeviceName, PrefersTheProductNameAndFallsBackToTheNumber) {
    using Outcome = RawDeviceQuery::Outcome;
    struct Case {
        RawDeviceQuery query;
        const char* name;
    };
    // A product name wins over the system name, a trailing null byte is cut, and control
    // characters turn into question marks. With an empty name or a failed query the number passed
    // in, 12, is used, even though infoFailed carries the name x.
    const std::vector<Case> cases = {
        {{Outcome::described, "Virtual core XTEST pointer", 0, 0, 0, 0, 0, ""}, "Virtual core XTEST pointer"},
        {{Outcome::described, std::string("\\\\?\\HID#VID_046D") + '\0', 2, 0x46d, 0xc08b, 1, 2, "G502 HERO"},
         "G502 HERO"},
        {{Outcome::described, std::string("\\\\?\\HID#VID_046D") + '\0', 2, 0x46d, 0xc08b, 1, 2, ""},
         "\\\\?\\HID#VID_046D"},
        {{Outcome::described, "bad\x1b[2Jname", 0, 0, 0, 0, 0, ""}, "bad?[2Jname"},
        {{Outcome::described, "", 0, 0, 0, 0, 0, ""}, "Device 12"},
        {{Outcome::infoFailed, "x", 0, 0, 0, 0, 0, ""}, "Device 12"},
        {{Outcome::noName, "", 0, 0, 0, 0, 0, ""}, "Device 12"},
    };
    for (const auto& c : cases) EXPECT_EQ(RawMouseCapture::deviceDisplayName(c.query, 12), c.name);
}

TEST(RawMouseDeviceLine, DescribesEachKindOfDeviceAnswer) {
    using Outcome = RawDeviceQuery::Outcome;
    struct Case {
        RawDeviceQuery query;
        const char* line;
    };
    // Type 0 prints as RIM_TYPEMOUSE, type 2 as HID with vendor and product as four hex digits,
    // and type 1 as a bare number. Failed queries ignore the name and say which step failed.
    const std::vector<Case> cases = {
        {{Outcome::described, std::string("\\\\?\\HID#VID_046D&PID_C08B#7&1a2b") + '\0', 0, 0, 0, 0, 0, {}},
         "[QUIB] RAW device: \\\\?\\HID#VID_046D&PID_C08B#7&1a2b | RIM_TYPEMOUSE\n"},
        {{Outcome::described, std::string("Logitech G Pro") + '\0', 0, 0, 0, 0, 0, {}},
         "[QUIB] RAW device: Logitech G Pro | RIM_TYPEMOUSE\n"},
        {{Outcome::described, "pad", 2, 0x46d, 0xc08b, 1, 5, {}},
         "[QUIB] RAW device: pad | HID vid=046d pid=c08b usagePage=1 usage=5\n"},
        {{Outcome::described, "kbd", 1, 0, 0, 0, 0, {}}, "[QUIB] RAW device: kbd | type=1\n"},
        {{Outcome::noName, "", 0, 0, 0, 0, 0, {}}, "[QUIB] RAW device: unknown (no name)\n"},
        {{Outcome::nameFailed, "", 0, 0, 0, 0, 0, {}}, "[QUIB] RAW device: unknown (name failed)\n"},
        {{Outcome::infoFailed, "x", 0, 0, 0, 0, 0, {}}, "[QUIB] RAW device: unknown (info failed)\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(RawMouseCapture::deviceLine(c.query), c.line);

    // Names come from the system (a device can call itself anything): control
    // characters, C0, DEL and C1, never reach the log as they are.
    EXPECT_EQ(RawMouseCapture::deviceLine(
                  {Outcome::described, "evil\x1b[2J\rname\x7f\xc2\x9bx\xc3\xa9\n", 0, 0, 0, 0, 0, {}}),
              "[QUIB] RAW device: evil?[2J?name??x\xc3\xa9? | RIM_TYPEMOUSE\n");

    const std::string longLine =
        RawMouseCapture::deviceLine({Outcome::described, std::string(600, 'n'), 0, 0, 0, 0, 0, {}});
    // Long lines are cut to 511 characters including the newline, which is kept so that the next
    // log line starts on its own.
    EXPECT_EQ(longLine.size(), 511u);
    EXPECT_EQ(longLine.back(), '\n');
}

}  // namespace
}  // namespace quib::runner
