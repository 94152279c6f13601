// Function calls: call expressions, the choice of how a callee runs, and the function runner.

#include "sim/interp/calls.h"

#include <array>
#include <bit>
#include <utility>

#include <fmt/format.h>

#include "platform/thread.h"
#include "sim/fast_loop.h"
#include "sim/interp/assign.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/files.h"
#include "sim/interp/heap.h"
#include "sim/interp/names.h"
#include "sim/interp/native.h"
#include "sim/interp/procedures.h"
#include "sim/interp/protected.h"
#include "sim/interp/reflection.h"
#include "sim/interp/std_dispatch.h"
#include "sim/interp/std_env.h"
#include "sim/interp/step_inline.h"
#include "sim/sim_error.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/switches.h"
#include "sim/interp/support.h"
#include "sim/interp/types.h"
#include "sim/jit/compile.h"
#include "sim/lower.h"
#include "sim/text.h"
#include "sim/vprof.h"

namespace vexa::sim {


// ---------------------------------------------------------------------------------------------
// Call depth

namespace {
thread_local uint32_t t_call_depth = 0;
// A function body's own operations count at this fraction of the caller's: verification
// libraries spend long activations inside calls (randomization and coverage at time 0), and the
// budget must stop runaway loops, not them.
constexpr uint64_t kBodyWorkShare = 4;
}  // namespace

uint64_t native_args_work(std::span<const Value> args) {
    uint64_t elements = 0;
    for (const Value& a : args)
        if (a.is_array()) elements += a.array().length();
    return native_call_work(elements);
}

uint32_t call_depth() {
    return t_call_depth;
}

CallDepthGuard::CallDepthGuard() {
    if (t_call_depth >= kMaxCallDepth) [[unlikely]]
        return;
    if (platform::stack_space_left() < kCallStackReserve) [[unlikely]]
        return;
    ++t_call_depth;
    entered_ = true;
}

CallDepthGuard::~CallDepthGuard() {
    if (entered_) --t_call_depth;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Argument lists, reused per thread so that a call in a loop allocates nothing.

constexpr size_t kArgListPool = 32;

struct ArgListPool {
    std::vector<ArgValues> lists;
    bool gone = false;
    ~ArgListPool() { gone = true; }
};

ArgListPool& arg_pool() {
    thread_local ArgListPool p;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Facts of callees

// The row of a callee that is a subprogram; null for any other declaration.
const CalleeRow* subprogram_row(Interp& interp, DeclId d) {
    const CalleeRow& r = callee_row(interp, d);
    return r.state == CalleeRow::kOther ? nullptr : &r;
}

// The value of one argument of a call expression: `ValueArg` through the return-subtype
// hand-over (or plainly), `FixedArg` as it is, `ActualArg` by the formal's rules.
EvalResult eval_call_argument(ExecCtx& ctx, DeclId callee, const CalleeRow* sub, size_t i,
                              const LArg& a, bool hand_over, Frame& frame) {
    if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) {
        if (hand_over && sub && i < sub->formal_count)
            return eval_with_return_subtype(ctx, v->value,
                                            callee_formals(ctx.interp, *sub)[i].decl, frame);
        return eval_expr(ctx, v->value, frame);
    }
    if (const auto* f = std::get_if<lx::FixedArg>(&a.kind)) return fixed_arg_value(ctx, *f);
    const auto& actual = std::get<lx::ActualArg>(a.kind).actual;
    if (!sub) {
        if (!actual) return fail("a required argument is missing");
        return eval_expr(ctx, *actual, frame);
    }
    return eval_argument(ctx, callee, i, actual, frame);
}

// The call's position in the caller's code, into a new frame's call path node.
void take_call_site(Frame& callee, std::optional<uint32_t> site) {
    if (callee.call_path && callee.call_path.unique()) callee.call_path->offset = site;
}

// The result fitted to the function's return subtype.
EvalResult fit_result(ExecCtx& ctx, std::optional<TypeId> ret, EvalResult v, Frame& caller) {
    if (!v || !ret) return v;
    return fit_to_subtype(ctx, std::move(*v), *ret, caller);
}

// An actual evaluated for a formal: through the return-subtype hand-over only in a design that
// has return identifiers.
EvalResult eval_actual(ExecCtx& ctx, const Lx& actual, DeclId formal, Frame& frame) {
    if (ctx.interp.has_return_identifiers) [[unlikely]]
        return eval_with_return_subtype(ctx, actual, formal, frame);
    return eval_expr(ctx, actual, frame);
}

// The expression of an argument given by value or by a named actual; null for an open one.
const Lx* argument_expr(const LArg& a) {
    if (const auto* x = std::get_if<lx::ValueArg>(&a.kind)) return &x->value;
    if (const auto* y = std::get_if<lx::ActualArg>(&a.kind); y && y->actual) return y->actual.get();
    return nullptr;
}

// Argument `i` of a call with a plan.
EvalResult planned_argument(ExecCtx& ctx, const lx::Call& c, const CallPlan& plan, size_t i,
                            Frame& frame) {
    if (const Lx* x = argument_expr(c.args[i]))
        return eval_actual(ctx, *x, plan.params[i].first, frame);
    return eval_argument(ctx, plan.func, i, {}, frame);
}

// A pure planned call whose callee frame holds arguments 0 to `from` - 1: the others are
// evaluated into it, then the arguments are fitted, the body runs and its result is fitted.
EvalResult finish_planned_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, const CallPlan& plan,
                               Frame& frame, Frame& callee, size_t from) {
    const size_t n = plan.params.size();
    for (size_t i = from; i < n; ++i) {
        EvalResult v = planned_argument(ctx, c, plan, i, frame);
        if (!v) return v;
        scope_set_slot(*callee.scope, static_cast<uint32_t>(i), std::move(*v));
    }
    take_call_site(callee, e.span.start);
    for (size_t i = 0; i < n; ++i) {
        std::optional<Value>& slot = callee.scope->slots[i];
        if (slot && argument_fits_check(*slot, plan.checks[i])) continue;
        EvalResult fitted =
            fit_to_subtype(ctx, slot ? std::move(*slot) : Value(), plan.params[i].second, callee);
        if (!fitted) return fitted;
        slot = std::move(*fitted);
    }
    EvalResult v = run_function_frame(ctx, callee);
    if (v && plan.ret && !(v->is_int() && fits_cached_range(ctx.interp, *plan.ret, v->int_value())))
        return fit_to_subtype(ctx, std::move(*v), *plan.ret, frame);
    return v;
}

// Whether a short body may run without a frame of its own: it would run as one interpreted
// step that neither the profiler nor the trace marks, within the step budget and the call
// depth.
bool short_call_allowed(const Interp& interp) {
    return !vprof_on() && !interp.trace_ops && step_budget() != 0 && call_depth() < kMaxCallDepth &&
           platform::stack_space_left() >= kCallStackReserve;
}

// A call of a short body: the integer arguments in registers, checked against their ranges,
// then the body's program over the plan's frame. Whatever the program or a check cannot settle
// goes the ordinary way with the values already evaluated.
EvalResult short_planned_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, const CallPlan& plan,
                              Frame& frame) {
    const size_t n = plan.params.size();
    std::array<int64_t, kMaxShortParams> in;
    auto ordinary = [&](size_t evaluated, std::optional<Value> last) {
        Frame callee = new_call_frame(plan.code, frame.decl_scope, ctx.interp, plan.func,
                                      plan.region, frame);
        for (size_t i = 0; i < evaluated; ++i)
            scope_set_slot(*callee.scope, static_cast<uint32_t>(i), Value::of_int(in[i]));
        if (last) scope_set_slot(*callee.scope, static_cast<uint32_t>(evaluated++), std::move(*last));
        return finish_planned_call(ctx, e, c, plan, frame, callee, evaluated);
    };
    for (size_t i = 0; i < n; ++i) {
        // An integer program gives its value straight (no hand-over to apply).
        const Lx* x = argument_expr(c.args[i]);
        if (const auto* p = x ? x->get_if<lx::ProgNode>() : nullptr;
            p && !ctx.interp.has_return_identifiers) {
            if (const std::optional<int64_t> r =
                    run_int_prog(p->prog, frame, ctx.process.signal_rows)) {
                in[i] = *r;
                continue;
            }
        }
        EvalResult v = planned_argument(ctx, c, plan, i, frame);
        if (!v) return v;
        if (!v->is_int()) [[unlikely]]
            return ordinary(i, std::move(*v));
        in[i] = v->int_value();
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& k = *std::get_if<check::Int>(&plan.checks[i]);
        if (in[i] < k.lo || in[i] > k.hi) [[unlikely]]
            return ordinary(n, std::nullopt);
    }
    if (!short_call_allowed(ctx.interp)) [[unlikely]]
        return ordinary(n, std::nullopt);
    Frame& body = *plan.short_frame;
    for (size_t i = 0; i < n; ++i)
        scope_set_slot(*body.scope, static_cast<uint32_t>(i), Value::of_int(in[i]));
    const std::optional<int64_t> r = run_int_prog(*plan.short_body, body);
    if (!r) [[unlikely]]
        return ordinary(n, std::nullopt);
    if (plan.ret && !fits_cached_range(ctx.interp, *plan.ret, *r))
        return fit_to_subtype(ctx, Value::of_int(*r), *plan.ret, frame);
    return Value::of_int(*r);
}

}  // namespace

