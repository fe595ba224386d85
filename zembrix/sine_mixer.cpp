/*
 * Turns queued commands into a mix of sine tones. render() empties the queue before it writes a
 * sample, so apply() and its helpers change the source and voice tables on the rendering thread
 * and need no lock. A voice refers to its source by handle rather than by pointer, and render()
 * looks that handle up again for each buffer. Voices ramp up, hold, ramp down and return to idle,
 * which frees their slot.
 */
#include "zembrix/sine_mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zembrix {
namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

void SineMixer::reset(int sampleRate) noexcept {
    m_sampleRate = std::max(1, sampleRate);
    // At least one frame, because apply() and release() divide by it. At 48000 Hz, 48000 * 0.003
    // gives 144 frames.
    m_rampFrames = std::max(1, static_cast<int>(std::lround(m_sampleRate * kRampSeconds)));
    m_sources.fill(Source{});
    m_voices.fill(Voice{});
    while (m_commands.pop()) {
    }
}

int SineMixer::soundingVoices() const noexcept {
    return static_cast<int>(
        std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.state != VoiceState::idle; }));
}

double SineMixer::incrementFor(double frequency) const noexcept { return kTwoPi * frequency / m_sampleRate; }

// The finite check comes first because std::clamp would hand a NaN back unchanged.
double SineMixer::level(double value) noexcept { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

SineMixer::Source* SineMixer::findSource(std::uint32_t handle) noexcept {
    // Free slots carry handle 0, so searching for 0 would return an unused slot as if it were a
    // source.
    if (handle == 0) return nullptr;
    for (Source& source : m_sources) {
        if (source.handle == handle) return &source;
    }
    return nullptr;
}

SineMixer::Voice* SineMixer::findVoice(std::uint32_t handle) noexcept {
    if (handle == 0) return nullptr;
    for (Voice& voice : m_voices) {
        if (voice.state != VoiceState::idle && voice.handle == handle) return &voice;
    }
    return nullptr;
}

// An idle slot, or else the quietest voice that is already fading out.
SineMixer::Voice* SineMixer::freeVoiceSlot() noexcept {
    // Voices in attack or sustain are never taken over: when they fill all slots the result is
    // null and the play command is dropped.
    Voice* quietest = nullptr;
    for (Voice& voice : m_voices) {
        if (voice.state == VoiceState::idle) return &voice;
        if (voice.state == VoiceState::release && (quietest == nullptr || voice.gain < quietest->gain)) {
            quietest = &voice;
        }
    }
    return quietest;
}

void SineMixer::release(Voice& voice) noexcept {
    // Computing the step again from the lowered gain would stretch a fade that is already running.
    if (voice.state == VoiceState::release) return;
    // A voice stopped before its first rendered frame has no gain to fade, so its slot is freed at
    // once.
    if (voice.gain <= 0.0) {
        voice = Voice{};
        return;
    }
    voice.state = VoiceState::release;
    // The step comes from the present gain, not the target, so a voice stopped midway through its
    // attack also fades over the full ramp: 0.5 over 144 frames is about 0.0035 per frame.
    voice.step = voice.gain / m_rampFrames;
}

void SineMixer::apply(const Command& command) noexcept {
    switch (command.kind) {
        case Command::Kind::createSource:
            // A handle already in use keeps its source unchanged, and with no free slot the
            // command has no effect.
            if (findSource(command.source) == nullptr) {
                auto free = std::find_if(m_sources.begin(), m_sources.end(),
                                         [](const Source& source) { return source.handle == 0; });
                if (free != m_sources.end()) *free = Source{command.source, level(command.value), 0.0};
            }
            break;
        case Command::Kind::setFrequency:
            if (Source* source = findSource(command.source); source != nullptr && std::isfinite(command.value)) {
                // The upper limit keeps the increment at or below pi per frame, so one subtraction
                // in render() is enough to wrap the phase.
                source->frequency = std::clamp(command.value, 0.0, m_sampleRate / 2.0);
            }
            break;
        case Command::Kind::play: {
            const Source* source = findSource(command.source);
            Voice* slot = source ? freeVoiceSlot() : nullptr;
            if (slot == nullptr) break;
            *slot = Voice{};
            slot->state = VoiceState::attack;
            slot->handle = command.voice;
            slot->source = command.source;
            slot->increment = incrementFor(source->frequency);
            // A scale of 0.5 played at volume 0.8 gives a target of 0.4.
            slot->target = source->scale * level(command.value);
            slot->step = slot->target / m_rampFrames;
            break;
        }
        case Command::Kind::stop:
            if (Voice* voice = findVoice(command.voice)) release(*voice);
            break;
        case Command::Kind::disposeSource:
            // The voices fade on after their source is cleared. render() then finds no source and
            // keeps their last increment, so the pitch holds to the end.
            if (Source* source = findSource(command.source)) {
                for (Voice& voice : m_voices) {
                    if (voice.state != VoiceState::idle && voice.source == command.source) release(voice);
                }
                *source = Source{};
            }
            break;
    }
}

void SineMixer::render(float* out, int frames, int channels) noexcept {
    while (auto command = m_commands.pop()) apply(*command);
    // Tested after the queue is drained, so commands take effect even when no frames are asked
    // for.
    if (frames <= 0 || channels <= 0) return;
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);

    for (Voice& voice : m_voices) {
        if (voice.state == VoiceState::idle) continue;
        // A voice follows its source's frequency; its phase carries on unbroken.
        if (const Source* source = findSource(voice.source)) voice.increment = incrementFor(source->frequency);
        float* frame = out;
        for (int i = 0; i < frames; ++i, frame += channels) {
            // Gain and phase advance only after the sample is taken, so a new voice starts from
            // exactly 0.
            const float sample = static_cast<float>(voice.gain * std::sin(voice.phase));
            for (int c = 0; c < channels; ++c) frame[c] += sample;
            voice.phase += voice.increment;
            if (voice.phase >= kTwoPi) voice.phase -= kTwoPi;
            if (voice.state == VoiceState::attack) {
                voice.gain += voice.step;
                if (voice.gain >= voice.target) {
                    voice.gain = voice.target;
                    voice.state = VoiceState::sustain;
                }
            } else if (voice.state == VoiceState::release) {
                voice.gain -= voice.step;
                if (voice.gain <= 0.0) {
                    // The slot is idle from here on, and the break leaves the frame loop so that
                    // the cleared voice is not advanced again.
                    voice = Voice{};
                    break;
                }
            }
        }
    }

    // Several voices can add up to more than 1. Limiting the finished sum, not each partial one,
    // keeps the result independent of slot order.
    for (float* sample = out; sample != out + static_cast<std::ptrdiff_t>(frames) * channels; ++sample) {
        *sample = std::isfinite(*sample) ? std::clamp(*sample, -1.0f, 1.0f) : 0.0f;
    }
}

}  // namespace zembrix
