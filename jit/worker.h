#pragma once
// The background compile thread "vexa-jit": one per module, started at the module's first
// background request. It compiles one request at a time in submission order with a module and
// a compiled-code cache of its own, and answers each through the request's own channel. Private
// to jit/.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jit/backend.h"
#include "platform/channel.h"
#include "platform/thread.h"

namespace vexa::jit {

// LLVM recurses deeply: the thread gets more stack than the system's default.
inline constexpr size_t kCompileThreadStack = size_t{8} << 20;
inline constexpr const char* kCompileThreadName = "vexa-jit";

struct CompileOutcome {
    std::shared_ptr<const CompiledCode> code;  // null: no code
    std::string generator_error;               // set when the generator could not be made
    std::string refusal;                       // the `VEXA_JIT_WHY` line of a refused compile
};

struct PendingState {
    std::optional<CompileOutcome> ready;            // compiled at once, or already received
    platform::Receiver<CompileOutcome> answer;      // else the answer to come
};

class CompileWorker {
public:
    // None when the thread cannot be started.
    static std::unique_ptr<CompileWorker> start(const RuntimeSymbols& symbols, const JitSettings& settings);
    // Skips what is still queued, waits for the compile under way, and joins the thread.
    ~CompileWorker();
    CompileWorker(const CompileWorker&) = delete;
    CompileWorker& operator=(const CompileWorker&) = delete;

    // Hands the request over; none when the thread is gone.
    std::unique_ptr<PendingState> submit(JitFunc f);
    bool running() const { return thread_.joinable(); }
    size_t stack_space() const { return shared_->stack_space.load(std::memory_order_acquire); }

    struct Job {
        JitFunc func;
        platform::Sender<CompileOutcome> reply;
    };
    struct Shared {
        std::atomic<bool> stopping{false};
        std::atomic<size_t> stack_space{0};
        // The thread's compile counts so far.
        std::atomic<uint64_t> functions{0};
        std::atomic<uint64_t> blocks{0};
        std::atomic<int64_t> nanoseconds{0};
    };
    CompileStats stats() const;

private:
    CompileWorker() = default;
    static void loop(platform::Receiver<Job> jobs, std::shared_ptr<Shared> shared, RuntimeSymbols symbols,
                     JitSettings settings);
    // The requests to compile next, in submission order: the next one, and when it is small the
    // small ones queued behind it (`held`: a request taken that starts the batch after); none
    // when the channel is closed.
    static std::vector<Job> next_batch(platform::Receiver<Job>& jobs, std::optional<Job>& held);
    platform::Sender<Job> jobs_;
    platform::Thread thread_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vexa::jit