std::optional<int64_t> short_int_call(ExecCtx& ctx, const lx::Call& c, Frame& frame) {
    if (c.object || !c.plan->cell.filled() || ctx.interp.has_return_identifiers) return std::nullopt;
    const std::optional<Rc<CallPlan>>& planned = *c.plan->cell.value;
    if (!planned) return std::nullopt;
    const CallPlan& plan = **planned;
    const size_t n = plan.params.size();
    if (plan.impure || !plan.short_body || c.args.size() < n) return std::nullopt;
    std::array<int64_t, kMaxShortParams> in;
    for (size_t i = 0; i < n; ++i) {
        const Lx* x = argument_expr(c.args[i]);
        const auto* p = x ? x->get_if<lx::ProgNode>() : nullptr;
        if (!p) return std::nullopt;
        const std::optional<int64_t> r =
            run_int_prog(p->prog, frame, ctx.process.signal_rows);
        if (!r) return std::nullopt;
        in[i] = *r;
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& k = *std::get_if<check::Int>(&plan.checks[i]);
        if (in[i] < k.lo || in[i] > k.hi) return std::nullopt;
    }
    if (!short_call_allowed(ctx.interp)) return std::nullopt;
    // The body reads nothing but its parameters: they stay in registers.
    const std::optional<int64_t> r = run_int_prog_on(*plan.short_body, std::span(in.data(), n));
    if (!r || (plan.ret && !fits_cached_range(ctx.interp, *plan.ret, *r))) return std::nullopt;
    return r;
}

