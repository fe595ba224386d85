#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace zembrix {

// An error reported by the audio engine: the device layer's code and its text.
struct AudioError {
    int code = 0;
    QString message;
    QString text() const { return message; }
};

enum class Waveform { sine };

// The only sample rates (Hz) and buffer sizes (frames) the engine opens a device
// with; anything else is refused with an error.
inline constexpr std::array<int, 3> kOfferedSampleRates{22050, 44100, 48000};
inline constexpr std::array<int, 5> kOfferedBufferFrames{64, 128, 256, 512, 1024};

using AudioSourceHandle = std::uint32_t;
using AudioVoiceHandle = std::uint32_t;

// The outcome of a play request. The engine's "maximum active voices" outcome
// counts as success (no voice handle then).
struct PlayResult {
    enum class Outcome { ok, maxActiveVoices, failed };
    Outcome outcome = Outcome::ok;
    std::optional<AudioVoiceHandle> voice;
    AudioError error;
    bool succeeded() const { return outcome != Outcome::failed; }
};

// The process-wide audio engine: it mixes on its own thread and plays on the
// default output device. Every call is made on the UI thread; every completion
// callback runs on the UI thread, and is dropped when its context object is gone.
//
// Levels (a source's scale, a play's volume) lie between 0 and 1; a level
// outside that, or one that is not a number, is refused with an error.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual bool isInitialized() const = 0;
    // Completes once the device runs (error empty) or with the device layer's
    // error. A sample rate or buffer size that is not offered is refused, and
    // leaves a running engine as it was.
    virtual void initialize(int sampleRate, int bufferFrames, int channels, QObject* context,
                            std::function<void(std::optional<AudioError>)> done) = 0;
    // Stops the device and releases every source.
    virtual void shutdown() = 0;
    virtual std::optional<AudioSourceHandle> createWaveformSource(Waveform waveform, bool superWave, double scale,
                                                                  double detune, AudioError* error = nullptr) = 0;
    // A frequency that is not a finite number is ignored.
    virtual void setWaveformFrequency(AudioSourceHandle source, double frequencyHz) = 0;
    // The request reaches the mixer before this returns; the voice handle follows asynchronously.
    virtual void play(AudioSourceHandle source, double volume, QObject* context,
                      std::function<void(PlayResult)> done) = 0;
    virtual void stop(AudioVoiceHandle voice) = 0;
    virtual void disposeSource(AudioSourceHandle source) = 0;

    // Why the device the engine was playing on went away (unplugged, sound
    // server gone), until the next initialise. The engine is then no longer
    // initialised: its sources are released and plays fail with this error.
    virtual std::optional<AudioError> deviceLoss() const = 0;
    // Calls `listener` on the UI thread whenever the running device is lost,
    // for as long as `context` lives (always, for a null context).
    virtual void onDeviceLost(QObject* context, std::function<void(const AudioError&)> listener) = 0;
};

}  // namespace zembrix
