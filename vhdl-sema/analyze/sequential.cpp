// The sequential statement dispatch: labels, the read check, and the simple statements (wait,
// assertion, report, null, sequential block).

#include "vhdl-sema/analyze/sequential.h"
#include "vhdl-sema/analyze/decl_support.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/declarative_items.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/sensitivity.h"
#include "vhdl-sema/analyze/sequential_internal.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subprograms.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

namespace {

using K = AnalyzedExprKind;

Expectation expect_opt(std::optional<TypeId> t) {
    return Expectation{t};
}

// Declares a statement's label in the nearest process or subprogram region.
void declare_statement_label(Analyzer& a, const NodeRef& node) {
    auto token = syntax::statement_label(node);
    if (!token) return;
    std::optional<RegionId> r = a.region;
    while (r) {
        RegionKind k = a.db.regions[*r].kind;
        if (k == RegionKind::Block || k == RegionKind::Loop) {
            r = a.db.regions[*r].parent;
            continue;
        }
        if (k != RegionKind::Subprogram && k != RegionKind::Process) return;
        break;
    }
    if (!r) return;
    auto label = syntax::first_child(node);
    if (!label || label->kind() != NodeKind::Label) return;
    Span span = label_name_span(*label);
    declare_checked(a, *r, intern_identifier(a.db, node.token_text(*token)),
                    Decl{Symbol{}, LabelData{}, {}, {}}, span.start, span.end);
}

// ---------------------------------------------------------------------------------------------
// The read check

struct Unreadable {
    DeclId decl;
    const char* description;
    const char* help;
};

std::optional<Unreadable> unreadable_object(const Analyzer& a, DeclId d) {
    const ObjectData* o = a.db.decls[d].get_if<ObjectData>();
    if (!o) return std::nullopt;
    bool before_2008 = a.version < VhdlVersion::Vhdl2008;
    if (o->cls == ObjectClass::Signal) {
        if (o->interface == InterfaceKind::Port && o->mode == Mode::Linkage)
            return Unreadable{d, "a linkage port",
                              "a linkage port is only an actual of another linkage port"};
        if (o->interface == InterfaceKind::Parameter && o->mode == Mode::Out)
            return Unreadable{d, "an out signal parameter", nullptr};
        if (o->interface == InterfaceKind::Port && o->mode == Mode::Out && before_2008)
            return Unreadable{d, "an out port",
                              "read it in VHDL-2008 or later, or use mode buffer or inout"};
    }
    if (o->cls == ObjectClass::Variable && o->interface == InterfaceKind::Parameter &&
        o->mode == Mode::Out && before_2008)
        return Unreadable{d, "an out parameter (before VHDL-2008)", nullptr};
    return std::nullopt;
}

// The first unreadable object named in an expression, depth first in the order of its parts.
std::optional<Unreadable> find_unreadable(const Analyzer& a, ExprId root) {
    const ExprStore& store = a.db.exprs;
    SmallVec<ExprId, 32> work;
    work.push_back(root);
    SmallVec<ExprId, 8> parts;
    while (!work.empty()) {
        ExprId id = work.back();
        work.pop_back();
        if (!id.valid()) continue;
        const AnalyzedExpr& e = store[id];
        parts.clear();
        switch (e.kind) {
        case K::Name:
            if (auto u = unreadable_object(a, e.decl())) return u;
            break;
        case K::Call:
            for (ExprId arg : store.args(id))
                if (arg.valid()) parts.push_back(arg);
            break;
        case K::Index:
            parts.push_back(e.prefix());
            for (ExprId i : store.indexes(id)) parts.push_back(i);
            break;
        case K::Aggregate:
            for (const AggregateElement& el : store.elements(id)) parts.push_back(el.value);
            break;
        case K::Slice:
        case K::Field:
        case K::Deref:
            parts.push_back(e.prefix());
            break;
        case K::Qualified:
        case K::Convert:
            parts.push_back(e.operand());
            break;
        default:
            break;
        }
        for (uint32_t i = parts.size(); i-- > 0;) work.push_back(parts[i]);
    }
    return std::nullopt;
}

// A target is written, not read: only its index expressions and dereferenced prefixes are.
std::optional<Unreadable> find_unreadable_in_target(const Analyzer& a, ExprId target) {
    const ExprStore& store = a.db.exprs;
    for (uint32_t steps = 0; steps <= store.node_count(); ++steps) {
        const AnalyzedExpr& e = store[target];
        switch (e.kind) {
        case K::Field:
        case K::Slice:
            target = e.prefix();
            continue;
        case K::Index:
            for (ExprId i : store.indexes(target))
                if (auto u = find_unreadable(a, i)) return u;
            target = e.prefix();
            continue;
        case K::Deref:
            return find_unreadable(a, e.prefix());
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// `unfolded`: the statement was made from a conditional or selected assignment or return, whose
// nested statements have no node of their own and are examined with it.
std::optional<Unreadable> statement_reads_unreadable(const Analyzer& a, const SeqStmt& s,
                                                     bool unfolded) {
    auto first = [&](std::initializer_list<std::optional<ExprId>> exprs) -> std::optional<Unreadable> {
        for (const auto& e : exprs)
            if (e)
                if (auto u = find_unreadable(a, *e)) return u;
        return std::nullopt;
    };
    switch (s.kind()) {
    case SeqStmtKind::Assert: {
        const auto& x = *s.get_if<AssertStmt>();
        return first({x.condition, x.report});
    }
    case SeqStmtKind::Report:
        return first({s.get_if<ReportStmt>()->report});
    case SeqStmtKind::SignalAssign: {
        const auto& x = *s.get_if<SignalAssignStmt>();
        for (const WaveformElement& w : x.waveform)
            if (w.value)
                if (auto u = find_unreadable(a, *w.value)) return u;
        return find_unreadable_in_target(a, x.target);
    }
    case SeqStmtKind::VariableAssign: {
        const auto& x = *s.get_if<VariableAssignStmt>();
        if (auto u = find_unreadable(a, x.value)) return u;
        return find_unreadable_in_target(a, x.target);
    }
    case SeqStmtKind::Force:
        return first({s.get_if<ForceStmt>()->value});
    case SeqStmtKind::If: {
        const IfStmt& x = *s.get_if<IfStmt>();
        for (const IfArm& arm : x.arms) {
            if (auto u = find_unreadable(a, arm.condition)) return u;
            if (unfolded)
                for (const SeqStmt& n : arm.statements)
                    if (auto u = statement_reads_unreadable(a, n, false)) return u;
        }
        if (unfolded)
            for (const SeqStmt& n : x.otherwise)
                if (auto u = statement_reads_unreadable(a, n, false)) return u;
        return std::nullopt;
    }
    case SeqStmtKind::Case: {
        const CaseStmt& x = *s.get_if<CaseStmt>();
        if (auto u = find_unreadable(a, x.selector)) return u;
        if (unfolded)
            for (const CaseAlternative& alt : x.alternatives)
                for (const SeqStmt& n : alt.statements)
                    if (auto u = statement_reads_unreadable(a, n, false)) return u;
        return std::nullopt;
    }
    case SeqStmtKind::Loop: {
        const LoopScheme& scheme = s.get_if<LoopStmt>()->scheme;
        if (scheme.kind == LoopSchemeKind::While) return first({scheme.condition});
        return std::nullopt;
    }
    case SeqStmtKind::Next:
        return first({s.get_if<NextStmt>()->condition});
    case SeqStmtKind::Exit:
        return first({s.get_if<ExitStmt>()->condition});
    case SeqStmtKind::Return:
        return first({s.get_if<ReturnStmt>()->value});
    default:
        return std::nullopt;
    }
}

void read_check(Analyzer& a, const NodeRef& node, const SeqStmt& s) {
    NodeKind k = node.kind();
    bool unfolded = k != NodeKind::IfStmt && k != NodeKind::CaseStmt;
    auto u = statement_reads_unreadable(a, s, unfolded);
    if (!u) return;
    diag_at_node(a, node, Rule::WrongKind,
                 fmt::format("`{}` is {}: its value cannot be read", a.db.text(a.db.decls[u->decl].name),
                             u->description),
                 u->help ? std::optional<std::string>(u->help) : std::nullopt, "6.5.2");
}

// ---------------------------------------------------------------------------------------------
// Simple statements

// Whether every index and explicit slice bound of a signal name is globally static.
bool static_signal_name(const Analyzer& a, ExprId name) {
    const ExprStore& store = a.db.exprs;
    for (uint32_t steps = 0; steps <= store.node_count(); ++steps) {
        const AnalyzedExpr& e = store[name];
        switch (e.kind) {
        case K::Field:
            name = e.prefix();
            continue;
        case K::Slice: {
            const AnalyzedRange& r = store[e.range()];
            if (r.kind == RangeKind::Explicit &&
                (expr_not_static(a, r.left(), false) || expr_not_static(a, r.right(), false)))
                return false;
            name = e.prefix();
            continue;
        }
        case K::Index:
            for (ExprId i : store.indexes(name))
                if (expr_not_static(a, i, false)) return false;
            name = e.prefix();
            continue;
        default:
            return true;
        }
    }
    return true;
}

std::optional<SeqStmt> analyze_wait(Analyzer& a, const NodeRef& node, Span span) {
    if (!a.body_facts.wait) a.body_facts.wait = span;
    if (!a.subprogram_stack.empty() && a.subprogram_stack.back())
        diag_at_node(a, node, Rule::Misplaced, "a function cannot contain a wait statement",
                     std::nullopt, "10.2");
    else if (!a.subprogram_stack.empty() && in_protected_body(a.db, a.region))
        diag_at_node(a, node, Rule::Misplaced,
                     "a subprogram of a protected type body cannot contain a wait statement",
                     std::nullopt, "10.2");
    else if (a.sensitivity_process_depth && *a.sensitivity_process_depth == a.subprogram_stack.size())
        diag_at_node(a, node, Rule::Misplaced,
                     "a process with a sensitivity list cannot contain a wait statement",
                     std::nullopt, "11.3");
    WaitStmt w;
    TokenKind clause = TokenKind::Eof;
    for (const auto& [lead, part] : children_with_leading_token(node)) {
        if (part.kind() == NodeKind::Label) continue;
        if (lead != 255) {
            auto k = static_cast<TokenKind>(lead);
            if (k == TokenKind::KwOn || k == TokenKind::KwUntil || k == TokenKind::KwFor) clause = k;
        }
        if (clause == TokenKind::KwOn) {
            auto name = analyze_expr(a, part, Expectation{});
            if (!name) continue;
            check_sensitivity_element(a, part, *name);
            if (!static_signal_name(a, *name))
                diag_at_node(a, part, Rule::WrongKind,
                             "the signals a wait statement waits on are static signal names",
                             std::nullopt, "10.2");
            w.sensitivity.push_back(*name);
        } else if (clause == TokenKind::KwUntil) {
            w.condition = analyze_condition(a, part);
        } else if (clause == TokenKind::KwFor) {
            w.timeout = analyze_expr(a, part, expect_opt(a.db.standard_types.time));
        }
    }
    if (w.sensitivity.empty() && w.condition) {
        SignalSet set;
        collect_expr_signals(a, *w.condition, set);
        w.sensitivity = std::move(set.names);
    }
    return SeqStmt{std::move(w), span};
}

std::optional<SeqStmt> analyze_assertion(Analyzer& a, const NodeRef& node, Span span) {
    syntax::AssertionStmtView v(node);
    auto cond_node = v.condition();
    if (!cond_node) return std::nullopt;
    auto cond = analyze_condition(a, *cond_node);
    std::optional<ExprId> report, severity;
    if (auto r = v.report()) report = analyze_expr(a, *r, expect_opt(a.db.standard_types.string));
    if (auto s = v.severity())
        severity = analyze_expr(a, *s, expect_opt(a.db.standard_types.severity_level));
    if (!cond) return std::nullopt;
    return SeqStmt{AssertStmt{*cond, report, severity}, span};
}

std::optional<SeqStmt> analyze_report(Analyzer& a, const NodeRef& node, Span span) {
    syntax::ReportStmtView v(node);
    std::optional<ExprId> report, severity;
    if (auto r = v.message()) report = analyze_expr(a, *r, expect_opt(a.db.standard_types.string));
    if (auto s = v.severity())
        severity = analyze_expr(a, *s, expect_opt(a.db.standard_types.severity_level));
    if (!report) return std::nullopt;
    return SeqStmt{ReportStmt{*report, severity}, span};
}

std::optional<SeqStmt> analyze_block(Analyzer& a, const NodeRef& node, Span span) {
    RegionId region = new_region(a.db, RegionKind::Block, a.region);
    return with_region(a, region, [&] {
        BlockStmt b;
        b.declarations = analyze_declarative_part(a, node);
        b.statements = analyze_sequential_statements(a, node);
        return SeqStmt{std::move(b), span};
    });
}

std::optional<SeqStmt> dispatch(Analyzer& a, const NodeRef& node, Span span) {
    switch (node.kind()) {
    case NodeKind::BlockStmt:
        return analyze_block(a, node, span);
    case NodeKind::ProcedureCallStmt:
        return analyze_procedure_call(a, node);
    case NodeKind::WaitStmt:
        return analyze_wait(a, node, span);
    case NodeKind::AssertionStmt:
        return analyze_assertion(a, node, span);
    case NodeKind::ReportStmt:
        return analyze_report(a, node, span);
    case NodeKind::SignalAssignmentStmt:
        return analyze_signal_assignment(a, node, span);
    case NodeKind::SelectedAssignmentStmt:
        return analyze_selected_assignment(a, node, span);
    case NodeKind::VariableAssignmentStmt:
        return analyze_variable_assignment(a, node, span);
    case NodeKind::IfStmt:
        return analyze_if_statement(a, node, span);
    case NodeKind::CaseStmt:
        return analyze_case_statement(a, node, span);
    case NodeKind::LoopStmt:
        return analyze_loop_statement(a, node, span);
    case NodeKind::NextStmt:
    case NodeKind::ExitStmt:
        return analyze_next_exit(a, node, span);
    case NodeKind::ReturnStmt:
        return analyze_return_statement(a, node, span);
    case NodeKind::NullStmt:
        return SeqStmt{NullStmt{}, span};
    default:
        return std::nullopt;
    }
}

}  // namespace

bool is_sequential_statement_kind(NodeKind kind) {
    switch (kind) {
    case NodeKind::BlockStmt:
    case NodeKind::ProcedureCallStmt:
    case NodeKind::WaitStmt:
    case NodeKind::AssertionStmt:
    case NodeKind::ReportStmt:
    case NodeKind::SignalAssignmentStmt:
    case NodeKind::SelectedAssignmentStmt:
    case NodeKind::VariableAssignmentStmt:
    case NodeKind::IfStmt:
    case NodeKind::CaseStmt:
    case NodeKind::LoopStmt:
    case NodeKind::NextStmt:
    case NodeKind::ExitStmt:
    case NodeKind::ReturnStmt:
    case NodeKind::NullStmt:
        return true;
    default:
        return false;
    }
}

bool is_unaffected(const NodeRef& node) {
    return node.kind() == NodeKind::Literal && has_own_token(node, TokenKind::KwUnaffected);
}

std::optional<SeqStmt> analyze_sequential_statement(Analyzer& a, const NodeRef& node) {
    if (!is_sequential_statement_kind(node.kind())) return std::nullopt;
    Span span = node_span(node.tree(), node.index());
    DepthGuard guard(a.depth_budget);
    if (!guard) {
        a.diagnostics.emplace_back(a.file, nested_too_deeply(span));
        a.depth_budget.reset_exceeded();
        return std::nullopt;
    }
    declare_statement_label(a, node);
    std::optional<SeqStmt> s = dispatch(a, node, span);
    if (s) read_check(a, node, *s);
    return s;
}

std::vector<SeqStmt> analyze_sequential_statements(Analyzer& a, const NodeRef& node) {
    std::vector<SeqStmt> out;
    for (NodeRef child : node.children())
        if (is_sequential_statement_kind(child.kind()))
            if (auto s = analyze_sequential_statement(a, child)) out.push_back(std::move(*s));
    return out;
}

std::vector<SeqStmt> collect_statements(Analyzer& a, std::span<const NodeRef> nodes) {
    std::vector<SeqStmt> out;
    for (const NodeRef& child : nodes)
        if (is_sequential_statement_kind(child.kind()))
            if (auto s = analyze_sequential_statement(a, child)) out.push_back(std::move(*s));
    return out;
}

}  // namespace vexa::sema
