#pragma once
// The interpreter's per-run caches of callee facts that are not statement code: native kinds,
// the owners, labels and protected types of declarative regions and the compiled-code cells of
// callees. Filled on first use and never emptied; the `Interp` holds one.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/adt.h"
#include "platform/hash_map.h"
#include "sim/code.h"

namespace vexa::sim {

struct CallCaches {
    // By DeclId: the native kind word (low byte 254 not yet known, 255 none).
    std::vector<uint32_t> native_kinds;
    // Declarative regions to the package or subprogram declaration owning them.
    std::optional<platform::HashMap<sema::RegionId, sema::DeclId>> region_owners;
    // Path names: the statement label of each labelled region, and the regions of protected
    // type declarations and bodies.
    std::optional<platform::IdMap<sema::RegionId, sema::DeclId>> region_labels;
    std::optional<platform::HashSet<sema::RegionId>> protected_regions;
    // The compiled-code cell of each callee, shared by its call plans.
    platform::IdMap<sema::DeclId, Rc<NativeCell>> compiled_cells;
};

}  // namespace vexa::sim
