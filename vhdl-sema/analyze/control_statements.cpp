// If, loop, next, exit and return statements.

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/sequential.h"
#include "vhdl-sema/analyze/sequential_internal.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

std::optional<TokenKind> leading(uint8_t byte) {
    if (byte == 255) return std::nullopt;
    return static_cast<TokenKind>(byte);
}

// One value of a conditional return: `unaffected` gives nothing, a value a Return.
std::optional<std::vector<SeqStmt>> analyze_value_or_unaffected(Expectation expected, Analyzer& a,
                                                                const NodeRef& value) {
    std::vector<SeqStmt> out;
    if (is_unaffected(value)) return out;
    auto e = analyze_expr(a, value, expected);
    if (!e) return std::nullopt;
    out.push_back(SeqStmt{ReturnStmt{*e}, node_span(value.tree(), value.index())});
    return out;
}

}  // namespace

std::optional<SeqStmt> analyze_if_statement(Analyzer& a, const NodeRef& node, Span span) {
    IfStmt result;
    std::optional<NodeRef> condition;
    std::vector<NodeRef> collected;
    std::vector<NodeRef> otherwise;
    bool in_else = false;
    auto close_arm = [&] {
        if (!condition) return;
        auto c = analyze_condition(a, *condition);
        // The arm's statements are analysed even when the condition failed, for their errors.
        auto statements = collect_statements(a, collected);
        if (c) result.arms.push_back(IfArm{*c, std::move(statements)});
        condition.reset();
        collected.clear();
    };
    for (const auto& [lead, part] : children_with_leading_token(node)) {
        if (part.kind() == NodeKind::Label) continue;
        std::optional<TokenKind> k = leading(lead);
        bool statement = is_sequential_statement_kind(part.kind());
        if (!statement && !in_else && (k == TokenKind::KwIf || k == TokenKind::KwElsif)) {
            close_arm();
            condition = part;
            continue;
        }
        if (k == TokenKind::KwElse && !in_else) {
            close_arm();
            in_else = true;
        }
        (in_else ? otherwise : collected).push_back(part);
    }
    if (in_else)
        result.otherwise = collect_statements(a, otherwise);
    else
        close_arm();
    return SeqStmt{std::move(result), span};
}

std::optional<SeqStmt> analyze_loop_statement(Analyzer& a, const NodeRef& node, Span span) {
    Db& db = a.db;
    std::optional<Symbol> label;
    std::optional<NodeRef> label_node;
    if (auto t = syntax::statement_label(node)) {
        label = intern_identifier(db, node.token_text(*t));
        label_node = syntax::first_child(node);
    }
    RegionId region = new_region(db, RegionKind::Loop, a.region);
    if (label && label_node) {
        Span ls = label_name_span(*label_node);
        DeclId d = declare_checked(a, region, *label, Decl{Symbol{}, LabelData{}, {}, {}}, ls.start,
                                   ls.end);
        db.label_regions.insert_or_assign(d, region);
    }
    return with_region(a, region, [&]() -> std::optional<SeqStmt> {
        LoopScheme scheme;
        if (auto scheme_node = syntax::LoopStmtView(node).scheme()) {
            syntax::IterationSchemeView sv(*scheme_node);
            if (sv.is_while()) {
                auto cond_node = sv.condition();
                if (!cond_node) return std::nullopt;
                auto cond = analyze_condition(a, *cond_node);
                if (!cond) return std::nullopt;
                scheme.kind = LoopSchemeKind::While;
                scheme.condition = *cond;
            } else {
                auto param = sv.parameter_token();
                auto range_node = sv.range();
                if (!param || !range_node) return std::nullopt;
                auto range = analyze_range(a, *range_node, std::nullopt);
                if (!range) return std::nullopt;
                TypeId t = db.exprs[*range].ty;
                if (!t.valid() || !is_discrete_type(db, t)) {
                    diag_at_node(a, *scheme_node, Rule::TypeMismatch,
                                 "a loop parameter's range is discrete", std::nullopt, "10.10");
                    return std::nullopt;
                }
                const syntax::Token& tok = node.tree().tokens[*param];
                DeclId p = declare_checked(
                    a, region, intern_identifier(db, scheme_node->token_text(*param)),
                    Decl{Symbol{}, LoopParameterData{t}, {}, {}}, tok.start, tok.end);
                scheme.kind = LoopSchemeKind::For;
                scheme.parameter = p;
                scheme.range = *range;
            }
        }
        uint32_t id = a.loop_counter++;
        a.loop_stack.push_back(LoopEntry{label, id});
        std::vector<SeqStmt> body = analyze_sequential_statements(a, node);
        a.loop_stack.pop_back();
        return SeqStmt{LoopStmt{id, scheme, std::move(body)}, span};
    });
}

