// Signal, variable and selected assignment statements; conditional and selected forms unfold
// into If and Case records.

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/sequential.h"
#include "vhdl-sema/analyze/sequential_internal.h"
#include "vhdl-sema/analyze/targets.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

std::optional<TokenKind> leading(uint8_t byte) {
    if (byte == 255) return std::nullopt;
    return static_cast<TokenKind>(byte);
}

bool is_aggregate_target(const NodeRef& target) {
    return target.kind() == NodeKind::Aggregate || target.kind() == NodeKind::ParenExpr;
}

// The one array or record type among a value's candidates.
std::optional<TypeId> composite_candidate(Analyzer& a, const NodeRef& value) {
    TypeCandidates c = expr_type_candidates(a, value);
    if (c.kind != CandidateKind::Types) return std::nullopt;
    std::optional<TypeId> found;
    for (TypeId t : c.types) {
        TypeKind k = base_kind(a.db, t);
        if (k != TypeKind::Array && k != TypeKind::Record) continue;
        if (found) return std::nullopt;
        found = t;
    }
    return found;
}

// An aggregate target analysed with the type taken from the value.
std::optional<ExprId> analyze_typed_aggregate_target(Analyzer& a, const NodeRef& target, TypeId type,
                                                     bool is_variable) {
    if (target.kind() == NodeKind::ParenExpr)
        return analyze_assignment_target(a, target, is_variable);
    auto e = analyze_expr(a, target, Expectation{type});
    if (!e) return std::nullopt;
    if (!analyze_aggregate_target(a, target, *e, is_variable)) return std::nullopt;
    return e;
}

void report_aggregate_type_unknown(Analyzer& a, const NodeRef& target, const char* help) {
    diag_at_node(a, target, Rule::TypeFromContext,
                 "the type of an aggregate target must be known from the value assigned", help,
                 "10.5.2.1");
}

// The delay mechanism of a DelayMechanism node, updating the reject limit.
bool apply_delay_mechanism(Analyzer& a, const NodeRef& part, DelayMechanism& mechanism,
                           std::optional<ExprId>& reject) {
    if (has_own_token(part, TokenKind::KwTransport)) {
        mechanism = DelayMechanism::Transport;
        return true;
    }
    if (has_own_token(part, TokenKind::KwReject)) {
        auto limit_node = syntax::first_child(part);
        if (!limit_node) return false;
        auto limit = analyze_expr(a, *limit_node, Expectation{a.db.standard_types.time});
        if (!limit) return false;
        reject = *limit;
        mechanism = DelayMechanism::RejectInertial;
    }
    return true;
}

// The value of the first element of a waveform node.
std::optional<NodeRef> first_waveform_value(const NodeRef& waveform) {
    if (waveform.kind() != NodeKind::Waveform) return waveform;
    auto element = first_child_of_kind(waveform, NodeKind::WaveformElement);
    if (!element) return std::nullopt;
    return syntax::WaveformElementView(*element).value();
}

std::optional<std::vector<SeqStmt>> analyze_variable_assignment_value(ExprId target, Span span,
                                                                      Analyzer& a,
                                                                      const NodeRef& value) {
    std::vector<SeqStmt> out;
    if (is_unaffected(value)) {
        if (a.version >= VhdlVersion::Vhdl2019) return out;
        diag_at_node(a, value, Rule::Unsupported,
                     "`unaffected` in a variable assignment needs VHDL-2019",
                     "use an if statement, or analyze as VHDL-2019", "10.6.2.1");
        return std::nullopt;
    }
    TypeId type = a.db.exprs[target].ty;
    auto v = analyze_expr(a, value, Expectation{type});
    if (!v) return std::nullopt;
    // Each value of a conditional form is checked like a plain value.
    check_value_length(a, value, type, *v);
    out.push_back(SeqStmt{VariableAssignStmt{target, *v}, span});
    return out;
}

// The statement parts after the label (children that are not the label).
std::vector<std::pair<uint8_t, NodeRef>> statement_parts(const NodeRef& node) {
    std::vector<std::pair<uint8_t, NodeRef>> parts;
    for (auto& p : children_with_leading_token(node))
        if (p.second.kind() != NodeKind::Label) parts.push_back(p);
    return parts;
}

}  // namespace

