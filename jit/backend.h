#pragma once
// The machine-code back end as the simulator sees it: a `JitModule` per thread, its compiled-code
// cache, the compile statistics, and the call into compiled code. The generator itself lives in
// the `vexa_jit_llvm` module, loaded at the first compile: a run that compiles nothing maps no
// LLVM.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "jit/ir.h"
#include "jit/runtime_symbols.h"
#include "jit/switches.h"

namespace vexa::jit {

struct RtContext;
struct LlvmApi;
class CodeStore;

// Each callable holds a counted reference to the generator whose memory holds its code (the
// background thread's included): the code stays valid while any callable of it lives, whatever
// became of the module that made it.
using CodeOwner = std::shared_ptr<const void>;

// Entry callable: the code, and the fewest frame words a fresh start and a resume need.
struct CompiledCode {
    uint64_t address = 0;
    uint64_t start_min = 0;
    uint64_t resume_min = 0;
    CodeOwner owner;
    bool from_store = false;  // loaded from the code store, not compiled in this run
};

// Function callable: the code and the shape of its result.
struct CompiledFunction {
    uint64_t address = 0;
    uint32_t result_words = 0;
    bool result_real = false;
    CodeOwner owner;
};

// Frame callable: the code and the number of saved words it takes.
struct CompiledFrame {
    uint64_t address = 0;
    uint64_t saved_words = 0;
    CodeOwner owner;
};

struct PendingState;
class CompileWorker;

// A compile handed to the background thread. `poll` never waits: none while the compile runs,
// then the code, or null when none came out (the compile failed, or the thread ended first).
class PendingCode {
public:
    PendingCode();
    explicit PendingCode(std::unique_ptr<PendingState> state);
    PendingCode(PendingCode&&) noexcept;
    PendingCode& operator=(PendingCode&&) noexcept;
    ~PendingCode();
    std::optional<std::shared_ptr<const CompiledCode>> poll();
    // After a poll without code: why the background thread had no generator, else "".
    const std::string& generator_error() const;

private:
    std::unique_ptr<PendingState> state_;
};

// The same for a function callable (`compile_later_copy`).
class PendingFunction {
public:
    PendingFunction(PendingCode code, uint32_t result_words, bool result_real)
        : code_(std::move(code)), result_words_(result_words), result_real_(result_real) {}
    std::optional<std::shared_ptr<const CompiledFunction>> poll();
    const std::string& generator_error() const { return code_.generator_error(); }

private:
    PendingCode code_;
    uint32_t result_words_ = 0;
    bool result_real_ = false;
};

// Per thread: compiles run on this thread, their blocks and their wall-clock time.
struct CompileStats {
    uint64_t functions = 0;
    uint64_t blocks = 0;
    std::chrono::nanoseconds time{0};
};
const CompileStats& compile_stats();
void reset_compile_stats();

// The "[compiled …]" line of `VEXA_PHASES`, or "" when nothing was compiled.
std::string format_compile_stats(const CompileStats& s);

// Per thread: functions loaded from the code store instead of compiled, and the time it took.
struct StoreStats {
    uint64_t loaded = 0;
    uint64_t saved = 0;
    std::chrono::nanoseconds time{0};
};
const StoreStats& store_stats();
// The "[loaded …]" line of `VEXA_PHASES`, or "" when nothing was loaded.
std::string format_store_stats(const StoreStats& s);

// What the background threads of this thread's modules compiled (those that ended, and the
// one running now), and its `VEXA_PHASES` line, or "" when they compiled nothing.
CompileStats background_compile_stats();
// (blank line before it unless it follows the line of this thread's compiles).
std::string format_background_compile_stats(const CompileStats& s, bool after_thread_line);
// A background thread that ended adds its counts to the requesting thread's.
void note_background_stats_ended(const CompileStats& s);

// The fields of a function that decide its machine code (everything but `name`).
struct CacheKey {
    JitFunc func;  // with an empty name
    bool operator==(const CacheKey& o) const;
};
uint64_t hash_compile_request(const CacheKey& key);

class JitModule {
public:
    ~JitModule();
    JitModule(const JitModule&) = delete;
    JitModule& operator=(const JitModule&) = delete;

    // Through the cache: equal functions share one code.
    std::shared_ptr<const CompiledCode> compile_cached(const JitFunc& f);
    std::shared_ptr<const CompiledFunction> compile_now_timed(const JitFunc& f, uint64_t& address);
    std::shared_ptr<const CompiledFrame> compile_now(const JitFunc& f);
    // On the background thread, started at the first submission; none when it cannot take the
    // request (it could not be started, or it ended): the caller compiles at once then. With
    // `VEXA_JIT_LATER_AT_ONCE` the compile runs here and the handle is ready at once.
    std::optional<PendingCode> compile_later(JitFunc f);
    std::optional<PendingFunction> compile_later_copy(const JitFunc& f);
    // Whether the background thread runs, and the stack bytes its body found free at its start
    // (tests look).
    bool background_running() const;
    size_t background_stack_space() const;
    CompileStats background_stats() const;
    // A generator failure the background thread met: one warning here, no more compiles.
    void note_background_failure(const std::string& reason);

