// Assignment targets, the static length check of assigned values, and waveforms.

#include "vhdl-sema/analyze/targets.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/external_names.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/view_modes.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

using K = AnalyzedExprKind;

const char* section_of(bool is_variable) {
    return is_variable ? "10.6.2.1" : "10.5.2.1";
}

// The class word of an object in messages.
const char* class_word(const Db& db, DeclId d) {
    const Decl& decl = db.decls[d];
    if (decl.kind() == DeclKind::LoopParameter) return "a constant";
    const ObjectData& o = decl.as<ObjectData>();
    switch (o.cls) {
    case ObjectClass::Constant:
        return o.interface == InterfaceKind::Generic ? "a generic" : "a constant";
    case ObjectClass::Signal:
        return o.interface == InterfaceKind::Port ? "a port" : "a signal";
    case ObjectClass::Variable:
    case ObjectClass::SharedVariable:
        return "a variable";
    case ObjectClass::File:
        return "a file";
    }
    return "an object";
}

bool mode_error(Analyzer& a, const NodeRef& at, DeclId d) {
    const ObjectData* o = a.db.decls[d].get_if<ObjectData>();
    if (!o || o->interface == InterfaceKind::None) return false;
    if (o->mode != Mode::In && o->mode != Mode::Linkage) return false;
    std::string_view name = a.db.text(a.db.decls[d].name);
    diag_at_node(a, at, Rule::AssignmentTarget,
                 fmt::format("`{}` is {} of mode {}: it can only be read", name, class_word(a.db, d),
                             o->mode == Mode::In ? "in" : "linkage"),
                 "give it mode `out` or `inout` to assign it", "6.5.2");
    return true;
}

// A target naming an element of mode in of a mode-view port (or a composite holding one).
bool view_mode_error(Analyzer& a, const NodeRef& at, ExprId target) {
    auto in = view_element_of_mode(a.db, target, Mode::In);
    if (!in) return false;
    diag_at_node(a, at, Rule::AssignmentTarget,
                 fmt::format("`{}` is a port of mode in: it can only be read", in->name),
                 "give it mode `out` or `inout` in the view to assign it", "6.5.2");
    return true;
}

// An external name is assigned as its class allows: a variable by `:=`, a signal by `<=`.
bool check_external_target(Analyzer& a, const NodeRef& at, ExprId target, bool is_variable) {
    ObjectClass cls = a.db.exprs[target].external_class();
    bool is_var = cls == ObjectClass::Variable || cls == ObjectClass::SharedVariable;
    if (is_variable ? is_var : cls == ObjectClass::Signal) return true;
    std::string name = external_name_display(a.db, target);
    std::optional<std::string> help;
    if (is_variable && cls == ObjectClass::Signal)
        help = fmt::format("assign a signal with `{} <= value;`", name);
    else if (!is_variable && is_var)
        help = fmt::format("assign a variable with `{} := value;`", name);
    diag_at_node(a, at, Rule::AssignmentTarget,
                 fmt::format("`{}` is {}, which cannot be the target of this assignment", name,
                             cls == ObjectClass::Constant ? "a constant"
                             : is_var                     ? "a variable"
                                                          : "a signal"),
                 std::move(help), section_of(is_variable));
    return false;
}

}  // namespace

bool is_foreign_to_subprogram(const Analyzer& a, DeclId decl) {
    const Db& db = a.db;
    SmallVec<RegionId, 4> subprograms;
    for (std::optional<RegionId> r = a.region; r; r = db.regions[*r].parent) {
        RegionKind k = db.regions[*r].kind;
        if (k == RegionKind::Process) return false;
        if (k == RegionKind::Subprogram) subprograms.push_back(*r);
    }
    if (subprograms.empty()) return false;
    const Decl& d = db.decls[decl];
    const ObjectData* o = d.get_if<ObjectData>();
    if (o && o->interface == InterfaceKind::Parameter)
        for (RegionId r : subprograms)
            if (d.region == r) return false;
    return true;
}

