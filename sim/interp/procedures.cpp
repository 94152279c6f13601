// Procedure calls and parameter passing.

#include "sim/interp/files.h"
#include "sim/interp/procedures.h"

#include <algorithm>

#include <fmt/format.h>

#include "sim/elab/type_predicates.h"
#include "sim/interp/access_values.h"
#include "sim/interp/assign.h"
#include "sim/interp/calls.h"
#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/protected.h"
#include "sim/interp/signals.h"
#include "sim/interp/statements.h"
#include "sim/interp/std_dispatch.h"
#include "sim/interp/step_inline.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/support.h"
#include "sim/interp/types.h"
#include "sim/interp/var_ref.h"
#include "sim/jit/compile.h"
#include "sim/jit/direct.h"
#include "sim/lower.h"
#include "sim/sim_error.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::Mode;
using sema::ObjectClass;

namespace {

using Status = std::expected<void, std::string>;
using CopyBackList = std::vector<CopyBack>;

// Per-thread pool of the copy-back lists a call builds (argument lists come from `LoanedArgs`),
// so that a call in a loop allocates nothing once the pool holds a list. Calls nest (an argument
// may call a function that calls a procedure), so each call takes its own list and gives it back.
struct CallPools {
    std::vector<CopyBackList> copy_backs;
    bool gone = false;
    ~CallPools() { gone = true; }
};
thread_local CallPools t_call_pools;
inline constexpr size_t kCallPoolLimit = 64;

template <class T>
T take_list(std::vector<T>& pool) {
    if (t_call_pools.gone || pool.empty()) return T{};
    T list = std::move(pool.back());
    pool.pop_back();
    return list;
}
template <class T>
void give_list(std::vector<T>& pool, T list) {
    if (t_call_pools.gone || pool.size() >= kCallPoolLimit || list.capacity() == 0) return;
    list.clear();
    pool.push_back(std::move(list));
}

const sema::ObjectData* object_of(const sema::Db& db, DeclId d) {
    return db.decls[d].get_if<sema::ObjectData>();
}

// ---------------------------------------------------------------------------------------------
// Passing rules

// The value an `out` formal starts with: its subtype's default, or the actual's current value
// where the formal takes its bounds from the actual.
EvalResult out_initial_value(ExecCtx& ctx, const sema::ObjectData& formal, const Lx& actual,
                             Frame& caller) {
    const sema::Db& db = db_of(ctx);
    const sema::TypeKind k = sema::base_kind(db, formal.type);
    if (k == sema::TypeKind::Array) {
        OptRangeResult r = type_range(ctx, formal.type, caller);
        if (!r) return fail(std::move(r.error()));
        if (!*r) return eval_expr(ctx, actual, caller);
    } else if (k == sema::TypeKind::Record && !type_fully_constrained(db, formal.type)) {
        return eval_expr(ctx, actual, caller);
    }
    EvalResult d = default_value(ctx, formal.type, caller);
    if (d) return d;
    return eval_expr(ctx, actual, caller);
}

// A signal actual as a signal reference.
EvalResult signal_actual(ExecCtx& ctx, const Lx& actual, Frame& caller) {
    return eval_signal_expr(ctx, actual, caller);
}

// Whether a name selects the same object whenever it is evaluated: no index or slice bound
// that could change while the callee runs.
bool name_is_fixed(const Lx& n) {
    switch (n.tag()) {
        case LxTag::Index: {
            const auto& ix = *n.get_if<lx::Index>();
            for (const Lx& i : ix.indexes)
                if (i.tag() != LxTag::Const) return false;
            return name_is_fixed(*ix.prefix);
        }
        case LxTag::Slice: {
            const auto& sl = *n.get_if<lx::Slice>();
            const auto* r = std::get_if<lx::Explicit>(&sl.range->kind);
            if (!r || r->left.tag() != LxTag::Const || r->right.tag() != LxTag::Const)
                return false;
            return name_is_fixed(*sl.prefix);
        }
        case LxTag::Field:
            return name_is_fixed(*n.get_if<lx::Field>()->prefix);
        default:
            return true;
    }
}

// The copy-back entry of argument `i`: the actual as it is, or frozen at the call when its
// indexes may change meanwhile (the actual then designates what it designated at the call).
std::expected<const Lx*, std::string> add_copy_back(ExecCtx& ctx,
                                                    const std::shared_ptr<const Lx>& actual,
                                                    uint32_t i, CopyBackList& copy_back,
                                                    Frame& caller) {
    CopyBack& c = copy_back.emplace_back(CopyBack{DeclId(), i, actual.get(), {}});
    if (name_is_fixed(*actual)) return c.actual;
    FrozenName f = freeze_name(ctx, *actual, caller);
    if (!f) return std::unexpected(std::move(f.error()));
    if (*f) {
        c.frozen = std::make_shared<const Lx>(std::move(**f));
        c.actual = c.frozen.get();
    }
    return c.actual;
}

// Evaluates argument `i` into `values` by the passing rules of its formal, noting a copy-back
// entry (the argument's index and its actual) in `copy_back`.
Status pass_argument(ExecCtx& ctx, const LArg& arg, DeclId formal, uint32_t i,
                     std::vector<Value>& values, CopyBackList& copy_back, Frame& caller) {
    const sema::Db& db = db_of(ctx);
    EvalResult v = std::visit(
        [&](const auto& k) -> EvalResult {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, lx::ValueArg>) {
                return eval_with_return_subtype(ctx, k.value, formal, caller);
            } else if constexpr (std::is_same_v<K, lx::FixedArg>) {
                return fixed_arg_value(ctx, k);
            } else {
                if (!k.actual) return eval_parameter_default(ctx, formal, caller);
                const Lx& actual = *k.actual;
                const sema::ObjectData* fo = object_of(db, formal);
                if (!fo) return eval_with_return_subtype(ctx, actual, formal, caller);
                if (fo->cls == ObjectClass::Signal) return signal_actual(ctx, actual, caller);
                if (fo->mode == Mode::Out) {
                    auto target = add_copy_back(ctx, k.actual, i, copy_back, caller);
                    if (!target) return std::unexpected(std::move(target.error()));
                    return out_initial_value(ctx, *fo, **target, caller);
                }
                const bool plain =
                    fo->cls == ObjectClass::Constant || fo->cls == ObjectClass::Variable;
                if (plain && (fo->mode == Mode::In || fo->mode == Mode::Inout) &&
                    actual_is_variable(ctx, actual, caller) &&
                    actual_fits_formal(ctx, formal, actual, caller))
                    return freeze_name_expr(ctx, k.actual, caller);
                if (fo->mode == Mode::Inout) {
                    auto target = add_copy_back(ctx, k.actual, i, copy_back, caller);
                    if (!target) return std::unexpected(std::move(target.error()));
                    return eval_with_return_subtype(ctx, **target, formal, caller);
                }
                return eval_with_return_subtype(ctx, actual, formal, caller);
            }
        },
        arg.kind);
    if (!v) return std::unexpected(std::move(v.error()));
    values.push_back(std::move(*v));
    return {};
}

