// A bare Qt window that does only the latency test's job, as the floor any Qt
// program on this stack can reach: a panel that turns green after a random
// fore-period; the onset stamped once the frame showing green has been flushed,
// the press stamped in the mouse or key handler, as a plain Qt program does.
// Each reaction is printed in quib's console format, so that the latency robot
// reads both programs the same way:
//   Latency reaction: Visual + Mouse, trial 1/5, handler time: 201 ms (200734 us)
// The panel's colours and the stimulus's timing are quib's. Trials run one after
// the other for as long as the window is open; any button or key answers.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "tests/e2e/reaction_panel.h"

namespace {

using namespace quib::e2e::reaction_panel;

class ReactionPanel : public QWidget {
public:
    ReactionPanel() {
        setWindowTitle(QStringLiteral("bare window"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_nextTrial.setSingleShot(true);
        m_nextTrial.setTimerType(Qt::PreciseTimer);
        connect(&m_nextTrial, &QTimer::timeout, this, [this] { advance(); });
        m_clock.start();
        startTrial();
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        // The backing store has flushed the frame when the update request returns.
        if (event->type() == QEvent::UpdateRequest && m_state == State::go && !m_onsetMicros) {
            m_onsetMicros = nowMicros();
        }
        return handled;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgb(colourOf(m_state)));
    }

    void mousePressEvent(QMouseEvent*) override { answer("Visual + Mouse"); }

    void keyPressEvent(QKeyEvent* event) override {
        if (!event->isAutoRepeat()) answer("Visual + Keyboard");
    }

private:
    qint64 nowMicros() const { return m_clock.nsecsElapsed() / 1000; }

    void enter(State state, int nextInMs) {
        m_state = state;
        update();
        if (nextInMs >= 0) m_nextTrial.start(nextInMs);
    }

    void startTrial() {
        m_onsetMicros.reset();
        enter(State::waiting, QRandomGenerator::global()->bounded(kMinForePeriodMs, kMaxForePeriodMs + 1));
    }

    void advance() {
        if (m_state == State::waiting) {
            enter(State::go, -1);
        } else {
            startTrial();
        }
    }

    void answer(const char* variant) {
        const qint64 pressedAt = nowMicros();
        if (m_state == State::waiting || (m_state == State::go && !m_onsetMicros)) {
            enter(State::tooSoon, kTooSoonPauseMs);
            return;
        }
        if (m_state != State::go) return;
        const qint64 elapsed = pressedAt - *m_onsetMicros;
        ++m_trial;
        printReaction(variant, m_trial, "handler", elapsed);
        enter(State::recorded, kFollowUpMs);
    }

    State m_state = State::waiting;
    QTimer m_nextTrial;
    QElapsedTimer m_clock;
    std::optional<qint64> m_onsetMicros;
    int m_trial = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ReactionPanel panel;
    panel.resize(1280, 800);
    panel.show();
    return app.exec();
}
