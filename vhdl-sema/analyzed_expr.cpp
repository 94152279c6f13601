/*
 * Stores analysed expressions and ranges as small fixed-size records and compares such trees. The
 * add_ functions pack operands into the words a to d, put variable-length lists into pools and
 * return ids; the accessors and list readers unpack the same words after checking the kind. Ids
 * and run positions count from the bottom store, so a layer adds base_ to what it stores and
 * subtracts it on reading. What a store does not hold is fetched through other(), from the store
 * below or from the layer installed on the thread. same_expr and same_range walk two trees with an
 * explicit work list.
 */
#include "vhdl-sema/analyzed_expr.h"

#include <bit>

namespace vexa::sema {

namespace {

using K = AnalyzedExprKind;

// The words a to d mean different things in each kind: b is a range id in a Slice but a run
// position in an Index. Without this check a wrong accessor would return a plausible but unrelated
// id.
void expect_kind(const AnalyzedExpr& e, K k) {
    VEXA_CHECK(e.kind == k, "expression is not of the expected kind");
}

uint32_t lo_word(uint64_t v) {
    return static_cast<uint32_t>(v);
}
uint32_t hi_word(uint64_t v) {
    return static_cast<uint32_t>(v >> 32);
}
// Undoes lo_word and hi_word. The value 4294967301 is stored as lo 5 and hi 1, and 5 | 1 << 32
// gives it back; -1 is stored as two words of all ones.
uint64_t join_words(uint32_t lo, uint32_t hi) {
    return uint64_t(lo) | uint64_t(hi) << 32;
}

}  // namespace

TypeId AttrPrefix::type() const {
    VEXA_CHECK(kind == AttrPrefixKind::Type, "attribute prefix is not a type");
    return TypeId(raw);
}
ExprId AttrPrefix::value() const {
    VEXA_CHECK(kind == AttrPrefixKind::Value, "attribute prefix is not a value");
    return ExprId(raw);
}
DeclId AttrPrefix::entity() const {
    VEXA_CHECK(kind == AttrPrefixKind::Entity, "attribute prefix is not a named entity");
    return DeclId(raw);
}

ExprId Choice::expr() const {
    VEXA_CHECK(kind == ChoiceKind::Expr, "choice is not an expression");
    return ExprId(raw);
}
RangeId Choice::range() const {
    VEXA_CHECK(kind == ChoiceKind::Range, "choice is not a range");
    return RangeId(raw);
}
uint32_t Choice::element() const {
    VEXA_CHECK(kind == ChoiceKind::Element, "choice is not a record element");
    return raw;
}

LiteralKind AnalyzedExpr::literal_kind() const {
    expect_kind(*this, K::Literal);
    return static_cast<LiteralKind>(sub);
}
DeclId AnalyzedExpr::decl() const {
    expect_kind(*this, K::Name);
    return DeclId(a);
}
DeclId AnalyzedExpr::callee() const {
    expect_kind(*this, K::Call);
    return DeclId(a);
}
// An absent object is stored as all ones, which is also what for_each_operand tests to skip it.
std::optional<ExprId> AnalyzedExpr::object() const {
    expect_kind(*this, K::Call);
    return unpack_optional<ExprId>(d);
}
ExprId AnalyzedExpr::prefix() const {
    VEXA_CHECK(kind == K::Index || kind == K::Slice || kind == K::Field || kind == K::Deref,
               "expression has no prefix");
    return ExprId(a);
}
RangeId AnalyzedExpr::range() const {
    expect_kind(*this, K::Slice);
    return RangeId(b);
}
uint32_t AnalyzedExpr::field() const {
    expect_kind(*this, K::Field);
    return b;
}
ExprId AnalyzedExpr::operand() const {
    VEXA_CHECK(kind == K::Qualified || kind == K::Convert, "expression has no operand");
    return ExprId(a);
}
AttrKind AnalyzedExpr::attr() const {
    expect_kind(*this, K::Attr);
    return static_cast<AttrKind>(sub);
}
// sub2 tells which id space the word a belongs to: types, expressions or declarations.
AttrPrefix AnalyzedExpr::attr_prefix() const {
    expect_kind(*this, K::Attr);
    return {static_cast<AttrPrefixKind>(sub2), a};
}
std::optional<ExprId> AnalyzedExpr::attr_arg() const {
    expect_kind(*this, K::Attr);
    return unpack_optional<ExprId>(b);
}
std::optional<ExprId> AnalyzedExpr::init() const {
    expect_kind(*this, K::Allocator);
    return unpack_optional<ExprId>(a);
}
std::optional<TypeId> AnalyzedExpr::subtype() const {
    expect_kind(*this, K::Allocator);
    return unpack_optional<TypeId>(b);
}
ExprId AnalyzedExpr::otherwise() const {
    expect_kind(*this, K::Conditional);
    return ExprId(c);
}
ObjectClass AnalyzedExpr::external_class() const {
    expect_kind(*this, K::External);
    return static_cast<ObjectClass>(sub);
}
Symbol AnalyzedExpr::path() const {
    expect_kind(*this, K::External);
    return Symbol(a);
}
ExprId AnalyzedExpr::value() const {
    expect_kind(*this, K::ParamConversion);
    return ExprId(a);
}
ExprId AnalyzedExpr::target() const {
    expect_kind(*this, K::ParamConversion);
    return ExprId(b);
}
ExprId AnalyzedExpr::back() const {
    expect_kind(*this, K::ParamConversion);
    return ExprId(c);
}

ExprId AnalyzedRange::left() const {
    VEXA_CHECK(kind == RangeKind::Explicit, "range is not explicit");
    return ExprId(a);
}
ExprId AnalyzedRange::right() const {
    VEXA_CHECK(kind == RangeKind::Explicit, "range is not explicit");
    return ExprId(b);
}
ExprId AnalyzedRange::array_prefix() const {
    VEXA_CHECK(kind == RangeKind::ArrayAttribute, "range is not of an array prefix");
    return ExprId(a);
}
TypeId AnalyzedRange::type_mark() const {
    VEXA_CHECK(kind == RangeKind::TypeRange, "range is not of a type");
    return TypeId(a);
}
uint32_t AnalyzedRange::dimension() const {
    VEXA_CHECK(kind == RangeKind::ArrayAttribute || kind == RangeKind::TypeRange,
               "range has no dimension");
    return b;
}
ExprId AnalyzedRange::record_value() const {
    VEXA_CHECK(kind == RangeKind::RangeRecord, "range is not a range record value");
    return ExprId(a);
}

// ---------------------------------------------------------------------------------------------

namespace detail {
// A plain pointer that owns nothing: the layer must outlive the ExprLayerScope that installed it.
// Each thread has its own, so installing a layer does not affect readers on other threads.
thread_local constinit const ExprStore* t_expr_layer = nullptr;
void expr_layer_over_no_store() {
    ::vexa::internal_error(__FILE__, __LINE__, "an installed expression layer lies over a store");
}
}  // namespace detail

// The base is the full mark of the store below: over a store with 100 nodes the layer's first node
// gets id 100. Only the address of `below` is kept, so that store must neither be moved nor
// destroyed while the layer is in use.
ExprStore ExprStore::layer_over(const ExprStore& below) {
    ExprStore layer;
    layer.below_ = &below;
    layer.base_ = below.mark();
    return layer;
}

const ExprStore& ExprStore::other(bool lower) const {
    // From a layer the only way is down. An id past the layer's own end is refused here, which
    // also stops a read that came up from the analysed store from bouncing between the two.
    if (below_) {
        VEXA_CHECK(lower, "an expression id lies in its layer");
        // If the store below had grown, its new ids would equal ids this layer has already given
        // out.
        VEXA_CHECK(below_->mark() == base_, "the store below a layer does not grow");
        return *below_;
    }
    // The installed layer must lie directly over this very store; a layer of another design would
    // resolve the id to an unrelated node.
    VEXA_CHECK(detail::t_expr_layer && detail::t_expr_layer->below_ == this,
               "an expression composed after analysis is read within its elaboration's layer");
    return *detail::t_expr_layer;
}

template <class T>
std::span<const T> ExprStore::run_in(StableVector<T> ExprStore::*table,
                                     uint32_t ExprStoreMark::*field, uint32_t first,
                                     uint32_t count) const {
    // An empty list need not point at a real entry. A default list has first 0 even where the pool
    // is empty, and would otherwise go on to other() and fail its checks.
    if (count == 0) return {};
    const StableVector<T>& own = this->*table;
    // Unsigned wrap lets one comparison reject both sides: with base 100, first 40 gives
    // 4294967236, which is not below the table size. The direction is worked out again for
    // other().
    const uint32_t local = first - base_.*field;
    // A run is appended to one store in one piece, so finding its first entry here means the whole
    // run is here.
    if (local < own.size()) return own.run(local, count);
    return other(first < base_.*field).run_in(table, field, first, count);
}

// The table numbers its entries from 0; adding the base turns that into the id callers see.
ExprId ExprStore::push(AnalyzedExpr node) {
    return ExprId(nodes_.push_back(node).value + base_.nodes);
}

RangeId ExprStore::push_range(const AnalyzedRange& range) {
    return RangeId(ranges_.push_back(range).value + base_.ranges);
}

std::span<const Choice> ExprStore::choices(ChoiceList list) const {
    return run_in(&ExprStore::choices_, &ExprStoreMark::choices, list.first, list.count);
}

std::span<const ExprId> ExprStore::list(ExprList list) const {
    return run_in(&ExprStore::lists_, &ExprStoreMark::lists, list.first, list.count);
}

uint32_t ExprStore::add_run(std::span<const ExprId> ids) {
    return lists_.append_run(ids) + base_.lists;
}

// Totals that include the stores below, not just this store's own sizes. layer_over takes them as
// the base of a new layer, and other() compares them to notice growth.
ExprStoreMark ExprStore::mark() const {
    return {base_.nodes + nodes_.size(),       base_.ranges + ranges_.size(),
            base_.lists + lists_.size(),       base_.words + words_.size(),
            base_.elements + elements_.size(), base_.choices + choices_.size(),
            base_.arms + arms_.size()};
}

// The mark must come from this store, or be the one its base was taken from, which empties the
// layer. A smaller mark would wrap in the subtraction. Spans into the dropped runs become invalid
// along with the ids, and a store with a layer over it must not be cut, since its mark would no
// longer match the layer's base.
void ExprStore::cut_back(const ExprStoreMark& m) {
    nodes_.truncate(m.nodes - base_.nodes);
    ranges_.truncate(m.ranges - base_.ranges);
    lists_.truncate(m.lists - base_.lists);
    words_.truncate(m.words - base_.words);
    elements_.truncate(m.elements - base_.elements);
    choices_.truncate(m.choices - base_.choices);
    arms_.truncate(m.arms - base_.arms);
}

ExprId ExprStore::add_literal(const LiteralValue& value, TypeId ty, Span span) {
    // Words a kind does not use stay 0, which lets same_own_data compare a and b for every literal
    // except strings.
    AnalyzedExpr e{K::Literal, static_cast<uint8_t>(value.kind), 0, span, ty};
    switch (value.kind) {
        case LiteralKind::Integer:
        case LiteralKind::Physical:
            e.a = lo_word(static_cast<uint64_t>(value.integer));
            e.b = hi_word(static_cast<uint64_t>(value.integer));
            break;
        case LiteralKind::Real: {
            // The bit pattern is kept, so every double, negative zero and NaN included, comes back
            // exactly.
            uint64_t bits = std::bit_cast<uint64_t>(value.real);
            e.a = lo_word(bits);
            e.b = hi_word(bits);
            break;
        }
        case LiteralKind::Enum:
            e.a = value.position;
            break;
        case LiteralKind::String:
            // The elements are copied into the pool, so the caller's span need not outlive this
            // call.
            e.a = words_.append_run(value.string) + base_.words;
            e.b = static_cast<uint32_t>(value.string.size());
            break;
        case LiteralKind::Null:
            break;
    }
    return push(e);
}

ExprId ExprStore::add_name(DeclId decl, TypeId ty, Span span) {
    AnalyzedExpr e{K::Name, 0, 0, span, ty};
    e.a = decl.value;
    return push(e);
}

// The callee goes into a, the argument run into b and c, the object into d. Absent arguments stay
// in the run as none, because an argument's position tells its formal.
ExprId ExprStore::add_call(DeclId callee, std::span<const ExprId> args,
                           std::optional<ExprId> object, TypeId ty, Span span) {
    AnalyzedExpr e{K::Call, 0, 0, span, ty};
    e.a = callee.value;
    e.b = add_run(args);
    e.c = static_cast<uint32_t>(args.size());
    e.d = pack_optional(object);
    return push(e);
}

ExprId ExprStore::add_index(ExprId prefix, std::span<const ExprId> indexes, TypeId ty, Span span) {
    AnalyzedExpr e{K::Index, 0, 0, span, ty};
    e.a = prefix.value;
    e.b = add_run(indexes);
    e.c = static_cast<uint32_t>(indexes.size());
    return push(e);
}

ExprId ExprStore::add_slice(ExprId prefix, RangeId range, TypeId ty, Span span) {
    AnalyzedExpr e{K::Slice, 0, 0, span, ty};
    e.a = prefix.value;
    e.b = range.value;
    return push(e);
}

ExprId ExprStore::add_field(ExprId prefix, uint32_t field, TypeId ty, Span span) {
    AnalyzedExpr e{K::Field, 0, 0, span, ty};
    e.a = prefix.value;
    e.b = field;
    return push(e);
}

ExprId ExprStore::add_deref(ExprId prefix, TypeId ty, Span span) {
    AnalyzedExpr e{K::Deref, 0, 0, span, ty};
    e.a = prefix.value;
    return push(e);
}

// The elements hold ChoiceLists, so their choices must have been added with add_choices
// beforehand.
ExprId ExprStore::add_aggregate(std::span<const AggregateElement> elements, TypeId ty, Span span) {
    AnalyzedExpr e{K::Aggregate, 0, 0, span, ty};
    e.a = elements_.append_run(elements) + base_.elements;
    e.b = static_cast<uint32_t>(elements.size());
    return push(e);
}

ExprId ExprStore::add_qualified(ExprId operand, TypeId ty, Span span) {
    AnalyzedExpr e{K::Qualified, 0, 0, span, ty};
    e.a = operand.value;
    return push(e);
}

ExprId ExprStore::add_convert(ExprId operand, TypeId ty, Span span) {
    AnalyzedExpr e{K::Convert, 0, 0, span, ty};
    e.a = operand.value;
    return push(e);
}

ExprId ExprStore::add_attr(AttrPrefix prefix, AttrKind attr, std::optional<ExprId> arg, TypeId ty,
                           Span span) {
    // The prefix kind is kept in sub2 because a is an expression operand only for a value prefix;
    // tree walks must know this before they follow it.
    AnalyzedExpr e{K::Attr, static_cast<uint8_t>(attr), static_cast<uint8_t>(prefix.kind), span,
                   ty};
    e.a = prefix.raw;
    e.b = pack_optional(arg);
    return push(e);
}

ExprId ExprStore::add_allocator(std::optional<ExprId> init, std::optional<TypeId> subtype,
                                TypeId ty, Span span) {
    AnalyzedExpr e{K::Allocator, 0, 0, span, ty};
    // a holds an expression and b a type, so only a is walked as an operand while b is compared as
    // the node's own data.
    e.a = pack_optional(init);
    e.b = pack_optional(subtype);
    return push(e);
}

ExprId ExprStore::add_conditional(std::span<const ConditionalArm> arms, ExprId otherwise, TypeId ty,
                                  Span span) {
    AnalyzedExpr e{K::Conditional, 0, 0, span, ty};
    e.a = arms_.append_run(arms) + base_.arms;
    e.b = static_cast<uint32_t>(arms.size());
    e.c = otherwise.value;
    return push(e);
}

ExprId ExprStore::add_external(ObjectClass cls, Symbol path, std::span<const ExprId> indexes,
                               TypeId ty, Span span) {
    AnalyzedExpr e{K::External, static_cast<uint8_t>(cls), 0, span, ty};
    e.a = path.value;
    // The run sits in b and c just as in an Index node, which is why indexes() can serve both
    // kinds.
    e.b = add_run(indexes);
    e.c = static_cast<uint32_t>(indexes.size());
    return push(e);
}

ExprId ExprStore::add_param_conversion(ExprId value, ExprId target, ExprId back, TypeId ty,
                                       Span span) {
    AnalyzedExpr e{K::ParamConversion, 0, 0, span, ty};
    e.a = value.value;
    e.b = target.value;
    e.c = back.value;
    return push(e);
}

ExprId ExprStore::add_formal_value(TypeId ty, Span span) {
    return push(AnalyzedExpr{K::FormalValue, 0, 0, span, ty});
}

ExprId ExprStore::add_retyped(ExprId id, TypeId ty, Span span) {
    // Works on a copy, as the stored node may be shared by other trees. The copied words are ids
    // and run positions counted from the bottom store, so a layer can retype a node of the store
    // below without copying its lists.
    AnalyzedExpr e = (*this)[id];
    e.ty = ty;
    e.span = span;
    return push(e);
}

RangeId ExprStore::add_explicit_range(ExprId left, bool descending, ExprId right, TypeId ty) {
    return push_range(
        AnalyzedRange{RangeKind::Explicit, descending, ty, left.value, right.value});
}
RangeId ExprStore::add_array_attribute_range(ExprId prefix, uint32_t dimension, bool reverse,
                                             TypeId ty) {
    return push_range(
        AnalyzedRange{RangeKind::ArrayAttribute, reverse, ty, prefix.value, dimension});
}
RangeId ExprStore::add_type_range(TypeId type_mark, uint32_t dimension, bool reverse, TypeId ty) {
    return push_range(
        AnalyzedRange{RangeKind::TypeRange, reverse, ty, type_mark.value, dimension});
}
RangeId ExprStore::add_range_record(ExprId value, TypeId ty) {
    return push_range(AnalyzedRange{RangeKind::RangeRecord, false, ty, value.value, 0});
}
// Takes a and b as they are, so any ids in them must already be readable through this store.
RangeId ExprStore::add_range(const AnalyzedRange& range) {
    return push_range(range);
}

ChoiceList ExprStore::add_choices(std::span<const Choice> choices) {
    // The run must be complete when it is added, since a ChoiceList is only a start and a count
    // and cannot be extended later.
    return {choices_.append_run(choices) + base_.choices, static_cast<uint32_t>(choices.size())};
}
ExprList ExprStore::add_list(std::span<const ExprId> ids) {
    return {add_run(ids), static_cast<uint32_t>(ids.size())};
}

LiteralValue ExprStore::literal(ExprId id) const {
    const AnalyzedExpr& e = (*this)[id];
    LiteralValue v;
    v.kind = e.literal_kind();
    switch (v.kind) {
        case LiteralKind::Integer:
        case LiteralKind::Physical:
            v.integer = static_cast<int64_t>(join_words(e.a, e.b));
            break;
        case LiteralKind::Real:
            v.real = std::bit_cast<double>(join_words(e.a, e.b));
            break;
        case LiteralKind::Enum:
            v.position = e.a;
            break;
        case LiteralKind::String:
            // The span points into the pool and stays valid until the run is cut back.
            v.string = run_in(&ExprStore::words_, &ExprStoreMark::words, e.a, e.b);
            break;
        case LiteralKind::Null:
            break;
    }
    return v;
}

std::span<const ExprId> ExprStore::args(ExprId call) const {
    const AnalyzedExpr& e = (*this)[call];
    expect_kind(e, K::Call);
    return run_in(&ExprStore::lists_, &ExprStoreMark::lists, e.b, e.c);
}

std::span<const ExprId> ExprStore::indexes(ExprId id) const {
    const AnalyzedExpr& e = (*this)[id];
    VEXA_CHECK(e.kind == K::Index || e.kind == K::External, "expression has no index list");
    return run_in(&ExprStore::lists_, &ExprStoreMark::lists, e.b, e.c);
}

std::span<const AggregateElement> ExprStore::elements(ExprId aggregate) const {
    const AnalyzedExpr& e = (*this)[aggregate];
    expect_kind(e, K::Aggregate);
    return run_in(&ExprStore::elements_, &ExprStoreMark::elements, e.a, e.b);
}

std::span<const ConditionalArm> ExprStore::arms(ExprId conditional) const {
    const AnalyzedExpr& e = (*this)[conditional];
    expect_kind(e, K::Conditional);
    return run_in(&ExprStore::arms_, &ExprStoreMark::arms, e.a, e.b);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Pairs still to compare: expressions (absent ones as all ones) or ranges.
struct PairWork {
    // Tells which table a and b index, as expression and range ids are numbered separately.
    bool range = false;
    uint32_t a = 0, b = 0;
};

// Compares two trees of one store without recursion, so the depth of an expression costs heap
// space rather than call stack. Each step checks what two nodes hold themselves and queues their
// operands in pairs. An object serves one comparison: after a difference the remaining pairs are
// left in work_.
class Comparer {
public:
    explicit Comparer(const ExprStore& s) : s_(s) {}

    bool run(PairWork first) {
        work_.push_back(first);
        while (!work_.empty()) {
            // Copied before the pop, because the comparison pushes new pairs and may reallocate
            // work_.
            PairWork w = work_.back();
            work_.pop_back();
            if (!(w.range ? ranges(RangeId(w.a), RangeId(w.b)) : exprs(w.a, w.b))) return false;
        }
        return true;
    }

private:
    void raw(uint32_t a, uint32_t b) { work_.push_back({false, a, b}); }
    void range(RangeId a, RangeId b) { work_.push_back({true, a.value, b.value}); }

    // Data of a node that is not an operand.
    bool same_own_data(ExprId ia, ExprId ib, const AnalyzedExpr& a, const AnalyzedExpr& b) {
        switch (a.kind) {
            case K::Literal: {
                LiteralValue va = s_.literal(ia), vb = s_.literal(ib);
                // Equal strings added separately lie at different places in the pool, so their
                // contents are compared and not a and b. Both are strings here, since exprs() has
                // already found sub equal.
                if (va.kind == LiteralKind::String)
                    return std::equal(va.string.begin(), va.string.end(), vb.string.begin(),
                                      vb.string.end());
                // Reals are compared by their bits: 0.0 and -0.0 differ, while a NaN equals one
                // with the same bits.
                return a.a == b.a && a.b == b.b;
            }
            case K::Name:
            case K::Call:
            case K::External:
                return a.a == b.a;
            // Here a is an operand and is left to operands(); b is the field or the packed
            // subtype.
            case K::Field:
            case K::Allocator:
                return a.b == b.b;
            case K::Attr:
                // A value prefix is an operand and is compared as a tree; a type or entity prefix
                // must be the same id.
                return a.sub2 == static_cast<uint8_t>(AttrPrefixKind::Value) || a.a == b.a;
            case K::Aggregate: {
                auto ea = s_.elements(ia), eb = s_.elements(ib);
                // for_each_operand passes over `others` and record element choices, so they have
                // to be compared here. For `(others => x)` and the positional `(x)` it reports the
                // same single ElementValue; only the choice counts, 1 and 0, tell them apart.
                if (ea.size() != eb.size()) return false;
                for (size_t i = 0; i < ea.size(); ++i) {
                    auto ca = s_.choices(ea[i].choices), cb = s_.choices(eb[i].choices);
                    if (ca.size() != cb.size()) return false;
                    for (size_t j = 0; j < ca.size(); ++j) {
                        if (ca[j].kind != cb[j].kind) return false;
                        if (ca[j].kind == ChoiceKind::Element && ca[j].raw != cb[j].raw)
                            return false;
                    }
                }
                return true;
            }
            // Whatever else these kinds hold is an operand, or was compared in exprs(). A new kind
            // with data of its own needs a case above.
            default:
                return true;
        }
    }

    // Pairs up the operands of two nodes (or ranges) of the same kind.
    template <class Id>
    bool operands(Id ia, Id ib) {
        std::vector<Operand>& oa = scratch_a_;
        std::vector<Operand>& ob = scratch_b_;
        oa.clear();
        ob.clear();
        for_each_operand(s_, ia, [&](Operand o) { oa.push_back(o); });
        for_each_operand(s_, ib, [&](Operand o) { ob.push_back(o); });
        if (oa.size() != ob.size()) return false;
        for (size_t i = 0; i < oa.size(); ++i) {
            // Equal counts are not enough: a call with one argument and an object yields two
            // operands, as does a call with two arguments.
            if (oa[i].role != ob[i].role) return false;
            if (oa[i].is_range())
                range(oa[i].range(), ob[i].range());
            else
                raw(oa[i].raw, ob[i].raw);
        }
        return true;
    }

    bool exprs(uint32_t ra, uint32_t rb) {
        // Nodes do not change once built, so equal ids mean equal trees and shared subtrees are
        // not walked. Two absent operands also end here.
        if (ra == rb) return true;
        // One side is absent. This has to come before the store is read, as all ones is not the id
        // of a node.
        if (ra == UINT32_MAX || rb == UINT32_MAX) return false;
        ExprId ia(ra), ib(rb);
        const AnalyzedExpr& a = s_[ia];
        const AnalyzedExpr& b = s_[ib];
        // Spans count, so the same text written at two places in the source gives different
        // expressions.
        if (a.kind != b.kind || a.ty != b.ty || !(a.span == b.span) || a.sub != b.sub ||
            a.sub2 != b.sub2)
            return false;
        return same_own_data(ia, ib, a, b) && operands(ia, ib);
    }

    bool ranges(RangeId ia, RangeId ib) {
        if (ia == ib) return true;
        const AnalyzedRange& a = s_[ia];
        const AnalyzedRange& b = s_[ib];
        if (a.kind != b.kind || a.direction_flag != b.direction_flag || a.ty != b.ty) return false;
        // The dimension is not an operand, so operands() would miss it. The bounds of an Explicit
        // range and the value of a RangeRecord are operands and need no test here.
        if (a.kind == RangeKind::ArrayAttribute && a.b != b.b) return false;
        if (a.kind == RangeKind::TypeRange && (a.a != b.a || a.b != b.b)) return false;
        return operands(ia, ib);
    }

    const ExprStore& s_;
    std::vector<PairWork> work_;
    std::vector<Operand> scratch_a_, scratch_b_;
};

}  // namespace

// Both ids are read through s, so with a suitable layer installed one may lie in the analysed
// store and the other in the layer.
bool same_expr(const ExprStore& s, ExprId a, ExprId b) {
    return Comparer(s).run({false, a.value, b.value});
}

bool same_range(const ExprStore& s, RangeId a, RangeId b) {
    return Comparer(s).run({true, a.value, b.value});
}

}  // namespace vexa::sema
