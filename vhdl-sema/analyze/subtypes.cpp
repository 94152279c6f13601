#include "vhdl-sema/analyze/subtypes.h"

#include <charconv>

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/implicit_ops.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/incomplete_types.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/types.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

std::string source_text(const NodeRef& n) {
    const syntax::SyntaxTree& tree = n.tree();
    if (n.first_token() >= n.token_end()) return {};
    uint32_t start = tree.tokens[n.first_token()].start;
    uint32_t end = tree.tokens[n.token_end() - 1].end;
    return std::string(n.text().substr(start, end - start));
}

std::string attribute_designator(const NodeRef& n) {
    auto tokens = node_own_tokens(n);
    return tokens.empty() ? std::string() : ascii_lower(n.token_text(tokens.back()));
}

bool in_std_or_ieee(const Analyzer& a) {
    std::string_view lib = a.db.text(a.db.libraries[a.library].name);
    return lib == "std" || lib == "ieee";
}

// The type a declaration denotes when it is a type or subtype (through aliases).
std::optional<TypeId> decl_type_mark(const Db& db, DeclId d) {
    const Decl& decl = db.decls[resolve_aliases(db, d)];
    if (auto* t = decl.get_if<TypeDeclData>()) return t->type;
    if (auto* s = decl.get_if<SubtypeData>()) return s->type;
    return std::nullopt;
}

// The prefix of a type attribute: a type mark, an object, or an expression's type.
std::optional<TypeId> type_attribute_prefix(Analyzer& a, const NodeRef& attr,
                                            const NodeRef& prefix) {
    size_t mark = diag_mark(a);
    std::optional<TypeId> out;
    if (prefix.kind() == NodeKind::SimpleName || prefix.kind() == NodeKind::SelectedName) {
        if (auto d = resolve_selected_name(a, prefix)) {
            DeclId r = resolve_aliases(a.db, *d);
            if (auto t = decl_type_mark(a.db, r)) out = t;
            else if (auto* o = a.db.decls[r].get_if<ObjectData>()) out = o->type;
        }
    } else if (prefix.kind() == NodeKind::AttributeName) {
        out = resolve_name_quietly(a, prefix);
    }
    diag_cut_back(a, mark);
    if (!out) {
        if (auto e = analyze_expr(a, prefix, Expectation{})) out = a.db.exprs[*e].ty;
        diag_cut_back(a, mark);
    }
    if (!out)
        diag_at_node(a, attr, Rule::WrongKind,
                     fmt::format("`{}` is not a type or an object, for `'subtype`",
                                 source_text(prefix)),
                     std::nullopt, "16.2.2");
    return out;
}

// `o'subtype` of an array object whose declared subtype leaves its index ranges open (a port
// or parameter of an unconstrained type, an element of a record object whose element type is
// unconstrained): the subtype constrained by `o'range` in each dimension, whose bounds the
// object gives when it is elaborated.
TypeId object_array_subtype(Analyzer& a, const NodeRef& prefix, TypeId t) {
    Db& db = a.db;
    const ArrayDef* arr = db.types[base_type(db, t)].get_if<ArrayDef>();
    if (!arr || first_index_constraint(db, t)) return t;
    std::vector<TypeId> index_types(arr->indexes.begin(), arr->indexes.end());
    if (prefix.kind() != NodeKind::SimpleName && prefix.kind() != NodeKind::SelectedName) return t;
    auto is_object = [&](DeclId d) {
        return db.decls[resolve_aliases(db, d)].get_if<ObjectData>() != nullptr;
    };
    size_t mark = diag_mark(a);
    std::optional<DeclId> d = resolve_selected_name(a, prefix);
    if (d && !is_object(*d)) {
        diag_cut_back(a, mark);
        return t;
    }
    ++a.quiet_depth;
    std::optional<ExprId> object = analyze_expr(a, prefix, Expectation{});
    --a.quiet_depth;
    diag_cut_back(a, mark);
    if (!object) return t;
    // A selected name that is no declaration: an element of a record object.
    if (!d) {
        if (db.exprs[*object].kind != AnalyzedExprKind::Field) return t;
        std::optional<DeclId> root = name_prefix_decl(db, *object);
        if (!root || !is_object(*root)) return t;
    }
    std::vector<std::optional<RangeId>> indexes;
    for (uint32_t i = 0; i < index_types.size(); ++i)
        indexes.push_back(db.exprs.add_array_attribute_range(*object, i, false, index_types[i]));
    return add_type(db,
                    TypeDef{SubtypeDef{t, Constraint::of_index(std::move(indexes)), std::nullopt},
                            empty_symbol(db)});
}

