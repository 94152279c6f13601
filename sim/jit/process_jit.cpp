#include "sim/jit/process_jit.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include <fmt/format.h>

#include "jit/backend.h"
#include "jit/rt_context.h"
#include "jit/stats.h"
#include "kernel/kernel.h"
#include "sim/interp/process.h"
#include "sim/interp/step_inline.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/switches.h"
#include "sim/jit/chain.h"
#include "sim/jit/chain_frames.h"
#include "sim/jit/runtime.h"
#include "sim/jit/signals.h"
#include "sim/jit/straight.h"
#include "sim/jit/translate.h"
#include "sim/jit/units.h"
#include "sim/jit/writes.h"
#include "sim/jit/translate_real.h"
#include "sim/vprof.h"

namespace vexa::sim {

// A compile on the background thread, which every process with an equal translation waits for.
struct InFlight {
    jit::PendingCode handle;
    std::shared_ptr<const ProcessUnit> unit;
    uint64_t hash = 0;
    bool done = false;
    std::shared_ptr<const jit::CompiledCode> code;  // once done; null when none came
};

// The words of `packed` in the hot record of a process.
constexpr size_t kPackedWords = 60;
// ProcessRun::waited_word of a unit without a Waited word.
constexpr uint32_t kNoWord = UINT32_MAX;

// What a process running compiled code keeps from entry to entry, made when it takes a unit: a
// process that only counts toward compiling holds none of it.
// The hot record: an entry reads the context and `arena_base` (lines 0-1), the heads after them
// and the words, signal entries, driver entries and renewed list packed behind them (lines 2 on,
// as far as a small unit's tables go), and the state's first line: the lines
// `prefetch_compiled_entry` asks for. Larger units keep their words and tables in their vectors.
struct ProcessRun {
    alignas(64) jit::RtContext rc;
    // The thread's byte arena (`rc.arena`) is emptied at each entry with one store.
    uint8_t* arena_base = nullptr;
    // The unit's words: in `packed` when they fit, else in `word_store`.
    uint64_t* words = nullptr;
    // The signal entries refreshed at each entry (`tables.renewed`, or its copy in `packed`),
    // and the entries they renew (`rc.signal_table`).
    const ProcessTables::Renewed* renewed = nullptr;
    jit::SigEntry* entries = nullptr;
    uint32_t word_count = 0;
    uint32_t renewed_count = 0;
    // The unit's words are locals and loop states alone, and no wait of the body can change a
    // local while the process is suspended (`words_kept`).
    bool keeps_words = false;
    // The last entry ended at a wait or the body's end with the frame written from the words,
    // and nothing has run on the frame since: the next entry takes the words as they are.
    bool words_current = false;
    // That entry left the frame's slots and loop states behind the words (a hot entry's wait or
    // body end): `catch_up_frame` writes them before anything reads the frame.
    bool frame_behind = false;
    // The body frame's scope, as the lean entry's wait looked at it first: 0 not yet, 1 no
    // protected object's, 2 a protected object's.
    uint8_t body_scope = 0;
    // The body frame's code as the direct entry last saw it, its operation count and the
    // position (`rc.position`) of its body's end once an entry ended there (0: not yet): the
    // entry reads no line of the code itself.
    uint32_t op_count = 0;
    uint32_t end_position = 0;
    uint32_t budget_word = 0;
    const Code* seen_code = nullptr;
    // What the direct entry would read from the unit, the code and the process's info, copied
    // when the unit is taken: the entry address (0 when the words are too few for the code),
    // the budget and Waited words (kNoWord: none), and whether the
    // body's end may end an activation here (a process with a sensitivity list, words kept, no
    // statistics).
    uint64_t entry_address = 0;
    uint32_t waited_word = kNoWord;
    bool lean_end = false;
    // The direct entry's runs not yet added to `ProcessJit::runs` (added at 255 and before the
    // count is read), once that count is past the drop rule's first 64: the entry then reads no
    // line of the `ProcessJit`.
    bool runs_settled = false;
    uint8_t pending_runs = 0;
    // Whether the unit's body is straight (`straight_body`): 0 not looked at yet, 1 yes, 2 no.
    uint8_t straight = 0;
    // The words, then the signal entries, the driver table and the renewed list, as they fit.
    alignas(16) uint64_t packed[kPackedWords];
    // The call chain the process is suspended in, while its frame stays at the call.
    ParkedChain parked;
    // The process's unit (`ProcessJit::unit`, copied when taken).
    const ProcessUnit* unit = nullptr;
    // The process's signal and driver tables for its unit, built at its first compiled entry.
    // Every entry compares the unit and the process they were built for with its own, and tests
    // `parked`: the four lie in one line.
    ProcessTables tables;
    // Each entry resets only what the last one may have changed.
    alignas(64) RtState state;
    std::vector<uint64_t> word_store;
    // The native entry's context (`arm_native`), and its renewals of the signal entries: each
    // entry's kernel signal and the first byte in the value list, valid while the kernel's
    // signal and value lists stay where they were when it was armed.
    struct NativeRenew {
        const kernel::KernelSignal* signal = nullptr;
        jit::SigEntry* entry = nullptr;
        const uint8_t* first = nullptr;
    };
    std::optional<ExecCtx> native_ctx;
    std::vector<NativeRenew> native_renew;
    const kernel::KernelSignal* native_signals = nullptr;
    const uint8_t* native_values = nullptr;
    // The step limit the native entry was armed under, with its budget and full limit.
    uint64_t native_step_limit = 0;
    uint64_t native_budget = 0;
    uint64_t native_full_limit = 0;
    // The native entry's exit (its position: the body's end, or the final wait), the pc and the
    // set it leaves with, the pc it enters at, and the budget word it starts with: the budget
    // less the steps of the operations it passes over there.
    uint32_t native_exit = 0;
    kernel::ProcessOutcome native_outcome;
    uint64_t native_next_pc = 0;
    uint64_t native_entry_pc = 0;
    uint64_t native_budget_word = 0;
    // The Waited word the native entry sets (kNoWord: none): one entered after a wait that does
    // not end the body passes over the body's end, which tests it.
    uint32_t native_waited_word = kNoWord;
    // The unit's final wait (`ProcessUnit::final_wait`) as the position its exit leaves with (0:
    // none), and its request, made once: 0 not yet, 1 made, 2 the interpreter's to make.
    uint32_t final_wait_pos = 0;
    uint8_t final_state = 0;
    WaitRequest final_request{};
};
static_assert(sizeof(jit::RtContext) + sizeof(uint8_t*) + sizeof(uint64_t*) <= 128,
              "an entry's context fits two cache lines");
static_assert(offsetof(ProcessRun, state) == 64 * kRunStateLine, "the state line that the entry's prefetch asks for");
static_assert(offsetof(RtState, chain_stack) / 64 == offsetof(RtState, wait) / 64 &&
                  (offsetof(RtState, chain_stack) + 2 * sizeof(void*) - 1) / 64 == offsetof(RtState, wait) / 64,
              "an exit's test of the chain stack reads the line of the wait");
static_assert(offsetof(ProcessRun, parked.parked) / 64 == offsetof(ProcessRun, tables) / 64 &&
                  offsetof(ProcessRun, unit) / 64 == offsetof(ProcessRun, tables) / 64 &&
                  offsetof(ProcessRun, tables) / 64 == (offsetof(ProcessRun, tables) + 2 * sizeof(void*) - 1) / 64,
              "the parked flag, the unit and the tables' unit and process in one line");
static_assert(offsetof(ProcessRun, tables) / 64 == kRunTablesLine, "the tables' line that the direct entry's prefetch asks for");

// Where the native entry starts: the body's top, or after the final wait when that wait does not
// end the body (a wait at the end goes on at the top, its end passed over).
static uint64_t native_entry_op(const ProcessUnit& u, const Code& code, uint64_t restart_pc) {
    if (!u.final_wait) return restart_pc;
    const uint64_t after = uint64_t{*u.final_wait} + 1;
    return after < code.ops.size() && code.ops[after].tag() != CodeOpTag::End ? after : restart_pc;
}

// The words of a new unit, zero: packed when they fit.
void place_words(ProcessRun& live, size_t n) {
    live.word_count = static_cast<uint32_t>(n);
    if (n <= kPackedWords) {
        std::fill_n(live.packed, n, 0);
        live.words = live.packed;
        live.word_store.clear();
    } else {
        live.word_store.assign(n, 0);
        live.words = live.word_store.data();
    }
}

// The tables just built, packed behind the words when they fit there; the context points at
// the entries and driver rows compiled code reads.
void place_tables(ProcessRun& live) {
    ProcessTables& t = live.tables;
    static_assert(sizeof(jit::SigEntry) % 8 == 0 && alignof(jit::SigEntry) <= 8 &&
                  alignof(ProcessTables::Renewed) <= 8);
    const size_t entry_words = t.signals.size() * sizeof(jit::SigEntry) / 8;
    static_assert(alignof(jit::DriveRow) <= 8);
    const size_t driver_words = (t.drivers.size() * sizeof(jit::DriveRow) + 7) / 8;
    const size_t renewed_words = (t.renewed.size() * sizeof(ProcessTables::Renewed) + 7) / 8;
    const size_t at = live.words == live.packed ? live.word_count : 0;
    if (at + entry_words + driver_words + renewed_words <= kPackedWords) {
        uint64_t* const base = live.packed + at;
        auto* entries = reinterpret_cast<jit::SigEntry*>(base);
        std::copy(t.signals.begin(), t.signals.end(), entries);
        // Every entry reads the renewed list, a drive its row: the list first, in the lines the
        // entry's prefetch asks for.
        auto* renewed = reinterpret_cast<ProcessTables::Renewed*>(base + entry_words);
        std::copy(t.renewed.begin(), t.renewed.end(), renewed);
        auto* drivers = reinterpret_cast<jit::DriveRow*>(base + entry_words + renewed_words);
        std::copy(t.drivers.begin(), t.drivers.end(), drivers);
        live.entries = entries;
        live.renewed = renewed;
        live.rc.driver_table = drivers;
    } else {
        live.entries = t.signals.data();
        live.renewed = t.renewed.data();
        live.rc.driver_table = t.drivers.data();
    }
    live.rc.driver_count = static_cast<uint32_t>(t.drivers.size());
    live.renewed_count = static_cast<uint32_t>(t.renewed.size());
    live.rc.signal_table = live.entries;
}

// Events trade a signal's value and previous slots: the entries' addresses are renewed.
[[gnu::always_inline]] inline void refresh_entries(ProcessRun& live, const kernel::KernelState& ks) {
    const uint8_t* values = ks.values.data();
    const kernel::KernelSignal* signals = ks.signals.data();
    // Read once: the stores below could alias the record.
    const ProcessTables::Renewed* const renewed = live.renewed;
    jit::SigEntry* const entries = live.entries;
    const uint32_t n = live.renewed_count;
    for (uint32_t i = 0; i < n; ++i) {
        const ProcessTables::Renewed& r = renewed[i];
        const kernel::KernelSignal& sig = signals[r.signal];
        jit::SigEntry& e = entries[r.entry];
        e.value = values + sig.value_at + r.offset;
        e.previous = values + sig.previous_at + r.offset;
        e.stamp = &sig.last_event_cycle;  // the signal list may grow during the run
    }
}

// What a check of a process that only counts toward compiling reads and writes lies in the
// first cache line; the second holds what it flushes and what an entry into compiled code reads.
struct alignas(64) ProcessJit {
    uint32_t checks = 0;
    // The thresholds of the settings the process was made under.
    uint32_t hot = 0;
    uint64_t hot_work = 0;
    // `steps - limit` at this process's last check (it grows with the operations an activation
    // runs and the work done inside them).
    uint64_t mark = 0;
    uint64_t last_steps = 0;       // the activation's steps at the last check
    uint64_t activation_mark = 0;  // `mark` at the current activation's start
    uint64_t unflushed = 0;        // counted here, not added to `work` yet
    int64_t countdown = 0;  // `ProcessState::jit_countdown` as the last check left it
    // Neither code nor a background compile: checks only count (`set_code`, `set_pending`).
    bool counting = true;
    // The switches compiled code looks at, as they were when it was compiled.
    bool stats = false;
    bool never = false;  // nothing to compile, or the compile failed
    bool frame_form_only = false;  // the direct form was dropped
    uint32_t fault_at = 0;
    // Interpreted operations counted toward the work threshold, over every process of the same
    // body (`JitUnits::body_work`: instances of one process get hot as one).
    uint64_t* work = nullptr;
    uint64_t own = 0;  // this process's part of `work`
    std::shared_ptr<const jit::CompiledCode> code;
    std::shared_ptr<const ProcessUnit> unit;
    std::unique_ptr<ProcessRun> run;
    // Entries into the code and those that ended handing back before a wait or the body's end.
    uint32_t runs = 0;
    uint32_t bailouts = 0;
    // The background compile the process waits for.
    std::shared_ptr<InFlight> pending;
    // Its body's sampled activation costs (`note_activation_cycles`).
    JitUnits::BodyTiming* timing = nullptr;

