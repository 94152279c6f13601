#pragma once
// What code can write. Per operation: the local slots an operation may change when the
// interpreter runs it for compiled code (`operation_writes`), so that the translator knows which
// slots a handed-over statement can replace. Per subprogram: the package-level objects it, or
// anything it calls, may assign (`subprogram_write_set`), and whether anything it reaches uses
// the call path (`subprogram_write_flags`), one strongly-connected-components walk per request.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct Code;
struct CodeOp;
struct Interp;
struct Lx;
using sema::DeclId;
using sema::RegionId;

// The local slots an operation may write: sorted, without repeats; `all` when they cannot be
// told (a call of a subprogram declared in the unit's own region, a target through an access).
struct SlotWrites {
    bool all = false;
    std::vector<uint32_t> slots;
};
// `own` is the declarative region of the process or subprogram the code belongs to.
SlotWrites operation_writes(const sema::Db& db, const Code& code, uint64_t k, std::optional<RegionId> own);

// What evaluating an expression reaches: the local slots it reads (distinct, in the order met),
// whether it calls a subprogram or allocates (an effect the interpreter must not repeat), and
// whether it may write a local (a call of a subprogram of the unit's own region, of a method, or
// with an actual passed as an object) or holds a name that cannot be told (an external name, a
// call-path query).
struct ExprReach {
    std::vector<uint32_t> locals;
    bool effect = false;
    bool impure = false;  // a call of an impure function: it may keep an argument's elements
    bool writes_locals = false;
    // A call that may reach the body's locals itself: of a subprogram declared in the body, of a
    // method of a local object, or of a callee not known.
    bool own_calls = false;
    bool unknown = false;
};
ExprReach expression_reach(const sema::Db& db, const Lx& e, std::optional<RegionId> own);
// Whether evaluating `e` calls a subprogram that is not predefined or allocates: an operand VHDL may
// skip (the right one of `and`, `or`) that compiled code must not compute ahead.
bool calls_subprogram(const sema::Db& db, const Lx& e);
// The subexpression of operation `op` met `ordinal`-th when its expressions are walked in their
// fixed order, and the ordinal of `e` in that walk; none when there is no such expression.
const Lx* operation_expr(const CodeOp& op, uint32_t ordinal);
std::optional<uint32_t> operation_expr_ordinal(const CodeOp& op, const Lx& e);

// What the statement walker gathers from one body.
struct TargetCollector {
    std::vector<DeclId> targets;  // assigned package-level objects, in the order met
    std::vector<DeclId> callees;  // called subprograms, in the order met
    bool call_path = false;       // "get_call_path" is named
    bool unknown = false;         // a PSL directive or an external name
};
// Collects one operation; false when it is refused (its facts cannot be gathered).
bool collect_statement_targets(const sema::Db& db, const CodeOp& op, TargetCollector& c);

// A sorted list of distinct package-level objects. Unknown is the absence of a set.
struct WriteSet {
    std::vector<DeclId> objects;
    bool contains(DeclId d) const;
};

// The answers so far, for the life of an interpreter: an entry with a null set is unknown.
struct WriteSets {
    std::unordered_map<uint32_t, std::shared_ptr<const WriteSet>> sets;
    std::unordered_map<uint32_t, uint8_t> flags;
};

// The write set of subprogram `s`: null when unknown (it may assign any object).
std::shared_ptr<const WriteSet> subprogram_write_set(Interp& interp, WriteSets& cache, DeclId s);
// 1 when `s` or anything it calls uses the call path or cannot be analysed, else 0.
uint8_t subprogram_write_flags(Interp& interp, WriteSets& cache, DeclId s);
// Whether `s` or anything it calls may run a report or an assertion (or cannot be analysed).
bool subprogram_may_report(Interp& interp, WriteSets& cache, DeclId s);
// Whether `callee` may receive the object of argument `arg` (of value class `value_class`) by
// address: always for classes other than 7 (flat records); for a shared variable only when the
// callee's write set is known and leaves it alone; never for a protected type's private object.
bool callee_write_check(Interp& interp, WriteSets& cache, DeclId callee, uint8_t value_class, const Lx& arg);

}  // namespace vexa::sim
