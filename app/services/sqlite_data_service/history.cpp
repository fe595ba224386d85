// The result history: saving finished results with the past they are compared with,
// reading a test's history, deleting.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/services/sqlite_data_service/base.h"
#include "app/services/sqlite_data_service/settings_error.h"
#include "zembrix/clipped_text.h"

namespace quib {
namespace {

using Provider = SQLiteDataProvider;

// The limit applies only to the recent headlines; the count and the best value in pastOf cover all
// stored results of the same test and subject.
constexpr int kRecentCount = 10;  // the past results a new one is compared with

// ---- Failures ----

// What a failed statement means for the user, with SQLite's own words after it.
QString readableDatabaseError(const std::exception& error) {
    const QString detail = QString::fromUtf8(error.what());
    const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&error);
    // SQLite's extended codes keep the primary code in their low byte: SQLITE_IOERR_READ is 266,
    // and 266 & 0xff is 10, which is SQLITE_IOERR. An exception that does not come from SQLite
    // gets -1, which matches no case and ends in the general text.
    switch (sqlite != nullptr ? sqlite->getErrorCode() & 0xff : -1) {
        case SQLITE_FULL:
            return QStringLiteral("There is no room left for quib.db (%1)").arg(detail);
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return QStringLiteral("quib.db cannot be written (%1)").arg(detail);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("quib.db is in use by another program (%1)").arg(detail);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return QStringLiteral("quib.db is damaged (%1)").arg(detail);
        case SQLITE_IOERR:
            return QStringLiteral("quib.db could not be read or written (%1)").arg(detail);
        default:
            return QStringLiteral("History database error: %1").arg(detail);
    }
}

// The text of whatever a request threw (inside a catch block only).
QString failureText() {
    return handledFailureText(readableDatabaseError, QStringLiteral("History database error: an unknown failure"));
}

// ---- Encoding ----

std::string json(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString(); }

// JSON has no NaN or infinity: they are stored as null and read back as NaN.
QJsonValue number(double value) { return std::isfinite(value) ? QJsonValue(value) : QJsonValue(); }

double numberOf(const QJsonValue& value) {
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

// Writes each setting as a two-element array, such as [["a","1"],["b","2"]], rather than as an
// object's member: this keeps the order of the settings and any repeated name. decodeSettings
// expects exactly this shape.
std::string encodeSettings(const HistoryRecord& record) {
    QJsonArray array;
    for (const auto& [name, text] : record.settings) array.append(QJsonArray{name, text});
    return json(array);
}

// Has the same pair shape as encodeSettings, but with a number or null in second place: a figure
// that is NaN keeps its name and is stored as ["a",null].
std::string encodeFigures(const HistoryRecord& record) {
    QJsonArray array;
    for (const auto& [name, value] : record.figures) array.append(QJsonArray{name, number(value)});
    return json(array);
}

// The values have no names of their own and belong to the item columns by position. A null
// therefore holds the place of a NaN: 1.5, NaN, 3 is stored as [1.5,null,3], and the 3 still falls
// under the third column.
std::string encodeItem(const std::vector<double>& values) {
    QJsonArray array;
    for (double value : values) array.append(number(value));
    return json(array);
}

// ---- Decoding, bounded ----

QString boundedText(const QString& text) { return zembrix::clippedText(text, Provider::kMaxTextChars); }

QString textOf(const SQLite::Column& column) {
    // The text is asked for before its byte count, so that the count is that of the UTF-8 form
    // just returned.
    const char* text = column.getText();
    return QString::fromUtf8(text, column.getBytes());
}

// The column's JSON array, or an empty one when it is null (the statement gives a text
// over its limit as null) or not an array.
QJsonArray jsonArray(const SQLite::Column& column) {
    if (column.isNull()) return {};
    const char* text = column.getText();
    // fromRawData does not copy: the bytes belong to the statement and last only until it is
    // stepped or reset. That is enough here, because parsing is finished before the function
    // returns. A text that does not parse gives a null document, and so an empty array below.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text, column.getBytes()));
    return document.isArray() ? document.array() : QJsonArray();
}

std::vector<std::pair<QString, QString>> decodeSettings(const QJsonArray& array) {
    std::vector<std::pair<QString, QString>> settings;
    for (const QJsonValue& entry : array) {
        // The limit counts the entries kept, not those looked at, so malformed entries skipped
        // below do not use it up.
        if (static_cast<qsizetype>(settings.size()) == Provider::kMaxNamedValues) break;
        const QJsonArray pair = entry.toArray();
        // An entry that is not an array has become an empty one through toArray(), so the size
        // check drops it too. One bad entry costs only itself, not the settings around it.
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) continue;
        settings.emplace_back(boundedText(pair[0].toString()), boundedText(pair[1].toString()));
    }
    return settings;
}

std::vector<std::pair<QString, double>> decodeFigures(const QJsonArray& array) {
    std::vector<std::pair<QString, double>> figures;
    for (const QJsonValue& entry : array) {
        if (static_cast<qsizetype>(figures.size()) == Provider::kMaxNamedValues) break;
        const QJsonArray pair = entry.toArray();
        // Only the name has to be valid. A second element that is null or not a number keeps the
        // figure, with NaN as its value.
        if (pair.size() != 2 || !pair[0].isString()) continue;
        figures.emplace_back(boundedText(pair[0].toString()), numberOf(pair[1]));
    }
    return figures;
}

// The column names; none when one of them is not a text (the items cannot be told apart then).
QStringList decodeColumns(const QJsonArray& array) {
    QStringList columns;
    for (const QJsonValue& entry : array) {
        // Dropping just the bad name would move every later name one place to the left, over the
        // wrong values. With no columns at all, ItemReader::read leaves the record without items.
        if (!entry.isString()) return {};
        if (columns.size() == Provider::kMaxItemColumns) break;
        columns << boundedText(entry.toString());
    }
    return columns;
}

// One value per column whatever the stored row holds: NaN for the missing ones.
std::vector<double> decodeItem(const QJsonArray& array, qsizetype columns) {
    std::vector<double> values(static_cast<std::size_t>(columns), std::numeric_limits<double>::quiet_NaN());
    // The shorter of the two lengths decides: with 3 columns, a stored [1.5] gives 1.5, NaN, NaN,
    // and a stored row of 5 values loses its last two.
    for (qsizetype i = 0; i < std::min(columns, array.size()); ++i) values[i] = numberOf(array[i]);
    return values;
}

// ---- Statements ----

// A text column as the reader may take it: cut to the longest a record keeps.
std::string clippedColumn(const char* name) {
    // The name goes into the SQL as it is, so it must be a column name fixed in the code, never a
    // value from outside. The cut is made by SQLite, which keeps an overlong text from being
    // copied out whole; substr counts from 1.
    return "substr(" + std::string(name) + ", 1, " + std::to_string(Provider::kMaxTextChars) + ")";
}

// A JSON column, or null when it is longer than a reader takes.
std::string boundedJsonColumn(const char* name, qsizetype maxChars) {
    // A CASE without ELSE yields null, which jsonArray reads as an empty array. An overlong JSON
    // text is dropped whole because a cut one would no longer parse.
    return "CASE WHEN length(" + std::string(name) + ") <= " + std::to_string(maxChars) + " THEN " + name + " END";
}

// RecordDecoder reads these columns by number, 0 for id to 7 for item_columns, so a change of
// order here must be made there too. The condition is pasted in as SQL, and its values are left as
// ? for the caller to bind. The id settles the order of results that finished in the same
// millisecond. The ordering comes last, so a caller can append a LIMIT.
std::string selectRecords(const char* where) {
    return "SELECT id, test, finished_at, " + clippedColumn("subject") + ", headline, " +
           boundedJsonColumn("settings", Provider::kMaxListJsonChars) + ", " +
           boundedJsonColumn("figures", Provider::kMaxListJsonChars) + ", " +
           boundedJsonColumn("item_columns", Provider::kMaxListJsonChars) + " FROM Results WHERE " + where +
           " ORDER BY finished_at DESC, id DESC";
}

// Decodes the records on the rows of selectRecords, without their items. Results of a
// test mostly share their settings and always their item columns: a text like the one
// before is not parsed again.
class RecordDecoder {
public:
    // The statement must stand on a row, that is, after executeStep() returned true. The test
    // comes from the caller, who already knows it from the query or from column 1. Without
    // withColumns the record's itemColumns stay empty, and ItemReader would then read no items for
    // it.
    HistoryRecord decode(SQLite::Statement& select, TestKind test, bool withColumns) {
        HistoryRecord record;
        record.id = select.getColumn(0).getInt64();
        record.test = test;
        record.finishedAtMs = select.getColumn(2).getInt64();
        record.subject = textOf(select.getColumn(3));
        record.headline = select.getColumn(4).getDouble();
        record.settings = m_settings.decode(select.getColumn(5), decodeSettings);
        record.figures = decodeFigures(jsonArray(select.getColumn(6)));
        if (withColumns) record.itemColumns = m_columns.decode(select.getColumn(7), decodeColumns);
        return record;
    }

private:
    // Remembers one decoded text and its value. Rows with the texts A, A, B, A are parsed three
    // times: only a direct repeat is saved, which suits rows that seldom change from one to the
    // next.
    template <typename Value>
    class LastOne {
    public:
        Value decode(const SQLite::Column& column, Value (*decoder)(const QJsonArray&)) {
            const QByteArray text = column.isNull() ? QByteArray() : QByteArray(column.getText(), column.getBytes());
            // The check of m_value matters on the first row: a null column gives an empty text,
            // equal to the initial m_text, although nothing has been decoded yet.
            if (!m_value || text != m_text) {
                m_value = decoder(jsonArray(column));
                m_text = text;
            }
            return *m_value;
        }

