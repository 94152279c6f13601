#include "jit/worker.h"

#include "platform/check.h"

namespace vexa::jit {

// The thread's body: its own module, one request at a time until the channel closes.
void CompileWorker::loop(platform::Receiver<Job> jobs, std::shared_ptr<Shared> shared, RuntimeSymbols symbols,
                         JitSettings settings) {
    shared->stack_space.store(platform::stack_space_left(), std::memory_order_release);
    auto made = new_jit_module(std::move(symbols), settings);
    std::unique_ptr<JitModule> module = made ? std::move(*made) : nullptr;
    if (module) module->quiet_ = true;
    for (;;) {
        auto job = jobs.recv();
        if (!job) break;
        // Once the module is released, what is still queued is dropped unanswered.
        if (shared->stopping.load(std::memory_order_acquire)) continue;
        CompileOutcome out;
        if (!module) {
            out.generator_error = made.error();
        } else {
            const JitFunc& f = job->func;
            // A replay entry without a frame is compiled every time it is asked for.
            if (f.replay_entry && !f.frame_backed) {
                if (std::optional<uint64_t> address = module->compile_counted(f))
                    out.code = module->make_code(f, *address);
            } else {
                out.code = module->compile_cached(f);
            }
            if (!out.code && module->generator_failed()) out.generator_error = module->failure_;
            out.refusal = std::move(module->refusal_);
            module->refusal_.clear();
        }
        const CompileStats& counted = compile_stats();
        shared->functions.store(counted.functions, std::memory_order_relaxed);
        shared->blocks.store(counted.blocks, std::memory_order_relaxed);
        shared->nanoseconds.store(counted.time.count(), std::memory_order_relaxed);
        (void)job->reply.send(std::move(out));
    }
}

CompileStats CompileWorker::stats() const {
    CompileStats s;
    s.functions = shared_->functions.load(std::memory_order_relaxed);
    s.blocks = shared_->blocks.load(std::memory_order_relaxed);
    s.time = std::chrono::nanoseconds(shared_->nanoseconds.load(std::memory_order_relaxed));
    return s;
}

std::unique_ptr<CompileWorker> CompileWorker::start(const RuntimeSymbols& symbols, const JitSettings& settings) {
    std::unique_ptr<CompileWorker> w(new CompileWorker());
    w->shared_ = std::make_shared<Shared>();
    auto [tx, rx] = platform::make_channel<Job>();
    auto body = [rx = std::make_shared<platform::Receiver<Job>>(std::move(rx)), shared = w->shared_, symbols,
                 settings]() mutable { loop(std::move(*rx), std::move(shared), std::move(symbols), settings); };
    auto thread = platform::spawn_thread(kCompileThreadName, kCompileThreadStack, std::move(body));
    if (!thread) return nullptr;
    w->jobs_ = std::move(tx);
    w->thread_ = std::move(*thread);
    return w;
}

CompileWorker::~CompileWorker() {
    if (thread_.joinable()) {
        shared_->stopping.store(true, std::memory_order_release);
        jobs_.close();
        (void)thread_.join();
    }
    note_background_stats_ended(stats());
}

std::unique_ptr<PendingState> CompileWorker::submit(JitFunc f) {
    auto [tx, rx] = platform::make_channel<CompileOutcome>();
    if (!jobs_.send(Job{std::move(f), std::move(tx)})) return nullptr;
    auto state = std::make_unique<PendingState>();
    state->answer = std::move(rx);
    return state;
}

}  // namespace vexa::jit