std::optional<SeqStmt> analyze_next_exit(Analyzer& a, const NodeRef& node, Span span) {
    bool is_exit = node.kind() == NodeKind::ExitStmt;
    syntax::NextExitStmtView v(node);
    const LoopEntry* found = nullptr;
    if (auto t = v.loop_label_token()) {
        Symbol name = intern_identifier(a.db, node.token_text(*t));
        for (size_t i = a.loop_stack.size(); i-- > 0;)
            if (a.loop_stack[i].label == name) {
                found = &a.loop_stack[i];
                break;
            }
    } else if (!a.loop_stack.empty()) {
        found = &a.loop_stack.back();
    }
    if (!found) {
        diag_at_node(a, node, Rule::Misplaced,
                     fmt::format("`{}` outside a loop, or the named loop does not enclose it",
                                 is_exit ? "exit" : "next"),
                     std::nullopt, "10.11");
        return std::nullopt;
    }
    uint32_t id = found->loop_id;
    std::optional<ExprId> condition;
    if (auto c = v.condition()) condition = analyze_condition(a, *c);
    if (is_exit) return SeqStmt{ExitStmt{id, condition}, span};
    return SeqStmt{NextStmt{id, condition}, span};
}

std::optional<SeqStmt> analyze_return_statement(Analyzer& a, const NodeRef& node, Span span) {
    if (a.subprogram_stack.empty()) {
        diag_at_node(a, node, Rule::Misplaced, "a return statement is only in a subprogram",
                     std::nullopt, "10.13");
        return std::nullopt;
    }
    Expectation boolean{a.db.standard_types.boolean};
    syntax::ReturnStmtView v(node);
    if (auto cond_node = v.condition()) {
        if (a.subprogram_stack.back() && !v.value()) {
            diag_at_node(a, node, Rule::TypeMismatch,
                         "a return statement in a function has an expression", std::nullopt,
                         "10.13");
            return std::nullopt;
        }
        auto cond = analyze_expr(a, *cond_node, boolean);
        if (!cond) return std::nullopt;
        IfStmt result;
        std::vector<SeqStmt> body;
        body.push_back(SeqStmt{ReturnStmt{}, span});
        result.arms.push_back(IfArm{*cond, std::move(body)});
        return SeqStmt{std::move(result), span};
    }
    std::optional<TypeId> return_type = a.subprogram_stack.back();
    auto value = v.value();
    if (!return_type) {
        if (!value) return SeqStmt{ReturnStmt{}, span};
        diag_at_node(a, node, Rule::TypeMismatch,
                     "a return statement in a procedure has no expression", std::nullopt, "10.13");
        return std::nullopt;
    }
    if (!value) {
        diag_at_node(a, node, Rule::TypeMismatch, "a return statement in a function has an expression",
                     std::nullopt, "10.13");
        return std::nullopt;
    }
    Expectation expected{*return_type};
    if (value->kind() != NodeKind::ConditionalExpr) {
        auto e = analyze_expr(a, *value, expected);
        if (!e) return std::nullopt;
        return SeqStmt{ReturnStmt{*e}, span};
    }
    IfStmt result;
    std::vector<NodeRef> parts = collect_children(*value);
    for (size_t i = 0; i < parts.size(); i += 2) {
        auto stmts = analyze_value_or_unaffected(expected, a, parts[i]);
        if (!stmts) return std::nullopt;
        if (i + 1 >= parts.size()) {
            result.otherwise = std::move(*stmts);
            break;
        }
        auto cond = analyze_expr(a, parts[i + 1], boolean);
        if (!cond) return std::nullopt;
        result.arms.push_back(IfArm{*cond, std::move(*stmts)});
    }
    return SeqStmt{std::move(result), span};
}

}  // namespace vexa::sema
