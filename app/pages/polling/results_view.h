#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/pages/polling/interval_stats.h"
#include "app/pages/polling/polling_stats.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quib::ui {
class BarChart;
class CenteredFlowLayout;
class PastResultsLine;
}  // namespace quib::ui

namespace quib::polling {

struct ResultsViewProps {
    std::vector<std::int64_t> timestamps;
    // Empty when no source was resolved.
    QString sourceLabel;
    std::function<void()> onRetry;
    // The same reports in microseconds; the interval figures and charts need them.
    std::vector<std::int64_t> timesUs;
    // "Export CSV…": the page asks where and writes the file.
    std::function<void()> onExportCsv;
    // The device the run counted ("All devices" for every one); no card when empty.
    QString deviceName;
    // How the result stands against the past (HistorySave::linesFor); none without a history.
    QStringList pastLines;
    // Raw times that are each report's own (Wayland), not spread over a capture period.
    bool timesMeasured = false;
};

// The statistics of a finished run, or "Not enough data." when too few windows were active.
class ResultsView final : public QWidget {
    Q_OBJECT

public:
    using Props = ResultsViewProps;

    explicit ResultsView(Props props, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ResultsView)

    // The results are fixed once shown; the actions and the lines about the past are replaced.
    void setProps(Props props);

    const PollingStats& stats() const { return m_stats; }
    bool hasResult() const { return m_stats.activeWindows >= kMinActiveWindows; }
    // RETRY, or TRY AGAIN when there is not enough data.
    QPushButton* retryButton() const { return m_retry; }
    // The label of the stat card with the given caption, or nullptr when absent.
    QLabel* statValue(const QString& caption) const;
    const IntervalStats& intervalStats() const { return m_intervalStats; }
    // The report rate per 100 ms window and the interval histogram; nullptr without a result.
    ui::BarChart* rateChart() const { return m_rateChart; }
    ui::BarChart* intervalChart() const { return m_intervalChart; }
    QLabel* intervalCaption() const { return m_intervalCaption; }
    // nullptr without a result.
    QPushButton* exportButton() const { return m_export; }
    // nullptr without a result.
    ui::PastResultsLine* pastLine() const { return m_past; }

private:
    void buildResult(QWidget* content, QVBoxLayout* column);
    void buildNotEnoughData(QWidget* content, QVBoxLayout* column);
    void buildSteadiness(QWidget* content, QVBoxLayout* column);
    void addStatCard(QWidget* cards, ui::CenteredFlowLayout* flow, const QString& caption, const QString& value);

    Props m_props;
    PollingStats m_stats;
    QPushButton* m_retry = nullptr;
    std::vector<std::pair<QString, QLabel*>> m_statValues;
    std::vector<std::int64_t> m_timesUs;
    IntervalStats m_intervalStats;
    ui::BarChart* m_rateChart = nullptr;
    ui::BarChart* m_intervalChart = nullptr;
    QLabel* m_intervalCaption = nullptr;
    QPushButton* m_export = nullptr;
    ui::PastResultsLine* m_past = nullptr;
};

}  // namespace quib::polling
