#pragma once
// Compiled subprogram units: the slot table through which compiled callers find a unit's direct
// entry, the background compiles still running (collected strictly in submission order), and
// the records of finished units. Simulation thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "jit/backend.h"
#include "sim/interp/native.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/writes.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct CallPlan;
struct BoundVersion;
struct BoundCallSite;
struct ProcessUnit;

// What the translator tells about a unit.
struct UnitInfo {
    std::string name;
    uint32_t interpreted_ops = 0;  // operations handed to the interpreter
    uint8_t direct_kind = 0;       // copied beside a direct form's code
    bool resumable = false;        // a procedure's resumable form
    bool framed = false;           // of a procedure that does not wait (`VEXA_JIT_FRAMED`)
};

// How a compiled unit is run.
struct CompiledUnit {
    struct Direct {
        std::shared_ptr<const jit::CompiledCode> code;
        uint8_t kind = 0;
        bool prefer_full = false;
    };
    std::vector<uint8_t> bytes;
    std::optional<Direct> direct_code;
    std::shared_ptr<const jit::CompiledCode> code;  // the full form
    std::shared_ptr<const UnitInfo> info;
};

// A copy sharing the code and info; never compiles.
CompiledUnit make_compiled_handle(const CompiledUnit& u);

// A finished form: its code (null when the compile failed) and, for a direct form, the word
// its slot takes.
struct FormResult {
    std::shared_ptr<const jit::CompiledCode> code;
    uint64_t entry = 0;
};
// Never waits: none while the compile runs.
using FormPoll = std::function<std::optional<FormResult>()>;

// A form's polling over a background compile handle; the entry word is the code's address.
FormPoll poll_pending_code(jit::PendingCode pending);

struct PendingForm {
    enum class State : uint8_t { Waiting = 0, Finished = 1, Absent = 2 };
    State state = State::Absent;
    FormResult result;
    std::string trace_name;
    uint64_t blocks = 0;
    bool prefer_full = false;  // of the direct form only
    CompiledUnit templ;
    FormPoll pending;
};

struct PendingCompile {
    PendingForm direct;
    PendingForm full;
    uint32_t unit = 0;
};

inline constexpr uint64_t kUnitSlots = 65536;

// The first compile of a run loads the code generator (tens of megabytes and milliseconds): the
// unit that asks for it must make an eighth of the run's work, not a `jit::kHotShare`th.
inline constexpr uint64_t kFirstHotShare = 8;

// Compiled function code that gives most calls back to the interpreter costs more than it
// saves: after this many calls, once the calls given back outnumber those it finished, the
// function is entered no more.
inline constexpr uint64_t kFunctionDropCalls = 64;

// Per interpreter: the slots, stable for the whole run, handed out in order of first request.
struct UnitSlotTable {
    std::unique_ptr<uint64_t[]> table;
    std::unordered_map<uint32_t, uint64_t> numbers;
    uint64_t next = 0;
};

// A function unit as its calls see it: compiled per body and declaration scope.
// A byte-array variable of a protected object that a method's code reads: where its value lies
// from the start of the object's table of variables, and the length the code was made for.
struct ArrayField {
    int64_t offset = 0;
    uint32_t length = 0;
    bool written = false;  // the code changes it: the caller makes its bytes the object's own first
};

// A scalar field of a record variable of a protected object that a method's code names: the
// record's place in the object's table, the field's position; the caller passes the address of
// its word (the record made the object's own first when the code writes it). Field
// `kDesignated`: the integer object an access variable designates (a null or deallocated one
// leaves the call to the interpreter, which reports it where the code reads it).
inline constexpr uint32_t kDesignated = UINT32_MAX;
struct RecordField {
    int64_t offset = 0;
    uint32_t field = 0;
    bool written = false;
};

