/*
 * Checks how HistoryPageState keeps its list, filter and deletion prompt in step with a store that
 * answers later. FakeResultHistory holds its answers until completePending, so a test can look at
 * the state between a request and its answer, or have two reads under way at once. The change
 * callback counts notifications, which shows both missing and needless ones.
 */
#include "app/pages/history/history_page_state.h"

#include <gtest/gtest.h>

#include <QObject>

#include "tests/support/fake_result_history.h"

namespace quib {
namespace {

// The id is left alone; tests that need one take it from what put() returns.
HistoryRecord result(TestKind test, std::int64_t atMs, const QString& subject, double headline) {
    HistoryRecord record;
    record.test = test;
    record.finishedAtMs = atMs;
    record.subject = subject;
    record.headline = headline;
    return record;
}

class HistoryPageStateTest : public ::testing::Test {
protected:
    HistoryPageStateTest() {
        state.setOnChanged([this] { ++changes; });
    }

    // The changes an action makes by itself, then with the store's answers.
    std::pair<int, int> changesOf(const std::function<void()>& action) {
        changes = 0;
        action();
        const int byItself = changes;
        history.completePending();
        return {byItself, changes - byItself};
    }

    // The history and the screen are declared before the state that is given their addresses, so
    // they are built first and destroyed last.
    testing::FakeResultHistory history;
    QObject screen;
    HistoryPageState state{&history, &screen};
    int changes = 0;
};

TEST_F(HistoryPageStateTest, EachActionChangesOnceAndEachAnswerOnceMore) {
    const std::int64_t id = history.put(result(TestKind::memory, 1, QStringLiteral("Hard"), 7));
    history.put(result(TestKind::memory, 2, QStringLiteral("Easy"), 9));
    using Changes = std::pair<int, int>;
    EXPECT_EQ(changesOf([this] { state.chooseTest(TestKind::memory); }), (Changes{1, 1}));
    // No answer follows, because the subject filter works on the records already read.
    EXPECT_EQ(changesOf([this] { state.chooseSubject(QStringLiteral("Hard")); }), (Changes{1, 0}));
    EXPECT_EQ(changesOf([this, id] { state.toggleDetails(id); }), (Changes{1, 1}));
    EXPECT_EQ(changesOf([this] { state.askDeleteAll(); }), (Changes{1, 0}));
    EXPECT_EQ(changesOf([this] { state.cancelDelete(); }), (Changes{1, 0}));
    // The deletion's answer starts a read, whose answer is one more change.
    EXPECT_EQ(changesOf([this, id] {
                  // Asking and confirming are one change each, hence the 2 before the answers.
                  // completePending also answers the read that the deletion starts, hence the 2
                  // after them.
                  state.askDeleteResult(id);
                  state.confirmDelete();
              }),
              (Changes{2, 2}));
    // Nothing to do, nothing changed.
    EXPECT_EQ(changesOf([this] { state.chooseSubject(std::nullopt); }), (Changes{0, 0}));
    EXPECT_EQ(changesOf([this] { state.cancelDelete(); }), (Changes{0, 0}));
}

TEST_F(HistoryPageStateTest, OnlyTheAnswerToTheLatestReadIsTaken) {
    history.put(result(TestKind::latency, 1, QStringLiteral("Visual + Mouse"), 231));
    history.put(result(TestKind::memory, 2, QStringLiteral("Hard"), 7));
    state.load();
    state.chooseTest(TestKind::memory);
    // The latency answer comes first: it must never be shown under the memory chip.
    int mixed = 0;
    // Replaces the counting callback of the fixture. It looks at the results at each notification,
    // so a wrong list is caught even if the next answer would correct it.
    state.setOnChanged([this, &mixed] {
        for (const HistoryRecord* record : state.results()) mixed += record->test != state.test();
    });
    // Both reads are answered, the outdated one too; it has to be dropped by the state, not by the
    // store.
    EXPECT_EQ(history.completePending(), 2);
    EXPECT_EQ(mixed, 0);
    EXPECT_FALSE(state.loading());
    ASSERT_EQ(state.results().size(), 1u);
    EXPECT_EQ(state.results()[0]->test, TestKind::memory);
    EXPECT_EQ(state.subjects(), std::vector<QString>{QStringLiteral("Hard")});
}

TEST_F(HistoryPageStateTest, AFilterWhoseLastResultIsDeletedShowsAllAgain) {
    history.setImmediate(true);
    const std::int64_t hard = history.put(result(TestKind::memory, 1, QStringLiteral("Hard"), 7));
    history.put(result(TestKind::memory, 2, QStringLiteral("Easy"), 9));
    state.chooseTest(TestKind::memory);
    state.chooseSubject(QStringLiteral("Hard"));
    ASSERT_EQ(state.results().size(), 1u);
    state.askDeleteResult(hard);
    state.confirmDelete();
    // Keeping "Hard" would leave an empty list under a subject that no result has any more.
    EXPECT_EQ(state.subject(), std::nullopt);
    ASSERT_EQ(state.results().size(), 1u);
    EXPECT_EQ(state.results()[0]->subject, QStringLiteral("Easy"));
}

}  // namespace
}  // namespace quib