bool check_assignment_target(Analyzer& a, const NodeRef& at, ExprId target, bool is_variable) {
    const Db& db = a.db;
    const char* lrm = section_of(is_variable);
    if (!is_variable && view_mode_error(a, at, target)) return false;
    for (uint32_t steps = 0; steps <= db.exprs.node_count(); ++steps) {
        const AnalyzedExpr& e = db.exprs[target];
        switch (e.kind) {
        case K::Index:
        case K::Slice:
        case K::Field:
            target = e.prefix();
            continue;
        case K::Literal:
        case K::Call:
            diag_at_node(a, at, Rule::WrongKind,
                         "a literal or a function's value is not an object and cannot be assigned",
                         std::nullopt, lrm);
            return false;
        case K::Name:
            break;
        case K::External:
            return check_external_target(a, at, target, is_variable);
        default:
            return true;
        }
        DeclId d = e.decl();
        const Decl& decl = db.decls[d];
        std::string_view name = db.text(decl.name);
        if (db.implicit_guard_signals.count(d)) {
            diag_at_node(a, at, Rule::WrongKind,
                         "GUARD is the implicit signal of the guarded block: its guard expression "
                         "gives its value, and nothing assigns it",
                         std::nullopt, "11.2");
            return false;
        }
        if (const ObjectAliasData* oa = decl.get_if<ObjectAliasData>()) {
            target = oa->target;
            if (!is_variable && view_mode_error(a, at, target)) return false;
            continue;
        }
        const ObjectData* o = decl.get_if<ObjectData>();
        if (!o && decl.kind() != DeclKind::LoopParameter) {
            diag_at_node(a, at, Rule::WrongKind,
                         fmt::format("`{}` is not an object and cannot be assigned", name),
                         std::nullopt, lrm);
            return false;
        }
        ObjectClass cls = o ? o->cls : ObjectClass::Constant;
        auto refuse = [&](std::optional<std::string> help, const char* section) {
            diag_at_node(a, at, Rule::AssignmentTarget,
                         fmt::format("`{}` is {}, which cannot be the target of this assignment",
                                     name, class_word(db, d)),
                         std::move(help), section);
            return false;
        };
        if (is_variable) {
            if (cls == ObjectClass::Variable || cls == ObjectClass::SharedVariable)
                return !mode_error(a, at, d);
            if (cls == ObjectClass::Signal)
                return refuse(fmt::format("assign a signal with `{} <= value;`", name), "10.6.2.1");
            return refuse(std::nullopt, "10.6.2.1");
        }
        if (cls == ObjectClass::Signal) {
            if (mode_error(a, at, d)) return false;
            if (is_foreign_to_subprogram(a, d)) {
                diag_at_node(a, at, Rule::AssignmentTarget,
                             fmt::format("`{}` is not a signal parameter of this procedure, which "
                                         "is not declared in a process: it can assign only its own "
                                         "signal parameters (and those of a procedure it is in)",
                                         name),
                             fmt::format("pass `{}` as a signal parameter of mode out or inout, or "
                                         "declare the procedure in the process that calls it",
                                         name),
                             "10.5.2.2");
                return false;
            }
            return true;
        }
        if (cls == ObjectClass::Variable || cls == ObjectClass::SharedVariable)
            return refuse(fmt::format("assign a variable with `{} := value;`", name), "10.5.2.1");
        return refuse(std::nullopt, "10.5.2.1");
    }
    return true;
}

std::optional<ExprId> analyze_assignment_target(Analyzer& a, const NodeRef& target,
                                                bool is_variable) {
    if (target.kind() == NodeKind::Aggregate) {
        diag_at_node(a, target, Rule::Unsupported, "aggregate targets are not supported yet",
                     std::nullopt, "10.6.2.1");
        return std::nullopt;
    }
    if (target.kind() == NodeKind::ParenExpr) {
        diag_at_node(a, target, Rule::AssignmentTarget,
                     "a name in parentheses is not a target: a target is a name, or an aggregate "
                     "of names",
                     "write the name without parentheses; an aggregate of one element names its "
                     "choice, as `(0 => a)`",
                     "9.3.3.1");
        return std::nullopt;
    }
    auto e = analyze_expr(a, target, Expectation{});
    if (!e) return std::nullopt;
    if (a.db.exprs[*e].kind == AnalyzedExprKind::Convert) {
        diag_at_node(a, target, Rule::AssignmentTarget,
                     "a type conversion is not a name, so it cannot be a target",
                     "assign the name itself, converting the value instead",
                     section_of(is_variable));
        return std::nullopt;
    }
    if (!check_assignment_target(a, target, *e, is_variable)) return std::nullopt;
    return e;
}

