#pragma once
// The inline fast paths of one statement step, shared by `step_frame` and the process loop so
// that the commonest operations run without a call. Private to the interpreter's statement and
// process modules.

#include <expected>
#include <string>

#include "sim/fast_loop.h"
#include "sim/interp/assign.h"
#include "sim/interp/calls.h"
#include "sim/interp/eval.h"
#include "sim/interp/signals.h"
#include "sim/interp/statements.h"
#include "sim/interp/types.h"
#include "sim/vprof.h"

namespace vexa::sim {

// A discrete value: an Int as it is, anything else through as_int.
inline int64_t discrete(const Value& v) {
    return v.is_int() ? v.int_value() : as_int(v);
}

inline bool is_aggregate(const Lx& e) {
    return e.tag() == LxTag::Aggregate;
}

// A run-time error text as the step's error.
template <class T>
std::unexpected<std::string> error_of(std::expected<T, std::string>& r) {
    return std::unexpected(std::move(r.error()));
}

// Whether the integer `x` lies in the static range that fitting to `t` already cached: then
// fitting would give `x` back unchanged (`fit_to_subtype` fills the cache on first use).
inline bool fits_cached_range(const Interp& interp, TypeId t, int64_t x) {
    return interp.eval_caches.holds_int(t, x);
}

// The profile mark of one interpreted step: the running code's entry.
void mark_profile_step(ExecCtx& ctx, const Frame& frame);

// The wait request of a Wait operation (pc already past it).
std::expected<void, std::string> exec_wait(ExecCtx& ctx, Frame& frame, const op::Wait& w,
                                           StepOutcome& out);

// The request of wait `w` (operation `at` of `code`) when it needs nothing evaluated: no
// condition, a constant timeout of at least 0 or none, and no signals named or the set that
// elaboration interned for them. False for any other wait, which `exec_wait` makes.
[[gnu::always_inline]] inline bool plain_wait_request(const ExecCtx& ctx, const Code& code, const op::Wait& w,
                                                      uint64_t at, WaitRequest& r) {
    const lx::Const* c = w.timeout ? w.timeout->get_if<lx::Const>() : nullptr;
    if (w.until || (w.timeout && (!c || !c->value.is_int())) || (c && c->value.int_value() < 0)) return false;
    const auto& sens = ctx.process.wait_sensitivities;
    const bool interned = code.process && w.index < sens.size() && sens[w.index].kind == 1;
    if (!w.on.empty() && !interned) return false;
    r.has_timeout = c != nullptr;
    r.timeout = c ? static_cast<uint64_t>(c->value.int_value()) : 0;
    r.has_sensitivity = interned;
    r.sensitivity = interned ? sens[w.index].set : 0;
    r.forever = w.forever;
    r.condition_code = nullptr;
    r.condition_op = at;
    return true;
}

[[gnu::always_inline]] inline std::expected<void, std::string> step_inline(ExecCtx& ctx, Frame& frame,
                                                                       StepOutcome& out) {
    if (vprof_on()) [[unlikely]]
        mark_profile_step(ctx, frame);
    if (ctx.interp.trace_ops) [[unlikely]]
        return exec_statement_into(ctx, frame, out);
    const Code& code = *frame.code;
    VEXA_DCHECK_INDEX(frame.pc, code.ops.size(), "operation");
    const CodeOp& op = code.ops[frame.pc];
    switch (op.tag()) {
        case CodeOpTag::Elab: {
            const auto& e = *op.get_if<op::Elab>();
            if (!e.plain || frame.return_value || ctx.interp.has_return_identifiers) break;
            frame.pc += 1;
            EvalResult v = e.init ? eval_expr(ctx, *e.init, frame)
                                  : default_value(ctx, e.plain->second, frame);
            if (v && e.init) v = fit_to_subtype(ctx, std::move(*v), e.plain->second, frame);
            if (!v) return error_of(v);
            scope_set_slot(*frame.scope, e.plain->first, std::move(*v));
            return {};
        }
        case CodeOpTag::VarAssign: {
            const auto& a = *op.get_if<op::VarAssign>();
            if (is_aggregate(a.value) || ctx.interp.has_return_identifiers) break;
            if (const auto* l = a.target.get_if<lx::Local>()) {
                const std::optional<Value>& entry = scope_slot(*frame.scope, l->slot);
                if (!entry) break;
                if (entry->is_array()) {
                    // A shift or rotate of a variable by itself, in place.
                    if (a.value.tag() != LxTag::Binary) break;
                    frame.pc += 1;
                    std::optional<AssignResult> r =
                        assign_shift_in_place(ctx, a.target, a.value, frame);
                    if (!r) {
                        frame.pc -= 1;
                        break;
                    }
                    if (!*r) return error_of(*r);
                    return {};
                }
                if (!(entry->is_int() || entry->is_real())) break;
                frame.pc += 1;
                // A program's result goes in without building a result first.
                if (const auto* p = a.value.get_if<lx::ProgNode>())
                    if (std::optional<int64_t> x =
                            run_int_prog(p->prog, frame, ctx.process.signal_rows)) {
                        if (fits_cached_range(ctx.interp, a.target.ty, *x)) {
                            scope_set_slot(*frame.scope, l->slot, Value::of_int(*x));
                            return {};
                        }
                        EvalResult v = fit_to_subtype(ctx, Value::of_int(*x), a.target.ty, frame);
                        if (!v) return error_of(v);
                        scope_set_slot(*frame.scope, l->slot, std::move(*v));
                        return {};
                    }
                // Real arithmetic over held reals goes in without building values.
                if (double x; entry->is_real() && held_real_tree(a.value, frame, x) &&
                              fits_floating_type(ctx, a.target.ty, x)) {
                    scope_set_slot(*frame.scope, l->slot, Value::of_real(x));
                    return {};
                }
                EvalResult v = eval_expr(ctx, a.value, frame);
                if (!v) return error_of(v);
                if (!v->is_int() || !fits_cached_range(ctx.interp, a.target.ty, v->int_value())) {
                    v = fit_to_subtype(ctx, std::move(*v), a.target.ty, frame);
                    if (!v) return error_of(v);
                }
                scope_set_slot(*frame.scope, l->slot, std::move(*v));
                return {};
            }
            if (const auto* ix = a.target.get_if<lx::Index>()) {
                const auto* l = ix->prefix->get_if<lx::Local>();
                if (!l || ix->indexes.size() != 1) break;
                const std::optional<Value>& entry = scope_slot(*frame.scope, l->slot);
                if (!entry || !entry->is_array()) break;
                frame.pc += 1;
                const auto* call = a.value.get_if<lx::Call>();
                const std::optional<int64_t> called =
                    call ? short_int_call(ctx, *call, frame) : std::nullopt;
                EvalResult v = called ? EvalResult(Value::of_int(*called))
                                      : eval_expr(ctx, a.value, frame);
                if (!v) return error_of(v);
                int64_t index;
                const Lx& ie = ix->indexes[0];
                const auto* ip = ie.get_if<lx::ProgNode>();
                if (std::optional<int64_t> pi =
                        ip ? run_int_prog(ip->prog, frame, ctx.process.signal_rows) : std::nullopt) {
                    index = *pi;
                } else {
                    EvalResult i = eval_expr(ctx, ie, frame);
                    if (!i) return error_of(i);
                    index = discrete(*i);
                }
                if (!v->is_int() || !fits_cached_range(ctx.interp, a.target.ty, v->int_value())) {
                    v = fit_to_subtype(ctx, std::move(*v), a.target.ty, frame);
                    if (!v) return error_of(v);
                }
                auto r = scope_store_array_element(*frame.scope, l->slot, index, std::move(*v));
                if (!r) {
                    const std::optional<Value>& now = scope_slot(*frame.scope, l->slot);
                    if (now && now->is_array() && !array_position(now->array(), index))
                        return std::unexpected(
                            with_subtype(ctx, std::move(r.error()), ix->prefix->ty));
                    return error_of(r);
                }
                return {};
            }
            break;
        }
        case CodeOpTag::SigAssign:
            if (!drive_word_element(ctx, *op.get_if<op::SigAssign>(), frame)) break;
            frame.pc += 1;
            return {};
        case CodeOpTag::Jump:
            frame.pc = op.get_if<op::Jump>()->to;
            return {};
        case CodeOpTag::JumpIfNot: {
            const auto& j = *op.get_if<op::JumpIfNot>();
            frame.pc += 1;
            if (const auto* p = j.cond.get_if<lx::ProgNode>()) {
                if (std::optional<int64_t> c =
                        run_int_prog(p->prog, frame, ctx.process.signal_rows)) {
                    if (*c == 0) frame.pc = j.to;
                    return {};
                }
            } else if (bool c; held_real_relation(j.cond, frame, c)) {
                if (!c) frame.pc = j.to;
                return {};
            }
            EvalResult c = eval_expr(ctx, j.cond, frame);
            if (!c) return error_of(c);
            if (discrete(*c) == 0) frame.pc = j.to;
            return {};
        }
        case CodeOpTag::ForNext: {
            const auto& f = *op.get_if<op::ForNext>();
            if (fast_loop_at(code, f.fast)) break;
            frame.pc += 1;
            auto r = for_next_step(frame, f.slot, f.state, f.body);
            if (!r) return error_of(r);
            return {};
        }
        case CodeOpTag::Wait: {
            const op::Wait& w = *op.get_if<op::Wait>();
            frame.pc += 1;
            if (!plain_wait_request(ctx, code, w, frame.pc - 1, out.wait)) return exec_wait(ctx, frame, w, out);
            out.kind = StepOutcome::Kind::Wait;
            return {};
        }
        case CodeOpTag::Return: {
            const auto& r = *op.get_if<op::Return>();
            frame.pc += 1;
            out.kind = StepOutcome::Kind::Return;
            out.value.reset();
            if (!r.value) return {};
            EvalResult v = eval_expr(ctx, *r.value, frame);
            if (!v) return error_of(v);
            out.value = std::move(*v);
            return {};
        }
        case CodeOpTag::End:
            frame.pc += 1;
            out.kind = StepOutcome::Kind::End;
            return {};
        default:
            break;
    }
    return exec_statement_into(ctx, frame, out);
}


}  // namespace vexa::sim
