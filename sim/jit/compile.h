#pragma once
// Compiling subprograms: a function whose parameters, locals and result are scalars runs in the
// direct function form, its arguments and result in words, its calls of itself direct calls
// through its unit's slot; so does a procedure of scalar variables and constants, whose result
// words are the final values of its out and inout parameters. Calls count per unit; a hot unit
// is translated and compiled at once or on the background thread, and its later calls cost one
// table look-up.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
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
struct WaitRequest;
struct JitUnits;
struct CallPlan;
class CallHost;
struct ArrayField;
struct FunctionUnitState;
struct FlatLayout;
struct ChainForm;

// Whether values of `t` are integer words: integers, enumerations, physical types.
bool word_valued(const sema::Db& db, TypeId t);

// What came of a call that compiled code was given (see `run_compiled_call` for the frame form).
struct CompiledCall {
    enum class Kind : uint8_t { Done, Error, Fallback, Frame };
    Kind kind = Kind::Fallback;
    int64_t value = 0;
    bool real = false;  // `value` holds a REAL's bits
    // Done with a record or integer-array result: the value its code wrote (`value` unused).
    std::optional<Value> composite;
    std::string error;
};

// Compiled code that gave up after it changed something the interpreter would change again.
inline constexpr std::string_view kStoppedAfterEffect =
    "internal error: compiled code stopped after an effect (please report)";

// The call that `callee` (a function's frame, its parameters bound and fitted) makes, in its
// direct compiled code: Done with the result when the code ran it to its end; Fallback when the
// interpreter runs it (not compiled yet or ever, a frame form, or the code gave up or
// deoptimised: nothing it did is kept); Error `kStoppedAfterEffect` when the code gave up after an
// effect, which a repeat would make twice.
// While the unit counts toward compiling, `work` is set to its counter, to which the
// interpreted call adds the operations it runs.
CompiledCall run_compiled_function(ExecCtx& ctx, Frame& callee, uint64_t** work = nullptr);

// The direct function form of the body `callee` runs, for unit `unit` (its slot in `units`
// serves the recursive calls); none when a part of it is not one the form takes (the reason
// goes to standard error under `VEXA_JIT_WHY`).
// A procedure that may wait is translated in its resumable form: `resume_layout` receives the
// descriptors of its entry words. `framed`: a function, or a procedure that does not wait, in
// the frame form, which leaves the interpreter's frame at each operation it does not take (at
// most half of those counted). A method's byte-array fields it reads go to `object_arrays`;
// `leaves` receives one byte per operation, 1 where the code leaves to the interpreter.
std::optional<jit::JitFunc> translate_function(ExecCtx& ctx, Frame& callee, JitUnits& units, uint32_t unit,
                                               const std::string& name,
                                               std::vector<uint64_t>* resume_layout = nullptr,
                                               bool framed = false, std::vector<ArrayField>* object_arrays = nullptr,
                                               std::vector<uint8_t>* leaves = nullptr,
                                               FunctionUnitState* method = nullptr);

struct FunctionUnitState;
// Translates the body `callee` runs in its resumable form for unit `u` (a version for the shared
// variables its call passes, `bound` of them, `JitUnits::translating` naming them) and compiles
// it at once; its entry goes into `slot`. False when it is not made (`u` is then Never).
bool compile_bound_version(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, uint64_t* slot,
                           size_t bound);
// The unit of the body `code` called from declaration scope `scope`, numbered at first sight.
FunctionUnitState& function_unit(JitUnits& units, const void* code, const void* scope);
// Translates and compiles the unit that `callee` runs, at once or on the background thread; its
// state tells what came of it. `interpreted`: asked by a call of the interpreter, which can enter
// only the frame form of a function returning a byte array (a direct form is left to compiled
// callers: the unit goes on counting, `array_direct` set).
void compile_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool interpreted = false);
// Translates and compiles at once the chain form of the procedure that `callee` (its frame, its
// scalar parameters set to sample values, its signal parameters to their actuals) runs; `c` takes
// its slot and word counts. False when the body has no chain form or the compile failed; never
// tried again either way.
bool compile_chain_form(ExecCtx& ctx, Frame& callee, JitUnits& units, ChainForm& c);
// Compiles the code of chain form `c` translated inside a caller's translation and not compiled
// since (with the deferred forms it calls); false when there is none.
bool compile_chain_code(JitUnits& units, ChainForm& c);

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
    // A record result: the returns write its image by this layout at the address in `result_at`.
    std::shared_ptr<const FlatLayout> result_layout = nullptr;
    std::optional<uint32_t> result_at = std::nullopt;
};
bool translate_inline_body(ExecCtx& ctx, InlineBody& body);

