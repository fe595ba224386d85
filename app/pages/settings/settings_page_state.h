#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/services/audio_settings.h"

namespace zembrix {
class AudioEngine;
}

namespace quib {

class SettingsStore;

namespace settings {

// One choice of the user: the one setting it stores, and the parameters the engine
// restarts with. Only the chosen setting is written, so that a value the screen
// could not read, or one another quib has stored since, is not overwritten by the
// screen's idea of the other setting.
struct AudioChange {
    QString key;
    int value = 0;
    AudioSettings engine;
};

// Applies changes one after the other, in the order they were made: stores the
// changed key, restarts the engine, and reports the outcome. It lives until its last
// change is done, even when the screen that made the changes has closed.
class ApplyQueue : public std::enable_shared_from_this<ApplyQueue> {
public:
    using Finished = std::function<void(const AudioSettings&, std::optional<QString> error)>;

    ApplyQueue(SettingsStore& store, zembrix::AudioEngine& audio) : m_store(store), m_audio(audio) {}

    // Starts the change at once when none is being applied, otherwise after the ones before it.
    void enqueue(AudioChange change);
    // Told when a change starts being applied, and of its outcome. An outcome that a
    // waiting change supersedes at once is not told: that change starts in its place.
    // Both are cleared when nobody is left to show them.
    void setOnStarted(std::function<void()> started) { m_started = std::move(started); }
    void setOnFinished(Finished finished) { m_finished = std::move(finished); }

private:
    void runNext();
    void restartEngine(const AudioSettings& choice);
    void finish(const AudioSettings& choice, std::optional<QString> error);

    SettingsStore& m_store;
    zembrix::AudioEngine& m_audio;
    std::vector<AudioChange> m_pending;
    bool m_busy = false;
    std::function<void()> m_started;
    Finished m_finished;
};

}  // namespace settings

// The settings screen's state: the chosen sample rate and buffer size, loading, the
// status box of the last change, and what could not be read from the store. Every
// user action and every outcome ends in one onChanged call.
class SettingsPageState {
public:
    // `context` is the screen: reads that finish after it has gone are dropped.
    SettingsPageState(SettingsStore& store, zembrix::AudioEngine& audio, QObject* context);
    ~SettingsPageState();
    SettingsPageState(const SettingsPageState&) = delete;
    SettingsPageState& operator=(const SettingsPageState&) = delete;

    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

    void loadSettings();
    void onSampleRateChanged(std::optional<int> value);
    void onBufferSizeChanged(std::optional<int> value);
    // "256 samples (~5.3 ms)" at the chosen sample rate.
    QString bufferLabel(int bufferSize) const;

    int sampleRate() const { return m_sampleRate; }
    int bufferSize() const { return m_bufferSize; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    bool statusIsError() const { return m_statusIsError; }
    // Which stored settings could not be read or hold no choice, and why; absent when
    // both show what is stored. Such a setting shows the default the engine uses in its
    // place, and stays in the store as it is until the user chooses a value for it.
    std::optional<QString> readProblem() const;

    // "Audio reinitialized: 48000 Hz / 256 samples (~5.3 ms)"
    static QString reinitializedText(int sampleRate, int bufferSize);
    static QString millisecondsText(int bufferSize, int sampleRate);

private:
    // Stores the one changed setting and restarts the engine with both choices.
    void saveAndReinit(const QString& key, int value);
    void setStatus(std::optional<QString> message, bool isError);
    void changed();

    SettingsStore& m_store;
    zembrix::AudioEngine& m_audio;
    QObject* m_context = nullptr;
    std::function<void()> m_onChanged;
    std::shared_ptr<settings::ApplyQueue> m_applies;

    int m_sampleRate = kDefaultAudioSettings.sampleRate;
    int m_bufferSize = kDefaultAudioSettings.bufferFrames;
    bool m_loading = true;
    std::optional<QString> m_statusMessage;
    bool m_statusIsError = false;
    // Why the shown value stands in for the stored one, until the user chooses a value.
    std::optional<StandInReason> m_sampleRateStandIn;
    std::optional<StandInReason> m_bufferSizeStandIn;
};

}  // namespace quib