struct FlatLayout;
// How the interpreter's values of a direct form's parameters become its entry words, by
// parameter: 0 by the value (a scalar, a byte array), 3 a record's flat image in the byte arena
// (its address), 5 an integer array copied into the arena, eight bytes per element (its address,
// then its left and right bounds, ascending flag and length among the byte arrays' words).
// 7: a LINE by its word (the access key, negative for null).
inline constexpr uint8_t kLineEntry = 7;
// 8 to 15: an integer or REAL array of one or two dimensions copied into the arena, eight bytes
// per element (a REAL's bits), rows one after another: its address, then four words (left, right,
// ascending flag, length) per dimension among the byte arrays' words. Bit 0: REAL elements, bit 1:
// two dimensions, bit 2: an out or inout parameter whose final elements are written back.
inline constexpr uint8_t kGridEntry = 8;
inline constexpr uint8_t kGridReal = 1, kGridMatrix = 2, kGridWritten = 4;
inline bool grid_entry(uint8_t kind) { return kind >= kGridEntry && kind < kGridEntry + 8; }
struct EntryParams {
    std::vector<uint8_t> kinds;
    std::vector<std::shared_ptr<const FlatLayout>> layouts;  // of the kind-3 parameters
};

// A record or integer-array result that a function's direct form writes into the area its last
// argument word points at: a record's flat image by `layout`; an integer array's left bound and
// ascending flag (a word each), then its `length` elements, eight bytes each. `size`: the
// area's bytes.
struct CompositeResult {
    std::shared_ptr<const FlatLayout> layout;  // null for an integer array
    uint32_t length = 0;
    uint64_t size = 0;
};

