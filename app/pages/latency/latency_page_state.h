#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/pages/latency/variant.h"
#include "app/ui/test_flow.h"
#include "zembrix/audio_engine.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/random.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace quib {
class SettingsStore;
struct AudioSettings;
}  // namespace quib

namespace quib::latency {

// The running phase shows an interstitial before each variant's trials.
enum class RunStage { interstitial, trials };
enum class TrialPhase { waiting, stimulus, falseStart, recorded };

inline constexpr int kTrialsPerVariant = 5;
inline constexpr int kMinForePeriodMs = 800;
inline constexpr int kMaxForePeriodMs = 2500;
inline constexpr int kFalseStartPauseMs = 1000;
inline constexpr int kFollowUpMs = 600;

inline constexpr double kBeepFrequencyHz = 440.0;
inline constexpr double kBeepVolume = 1.0;
inline constexpr int kBeepLengthMs = 120;
inline constexpr double kWarmUpVolume = 0.01;
inline constexpr int kWarmUpLengthMs = 50;
// A 256-frame buffer at 48000 Hz, shown beside audio results; never subtracted from them.
inline constexpr double kBufferCompensationMs = 256.0 * 1000.0 / 48000.0;

// One stored reaction, as handed to whoever logs it.
struct RecordedReaction {
    Variant variant = Variant::visualMouse;
    int trial = 0;                                               // 1 to 5
    std::int64_t elapsedMicros = 0;                              // onset to input, unrounded
    int ms = 0;                                                  // what is stored
    zembrix::StampSource stamp = zembrix::StampSource::handler;  // where the input's time came from
};

// The latency test's session: phases, trials, fore-periods, false starts, stored
// reactions, restarts and the beep. Plain C++ driven by the stopwatch, scheduler
// and random seams; every change ends in one onChanged notification. The test
// flow's setup is the choice of variants; its running phase goes through every
// chosen variant, an interstitial and then five trials each.
//
// An input that arrives in the stimulus phase of a visual trial before the frame
// showing the green panel has ended (its onset not stamped yet) is a false start:
// the user cannot have seen a panel that is not on screen yet.
//
// An audio result must come from a beep that played. When the audio set-up
// failed, or the engine refuses a beep's play request, the trial records
// nothing: it halts in its waiting phase with input locked, and audioFailure()
// says why until the variant is restarted (R) or the session stopped (S). A
// stimulus that falls due while the set-up is still running waits for it. A
// reaction that comes before the engine has confirmed its beep is held until
// it does.
class LatencyPageState final : public TestFlow {
public:
    // audio and settings may be null: audio trials then halt with a failure.
    LatencyPageState(zembrix::Stopwatch& stopwatch, zembrix::Scheduler& scheduler,
                     std::unique_ptr<zembrix::Random> random, zembrix::AudioEngine* audio, SettingsStore* settings);
    ~LatencyPageState() override;
    void setOnReactionRecorded(std::function<void(const RecordedReaction&)> listener) {
        m_onReactionRecorded = std::move(listener);
    }

    // Starts the stopwatch and, without waiting, the audio set-up.
    void initState();
    // Cancels every timer, drops pending callbacks and releases the beep. Idempotent.
    void dispose() override;

    void toggleVariant(Variant variant);
    void startSession();
    // START: the session from its first variant.
    void startTest() override { startSession(); }
    void continueFromInterstitial();
    // One reaction input (a press of the mouse or of a reaction key), at the
    // stamp's stopwatch time, or now without one.
    void handleInput(std::optional<zembrix::PressStamp> stamp = std::nullopt);
    // A pointer press anywhere in the running view: an input only while the variant uses the mouse.
    void onPointerPress(std::optional<zembrix::PressStamp> stamp = std::nullopt);
    // Whether a press of this key now is a reaction input.
    bool takesReactionKey(int key) const;
    void restartCurrentVariant();
    void restartFromBeginning();
    void cancelSession();
    // S: back to the choice of variants.
    void reset() override { cancelSession(); }