    void set_code(std::shared_ptr<const jit::CompiledCode> c) {
        code = std::move(c);
        counting = !code && !pending;
    }
    void set_pending(std::shared_ptr<InFlight> f) {
        pending = std::move(f);
        counting = !code && !pending;
    }
};
static_assert(offsetof(ProcessJit, fault_at) + sizeof(uint32_t) == 64 &&
                  offsetof(ProcessJit, bailouts) + sizeof(uint32_t) == 128,
              "a check reads one cache line, a flush or an entry one more");

void delete_process_jit(ProcessJit* j) { delete j; }

// Whether a suspended process keeps its compiled unit's words equal to its frame: the words are
// locals and loop states alone, and no wait's expressions (evaluated by the interpreter when it
// suspends or wakes) may write a local.
bool words_kept(const ProcessUnit& u, const ProcessState& p) {
    for (const UnitWord& w : u.words)
        if (w.kind >= UnitWord::Kind::ViewPtr) return false;
    const sema::Db* db = p.interp->db;
    if (!db) return false;
    auto writes = [&](const Lx& e) {
        const ExprReach r = expression_reach(*db, e, p.info.region);
        return r.writes_locals || r.unknown;
    };
    for (const CodeOp& op : p.body->ops) {
        const auto* w = op.get_if<op::Wait>();
        if (!w) continue;
        if ((w->until && writes(*w->until)) || (w->timeout && writes(*w->timeout))) return false;
        for (const Lx& e : w->on)
            if (writes(e)) return false;
    }
    return true;
}

namespace {

// The frame written from the words its code left it behind, while the unit is there.
void catch_up(ProcessState& p, ProcessJit& j) {
    ProcessRun* live = j.run.get();
    if (!live || !live->frame_behind) return;
    live->frame_behind = false;
    if (j.unit && !p.frames.empty()) write_unit_words(*j.unit, p.frames.front(), live->words);
}

// A process suspended in a chain of compiled calls that may leave: its frames made now, the
// callee's at the operation after its wait, so that the code can go. False when they cannot be.
bool unpark_to_frames(ProcessState& p) {
    ProcessRun* live = p.jit ? p.jit->run.get() : nullptr;
    if (!live || !live->parked.parked) return true;
    ParkedChain& c = live->parked;
    if (!parked_chain_leaves(c) || !p.jit->unit || p.frames.size() != 1 || !p.interp) return false;
    Frame& frame = p.frames.front();
    const uint64_t pc = frame.pc;
    frame.pc = c.call;
    write_unit_words(*p.jit->unit, frame, live->words);
    // Its tag is the block the callee resumes at: the operation after the wait.
    const RtState::ChainRecord left = c.records[0];
    if (!push_left_chain(p, *p.interp, left, live->arena_base, c.arena)) {
        frame.pc = pc;
        return false;
    }
    live->frame_behind = false;
    c.records.clear();
    c.arena.clear();
    c.parked = false;
    return true;
}

// The process runs interpreted from here on, without tier-up checks.
void drop_process_jit(ProcessState& p) {
    (void)unpark_to_frames(p);
    // The frame of a process suspended in a call chain stays at the call: its chain is its state.
    VEXA_CHECK(!p.jit || !p.jit->run || !p.jit->run->parked.parked,
               "a process's code is dropped while it is suspended in a chain of compiled calls");
    if (p.jit) catch_up(p, *p.jit);
    p.jit_run = nullptr;
    p.jit.reset();
}

}  // namespace

bool has_compiled_code(const ProcessJit* j) { return j && j->code; }

void catch_up_frame(ProcessState& p) {
    if (p.jit) catch_up(p, *p.jit);
}

ProcessJit* new_process_jit(const ProcessState& p) {
    const jit::JitSettings& s = jit::jit_settings();
    if (!s.enabled || (!s.skip.empty() && jit::jit_skip_listed_process(s, p.info.name_text()))) return nullptr;
    auto* j = new ProcessJit();
    j->hot = s.hot;
    j->hot_work = s.hot_work;
    Interp& interp = *p.interp;
    if (!interp.jit_units) interp.jit_units = std::make_unique<JitUnits>();
    j->work = &interp.jit_units->body_work[p.body.get()];
    j->timing = &interp.jit_units->body_timing[p.body.get()];
    return j;
}

namespace {

// The units of this thread by content, so that processes whose translations are equal share one
// unit and its code.
struct UnitCache {
    std::unordered_multimap<uint64_t, std::pair<std::shared_ptr<const ProcessUnit>,
                                                std::shared_ptr<const jit::CompiledCode>>>
        units;
    std::unordered_multimap<uint64_t, std::shared_ptr<InFlight>> in_flight;
    // Under `VEXA_JIT_TRACE`: the processes each unit serves, and the units made for each body.
    std::unordered_map<const ProcessUnit*, UnitUsers> users;
    std::unordered_map<const void*, uint32_t> body_units;
};
thread_local UnitCache t_units;

// The trace's count of the processes that run `unit`.
void note_unit_user(const ProcessUnit* unit, const ProcessState& p) {
    if (!jit::jit_settings().trace) return;
    if (auto it = t_units.users.find(unit); it != t_units.users.end()) it->second->insert(&p);
}

uint64_t unit_hash(const ProcessUnit& u) {
    jit::CacheKey key{u.func};
    key.func.name.clear();
    uint64_t h = jit::hash_compile_request(key);
    for (const UnitWord& w : u.words) h = (h ^ (static_cast<uint64_t>(w.kind) << 32 | w.index)) * 0x100000001b3ull;
    for (const uint32_t row : u.signal_rows) h = (h ^ row) * 0x100000001b3ull;
    for (const DrivenSignal& d : u.driven) h = (h ^ (uint64_t{d.row} << 8 | static_cast<uint8_t>(d.layout))) * 0x100000001b3ull;
    return (h ^ u.constants.size()) * 0x100000001b3ull;
}

bool same_unit(const ProcessUnit& a, const ProcessUnit& b) {
    jit::CacheKey ka{a.func}, kb{b.func};
    ka.func.name.clear();
    kb.func.name.clear();
    return a.words == b.words && a.budget_word == b.budget_word && a.interpreted == b.interpreted &&
           a.written == b.written && a.writes_all == b.writes_all && a.signal_rows == b.signal_rows &&
           a.driven == b.driven && a.byte_sites == b.byte_sites && a.paths == b.paths && a.evals == b.evals && a.reloads == b.reloads &&
           a.reload_words == b.reload_words && a.final_wait == b.final_wait && ka == kb &&
           std::equal(a.constants.begin(), a.constants.end(), b.constants.begin(), b.constants.end(), same_constant);
}

// Whether some call of the code may wait.
bool calls_may_wait(ExecCtx& ctx, const Code& code) {
    for (const CodeOp& op : code.ops)
        if (const auto* c = op.get_if<op::Call>(); c && may_wait(ctx, c->proc)) return true;
    return false;
}

// The unit for the process: the direct form when the hint and `VEXA_JIT_DBODY` try it (hint 2
// never does, an odd hint whenever the switch allows), else or when it refuses, the frame form.
std::optional<ProcessUnit> translate_code(ExecCtx& ctx, const Code& code, Frame& frame, const std::string& name,
                                          uint8_t hint) {
    const uint8_t mode = jit::jit_settings().dbody;
    const bool direct = hint != 2 && mode != 0 && (mode == 2 || (hint & 1) != 0 || calls_may_wait(ctx, code));
    if (direct)
        if (std::optional<ProcessUnit> u = translate_process(ctx, code, frame, name, TranslateForm::Direct)) return u;
    if (std::optional<ProcessUnit> u = translate_process(ctx, code, frame, name, TranslateForm::Frame)) return u;
    // The frame form refuses REAL locals: such a process takes the direct form.
    if (!direct && hint != 2 && mode != 0 && has_real_locals(*ctx.interp.db, code))
        return translate_process(ctx, code, frame, name, TranslateForm::Direct);
    return std::nullopt;
}

// Takes a compiled unit into the process; it runs from this check on.
void adopt_unit(ProcessState& p, ProcessJit& j, std::shared_ptr<const ProcessUnit> unit,
                std::shared_ptr<const jit::CompiledCode> code) {
    const jit::JitSettings& s = jit::jit_settings();
    catch_up(p, j);  // the words of the unit replaced
    j.unit = std::move(unit);
    j.set_code(std::move(code));
    if (!j.run) j.run = std::make_unique<ProcessRun>();
    ProcessRun& live = *j.run;
    place_words(live, j.unit->words.size());
    live.keeps_words = words_kept(*j.unit, p);
    live.words_current = false;
    j.never = false;
    j.runs = 0;
    j.bailouts = 0;
    j.fault_at = s.fault;
    j.stats = s.stats;
    live.unit = j.unit.get();
    live.runs_settled = false;
    live.pending_runs = 0;
    live.straight = 0;
    live.final_wait_pos = j.unit->final_wait ? *j.unit->final_wait + 1 : 0;
    live.final_state = 0;
    live.entry_address = live.word_count >= j.code->resume_min ? j.code->address : 0;
    live.budget_word = j.unit->budget_word;
    live.waited_word = j.unit->waited_word.value_or(kNoWord);
    live.lean_end = live.keeps_words && !j.stats && p.info.has_sensitivity && p.info.sensitivity.has_value();
    live.rc.arena = thread_byte_arena();
    live.arena_base = live.rc.arena ? live.rc.arena->cur : nullptr;
    live.tables = ProcessTables{};  // built at the first entry
    live.entries = nullptr;
    live.renewed = nullptr;
    live.renewed_count = 0;
    p.jit_run = &live;
    note_unit_user(j.unit.get(), p);
}

// A unit of this thread equal to `unit`, with its code; null when there is none.
const std::pair<std::shared_ptr<const ProcessUnit>, std::shared_ptr<const jit::CompiledCode>>* shared_unit(
    uint64_t h, const ProcessUnit& unit) {
    auto [lo, hi] = t_units.units.equal_range(h);
    for (auto it = lo; it != hi; ++it)
        if (same_unit(*it->second.first, unit)) return &it->second;
    return nullptr;
}

enum class CompileOutcome : uint8_t { Refused, Compiled, Pending };

// Compiles the process's code as its frame holds it now: at once, or on the background thread
// (the process runs interpreted until the code arrives).
CompileOutcome compile_process(ProcessJit& j, ProcessState& p, ExecCtx& ctx, bool hot_loop) {
    j.never = true;
    // The back end is made only for a unit to compile.
    Frame& frame = p.frames.front();
    const uint8_t hint = j.frame_form_only ? 2 : hot_loop ? 1 : 0;
    // The name's text for this translation only, when a switch prints it; else only for a unit
    // compiled anew (its symbol), as instances of one entity share their unit and a deep
    // instance's text is as long as its path. A process keeps none.
    const jit::JitSettings& s = jit::jit_settings();
    const bool printed = s.why || s.trace || s.ir.has_value();
    std::string name = printed ? p.info.name_text() : std::string();
    if (ctx.interp.jit_units) ctx.interp.jit_units->compiled_any = true;
    std::optional<ProcessUnit> unit = translate_code(ctx, *frame.code, frame, name, hint);
    if (!unit) return CompileOutcome::Refused;
    // A straight body of a process with a sensitivity list or a final wait is entered from the
    // native entry (`native_entry_op`): its code gets a copy for that entry.
    if ((p.info.sensitivity || unit->final_wait) && &*frame.code == &*p.body && p.restart_pc < frame.code->ops.size() &&
        straight_body(unit->func))
        unit->func.native_entry = static_cast<uint32_t>(native_entry_op(*unit, *frame.code, p.restart_pc));
    jit::JitModule* module = thread_jit();
    if (!module || module->generator_failed()) return CompileOutcome::Refused;
    if (jit::jit_ir_named(s, name)) {
        std::fflush(stdout);
        std::fputs(jit::dump_func(unit->func, name, &runtime_op_name).c_str(), stderr);
        std::fflush(stderr);
    }
    // One line per unit compiled: a process that shares one adds to its count of processes, and
    // another unit of the same body is named as a specialization of it.
    auto trace = [&](const ProcessUnit& u) {
        if (!s.trace) return;
        const uint32_t made = ++t_units.body_units[p.body.get()];
        std::fflush(stdout);
        if (made > 1)
            fmt::print(stderr, "[jit] process {}: {} blocks, {} operations interpreted, specialization {}\n", name,
                       u.func.blocks.size(), u.interpreted, made);
        else
            fmt::print(stderr, "[jit] process {}: {} blocks, {} operations interpreted\n", name,
                       u.func.blocks.size(), u.interpreted);
        std::fflush(stderr);
        auto users = std::make_shared<std::unordered_set<const void*>>();
        t_units.users[&u] = users;
        trace_unit_users(made > 1 ? fmt::format("process {} (specialization {})", name, made) : "process " + name,
                         "instances", std::move(users));
    };
    const uint64_t h = unit_hash(*unit);
    if (const auto* found = shared_unit(h, *unit)) {
        adopt_unit(p, j, found->first, found->second);
        return CompileOutcome::Compiled;
    }
    auto name_unit = [&] {
        if (!unit->name.empty()) return;
        name = p.info.name_text();
        unit->name = name;
        unit->func.name = name;
    };
    if (s.background) {
        // An equal translation on its way already: wait for that one.
        auto [lo, hi] = t_units.in_flight.equal_range(h);
        for (auto it = lo; it != hi; ++it) {
            if (!same_unit(*it->second->unit, *unit)) continue;
            j.set_pending(it->second);
            j.never = false;
            return CompileOutcome::Pending;
        }
        // The function goes to the background thread; the unit waits here for its code.
        name_unit();
        jit::JitFunc func = unit->func;
        if (std::optional<jit::PendingCode> pending = module->compile_later(std::move(func))) {
            auto f = std::make_shared<InFlight>();
            f->handle = std::move(*pending);
            f->unit = std::make_shared<const ProcessUnit>(std::move(*unit));
            trace(*f->unit);
            f->hash = h;
            t_units.in_flight.emplace(h, f);
            j.set_pending(std::move(f));
            j.never = false;
            return CompileOutcome::Pending;
        }
    }
    name_unit();
    std::shared_ptr<const jit::CompiledCode> code = module->compile_cached(unit->func);
    if (!code) return CompileOutcome::Refused;
    auto shared = std::make_shared<const ProcessUnit>(std::move(*unit));
    t_units.units.emplace(h, std::make_pair(shared, code));
    trace(*shared);
    adopt_unit(p, j, std::move(shared), std::move(code));
    return CompileOutcome::Compiled;
}

// Polls the background compile; true when the process runs compiled code from here.
bool take_background_result(ProcessJit& j, ProcessState& p, ExecCtx& ctx) {
    InFlight& f = *j.pending;
    if (!f.done) {
        std::optional<std::shared_ptr<const jit::CompiledCode>> got = f.handle.poll();
        if (!got) return false;
        f.done = true;
        f.code = std::move(*got);
        auto [lo, hi] = t_units.in_flight.equal_range(f.hash);
        for (auto it = lo; it != hi; ++it)
            if (it->second.get() == &f) {
                t_units.in_flight.erase(it);
                break;
            }
        if (f.code) {
            if (!shared_unit(f.hash, *f.unit)) t_units.units.emplace(f.hash, std::make_pair(f.unit, f.code));
        } else if (const std::string& reason = f.handle.generator_error(); !reason.empty()) {
            if (jit::JitModule* module = thread_jit()) module->note_background_failure(reason);
        }
    }
    if (ctx.interp.jit_units && !ctx.interp.jit_units->pending.empty()) collect_background_compiles(*ctx.interp.jit_units);
    std::shared_ptr<InFlight> done = std::move(j.pending);
    j.set_pending(nullptr);
    if (!done->code) {
        drop_process_jit(p);
        return false;
    }
    adopt_unit(p, j, done->unit, done->code);
    return true;
}

// The drop rule: code that keeps handing back costs more than the interpreter. The direct form
// is dropped for the frame form, which is asked for at the next check; a frame form for good.
// True when the process has no code any more.
// Adds the direct entry's pending runs to the process's count.
void flush_runs(ProcessJit& j, ProcessRun& live) {
    j.runs = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{j.runs} + live.pending_runs, UINT32_MAX));
    live.pending_runs = 0;
}

