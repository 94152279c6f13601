#include "vhdl-sema/analyze/nested_units.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/aliases.h"
#include "vhdl-sema/analyze/attribute_specs.h"
#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/analyze/declarative_items.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/analyze/protected_types.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subprograms.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

// ---------------------------------------------------------------------------------------------
// Nested packages

std::optional<DeclId> analyze_nested_package(Analyzer& a, const NodeRef& decl) {
    Db& db = a.db;
    auto tok = own_identifier_token(decl);
    if (!tok) return std::nullopt;
    Symbol name = intern_identifier(db, decl.token_text(*tok));
    Span span = token_span_of(decl, *tok);
    RegionId enclosing = a.region;
    RegionId region = new_region(db, RegionKind::Package, enclosing);
    DeclId package =
        declare_checked(a, enclosing, name, Decl{name, PackageData{region, {}}, enclosing, span},
                        span.start, span.end);
    std::vector<DeclId> declared;
    std::vector<DeclId> formals;
    auto clause = first_child_of_kind(decl, NodeKind::GenericClause);
    with_region(a, region, [&] {
        a.formal_subprogram_defaults = {};
        if (clause)
            if (auto list = first_child_of_kind(*clause, NodeKind::InterfaceList))
                formals = analyze_interface_list(a, *list, InterfaceKind::Generic);
        declared = analyze_declarative_part(a, decl);
    });
    if (clause) register_generic_package_template(a, package, decl.index(), enclosing, std::move(formals));
    ConcurrentPart part;
    part.declarations.append(declared.begin(), declared.end());
    store_statement_part(db, package, std::move(part));
    return package;
}

void analyze_nested_package_body(Analyzer& a, const NodeRef& body) {
    Db& db = a.db;
    auto tok = own_identifier_token(body);
    if (!tok) return;
    Symbol name = intern_identifier(db, body.token_text(*tok));
    auto find_in = [&](RegionId r) -> std::optional<DeclId> {
        for (DeclId d : db.regions[r].lookup(name))
            if (db.decls[d].kind() == DeclKind::Package) return d;
        return std::nullopt;
    };
    std::optional<DeclId> package = find_in(a.region);
    if (!package && db.regions[a.region].completes) package = find_in(*db.regions[a.region].completes);
    if (!package) {
        diag_at_node(a, body, Rule::Undeclared,
                     fmt::format("there is no package `{}` declared here for this body", db.text(name)),
                     "declare the package in the same declarative part, before its body", "4.8");
        return;
    }
    RegionId region = new_region(db, RegionKind::PackageBody, a.region);
    set_completes(db, region, db.decls[*package].as<PackageData>().region);
    with_region(a, region, [&] { analyze_declarative_part(a, body); });
    instantiate_package_body(a, *package, body.index(), a.region);
}

// ---------------------------------------------------------------------------------------------
// Subprogram instantiations

