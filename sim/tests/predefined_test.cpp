/*
 * Runs eval_predefined, the evaluator of the predefined VHDL operators, on operand values paired
 * with their types and compares each outcome as text. Most tests fill a table of cases, and a
 * macro evaluates each row and turns the result, or its error message, into a string, so successes
 * and failures share one expected column. Facts the text cannot show, such as array bounds,
 * storage form, shared payloads and the sign of zero, are asserted separately after the table. The
 * host is part of the fixture, so what it records, such as reports, can be checked after the
 * evaluations that caused it.
 */
#include "sim/predefined.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sim/image.h"
#include "sim/tests/std_types.h"
#include "sim/text.h"
#include "sim/text_forms.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

using sema::TypeId;
using testing::std_types;
using Op = PredefOp;

// The ends of the 64-bit range, where negation, division by -1 and adding or subtracting one
// overflow in C++. Many rows use them to show that the evaluator checks before it computes.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Serves for every discrete or physical operand: a character is its code, an enumeration literal
// its position (bit '1' is 1), and a time its count of fs, so 10 ns is I(10000000). The type
// passed alongside decides how the number is read.
Value I(int64_t x) {
    return Value::of_int(x);
}
Value R(double x) {
    return Value::of_real(x);
}

// Gives the array its left bound and direction; the right bound follows from the element count, so
// ints({1, 2}, 5, Dir::Downto) has the range 5 downto 4. With no arguments beyond the list the
// range starts at 0 and ascends. Small non-negative elements end up in byte storage, which the
// storage test below asserts for values from 1 to 200.
Value ints(std::initializer_list<int64_t> xs, int64_t left = 0, Dir dir = Dir::To) {
    std::vector<Value> v;
    for (int64_t x : xs) v.push_back(Value::of_int(x));
    return array_from_values(std::move(v), left, dir);
}
// The same elements in Vals storage.
Value vals(std::initializer_list<int64_t> xs, int64_t left = 0, Dir dir = Dir::To) {
    Value a = ints(xs, left, dir);
    // A real does not fit byte storage, so writing one into element 0 forces the array over to
    // Vals; the next line puts the integer back and the array stays in Vals. Both writes touch
    // element 0, so the list must not be empty.
    array_set(array_make_mut(a), 0, R(0));
    array_set(array_make_mut(a), 0, I(*xs.begin()));
    return a;
}
// A BIT_VECTOR written left to right.
Value bits(std::string_view s) {
    std::vector<Value> v;
    // Anything other than '1' becomes 0, so a mistyped digit is not noticed here.
    for (char c : s) v.push_back(Value::of_int(c == '1'));
    return array_from_values(std::move(v), 0, Dir::To);
}
// A STD_ULOGIC_VECTOR written left to right.
Value ulv(std::string_view s) {
    std::vector<Value> v;
    // The position in this string is the value of the literal: U is 0, X is 1, '0' is 2, '1' is 3,
    // and so on to '-' at 8. Note that '1' is therefore 3 here but 1 in a BIT. The characters must
    // come from this set, since find returns npos for others.
    for (char c : s) v.push_back(Value::of_int(std::string_view("UX01ZWLH-").find(c)));
    return array_from_values(std::move(v), 0, Dir::To);
}
// Uses the same numbering as ulv for a single element, so ul('H') is 7.
Value ul(char c) {
    return I(static_cast<int64_t>(std::string_view("UX01ZWLH-").find(c)));
}

class PredefinedTest : public ::testing::Test {
protected:
    const testing::StdTypes& t = std_types();
    // GoogleTest builds a new fixture object for each test, so the reports collected by the host
    // start out empty every time. The declaration order matters too: ctx below is initialised from
    // host and run_types, and members are initialised in the order they are declared.
    StaticPredefHost host{t.db()};
    const RunTypes run_types = lower_types(t.db());
    PredefContext ctx{t.db(), run_types, host};

    // The operand types travel next to the values because a Value alone does not say whether 1 is
    // an integer, a BIT or a time. The callee matters for Op::Native, which needs to know the
    // subprogram to run; the other tests leave it at its default.
    EvalResult eval(Op op, std::vector<Value> args, std::vector<TypeId> types, TypeId result,
                    sema::DeclId callee = {}) {
        return eval_predefined(ctx, op, callee, args, types, result);
    }
    // The 'IMAGE of a result in the result type, or the error.
    std::string show(const EvalResult& r, TypeId type) {
        // The prefix keeps an error apart from a result, and a row can expect a failure by writing
        // the prefix and the message. A result is formatted by its type: the value 1 reads "true"
        // as a BOOLEAN, "'1'" as a BIT and "1" as an INTEGER.
        if (!r) return "error: " + r.error();
        return composite_image(t.db(), type, *r);
    }
    // Gives the left bound and direction only, as in "7 downto", since the length is visible in
    // the image. A failed evaluation or a scalar yields a text that matches no expected bounds, so
    // the test fails instead of reading an array that is not there.
    std::string bounds(const EvalResult& r) {
        if (!r || !r->is_array()) return "not an array";
        return std::to_string(r->array().left) + " " + std::string(dir_text(r->array().dir));
    }
};

// One row of a table. The result type is used twice, once as the type the evaluator is asked for
// and once to format what it returns, and the label is printed when the comparison fails.
struct Case {
    const char* what;
    Op op;
    std::vector<Value> args;
    std::vector<TypeId> types;
    TypeId result;
    std::string expected;
};

// A macro rather than a function, so it expands inside the test body and a failure points at that
// test. It uses EXPECT_EQ, so one failing row does not hide the rows after it. The last statement
// has no semicolon; the caller supplies it.
#define RUN_CASES(cases)        \
    for (const Case& c : cases) \
    EXPECT_EQ(show(eval(c.op, c.args, c.types, c.result), c.result), c.expected) << c.what

