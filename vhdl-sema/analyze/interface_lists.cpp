#include "vhdl-sema/analyze/interface_lists.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/implicit_ops.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/incomplete_types.h"
#include "vhdl-sema/analyze/nested_units.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/subprograms.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

bool is_element(NodeKind k) {
    return k == NodeKind::InterfaceObjectDecl || k == NodeKind::InterfaceTypeDecl ||
           k == NodeKind::InterfaceSubprogramDecl || k == NodeKind::InterfacePackageDecl;
}

std::optional<ObjectClass> written_class(const NodeRef& decl) {
    for (uint32_t t : decl.own_significant_tokens()) {
        switch (decl.tree().tokens[t].kind) {
        case TokenKind::KwConstant:
            return ObjectClass::Constant;
        case TokenKind::KwSignal:
            return ObjectClass::Signal;
        case TokenKind::KwVariable:
            return ObjectClass::Variable;
        case TokenKind::KwFile:
            return ObjectClass::File;
        default:
            break;
        }
    }
    return std::nullopt;
}

Mode written_mode(const NodeRef& decl) {
    for (uint32_t t : decl.own_significant_tokens()) {
        switch (decl.tree().tokens[t].kind) {
        case TokenKind::KwIn:
            return Mode::In;
        case TokenKind::KwOut:
            return Mode::Out;
        case TokenKind::KwInout:
            return Mode::Inout;
        case TokenKind::KwBuffer:
            return Mode::Buffer;
        case TokenKind::KwLinkage:
            return Mode::Linkage;
        default:
            break;
        }
    }
    return Mode::In;
}

void class_error(Analyzer& a, const NodeRef& decl, const char* message, const char* lrm) {
    diag_at_node(a, decl, Rule::WrongKind, message, std::nullopt, lrm);
}

// The class the list gives the object, after its rules are checked.
ObjectClass object_class(Analyzer& a, const NodeRef& decl, InterfaceKind kind,
                         std::optional<ObjectClass> written, Mode mode) {
    switch (kind) {
    case InterfaceKind::Generic:
        if (written && *written != ObjectClass::Constant)
            class_error(a, decl, "a generic is a constant", "6.5.2");
        if (mode != Mode::In) class_error(a, decl, "a generic is of mode in", "6.5.6.2");
        return written.value_or(ObjectClass::Constant);
    case InterfaceKind::Port:
        if (!written || *written == ObjectClass::Signal) return ObjectClass::Signal;
        if (*written == ObjectClass::Variable && a.version >= VhdlVersion::Vhdl2019)
            return ObjectClass::Variable;
        class_error(a, decl, "a port is a signal (or, in VHDL-2019, a variable)", "6.5.2");
        return *written;
    default:
        if (!written) return mode == Mode::In ? ObjectClass::Constant : ObjectClass::Variable;
        if (*written == ObjectClass::Constant && mode != Mode::In)
            class_error(a, decl, "a constant parameter is of mode in", "6.5.2");
        return *written;
    }
}

void declare_objects(Analyzer& a, const NodeRef& decl, InterfaceKind kind, ObjectClass cls,
                     Mode mode, TypeId type, std::optional<ExprId> value,
                     std::vector<DeclId>& out, std::optional<std::pair<DeclId, bool>> view) {
    Db& db = a.db;
    std::optional<SignalKind> signal_kind = declared_signal_kind(decl, cls);
    // (`bus` on a parameter is refused on its own.)
    if (signal_kind && kind == InterfaceKind::Port) check_guarded_subtype(a, decl, type);
    for (uint32_t tok : identifier_tokens(decl)) {
        Symbol name = intern_identifier(db, decl.token_text(tok));
        Span span = token_span_of(decl, tok);
        ObjectData data;
        data.cls = cls;
        data.type = type;
        data.default_value = value;
        data.interface = kind;
        data.mode = mode;
        DeclId d = declare_checked(a, a.region, name, Decl{name, std::move(data), a.region, span},
                                   span.start, span.end);
        if (signal_kind) db.guarded_signals.insert_or_assign(d, *signal_kind);
        if (view) db.port_views.insert_or_assign(d, *view);
        out.push_back(d);
    }
}