bool drop_if_failing(ProcessState& p, bool bailed) {
    ProcessJit& j = *p.jit;
    if (j.run && j.run->pending_runs != 0) flush_runs(j, *j.run);
    if (j.runs < UINT32_MAX) ++j.runs;
    if (bailed && j.bailouts < UINT32_MAX) ++j.bailouts;
    if (j.runs < 64 || j.runs >= 2 * static_cast<uint64_t>(j.bailouts)) return false;
    // A process suspended in a chain of compiled calls needs its code to resume unless its frames
    // can be made: the rule looks again at a later entry.
    if (j.run && j.run->parked.parked && !unpark_to_frames(p)) return false;
    if (j.unit->form == TranslateForm::Direct && !j.frame_form_only) {
        catch_up(p, j);
        j.frame_form_only = true;
        j.unit.reset();
        j.set_code(nullptr);
        p.jit_run = nullptr;
        j.checks = j.hot;
        return true;
    }
    drop_process_jit(p);
    return true;
}

// `drop_if_failing` after an entry that did not bail out: past the first 64 runs such an entry
// cannot make the rule drop the code (the last entry's look found the same bail-outs), it only
// counts.
[[gnu::always_inline]] inline void count_run(ProcessState& p) {
    ProcessJit& j = *p.jit;
    if (j.run && j.run->pending_runs != 0) [[unlikely]]
        flush_runs(j, *j.run);
    if (j.runs >= 64) [[likely]] {
        if (j.runs < UINT32_MAX) ++j.runs;
        return;
    }
    drop_if_failing(p, false);
}

