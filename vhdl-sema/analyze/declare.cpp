/*
 * Enters declarations into regions and decides which earlier declarations of the same name are
 * hidden, replaced or in conflict. Names with many overloads would make that quadratic, so long
 * name lists get an incremental summary that narrows the entries to compare; the exact comparison
 * still takes place in declare_checked. A conflict is reported but does not stop the declaration,
 * so callers get an id either way. A second small mechanism records names whose declaration
 * failed, and searches them outward from the current region.
 */
#include "vhdl-sema/analyze/declare.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

bool is_overloadable(const Db& db, DeclId d) {
    // Aliases are followed first, so an alias of a function counts as overloadable and an alias of
    // a signal does not.
    DeclKind k = db.decls[resolve_aliases(db, d)].kind();
    return k == DeclKind::EnumerationLiteral || k == DeclKind::Subprogram;
}

bool is_predefined_operation(const Db& db, DeclId d) {
    // Aliases are not followed here: an alias of a predefined operation gives false.
    const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
    return s && s->is_predefined();
}

bool same_profile(const Db& db, const SubprogramData& x, const SubprogramData& y) {
    return subprogram_profile(db, x) == subprogram_profile(db, y);
}

namespace {

// Name lists shorter than this are read whole by the homograph checks.
constexpr size_t kSummarisedLength = 16;

// Must agree with subprogram_profile: equal profiles have to give equal hashes, or a duplicate
// would be missed. Unequal profiles may collide, which costs only an extra comparison in the
// caller.
uint64_t profile_hash(const Db& db, const SubprogramData& s) {
    uint64_t h = platform::hash_word(s.purity == Purity::Procedure ? 1 : 2);
    for (DeclId param : s.params) {
        const ObjectData* obj = db.decls[param].get_if<ObjectData>();
        // Base types are hashed, so parameters of `natural` and `integer` give the same value, as
        // both have integer as base.
        h = platform::hash_combine(h, obj ? base_type(db, obj->type).value : UINT32_MAX);
    }
    if (s.return_type) h = platform::hash_combine(h, base_type(db, *s.return_type).value);
    return h;
}

// Whether `d` is still in `list`, which the summary found sorted.
bool still_listed(std::span<const DeclId> list, DeclId d) {
    // Valid only after refresh has returned true for this list, since a binary search needs
    // ascending ids.
    return std::binary_search(list.begin(), list.end(), d);
}

// Brings the summary of a long name list up to date with the list; false when the list is not
// in declaration order (lists copied from several regions), which the summary cannot serve.
bool refresh(const Db& db, NameSummary& s, std::span<const DeclId> list, bool profiles) {
    // The summary is good only if its prefix still ends where it did. If 20 entries were covered
    // and one of them has been removed, the list is shorter or position 19 holds another id, and
    // the summary is rebuilt from the start. Asking for profiles the first time also forces a
    // rebuild, as the entries read so far were not hashed.
    if (s.covered > list.size() || (s.covered > 0 && list[s.covered - 1] != s.last) ||
        s.profiles != profiles)
        s = NameSummary{};
    s.profiles = profiles;
    // Continues after the covered prefix, so a growing list is not reread for each new
    // declaration.
    for (size_t i = s.covered; i < list.size(); ++i) {
        DeclId d = list[i];
        // Ids must rise strictly; an equal or smaller one breaks the binary search and the
        // ordering of results. The summary is emptied and the caller falls back to the full list.
        if (i > 0 && !(list[i - 1] < d)) {
            s = NameSummary{};
            return false;
        }
        // Classified by the alias's target but stored under the alias's own id, because that id is
        // what the name list holds.
        const Decl& target = db.decls[resolve_aliases(db, d)];
        if (const SubprogramData* sub = target.get_if<SubprogramData>()) {
            if (profiles) s.by_profile[profile_hash(db, *sub)].push_back(d);
        } else if (target.kind() != DeclKind::EnumerationLiteral) {
            s.not_overloadable.push_back(d);
        }
    }
    s.covered = static_cast<uint32_t>(list.size());
    if (!list.empty()) s.last = list.back();
    return true;
}

// The entries of `name` in `region` that a homograph check must read: every one for a short
// list; for a long one only those that are not overloadable and, with `profile`, the
// subprograms whose profile may equal it. In list order.
std::vector<DeclId> homograph_candidates(Analyzer& a, RegionId region, Symbol name,
                                         const SubprogramData* profile) {
    const Db& db = a.db;
    std::span<const DeclId> list = db.regions[region].lookup(name);
    // A list of 15 entries is copied whole; from 16 on the summary is used.
    if (list.size() < kSummarisedLength) return {list.begin(), list.end()};
    if (!a.homographs) a.homographs = std::make_unique<HomographIndex>();
    NameSummary& s = a.homographs->names[std::pair{region, name}];
    // Once profiles have been asked for they stay on, so calls with and without a profile do not
    // keep resetting each other's summary.
    if (!refresh(db, s, list, s.profiles || profile != nullptr))
        return {list.begin(), list.end()};
    std::vector<DeclId> out;
    for (DeclId d : s.not_overloadable)
        if (still_listed(list, d)) out.push_back(d);
    if (profile) {
        if (const SmallVec<DeclId, 1>* same = s.by_profile.get(profile_hash(db, *profile)))
            for (DeclId d : *same)
                if (still_listed(list, d)) out.push_back(d);
        // Two ascending sequences were joined, and sorting by id restores list order because the
        // list itself is ascending.
        std::sort(out.begin(), out.end());
    }
    return out;
}

}  // namespace

