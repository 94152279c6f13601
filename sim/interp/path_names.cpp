// 'PATH_NAME and 'INSTANCE_NAME of declarations.

#include "sim/interp/path_names.h"

#include <fmt/format.h>

#include <algorithm>

#include "sim/interp/decl_text.h"
#include "sim/interp/interp.h"
#include "sim/interp/subprograms.h"
#include "sim/scope.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using sema::Db;
using sema::DeclKind;
using sema::RegionId;
using sema::RegionKind;

std::string colon_path(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '/') c = ':';
    return out;
}

// Whether a segment of a path text names `name`: its text before a generate index "(3)" or an
// instance's "@entity(arch)", ASCII case ignored.
bool segment_names(std::string_view segment, std::string_view name) {
    segment = segment.substr(0, segment.find_first_of("(@"));
    if (segment.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(segment[i]) != lower(name[i])) return false;
    }
    return true;
}

std::vector<std::string_view> segments(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t start = 0;;) {
        const size_t colon = text.find(':', start);
        out.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) return out;
        start = colon + 1;
    }
}

std::string join_first(const std::vector<std::string_view>& segs, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) out += ':';
        out += segs[i];
    }
    return out;
}

// The text up to its last segment that names `label`; none when no segment does.
std::optional<std::string> up_to_label(std::string_view text, std::string_view label) {
    const std::vector<std::string_view> segs = segments(text);
    for (size_t k = segs.size(); k-- > 0;)
        if (segment_names(segs[k], label)) return join_first(segs, k + 1);
    return std::nullopt;
}

const platform::IdMap<RegionId, sema::DeclId>& region_labels(Interp& interp) {
    auto& labels = interp.call_caches.region_labels;
    if (!labels) labels.emplace(sema::region_labels(*interp.db));
    return *labels;
}

const platform::HashSet<RegionId>& protected_regions(Interp& interp) {
    auto& regions = interp.call_caches.protected_regions;
    if (regions) return *regions;
    const Db& db = *interp.db;
    platform::HashSet<RegionId> set;
    for (uint32_t i = 0; i < db.types.size(); ++i)
        if (const auto* p = db.types[sema::TypeId(i)].get_if<sema::ProtectedDef>()) {
            set.insert(p->region);
            if (p->body) set.insert(*p->body);
        }
    regions.emplace(std::move(set));
    return *regions;
}

// The library holding `package` among its primary units or, with `bodies`, its package bodies
// (the name of a package inside its body denotes the body); the empty text when none does.
std::string_view library_of(const Db& db, sema::DeclId package, bool bodies) {
    const sema::Symbol name = db.decls[package].name;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const sema::DesignLibrary& lib = db.libraries[sema::LibraryId(i)];
        const auto u = lib.units.find(name);
        if (u != lib.units.end() && u->second == package) return db.text(lib.name);
        if (!bodies) continue;
        const auto b = lib.package_bodies.find(name);
        if (b != lib.package_bodies.end() && b->second == package) return db.text(lib.name);
    }
    return {};
}

// Where a region stands in its design entity: the entity's region and how many labelled
// blocks and generates enclose it (itself included).
struct UnitPlace {
    std::optional<RegionId> entity;
    size_t depth = 0;
};

UnitPlace unit_place(Interp& interp, RegionId r) {
    const Db& db = *interp.db;
    const auto& labels = region_labels(interp);
    UnitPlace place;
    for (size_t guard = 0; guard <= db.regions.size(); ++guard) {
        const sema::Region& region = db.regions[r];
        if (region.kind == RegionKind::Entity) {
            place.entity = r;
            return place;
        }
        if (region.kind == RegionKind::Architecture) {
            place.entity = region.completes ? *region.completes : r;
            return place;
        }
        if (region.kind == RegionKind::Block && labels.find(r)) ++place.depth;
        if (!region.parent) break;
        r = *region.parent;
    }
    return {};
}

// The scope text cut back to the instance, block or generate whose region is `r`, when `r`
// encloses the running process and the scope is the process's own: each labelled block or
// generate between them took one segment.
std::optional<std::string> enclosing_prefix(Interp& interp, const ProcessInfo& process,
                                            std::string_view scope_text, RegionId r) {
    if (!process.region) return std::nullopt;
    const auto parent = interp.db->regions[*process.region].parent;
    if (!parent) return std::nullopt;
    const UnitPlace here = unit_place(interp, *parent);
    const UnitPlace there = unit_place(interp, r);
    if (!here.entity || here.entity != there.entity || here.depth < there.depth)
        return std::nullopt;
    const std::vector<std::string_view> segs = segments(scope_text);
    const size_t drop = here.depth - there.depth;
    if (drop >= segs.size()) return std::nullopt;
    return join_first(segs, segs.size() - drop);
}

