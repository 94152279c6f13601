#include "vhdl-sema/analyze/objects.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/implicit_ops.h"
#include "vhdl-sema/analyze/protected_types.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/targets.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

bool is_variable(ObjectClass c) {
    return c == ObjectClass::Variable || c == ObjectClass::SharedVariable;
}

// The subtype of the objects; none when it fails.
std::optional<TypeId> object_subtype(Analyzer& a, const NodeRef& decl, const NodeRef& ind) {
    auto generic_map = first_child_of_kind(decl, NodeKind::GenericMap);
    Span span = node_span(ind.tree(), ind.index());
    if (generic_map) {
        auto name = first_name_child(ind);
        if (!name) return std::nullopt;
        return instantiate_protected_type(a, decl, *name, generic_map, span);
    }
    auto children = collect_children(ind);
    if (children.size() == 1 &&
        (children[0].kind() == NodeKind::SimpleName || children[0].kind() == NodeKind::SelectedName)) {
        size_t mark = diag_mark(a);
        std::optional<DeclId> d = resolve_selected_name(a, children[0]);
        diag_cut_back(a, mark);
        if (d && a.db.generic_protected_types.count(*d))
            return instantiate_protected_type(a, decl, children[0], std::nullopt, span);
    }
    return analyze_subtype_indication(a, ind);
}

// Region facts along the chain from the current region outwards.
struct Enclosing {
    bool sequential = false;
    bool own_type = false;
};
Enclosing enclosing_of(const Db& db, RegionId from, std::optional<TypeId> prot) {
    Enclosing e;
    const ProtectedDef* p = prot ? &db.types[*prot].as<ProtectedDef>() : nullptr;
    for (std::optional<RegionId> r = from; r; r = db.regions[*r].parent) {
        const Region& region = db.regions[*r];
        if (region.kind == RegionKind::Subprogram || region.kind == RegionKind::Process ||
            region.kind == RegionKind::Protected)
            e.sequential = true;
        if (p && region.kind == RegionKind::Protected &&
            (*r == p->region || (p->body && *r == *p->body) || region.completes == p->region))
            e.own_type = true;
    }
    return e;
}

void check_variable(Analyzer& a, const NodeRef& decl, ObjectClass cls, TypeId type) {
    Db& db = a.db;
    std::optional<TypeId> prot = protected_base(db, type);
    Enclosing e = enclosing_of(db, a.region, prot);
    bool vhdl93 = a.version == VhdlVersion::Vhdl1993;
    if (cls == ObjectClass::SharedVariable) {
        if (e.sequential)
            diag_at_node(a, decl, Rule::Misplaced,
                         "a shared variable cannot be declared in a process, a subprogram or a "
                         "protected type body",
                         "declare it as `variable`", "6.4.2.4");
        if (!vhdl93 && base_kind(db, type) == TypeKind::Access)
            diag_at_node(a, decl, Rule::WrongKind, "a shared variable cannot be of an access type",
                         std::nullopt, "5.4.1");
        else if (!vhdl93 && !type_contains_protected(db, type))
            diag_at_node(a, decl, Rule::UnprotectedSharedVariable,
                         fmt::format("a shared variable must be of a protected type, not {}",
                                     type_display_name(db, type)),
                         "wrap the value in a protected type, or analyze the file as VHDL-93 "
                         "(--std 93)",
                         "6.4.2.4");
    } else if (!e.sequential) {
        diag_at_node(a, decl, Rule::Misplaced, "a variable declared here must be a shared variable",
                     "declare it as `shared variable`, of a protected type", "6.4.2.4");
    }
    if (!prot) return;
    if (e.own_type)
        diag_at_node(a, decl, Rule::WrongKind,
                     "a protected type body cannot declare a variable of its own type",
                     std::nullopt, "6.4.2.4");
    for (NodeRef c : decl.children())
        if (c.kind() != NodeKind::SubtypeIndication && c.kind() != NodeKind::GenericMap) {
            diag_at_node(a, decl, Rule::WrongKind,
                         "a variable of a protected type cannot have an initial value",
                         std::nullopt, "6.4.2.4");
            break;
        }
    const ProtectedDef& p = db.types[*prot].as<ProtectedDef>();
    if (e.own_type || p.body) return;
    std::optional<RegionId> q = db.regions[p.region].parent;
    if (!q) return;
    if (a.region == *q || db.regions[a.region].completes == *q) {
        bool package = db.regions[*q].kind == RegionKind::Package;
        diag_at_node(a, decl, Rule::ProtectedBeforeBody,
                     fmt::format("an object of protected type {} is created before the type's "
                                 "body is elaborated",
                                 type_display_name(db, *prot)),
                     package ? "declare it in the package body, after the protected type body"
                             : "declare it after the protected type body",
                     "14.4.2.1");
    }
}

