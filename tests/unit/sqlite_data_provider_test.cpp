#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

    std::unique_ptr<SQLiteDataProvider> makeProvider(
        const QString& directory, std::chrono::milliseconds busyTimeout = SQLiteDataProvider::kBusyTimeout) {
        return std::make_unique<SQLiteDataProvider>(SQLiteDataProvider::Options{
            [directory] { return directory; },
            [this](const QString& line) {
                std::lock_guard lock(m_logMutex);
                m_log << line;
            },
            busyTimeout,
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

    // The stored text of a key, read straight from the file ("" when absent).
    std::string storedText(const char* key) const {
        SQLite::Database db(dbFile().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement select(db, "SELECT value FROM Settings WHERE name = ?");
        select.bind(1, key);
        return select.executeStep() ? select.getColumn(0).getString() : std::string();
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
    EXPECT_EQ(userVersion(), SQLiteDataProvider::kSchemaVersion);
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
    prepareDatabase({{"true-text", "true"},
                     {"one", "1"},
                     {"rate", "48000"},
                     {"negative", "-12"},
                     {"real", "2.5"},
                     {"word", "hello"},
                     {"not-a-number", "abc"}},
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

// A file a later version wrote keeps its version: its settings are read and written as ever.
TEST_F(SqliteDataProviderTest, ANewerSchemaVersionKeepsItsVersionAndItsSettingsWork) {
    prepareDatabase({{"audio-sample-rate", "44100"}}, SQLiteDataProvider::kSchemaVersion + 1);
    auto provider = makeProvider();
    const SettingRead result = read(*provider, kAudioSampleRateKey);
    ASSERT_TRUE(result.ok()) << result.error->toStdString();
    EXPECT_EQ(std::get<std::int64_t>(result.value), 44100);
    EXPECT_EQ(write(*provider, kAudioBufferSizeKey, 512), std::nullopt);
    EXPECT_EQ(storedText("audio-buffer-size"), "512");
    EXPECT_EQ(userVersion(), SQLiteDataProvider::kSchemaVersion + 1);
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

// A request that throws something that is not an exception class still ends in a
// readable error, and the store goes on serving the requests after it.
TEST_F(SqliteDataProviderTest, AnythingARequestThrowsBecomesAReadableError) {
    std::atomic<int> calls{0};
    auto provider = std::make_unique<SQLiteDataProvider>(SQLiteDataProvider::Options{
        [this, &calls]() -> QString {
            if (++calls <= 2) throw 42;  // the provider's own open, then the first read
            return m_directory;
        },
        {},
    });
    const SettingRead failed = read(*provider, kAudioSampleRateKey);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(*failed.error, QStringLiteral("Settings database error: an unknown failure"));
    EXPECT_EQ(write(*provider, kAudioSampleRateKey, 44100), std::nullopt);
    EXPECT_EQ(std::get<std::int64_t>(read(*provider, kAudioSampleRateKey).value), 44100);
}

// Two quibs starting on a fresh file at once: the second finds the first one
// setting the file up, waits for its lock and then uses the table it made.
TEST_F(SqliteDataProviderTest, ASecondStoreWaitsForTheFirstToSetTheFileUp) {
    ASSERT_TRUE(QDir().mkpath(m_directory));
    SQLite::Database first(dbFile().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Transaction setUp(first, SQLite::TransactionBehavior::IMMEDIATE);
    first.exec(SQLiteDataProvider::kCreateSettingsTable);
    first.exec("INSERT INTO Settings (name, value) VALUES ('audio-sample-rate', '44100')");
    first.exec("PRAGMA user_version = 1");

    auto second = makeProvider();
    // The first quib commits a moment later, well inside the busy timeout.
    std::thread committer([&setUp] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        setUp.commit();
    });
    const SettingRead result = read(*second, kAudioSampleRateKey);
    committer.join();
    ASSERT_TRUE(result.ok()) << result.error->toStdString();
    EXPECT_EQ(std::get<std::int64_t>(result.value), 44100);
    EXPECT_EQ(userVersion(), SQLiteDataProvider::kSchemaVersion);
    EXPECT_EQ(log().size(), 1) << "the file was opened more than once: an open failed";
}

// A value that cannot be read (a text that is no number, or a lock another program
// holds past the busy timeout) is left as it is by a later write of the other key.
TEST_F(SqliteDataProviderTest, AFailedReadThenAWriteOfTheOtherKeyLeavesTheUnreadValue) {
    static const std::string kLongText = std::string(100000, '7') + "x";
    static const std::string kLongTextQuoted = "\"" + std::string(40, '7') + "\u2026 (99961 more characters)\" of";
    const struct {
        const char* name;
        const char* storedBufferSize;
        bool lockHeld;
        const char* error;  // a phrase of the read's error
    } cases[] = {
        {"stored text is no number", "abc", false, "is not an integer"},
        {"lock held past the busy timeout", "1024", true, "database is locked"},
        // Quoted in part: nothing bounds what another program stored.
        {"a long stored text", kLongText.c_str(), false, kLongTextQuoted.c_str()},
    };
    const QString base = m_directory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_directory = base + u'-' + QString::number(&c - cases);
        prepareDatabase({{"audio-sample-rate", "48000"}, {"audio-buffer-size", c.storedBufferSize}}, 1);
        // A short busy timeout: the read gives up at once rather than after seconds.
        auto provider = makeProvider(m_directory, std::chrono::milliseconds(20));
        ASSERT_TRUE(provider->finishPendingWork(std::chrono::seconds(10))) << "the provider's own open";
        {
            std::optional<SQLite::Database> other;
            if (c.lockHeld) {
                other.emplace(dbFile().toStdString(), SQLite::OPEN_READWRITE, 1000);
                other->exec("BEGIN EXCLUSIVE");  // keeps readers out too, unlike a write lock
            }
            const SettingRead failed = read(*provider, kAudioBufferSizeKey);
            ASSERT_FALSE(failed.ok());
            EXPECT_TRUE(failed.error->contains(QString::fromUtf8(c.error))) << failed.error->toStdString();
            EXPECT_LT(failed.error->size(), 200);
            if (other) other->exec("ROLLBACK");
        }
        EXPECT_EQ(write(*provider, kAudioSampleRateKey, 22050), std::nullopt);
        EXPECT_EQ(storedText("audio-buffer-size"), c.storedBufferSize);
        EXPECT_EQ(storedText("audio-sample-rate"), "22050");
    }
}

// The window closing or SIGTERM ends the event loop; a value the screen stored
// just before must still reach the file, even when a lock delays the write.
TEST_F(SqliteDataProviderTest, AWriteMadeJustBeforeTheApplicationQuitsIsOnDisk) {
    auto provider = makeProvider();
    ASSERT_EQ(write(*provider, kAudioSampleRateKey, 44100), std::nullopt);

    SQLite::Database other(dbFile().toStdString(), SQLite::OPEN_READWRITE);
    auto lock = std::make_unique<SQLite::Transaction>(other, SQLite::TransactionBehavior::IMMEDIATE);
    std::thread releaser([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.reset();  // rolls back: the lock goes
    });
    QTimer::singleShot(0, [&] {
        provider->setSettings(kAudioSampleRateKey, std::int64_t{22050}, nullptr, {});
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_EQ(storedText("audio-sample-rate"), "22050");
    releaser.join();
}

// ---- Faults of the file system and of other users of the file ----

// Undoes an arranged fault when it goes.
class Undo {
public:
    explicit Undo(std::function<void()> undo = {}) : m_undo(std::move(undo)) {}
    ~Undo() {
        if (m_undo) m_undo();
    }
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;

private:
    std::function<void()> m_undo;
};

// Makes a file or directory read-only (a directory together with what it holds):
// by permissions for an ordinary user, by a read-only bind mount for root, whom
// permissions do not stop. Answers why it could not, or nothing.
std::optional<std::string> makeReadOnly(const QString& path, std::unique_ptr<Undo>& undo) {
    const std::string native = QFile::encodeName(path).toStdString();
    if (geteuid() != 0) {
        std::vector<std::pair<std::string, mode_t>> changed;
        QStringList paths{path};
        if (QFileInfo(path).isDir()) {
            for (const QString& name : QDir(path).entryList(QDir::Files)) paths << QDir(path).filePath(name);
        }
        for (const QString& each : paths) {
            const std::string entry = QFile::encodeName(each).toStdString();
            struct stat info {};
            if (stat(entry.c_str(), &info) != 0) return "cannot stat " + entry;
            if (chmod(entry.c_str(), S_ISDIR(info.st_mode) ? 0555 : 0444) != 0) return "chmod failed: " + entry;
            changed.emplace_back(entry, info.st_mode & 07777);
        }
        undo = std::make_unique<Undo>([changed] {
            for (const auto& [entry, mode] : changed) chmod(entry.c_str(), mode);
        });
        return std::nullopt;
    }
    if (mount(native.c_str(), native.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return std::string("this machine allows no bind mount: ") + std::strerror(errno);
    }
    undo = std::make_unique<Undo>([native] { umount2(native.c_str(), MNT_DETACH); });
    if (mount(nullptr, native.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        return std::string("cannot remount read-only: ") + std::strerror(errno);
    }
    return std::nullopt;
}

// Fills the file system that holds the directory, to the last block.
std::optional<std::string> fillFileSystem(const QString& directory, std::unique_ptr<Undo>& undo) {
    const QString filler = QDir(directory).filePath(QStringLiteral("filler"));
    QFile file(filler);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return "cannot create " + filler.toStdString();
    undo = std::make_unique<Undo>([filler] { QFile::remove(filler); });
    const QByteArray block(512, '\0');
    while (file.write(block) == block.size()) {
    }
    return std::nullopt;
}

// Another connection holds the write lock (another quib in the middle of a write).
std::optional<std::string> holdWriteLock(const QString& file, std::unique_ptr<Undo>& undo) {
    auto other = std::make_shared<SQLite::Database>(file.toStdString(), SQLite::OPEN_READWRITE);
    other->exec("BEGIN IMMEDIATE");
    undo = std::make_unique<Undo>([other] { other->exec("ROLLBACK"); });
    return std::nullopt;
}

// Overwrites the file's header (its magic text); undoing puts the bytes back.
std::optional<std::string> damageHeader(const QString& path, std::unique_ptr<Undo>& undo) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return "cannot open " + path.toStdString();
    const QByteArray original = file.read(16);
    file.seek(0);
    file.write(QByteArray(16, '\x7f'));
    undo = std::make_unique<Undo>([path, original] {
        QFile repaired(path);
        if (repaired.open(QIODevice::ReadWrite)) repaired.write(original);
    });
    return std::nullopt;
}

struct StoreFault {
    const char* name;
    bool ownFileSystem;  // the data directory lies on a small tmpfs of its own
    // Sets the fault up around a file that already holds audio-sample-rate = 44100.
    std::function<std::optional<std::string>(const QString& directory, const QString& file, std::unique_ptr<Undo>&)>
        arrange;
    bool readSucceeds;       // the stored value can still be read under the fault
    const char* writeError;  // a phrase of the error a write ends in
};

// gtest prints the fault by its name, not as the bytes of the struct.
void PrintTo(const StoreFault& fault, std::ostream* out) { *out << fault.name; }

class StoreFaultTest : public SqliteDataProviderTest, public ::testing::WithParamInterface<StoreFault> {};

// A fault makes a write fail with a readable error and never damages what is
// stored: once it is lifted, the next start reads the old value and can write.
TEST_P(StoreFaultTest, IsReportedAndLosesNothing) {
    const StoreFault& fault = GetParam();
    std::unique_ptr<Undo> fileSystem;
    if (fault.ownFileSystem) {
        const QString small = m_temp.filePath(QStringLiteral("small"));
        ASSERT_TRUE(QDir().mkpath(small));
        if (mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=256k") != 0) {
            GTEST_SKIP() << "this machine allows no tmpfs mount: " << std::strerror(errno);
        }
        fileSystem = std::make_unique<Undo>([small] { umount2(QFile::encodeName(small).constData(), MNT_DETACH); });
        m_directory = small + QStringLiteral("/quib");
    }
    prepareDatabase({{"audio-sample-rate", "44100"}}, 1);
    {
        std::unique_ptr<Undo> lift;
        if (const auto cannot = fault.arrange(m_directory, dbFile(), lift)) GTEST_SKIP() << *cannot;
        auto provider = makeProvider(m_directory, std::chrono::milliseconds(200));
        const SettingRead before = read(*provider, kAudioSampleRateKey);
        if (fault.readSucceeds) {
            ASSERT_TRUE(before.ok()) << before.error->toStdString();
            EXPECT_EQ(std::get<std::int64_t>(before.value), 44100);
        } else {
            ASSERT_FALSE(before.ok());
            EXPECT_FALSE(before.error->isEmpty());
        }
        const auto failed = write(*provider, kAudioBufferSizeKey, 512);
        ASSERT_TRUE(failed.has_value()) << "a write under the fault was reported as done";
        EXPECT_TRUE(failed->contains(QString::fromLatin1(fault.writeError))) << failed->toStdString();
        std::printf("      %s: %s\n", fault.name, failed->toUtf8().constData());
    }  // the provider goes, then the fault is lifted

    auto next = makeProvider();
    const SettingRead kept = read(*next, kAudioSampleRateKey);
    ASSERT_TRUE(kept.ok()) << kept.error->toStdString();
    EXPECT_EQ(std::get<std::int64_t>(kept.value), 44100);
    EXPECT_EQ(write(*next, kAudioBufferSizeKey, 512), std::nullopt);
    EXPECT_EQ(std::get<std::int64_t>(read(*next, kAudioBufferSizeKey).value), 512);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsStore, StoreFaultTest,
    ::testing::Values(
        StoreFault{"read-only file", false,
                   [](const QString&, const QString& file, auto& undo) { return makeReadOnly(file, undo); }, true,
                   "readonly"},
        StoreFault{"read-only directory", false,
                   [](const QString& directory, const QString&, auto& undo) { return makeReadOnly(directory, undo); },
                   true, "readonly"},
        StoreFault{"lock held by another connection", false,
                   [](const QString&, const QString& file, auto& undo) { return holdWriteLock(file, undo); }, true,
                   "database is locked"},
        StoreFault{"damaged header", false,
                   [](const QString&, const QString& file, auto& undo) { return damageHeader(file, undo); }, false,
                   "not a database"},
        StoreFault{"full disk", true,
                   [](const QString& directory, const QString&, auto& undo) { return fillFileSystem(directory, undo); },
                   true, "full"}),
    [](const ::testing::TestParamInfo<StoreFault>& info) {
        std::string name;
        for (const char c : std::string(info.param.name)) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

}  // namespace
}  // namespace quib
