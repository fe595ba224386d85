#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "zembrix/audio_engine.h"

class QObject;

namespace quib {

class SettingsStore;
struct SettingRead;

// The parameters the audio engine is started with, by whichever screen starts it.
struct AudioSettings {
    int sampleRate = 0;    // Hz
    int bufferFrames = 0;  // sample frames
    friend bool operator==(const AudioSettings&, const AudioSettings&) = default;
};

// The choices the settings screen offers, in its order: exactly the values the engine
// opens a device with.
inline constexpr const auto& kSampleRateChoices = zembrix::kOfferedSampleRates;
inline constexpr const auto& kBufferFrameChoices = zembrix::kOfferedBufferFrames;

// What is used for a setting that is not stored or holds no choice, and what the
// settings screen shows for one it cannot read.
inline constexpr AudioSettings kDefaultAudioSettings{48000, 256};
inline constexpr int kAudioChannels = 2;

static_assert(std::ranges::find(kSampleRateChoices, kDefaultAudioSettings.sampleRate) != kSampleRateChoices.end());
static_assert(std::ranges::find(kBufferFrameChoices, kDefaultAudioSettings.bufferFrames) != kBufferFrameChoices.end());

// Why a stored setting is not used as it is; the default stands in for it.
struct StandInReason {
    std::optional<QString> readError;  // the store could not read it, with this text
    std::int64_t stored = 0;           // otherwise the integer stored, which is no choice
};

// One stored audio setting as the engine takes it.
struct CheckedSetting {
    int value = 0;
    std::optional<StandInReason> standIn;  // absent when `value` is what is stored, or nothing is
};

// Both audio settings as read from the store and checked against the choices.
struct StoredAudioSettings {
    CheckedSetting sampleRate;
    CheckedSetting bufferFrames;

    AudioSettings values() const { return {sampleRate.value, bufferFrames.value}; }
    // The first read that failed, the sample rate's before the buffer size's.
    std::optional<QString> readError() const;
};

// Takes a stored value when it is one of the choices and the default otherwise.
// The reads are the store's integer reads of the two keys.
StoredAudioSettings checkAudioSettings(const SettingRead& sampleRate, const SettingRead& bufferFrames);

// Reads the sample rate and then the buffer size (also when the first read fails) and
// checks them. `done` runs on the UI thread, and not at all once `context` is gone.
void readAudioSettings(SettingsStore& store, QObject* context, std::function<void(const StoredAudioSettings&)> done);

}  // namespace quib
