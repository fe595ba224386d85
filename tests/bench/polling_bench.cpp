#include <benchmark/benchmark.h>

#include <vector>

#include "app/pages/polling/polling_stats.h"
#include "app/services/raw_mouse/raw_source.h"

namespace {

// One event of the raw stream at 8000 Hz: five 10 ms periods of 80 packets,
// spread over the 50 ms since the previous event.
void BM_SpreadOneBatch(benchmark::State& state) {
    const std::vector<std::int64_t> counts(5, 80);
    std::vector<std::int64_t> times;
    times.reserve(400);
    std::int64_t last = 1000;
    for (auto _ : state) {
        times.clear();
        quib::RawEventSource::appendBatchTimes(counts, last, last + 50, times);
        benchmark::DoNotOptimize(times.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 400);
    state.counters["times"] = static_cast<double>(times.size());
}
BENCHMARK(BM_SpreadOneBatch);

// A full 10 s run at 8000 Hz: 80,000 timestamps as the raw source produces them.
void BM_CalcStats80k(benchmark::State& state) {
    std::vector<std::int64_t> timestamps;
    const std::vector<std::int64_t> counts(5, 80);
    for (std::int64_t last = 0; last < 10000; last += 50)
        quib::RawEventSource::appendBatchTimes(counts, last, last + 50, timestamps);
    for (auto _ : state) {
        const quib::polling::PollingStats stats = quib::polling::calcStats(timestamps);
        benchmark::DoNotOptimize(stats);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(timestamps.size()));
    state.counters["timestamps"] = static_cast<double>(timestamps.size());
    state.counters["medianHz"] = quib::polling::calcStats(timestamps).medianHz;
}
BENCHMARK(BM_CalcStats80k)->Unit(benchmark::kMicrosecond);

}  // namespace