struct FunctionUnitState {
    enum class State : uint8_t { Counting = 0, Pending = 1, Compiled = 2, Never = 3 };
    uint32_t unit = 0;
    uint32_t calls = 0;
    uint64_t* work = nullptr;  // operations the interpreted calls of its body ran (`body_work`)
    uint64_t runs = 0;  // calls compiled code ran to their end
    uint64_t fallbacks = 0;  // calls it gave back to the interpreter (gave up, deoptimised)
    uint64_t hand_overs = 0;  // operations a frame form left to the interpreter, its returns aside
    uint64_t waits = 0;  // waits a resumable form suspended its process at
    uint32_t resumes = 0;  // resumes of its suspended interpreted calls (`resume_procedure_frame`)
    // Compiling it was asked for at a resume; a suspended call went on in its code (traced once).
    bool resume_trace = false, resumed_compiled = false;
    State state = State::Counting;
    uint64_t* slot = nullptr;  // the unit's entry word, 0 until its code is installed
    // A procedure's resumable form: the descriptors of its entry words after the depth.
    bool resumable = false;
    bool framed = false;  // the form of a body that does not wait: entered again after each hand-over
    std::vector<uint64_t> resume_layout;
    // A method: its code reads and writes the fields of the object it is given, whose table of
    // variables has this capacity and size (every object of the type has the same layout).
    bool object = false;
    uint32_t object_capacity = 0, object_size = 0;
    std::vector<ArrayField> object_arrays;  // their words follow the byte-array parameters'
    // The object's variables its code names (through the methods of the object it calls too), by
    // declaration, and whether it writes any: a method of the same object calls it only when it
    // neither reads nor writes what the caller changed, and one that writes only as the caller's
    // last operation (nothing may give up after it).
    std::vector<uint32_t> object_fields;
    bool commits = false;
    // Its changes of the object are writes a caller's undo mark keeps (element stores, heap
    // writes through paths): a caller holding a mark may go on after it.
    bool undo_commits = false;
    std::vector<RecordField> object_records;  // their words follow the byte-array fields'
    // The objects (their scopes) whose methods its code calls as another object's, directly or
    // through its callees: a method of one of them never calls it (it keeps its fields in words).
    std::vector<const void*> other_objects;
    // A method none of whose operations may report or change anything but its object's fields.
    bool quiet = false;
    // One byte per operation: 1 where the resumable form leaves to the interpreter at once.
    std::vector<uint8_t> leaves;
    // A version of a procedure for the shared variables its call passes (direct.h): its places.
    const BoundVersion* version = nullptr;
    // A version of a function for the scalar arguments a call site fixes: "argument = value"
    // of each, for the trace; empty for the function's own unit.
    std::string fixed_text;
    // The path table of a resumable form's reads of composite parameters and locals the frame
    // holds, at run-time indexes; null when it makes none.
    std::shared_ptr<ProcessUnit> frame_paths;
    // A function returning a byte array that the direct form takes: its code writes the result
    // where a compiled caller points, so the interpreter's calls leave it to them.
    bool array_direct = false;
    // Word-array and record parameters of its direct form; null when every one goes by its value.
    std::shared_ptr<const EntryParams> entry;
    // A function whose direct form returns a record or an integer array: where its code writes
    // the result (`CompositeResult`, the area the last argument word points at); null otherwise.
    std::shared_ptr<const CompositeResult> result;
    // The frame form's record result, which its returns write into the arena (null: handed over).
    std::shared_ptr<const CompositeResult> frame_result;
    bool frame_byte_returns = false;  // its frame form's returns write a byte-array result into the arena
    int8_t byte_result = -1;  // a function returning a byte array: 1, 0 when not, -1 not looked up
    int8_t real_result = -1;  // a function returning a REAL: 1, 0 when not, -1 not looked up
    // Its code makes every operation itself (leaves nowhere, hands nothing over on its frame).
    bool makes_all = false;
    // Suspended interpreted calls were judged once compiled: they stay interpreted when
    // `resume_interpreted` (light resumes of code that hands operations over).
    bool resume_judged = false, resume_interpreted = false;
    // A frame form whose entries take byte-array parameters and locals (`kResumeBytes` words).
    bool frame_bytes = false;
    // A function returning a byte array: the frame form its interpreted calls enter while the
    // direct form serves compiled callers (`JitUnits::byte_frames`), once looked up.
    FunctionUnitState* byte_frame = nullptr;
};
// A local or loop state of a chain form's frame: `kind` as a deopt word's (deopt.h), its slot or
// loop state `index`, the word `var` holding it (and `step` a loop's step), taken from operation
// `from` on (before it, the interpreter has not declared it yet).
struct ChainLeaveWord {
    uint64_t kind = 0;
    uint32_t index = 0;
    uint32_t var = 0;
    uint32_t step = 0;  // a loop's step; a byte array's length
    uint64_t from = 0;
    uint32_t left = 0, asc = 0;  // a byte array's left bound and ascending flag
};
// A word of a chain form's entry test `before < after`: a value known when it was translated
// (kind 0), a constant slot of the frame (1) or an entry value's variable (2).
struct ChainOrderWord {
    uint8_t kind = 0;
    int64_t known = 0;
    uint32_t index = 0;
};
// The chain form of a procedure that may wait (chain_call.h): its own unit and slot, the words
// its suspensions keep and the out words it returns; `tried` once it was translated (`slot`
// non-null when it compiled). A form that leaves (`leaves`) gives the interpreter its frame from
// the words, the parameters first, then `leave`.
struct ChainForm {
    bool tried = false;
    bool leaves = false;
    uint32_t unit = 0;
    uint64_t* slot = nullptr;
    uint32_t words = 0;
    uint32_t outs = 0;
    std::vector<ChainLeaveWord> leave;
    // Per parameter, the word of a byte array's left bound after its address word; 0 for another.
    std::vector<uint32_t> bytes;
    // Per parameter, the length of a byte array the code relies on (-1 for none): the caller
    // leaves a call of another length to the interpreter before the callee runs.
    std::vector<int64_t> lengths;
    // Per parameter, the shared variable a constant takes by name (its default, or an actual
    // naming it): the code reads it where it is used and a frame made from the words refers to
    // it; null for another parameter.
    std::vector<std::shared_ptr<const Lx>> by_name;
    // Per parameter, the flat layout of a constant record taken by its image's address (an image
    // kept for the run); null for another parameter.
    std::vector<std::shared_ptr<const FlatLayout>> records;
    std::shared_ptr<const jit::CompiledCode> code;  // kept for the run
    // It calls other procedures through their chain forms.
    bool nested = false;
    // Entered from interpreted frames (chain_interp.h): per operation, 1 where a frame standing
    // there after a plain wait goes on in the form; the entries that finished and those that
    // gave the call back or left it; dropped for frames once those outnumber the others.
    std::vector<uint8_t> frame_resumes;
    // The words its entry computes once for the call, by expression: made again from a frame.
    std::vector<std::pair<const Lx*, uint32_t>> frame_values;
    // The tests its entry makes of them, which a frame's words must pass too.
    std::vector<std::pair<ChainOrderWord, ChainOrderWord>> frame_orders;
    uint32_t frame_runs = 0, frame_fallbacks = 0;
    bool frame_dropped = false;
    bool frame_traced = false;  // its first entry from a frame was traced
    // Translated inside a caller's chain form, compiled once a caller's form is kept (or a frame
    // enters it): the code, its name, the lines it explains itself with once compiled and the
    // units of the forms it calls.
    std::shared_ptr<jit::JitFunc> deferred;
    std::string deferred_name, deferred_why;
    std::vector<uint32_t> uses;
};