void check_signal_place(Analyzer& a, const NodeRef& decl) {
    for (std::optional<RegionId> r = a.region; r; r = a.db.regions[*r].parent) {
        RegionKind k = a.db.regions[*r].kind;
        if (k == RegionKind::Subprogram || k == RegionKind::Process) {
            diag_at_node(a, decl, Rule::Misplaced,
                         "a signal cannot be declared in a process, a subprogram or a sequential "
                         "block",
                         std::nullopt, "10.15");
            return;
        }
    }
}

void check_type_class(Analyzer& a, const NodeRef& decl, ObjectClass cls, TypeId type) {
    const Db& db = a.db;
    if (cls == ObjectClass::Constant || cls == ObjectClass::Signal) {
        if (auto word = forbidden_type_class(db, type)) {
            bool constant = cls == ObjectClass::Constant;
            diag_at_node(a, decl, Rule::WrongKind,
                         fmt::format("a {} cannot be of {} type, nor have a subelement of one ({})",
                                     constant ? "constant" : "signal", *word,
                                     type_display_name(db, type)),
                         std::nullopt, constant ? "6.4.2.2" : "6.4.2.3");
        }
    } else if (cls == ObjectClass::File && base_kind(db, type) != TypeKind::File) {
        if (a.version >= VhdlVersion::Vhdl2019 && type_contains_file(db, type)) {
            if (own_token(decl, TokenKind::KwIs) || own_token(decl, TokenKind::KwOpen))
                diag_at_node(a, decl, Rule::WrongKind,
                             fmt::format("a file declaration of composite type {} cannot have "
                                         "open information",
                                         type_display_name(db, type)),
                             std::nullopt, "6.4.2.5");
        } else {
            diag_at_node(a, decl, Rule::WrongKind,
                         fmt::format("a file declaration needs a file type, not {}",
                                     type_display_name(db, type)),
                         std::nullopt, "6.4.2.5");
        }
    }
}

// The prefix of `x'subtype` or `x'element` (`element` set) when it is an object, analysed
// quietly.
std::optional<ExprId> subtype_source(Analyzer& a, const NodeRef& ind, bool& element) {
    auto attr = first_child_of_kind(ind, NodeKind::AttributeName);
    if (!attr) return std::nullopt;
    auto tokens = attr->own_significant_tokens();
    if (tokens.empty()) return std::nullopt;
    const std::string name = ascii_lower(attr->token_text(tokens.back()));
    element = name == "element";
    if (name != "subtype" && !element) return std::nullopt;
    auto prefix = nth_child(*attr, 0);
    if (!prefix) return std::nullopt;
    size_t mark = diag_mark(a);
    std::optional<ExprId> out;
    if (!resolve_name_quietly(a, *prefix)) {
        ++a.quiet_depth;
        out = analyze_expr(a, *prefix, Expectation{});
        --a.quiet_depth;
    }
    diag_cut_back(a, mark);
    return out;
}

