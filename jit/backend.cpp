/*
 * Compiles functions to native code through a generator module that is loaded with dlopen at the
 * first compile, and keeps the results in a cache and, where enabled, in a code store.
 * compile_cached tries the cache, then the store, then the generator; compile_later tries the
 * store and then passes the function to a background thread, whose answer PendingCode::poll picks
 * up. Compiles on the calling thread all go through compile_counted_many, which counts them,
 * reports refusals and saves images. Compiled code shares ownership of what holds its memory, so
 * it can outlive the module that made it.
 */
#include "jit/backend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "jit/code_image.h"
#include "jit/llvm_api.h"
#include "jit/rt_context.h"
#include "jit/store.h"
#include "jit/worker.h"
#include "platform/check.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace vexa::jit {

namespace {

// Per thread, so compiles on a background thread do not show up in the counts of the thread that
// asked for them; those travel through background_compile_stats instead.
thread_local CompileStats t_stats;
thread_local StoreStats t_store_stats;
// Of the background threads that ended, and the module whose thread runs now.
thread_local CompileStats t_background_ended;
thread_local const JitModule* t_background_module = nullptr;

// The generator module, loaded once per process; its api, or null with the reason.
struct Loaded {
    const LlvmApi* api = nullptr;
    std::string error;
};

// Guards the two variables below. Once g_load_tried is set and the first call has returned,
// nothing writes g_loaded again, which is why load_generator may hand out a reference that is read
// after the lock is gone.
std::mutex g_load_mutex;
bool g_load_tried = false;
Loaded g_loaded;

// The part before the last slash: "/opt/v/prog" gives "/opt/v", "/prog" gives an empty string (so
// adding "/" and a name still yields a path in the root), and a bare "prog" gives ".".
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Next to the program, else in the `bin` folder beside the program's folder.
const Loaded& load_generator() {
    std::lock_guard lock(g_load_mutex);
    if (g_load_tried) return g_loaded;
    // Set before the work, so a failure is as final as a success: later calls get the same error
    // without searching again.
    g_load_tried = true;
    const std::optional<std::string> exe = platform::executable_path();
    if (!exe) {
        g_loaded.error = "the program's own path is unknown";
        return g_loaded;
    }
    const std::string here = folder_of(*exe);
    // For a program at /opt/v/build/prog the folders are /opt/v/build and then /opt/v/bin.
    const std::string candidates[] = {here + "/" + kLlvmModuleName,
                                      folder_of(here) + "/bin/" + kLlvmModuleName};
    void* handle = nullptr;
    std::string why;
    for (const std::string& c : candidates) {
        // A file that is absent is passed over without a reason, while one that exists but does
        // not load leaves its dlerror text in `why`. That is how the message further down tells
        // "not installed" from "installed but broken".
        if (access(c.c_str(), F_OK) != 0) continue;
        handle = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        const char* e = dlerror();
        why = e ? e : c;
    }
    if (!handle) {
        g_loaded.error = why.empty() ? fmt::format("{} is not installed next to {}", kLlvmModuleName, *exe)
                                     : why;
        return g_loaded;
    }
    using Entry = const LlvmApi* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, kLlvmApiSymbol));
    const LlvmApi* api = entry ? entry() : nullptr;
    // The version is compared before any function of the table is called, since a table of another
    // version may be laid out differently. The handle is never closed, so the api pointer stays
    // valid for the rest of the process.
    if (!api || api->version != kLlvmApiVersion) {
        g_loaded.error = fmt::format("{} is of another build", kLlvmModuleName);
        return g_loaded;
    }
    g_loaded.api = api;
    return g_loaded;
}

// The perf map, opened at most once per process, written under one lock.
std::mutex g_perf_mutex;
bool g_perf_tried = false;
FILE* g_perf_file = nullptr;

