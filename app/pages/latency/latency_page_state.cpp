#include "app/pages/latency/latency_page_state.h"

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <variant>

#include "app/services/sqlite_data_service/settings_store.h"
#include "zembrix/numbers.h"

namespace quib::latency {
namespace {

// A stored integer setting, or the fallback when the key is missing or unusable.
int settingOr(const SettingRead& read, int fallback) {
    if (const auto* number = std::get_if<std::int64_t>(&read.value)) {
        if (*number > 0 && *number <= INT_MAX) return static_cast<int>(*number);
    }
    return fallback;
}

}  // namespace

LatencyPageState::LatencyPageState(zembrix::Stopwatch& stopwatch, zembrix::Scheduler& scheduler,
                                   std::unique_ptr<zembrix::Random> random, zembrix::AudioEngine* audio,
                                   SettingsStore* settings)
    : m_stopwatch(stopwatch), m_scheduler(scheduler), m_random(std::move(random)), m_audio(audio),
      m_settings(settings) {
    for (Variant variant : kAllVariants) m_results[variant] = {};
}

LatencyPageState::~LatencyPageState() { dispose(); }

void LatencyPageState::initState() {
    m_stopwatchOrigin = m_stopwatch.elapsedMicros();
    initAudio();
}

void LatencyPageState::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    cancelTimers();
    m_onsetPending = false;
    // A tone whose stop was still pending must not outlive the screen.
    for (auto& pending : m_pendingStops) {
        if (pending.timer && pending.timer->isActive() && m_audio) m_audio->stop(pending.voice);
    }
    m_pendingStops.clear();
    m_callbackContext.reset();
    m_aliveToken.reset();
    if (m_beepSource && m_audio) m_audio->disposeSource(*m_beepSource);
    m_beepSource.reset();
}

std::int64_t LatencyPageState::nowMicros() const { return m_stopwatch.elapsedMicros() - m_stopwatchOrigin; }

std::vector<Variant> LatencyPageState::activeVariants() const {
    std::vector<Variant> active;
    for (Variant variant : kAllVariants) {
        if (m_selected.count(variant)) active.push_back(variant);
    }
    return active;
}

Variant LatencyPageState::currentVariant() const {
    const auto active = activeVariants();
    if (active.empty()) return Variant::visualMouse;
    return active[static_cast<std::size_t>(std::clamp(m_variantIndex, 0, static_cast<int>(active.size()) - 1))];
}

void LatencyPageState::changed() {
    if (!m_disposed && m_onChanged) m_onChanged();
}

void LatencyPageState::cancelTimers() {
    m_stimulusTimer.reset();
    m_followUpTimer.reset();
}

void LatencyPageState::clearTrial() {
    m_trialIndex = 0;
    m_trialPhase = TrialPhase::waiting;
    m_inputLocked = false;
    m_onsetPending = false;
}

void LatencyPageState::toggleVariant(Variant variant) {
    if (!m_selected.count(variant)) {
        m_selected.insert(variant);
    } else if (m_selected.size() > 1) {
        m_selected.erase(variant);
    }
    changed();
}

void LatencyPageState::startSession() {
    if (activeVariants().empty()) return;
    cancelTimers();
    m_phase = AppPhase::interstitial;
    m_variantIndex = 0;
    clearTrial();
    for (auto& [variant, list] : m_results) list.clear();
    changed();
}

void LatencyPageState::continueFromInterstitial() {
    if (m_phase != AppPhase::interstitial) return;
    m_phase = AppPhase::running;
    m_trialIndex = 0;
    beginTrial();
}

void LatencyPageState::beginTrial() {
    cancelTimers();
    const int forePeriodMs = kMinForePeriodMs + m_random->nextInt(kMaxForePeriodMs - kMinForePeriodMs + 1);
    m_trialPhase = TrialPhase::waiting;
    m_inputLocked = false;
    m_onsetPending = false;
    m_stimulusTimer = m_scheduler.singleShot(std::chrono::milliseconds(forePeriodMs), [this] { presentStimulus(); });
    changed();
}

void LatencyPageState::presentStimulus() {
    if (isAudio(currentVariant())) {
        m_stimulusAtMicros = playBeep();
        m_trialPhase = TrialPhase::stimulus;
        m_inputLocked = false;
        m_onsetPending = false;
    } else {
        m_trialPhase = TrialPhase::stimulus;
        m_inputLocked = false;
        // The onset is the end of the first frame that shows the green panel.
        m_onsetPending = true;
        const std::uint64_t serial = ++m_stimulusSerial;
        std::weak_ptr<int> alive = m_aliveToken;
        m_scheduler.afterNextFrame([this, alive, serial] {
            if (alive.expired() || !m_onsetPending || serial != m_stimulusSerial) return;
            m_stimulusAtMicros = nowMicros();
            m_onsetPending = false;
        });
    }
    changed();
}

void LatencyPageState::handleInput() {
    if (m_phase != AppPhase::running || m_inputLocked) return;
    switch (m_trialPhase) {
    case TrialPhase::waiting:
        falseStart();
        return;
    case TrialPhase::stimulus:
        // Before the green panel has reached the screen nothing could be seen yet.
        if (m_onsetPending) {
            falseStart();
        } else {
            record();
        }
        return;
    case TrialPhase::falseStart:
    case TrialPhase::recorded:
        return;
    }
}

void LatencyPageState::onPointerPress() {
    if (m_phase == AppPhase::running && usesMouse(currentVariant())) handleInput();
}

void LatencyPageState::falseStart() {
    m_stimulusTimer.reset();
    m_onsetPending = false;
    ++m_stimulusSerial;
    m_trialPhase = TrialPhase::falseStart;
    m_followUpTimer =
        m_scheduler.singleShot(std::chrono::milliseconds(kFalseStartPauseMs), [this] { beginTrial(); });
    changed();
}

