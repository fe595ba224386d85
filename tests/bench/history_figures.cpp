// Prints the result history's figures at 10,000 results per test: the size of quib.db,
// how long reading one test's history takes without and with the per-trial values,
// and how long one save takes. The history is made as the tests make it: latency
// records of five reactions, precision records of 20 to 60 targets, memory records of
// one item per round, polling records of figures only.
// Usage: history_figures [RESULTS_PER_TEST] [DIRECTORY]   (a temporary directory by default;
// a DIRECTORY that holds a quib.db already is measured as it is, the saves added to it)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

#include "app/services/sqlite_data_service/base.h"

namespace {

using namespace quib;

constexpr std::int64_t kStartMs = 1'735'689'600'000;  // 2025-01-01 00:00 UTC
constexpr int kBatch = 500;                           // records per save while filling

const char* const kVariants[] = {"Visual + Mouse", "Audio + Mouse", "Visual + Keyboard", "Audio + Keyboard"};
const char* const kDevices[] = {"All devices", "Logitech G Pro Wireless", "Razer Viper 8K"};
const char* const kDifficulties[] = {"Easy", "Medium", "Hard"};

class Maker {
public:
    HistoryRecord make(TestKind test, int index) {
        HistoryRecord record;
        record.test = test;
        record.finishedAtMs = kStartMs + std::int64_t(index) * 3'600'000 + uniform(0, 600'000);
        switch (test) {
            case TestKind::latency: {
                record.subject = QString::fromLatin1(kVariants[index % 4]);
                record.settings = {{QStringLiteral("Variants"), record.subject},
                                   {QStringLiteral("Trials"), QStringLiteral("5")}};
                record.itemColumns = {QStringLiteral("Reaction (ms)")};
                double sum = 0;
                for (int trial = 0; trial < 5; ++trial) {
                    const double reaction = uniform(160, 320) + uniform(0, 999) / 1000.0;
                    record.items.push_back({reaction});
                    sum += reaction;
                }
                record.headline = sum / 5;
                record.figures = {{QStringLiteral("Best (ms)"), record.headline - uniform(5, 40)},
                                  {QStringLiteral("Spread (ms)"), uniform(500, 4000) / 100.0}};
                break;
            }
            case TestKind::polling:
                record.subject = QString::fromLatin1(kDevices[index % 3]);
                record.headline = 1000 + uniform(-30, 30);
                record.settings = {{QStringLiteral("Duration"), QStringLiteral("10 s")},
                                   {QStringLiteral("Mode"), QStringLiteral("Raw")}};
                record.figures = {{QStringLiteral("Reports"), double(uniform(9700, 10300))},
                                  {QStringLiteral("Mean interval (ms)"), 1000.0 / record.headline},
                                  {QStringLiteral("Median interval (ms)"), uniform(990, 1010) / 1000.0},
                                  {QStringLiteral("Standard deviation (ms)"), uniform(10, 90) / 1000.0},
                                  {QStringLiteral("Min interval (ms)"), uniform(500, 990) / 1000.0},
                                  {QStringLiteral("Max interval (ms)"), uniform(1010, 4000) / 1000.0}};
                break;
            case TestKind::precision: {
                const int targets = uniform(20, 60);
                record.settings = {{QStringLiteral("Duration"), QStringLiteral("30 s")},
                                   {QStringLiteral("Target size"), QStringLiteral("Medium")}};
                record.itemColumns = {QStringLiteral("Click (ms)"), QStringLiteral("Error (%)"), QStringLiteral("Hit")};
                int hits = 0;
                for (int target = 0; target < targets; ++target) {
                    const bool hit = uniform(0, 9) > 0;
                    hits += hit;
                    record.items.push_back({uniform(250, 900) + 0.5, uniform(0, 4000) / 100.0, hit ? 1.0 : 0.0});
                }
                record.headline = 100.0 * hits / targets;
                record.figures = {{QStringLiteral("Targets"), double(targets)}, {QStringLiteral("Hits"), double(hits)}};
                break;
            }
            case TestKind::memory: {
                record.subject = QString::fromLatin1(kDifficulties[index % 3]);
                const int level = uniform(3, 15);
                record.headline = level;
                record.settings = {{QStringLiteral("Difficulty"), record.subject}};
                record.itemColumns = {QStringLiteral("Level"), QStringLiteral("Time (ms)"), QStringLiteral("Correct")};
                for (int round = 1; round <= level; ++round) {
                    record.items.push_back({double(round), double(uniform(1500, 9000)), round < level ? 1.0 : 0.0});
                }
                record.figures = {{QStringLiteral("Rounds"), double(level)}};
                break;
            }
        }
        return record;
    }

private:
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    std::mt19937 m_random{2026};
};

double processCpuMs() { return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

// How long a request took: on the clock, and in CPU time of the process (the store's
// worker, while the UI thread waits), which other programs on a busy machine do not inflate.
struct Took {
    double wallMs = 0;
    double cpuMs = 0;
};

// Runs one request and waits for its answer.
template <typename Request>
Took timed(Request request) {
    QEventLoop loop;
    bool done = false;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuMs();
    request([&] {
        done = true;
        loop.quit();
    });
    if (!done) loop.exec();
    return {double(timer.nsecsElapsed()) / 1e6, processCpuMs() - cpuStart};
}

// The medians of the wall and the CPU times.
Took median(std::vector<Took> values) {
    const auto middle = [&](auto field) {
        std::vector<double> each;
        for (const Took& took : values) each.push_back(took.*field);
        std::sort(each.begin(), each.end());
        return each[each.size() / 2];
    };
    return {middle(&Took::wallMs), middle(&Took::cpuMs)};
}

void check(const std::optional<QString>& error) {
    if (!error) return;
    std::fprintf(stderr, "history_figures: %s\n", error->toUtf8().constData());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int perTest = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir temporary;
    const QString directory = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    const QString file = QDir(directory).filePath(QStringLiteral("quib.db"));
    // A file of a directory given is measured as it is; it is filled when it is not there.
    const bool fill = argc <= 2 || !QFileInfo::exists(file);
    SQLiteDataProvider provider({[directory] { return directory; }, {}});
    Maker maker;

    QElapsedTimer filling;
    filling.start();
    for (TestKind test : kAllTestKinds) {
        for (int first = 0; fill && first < perTest; first += kBatch) {
            std::vector<HistoryRecord> records;
            for (int index = first; index < std::min(perTest, first + kBatch); ++index) {
                records.push_back(maker.make(test, index));
            }
            timed([&](auto done) {
                provider.saveResults(std::move(records), nullptr, [&, done](SaveOutcome outcome) {
                    check(outcome.error);
                    done();
                });
            });
        }
    }
    if (fill) {
        std::printf("history of %d results per test in %s (filled in %.1f s)\n", perTest,
                    QDir::toNativeSeparators(file).toUtf8().constData(), double(filling.elapsed()) / 1000);
    } else {
        std::printf("history in %s, as it is\n", QDir::toNativeSeparators(file).toUtf8().constData());
    }
    // Timings on a busy machine are longer: its load is printed with them.
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    if (loadAverage.open(QIODevice::ReadOnly)) {
        std::printf("load average: %s", loadAverage.readLine().constData());
    }
    std::printf("quib.db size: %.1f MB (%lld bytes)\n", double(QFileInfo(file).size()) / 1e6,
                static_cast<long long>(QFileInfo(file).size()));

    std::printf("readHistory, median of 5, wall (CPU) ms:   without items     with items   records   items\n");
    for (TestKind test : kAllTestKinds) {
        std::vector<Took> without, with;
        std::size_t records = 0, items = 0;
        for (int run = 0; run < 5; ++run) {
            for (bool withItems : {false, true}) {
                const Took took = timed([&](auto done) {
                    provider.readHistory({test, std::nullopt, withItems}, nullptr, [&, done](HistoryRead read) {
                        check(read.error);
                        records = read.records.size();
                        if (withItems) {
                            items = 0;
                            for (const HistoryRecord& record : read.records) items += record.items.size();
                        }
                        done();
                    });
                });
                (withItems ? with : without).push_back(took);
            }
        }
        const Took a = median(without), b = median(with);
        std::printf("  %-12s %22.1f (%5.1f) %8.1f (%5.1f) %9zu %7zu\n", testKindTitle(test).toUtf8().constData(),
                    a.wallMs, a.cpuMs, b.wallMs, b.cpuMs, records, items);
    }

    // A latency session of three variants, as the test screen saves it.
    std::vector<Took> saves;
    for (int run = 0; run < 21; ++run) {
        std::vector<HistoryRecord> session;
        for (int variant = 0; variant < 3; ++variant) {
            session.push_back(maker.make(TestKind::latency, variant));
            session.back().finishedAtMs = kStartMs + std::int64_t(perTest + run) * 3'600'000;
        }
        saves.push_back(timed([&](auto done) {
            provider.saveResults(std::move(session), nullptr, [&, done](SaveOutcome outcome) {
                check(outcome.error);
                done();
            });
        }));
    }
    const Took save = median(saves);
    std::printf("one save (a latency session of 3 records, with their past), median of 21: %.2f ms (CPU %.2f ms)\n",
                save.wallMs, save.cpuMs);
    return 0;
}