// Appends one line per function in the form perf reads: start and size in hex, then the name.
// Address 0x7f00 with size 0x40 and name "add" gives "7f00 40 vhdl:add". When the file could not
// be opened, the call does nothing.
void write_perf_map(uint64_t address, uint64_t size, const std::string& name) {
    std::lock_guard lock(g_perf_mutex);
    if (!g_perf_tried) {
        g_perf_tried = true;
        // Linux perf looks in /tmp whatever TMPDIR says.
        const std::string path = fmt::format("/tmp/perf-{}.map", static_cast<long>(getpid()));
        g_perf_file = std::fopen(path.c_str(), "w");
        // Unbuffered, so each line is in the file as soon as it is written, even if the process
        // later ends without closing it.
        if (g_perf_file) std::setvbuf(g_perf_file, nullptr, _IONBF, 0);
    }
    if (!g_perf_file) return;
    const std::string line = fmt::format("{:x} {:x} vhdl:{}\n", address, size, name);
    (void)std::fwrite(line.data(), 1, line.size(), g_perf_file);
}

// The name is cleared because it does not affect the code: two equal functions under different
// names share one cache entry.
CacheKey key_of(const JitFunc& f) {
    CacheKey k{f};
    k.func.name.clear();
    return k;
}

// The number of words a frame needs for a call from the start. With 5 saved variables and 2
// parameter words it is 5 for a frame-backed function and 2 otherwise; a resume needs all 5 in
// both cases.
uint64_t start_minimum(const JitFunc& f) {
    return f.frame_backed ? f.saved_vars.size() : f.param_words;
}

// What the store keeps: any function with code. Each load places a copy of its own, so a replay
// entry without a frame, which the background thread compiles anew for each request, still gets
// code no other request shares.
bool storable(const JitFunc& f) { return !f.blocks.empty(); }

}  // namespace

const CompileStats& compile_stats() { return t_stats; }

const StoreStats& store_stats() { return t_store_stats; }

// Empty when nothing was loaded, so the result can be printed without a test. The time is kept in
// nanoseconds: 12,400,000 prints as "12 ms".
std::string format_store_stats(const StoreStats& s) {
    if (s.loaded == 0) return {};
    const double ms = static_cast<double>(s.time.count()) / 1e6;
    return fmt::format("[loaded {} functions from the code store in {:.0f} ms]\n", s.loaded, ms);
}

void reset_compile_stats() {
    t_stats = CompileStats{};
    t_store_stats = StoreStats{};
    t_background_ended = CompileStats{};
}

// Adds to totals of the calling thread, so it has to run on the thread that later asks for
// background_compile_stats. A worker's own counts are out of reach once it is gone, hence the
// handover.
void note_background_stats_ended(const CompileStats& s) {
    t_background_ended.functions += s.functions;
    t_background_ended.blocks += s.blocks;
    t_background_ended.time += s.time;
}

// The totals of ended workers plus the counts of the live one: 10 functions from an ended thread
// and 3 from its successor give 13.
CompileStats background_compile_stats() {
    CompileStats s = t_background_ended;
    if (t_background_module) {
        const CompileStats live = t_background_module->background_stats();
        s.functions += live.functions;
        s.blocks += live.blocks;
        s.time += live.time;
    }
    return s;
}

// The line for this thread already ends in a newline; with after_thread_line set, the leading one
// is left out so that no blank line comes between the two.
std::string format_background_compile_stats(const CompileStats& s, bool after_thread_line) {
    if (s.functions == 0) return {};
    const double ms = static_cast<double>(s.time.count()) / 1e6;
    return fmt::format("{}[compiled {} functions ({} blocks) in the background in {:.0f} ms]\n",
                       after_thread_line ? "" : "\n", s.functions, s.blocks, ms);
}

CompileStats JitModule::background_stats() const { return worker_ ? worker_->stats() : CompileStats{}; }

std::string format_compile_stats(const CompileStats& s) {
    if (s.functions == 0) return {};
    const double ms = static_cast<double>(s.time.count()) / 1e6;
    return fmt::format("\n[compiled {} functions ({} blocks) on this thread in {:.0f} ms]\n", s.functions,
                       s.blocks, ms);
}

