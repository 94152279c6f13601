#pragma once
// Function calls and the arguments of calls.
//
// Arguments: the value of an actual given by name (`eval_argument`) or left open
// (`eval_parameter_default`), the test that a variable actual may be passed by reference
// (`actual_is_variable`, `actual_fits_formal`) and the reference itself (`freeze_name_expr`:
// the actual's indexes and slices evaluated once, at the call), the VHDL-2019 hand-over of a
// formal's subtype to a function with a return identifier (`eval_with_return_subtype`), and the
// cheap argument checks of a call plan.
//
// Function calls: `eval_function_call` evaluates a call expression (its plan filled once);
// `call_function` chooses how the callee runs; an interpreted body runs to its end inside
// `run_function`, on a local stack for the procedures it calls, with a per-call operation limit.
// Nested function calls recurse on the machine stack, so their depth is limited: a call beyond
// the limit fails with an ordinary error naming the callee and the depth.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/code.h"
#include "sim/interp/interp.h"

namespace vexa::sim {

// ---------------------------------------------------------------------------------------------
// Arguments

// The value of the actual of formal `index` of `callee` given by name (`actual`), or of the
// formal's default when `actual` is empty (an open association): a signal reference for a
// signal formal; a reference for a fitting variable actual of an impure function with a VHDL
// body; the value otherwise. "not a subprogram", "a required argument is missing".
EvalResult eval_argument(ExecCtx& ctx, DeclId callee, uint64_t index,
                         const std::shared_ptr<const Lx>& actual, Frame& caller);
// The value of an open actual from the formal's default expression (lowered once): a reference
// for a constant formal whose default names a fitting variable. "a required argument is
// missing" without a default.
EvalResult eval_parameter_default(ExecCtx& ctx, DeclId formal, Frame& caller);
// Whether the actual's current value already fits the formal's subtype unchanged (a scalar
// subtype, a record subtype without a record constraint, or a composite that fitting gives back
// as it is). Never fails: an error only makes the answer false.
bool actual_fits_formal(ExecCtx& ctx, DeclId formal, const Lx& actual, Frame& caller);
// Whether the actual may be passed by reference: a composite naming (part of) a variable, a
// shared variable, or a constant parameter that is itself a reference.
bool actual_is_variable(ExecCtx& ctx, const Lx& actual, Frame& caller);
// The by-reference value of a variable name: `freeze_name` applied, wrapped with the caller's
// scopes.
EvalResult freeze_name_expr(ExecCtx& ctx, const std::shared_ptr<const Lx>& name, Frame& caller);
// The name with its index expressions and slice ranges replaced by their current values; none
// when nothing needed freezing (the name is used as it is).
using FrozenName = std::expected<std::optional<Lx>, std::string>;
FrozenName freeze_name(ExecCtx& ctx, const Lx& name, Frame& caller);
FrozenName freeze_prefix(ExecCtx& ctx, const Lx& prefix, Frame& caller);
// `actual` evaluated, after handing `formal`'s subtype to a VHDL-2019 function call that takes
// its return subtype from its target.
EvalResult eval_with_return_subtype(ExecCtx& ctx, const Lx& actual, DeclId formal, Frame& caller);
// `e` evaluated where its value goes to an object of subtype `t`: a call of a function with a
// return identifier is handed `t`.
EvalResult eval_with_subtype(ExecCtx& ctx, const Lx& e, TypeId t, Frame& frame);
// Whether `v` passes the plan's check without fitting (a few comparisons, no allocation).
bool argument_fits_check(const Value& v, const ParamCheck& check);
// The check of a plan for a formal of subtype `t`: from its cached scalar range, none when that
// fails.
ParamCheck argument_check(ExecCtx& ctx, TypeId t, Frame& frame);

// ---------------------------------------------------------------------------------------------
// Function calls

// The most parameters a call plan's short body takes (its arguments wait in registers).
inline constexpr size_t kMaxShortParams = 8;

// The argument values of one call, in formal order.
using ArgValues = std::vector<Value>;

// The result subtype that a function with a return identifier takes from where its value goes:
// the bounds of that subtype, and for a record target the value its result starts from. Made for
// one call expression and handed down its route; the callee's frame takes it over.
struct ReturnHint {
    std::optional<RangeValue> range;
    std::optional<Value> value;
};

// An argument list on loan from the thread's pool for the life of one call (calls nest, so each
// takes its own), so that a call in a loop allocates nothing.
class LoanedArgs {
public:
    LoanedArgs();
    ~LoanedArgs();
    LoanedArgs(const LoanedArgs&) = delete;
    LoanedArgs& operator=(const LoanedArgs&) = delete;
    ArgValues& get() { return list_; }

private:
    ArgValues list_;
};

// The value of a function call expression `e` (of kind Call) in `frame`.
// `hint`, when given, is the result subtype for a callee with a return identifier (taken over by
// its frame; ignored by any other callee).
EvalResult eval_function_call(ExecCtx& ctx, const Lx& e, const lx::Call& call, Frame& frame,
                              ReturnHint* hint = nullptr);
// A call expression: a short integer body, a predefined operation, else `eval_function_call`.
EvalResult eval_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, Frame& frame,
                     ReturnHint* hint = nullptr);
