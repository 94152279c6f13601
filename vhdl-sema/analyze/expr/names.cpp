#include "vhdl-sema/analyze/expr/names.h"

#include <algorithm>

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/attributes.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/generic_calls.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/analyze/psl.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

std::optional<Symbol> first_identifier(Db& db, const NodeRef& n) {
    auto tok = syntax::SimpleNameView(n).token();
    if (!tok) return std::nullopt;
    return intern_identifier(db, n.token_text(*tok));
}

std::string node_source(const NodeRef& n) {
    Span s = expr_span(n);
    return std::string(n.text().substr(s.start, s.end - s.start));
}

// A value of an access type becomes the object it designates.
ExprId deref_if_access(Db& db, ExprId e, const NodeRef& at) {
    TypeId b = base_type(db, db.exprs[e].ty);
    if (const AccessDef* acc = db.types[b].get_if<AccessDef>())
        return db.exprs.add_deref(e, acc->designated, expr_span(at));
    return e;
}

// 0 `to`, 1 `downto`, 2 not known.
int range_direction(const Db& db, RangeId r) {
    const AnalyzedRange& x = db.exprs[r];
    if (x.kind == RangeKind::Explicit) return x.descending() ? 1 : 0;
    if (x.kind == RangeKind::TypeRange) {
        TypeId t = x.type_mark();
        for (int guard = 0; guard < 1024; ++guard) {
            const TypeDef& td = db.types[t];
            if (auto* s = td.get_if<SubtypeDef>()) {
                if (s->constraint.kind == ConstraintKind::Range) {
                    int d = range_direction(db, s->constraint.range);
                    return x.reverse() && d != 2 ? 1 - d : d;
                }
                t = s->parent;
                continue;
            }
            if (td.kind() == TypeKind::Enumeration) return x.reverse() ? 1 : 0;
            return 2;
        }
    }
    return 2;
}

bool inside_generate(const NodeRef& node) {
    const syntax::SyntaxTree& tree = node.tree();
    uint32_t n = node.index();
    for (uint32_t i = 0; i < n && i < tree.nodes.size(); ++i) {
        NodeKind k = tree.nodes[i].kind;
        if (k != NodeKind::ForGenerateStmt && k != NodeKind::IfGenerateStmt &&
            k != NodeKind::CaseGenerateStmt)
            continue;
        if (n < i + tree.nodes[i].subtree_size) return true;
    }
    return false;
}

void report_static_index_range(Analyzer& a, const NodeRef& node, std::string_view word,
                               const char* lrm) {
    if (inside_generate(node)) {
        diag_at_node(a, node, Rule::IndexOutOfRange,
                     fmt::format("the {} is not within the prefix's index range: an error if the "
                                 "name is evaluated, as it is if the generate statement is "
                                 "elaborated",
                                 word),
                     fmt::format("correct the {}, unless the generate statement is never "
                                 "elaborated (its condition false)",
                                 word),
                     lrm);
        a.diagnostics.back().second.level = syntax::DiagLevel::Warning;
        return;
    }
    diag_at_node(a, node, Rule::IndexOutOfRange,
                 fmt::format("the {} is not within the prefix's index range", word),
                 fmt::format("correct the {}: evaluating the name is an error", word), lrm);
}