[[gnu::noinline]] void settle_runs(ProcessState& p, ProcessRun& live) {
    ProcessJit& j = *p.jit;
    flush_runs(j, live);
    live.runs_settled = j.runs >= 64;
}

// `count_run` of the direct entry: past the first 64 runs the count waits in the run record.
[[gnu::always_inline]] inline void count_direct_run(ProcessState& p, ProcessRun& live) {
    if (live.runs_settled) [[likely]] {
        if (++live.pending_runs == 255) [[unlikely]]
            flush_runs(*p.jit, live);
        return;
    }
    count_run(p);  // may drop the code: nothing of the record is read after it
    if (p.jit_run) settle_runs(p, *p.jit_run);
}

}  // namespace

void forget_process_units() {
    t_units.units.clear();
    t_units.in_flight.clear();
    t_units.users.clear();
    t_units.body_units.clear();
}

namespace {

// A process adds its work to its body's count in pieces of at least this much (what a process
// that ends leaves under it is lost).
constexpr uint64_t kWorkFlush = 64;
// A process of a hot body translates once its own work is this share of the threshold.
constexpr uint64_t kOwnWorkShare = 64;
// An activation that runs this share of the threshold without waiting compiles then.
constexpr uint64_t kActivationShare = 16;
// The work of activations between two whose starts are checks, at most (under a work threshold).
constexpr uint64_t kStartWork = 1024;

// The checks past counting: compiling, taking background code, running compiled code.
[[gnu::noinline]] TierUp tier_up_run(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at,
                                     uint64_t limit, WaitRequest& wait, std::string& error, bool hot_loop);

// Whether the code holds a loop: compiled at an activation's start, it is compiled as if at a
// loop's back edge.
bool has_loop(const Code& code) {
    for (size_t i = 0; i < code.ops.size(); ++i) {
        const CodeOp& op = code.ops[i];
        if (op.tag() == CodeOpTag::ForNext || op.tag() == CodeOpTag::FastFor) return true;
        if (const auto* to = op.get_if<op::Jump>(); to && to->to <= i) return true;
        if (const auto* to = op.get_if<op::JumpIfNot>(); to && to->to <= i) return true;
    }
    return false;
}

}  // namespace

void count_activation_work(ProcessJit& j, uint64_t mark, uint64_t start) {
    if (!j.counting) return;
    // The work since the activation's last check (its start, when it started in a procedure
    // and made none).
    if (const auto ran = static_cast<int64_t>(mark - j.mark); ran > 0) j.unflushed += static_cast<uint64_t>(ran);
    j.mark = start;
}

TierUp tier_up_check(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at,
                     uint64_t limit, WaitRequest& wait, std::string& error, bool hot_loop) {
    ProcessJit& j = *p.jit;
    // Counting toward compiling: most checks of most processes end here.
    if (j.counting) [[likely]] {
        if (j.checks < UINT32_MAX) ++j.checks;
        // A new activation starts from nothing; so does a first look after one started inside
        // a procedure.
        const uint64_t mark = steps - limit;
        const auto ran = static_cast<int64_t>(mark - j.mark);
        j.mark = mark;
        // A new activation (fewer steps than at the last check): where it started, less any
        // work inside its steps before this check.
        if (steps == 0 || steps < j.last_steps) j.activation_mark = mark - steps;
        j.last_steps = steps;
        j.unflushed += steps == 0 ? 0 : ran < 0 ? steps : static_cast<uint64_t>(ran);
        // The work of activations that made no check.
        j.unflushed += static_cast<uint64_t>(j.countdown - p.jit_countdown);
        p.jit_countdown = j.countdown;
        // Under a work threshold an activation's branches are checks only once it runs long, at
        // least the own work an instance needs (the interpreter sets the flag at `check_at`);
        // a short one counts at its end.
        if (j.hot_work != 0 && steps == 0) {
            p.jit_branches = false;
            check_at = std::min(check_at, j.hot_work / kOwnWorkShare);
            j.countdown = p.jit_countdown = static_cast<int64_t>(std::min(kStartWork, j.hot_work / kOwnWorkShare));
        }
        if (j.hot_work != 0 && j.unflushed < kWorkFlush) return TierUp::Interpret;
        j.own += j.unflushed;
        *j.work += std::exchange(j.unflushed, 0);
        // A loop that has run a 16th of the threshold within one activation is hot at once;
        // its work is in no total yet.
        const bool long_activation = j.hot_work != 0 && mark - j.activation_mark >= j.hot_work / kActivationShare;
        // Each instance translates its own unit: one that has run little does not pay for it.
        if (j.checks <= j.hot ||
            (!long_activation &&
             (j.own < j.hot_work / kOwnWorkShare ||
              !hot_enough(*ctx.interp.jit_units, *j.work, ctx.interp.run_work, j.hot_work, ctx.kernel.now,
                          ctx.kernel.stop_time))))
            return TierUp::Interpret;
        if (j.hot_work != 0 && steps == 0) hot_loop = has_loop(*p.body);
    }
    return tier_up_run(p, ctx, steps, check_at, limit, wait, error, hot_loop);
}

