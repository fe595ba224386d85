#include "app/pages/settings/settings_page_state.h"

#include <QStringList>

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

void ApplyQueue::restartEngine(const AudioSettings& choice) {
    if (m_audio.isInitialized()) m_audio.shutdown();
    m_audio.initialize(choice.sampleRate, choice.bufferFrames, kAudioChannels, nullptr,
                       [self = shared_from_this(), choice](std::optional<zembrix::AudioError> error) {
                           self->finish(choice, error ? std::optional(error->text()) : std::nullopt);
                       });
}

void ApplyQueue::finish(const AudioSettings& choice, std::optional<QString> error) {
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
    m_applies->setOnFinished([this](const AudioSettings& choice, std::optional<QString> error) {
        if (error) {
            setStatus(QStringLiteral("Audio init failed: ") + *error, true);
        } else {
            setStatus(reinitializedText(choice.sampleRate, choice.bufferFrames), false);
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

// "sample rate", "%1 Hz": what one setting is called, and how a value of it reads.
QString standInText(const QString& what, const QString& valueText, const StandInReason& reason, int used) {
    if (reason.readError) return unreadText(what, QStringLiteral("one"), *reason.readError);
    return QStringLiteral(
               "The stored %1 (%2) is not one of the choices: audio uses %3 until you choose one, "
               "and the stored value stays until then")
        .arg(what, valueText.arg(reason.stored), valueText.arg(used));
}

}  // namespace

std::optional<QString> SettingsPageState::readProblem() const {
    const auto& rate = m_sampleRateStandIn;
    const auto& size = m_bufferSizeStandIn;
    // A store that cannot be read at all fails both reads alike: one line says so.
    if (rate && size && rate->readError && rate->readError == size->readError) {
        return unreadText(QStringLiteral("sample rate and buffer size"), QStringLiteral("them"), *rate->readError);
    }
    QStringList lines;
    if (rate) lines << standInText(QStringLiteral("sample rate"), QStringLiteral("%1 Hz"), *rate, m_sampleRate);
    if (size) lines << standInText(QStringLiteral("buffer size"), QStringLiteral("%1 samples"), *size, m_bufferSize);
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(u'\n');
}

void SettingsPageState::loadSettings() {
    // Both keys are read even when the first fails, so that the screen knows which one
    // it could not read and shows the other as stored.
    readAudioSettings(m_store, m_context, [this](const StoredAudioSettings& stored) {
        m_sampleRate = stored.sampleRate.value;
        m_bufferSize = stored.bufferFrames.value;
        m_sampleRateStandIn = stored.sampleRate.standIn;
        m_bufferSizeStandIn = stored.bufferFrames.standIn;
        m_loading = false;
        changed();
    });
}

// A value equal to the one shown is still stored when the shown one is only the
// default standing in for what is stored: the user chose it.
void SettingsPageState::onSampleRateChanged(std::optional<int> value) {
    if (!value || (*value == m_sampleRate && !m_sampleRateStandIn)) return;
    m_sampleRate = *value;
    m_sampleRateStandIn.reset();
    saveAndReinit(kAudioSampleRateKey, m_sampleRate);
    changed();
}

void SettingsPageState::onBufferSizeChanged(std::optional<int> value) {
    if (!value || (*value == m_bufferSize && !m_bufferSizeStandIn)) return;
    m_bufferSize = *value;
    m_bufferSizeStandIn.reset();
    saveAndReinit(kAudioBufferSizeKey, m_bufferSize);
    changed();
}

void SettingsPageState::saveAndReinit(const QString& key, int value) {
    m_applies->enqueue({key, value, {m_sampleRate, m_bufferSize}});
}

}  // namespace quib
