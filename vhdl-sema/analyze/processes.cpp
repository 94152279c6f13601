// Process statements and the equivalent processes of concurrent assignments, assertions and
// procedure calls.

#include <fmt/format.h>

#include "vhdl-sema/analyze/concurrent_internal.h"
#include "vhdl-sema/analyze/declarative_items.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/sensitivity.h"
#include "vhdl-sema/analyze/sequential.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

// An unlabelled statement gives an empty label; otherwise just the label's symbol is taken from
// the StatementLabel.
OptionalId<Symbol> optional_label(const std::optional<StatementLabel>& label) {
    if (!label) return std::nullopt;
    return label->symbol;
}

// Index expressions and explicit slice bounds of a sensitivity element must be globally static.
bool static_signal_name(const Analyzer& a, ExprId e) {
    // Walks the name from its outermost part inwards. For `s(i).f(3 downto 0)` it tests the slice
    // bounds 3 and 0, steps over the field `f`, tests the index `i`, and stops with true at the
    // plain name `s`. The step cap bounds the loop; a name that reaches it is accepted.
    const Db& db = a.db;
    for (uint32_t steps = 0; steps < 4096; ++steps) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case AnalyzedExprKind::Field:
            e = x.prefix();
            continue;
        case AnalyzedExprKind::Slice: {
            const AnalyzedRange& r = db.exprs[x.range()];
            // Only bounds written out in the slice are tested here. A range of another kind passes
            // without a test, and the walk goes on to the prefix.
            if (r.kind == RangeKind::Explicit &&
                (expr_not_static(a, r.left(), false) || expr_not_static(a, r.right(), false)))
                return false;
            e = x.prefix();
            continue;
        }
        case AnalyzedExprKind::Index:
            for (ExprId i : db.exprs.indexes(e))
                if (expr_not_static(a, i, false)) return false;
            e = x.prefix();
            continue;
        default:
            return true;
        }
    }
    return true;
}

// One element of an explicit list: the element check, the static-name check, then the name's
// own diagnostics, each once.
void analyze_sensitivity_element(Analyzer& a, const NodeRef& element, std::vector<ExprId>& out) {
    size_t mark = diag_mark(a);
    std::optional<ExprId> first = analyze_expr(a, element, Expectation{});
    // Must be read before the cut back below, which removes the very diagnostics it looks for.
    bool reported = diag_mark(a) > mark;
    // The first analysis is silenced so that the messages of the two list checks come first. The
    // name's own messages are then produced once, by the second analysis.
    diag_cut_back(a, mark);
    if (first) {
        check_sensitivity_element(a, element, *first);
        if (!static_signal_name(a, *first))
            diag_at_node(a, element, Rule::WrongKind,
                         "a sensitivity list names static signal names: its index and slice "
                         "bounds are static",
                         std::nullopt, "11.3");
    }
    // Analysed again only when the name has diagnostics of its own to keep.
    std::optional<ExprId> kept = first;
    if (!first || reported) kept = analyze_expr(a, element, Expectation{});
    // An element that could not be analysed adds nothing to the list, so `out` can be shorter than
    // the written list.
    if (!kept) return;
    const AnalyzedExpr& e = a.db.exprs[*kept];
    // For a PslSignal attribute whose prefix is a value, the list keeps the prefix expression in
    // place of the attribute.
    if (e.kind == AnalyzedExprKind::Attr && e.attr() == AttrKind::PslSignal &&
        e.attr_prefix().kind == AttrPrefixKind::Value)
        kept = e.attr_prefix().value();
    out.push_back(*kept);
}

// The first signal assignment of an analysed statement, depth first.
const SignalAssignStmt* first_signal_assignment(const SeqStmt& s) {
    // Looks into `if` and `case` statements only; loops, blocks and other kinds give null. The
    // result points into `s`, so it must be used before `s` is moved or destroyed.
    if (const auto* sa = s.get_if<SignalAssignStmt>()) return sa;
    if (const auto* i = s.get_if<IfStmt>()) {
        for (const IfArm& arm : i->arms)
            for (const SeqStmt& x : arm.statements)
                if (auto* f = first_signal_assignment(x)) return f;
        for (const SeqStmt& x : i->otherwise)
            if (auto* f = first_signal_assignment(x)) return f;
    }
    if (const auto* c = s.get_if<CaseStmt>())
        for (const CaseAlternative& alt : c->alternatives)
            for (const SeqStmt& x : alt.statements)
                if (auto* f = first_signal_assignment(x)) return f;
    return nullptr;
}