    private:
        QByteArray m_text;
        std::optional<Value> m_value;
    };

    LastOne<std::vector<std::pair<QString, QString>>> m_settings;
    LastOne<QStringList> m_columns;
};

// Reads the record's items (at most kMaxItems), one value per item column.
class ItemReader {
public:
    // The statement is prepared once and run again for each record, so one reader serves a whole
    // history read. The order by position restores the order in which insertRecord wrote the
    // items.
    explicit ItemReader(SQLite::Database& db)
        : m_select(db, "SELECT " + boundedJsonColumn("item_values", Provider::kMaxItemJsonChars) +
                           " FROM ResultItems WHERE result_id = ? ORDER BY position LIMIT " +
                           std::to_string(Provider::kMaxItems)) {}

    void read(HistoryRecord& record) {
        record.items.clear();
        if (record.itemColumns.isEmpty()) return;  // nothing to name the values by
        // SQLite accepts new bindings only on a statement that has been reset, and the previous
        // record's run has left this one stepped.
        m_select.reset();
        m_select.bind(1, static_cast<std::int64_t>(record.id));
        while (m_select.executeStep()) {
            // A row whose JSON is null or unreadable still gives an item, made of NaN alone, so
            // the items after it keep their places in the list.
            record.items.push_back(decodeItem(jsonArray(m_select.getColumn(0)), record.itemColumns.size()));
        }
    }

private:
    SQLite::Statement m_select;
};

// Must run before the record itself is inserted, otherwise the new result would be counted in its
// own past and could be its own best. The past is limited to the same test and exactly the same
// subject.
PastResults pastOf(SQLite::Database& db, const HistoryRecord& record) {
    const std::string test = testKindKey(record.test).toStdString();
    const std::string subject = record.subject.toStdString();
    PastResults past;
    SQLite::Statement summary(db,
                              "SELECT count(*), min(headline), max(headline) FROM Results "
                              "WHERE test = ? AND subject = ?");
    summary.bind(1, test);
    summary.bind(2, subject);
    // An aggregate without GROUP BY yields exactly one row even when nothing matches, so the
    // result of the step needs no check.
    summary.executeStep();
    past.count = summary.getColumn(0).getInt();
    // With no rows min and max are null, which would read as 0; returning here leaves best as
    // PastResults sets it up.
    if (past.count == 0) return past;
    // Column 1 is the minimum and column 2 the maximum. For stored headlines 12, 9 and 15 the best
    // is 9 where lower is better, and 15 otherwise.
    past.best = summary.getColumn(headlineOf(record.test).lowerIsBetter ? 1 : 2).getDouble();
    SQLite::Statement recent(db,
                             "SELECT headline FROM Results WHERE test = ? AND subject = ? "
                             "ORDER BY finished_at DESC, id DESC LIMIT " +
                                 std::to_string(kRecentCount));
    recent.bind(1, test);
    recent.bind(2, subject);
    while (recent.executeStep()) past.recent.push_back(recent.getColumn(0).getDouble());
    return past;
}

std::int64_t insertRecord(SQLite::Database& db, const HistoryRecord& record) {
    // The headline is what pastOf ranks results by. SQLite stores a bound NaN as null, and an
    // infinity would stay the minimum or maximum of every later comparison. The throw also undoes
    // the records stored before this one in the same call, since storeResults then never commits.
    if (!std::isfinite(record.headline)) {
        throw SettingsError(QStringLiteral("The %1 result has no %2 to store")
                                .arg(testKindTitle(record.test), headlineOf(record.test).name.toLower()));
    }
    SQLite::Statement insert(db,
                             "INSERT INTO Results (test, finished_at, subject, headline, settings, figures, "
                             "item_columns, item_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, testKindKey(record.test).toStdString());
    insert.bind(2, static_cast<std::int64_t>(record.finishedAtMs));
    insert.bind(3, record.subject.toStdString());
    insert.bind(4, record.headline);
    insert.bind(5, encodeSettings(record));
    insert.bind(6, encodeFigures(record));
    insert.bind(
        7, QJsonDocument(QJsonArray::fromStringList(record.itemColumns)).toJson(QJsonDocument::Compact).toStdString());
    insert.bind(8, static_cast<std::int64_t>(record.items.size()));
    insert.exec();
    // Has to be read before the items are inserted, because those inserts can replace the
    // connection's last row id.
    const std::int64_t id = db.getLastInsertRowid();

    SQLite::Statement item(db, "INSERT INTO ResultItems (result_id, position, item_values) VALUES (?, ?, ?)");
    for (std::size_t position = 0; position < record.items.size(); ++position) {
        // One prepared statement writes all items; it must be reset after each run before it takes
        // the next bindings.
        item.reset();
        item.bind(1, id);
        item.bind(2, static_cast<std::int64_t>(position));
        item.bind(3, encodeItem(record.items[position]));
        item.exec();
    }
    return id;
}

}  // namespace

// ---- Worker side ----

SQLite::Database& SQLiteDataProvider::historyDatabase() {
    // Each worker function of the history gets its connection here, so none of them touches the
    // tables before the version checks below have passed. Settings requests call database()
    // directly and do not depend on these checks.
    SQLite::Database& db = database();
    if (m_fileVersion < kSchemaVersion) {
        try {
            // The new version is remembered, so later calls skip the upgrade. If upgrade throws,
            // the assignment does not happen and the next history request tries again.
            m_fileVersion = upgrade(db);
        } catch (const std::exception& error) {
            throw SettingsError(
                QStringLiteral("The history could not be added to quib.db: %1").arg(readableDatabaseError(error)));
        }
    }
    if (m_fileVersion > kSchemaVersion) {
        throw SettingsError(QStringLiteral("quib.db was written by a newer version of QUIB (database version %1; this "
                                           "version knows %2). The results stored in it are left as they are; a "
                                           "newer QUIB shows them.")
                                .arg(m_fileVersion)
                                .arg(kSchemaVersion));
    }
    return db;
}

// Stores all records or none: an exception on the way leaves the transaction uncommitted, and its
// destructor rolls it back. On success, past and ids have one entry per record, in the order of
// the records.
SaveOutcome SQLiteDataProvider::storeResults(const std::vector<HistoryRecord>& records) {
    SQLite::Database& db = historyDatabase();
    SaveOutcome outcome;
    // Immediate: the past read for a record is the past it is stored after, whatever
    // another quib writes meanwhile.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    for (const HistoryRecord& record : records) {
        // The past is read before the insert, record by record. Two records of the same test and
        // subject in one call therefore see each other: with an empty history the first gets a
        // count of 0 and the second a count of 1.
        outcome.past.push_back(pastOf(db, record));
        outcome.ids.push_back(insertRecord(db, record));
    }
    transaction.commit();
    return outcome;
}

