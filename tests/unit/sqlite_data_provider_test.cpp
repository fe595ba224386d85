#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <mutex>

#include "app/services/sqlite_data_service/base.h"
#include "tests/support/qt_wait.h"

namespace quib {
namespace {

using testing::ensureQtApplication;
using testing::processEventsUntil;

class SqliteDataProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        ASSERT_TRUE(m_temp.isValid());
        m_directory = m_temp.filePath(QStringLiteral("data/quib"));
    }

    std::unique_ptr<SQLiteDataProvider> makeProvider(const QString& directory) {
        return std::make_unique<SQLiteDataProvider>(SQLiteDataProvider::Options{
            [directory] { return directory; },
            [this](const QString& line) {
                std::lock_guard lock(m_logMutex);
                m_log << line;
            },
        });
    }
    std::unique_ptr<SQLiteDataProvider> makeProvider() { return makeProvider(m_directory); }

    static SettingRead read(SettingsStore& store, const QString& key, SettingType type = SettingType::integer) {
        std::optional<SettingRead> result;
        store.getSettings(key, type, nullptr, [&](SettingRead read) { result = read; });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(SettingRead{{}, QStringLiteral("no answer")});
    }

    static std::optional<QString> write(SettingsStore& store, const QString& key, std::int64_t value) {
        std::optional<std::optional<QString>> result;
        store.setSettings(key, value, nullptr, [&](std::optional<QString> error) { result = error; });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(QStringLiteral("no answer"));
    }

    QString dbFile() const { return QDir(m_directory).filePath(QStringLiteral("quib.db")); }

    // A database laid out as the store lays it out, with the given rows and version.
    void prepareDatabase(const std::vector<std::pair<std::string, std::string>>& rows, int userVersion) {
        ASSERT_TRUE(QDir().mkpath(m_directory));
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(SQLiteDataProvider::kCreateSettingsTable);
        for (const auto& [name, value] : rows) {
            SQLite::Statement insert(db, "INSERT INTO Settings (name, value) VALUES (?, ?)");
            insert.bind(1, name);
            insert.bind(2, value);
            insert.exec();
        }
        db.exec("PRAGMA user_version = " + std::to_string(userVersion));
    }

    int userVersion() const {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("PRAGMA user_version").getInt();
    }

    QStringList log() {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }

    QTemporaryDir m_temp;
    QString m_directory;
    std::mutex m_logMutex;
    QStringList m_log;
};

TEST_F(SqliteDataProviderTest, FreshStartCreatesTheFileOnceAndReadsBothKeysAsAbsent) {
    auto provider = makeProvider();
    // Issued together, while the provider's own first open may still be running.
    std::optional<SettingRead> rate, size;
    provider->getSettings(kAudioSampleRateKey, SettingType::integer, nullptr, [&](SettingRead r) { rate = r; });
    provider->getSettings(kAudioBufferSizeKey, SettingType::integer, nullptr, [&](SettingRead r) { size = r; });
    ASSERT_TRUE(processEventsUntil([&] { return rate && size; }));

    EXPECT_TRUE(rate->ok()) << rate->error->toStdString();
    EXPECT_TRUE(size->ok());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rate->value));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(size->value));

    ASSERT_TRUE(QFile::exists(dbFile()));
    EXPECT_EQ(log(), QStringList{QStringLiteral("Using DB Path: ") + QDir::toNativeSeparators(dbFile())});
    EXPECT_EQ(userVersion(), 1);
    SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'Settings'").getString(),
              SQLiteDataProvider::kCreateSettingsTable);
}

TEST_F(SqliteDataProviderTest, RewritingAKeyKeepsItsOneRowAndId) {
    auto provider = makeProvider();
    ASSERT_EQ(write(*provider, kAudioSampleRateKey, 44100), std::nullopt);
    ASSERT_EQ(write(*provider, kAudioBufferSizeKey, 512), std::nullopt);
    std::int64_t firstId = 0;
    {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READONLY);
        firstId = db.execAndGet("SELECT id FROM Settings WHERE name = 'audio-sample-rate'").getInt64();
    }
    ASSERT_EQ(write(*provider, kAudioSampleRateKey, 22050), std::nullopt);

    SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement rows(db, "SELECT id, name, value FROM Settings ORDER BY id");
    std::vector<std::tuple<std::int64_t, std::string, std::string>> found;
    while (rows.executeStep()) found.emplace_back(rows.getColumn(0).getInt64(), rows.getColumn(1), rows.getColumn(2));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], std::make_tuple(firstId, std::string("audio-sample-rate"), std::string("22050")));
    EXPECT_EQ(std::get<2>(found[1]), "512");
    EXPECT_EQ(std::get<std::int64_t>(read(*provider, kAudioSampleRateKey).value), 22050);
}

