#pragma once
// Visibility of simple names (LRM 12.1-12.4, and `work`, LRM 13.2).

#include <optional>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// The declarations that a simple name denotes at the current region, in visibility order:
// directly visible overloads innermost first, then use-visible ones. One non-overloadable
// declaration hides the rest; several non-overloadable use-visible ones are a use conflict for
// the caller. Cached until a change can alter the lookup of `name`.
std::vector<DeclId> visible_decls(Analyzer& a, Symbol name);

// The outermost region from `start` outwards whose lookup of `name` equals the one at `start`:
// the regions passed over (with the regions they complete) neither declare `name` nor hold use
// or library clauses. Memos of visible names share their entries through it.
RegionId lookup_scope(const Db& db, RegionId start, Symbol name);
// The same from the current region, cached with the visible names.
RegionId visible_scope(Analyzer& a, Symbol name);

// The declarations of `name` in `region` (a package or protected object named by a prefix), or
// the visible ones when there is no region.
std::vector<DeclId> named_decls(Analyzer& a, Symbol name, std::optional<RegionId> region);

// The same, for any region, without the cache and without the rule for `work`.
std::vector<DeclId> compute_visible_decls(Analyzer& a, RegionId region, Symbol name);

// How many lookups `visible_decls` has answered on this thread (the analysis benchmark reads it).
uint64_t visible_decls_calls();

}  // namespace vexa::sema