// Returns the newest records of one test, at most kMaxRecordsPerRead, together with the subjects
// to choose from. A missing query.subject means every subject, while an empty one means only the
// results stored with an empty subject.
HistoryRead SQLiteDataProvider::readStoredHistory(const HistoryQuery& query) {
    SQLite::Database& db = historyDatabase();
    const std::string test = testKindKey(query.test).toStdString();
    HistoryRead read;
    // One read transaction: the records and the subjects agree.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::DEFERRED);
    {
        SQLite::Statement select(db, selectRecords(query.subject ? "test = ? AND subject = ?" : "test = ?") +
                                         " LIMIT " + std::to_string(kMaxRecordsPerRead));
        select.bind(1, test);
        // The second parameter exists only in the condition with the subject, so this test must
        // agree with the one that chose the condition.
        if (query.subject) select.bind(2, query.subject->toStdString());
        std::optional<ItemReader> items;
        // The item statement is prepared only when items are wanted. It runs on the same
        // connection while select is still on its row, which SQLite allows for separate
        // statements.
        if (query.withItems) items.emplace(db);
        RecordDecoder decoder;
        while (select.executeStep()) {
            read.records.push_back(decoder.decode(select, query.test, query.withItems));
            if (items) items->read(read.records.back());
        }
    }
    {
        // The subjects come from all results of the test, regardless of query.subject and of the
        // record limit, so a subject may be listed without a record in this read. Subjects that
        // differ only after the cut appear once, because DISTINCT works on the cut text.
        SQLite::Statement subjects(
            db, "SELECT DISTINCT " + clippedColumn("subject") + " FROM Results WHERE test = ? AND subject <> ''");
        subjects.bind(1, test);
        while (subjects.executeStep()) read.subjects.push_back(textOf(subjects.getColumn(0)));
        // QString's own order compares character codes, so capital letters sort before small ones.
        std::sort(read.subjects.begin(), read.subjects.end());
    }
    transaction.commit();
    return read;
}