// Arrays compare element by element from the left, and when one is a prefix of the other the
// shorter is the smaller, so "ab" < "abc". Index ranges are ignored: 1 to 2 and 5 downto 4 with
// the same elements are equal.
TEST_F(PredefinedTest, Relations) {
    const TypeId i = t.integer, r = t.real, b = t.boolean, s = t.string;
    // The one-element arrays guard against comparing raw bytes with the wrong sign: 1 < 200 fails
    // if bytes are read as signed, and -1 < 0 fails if integers are read as unsigned. The Vals
    // rows cross the two storage forms. With a NaN operand, < is false but <= is true, the outcome
    // of negating >. Records have equality by fields but no order, so < gives false even for 1 and
    // 2.
    const std::vector<Case> cases = {
        {"3 < 4", Op::Lt, {I(3), I(4)}, {i, i}, b, "true"},
        {"min < max", Op::Lt, {I(kMin), I(kMax)}, {i, i}, b, "true"},
        {"4 <= 4", Op::Le, {I(4), I(4)}, {i, i}, b, "true"},
        {"4 > 4", Op::Gt, {I(4), I(4)}, {i, i}, b, "false"},
        {"4 >= 4", Op::Ge, {I(4), I(4)}, {i, i}, b, "true"},
        {"4 /= 4", Op::Ne, {I(4), I(4)}, {i, i}, b, "false"},
        {"0.0 = -0.0", Op::Eq, {R(0.0), R(-0.0)}, {r, r}, b, "true"},
        {"NaN = NaN", Op::Eq, {R(NAN), R(NAN)}, {r, r}, b, "false"},
        {"NaN /= NaN", Op::Ne, {R(NAN), R(NAN)}, {r, r}, b, "true"},
        {"NaN < 1.0", Op::Lt, {R(NAN), R(1.0)}, {r, r}, b, "false"},
        {"NaN <= 1.0", Op::Le, {R(NAN), R(1.0)}, {r, r}, b, "true"},
        {"abc < abd", Op::Lt, {string_value("abc"), string_value("abd")}, {s, s}, b, "true"},
        {"ab < abc", Op::Lt, {string_value("ab"), string_value("abc")}, {s, s}, b, "true"},
        {"abc > ab", Op::Gt, {string_value("abc"), string_value("ab")}, {s, s}, b, "true"},
        {"bytes above 127 order unsigned", Op::Lt, {ints({1}), ints({200})}, {s, s}, b, "true"},
        {"ranges play no part",
         Op::Eq,
         {ints({1, 2}, 1), ints({1, 2}, 5, Dir::Downto)},
         {s, s},
         b,
         "true"},
        {"Vals against Bytes", Op::Lt, {vals({1, 2}), ints({1, 3})}, {s, s}, b, "true"},
        {"Vals equal Bytes", Op::Eq, {vals({1, 2}), ints({1, 2})}, {s, s}, b, "true"},
        {"int arrays by element",
         Op::Lt,
         {ints({-1}), ints({0})},
         {t.int_vec, t.int_vec},
         b,
         "true"},
        {"records order equal",
         Op::Lt,
         {Value::record({I(1)}), Value::record({I(2)})},
         {t.rec, t.rec},
         b,
         "false"},
        {"records equal by fields",
         Op::Eq,
         {Value::record({I(1)}), Value::record({I(1)})},
         {t.rec, t.rec},
         b,
         "true"},
    };
    RUN_CASES(cases);
}

// One array operand means reduction, two arrays work element by element, and an array with a
// scalar applies the scalar to each element: '0' nor "1101" is "0010".
TEST_F(PredefinedTest, LogicalOperators) {
    const TypeId bv = t.bit_vector, bit = t.bit, bo = t.boolean;
    // A null array reduces to the neutral element of the operator: '1' for and, '0' for or and
    // xor, and the inverse for nand, nor and xnor. The negated forms invert once at the end, not
    // at each step: xnor of "1" is not '1', which is '0'. Not on an integer tests for zero, so 5
    // gives 0. Unequal lengths and unsuitable operands come back as errors.
    const std::vector<Case> cases = {
        {"1 and 0", Op::And, {I(1), I(0)}, {bit, bit}, bit, "'0'"},
        {"1 nand 0", Op::Nand, {I(1), I(0)}, {bit, bit}, bit, "'1'"},
        {"0 nor 0", Op::Nor, {I(0), I(0)}, {bit, bit}, bit, "'1'"},
        {"1 xor 1", Op::Xor, {I(1), I(1)}, {bit, bit}, bit, "'0'"},
        {"1 xnor 1", Op::Xnor, {I(1), I(1)}, {bit, bit}, bit, "'1'"},
        {"true or false", Op::Or, {I(1), I(0)}, {bo, bo}, bo, "true"},
        {"1100 and 1010", Op::And, {bits("1100"), bits("1010")}, {bv, bv}, bv, "\"1000\""},
        {"1100 or 1010", Op::Or, {bits("1100"), bits("1010")}, {bv, bv}, bv, "\"1110\""},
        {"1100 xnor 1010", Op::Xnor, {bits("1100"), bits("1010")}, {bv, bv}, bv, "\"1001\""},
        {"Vals operands", Op::Xor, {vals({1, 1, 0}), bits("101")}, {bv, bv}, bv, "\"011\""},
        {"array and scalar", Op::And, {bits("1101"), I(1)}, {bv, bit}, bv, "\"1101\""},
        {"scalar nor array", Op::Nor, {I(0), bits("1101")}, {bit, bv}, bv, "\"0010\""},
        {"lengths differ",
         Op::And,
         {bits("110"), bits("1010")},
         {bv, bv},
         bv,
         "error: operands of different lengths (3 and 4) for a logical operator"},
        {"and reduce", Op::And, {bits("111")}, {bv}, bit, "'1'"},
        {"and reduce with 0", Op::And, {bits("101")}, {bv}, bit, "'0'"},
        {"or reduce", Op::Or, {bits("000")}, {bv}, bit, "'0'"},
        {"xor reduce", Op::Xor, {bits("1011")}, {bv}, bit, "'1'"},
        {"nand reduce", Op::Nand, {bits("11")}, {bv}, bit, "'0'"},
        {"nor reduce", Op::Nor, {bits("00")}, {bv}, bit, "'1'"},
        {"xnor reduce", Op::Xnor, {bits("1")}, {bv}, bit, "'0'"},
        {"and of null", Op::And, {bits("")}, {bv}, bit, "'1'"},
        {"or of null", Op::Or, {bits("")}, {bv}, bit, "'0'"},
        {"xnor of null", Op::Xnor, {bits("")}, {bv}, bit, "'1'"},
        {"nand of null", Op::Nand, {bits("")}, {bv}, bit, "'0'"},
        {"nor of null", Op::Nor, {bits("")}, {bv}, bit, "'1'"},
        {"xor of null", Op::Xor, {bits("")}, {bv}, bit, "'0'"},
        {"reduce a scalar",
         Op::And,
         {I(1)},
         {bit},
         bit,
         "error: bad operands for a logical operator"},
        {"records",
         Op::Or,
         {Value::record({}), I(1)},
         {t.rec, bit},
         bit,
         "error: bad operands for a logical operator"},
        {"not 0", Op::Not, {I(0)}, {bit}, bit, "'1'"},
        {"not 5", Op::Not, {I(5)}, {t.integer}, t.integer, "0"},
        {"not 1100", Op::Not, {bits("1100")}, {bv}, bv, "\"0011\""},
        {"not a record",
         Op::Not,
         {Value::record({})},
         {t.rec},
         t.rec,
         "error: bad operand for not"},
    };
    RUN_CASES(cases);
    // The result keeps the range of the array operand, whichever side it is on. With two arrays
    // the left one decides, so 3 to 4 combined with 9 downto 8 starts at "3 to".
    EXPECT_EQ(bounds(eval(Op::Not, {ints({1, 0}, 7, Dir::Downto)}, {bv}, bv)), "7 downto");
    EXPECT_EQ(bounds(eval(Op::Or, {I(0), ints({1, 0}, 3, Dir::Downto)}, {bit, bv}, bv)),
              "3 downto");
    EXPECT_EQ(bounds(eval(Op::Or, {ints({1, 0}, 3), ints({1, 0}, 9, Dir::Downto)}, {bv, bv}, bv)),
              "3 to");
}

