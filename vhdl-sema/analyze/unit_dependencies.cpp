#include "vhdl-sema/analyze/unit_dependencies.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

using Table = UnitUndoLog::Table;

thread_local const Db* t_undo_db = nullptr;
thread_local UnitUndoLog* t_undo_log = nullptr;

void log_change(const Db& db, LibraryId library, Table table, uint32_t key, uint32_t at,
                std::optional<uint32_t> before) {
    if (t_undo_log && t_undo_db == &db && t_undo_log->library == library)
        t_undo_log->entries.push_back({table, key, at, before});
}

std::optional<uint32_t> previous(const UnitTable<Symbol, DeclId>& map, Symbol key) {
    if (const DeclId* d = map.get(key)) return d->value;
    return std::nullopt;
}

void put_back(UnitTable<Symbol, DeclId>& map, Symbol key, std::optional<uint32_t> before) {
    if (before)
        map[key] = DeclId(*before);
    else
        map.erase(key);
}

void set_replaced_entity(Db& db, LibraryId library, Symbol name, std::optional<DeclId> entity) {
    auto& map = db.libraries[library].replaced_entities;
    std::optional<uint32_t> before = previous(map, name);
    if (!before && !entity) return;
    log_change(db, library, Table::ReplacedEntities, name.value, 0, before);
    if (entity)
        map[name] = *entity;
    else
        map.erase(name);
}

// An entity that replaces a unit takes over the architectures of the entity of that name
// before it; an entity replaced by a unit of another kind keeps them for the next one.
void carry_architectures(Db& db, LibraryId library, Symbol name, std::optional<DeclId> before,
                         DeclId unit) {
    const EntityData* old = before ? db.decls[*before].get_if<EntityData>() : nullptr;
    if (EntityData* e = db.decls[unit].get_if<EntityData>()) {
        if (!old) {
            if (const DeclId* r = db.libraries[library].replaced_entities.get(name))
                old = db.decls[*r].get_if<EntityData>();
            set_replaced_entity(db, library, name, std::nullopt);
        }
        if (old) e->architectures = old->architectures;
    } else if (old) {
        set_replaced_entity(db, library, name, before);
    }
}

}  // namespace

UnitUndoScope::UnitUndoScope(const Db& db, UnitUndoLog* log)
    : saved_db_(t_undo_db), saved_log_(t_undo_log) {
    t_undo_db = &db;
    t_undo_log = log;
}

UnitUndoScope::~UnitUndoScope() {
    t_undo_db = saved_db_;
    t_undo_log = saved_log_;
}

void set_library_unit(Db& db, LibraryId library, Symbol name, DeclId unit) {
    auto& units = db.libraries[library].units;
    log_change(db, library, Table::Units, name.value, 0, previous(units, name));
    units[name] = unit;
}

void add_library_architecture(Db& db, LibraryId library, DeclId entity, DeclId architecture) {
    IdVec<DeclId>& list = db.decls[entity].as<EntityData>().architectures;
    const Symbol entity_name = db.decls[entity].name;
    const Symbol name = db.decls[architecture].name;
    auto& index = db.libraries[library].architecture_index;
    const bool indexed = list.size() > kShortArchitectureList;
    std::optional<uint32_t> before;
    uint32_t at = 0;
    if (!indexed || index.contains({entity_name, name})) {
        // Most often the one analysed again is the last.
        for (uint32_t i = list.size(); i-- > 0;) {
            if (db.decls[list[i]].name != name) continue;
            before = list[i].value;
            at = i;
            list.erase(list.begin() + i, list.begin() + i + 1);
            break;
        }
    }
    log_change(db, library, Table::Architectures, entity.value, at, before);
    list.push_back(architecture);
    if (list.size() <= kShortArchitectureList) return;
    auto put = [&](Symbol arch_name, DeclId d) {
        std::pair<Symbol, Symbol> key{entity_name, arch_name};
        const DeclId* old = index.get(key);
        log_change(db, library, Table::ArchitectureIndex, entity_name.value, arch_name.value,
                   old ? std::optional<uint32_t>(old->value) : std::nullopt);
        index[key] = d;
    };
    if (indexed)
        put(name, architecture);
    else
        for (DeclId d : list) put(db.decls[d].name, d);
}