// A call its code gave back to the interpreter; past `kFunctionDropCalls` calls, once those
// outnumber the calls it finished, the code is entered no more.
inline void count_fallback(FunctionUnitState& u) {
    ++u.fallbacks;
    if (u.runs + u.fallbacks >= kFunctionDropCalls && u.fallbacks > u.runs) u.state = FunctionUnitState::State::Never;
}
// An operation a function's frame form left to the interpreter (not its return): past
// `kFunctionDropCalls` calls, a frame form that leaves more than `kHandOversPerCall` operations a
// call (a store inside its loop, each iteration an entry of its own) is entered no more.
inline constexpr uint64_t kHandOversPerCall = 2;
inline void count_hand_over(FunctionUnitState& u) {
    ++u.hand_overs;
    const uint64_t calls = u.runs + u.fallbacks;
    if (calls >= kFunctionDropCalls && u.hand_overs > kHandOversPerCall * calls)
        u.state = FunctionUnitState::State::Never;
}
// A call that may bind shared places, by its operation, the caller's unit (a version passes its
// places on) and the callee's scope.
struct VersionSite {
    const void* call = nullptr;
    const void* caller = nullptr;
    const void* scope = nullptr;
    bool operator==(const VersionSite&) const = default;
};
struct VersionSiteHash {
    size_t operator()(const VersionSite& s) const noexcept {
        const std::hash<const void*> h;
        return (h(s.call) * 31 + h(s.caller)) * 31 + h(s.scope);
    }
};
struct PointerPairHash {
    size_t operator()(const std::pair<const void*, const void*>& p) const noexcept {
        return std::hash<const void*>{}(p.first) * 31 + std::hash<const void*>{}(p.second);
    }
};

