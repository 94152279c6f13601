#include "vhdl-sema/analyzed_expr.h"
#include "vhdl-sema/tree_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace vexa::sema {
namespace {

constexpr TypeId kT{7};
constexpr Span kSpan{10, 20};

TEST(AnalyzedExpr, LiteralsRoundTrip) {
    ExprStore s;
    const LiteralValue cases[] = {
        lit_integer(std::numeric_limits<int64_t>::min()),
        lit_integer(-1),
        lit_physical(1'000'000'000'000'000ll),
        lit_real(-2.5),
        lit_real(std::numeric_limits<double>::infinity()),
        lit_enum(3),
        lit_null(),
    };
    for (const LiteralValue& v : cases) {
        ExprId id = s.add_literal(v, kT, kSpan);
        LiteralValue got = s.literal(id);
        EXPECT_EQ(got.kind, v.kind);
        EXPECT_EQ(got.integer, v.integer);
        EXPECT_EQ(got.real, v.real);
        EXPECT_EQ(got.position, v.position);
        EXPECT_EQ(s[id].kind, AnalyzedExprKind::Literal);
        EXPECT_EQ(s[id].ty, kT);
        EXPECT_EQ(s[id].span, kSpan);
    }
    std::vector<uint32_t> text{72, 105};
    ExprId str = s.add_literal(lit_string(text), kT, kSpan);
    auto got = s.literal(str).string;
    EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.end()), text);
    // T'() holds an empty string.
    EXPECT_TRUE(s.literal(s.add_literal(lit_string({}), kT, kSpan)).string.empty());
}

TEST(AnalyzedExpr, OperandsAndLists) {
    ExprStore s;
    ExprId a = s.add_name(DeclId(1), kT, kSpan);
    ExprId b = s.add_name(DeclId(2), kT, kSpan);
    EXPECT_EQ(s[a].decl(), DeclId(1));

    // A call whose second argument is omitted keeps an absent entry there.
    ExprId call =
        s.add_call(DeclId(9), std::vector<ExprId>{a, ExprId::none(), b}, std::nullopt, kT, kSpan);
    ASSERT_EQ(s.args(call).size(), 3u);
    EXPECT_FALSE(s.args(call)[1].valid());
    EXPECT_EQ(s[call].callee(), DeclId(9));
    EXPECT_FALSE(s[call].object().has_value());
    ExprId method = s.add_call(DeclId(9), {}, a, kT, kSpan);
    EXPECT_EQ(s[method].object(), a);
    EXPECT_TRUE(s.args(method).empty());

    // A list read from the store can be handed back to it.
    ExprId again = s.add_call(DeclId(9), s.args(call), std::nullopt, kT, kSpan);
    EXPECT_TRUE(same_expr(s, call, again));

    ExprId index = s.add_index(a, std::vector<ExprId>{b, b}, kT, kSpan);
    EXPECT_EQ(s[index].prefix(), a);
    EXPECT_EQ(s.indexes(index).size(), 2u);

    RangeId r = s.add_explicit_range(a, true, b, kT);
    ExprId slice = s.add_slice(a, r, kT, kSpan);
    EXPECT_EQ(s[slice].range(), r);
    EXPECT_TRUE(s[r].descending());
    EXPECT_EQ(s[r].left(), a);
    EXPECT_EQ(s[r].right(), b);

    ExprId field = s.add_field(a, 4, kT, kSpan);
    EXPECT_EQ(s[field].field(), 4u);
    EXPECT_EQ(s[s.add_deref(a, kT, kSpan)].prefix(), a);
    EXPECT_EQ(s[s.add_qualified(a, kT, kSpan)].operand(), a);
    EXPECT_EQ(s[s.add_convert(b, kT, kSpan)].operand(), b);

    ExprId attr = s.add_attr(AttrPrefix::of_type(TypeId(3)), AttrKind::Pos, a, kT, kSpan);
    EXPECT_EQ(s[attr].attr(), AttrKind::Pos);
    EXPECT_EQ(s[attr].attr_prefix().type(), TypeId(3));
    EXPECT_EQ(s[attr].attr_arg(), a);
    EXPECT_THROW((void)s[attr].attr_prefix().value(), InternalError);
    ExprId name_attr =
        s.add_attr(AttrPrefix::of_entity(DeclId(5)), AttrKind::PathName, std::nullopt, kT, kSpan);
    EXPECT_EQ(s[name_attr].attr_prefix().entity(), DeclId(5));
    EXPECT_FALSE(s[name_attr].attr_arg().has_value());

    ExprId alloc = s.add_allocator(std::nullopt, TypeId(4), kT, kSpan);
    EXPECT_FALSE(s[alloc].init().has_value());
    EXPECT_EQ(s[alloc].subtype(), TypeId(4));

    ExprId cond = s.add_conditional(std::vector<ConditionalArm>{{a, b}}, b, kT, kSpan);
    ASSERT_EQ(s.arms(cond).size(), 1u);
    EXPECT_EQ(s.arms(cond)[0].condition, a);
    EXPECT_EQ(s[cond].otherwise(), b);

    ExprId ext = s.add_external(ObjectClass::Signal, Symbol(12), std::vector<ExprId>{a}, kT, kSpan);
    EXPECT_EQ(s[ext].external_class(), ObjectClass::Signal);
    EXPECT_EQ(s[ext].path(), Symbol(12));
    EXPECT_EQ(s.indexes(ext).size(), 1u);

    ExprId formal = s.add_formal_value(kT, kSpan);
    ExprId conv = s.add_param_conversion(a, b, formal, kT, kSpan);
    EXPECT_EQ(s[conv].value(), a);
    EXPECT_EQ(s[conv].target(), b);
    EXPECT_EQ(s[conv].back(), formal);

    // Accessors check the kind.
    EXPECT_THROW((void)s[a].callee(), InternalError);
    EXPECT_THROW((void)s[call].prefix(), InternalError);
    EXPECT_THROW((void)s.args(a), InternalError);
    EXPECT_THROW((void)s[r].dimension(), InternalError);
    EXPECT_THROW((void)s[ExprId(100000)], InternalError);
}

