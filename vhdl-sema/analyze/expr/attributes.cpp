#include "vhdl-sema/analyze/expr/attributes.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/names.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/types.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

enum class ResultClass : uint8_t {
    Bounds,
    UniversalInteger,
    Boolean,
    String,
    Time,
    Bit,
    PrefixType,
    Mirror
};

struct AttributeRow {
    std::string_view name;
    ResultClass result;
};

using RC = ResultClass;
constexpr std::array<AttributeRow, 29> kAttributes{{
    {"left", RC::Bounds},           {"right", RC::Bounds},
    {"high", RC::Bounds},           {"low", RC::Bounds},
    {"length", RC::UniversalInteger}, {"ascending", RC::Boolean},
    {"image", RC::String},          {"value", RC::PrefixType},
    {"pos", RC::UniversalInteger},  {"val", RC::PrefixType},
    {"succ", RC::PrefixType},       {"pred", RC::PrefixType},
    {"leftof", RC::PrefixType},     {"rightof", RC::PrefixType},
    {"event", RC::Boolean},         {"active", RC::Boolean},
    {"last_value", RC::PrefixType}, {"last_event", RC::Time},
    {"last_active", RC::Time},      {"stable", RC::Boolean},
    {"quiet", RC::Boolean},         {"transaction", RC::Bit},
    {"delayed", RC::PrefixType},    {"driving", RC::Boolean},
    {"driving_value", RC::PrefixType}, {"instance_name", RC::String},
    {"path_name", RC::String},      {"simple_name", RC::String},
    {"reflect", RC::Mirror},
}};

constexpr std::array<std::string_view, 8> kOtherAttributeNames{
    "range", "reverse_range", "base", "subtype", "element", "index", "designated_subtype",
    "converse"};

// Levenshtein distance counted in code points.
size_t edit_distance(std::string_view x, std::string_view y) {
    auto code_points = [](std::string_view s) {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < s.size();) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t v = c;
            for (size_t k = 1; k < n && i + k < s.size(); ++k) v = v << 8 | uint8_t(s[i + k]);
            out.push_back(v);
            i += n;
        }
        return out;
    };
    std::vector<uint32_t> a = code_points(x), b = code_points(y);
    std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1])});
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

std::string unknown_attribute_help(std::string_view d) {
    std::optional<std::string_view> best;
    size_t best_distance = SIZE_MAX;
    auto consider = [&](std::string_view name) {
        size_t dist = edit_distance(d, name);
        if (dist < 3 && dist < d.size() && dist < best_distance) {
            best = name;
            best_distance = dist;
        }
    };
    for (const AttributeRow& row : kAttributes) consider(row.name);
    for (std::string_view name : kOtherAttributeNames) consider(name);
    if (best) return fmt::format("did you mean `'{}`?", *best);
    return fmt::format(
        "check the spelling, or declare it (`attribute {} : TYPE;`) and give it a value with an "
        "attribute specification",
        d);
}

bool scalar_or_open_generic(const Db& db, TypeId base) {
    switch (db.types[base].kind()) {
    case TypeKind::Enumeration:
    case TypeKind::Integer:
    case TypeKind::Floating:
    case TypeKind::Physical:
    case TypeKind::UniversalInteger:
    case TypeKind::UniversalReal:
        return true;
    case TypeKind::Generic:
        return generic_type_class(db, base) != GenericTypeClass::Private;
    default:
        return false;
    }
}

// Whether attribute `k` of a signal interface object of this mode and role is refused.
bool signal_read_refused(AttrKind k, Mode mode, bool port, VhdlVersion version) {
    uint8_t n = static_cast<uint8_t>(k);
    auto among = [&](std::initializer_list<AttrKind> ks) {
        return std::find(ks.begin(), ks.end(), k) != ks.end();
    };
    using A = AttrKind;
    switch (mode) {
    case Mode::In:
        return among({A::Driving, A::DrivingValue}) ||
               (!port && among({A::Stable, A::Quiet, A::Transaction, A::Delayed}));
    case Mode::Out:
        if (port && version >= VhdlVersion::Vhdl2008) return false;
        return among({A::Event, A::Active, A::LastValue, A::LastEvent, A::LastActive, A::Stable,
                      A::Quiet, A::Transaction, A::Delayed});
    case Mode::Inout:
    case Mode::Buffer:
        return !port && among({A::Stable, A::Quiet, A::Transaction, A::Delayed});
    case Mode::Linkage:
        return n >= 14 && n <= 24;
    }
    return false;
}

