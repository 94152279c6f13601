#include "vhdl-sema/static_eval.h"

#include <cmath>
#include <limits>

#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

StaticValue StaticValue::of_real(double v) {
    if (!std::isfinite(v)) return none();
    return {StaticTag::Real, std::bit_cast<uint64_t>(v)};
}

int64_t StaticValue::as_int() const {
    VEXA_CHECK(tag == StaticTag::Int, "static value is not an integer");
    return static_cast<int64_t>(payload);
}

double StaticValue::as_real() const {
    VEXA_CHECK(tag == StaticTag::Real, "static value is not a real");
    return std::bit_cast<double>(payload);
}

double StaticValue::to_real() const {
    return tag == StaticTag::Int ? static_cast<double>(as_int()) : as_real();
}

namespace {

using V = StaticValue;

enum class Direction : uint8_t { To = 0, Downto = 1, Unknown = 2 };

V eval(const Db& db, ExprId id, DepthBudget& budget);
std::optional<StaticRange> type_range(const Db& db, TypeId t, DepthBudget& budget);
std::optional<StaticRange> range_values(const Db& db, RangeId r, DepthBudget& budget);
Direction type_direction(const Db& db, TypeId t, DepthBudget& budget);

Direction flip(Direction d, bool reverse) {
    if (!reverse || d == Direction::Unknown) return d;
    return d == Direction::To ? Direction::Downto : Direction::To;
}

// The index range of dimension `dim` of a constrained array subtype, found on its subtype chain
// (subtypes without a constraint of their own keep their parent's).
std::optional<RangeId> index_range(const Db& db, TypeId t, uint32_t dim) {
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) return std::nullopt;
        if (s->constraint.kind == ConstraintKind::Index) {
            const auto& indexes = s->constraint.indexes;
            if (dim >= indexes.size() || !indexes[dim]) return std::nullopt;
            return *indexes[dim];
        }
        if (s->constraint.kind != ConstraintKind::None) return std::nullopt;
        t = s->parent;
    }
    return std::nullopt;
}

// The subtype of an object name (an object or alias, or an element or field of one); none for
// other values, whose subtype need not be that of an object.
std::optional<TypeId> object_name_subtype(const Db& db, ExprId id) {
    const AnalyzedExpr& e = db.exprs[id];
    switch (e.kind) {
        case AnalyzedExprKind::Name: {
            const Decl& d = db.decls[e.decl()];
            if (!d.get_if<ObjectData>() && !d.get_if<ObjectAliasData>()) return std::nullopt;
            break;
        }
        case AnalyzedExprKind::Field:
        case AnalyzedExprKind::Index:
            if (!object_name_subtype(db, e.prefix())) return std::nullopt;
            break;
        default:
            return std::nullopt;
    }
    if (!e.ty.valid()) return std::nullopt;
    return e.ty;
}

// The index range that an array attribute range (`o'range`, `T'range`) stands for.
std::optional<RangeId> attribute_index_range(const Db& db, const AnalyzedRange& r) {
    if (r.kind == RangeKind::TypeRange) return index_range(db, r.type_mark(), r.dimension());
    if (r.kind != RangeKind::ArrayAttribute) return std::nullopt;
    std::optional<TypeId> t = object_name_subtype(db, r.array_prefix());
    if (!t) return std::nullopt;
    return index_range(db, *t, r.dimension());
}

Direction range_direction(const Db& db, RangeId id, DepthBudget& budget) {
    DepthGuard guard(budget);
    if (!guard) return Direction::Unknown;
    const AnalyzedRange& r = db.exprs[id];
    switch (r.kind) {
        case RangeKind::Explicit:
            return r.descending() ? Direction::Downto : Direction::To;
        case RangeKind::TypeRange:
        case RangeKind::ArrayAttribute:
            if (r.kind == RangeKind::ArrayAttribute ||
                base_kind(db, r.type_mark()) == TypeKind::Array) {
                std::optional<RangeId> index = attribute_index_range(db, r);
                if (!index) return Direction::Unknown;
                return flip(range_direction(db, *index, budget), r.reverse());
            }
            return flip(type_direction(db, r.type_mark(), budget), r.reverse());
        default:
            return Direction::Unknown;
    }
}

