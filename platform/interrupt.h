#pragma once
// Ctrl-C as a request: while an `InterruptGuard` lives, SIGINT sets bits in a word that the
// running work looks at, instead of ending the process. A second SIGINT ends it as usual.

#include <atomic>
#include <cstdint>

namespace vexa::platform {

class InterruptGuard {
public:
    // On SIGINT, `bits` are or-ed into `word` (one lock-free atomic operation).
    InterruptGuard(std::atomic<uint32_t>& word, uint32_t bits);
    // The handler that was there before comes back.
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // Whether the handler was installed.
    bool active() const { return active_; }

private:
    bool active_ = false;
};

}  // namespace vexa::platform