// Decides whether two requests may share code, so a field of JitFunc that changes the generated
// code has to be compared here. The name is left out on purpose. The same fields feed
// hash_compile_request; equal keys must hash alike, so a field hashed there must be compared here
// too.
bool CacheKey::operator==(const CacheKey& o) const {
    const JitFunc& a = func;
    const JitFunc& b = o.func;
    return a.param_words == b.param_words && a.var_count == b.var_count &&
           a.saved_vars == b.saved_vars && a.written_back == b.written_back && a.entries == b.entries &&
           a.resume_limit == b.resume_limit && a.area_size == b.area_size &&
           blocks_equal(a.blocks, b.blocks) && a.frame_backed == b.frame_backed &&
           a.replay_entry == b.replay_entry && a.resume_anywhere == b.resume_anywhere &&
           a.entry == b.entry && a.result_words == b.result_words && a.result_real == b.result_real &&
           a.giveup_op == b.giveup_op && a.giveup_var == b.giveup_var && a.chain_leave == b.chain_leave &&
           a.native_entry == b.native_entry;
}

// Only narrows the search: the caches are multimaps on this value, and each candidate is still
// compared in full, so a collision costs time but never returns the wrong code.
uint64_t hash_compile_request(const CacheKey& key) {
    const JitFunc& f = key.func;
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&](uint64_t w) {
        h ^= w;
        h *= 0x100000001b3ull;
        h ^= h >> 29;
    };
    mix(f.param_words);
    mix(f.var_count);
    // Each list is preceded by its length so that neighbouring lists cannot run together. Saved
    // {1, 2} with written back {} mixes 2, 1, 2, 0, while {1} with {2} mixes 1, 1, 1, 2.
    mix(f.saved_vars.size());
    for (uint32_t v : f.saved_vars) mix(v);
    mix(f.written_back.size());
    for (uint32_t v : f.written_back) mix(v);
    mix(f.entries.size());
    for (uint32_t v : f.entries) mix(v);
    mix(f.resume_limit);
    mix(f.area_size);
    h = hash_blocks(h, f.blocks);
    // One bit per flag, so every combination gives a different word: frame_backed with result_real
    // is 1 | 8 = 9.
    mix((f.frame_backed ? 1 : 0) | (f.replay_entry ? 2 : 0) | (f.resume_anywhere ? 4 : 0) |
        (f.result_real ? 8 : 0) | (f.chain_leave ? 16 : 0));
    mix(f.entry);
    mix(f.result_words);
    mix(uint64_t{f.giveup_op} << 32 | f.giveup_var);
    mix(f.native_entry);
    return h;
}

// Checks the level and stores the settings, nothing more. The generator and the store are opened
// at first use, so a missing generator does not fail here but at the first compile.
std::expected<std::unique_ptr<JitModule>, std::string> new_jit_module(RuntimeSymbols symbols,
                                                                       const JitSettings& settings) {
    if (!known_opt_level(settings.opt))
        return std::unexpected(fmt::format(
            "VEXA_JIT_OPT={} is not none, speed or speed_and_size: nothing is compiled to native code",
            settings.opt));
    std::unique_ptr<JitModule> m(new JitModule());
    m->symbols_ = std::move(symbols);
    m->opt_ = settings.opt;
    m->perf_map_ = settings.perf_map;
    m->why_ = settings.why;
    m->settings_ = settings;
    return m;
}

// The background thread first (it waits at most for the compile under way); the generator goes
// with the last callable of its code.
JitModule::~JitModule() {
    // The pointer is cleared only after the worker has ended. It is a per-thread variable, so the
    // comparison concerns the thread that destroys the module, and without it
    // background_compile_stats would follow a dangling pointer.
    worker_.reset();
    if (t_background_module == this) t_background_module = nullptr;
}

size_t JitModule::cache_size() const { return cache_.size(); }

// Opens the store at first use and remembers the outcome, null included, so a folder that cannot
// be opened is tried once per module.
CodeStore* JitModule::store() {
    if (store_tried_) return store_.get();
    store_tried_ = true;
    if (!settings_.store) return nullptr;
    std::string folder = settings_.store_folder;
    if (folder.empty()) return nullptr;
    // A relative folder is fixed against the current folder at this moment, so a later change of
    // directory does not move the store. If the current folder is unknown, the path stays
    // relative.
    if (folder.front() != '/')
        if (std::optional<std::string> here = platform::current_folder()) folder = *here + "/" + folder;
    // The key is built from the runtime symbols and the optimization level, which ties the stored
    // code to both.
    auto opened = CodeStore::open(folder, store_build_key(symbols_, opt_));
    if (!opened) {
        warn_store_once(opened.error());
        return nullptr;
    }
    store_ = std::move(*opened);
    return store_.get();
}

