/*
 * Finds the declarations a simple name can denote at the analyzer's current region and remembers
 * the answers. visible_decls first asks visible_scope for the outermost region that would give the
 * same answer, then caches under that region and the name, so nested regions share one entry. On a
 * miss compute_visible_decls walks outward, taking directly visible overloads as it goes and
 * holding back what use and library clauses offer until the walk ends. Both caches live in the
 * Analyzer and are checked against the database's change counter.
 */
#include "vhdl-sema/analyze/visibility.h"

#include <algorithm>

#include "platform/hash_map.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

// Counts answers from the cache too, but not direct calls of compute_visible_decls.
thread_local uint64_t g_visible_calls = 0;

// Declarations that are not predefined operations first, each group in the given order.
void explicit_first(const Db& db, std::vector<DeclId>& list) {
    std::stable_partition(list.begin(), list.end(), [&](DeclId d) {
        return !is_predefined_operation(db, resolve_aliases(db, d));
    });
}

// Equal for declarations of equal denotation (decl_denotation), without building it.
uint64_t denotation_key(const Db& db, DeclId d) {
    d = resolve_aliases(db, d);
    const Decl& decl = db.decls[d];
    // The leading 1, 2 or 3 keeps the three cases apart. A literal adds only its base type, so all
    // literals of one type share a key and take() must still compare denotations.
    if (const auto* lit = decl.get_if<EnumerationLiteralData>())
        return platform::hash_combine(1, base_type(db, lit->type).value);
    const auto* s = decl.get_if<SubprogramData>();
    if (!s) return platform::hash_combine(2, d.value);
    uint64_t h = platform::hash_combine(3, s->purity == Purity::Procedure);
    h = platform::hash_combine(h, s->return_type ? base_type(db, *s->return_type).value : ~0u);
    for (DeclId p : s->params) {
        const auto* obj = db.decls[p].get_if<ObjectData>();
        h = platform::hash_combine(h, obj ? base_type(db, obj->type).value : ~0u);
    }
    return h;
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
    std::vector<uint64_t> taken;  // denotation_key of each result entry
    platform::HashSet<uint64_t> keys;  // of `taken`, once it is long
    constexpr size_t kScanLimit = 16;
    std::vector<DeclId> candidates;
    // Appends d unless an entry of equal denotation is there already, so the first one taken wins.
    // Equal keys may be a mere collision, hence the decl_denotation test.
    auto take = [&](DeclId d) {
        uint64_t key = denotation_key(db, d);
        bool seen = true;
        // With fewer than 16 entries the keys are scanned directly. The first take that finds 16
        // copies them into the set; from then on a key new to the set skips the scan.
        if (taken.size() >= kScanLimit) {
            if (keys.empty())
                for (uint64_t k : taken) keys.insert(k);
            seen = !keys.insert(key).second;
        }
        if (seen)
            for (size_t i = 0; i < taken.size(); ++i)
                if (taken[i] == key && decl_denotation(db, result[i]) == decl_denotation(db, d))
                    return;
        taken.push_back(key);
        result.push_back(d);
    };

    std::optional<RegionId> scope = start;
    std::vector<DeclId> list;
    std::vector<RegionId> chain;
    while (scope) {
        chain.clear();
        // The region itself comes first, then what it completes. The size bound ends the walk even
        // if the links form a loop.
        for (std::optional<RegionId> r = *scope; r && chain.size() <= db.regions.size();
             r = db.regions[*r].completes)
            chain.push_back(*r);

        for (RegionId r : chain) {
            auto names = db.regions[r].lookup(name);
            list.assign(names.begin(), names.end());
            // take() keeps the first of equal denotation, so an explicit declaration must come
            // before a predefined one to win over it.
            explicit_first(db, list);
            for (DeclId d : list) {
                if (is_overloadable(db, d)) {
                    take(d);
                } else if (result.empty()) {
                    // Nothing further out is searched, and candidates already gathered from use
                    // clauses are dropped. Once an overload has been taken, a non-overloadable
                    // declaration is skipped instead and the walk goes on.
                    return {d};
                }
            }
        }
        for (RegionId r : chain) {
            const Region& region = db.regions[r];
            for (const UseEntry& use : region_uses(db, region)) {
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
            for (LibraryId lib : region_libraries(db, region))
                if (db.libraries[lib].name == name) candidates.push_back(db.libraries[lib].decl);
        }
        scope = db.regions[*scope].parent;
    }

    // A declaration reached through two use clauses must count once, or the caller would see it in
    // conflict with itself. The order is now that of the ids, not of the clauses.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<DeclId> overloadable, others;
    for (DeclId d : candidates) (is_overloadable(db, d) ? overloadable : others).push_back(d);
    // An explicit declaration that cannot be overloaded (a constant `flush`) is a homograph of
    // every implicit operation of its name (a file type's FLUSH) and hides it.
    if (!others.empty())
        std::erase_if(overloadable, [&](DeclId d) {
            return is_predefined_operation(db, resolve_aliases(db, d));
        });
    explicit_first(db, overloadable);
    if (!result.empty() || !overloadable.empty()) {
        for (DeclId d : overloadable) take(d);
        return result;
    }
    return others;
}

RegionId lookup_scope(const Db& db, RegionId start, Symbol name) {
    RegionId scope = start;
    for (uint32_t steps = 0; steps <= db.regions.size(); ++steps) {
        std::optional<RegionId> parent = db.regions[scope].parent;
        if (!parent) return scope;
        uint32_t chain = 0;
        for (std::optional<RegionId> r = scope; r && chain <= db.regions.size();
             r = db.regions[*r].completes, ++chain) {
            const Region& region = db.regions[*r];
            // These tests cover the sources compute_visible_decls reads names from. A source added
            // there must be tested here too, or regions with different answers would share a cache
            // entry.
            if (!region_uses(db, region).empty() || !region_libraries(db, region).empty() ||
                !region.lookup(name).empty())
                return scope;
        }
        scope = *parent;
    }
    return scope;
}

std::vector<DeclId> named_decls(Analyzer& a, Symbol name, std::optional<RegionId> region) {
    if (!region) return visible_decls(a, name);
    auto l = a.db.regions[*region].lookup(name);
    // Only the region's own declarations: no use clauses, completed regions, version filter or
    // merging of equal denotations.
    return {l.begin(), l.end()};
}

RegionId visible_scope(Analyzer& a, Symbol name) {
    uint64_t now = a.db.change_counter;
    uint64_t key = uint64_t(a.region.value) << 32 | name.value;
    const ScopeEntry* entry = a.visible_cache.scopes.get(key);
    if (entry && a.db.lookup_changes.unchanged_since(now, name, entry->counter))
        return entry->scope;
    RegionId scope = lookup_scope(a.db, a.region, name);
    a.visible_cache.scopes[key] = ScopeEntry{now, scope};
    return scope;
}

std::vector<DeclId> visible_decls(Analyzer& a, Symbol name) {
    ++g_visible_calls;
    VisibleCache& cache = a.visible_cache;
    uint64_t now = a.db.change_counter;
    RegionId scope = visible_scope(a, name);
    uint64_t key = uint64_t(scope.value) << 32 | name.value;
    const VisibleEntry* entry = cache.entries.get(key);
    if (entry && a.db.lookup_changes.unchanged_since(now, name, entry->counter))
        return entry->decls;

    std::vector<DeclId> out = compute_visible_decls(a, scope, name);
    // A declaration of this name that is not a library keeps its meaning. If nothing is visible,
    // or a library is among the results, the name stands for the analyzer's own library.
    if (a.db.text(name) == "work") {
        bool user_decl = !out.empty() && std::none_of(out.begin(), out.end(), [&](DeclId d) {
            return a.db.decls[d].kind() == DeclKind::Library;
        });
        if (!user_decl) out = {a.db.libraries[a.library].decl};
    }
    VisibleEntry& slot = cache.entries[key];
    // The counter was read before the lookup, so the entry never claims to be newer than the state
    // it was computed from.
    slot.counter = now;
    slot.decls = out;
    return out;
}

}  // namespace vexa::sema
