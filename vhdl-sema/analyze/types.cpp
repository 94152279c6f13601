#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/types.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/protected_types.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/implicit_ops.h"
#include "vhdl-sema/literal_values.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

std::string_view library_name(const Analyzer& a) {
    return a.db.text(a.db.libraries[a.library].name);
}

Span token_span(const NodeRef& n, uint32_t token) {
    const syntax::Token& t = n.tree().tokens[token];
    return Span{t.start, t.end};
}

DeclId declare_type(Analyzer& a, Symbol name, TypeId type, Span span) {
    return declare_checked(a, a.region, name, Decl{name, TypeDeclData{type}, a.region, span},
                           span.start, span.end);
}

double as_real(const StaticBound& b) {
    return std::holds_alternative<int64_t>(b) ? double(std::get<int64_t>(b)) : std::get<double>(b);
}

// The range of a range wrapper (a range constraint, or the range itself).
std::optional<NodeRef> range_of(const NodeRef& def) {
    for (NodeRef c : def.children()) {
        if (c.kind() == NodeKind::RangeConstraint) return nth_child(c, 0);
        if (c.kind() == NodeKind::Range) return c;
    }
    return std::nullopt;
}

struct TypeContext {
    Symbol name;
    Span span;  // of the identifier
    std::optional<DeclId> completes;
    TypeId incomplete;
    std::vector<Span> literal_spans;  // of an enumeration type's literals, as written
};

// Enters a finished type: over an incomplete one, or as a new declaration.
std::optional<DeclId> finish_type(Analyzer& a, const TypeContext& cx, TypeDef def) {
    Db& db = a.db;
    def.name = cx.name;
    TypeId id;
    DeclId decl;
    if (cx.completes) {
        db.types[cx.incomplete] = std::move(def);
        id = cx.incomplete;
        decl = *cx.completes;
    } else {
        id = add_type(db, std::move(def));
        decl = declare_type(a, cx.name, id, cx.span);
    }
    if (db.regions[a.region].kind == RegionKind::Package && library_name(a) == "ieee" &&
        db.text(cx.name) == "std_ulogic")
        db.standard_types.std_ulogic = id;
    declare_literals_and_units(a, id, cx.span, cx.literal_spans);
    return decl;
}

std::optional<DeclId> enumeration(Analyzer& a, TypeContext cx, const NodeRef& def) {
    Db& db = a.db;
    EnumerationDef en;
    std::vector<std::string> keys;
    bool report = library_name(a) != "std";
    for (uint32_t t : node_own_tokens(def)) {
        TokenKind k = def.tree().tokens[t].kind;
        if (k != TokenKind::Identifier && k != TokenKind::ExtendedIdentifier &&
            k != TokenKind::CharacterLiteral)
            continue;
        std::string_view text = def.token_text(t);
        std::string key = k == TokenKind::Identifier ? ascii_lower(text) : std::string(text);
        if (report && std::find(keys.begin(), keys.end(), key) != keys.end())
            diag_at_node(a, def, Rule::Redeclaration,
                         fmt::format("enumeration literal {} appears twice in the type", text),
                         std::nullopt, "5.2.2.1");
        keys.push_back(std::move(key));
        en.literals.push_back(intern_identifier(db, text));
        cx.literal_spans.push_back(token_span_of(def, t));
    }
    return finish_type(a, cx, TypeDef{std::move(en), cx.name});
}

bool is_implementation_defined(const NodeRef& r) {
    return r.kind() == NodeKind::SimpleName && node_text(r) == "implementation_defined";
}