std::optional<TypeId> index_subtype_of(Analyzer& a, const NodeRef& at, TypeId type, uint64_t n) {
    const ArrayDef* arr = a.db.types[base_type(a.db, type)].get_if<ArrayDef>();
    if (!arr || n == 0 || n > arr->indexes.size()) {
        diag_at_node(a, at, Rule::WrongKind,
                     fmt::format("`{}` has no index {}", type_display_name(a.db, type), n),
                     "`'index(n)` is of an array type with at least n dimensions", "16.2.3");
        return std::nullopt;
    }
    TypeId index = arr->indexes[n - 1];
    for (TypeId t = type;;) {
        const SubtypeDef* s = a.db.types[t].get_if<SubtypeDef>();
        if (!s) break;
        if (s->constraint.kind == ConstraintKind::Index) {
            if (n - 1 < s->constraint.indexes.size() && s->constraint.indexes[n - 1])
                return add_type(a.db, TypeDef{SubtypeDef{index,
                                                         Constraint::of_range(
                                                             *s->constraint.indexes[n - 1]),
                                                         std::nullopt},
                                              empty_symbol(a.db)});
            break;
        }
        t = s->parent;
    }
    return index;
}

// The static dimension of `t'index(n)`: a static integer from 1 up.
std::optional<uint64_t> index_dimension(Analyzer& a, const NodeRef& call) {
    auto list = first_child_of_kind(call, NodeKind::AssociationList);
    if (!list) return 1;
    std::vector<NodeRef> args = call_argument_nodes(call);
    if (args.size() != 1) {
        diag_at_node(a, *list, Rule::WrongKind, "`'index` takes one dimension number",
                     std::nullopt, "16.2.3");
        return std::nullopt;
    }
    auto e = analyze_expr(a, args[0], Expectation{});
    if (!e) return std::nullopt;
    StaticValue v = eval_static(a.db, *e);
    TypeKind k = base_kind(a.db, a.db.exprs[*e].ty);
    if (!v.is_int() || (k != TypeKind::Integer && k != TypeKind::UniversalInteger)) {
        diag_at_node(a, args[0], Rule::WrongKind,
                     "the dimension of `'index` is a static integer expression", std::nullopt,
                     "16.2.3");
        return std::nullopt;
    }
    if (v.as_int() < 1) {
        diag_at_node(a, args[0], Rule::Range,
                     fmt::format("the dimension of `'index` counts from 1, not {}", v.as_int()),
                     std::nullopt, "16.2.3");
        return std::nullopt;
    }
    return static_cast<uint64_t>(v.as_int());
}

std::optional<TypeId> attribute_type_mark(Analyzer& a, const NodeRef& node) {
    auto prefix = nth_child(node, 0);
    if (!prefix) return std::nullopt;
    std::string designator = attribute_designator(node);
    Db& db = a.db;
    if (designator == "base") {
        auto t = type_attribute_prefix(a, node, *prefix);
        return t ? std::optional(base_type(db, *t)) : std::nullopt;
    }
    if (designator == "subtype") {
        auto t = type_attribute_prefix(a, node, *prefix);
        if (t) t = object_array_subtype(a, *prefix, *t);
        return t;
    }
    if (designator == "index") {
        auto t = type_attribute_prefix(a, node, *prefix);
        return t ? index_subtype_of(a, node, *t, 1) : std::nullopt;
    }
    if (designator == "element") {
        auto t = type_attribute_prefix(a, node, *prefix);
        if (!t) return std::nullopt;
        const ArrayDef* arr = db.types[base_type(db, *t)].get_if<ArrayDef>();
        if (!arr) {
            diag_at_node(a, node, Rule::WrongKind,
                         fmt::format("`{}` is not an array type, so it has no `'element`",
                                     type_display_name(db, *t)),
                         "`'element` is of an array type or object", "16.2.3");
            return std::nullopt;
        }
        for (TypeId s = *t;;) {
            const SubtypeDef* sd = db.types[s].get_if<SubtypeDef>();
            if (!sd) break;
            if (sd->constraint.kind == ConstraintKind::Index && sd->constraint.element)
                return add_type(db, TypeDef{SubtypeDef{arr->element, *sd->constraint.element,
                                                       std::nullopt},
                                            empty_symbol(db)});
            s = sd->parent;
        }
        return arr->element;
    }
    if (designator == "designated_subtype") {
        auto t = type_attribute_prefix(a, node, *prefix);
        if (!t) return std::nullopt;
        const TypeDef& b = db.types[base_type(db, *t)];
        if (auto* ac = b.get_if<AccessDef>()) return ac->designated;
        if (auto* f = b.get_if<FileDef>()) return f->designated;
        diag_at_node(a, node, Rule::WrongKind,
                     fmt::format("`{}` is not an access or file type", source_text(*prefix)),
                     "`'designated_subtype` is of an access or file type", "16.2.3");
        return std::nullopt;
    }
    if (designator == "record" && a.version >= VhdlVersion::Vhdl2019) {
        // `r'record` of a range name `r`: the range record type of the range's type.
        auto range = analyze_range(a, *prefix, std::nullopt);
        if (!range) return std::nullopt;
        if (auto record = range_record_type(a, db.exprs[*range].ty)) return record;
    }
    diag_at_node(a, node, Rule::WrongKind,
                 fmt::format("`'{}` does not denote a type", designator), std::nullopt, "16.2");
    return std::nullopt;
}

