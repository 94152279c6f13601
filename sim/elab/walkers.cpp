#include "sim/elab/walkers.h"

#include <algorithm>

#include "vhdl-sema/db.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using sema::AnalyzedExprKind;
using sema::SeqStmt;

// Calls f on each nested statement list of `s`: if branches and else, case alternatives, a loop
// body, a sequential block.
template <class F>
void for_each_nested(const SeqStmt& s, F&& f) {
    if (const auto* i = s.get_if<sema::IfStmt>()) {
        for (const sema::IfArm& arm : i->arms) f(std::span<const SeqStmt>(arm.statements));
        f(std::span<const SeqStmt>(i->otherwise));
    } else if (const auto* c = s.get_if<sema::CaseStmt>()) {
        for (const sema::CaseAlternative& alt : c->alternatives)
            f(std::span<const SeqStmt>(alt.statements));
    } else if (const auto* l = s.get_if<sema::LoopStmt>()) {
        f(std::span<const SeqStmt>(l->body));
    } else if (const auto* b = s.get_if<sema::BlockStmt>()) {
        f(std::span<const SeqStmt>(b->statements));
    }
}

const sema::SubprogramData* subprogram_of(const sema::Db& db, sema::DeclId d) {
    return db.decls[d].get_if<sema::SubprogramData>();
}

// The formal object of parameter i, when the callee has that many.
const sema::ObjectData* formal_object(const sema::Db& db, const sema::SubprogramData& sub,
                                      size_t i) {
    if (i >= sub.params.size()) return nullptr;
    return db.decls[sub.params[i]].get_if<sema::ObjectData>();
}

void push_whole(const sema::Db& db, sema::ExprId e, std::vector<AssignTarget>& targets) {
    const sema::AnalyzedExpr& node = db.exprs[e];
    targets.push_back(AssignTarget{e, {}, node.ty, node.span});
}

// The expressions of a range that are evaluated: the bounds of an explicit range, the value of
// a range record; an attribute range has none.
void range_refs(const sema::Db& db, sema::RangeId r, std::vector<sema::ExprId>& refs) {
    const sema::AnalyzedRange& range = db.exprs[r];
    switch (range.kind) {
        case sema::RangeKind::Explicit:
            refs.push_back(range.left());
            refs.push_back(range.right());
            break;
        case sema::RangeKind::RangeRecord:
            refs.push_back(range.record_value());
            break;
        default:
            break;
    }
}

bool denotes_implicit_signal(sema::AttrKind a) {
    return a == sema::AttrKind::Stable || a == sema::AttrKind::Quiet ||
           a == sema::AttrKind::Transaction || a == sema::AttrKind::Delayed;
}

void opt_attrs(const sema::Db& db, const std::optional<sema::ExprId>& e,
               std::vector<sema::ExprId>& attrs) {
    if (e) expr_implicit_signal_attrs(db, *e, attrs);
}

