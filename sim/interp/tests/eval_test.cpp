// Expression evaluation through the front end: scalar arithmetic of every kind with its run-time
// errors, concatenation, ranges, string literals, conditions and names.

#include "sim/interp/eval.h"

#include <gtest/gtest.h>

#include "sim/interp/eval_support.h"
#include "sim/interp/tests/alloc_counter.h"
#include "sim/interp/tests/eval_fixture.h"

namespace vexa::sim {
namespace {

using testing::EvalFixture;

// One assignment of a process body and what it gives.
struct Case {
    std::string stmt;
    std::string want;
};

class EvalTest : public EvalFixture {
protected:
    // Runs the statements after the declarations and compares line by line.
    void check(std::string_view decls, const std::vector<Case>& cases,
               std::string_view arch_decls = "") {
        std::string stmts;
        for (const Case& c : cases) stmts += c.stmt + "\n";
        analyse(process_text(decls, stmts, arch_decls));
        std::vector<std::string> got = run_process();
        ASSERT_EQ(got.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(got[i], cases[i].want) << cases[i].stmt;
    }
};

TEST_F(EvalTest, IntegerArithmeticAndItsErrors) {
    check(
        "variable a : integer := 7; variable b : integer := 2; variable z : integer := 0;\n"
        "variable big : integer := integer'high; variable r : integer;\n"
        "variable n : natural; variable s : integer range -5 to 5;",
        {
            {"r := a + b;", "9"},
            {"r := a - b * 3;", "1"},
            {"r := a / b;", "3"},
            {"r := (-a) / b;", "-3"},
            {"r := (-a) mod b;", "1"},
            {"r := (-a) rem b;", "-1"},
            {"r := a mod (-b);", "-1"},
            {"r := a ** b;", "49"},
            {"r := abs (-a);", "7"},
            {"r := a / z;", "error: division by zero"},
            {"r := a mod z;", "error: division by zero in mod"},
            {"r := a rem z;", "error: division by zero in rem"},
            {"r := big + 1;",
             "error: value 2147483648 is out of the range of subtype INTEGER (-2147483648 to "
             "2147483647)"},
            {"n := b - a;", "error: value -5 is out of the range of subtype NATURAL (0 to 2147483647)"},
            {"s := a;", "error: value 7 is out of the range of subtype INTEGER (-5 to 5)"},
            {"r := a ** (-1);", "error: negative exponent -1 for an integer power"},
        });
}

TEST_F(EvalTest, RealPhysicalAndEnumerationArithmetic) {
    check(
        "variable x : real := 1.5; variable y : real := 0.0; variable r : real;\n"
        "variable t : time := 2 ns; variable u : time; variable i : integer;\n"
        "variable c : character := 'a'; variable k : character; variable bo : boolean;\n"
        "variable p : real range 0.0 to 1.0;",
        {
            {"r := x * 2.0 + 1.0;", "4.0"},
            {"r := x / y;", "error: division by zero"},
            {"p := x;", "error: value 1.500000e+00 is out of the range of subtype REAL (0.000000e+00 to "
             "1.000000e+00)"},
            {"u := t * 3;", "6000000 fs"},
            {"u := t / 2;", "1000000 fs"},
            {"i := t / 1 ps;", "2000"},
            {"u := t * 1.5;", "3000000 fs"},
            {"k := character'succ(c);", "'b'"},
            {"k := character'pred(nul);",
             "error: value at position -1 is out of the range of subtype CHARACTER (nul to '\xC3\xBF')"},
            {"bo := c < 'b' and t > 1 ns;", "true"},
            {"bo := c = 'b' or x >= 1.5;", "true"},
            {"i := integer(x);", "2"},
            {"i := integer(-2.5);", "-3"},
            {"r := real(i);", "-3.0"},
        });
}

TEST_F(EvalTest, ConcatenationTakesTheIndexSubtypeBounds) {
    check(
        "variable s : string(1 to 5) := \"hello\"; variable e : string(5 to 4);\n"
        "variable bv : bit_vector(7 downto 0) := x\"0F\"; variable w : bit_vector(0 to 9);\n"
        "variable n : integer := 6;\n"
        "constant ss : string := s & s; constant ee : string := e & e;\n"
        "constant bb : bit_vector := bv & bv;",
        {
            {"report s & \", sum is \" & integer'image(n);", "hello, sum is 6"},
            {"report \"ab\" & 'c' & \"d\";", "abcd"},
            {"report e & 'x';", "x"},
            {"w := bv & \"11\";", "\"0000111111\""},
            {"report integer'image(ss'left) & integer'image(ss'length);", "110"},
            {"report integer'image(ee'left) & \" \" & integer'image(ee'length);", "5 0"},
            {"report integer'image(bb'left) & boolean'image(bb'ascending) & integer'image(bb'length);",
             "0true16"},
        });
}

TEST_F(EvalTest, RangesSlicesAndIndexes) {
    check(
        "variable s : string(1 to 5) := \"hello\"; variable d : bit_vector(7 downto 0) := x\"A5\";\n"
        "variable i : integer := 3; variable j : integer := 3; variable c : character;\n"
        "variable b : bit;"
        "variable t : string(1 to 3); variable v : bit_vector(3 downto 0);\n"
        "alias hi : bit_vector(0 to 3) is d(7 downto 4); alias lo is d(3 downto 0);",
        {
            {"c := s(i);", "'l'"},
            {"c := s(i + 3);", "error: index 6 is out of the range 1 to 5 of STRING"},
            {"t := s(2 to 4);", "\"ell\""},
            {"v := d(7 downto 4);", "\"1010\""},
            {"b := d(0);", "'1'"},
            {"b := hi(1);", "'0'"},
            {"b := hi(j + 1);", "error: index 4 is out of the range 0 to 3 of alias hi (subtype BIT_VECTOR)"},
            {"b := lo(0);", "'1'"},
            {"v := hi;", "\"1010\""},
            {"i := hi'left * 10 + hi'right + lo'high * 100;", "303"},
            {"i := d'left + d'right * 10 + d'length * 100;", "807"},
            {"i := s'high - s'low;", "4"},
            {"t := s(j + 1 to j + 3);", "error: slice bound 6 is out of the range 1 to 5 of STRING"},
            {"t := s(1 to j + 1);",
             "error: length mismatch: a value of length 4 for subtype STRING of length 3"},
        });
}

TEST_F(EvalTest, ImageAndValueRoundTrips) {
    check(
        "type color is (red, green, blue); variable k : color := green;\n"
        "variable i : integer; variable c : color; variable x : real; variable t : time;\n"
        "variable bo : boolean;",
        {
            {"report integer'image(-42) & color'image(k) & boolean'image(true);",
             "-42greentrue"},
            {"report character'image('x') & real'image(2.5) & time'image(5 ns);",
             "'x'2.55000000 fs"},
            {"i := integer'value(\" \" & HT & \"12 \" & CR);", "12"},
            {"c := color'value(\"BLUE\");", "blue"},
            {"x := real'value(\"2.5e1\");", "25.0"},
            {"t := time'value(\"3 ns\");", "3000000 fs"},
            {"bo := boolean'value(integer'image(1));", "error: \"1\" is not a value of type BOOLEAN"},
            {"i := color'pos(blue) + color'pos(color'val(1));", "3"},
            {"c := color'succ(blue);", "error: value at position 3 is out of the range of subtype COLOR (red to blue)"},
            {"c := color'leftof(green);", "red"},
            {"i := natural'value(\"-1\");",
             "error: value -1 is out of the range of subtype NATURAL (0 to 2147483647)"},
        });
}

// 'VALUE of every scalar kind, blanks, tabs and a no-break space around the text, and the
// failures of each kind: the text is quoted trimmed, the range checks come from the subtype.
TEST_F(EvalTest, ValueTextsOfEveryScalarKind) {
    check(
        "type color is (red, \\Deep Blue\\, 'g'); type small is range -5 to 5;\n"
        "type volts is range 0 to 5000 units mv; v = 1000 mv; end units;\n"
        "subtype unit_real is real range 0.0 to 1.0;\n"
        "variable i : integer; variable sm : small; variable c : color; variable x : real;\n"
        "variable ch : character; variable t : time; variable vo : volts;\n"
        "constant nbsp : character := character'val(160);",
        {
            {"i := integer'value(HT & \" -16#1F# \" & nbsp);", "-31"},
            {"i := integer'value(\" 12x \");", "error: \"12x\" is not an integer"},
            {"i := integer'value(\" 1.0\");", "error: \"1.0\" is not an integer"},
            {"i := integer'value(\"   \");", "error: \"\" is not an integer"},
            {"sm := small'value(\" 6 \");",
             "error: value 6 is out of the range of subtype SMALL (-5 to 5)"},
            {"c := color'value(\" \\Deep Blue\\ \");", "\\Deep Blue\\"},
            {"c := color'value(\"\\deep blue\\\");",
             "error: \"\\deep blue\\\" is not a value of type COLOR"},
            {"c := color'value(\" 'g' \");", "'g'"},
            {"c := color'value(\"g\");", "error: \"g\" is not a value of type COLOR"},
            {"ch := character'value(\"'G'\");", "'G'"},
            {"x := real'value(\" 1.5e-3 \");", "0.0015"},
            {"x := real'value(\"1.5.\");", "error: \"1.5.\" is not a real number"},
            {"x := unit_real'value(\" 2.5 \");",
             "error: value 2.500000e+00 is out of the range of subtype UNIT_REAL (0.000000e+00 to "
             "1.000000e+00)"},
            {"t := time'value(LF & \"2 us \");", "2000000000 fs"},
            {"t := time'value(\" 5ns \");", "error: \"5ns\" is not a value of type TIME"},
            {"t := time'value(\"1 light_year\");",
             "error: \"1 light_year\" is not a value of type TIME"},
            {"vo := volts'value(\" 1.5 V \");", "1500 mv"},
            {"vo := volts'value(\" 6 v \");",
             "error: value 6000 mv is out of the range of subtype VOLTS (0 to 5000)"},
        });
}

TEST_F(EvalTest, ScalarBoundsOfTypes) {
    check(
        "type down is range 10 downto 1; subtype small is integer range -3 to 3;\n"
        "variable i : integer; variable x : real; variable bo : boolean;",
        {
            {"i := integer(down'left) * 100 + integer(down'right);", "1001"},
            {"i := integer(down'high - down'low);", "9"},
            {"bo := down'ascending;", "false"},
            {"i := small'low + small'high + small'pos(2);", "2"},
            {"x := real'high;", "1.7976931348623157e+308"},
            {"i := integer'left;", "-2147483648"},
        });
}

TEST_F(EvalTest, ShortCircuitAndConditionalEvaluation) {
    // The right operands would fail: a short circuit never evaluates them.
    check(
        "variable z : integer := 0; variable bo : boolean;",
        {
            {"bo := z /= 0 and 10 / z = 1;", "false"},
            {"bo := z = 0 or 10 / z = 1;", "true"},
            {"bo := z /= 0 nand 10 / z = 1;", "true"},
            {"bo := z = 0 nor 10 / z = 1;", "false"},
            {"bo := z = 0 and 10 / z = 1;", "error: division by zero"},
        });
}

TEST_F(EvalTest, NullStringLiteralsMoveOffTheFirstIndex) {
    analyse(process_text(
        "type idx is (i0, i1, i2); type arr is array (idx range <>) of character;\n"
        "type one is (only); type arr1 is array (one range <>) of character;\n"
        "constant e0 : string := \"\"; constant e1 : arr := \"\"; constant e2 : arr1 := \"\";",
        "report integer'image(e0'left) & integer'image(e0'length);\n"
        "report idx'image(e1'left) & integer'image(e1'length);"));
    EXPECT_EQ(run_process(),
              (std::vector<std::string>{
                  "error: a null string literal needs an index type with at least two values",
                  "10", "i10"}));
}

TEST_F(EvalTest, PackageConstantsElaborateOnFirstUse) {
    analyse(
        "package pk is\n"
        "  constant a : integer := 40;\n"
        "  constant b : integer := a + 2;\n"
        "  constant s : string := \"pk\" & integer'image(b);\n"
        "end package;\n"
        "use work.pk.all;\n" +
        process_text("variable i : integer;", "i := b; report s;"));
    EXPECT_EQ(run_process(), (std::vector<std::string>{"42", "pk42"}));
}

TEST_F(EvalTest, AnInitialValueThatNeedsItselfFailsAndIsTriedAgain) {
    analyse(
        "package pk is\n"
        "  constant a : integer := 1;\n"
        "  constant b : integer := a + 1;\n"
        "end package;\n"
        "use work.pk.all;\n" +
        process_text("variable i : integer;", "i := b;"));
    // As while a's own initial value is being evaluated (legal VHDL reaches this only through
    // function calls).
    sema::DeclId a = sema::DeclId::none();
    for (uint32_t i = 0; i < db().decls.size(); ++i)
        if (db().text(db().decls[sema::DeclId(i)].name) == "a" &&
            db().decls[sema::DeclId(i)].kind() == sema::DeclKind::Object)
            a = sema::DeclId(i);
    caches_of(*interp_).resolving[a] = true;
    EXPECT_EQ(run_process(), (std::vector<std::string>{
                                 "error: initial value of `b`: the value of `a` depends on itself"}));
    // Nothing of the failed evaluation was kept.
    caches_of(*interp_).resolving.erase(a);
    EXPECT_EQ(run_process(), (std::vector<std::string>{"2"}));
}

TEST_F(EvalTest, LoopRangesOfEveryForm) {
    check(
        "type m2 is array (1 to 2, 0 to 3) of bit; variable m : m2;\n"
        "variable s : string(1 to 5); variable d : bit_vector(7 downto 0);\n"
        "variable e : string(1 to 0); variable n : integer := 3;\n"
        "type rr is record l, r : integer; dn : boolean; end record;",
        {
            {"for k in 10 downto n loop end loop;", "10 downto 3"},
            {"for k in n to 1 loop end loop;", "3 to 1"},
            {"for k in s'range loop end loop;", "1 to 5"},
            {"for k in d'reverse_range loop end loop;", "0 to 7"},
            {"for k in e'range loop end loop;", "1 to 0"},
            {"for k in m'range(2) loop end loop;", "0 to 3"},
            {"for k in m2'reverse_range(2) loop end loop;", "3 downto 0"},
            {"for k in character loop end loop;", "0 to 255"},
            {"for k in boolean'reverse_range loop end loop;", "1 downto 0"},
        });
}

TEST_F(EvalTest, DefaultValuesOfEveryKind) {
    check(
        "subtype ce is character range 'c' to 'e'; type m2 is array (1 to 2, 1 to 3) of bit;\n"
        "type rec is record a : natural; b : ce; c : real; end record;\n"
        "subtype r10 is real range 0.0 to 10.0;\n"
        "variable i : integer; variable n : natural; variable c : ce; variable m : m2;\n"
        "variable s : string(1 to 3); variable x : r10; variable r : rec; variable t : time;\n"
        "variable i2 : integer; variable n2 : natural; variable c2 : ce; variable m3 : m2;\n"
        "variable s2 : string(1 to 3); variable x2 : r10; variable r2 : rec; variable t2 : time;",
        {
            {"i2 := i;", "-2147483648"},
            {"n2 := n;", "0"},
            {"c2 := c;", "'c'"},
            {"m3 := m;", "(('0','0','0'),('0','0','0'))"},
            {"s2 := s;", "\"nulnulnul\""},
            {"x2 := x;", "0.0"},
            {"r2 := r;", "(0,'c',-1.7976931348623157e+308)"},
            {"t2 := t;", "-9223372036854775808 fs"},
        });
}

TEST_F(EvalTest, ArraysTakeTheBoundsOfTheirSubtype) {
    check(
        "variable s : string(1 to 4) := \"abcd\"; variable u : string(5 to 8);\n"
        "variable d : string(8 downto 5); variable e : string(1 to 0); variable z : string(5 downto 6);\n"
        "variable c : character; variable i : integer;",
        {
            {"u := s;", "\"abcd\""},
            {"i := u'left;", "5"},
            {"c := u(5);", "'a'"},
            {"d := s;", "\"abcd\""},
            {"c := d(8);", "'a'"},
            {"e := z;", "\"\""},
            {"i := e'left;", "1"},
        });
}

TEST_F(EvalTest, TypeConversions) {
    check(
        "subtype idx is integer range 1 to 10; type uv is array (idx range <>) of bit;\n"
        "type big_vec is array (natural range <>) of bit;\n"
        "variable v0 : big_vec(0 to 7); variable v3 : big_vec(3 to 10); variable v5 : big_vec(5 to 12);\n"
        "variable w : uv(1 to 8); variable t : time := 1 ns; variable i : integer;\n"
        "variable x : real := 2.5; variable n : natural;",
        {
            {"w := uv(v0);", "error: index 0 of the value converted to UV is outside its index range 1 to 10"},
            {"w := uv(v3);", "\"00000000\""},
            {"w := uv(v5);", "error: index 12 of the value converted to UV is outside its index range 1 to 10"},
            {"i := integer(real(t / 1 ps) * 1.5);", "1500"},
            {"n := natural(-x);", "error: value -3 is out of the range of subtype NATURAL (0 to 2147483647)"},
            // Past every integer: the real, not a saturated integer.
            {"i := integer(x * 1.0e20);",
             "error: value 2.500000e+20 is out of the range of subtype INTEGER (-2147483648 to 2147483647)"},
            {"n := natural(-x * 1.0e300);",
             "error: value -2.500000e+300 is out of the range of subtype NATURAL (0 to 2147483647)"},
        });
}

TEST_F(EvalTest, Aggregates) {
    check(
        "type rec is record a : integer; b : character; c : boolean; end record;\n"
        "type m2 is array (1 to 2, 5 downto 4) of character;\n"
        "variable d : bit_vector(7 downto 0); variable s : string(1 to 3); variable r : rec;\n"
        "variable v : integer_vector(0 to 3); variable w : bit_vector(0 to 7);\n"
        "variable m : m2; variable n : integer := 5; variable i : integer; variable ch : character;\n"
        "variable b4 : bit_vector(0 to 3) := \"1100\"; variable v2 : integer_vector(0 to n - 2);\n"
        "constant c3 : string := (1 => 'a', 3 => 'c', 2 => 'b');\n"
        "constant cd : string := (3 downto 1 => 'x');",
        {
            {"d := (others => '1');", "\"11111111\""},
            {"i := d'left;", "7"},
            {"s := ('x', 'y', 'z');", "\"xyz\""},
            {"r := (b => 'q', a => 3, others => false);", "(3,'q',false)"},
            {"r := (1, 'w', true);", "(1,'w',true)"},
            {"v := (0 => 1, others => 0);", "(1,0,0,0)"},
            {"v2 := (5 => 1, others => 0);", "error: aggregate index 5 is outside 0 to 3"},
            {"v := (1 to 2 => 7, 2 => 9, others => 0);", "(0,7,9,0)"},
            {"v := (0 => 1, 1 => 2);", "error: length mismatch: a value of length 2 for subtype INTEGER_VECTOR of length 4"},
            {"w := (b4, b4);", "\"11001100\""},
            {"w := (0 to 4 => b4, others => '0');",
             "error: an element of length 4 does not match its range choice of length 5"},
            {"m := (\"ab\", \"cd\");", "(('a','b'),('c','d'))"},
            {"ch := m(2, 4);", "'d'"},
            {"m := (\"ab\", \"cde\");", "error: a row of 3 elements where the aggregate's dimension has 2"},
            {"report c3 & integer'image(c3'left) & cd & integer'image(cd'left);", "abc1xxx1"},
        });
}

// An operator that reports (the matching ordering of '-') reports as the running process
// and still gives its value.
TEST_F(EvalTest, OperatorReportsGoToTheKernel) {
    analyse("library ieee; use ieee.std_logic_1164.all;\n" +
            process_text("variable a : std_ulogic := '-'; variable r : std_ulogic;",
                         "r := a ?< '1';"));
    EXPECT_EQ(run_process(), (std::vector<std::string>{"'X'"}));
    ASSERT_EQ(kernel_.reports.size(), 1u);
    EXPECT_EQ(kernel_.reports[0].severity, kernel::Severity::Error);
    EXPECT_EQ(kernel_.reports[0].message,
              "STD_LOGIC_1164: '-' operand for matching ordering operator");
}

TEST_F(EvalTest, AttributesOfDimensionsNamesAndQualifiedValues) {
    check(
        "type m2 is array (1 to 2, 5 downto 3) of bit; variable m : m2;\n"
        "type rec is record a : integer; b : character; end record;\n"
        "variable r : rec := (4, 'z'); variable n : integer := 3; variable i : integer;\n"
        "variable bo : boolean; variable c : character;",
        {
            {"i := m'left(2) * 10 + m'right(2);", "53"},
            {"i := m2'high(2) * 10 + m2'low(2);", "53"},
            {"i := m'length(2) * 10 + m'length(1);", "32"},
            {"bo := m'ascending(2);", "false"},
            {"i := r.a + n;", "7"},
            {"c := r.b;", "'z'"},
            {"report n'simple_name & \" \" & n'path_name;", "n :t:p:n"},
            {"i := natural'(n - 10);",
             "error: value -7 is out of the range of subtype NATURAL (0 to 2147483647)"},
        });
}

// The frequent kinds give scalar results without touching the heap: locals, constants,
// arithmetic and relations, an element of a local array, a type's bound.
TEST_F(EvalTest, ScalarResultsAllocateNothing) {
    analyse(process_text(
        "variable a : integer := 7; variable b : integer := 2; variable x : real := 1.5;\n"
        "variable s : string(1 to 5) := \"hello\"; variable i : integer; variable r : real;\n"
        "variable bo : boolean;",
        "i := a + b * 3 - a / b;\n"
        "r := x * 2.0 - 1.0;\n"
        "bo := a > b and s(2) = 'e';\n"
        "i := integer'high - a;"));
    std::vector<std::string> first = run_process();
    ASSERT_EQ(first, (std::vector<std::string>{"10", "2.0", "true", "2147483640"}));
    ExecCtx c = ctx();
    std::vector<const Lx*> values;
    for (const CodeOp& op : code_->ops)
        if (const auto* a = op.get_if<op::VarAssign>()) values.push_back(&a->value);
    testing::AllocCounter counter;
    for (int round = 0; round < 100; ++round)
        for (const Lx* v : values) ASSERT_TRUE(eval_expr(c, *v, *frame_).has_value());
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace vexa::sim