namespace {

// Whether the frame is at the body's `End`.
bool at_body_end(const Frame& frame) {
    return frame.pc < frame.code->ops.size() && frame.code->ops[frame.pc].tag() == CodeOpTag::End;
}

// Leaving at a call that may wait is the unit's way of making it: no bail-out.
bool at_waiting_call(const ProcessUnit& u, const jit::RtContext& rc, const Frame& frame) {
    return !rc.bail_out &&
           std::binary_search(u.call_leaves.begin(), u.call_leaves.end(), static_cast<uint32_t>(frame.pc));
}

// An entry under the profiler: its time goes to the unit's compiled entry, and the entry that
// was current before is current again afterwards.
[[gnu::noinline]] jit::EntryResult profiled_entry(ProcessState& p, ProcessJit& j, ProcessRun& live,
                                                  const ProcessUnit& u, int64_t at) {
    const ProfileKey saved = vprof_current();
    vprof_enter(static_cast<ProfileKey>(reinterpret_cast<uintptr_t>(&u)),
                [&] { return fmt::format("{} (compiled)", p.info.name()); });
    const jit::EntryResult r = jit::call_compiled_entry(*j.code, &live.rc, live.words, live.word_count, at);
    record_profile_sample(saved);
    return r;
}

// One entry into the unit's code at the body frame's pc, its words set: the per-entry state reset
// first.
// The state every entry starts from: each exit writes the frame but those that leave it behind
// again.
[[gnu::always_inline]] inline void reset_entry_state(ProcessRun& live) {
    RtState& st = live.state;
    jit::RtContext& rc = live.rc;
    live.frame_behind = false;
    st.frame_deferred = false;
    st.synced_exit = false;
    st.moved = false;
    st.waiting = false;
    st.failed = false;
    st.calls = 0;
    st.effect = false;
    rc.bail_out = 0;
    rc.position = 0;
    rc.suspended = 0;
}

// Whether the entry left at the unit's final wait: a give-up at its position, nothing failed or
// handed over.
[[gnu::always_inline]] inline bool at_final_wait(const ProcessRun& live, const jit::EntryResult& r) {
    return live.final_wait_pos != 0 && live.rc.position == live.final_wait_pos &&
           r.status == static_cast<int32_t>(jit::JitStatus::GaveUp) && !live.rc.bail_out &&
           !live.state.synced_exit && !live.state.failed && !live.state.fault && live.state.chain_stack.empty();
}

// The final wait's exit made the state a plain wait's sync leaves (`vexa_rt_sync`): the request
// from the wait's interned set, the frame at the operation after it (its words written, or
// left behind under `defer`), the status Suspended. False, the exit left as it is, when the
// request is the interpreter's to make: it makes the wait from the frame then.
[[gnu::noinline]] bool take_final_wait(ProcessRun& live, jit::EntryResult& r, bool defer) {
    RtState& st = live.state;
    Frame& frame = *st.frame;
    const uint32_t at = live.final_wait_pos - 1;
    if (live.final_state == 0) {
        const Code& code = *frame.code;
        const op::Wait* w = at < code.ops.size() ? code.ops[at].get_if<op::Wait>() : nullptr;
        live.final_state = w && plain_wait_request(*st.exec, code, *w, at, live.final_request) &&
                                   (live.final_request.has_sensitivity || live.final_request.has_timeout) &&
                                   !live.final_request.forever
                               ? 1
                               : 2;
    }
    if (live.final_state != 1 || st.stats || st.exec->interp.trace_ops) return false;
    st.wait = live.final_request;
    if (defer)
        st.frame_deferred = true;
    else
        write_unit_words(*live.unit, frame, live.words);
    st.synced_exit = true;
    st.effect = true;
    st.waiting = true;
    frame.pc = at + 1;
    r.status = static_cast<int32_t>(jit::JitStatus::Suspended);
    return true;
}

[[gnu::always_inline]] inline jit::EntryResult call_entry(ProcessState& p, ExecCtx& ctx, ProcessJit& j,
                                                          ProcessRun& live, const ProcessUnit& u) {
    RtState& st = live.state;
    jit::RtContext& rc = live.rc;
    reset_entry_state(live);
    rc.now = ctx.kernel.now;
    if (rc.arena) rc.arena->cur = live.arena_base;
    if (u.waited_word) live.words[*u.waited_word] = p.waited ? 1 : 0;
    auto at = static_cast<int64_t>(p.frames.front().pc);
    if (live.parked.parked) [[unlikely]] {
        // Resumed inside the chain of calls it suspended in: the records and bytes put back.
        const std::optional<int64_t> resume = chain_entry(live.parked, st, rc.arena, live.arena_base, at);
        if (!resume) {
            st.failed = true;
            st.error = "internal error: a call chain suspended in compiled code cannot be resumed (please report)";
            return jit::EntryResult{};
        }
        at = *resume;
    }
    jit::EntryResult r = vprof_on() ? profiled_entry(p, j, live, u, at)
                                    : jit::call_compiled_entry(*j.code, &rc, live.words, live.word_count, at);
    if (at_final_wait(live, r)) take_final_wait(live, r, st.defer_frame);
    return r;
}

// The operations an entry given `budget` ran, its budget word `left` after it: past the budget
// when the word went below 0 between two looks at it (they count as the interpreter counts them).
inline uint64_t spent_budget(uint64_t budget, int64_t left) {
    return left < 0 ? budget + (0 - static_cast<uint64_t>(left)) : budget - std::min(static_cast<uint64_t>(left), budget);
}

enum class EntryStep : uint8_t { Done, Again };

// What follows an entry: Done with the check's result in `out`, or Again when the code left at a
// loop's back edge to look at the budget and the stop request and goes on from the frame.
// `lazy`: the body's end leaves the frame behind the words (`ProcessRun::frame_behind`), as a
// plain wait's sync does under `RtState::defer_frame`.
[[gnu::always_inline]] inline EntryStep after_entry(ProcessState& p, ExecCtx& ctx, ProcessJit& j, ProcessRun& live,
                                                    const ProcessUnit& u, const jit::EntryResult& r, uint64_t budget,
                                                    uint64_t entry_pc, uint64_t entry_steps, uint64_t& steps,
                                                    uint64_t& check_at, uint64_t limit, WaitRequest& wait,
                                                    std::string& error, TierUp& out, bool lazy = false) {
    Frame& frame = p.frames.front();
    RtState& st = live.state;
    jit::RtContext& rc = live.rc;
    // Handing back counts as a bail-out, except at the body's end, whose rule the interpreter
    // keeps, and at a call that may wait.
    auto handed_back = [&] {
        drop_if_failing(p, !at_body_end(frame) && !at_waiting_call(u, rc, frame));
        out = TierUp::Interpret;
        return EntryStep::Done;
    };
    auto done = [&](TierUp t) {
        out = t;
        return EntryStep::Done;
    };
    // A body's end that compiled code passed keeps the interpreter's rule.
    if (u.waited_word && p.waited && live.words[*u.waited_word] == 0) {
        p.waited = false;
        p.body_passes = 0;
    }
    if (st.fault) {
        std::exception_ptr fault = std::move(st.fault);
        st.fault = nullptr;
        std::rethrow_exception(fault);
    }
    const auto left = static_cast<int64_t>(live.words[u.budget_word]);
    steps += spent_budget(budget, left);
    // The work of the calls it made through the runtime, as the interpreter counts it.
    steps += std::exchange(ctx.interp.step_work, 0);
    if (st.failed) {
        st.chain_stack.clear();
        error = std::move(st.error);
        return done(TierUp::Fail);
    }
    if (r.status == static_cast<int32_t>(jit::JitStatus::Suspended) && st.waiting) {
        wait = st.wait;
        // The wait's Sync wrote the frame from the words, or left that for later.
        live.words_current = live.keeps_words;
        if (st.frame_deferred) live.frame_behind = true;
        // Suspended inside calls: the frame stays at the call, the code resumes from its words.
        if (!st.chain_stack.empty()) [[unlikely]] {
            live.words_current = park_suspended_chain(st, rc.arena, live.arena_base, live.parked);
            live.parked.call = (rc.position & ~kLoopLeaveBit) - 1;
        }
        count_run(p);
        return done(TierUp::Wait);
    }
    // Left inside calls other than at a wait: the interpreter has no frames for them, and making
    // the call again would repeat what they did.
    if (!st.chain_stack.empty()) [[unlikely]] {
        // Callees that left their words: the interpreter goes on in their frames, each caller's
        // frame (the body's first) after its call.
        if (chain_all_left(st.chain_stack) && !st.synced_exit) {
            const uint32_t pos = rc.position & ~kLoopLeaveBit;
            if (pos > 0) frame.pc = pos - 1;
            write_unit_words(u, frame, live.words);
            std::expected<void, std::string> pushed = push_left_chains(p, ctx.interp, st.chain_stack);
            st.chain_stack.clear();
            if (!pushed) {
                error = std::move(pushed.error());
                return done(TierUp::Fail);
            }
            if (j.stats) jit::count_jit_stat(p.info.name(), -1, static_cast<int64_t>(frame.pc - 1));
            count_run(p);
            out = TierUp::Interpret;
            return EntryStep::Done;
        }
        st.chain_stack.clear();
        error = "internal error: compiled code left inside a chain of calls (please report)";
        return done(TierUp::Fail);
    }
    if (st.synced_exit) {
        // A handed-over step of the frame form that moved elsewhere goes on compiled there.
        if (!st.moved || u.form != TranslateForm::Frame) return handed_back();
    } else {
        // Handed back at the operation whose position it set last.
        const uint32_t pos = rc.position & ~kLoopLeaveBit;
        const bool left_loop = (rc.position & kLoopLeaveBit) != 0;
        if (pos > 0) frame.pc = pos - 1;
        // The body's end of a process with a sensitivity list waits on its set at once.
        const bool ends = !left_loop && !rc.bail_out && p.info.has_sensitivity && p.info.sensitivity &&
                          !ctx.kernel.stop_requested && at_body_end(frame);
        if (ends && lazy && live.keeps_words)
            live.frame_behind = true;
        else
            write_unit_words(u, frame, live.words);
        // An entry that gave its first operation back did no work: the interpreter counts
        // that operation itself (and does not take a pending stop for work done).
        if (frame.pc == entry_pc && !st.effect && !left_loop) steps = entry_steps;
        // Given back at an operation whose block took its share: the interpreter counts it.
        else if (!left_loop && pos > 0 && !ends && frame.pc < u.charges.size())
            steps -= std::min<uint64_t>(steps - entry_steps, u.charges[frame.pc]);
        if (j.stats) jit::count_jit_stat(p.info.name(), -1, static_cast<int64_t>(frame.pc));
        if (!left_loop || rc.bail_out) {
            if (ends) {
                frame.pc = p.restart_pc;
                live.words_current = live.keeps_words;
                count_run(p);
                return done(TierUp::End);
            }
            // The operation's own check failed after a call in it reported: made again, it
            // would report twice.
            if (const RtState::RangeFail f = std::exchange(st.range_fail, {});
                st.effect && pos > 0 && f.position == pos && st.effect_position == pos) [[unlikely]] {
                EvalResult fitted = fit_to_subtype(ctx, Value::of_int(f.value), TypeId(f.type), frame);
                if (!fitted) {
                    error = locate_error(ctx.interp, *frame.code, pos, std::move(fitted.error()));
                    return done(TierUp::Fail);
                }
            }
            return handed_back();
        }
    }
    // Left at a loop's back edge (the budget was spent or a stop is asked for) or moved.
    if (ctx.kernel.stop_requested || steps > limit) return done(TierUp::Interpret);
    if (steps >= check_at) {
        check_at = steps + kStopCheckSteps;
        if (stop_request_seen(ctx.kernel) != StopSeen::None) return done(TierUp::Yield);
    }
    return EntryStep::Again;
}

// The context of this activation in the unit's state (the frame moves when procedure frames
// are pushed).
[[gnu::always_inline]] inline void set_entry_context(ProcessRun& live, ExecCtx& ctx, Frame& frame) {
    live.state.exec = &ctx;
    live.state.frame = &frame;
    live.rc.exec = &ctx;
    live.rc.scope = &frame;
}

// The body of `tier_up_run`, also entered straight by `enter_compiled`.
[[gnu::always_inline]] inline TierUp run_unit(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at,
                                              uint64_t limit, WaitRequest& wait, std::string& error, bool hot_loop) {
    ProcessJit& j = *p.jit;
    // Code to enter, a compile to poll or a decision now: every branch is a check again.
    p.jit_branches = true;
    if (!j.code) {
        if (ctx.interp.trace_ops) return TierUp::Interpret;
        if (j.pending) {
            // Not counted; the code is taken at the first check after it arrived.
            if (!take_background_result(j, p, ctx)) return TierUp::Interpret;
        } else {
            const CompileOutcome out = j.never ? CompileOutcome::Refused : compile_process(j, p, ctx, hot_loop);
            if (out == CompileOutcome::Pending) return TierUp::Interpret;
            if (out == CompileOutcome::Refused) {
                // Never compiled: the process's later moves cost no check.
                drop_process_jit(p);
                return TierUp::Interpret;
            }
        }
    }
    Frame& frame = p.frames.front();
    const ProcessUnit& u = *j.unit;
    static_assert(sizeof(ctx.kernel.stop_requested) == 1, "compiled code reads the stop request as a byte");
    ProcessRun& live = *j.run;
    // The blocks the entry reads next, at once.
    __builtin_prefetch(live.words);
    __builtin_prefetch(live.entries);
    __builtin_prefetch(live.renewed);
    RtState& st = live.state;
    jit::RtContext& rc = live.rc;
    set_entry_context(live, ctx, frame);
    if (!live.tables.unit) [[unlikely]] {
        build_process_tables(live.tables, u, p, ctx);
        // Signals of other lengths than the unit's reads take: the process stays interpreted.
        if (!live.tables.fits) {
            drop_process_jit(p);
            return TierUp::Interpret;
        }
        // What stays from entry to entry of this unit (a new unit builds its tables again).
        st.process = &p;
        st.unit = &u;
        if (!st.name && (j.stats || jit::jit_settings().why)) st.name = &p.info.name();
        st.fault_at = j.fault_at;
        st.stats = j.stats;
        rc.stop_request = reinterpret_cast<const uint8_t*>(&ctx.kernel.stop_requested);
        rc.kernel = &ctx.kernel;
        rc.state = &st;
        rc.code = &u;
        place_tables(live);
    } else {
        refresh_entries(live, ctx.kernel);
    }
    if (live.tables.unit != &u || live.tables.process != &p) [[unlikely]]
        if (std::optional<std::string> wrong = tables_mismatch(live.tables, u, p)) VEXA_CHECK(false, *wrong);
    rc.cycle = ctx.kernel.cycle;
    const uint64_t end = compiled_step_end(limit);
    for (;;) {
        // Near the limit the interpreter goes on alone.
        if (steps >= end) [[unlikely]] {
            catch_up(p, j);
            return TierUp::Interpret;
        }
        const uint64_t budget = std::max<uint64_t>(1, std::min(check_at, end) - std::min(steps, std::min(check_at, end)));
        // Words the last entry left equal to the frame need only this entry's budget.
        const bool current = std::exchange(live.words_current, false);
        if (current) live.words[u.budget_word] = budget;
        // A chain resumes from the code's own words only.
        if (live.parked.parked && !current) [[unlikely]] {
            error = "internal error: a call chain suspended in compiled code lost its words (please report)";
            return TierUp::Fail;
        }
        // Between the code's entries the interpreter goes on to the next one.
        if (!live.parked.parked && !unit_entered_at(u, frame.pc)) [[unlikely]] {
            catch_up(p, j);
            return TierUp::Interpret;
        }
        if (frame.pc >= frame.code->ops.size() || (!current && !fill_unit_words(u, frame, budget, live.words))) {
            catch_up(p, j);
            if (j.stats) jit::count_jit_stat(p.info.name(), -1, static_cast<int64_t>(frame.pc));
            drop_if_failing(p, !at_body_end(frame) && !at_waiting_call(u, rc, frame));
            return TierUp::Interpret;
        }
        const uint64_t entry_pc = frame.pc, entry_steps = steps;
        st.work_room = limit - std::min(steps, limit);
        const jit::EntryResult r = call_entry(p, ctx, j, live, u);
        TierUp out;
        if (after_entry(p, ctx, j, live, u, r, budget, entry_pc, entry_steps, steps, check_at, limit, wait, error,
                        out) == EntryStep::Done)
            return out;
    }
}

TierUp tier_up_run(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at, uint64_t limit,
                   WaitRequest& wait, std::string& error, bool hot_loop) {
    return run_unit(p, ctx, steps, check_at, limit, wait, error, hot_loop);
}

}  // namespace

