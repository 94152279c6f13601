#include <fmt/format.h>
#include <gtest/gtest.h>

#include "sim/tests/lower_fixture.h"

namespace vexa::sim {
namespace {

using testing::LowerFixture;
using testing::name_ids;

class CodegenTest : public LowerFixture {};

constexpr const char* kAcceptance = R"(
entity e is end;
architecture a of e is
begin
  p: process
    variable n : integer := 0;
  begin
    for i in 1 to 3 loop
      n := n + i;
    end loop;
    report "sum is " & integer'image(n);
    assert n = 6 report "bad sum" severity warning;
    wait for 5 ns;
    report "done" severity error;
    wait;
  end process;
end;
)";

TEST_F(CodegenTest, ProcessWithLoopReportsAssertAndWaits) {
    analyse(kAcceptance);
    Rc<Code> c = process_code("e", "p");
    expect_ops(*c, {
        "0: Elab { decl: DeclId(n), init: Some(Const(Int(0))), shape: None, plain: Some((0, "
        "TypeId(INTEGER))), pos: 73 }",
        "1: FastFor(Some(FastLoop { slot: 1, state: 0, range: Explicit { left: "
        "Const(Int(1)), dir: To, right: Const(Int(3)) }, body: [Assign { target: 0, value: "
        "Prog { code: [Slot { dst: 0, slot: 0 }, Slot { dst: 1, slot: 1 }, Bin { op: Add, "
        "dst: 2, a: 0, b: 1 }], result: 2 }, at: 3 }], targets: [(0, TypeId(INTEGER))], "
        "elements: [false], arrays: [], end: 5 }))",
        "2: ForInit { slot: 1, state: 0, range: Explicit { left: Const(Int(1)), dir: To, right: "
        "Const(Int(3)) }, exit: 5 }",
        "3: VarAssign { target: Local { slot: 0, decl: DeclId(n) }, value: Prog(Prog { code: "
        "[Slot { dst: 0, slot: 0 }, Slot { dst: 1, slot: 1 }, Bin { op: Add, dst: 2, a: 0, "
        "b: 1 }], result: 2 }, Binary { op: Add, func: DeclId(\"+\"), a: Local { slot: 0, "
        "decl: DeclId(n) }, b: Local { slot: 1, decl: DeclId(i) }, real: false, types: "
        "(TypeId(INTEGER), TypeId(INTEGER)) }) }",
        "4: ForNext { slot: 1, state: 0, body: 3, fast: Some(1) }",
        "5: Report { report: Concat([(Str { bytes: [115, 117, 109, 32, 105, 115, 32], cache: "
        "OnceCell(<uninit>) }, true), (Attr { attr: Image, prefix: Type(TypeId(INTEGER)), arg: "
        "Some(Local { slot: 0, decl: DeclId(n) }) }, true)]), severity: None }",
        "6: Assert { cond: Prog(Prog { code: [Slot { dst: 0, slot: 0 }, Const { dst: 1, v: 6 "
        "}, Bin { op: Eq, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { op: Eq, func: "
        "DeclId(\"=\"), a: Local { slot: 0, decl: DeclId(n) }, b: Const(Int(6)), real: "
        "false, types: (TypeId(INTEGER), TypeId(INTEGER)) }), report: Some(Str { bytes: [98, "
        "97, 100, 32, 115, 117, 109], cache: OnceCell(<uninit>) }), severity: "
        "Some(Const(Int(1))) }",
        "7: Wait { index: 0, on: [], until: None, timeout: Some(Const(Int(5000000))), forever: "
        "false }",
        "8: Report { report: Str { bytes: [100, 111, 110, 101], cache: OnceCell(<uninit>) }, "
        "severity: Some(Const(Int(2))) }",
        "9: Wait { index: 1, on: [], until: None, timeout: None, forever: true }",
        "10: End",
    });
    EXPECT_EQ(brief(*c->slots), "{DeclId(n): 0, DeclId(i): 1}");
    EXPECT_EQ(c->loop_states, 1u);
    EXPECT_FALSE(c->process);
    EXPECT_FALSE(c->subprogram.has_value());
    // The whole form, with every node's type and span.
    EXPECT_EQ(name_ids(db(), debug_form(c->ops[3])),
              "VarAssign { target: Lx { ty: TypeId(INTEGER), span: Span { start: 130, end: "
              "131 }, kind: Local { slot: 0, decl: DeclId(n) } }, value: Lx { ty: "
              "TypeId(INTEGER), span: Span { start: 135, end: 140 }, kind: Prog(Prog { code: "
              "[Slot { dst: 0, slot: 0 }, Slot { dst: 1, slot: 1 }, Bin { op: Add, dst: 2, "
              "a: 0, b: 1 }], result: 2 }, Lx { ty: TypeId(INTEGER), span: Span { start: "
              "135, end: 140 }, kind: Binary { op: Add, func: DeclId(\"+\"), a: Lx { ty: "
              "TypeId(INTEGER), span: Span { start: 135, end: 136 }, kind: Local { slot: 0, "
              "decl: DeclId(n) } }, b: Lx { ty: TypeId(INTEGER), span: Span { start: 139, "
              "end: 140 }, kind: Local { slot: 1, decl: DeclId(i) } }, real: false, types: "
              "(TypeId(INTEGER), TypeId(INTEGER)) } }) } }");
}


constexpr const char* kShapes = R"(
package pk is
  type pt is protected
    procedure bump;
  end protected;
  function sum(a, b : integer) return integer;
  type integer_file is file of integer;
end;
package body pk is
  type pt is protected body
    variable v : integer := 0;
    procedure bump is begin v := v + 1; end;
  end protected body;
  function sum(a, b : integer) return integer is
    type t is range 0 to 9;
    variable v : integer := a;
    function inner return integer is begin return 0; end;
  begin
    for k in 1 to b loop
      v := v + k;
    end loop;
    return v;
  end;
end;
use work.pk.all;
entity e is end;
architecture a of e is
  signal s : bit;
  signal t : integer;
  shared variable sv : pt;
begin
  ifs: process
    variable x : integer;
  begin
    if x = 1 then x := 2; elsif x = 2 then x := 3; end if;
    if x = 4 then null; else x := 5; end if;
    wait;
  end process;
  cases: process
    variable x : integer;
  begin
    case x is
      when 1 | 2 => x := 0;
      when 3 to 5 => null;
      when others => x := 1;
    end case;
    wait on s;
  end process;
  loops: process
    variable x : integer;
  begin
    outer: for i in 0 to 3 loop
      for j in i downto 0 loop
        exit outer when j = 2;
        next;
      end loop;
    end loop;
    while x < 10 loop
      next when x = 5;
      x := x + 1;
    end loop;
    loop
      exit;
    end loop;
    wait for 1 ns;
  end process;
  signals: process
    file f : integer_file;
    variable pv : pt;
  begin
    s <= transport '1' after 1 ns, '0' after 2 ns;
    s <= reject 1 ns inertial '1' after 3 ns;
    t <= force 5;
    t <= release;
    sv.bump;
    wait until s = '1';
  end process;
end;
)";

