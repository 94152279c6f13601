#pragma once
// Sequential statements: the statement parts of processes, subprogram bodies, the arms of if
// and case statements, loop bodies and sequential blocks become `SeqStmt` lists.

#include <optional>
#include <span>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sema {

// Whether a node kind is one of the sequential statement kinds.
bool is_sequential_statement_kind(syntax::NodeKind kind);

// One statement; none when the node is not a statement or the statement was dropped after a
// diagnostic. The span is the whole node's, label included.
std::optional<SeqStmt> analyze_sequential_statement(Analyzer& a, const NodeRef& node);
// The statement children of `node`, in order; other children are skipped.
std::vector<SeqStmt> analyze_sequential_statements(Analyzer& a, const NodeRef& node);
// The same over nodes the caller gathered.
std::vector<SeqStmt> collect_statements(Analyzer& a, std::span<const NodeRef> nodes);

// A procedure call statement (also the one statement of a concurrent procedure call).
std::optional<SeqStmt> analyze_procedure_call(Analyzer& a, const NodeRef& node);

// The analysed choices of one choice list against the selector's type; none when one failed.
std::optional<std::vector<Choice>> analyze_choices(Analyzer& a, const NodeRef& choices,
                                                   TypeId selector_type);
// The checks of a case statement's choices as a whole (placement of `others`, locally static
// choices, lengths, duplicates, the selector's subtype, coverage); at most one diagnostic.
void check_case_choices(Analyzer& a, const NodeRef& at, ExprId selector,
                        std::span<const CaseAlternative> alternatives);
// The selector rule of case statements and selected assignments: a discrete type or a
// one-dimensional array of an enumeration type.
bool is_case_selector_type(const Db& db, TypeId t);

}  // namespace vexa::sema
