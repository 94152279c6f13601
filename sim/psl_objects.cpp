// The objects a PSL directive's process writes and reads, for the order of directive processes.

#include <algorithm>

#include "sim/elab/processes.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/psl_records.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sim {

// Collects declaration ids: a directive's event and current-status objects as written, its read
// objects as read. A signal assignment adds its target to the written ones when the target is a
// plain name.
PslObjects psl_process_objects(const sema::Db& db, std::span<const sema::SeqStmt> stmts) {
    PslObjects out;
    for (const sema::SeqStmt& s : stmts) {
        if (const auto* p = std::get_if<sema::PslStmt>(&s.data); p && p->directive) {
            const sema::PslDirective& d = *p->directive;
            if (d.event) out.status.push_back(d.event->value);
            if (d.status_now) out.status.push_back(d.status_now->value);
            for (sema::DeclId r : d.read_objects) out.reads.push_back(r.value);
        } else if (const auto* a = std::get_if<sema::SignalAssignStmt>(&s.data)) {
            const sema::AnalyzedExpr& t = db.exprs[a->target];
            if (t.kind == sema::AnalyzedExprKind::Name) out.status.push_back(t.decl().value);
        }
    }
    // Leaves both lists ascending and without repeats, so [7, 3, 7] becomes [3, 7]. Sorting must
    // come first, since std::unique drops only neighbouring equals.
    for (std::vector<uint32_t>* v : {&out.status, &out.reads}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return out;
}

}  // namespace vexa::sim
