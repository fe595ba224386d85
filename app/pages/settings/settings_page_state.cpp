#include "app/pages/settings/settings_page_state.h"

#include <QStringList>
#include <algorithm>

#include "app/services/sqlite_data_service/settings_store.h"
#include "zembrix/audio_engine.h"
#include "zembrix/numbers.h"

namespace quib {
namespace settings {

void ApplyQueue::enqueue(AudioChange change) {
    m_pending.push_back(std::move(change));
    runNext();
}

void ApplyQueue::runNext() {
    if (m_busy || m_pending.empty()) return;
    m_busy = true;
    const AudioChange change = m_pending.front();
    m_pending.erase(m_pending.begin());
    if (m_started) m_started();
    // Each step keeps the queue alive; no screen is needed for the change to complete.
    m_store.setSettings(change.key, std::int64_t{change.value}, nullptr,
                        [self = shared_from_this(), choice = change.engine](std::optional<QString> error) {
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

namespace {

QString unreadText(const QString& what, const QString& choose, const QString& error) {
    return QStringLiteral("Could not read the stored %1 (left unchanged until you choose %2): %3")
        .arg(what, choose, error);
}

}  // namespace

std::optional<QString> SettingsPageState::readProblem() const {
    const auto& rate = m_sampleRateReadError;
    const auto& size = m_bufferSizeReadError;
    // A store that cannot be read at all fails both reads alike: one line says so.
    if (rate && size && *rate == *size) {
        return unreadText(QStringLiteral("sample rate and buffer size"), QStringLiteral("them"), *rate);
    }
    QStringList lines;
    if (rate) lines << unreadText(QStringLiteral("sample rate"), QStringLiteral("one"), *rate);
    if (size) lines << unreadText(QStringLiteral("buffer size"), QStringLiteral("one"), *size);
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(u'\n');
}

void SettingsPageState::loadSettings() {
    // A stored value is adopted only when it is one of the offered choices.
    auto offered = [](const SettingRead& read, const auto& choices) -> std::optional<int> {
        const auto* number = std::get_if<std::int64_t>(&read.value);
        if (number == nullptr) return std::nullopt;
        if (std::find(choices.begin(), choices.end(), *number) == choices.end()) return std::nullopt;
        return static_cast<int>(*number);
    };
    // Both keys are read even when the first fails, so that the screen knows which one
    // it could not read and shows the other as stored.
    m_store.getSettings(kAudioSampleRateKey, SettingType::integer, m_context, [=, this](SettingRead rate) {
        m_store.getSettings(kAudioBufferSizeKey, SettingType::integer, m_context, [=, this](SettingRead size) {
            m_sampleRate = offered(rate, kSampleRates).value_or(kDefaultSampleRate);
            m_bufferSize = offered(size, kBufferSizes).value_or(kDefaultBufferSize);
            m_sampleRateReadError = rate.error;
            m_bufferSizeReadError = size.error;
            m_loading = false;
            changed();
        });
    });
}

// A value equal to the one shown is still stored when the shown one is only the
// default standing in for a value that could not be read: the user chose it.
void SettingsPageState::onSampleRateChanged(std::optional<int> value) {
    if (!value || (*value == m_sampleRate && !m_sampleRateReadError)) return;
    m_sampleRate = *value;
    m_sampleRateReadError.reset();
    saveAndReinit(kAudioSampleRateKey, m_sampleRate);
    changed();
}

void SettingsPageState::onBufferSizeChanged(std::optional<int> value) {
    if (!value || (*value == m_bufferSize && !m_bufferSizeReadError)) return;
    m_bufferSize = *value;
    m_bufferSizeReadError.reset();
    saveAndReinit(kAudioBufferSizeKey, m_bufferSize);
    changed();
}

void SettingsPageState::saveAndReinit(const QString& key, int value) {
    m_applies->enqueue({key, value, {m_sampleRate, m_bufferSize}});
}

}  // namespace quib
