#include "vhdl-sema/unit_queries.h"

#include <algorithm>

#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/config_records.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

std::optional<Symbol> find_name(const Db& db, std::string_view text) {
    if (!text.empty() && (text.front() == '\\' || text.front() == '\''))
        return db.symbols.lookup(text);
    return db.symbols.lookup(ascii_lower(text));
}

std::span<const DeclId> library_architectures(const Db& db, const DesignLibrary& library,
                                              Symbol entity) {
    const DeclId* unit = library.units.get(entity);
    const EntityData* e = unit ? db.decls[*unit].get_if<EntityData>() : nullptr;
    if (!e)
        if (const DeclId* replaced = library.replaced_entities.get(entity))
            e = db.decls[*replaced].get_if<EntityData>();
    if (!e) return {};
    return e->architectures;
}

std::optional<DeclId> library_architecture(const Db& db, const DesignLibrary& library,
                                           Symbol entity, Symbol architecture) {
    std::span<const DeclId> all = library_architectures(db, library, entity);
    if (all.size() > kShortArchitectureList) {
        const DeclId* d = library.architecture_index.get({entity, architecture});
        return d ? std::optional<DeclId>(*d) : std::nullopt;
    }
    for (DeclId a : all)
        if (db.decls[a].name == architecture) return a;
    return std::nullopt;
}

std::optional<DeclId> latest_architecture(const Db& db, const DesignLibrary& library,
                                          Symbol entity) {
    std::span<const DeclId> all = library_architectures(db, library, entity);
    if (all.empty()) return std::nullopt;
    return all.back();
}

std::optional<DeclId> find_architecture(const Db& db, Symbol entity,
                                        std::optional<std::string_view> architecture) {
    std::optional<Symbol> named;
    if (architecture) {
        named = find_name(db, *architecture);
        if (!named) return std::nullopt;
    }
    for (const DesignLibrary& lib : db.libraries) {
        std::optional<DeclId> found = named ? library_architecture(db, lib, entity, *named)
                                            : latest_architecture(db, lib, entity);
        if (found) return found;
    }
    return std::nullopt;
}

DeclId resolve_aliases(const Db& db, DeclId d) {
    for (uint32_t steps = 0; steps <= db.decls.size(); ++steps) {
        const AliasData* a = db.decls[d].get_if<AliasData>();
        if (!a) return d;
        d = a->target;
    }
    VEXA_CHECK(false, "alias chain does not end");
    return d;
}

std::span<const DeclId> components_named(const Db& db, Symbol name) {
    const std::vector<DeclId>* list = db.component_names.get(name);
    if (!list) return {};
    return *list;
}

bool binding_covers(const InstanceBinding& b, InstanceListKind pass, std::string_view component,
                    std::string_view label) {
    if (b.instances.kind != pass || !ascii_iequal(b.component, component)) return false;
    return pass != InstanceListKind::Labels ||
           std::any_of(b.instances.labels.begin(), b.instances.labels.end(),
                       [&](const std::string& l) { return ascii_iequal(l, label); });
}

}  // namespace vexa::sema
