/*
 * Exercises TestFlow, the setup/running/results cycle shared by test screens, through a small
 * subclass that counts the calls it receives. Keys go in through onKey, or the phase methods are
 * called directly, and the tests then compare phase, run counter, view key and the number of
 * change notifications. The second half attaches a fake history: a finish files a save request,
 * completePending delivers its answer later, and the flow must match that answer to the run still
 * on show. Counters grow over a whole test, so many checks take a snapshot first and compare
 * differences.
 */
#include "app/ui/test_flow.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/fake_result_history.h"
#include "tests/support/qstring_printer.h"

namespace quib {
namespace {

// A test screen's state in miniature: counts what the flow asks of it.
class RecordingFlow final : public TestFlow {
public:
    // The phase is entered before changed() is called, so a listener that redraws from the
    // notification already sees the new phase. The enter call itself does not notify; without
    // changed() the counts below would stay at zero.
    void startTest() override {
        enterRunning();
        changed();
    }
    void reset() override {
        enterSetup();
        changed();
    }
    void finish() {
        enterResults();
        changed();
    }

    // Grows on each phase entry, even the first start out of setup, and also when the screen is
    // left or disposed.
    int stops = 0;
    // Selects the branch in restartByKey: true counts the key in ownRestarts and starts no run,
    // false falls through to the base class.
    bool ownRestart = false;
    int ownRestarts = 0;
    // What the finished run answers when the flow asks for its records.
    std::vector<HistoryRecord> records;
    // Mutable because historyRecords() is const yet has to count its calls.
    mutable int recordRequests = 0;

protected:
    void stopRun() override { ++stops; }
    void restartByKey() override {
        if (ownRestart)
            ++ownRestarts;
        else
            TestFlow::restartByKey();
    }
    // Space is the screen's own key while running.
    bool onOtherKey(int key) override { return key == Qt::Key_Space && phase() == TestPhase::running; }
    std::vector<HistoryRecord> historyRecords() const override {
        ++recordRequests;
        return records;
    }
};

class TestFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        flow.setOnChanged([this] { ++changes; });
        // The count goes up before the answer is given, so refused attempts to leave are counted
        // too. The returned value is what onKey later reports for Esc.
        flow.setLeaveScreen([this] {
            ++leaves;
            return screenBelow;
        });
    }

    // Expects the flow to be in setup. Results can only be reached through a run here, so that
    // case performs two transitions: one start and one finish.
    void enter(TestPhase phase) {
        if (phase != TestPhase::setup) flow.startTest();
        if (phase == TestPhase::results) flow.finish();
    }

    RecordingFlow flow;
    int changes = 0;
    int leaves = 0;
    bool screenBelow = true;
};

