#pragma once
// Diagnostics at syntax nodes: the one way analysis reports.

#include <optional>
#include <string>
#include <string_view>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

using syntax::Rule;

// The byte range of a node: first byte of its first token to the end of its last; an empty span
// at the start for a node without tokens (the end of the last token past the end of the file).
Span node_span(const syntax::SyntaxTree& tree, uint32_t node);

// Appends a diagnostic at the node with the rule's default level.
void diag_at_node(Analyzer& a, const syntax::SyntaxTree& tree, uint32_t node, Rule rule,
                  std::string message, std::optional<std::string> help, const char* lrm);
inline void diag_at_node(Analyzer& a, const NodeRef& node, Rule rule, std::string message,
                         std::optional<std::string> help, const char* lrm) {
    diag_at_node(a, node.tree(), node.index(), rule, std::move(message), std::move(help), lrm);
}
void diag_at_node_str(Analyzer& a, const syntax::SyntaxTree& tree, uint32_t node, Rule rule,
                      std::string_view message, std::optional<std::string> help,
                      const char* lrm);
// Appends a diagnostic at a given span.
void diag_at_span(Analyzer& a, Span span, Rule rule, std::string message,
                  std::optional<std::string> help, const char* lrm);
// A type error of a PSL directive property: level error, rule `type-mismatch`, section 11.5.
void psl_type_error_at(Analyzer& a, uint32_t start, uint32_t end, std::string_view message,
                       std::optional<std::string> help);

// The diagnostics collected since `mark` are dropped (a quiet trial of a resolution).
inline size_t diag_mark(const Analyzer& a) { return a.diagnostics.size(); }
inline void diag_cut_back(Analyzer& a, size_t mark) {
    if (a.diagnostics.size() > mark) a.diagnostics.resize(mark);
}

}  // namespace vexa::sema
