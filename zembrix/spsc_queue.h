#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace zembrix {

// A bounded queue for exactly one producer thread and one consumer thread that
// never locks and never allocates: the audio callback can read it safely.
// Capacity must be a power of two; one slot stays empty to tell full from empty.
template <typename T, std::size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer side. False when the queue is full (the value is not queued).
    bool push(const T& value) noexcept {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) & kMask;
        if (next == m_head.load(std::memory_order_acquire)) return false;
        m_slots[tail] = value;
        m_tail.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side.
    std::optional<T> pop() noexcept {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return std::nullopt;
        T value = m_slots[head];
        m_head.store((head + 1) & kMask, std::memory_order_release);
        return value;
    }

    static constexpr std::size_t capacity() { return Capacity - 1; }

private:
    static constexpr std::size_t kMask = Capacity - 1;

    std::array<T, Capacity> m_slots{};
    alignas(64) std::atomic<std::size_t> m_head{0};  // next slot to read (consumer)
    alignas(64) std::atomic<std::size_t> m_tail{0};  // next slot to write (producer)
};

}  // namespace zembrix
