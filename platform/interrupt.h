#pragma once
// Ctrl-C and SIGTERM as requests: while an `InterruptGuard` lives, SIGINT (and SIGTERM when asked)
// sets bits in a word that the running work looks at, instead of ending the process. A second
// signal of the same kind ends it as usual.

#include <atomic>
#include <cstdint>

namespace vexa::platform {

// Ors `bits` (a stop reason in bits 8 and up) into a request word unless a stop reason is there
// already: the first reason stays. Lock-free, so a signal handler may call it.
inline void request_stop_bits(std::atomic<uint32_t>& word, uint32_t bits) {
    uint32_t w = word.load(std::memory_order_relaxed);
    while ((w >> 8) == 0 && !word.compare_exchange_weak(w, w | bits, std::memory_order_relaxed)) {
    }
}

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