std::optional<DeclId> range_type(Analyzer& a, const TypeContext& cx, const NodeRef& def) {
    Db& db = a.db;
    auto r = range_of(def);
    if (!r) return std::nullopt;
    bool has_units = first_child_of_kind(def, NodeKind::PhysicalUnits).has_value();
    TypeDef base{IncompleteDef{}, cx.name};
    std::optional<std::pair<StaticBound, StaticBound>> bounds;
    bool in_standard = db.standard_types.standard_region &&
                       *db.standard_types.standard_region == a.region;
    if (in_standard && is_implementation_defined(*r)) {
        std::string_view name = db.text(cx.name);
        if (name == "integer") {
            if (a.version >= VhdlVersion::Vhdl2019)
                base.data = IntegerDef{std::numeric_limits<int64_t>::min(),
                                       std::numeric_limits<int64_t>::max()};
            else
                base.data = IntegerDef{-2147483648LL, 2147483647LL};
        } else if (name == "real") {
            base.data = FloatingDef{-std::numeric_limits<double>::max(),
                                    std::numeric_limits<double>::max()};
        } else {
            auto units = analyze_physical_units(a, def);
            if (!units) return std::nullopt;
            base.data = PhysicalDef{std::numeric_limits<int64_t>::min(),
                                    std::numeric_limits<int64_t>::max(), std::move(*units)};
        }
    } else {
        bounds = check_static_type_bounds(a, *r);
        if (!bounds) return std::nullopt;
        auto [l, h] = *bounds;
        bool real = std::holds_alternative<double>(l) || std::holds_alternative<double>(h);
        if (has_units) {
            if (real) {
                diag_at_node(a, *r, Rule::TypeMismatch,
                             "the range of a physical type must be an integer range", std::nullopt,
                             "5.2.4.1");
                return std::nullopt;
            }
            auto units = analyze_physical_units(a, def);
            if (!units) return std::nullopt;
            int64_t x = std::get<int64_t>(l), y = std::get<int64_t>(h);
            base.data = PhysicalDef{std::min(x, y), std::max(x, y), std::move(*units)};
        } else if (std::holds_alternative<double>(l) && std::holds_alternative<double>(h)) {
            double x = std::get<double>(l), y = std::get<double>(h);
            base.data = FloatingDef{std::fmin(x, y), std::fmax(x, y)};
        } else if (!real) {
            int64_t x = std::get<int64_t>(l), y = std::get<int64_t>(h);
            base.data = IntegerDef{std::min(x, y), std::max(x, y)};
        } else {
            diag_at_node(a, *r, Rule::TypeMismatch,
                         "the bounds of an integer or floating-point type definition are both "
                         "integer or both real",
                         std::nullopt, "5.2.3.1");
            return std::nullopt;
        }
    }

    bool needs_subtype = false;
    if (!cx.completes && bounds) {
        if (has_own_token(*r, TokenKind::KwDownto)) {
            needs_subtype = true;
        } else if (r->kind() == NodeKind::Range) {
            // `10 to 5`: a null range, kept by a subtype of the anonymous base type.
            needs_subtype = as_real(bounds->first) > as_real(bounds->second);
        } else if (r->kind() != NodeKind::Range && denotes_range_attribute(*r)) {
            size_t mark = diag_mark(a);
            auto again = check_static_type_bounds(a, *r);
            diag_cut_back(a, mark);
            needs_subtype = again && as_real(again->first) > as_real(again->second);
        }
    }
    if (!needs_subtype) return finish_type(a, cx, std::move(base));

    // A descending or reversed range: an anonymous base type and a named subtype of it.
    bool physical = base.kind() == TypeKind::Physical;
    base.name = empty_symbol(db);
    TypeId base_id = add_type(db, std::move(base));
    std::optional<RangeId> range;
    if (!physical && r->kind() == NodeKind::Range) {
        range = analyze_range(a, *r, base_id);
        if (!range) return std::nullopt;
    } else {
        auto [l, h] = *bounds;
        Span span = expr_span(*r);
        auto literal = [&](const StaticBound& b) {
            if (std::holds_alternative<double>(b))
                return db.exprs.add_literal(lit_real(std::get<double>(b)), base_id, span);
            int64_t v = std::get<int64_t>(b);
            return db.exprs.add_literal(physical ? lit_physical(v) : lit_integer(v), base_id, span);
        };
        range = db.exprs.add_explicit_range(literal(l), true, literal(h), base_id);
    }
    TypeId sub = add_type(db, TypeDef{SubtypeDef{base_id, Constraint::of_range(*range), std::nullopt},
                                      cx.name});
    DeclId decl = declare_type(a, cx.name, sub, cx.span);
    if (physical)
        for (const PhysicalUnit& u : db.types[base_id].as<PhysicalDef>().units)
            declare_checked(a, a.region, u.name,
                            Decl{u.name, UnitData{sub, u.value}, a.region, cx.span}, cx.span.start,
                            cx.span.end);
    register_new_type(a, sub, cx.span);
    return decl;
}