std::optional<ExprId> analyze_indexed(Analyzer& a, const NodeRef& node, const NodeRef& prefix,
                                      std::span<const AssociationRecord> elements) {
    Db& db = a.db;
    auto p = analyze_expr(a, prefix, Expectation{});
    if (!p || report_conversion_prefix(a, prefix, *p)) return std::nullopt;
    ExprId pe = deref_if_access(db, *p, prefix);
    TypeId t = db.exprs[pe].ty;
    const ArrayDef* arr = db.types[base_type(db, t)].get_if<ArrayDef>();
    if (!arr) {
        diag_at_node(a, node, Rule::TypeMismatch,
                     fmt::format("a value of type {} cannot be indexed", type_display_name(db, t)),
                     std::nullopt, "8.4");
        return std::nullopt;
    }
    const Constraint* constraint = first_index_constraint(db, t);
    if (elements.size() == 1 && elements[0].discrete_range) {
        if (!elements[0].actual) return std::nullopt;
        TypeId index_type = arr->indexes[0];
        auto r = analyze_range(a, *elements[0].actual, index_type);
        if (!r) return std::nullopt;
        if (constraint && !constraint->indexes.empty() && constraint->indexes[0]) {
            RangeId c = *constraint->indexes[0];
            int sd = range_direction(db, *r), cd = range_direction(db, c);
            auto s = eval_static_range(db, *r), cr = eval_static_range(db, c);
            // A null slice in the other direction is left alone, as elaboration does.
            auto slice_down = static_direction(db, *r), prefix_down = static_direction(db, c);
            if (slice_down && prefix_down && *slice_down != *prefix_down && s &&
                s->second >= s->first) {
                const char* dir[] = {"to", "downto"};
                diag_at_node(a, *elements[0].actual, Rule::Range,
                             fmt::format("the slice's range is `{}` but its prefix's index range "
                                         "is `{}`: a slice has its prefix's direction",
                                         dir[*slice_down], dir[*prefix_down]),
                             fmt::format("write the range with `{}`", dir[*prefix_down]), "8.5");
                return std::nullopt;
            }
            if (s && cr && sd == cd && s->second >= s->first &&
                (s->second > cr->second || s->first < cr->first))
                report_static_index_range(a, node, "slice", "8.5");
        }
        std::vector<std::optional<RangeId>> ranges{*r};
        TypeId slice = add_type(db, TypeDef{SubtypeDef{t, Constraint::of_index(std::move(ranges)),
                                                       std::nullopt},
                                            empty_symbol(db)});
        return db.exprs.add_slice(pe, *r, slice, expr_span(node));
    }
    if (elements.size() != arr->indexes.size()) {
        diag_at_node(a, node, Rule::TypeMismatch,
                     fmt::format("this array has {} dimensions, but {} indexes are given",
                                 arr->indexes.size(), elements.size()),
                     std::nullopt, "8.4");
        return std::nullopt;
    }
    SmallVec<ExprId, 2> indexes;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].actual) return std::nullopt;
        auto x = analyze_expr(a, *elements[i].actual, Expectation{arr->indexes[i]});
        if (!x) return std::nullopt;
        refuse_return_identifier_call(a, *elements[i].actual, *x);
        indexes.push_back(*x);
        StaticValue v = eval_static(db, *x);
        if (!v.is_static() || !constraint || i >= constraint->indexes.size() ||
            !constraint->indexes[i])
            continue;
        auto r = eval_static_range(db, *constraint->indexes[i]);
        if (!r || r->second < r->first) continue;
        double d = v.to_real();
        if (d < r->first || d > r->second) report_static_index_range(a, node, "index", "8.4");
    }
    return db.exprs.add_index(pe, {indexes.data(), indexes.size()}, arr->element, expr_span(node));
}

// The conversion `T(x)`.
std::optional<ExprId> analyze_conversion(Analyzer& a, const NodeRef& node, TypeId mark,
                                         std::span<const AssociationRecord> elements) {
    Db& db = a.db;
    if (elements.size() != 1) {
        diag_at_node(a, node, Rule::Association, "a type conversion takes exactly one operand",
                     std::nullopt, "9.3.6");
        return std::nullopt;
    }
    if (!elements[0].actual) return std::nullopt;
    const NodeRef& x = *elements[0].actual;
    if (x.kind() == NodeKind::SimpleName)
        if (auto sym = first_identifier(db, x)) {
            std::vector<TypeId> types;
            for (DeclId d : visible_decls(a, *sym)) {
                DeclId r = resolve_aliases(db, d);
                if (auto* e = db.decls[r].get_if<EnumerationLiteralData>())
                    types.push_back(base_type(db, e->type));
                else if (auto* s = db.decls[r].get_if<SubprogramData>())
                    if (s->return_type && s->params.empty())
                        types.push_back(base_type(db, *s->return_type));
            }
            std::sort(types.begin(), types.end());
            types.erase(std::unique(types.begin(), types.end()), types.end());
            if (types.size() > 1) {
                std::string text = node_source(x);
                diag_at_node(a, x, Rule::Ambiguous,
                             fmt::format("`{}` is ambiguous: the operand of a type conversion is "
                                         "resolved without the type mark",
                                         text),
                             fmt::format("qualify it, such as `{}'({})`",
                                         type_display_name(db, mark), text),
                             "9.3.6");
                return std::nullopt;
            }
        }
    auto operand = analyze_expr(a, x, Expectation{});
    if (!operand) return std::nullopt;
    TypeId from = db.exprs[*operand].ty;
    if (!closely_related(a, from, mark)) {
        diag_at_node(a, node, Rule::TypeMismatch,
                     fmt::format("{} and {} are not closely related, so neither converts to the "
                                 "other",
                                 type_display_name(db, from), type_display_name(db, mark)),
                     "convert through a function, or qualify the operand", "9.3.6");
        return std::nullopt;
    }
    return db.exprs.add_convert(*operand, mark, expr_span(node));
}