void check_value_range(Analyzer& a, const NodeRef& value_node, TypeId type, StaticValue v) {
    const Db& db = a.db;
    TypeKind k = base_kind(db, type);
    if (k == TypeKind::Array || k == TypeKind::Record) return;
    if (!v.is_static()) return;
    auto range = sema_type_range(db, type);
    if (!range || !range->first.is_static() || !range->second.is_static()) return;
    double low = range->first.to_real(), high = range->second.to_real(), x = v.to_real();
    if (!(low <= high && (x < low || x > high))) return;
    std::string message = fmt::format("the value is outside {}'s range", type_display_name(db, type));
    // An anonymous subtype shows its bounds: its base type's name would mislead.
    bool anonymous = db.text(db.types[type].name).empty() && base_type(db, type) != type;
    auto shown = [](StaticValue s) {
        if (s.is_int()) return fmt::format("{}", s.as_int());
        std::string t = fmt::format("{}", s.to_real());
        if (t.find_first_of(".en") == std::string::npos) t += ".0";
        return t;
    };
    bool numeric = (v.is_int() || v.is_real()) &&
                   (range->first.is_int() || range->first.is_real()) &&
                   (range->second.is_int() || range->second.is_real()) &&
                   (k == TypeKind::Integer || k == TypeKind::Floating);
    if (anonymous && numeric)
        message = fmt::format("the value {} is not between {} and {}, the bounds of this subtype "
                              "of {}",
                              shown(v), shown(range->first), shown(range->second),
                              type_display_name(db, base_type(db, type)));
    diag_at_node(a, value_node, Rule::Range, std::move(message), std::nullopt, "14.4.2.5");
}

void check_constraint(Analyzer& a, const NodeRef& ind, ObjectClass cls, TypeId type,
                      bool has_value) {
    const Db& db = a.db;
    if (is_fully_constrained(db, type) || db.return_subtypes.count(type)) return;
    bool signal = cls == ObjectClass::Signal;
    const char* word = signal ? "signal" : "variable";
    if (a.version >= VhdlVersion::Vhdl2019) {
        if (!has_value)
            diag_at_node(a, ind, Rule::WrongKind,
                         fmt::format("a {} of a subtype that is not fully constrained ({}) needs "
                                     "an initial value to take its bounds from",
                                     word, type_display_name(db, type)),
                         std::nullopt, "14.4.2.5");
        return;
    }
    diag_at_node(a, ind, Rule::WrongKind,
                 fmt::format("a {} needs a fully constrained subtype, and {} is not one", word,
                             type_display_name(db, type)),
                 "constrain it, or use VHDL-2019, where the initial value gives the bounds",
                 signal ? "6.4.2.3" : "6.4.2.4");
}

std::optional<FileOpenInfo> file_open_information(Analyzer& a, const NodeRef& decl) {
    std::optional<ExprId> name, kind;
    for (auto [lead, child] : children_with_leading_token(decl)) {
        auto k = static_cast<TokenKind>(lead);
        if (k == TokenKind::KwIn || k == TokenKind::KwIs || k == TokenKind::KwOut) {
            name = analyze_expr(a, child, Expectation{a.db.standard_types.string});
        } else if (k == TokenKind::KwOpen) {
            kind = analyze_expr(a, child, Expectation{standard_type_named(a.db, "file_open_kind")});
        }
    }
    if (!name) return std::nullopt;
    return FileOpenInfo{kind, *name};
}

bool same_tokens(const std::vector<std::string>& x, const std::vector<std::string>& y) {
    return x == y;
}

// The deferred constant of the package that a full constant declaration in its body completes.
std::optional<DeclId> deferred_to_complete(const Db& db, RegionId region, Symbol name) {
    std::optional<RegionId> completed = db.regions[region].completes;
    if (!completed) return std::nullopt;
    auto found = db.regions[*completed].lookup(name);
    if (found.empty()) return std::nullopt;
    const ObjectData* o = db.decls[found[0]].get_if<ObjectData>();
    if (!o || o->cls != ObjectClass::Constant || o->default_value) return std::nullopt;
    return found[0];
}

}  // namespace