// A procedure call that compiled code makes through `vexa_rt_callx`, by its site number: what
// the fast tier needs to enter the callee's direct form without an interpreter frame.
struct ProcCallSite {
    std::string name;                // the callee's, for the statistics
    const uint64_t* slot = nullptr;  // the callee unit's entry word; null: not compiled
    // Per parameter: its mode (0 in, 1 out, 2 inout) and the range its word must lie in.
    std::vector<uint8_t> modes;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    // Per parameter: 0 a word, 1 a byte array (four pairs: address, left bound, length,
    // ascending; the callee takes the address in its place and the rest after the depth).
    std::vector<uint8_t> kinds;
    bool plain = true;  // no protected object
    // A method: the object it runs on (found when the call was translated, held for the run)
    // and its unit, whose layout the object's words are checked against at each call.
    const void* object = nullptr;
    std::shared_ptr<const void> object_hold;
    // A method of the caller's own object: the words that give it the object come last.
    uint32_t own_words = 0;
    // A callee in the frame form: entered without a frame, which is made when its code hands an
    // operation over; the interpreter then goes on with the call on it. A byte array's value is
    // made from its words and fitted to its formal's subtype (`byte_types`, by byte formal).
    bool framed = false;
    std::vector<TypeId> byte_types;
    sema::DeclId proc;
    RegionId region;
    FunctionUnitState* unit = nullptr;
    // Per out or inout parameter: its actual's subtype and range, checked before the call ends
    // (the interpreter may have made effects, so the caller may not give it up afterwards).
    std::vector<std::pair<TypeId, std::pair<int64_t, int64_t>>> out_actuals;
    // Per parameter, whether its word is a REAL's bits; per out actual, whether it is a REAL
    // (its range then unused).
    std::vector<uint8_t> reals;
    std::vector<uint8_t> out_reals;
};

// How the runtime reads an argument or the result of a direct call from its words: an integer
// (also enumerations and physical values), an access, a byte array (four words: address, left
// bound, length, ascending), a flat record's address, a protected object, an array of words
// (four words as for bytes), a REAL's bits, a bound place.
enum class WordKind : uint8_t { Int = 0, Access = 1, Bytes = 2, Record = 3, Protected = 4, Words = 5, Real = 6, Place = 7 };
inline constexpr uint64_t word_kind_words(WordKind k) { return k == WordKind::Bytes || k == WordKind::Words ? 4 : 1; }

// A direct call site of compiled code, found by the number its instructions carry; sites are
// registered when code is translated and stay for the run. The callee's native implementation
// (tag `None`: it has none) is tried first (`vexa_rt_native`), on the words the call passes.
struct DirectSiteEntry {
    sema::DeclId callee;
    TypeId call_type;
    NativeKind native;
    TypeId native_ret;  // the callee's return type, for the native implementation
    std::vector<WordKind> params;
    WordKind result = WordKind::Int;
};

// The callers (their scopes) or instances (their processes) a compiled unit serves, for the trace.
using UnitUsers = std::shared_ptr<std::unordered_set<const void*>>;

