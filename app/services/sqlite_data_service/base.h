#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "app/services/history/result_history.h"
#include "app/services/sqlite_data_service/settings_store.h"
#include "zembrix/serial_worker.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace quib {

// The settings store and the result history on SQLite: the file "quib.db" in the
// per-user data directory.
//
// All SQLite work runs on one worker thread, one request at a time, in the order
// the requests were made; results come back on the UI thread. The provider holds
// at most one connection, opened by the first request (creating the provider
// starts that open at once) and kept for the life of the provider. An open that
// fails holds nothing, so the next request tries again.
//
// Another process may be using the same file (a second quib): a statement that
// finds the file locked waits for it up to the busy timeout before it fails.
// When the application quits, the requests already made are finished, up to a
// time limit, so that a value or a result stored just before the window closed is
// on disk.
//
// The file's schema version (PRAGMA user_version) governs upgrades: an empty file
// gets every table, an older one gains what it lacks in one exclusive transaction
// and keeps its settings. A file of a newer version is never changed: its settings
// are used as they are, and the history answers every request with a readable error.
class SQLiteDataProvider final : public SettingsStore, public ResultHistory {
public:
    static constexpr std::chrono::milliseconds kBusyTimeout{3000};
    static constexpr std::chrono::milliseconds kFinishOnQuitLimit{5000};

    struct Options {
        // The directory that holds the file; throws std::exception with a readable
        // text when there is none. It is created when missing.
        std::function<QString()> directory;
        // Diagnostic lines ("Using DB Path: ..."); called on the worker thread.
        std::function<void(const QString&)> log;
        // How long a statement waits for a lock held by another connection.
        std::chrono::milliseconds busyTimeout = kBusyTimeout;
        // Runs on the worker thread for each new connection, once the file is set up and
        // before any request uses it (tests arrange faults with it: PRAGMA query_only,
        // PRAGMA max_page_count). A throw fails the open.
        std::function<void(SQLite::Database&)> prepareConnection = {};
    };

    static constexpr const char* kFileName = "quib.db";
    // 1: Settings. 2: the result history (Results, ResultItems). The history's tables are
    // made only when missing: the release before them sets a newer file's version back to
    // 1 and leaves its tables, whose results an upgrade then keeps.
    static constexpr int kSchemaVersion = 2;
    static constexpr const char* kCreateSettingsTable =
        "CREATE TABLE Settings (id INTEGER PRIMARY KEY,name TEXT UNIQUE,value TEXT)";
    // A finished result. settings, figures and item_columns are JSON arrays: [[name, text], ...],
    // [[name, number], ...] and [name, ...]; item_count is how many ResultItems rows it has.
    static constexpr const char* kCreateResultsTable =
        "CREATE TABLE IF NOT EXISTS Results (id INTEGER PRIMARY KEY AUTOINCREMENT, test TEXT NOT NULL, "
        "finished_at INTEGER NOT NULL, subject TEXT NOT NULL, headline REAL NOT NULL, settings TEXT, "
        "figures TEXT, item_columns TEXT, item_count INTEGER NOT NULL DEFAULT 0)";
    // One trial, target or round of a result: its values as a JSON array, one per item column.
    static constexpr const char* kCreateResultItemsTable =
        "CREATE TABLE IF NOT EXISTS ResultItems (result_id INTEGER NOT NULL REFERENCES Results(id) ON DELETE CASCADE, "
        "position INTEGER NOT NULL, item_values TEXT NOT NULL, PRIMARY KEY (result_id, position)) WITHOUT ROWID";
    // A test's results of one subject, newest first (by finished_at, then id): the past a new
    // result is compared with and the history filtered by subject. It holds the headline too,
    // so that the past (count, best, last ten) is read from the index alone.
    static constexpr const char* kCreateResultsIndex =
        "CREATE INDEX IF NOT EXISTS ResultsByTestSubjectTime ON Results (test, subject, finished_at, id, headline)";
    // A test's results newest first, in the order they were stored in (a read of a whole
    // test's history goes through the file once rather than once per subject).
    static constexpr const char* kCreateResultsByTimeIndex =
        "CREATE INDEX IF NOT EXISTS ResultsByTestTime ON Results (test, finished_at)";

    // What one stored result can make a reader do, whatever another program wrote:
    // longer texts are cut, longer lists end early, a JSON text over its limit or
    // not valid reads as an empty list.
    static constexpr qsizetype kMaxTextChars = 200;   // a subject, a name, a setting's text
    static constexpr qsizetype kMaxNamedValues = 64;  // settings, figures
    static constexpr qsizetype kMaxItemColumns = 16;
    static constexpr qsizetype kMaxItems = 10000;          // per result
    static constexpr qsizetype kMaxListJsonChars = 65536;  // settings, figures, item_columns
    static constexpr qsizetype kMaxItemJsonChars = 4096;   // one item's values
    // A history read gives at most this many results (the newest): ten times what years
    // of daily use make, and no more than the screen can hold, whatever the file holds.
    static constexpr qsizetype kMaxRecordsPerRead = 100000;