TEST_F(PredefinedTest, IntegerArithmetic) {
    const TypeId i = t.integer;
    // The 2^32 operands catch an exponent or factor cut to 32 bits: the low half of 2^32 is 0, so
    // 2 ** 2^32 would turn into 2 ** 0 = 1 instead of an overflow error, and 0 ** 2^32 would give
    // 1 instead of 0.
    const std::string two32 = std::to_string(int64_t{1} << 32);
    // Division truncates towards zero, so -7 / 2 is -3. Mod takes the sign of the divisor and rem
    // that of the dividend: -7 = 3 * -3 + 2 gives mod 2, while -7 = 3 * -2 - 1 gives rem -1. The
    // least integer mod or rem -1 must be 0, though the same % in C++ is undefined because its
    // quotient does not fit. Powers of 1, 0 and -1 stay in range for huge exponents; for -1 only
    // parity counts, so max - 1, which is even, gives 1.
    const std::vector<Case> cases = {
        {"max + 1",
         Op::Add,
         {I(kMax), I(1)},
         {i, i},
         i,
         "error: integer overflow in 9223372036854775807 + 1"},
        {"min - 1",
         Op::Sub,
         {I(kMin), I(1)},
         {i, i},
         i,
         "error: integer overflow in -9223372036854775808 - 1"},
        {"2^32 * 2^32",
         Op::Mul,
         {I(int64_t{1} << 32), I(int64_t{1} << 32)},
         {i, i},
         i,
         "error: integer overflow in " + two32 + " * " + two32},
        {"min / -1",
         Op::Div,
         {I(kMin), I(-1)},
         {i, i},
         i,
         "error: integer overflow in -9223372036854775808 / -1"},
        {"7 / 0", Op::Div, {I(7), I(0)}, {i, i}, i, "error: division by zero"},
        {"-7 / 2", Op::Div, {I(-7), I(2)}, {i, i}, i, "-3"},
        {"-7 mod 3", Op::Mod, {I(-7), I(3)}, {i, i}, i, "2"},
        {"7 mod -3", Op::Mod, {I(7), I(-3)}, {i, i}, i, "-2"},
        {"-7 rem 3", Op::Rem, {I(-7), I(3)}, {i, i}, i, "-1"},
        {"7 rem -3", Op::Rem, {I(7), I(-3)}, {i, i}, i, "1"},
        {"7 mod 0", Op::Mod, {I(7), I(0)}, {i, i}, i, "error: division by zero in mod"},
        {"7 rem 0", Op::Rem, {I(7), I(0)}, {i, i}, i, "error: division by zero in rem"},
        {"min mod -1", Op::Mod, {I(kMin), I(-1)}, {i, i}, i, "0"},
        {"min rem -1", Op::Rem, {I(kMin), I(-1)}, {i, i}, i, "0"},
        {"2 ** 62", Op::Pow, {I(2), I(62)}, {i, i}, i, "4611686018427387904"},
        {"2 ** 63", Op::Pow, {I(2), I(63)}, {i, i}, i, "error: integer overflow in 2 ** 63"},
        {"5 ** 0", Op::Pow, {I(5), I(0)}, {i, i}, i, "1"},
        {"3 ** -1",
         Op::Pow,
         {I(3), I(-1)},
         {i, i},
         i,
         "error: negative exponent -1 for an integer power"},
        {"1 ** 2^32", Op::Pow, {I(1), I(int64_t{1} << 32)}, {i, i}, i, "1"},
        {"0 ** 2^32", Op::Pow, {I(0), I(int64_t{1} << 32)}, {i, i}, i, "0"},
        {"-1 ** 2^32 + 1", Op::Pow, {I(-1), I((int64_t{1} << 32) + 1)}, {i, i}, i, "-1"},
        {"-1 ** max - 1", Op::Pow, {I(-1), I(kMax - 1)}, {i, i}, i, "1"},
        {"2 ** 2^32",
         Op::Pow,
         {I(2), I(int64_t{1} << 32)},
         {i, i},
         i,
         "error: integer overflow in 2 ** " + two32},
        {"-5", Op::Neg, {I(5)}, {i}, i, "-5"},
        {"-min", Op::Neg, {I(kMin)}, {i}, i, "error: integer overflow in negation"},
        {"abs min", Op::Abs, {I(kMin)}, {i}, i, "error: integer overflow in abs"},
        {"abs -3", Op::Abs, {I(-3)}, {i}, i, "3"},
        {"+min", Op::Pos, {I(kMin)}, {i}, i, "-9223372036854775808"},
        {"a real operand truncated", Op::Add, {R(2.9), I(1)}, {i, i}, i, "3"},
        {"time / time", Op::Div, {I(15000000), I(1000000)}, {t.time, t.time}, i, "15"},
    };
    // Dividing two times yields a plain integer, 15 ns / 1 ns = 15, which is why that row asks for
    // an INTEGER result. A real value met in integer arithmetic is truncated first: 2.9 becomes 2,
    // and 2 + 1 is 3.
    RUN_CASES(cases);
}