bool discrete_index(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    TypeKind k = db.types[b].kind();
    if (k == TypeKind::Enumeration || k == TypeKind::Integer || k == TypeKind::UniversalInteger)
        return true;
    GenericTypeClass c = generic_type_class(db, b);
    return c == GenericTypeClass::Discrete || c == GenericTypeClass::Integer;
}

// Whether an element subtype has a file subelement; array types declared earlier in the unit
// answer from the Analyzer's record, so that arrays nested n deep take n steps, not n^2.
bool element_holds_file(Analyzer& a, TypeId element) {
    if (const bool* known = a.arrays_holding_files.get(base_type(a.db, element))) return *known;
    return type_contains_file(a.db, element);
}

std::optional<DeclId> array_type(Analyzer& a, const TypeContext& cx, const NodeRef& def) {
    Db& db = a.db;
    auto element_node = first_child_of_kind(def, NodeKind::SubtypeIndication);
    if (!element_node) return std::nullopt;
    auto element = analyze_subtype_indication(a, *element_node);
    if (!element) return std::nullopt;
    auto list = first_child_of_kind(def, NodeKind::AssociationList);
    if (!list) return std::nullopt;
    std::optional<bool> holds_file;
    if (a.version < VhdlVersion::Vhdl2019) {
        TypeKind k = base_kind(db, *element);
        holds_file = element_holds_file(a, *element);
        if (k == TypeKind::File || k == TypeKind::Protected || *holds_file)
            diag_at_node(a, def, Rule::WrongKind,
                         "before VHDL-2019 an array's elements are not of file or protected types",
                         std::nullopt, "5.3.1");
    }
    if (a.version < VhdlVersion::Vhdl2008 && !is_fully_constrained(db, *element))
        diag_at_node(a, def, Rule::WrongKind,
                     fmt::format("before VHDL-2008 an array's element subtype is constrained, and "
                                 "{} is not",
                                 type_display_name(db, *element)),
                     std::nullopt, "5.3.2.1");

    std::vector<TypeId> index_types;
    std::vector<std::optional<RangeId>> ranges;
    size_t unconstrained = 0;
    for (NodeRef e : collect_children_of_kind(*list, NodeKind::AssociationElement)) {
        if (has_own_token_eq(e, TokenKind::Arrow)) {
            diag_at_node(a, e, Rule::Syntax,
                         "an index of an array type is a discrete range or `t range <>`, not an "
                         "association",
                         std::nullopt, "5.3.2.1");
            return std::nullopt;
        }
        auto f = nth_child(e, 0);
        if (!f) return std::nullopt;
        auto box = f->kind() == NodeKind::SubtypeIndication
                       ? first_child_of_kind(*f, NodeKind::RangeConstraint)
                       : std::nullopt;
        if (box && has_own_token_eq(*box, TokenKind::Box)) {
            auto mark = nth_child(*f, 0);
            if (!mark) return std::nullopt;
            auto t = resolve_type_mark(a, *mark);
            if (!t) return std::nullopt;
            index_types.push_back(*t);
            ranges.push_back(std::nullopt);
            ++unconstrained;
        } else {
            auto r = analyze_range(a, *f, std::nullopt);
            if (!r) return std::nullopt;
            index_types.push_back(db.exprs[*r].ty);
            ranges.push_back(*r);
        }
    }
    for (TypeId t : index_types)
        if (!discrete_index(db, t)) {
            diag_at_node(a, *list, Rule::WrongKind,
                         fmt::format("an array's index is of a discrete type, and {} is not one",
                                     type_display_name(db, t)),
                         "use an integer or enumeration type", "5.3.2.1");
            return std::nullopt;
        }
    if (unconstrained != 0 && unconstrained != index_types.size()) {
        diag_at_node(a, *list, Rule::Syntax,
                     "index subtype definitions (`t range <>`) and index constraints are not mixed "
                     "in one index list",
                     std::nullopt, "5.3.2.1");
        return std::nullopt;
    }
    ArrayDef arr;
    for (TypeId t : index_types) arr.indexes.push_back(t);
    arr.element = *element;

    if (cx.completes && type_contains_type(db, *element, cx.incomplete))
        diag_at_node(a, def.tree(), def.parent(), Rule::WrongKind,
                     fmt::format("type `{}` cannot contain an element of its own type; use an "
                                 "access type",
                                 db.text(cx.name)),
                     std::nullopt, "5.1");
    if (unconstrained == 0) {
        // A constrained array: the base array type and its index-constrained subtype, both named.
        TypeId base = add_type(db, TypeDef{std::move(arr), cx.name});
        TypeDef sub{SubtypeDef{base, Constraint::of_index(std::move(ranges)), std::nullopt},
                    cx.name};
        DeclId decl;
        if (cx.completes) {
            db.types[cx.incomplete] = std::move(sub);
            decl = *cx.completes;
        } else {
            decl = declare_type(a, cx.name, add_type(db, std::move(sub)), cx.span);
        }
        register_new_type(a, base, cx.span);
        if (holds_file) a.arrays_holding_files.insert_or_assign(base, *holds_file);
        return decl;
    }
    std::optional<DeclId> decl = finish_type(a, cx, TypeDef{std::move(arr), cx.name});
    if (decl && holds_file)
        if (const TypeDeclData* t = db.decls[*decl].get_if<TypeDeclData>())
            a.arrays_holding_files.insert_or_assign(base_type(db, t->type), *holds_file);
    return decl;
}

