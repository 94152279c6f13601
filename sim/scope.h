#pragma once
// The value environment of an elaborated instance, package, process or protected object
// (`DeclScope`), chained to its parent. Elaboration builds and fills it; lowering folds its
// constants; the interpreter reads and assigns through it.

#include <optional>
#include <string>

#include "platform/adt.h"
#include "platform/hash_map.h"
#include "sim/predefined.h"
#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

// The payload of a std.reflection mirror object's scope; fixed once the mirror is made.
struct MirrorState : RcCounted {
    std::optional<uint32_t> self_id;     // the mirror's own heap object
    std::optional<uint32_t> generic_id;  // the generic mirror a class-specific one came from
    std::optional<Value> value;          // a value mirror's value; bounds of an array subtype
    sema::TypeId type{};
    bool is_value = false;  // a value mirror rather than a subtype mirror
    bool typed = false;     // class-specific rather than generic
    uint8_t type_class = 0;
};

struct DeclScope : RcCounted {
    std::string path;  // the instance path it was created for
    std::string name;  // the path in path-name form: ':' for '/'
    Rc<DeclScope> parent;
    platform::IdMap<sema::DeclId, Value> values;
    Rc<MirrorState> mirror;
    std::optional<sema::TypeId> protected_type;  // set for the variables of a protected object
    // Ranges elaboration evaluated for analysed range constraints in this scope (by RangeId).
    platform::IdMap<sema::RangeId, RangeValue> elaborated_ranges;
    // A protected object's scope is listed (by address) in its interpreter's `protected_scopes`
    // while it lives, so that the interpreter's teardown can break the cycles such scopes form.
    platform::HashSet<uintptr_t>* registry = nullptr;

    DeclScope() = default;
    DeclScope(const DeclScope&) = default;
    DeclScope& operator=(const DeclScope&) = default;
    ~DeclScope();
};

// The value bound to `decl` in the scope or, failing that, in its parents; a copy.
std::optional<Value> decl_scope_lookup(const DeclScope& scope, sema::DeclId decl);

}  // namespace vexa::sim