std::optional<TargetPathKey> target_path_key(const Analyzer& a, ExprId name) {
    const Db& db = a.db;
    const AnalyzedExpr& e = db.exprs[name];
    switch (e.kind) {
    case K::Name:
        return TargetPathKey{e.decl(), {}};
    case K::Index: {
        auto key = target_path_key(a, e.prefix());
        if (!key) return std::nullopt;
        for (ExprId i : db.exprs.indexes(name)) {
            StaticValue v = eval_static(db, i);
            if (!v.is_int()) return std::nullopt;
            key->steps.push_back(v.as_int());
        }
        return key;
    }
    case K::Field: {
        auto key = target_path_key(a, e.prefix());
        if (!key) return std::nullopt;
        key->steps.push_back(~static_cast<int64_t>(e.field()));
        return key;
    }
    default:
        return std::nullopt;
    }
}

namespace {

// Whether a name is locally static: every index and explicit slice bound on its prefix chain.
bool locally_static_name(const Analyzer& a, ExprId v) {
    const ExprStore& store = a.db.exprs;
    for (uint32_t steps = 0; steps <= store.node_count(); ++steps) {
        const AnalyzedExpr& e = store[v];
        switch (e.kind) {
        case K::Field:
            v = e.prefix();
            continue;
        case K::Slice: {
            const AnalyzedRange& r = store[e.range()];
            if (r.kind == RangeKind::Explicit &&
                (expr_not_static(a, r.left(), true) || expr_not_static(a, r.right(), true)))
                return false;
            v = e.prefix();
            continue;
        }
        case K::Index:
            for (ExprId i : store.indexes(v))
                if (expr_not_static(a, i, true)) return false;
            v = e.prefix();
            continue;
        default:
            return true;
        }
    }
    return true;
}

}  // namespace

bool analyze_aggregate_target(Analyzer& a, const NodeRef& at, ExprId target, bool is_variable) {
    const Db& db = a.db;
    const AnalyzedExpr& agg = db.exprs[target];
    if (agg.kind != K::Aggregate) return true;
    TypeId base = base_type(db, agg.ty);
    std::optional<TypeId> element;
    if (const ArrayDef* arr = db.types[base].get_if<ArrayDef>()) element = base_type(db, arr->element);
    auto elements = db.exprs.elements(target);
    for (const AggregateElement& el : elements)
        for (const Choice& c : db.exprs.choices(el.choices))
            if (c.kind == ChoiceKind::Others) {
                diag_at_node(a, at, Rule::AssignmentTarget,
                             "an aggregate target has no `others` choice: each element names its "
                             "own target",
                             "name each element's index, or assign the rest separately",
                             section_of(is_variable));
                return false;
            }
    // A range choice names a slice: its value is an array, not one element.
    for (const AggregateElement& el : elements)
        for (const Choice& c : db.exprs.choices(el.choices))
            if (c.kind == ChoiceKind::Range && element && db.exprs[el.value].ty.valid() &&
                base_type(db, db.exprs[el.value].ty) == *element) {
                diag_at_node(a, at, Rule::AssignmentTarget,
                             "a range choice in an aggregate target names a slice, so its "
                             "element is an array name, not a single element",
                             "give each element its own index choice", section_of(is_variable));
                return false;
            }
    std::vector<TargetPathKey> keys;
    for (const AggregateElement& el : elements) {
        const AnalyzedExpr& v = db.exprs[el.value];
        if (v.kind == K::Aggregate) continue;
        if (a.version < VhdlVersion::Vhdl2008 && element &&
            (!v.ty.valid() || base_type(db, v.ty) != *element)) {
            diag_at_node(a, at, Rule::AssignmentTarget,
                         "before VHDL-2008 each element of an aggregate target is of the element "
                         "type, not a slice",
                         std::nullopt, "10.6.2.1");
            return false;
        }
        if (!locally_static_name(a, el.value)) {
            diag_at_node(a, at, Rule::AssignmentTarget,
                         "each element of an aggregate target is a locally static name",
                         std::nullopt, "10.6.2.1");
            return false;
        }
        if (auto key = target_path_key(a, el.value)) {
            for (const TargetPathKey& k : keys)
                if (k == *key) {
                    diag_at_node(a, at, Rule::AssignmentTarget,
                                 "an aggregate target names the same object more than once",
                                 std::nullopt, "10.6.2.1");
                    return false;
                }
            keys.push_back(std::move(*key));
        }
    }
    for (const AggregateElement& el : elements) {
        const AnalyzedExpr& v = db.exprs[el.value];
        switch (v.kind) {
        case K::Name:
        case K::Index:
        case K::Slice:
        case K::Field:
            if (!check_assignment_target(a, at, el.value, is_variable)) return false;
            break;
        case K::Aggregate:
            if (!analyze_aggregate_target(a, at, el.value, is_variable)) return false;
            break;
        default:
            diag_at_node(a, at, Rule::AssignmentTarget,
                         "each element of an aggregate target must be a name", std::nullopt,
                         "10.6.2.1");
            return false;
        }
    }
    return true;
}