bool is_index_attribute_name(const NodeRef& node) {
    if (node.kind() != NodeKind::CallOrIndexName) return false;
    auto prefix = nth_child(node, 0);
    return prefix && prefix->kind() == NodeKind::AttributeName &&
           attribute_designator(*prefix) == "index";
}

// The one-parameter functions named `name` visible here, aliases followed.
std::vector<DeclId> resolution_candidates(Analyzer& a, Symbol name) {
    std::vector<DeclId> out;
    for (DeclId d : visible_decls(a, name)) {
        DeclId r = resolve_aliases(a.db, d);
        const SubprogramData* s = a.db.decls[r].get_if<SubprogramData>();
        if (s && s->is_function() && s->params.size() == 1) out.push_back(r);
    }
    return out;
}

void diag_not_resolution_function(Analyzer& a, const NodeRef& at, std::string_view name) {
    diag_at_node(a, at, Rule::WrongKind,
                 fmt::format("`{}` is not a resolution function", name),
                 "a resolution function takes one array parameter and returns its element type",
                 "4.6");
}

// Of overloaded resolution functions, the one whose result is the resolved type: `type`'s base
// type, or its element type `depth` array levels down; the first one when none is.
DeclId pick_resolution_function(const Db& db, std::span<const DeclId> candidates, TypeId type,
                                 uint32_t depth) {
    TypeId want = base_type(db, type);
    for (uint32_t i = 0; i < depth; ++i) {
        const ArrayDef* arr = db.types[want].get_if<ArrayDef>();
        if (!arr) break;
        want = base_type(db, arr->element);
    }
    for (DeclId d : candidates) {
        const SubprogramData& s = db.decls[d].as<SubprogramData>();
        if (s.return_type && base_type(db, *s.return_type) == want) return d;
    }
    return candidates.front();
}

// Why `function` cannot resolve `type` (its element type `depth` array levels down), or empty
// when its profile fits: a pure function of one constant parameter, a one-dimensional array
// of the resolved type, returning the resolved type.
std::string resolution_profile_fault(const Db& db, DeclId function, TypeId type, uint32_t depth) {
    TypeId want = base_type(db, type);
    for (uint32_t i = 0; i < depth; ++i) {
        const ArrayDef* arr = db.types[want].get_if<ArrayDef>();
        if (!arr) return {};
        want = base_type(db, arr->element);
    }
    const SubprogramData& s = db.decls[function].as<SubprogramData>();
    if (s.params.size() != 1 || !s.return_type) return {};
    if (s.purity == Purity::Impure) return "it is impure";
    const ObjectData* p = db.decls[s.params[0]].get_if<ObjectData>();
    if (!p) return {};
    if (p->cls != ObjectClass::Constant)
        return fmt::format("its parameter is a {}, not a constant",
                           p->cls == ObjectClass::Signal ? "signal" : "variable");
    const ArrayDef* arr = db.types[base_type(db, p->type)].get_if<ArrayDef>();
    if (!arr || arr->indexes.size() != 1 || base_type(db, arr->element) != want)
        return fmt::format("its parameter is of type {}, not a one-dimensional array of {}",
                           type_display_name(db, p->type), type_display_name(db, want));
    if (base_type(db, *s.return_type) != want)
        return fmt::format("it returns {}, not {}", type_display_name(db, *s.return_type),
                           type_display_name(db, want));
    return {};
}

}  // namespace

