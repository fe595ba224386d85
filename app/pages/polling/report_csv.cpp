#include "app/pages/polling/report_csv.h"

#include <QDir>
#include <QSaveFile>

namespace quib::polling {
namespace {

// A field that holds a comma, a quote or a line break is quoted, its quotes doubled.
QByteArray csvField(const QString& text) {
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))
        field = '"' + field.replace("\"", "\"\"") + '"';
    return field;
}

}  // namespace

QString reportCsvFileName(const QDate& date, int rateHz) {
    return QStringLiteral("quib-polling-%1-%2Hz.csv").arg(date.toString(Qt::ISODate)).arg(rateHz);
}

QByteArray reportCsv(std::span<const std::int64_t> timesUs, const QString& source) {
    const QByteArray sourceField = csvField(source);
    QByteArray csv("index,time_us,interval_us,source\n");
    csv.reserve(csv.size() + static_cast<qsizetype>(timesUs.size()) * (24 + sourceField.size()));
    for (std::size_t i = 0; i < timesUs.size(); ++i) {
        csv += QByteArray::number(static_cast<qulonglong>(i));
        csv += ',';
        csv += QByteArray::number(static_cast<qlonglong>(timesUs[i]));
        csv += ',';
        if (i > 0) csv += QByteArray::number(static_cast<qlonglong>(timesUs[i] - timesUs[i - 1]));
        csv += ',';
        csv += sourceField;
        csv += '\n';
    }
    return csv;
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not save \u201c%1\u201d: %2").arg(shown, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Could not save \u201c%1\u201d: %2").arg(shown, reason);
    }
    if (!file.commit()) return QStringLiteral("Could not save \u201c%1\u201d: %2").arg(shown, file.errorString());
    return std::nullopt;
}

}  // namespace quib::polling