TEST_F(TestFlowTest, KeysByPhase) {
    struct Case {
        const char* name;
        TestPhase from;
        int key;
        bool autoRepeat;
        bool handled;
        TestPhase to;
        std::int64_t runsAfter;  // runs started, counting the one that reached `from`
    };
    // Read a row as: from this phase, this key, repeat or not, gives handled, the phase afterwards
    // and the total of runs. "R in running" ends with 2 because the start that reached the phase
    // was run 1 and the restart is run 2, while S leaves the counter at 1.
    const std::vector<Case> cases = {
        {"R in setup", TestPhase::setup, Qt::Key_R, false, false, TestPhase::setup, 0},
        {"S in setup", TestPhase::setup, Qt::Key_S, false, false, TestPhase::setup, 0},
        {"Space in setup", TestPhase::setup, Qt::Key_Space, false, false, TestPhase::setup, 0},
        {"R in running", TestPhase::running, Qt::Key_R, false, true, TestPhase::running, 2},
        {"R repeat in running", TestPhase::running, Qt::Key_R, true, false, TestPhase::running, 1},
        {"S in running", TestPhase::running, Qt::Key_S, false, true, TestPhase::setup, 1},
        {"the screen's own key", TestPhase::running, Qt::Key_Space, false, true, TestPhase::running, 1},
        {"its repeat", TestPhase::running, Qt::Key_Space, true, false, TestPhase::running, 1},
        {"R in results", TestPhase::results, Qt::Key_R, false, true, TestPhase::running, 2},
        {"S in results", TestPhase::results, Qt::Key_S, false, true, TestPhase::setup, 1},
        {"S repeat in results", TestPhase::results, Qt::Key_S, true, false, TestPhase::results, 1},
        {"Enter in results", TestPhase::results, Qt::Key_Return, false, false, TestPhase::results, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new flow for each row keeps the run counter starting from zero; the fixture's flow
        // would carry runs over from earlier rows.
        RecordingFlow fresh;
        int notified = 0;
        fresh.setOnChanged([&notified] { ++notified; });
        if (c.from != TestPhase::setup) fresh.startTest();
        if (c.from == TestPhase::results) fresh.finish();
        // Discards the notifications caused by getting to the starting phase, so only those of the
        // key press remain.
        notified = 0;
        EXPECT_EQ(fresh.onKey(c.key, c.autoRepeat), c.handled);
        EXPECT_EQ(fresh.phase(), c.to);
        EXPECT_EQ(fresh.runCounter(), c.runsAfter);
        // The screen's own Space key is handled without a phase change, so it must not notify. R
        // while running counts as a change although the phase stays running, because a new run
        // begins.
        const bool changesPhase = c.handled && (c.key == Qt::Key_R || c.key == Qt::Key_S);
        EXPECT_EQ(notified, changesPhase ? 1 : 0);
    }
}

TEST_F(TestFlowTest, EveryPhaseChangeStopsTheRunAndEachRunGetsItsOwnViewKey) {
    EXPECT_EQ(flow.viewKey(), QStringLiteral("setup"));
    flow.startTest();
    EXPECT_EQ(flow.viewKey(), QStringLiteral("running:1"));
    EXPECT_EQ(flow.stops, 1);
    // The run number in the view key is what tells two consecutive runs apart, since the phase
    // alone would read the same before and after the restart.
    flow.startTest();  // a restart during a run: the old run stops before the new one starts
    EXPECT_EQ(flow.viewKey(), QStringLiteral("running:2"));
    EXPECT_EQ(flow.stops, 2);
    flow.finish();
    EXPECT_EQ(flow.viewKey(), QStringLiteral("results"));
    EXPECT_EQ(flow.stops, 3);
    flow.reset();
    EXPECT_EQ(flow.viewKey(), QStringLiteral("setup"));
    EXPECT_EQ(flow.runCounter(), 2) << "setup and results start no run";
    // Start, restart, finish and reset: four transitions, one notification each.
    EXPECT_EQ(changes, 4);
}

TEST_F(TestFlowTest, EscLeavesFromEveryPhaseAndStopsTheRunOnlyWhenItLeft) {
    for (TestPhase phase : {TestPhase::setup, TestPhase::running, TestPhase::results}) {
        for (bool below : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "phase " << static_cast<int>(phase) << ", below " << below);
            // The flow is shared by all six combinations, so it goes back to setup first, as
            // enter() requires. The snapshots are taken after that, which keeps these transitions
            // out of the comparison.
            flow.reset();
            enter(phase);
            screenBelow = below;
            const int stopsBefore = flow.stops;
            const int changesBefore = changes;
            EXPECT_EQ(flow.onKey(Qt::Key_Escape), below);
            // A held Esc is refused even when the first press left the screen, and the stop count
            // checked next shows that it stops nothing either.
            EXPECT_FALSE(flow.onKey(Qt::Key_Escape, /*autoRepeat=*/true));
            EXPECT_EQ(flow.stops, stopsBefore + (below ? 1 : 0));
            EXPECT_EQ(flow.phase(), phase) << "leaving changes no view";
            EXPECT_EQ(changes, changesBefore);
        }
    }
    // Three phases times two answers gives 6, one call for each first press.
    EXPECT_EQ(leaves, 6) << "repeats never reach the navigator";
}

TEST_F(TestFlowTest, AScreenMayGiveRAnotherMeaningOutsideSetupOnly) {
    flow.ownRestart = true;
    // In setup the key is turned down before restartByKey is reached, so the override gets no say
    // there.
    EXPECT_FALSE(flow.onKey(Qt::Key_R));
    EXPECT_EQ(flow.ownRestarts, 0);
    flow.startTest();
    EXPECT_TRUE(flow.onKey(Qt::Key_R));
    EXPECT_EQ(flow.ownRestarts, 1);
    EXPECT_EQ(flow.runCounter(), 1) << "the screen's R replaced the default restart";
}