bool is_guarded_signal(const Db& db, DeclId d) { return db.guarded_signals.count(d) > 0; }

// Mixed arises only from an aggregate target whose elements disagree.
enum class GuardClass : uint8_t { NotGuarded, Guarded, Mixed };

// Classifies a target by its elements, recursing through nested aggregates. With guarded g1, g2
// and a plain signal s, `(g1, g2)` is Guarded and `(g1, s)` is Mixed. A nested Mixed element makes
// the whole target Mixed at once.
GuardClass classify_target(const Db& db, ExprId target) {
    const AnalyzedExpr& x = db.exprs[target];
    if (x.kind == AnalyzedExprKind::Aggregate) {
        std::optional<GuardClass> all;
        for (const AggregateElement& el : db.exprs.elements(target)) {
            GuardClass c = classify_target(db, el.value);
            if (c == GuardClass::Mixed || (all && *all != c)) return GuardClass::Mixed;
            all = c;
        }
        // An aggregate without elements leaves `all` unset and counts as NotGuarded.
        return all.value_or(GuardClass::NotGuarded);
    }
    // A target whose prefix names no declaration also counts as NotGuarded.
    auto d = name_prefix_decl(db, target);
    return d && is_guarded_signal(db, *d) ? GuardClass::Guarded : GuardClass::NotGuarded;
}

// `target <= null [after t]` for each guarded signal of the target.
void disconnections(const Db& db, ExprId target, Span span, std::vector<SeqStmt>& out) {
    // An aggregate is split into its element names because the disconnection time is looked up per
    // signal. `(g1, g2)` thus gives two statements, each with the delay of its own signal.
    const AnalyzedExpr& x = db.exprs[target];
    if (x.kind == AnalyzedExprKind::Aggregate) {
        for (const AggregateElement& el : db.exprs.elements(target))
            disconnections(db, el.value, span, out);
        return;
    }
    auto d = name_prefix_decl(db, target);
    if (!d || !is_guarded_signal(db, *d)) return;
    SignalAssignStmt s;
    s.target = target;
    s.mechanism = DelayMechanism::Inertial;
    // A waveform element without a value is the null transaction; the second field is the delay,
    // taken from the signal's disconnection time.
    s.waveform.push_back(WaveformElement{std::nullopt, disconnection_time(db, *d)});
    out.push_back(SeqStmt{std::move(s), span});
}

// The guarded-target rules and the `if GUARD then ... else disconnections end if` wrapper.
std::optional<SeqStmt> apply_guard_rules(Analyzer& a, const NodeRef& stmt, SeqStmt body) {
    Db& db = a.db;
    // `assign` points into `body`, which stays in place until the arm takes it over below. The
    // first assignment found stands for the whole statement when the target is classified.
    const SignalAssignStmt* assign = first_signal_assignment(body);
    // A body without a signal assignment has no guarded target, so it goes back unchanged.
    if (!assign) return body;
    bool guarded_keyword = has_own_token(stmt, syntax::TokenKind::KwGuarded);
    GuardClass c = classify_target(db, assign->target);
    if (c == GuardClass::Mixed) {
        diag_at_node(a, stmt, Rule::WrongKind,
                     "the target mixes guarded signals (`bus`, `register`) with signals that are "
                     "not guarded",
                     std::nullopt, "11.7");
        return std::nullopt;
    }
    if (c == GuardClass::Guarded && !guarded_keyword) {
        diag_at_node(a, stmt, Rule::WrongKind,
                     "the target is a guarded signal: a concurrent assignment to it is a guarded "
                     "assignment (`<= guarded`)",
                     std::nullopt, "11.7");
        return std::nullopt;
    }
    // A guarded target without the keyword has already been rejected, so what returns here is a
    // plain assignment to signals that are not guarded.
    if (!guarded_keyword) return body;
    std::optional<DeclId> guard;
    // Takes the first visible GUARD that is a signal. A constant, a variable or another kind of
    // declaration with that name is passed over.
    for (DeclId d : visible_decls(a, intern(db, "guard"))) {
        const ObjectData* o = db.decls[d].get_if<ObjectData>();
        if (o && o->cls == ObjectClass::Signal) {
            guard = d;
            break;
        }
    }
    if (!guard) {
        diag_at_node(a, stmt, Rule::Undeclared,
                     "a guarded assignment needs a signal GUARD: put it in a block with a guard "
                     "expression",
                     std::nullopt, "11.6");
        return std::nullopt;
    }
    if (!db.standard_types.boolean) return std::nullopt;
    IfStmt wrapper;
    Span span = body.span;
    // The disconnections must be built before `body` is moved into the arm, since `assign` points
    // into it. For a target that is not guarded the list stays empty, so `s <= guarded a` becomes
    // `if GUARD then s <= a` with nothing in the else part.
    disconnections(db, assign->target, span, wrapper.otherwise);
    ExprId condition = db.exprs.add_name(*guard, *db.standard_types.boolean, span);
    IfArm arm{condition, {}};
    arm.statements.push_back(std::move(body));
    wrapper.arms.push_back(std::move(arm));
    return SeqStmt{std::move(wrapper), span};
}