std::optional<TypeId> resolve_type_mark(Analyzer& a, const NodeRef& node) {
    if (node.kind() == NodeKind::AttributeName) return attribute_type_mark(a, node);
    if (is_index_attribute_name(node)) {
        NodeRef attr = *nth_child(node, 0);
        auto prefix = nth_child(attr, 0);
        if (!prefix) return std::nullopt;
        auto t = type_attribute_prefix(a, attr, *prefix);
        if (!t) return std::nullopt;
        auto n = index_dimension(a, node);
        if (!n) return std::nullopt;
        return index_subtype_of(a, node, *t, *n);
    }
    if (node.kind() == NodeKind::ParenExpr)
        if (auto inner = nth_child(node, 0)) return resolve_type_mark(a, *inner);
    auto d = resolve_selected_name(a, node);
    if (!d) return std::nullopt;
    const Decl& decl = a.db.decls[resolve_aliases(a.db, *d)];
    if (auto* t = decl.get_if<TypeDeclData>()) {
        if (a.db.types[t->type].kind() == TypeKind::Incomplete && !a.designated_subtype &&
            !in_std_or_ieee(a)) {
            diag_at_node(a, node, Rule::WrongKind,
                         fmt::format("`{}` is an incomplete type: before its full declaration "
                                     "only an access type can name it",
                                     source_text(node)),
                         std::nullopt, "5.4.2");
            return std::nullopt;
        }
        return t->type;
    }
    if (auto* s = decl.get_if<SubtypeData>()) return s->type;
    diag_at_node(a, node, Rule::WrongKind,
                 fmt::format("`{}` is not a type or subtype", source_text(node)), std::nullopt,
                 "6.3");
    return std::nullopt;
}

std::optional<TypeId> resolve_name_quietly(Analyzer& a, const NodeRef& node) {
    NodeKind k = node.kind();
    if (k != NodeKind::SimpleName && k != NodeKind::SelectedName && k != NodeKind::AttributeName)
        return std::nullopt;
    size_t mark = diag_mark(a);
    std::optional<TypeId> out;
    if (k == NodeKind::AttributeName) {
        out = resolve_type_mark(a, node);
    } else if (auto d = resolve_selected_name(a, node)) {
        out = decl_type_mark(a.db, *d);
    }
    diag_cut_back(a, mark);
    return out;
}

namespace {

// The element constraint the nearest subtype of `z` with an index constraint gives, if any.
const Constraint* inherited_element_constraint(const Db& db, TypeId z) {
    for (TypeId t = z;;) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) return nullptr;
        if (s->constraint.kind == ConstraintKind::Index && s->constraint.element)
            return &*s->constraint.element;
        t = s->parent;
    }
}

// Fills the open index ranges of `c`, at every level of elements, from `had`.
void fill_open_parts(Constraint& c, const Constraint& had) {
    Constraint* to = &c;
    const Constraint* from = &had;
    for (uint32_t depth = 0; depth < 4096; ++depth) {
        if (to->kind == ConstraintKind::None && from->kind == ConstraintKind::Index) {
            *to = *from;
            return;
        }
        if (to->kind != ConstraintKind::Index || from->kind != ConstraintKind::Index) return;
        for (size_t i = 0; i < to->indexes.size() && i < from->indexes.size(); ++i)
            if (!to->indexes[i]) to->indexes[i] = from->indexes[i];
        if (!from->element) return;
        if (!to->element) {
            to->element = from->element;
            return;
        }
        to = &*to->element;
        from = &*from->element;
    }
}

}  // namespace