namespace {

// A call with a pure plan: the arguments go straight into the callee's slots.
EvalResult pure_planned_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, const CallPlan& plan,
                             Frame& frame) {
    if (plan.short_body) return short_planned_call(ctx, e, c, plan, frame);
    Frame callee = new_call_frame(plan.code, frame.decl_scope, ctx.interp, plan.func, plan.region,
                                  frame);
    return finish_planned_call(ctx, e, c, plan, frame, callee, 0);
}

// The general route, and a call with an impure plan: the arguments into a list, then
// `call_function`.
EvalResult listed_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, DeclId func,
                       Rc<DeclScope> scope, std::optional<TypeId> ret, Frame& frame,
                       ReturnHint* hint) {
    const CalleeRow* sub = subprogram_row(ctx.interp, func);
    const bool hand_over = sub && ctx.interp.has_return_identifiers;
    LoanedArgs pooled;
    ArgValues& args = pooled.get();
    for (size_t i = 0; i < c.args.size(); ++i) {
        EvalResult v = eval_call_argument(ctx, func, sub, i, c.args[i], hand_over, frame);
        if (!v) return v;
        args.push_back(std::move(*v));
    }
    // Formals without an actual take their defaults.
    if (sub && (sub->state == CalleeRow::kBody || sub->has(CalleeRow::kNativePredefined) ||
                sub->has(CalleeRow::kBuiltinEnv))) {
        for (size_t i = c.args.size(); i < sub->formal_count; ++i) {
            EvalResult v = eval_argument(ctx, func, i, {}, frame);
            if (!v) return v;
            args.push_back(std::move(*v));
        }
    }
    return call_function(ctx, func, args, std::move(scope), frame, ret ? *ret : e.ty,
                         e.span.start, hint);
}

// The result subtype handed to a call, taken over by the callee's frame when the callee has a
// return identifier.
void take_return_hint(ExecCtx& ctx, DeclId callee, ReturnHint* hint, Frame& g) {
    if (!hint || !callee_row(ctx.interp, callee).has(CalleeRow::kReturnIdentifier)) return;
    g.return_range = std::move(hint->range);
    g.return_value = std::move(hint->value);
}

// The VHDL body of `callee` run on `args` (emptied): its frame, the parameters bound, the
// result fitted to the return subtype.
EvalResult call_body(ExecCtx& ctx, DeclId callee, const CalleeRow& sub, ArgValues& args,
                     Rc<DeclScope> scope, Frame& caller, std::optional<uint32_t> site,
                     ReturnHint* hint) {
    auto code = subprogram_code(ctx.interp, callee);
    if (!code) {
        args.clear();
        return fail(std::move(code.error()));
    }
    Frame g = new_call_frame(std::move(*code), std::move(scope), ctx.interp, callee,
                             sub.region, caller);
    take_call_site(g, site);
    take_return_hint(ctx, callee, hint, g);
    auto bound = bind_parameters(ctx, callee, args, g);
    args.clear();
    if (!bound) return fail(std::move(bound.error()));
    return fit_result(ctx, sub.result(), run_function_frame(ctx, g), caller);
}

// Argument `i` of a call evaluated as the general route evaluates it.
EvalResult native_argument(ExecCtx& ctx, const CallPlan& plan, const LArg& a, size_t i,
                           Frame& frame) {
    if (const auto* x = std::get_if<lx::ValueArg>(&a.kind)) return eval_expr(ctx, x->value, frame);
    if (const auto* f = std::get_if<lx::FixedArg>(&a.kind)) return fixed_arg_value(ctx, *f);
    return eval_argument(ctx, plan.func, i, std::get<lx::ActualArg>(a.kind).actual, frame);
}

