#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace quib {

// The type a stored setting is read as.
enum class SettingType { boolean, integer, real, text };

// A setting's value; std::monostate when the key is not stored.
using SettingValue = std::variant<std::monostate, bool, std::int64_t, double, QString>;

struct SettingRead {
    SettingValue value;
    std::optional<QString> error;  // a readable text when the read failed
    bool ok() const { return !error.has_value(); }
};

// Keys of the two audio settings.
inline const QString kAudioSampleRateKey = QStringLiteral("audio-sample-rate");
inline const QString kAudioBufferSizeKey = QStringLiteral("audio-buffer-size");

// The settings store the screens use. Requests run in the order issued; their
// callbacks run on the UI thread and are dropped when the context object is gone.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual void getSettings(const QString& key, SettingType type, QObject* context,
                             std::function<void(SettingRead)> done) = 0;
    virtual void setSettings(const QString& key, const SettingValue& value, QObject* context,
                             std::function<void(std::optional<QString> error)> done) = 0;
};

}  // namespace quib
