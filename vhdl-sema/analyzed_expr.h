#pragma once
// Analysed expressions and ranges: typed trees kept in one flat store.
//
// Every node of every tree lives in an `ExprStore` (the database has one) and is addressed by
// an `ExprId`; operands are ids of nodes stored before their parent, lists are runs in the
// store's pools. A tree is immutable once built, so holding an id is the same as holding a
// deep copy. Nodes and runs never move: references and spans stay valid while the store grows.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "vhdl-sema/containers.h"
#include "vhdl-sema/ids.h"
#include "vhdl-sema/name_references.h"

namespace vexa::sema {

enum class AnalyzedExprKind : uint8_t {
    Literal = 0,
    Name = 1,
    Call = 2,
    Index = 3,
    Slice = 4,
    Field = 5,
    Deref = 6,
    Aggregate = 7,
    Qualified = 8,
    Convert = 9,
    Attr = 10,
    Allocator = 11,
    Conditional = 12,
    External = 13,
    ParamConversion = 14,
    FormalValue = 15,
};
inline constexpr int kAnalyzedExprKindCount = 16;

enum class LiteralKind : uint8_t {
    Integer = 0,
    Real = 1,
    Physical = 2,
    Enum = 3,
    String = 4,
    Null = 5
};

// A literal's value. `string` views the store (String: positions of the element type's
// enumeration literals, leftmost first).
struct LiteralValue {
    LiteralKind kind = LiteralKind::Null;
    int64_t integer = 0;    // Integer; Physical in primary units
    double real = 0;        // Real
    uint32_t position = 0;  // Enum
    std::span<const uint32_t> string;
};
inline LiteralValue lit_integer(int64_t v) {
    return {LiteralKind::Integer, v, 0, 0, {}};
}
inline LiteralValue lit_real(double v) {
    return {LiteralKind::Real, 0, v, 0, {}};
}
inline LiteralValue lit_physical(int64_t v) {
    return {LiteralKind::Physical, v, 0, 0, {}};
}
inline LiteralValue lit_enum(uint32_t position) {
    return {LiteralKind::Enum, 0, 0, position, {}};
}
inline LiteralValue lit_string(std::span<const uint32_t> elements) {
    return {LiteralKind::String, 0, 0, 0, elements};
}
inline LiteralValue lit_null() {
    return {};
}

// Attribute codes: the predefined attributes in table order, then two forms for PSL directives.
// clang-format off
enum class AttrKind : uint8_t {
    Left = 0, Right, High, Low, Length, Ascending, Image, Value, Pos, Val,
    Succ = 10, Pred, LeftOf, RightOf, Event, Active, LastValue, LastEvent, LastActive, Stable,
    Quiet = 20, Transaction, Delayed, Driving, DrivingValue, InstanceName, PathName, SimpleName,
    Reflect = 28,
    PslEvent = 29,
    PslSignal = 30,
};
// clang-format on
inline constexpr int kAttrKindCount = 31;

enum class AttrPrefixKind : uint8_t { Type = 0, Value = 1, Entity = 2 };

// The prefix of an attribute name: a type mark, a value, or a named entity.
struct AttrPrefix {
    AttrPrefixKind kind = AttrPrefixKind::Type;
    uint32_t raw = 0;

    static AttrPrefix of_type(TypeId t) { return {AttrPrefixKind::Type, t.value}; }
    static AttrPrefix of_value(ExprId e) { return {AttrPrefixKind::Value, e.value}; }
    static AttrPrefix of_entity(DeclId d) { return {AttrPrefixKind::Entity, d.value}; }
    TypeId type() const;
    ExprId value() const;
    DeclId entity() const;
    friend bool operator==(const AttrPrefix&, const AttrPrefix&) = default;
};

enum class ChoiceKind : uint8_t { Expr = 0, Range = 1, Others = 2, Element = 3 };

// One choice of an aggregate element or a case alternative.
struct Choice {
    ChoiceKind kind = ChoiceKind::Others;
    uint32_t raw = 0;

