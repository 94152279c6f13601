#pragma once
// Joinable threads with a chosen stack size and a name.

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"

namespace vexa::platform {

// Linux keeps at most 15 bytes of a thread name; longer names are cut.
inline constexpr size_t kMaxThreadName = 15;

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
    // Waits for the thread to end. An exception that escaped its body comes back as the error:
    // an InternalError's message with its file and line, another exception's what().
    // Joining a thread that is not joinable is an internal error.
    std::expected<void, Error> join();

    struct State;

private:
    friend std::expected<Thread, Error> spawn_thread_shrinking(const std::string& name,
                                                               size_t stack_size, size_t smallest,
                                                               std::function<void()> body,
                                                               size_t* granted);
    std::unique_ptr<State> state_;
};

// Starts body on a new thread with the given stack size (rounded up to what the system
// accepts) and name (cut to kMaxThreadName bytes).
std::expected<Thread, Error> spawn_thread(const std::string& name, size_t stack_size,
                                                std::function<void()> body);

// As spawn_thread, and when the system refuses the stack for want of memory or address space,
// again with half of it, down to `smallest`; `granted` (when given) gets the size obtained. The
// error is the last refusal's.
std::expected<Thread, Error> spawn_thread_shrinking(const std::string& name, size_t stack_size,
                                                    size_t smallest, std::function<void()> body,
                                                    size_t* granted);

// The name of the calling thread as the system keeps it.
std::string current_thread_name();

// The names of this process's threads now (from /proc/self/task).
std::vector<std::string> process_thread_names();

// The bytes left on the calling thread's stack below the caller's frame; SIZE_MAX when the
// system does not tell the stack's bounds.
size_t stack_space_left();

}  // namespace vexa::platform
