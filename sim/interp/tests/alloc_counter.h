#pragma once
// Counts the heap allocations of the running thread while a counter is alive (the test
// program's operator new is replaced in interp_test.cpp).

#include <cstdint>

namespace vexa::sim::testing {

struct AllocCounter {
    AllocCounter();
    ~AllocCounter();
    uint64_t count() const;

private:
    uint64_t start_;
};

}  // namespace vexa::sim::testing
