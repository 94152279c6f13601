#include "vhdl-sema/analyze/diagnostics.h"

namespace vexa::sema {

Span node_span(const syntax::SyntaxTree& tree, uint32_t node) {
    const syntax::SyntaxNode& n = tree.node(node);
    Span s{0, 0};
    if (n.first_token < tree.tokens.size())
        s.start = tree.tokens[n.first_token].start;
    else if (!tree.tokens.empty())
        s.start = tree.tokens.back().end;
    s.end = s.start;
    if (n.token_end > n.first_token && n.token_end - 1 < tree.tokens.size())
        s.end = tree.tokens[n.token_end - 1].end;
    return s;
}

void diag_at_span(Analyzer& a, Span span, Rule rule, std::string message,
                  std::optional<std::string> help, const char* lrm) {
    Diagnostic d;
    d.message = std::move(message);
    d.help = std::move(help);
    d.span = span;
    d.lrm = lrm;
    d.level = syntax::rule_info(rule).level;
    d.rule = rule;
    a.diagnostics.emplace_back(a.file, std::move(d));
}

void diag_at_node(Analyzer& a, const syntax::SyntaxTree& tree, uint32_t node, Rule rule,
                  std::string message, std::optional<std::string> help, const char* lrm) {
    diag_at_span(a, node_span(tree, node), rule, std::move(message), std::move(help), lrm);
}

void diag_at_node_str(Analyzer& a, const syntax::SyntaxTree& tree, uint32_t node, Rule rule,
                      std::string_view message, std::optional<std::string> help,
                      const char* lrm) {
    diag_at_node(a, tree, node, rule, std::string(message), std::move(help), lrm);
}

void psl_type_error_at(Analyzer& a, uint32_t start, uint32_t end, std::string_view message,
                       std::optional<std::string> help) {
    Diagnostic d;
    d.message = std::string(message);
    d.help = std::move(help);
    d.span = Span{start, end};
    d.lrm = "11.5";
    d.level = syntax::DiagLevel::Error;
    d.rule = Rule::TypeMismatch;
    a.diagnostics.emplace_back(a.file, std::move(d));
}

}  // namespace vexa::sema