TierUp enter_compiled(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at, uint64_t limit,
                      WaitRequest& wait, std::string& error) {
    return run_unit(p, ctx, steps, check_at, limit, wait, error, false);
}

TierUp enter_compiled_hot(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at, uint64_t limit,
                          WaitRequest& wait, std::string& error) {
    ProcessJit& j = *p.jit;
    ProcessRun& live = *j.run;
    Frame& frame = p.frames.front();
    const ProcessUnit& u = *j.unit;
    // Words to take from the frame, tables to build or a pc off the code: the full entry.
    if (!live.words_current || live.tables.unit != &u || live.tables.process != &p ||
        frame.pc >= frame.code->ops.size() || steps + kStopCheckSteps > compiled_step_end(limit)) [[unlikely]]
        return run_unit(p, ctx, steps, check_at, limit, wait, error, false);
    // Every branch is a check again, as after any entry.
    p.jit_branches = true;
    RtState& st = live.state;
    jit::RtContext& rc = live.rc;
    set_entry_context(live, ctx, frame);
    refresh_entries(live, ctx.kernel);
    rc.cycle = ctx.kernel.cycle;
    const uint64_t budget = std::max<uint64_t>(1, std::min(check_at, limit) - std::min(steps, std::min(check_at, limit)));
    live.words_current = false;
    live.words[u.budget_word] = budget;
    const uint64_t entry_pc = frame.pc, entry_steps = steps;
    st.work_room = limit - std::min(steps, limit);
    st.defer_frame = live.keeps_words;
    const jit::EntryResult r = call_entry(p, ctx, j, live, u);
    st.defer_frame = false;
    TierUp out;
    if (after_entry(p, ctx, j, live, u, r, budget, entry_pc, entry_steps, steps, check_at, limit, wait, error, out,
                    live.keeps_words) == EntryStep::Done) [[likely]]
        return out;
    // Left at a loop's back edge with the frame written: the full entry goes on from there.
    return run_unit(p, ctx, steps, check_at, limit, wait, error, false);
}

