#include "vhdl-sema/analyze/visibility.h"

#include <algorithm>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

thread_local uint64_t g_visible_calls = 0;

// Declarations that are not predefined operations first, each group in the given order.
void explicit_first(const Db& db, std::vector<DeclId>& list) {
    std::stable_partition(list.begin(), list.end(), [&](DeclId d) {
        return !is_predefined_operation(db, resolve_aliases(db, d));
    });
}

}  // namespace

uint64_t visible_decls_calls() { return g_visible_calls; }

std::vector<DeclId> compute_visible_decls(Analyzer& a, RegionId start, Symbol name) {
    const Db& db = a.db;
    bool gated = std::find(db.builtin_files.begin(), db.builtin_files.end(), a.file) ==
                 db.builtin_files.end();
    auto hidden_by_version = [&](DeclId d) {
        if (!gated || a.version >= VhdlVersion::Vhdl2019) return false;
        if (db.since_2019_decls.count(d)) return true;
        return a.version < VhdlVersion::Vhdl2008 && db.since_2008_decls.count(d);
    };

    std::vector<DeclId> result;
    std::vector<Denotation> taken;
    std::vector<DeclId> candidates;
    auto take = [&](DeclId d) {
        Denotation den = decl_denotation(db, d);
        if (std::find(taken.begin(), taken.end(), den) != taken.end()) return;
        taken.push_back(std::move(den));
        result.push_back(d);
    };

    std::optional<RegionId> scope = start;
    std::vector<DeclId> list;
    while (scope) {
        std::vector<RegionId> chain;
        for (std::optional<RegionId> r = *scope; r && chain.size() <= db.regions.size();
             r = db.regions[*r].completes)
            chain.push_back(*r);

        for (RegionId r : chain) {
            auto names = db.regions[r].lookup(name);
            list.assign(names.begin(), names.end());
            explicit_first(db, list);
            for (DeclId d : list) {
                if (is_overloadable(db, d)) {
                    take(d);
                } else if (result.empty()) {
                    return {d};
                }
            }
        }
        for (RegionId r : chain) {
            const Region& region = db.regions[r];
            for (const UseEntry& use : region.uses) {
                switch (use.kind) {
                case UseKind::Region:
                    for (DeclId d : db.regions[use.region].lookup(name))
                        if (!hidden_by_version(d)) candidates.push_back(d);
                    break;
                case UseKind::Decls:
                    for (DeclId d : use.decls)
                        if (db.decls[d].name == name) candidates.push_back(d);
                    break;
                case UseKind::Library: {
                    const auto& units = db.libraries[use.library].units;
                    if (auto it = units.find(name); it != units.end())
                        candidates.push_back(it->second);
                    break;
                }
                }
            }
            for (LibraryId lib : region.libraries)
                if (db.libraries[lib].name == name) candidates.push_back(db.libraries[lib].decl);
        }
        scope = db.regions[*scope].parent;
    }

    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<DeclId> overloadable, others;
    for (DeclId d : candidates) (is_overloadable(db, d) ? overloadable : others).push_back(d);
    explicit_first(db, overloadable);
    if (!result.empty() || !overloadable.empty()) {
        for (DeclId d : overloadable) take(d);
        return result;
    }
    return others;
}

std::vector<DeclId> visible_decls(Analyzer& a, Symbol name) {
    ++g_visible_calls;
    VisibleCache& cache = a.visible_cache;
    if (cache.counter != a.db.change_counter) {
        cache.entries.clear();
        cache.counter = a.db.change_counter;
    }
    uint64_t key = uint64_t(a.region.value) << 32 | name.value;
    if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;

    std::vector<DeclId> out = compute_visible_decls(a, a.region, name);
    if (a.db.text(name) == "work") {
        bool user_decl = !out.empty() && std::none_of(out.begin(), out.end(), [&](DeclId d) {
            return a.db.decls[d].kind() == DeclKind::Library;
        });
        if (!user_decl) out = {a.db.libraries[a.library].decl};
    }
    cache.entries.try_emplace(key, out);
    return out;
}

}  // namespace vexa::sema
