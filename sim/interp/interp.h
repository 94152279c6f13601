#pragma once
// The interpreter's shared state (`Interp`), the context of every interpreter operation
// (`ExecCtx`), the activation record of a running body (`Frame`) with its pooled local slots
// (`Scope`), the static link of nested subprograms (`FrameLink`), the call path (`CallPathNode`),
// the elaborated record of a process (`ProcessInfo`) and the interpreter's environment switches.
//
// Everything here lives on the simulation thread. Frames and scopes are recycled through
// per-thread pools, so a frame made and released in the steady state allocates nothing.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/adt.h"
#include "platform/hash_map.h"
#include "sim/code.h"
#include "sim/interp/call_caches.h"
#include "sim/interp/eval_caches.h"
#include "sim/interp/heap.h"
#include "sim/interp/signal_caches.h"
#include "sim/lower_types.h"
#include "sim/predefined.h"
#include "sim/rc.h"
#include "sim/scope.h"
#include "sim/sim_error.h"
#include "sim/statics.h"
#include "sim/value.h"
#include "vhdl-syntax/diag.h"

namespace vexa::kernel {
struct KernelState;
struct ReportEntry;
}
namespace vexa::sema {
struct Design;
}

namespace vexa::sim {

struct Interp;
struct Frame;
struct FileTable;
struct StdCallShapes;
struct PslTable;

// ---------------------------------------------------------------------------------------------
// The engine's switches of this thread (sim/interp/switches.h installs them).

// The collector's mode (`VEXA_GC`): on by default, "off" or "check" (compared exactly).
enum class GcMode : uint8_t { On = 0, Off = 1, Check = 2 };

inline constexpr uint64_t kDefaultStepBudget = 1'000'000'000;

namespace detail {
// This thread's step budget, kept equal to its switches' (read on every activation).
extern constinit thread_local uint64_t t_step_budget;
}  // namespace detail
// The step budget: a function call may run that many operations, a process activation twice as
// many.
inline uint64_t step_budget() { return detail::t_step_budget; }
// Replaces this thread's step budget (embedders and tests).
void set_step_budget(uint64_t budget);
// The form of `VEXA_STEP_BUDGET`: an unsigned decimal number with an optional leading '+';
// none, empty, invalid or out of range gives the default; 0 means no limit.
uint64_t parse_step_budget(std::optional<std::string_view> text);
// Tracing: one "[op] " line per executed statement.
bool trace_ops_setting();
// The collector's mode.
GcMode gc_mode_setting();
GcMode parse_gc_mode(std::optional<std::string_view> text);

// The profiler: 0 off, 1 on, 2 detailed mode.
uint32_t vprof_setting();
// No subprogram gets a native implementation.
bool no_native_setting();

// ---------------------------------------------------------------------------------------------
// Scopes, links and call paths

// The numbered local slots of one frame; `extra` holds declarations without a slot. An empty
// slot (none) holds no value, unlike a slot holding Uninit.
struct Scope : RcCounted {
    Rc<SlotMap> layout;
    std::vector<std::optional<Value>> slots;
    platform::IdMap<DeclId, Value> extra;

