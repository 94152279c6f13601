#include "vhdl-sema/analyze/expr/calls.h"

#include <algorithm>

#include <fmt/format.h>

#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/targets.h"
#include "vhdl-sema/analyze/expr/aggregates.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/generic_calls.h"
#include "vhdl-sema/analyze/expr/names.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

std::optional<Symbol> simple_name_symbol(Db& db, const NodeRef& n) {
    if (n.kind() != NodeKind::SimpleName) return std::nullopt;
    auto tok = syntax::SimpleNameView(n).token();
    if (!tok) return std::nullopt;
    return intern_identifier(db, n.token_text(*tok));
}

// The simple name at the root of a formal part (through selections, indexes and slices).
std::optional<Symbol> formal_root(Db& db, NodeRef n) {
    for (int guard = 0; guard < 256; ++guard) {
        switch (n.kind()) {
        case NodeKind::SimpleName:
            return simple_name_symbol(db, n);
        case NodeKind::Literal:  // an operator symbol naming a formal subprogram
            return formal_designator(db, n);
        case NodeKind::SelectedName:
        case NodeKind::CallOrIndexName: {
            auto p = nth_child(n, 0);
            if (!p) return std::nullopt;
            n = *p;
            break;
        }
        case NodeKind::ParenExpr: {
            auto p = nth_child(n, 0);
            if (!p) return std::nullopt;
            n = *p;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool is_range_attribute_actual(const NodeRef& n) {
    NodeRef x = n;
    while (x.kind() == NodeKind::ParenExpr) {
        auto inner = nth_child(x, 0);
        if (!inner) return false;
        x = *inner;
    }
    if (x.kind() != NodeKind::AttributeName) return false;
    auto tok = syntax::AttributeNameView(x).designator_token();
    if (!tok) return false;
    std::string d = ascii_lower(x.token_text(*tok));
    return d == "range" || d == "reverse_range";
}

bool is_discrete_actual(Analyzer& a, const NodeRef& n) {
    switch (n.kind()) {
    case NodeKind::Range:
    case NodeKind::SubtypeIndication:
        return true;
    case NodeKind::AttributeName:
        return is_range_attribute_actual(n) || is_range_record_value(a, n);
    case NodeKind::SimpleName:
    case NodeKind::SelectedName: {
        auto t = resolve_name_quietly(a, n);
        if (!t) return is_range_record_value(a, n);
        TypeId b = base_type(a.db, *t);
        TypeKind k = a.db.types[b].kind();
        GenericTypeClass gc = generic_type_class(a.db, b);
        return k == TypeKind::Enumeration || k == TypeKind::Integer ||
               k == TypeKind::UniversalInteger || gc == GenericTypeClass::Discrete ||
               gc == GenericTypeClass::Integer;
    }
    default:
        return false;
    }
}

std::string display_or_universal(const Db& db, TypeId t) {
    std::string s = type_display_name(db, t);
    if (!s.empty()) return s;
    switch (base_kind(db, t)) {
    case TypeKind::UniversalInteger:
        return "universal_integer";
    case TypeKind::UniversalReal:
        return "universal_real";
    default:
        return "?";
    }
}

bool is_universal(const Db& db, TypeId t) {
    TypeKind k = base_kind(db, t);
    return k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal;
}

const SubprogramData* subprogram_of(const Db& db, DeclId d) {
    return db.decls[d].get_if<SubprogramData>();
}

TypeId param_type(const Db& db, DeclId p) {
    if (const ObjectData* o = db.decls[p].get_if<ObjectData>()) return o->type;
    return db.standard_types.universal_integer;
}

std::string describe_candidates(const TypeCandidates& c, const Db& db) {
    switch (c.kind) {
    case CandidateKind::IntegerLiteral:
        return "universal_integer";
    case CandidateKind::RealLiteral:
        return "universal_real";
    case CandidateKind::StringLiteral:
        return "string literal";
    case CandidateKind::Aggregate:
        return "aggregate";
    case CandidateKind::Null:
        return "null";
    case CandidateKind::Any:
        return "?";
    case CandidateKind::Types: {
        std::vector<std::string> names;
        for (TypeId t : c.types) names.push_back(display_or_universal(db, t));
        return fmt::format("{}", fmt::join(names, " or "));
    }
    }
    return "?";
}

bool candidates_have_universal(const Db& db, const TypeCandidates& c) {
    if (c.kind == CandidateKind::IntegerLiteral || c.kind == CandidateKind::RealLiteral)
        return true;
    if (c.kind != CandidateKind::Types) return false;
    for (TypeId t : c.types)
        if (is_universal(db, t)) return true;
    return false;
}

// The formal an element belongs to for the preference rules: by position or by name.
std::optional<uint32_t> element_formal(const Db& db, const SubprogramData& s,
                                       const AssociationRecord& e, uint32_t position) {
    if (!e.named) {
        if (position < s.params.size()) return position;
        return std::nullopt;
    }
    for (uint32_t i = 0; i < s.params.size(); ++i)
        if (db.decls[s.params[i]].name == e.formal) return i;
    return std::nullopt;
}

std::string describe_subprogram(const Db& db, DeclId d) {
    const SubprogramData* s = subprogram_of(db, d);
    if (!s) return "?";
    std::vector<std::string> params;
    for (DeclId p : s->params) params.push_back(display_or_universal(db, param_type(db, p)));
    if (s->return_type)
        return fmt::format("[{} return {}]", fmt::join(params, ", "),
                           display_or_universal(db, *s->return_type));
    return fmt::format("[{}]", fmt::join(params, ", "));
}

// The object class of the root of an actual, for the class rules of parameters; none when the
// root is not checked.
std::optional<ObjectClass> actual_root_class(const Db& db, ExprId e) {
    for (int guard = 0; guard < 4096; ++guard) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case AnalyzedExprKind::Index:
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
            e = x.prefix();
            continue;
        case AnalyzedExprKind::ParamConversion:
            e = x.target();
            continue;
        case AnalyzedExprKind::Name: {
            const Decl& d = db.decls[x.decl()];
            if (auto* o = d.get_if<ObjectData>()) return o->cls;
            if (auto* al = d.get_if<ObjectAliasData>()) {
                e = al->target;
                continue;
            }
            if (d.kind() == DeclKind::LoopParameter || d.kind() == DeclKind::EnumerationLiteral)
                return ObjectClass::Constant;
            return std::nullopt;
        }
        case AnalyzedExprKind::Literal:
        case AnalyzedExprKind::Call:
            return ObjectClass::Constant;
        case AnalyzedExprKind::Deref:
            return ObjectClass::Variable;
        case AnalyzedExprKind::External:
            return x.external_class();
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}


std::optional<DeclId> root_object(const Db& db, ExprId e) {
    for (int guard = 0; guard < 4096; ++guard) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case AnalyzedExprKind::Index:
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
            e = x.prefix();
            continue;
        case AnalyzedExprKind::Name: {
            const Decl& d = db.decls[x.decl()];
            if (auto* al = d.get_if<ObjectAliasData>()) {
                e = al->target;
                continue;
            }
            return x.decl();
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Checks an actual against the class and mode of its formal; false after a diagnostic.
bool check_actual_class(Analyzer& a, const NodeRef& node, DeclId formal, ExprId actual,
                        bool whole = true) {
    Db& db = a.db;
    const ObjectData& f = db.decls[formal].as<ObjectData>();
    std::string_view fname = db.text(db.decls[formal].name);
    TypeKind tk = base_kind(db, f.type);
    if (whole && tk == TypeKind::Array && expr_aggregate_has_others(db, actual, f.type)) {
        diag_at_node(a, node, Rule::Association,
                     fmt::format("`others` needs the index range from the context, and formal "
                                 "`{}` is unconstrained",
                                 fname),
                     "qualify the aggregate with a constrained subtype", "9.3.3.3");
        return false;
    }
    if (f.cls == ObjectClass::Variable) {
        auto cls = actual_root_class(db, actual);
        if (db.exprs[actual].kind == AnalyzedExprKind::Aggregate ||
            (cls && *cls != ObjectClass::Variable && *cls != ObjectClass::SharedVariable)) {
            diag_at_node(a, node, Rule::Association,
                         fmt::format("the actual of parameter `{}` must be {}", fname,
                                     "a variable"),
                         std::nullopt, "4.2.2.2");
            return false;
        }
    } else if (f.cls == ObjectClass::Signal) {
        auto not_static_name = [&] {
            diag_at_node(a, node, Rule::Association,
                         fmt::format("the actual of signal parameter `{}` is a static signal "
                                     "name, without a conversion",
                                     fname),
                         std::nullopt, "4.2.2.3");
            return false;
        };
        const AnalyzedExpr& x = db.exprs[actual];
        if (x.kind == AnalyzedExprKind::Convert || x.kind == AnalyzedExprKind::ParamConversion ||
            x.kind == AnalyzedExprKind::Aggregate)
            return not_static_name();
        // An index or slice bound that is not static: an error that --compat lowers, so the
        // analysis goes on after it.
        auto dynamic_part = [&](ExprId name, ExprId part) {
            std::string what = "an index that is not static";
            if (auto d = first_dynamic_name(db, part)) {
                const Decl& decl = db.decls[*d];
                const char* kind = decl.kind() == DeclKind::LoopParameter ? "the loop parameter"
                                   : decl.as<ObjectData>().cls == ObjectClass::Signal ? "the signal"
                                                                                      : "the variable";
                what = fmt::format("{} `{}`", kind, db.text(decl.name));
            }
            std::string_view text;
            Span s = db.exprs[name].span;
            if (s.start < s.end && s.end <= node.text().size())
                text = node.text().substr(s.start, s.end - s.start);
            diag_at_node(a, node, Rule::SignalActualNotStatic,
                         fmt::format("`{}` indexes with {}, so the actual of signal parameter "
                                     "`{}` is not a static name",
                                     text.empty() ? fname : text, what, fname),
                         "pass the whole signal, or a constant index", "4.2.2.3");
        };
        ExprId e = actual;
        bool reported = false;
        for (int guard = 0; guard < 4096 && !reported; ++guard) {
            const AnalyzedExpr& y = db.exprs[e];
            if (y.kind == AnalyzedExprKind::Field) {
                e = y.prefix();
            } else if (y.kind == AnalyzedExprKind::Slice) {
                const AnalyzedRange& r = db.exprs[y.range()];
                if (r.kind == RangeKind::Explicit) {
                    for (ExprId bound : {r.left(), r.right()})
                        if (!reported && expr_not_static(a, bound, false)) {
                            dynamic_part(e, bound);
                            reported = true;
                        }
                }
                e = y.prefix();
            } else if (y.kind == AnalyzedExprKind::Index) {
                for (ExprId i : db.exprs.indexes(e))
                    if (!reported && expr_not_static(a, i, false)) {
                        dynamic_part(e, i);
                        reported = true;
                    }
                e = y.prefix();
            } else {
                break;
            }
        }
        if (f.mode == Mode::Out || f.mode == Mode::Inout) {
            if (auto root = root_object(db, actual))
                if (db.decls[*root].get_if<ObjectData>() &&
                    is_foreign_to_subprogram(a, *root)) {
                    std::string rname(db.text(db.decls[*root].name));
                    diag_at_node(a, node, Rule::AssignmentTarget,
                                 fmt::format("`{}` is not a signal parameter of this procedure, "
                                             "which is not declared in a process: it can give "
                                             "only its own signal parameters (and those of a "
                                             "procedure it is in) to an out or inout signal "
                                             "parameter",
                                             rname),
                                 fmt::format("pass `{}` as a signal parameter of mode out or "
                                             "inout, or declare the procedure in the process "
                                             "that calls it",
                                             rname),
                                 "10.5.2.2");
                    return false;
                }
        }
        auto cls = actual_root_class(db, actual);
        if (cls && *cls != ObjectClass::Signal) {
            diag_at_node(a, node, Rule::Association,
                         fmt::format("the actual of parameter `{}` must be {}", fname, "a signal"),
                         std::nullopt, "4.2.2.3");
            return false;
        }
    }
    if ((f.cls == ObjectClass::Variable || f.cls == ObjectClass::Signal) &&
        (f.mode == Mode::Out || f.mode == Mode::Inout))
        if (auto root = root_object(db, actual))
            if (const ObjectData* o = db.decls[*root].get_if<ObjectData>();
                o && o->interface != InterfaceKind::None && o->interface != InterfaceKind::Generic &&
                o->mode == Mode::In) {
                std::string_view rname = db.text(db.decls[*root].name);
                diag_at_node(a, node, Rule::Association,
                             fmt::format("`{}` is of mode in, so it cannot be the actual of `{}`, "
                                         "which is of mode {}",
                                         rname, fname, f.mode == Mode::Out ? "out" : "inout"),
                             std::nullopt, "6.5.2");
                return false;
            }
    if (f.cls == ObjectClass::File) {
        AnalyzedExprKind k = db.exprs[actual].kind;
        if (k == AnalyzedExprKind::Convert || k == AnalyzedExprKind::Call) {
            diag_at_node(a, node, Rule::Association,
                         "the actual of a file parameter is a file object, without a conversion",
                         std::nullopt, "4.2.2.4");
            return false;
        }
    }
    return true;
}

// A formal part that converts the formal: `f(formal) => actual` for a variable parameter.
bool has_return_identifier(const Db& db, DeclId f);
void check_context_subtype(Analyzer& a, const NodeRef& node, DeclId callee, TypeId context);

std::optional<ExprId> conversion_actual(Analyzer& a, DeclId formal, const AssociationRecord& e) {
    Db& db = a.db;
    const ObjectData& f = db.decls[formal].as<ObjectData>();
    const NodeRef& fp = *e.formal_part;
    if (f.cls == ObjectClass::Signal || (f.mode != Mode::Out && f.mode != Mode::Inout)) {
        diag_at_node(a, fp, Rule::Association,
                     "a conversion in the formal part is for variable parameters of mode out or "
                     "inout",
                     std::nullopt, f.cls == ObjectClass::Signal ? "4.2.2.3" : "6.5.7.1");
        return std::nullopt;
    }
    if (!e.actual) return std::nullopt;
    ExprId value, target;
    if (f.mode == Mode::Inout) {
        auto v = analyze_expr(a, *e.actual, Expectation{f.type});
        if (!v) return std::nullopt;
        value = target = *v;
        const AnalyzedExpr& x = db.exprs[*v];
        if (x.kind == AnalyzedExprKind::Convert) {
            target = x.operand();
        } else if (x.kind == AnalyzedExprKind::Call && db.exprs.args(*v).size() == 1 &&
                   !is_predefined_operation(db, x.callee())) {
            ExprId arg = db.exprs.args(*v)[0];
            if (!arg.valid()) return std::nullopt;
            target = arg;
        }
    } else {
        auto v = analyze_expr(a, *e.actual, Expectation{});
        if (!v) return std::nullopt;
        value = target = *v;
    }
    Span fspan = expr_span(fp);
    ExprId formal_value = db.exprs.add_formal_value(f.type, fspan);
    auto fn = nth_child(fp, 0);
    if (!fn) return std::nullopt;
    std::optional<ExprId> back;
    if (auto t = resolve_name_quietly(a, *fn)) {
        back = db.exprs.add_convert(formal_value, *t, fspan);
    } else {
        MethodName m = split_method_call_name(a, *fn);
        std::vector<DeclId> decls;
        if (m.kind == MethodName::Kind::Member) {
            auto l = db.regions[m.region].lookup(m.name);
            decls.assign(l.begin(), l.end());
        } else if (m.kind == MethodName::Kind::Simple) {
            decls = visible_decls(a, m.name);
        } else {
            return std::nullopt;
        }
        TypeId target_base = base_type(db, db.exprs[target].ty);
        std::vector<DeclId> fits;
        for (DeclId d : decls) {
            DeclId r = resolve_aliases(db, d);
            const SubprogramData* s = subprogram_of(db, r);
            if (!s || !s->return_type || s->params.empty()) continue;
            if (base_type(db, *s->return_type) != target_base) continue;
            if (base_type(db, param_type(db, s->params[0])) != base_type(db, f.type)) continue;
            bool defaults = true;
            for (size_t i = 1; i < s->params.size(); ++i) {
                const ObjectData* o = db.decls[s->params[i]].get_if<ObjectData>();
                defaults &= o && o->default_value.has_value();
            }
            if (defaults && std::find(fits.begin(), fits.end(), r) == fits.end()) fits.push_back(r);
        }
        if (fits.size() != 1) {
            Span s = expr_span(*fn);
            diag_at_node(a, fp, Rule::NoMatch,
                         fmt::format("`{}` is no function converting the formal to the actual's "
                                     "type",
                                     fn->text().substr(s.start, s.end - s.start)),
                         std::nullopt, "6.5.7.1");
            return std::nullopt;
        }
        const SubprogramData& s = db.decls[fits[0]].as<SubprogramData>();
        if (has_return_identifier(db, fits[0]))
            check_context_subtype(a, *fn, fits[0], db.exprs[target].ty);
        std::vector<ExprId> args(s.params.size(), ExprId::none());
        args[0] = formal_value;
        back = db.exprs.add_call(fits[0], args, std::nullopt, *s.return_type, fspan);
    }
    return db.exprs.add_param_conversion(value, target, *back, f.type, expr_span(fp));
}

bool has_return_identifier(const Db& db, DeclId f) {
    for (const auto& [subtype, func] : db.return_subtypes)
        if (func == f) return true;
    return false;
}

// Whether an assignment statement's target is an aggregate.
bool has_aggregate_target(const NodeRef& stmt) {
    std::optional<NodeRef> target = stmt.kind() == NodeKind::SelectedAssignmentStmt
                                        ? syntax::child_after(stmt, TokenKind::KwSelect)
                                        : syntax::first_unlabelled_child(stmt);
    return target &&
           (target->kind() == NodeKind::Aggregate || target->kind() == NodeKind::ParenExpr);
}

// Whether the expression `node` stands where a call takes its result's subtype from: an
// object declaration's value, the value of an assignment whose target is not an aggregate, an
// actual, or the operand of a qualified expression. Parentheses and the values of a
// conditional expression are looked through.
bool in_subtype_context(const NodeRef& node) {
    const syntax::SyntaxTree& tree = node.tree();
    uint32_t at = node.index();
    for (uint32_t guard = 0; guard < tree.nodes.size(); ++guard) {
        uint32_t up = NodeRef(&tree, at, node.text()).parent();
        if (up == syntax::kNoParent) return false;
        NodeRef parent(&tree, up, node.text());
        // The child's position among the parent's children, and their count.
        uint32_t position = 0, count = 0;
        for (NodeRef c : parent.children()) {
            if (c.index() == at) position = count;
            ++count;
        }
        switch (parent.kind()) {
        case NodeKind::ParenExpr:
        case NodeKind::Waveform:
            break;
        case NodeKind::ConditionalExpr:
            if (position % 2 != 0) return false;  // a condition
            break;
        case NodeKind::WaveformElement:
            if (position != 0) return false;  // a delay
            break;
        case NodeKind::ConstantDecl:
        case NodeKind::SignalDecl:
        case NodeKind::VariableDecl:
        case NodeKind::InterfaceObjectDecl:
        case NodeKind::QualifiedExpr:
            return true;
        case NodeKind::VariableAssignmentStmt:
            return position > 0 && !has_aggregate_target(parent);
        case NodeKind::SignalAssignmentStmt:
            // Values stand in waveforms; a direct child is the target or a condition.
            return tree.node(at).kind == NodeKind::Waveform && !has_aggregate_target(parent);
        case NodeKind::SelectedAssignmentStmt: {
            // The selector and the target come first; a variable's values stand directly.
            auto selector = syntax::first_unlabelled_child(parent);
            auto target = syntax::child_after(parent, TokenKind::KwSelect);
            if ((selector && selector->index() == at) || (target && target->index() == at))
                return false;
            return !has_aggregate_target(parent);
        }
        case NodeKind::AssociationElement:
            return true;  // the actual, or a formal part's conversion
        default:
            return false;
        }
        at = up;
    }
    return false;
}

void report_no_subtype_context(Analyzer& a, const NodeRef& node, DeclId callee) {
    diag_at_node(a, node, Rule::TypeFromContext,
                 fmt::format("`{}` has a return identifier: a call of it takes its result's "
                             "subtype from its context, and here there is none",
                             a.db.text(a.db.decls[callee].name)),
                 "assign the result to an object of the subtype wanted, or qualify the call "
                 "with that subtype",
                 "4.2.1");
}

// The subtype a call's context gives a composite return identifier must be fully constrained.
void check_context_subtype(Analyzer& a, const NodeRef& node, DeclId callee, TypeId context) {
    const Db& db = a.db;
    TypeKind k = base_kind(db, *db.decls[callee].as<SubprogramData>().return_type);
    if ((k == TypeKind::Array || k == TypeKind::Record) && !is_fully_constrained(db, context) &&
        !db.return_subtypes.count(context))
        diag_at_node(a, node, Rule::TypeFromContext,
                     fmt::format("`{}` has a return identifier: a call of it takes its result's "
                                 "subtype from its context, and {} here is not fully constrained",
                                 db.text(db.decls[callee].name), type_display_name(db, context)),
                     "give the target a constrained subtype, or qualify the call with one",
                     "4.2.1");
}

// A function with a return identifier takes its result's subtype from the context of each call.
void check_return_identifier_context(Analyzer& a, const NodeRef& node, DeclId callee,
                                     Expectation expected) {
    const Db& db = a.db;
    if (db.return_subtypes.empty() || !has_return_identifier(db, callee)) return;
    if (!in_subtype_context(node) || !expected.type) {
        report_no_subtype_context(a, node, callee);
        return;
    }
    check_context_subtype(a, node, callee, *expected.type);
}

}  // namespace

bool report_positional_after_named(Analyzer& a, std::span<const AssociationRecord> elements) {
    bool named_seen = false;
    for (const AssociationRecord& r : elements) {
        if (!r.named && named_seen && r.element) {
            diag_at_node(a, *r.element, Rule::Association,
                         "a positional association cannot follow a named one",
                         "name the formal of this actual too", "6.5.7.1");
            return true;
        }
        named_seen = named_seen || r.named;
    }
    return false;
}

std::vector<AssociationRecord> association_records(Analyzer& a, const NodeRef& list) {
    Db& db = a.db;
    std::vector<AssociationRecord> out;
    for (NodeRef child : list.children()) {
        if (child.kind() != NodeKind::AssociationElement) continue;
        syntax::AssociationElementView view(child);
        AssociationRecord r;
        r.inertial = has_own_token(child, TokenKind::KwInertial);
        r.element = child;
        if (auto formal = view.formal()) {
            r.named = true;
            r.formal_part = formal;
            if (auto root = formal_root(db, *formal)) r.formal = *root;
            if (formal->kind() != NodeKind::SimpleName && formal->kind() != NodeKind::Literal) {
                r.partial = formal;
                if (formal->kind() == NodeKind::CallOrIndexName) {
                    std::vector<NodeRef> args = call_argument_nodes(*formal);
                    // The conversion's argument: a formal, or an index, slice or element of one.
                    if (args.size() == 1) {
                        NodeKind k = args[0].kind();
                        std::optional<Symbol> inner =
                            k == NodeKind::CallOrIndexName || k == NodeKind::SelectedName
                                ? formal_root(db, args[0])
                                : simple_name_symbol(db, args[0]);
                        if (inner) r.inner = *inner;
                    }
                }
            }
        }
        r.actual = view.actual();
        if (r.actual) r.discrete_range = is_discrete_actual(a, *r.actual);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<AssociationRecord> operand_records(std::span<const NodeRef> operands) {
    std::vector<AssociationRecord> out;
    out.reserve(operands.size());
    for (const NodeRef& n : operands) {
        AssociationRecord r;
        r.actual = n;
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<std::vector<std::optional<uint32_t>>> match_formals(
    const Db& db, std::span<const DeclId> formals, std::span<const AssociationRecord> elements) {
    std::vector<std::optional<uint32_t>> slots(formals.size());
    uint32_t positional = 0;
    for (uint32_t i = 0; i < elements.size(); ++i) {
        const AssociationRecord& e = elements[i];
        std::optional<uint32_t> f;
        if (!e.named) {
            if (positional >= formals.size()) return std::nullopt;
            f = positional++;
        } else {
            for (uint32_t k = 0; k < formals.size() && !f; ++k)
                if (db.decls[formals[k]].name == e.formal) f = k;
            if (!f && e.inner)
                for (uint32_t k = 0; k < formals.size() && !f; ++k)
                    if (db.decls[formals[k]].name == *e.inner) f = k;
            if (!f) return std::nullopt;
        }
        if (slots[*f]) {
            if (!(elements[*slots[*f]].partial && e.partial)) return std::nullopt;
            continue;
        }
        slots[*f] = i;
    }
    for (uint32_t k = 0; k < formals.size(); ++k) {
        if (slots[k]) continue;
        const ObjectData* o = db.decls[formals[k]].get_if<ObjectData>();
        if (!o || !o->default_value) return std::nullopt;
    }
    return slots;
}

std::vector<DeclId> subprogram_candidates(Analyzer& a, Symbol name,
                                          std::span<const AssociationRecord> elements,
                                          std::optional<RegionId> region) {
    Db& db = a.db;
    // What each actual can be, computed once for all subprograms.
    const size_t n = elements.size();
    TypeCandidates inline_actual[4];
    std::vector<TypeCandidates> heap_actual;
    if (n > 4) heap_actual.resize(n);
    TypeCandidates* actual = n > 4 ? heap_actual.data() : inline_actual;
    SmallVec<uint8_t, 4> has_candidates, range_attribute;
    bool all_positional = true;
    for (size_t i = 0; i < n; ++i) {
        const AssociationRecord& e = elements[i];
        all_positional &= !e.named;
        bool range_attr = e.actual && is_range_attribute_actual(*e.actual);
        range_attribute.push_back(range_attr);
        has_candidates.push_back(e.actual && !range_attr);
        if (has_candidates.back()) actual[i] = expr_type_candidates(a, *e.actual);
    }
    std::vector<DeclId> out;
    const DigestList& list = subprogram_digest_list(a, name, region);
    const std::vector<SubprogramDigest>& digests = list.entries;
    if (all_positional && n <= SubprogramDigest::kTypes) {
        // When the first actual can only have named types, only the entries whose first formal
        // has one of them (or an anonymous type) can fit.
        std::vector<uint32_t> subset;
        bool filtered = false;
        if (n > 0 && elements[0].actual && !range_attribute[0] &&
            actual[0].kind == CandidateKind::Types && digests.size() > 8) {
            const StandardTypes& st = db.standard_types;
            filtered = std::none_of(actual[0].types.begin(), actual[0].types.end(), [&](TypeId e) {
                return e == st.universal_integer || e == st.universal_real;
            });
        }
        if (filtered) {
            subset = list.unindexed;
            for (TypeId e : actual[0].types) {
                auto lo = std::lower_bound(list.by_first.begin(), list.by_first.end(),
                                           std::pair<TypeId, uint32_t>{e, 0});
                for (auto it = lo; it != list.by_first.end() && it->first == e; ++it)
                    subset.push_back(it->second);
            }
            std::sort(subset.begin(), subset.end());
            subset.erase(std::unique(subset.begin(), subset.end()), subset.end());
        }
        // Positional elements take the first formals in order; the rest need defaults.
        size_t count = filtered ? subset.size() : digests.size();
        for (size_t j = 0; j < count; ++j) {
            const SubprogramDigest& g = digests[filtered ? subset[j] : j];
            if (n > g.params || n < g.required) continue;
            bool fits = true;
            for (size_t k = 0; k < n && fits; ++k) {
                if (!elements[k].actual) continue;
                if (range_attribute[k]) fits = false;
                else if (g.base[k].valid()) fits = candidates_admit_type(db, actual[k], g.base[k]);
            }
            if (fits && std::find(out.begin(), out.end(), g.decl) == out.end())
                out.push_back(g.decl);
        }
        return out;
    }
    for (const SubprogramDigest& g : digests) {
        DeclId r = g.decl;
        const SubprogramData* s = subprogram_of(db, r);
        if (!s) continue;
        if (all_positional) {
            if (s->params.size() < n) continue;
            bool fits = true;
            for (size_t k = 0; k < s->params.size() && fits; ++k) {
                const ObjectData* o = db.decls[s->params[k]].get_if<ObjectData>();
                if (k >= n) {
                    fits = o && o->default_value.has_value();
                } else if (elements[k].actual) {
                    if (range_attribute[k]) fits = false;
                    else if (o) fits = candidates_admit_type(db, actual[k], o->type);
                }
            }
            if (fits && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
            continue;
        }
        auto slots = match_formals(db, s->params, elements);
        if (!slots) continue;
        bool fits = true;
        for (size_t i = 0; i < n && fits; ++i) {
            const AssociationRecord& e = elements[i];
            if (!e.named || !e.partial || !e.actual) continue;
            for (DeclId p : s->params) {
                if (db.decls[p].name != e.formal) continue;
                const ObjectData* o = db.decls[p].get_if<ObjectData>();
                if (!o) break;
                auto t = formal_designator_type(a, *e.partial, o->type);
                fits = t && (!has_candidates[i] || candidates_admit_type(db, actual[i], *t));
                break;
            }
        }
        for (size_t k = 0; k < s->params.size() && fits; ++k) {
            if (!(*slots)[k]) continue;
            uint32_t i = *(*slots)[k];
            const AssociationRecord& e = elements[i];
            if (!e.actual || e.partial) continue;
            if (range_attribute[i]) {
                fits = false;
                break;
            }
            const ObjectData* o = db.decls[s->params[k]].get_if<ObjectData>();
            if (o && has_candidates[i]) fits = candidates_admit_type(db, actual[i], o->type);
        }
        if (fits && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    }
    return out;
}

std::optional<DeclId> resolve_overload(Analyzer& a, const NodeRef& node, Symbol name,
                                       std::vector<DeclId> candidates,
                                       std::span<const AssociationRecord> elements,
                                       std::string_view callee_word) {
    Db& db = a.db;
    if (candidates.size() >= 2) {
        std::vector<uint32_t> counts;
        uint32_t best = UINT32_MAX;
        for (DeclId d : candidates) {
            uint32_t n = 0;
            if (const SubprogramData* s = subprogram_of(db, d))
                for (uint32_t i = 0; i < elements.size(); ++i) {
                    const AssociationRecord& e = elements[i];
                    if (!e.actual) continue;
                    auto f = element_formal(db, *s, e, i);
                    if (!f || is_universal(db, param_type(db, s->params[*f]))) continue;
                    if (candidates_have_universal(db, expr_type_candidates(a, *e.actual))) ++n;
                }
            counts.push_back(n);
            best = std::min(best, n);
        }
        std::vector<DeclId> kept;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (counts[i] == best) kept.push_back(candidates[i]);
        candidates = std::move(kept);
    }
    if (candidates.size() >= 2) {
        std::vector<DeclId> concrete;
        for (DeclId d : candidates) {
            const SubprogramData* s = subprogram_of(db, d);
            if (!s) continue;
            bool generic = false;
            for (DeclId p : s->params) generic |= type_mentions_generic(db, param_type(db, p));
            if (!generic) concrete.push_back(d);
        }
        if (!concrete.empty() && concrete.size() != candidates.size())
            candidates = std::move(concrete);
    }
    if (candidates.size() >= 2) {
        // Anonymous generic types accept one another: prefer the subprograms whose generic-typed
        // formals have exactly their actuals' types (the operations of the actual's own type).
        std::vector<DeclId> exact;
        for (DeclId d : candidates) {
            const SubprogramData* s = subprogram_of(db, d);
            if (!s) continue;
            bool all = true, generic = false;
            for (uint32_t i = 0; i < elements.size() && all; ++i) {
                const AssociationRecord& e = elements[i];
                if (!e.actual) continue;
                auto f = element_formal(db, *s, e, i);
                if (!f) continue;
                TypeId ft = base_type(db, param_type(db, s->params[*f]));
                if (!type_mentions_generic(db, ft)) continue;
                generic = true;
                TypeCandidates c = expr_type_candidates(a, *e.actual);
                all = c.kind == CandidateKind::Types &&
                      std::find(c.types.begin(), c.types.end(), ft) != c.types.end();
            }
            if (generic && all) exact.push_back(d);
        }
        if (!exact.empty() && exact.size() != candidates.size()) candidates = std::move(exact);
    }
    if (candidates.size() >= 2) {
        std::optional<DeclId> explicit_one;
        size_t explicit_count = 0;
        for (DeclId d : candidates)
            if (!is_predefined_operation(db, d)) {
                ++explicit_count;
                explicit_one = d;
            }
        if (explicit_count == 1) return explicit_one;
    }
    if (candidates.size() == 1) return candidates[0];

    if (actuals_in_error(a, elements)) return std::nullopt;

    std::string_view text = db.text(name);
    if (candidates.empty() && !text.empty() && text[0] != '"') {
        // A named formal that no visible subprogram of the name has: reported at its element.
        std::vector<const SubprogramData*> visible;
        for (DeclId d : visible_decls(a, name))
            if (const SubprogramData* s = subprogram_of(db, d)) visible.push_back(s);
        bool reported = false;
        for (const AssociationRecord& e : elements) {
            if (!e.named || !e.element || visible.empty()) continue;
            bool known = std::any_of(visible.begin(), visible.end(), [&](const SubprogramData* s) {
                return std::any_of(s->params.begin(), s->params.end(), [&](DeclId p) {
                    Symbol n = db.decls[p].name;
                    return n == e.formal || (e.inner && n == *e.inner);
                });
            });
            if (known) continue;
            diag_at_node(a, *e.element, Rule::Association,
                         fmt::format("`{}` has no parameter named `{}`", text, db.text(e.formal)),
                         std::nullopt, "6.5.7");
            reported = true;
        }
        if (reported) return std::nullopt;
    }
    if (candidates.empty()) {
        std::vector<std::string> args;
        for (const AssociationRecord& e : elements)
            if (e.actual) args.push_back(describe_candidates(expr_type_candidates(a, *e.actual), db));
        std::string what = !text.empty() && text[0] == '"'
                               ? fmt::format("operator {}", text)
                               : fmt::format("{} `{}`", callee_word, text);
        diag_at_node(a, node, Rule::NoMatch,
                     fmt::format("no visible {} matches these arguments ({})", what,
                                 fmt::join(args, ", ")),
                     "check the argument types, and that the package declaring it is used",
                     "12.5");
        return std::nullopt;
    }
    std::vector<std::string> items;
    for (size_t i = 0; i < candidates.size() && i < 4; ++i)
        items.push_back(describe_subprogram(db, candidates[i]));
    if (candidates.size() > 4) items.push_back(fmt::format("{} more", candidates.size() - 4));
    diag_at_node(a, node, Rule::Ambiguous,
                 fmt::format("ambiguous call of {}: it could be {}", text, fmt::join(items, " or ")),
                 "qualify an argument or the result with its type", "12.5");
    return std::nullopt;
}

std::optional<std::vector<ExprId>> associate_parameters(
    Analyzer& a, const NodeRef& node, DeclId subprogram,
    std::span<const AssociationRecord> elements) {
    Db& db = a.db;
    const SubprogramData* sp = subprogram_of(db, subprogram);
    if (!sp) return std::nullopt;
    std::vector<DeclId> formals(sp->params.begin(), sp->params.end());
    auto slots = match_formals(db, formals, elements);
    if (!slots) return std::nullopt;
    std::vector<ExprId> args;
    args.reserve(formals.size());
    for (size_t k = 0; k < formals.size(); ++k) {
        DeclId formal = formals[k];
        const ObjectData* fo = db.decls[formal].get_if<ObjectData>();
        if (!fo) return std::nullopt;
        TypeId t = fo->type;
        std::optional<ExprId> entry;
        if ((*slots)[k]) {
            const AssociationRecord& e = elements[*(*slots)[k]];
            Symbol fname = db.decls[formal].name;
            if (e.named && e.formal != fname && e.inner && *e.inner == fname) {
                entry = conversion_actual(a, formal, e);
                if (!entry) return std::nullopt;
            } else if (e.named && e.partial) {
                auto combined = collect_association_elements(a, node, formal, t, elements);
                if (!combined) return std::nullopt;
                // Each part is an actual of a subelement of the formal: the class rules apply
                // to it as to a whole actual.
                for (const AggregateElement& part : combined->second)
                    if (!check_actual_class(a, node, formal, part.value, false)) return std::nullopt;
                entry = combined->first;
            } else if (e.actual) {
                Expectation ex;
                if (!type_mentions_generic(db, t)) ex.type = t;
                entry = analyze_expr(a, *e.actual, ex);
                if (!entry || (ex.type && report_unbounded_others(a, *e.actual, *entry, t)))
                    return std::nullopt;
            } else if (!fo->default_value) {
                // `open` stands for the default, and this parameter has none.
                diag_at_node(a, e.element ? *e.element : node, Rule::Association,
                             fmt::format("parameter `{}` has no default, so its actual cannot be "
                                         "`open`",
                                         db.text(fname)),
                             std::nullopt, "9.3.4");
                return std::nullopt;
            }
        }
        args.push_back(entry.value_or(ExprId::none()));
        // The parts of a formal associated piecewise were checked one by one.
        bool piecewise = entry && (*slots)[k] && elements[*(*slots)[k]].named &&
                         elements[*(*slots)[k]].partial &&
                         db.exprs[*entry].kind == AnalyzedExprKind::Aggregate;
        if (entry && !piecewise && !check_actual_class(a, node, formal, *entry))
            return std::nullopt;
    }
    record_formal_references(a, formals, elements);
    return args;
}

void record_formal_references(Analyzer& a, std::span<const DeclId> formals,
                              std::span<const AssociationRecord> elements) {
    if (a.quiet()) return;
    const Db& db = a.db;
    for (const AssociationRecord& e : elements) {
        if (!e.named || !e.formal_part) continue;
        for (DeclId f : formals)
            if (db.decls[f].name == e.formal) {
                Span s = expr_span(*e.formal_part);
                a.references.push_back(NameReference{s.start, s.end, f});
                break;
            }
    }
}

void reject_generic_subprogram_call(Analyzer& a, const NodeRef& node, DeclId callee) {
    Db& db = a.db;
    auto it = db.generic_subprograms.find(callee);
    if (it == db.generic_subprograms.end()) return;
    const SubprogramData& s = db.decls[callee].as<SubprogramData>();
    // Inside the generic subprogram itself (a recursive call) the generics are in scope.
    if (s.scope)
        for (std::optional<RegionId> r = a.region; r; r = db.regions[*r].parent)
            if (*r == *s.scope) return;
    diag_at_node(a, node, Rule::WrongKind,
                 fmt::format("`{}` is a generic subprogram: call an instance of it, or give it a "
                             "generic map",
                             db.text(db.decls[callee].name)),
                 std::nullopt, "9.3.4");
}

bool actuals_in_error(Analyzer& a, std::span<const AssociationRecord> elements) {
    Db& db = a.db;
    size_t errors_before = 0;
    for (const auto& [f, d] : a.diagnostics) errors_before += d.level == syntax::DiagLevel::Error;
    for (const AssociationRecord& e : elements)
        if (e.actual && expr_type_candidates(a, *e.actual).is_any()) {
            ExprStoreMark m = db.exprs.mark();
            (void)analyze_expr(a, *e.actual, Expectation{});
            db.exprs.cut_back(m);
        }
    size_t errors_after = 0;
    for (const auto& [f, d] : a.diagnostics) errors_after += d.level == syntax::DiagLevel::Error;
    return errors_after > errors_before;
}

std::optional<DeclId> choose_function(Analyzer& a, const NodeRef& node, Symbol name,
                                      std::vector<DeclId> found,
                                      std::span<const AssociationRecord> elements,
                                      Expectation expected) {
    Db& db = a.db;
    std::vector<TypeId> other_results;  // of functions that fit the arguments but not the context
    std::erase_if(found, [&](DeclId d) {
        const SubprogramData& s = db.decls[d].as<SubprogramData>();
        if (!s.return_type) return true;
        if (!expected.type || type_compatible(db, *s.return_type, *expected.type)) return false;
        if (std::find(other_results.begin(), other_results.end(), base_type(db, *s.return_type)) ==
            other_results.end())
            other_results.push_back(base_type(db, *s.return_type));
        return true;
    });
    if (found.empty() && !other_results.empty() && !is_universal(db, *expected.type)) {
        // An actual in error (an undeclared name) is the fault, not the result type.
        if (actuals_in_error(a, elements)) return std::nullopt;
        std::vector<std::string> results;
        for (TypeId t : other_results) results.push_back(display_or_universal(db, t));
        std::string_view text = db.text(name);
        std::string what = !text.empty() && text[0] == '"' ? fmt::format("operator {}", text)
                                                           : fmt::format("function `{}`", text);
        diag_at_node(a, node, Rule::TypeMismatch,
                     fmt::format("expected a value of type {}, but {} with these arguments "
                                 "returns {}",
                                 type_display_name(db, *expected.type), what,
                                 fmt::join(results, " or ")),
                     std::nullopt, "9.1");
        return std::nullopt;
    }
    if (expected.type && !is_universal(db, *expected.type)) {
        std::vector<DeclId> kept = preferred_candidates(db, found);
        if (!kept.empty()) found = std::move(kept);
    }
    auto chosen = resolve_overload(a, node, name, std::move(found), elements, "subprogram");
    if (!chosen) return std::nullopt;
    const SubprogramData& s = db.decls[*chosen].as<SubprogramData>();
    std::string_view text = db.text(name);
    if (s.is_predefined() && !text.empty() && text[0] == '"' &&
        std::any_of(elements.begin(), elements.end(),
                    [](const AssociationRecord& e) { return e.named; })) {
        diag_at_node(a, node, Rule::Association,
                     "a predefined operator has no named formals: its operands are associated by "
                     "position",
                     std::nullopt, "9.2.1");
        return std::nullopt;
    }
    return chosen;
}

void refuse_return_identifier_call(Analyzer& a, const NodeRef& node, ExprId e) {
    const AnalyzedExpr& c = a.db.exprs[e];
    if (c.kind == AnalyzedExprKind::Call && !a.db.return_subtypes.empty() &&
        has_return_identifier(a.db, c.callee()))
        report_no_subtype_context(a, node, c.callee());
}

std::optional<ExprId> finish_call(Analyzer& a, const NodeRef& node, DeclId callee,
                                  std::span<const ExprId> args, Expectation expected,
                                  std::optional<ExprId> object) {
    Db& db = a.db;
    const SubprogramData& s = db.decls[callee].as<SubprogramData>();
    if (!s.return_type) return std::nullopt;
    reject_generic_subprogram_call(a, node, callee);
    if (s.body.kind == SubprogramImplKind::None) {
        RegionId declaring = db.decls[callee].region;
        const Region& here = db.regions[a.region];
        bool same = a.region == declaring || (here.completes && *here.completes == declaring);
        std::string_view lib = db.text(db.libraries[a.library].name);
        if (same && lib != "std" && lib != "ieee") {
            RegionKind dk = db.regions[declaring].kind;
            diag_at_node(a, node, Rule::CallBeforeBody,
                         fmt::format("`{}` is called before its body is elaborated",
                                     db.text(db.decls[callee].name)),
                         dk == RegionKind::Package
                             ? "call it from the package body, after the subprogram body, or "
                               "compute the value in another package"
                             : "move the subprogram body before this declaration",
                         "14.4.2.1");
        }
    }
    check_return_identifier_context(a, node, callee, expected);
    TypeId result = *s.return_type;
    if (s.is_predefined() && expected.type && is_universal(db, result) &&
        type_compatible(db, result, *expected.type))
        result = *expected.type;
    record_reference(a, node, callee);
    return db.exprs.add_call(callee, args, object, result, expr_span(node));
}

std::optional<std::vector<ExprId>> associate_with_copy(Analyzer& a, const NodeRef& node,
                                                      DeclId& callee,
                                                      std::span<const AssociationRecord> elements) {
    Db& db = a.db;
    bool generic_typed = db.deferred_bodies.contains(callee);
    size_t references = a.references.size();
    auto args = associate_parameters(a, node, callee, elements);
    if (!args || !generic_typed) return args;
    // The first arguments stay in the store: the copy's own expressions follow them.
    auto copy = instantiate_for_call(a, node, callee, *args);
    if (!copy) return args;
    a.references.resize(references);
    auto again = associate_parameters(a, node, *copy, elements);
    if (again) callee = *copy;
    return again;
}

std::optional<ExprId> analyze_call(Analyzer& a, const NodeRef& node, Symbol name,
                                   std::optional<RegionId> region,
                                   std::span<const AssociationRecord> elements,
                                   Expectation expected) {
    auto callee = choose_function(a, node, name, subprogram_candidates(a, name, elements, region),
                                  elements, expected);
    if (!callee) return std::nullopt;
    auto args = associate_with_copy(a, node, *callee, elements);
    if (!args) return std::nullopt;
    // A method called through an alias of it (`alias get is obj.get;`): the object the alias
    // names.
    std::optional<ExprId> object;
    if (!region && !a.db.method_alias_objects.empty()) {
        Db& db = a.db;
        for (DeclId d : visible_decls(a, name)) {
            auto it = db.method_alias_objects.find(d);
            if (it == db.method_alias_objects.end() || resolve_aliases(db, d) != *callee)
                continue;
            const ObjectData* o = db.decls[it->second].get_if<ObjectData>();
            if (!o) continue;
            object = db.exprs.add_name(it->second, o->type, expr_span(node));
            break;
        }
    }
    return finish_call(a, node, *callee, *args, expected, object);
}

std::optional<std::pair<std::vector<Choice>, TypeId>> resolve_formal_subelement(
    Analyzer& a, const NodeRef& formal_part, TypeId formal_type) {
    Db& db = a.db;
    switch (formal_part.kind()) {
    case NodeKind::SimpleName:
        return std::pair{std::vector<Choice>{}, formal_type};
    case NodeKind::SelectedName: {
        auto prefix = nth_child(formal_part, 0);
        auto tok = syntax::SelectedNameView(formal_part).suffix_token();
        if (!prefix || !tok) return std::nullopt;
        auto inner = resolve_formal_subelement(a, *prefix, formal_type);
        if (!inner) return std::nullopt;
        Symbol s = intern_identifier(db, formal_part.token_text(*tok));
        const RecordDef* rec = db.types[base_type(db, inner->second)].get_if<RecordDef>();
        if (rec)
            for (uint32_t i = 0; i < rec->elements.size(); ++i)
                if (rec->elements[i].name == s) {
                    inner->first.push_back(Choice::of_element(i));
                    auto sub = record_element_subtype(db, inner->second, i);
                    inner->second = sub ? *sub : rec->elements[i].type;
                    return inner;
                }
        diag_at_node(a, formal_part, Rule::Association,
                     fmt::format("`{}` is no element of the formal", db.text(s)), std::nullopt,
                     "6.5.7.1");
        return std::nullopt;
    }
    case NodeKind::CallOrIndexName: {
        auto prefix = nth_child(formal_part, 0);
        auto list = first_child_of_kind(formal_part, NodeKind::AssociationList);
        if (!prefix || !list) return std::nullopt;
        auto inner = resolve_formal_subelement(a, *prefix, formal_type);
        if (!inner) return std::nullopt;
        const ArrayDef* arr = db.types[base_type(db, inner->second)].get_if<ArrayDef>();
        if (!arr) {
            diag_at_node(a, formal_part, Rule::Association,
                         "the formal indexed here is not an array", std::nullopt, "6.5.7.1");
            return std::nullopt;
        }
        std::vector<AssociationRecord> parts = association_records(a, *list);
        if (parts.size() == 1 && parts[0].discrete_range && parts[0].actual) {
            auto r = analyze_range(a, *parts[0].actual, arr->indexes[0]);
            if (!r) return std::nullopt;
            inner->first.push_back(Choice::of_range(*r));
            return inner;
        }
        if (parts.size() != arr->indexes.size()) {
            diag_at_node(a, formal_part, Rule::Association,
                         fmt::format("this array has {} dimensions, but {} indexes are given",
                                     arr->indexes.size(), parts.size()),
                         std::nullopt, "6.5.7.1");
            return std::nullopt;
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i].actual) return std::nullopt;
            auto x = analyze_expr(a, *parts[i].actual, Expectation{arr->indexes[i]});
            if (!x) return std::nullopt;
            inner->first.push_back(Choice::of_expr(*x));
        }
        inner->second = arr->element;
        return inner;
    }
    default:
        diag_at_node(a, formal_part, Rule::Association,
                     "a formal designator is a name, an element, an index or a slice of one",
                     std::nullopt, "6.5.7.1");
        return std::nullopt;
    }
}

namespace {

struct FormalPart {
    std::vector<Choice> path;
    ExprId value;
};

ExprId analyze_formal_part(Analyzer& a, const NodeRef& node, TypeId type, uint32_t position,
                           std::vector<FormalPart> parts) {
    Db& db = a.db;
    struct Group {
        Choice first;
        int64_t key = 0;
        bool element = false;
        TypeId type;
        uint32_t position = 0;
        std::vector<FormalPart> parts;
    };
    std::vector<AggregateElement> finals;
    std::vector<Group> groups;
    for (FormalPart& p : parts) {
        if (p.path.empty()) {
            Choice c = Choice::others();
            finals.push_back(AggregateElement{db.exprs.add_choices({&c, 1}), p.value});
            continue;
        }
        Choice first = p.path.front();
        std::optional<int64_t> key;
        bool element = false;
        TypeId rest_type = type;
        uint32_t rest_pos = 0;
        if (p.path.size() > 1 && first.kind == ChoiceKind::Expr) {
            StaticValue v = eval_static(db, first.expr());
            if (v.is_int()) {
                key = v.as_int();
                const ArrayDef* arr = db.types[base_type(db, type)].get_if<ArrayDef>();
                if (arr && arr->indexes.size() > position + 1) {
                    rest_pos = position + 1;
                } else if (arr) {
                    rest_type = arr->element;
                }
            }
        } else if (p.path.size() > 1 && first.kind == ChoiceKind::Element) {
            key = first.element();
            element = true;
            if (auto* rec = db.types[base_type(db, type)].get_if<RecordDef>()) {
                auto sub = record_element_subtype(db, type, first.element());
                rest_type = sub ? *sub : rec->elements[first.element()].type;
            }
        }
        if (!key) {
            finals.push_back(AggregateElement{db.exprs.add_choices({&first, 1}), p.value});
            continue;
        }
        p.path.erase(p.path.begin());
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
            return x.key == *key && x.element == element;
        });
        if (g == groups.end()) {
            groups.push_back(Group{first, *key, element, rest_type, rest_pos, {}});
            g = groups.end() - 1;
        }
        g->parts.push_back(std::move(p));
    }
    for (Group& g : groups) {
        ExprId v = analyze_formal_part(a, node, g.type, g.position, std::move(g.parts));
        finals.push_back(AggregateElement{db.exprs.add_choices({&g.first, 1}), v});
    }
    return db.exprs.add_aggregate(finals, type, expr_span(node));
}

}  // namespace

std::optional<std::pair<ExprId, std::vector<AggregateElement>>> collect_association_elements(
    Analyzer& a, const NodeRef& node, DeclId formal, TypeId type,
    std::span<const AssociationRecord> elements) {
    Db& db = a.db;
    Symbol name = db.decls[formal].name;
    std::vector<FormalPart> parts;
    for (const AssociationRecord& e : elements) {
        if (!e.named || e.formal != name || !e.partial || !e.actual) continue;
        auto path = resolve_formal_subelement(a, *e.partial, type);
        if (!path) return std::nullopt;
        // Each formal of an individual association is named by a static name: every index
        // and slice bound of the path is static, the last one too.
        for (const Choice& c : path->first) {
            const bool dynamic =
                (c.kind == ChoiceKind::Expr && !eval_static(db, c.expr()).is_int()) ||
                (c.kind == ChoiceKind::Range && !static_range_values(db, c.range()));
            if (dynamic) {
                diag_at_node(a, *e.partial, Rule::Association,
                             "the index in a formal designator must be static",
                             "associate the whole element, or use a static index", "6.5.7.1");
                return std::nullopt;
            }
        }
        auto value = analyze_expr(a, *e.actual, Expectation{path->second});
        if (!value) return std::nullopt;
        parts.push_back(FormalPart{std::move(path->first), *value});
    }
    std::vector<AggregateElement> copy;
    for (const FormalPart& p : parts)
        copy.push_back(AggregateElement{db.exprs.add_choices(p.path), p.value});
    ExprId combined = analyze_formal_part(a, node, type, 0, std::move(parts));
    return std::pair{combined, std::move(copy)};
}

}  // namespace vexa::sema