// The value of a call of a short body (its plan already made) whose arguments are all integer
// programs, when the programs, the argument checks and the result's range all settle it without
// an error; none otherwise, having evaluated nothing but those programs (the ordinary call then
// does it all again).
std::optional<int64_t> short_int_call(ExecCtx& ctx, const lx::Call& call, Frame& frame);

// The value of a VHDL-2019 call-site expression (`file_name`, `file_path`, `file_line` of
// std.env) at `e`'s position in the running code.
EvalResult eval_call_site(ExecCtx& ctx, const Lx& e, const lx::Here& here, Frame& frame);

// Calls `callee` with `args` (consumed) in declaration scope `scope` (the caller's, or a
// protected object's for a method), from `caller`; `result` is the call expression's type and
// `site` its position in the caller's code (none for a call no expression makes); `hint` as for
// `eval_function_call`.
EvalResult call_function(ExecCtx& ctx, DeclId callee, ArgValues& args, Rc<DeclScope> scope,
                         Frame& caller, TypeId result, std::optional<uint32_t> site = std::nullopt,
                         ReturnHint* hint = nullptr);
// The same through a ready plan: the arguments fitted to the formals and stored into a new
// frame over the plan's code.
EvalResult call_function_with_values(ExecCtx& ctx, const CallPlan& plan, ArgValues& args,
                                     Frame& caller);
// Where a call whose body compiled code began goes on: `fill` puts what the code computed into
// the callee's frame (bound as for the call) and sets its operation; false leaves the frame as
// it was and the call runs from its start.
struct FrameResume {
    bool (*fill)(Frame& callee, const void* data) = nullptr;
    const void* data = nullptr;
};
// `call_function_with_values` going on from where `resume` puts the callee's frame: the
// interpreter makes that operation first.
EvalResult resume_function_with_values(ExecCtx& ctx, const CallPlan& plan, ArgValues& args, Frame& caller,
                                       const FrameResume& resume);
// `call_function_with_values`, releasing the argument list afterwards.
EvalResult call_function_values(ExecCtx& ctx, const CallPlan& plan, ArgValues args,
                                Frame& caller);
// Runs a function's frame (its parameters bound) to its return: the returned value, or the
// error of the body. Procedures it calls run on a local stack and may not wait.
EvalResult run_function(ExecCtx& ctx, Frame callee);
// `run_function` on a frame the caller keeps (left finished, released with it). `handed_over`:
// compiled code left the frame at its operation, which the interpreter makes before the frame
// form (when the function has it) is entered again.
EvalResult run_function_frame(ExecCtx& ctx, Frame& callee, bool handed_over = false);

// Whether `f` declares a VHDL-2019 return identifier (its return subtype comes from the target).
bool has_return_identifier(const Interp& interp, DeclId f);
// The result subtype of a function with a return identifier whose value goes to an object of
// subtype `target`: its range, and a record's default value.
std::expected<ReturnHint, std::string> return_hint_for(ExecCtx& ctx, TypeId target, Frame& frame);

// ---------------------------------------------------------------------------------------------
// Call depth

// Nested function calls allowed on one thread. A call also fails when less than
// `kCallStackReserve` bytes of the thread's stack are left, whatever the depth. (Procedure frames
// live on the heap and have their own limit, `kMaxProcedureDepth`.)
inline constexpr uint32_t kMaxCallDepth = 10'000;
inline constexpr size_t kCallStackReserve = size_t(1) << 20;
// The step-budget work of a native call on `args` (`native_call_work` of their array elements).
uint64_t native_args_work(std::span<const Value> args);

// Function calls now running on this thread.
uint32_t call_depth();
// The error of a call of `callee` that would nest `depth` calls deep.
std::string call_depth_message(const sema::Db& db, DeclId callee, uint64_t depth);

// One more nested call while alive; `entered()` is false (and nothing is counted) when the
// limit or the stack reserve is reached.
class CallDepthGuard {
public:
    CallDepthGuard();
    ~CallDepthGuard();
    CallDepthGuard(const CallDepthGuard&) = delete;
    CallDepthGuard& operator=(const CallDepthGuard&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_ = false;
};

}  // namespace vexa::sim