TEST_F(CodegenTest, SubprogramSlotsAndDeclarations) {
    analyse(kShapes);
    Rc<Code> c = subprogram_code("pk", "sum");
    expect_ops(*c, {
        "0: Elab { decl: DeclId(v), init: Some(Local { slot: 0, decl: DeclId(a) }), shape: None, "
        "plain: Some((2, TypeId(INTEGER))), pos: 402 }",
        "1: FastFor(Some(FastLoop { slot: 3, state: 0, range: Explicit { left: "
        "Const(Int(1)), dir: To, right: Local { slot: 1, decl: DeclId(b) } }, body: [Assign "
        "{ target: 0, value: Prog { code: [Slot { dst: 0, slot: 2 }, Slot { dst: 1, slot: 3 "
        "}, Bin { op: Add, dst: 2, a: 0, b: 1 }], result: 2 }, at: 3 }], targets: [(2, "
        "TypeId(INTEGER))], elements: [false], arrays: [], end: 5 }))",
        "2: ForInit { slot: 3, state: 0, range: Explicit { left: Const(Int(1)), dir: To, right: "
        "Local { slot: 1, decl: DeclId(b) } }, exit: 5 }",
        "3: VarAssign { target: Local { slot: 2, decl: DeclId(v) }, value: Prog(Prog { code: "
        "[Slot { dst: 0, slot: 2 }, Slot { dst: 1, slot: 3 }, Bin { op: Add, dst: 2, a: 0, "
        "b: 1 }], result: 2 }, Binary { op: Add, func: DeclId(\"+\"), a: Local { slot: 2, "
        "decl: DeclId(v) }, b: Local { slot: 3, decl: DeclId(k) }, real: false, types: "
        "(TypeId(INTEGER), TypeId(INTEGER)) }) }",
        "4: ForNext { slot: 3, state: 0, body: 3, fast: Some(1) }",
        "5: Return(Some(Local { slot: 2, decl: DeclId(v) }))",
        "6: End",
    });
    EXPECT_EQ(brief(*c->slots), "{DeclId(a): 0, DeclId(b): 1, DeclId(v): 2, DeclId(k): 3}");
}