    // Whether the generator came up, or failed (the one warning was given then).
    bool generator_loaded() const { return generator_ != nullptr; }
    bool generator_failed() const { return failed_; }
    size_t cache_size() const;
    // The code store of the settings, opened at its first use; null when it is off or cannot be
    // used (one warning then).
    CodeStore* store();

private:
    friend std::expected<std::unique_ptr<JitModule>, std::string> new_jit_module(
        RuntimeSymbols symbols, const JitSettings& settings);
    JitModule() = default;
    // Compiles with timing and counting; the code address, or none.
    std::optional<uint64_t> compile_counted(const JitFunc& f);
    // The same for several functions in one module of the generator; the background thread's
    // `VEXA_JIT_WHY` lines, one per function ("" for none), go to `refusals`.
    std::vector<std::optional<uint64_t>> compile_counted_many(std::span<const JitFunc* const> fs,
                                                              std::vector<std::string>& refusals);
    // The background thread's compile of several requests at once: as `compile_cached` (a replay
    // entry without a frame as `compile_counted`), the requests that miss the cache in one module.
    struct BatchAnswer {
        std::shared_ptr<const CompiledCode> code;  // null: no code
        std::string refusal;
    };
    std::vector<BatchAnswer> compile_batch(std::span<const JitFunc* const> fs);
    bool ensure_generator();
    std::shared_ptr<const CompiledCode> make_code(const JitFunc& f, uint64_t address) const;
    // The function's code from the store, placed in this process; null when the store has none.
    std::shared_ptr<const CompiledCode> from_store(const JitFunc& f);
    // Keeps what the generator gave for `f` in the store.
    void keep_in_store(const JitFunc& f, const std::string& image);
    void warn_generator(const std::string& reason);
    friend class CompileWorker;

    RuntimeSymbols symbols_;
    JitSettings settings_;
    std::string opt_;
    bool perf_map_ = false;
    bool why_ = false;
    const LlvmApi* api_ = nullptr;
    std::shared_ptr<void> generator_;
    bool failed_ = false;
    bool quiet_ = false;  // the background thread's module: failures go back to the requester
    std::string failure_;
    std::string refusal_;  // the background thread's last `VEXA_JIT_WHY` line
    std::unique_ptr<CompileWorker> worker_;
    bool busy_ = false;
    uint64_t function_counter_ = 0;
    std::unique_ptr<CodeStore> store_;
    bool store_tried_ = false;
    bool store_saves_ = true;
    std::unordered_map<std::string, uint64_t> runtime_addresses_;  // for placing stored code
    std::unordered_multimap<uint64_t, std::pair<CacheKey, std::shared_ptr<const CompiledCode>>> cache_;
};

// A module for this thread. Checks the settings at once (an unknown `VEXA_JIT_OPT` gives the
// warning text as the error); the generator comes at the first compile. Failing then: one warning
// on standard error, no more compiles.
std::expected<std::unique_ptr<JitModule>, std::string> new_jit_module(RuntimeSymbols symbols,
                                                                       const JitSettings& settings);

// Runs compiled code: status (`JitStatus`) and result word 0. A frame shorter than the code's
// minimum runs nothing and gives status 1.
struct EntryResult {
    int32_t status = 1;
    uint64_t first = 0;
};
EntryResult call_compiled_entry(const CompiledCode& code, RtContext* ctx, uint64_t* frame,
                                uint64_t frame_words, int64_t resume);

// `call_compiled_entry` at a position (`at` >= 0), inline in its caller.
inline EntryResult call_compiled_at(const CompiledCode& code, RtContext* ctx, uint64_t* frame, uint64_t frame_words,
                                    int64_t at) {
    if (frame_words < code.resume_min) return {};
    uint64_t result[4] = {0, 0, 0, 0};
    using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
    const int32_t status = reinterpret_cast<Entry>(code.address)(ctx, frame, result, at);
    return {status, result[0]};
}

// `call_compiled_at` of code whose address is known and whose words are enough.
[[gnu::always_inline]] inline EntryResult call_entry_address(uint64_t address, RtContext* ctx, uint64_t* frame,
                                                             int64_t at) {
    uint64_t result[4] = {0, 0, 0, 0};
    using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
    const int32_t status = reinterpret_cast<Entry>(address)(ctx, frame, result, at);
    return {status, result[0]};
}

// Whether this process has mapped the generator module (a test looks).
bool llvm_module_mapped();

}  // namespace vexa::jit
