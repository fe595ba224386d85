#include "app/ui/test_flow.h"

#include <QtCore/qnamespace.h>

namespace quib {

void TestFlow::dispose() {
    m_onChanged = {};
    stopRun();
}

bool TestFlow::leaveScreen() {
    if (!m_leaveScreen || !m_leaveScreen()) return false;
    stopRun();
    return true;
}

bool TestFlow::onKey(int key, bool autoRepeat) {
    if (autoRepeat) return false;
    // Qt reports a letter key by its upper-case identity whatever the case typed.
    switch (key) {
        case Qt::Key_Escape:
            return leaveScreen();
        case Qt::Key_R:
            if (m_phase == TestPhase::setup) return false;
            restartByKey();
            return true;
        case Qt::Key_S:
            if (m_phase == TestPhase::setup) return false;
            reset();
            return true;
        default:
            return onOtherKey(key);
    }
}

bool TestFlow::onOtherKey(int) { return false; }

QString TestFlow::viewKey() const {
    switch (m_phase) {
        case TestPhase::setup:
            return QStringLiteral("setup");
        case TestPhase::running:
            return QStringLiteral("running:%1").arg(m_runCounter);
        case TestPhase::results:
            return QStringLiteral("results");
    }
    return {};
}

void TestFlow::enterSetup() { enter(TestPhase::setup); }

void TestFlow::enterRunning() {
    enter(TestPhase::running);
    m_runCounter += 1;
}

void TestFlow::enterResults() { enter(TestPhase::results); }

void TestFlow::enter(TestPhase phase) {
    stopRun();
    m_phase = phase;
}

void TestFlow::changed() {
    if (m_onChanged) m_onChanged();
}

}  // namespace quib
