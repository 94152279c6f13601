#include "vhdl-sema/analyze/sensitivity.h"

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/seq_stmt.h"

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

// The signals read by the index expressions and slice bounds of a selected name: of `id`
// alone, or of every level of its prefix chain with `chain`.
void collect_selection_signals(Analyzer& a, ExprId id, SignalSet& set, bool chain) {
    const Db& db = a.db;
    for (uint32_t steps = 0; steps < 4096; ++steps) {
        const AnalyzedExpr& x = db.exprs[id];
        if (x.kind == K::Index) {
            for (ExprId i : db.exprs.indexes(id)) collect_expr_signals(a, i, set);
        } else if (x.kind == K::Slice) {
            const AnalyzedRange& r = db.exprs[x.range()];
            if (r.kind == RangeKind::Explicit) {
                collect_expr_signals(a, r.left(), set);
                collect_expr_signals(a, r.right(), set);
            }
        } else if (x.kind != K::Field) {
            return;
        }
        if (!chain) return;
        id = x.prefix();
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
        } else if (!db.psl_event_signals.empty()) {
            // A PSL event object: the signals of the directive behind it.
            auto it = db.psl_event_signals.find(d);
            if (it != db.psl_event_signals.end())
                for (ExprId s : it->second) collect_expr_signals(a, s, set);
        }
        break;
    }
    case K::Index:
    case K::Slice:
    case K::Field:
        // A name of a signal: the name itself (its longest static prefix at elaboration) and
        // the signals of the indexes and bounds at every level of it.
        if (chain_ends_in_signal(db, id)) {
            set.add(id);
            collect_selection_signals(a, id, set, true);
        } else {
            collect_expr_signals(a, e.prefix(), set);
            collect_selection_signals(a, id, set, false);
        }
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
        case AttrKind::PslEvent:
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
            return;
        case K::External:
            // Only an external signal is a signal; other classes fall to the message below.
            if (x.external_class() == ObjectClass::Signal) return;
            steps = 4096;
            break;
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
            // An object alias stands for the object it names.
            if (const ObjectAliasData* al = db.decls[*decl].get_if<ObjectAliasData>()) {
                e = al->target;
                decl.reset();
            }
            break;
        default:
            steps = 4096;
            break;
        }
    }
    if (decl) {
        const Decl& d = db.decls[*decl];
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

namespace vexa::sema {

namespace {

void collect_list(Analyzer& a, const std::vector<SeqStmt>& list, SignalSet& set, bool any_kind) {
    for (const SeqStmt& s : list) {
        if (any_kind)
            collect_stmt_signals(a, s, set);
        else
            collect_equivalent_signals(a, s, set);
    }
}

// The statements an equivalent process can hold, and nested ones with `any_kind`.
void collect_common(Analyzer& a, const SeqStmt& s, SignalSet& set, bool any_kind) {
    const Db& db = a.db;
    switch (s.kind()) {
    case SeqStmtKind::Assert: {
        const AssertStmt& x = *s.get_if<AssertStmt>();
        collect_expr_signals(a, x.condition, set);
        // A concurrent assertion waits on the signals of its condition alone (LRM 11.5).
        if (!any_kind) break;
        if (x.report) collect_expr_signals(a, *x.report, set);
        if (x.severity) collect_expr_signals(a, *x.severity, set);
        break;
    }
    case SeqStmtKind::SignalAssign: {
        const SignalAssignStmt& x = *s.get_if<SignalAssignStmt>();
        collect_target_signals(a, x.target, set);
        // A concurrent assignment waits on no signal of its time expressions (LRM 11.6).
        for (const WaveformElement& w : x.waveform) {
            if (w.value) collect_expr_signals(a, *w.value, set);
            if (w.after && any_kind) collect_expr_signals(a, *w.after, set);
        }
        if (x.reject && any_kind) collect_expr_signals(a, *x.reject, set);
        break;
    }
    case SeqStmtKind::Force: {
        // A forced value is read like an assigned one.
        const ForceStmt& x = *s.get_if<ForceStmt>();
        collect_target_signals(a, x.target, set);
        if (x.value) collect_expr_signals(a, *x.value, set);
        break;
    }
    case SeqStmtKind::If: {
        const IfStmt& x = *s.get_if<IfStmt>();
        for (const IfArm& arm : x.arms) {
            collect_expr_signals(a, arm.condition, set);
            collect_list(a, arm.statements, set, any_kind);
        }
        collect_list(a, x.otherwise, set, any_kind);
        break;
    }
    case SeqStmtKind::Case: {
        const CaseStmt& x = *s.get_if<CaseStmt>();
        collect_expr_signals(a, x.selector, set);
        for (const CaseAlternative& alt : x.alternatives) collect_list(a, alt.statements, set, any_kind);
        break;
    }
    case SeqStmtKind::ProcedureCall: {
        const ProcedureCallStmt& x = *s.get_if<ProcedureCallStmt>();
        const SubprogramData* sub = db.decls[x.procedure].get_if<SubprogramData>();
        for (size_t i = 0; i < x.arguments.size(); ++i) {
            if (!x.arguments[i]) continue;
            if (sub && i < sub->params.size())
                if (const ObjectData* o = db.decls[sub->params[i]].get_if<ObjectData>();
                    o && o->mode == Mode::Out)
                    continue;
            collect_expr_signals(a, *x.arguments[i], set);
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

void collect_equivalent_signals(Analyzer& a, const SeqStmt& stmt, SignalSet& set) {
    DepthGuard guard(a.depth_budget);
    if (!guard) return;
    collect_common(a, stmt, set, false);
}

void collect_stmt_signals(Analyzer& a, const SeqStmt& stmt, SignalSet& set) {
    DepthGuard guard(a.depth_budget);
    if (!guard) return;
    switch (stmt.kind()) {
    case SeqStmtKind::Wait: {
        const WaitStmt& x = *stmt.get_if<WaitStmt>();
        for (ExprId e : x.sensitivity) set.add(e);
        if (x.condition) collect_expr_signals(a, *x.condition, set);
        if (x.timeout) collect_expr_signals(a, *x.timeout, set);
        break;
    }
    case SeqStmtKind::Report: {
        const ReportStmt& x = *stmt.get_if<ReportStmt>();
        collect_expr_signals(a, x.report, set);
        if (x.severity) collect_expr_signals(a, *x.severity, set);
        break;
    }
    case SeqStmtKind::VariableAssign: {
        const VariableAssignStmt& x = *stmt.get_if<VariableAssignStmt>();
        collect_target_signals(a, x.target, set);
        collect_expr_signals(a, x.value, set);
        break;
    }
    case SeqStmtKind::Loop: {
        const LoopStmt& x = *stmt.get_if<LoopStmt>();
        if (x.scheme.kind == LoopSchemeKind::While) collect_expr_signals(a, x.scheme.condition, set);
        if (x.scheme.kind == LoopSchemeKind::For) {
            const AnalyzedRange& r = a.db.exprs[x.scheme.range];
            if (r.kind == RangeKind::Explicit) {
                collect_expr_signals(a, r.left(), set);
                collect_expr_signals(a, r.right(), set);
            } else if (r.kind == RangeKind::ArrayAttribute) {
                collect_expr_signals(a, r.array_prefix(), set);
            }
        }
        collect_list(a, x.body, set, true);
        break;
    }
    case SeqStmtKind::Next:
        if (auto c = stmt.get_if<NextStmt>()->condition) collect_expr_signals(a, *c, set);
        break;
    case SeqStmtKind::Exit:
        if (auto c = stmt.get_if<ExitStmt>()->condition) collect_expr_signals(a, *c, set);
        break;
    case SeqStmtKind::Return:
        if (auto v = stmt.get_if<ReturnStmt>()->value) collect_expr_signals(a, *v, set);
        break;
    case SeqStmtKind::Block:
        collect_list(a, stmt.get_if<BlockStmt>()->statements, set, true);
        break;
    default:
        collect_common(a, stmt, set, true);
        break;
    }
}

void collect_body_signals(Analyzer& a, const StmtBody& body, SignalSet& set) {
    for (const SeqStmt& s : body.statements) collect_stmt_signals(a, s, set);
}

void collect_subprogram_signals(Analyzer& a, std::span<const DeclId> decls, SignalSet& set,
                                uint32_t depth) {
    if (depth > 16) return;
    for (DeclId d : decls) {
        const SubprogramData* sub = a.db.decls[d].get_if<SubprogramData>();
        if (!sub || sub->body.kind != SubprogramImplKind::Body || !sub->body.body) continue;
        std::shared_ptr<StmtBody> body = sub->body.body;
        SignalSet scratch;
        collect_body_signals(a, *body, scratch);
        for (ExprId e : scratch.names) {
            ExprId root = e;
            while (a.db.exprs[root].kind == K::Index || a.db.exprs[root].kind == K::Slice ||
                   a.db.exprs[root].kind == K::Field)
                root = a.db.exprs[root].prefix();
            const AnalyzedExpr& x = a.db.exprs[root];
            if (x.kind == K::Name)
                if (const ObjectData* o = a.db.decls[x.decl()].get_if<ObjectData>();
                    o && o->interface == InterfaceKind::Parameter)
                    continue;
            if (root == e && x.kind == K::Name)
                set.add_simple(e, x.decl());
            else
                set.add(e);
        }
        collect_subprogram_signals(a, body->declarations, set, depth + 1);
    }
}

}  // namespace vexa::sema
