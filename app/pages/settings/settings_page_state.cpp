#include "app/pages/settings/settings_page_state.h"

#include <algorithm>

#include "app/services/sqlite_data_service/settings_store.h"
#include "zembrix/audio_engine.h"
#include "zembrix/numbers.h"

namespace quib {
namespace settings {

void ApplyQueue::enqueue(AudioChoice choice) {
    m_pending.push_back(choice);
    runNext();
}

void ApplyQueue::runNext() {
    if (m_busy || m_pending.empty()) return;
    m_busy = true;
    const AudioChoice choice = m_pending.front();
    m_pending.erase(m_pending.begin());
    if (m_started) m_started();
    // Each step keeps the queue alive; no screen is needed for the change to complete.
    m_store.setSettings(kAudioSampleRateKey, std::int64_t{choice.sampleRate}, nullptr,
                        [self = shared_from_this(), choice](std::optional<QString> error) {
                            if (error) return self->finish(choice, std::move(error));
                            self->storeBufferSize(choice);
                        });
}

void ApplyQueue::storeBufferSize(const AudioChoice& choice) {
    m_store.setSettings(kAudioBufferSizeKey, std::int64_t{choice.bufferSize}, nullptr,
                        [self = shared_from_this(), choice](std::optional<QString> error) {
                            if (error) return self->finish(choice, std::move(error));
                            self->restartEngine(choice);
                        });
}

void ApplyQueue::restartEngine(const AudioChoice& choice) {
    if (m_audio.isInitialized()) m_audio.shutdown();
    m_audio.initialize(choice.sampleRate, choice.bufferSize, SettingsPageState::kChannels, nullptr,
                       [self = shared_from_this(), choice](std::optional<zembrix::AudioError> error) {
                           self->finish(choice, error ? std::optional(error->text()) : std::nullopt);
                       });
}

void ApplyQueue::finish(const AudioChoice& choice, std::optional<QString> error) {
    m_busy = false;
    if (m_pending.empty() && m_finished) m_finished(choice, std::move(error));
    runNext();
}

}  // namespace settings

SettingsPageState::SettingsPageState(SettingsStore& store, zembrix::AudioEngine& audio, QObject* context)
    : m_store(store),
      m_audio(audio),
      m_context(context),
      m_applies(std::make_shared<settings::ApplyQueue>(store, audio)) {
    // The start of an apply clears the status box; whoever started it redraws.
    m_applies->setOnStarted([this] {
        m_statusMessage.reset();
        m_statusIsError = false;
    });
    m_applies->setOnFinished([this](const settings::AudioChoice& choice, std::optional<QString> error) {
        if (error) {
            setStatus(QStringLiteral("Audio init failed: ") + *error, true);
        } else {
            setStatus(reinitializedText(choice.sampleRate, choice.bufferSize), false);
        }
        changed();
    });
}

SettingsPageState::~SettingsPageState() {
    // Changes still being applied complete without a screen to report to.
    m_applies->setOnStarted({});
    m_applies->setOnFinished({});
}

void SettingsPageState::changed() {
    if (m_onChanged) m_onChanged();
}

QString SettingsPageState::millisecondsText(int bufferSize, int sampleRate) {
    return zembrix::fixed1(static_cast<double>(bufferSize) / static_cast<double>(sampleRate) * 1000.0);
}

QString SettingsPageState::bufferLabel(int bufferSize) const {
    return QStringLiteral("%1 samples (~%2 ms)").arg(bufferSize).arg(millisecondsText(bufferSize, m_sampleRate));
}

QString SettingsPageState::reinitializedText(int sampleRate, int bufferSize) {
    return QStringLiteral("Audio reinitialized: %1 Hz / %2 samples (~%3 ms)")
        .arg(sampleRate)
        .arg(bufferSize)
        .arg(millisecondsText(bufferSize, sampleRate));
}

void SettingsPageState::setStatus(std::optional<QString> message, bool isError) {
    m_statusMessage = std::move(message);
    m_statusIsError = isError;
}

void SettingsPageState::loadSettings() {
    // A stored value is adopted only when it is one of the offered choices.
    auto offered = [](const SettingRead& read, const auto& choices) -> std::optional<int> {
        const auto* number = std::get_if<std::int64_t>(&read.value);
        if (number == nullptr) return std::nullopt;
        if (std::find(choices.begin(), choices.end(), *number) == choices.end()) return std::nullopt;
        return static_cast<int>(*number);
    };
    auto failed = [this](const QString& error) {
        m_loading = false;
        setStatus(QStringLiteral("Could not read settings: ") + error, true);
        changed();
    };
    m_store.getSettings(kAudioSampleRateKey, SettingType::integer, m_context, [=, this](SettingRead rate) {
        if (!rate.ok()) return failed(*rate.error);
        m_store.getSettings(kAudioBufferSizeKey, SettingType::integer, m_context, [=, this](SettingRead size) {
            if (!size.ok()) return failed(*size.error);
            m_sampleRate = offered(rate, kSampleRates).value_or(kDefaultSampleRate);
            m_bufferSize = offered(size, kBufferSizes).value_or(kDefaultBufferSize);
            m_loading = false;
            changed();
        });
    });
}

void SettingsPageState::onSampleRateChanged(std::optional<int> value) {
    if (!value || *value == m_sampleRate) return;
    m_sampleRate = *value;
    saveAndReinit();
    changed();
}

void SettingsPageState::onBufferSizeChanged(std::optional<int> value) {
    if (!value || *value == m_bufferSize) return;
    m_bufferSize = *value;
    saveAndReinit();
    changed();
}

void SettingsPageState::saveAndReinit() { m_applies->enqueue({m_sampleRate, m_bufferSize}); }

}  // namespace quib
