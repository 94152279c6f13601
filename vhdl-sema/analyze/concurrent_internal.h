#pragma once
// Shared steps of the concurrent statement analyses (not for other modules).

#include <optional>
#include <string>

#include "vhdl-sema/analyze/concurrent.h"

namespace vexa::sema {

// The statement's label: its symbol, its text and the label node; none without one.
struct StatementLabel {
    Symbol symbol;
    std::string text;
    NodeRef node;
};
std::optional<StatementLabel> statement_label_of(Analyzer& a, const NodeRef& stmt);

// A new region with the current region as parent.
RegionId open_statement_region(Analyzer& a, RegionKind kind);
// Links the Label declared for `label` directly in the current region to `region`.
void link_label_region(Analyzer& a, const std::optional<StatementLabel>& label, RegionId region);

// The labelled form `label : name [(...)];` that names a procedure (or a protected method).
bool instantiation_names_procedure(Analyzer& a, const NodeRef& stmt);

std::optional<ConcStmt> analyze_process_statement(Analyzer& a, const NodeRef& stmt);
// The equivalent process of a concurrent signal assignment, assertion or procedure call.
std::optional<ConcStmt> analyze_equivalent_process(Analyzer& a, const NodeRef& stmt);
// `label : proc(...)`: a labelled concurrent procedure call.
std::optional<ConcStmt> analyze_labelled_procedure_call(Analyzer& a, const NodeRef& stmt);
std::optional<ConcStmt> analyze_block_statement(Analyzer& a, const NodeRef& stmt);
std::optional<ConcStmt> analyze_instantiation(Analyzer& a, const NodeRef& stmt);
std::optional<ConcStmt> analyze_for_generate(Analyzer& a, const NodeRef& stmt);
std::optional<ConcStmt> analyze_if_generate(Analyzer& a, const NodeRef& stmt);
std::optional<ConcStmt> analyze_case_generate(Analyzer& a, const NodeRef& stmt);

// The span of the first statement of the process's body that makes it not passive (the
// assignment or call itself, inside compound statements); none for a passive process.
std::optional<Span> process_not_passive(const Db& db, const ConcProcess& process);

// Statement-like children of a body node: concurrent statements and PSL items.
bool is_statement_like(syntax::NodeKind kind);

}  // namespace vexa::sema
