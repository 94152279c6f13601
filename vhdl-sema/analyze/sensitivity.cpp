#include "vhdl-sema/analyze/sensitivity.h"

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"

namespace vexa::sema {

using K = AnalyzedExprKind;

namespace {



bool is_signal_decl(const Db& db, DeclId d) {
    const ObjectData* o = db.decls[d].get_if<ObjectData>();
    return o && o->cls == ObjectClass::Signal;
}

// Whether the prefix chain of an index, slice or field name ends in a signal (through object
// aliases) or an external signal name.
bool chain_ends_in_signal(const Db& db, ExprId e) {
    for (uint32_t steps = 0; steps < 4096; ++steps) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case K::Index:
        case K::Slice:
        case K::Field:
            e = x.prefix();
            continue;
        case K::Name: {
            const Decl& d = db.decls[x.decl()];
            if (const ObjectAliasData* al = d.get_if<ObjectAliasData>()) {
                e = al->target;
                continue;
            }
            return is_signal_decl(db, x.decl());
        }
        case K::External:
            return x.external_class() == ObjectClass::Signal;
        default:
            return false;
        }
    }
    return false;
}

void collect_range_bounds(Analyzer& a, RangeId r, SignalSet& set) {
    const AnalyzedRange& range = a.db.exprs[r];
    if (range.kind == RangeKind::Explicit) {
        collect_expr_signals(a, range.left(), set);
        collect_expr_signals(a, range.right(), set);
    } else if (range.kind == RangeKind::ArrayAttribute) {
        collect_expr_signals(a, range.array_prefix(), set);
    }
}

}  // namespace

void collect_expr_signals(Analyzer& a, ExprId id, SignalSet& set) {
    DepthGuard guard(a.depth_budget);
    if (!guard) return;
    const Db& db = a.db;
    const AnalyzedExpr& e = db.exprs[id];
    switch (e.kind) {
    case K::Name: {
        DeclId d = e.decl();
        if (is_signal_decl(db, d)) {
            set.add_simple(id, d);
        } else if (const ObjectAliasData* al = db.decls[d].get_if<ObjectAliasData>()) {
            SignalSet scratch;
            collect_expr_signals(a, al->target, scratch);
            if (!scratch.names.empty()) set.add_simple(id, d);
        }
        break;
    }
    case K::Index:
        if (chain_ends_in_signal(db, id))
            set.add(id);
        else
            collect_expr_signals(a, e.prefix(), set);
        for (ExprId i : db.exprs.indexes(id)) collect_expr_signals(a, i, set);
        break;
    case K::Slice: {
        if (chain_ends_in_signal(db, id))
            set.add(id);
        else
            collect_expr_signals(a, e.prefix(), set);
        const AnalyzedRange& r = db.exprs[e.range()];
        if (r.kind == RangeKind::Explicit) {
            collect_expr_signals(a, r.left(), set);
            collect_expr_signals(a, r.right(), set);
        }
        break;
    }
    case K::Field:
        if (chain_ends_in_signal(db, id))
            set.add(id);
        else
            collect_expr_signals(a, e.prefix(), set);
        break;
    case K::Call:
        for (ExprId arg : db.exprs.args(id))
            if (arg.valid()) collect_expr_signals(a, arg, set);
        break;
    case K::Aggregate:
        for (const AggregateElement& el : db.exprs.elements(id)) {
            collect_expr_signals(a, el.value, set);
            for (const Choice& c : db.exprs.choices(el.choices)) {
                if (c.kind == ChoiceKind::Expr) collect_expr_signals(a, c.expr(), set);
                if (c.kind == ChoiceKind::Range) collect_range_bounds(a, c.range(), set);
            }
        }
        break;
    case K::Attr: {
        if (auto arg = e.attr_arg()) collect_expr_signals(a, *arg, set);
        if (e.attr_prefix().kind != AttrPrefixKind::Value) break;
        ExprId prefix = e.attr_prefix().value();
        switch (e.attr()) {
        case AttrKind::Stable:
        case AttrKind::Quiet:
        case AttrKind::Transaction:
        case AttrKind::Delayed:
            set.add(id);
            break;
        case AttrKind::Event:
        case AttrKind::Active:
        case AttrKind::LastValue:
        case AttrKind::PslSignal:
            collect_expr_signals(a, prefix, set);
            break;
        default:
            break;
        }
        break;
    }
    case K::Qualified:
    case K::Convert:
        collect_expr_signals(a, e.operand(), set);
        break;
    case K::Deref:
        collect_expr_signals(a, e.prefix(), set);
        break;
    case K::Conditional:
        for (const ConditionalArm& arm : db.exprs.arms(id)) {
            collect_expr_signals(a, arm.value, set);
            collect_expr_signals(a, arm.condition, set);
        }
        collect_expr_signals(a, e.otherwise(), set);
        break;
    case K::External:
        if (e.external_class() == ObjectClass::Signal) set.add(id);
        break;
    case K::Literal:
    case K::Allocator:
    case K::ParamConversion:
    case K::FormalValue:
        break;
    }
}

void collect_target_signals(Analyzer& a, ExprId target, SignalSet& set) {
    DepthGuard guard(a.depth_budget);
    if (!guard) return;
    const Db& db = a.db;
    const AnalyzedExpr& e = db.exprs[target];
    switch (e.kind) {
    case K::Index:
        for (ExprId i : db.exprs.indexes(target)) collect_expr_signals(a, i, set);
        collect_target_signals(a, e.prefix(), set);
        break;
    case K::Slice:
        collect_range_bounds(a, e.range(), set);
        collect_target_signals(a, e.prefix(), set);
        break;
    case K::Field:
        collect_target_signals(a, e.prefix(), set);
        break;
    case K::Aggregate:
        for (const AggregateElement& el : db.exprs.elements(target))
            collect_target_signals(a, el.value, set);
        break;
    default:
        break;
    }
}

}  // namespace vexa::sema

namespace vexa::sema {

void check_sensitivity_element(Analyzer& a, const NodeRef& element, ExprId analysed) {
    const Db& db = a.db;
    ExprId e = analysed;
    std::optional<DeclId> decl;
    for (uint32_t steps = 0; steps < 4096 && !decl; ++steps) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case K::Attr:
        case K::External:
            return;
        case K::Index:
        case K::Slice:
        case K::Field:
            e = x.prefix();
            continue;
        case K::Convert:
        case K::Qualified:
            e = x.operand();
            continue;
        case K::Name:
            decl = resolve_aliases(db, x.decl());
            break;
        default:
            steps = 4096;
            break;
        }
    }
    if (decl) {
        const Decl& d = db.decls[*decl];
        if (d.kind() == DeclKind::ObjectAlias) return;
        if (const ObjectData* o = d.get_if<ObjectData>(); o && o->cls == ObjectClass::Signal) {
            if (o->interface == InterfaceKind::Port && o->mode == Mode::Out &&
                a.version < VhdlVersion::Vhdl2008)
                diag_at_node(a, element, Rule::WrongKind,
                             "before VHDL-2008 an out port cannot be read, nor named in a "
                             "sensitivity list",
                             std::nullopt, "11.3");
            return;
        }
    }
    diag_at_node(a, element, Rule::WrongKind, "a sensitivity list names signals", std::nullopt,
                 "11.3");
}

}  // namespace vexa::sema