std::optional<DeclId> record_type(Analyzer& a, const TypeContext& cx, const NodeRef& def,
                                  const NodeRef& decl_node) {
    Db& db = a.db;
    std::vector<NodeRef> elements = collect_children_of_kind(def, NodeKind::ElementDecl);
    if (elements.empty() && a.version < VhdlVersion::Vhdl2019)
        diag_at_node(a, def, Rule::Syntax, "before VHDL-2019 a record has at least one element",
                     std::nullopt, "5.3.3.1");
    RecordDef rec;
    bool failed = false;  // the other elements are still analysed, for their errors
    std::vector<std::pair<NodeRef, TypeId>> written;  // each element declaration's subtype
    for (const NodeRef& e : elements) {
        auto ind = first_child_of_kind(e, NodeKind::SubtypeIndication);
        auto t = ind ? analyze_subtype_indication(a, *ind) : std::nullopt;
        if (!t) {
            failed = true;
            continue;
        }
        written.emplace_back(e, *t);
        if (a.version < VhdlVersion::Vhdl2008 && !is_fully_constrained(db, *t))
            diag_at_node(a, e, Rule::WrongKind,
                         fmt::format("before VHDL-2008 a record element's subtype is constrained, "
                                     "and {} is not",
                                     type_display_name(db, *t)),
                         std::nullopt, "5.3.3.1");
        for (uint32_t tok : identifier_tokens(e)) {
            Symbol name = intern_identifier(db, e.token_text(tok));
            bool dup = std::any_of(rec.elements.begin(), rec.elements.end(),
                                   [&](const RecordElement& r) { return r.name == name; });
            if (dup)
                diag_at_node(a, e, Rule::Redeclaration,
                             fmt::format("the record has element `{}` already", db.text(name)),
                             std::nullopt, "5.3.3.1");
            rec.elements.push_back(RecordElement{name, *t});
        }
    }
    if (failed) return std::nullopt;
    std::vector<std::pair<bool, bool>> classes;
    for (const RecordElement& e : rec.elements) collect_element_classes(db, e.type, 0, classes);
    size_t protected_count = 0, file_count = 0;
    for (auto [p, f] : classes) protected_count += p, file_count += f;
    if (a.version < VhdlVersion::Vhdl2019 && (protected_count || file_count)) {
        // Reported at each element that holds one; the mix rule below adds nothing then.
        for (const auto& [e, t] : written) {
            std::vector<std::pair<bool, bool>> own;
            collect_element_classes(db, t, 0, own);
            if (std::none_of(own.begin(), own.end(), [](auto c) { return c.first || c.second; }))
                continue;
            diag_at_node(a, e, Rule::WrongKind,
                         fmt::format("before VHDL-2019 type `{}` cannot have elements of file or "
                                     "protected types ({})",
                                     db.text(cx.name), type_display_name(db, t)),
                         std::nullopt, "5.3.1");
        }
        protected_count = file_count = 0;
    }
    for (auto [count, word] : {std::pair{protected_count, "protected"}, std::pair{file_count, "file"}})
        if (count > 0 && count < classes.size())
            diag_at_node(a, decl_node, Rule::WrongKind,
                         fmt::format("type `{}` mixes elements of {} types with others: all its "
                                     "elements must then be of {} types",
                                     db.text(cx.name), word, word),
                         std::nullopt, "5.3.1");
    if (cx.completes)
        for (const RecordElement& e : rec.elements)
            if (type_contains_type(db, e.type, cx.incomplete)) {
                diag_at_node(a, decl_node, Rule::WrongKind,
                             fmt::format("type `{}` cannot contain an element of its own type; use "
                                         "an access type",
                                         db.text(cx.name)),
                             std::nullopt, "5.1");
                break;
            }
    return finish_type(a, cx, TypeDef{std::move(rec), cx.name});
}

