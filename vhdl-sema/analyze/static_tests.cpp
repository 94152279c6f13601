#include "vhdl-sema/analyze/static_tests.h"

#include <limits>

#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

using K = AnalyzedExprKind;

bool is_signal_attribute(AttrKind k) {
    switch (k) {
    case AttrKind::Event:
    case AttrKind::Active:
    case AttrKind::LastValue:
    case AttrKind::LastEvent:
    case AttrKind::LastActive:
    case AttrKind::Stable:
    case AttrKind::Quiet:
    case AttrKind::Transaction:
    case AttrKind::Delayed:
    case AttrKind::Driving:
    case AttrKind::DrivingValue:
        return true;
    default:
        return false;
    }
}

// Whether a function is declared directly in one of the IEEE packages whose functions count as
// locally static when their arguments are.
bool in_static_ieee_package(const Db& db, DeclId callee) {
    RegionId region = db.decls[callee].region;
    if (db.regions[region].kind != RegionKind::Package) return false;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const DesignLibrary& lib = db.libraries[LibraryId(i)];
        if (db.text(lib.name) != "ieee") continue;
        for (const auto& [name, unit] : lib.units) {
            const PackageData* p = db.decls[unit].get_if<PackageData>();
            if (!p || p->region != region) continue;
            std::string_view n = db.text(name);
            return n == "numeric_bit" || n == "numeric_std" || n == "numeric_bit_unsigned" ||
                   n == "numeric_std_unsigned" || n == "std_logic_1164";
        }
    }
    return false;
}

void push_range_bounds(const ExprStore& store, RangeId r, SmallVec<ExprId, 32>& work);

// The bounds of the range and index constraints along a subtype's chain.
void push_subtype_bounds(const Db& db, TypeId t, SmallVec<ExprId, 32>& work) {
    for (uint32_t steps = 0; steps < 64; ++steps) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) return;
        if (s->constraint.kind == ConstraintKind::Range) {
            push_range_bounds(db.exprs, s->constraint.range, work);
        } else if (s->constraint.kind == ConstraintKind::Index) {
            for (const auto& r : s->constraint.indexes)
                if (r) push_range_bounds(db.exprs, *r, work);
        }
        t = s->parent;
    }
}

// True when the name itself makes the expression not static.
bool name_not_static(const Db& db, const AnalyzedExpr& e, bool locally, SmallVec<ExprId, 32>& work) {
    const Decl& d = db.decls[e.decl()];
    if (const ObjectData* o = d.get_if<ObjectData>()) {
        if (o->cls == ObjectClass::Signal || o->cls == ObjectClass::Variable ||
            o->cls == ObjectClass::SharedVariable)
            return true;
        if (o->interface == InterfaceKind::Generic) return locally;
        if (!locally || o->cls != ObjectClass::Constant) return false;
        if (db.deferred_constants.count(e.decl())) return true;
        // A locally static constant has a locally static value and subtype.
        if (o->interface == InterfaceKind::None) {
            if (o->default_value) work.push_back(*o->default_value);
            push_subtype_bounds(db, o->type, work);
        }
        return false;
    }
    if (d.kind() == DeclKind::LoopParameter)
        return locally || db.regions[d.region].kind == RegionKind::Loop;
    if (const ObjectAliasData* oa = d.get_if<ObjectAliasData>()) {
        // An alias is as static as the name it stands for.
        work.push_back(oa->target);
        return false;
    }
    return false;
}

void push_range_bounds(const ExprStore& store, RangeId r, SmallVec<ExprId, 32>& work) {
    for_each_operand(store, r, [&](Operand op) { work.push_back(op.expr()); });
}

bool is_array_bound_attribute(AttrKind k) {
    return k == AttrKind::Left || k == AttrKind::Right || k == AttrKind::High ||
           k == AttrKind::Low || k == AttrKind::Length || k == AttrKind::Ascending;
}

// An array attribute of an object reads the object's subtype, not its value: an element or
// an indexed element of a signal has the static subtype of its declaration, while a slice's
// subtype is as static as its bounds.
void push_prefix_subtype_bounds(const ExprStore& store, ExprId prefix,
                                SmallVec<ExprId, 32>& work) {
    for (uint32_t steps = 0; steps <= store.node_count(); ++steps) {
        const AnalyzedExpr& e = store[prefix];
        if (e.kind == K::Name) return;
        if (e.kind == K::Field || e.kind == K::Index) {
            prefix = e.prefix();
            continue;
        }
        if (e.kind == K::Slice) {
            push_range_bounds(store, e.range(), work);
            prefix = e.prefix();
            continue;
        }
        work.push_back(prefix);
        return;
    }
}

}  // namespace