void opt_ref(const std::optional<sema::ExprId>& e, std::vector<sema::ExprId>& refs) {
    if (e) refs.push_back(*e);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Targets

void push_assignment_target(const sema::Db& db, sema::ExprId target,
                            std::vector<AssignTarget>& targets) {
    if (db.exprs[target].kind == AnalyzedExprKind::Aggregate) {
        for (const sema::AggregateElement& el : db.exprs.elements(target))
            push_assignment_target(db, el.value, targets);
        return;
    }
    push_whole(db, target, targets);
}

void push_view_targets(const sema::Db& db, sema::DeclId view, bool converse,
                       const AssignTarget& actual, std::vector<AssignTarget>& targets) {
    const auto* v = db.decls[view].get_if<sema::ViewData>();
    if (!v) {
        targets.push_back(actual);
        return;
    }
    // The flags of a view's uses already carry the converse of a `'converse` alias: the view's
    // own flag is not applied again.
    const sema::TypeDef& record = db.types[sema::base_type(db, v->record_type)];
    const auto* def = std::get_if<sema::RecordDef>(&record.data);
    if (!def) {
        targets.push_back(actual);
        return;
    }
    for (const sema::ViewElement& element : v->elements) {
        auto at = std::find_if(def->elements.begin(), def->elements.end(),
                               [&](const sema::RecordElement& r) { return r.name == element.name; });
        if (at == def->elements.end()) continue;
        AssignTarget field = actual;
        field.fields.push_back(static_cast<uint32_t>(at - def->elements.begin()));
        field.ty = at->type;
        if (element.kind == sema::ViewElementKind::View) {
            push_view_targets(db, element.view, converse != element.converse, field, targets);
            continue;
        }
        const sema::Mode m = element.mode;
        const bool drives = converse ? (m == sema::Mode::In || m == sema::Mode::Inout)
                                     : (m == sema::Mode::Out || m == sema::Mode::Inout ||
                                        m == sema::Mode::Buffer);
        if (drives) targets.push_back(std::move(field));
    }
}

void collect_assignment_targets(const sema::Db& db, sema::RegionId region,
                                std::span<const SeqStmt> stmts,
                                std::vector<AssignTarget>& targets,
                                std::vector<sema::DeclId>& walked) {
    for (const SeqStmt& s : stmts) {
        if (const auto* a = s.get_if<sema::SignalAssignStmt>()) {
            push_assignment_target(db, a->target, targets);
            continue;
        }
        if (const auto* call = s.get_if<sema::ProcedureCallStmt>()) {
            const sema::SubprogramData* sub = subprogram_of(db, call->procedure);
            if (!sub) continue;
            const size_t n = std::min<size_t>(call->arguments.size(), sub->params.size());
            for (size_t i = 0; i < n; ++i) {
                if (!call->arguments[i]) continue;
                const sema::ObjectData* formal = formal_object(db, *sub, i);
                if (!formal || formal->cls != sema::ObjectClass::Signal ||
                    formal->mode == sema::Mode::In)
                    continue;
                const sema::ExprId actual = *call->arguments[i];
                if (const auto* view = db.port_views.get(sub->params[i])) {
                    AssignTarget whole{actual, {}, db.exprs[actual].ty, db.exprs[actual].span};
                    push_view_targets(db, view->first, view->second, whole, targets);
                } else {
                    push_assignment_target(db, actual, targets);
                }
            }
            const sema::Decl& callee = db.decls[call->procedure];
            if (callee.region != region || !sub->body.body ||
                sub->body.kind != sema::SubprogramImplKind::Body)
                continue;
            if (std::find(walked.begin(), walked.end(), call->procedure) != walked.end()) continue;
            walked.push_back(call->procedure);
            collect_assignment_targets(db, region, sub->body.body->statements, targets, walked);
            continue;
        }
        for_each_nested(s, [&](std::span<const SeqStmt> nested) {
            collect_assignment_targets(db, region, nested, targets, walked);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Waits

void collect_waits(std::span<const SeqStmt> stmts, std::vector<WaitSpec>& waits) {
    for (const SeqStmt& s : stmts) {
        if (const auto* w = s.get_if<sema::WaitStmt>()) {
            waits.push_back(WaitSpec{w->sensitivity, w->condition});
            continue;
        }
        for_each_nested(s, [&](std::span<const SeqStmt> nested) { collect_waits(nested, waits); });
    }
}

void count_waits(std::span<const SeqStmt> stmts, uint32_t& count, uint8_t& unsure) {
    for (const SeqStmt& s : stmts) {
        if (const auto* w = s.get_if<sema::WaitStmt>()) {
            ++count;
            if (w->sensitivity.empty() || w->timeout) unsure = 1;
            continue;
        }
        if (s.kind() == sema::SeqStmtKind::ProcedureCall) {
            unsure = 1;
            continue;
        }
        for_each_nested(s, [&](std::span<const SeqStmt> nested) {
            count_waits(nested, count, unsure);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Implicit signals

void expr_implicit_signal_attrs(const sema::Db& db, sema::ExprId expr,
                                std::vector<sema::ExprId>& attrs) {
    const sema::AnalyzedExpr& e = db.exprs[expr];
    switch (e.kind) {
        case AnalyzedExprKind::Call:
            for (sema::ExprId a : db.exprs.args(expr))
                if (a.valid()) expr_implicit_signal_attrs(db, a, attrs);
            opt_attrs(db, e.object(), attrs);
            break;
        case AnalyzedExprKind::Index:
            expr_implicit_signal_attrs(db, e.prefix(), attrs);
            for (sema::ExprId i : db.exprs.indexes(expr)) expr_implicit_signal_attrs(db, i, attrs);
            break;
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
        case AnalyzedExprKind::Deref:
            expr_implicit_signal_attrs(db, e.prefix(), attrs);
            break;
        case AnalyzedExprKind::Qualified:
        case AnalyzedExprKind::Convert:
            expr_implicit_signal_attrs(db, e.operand(), attrs);
            break;
        case AnalyzedExprKind::Aggregate:
            for (const sema::AggregateElement& el : db.exprs.elements(expr))
                expr_implicit_signal_attrs(db, el.value, attrs);
            break;
        case AnalyzedExprKind::Attr:
            if (e.attr_prefix().kind == sema::AttrPrefixKind::Value) {
                if (denotes_implicit_signal(e.attr())) attrs.push_back(expr);
                expr_implicit_signal_attrs(db, e.attr_prefix().value(), attrs);
            }
            opt_attrs(db, e.attr_arg(), attrs);
            break;
        case AnalyzedExprKind::Conditional:
            for (const sema::ConditionalArm& arm : db.exprs.arms(expr)) {
                expr_implicit_signal_attrs(db, arm.value, attrs);
                expr_implicit_signal_attrs(db, arm.condition, attrs);
            }
            expr_implicit_signal_attrs(db, e.otherwise(), attrs);
            break;
        default:
            break;
    }
}

void collect_implicit_signal_attrs(const sema::Db& db, std::span<const SeqStmt> stmts,
                                   std::vector<sema::ExprId>& attrs) {
    auto walk = [&](sema::ExprId e) { expr_implicit_signal_attrs(db, e, attrs); };
    for (const SeqStmt& s : stmts) {
        switch (s.kind()) {
            case sema::SeqStmtKind::Wait: {
                const auto& w = *s.get_if<sema::WaitStmt>();
                opt_attrs(db, w.condition, attrs);
                opt_attrs(db, w.timeout, attrs);
                break;
            }
            case sema::SeqStmtKind::Assert: {
                const auto& a = *s.get_if<sema::AssertStmt>();
                walk(a.condition);
                opt_attrs(db, a.report, attrs);
                opt_attrs(db, a.severity, attrs);
                break;
            }
            case sema::SeqStmtKind::Report: {
                const auto& r = *s.get_if<sema::ReportStmt>();
                walk(r.report);
                opt_attrs(db, r.severity, attrs);
                break;
            }
            case sema::SeqStmtKind::SignalAssign:
                for (const sema::WaveformElement& w : s.get_if<sema::SignalAssignStmt>()->waveform) {
                    opt_attrs(db, w.value, attrs);
                    opt_attrs(db, w.after, attrs);
                }
                break;
            case sema::SeqStmtKind::VariableAssign:
                walk(s.get_if<sema::VariableAssignStmt>()->value);
                break;
            case sema::SeqStmtKind::If: {
                const auto& i = *s.get_if<sema::IfStmt>();
                for (const sema::IfArm& arm : i.arms) {
                    walk(arm.condition);
                    collect_implicit_signal_attrs(db, arm.statements, attrs);
                }
                collect_implicit_signal_attrs(db, i.otherwise, attrs);
                break;
            }
            case sema::SeqStmtKind::Case: {
                const auto& c = *s.get_if<sema::CaseStmt>();
                walk(c.selector);
                for (const sema::CaseAlternative& alt : c.alternatives)
                    collect_implicit_signal_attrs(db, alt.statements, attrs);
                break;
            }
            case sema::SeqStmtKind::Loop: {
                const auto& l = *s.get_if<sema::LoopStmt>();
                if (l.scheme.kind == sema::LoopSchemeKind::While) walk(l.scheme.condition);
                collect_implicit_signal_attrs(db, l.body, attrs);
                break;
            }
            case sema::SeqStmtKind::Next:
                opt_attrs(db, s.get_if<sema::NextStmt>()->condition, attrs);
                break;
            case sema::SeqStmtKind::Exit:
                opt_attrs(db, s.get_if<sema::ExitStmt>()->condition, attrs);
                break;
            case sema::SeqStmtKind::Return:
                opt_attrs(db, s.get_if<sema::ReturnStmt>()->value, attrs);
                break;
            case sema::SeqStmtKind::ProcedureCall:
                for (const auto& a : s.get_if<sema::ProcedureCallStmt>()->arguments)
                    opt_attrs(db, a, attrs);
                break;
            case sema::SeqStmtKind::Block:
                collect_implicit_signal_attrs(db, s.get_if<sema::BlockStmt>()->statements, attrs);
                break;
            default:  // force, release, null, PSL directives
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reads

void collect_target_read_refs(const sema::Db& db, sema::ExprId target,
                              std::vector<sema::ExprId>& refs) {
    for (;;) {
        const sema::AnalyzedExpr& e = db.exprs[target];
        switch (e.kind) {
            case AnalyzedExprKind::Index:
                for (sema::ExprId i : db.exprs.indexes(target)) refs.push_back(i);
                target = e.prefix();
                continue;
            case AnalyzedExprKind::Slice:
                range_refs(db, e.range(), refs);
                target = e.prefix();
                continue;
            case AnalyzedExprKind::Field:
                target = e.prefix();
                continue;
            case AnalyzedExprKind::Aggregate:
                for (const sema::AggregateElement& el : db.exprs.elements(target))
                    collect_target_read_refs(db, el.value, refs);
                return;
            default:
                return;
        }
    }
}

void collect_statement_refs(const sema::Db& db, std::span<const SeqStmt> stmts,
                            std::vector<sema::ExprId>& refs) {
    for (const SeqStmt& s : stmts) {
        switch (s.kind()) {
            case sema::SeqStmtKind::Wait: {
                const auto& w = *s.get_if<sema::WaitStmt>();
                refs.insert(refs.end(), w.sensitivity.begin(), w.sensitivity.end());
                opt_ref(w.condition, refs);
                opt_ref(w.timeout, refs);
                break;
            }
            case sema::SeqStmtKind::Assert: {
                const auto& a = *s.get_if<sema::AssertStmt>();
                refs.push_back(a.condition);
                opt_ref(a.report, refs);
                opt_ref(a.severity, refs);
                break;
            }
            case sema::SeqStmtKind::Report: {
                const auto& r = *s.get_if<sema::ReportStmt>();
                refs.push_back(r.report);
                opt_ref(r.severity, refs);
                break;
            }
            case sema::SeqStmtKind::SignalAssign: {
                const auto& a = *s.get_if<sema::SignalAssignStmt>();
                collect_target_read_refs(db, a.target, refs);
                opt_ref(a.reject, refs);
                for (const sema::WaveformElement& w : a.waveform) {
                    opt_ref(w.value, refs);
                    opt_ref(w.after, refs);
                }
                break;
            }
            case sema::SeqStmtKind::VariableAssign: {
                const auto& a = *s.get_if<sema::VariableAssignStmt>();
                collect_target_read_refs(db, a.target, refs);
                refs.push_back(a.value);
                break;
            }
            case sema::SeqStmtKind::Force: {
                const auto& f = *s.get_if<sema::ForceStmt>();
                collect_target_read_refs(db, f.target, refs);
                opt_ref(f.value, refs);
                break;
            }
            case sema::SeqStmtKind::If: {
                const auto& i = *s.get_if<sema::IfStmt>();
                for (const sema::IfArm& arm : i.arms) {
                    refs.push_back(arm.condition);
                    collect_statement_refs(db, arm.statements, refs);
                }
                collect_statement_refs(db, i.otherwise, refs);
                break;
            }
            case sema::SeqStmtKind::Case: {
                const auto& c = *s.get_if<sema::CaseStmt>();
                refs.push_back(c.selector);
                for (const sema::CaseAlternative& alt : c.alternatives)
                    collect_statement_refs(db, alt.statements, refs);
                break;
            }
            case sema::SeqStmtKind::Loop: {
                const auto& l = *s.get_if<sema::LoopStmt>();
                if (l.scheme.kind == sema::LoopSchemeKind::While) refs.push_back(l.scheme.condition);
                if (l.scheme.kind == sema::LoopSchemeKind::For) range_refs(db, l.scheme.range, refs);
                collect_statement_refs(db, l.body, refs);
                break;
            }
            case sema::SeqStmtKind::Next:
                opt_ref(s.get_if<sema::NextStmt>()->condition, refs);
                break;
            case sema::SeqStmtKind::Exit:
                opt_ref(s.get_if<sema::ExitStmt>()->condition, refs);
                break;
            case sema::SeqStmtKind::Return:
                opt_ref(s.get_if<sema::ReturnStmt>()->value, refs);
                break;
            case sema::SeqStmtKind::ProcedureCall: {
                const auto& call = *s.get_if<sema::ProcedureCallStmt>();
                const sema::SubprogramData* sub = subprogram_of(db, call.procedure);
                for (size_t i = 0; i < call.arguments.size(); ++i) {
                    if (!call.arguments[i]) continue;
                    const sema::ObjectData* formal = sub ? formal_object(db, *sub, i) : nullptr;
                    if (formal && formal->mode == sema::Mode::Out)
                        collect_target_read_refs(db, *call.arguments[i], refs);
                    else
                        refs.push_back(*call.arguments[i]);
                }
                opt_ref(call.object, refs);
                break;
            }
            case sema::SeqStmtKind::Block:
                collect_statement_refs(db, s.get_if<sema::BlockStmt>()->statements, refs);
                break;
            default:  // null; PSL directives hold no expressions the analysis records yet
                break;
        }
    }
}

}  // namespace vexa::sim
