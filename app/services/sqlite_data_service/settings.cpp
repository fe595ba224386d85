// The typed read and the write of a setting.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "app/services/sqlite_data_service/base.h"
#include "app/services/sqlite_data_service/settings_error.h"
#include "zembrix/clipped_text.h"

namespace quib {
namespace {

// An error quotes a stored text in part: nothing bounds what another program stored.
constexpr qsizetype kQuotedChars = 40;

// Every value is stored as text; the reader names the type it wants.
SettingValue convertStoredText(const QString& key, const QString& text, SettingType type) {
    switch (type) {
        case SettingType::boolean:
            // Only the exact text "1" is true. Everything else, such as "0", "true" or an empty
            // text, reads as false without an error, unlike the number types below.
            return text == u"1";
        case SettingType::integer: {
            bool ok = false;
            // The whole text must be a decimal integer within 64 bits: "48000" is accepted, while
            // "0x10", "1.5" and an empty text are errors.
            const qlonglong number = text.toLongLong(&ok, 10);
            if (!ok) {
                throw SettingsError(QStringLiteral("The stored value \"%1\" of \"%2\" is not an integer")
                                        .arg(zembrix::clippedText(text, kQuotedChars), key));
            }
            return static_cast<std::int64_t>(number);
        }
        case SettingType::real: {
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (!ok) {
                throw SettingsError(QStringLiteral("The stored value \"%1\" of \"%2\" is not a number")
                                        .arg(zembrix::clippedText(text, kQuotedChars), key));
            }
            return number;
        }
        case SettingType::text:
            break;
    }
    return text;
}

// The counterpart of convertStoredText: what is written here must read back as the same value when
// the same type is asked for.
QString encode(const SettingValue& value) {
    struct Encoder {
        // std::monostate stands for a key that is not stored, which is an answer of a read and
        // nothing that can be written.
        QString operator()(std::monostate) const { throw SettingsError(QStringLiteral("No value to store")); }
        QString operator()(bool flag) const { return flag ? QStringLiteral("1") : QStringLiteral("0"); }
        QString operator()(std::int64_t number) const { return QString::number(number); }
        // 17 significant digits are enough for any double to read back exactly; 0.1 is stored as
        // 0.10000000000000001.
        QString operator()(double number) const { return QString::number(number, 'g', 17); }
        QString operator()(const QString& text) const { return text; }
    };
    return std::visit(Encoder{}, value);
}

QString databaseError(const std::exception& error) {
    return QStringLiteral("Settings database error: %1").arg(QString::fromUtf8(error.what()));
}

// The text of whatever a request threw (inside a catch block only).
QString failureText() {
    return handledFailureText(databaseError, QStringLiteral("Settings database error: an unknown failure"));
}

}  // namespace

SettingValue SQLiteDataProvider::readSetting(const QString& key, SettingType type) {
    SQLite::Database& db = database();
    try {
        SQLite::Statement select(db, "SELECT * FROM Settings WHERE name = ?");
        select.bind(1, key.toStdString());
        // A missing key is not an error: the caller gets std::monostate and can fall back to its
        // own default.
        if (!select.executeStep()) return std::monostate{};
        const SQLite::Column value = select.getColumn("value");
        // A null value is read as an empty text, which then gives false as a boolean, an empty
        // text as text and an error as a number.
        const QString text = value.isNull() ? QString() : QString::fromStdString(value.getString());
        return convertStoredText(key, text, type);
    } catch (const SettingsError&) {
        // SettingsError is itself a std::exception. Without this clause the next one would put
        // "Settings database error" before a conversion message already fit for the user.
        throw;
    } catch (const std::exception& error) {
        throw SettingsError(databaseError(error));
    }
}

void SQLiteDataProvider::writeSetting(const QString& key, const SettingValue& value) {
    // Encoding comes before the try block and before the database is used, so a missing value
    // fails with its own text and changes nothing.
    const std::string text = encode(value).toStdString();
    SQLite::Database& db = database();
    try {
        const std::string name = key.toStdString();
        SQLite::Statement update(db, "UPDATE Settings SET name = ?, value = ? WHERE name = ?");
        update.bind(1, name);
        update.bind(2, text);
        update.bind(3, name);
        // The update counts the rows it matched, even if the value was already the same. Zero
        // means the key is new and has to be inserted. This way the code does not rely on a unique
        // constraint on the name.
        if (update.exec() > 0) return;
        SQLite::Statement insert(db, "INSERT INTO Settings (name, value) VALUES (?, ?)");
        insert.bind(1, name);
        insert.bind(2, text);
        insert.exec();
    } catch (const std::exception& error) {
        throw SettingsError(databaseError(error));
    }
}

void SQLiteDataProvider::getSettings(const QString& key, SettingType type, QObject* context,
                                     std::function<void(SettingRead)> done) {
    auto finish = zembrix::guardedByContext<SettingRead>(context, std::move(done));
    m_worker.post([this, key, type, finish = std::move(finish)] {
        SettingRead read;
        try {
            // When this throws, read.value stays std::monostate, just as for a missing key; only
            // read.error tells the two apart.
            read.value = readSetting(key, type);
        } catch (...) {
            read.error = failureText();
        }
        m_ui.post([finish, read] { finish(read); });
    });
}

void SQLiteDataProvider::setSettings(const QString& key, const SettingValue& value, QObject* context,
                                     std::function<void(std::optional<QString>)> done) {
    auto finish = zembrix::guardedByContext<std::optional<QString>>(context, std::move(done));
    // The key and the value are copied into the task, because the caller's references may be gone
    // by the time the worker runs it.
    m_worker.post([this, key, value, finish = std::move(finish)] {
        std::optional<QString> failure;
        try {
            writeSetting(key, value);
        } catch (...) {
            failure = failureText();
        }
        m_ui.post([finish, failure] { finish(failure); });
    });
}

}  // namespace quib
