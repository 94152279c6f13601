#include "platform/interrupt.h"

#include <signal.h>

namespace vexa::platform {

namespace {

std::atomic<std::atomic<uint32_t>*> g_word{nullptr};
std::atomic<uint32_t> g_int_bits{0};
std::atomic<uint32_t> g_term_bits{0};
struct sigaction g_previous_int {};
struct sigaction g_previous_term {};

void on_signal(int number) {
    const uint32_t bits = (number == SIGTERM ? g_term_bits : g_int_bits).load(std::memory_order_relaxed);
    if (std::atomic<uint32_t>* word = g_word.load(std::memory_order_relaxed)) request_stop_bits(*word, bits);
}

static_assert(std::atomic<uint32_t>::is_always_lock_free, "a signal handler may only use lock-free atomics");

bool install(int number, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // The first signal asks; the handler is then reset, so that a second one ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    return sigaction(number, &action, &previous) == 0;
}

}  // namespace

InterruptGuard::InterruptGuard(std::atomic<uint32_t>& word, uint32_t bits, uint32_t term_bits) {
    g_int_bits.store(bits, std::memory_order_relaxed);
    g_term_bits.store(term_bits, std::memory_order_relaxed);
    g_word.store(&word, std::memory_order_relaxed);
    active_ = install(SIGINT, g_previous_int);
    if (term_bits != 0) term_active_ = install(SIGTERM, g_previous_term);
    if (!active_ && !term_active_) g_word.store(nullptr, std::memory_order_relaxed);
}

InterruptGuard::~InterruptGuard() {
    if (active_) sigaction(SIGINT, &g_previous_int, nullptr);
    if (term_active_) sigaction(SIGTERM, &g_previous_term, nullptr);
    if (active_ || term_active_) g_word.store(nullptr, std::memory_order_relaxed);
}

}  // namespace vexa::platform
