#include "vhdl-sema/static_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/thread.h"
#include "vhdl-sema/tests/type_fixture.h"

namespace vexa::sema {

void PrintTo(const StaticValue& v, std::ostream* os) {
    if (v.is_int())
        *os << "Int " << v.as_int();
    else if (v.is_real())
        *os << "Real " << v.as_real();
    else
        *os << "None";
}

namespace {

using testing::TypeFixture;
using V = StaticValue;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

struct Case {
    std::string what;
    ExprId expr;
    V want;
};

void check_cases(const Db& db, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(eval_static(db, c.expr), c.want);
    }
}

class StaticEval : public TypeFixture, public ::testing::Test {
protected:
    ExprId bin(DeclId f, ExprId a, ExprId b) { return call(f, {a, b}); }
    ExprId un(DeclId f, ExprId a) { return call(f, {a}); }
};

TEST_F(StaticEval, Literals) {
    uint32_t elems[] = {1, 2};
    check_cases(db, {
                        {"integer", lit(42), V::of_int(42)},
                        {"real", lit_r(1.5), V::of_real(1.5)},
                        {"physical", lit_phys(7), V::of_int(7)},
                        {"enumeration", lit_e(1, boolean), V::of_int(1)},
                        {"string", db.exprs.add_literal(lit_string(elems), integer, sp), V::none()},
                        {"null", db.exprs.add_literal(lit_null(), integer, sp), V::none()},
                        {"infinite real", lit_r(HUGE_VAL), V::none()},
                        {"NaN real", lit_r(std::nan("")), V::none()},
                    });
}

TEST_F(StaticEval, IntegerArithmetic) {
    check_cases(db, {
                        {"2 + 3", bin(add_int, lit(2), lit(3)), V::of_int(5)},
                        {"max + 1", bin(add_int, lit(kMax), lit(1)), V::none()},
                        {"min - 1", bin(sub_int, lit(kMin), lit(1)), V::none()},
                        {"3 * 4", bin(mul_int, lit(3), lit(4)), V::of_int(12)},
                        {"2**32 * 2**31", bin(mul_int, lit(1LL << 32), lit(1LL << 31)), V::none()},
                        {"5 / 2", bin(div_int, lit(5), lit(2)), V::of_int(2)},
                        {"-7 / 2 truncates", bin(div_int, lit(-7), lit(2)), V::of_int(-3)},
                        {"5 / 0", bin(div_int, lit(5), lit(0)), V::none()},
                        {"0 / 0", bin(div_int, lit(0), lit(0)), V::none()},
                        {"min / -1", bin(div_int, lit(kMin), lit(-1)), V::none()},
                        {"-5", un(neg_int, lit(5)), V::of_int(-5)},
                        {"-min", un(neg_int, lit(kMin)), V::none()},
                        {"+7", un(pos_int, lit(7)), V::of_int(7)},
                        {"abs -5", un(abs_int, lit(-5)), V::of_int(5)},
                        {"abs min", un(abs_int, lit(kMin)), V::none()},
                    });
}

TEST_F(StaticEval, ModAndRemSigns) {
    check_cases(db, {
                        {"7 mod -2", bin(mod_int, lit(7), lit(-2)), V::of_int(-1)},
                        {"7 rem -2", bin(rem_int, lit(7), lit(-2)), V::of_int(1)},
                        {"-7 mod 2", bin(mod_int, lit(-7), lit(2)), V::of_int(1)},
                        {"-7 rem 2", bin(rem_int, lit(-7), lit(2)), V::of_int(-1)},
                        {"-7 mod -2", bin(mod_int, lit(-7), lit(-2)), V::of_int(-1)},
                        {"7 mod 2", bin(mod_int, lit(7), lit(2)), V::of_int(1)},
                        {"-6 mod 4", bin(mod_int, lit(-6), lit(4)), V::of_int(2)},
                        {"6 mod 3", bin(mod_int, lit(6), lit(3)), V::of_int(0)},
                        {"-6 mod 3", bin(mod_int, lit(-6), lit(3)), V::of_int(0)},
                        {"5 mod 0", bin(mod_int, lit(5), lit(0)), V::none()},
                        {"5 rem 0", bin(rem_int, lit(5), lit(0)), V::none()},
                        {"min mod -1", bin(mod_int, lit(kMin), lit(-1)), V::none()},
                        {"min rem -1", bin(rem_int, lit(kMin), lit(-1)), V::none()},
                        {"min mod 7", bin(mod_int, lit(kMin), lit(7)), V::of_int(6)},
                        {"real operand", bin(mod_int, lit_r(7.0), lit(2)), V::none()},
                    });
}

TEST_F(StaticEval, Exponentiation) {
    check_cases(db,
                {
                    {"2 ** 62", bin(pow_int, lit(2), lit(62)), V::of_int(4611686018427387904LL)},
                    {"2 ** 63", bin(pow_int, lit(2), lit(63)), V::none()},
                    {"-2 ** 63", bin(pow_int, lit(-2), lit(63)), V::of_int(kMin)},
                    {"-2 ** 64", bin(pow_int, lit(-2), lit(64)), V::none()},
                    {"3 ** 39", bin(pow_int, lit(3), lit(39)), V::of_int(4052555153018976267LL)},
                    {"3 ** 40", bin(pow_int, lit(3), lit(40)), V::none()},
                    {"2 ** 0", bin(pow_int, lit(2), lit(0)), V::of_int(1)},
                    {"0 ** 0", bin(pow_int, lit(0), lit(0)), V::of_int(1)},
                    {"2 ** -1", bin(pow_int, lit(2), lit(-1)), V::none()},
                    {"1 ** (2**32 - 1)", bin(pow_int, lit(1), lit(4294967295LL)), V::of_int(1)},
                    {"-1 ** (2**32 - 1)", bin(pow_int, lit(-1), lit(4294967295LL)), V::of_int(-1)},
                    {"1 ** 2**32", bin(pow_int, lit(1), lit(4294967296LL)), V::none()},
                    {"2.0 ** 3", bin(pow_real, lit_r(2.0), lit(3)), V::of_real(8.0)},
                    {"2.0 ** -1", bin(pow_real, lit_r(2.0), lit(-1)), V::of_real(0.5)},
                    {"0.0 ** -1 is infinite", bin(pow_real, lit_r(0.0), lit(-1)), V::none()},
                    {"10.0 ** 400 overflows", bin(pow_real, lit_r(10.0), lit(400)), V::none()},
                    {"2.0 ** 2**31", bin(pow_real, lit_r(2.0), lit(1LL << 31)), V::none()},
                    {"2 ** 2.0", bin(pow_int, lit(2), lit_r(2.0)), V::none()},
                });
}

TEST_F(StaticEval, RealArithmeticStaysFinite) {
    check_cases(db, {
                        {"1 + 0.5", bin(add_real, lit(1), lit_r(0.5)), V::of_real(1.5)},
                        {"7.0 / 2.0", bin(div_real, lit_r(7.0), lit_r(2.0)), V::of_real(3.5)},
                        {"1.0 / 0.0", bin(div_real, lit_r(1.0), lit_r(0.0)), V::none()},
                        {"0.0 / 0.0", bin(div_real, lit_r(0.0), lit_r(0.0)), V::none()},
                        {"1.0 / 0 (integer zero)", bin(div_real, lit_r(1.0), lit(0)), V::none()},
                        {"1e308 * 10.0", bin(mul_real, lit_r(1e308), lit_r(10.0)), V::none()},
                        {"-2.5", un(neg_real, lit_r(2.5)), V::of_real(-2.5)},
                    });
}

TEST_F(StaticEval, Comparisons) {
    check_cases(db, {
                        {"1 = 1.0", bin(eq_real, lit(1), lit_r(1.0)), V::of_int(1)},
                        {"1 = 2", bin(eq_int, lit(1), lit(2)), V::of_int(0)},
                        {"3 < 4", bin(lt_int, lit(3), lit(4)), V::of_int(1)},
                        {"4 < 3", bin(lt_int, lit(4), lit(3)), V::of_int(0)},
                        {"3 >= 3", bin(ge_int, lit(3), lit(3)), V::of_int(1)},
                        {"3 /= 3", bin(ne_int, lit(3), lit(3)), V::of_int(0)},
                        {"max < min compared as integers", bin(lt_int, lit(kMax), lit(kMax - 1)),
                         V::of_int(0)},
                    });
}

TEST_F(StaticEval, CallsThatAreNotFolded) {
    DeclId v = object("v", ObjectClass::Variable, integer);
    DeclId f = user_function("f", {integer}, integer, pkg);
    check_cases(db, {
                        {"operator not folded", bin(and_bool, lit_e(1, boolean), lit_e(1, boolean)),
                         V::none()},
                        {"user function", un(f, lit(1)), V::none()},
                        {"variable operand", bin(add_int, name(v), lit(1)), V::none()},
                        {"absent argument", call(add_int, {lit(1), ExprId::none()}), V::none()},
                        {"wrong arity", call(add_int, {lit(1)}), V::none()},
                    });
}

TEST_F(StaticEval, NamesOfConstantsAndLiterals) {
    DeclId c = constant("c", integer, bin(mul_int, lit(3), lit(4)));
    DeclId c2 = constant("c2", integer, name(c));
    DeclId deferred = constant("d", integer, std::nullopt);
    DeclId generic = object("g", ObjectClass::Constant, integer, lit(12), InterfaceKind::Generic);
    DeclId sig = object("s", ObjectClass::Signal, integer, lit(1));
    DeclId var = object("v", ObjectClass::Variable, integer, lit(1));
    DeclId alias =
        declare(db, pkg, Decl{intern(db, "a"), ObjectAliasData{name(c2)}, pkg, sp}, FileId());
    DeclId lp =
        declare(db, pkg, Decl{intern(db, "i"), LoopParameterData{integer}, pkg, sp}, FileId());
    check_cases(db, {
                        {"constant 3 * 4", name(c), V::of_int(12)},
                        {"constant of a constant", name(c2), V::of_int(12)},
                        {"alias of a constant", name(alias), V::of_int(12)},
                        {"deferred constant", name(deferred), V::none()},
                        {"generic", name(generic), V::none()},
                        {"signal", name(sig), V::none()},
                        {"variable", name(var), V::none()},
                        {"loop parameter", name(lp), V::none()},
                        {"enumeration literal", name(enum_literal(boolean, "true")), V::of_int(1)},
                        {"c + 1", bin(add_int, name(c), lit(1)), V::of_int(13)},
                    });
}

TEST_F(StaticEval, ConversionsRoundHalfAwayFromZero) {
    TypeId gint = generic_type("gi", GenericTypeClass::Integer);
    TypeId gfloat = generic_type("gf", GenericTypeClass::Floating);
    check_cases(
        db,
        {
            {"integer(2.5)", convert(integer, lit_r(2.5)), V::of_int(3)},
            {"integer(-2.5)", convert(integer, lit_r(-2.5)), V::of_int(-3)},
            {"integer(2.4)", convert(integer, lit_r(2.4)), V::of_int(2)},
            {"integer(-0.5)", convert(integer, lit_r(-0.5)), V::of_int(-1)},
            {"integer(0.49999999999999994)", convert(integer, lit_r(0.49999999999999994)),
             V::of_int(0)},
            {"integer(largest double below 2**63)", convert(integer, lit_r(9223372036854774784.0)),
             V::of_int(9223372036854774784LL)},
            {"integer(2**63)", convert(integer, lit_r(9223372036854775808.0)), V::none()},
            {"integer(-2**63)", convert(integer, lit_r(-9223372036854775808.0)), V::of_int(kMin)},
            {"integer(-1e19)", convert(integer, lit_r(-1e19)), V::none()},
            {"integer(7)", convert(integer, lit(7)), V::of_int(7)},
            {"real(3)", convert(real, lit(3)), V::of_real(3.0)},
            {"integer'(5)", qualified(integer, lit(5)), V::of_int(5)},
            {"boolean'(true) keeps its value", qualified(boolean, lit_e(1, boolean)), V::of_int(1)},
            {"range <> formal rounds", convert(gint, lit_r(1.5)), V::of_int(2)},
            {"range <> . <> formal gives a real", convert(gfloat, lit(2)), V::of_real(2.0)},
            {"universal_integer(2.5)", convert(kUniversalInteger, lit_r(2.5)), V::of_int(3)},
            {"not static stays so", convert(real, convert(integer, lit_r(1e300))), V::none()},
        });
}

TEST_F(StaticEval, AttributesOfTypes) {
    TypeId down = range_subtype("down", integer, 10, 0, true);
    TypeId up = range_subtype("up", integer, 1, 8);
    TypeId down2 = subtype("down2", down);
    RangeId rev = db.exprs.add_type_range(up, 0, true, up);
    TypeId reversed = subtype("rev", integer, Constraint::of_range(rev));
    TypeId arr = array_type("arr", {integer}, boolean);
    ExprId value_prefix =
        db.exprs.add_attr(AttrPrefix::of_value(lit(1)), AttrKind::Left, std::nullopt, integer, sp);
    check_cases(
        db,
        {
            {"character'pos('A')", type_attr(character, AttrKind::Pos, lit_e(65, character)),
             V::of_int(65)},
            {"boolean'val(1)", type_attr(boolean, AttrKind::Val, lit(1)), V::of_int(1)},
            {"boolean'succ(true) is past the end",
             type_attr(boolean, AttrKind::Succ, lit_e(1, boolean)), V::of_int(2)},
            {"boolean'pred(false)", type_attr(boolean, AttrKind::Pred, lit_e(0, boolean)),
             V::of_int(-1)},
            {"integer'succ(max)", type_attr(integer, AttrKind::Succ, lit(kMax)), V::none()},
            {"integer'pred(min)", type_attr(integer, AttrKind::Pred, lit(kMin)), V::none()},
            {"real'pos(1.0)", type_attr(real, AttrKind::Pos, lit_r(1.0)), V::none()},
            {"integer'pos(1.0)", type_attr(integer, AttrKind::Pos, lit_r(1.0)), V::none()},
            {"integer'pos without argument", type_attr(integer, AttrKind::Pos), V::none()},
            {"down'left", type_attr(down, AttrKind::Left), V::of_int(10)},
            {"down'right", type_attr(down, AttrKind::Right), V::of_int(0)},
            {"down'low", type_attr(down, AttrKind::Low), V::of_int(0)},
            {"down'high", type_attr(down, AttrKind::High), V::of_int(10)},
            {"down2'left (inherited direction)", type_attr(down2, AttrKind::Left), V::of_int(10)},
            {"up'left", type_attr(up, AttrKind::Left), V::of_int(1)},
            {"up'right", type_attr(up, AttrKind::Right), V::of_int(8)},
            {"integer'high", type_attr(integer, AttrKind::High), V::of_int(2147483647)},
            {"boolean'right", type_attr(boolean, AttrKind::Right), V::of_int(1)},
            {"real'low", type_attr(real, AttrKind::Low), V::of_real(-1.7976931348623157e308)},
            {"time'high", type_attr(time, AttrKind::High), V::of_int(kMax)},
            {"range given by an attribute", type_attr(reversed, AttrKind::Left), V::none()},
            {"array'left", type_attr(arr, AttrKind::Left), V::none()},
            {"integer'length", type_attr(integer, AttrKind::Length), V::none()},
            {"value prefix", value_prefix, V::none()},
        });
}

// Analysis runs on a thread with a 1 GiB stack; so do the deep cases, which also hold in
// sanitizer builds, whose frames are much larger.
TEST_F(StaticEval, DeepTreesExceedTheBudget) {
    ExprId e = lit(0);
    for (int i = 0; i < 1000; ++i) e = bin(add_int, e, lit(1));
    const ExprId shallow = e;
    for (int i = 0; i < 20000; ++i) e = bin(add_int, e, lit(1));
    const ExprId deep = e;
    V shallow_value = V::none(), deep_value = V::of_int(0), default_value = V::of_int(0);
    DepthBudget shallow_budget, deep_budget;
    auto worker = platform::spawn_thread("analysis", size_t{1} << 30, [&] {
        shallow_value = eval_static(db, shallow, shallow_budget);
        deep_value = eval_static(db, deep, deep_budget);
        default_value = eval_static(db, deep);
    });
    ASSERT_TRUE(worker.has_value()) << worker.error().message;
    EXPECT_TRUE(worker->join().has_value());
    EXPECT_EQ(shallow_value, V::of_int(1000));
    EXPECT_FALSE(shallow_budget.exceeded);
    EXPECT_EQ(deep_value, V::none());
    EXPECT_TRUE(deep_budget.exceeded);  // the caller reports it; the value is not "not static"
    EXPECT_EQ(deep_budget.depth, 0u);
    EXPECT_EQ(default_value, V::none());

    // A budget spent by a type range (a subtype whose bound is a deep expression).
    TypeId deep_sub = subtype("deep", integer,
                              Constraint::of_range(explicit_range(lit(0), deep, false, integer)));
    DepthBudget small{50};
    EXPECT_EQ(sema_type_range(db, deep_sub, small), std::nullopt);
    EXPECT_TRUE(small.exceeded);
}

// On a small stack (a low `ulimit -v` leaves the programs less than they ask for), a tree the
// default budget allows runs out of stack first: the guards stop the descent while room is left.
TEST_F(StaticEval, ASmallStackEndsTheDescentBeforeItOverflows) {
    ExprId e = lit(0);
    for (int i = 0; i < 9000; ++i) e = bin(add_int, e, lit(1));
    V value = V::of_int(0);
    DepthBudget budget;
    auto worker = platform::spawn_thread("analysis", size_t{2} << 20, [&] { value = eval_static(db, e, budget); });
    ASSERT_TRUE(worker.has_value()) << worker.error().message;
    EXPECT_TRUE(worker->join().has_value());
    EXPECT_EQ(value, V::none());
    EXPECT_TRUE(budget.exceeded);
    EXPECT_EQ(budget.depth, 0u);
}

TEST(DepthBudget, GuardsCountAndRefuse) {
    DepthBudget budget{3};
    {
        DepthGuard a(budget), b(budget), c(budget);
        EXPECT_TRUE(a && b && c);
        EXPECT_EQ(budget.depth, 3u);
        DepthGuard d(budget);
        EXPECT_FALSE(d);
        EXPECT_TRUE(budget.exceeded);
        EXPECT_EQ(budget.depth, 3u);
    }
    EXPECT_EQ(budget.depth, 0u);
    EXPECT_TRUE(budget.exceeded);  // stays until reported
    budget.reset_exceeded();
    DepthGuard e(budget);
    EXPECT_TRUE(e);
    EXPECT_FALSE(budget.exceeded);

    syntax::Diagnostic d = nested_too_deeply(Span{4, 9});
    EXPECT_EQ(d.message,
              "the text is nested too deeply to analyze; analysis of this construct stops here");
    EXPECT_EQ(d.rule, syntax::Rule::Unsupported);
    EXPECT_EQ(d.level, syntax::DiagLevel::Error);
    EXPECT_EQ(d.span.start, 4u);
}

TEST_F(StaticEval, TypeRanges) {
    DeclId var = object("v", ObjectClass::Variable, integer);
    TypeId down = range_subtype("down", integer, 10, 0, true);
    RangeId dyn = explicit_range(lit(0), name(var), false, integer);
    TypeId dynamic = subtype("dyn", integer, Constraint::of_range(dyn));
    TypeId arr = array_type("arr", {integer}, boolean);
    struct RangeCase {
        const char* what;
        TypeId type;
        std::optional<StaticRange> want;
    };
    const RangeCase cases[] = {
        {"10 downto 0", down, StaticRange{V::of_int(0), V::of_int(10)}},
        {"subtype of it", subtype("down2", down), StaticRange{V::of_int(0), V::of_int(10)}},
        {"boolean", boolean, StaticRange{V::of_int(0), V::of_int(1)}},
        {"integer", integer, StaticRange{V::of_int(-2147483648LL), V::of_int(2147483647LL)}},
        {"real", real,
         StaticRange{V::of_real(-1.7976931348623157e308), V::of_real(1.7976931348623157e308)}},
        {"non-static bound", dynamic, std::nullopt},
        {"array", arr, std::nullopt},
        {"universal_integer", kUniversalInteger, std::nullopt},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sema_type_range(db, c.type), c.want);
    }
}