// `X'attr(arg)` for a predefined attribute that takes a parameter.
std::optional<ExprId> analyze_attribute_argument(Analyzer& a, const NodeRef& node,
                                                 const NodeRef& prefix,
                                                 std::span<const AssociationRecord> elements) {
    Db& db = a.db;
    if (elements.empty() || !elements[0].actual) return std::nullopt;
    auto attr = analyze_attribute_name(a, prefix, Expectation{});
    if (!attr) return std::nullopt;
    const AnalyzedExpr& e = db.exprs[*attr];
    if (e.kind != AnalyzedExprKind::Attr) return attr;
    AttrKind kind = e.attr();
    AttrPrefix ap = e.attr_prefix();
    const StandardTypes& st = db.standard_types;
    Expectation ex;
    switch (kind) {
    case AttrKind::Image:
    case AttrKind::Pos:
    case AttrKind::Succ:
    case AttrKind::Pred:
    case AttrKind::LeftOf:
    case AttrKind::RightOf:
        if (ap.kind == AttrPrefixKind::Type) ex.type = ap.type();
        break;
    case AttrKind::Value:
        ex.type = st.string;
        break;
    case AttrKind::Stable:
    case AttrKind::Quiet:
    case AttrKind::Delayed:
        ex.type = st.time;
        break;
    default:
        break;
    }
    auto arg = analyze_expr(a, *elements[0].actual, ex);
    if (!arg) return std::nullopt;
    refuse_return_identifier_call(a, *elements[0].actual, *arg);
    if (kind == AttrKind::Val && !is_integer_class_type(db, db.exprs[*arg].ty) &&
        base_kind(db, db.exprs[*arg].ty) != TypeKind::Generic) {
        diag_at_node(a, *elements[0].actual, Rule::TypeMismatch,
                     fmt::format("the parameter of `'val` is of an integer type, not {}",
                                 type_display_name(db, db.exprs[*arg].ty)),
                     std::nullopt, "16.2");
        return std::nullopt;
    }
    TypeId ty = e.ty;
    bool bound = kind == AttrKind::Left || kind == AttrKind::Right || kind == AttrKind::High ||
                 kind == AttrKind::Low || kind == AttrKind::Length ||
                 kind == AttrKind::Ascending;
    if (bound) {
        std::optional<TypeId> pt;
        if (ap.kind == AttrPrefixKind::Type) pt = ap.type();
        if (ap.kind == AttrPrefixKind::Value) pt = db.exprs[ap.value()].ty;
        if (pt) {
            TypeId b = base_type(db, *pt);
            const ArrayDef* arr = db.types[b].get_if<ArrayDef>();
            if (!arr)
                if (auto* acc = db.types[b].get_if<AccessDef>())
                    arr = db.types[base_type(db, acc->designated)].get_if<ArrayDef>();
            if (!arr) {
                diag_at_node(a, node, Rule::WrongKind,
                             "the bounds of a scalar take no parameter: it is the dimension of "
                             "an array",
                             std::nullopt, "16.2.2");
                return std::nullopt;
            }
            StaticValue v = eval_static(db, *arg);
            if (!v.is_int()) {
                diag_at_node(a, elements[0].actual.value(), Rule::Range,
                             "the dimension of an array attribute is a static integer",
                             std::nullopt, "16.2.3");
                return std::nullopt;
            }
            if (v.as_int() < 1 || v.as_int() > static_cast<int64_t>(arr->indexes.size())) {
                diag_at_node(a, elements[0].actual.value(), Rule::Range,
                             fmt::format("dimension {} is not one of the {} dimensions of the "
                                         "array",
                                         v.as_int(), arr->indexes.size()),
                             fmt::format("use a dimension from 1 to {}", arr->indexes.size()),
                             "16.2.3");
                return std::nullopt;
            }
            uint32_t dim = static_cast<uint32_t>(v.as_int() - 1);
            if (kind != AttrKind::Length && kind != AttrKind::Ascending) ty = arr->indexes[dim];
        }
    }
    std::optional<ExprId> out_arg = arg;
    return db.exprs.add_attr(ap, kind, out_arg, ty, expr_span(node));
}

bool qualifies_for_indexing(const Db& db, DeclId d, size_t count, std::optional<TypeId> element) {
    const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
    if (!s || !s->return_type) return false;
    for (DeclId p : s->params) {
        const ObjectData* o = db.decls[p].get_if<ObjectData>();
        if (!o || !o->default_value) return false;
    }
    const ArrayDef* arr = db.types[base_type(db, *s->return_type)].get_if<ArrayDef>();
    if (!arr || arr->indexes.size() != count) return false;
    return !element || type_compatible(db, arr->element, *element);
}