// Wraps one analysed statement as the only statement of a process in `region`. The callers open
// that region and analyse the body in it first, so the two must belong together.
ConcStmt equivalent_process(Analyzer& a, const NodeRef& stmt,
                            const std::optional<StatementLabel>& label, RegionId region,
                            SeqStmt body) {
    ConcProcess p;
    p.label = optional_label(label);
    p.span = node_span(stmt.tree(), stmt.index());
    p.postponed = syntax::is_postponed(stmt);
    // Set even if no signal is found: the process then has an empty sensitivity list, which
    // differs from having none. Nothing is recorded as written, because the list is derived from
    // the body.
    p.has_sensitivity = true;
    SignalSet set;
    // The signals are collected while `body` is still whole; it is moved into the process a few
    // lines below.
    collect_equivalent_signals(a, body, set);
    p.sensitivity = SmallVec<ExprId, 2>(std::span<const ExprId>(set.names));
    p.body = Box<StmtBody>(StmtBody{});
    p.body->region = region;
    p.body->file = a.file;
    p.body->statements.push_back(std::move(body));
    return ConcStmt{std::move(p)};
}

}  // namespace

// Analyses the written list, then the declarations, then the statements, all in the process's own
// region. A list of `all` is filled in last, because it is computed from the finished body.
std::optional<ConcStmt> analyze_process_statement(Analyzer& a, const NodeRef& stmt) {
    auto label = statement_label_of(a, stmt);
    RegionId region = open_statement_region(a, RegionKind::Process);
    link_label_region(a, label, region);
    syntax::ProcessStmtView view(stmt);
    auto list = view.sensitivity_list();
    bool all = list && view.is_sensitive_to_all();
    ConcProcess p;
    p.label = optional_label(label);
    p.span = node_span(stmt.tree(), stmt.index());
    p.postponed = syntax::is_postponed(stmt);
    // `process (all)` counts as a written list too, so both flags hold for it.
    p.has_sensitivity = p.sensitivity_written = list.has_value();
    Box<StmtBody> body(StmtBody{});
    body->region = region;
    body->file = a.file;
    std::vector<ExprId> sensitivity;
    with_region(a, region, [&] {
        // The list comes before the declarative part, so the process's own declarations do not
        // exist yet when its names are looked up.
        if (list && !all)
            for (NodeRef element : view.sensitivity())
                analyze_sensitivity_element(a, element, sensitivity);
        std::vector<DeclId> declarations = analyze_declarative_part(a, stmt);
        body->declarations.append(declarations.begin(), declarations.end());
        // The depth of the subprogram stack is noted for a process with a list, and emptied for
        // one without. The outer value is put back once the statements are done.
        std::optional<uint32_t> saved = a.sensitivity_process_depth;
        a.sensitivity_process_depth =
            list ? std::optional<uint32_t>(static_cast<uint32_t>(a.subprogram_stack.size()))
                 : std::nullopt;
        // The facts gathered so far are set aside so that the statements fill a fresh record. The
        // second exchange takes that record out and restores the outer one.
        BodyFacts outer = std::exchange(a.body_facts, BodyFacts{});
        body->statements = analyze_sequential_statements(a, stmt);
        BodyFacts facts = std::exchange(a.body_facts, std::move(outer));
        // Calls made in a process with a sensitivity list are queued, with the region as their
        // scope, for a check that needs more than this process. Without a list, or without calls,
        // the facts are dropped.
        if (list && !facts.calls.empty()) {
            facts.scope = region;
            a.sensitized_processes.push_back(std::move(facts));
        }
        a.sensitivity_process_depth = saved;
    });
    // `sensitivity` is still empty here, since the elements were skipped for `all`. Signals of the
    // body and of the subprograms declared in the process go into one set.
    if (all) {
        SignalSet set;
        collect_body_signals(a, *body, set);
        collect_subprogram_signals(a, body->declarations, set, 0);
        sensitivity = std::move(set.names);
    }
    p.sensitivity = SmallVec<ExprId, 2>(std::span<const ExprId>(sensitivity));
    p.body = std::move(body);
    return ConcStmt{std::move(p)};
}

