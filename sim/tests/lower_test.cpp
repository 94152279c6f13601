/*
 * Checks how VHDL expressions and statements lower into the simulator's operation list. A test
 * analyses a short VHDL text, builds the code of one labelled process and compares the brief debug
 * form with expected strings, or walks the operation tree where the printed form hides what
 * matters. The text must be analysed before code is built, because names, types and declaration
 * ids come from the fixture's design. Operations follow source order: declarations first, then
 * statements, then End. A process can be lowered with or without an elaboration scope, which
 * decides whether generics, constants and ports stay names.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "sim/scope.h"
#include "sim/tests/lower_fixture.h"

namespace vexa::sim {
namespace {

using testing::LowerFixture;
using testing::name_ids;

class LowerTest : public LowerFixture {};

// Two tests share this text and rely on its order. The expected pos values are zero-based offsets
// into it, and the newline right after the opening parenthesis counts, so adding or removing a
// character shifts the positions behind it. A statement inserted ahead of the ninth one also moves
// the operation that UniversalOperandsTakeTheFormalsType takes by index 21.
constexpr const char* kExprs = R"(
package pk is
  constant K : string := "abc";
  type rec is record x, y : integer; end record;
  procedure pr(a : in integer; b : out integer; r : in rec; c : in integer := 3);
  function file_line return integer;
  function f(r : rec; i : integer) return integer;
end;
package body pk is
  procedure pr(a : in integer; b : out integer; r : in rec; c : in integer := 3) is
  begin
    b := a + c;
  end;
  function file_line return integer is begin return 1; end;
  function f(r : rec; i : integer) return integer is begin return r.x + i; end;
end;
use work.pk.all;
entity e is end;
architecture a of e is
  signal sig : bit;
begin
  p: process
    variable b1, b2, b3 : boolean;
    variable v1, v2 : bit_vector(1 to 2);
    variable s3 : string(1 to 3);
    variable s4 : string(1 to 4);
    variable c1, c2 : character;
    variable n, m : integer;
    variable r : rec;
    variable x : real;
  begin
    b1 := b2 and b3;
    v1 := v1 and v2;
    s4 := "ab" & c1 & c2;
    s4 := ("ab" & c1) & c2;
    s4 := "a" & (c1 & c2 & c1);
    n := abs n;
    v1 := not v2;
    pr(n, m, r);
    n := f(r, 2) + file_line;
    n := f((1, 2), n);
    s3 := K;
    x := x * 2.0 + 1.0;
    n := r.y;
    n := 2 ** 3;
    wait on sig until sig = '1' for 1 ns;
  end process;
end;
)";

// Thirteen variables give operations and slots 0 to 12, fifteen statements give 13 to 27, and End
// is 28. Boolean "and" becomes a ShortCircuit with a small register program beside it, while "and"
// on bit vectors stays a Binary that names its function. In a Concat the flag is true for an array
// operand and false for a single element: ("ab" & c1) & c2 flattens to the same list as the form
// without parentheses, but a parenthesised right operand stays nested as one array.
TEST_F(LowerTest, ExpressionForms) {
    analyse(kExprs);
    // Argument forms to watch: the integer n passed to an in parameter is a Value, the out
    // parameter and the record variable are Actual, and the omitted fourth parameter of pr is
    // Actual(None), which leaves its default of 3 to the call. In the wait, '1' is Int(1), its
    // position in BIT, and 1 ns is 1000000 because TIME counts femtoseconds.
    expect_ops(*process_code("e", "p"), {
        "0: Elab { decl: DeclId(b1), init: None, shape: None, plain: Some((0, TypeId(BOOLEAN))), "
        "pos: 659 }",
        "1: Elab { decl: DeclId(b2), init: None, shape: None, plain: Some((1, TypeId(BOOLEAN))), "
        "pos: 663 }",
        "2: Elab { decl: DeclId(b3), init: None, shape: None, plain: Some((2, TypeId(BOOLEAN))), "
        "pos: 667 }",
        "3: Elab { decl: DeclId(v1), init: None, shape: None, plain: Some((3, "
        "TypeId(BIT_VECTOR))), pos: 694 }",
        "4: Elab { decl: DeclId(v2), init: None, shape: None, plain: Some((4, "
        "TypeId(BIT_VECTOR))), pos: 698 }",
        "5: Elab { decl: DeclId(s3), init: None, shape: None, plain: Some((5, TypeId(STRING))), "
        "pos: 736 }",
        "6: Elab { decl: DeclId(s4), init: None, shape: None, plain: Some((6, TypeId(STRING))), "
        "pos: 770 }",
        "7: Elab { decl: DeclId(c1), init: None, shape: None, plain: Some((7, "
        "TypeId(CHARACTER))), pos: 804 }",
        "8: Elab { decl: DeclId(c2), init: None, shape: None, plain: Some((8, "
        "TypeId(CHARACTER))), pos: 808 }",
        "9: Elab { decl: DeclId(n), init: None, shape: None, plain: Some((9, TypeId(INTEGER))), "
        "pos: 837 }",
        "10: Elab { decl: DeclId(m), init: None, shape: None, plain: Some((10, "
        "TypeId(INTEGER))), pos: 840 }",
        "11: Elab { decl: DeclId(r), init: None, shape: None, plain: Some((11, TypeId(REC))), "
        "pos: 866 }",
        "12: Elab { decl: DeclId(x), init: None, shape: None, plain: Some((12, TypeId(REAL))), "
        "pos: 888 }",
        "13: VarAssign { target: Local { slot: 0, decl: DeclId(b1) }, value: Prog(Prog { "
        "code: [Slot { dst: 0, slot: 1 }, Slot { dst: 1, slot: 2 }, Bin { op: And, dst: 2, "
        "a: 0, b: 1 }], result: 2 }, ShortCircuit { op: And, a: Local { slot: 1, decl: "
        "DeclId(b2) }, b: Local { slot: 2, decl: DeclId(b3) } }) }",
        "14: VarAssign { target: Local { slot: 3, decl: DeclId(v1) }, value: Binary { op: And, "
        "func: DeclId(\"and\"), a: Local { slot: 3, decl: DeclId(v1) }, b: Local { slot: 4, "
        "decl: DeclId(v2) }, real: false, types: (TypeId(BIT_VECTOR), TypeId(BIT_VECTOR)) } }",
        "15: VarAssign { target: Local { slot: 6, decl: DeclId(s4) }, value: Concat([(Str { "
        "bytes: [97, 98], cache: OnceCell(<uninit>) }, true), (Local { slot: 7, decl: DeclId(c1) "
        "}, false), (Local { slot: 8, decl: DeclId(c2) }, false)]) }",
        "16: VarAssign { target: Local { slot: 6, decl: DeclId(s4) }, value: Concat([(Str { "
        "bytes: [97, 98], cache: OnceCell(<uninit>) }, true), (Local { slot: 7, decl: DeclId(c1) "
        "}, false), (Local { slot: 8, decl: DeclId(c2) }, false)]) }",
        "17: VarAssign { target: Local { slot: 6, decl: DeclId(s4) }, value: Concat([(Str { "
        "bytes: [97], cache: OnceCell(<uninit>) }, true), (Concat([(Local { slot: 7, decl: "
        "DeclId(c1) }, false), (Local { slot: 8, decl: DeclId(c2) }, false), (Local { slot: 7, "
        "decl: DeclId(c1) }, false)]), true)]) }",
        "18: VarAssign { target: Local { slot: 9, decl: DeclId(n) }, value: Call { func: "
        "DeclId(\"abs\"), args: [Value(Local { slot: 9, decl: DeclId(n) })], object: None, plan: "
        "OnceCell(<uninit>) } }",
        "19: VarAssign { target: Local { slot: 3, decl: DeclId(v1) }, value: Call { func: "
        "DeclId(\"not\"), args: [Value(Local { slot: 4, decl: DeclId(v2) })], object: None, "
        "plan: OnceCell(<uninit>) } }",
        "20: Call { proc: DeclId(pr), args: [Value(Local { slot: 9, decl: DeclId(n) }), "
        "Actual(Some(Local { slot: 10, decl: DeclId(m) })), Actual(Some(Local { slot: 11, decl: "
        "DeclId(r) })), Actual(None)], object: None, pos: Some(1072), plan: OnceCell(<uninit>) }",
        "21: VarAssign { target: Local { slot: 9, decl: DeclId(n) }, value: Binary { op: Add, "
        "func: DeclId(\"+\"), a: Call { func: DeclId(f), args: [Actual(Some(Local { slot: 11, "
        "decl: DeclId(r) })), Value(Const(Int(2)))], object: None, plan: OnceCell(<uninit>) }, "
        "b: Call { func: DeclId(file_line), args: [], object: None, plan: OnceCell(<uninit>) }, "
        "real: false, types: (TypeId(INTEGER), TypeId(INTEGER)) } }",
        "22: VarAssign { target: Local { slot: 9, decl: DeclId(n) }, value: Call { func: "
        "DeclId(f), args: [Value(Aggregate([LElement { choices: [Field(0)], value: Const(Int(1)) "
        "}, LElement { choices: [Field(1)], value: Const(Int(2)) }])), Value(Local { slot: 9, "
        "decl: DeclId(n) })], object: None, plan: OnceCell(<uninit>) } }",
        "23: VarAssign { target: Local { slot: 5, decl: DeclId(s3) }, value: Global(DeclId(k)) }",
        "24: VarAssign { target: Local { slot: 12, decl: DeclId(x) }, value: Binary { op: Add, "
        "func: DeclId(\"+\"), a: Binary { op: Mul, func: DeclId(\"*\"), a: Local { slot: 12, "
        "decl: DeclId(x) }, b: Const(Real(2.0)), real: true, types: (TypeId(REAL), TypeId(REAL)) "
        "}, b: Const(Real(1.0)), real: true, types: (TypeId(REAL), TypeId(REAL)) } }",
        "25: VarAssign { target: Local { slot: 9, decl: DeclId(n) }, value: Field { prefix: "
        "Local { slot: 11, decl: DeclId(r) }, field: 1 } }",
        "26: VarAssign { target: Local { slot: 9, decl: DeclId(n) }, value: Binary { op: Pow, "
        "func: DeclId(\"**\"), a: Const(Int(2)), b: Const(Int(3)), real: false, types: "
        "(TypeId(INTEGER), TypeId(INTEGER)) } }",
        "27: Wait { index: 0, on: [Name(DeclId(sig))], until: Some(Binary { op: Eq, func: "
        "DeclId(\"=\"), a: Name(DeclId(sig)), b: Const(Int(1)), real: false, types: "
        "(TypeId(BIT), TypeId(BIT)) }), timeout: Some(Const(Int(1000000))), forever: false }",
        "28: End",
    });
}

// The positions expected below count from the newline that opens this text: v stands at 207 and
// the call of ps at 248. The parameter of ps is of class signal, so clk has to reach it as a
// signal and not as a value read from it.
constexpr const char* kScoped = R"(
entity g is
  generic (w : integer := 4);
  port (clk : in bit);
end;
architecture a of g is
  constant c : integer := w + 1;
  procedure ps(signal s : in bit) is begin end;
begin
  p: process
    variable v : integer;
  begin
    v := w + c;
    ps(clk);
    wait on clk;
  end process;
end;
)";

// Lowers one process twice from the same design, so the differences between the two results come
// from the scope alone.
TEST_F(LowerTest, ElaborationScopeFoldsGenericsConstantsAndSignals) {
    analyse(kScoped);
    // Without a scope (the interpreter's view) the names stay names.
    expect_ops(*process_code("g", "p"),
               {
                   "0: Elab { decl: DeclId(v), init: None, shape: None, plain: Some((0, "
                   "TypeId(INTEGER))), pos: 207 }",
                   "1: VarAssign { target: Local { slot: 0, decl: DeclId(v) }, value: Binary { "
                   "op: Add, func: DeclId(\"+\"), a: Name(DeclId(w)), b: Name(DeclId(c)), real: "
                   "false, types: (TypeId(INTEGER), TypeId(INTEGER)) } }",
                   "2: Call { proc: DeclId(ps), args: [Actual(Some(Name(DeclId(clk))))], object: "
                   "None, pos: Some(248), plan: OnceCell(<uninit>) }",
                   "3: Wait { index: 0, on: [Name(DeclId(clk))], until: None, timeout: None, "
                   "forever: false }",
                   "4: End",
               });
    // With the instance's scope: the generic and the elaborated constant fold in, the port is
    // its signal and is handed to the signal formal as a fixed value.
    Rc<SignalRef> ref = Rc<SignalRef>::make();
    // Any id would do; 3 is what the debug forms of the call and the wait must show again below.
    ref->id = kernel::SignalId(3);
    // The type comes from the port's own declaration, so the hand-made signal agrees with what
    // analysis says of clk.
    ref->ty = db().decls[decl_named("clk", sema::DeclKind::Object)].as<sema::ObjectData>().type;
    Rc<DeclScope> scope = Rc<DeclScope>::make();
    scope->set_path("/g");
    // The scope is filled by hand, without running elaboration. The values are those the text
    // would give: w defaults to 4, and c is w + 1, hence 5.
    scope->values[decl_named("w", sema::DeclKind::Object)] = Value::of_int(4);
    scope->values[decl_named("c", sema::DeclKind::Object)] = Value::of_int(5);
    scope->values[decl_named("clk", sema::DeclKind::Object)] = Value::of_signal(ref);
    // The scope is passed as a plain pointer, and the Rc above keeps it alive until the test ends.
    Rc<Code> c = process_code("g", "p", scope.get());
    std::vector<std::string> got = ops(*c);
    ASSERT_EQ(got.size(), 5u);
    // The names are now constants, but the sum is not reduced to 9: the program loads 4 and 5 into
    // registers 0 and 1 and adds them into register 2. The Binary tree beside it holds the same
    // two constants.
    EXPECT_EQ(got[1],
              "1: VarAssign { target: Local { slot: 0, decl: DeclId(v) }, value: Prog(Prog { "
              "code: [Const { dst: 0, v: 4 }, Const { dst: 1, v: 5 }, Bin { op: Add, dst: 2, a: "
              "0, b: 1 }], result: 2 }, Binary { op: Add, func: DeclId(\"+\"), a: Const(Int(4)), "
              "b: Const(Int(5)), real: false, types: (TypeId(INTEGER), TypeId(INTEGER)) }) }");
    // Matched by its beginning only, so the test does not depend on how the rest of SignalRef
    // prints.
    EXPECT_NE(got[2].find("args: [Fixed(Signal(SignalRef { id: SignalId(3), "), std::string::npos)
        << got[2];
    EXPECT_NE(got[3].find("on: [Signal { r: SignalRef { id: SignalId(3), "), std::string::npos)
        << got[3];
    // A variable's value in the scope is never folded in.
    scope->values[decl_named("v", sema::DeclKind::Object)] = Value::of_int(9);
    // The entry for v was just set to 9, yet the lookup must come back empty. A variable changes
    // while the process runs, so code built with its value would keep using a stale one.
    EXPECT_FALSE(scope_static_value(db(), scope.get(), decl_named("v", sema::DeclKind::Object)));
    // A null scope is allowed and yields nothing, even for a generic.
    EXPECT_FALSE(scope_static_value(db(), nullptr, decl_named("w", sema::DeclKind::Object)));
}

TEST_F(LowerTest, CallSiteFunctionsOfStdEnvBecomeHere) {
    // Must come before analyse: it replaces the whole design, and a text analysed earlier would be
    // lost. FILE_LINE belongs to std.env from VHDL-2019 on.
    use_version(sema::VhdlVersion::Vhdl2019);
    // The architecture declares its own file_line, which hides the one made visible by the use
    // clause. The plain name therefore means the local function, and only the selected name
    // std.env.file_line reaches the package's.
    analyse(R"(
use std.env.all;
entity h is end;
architecture a of h is
  function file_line return integer is begin return 0; end;
begin
  p: process
    variable n : positive;
    variable m : integer;
  begin
    n := std.env.file_line;
    m := file_line;
    wait;
  end process;
end;
)");
    std::vector<std::string> got = ops(*process_code("h", "p"));
    // Two variables, two assignments, the wait and End.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[2], "2: VarAssign { target: Local { slot: 0, decl: DeclId(n) }, value: "
                      "Here(\"file_line\") }");
    // The local function has the same spelling but stays an ordinary call, so the choice rests on
    // which declaration the name resolves to and not on its text.
    EXPECT_NE(got[3].find("value: Call { func: DeclId(file_line), args: []"), std::string::npos)
        << got[3];
}

TEST_F(LowerTest, StringLiteralsAreBytesUnlessACharacterNeedsMore) {
    // An enumeration with 300 identifiers before its character literals: 'a' is at 300.
    std::string literals;
    // Builds "e0, e1, ..., e299, " with a trailing comma, so that 'a' can follow directly. It then
    // has position 300 and 'b' 301, both beyond the 255 a byte can hold.
    for (int i = 0; i < 300; ++i) literals += fmt::format("e{}, ", i);
    // The text is a format string: its one pair of braces takes the literals, and a brace added to
    // the VHDL would have to be doubled.
    analyse(fmt::format(R"(
entity w is end;
architecture a of w is
  type wide is ({}'a', 'b');
  type wide_string is array (positive range <>) of wide;
begin
  p: process
    variable s : wide_string(1 to 2);
    variable t : string(1 to 2);
  begin
    s := "ab";
    t := "ab";
    wait;
  end process;
end;
)",
                        literals));
    std::vector<std::string> got = ops(*process_code("w", "p"));
    ASSERT_EQ(got.size(), 6u);
    // Holds positions in the type wide, not character codes.
    EXPECT_EQ(got[2], "2: VarAssign { target: Local { slot: 0, decl: DeclId(s) }, value: "
                      "StrWide([Int(300), Int(301)]) }");
    // The same literal assigned to a STRING keeps the byte form, since 'a' and 'b' are at 97 and
    // 98 in CHARACTER. The element type decides, not the spelling.
    EXPECT_EQ(got[3], "3: VarAssign { target: Local { slot: 1, decl: DeclId(t) }, value: Str { "
                      "bytes: [97, 98], cache: OnceCell(<uninit>) } }");
}

// Reads the operation tree directly, because the brief form drops the type of each Lx and could
// not show the difference between universal_integer and INTEGER.
TEST_F(LowerTest, UniversalOperandsTakeTheFormalsType) {
    analyse(kExprs);
    // Has to outlive the references taken below, which point into its operations.
    Rc<Code> c = process_code("e", "p");
    // n := f(r, 2): the literal 2 of universal_integer is passed as an INTEGER.
    const auto& assign = c->ops[21].get<op::VarAssign>();
    // Operation 21 is the ninth statement behind thirteen declarations, a sum whose left operand
    // is the call of f. std::get throws when the tree has another shape, which fails the test.
    const auto& sum = std::get<lx::Binary>(assign.value.kind);
    const auto& call = std::get<lx::Call>(sum.a->kind);
    const auto& arg = std::get<lx::ValueArg>(call.args[1].kind);
    ASSERT_EQ(arg.value.tag(), LxTag::Const);
    EXPECT_EQ(name_ids(db(), debug_form(arg.value.ty)), "TypeId(INTEGER)");
    // An expression of a universal type that is not a literal is wrapped in a conversion.
    Lx e{sema::kUniversalInteger, {}, lx::Name{sema::DeclId(0)}};
    // Calls the conversion on a hand-made node. Declaration 0 merely serves as a name that is not
    // a literal; what counts is the universal type and the resulting tag.
    Lx converted = convert_universal(db(), e, arg.value.ty);
    EXPECT_EQ(converted.tag(), LxTag::Convert);
    EXPECT_EQ(converted.ty, arg.value.ty);
    // Nothing changes for an operand of the formal's own type.
    EXPECT_EQ(convert_universal(db(), arg.value, arg.value.ty).tag(), LxTag::Const);
}

}  // namespace
}  // namespace vexa::sim