std::optional<ExprId> analyze_paren_name(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    auto prefix = nth_child(node, 0);
    auto list = first_child_of_kind(node, NodeKind::AssociationList);
    if (!prefix || !list) return std::nullopt;
    if (prefix->kind() == NodeKind::AttributeName) {
        auto tok = syntax::AttributeNameView(*prefix).designator_token();
        std::string d = tok ? ascii_lower(prefix->token_text(*tok)) : std::string();
        bool type_attr = d == "base" || d == "subtype" || d == "element" ||
                         d == "designated_subtype";
        bool indexable = d == "path_name" || d == "last_value" || d == "simple_name" ||
                         d == "driving_value" || d == "instance_name";
        if (!type_attr && !indexable && predefined_attribute(d)) {
            std::vector<AssociationRecord> elements = association_records(a, *list);
            return analyze_attribute_argument(a, node, *prefix, elements);
        }
    }
    std::vector<AssociationRecord> elements = association_records(a, *list);
    if (report_positional_after_named(a, elements)) return std::nullopt;
    if (prefix->kind() == NodeKind::SimpleName || prefix->kind() == NodeKind::SelectedName ||
        prefix->kind() == NodeKind::AttributeName)
        if (auto t = resolve_name_quietly(a, *prefix))
            return analyze_conversion(a, node, *t, elements);
    MethodName m = split_method_call_name(a, *prefix);
    if (m.kind == MethodName::Kind::Other) {
        NodeKind k = prefix->kind();
        // The parser has said that a qualified expression is not a name.
        if (k == NodeKind::QualifiedExpr) return std::nullopt;
        if (k == NodeKind::ParenExpr || k == NodeKind::Aggregate ||
            k == NodeKind::BinaryExpr || k == NodeKind::UnaryExpr || k == NodeKind::Literal) {
            diag_at_node(a, *prefix, Rule::Syntax,
                         "only a name or a function call can be indexed or sliced",
                         "declare a constant with this value and index that", "8.1");
            return std::nullopt;
        }
        return analyze_indexed(a, node, *prefix, elements);
    }
    std::optional<RegionId> region;
    if (m.kind == MethodName::Kind::Member) region = m.region;
    if (first_child_of_kind(node, NodeKind::GenericMap)) {
        region = ensure_instance_body(a, node, m.name, region, false);
        if (!region) return std::nullopt;
        return analyze_call(a, node, m.name, region, elements, expected);
    }
    std::vector<DeclId> candidates = subprogram_candidates(a, m.name, elements, region);
    std::vector<DeclId> decls = named_decls(a, m.name, region);
    bool no_subprogram = std::none_of(decls.begin(), decls.end(), [&](DeclId d) {
        return db.decls[resolve_aliases(db, d)].kind() == DeclKind::Subprogram;
    });
    bool call = true;
    if (!candidates.empty()) {
        if (expected.type) {
            bool fits = std::any_of(candidates.begin(), candidates.end(), [&](DeclId d) {
                const SubprogramData& s = db.decls[d].as<SubprogramData>();
                return s.return_type && type_compatible(db, *s.return_type, *expected.type);
            });
            if (!fits)
                call = !std::any_of(candidates.begin(), candidates.end(), [&](DeclId d) {
                    return qualifies_for_indexing(db, d, elements.size(), expected.type);
                });
        }
    } else if (no_subprogram) {
        call = false;
    } else if (std::any_of(decls.begin(), decls.end(), [&](DeclId d) {
                   return qualifies_for_indexing(db, resolve_aliases(db, d), elements.size(),
                                                 std::nullopt);
               })) {
        call = false;
    } else {
        size_t mark = diag_mark(a);
        auto d = resolve_selected_name(a, *prefix);
        diag_cut_back(a, mark);
        if (d) {
            DeclKind k = db.decls[*d].kind();
            if (k == DeclKind::Object || k == DeclKind::ObjectAlias || k == DeclKind::LoopParameter)
                call = false;
        }
    }
    if (!call) return analyze_indexed(a, node, *prefix, elements);
    auto result = analyze_call(a, node, m.name, region, elements, expected);
    if (!result) return std::nullopt;
    if (region && db.regions[*region].kind == RegionKind::Protected &&
        prefix->kind() == NodeKind::SelectedName)
        if (auto object = nth_child(*prefix, 0))
            return attach_method_object(a, *result, *object, m.name, *region);
    return result;
}

