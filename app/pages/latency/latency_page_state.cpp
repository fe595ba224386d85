/*
 * Runs the reaction test as a state machine. For each selected variant it shows an interstitial,
 * then trials that go from waiting through stimulus to recorded; a press that comes too early
 * leads to a pause and the same trial again. Timers move it forward and handleInput() judges
 * presses, with times in microseconds since initState(). Audio set-up runs alongside, and a beep
 * that falls due too soon waits for it. Answers can arrive after their trial has ended, so serial
 * numbers, flags and an alive token decide whether they still count.
 */
#include "app/pages/latency/latency_page_state.h"

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <cmath>

#include "app/pages/latency/history_records.h"
#include "app/services/audio_settings.h"
#include "zembrix/numbers.h"

namespace quib::latency {
namespace {

QString noSound(const QString& reason) { return QStringLiteral("No sound: ") + reason; }

}  // namespace

// Audio and settings may be null: initAudio() then records a failure, visual variants still work,
// and an audio trial halts with a message.
LatencyPageState::LatencyPageState(zembrix::Stopwatch& stopwatch, zembrix::Scheduler& scheduler,
                                   std::unique_ptr<zembrix::Random> random, zembrix::AudioEngine* audio,
                                   SettingsStore* settings)
    : m_stopwatch(stopwatch),
      m_scheduler(scheduler),
      m_random(std::move(random)),
      m_audio(audio),
      m_settings(settings) {
    // Creates an entry for each variant, selected or not, so that readers can use at() on the
    // results.
    for (Variant variant : kAllVariants) m_results[variant] = {};
}

LatencyPageState::~LatencyPageState() { dispose(); }

void LatencyPageState::initState() {
    // Stamped presses have this origin subtracted in handleInput(), which puts them on the same
    // scale as nowMicros().
    m_stopwatchOrigin = m_stopwatch.elapsedMicros();
    initAudio();
}

// Runs once; the destructor calls it again without effect. Voices are stopped before the list is
// cleared, because clearing it drops the timers that would have stopped them.
void LatencyPageState::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    cancelTimers();
    m_onsetPending = false;
    // A tone whose stop was still pending must not outlive the screen.
    for (auto& pending : m_pendingStops) {
        // An inactive timer has already done its work, so its voice needs no second stop.
        if (pending.timer && pending.timer->isActive() && m_audio) m_audio->stop(pending.voice);
    }
    m_pendingStops.clear();
    m_callbackContext.reset();
    // A frame callback still in flight finds its weak pointer expired and returns before touching
    // this object.
    m_aliveToken.reset();
    if (m_beepSource && m_audio) m_audio->disposeSource(*m_beepSource);
    m_beepSource.reset();
    TestFlow::dispose();
}

std::int64_t LatencyPageState::nowMicros() const { return m_stopwatch.elapsedMicros() - m_stopwatchOrigin; }

// The order follows kAllVariants, not the order of ticking: ticking the third variant and then the
// first still runs the first one first.
std::vector<Variant> LatencyPageState::activeVariants() const {
    std::vector<Variant> active;
    for (Variant variant : kAllVariants) {
        if (m_selected.count(variant)) active.push_back(variant);
    }
    return active;
}

// Clamps the index, so an index of 3 with two active variants gives the second. The fallback
// covers an empty selection.
Variant LatencyPageState::currentVariant() const {
    const auto active = activeVariants();
    if (active.empty()) return Variant::visualMouse;
    return active[static_cast<std::size_t>(std::clamp(m_variantIndex, 0, static_cast<int>(active.size()) - 1))];
}

// Stops whatever would move the trial on by itself. m_onsetPending is not touched here, so a
// caller that may interrupt a visual stimulus has to clear it.
void LatencyPageState::cancelTimers() {
    m_stimulusTimer.reset();
    m_followUpTimer.reset();
    m_stimulusAwaitsAudio = false;
    // The answer to a beep already requested no longer concerns any trial.
    ++m_beepSerial;
    m_heldReactionMicros.reset();
}

void LatencyPageState::clearTrial() {
    m_trialIndex = 0;
    m_trialPhase = TrialPhase::waiting;
    m_inputLocked = false;
    m_onsetPending = false;
    m_audioFailure.reset();
}

// At least one variant stays selected: removing the last one is refused. changed() is sent even
// then, so the view redraws the tick.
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
    restartFromBeginning();
}

void LatencyPageState::continueFromInterstitial() {
    // A second click while the views cross-fade finds the stage already at trials and cannot start
    // the trial again.
    if (phase() != TestPhase::running || m_runStage != RunStage::interstitial) return;
    m_runStage = RunStage::trials;
    m_trialIndex = 0;
    beginTrial();
}