    static Choice of_expr(ExprId e) { return {ChoiceKind::Expr, e.value}; }
    static Choice of_range(RangeId r) { return {ChoiceKind::Range, r.value}; }
    static Choice others() { return {ChoiceKind::Others, 0}; }
    static Choice of_element(uint32_t position) { return {ChoiceKind::Element, position}; }
    ExprId expr() const;
    RangeId range() const;
    uint32_t element() const;
    friend bool operator==(const Choice&, const Choice&) = default;
};

// A run of choices in the store.
struct ChoiceList {
    uint32_t first = 0;
    uint32_t count = 0;
    friend bool operator==(const ChoiceList&, const ChoiceList&) = default;
};

// A run of expression ids in the store (an absent entry is `ExprId::none()`).
struct ExprList {
    uint32_t first = 0;
    uint32_t count = 0;
    friend bool operator==(const ExprList&, const ExprList&) = default;
};

// One element of an aggregate: its choices (none for a positional element) and its value.
struct AggregateElement {
    ChoiceList choices;
    ExprId value;
};

// One arm of a conditional expression: `value when condition`.
struct ConditionalArm {
    ExprId condition;
    ExprId value;
};

// One node. `kind`, `span` and `ty` are the record's fields; the operands are packed in a-d and
// read through the accessors, which check the kind.
struct AnalyzedExpr {
    AnalyzedExprKind kind = AnalyzedExprKind::FormalValue;
    uint8_t sub = 0;   // LiteralKind, AttrKind or ObjectClass
    uint8_t sub2 = 0;  // AttrPrefixKind
    Span span;
    TypeId ty;
    uint32_t a = 0, b = 0, c = 0, d = 0;

    // Literal
    LiteralKind literal_kind() const;
    // Name: the named declaration.
    DeclId decl() const;
    // Call
    DeclId callee() const;
    std::optional<ExprId> object() const;
    // Index, Slice, Field, Deref: the prefix.
    ExprId prefix() const;
    // Slice
    RangeId range() const;
    // Field: a record element's position, or the DeclId of a protected object's member.
    uint32_t field() const;
    // Qualified, Convert
    ExprId operand() const;
    // Attr
    AttrKind attr() const;
    AttrPrefix attr_prefix() const;
    std::optional<ExprId> attr_arg() const;
    // Allocator
    std::optional<ExprId> init() const;
    std::optional<TypeId> subtype() const;
    // Conditional
    ExprId otherwise() const;
    // External: its class and the interned path text.
    ObjectClass external_class() const;
    Symbol path() const;
    // ParamConversion
    ExprId value() const;
    ExprId target() const;
    ExprId back() const;
};
static_assert(sizeof(AnalyzedExpr) == 32, "expression nodes are 32 bytes");

enum class RangeKind : uint8_t { Explicit = 0, ArrayAttribute = 1, TypeRange = 2, RangeRecord = 3 };

// An analysed range. The direction flag is `downto` for Explicit and `reverse_range` for the
// attribute forms (always false for RangeRecord); `ty` is the type of the range.
struct AnalyzedRange {
    RangeKind kind = RangeKind::Explicit;
    bool direction_flag = false;
    TypeId ty;
    uint32_t a = 0, b = 0;