std::optional<DeclId> access_type(Analyzer& a, const TypeContext& cx, const NodeRef& def) {
    Db& db = a.db;
    auto ind = first_child_of_kind(def, NodeKind::SubtypeIndication);
    if (!ind) return std::nullopt;
    if (first_child_of_kind(def, NodeKind::GenericMap)) {
        diag_at_node(a, def, Rule::Unsupported,
                     "access types to generic protected type instances are not supported yet",
                     std::nullopt, "5.4.1");
        return std::nullopt;
    }
    bool saved = a.designated_subtype;
    a.designated_subtype = true;
    auto t = analyze_subtype_indication(a, *ind);
    a.designated_subtype = saved;
    if (!t) return std::nullopt;
    if (a.version < VhdlVersion::Vhdl2019 && base_kind(db, *t) == TypeKind::File)
        diag_at_node(a, *ind, Rule::WrongKind,
                     "before VHDL-2019 an access type does not designate a file type", std::nullopt,
                     "5.4.1");
    if (a.version < VhdlVersion::Vhdl2019 && base_kind(db, *t) == TypeKind::Protected)
        diag_at_node(a, *ind, Rule::WrongKind,
                     "before VHDL-2019 an access type does not designate a protected type",
                     std::nullopt, "5.4.1");
    return finish_type(a, cx, TypeDef{AccessDef{*t}, cx.name});
}

std::optional<DeclId> file_type(Analyzer& a, const TypeContext& cx, const NodeRef& def) {
    Db& db = a.db;
    auto mark = nth_child(def, 0);
    if (!mark) return std::nullopt;
    auto t = resolve_type_mark(a, *mark);
    if (!t) return std::nullopt;
    std::string name = type_display_name(db, *t);
    TypeId b = base_type(db, *t);
    std::optional<std::string> reason;
    if (auto cls = forbidden_type_class(db, *t)) {
        reason = fmt::format("{} type, or a subelement of one ({})", *cls, name);
    } else if (db.types[b].kind() == TypeKind::Record && !is_fully_constrained(db, *t)) {
        reason = fmt::format("a record that is not fully constrained ({})", name);
    } else if (auto* arr = db.types[b].get_if<ArrayDef>()) {
        if (arr->indexes.size() > 1)
            reason = fmt::format("an array of more than one dimension ({})", name);
        else if (!is_fully_constrained(db, arr->element))
            reason = fmt::format("an array whose elements are not fully constrained ({})", name);
    }
    if (reason)
        diag_at_node(a, def, Rule::WrongKind, fmt::format("a file type cannot hold {}", *reason),
                     std::nullopt, "5.5.1");
    return finish_type(a, cx, TypeDef{FileDef{*t}, cx.name});
}