DeclId declare_checked(Analyzer& a, RegionId region, Symbol name, Decl decl, uint32_t start,
                       uint32_t end) {
    Db& db = a.db;
    Span span{start, end};
    // Predefined operations skip this block: they neither hide anything nor count as repeated
    // declarations.
    if (const SubprogramData* sub = decl.get_if<SubprogramData>(); sub && !sub->is_predefined()) {
        // An explicit subprogram hides the predefined operations of its profile.
        SubprogramProfile profile = subprogram_profile(db, *sub);
        std::vector<DeclId> same = homograph_candidates(a, region, name, sub);
        // The candidates are a copy, so hiding entries of the region during the loop does not
        // disturb it. The profile is compared exactly here, since a hash match or a short list
        // proves nothing.
        for (DeclId d : same) {
            DeclId r = resolve_aliases(db, d);
            const SubprogramData* other = db.decls[r].get_if<SubprogramData>();
            if (other && other->is_predefined() && subprogram_profile(db, *other) == profile)
                hide_decl(db, region, d);
        }
        for (DeclId d : same) {
            const Decl& other = db.decls[d];
            const SubprogramData* s = other.get_if<SubprogramData>();
            // An entry at the same source span is the same piece of source, not a second
            // declaration. Aliases have no SubprogramData and are passed over.
            if (!s || s->is_predefined() || other.span == span) continue;
            if (subprogram_profile(db, *s) != profile) continue;
            // The duplicate is not reported when an error already exists or diagnostics are quiet.
            // One report is enough, so the loop ends at the first match.
            if (!a.has_error() && !a.quiet())
                diag_at_span(a, span, Rule::Redeclaration,
                             fmt::format("`{}` is already declared in this region with the same "
                                         "parameter and result types",
                                         db.text(name)),
                             std::nullopt, "12.3");
            break;
        }
    }

    RegionKind kind = db.regions[region].kind;
    if (kind != RegionKind::Root && kind != RegionKind::Library) {
        // Of a long list, only the entries that are not overloadable can be the entity's alias
        // or conflict with an overloadable declaration.
        bool new_overloadable = decl.kind() == DeclKind::EnumerationLiteral ||
                                decl.kind() == DeclKind::Subprogram ||
                                (decl.kind() == DeclKind::Alias &&
                                 is_overloadable(db, decl.as<AliasData>().target));
        // A declaration of the entity's own name replaces the alias that makes it visible.
        std::vector<DeclId> own_aliases;
        // The aliases are gathered first and removed afterwards. An entity `e` with a port `e` is
        // the typical case: the port takes over the name without a conflict.
        for (DeclId d : homograph_candidates(a, region, name, nullptr)) {
            const AliasData* al = db.decls[d].get_if<AliasData>();
            if (!al) continue;
            const Decl& target = db.decls[al->target];
            if (target.kind() == DeclKind::Entity && target.name == name) own_aliases.push_back(d);
        }
        for (DeclId d : own_aliases) {
            hide_decl(db, region, d);
            // Hiding deals with lookup by name; the alias is also taken out of the region's
            // declaration list, which other passes walk directly.
            auto& decls = db.regions[region].decls;
            decls.erase(std::remove(decls.begin(), decls.end(), d), decls.end());
        }

        // Two overloadable declarations never conflict here; equal profiles were dealt with above.
        // An entry belonging to another region conflicts unless it is an entity, architecture or
        // alias, so an architecture may reuse its entity's name but not that of a port.
        auto conflicts = [&](DeclId x) {
            if (new_overloadable && is_overloadable(db, x)) return false;
            const Decl& xd = db.decls[x];
            DeclKind xk = xd.kind();
            return xd.region == region ||
                   (xk != DeclKind::Entity && xk != DeclKind::Architecture && xk != DeclKind::Alias);
        };
        // An architecture also searches the entity it completes, since the two form one
        // declarative region.
        std::vector<RegionId> searched{region};
        if (kind == RegionKind::Architecture && db.regions[region].completes)
            searched.push_back(*db.regions[region].completes);
        bool conflict = false;
        for (RegionId r : searched) {
            std::span<const DeclId> list = db.regions[r].lookup(name);
            std::vector<DeclId> candidates;
            // Narrowing is right only for an overloadable newcomer. A signal, say, conflicts with
            // overloads too, so it needs the full list.
            if (new_overloadable && list.size() >= kSummarisedLength) {
                candidates = homograph_candidates(a, r, name, nullptr);
                list = candidates;
            }
            for (DeclId x : list)
                if (conflicts(x)) {
                    conflict = true;
                    break;
                }
            if (conflict) break;
        }
        if (conflict)
            diag_at_span(a, span, Rule::Redeclaration,
                         fmt::format("`{}` is already declared in this region", db.text(name)),
                         "rename one of the two declarations", "12.3");
    }

    decl.name = name;
    decl.span = span;
    // Reached after a conflict too, so both declarations exist from then on.
    DeclId id = declare(db, region, std::move(decl), a.file);
    if (kind != RegionKind::Root) a.declared_in_unit.push_back(id);
    return id;
}

