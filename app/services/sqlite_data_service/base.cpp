#include "app/services/sqlite_data_service/base.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <stdexcept>
#include <string>

#include "app/services/sqlite_data_service/settings_error.h"
#include "zembrix/console.h"
#include "zembrix/platform_services.h"

namespace quib {

SQLiteDataProvider::SQLiteDataProvider(Options options) : m_options(std::move(options)) {
    // Start opening at once; a request made meanwhile waits for this open and
    // shares its connection. A failure here is reported to the next request,
    // which opens again.
    m_worker.post([this] {
        try {
            database();
        } catch (...) {
        }
    });
    // Quitting (a closed window, SIGTERM) leaves the event loop and then the
    // process; the writes already asked for must reach the file first.
    if (auto* application = QCoreApplication::instance()) {
        m_quitContext = std::make_unique<QObject>();
        QObject::connect(application, &QCoreApplication::aboutToQuit, m_quitContext.get(), [this] {
            if (!finishPendingWork(kFinishOnQuitLimit)) {
                zembrix::printError(
                    QStringLiteral("The database did not finish its work in time; the last change may be lost"));
            }
        });
    }
}

SQLiteDataProvider::~SQLiteDataProvider() = default;

bool SQLiteDataProvider::finishPendingWork(std::chrono::milliseconds limit) { return m_worker.waitUntilIdle(limit); }

SQLite::Database& SQLiteDataProvider::database() {
    if (!m_connection) m_connection = initDB();
    return *m_connection;
}

QString SQLiteDataProvider::dbPath() {
    QString directory;
    try {
        directory = m_options.directory();
    } catch (const std::exception& error) {
        throw SettingsError(
            QStringLiteral("No directory for the database: %1").arg(QString::fromLocal8Bit(error.what())));
    }
    if (directory.isEmpty()) throw SettingsError(QStringLiteral("No directory for the database"));
    if (!QDir().mkpath(directory)) {
        throw SettingsError(
            QStringLiteral("Cannot create the directory %1 for the database").arg(QDir::toNativeSeparators(directory)));
    }
    const QString path = QDir::toNativeSeparators(QDir(directory).filePath(QString::fromLatin1(kFileName)));
    if (m_options.log) m_options.log(QStringLiteral("Using DB Path: ") + path);
    return path;
}

std::unique_ptr<SQLite::Database> SQLiteDataProvider::initDB() {
    const QString path = dbPath();
    try {
        // Only the worker uses the connection: it needs no locking of its own.
        auto db = std::make_unique<SQLite::Database>(
            path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
            static_cast<int>(m_options.busyTimeout.count()));
        db->exec("PRAGMA foreign_keys = ON");  // a result's items go with it
        int version = db->execAndGet("PRAGMA user_version").getInt();
        if (version == 0) {
            version = upgrade(*db);
        } else if (version < kSchemaVersion) {
            // The settings are usable as they are: a file that cannot gain the history now
            // (read-only, full, locked) still serves them, and a history request tries again.
            try {
                version = upgrade(*db);
            } catch (const std::exception& error) {
                if (m_options.log) {
                    m_options.log(QStringLiteral("Cannot add the history to %1 now: %2")
                                      .arg(path, QString::fromUtf8(error.what())));
                }
            }
        }
        m_fileVersion = version;
        if (m_options.prepareConnection) m_options.prepareConnection(*db);
        return db;
    } catch (const std::exception& error) {
        // The connection closes as `db` goes; nothing is held, so the next request opens again.
        throw SettingsError(
            QStringLiteral("Cannot open the database %1: %2").arg(path, QString::fromUtf8(error.what())));
    }
}

int SQLiteDataProvider::upgrade(SQLite::Database& db) {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::EXCLUSIVE);
    // Read again under the lock: another process may have upgraded the file between
    // the first read and the transaction.
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    if (version >= kSchemaVersion) return version;  // nothing to do; the transaction ends unchanged
    if (version == 0) db.exec(kCreateSettingsTable);
    db.exec(kCreateResultsTable);
    db.exec(kCreateResultItemsTable);
    db.exec(kCreateResultsIndex);
    db.exec(kCreateResultsByTimeIndex);
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    transaction.commit();
    return kSchemaVersion;
}

UserDataStore::UserDataStore() = default;

// The provider's worker finishes the writes already asked for before it goes.
UserDataStore::~UserDataStore() = default;

void UserDataStore::getSettings(const QString& key, SettingType type, QObject* context,
                                std::function<void(SettingRead)> done) {
    provider().getSettings(key, type, context, std::move(done));
}

void UserDataStore::setSettings(const QString& key, const SettingValue& value, QObject* context,
                                std::function<void(std::optional<QString>)> done) {
    provider().setSettings(key, value, context, std::move(done));
}

void UserDataStore::saveResults(std::vector<HistoryRecord> records, QObject* context,
                                std::function<void(SaveOutcome)> done) {
    provider().saveResults(std::move(records), context, std::move(done));
}

void UserDataStore::readHistory(HistoryQuery query, QObject* context, std::function<void(HistoryRead)> done) {
    provider().readHistory(std::move(query), context, std::move(done));
}

void UserDataStore::readResult(std::int64_t id, QObject* context,
                               std::function<void(std::optional<HistoryRecord>, std::optional<QString>)> done) {
    provider().readResult(id, context, std::move(done));
}

void UserDataStore::deleteResult(std::int64_t id, QObject* context, std::function<void(std::optional<QString>)> done) {
    provider().deleteResult(id, context, std::move(done));
}

void UserDataStore::deleteAll(TestKind test, QObject* context, std::function<void(std::optional<QString>)> done) {
    provider().deleteAll(test, context, std::move(done));
}

SQLiteDataProvider& UserDataStore::provider() {
    if (!m_provider) {
        m_provider = std::make_unique<SQLiteDataProvider>(SQLiteDataProvider::Options{
            [] { return zembrix::applicationDataDirectory(); },
            [](const QString& line) { zembrix::printLine(line); },
        });
    }
    return *m_provider;
}

}  // namespace quib