TEST_F(PredefinedTest, RealAndPhysicalArithmetic) {
    const TypeId r = t.real, i = t.integer, tm = t.time;
    // The finite range of a double as it appears at the end of each floating-point overflow
    // message. The messages write reals in exponent form, so 10.0 appears as 1e1, and an integer
    // exponent is shown as a real too.
    const std::string range = "-1.7976931348623157e308 to 1.7976931348623157e308";
    // Overflow means finite operands with a result beyond the finite range. An infinity or NaN
    // that is already an operand passes through, so inf + 1.0 is inf and inf - inf is NaN.
    // Division by zero is an error for both signs of zero, yet 0.0 ** -1 is reported as an
    // overflow.
    const std::vector<Case> cases = {
        {"1.5 + 2", Op::Add, {R(1.5), I(2)}, {r, r}, r, "3.5"},
        {"1e308 * 10",
         Op::Mul,
         {R(1e308), R(10.0)},
         {r, r},
         r,
         "error: floating-point overflow in 1e308 * 1e1: the result is outside " + range},
        {"-1e308 - 1e308",
         Op::Sub,
         {R(-1e308), R(1e308)},
         {r, r},
         r,
         "error: floating-point overflow in -1e308 - 1e308: the result is outside " + range},
        {"1e300 / 1e-300",
         Op::Div,
         {R(1e300), R(1e-300)},
         {r, r},
         r,
         "error: floating-point overflow in 1e300 / 1e-300: the result is outside " + range},
        {"1.0 / 0.0", Op::Div, {R(1.0), R(0.0)}, {r, r}, r, "error: division by zero"},
        {"1.0 / -0.0", Op::Div, {R(1.0), R(-0.0)}, {r, r}, r, "error: division by zero"},
        {"inf passes", Op::Add, {R(INFINITY), R(1.0)}, {r, r}, r, "inf"},
        {"NaN passes", Op::Mul, {R(NAN), R(2.0)}, {r, r}, r, "NaN"},
        {"inf - inf", Op::Sub, {R(INFINITY), R(INFINITY)}, {r, r}, r, "NaN"},
        {"real mod", Op::Mod, {R(7.0), R(2.0)}, {r, r}, r, "error: bad real operation"},
        {"real rem", Op::Rem, {R(7.0), R(2.0)}, {r, r}, r, "error: bad real operation"},
        {"2.0 ** 10", Op::Pow, {R(2.0), I(10)}, {r, i}, r, "1024.0"},
        {"2.0 ** -2", Op::Pow, {R(2.0), I(-2)}, {r, i}, r, "0.25"},
        {"2.0 ** 2^32",
         Op::Pow,
         {R(2.0), I(int64_t{1} << 32)},
         {r, i},
         r,
         "error: floating-point overflow in 2e0 ** 4.294967296e9: the result is outside " + range},
        {"0.5 ** 2^32", Op::Pow, {R(0.5), I(int64_t{1} << 32)}, {r, i}, r, "0.0"},
        {"-1.0 ** max", Op::Pow, {R(-1.0), I(kMax)}, {r, i}, r, "-1.0"},
        {"1.0000001 ** 2^32",
         Op::Pow,
         {R(1.0000001), I(int64_t{1} << 32)},
         {r, i},
         r,
         "3.3732648683496757e+186"},
        {"0.0 ** -1",
         Op::Pow,
         {R(0.0), I(-1)},
         {r, i},
         r,
         "error: floating-point overflow in 0e0 ** -1e0: the result is outside " + range},
        {"-2.5", Op::Neg, {R(2.5)}, {r}, r, "-2.5"},
        {"abs -0.0", Op::Abs, {R(-0.0)}, {r}, r, "0.0"},
        {"10 ns * 1.5", Op::Mul, {I(10000000), R(1.5)}, {tm, r}, tm, "15000000 fs"},
        {"1.5 * 10 ns", Op::Mul, {R(1.5), I(10000000)}, {r, tm}, tm, "15000000 fs"},
        {"1 fs * 0.5", Op::Mul, {I(1), R(0.5)}, {tm, r}, tm, "1 fs"},
        {"-1 fs * 0.5", Op::Mul, {I(-1), R(0.5)}, {tm, r}, tm, "-1 fs"},
        {"10 ns / 4.0", Op::Div, {I(10000000), R(4.0)}, {tm, r}, tm, "2500000 fs"},
        {"3 fs / 2.0", Op::Div, {I(3), R(2.0)}, {tm, r}, tm, "2 fs"},
        {"1 fs / 0.0", Op::Div, {I(1), R(0.0)}, {tm, r}, tm, "error: division by zero"},
        {"time'high * 2.0",
         Op::Mul,
         {I(kMax), R(2.0)},
         {tm, r},
         tm,
         "error: the value of 9223372036854775807 fs * 2e0 is out of the range of type TIME "
         "(-9223372036854775808 fs to 9223372036854775807 fs)"},
        {"1 fs / 1e-300",
         Op::Div,
         {I(1), R(1e-300)},
         {tm, r},
         tm,
         "error: the value of 1 fs / 1e-300 is out of the range of type TIME "
         "(-9223372036854775808 fs to 9223372036854775807 fs)"},
        {"time'low * 1.0", Op::Mul, {I(kMin), R(1.0)}, {tm, r}, tm, "-9223372036854775808 fs"},
        {"time'high * 1.0", Op::Mul, {I(kMax), R(1.0)}, {tm, r}, tm, "9223372036854775807 fs"},
        {"1 fs * NaN", Op::Mul, {I(1), R(NAN)}, {tm, r}, tm, "0 fs"},
        {"1 fs + 0.5", Op::Add, {I(1), R(0.5)}, {tm, r}, tm, "error: bad mixed operation"},
        {"0.5 / 1 fs", Op::Div, {R(0.5), I(1)}, {r, tm}, tm, "0 fs"},
    };
    // A time scaled by a real is rounded to whole fs with halves going away from zero: 0.5 becomes
    // 1, -0.5 becomes -1 and 1.5 becomes 2. The rows with time'low and time'high times 1.0 need
    // exact limits: the largest int64 has no exact double and would round up to 2^63, which is out
    // of range. Only * and / mix a time with a real; + is an error.
    RUN_CASES(cases);
}

// Integer and real values are paired freely, for both settings of the floating flag, so the two
// entries must also agree on how an operand of the other kind is converted. That makes 13
// operators on 64 operand pairs in 2 modes, 1664 comparisons.
TEST_F(PredefinedTest, RelationShortcutAgreesWithTheGeneralEntry) {
    const Value operands[] = {I(3), I(-3), I(0), I(kMin), I(kMax), R(2.5), R(NAN), R(-0.0)};
    const Op ops[] = {Op::Eq,  Op::Ne,  Op::Lt,  Op::Le,  Op::Gt,  Op::Ge, Op::Add,
                      Op::Sub, Op::Mul, Op::Div, Op::Mod, Op::Rem, Op::Pow};
    for (Op op : ops)
        for (const Value& a : operands)
            for (const Value& b : operands)
                for (bool floating : {false, true}) {
                    const TypeId result = floating ? t.real : t.integer;
                    // There are two layers to unpack. An empty optional means the shortcut does
                    // not handle the operands, while a present value may still hold an error such
                    // as a division by zero. The assertion checks only the outer layer.
                    std::optional<EvalResult> fast = eval_predefined_relation(op, a, b, floating);
                    ASSERT_TRUE(fast.has_value());
                    // Relies on the order of PredefOp: the relations must have the lowest values,
                    // with Ge last among them. An operator inserted before Ge would be treated as
                    // a relation here and asked for a BOOLEAN.
                    const bool relation = static_cast<int>(op) <= static_cast<int>(Op::Ge);
                    EvalResult full =
                        eval(op, {a, b}, {result, result}, relation ? t.boolean : result);
                    // Comparing text makes error messages comparable and lets NaN match NaN, which
                    // == on doubles would not. A relation's truth value is formatted in the
                    // operand type on both sides, which does no harm since only agreement is
                    // tested.
                    EXPECT_EQ(show(*fast, result), show(full, result));
                }
    // Array operands, logical operators and unary operators are declined with an empty optional,
    // and a caller must then use the general entry.
    EXPECT_FALSE(eval_predefined_relation(Op::Eq, bits("1"), bits("1"), false));
    EXPECT_FALSE(eval_predefined_relation(Op::And, I(1), I(1), false));
    EXPECT_FALSE(eval_predefined_relation(Op::Neg, I(1), I(1), false));
}