// The rules of an interface object's class, mode, kind and default value.
void check_interface_object(Analyzer& a, const NodeRef& decl, InterfaceKind kind, ObjectClass cls,
                            Mode mode, TypeId type, bool has_default) {
    const Db& db = a.db;
    TypeKind tk = base_kind(db, type);
    if (has_default) {
        std::string what;
        if (mode == Mode::Linkage)
            what = "a port of mode linkage";
        else if (kind == InterfaceKind::Parameter && cls == ObjectClass::Signal)
            what = "a signal parameter";
        else if (kind == InterfaceKind::Parameter && cls == ObjectClass::Variable && mode != Mode::In)
            what = fmt::format("a variable parameter of mode {}",
                               mode == Mode::Out ? "out" : mode == Mode::Inout ? "inout" : "buffer");
        else if (tk == TypeKind::Protected)
            what = "an object of a protected type";
        if (!what.empty())
            diag_at_node(a, decl, Rule::WrongKind,
                         fmt::format("{} cannot have a default value", what),
                         "remove the `:=` and its expression", "6.5.2");
    }
    if (cls == ObjectClass::File && tk != TypeKind::File && tk != TypeKind::Generic)
        diag_at_node(a, decl, Rule::WrongKind,
                     fmt::format("an interface file is of a file type, not {}",
                                 type_display_name(db, type)),
                     std::nullopt, "6.5.2");
    // A variable port stands for a shared variable: a protected object, passed by reference.
    if (kind == InterfaceKind::Port && cls == ObjectClass::Variable &&
        a.version >= VhdlVersion::Vhdl2019) {
        if (!type_contains_protected(db, type))
            diag_at_node(a, decl, Rule::UnprotectedSharedVariable,
                         fmt::format("a variable port must be of a protected type, not {}",
                                     type_display_name(db, type)),
                         "its actual is a shared variable: make both of a protected type",
                         "6.5.2");
        else if (mode != Mode::Inout)
            diag_at_node(a, decl, Rule::WrongKind, "a variable port must be of mode inout",
                         std::nullopt, "6.5.2");
    }
    if (kind == InterfaceKind::Parameter && cls == ObjectClass::Signal &&
        declared_signal_kind(decl, cls))
        diag_at_node(a, decl, Rule::WrongKind, "a signal parameter cannot be declared `bus`",
                     std::nullopt, "4.2.2.3");
}

void analyze_object(Analyzer& a, const NodeRef& decl, InterfaceKind kind, std::vector<DeclId>& out) {
    Db& db = a.db;
    Mode mode = written_mode(decl);
    ObjectClass cls = object_class(a, decl, kind, written_class(decl), mode);
    if (auto vi = first_child_of_kind(decl, NodeKind::ModeViewIndication)) {
        auto view = resolve_mode_view_indication(a, *vi);
        if (!view) return;
        declare_objects(a, decl, kind, ObjectClass::Signal, Mode::Inout, view->subtype,
                        std::nullopt, out, std::pair{view->view, view->converse});
        return;
    }
    auto ind = first_child_of_kind(decl, NodeKind::SubtypeIndication);
    if (!ind) ind = first_child_of_kind(decl, NodeKind::AnonymousType);
    if (!ind) return;
    size_t mark = diag_mark(a);
    std::optional<TypeId> type = analyze_subtype_indication(a, *ind);
    if (!type) {
        note_failed_declaration(a, decl, mark);
        return;
    }
    std::optional<NodeRef> value_node;
    for (NodeRef c : decl.children())
        if (c.kind() != NodeKind::SubtypeIndication && c.kind() != NodeKind::AnonymousType)
            value_node = c;
    std::optional<ExprId> value;
    if (value_node) {
        bool saved = a.interface_default;
        a.interface_default = true;
        value = analyze_expr(a, *value_node, Expectation{*type});
        a.interface_default = saved;
    }
    if ((cls == ObjectClass::Constant || cls == ObjectClass::Signal) && !in_library_named(a, "std"))
        if (auto word = forbidden_type_class(db, *type))
            diag_at_node(a, decl, Rule::WrongKind,
                         fmt::format("an interface {} cannot be of {} type, nor have a subelement "
                                     "of one ({})",
                                     cls == ObjectClass::Constant ? "constant" : "signal", *word,
                                     type_display_name(db, *type)),
                         "make it a variable parameter", "6.5.2");
    check_interface_object(a, decl, kind, cls, mode, *type, value_node.has_value());
    declare_objects(a, decl, kind, cls, mode, *type, value, out, std::nullopt);
}