TEST_F(TestFlowTest, DisposeStopsTheRunAndSilencesTheScreen) {
    flow.startTest();
    const int changesBefore = changes;
    flow.dispose();
    // One stop from starting the run and one from dispose.
    EXPECT_EQ(flow.stops, 2);
    // The transitions still execute after dispose; what must be missing is the callback.
    flow.startTest();
    flow.finish();
    EXPECT_EQ(changes, changesBefore) << "a disposed screen draws nothing";
}

// ---- Saving each finished run ----

HistoryRecord latencyRecord(const char* subject, double averageMs) {
    // finishedAtMs is left unset here. The tests below expect the flow to stamp it from its clock
    // when the run is saved.
    HistoryRecord record;
    record.test = TestKind::latency;
    record.subject = QString::fromUtf8(subject);
    record.headline = averageMs;
    return record;
}

// Adds a history whose answers wait until completePending is called, and a clock the test moves by
// hand.
class TestFlowSaveTest : public TestFlowTest {
protected:
    void SetUp() override {
        TestFlowTest::SetUp();
        // The lambda reads nowMs at each call, so changing the field moves the time for later
        // saves.
        flow.setHistory(&history, [this] { return nowMs; });
        flow.records = {latencyRecord("Visual + Mouse", 230), latencyRecord("Audio + Mouse", 180)};
    }

    HistorySave::Status status() const { return flow.historySave().status; }

    testing::FakeResultHistory history;
    std::int64_t nowMs = 1'772'323'200'000;
};

TEST_F(TestFlowSaveTest, EachFinishedRunIsSavedOnceWithItsRecordsAndTheAnswerRedrawsOnce) {
    // Gives the first subject one earlier record, while the second subject has none. This is what
    // makes the two past counts below differ.
    history.put(latencyRecord("Visual + Mouse", 250));
    flow.startTest();
    flow.finish();
    // Both records of the run travel in a single request.
    ASSERT_EQ(history.pendingCount(), 1u);
    EXPECT_EQ(status(), HistorySave::Status::saving);
    EXPECT_EQ(flow.historySave().linesFor(0), QStringList{QStringLiteral("Saving to history\u2026")});

    // Another change while the results are shown (a re-render, a second entry) saves nothing more.
    flow.finish();
    EXPECT_EQ(history.pendingCount(), 1u);
    EXPECT_EQ(flow.recordRequests, 1);

    const int changesBefore = changes;
    history.completePending();
    EXPECT_EQ(changes, changesBefore + 1);
    ASSERT_EQ(status(), HistorySave::Status::saved);
    ASSERT_EQ(history.records().size(), 3u);
    EXPECT_EQ(history.records()[1].subject, QStringLiteral("Visual + Mouse"));
    EXPECT_EQ(history.records()[1].finishedAtMs, nowMs);
    EXPECT_EQ(history.records()[2].subject, QStringLiteral("Audio + Mouse"));
    EXPECT_EQ(history.records()[2].finishedAtMs, nowMs);
    // Each record's own past, in the order of the records.
    ASSERT_EQ(flow.historySave().past.size(), 2u);
    // The past excludes the run just saved: only the 250 ms record counts for the first subject,
    // and nothing for the second.
    EXPECT_EQ(flow.historySave().past[0].count, 1);
    EXPECT_EQ(flow.historySave().past[1].count, 0);

    // R from the results: a new run, saved when it finishes and not before.
    nowMs += 60'000;
    flow.records = {latencyRecord("Visual + Mouse", 220)};
    EXPECT_TRUE(flow.onKey(Qt::Key_R));
    EXPECT_EQ(status(), HistorySave::Status::none);
    EXPECT_EQ(history.pendingCount(), 0u);
    flow.finish();
    history.completePending();
    ASSERT_EQ(history.records().size(), 4u);
    EXPECT_EQ(history.records()[3].headline, 220);
    EXPECT_EQ(history.records()[3].finishedAtMs, nowMs);
    ASSERT_EQ(flow.historySave().past.size(), 1u);
    // By now 250 and 230 precede the new 220 under this subject.
    EXPECT_EQ(flow.historySave().past[0].count, 2);
}