struct JitUnits {
    UnitSlotTable slots;
    // Under `VEXA_JIT_TRACE`: the scopes of the callers of each function unit, by unit.
    std::unordered_map<uint32_t, UnitUsers> unit_callers;
    // Whether the run asked for a compile: the first one loads the code generator, so a unit
    // must make a larger share of the run's work for it (`kFirstHotShare`).
    bool compiled_any = false;
    // The function units by body code and declaration scope (looked up, never iterated).
    std::unordered_map<std::pair<const void*, const void*>, FunctionUnitState, PointerPairHash> functions;
    // The units looked up last, by the same key: most interpreted calls find theirs here.
    struct RecentUnit {
        const void* code = nullptr;
        const void* scope = nullptr;
        FunctionUnitState* unit = nullptr;
    };
    std::array<RecentUnit, 256> recent_functions{};
    // The interpreted work of each body: a function's over all its declaration scopes, a
    // process's over all its instances, so that what many instances run gets hot as one.
    std::unordered_map<const void*, uint64_t> body_work;
    // Sampled activations of each process body, interpreted and compiled (their cycle counts and
    // numbers): a body whose compiled activations cost more is interpreted for the rest of the run.
    struct BodyTiming {
        uint64_t interpreted = 0, interpreted_runs = 0;
        uint64_t compiled = 0, compiled_runs = 0;
        bool judged = false;
        bool slower = false;
    };
    std::unordered_map<const void*, BodyTiming> body_timing;
    uint32_t next_unit = 0;
    // The units being translated now: a call of one of them (a recursive call) takes its slot.
    std::unordered_set<uint32_t> units_compiling;
    uint32_t chain_translating = 0;  // chain forms being translated, one inside another
    // The plans of the direct calls compiled code makes, by site number: what a call that its
    // callee's code cannot make runs (the plans live as long as the interpreter).
    std::vector<const CallPlan*> call_sites;
    std::vector<const uint64_t*> site_slots;  // the callee's slot, by site number
    // A site of a function returning a byte array: the length its caller takes, by site number
    // (UINT32_MAX for a word result).
    std::vector<uint32_t> site_results;
    // Sites of a method of the caller's own object, by site number (absent: none): a call there
    // that its callee's code does not make gives the caller up, as the interpreter would make it
    // without the object.
    std::vector<uint8_t> site_own_object;
    // The integer-array and record arguments of a site, by site number (absent or null: every
    // argument a scalar or a byte array): how a call its callee's code does not make reads them.
    std::vector<std::shared_ptr<const EntryParams>> site_params;
    // A site of a function returning a record into an area of its caller, by site number (absent
    // or null: no such result): the layout a call its callee's code does not make writes by.
    std::vector<std::shared_ptr<const FlatLayout>> site_records;
    // A site of a function returning an integer array into an area of its caller, by site number
    // (absent or UINT32_MAX: no such result): the element count a call its callee's code does not
    // make writes (left bound and ascending flag first, a word each).
    std::vector<uint32_t> site_word_results;
    // Versions of functions returning byte arrays for the values of the scalar arguments a call
    // site fixes (their result lengths follow from them): by body code, declaration scope and
    // those (parameter, value) pairs.
    struct FixedArgsKey {
        const void* code = nullptr;
        const void* scope = nullptr;
        std::vector<std::pair<uint32_t, int64_t>> fixed;
        auto operator<=>(const FixedArgsKey&) const = default;
    };
    std::map<FixedArgsKey, FunctionUnitState> fixed_versions;
    // The versions made, by body code and declaration scope.
    std::map<std::pair<const void*, const void*>, uint32_t> fixed_version_count;
    // The frame forms that the interpreter's calls of a function returning a byte array enter
    // while its direct form serves compiled callers, by body code and declaration scope.
    std::unordered_map<std::pair<const void*, const void*>, FunctionUnitState, PointerPairHash> byte_frames;
    // Versions that did not compile, by body code: past a few, its calls take its plain unit.
    std::unordered_map<const void*, uint32_t> fixed_version_failures;
    // The functions whose code returns a byte array: the length it writes, by unit.
    std::unordered_map<uint32_t, uint32_t> result_lengths;
    // Those of them whose results are open (returns of several lengths, a length past a
    // function's scratch area, another call's open result returned): each return places its
    // bytes in the byte arena, writes their address where the caller's last argument word
    // points and returns their length (the length above is the one callers of one length take).
    std::unordered_set<uint32_t> open_results;
    // Those of them whose every return gives its result's bounds (`ResultBounds`) or passes on
    // an open call's: the interpreter's calls enter their code.
    std::unordered_set<uint32_t> bounded_results;
    // The interpreter's entries of such code that ran and that gave the call back, by unit: past
    // `kFunctionDropCalls`, a unit that mostly gives them back is entered by compiled callers only.
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> byte_entries;
    // The entry parameters of a unit just translated (moved into its state when it compiles).
    std::unordered_map<uint32_t, std::shared_ptr<const EntryParams>> entry_params;
    // The steps of methods' reads through their object's variables (`ObjectPathInt` names one by
    // its address): kept while any code may run.
    std::deque<PathEntry> object_paths;
    // The values methods' `new` copies into each object they allocate (`HeapNew` names one by
    // its address): kept while any code may run.
    std::deque<Value> heap_values;
    std::vector<ProcCallSite> proc_sites;
    // The sites of calls from compiled code that bind shared places (bound_call.h).
    std::vector<std::shared_ptr<BoundCallSite>> bound_sites;
    // The chain forms of procedures that may wait, by the procedure's unit.
    std::unordered_map<uint32_t, ChainForm> chain_forms;
    // Constant byte arrays whose bytes chain calls pass by address, kept for the run.
    std::vector<Value> chain_constants;
    // The flat images of constant records chain calls pass by address, kept for the run.
    std::deque<std::vector<uint8_t>> chain_images;
    std::vector<DirectSiteEntry> direct_sites;
    std::vector<std::shared_ptr<const UnitInfo>> compiled_units;
    std::deque<PendingCompile> pending;
    std::unordered_set<uint32_t> in_flight;
    // No record: compiling the unit failed and is not tried again.
    std::unordered_map<uint32_t, std::optional<CompiledUnit>> code_records;
    // The compiled-code cell of each unit that calls use; the first record stays.
    std::unordered_map<uint32_t, std::optional<CompiledUnit>> cells;
    bool busy = false;  // never used re-entrantly
    // What subprograms may write or report, for the calls compiled code makes.
    WriteSets write_sets;
    // The versions of procedures for the shared variables their calls pass, by callee scope
    // and key text (direct.h); entries are only added.
    std::unordered_map<std::string, std::shared_ptr<BoundVersion>> versions;
    std::vector<std::shared_ptr<const jit::CompiledCode>> version_code;  // kept for the run
    // The version each call site reaches, looked up once per site: null where it binds nothing.
    std::unordered_map<VersionSite, BoundVersion*, VersionSiteHash> version_sites;
    // While a version is translated: its bound parameters (slot, place), in slot order.
    BoundVersion* translating = nullptr;
};

