/*
 * Simulates an audio engine in memory by logging calls and tracking sources, frequencies and
 * voices. initialize() and play() hand their callbacks to complete(), which runs them at once or
 * queues them for completePending(). initialize() changes the engine's state inside that callback,
 * while play() settles its result before queueing, so a test that sets an outcome between call and
 * release affects only initialize().
 */
#include "zembrix/testing/fake_audio_engine.h"

#include <algorithm>

namespace zembrix::testing {

void FakeAudioEngine::complete(std::function<void()> completion) {
    if (m_immediate) {
        completion();
    } else {
        m_pending.push_back(std::move(completion));
    }
}

int FakeAudioEngine::completePending() {
    int ran = 0;
    while (!m_pending.empty()) {
        // Taken off the queue before it runs, so a completion may queue another; the loop then
        // runs and counts that one too.
        auto completion = std::move(m_pending.front());
        m_pending.pop_front();
        completion();
        ++ran;
    }
    return ran;
}

void FakeAudioEngine::initialize(int sampleRate, int bufferFrames, int channels, QObject* context,
                                 std::function<void(std::optional<AudioError>)> done) {
    m_calls.push_back({"initialize", double(sampleRate), double(bufferFrames)});
    (void)channels;
    // The guard is null both when no context was given and when the context has been destroyed;
    // hadContext tells the two apart.
    QPointer<QObject> guard(context);
    complete([this, sampleRate, bufferFrames, guard, hadContext = context != nullptr, done = std::move(done)] {
        if (!m_initError) {
            m_initialized = true;
            m_loss.reset();
            m_sampleRate = sampleRate;
            m_bufferFrames = bufferFrames;
        }
        // The state is already updated here, so a destroyed context silences the callback but the
        // engine still becomes initialised.
        if (hadContext && !guard) return;
        if (done) done(m_initError);
    });
}

void FakeAudioEngine::setInitialized(int sampleRate, int bufferFrames) {
    m_initialized = true;
    m_sampleRate = sampleRate;
    m_bufferFrames = bufferFrames;
}

void FakeAudioEngine::onDeviceLost(QObject* context, std::function<void(const AudioError&)> listener) {
    if (listener) m_lossListeners.push_back({context != nullptr, context, std::move(listener)});
}

void FakeAudioEngine::loseDevice(const AudioError& reason) {
    m_initialized = false;
    m_sources.clear();
    m_activeVoices.clear();
    m_loss = reason;
    for (const LossListener& listener : m_lossListeners) {
        // A listener registered without a context is told each time; one whose context is gone is
        // skipped.
        if (!listener.hasContext || listener.context) listener.notify(reason);
    }
}

// Leaves m_loss as it was; a successful initialize() is what clears it.
void FakeAudioEngine::shutdown() {
    m_calls.push_back({"shutdown"});
    m_initialized = false;
    m_sources.clear();
    m_activeVoices.clear();
}

std::optional<AudioSourceHandle> FakeAudioEngine::createWaveformSource(Waveform, bool superWave, double scale,
                                                                       double detune, AudioError* error) {
    // The second number carries both settings: a detune of 0.2 with superWave is logged as 1000.2.
    m_calls.push_back({"createWaveformSource", scale, detune + (superWave ? 1000 : 0)});
    // A refused call is logged all the same but uses up no handle number.
    if (m_failCreate || !m_initialized) {
        if (error) *error = AudioError{-1, QStringLiteral("engine refused the source")};
        return std::nullopt;
    }
    const AudioSourceHandle handle = m_nextSource++;
    m_sources[handle] = 0.0;
    return handle;
}

void FakeAudioEngine::setWaveformFrequency(AudioSourceHandle source, double frequencyHz) {
    m_calls.push_back({"setWaveformFrequency", double(source), frequencyHz});
    // The check keeps operator[] from creating an entry for an unknown or disposed source.
    if (m_sources.count(source)) m_sources[source] = frequencyHz;
}

void FakeAudioEngine::play(AudioSourceHandle source, double volume, QObject* context,
                           std::function<void(PlayResult)> done) {
    m_calls.push_back({"play", double(source), volume});
    PlayResult result;
    result.outcome = m_playOutcome;
    if (m_playOutcome == PlayResult::Outcome::ok) {
        // The voice is active from the call itself, before done hears of it. Handles count up from
        // 100, and a play that is not ok takes none.
        result.voice = m_nextVoice++;
        m_activeVoices.push_back(*result.voice);
    } else if (m_playOutcome == PlayResult::Outcome::failed) {
        result.error = AudioError{-2, QStringLiteral("play failed")};
    }
    QPointer<QObject> guard(context);
    complete([guard, hadContext = context != nullptr, result, done = std::move(done)] {
        if (hadContext && !guard) return;
        if (done) done(result);
    });
}

void FakeAudioEngine::stop(AudioVoiceHandle voice) {
    m_calls.push_back({"stop", double(voice)});
    std::erase(m_activeVoices, voice);
}

void FakeAudioEngine::disposeSource(AudioSourceHandle source) {
    m_calls.push_back({"disposeSource", double(source)});
    m_sources.erase(source);
}

std::vector<FakeAudioEngine::Call> FakeAudioEngine::callsNamed(const std::string& name) const {
    std::vector<Call> result;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(result),
                 [&](const Call& call) { return call.name == name; });
    return result;
}

}  // namespace zembrix::testing
