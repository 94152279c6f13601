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