std::optional<DeclId> analyze_subprogram_instantiation(Analyzer& a, const NodeRef& decl) {
    Db& db = a.db;
    auto spec = first_child_of_kind(decl, NodeKind::SubprogramSpec);
    if (!spec) return std::nullopt;
    auto tok = own_identifier_token(*spec);
    if (!tok) return std::nullopt;
    Symbol name = intern_identifier(db, spec->token_text(*tok));
    std::optional<NodeRef> generic_name, signature;
    for (NodeRef c : decl.children()) {
        if (c.kind() == NodeKind::SimpleName || c.kind() == NodeKind::SelectedName) {
            generic_name = c;
            break;
        }
        if (c.kind() == NodeKind::Signature) {
            signature = c;
            generic_name = nth_child(c, 0);
            break;
        }
    }
    if (!generic_name) return std::nullopt;
    auto is_generic = [&](DeclId d) {
        const auto* s = db.generic_subprograms.get(resolve_aliases(db, d));
        return s && *s;
    };
    // The name may be overloaded (a non-generic subprogram, an enumeration literal): the
    // signature, or else the only generic subprogram of that name, chooses.
    size_t mark = diag_mark(a);
    std::optional<DeclId> generic;
    if (signature) {
        generic = resolve_signature(a, *signature);
        // The profile of a generic subprogram names its formal generic types, which the
        // signature cannot: the one overload with as many parameters and the same kind chooses.
        if ((!generic || !is_generic(*generic)) && generic_name->kind() == NodeKind::SimpleName)
            if (auto t = own_identifier_token(*generic_name)) {
                size_t params = 0;
                bool returns = false;
                const auto marks = children_with_leading_token(*signature);
                for (size_t i = 1; i < marks.size(); ++i) {
                    if (static_cast<TokenKind>(marks[i].first) == TokenKind::KwReturn)
                        returns = true;
                    else
                        ++params;
                }
                std::optional<DeclId> only;
                size_t found = 0;
                const Symbol sym = intern_identifier(db, generic_name->token_text(*t));
                for (DeclId d : visible_decls(a, sym)) {
                    if (!is_generic(d)) continue;
                    const auto* sub = db.decls[resolve_aliases(db, d)].get_if<SubprogramData>();
                    if (!sub || sub->params.size() != params ||
                        sub->return_type.has_value() != returns)
                        continue;
                    only = d;
                    ++found;
                }
                if (found == 1) generic = only;
            }
    } else if (generic_name->kind() == NodeKind::SimpleName) {
        // Overloaded generic subprograms: the one whose generic list takes the generic map (as
        // many actuals at most, each named formal one of its generics), else the first.
        const std::vector<AssociationRecord> records =
            generic_map_records(a, first_child_of_kind(decl, NodeKind::GenericMap));
        auto takes_map = [&](DeclId d) {
            const auto* s = db.generic_subprograms.get(resolve_aliases(db, d));
            if (!s || !*s) return false;
            const std::vector<DeclId>& formals = (*s)->generics;
            if (records.size() > formals.size()) return false;
            for (const AssociationRecord& r : records) {
                if (!r.named) continue;
                bool known = false;
                for (DeclId f : formals) known = known || db.decls[f].name == r.formal;
                if (!known) return false;
            }
            return true;
        };
        std::optional<DeclId> first, taking;
        size_t fits = 0;
        if (auto t = own_identifier_token(*generic_name))
            for (DeclId d : visible_decls(a, intern_identifier(db, generic_name->token_text(*t)))) {
                if (!is_generic(d)) continue;
                if (!first) first = d;
                if (takes_map(d) && fits++ == 0) taking = d;
            }
        generic = fits == 1 ? taking : first;
    }
    if (!generic || !is_generic(*generic)) generic = resolve_selected_name(a, *generic_name);
    diag_cut_back(a, mark);
    if (generic) generic = resolve_aliases(db, *generic);
    const std::shared_ptr<GenericSubprogramTemplate>* slot =
        generic ? db.generic_subprograms.get(*generic) : nullptr;
    if (!slot || !*slot) {
        diag_at_node(a, *generic_name, Rule::WrongKind,
                     fmt::format("`{}` is not a generic subprogram", source_text(*generic_name)),
                     std::nullopt, "4.4");
        return std::nullopt;
    }
    auto instance = instantiate_generic_subprogram(a, decl, *generic,
                                                   first_child_of_kind(decl, NodeKind::GenericMap), name);
    if (!instance) return std::nullopt;
    Span span = token_span_of(*spec, *tok);
    return declare_checked(a, a.region, name,
                           Decl{name, AliasData{instance->first}, a.region, span}, span.start,
                           span.end);
}

// ---------------------------------------------------------------------------------------------
// Disconnection specifications

