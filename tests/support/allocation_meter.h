#pragma once

#include <cstddef>

namespace quib::testing {

// Counts the bytes that operator new hands out on this thread while it lives.
// Linking tests/support/allocation_meter.cpp replaces the global operator new.
class AllocationMeter {
public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    std::size_t bytes() const;
};

}  // namespace quib::testing
