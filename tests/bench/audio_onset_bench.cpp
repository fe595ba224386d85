// Audio onset delay of the engine: from the play request to
//   - the first non-zero sample handed to the device (every mode), and
//   - with `monitor`, the tone captured from the output's monitor source (PulseAudio
//     null sink: the script sets PULSE_SINK and PULSE_SOURCE).
// Run it through scripts/bench_audio.sh, which chooses the SDL driver.
#define SDL_MAIN_HANDLED  // this program has its own main()
#include <SDL.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "zembrix/sdl_audio_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Time stamps taken on the audio threads; zero until seen.
struct Probe {
    // Counted even while unarmed, because main waits on it to learn that a new device's buffers
    // flow.
    std::atomic<int> buffers{0};  // buffers handed to the device so far
    // Set after both stamps are zeroed; a callback that loads it with acquire and sees true
    // therefore also sees the zeros, not the previous round's stamps.
    std::atomic<bool> armed{false};
    std::atomic<std::int64_t> handedNanos{0};    // first non-zero sample given to the device
    std::atomic<std::int64_t> capturedNanos{0};  // first loud sample read back from the monitor
    // A plain int is enough because openCapture writes it before it starts the callback.
    int captureRate = 48000;
};

void outputTap(void* user, const float* samples, int frames, int channels) {
    auto* probe = static_cast<Probe*>(user);
    probe->buffers.fetch_add(1);
    // Once a stamp is set, later buffers of the round are ignored, so it keeps the first sound.
    if (!probe->armed.load(std::memory_order_acquire) || probe->handedNanos.load() != 0) return;
    for (int i = 0; i < frames * channels; ++i) {
        if (samples[i] != 0.0f) {
            probe->handedNanos.store(nowNanos());
            return;
        }
    }
}

void captureCallback(void* user, Uint8* stream, int length) {
    auto* probe = static_cast<Probe*>(user);
    // Taken before the scan, since it stands for the moment the buffer was complete and the scan
    // would add its own time.
    const std::int64_t now = nowNanos();
    if (!probe->armed.load(std::memory_order_acquire) || probe->capturedNanos.load() != 0) return;
    const auto* samples = reinterpret_cast<const float*>(stream);
    const int count = length / static_cast<int>(sizeof(float));
    for (int i = 0; i < count; ++i) {
        if (std::abs(samples[i]) > 0.02f) {
            // The loud sample was captured this many frames before the buffer was complete.
            const int framesAfter = (count - i) / 2;
            probe->capturedNanos.store(now -
                                       static_cast<std::int64_t>(framesAfter) * 1'000'000'000 / probe->captureRate);
            return;
        }
    }
}

void processEventsFor(int millis) {
    QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
}

// Returns false on timeout. The condition is tested before the deadline, so one that already holds
// succeeds without any wait. The sleep between tests does not coarsen the onset figures, whose end
// stamps are taken in the audio callbacks.
template <typename Condition>
bool processEventsUntil(Condition condition, int millis) {
    QDeadlineTimer deadline(millis);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(100);
    }
    return true;
}

struct Summary {
    double min = 0, median = 0, mean = 0, max = 0;
    int count = 0;
};

// Takes its values by copy because it sorts them. An empty list gives all zeros with count 0, and
// an even count gives the upper of the two middle values: of 30, the 16th smallest.
Summary summarise(std::vector<double> values) {
    Summary s;
    s.count = static_cast<int>(values.size());
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    s.median = values[values.size() / 2];
    double sum = 0;
    for (double v : values) sum += v;
    s.mean = sum / values.size();
    return s;
}

