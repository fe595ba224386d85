/*
 * Plays sine tones through an SDL output device, with the work split over threads. UI-thread calls
 * check their arguments against m_sources and m_voices and submit commands to the mixer, which the
 * device's callback renders. Opening and closing are queued on m_worker, and each such job of
 * initialize or shutdown posts jobDone back through m_ui, so m_running turns true only once the
 * last queued job has opened a device. A removal event takes the same way back to the UI thread,
 * where the engine shuts down before the listeners are told.
 */
#include "zembrix/sdl_audio_engine.h"

#include <SDL.h>

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "zembrix/console.h"
#include "zembrix/sdl_library.h"

namespace zembrix {
namespace {

// Codes of the engine's own refusals; failures of the device layer carry SDL's code.
constexpr int kNotRunning = -100;
constexpr int kUnknownSource = -101;
constexpr int kBusy = -102;
constexpr int kTooManySources = -103;
constexpr int kUnsupported = -104;
constexpr int kBadParameters = -105;
constexpr int kDeviceLost = -106;
constexpr int kNoLibrary = -107;

AudioError engineError(int code, const char* text) { return AudioError{code, QString::fromUtf8(text)}; }
AudioError engineError(int code, const QString& text) { return AudioError{code, text}; }

template <std::size_t N>
QString listed(const std::array<int, N>& values) {
    QStringList texts;
    for (const int value : values) texts << QString::number(value);
    return texts.join(QStringLiteral(", "));
}

// Only the offered formats reach the device.
std::optional<AudioError> checkDeviceParameters(int sampleRate, int bufferFrames, int channels) {
    if (std::find(kOfferedSampleRates.begin(), kOfferedSampleRates.end(), sampleRate) == kOfferedSampleRates.end()) {
        return engineError(kBadParameters, QStringLiteral("Unsupported sample rate %1 Hz (offered: %2 Hz)")
                                               .arg(sampleRate)
                                               .arg(listed(kOfferedSampleRates)));
    }
    if (std::find(kOfferedBufferFrames.begin(), kOfferedBufferFrames.end(), bufferFrames) ==
        kOfferedBufferFrames.end()) {
        return engineError(kBadParameters, QStringLiteral("Unsupported buffer size %1 frames (offered: %2)")
                                               .arg(bufferFrames)
                                               .arg(listed(kOfferedBufferFrames)));
    }
    if (channels < 1 || channels > 8) {
        return engineError(kBadParameters, QStringLiteral("Unsupported channel count %1 (1 to 8)").arg(channels));
    }
    return std::nullopt;
}

// Both ends count, so 0 and 1 pass; NaN and the infinities do not.
bool isLevel(double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; }

AudioError badLevel(const char* what, double value) {
    return engineError(kBadParameters,
                       QStringLiteral("Unusable %1 %2 (0 to 1)").arg(QString::fromLatin1(what)).arg(value));
}

// The device layer's error: what failed, SDL's own text and its code.
AudioError sdlError(const SdlAudioFunctions& sdl, const char* what, int code) {
    // SDL keeps its error text per thread, so this has to run on the thread of the failed call and
    // before another SDL call replaces the text.
    const char* detail = sdl.getError();
    const QString text =
        (detail != nullptr && *detail != '\0') ? QString::fromUtf8(detail) : QStringLiteral("unknown SDL error");
    return AudioError{code, QStringLiteral("%1: %2 (SDL error %3)").arg(QString::fromUtf8(what), text).arg(code)};
}

}  // namespace

SdlAudioEngine::SdlAudioEngine() = default;

SdlAudioEngine::~SdlAudioEngine() {
    // Queued behind any pending open, so a device opened by that job is closed too. The job uses
    // m_device and m_sdl, which outlive the worker because m_worker is the last member.
    m_worker.post([this] { closeDevice(); });
}

void SdlAudioEngine::setOutputTap(OutputTap tap, void* user) {
    if (m_running || m_jobsInFlight > 0) return;  // the callback could be reading it
    m_tap = tap;
    m_tapUser = user;
}

void SdlAudioEngine::initialize(int sampleRate, int bufferFrames, int channels, QObject* context,
                                std::function<void(std::optional<AudioError>)> done) {
    auto finish = guardedByContext<std::optional<AudioError>>(context, std::move(done));
    if (auto refused = checkDeviceParameters(sampleRate, bufferFrames, channels)) {
        // Refused before anything changes: a running device keeps running.
        m_ui.post([finish, refused] { finish(refused); });
        return;
    }
    // Handles from the previous run end here, even if the new device then fails to open; callers
    // have to create their sources again.
    releaseEverything();
    m_running = false;
    m_loss.reset();
    ++m_jobsInFlight;
    m_worker.post([this, sampleRate, bufferFrames, channels, finish = std::move(finish)] {
        const OpenResult result = openDevice(sampleRate, bufferFrames, channels);
        m_ui.post([this, result, finish] {
            // The state is settled before the caller hears of it, so with no other job pending,
            // done can create sources straight away.
            jobDone(!result.error.has_value(), result.info);
            finish(result.error);
        });
    });
}

// The UI state drops at once while the device closes later on the worker. m_loss stays untouched,
// so a lost device remains the reported reason until an initialize passes its parameter checks.
void SdlAudioEngine::shutdown() {
    releaseEverything();
    m_running = false;
    ++m_jobsInFlight;
    m_worker.post([this] {
        closeDevice();
        m_ui.post([this] { jobDone(false, {}); });
    });
}

void SdlAudioEngine::onDeviceLost(QObject* context, std::function<void(const AudioError&)> listener) {
    // A QPointer whose object has died looks the same as one that was never set, so whether there
    // was a context is stored separately.
    if (listener) m_lossListeners.push_back({context != nullptr, context, std::move(listener)});
}

void SdlAudioEngine::deviceRemoved(std::uint32_t deviceId) {
    // A removal can arrive after the engine moved on to another device.
    if (!m_running || deviceId != m_info.deviceId) return;
    // Shutting down first queues the close ahead of any open a listener asks for. m_loss is
    // likewise set before the listeners run, since an initialize called by one of them clears it.
    shutdown();
    const AudioError loss = engineError(kDeviceLost, "The audio output device was disconnected");
    m_loss = loss;
    printLine(QStringLiteral("Audio device lost: %1").arg(loss.message));
    std::erase_if(m_lossListeners,
                  [](const LossListener& listener) { return listener.hasContext && !listener.context; });
    const auto listeners = m_lossListeners;  // a listener may add another
    for (const LossListener& listener : listeners) {
        // Checked again because an earlier listener in this loop may have destroyed this one's
        // context.
        if (!listener.hasContext || listener.context) listener.notify(loss);
    }
}

int SdlAudioEngine::watchEvents(void* user, SDL_Event* event) {
    if (event->type != SDL_AUDIODEVICEREMOVED || event->adevice.iscapture != 0) return 1;
    auto* engine = static_cast<SdlAudioEngine*>(user);
    const std::uint32_t removed = event->adevice.which;
    // SDL sends id 0 when the removed device was not open, and m_device is also 0 while nothing is
    // open, so 0 must not count as a match. The rest is posted because m_running and m_info belong
    // to the UI thread.
    if (removed != 0 && removed == engine->m_device.load()) {
        engine->m_ui.post([engine, removed] { engine->deviceRemoved(removed); });
    }
    return 1;
}

// Two initialize calls in a row make the count 2: the first completion leaves 1, so m_running
// stays false although a device opened, and the second leaves 0 and sets it. A failed open leaves
// m_info as it was, which deviceInfo hides while m_running is false.
void SdlAudioEngine::jobDone(bool deviceOpen, const DeviceInfo& info) {
    --m_jobsInFlight;
    if (deviceOpen) m_info = info;
    // A later open or close is still queued: the device's state is not settled yet.
    m_running = deviceOpen && m_jobsInFlight == 0;
}

void SdlAudioEngine::releaseEverything() {
    // Only the UI side forgets its handles; no commands go to the mixer, which openDevice resets
    // before the next run.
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
    if (!m_running) return refuse(m_loss.value_or(engineError(kNotRunning, "The audio engine is not running")));
    if (superWave) return refuse(engineError(kUnsupported, "Super-wave sources are not supported"));
    if (!isLevel(scale)) return refuse(badLevel("waveform scale", scale));
    if (static_cast<int>(m_sources.size()) >= kMaxSources) {
        return refuse(engineError(kTooManySources, "The audio engine holds the most sources it can"));
    }
    const AudioSourceHandle handle = m_nextSource++;
    // Skips 0 should the counter come round to it, because commands carry 0 in the handle field
    // they do not use.
    if (m_nextSource == 0) m_nextSource = 1;
    // The source is recorded only once the mixer has taken the command. After a refusal the number
    // is simply not used again.
    if (!submit({SineMixer::Command::Kind::createSource, handle, 0, scale})) {
        return refuse(engineError(kBusy, "The audio engine is busy"));
    }
    m_sources.insert(handle);
    return handle;
}

void SdlAudioEngine::setWaveformFrequency(AudioSourceHandle source, double frequencyHz) {
    if (!m_running || !m_sources.contains(source) || !std::isfinite(frequencyHz)) return;
    submit({SineMixer::Command::Kind::setFrequency, source, 0, frequencyHz});
}

void SdlAudioEngine::play(AudioSourceHandle source, double volume, QObject* context,
                          std::function<void(PlayResult)> done) {
    PlayResult result;
    if (!m_running) {
        result.outcome = PlayResult::Outcome::failed;
        result.error = m_loss.value_or(engineError(kNotRunning, "The audio engine is not running"));
    } else if (!m_sources.contains(source)) {
        result.outcome = PlayResult::Outcome::failed;
        result.error = engineError(kUnknownSource, "Unknown audio source");
    } else if (!isLevel(volume)) {
        result.outcome = PlayResult::Outcome::failed;
        // A voice keeps its place until stop, disposeSource or releaseEverything removes it. With
        // 16 in m_voices the next play gets maxActiveVoices, an outcome of its own without an
        // error text.
        result.error = badLevel("volume", volume);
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
    // Erasing first makes a second stop of the same voice, or one for an unknown handle, do
    // nothing.
    if (m_voices.erase(voice) == 0 || !m_running) return;
    submit({SineMixer::Command::Kind::stop, 0, voice, 0.0});
}

void SdlAudioEngine::disposeSource(AudioSourceHandle source) {
    if (m_sources.erase(source) == 0) return;
    // The source's voices free their places without a stop command each: with 16 playing, 3 of
    // them from this source, 13 remain.
    std::erase_if(m_voices, [source](const auto& entry) { return entry.second == source; });
    if (m_running) submit({SineMixer::Command::Kind::disposeSource, source, 0, 0.0});
}

SdlAudioEngine::OpenResult SdlAudioEngine::openDevice(int sampleRate, int bufferFrames, int channels) {
    OpenResult result;
    // A second initialize arrives with the old device still open. Closing it waits for a running
    // callback to finish, so the mixer and m_channels can be changed below; the subsystem stays
    // started.
    if (m_device != 0) {
        m_sdl->closeAudioDevice(m_device);
        m_device = 0;
    }
    if (auto refused = checkDeviceParameters(sampleRate, bufferFrames, channels)) {
        result.error = refused;
        return result;
    }
    if (m_sdl == nullptr) {
        QString missing;
        m_sdl = sdlAudioFunctions(&missing);
        // A failed load leaves m_sdl null, so the next initialize tries again and closeDevice has
        // nothing to do.
        if (m_sdl == nullptr) {
            result.error = engineError(kNoLibrary, QStringLiteral("Could not start audio output: %1").arg(missing));
            return result;
        }
    }
    const SdlAudioFunctions& sdl = *m_sdl;
    if (!m_subsystemStarted) {
        // Has to be set before SDL's event subsystem starts, or SDL installs its own handlers for
        // SIGINT and SIGTERM.
        sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl.setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "QUIB");
        sdl.clearError();
        // Events too: SDL reports a removed device as one.
        const int code = sdl.initSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
        if (code < 0) {
            result.error = sdlError(sdl, "Could not start audio output", code);
            return result;
        }
        // SDL now holds a pointer to this engine, which closeDevice takes back before the engine
        // goes.
        sdl.addEventWatch(&SdlAudioEngine::watchEvents, this);
        m_subsystemStarted = true;
    }

    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    // Floats in the machine's own byte order, which lets renderCallback treat the byte stream as a
    // float array.
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = &SdlAudioEngine::renderCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    sdl.clearError();
    // Only the buffer size may differ from the request (some backends round it);
    // SDL converts rate, format and channels itself when the device differs.
    m_device = sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    // SDL returns no error code here, only id 0, hence the -1. The error text is read before
    // closeDevice makes further SDL calls; closing also stops the subsystem, so a later attempt
    // starts afresh.
    if (m_device == 0) {
        result.error = sdlError(sdl, "Could not open the audio output device", -1);
        closeDevice();
        return result;
    }

    // SDL opens a device paused, so the callback cannot run until pauseAudioDevice below; the
    // mixer and m_channels must be ready by then.
    m_mixer.reset(obtained.freq);
    m_channels = obtained.channels;
    const char* driver = sdl.getCurrentAudioDriver();
    result.info = DeviceInfo{QString::fromUtf8(driver != nullptr ? driver : "unknown"), obtained.freq, obtained.samples,
                             obtained.channels, m_device};
    printLine(QStringLiteral("Audio device: %1, %2 Hz, %3 channels, %4 frames per buffer")
                  .arg(result.info.driver)
                  .arg(obtained.freq)
                  .arg(obtained.channels)
                  .arg(obtained.samples));
    // The device keeps running from now on; silent buffers cost little and a
    // tone then starts with the next buffer.
    sdl.pauseAudioDevice(m_device, 0);
    return result;
}

void SdlAudioEngine::closeDevice() {
    if (m_sdl == nullptr) return;  // nothing was ever opened
    // The device goes first, then the watch, then the subsystem they depend on. Each part is
    // marked as gone, so a repeated call, such as the destructor's after shutdown, does nothing.
    if (m_device != 0) {
        m_sdl->closeAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystemStarted) {
        m_sdl->delEventWatch(&SdlAudioEngine::watchEvents, this);
        m_sdl->quitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
        m_subsystemStarted = false;
    }
}

void SdlAudioEngine::renderCallback(void* user, std::uint8_t* stream, int length) {
    auto* engine = static_cast<SdlAudioEngine*>(user);
    auto* samples = reinterpret_cast<float*>(stream);
    const int channels = engine->m_channels;
    // SDL gives the length in bytes: 4096 bytes of 4-byte floats in 2 channels are 4096 / 8 = 512
    // frames.
    const int frames = length / static_cast<int>(sizeof(float) * static_cast<unsigned>(channels));
    engine->m_mixer.render(samples, frames, channels);
    if (engine->m_tap != nullptr) engine->m_tap(engine->m_tapUser, samples, frames, channels);
}

}  // namespace zembrix