    // Explicit
    ExprId left() const;
    ExprId right() const;
    bool descending() const { return direction_flag; }
    // ArrayAttribute: the array prefix value; TypeRange: the named type.
    ExprId array_prefix() const;
    TypeId type_mark() const;
    // ArrayAttribute, TypeRange: 0-based dimension.
    uint32_t dimension() const;
    bool reverse() const { return direction_flag; }
    // RangeRecord: the value of a range record type.
    ExprId record_value() const;
};
static_assert(sizeof(AnalyzedRange) == 16, "ranges are 16 bytes");

// The sizes of a store's tables at one moment: `ExprStore::cut_back` drops what came after.
struct ExprStoreMark {
    uint32_t nodes = 0, ranges = 0, lists = 0, words = 0, elements = 0, choices = 0, arms = 0;
    friend bool operator==(const ExprStoreMark&, const ExprStoreMark&) = default;
};

// The node store of analysed expressions and ranges.
//
// A layer over an analysed store holds what is composed after analysis (elaboration's binding
// expressions) without changing the store below: its ids and runs continue after the ones the
// store below had when the layer was made, and reads of lower ids go down. Reads through the
// analysed store of an id above it go to the layer installed on the thread (`ExprLayerScope`),
// so that code which reads `db.exprs` sees the layer of the elaboration it serves; two threads
// can elaborate one analysed design at once, each with its own layer. The store below must not
// grow while a layer over it lives.
class ExprStore {
public:
    ExprStore() = default;
    ExprStore(ExprStore&&) noexcept = default;
    ExprStore& operator=(ExprStore&&) noexcept = default;

    // An empty layer over `below`.
    static ExprStore layer_over(const ExprStore& below);
    bool is_layer() const { return below_ != nullptr; }
    const ExprStore* below() const { return below_; }

    const AnalyzedExpr& operator[](ExprId id) const {
        const uint32_t local = id.value - base_.nodes;
        if (local < nodes_.size()) [[likely]]
            return nodes_[ExprId(local)];
        return other(id.value < base_.nodes)[id];
    }
    const AnalyzedRange& operator[](RangeId id) const {
        const uint32_t local = id.value - base_.ranges;
        if (local < ranges_.size()) [[likely]]
            return ranges_[RangeId(local)];
        return other(id.value < base_.ranges)[id];
    }
    // The number of ids, those of the store below included.
    uint32_t node_count() const { return base_.nodes + nodes_.size(); }
    uint32_t range_count() const { return base_.ranges + ranges_.size(); }

    // Builders. Operands must already be in this store.
    ExprId add_literal(const LiteralValue& value, TypeId ty, Span span);
    ExprId add_name(DeclId decl, TypeId ty, Span span);
    ExprId add_call(DeclId callee, std::span<const ExprId> args, std::optional<ExprId> object,
                    TypeId ty, Span span);
    ExprId add_index(ExprId prefix, std::span<const ExprId> indexes, TypeId ty, Span span);
    ExprId add_slice(ExprId prefix, RangeId range, TypeId ty, Span span);
    ExprId add_field(ExprId prefix, uint32_t field, TypeId ty, Span span);
    ExprId add_deref(ExprId prefix, TypeId ty, Span span);
    ExprId add_aggregate(std::span<const AggregateElement> elements, TypeId ty, Span span);
    ExprId add_qualified(ExprId operand, TypeId ty, Span span);
    ExprId add_convert(ExprId operand, TypeId ty, Span span);
    ExprId add_attr(AttrPrefix prefix, AttrKind attr, std::optional<ExprId> arg, TypeId ty,
                    Span span);
    ExprId add_allocator(std::optional<ExprId> init, std::optional<TypeId> subtype, TypeId ty,
                         Span span);
    ExprId add_conditional(std::span<const ConditionalArm> arms, ExprId otherwise, TypeId ty,
                           Span span);
    ExprId add_external(ObjectClass cls, Symbol path, std::span<const ExprId> indexes, TypeId ty,
                        Span span);
    ExprId add_param_conversion(ExprId value, ExprId target, ExprId back, TypeId ty, Span span);
    ExprId add_formal_value(TypeId ty, Span span);
    // A copy of one node (operands shared) with another type and span.
    ExprId add_retyped(ExprId id, TypeId ty, Span span);

    RangeId add_explicit_range(ExprId left, bool descending, ExprId right, TypeId ty);
    RangeId add_array_attribute_range(ExprId prefix, uint32_t dimension, bool reverse, TypeId ty);
    RangeId add_type_range(TypeId type_mark, uint32_t dimension, bool reverse, TypeId ty);
    RangeId add_range_record(ExprId value, TypeId ty);
    RangeId add_range(const AnalyzedRange& range);

