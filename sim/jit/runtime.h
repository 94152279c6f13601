#pragma once
// The JIT runtime of the simulator: the thread's back end, the runtime functions compiled code
// calls (`extern "C"`, never throwing), the state of one entry into compiled code, and the JIT
// statistics of `VEXA_JIT_STATS`.

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jit/runtime_symbols.h"
#include "sim/interp/statements.h"

namespace vexa::jit {
struct ByteArena;
struct RtContext;
class JitModule;
struct RuntimeSymbols;
}  // namespace vexa::jit

// A drive that compiled code held in the driver's record: the driver goes on the kernel's timers.
extern "C" uint64_t vexa_rt_mark_later(vexa::jit::RtContext* ctx, uint64_t driver, uint64_t due) noexcept;

namespace vexa::sim {

struct ProcessUnit;
class ProcessState;
struct DeoptTarget;

// This thread's back end, made at its first use from the thread's JIT settings; null when
// compiling is off or the settings name no back end (that warning is given once).
jit::JitModule* thread_jit();
// Installs `m` as this thread's back end (null: none, and none is made later).
void set_thread_jit(std::unique_ptr<jit::JitModule> m);
// Drops this thread's back end, its pinned signals and its undo log, so that the next use makes one
// from the settings then in force.
void reset_thread_jit();

// The 64 MiB byte arena of this thread's compiled code, mapped at its first use and committed
// page by page as it is written; null when it cannot be mapped. A process entry starts it empty;
// an entry from the interpreter into subprogram code puts its cursor back when it returns (an
// entry made inside another's keeps what that one holds there).
jit::ByteArena* thread_byte_arena();
inline constexpr size_t kByteArenaSize = size_t{64} << 20;

// The runtime functions the back end binds.
jit::RuntimeSymbols runtime_symbols();
// Where the kernel's records keep what compiled code's own zero-delay scalar drives read and write.
jit::DriveLayout kernel_drive_layout();

// One entry into a compiled process unit; the runtime functions reach it through the context.
struct RtState {
    ExecCtx* exec = nullptr;
    ProcessState* process = nullptr;
    Frame* frame = nullptr;
    const ProcessUnit* unit = nullptr;
    const std::string* name = nullptr;  // the running process's
    bool synced_exit = false;  // a Sync left: the interpreter's state is current, pc set
    bool moved = false;        // its operation ended elsewhere than after it
    bool waiting = false;      // a Sync recorded a wait
    bool failed = false;       // a Sync's operation failed with `error`
    uint32_t calls = 0;     // runtime calls of this entry so far
    uint32_t fault_at = 0;  // `VEXA_JIT_FAULT`: the call that bails out, while no effect was made
    bool effect = false;    // the entry changed the process's state beyond its words
    bool stats = false;     // `VEXA_JIT_STATS`: the hand-overs are counted
    // A plain wait's sync leaves the frame behind the words (`frame_deferred`): the entry's
    // caller keeps the words and writes the frame only when the interpreter needs it.
    bool defer_frame = false;
    bool frame_deferred = false;
    // What a runtime function threw (an internal error): thrown again once compiled code has
    // returned, so that nothing unwinds through compiled frames.
    std::exception_ptr fault;
    // Each entry sets, resets or reads the fields above (one cache line), the rest only when used.
    WaitRequest wait{};
    // The call chains of the entry: the words saved with each resume tag. Every entry's exit
    // tests it, in the line of `wait`.
    struct ChainRecord {
        std::vector<uint64_t> words;
        uint64_t tag = 0;
        uint64_t second = 0;
    };
    std::vector<ChainRecord> chain_stack;
    // The request of the last plain wait made through `vexa_rt_sync`: operation `plain_wait_at`
    // (plus one; 0 for none) of `plain_wait_code` in the process of `plain_wait_process`, which
    // asks for the same request again.
    WaitRequest plain_wait{};
    const Code* plain_wait_code = nullptr;
    const ProcessInfo* plain_wait_process = nullptr;
    uint64_t plain_wait_at = 0;
    std::string error;
    int64_t taken = 0;      // the value of the last condition the interpreter evaluated
    // What `ArgInt` handed over, by number: an integer, and for an enumeration's image the
    // unit constant of its first literal's text, plus one (0: the decimal text).
    std::vector<std::pair<int64_t, uint64_t>> args;
    // The parts of the concatenation being built (`CatArray`, `CatElem`): an array part alone,
    // an element part followed by a marker (none); `CatEnd` empties it.
    std::vector<std::optional<Value>> parts;
    // The bytes of the last LINE or path fetch, its left bound and direction; compiled code
    // copies them out at once (rt_paths.h). Only grows.
    std::vector<uint8_t> fetched;
    int64_t fetched_left = 1;
    bool fetched_ascending = true;
    // The bounds of the byte-array result the last return of a direct form gave
    // (`vexa_rt_result_bounds`): the interpreter's entry builds the result's value by them.
    int64_t result_left = 1;
    bool result_ascending = true;
    bool result_bounds = false;  // set by that return; false when it gave none
    // The final words of the out and inout parameters of the last procedure call that the fast
    // tier made, for `TakeOut`.
    std::array<uint64_t, 16> out_words{};
    uint32_t out_count = 0;
    // The wait a procedure body inside a call chain asked for (`vexa_rt_chain_wait`), until the
    // process's code makes it its own (`vexa_rt_body_suspend`, which keeps the resume point).
    struct ChainWait {
        bool pending = false;
        bool has_timeout = false;
        bool forever = false;
        uint64_t timeout = 0;  // femtoseconds
        int64_t set = -1;      // the kernel sensitivity set, -1 for none
        uint32_t trigger = UINT32_MAX;  // the kernel trigger its condition is, none UINT32_MAX
    };
    ChainWait chain_wait;
    uint64_t chain_resume = 0;
    DeoptTarget* deopt = nullptr;  // function code's entry: the frame its deopt points fill
    // The position of the operation where a call made a report (`effect` set), and the range
    // check that failed last (its position, value and subtype; position 0: none): an operation
    // that reported and then failed its own check is failed with the check's error, not made
    // again (it would report twice).
    uint32_t effect_position = 0;
    // The operations the process's activation may still run when the entry starts: a call the
    // runtime makes whose work reaches it ends the entry, and the step limit stops the process.
    uint64_t work_room = UINT64_MAX;
    struct RangeFail {
        uint32_t position = 0;
        int64_t value = 0;
        uint32_t type = 0;
    } range_fail;
    // The deopt point where a callee of compiled process code left with no frame to fill: its
    // operation and words (the count first, then the depth), for the call's `vexa_rt_finish`.
    uint64_t left_op = 0;
    std::vector<uint64_t> left_words;  // empty: none
    // The bytes of the byte-array locals among them, copied at the deopt point (their words
    // point here: the callee's own storage is gone by the finish).
    std::vector<std::vector<uint8_t>> left_bytes;
    // The expressions of the unit's `Eval` and `Call` entries in the code of `eval_code`, by entry
    // number, found at their first run (null: not yet).
    std::vector<const Lx*> eval_exprs;
    const void* eval_code = nullptr;
    // Per signal row of the process (a process's own state only), what an element read of an
    // array signal of integers needs once its first read went through the interpreter's path
    // (`signal` UINT32_MAX: not known).
    struct ElementRead {
        uint32_t signal = UINT32_MAX;  // the kernel signal
        bool ascending = true;
        int64_t left = 0;
        uint64_t length = 0;
    };
    std::vector<ElementRead> element_reads;
    // The word vectors of chain records popped from `chain_stack`, kept with their storage for
    // the next push (a suspension inside a chain pushes one at each wait).
    std::vector<std::vector<uint64_t>> spare_chain_words;
};

// The last word of a `Get` or `Set` of an array variable of several dimensions in a slot (the
// words before it: the slot, then the indexes, a `Set`'s value after the first): three indexes;
// a whole copy from the slot in the second word (shared when of one shape); the comparison with
// the array in the second word's slot (1 equal). Two indexes give 2 in the fourth word (`Get`) or
// fifth (`Set`) instead.
inline constexpr int64_t kMatrix3 = 3;
// Four or more indexes: the second word is the address of their 64-bit words in order, the third
// (`Get`) or fourth (`Set`) their count.
inline constexpr int64_t kMatrixDeep = 4;
inline constexpr int64_t kMatrixMaxDims = 8;
inline constexpr int64_t kMatrixCopy = 5;
inline constexpr int64_t kMatrixEqual = 6;
// Rows of an array of arrays in a slot (one array per row), in a `Set`: `r := m(i)` with the
// target slot first, then the array's slot and the index (kRowCopy); `m(i) := r` with the
// array's slot, the index, then the row's slot (kRowStore). Of one shape the row is shared;
// otherwise, or at an index outside the range, the interpreter makes the assignment.
inline constexpr int64_t kRowCopy = 7;
inline constexpr int64_t kRowStore = 8;
// Whether two arrays of scalars, or of such arrays, have the same bounds at every level (their
// scalars may be held in different forms).
bool same_shape(const Array& a, const Array& b, int depth = 0);
// VHDL equality of two such arrays: the same length at every level and equal elements by
// position, whatever their bounds. None when an element is neither an integer nor an array.
std::optional<bool> arrays_equal(const Array& a, const Array& b, int depth = 0);

// `VEXA_JIT_FAULT` for the runtime functions outside this module: true when this call is the one
// that bails out (bail_out is set then).
bool runtime_fault_injected(jit::RtContext* ctx);
// The state of the entry `ctx` belongs to.
RtState& runtime_state(jit::RtContext* ctx);
// Sets bail_out; 0, the result of a function that bails out.
uint64_t runtime_bail(jit::RtContext* ctx);
// `Eval` of the running unit's expression entry `index` (a call's, for `Call`).
uint64_t runtime_eval_expression(jit::RtContext* ctx, uint64_t index);
// `Call`'s fast tier on the same entry: the call made by its callee's compiled code, the result
// as `runtime_eval_expression` gives it; none when the code did not take the call (nothing done).
std::optional<uint64_t> runtime_fast_call(jit::RtContext* ctx, uint64_t index);
// Keeps the exception being handled for the caller of compiled code and bails out.
uint64_t runtime_keep_fault(jit::RtContext* ctx);

// The word view of the array `v`, for compiled code that reads and writes its integer elements
// in place: `words` get the address of element 0's integer word (elements lie 8 bytes apart),
// the left index, 1 when it ascends, and the length. The array is unshared and its elements
// become one word each; false (nothing changed) when an element is not an integer.
bool take_word_view(Value& v, uint64_t words[4]);

// Holds the elements of the array `v` one byte each, as compiled code reads them in place
// (operations may leave them one value each); false (nothing changed) when one is no byte.
bool byte_elements(Value& v);

// Frame words from the interpreter's slots and loop states; false when a slot the unit reads
// holds no integer now.
bool fill_unit_words(const ProcessUnit& u, Frame& f, uint64_t budget, uint64_t* words);
// The words that handed-over operation `op` may have changed, from the frame (every word
// when the unit does not narrow them for it).
bool reload_unit_words(const ProcessUnit& u, Frame& f, uint64_t budget, uint64_t* words, uint64_t op);
// The slots and loop states that compiled code changed, from the words.
void write_unit_words(const ProcessUnit& u, Frame& f, const uint64_t* words);

}  // namespace vexa::sim
