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

std::optional<DeclId> find_architecture(const Db& db, Symbol entity,
                                        std::optional<std::string_view> architecture) {
    std::optional<Symbol> named;
    if (architecture) {
        named = find_name(db, *architecture);
        if (!named) return std::nullopt;
    }
    for (const DesignLibrary& lib : db.libraries) {
        std::optional<Symbol> arch = named;
        if (!arch) {
            auto latest = lib.latest_architecture.find(entity);
            if (latest == lib.latest_architecture.end()) continue;
            arch = latest->second;
        }
        if (auto it = lib.architectures.find({entity, *arch}); it != lib.architectures.end())
            return it->second;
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
