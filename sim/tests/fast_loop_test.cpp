// The building side of integer programs and fast loops: which sub-expressions become programs,
// and which statements of a for-loop body get a fast form.

#include "sim/fast_loop.h"

#include <gtest/gtest.h>

#include "sim/tests/lower_fixture.h"

namespace vexa::sim {
namespace {

using testing::LowerFixture;

// Analyses VHDL text, lowers one process to its operations and looks at what was built. The tests
// compare the built code only; they never run a loop.
class FastLoopTest : public LowerFixture {
protected:
    // The fast body of every FastFor operation of a process, in order: "none", or the statement
    // kinds ("If" shows its arms' and otherwise's bodies in brackets).
    std::vector<std::string> fast_bodies(std::string_view label) {
        // The entity is fixed as "e", so each VHDL text in these tests has to use that name.
        Rc<Code> c = process_code("e", label);
        std::vector<std::string> out;
        // A loop without a fast form still has a FastFor operation, whose loop is then empty. The
        // list therefore has one entry for each for-loop, an outer loop before the loops inside
        // it.
        for (const CodeOp& op : c->ops)
            if (const auto* f = op.get_if<op::FastFor>())
                out.push_back(f->loop ? kinds(f->loop->body) : "none");
        return out;
    }
    static std::string kinds(const std::vector<FastStmt>& body) {
        std::string out;
        for (const FastStmt& s : body) {
            if (!out.empty()) out += " ";
            // index() selects the name, so the order here must match the order of the alternatives
            // in the statement's kind. Adding or moving an alternative there needs the same change
            // here, or the names come out wrong.
            static constexpr const char* kNames[] = {"Assign", "Element", "If",    "Exit",
                                                     "Next",   "Slow",    "Return"};
            out += kNames[s.kind.index()];
            if (const auto* i = std::get_if<fast::If>(&s.kind)) {
                out += "[";
                // A bar follows each arm, and the otherwise body comes last without one.
                // If[Assign|If[]|Element] has two arms: the first assigns, the second holds a null
                // statement, which shows as an If with nothing in it; the else part sets an
                // element.
                for (const auto& [cond, stmts] : i->arms) out += kinds(stmts) + "|";
                out += kinds(i->otherwise) + "]";
            }
        }
        return out;
    }
};

TEST_F(FastLoopTest, AcceptanceLoopHasItsInnerLoopInFastForm) {
    analyse(R"(
entity e is end entity;
architecture a of e is
  type int_array is array (natural range <>) of integer;
begin
  p: process
    variable v : int_array(0 to 999);
    variable s : integer := 0;
  begin
    for k in 1 to 1000 loop
      for i in v'range loop v(i) := i * k mod 7; s := s + v(i); end loop;
    end loop;
    report "s=" & integer'image(s);
    wait;
  end process;
end architecture;
)");
    Rc<Code> c = process_code("e", "p");
    // The loop over k begins with another loop. A body whose first statement has no fast form gets
    // none as a whole.
    EXPECT_EQ(brief(c->ops[2]), "FastFor(None)");
    // The slots follow the variables: 0 is v, 1 is s, 2 is k and 3 is i. For i * k mod 7 the
    // program loads i and k into registers 0 and 1, multiplies into 2, loads 7 into 3 and leaves
    // the remainder in 4, its result. The at numbers are positions among the ordinary operations:
    // the assignment to s has at: 7 and is ops[7] below.
    EXPECT_EQ(
        brief(c->ops[4]),
        "FastFor(Some(FastLoop { slot: 3, state: 1, range: OfArray { prefix: Local { slot: 0, "
        "decl: DeclId(v) }, dim: 0, reverse: false }, body: [Element { slot: 0, target: 0, "
        "index: Prog { code: [Slot { dst: 0, slot: 3 }], result: 0 }, value: Prog { code: [Slot "
        "{ dst: 0, slot: 3 }, Slot { dst: 1, slot: 2 }, Bin { op: Mul, dst: 2, a: 0, b: 1 }, "
        "Const { dst: 3, v: 7 }, Bin { op: Mod, dst: 4, a: 2, b: 3 }], result: 4 }, at: 6 }, "
        "Assign { target: 1, value: Prog { code: [Slot { dst: 0, slot: 1 }, Slot { dst: 1, slot: "
        "3 }, Elem { dst: 2, slot: 0, idx: 1 }, Bin { op: Add, dst: 3, a: 0, b: 2 }], result: 3 "
        "}, at: 7 }], targets: [(0, TypeId(INTEGER)), (1, TypeId(INTEGER))], elements: [true, "
        "false], arrays: [0], end: 9 }))");
    // The ordinary statements carry the same expressions as programs.
    EXPECT_EQ(brief(c->ops[7]),
              "VarAssign { target: Local { slot: 1, decl: DeclId(s) }, value: Prog(Prog { code: "
              "[Slot { dst: 0, slot: 1 }, Slot { dst: 1, slot: 3 }, Elem { dst: 2, slot: 0, idx: "
              "1 }, Bin { op: Add, dst: 3, a: 0, b: 2 }], result: 3 }, Binary { op: Add, func: "
              "DeclId(\"+\"), a: Local { slot: 1, decl: DeclId(s) }, b: Index { prefix: Local { "
              "slot: 0, decl: DeclId(v) }, indexes: [Local { slot: 3, decl: DeclId(i) }] }, real: "
              "false, types: (TypeId(INTEGER), TypeId(INTEGER)) }) }");
}

TEST_F(FastLoopTest, WhichStatementsRunFast) {
    // The numbers in the VHDL comments give each loop's place in the expected list. Two rules
    // decide most rows. A first statement without a fast form rules out the whole loop, as in 1
    // and 5. A later one is only marked Slow, and the statements after it can still run fast, as
    // the last Exit of 8 shows.
    analyse(R"(
entity e is end entity;
architecture a of e is
  type int_array is array (natural range <>) of integer;
  signal sig : integer;
begin
  p: process
    variable v : int_array(0 to 9);
    variable n : integer := 0;
    variable x : real := 0.0;
    variable b : boolean;
    variable r : real_vector(0 to 9);
  begin
    -- 1: a signal assignment first: no fast form
    for i in 0 to 9 loop sig <= i; n := i; end loop;
    -- 2: a wait third: the first two run fast
    for i in 0 to 9 loop n := n + 1; v(i) := n; wait for 1 ns; end loop;
    -- 3: if/elsif/else, null, next and exit of this loop
    for i in 0 to 9 loop
      if i = 1 then n := 0; elsif i > 5 then null; else v(i) := 2; end if;
      next when i = 3;
      exit when n > 100;
    end loop;
    -- 4 and 5: an exit of the outer loop and a nested loop are Slow in the outer body
    outer: for i in 0 to 9 loop
      n := i;
      for j in 0 to 9 loop exit outer when j = i; end loop;
    end loop;
    -- 6: signals and calls are not programs; a comparison of REAL values is
    for i in 0 to 9 loop b := x > 1.0; n := sig; n := abs i; b := i > 2; end loop;
    -- 7: an expression that needs a 17th register
    for i in 0 to 9 loop
      n := i + i + i + i + i + i + i + i;
      n := i + i + i + i + i + i + i + i + i;
    end loop;
    -- 8: REAL arithmetic, conversions of integers and comparisons run fast; REAL array
    -- elements, calls, conversions to integers and exponents do not
    for i in 0 to 9 loop
      x := x * 0.5 + real(i) / 4.0 - 1.0;
      if x >= 2.0 and x /= real(n) then n := n + 1; end if;
      x := r(i);
      r(i) := x;
      x := abs x;
      n := integer(x);
      x := x ** 2;
      exit when x < -1.0;
    end loop;
    wait;
  end process;
end architecture;
)");
    // In loop 7 each operand and each sum takes a new register. Eight operands need 8 + 7 = 15 and
    // fit; nine need 9 + 8 = 17 and do not, so the second assignment is Slow. Loop 5 is none
    // because its only statement leaves the outer loop, not its own.
    EXPECT_EQ(fast_bodies("p"), (std::vector<std::string>{
                                    "none",
                                    "Assign Element Slow",
                                    "If[Assign|If[]|Element] Next Exit",
                                    "Assign Slow",
                                    "none",
                                    "Assign Slow Slow Assign",
                                    "Assign Slow",
                                    "Assign If[Assign|] Slow Slow Slow Slow Slow Exit",
                                }));
}

TEST_F(FastLoopTest, IntegerSubtreesBecomePrograms) {
    // The seven assignments give the seven expected entries, in order. The index and the sum
    // around an element of a variable go into one program, but reading the signal s keeps s(i) + 1
    // out.
    analyse(R"(
entity e is end entity;
architecture a of e is
  type int_array is array (natural range <>) of integer;
  signal s : int_array(0 to 3);
  function f(x : integer) return integer is begin return x; end function;
begin
  p: process
    variable v : int_array(0 to 3);
    variable i, n : integer := 0;
    variable x : real := 0.0;
    variable b : boolean;
  begin
    n := i + 1;
    b := v(i) = 0;
    n := f(i + 1);
    x := x + 1.0;
    n := s(i) + 1;
    n := i;
    n := 5;
    wait;
  end process;
end architecture;
)");
    Rc<Code> c = process_code("e", "p");
    // "root": the whole value is a program; "inner": a part of it is; "none".
    std::vector<std::string> got;
    std::string first;
    for (const CodeOp& op : c->ops)
        if (const auto* a = op.get_if<op::VarAssign>()) {
            std::string form = brief(a->value);
            if (first.empty()) first = form;
            // The root test has to come first: the text of a whole-value program also contains
            // "Prog(Prog", so the search alone would call it inner.
            got.push_back(a->value.get_if<lx::ProgNode>()               ? "root"
                          : form.find("Prog(Prog") != std::string::npos ? "inner"
                                                                        : "none");
        }
    // f(i + 1) is inner, since the call stays ordinary and only its argument becomes a program. A
    // lone variable or constant gets none. Neither does x + 1.0 here, although the same kind of
    // REAL sum runs fast as a statement of a loop body.
    EXPECT_EQ(got,
              (std::vector<std::string>{"root", "root", "inner", "none", "none", "none", "none"}));
    EXPECT_EQ(first,
              "Prog(Prog { code: [Slot { dst: 0, slot: 1 }, Const { dst: 1, v: 1 }, Bin { op: "
              "Add, dst: 2, a: 0, b: 1 }], result: 2 }, Binary { op: Add, func: DeclId(\"+\"), a: "
              "Local { slot: 1, decl: DeclId(i) }, b: Const(Int(1)), real: false, types: "
              "(TypeId(INTEGER), TypeId(INTEGER)) })");
}

}  // namespace
}  // namespace vexa::sim