// The class of prefix attribute `k` needs when `prefix_type` is not of it (a type prefix for
// the attributes of discrete types and, before VHDL-2019, of `'image` and `'value`).
std::optional<std::string_view> prefix_class_wanted(const Analyzer& a, AttrKind k, bool type_prefix,
                                                    TypeId prefix_type) {
    const Db& db = a.db;
    TypeId b = base_type(db, prefix_type);
    TypeKind kind = db.types[b].kind();
    if (kind == TypeKind::Generic) return std::nullopt;
    switch (k) {
    case AttrKind::Length:
        if (kind == TypeKind::Array) return std::nullopt;
        if (a.version >= VhdlVersion::Vhdl2019 && scalar_or_open_generic(db, b)) return std::nullopt;
        return "an array";
    case AttrKind::Pos:
    case AttrKind::Val:
    case AttrKind::Succ:
    case AttrKind::Pred:
    case AttrKind::LeftOf:
    case AttrKind::RightOf:
        if (!type_prefix || is_discrete_type(db, b) || kind == TypeKind::Physical)
            return std::nullopt;
        return "a discrete or physical type";
    case AttrKind::Image:
    case AttrKind::Value:
        if (!type_prefix || a.version >= VhdlVersion::Vhdl2019 || scalar_or_open_generic(db, b))
            return std::nullopt;
        return "a scalar type";
    default:
        return std::nullopt;
    }
}

std::string_view mode_word(Mode m) {
    switch (m) {
    case Mode::In:
        return "in";
    case Mode::Out:
        return "out";
    case Mode::Inout:
        return "inout";
    case Mode::Buffer:
        return "buffer";
    case Mode::Linkage:
        return "linkage";
    }
    return "in";
}

}  // namespace

std::optional<TypeId> mirror_type(Analyzer& a, bool type_prefix) {
    Db& db = a.db;
    if (a.version < VhdlVersion::Vhdl2019) return std::nullopt;
    auto std_lib = find_library(db, intern(db, "std"));
    if (!std_lib) return std::nullopt;
    auto unit = find_library_unit(a, *std_lib, intern(db, "reflection"));
    if (!unit) return std::nullopt;
    const PackageData* p = db.decls[*unit].get_if<PackageData>();
    if (!p) return std::nullopt;
    Symbol name = intern(db, type_prefix ? "subtype_mirror" : "value_mirror");
    for (DeclId d : db.regions[p->region].lookup(name))
        if (auto* t = db.decls[d].get_if<TypeDeclData>()) return t->type;
    return std::nullopt;
}

