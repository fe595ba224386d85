#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quib {

// The four tests whose finished runs the history keeps.
enum class TestKind { latency, polling, precision, memory };

inline constexpr std::array<TestKind, 4> kAllTestKinds{TestKind::latency, TestKind::polling, TestKind::precision,
                                                       TestKind::memory};

// The name a test is stored under ("latency", "polling", "precision", "memory").
QString testKindKey(TestKind test);
std::optional<TestKind> testKindFromKey(const QString& key);
// The test's name as screens show it ("Latency", "Polling Rate", "Precision", "Memory").
QString testKindTitle(TestKind test);

// What a test's headline figure is and which way is better.
struct Headline {
    QString name;  // "Average reaction"
    QString unit;  // "ms"
    bool lowerIsBetter = false;
    int decimals = 0;  // as the figure is shown
};
// Latency: the average reaction in ms (lower is better); polling: the measured rate in Hz;
// precision: accuracy in %; memory: the level reached (higher is better).
Headline headlineOf(TestKind test);
// The figure as shown with its unit ("231 ms", "1000 Hz", "87.5 %", "Level 7").
QString formatHeadline(TestKind test, double value);

// One finished result as the history keeps it. A latency session gives one record
// per variant it ran; every other test gives one record per run.
struct HistoryRecord {
    std::int64_t id = 0;  // the stored row; 0 before it is stored
    TestKind test = TestKind::latency;
    std::int64_t finishedAtMs = 0;  // UTC, milliseconds since the epoch
    // What the history filters by and compares like with like: the latency variant ("Visual +
    // Mouse"), the polling device ("All devices" or the device's name), the memory difficulty
    // ("Hard"); empty for precision.
    QString subject;
    double headline = 0.0;
    // The run's settings as name and shown text, in the order they are listed and exported
    // (("Variants", "Visual + Mouse, Audio + Mouse"), ("Duration", "5 s"), ("Mode", "Raw")).
    std::vector<std::pair<QString, QString>> settings;
    // The run's other figures by name, in the order they are listed and exported.
    std::vector<std::pair<QString, double>> figures;
    // Per trial, target or round: the names of the columns, then one row of values each
    // (latency: "Reaction (ms)"; precision: "Click (ms)", "Error (%)", "Hit"). Left empty by
    // reads that do not ask for them.
    QStringList itemColumns;
    std::vector<std::vector<double>> items;

    bool operator==(const HistoryRecord&) const = default;
};

// A result's earlier results of the same test and subject, read when it is saved.
struct PastResults {
    int count = 0;               // every earlier result
    std::optional<double> best;  // their best headline figure; none without earlier results
    std::vector<double> recent;  // headline figures of the last ten, newest first

    bool operator==(const PastResults&) const = default;
};

}  // namespace quib
