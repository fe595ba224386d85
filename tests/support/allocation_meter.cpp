#include "tests/support/allocation_meter.h"

#include <cstdlib>
#include <new>

namespace quib::testing {
namespace {

thread_local int t_meters = 0;
thread_local std::size_t t_bytes = 0;

void* allocateOrNull(std::size_t size) noexcept {
    if (t_meters > 0) t_bytes += size;
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate(std::size_t size) {
    if (void* p = allocateOrNull(size)) return p;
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
// Every form of new that pairs with a replaced delete is replaced too (Qt uses the
// nothrow form), so that no block is freed by an allocator that did not make it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return quib::testing::allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return quib::testing::allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