    ChoiceList add_choices(std::span<const Choice> choices);
    ExprList add_list(std::span<const ExprId> ids);

    // Trial analysis: the current sizes, and dropping every node, range and run added since.
    // Ids taken after the mark are invalid once cut back.
    ExprStoreMark mark() const;
    void cut_back(const ExprStoreMark& mark);

    // Readers of the lists.
    LiteralValue literal(ExprId id) const;
    std::span<const ExprId> args(ExprId call) const;   // Call: one entry per formal
    std::span<const ExprId> indexes(ExprId id) const;  // Index, External
    std::span<const AggregateElement> elements(ExprId aggregate) const;
    std::span<const ConditionalArm> arms(ExprId conditional) const;
    std::span<const Choice> choices(ChoiceList list) const;
    std::span<const ExprId> list(ExprList list) const;

private:
    ExprId push(AnalyzedExpr node);
    RangeId push_range(const AnalyzedRange& range);
    uint32_t add_run(std::span<const ExprId> ids);
    // The store that holds an id or run this one does not: the one below (`lower`), or the layer
    // installed on this thread over this store.
    const ExprStore& other(bool lower) const;
    template <class T>
    std::span<const T> run_in(StableVector<T> ExprStore::*table, uint32_t ExprStoreMark::*field,
                              uint32_t first, uint32_t count) const;

    const ExprStore* below_ = nullptr;
    ExprStoreMark base_{};  // the sizes of `below_` when the layer was made

    StableVector<AnalyzedExpr, ExprId> nodes_;
    StableVector<AnalyzedRange, RangeId> ranges_;
    StableVector<ExprId> lists_;
    StableVector<uint32_t> words_;
    StableVector<AggregateElement> elements_;
    StableVector<Choice> choices_;
    StableVector<ConditionalArm> arms_;
};

// Installs `layer` (none: no layer) as the one that reads through its analysed store on this
// thread go to for ids above that store, until the scope ends; the previous one then comes back.
namespace detail {
extern thread_local constinit const ExprStore* t_expr_layer;
[[noreturn]] void expr_layer_over_no_store();
}  // namespace detail
class ExprLayerScope {
public:
    // Inline: a process activation installs its layer each time.
    explicit ExprLayerScope(const ExprStore* layer) : saved_(detail::t_expr_layer) {
        if (layer && !layer->is_layer()) [[unlikely]]
            detail::expr_layer_over_no_store();
        detail::t_expr_layer = layer;
    }
    ~ExprLayerScope() { detail::t_expr_layer = saved_; }
    ExprLayerScope(const ExprLayerScope&) = delete;
    ExprLayerScope& operator=(const ExprLayerScope&) = delete;

private:
    const ExprStore* saved_;
};

// ---------------------------------------------------------------------------------------------
// Operands

// The place an operand has in its node.
enum class OperandRole : uint8_t {
    Argument,       // Call: one per formal; an absent one is `ExprId::none()`
    Object,         // Call: the protected object a method is called on
    Prefix,         // Index, Slice, Field, Deref
    Index,          // Index: an index expression
    SliceRange,     // Slice: its range
    Operand,        // Qualified, Convert
    ChoiceExpr,     // Aggregate: an expression choice
    ChoiceRange,    // Aggregate: a range choice
    ElementValue,   // Aggregate: an element's value
    AttrPrefix,     // Attr: a value prefix
    AttrArgument,   // Attr
    Initial,        // Allocator: the qualified expression
    Condition,      // Conditional: an arm's condition
    ArmValue,       // Conditional: an arm's value
    Otherwise,      // Conditional
    ExternalIndex,  // External: an index of its path
    ParamValue,     // ParamConversion
    ParamTarget,    // ParamConversion
    ParamBack,      // ParamConversion
    Left,           // range: explicit left bound
    Right,          // range: explicit right bound
    ArrayPrefix,    // range: the array of an attribute range
    RecordValue,    // range: a range record value
};

// One operand of a node: an expression, or a range for SliceRange and ChoiceRange.
struct Operand {
    OperandRole role = OperandRole::Argument;
    uint32_t raw = 0;

