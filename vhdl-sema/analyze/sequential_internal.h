#pragma once
// The branches of the sequential statement dispatch, shared by its modules.

#include <optional>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sema {

std::optional<SeqStmt> analyze_if_statement(Analyzer& a, const NodeRef& node, Span span);
std::optional<SeqStmt> analyze_loop_statement(Analyzer& a, const NodeRef& node, Span span);
std::optional<SeqStmt> analyze_next_exit(Analyzer& a, const NodeRef& node, Span span);
std::optional<SeqStmt> analyze_return_statement(Analyzer& a, const NodeRef& node, Span span);
std::optional<SeqStmt> analyze_signal_assignment(Analyzer& a, const NodeRef& node, Span span);
std::optional<SeqStmt> analyze_variable_assignment(Analyzer& a, const NodeRef& node, Span span);
std::optional<SeqStmt> analyze_selected_assignment(Analyzer& a, const NodeRef& node, Span span);
std::optional<SeqStmt> analyze_case_statement(Analyzer& a, const NodeRef& node, Span span);

// Whether a value node is the word `unaffected`.
bool is_unaffected(const NodeRef& node);

}  // namespace vexa::sema