// A call of a function with a native implementation and N arguments: the arguments in place,
// then the kernel; when it declines, the body runs on the same values.
template <size_t N>
EvalResult native_call_of(ExecCtx& ctx, const Lx& e, const lx::Call& c, const CallPlan& plan,
                          Frame& frame) {
    std::array<Value, N> vals;
    for (size_t i = 0; i < N; ++i) {
        EvalResult v = native_argument(ctx, plan, c.args[i], i, frame);
        if (!v) return v;
        vals[i] = std::move(*v);
    }
    std::optional<Value> r = call_native(ctx, NativeKind::from_word(*plan.native_word), vals,
                                         plan.ret ? *plan.ret : e.ty, frame);
    if (r) {
        ctx.interp.step_work += native_args_work(vals);
        return std::move(*r);
    }
    const CalleeRow& sub = callee_row(ctx.interp, plan.func);
    if (sub.state != CalleeRow::kBody) return fail("not a subprogram");
    LoanedArgs pooled;
    ArgValues& args = pooled.get();
    for (Value& v : vals) args.push_back(std::move(v));
    return call_body(ctx, plan.func, sub, args, frame.decl_scope, frame, e.span.start, nullptr);
}

EvalResult native_planned_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, const CallPlan& plan,
                               Frame& frame) {
    switch (c.args.size()) {
        case 1: return native_call_of<1>(ctx, e, c, plan, frame);
        case 2: return native_call_of<2>(ctx, e, c, plan, frame);
        case 3: return native_call_of<3>(ctx, e, c, plan, frame);
        default:
            return listed_call(ctx, e, c, plan.func, frame.decl_scope, plan.ret, frame, nullptr);
    }
}

// A function whose variable formals of mode out or inout make it ask for its call path
// (VHDL-2019): the call is made here, and those actuals are written back afterwards.
EvalResult call_with_copy_back(ExecCtx& ctx, const Lx& e, const lx::Call& c, DeclId func,
                               Rc<DeclScope> scope, Frame& frame, ReturnHint* hint) {
    const CalleeRow* sub = subprogram_row(ctx.interp, func);
    if (!sub) return fail("not a subprogram");
    const bool vhdl_function = sub->has(CalleeRow::kFunction) && sub->state == CalleeRow::kBody;
    // A function of the standard packages (DIR_OPEN) gives its out values in its argument list.
    const bool standard = sub->has(CalleeRow::kFunction) && sub->state == CalleeRow::kNoBody &&
                          sub->has(CalleeRow::kBuiltinEnv);
    if (!vhdl_function && !standard) return fail("not a VHDL function");
    LoanedArgs pooled;
    ArgValues& args = pooled.get();
    std::vector<std::pair<size_t, std::shared_ptr<const Lx>>> back;
    for (size_t i = 0; i < c.args.size(); ++i) {
        const LArg& a = c.args[i];
        const auto* actual = std::get_if<lx::ActualArg>(&a.kind);
        const CalleeFormal* fo =
            i < sub->formal_count ? &callee_formals(ctx.interp, *sub)[i] : nullptr;
        const auto mode = fo ? static_cast<sema::Mode>(fo->mode) : sema::Mode::In;
        if (actual && actual->actual && fo && fo->cls == ObjectClass::Variable &&
            (mode == sema::Mode::Out || mode == sema::Mode::Inout)) {
            // Written back to what the actual designates now, whatever its indexes do meanwhile.
            FrozenName frozen = freeze_name(ctx, *actual->actual, frame);
            if (!frozen) return fail(std::move(frozen.error()));
            back.emplace_back(i, *frozen ? std::make_shared<const Lx>(std::move(**frozen))
                                         : actual->actual);
            EvalResult v = fail("");
            if (mode == sema::Mode::Out) {
                auto r = type_range(ctx, fo->type, frame);
                const bool unranged_array = type_row(ctx, fo->type).is_array() && r && !*r;
                if (!unranged_array) v = default_value(ctx, fo->type, frame);
            }
            if (!v) v = eval_expr(ctx, *back.back().second, frame);
            if (!v) return v;
            args.push_back(std::move(*v));
            continue;
        }
        EvalResult v = eval_call_argument(ctx, func, sub, i, a, true, frame);
        if (!v) return v;
        args.push_back(std::move(*v));
    }
    if (standard) {
        EvalResult v = call_standard_subprogram(ctx, func, args, frame);
        if (!v) return v;
        for (const auto& [i, actual] : back) {
            auto r = assign_target(ctx, *actual, std::move(args[i]), frame);
            if (!r) return fail(std::move(r.error()));
        }
        return fit_result(ctx, sub->result(), std::move(v), frame);
    }
    auto code = subprogram_code(ctx.interp, func);
    if (!code) return fail(std::move(code.error()));
    Frame callee = new_call_frame(std::move(*code), std::move(scope), ctx.interp, func,
                                  sub->region, frame);
    take_call_site(callee, e.span.start);
    take_return_hint(ctx, func, hint, callee);
    if (auto r = bind_parameters(ctx, func, args, callee); !r) return fail(std::move(r.error()));
    // The callee's scope outlives its frame for the copy-back.
    Rc<Scope> slots = callee.scope;
    EvalResult v = run_function(ctx, std::move(callee));
    if (!v) return v;
    for (const auto& [i, actual] : back) {
        std::optional<Value> final_value = scope_get_slot(*slots, static_cast<uint32_t>(i));
        auto r = assign_target(ctx, *actual, final_value ? std::move(*final_value) : Value(), frame);
        if (!r) return fail(std::move(r.error()));
    }
    return fit_result(ctx, sub->result(), std::move(v), frame);
}

}  // namespace