namespace {

ExprId implicit_dereference(Db& db, ExprId e, Span span) {
    TypeId b = base_type(db, db.exprs[e].ty);
    if (const AccessDef* acc = db.types[b].get_if<AccessDef>())
        return db.exprs.add_deref(e, acc->designated, span);
    return e;
}

// `r'value` of a range attribute name `r` (VHDL-2019): an aggregate of the range record type
// of the range's type with its left bound, right bound and direction; none, silently, when
// the range or its record type is not available.
std::optional<ExprId> range_value(Analyzer& a, const NodeRef& range_name, Span span) {
    Db& db = a.db;
    const StandardTypes& st = db.standard_types;
    if (!st.boolean) return std::nullopt;
    auto range = analyze_range(a, range_name, std::nullopt);
    if (!range) return std::nullopt;
    AnalyzedRange r = db.exprs[*range];
    auto record = range_record_type(a, r.ty);
    if (!record) return std::nullopt;
    TypeId direction = db.types[*record].as<RecordDef>().elements[2].type;
    ExprId left, right, dir;
    if (r.kind == RangeKind::Explicit) {
        left = r.left();
        right = r.right();
        dir = db.exprs.add_literal(lit_enum(r.descending() ? 1 : 0), direction, span);
    } else if (r.kind == RangeKind::ArrayAttribute || r.kind == RangeKind::TypeRange) {
        AttrPrefix prefix = r.kind == RangeKind::ArrayAttribute ? AttrPrefix::of_value(r.array_prefix())
                                                                : AttrPrefix::of_type(r.type_mark());
        std::optional<ExprId> dim;
        if (r.dimension() > 0)
            dim = db.exprs.add_literal(lit_integer(r.dimension() + 1), st.universal_integer, span);
        // `reverse_range` swaps the bounds and the direction.
        AttrKind first = r.reverse() ? AttrKind::Right : AttrKind::Left;
        AttrKind second = r.reverse() ? AttrKind::Left : AttrKind::Right;
        left = db.exprs.add_attr(prefix, first, dim, r.ty, span);
        right = db.exprs.add_attr(prefix, second, dim, r.ty, span);
        ExprId ascending = db.exprs.add_attr(prefix, AttrKind::Ascending, dim, *st.boolean, span);
        ExprId up = db.exprs.add_literal(lit_enum(r.reverse() ? 1 : 0), direction, span);
        ExprId down = db.exprs.add_literal(lit_enum(r.reverse() ? 0 : 1), direction, span);
        ConditionalArm arm{ascending, up};
        dir = db.exprs.add_conditional({&arm, 1}, down, direction, span);
    } else {
        return std::nullopt;
    }
    AggregateElement elements[3];
    ExprId values[3] = {left, right, dir};
    for (uint32_t k = 0; k < 3; ++k) {
        Choice c = Choice::of_element(k);
        elements[k] = AggregateElement{db.exprs.add_choices({&c, 1}), values[k]};
    }
    return db.exprs.add_aggregate(elements, *record, span);
}

// `r'low` and the other bounds of a range attribute name `r`, as in `s'range(1)'low`: a range
// names nothing, so this is refused (a lowerable rule); it means the same attribute of the
// range's own prefix and dimension.
std::optional<ExprId> range_attribute_bound(Analyzer& a, const NodeRef& node, const NodeRef& range_name,
                                            AttrKind k, std::string_view d, Span span) {
    Db& db = a.db;
    const StandardTypes& st = db.standard_types;
    auto range = analyze_range(a, range_name, std::nullopt);
    if (!range) return std::nullopt;
    AnalyzedRange r = db.exprs[*range];
    if (r.kind != RangeKind::ArrayAttribute && r.kind != RangeKind::TypeRange) return std::nullopt;
    if (k == AttrKind::Ascending && !st.boolean) return std::nullopt;
    // An instance's copy was reported with the generic unit's own text.
    if (a.instantiation_depth == 0)
        diag_at_node(a, node, Rule::RangeAttributePrefix,
                     fmt::format("`'{}` of a range: a range is not a name and has no attributes", d),
                     fmt::format("take `'{}` of the array itself, with the dimension as its argument",
                                 d),
                     "16.2");
    AttrPrefix prefix = r.kind == RangeKind::ArrayAttribute ? AttrPrefix::of_value(r.array_prefix())
                                                            : AttrPrefix::of_type(r.type_mark());
    std::optional<ExprId> dim;
    if (r.dimension() > 0)
        dim = db.exprs.add_literal(lit_integer(r.dimension() + 1), st.universal_integer, span);
    AttrKind kind = k;
    if (r.reverse() && k == AttrKind::Left) kind = AttrKind::Right;
    if (r.reverse() && k == AttrKind::Right) kind = AttrKind::Left;
    TypeId ty = k == AttrKind::Length      ? st.universal_integer
                : k == AttrKind::Ascending ? *st.boolean
                                           : r.ty;
    ExprId e = db.exprs.add_attr(prefix, kind, dim, ty, span);
    if (!r.reverse() || k != AttrKind::Ascending) return e;
    // A reversed range runs the other way.
    ConditionalArm arm{e, db.exprs.add_literal(lit_enum(0), ty, span)};
    return db.exprs.add_conditional({&arm, 1}, db.exprs.add_literal(lit_enum(1), ty, span), ty, span);
}

}  // namespace

void mark_signal_subelement_use(Db& db, ExprId name, bool whole_composite) {
    // A composite's 'LAST_VALUE is made of each element's own last value.
    const TypeKind kind = base_kind(db, db.exprs[name].ty);
    bool through_part = whole_composite && (kind == TypeKind::Array || kind == TypeKind::Record);
    ExprId e = name;
    for (int guard = 0; guard < 4096; ++guard) {
        const AnalyzedExpr& x = db.exprs[e];
        if (x.kind == AnalyzedExprKind::Index || x.kind == AnalyzedExprKind::Slice ||
            x.kind == AnalyzedExprKind::Field) {
            through_part = true;
            e = x.prefix();
            continue;
        }
        if (x.kind == AnalyzedExprKind::Name)
            if (const ObjectAliasData* alias = db.decls[x.decl()].get_if<ObjectAliasData>()) {
                e = alias->target;
                continue;
            }
        break;
    }
    if (!through_part) return;
    const AnalyzedExpr& root = db.exprs[e];
    if (root.kind == AnalyzedExprKind::External) {
        if (root.external_class() == ObjectClass::Signal) db.interface_signal_subelement = true;
        return;
    }
    if (root.kind != AnalyzedExprKind::Name) return;
    const ObjectData* o = db.decls[root.decl()].get_if<ObjectData>();
    if (!o || o->cls != ObjectClass::Signal) return;
    if (o->interface == InterfaceKind::Port || o->interface == InterfaceKind::Parameter)
        db.interface_signal_subelement = true;
    else
        db.subelement_signals.insert(root.decl());
}