// Finds, decodes and places stored code for f. Null means "compile it instead", whatever the
// cause: no store, no entry, an image that does not decode or one that cannot be placed. Only a
// success counts in the statistics, with the time from the key lookup on.
std::shared_ptr<const CompiledCode> JitModule::from_store(const JitFunc& f) {
    if (!storable(f)) return nullptr;
    CodeStore* s = store();
    if (!s) return nullptr;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<CodeStore::Key> key = s->key_of(f);
    if (!key) return nullptr;
    std::optional<std::string> bytes = s->find(*key);
    if (!bytes) return nullptr;
    std::optional<CodeImage> image = decode_image(*bytes);
    if (!image) return nullptr;
    // Filled once, at the first image that decodes. emplace keeps the first address given for a
    // name, so a symbol in `named` wins over one of the same name in `table`. The three memory
    // functions are added because LLVM may emit calls to them on its own.
    if (runtime_addresses_.empty()) {
        for (const RuntimeSymbol& r : symbols_.named) runtime_addresses_.emplace(r.name, r.address);
        for (const RuntimeRow& r : symbols_.table) runtime_addresses_.emplace(r.name, r.address);
        runtime_addresses_.emplace("memset", reinterpret_cast<uint64_t>(&::memset));
        runtime_addresses_.emplace("memcpy", reinterpret_cast<uint64_t>(&::memcpy));
        runtime_addresses_.emplace("memmove", reinterpret_cast<uint64_t>(&::memmove));
    }
    const std::vector<uint64_t> cells = call_cells(f);
    // Resolves the names the image refers to. A name made of kCellName and a decimal number picks
    // that call cell of this very function: the suffix "12" yields cells[12] if there are at least
    // 13. Other names are looked up among the runtime addresses, and 0 stands for "not found".
    auto loaded = load_image(*image, [this, &cells](std::string_view name) -> uint64_t {
        if (name.starts_with(kCellName)) {
            const std::string_view n = name.substr(kCellName.size());
            size_t k = 0;
            for (char c : n) k = c >= '0' && c <= '9' ? k * 10 + static_cast<size_t>(c - '0') : SIZE_MAX / 2;
            return !n.empty() && k < cells.size() ? cells[k] : 0;
        }
        auto it = runtime_addresses_.find(std::string(name));
        return it == runtime_addresses_.end() ? 0 : it->second;
    });
    if (!loaded) {
        if (why_) {
            // stdout is flushed before anything goes to stderr, here and in the other messages, so
            // that the two streams keep their order when they share a terminal.
            std::fflush(stdout);
            fmt::print(stderr, "[jit] {}: its stored code cannot be placed: {}\n", f.name, loaded.error());
            std::fflush(stderr);
        }
        return nullptr;
    }
    if (perf_map_) write_perf_map(loaded->address, loaded->size, f.name);
    // The owner comes from the loaded image, not from generator_: stored code runs without a
    // generator ever having been loaded.
    auto code = std::make_shared<CompiledCode>(CompiledCode{loaded->address, start_minimum(f),
                                                            static_cast<uint64_t>(f.saved_vars.size()),
                                                            std::move(loaded->owner), true});
    const auto end = std::chrono::steady_clock::now();
    ++t_store_stats.loaded;
    if (end > start) t_store_stats.time += std::chrono::duration_cast<std::chrono::nanoseconds>(end - start);
    if (settings_.trace) {
        std::fflush(stdout);
        fmt::print(stderr, "[jit] {}: from the store\n", f.name);
        std::fflush(stderr);
    }
    return code;
}

