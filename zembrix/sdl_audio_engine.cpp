#include "zembrix/sdl_audio_engine.h"

#include <SDL.h>

#include "zembrix/console.h"

namespace zembrix {
namespace {

// Codes of the engine's own refusals; failures of the device layer carry SDL's code.
constexpr int kNotRunning = -100;
constexpr int kUnknownSource = -101;
constexpr int kBusy = -102;
constexpr int kTooManySources = -103;
constexpr int kUnsupported = -104;
constexpr int kBadParameters = -105;

AudioError engineError(int code, const char* text) { return AudioError{code, QString::fromUtf8(text)}; }

// The device layer's error: what failed, SDL's own text and its code.
AudioError sdlError(const char* what, int code) {
    const char* detail = SDL_GetError();
    const QString text = (detail != nullptr && *detail != '\0') ? QString::fromUtf8(detail)
                                                                 : QStringLiteral("unknown SDL error");
    return AudioError{code, QStringLiteral("%1: %2 (SDL error %3)").arg(QString::fromUtf8(what), text).arg(code)};
}

}  // namespace

SdlAudioEngine::SdlAudioEngine() = default;

SdlAudioEngine::~SdlAudioEngine() {
    m_worker.post([this] { closeDevice(); });
}

SdlAudioEngine& SdlAudioEngine::shared() {
    // Never destroyed: the device keeps running until the process ends.
    static auto* engine = new SdlAudioEngine();
    return *engine;
}

void SdlAudioEngine::setOutputTap(OutputTap tap, void* user) {
    if (m_running || m_jobsInFlight > 0) return;   // the callback could be reading it
    m_tap = tap;
    m_tapUser = user;
}

void SdlAudioEngine::initialize(int sampleRate, int bufferFrames, int channels, QObject* context,
                                std::function<void(std::optional<AudioError>)> done) {
    releaseEverything();
    m_running = false;
    ++m_jobsInFlight;
    auto finish = guardedByContext<std::optional<AudioError>>(context, std::move(done));
    m_worker.post([this, sampleRate, bufferFrames, channels, finish = std::move(finish)] {
        const OpenResult result = openDevice(sampleRate, bufferFrames, channels);
        m_ui.post([this, result, finish] {
            jobDone(!result.error.has_value(), result.info);
            finish(result.error);
        });
    });
}

void SdlAudioEngine::shutdown() {
    releaseEverything();
    m_running = false;
    ++m_jobsInFlight;
    m_worker.post([this] {
        closeDevice();
        m_ui.post([this] { jobDone(false, {}); });
    });
}

void SdlAudioEngine::jobDone(bool deviceOpen, const DeviceInfo& info) {
    --m_jobsInFlight;
    if (deviceOpen) m_info = info;
    // A later open or close is still queued: the device's state is not settled yet.
    m_running = deviceOpen && m_jobsInFlight == 0;
}

void SdlAudioEngine::releaseEverything() {
    m_sources.clear();
    m_voices.clear();
}

bool SdlAudioEngine::submit(const SineMixer::Command& command) { return m_mixer.submit(command); }

std::optional<AudioSourceHandle> SdlAudioEngine::createWaveformSource(Waveform /*waveform*/, bool superWave,
                                                                      double scale, double /*detune*/,
                                                                      AudioError* error) {
    auto refuse = [error](AudioError reason) -> std::optional<AudioSourceHandle> {
        if (error != nullptr) *error = std::move(reason);
        return std::nullopt;
    };
    if (!m_running) return refuse(engineError(kNotRunning, "The audio engine is not running"));
    if (superWave) return refuse(engineError(kUnsupported, "Super-wave sources are not supported"));
    if (static_cast<int>(m_sources.size()) >= kMaxSources) {
        return refuse(engineError(kTooManySources, "The audio engine holds the most sources it can"));
    }
    const AudioSourceHandle handle = m_nextSource++;
    if (m_nextSource == 0) m_nextSource = 1;
    if (!submit({SineMixer::Command::Kind::createSource, handle, 0, scale})) {
        return refuse(engineError(kBusy, "The audio engine is busy"));
    }
    m_sources.insert(handle);
    return handle;
}

void SdlAudioEngine::setWaveformFrequency(AudioSourceHandle source, double frequencyHz) {
    if (!m_running || !m_sources.contains(source)) return;
    submit({SineMixer::Command::Kind::setFrequency, source, 0, frequencyHz});
}

void SdlAudioEngine::play(AudioSourceHandle source, double volume, QObject* context,
                          std::function<void(PlayResult)> done) {
    PlayResult result;
    if (!m_running) {
        result.outcome = PlayResult::Outcome::failed;
        result.error = engineError(kNotRunning, "The audio engine is not running");
    } else if (!m_sources.contains(source)) {
        result.outcome = PlayResult::Outcome::failed;
        result.error = engineError(kUnknownSource, "Unknown audio source");
    } else if (static_cast<int>(m_voices.size()) >= kMaxActiveVoices) {
        result.outcome = PlayResult::Outcome::maxActiveVoices;
    } else {
        const AudioVoiceHandle voice = m_nextVoice++;
        if (m_nextVoice == 0) m_nextVoice = 1;
        if (submit({SineMixer::Command::Kind::play, source, voice, volume})) {
            m_voices.emplace(voice, source);
            result.voice = voice;
        } else {
            result.outcome = PlayResult::Outcome::failed;
            result.error = engineError(kBusy, "The audio engine is busy");
        }
    }
    // The handle is delivered later, on the UI thread, as for any other engine.
    m_ui.post([finish = guardedByContext<PlayResult>(context, std::move(done)), result] { finish(result); });
}

void SdlAudioEngine::stop(AudioVoiceHandle voice) {
    if (m_voices.erase(voice) == 0 || !m_running) return;
    submit({SineMixer::Command::Kind::stop, 0, voice, 0.0});
}

void SdlAudioEngine::disposeSource(AudioSourceHandle source) {
    if (m_sources.erase(source) == 0) return;
    std::erase_if(m_voices, [source](const auto& entry) { return entry.second == source; });
    if (m_running) submit({SineMixer::Command::Kind::disposeSource, source, 0, 0.0});
}

SdlAudioEngine::OpenResult SdlAudioEngine::openDevice(int sampleRate, int bufferFrames, int channels) {
    OpenResult result;
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (sampleRate <= 0 || bufferFrames <= 0 || bufferFrames > 32768 || channels < 1 || channels > 8) {
        result.error = engineError(kBadParameters, "Unusable audio parameters");
        return result;
    }
    if (!m_subsystemStarted) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "QUIB");
        SDL_ClearError();
        const int code = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (code < 0) {
            result.error = sdlError("Could not start audio output", code);
            return result;
        }
        m_subsystemStarted = true;
    }

    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = &SdlAudioEngine::renderCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    SDL_ClearError();
    // Only the buffer size may differ from the request (some backends round it);
    // SDL converts rate, format and channels itself when the device differs.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (m_device == 0) {
        result.error = sdlError("Could not open the audio output device", -1);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystemStarted = false;
        return result;
    }

    m_mixer.reset(obtained.freq);
    m_channels = obtained.channels;
    const char* driver = SDL_GetCurrentAudioDriver();
    result.info = DeviceInfo{QString::fromUtf8(driver != nullptr ? driver : "unknown"), obtained.freq,
                             obtained.samples, obtained.channels};
    printLine(QStringLiteral("Audio device: %1, %2 Hz, %3 channels, %4 frames per buffer")
                  .arg(result.info.driver)
                  .arg(obtained.freq)
                  .arg(obtained.channels)
                  .arg(obtained.samples));
    // The device keeps running from now on; silent buffers cost little and a
    // tone then starts with the next buffer.
    SDL_PauseAudioDevice(m_device, 0);
    return result;
}

void SdlAudioEngine::closeDevice() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystemStarted = false;
    }
}

void SdlAudioEngine::renderCallback(void* user, std::uint8_t* stream, int length) {
    auto* engine = static_cast<SdlAudioEngine*>(user);
    auto* samples = reinterpret_cast<float*>(stream);
    const int channels = engine->m_channels;
    const int frames = length / static_cast<int>(sizeof(float) * static_cast<unsigned>(channels));
    engine->m_mixer.render(samples, frames, channels);
    if (engine->m_tap != nullptr) engine->m_tap(engine->m_tapUser, samples, frames, channels);
}

}  // namespace zembrix
