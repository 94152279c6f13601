#pragma once
// Read-only queries over the analysed design that elaboration and the simulator need: a
// subprogram body's own parameters, the body of a package, the fallback type of a generic that
// is not an object, method dispatch into a protected body, and the label of the statement that
// opens a region.

#include <optional>
#include <vector>

#include "vhdl-sema/db.h"

namespace vexa::sema {

// The parameters a subprogram body declares in its own region, in order. A body that completes
// a declaration has parameter declarations of its own, distinct from the declaration's
// (`SubprogramData::params`), and its statements name those.
std::vector<DeclId> body_parameters(const Db& db, const StmtBody& body);

// The declarations of a library-level package are those of its region; its body (none when not
// analysed) completes it with the declarations of the body's region.
std::optional<DeclId> package_body(const Db& db, DeclId package);

// The type elaboration gives a generic or port whose declaration is not an object (a generic
// type, subprogram or package): one fixed entry, universal_integer.
inline constexpr TypeId kFallbackType = kUniversalInteger;

// The subprogram of a protected type's body that implements `method` as declared in the type's
// declaration: the same name, the same position among that name's subprograms; `method` itself
// when there is no body or no match.
DeclId protected_body_decl(const Db& db, TypeId protected_type, DeclId method);

// The label of the statement that opens each region (the reverse of `label_regions`; of two
// labels of one region the smaller DeclId).
IdMap<RegionId, DeclId> region_labels(const Db& db);

}  // namespace vexa::sema