void check_value_length(Analyzer& a, const NodeRef& at, TypeId target_type, ExprId value,
                        const char* lrm) {
    const Db& db = a.db;
    if (!target_type.valid()) return;
    const ArrayDef* arr = db.types[base_type(db, target_type)].get_if<ArrayDef>();
    if (!arr || arr->indexes.size() != 1) return;
    const Constraint* c = first_index_constraint(db, target_type);
    if (!c || c->indexes.empty() || !c->indexes[0]) return;
    auto bounds = static_range_values(db, *c->indexes[0]);
    if (!bounds || !bounds->first.is_int() || !bounds->second.is_int()) return;
    int64_t low = bounds->first.as_int(), high = bounds->second.as_int();
    if (static_direction(db, *c->indexes[0]).value_or(false)) std::swap(low, high);
    uint64_t n = static_range_length(low, high);
    auto len = static_array_length(a, value);
    if (!len || *len == n) return;
    diag_at_node(a, at, Rule::TypeMismatch,
                 fmt::format("a value of {} element{} for a subtype of {}", *len, *len == 1 ? "" : "s", n),
                 std::nullopt, lrm);
}

std::optional<Waveform> analyze_waveform(Analyzer& a, const NodeRef& waveform,
                                         TypeId target_type) {
    Waveform out;
    if (has_own_token(waveform, TokenKind::KwUnaffected)) return out;
    std::optional<TypeId> time = a.db.standard_types.time;
    for (NodeRef element : waveform.children()) {
        if (element.kind() != NodeKind::WaveformElement) continue;
        WaveformElement w;
        for (const auto& [lead, child] : children_with_leading_token(element)) {
            if (lead != 255 && static_cast<TokenKind>(lead) == TokenKind::KwAfter) {
                auto d = analyze_expr(a, child, Expectation{time});
                if (!d) continue;
                TypeId dt = a.db.exprs[*d].ty;
                if (time && dt.valid() && base_type(a.db, dt) != base_type(a.db, *time))
                    diag_at_node(a, child, Rule::TypeMismatch,
                                 fmt::format("a delay must be of type TIME, not {}",
                                             type_display_name(a.db, dt)),
                                 std::nullopt, "10.5.2.1");
                w.after = *d;
                continue;
            }
            Span cs = node_span(child.tree(), child.index());
            if (ascii_lower(child.text().substr(cs.start, cs.end - cs.start)) == "null") {
                w.value.reset();
                continue;
            }
            auto v = analyze_expr(a, child, Expectation{target_type});
            if (!v) return std::nullopt;
            check_value_length(a, child, target_type, *v);
            w.value = *v;
        }
        out.push_back(w);
    }
    return out;
}

void analyze_null_waveform(Analyzer& a, const NodeRef& at, ExprId target,
                           std::span<const WaveformElement> elements) {
    bool has_null = false;
    for (const WaveformElement& w : elements)
        if (!w.value) has_null = true;
    if (!has_null) return;
    auto d = expr_named_decl(a.db, target);
    if (!d) return;
    // An alias of a signal is judged by the signal it names.
    if (auto aliased = expr_alias_decl(a, target)) d = aliased;
    const ObjectData* o = a.db.decls[*d].get_if<ObjectData>();
    if (o && o->interface == InterfaceKind::Parameter) return;
    if (a.db.guarded_signals.count(*d)) return;
    diag_at_node(a, at, Rule::WrongKind,
                 fmt::format("`null` turns off a driver of a guarded signal, and `{}` is not one "
                             "(no `bus` or `register`)",
                             a.db.text(a.db.decls[*d].name)),
                 std::nullopt, "10.5.2.2");
}

}  // namespace vexa::sema