void analyze_formal_type(Analyzer& a, const NodeRef& decl, std::vector<DeclId>& out) {
    Db& db = a.db;
    auto tok = own_identifier_token(decl);
    if (!tok) return;
    Symbol name = intern_identifier(db, decl.token_text(*tok));
    std::vector<OwnLexeme> lexemes = own_lexemes(decl);
    size_t start = lexemes.size();
    for (size_t i = 0; i < lexemes.size(); ++i)
        if (lexemes[i].first == TokenKind::KwIs) {
            start = i + 1;
            break;
        }
    if (auto message = check_index_list_forms(lexemes, start))
        diag_at_node(a, decl, Rule::WrongKind, *message, std::nullopt, "5.8.8");
    GenericTypeClass cls = generic_type_class_of(lexemes, start);
    a.unconstrained_array_flag = false;
    size_t pos = start;
    std::optional<TypeDef> def;
    IndexConstraintNodes constraints{collect_children(decl)};
    if (start < lexemes.size()) def = parse_composite_type_form(a, lexemes, pos, &constraints);
    bool composite = start < lexemes.size() && (lexemes[start].first == TokenKind::KwArray ||
                                                 lexemes[start].first == TokenKind::KwAccess ||
                                                 lexemes[start].first == TokenKind::KwFile);
    if (composite && a.version < VhdlVersion::Vhdl2019)
        diag_at_node(a, decl, Rule::Unsupported,
                     "formal array, access and file types in a generic list need VHDL-2019",
                     "analyze as VHDL-2019, or declare a private formal type (`type t`)", "6.5.3");
    if (composite && !def && !constraints.failed)
        diag_at_node(a, decl, Rule::WrongKind,
                     fmt::format("the definition of formal type `{}` names a type that is not "
                                 "visible here, or is not a type mark or an anonymous type",
                                 db.text(name)),
                     "write each index, element and designated type as a type mark or as `type is "
                     "...`",
                     "6.5.3");
    TypeId type;
    if (def) {
        def->name = name;
        type = add_type(db, std::move(*def));
        if (a.unconstrained_array_flag) db.unconstrained_generic_arrays.insert(type);
    } else {
        type = add_type(db, TypeDef{GenericDef{}, name});
        if (cls != GenericTypeClass::None) db.generic_type_classes.insert_or_assign(type, cls);
    }
    a.unconstrained_array_flag = false;
    Span span = token_span_of(decl, *tok);
    DeclId d = declare_checked(a, a.region, name, Decl{name, TypeDeclData{type}, a.region, span},
                               span.start, span.end);
    out.push_back(d);
    register_new_type(a, type, span);
}

