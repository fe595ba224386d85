// Prints how long the polling results take to build and draw with both charts for
// a 10 s run at 8000 Hz (80,000 reports), and with --screenshots DIR saves the
// results of 5 s Raw runs at 125, 1000 and 8000 Hz as PNGs. The runs are made the
// way the raw source makes them: packet counts per 10 ms period, sent every 50 ms
// with a little scheduling jitter, spread by the source's own code.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <cstdio>
#include <random>
#include <vector>

#include "app/pages/polling/results_view.h"
#include "app/services/raw_mouse/raw_source.h"
#include "app/ui/past_comparison.h"
#include "app/ui/theme.h"
#include "tests/support/sample_spread.h"

namespace {

using quib::RawEventSource;
using quib::polling::ResultsView;

struct Run {
    std::vector<std::int64_t> timestamps;
    std::vector<std::int64_t> timesUs;
};

Run rawRun(int rateHz, int seconds, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> batchJitterUs(0.0, 700.0);
    Run run;
    double owed = 0.0;  // reports due but not yet counted
    std::int64_t lastUs = 0;
    for (std::int64_t batchEndUs = 50'000; batchEndUs <= seconds * 1'000'000LL; batchEndUs += 50'000) {
        std::vector<std::int64_t> counts;
        for (int period = 0; period < 5; ++period) {
            owed += rateHz / 100.0;
            const auto n = static_cast<std::int64_t>(owed);
            owed -= static_cast<double>(n);
            counts.push_back(n);
        }
        const std::int64_t nowUs = batchEndUs + static_cast<std::int64_t>(batchJitterUs(random));
        RawEventSource::appendBatchTimes(counts, lastUs / 1000, nowUs / 1000, run.timestamps);
        RawEventSource::appendBatchMicros(counts, lastUs, nowUs, run.timesUs);
        lastUs = nowUs;
    }
    return run;
}

// Builds the results view and draws it once, as the screen shows it.
QPixmap drawResults(const Run& run, QSize size, QStringList pastLines = {}) {
    ResultsView view({run.timestamps, RawEventSource::kLabel(), {}, run.timesUs, {}, {}, std::move(pastLines)});
    view.resize(size);
    return view.grab();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    quib::theme::apply(application);

    QString screenshots;
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--screenshots"))
            screenshots = QString::fromLocal8Bit(argv[i + 1]);

    const Run large = rawRun(8000, 10, 1);
    std::vector<double> millis;
    for (int repeat = 0; repeat < 15; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        drawResults(large, {1280, 1900});
        millis.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const quib::testing::Spread spread = quib::testing::spreadOf(millis);
    std::printf(
        "results with both charts, 10 s at 8000 Hz (%zu reports): median %.1f ms, min %.1f ms, max %.1f ms "
        "over %zu draws\n",
        large.timesUs.size(), spread.median, spread.min, spread.max, millis.size());

    if (!screenshots.isEmpty()) {
        QDir().mkpath(screenshots);
        for (const int rate : {125, 1000, 8000}) {
            const QString path = QDir(screenshots).filePath(QStringLiteral("polling-results-%1hz.png").arg(rate));
            // Ten earlier runs of the same mouse, a little slower than this one.
            quib::PastResults past;
            past.count = 10;
            for (int earlier = 0; earlier < 10; ++earlier) past.recent.push_back(rate * (0.97 + 0.002 * earlier));
            past.best = past.recent.back();
            const quib::PastComparison comparison = quib::compareWithPast(rate, past, quib::TestKind::polling);
            const bool saved = drawResults(rawRun(rate, 5, static_cast<unsigned>(rate)), {1280, 1600},
                                           {comparison.standing, comparison.verdict})
                                   .save(path);
            std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
        }
    }
    return 0;
}