TEST_F(PredefinedTest, Concatenation) {
    const TypeId s = t.string, c = t.character;
    const Value null1 = string_value("");
    // A null array with a range unlike that of null1, so it can be told which operand comes back.
    // When both are null the result is the right operand itself, sharing its payload rather than
    // being rebuilt.
    const Value null2 = ints({}, 4, Dir::Downto);
    EvalResult both_null = eval(Op::Concat, {null1, null2}, {s, s}, s);
    ASSERT_TRUE(both_null);
    EXPECT_TRUE(both_null->same_payload(null2));

    // The left operand runs from 7 downto 6, but the result starts anew at the left bound of the
    // index type and ascends: 1 for a STRING, 0 for the integer vector below.
    EvalResult abc = eval(Op::Concat, {ints({'a', 'b'}, 7, Dir::Downto), I('c')}, {s, c}, s);
    EXPECT_EQ(show(abc, s), "\"abc\"");
    EXPECT_EQ(bounds(abc), "1 to");
    EXPECT_EQ(show(eval(Op::Concat, {I('x'), I('y')}, {c, c}, s), s), "\"xy\"");
    EXPECT_EQ(show(eval(Op::Concat, {null1, I('y')}, {s, c}, s), s), "\"y\"");
    EXPECT_EQ(bounds(eval(Op::Concat, {ints({1}), ints({2})}, {t.int_vec, t.int_vec}, t.int_vec)),
              "0 to");
    // Neither 300 nor -4 fits an unsigned byte, so the elements must be carried over at full
    // width.
    EXPECT_EQ(show(eval(Op::Concat, {ints({1, 300}), I(-4)}, {t.int_vec, t.integer}, t.int_vec),
                   t.int_vec),
              "(1,300,-4)");

    // Arrays of arrays: a string element is one element, and every element takes the bounds of
    // the first.
    const TypeId sv = t.str_vec, s2 = t.str2;
    const Value ab = ints({'a', 'b'}, 1);
    const Value cd = ints({'c', 'd'}, 5, Dir::Downto);
    // The operand types, not the values, tell an element from an array: both strings are typed as
    // the element type, so they form an array of 2 strings and not one of 4 characters.
    EvalResult pair = eval(Op::Concat, {ab, cd}, {s2, s2}, sv);
    EXPECT_EQ(show(pair, sv), "(\"ab\",\"cd\")");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->array().length(), 2u);
    // The second string came in as 5 downto 4 and now has the range 1 to 2 like the first. Only
    // its range changed; the image above still reads "cd".
    EXPECT_EQ(array_get(*pair, 1).array().left, 1);
    EXPECT_EQ(array_get(*pair, 1).array().dir, Dir::To);
    EvalResult three = eval(Op::Concat, {*pair, string_value("ef")}, {sv, s2}, sv);
    EXPECT_EQ(show(three, sv), "(\"ab\",\"cd\",\"ef\")");
    // Taking over the first element's bounds needs equal lengths, so 3 characters for an element
    // of 2 is an error and nothing is cut or padded.
    const Value xyz = ints({'x', 'y', 'z'}, 3, Dir::Downto);
    EXPECT_EQ(show(eval(Op::Concat, {*pair, xyz}, {sv, s2}, sv), sv),
              "error: length mismatch: a value of length 3 for an element of length 2");
}

TEST_F(PredefinedTest, ShiftsAndRotates) {
    const TypeId bv = t.bit_vector, i = t.integer;
    // A negative count shifts the other way. Sll and srl fill with '0', while sla repeats the
    // rightmost element and sra the leftmost: "1001" sla 1 drops the first bit and repeats the
    // last, giving "0011". Sla by -1 acts as sra by 1, so "1000" becomes "1100". Rotation counts
    // work modulo the length: 5 on four elements is 1, and the largest integer leaves 3, so ror by
    // it equals rol by 1. A real count is truncated, 1.9 to 1.
    const std::vector<Case> cases = {
        {"1010 sll 1", Op::Sll, {bits("1010"), I(1)}, {bv, i}, bv, "\"0100\""},
        {"1010 sll -1", Op::Sll, {bits("1010"), I(-1)}, {bv, i}, bv, "\"0101\""},
        {"1010 srl 1", Op::Srl, {bits("1010"), I(1)}, {bv, i}, bv, "\"0101\""},
        {"1010 srl -1", Op::Srl, {bits("1010"), I(-1)}, {bv, i}, bv, "\"0100\""},
        {"1001 sla 1", Op::Sla, {bits("1001"), I(1)}, {bv, i}, bv, "\"0011\""},
        {"1000 sla -1", Op::Sla, {bits("1000"), I(-1)}, {bv, i}, bv, "\"1100\""},
        {"1000 sra 1", Op::Sra, {bits("1000"), I(1)}, {bv, i}, bv, "\"1100\""},
        {"0001 sra -2", Op::Sra, {bits("0001"), I(-2)}, {bv, i}, bv, "\"0111\""},
        {"1011 rol 1", Op::Rol, {bits("1011"), I(1)}, {bv, i}, bv, "\"0111\""},
        {"1011 ror 1", Op::Ror, {bits("1011"), I(1)}, {bv, i}, bv, "\"1101\""},
        {"1011 rol -1", Op::Rol, {bits("1011"), I(-1)}, {bv, i}, bv, "\"1101\""},
        {"1011 rol 4", Op::Rol, {bits("1011"), I(4)}, {bv, i}, bv, "\"1011\""},
        {"1011 rol 5", Op::Rol, {bits("1011"), I(5)}, {bv, i}, bv, "\"0111\""},
        {"1011 ror max", Op::Ror, {bits("1011"), I(kMax)}, {bv, i}, bv, "\"0111\""},
        {"1011 rol min", Op::Rol, {bits("1011"), I(kMin)}, {bv, i}, bv, "\"1011\""},
        {"1011 sll max", Op::Sll, {bits("1011"), I(kMax)}, {bv, i}, bv, "\"0000\""},
        {"1011 sll min", Op::Sll, {bits("1011"), I(kMin)}, {bv, i}, bv, "\"0000\""},
        {"1010 sla min", Op::Sla, {bits("1010"), I(kMin)}, {bv, i}, bv, "\"1111\""},
        {"1010 sra max", Op::Sra, {bits("1010"), I(kMax)}, {bv, i}, bv, "\"1111\""},
        {"1010 sra min", Op::Sra, {bits("1010"), I(kMin)}, {bv, i}, bv, "\"0000\""},
        {"a real count", Op::Sll, {bits("1010"), R(1.9)}, {bv, t.real}, bv, "\"0100\""},
        {"null", Op::Rol, {bits(""), I(3)}, {bv, i}, bv, "\"\""},
        {"integers",
         Op::Sla,
         {ints({7, -1, 300}), I(1)},
         {t.int_vec, i},
         t.int_vec,
         "(-1,300,300)"},
    };
    // The rows with the least integer cannot be handled by negating the count, as that overflows.
    // It is a multiple of 4, so rotating four elements by it changes nothing, and as a shift it
    // pushes out every original element. The null row needs care as well, because a count modulo
    // length 0 is undefined.
    RUN_CASES(cases);
    // Unlike concatenation, a shift keeps the range of its operand.
    EXPECT_EQ(bounds(eval(Op::Ror, {ints({1, 0}, 7, Dir::Downto), I(1)}, {bv, i}, bv)), "7 downto");
}