// Gives no value when the id is not stored or its test is unknown, and throws on a database
// failure; readResult turns both into a text. The early returns leave the transaction to its
// destructor, which has nothing to undo as nothing was written.
std::optional<HistoryRecord> SQLiteDataProvider::readStoredResult(std::int64_t id) {
    SQLite::Database& db = historyDatabase();
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::DEFERRED);
    SQLite::Statement select(db, selectRecords("id = ?"));
    select.bind(1, id);
    if (!select.executeStep()) return std::nullopt;
    // A row whose test this version does not know is not one of its results.
    const auto test = testKindFromKey(QString::fromStdString(select.getColumn(1).getString()));
    if (!test) return std::nullopt;
    // The columns are always decoded here, because ItemReader needs them to size and name the
    // values.
    HistoryRecord record = RecordDecoder().decode(select, *test, true);
    ItemReader(db).read(record);
    transaction.commit();
    return record;
}

// The condition becomes part of the SQL, so callers pass fixed text and supply the values through
// bind, which is called before this function returns. Matching no row is not an error: deleting an
// id that is already gone succeeds.
void SQLiteDataProvider::removeResults(const char* where, const std::function<void(SQLite::Statement&)>& bind) {
    SQLite::Database& db = historyDatabase();
    // The items go with their results (ON DELETE CASCADE), in the statement's own transaction.
    SQLite::Statement remove(db, std::string("DELETE FROM Results WHERE ") + where);
    bind(remove);
    remove.exec();
}