void set_library_package_body(Db& db, LibraryId library, Symbol package, DeclId body) {
    auto& map = db.libraries[library].package_bodies;
    log_change(db, library, Table::PackageBodies, package.value, 0, previous(map, package));
    map[package] = body;
}

void undo_unit_tables(Db& db, const UnitUndoLog& log) {
    DesignLibrary& lib = db.libraries[log.library];
    for (auto it = log.entries.rbegin(); it != log.entries.rend(); ++it) {
        switch (it->table) {
        case Table::Units:
            put_back(lib.units, Symbol(it->key), it->before);
            break;
        case Table::Architectures: {
            IdVec<DeclId>& list = db.decls[DeclId(it->key)].as<EntityData>().architectures;
            list.pop_back();
            if (it->before) {
                list.push_back(DeclId(*it->before));
                std::rotate(list.begin() + it->at, list.end() - 1, list.end());
            }
            break;
        }
        case Table::PackageBodies:
            put_back(lib.package_bodies, Symbol(it->key), it->before);
            break;
        case Table::ReplacedEntities:
            put_back(lib.replaced_entities, Symbol(it->key), it->before);
            break;
        case Table::ArchitectureIndex: {
            std::pair<Symbol, Symbol> key{Symbol(it->key), Symbol(it->at)};
            if (it->before)
                lib.architecture_index[key] = DeclId(*it->before);
            else
                lib.architecture_index.erase(key);
            break;
        }
        }
    }
    ++db.change_counter;
}

void replace_library_unit(Db& db, LibraryId library, Symbol name, DeclId unit) {
    ++db.change_counter;
    std::optional<uint32_t> before = previous(db.libraries[library].units, name);
    set_library_unit(db, library, name, unit);
    if (!before || *before != unit.value)
        carry_architectures(db, library, name,
                            before ? std::optional<DeclId>(DeclId(*before)) : std::nullopt, unit);
    if (before && *before != unit.value) mark_dependents_obsolete(db, DeclId(*before));
    db.obsolete_units.erase(unit);
}

bool check_unit_dependency(Analyzer& a, const NodeRef& node, LibraryId library, Symbol name) {
    const Db& db = a.db;
    auto it = db.failed_units.find({library, name});
    if (it == db.failed_units.end()) return false;
    std::pair<LibraryId, Symbol> key{library, name};
    auto& reported = a.reported_failed_units;
    if (std::find(reported.begin(), reported.end(), key) != reported.end()) return true;
    reported.push_back(key);
    // A unit that failed earlier in this file's analysis: its own errors, reported with it,
    // say it all.
    if (a.failed_in_file && std::find(a.failed_in_file->begin(), a.failed_in_file->end(), key) !=
                                a.failed_in_file->end()) {
        a.needs_failed_unit = true;
        return true;
    }
    std::string path = it->second.file.value < db.file_paths.size()
                           ? db.file_paths[it->second.file.value]
                           : std::string("?");
    diag_at_node(a, node, Rule::Undeclared,
                 fmt::format("{} `{}` is not in library `{}`: its analysis failed",
                             it->second.kind_word, db.text(name),
                             db.text(db.libraries[library].name)),
                 fmt::format("fix the errors reported for `{}` in {}; this unit needs it",
                             db.text(name), path),
                 "13.5");
    return true;
}

void report_obsolete_unit(Analyzer& a, const NodeRef& node, DeclId unit) {
    const Db& db = a.db;
    auto it = db.obsolete_units.find(unit);
    if (it == db.obsolete_units.end()) return;
    Symbol name = db.decls[unit].name;
    std::optional<LibraryId> library;
    for (uint32_t i = 0; i < db.libraries.size() && !library; ++i) {
        const auto& units = db.libraries[LibraryId(i)].units;
        auto u = units.find(name);
        if (u != units.end() && u->second == unit) library = LibraryId(i);
    }
    if (!library) return;
    std::pair<LibraryId, Symbol> key{*library, name};
    auto& reported = a.reported_failed_units;
    if (std::find(reported.begin(), reported.end(), key) != reported.end()) return;
    reported.push_back(key);
    diag_at_node(a, node, Rule::Undeclared,
                 fmt::format("`{}` is obsolete: `{}`, which it depends on, was analyzed again "
                             "since",
                             db.text(name), it->second),
                 fmt::format("analyze `{}` again, after `{}`", db.text(name), it->second),
                 "13.5");
}

}  // namespace vexa::sema
