#include "sim/elab/triggers.h"

#include <algorithm>

#include "sim/interp/switches.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/signals.h"
#include "sim/interp/interp.h"
#include "sim/interp/native.h"
#include "sim/interp/subprograms.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

// rising_edge (true) or falling_edge (false) of std_logic_1164, as the native implementation
// chosen for `callee` says; asked once per declaration.
std::optional<bool> edge_function(Elaborator& el, sema::DeclId callee) {
    if (const int8_t* known = el.edge_functions.get(callee)) {
        if (*known < 0) return std::nullopt;
        return *known == 1;
    }
    std::optional<bool> rising;
    if (const std::optional<std::string> package = ieee_package_name(*el.interp, callee)) {
        const std::optional<NativeKind> k = select_native(el.db(), *package, callee);
        if (k && k->tag == NativeKind::RisingEdge) rising = true;
        if (k && k->tag == NativeKind::FallingEdge) rising = false;
    }
    el.edge_functions[callee] = rising ? static_cast<int8_t>(*rising) : int8_t{-1};
    return rising;
}

}  // namespace

bool trigger_can_hold(const kernel::Trigger& t) {
    if (t.kind != kernel::TriggerKind::AnyOf) return true;
    return std::any_of(t.any_of.begin(), t.any_of.end(), trigger_can_hold);
}

bool triggers_disabled() {
    return engine_switches().no_triggers;
}

std::optional<kernel::SignalId> trigger_signal(Elaborator& el, sema::ExprId arg,
                                               const Rc<DeclScope>& scope) {
    if (el.db().exprs[arg].kind != sema::AnalyzedExprKind::Name) return std::nullopt;
    auto parts = resolve_static_signal_name(el, std::span(&arg, 1), scope);
    if (!parts || parts->size() != 1) return std::nullopt;
    const kernel::SignalPart& part = parts->front();
    if (part.is_range() && (part.lo != 0 || part.hi != 1)) return std::nullopt;
    const kernel::SignalRepr* repr = el.signal_reprs.get(part.signal);
    if (!repr || repr->kind != kernel::ReprKind::Logic || repr->count != 1) return std::nullopt;
    return part.signal;
}

namespace {

// The enumeration position of a literal operand.
std::optional<uint8_t> literal_position(const sema::Db& db, sema::ExprId e) {
    const sema::AnalyzedExpr& lit = db.exprs[e];
    if (lit.kind != sema::AnalyzedExprKind::Literal || lit.literal_kind() != sema::LiteralKind::Enum)
        return std::nullopt;
    const uint32_t position = db.exprs.literal(e).position;
    if (position > 255) return std::nullopt;
    return static_cast<uint8_t>(position);
}

// A predefined comparison `op` of a one-element logic signal with a literal, in either order.
std::optional<std::pair<kernel::SignalId, uint8_t>> signal_against_literal(
    Elaborator& el, sema::ExprId cond, sema::PredefOp op, const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    const sema::AnalyzedExpr& call = db.exprs[cond];
    if (call.kind != sema::AnalyzedExprKind::Call || call.object()) return std::nullopt;
    const auto args = db.exprs.args(cond);
    if (args.size() != 2 || !args[0].valid() || !args[1].valid()) return std::nullopt;
    const auto* sub = db.decls[call.callee()].get_if<sema::SubprogramData>();
    if (!sub || !sub->is_predefined() || sub->body.op != op) return std::nullopt;
    for (const bool swapped : {false, true}) {
        const std::optional<uint8_t> position = literal_position(db, args[swapped ? 0 : 1]);
        if (!position) continue;
        const std::optional<kernel::SignalId> s = trigger_signal(el, args[swapped ? 1 : 0], scope);
        if (!s) return std::nullopt;
        return std::pair{*s, *position};
    }
    return std::nullopt;
}

}  // namespace

std::optional<kernel::Trigger> derive_trigger(Elaborator& el, sema::ExprId cond,
                                              const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    const sema::AnalyzedExpr& call = db.exprs[cond];
    if (call.kind != sema::AnalyzedExprKind::Call || call.object()) return std::nullopt;
    const auto args = db.exprs.args(cond);
    if (args.size() == 2) {
        const auto level = signal_against_literal(el, cond, sema::PredefOp::Eq, scope);
        if (!level) return std::nullopt;
        return kernel::Trigger::level(level->first, level->second);
    }
    if (args.size() == 1 && args[0].valid()) {
        // `s ?= v` as a condition: std_logic_1164's `??` of the matching equality.
        if (is_logic_condition(*el.interp, call.callee())) {
            const auto match = signal_against_literal(el, args[0], sema::PredefOp::MatchEq, scope);
            if (!match) return std::nullopt;
            return kernel::Trigger::match(match->first, match->second);
        }
        std::optional<bool> rising = edge_function(el, call.callee());
        if (!rising) return std::nullopt;
        std::optional<kernel::SignalId> s = trigger_signal(el, args[0], scope);
        if (!s) return std::nullopt;
        return kernel::Trigger::edge(*s, *rising);
    }
    return std::nullopt;
}

}  // namespace vexa::sim