    // Releasing a scope gives its emptied slot list to the thread's pool.
    ~Scope();
};

// The static link of a nested subprogram: the scope of an enclosing body's frame.
struct FrameLink : RcCounted {
    Rc<Scope> scope;
    Rc<FrameLink> outer;
    RegionId region;
};

// One step of the VHDL-2019 call path.
struct CallPathNode : RcCounted {
    std::optional<FileId> file;
    std::optional<uint32_t> offset;
    Rc<CallPathNode> parent;
    DeclId callee;
};

// A scope with one empty slot per entry of `layout`, from the thread's pool when it has one.
Rc<Scope> take_pooled_scope(Rc<SlotMap> layout);

// Slot access: `slot` must be below the number of slots (a broken invariant otherwise).
inline const std::optional<Value>& scope_slot(const Scope& s, uint32_t slot) {
    VEXA_DCHECK_INDEX(slot, s.slots.size(), "scope slot");
    return s.slots[slot];
}
inline std::optional<Value> scope_get_slot(const Scope& s, uint32_t slot) {
    return scope_slot(s, slot);
}
inline void scope_set_slot(Scope& s, uint32_t slot, Value v) {
    VEXA_DCHECK_INDEX(slot, s.slots.size(), "scope slot");
    s.slots[slot] = std::move(v);
}
std::optional<Value> scope_lookup_decl(const Scope& s, DeclId decl);
void scope_set_decl(Scope& s, DeclId decl, Value v);
bool scope_has_decl(const Scope& s, DeclId decl);
// Whether the declaration's value is an array; none when it has no value here.
std::optional<bool> scope_decl_is_array(const Scope& s, DeclId decl);
// Stores one element of the array held in `slot`: "not an array", "index {} is out of the
// range {} {} {}", or the length message of conforming; the slot keeps its value on error.
std::expected<void, std::string> scope_store_array_element(Scope& s, uint32_t slot,
                                                           int64_t index, Value v);

// ---------------------------------------------------------------------------------------------
// Declaration scopes

// A new empty scope for `path`; its name continues the parent's when the parent's path is a
// prefix of `path`, with every '/' made ':'.
Rc<DeclScope> new_instance_scope(Rc<DeclScope> parent, std::string path);
// A new empty scope for the path `segment` below the parent's; its name is the parent's and the
// segment, with every '/' made ':'.
Rc<DeclScope> new_child_scope(Rc<DeclScope> parent, std::string_view segment);
// A scope under `parent` with the parent's own path and name, made without their texts.
Rc<DeclScope> new_same_path_scope(Rc<DeclScope> parent);
// A scope below `parent` of the parent's own path and name.
Rc<DeclScope> new_inner_scope(Rc<DeclScope> parent);
// Replaces the entry in the first scope of the chain that has it; false when none has it.
bool decl_scope_assign(DeclScope& scope, DeclId decl, Value v);
enum class PartStore : uint8_t { NotFound = 0, Done = 1 };
// Stores into a part of the declaration's value in the first scope of the chain that has it.
std::expected<PartStore, std::string> decl_scope_store_part(DeclScope& scope, DeclId decl,
                                                            std::span<const Place> places,
                                                            Value v);

// ---------------------------------------------------------------------------------------------
// Frames

// A loop's state: first value, last value and step (+1 or -1).
struct LoopState {
    int64_t first = 0;
    int64_t last = 0;
    int64_t step = 0;
};

// An out or inout parameter passed by copy: the formal, its slot in the callee's scope, and the
// actual name it is written back to on return. A plain actual belongs to the caller's code,
// which the caller's frame keeps alive below the callee.
struct CopyBack {
    DeclId formal;
    uint32_t slot = 0;
    const Lx* actual = nullptr;
    // The actual with its indexes and slice bounds taken at the call, when it has any that may
    // change during the call (then `actual` points here).
    std::shared_ptr<const Lx> frozen;
};

// The activation record of one running body. Move-only; releasing it recycles its scope and
// loop states into the thread's pools.
struct Frame {
    Rc<Code> code;
    uint64_t pc = 0;
    Rc<Scope> scope;
    Rc<DeclScope> decl_scope;
    std::vector<LoopState> loop_states;
    std::optional<RegionId> region;
    Rc<FrameLink> link;
    // Out and inout parameters passed by copy, written back on return in this order.
    std::vector<CopyBack> copy_back;
    std::vector<std::pair<DeclId, RangeValue>> alias_ranges;
    std::vector<uint64_t> open_files;
    std::optional<Value> return_value;
    std::optional<RangeValue> return_range;
    Rc<CallPathNode> call_path;
    // While the conversion of an out or inout parameter back to its actual runs in this frame:
    // the formal's value, which the conversion's `FormalValue` reads.
    const Value* formal_value = nullptr;
    // Procedure calls nested up to this frame (0 for a process's or a function's own body).
    uint32_t procedure_depth = 0;
    bool interpret_only = false;
    // The JIT's record of a procedure frame's compiled forms, once it has looked it up.
    void* jit_unit = nullptr;
    // Compiled code left this procedure frame at an operation the interpreter makes: it is
    // entered again once that operation has run.
    bool jit_resume = false;
    // The caller's count of operations when this procedure frame was pushed (0 from the start of
    // the activation it resumed in): what it ran since then counts toward compiling its body.
    uint64_t work_mark = 0;
    // A procedure frame's waits, looked up once per activation (its actuals stay): the Wait whose
    // sensitivity set of static names is kept (none: empty), the Wait whose condition's trigger.
    const void* wait_set_of = nullptr;
    std::optional<uint32_t> wait_set;
    const void* wait_trigger_of = nullptr;
    std::optional<uint32_t> wait_trigger;
    // A procedure frame suspended at a wait of its compiled code may hold the code's words here
    // instead of in its slots (`words_kept`): the depth, then one word per entry of the code's
    // layout (`kept_layout`, as `resume_words` reads them). The code resumes from them; anything
    // else that runs on the frame puts them into the slots first (`fill_kept_words`).
    // `kept_serial` tells one keeping from the next.
    bool words_kept = false;
    uint32_t kept_serial = 0;
    const std::vector<uint64_t>* kept_layout = nullptr;
    std::vector<uint64_t> kept_words;