// The slot of the direct calls of functions that never compile: it never holds code, so the
// runtime makes each call through the interpreter.
inline const uint64_t kNoCodeSlot = 0;

// A compile must also expect to pay for itself: the work a unit would run until the run's stop
// time, at the rate it ran so far, must reach the work threshold, `kFirstCompileWork` times it
// for the run's first compile (which loads the code generator).
inline constexpr uint64_t kFirstCompileWork = 8;

// Whether a unit that ran `work` operations by `now` is expected to run enough more before the
// run stops at `stop`; without a stop time, or at time 0, it is.
inline bool expects_enough_work(const JitUnits& units, uint64_t work, uint64_t hot_work, uint64_t now, uint64_t stop) {
    if (hot_work == 0 || stop == UINT64_MAX || now == 0) return true;
    if (stop <= now) return false;
    const unsigned __int128 ahead = static_cast<unsigned __int128>(work) * (stop - now) / now;
    return ahead >= static_cast<unsigned __int128>(hot_work) * (units.compiled_any ? 1 : kFirstCompileWork);
}

// A unit's rate of work is trusted once it ran this share of the work threshold, and the run
// this share of its time to the stop.
inline constexpr uint64_t kRateShare = 64;
// The share of the work threshold a unit must be expected to run before the stop time: what
// RTL designs spread over many small units pays for its compiles (on the background thread).
inline constexpr uint64_t kAheadShare = 16;

// A run without a stop time is expected to go on about as long again as it has run: once its
// work reached `kOpenRunWork` times a `kAheadShare`th of the threshold, a unit's work ahead is
// taken to be the work it ran, which must reach that share (`kFirstCompileWork` times it for the
// run's first compile) and its share of the run's work, `kHotShare`th (`kFirstHotShare`th for the
// first compile). Its calls must run `kOpenRunCallWork` operations on average: the entry into
// compiled code from the interpreter costs about what a short body saves.
inline constexpr uint64_t kOpenRunWork = 8;
inline constexpr uint64_t kOpenRunCallWork = 16;
inline bool open_run_hot(const JitUnits& units, uint64_t work, uint64_t calls, uint64_t run_work, uint64_t hot_work) {
    if (hot_work == 0) return true;
    const uint64_t need = hot_work / kAheadShare;
    return work >= need * (units.compiled_any ? 1 : kFirstCompileWork) && run_work >= need * kOpenRunWork &&
           work >= run_work / (units.compiled_any ? jit::kHotShare : kFirstHotShare) &&
           work / kOpenRunCallWork >= calls;
}

