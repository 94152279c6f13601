#pragma once
// Statement parts of entities, architectures, blocks and generate bodies, and the concurrent
// statements in them.

#include <optional>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sema {

struct SeqStmt;

// The declarative items and statements of a body node (its direct children) analysed in the
// current region: labels are declared first, then each statement is analysed in order.
ConcurrentPart analyze_block_items(Analyzer& a, const NodeRef& body);

// One concurrent statement; none for other nodes and after the diagnostics of a failure.
std::optional<ConcStmt> analyze_concurrent_statement(Analyzer& a, const NodeRef& stmt);

// Whether the statement makes the process holding it not passive (it assigns or forces a signal,
// or calls a procedure with a signal parameter of mode out, inout or buffer).
bool stmt_not_passive(const Db& db, const SeqStmt& stmt);

}  // namespace vexa::sema