bool expr_not_static(const Analyzer& a, ExprId root, bool locally) {
    const Db& db = a.db;
    const ExprStore& store = db.exprs;
    SmallVec<ExprId, 32> work;
    work.push_back(root);
    while (!work.empty()) {
        ExprId id = work.back();
        work.pop_back();
        if (!id.valid()) continue;
        const AnalyzedExpr& e = store[id];
        switch (e.kind) {
        case K::Literal:
            if (locally && e.literal_kind() == LiteralKind::Physical &&
                db.standard_types.time &&
                base_type(db, e.ty) == base_type(db, *db.standard_types.time))
                return true;
            break;
        case K::Name:
            if (name_not_static(db, e, locally, work)) return true;
            break;
        case K::Call: {
            const SubprogramData* s = db.decls[e.callee()].get_if<SubprogramData>();
            if (s) {
                if (s->purity == Purity::Impure) return true;
                if (locally && !s->is_predefined() && !in_static_ieee_package(db, e.callee()))
                    return true;
            }
            for (ExprId arg : store.args(id))
                if (arg.valid()) work.push_back(arg);
            break;
        }
        case K::Index:
            work.push_back(e.prefix());
            for (ExprId i : store.indexes(id)) work.push_back(i);
            break;
        case K::Slice:
            work.push_back(e.prefix());
            push_range_bounds(store, e.range(), work);
            break;
        case K::Field:
        case K::Deref:
            work.push_back(e.prefix());
            break;
        case K::Qualified:
        case K::Convert:
            work.push_back(e.operand());
            break;
        case K::Aggregate:
            for (const AggregateElement& el : store.elements(id)) work.push_back(el.value);
            break;
        case K::Attr: {
            AttrKind k = e.attr();
            if (locally && (k == AttrKind::InstanceName || k == AttrKind::PathName)) return true;
            AttrPrefix p = e.attr_prefix();
            if (p.kind == AttrPrefixKind::Value) {
                if (is_signal_attribute(k)) return true;
                if (is_array_bound_attribute(k)) push_prefix_subtype_bounds(store, p.value(), work);
                else if (store[p.value()].kind != K::Name) work.push_back(p.value());
            }
            if (auto arg = e.attr_arg()) work.push_back(*arg);
            break;
        }
        case K::Conditional:
            for (const ConditionalArm& arm : store.arms(id)) {
                work.push_back(arm.condition);
                work.push_back(arm.value);
            }
            work.push_back(e.otherwise());
            break;
        case K::External:
            // Only an external constant is static, and only globally.
            if (locally || e.external_class() != ObjectClass::Constant) return true;
            for (ExprId i : store.indexes(id)) work.push_back(i);
            break;
        case K::Allocator:
        case K::ParamConversion:
        case K::FormalValue:
            break;
        }
    }
    return false;
}