TEST(AnalyzedExpr, AggregatesAndChoices) {
    ExprStore s;
    ExprId v = s.add_literal(lit_integer(1), kT, kSpan);
    RangeId r = s.add_type_range(TypeId(2), 1, false, TypeId(3));
    ChoiceList choices = s.add_choices(std::vector<Choice>{Choice::of_range(r), Choice::others()});
    ChoiceList field = s.add_choices(std::vector<Choice>{Choice::of_element(2)});
    ExprId agg = s.add_aggregate(
        std::vector<AggregateElement>{{ChoiceList{}, v}, {choices, v}, {field, v}}, kT, kSpan);
    auto els = s.elements(agg);
    ASSERT_EQ(els.size(), 3u);
    EXPECT_TRUE(s.choices(els[0].choices).empty());
    ASSERT_EQ(s.choices(els[1].choices).size(), 2u);
    EXPECT_EQ(s.choices(els[1].choices)[0].range(), r);
    EXPECT_EQ(s.choices(els[1].choices)[1].kind, ChoiceKind::Others);
    EXPECT_EQ(s.choices(els[2].choices)[0].element(), 2u);
    EXPECT_EQ(s[r].type_mark(), TypeId(2));
    EXPECT_EQ(s[r].dimension(), 1u);
    EXPECT_EQ(s[r].ty, TypeId(3));
    EXPECT_THROW((void)s.choices(els[2].choices)[0].expr(), InternalError);

    ExprList list = s.add_list(std::vector<ExprId>{v, v});
    EXPECT_EQ(s.list(list).size(), 2u);
}

// What a layer composes over an analysed store: one node of each list-holding kind, over the
// store's own nodes.
struct Composed {
    ExprId call, string, aggregate, conditional;
    RangeId range;
};

Composed compose(ExprStore& layer, ExprId below) {
    Composed c;
    ExprId n = layer.add_name(DeclId(5), kT, kSpan);
    c.call = layer.add_call(DeclId(9), std::vector<ExprId>{below, n}, std::nullopt, kT, kSpan);
    const std::vector<uint32_t> text{65, 66};
    c.string = layer.add_literal(lit_string(text), kT, kSpan);
    c.range = layer.add_explicit_range(below, false, n, kT);
    AggregateElement el{layer.add_choices(std::vector<Choice>{Choice::of_range(c.range)}), n};
    c.aggregate = layer.add_aggregate(std::vector<AggregateElement>{el}, kT, kSpan);
    c.conditional = layer.add_conditional(std::vector<ConditionalArm>{{below, n}}, c.call, kT, kSpan);
    return c;
}

// Reads `c` through `s` (the layer, or the analysed store with the layer installed).
void expect_composed(const ExprStore& s, const Composed& c, ExprId below) {
    ASSERT_EQ(s.args(c.call).size(), 2u);
    EXPECT_EQ(s.args(c.call)[0], below);
    EXPECT_EQ(s[s.args(c.call)[1]].decl(), DeclId(5));
    auto text = s.literal(c.string).string;
    EXPECT_EQ(std::vector<uint32_t>(text.begin(), text.end()), (std::vector<uint32_t>{65, 66}));
    EXPECT_EQ(s[c.range].left(), below);
    ASSERT_EQ(s.elements(c.aggregate).size(), 1u);
    EXPECT_EQ(s.choices(s.elements(c.aggregate)[0].choices)[0].range(), c.range);
    ASSERT_EQ(s.arms(c.conditional).size(), 1u);
    EXPECT_EQ(s.arms(c.conditional)[0].condition, below);
    EXPECT_EQ(s[c.conditional].otherwise(), c.call);
}

