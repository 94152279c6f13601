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

// A callee's predefined operation and its formals' subtypes
// (`CallCaches::predefined_formals[first_formal, +formal_count)`), settled on its first call.
struct PredefinedCallee {
    enum : uint8_t { kUnknown = 0, kOther, kPredefined };
    uint8_t state = kUnknown;
    uint8_t op = 0;  // the `PredefOp`
    uint32_t first_formal = 0;
    uint32_t formal_count = 0;
};

struct CallCaches {
    // By DeclId: the native kind word (low byte 254 not yet known, 255 none).
    std::vector<uint32_t> native_kinds;
    // By DeclId: whether a callee is a predefined operation, and its formals.
    std::vector<PredefinedCallee> predefined_callees;
    std::vector<sema::TypeId> predefined_formals;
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