std::vector<DeclId> analyze_object_declaration(Analyzer& a, const NodeRef& decl, ObjectClass cls) {
    Db& db = a.db;
    auto ind = first_child_of_kind(decl, NodeKind::SubtypeIndication);
    if (!ind) return {};
    size_t mark = diag_mark(a);
    std::optional<TypeId> subtype = object_subtype(a, decl, *ind);
    if (!subtype) {
        note_failed_declaration(a, decl, mark);
        return {};
    }
    TypeId type = *subtype;

    if (is_variable(cls)) check_variable(a, decl, cls, type);
    if (cls == ObjectClass::Signal) check_signal_place(a, decl);
    check_type_class(a, decl, cls, type);
    bool element_source = false;
    std::optional<ExprId> source = subtype_source(a, *ind, element_source);

    // The initial value: the last child that is neither the subtype nor a generic map.
    std::optional<NodeRef> value_node;
    if (cls != ObjectClass::File)
        for (NodeRef c : decl.children())
            if (c.kind() != NodeKind::SubtypeIndication && c.kind() != NodeKind::GenericMap)
                value_node = c;
    std::optional<ExprId> value;
    StaticValue static_value;
    if (value_node) {
        value = analyze_expr(a, *value_node, Expectation{type});
        if (value) {
            if (db.exprs[*value].kind == AnalyzedExprKind::Aggregate)
                check_value_length(a, *value_node, type, *value, "9.3.3.3");
            static_value = eval_static(db, *value);
            check_value_range(a, *value_node, type, static_value);
        }
    }
    // A constant's value that evaluation would reach in more than one step is kept.
    bool keep_value = false;
    if (cls == ObjectClass::Constant && value) {
        AnalyzedExprKind k = db.exprs[*value].kind;
        keep_value = k == AnalyzedExprKind::Name || k == AnalyzedExprKind::Call ||
                     k == AnalyzedExprKind::Qualified || k == AnalyzedExprKind::Convert ||
                     k == AnalyzedExprKind::Attr;
    }
    if (cls != ObjectClass::Constant && cls != ObjectClass::File && !source)
        check_constraint(a, *ind, cls, type, value_node.has_value());

    bool deferred = cls == ObjectClass::Constant && !value_node;
    if (deferred && db.regions[a.region].kind != RegionKind::Package)
        diag_at_node(a, decl, Rule::Misplaced,
                     "a constant without a value (a deferred constant) can only be declared in a "
                     "package declaration",
                     "give it a value with `:=`", "6.4.2.2");

    std::optional<FileOpenInfo> open_info;
    if (cls == ObjectClass::File) open_info = file_open_information(a, decl);

    std::optional<SignalKind> signal_kind = declared_signal_kind(decl, cls);
    if (signal_kind) check_guarded_subtype(a, *ind, type);

    std::vector<DeclId> out;
    for (uint32_t tok : identifier_tokens(decl)) {
        Symbol name = intern_identifier(db, decl.token_text(tok));
        Span span = token_span_of(decl, tok);
        if (cls == ObjectClass::Constant)
            if (auto full = deferred_to_complete(db, a.region, name)) {
                if (const auto* written = db.spec_tokens.get(*full))
                    if (!same_tokens(*written, scan_decl_tokens(*ind)))
                        diag_at_node(a, *ind, Rule::TypeMismatch,
                                     fmt::format("the full declaration of `{}` does not repeat the "
                                                 "deferred one's subtype indication",
                                                 db.text(name)),
                                     std::nullopt, "4.8");
                if (value) {
                    std::vector<DeclId> read;
                    collect_expr_names(db.exprs, *value, read);
                    RegionId package = *db.regions[a.region].completes;
                    for (DeclId r : read) {
                        const ObjectData* o = db.decls[r].get_if<ObjectData>();
                        if (o && o->cls == ObjectClass::Constant && !o->default_value &&
                            db.decls[r].region == package) {
                            diag_at_node(a, *ind, Rule::Misplaced,
                                         fmt::format("deferred constant `{}` is used before its "
                                                     "full declaration",
                                                     db.text(db.decls[r].name)),
                                         std::nullopt, "4.8");
                            break;
                        }
                    }
                }
                db.decls[*full].as<ObjectData>().default_value = value;
                out.push_back(*full);
                continue;
            }
        ObjectData data;
        data.cls = cls;
        data.type = type;
        data.default_value = value;
        DeclId d = declare_checked(a, a.region, name, Decl{name, std::move(data), a.region, span},
                                   span.start, span.end);
        if (keep_value) db.constant_values.insert_or_assign(d, static_value);
        if (deferred) {
            db.spec_tokens.insert_or_assign(d, scan_decl_tokens(*ind));
            db.deferred_constants.insert(d);
        }
        if (open_info) db.file_open_info.insert_or_assign(d, *open_info);
        if (signal_kind) db.guarded_signals.insert_or_assign(d, *signal_kind);
        if (source) db.object_subtype_sources.insert_or_assign(d, *source);
        if (source && element_source) db.object_element_subtypes.insert(d);
        out.push_back(d);
    }
    return out;
}

}  // namespace vexa::sema