// The direction of a scalar type's range: that of the first range constraint up the subtype
// chain; a base type is ascending.
Direction type_direction(const Db& db, TypeId t, DepthBudget& budget) {
    DepthGuard guard(budget);
    if (!guard) return Direction::Unknown;
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) return Direction::To;
        if (s->constraint.kind == ConstraintKind::Range)
            return range_direction(db, s->constraint.range, budget);
        t = s->parent;
    }
    return Direction::Unknown;
}

// Nearest integer, halves away from zero; none for NaN and values outside 64 bits.
V round_to_int(double x) {
    if (std::isnan(x)) return V::none();
    double r = std::round(x);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return V::none();
    return V::of_int(static_cast<int64_t>(r));
}

V int_power(int64_t base, int64_t exponent) {
    if (exponent < 0 || exponent > int64_t(UINT32_MAX)) return V::none();
    int64_t result = 1;
    while (exponent > 0) {
        if (exponent & 1) {
            if (__builtin_mul_overflow(result, base, &result)) return V::none();
        }
        exponent >>= 1;
        if (exponent > 0 && __builtin_mul_overflow(base, base, &base)) return V::none();
    }
    return V::of_int(result);
}

V binary(PredefOp op, V a, V b) {
    bool ints = a.is_int() && b.is_int();
    switch (op) {
        case PredefOp::Add:
        case PredefOp::Sub:
        case PredefOp::Mul: {
            if (!ints) {
                double x = a.to_real(), y = b.to_real();
                return V::of_real(op == PredefOp::Add   ? x + y
                                  : op == PredefOp::Sub ? x - y
                                                        : x * y);
            }
            int64_t x = a.as_int(), y = b.as_int(), r = 0;
            bool overflow = op == PredefOp::Add   ? __builtin_add_overflow(x, y, &r)
                            : op == PredefOp::Sub ? __builtin_sub_overflow(x, y, &r)
                                                  : __builtin_mul_overflow(x, y, &r);
            return overflow ? V::none() : V::of_int(r);
        }
        case PredefOp::Div: {
            if (!ints) return V::of_real(a.to_real() / b.to_real());
            int64_t x = a.as_int(), y = b.as_int();
            if (y == 0) return V::none();
            if (x == std::numeric_limits<int64_t>::min() && y == -1) return V::none();
            return V::of_int(x / y);
        }
        case PredefOp::Mod:
        case PredefOp::Rem: {
            if (!ints) return V::none();
            int64_t x = a.as_int(), y = b.as_int();
            if (y == 0) return V::none();
            if (x == std::numeric_limits<int64_t>::min() && y == -1) return V::none();
            int64_t r = x % y;
            if (op == PredefOp::Mod && r != 0 && ((r < 0) != (y < 0))) r += y;
            return V::of_int(r);
        }
        case PredefOp::Pow: {
            if (!b.is_int()) return V::none();
            int64_t e = b.as_int();
            if (a.is_real()) {
                if (e < std::numeric_limits<int32_t>::min() ||
                    e > std::numeric_limits<int32_t>::max())
                    return V::none();
                return V::of_real(std::pow(a.as_real(), static_cast<int>(e)));
            }
            return int_power(a.as_int(), e);
        }
        case PredefOp::Eq:
        case PredefOp::Ne:
        case PredefOp::Lt:
        case PredefOp::Le:
        case PredefOp::Gt:
        case PredefOp::Ge: {
            int cmp = 0;
            if (ints) {
                int64_t x = a.as_int(), y = b.as_int();
                cmp = x < y ? -1 : x > y ? 1 : 0;
            } else {
                double x = a.to_real(), y = b.to_real();
                if (std::isnan(x) || std::isnan(y)) return V::none();
                cmp = x < y ? -1 : x > y ? 1 : 0;
            }
            bool r = false;
            switch (op) {
                case PredefOp::Eq:
                    r = cmp == 0;
                    break;
                case PredefOp::Ne:
                    r = cmp != 0;
                    break;
                case PredefOp::Lt:
                    r = cmp < 0;
                    break;
                case PredefOp::Le:
                    r = cmp <= 0;
                    break;
                case PredefOp::Gt:
                    r = cmp > 0;
                    break;
                default:
                    r = cmp >= 0;
                    break;
            }
            return V::of_int(r ? 1 : 0);
        }
        default:
            return V::none();
    }
}

