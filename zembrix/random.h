#pragma once

#include <random>

namespace zembrix {

class Random {
public:
    virtual ~Random() = default;
    // A uniform integer in [0, bound).
    virtual int nextInt(int bound) = 0;
    // A uniform real in [0, 1).
    virtual double nextDouble() = 0;
};

// Seeded unpredictably, as each screen's generator must be.
class SystemRandom final : public Random {
public:
    SystemRandom() : m_engine(std::random_device{}()) {}
    int nextInt(int bound) override { return std::uniform_int_distribution<int>(0, bound - 1)(m_engine); }
    double nextDouble() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

private:
    std::mt19937_64 m_engine;
};

}  // namespace zembrix