LoanedArgs::LoanedArgs() {
    ArgListPool& p = arg_pool();
    if (p.gone || p.lists.empty()) return;
    list_ = std::move(p.lists.back());
    p.lists.pop_back();
}

LoanedArgs::~LoanedArgs() {
    list_.clear();
    ArgListPool& p = arg_pool();
    if (p.gone || list_.capacity() == 0 || list_.capacity() > 64 || p.lists.size() >= kArgListPool)
        return;
    p.lists.push_back(std::move(list_));
}

// ---------------------------------------------------------------------------------------------
// Call expressions

EvalResult eval_function_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, Frame& frame,
                              ReturnHint* hint) {
    if (!c.object) {
        auto& cell = c.plan->cell;
        if (!cell.filled()) {
            std::optional<Rc<CallPlan>> made = compile_call_target(ctx, c.func, c.args, frame);
            // A nested evaluation of the same call may have filled it meanwhile: keep that one.
            if (!cell.filled()) {
                if (made) ctx.interp.filled_plans.push_back(c.plan);
                cell.value.emplace(std::move(made));
            }
        }
        if (const std::optional<Rc<CallPlan>>& plan = *cell.value) {
            // No plan is made for a callee with a return identifier: plans take no hint.
            const CallPlan& p = **plan;
            if (p.native_word) return native_planned_call(ctx, e, c, p, frame);
            if (!p.impure) return pure_planned_call(ctx, e, c, p, frame);
            return listed_call(ctx, e, c, p.func, frame.decl_scope, p.ret, frame, nullptr);
        }
    }
    // A method call runs in the object's scope, the subprogram of the protected body.
    auto scope = eval_protected_prefix(ctx, c.object.get(), frame);
    if (!scope) return fail(std::move(scope.error()));
    const DeclId func = c.object ? method_body_decl(ctx.interp, **scope, c.func) : c.func;
    if (may_ask_call_path(ctx.interp, func))
        return call_with_copy_back(ctx, e, c, func, std::move(*scope), frame, hint);
    return listed_call(ctx, e, c, func, std::move(*scope), std::nullopt, frame, hint);
}

namespace {

// Up to this many arguments of a predefined operation are held on the stack.
constexpr size_t kInlinePredefArgs = 4;

// A call of a predefined operation: its arguments in formal order, then the operation over the
// formal subtypes that lowering recorded.
EvalResult eval_predefined_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, const PlanCell& p,
                                Frame& frame) {
    const sema::PredefOp op = *p.predefined;
    if (op == sema::PredefOp::Now) return Value::of_int(current_time(ctx));
    const size_t n = c.args.size();
    std::array<Value, kInlinePredefArgs> inline_args;
    std::vector<Value> more;
    if (n > kInlinePredefArgs) more.resize(n);
    const std::span<Value> args = n > kInlinePredefArgs ? std::span<Value>(more)
                                                         : std::span<Value>(inline_args).first(n);
    for (size_t i = 0; i < n; ++i) {
        const LArg& a = c.args[i];
        EvalResult v = std::visit(
            [&](const auto& k) -> EvalResult {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, lx::ValueArg>) {
                    return eval_expr(ctx, k.value, frame);
                } else if constexpr (std::is_same_v<K, lx::FixedArg>) {
                    return fixed_arg_value(ctx, k);
                } else {
                    if (!k.actual) {
                        if (i < p.formals.size())
                            return eval_parameter_default(ctx, p.formals[i], frame);
                        return fail("an omitted argument of a predefined operation");
                    }
                    return eval_expr(ctx, *k.actual, frame);
                }
            },
            a.kind);
        if (!v) return v;
        args[i] = std::move(*v);
    }
    std::span<const TypeId> types(p.formal_types);
    std::vector<TypeId> padded;
    if (n <= types.size()) {
        types = types.first(n);
    } else {
        padded.assign(types.begin(), types.end());
        padded.resize(n, TypeId::none());
        types = padded;
    }
    FrameHost host(ctx, frame);
    PredefContext pc = predef_context(ctx, host);
    return eval_predefined(pc, op, c.func, args, types, e.ty);
}

}  // namespace