V unary(PredefOp op, V a) {
    switch (op) {
        case PredefOp::Pos:
            return a;
        case PredefOp::Neg:
        case PredefOp::Abs:
            if (a.is_real())
                return V::of_real(op == PredefOp::Neg ? -a.as_real() : std::fabs(a.as_real()));
            if (a.as_int() == std::numeric_limits<int64_t>::min()) return V::none();
            if (op == PredefOp::Neg) return V::of_int(-a.as_int());
            return V::of_int(a.as_int() < 0 ? -a.as_int() : a.as_int());
        default:
            return V::none();
    }
}

bool is_folded_unary(PredefOp op) {
    return op == PredefOp::Neg || op == PredefOp::Pos || op == PredefOp::Abs;
}
bool is_folded_binary(PredefOp op) {
    switch (op) {
        case PredefOp::Eq:
        case PredefOp::Ne:
        case PredefOp::Lt:
        case PredefOp::Le:
        case PredefOp::Gt:
        case PredefOp::Ge:
        case PredefOp::Add:
        case PredefOp::Sub:
        case PredefOp::Mul:
        case PredefOp::Div:
        case PredefOp::Mod:
        case PredefOp::Rem:
        case PredefOp::Pow:
            return true;
        default:
            return false;
    }
}

V eval_call(const Db& db, const AnalyzedExpr& e, ExprId id, DepthBudget& budget) {
    const SubprogramData* callee = db.decls[e.callee()].get_if<SubprogramData>();
    if (!callee || !callee->is_predefined() || e.object()) return V::none();
    PredefOp op = callee->body.op;
    std::span<const ExprId> args = db.exprs.args(id);
    size_t arity = is_folded_unary(op) ? 1 : is_folded_binary(op) ? 2 : 0;
    if (arity == 0 || args.size() != arity) return V::none();
    V values[2];
    for (size_t i = 0; i < arity; ++i) {
        if (!args[i].valid()) return V::none();
        values[i] = eval(db, args[i], budget);
        if (!values[i].is_static()) return V::none();
    }
    return fold_predefined(op, {values, arity});
}

V convert(const Db& db, TypeId target, V v) {
    if (!v.is_static()) return v;
    if (is_integer_class_type(db, target)) return v.is_int() ? v : round_to_int(v.as_real());
    if (is_floating_class_type(db, target)) return V::of_real(v.to_real());
    return v;
}

// 'LEFT, 'RIGHT, 'HIGH, 'LOW, 'LENGTH and 'ASCENDING of an array subtype whose index range is
// static.
V eval_array_attr(const Db& db, const AnalyzedExpr& e, TypeId t, DepthBudget& budget) {
    uint32_t dim = 0;
    if (std::optional<ExprId> arg = e.attr_arg()) {
        V n = eval(db, *arg, budget);
        if (!n.is_int() || n.as_int() < 1 || n.as_int() > 64) return V::none();
        dim = static_cast<uint32_t>(n.as_int() - 1);
    }
    std::optional<RangeId> index = index_range(db, t, dim);
    if (!index) return V::none();
    std::optional<StaticRange> r = range_values(db, *index, budget);
    Direction d = range_direction(db, *index, budget);
    if (!r || !r->first.is_int() || !r->second.is_int() || d == Direction::Unknown)
        return V::none();
    bool to = d == Direction::To;
    int64_t left = r->first.as_int(), right = r->second.as_int();
    switch (e.attr()) {
        case AttrKind::Left:
            return r->first;
        case AttrKind::Right:
            return r->second;
        case AttrKind::High:
            return to ? r->second : r->first;
        case AttrKind::Low:
            return to ? r->first : r->second;
        case AttrKind::Ascending:
            return V::of_int(to ? 1 : 0);
        case AttrKind::Length: {
            int64_t span = 0;
            if (__builtin_sub_overflow(to ? right : left, to ? left : right, &span) ||
                __builtin_add_overflow(span, 1, &span))
                return V::none();
            return V::of_int(std::max<int64_t>(span, 0));
        }
        default:
            return V::none();
    }
}

bool is_array_value_attr(AttrKind k) {
    return k == AttrKind::Left || k == AttrKind::Right || k == AttrKind::High ||
           k == AttrKind::Low || k == AttrKind::Length || k == AttrKind::Ascending;
}

