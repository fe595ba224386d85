#include "app/services/sqlite_data_service/base.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <stdexcept>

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
                zembrix::printError(QStringLiteral(
                    "The settings database did not finish its work in time; the last change may be lost"));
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
            QStringLiteral("No directory for the settings database: %1").arg(QString::fromLocal8Bit(error.what())));
    }
    if (directory.isEmpty()) throw SettingsError(QStringLiteral("No directory for the settings database"));
    if (!QDir().mkpath(directory)) {
        throw SettingsError(QStringLiteral("Cannot create the directory %1 for the settings database")
                                .arg(QDir::toNativeSeparators(directory)));
    }
    const QString path = QDir::toNativeSeparators(QDir(directory).filePath(QString::fromLatin1(kFileName)));
    if (m_options.log) m_options.log(QStringLiteral("Using DB Path: ") + path);
    return path;
}

std::unique_ptr<SQLite::Database> SQLiteDataProvider::initDB() {
    const QString path = dbPath();
    try {
        auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                     static_cast<int>(m_options.busyTimeout.count()));
        if (db->execAndGet("PRAGMA user_version").getInt() != kSchemaVersion) {
            SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::EXCLUSIVE);
            // Read again under the lock: another process may have set the file
            // up between the first read and the transaction.
            const int version = db->execAndGet("PRAGMA user_version").getInt();
            if (version == 0) {
                initDbV1(*db);
            }
            // Older versions would be upgraded here, newer ones are opened as they
            // are; neither needs any change to the one table today.
            db->exec("PRAGMA user_version = 1");
            transaction.commit();
        }
        return db;
    } catch (const std::exception& error) {
        // The connection closes as `db` goes; nothing is held, so the next request opens again.
        throw SettingsError(
            QStringLiteral("Cannot open the settings database %1: %2").arg(path, QString::fromUtf8(error.what())));
    }
}

void SQLiteDataProvider::initDbV1(SQLite::Database& db) { db.exec(kCreateSettingsTable); }

UserSettingsStore::UserSettingsStore() = default;

// The provider's worker finishes the writes already asked for before it goes.
UserSettingsStore::~UserSettingsStore() = default;

void UserSettingsStore::getSettings(const QString& key, SettingType type, QObject* context,
                                    std::function<void(SettingRead)> done) {
    provider().getSettings(key, type, context, std::move(done));
}

void UserSettingsStore::setSettings(const QString& key, const SettingValue& value, QObject* context,
                                    std::function<void(std::optional<QString>)> done) {
    provider().setSettings(key, value, context, std::move(done));
}

SQLiteDataProvider& UserSettingsStore::provider() {
    if (!m_provider) {
        m_provider = std::make_unique<SQLiteDataProvider>(SQLiteDataProvider::Options{
            [] { return zembrix::applicationDataDirectory(); },
            [](const QString& line) { zembrix::printLine(line); },
        });
    }
    return *m_provider;
}

}  // namespace quib