EvalResult eval_call(ExecCtx& ctx, const Lx& e, const lx::Call& c, Frame& frame,
                     ReturnHint* hint) {
    if (std::optional<int64_t> r = short_int_call(ctx, c, frame)) return Value::of_int(*r);
    if (!c.object && c.plan && c.plan->predefined) return eval_predefined_call(ctx, e, c, *c.plan, frame);
    return eval_function_call(ctx, e, c, frame, hint);
}

// ---------------------------------------------------------------------------------------------
// Calls

namespace {

// A predefined operation on its argument values, the formals' subtypes from the callee's row.
EvalResult call_predefined(ExecCtx& ctx, DeclId callee, const CalleeRow& p,
                           ArgValues& args, Frame& caller, TypeId result) {
    for (Value& a : args) {
        if (!a.is_signal()) continue;
        EvalResult v = read_signal_value(ctx, a.signal());
        if (!v) return v;
        a = std::move(*v);
    }
    const std::span<const CalleeFormal> formals = callee_formals(ctx.interp, p);
    platform::SmallVec<TypeId, kInlinePredefArgs> types;
    for (size_t i = 0; i < args.size(); ++i)
        types.push_back(i < formals.size() ? formals[i].type : sema::kUniversalInteger);
    FrameHost host(ctx, caller);
    PredefContext pc = predef_context(ctx, host);
    EvalResult v = eval_predefined(pc, static_cast<PredefOp>(p.op), callee, args, types, result);
    args.clear();
    return v;
}

}  // namespace

EvalResult call_function(ExecCtx& ctx, DeclId callee, ArgValues& args, Rc<DeclScope> scope,
                         Frame& caller, TypeId result, std::optional<uint32_t> site,
                         ReturnHint* hint) {
    const CalleeRow& sub = callee_row(ctx.interp, callee);
    switch (sub.state) {
        case CalleeRow::kPredefined:
            return call_predefined(ctx, callee, sub, args, caller, result);
        case CalleeRow::kBody: {
            // A native implementation first; the body runs when it declines.
            if (const uint32_t k = native_kind(ctx.interp, callee); (k & 0xFF) != kNativeNone) {
                std::optional<Value> v = call_native(ctx, NativeKind::from_word(k), args,
                                                     sub.result().value_or(result),
                                                     caller);
                if (v) {
                    ctx.interp.step_work += native_args_work(args);
                    args.clear();
                    return std::move(*v);
                }
            }
            return call_body(ctx, callee, sub, args, std::move(scope), caller, site, hint);
        }
        case CalleeRow::kNoBody:
            if (scope && scope->mirror) {
                EvalResult r = call_reflection_method(ctx, callee, *scope->mirror, args, caller);
                args.clear();
                return r;
            }
            if (sub.has(CalleeRow::kBuiltinEnv)) {
                EvalResult v = call_standard_subprogram(ctx, callee, args, caller);
                args.clear();
                if (!v) return v;
                return fit_result(ctx, sub.result(), std::move(v), caller);
            }
            args.clear();
            return fail(no_body_message(*ctx.interp.db, callee, "subprogram"));
        default:
            break;
    }
    return fail("not a subprogram");
}

namespace {

EvalResult call_with_values(ExecCtx& ctx, const CallPlan& plan, ArgValues& args, Frame& caller,
                            const FrameResume* resume) {
    Frame g = new_call_frame(plan.code, caller.decl_scope, ctx.interp, plan.func, plan.region,
                             caller);
    const size_t n = std::min(args.size(), plan.params.size());
    for (size_t i = 0; i < n; ++i) {
        Value v = std::move(args[i]);
        if (!argument_fits_check(v, plan.checks[i])) {
            EvalResult fitted = fit_to_subtype(ctx, std::move(v), plan.params[i].second, caller);
            if (!fitted) {
                args.clear();
                return fitted;
            }
            v = std::move(*fitted);
        }
        scope_set_slot(*g.scope, static_cast<uint32_t>(i), std::move(v));
    }
    args.clear();
    const bool handed_over = resume && resume->fill(g, resume->data);
    return fit_result(ctx, plan.ret, run_function_frame(ctx, g, handed_over), caller);
}

}  // namespace

EvalResult call_function_with_values(ExecCtx& ctx, const CallPlan& plan, ArgValues& args,
                                     Frame& caller) {
    return call_with_values(ctx, plan, args, caller, nullptr);
}

EvalResult resume_function_with_values(ExecCtx& ctx, const CallPlan& plan, ArgValues& args, Frame& caller,
                                       const FrameResume& resume) {
    return call_with_values(ctx, plan, args, caller, &resume);
}

EvalResult call_function_values(ExecCtx& ctx, const CallPlan& plan, ArgValues args,
                                Frame& caller) {
    return call_function_with_values(ctx, plan, args, caller);
}

// ---------------------------------------------------------------------------------------------
// The function runner

namespace {

[[gnu::cold, gnu::noinline]] std::string step_limit_message(const Interp& interp,
                                                            const Frame& current, uint64_t limit) {
    return locate_error(
        interp, *current.code, current.pc + 1,
        fmt::format("a function ran {} operations without returning: is a loop endless?", limit));
}

}  // namespace