std::optional<StaticBound> static_bound(Analyzer& a, ExprId e) {
    StaticValue v = eval_static(a.db, e);
    if (v.is_int()) return StaticBound{v.as_int()};
    if (v.is_real()) return StaticBound{v.as_real()};
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<StaticBound, StaticBound>> check_static_type_bounds(Analyzer& a,
                                                                             const NodeRef& range) {
    Db& db = a.db;
    if (range.kind() == NodeKind::Range) {
        auto l = nth_child(range, 0), r = nth_child(range, 1);
        if (!l || !r) return std::nullopt;
        auto le = analyze_expr(a, *l, Expectation{});
        auto re = analyze_expr(a, *r, Expectation{});
        if (!le || !re) return std::nullopt;
        for (ExprId e : {*le, *re}) {
            TypeKind k = base_kind(db, db.exprs[e].ty);
            if (k != TypeKind::Integer && k != TypeKind::UniversalInteger &&
                k != TypeKind::Floating && k != TypeKind::UniversalReal) {
                diag_at_node(a, range, Rule::TypeMismatch,
                             fmt::format("a bound of a type's range is an integer or floating "
                                         "point value, not {}",
                                         type_display_name(db, db.exprs[e].ty)),
                             std::nullopt, "5.2.1");
                return std::nullopt;
            }
        }
        auto lv = static_bound(a, *le), rv = static_bound(a, *re);
        if (!lv || !rv) {
            diag_at_node(a, range, Rule::Range, "the bounds of a type's range must be static",
                         "use literals, constants and operators whose values are known during "
                         "analysis",
                         "5.2.1");
            return std::nullopt;
        }
        return std::pair{*lv, *rv};
    }
    if (denotes_range_attribute(range)) {
        auto r = analyze_range(a, range, std::nullopt);
        if (!r) return std::nullopt;
        const AnalyzedRange& ar = db.exprs[*r];
        if (ar.kind == RangeKind::TypeRange) {
            auto tr = sema_type_range(db, ar.type_mark());
            TypeKind k = base_kind(db, ar.type_mark());
            if (tr && k != TypeKind::Physical && k != TypeKind::Enumeration) {
                auto bound = [](const StaticValue& v) {
                    return v.is_int() ? StaticBound{v.as_int()} : StaticBound{v.as_real()};
                };
                StaticBound lo = bound(tr->first), hi = bound(tr->second);
                bool descending = false;
                for (TypeId t = ar.type_mark();;) {
                    const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
                    if (!s) break;
                    if (s->constraint.kind == ConstraintKind::Range) {
                        descending = db.exprs[s->constraint.range].kind == RangeKind::Explicit &&
                                     db.exprs[s->constraint.range].descending();
                        break;
                    }
                    t = s->parent;
                }
                if (descending != ar.reverse()) return std::pair{hi, lo};
                return std::pair{lo, hi};
            }
        }
        diag_at_node(a, range, Rule::Range, "the bounds of a type's range must be static",
                     "use literals, constants and operators whose values are known during analysis",
                     "5.2.1");
        return std::nullopt;
    }
    diag_at_node(a, range, Rule::Range, "expected a range such as `0 to 7`", std::nullopt, "5.2.1");
    return std::nullopt;
}

std::optional<std::vector<PhysicalUnit>> analyze_physical_units(Analyzer& a, const NodeRef& def) {
    Db& db = a.db;
    auto block = first_child_of_kind(def, NodeKind::PhysicalUnits);
    if (!block) return std::nullopt;
    std::vector<PhysicalUnit> units;
    for (NodeRef u : collect_children_of_kind(*block, NodeKind::UnitDecl)) {
        auto tok = own_identifier_token(u);
        if (!tok) return std::nullopt;
        Symbol name = intern_identifier(db, u.token_text(*tok));
        auto child = nth_child(u, 0);
        if (!child) {
            units.push_back(PhysicalUnit{name, 1});
            continue;
        }
        int64_t multiplier = 1;
        std::string_view earlier_text;
        if (child->kind() == NodeKind::PhysicalLiteral) {
            auto tokens = node_own_tokens(*child);
            if (tokens.size() < 2) return std::nullopt;
            AbstractValue v = abstract_literal_value(child->token_text(tokens[0]));
            if (!v.is_integer()) {
                if (v.is_invalid())
                    diag_at_node(a, *child, Rule::Range,
                                 fmt::format("`{}` is out of range for a 64-bit integer",
                                             child->token_text(tokens[0])),
                                 std::nullopt, "15.5");
                else
                    diag_at_node(a, *child, Rule::TypeMismatch,
                                 "a secondary unit is an integer literal times an earlier unit",
                                 std::nullopt, "5.2.4.1");
                return std::nullopt;
            }
            multiplier = v.integer;
            earlier_text = child->token_text(tokens[1]);
        } else if (child->kind() == NodeKind::SimpleName) {
            auto t = own_identifier_token(*child);
            if (!t) return std::nullopt;
            earlier_text = child->token_text(*t);
        } else {
            diag_at_node(a, *child, Rule::Range,
                         "a unit must be a multiple of an earlier unit, such as `1000 fs`",
                         std::nullopt, "5.2.4");
            return std::nullopt;
        }
        Symbol earlier = intern_identifier(db, earlier_text);
        auto it = std::find_if(units.begin(), units.end(),
                               [&](const PhysicalUnit& p) { return p.name == earlier; });
        if (it == units.end()) {
            diag_at_node(a, *child, Rule::Undeclared,
                         fmt::format("unit `{}` is not declared earlier in this type", earlier_text),
                         std::nullopt, "5.2.4");
            return std::nullopt;
        }
        int64_t value;
        if (__builtin_mul_overflow(multiplier, it->value, &value)) {
            diag_at_node(a, u, Rule::Range,
                         fmt::format("unit `{}` is {} times {} base units, more than 64 bits hold",
                                     db.text(name), multiplier, it->value),
                         std::nullopt, "5.2.4");
            return std::nullopt;
        }
        units.push_back(PhysicalUnit{name, value});
    }
    if (units.empty()) return std::nullopt;
    return units;
}

void declare_literals_and_units(Analyzer& a, TypeId type, Span span, std::span<const Span> literal_spans) {
    Db& db = a.db;
    if (auto* en = db.types[type].get_if<EnumerationDef>()) {
        std::vector<Symbol> literals = en->literals;
        for (uint32_t i = 0; i < literals.size(); ++i) {
            const Span at = i < literal_spans.size() ? literal_spans[i] : span;
            declare_checked(a, a.region, literals[i],
                            Decl{literals[i], EnumerationLiteralData{type, i}, a.region, at},
                            at.start, at.end);
        }
    } else if (auto* ph = db.types[type].get_if<PhysicalDef>()) {
        std::vector<PhysicalUnit> units = ph->units;
        for (const PhysicalUnit& u : units)
            declare_checked(a, a.region, u.name,
                            Decl{u.name, UnitData{type, u.value}, a.region, span}, span.start,
                            span.end);
    }
    register_new_type(a, type, span);
}

void collect_element_classes(const Db& db, TypeId type, uint32_t depth,
                             std::vector<std::pair<bool, bool>>& out) {
    const TypeDef& b = db.types[base_type(db, type)];
    if (auto* arr = b.get_if<ArrayDef>()) {
        if (depth < 32) collect_element_classes(db, arr->element, depth + 1, out);
        else out.emplace_back(false, false);
    } else if (auto* rec = b.get_if<RecordDef>()) {
        if (depth < 32)
            for (const RecordElement& e : rec->elements)
                collect_element_classes(db, e.type, depth + 1, out);
        else
            out.emplace_back(false, false);
    } else if (b.kind() == TypeKind::File) {
        out.emplace_back(false, true);
    } else if (b.kind() == TypeKind::Protected) {
        out.emplace_back(true, false);
    } else {
        out.emplace_back(false, false);
    }
}

std::optional<DeclId> analyze_type_definition(Analyzer& a, const NodeRef& decl) {
    Db& db = a.db;
    auto tok = own_identifier_token(decl);
    if (!tok) return std::nullopt;
    TypeContext cx;
    cx.name = intern_identifier(db, decl.token_text(*tok));
    cx.span = token_span(decl, *tok);
    auto here = db.regions[a.region].lookup(cx.name);
    if (!here.empty())
        if (auto* t = db.decls[here[0]].get_if<TypeDeclData>())
            if (db.types[t->type].kind() == TypeKind::Incomplete) {
                cx.completes = here[0];
                cx.incomplete = t->type;
            }
    std::optional<NodeRef> def;
    for (NodeRef c : decl.children()) {
        switch (c.kind()) {
        case NodeKind::EnumerationTypeDef:
        case NodeKind::RangeTypeDef:
        case NodeKind::ArrayTypeDef:
        case NodeKind::RecordTypeDef:
        case NodeKind::AccessTypeDef:
        case NodeKind::FileTypeDef:
        case NodeKind::ProtectedTypeDecl:
        case NodeKind::ProtectedTypeBody:
        case NodeKind::TypeInstantiation:
            if (!def) def = c;
            break;
        default:
            break;
        }
    }
    if (!def) {
        TypeId id = add_type(db, TypeDef{IncompleteDef{}, cx.name});
        return declare_type(a, cx.name, id, cx.span);
    }
    switch (def->kind()) {
    case NodeKind::EnumerationTypeDef:
        return enumeration(a, cx, *def);
    case NodeKind::RangeTypeDef:
        return range_type(a, cx, *def);
    case NodeKind::ArrayTypeDef:
        return array_type(a, cx, *def);
    case NodeKind::RecordTypeDef:
        return record_type(a, cx, *def, decl);
    case NodeKind::AccessTypeDef:
        return access_type(a, cx, *def);
    case NodeKind::FileTypeDef:
        return file_type(a, cx, *def);
    case NodeKind::ProtectedTypeDecl:
        return analyze_protected_type_declaration(
            a, *def, cx.name, cx.span,
            cx.completes ? std::optional(std::pair{*cx.completes, cx.incomplete}) : std::nullopt);
    case NodeKind::ProtectedTypeBody:
        return analyze_protected_body(a, *def, cx.name);
    default: {
        // `type t is new g generic map (...)`: an instance of a generic protected type.
        std::optional<NodeRef> name;
        for (NodeRef c : def->children())
            if (c.kind() == NodeKind::SimpleName || c.kind() == NodeKind::SelectedName) {
                name = c;
                break;
            }
        if (!name) return std::nullopt;
        auto type = instantiate_protected_type(a, decl, *name,
                                               first_child_of_kind(*def, NodeKind::GenericMap),
                                               cx.span);
        if (!type) return std::nullopt;
        return declare_type(a, cx.name, *type, cx.span);
    }
    }
}

std::optional<DeclId> analyze_subtype_declaration(Analyzer& a, const NodeRef& decl) {
    Db& db = a.db;
    auto tok = own_identifier_token(decl);
    if (!tok) return std::nullopt;
    Symbol name = intern_identifier(db, decl.token_text(*tok));
    Span span = token_span(decl, *tok);
    auto ind = first_child_of_kind(decl, NodeKind::SubtypeIndication);
    if (!ind) ind = nth_child(decl, 0);
    if (!ind) return std::nullopt;
    uint32_t before = db.types.size();
    auto t = analyze_subtype_indication(a, *ind);
    if (!t) return std::nullopt;
    TypeId id = *t;
    if (id.value >= before && db.types[id].kind() == TypeKind::Subtype &&
        db.types[id].name == empty_symbol(db)) {
        db.types[id].name = name;  // the new anonymous subtype takes the declared name
    } else {
        id = add_type(db, TypeDef{SubtypeDef{id, Constraint::none(), std::nullopt}, name});
    }
    DeclId d = declare_checked(a, a.region, name, Decl{name, SubtypeData{id}, a.region, span},
                               span.start, span.end);
    if (db.standard_types.standard_region && *db.standard_types.standard_region == a.region &&
        db.text(name) == "natural")
        db.standard_types.natural = id;
    return d;
}

}  // namespace vexa::sema

namespace vexa::sema {

std::optional<TypeId> range_record_type(Analyzer& a, TypeId scalar) {
    Db& db = a.db;
    TypeId base = base_type(db, scalar);
    if (const TypeId* made = db.range_record_types.get(base)) return *made;
    auto direction = standard_type_named(db, kDirectionTypeName);
    if (!direction) return std::nullopt;
    RecordDef rec;
    rec.elements = {RecordElement{intern(db, "left"), base}, RecordElement{intern(db, "right"), base},
                    RecordElement{intern(db, "direction"), *direction}};
    TypeId id = add_type(db, TypeDef{std::move(rec), empty_symbol(db)});
    db.range_record_types.try_emplace(base, id);
    return id;
}

}  // namespace vexa::sema
