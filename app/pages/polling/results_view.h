#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/pages/polling/polling_stats.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quib::polling {

struct ResultsViewProps {
    std::vector<std::int64_t> timestamps;
    // Empty when no source was resolved.
    QString sourceLabel;
    std::function<void()> onRetry;
};

// The statistics of a finished run, or "Not enough data." when too few windows were active.
class ResultsView final : public QWidget {
    Q_OBJECT

public:
    using Props = ResultsViewProps;

    explicit ResultsView(Props props, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ResultsView)

    // The results are fixed once shown; only the action is replaced.
    void setProps(Props props);

    const PollingStats& stats() const { return m_stats; }
    bool hasResult() const { return m_stats.activeWindows >= kMinActiveWindows; }
    // RETRY, or TRY AGAIN when there is not enough data.
    QPushButton* retryButton() const { return m_retry; }
    // The label of the stat card with the given caption, or nullptr when absent.
    QLabel* statValue(const QString& caption) const;

private:
    void buildResult(QWidget* content, QVBoxLayout* column);
    void buildNotEnoughData(QWidget* content, QVBoxLayout* column);

    Props m_props;
    PollingStats m_stats;
    QPushButton* m_retry = nullptr;
    std::vector<std::pair<QString, QLabel*>> m_statValues;
};

}  // namespace quib::polling
