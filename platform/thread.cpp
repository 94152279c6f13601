#include "platform/thread.h"

#include <pthread.h>
#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <exception>
#include <optional>

#include "platform/check.h"

namespace vexa::platform {

struct Thread::State {
    pthread_t handle{};
    std::string name;
    std::function<void()> body;
    std::optional<Error> fault;  // what escaped the body
};

namespace {

void* thread_entry(void* arg) {
    auto* state = static_cast<Thread::State*>(arg);
    pthread_setname_np(pthread_self(), state->name.c_str());
    try {
        state->body();
    } catch (const InternalError& e) {
        state->fault = Error{e.what(), 0};
    } catch (const std::exception& e) {
        state->fault = Error{e.what(), 0};
    } catch (...) {
        state->fault = Error{"unknown exception", 0};
    }
    state->body = nullptr;  // release what the body captured on its own thread
    return nullptr;
}

size_t usable_stack_size(size_t wanted) {
    size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    if (page == 0 || page == static_cast<size_t>(-1)) page = 4096;
    const size_t min = static_cast<size_t>(PTHREAD_STACK_MIN);
    size_t size = wanted < min ? min : wanted;
    return (size + page - 1) / page * page;
}

}  // namespace

Thread::Thread() = default;
Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        if (joinable()) join();
        state_ = std::move(other.state_);
    }
    return *this;
}

Thread::~Thread() {
    if (joinable()) join();
}

std::expected<void, Error> Thread::join() {
    VEXA_CHECK(state_ != nullptr, "join of a thread that is not joinable");
    pthread_join(state_->handle, nullptr);
    std::optional<Error> fault = std::move(state_->fault);
    state_.reset();
    if (fault) return std::unexpected(std::move(*fault));
    return {};
}

namespace {

// Starts the state's body on a thread with the given stack; the state stays the caller's when
// the system refuses.
int start_thread(Thread::State& state, size_t stack_size) {
    pthread_attr_t attr;
    int err = pthread_attr_init(&attr);
    if (err != 0) return err;
    err = pthread_attr_setstacksize(&attr, usable_stack_size(stack_size));
    if (err == 0) err = pthread_create(&state.handle, &attr, thread_entry, &state);
    pthread_attr_destroy(&attr);
    if (err != 0) return err;
    // Named from here too, so that others see the name as soon as this call returns.
    pthread_setname_np(state.handle, state.name.c_str());
    return 0;
}

}  // namespace

std::expected<Thread, Error> spawn_thread(const std::string& name, size_t stack_size,
                                                std::function<void()> body) {
    return spawn_thread_shrinking(name, stack_size, stack_size, std::move(body), nullptr);
}

std::expected<Thread, Error> spawn_thread_shrinking(const std::string& name, size_t stack_size,
                                                    size_t smallest, std::function<void()> body,
                                                    size_t* granted) {
    auto state = std::make_unique<Thread::State>();
    state->name = name.substr(0, kMaxThreadName);
    state->body = std::move(body);
    if (smallest > stack_size) smallest = stack_size;
    size_t size = stack_size;
    int err = start_thread(*state, size);
    // A stack the address space cannot hold (a low `ulimit -v`) is refused with EAGAIN or ENOMEM.
    while ((err == EAGAIN || err == ENOMEM) && size > smallest) {
        size = std::max(size / 2, smallest);
        err = start_thread(*state, size);
    }
    if (err != 0) return std::unexpected(errno_error(err));
    if (granted) *granted = size;
    Thread t;
    t.state_ = std::move(state);
    return t;
}

std::vector<std::string> process_thread_names() {
    std::vector<std::string> names;
    std::error_code ec;
    std::vector<std::filesystem::path> tasks;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) tasks.push_back(entry.path());
    std::sort(tasks.begin(), tasks.end());
    for (const auto& task : tasks) {
        std::ifstream in(task / "comm");
        std::string name;
        if (in && std::getline(in, name)) names.push_back(name);
    }
    return names;
}

std::string current_thread_name() {
    char buf[64] = {};
    if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0) return {};
    return buf;
}

}  // namespace vexa::platform

namespace vexa::platform {

namespace {
// The lowest usable address of the calling thread's stack, found once per thread; 0 when the
// system does not say.
uintptr_t stack_floor() {
    thread_local const uintptr_t floor = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t(0);
        void* addr = nullptr;
        size_t size = 0;
        size_t guard = 0;
        const bool ok = pthread_attr_getstack(&attr, &addr, &size) == 0;
        pthread_attr_getguardsize(&attr, &guard);
        pthread_attr_destroy(&attr);
        return ok ? reinterpret_cast<uintptr_t>(addr) + guard : uintptr_t(0);
    }();
    return floor;
}
}  // namespace

size_t stack_space_left() {
    const uintptr_t floor = stack_floor();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (floor == 0) return SIZE_MAX;
    return here > floor ? here - floor : 0;
}

}  // namespace vexa::platform
