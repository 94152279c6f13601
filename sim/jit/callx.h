#pragma once
// Procedure calls from compiled processes. Compiled code hands the arguments to `vexa_rt_callx`
// in (tag, word) pairs; its fast tier enters the callee's direct form without an interpreter
// frame and keeps the final words of the out and inout parameters for `TakeOut`. A call the
// fast tier does not make the interpreter makes on the caller's frame (the general tier): the
// frame form hands the operation over and goes on after it, the direct form leaves at it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jit/ir.h"
#include "sim/code.h"
#include "sim/jit/calls.h"
#include "sim/value.h"

namespace vexa::jit {
struct RtContext;
struct RuntimeSymbols;
}  // namespace vexa::jit
namespace vexa::sema {
struct SubprogramData;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Lx;
class CallHost;
struct FunctionUnitState;
struct BoundPlace;
namespace op {
struct Call;
}
namespace lx {
struct Call;
}

// The tags of the argument pairs.
inline constexpr uint64_t kArgWord = 0;     // a scalar word
inline constexpr uint64_t kArgSlot = 1;     // the value of a slot of the caller's
inline constexpr uint64_t kArgDefault = 2;  // no actual: the formal's default
inline constexpr uint64_t kArgAccess = 3;   // an access value
inline constexpr uint64_t kArgBytes = 4;    // one of the four words of a byte array

// Room of the fast tier: arguments and argument words, none of them allocated.
inline constexpr uint32_t kFastArgs = 16;
inline constexpr uint32_t kFastWords = 64;

// The statistics kinds of calls from compiled code (`VEXA_JIT_STATS`, position 0): the fast
// tier, then the general tier by its reason.
inline constexpr int64_t kStatFast = -10;
inline constexpr int64_t kStatDefault = -12;     // an argument takes its default
inline constexpr int64_t kStatObject = -13;      // a method of a protected object
inline constexpr int64_t kStatNoTarget = -14;    // the callee does not compile
inline constexpr int64_t kStatEmptySlot = -15;   // the callee's code has not arrived
inline constexpr int64_t kStatRefused = -16;     // its code did not take the call

// What the translation of a procedure call needs from the process translator it serves.
class ProcCallHost {
public:
    virtual ExecCtx& proc_ctx() = 0;
    virtual Frame& proc_frame() = 0;
    virtual uint32_t proc_new_var() = 0;
    virtual uint32_t proc_new_block() = 0;
    virtual void proc_emit(uint32_t b, jit::JitInst i) = 0;
    virtual void proc_end(uint32_t b, jit::JitTerm t) = 0;
    // An integer word expression in a new variable; none when it is not translated.
    virtual std::optional<uint32_t> proc_expr(uint32_t b, const Lx& e) = 0;
    virtual std::optional<std::pair<int64_t, int64_t>> proc_range(TypeId t) = 0;
    // The variable of scalar slot `slot` for a write; none when it is not one.
    virtual std::optional<uint32_t> proc_target(uint32_t slot) = 0;
    // Block b stores `value` into slot `slot` (its variable `var`).
    virtual void proc_store(uint32_t b, uint32_t var, uint32_t slot, uint32_t value) = 0;
    // The variable of REAL slot `slot` for a write; none when it is not one.
    virtual std::optional<uint32_t> proc_real_target(uint32_t) { return std::nullopt; }
    // Block b checks REAL word `v` against subtype `t`, giving up outside it; false when the
    // host does not check REAL words.
    virtual bool proc_real_check(uint32_t, uint32_t, TypeId) { return false; }
    // The host's call translation set to emit into block b, for byte-array arguments; none when
    // the host passes no arrays.
    virtual CallHost* proc_call_host(uint32_t) { return nullptr; }
    // A byte-array actual of an out or inout formal checked by `check`: the words of a copy of
    // its place made in block b, which the callee writes (for an out formal of a constrained
    // subtype filled with its element's first value, else the actual's bytes); none when the
    // host cannot give one.
    struct ByteCopy {
        ByteArgWords words;
        uint32_t place = 0;  // the variable of the place's address, taken before the call
    };
    virtual std::optional<ByteCopy> proc_bytes_copy(uint32_t, const ParamCheck&, const Lx&, bool) {
        return std::nullopt;
    }
    // Block b writes copy `c` back into the place of `actual`.
    virtual void proc_bytes_back(uint32_t, const Lx&, const ByteCopy&) {}
    // A record actual of an out or inout formal: the address of a copy of its image made in
    // block b, which the callee writes (for an out formal the value `initial` it starts from,
    // else the actual's), and what its write-back needs; none when the host cannot give one.
    struct RecordCopy {
        uint32_t ptr = 0;
        std::shared_ptr<const FlatLayout> layout;
        uint32_t place = 0;  // the place's address (subprogram code) or path entry (process code)
        std::vector<uint32_t> indexes;  // the path's index variables, taken before the call
    };
    virtual std::optional<RecordCopy> proc_record_copy(uint32_t, const Lx&, TypeId, const Value*) {
        return std::nullopt;
    }
    // Block b writes copy `c` back into the place of `actual`.
    virtual void proc_record_back(uint32_t, const Lx&, const RecordCopy&) {}
    // The unit whose direct form the host translates, which a call of itself enters through its
    // slot; UINT32_MAX for none.
    virtual uint32_t proc_unit() const { return UINT32_MAX; }
    // Whether subprogram code may call a method of another object here (it changes that object
    // before the code could still give up, unless nothing comes after the call).
    virtual bool proc_other_object() const { return false; }
    // Why the call of `callee` is not made here, for the why lines.
    virtual void proc_refused(DeclId, std::string) {}
    // As `CallHost::call_other_objects`, for a call of procedure unit `callee`.
    virtual bool proc_other_objects(const FunctionUnitState&, const void* /*other*/) { return true; }
    // A call of method unit `callee` of the object the host's code runs on: the words that give
    // the callee the object, or none when the host cannot make the call (`CallHost::call_own_object`).
    // `outs`: the callee has out or inout parameters, whose words are checked after the call.
    virtual std::optional<std::vector<uint32_t>> proc_own_object(const FunctionUnitState&, bool) {
        return std::nullopt;
    }
    // Whether the host's code goes on after an effect its callee made: a form that must end
    // without any (the direct form) takes no callee whose hand-overs the interpreter makes.
    virtual bool proc_goes_on_after_effects() const { return true; }
    // The places the version the host translates binds (its parameters' slots); null for none.
    virtual const std::vector<BoundPlace>* proc_bound_places() const { return nullptr; }

protected:
    ~ProcCallHost() = default;
};

// The callee of `call` when the call has the shape the fast tier takes (a procedure with a body
// whose parameters are scalar variables and constants (REALs too) or byte arrays, at most 31, every one
// given or defaulted, no protected object); null otherwise.
const sema::SubprogramData* fast_call_shape(const ExecCtx& ctx, const op::Call& call);

// Block b stores the image of record value `v` by `layout` at `ptr`, word by word; false when
// the value has no such image.
bool store_record_image(ProcCallHost& h, uint32_t b, uint32_t ptr, const FlatLayout& layout, const Value& v);

// The fast tier of procedure call `call` in block b: its argument pairs and `vexa_rt_callx`,
// which goes on at block `general` when the call is left to the general tier. Gives the block
// that follows a call the fast tier made (its out words stored), or none, with nothing emitted,
// when no call of this shape can take the fast tier. `depth`: the variable of the depth of
// nested calls the caller has left (a subprogram's code), the callee getting one less; without
// it the callee gets a process's.
std::optional<uint32_t> translate_procedure_call(ProcCallHost& h, uint32_t b, const op::Call& call,
                                                 uint32_t general, std::optional<uint32_t> depth = std::nullopt);

// The general tier: the interpreter makes the call of operation `at` of `frame` to its end, the
// copy-back to the caller's actuals included; the error it gives, when it fails (located at
// the callee's operation, or for the caller to locate).
std::optional<std::string> run_call_for_compiled(ExecCtx& ctx, Frame& frame, uint64_t at);

// Counts the tier of the call of operation `at` of `frame`, handed to the general tier without
// `vexa_rt_callx`: a method of a protected object (kind -13), a callee without compiled code
// (-14), one whose code the fast tier cannot take the call to (-16).
void count_handed_call(ExecCtx& ctx, const Frame& frame, uint64_t at);

// Counts the tier of function call `c` of `frame`'s code, made by the interpreter for compiled
// code: an omitted actual (kind -12), a method (-13), a callee without compiled code (-14: an
// impure function among them), one whose code has not arrived (-15), one with code (-16: a call
// the direct call did not take). Predefined operators are not counted.
void count_call_tier(ExecCtx& ctx, const Frame& frame, const lx::Call& c);

// `TakeOut`: out word `index` of the last procedure call the fast tier made.
uint64_t take_out_word(jit::RtContext* ctx, uint64_t index);

// Adds `vexa_rt_callx` to the symbols the back end binds.
void add_callx_symbols(jit::RuntimeSymbols& s);

}  // namespace vexa::sim

