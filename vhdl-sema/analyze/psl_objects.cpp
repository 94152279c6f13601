#include "vhdl-sema/analyze/psl_objects.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/psl_internal.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

namespace {

// The directive's first own significant token is `cover`.
bool is_cover_directive(const NodeRef& directive) {
    auto tokens = directive.own_significant_tokens();
    return !tokens.empty() && ascii_lower(directive.token_text(tokens.front())) == "cover";
}

DeclId declare_hidden(Analyzer& a, std::string_view name, ObjectClass cls, TypeId type,
                      ExprId value, Span span) {
    DeclId d = declare_checked(
        a, a.region, intern(a.db, name),
        Decl{Symbol{}, ObjectData{cls, type, value, InterfaceKind::None, Mode::In}, {}, {}},
        span.start, span.end);
    a.pending_declarations[a.region].push_back(d);
    psl_context(a).hidden_objects[a.region].push_back(d);
    return d;
}

}  // namespace

void declare_psl_directive_objects(Analyzer& a, const NodeRef& directive, DeclId label) {
    Db& db = a.db;
    std::optional<TypeId> boolean = db.standard_types.boolean;
    if (!boolean) return;
    std::string label_text(db.text(db.decls[label].name));
    Span span = node_span(directive.tree(), directive.index());
    ExprId initial = db.exprs.add_literal(lit_enum(is_cover_directive(directive) ? 0 : 1), *boolean, span);
    DeclId status = declare_hidden(a, fmt::format("{}'signal", label_text), ObjectClass::Signal,
                                   *boolean, initial, span);
    db.psl_signal_objects.insert_or_assign(label, status);
    std::optional<TypeId> integer = db.standard_types.integer;
    if (!integer) return;
    DeclId now = declare_hidden(a, fmt::format("{}'signal now", label_text),
                                ObjectClass::SharedVariable, *integer,
                                db.exprs.add_literal(lit_integer(-1), *integer, span), span);
    db.psl_signal_now_objects.insert_or_assign(status, now);
    DeclId event = declare_hidden(a, fmt::format("{}'event", label_text),
                                  ObjectClass::SharedVariable, *integer,
                                  db.exprs.add_literal(lit_integer(-1), *integer, span), span);
    db.psl_event_objects.insert_or_assign(label, event);
}

void note_psl_directive(Analyzer& a, const NodeRef& directive) {
    if (a.db.psl_directive_site) return;
    a.db.psl_directive_site =
        PslDirectiveSite{a.file, node_span(directive.tree(), directive.index()).start};
}

bool has_psl_assert_part(Analyzer& a, const NodeRef& assertion) {
    if (!a.psl || a.psl->declarations.empty()) return false;
    for (const auto& [lead, child] : children_with_leading_token(assertion)) {
        if (static_cast<syntax::TokenKind>(lead) != syntax::TokenKind::KwAssert) continue;
        return find_psl_instance(a, child).has_value();
    }
    return false;
}

std::vector<DeclId> take_pending_declarations(Analyzer& a, RegionId region) {
    auto it = a.pending_declarations.find(region);
    if (it == a.pending_declarations.end()) return {};
    std::vector<DeclId> out = std::move(it->second);
    a.pending_declarations.erase(it);
    return out;
}

}  // namespace vexa::sema
