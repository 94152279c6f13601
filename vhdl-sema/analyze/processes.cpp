// Process statements and the equivalent processes of concurrent assignments, assertions and
// procedure calls.

#include "vhdl-sema/analyze/concurrent_internal.h"
#include "vhdl-sema/analyze/sensitivity.h"

namespace vexa::sema {

std::optional<ConcStmt> analyze_process_statement(Analyzer&, const NodeRef&) {
    return std::nullopt;  // PENDING-MERGE sequential statements
}

std::optional<ConcStmt> analyze_equivalent_process(Analyzer&, const NodeRef&) {
    return std::nullopt;  // PENDING-MERGE sequential statements
}

std::optional<ConcStmt> analyze_labelled_procedure_call(Analyzer&, const NodeRef&) {
    return std::nullopt;  // PENDING-MERGE sequential statements
}

bool process_not_passive(const Db&, const ConcProcess&) {
    return false;  // PENDING-MERGE sequential statements
}

void collect_body_signals(Analyzer&, const StmtBody&, SignalSet&) {}  // PENDING-MERGE

}  // namespace vexa::sema