std::optional<ExprId> analyze_selected(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    syntax::SelectedNameView view(node);
    auto prefix = view.prefix();
    auto tok = view.suffix_token();
    if (!prefix || !tok) return std::nullopt;
    if (view.is_all()) {
        auto p = analyze_expr(a, *prefix, Expectation{});
        if (!p) return std::nullopt;
        const AccessDef* acc = db.types[base_type(db, db.exprs[*p].ty)].get_if<AccessDef>();
        if (!acc) {
            diag_at_node(a, *prefix, Rule::TypeMismatch, "`.all` needs an access value",
                         std::nullopt, "8.3");
            return std::nullopt;
        }
        return db.exprs.add_deref(*p, acc->designated, expr_span(node));
    }
    std::string_view suffix_text = node.token_text(*tok);
    Symbol s = intern_identifier(db, suffix_text);
    if (auto decls = resolve_expanded_name(a, *prefix, s)) {
        MethodName m = split_method_call_name(a, node);
        std::optional<RegionId> region;
        if (m.kind == MethodName::Kind::Member) region = m.region;
        if (decls->empty()) {
            // The label rule has reported; otherwise nothing of that name is there.
            size_t mark = diag_mark(a);
            if (!resolve_selected_name(a, node)) return std::nullopt;
            diag_cut_back(a, mark);
            return std::nullopt;
        }
        return analyze_named_primary(a, node, s, *decls, expected, region);
    }
    if (auto region = names_protected_object(a, *prefix)) {
        auto l = db.regions[*region].lookup(s);
        std::vector<DeclId> decls(l.begin(), l.end());
        auto r = analyze_named_primary(a, node, s, decls, expected, *region);
        if (!r) return std::nullopt;
        return attach_method_object(a, *r, *prefix, s, *region);
    }
    auto p = analyze_expr(a, *prefix, Expectation{});
    if (!p || report_conversion_prefix(a, *prefix, *p)) return std::nullopt;
    ExprId pe = deref_if_access(db, *p, *prefix);
    TypeId t = db.exprs[pe].ty;
    // A method of a protected value that a function or attribute gives (`n'reflect.f`).
    if (const ProtectedDef* prot = db.types[base_type(db, t)].get_if<ProtectedDef>()) {
        auto l = db.regions[prot->region].lookup(s);
        std::vector<DeclId> decls(l.begin(), l.end());
        auto r = analyze_named_primary(a, node, s, decls, expected, prot->region);
        if (!r) return std::nullopt;
        const AnalyzedExpr& c = db.exprs[*r];
        if (c.kind != AnalyzedExprKind::Call) return r;
        std::vector<ExprId> args(db.exprs.args(*r).begin(), db.exprs.args(*r).end());
        return db.exprs.add_call(c.callee(), args, pe, c.ty, c.span);
    }
    if (const RecordDef* rec = db.types[base_type(db, t)].get_if<RecordDef>()) {
        for (uint32_t k = 0; k < rec->elements.size(); ++k)
            if (rec->elements[k].name == s) {
                if (!a.quiet())
                    if (auto tok = designator_token(node)) {
                        const syntax::Token& st = node.tree().tokens[*tok];
                        a.element_references.push_back(ElementReference{st.start, st.end, base_type(db, t), k});
                    }
                auto sub = record_element_subtype(db, t, k);
                return db.exprs.add_field(pe, k, sub ? *sub : rec->elements[k].type,
                                          expr_span(node));
            }
        diag_at_node(a, node, Rule::Undeclared,
                     fmt::format("record type {} has no element `{}`", type_display_name(db, t),
                                 suffix_text),
                     std::nullopt, "8.3");
        return std::nullopt;
    }
    diag_at_node(a, node, Rule::TypeMismatch,
                 fmt::format("`.{}`: the prefix is not a record", suffix_text), std::nullopt,
                 "8.3");
    return std::nullopt;
}

}  // namespace

bool report_conversion_prefix(Analyzer& a, const NodeRef& prefix, ExprId value) {
    if (prefix.kind() != NodeKind::CallOrIndexName ||
        a.db.exprs[value].kind != AnalyzedExprKind::Convert)
        return false;
    diag_at_node(a, prefix, Rule::WrongKind,
                 "a type conversion is not a name, so it cannot be the prefix of a name",
                 "declare a constant with the converted value and use that", "8.1");
    return true;
}

std::optional<ExprId> analyze_name_expr(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    switch (node.kind()) {
    case NodeKind::SimpleName: {
        auto sym = first_identifier(db, node);
        if (!sym) return std::nullopt;
        std::vector<DeclId> decls = visible_decls(a, *sym);
        return analyze_named_primary(a, node, *sym, decls, expected);
    }
    case NodeKind::SelectedName:
        return analyze_selected(a, node, expected);
    case NodeKind::AttributeName:
        if (a.psl)
            if (auto psl = analyze_psl_attribute(a, node)) return *psl;
        return analyze_attribute_name(a, node, expected);
    case NodeKind::CallOrIndexName:
        if (in_psl_directive(a))
            if (auto call = analyze_psl_builtin_call(a, node, expected)) return *call;
        return analyze_paren_name(a, node, expected);
    default:
        return std::nullopt;
    }
}

