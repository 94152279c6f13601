#pragma once
// Compiling subprograms: a function whose parameters, locals and result are scalars runs in the
// direct function form, its arguments and result in words, its calls of itself direct calls
// through its unit's slot; so does a procedure of scalar variables and constants, whose result
// words are the final values of its out and inout parameters. Calls count per unit; a hot unit
// is translated and compiled at once or on the background thread, and its later calls cost one
// table look-up.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "sim/value.h"

namespace vexa::jit {
struct JitFunc;
}
namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct JitUnits;
struct CallPlan;
class CallHost;

// Whether values of `t` are integer words: integers, enumerations, physical types.
bool word_valued(const sema::Db& db, TypeId t);

// The result of the call that `callee` (a function's frame, its parameters bound and fitted)
// makes, when its compiled code ran it to its end; none when the interpreter runs it (not
// compiled yet or ever, or compiled code gave up: nothing it did is kept, the call is pure).
// While the unit counts toward compiling, `work` is set to its counter, to which the
// interpreted call adds the operations it runs.
std::optional<int64_t> run_compiled_function(ExecCtx& ctx, Frame& callee, uint64_t** work = nullptr);

// The direct function form of the body `callee` runs, for unit `unit` (its slot in `units`
// serves the recursive calls); none when a part of it is not one the form takes (the reason
// goes to standard error under `VEXA_JIT_WHY`).
// A procedure that may wait is translated in its resumable form: `resume_layout` receives the
// descriptors of its entry words. `framed`: a function in the frame form, which leaves the
// interpreter's frame at each operation it does not take (at most half of those counted).
std::optional<jit::JitFunc> translate_function(ExecCtx& ctx, Frame& callee, JitUnits& units, uint32_t unit,
                                               const std::string& name,
                                               std::vector<uint64_t>* resume_layout = nullptr,
                                               bool framed = false);

struct FunctionUnitState;
// The unit of the body `code` called from declaration scope `scope`, numbered at first sight.
FunctionUnitState& function_unit(JitUnits& units, const void* code, const void* scope);
// Translates and compiles the unit that `callee` runs, at once or on the background thread; its
// state tells what came of it.
void compile_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u);

// A procedure in the direct function form returns the final words of its out and inout
// parameters, at most this many.
inline constexpr uint32_t kProcedureResultWords = 4;
// A byte-array argument of an inlined body: the variables of its bounds words (its address is
// the parameter's variable) and its length when the body is translated.
struct InlineArray {
    uint32_t param = 0;
    uint32_t left = 0, right = 0, asc = 0, len = 0;
    uint32_t n = 0;
};
// A function's body inlined into the code `outer` translates: the callee's frame (its parameters
// bound), the variables of the arguments (checked against their formals), of the result and of
// the depth the body's own calls leave, and the block its returns go to. The body's loops
// spend a step budget of their own, set in the caller's block; when it is spent, or any check
// fails, compiled code gives up as it would at the call. On success `entry` is its first block;
// else `reason` tells why (under `VEXA_JIT_WHY`).
struct InlineBody {
    CallHost& outer;
    Frame& frame;
    std::vector<uint32_t> params;
    std::vector<InlineArray> arrays;
    uint32_t result = 0, cont = 0, depth = 0;
    uint32_t entry = 0;
    std::string reason;
};
bool translate_inline_body(ExecCtx& ctx, InlineBody& body);

// Runs the procedure of frame `callee`, which may wait, in its resumable form from the frame's
// operation: at its start (counting calls toward compiling it) or where the interpreter stands
// after a wait or a call. Compiled code leaves at the next wait, call or operation it does not
// take with the frame filled and pc there, or runs to the end with pc at the final operation.
// False when it did not run or gave up (the frame as it was: the interpreter goes on). The error
// an operation the code handed to the interpreter failed on after its effects (the frame after
// that operation): the process fails on it.
std::expected<bool, std::string> run_resumable_procedure(ExecCtx& ctx, Frame& callee);
// Adds `work`, the operations an activation ran before it ended in the procedure of frame
// `callee`, to the count of that procedure's body toward compiling.
void count_procedure_work(ExecCtx& ctx, Frame& callee, uint64_t work);

// A call the interpreter hands to a function's frame form, on the function's frame as it stands
// (at its start or after an operation the code left to the interpreter): Done with the result,
// Error with a message, Fallback (nothing done: the interpreter goes on from the frame and
// does not enter the code again for this call) or Frame (the frame filled and at the operation
// the interpreter makes next, before entering again after it).
struct CompiledCall {
    enum class Kind : uint8_t { Done, Error, Fallback, Frame };
    Kind kind = Kind::Fallback;
    int64_t value = 0;
    std::string error;
};
// The interpreter calls it while the frame's `jit_unit` is set (`run_compiled_function` sets it).
CompiledCall run_compiled_call(ExecCtx& ctx, Frame& callee);

// Compiled code nests function calls at most this many deep for each interpreted call; a
// deeper call gives up and the interpreter runs the whole call (and reports the depth).
inline constexpr uint64_t kCompiledFrameBytes = 2048;

}  // namespace vexa::sim