std::optional<ExprId> element_prefix_value(Analyzer& a, const NodeRef& prefix) {
    Db& db = a.db;
    if (prefix.kind() != NodeKind::AttributeName) return std::nullopt;
    syntax::AttributeNameView view(prefix);
    auto tok = view.designator_token();
    auto y = view.prefix_name();
    if (!tok || !y || ascii_lower(prefix.token_text(*tok)) != "element") return std::nullopt;
    if (resolve_name_quietly(a, *y)) return std::nullopt;
    size_t mark = diag_mark(a);
    auto value = analyze_expr(a, *y, Expectation{});
    diag_cut_back(a, mark);
    if (!value) return std::nullopt;
    const ArrayDef* arr = db.types[base_type(db, db.exprs[*value].ty)].get_if<ArrayDef>();
    if (!arr || arr->indexes.empty()) return std::nullopt;
    TypeId element = arr->element;
    // An element constraint on the prefix's subtype chain fixes the element's bounds.
    for (TypeId t = db.exprs[*value].ty;;) {
        const SubtypeDef* sub = db.types[t].get_if<SubtypeDef>();
        if (!sub) break;
        if (sub->constraint.kind == ConstraintKind::Index && sub->constraint.element) {
            const Constraint& ec = *sub->constraint.element;
            if (ec.kind == ConstraintKind::Index &&
                std::all_of(ec.indexes.begin(), ec.indexes.end(),
                            [](const std::optional<RangeId>& r) { return r.has_value(); }))
                return std::nullopt;
            break;
        }
        t = sub->parent;
    }
    for (TypeId t = element;;) {
        const SubtypeDef* sub = db.types[t].get_if<SubtypeDef>();
        if (!sub) break;
        if (sub->constraint.kind == ConstraintKind::Index) {
            bool all = std::all_of(sub->constraint.indexes.begin(), sub->constraint.indexes.end(),
                                   [](const std::optional<RangeId>& r) { return r.has_value(); });
            if (all) return std::nullopt;  // the element subtype itself is fully constrained
            break;
        }
        t = sub->parent;
    }
    if (base_kind(db, element) != TypeKind::Array) return std::nullopt;
    Span span = expr_span(prefix);
    // One index per dimension: the left bound of each.
    std::vector<ExprId> lefts;
    for (size_t i = 0; i < arr->indexes.size(); ++i) {
        std::optional<ExprId> dim;
        if (i > 0)
            dim = db.exprs.add_literal(lit_integer(static_cast<int64_t>(i) + 1),
                                       kUniversalInteger, span);
        lefts.push_back(db.exprs.add_attr(AttrPrefix::of_value(*value), AttrKind::Left, dim,
                                          arr->indexes[i], span));
    }
    return db.exprs.add_index(*value, lefts, element, span);
}

std::optional<AttrKind> predefined_attribute(std::string_view designator) {
    for (size_t i = 0; i < kAttributes.size(); ++i)
        if (kAttributes[i].name == designator) return static_cast<AttrKind>(i);
    return std::nullopt;
}

