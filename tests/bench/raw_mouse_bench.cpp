// Cost of the raw mouse capture path in the runner: one raw packet counted (the
// work done for every report of an 8000 Hz mouse), and one timer period with
// the flush every fifth period that encodes the counts and hands them to the bus.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "runner/raw_mouse_capture.h"
#include "zembrix/standard_codec.h"

namespace {

using quib::runner::MouseParams;
using quib::runner::RawDeviceHandle;
using quib::runner::RawDeviceQuery;
using quib::runner::RawInputSupport;
using quib::runner::RawInputUse;
using quib::runner::RawMouseCapture;
using quib::runner::RawPacket;

// The operating system reduced to what a packet costs: the real monotonic clock.
class ClockOnlyOs final : public quib::runner::RawMouseOs {
public:
    // timed: a backend that times each report itself (as on Wayland).
    explicit ClockOnlyOs(bool timed = false) : m_timed(timed) {}
    void bind(RawMouseCapture&) override {}
    RawInputSupport support() const override { return {}; }
    bool timesEachReport() const override { return m_timed; }
    bool registerRawInput(RawInputUse) override { return true; }
    void unregisterRawInput() override {}
    void startPeriodTimer() override {}
    void stopPeriodTimer() override {}
    void beginTimerResolution() override {}
    void endTimerResolution() override {}
    std::optional<MouseParams> readMouseParams(std::string&) override { return MouseParams{}; }
    void writeMouseParams(const MouseParams&) override {}
    void switchAccelerationOff() override {}
    void recordSavedParams(const MouseParams&) override {}
    void clearSavedParams() override {}
    std::optional<MouseParams> liveRecordOfOtherCapture() override { return std::nullopt; }
    std::optional<MouseParams> takeAbandonedRecord() override { return std::nullopt; }
    void consoleLine(const std::string&) override {}
    RawDeviceQuery queryDevice(RawDeviceHandle) override { return {}; }
    std::uint64_t monotonicMillis() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    void debugOutput(const std::string&) override {}

private:
    bool m_timed;
};

void BM_CountRawPacket(benchmark::State& state) {
    RawMouseCapture capture(std::make_unique<ClockOnlyOs>());
    capture.startCapture();
    capture.onRawInput(RawPacket::mouse, 1);  // the first packet's device and rate lines
    for (auto _ : state) capture.onRawInput(RawPacket::mouse, 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountRawPacket);

// One 10 ms period at 8000 Hz: 80 packets, the period's end, and every fifth
// period the event encoded as the bus carries it.
void BM_PeriodAt8000Hz(benchmark::State& state) {
    RawMouseCapture capture(std::make_unique<ClockOnlyOs>());
    std::size_t bytes = 0;
    capture.listen([&bytes](const zembrix::EncodableValue& event) {
        bytes += zembrix::codec::encodeSuccessEnvelope(event).size();
    });
    capture.startCapture();
    for (auto _ : state) {
        for (int i = 0; i < 80; ++i) capture.onRawInput(RawPacket::mouse, 1);
        capture.onTimerTick();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_PeriodAt8000Hz);

// The same period from a backend that times each report: 80 times kept, and every fifth
// period the list of 400 64-bit times encoded.
void BM_TimedPeriodAt8000Hz(benchmark::State& state) {
    RawMouseCapture capture(std::make_unique<ClockOnlyOs>(true));
    std::size_t bytes = 0;
    capture.listen([&bytes](const zembrix::EncodableValue& event) {
        bytes += zembrix::codec::encodeSuccessEnvelope(event).size();
    });
    capture.startCapture();
    std::int64_t timeUs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 80; ++i) capture.onTimedRawInput(1, timeUs += 125);
        capture.onTimerTick();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_TimedPeriodAt8000Hz);

}  // namespace