// Whether a unit that ran `work` of the run's `run_work` operations by `now` is hot enough to
// compile under the work threshold `hot_work` (none: it always is). Before a stop time `stop`
// the work it is expected to run until then, at its rate so far, decides alone: a
// `kAheadShare`th of the threshold, `kFirstCompileWork` times that for the run's first compile.
// What many units share compiles early, in order of the units' rates, and a unit that will not
// run that much again does not. Otherwise the unit must have run the threshold and its share of
// the run's work: a `jit::kHotShare`th, a `kFirstHotShare`th for the run's first compile.
inline bool hot_enough(const JitUnits& units, uint64_t work, uint64_t run_work, uint64_t hot_work, uint64_t now,
                       uint64_t stop) {
    if (hot_work == 0) return true;
    if (work < hot_work / kRateShare) return false;  // below every rule's least work
    if (stop != UINT64_MAX && now != 0 && now >= stop / kRateShare && now < stop && work >= hot_work / kRateShare) {
        // The work ahead, `work * (stop - now) / now`, against the share, without a division
        // (functions make this check at each call until they compile).
        const uint64_t need = hot_work / kAheadShare * (units.compiled_any ? 1 : kFirstCompileWork);
        return static_cast<unsigned __int128>(work) * (stop - now) >= static_cast<unsigned __int128>(need) * now;
    }
    return work >= hot_work && work >= run_work / (units.compiled_any ? jit::kHotShare : kFirstHotShare) &&
           expects_enough_work(units, work, hot_work, now, stop);
}

// The scope a function unit is keyed by: none for a body that names nothing of its callers'
// scopes (`Code::scope_free`), so that every caller shares one unit.
const void* unit_scope(const void* code, const void* scope);

// Under `VEXA_JIT_TRACE`: `scope` calls function unit `unit`.
void note_unit_caller(JitUnits& units, uint32_t unit, const void* scope);

// Under `VEXA_JIT_TRACE`, each compiled unit that serves more than one instance or caller gets a
// line at the run's end ("[jit] NAME: serves N NOUN"), in the order the units compiled.
void trace_unit_users(std::string name, const char* noun, UnitUsers users);
// Prints those lines and forgets the units (at the end of the thread's run).
void print_unit_users();

// The unit's slot (numbering it at its first request); `has_slot` false past the table's end.
struct UnitSlot {
    bool has_slot = false;
    uint64_t* slot = nullptr;
};
UnitSlot unit_jit_state(JitUnits& units, uint32_t unit);
void update_unit_jit_state(JitUnits& units, uint32_t unit, uint64_t word);
// Appends `e` to the direct sites; its site number.
uint32_t register_direct_site(JitUnits& units, DirectSiteEntry e);

// A finished direct form: its slot gets `entry`, the unit's info is kept; the template with the
// direct code, and its `prefer_full`.
std::pair<CompiledUnit, bool> install_compiled_unit(JitUnits& units, uint32_t unit, const std::string& trace_name,
                                                    uint64_t blocks, bool prefer_full, CompiledUnit templ,
                                                    std::shared_ptr<const jit::CompiledCode> code, uint64_t entry);
// The final outcome of a unit's compile (none: it failed).
void install_background_result(JitUnits& units, uint32_t unit, std::optional<CompiledUnit> record);
// Installs the finished entries at the front of `pending`; a finished entry behind an
// unfinished one waits. Never waits itself.
void collect_background_compiles(JitUnits& units);

}  // namespace vexa::sim
