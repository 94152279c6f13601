#pragma once
// Joinable threads with a chosen stack size and a name.

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace vexa::platform {

// Linux keeps at most 15 bytes of a thread name; longer names are cut.
inline constexpr size_t kMaxThreadName = 15;

// How a thread's body ended.
struct ThreadEnd {
    bool faulted = false;  // an exception escaped the body
    std::string fault;     // its message when faulted
};

class Thread {
public:
    Thread();
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Waits for a thread that was never joined.
    ~Thread();

    bool joinable() const { return state_ != nullptr; }
    // Waits for the thread to end. Joining a thread that is not joinable is an internal error.
    ThreadEnd join();

    struct State;

private:
    friend std::expected<Thread, std::string> spawn_thread(const std::string& name,
                                                           size_t stack_size,
                                                           std::function<void()> body);
    std::unique_ptr<State> state_;
};

// Starts body on a new thread with the given stack size (rounded up to what the system
// accepts) and name (cut to kMaxThreadName bytes). The error is the system's reason.
std::expected<Thread, std::string> spawn_thread(const std::string& name, size_t stack_size,
                                                std::function<void()> body);

// The name of the calling thread as the system keeps it.
std::string current_thread_name();

}  // namespace vexa::platform