std::optional<TypeId> unique_expr_type(Analyzer& a, const NodeRef& node) {
    TypeCandidates c = expr_type_candidates(a, node);
    const StandardTypes& st = a.db.standard_types;
    if (c.kind == CandidateKind::IntegerLiteral) return st.universal_integer;
    if (c.kind == CandidateKind::RealLiteral) return st.universal_real;
    if (c.kind != CandidateKind::Types) return std::nullopt;
    if (c.types.size() == 1) return c.types[0];
    std::optional<TypeId> found;
    for (TypeId t : c.types) {
        TypeKind k = base_kind(a.db, t);
        if (k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal) continue;
        if (found) return std::nullopt;
        found = t;
    }
    return found;
}

std::vector<RegionId> name_prefix_regions(Analyzer& a, const NodeRef& name) {
    Db& db = a.db;
    std::vector<RegionId> out;
    auto tok = own_identifier_token(name);
    if (!tok) return out;
    Symbol sym = intern_identifier(db, name.token_text(*tok));
    std::vector<DeclId> candidates = visible_decls(a, sym);
    const auto& units = db.libraries[a.library].units;
    if (auto it = units.find(sym); it != units.end()) candidates.push_back(it->second);
    for (DeclId d : candidates) {
        const Decl& decl = db.decls[resolve_aliases(db, d)];
        if (auto* e = decl.get_if<EntityData>()) out.push_back(e->region);
        else if (auto* ar = decl.get_if<ArchitectureData>()) out.push_back(ar->region);
        else if (auto* s = decl.get_if<SubprogramData>())
            if (s->scope) out.push_back(*s->scope);
    }
    return out;
}

namespace {

// Whether the declaration a simple name denotes can have names selected from it in an expanded
// name: a library, design unit, subprogram or label. Not when the name denotes nothing or is
// overloaded (the full resolution decides those).
bool denotes_no_expanded_prefix(Analyzer& a, const NodeRef& name) {
    const Db& db = a.db;
    auto token = syntax::SimpleNameView(name).token();
    if (!token) return false;
    std::vector<DeclId> found = visible_decls(a, intern_identifier(a.db, name.token_text(*token)));
    if (found.size() != 1) return false;
    switch (db.decls[resolve_aliases(db, found[0])].kind()) {
    case DeclKind::Library:
    case DeclKind::Package:
    case DeclKind::Entity:
    case DeclKind::Architecture:
    case DeclKind::Subprogram:
    case DeclKind::Label:
        return false;
    default:
        return true;
    }
}

// Whether a selected name starts with a simple name that denotes something no name is selected
// from, so that resolving it as an expanded name fails at its second part. Memoised per node
// along the chain of prefixes, so that each part of `a.b.b...` is visited once.
bool selected_name_not_expanded(Analyzer& a, const NodeRef& name) {
    ExprMemos& memos = expr_memos(a);
    uint64_t counter = a.db.change_counter;
    std::vector<NodeRef> path;
    std::optional<bool> known;
    NodeRef n = name;
    while (n.kind() == NodeKind::SelectedName) {
        if (const auto* hit = memos.chain_roots.find(n);
            hit && hit->region == a.region && hit->value.counter == counter) {
            known = hit->value.not_expanded;
            break;
        }
        path.push_back(n);
        auto prefix = syntax::SelectedNameView(n).prefix();
        if (!prefix) {
            known = false;
            break;
        }
        n = *prefix;
    }
    if (!known)
        known = n.kind() == NodeKind::SimpleName && denotes_no_expanded_prefix(a, n);
    for (const NodeRef& p : path)
        memos.chain_roots[p] = RegionMemo<ExprMemos::ChainRoot>{a.region, {counter, *known}};
    return *known;
}

}  // namespace