// Saves a fresh image under the key from_store looks up. It gives up quietly when there is nothing
// to save or the image cannot be prepared, since the code just compiled is usable either way.
void JitModule::keep_in_store(const JitFunc& f, const std::string& image) {
    if (image.empty() || !storable(f)) return;
    CodeStore* s = store();
    if (!s || !store_saves_) return;
    const std::optional<CodeStore::Key> key = s->key_of(f);
    if (!key) return;
    std::string kept = image;
    // The image is tied to the function's call cells before it is saved, because from_store
    // supplies their addresses anew by number at each load. An image for which this fails is not
    // kept.
    if (const std::vector<uint64_t> cells = call_cells(f); !cells.empty()) {
        std::optional<CodeImage> im = decode_image(image);
        if (!im || !bind_cells(*im, cells)) return;
        kept = encode_image(*im);
    }
    if (s->save(*key, kept)) {
        ++t_store_stats.saved;
    } else {
        // What it holds is still read.
        warn_store_once(fmt::format("the JIT's code store {} cannot be written: compiled code is not kept", s->folder()));
        store_saves_ = false;
    }
}

// Creates the generator at the first compile. A failure is recorded in failed_ and warned about
// once, unless the module is quiet; from then on each call returns false at once.
bool JitModule::ensure_generator() {
    if (generator_) return true;
    if (failed_) return false;
    const Loaded& l = load_generator();
    std::string error = l.error;
    if (l.api) {
        api_ = l.api;
        if (void* g = api_->create(opt_, symbols_, error)) {
            const LlvmApi* api = api_;
            // The deleter captures the api pointer by value, not `this`, because compiled code may
            // hold the generator after the module is destroyed.
            generator_ = std::shared_ptr<void>(g, [api](void* p) { api->destroy(p); });
            // Images are requested only when there is a store to put them in; otherwise
            // keep_in_store finds them empty and returns.
            if (store()) api_->keep_images(g, true);
        }
    }
    if (!generator_) {
        failed_ = true;
        failure_ = error;
        if (!quiet_) warn_generator(error);
        return false;
    }
    return true;
}

void JitModule::warn_generator(const std::string& reason) {
    std::fflush(stdout);
    fmt::print(stderr, "warning: the native-code generator is not available ({}): the run stays interpreted\n",
               reason);
    std::fflush(stderr);
}

// Takes over a failure the background thread met, so that the warning appears once and
// compile_later stops passing work on. A module that had already recorded a failure stays silent.
void JitModule::note_background_failure(const std::string& reason) {
    if (failed_) return;
    failed_ = true;
    failure_ = reason;
    warn_generator(reason);
}

std::shared_ptr<const CompiledCode> JitModule::make_code(const JitFunc& f, uint64_t address) const {
    return std::make_shared<CompiledCode>(
        CompiledCode{address, start_minimum(f), static_cast<uint64_t>(f.saved_vars.size()), generator_});
}

// The answer arrives through PendingCode::poll. An empty optional means the request was not
// accepted at all, which differs from an accepted request whose answer holds no code.
std::optional<PendingCode> JitModule::compile_later(JitFunc f) {
    // Asked before failed_ is looked at, so stored code is still served when the generator is
    // unavailable.
    if (std::shared_ptr<const CompiledCode> stored = from_store(f)) {
        auto state = std::make_unique<PendingState>();
        state->ready.emplace();
        state->ready->code = std::move(stored);
        return PendingCode(std::move(state));
    }
    if (failed_) return std::nullopt;
    // Compiles on the calling thread but answers in the same form, so the first poll finds the
    // result, or null code after a refusal.
    if (settings_.later_at_once) {
        auto state = std::make_unique<PendingState>();
        state->ready.emplace();
        if (std::optional<uint64_t> address = compile_counted(f)) state->ready->code = make_code(f, *address);
        return PendingCode(std::move(state));
    }
    // A worker whose thread has ended is dropped before a new one starts, so the two never exist
    // side by side.
    if (!worker_ || !worker_->running()) {
        worker_.reset();
        worker_ = CompileWorker::start(symbols_, settings_);
    }
    if (!worker_) return std::nullopt;
    t_background_module = this;
    std::unique_ptr<PendingState> state = worker_->submit(std::move(f));
    if (!state) {
        // The thread ended: a later request starts another.
        worker_.reset();
        return std::nullopt;
    }
    return PendingCode(std::move(state));
}

