#include "tests/support/allocation_meter.h"

#include <cstdlib>
#include <new>

namespace quib::testing {
namespace {

thread_local int t_meters = 0;
thread_local std::size_t t_bytes = 0;

void* allocate(std::size_t size) {
    if (t_meters > 0) t_bytes += size;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

AllocationMeter::AllocationMeter() {
    if (t_meters++ == 0) t_bytes = 0;
}

AllocationMeter::~AllocationMeter() { --t_meters; }

std::size_t AllocationMeter::bytes() const { return t_bytes; }

}  // namespace quib::testing

void* operator new(std::size_t size) { return quib::testing::allocate(size); }
void* operator new[](std::size_t size) { return quib::testing::allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