    Frame() = default;
    Frame(Frame&&) noexcept = default;
    Frame& operator=(Frame&& o) noexcept;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() { release(); }

private:
    void release();
};

// A fresh frame at pc 0 over a pooled scope and pooled loop states.
Frame new_frame(Rc<Code> code, Rc<DeclScope> decl_scope);
// A frame for a call of `callee` (declared in the region of its `Decl`, its body in
// `callee_region`) from `caller`: static link and, in a VHDL-2019 design, the call path.
Frame new_call_frame(Rc<Code> code, Rc<DeclScope> decl_scope, const Interp& interp, DeclId callee,
                     RegionId callee_region, const Frame& caller);
// A frame over the interpreter's empty code (no operations, no slots), for evaluating
// expressions outside any body.
Frame scratch_frame(const Interp& interp, Rc<DeclScope> decl_scope);

// ---------------------------------------------------------------------------------------------
// Processes as elaboration describes them

// A kernel driver of a process, resolved before the run for the signal it drives.
struct DriverHint {
    SignalId signal = SignalId::none();
    uint32_t driver = UINT32_MAX;
};

// An element drive `s(i) <= v` of a word or logic-byte array signal whose element, driver and
// value source are the same at every run of its process (its indexes read rows and constants
// alone), settled at its first run (`drive_word_element`).
struct SettledDrive {
    static constexpr uint32_t kNoSource = UINT32_MAX;
    // What every run reads comes first, in one cache line with the list's head.
    const void* op = nullptr;  // the statement
    int64_t delay = 0;
    uint32_t driver = 0;
    uint32_t offset = 0;          // of the element's word in the image
    uint32_t source = kNoSource;  // the kernel signal whose word is the value; none: `value`
    uint32_t source_offset = 0;
    uint8_t width = 8;  // of the element: 8, or 1 for a logic byte
    uint8_t source_width = 8;
    int64_t value = 0;
};

// The elaborated record of one process (the `process` of an `ExecCtx`).
struct ProcessInfo {
    // Its name ("/top/u/p"): a node of a scope names' tree, its text made when first asked for.
    const std::string& name() const;
    // The same text, made anew without being kept.
    std::string name_text() const;
    void set_name(Rc<ScopeNames> names, kernel::PathId id);
    void set_name(std::string text);
    // The scope the process is declared in and its label ("" for none): its 'path_name and
    // 'instance_name (`process_path_name`, `process_instance_name`) are made from them.
    Rc<DeclScope> scope;
    std::string label;
    std::optional<RegionId> region;
    // Per wait index: kind 1 means elaboration interned the wait's set as `set`.
    struct WaitSensitivity {
        uint32_t kind = 0;
        uint32_t set = 0;
    };
    std::vector<WaitSensitivity> wait_sensitivities;
    // Per wait index: bit 0 set: a trigger exists, its kernel index in the high half.
    std::vector<uint64_t> wait_triggers;
    // Signal -> the index of this process's kernel driver of it (`DriverId`), with
    // `driving_substitutes` applied (the driving signal of a split port is the key).
    platform::HashMap<SignalId, uint32_t> process_drivers;
    // The signals and generate parameters that the rows of shared code name (`lx::Signal::row`,
    // `lx::Name::row`), as this process's instance has them: filled at elaboration.
    std::vector<Value> signal_rows;
    // Per signal row: this process's driver of the row's signal, when it has one of its own.
    std::vector<DriverHint> row_drivers;
    // The representation of every signal, shared by the processes; null or empty in the scratch
    // contexts of elaboration, where no signal has a value yet.
    std::shared_ptr<const platform::HashMap<SignalId, kernel::SignalRepr>> signal_layouts;

private:
    Rc<ScopeNames> names_;
    kernel::PathId name_id_{0};
    mutable std::optional<std::string> name_text_;

public:
    // What every activation reads comes last, beside the frames of the process that holds it.
    // The element drives settled at their first run, a few at most: the first held in place, so
    // that a process of one such drive reads no other block for it.
    mutable platform::SmallVec<SettledDrive, 1> settled_drives;
    std::optional<uint32_t> sensitivity;  // kernel set of the sensitivity list
    bool has_sensitivity = false;
    // The list is written in the source: the body may not wait. The equivalent process of a
    // concurrent procedure call waits on its set at the end, but its procedure may wait too.
    bool sensitivity_written = false;
    bool run_once = false;
    // The context of evaluations made while elaborating: a report that stops the run does not
    // end them, the run stops before its first cycle.
    bool elaborating = false;
    // A scratch context that runs a resolution function while the design runs: a report that
    // stops the run ends the function, as it ends a process.
    bool resolving = false;
};

// The process's hierarchical path with ':' separators (":top:u:p"), and its instance name
// (":top(a):u@sub(rtl):p"); "" for a process of no scope.
std::string process_path_name(const ProcessInfo& process);
std::string process_instance_name(const ProcessInfo& process);

// ---------------------------------------------------------------------------------------------
// The interpreter

inline constexpr size_t kSeverityCount = 4;

// The assertion interface of std.env: per-severity formats, counters and enable flags.
struct AssertState {
    std::array<std::string, kSeverityCount> formats;
    std::array<uint32_t, kSeverityCount> counts{};
    std::array<bool, kSeverityCount> enabled{true, true, true, true};
    uint8_t read_severity = 2;
    bool cover_assert = false;       // SetPslCoverAssert
    bool cover_assert_ever = false;  // cover_assert was set since the last ClearPslState
};

// What an external name resolved to: a signal reference, a protected object's handle, a
// reference to a variable's entry in its scope, or a constant's value; with the object's type.
struct ExternalObject {
    Value value;
    TypeId type{};
};

// The one interpreter state of a simulation, shared by its processes.
struct JitUnits;

struct Interp : RcCounted {
    std::shared_ptr<const sema::Design> design;
    const sema::Db* db = nullptr;  // design->db
    // The run-time facts of the design's types, settled when the interpreter is made.
    RunTypes run_types;
    // The expressions elaboration composed, in a layer over the design's store (none before
    // elaboration makes one); installed on the thread while a process of this design runs.
    std::shared_ptr<const sema::ExprStore> expr_layer;
    syntax::SourceLines sources;   // positions of the design's files, for locations
    Rc<Code> empty_code;
    bool trace_ops = false;
    // Operations done inside single steps (fast loop iterations, function bodies, native calls)
    // that the running activation has not counted yet; it adds them to its own count.
    uint64_t step_work = 0;
    // The operations every activation of the run made, with the work inside them (tier-up
    // weighs a unit's own work against it).
    uint64_t run_work = 0;
    // Work a caller from outside the interpreter's steps adds to the count toward compiling of
    // the function it calls next (a resolution call's own share); the call takes it.
    uint64_t entry_work = 0;
    bool has_return_identifiers = false;  // the design has VHDL-2019 return identifiers
    bool vhdl2019 = false;                // the design's version is VHDL-2019
    bool ieee_warnings = true;
    // Access-type objects and the collector's state.
    AccessHeap heap;
    // The storage of the bytes of the last part drive, for the next one.
    std::vector<uint8_t> drive_bytes;