std::optional<PendingFunction> JitModule::compile_later_copy(const JitFunc& f) {
    JitFunc copy = f;
    std::optional<PendingCode> code = compile_later(std::move(copy));
    if (!code) return std::nullopt;
    return PendingFunction(std::move(*code), f.result_words, f.result_real);
}

bool JitModule::background_running() const { return worker_ && worker_->running(); }

size_t JitModule::background_stack_space() const { return worker_ ? worker_->stack_space() : 0; }

PendingCode::PendingCode() = default;
// The unique_ptr needs PendingState to be a complete type when it is destroyed or replaced, so
// these members are defined here, where it is.
PendingCode::PendingCode(std::unique_ptr<PendingState> state) : state_(std::move(state)) {}
PendingCode::PendingCode(PendingCode&&) noexcept = default;
PendingCode& PendingCode::operator=(PendingCode&&) noexcept = default;
PendingCode::~PendingCode() = default;

// Three outcomes: an empty optional while the compile is under way, a null pointer when there will
// be no code, or the code. The answer is kept in `ready`, so polling again gives the same result.
std::optional<std::shared_ptr<const CompiledCode>> PendingCode::poll() {
    if (!state_) return std::shared_ptr<const CompiledCode>();
    if (!state_->ready) {
        auto got = state_->answer.try_recv();
        // Only Empty means "not yet". Any other error means no answer can come any more, and it
        // becomes an empty outcome, so a caller does not poll forever after the thread has gone.
        if (!got && got.error() == platform::RecvError::Empty) return std::nullopt;
        state_->ready.emplace(got ? std::move(*got) : CompileOutcome{});
        state_->answer = platform::Receiver<CompileOutcome>();
        // Reached only on the poll that takes the answer, so the refusal is printed once, and by
        // the polling thread.
        if (!state_->ready->refusal.empty()) {
            std::fflush(stdout);
            std::fputs(state_->ready->refusal.c_str(), stderr);
            std::fflush(stderr);
        }
    }
    return state_->ready->code;
}

// Empty until a poll has taken the answer. The static string lets the function return a reference
// even when there is no state.
const std::string& PendingCode::generator_error() const {
    static const std::string none;
    return state_ && state_->ready ? state_->ready->generator_error : none;
}

// Passes on the three outcomes of PendingCode::poll. Each successful call builds a new
// CompiledFunction, but all of them share the owner of the same code.
std::optional<std::shared_ptr<const CompiledFunction>> PendingFunction::poll() {
    std::optional<std::shared_ptr<const CompiledCode>> code = code_.poll();
    if (!code) return std::nullopt;
    if (!*code) return std::shared_ptr<const CompiledFunction>();
    return std::make_shared<CompiledFunction>(
        CompiledFunction{(*code)->address, result_words_, result_real_, (*code)->owner});
}

// A batch of one. The refusal text is left in refusal_, and is filled only in a quiet module;
// otherwise the line has already been printed.
std::optional<uint64_t> JitModule::compile_counted(const JitFunc& f) {
    const JitFunc* one = &f;
    std::vector<std::string> lines;
    std::optional<uint64_t> address = compile_counted_many({&one, 1}, lines).front();
    refusal_ = std::move(lines.front());
    return address;
}