// Runs the procedure of frame `callee` in its resumable form (it may wait) or its frame form (it
// does not) from the frame's operation: at its start (counting calls toward compiling it) or
// where the interpreter stands after a wait, a call or an operation the code left to it.
// Compiled code leaves at the next wait, call or operation it does not take with the frame
// filled and pc there (the frame's `jit_resume` set when the interpreter makes that operation in
// place, after which the code is entered again), or runs to the end with pc at the final
// operation. NotRun when it did not run or gave up (the frame as it was: the interpreter goes
// on; a frame form that gives up is not entered again for that call); Waits when it stopped at
// a wait it made: the frame stands after it and the process suspends with `wait`; Failed with
// `error` when an operation the code handed to the interpreter failed after its effects (the
// frame after that operation), or a direct form gave up after an effect: the process fails on it.
enum class ResumableExit : uint8_t { NotRun, Ran, Waits, Failed };
ResumableExit run_resumable_procedure(ExecCtx& ctx, Frame& callee, WaitRequest& wait, std::string* error);
// `run_resumable_procedure` for the top frame of a process resumed after a wait: a frame whose
// procedure still counts toward compiling counts the resume, as a call counts at its start (a
// procedure that loops for ever with waits is called once), and goes on compiled from its
// words once the code is there (a background compile is waited for by interpreting meanwhile).
ResumableExit resume_procedure_frame(ExecCtx& ctx, Frame& callee, WaitRequest& wait, std::string* error);
// Adds `work`, the operations an activation ran before it ended in the procedure of frame
// `callee`, to the count of that procedure's body toward compiling.
void count_procedure_work(ExecCtx& ctx, Frame& callee, uint64_t work);

// A call the interpreter hands to a function's frame form, on the function's frame as it stands
// (at its start or after an operation the code left to the interpreter): Done with the result,
// Error with a message, Fallback (nothing done: the interpreter goes on from the frame and
// does not enter the code again for this call) or Frame (the frame filled and at the operation
// the interpreter makes next, before entering again after it).
// The interpreter calls it while the frame's `jit_unit` is set (`run_compiled_function` sets it).
CompiledCall run_compiled_call(ExecCtx& ctx, Frame& callee);
// Sets the `jit_unit` of a function's frame that compiled code left at an operation when the
// function's code is a frame form, so that the interpreter enters it again after that operation;
// counts nothing and compiles nothing.
void attach_framed_unit(ExecCtx& ctx, Frame& callee);

namespace lx {
struct Call;
}
// The fast tier of a function call that compiled code of `caller` hands to the runtime: a method
// of an object named by a variable, or an impure function, entered in its callee's compiled code
// with the words of actuals that are scalars read without calls; its result. None when the code
// is not installed or gave the call back (it changed nothing: the interpreter makes the call),
// or with `lost` set when the code gave up after an effect (the call cannot be made again).
std::optional<int64_t> enter_compiled_call(ExecCtx& ctx, const lx::Call& c, Frame& caller,
                                           bool* lost = nullptr);

// The words method unit `u` takes for its object, appended to `args` from `words` on (which
// grows by them); false when `object`'s table is not laid out as the one the code was
// translated for, or the words do not fit.
struct DeclScope;
struct Interp;
bool method_object_words(Interp& interp, const FunctionUnitState& u, const DeclScope* object,
                         std::array<uint64_t, 64>& args, size_t& words);

// Compiled code nests function calls at most this many deep for each interpreted call; a
// deeper call gives up and the interpreter runs the whole call (and reports the depth).
inline constexpr uint64_t kCompiledFrameBytes = 2048;

}  // namespace vexa::sim