void analyze_formal_subprogram(Analyzer& a, const NodeRef& decl, std::vector<DeclId>& out) {
    std::optional<DeclId> d = analyze_subprogram(a, decl, false);
    if (!d) return;
    FormalSubprogramDefault def;
    if (own_token(decl, TokenKind::Box)) {
        def.kind = FormalDefaultKind::Box;
    } else {
        for (NodeRef c : decl.children())
            if (c.kind() != NodeKind::SubprogramSpec) {
                def = FormalSubprogramDefault{FormalDefaultKind::Named, c.index()};
                break;
            }
    }
    a.formal_subprogram_defaults.insert_or_assign(*d, def);
    a.db.formal_subprograms.insert(*d);
    out.push_back(*d);
}

void analyze_formal_package(Analyzer& a, const NodeRef& decl, std::vector<DeclId>& out) {
    Db& db = a.db;
    auto tok = own_identifier_token(decl);
    if (!tok) return;
    auto name_node = first_name_child(decl);
    if (!name_node) return;
    std::optional<DeclId> package = resolve_selected_name(a, *name_node);
    if (!package) return;
    const PackageData* pd = db.decls[*package].get_if<PackageData>();
    if (!pd) return;
    // The generics of the uninstantiated package, in the order of its generic list.
    std::vector<DeclId> generics;
    if (auto* t = db.generic_packages.get(*package); t && *t) generics = (*t)->formals;
    if (generics.empty())
        diag_at_node(a, decl, Rule::WrongKind,
                     "a formal generic package names a generic package (an uninstantiated one)",
                     std::nullopt, "6.5.5");
    std::optional<std::vector<std::pair<Symbol, ExprId>>> actuals;
    auto map = first_child_of_kind(decl, NodeKind::GenericMap);
    if (map && own_token(*map, TokenKind::KwDefault)) {
        actuals.emplace();
        for (DeclId g : generics) {
            const ObjectData* o = db.decls[g].get_if<ObjectData>();
            if (!o) continue;
            if (o->default_value)
                actuals->push_back({db.decls[g].name, *o->default_value});
            else
                diag_at_node(a, decl, Rule::Association,
                             fmt::format("`generic map (default)` needs a default for every "
                                         "generic; `{}` has none",
                                         db.text(db.decls[g].name)),
                             std::nullopt, "6.5.5");
        }
    } else if (map && !own_token(*map, TokenKind::Box) && !generics.empty()) {
        actuals.emplace();
        auto list = first_child_of_kind(*map, NodeKind::AssociationList);
        uint32_t position = 0;
        if (list)
            for (NodeRef element : list->children()) {
                if (element.kind() != NodeKind::AssociationElement) continue;
                syntax::AssociationElementView view(element);
                std::optional<DeclId> generic;
                if (auto formal = view.formal()) {
                    std::optional<Symbol> fname = formal_designator(db, *formal);
                    if (!fname) break;
                    for (DeclId g : generics)
                        if (db.decls[g].name == *fname) generic = g;
                } else if (position < generics.size()) {
                    generic = generics[position];
                }
                ++position;
                auto actual = view.actual();
                if (!generic || !actual) continue;
                const ObjectData* o = db.decls[*generic].get_if<ObjectData>();
                if (!o) continue;
                if (auto v = analyze_expr(a, *actual, Expectation{o->type}))
                    actuals->push_back({db.decls[*generic].name, *v});
            }
    }
    Symbol name = intern_identifier(db, decl.token_text(*tok));
    Span span = token_span_of(decl, *tok);
    DeclId d =
        declare_checked(a, a.region, name, Decl{name, PackageData{pd->region, {}}, a.region, span},
                        span.start, span.end);
    db.formal_packages.insert_or_assign(d, FormalPackage{*package, std::move(actuals)});
    out.push_back(d);
}

}  // namespace

