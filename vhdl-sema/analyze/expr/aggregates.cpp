#include "vhdl-sema/analyze/expr/aggregates.h"

#include <algorithm>

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

struct ElementSyntax {
    NodeRef node;                  // the element association (or the positional value)
    std::vector<NodeRef> choices;  // empty for a positional element
    std::optional<NodeRef> value;
};

std::vector<ElementSyntax> element_syntax(const NodeRef& aggregate) {
    std::vector<ElementSyntax> out;
    for (NodeRef child : aggregate.children()) {
        if (child.kind() == NodeKind::ElementAssociation) {
            syntax::ElementAssociationView view(child);
            ElementSyntax e{child, {}, view.value()};
            if (auto choices = view.choices())
                for (NodeRef c : choices->children()) e.choices.push_back(c);
            out.push_back(std::move(e));
        } else {
            out.push_back(ElementSyntax{child, {}, child});
        }
    }
    return out;
}

bool is_others_choice(const NodeRef& c) {
    if (c.kind() != NodeKind::Literal) return false;
    auto toks = node_own_tokens(c);
    return toks.size() == 1 && c.tree().tokens[toks[0]].kind == TokenKind::KwOthers;
}

bool is_range_choice(const NodeRef& c) {
    if (c.kind() == NodeKind::Range || c.kind() == NodeKind::SubtypeIndication) return true;
    // `a'range` and `a'range(2)`.
    return is_range_attribute_name(c);
}


// Locally static: literals, constants with static values, and predefined operators of them.
bool locally_static(const Db& db, ExprId e) {
    return eval_static(db, e).is_static();
}

void report(Analyzer& a, const NodeRef& at, Rule rule, std::string msg, const char* lrm,
            std::optional<std::string> help = std::nullopt) {
    diag_at_node(a, at, rule, std::move(msg), std::move(help), lrm);
}

struct Element {
    std::vector<Choice> choices;
    ExprId value;
    NodeRef node;
};

// Form rules shared by array and record aggregates; false after a diagnostic.
bool check_form(Analyzer& a, const std::vector<Element>& elements) {
    bool named = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        bool others = std::any_of(e.choices.begin(), e.choices.end(),
                                  [](const Choice& c) { return c.kind == ChoiceKind::Others; });
        if (others) {
            if (i + 1 != elements.size() || e.choices.size() != 1) {
                report(a, e.node, Rule::Association,
                       "`others` is the last choice of an aggregate, and alone", "9.3.3.1");
                return false;
            }
            continue;
        }
        if (e.choices.empty() && named) {
            report(a, e.node, Rule::Association, "a positional element cannot follow a named one",
                   "9.3.3.1");
            return false;
        }
        if (!e.choices.empty()) named = true;
    }
    return true;
}