void analyze_disconnection_specification(Analyzer& a, const NodeRef& spec) {
    Db& db = a.db;
    auto children = collect_children(spec);
    if (children.size() < 3) return;
    const NodeRef& signals = children[0];
    const NodeRef& mark = children[1];
    auto type = resolve_type_mark(a, mark);
    if (!type) return;
    auto time = db.standard_types.time;
    if (!time) return;
    auto value = analyze_expr(a, children[2], Expectation{*time});
    if (!value) return;
    if (expr_not_static(a, *value, false)) {
        diag_at_node(a, children[2], Rule::WrongKind,
                     "the time of a disconnection specification is a static expression",
                     std::nullopt, "7.4");
        return;
    }
    if (StaticValue v = eval_static(db, *value); v.is_int() && v.as_int() < 0) {
        diag_at_node(a, children[2], Rule::Range,
                     "the time of a disconnection specification is not negative", std::nullopt,
                     "7.4");
        return;
    }
    std::vector<uint32_t> tokens = node_own_tokens(signals);
    const auto& toks = signals.tree().tokens;
    if (tokens.size() == 1 &&
        (toks[tokens[0]].kind == TokenKind::KwOthers || toks[tokens[0]].kind == TokenKind::KwAll)) {
        db.disconnect_all.push_back(DisconnectAll{a.region, *type, *value});
        return;
    }
    for (uint32_t t : tokens) {
        TokenKind k = toks[t].kind;
        if (k != TokenKind::Identifier && k != TokenKind::ExtendedIdentifier) continue;
        std::string_view text = signals.token_text(t);
        std::optional<DeclId> signal;
        for (DeclId d : visible_decls(a, intern_identifier(db, text))) {
            const ObjectData* o = db.decls[d].get_if<ObjectData>();
            if (o && o->cls == ObjectClass::Signal) {
                signal = d;
                break;
            }
        }
        if (signal && db.guarded_signals.count(*signal)) {
            if (base_type(db, db.decls[*signal].as<ObjectData>().type) != base_type(db, *type))
                diag_at_node(a, mark, Rule::TypeMismatch, fmt::format("`{}` is not of this type", text),
                             std::nullopt, "7.4");
            else
                db.disconnections.insert_or_assign(*signal, *value);
        } else {
            diag_at_node(a, signals, Rule::WrongKind,
                         fmt::format("`{}` is not a guarded signal (declared `bus` or `register`)", text),
                         std::nullopt, "7.4");
        }
    }
}


bool subst_type_matches(const HashMap<TypeId, TypeId>& subst, const Db& db, TypeId formal,
                        TypeId actual) {
    if (const TypeId* s = subst.get(formal)) formal = *s;
    if (db.types[formal].kind() == TypeKind::Generic) return true;
    return base_type(db, formal) == base_type(db, actual);
}

// ---------------------------------------------------------------------------------------------
// Mode views

std::optional<std::pair<DeclId, bool>> resolve_view_name(Analyzer& a, const NodeRef& name) {
    if (name.kind() == NodeKind::ParenExpr)
        if (auto inner = nth_child(name, 0)) return resolve_view_name(a, *inner);
    if (name.kind() == NodeKind::AttributeName) {
        auto tokens = name.own_significant_tokens();
        if (!tokens.empty() && ascii_lower(name.token_text(tokens.back())) == "converse") {
            auto prefix = nth_child(name, 0);
            if (!prefix) return std::nullopt;
            auto inner = resolve_view_name(a, *prefix);
            if (!inner) return std::nullopt;
            return std::pair{inner->first, !inner->second};
        }
    }
    std::optional<DeclId> d = resolve_selected_name(a, name);
    if (!d) return std::nullopt;
    DeclId r = resolve_aliases(a.db, *d);
    if (const ViewData* v = a.db.decls[r].get_if<ViewData>()) return std::pair{r, v->converse};
    diag_at_node(a, name, Rule::WrongKind, fmt::format("`{}` is not a mode view", source_text(name)),
                 std::nullopt, "6.5.2");
    return std::nullopt;
}

