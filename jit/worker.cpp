#include "jit/worker.h"

#include "platform/check.h"

namespace vexa::jit {

namespace {

// Small requests queued together compile in one module of the generator (its fixed cost per
// module is paid once); larger ones compile alone. A batch is answered when all of it is
// compiled: its size bounds how long the first of it waits.
constexpr size_t kBatchUnitBlocks = 32;
constexpr size_t kBatchBlocks = 256;
constexpr size_t kBatchUnits = 32;

bool batches(const JitFunc& f) { return f.blocks.size() <= kBatchUnitBlocks; }

}  // namespace

std::vector<CompileWorker::Job> CompileWorker::next_batch(platform::Receiver<Job>& jobs, std::optional<Job>& held) {
    std::vector<Job> batch;
    if (held) {
        batch.push_back(std::move(*held));
        held.reset();
    } else {
        auto job = jobs.recv();
        if (!job) return batch;
        batch.push_back(std::move(*job));
    }
    if (!batches(batch.front().func)) return batch;
    size_t blocks = batch.front().func.blocks.size();
    while (batch.size() < kBatchUnits) {
        auto more = jobs.try_recv();
        if (!more) break;
        if (!batches(more->func) || blocks + more->func.blocks.size() > kBatchBlocks) {
            // The next batch starts with it: the order of the requests stays.
            held = std::move(*more);
            break;
        }
        blocks += more->func.blocks.size();
        batch.push_back(std::move(*more));
    }
    return batch;
}

// The thread's body: its own module; what is queued when it looks, in submission order, until
// the channel closes.
void CompileWorker::loop(platform::Receiver<Job> jobs, std::shared_ptr<Shared> shared, RuntimeSymbols symbols,
                         JitSettings settings) {
    shared->stack_space.store(platform::stack_space_left(), std::memory_order_release);
    auto made = new_jit_module(std::move(symbols), settings);
    std::unique_ptr<JitModule> module = made ? std::move(*made) : nullptr;
    if (module) module->quiet_ = true;
    std::optional<Job> held;
    for (;;) {
        std::vector<Job> batch = next_batch(jobs, held);
        if (batch.empty()) break;
        // Once the module is released, what is still queued is dropped unanswered.
        if (shared->stopping.load(std::memory_order_acquire)) continue;
        std::vector<CompileOutcome> outs(batch.size());
        if (!module) {
            for (CompileOutcome& out : outs) out.generator_error = made.error();
        } else {
            std::vector<const JitFunc*> funcs;
            for (const Job& job : batch) funcs.push_back(&job.func);
            std::vector<JitModule::BatchAnswer> answers = module->compile_batch(funcs);
            for (size_t k = 0; k < batch.size(); ++k) {
                outs[k].code = std::move(answers[k].code);
                if (!outs[k].code && module->generator_failed()) outs[k].generator_error = module->failure_;
                outs[k].refusal = std::move(answers[k].refusal);
            }
        }
        const CompileStats& counted = compile_stats();
        shared->functions.store(counted.functions, std::memory_order_relaxed);
        shared->blocks.store(counted.blocks, std::memory_order_relaxed);
        shared->nanoseconds.store(counted.time.count(), std::memory_order_relaxed);
        for (size_t k = 0; k < batch.size(); ++k) (void)batch[k].reply.send(std::move(outs[k]));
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
