#include "sim/elab/lookups.h"

#include "sim/signal_ref.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sim {

PackageUnits package_units(const sema::Db& db) {
    return PackageUnits{&db, 0, std::nullopt};
}

std::optional<sema::DeclId> next_package_unit(PackageUnits& it) {
    const sema::Db& db = *it.db;
    while (it.library < db.libraries.size()) {
        const auto& units = db.libraries[sema::LibraryId(it.library)].units;
        if (!it.at) it.at = units.begin();
        while (*it.at != units.end()) {
            const sema::DeclId unit = (*it.at)->second;
            ++*it.at;
            if (db.decls[unit].get_if<sema::PackageData>()) return unit;
        }
        it.at.reset();
        ++it.library;
    }
    return std::nullopt;
}

BoundVunits bound_vunits(const sema::Db& db, std::string_view path) {
    return BoundVunits{&db, std::string(path), 0};
}

const sema::ConcurrentPart* find_name_nocase(BoundVunits& it) {
    const auto& list = it.db->vunit_bindings;
    while (it.next < list.size()) {
        const sema::VunitBinding& b = list[it.next++];
        if (b.part && sema::ascii_iequal(b.path, it.path)) return b.part.get();
    }
    return nullptr;
}

namespace {

bool in_scope(std::string_view name, std::string_view path) {
    return name.starts_with(path) && (name.size() == path.size() || name[path.size()] == '/');
}

}  // namespace

std::optional<ByteRange> next_scoped_signal_range(ScopedSignalRanges& it) {
    const size_t named = it.first.size() + it.second.size();
    while (it.next < named) {
        const size_t i = it.next++;
        const NamedRange& e = i < it.first.size() ? it.first[i] : it.second[i - it.first.size()];
        if (!it.filter || in_scope(e.name, it.path)) return e.range;
    }
    while (it.next - named < it.unnamed.size()) {
        const SignalRange& e = it.unnamed[it.next++ - named];
        if (e.id == it.signal) return ByteRange{e.start, e.end};
    }
    return std::nullopt;
}

}  // namespace vexa::sim