// Returns one address per function in the order of fs, empty where there is no code, and sizes
// `refusals` to match. Without a generator all are empty and nothing is counted.
std::vector<std::optional<uint64_t>> JitModule::compile_counted_many(std::span<const JitFunc* const> fs,
                                                                     std::vector<std::string>& refusals) {
    VEXA_CHECK(!busy_, "JIT compiles never nest");
    std::vector<std::optional<uint64_t>> out(fs.size());
    refusals.assign(fs.size(), std::string());
    if (fs.empty() || !ensure_generator()) return out;
    busy_ = true;
    const auto start = std::chrono::steady_clock::now();
    // What the generator takes: functions with blocks and an entry among them.
    std::vector<const JitFunc*> funcs;
    // Maps a position in funcs back to one in fs. For {A, B without blocks, C}, funcs is {A, C}
    // and index is {0, 2}, so out[1] stays empty.
    std::vector<size_t> index;
    std::vector<std::string> symbols;
    for (size_t i = 0; i < fs.size(); ++i) {
        const JitFunc& f = *fs[i];
        // The counter keeps symbols distinct when functions share a name: "vhdl0_add", then
        // "vhdl1_add". It advances for skipped functions too.
        std::string symbol = fmt::format("vhdl{}_{}", function_counter_++, f.name);
        if (f.blocks.empty() || f.entry >= f.blocks.size()) continue;
        funcs.push_back(&f);
        index.push_back(i);
        symbols.push_back(std::move(symbol));
    }
    std::vector<LlvmCompiled> compiled(funcs.size());
    std::vector<std::string> errors(funcs.size());
    if (funcs.size() == 1) {
        // A failed single compile is turned into address 0, the sign of refusal that the loop
        // below tests for both paths.
        if (!api_->compile(generator_.get(), *funcs[0], symbols[0], compiled[0], errors[0])) compiled[0].address = 0;
    } else if (!funcs.empty()) {
        api_->compile_many(generator_.get(), funcs.size(), funcs.data(), symbols.data(), compiled.data(),
                           errors.data());
    }
    const auto end = std::chrono::steady_clock::now();
    busy_ = false;
    // Counts what was asked for, including functions that were skipped or refused. The end time
    // was taken before the saving below, so store writes do not count as compile time.
    t_stats.functions += fs.size();
    for (const JitFunc* f : fs) t_stats.blocks += f->blocks.size();
    if (end > start) t_stats.time += std::chrono::duration_cast<std::chrono::nanoseconds>(end - start);
    for (size_t k = 0; k < funcs.size(); ++k) {
        const JitFunc& f = *funcs[k];
        if (compiled[k].address == 0) {
            if (!why_ || errors[k].empty()) continue;
            std::string line = fmt::format("[jit] {}: the code generator refused it: {}\n", f.name, errors[k]);
            // The background thread's lines are written by the thread that takes the answer.
            if (quiet_) {
                refusals[index[k]] = std::move(line);
            } else {
                std::fflush(stdout);
                std::fputs(line.c_str(), stderr);
                std::fflush(stderr);
            }
            continue;
        }
        if (perf_map_) write_perf_map(compiled[k].address, compiled[k].size, f.name);
        out[index[k]] = compiled[k].address;
        if (!compiled[k].image.empty()) keep_in_store(f, compiled[k].image);
    }
    return out;
}

// For {A, B, A} with nothing cached, misses is {A, B}, miss_of is {0, 1, none} and same[2] is 0:
// two compiles, three answers. The store is not searched here, though fresh images are still saved
// to it.
std::vector<JitModule::BatchAnswer> JitModule::compile_batch(std::span<const JitFunc* const> fs) {
    std::vector<BatchAnswer> out(fs.size());
    // Each function is answered from the cache, by an equal one before it in the batch, or by
    // its own compile; a replay entry without a frame compiles every time.
    constexpr size_t kOwn = SIZE_MAX;
    std::vector<size_t> same(fs.size(), kOwn);
    std::vector<std::optional<std::pair<CacheKey, uint64_t>>> keys(fs.size());
    std::vector<const JitFunc*> misses;
    std::vector<size_t> miss_of(fs.size(), kOwn);
    for (size_t i = 0; i < fs.size(); ++i) {
        const JitFunc& f = *fs[i];
        // Such an entry gets no key, so it neither takes code from the cache, nor shares with an
        // equal one in the batch, nor enters the cache afterwards.
        if (!(f.replay_entry && !f.frame_backed)) {
            CacheKey key = key_of(f);
            const uint64_t h = hash_compile_request(key);
            auto [lo, hi] = cache_.equal_range(h);
            bool hit = false;
            for (auto it = lo; it != hi && !hit; ++it)
                if (it->second.first == key) {
                    out[i].code = it->second.second;
                    hit = true;
                }
            if (hit) continue;
            // Looks only at earlier functions that are compiled themselves, so same[i] always
            // names the one that does the compile and never another duplicate.
            for (size_t j = 0; j < i && same[i] == kOwn; ++j)
                if (keys[j] && same[j] == kOwn && miss_of[j] != kOwn && keys[j]->second == h && keys[j]->first == key)
                    same[i] = j;
            keys[i].emplace(std::move(key), h);
            if (same[i] != kOwn) continue;
        }
        miss_of[i] = misses.size();
        misses.push_back(&f);
    }
    std::vector<std::string> refusals;
    const std::vector<std::optional<uint64_t>> addresses = compile_counted_many(misses, refusals);
    for (size_t i = 0; i < fs.size(); ++i) {
        if (out[i].code) continue;
        const size_t own = same[i] == kOwn ? i : same[i];
        if (miss_of[own] == kOwn) continue;
        const size_t m = miss_of[own];
        out[i].refusal = refusals[m];
        // `own` is smaller than i, so its code has already been filled in by this loop. After a
        // refusal the duplicate gets null code and the same refusal text.
        if (own != i) {
            out[i].code = out[own].code;
            continue;
        }
        if (!addresses[m]) continue;
        out[i].code = make_code(*fs[i], *addresses[m]);
        if (keys[i]) cache_.emplace(keys[i]->second, std::make_pair(std::move(keys[i]->first), out[i].code));
    }
    return out;
}