void LatencyPageState::beginTrial() {
    cancelTimers();
    // The wait is random so that the stimulus cannot be anticipated. With nextInt() excluding its
    // bound, the + 1 makes the maximum reachable: limits of 1000 and 3000 would draw 0 to 2000 and
    // add 1000.
    const int forePeriodMs = kMinForePeriodMs + m_random->nextInt(kMaxForePeriodMs - kMinForePeriodMs + 1);
    m_trialPhase = TrialPhase::waiting;
    m_inputLocked = false;
    m_onsetPending = false;
    m_stimulusTimer = m_scheduler.singleShot(std::chrono::milliseconds(forePeriodMs), [this] { presentStimulus(); });
    changed();
}

void LatencyPageState::presentStimulus() {
    if (isAudio(currentVariant())) {
        presentBeep();
        return;
    }
    m_trialPhase = TrialPhase::stimulus;
    m_inputLocked = false;
    // The onset is the end of the first frame that shows the green panel.
    m_onsetPending = true;
    // If this stimulus is cut short and another follows, the older frame callback holds an
    // outdated number and cannot set the onset of the new one.
    const std::uint64_t serial = ++m_stimulusSerial;
    std::weak_ptr<int> alive = m_aliveToken;
    m_scheduler.afterNextFrame([this, alive, serial] {
        // The token is tested first, because the other two conditions read members of an object
        // that may be gone.
        if (alive.expired() || !m_onsetPending || serial != m_stimulusSerial) return;
        m_stimulusAtMicros = nowMicros();
        m_onsetPending = false;
    });
    changed();
}

// Judges a press by the time it was made, not by when it is handled. With an origin of 5000000 and
// a stamp of 7250000, the press lies at 2250000. Without a stamp the current time stands in, and
// the source is marked as the handler.
void LatencyPageState::handleInput(std::optional<zembrix::PressStamp> stamp) {
    if (!inTrials() || m_inputLocked) return;
    const std::int64_t pressedAt = stamp ? stamp->micros - m_stopwatchOrigin : nowMicros();
    const zembrix::StampSource source = stamp ? stamp->source : zembrix::StampSource::handler;
    switch (m_trialPhase) {
        case TrialPhase::waiting:
            falseStart();
            return;
        case TrialPhase::stimulus:
            // Before the green panel has reached the screen nothing could be seen yet,
            // and a press that arrived before the onset came before the stimulus.
            if (m_onsetPending || pressedAt < m_stimulusAtMicros) {
                falseStart();
            } else if (isAudio(currentVariant()) && !m_beepConfirmed) {
                // Kept until the engine confirms that the beep plays.
                m_heldReactionMicros = pressedAt - m_stimulusAtMicros;
                m_heldReactionStamp = source;
                // Locks the trial so that a second press cannot replace the one being held.
                m_inputLocked = true;
                changed();
            } else {
                record(pressedAt - m_stimulusAtMicros, source);
            }
            return;
        case TrialPhase::falseStart:
        case TrialPhase::recorded:
            // Presses during the pause after a false start or a recorded reaction are ignored; the
            // running timer decides what comes next.
            return;
    }
}

// Mouse variants react to pointer presses alone and the others to keys alone, so the wrong device
// neither scores nor causes a false start.
void LatencyPageState::onPointerPress(std::optional<zembrix::PressStamp> stamp) {
    if (inTrials() && usesMouse(currentVariant())) handleInput(stamp);
}

bool LatencyPageState::takesReactionKey(int key) const {
    return inTrials() && !usesMouse(currentVariant()) && isReactionKey(key);
}

// The trial index stays as it is, so the same trial is repeated after the pause. Raising the
// serial makes a frame callback still under way harmless.
void LatencyPageState::falseStart() {
    m_stimulusTimer.reset();
    m_stimulusAwaitsAudio = false;
    m_onsetPending = false;
    ++m_stimulusSerial;
    m_trialPhase = TrialPhase::falseStart;
    m_followUpTimer = m_scheduler.singleShot(std::chrono::milliseconds(kFalseStartPauseMs), [this] { beginTrial(); });
    changed();
}

void LatencyPageState::record(std::int64_t elapsed, zembrix::StampSource stamp) {
    m_inputLocked = true;
    // Nearest whole millisecond, an exact half rounding up.
    const int reaction = static_cast<int>(zembrix::roundHalfAwayFromZero(static_cast<double>(elapsed) / 1000.0));
    const Variant variant = currentVariant();
    m_results[variant].push_back(reaction);
    m_lastReactionMs = reaction;
    m_trialPhase = TrialPhase::recorded;
    // Raised before the callback, which therefore reports the first trial as 1. Until the next
    // trial begins, the index equals the number of trials done.
    m_trialIndex += 1;
    m_followUpTimer = m_scheduler.singleShot(std::chrono::milliseconds(kFollowUpMs), [this] { afterRecorded(); });
    if (m_onReactionRecorded) m_onReactionRecorded({variant, m_trialIndex, elapsed, reaction, stamp});
    changed();
}

