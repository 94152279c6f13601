#pragma once
// The value environment of an elaborated instance, package or process (`DeclScope`), as far as
// lowering reads it; elaboration builds and fills it.

#include <optional>
#include <string>

#include "platform/adt.h"
#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct DeclScope : RcCounted {
    std::string path;           // path name
    std::string instance_name;  // path name with ':' for '/'
    Rc<DeclScope> parent;
    platform::IdMap<sema::DeclId, Value> values;
};

// The value bound to `decl` in the scope or, failing that, in its parents; a copy.
std::optional<Value> decl_scope_lookup(const DeclScope& scope, sema::DeclId decl);

}  // namespace vexa::sim
