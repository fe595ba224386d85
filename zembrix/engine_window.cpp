#include "zembrix/engine_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "zembrix/display_sync.h"
#include "zembrix/engine.h"
#include "zembrix/startup_steps.h"

namespace zembrix {
namespace {
// How long frames are gathered before they are handed to listeners as one batch.
constexpr int kBatchIntervalMs = 100;
}  // namespace

EngineWindow::EngineWindow(QWidget* parent) : QWidget(parent), m_engine(std::make_unique<Engine>(*this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(kBatchIntervalMs);
    connect(&m_batchTimer, &QTimer::timeout, this, [this] { m_engine->frameTimings().deliverPending(); });

    m_engine->frameTimings().setFrameRequester([this] {
        // An update request with nothing dirty still ends as a (cheap) frame.
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
}

EngineWindow::~EngineWindow() {
    m_engine->frameTimings().setFrameRequester({});
    // The app's widgets use the engine's services until they are gone, so they go first.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
}

void EngineWindow::setContent(QWidget* content) { layout()->addWidget(content); }

void EngineWindow::afterFirstFrame(std::function<void()> callback, std::chrono::milliseconds atMost) {
    m_afterFirstFrame.push_back(std::move(callback));
    QTimer::singleShot(m_painted ? std::chrono::milliseconds(0) : atMost, this, &EngineWindow::runAfterFirstFrame);
}

void EngineWindow::runAfterFirstFrame() {
    // Whichever comes first, the frame or a callback's latest time, runs all that wait.
    const auto callbacks = std::move(m_afterFirstFrame);
    m_afterFirstFrame.clear();
    for (const auto& callback : callbacks) callback();
}

void EngineWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Window managers honour the minimum size; without one (a bare X server) the
    // window is set back to it here.
    if (event->size().expandedTo(minimumSize()) != event->size()) {
        QTimer::singleShot(0, this, [this] {
            // The platform window's size is the one the display server holds now.
            const QSize current = windowHandle() ? windowHandle()->size() : size();
            if (current.expandedTo(minimumSize()) != current) resize(current.expandedTo(minimumSize()));
        });
    }
}

void EngineWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_painted) return;
    m_painted = true;
    // The window paints first and its children after it; the frame is flushed to the
    // display server before the event loop turns again.
    if (!m_afterFirstFrame.empty()) QTimer::singleShot(0, this, &EngineWindow::runAfterFirstFrame);
    if (startup_steps::enabled()) {
        startup_steps::mark("first frame: painting starts");
        QTimer::singleShot(0, this, [] { startup_steps::mark("first frame flushed"); });
    }
}

bool EngineWindow::event(QEvent* event) {
    if (event->type() != QEvent::UpdateRequest) return QWidget::event(event);

    auto& frames = m_engine->frameTimings();
    const std::int64_t start = m_engine->stopwatch().elapsedMicros();
    const bool result = QWidget::event(event);
    const std::int64_t end = m_engine->stopwatch().elapsedMicros();
    // A frame that callbacks wait for (a stimulus onset is stamped by one) ends
    // when the display server has put it on screen, not when it was queued.
    if (frames.hasAfterFrameCallbacks()) waitForDisplayServer();
    frames.frameFinished({start, end});
    if (!m_batchTimer.isActive()) m_batchTimer.start();
    return result;
}

}  // namespace zembrix