TEST_F(CodegenTest, StatementShapes) {
    analyse(kShapes);
    const struct {
        const char* label;
        std::vector<std::string> ops;
    } cases[] = {
        {"ifs",
         {
             "0: Elab { decl: DeclId(x), init: None, shape: None, plain: Some((0, TypeId(INTEGER))), "
             "pos: 727 }",
             "1: JumpIfNot { cond: Prog(Prog { code: [Slot { dst: 0, slot: 0 }, Const { dst: "
             "1, v: 1 }, Bin { op: Eq, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { op: Eq, "
             "func: DeclId(\"=\"), a: Local { slot: 0, decl: DeclId(x) }, b: Const(Int(1)), "
             "real: false, types: (TypeId(INTEGER), TypeId(INTEGER)) }), to: 4 }",
             "2: VarAssign { target: Local { slot: 0, decl: DeclId(x) }, value: Const(Int(2)) }",
             "3: Jump(7)",
             "4: JumpIfNot { cond: Prog(Prog { code: [Slot { dst: 0, slot: 0 }, Const { dst: "
             "1, v: 2 }, Bin { op: Eq, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { op: Eq, "
             "func: DeclId(\"=\"), a: Local { slot: 0, decl: DeclId(x) }, b: Const(Int(2)), "
             "real: false, types: (TypeId(INTEGER), TypeId(INTEGER)) }), to: 7 }",
             "5: VarAssign { target: Local { slot: 0, decl: DeclId(x) }, value: Const(Int(3)) }",
             "6: Jump(7)",
             "7: JumpIfNot { cond: Prog(Prog { code: [Slot { dst: 0, slot: 0 }, Const { dst: "
             "1, v: 4 }, Bin { op: Eq, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { op: Eq, "
             "func: DeclId(\"=\"), a: Local { slot: 0, decl: DeclId(x) }, b: Const(Int(4)), "
             "real: false, types: (TypeId(INTEGER), TypeId(INTEGER)) }), to: 9 }",
             "8: Jump(10)",
             "9: VarAssign { target: Local { slot: 0, decl: DeclId(x) }, value: Const(Int(5)) }",
             "10: Wait { index: 0, on: [], until: None, timeout: None, forever: true }",
             "11: End",
         }},
        {"cases",
         {
             "0: Elab { decl: DeclId(x), init: None, shape: None, plain: Some((0, TypeId(INTEGER))), "
             "pos: 907 }",
             "1: Case { expr: Local { slot: 0, decl: DeclId(x) }, alts: [([Expr(Const(Int(1))), "
             "Expr(Const(Int(2)))], 2), ([Range(Explicit { left: Const(Int(3)), dir: To, right: "
             "Const(Int(5)) })], 4), ([Others], 5)], end: 7, matching: None }",
             "2: VarAssign { target: Local { slot: 0, decl: DeclId(x) }, value: Const(Int(0)) }",
             "3: Jump(7)",
             "4: Jump(7)",
             "5: VarAssign { target: Local { slot: 0, decl: DeclId(x) }, value: Const(Int(1)) }",
             "6: Jump(7)",
             "7: Wait { index: 0, on: [Name(DeclId(s))], until: None, timeout: None, forever: false }",
             "8: End",
         }},
        {"loops",
         {
             "0: Elab { decl: DeclId(x), init: None, shape: None, plain: Some((0, TypeId(INTEGER))), "
             "pos: 1100 }",
             "1: FastFor(None)",
             "2: ForInit { slot: 1, state: 0, range: Explicit { left: Const(Int(0)), dir: To, right: "
             "Const(Int(3)) }, exit: 10 }",
             "3: FastFor(None)",
             "4: ForInit { slot: 2, state: 1, range: Explicit { left: Local { slot: 1, decl: "
             "DeclId(i) }, dir: Downto, right: Const(Int(0)) }, exit: 9 }",
             "5: JumpIfNot { cond: Prog(Prog { code: [Slot { dst: 0, slot: 2 }, Const { dst: "
             "1, v: 2 }, Bin { op: Eq, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { op: Eq, "
             "func: DeclId(\"=\"), a: Local { slot: 2, decl: DeclId(j) }, b: Const(Int(2)), "
             "real: false, types: (TypeId(INTEGER), TypeId(INTEGER)) }), to: 7 }",
             "6: Jump(10)",
             "7: Jump(8)",
             "8: ForNext { slot: 2, state: 1, body: 5, fast: Some(3) }",
             "9: ForNext { slot: 1, state: 0, body: 3, fast: Some(1) }",
             "10: JumpIfNot { cond: Prog(Prog { code: [Slot { dst: 0, slot: 0 }, Const { "
             "dst: 1, v: 10 }, Bin { op: Lt, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { "
             "op: Lt, func: DeclId(\"<\"), a: Local { slot: 0, decl: DeclId(x) }, b: "
             "Const(Int(10)), real: false, types: (TypeId(INTEGER), TypeId(INTEGER)) }), to: "
             "15 }",
             "11: JumpIfNot { cond: Prog(Prog { code: [Slot { dst: 0, slot: 0 }, Const { "
             "dst: 1, v: 5 }, Bin { op: Eq, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { op: "
             "Eq, func: DeclId(\"=\"), a: Local { slot: 0, decl: DeclId(x) }, b: "
             "Const(Int(5)), real: false, types: (TypeId(INTEGER), TypeId(INTEGER)) }), to: "
             "13 }",
             "12: Jump(10)",
             "13: VarAssign { target: Local { slot: 0, decl: DeclId(x) }, value: Prog(Prog { "
             "code: [Slot { dst: 0, slot: 0 }, Const { dst: 1, v: 1 }, Bin { op: Add, dst: "
             "2, a: 0, b: 1 }], result: 2 }, Binary { op: Add, func: DeclId(\"+\"), a: Local "
             "{ slot: 0, decl: DeclId(x) }, b: Const(Int(1)), real: false, types: "
             "(TypeId(INTEGER), TypeId(INTEGER)) }) }",
             "14: Jump(10)",
             "15: Jump(17)",
             "16: Jump(15)",
             "17: Wait { index: 0, on: [], until: None, timeout: Some(Const(Int(1000000))), forever: "
             "false }",
             "18: End",
         }},
        {"signals",
         {
             "0: Elab { decl: DeclId(f), init: None, shape: None, plain: None, pos: 1433 }",
             "1: Elab { decl: DeclId(pv), init: None, shape: None, plain: None, pos: 1464 }",
             "2: SigAssign { target: Name(DeclId(s)), delay: Transport, reject: None, waveform: "
             "[(Some(Const(Int(1))), Some(Const(Int(1000000)))), (Some(Const(Int(0))), "
             "Some(Const(Int(2000000))))] }",
             "3: SigAssign { target: Name(DeclId(s)), delay: Reject, reject: "
             "Some(Const(Int(1000000))), waveform: [(Some(Const(Int(1))), Some(Const(Int(3000000))))] "
             "}",
             "4: Force { target: Name(DeclId(t)), value: Some(Const(Int(5))) }",
             "5: Force { target: Name(DeclId(t)), value: None }",
             "6: Call { proc: DeclId(bump), args: [], object: Some(Name(DeclId(sv))), pos: "
             "Some(1618), plan: OnceCell(<uninit>) }",
             "7: Wait { index: 0, on: [Name(DeclId(s))], until: Some(Binary { op: Eq, func: "
             "DeclId(\"=\"), a: Name(DeclId(s)), b: Const(Int(1)), real: false, types: (TypeId(BIT), "
             "TypeId(BIT)) }), timeout: None, forever: false }",
             "8: End",
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        expect_ops(*process_code("e", k.label), k.ops);
    }
}

TEST_F(CodegenTest, MatchingCaseKnowsTheLogicType) {
    analyse(R"(
library ieee;
use ieee.std_logic_1164.all;
entity m is end;
architecture a of m is
begin
  p: process
    variable v : std_ulogic_vector(1 downto 0);
    variable b : bit_vector(1 downto 0);
    variable n : integer;
  begin
    case? v is
      when "1-" => n := 1;
      when others => null;
    end case?;
    case? b is
      when "10" => n := 2;
      when others => null;
    end case?;
    case n is
      when others => null; null;
    end case;
    wait;
  end process;
end;
)");
    std::vector<std::string> got = ops(*process_code("m", "p"));
    ASSERT_GE(got.size(), 9u);
    EXPECT_NE(got[3].find("end: 7, matching: Some(true) }"), std::string::npos) << got[3];
    EXPECT_NE(got[7].find("end: 11, matching: Some(false) }"), std::string::npos) << got[7];
    // An alternative of null statements has no operation but its closing jump.
    EXPECT_EQ(got[11], "11: Case { expr: Local { slot: 2, decl: DeclId(n) }, alts: [([Others], 12)], "
                       "end: 13, matching: None }");
    EXPECT_EQ(got[12], "12: Jump(13)");
}

TEST_F(CodegenTest, SequentialBlockDeclarationsAndNestedWaits) {
    use_version(sema::VhdlVersion::Vhdl2019);
    analyse(R"(
entity b is end;
architecture a of b is
begin
  p: process
    variable x : integer;
  begin
    if x = 0 then wait for 1 ns; end if;
    blk: block is
      type t is range 0 to 3;
      variable z : integer := 1;
    begin
      z := z + x;
    end block blk;
    for i in 1 to 2 loop
      wait for 2 ns;
    end loop;
    wait;
  end process;
end;
)");
    Rc<Code> c = process_code("b", "p");
    std::vector<std::string> got = ops(*c);
    // The block's type and variable both get a slot and an Elab, in the block's place.
    EXPECT_EQ(brief(*c->slots), "{DeclId(x): 0, DeclId(t): 1, DeclId(z): 2, DeclId(i): 3}");
    std::vector<std::string> want = {
        "0: Elab { decl: DeclId(x), init: None, shape: None, plain: Some((0, TypeId(INTEGER))), "
        "pos: 73 }",
        "1: JumpIfNot { cond: Prog(Prog { code: [Slot { dst: 0, slot: 0 }, Const { dst: 1, "
        "v: 0 }, Bin { op: Eq, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { op: Eq, func: "
        "DeclId(\"=\"), a: Local { slot: 0, decl: DeclId(x) }, b: Const(Int(0)), real: "
        "false, types: (TypeId(INTEGER), TypeId(INTEGER)) }), to: 4 }",
        "2: Wait { index: 0, on: [], until: None, timeout: Some(Const(Int(1000000))), forever: "
        "false }",
        "3: Jump(4)",
    };
    ASSERT_GE(got.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4), want);
    EXPECT_NE(got[4].find("4: Elab { decl: DeclId(t), init: None, shape: None, plain: None"),
              std::string::npos)
        << got[4];
    EXPECT_NE(got[5].find("5: Elab { decl: DeclId(z), init: Some(Const(Int(1))), shape: None, "
                          "plain: Some((2, TypeId(INTEGER)))"),
              std::string::npos)
        << got[5];
    EXPECT_NE(got[9].find("9: Wait { index: 1,"), std::string::npos) << got[9];
    EXPECT_NE(got[11].find("11: Wait { index: 2,"), std::string::npos) << got[11];
}

}  // namespace
}  // namespace vexa::sim