// Byte-stored arrays are shifted by moving runs of bytes (rotations past the stack stash by
// cycles); value-stored ones element by element: both forms give the same elements.
TEST_F(PredefinedTest, ShiftsOfBothStorageFormsAgree) {
    const TypeId iv = t.int_vec, i = t.integer;
    for (int64_t n : {1, 2, 5, 32, 300, 600}) {
        std::vector<Value> elems;
        // Gives values from 1 to 200, which fit a byte. As 7 and 200 share no factor, a value
        // recurs only after 200 positions, so a misplaced element shows up as a difference.
        for (int64_t p = 0; p < n; ++p) elems.push_back(I(1 + (p * 7) % 200));
        const Value bytes = array_from_values(elems, 0, Dir::To);
        // Starts as a copy of bytes and is then moved to Vals by the same two writes as in vals.
        // The copy must detach on the first write; the assertions below confirm that the original
        // still holds bytes and that two different forms are compared.
        Value values = bytes;
        array_set(array_make_mut(values), 0, R(0));
        array_set(array_make_mut(values), 0, elems[0]);
        ASSERT_TRUE(bytes.array().elems.is_bytes());
        ASSERT_FALSE(values.array().elems.is_bytes());
        for (Op op : {Op::Sll, Op::Srl, Op::Sla, Op::Sra, Op::Rol, Op::Ror}) {
            // The counts surround every boundary for length n: zero, one step, half, one less than
            // the length, the length itself and one more, in both directions, plus the extremes of
            // int64. For short lengths some of them coincide, which only repeats work.
            for (int64_t k : {kMin, -n - 1, -n, -n + 1, -n / 2, int64_t{-3}, int64_t{-1},
                              int64_t{0}, int64_t{1}, int64_t{3}, n / 2, n - 1, n, n + 1, kMax}) {
                EvalResult a = eval(op, {bytes, I(k)}, {iv, i}, iv);
                EvalResult b = eval(op, {values, I(k)}, {iv, i}, iv);
                ASSERT_TRUE(a && b);
                // Shifting byte storage must not fall back to Vals, even where fill elements come
                // in.
                EXPECT_TRUE(a->array().elems.is_bytes());
                EXPECT_TRUE(value_eq(*a, *b)) << "op " << static_cast<int>(op) << ", length " << n
                                              << ", count " << k;
            }
        }
    }
}

TEST_F(PredefinedTest, MatchingRelations) {
    const TypeId u = t.std_ulogic, uv = t.std_ulogic_vector, bit = t.bit, bv = t.bit_vector;
    // For single elements L and H count as '0' and '1', and '-' matches everything, even 'U'.
    // Otherwise a 'U' on either side gives 'U', and X, Z or W gives 'X', so 'Z' ?= 'Z' is 'X'.
    // Arrays combine the element results with and: "10" against "0X" gives '0' and 'X', which is
    // '0', while "1X" against "1U" gives '1' and 'U', which is 'U'. Two null arrays match with
    // '1'. The ?/= form inverts the final value, leaving 'U' and 'X' as they are.
    const std::vector<Case> cases = {
        {"'1' ?= 'H'", Op::MatchEq, {ul('1'), ul('H')}, {u, u}, u, "'1'"},
        {"'0' ?= '-'", Op::MatchEq, {ul('0'), ul('-')}, {u, u}, u, "'1'"},
        {"'U' ?= '-'", Op::MatchEq, {ul('U'), ul('-')}, {u, u}, u, "'1'"},
        {"'U' ?= '1'", Op::MatchEq, {ul('U'), ul('1')}, {u, u}, u, "'U'"},
        {"'X' ?= '0'", Op::MatchEq, {ul('X'), ul('0')}, {u, u}, u, "'X'"},
        {"'Z' ?= 'Z'", Op::MatchEq, {ul('Z'), ul('Z')}, {u, u}, u, "'X'"},
        {"'L' ?= '1'", Op::MatchEq, {ul('L'), ul('1')}, {u, u}, u, "'0'"},
        {"'L' ?/= '1'", Op::MatchNe, {ul('L'), ul('1')}, {u, u}, u, "'1'"},
        {"'U' ?/= '1'", Op::MatchNe, {ul('U'), ul('1')}, {u, u}, u, "'U'"},
        {"'W' ?/= '1'", Op::MatchNe, {ul('W'), ul('1')}, {u, u}, u, "'X'"},
        {"'0' ?< '1'", Op::MatchLt, {ul('0'), ul('H')}, {u, u}, u, "'1'"},
        {"'1' ?< '1'", Op::MatchLt, {ul('1'), ul('1')}, {u, u}, u, "'0'"},
        {"'1' ?<= 'H'", Op::MatchLe, {ul('1'), ul('H')}, {u, u}, u, "'1'"},
        {"'1' ?<= '0'", Op::MatchLe, {ul('1'), ul('0')}, {u, u}, u, "'0'"},
        {"'1' ?> 'L'", Op::MatchGt, {ul('1'), ul('L')}, {u, u}, u, "'1'"},
        {"'0' ?>= '1'", Op::MatchGe, {ul('0'), ul('1')}, {u, u}, u, "'0'"},
        {"'L' ?>= '0'", Op::MatchGe, {ul('L'), ul('0')}, {u, u}, u, "'1'"},
        {"'U' ?< 'X'", Op::MatchLt, {ul('U'), ul('X')}, {u, u}, u, "'U'"},
        {"'Z' ?< '1'", Op::MatchLt, {ul('Z'), ul('1')}, {u, u}, u, "'X'"},
        {"10 ?= 1X", Op::MatchEq, {ulv("10"), ulv("1X")}, {uv, uv}, u, "'X'"},
        {"10 ?= 0X", Op::MatchEq, {ulv("10"), ulv("0X")}, {uv, uv}, u, "'0'"},
        {"1X ?= 1U", Op::MatchEq, {ulv("1X"), ulv("1U")}, {uv, uv}, u, "'U'"},
        {"UX ?= 0X", Op::MatchEq, {ulv("UX"), ulv("0X")}, {uv, uv}, u, "'U'"},
        {"UX ?= 10", Op::MatchEq, {ulv("UX"), ulv("10")}, {uv, uv}, u, "'U'"},
        {"1X ?= 00", Op::MatchEq, {ulv("1X"), ulv("00")}, {uv, uv}, u, "'0'"},
        {"1-0 ?= 1HL", Op::MatchEq, {ulv("1-0"), ulv("1HL")}, {uv, uv}, u, "'1'"},
        {"null ?= null", Op::MatchEq, {ulv(""), ulv("")}, {uv, uv}, u, "'1'"},
        {"10 ?/= 1X", Op::MatchNe, {ulv("10"), ulv("1X")}, {uv, uv}, u, "'X'"},
        {"10 ?/= 0X", Op::MatchNe, {ulv("10"), ulv("0X")}, {uv, uv}, u, "'1'"},
        {"lengths",
         Op::MatchNe,
         {ulv("10"), ulv("1")},
         {uv, uv},
         u,
         "error: operands of different lengths (2 and 1) for ?="},
        {"bit ?= bit", Op::MatchEq, {I(1), I(1)}, {bit, bit}, bit, "'1'"},
        {"bit ?< bit", Op::MatchLt, {I(0), I(1)}, {bit, bit}, bit, "'1'"},
        {"bit ?>= bit", Op::MatchGe, {I(0), I(1)}, {bit, bit}, bit, "'0'"},
        {"bits ?= bits", Op::MatchEq, {bits("101"), bits("101")}, {bv, bv}, bit, "'1'"},
        {"bits ?/= bits", Op::MatchNe, {bits("101"), bits("100")}, {bv, bv}, bit, "'1'"},
        {"bit lengths",
         Op::MatchEq,
         {bits("101"), bits("10")},
         {bv, bv},
         bit,
         "error: operands of different lengths (3 and 2) for ?="},
        {"mixed",
         Op::MatchEq,
         {bits("1"), I(1)},
         {bv, bit},
         bit,
         "error: bad operands for a matching operator"},
    };
    RUN_CASES(cases);
    // The table uses '-' only with equality, which must not report anything. This check has to
    // come before the two ordering evaluations below, which do.
    EXPECT_TRUE(host.reports.empty());
    // An ordering operator with '-' on either side still returns 'X' rather than an error, and
    // leaves one report on the host for each evaluation.
    EXPECT_EQ(show(eval(Op::MatchLt, {ul('-'), ul('1')}, {u, u}, u), u), "'X'");
    EXPECT_EQ(show(eval(Op::MatchGe, {ul('0'), ul('-')}, {u, u}, u), u), "'X'");
    EXPECT_EQ(host.reports, (std::vector<std::string>(
                                2, "STD_LOGIC_1164: '-' operand for matching ordering operator")));
}

