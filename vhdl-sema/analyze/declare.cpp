#include "vhdl-sema/analyze/declare.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

bool is_overloadable(const Db& db, DeclId d) {
    DeclKind k = db.decls[resolve_aliases(db, d)].kind();
    return k == DeclKind::EnumerationLiteral || k == DeclKind::Subprogram;
}

bool is_predefined_operation(const Db& db, DeclId d) {
    const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
    return s && s->is_predefined();
}

bool same_profile(const Db& db, const SubprogramData& x, const SubprogramData& y) {
    return subprogram_profile(db, x) == subprogram_profile(db, y);
}

namespace {

// Copies the name list, since hiding changes it.
std::vector<DeclId> names_in(const Db& db, RegionId region, Symbol name) {
    auto list = db.regions[region].lookup(name);
    return {list.begin(), list.end()};
}

}  // namespace

DeclId declare_checked(Analyzer& a, RegionId region, Symbol name, Decl decl, uint32_t start,
                       uint32_t end) {
    Db& db = a.db;
    Span span{start, end};
    if (const SubprogramData* sub = decl.get_if<SubprogramData>(); sub && !sub->is_predefined()) {
        // An explicit subprogram hides the predefined operations of its profile.
        SubprogramProfile profile = subprogram_profile(db, *sub);
        for (DeclId d : names_in(db, region, name)) {
            DeclId r = resolve_aliases(db, d);
            const SubprogramData* other = db.decls[r].get_if<SubprogramData>();
            if (other && other->is_predefined() && subprogram_profile(db, *other) == profile)
                hide_decl(db, region, d);
        }
        for (DeclId d : names_in(db, region, name)) {
            const Decl& other = db.decls[d];
            const SubprogramData* s = other.get_if<SubprogramData>();
            if (!s || s->is_predefined() || other.span == span) continue;
            if (subprogram_profile(db, *s) != profile) continue;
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
        // A declaration of the entity's own name replaces the alias that makes it visible.
        std::vector<DeclId> own_aliases;
        for (DeclId d : names_in(db, region, name)) {
            const AliasData* al = db.decls[d].get_if<AliasData>();
            if (!al) continue;
            const Decl& target = db.decls[al->target];
            if (target.kind() == DeclKind::Entity && target.name == name) own_aliases.push_back(d);
        }
        for (DeclId d : own_aliases) {
            hide_decl(db, region, d);
            auto& decls = db.regions[region].decls;
            decls.erase(std::remove(decls.begin(), decls.end(), d), decls.end());
        }

        bool new_overloadable = decl.kind() == DeclKind::EnumerationLiteral ||
                                decl.kind() == DeclKind::Subprogram ||
                                (decl.kind() == DeclKind::Alias &&
                                 is_overloadable(db, decl.as<AliasData>().target));
        auto conflicts = [&](DeclId x) {
            if (new_overloadable && is_overloadable(db, x)) return false;
            const Decl& xd = db.decls[x];
            DeclKind xk = xd.kind();
            return xd.region == region ||
                   (xk != DeclKind::Entity && xk != DeclKind::Architecture && xk != DeclKind::Alias);
        };
        std::vector<RegionId> searched{region};
        if (kind == RegionKind::Architecture && db.regions[region].completes)
            searched.push_back(*db.regions[region].completes);
        bool conflict = false;
        for (RegionId r : searched) {
            for (DeclId x : db.regions[r].lookup(name))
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
    decl.file = a.file;
    DeclId id = declare(db, region, std::move(decl));
    if (kind != RegionKind::Root) a.declared_in_unit.push_back(id);
    return id;
}

void note_failed_declaration(Analyzer& a, const NodeRef& decl, size_t mark) {
    bool error = false;
    for (size_t i = mark; i < a.diagnostics.size(); ++i)
        error |= a.diagnostics[i].second.level == syntax::DiagLevel::Error;
    if (!error) return;
    std::vector<uint32_t> names;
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
    for (std::optional<RegionId> r = a.region; r; r = db.regions[*r].parent)
        for (std::optional<RegionId> c = r; c; c = db.regions[*c].completes)
            for (const auto& [region, failed] : a.failed_declarations)
                if (region == *c && failed == name) return true;
    return false;
}

}  // namespace vexa::sema