std::optional<std::vector<DeclId>> resolve_expanded_name(Analyzer& a, const NodeRef& prefix,
                                                         Symbol suffix) {
    Db& db = a.db;
    bool operator_prefix = false;
    if (prefix.kind() == NodeKind::Literal) {
        auto toks = node_own_tokens(prefix);
        operator_prefix =
            !toks.empty() && prefix.tree().tokens[toks[0]].kind == TokenKind::StringLiteral;
    }
    if (prefix.kind() == NodeKind::SimpleName || operator_prefix) {
        std::vector<DeclId> found;
        if (prefix.kind() == NodeKind::SimpleName)
            for (RegionId r : name_prefix_regions(a, prefix))
                for (DeclId d : db.regions[r].lookup(suffix)) found.push_back(d);
        if (!found.empty()) return found;
        if (operator_prefix) return std::nullopt;
    }
    if (prefix.kind() == NodeKind::SelectedName && selected_name_not_expanded(a, prefix))
        return std::nullopt;
    size_t mark = diag_mark(a);
    size_t refs = a.references.size();
    size_t reported = a.reported_failed_units.size();
    auto d = resolve_selected_name(a, prefix);
    diag_cut_back(a, mark);
    a.reported_failed_units.resize(reported);
    if (!d) {
        a.references.resize(refs);
        return std::nullopt;
    }
    DeclId p = resolve_aliases(db, *d);
    const Decl& pd = db.decls[p];
    if (pd.kind() == DeclKind::Package) report_obsolete_unit(a, prefix, p);
    switch (pd.kind()) {
    case DeclKind::Library: {
        auto lib = library_of_decl(db, p);
        if (!lib) return std::nullopt;
        // A library's name is a prefix only of an expanded name: a unit not there names nothing.
        auto u = find_library_unit(a, *lib, suffix);
        if (!u) return std::vector<DeclId>{};
        return std::vector<DeclId>{*u};
    }
    case DeclKind::Package: {
        auto l = db.regions[pd.as<PackageData>().region].lookup(suffix);
        return std::vector<DeclId>(l.begin(), l.end());
    }
    case DeclKind::Label: {
        auto it = db.label_regions.find(p);
        if (it == db.label_regions.end()) return std::nullopt;
        for (std::optional<RegionId> r = a.region; r; r = db.regions[*r].parent)
            if (*r == it->second) {
                auto l = db.regions[*r].lookup(suffix);
                return std::vector<DeclId>(l.begin(), l.end());
            }
        std::string_view label = db.text(pd.name);
        diag_at_node(a, prefix, Rule::Undeclared,
                     fmt::format("`{}.{}`: a name declared in statement `{}` can be named this way "
                                 "only inside it",
                                 label, db.text(suffix), label),
                     std::nullopt, "8.3");
        return std::vector<DeclId>{};
    }
    default:
        a.references.resize(refs);
        return std::nullopt;
    }
}

MethodName split_method_call_name(Analyzer& a, const NodeRef& name) {
    Db& db = a.db;
    MethodName out;
    if (name.kind() == NodeKind::SimpleName) {
        if (auto s = first_identifier(db, name)) {
            out.kind = MethodName::Kind::Simple;
            out.name = *s;
        }
        return out;
    }
    if (name.kind() != NodeKind::SelectedName) return out;
    syntax::SelectedNameView view(name);
    auto tok = view.suffix_token();
    auto prefix = view.prefix();
    if (!tok || !prefix) return out;
    Symbol s = intern_identifier(db, name.token_text(*tok));
    if (auto r = names_protected_object(a, *prefix)) return {MethodName::Kind::Member, s, *r};
    size_t mark = diag_mark(a);
    size_t refs = a.references.size();
    auto d = resolve_selected_name(a, *prefix);
    diag_cut_back(a, mark);
    if (d) {
        const Decl& decl = db.decls[resolve_aliases(db, *d)];
        if (auto* p = decl.get_if<PackageData>()) return {MethodName::Kind::Member, s, p->region};
    }
    a.references.resize(refs);
    return out;
}

std::optional<RegionId> names_protected_object(Analyzer& a, const NodeRef& name) {
    NodeKind k = name.kind();
    if (k != NodeKind::SimpleName && k != NodeKind::SelectedName && k != NodeKind::AttributeName &&
        k != NodeKind::CallOrIndexName && k != NodeKind::ExternalName)
        return std::nullopt;
    TypeCandidates c = expr_type_candidates(a, name);
    if (c.kind != CandidateKind::Types || c.types.size() != 1) return std::nullopt;
    const Db& db = a.db;
    TypeId t = base_type(db, c.types[0]);
    if (auto* acc = db.types[t].get_if<AccessDef>()) t = base_type(db, acc->designated);
    if (auto* p = db.types[t].get_if<ProtectedDef>()) return p->region;
    return std::nullopt;
}

std::optional<ExprId> analyze_prefix_deref(Analyzer& a, const NodeRef& prefix) {
    auto e = analyze_expr(a, prefix, Expectation{});
    if (!e) return std::nullopt;
    return deref_if_access(a.db, *e, prefix);
}

