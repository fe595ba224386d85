#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/services/audio_settings.h"

class QLabel;

namespace quib::ui {
class DropDown;
}

namespace quib::settings {

struct SettingsViewProps {
    int sampleRate = kDefaultAudioSettings.sampleRate;
    int bufferSize = kDefaultAudioSettings.bufferFrames;
    // One label per offered buffer size, in order; they follow the sample rate.
    std::vector<QString> bufferLabels;
    std::optional<QString> statusMessage;
    bool statusIsError = false;
    // Which stored settings could not be read, and why; shown apart from the status box.
    std::optional<QString> readProblem;
    std::function<void(std::optional<int>)> onSampleRate;
    std::function<void(std::optional<int>)> onBufferSize;
};

// The settings once loaded: the title and the audio card with its two choice lists,
// the line saying what could not be read and, when there is one, the status box.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    using Props = SettingsViewProps;

    explicit SettingsView(Props props, QWidget* parent = nullptr);
    void setProps(Props props);

    ui::DropDown* sampleRateList() const { return m_sampleRate; }
    ui::DropDown* bufferSizeList() const { return m_bufferSize; }
    QLabel* statusBox() const { return m_status; }
    QLabel* readProblemLine() const { return m_readProblem; }

private:
    Props m_props;
    ui::DropDown* m_sampleRate = nullptr;
    ui::DropDown* m_bufferSize = nullptr;
    QWidget* m_statusRow = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_readProblemRow = nullptr;
    QLabel* m_readProblem = nullptr;
};

}  // namespace quib::settings