// Code from the store enters the cache like compiled code, so the next equal request skips the
// store as well. A refusal is not remembered: asking again compiles again.
std::shared_ptr<const CompiledCode> JitModule::compile_cached(const JitFunc& f) {
    CacheKey key = key_of(f);
    const uint64_t h = hash_compile_request(key);
    auto [lo, hi] = cache_.equal_range(h);
    for (auto it = lo; it != hi; ++it)
        if (it->second.first == key) return it->second.second;
    std::shared_ptr<const CompiledCode> code = from_store(f);
    if (!code) {
        std::optional<uint64_t> address = compile_counted(f);
        if (!address) return nullptr;
        code = make_code(f, *address);
    }
    cache_.emplace(h, std::make_pair(std::move(key), code));
    return code;
}

// Goes past the cache and the store lookup, so each call compiles. `address` is written only on
// success.
std::shared_ptr<const CompiledFunction> JitModule::compile_now_timed(const JitFunc& f, uint64_t& address) {
    std::optional<uint64_t> a = compile_counted(f);
    if (!a) return nullptr;
    address = *a;
    return std::make_shared<CompiledFunction>(CompiledFunction{*a, f.result_words, f.result_real, generator_});
}

std::shared_ptr<const CompiledFrame> JitModule::compile_now(const JitFunc& f) {
    std::optional<uint64_t> a = compile_counted(f);
    if (!a) return nullptr;
    return std::make_shared<CompiledFrame>(CompiledFrame{*a, static_cast<uint64_t>(f.saved_vars.size()), generator_});
}

// A negative `resume` starts the function, any other value continues it. With start_min 2 and
// resume_min 5, a frame of 3 words is enough to start but not to resume; the code is then not
// entered and a default result is returned.
EntryResult call_compiled_entry(const CompiledCode& code, RtContext* ctx, uint64_t* frame,
                                uint64_t frame_words, int64_t resume) {
    const uint64_t minimum = resume < 0 ? code.start_min : code.resume_min;
    if (frame_words < minimum) return {};
    uint64_t result[4] = {0, 0, 0, 0};
    using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
    const auto fn = reinterpret_cast<Entry>(code.address);
    const int32_t status = fn(ctx, frame, result, resume);
    return {status, result[0]};
}

// Reads the process's own mappings instead of g_loaded, so it also notices an LLVM library that
// came in by another way. Where /proc/self/maps cannot be opened, the answer is false.
bool llvm_module_mapped() {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps))
        found = std::strstr(line, kLlvmModuleName) != nullptr || std::strstr(line, "libLLVM") != nullptr;
    std::fclose(maps);
    return found;
}

}  // namespace vexa::jit