std::optional<SeqStmt> analyze_signal_assignment(Analyzer& a, const NodeRef& node, Span span) {
    syntax::SignalAssignmentStmtView view(node);
    auto parts = statement_parts(node);
    if (parts.empty()) return std::nullopt;
    NodeRef target_node = parts[0].second;
    std::optional<TokenKind> force = view.force_keyword();
    if (force && is_aggregate_target(target_node)) {
        diag_at_node(a, target_node, Rule::AssignmentTarget,
                     "the target of a force or a release is a name, not an aggregate",
                     "force or release each signal on its own", "10.5.2.1");
        return std::nullopt;
    }
    std::optional<ExprId> target;
    if (is_aggregate_target(target_node)) {
        std::optional<TypeId> type;
        for (size_t i = 1; i < parts.size(); ++i)
            if (parts[i].second.kind() == NodeKind::Waveform) {
                if (auto v = first_waveform_value(parts[i].second)) type = composite_candidate(a, *v);
                break;
            }
        if (!type) {
            report_aggregate_type_unknown(a, target_node, "qualify the value with its type: `t'(...)`");
            return std::nullopt;
        }
        target = analyze_typed_aggregate_target(a, target_node, *type, false);
    } else {
        target = analyze_assignment_target(a, target_node, false);
    }
    if (!target) return std::nullopt;
    TypeId target_type = a.db.exprs[*target].ty;
    if (force == TokenKind::KwRelease) return SeqStmt{ForceStmt{*target, std::nullopt}, span};
    if (force == TokenKind::KwForce) {
        if (parts.size() < 2) return std::nullopt;
        auto v = analyze_expr(a, parts[1].second, Expectation{target_type});
        if (!v) return std::nullopt;
        return SeqStmt{ForceStmt{*target, *v}, span};
    }
    struct Conditional {
        Waveform waveform;
        std::optional<ExprId> condition;
    };
    std::vector<Conditional> waveforms;
    DelayMechanism mechanism = DelayMechanism::Inertial;
    std::optional<ExprId> reject;
    // Every waveform and condition is analysed, for its errors, after one of them failed.
    bool failed = false;
    for (size_t i = 1; i < parts.size(); ++i) {
        const NodeRef& part = parts[i].second;
        if (part.kind() == NodeKind::DelayMechanism) {
            if (!apply_delay_mechanism(a, part, mechanism, reject)) return std::nullopt;
        } else if (part.kind() == NodeKind::Waveform) {
            auto w = analyze_waveform(a, part, target_type);
            if (!w) {
                failed = true;
                waveforms.push_back(Conditional{{}, std::nullopt});
                continue;
            }
            analyze_null_waveform(a, node, *target, *w);
            waveforms.push_back(Conditional{std::move(*w), std::nullopt});
        } else if (leading(parts[i].first) == TokenKind::KwWhen && !waveforms.empty()) {
            waveforms.back().condition = analyze_condition(a, part);
            failed |= !waveforms.back().condition;
        }
    }
    if (failed || waveforms.empty()) return std::nullopt;
    if (waveforms.size() == 1 && !waveforms[0].condition)
        return SeqStmt{SignalAssignStmt{*target, mechanism, reject, std::move(waveforms[0].waveform)},
                       span};
    IfStmt result;
    for (Conditional& c : waveforms) {
        SeqStmt assign{SignalAssignStmt{*target, mechanism, reject, std::move(c.waveform)}, span};
        if (c.condition) {
            std::vector<SeqStmt> body;
            body.push_back(std::move(assign));
            result.arms.push_back(IfArm{*c.condition, std::move(body)});
        } else {
            result.otherwise.push_back(std::move(assign));
        }
    }
    return SeqStmt{std::move(result), span};
}

std::optional<SeqStmt> analyze_variable_assignment(Analyzer& a, const NodeRef& node, Span span) {
    syntax::VariableAssignmentStmtView view(node);
    auto target_node = view.target();
    auto value_node = view.value();
    if (!target_node || !value_node) return std::nullopt;
    if (is_aggregate_target(*target_node)) {
        std::optional<TypeId> type = composite_candidate(a, *value_node);
        auto value = analyze_expr(a, *value_node, Expectation{type});
        if (!value) return std::nullopt;
        auto target =
            analyze_typed_aggregate_target(a, *target_node, a.db.exprs[*value].ty, true);
        if (!target) return std::nullopt;
        return SeqStmt{VariableAssignStmt{*target, *value}, span};
    }
    auto target = analyze_assignment_target(a, *target_node, true);
    if (!target) return std::nullopt;
    TypeId target_type = a.db.exprs[*target].ty;
    if (base_kind(a.db, target_type) == TypeKind::Protected) {
        diag_at_node(a, node, Rule::TypeMismatch,
                     fmt::format("a variable of protected type {} cannot be assigned",
                                 type_display_name(a.db, target_type)),
                     "call its methods to change its state", "5.6.1");
        return std::nullopt;
    }
    if (value_node->kind() != NodeKind::ConditionalExpr) {
        auto value = analyze_expr(a, *value_node, Expectation{target_type});
        if (!value) return std::nullopt;
        check_value_length(a, *value_node, target_type, *value);
        return SeqStmt{VariableAssignStmt{*target, *value}, span};
    }
    IfStmt result;
    std::vector<NodeRef> parts = collect_children(*value_node);
    for (size_t i = 0; i < parts.size(); i += 2) {
        auto stmts = analyze_variable_assignment_value(*target, span, a, parts[i]);
        if (!stmts) return std::nullopt;
        if (i + 1 >= parts.size()) {
            result.otherwise = std::move(*stmts);
            break;
        }
        auto cond = analyze_condition(a, parts[i + 1]);
        if (!cond) return std::nullopt;
        result.arms.push_back(IfArm{*cond, std::move(*stmts)});
    }
    return SeqStmt{std::move(result), span};
}