void note_failed_declaration(Analyzer& a, const NodeRef& decl, size_t mark) {
    bool error = false;
    // Warnings and notes do not count: without an error since the mark, nothing is recorded and
    // later uses are reported as usual.
    for (size_t i = mark; i < a.diagnostics.size(); ++i)
        error |= a.diagnostics[i].second.level == syntax::DiagLevel::Error;
    if (!error) return;
    std::vector<uint32_t> names;
    // Types and subtypes declare one name, and the other kinds may declare a list of them, each
    // recorded separately.
    if (decl.kind() == syntax::NodeKind::TypeDecl || decl.kind() == syntax::NodeKind::SubtypeDecl) {
        if (auto t = own_identifier_token(decl)) names.push_back(*t);
    } else {
        names = identifier_tokens(decl);
    }
    for (uint32_t tok : names)
        a.failed_declarations.emplace_back(a.region, intern_identifier(a.db, decl.token_text(tok)));
}

bool declaration_failed(const Analyzer& a, Symbol name) {
    if (a.failed_declarations.empty()) return false;
    const Db& db = a.db;
    // Goes outward through the parents and, at each level, along the regions it completes. From a
    // process in an architecture, a name that failed in the entity is therefore found too.
    for (std::optional<RegionId> r = a.region; r; r = db.regions[*r].parent)
        for (std::optional<RegionId> c = r; c; c = db.regions[*c].completes)
            for (const auto& [region, failed] : a.failed_declarations)
                if (region == *c && failed == name) return true;
    return false;
}

}  // namespace vexa::sema
