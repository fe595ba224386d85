#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "app/services/sqlite_data_service/settings_store.h"
#include "zembrix/serial_worker.h"

namespace SQLite {
class Database;
}

namespace quib {

// The settings store on SQLite: the file "quib.db" in the per-user data directory.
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
// time limit, so that a value stored just before the window closed is on disk.
class SQLiteDataProvider final : public SettingsStore {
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
    };

    static constexpr const char* kFileName = "quib.db";
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kCreateSettingsTable =
        "CREATE TABLE Settings (id INTEGER PRIMARY KEY,name TEXT UNIQUE,value TEXT)";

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

private:
    // Worker thread only.
    SQLite::Database& database();
    std::unique_ptr<SQLite::Database> initDB();
    QString dbPath();
    static void initDbV1(SQLite::Database& db);
    SettingValue readSetting(const QString& key, SettingType type);
    void writeSetting(const QString& key, const SettingValue& value);

    Options m_options;
    std::unique_ptr<SQLite::Database> m_connection;  // worker thread only
    zembrix::UiThreadPoster m_ui;
    std::unique_ptr<QObject> m_quitContext;  // ends the quit hook with the provider
    zembrix::SerialWorker m_worker;          // last: finishes its jobs before the rest goes
};

// The settings store on the user's data directory. Its provider (and with it the worker
// thread and the file) is made at the first request rather than when the application starts.
class UserSettingsStore final : public SettingsStore {
public:
    // Must be created on the UI thread.
    UserSettingsStore();
    ~UserSettingsStore() override;
    UserSettingsStore(const UserSettingsStore&) = delete;
    UserSettingsStore& operator=(const UserSettingsStore&) = delete;

    void getSettings(const QString& key, SettingType type, QObject* context,
                     std::function<void(SettingRead)> done) override;
    void setSettings(const QString& key, const SettingValue& value, QObject* context,
                     std::function<void(std::optional<QString> error)> done) override;

private:
    SQLiteDataProvider& provider();

    std::unique_ptr<SQLiteDataProvider> m_provider;
};

}  // namespace quib