namespace {

// A report asked the run to stop: it ends the function where it stands (at elaboration too:
// the elaboration then fails after the report, with no second message).
inline bool report_stopped(const ExecCtx& ctx) { return ctx.kernel.stop_requested; }

// A procedure frame of a function's loop entered in its compiled code (when it has some): the
// error that ends the function (the code waited, failed, or a report of it stopped the run), or
// none to go on.
[[gnu::noinline]] std::optional<std::string> enter_called_procedure(ExecCtx& ctx, Frame& frame) {
    frame.jit_resume = false;
    if (ctx.kernel.stop_requested || ctx.process.elaborating) return std::nullopt;
    WaitRequest no_wait;
    std::string failed;
    const ResumableExit r = run_resumable_procedure(ctx, frame, no_wait, &failed);
    if (r == ResumableExit::Waits) return std::string("a function cannot wait");
    if (r == ResumableExit::Failed) return locate_error(ctx.interp, *frame.code, frame.pc, std::move(failed));
    // A report of the code that stops the run ends the function where it stands.
    if (r == ResumableExit::Ran && ctx.kernel.stop_requested) return std::string(kStoppedByReport);
    return std::nullopt;
}

}  // namespace

EvalResult run_function(ExecCtx& ctx, Frame callee) {
    return run_function_frame(ctx, callee);
}

