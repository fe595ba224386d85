/*
 * Reads the two stored audio settings one after the other and turns each into a value the engine
 * offers. A setting that cannot be used is replaced by its default, and the reason travels with it
 * to the caller.
 */
#include "app/services/audio_settings.h"

#include <variant>

#include "app/services/sqlite_data_service/settings_store.h"

namespace quib {
namespace {

template <class Choices>
CheckedSetting check(const SettingRead& read, const Choices& choices, int fallback) {
    // A failed read carries its error text; a setting that was never stored gets the default
    // without a reason.
    if (!read.ok()) return {fallback, StandInReason{read.error, 0}};
    const auto* stored = std::get_if<std::int64_t>(&read.value);
    if (stored == nullptr) return {fallback, std::nullopt};  // not stored
    // Compared as 64-bit integers: a huge value must not wrap onto a choice.
    if (std::ranges::find(choices, *stored) == choices.end()) return {fallback, StandInReason{std::nullopt, *stored}};
    // The cast loses nothing, since the value equals a choice. A stored 4295015296 (2^32 + 48000)
    // was turned away above; narrowed first, it would have passed as 48000.
    return {static_cast<int>(*stored), std::nullopt};
}

}  // namespace

std::optional<QString> StoredAudioSettings::readError() const {
    for (const CheckedSetting* setting : {&sampleRate, &bufferFrames}) {
        if (setting->standIn && setting->standIn->readError) return setting->standIn->readError;
    }
    return std::nullopt;
}

StoredAudioSettings checkAudioSettings(const SettingRead& sampleRate, const SettingRead& bufferFrames) {
    return {check(sampleRate, kSampleRateChoices, kDefaultAudioSettings.sampleRate),
            check(bufferFrames, kBufferFrameChoices, kDefaultAudioSettings.bufferFrames)};
}

void readAudioSettings(SettingsStore& store, QObject* context, std::function<void(const StoredAudioSettings&)> done) {
    store.getSettings(kAudioSampleRateKey, SettingType::integer, context,
                      [&store, context, done = std::move(done)](const SettingRead& rate) {
                          // The second read is issued from the first one's callback, whatever the
                          // first returned, so the store must still exist by then. The rate is
                          // copied into the inner callback to outlast this one.
                          store.getSettings(
                              kAudioBufferSizeKey, SettingType::integer, context,
                              [rate, done](const SettingRead& size) { done(checkAudioSettings(rate, size)); });
                      });
}

}  // namespace quib