// ---- Requests ----

void SQLiteDataProvider::saveResults(std::vector<HistoryRecord> records, QObject* context,
                                     std::function<void(SaveOutcome)> done) {
    auto finish = zembrix::guardedByContext<SaveOutcome>(context, std::move(done));
    // The task uses this provider when the worker gets to it, so the provider must outlive its
    // queued tasks. No exception may leave the task; each one becomes the error text of the
    // outcome.
    m_worker.post([this, records = std::move(records), finish = std::move(finish)] {
        SaveOutcome outcome;
        try {
            outcome = storeResults(records);
        } catch (...) {
            // The outcome is replaced as a whole: a failed save reports no ids and no past,
            // matching the rollback in storeResults.
            outcome = SaveOutcome{failureText(), {}, {}};
        }
        // The lambda is mutable so that the outcome can be moved into the callback instead of
        // copied; the other requests that return records do the same.
        m_ui.post([finish, outcome = std::move(outcome)]() mutable { finish(std::move(outcome)); });
    });
}

void SQLiteDataProvider::readHistory(HistoryQuery query, QObject* context, std::function<void(HistoryRead)> done) {
    auto finish = zembrix::guardedByContext<HistoryRead>(context, std::move(done));
    m_worker.post([this, query = std::move(query), finish = std::move(finish)] {
        HistoryRead read;
        try {
            read = readStoredHistory(query);
        } catch (...) {
            // A failure carries neither records nor subjects, so the caller never shows half a
            // read.
            read = HistoryRead{failureText(), {}, {}};
        }
        m_ui.post([finish, read = std::move(read)]() mutable { finish(std::move(read)); });
    });
}