EvalResult run_function_frame(ExecCtx& ctx, Frame& callee, bool handed_over) {
    CallDepthGuard depth;
    if (!depth.entered()) [[unlikely]] {
        const DeclId f = callee.code->subprogram ? *callee.code->subprogram : DeclId(0);
        return fail(call_depth_message(*ctx.interp.db, f, uint64_t(call_depth()) + 1));
    }
    Interp& interp = ctx.interp;
    const uint64_t entry_work = std::exchange(interp.entry_work, 0);
    // Compiled code runs the call when the function has it (sim/jit/compile).
    uint64_t* unit_work = nullptr;  // the unit's count toward compiling
    callee.jit_unit = nullptr;
    if (handed_over) {
        // The code made no effect before it left: a stop asked for ends the call as the
        // interpreter's first step would have.
        if (report_stopped(ctx)) [[unlikely]]
            return fail(std::string(kStoppedByReport));
        attach_framed_unit(ctx, callee);
    } else if (CompiledCall c = run_compiled_function(ctx, callee, &unit_work); c.kind != CompiledCall::Kind::Fallback) {
        interp.step_work += kCallWork;
        if (c.kind == CompiledCall::Kind::Error) return fail(std::move(c.error));
        if (c.composite) return std::move(*c.composite);
        if (c.real) return Value::of_real(std::bit_cast<double>(c.value));
        return Value::of_int(c.value);
    }
    // A frame form enters on the function's own frame, and again after each operation it left
    // to the interpreter (which makes that operation first).
    bool framed = callee.jit_unit != nullptr, step_first = handed_over;
    const uint64_t limit = step_budget();
    Frame& current = callee;
    std::vector<Frame> stack;  // procedures called from the function, their callers below
    uint64_t steps = 0;
    // The body's operations count in the caller's work however the call ends.
    struct CountWork {
        Interp& interp;
        const uint64_t& steps;
        uint64_t* unit_work;
        uint64_t work_before;  // the work of fast loops and calls inside the body adds to it
        uint64_t entry_work;
        ~CountWork() {
            if (unit_work)
                *unit_work += steps + entry_work + (interp.step_work > work_before ? interp.step_work - work_before : 0);
            interp.step_work += kCallWork + steps / kBodyWorkShare;
        }
    } count_work{interp, steps, unit_work, interp.step_work, entry_work};
    // A procedure called from the body runs compiled on its frame as in a process: when pushed,
    // returned to, and again after each operation its code left to the interpreter (made first).
    // What each such frame runs counts toward compiling its procedure.
    auto done = [&] { return steps + interp.step_work; };
    StepOutcome out;
    for (;;) {
        if (framed && !step_first && stack.empty()) {
            // Compiled code makes no effect before it hands an operation over: a stop asked for
            // already ends the call as the interpreter's first step would.
            if (report_stopped(ctx)) [[unlikely]]
                return fail(std::string(kStoppedByReport));
            CompiledCall c = run_compiled_call(ctx, current);
            switch (c.kind) {
                case CompiledCall::Kind::Done:
                    if (auto closed = close_frame_files(ctx, current); !closed) return fail(std::move(closed.error()));
                    if (c.composite) return std::move(*c.composite);
                    return Value::of_int(c.value);
                case CompiledCall::Kind::Error:
                    return fail(locate_error(interp, *current.code, current.pc, std::move(c.error)));
                case CompiledCall::Kind::Fallback:
                    framed = false;
                    break;
                case CompiledCall::Kind::Frame:
                    break;
            }
        }
        step_first = false;
        if (++steps > limit) [[unlikely]]
            return fail(step_limit_message(interp, current, limit));
        out.kind = StepOutcome::Kind::Continue;
        auto r = step_inline(ctx, current, out);
        if (!r) [[unlikely]]
            return fail(locate_error(interp, *current.code, current.pc, std::move(r.error())));
        switch (out.kind) {
            case StepOutcome::Kind::Continue:
                // A report that stops the run ends the function where it stands.
                if (report_stopped(ctx)) [[unlikely]]
                    return fail(std::string(kStoppedByReport));
                if (current.jit_resume) [[unlikely]]
                    if (std::optional<std::string> e = enter_called_procedure(ctx, current)) return fail(std::move(*e));
                continue;
            case StepOutcome::Kind::Wait:
                return fail("a function cannot wait");
            case StepOutcome::Kind::Call: {
                const CodeOp& op = current.code->ops.at(out.call_op);
                const auto* call = op.get_if<op::Call>();
                VEXA_CHECK(call != nullptr,
                           "internal error: entered unreachable code: a call operation");
                CallOutcome o = call_procedure(ctx, *call, current);
                switch (o.kind) {
                    case CallOutcome::Kind::Done:
                        if (current.jit_resume) [[unlikely]]
                            if (std::optional<std::string> e = enter_called_procedure(ctx, current))
                                return fail(std::move(*e));
                        continue;
                    case CallOutcome::Kind::Error:
                        return fail(locate_error(interp, *current.code, current.pc,
                                                 std::move(o.error)));
                    case CallOutcome::Kind::Frame:
                        stack.push_back(std::move(current));
                        current = std::move(o.frame);
                        (void)take_saved_frames(interp, current, stack);
                        current.work_mark = done();
                        if (std::optional<std::string> e = enter_called_procedure(ctx, current)) return fail(std::move(*e));
                        continue;
                }
                continue;
            }
            case StepOutcome::Kind::Return:
            case StepOutcome::Kind::End: {
                if (!stack.empty()) {
                    // A procedure called from the function has finished.
                    Frame finished = std::move(current);
                    current = std::move(stack.back());
                    stack.pop_back();
                    if (finished.jit_unit) {
                        const uint64_t now = done();
                        count_procedure_work(ctx, finished, now > finished.work_mark ? now - finished.work_mark : 0);
                    }
                    auto r = finish_procedure_frame(ctx, finished, current);
                    if (!r)
                        return fail(locate_error(interp, *current.code, current.pc,
                                                 std::move(r.error())));
                    if (!stack.empty())
                        if (std::optional<std::string> e = enter_called_procedure(ctx, current)) return fail(std::move(*e));
                    continue;
                }
                if (out.kind == StepOutcome::Kind::End) {
                    // A second fault, after any the body reported: the function ends with no value.
                    if (!current.code->subprogram)
                        return fail("the end of a function was reached without a return statement");
                    return fail(fmt::format("the end of function `{}` was reached without a return statement",
                                            interp.db->text(interp.db->decls[*current.code->subprogram].name)));
                }
                if (auto closed = close_frame_files(ctx, current); !closed)
                    return fail(std::move(closed.error()));
                if (!out.value) return fail("a function returned without a value");
                return std::move(*out.value);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Call-site expressions

EvalResult eval_call_site(ExecCtx& ctx, const Lx& e, const lx::Here& here, Frame& frame) {
    const SourceSite site = call_site_text(ctx.interp.sources, frame.code->file, e.span.start);
    const TypeRow& row = type_row(ctx, e.ty);
    if (here.name == "file_line" && row.has(TypeRow::kIntegerClass))
        return Value::of_int(static_cast<int64_t>(site.line));
    std::string text;
    if (here.name == "file_name") {
        text = site.file_name;
    } else if (here.name == "file_path") {
        text = site.file_path;
    } else if (here.name == "file_line") {
        text = fmt::format("{}", site.line);
    } else if (here.name == "get_call_path") {
        return call_path_value(ctx, frame, e.span.start);
    } else {
        return fail(fmt::format("`{}` is not supported yet", here.name));
    }
    // The LINE forms.
    if (row.kind == RunKind::Access) return new_access_value(ctx.interp, string_value(text));
    return string_value(text);
}

// ---------------------------------------------------------------------------------------------
// The VHDL-2019 return subtype

std::expected<ReturnHint, std::string> return_hint_for(ExecCtx& ctx, TypeId target,
                                                       Frame& frame) {
    ReturnHint hint;
    OptRangeResult r = type_range(ctx, target, frame);
    if (!r) return std::unexpected(std::move(r.error()));
    hint.range = *r;
    if (!type_row(ctx, target).is_record()) return hint;
    EvalResult d = default_value(ctx, target, frame);
    if (!d) return std::unexpected(std::move(d.error()));
    hint.value = std::move(*d);
    return hint;
}

}  // namespace vexa::sim
