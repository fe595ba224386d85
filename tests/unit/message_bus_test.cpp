/*
 * Tests the codec that turns values, method calls and reply envelopes into bytes, and the bus and
 * channels that carry those bytes between an app side and a platform side. The StandardCodec tests
 * call the codec directly and need no event loop. The MessageBusTest tests register handlers, send
 * from one side, call deliver() to run what was queued, and then inspect what the callbacks
 * recorded. Those callbacks capture local variables by reference, so the variables must outlive
 * the deliver() that runs them, and a result may be checked only after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/allocation_meter.h"
#include "tests/support/posted_events.h"
#include "zembrix/event_channel.h"
#include "zembrix/message_bus.h"
#include "zembrix/method_channel.h"

namespace zembrix {
namespace {

using namespace std::string_literals;

// Messages travel through the event loop, so the tests need an application
// object and run the queued deliveries by hand.
class MessageBusTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so all its tests share one
    // application object.
    static void SetUpTestSuite() { quib::testing::ensureQtApplication(); }
    static void deliver() { quib::testing::deliverPostedEvents(); }

    // GoogleTest builds a new fixture for each test, so handlers set in one test cannot answer
    // messages of another. As a fixture member, the bus also outlives the channels and
    // subscriptions that are locals of a test body.
    MessageBus bus;
};

// Wraps an int32 in depth one-element lists: nested(2) is [[1]]. The tests use it on both sides of
// the depth limit: 60 levels must decode and 70 must be refused.
EncodableValue nested(int depth) {
    EncodableValue value = std::int32_t{1};
    for (int i = 0; i < depth; ++i) value = EncodableList{value};
    return value;
}

TEST(StandardCodec, RoundTripsEveryKindOfValue) {
    const EncodableMap map{{"supported", true}, {"reason", "no XInput2"s}, {"", EncodableValue{}}};
    // The values sit at edges: both ends of the int32 range, an int64 too big for an int32, empty
    // text and containers, and nesting near the limit. The s suffix matters for "a\0b"s, which
    // keeps all three characters, while a plain literal turned into a string would stop at the
    // NUL.
    const std::vector<EncodableValue> values = {
        EncodableValue{},
        true,
        false,
        std::int32_t{0},
        std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int64_t>::min(),
        std::int64_t{1} << 40,
        0.5,
        -0.0,
        std::numeric_limits<double>::infinity(),
        ""s,
        "Grüße ✓ 🖱"s,
        "a\0b"s,
        std::string(300, 'x'),  // a size that takes two bytes
        EncodableList{},
        EncodableList{std::int32_t{2}, std::int32_t{0}, std::int32_t{1}, std::int32_t{0}, std::int32_t{0}},
        EncodableList{EncodableValue{}, "text"s, EncodableList{1.25}, map},
        map,
        nested(60),
    };
    for (const auto& value : values) {
        // Labels a failure with the encoded length, which helps to tell which value of the list
        // was being tested.
        SCOPED_TRACE(codec::encodeValue(value).size());
        std::string error;
        const auto decoded = codec::decodeValue(codec::encodeValue(value), &error);
        ASSERT_TRUE(decoded.has_value()) << error;
        EXPECT_EQ(*decoded, value);
        // An int32 stays an int32 and an int64 an int64.
        EXPECT_EQ(decoded->index(), value.index());
    }
    // NaN compares unequal to itself, so it cannot go through the EXPECT_EQ in the loop and is
    // checked with isnan instead.
    const auto nan = codec::decodeValue(codec::encodeValue(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(nan && nan->is<double>());
    EXPECT_TRUE(std::isnan(*nan->getIf<double>()));
}

TEST(StandardCodec, RoundTripsMethodCallsAndEnvelopes) {
    const MethodCall call{"isSupported", EncodableMap{{"k", std::int64_t{-5}}}};
    const auto decodedCall = codec::decodeMethodCall(codec::encodeMethodCall(call));
    ASSERT_TRUE(decodedCall);
    EXPECT_EQ(decodedCall->method, call.method);
    EXPECT_EQ(decodedCall->arguments, call.arguments);

    const MethodResponse success = codec::decodeEnvelope(codec::encodeSuccessEnvelope(EncodableList{std::int32_t{7}}));
    EXPECT_EQ(success.kind, MethodResponse::Kind::success);
    EXPECT_EQ(success.value, EncodableValue(EncodableList{std::int32_t{7}}));

    const MethodResponse error =
        codec::decodeEnvelope(codec::encodeErrorEnvelope({"error", "No active stream to cancel", "why"s}));
    EXPECT_EQ(error.kind, MethodResponse::Kind::error);
    EXPECT_EQ(error.error.code, "error");
    EXPECT_EQ(error.error.message, "No active stream to cancel");
    EXPECT_EQ(error.error.details, EncodableValue("why"s));

    // An empty reply is a valid answer of its own kind, not a malformed envelope. This is why the
    // malformed cases below skip the envelope check for empty bytes.
    EXPECT_EQ(codec::decodeEnvelope({}).kind, MethodResponse::Kind::notImplemented);
}

// Each case is malformed as a value, as a method call and as a reply envelope
// (behind the success byte); none may crash or allocate what the data cannot hold.
TEST(StandardCodec, MalformedBytesBecomeErrors) {
    struct Case {
        const char* name;
        ByteBuffer bytes;
    };
    // The buffer becomes 7, 1, 7, 1 and so on, which makes 50,000 nested lists out of 100,000
    // bytes. A decoder that recursed without a depth limit would use up the stack here.
    ByteBuffer deep(100'000, 7);  // a list of a list of ... of one-element lists
    for (std::size_t i = 1; i < deep.size(); i += 2) deep[i] = 1;
    // A size is written in groups of seven bits, lowest first, with the high bit set while more
    // follow. Four 0xFF bytes give 28 bits, so a fifth byte of 0x0F makes 4,294,967,295, the
    // largest 32-bit size, while 0x1F needs a 33rd bit.
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"unknown type", {42}},
        {"int32 cut short", {3, 1, 2}},
        {"int64 cut short", {4, 1, 2, 3, 4, 5, 6, 7}},
        {"double cut short", {5, 0}},
        {"text longer than the data", {6, 5, 'a', 'b'}},
        {"text of 4 GiB announced", {6, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"size beyond 32 bits", {6, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
        {"size that never ends", {6, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {"invalid UTF-8", {6, 2, 0xC3, 0x28}},
        {"overlong UTF-8", {6, 2, 0xC0, 0xAF}},
        {"UTF-16 surrogate in UTF-8", {6, 3, 0xED, 0xA0, 0x80}},
        {"list of 4 billion", {7, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0}},
        {"list cut short", {7, 3, 0, 0}},
        {"map with a non-text key", {8, 1, 3, 0, 0, 0, 0, 0}},
        {"map with a duplicate key", {8, 2, 1, 'k', 0, 1, 'k', 0}},
        {"map of 4 billion", {8, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"nesting too deep", codec::encodeValue(nested(70))},
        {"nesting deep enough to overflow the stack", deep},
        {"bytes after the value", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(codec::decodeValue(c.bytes, &error));
        // A search with rfind from position 0 can match only at the start, so this checks that the
        // error begins with the prefix and leaves the rest free to differ.
        EXPECT_EQ(error.rfind("Malformed message: ", 0), 0u) << error;

        // These three bytes are the method name "m", which puts the malformed bytes where the
        // arguments belong. With the "nothing" case the call ends after its name, and that must be
        // refused too.
        ByteBuffer call{6, 1, 'm'};
        call.insert(call.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_FALSE(codec::decodeMethodCall(call));

        if (c.bytes.empty()) continue;  // an empty reply means "not implemented"
        ByteBuffer envelope{0};
        envelope.insert(envelope.end(), c.bytes.begin(), c.bytes.end());
        const MethodResponse response = codec::decodeEnvelope(envelope);
        EXPECT_EQ(response.kind, MethodResponse::Kind::error);
        EXPECT_EQ(response.error.code, "malformed_reply");
    }
    EXPECT_FALSE(codec::decodeMethodCall({0, 0}));  // a name that is not text
    // The first byte is neither the 0 of a success nor the 1 of an error, so the envelope is
    // reported as an error.
    EXPECT_EQ(codec::decodeEnvelope({9, 0}).kind, MethodResponse::Kind::error);
    EXPECT_EQ(codec::decodeEnvelope({1, 6, 1, 'e'}).kind, MethodResponse::Kind::error);  // error without message
}

// Lists nested 60 deep, each announcing as many elements as there are bytes left
// after it: every count passes the check against the remaining data, so room
// reserved per announced count would add up to 60 times the input. Decoding may
// reserve only what the input can fill (the bound leaves room for the growth of
// the innermost list, which reserves nothing once the outer ones took the budget).
TEST(StandardCodec, DecodingAllocatesInProportionToTheInput) {
    constexpr std::size_t kSize = 16'384;
    constexpr std::size_t kLevels = 60;
    ByteBuffer bytes;
    for (std::size_t level = 0; level < kLevels; ++level) {
        // Each level writes a three-byte header, the list type and a two-byte size, so left counts
        // the bytes after this header. At level 0 it is 16,381, written as 7, 0xFD, 0x7F; at level
        // 59 it is 16,204. Two size bytes hold at most 16,383, so a larger kSize could need a
        // wider header and a different formula.
        const std::size_t left = kSize - 3 * (level + 1);
        bytes.insert(bytes.end(), {7, static_cast<std::uint8_t>(left | 0x80), static_cast<std::uint8_t>(left >> 7)});
    }
    // The 60 headers take 180 bytes, which leaves 16,204 zeros, exactly the count the innermost
    // list announces. The list around it then finds no second element, so decoding has to fail
    // after the large allocations have been tempted.
    bytes.resize(kSize, 0);  // the innermost list's nulls; the outer lists then run out of data

    // The same bytes go through decodeValue and, behind a success byte, through decodeEnvelope, so
    // that both entry points are held to the bound.
    for (const bool asReply : {false, true}) {
        ByteBuffer input = bytes;
        if (asReply) input.insert(input.begin(), 0);
        // Created after the input has been copied and extended, so that those allocations stay out
        // of the measurement.
        quib::testing::AllocationMeter meter;
        const bool decoded = asReply ? codec::decodeEnvelope(input).isSuccess() : codec::decodeValue(input).has_value();
        EXPECT_FALSE(decoded);
        // The bound equals room for 65,536 values. Reserving each announced count in full would
        // take about 977,000, so the check separates the two behaviours clearly.
        EXPECT_LE(meter.bytes(), 4 * sizeof(EncodableValue) * kSize) << (asReply ? "reply" : "value");
    }
}

// The budget of values per message: a flat list is refused once it would hold
// more values (the list itself counts) than a message may carry.
TEST(StandardCodec, RefusesMoreValuesThanAMessageMayHold) {
    // Builds a list of count nulls: the list type, the size, then one zero byte for each element.
    // A count of 300 gives 7, 0xAC, 0x02 and 300 zeros.
    const auto flatList = [](std::size_t count) {
        ByteBuffer bytes{7};
        // The loop has no condition and leaves only after writing a byte below 0x80, so even a
        // count of 0 gets its one size byte.
        for (auto v = static_cast<std::uint32_t>(count);; v >>= 7) {
            bytes.push_back(static_cast<std::uint8_t>(v >= 0x80 ? (v & 0x7F) | 0x80 : v));
            if (v < 0x80) break;
        }
        bytes.resize(bytes.size() + count, 0);
        return bytes;
    };
    std::string error;
    // With the list itself counted, this message holds exactly the maximum and the next one holds
    // one value more. Both carry all the data they announce, so only the budget can explain the
    // refusal.
    EXPECT_TRUE(codec::decodeValue(flatList(codec::kMaxValuesPerMessage - 1), &error)) << error;
    EXPECT_FALSE(codec::decodeValue(flatList(codec::kMaxValuesPerMessage), &error));
    EXPECT_EQ(error, "Malformed message: more values than a message may hold");
}

TEST_F(MessageBusTest, MessagesAndRepliesRunFromTheEventLoopInSendOrder) {
    MethodChannel platform(bus.platformSide(), QStringLiteral("quib/raw_mouse"));
    MethodChannel app(bus.appSide(), QStringLiteral("quib/raw_mouse"));
    std::vector<std::string> handled;
    std::vector<MethodChannel::Respond> later;
    platform.setMethodCallHandler([&](const MethodCall& call, MethodChannel::Respond respond) {
        handled.push_back(call.method);
        // Answer every other call only after the next one arrived.
        if (call.method.back() % 2 == 0) {
            // The responder is moved out of the handler, so a call may be answered after its
            // handler has returned.
            later.push_back(std::move(respond));
        } else {
            // Earlier calls are answered before the current one, which fixes the expected order:
            // m1 first releases "late" for m0, then returns its own 1.
            for (auto& r : later) r(MethodResponse::success("late"s));
            later.clear();
            respond(MethodResponse::success(call.arguments));
        }
    });

    std::vector<std::string> replies;
    for (int i = 0; i < 6; ++i) {
        // Late answers arrive as text and the others as the int32 that was sent, so both are
        // turned into strings to compare them in one list.
        app.invokeMethod("m" + std::to_string(i), std::int32_t{i}, nullptr, [&replies](MethodResponse response) {
            replies.push_back(response.value.is<std::string>() ? *response.value.getIf<std::string>()
                                                               : std::to_string(*response.value.getIf<std::int32_t>()));
        });
    }
    EXPECT_TRUE(handled.empty()) << "delivered before the event loop ran";
    // One call is enough for the messages and for the replies they cause.
    deliver();
    EXPECT_EQ(handled, (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4", "m5"}));
    EXPECT_EQ(replies, (std::vector<std::string>{"late", "1", "late", "3", "late", "5"}));
}

TEST_F(MessageBusTest, AnswersNoHandlerNotImplementedAndErrorsDistinctly) {
    MethodChannel app(bus.appSide(), QStringLiteral("quib/raw_mouse"));
    MethodChannel platform(bus.platformSide(), QStringLiteral("quib/raw_mouse"));
    std::vector<MethodResponse> responses;
    const auto record = [&](MethodResponse r) { responses.push_back(std::move(r)); };

    app.invokeMethod("isSupported", {}, nullptr, record);
    // Must run before the handler is set below, or this call would find one and not end as
    // noHandler.
    deliver();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].kind, MethodResponse::Kind::noHandler);
    EXPECT_FALSE(responses[0].error.message.empty());

    platform.setMethodCallHandler([](const MethodCall& call, MethodChannel::Respond respond) {
        if (call.method == "fail") {
            respond(MethodResponse::failure("error", "went wrong", std::int32_t{3}));
        } else {
            respond(MethodResponse::notImplemented());
        }
    });
    app.invokeMethod("fail", {}, nullptr, record);
    app.invokeMethod("other", {}, nullptr, record);
    // A raw message that is not a method call is answered with an error, not handled.
    SendOutcome garbage;
    // Sending on the messenger directly bypasses the method call encoding, so bytes that are no
    // call can reach the channel. The outcome still has noHandler false, because a handler was
    // registered and an encoded error came back.
    bus.appSide().send(QStringLiteral("quib/raw_mouse"), {0xFF, 0x00}, [&](SendOutcome o) { garbage = o; });
    deliver();
    ASSERT_EQ(responses.size(), 3u);
    EXPECT_EQ(responses[1].kind, MethodResponse::Kind::error);
    EXPECT_EQ(responses[1].error.code, "error");
    EXPECT_EQ(responses[1].error.details, EncodableValue(std::int32_t{3}));
    EXPECT_EQ(responses[2].kind, MethodResponse::Kind::notImplemented);
    EXPECT_FALSE(garbage.noHandler);
    EXPECT_EQ(codec::decodeEnvelope(garbage.reply).error.code, "malformed_call");

    // An empty handler unregisters the channel, so the next call ends as noHandler again and not
    // as notImplemented.
    platform.setMethodCallHandler({});
    app.invokeMethod("isSupported", {}, nullptr, record);
    deliver();
    ASSERT_EQ(responses.size(), 4u);
    EXPECT_EQ(responses[3].kind, MethodResponse::Kind::noHandler);
}

TEST_F(MessageBusTest, ReplyIsDroppedWhenItsContextIsGone) {
    MethodChannel platform(bus.platformSide(), QStringLiteral("c"));
    platform.setMethodCallHandler(
        [](const MethodCall&, MethodChannel::Respond respond) { respond(MethodResponse::success()); });
    int replies = 0;
    auto context = std::make_unique<QObject>();
    MethodChannel(bus.appSide(), QStringLiteral("c")).invokeMethod("m", {}, context.get(), [&](MethodResponse) {
        ++replies;
    });
    // Destroyed while the message is still queued, so the context is gone before the handler can
    // answer.
    context.reset();
    deliver();
    EXPECT_EQ(replies, 0);
}

// The platform side of a stream: records listen/cancel and keeps the sink.
struct RecordingStream {
    // The handlers capture this, so the object must stay where it was built while the channel can
    // call them; the tests keep it as a local variable.
    explicit RecordingStream(BinaryMessenger& messenger) : channel(messenger, QStringLiteral("quib/raw_mouse_events")) {
        channel.setStreamHandler({
            [this](const EncodableValue&, std::unique_ptr<EventSink> newSink) -> std::optional<MethodError> {
                // Logged before the refusal check, so a refused listen appears in the log as well.
                log.push_back("listen");
                // Returning an error refuses the listen, and newSink is destroyed with the call.
                // Returning nullopt accepts it.
                if (refuseListen) return MethodError{"busy", "refused", {}};
                sinks.push_back(std::move(newSink));
                return std::nullopt;
            },
            [this](const EncodableValue&) -> std::optional<MethodError> {
                // The sinks are left in place, so a test can still send through one after the
                // cancel.
                log.push_back("cancel");
                return std::nullopt;
            },
        });
    }
    EventChannel channel;
    std::vector<std::string> log;
    // Holds one sink for each accepted listen, in order. Replaced sinks stay here so that tests
    // can show they no longer reach a listener.
    std::vector<std::unique_ptr<EventSink>> sinks;
    bool refuseListen = false;
};

TEST_F(MessageBusTest, EventChannelDeliversEventsUntilCancelled) {
    RecordingStream stream(bus.platformSide());
    EventChannel app(bus.appSide(), QStringLiteral("quib/raw_mouse_events"));
    std::vector<EncodableValue> events;
    std::vector<std::string> errors;
    // The subscription has to be kept, because destroying it cancels the stream.
    auto subscription = app.listen(
        nullptr, [&](const EncodableValue& v) { events.push_back(v); },
        [&](const MethodError& e) { errors.push_back(e.message); });
    // The stream has no sink until the queued listen has run, so indexing sinks before this would
    // be out of range.
    deliver();
    ASSERT_EQ(stream.log, std::vector<std::string>{"listen"});
    ASSERT_EQ(stream.sinks.size(), 1u);

    stream.sinks[0]->success(EncodableList{std::int32_t{1}});
    // An error is an event like the others and does not end the stream: the success sent after it
    // still arrives.
    stream.sinks[0]->error({"error", "stream failed", {}});
    stream.sinks[0]->success(EncodableList{std::int32_t{2}});
    deliver();
    EXPECT_EQ(events, (std::vector<EncodableValue>{EncodableList{std::int32_t{1}}, EncodableList{std::int32_t{2}}}));
    EXPECT_EQ(errors, std::vector<std::string>{"stream failed"});

    subscription->cancel();
    subscription->cancel();                                    // sends "cancel" once
    stream.sinks[0]->success(EncodableList{std::int32_t{3}});  // a released listener sends nothing
    deliver();
    EXPECT_EQ(stream.log, (std::vector<std::string>{"listen", "cancel"}));
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(MessageBusTest, RelistenReplacesTheSinkAndAnOldSubscriptionCannotCancelTheNewOne) {
    RecordingStream stream(bus.platformSide());
    EventChannel app(bus.appSide(), QStringLiteral("quib/raw_mouse_events"));
    int firstEvents = 0;
    int secondEvents = 0;
    auto first = app.listen(nullptr, [&](const EncodableValue&) { ++firstEvents; });
    auto second = app.listen(nullptr, [&](const EncodableValue&) { ++secondEvents; });
    deliver();
    ASSERT_EQ(stream.sinks.size(), 2u);
    // This event must reach neither listener. If it leaked to the second one, secondEvents would
    // be 3 rather than 2.
    stream.sinks[0]->success(std::int32_t{1});  // replaced by the second listen
    stream.sinks[1]->success(std::int32_t{2});
    first.reset();  // superseded: neither "cancel" nor removal of the second handler
    stream.sinks[1]->success(std::int32_t{3});
    deliver();
    EXPECT_EQ(firstEvents, 0);
    EXPECT_EQ(secondEvents, 2);
    // Replacing a listener sends a second "listen" with no "cancel" in between, so a stream
    // handler must be ready for two in a row.
    EXPECT_EQ(stream.log, (std::vector<std::string>{"listen", "listen"}));

    second.reset();  // destruction cancels
    deliver();
    EXPECT_EQ(stream.log, (std::vector<std::string>{"listen", "listen", "cancel"}));
}

// Which subscription is current belongs to the messenger: a listen through another
// channel object supersedes it too, and a second bus is a world of its own.
TEST_F(MessageBusTest, SupersedingFollowsTheMessengerNotTheChannelObject) {
    RecordingStream stream(bus.platformSide());
    // Both buses use the same channel name, so only the messenger can keep their subscriptions
    // apart.
    MessageBus otherBus;
    RecordingStream otherStream(otherBus.platformSide());
    int oldEvents = 0;
    int newEvents = 0;
    // The channel object is a temporary that is gone after this statement, while the subscription
    // it returned lives on.
    auto old = EventChannel(bus.appSide(), QStringLiteral("quib/raw_mouse_events"))
                   .listen(nullptr, [&](const EncodableValue&) { ++oldEvents; });
    auto other = EventChannel(otherBus.appSide(), QStringLiteral("quib/raw_mouse_events")).listen(nullptr, {});
    auto current = EventChannel(bus.appSide(), QStringLiteral("quib/raw_mouse_events"))
                       .listen(nullptr, [&](const EncodableValue&) { ++newEvents; });
    deliver();
    old.reset();
    ASSERT_EQ(stream.sinks.size(), 2u);
    stream.sinks[1]->success(std::int32_t{1});
    deliver();
    EXPECT_EQ(oldEvents, 0);
    EXPECT_EQ(newEvents, 1);
    EXPECT_EQ(stream.log, (std::vector<std::string>{"listen", "listen"}));

    other.reset();  // the only subscription on its bus: cancelled there, nothing sent here
    deliver();
    EXPECT_EQ(otherStream.log, (std::vector<std::string>{"listen", "cancel"}));
    EXPECT_EQ(stream.log, (std::vector<std::string>{"listen", "listen"}));
}

TEST_F(MessageBusTest, RefusedOrUnhandledListenReachesOnError) {
    EventChannel app(bus.appSide(), QStringLiteral("quib/raw_mouse_events"));
    std::vector<std::string> errors;
    auto unhandled = app.listen(nullptr, {}, [&](const MethodError& e) { errors.push_back(e.code); });
    // Has to run before the stream is created, because a listen still in the queue would otherwise
    // find its handler and not report "no_handler".
    deliver();
    RecordingStream stream(bus.platformSide());
    // The flag is read when the listen is delivered, so it must be set before the next deliver().
    stream.refuseListen = true;
    auto refused = app.listen(nullptr, {}, [&](const MethodError& e) { errors.push_back(e.code); });
    deliver();
    EXPECT_EQ(errors, (std::vector<std::string>{"no_handler", "busy"}));
}

}  // namespace
}  // namespace zembrix