void SQLiteDataProvider::readResult(std::int64_t id, QObject* context,
                                    std::function<void(std::optional<HistoryRecord>, std::optional<QString>)> done) {
    auto finish =
        zembrix::guardedByContext<std::optional<HistoryRecord>, std::optional<QString>>(context, std::move(done));
    m_worker.post([this, id, finish = std::move(finish)] {
        std::optional<HistoryRecord> record;
        std::optional<QString> failure;
        try {
            record = readStoredResult(id);
            // A missing result is reported as a failure, so the callback gets either a record or
            // an error text, never both and never neither.
            if (!record) failure = QStringLiteral("The result was not found in the history");
        } catch (...) {
            failure = failureText();
        }
        m_ui.post([finish, record = std::move(record), failure]() mutable { finish(std::move(record), failure); });
    });
}

void SQLiteDataProvider::deleteResult(std::int64_t id, QObject* context,
                                      std::function<void(std::optional<QString>)> done) {
    auto finish = zembrix::guardedByContext<std::optional<QString>>(context, std::move(done));
    m_worker.post([this, id, finish = std::move(finish)] {
        std::optional<QString> failure;
        try {
            // The id is captured by value twice: once for the task, which runs after deleteResult
            // has returned, and once for the binding.
            removeResults("id = ?", [id](SQLite::Statement& remove) { remove.bind(1, id); });
        } catch (...) {
            failure = failureText();
        }
        m_ui.post([finish, failure] { finish(failure); });
    });
}

void SQLiteDataProvider::deleteAll(TestKind test, QObject* context, std::function<void(std::optional<QString>)> done) {
    auto finish = zembrix::guardedByContext<std::optional<QString>>(context, std::move(done));
    m_worker.post([this, test, finish = std::move(finish)] {
        std::optional<QString> failure;
        try {
            const std::string key = testKindKey(test).toStdString();
            // Capturing key by reference is enough, because removeResults calls the binder and
            // runs the statement while key is still in scope.
            removeResults("test = ?", [&key](SQLite::Statement& remove) { remove.bind(1, key); });
        } catch (...) {
            failure = failureText();
        }
        m_ui.post([finish, failure] { finish(failure); });
    });
}

}  // namespace quib