std::optional<Constraint> analyze_index_constraint(Analyzer& a, const NodeRef& at, TypeId type,
                                                   std::span<const NodeRef> suffixes) {
    if (suffixes.empty()) return Constraint::none();
    Db& db = a.db;
    TypeId z = type;
    for (int guard = 0; guard < 64; ++guard) {
        const AccessDef* ac = db.types[base_type(db, z)].get_if<AccessDef>();
        if (!ac) break;
        z = ac->designated;
    }
    TypeId b = base_type(db, z);
    std::vector<NodeRef> elements = collect_children_of_kind(suffixes[0], NodeKind::AssociationElement);
    auto is_open = [](const NodeRef& e) { return node_text(e) == "open"; };

    if (auto* rec = db.types[b].get_if<RecordDef>()) {
        std::vector<RecordElementConstraint> out;
        for (const NodeRef& e : elements) {
            NodeRef inner = nth_child(e, 0).value_or(e);
            std::vector<NodeRef> lists;
            while (inner.kind() == NodeKind::CallOrIndexName) {
                for (NodeRef l : collect_children_of_kind(inner, NodeKind::AssociationList))
                    lists.insert(lists.begin(), l);
                auto p = nth_child(inner, 0);
                if (!p) break;
                inner = *p;
            }
            auto tok = own_identifier_token(inner);
            Symbol name = tok ? intern_identifier(db, inner.token_text(*tok)) : empty_symbol(db);
            uint32_t position = 0;
            bool found = false;
            for (uint32_t i = 0; i < rec->elements.size(); ++i)
                if (rec->elements[i].name == name) {
                    position = i;
                    found = true;
                    break;
                }
            if (!found) {
                diag_at_node(a, inner, Rule::Undeclared,
                             fmt::format("the record has no element `{}`", db.text(name)),
                             std::nullopt, "5.3.3");
                return std::nullopt;
            }
            auto c = analyze_index_constraint(a, inner, rec->elements[position].type, lists);
            if (!c) return std::nullopt;
            out.push_back(RecordElementConstraint{position, Box<Constraint>(std::move(*c))});
        }
        return Constraint::of_record(std::move(out));
    }
    const ArrayDef* arr = db.types[b].get_if<ArrayDef>();
    if (!arr) {
        diag_at_node(a, at, Rule::WrongKind,
                     fmt::format("`{}` is not an array type, so it cannot have an index constraint",
                                 type_display_name(db, z)),
                     std::nullopt, "5.3.2.2");
        return std::nullopt;
    }
    for (TypeId t = z;;) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) break;
        if (s->constraint.kind == ConstraintKind::Index) {
            bool open = false;
            for (auto& r : s->constraint.indexes) open |= !r.has_value();
            if (!open)
                for (const NodeRef& e : elements)
                    if (!is_open(e)) {
                        diag_at_node(a, at, Rule::WrongKind,
                                     fmt::format("`{}` is constrained already: it takes no index "
                                                 "constraint",
                                                 type_display_name(db, z)),
                                     std::nullopt, "5.3.2.2");
                        return std::nullopt;
                    }
            break;
        }
        t = s->parent;
    }
    size_t d = arr->indexes.size();
    bool single_open = elements.size() == 1 && is_open(elements[0]);
    if (elements.size() != d && !single_open) {
        diag_at_node(a, at, Rule::WrongKind,
                     fmt::format("`{}` has {} index range{}, and the index constraint gives {}",
                                 type_display_name(db, z), d, d == 1 ? "" : "s", elements.size()),
                     "give one discrete range per dimension", "5.3.2.2");
        return std::nullopt;
    }
    std::vector<std::optional<RangeId>> ranges;
    if (single_open) {
        ranges.assign(d, std::nullopt);
    } else {
        for (size_t p = 0; p < elements.size(); ++p) {
            if (is_open(elements[p])) {
                ranges.push_back(std::nullopt);
                continue;
            }
            NodeRef inner = nth_child(elements[p], 0).value_or(elements[p]);
            std::optional<TypeId> expected;
            if (p < d) expected = arr->indexes[p];
            auto r = analyze_range(a, inner, expected);
            if (!r) return std::nullopt;
            if (p < d) check_range_within_type(a, inner, *r, arr->indexes[p]);
            ranges.push_back(*r);
        }
    }
    std::optional<Constraint> element;
    if (suffixes.size() > 1) {
        // The element subtype of `z` may carry its own constraint already.
        auto all_open = [&](const NodeRef& list) {
            auto es = collect_children_of_kind(list, NodeKind::AssociationElement);
            return std::all_of(es.begin(), es.end(), is_open);
        };
        for (TypeId t = z; !all_open(suffixes[1]);) {
            const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
            if (!s) break;
            const Constraint& c = s->constraint;
            if (c.kind == ConstraintKind::Index && c.element &&
                std::all_of(c.element->indexes.begin(), c.element->indexes.end(),
                            [](const std::optional<RangeId>& r) { return r.has_value(); })) {
                diag_at_node(a, at, Rule::WrongKind,
                             fmt::format("the elements of `{}` are constrained already: they "
                                         "take no constraint",
                                         type_display_name(db, z)),
                             "write `open` for the element constraint, or constrain the base type",
                             "5.3.2.2");
                return std::nullopt;
            }
            t = s->parent;
        }
        auto c = analyze_index_constraint(a, at, arr->element, suffixes.subspan(1));
        if (!c) return std::nullopt;
        // What the new element constraint leaves open, the one `z` has already gives.
        if (const Constraint* had = inherited_element_constraint(db, z)) fill_open_parts(*c, *had);
        if (c->kind != ConstraintKind::None) element = std::move(*c);
    }
    return Constraint::of_index(std::move(ranges), std::move(element));
}