TEST_F(SqliteDataProviderTest, ReadsConvertTheStoredTextToTheRequestedType) {
    prepareDatabase({{"true-text", "true"}, {"one", "1"}, {"rate", "48000"}, {"negative", "-12"}, {"real", "2.5"},
                     {"word", "hello"}, {"not-a-number", "abc"}},
                    1);
    auto provider = makeProvider();
    struct Case {
        const char* key;
        SettingType type;
        SettingValue expected;
    };
    const std::vector<Case> cases = {
        {"true-text", SettingType::boolean, false},
        {"one", SettingType::boolean, true},
        {"rate", SettingType::integer, std::int64_t{48000}},
        {"negative", SettingType::integer, std::int64_t{-12}},
        {"real", SettingType::real, 2.5},
        {"rate", SettingType::text, QStringLiteral("48000")},
        {"word", SettingType::text, QStringLiteral("hello")},
        {"missing", SettingType::integer, std::monostate{}},
    };
    for (const Case& c : cases) {
        const SettingRead result = read(*provider, QString::fromLatin1(c.key), c.type);
        ASSERT_TRUE(result.ok()) << c.key << ": " << result.error->toStdString();
        EXPECT_EQ(result.value, c.expected) << c.key;
    }
    for (SettingType type : {SettingType::integer, SettingType::real}) {
        const SettingRead result = read(*provider, QStringLiteral("not-a-number"), type);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error->contains(QStringLiteral("\"abc\""))) << result.error->toStdString();
        EXPECT_TRUE(result.error->contains(QStringLiteral("not-a-number"))) << result.error->toStdString();
    }
}

TEST_F(SqliteDataProviderTest, KeysAreBoundAsParametersNotSpliced) {
    auto provider = makeProvider();
    const QString hostile = QStringLiteral("x' OR '1'='1'; DROP TABLE Settings; --");
    ASSERT_EQ(write(*provider, hostile, 7), std::nullopt);
    ASSERT_EQ(write(*provider, kAudioSampleRateKey, 44100), std::nullopt);
    EXPECT_EQ(std::get<std::int64_t>(read(*provider, hostile).value), 7);
    EXPECT_EQ(std::get<std::int64_t>(read(*provider, kAudioSampleRateKey).value), 44100);
}

TEST_F(SqliteDataProviderTest, ANewerSchemaVersionOpensKeepsItsDataAndIsSetBackToOne) {
    prepareDatabase({{"audio-sample-rate", "44100"}}, 2);
    auto provider = makeProvider();
    const SettingRead result = read(*provider, kAudioSampleRateKey);
    ASSERT_TRUE(result.ok()) << result.error->toStdString();
    EXPECT_EQ(std::get<std::int64_t>(result.value), 44100);
    EXPECT_EQ(userVersion(), 1);
}

TEST_F(SqliteDataProviderTest, ADamagedFileIsReportedAndARepairedOneOpensOnTheNextRequest) {
    ASSERT_TRUE(QDir().mkpath(m_directory));
    {
        QFile damaged(dbFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
    }
    auto provider = makeProvider();
    const SettingRead failed = read(*provider, kAudioSampleRateKey);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error->contains(QStringLiteral("not a database"))) << failed.error->toStdString();
    EXPECT_TRUE(failed.error->contains(QDir::toNativeSeparators(dbFile())));
    const auto writeFailed = write(*provider, kAudioSampleRateKey, 44100);
    EXPECT_TRUE(writeFailed.has_value());

    // The failed opens held no connection: once the file is sound again, the next request works.
    ASSERT_TRUE(QFile::remove(dbFile()));
    prepareDatabase({{"audio-buffer-size", "1024"}}, 1);
    const SettingRead repaired = read(*provider, kAudioBufferSizeKey);
    ASSERT_TRUE(repaired.ok()) << repaired.error->toStdString();
    EXPECT_EQ(std::get<std::int64_t>(repaired.value), 1024);
}

TEST_F(SqliteDataProviderTest, ADirectoryThatCannotBeCreatedIsReported) {
    const QString blocker = m_temp.filePath(QStringLiteral("a-file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto provider = makeProvider(blocker + QStringLiteral("/quib"));
    const SettingRead result = read(*provider, kAudioSampleRateKey);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error->startsWith(QStringLiteral("Cannot create the directory"))) << result.error->toStdString();
}

TEST_F(SqliteDataProviderTest, AResultForAContextThatIsGoneIsDropped) {
    auto provider = makeProvider();
    auto* context = new QObject;
    bool called = false;
    provider->getSettings(kAudioSampleRateKey, SettingType::integer, context, [&](SettingRead) { called = true; });
    delete context;
    bool done = false;
    provider->getSettings(kAudioSampleRateKey, SettingType::integer, nullptr, [&](SettingRead) { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace quib