    bool is_range() const {
        return role == OperandRole::SliceRange || role == OperandRole::ChoiceRange;
    }
    bool present() const { return raw != UINT32_MAX; }
    ExprId expr() const { return ExprId(raw); }
    RangeId range() const { return RangeId(raw); }
};

// Calls f(operand) for each operand of one expression node, in source order. Absent optional
// operands are skipped, except call arguments (their position counts).
template <class F>
void for_each_operand(const ExprStore& store, ExprId id, F&& f) {
    using K = AnalyzedExprKind;
    using R = OperandRole;
    const AnalyzedExpr& e = store[id];
    auto op = [&](R role, uint32_t raw) { f(Operand{role, raw}); };
    auto opt = [&](R role, uint32_t raw) {
        if (raw != UINT32_MAX) f(Operand{role, raw});
    };
    switch (e.kind) {
        case K::Literal:
        case K::Name:
        case K::FormalValue:
            break;
        case K::Call:
            for (ExprId a : store.args(id)) op(R::Argument, a.value);
            opt(R::Object, e.d);
            break;
        case K::Index:
            op(R::Prefix, e.a);
            for (ExprId i : store.indexes(id)) op(R::Index, i.value);
            break;
        case K::Slice:
            op(R::Prefix, e.a);
            op(R::SliceRange, e.b);
            break;
        case K::Field:
        case K::Deref:
            op(R::Prefix, e.a);
            break;
        case K::Qualified:
        case K::Convert:
            op(R::Operand, e.a);
            break;
        case K::Aggregate:
            for (const AggregateElement& el : store.elements(id)) {
                for (const Choice& c : store.choices(el.choices)) {
                    if (c.kind == ChoiceKind::Expr) op(R::ChoiceExpr, c.raw);
                    if (c.kind == ChoiceKind::Range) op(R::ChoiceRange, c.raw);
                }
                op(R::ElementValue, el.value.value);
            }
            break;
        case K::Attr:
            if (e.sub2 == static_cast<uint8_t>(AttrPrefixKind::Value)) op(R::AttrPrefix, e.a);
            opt(R::AttrArgument, e.b);
            break;
        case K::Allocator:
            opt(R::Initial, e.a);
            break;
        case K::Conditional:
            for (const ConditionalArm& arm : store.arms(id)) {
                op(R::Condition, arm.condition.value);
                op(R::ArmValue, arm.value.value);
            }
            op(R::Otherwise, e.c);
            break;
        case K::External:
            for (ExprId i : store.indexes(id)) op(R::ExternalIndex, i.value);
            break;
        case K::ParamConversion:
            op(R::ParamValue, e.a);
            op(R::ParamTarget, e.b);
            op(R::ParamBack, e.c);
            break;
    }
}

// Calls f(operand) for each expression operand of a range.
template <class F>
void for_each_operand(const ExprStore& store, RangeId id, F&& f) {
    const AnalyzedRange& r = store[id];
    switch (r.kind) {
        case RangeKind::Explicit:
            f(Operand{OperandRole::Left, r.a});
            f(Operand{OperandRole::Right, r.b});
            break;
        case RangeKind::ArrayAttribute:
            f(Operand{OperandRole::ArrayPrefix, r.a});
            break;
        case RangeKind::RangeRecord:
            f(Operand{OperandRole::RecordValue, r.a});
            break;
        case RangeKind::TypeRange:
            break;
    }
}

// Structural equality of two trees of one store (types, kinds, operands and spans).
bool same_expr(const ExprStore& store, ExprId a, ExprId b);
bool same_range(const ExprStore& store, RangeId a, RangeId b);

}  // namespace vexa::sema
