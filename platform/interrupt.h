#pragma once
// Ctrl-C and SIGTERM as requests: while an `InterruptGuard` lives, SIGINT (and SIGTERM when asked)
// sets bits in a word that the running work looks at, instead of ending the process. A second
// signal of the same kind ends it as usual.

#include <atomic>
#include <cstdint>

namespace vexa::platform {

class InterruptGuard {
public:
    // On SIGINT, `bits` are or-ed into `word` (lock-free atomic operations) unless a stop reason
    // (bits 8 and up) is there already; on SIGTERM `term_bits`, when not 0 (otherwise SIGTERM
    // keeps its handler).
    InterruptGuard(std::atomic<uint32_t>& word, uint32_t bits, uint32_t term_bits = 0);
    // The handlers that were there before come back.
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // Whether the SIGINT handler was installed.
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool term_active_ = false;
};

}  // namespace vexa::platform
