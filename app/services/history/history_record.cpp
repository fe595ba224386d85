/*
 * Holds the fixed facts about each test: its stored key, its title on screen, and how its headline
 * figure is named, rounded and written. The switches have no default case, so a compiler can warn
 * when a new test is left out; the returns after them only serve values outside the enum.
 */
#include "app/services/history/history_record.h"

#include "zembrix/numbers.h"

namespace quib {

QString testKindKey(TestKind test) {
    switch (test) {
        case TestKind::latency:
            return QStringLiteral("latency");
        case TestKind::polling:
            return QStringLiteral("polling");
        case TestKind::precision:
            return QStringLiteral("precision");
        case TestKind::memory:
            return QStringLiteral("memory");
    }
    return {};
}

// Searches the keys testKindKey gives, so both directions stay in step, but a test missing from
// kAllTestKinds is never found. The match is exact: "Latency" gives nothing.
std::optional<TestKind> testKindFromKey(const QString& key) {
    for (TestKind test : kAllTestKinds) {
        if (testKindKey(test) == key) return test;
    }
    return std::nullopt;
}

QString testKindTitle(TestKind test) {
    switch (test) {
        case TestKind::latency:
            return QStringLiteral("Latency");
        case TestKind::polling:
            return QStringLiteral("Polling Rate");
        case TestKind::precision:
            return QStringLiteral("Precision");
        case TestKind::memory:
            return QStringLiteral("Memory");
    }
    return {};
}

Headline headlineOf(TestKind test) {
    switch (test) {
        case TestKind::latency:
            return {QStringLiteral("Average reaction"), QStringLiteral("ms"), true, 0};
        case TestKind::polling:
            return {QStringLiteral("Polling rate"), QStringLiteral("Hz"), false, 0};
        case TestKind::precision:
            return {QStringLiteral("Accuracy"), QStringLiteral("%"), false, 1};
        case TestKind::memory:
            return {QStringLiteral("Level"), QString(), false, 0};
    }
    return {};
}

// Rounds to the decimals of the test's headline: a latency of 230.6 becomes "231 ms", an accuracy
// of 87.46 becomes "87.5 %".
QString formatHeadline(TestKind test, double value) {
    const Headline headline = headlineOf(test);
    const QString number = headline.decimals == 0 ? QString::number(zembrix::roundHalfAwayFromZero(value))
                                                  : QString::number(value, 'f', headline.decimals);
    // Memory has no unit, so the general pattern would leave a trailing space.
    if (test == TestKind::memory) return QStringLiteral("Level %1").arg(number);
    return QStringLiteral("%1 %2").arg(number, headline.unit);
}

}  // namespace quib
