#include "sim/jit/calls.h"

#include <variant>

#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/subprograms.h"
#include "sim/jit/compile.h"
#include "sim/jit/inline.h"
#include "sim/jit/units.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

const Lx* argument_expr(const LArg& a) {
    if (const auto* x = std::get_if<lx::ValueArg>(&a.kind)) return &x->value;
    if (const auto* y = std::get_if<lx::ActualArg>(&a.kind); y && y->actual) return y->actual.get();
    return nullptr;
}

// The plan of call `c`, made here as the interpreter's first evaluation of the call makes it;
// a callee of an IEEE package waits for the interpreter (its native selection, which may log,
// keeps its place in the run).
const CallPlan* call_plan(ExecCtx& ctx, const lx::Call& c, Frame& frame) {
    if (!c.plan) return nullptr;
    auto& cell = c.plan->cell;
    if (!cell.filled()) {
        if (ieee_package_name(ctx.interp, c.func)) return nullptr;
        std::optional<Rc<CallPlan>> made = compile_call_target(ctx, c.func, c.args, frame);
        if (!cell.filled()) {
            if (made) ctx.interp.filled_plans.push_back(c.plan);
            cell.value.emplace(std::move(made));
        }
    }
    const std::optional<Rc<CallPlan>>& planned = *cell.value;
    return planned ? &**planned : nullptr;
}

}  // namespace

std::optional<uint32_t> translate_call(CallHost& h, const lx::Call& c, TypeId ty) {
    ExecCtx& ctx = h.call_ctx();
    if (!ctx.interp.db || c.object || ctx.interp.has_return_identifiers) return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || !sub->return_type || sub->purity != sema::Purity::Pure || !ty.valid())
        return std::nullopt;
    Frame& frame = h.call_frame();
    const CallPlan* plan = call_plan(ctx, c, frame);
    if (!plan) return std::nullopt;
    if (std::optional<uint32_t> v = inline_call(h, c, *plan, ty)) return v;
    if (plan->native_word || plan->impure || !plan->code || plan->params.size() != c.args.size() ||
        plan->params.size() + 1 > 64)
        return std::nullopt;
    for (const ParamCheck& k : plan->checks)
        if (!std::holds_alternative<check::Int>(k)) return std::nullopt;
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *ctx.interp.jit_units;
    // The callee's frame, as a call from here makes it, names the unit.
    FunctionUnitState& u = function_unit(units, plan->code.get(), frame.decl_scope.get());
    if (u.state == FunctionUnitState::State::Counting) {
        Frame callee = new_call_frame(plan->code, frame.decl_scope, ctx.interp, plan->func, plan->region, frame);
        for (size_t i = 0; i < plan->params.size(); ++i)
            scope_set_slot(*callee.scope, static_cast<uint32_t>(i),
                           Value::of_int(std::get<check::Int>(plan->checks[i]).lo));
        compile_function(ctx, callee, units, u);
    }
    if (u.state == FunctionUnitState::State::Never || !u.slot) return std::nullopt;
    const size_t n = plan->params.size();
    std::array<uint32_t, 64> args{};
    for (size_t i = 0; i < n; ++i) {
        const Lx* x = argument_expr(c.args[i]);
        std::optional<uint32_t> v = x ? h.call_arg(*x) : std::nullopt;
        if (!v) return std::nullopt;
        // An argument outside its formal's subtype: the interpreter makes the call and reports it.
        const auto& k = std::get<check::Int>(plan->checks[i]);
        h.call_emit(jit::inst::Check{*v, k.lo, k.hi, plan->params[i].second.value, true});
        args[i] = *v;
    }
    const auto site = static_cast<uint32_t>(units.call_sites.size());
    units.call_sites.push_back(plan);
    units.site_slots.push_back(u.slot);
    for (size_t i = 0; i < n; ++i) h.call_emit(jit::inst::DArg{static_cast<uint8_t>(i), args[i]});
    const uint32_t depth = h.call_depth();
    h.call_emit(jit::inst::DArg{static_cast<uint8_t>(n), depth});
    const uint32_t out = h.call_new_var();
    h.call_emit(jit::inst::DCall{site, static_cast<int64_t>(reinterpret_cast<uintptr_t>(u.slot)), out,
                                 static_cast<uint8_t>(n + 1), 1, 0, h.call_position(), std::nullopt});
    return out;
}

}  // namespace vexa::sim
