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

// One formal of a callee: its declaration, subtype, class, mode and default (none when it has
// none).
struct CalleeFormal {
    sema::DeclId decl{};
    sema::TypeId type{};
    sema::ObjectClass cls{};
    uint8_t mode = 0;  // the `sema::Mode`
    sema::ExprId default_value = sema::ExprId::none();
};

// The facts of a callee that its calls ask, settled on its first call: what implements it,
// its predefined operation, return subtype and body region, and its formals
// (`CallCaches::callee_formals[first_formal, +formal_count)`).
struct CalleeRow {
    enum : uint8_t { kUnknown = 0, kOther, kPredefined, kBody, kNoBody };
    enum : uint8_t {
        kFunction = 1,
        kNativePredefined = 2,  // a predefined operation implemented natively
        kBuiltinEnv = 4,        // declared in a standard package the interpreter implements
        kReturnIdentifier = 8,  // a function with a return identifier
        kImpure = 16,           // an impure subprogram
    };
    uint8_t state = kUnknown;
    uint8_t op = 0;  // the `PredefOp`
    uint8_t flags = 0;
    sema::TypeId return_type = sema::TypeId::none();
    sema::RegionId region = sema::RegionId::none();  // kBody: the body's region
    uint32_t first_formal = 0;
    uint32_t formal_count = 0;

    bool has(uint8_t f) const { return (flags & f) != 0; }
    std::optional<sema::TypeId> result() const {
        return return_type.valid() ? std::optional(return_type) : std::nullopt;
    }
};

struct CallCaches {
    // By DeclId: the native kind word (low byte 254 not yet known, 255 none).
    std::vector<uint32_t> native_kinds;
    // By DeclId: the facts of each callee called so far, and their formals.
    std::vector<CalleeRow> callee_rows;
    std::vector<CalleeFormal> callee_formals;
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