std::optional<ExprId> analyze_array_aggregate(Analyzer& a, const NodeRef& node, TypeId type,
                                              const ArrayDef& arr_in) {
    Db& db = a.db;
    const ArrayDef& arr = arr_in;  // type entries never move
    TypeId choice_type = arr.indexes[0];
    TypeId element_type = arr.element;
    bool multi = arr.indexes.size() > 1;
    if (multi) {
        ArrayDef sub;
        for (size_t i = 1; i < arr.indexes.size(); ++i) sub.indexes.push_back(arr.indexes[i]);
        sub.element = arr.element;
        element_type = add_type(db, TypeDef{sub, empty_symbol(db)});
    }
    std::vector<Element> elements;
    struct RangeDirection {
        int dir;  // 1 for downto
        NodeRef node;
        size_t element;
    };
    std::vector<RangeDirection> directions;
    for (const ElementSyntax& s : element_syntax(node)) {
        Element e{{}, ExprId{}, s.node};
        for (const NodeRef& c : s.choices) {
            if (is_others_choice(c)) {
                e.choices.push_back(Choice::others());
            } else if (is_range_choice(c)) {
                auto r = analyze_range(a, c, choice_type);
                if (!r) return std::nullopt;
                e.choices.push_back(Choice::of_range(*r));
            } else if (auto t = (c.kind() == NodeKind::SimpleName ||
                                 c.kind() == NodeKind::SelectedName)
                                    ? resolve_name_quietly(a, c)
                                    : std::nullopt;
                       t && is_discrete_type(db, *t)) {
                e.choices.push_back(Choice::of_range(db.exprs.add_type_range(*t, 0, false, *t)));
            } else {
                auto x = analyze_expr(a, c, Expectation{choice_type});
                if (!x) return std::nullopt;
                e.choices.push_back(Choice::of_expr(*x));
            }
        }
        if (!s.value) return std::nullopt;
        TypeId value_type = element_type;
        bool slice = false;
        if (!multi) {
            TypeCandidates c = expr_type_candidates(a, *s.value);
            if (!candidates_admit_type(db, c, element_type) && candidates_admit_type(db, c, type)) {
                slice = true;
                value_type = base_type(db, type);
            }
        }
        auto v = analyze_expr(a, *s.value, Expectation{value_type});
        if (!v) return std::nullopt;
        e.value = *v;
        if (slice && e.choices.size() == 1 && e.choices[0].kind == ChoiceKind::Range &&
            db.exprs[e.choices[0].range()].kind == RangeKind::Explicit)
            directions.push_back({db.exprs[e.choices[0].range()].descending() ? 1 : 0, s.node,
                                  elements.size()});
        elements.push_back(std::move(e));
    }
    const Constraint* constraint = first_index_constraint(db, type);
    if (!directions.empty()) {
        std::optional<int> context;
        if (constraint && !constraint->indexes.empty() && constraint->indexes[0]) {
            const AnalyzedRange& r = db.exprs[*constraint->indexes[0]];
            if (r.kind == RangeKind::Explicit) context = r.descending() ? 1 : 0;
        }
        int reference = context ? *context : directions[0].dir;
        std::string_view words =
            context ? "the index range its context gives is" : "the other range choices are";
        auto word = [](int d) { return d ? "downto" : "to"; };
        for (const RangeDirection& rd : directions) {
            if (rd.dir == reference) continue;
            report(a, rd.node, Rule::Range,
                   fmt::format("this range choice is `{}`, but {} `{}`", word(rd.dir), words,
                               word(reference)),
                   "9.3.3.3", fmt::format("write the range with `{}`", word(reference)));
            if (!context) return std::nullopt;
            // The context fixes the direction: a warning, and the choice is taken in the
            // context's direction, its value's elements placed from the low index up or down.
            a.diagnostics.back().second.level = syntax::DiagLevel::Warning;
            Choice& c = elements[rd.element].choices[0];
            AnalyzedRange r = db.exprs[c.range()];
            c = Choice::of_range(
                db.exprs.add_explicit_range(r.right(), reference == 1, r.left(), r.ty));
        }
    }
    if (!check_form(a, elements)) return std::nullopt;
    bool has_named = false, has_positional = false;
    for (const Element& e : elements) {
        bool others = e.choices.size() == 1 && e.choices[0].kind == ChoiceKind::Others;
        if (others) continue;
        (e.choices.empty() ? has_positional : has_named) = true;
    }
    if (has_named && has_positional) {
        report(a, node, Rule::Association,
               "an array aggregate's elements are all positional or all named (but for a final "
               "`others`)",
               "9.3.3.3");
        return std::nullopt;
    }
    bool single = elements.size() == 1 && elements[0].choices.size() == 1;
    if (!single)
        for (const Element& e : elements)
            for (const Choice& c : e.choices) {
                bool ok = true;
                if (c.kind == ChoiceKind::Expr) {
                    ok = locally_static(db, c.expr());
                } else if (c.kind == ChoiceKind::Range) {
                    const AnalyzedRange& r = db.exprs[c.range()];
                    if (auto lh = eval_static_range(db, c.range())) ok = lh->second >= lh->first;
                    else if (r.kind == RangeKind::TypeRange) ok = true;
                    else if (r.kind == RangeKind::Explicit)
                        ok = locally_static(db, r.left()) && locally_static(db, r.right());
                    else ok = false;
                }
                if (!ok) {
                    report(a, e.node, Rule::Association,
                           "a choice that is not static, or a null range, must be the only "
                           "choice of the aggregate",
                           "9.3.3.3");
                    return std::nullopt;
                }
            }
    if (constraint && !constraint->indexes.empty() && constraint->indexes[0])
        if (auto bounds = eval_static_range(db, *constraint->indexes[0]))
            for (const Element& e : elements)
                for (const Choice& c : e.choices) {
                    bool outside = false;
                    if (c.kind == ChoiceKind::Range) {
                        auto r = eval_static_range(db, c.range());
                        outside = r && r->second >= r->first &&
                                  (r->first < bounds->first || r->second > bounds->second);
                    } else if (c.kind == ChoiceKind::Expr) {
                        StaticValue v = eval_static(db, c.expr());
                        outside = v.is_static() &&
                                  (v.to_real() < bounds->first || v.to_real() > bounds->second);
                    }
                    if (outside) {
                        report(a, e.node, Rule::Association,
                               "a choice is outside the aggregate's index range", "9.3.3.3");
                        return std::nullopt;
                    }
                }
    // Every static choice lies in the index subtype, whatever the aggregate's own bounds.
    if (auto sub = sema_type_range(db, choice_type); sub && sub->first.is_static() &&
                                                      sub->second.is_static()) {
        auto outside = [&](const StaticValue& x) {
            if (x.is_int() && sub->first.is_int() && sub->second.is_int())
                return x.as_int() < sub->first.as_int() || x.as_int() > sub->second.as_int();
            return x.to_real() < sub->first.to_real() || x.to_real() > sub->second.to_real();
        };
        for (const Element& e : elements)
            for (const Choice& c : e.choices) {
                StaticValue v;
                if (c.kind == ChoiceKind::Expr) {
                    v = eval_static(db, c.expr());
                } else if (c.kind == ChoiceKind::Range) {
                    auto r = static_range_values(db, c.range());
                    if (!r || !r->first.is_static() || !r->second.is_static()) continue;
                    auto down = static_direction(db, c.range());
                    double x = r->first.to_real(), y = r->second.to_real();
                    if (!down || (*down ? x < y : x > y)) continue;  // a null range is free
                    v = outside(r->first) ? r->first : r->second;
                }
                if (!v.is_static() || !outside(v)) continue;
                std::string msg = "a choice is outside the index subtype " +
                                  type_display_name(db, choice_type);
                if (v.is_int() && sub->first.is_int() && sub->second.is_int() &&
                    is_integer_class_type(db, choice_type))
                    msg += fmt::format(": {} is not in {} to {}", v.as_int(),
                                       sub->first.as_int(), sub->second.as_int());
                report(a, e.node, Rule::Association, std::move(msg), "9.3.3.3");
                return std::nullopt;
            }
    }
    std::vector<int64_t> seen;
    for (const Element& e : elements)
        for (const Choice& c : e.choices) {
            if (c.kind != ChoiceKind::Expr) continue;
            StaticValue v = eval_static(db, c.expr());
            if (!v.is_int()) continue;
            if (std::find(seen.begin(), seen.end(), v.as_int()) != seen.end()) {
                report(a, e.node, Rule::Association,
                       "an aggregate gives an element more than one value", "9.3.3.3");
                return std::nullopt;
            }
            seen.push_back(v.as_int());
        }
    std::vector<AggregateElement> out;
    for (const Element& e : elements)
        out.push_back(AggregateElement{db.exprs.add_choices(e.choices), e.value});
    return db.exprs.add_aggregate(out, type, expr_span(node));
}