TEST(AnalyzedExpr, LayersComposeWithoutChangingTheStoreBelow) {
    ExprStore analysed;
    ExprId below = analysed.add_name(DeclId(1), kT, kSpan);
    analysed.add_call(DeclId(2), std::vector<ExprId>{below}, std::nullopt, kT, kSpan);
    const std::vector<uint32_t> text{1, 2, 3};
    analysed.add_literal(lit_string(text), kT, kSpan);
    const ExprStoreMark before = analysed.mark();

    ExprStore layer = ExprStore::layer_over(analysed);
    EXPECT_TRUE(layer.is_layer());
    EXPECT_EQ(layer.node_count(), analysed.node_count());
    const Composed c = compose(layer, below);
    EXPECT_GE(c.call.value, analysed.node_count());
    EXPECT_EQ(analysed.mark(), before);
    EXPECT_EQ(layer[below].decl(), DeclId(1));
    expect_composed(layer, c, below);
    {
        const ExprLayerScope installed(&layer);
        expect_composed(analysed, c, below);
    }

    // Two layers over one store, each installed on its own thread, give their own nodes the
    // same ids.
    ExprStore other = ExprStore::layer_over(analysed);
    ExprId mine = other.add_name(DeclId(8), kT, kSpan);
    EXPECT_EQ(mine, ExprId(analysed.node_count()));
    DeclId seen[2];
    std::thread a([&] {
        const ExprLayerScope installed(&layer);
        seen[0] = analysed[ExprId(analysed.node_count())].decl();
    });
    std::thread b([&] {
        const ExprLayerScope installed(&other);
        seen[1] = analysed[ExprId(analysed.node_count())].decl();
    });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], DeclId(5));
    EXPECT_EQ(seen[1], DeclId(8));

    // Trial analysis in a layer cuts back to its own mark.
    const ExprStoreMark mark = layer.mark();
    layer.add_name(DeclId(3), kT, kSpan);
    layer.cut_back(mark);
    EXPECT_EQ(layer.mark(), mark);
    expect_composed(layer, c, below);
}

TEST(AnalyzedExpr, StructuralEquality) {
    ExprStore s;
    auto build = [&](int64_t lit, uint32_t field) {
        ExprId n = s.add_name(DeclId(1), kT, kSpan);
        ExprId l = s.add_literal(lit_integer(lit), kT, kSpan);
        RangeId r = s.add_explicit_range(l, false, l, kT);
        ExprId sl = s.add_slice(n, r, kT, kSpan);
        AggregateElement el{s.add_choices(std::vector<Choice>{Choice::of_expr(l)}), sl};
        ExprId agg = s.add_aggregate(std::vector<AggregateElement>{el}, kT, kSpan);
        return s.add_field(agg, field, kT, kSpan);
    };
    ExprId a = build(1, 0);
    EXPECT_TRUE(same_expr(s, a, build(1, 0)));
    EXPECT_FALSE(same_expr(s, a, build(2, 0)));
    EXPECT_FALSE(same_expr(s, a, build(1, 1)));
    ExprId retyped = s.add_retyped(a, TypeId(8), kSpan);
    EXPECT_FALSE(same_expr(s, a, retyped));
    EXPECT_EQ(s[retyped].field(), 0u);
    EXPECT_TRUE(same_expr(s, a, s.add_retyped(retyped, kT, kSpan)));
    ExprId r1 = s.add_literal(lit_real(std::nan("")), kT, kSpan);
    ExprId r2 = s.add_literal(lit_real(std::nan("")), kT, kSpan);
    EXPECT_TRUE(same_expr(s, r1, r2));  // equal bits

    // A very deep tree (a long chain of operators) compares without deep recursion.
    ExprId x = s.add_name(DeclId(1), kT, kSpan), y = x;
    for (int i = 0; i < 200000; ++i) {
        x = s.add_call(DeclId(2), std::vector<ExprId>{x, a}, std::nullopt, kT, kSpan);
        y = s.add_call(DeclId(2), std::vector<ExprId>{y, a}, std::nullopt, kT, kSpan);
    }
    EXPECT_TRUE(same_expr(s, x, y));
    std::vector<DeclId> names;
    collect_expr_names(s, x, names);
    EXPECT_EQ(names.size(), 200001u);
}

}  // namespace
}  // namespace vexa::sema