// The concurrent statement is analysed as if it were the sequential one, in a region opened for
// the process. The guard rules then check or wrap the two kinds of signal assignment before the
// process is built around the result.
std::optional<ConcStmt> analyze_equivalent_process(Analyzer& a, const NodeRef& stmt) {
    auto label = statement_label_of(a, stmt);
    RegionId region = open_statement_region(a, RegionKind::Process);
    std::optional<SeqStmt> body =
        with_region(a, region, [&] { return analyze_sequential_statement(a, stmt); });
    if (!body) return std::nullopt;
    if (stmt.kind() == NodeKind::SignalAssignmentStmt ||
        stmt.kind() == NodeKind::SelectedAssignmentStmt) {
        body = apply_guard_rules(a, stmt, std::move(*body));
        if (!body) return std::nullopt;
    }
    return equivalent_process(a, stmt, label, region, std::move(*body));
}

// Like analyze_equivalent_process, but the node goes straight to the procedure call analysis and
// no guard rules apply.
std::optional<ConcStmt> analyze_labelled_procedure_call(Analyzer& a, const NodeRef& stmt) {
    auto label = statement_label_of(a, stmt);
    RegionId region = open_statement_region(a, RegionKind::Process);
    std::optional<SeqStmt> call =
        with_region(a, region, [&] { return analyze_procedure_call(a, stmt); });
    if (!call) return std::nullopt;
    return equivalent_process(a, stmt, label, region, std::move(*call));
}

// Searches depth first in source order for a statement that drives a signal: an assignment, a
// force, or a call with a signal parameter that can be written.
const SeqStmt* first_active_stmt(const Db& db, const SeqStmt& s) {
    auto any = [&](const std::vector<SeqStmt>& list) -> const SeqStmt* {
        for (const SeqStmt& x : list)
            if (const SeqStmt* found = first_active_stmt(db, x)) return found;
        return nullptr;
    };
    switch (s.kind()) {
    case SeqStmtKind::SignalAssign:
    case SeqStmtKind::Force:
        return &s;
    case SeqStmtKind::If: {
        const IfStmt& i = *s.get_if<IfStmt>();
        for (const IfArm& arm : i.arms)
            if (const SeqStmt* found = any(arm.statements)) return found;
        return any(i.otherwise);
    }
    case SeqStmtKind::Case:
        for (const CaseAlternative& alt : s.get_if<CaseStmt>()->alternatives)
            if (const SeqStmt* found = any(alt.statements)) return found;
        return nullptr;
    case SeqStmtKind::Loop:
        return any(s.get_if<LoopStmt>()->body);
    case SeqStmtKind::Block:
        return any(s.get_if<BlockStmt>()->statements);
    // A call is judged by the formals of the procedure, not by its body. `procedure p (signal s :
    // in bit; signal q : out bit)` is active because of `q`; with `s` alone it would not be.
    case SeqStmtKind::ProcedureCall: {
        const SubprogramData* sub =
            db.decls[s.get_if<ProcedureCallStmt>()->procedure].get_if<SubprogramData>();
        if (!sub) return nullptr;
        for (DeclId param : sub->params) {
            const ObjectData* o = db.decls[param].get_if<ObjectData>();
            if (o && o->cls == ObjectClass::Signal &&
                (o->mode == Mode::Out || o->mode == Mode::Inout || o->mode == Mode::Buffer))
                return &s;
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// The span returned is that of the first active statement, possibly nested deep in an `if` or
// loop. An empty result means that none was found or that the process has no body.
std::optional<Span> process_not_passive(const Db& db, const ConcProcess& process) {
    if (!process.body) return std::nullopt;
    for (const SeqStmt& s : process.body->statements)
        if (const SeqStmt* found = first_active_stmt(db, s)) return found->span;
    return std::nullopt;
}

}  // namespace vexa::sema