TEST_F(PredefinedTest, ConditionMinimumAndMaximum) {
    const TypeId i = t.integer, r = t.real, u = t.std_ulogic;
    // The minimum of a null array is the top of the result type's range and the maximum is the
    // bottom, so that they are neutral when combined with other values: 2147483647 and -2147483648
    // for INTEGER. A record has no range, so that row is an error. The condition rows show that
    // 'H', unlike in the matching operators, does not count as '1'.
    const std::vector<Case> cases = {
        {"?? '1'", Op::Condition, {I(1)}, {t.bit}, t.boolean, "true"},
        {"?? 'H'", Op::Condition, {ul('H')}, {u}, t.boolean, "false"},
        {"?? 1.0", Op::Condition, {R(1.5)}, {r}, t.boolean, "true"},
        {"minimum(3, 4)", Op::Minimum, {I(3), I(4)}, {i, i}, i, "3"},
        {"maximum(3, 4)", Op::Maximum, {I(3), I(4)}, {i, i}, i, "4"},
        {"minimum of strings",
         Op::Minimum,
         {string_value("b"), string_value("ab")},
         {t.string, t.string},
         t.string,
         "\"ab\""},
        {"minimum(int_vec)", Op::Minimum, {ints({5, -2, 7})}, {t.int_vec}, i, "-2"},
        {"maximum(int_vec)", Op::Maximum, {ints({5, -2, 7})}, {t.int_vec}, i, "7"},
        {"minimum of null int_vec", Op::Minimum, {ints({})}, {t.int_vec}, i, "2147483647"},
        {"maximum of null int_vec", Op::Maximum, {ints({})}, {t.int_vec}, i, "-2147483648"},
        {"minimum of null real_vec",
         Op::Minimum,
         {ints({})},
         {t.real_vec},
         r,
         "1.7976931348623157e+308"},
        {"maximum of null real_vec",
         Op::Maximum,
         {ints({})},
         {t.real_vec},
         r,
         "-1.7976931348623157e+308"},
        {"maximum of null string", Op::Maximum, {string_value("")}, {t.string}, t.character, "nul"},
        {"minimum of null time_vec",
         Op::Minimum,
         {ints({})},
         {t.time_vec},
         t.time,
         "9223372036854775807 fs"},
        {"minimum of a null range", Op::Minimum, {ints({})}, {t.int_vec}, t.null_int, "5"},
        {"no range", Op::Maximum, {ints({})}, {t.int_vec}, t.rec, "error: the type has no range"},
    };
    RUN_CASES(cases);
    // Ties keep the left operand; of equal elements MINIMUM keeps the first, MAXIMUM the last.
    EXPECT_FALSE(std::signbit(eval(Op::Minimum, {R(0.0), R(-0.0)}, {r, r}, r)->real_value()));
    EXPECT_FALSE(std::signbit(eval(Op::Maximum, {R(0.0), R(-0.0)}, {r, r}, r)->real_value()));
    const Value zeros = array_from_values({R(0.0), R(-0.0)}, 0, Dir::To);
    EXPECT_FALSE(std::signbit(eval(Op::Minimum, {zeros}, {t.real_vec}, r)->real_value()));
    // Within one array the maximum moves on to a later equal element, so -0.0 at the end wins,
    // while the minimum above stays with the first.
    EXPECT_TRUE(std::signbit(eval(Op::Maximum, {zeros}, {t.real_vec}, r)->real_value()));
    // The other operand is built separately with the same characters, so a shared payload proves
    // that the left operand was returned and not just an equal string.
    const Value three = string_value("ab");
    EXPECT_TRUE(eval(Op::Minimum, {three, string_value("ab")}, {t.string, t.string}, t.string)
                    ->same_payload(three));
}