namespace {

[[gnu::noinline]] void see_body_code(ProcessRun& live, const Code& code) {
    live.seen_code = &code;
    live.op_count = static_cast<uint32_t>(std::min<size_t>(code.ops.size(), UINT32_MAX));
    live.end_position = 0;
}

// Whether position `pos` lies at the body's `End`, kept when it does.
[[gnu::noinline]] bool ends_body(ProcessRun& live, const Code& code, uint32_t pos) {
    if (pos - 1 >= code.ops.size() || code.ops[pos - 1].tag() != CodeOpTag::End) return false;
    live.end_position = pos;
    return true;
}

// The direct entry: `enter_compiled_hot`'s entry with the lean exits.
[[gnu::always_inline]] inline LeanExit direct_entry(ProcessState& p, ExecCtx& ctx, uint64_t budget, DirectEntry& e) {
    ProcessRun& live = *p.jit_run;
    Frame& frame = p.frames.front();
    const ProcessUnit* const u = live.unit;
    const uint64_t pc = frame.pc;
    const Code* const code = &*frame.code;
    if (live.seen_code != code) [[unlikely]]
        see_body_code(live, *code);
    if (!live.words_current || !u || live.tables.unit != u || live.tables.process != &p || live.parked.parked ||
        pc >= live.op_count || vprof_on()) [[unlikely]]
        return LeanExit::Declined;
    p.jit_branches = true;
    RtState& st = live.state;
    jit::RtContext& rc = live.rc;
    kernel::KernelState& ks = ctx.kernel;
    set_entry_context(live, ctx, frame);
    refresh_entries(live, ks);
    reset_entry_state(live);
    rc.cycle = ks.cycle;
    rc.now = ks.now;
    if (rc.arena) rc.arena->cur = live.arena_base;
    uint64_t* const words = live.words;
    const uint32_t waited_word = live.waited_word;
    if (waited_word != kNoWord) words[waited_word] = p.waited ? 1 : 0;
    live.words_current = false;
    words[live.budget_word] = budget;
    e.entry_pc = pc;
    const bool keeps = live.keeps_words;
    st.defer_frame = keeps;
    jit::EntryResult r = live.entry_address != 0
                             ? jit::call_entry_address(live.entry_address, &rc, words, static_cast<int64_t>(pc))
                             : jit::EntryResult{};
    if (at_final_wait(live, r)) e.final_wait = take_final_wait(live, r, keeps);
    st.defer_frame = false;
    e.status = r.status;
    e.first = r.first;
    if (st.fault || st.failed || !st.chain_stack.empty()) [[unlikely]]
        return LeanExit::Other;
    const bool waits = r.status == static_cast<int32_t>(jit::JitStatus::Suspended) && st.waiting;
    const uint32_t pos = rc.position;
    if (!waits) {
        // `lean_end` holds the process's part; a known end position is past 0 and no loop's.
        const bool ends = live.lean_end && !st.synced_exit && !rc.bail_out && !ks.stop_requested &&
                          (pos == live.end_position
                               ? pos != 0
                               : (pos & kLoopLeaveBit) == 0 && pos > 0 && ends_body(live, *code, pos));
        if (!ends) return LeanExit::Other;
    }
    if (waited_word != kNoWord && p.waited && words[waited_word] == 0) {
        p.waited = false;
        p.body_passes = 0;
    }
    const auto left = static_cast<int64_t>(words[live.budget_word]);
    uint64_t steps = spent_budget(budget, left);
    steps += std::exchange(ctx.interp.step_work, 0);
    if (waits) {
        if (live.body_scope == 0) [[unlikely]]
            live.body_scope = frame.decl_scope && frame.decl_scope->protected_type ? 2 : 1;
        // A wait without a condition in the body's frame needs no record: the interpreter drops
        // such a record at the next activation, and nothing else reads it.
        e.plain_scope = live.body_scope == 1 && p.frames.size() == 1;
        e.plain = !st.wait.condition_code && e.plain_scope && !p.info.sensitivity_written;
        if (e.plain) e.outcome = wait_outcome(st.wait);
        if (!e.plain) e.wait = st.wait;
        live.words_current = keeps;
        if (st.frame_deferred) live.frame_behind = true;
        e.steps = steps;
        count_direct_run(p, live);  // may drop the code: last
        return LeanExit::Wait;
    }
    live.frame_behind = true;
    // An entry that gave its first operation back did no work.
    if (pos - 1 == pc && !st.effect) steps = 0;
    frame.pc = p.restart_pc;
    live.words_current = true;
    e.steps = steps;
    count_direct_run(p, live);
    return LeanExit::End;
}

}  // namespace

namespace {

// After an activation that ended at the body's end through the direct entry: the next ones
// start in `native_activation` when the body is straight and nothing else is left to test at
// an entry. Whatever the native entry does not test again holds until an activation takes the
// general path, which disarms it first.
// The native entry's renewals made again for where the kernel's lists are now, the entries'
// stamps set.
[[gnu::noinline]] void place_native_renewals(ProcessRun& live, const kernel::KernelState& ks) {
    live.native_signals = ks.signals.data();
    live.native_values = ks.values.data();
    live.native_renew.clear();
    for (uint32_t i = 0; i < live.renewed_count; ++i) {
        const ProcessTables::Renewed& r = live.renewed[i];
        const kernel::KernelSignal& sig = ks.signals[r.signal];
        jit::SigEntry& e = live.entries[r.entry];
        e.stamp = &sig.last_event_cycle;
        live.native_renew.push_back({&sig, &e, live.native_values + r.offset});
    }
}

[[gnu::noinline]] void arm_native(ProcessState& p, kernel::KernelState& kernel, bool at_wait) {
    ProcessRun& live = *p.jit_run;
    if (live.straight == 0) live.straight = live.unit && straight_body(live.unit->func) ? 1 : 2;
    if (live.straight != 1) return;
    if (!live.words_current || live.entry_address == 0 || live.parked.parked || live.tables.unit != live.unit ||
        live.tables.process != &p)
        return;
    // The exit the native entry returns at: the body's end of a process with a sensitivity
    // list, or the final wait, its request made.
    const uint64_t entry_pc = native_entry_op(*live.unit, *p.frames.front().code, p.restart_pc);
    const bool exit_known = at_wait ? live.final_state == 1 && unit_entered_at(*live.unit, entry_pc)
                                    : live.lean_end && live.end_position != 0 && p.info.sensitivity.has_value();
    if (!exit_known) return;
    if (p.dead || !p.started || p.waited != at_wait || p.wait || p.frames.size() != 1 ||
        !p.interp->frame_stack.empty() || p.interp->trace_ops)
        return;
    live.native_ctx.emplace(ExecCtx{kernel, *p.interp, p.info});
    live.native_step_limit = step_budget();
    live.native_full_limit = live.native_step_limit > UINT64_MAX / 2 ? UINT64_MAX : live.native_step_limit * 2;
    live.native_budget = std::max<uint64_t>(1, std::min(kStopCheckSteps, live.native_full_limit));
    if (live.native_budget > compiled_step_end(live.native_full_limit)) return;
    set_entry_context(live, *live.native_ctx, p.frames.front());
    live.native_budget_word = live.native_budget;
    if (at_wait) {
        // Each entry comes after the wait: at the body's end, which goes on at the top (the entry
        // starts there, the end's step counted), or at the operation after it. The wait's exit
        // left these flags set; no native entry sets them.
        live.native_exit = live.final_wait_pos;
        live.native_next_pc = live.final_wait_pos;
        live.native_entry_pc = entry_pc;
        const bool after_wait = entry_pc == live.final_wait_pos;
        live.native_budget_word = after_wait ? live.native_budget : live.native_budget - 1;
        live.native_waited_word = after_wait ? live.waited_word : kNoWord;
        live.native_outcome = wait_outcome(live.final_request);
        live.state.synced_exit = false;
        live.state.waiting = false;
    } else {
        live.native_exit = live.end_position;
        live.native_next_pc = p.restart_pc;
        live.native_entry_pc = p.restart_pc;
        live.native_waited_word = kNoWord;
        live.native_outcome = kernel::ProcessOutcome::on(*p.info.sensitivity);
        // Armed only while the process has not waited, and a straight body never writes the
        // Waited word: it stays 0 until an activation takes the general path.
        if (live.waited_word != kNoWord) live.words[live.waited_word] = 0;
    }
    place_native_renewals(live, kernel);
    p.jit_native = true;
}

[[gnu::always_inline]] inline kernel::ProcessOutcome direct_activation_body(ProcessState& p,
                                                                          kernel::KernelState& kernel) {
    ExecCtx ctx{kernel, *p.interp, p.info};
    p.wait.reset();
    p.interpret_next = false;
    const uint64_t step_limit = step_budget();
    const uint64_t full_limit = step_limit > UINT64_MAX / 2 ? UINT64_MAX : step_limit * 2;
    p.interp->step_work = 0;
    const uint64_t budget = std::max<uint64_t>(1, std::min(kStopCheckSteps, full_limit));
    DirectEntry e;
    if (p.jit_run) [[likely]]
        p.jit_run->state.work_room = full_limit;
    const LeanExit exit = budget <= compiled_step_end(full_limit) ? direct_entry(p, ctx, budget, e) : LeanExit::Declined;
    // The activation's work counts for the run, and toward compiling again when the drop rule
    // just took the code (the body's frame alone: nothing else counts).
    if (exit == LeanExit::Wait && e.plain) [[likely]] {
        p.waited = true;
        p.interp->run_work += e.steps;
        if (!p.jit_run && p.jit) [[unlikely]]
            count_activation_work(*p.jit, e.steps - full_limit, 0 - full_limit);
        else if (e.final_wait && p.jit_run && p.jit_run->straight != 2) [[unlikely]]
            arm_native(p, kernel, true);
        return e.outcome;
    }
    if (exit == LeanExit::End) {
        p.interp->run_work += e.steps;
        if (!p.jit_run && p.jit) [[unlikely]]
            count_activation_work(*p.jit, e.steps - full_limit, 0 - full_limit);
        else if (p.jit_run && p.jit_run->straight != 2) [[unlikely]]
            arm_native(p, kernel, false);
        return kernel::ProcessOutcome::on(*p.info.sensitivity);
    }
    return finish_direct_activation(p, ctx, exit, e, budget, full_limit);
}

}  // namespace

