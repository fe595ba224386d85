/*
 * Turns stored test results into the strings a history list shows and into CSV bytes for export.
 * Two styles of number run through it: figureText rounds to two decimals for reading, while
 * csvNumber keeps up to 15 significant digits. The settings and figures texts share namedList.
 * historyCsv reads the records twice, first to gather column names with addNames, then to look
 * each one up with valueNamed. Nothing here keeps state between calls, but the readable times
 * depend on the user's locale and time zone.
 */
#include "app/pages/history/history_text.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/ui/file_export.h"

namespace quib::history {
namespace {

const QString kSeparator = QStringLiteral(" \u00b7 ");

template <class Value, class Text>
QString namedList(const std::vector<std::pair<QString, Value>>& pairs, Text text) {
    QStringList parts;
    // Both texts go into one arg call, which fills the two places together, so a "%2" inside a
    // name is not taken for a placeholder.
    for (const auto& [name, value] : pairs) parts << QStringLiteral("%1: %2").arg(name, text(value));
    return parts.join(kSeparator);
}

// The names of a column group in the order the results first use them.
template <class Value>
void addNames(QStringList& names, const std::vector<std::pair<QString, Value>>& pairs) {
    for (const auto& pair : pairs)
        if (!names.contains(pair.first)) names << pair.first;
}

// The first pair wins when a name occurs twice. The pointer refers into the given vector and holds
// only while that vector lives unchanged; null tells historyCsv to leave the cell empty.
template <class Value>
const Value* valueNamed(const std::vector<std::pair<QString, Value>>& pairs, const QString& name) {
    const auto found =
        std::find_if(pairs.begin(), pairs.end(), [&name](const auto& pair) { return pair.first == name; });
    return found == pairs.end() ? nullptr : &found->second;
}

// A number for a CSV cell: every digit that matters, no grouping.
QByteArray csvNumber(double value) { return QByteArray::number(value, 'g', 15); }

}  // namespace

QString allSubjectsLabel(TestKind test) {
    switch (test) {
        case TestKind::latency:
            return QStringLiteral("All variants");
        case TestKind::polling:
            return QStringLiteral("All devices");
        case TestKind::memory:
            return QStringLiteral("All difficulties");
        case TestKind::precision:
            return {};
    }
    return {};
}

QString whenText(std::int64_t finishedAtMs) {
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(finishedAtMs).toLocalTime(), QLocale::ShortFormat);
}

QString dateText(std::int64_t finishedAtMs) {
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(finishedAtMs).toLocalTime().date(), QLocale::ShortFormat);
}

QString figureText(double value) {
    // Without this, NaN and infinity would reach the two-decimal branch and read "nan" or "inf".
    if (!std::isfinite(value)) return QStringLiteral("\u2013");
    // Under 1e15 a whole double fits a qint64 exactly. Larger whole values take the branch below,
    // where their zero decimals are trimmed.
    if (value == std::round(value) && std::abs(value) < 1e15) return QString::number(static_cast<qint64>(value));
    // The point stops the trimming of zeros: 99.999 rounds to "100.00", loses its decimals, then
    // its point, and ends as "100".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    // -0.001 rounds to "-0.00", is trimmed to "-0" and loses its sign here.
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString settingsText(const HistoryRecord& record) {
    return namedList(record.settings, [](const QString& value) { return value; });
}

QString figuresText(const HistoryRecord& record) { return namedList(record.figures, figureText); }

QString itemsText(const HistoryRecord& record) {
    if (record.items.empty()) return QStringLiteral("No per-trial values");
    QStringList lines;
    // At least one column, so values recorded without column names still get a line, named
    // "Values".
    const int columns = std::max(1, static_cast<int>(record.itemColumns.size()));
    for (int column = 0; column < columns; ++column) {
        QStringList values;
        int shown = 0;
        for (const auto& row : record.items) {
            if (shown == kMaxShownItems) break;
            const auto index = static_cast<std::size_t>(column);
            // A row shorter than the column list gets a dash, so a trial keeps the same position
            // in each line.
            values << (index < row.size() ? figureText(row[index]) : QStringLiteral("\u2013"));
            ++shown;
        }
        QString line = values.join(QStringLiteral(", "));
        const int more = static_cast<int>(record.items.size()) - shown;
        if (more > 0) line += QStringLiteral(" \u2026 and %1 more").arg(more);
        const QString name = column < record.itemColumns.size() ? record.itemColumns[column] : QStringLiteral("Values");
        lines << QStringLiteral("%1: %2").arg(name, line);
    }
    return lines.join(u'\n');
}

QString rowTitle(const HistoryRecord& record) {
    QStringList parts{whenText(record.finishedAtMs)};
    if (!record.subject.isEmpty()) parts << record.subject;
    parts << formatHeadline(record.test, record.headline);
    return parts.join(kSeparator);
}

QString historyCsvFileName(TestKind test, const QDate& date) {
    return QStringLiteral("quib-history-%1-%2.csv").arg(testKindKey(test), date.toString(Qt::ISODate));
}

QByteArray historyCsv(TestKind test, const std::vector<HistoryRecord>& records) {
    QStringList settingNames;
    QStringList figureNames;
    QStringList itemColumns;
    for (const HistoryRecord& record : records) {
        addNames(settingNames, record.settings);
        addNames(figureNames, record.figures);
        // The per-trial column names come from the first record that has some; later records with
        // other names do not change the header.
        if (itemColumns.isEmpty()) itemColumns = record.itemColumns;
    }
    const Headline headline = headlineOf(test);
    const QString headlineName =
        headline.unit.isEmpty() ? headline.name : QStringLiteral("%1 (%2)").arg(headline.name, headline.unit);

    QList<QByteArray> header{"time", "subject", ui::csvField(headlineName)};
    for (const QString& name : settingNames + figureNames) header << ui::csvField(name);
    header << ui::csvField(itemColumns.isEmpty()
                               ? QStringLiteral("values")
                               : QStringLiteral("values: ") + itemColumns.join(QStringLiteral(" / ")));
    QByteArray csv = header.join(',') + '\n';
    for (const HistoryRecord& record : records) {
        QList<QByteArray> row{
            QDateTime::fromMSecsSinceEpoch(record.finishedAtMs, Qt::UTC).toString(Qt::ISODate).toUtf8(),
            ui::csvField(record.subject), csvNumber(record.headline)};
        for (const QString& name : settingNames) {
            const QString* value = valueNamed(record.settings, name);
            // A record without this setting gets an empty cell; skipping it would shift the later
            // cells under the wrong names.
            row << (value ? ui::csvField(*value) : QByteArray());
        }
        for (const QString& name : figureNames) {
            const double* value = valueNamed(record.figures, name);
            row << (value ? csvNumber(*value) : QByteArray());
        }
        QList<QByteArray> items;
        for (const auto& item : record.items) {
            QList<QByteArray> values;
            for (const double value : item) values << csvNumber(value);
            items << values.join(" / ");
        }
        // Numbers and these separators contain no comma, quote or line break, so this cell goes in
        // without csvField.
        row << items.join("; ");
        csv += row.join(',') + '\n';
    }
    return csv;
}

}  // namespace quib::history
