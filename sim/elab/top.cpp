#include "sim/elab/top.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "vhdl-sema/config_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sim {

namespace {

std::string no_unit(std::string_view top) {
    return fmt::format("no entity or configuration `{}` was analyzed", top);
}

std::string no_architecture(std::string_view top) {
    return fmt::format("entity `{}` has no architecture", top);
}

std::string no_named_architecture(std::string_view top, std::string_view arch) {
    return fmt::format("entity `{}` has no architecture `{}`", top, arch);
}

}  // namespace

std::expected<TopUnit, std::string> find_top_unit(const sema::Db& db, std::string_view top) {
    std::string name = sema::ascii_lower(top);
    // `unit(arch)`: that architecture of the entity.
    std::string arch_name;
    if (size_t open = name.find('('); open != std::string::npos && name.ends_with(')')) {
        arch_name = name.substr(open + 1, name.size() - open - 2);
        name.resize(open);
        top = top.substr(0, open);
    }
    std::optional<std::string_view> lib_part;
    std::string_view unit_part = name;
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        lib_part = std::string_view(name).substr(0, dot);
        unit_part = std::string_view(name).substr(dot + 1);
    }
    std::optional<sema::Symbol> unit = db.symbols.lookup(unit_part);
    if (!unit) return std::unexpected(no_unit(top));

    // Candidate libraries: the one named, or all with work first.
    std::vector<sema::LibraryId> libs;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        sema::LibraryId id(i);
        std::string_view lname = db.text(db.libraries[id].name);
        if (lib_part ? lname == *lib_part : true) libs.push_back(id);
    }
    if (!lib_part) {
        std::stable_partition(libs.begin(), libs.end(), [&](sema::LibraryId id) {
            return db.text(db.libraries[id].name) == "work";
        });
    }

    for (sema::LibraryId lib_id : libs) {
        const sema::DesignLibrary& lib = db.libraries[lib_id];
        const sema::DeclId* found = lib.units.get(*unit);
        if (!found) continue;
        const sema::Decl& decl = db.decls[*found];
        TopUnit result;
        if (const auto* conf = decl.get_if<sema::ConfigurationData>()) {
            result.entity = conf->entity;
            result.block_config = conf->block;
            std::string_view label = conf->block ? std::string_view(conf->block->label) : "";
            std::optional<sema::Symbol> arch = db.symbols.lookup(label);
            std::optional<sema::DeclId> a =
                arch ? sema::library_architecture(db, lib, db.decls[conf->entity].name, *arch)
                     : std::nullopt;
            if (!a) return std::unexpected(no_architecture(top));
            result.architecture = *a;
        } else if (decl.get_if<sema::EntityData>()) {
            result.entity = *found;
            std::optional<sema::DeclId> a;
            if (!arch_name.empty()) {
                std::optional<sema::Symbol> arch = db.symbols.lookup(arch_name);
                a = arch ? sema::library_architecture(db, lib, decl.name, *arch) : std::nullopt;
                if (!a) return std::unexpected(no_named_architecture(top, arch_name));
            } else {
                a = sema::latest_architecture(db, lib, decl.name);
            }
            if (!a) return std::unexpected(no_architecture(top));
            result.architecture = *a;
        } else {
            continue;
        }
        for (sema::DeclId d : {result.entity, result.architecture}) {
            if (const std::string* dep = db.obsolete_units.get(d)) {
                std::string_view n = db.text(db.decls[d].name);
                return std::unexpected(fmt::format(
                    "`{}` is obsolete: `{}`, which it depends on, was analyzed again since; "
                    "analyze `{}` again (LRM 13.5)",
                    n, *dep, n));
            }
        }
        return result;
    }
    return std::unexpected(no_unit(top));
}

}  // namespace vexa::sim
