// Saves results into DIRECTORY/quib.db through the store's provider, one batch after
// another, until it is killed; prints "saved N" after each batch is stored. The store's
// kill test runs it and kills it at a random moment.
// Usage: history_writer DIRECTORY
#include <QCoreApplication>
#include <cstdio>
#include <optional>

#include "app/services/sqlite_data_service/base.h"
#include "tests/support/qt_wait.h"

namespace {

// Four records, as finished runs make them: a latency session of three variants with five
// reactions each, and a precision run with forty targets.
std::vector<quib::HistoryRecord> batch(int number) {
    std::vector<quib::HistoryRecord> records;
    for (const char* variant : {"Visual + Mouse", "Audio + Mouse", "Visual + Keyboard"}) {
        quib::HistoryRecord record;
        record.test = quib::TestKind::latency;
        record.finishedAtMs = 1'780'000'000'000 + number;
        record.subject = QString::fromLatin1(variant);
        record.headline = 200 + number % 50;
        record.settings = {{QStringLiteral("Variants"), record.subject}};
        record.figures = {{QStringLiteral("Best (ms)"), 180.0}};
        record.itemColumns = {QStringLiteral("Reaction (ms)")};
        for (int trial = 0; trial < 5; ++trial) record.items.push_back({190.0 + trial});
        records.push_back(record);
    }
    quib::HistoryRecord precision;
    precision.test = quib::TestKind::precision;
    precision.finishedAtMs = 1'780'000'000'000 + number;
    precision.headline = 87.5;
    precision.itemColumns = {QStringLiteral("Click (ms)"), QStringLiteral("Error (%)"), QStringLiteral("Hit")};
    for (int target = 0; target < 40; ++target) precision.items.push_back({400.0 + target, 12.5, 1.0});
    records.push_back(precision);
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_writer DIRECTORY\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QString directory = QString::fromLocal8Bit(argv[1]);
    quib::SQLiteDataProvider provider({[directory] { return directory; }, {}});
    for (int number = 1;; ++number) {
        std::optional<quib::SaveOutcome> outcome;
        provider.saveResults(batch(number), nullptr, [&](quib::SaveOutcome saved) { outcome = std::move(saved); });
        if (!quib::testing::processEventsUntil([&] { return outcome.has_value(); }, 30000)) return 1;
        if (outcome->error) {
            std::fprintf(stderr, "%s\n", outcome->error->toUtf8().constData());
            return 1;
        }
        std::printf("saved %d\n", number);
        std::fflush(stdout);
    }
}