TEST_F(StaticEval, RangeValuesInRangeOrder) {
    TypeId down = range_subtype("down", integer, 10, 0, true);
    TypeId up = range_subtype("up", integer, 1, 8);
    RangeId idx0 = explicit_range(lit(7), lit(0), true, integer);
    TypeId arr = array_type("arr", {integer, integer}, boolean);
    TypeId word = subtype("word", arr, Constraint::of_index({idx0, std::nullopt}));
    TypeId word2 = subtype("word2", word);
    auto& x = db.exprs;
    using R = std::optional<StaticRange>;
    auto pair = [](int64_t a, int64_t b) { return R(StaticRange{V::of_int(a), V::of_int(b)}); };
    struct RangeCase {
        const char* what;
        RangeId range;
        R want;
    };
    const RangeCase cases[] = {
        {"10 downto 0", explicit_range(lit(10), lit(0), true, integer), pair(10, 0)},
        {"0 to 3", explicit_range(lit(0), lit(3), false, integer), pair(0, 3)},
        {"down'range", x.add_type_range(down, 0, false, down), pair(10, 0)},
        {"down'reverse_range", x.add_type_range(down, 0, true, down), pair(0, 10)},
        {"up'range", x.add_type_range(up, 0, false, up), pair(1, 8)},
        {"word'range", x.add_type_range(word, 0, false, integer), pair(7, 0)},
        {"word'reverse_range", x.add_type_range(word, 0, true, integer), pair(0, 7)},
        {"word2'range (through the chain)", x.add_type_range(word2, 0, false, integer), pair(7, 0)},
        {"open dimension", x.add_type_range(word, 1, false, integer), std::nullopt},
        {"dimension beyond", x.add_type_range(word, 2, false, integer), std::nullopt},
        {"unconstrained array", x.add_type_range(arr, 0, false, integer), std::nullopt},
        {"object range", x.add_array_attribute_range(lit(0), 0, false, integer), std::nullopt},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_range_values(db, c.range), c.want);
    }
}

TEST(StaticValue, RealsMustBeFiniteAndAccessorsCheckTheTag) {
    EXPECT_FALSE(V::of_real(HUGE_VAL).is_static());
    EXPECT_FALSE(V::of_real(-HUGE_VAL).is_static());
    EXPECT_FALSE(V::of_real(std::nan("")).is_static());
    EXPECT_EQ(V::of_int(3).to_real(), 3.0);
    EXPECT_THROW((void)V::of_int(3).as_real(), InternalError);
    EXPECT_THROW((void)V::none().as_int(), InternalError);
}

}  // namespace
}  // namespace vexa::sema