std::optional<DeclId> expr_alias_decl(const Analyzer& a, ExprId expr) {
    const Db& db = a.db;
    for (uint32_t steps = 0; steps <= db.exprs.node_count(); ++steps) {
        const AnalyzedExpr& e = db.exprs[expr];
        switch (e.kind) {
        case K::Slice:
        case K::Field:
        case K::Index:
            expr = e.prefix();
            continue;
        case K::Name:
            if (const ObjectAliasData* oa = db.decls[e.decl()].get_if<ObjectAliasData>()) {
                expr = oa->target;
                continue;
            }
            return e.decl();
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool is_fully_constrained(const Db& db, TypeId t) {
    // Iterative over array element types; records recurse once per element level.
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        if (const SubtypeDef* s = db.types[t].get_if<SubtypeDef>())
            if (s->constraint.kind == ConstraintKind::Record) return true;
        TypeId b = base_type(db, t);
        const TypeDef& def = db.types[b];
        if (const RecordDef* rec = def.get_if<RecordDef>()) {
            for (const RecordElement& el : rec->elements)
                if (!is_fully_constrained(db, el.type)) return false;
            return true;
        }
        const ArrayDef* arr = def.get_if<ArrayDef>();
        if (!arr) return true;
        // An `open` index range keeps the parent's: the ranges come from the one constraint
        // of the chain that gives them all.
        bool indexes_known = false;
        bool element_constrained = false;
        for (TypeId u = t;;) {
            const SubtypeDef* s = db.types[u].get_if<SubtypeDef>();
            if (!s) break;
            if (s->constraint.kind == ConstraintKind::Index) {
                const auto& rs = s->constraint.indexes;
                if (!rs.empty() && std::all_of(rs.begin(), rs.end(),
                                               [](const auto& r) { return r.has_value(); }))
                    indexes_known = true;
                if (s->constraint.element) element_constrained = true;
            }
            u = s->parent;
        }
        if (!indexes_known) return false;
        if (element_constrained) return true;
        t = arr->element;
    }
    return false;
}

bool aggregate_has_others(const Db& db, ExprId expr, uint32_t depth) {
    if (depth == 0 || db.exprs[expr].kind != K::Aggregate) return false;
    for (const AggregateElement& el : db.exprs.elements(expr)) {
        for (const Choice& c : db.exprs.choices(el.choices))
            if (c.kind == ChoiceKind::Others) return true;
        if (aggregate_has_others(db, el.value, depth - 1)) return true;
    }
    return false;
}

bool expr_aggregate_has_others(const Db& db, ExprId expr, TypeId t) {
    const ArrayDef* arr = db.types[base_type(db, t)].get_if<ArrayDef>();
    if (!arr) return false;
    for (TypeId u = t;;) {
        const SubtypeDef* s = db.types[u].get_if<SubtypeDef>();
        if (!s) break;
        if (s->constraint.kind == ConstraintKind::Index) {
            bool open = false;
            for (const auto& r : s->constraint.indexes)
                if (!r) open = true;
            if (!open) return false;
            break;
        }
        u = s->parent;
    }
    return aggregate_has_others(db, expr, arr->indexes.size());
}

namespace {

// (low, high) of a range written with two static integer bounds or given by a scalar type.
std::optional<std::pair<int64_t, int64_t>> static_int_bounds(const Db& db, RangeId r) {
    const AnalyzedRange& range = db.exprs[r];
    if (range.kind == RangeKind::Explicit) {
        StaticValue l = eval_static(db, range.left()), h = eval_static(db, range.right());
        if (!l.is_int() || !h.is_int()) return std::nullopt;
        if (range.descending()) return std::pair{h.as_int(), l.as_int()};
        return std::pair{l.as_int(), h.as_int()};
    }
    if (range.kind == RangeKind::TypeRange && base_kind(db, range.type_mark()) != TypeKind::Array) {
        auto tr = sema_type_range(db, range.type_mark());
        if (!tr || !tr->first.is_int() || !tr->second.is_int()) return std::nullopt;
        return std::pair{tr->first.as_int(), tr->second.as_int()};
    }
    return std::nullopt;
}

std::optional<uint64_t> subtype_length(const Db& db, TypeId t) {
    const Constraint* c = first_index_constraint(db, t);
    if (!c || c->indexes.empty() || !c->indexes[0]) return std::nullopt;
    auto b = static_int_bounds(db, *c->indexes[0]);
    if (!b) return std::nullopt;
    return static_range_length(b->first, b->second);
}

}  // namespace

uint64_t static_range_length(int64_t low, int64_t high) {
    if (high < low) return 0;
    uint64_t diff = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    return diff == std::numeric_limits<uint64_t>::max() ? diff : diff + 1;
}

std::optional<uint64_t> static_array_length(const Analyzer& a, ExprId expr) {
    const Db& db = a.db;
    const AnalyzedExpr& e = db.exprs[expr];
    if (!e.ty.valid()) return std::nullopt;
    const ArrayDef* arr = db.types[base_type(db, e.ty)].get_if<ArrayDef>();
    if (!arr || arr->indexes.size() != 1) return std::nullopt;
    switch (e.kind) {
    case K::Literal: {
        LiteralValue v = db.exprs.literal(expr);
        if (v.kind != LiteralKind::String) return std::nullopt;
        return v.string.size();
    }
    case K::Aggregate: {
        TypeId element = base_type(db, arr->element);
        uint64_t n = 0;
        for (const AggregateElement& el : db.exprs.elements(expr)) {
            if (el.choices.count > 0) return std::nullopt;
            TypeId vt = db.exprs[el.value].ty;
            if (!vt.valid() || base_type(db, vt) != element) return std::nullopt;
            ++n;
        }
        return n;
    }
    case K::Slice: {
        std::optional<bool> dir = static_direction(db, e.range());
        const AnalyzedExpr& prefix = db.exprs[e.prefix()];
        if (dir && prefix.ty.valid()) {
            const Constraint* c = first_index_constraint(db, prefix.ty);
            if (c && !c->indexes.empty() && c->indexes[0]) {
                std::optional<bool> pdir = static_direction(db, *c->indexes[0]);
                if (pdir && *pdir != *dir) return 0;
            }
        }
        return subtype_length(db, e.ty);
    }
    case K::Name:
    case K::Call:
    case K::Field:
        return subtype_length(db, e.ty);
    default:
        return std::nullopt;
    }
}

}  // namespace vexa::sema
