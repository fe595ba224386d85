#pragma once

#include <deque>
#include <stdexcept>

#include "zembrix/random.h"

namespace zembrix::testing {

// Hands out the values a test queued, in order; running dry is a test error.
class ScriptedRandom final : public Random {
public:
    void queueInts(std::initializer_list<int> values) { m_ints.insert(m_ints.end(), values); }
    void queueDoubles(std::initializer_list<double> values) { m_doubles.insert(m_doubles.end(), values); }
    // Used once the queue is empty, when set (values below zero mean "not set").
    void setDefaultInt(int value) { m_defaultInt = value; }

    int nextInt(int bound) override {
        m_lastBound = bound;
        if (m_ints.empty()) {
            if (m_defaultInt >= 0) return m_defaultInt < bound ? m_defaultInt : bound - 1;
            throw std::logic_error("ScriptedRandom: no integer queued");
        }
        const int value = m_ints.front();
        m_ints.pop_front();
        if (value < 0 || value >= bound) throw std::out_of_range("ScriptedRandom: queued value outside the bound");
        return value;
    }

    double nextDouble() override {
        if (m_doubles.empty()) throw std::logic_error("ScriptedRandom: no real queued");
        const double value = m_doubles.front();
        m_doubles.pop_front();
        return value;
    }

    int lastBound() const { return m_lastBound; }

private:
    std::deque<int> m_ints;
    std::deque<double> m_doubles;
    int m_defaultInt = -1;
    int m_lastBound = 0;
};

}  // namespace zembrix::testing