TEST_F(TestFlowSaveTest, AnAnswerForAnEarlierRunOrAfterDisposeIsDropped) {
    struct Case {
        const char* name;
        // How the results are left while their save is still pending.
        std::function<void(RecordingFlow&)> leave;
        TestPhase shown;
    };
    const std::vector<Case> cases = {
        {"R started a new run", [](RecordingFlow& f) { f.onKey(Qt::Key_R); }, TestPhase::running},
        {"S went back to setup", [](RecordingFlow& f) { f.onKey(Qt::Key_S); }, TestPhase::setup},
        {"the screen went away", [](RecordingFlow& f) { f.dispose(); }, TestPhase::results},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFlow fresh;
        int notified = 0;
        fresh.setOnChanged([&notified] { ++notified; });
        fresh.setHistory(&history, [this] { return nowMs; });
        fresh.records = {latencyRecord("Visual + Mouse", 230)};
        fresh.startTest();
        fresh.finish();
        c.leave(fresh);
        // R and S notify on their own account; only a notification caused by the late answer may
        // count.
        notified = 0;
        // The request is still there to complete: leaving drops the answer, not the save. The
        // result 1 also shows that no request of an earlier case was left over in the shared
        // history.
        EXPECT_EQ(history.completePending(), 1);
        EXPECT_EQ(notified, 0);
        EXPECT_EQ(fresh.phase(), c.shown);
        EXPECT_NE(fresh.historySave().status, HistorySave::Status::saved);
    }
}

TEST_F(TestFlowSaveTest, TheNextRunsAnswerIsShownWhenTheEarlierRunsArrivesFirst) {
    flow.records = {latencyRecord("Visual + Mouse", 230)};
    flow.startTest();
    flow.finish();
    flow.onKey(Qt::Key_R);
    // Set before finish(), because that is when the flow asks for its records.
    flow.records = {latencyRecord("Visual + Mouse", 220)};
    flow.finish();
    const int changesBefore = changes;
    EXPECT_EQ(history.completePending(), 2);
    // Two answers arrive but only one redraw follows, as the first belongs to a run no longer
    // shown.
    EXPECT_EQ(changes, changesBefore + 1);
    ASSERT_EQ(status(), HistorySave::Status::saved);
    ASSERT_EQ(flow.historySave().past.size(), 1u);
    EXPECT_EQ(flow.historySave().past[0].count, 1) << "the second run's past holds the first";
}

TEST_F(TestFlowSaveTest, AFailedSaveKeepsTheResultsWithItsReason) {
    // The text given here must come back unchanged at the end of the line shown to the user.
    history.failWritesWith(QStringLiteral("attempt to write a readonly database"));
    flow.startTest();
    flow.finish();
    history.completePending();
    EXPECT_EQ(flow.phase(), TestPhase::results);
    EXPECT_EQ(status(), HistorySave::Status::failed);
    EXPECT_EQ(flow.historySave().linesFor(1),
              QStringList{QStringLiteral("Not saved to history: attempt to write a readonly database")});
    EXPECT_TRUE(history.records().empty());
}

TEST_F(TestFlowSaveTest, AnAnswerInsideTheRequestNeedsNoRedrawOfItsOwn) {
    // The history now answers before the save call returns, that is, while finish() is still at
    // work.
    history.setImmediate(true);
    flow.startTest();
    const int changesBefore = changes;
    flow.finish();
    EXPECT_EQ(changes, changesBefore + 1) << "the finish's own change shows the answer";
    EXPECT_EQ(status(), HistorySave::Status::saved);
}

TEST_F(TestFlowSaveTest, NothingIsSavedWithoutAHistoryOrWithoutRecords) {
    // This flow has records but was never given a history; the second half tests the reverse, a
    // history with an empty record list.
    RecordingFlow unsaved;
    unsaved.records = flow.records;
    unsaved.startTest();
    unsaved.finish();
    EXPECT_EQ(unsaved.historySave().status, HistorySave::Status::none);
    EXPECT_TRUE(unsaved.historySave().linesFor(0).isEmpty());

    flow.records.clear();
    flow.startTest();
    flow.finish();
    EXPECT_EQ(history.pendingCount(), 0u);
    EXPECT_EQ(status(), HistorySave::Status::none);
}

}  // namespace
}  // namespace quib