// Returns 0 on failure, which SDL does not use for an opened device. The device keeps a pointer to
// probe, so probe must outlive it.
SDL_AudioDeviceID openCapture(Probe& probe) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        std::fprintf(stderr, "capture: %s\n", SDL_GetError());
        return 0;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 64;
    wanted.callback = captureCallback;
    wanted.userdata = &probe;
    SDL_AudioSpec obtained{};
    // The 1 asks for a recording device and the null name for the default one. The final 0 allows
    // no change of format, so SDL converts where needed and the callback can rely on stereo
    // floats.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 1, &wanted, &obtained, 0);
    if (device == 0) {
        std::fprintf(stderr, "capture: %s\n", SDL_GetError());
        return 0;
    }
    probe.captureRate = obtained.freq;
    std::printf("capture from the monitor: %d Hz, %d frames per buffer (%.2f ms)\n", obtained.freq, obtained.samples,
                obtained.samples * 1000.0 / obtained.freq);
    // SDL opens devices paused; the callback starts only here, after captureRate is set.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const bool monitor = argc > 1 && std::strcmp(argv[1], "monitor") == 0;
    // Text that is not a number makes atoi return 0, which is raised to one round.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    const int sampleRate = 48000;
    // The fixed seed repeats the same sequence of request offsets on each run with the same
    // library.
    std::mt19937 random(12345);

    Probe probe;
    SDL_AudioDeviceID capture = 0;
    if (monitor) {
        capture = openCapture(probe);
        if (capture == 0) return 1;
    }

    std::printf("%-8s %-9s %-9s %-10s %-34s %s\n", "frames", "buffer", "granted", "flowing",
                "request -> handed to device (ms)", monitor ? "request -> on monitor (ms)" : "");
    std::printf("%-8s %-9s %-9s %-10s %-34s %s\n", "", "(ms)", "frames", "after (ms)", "min / median / mean / max",
                monitor ? "min / median / mean / max" : "");
    for (int frames : {64, 128, 256, 512, 1024}) {
        zembrix::SdlAudioEngine engine;
        engine.setOutputTap(&outputTap, &probe);
        // The outer optional tells whether the engine has answered, the inner one whether the
        // answer was an error. Success is thus a set outer value holding an empty inner one.
        std::optional<std::optional<zembrix::AudioError>> opened;
        engine.initialize(sampleRate, frames, 2, nullptr, [&](auto error) { opened = error; });
        if (!processEventsUntil([&] { return opened.has_value(); }, 10000) || opened->has_value()) {
            std::printf("%-8d could not start: %s\n", frames,
                        opened && *opened ? (*opened)->text().toUtf8().constData() : "timed out");
            continue;
        }
        const int granted = engine.deviceInfo()->bufferFrames;
        const auto source = engine.createWaveformSource(zembrix::Waveform::sine, false, 0.5, 0.0);
        engine.setWaveformFrequency(*source, 440.0);
        // A device can be open before its buffers flow (a fresh PulseAudio null sink
        // first sleeps for its idle block of up to 2 s); measure from then on.
        const std::int64_t openedAt = nowNanos();
        // The counter runs on across all buffer sizes, so the wait compares against its value
        // here, not against zero.
        const int before = probe.buffers;
        processEventsUntil([&] { return probe.buffers >= before + 4; }, 5000);
        const double flowingAfter = (nowNanos() - openedAt) / 1e6;
        processEventsFor(50);

        std::vector<double> handed, captured;
        // For 64 frames this is 1333 microseconds, for 1024 it is 21333; the product still fits an
        // int at the largest size.
        const int bufferMicros = frames * 1'000'000 / sampleRate;
        for (int round = 0; round < rounds; ++round) {
            // Land each request at a different point of the device's cycle.
            QThread::usleep(std::uniform_int_distribution<int>(0, bufferMicros)(random));
            // Both stamps are cleared before arming; in the other order a callback could stamp the
            // new round and have it wiped.
            probe.handedNanos = 0;
            probe.capturedNanos = 0;
            probe.armed = true;
            std::optional<zembrix::PlayResult> played;
            const std::int64_t requested = nowNanos();
            engine.play(*source, 1.0, nullptr, [&](zembrix::PlayResult result) { played = result; });
            // Waits for the engine's answer as well as the stamps, since the voice to stop is
            // known only from the answer. A stamp still missing after 3 s is left out of the
            // figures instead of counting as a long delay.
            processEventsUntil(
                [&] { return played && probe.handedNanos != 0 && (!monitor || probe.capturedNanos != 0); }, 3000);
            probe.armed = false;
            if (probe.handedNanos != 0) handed.push_back((probe.handedNanos - requested) / 1e6);
            if (monitor && probe.capturedNanos != 0) captured.push_back((probe.capturedNanos - requested) / 1e6);
            if (played && played->voice) engine.stop(*played->voice);
            // The old tone must have died away before the next arming, or its tail would be
            // stamped as the new onset. Three buffers plus 10 ms are allowed, but at least 60 ms:
            // 64 frames give 14, raised to 60, and 1024 frames give 74.
            processEventsFor(std::max(60, 3 * frames * 1000 / sampleRate + 10));  // fade-out and silence
        }
        const Summary h = summarise(handed);
        std::printf("%-8d %-9.2f %-9d %-10.1f %6.2f / %6.2f / %6.2f / %6.2f", frames, frames * 1000.0 / sampleRate,
                    granted, flowingAfter, h.min, h.median, h.mean, h.max);
        if (monitor) {
            const Summary c = summarise(captured);
            std::printf("    %6.2f / %6.2f / %6.2f / %6.2f  (%d of %d seen)", c.min, c.median, c.mean, c.max, c.count,
                        rounds);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    if (capture != 0) {
        // Closing the device ends its callbacks while probe still exists; the quit then balances
        // the SDL_InitSubSystem in openCapture.
        SDL_CloseAudioDevice(capture);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return 0;
}
