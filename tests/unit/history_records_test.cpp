/*
 * Runs the state of the four test screens to its end with a history attached and compares the
 * saved records with the figures worked out by hand. The latency and memory runs are played step
 * by step on a FakeClock with scripted random numbers, while the precision and polling runs hand
 * finished data straight to finishTest. One fixture holds the shared clock, raw mouse service and
 * fake history. A table pairs each run with its expected records, and an empty list means that
 * nothing may be saved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/pages/latency/latency_page_state.h"
#include "app/pages/memory/memory_page_state.h"
#include "app/pages/polling/polling_page_state.h"
#include "app/pages/precision/precision_page_state.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "tests/support/fake_raw_mouse_platform.h"
#include "tests/support/fake_result_history.h"
#include "tests/support/qstring_printer.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"

namespace quib {
namespace {

using zembrix::testing::ScriptedRandom;

// The time source handed to setHistory returns this fixed value, so finishedAtMs does not depend
// on how far the fake clock has moved.
constexpr std::int64_t kNowMs = 1'772'323'200'000;

std::unique_ptr<ScriptedRandom> randomWithInts(int value) {
    auto random = std::make_unique<ScriptedRandom>();
    random->setDefaultInt(value);
    return random;
}

// Each test screen's state run to its end with a history attached: what it saved.
class HistoryRecordsTest : public ::testing::Test {
protected:
    // A template because the page states are separate types, from which only a matching setHistory
    // is needed.
    template <typename State>
    void attach(State& state) {
        state.setHistory(&history, [] { return kNowMs; });
    }

    // Latency: five visual trials of the given reactions (ms) per variant.
    void runLatency(const std::vector<std::vector<int>>& reactions) {
        latency::LatencyPageState state(clock, clock, randomWithInts(0), nullptr, nullptr);
        attach(state);
        state.initState();
        // The two toggles leave Visual + Mouse and Visual + Keyboard selected, in the order the
        // records are expected. The outer list of reactions needs one entry for each.
        state.toggleVariant(latency::Variant::visualKeyboard);
        state.toggleVariant(latency::Variant::audioMouse);
        state.startSession();
        for (const std::vector<int>& variant : reactions) {
            state.continueFromInterstitial();
            for (int ms : variant) {
                // The saved reaction is exactly ms, so the 800 ms before the drawn frame must not
                // count: 231 here becomes an item of 231. The 600 ms after the input let the state
                // get ready for the next trial.
                clock.advanceMillis(800);
                clock.drawFrame();
                clock.advanceMillis(ms);
                state.handleInput();
                clock.advanceMillis(600);
            }
        }
        // Five trials for each variant must be enough to end the session; if the steps above fall
        // out of step with the state, this fails first.
        EXPECT_EQ(state.phase(), TestPhase::results);
        history.completePending();
    }

    // Memory on Hard: the first cell pressed at its centre 300 ms into the input stage
    // (or not at all), then FINISH.
    void runMemory(bool press) {
        // The scripted 4 makes cell 4 the first of the sequence, so it has to match the cell
        // pressed below.
        memory::MemoryPageState state(clock, clock, [] { return randomWithInts(4); });
        attach(state);
        state.setDifficulty(memory::MemoryDifficulty::hard);
        state.startTest();
        state.startPlayback();
        clock.drawFrame();  // the round's first frame is on screen: its playback starts
        const auto& config = state.run()->config();
        // A sequence of one cell takes one highlight, one gap and the wait after it; the further
        // 300 ms are the reaction that the record is expected to show. The times come from the
        // run's own config, so they follow the difficulty.
        clock.advanceMillis(config.highlightMs + config.gapMs + config.waitAfterSequenceMs + 300);
        if (press) state.run()->onCellPressed(4, 50.0, 50.0, 100.0, 100.0);
        // Finishing by hand ends the run in both variants. With no press before it there is no
        // click to report, and the last case expects no record.
        state.run()->finishNow();
        history.completePending();
    }

    // The results are given ready-made, so no target is spawned or clicked; the duration is set
    // only because the record shows it.
    void runPrecision(std::vector<precision::PrecisionResult> results) {
        precision::PrecisionPageState state(clock, clock, randomWithInts(0));
        attach(state);
        state.setDurationSeconds(30);
        state.finishTest(std::move(results));
        history.completePending();
    }

    void runPolling(std::vector<std::int64_t> timestampsMs) {
        polling::PollingPageState state(clock, clock, rawMouse);
        attach(state);
        state.setDurationSeconds(10);
        // Both the mode and the duration have to be set before finishTest, since the record
        // reports them as settings.
        state.setMode(PollingMode::raw);
        state.finishTest(std::move(timestampsMs));
        history.completePending();
    }

    // The order matters: the platform and the service are built on the bus, and the service also
    // on the clock, so those two must come first and be destroyed last.
    zembrix::testing::FakeClock clock;
    zembrix::MessageBus bus;
    testing::FakeRawMousePlatform platform{bus};
    RawMouseService rawMouse{bus.appSide(), clock};
    testing::FakeResultHistory history;
};

// Takes milliseconds and stores microseconds. The offset is measured from the centre of a target
// with radius 10, so {3, 4} lies 5 away, a hit with 50 % error, and {30, 40} lies 50 away, a miss
// with 500 %. A moveMs of 0 stands for no movement.
precision::PrecisionResult target(std::int64_t spawnMs, std::int64_t moveMs, std::int64_t clickMs, QPointF offset) {
    precision::PrecisionResult result;
    result.spawnMicros = spawnMs * 1000;
    result.firstMoveMicros = moveMs * 1000;
    result.clickMicros = clickMs * 1000;
    result.center = QPointF(300, 200);
    result.radius = 10.0;
    result.clickPosition = result.center + offset;
    return result;
}

// The end is left out: a span of 500 gives 0 to 498, which is 250 samples with 249 intervals of 2
// ms, or 500 Hz.
std::vector<std::int64_t> everyTwoMsFor(std::int64_t spanMs) {
    std::vector<std::int64_t> times;
    for (std::int64_t t = 0; t < spanMs; t += 2) times.push_back(t);
    return times;
}

TEST_F(HistoryRecordsTest, EachTestSavesTheFiguresOfItsRun) {
    using Settings = std::vector<std::pair<QString, QString>>;
    using Figures = std::vector<std::pair<QString, double>>;
    const QString latencyVariants = QStringLiteral("Visual + Mouse, Visual + Keyboard");
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<HistoryRecord> expected;
    };
    const std::vector<Case> cases = {
        {"latency: one record per variant",
         [this] {
             // The headline is the mean: 231 + 245 + 210 + 199 + 260 = 1145, and a fifth of that
             // is 229. The second variant adds up to 1500 and gives 300.
             runLatency({{231, 245, 210, 199, 260}, {300, 310, 290, 305, 295}});
         },
         {{0,
           TestKind::latency,
           kNowMs,
           QStringLiteral("Visual + Mouse"),
           229,
           Settings{{QStringLiteral("Variants"), latencyVariants}},
           Figures{{QStringLiteral("Fastest (ms)"), 199},
                   {QStringLiteral("Slowest (ms)"), 260},
                   {QStringLiteral("Trials"), 5}},
           {QStringLiteral("Reaction (ms)")},
           {{231}, {245}, {210}, {199}, {260}}},
          {0,
           TestKind::latency,
           kNowMs,
           QStringLiteral("Visual + Keyboard"),
           300,
           Settings{{QStringLiteral("Variants"), latencyVariants}},
           Figures{{QStringLiteral("Fastest (ms)"), 290},
                   {QStringLiteral("Slowest (ms)"), 310},
                   {QStringLiteral("Trials"), 5}},
           {QStringLiteral("Reaction (ms)")},
           {{300}, {310}, {290}, {305}, {295}}}}},
        {"polling: the rate and the interval summary",
         [this] { runPolling(everyTwoMsFor(500)); },
         {{0,
           TestKind::polling,
           kNowMs,
           QStringLiteral("All devices"),
           500,
           Settings{{QStringLiteral("Duration"), QStringLiteral("10 s")},
                    {QStringLiteral("Mode"), QStringLiteral("Raw")}},
           Figures{{QStringLiteral("Nearest standard (Hz)"), 500},
                   {QStringLiteral("Samples"), 250},
                   {QStringLiteral("Min rate (Hz)"), 500},
                   {QStringLiteral("Max rate (Hz)"), 500},
                   {QStringLiteral("Mean interval (\u00b5s)"), 2000},
                   {QStringLiteral("Interval SD (\u00b5s)"), 0},
                   {QStringLiteral("1st percentile (\u00b5s)"), 2000},
                   {QStringLiteral("99th percentile (\u00b5s)"), 2000},
                   {QStringLiteral("Batched (%)"), 0}},
           {},
           {}}}},
        {"precision: accuracy and one row per target",
         [this] {
             // The clicks take 400 and 600 ms, so their mean is 500. The target without movement
             // is left out of the mean move, which stays 100 rather than 50, and the miss is left
             // out of the hit error. One hit in two targets gives the headline of 50.
             runPrecision({target(1000, 1100, 1400, {3, 4}), target(2000, 0, 2600, {30, 40})});
         },
         {{0,
           TestKind::precision,
           kNowMs,
           QString(),
           50,
           Settings{{QStringLiteral("Duration"), QStringLiteral("30 s")}},
           Figures{{QStringLiteral("Targets"), 2},
                   {QStringLiteral("Hits"), 1},
                   {QStringLiteral("Misses"), 1},
                   {QStringLiteral("Mean click (ms)"), 500},
                   {QStringLiteral("Mean move (ms)"), 100},
                   {QStringLiteral("Hit error (%)"), 50}},
           {QStringLiteral("Click (ms)"), QStringLiteral("Move (ms)"), QStringLiteral("Error (%)"),
            QStringLiteral("Hit")},
           {{400, 100, 50, 1}, {600, 0, 500, 0}}}}},
        {"memory: the level on its difficulty and one row per round",
         [this] { runMemory(true); },
         {{0,
           TestKind::memory,
           kNowMs,
           QStringLiteral("Hard"),
           1,
           Settings{{QStringLiteral("Difficulty"), QStringLiteral("Hard")}},
           Figures{{QStringLiteral("Longest sequence"), 1},
                   {QStringLiteral("Precision (%)"), 100},
                   {QStringLiteral("Accuracy (%)"), 100},
                   {QStringLiteral("Avg reaction (ms)"), 300},
                   {QStringLiteral("Correct clicks"), 1},
                   {QStringLiteral("Total clicks"), 1},
                   {QStringLiteral("Rounds passed"), 1},
                   {QStringLiteral("Rounds failed"), 0}},
           {QStringLiteral("Level"), QStringLiteral("Length"), QStringLiteral("Passed")},
           {{1, 1, 1}}}}},
        {"polling without enough data", [this] { runPolling(everyTwoMsFor(20)); }, {}},
        {"precision without targets", [this] { runPrecision({}); }, {}},
        {"memory finished before its first click", [this] { runMemory(false); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the store in place, so the records of one case are not counted in the next. The
        // clock is not reset and runs on from case to case, so the runs may rely only on time
        // differences.
        history = {};
        c.run();
        const std::vector<HistoryRecord>& saved = history.records();
        // Stops before the loop when the counts differ, since c.expected is indexed with the
        // positions of the saved records.
        ASSERT_EQ(saved.size(), c.expected.size());
        for (std::size_t i = 0; i < saved.size(); ++i) {
            SCOPED_TRACE(saved[i].subject.toStdString());
            const HistoryRecord& expected = c.expected[i];
            // The fields are compared one by one and the id is left out; the 0 at the head of the
            // expected records only fills its place.
            EXPECT_EQ(saved[i].test, expected.test);
            EXPECT_EQ(saved[i].finishedAtMs, expected.finishedAtMs);
            EXPECT_EQ(saved[i].subject, expected.subject);
            EXPECT_DOUBLE_EQ(saved[i].headline, expected.headline);
            EXPECT_EQ(saved[i].settings, expected.settings);
            // Compares names, values and order exactly, without the tolerance given to the
            // headline, so a figure that is not a whole number needs care when a case is added.
            EXPECT_EQ(saved[i].figures, expected.figures);
            EXPECT_EQ(saved[i].itemColumns, expected.itemColumns);
            EXPECT_EQ(saved[i].items, expected.items);
        }
    }
}

}  // namespace
}  // namespace quib