void LatencyPageState::record() {
    m_inputLocked = true;
    const std::int64_t elapsed = nowMicros() - m_stimulusAtMicros;
    // Nearest whole millisecond, an exact half rounding up.
    const int reaction = static_cast<int>(zembrix::roundHalfAwayFromZero(static_cast<double>(elapsed) / 1000.0));
    const Variant variant = currentVariant();
    m_results[variant].push_back(reaction);
    m_lastReactionMs = reaction;
    m_trialPhase = TrialPhase::recorded;
    m_trialIndex += 1;
    m_followUpTimer = m_scheduler.singleShot(std::chrono::milliseconds(kFollowUpMs), [this] { afterRecorded(); });
    if (m_onReactionRecorded) m_onReactionRecorded({variant, m_trialIndex, elapsed, reaction});
    changed();
}

void LatencyPageState::afterRecorded() {
    if (m_trialIndex < kTrialsPerVariant) {
        beginTrial();
        return;
    }
    cancelTimers();
    if (m_variantIndex + 1 < static_cast<int>(activeVariants().size())) {
        m_variantIndex += 1;
        m_trialIndex = 0;
        m_phase = AppPhase::interstitial;
    } else {
        m_phase = AppPhase::results;
    }
    changed();
}

void LatencyPageState::restartCurrentVariant() {
    cancelTimers();
    m_results[currentVariant()].clear();
    clearTrial();
    m_phase = AppPhase::interstitial;
    changed();
}

void LatencyPageState::restartFromBeginning() { resetSession(AppPhase::interstitial); }

void LatencyPageState::cancelSession() { resetSession(AppPhase::idle); }

void LatencyPageState::resetSession(AppPhase phase) {
    cancelTimers();
    m_phase = phase;
    m_variantIndex = 0;
    clearTrial();
    for (auto& [variant, list] : m_results) list.clear();
    changed();
}

bool LatencyPageState::isReactionKey(int key) {
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_W:
    case Qt::Key_A:
    case Qt::Key_D:
        return true;
    default:
        return false;
    }
}

bool LatencyPageState::onKey(int key, bool autoRepeat) {
    if (autoRepeat) return false;
    if (key == Qt::Key_Escape) return m_leaveScreen ? m_leaveScreen() : false;
    if (key == Qt::Key_S) {
        if (m_phase == AppPhase::idle) return false;
        cancelSession();
        return true;
    }
    if (key == Qt::Key_R) {
        if (m_phase == AppPhase::running || m_phase == AppPhase::interstitial) {
            restartCurrentVariant();
            return true;
        }
        if (m_phase == AppPhase::results) {
            restartFromBeginning();
            return true;
        }
        return false;
    }
    if (m_phase != AppPhase::running || usesMouse(currentVariant()) || !isReactionKey(key)) return false;
    handleInput();
    return true;
}

// ---- Audio ----

void LatencyPageState::initAudio() {
    if (!m_audio || !m_settings) return;
    m_settings->getSettings(kAudioSampleRateKey, SettingType::integer, m_callbackContext.get(),
                            [this](const SettingRead& read) {
                                if (!read.ok()) return;
                                readBufferSize(settingOr(read, kDefaultSampleRate));
                            });
}

void LatencyPageState::readBufferSize(int sampleRate) {
    m_settings->getSettings(kAudioBufferSizeKey, SettingType::integer, m_callbackContext.get(),
                            [this, sampleRate](const SettingRead& read) {
                                if (!read.ok()) return;
                                startEngine(sampleRate, settingOr(read, kDefaultBufferFrames));
                            });
}

void LatencyPageState::startEngine(int sampleRate, int bufferFrames) {
    // An engine started earlier (by another screen) is used as it is.
    if (m_audio->isInitialized()) {
        prepareBeep();
        return;
    }
    m_audio->initialize(sampleRate, bufferFrames, 2, m_callbackContext.get(),
                        [this](const std::optional<zembrix::AudioError>& error) {
                            if (!error) prepareBeep();
                        });
}

void LatencyPageState::prepareBeep() {
    const auto source = m_audio->createWaveformSource(zembrix::Waveform::sine, false, 0.5, 0.0);
    if (!source) return;
    m_beepSource = source;
    m_audio->setWaveformFrequency(*source, kBeepFrequencyHz);
    // A nearly silent first playback, so that the first real beep starts as fast as the rest.
    m_audio->play(*source, kWarmUpVolume, m_callbackContext.get(), [this](const zembrix::PlayResult& result) {
        if (result.succeeded() && result.voice) stopVoiceLater(*result.voice, kWarmUpLengthMs);
    });
}

std::int64_t LatencyPageState::playBeep() {
    if (!m_beepSource || !m_audio) return nowMicros();
    m_audio->play(*m_beepSource, kBeepVolume, m_callbackContext.get(), [this](const zembrix::PlayResult& result) {
        if (result.succeeded() && result.voice) stopVoiceLater(*result.voice, kBeepLengthMs);
    });
    return nowMicros();
}

void LatencyPageState::stopVoiceLater(zembrix::AudioVoiceHandle voice, int delayMs) {
    std::erase_if(m_pendingStops, [](const PendingStop& pending) { return !pending.timer || !pending.timer->isActive(); });
    PendingStop pending;
    pending.voice = voice;
    pending.timer = m_scheduler.singleShot(std::chrono::milliseconds(delayMs), [this, voice] {
        if (m_audio) m_audio->stop(voice);
    });
    m_pendingStops.push_back(std::move(pending));
}

}  // namespace quib::latency
