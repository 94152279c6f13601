#pragma once
// Every body of an analysed design that becomes statement code: subprogram bodies and the
// processes of every statement part (blocks and generate bodies included).

#include <cstdint>
#include <functional>
#include <span>

#include "vhdl-sema/db.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sim {

struct Code;

// One body: the subprogram (none for a process), the parameters its body declares, and the
// body with its declarations and statements.
struct BodyRef {
    std::optional<sema::DeclId> subprogram;
    std::span<const sema::DeclId> params;
    const sema::StmtBody* body = nullptr;
};

// Calls `f` for every subprogram body in declaration order, then for every process of every
// stored statement part in the order of the units' DeclIds.
void for_each_body(const sema::Db& db, const std::function<void(const BodyRef&)>& f);

// Operations that stand for a form lowering does not yet support (a PSL directive whose
// checking is not built); 0 when the whole code is supported.
uint32_t unsupported_ops(const Code& code, std::span<const sema::SeqStmt> stmts);

}  // namespace vexa::sim