std::optional<ViewIndication> resolve_mode_view_indication(Analyzer& a, const NodeRef& ind) {
    std::optional<NodeRef> name, subtype;
    for (NodeRef c : ind.children()) {
        if (c.kind() == NodeKind::SubtypeIndication)
            subtype = c;
        else if (!name)
            name = c;
    }
    if (!name) return std::nullopt;
    auto view = resolve_view_name(a, *name);
    if (!view) return std::nullopt;
    const Db& db = a.db;
    TypeId record = db.decls[view->first].as<ViewData>().record_type;
    ViewIndication out{view->first, view->second, record};
    if (!subtype) return out;
    auto t = analyze_subtype_indication(a, *subtype);
    if (!t) return out;
    // `view (v) of t` is for an array of the view's record type, `view v of t` for that type.
    bool array_form = name->kind() == NodeKind::ParenExpr;
    TypeId given = *t;
    if (array_form) {
        const ArrayDef* arr = db.types[base_type(db, *t)].get_if<ArrayDef>();
        if (!arr) {
            diag_at_node(a, *subtype, Rule::TypeMismatch,
                         fmt::format("a mode view in parentheses is for an array of {}, and {} is "
                                     "not an array type",
                                     type_display_name(db, record), type_display_name(db, *t)),
                         "write `view v of ...` for a record", "6.5.2");
            return std::nullopt;
        }
        given = arr->element;
    }
    if (base_type(db, given) != base_type(db, record)) {
        diag_at_node(a, *subtype, Rule::TypeMismatch,
                     fmt::format("mode view `{}` is of type {}, and the {} here is {}",
                                 db.text(db.decls[view->first].name), type_display_name(db, record),
                                 array_form ? "element type" : "subtype",
                                 type_display_name(db, given)),
                     std::nullopt, "6.5.2");
        return std::nullopt;
    }
    out.subtype = *t;
    return out;
}

std::optional<DeclId> analyze_mode_view_declaration(Analyzer& a, const NodeRef& decl) {
    Db& db = a.db;
    auto tok = own_identifier_token(decl);
    if (!tok) return std::nullopt;
    auto ind = first_child_of_kind(decl, NodeKind::SubtypeIndication);
    if (!ind) return std::nullopt;
    auto record = analyze_subtype_indication(a, *ind);
    if (!record) return std::nullopt;
    const RecordDef* def = db.types[base_type(db, *record)].get_if<RecordDef>();
    if (!def) {
        diag_at_node(a, decl, Rule::WrongKind,
                     fmt::format("a mode view is of a record type, and `{}` is not one",
                                 type_display_name(db, *record)),
                     std::nullopt, "6.5.2");
        return std::nullopt;
    }
    for (TypeId t = *record;;) {
        const SubtypeDef* sub = db.types[t].get_if<SubtypeDef>();
        if (!sub) break;
        if (sub->resolution && !sub->resolution->is_element()) {
            diag_at_node(a, *ind, Rule::WrongKind,
                         fmt::format("a mode view is of an unresolved record subtype, and {} is "
                                     "resolved",
                                     type_display_name(db, *record)),
                         std::nullopt, "6.5.2");
            return std::nullopt;
        }
        t = sub->parent;
    }
    std::vector<RecordElement> elements = def->elements;
    ViewData view{*record, {}, false};
    for (NodeRef element : decl.children()) {
        if (element.kind() != NodeKind::ModeViewElement) continue;
        ViewElement mode;
        // An element view: the record type it is of, and whether it is for an array of it.
        std::optional<std::pair<TypeId, bool>> element_view;
        if (auto vi = first_child_of_kind(element, NodeKind::ModeViewIndication)) {
            auto nested = resolve_mode_view_indication(a, *vi);
            if (!nested) return std::nullopt;
            auto vname = nth_child(*vi, 0);
            element_view = std::pair{db.decls[nested->view].as<ViewData>().record_type,
                                     vname && vname->kind() == NodeKind::ParenExpr};
            mode.kind = ViewElementKind::View;
            mode.view = nested->view;
            mode.converse = nested->converse;
        } else {
            for (uint32_t t : element.own_significant_tokens()) {
                TokenKind k = element.tree().tokens[t].kind;
                if (k == TokenKind::KwIn || k == TokenKind::KwOut || k == TokenKind::KwInout ||
                    k == TokenKind::KwBuffer || k == TokenKind::KwLinkage) {
                    mode.mode = k == TokenKind::KwIn      ? Mode::In
                                : k == TokenKind::KwOut   ? Mode::Out
                                : k == TokenKind::KwInout ? Mode::Inout
                                : k == TokenKind::KwBuffer ? Mode::Buffer
                                                          : Mode::Linkage;
                    break;
                }
            }
            if (mode.mode == Mode::Linkage)
                diag_at_node(a, element, Rule::WrongKind,
                             "an element of a mode view cannot have mode linkage", std::nullopt,
                             "6.5.2");
        }
        for (uint32_t t : identifier_tokens(element)) {
            Symbol name = intern_identifier(db, element.token_text(t));
            bool known = false;
            for (const RecordElement& e : elements) {
                if (e.name != name) continue;
                known = true;
                if (!element_view) continue;
                TypeId et = e.type;
                if (element_view->second)
                    if (const ArrayDef* arr = db.types[base_type(db, et)].get_if<ArrayDef>())
                        et = arr->element;
                if (base_type(db, et) != base_type(db, element_view->first))
                    diag_at_node(a, element, Rule::TypeMismatch,
                                 fmt::format("element `{}` is of type {}, and its mode view is "
                                             "for {}{}",
                                             db.text(name), type_display_name(db, e.type),
                                             element_view->second ? "an array of " : "",
                                             type_display_name(db, element_view->first)),
                                 std::nullopt, "6.5.2");
            }
            if (!known) {
                diag_at_node(a, element, Rule::Undeclared,
                             fmt::format("`{}` has no element `{}`", type_display_name(db, *record),
                                         db.text(name)),
                             std::nullopt, "6.5.2");
                return std::nullopt;
            }
            for (const ViewElement& e : view.elements)
                if (e.name == name) {
                    diag_at_node(a, element, Rule::Redeclaration,
                                 fmt::format("element `{}` has a mode in this view already", db.text(name)),
                                 std::nullopt, "6.5.2");
                    break;
                }
            mode.name = name;
            view.elements.push_back(mode);
        }
    }
    std::string missing;
    for (const RecordElement& e : elements) {
        bool given = false;
        for (const ViewElement& v : view.elements) given = given || v.name == e.name;
        if (given) continue;
        if (!missing.empty()) missing += ", ";
        missing += fmt::format("`{}`", db.text(e.name));
    }
    if (!missing.empty())
        diag_at_node(a, decl, Rule::Association,
                     fmt::format("the view gives no mode to element {}", missing), std::nullopt,
                     "6.5.2");
    Symbol name = intern_identifier(db, decl.token_text(*tok));
    Span span = token_span_of(decl, *tok);
    return declare_checked(a, a.region, name, Decl{name, std::move(view), a.region, span},
                           span.start, span.end);
}