// The same without a process (elaboration, package code): up to the last segment naming the
// nearest labelled block or generate around `r`; for a region of the design entity itself, the
// scope text without the trailing segments that name blocks or generates of that entity.
std::optional<std::string> scope_prefix(Interp& interp, std::string_view scope_text, RegionId r) {
    const Db& db = *interp.db;
    const auto& labels = region_labels(interp);
    for (RegionId at = r;;) {
        const sema::Region& region = db.regions[at];
        if (region.kind == RegionKind::Entity || region.kind == RegionKind::Architecture) break;
        if (region.kind == RegionKind::Block)
            if (const sema::DeclId* label = labels.find(at))
                return up_to_label(scope_text, db.text(db.decls[*label].name));
        if (!region.parent) return std::nullopt;
        at = *region.parent;
    }
    const UnitPlace there = unit_place(interp, r);
    if (!there.entity) return std::nullopt;
    std::vector<std::string_view> inner;  // labels of the entity's blocks and generates
    for (const auto& [label, region] : db.label_regions)
        if (db.regions[region].kind == RegionKind::Block &&
            unit_place(interp, region).entity == there.entity)
            inner.push_back(db.text(db.decls[label].name));
    std::vector<std::string_view> segs = segments(scope_text);
    while (segs.size() > 1 && std::any_of(inner.begin(), inner.end(), [&](std::string_view l) {
               return segment_names(segs.back(), l);
           }))
        segs.pop_back();
    return join_first(segs, segs.size());
}

// The text of the instance, block or generate that holds region `r`, seen from `scope_text`.
std::optional<std::string> region_prefix(Interp& interp, const ProcessInfo& process,
                                         std::string_view scope_text, bool own_scope, RegionId r) {
    if (!own_scope) return std::nullopt;
    if (auto p = enclosing_prefix(interp, process, scope_text, r)) return p;
    return scope_prefix(interp, scope_text, r);
}

}  // namespace

std::string decl_path_name(Interp& interp, const ProcessInfo& process, sema::DeclId decl,
                           const DeclScope* scope, bool instance_form) {
    const Db& db = *interp.db;
    for (size_t guard = 0; guard < db.decls.size(); ++guard) {
        const auto* alias = db.decls[decl].get_if<sema::AliasData>();
        if (!alias) break;
        decl = alias->target;
    }
    const sema::Decl& d = db.decls[decl];
    const std::string_view name = db.text(d.name);
    std::string scope_text =
        !scope ? std::string() : instance_form ? scope->name() : colon_path(scope->path());
    bool own_scope = scope && !scope->protected_type;
    bool from_holder = false;
    if (d.kind() == DeclKind::Type && scope && scope->protected_type) {
        // A type is named where it is declared, also from inside a protected object: from the
        // scope that holds the object.
        const size_t cut = scope_text.rfind(':');
        if (cut != std::string::npos && cut > 0) {
            scope_text.resize(cut);
            from_holder = true;
        }
    }

    switch (d.kind()) {
        case DeclKind::Package:
            return fmt::format(":{}:{}:", library_of(db, decl, true), name);
        case DeclKind::Label:
            if (auto p = up_to_label(scope_text, name)) return *p + ":";
            break;
        case DeclKind::Entity:
        case DeclKind::Architecture: {
            const RegionId r = d.kind() == DeclKind::Entity ? d.as<sema::EntityData>().region
                                                             : d.as<sema::ArchitectureData>().region;
            return region_prefix(interp, process, scope_text, own_scope, r).value_or(scope_text) +
                   ":";
        }
        default:
            break;
    }
    if (protected_regions(interp).contains(d.region))
        return fmt::format("{}:{}", scope_text, name);

    // The enclosing subprograms, innermost first, up to a package, a protected type (whose
    // methods are named from the object) or the first other region; loops take no segment.
    const auto& owners = decl_library_map(interp);
    RegionId r = d.region;
    std::vector<sema::DeclId> subprograms;
    std::optional<sema::DeclId> package;
    bool in_object = false;
    for (size_t guard = 0; guard <= db.regions.size(); ++guard) {
        if (protected_regions(interp).contains(r)) {
            in_object = true;
            break;
        }
        const auto o = owners.find(r);
        if (o == owners.end()) {
            const sema::Region& region = db.regions[r];
            if (region.kind != RegionKind::Loop || !region.parent) break;
            r = *region.parent;
            continue;
        }
        if (db.decls[o->second].kind() != DeclKind::Subprogram) {
            package = o->second;
            break;
        }
        subprograms.push_back(o->second);
        r = db.decls[o->second].region;
    }

    std::string out;
    if (in_object) {
        out = scope_text;
    } else if (package) {
        out = fmt::format(":{}:{}", library_of(db, *package, true), db.text(db.decls[*package].name));
    } else if (from_holder) {
        // The holder of an object of a process's own type is that process.
        out = db.regions[r].kind == RegionKind::Process
                  ? scope_text
                  : scope_prefix(interp, scope_text, r).value_or(scope_text);
    } else if (process.region && *process.region == r) {
        out = instance_form ? process_instance_name(process) : process_path_name(process);
    } else {
        std::optional<std::string> p = region_prefix(interp, process, scope_text, own_scope, r);
        if (!p)
            if (const sema::DeclId* label = region_labels(interp).find(r))
                p = up_to_label(scope_text, db.text(db.decls[*label].name));
        out = p.value_or(scope_text);
    }
    for (size_t i = subprograms.size(); i-- > 0;) {
        out += ':';
        out += decl_name_text(db, subprograms[i]);
    }
    out += ':';
    const bool subprogram = d.kind() == DeclKind::Subprogram;
    if (subprogram)
        out += decl_name_text(db, decl);
    else
        out += name;
    if (subprogram || d.kind() == DeclKind::Label) out += ':';
    return out;
}

}  // namespace vexa::sim