V eval_attr(const Db& db, const AnalyzedExpr& e, DepthBudget& budget) {
    AttrPrefix prefix = e.attr_prefix();
    if (is_array_value_attr(e.attr())) {
        std::optional<TypeId> t;
        if (prefix.kind == AttrPrefixKind::Type)
            t = prefix.type();
        else if (prefix.kind == AttrPrefixKind::Value)
            t = object_name_subtype(db, prefix.value());
        if (t && base_kind(db, *t) == TypeKind::Array) return eval_array_attr(db, e, *t, budget);
    }
    if (prefix.kind != AttrPrefixKind::Type) return V::none();
    TypeId t = prefix.type();
    std::optional<ExprId> arg = e.attr_arg();
    switch (e.attr()) {
        case AttrKind::Pos:
        case AttrKind::Val:
        case AttrKind::Succ:
        case AttrKind::Pred: {
            if (!arg) return V::none();
            TypeId b = base_type(db, t);
            TypeKind k = db.types[b].kind();
            GenericTypeClass c = generic_type_class(db, b);
            bool discrete = k == TypeKind::Enumeration || k == TypeKind::Integer ||
                            k == TypeKind::UniversalInteger ||
                            (k == TypeKind::Generic &&
                             (c == GenericTypeClass::Discrete || c == GenericTypeClass::Integer));
            if (!discrete) return V::none();
            V v = eval(db, *arg, budget);
            if (!v.is_int()) return V::none();
            int64_t x = v.as_int(), r = x;
            if (e.attr() == AttrKind::Succ && __builtin_add_overflow(x, 1, &r)) return V::none();
            if (e.attr() == AttrKind::Pred && __builtin_sub_overflow(x, 1, &r)) return V::none();
            return V::of_int(r);
        }
        case AttrKind::Left:
        case AttrKind::Right:
        case AttrKind::High:
        case AttrKind::Low: {
            if (arg) return V::none();
            std::optional<StaticRange> r = type_range(db, t, budget);
            if (!r) return V::none();
            if (e.attr() == AttrKind::Low) return r->first;
            if (e.attr() == AttrKind::High) return r->second;
            Direction d = type_direction(db, t, budget);
            if (d == Direction::Unknown) return V::none();
            bool left = e.attr() == AttrKind::Left;
            return (left == (d == Direction::To)) ? r->first : r->second;
        }
        default:
            return V::none();
    }
}

V eval(const Db& db, ExprId id, DepthBudget& budget) {
    DepthGuard guard(budget);
    if (!guard) return V::none();
    // Names of constants and aliases are followed in a loop.
    for (uint32_t steps = 0;; ++steps) {
        const AnalyzedExpr& e = db.exprs[id];
        if (e.kind != AnalyzedExprKind::Name) break;
        if (steps > db.decls.size()) return V::none();
        const Decl& d = db.decls[e.decl()];
        if (const ObjectData* obj = d.get_if<ObjectData>()) {
            if (obj->cls != ObjectClass::Constant || obj->interface != InterfaceKind::None ||
                !obj->default_value)
                return V::none();
            if (const V* known = db.constant_values.get(e.decl())) return *known;
            id = *obj->default_value;
        } else if (const ObjectAliasData* alias = d.get_if<ObjectAliasData>()) {
            id = alias->target;
        } else if (const EnumerationLiteralData* lit = d.get_if<EnumerationLiteralData>()) {
            return V::of_int(lit->position);
        } else {
            return V::none();
        }
    }

    const AnalyzedExpr& e = db.exprs[id];
    switch (e.kind) {
        case AnalyzedExprKind::Literal: {
            LiteralValue lit = db.exprs.literal(id);
            switch (lit.kind) {
                case LiteralKind::Integer:
                case LiteralKind::Physical:
                    return V::of_int(lit.integer);
                case LiteralKind::Real:
                    return V::of_real(lit.real);
                case LiteralKind::Enum:
                    return V::of_int(lit.position);
                default:
                    return V::none();
            }
        }
        case AnalyzedExprKind::Call:
            return eval_call(db, e, id, budget);
        case AnalyzedExprKind::Qualified:
        case AnalyzedExprKind::Convert:
            return convert(db, e.ty, eval(db, e.operand(), budget));
        case AnalyzedExprKind::Attr:
            return eval_attr(db, e, budget);
        default:
            return V::none();
    }
}