// ---------------------------------------------------------------------------------------------
// Group templates and groups

std::optional<DeclId> analyze_group_declaration(Analyzer& a, const NodeRef& decl) {
    Db& db = a.db;
    std::vector<uint32_t> tokens = node_own_tokens(decl);
    const auto& toks = decl.tree().tokens;
    auto kind_at = [&](size_t i) { return toks[tokens[i]].kind; };
    if (tokens.size() < 3 || kind_at(1) != TokenKind::Identifier) return std::nullopt;
    Symbol name = intern_identifier(db, decl.token_text(tokens[1]));
    Span span = token_span_of(decl, tokens[1]);
    size_t open = 0;
    while (open < tokens.size() && kind_at(open) != TokenKind::LParen) ++open;
    if (open == tokens.size()) return std::nullopt;
    std::vector<std::vector<uint32_t>> entries(1);
    uint32_t depth = 0;
    for (size_t i = open + 1; i < tokens.size(); ++i) {
        TokenKind k = kind_at(i);
        if (k == TokenKind::RParen && depth == 0) break;
        if (k == TokenKind::Comma && depth == 0) {
            entries.emplace_back();
            continue;
        }
        if (k == TokenKind::LParen || k == TokenKind::LBracket) ++depth;
        if ((k == TokenKind::RParen || k == TokenKind::RBracket) && depth > 0) --depth;
        entries.back().push_back(tokens[i]);
    }
    if (kind_at(2) == TokenKind::KwIs) {
        GroupTemplateData data;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].empty()) continue;
            data.classes.push_back(static_cast<uint8_t>(entity_class_code(decl.token_text(entries[i][0]))));
            bool box = false;
            for (uint32_t t : entries[i]) box = box || toks[t].kind == TokenKind::Box;
            if (box) {
                data.open_ended = true;
                if (i + 1 != entries.size())
                    diag_at_node(a, decl, Rule::WrongKind,
                                 "only the last entity class of a group template can have `<>`",
                                 std::nullopt, "6.9");
            }
        }
        return declare_checked(a, a.region, name, Decl{name, std::move(data), a.region, span},
                               span.start, span.end);
    }
    if (kind_at(2) != TokenKind::Colon || tokens.size() <= 3 || kind_at(3) != TokenKind::Identifier)
        return std::nullopt;
    std::string_view template_text = decl.token_text(tokens[3]);
    std::optional<DeclId> templ;
    for (DeclId d : visible_decls(a, intern_identifier(db, template_text)))
        if (db.decls[d].kind() == DeclKind::GroupTemplate) {
            templ = d;
            break;
        }
    if (!templ) {
        diag_at_node(a, decl, Rule::Undeclared,
                     fmt::format("`{}` is not a group template", template_text), std::nullopt, "6.10");
        return std::nullopt;
    }
    GroupTemplateData t = db.decls[*templ].as<GroupTemplateData>();
    GroupData group{*templ, {}};
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        bool tick = false;
        for (uint32_t tk : entry) tick = tick || toks[tk].kind == TokenKind::Tick;
        if (tick) {
            diag_at_node(a, decl, Rule::WrongKind, "a group constituent cannot be an attribute name",
                         std::nullopt, "6.10");
            continue;
        }
        uint8_t cls;
        if (i < t.classes.size()) {
            cls = t.classes[i];
        } else if (t.open_ended && !t.classes.empty()) {
            cls = t.classes.back();
        } else {
            diag_at_node(a, decl, Rule::WrongKind,
                         "more constituents than the group template has entity classes",
                         std::nullopt, "6.10");
            break;
        }
        // A name, or a subprogram or literal name with a signature (`f [integer return bit]`).
        bool signed_name = entry.size() >= 3 && toks[entry[1]].kind == TokenKind::LBracket &&
                           toks[entry.back()].kind == TokenKind::RBracket;
        if (entry.size() != 1 && !signed_name) continue;
        TokenKind k = toks[entry[0]].kind;
        if (k != TokenKind::Identifier && k != TokenKind::CharacterLiteral &&
            !(signed_name && k == TokenKind::StringLiteral))
            continue;
        std::string_view text = decl.token_text(entry[0]);
        std::vector<DeclId> visible = visible_decls(a, intern_identifier(db, text));
        if (visible.empty()) {
            diag_at_node(a, decl, Rule::Undeclared,
                         fmt::format("group constituent `{}` is not declared", text), std::nullopt,
                         "6.10");
            continue;
        }
        if (signed_name) {
            std::vector<OwnLexeme> marks;
            std::string shown = fmt::format("{} [", text);
            for (size_t m = 2; m + 1 < entry.size(); ++m) {
                TokenKind mk = toks[entry[m]].kind;
                std::string_view mt = decl.token_text(entry[m]);
                marks.emplace_back(mk, std::string(mt));
                shown += mk == TokenKind::Comma ? std::string(", ")
                         : mk == TokenKind::KwReturn ? fmt::format("{}return ", m == 2 ? "" : " ")
                                                     : std::string(mt);
            }
            shown += "]";
            auto picked = pick_by_signature(a, visible, marks);
            if (!picked) {
                diag_at_node(a, decl, Rule::NoMatch,
                             fmt::format("no subprogram matches the signature in `{}`", shown),
                             std::nullopt, "4.5.3");
                continue;
            }
            visible = {*picked};
        }
        bool found = false;
        for (DeclId d : visible)
            if (auto c = decl_entity_class(db, d); c && static_cast<uint8_t>(*c) == cls) {
                group.members.push_back(d);
                found = true;
                break;
            }
        if (!found)
            diag_at_node(a, decl, Rule::WrongKind,
                         fmt::format("`{}` is not of the entity class the group template gives "
                                     "this place ({})",
                                     text, entity_class_name(static_cast<EntityClass>(cls))),
                         std::nullopt, "6.10");
    }
    return declare_checked(a, a.region, name, Decl{name, std::move(group), a.region, span},
                           span.start, span.end);
}

}  // namespace vexa::sema
