/*
 * Runs the result history of SQLiteDataProvider against real quib.db files in a temporary
 * directory: upgrades, saves, reads, deletes, failing writes, malformed rows, quitting and a
 * killed writer. Provider requests answer through callbacks, so the helpers run the Qt event loop
 * until the answer arrives and return it as a plain value. Small factories build records, and the
 * ids a save answers are copied into them for later lookups and comparisons. Beside the provider,
 * tests open their own SQLite connections to the same file to arrange its contents or inspect what
 * was committed. Order matters there: a provider reads the directory chosen when it was made.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <optional>
#include <random>
#include <unistd.h>

#include "app/services/sqlite_data_service/base.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_wait.h"

// POSIX leaves the declaration of this variable to the program; the kill test copies it so that
// the child writer inherits the environment.
extern char** environ;

namespace quib {

// GoogleTest prints a record by what it holds rather than its bytes.
void PrintTo(const HistoryRecord& record, std::ostream* out) {
    *out << testKindKey(record.test).toStdString() << " #" << record.id << " at " << record.finishedAtMs << " \""
         << record.subject.toStdString() << "\" " << record.headline << ", " << record.settings.size() << " settings, "
         << record.figures.size() << " figures, " << record.itemColumns.size() << " columns, " << record.items.size()
         << " items";
}

namespace {

using testing::ensureQtApplication;
using testing::processEventsUntil;

// The record factories count whole minutes from here, so minute 5 gives a finishedAtMs of
// 1'772'323'500'000.
constexpr std::int64_t kMarch2026 = 1'772'323'200'000;  // 2026-03-01 00:00 UTC

// The figures follow from the average, not from the reactions: an average of 231 stores a best of
// 211 whatever the items are. Without reactions the record still has its column name but no items.
HistoryRecord latency(const char* variant, std::int64_t minute, double average, std::vector<double> reactions = {}) {
    HistoryRecord record;
    record.test = TestKind::latency;
    record.finishedAtMs = kMarch2026 + minute * 60'000;
    record.subject = QString::fromUtf8(variant);
    record.headline = average;
    record.settings = {{QStringLiteral("Variants"), record.subject}, {QStringLiteral("Trials"), QStringLiteral("5")}};
    record.figures = {{QStringLiteral("Best (ms)"), average - 20}, {QStringLiteral("Spread (ms)"), 12.25}};
    record.itemColumns = {QStringLiteral("Reaction (ms)")};
    for (double reaction : reactions) record.items.push_back({reaction});
    return record;
}

// Leaves the subject empty, which is why a read of this test lists no subjects. With 40 targets it
// has 38 hits and 40 items, the last being 389.5, 4.875 and 1. The fractions are exact in binary,
// so comparing a record with its stored copy does not hang on rounding.
HistoryRecord precision(std::int64_t minute, double accuracy, int targets) {
    HistoryRecord record;
    record.test = TestKind::precision;
    record.finishedAtMs = kMarch2026 + minute * 60'000;
    record.headline = accuracy;
    record.settings = {{QStringLiteral("Duration"), QStringLiteral("30 s")}};
    record.figures = {{QStringLiteral("Hits"), targets - 2.0}};
    record.itemColumns = {QStringLiteral("Click (ms)"), QStringLiteral("Error (%)"), QStringLiteral("Hit")};
    for (int target = 0; target < targets; ++target) record.items.push_back({350.5 + target, 0.125 * target, 1});
    return record;
}

// The level is also the number of items: level 4 gives rounds 1 to 4, and a fraction would be
// dropped. Settings and figures stay empty, so these records carry empty lists through the store.
HistoryRecord memory(const char* difficulty, std::int64_t minute, double level) {
    HistoryRecord record;
    record.test = TestKind::memory;
    record.finishedAtMs = kMarch2026 + minute * 60'000;
    record.subject = QString::fromUtf8(difficulty);
    record.headline = level;
    record.itemColumns = {QStringLiteral("Round"), QStringLiteral("Time (ms)")};
    for (int round = 1; round <= static_cast<int>(level); ++round) record.items.push_back({double(round), 900.0});
    return record;
}

// Works on its own copy and clears the column names too, because a read without items is expected
// to return neither.
HistoryRecord withoutItems(HistoryRecord record) {
    record.itemColumns.clear();
    record.items.clear();
    return record;
}

class SqliteResultHistoryTest : public ::testing::Test {
protected:
    // Only names the data directory and does not create it. A test that puts a file there before a
    // provider exists has to make the directory itself.
    void SetUp() override {
        // The helpers below wait by processing Qt events, which needs an application object first.
        ensureQtApplication();
        ASSERT_TRUE(m_temp.isValid());
        m_directory = m_temp.filePath(QStringLiteral("quib"));
    }

    // Makes a new provider on the current directory, so calling it again after the previous one is
    // gone shows what the file itself kept. The prepare function is given the provider's own
    // connection, which lets a test set limits that hold for that connection.
    std::unique_ptr<SQLiteDataProvider> makeProvider(std::function<void(SQLite::Database&)> prepare = {}) {
        // The lambda captures this copy rather than the fixture, so a provider keeps its directory
        // when a test later changes m_directory.
        const QString directory = m_directory;
        return std::make_unique<SQLiteDataProvider>(SQLiteDataProvider::Options{
            [directory] { return directory; }, {}, std::chrono::milliseconds(200), std::move(prepare)});
    }

    // Follows m_directory as it is at the moment of the call, so the path moves when a test
    // switches directories.
    QString dbFile() const { return QDir(m_directory).filePath(QStringLiteral("quib.db")); }

    // The optional stays empty until the callback runs, and that ends the wait. If no answer
    // comes, the outcome carries the error "no answer", so callers that compare the error fail
    // with a readable text instead of using an empty optional.
    static SaveOutcome save(ResultHistory& history, std::vector<HistoryRecord> records) {
        std::optional<SaveOutcome> outcome;
        history.saveResults(std::move(records), nullptr, [&](SaveOutcome saved) { outcome = std::move(saved); });
        EXPECT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(SaveOutcome{QStringLiteral("no answer"), {}, {}});
    }

    // Saves and answers the records as stored (with their ids).
    static std::vector<HistoryRecord> saved(ResultHistory& history, std::vector<HistoryRecord> records) {
        // The records are passed as a copy because they are still needed below to receive their
        // ids.
        const SaveOutcome outcome = save(history, records);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(outcome.ids.size(), records.size());
        // A failed expectation does not stop the helper, so the loop is bounded by both lists in
        // case fewer ids than records were answered.
        for (std::size_t i = 0; i < records.size() && i < outcome.ids.size(); ++i) records[i].id = outcome.ids[i];
        return records;
    }

    // Waits like save. The query holds the test, an optional subject (none means all subjects) and
    // whether items are wanted.
    static HistoryRead read(ResultHistory& history, HistoryQuery query) {
        std::optional<HistoryRead> result;
        history.readHistory(query, nullptr, [&](HistoryRead read) { result = std::move(read); });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(HistoryRead{QStringLiteral("no answer"), {}, {}});
    }

    // Answers the record and the error as a pair, so a test can check either side: a found record
    // comes with no error, an unknown id with an error text.
    static std::pair<std::optional<HistoryRecord>, std::optional<QString>> readOne(ResultHistory& history,
                                                                                   std::int64_t id) {
        std::optional<std::pair<std::optional<HistoryRecord>, std::optional<QString>>> result;
        history.readResult(id, nullptr, [&](std::optional<HistoryRecord> record, std::optional<QString> error) {
            result.emplace(std::move(record), std::move(error));
        });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(std::make_pair(std::nullopt, QStringLiteral("no answer")));
    }

    template <typename Request>
    static std::optional<QString> change(Request request) {
        // The outer optional says whether an answer came and the inner one holds the error. A
        // success therefore is an engaged outer value with an empty inner one, which must still
        // end the wait.
        std::optional<std::optional<QString>> result;
        request([&](std::optional<QString> error) { result = std::move(error); });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(QStringLiteral("no answer"));
    }
    // Both delete helpers return std::nullopt on success and the error text otherwise.
    static std::optional<QString> remove(ResultHistory& history, std::int64_t id) {
        return change([&](auto done) { history.deleteResult(id, nullptr, done); });
    }
    static std::optional<QString> removeAll(ResultHistory& history, TestKind test) {
        return change([&](auto done) { history.deleteAll(test, nullptr, done); });
    }

    // Every record of every test as the store reads it back, with items.
    std::vector<HistoryRecord> everything(ResultHistory& history) {
        // The result is grouped in the order of kAllTestKinds and newest first within a test.
        // Expected lists have to follow that order: latency before precision before memory,
        // whatever order they were saved in.
        std::vector<HistoryRecord> all;
        for (TestKind test : kAllTestKinds) {
            const HistoryRead each = read(history, {test, std::nullopt, true});
            EXPECT_EQ(each.error, std::nullopt);
            all.insert(all.end(), each.records.begin(), each.records.end());
        }
        return all;
    }

    // A file laid out as the release before the history makes it: the Settings table and version 1.
    void makeVersionOneFile(int version = 1) {
        // Nothing has created the directory yet, and SQLite creates a missing file but not a
        // missing directory.
        ASSERT_TRUE(QDir().mkpath(m_directory));
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Uses the provider's own statement, so the table text can later be compared with the same
        // constant.
        db.exec(SQLiteDataProvider::kCreateSettingsTable);
        db.exec(
            "INSERT INTO Settings (name, value) VALUES ('audio-sample-rate', '44100'), "
            "('audio-buffer-size', '256'), ('theme', 'dark')");
        db.exec("PRAGMA user_version = " + std::to_string(version));
    }

    std::int64_t count(const char* sql) const {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet(sql).getInt64();
    }
    // SQLite answers the single text "ok" when it finds no damage, otherwise a description of the
    // first problem.
    std::string integrity() const {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("PRAGMA integrity_check").getString();
    }

    // Removes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir m_temp;
    // The failing-write test changes this for each fault so that every fault starts with a file of
    // its own.
    QString m_directory;
};

// Includes the row ids, so settings that were deleted and inserted again under new ids would
// differ from the rows read before.
std::vector<std::tuple<std::int64_t, std::string, std::string>> settingsRows(const QString& file) {
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement rows(db, "SELECT id, name, value FROM Settings ORDER BY id");
    std::vector<std::tuple<std::int64_t, std::string, std::string>> found;
    while (rows.executeStep()) found.emplace_back(rows.getColumn(0).getInt64(), rows.getColumn(1), rows.getColumn(2));
    return found;
}

// Asks for the value as an integer, although the file stores it as text such as '44100'. A key
// that is not stored is expected as a successful read holding std::monostate, not as an error.
SettingRead readSetting(SettingsStore& store, const QString& key) {
    std::optional<SettingRead> result;
    store.getSettings(key, SettingType::integer, nullptr, [&](SettingRead read) { result = read; });
    EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    return result.value_or(SettingRead{{}, QStringLiteral("no answer")});
}

// ---- The file's version ----

TEST_F(SqliteResultHistoryTest, AVersionOneFileKeepsEverySettingAndGainsTheHistory) {
    makeVersionOneFile();
    // Taken before any provider opens the file, as the state the upgrade has to preserve.
    const auto settingsBefore = settingsRows(dbFile());
    {
        // The scope ends the provider before the file is inspected through other connections.
        auto provider = makeProvider();
        const SettingRead rate = readSetting(*provider, kAudioSampleRateKey);
        ASSERT_TRUE(rate.ok()) << rate.error->toStdString();
        EXPECT_EQ(std::get<std::int64_t>(rate.value), 44100);
        const auto stored = saved(*provider, {latency("Visual + Mouse", 1, 231, {220, 242})});
        EXPECT_EQ(read(*provider, {TestKind::latency, std::nullopt, true}).records, stored);
    }
    EXPECT_EQ(settingsRows(dbFile()), settingsBefore);
    EXPECT_EQ(count("PRAGMA user_version"), SQLiteDataProvider::kSchemaVersion);
    SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READONLY);
    // SQLite keeps the text of the CREATE statement in sqlite_master, so an upgrade that altered
    // or rebuilt the Settings table with another definition would show here.
    EXPECT_EQ(db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'Settings'").getString(),
              SQLiteDataProvider::kCreateSettingsTable);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// The release before the history sets a newer file's version back to 1 and leaves the
// history's tables: the next upgrade keeps their results.
TEST_F(SqliteResultHistoryTest, AFileSetBackToVersionOneKeepsItsResults) {
    std::vector<HistoryRecord> stored;
    {
        // The first provider creates the history tables and fills them, then closes before the
        // version is set back.
        auto provider = makeProvider();
        stored = saved(*provider, {latency("Visual + Mouse", 1, 231, {220, 242}), memory("Easy", 2, 3)});
    }
    {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA user_version = 1");
    }
    auto provider = makeProvider();
    // The upgrade meets tables that already exist and hold rows, so it must neither fail on them
    // nor empty them.
    EXPECT_EQ(everything(*provider), (std::vector<HistoryRecord>{stored[0], stored[1]}));
    EXPECT_EQ(count("PRAGMA user_version"), SQLiteDataProvider::kSchemaVersion);
}

TEST_F(SqliteResultHistoryTest, AnEmptyFileGetsTheSettingsAndTheHistory) {
    ASSERT_TRUE(QDir().mkpath(m_directory));
    // The temporary QFile is destroyed at the end of the statement, which closes the file before
    // the provider opens it.
    QFile(dbFile()).open(QIODevice::WriteOnly);  // zero bytes: SQLite takes it as a new database
    auto provider = makeProvider();
    const auto stored = saved(*provider, {memory("Hard", 1, 7)});
    EXPECT_EQ(read(*provider, {TestKind::memory, std::nullopt, true}).records, stored);
    const SettingRead absent = readSetting(*provider, kAudioSampleRateKey);
    ASSERT_TRUE(absent.ok()) << absent.error->toStdString();
    EXPECT_TRUE(std::holds_alternative<std::monostate>(absent.value));
    EXPECT_EQ(count("PRAGMA user_version"), SQLiteDataProvider::kSchemaVersion);
}

// A file a later QUIB wrote: its settings are used, its history is left alone and
// every history request says why; not one byte of the file changes.
TEST_F(SqliteResultHistoryTest, ANewerFileIsLeftUntouchedAndTheHistoryRefusesReadably) {
    // The version has to be higher than kSchemaVersion for this case; raising the schema version
    // to 3 means raising this number too.
    makeVersionOneFile(3);
    {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READWRITE);
        // This Results table has other columns than the one the provider writes, so a request that
        // touched it instead of refusing would fail with a different error or change the file.
        db.exec("CREATE TABLE Results (id INTEGER PRIMARY KEY, kind TEXT, payload BLOB)");
        db.exec("INSERT INTO Results (kind, payload) VALUES ('latency', x'0102')");
    }
    QFile file(dbFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    {
        auto provider = makeProvider();
        const SettingRead rate = readSetting(*provider, kAudioSampleRateKey);
        ASSERT_TRUE(rate.ok()) << rate.error->toStdString();
        EXPECT_EQ(std::get<std::int64_t>(rate.value), 44100);

        // The whole sentence is compared, including both version numbers, so it changes together
        // with kSchemaVersion.
        const QString refusal = QStringLiteral(
            "quib.db was written by a newer version of QUIB (database version 3; this version knows 2). The results "
            "stored in it are left as they are; a newer QUIB shows them.");
        EXPECT_EQ(save(*provider, {latency("Visual + Mouse", 1, 231)}).error, refusal);
        EXPECT_EQ(read(*provider, {TestKind::latency, std::nullopt, false}).error, refusal);
        EXPECT_EQ(readOne(*provider, 1).second, refusal);
        EXPECT_EQ(remove(*provider, 1), refusal);
        EXPECT_EQ(removeAll(*provider, TestKind::latency), refusal);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not the contents
    // of two database files.
    EXPECT_TRUE(file.readAll() == before) << "the newer file was changed";
}

// An older file that cannot gain the history at the moment (another program holds it)
// still serves its settings; the history tries again at its next request.
TEST_F(SqliteResultHistoryTest, AnUpgradeThatCannotRunNowKeepsTheSettingsAndIsTriedAgain) {
    makeVersionOneFile();
    auto other = std::make_unique<SQLite::Database>(dbFile().toStdString(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock at once, while other connections can still read. That is what
    // lets the settings be served although the upgrade cannot write.
    other->exec("BEGIN IMMEDIATE");
    auto provider = makeProvider();
    const SettingRead rate = readSetting(*provider, kAudioSampleRateKey);
    ASSERT_TRUE(rate.ok()) << rate.error->toStdString();
    EXPECT_EQ(std::get<std::int64_t>(rate.value), 44100);
    const SaveOutcome refused = save(*provider, {latency("Visual + Mouse", 1, 231)});
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(*refused.error, QStringLiteral("The history could not be added to quib.db: quib.db is in use by "
                                             "another program (database is locked)"));

    // Gives the write lock back. The same provider is used for the next save, so success there
    // means the upgrade was tried again without reopening.
    other->exec("ROLLBACK");
    other.reset();
    EXPECT_EQ(save(*provider, {latency("Visual + Mouse", 1, 231)}).error, std::nullopt);
    // One row and not two: the refused save was dropped rather than kept for later.
    EXPECT_EQ(count("SELECT count(*) FROM Results"), 1);
    EXPECT_EQ(settingsRows(dbFile()).size(), 3u);
}

// ---- Saving, reading, deleting ----

TEST_F(SqliteResultHistoryTest, ReadsGiveWhatWasSavedNewestFirstWithItemsOnlyWhenAsked) {
    auto provider = makeProvider();
    // Two at the same minute: the later stored comes first.
    const auto first =
        saved(*provider, {latency("Visual + Mouse", 5, 231, {220, 242, 231}),
                          latency("Audio + Mouse", 5, 180, {170, 190}), precision(6, 87.5, 40), memory("Easy", 2, 4)});
    // Stored later but finished earlier, at minutes 3 and 4, so an order by id alone would put
    // these first and fail the cases below.
    const auto second = saved(*provider, {latency("Visual + Mouse", 3, 250, {250}), precision(4, 91.25, 25)});

    struct Case {
        const char* name;
        HistoryQuery query;
        std::vector<HistoryRecord> expected;
        // The subjects known for the whole test, not those of the returned records: asking for one
        // variant still lists both, and asking for "Hard" finds no record but lists "Easy".
        std::vector<QString> subjects;
    };
    // For latency, first[1] precedes first[0] because both finished at minute 5 and first[1] was
    // stored later; second[0] from minute 3 comes last.
    const std::vector<Case> cases = {
        {"latency",
         {TestKind::latency, std::nullopt, true},
         {first[1], first[0], second[0]},
         {QStringLiteral("Audio + Mouse"), QStringLiteral("Visual + Mouse")}},
        {"latency without items",
         {TestKind::latency, std::nullopt, false},
         {withoutItems(first[1]), withoutItems(first[0]), withoutItems(second[0])},
         {QStringLiteral("Audio + Mouse"), QStringLiteral("Visual + Mouse")}},
        {"one variant",
         {TestKind::latency, QStringLiteral("Visual + Mouse"), true},
         {first[0], second[0]},
         {QStringLiteral("Audio + Mouse"), QStringLiteral("Visual + Mouse")}},
        {"precision has no subjects", {TestKind::precision, std::nullopt, true}, {first[2], second[1]}, {}},
        {"memory", {TestKind::memory, std::nullopt, true}, {first[3]}, {QStringLiteral("Easy")}},
        {"nothing yet", {TestKind::polling, std::nullopt, true}, {}, {}},
        {"a subject with no results", {TestKind::memory, QStringLiteral("Hard"), true}, {}, {QStringLiteral("Easy")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryRead result = read(*provider, c.query);
        ASSERT_EQ(result.error, std::nullopt);
        EXPECT_EQ(result.records, c.expected);
        EXPECT_EQ(result.subjects, c.subjects);
    }
    // Reading by id is expected to return items without asking for them, here for one-column and
    // three-column records.
    for (const HistoryRecord& record : {first[0], first[2], second[1]}) {
        const auto [found, error] = readOne(*provider, record.id);
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(found, record);
    }
}

// The past a result is compared with: every earlier result of its test and subject,
// the best by the headline's direction, the last ten newest first.
TEST_F(SqliteResultHistoryTest, EachSavedRecordGetsThePastOfItsTestAndSubjectBeforeIt) {
    auto provider = makeProvider();
    const SaveOutcome none = save(*provider, {latency("Visual + Mouse", 1, 250)});
    ASSERT_EQ(none.error, std::nullopt);
    // There is one entry per saved record even when nothing came before it: a count of 0, no best
    // value and an empty list.
    EXPECT_EQ(none.past, std::vector<PastResults>{PastResults{}});

    std::vector<HistoryRecord> older;
    // Adds averages 200, 205 and so on up to 250 at minutes 10 to 20. The best one is thus the
    // oldest of the eleven.
    for (int i = 0; i < 11; ++i) older.push_back(latency("Visual + Mouse", 10 + i, 200 + i * 5));
    older.push_back(latency("Audio + Mouse", 30, 150));  // another variant
    older.push_back(memory("Hard", 1, 6));
    older.push_back(memory("Hard", 2, 9));
    older.push_back(memory("Easy", 3, 12));  // another difficulty
    ASSERT_EQ(save(*provider, older).error, std::nullopt);

    // In one save, the second of a subject's records has the first in its past.
    const SaveOutcome outcome = save(*provider, {latency("Visual + Mouse", 40, 260), memory("Hard", 4, 7),
                                                 precision(5, 80, 3), latency("Visual + Mouse", 41, 190)});
    ASSERT_EQ(outcome.error, std::nullopt);
    // The first entry counts 12 results, the 250 from minute 1 and the eleven above. Its list
    // holds the ten newest, 250 down to 205, so the best value of 200 lies outside it and must
    // come from the whole past. The last entry has 13 because the 260 from the same save now leads
    // its list; its own 190 is not counted, so the best remains 200.
    const std::vector<PastResults> expected = {
        {12, 200.0, {250, 245, 240, 235, 230, 225, 220, 215, 210, 205}},  // lower is better; t=1 is the oldest
        {2, 9.0, {9, 6}},                                                 // higher is better
        {0, std::nullopt, {}},
        {13, 200.0, {260, 250, 245, 240, 235, 230, 225, 220, 215, 210}},
    };
    EXPECT_EQ(outcome.past, expected);
}

TEST_F(SqliteResultHistoryTest, DeletingTakesTheResultsWithTheirItemsAndNothingElse) {
    auto provider = makeProvider();
    const auto stored = saved(*provider, {latency("Visual + Mouse", 1, 231, {220, 242}), precision(2, 90, 30),
                                          latency("Audio + Mouse", 3, 180, {170, 190}), memory("Easy", 4, 5)});
    ASSERT_EQ(remove(*provider, stored[0].id), std::nullopt);
    EXPECT_EQ(readOne(*provider, stored[0].id).second, QStringLiteral("The result was not found in the history"));
    EXPECT_EQ(remove(*provider, stored[0].id), std::nullopt) << "a result already gone is no failure";
    // The latency result comes first because the list is grouped by test, although it finished
    // after the precision one.
    EXPECT_EQ(everything(*provider), (std::vector<HistoryRecord>{stored[2], stored[1], stored[3]}));

    ASSERT_EQ(removeAll(*provider, TestKind::latency), std::nullopt);
    EXPECT_EQ(everything(*provider), (std::vector<HistoryRecord>{stored[1], stored[3]}));
    // Counted directly in the table, since leftover items without a result would not appear in any
    // read: 30 belong to the precision record and 5 to the memory record.
    EXPECT_EQ(count("SELECT count(*) FROM ResultItems"), 30 + 5) << "items of deleted results were left";

    // Ids are not given again after a delete: a screen still showing a deleted result
    // cannot reach a newer one through its id.
    const auto next = saved(*provider, {latency("Visual + Mouse", 5, 231)});
    EXPECT_GT(next[0].id, stored[2].id);
}

// Nothing half stored: a record that cannot be stored takes the whole save back.
TEST_F(SqliteResultHistoryTest, ARecordThatCannotBeStoredUndoesTheWholeSave) {
    auto provider = makeProvider();
    const auto kept = saved(*provider, {latency("Visual + Mouse", 1, 231, {231})});
    // NaN is a headline that cannot be stored. The record goes second in the save, after one that
    // could be stored alone, so keeping the first would be visible.
    HistoryRecord noFigure = precision(3, std::nan(""), 2);
    const SaveOutcome failed = save(*provider, {latency("Visual + Mouse", 2, 240, {240}), noFigure});
    EXPECT_EQ(failed.error, QStringLiteral("The Precision result has no accuracy to store"));
    // A failed save answers no ids and no past, so a caller cannot take the first record for
    // stored.
    EXPECT_TRUE(failed.ids.empty());
    EXPECT_TRUE(failed.past.empty());
    EXPECT_EQ(everything(*provider), kept);
}

// ---- Failing writes ----

struct WriteFault {
    // Also labels the failure trace and is appended to the directory name.
    const char* name;
    std::function<void(SQLite::Database&)> arrange;  // on the provider's connection
    const char* error;                               // the save's error
    bool deleteFails;                                // a delete needs no room; it fails only when read-only
};

// A save under a fault answers a readable error and changes nothing: the history read
// under the fault and after it is the one stored before.
TEST_F(SqliteResultHistoryTest, AFailingWriteIsReportedAndTheStoredHistoryIsKept) {
    const WriteFault faults[] = {
        // Root ignores file permissions, and a read-only mount needs privileges a test
        // may not have: the connection itself is made read-only.
        {"read-only", [](SQLite::Database& db) { db.exec("PRAGMA query_only = 1"); },
         "quib.db cannot be written (attempt to write a readonly database)", true},
        // The file may not grow by a page: as a full disk does to a write.
        {"full disk",
         [](SQLite::Database& db) {
             // SQLite does not let the limit go below the present size, so the current page count
             // is the tightest value. The limit belongs to the connection and is not written to
             // the file, so the provider opened afterwards is free of it.
             const int pages = db.execAndGet("PRAGMA page_count").getInt();
             db.exec("PRAGMA max_page_count = " + std::to_string(pages));
         },
         "There is no room left for quib.db (database or disk is full)", false},
    };
    const QString base = m_directory;
    for (const WriteFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Set before the providers are made, because they copy it. The name joins the last path
        // part, giving for example "quibread-only" beside "quibfull disk".
        m_directory = base + QString::fromLatin1(fault.name);
        std::vector<HistoryRecord> before;
        {
            auto provider = makeProvider();
            // Stored without a fault, so the file and its tables exist and the fault later meets
            // the save itself, not the creation of the file.
            before = saved(*provider, {latency("Visual + Mouse", 1, 231, {220, 242}), precision(2, 90, 30)});
        }
        {
            auto provider = makeProvider(fault.arrange);
            // The first record is small enough to fit the file's free space; the second is not.
            const SaveOutcome failed =
                save(*provider, {latency("Visual + Mouse", 3, 240, {240}), precision(4, 85, 2000)});
            EXPECT_EQ(failed.error, QString::fromLatin1(fault.error));
            EXPECT_TRUE(failed.ids.empty());
            // Tried only where it must fail: with no room to grow, a delete would succeed and
            // remove the record that the next comparison expects.
            if (fault.deleteFails) {
                EXPECT_EQ(removeAll(*provider, TestKind::precision), failed.error);
            }
            EXPECT_EQ(everything(*provider), (std::vector<HistoryRecord>{before[0], before[1]}));
        }
        // A new connection without the fault reads from the file, so the comparison does not
        // depend on what the faulty connection had in memory.
        auto after = makeProvider();
        EXPECT_EQ(everything(*after), (std::vector<HistoryRecord>{before[0], before[1]}));
        EXPECT_EQ(integrity(), "ok");
    }
}

// ---- What another program may have stored ----

TEST_F(SqliteResultHistoryTest, HostileRowsAreReadBounded) {
    using P = SQLiteDataProvider;
    auto provider = makeProvider();
    // An ordinary record among the malformed ones, which has to come back unchanged.
    const auto sound = saved(*provider, {latency("Visual + Mouse", 1, 231, {231})});
    {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READWRITE);
        // Puts the more than 30,000 inserts into one commit instead of one each. Leaving the scope
        // without commit would roll them back.
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO Results (id, test, finished_at, subject, headline, settings, "
                                 "figures, item_columns, item_count) VALUES (?, 'latency', ?, ?, 200, ?, ?, ?, ?)");
        // Writes straight into the table, so limits the provider applies when saving play no part.
        // The finish time grows with the id, and items is the claimed count, which need not match
        // the rows stored.
        const auto row = [&](std::int64_t id, const std::string& subject, const std::string& settings,
                             const std::string& figures, const std::string& columns, std::int64_t items) {
            // A statement that has been executed must be reset before new values can be bound.
            insert.reset();
            insert.bind(1, id);
            insert.bind(2, kMarch2026 + id * 60'000);
            insert.bind(3, subject);
            insert.bind(4, settings);
            insert.bind(5, figures);
            insert.bind(6, columns);
            insert.bind(7, items);
            insert.exec();
        };
        // Builds a list of 1000 [name, text] pairs, with a comma before all but the first.
        std::string manySettings = "[";
        for (int i = 0; i < 1000; ++i) manySettings += std::string(i ? "," : "") + "[\"n\",\"v\"]";
        manySettings += "]";
        std::string manyColumns = "[";
        for (int i = 0; i < 1000; ++i) manyColumns += std::string(i ? "," : "") + "\"c\"";
        manyColumns += "]";
        // 100: huge texts; 101: JSON that is not JSON, or not the expected shape; 102: a
        // thousand settings and columns and a billion items claimed, 30,000 stored; 103: items
        // of the wrong width, a huge one and invalid ones.
        row(100, std::string(5'000'000, 'S'), "[[\"" + std::string(2'000'000, 'n') + "\",\"v\"]]",
            "[[\"Best\"," + std::string(100'000, '1') + "]]", "[\"" + std::string(10'000, 'c') + "\"]", 0);
        // Settings are not JSON, figures are an object where a list is expected, and the column is
        // a list instead of a text. Two items are claimed and none stored.
        row(101, "Visual + Mouse", "{not json", "{\"Best\": 1}", "[[\"nested\"]]", 2);
        // Of the three figures one has an extra element and one has a number for a name; only the
        // third, with a null value, has an accepted shape.
        row(102, "Visual + Mouse", manySettings, "[[\"Best\",1,2],[3,4],[\"Spread\",null]]", manyColumns,
            1'000'000'000);
        row(103, "Visual + Mouse", "[]", "[]", "[\"Reaction (ms)\",\"Other\"]", 4);
        SQLite::Statement item(db, "INSERT INTO ResultItems (result_id, position, item_values) VALUES (?, ?, ?)");
        const auto itemRow = [&](std::int64_t id, std::int64_t position, const std::string& values) {
            item.reset();
            item.bind(1, id);
            item.bind(2, position);
            item.bind(3, values);
            item.exec();
        };
        // Ten values per item against a thousand claimed columns, so both the number of items and
        // their width have to be brought within limits.
        for (int position = 0; position < 30'000; ++position) itemRow(102, position, "[1,2,3,4,5,6,7,8,9,10]");
        itemRow(103, 0, "[240]");
        itemRow(103, 1, "[250,1,99]");
        itemRow(103, 2, "[" + std::string(100'000, '7') + "]");
        itemRow(103, 3, "oops");
        // Gets the id 104, one after the highest so far, and the last lookup of this test relies
        // on that.
        db.exec("INSERT INTO Results (test, finished_at, subject, headline) VALUES ('juggling', 0, '', 1)");
        transaction.commit();
    }

    const HistoryRead result = read(*provider, {TestKind::latency, std::nullopt, true});
    ASSERT_EQ(result.error, std::nullopt);
    // The ordinary record and rows 100 to 103; the row of the unknown test belongs to no latency
    // read.
    ASSERT_EQ(result.records.size(), 5u);
    for (const HistoryRecord& record : result.records) {
        SCOPED_TRACE(record.id);
        EXPECT_LE(record.subject.size(), P::kMaxTextChars);
        EXPECT_LE(static_cast<qsizetype>(record.settings.size()), P::kMaxNamedValues);
        for (const auto& [name, text] : record.settings) EXPECT_LT(name.size() + text.size(), 3 * P::kMaxTextChars);
        EXPECT_LE(record.itemColumns.size(), P::kMaxItemColumns);
        EXPECT_LE(static_cast<qsizetype>(record.items.size()), P::kMaxItems);
        // Items are expected to be as wide as the column list, whatever width was stored, so code
        // that indexes values by column stays within them.
        for (const auto& values : record.items) EXPECT_EQ(values.size(), std::size_t(record.itemColumns.size()));
    }
    // Dereferences the search result directly, so it may be called only with ids known to be in
    // the result. It returns a copy.
    const auto byId = [&](std::int64_t id) {
        return *std::find_if(result.records.begin(), result.records.end(),
                             [id](const HistoryRecord& record) { return record.id == id; });
    };
    // A subject that is too long is cut to the limit rather than rejected, unlike the over-long
    // settings text below.
    EXPECT_EQ(byId(100).subject, QString(P::kMaxTextChars, u'S'));
    EXPECT_TRUE(byId(100).settings.empty()) << "a JSON text over its limit is read as an empty list";
    EXPECT_EQ(byId(100).itemColumns.size(), 1);
    EXPECT_TRUE(byId(101).settings.empty() && byId(101).figures.empty() && byId(101).items.empty());
    EXPECT_EQ(byId(102).settings.size(), std::size_t(P::kMaxNamedValues));
    EXPECT_EQ(byId(102).items.size(), std::size_t(P::kMaxItems));
    ASSERT_EQ(byId(102).figures.size(), 1u) << "only [name, number] pairs are figures";
    EXPECT_EQ(byId(102).figures[0].first, QStringLiteral("Spread"));
    // A null stands for a missing number and is read as NaN, so the figure keeps its name.
    EXPECT_TRUE(std::isnan(byId(102).figures[0].second));
    const auto items = byId(103).items;
    ASSERT_EQ(items.size(), 4u);
    // Row 103 has two columns, so [240] is filled up with NaN and [250,1,99] loses its third
    // value. The number of 100,000 digits and the text "oops" become NaN, but their items keep
    // their places.
    EXPECT_EQ(items[0][0], 240);
    EXPECT_TRUE(std::isnan(items[0][1]));
    EXPECT_EQ(items[1], (std::vector<double>{250, 1}));
    EXPECT_TRUE(std::isnan(items[2][0]) && std::isnan(items[3][0]));
    EXPECT_EQ(byId(sound[0].id), sound[0]);

    // More results than a read gives: the newest are read.
    {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READWRITE);
        // The recursive query counts from 1 to the bound value and uses the counter as the finish
        // time, so one statement creates five results more than a read may return.
        SQLite::Statement fill(db,
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO Results (test, finished_at, subject, headline) "
                               "SELECT 'memory', i, 'Easy', 3 FROM n");
        fill.bind(1, static_cast<std::int64_t>(P::kMaxRecordsPerRead + 5));
        fill.exec();
    }
    const HistoryRead many = read(*provider, {TestKind::memory, std::nullopt, false});
    ASSERT_EQ(many.records.size(), std::size_t(P::kMaxRecordsPerRead));
    EXPECT_EQ(many.records.front().finishedAtMs, P::kMaxRecordsPerRead + 5);
    // The five oldest, with finish times 1 to 5, are the ones left out.
    EXPECT_EQ(many.records.back().finishedAtMs, 6);

    // Reading a single result by id has to keep to the same item limit as reading a list.
    const auto [one, error] = readOne(*provider, 102);
    ASSERT_EQ(error, std::nullopt);
    EXPECT_EQ(one->items.size(), std::size_t(P::kMaxItems));
    EXPECT_EQ(readOne(*provider, 104).second, QStringLiteral("The result was not found in the history"))
        << "a row of a test this version does not know";
}

// ---- Quitting and being killed ----

// The window closing ends the event loop; a result saved just before is on disk.
TEST_F(SqliteResultHistoryTest, AResultSavedJustBeforeTheApplicationQuitsIsOnDisk) {
    auto provider = makeProvider();
    // The timer fires once exec is running; calling exit before the loop starts would have no
    // effect.
    QTimer::singleShot(0, [&] {
        // Saves without a callback and quits in the same event, so nothing waits for the answer.
        provider->saveResults({precision(1, 90, 40)}, nullptr, {});
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    // The provider still exists at this point, so the items must have been committed by the time
    // exec returned, not by its destructor.
    EXPECT_EQ(count("SELECT count(*) FROM ResultItems"), 40);
}

// A writer killed at random moments while it saves: every time, the file is sound and
// holds whole saves only (every result with all its items, every batch complete).
TEST_F(SqliteResultHistoryTest, AKillDuringSavesLeavesTheFileConsistent) {
    // Has to equal the batch size in the writer program, or the remainder check below means
    // nothing.
    constexpr int kRecordsPerBatch = 4;  // as history_writer saves them
    ASSERT_TRUE(QDir().mkpath(m_directory));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    const QString log = m_temp.filePath(QStringLiteral("writer.log"));
    // The fixed seed repeats the same series of delays from run to run, though where a kill lands
    // in a save still depends on the machine.
    std::mt19937 random(7);
    // The file is kept between rounds, so a writer starts on what the killed one left and the
    // count has to keep growing.
    std::int64_t stored = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // An old log would still contain "saved" and end the wait before the new writer has stored
        // anything.
        QFile::remove(log);
        const pid_t writer =
            testing::spawnChild({QUIB_HISTORY_WRITER, QFile::encodeName(m_directory).toStdString()}, environment, log);
        ASSERT_GT(writer, 0);
        // Once it has saved, it is killed a moment later: in a save or between two.
        const bool saving = processEventsUntil(
            [&] {
                QFile file(log);
                return file.open(QIODevice::ReadOnly) && file.readAll().contains("saved");
            },
            20000);
        // Waits between 0 and 60 milliseconds, given in microseconds, so that kills fall at
        // different points of a save.
        if (saving) QThread::usleep(std::uniform_int_distribution<unsigned>(0, 60'000)(random));
        // Comes before the assertion, so the writer is stopped even when the round fails.
        testing::killProcessGroup(writer);
        ASSERT_TRUE(saving) << "the writer saved nothing";

        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READWRITE);  // rolls an unfinished save back
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        // Finds results whose stored item count differs from the items present, which a partly
        // written save would leave.
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Results r WHERE item_count <> "
                                "(SELECT count(*) FROM ResultItems WHERE result_id = r.id)")
                      .getInt(),
                  0);
        const std::int64_t now = db.execAndGet("SELECT count(*) FROM Results").getInt64();
        // Batches are stored whole, so 12 results pass and 13 would mean that one batch was cut.
        EXPECT_EQ(now % kRecordsPerBatch, 0) << "a save was stored in part";
        // The writer reported a save before it was killed, so at least that batch has to have
        // survived.
        EXPECT_GT(now, stored);
        stored = now;
    }
}

}  // namespace
}  // namespace quib