std::optional<ExprId> analyze_record_aggregate(Analyzer& a, const NodeRef& node, TypeId type,
                                               const RecordDef& rec_in) {
    Db& db = a.db;
    RecordDef rec = rec_in;
    size_t n = rec.elements.size();
    std::vector<ElementSyntax> syntax = element_syntax(node);
    auto element_of = [&](const NodeRef& c) -> std::optional<uint32_t> {
        auto toks = node_own_tokens(c);
        uint32_t first = c.first_token();
        while (first < c.token_end() && !(c.tree().token_flags[first] & 1)) ++first;
        if (first >= c.token_end()) return std::nullopt;
        Symbol s = intern_identifier(db, c.token_text(first));
        for (uint32_t k = 0; k < n; ++k)
            if (rec.elements[k].name == s) return k;
        return std::nullopt;
    };
    // Positional elements get their element's choice below: check their order first.
    for (size_t i = 1; i < syntax.size(); ++i)
        if (syntax[i].choices.empty() && !syntax[i - 1].choices.empty()) {
            report(a, syntax[i].node, Rule::Association,
                   "a positional element cannot follow a named one", "9.3.3.1");
            return std::nullopt;
        }
    std::vector<bool> given(n, false);
    bool has_others = false;
    for (size_t i = 0; i < syntax.size(); ++i) {
        if (syntax[i].choices.empty()) {
            if (i < n) given[i] = true;
            continue;
        }
        for (const NodeRef& c : syntax[i].choices) {
            if (is_others_choice(c)) {
                has_others = true;
                continue;
            }
            if (auto k = element_of(c)) given[*k] = true;
        }
    }
    std::optional<TypeId> others_type;
    for (size_t k = 0; k < n && !others_type; ++k)
        if (!given[k]) others_type = base_type(db, rec.elements[k].type);
    if (has_others && others_type)
        for (size_t k = 0; k < n; ++k)
            if (!given[k] && base_type(db, rec.elements[k].type) != *others_type) {
                report(a, node, Rule::TypeMismatch,
                       "the record elements that `others` stands for have different types",
                       "9.3.3.2",
                       "name each element, or group only elements of one type under `others`");
                return std::nullopt;
            }
    std::vector<Element> elements;
    for (size_t i = 0; i < syntax.size(); ++i) {
        const ElementSyntax& s = syntax[i];
        Element e{{}, ExprId{}, s.node};
        std::optional<TypeId> value_type;
        bool others = false;
        if (s.choices.empty()) {
            if (i < n) {
                e.choices.push_back(Choice::of_element(static_cast<uint32_t>(i)));
                auto sub = record_element_subtype(db, type, static_cast<uint32_t>(i));
                value_type = sub ? *sub : rec.elements[i].type;
            } else {
                others = true;
            }
        } else {
            for (const NodeRef& c : s.choices) {
                if (is_others_choice(c)) {
                    e.choices.push_back(Choice::others());
                    others = true;
                    continue;
                }
                auto k = element_of(c);
                if (!k) {
                    Span sp = expr_span(c);
                    report(a, c, Rule::Undeclared,
                           fmt::format("the record has no element `{}`",
                                       db.text(intern_identifier(
                                           db, c.text().substr(sp.start, sp.end - sp.start)))),
                           "9.3.3.2");
                    return std::nullopt;
                }
                e.choices.push_back(Choice::of_element(*k));
                if (!a.quiet()) {
                    Span sp = expr_span(c);
                    a.element_references.push_back(ElementReference{sp.start, sp.end, base_type(db, type), *k});
                }
                auto sub = record_element_subtype(db, type, *k);
                value_type = sub ? *sub : rec.elements[*k].type;
            }
        }
        if (others) {
            if (!others_type) {
                report(a, s.node, Rule::Association,
                       "`others` in a record aggregate stands for no element", "9.3.3.2");
                return std::nullopt;
            }
            value_type = others_type;
        }
        if (!s.value || !value_type) return std::nullopt;
        auto v = analyze_expr(a, *s.value, Expectation{*value_type});
        if (!v) return std::nullopt;
        e.value = *v;
        elements.push_back(std::move(e));
    }
    if (!check_form(a, elements)) return std::nullopt;
    std::vector<uint32_t> counts(n, 0);
    bool any_others = false;
    for (const Element& e : elements)
        for (const Choice& c : e.choices) {
            if (c.kind == ChoiceKind::Element) ++counts[c.element()];
            if (c.kind == ChoiceKind::Others) any_others = true;
        }
    if (std::any_of(counts.begin(), counts.end(), [](uint32_t c) { return c > 1; })) {
        report(a, node, Rule::Association, "a record aggregate gives an element more than one value",
               "9.3.3.2");
        return std::nullopt;
    }
    if (!any_others)
        for (size_t k = 0; k < n; ++k)
            if (counts[k] == 0) {
                report(a, node, Rule::Association,
                       fmt::format("the record aggregate gives no value for element `{}`",
                                   db.text(rec.elements[k].name)),
                       "9.3.3.2");
                return std::nullopt;
            }
    std::vector<AggregateElement> out;
    for (const Element& e : elements)
        out.push_back(AggregateElement{db.exprs.add_choices(e.choices), e.value});
    return db.exprs.add_aggregate(out, type, expr_span(node));
}

}  // namespace

