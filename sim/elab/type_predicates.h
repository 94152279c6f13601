#pragma once
// Questions about types that declaring a signal asks: is it made of std_ulogic (and resolved),
// which VHDL function resolves it, is it split into one kernel signal per record element, is it
// fully constrained, which ranges does a subtype's constraint hold. They only read the type and
// declaration tables.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/hash_map.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Constraint;
struct Db;
}  // namespace vexa::sema

namespace vexa::sim {

struct Interp;

// 0: made of std_ulogic, not resolved; 1: made of std_ulogic, resolved; 2: something else.
enum class LogicClass : uint8_t { Plain = 0, Resolved = 1, Other = 2 };
LogicClass logic_class(const sema::Db& db, sema::TypeId t);

// Whether some subtype on the way to any scalar leaf of `t` has a resolution indication.
bool type_resolution(const sema::Db& db, sema::TypeId t);

// A VHDL resolution function and whether it resolves whole values or each element.
struct ResolutionFunction {
    sema::DeclId function{};
    bool each_element = false;
    friend bool operator==(const ResolutionFunction&, const ResolutionFunction&) = default;
};
// The function that resolves `t` when the kernel's std_logic table does not: none for no
// resolution, for std_logic_1164's `resolved`, and for element resolutions nested twice.
std::optional<ResolutionFunction> resolution_function_of(const sema::Db& db, sema::TypeId t);

// Whether `f` is std_logic_1164's `resolved`.
bool is_std_logic_resolution(const sema::Db& db, sema::DeclId f);

// Whether a signal of `t` is one kernel signal per record element (some element resolves on its
// own); memoised in `memo`.
bool needs_element_signals(const sema::Db& db, sema::TypeId t,
                           platform::HashMap<sema::TypeId, bool>& memo);

// Whether every index range and every element of `t` is constrained.
bool type_fully_constrained(const sema::Db& db, sema::TypeId t);

// The ranges of a constraint, open index positions skipped, element constraints followed.
void collect_constraint_ranges(const sema::Constraint& c, std::vector<sema::RangeId>& out);

// The first resolution indication on `t`'s subtype chain: its function and depth.
struct ChainResolution {
    sema::DeclId function{};
    uint32_t depth = 0;
};
std::optional<ChainResolution> chain_resolution(const sema::Db& db, sema::TypeId t);

}  // namespace vexa::sim