GenericTypeClass generic_type_class_of(std::span<const OwnLexeme> lexemes, size_t start) {
    if (start >= lexemes.size()) return GenericTypeClass::None;
    const OwnLexeme& first = lexemes[start];
    switch (first.first) {
    case TokenKind::Box:
        return GenericTypeClass::Scalar;
    case TokenKind::LParen:
        return start + 1 < lexemes.size() && lexemes[start + 1].first == TokenKind::Box
                   ? GenericTypeClass::Discrete
                   : GenericTypeClass::None;
    case TokenKind::KwPrivate:
        return GenericTypeClass::Private;
    case TokenKind::KwRange:
        return start + 2 < lexemes.size() && lexemes[start + 2].first == TokenKind::Dot
                   ? GenericTypeClass::Floating
                   : GenericTypeClass::Integer;
    case TokenKind::KwUnits:
        return GenericTypeClass::Physical;
    default:
        return GenericTypeClass::None;
    }
}

namespace {

// Names in one interface declaration that denote an object of an earlier declaration of the
// same list (`earlier`); `mark` is the first reference the declaration made.
void report_own_list_names(Analyzer& a, InterfaceKind kind, std::span<const DeclId> earlier,
                           size_t mark) {
    uint32_t last_start = UINT32_MAX;
    for (size_t i = mark; i < a.references.size(); ++i) {
        NameReference r = a.references[i];
        if (r.start == last_start || std::find(earlier.begin(), earlier.end(), r.decl) == earlier.end())
            continue;
        last_start = r.start;
        bool generic = kind == InterfaceKind::Generic;
        std::string_view what = generic ? "generic" : kind == InterfaceKind::Port ? "port" : "parameter";
        diag_at_span(a, Span{r.start, r.end}, Rule::Misplaced,
                     fmt::format("before VHDL-{} a {} list cannot name its own {}s: `{}` is declared "
                                 "in this list",
                                 generic ? "2008" : "2019", what, what,
                                 a.db.text(a.db.decls[r.decl].name)),
                     generic ? "give the value itself, or use a constant declared in a package"
                     : kind == InterfaceKind::Port
                         ? "use the generics, or a subtype declared outside the list"
                         : "use a subtype declared outside the list",
                     "6.5.6.1");
    }
}

}  // namespace

std::vector<DeclId> analyze_interface_list(Analyzer& a, const NodeRef& list, InterfaceKind kind) {
    std::vector<DeclId> out;
    bool any = false;
    for (NodeRef c : list.children()) any = any || is_element(c.kind());
    if (!any) {
        if (own_token(list, TokenKind::LParen))
            diag_at_node(a, list, Rule::Syntax, "an interface list cannot be empty",
                         "leave the clause out", "6.5.1");
        return out;
    }
    // Before VHDL-2008 no list, and before VHDL-2019 no port or parameter list, may name the
    // objects it declares.
    bool own_names_banned =
        a.version < (kind == InterfaceKind::Generic ? VhdlVersion::Vhdl2008 : VhdlVersion::Vhdl2019);
    for (NodeRef c : list.children()) {
        NodeKind k = c.kind();
        if (k == NodeKind::InterfaceObjectDecl) {
            size_t earlier = out.size(), mark = a.references.size();
            analyze_object(a, c, kind, out);
            if (earlier > 0 && own_names_banned)
                report_own_list_names(a, kind, std::span<const DeclId>(out.data(), earlier), mark);
            continue;
        }
        if (!is_element(k)) continue;
        if (kind == InterfaceKind::Generic) {
            if (a.objects_only) continue;
            if (k == NodeKind::InterfaceTypeDecl)
                analyze_formal_type(a, c, out);
            else if (k == NodeKind::InterfaceSubprogramDecl)
                analyze_formal_subprogram(a, c, out);
            else
                analyze_formal_package(a, c, out);
            continue;
        }
        bool port = kind == InterfaceKind::Port;
        diag_at_node(a, c, Rule::WrongKind,
                     fmt::format("{}, not a type, a subprogram or a package",
                                 port ? "a port list declares signals"
                                      : "a parameter list declares constants, variables, signals "
                                        "and files"),
                     "declare it as a generic: `generic (type t)`", port ? "6.5.6.3" : "4.2.2.1");
    }
    return out;
}

}  // namespace vexa::sema