// A procedure the system implements (no VHDL body): the standard-subprogram dispatcher runs it,
// then the out and inout actuals passed by copy get their slots.
CallOutcome call_system_procedure(ExecCtx& ctx, DeclId proc, std::span<Value> values,
                                  const CopyBackList& copy_back, Frame& caller) {
    EvalResult r = call_standard_subprogram(ctx, proc, values, caller);
    if (!r) return CallOutcome::failed(std::move(r.error()));
    for (const CopyBack& c : copy_back) {
        if (c.slot >= values.size()) continue;
        auto w = assign_target(ctx, *c.actual, std::move(values[c.slot]), caller);
        if (!w) return CallOutcome::failed(std::move(w.error()));
    }
    return CallOutcome::done();
}

bool builtin_subprogram_file(const sema::Db& db, FileId f) {
    return std::find(db.native_package_files.begin(), db.native_package_files.end(), f) !=
           db.native_package_files.end();
}

// The declaration a reference's frozen name starts from, through elements, slices, fields and
// aliases; none for a name of another kind.
std::optional<DeclId> reference_root(const Value& v) {
    const Lx* n = frozen_ref(v.var_ref()).name.get();
    while (n) {
        switch (n->tag()) {
            case LxTag::Index:
                n = &*n->get_if<lx::Index>()->prefix;
                break;
            case LxTag::Slice:
                n = &*n->get_if<lx::Slice>()->prefix;
                break;
            case LxTag::Field:
                n = &*n->get_if<lx::Field>()->prefix;
                break;
            case LxTag::Alias:
                n = &*n->get_if<lx::Alias>()->target;
                break;
            case LxTag::Local:
                return n->get_if<lx::Local>()->decl;
            case LxTag::Global:
                return n->get_if<lx::Global>()->decl;
            case LxTag::Signal:
                return n->get_if<lx::Signal>()->decl;
            case LxTag::Name:
                return n->get_if<lx::Name>()->decl;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// Whether the variable `root` can be reached by `proc` another way than through its
// parameters: a protected object's or shared variable, a parameter, or a variable declared
// where `proc` is declared or around it.
bool reachable_by_callee(const sema::Db& db, DeclId root, DeclId proc) {
    const sema::Decl& d = db.decls[root];
    if (db.regions[d.region].kind == sema::RegionKind::Protected) return true;
    if (const sema::ObjectData* o = d.get_if<sema::ObjectData>()) {
        if (o->cls == ObjectClass::SharedVariable) return true;
        if (o->interface == sema::InterfaceKind::Parameter) return true;
    }
    for (std::optional<RegionId> r = db.decls[proc].region; r; r = db.regions[*r].parent)
        if (*r == d.region) return true;
    return false;
}

// Whether the by-reference arguments of a call of `proc` may alias: an inout reference that
// shares its root with another reference, or one the callee can reach another way. Such a
// frame is never handed to compiled code.
bool arguments_may_alias(const sema::Db& db, DeclId proc, std::span<const Value> values) {
    const auto& params = db.decls[proc].as<sema::SubprogramData>().params;
    const size_t n = std::min<size_t>(values.size(), params.size());
    auto is_inout = [&](size_t i) {
        const sema::ObjectData* o = object_of(db, params[i]);
        return o && o->mode == Mode::Inout;
    };
    size_t refs = 0;
    for (size_t i = 0; i < n; ++i) refs += values[i].is_by_ref();
    if (refs == 0) return false;
    if (refs >= 2) {
        for (size_t i = 0; i < n; ++i) {
            if (!values[i].is_by_ref() || !is_inout(i)) continue;
            const std::optional<DeclId> root = reference_root(values[i]);
            if (!root) continue;
            for (size_t j = 0; j < n; ++j)
                if (j != i && values[j].is_by_ref() && reference_root(values[j]) == root)
                    return true;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (!values[i].is_by_ref() || !is_inout(i)) continue;
        const std::optional<DeclId> root = reference_root(values[i]);
        if (!root || reachable_by_callee(db, *root, proc)) return true;
    }
    return false;
}

// Gives the copy-back list of a frame back to the pool.
void recycle_copy_back(Frame& f) {
    give_list(t_call_pools.copy_backs, std::move(f.copy_back));
    f.copy_back = {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Calls

std::string procedure_depth_message(const sema::Db& db, DeclId proc, uint64_t depth) {
    return fmt::format(
        "the call of `{}` would nest {} procedure calls deep, more than the interpreter allows: "
        "is a recursion endless?",
        db.text(db.decls[proc].name), depth);
}

namespace {

// A call with a plan: every by-name actual belongs to an `in` formal, so nothing is copied back;
// the arguments go straight into the callee's slots, fitted only where the plan's check fails.
CallOutcome planned_call(ExecCtx& ctx, const op::Call& call, const CallPlan& plan,
                         Frame& caller) {
    Interp& interp = ctx.interp;
    if (caller.procedure_depth >= kMaxProcedureDepth) [[unlikely]]
        return CallOutcome::failed(
            procedure_depth_message(*interp.db, plan.func, uint64_t(caller.procedure_depth) + 1));
    LoanedArgs args;
    std::vector<Value>& values = args.get();
    CopyBackList no_copy_back;
    const size_t n = std::min(call.args.size(), plan.params.size());
    for (size_t i = 0; i < n; ++i) {
        // The plan's formals are `in` constants and variables: nothing is noted for copy-back.
        Status r = pass_argument(ctx, call.args[i], plan.params[i].first, static_cast<uint32_t>(i),
                                 values, no_copy_back, caller);
        if (!r) return CallOutcome::failed(std::move(r.error()));
    }
    VEXA_CHECK(no_copy_back.empty(), "a planned procedure call copies nothing back");
    Frame callee =
        new_call_frame(plan.code, caller.decl_scope, interp, plan.func, plan.region, caller);
    if (callee.call_path && callee.call_path.unique()) callee.call_path->offset = call.pos;
    callee.procedure_depth = caller.procedure_depth + 1;
    for (size_t i = 0; i < values.size(); ++i) {
        Value& v = values[i];
        if (!v.is_signal() && !v.is_by_ref() && !argument_fits_check(v, plan.checks[i])) {
            EvalResult fitted = fit_to_subtype(ctx, std::move(v), plan.params[i].second, callee);
            if (!fitted) return CallOutcome::failed(std::move(fitted.error()));
            v = std::move(*fitted);
        }
        scope_set_slot(*callee.scope, static_cast<uint32_t>(i), std::move(v));
    }
    return CallOutcome::pushed(std::move(callee));
}

}  // namespace

CallOutcome call_procedure(ExecCtx& ctx, const op::Call& call, Frame& caller) {
    Interp& interp = ctx.interp;
    const sema::Db& db = *interp.db;

    if (!call.object) {
        const bool was_filled = call.plan->cell.filled();
        const std::optional<Rc<CallPlan>>& plan = call.plan->cell.get_or_fill(
            [&] { return compile_callee(ctx, call.proc, call.args, caller); });
        if (!was_filled && plan) interp.filled_plans.push_back(call.plan);
        if (plan)
            return planned_call(ctx, call, **plan, caller);
    }

    Rc<DeclScope> scope;
    DeclId proc = call.proc;
    if (call.object) {
        auto s = eval_protected_prefix(ctx, &*call.object, caller);
        if (!s) return CallOutcome::failed(std::move(s.error()));
        scope = std::move(*s);
        proc = method_body_decl(interp, *scope, proc);
    } else {
        scope = caller.decl_scope;
    }

    const auto* sub = db.decls[proc].get_if<sema::SubprogramData>();
    if (!sub) return CallOutcome::failed("not a procedure");
    VEXA_CHECK(call.args.size() <= sub->params.size(),
               "a call has no more arguments than its callee has formals");

    if (sub->body.kind == sema::SubprogramImplKind::Predefined && call.args.size() == 1 &&
        db.text(db.decls[proc].name) == "deallocate") {
        const auto* p = std::get_if<lx::ActualArg>(&call.args[0].kind);
        if (p && p->actual) {
            Status r = deallocate_actual(ctx, *p->actual, caller);
            if (!r) return CallOutcome::failed(std::move(r.error()));
            return CallOutcome::done();
        }
    }

    LoanedArgs args;
    std::vector<Value>& values = args.get();
    CopyBackList copy_back = take_list(t_call_pools.copy_backs);
    for (uint32_t i = 0; i < call.args.size(); ++i) {
        Status r = pass_argument(ctx, call.args[i], sub->params[i], i, values, copy_back, caller);
        if (!r) {
            give_list(t_call_pools.copy_backs, std::move(copy_back));
            return CallOutcome::failed(std::move(r.error()));
        }
    }

    const sema::SubprogramImplKind kind = sub->body.kind;
    if (kind != sema::SubprogramImplKind::Body) {
        CallOutcome o = kind == sema::SubprogramImplKind::Predefined ||
                                builtin_subprogram_file(db, sema::decl_file(db, proc))
                            ? call_system_procedure(ctx, proc, values, copy_back, caller)
                            : CallOutcome::failed(no_body_message(db, proc, "procedure"));
        give_list(t_call_pools.copy_backs, std::move(copy_back));
        return o;
    }

    if (caller.procedure_depth >= kMaxProcedureDepth) [[unlikely]] {
        give_list(t_call_pools.copy_backs, std::move(copy_back));
        return CallOutcome::failed(
            procedure_depth_message(db, proc, uint64_t(caller.procedure_depth) + 1));
    }
    auto code = subprogram_code(interp, proc);
    if (!code) {
        give_list(t_call_pools.copy_backs, std::move(copy_back));
        return CallOutcome::failed(std::move(code.error()));
    }
    if (!scope->protected_type) count_call(ctx, proc, caller);

    Frame callee = new_call_frame(std::move(*code), std::move(scope), interp, proc,
                                  sub->body.body->region, caller);
    if (callee.call_path && callee.call_path.unique()) callee.call_path->offset = call.pos;
    callee.interpret_only = arguments_may_alias(db, proc, values);
    callee.procedure_depth = caller.procedure_depth + 1;
    auto bound = bind_parameters(ctx, proc, values, callee);
    if (!bound) {
        give_list(t_call_pools.copy_backs, std::move(copy_back));
        return CallOutcome::failed(std::move(bound.error()));
    }
    // Copy-back entries name the body's own formals, whose slots hold the final values.
    const SlotMap& layout = *callee.code->slots;
    for (CopyBack& c : copy_back) c.formal = layout.order[c.slot];
    callee.copy_back = std::move(copy_back);
    attach_bound_version(ctx, call, caller, callee);
    return CallOutcome::pushed(std::move(callee));
}

std::expected<void, std::string> bind_parameters(ExecCtx& ctx, DeclId callee,
                                                 std::span<Value> values, Frame& callee_frame) {
    const sema::Db& db = db_of(ctx);
    const auto& sub = db.decls[callee].as<sema::SubprogramData>();
    if (sub.body.kind != sema::SubprogramImplKind::Body) return {};
    VEXA_CHECK(values.size() <= sub.params.size(), "no more arguments than formals");
    for (uint32_t i = 0; i < values.size(); ++i) {
        Value& v = values[i];
        const sema::ObjectData* fo = object_of(db, sub.params[i]);
        if (v.is_by_ref() && fo && sema::base_kind(db, fo->type) == sema::TypeKind::Array) {
            const auto* a = db.types[sema::base_type(db, fo->type)].get_if<sema::ArrayDef>();
            if (a && a->indexes.size() >= 2) {
                RangesResult ranges = array_index_ranges(ctx, fo->type, callee_frame);
                if (!ranges) return std::unexpected(std::move(ranges.error()));
                if (!ranges->empty()) {
                    EvalResult now = read_through_ref(ctx, v);
                    if (!now) return std::unexpected(std::move(now.error()));
                    CheckResult c = check_array_lengths(ctx, *now, fo->type, callee_frame);
                    if (!c) return c;
                }
            }
        } else if (v.is_int() && fo && fits_cached_range(ctx.interp, fo->type, v.int_value())) {
            // Fitting would give the value back unchanged.
        } else if (!v.is_signal() && !v.is_by_ref() && fo) {
            EvalResult fitted = fit_to_subtype(ctx, std::move(v), fo->type, callee_frame);
            if (!fitted) return std::unexpected(std::move(fitted.error()));
            v = std::move(*fitted);
        }
        scope_set_slot(*callee_frame.scope, i, std::move(v));
    }
    return {};
}

std::expected<void, std::string> finish_procedure_frame(ExecCtx& ctx, Frame& finished,
                                                        Frame& caller) {
    if (auto closed = close_frame_files(ctx, finished); !closed) {
        recycle_copy_back(finished);
        return closed;
    }
    for (const CopyBack& c : finished.copy_back) {
        std::optional<Value>& slot = finished.scope->slots[c.slot];
        auto r = assign_target(ctx, *c.actual, slot ? std::move(*slot) : Value(), caller);
        if (!r) {
            recycle_copy_back(finished);
            return r;
        }
    }
    recycle_copy_back(finished);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Hot calls and parked frames

void count_call(ExecCtx& ctx, DeclId proc, const Frame&) {
    uint32_t& n = ctx.interp.call_counts[proc];
    if (n != UINT32_MAX) ++n;
    // When the count reaches the threshold the body would be handed to the compiler, once;
    // there is no back end in this build, so nothing is asked.
}

uint32_t call_count(const Interp& interp, DeclId proc) {
    const uint32_t* n = interp.call_counts.find(proc);
    return n ? *n : 0;
}

void push_saved_frames(Interp& interp, std::vector<Frame> frames) {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        interp.frame_stack.push_back(std::move(*it));
}

bool take_saved_frames(Interp& interp, Frame& current, std::vector<Frame>& stack) {
    if (interp.frame_stack.empty()) return false;
    std::vector<Frame> saved = std::move(interp.frame_stack);
    interp.frame_stack.clear();
    for (Frame& f : saved) {
        stack.push_back(std::move(current));
        current = std::move(f);
    }
    return true;
}

namespace {

[[gnu::cold, gnu::noinline]] std::string procedure_step_limit_message(const Interp& interp,
                                                                      const Frame& current,
                                                                      uint64_t limit) {
    return locate_error(interp, *current.code, current.pc + 1,
                        fmt::format("a procedure called from compiled code ran {} operations "
                                    "without returning: is a loop endless?",
                                    limit));
}

constexpr std::string_view kWaitedMessage =
    "internal error: a procedure called from compiled code waited (please report)";

}  // namespace

std::expected<Frame, std::string> run_procedure_frame(ExecCtx& ctx, Frame callee, bool handed_over) {
    Interp& interp = ctx.interp;
    const uint64_t limit = step_budget();
    Frame current = std::move(callee);
    std::vector<Frame> stack;  // the procedures it calls, their callers below
    (void)take_saved_frames(interp, current, stack);
    uint64_t steps = 0;
    // The operations count in the caller's work however the call ends.
    struct CountWork {
        Interp& interp;
        const uint64_t& steps;
        ~CountWork() { interp.step_work += steps; }
    } count_work{interp, steps};
    // Compiled code runs each frame when pushed or returned to, and again after each operation
    // it left to the interpreter (made first: the frame's `jit_resume`). A wait its code made
    // fails the call as the interpreter's would.
    WaitRequest no_wait;
    std::string failed;
    auto enter = [&] {
        current.jit_resume = false;
        if (ctx.kernel.stop_requested) return true;
        const ResumableExit r = run_resumable_procedure(ctx, current, no_wait, &failed);
        if (r == ResumableExit::Waits) failed = std::string(kWaitedMessage);
        return r != ResumableExit::Waits && r != ResumableExit::Failed;
    };
    if (handed_over) {
        if (ctx.kernel.stop_requested) return std::unexpected(std::string(kStoppedByReport));
    } else if (!enter()) {
        return std::unexpected(std::move(failed));
    }
    // What each frame runs from its push to its return counts toward compiling its procedure.
    auto done = [&] { return steps + interp.step_work; };
    auto count_frame = [&](Frame& f) {
        const uint64_t now = done();
        if (f.jit_unit) count_procedure_work(ctx, f, now > f.work_mark ? now - f.work_mark : 0);
    };
    current.work_mark = done();
    StepOutcome out;
    for (;;) {
        if (++steps > limit) [[unlikely]]
            return std::unexpected(procedure_step_limit_message(interp, current, limit));
        out.kind = StepOutcome::Kind::Continue;
        auto r = step_inline(ctx, current, out);
        if (!r) [[unlikely]]
            return std::unexpected(locate_error(interp, *current.code, current.pc, std::move(r.error())));
        switch (out.kind) {
            case StepOutcome::Kind::Continue:
                // A report that stops the run ends the call where it stands.
                if (ctx.kernel.stop_requested) [[unlikely]]
                    return std::unexpected(std::string(kStoppedByReport));
                if (current.jit_resume) [[unlikely]]
                    if (!enter()) return std::unexpected(std::move(failed));
                continue;
            case StepOutcome::Kind::Wait:
                return std::unexpected(std::string(kWaitedMessage));
            case StepOutcome::Kind::Call: {
                const auto* call = current.code->ops.at(out.call_op).get_if<op::Call>();
                VEXA_CHECK(call != nullptr, "internal error: entered unreachable code: a call operation");
                CallOutcome o = call_procedure(ctx, *call, current);
                if (o.kind == CallOutcome::Kind::Error)
                    return std::unexpected(locate_error(interp, *current.code, current.pc, std::move(o.error)));
                if (ctx.kernel.stop_requested) [[unlikely]]
                    return std::unexpected(std::string(kStoppedByReport));
                if (o.kind == CallOutcome::Kind::Frame) {
                    stack.push_back(std::move(current));
                    current = std::move(o.frame);
                    (void)take_saved_frames(interp, current, stack);
                    current.work_mark = done();
                    if (!enter()) return std::unexpected(std::move(failed));
                } else if (current.jit_resume) {
                    if (!enter()) return std::unexpected(std::move(failed));
                }
                continue;
            }
            case StepOutcome::Kind::Return:
            case StepOutcome::Kind::End: {
                count_frame(current);
                if (stack.empty()) {
                    if (auto closed = close_frame_files(ctx, current); !closed)
                        return std::unexpected(std::move(closed.error()));
                    return current;
                }
                Frame finished = std::move(current);
                current = std::move(stack.back());
                stack.pop_back();
                auto back = finish_procedure_frame(ctx, finished, current);
                if (!back)
                    return std::unexpected(locate_error(interp, *current.code, current.pc, std::move(back.error())));
                if (!enter()) return std::unexpected(std::move(failed));
                continue;
            }
        }
    }
}

}  // namespace vexa::sim