std::optional<std::pair<double, double>> eval_static_range(const Db& db, RangeId range) {
    const AnalyzedRange& r = db.exprs[range];
    switch (r.kind) {
    case RangeKind::TypeRange: {
        if (base_kind(db, r.type_mark()) == TypeKind::Array) break;
        auto tr = sema_type_range(db, r.type_mark());
        if (!tr) return std::nullopt;
        return std::pair{tr->first.to_real(), tr->second.to_real()};
    }
    case RangeKind::Explicit: {
        StaticValue l = eval_static(db, r.left()), h = eval_static(db, r.right());
        if (!l.is_static() || !h.is_static()) return std::nullopt;
        if (r.descending()) std::swap(l, h);
        return std::pair{l.to_real(), h.to_real()};
    }
    case RangeKind::ArrayAttribute:
        break;
    default:
        return std::nullopt;
    }
    // An index range of an array subtype or of an object's subtype.
    auto values = static_range_values(db, range);
    auto descending = static_direction(db, range);
    if (!values || !descending) return std::nullopt;
    double left = values->first.to_real(), right = values->second.to_real();
    return *descending ? std::pair{right, left} : std::pair{left, right};
}

void check_range_within_type(Analyzer& a, const NodeRef& at, RangeId range, TypeId type) {
    auto r = eval_static_range(a.db, range);
    if (!r) return;
    auto t = sema_type_range(a.db, type);
    if (!t) return;
    double tl = t->first.to_real(), th = t->second.to_real();
    if (r->first > r->second || tl > th) return;
    if (r->first < tl || r->second > th)
        diag_at_node(a, at, Rule::Range,
                     fmt::format("the range is not within {}'s range", type_display_name(a.db, type)),
                     std::nullopt, "5.2.1");
}

