#pragma once
// Read-only queries over the design units of an analysed design that elaboration needs: the
// statement part of a unit, the architecture of an entity, alias chains and components by name.

#include <optional>
#include <span>
#include <string_view>

#include "vhdl-sema/db.h"

namespace vexa::sema {

struct ConcurrentPart;
struct InstanceBinding;
enum class InstanceListKind : uint8_t;

// The Symbol of a name as analysis interns it (basic identifiers lower-cased, extended
// identifiers and character literals exactly), when it was ever interned; the table is left
// unchanged.
std::optional<Symbol> find_name(const Db& db, std::string_view text);

// The architectures a library holds for the entity named `entity` (those of its entity unit,
// else those its last entity of that name left), the one analysed last at the back.
std::span<const DeclId> library_architectures(const Db& db, const DesignLibrary& library,
                                              Symbol entity);
// Of those, the one named `architecture`, or the one analysed last.
std::optional<DeclId> library_architecture(const Db& db, const DesignLibrary& library,
                                           Symbol entity, Symbol architecture);
std::optional<DeclId> latest_architecture(const Db& db, const DesignLibrary& library,
                                          Symbol entity);
// Calls `f(entity name, architecture)` for every architecture the library holds.
template <class F>
void for_each_library_architecture(const Db& db, const DesignLibrary& library, F&& f) {
    auto each = [&](Symbol name, DeclId entity) {
        if (const EntityData* e = db.decls[entity].get_if<EntityData>())
            for (DeclId a : e->architectures) f(name, a);
    };
    for (const auto& [name, unit] : library.units) each(name, unit);
    for (const auto& [name, entity] : library.replaced_entities) each(name, entity);
}

// The architecture of the entity named `entity`: the one named (case-folded, never interned
// here), or the one analysed last; the first library in library order that has it.
std::optional<DeclId> find_architecture(const Db& db, Symbol entity,
                                        std::optional<std::string_view> architecture);

// Follows alias declarations to the declaration they stand for.
DeclId resolve_aliases(const Db& db, DeclId d);

// The components declared under `name`, in declaration order.
std::span<const DeclId> components_named(const Db& db, Symbol name);

// Whether the specification `b`, when its instance list is of kind `pass`, configures the
// instance `label` of component `component` (names compared with ASCII case ignored).
bool binding_covers(const InstanceBinding& b, InstanceListKind pass, std::string_view component,
                    std::string_view label);

}  // namespace vexa::sema
