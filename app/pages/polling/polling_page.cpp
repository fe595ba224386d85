#include "app/pages/polling/polling_page.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/pages/polling/report_csv.h"

#include "app/pages/polling/results_view.h"
#include "app/pages/polling/running_view.h"
#include "app/pages/polling/setup_view.h"
#include "app/ui/screen_scaffold.h"
#include "zembrix/view_switcher.h"

namespace quib {

using polling::Phase;

PollingPage::PollingPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent), m_services(services) {
    m_state = std::make_unique<polling::PollingPageState>(*services.rawMouse);
    m_views = makeViewSwitcher(*this, kFade);
    m_footer = addBodyWithFooter(*this, m_views, *services.frameTimings, testScreenShortcuts(),
                                 services.platform.isSmallPhone());
    m_state->setOnChanged([this] { render(); });
    m_state->setLeaveScreen([this] { return goBack() == zembrix::KeyResult::handled; });
    render();
    m_state->checkCapability();
}

PollingPage::~PollingPage() { dispose(); }

void PollingPage::dispose() {
    // Answers that still arrive change nothing on a screen that is going away.
    m_state->setOnChanged({});
    m_state->dispose();
    if (m_running) m_running->dispose();
}

zembrix::KeyResult PollingPage::onKey(const QKeyEvent& event) {
    return m_state->onKey(event.key(), event.isAutoRepeat()) ? zembrix::KeyResult::handled
                                                             : zembrix::KeyResult::ignored;
}

void PollingPage::render() {
    const polling::PollingPageState& state = *m_state;
    polling::PollingPageState* pageState = m_state.get();

    QString key;
    switch (state.phase()) {
        case Phase::setup:
            key = QStringLiteral("setup");
            break;
        case Phase::running:
            key = QStringLiteral("running:%1").arg(state.runCounter());
            break;
        case Phase::results:
            key = QStringLiteral("results");
            break;
    }

    // A running view that is being replaced stops at once, not at the end of its fade.
    if (m_running && key != m_views->currentKey()) {
        m_running->dispose();
        m_running = nullptr;
    }

    switch (state.phase()) {
        case Phase::setup:
            m_views->show<polling::SetupView>(
                key, {state.durationSeconds(), [pageState](int seconds) { pageState->setDurationSeconds(seconds); },
                      state.mode(), [pageState](PollingMode mode) { pageState->setMode(mode); }, state.capability(),
                      [pageState] { pageState->startTest(); }, state.devices(), state.device(),
                      [pageState](std::optional<std::int64_t> device) { pageState->setDevice(device); }});
            break;
        case Phase::running:
            m_running = m_views->show<polling::RunningView>(
                key, {{state.durationSeconds(), state.mode(), state.sourceLabel(),
                       [pageState](polling::RunRecording run) {
                           pageState->finishTest(std::move(run.timestamps), std::move(run.timesUs));
                       },
                       state.runDevice()},
                      &m_services});
            break;
        case Phase::results:
            m_views->show<polling::ResultsView>(
                key, {state.timestamps(), state.sourceLabel(), [pageState] { pageState->startTest(); }, state.timesUs(),
                      [this] { exportCsv(); }, state.runDeviceName()});
            break;
    }
}

void PollingPage::exportCsv() {
    const polling::PollingStats stats = polling::calcStats(m_state->timestamps());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested =
        QDir(folder).filePath(polling::reportCsvFileName(QDate::currentDate(), stats.nearestStandardHz));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"), suggested,
                                                      QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty()) return;  // cancelled

    std::vector<std::int64_t> timesUs = m_state->timesUs();
    if (timesUs.empty())
        for (const std::int64_t ms : m_state->timestamps()) timesUs.push_back(ms * 1000);
    if (const auto error = polling::writeFileAtomically(path, polling::reportCsv(timesUs, m_state->sourceLabel()))) {
        // The message holds the chosen path and the system's error text: shown as they are.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Export failed"), *error, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

}  // namespace quib
