/*
 * Turns a run's report times into CSV text and suggests a dated name for the file.
 */
#include "app/pages/polling/report_csv.h"

#include "app/ui/file_export.h"

namespace quib::polling {

QString reportCsvFileName(const QDate& date, int rateHz) {
    return QStringLiteral("quib-polling-%1-%2Hz.csv").arg(date.toString(Qt::ISODate)).arg(rateHz);
}

QByteArray reportCsv(std::span<const std::int64_t> timesUs, const QString& source) {
    // The source is the same in every row, so its field is built once.
    const QByteArray sourceField = ui::csvField(source);
    QByteArray csv("index,time_us,interval_us,source\n");
    // This size is only an estimate; longer rows still fit, because appending grows the array.
    csv.reserve(csv.size() + static_cast<qsizetype>(timesUs.size()) * (24 + sourceField.size()));
    for (std::size_t i = 0; i < timesUs.size(); ++i) {
        csv += QByteArray::number(static_cast<qulonglong>(i));
        csv += ',';
        csv += QByteArray::number(static_cast<qlonglong>(timesUs[i]));
        csv += ',';
        // Times 0, 1000 and 2010 give an empty field, 1000 and 1010.
        if (i > 0) csv += QByteArray::number(static_cast<qlonglong>(timesUs[i] - timesUs[i - 1]));
        csv += ',';
        csv += sourceField;
        csv += '\n';
    }
    return csv;
}

}  // namespace quib::polling