    // Within the running phase: the interstitial or the trials.
    RunStage runStage() const { return m_runStage; }
    bool inTrials() const { return phase() == TestPhase::running && m_runStage == RunStage::trials; }
    const std::set<Variant>& selected() const { return m_selected; }
    int variantIndex() const { return m_variantIndex; }
    int trialIndex() const { return m_trialIndex; }
    TrialPhase trialPhase() const { return m_trialPhase; }
    bool inputLocked() const { return m_inputLocked; }
    const std::map<Variant, std::vector<int>>& results() const { return m_results; }
    int lastReactionMs() const { return m_lastReactionMs; }
    std::int64_t stimulusAtMicros() const { return m_stimulusAtMicros; }
    bool onsetPending() const { return m_onsetPending; }
    bool hasBeepSource() const { return m_beepSource.has_value(); }
    // Why the current audio trial halted without sound; empty otherwise.
    const std::optional<QString>& audioFailure() const { return m_audioFailure; }

    std::vector<Variant> activeVariants() const;
    Variant currentVariant() const;
    // Stopwatch reading in microseconds since initState.
    std::int64_t nowMicros() const;

    static bool isReactionKey(int key);

protected:
    void stopRun() override { cancelTimers(); }
    // R restarts the current variant while running, and the whole session from the results.
    void restartByKey() override;
    // Reaction keys go to the trial of a keyboard variant.
    bool onOtherKey(int key) override;
    // One record per variant of the finished session.
    std::vector<HistoryRecord> historyRecords() const override;

private:
    void beginTrial();
    void presentStimulus();
    void falseStart();
    void record(std::int64_t elapsedMicros, zembrix::StampSource stamp);
    void afterRecorded();
    void cancelTimers();
    void clearTrial();
    // Back to the first variant with every list emptied.
    void clearSession();

    void initAudio();
    void startEngine(const AudioSettings& settings);
    void prepareBeep();
    void finishAudioSetup(std::optional<QString> failure);
    void presentBeep();
    std::int64_t playBeep();
    void beepAnswered(std::uint64_t serial, const zembrix::PlayResult& result);
    void haltAudioTrial(const QString& reason);
    void audioDeviceLost(const QString& reason);
    void stopVoiceLater(zembrix::AudioVoiceHandle voice, int delayMs);

    zembrix::Stopwatch& m_stopwatch;
    zembrix::Scheduler& m_scheduler;
    std::unique_ptr<zembrix::Random> m_random;
    zembrix::AudioEngine* m_audio = nullptr;
    SettingsStore* m_settings = nullptr;

    RunStage m_runStage = RunStage::interstitial;
    std::set<Variant> m_selected{Variant::visualMouse, Variant::audioMouse};
    int m_variantIndex = 0;
    int m_trialIndex = 0;
    TrialPhase m_trialPhase = TrialPhase::waiting;
    bool m_inputLocked = false;
    std::map<Variant, std::vector<int>> m_results;
    std::int64_t m_stopwatchOrigin = 0;
    std::int64_t m_stimulusAtMicros = 0;
    bool m_onsetPending = false;
    std::uint64_t m_stimulusSerial = 0;
    zembrix::TimerPtr m_stimulusTimer;
    zembrix::TimerPtr m_followUpTimer;
    int m_lastReactionMs = 0;
    std::optional<zembrix::AudioSourceHandle> m_beepSource;
    enum class AudioSetup { running, ready, failed };
    AudioSetup m_audioSetup = AudioSetup::running;
    QString m_audioSetupError;
    bool m_stimulusAwaitsAudio = false;                // a beep fell due while the set-up ran
    std::uint64_t m_beepSerial = 0;                    // the current trial's beep; older answers are ignored
    bool m_beepConfirmed = false;                      // the engine took the current beep
    std::optional<std::int64_t> m_heldReactionMicros;  // answered before the confirmation
    zembrix::StampSource m_heldReactionStamp = zembrix::StampSource::handler;
    std::optional<QString> m_audioFailure;
    struct PendingStop {
        zembrix::AudioVoiceHandle voice = 0;
        zembrix::TimerPtr timer;
    };
    std::vector<PendingStop> m_pendingStops;
    bool m_disposed = false;

    // Completions of the settings store and the audio engine are tied to this
    // object, and after-frame callbacks to the token: both end with dispose.
    std::unique_ptr<QObject> m_callbackContext = std::make_unique<QObject>();
    std::shared_ptr<int> m_aliveToken = std::make_shared<int>(0);

    std::function<void(const RecordedReaction&)> m_onReactionRecorded;
};

}  // namespace quib::latency