std::optional<StaticRange> type_range(const Db& db, TypeId t, DepthBudget& budget) {
    DepthGuard guard(budget);
    if (!guard) return std::nullopt;
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const TypeDef& def = db.types[t];
        switch (def.kind()) {
            case TypeKind::Enumeration: {
                auto n = static_cast<int64_t>(def.as<EnumerationDef>().literals.size());
                return StaticRange{V::of_int(0), V::of_int(n - 1)};
            }
            case TypeKind::Integer: {
                const IntegerDef& i = def.as<IntegerDef>();
                return StaticRange{V::of_int(i.low), V::of_int(i.high)};
            }
            case TypeKind::Physical: {
                const PhysicalDef& p = def.as<PhysicalDef>();
                return StaticRange{V::of_int(p.low), V::of_int(p.high)};
            }
            case TypeKind::Floating: {
                const FloatingDef& f = def.as<FloatingDef>();
                V lo = V::of_real(f.low), hi = V::of_real(f.high);
                if (!lo.is_static() || !hi.is_static()) return std::nullopt;
                return StaticRange{lo, hi};
            }
            case TypeKind::Subtype: {
                const SubtypeDef& s = def.as<SubtypeDef>();
                if (s.constraint.kind != ConstraintKind::Range) {
                    t = s.parent;
                    continue;
                }
                const AnalyzedRange& r = db.exprs[s.constraint.range];
                if (r.kind != RangeKind::Explicit) return std::nullopt;
                V left = eval(db, r.left(), budget);
                V right = eval(db, r.right(), budget);
                if (!left.is_static() || !right.is_static()) return std::nullopt;
                if (r.descending()) return StaticRange{right, left};
                return StaticRange{left, right};
            }
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<StaticRange> range_values(const Db& db, RangeId id, DepthBudget& budget) {
    DepthGuard guard(budget);
    if (!guard) return std::nullopt;
    const AnalyzedRange& r = db.exprs[id];
    switch (r.kind) {
        case RangeKind::Explicit: {
            V left = eval(db, r.left(), budget);
            V right = eval(db, r.right(), budget);
            if (!left.is_static() || !right.is_static()) return std::nullopt;
            return StaticRange{left, right};
        }
        case RangeKind::TypeRange:
        case RangeKind::ArrayAttribute: {
            std::optional<StaticRange> values;
            // An array subtype or object: the index range of the named dimension.
            std::optional<RangeId> index = attribute_index_range(db, r);
            if (index) {
                values = range_values(db, *index, budget);
            } else if (r.kind == RangeKind::ArrayAttribute) {
                return std::nullopt;
            } else {
                if (base_kind(db, r.type_mark()) == TypeKind::Array) return std::nullopt;
                // A scalar type: its bounds in the order of its direction.
                values = type_range(db, r.type_mark(), budget);
                if (!values) return std::nullopt;
                Direction d = type_direction(db, r.type_mark(), budget);
                if (d == Direction::Unknown) return std::nullopt;
                if (d == Direction::Downto) std::swap(values->first, values->second);
            }
            if (values && r.reverse()) std::swap(values->first, values->second);
            return values;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

StaticValue fold_predefined(PredefOp op, std::span<const StaticValue> args) {
    for (const V& v : args)
        if (!v.is_static()) return V::none();
    if (args.size() == 1 && is_folded_unary(op)) return unary(op, args[0]);
    if (args.size() == 2 && is_folded_binary(op)) return binary(op, args[0], args[1]);
    return V::none();
}

StaticValue eval_static(const Db& db, ExprId expr, DepthBudget& budget) {
    return eval(db, expr, budget);
}
std::optional<StaticRange> sema_type_range(const Db& db, TypeId t, DepthBudget& budget) {
    return type_range(db, t, budget);
}
std::optional<StaticRange> static_range_values(const Db& db, RangeId range, DepthBudget& budget) {
    return range_values(db, range, budget);
}

StaticValue eval_static(const Db& db, ExprId expr) {
    DepthBudget budget;
    return eval(db, expr, budget);
}

std::optional<StaticRange> sema_type_range(const Db& db, TypeId t) {
    DepthBudget budget;
    return type_range(db, t, budget);
}

std::optional<StaticRange> static_range_values(const Db& db, RangeId range) {
    DepthBudget budget;
    return range_values(db, range, budget);
}

std::optional<bool> static_direction(const Db& db, RangeId range) {
    DepthBudget budget;
    Direction d = range_direction(db, range, budget);
    if (d == Direction::Unknown) return std::nullopt;
    return d == Direction::Downto;
}

std::optional<bool> static_type_direction(const Db& db, TypeId t) {
    if (base_kind(db, t) == TypeKind::Array) return std::nullopt;
    DepthBudget budget;
    Direction d = type_direction(db, t, budget);
    if (d == Direction::Unknown) return std::nullopt;
    return d == Direction::Downto;
}

}  // namespace vexa::sema
