#include "platform/interrupt.h"

#include <signal.h>

namespace vexa::platform {

namespace {

std::atomic<std::atomic<uint32_t>*> g_word{nullptr};
std::atomic<uint32_t> g_bits{0};
struct sigaction g_previous {};

void on_interrupt(int) {
    if (std::atomic<uint32_t>* word = g_word.load(std::memory_order_relaxed))
        word->fetch_or(g_bits.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

static_assert(std::atomic<uint32_t>::is_always_lock_free, "a signal handler may only use lock-free atomics");

}  // namespace

InterruptGuard::InterruptGuard(std::atomic<uint32_t>& word, uint32_t bits) {
    g_bits.store(bits, std::memory_order_relaxed);
    g_word.store(&word, std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // The first interrupt asks; the handler is then reset, so that a second one ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    active_ = sigaction(SIGINT, &action, &g_previous) == 0;
    if (!active_) g_word.store(nullptr, std::memory_order_relaxed);
}

InterruptGuard::~InterruptGuard() {
    if (!active_) return;
    sigaction(SIGINT, &g_previous, nullptr);
    g_word.store(nullptr, std::memory_order_relaxed);
}

}  // namespace vexa::platform
