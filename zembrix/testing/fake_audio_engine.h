#pragma once

#include <QPointer>
#include <deque>
#include <map>
#include <vector>

#include "zembrix/audio_engine.h"

namespace zembrix::testing {

// An audio engine that records every call. Completions (initialise, voice handles)
// are held until the test releases them with completePending(), unless
// setImmediate(true) makes them run inside the call.
class FakeAudioEngine final : public AudioEngine {
public:
    struct Call {
        std::string name;
        double a = 0;
        double b = 0;
    };

    bool isInitialized() const override { return m_initialized; }
    void initialize(int sampleRate, int bufferFrames, int channels, QObject* context,
                    std::function<void(std::optional<AudioError>)> done) override;
    void shutdown() override;
    std::optional<AudioSourceHandle> createWaveformSource(Waveform waveform, bool superWave, double scale,
                                                          double detune, AudioError* error = nullptr) override;
    void setWaveformFrequency(AudioSourceHandle source, double frequencyHz) override;
    void play(AudioSourceHandle source, double volume, QObject* context, std::function<void(PlayResult)> done) override;
    void stop(AudioVoiceHandle voice) override;
    void disposeSource(AudioSourceHandle source) override;
    std::optional<AudioError> deviceLoss() const override { return m_loss; }
    void onDeviceLost(QObject* context, std::function<void(const AudioError&)> listener) override;

    // Behaviour.
    void setImmediate(bool immediate) { m_immediate = immediate; }
    void failInitializeWith(std::optional<AudioError> error) { m_initError = std::move(error); }
    void failCreateSource(bool fail) { m_failCreate = fail; }
    void setPlayOutcome(PlayResult::Outcome outcome) { m_playOutcome = outcome; }
    // Marks the engine as running without a call, as if another screen had started it.
    void setInitialized(int sampleRate, int bufferFrames);
    // The device goes away: the engine stops, forgets its sources and tells its listeners.
    void loseDevice(const AudioError& reason);

    // Runs the completions held so far, in order. Returns how many ran.
    int completePending();

    // What happened.
    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<Call> callsNamed(const std::string& name) const;
    int sampleRate() const { return m_sampleRate; }
    int bufferFrames() const { return m_bufferFrames; }
    const std::map<AudioSourceHandle, double>& sources() const { return m_sources; }
    const std::vector<AudioVoiceHandle>& activeVoices() const { return m_activeVoices; }

private:
    void complete(std::function<void()> completion);

    bool m_immediate = false;
    bool m_initialized = false;
    int m_sampleRate = 0;
    int m_bufferFrames = 0;
    std::optional<AudioError> m_initError;
    bool m_failCreate = false;
    PlayResult::Outcome m_playOutcome = PlayResult::Outcome::ok;
    AudioSourceHandle m_nextSource = 1;
    AudioVoiceHandle m_nextVoice = 100;
    std::map<AudioSourceHandle, double> m_sources;  // source -> frequency
    std::vector<AudioVoiceHandle> m_activeVoices;
    std::vector<Call> m_calls;
    std::deque<std::function<void()>> m_pending;
    std::optional<AudioError> m_loss;
    struct LossListener {
        bool hasContext = false;
        QPointer<QObject> context;
        std::function<void(const AudioError&)> notify;
    };
    std::vector<LossListener> m_lossListeners;
};

}  // namespace zembrix::testing
