#pragma once
// Declaring names into regions with the homograph rules (LRM 12.3).

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sema {

// What the homograph checks need of one long name list of a region (overloads, the implicit
// operations of many types), kept up to date as the list grows: the summarised prefix of the
// list, its entries that are not overloadable and, once asked for, its subprograms by a hash of
// their profile. Entries since removed from the list are skipped when read.
struct NameSummary {
    uint32_t covered = 0;
    DeclId last;
    bool profiles = false;
    std::vector<DeclId> not_overloadable;
    HashMap<uint64_t, SmallVec<DeclId, 1>> by_profile;
};
struct HomographIndex {
    HashMap<std::pair<RegionId, Symbol>, NameSummary> names;
};

// Enters `decl` into `region` under `name` at the span of its name, after the homograph checks:
// an explicit subprogram hides predefined operations of the same profile; a repeated
// declaration is reported and still entered. Design units (Root and Library regions) get no
// homograph check.
DeclId declare_checked(Analyzer& a, RegionId region, Symbol name, Decl decl, uint32_t start,
                       uint32_t end);

// The names of a declaration that failed with an error (recorded since `mark`, a diag_mark):
// they are remembered in the current region so that later uses of them are not reported as
// undeclared as well.
void note_failed_declaration(Analyzer& a, const NodeRef& decl, size_t mark);
// Whether `name` was declared, in error, in the current region or one that encloses it.
bool declaration_failed(const Analyzer& a, Symbol name);

// Both functions or both procedures with the same parameter and result base types.
bool same_profile(const Db& db, const SubprogramData& x, const SubprogramData& y);

// An enumeration literal or subprogram, also through aliases.
bool is_overloadable(const Db& db, DeclId d);
bool is_predefined_operation(const Db& db, DeclId d);

}  // namespace vexa::sema