std::optional<SeqStmt> analyze_selected_assignment(Analyzer& a, const NodeRef& node, Span span) {
    auto parts = statement_parts(node);
    if (parts.size() < 2) return std::nullopt;
    bool matching = has_own_token_eq(node, TokenKind::Question);
    bool is_variable = has_own_token_eq(node, TokenKind::VarAssign);
    bool is_force = has_own_token(node, TokenKind::KwForce);
    const NodeRef& selector_node = parts[0].second;
    const NodeRef& target_node = parts[1].second;
    auto selector = analyze_expr(a, selector_node, Expectation{});
    if (!selector) return std::nullopt;
    std::optional<ExprId> target;
    if (is_aggregate_target(target_node)) {
        std::optional<TypeId> type;
        for (size_t i = 2; i < parts.size() && !type; ++i) {
            const NodeRef& p = parts[i].second;
            if (p.kind() == NodeKind::Choices || p.kind() == NodeKind::DelayMechanism) continue;
            if (p.kind() == NodeKind::Waveform) {
                for (NodeRef el : p.children())
                    if (el.kind() == NodeKind::WaveformElement)
                        if (auto v = syntax::WaveformElementView(el).value())
                            if ((type = composite_candidate(a, *v))) break;
            } else {
                type = composite_candidate(a, p);
            }
        }
        if (!type) {
            report_aggregate_type_unknown(a, target_node, "qualify a value with its type: `t'(...)`");
            return std::nullopt;
        }
        target = analyze_typed_aggregate_target(a, target_node, *type, is_variable);
    } else {
        target = analyze_assignment_target(a, target_node, is_variable);
    }
    if (!target) return std::nullopt;
    TypeId target_type = a.db.exprs[*target].ty;
    TypeId selector_type = a.db.exprs[*selector].ty;

    CaseStmt result;
    result.selector = *selector;
    result.matching = matching;
    std::optional<SeqStmt> pending;
    DelayMechanism mechanism = DelayMechanism::Inertial;
    std::optional<ExprId> reject;
    auto pending_value = [&](const NodeRef& value) -> bool {
        auto v = analyze_expr(a, value, Expectation{target_type});
        if (!v) return false;
        if (is_force)
            pending = SeqStmt{ForceStmt{*target, *v}, span};
        else
            pending = SeqStmt{VariableAssignStmt{*target, *v}, span};
        return true;
    };
    for (size_t i = 2; i < parts.size(); ++i) {
        const NodeRef& part = parts[i].second;
        switch (part.kind()) {
        case NodeKind::DelayMechanism:
            if (!apply_delay_mechanism(a, part, mechanism, reject)) return std::nullopt;
            break;
        case NodeKind::Waveform:
            if (is_force) {
                auto v = first_waveform_value(part);
                if (!v || !pending_value(*v)) return std::nullopt;
            } else if (is_variable) {
                if (!pending_value(part)) return std::nullopt;
            } else {
                auto w = analyze_waveform(a, part, target_type);
                if (!w) return std::nullopt;
                analyze_null_waveform(a, node, *target, *w);
                pending = SeqStmt{SignalAssignStmt{*target, mechanism, reject, std::move(*w)}, span};
            }
            break;
        case NodeKind::Choices: {
            auto choices = analyze_choices(a, part, selector_type);
            if (!choices) return std::nullopt;
            CaseAlternative alt;
            alt.choices = std::move(*choices);
            if (pending) alt.statements.push_back(std::move(*pending));
            pending.reset();
            result.alternatives.push_back(std::move(alt));
            break;
        }
        default:
            if ((is_force || is_variable) && !pending_value(part)) return std::nullopt;
            break;
        }
    }
    if (!matching) {
        if (!is_case_selector_type(a.db, selector_type)) {
            diag_at_node(a, selector_node, Rule::TypeMismatch,
                         fmt::format("a selected assignment's expression is of a discrete type or a "
                                     "one-dimensional character array type, not {}",
                                     type_display_name(a.db, selector_type)),
                         std::nullopt, "10.5.4");
            return std::nullopt;
        }
        check_case_choices(a, node, *selector, result.alternatives);
    }
    return SeqStmt{std::move(result), span};
}

}  // namespace vexa::sema
