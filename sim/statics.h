#pragma once
// Which types, constraints, expressions and declarations have values or bounds that can be
// computed once for the whole simulation, without a running frame. A narrow notion of our own:
// generics, signals, variables, calls of anything but predefined operations and objects
// declared in subprograms, processes or blocks are never static here. False is always safe.
//
// Answers are memoised per type and per constant. An answer that is false only because the
// depth budget ran out is not kept: a later question with a fresh budget may find more.

#include <cstdint>

#include "platform/hash_map.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
struct Constraint;
}  // namespace vexa::sema

namespace vexa::sim {

// The memo of the predicates, one per interpreter; it only grows.
struct StaticsMemo {
    platform::HashMap<sema::TypeId, bool> types;
    platform::HashMap<sema::DeclId, bool> decls;
};

// The depth every asker passes.
inline constexpr uint32_t kStaticsDepth = 32;

bool type_is_static(StaticsMemo& memo, const sema::Db& db, sema::TypeId t,
                    uint32_t depth = kStaticsDepth);
bool constraint_is_static(StaticsMemo& memo, const sema::Db& db, const sema::Constraint& c,
                          uint32_t depth = kStaticsDepth);
bool expr_is_static(StaticsMemo& memo, const sema::Db& db, sema::ExprId e,
                    uint32_t depth = kStaticsDepth);
bool decl_is_static(StaticsMemo& memo, const sema::Db& db, sema::DeclId d,
                    uint32_t depth = kStaticsDepth);

}  // namespace vexa::sim
