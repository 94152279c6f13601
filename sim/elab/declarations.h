#pragma once
// Declarative items that elaborate into a region's scope beyond its objects: package instances
// declared inside a region, and the constraint ranges of types and subtypes that depend on the
// region (its generics, or objects elaborated before them).

#include <optional>

#include "sim/rc.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct DeclScope;
struct Elaborator;

// A package instance declared in the region of `scope`: its generics, declarations and body
// declarations elaborate into a child scope named by the package, whose values are then copied
// into `scope`. A package declared without generics is left to first use.
void elab_nested_package(Elaborator& el, sema::DeclId package, const Rc<DeclScope>& scope);

// The ranges of the constraints on the subtype chain of `ty` (and of its anonymous element
// subtypes) that do not fold statically, evaluated once in `scope` and recorded there. Without
// `report`, a range that does not evaluate is left to each use, without an error; so is a range
// that names a declaration of region `local` (a process's own objects, not elaborated yet).
void elab_declaration_item(Elaborator& el, sema::TypeId ty, const Rc<DeclScope>& scope,
                           bool report = true,
                           std::optional<sema::RegionId> local = std::nullopt);

}  // namespace vexa::sim
