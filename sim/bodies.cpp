#include "sim/bodies.h"

#include <algorithm>
#include <vector>

#include "sim/code.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sim {

namespace {

void walk_part(const sema::ConcurrentPart& part, const std::function<void(const BodyRef&)>& f) {
    for (const sema::ConcStmt& s : part.statements) {
        if (const auto* p = s.get_if<sema::ConcProcess>()) {
            if (p->body) f(BodyRef{std::nullopt, {}, p->body.get()});
        } else if (const auto* b = s.get_if<sema::ConcBlock>()) {
            walk_part(b->part, f);
        } else if (const auto* g = s.get_if<sema::ForGenerate>()) {
            walk_part(g->part, f);
        } else if (const auto* g = s.get_if<sema::IfGenerate>()) {
            for (const sema::IfGenerateAlternative& alt : g->alternatives) walk_part(alt.part, f);
            if (g->otherwise) walk_part(*g->otherwise, f);
        } else if (const auto* g = s.get_if<sema::CaseGenerate>()) {
            for (const sema::CaseGenerateAlternative& alt : g->alternatives) walk_part(alt.part, f);
        }
    }
}

uint32_t count_psl(std::span<const sema::SeqStmt> stmts) {
    uint32_t n = 0;
    for (const sema::SeqStmt& s : stmts) {
        if (s.kind() == sema::SeqStmtKind::Psl) {
            ++n;
        } else if (const auto* i = s.get_if<sema::IfStmt>()) {
            for (const sema::IfArm& arm : i->arms) n += count_psl(arm.statements);
            n += count_psl(i->otherwise);
        } else if (const auto* c = s.get_if<sema::CaseStmt>()) {
            for (const sema::CaseAlternative& alt : c->alternatives) n += count_psl(alt.statements);
        } else if (const auto* l = s.get_if<sema::LoopStmt>()) {
            n += count_psl(l->body);
        } else if (const auto* b = s.get_if<sema::BlockStmt>()) {
            n += count_psl(b->statements);
        }
    }
    return n;
}

}  // namespace

void for_each_body(const sema::Db& db, const std::function<void(const BodyRef&)>& f) {
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        sema::DeclId id(i);
        const auto* s = db.decls[id].get_if<sema::SubprogramData>();
        if (!s || s->body.kind != sema::SubprogramImplKind::Body || !s->body.body) continue;
        std::vector<sema::DeclId> params = sema::body_parameters(db, *s->body.body);
        f(BodyRef{id, params, s->body.body.get()});
    }
    for (uint32_t i = 0; i < db.decls.size(); ++i)
        if (const sema::ConcurrentPart* part = sema::statement_part(db, sema::DeclId(i)))
            walk_part(*part, f);
}

uint32_t unsupported_ops(const Code& code, std::span<const sema::SeqStmt> stmts) {
    uint32_t psl_ops = 0;
    for (const CodeOp& op : code.ops) psl_ops += op.tag() == CodeOpTag::Psl;
    uint32_t psl_stmts = count_psl(stmts);
    return psl_stmts > psl_ops ? psl_stmts - psl_ops : 0;
}

}  // namespace vexa::sim