kernel::ProcessOutcome direct_activation(ProcessState& p, kernel::KernelState& kernel) {
    return direct_activation_body(p, kernel);
}

kernel::ProcessOutcome layered_direct_activation(ProcessState& p, kernel::KernelState& kernel) {
    const sema::ExprLayerScope layer(p.interp->expr_layer.get());
    return direct_activation_body(p, kernel);
}

namespace {

// The native entry's guards failed: disarmed, the general run.
[[gnu::noinline, gnu::cold]] kernel::ProcessOutcome native_disarmed(ProcessState& p, kernel::KernelState& kernel) {
    p.jit_native = false;
    return p.ProcessState::run(kernel);
}

// Any exit of the native entry but the body's end: the general rules from here, and the general
// entry from the next one, in a context of this frame (the rules may drop the code and its record).
[[gnu::noinline, gnu::cold]] kernel::ProcessOutcome native_left(ProcessState& p, kernel::KernelState& kernel,
                                                                 jit::EntryResult r, uint64_t pc) {
    ProcessRun& live = *p.jit_run;
    Frame& frame = p.frames.front();
    p.jit_native = false;
    ExecCtx here{kernel, *p.interp, p.info};
    set_entry_context(live, here, frame);
    if (at_final_wait(live, r)) take_final_wait(live, r, true);
    p.interp->step_work = 0;
    const sema::ExprLayerScope layer(p.interp->expr_layer.get());
    DirectEntry e;
    e.status = r.status;
    e.first = r.first;
    e.entry_pc = pc;
    return finish_direct_activation(p, here, LeanExit::Other, e, live.native_budget, live.native_full_limit);
}

}  // namespace

kernel::ProcessOutcome native_activation(ProcessState& p, kernel::KernelState& kernel) {
    ProcessRun* const run = p.jit_run;
    // Every state the arming looked at changes only in an activation, but for these; the budget
    // as armed while the step limit stays.
    if (!run || !run->words_current || vprof_on() || step_budget() != run->native_step_limit) [[unlikely]]
        return native_disarmed(p, kernel);
    ProcessRun& live = *run;
    Frame& frame = p.frames.front();
    RtState& st = live.state;
    jit::RtContext& rc = live.rc;
    if (kernel.signals.data() != live.native_signals || kernel.values.data() != live.native_values) [[unlikely]]
        place_native_renewals(live, kernel);
    for (const ProcessRun::NativeRenew& n : live.native_renew) {
        n.entry->value = n.first + n.signal->value_at;
        n.entry->previous = n.first + n.signal->previous_at;
    }
    // What the last exit at the body's end may have left set (the rest stays clear there, and a
    // straight body uses neither the byte arena nor the interpreter's work count).
    live.frame_behind = false;
    st.frame_deferred = false;
    st.calls = 0;
    st.effect = false;
    rc.position = 0;
    rc.cycle = kernel.cycle;
    rc.now = kernel.now;
    live.words_current = false;
    live.words[live.budget_word] = live.native_budget_word;
    if (live.native_waited_word != kNoWord) live.words[live.native_waited_word] = 1;
    st.defer_frame = true;
    // A straight body never returns a result: the area stays unwritten, the first word 0. The
    // words, the budget and the pc are read again after the call rather than kept across it.
    uint64_t unused[4];
    using Entry = int32_t (*)(jit::RtContext*, uint64_t*, uint64_t*, int64_t);
    const int32_t status =
        reinterpret_cast<Entry>(live.entry_address)(&rc, live.words, unused, static_cast<int64_t>(live.native_entry_pc));
    st.defer_frame = false;
    const uint32_t pos = rc.position;
    // A straight body neither waits nor calls nor hands an operation over: no chain, wait or
    // synced exit to test.
    if (st.fault || st.failed || rc.bail_out || kernel.stop_requested || pos != live.native_exit) [[unlikely]]
        return native_left(p, kernel, jit::EntryResult{status, 0}, live.native_entry_pc);
    const uint64_t budget = live.native_budget;
    const auto left = static_cast<int64_t>(live.words[live.budget_word]);
    uint64_t steps = spent_budget(budget, left);
    live.frame_behind = true;
    if (pos - 1 == live.native_entry_pc && !st.effect) steps = 0;
    frame.pc = live.native_next_pc;
    live.words_current = true;
    if (live.runs_settled) [[likely]] {
        if (++live.pending_runs == 255) [[unlikely]]
            flush_runs(*p.jit, live);
        p.interp->run_work += steps;
        return live.native_outcome;
    }
    // Within the drop rule's first runs the count may drop the code, as the direct entry's would:
    // its work then counts toward compiling again.
    const uint64_t full_limit = live.native_full_limit;
    const kernel::ProcessOutcome outcome = live.native_outcome;
    count_direct_run(p, live);
    p.interp->run_work += steps;
    if (!p.jit_run) [[unlikely]] {
        p.jit_native = false;
        if (p.jit) count_activation_work(*p.jit, steps - full_limit, 0 - full_limit);
    }
    return outcome;
}

// Samples of each kind a body needs before its compiled code is judged, and the margin (in
// 1/16ths) by which compiled activations must cost more to be dropped.
constexpr uint64_t kTimedRuns = 64;
constexpr uint64_t kSlowerBy = 18;

ActivationKind activation_kind(const ProcessState& p) {
    const ProcessJit* j = p.jit.get();
    // Under an explicit threshold (`VEXA_JIT_HOT`) the code stays: a test or a user asked for it.
    if (!j || !j->timing || j->hot_work == 0) return ActivationKind::Other;
    if (!p.jit_run) return j->counting ? ActivationKind::Interpreted : ActivationKind::Other;
    // The first entries build the process's tables: not what an activation costs.
    return p.jit_run->tables.unit && j->runs >= 16 ? ActivationKind::Compiled : ActivationKind::Other;
}

void note_activation_cycles(ProcessState& p, ActivationKind kind, uint64_t cycles) {
    ProcessJit* j = p.jit.get();
    if (!j || !j->timing || kind == ActivationKind::Other) return;
    JitUnits::BodyTiming& t = *j->timing;
    if (kind == ActivationKind::Interpreted) {
        t.interpreted += cycles;
        ++t.interpreted_runs;
        return;
    }
    if (!p.jit_run) return;
    if (!t.judged) {
        t.compiled += cycles;
        ++t.compiled_runs;
        if (t.compiled_runs < kTimedRuns || t.interpreted_runs < kTimedRuns) return;
        t.judged = true;
        const unsigned __int128 c = static_cast<unsigned __int128>(t.compiled) * t.interpreted_runs * 16;
        const unsigned __int128 i = static_cast<unsigned __int128>(t.interpreted) * t.compiled_runs * kSlowerBy;
        t.slower = c > i;
        if (t.slower && jit::jit_settings().trace) {
            std::fflush(stdout);
            fmt::print(stderr,
                       "[jit] process {}: compiled activations cost {} cycles against {} interpreted: interpreted "
                       "from here on\n",
                       p.info.name_text(), t.compiled / t.compiled_runs, t.interpreted / t.interpreted_runs);
            std::fflush(stderr);
        }
    }
    if (!t.slower) return;
    // A process suspended in a chain of compiled calls keeps its code until its frames can be made.
    if (j->run && j->run->parked.parked && !unpark_to_frames(p)) return;
    drop_process_jit(p);
    p.jit_native = false;
}

bool runs_native(const ProcessState& p) { return p.jit_native; }

TierUp finish_lean_entry(ProcessState& p, ExecCtx& ctx, const LeanEntry& e, uint64_t& steps, uint64_t& check_at,
                         uint64_t limit, WaitRequest& wait, std::string& error) {
    ProcessJit& j = *p.jit;
    ProcessRun& live = *j.run;
    const ProcessUnit& u = *j.unit;
    const jit::EntryResult r{e.status, e.first};
    TierUp out;
    if (after_entry(p, ctx, j, live, u, r, e.budget, e.entry_pc, 0, steps, check_at, limit, wait, error, out,
                    live.keeps_words) == EntryStep::Done) [[likely]]
        return out;
    return run_unit(p, ctx, steps, check_at, limit, wait, error, false);
}

}  // namespace vexa::sim