bool report_unbounded_others(Analyzer& a, const NodeRef& at, ExprId value, TypeId formal_type) {
    const Db& db = a.db;
    if (db.exprs[value].kind != AnalyzedExprKind::Aggregate) return false;
    if (base_kind(db, formal_type) != TypeKind::Array) return false;
    bool others = false;
    for (const AggregateElement& el : db.exprs.elements(value))
        for (const Choice& c : db.exprs.choices(el.choices)) others |= c.kind == ChoiceKind::Others;
    if (!others) return false;
    if (const Constraint* c = first_index_constraint(db, formal_type))
        if (!c->indexes.empty() && std::all_of(c->indexes.begin(), c->indexes.end(),
                                               [](const auto& r) { return r.has_value(); }))
            return false;
    report(a, at, Rule::Association,
           fmt::format("an aggregate with `others` takes its bounds from its context, and {} here "
                       "gives none",
                       type_display_name(db, formal_type)),
           "9.3.3.3", "qualify the aggregate with a constrained subtype, or give every index");
    return true;
}

std::optional<ExprId> analyze_aggregate(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    if (!expected.type) return std::nullopt;
    TypeId type = *expected.type;
    TypeId b = base_type(db, type);
    if (const ArrayDef* arr = db.types[b].get_if<ArrayDef>())
        return analyze_array_aggregate(a, node, type, *arr);
    if (const RecordDef* rec = db.types[b].get_if<RecordDef>())
        return analyze_record_aggregate(a, node, type, *rec);
    report(a, node, Rule::TypeMismatch,
           fmt::format("an aggregate cannot have type {}", type_display_name(db, type)), "9.3.3");
    return std::nullopt;
}

}  // namespace vexa::sema
