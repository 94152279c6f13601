#pragma once
// Walks over an analysed process body that tell elaboration what the body does to signals: the
// names it assigns (its drivers), its wait statements, whether it has exactly one wait, the
// implicit signals it uses and every expression it reads. Each walk appends to a caller-owned
// list in statement order, evaluates nothing and reports nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
struct SeqStmt;
}  // namespace vexa::sema

namespace vexa::sim {

// A name a process assigns: an assignment target, an element of an aggregate target, or the
// actual of a signal parameter. A mode view selects record elements below an actual: `fields`
// holds their positions, outermost first, and `ty` is then the selected element's type.
struct AssignTarget {
    sema::ExprId expr;
    std::vector<uint32_t> fields;
    sema::TypeId ty;
    sema::Span span;
};

// One wait statement: its sensitivity names and its until condition (the timeout is left out).
struct WaitSpec {
    std::vector<sema::ExprId> sensitivity;
    std::optional<sema::ExprId> condition;
};

// Every target the statements drive. Calls of procedures declared in `region` (the process's
// own) are walked into once per walk (`walked` holds those entered; pass it empty).
void collect_assignment_targets(const sema::Db& db, sema::RegionId region,
                                std::span<const sema::SeqStmt> stmts,
                                std::vector<AssignTarget>& targets,
                                std::vector<sema::DeclId>& walked);
// An aggregate target is split into its element values; anything else is appended as it is.
void push_assignment_target(const sema::Db& db, sema::ExprId target,
                            std::vector<AssignTarget>& targets);
// The record elements of `actual` that a signal formal with mode view `view` drives.
void push_view_targets(const sema::Db& db, sema::DeclId view, bool converse,
                       const AssignTarget& actual, std::vector<AssignTarget>& targets);

// One entry per wait statement; waits inside called procedures are not collected.
void collect_waits(std::span<const sema::SeqStmt> stmts, std::vector<WaitSpec>& waits);

// Adds the number of wait statements to `count`; sets `unsure` (never clears it) for a wait
// without sensitivity names or with a timeout, and for any procedure call.
void count_waits(std::span<const sema::SeqStmt> stmts, uint32_t& count, uint8_t& unsure);

// Every 'STABLE, 'QUIET, 'TRANSACTION and 'DELAYED attribute in what the statements read.
void collect_implicit_signal_attrs(const sema::Db& db, std::span<const sema::SeqStmt> stmts,
                                   std::vector<sema::ExprId>& attrs);
void expr_implicit_signal_attrs(const sema::Db& db, sema::ExprId expr,
                                std::vector<sema::ExprId>& attrs);

// Every expression the statements read (wait clauses included).
void collect_statement_refs(const sema::Db& db, std::span<const sema::SeqStmt> stmts,
                            std::vector<sema::ExprId>& refs);
// The parts of a target that are read: its index expressions and slice bounds.
void collect_target_read_refs(const sema::Db& db, sema::ExprId target,
                              std::vector<sema::ExprId>& refs);

}  // namespace vexa::sim
