#pragma once

#include <array>
#include <cstdint>

#include "zembrix/spsc_queue.h"

namespace zembrix {

// The audio engine's mixer: sine voices summed into interleaved float frames.
// One thread (the UI thread) submits commands; one thread at a time (the device
// callback) renders. Rendering takes no lock and allocates nothing: commands
// reach it through a lock-free queue and are applied at the start of a buffer.
//
// Voices keep their phase from buffer to buffer and across frequency changes, and
// fade in and out over a few milliseconds so that starting and stopping a tone
// never clicks. A voice's amplitude is its source's scale times the play volume,
// each taken between 0 and 1; frequencies lie between 0 and half the sample rate.
// A value that is not a finite number never reaches a sample: such a scale or
// volume counts as 0 and such a frequency is ignored, and every sample written
// is a finite number between -1 and 1.
class SineMixer {
public:
    static constexpr int kVoiceSlots = 32;  // sounding voices, including those fading out
    static constexpr int kSourceSlots = 64;
    static constexpr std::size_t kQueueSlots = 512;
    static constexpr double kRampSeconds = 0.003;

    struct Command {
        enum class Kind : std::uint8_t { createSource, setFrequency, play, stop, disposeSource };
        Kind kind = Kind::stop;
        std::uint32_t source = 0;
        std::uint32_t voice = 0;
        double value = 0.0;  // createSource: scale; setFrequency: Hz; play: volume
    };

    explicit SineMixer(int sampleRate = 48000) { reset(sampleRate); }

    // Producer side. False when the queue is full.
    bool submit(const Command& command) noexcept { return m_commands.push(command); }

    // Consumer side: applies the queued commands, then writes `frames` frames of
    // `channels` interleaved samples (every channel carries the same mix).
    void render(float* out, int frames, int channels) noexcept;

    // Silences everything, drops queued commands and sets the rate. Only while no
    // thread renders and none submits.
    void reset(int sampleRate) noexcept;

    int sampleRate() const { return m_sampleRate; }
    // Consumer side: voices that are sounding or fading out.
    int soundingVoices() const noexcept;
    int rampFrames() const { return m_rampFrames; }

private:
    enum class VoiceState : std::uint8_t { idle, attack, sustain, release };

    struct Source {
        std::uint32_t handle = 0;  // 0: free slot
        double scale = 0.0;
        double frequency = 0.0;
    };

    struct Voice {
        VoiceState state = VoiceState::idle;
        std::uint32_t handle = 0;
        std::uint32_t source = 0;
        double phase = 0.0;
        double increment = 0.0;  // radians per frame
        double gain = 0.0;
        double target = 0.0;
        double step = 0.0;  // gain change per frame while ramping
    };

    void apply(const Command& command) noexcept;
    Source* findSource(std::uint32_t handle) noexcept;
    Voice* findVoice(std::uint32_t handle) noexcept;
    Voice* freeVoiceSlot() noexcept;
    void release(Voice& voice) noexcept;
    double incrementFor(double frequency) const noexcept;
    static double level(double value) noexcept;

    int m_sampleRate = 48000;
    int m_rampFrames = 144;
    std::array<Source, kSourceSlots> m_sources{};
    std::array<Voice, kVoiceSlots> m_voices{};
    SpscQueue<Command, kQueueSlots> m_commands;
};

}  // namespace zembrix
