#pragma once
// Sensitivity sets and the signals that expressions and statements read.

#include <cstdint>
#include <span>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

struct SeqStmt;
struct StmtBody;

// An ordered set of signal names (expressions of the store). Simple names are added once per
// declaration; other names are appended every time.
struct SignalSet {
    std::vector<ExprId> names;
    HashSet<DeclId> simple;  // declarations of the simple names in `names`

    void add_simple(ExprId name, DeclId decl) {
        if (simple.insert(decl).second) names.push_back(name);
    }
    void add(ExprId name) { names.push_back(name); }
};

void collect_expr_signals(Analyzer& a, ExprId expr, SignalSet& set);
// Signals read by the index expressions and slice bounds of an assignment target.
void collect_target_signals(Analyzer& a, ExprId target, SignalSet& set);
// Signals read by the statement of an equivalent process (assertion, signal assignment, if,
// case, procedure call); other kinds add nothing.
void collect_equivalent_signals(Analyzer& a, const SeqStmt& stmt, SignalSet& set);
// Signals read by any sequential statement, nested statements included.
void collect_stmt_signals(Analyzer& a, const SeqStmt& stmt, SignalSet& set);
// Signals read by each statement of a body, in order.
void collect_body_signals(Analyzer& a, const StmtBody& body, SignalSet& set);
// Signals read in the bodies of the subprograms among `decls` and of the subprograms they
// declare (parameters left out), to a nesting depth of 16.
void collect_subprogram_signals(Analyzer& a, std::span<const DeclId> decls, SignalSet& set,
                                uint32_t depth);

// Checks one analysed element of an explicit sensitivity list (`process (...)`, `wait on`).
void check_sensitivity_element(Analyzer& a, const NodeRef& element, ExprId analysed);

}  // namespace vexa::sema