    // Frames parked outside any process (calls from compiled code).
    std::vector<Frame> frame_stack;

    // Per-run caches, filled on first request and never emptied.
    platform::HashMap<DeclId, Rc<Code>> subprogram_codes;
    // Call sites whose plan holds a callee's code: a recursive subprogram's code reaches itself
    // through its own plan, so teardown empties these cells to let the codes go.
    std::vector<Rc<PlanCell>> filled_plans;
    // The scopes of the protected objects alive (see `DeclScope::registry`).
    platform::HashSet<uintptr_t> protected_scopes;
    platform::HashMap<DeclId, bool> may_wait_cache;
    // Which functions are std_logic_1164's `??` (waits on `s ?= v` get a kernel trigger).
    platform::HashMap<DeclId, bool> logic_conditions;
    // Interpreted calls per subprogram (saturating), for handing hot bodies to the compiler.
    platform::IdMap<DeclId, uint32_t> call_counts;
    platform::HashMap<DeclId, Value> constant_values;
    // Which types and constants are static (sim/statics.h); asked by the caches below.
    StaticsMemo statics;
    bool has_elaborated_ranges = false;
    // The caches of name resolution and run-time subtypes (global values, lowered expressions,
    // constraint ranges, scalar ranges, default values).
    EvalCaches eval_caches;
    // Native kinds, region owners and compiled-code cells of callees.
    CallCaches call_caches;
    // The operation and formal types of each bodiless standard subprogram called.
    std::unique_ptr<StdCallShapes> std_call_shapes;

