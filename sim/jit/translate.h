#pragma once
// The translation of a process's operation code into the JIT's intermediate form, in the direct
// process form: one block per operation, integer slots and loop states in IR variables that the
// frame area carries in and out, every operation that is not translated handed to the
// interpreter (`Sync`) or left to it (`GiveUp` at its position).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jit/ir.h"
#include "sim/jit/signals.h"
#include "sim/jit/bytes_rt.h"
#include "sim/jit/rt_paths.h"
#include "sim/value.h"

namespace vexa::sema {
enum class PredefOp : uint8_t;
}  // namespace vexa::sema

namespace vexa::sim {

struct Code;
struct ExecCtx;
struct Frame;

// The word operation of a predefined binary operator of scalars: `logical` for the operators of
// two-valued types, `negate` for nand, nor and xnor (the result inverted), `select` for minimum
// and maximum (a comparison and a choice). None for the other operators.
struct WordBinary {
    jit::JitBinOp op = jit::JitBinOp::Add;
    bool logical = false;
    bool negate = false;
    bool select = false;
};
std::optional<WordBinary> word_binary(sema::PredefOp op);

// What one word of the frame area carries.
struct UnitWord {
    enum class Kind : uint8_t {
        Slot = 0,     // the integer value of slot `index`
        Present = 1,  // 1 when compiled code wrote slot `index`, which may start empty
        LoopFirst = 2,
        LoopLast = 3,
        LoopStep = 4,  // of loop state `index`
        Budget = 5,    // operations left before compiled code hands back
        Waited = 6,    // 1 when the process waited in this pass of its body (the caller's)
        RealSlot = 7,  // the bits of the REAL value of slot `index`
        ViewPtr = 8,   // the view of the byte array in slot `index`: its bytes' address,
        ViewLeft = 9,  // its left index,
        ViewLen = 10,  // its length
        ViewAsc = 11,  // and 1 when it ascends
    };
    Kind kind = Kind::Slot;
    uint32_t index = 0;
    uint32_t value_word = 0;  // Present: the word of the slot's value; views: kWordView or 0
    bool operator==(const UnitWord&) const = default;
};
// The value_word of the view words of an array of integer elements: the address is that of
// element 0's integer (elements 8 bytes apart), the array unshared when the view is taken.
inline constexpr uint32_t kWordView = 1;

// The two forms of a process unit. The direct form leaves to the interpreter at the first
// operation it does not translate and is kept only when a loop runs natively; the frame form
// hands such an operation to the interpreter (`ExecOp`) and goes on after it, and is refused when
// more than an eighth of the counted operations would be handed over.
enum class TranslateForm : uint8_t { Direct = 0, Frame = 1 };

// A translated process body. Per-process data (slot values, loop states, signals) comes in
// through the frame area and the runtime, never as constants, so one unit serves every process
// that runs the same code.
// An expression of operation `op` that compiled code has the interpreter evaluate (`Eval`): the
// `ordinal`-th in the operation's walk (writes.h), so that units shared between processes find
// each process's own. Compiled code first hands over the words of the written locals it reads
// (`slots`, in `ArgInt` order); `effect` when the evaluation may make one (a call, an allocator).
struct EvalEntry {
    uint32_t op = 0;
    uint32_t ordinal = 0;
    bool effect = false;
    std::vector<uint32_t> slots;
    // The value's whole use, an assignment to a local of this subtype (a `TypeId`): the runtime
    // checks the value against it as the assignment would.
    std::optional<uint32_t> fit;
    // The whole variable assignment of operation `op` to a record or array local, made by the
    // interpreter as its own step makes it (the value into the frame's slot): no word changes.
    bool assigns = false;
    bool operator==(const EvalEntry&) const = default;
};

struct ProcessUnit {
    std::string name;  // of the process it was first made for
    jit::JitFunc func;
    std::vector<UnitWord> words;  // word k of the frame area: saved variable k
    uint32_t budget_word = 0;
    // What operation k's block takes from the budget word at its start: the interpreter counts
    // an operation the code gives back itself, so that take is given back too.
    std::vector<uint32_t> charges;
    std::optional<uint32_t> waited_word;  // the Waited word, when the body's end is compiled
    uint32_t interpreted = 0;     // operations handed to the interpreter
    uint32_t counted = 0;         // operations that count against `interpreted`
    TranslateForm form = TranslateForm::Direct;
    // The values `Const` stores: the arrays object declarations start with, computed when the
    // unit is made. Units share code only when these are the same too.
    std::vector<Value> constants;
    // The slots that compiled code or a handed-over operation may write (sorted); `writes_all`
    // when a handed-over operation may write any. A value passed by address must be copied when
    // its slot is written.
    std::vector<uint32_t> written;
    bool writes_all = false;
    // The process's signal rows behind the entries of its signal table, and the signals the unit
    // drives; the process's own tables (signals.h) hold what differs between processes.
    std::vector<uint32_t> signal_rows;
    std::vector<DrivenSignal> driven;
    // The numeric_std calls on byte vectors, by the site number their runtime calls carry.
    std::vector<ByteSite> byte_sites;
    // The places compiled code reads and writes through the runtime, by entry number.
    std::vector<PathEntry> paths;
    // The expressions `Eval` hands to the interpreter, by entry number.
    std::vector<EvalEntry> evals;
    // The words taken again after handed-over operation k: `reload_words` from
    // `reloads[k].first` to `reloads[k].second`, or every word when the first is kReloadAll
    // (an operation past the list: every word).
    std::vector<std::pair<uint32_t, uint32_t>> reloads;
    std::vector<uint32_t> reload_words;
    // The Present and loop words, those `write_unit_words` stores, once `synced_listed`.
    std::vector<uint32_t> synced;
    bool synced_listed = false;
    // The operations at calls that may wait, where compiled code leaves for the interpreter to
    // make the call (sorted): leaving there is no bail-out.
    std::vector<uint32_t> call_leaves;
    // The body's only wait, a plain one (at its end or anywhere else in it), when compiled code
    // leaves there by giving up at its position (`Translator::final_wait_exit`).
    std::optional<uint32_t> final_wait;
};
inline constexpr uint32_t kReloadAll = UINT32_MAX;

// Whether two unit constants are the same value: kind, bounds and elements.
bool same_constant(const Value& a, const Value& b);

// The position compiled code leaves with at a loop's back edge, when its budget is spent or a
// stop is asked for: the operation it goes on at, plus one, with this bit.
inline constexpr uint32_t kLoopLeaveBit = 0x80000000u;

// The unit for `code` as `frame` holds it now in `form`, or none when the form refuses it (the
// reason goes to standard error under `VEXA_JIT_WHY`).
std::optional<ProcessUnit> translate_process(ExecCtx& ctx, const Code& code, Frame& frame,
                                             const std::string& name,
                                             TranslateForm form = TranslateForm::Direct);

// The operations the interpreter enters a process body's code at (ascending): the body's start
// and its restart after the declarations, every target of a jump, branch, case or loop, the
// operations a fast loop's run may hand over at, and the operation after each wait and call.
// Elsewhere it stays interpreted until it reaches one.
std::vector<uint32_t> process_entry_ops(const Code& code);
// Whether the unit's code can be entered at operation `pc`.
bool unit_entered_at(const ProcessUnit& u, uint64_t pc);

// The names of the runtime operations, for the IR dump.
const char* runtime_op_name(uint8_t op);

}  // namespace vexa::sim