std::optional<TypeId> formal_designator_type(Analyzer& a, const NodeRef& formal_part,
                                             TypeId type) {
    Db& db = a.db;
    switch (formal_part.kind()) {
    case NodeKind::SimpleName:
        return type;
    case NodeKind::SelectedName: {
        auto prefix = nth_child(formal_part, 0);
        auto tok = syntax::SelectedNameView(formal_part).suffix_token();
        if (!prefix || !tok) return std::nullopt;
        auto q = formal_designator_type(a, *prefix, type);
        if (!q) return std::nullopt;
        Symbol s = intern_identifier(db, formal_part.token_text(*tok));
        if (auto* rec = db.types[base_type(db, *q)].get_if<RecordDef>())
            for (const RecordElement& e : rec->elements)
                if (e.name == s) return e.type;
        return std::nullopt;
    }
    case NodeKind::CallOrIndexName: {
        auto prefix = nth_child(formal_part, 0);
        auto list = first_child_of_kind(formal_part, NodeKind::AssociationList);
        if (!prefix || !list) return std::nullopt;
        auto q = formal_designator_type(a, *prefix, type);
        if (!q) return std::nullopt;
        const ArrayDef* arr = db.types[base_type(db, *q)].get_if<ArrayDef>();
        if (!arr) return std::nullopt;
        std::vector<AssociationRecord> parts = association_records(a, *list);
        if (!parts.empty() && parts[0].discrete_range) return q;
        return arr->element;
    }
    default:
        return std::nullopt;
    }
}

bool closely_related(const Analyzer& a, TypeId x, TypeId y) {
    const Db& db = a.db;
    TypeId ax = base_type(db, x), by = base_type(db, y);
    if (ax == by) return true;
    TypeKind kx = db.types[ax].kind(), ky = db.types[by].kind();
    auto numeric = [](TypeKind k) {
        return k == TypeKind::Integer || k == TypeKind::Floating ||
               k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal;
    };
    if (numeric(kx) && numeric(ky)) return true;
    if (kx == ky) {
        switch (kx) {
        case TypeKind::Enumeration:
        case TypeKind::Physical:
        case TypeKind::Access:
            return false;
        case TypeKind::Array: {
            const ArrayDef& p = db.types[ax].as<ArrayDef>();
            const ArrayDef& q = db.types[by].as<ArrayDef>();
            if (p.indexes.size() != q.indexes.size()) return false;
            if (a.version < VhdlVersion::Vhdl2008) {
                if (base_type(db, p.element) != base_type(db, q.element)) return false;
                for (size_t i = 0; i < p.indexes.size(); ++i) {
                    TypeId i1 = base_type(db, p.indexes[i]), i2 = base_type(db, q.indexes[i]);
                    if (i1 != i2 && !(numeric(db.types[i1].kind()) && numeric(db.types[i2].kind())))
                        return false;
                }
                return true;
            }
            return closely_related(a, p.element, q.element);
        }
        case TypeKind::Record: {
            if (a.version < VhdlVersion::Vhdl2019) return false;
            const RecordDef& p = db.types[ax].as<RecordDef>();
            const RecordDef& q = db.types[by].as<RecordDef>();
            if (p.elements.size() != q.elements.size()) return false;
            for (const RecordElement& e : p.elements) {
                auto it = std::find_if(q.elements.begin(), q.elements.end(),
                                       [&](const RecordElement& f) { return f.name == e.name; });
                if (it == q.elements.end() || !closely_related(a, e.type, it->type)) return false;
            }
            return true;
        }
        default:
            break;
        }
    }
    // A universal operand (a literal) is numeric: it converts only to a numeric type.
    auto open = [](TypeKind k) { return k == TypeKind::Incomplete || k == TypeKind::Generic; };
    return open(kx) || open(ky);
}

std::optional<ExprId> method_alias_member(Analyzer& a, Symbol name, RegionId region, DeclId callee,
                                          ExprId object, Span span) {
    Db& db = a.db;
    if (db.method_alias_objects.empty()) return std::nullopt;
    for (DeclId d : db.regions[region].lookup(name)) {
        auto it = db.method_alias_objects.find(d);
        if (it == db.method_alias_objects.end() || resolve_aliases(db, d) != callee) continue;
        const ObjectData* o = db.decls[it->second].get_if<ObjectData>();
        if (!o) continue;
        // A Field of a protected object names its variable by the variable's declaration.
        return db.exprs.add_field(object, it->second.value, o->type, span);
    }
    return std::nullopt;
}

std::optional<ExprId> attach_method_object(Analyzer& a, ExprId call, const NodeRef& object,
                                           Symbol name, RegionId region) {
    Db& db = a.db;
    auto obj = analyze_prefix_deref(a, object);
    if (!obj) return std::nullopt;
    const AnalyzedExpr& c = db.exprs[call];
    if (c.kind != AnalyzedExprKind::Call) return call;
    std::vector<ExprId> args(db.exprs.args(call).begin(), db.exprs.args(call).end());
    ExprId target = *obj;
    if (auto member = method_alias_member(a, name, region, c.callee(), *obj, c.span)) target = *member;
    return db.exprs.add_call(c.callee(), args, target, c.ty, c.span);
}

}  // namespace vexa::sema
