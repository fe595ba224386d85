// Cost of mixing one device buffer, the work the audio callback does.
#include <benchmark/benchmark.h>

#include <vector>

#include "zembrix/sine_mixer.h"

namespace {

using Kind = zembrix::SineMixer::Command::Kind;

void BM_RenderBuffer(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const int voices = static_cast<int>(state.range(1));
    zembrix::SineMixer mixer(48000);
    mixer.submit({Kind::createSource, 1, 0, 0.5});
    mixer.submit({Kind::setFrequency, 1, 0, 440.0});
    for (int v = 0; v < voices; ++v) mixer.submit({Kind::play, 1, static_cast<std::uint32_t>(v + 1), 1.0 / 16});
    std::vector<float> buffer(static_cast<std::size_t>(frames) * 2);
    for (auto _ : state) {
        mixer.render(buffer.data(), frames, 2);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["buffer_ms"] = frames * 1000.0 / 48000.0;
}
BENCHMARK(BM_RenderBuffer)->ArgsProduct({{64, 256, 1024}, {0, 1, 16}})->Unit(benchmark::kMicrosecond);

// A play and a stop request handed to the mixer and picked up by the next buffer.
void BM_PlayStopRoundTrip(benchmark::State& state) {
    zembrix::SineMixer mixer(48000);
    mixer.submit({Kind::createSource, 1, 0, 0.5});
    std::vector<float> buffer(64 * 2);
    std::uint32_t voice = 1;
    for (auto _ : state) {
        mixer.submit({Kind::play, 1, voice, 1.0});
        mixer.submit({Kind::stop, 0, voice, 0.0});
        mixer.render(buffer.data(), 64, 2);
        ++voice;
    }
}
BENCHMARK(BM_PlayStopRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