extern "C" {
// A call operation of compiled code: `op` is `CallProc` (w1 the site, w2 0 from a process, else
// the caller's depth left: the callee gets one less, none left the general tier), `pairs` the
// argument pairs, `words` twice their count. 0 when the fast tier made the call, 1 when the
// general tier makes it. `op` `Call` (a function call of the frame form; w2 the unit's expression
// entry of the call, no pairs): the interpreter makes the call as `Eval` evaluates, its tier
// counted first; the result word. `op` `Drive` (w2 the unit's expression entry of a signal
// assignment that calls, no pairs): the interpreter evaluates and drives it (`drive_for_compiled`).
uint64_t vexa_rt_callx(vexa::jit::RtContext* ctx, uint64_t op, uint64_t w1, uint64_t w2, uint64_t pairs,
                       uint64_t words) noexcept;
// The call-chain stack of an entry: pushes `count` words with a resume tag; pops them back
// into `destination` when the counts agree, giving the tag, else -1 (an empty stack too).
uint64_t vexa_rt_chain_push(vexa::jit::RtContext* ctx, uint64_t tag, uint64_t words, uint64_t count,
                            uint64_t second) noexcept;
uint64_t vexa_rt_chain_pop(vexa::jit::RtContext* ctx, uint64_t destination, uint64_t count) noexcept;
}