    // Must be created on the UI thread (results are delivered to it).
    explicit SQLiteDataProvider(Options options);
    ~SQLiteDataProvider() override;
    SQLiteDataProvider(const SQLiteDataProvider&) = delete;
    SQLiteDataProvider& operator=(const SQLiteDataProvider&) = delete;

    // Gives the stored text converted to the requested type, or no value when the
    // key has no row. A text that is not a number, read as one, is an error.
    void getSettings(const QString& key, SettingType type, QObject* context,
                     std::function<void(SettingRead)> done) override;
    // Stores the value as text: updates the key's row, or inserts one when none exists.
    void setSettings(const QString& key, const SettingValue& value, QObject* context,
                     std::function<void(std::optional<QString> error)> done) override;

    // Blocks until every request made so far has reached the file, at most
    // `limit`; answers whether they all did. Runs by itself when the
    // application quits. Their completions are not delivered from here.
    bool finishPendingWork(std::chrono::milliseconds limit);

    // The result history. Reads answer newest first (by finishedAtMs, then id), each
    // record bounded as above; item rows have one value per item column (NaN where
    // the stored row has none).
    void saveResults(std::vector<HistoryRecord> records, QObject* context,
                     std::function<void(SaveOutcome)> done) override;
    void readHistory(HistoryQuery query, QObject* context, std::function<void(HistoryRead)> done) override;
    void readResult(std::int64_t id, QObject* context,
                    std::function<void(std::optional<HistoryRecord>, std::optional<QString> error)> done) override;
    void deleteResult(std::int64_t id, QObject* context,
                      std::function<void(std::optional<QString> error)> done) override;
    void deleteAll(TestKind test, QObject* context, std::function<void(std::optional<QString> error)> done) override;

private:
    // Worker thread only.
    SQLite::Database& database();
    std::unique_ptr<SQLite::Database> initDB();
    QString dbPath();
    static int upgrade(SQLite::Database& db);
    SettingValue readSetting(const QString& key, SettingType type);
    void writeSetting(const QString& key, const SettingValue& value);
    // The connection, once its file has the history's tables; throws a readable
    // SettingsError when it has not and cannot have them.
    SQLite::Database& historyDatabase();
    SaveOutcome storeResults(const std::vector<HistoryRecord>& records);
    HistoryRead readStoredHistory(const HistoryQuery& query);
    std::optional<HistoryRecord> readStoredResult(std::int64_t id);
    void removeResults(const char* where, const std::function<void(SQLite::Statement&)>& bind);

    Options m_options;
    std::unique_ptr<SQLite::Database> m_connection;  // worker thread only
    int m_fileVersion = 0;                           // the open file's schema version; worker thread only
    zembrix::UiThreadPoster m_ui;
    std::unique_ptr<QObject> m_quitContext;  // ends the quit hook with the provider
    zembrix::SerialWorker m_worker;          // last: finishes its jobs before the rest goes
};

// The settings store and the result history on the user's data directory, both served by
// one provider. The provider (and with it the worker thread and the file) is made at the
// first request rather than when the application starts.
class UserDataStore final : public SettingsStore, public ResultHistory {
public:
    // Must be created on the UI thread.
    UserDataStore();
    ~UserDataStore() override;
    UserDataStore(const UserDataStore&) = delete;
    UserDataStore& operator=(const UserDataStore&) = delete;

    void getSettings(const QString& key, SettingType type, QObject* context,
                     std::function<void(SettingRead)> done) override;
    void setSettings(const QString& key, const SettingValue& value, QObject* context,
                     std::function<void(std::optional<QString> error)> done) override;

    void saveResults(std::vector<HistoryRecord> records, QObject* context,
                     std::function<void(SaveOutcome)> done) override;
    void readHistory(HistoryQuery query, QObject* context, std::function<void(HistoryRead)> done) override;
    void readResult(std::int64_t id, QObject* context,
                    std::function<void(std::optional<HistoryRecord>, std::optional<QString> error)> done) override;
    void deleteResult(std::int64_t id, QObject* context,
                      std::function<void(std::optional<QString> error)> done) override;
    void deleteAll(TestKind test, QObject* context, std::function<void(std::optional<QString> error)> done) override;

private:
    SQLiteDataProvider& provider();

    std::unique_ptr<SQLiteDataProvider> m_provider;
};

}  // namespace quib