void LatencyPageState::afterRecorded() {
    if (m_trialIndex < kTrialsPerVariant) {
        beginTrial();
        return;
    }
    cancelTimers();
    // With two active variants, index 0 leads to the second interstitial, and index 1 fails the
    // test and ends in the results.
    if (m_variantIndex + 1 < static_cast<int>(activeVariants().size())) {
        m_variantIndex += 1;
        m_trialIndex = 0;
        m_runStage = RunStage::interstitial;
    } else {
        enterResults();
    }
    changed();
}

// Discards the current variant's reactions and returns to its interstitial; those of earlier
// variants are kept.
void LatencyPageState::restartCurrentVariant() {
    cancelTimers();
    m_results[currentVariant()].clear();
    clearTrial();
    m_runStage = RunStage::interstitial;
    changed();
}

void LatencyPageState::restartFromBeginning() {
    enterRunning();
    m_runStage = RunStage::interstitial;
    clearSession();
    changed();
}

// Drops the reactions and the position in the run, but does not touch the set of selected
// variants.
void LatencyPageState::cancelSession() {
    enterSetup();
    clearSession();
    changed();
}

void LatencyPageState::clearSession() {
    m_variantIndex = 0;
    clearTrial();
    // The lists are emptied while their keys stay, which later lookups with at() rely on.
    for (auto& [variant, list] : m_results) list.clear();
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

// From the results the whole session starts over; in a run just the current variant does.
void LatencyPageState::restartByKey() {
    if (phase() == TestPhase::results) {
        restartFromBeginning();
    } else {
        restartCurrentVariant();
    }
}

std::vector<HistoryRecord> LatencyPageState::historyRecords() const {
    // The qualifier is needed because this member hides the free function of the same name.
    return latency::historyRecords(activeVariants(), m_results);
}

bool LatencyPageState::onOtherKey(int key) {
    if (!takesReactionKey(key)) return false;
    // No stamp is available on this path, so the reaction is timed at the moment of handling.
    handleInput();
    return true;
}

// ---- Audio ----

void LatencyPageState::initAudio() {
    if (!m_audio || !m_settings) {
        finishAudioSetup(QStringLiteral("no audio engine is available"));
        return;
    }
    // Set before the requests below, since an answer given inside a call would otherwise have its
    // result overwritten.
    m_audioSetup = AudioSetup::running;
    // A device that goes away is shown at once, not only at the next beep.
    m_audio->onDeviceLost(m_callbackContext.get(),
                          [this](const zembrix::AudioError& loss) { audioDeviceLost(loss.text()); });
    // The settings screen shows these same values: a stored value that is no choice
    // gives way to the default on both screens.
    readAudioSettings(*m_settings, m_callbackContext.get(), [this](const StoredAudioSettings& stored) {
        if (const auto error = stored.readError()) {
            finishAudioSetup(*error);
            return;
        }
        startEngine(stored.values());
    });
}

void LatencyPageState::startEngine(const AudioSettings& settings) {
    // An engine started earlier (by another screen) is used as it is.
    if (m_audio->isInitialized()) {
        prepareBeep();
        return;
    }
    m_audio->initialize(settings.sampleRate, settings.bufferFrames, kAudioChannels, m_callbackContext.get(),
                        [this](const std::optional<zembrix::AudioError>& error) {
                            if (error) {
                                finishAudioSetup(error->text());
                            } else {
                                prepareBeep();
                            }
                        });
}

void LatencyPageState::prepareBeep() {
    zembrix::AudioError refused;
    const auto source = m_audio->createWaveformSource(zembrix::Waveform::sine, false, 0.5, 0.0, &refused);
    if (!source) {
        finishAudioSetup(refused.text());
        return;
    }
    // Stored after success only; presentBeep() takes a missing source to mean that no beep can
    // sound.
    m_beepSource = source;
    m_audio->setWaveformFrequency(*source, kBeepFrequencyHz);
    // A nearly silent first playback, so that the first real beep starts as fast as the rest.
    m_audio->play(*source, kWarmUpVolume, m_callbackContext.get(), [this](const zembrix::PlayResult& result) {
        if (result.succeeded() && result.voice) stopVoiceLater(*result.voice, kWarmUpLengthMs);
    });
    // Does not wait for the warm-up sound to be answered, so its failure leaves the set-up ready.
    finishAudioSetup(std::nullopt);
}

// The new state is stored first, because presentBeep() would otherwise see a set-up still running
// and wait again. A stimulus that was waiting is presented after a failure too, and then halts
// with the stored error. After a false start the flag is already cleared and nothing is presented.
void LatencyPageState::finishAudioSetup(std::optional<QString> failure) {
    m_audioSetup = failure ? AudioSetup::failed : AudioSetup::ready;
    if (failure) m_audioSetupError = *failure;
    if (!m_stimulusAwaitsAudio) return;
    m_stimulusAwaitsAudio = false;
    if (inTrials() && m_trialPhase == TrialPhase::waiting) presentBeep();
}

void LatencyPageState::presentBeep() {
    if (m_audioSetup == AudioSetup::running) {
        // The beep cannot sound yet; the stimulus comes once the set-up is done.
        m_stimulusAwaitsAudio = true;
        return;
    }
    if (!m_beepSource || !m_audio) {
        haltAudioTrial(noSound(m_audioSetupError));
        return;
    }
    // This state is reset before playBeep(), as the answer may arrive inside the call and must not
    // be wiped afterwards.
    m_beepConfirmed = false;
    m_heldReactionMicros.reset();
    m_trialPhase = TrialPhase::stimulus;
    m_inputLocked = false;
    m_onsetPending = false;
    m_stimulusAtMicros = playBeep();
    // An engine that answers inside the call may have halted the trial already.
    if (!m_audioFailure) changed();
}

std::int64_t LatencyPageState::playBeep() {
    // Numbered before the request, so that an immediate answer already matches.
    const std::uint64_t serial = ++m_beepSerial;
    m_audio->play(*m_beepSource, kBeepVolume, m_callbackContext.get(),
                  [this, serial](const zembrix::PlayResult& result) { beepAnswered(serial, result); });
    // The onset is read once the play request has returned, so the time spent in the call is not
    // counted as reaction time.
    return nowMicros();
}

void LatencyPageState::beepAnswered(std::uint64_t serial, const zembrix::PlayResult& result) {
    // A full voice table is no error of the engine, but no beep sounds either.
    const bool playing = result.succeeded() && result.voice.has_value();
    // Comes before the check for outdated answers: a voice that started for an abandoned trial
    // still has to be stopped.
    if (playing) stopVoiceLater(*result.voice, kBeepLengthMs);
    // The number differs once cancelTimers() has run since the request, as happens on a restart or
    // a new trial.
    if (serial != m_beepSerial || !inTrials()) return;
    if (!playing) {
        haltAudioTrial(noSound(result.error.text().isEmpty() ? QStringLiteral("too many sounds are playing")
                                                             : result.error.text()));
        return;
    }
    m_beepConfirmed = true;
    if (m_heldReactionMicros && m_trialPhase == TrialPhase::stimulus) {
        const std::int64_t elapsed = *m_heldReactionMicros;
        m_heldReactionMicros.reset();
        // The held time is used unchanged, so a late confirmation adds nothing. With the onset at
        // 2000000, a press at 2230000 and the answer at 2260000, the reaction is 230 ms.
        record(elapsed, m_heldReactionStamp);
    }
}

void LatencyPageState::audioDeviceLost(const QString& reason) {
    // The engine dropped its sources with the device: every later beep halts with this reason.
    m_audioSetup = AudioSetup::failed;
    m_audioSetupError = reason;
    m_beepSource.reset();
    // Visual trials go on undisturbed, and a trial already halted keeps its first reason.
    if (inTrials() && isAudio(currentVariant()) && !m_audioFailure) {
        haltAudioTrial(noSound(reason));
    }
}

// Freezes the trial: no timer is left to continue it, and the lock makes presses count for
// nothing. It stays so until clearTrial() removes the failure, on a restart or when the session is
// cancelled.
void LatencyPageState::haltAudioTrial(const QString& reason) {
    cancelTimers();
    m_trialPhase = TrialPhase::waiting;
    m_inputLocked = true;
    m_onsetPending = false;
    m_audioFailure = reason;
    changed();
}

void LatencyPageState::stopVoiceLater(zembrix::AudioVoiceHandle voice, int delayMs) {
    // Entries whose timer has run out are removed here, so the list does not grow with each beep.
    std::erase_if(m_pendingStops,
                  [](const PendingStop& pending) { return !pending.timer || !pending.timer->isActive(); });
    PendingStop pending;
    pending.voice = voice;
    pending.timer = m_scheduler.singleShot(std::chrono::milliseconds(delayMs), [this, voice] {
        if (m_audio) m_audio->stop(voice);
    });
    // The stored entry keeps the timer and lets dispose() stop the voice early.
    m_pendingStops.push_back(std::move(pending));
}

}  // namespace quib::latency