    // Port signal -> the signal whose driver an assignment to it uses (a port that elaboration
    // split into the signal read and a driving signal). Elaboration has applied it to the
    // drivers of processes already; drives consult it when the process has no driver of the
    // signal itself.
    platform::HashMap<SignalId, SignalId> driving_substitutes;
    // Decoded values and bounds of signals.
    SignalCaches signal_caches;
    // Scopes of instances, blocks, generate iterations and packages, found by their path in any
    // case (`registered_unit`): in the order registered, with chains from the hash of the
    // lower-cased path (no key texts: a deep hierarchy's paths would be kept twice).
    std::vector<Rc<DeclScope>> unit_scopes;
    std::vector<uint32_t> next_unit_scope;  // index = unit scope; UINT32_MAX ends a chain
    platform::HashMap<uint64_t, uint32_t> unit_scope_index;
    // Objects of external names by scope path and path text, both lower-cased, joined by a
    // line feed; never emptied.
    platform::HashMap<std::string, ExternalObject> external_name_cache;

    // Reports.
    AssertState asserts;
    // Reports of scratch evaluations (elaboration) that no kernel has taken yet.
    std::vector<kernel::ReportEntry> pending_reports;
    // The errors that ended processes, in order, as data (their reports carry the text).
    std::vector<SimError> run_errors;
    uint64_t stop_severity = 3;

    // Compiled subprogram units and their background compiles (sim/jit/units.h), made on first use.
    std::unique_ptr<JitUnits> jit_units;
    // The open-file table (files.h), made on first use.
    std::unique_ptr<FileTable> files;
    // The states of PSL directives (interp/psl_state.h), made at the first directive.
    std::unique_ptr<PslTable> psl_table;
    // The folder relative file names are taken against; empty: the process's current folder.
    std::string working_folder;

    Interp();
    ~Interp();
    Interp(const Interp&) = delete;
    Interp& operator=(const Interp&) = delete;
};

// A new interpreter over the design: empty caches, the thread's switches.
Rc<Interp> make_interp(std::shared_ptr<const sema::Design> design);

// The context of every interpreter operation, built once per activation.
struct ExecCtx {
    kernel::KernelState& kernel;
    Interp& interp;
    const ProcessInfo& process;
};

// The signal value a lowered signal node or fixed argument names: its own, or the process's row.
inline const Value& signal_node_value(const ExecCtx& ctx, const lx::Signal& s) {
    if (s.row == lx::kNoRow) return s.r;
    VEXA_DCHECK_INDEX(s.row, ctx.process.signal_rows.size(), "signal row");
    return ctx.process.signal_rows[s.row];
}
// The value of a generate parameter from this process's rows; null when the name has no row
// or is evaluated outside its process (the declaration is looked up then).
inline const Value* name_row_value(const ExecCtx& ctx, const lx::Name& n) {
    if (n.row >= ctx.process.signal_rows.size()) return nullptr;
    return &ctx.process.signal_rows[n.row];
}
inline const Value& fixed_arg_value(const ExecCtx& ctx, const lx::FixedArg& f) {
    if (f.row == lx::kNoRow) return f.value;
    VEXA_DCHECK_INDEX(f.row, ctx.process.signal_rows.size(), "signal row");
    return ctx.process.signal_rows[f.row];
}

// The text of a source position of `code`'s file ("path:line:column").
std::string location_text(const Interp& interp, const Code& code, uint32_t offset);

}  // namespace vexa::sim
