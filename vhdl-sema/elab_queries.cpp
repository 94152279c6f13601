#include "vhdl-sema/elab_queries.h"

#include "vhdl-sema/seq_stmt.h"

namespace vexa::sema {

std::vector<DeclId> body_parameters(const Db& db, const StmtBody& body) {
    std::vector<DeclId> out;
    for (DeclId d : db.regions[body.region].decls) {
        const auto* o = db.decls[d].get_if<ObjectData>();
        if (o && o->interface == InterfaceKind::Parameter) out.push_back(d);
    }
    return out;
}

std::optional<DeclId> package_body(const Db& db, DeclId package) {
    const Decl& d = db.decls[package];
    if (!d.get_if<PackageData>()) return std::nullopt;
    for (const DesignLibrary& lib : db.libraries) {
        auto unit = lib.units.find(d.name);
        if (unit == lib.units.end() || unit->second != package) continue;
        auto body = lib.package_bodies.find(d.name);
        if (body != lib.package_bodies.end()) return body->second;
    }
    return std::nullopt;
}

DeclId protected_body_decl(const Db& db, TypeId protected_type, DeclId method) {
    const auto* def = db.types[protected_type].get_if<ProtectedDef>();
    if (!def || !def->body) return method;
    // A method completed in place is its own body; the body's private overloads of the same
    // name are other subprograms.
    const auto* sub = db.decls[method].get_if<SubprogramData>();
    if (sub && sub->body.kind == SubprogramImplKind::Body) return method;
    Symbol name = db.decls[method].name;
    std::span<const DeclId> declared = db.regions[def->region].lookup(name);
    std::span<const DeclId> bodies = db.regions[*def->body].lookup(name);
    size_t pos = 0;
    bool found = false;
    for (DeclId d : declared) {
        if (d == method) {
            found = true;
            break;
        }
        if (db.decls[d].get_if<SubprogramData>()) ++pos;
    }
    if (!found) return method;
    for (DeclId d : bodies) {
        if (!db.decls[d].get_if<SubprogramData>()) continue;
        if (pos == 0) return d;
        --pos;
    }
    return method;
}

IdMap<RegionId, DeclId> region_labels(const Db& db) {
    IdMap<RegionId, DeclId> out;
    for (const auto& [label, region] : db.label_regions) {
        DeclId* have = out.find(region);
        if (!have || label < *have) out[region] = label;
    }
    return out;
}

}  // namespace vexa::sema