TEST_F(PredefinedTest, ToString) {
    const TypeId s = t.string, r = t.real, i = t.integer;
    // The expected text is the image of a string, so it carries outer quotes and doubles each
    // quote inside: the single character '"' comes out as four quotes. Character 233 appears as
    // the two UTF-8 bytes C3 A9.
    const std::vector<Case> cases = {
        {"'a'", Op::ToString, {I('a')}, {t.character}, s, "\"a\""},
        {"'\"'", Op::ToString, {I('"')}, {t.character}, s, "\"\"\"\""},
        {"e acute", Op::ToString, {I(233)}, {t.character}, s, "\"\xC3\xA9\""},
        {"nul", Op::ToString, {I(0)}, {t.character}, s, "\"nul\""},
        {"42", Op::ToString, {I(42)}, {i}, s, "\"42\""},
        {"green", Op::ToString, {I(1)}, {t.color}, s, "\"green\""},
        {"'1' of std_ulogic", Op::ToString, {ul('1')}, {t.std_ulogic}, s, "\"1\""},
        {"1.5", Op::ToString, {R(1.5)}, {r}, s, "\"1.5\""},
        {"10 ns", Op::ToString, {I(10000000)}, {t.time}, s, "\"10000000 fs\""},
        {"string", Op::ToString, {string_value("a\"b")}, {s}, s, "\"a\"\"b\""},
        {"1.5, 0", Op::ToString, {R(1.5), I(0)}, {r, i}, s, "\"1.5\""},
        {"1.5, 3", Op::ToString, {R(1.5), I(3)}, {r, i}, s, "\"1.500\""},
        {"2.0, 1", Op::ToString, {R(2.0), I(1)}, {r, i}, s, "\"2.0\""},
        {"1.5, -1", Op::ToString, {R(1.5), I(-1)}, {r, i}, s, "\"1.500000e+00\""},
        {"int value, 2", Op::ToString, {I(3), I(2)}, {r, i}, s, "\"3.00\""},
        {"%8.3f", Op::ToString, {R(3.14159), string_value("%8.3f")}, {r, s}, s, "\"   3.142\""},
        {"%G", Op::ToString, {R(0.0000123), string_value("%G")}, {r, s}, s, "\"1.23E-05\""},
        {"1500 ps in ns",
         Op::ToString,
         {I(1500000), I(1000000)},
         {t.time, t.time},
         s,
         "\"1.5 ns\""},
        {"1 ns in ps", Op::ToString, {I(1000000), I(1000)}, {t.time, t.time}, s, "\"1000 ps\""},
    };
    // A second operand sets the form. For a real, a digit count of 0 means the default text, 3
    // gives "1.500", a negative count gives exponent form, and a string is a printf-like format.
    // For a time it is the unit, given as its length in fs: 1500000 with unit 1000000 is "1.5 ns".
    RUN_CASES(cases);
    EvalResult wide = eval(Op::ToString, {R(0.5), I(1000000)}, {r, i}, s);
    ASSERT_TRUE(wide);
    // A million digits were asked for, but the fraction stops at kMaxTextWidth; the other 2
    // characters are "0.". The limit cuts the text without raising an error.
    EXPECT_EQ(wide->array().length(), 2 + kMaxTextWidth);
    EXPECT_EQ(bounds(wide), "1 to");
}

TEST_F(PredefinedTest, RadixConversionsAndOtherNativeCalls) {
    const auto& db = t.db();
    // Finds the declaration to pass as callee by its name in the STANDARD region. A name can have
    // several declarations, so the first one that is a subprogram is taken. The name must already
    // be in the symbol table, because the lookup result is dereferenced unchecked, and a default
    // id is returned if no subprogram is found.
    auto function = [&](std::string_view name) {
        const sema::RegionId standard = *db.standard_types.standard_region;
        for (sema::DeclId d : db.regions[standard].lookup(*db.symbols.lookup(name)))
            if (db.decls[d].get_if<sema::SubprogramData>()) return d;
        return sema::DeclId{};
    };
    const TypeId bv = t.bit_vector, s = t.string;
    struct NativeCase {
        const char* name;
        Value arg;
        const char* expected;
    } const cases[] = {
        {"to_hstring", bits("10110"), "\"16\""},    {"to_hex_string", bits("1111"), "\"F\""},
        {"to_ostring", bits("10110"), "\"26\""},    {"to_octal_string", bits("111000"), "\"70\""},
        {"to_bstring", bits("10110"), "\"10110\""}, {"to_binary_string", bits("0"), "\"0\""},
        {"to_hstring", bits(""), "\"\""},           {"to_hstring", ints({2, 0, 0, 0, 0}), "\"10\""},
    };
    for (const NativeCase& c : cases)
        EXPECT_EQ(show(eval(Op::Native, {c.arg}, {bv}, s, function(c.name)), s), c.expected)
            << c.name;
    // A native subprogram the evaluator does not implement returns an error naming it, instead of
    // throwing, so a caller can pass the message on.
    EXPECT_EQ(show(eval(Op::Native, {I(1)}, {t.real}, t.boolean, function("now")), t.boolean),
              "error: the standard subprogram now cannot be called here yet");
    // With this host the current time cannot be read, so the evaluation fails; the wording of the
    // error is left open.
    EXPECT_FALSE(eval(Op::Now, {}, {}, t.time).has_value());
}

TEST_F(PredefinedTest, WrongArityIsABrokenInvariant) {
    // A wrong operand count can only come from a mistake in the calling code, so it throws. Bad
    // operand values, in contrast, come back as an error in the EvalResult, as in the tables
    // above.
    EXPECT_THROW(eval(Op::Add, {I(1)}, {t.integer}, t.integer), InternalError);
    EXPECT_THROW(eval(Op::Not, {I(1), I(2)}, {t.bit, t.bit}, t.bit), InternalError);
}

TEST_F(PredefinedTest, StaticHostRanges) {
    // Tells apart three outcomes of type_range: a failed query, a successful query for a type that
    // has no range, and a range. The inner optional must be checked as well as the outer result.
    auto range = [&](TypeId type) {
        auto r = host.type_range(type);
        if (!r) return "error: " + r.error();
        if (!*r) return std::string("none");
        return std::to_string((*r)->left) + " " + std::string(dir_text((*r)->dir)) + " " +
               std::to_string((*r)->right);
    };
    EXPECT_EQ(range(t.natural), "0 to 2147483647");
    // A null range is reported with its bounds as declared, neither swapped nor treated as
    // missing.
    EXPECT_EQ(range(t.null_int), "5 to 3");
    // For an enumeration the bounds are positions, so three literals give 0 to 2. For a
    // constrained array type the range is that of its index, as in the two lines below, while an
    // unconstrained array and a record have none.
    EXPECT_EQ(range(t.color), "0 to 2");
    EXPECT_EQ(range(t.down_bits), "7 downto 0");
    EXPECT_EQ(range(t.str2), "1 to 2");
    EXPECT_EQ(range(t.string), "none");
    EXPECT_EQ(range(t.rec), "none");
    // Real bounds have their own query, as an integer range cannot hold them. Here too both the
    // result and the optional inside it must be present before the bounds are read.
    auto real = host.real_type_range(t.real);
    ASSERT_TRUE(real && *real);
    EXPECT_EQ((*real)->left, -std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace vexa::sim
