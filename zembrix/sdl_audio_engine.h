#pragma once

#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "zembrix/audio_engine.h"
#include "zembrix/serial_worker.h"
#include "zembrix/sine_mixer.h"

union SDL_Event;

namespace zembrix {

struct SdlAudioFunctions;

// The audio engine on SDL2's audio device with our own sine mixer. SDL itself is loaded
// when the first device opens, so that a process that plays no sound never loads it.
//
// The device runs for as long as the engine is initialised and its callback
// renders the mixer, silence included, so that a tone starts at the next buffer.
// Opening and closing the device happen on a worker thread of the engine (a
// device can take a while to open); their completions come back on the UI
// thread. Every other call is made on the UI thread and only queues a command
// for the mixer, which the callback picks up without locking.
//
// SDL reports a device that goes away with an SDL_AUDIODEVICEREMOVED event from
// its own threads; the engine watches for it, closes the dead device and tells
// its listeners on the UI thread.
class SdlAudioEngine final : public AudioEngine {
public:
    static constexpr int kMaxActiveVoices = 16;
    static constexpr int kMaxSources = SineMixer::kSourceSlots;

    // What the device layer granted; SDL may change the buffer size.
    struct DeviceInfo {
        QString driver;
        int sampleRate = 0;
        int bufferFrames = 0;
        int channels = 0;
        std::uint32_t deviceId = 0;  // SDL's id of the open device
    };

    // Sees every buffer handed to the device, right after it is mixed (for
    // measurements). Runs on the audio thread; set it only while the engine is down.
    using OutputTap = void (*)(void* user, const float* samples, int frames, int channels);

    // Must be created on the UI thread.
    SdlAudioEngine();
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    bool isInitialized() const override { return m_running; }
    // Opens the default output device with 32-bit float samples. When the engine
    // is already running it is shut down first.
    void initialize(int sampleRate, int bufferFrames, int channels, QObject* context,
                    std::function<void(std::optional<AudioError>)> done) override;
    void shutdown() override;
    // Super-wave mode is not supported and detune has no effect without it; the
    // scale is the tone's amplitude at volume 1.
    std::optional<AudioSourceHandle> createWaveformSource(Waveform waveform, bool superWave, double scale,
                                                          double detune, AudioError* error = nullptr) override;
    void setWaveformFrequency(AudioSourceHandle source, double frequencyHz) override;
    void play(AudioSourceHandle source, double volume, QObject* context, std::function<void(PlayResult)> done) override;
    void stop(AudioVoiceHandle voice) override;
    void disposeSource(AudioSourceHandle source) override;
    std::optional<AudioError> deviceLoss() const override { return m_loss; }
    void onDeviceLost(QObject* context, std::function<void(const AudioError&)> listener) override;

    // The running device's granted format (UI thread).
    std::optional<DeviceInfo> deviceInfo() const { return m_running ? std::optional(m_info) : std::nullopt; }
    int activeVoices() const { return static_cast<int>(m_voices.size()); }
    void setOutputTap(OutputTap tap, void* user);

private:
    struct OpenResult {
        std::optional<AudioError> error;
        DeviceInfo info;
    };

    struct LossListener {
        bool hasContext = false;
        QPointer<QObject> context;
        std::function<void(const AudioError&)> notify;
    };

    // Worker thread.
    OpenResult openDevice(int sampleRate, int bufferFrames, int channels);
    void closeDevice();
    static void renderCallback(void* user, std::uint8_t* stream, int length);
    // Any thread SDL pushes events from.
    static int watchEvents(void* user, ::SDL_Event* event);

    // UI thread.
    void deviceRemoved(std::uint32_t deviceId);
    void releaseEverything();
    void jobDone(bool deviceOpen, const DeviceInfo& info);
    bool submit(const SineMixer::Command& command);

    SineMixer m_mixer;
    OutputTap m_tap = nullptr;
    void* m_tapUser = nullptr;
    int m_channels = 2;  // read by the callback; written only while no device runs

    // UI thread state.
    bool m_running = false;
    int m_jobsInFlight = 0;
    DeviceInfo m_info;
    AudioSourceHandle m_nextSource = 1;
    AudioVoiceHandle m_nextVoice = 1;
    std::set<AudioSourceHandle> m_sources;
    std::map<AudioVoiceHandle, AudioSourceHandle> m_voices;  // playing voice -> its source
    std::optional<AudioError> m_loss;
    std::vector<LossListener> m_lossListeners;

    // Worker thread state (the device id is also read by the event watch).
    std::atomic<std::uint32_t> m_device{0};
    bool m_subsystemStarted = false;
    // SDL is loaded when the first device opens (sdl_library.h).
    const SdlAudioFunctions* m_sdl = nullptr;

    UiThreadPoster m_ui;
    SerialWorker m_worker;  // last: stops (closing the device) before the rest goes
};

}  // namespace zembrix