std::optional<ExprId> analyze_attribute_name(Analyzer& a, const NodeRef& node, Expectation) {
    Db& db = a.db;
    syntax::AttributeNameView view(node);
    auto prefix = view.prefix_name();
    auto tok = view.designator_token();
    if (!prefix || !tok) return std::nullopt;
    std::string d = ascii_lower(node.token_text(*tok));
    Span span = expr_span(node);
    const StandardTypes& st = db.standard_types;

    if (d == "value" && is_range_attribute_name(*prefix)) return range_value(a, *prefix, span);
    if (auto kind = predefined_attribute(d)) {
        AttrKind k = *kind;
        uint8_t kn = static_cast<uint8_t>(k);
        const AttributeRow& row = kAttributes[kn];
        if (kn <= 5 && is_range_attribute_name(*prefix))
            return range_attribute_bound(a, node, *prefix, k, d, span);
        if (k == AttrKind::InstanceName || k == AttrKind::PathName || k == AttrKind::SimpleName) {
            size_t mark = diag_mark(a);
            auto decl = resolve_selected_name(a, *prefix);
            diag_cut_back(a, mark);
            if (decl) {
                if (!st.string) return std::nullopt;
                return db.exprs.add_attr(AttrPrefix::of_entity(*decl), k, std::nullopt,
                                         *st.string, span);
            }
        }
        AttrPrefix ap;
        TypeId prefix_type;
        std::optional<ExprId> value;
        if (k == AttrKind::LastValue || k == AttrKind::LastEvent) db.signal_history_used = true;
        std::optional<ExprId> element = kn <= 5 ? element_prefix_value(a, *prefix) : std::nullopt;
        if (element) {
            value = element;
            ap = AttrPrefix::of_value(*element);
            prefix_type = db.exprs[*element].ty;
        } else if (auto t = resolve_name_quietly(a, *prefix)) {
            ap = AttrPrefix::of_type(*t);
            prefix_type = *t;
        } else {
            const size_t before = diag_mark(a);
            auto e = analyze_expr(a, *prefix, Expectation{});
            if (!e || report_conversion_prefix(a, *prefix, *e)) return std::nullopt;
            if (kn <= 5) e = implicit_dereference(db, *e, expr_span(*prefix));
            value = e;
            ap = AttrPrefix::of_value(*e);
            prefix_type = db.exprs[*e].ty;
            // `v(5)'left` with an index known to be outside the range (accepted with --compat):
            // the element subtype's bound, without evaluating the name.
            if (kn <= 5 && db.exprs[*e].kind == AnalyzedExprKind::Index &&
                std::any_of(a.diagnostics.begin() + static_cast<std::ptrdiff_t>(before),
                            a.diagnostics.end(),
                            [](const auto& x) { return x.second.rule == Rule::IndexOutOfRange; })) {
                const Constraint* c = first_index_constraint(db, prefix_type);
                const bool fixed =
                    !db.types[base_type(db, prefix_type)].get_if<ArrayDef>() ||
                    (c && std::all_of(c->indexes.begin(), c->indexes.end(),
                                      [](const std::optional<RangeId>& r) { return r.has_value(); }));
                if (fixed) {
                    value.reset();
                    ap = AttrPrefix::of_type(prefix_type);
                }
            }
        }
        if (auto wanted = prefix_class_wanted(a, k, ap.kind == AttrPrefixKind::Type, prefix_type)) {
            bool incomplete = base_kind(db, prefix_type) == TypeKind::Incomplete;
            diag_at_node(a, node, Rule::TypeMismatch,
                         fmt::format("`'{}` needs {} as its prefix, not {}{}", d, *wanted,
                                     type_display_name(db, prefix_type),
                                     incomplete ? ", which is not yet fully declared" : ""),
                         std::nullopt, "16.2");
            return std::nullopt;
        }
        std::optional<TypeId> ty;
        switch (row.result) {
        case RC::Bounds: {
            TypeId b = base_type(db, prefix_type);
            if (scalar_or_open_generic(db, b)) {
                ty = prefix_type;
            } else if (const ArrayDef* arr = db.types[b].get_if<ArrayDef>()) {
                ty = arr->indexes[0];
            } else {
                diag_at_node(a, node, Rule::TypeMismatch,
                             fmt::format("`'{}` needs a scalar or array prefix, not {}", d,
                                         type_display_name(db, prefix_type)),
                             std::nullopt, "16.2");
                return std::nullopt;
            }
            break;
        }
        case RC::UniversalInteger:
            ty = st.universal_integer;
            break;
        case RC::Boolean:
            ty = st.boolean;
            break;
        case RC::String:
            ty = st.string;
            break;
        case RC::Time:
            ty = st.time;
            break;
        case RC::Bit:
            ty = st.bit;
            break;
        case RC::PrefixType:
            ty = prefix_type;
            break;
        case RC::Mirror:
            ty = mirror_type(a, ap.kind == AttrPrefixKind::Type);
            if (!ty) {
                diag_at_node(a, node, Rule::Unsupported,
                             "`'reflect` needs VHDL-2019 and package std.reflection", std::nullopt,
                             "16.2.2");
                return std::nullopt;
            }
            break;
        }
        if (!ty) return std::nullopt;
        if (ap.kind == AttrPrefixKind::Type && kn <= 5 && k != AttrKind::Length &&
            db.types[base_type(db, prefix_type)].get_if<ArrayDef>() &&
            !first_index_constraint(db, prefix_type) && a.instantiation_depth == 0 &&
            !db.unconstrained_generic_arrays.contains(base_type(db, prefix_type)))
            diag_at_node(a, node, Rule::UnconstrainedTypeBound,
                         fmt::format("`'{}` of {}, an array type that is not constrained", d,
                                     type_display_name(db, prefix_type)),
                         "name a constrained subtype, or the index subtype itself", "16.2");
        if (value) {
            if (k == AttrKind::LastValue || k == AttrKind::LastEvent)
                mark_signal_subelement_use(db, *value, k == AttrKind::LastValue);
            ExprId e = *value;
            for (int guard = 0; guard < 4096; ++guard) {
                const AnalyzedExpr& x = db.exprs[e];
                if (x.kind == AnalyzedExprKind::Index || x.kind == AnalyzedExprKind::Slice ||
                    x.kind == AnalyzedExprKind::Field) {
                    e = x.prefix();
                    continue;
                }
                break;
            }
            const AnalyzedExpr& root = db.exprs[e];
            if (root.kind == AnalyzedExprKind::Name && kn >= 14 && kn <= 24)
                if (const ObjectData* o = db.decls[root.decl()].get_if<ObjectData>();
                    o && o->cls != ObjectClass::Signal) {
                    diag_at_node(a, node, Rule::WrongKind,
                                 fmt::format("`'{}` is an attribute of signals, and `{}` is a {}",
                                             d, db.text(db.decls[root.decl()].name),
                                             o->cls == ObjectClass::Constant ? "constant"
                                             : o->cls == ObjectClass::File   ? "file"
                                                                             : "variable"),
                                 std::nullopt, "16.2");
                    return std::nullopt;
                }
            if (root.kind == AnalyzedExprKind::Name)
                if (const ObjectData* o = db.decls[root.decl()].get_if<ObjectData>())
                    if (o->cls == ObjectClass::Signal &&
                        (o->interface == InterfaceKind::Port ||
                         o->interface == InterfaceKind::Parameter)) {
                        bool port = o->interface == InterfaceKind::Port;
                        if (signal_read_refused(k, o->mode, port, a.version)) {
                            diag_at_node(a, node, Rule::WrongKind,
                                         fmt::format("`'{}` of {} `{}` of mode {} cannot be read", d,
                                                     port ? "port" : "formal signal parameter",
                                                     db.text(db.decls[root.decl()].name),
                                                     mode_word(o->mode)),
                                         std::nullopt, "6.5.2");
                            return std::nullopt;
                        }
                    }
        }
        return db.exprs.add_attr(ap, k, std::nullopt, *ty, span);
    }

    if (d == "range" || d == "reverse_range") {
        diag_at_node(a, node, Rule::WrongKind, fmt::format("`'{}` is a range, not a value", d),
                     "use it in a loop, slice or constraint", "16.2");
        return std::nullopt;
    }
    Symbol attr = intern_identifier(db, d);
    size_t mark = diag_mark(a);
    size_t refs = a.references.size();
    // A signature picks among overloaded prefixes (`'Z' [return level]'a`).
    auto decl = resolve_selected_name(a, view.signature().value_or(*prefix));
    diag_cut_back(a, mark);
    if (decl)
        if (auto value = find_attribute_value(db, attr, *decl))
            return db.exprs.add_retyped(*value, db.exprs[*value].ty, span);
    a.references.resize(refs);
    std::vector<DeclId> visible = visible_decls(a, attr);
    if (std::any_of(visible.begin(), visible.end(),
                    [&](DeclId x) { return db.decls[x].kind() == DeclKind::Attribute; })) {
        std::string target;
        if (decl) {
            target = std::string(db.text(db.decls[*decl].name));
        } else {
            Span s = expr_span(*prefix);
            target = std::string(prefix->text().substr(s.start, s.end - s.start));
        }
        diag_at_node(a, node, Rule::Undeclared,
                     fmt::format("no value of attribute `{}` is specified for `{}`", d, target),
                     "give it one with `attribute ... of ... is ...;`", "7.2");
        return std::nullopt;
    }
    diag_at_node(a, node, Rule::Undeclared,
                 fmt::format("`'{}` is not an attribute: no predefined attribute has this name, "
                             "and no attribute declaration of it is visible",
                             d),
                 unknown_attribute_help(d), "16.2");
    return std::nullopt;
}

}  // namespace vexa::sema