std::optional<TypeId> analyze_subtype_indication(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    if (node.kind() == NodeKind::AnonymousType) {
        ExprMemos& memos = expr_memos(a);
        auto key = expr_node_key(a, node);
        if (key)
            if (const TypeId* hit = memos.anonymous_types.get(*key)) return *hit;
        if (a.version < VhdlVersion::Vhdl2019)
            diag_at_node(a, node, Rule::Unsupported, "anonymous types (`type is ...`) need VHDL-2019",
                         "analyze as VHDL-2019, or give the subprogram a generic type", "5.8.8");
        std::vector<OwnLexeme> lexemes = own_lexemes(node);
        size_t start = lexemes.size() > 1 && lexemes[1].first == syntax::TokenKind::KwIs ? 2 : 1;
        if (auto message = check_index_list_forms(lexemes, start))
            diag_at_node(a, node, Rule::WrongKind, *message, std::nullopt, "5.8.8");
        size_t pos = 0;
        std::optional<TypeId> t = analyze_incomplete_type(a, lexemes, pos);
        if (!t) {
            diag_at_node(a, node, Rule::WrongKind,
                         "an anonymous type is `type is` followed by `private`, `<>`, `(<>)`, "
                         "`range <>`, `units <>`, `range <> . <>`, or an array, access or file "
                         "form of visible types",
                         std::nullopt, "5.8.8");
            return std::nullopt;
        }
        register_new_type(a, *t, node_span(node.tree(), node.index()));
        if (key) memos.anonymous_types.insert_or_assign(*key, *t);
        return t;
    }
    if (node.kind() != NodeKind::SubtypeIndication) return resolve_type_mark(a, node);

    std::vector<NodeRef> parts;
    std::optional<NodeRef> resolution_node, range_constraint;
    for (NodeRef c : node.children()) {
        if (c.kind() == NodeKind::ResolutionIndication) resolution_node = c;
        else if (c.kind() == NodeKind::RangeConstraint) range_constraint = c;
        else parts.push_back(c);
    }
    if (parts.empty()) return std::nullopt;

    // Overloaded resolution functions are told apart by the resolved type, known below.
    std::vector<DeclId> candidates;
    uint32_t depth = 0;
    std::optional<DeclId> selected_function;
    bool single_name = true;
    if (parts.size() == 2) {
        const NodeRef& fname = parts[0];
        if (fname.kind() == NodeKind::SimpleName) {
            auto tok = own_identifier_token(fname);
            if (tok) candidates = resolution_candidates(a, intern_identifier(db, fname.token_text(*tok)));
            if (candidates.empty()) diag_not_resolution_function(a, fname, source_text(fname));
        } else {
            selected_function = resolve_selected_name(a, fname);
        }
    }
    if (resolution_node) {
        std::string inner = ascii_lower(source_text(*resolution_node));
        while (depth < inner.size() && inner[depth] == '(') ++depth;
        size_t start = inner.find_first_not_of("( ");
        size_t end = inner.find_first_of(" )", start);
        if (start != std::string::npos) {
            Symbol name = intern(db, inner.substr(start, end - start));
            candidates = resolution_candidates(a, name);
            if (candidates.empty()) diag_not_resolution_function(a, *resolution_node, db.text(name));
            // A record element resolution names a function per element: those are not checked.
            single_name = end != std::string::npos &&
                          inner.find_first_not_of(") \t\r\n", end) == std::string::npos;
        }
    }

    NodeRef mark = parts.back();
    std::optional<TypeId> type;
    Constraint constraint;
    if (mark.kind() == NodeKind::CallOrIndexName && !is_index_attribute_name(mark)) {
        std::vector<NodeRef> lists;
        NodeRef inner = mark;
        while (inner.kind() == NodeKind::CallOrIndexName && !is_index_attribute_name(inner)) {
            auto ls = collect_children_of_kind(inner, NodeKind::AssociationList);
            lists.insert(lists.begin(), ls.begin(), ls.end());
            auto p = nth_child(inner, 0);
            if (!p) return std::nullopt;
            inner = *p;
        }
        type = resolve_type_mark(a, inner);
        if (!type) return std::nullopt;
        auto c = analyze_index_constraint(a, mark, *type, lists);
        if (!c) return std::nullopt;
        constraint = std::move(*c);
    } else {
        type = resolve_type_mark(a, mark);
        if (!type) return std::nullopt;
    }
    std::optional<SubtypeResolution> resolution;
    if (!candidates.empty()) {
        DeclId f = pick_resolution_function(db, candidates, *type, depth);
        std::string fault =
            single_name && !in_std_or_ieee(a) ? resolution_profile_fault(db, f, *type, depth) : "";
        if (!fault.empty()) {
            diag_at_node(a, resolution_node ? *resolution_node : parts[0], Rule::WrongKind,
                         fmt::format("`{}` is not a resolution function: {}",
                                     db.text(db.decls[f].name), fault),
                         "a resolution function is pure and takes one constant parameter, a "
                         "one-dimensional array of the resolved type, which it returns",
                         "4.6");
            return std::nullopt;
        }
        resolution = SubtypeResolution{depth, f};
    }
    else if (selected_function)
        resolution = SubtypeResolution{0, *selected_function};
    if (resolution) {
        TypeKind k = base_kind(db, *type);
        if (k == TypeKind::Access || k == TypeKind::File || k == TypeKind::Protected) {
            diag_at_node(a, node, Rule::WrongKind,
                         fmt::format("`{}` is an access, file or protected type: it takes no "
                                     "resolution function",
                                     type_display_name(db, *type)),
                         std::nullopt, "6.3");
            return std::nullopt;
        }
    }
    if (range_constraint) {
        auto r = nth_child(*range_constraint, 0);
        if (!r) return std::nullopt;
        auto range = analyze_range(a, *r, *type);
        if (!range) return std::nullopt;
        check_range_within_type(a, *r, *range, *type);
        constraint = Constraint::of_range(*range);
    }
    if (!resolution && constraint.kind == ConstraintKind::None) return type;
    return add_type(db, TypeDef{SubtypeDef{*type, std::move(constraint), resolution},
                                empty_symbol(db)});
}

}  // namespace vexa::sema
