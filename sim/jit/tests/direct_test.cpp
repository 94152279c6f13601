// Direct code: element stores into array locals, procedure calls in subprograms' code, shifts and
// rotations of byte arrays by counts computed at run time (against the interpreter), and the
// finishing passes that drop position marks and arena releases.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/code.h"
#include "sim/jit/direct.h"
#include "sim/jit/runtime.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;
using namespace jit;

class DirectCode : public testing::JitFixture {
protected:
    // `compiled_err` in the direct form; gives the IR dump.
    std::string direct_ir(const std::string& design) {
        JitSettings s;
        s.dbody = 2;
        s.ir = "p";
        s.why_ops = true;
        return compiled_err(design, s);
    }
};

// The direct form compiled the process, and no assignment went to the interpreter (only the
// declarations and the statements after the loop may).
void expect_native(const std::string& ir) {
    EXPECT_NE(ir.find("block 0:"), std::string::npos) << ir;
    EXPECT_EQ(ir.find("interpreted: "), std::string::npos) << ir;
    size_t at = 0;
    while ((at = ir.find("handed to the interpreter: ", at)) != std::string::npos) {
        const size_t end = ir.find('\n', at);
        const std::string line = ir.substr(at, end - at);
        EXPECT_EQ(line.find("VarAssign"), std::string::npos) << line;
        at = end;
    }
}

TEST_F(DirectCode, ElementStoresGiveTheInterpretersValues) {
    struct Case {
        const char* name;
        const char* statements;
        const char* store;  // how the loop stores: through the word view or the runtime
    };
    const char* const view = "Store64 {";
    const char* const runtime = "Rt { op: Set";
    const Case cases[] = {
        {"integer elements", "      t(k) := t((k + 1) mod 8) * 3 + k + n;\n      s := s + t(k);\n", view},
        {"a store the next pass reads", "      t(7 - k) := t(k) - n;\n      s := s + t(7 - k);\n", view},
        {"an element outside its subtype", "      u(k) := 5 - k - n;\n", view},
        {"an index outside the range", "      t(k + n) := k;\n", view},
        {"a read outside the range", "      t(k) := t(k + n) + 1;\n", view},
        {"byte elements given integers past 255", "      t(k) := 250 + k * 3 + n;\n      s := s + t(k);\n", view},
        {"a store into a null array", "      t(k) := k;\n      if n = 2 then z(k) := t(k); end if;\n", view},
        {"a read of a null array", "      t(k) := k;\n      if n = 2 then t(k) := z(k + 1); end if;\n", view},
        {"a string element", "      str(k + 1) := character'val(65 + k + n);\n"
                             "      if str(k + 1) = 'C' then s := s + 1; end if;\n", runtime},
        {"a bit element read after the store", "      bv(k) := '1';\n      if bv(k) = '1' then s := s + k; end if;\n"
                                              "      bv(k) := '0';\n", runtime},
        {"a descending array below zero", "      w(3 - k) := w(k - 4) * 2 + k + n;\n      s := (s + w(k - 4)) mod 1000;\n",
         view},
        {"a nested loop", "      for j in 0 to k loop t(j) := t(k - j) + j; end loop;\n      s := s + t(k);\n", view},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is
  type int8 is array (0 to 7) of integer;
  type nat8 is array (0 to 7) of natural;
  type ints is array (natural range <>) of integer;
  type down8 is array (3 downto -4) of integer;
begin
  p: process
    variable t : int8 := (others => 1);
    variable w : down8 := (others => 2);
    variable u : nat8 := (others => 0);
    variable z : ints(1 to 0);
    variable str : string(1 to 8) := "abcdefgh";
    variable bv : bit_vector(0 to 7) := "01010101";
    variable n : integer := 0;
    variable s : integer := 0;
  begin
    for k in 0 to 7 loop
{}    end loop;
    report integer'image(s) & " " & integer'image(t(2)) & " " & integer'image(u(3));
    report str;
    n := n + 1;
    if n = 3 then wait; end if;
    wait for 1 ns;
  end process;
end architecture;
)",
                                               c.statements);
        const std::string ir = direct_ir(design);
        EXPECT_NE(ir.find(c.store), std::string::npos) << ir;
        expect_native(ir);
    }
}

// A store into an array that a constant or another variable shares leaves the other's elements
// as they were: the word view the loop takes unshares it.
TEST_F(DirectCode, AStoreUnsharesTheArray) {
    const std::string ir = direct_ir(R"(entity top is end entity;
architecture a of top is
  type int8 is array (0 to 7) of integer;
  constant c : int8 := (others => 300);
begin
  p: process
    variable t : int8 := c;
    variable u : int8 := (others => 0);
    variable n : integer := 0;
  begin
    for k in 0 to 7 loop t(k) := t(k) + k + n; end loop;
    report integer'image(t(3)) & " " & integer'image(u(3)) & " " & integer'image(c(3));
    u := t;
    n := n + 1;
    if n = 4 then wait; end if;
    wait for 1 ns;
  end process;
end architecture;
)");
    EXPECT_NE(ir.find("mutable: true, words: true"), std::string::npos) << ir;
    EXPECT_NE(ir.find("Store64 {"), std::string::npos) << ir;
}

// Procedure calls in the code of subprograms: calls the callee's code makes with machine words
// (in, inout and out scalars, a procedure calling a procedure, a function calling both), and
// the calls refused with their reason; every result is the interpreter's, the range error of an
// argument outside its formal's subtype too.
TEST_F(DirectCode, ProcedureCallsFromSubprogramCode) {
    struct Case {
        const char* name;
        const char* call;  // the statements of function f, which has `variable a, b : integer`
        const char* trace;  // what VEXA_JIT_TRACE or VEXA_JIT_WHY says of f
    };
    const Case cases[] = {
        {"in, inout and out scalars", "step(n, a, h); step(a, a2, h); b := a + a2 + h;", "[jit] f: "},
        {"a procedure calling a procedure", "twice(n, a); b := a;", "[jit] f: "},
        {"in a loop", "for i in 0 to n loop step(i, a, h); b := b + h; end loop;", "[jit] f: "},
        {"an argument outside the formal's subtype", "step(n, a, h); down(n - 3, b);", "[jit] f: "},
        {"one variable to two inout parameters", "swap(a, a); b := a;",
         "[jit] f not compiled: a call of swap: argument 1 named by another argument"},
        {"a procedure of the function", "own(a); b := a;", "[jit] f not compiled: a call of own: nested, or may wait"},
        // Byte arrays go in as their words, read where they are.
        {"a byte-array local", "ones(bv, h); b := h + n;", "[jit] f: direct"},
        {"a slice and a literal", "ones(bv(1 to 4), h); nibble(\"1001\", b); b := b + h;", "[jit] f: direct"},
        {"a constrained formal given another length", "nibble(bv, b);", "[jit] f: direct"},
        // Out and inout byte arrays: the callee writes a copy, written back after it returns.
        {"an inout byte array, whole and a slice", "flip(bv, n); flip(bv(1 to 4), n + 1); ones(bv, h); b := h;",
         "[jit] f: direct"},
        {"an out byte array of a constrained formal", "set4(bv(2 to 5), n); ones(bv, h); b := h;", "[jit] f: direct"},
        {"an out byte array of another length", "set4(bv, n); b := n;", "[jit] f: direct"},
        {"an index outside an inout byte array", "flip(bv, n); poke(bv, n + 2); b := n;", "[jit] poke: direct"},
        {"one byte array to two inout parameters", "both(bv, bv(1 to 2)); b := n;",
         "[jit] f not compiled: a call of both: argument 1 named by another argument"},
        // Calls of the unit itself: a procedure, and a function on slices of its parameter.
        {"a procedure calling itself", "sum_down(n, b); sum_down(n + 3, b);", "[jit] sum_down: direct"},
        {"a procedure calling itself deeper than compiled calls go", "sum_down(n * 300, b);", "[jit] sum_down: direct"},
        {"a function calling itself on slices", "flip(bv, n); b := bit'pos(rxor(bv)) + bit'pos(rxor(bv(1 to 2)));",
         "[jit] rxor: direct"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is
  procedure step(x : in integer; acc : inout integer; hits : out natural) is
  begin
    acc := (acc * 3 + x) mod 10007;
    if acc mod 2 = 0 then hits := 1; else hits := 0; end if;
  end procedure;
  procedure twice(x : in integer; acc : inout integer) is
    variable h : natural;
  begin
    step(x, acc, h);
    step(x + h, acc, h);
  end procedure;
  procedure down(x : in natural; acc : inout integer) is
  begin
    acc := acc - x;
  end procedure;
  procedure swap(x, y : inout integer) is
    variable t : integer;
  begin
    t := x; x := y; y := t;
  end procedure;
  procedure ones(v : in bit_vector; k : out natural) is
    variable c : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then c := c + 1; end if;
    end loop;
    k := c + v'left;
  end procedure;
  procedure nibble(v : in bit_vector(3 downto 0); k : inout integer) is
  begin
    if v(3) = '1' then k := k + 8; end if;
    if v(0) = '1' then k := k + 1; end if;
  end procedure;
  procedure flip(v : inout bit_vector; k : natural) is
  begin
    for i in v'range loop
      if (i + k) mod 3 = 0 then v(i) := not v(i); end if;
    end loop;
  end procedure;
  procedure set4(v : out bit_vector(3 downto 0); k : integer) is
  begin
    v(k mod 4) := '1';
  end procedure;
  procedure poke(v : inout bit_vector; k : integer) is
  begin
    v(k) := '1';
  end procedure;
  procedure both(x, y : inout bit_vector) is
  begin
    x(x'left) := y(y'right);
  end procedure;
  procedure sum_down(x : in natural; acc : inout integer) is
  begin
    if x > 0 then
      acc := (acc + x) mod 100003;
      sum_down(x - 1, acc);
    end if;
  end procedure;
  function rxor(v : bit_vector) return bit is
  begin
    if v'length = 1 then return v(v'left); end if;
    return v(v'left) xor rxor(v(v'left + 1 to v'right));
  end function;
  function f(n : integer) return integer is
    variable a, a2, b : integer := 1;
    variable h : natural := 0;
    variable bv : bit_vector(0 to 5) := "011010";
    procedure own(x : inout integer) is begin x := x + n; end procedure;
  begin
    {}
    return b;
  end function;
begin
  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 4 loop s := s + f(k); end loop;
    report integer'image(s);
    wait;
  end process;
end architecture;
)",
                                               c.call);
        JitSettings s;
        s.trace = true;
        const std::string err = compiled_err(design, s);
        // "[jit] f: direct": f's trace line ends so.
        if (const std::string_view t = c.trace; t.ends_with(" direct")) {
            const size_t at = err.find(t.substr(0, t.size() - 6));
            ASSERT_NE(at, std::string::npos) << err;
            const std::string line = err.substr(at, err.find('\n', at) - at);
            EXPECT_TRUE(line.ends_with("blocks, direct")) << line;
        } else {
            EXPECT_NE(err.find(c.trace), std::string::npos) << err;
        }
    }
}

// Function calls in the code of a function that its direct form refuses, each with its reason;
// the results stay the interpreter's.
TEST_F(DirectCode, FunctionCallsRefusedWithTheirReasons) {
    struct Case {
        const char* name;
        const char* call;  // the statements of function f, which has `variable b : integer`
        const char* why;
        const char* skip = "";  // VEXA_JIT_SKIP
    };
    const Case cases[] = {
        {"a callee that is not compiled", "b := tri(n);", "[jit] f not compiled: a call of tri: it is not compiled",
         "tri"},
        {"a REAL argument of a callee that is not compiled", "b := half(1.5) + n;",
         "[jit] f not compiled: a call of half: it is not compiled", "half"},
        {"a record parameter", "b := sum(pair'(n, 2));", "[jit] f not compiled: a call of sum: a parameter of type PAIR"},
        {"a method changing its object before the caller goes on", "b := n;",
         "[jit] get_twice not compiled: a call of twice: it changes the object, and this method goes on after it"},
        {"a REAL result of a record argument", "b := integer(rsum(pair'(n, 2)));",
         "[jit] f not compiled: a call of rsum: argument 0: a parameter of type PAIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is
  type pair is record x, y : integer; end record;
  function half(x : real) return integer is begin return integer(x / 2.0); end function;
  function sum(p : pair) return integer is begin return p.x + p.y; end function;
  function rsum(p : pair) return real is begin return real(p.x + p.y) / 2.0; end function;
  function tri(x : integer) return integer is begin return 3 * x; end function;
  type counter_t is protected
    impure function get_twice(x : integer) return integer;
  end protected;
  type counter_t is protected body
    variable hits : integer := 0;
    impure function twice(x : integer) return integer is begin hits := hits + 1; return 2 * x; end function;
    impure function get_twice(x : integer) return integer is begin return twice(x) + 1; end function;
  end protected body;
  shared variable sv : counter_t;
  function f(n : integer) return integer is
    variable b : integer := 1;
  begin
    {}
    return b;
  end function;
begin
  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 4 loop s := s + f(k) + sv.get_twice(k); end loop;
    report integer'image(s);
    wait;
  end process;
end architecture;
)",
                                               c.call);
        JitSettings s;
        if (*c.skip) s.skip = jit::parse_skip_list(c.skip);
        const std::string err = compiled_err(design, s);
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
}

// Procedure calls that direct code does not make, each with its reason: in a function's or a
// procedure's refusal line, or where a waiting procedure's resumable form hands the call to the
// interpreter on its frame (the reasons of its operations under VEXA_JIT_WHY=2). The results
// stay the interpreter's.
TEST_F(DirectCode, ProcedureCallsRefusedWithTheirReasons) {
    struct Case {
        const char* name;
        const char* in_f;      // statements of function f (`variable b : integer`)
        const char* in_q;      // statements of procedure q (`b : inout integer`)
        const char* in_model;  // statements of waiting procedure model (`n : inout integer`)
        const char* why;
    };
    const Case cases[] = {
        {"a waiting procedure called from a waiting procedure", "", "", "pause(n);",
         "[jit] model: deoptimises at a call of pause: nested, or may wait"},
        {"a waiting procedure called from a process", "", "", "",
         "[jit] p: operation 5 leaves for a call of model, which may wait"},
        {"one record variable to two inout parameters", "", "", "add_pair(r, r); n := n + r.x;",
         "[jit] model: the interpreter makes operation 6 and the code goes on: "
         "a call of add_pair: argument 1 named by another argument"},
        {"a record variable and a field of it", "", "", "scale(r, r.y); n := n + r.x;",
         "[jit] model: the interpreter makes operation 6 and the code goes on: "
         "a call of scale: argument 1 named by another argument"},
        {"a record parameter", "", "", "scale(r, n); n := n + r.x;",
         "[jit] model: the interpreter makes operation 6 and the code goes on: "
         "a call of scale: a parameter of type PAIR"},
        {"a line to an out parameter", "", "", "give_line(n, l); n := n + l'length;",
         "[jit] model: the interpreter makes operation 6 and the code goes on: "
         "a call of give_line: out parameter 1: a line"},
        {"an access parameter", "", "", "bump(ip); n := n + ip.all;",
         "[jit] model: the interpreter makes operation 6 and the code goes on: "
         "a call of bump: an access parameter"},
        {"an inout byte array", "", "", "fill(bv, n); n := n + bit'pos(bv(0));",
         "[jit] model: the interpreter makes operation 6 and the code goes on: "
         "a call of fill: argument 0"},
        {"a signal parameter", "", "look(s, b);", "", "[jit] q not compiled: a call of look: a signal or file parameter"},
        {"a file parameter", "", "show(output, b);", "", "[jit] q not compiled: a call of show: a signal or file parameter"},
        {"a method changing its object before the caller goes on", "", "", "",
         "[jit] get_twice not compiled: a call of twice_into: it changes the object, and this method goes on after it"},
        {"a string the code cannot pass", "", "", "tell(time'image(now), n);",
         "[jit] model: the interpreter makes operation 6 and the code goes on: "
         "a call of tell: argument 0"},
        {"one scalar to an in and an inout parameter", "step(b, b);", "", "",
         "[jit] f not compiled: a call of step: argument 0 named by another argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string design = fmt::format(R"(use std.textio.all;
entity top is end entity;
architecture a of top is
  type pair is record x, y : integer; end record;
  type int_ptr is access integer;
  signal s : bit := '1';
  procedure add_pair(p : inout pair; q : inout pair) is begin p.x := p.x + q.y; q.y := q.y + 1; end procedure;
  procedure scale(p : inout pair; k : integer) is begin p.x := p.x * k + 1; end procedure;
  procedure give_line(n : integer; l : out line) is begin l := new string'(integer'image(n)); end procedure;
  procedure bump(p : inout int_ptr) is begin p.all := p.all + 1; end procedure;
  procedure fill(v : inout bit_vector; n : integer) is begin v(v'left) := '1'; end procedure;
  procedure look(signal t : in bit; x : inout integer) is begin if t = '1' then x := x + 1; end if; end procedure;
  procedure show(file t : text; x : integer) is variable l : line; begin write(l, x); end procedure;
  procedure step(x : integer; acc : inout integer) is begin acc := acc + 1; acc := acc + x; end procedure;
  procedure tell(t : string; x : inout integer) is begin x := x + t'length; end procedure;
  procedure pause(x : inout integer) is begin wait for 1 ns; x := x + 1; end procedure;
  type counter_t is protected
    impure function get_twice(x : integer) return integer;
  end protected;
  type counter_t is protected body
    variable hits : integer := 0;
    procedure twice_into(x : integer; y : out integer) is begin hits := hits + 1; y := 2 * x; end procedure;
    impure function get_twice(x : integer) return integer is
      variable y : integer;
    begin
      twice_into(x, y);
      return y + 1;
    end function;
  end protected body;
  shared variable sv : counter_t;
  function f(n : integer) return integer is
    variable b : integer := n;
  begin
    {}
    return b;
  end function;
  procedure q(n : integer; b : inout integer) is
  begin
    b := b + n;
    {}
  end procedure;
  procedure model(n : inout integer) is
    variable r : pair := (1, 2);
    variable l : line;
    variable ip : int_ptr := new integer'(3);
    variable bv : bit_vector(0 to 3);
  begin
    wait for 1 ns;
    n := n + 1;
    {}
    n := n + 2;
  end procedure;
begin
  p: process
    variable t : integer := 0;
  begin
    for k in 1 to 4 loop
      t := t + f(k) + sv.get_twice(k);
      q(k, t);
      model(t);
    end loop;
    report integer'image(t);
    wait;
  end process;
end architecture;
)",
                                               c.in_f, c.in_q, c.in_model);
        JitSettings s;
        s.why_ops = true;
        const std::string err = compiled_err(design, s);
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
}

// Every shift and rotation operator of bit vectors of 0, 1, 31, 32 and 33 elements by every
// count from -33 to 33, the count known only at run time.
TEST_F(DirectCode, ShiftsByComputedCountsGiveTheInterpretersValues) {
    const int lengths[] = {0, 1, 31, 32, 33};
    for (const char* op : {"sll", "srl", "sla", "sra", "rol", "ror"}) {
        SCOPED_TRACE(op);
        std::string decls, body, image;
        for (int n : lengths) {
            // Ascending and descending ranges alternate; the bits are the position's bit of a
            // pattern word.
            std::string bits;
            for (int k = 0; k < n; ++k) bits += (0x9E3779B9u >> (k % 32) & 1) != 0 ? '1' : '0';
            const std::string range = n % 2 == 0 ? fmt::format("{} downto 0", n - 1) : fmt::format("1 to {}", n);
            decls += fmt::format("    variable v{0}, r{0} : bit_vector({1}) := \"{2}\";\n", n, range, bits);
            decls += fmt::format("    variable h{} : integer := 0;\n", n);
            body += fmt::format("      r{0} := v{0} {1} c;\n"
                                "      for k in {2} loop\n"
                                "        if r{0}(k) = '1' then h{0} := (h{0} * 3 + k + 1) mod 1000003;\n"
                                "        else h{0} := (h{0} * 5 + 1) mod 1000003; end if;\n"
                                "      end loop;\n",
                                n, op, range);
            image += fmt::format("{}integer'image(h{})", image.empty() ? "" : " & \" \" & ", n);
        }
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is begin
  p: process
{}  begin
    for c in -33 to 33 loop
{}    end loop;
    report {};
    wait;
  end process;
end architecture;
)",
                                               decls, body, image);
        const std::string ir = direct_ir(design);
        expect_native(ir);
        EXPECT_NE(ir.find(std::string_view(op)[1] == 'o' ? "MemMove" : "MemFill"), std::string::npos) << ir;
    }
}

// The two passes over hand-made functions: a `Pos` stays only where something reads it before
// the next `Pos`; a `Release` goes where the arena is at its mark already.
TEST(DirectPasses, PositionMarksAndReleases) {
    auto pos = [](uint32_t v) { return JitInst{inst::Pos{v}}; };
    auto c = [](uint32_t dst) { return JitInst{inst::Const{dst, 1}}; };
    auto add = [](uint32_t dst) { return JitInst{inst::Bin{JitBinOp::Add, dst, 0, 0}}; };
    auto mark = [](uint32_t m) { return JitInst{inst::Mark{m}}; };
    auto release = [](uint32_t m) { return JitInst{inst::Release{m}}; };
    auto rt = [] { return JitInst{inst::Rt{RtOp{1}, std::nullopt, {}}}; };
    struct Case {
        const char* name;
        std::vector<JitBlock> blocks;
        std::vector<uint32_t> entries;
        std::vector<std::vector<JitInst>> expected;
    };
    const JitTerm to1 = term::Jump{1};
    const JitTerm up = term::GiveUp{};
    const std::vector<Case> cases = {
        {"computing between two marks",
         {{{pos(1), c(2), inst::Copy{3, 2}, inst::Load64{4, 3}, pos(2), add(5)}, up}},
         {},
         {{c(2), inst::Copy{3, 2}, inst::Load64{4, 3}, pos(2), add(5)}}},
        {"a mark before an index check stays",
         {{{pos(1), inst::IndexCheck{0, 1, 2, 3}, pos(2), c(1)}, up}},
         {},
         {{pos(1), inst::IndexCheck{0, 1, 2, 3}, pos(2), c(1)}}},
        {"the next block reads it", {{{pos(1), c(1)}, to1}, {{add(2), pos(2)}, up}}, {}, {{pos(1), c(1)}, {add(2), pos(2)}}},
        {"the next block sets its own",
         {{{pos(1), c(1)}, to1}, {{pos(2), add(2)}, up}},
         {},
         {{c(1)}, {pos(2), add(2)}}},
        {"one branch reads it",
         {{{pos(1)}, term::Branch{0, 1, 2}}, {{pos(2)}, up}, {{add(1)}, to1}},
         {},
         {{pos(1)}, {pos(2)}, {add(1)}}},
        {"two releases in a row", {{{mark(7), rt(), release(7), c(1), release(7)}, up}}, {}, {{mark(7), rt(), release(7), c(1)}}},
        {"a release after its word is written",
         {{{mark(7), release(7), c(7), release(7)}, up}},
         {},
         {{mark(7), c(7), release(7)}}},
        {"a release after a runtime call", {{{mark(7), rt(), release(7)}, up}}, {}, {{mark(7), rt(), release(7)}}},
        {"paths from different marks meet",
         {{{mark(7)}, term::Branch{0, 1, 2}}, {{release(8)}, term::Jump{3}}, {{release(7)}, term::Jump{3}}, {{release(7)}, up}},
         {},
         {{mark(7)}, {release(8)}, {}, {release(7)}}},
        {"an entry block starts open",
         {{{mark(7)}, to1}, {{release(7)}, up}},
         {1},
         {{mark(7)}, {release(7)}}},
        {"an entry block without another entry",
         {{{mark(7)}, to1}, {{release(7)}, up}},
         {},
         {{mark(7)}, {}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        JitFunc f;
        f.blocks = clone_blocks(k.blocks);
        drop_position_marks(f);
        drop_releases(f, k.entries);
        ASSERT_EQ(f.blocks.size(), k.expected.size());
        for (size_t b = 0; b < f.blocks.size(); ++b) {
            EXPECT_EQ(f.blocks[b].insts, k.expected[b]) << "block " << b << "\n" << dump_func(f, "f");
            EXPECT_EQ(f.blocks[b].term, k.blocks[b].term);
        }
    }
}

// Versions of a waiting procedure for the shared places its calls bind: made once per key (the
// callee and each bound position's place), a call binding the same place runs the same version,
// another element of the same variable makes another; a local, or an element at an index known
// only at run time, binds nothing; with the unit
// slot table full the version is refused with its reason, once. The lines stay the interpreter's.
TEST_F(DirectCode, BoundVersionsAreMadeOncePerPlace) {
    struct Row {
        const char* name;
        const char* stmts;          // of process p, after a first call of tally(r) that compiles it
        std::vector<std::string> keys;  // the versions made, their keys with the callee as D
        bool full = false;              // the slot table full after the first call
        const char* why = nullptr;
    };
    const Row rows[] = {
        {"the same variable twice", "tally(sa, 1); tally(sa, 2);", {"D|0=gA"}},
        {"two elements of a field", "tally(bd.cells(1), 1); tally(bd.cells(2), 2); tally(bd.cells(1), 3);",
         {"D|0=gB.1(1)", "D|0=gB.1(2)"}},
        {"the variable and its element", "tally(sa, 1); tally(bd.cells(0), 1); tally(sa, 3);",
         {"D|0=gA", "D|0=gB.1(0)"}},
        {"an element at a run-time index", "for i in 0 to 2 loop tally(bd.cells(i), i); end loop;", {}},
        {"an in parameter, passed by reference too", "look(sa, n); look(sa, n); look(bd.cells(2), n);",
         {"D|0=gA", "D|0=gB.1(2)"}},
        {"a local record", "tally(r, 4); tally(r, 5);", {}},
        {"a full slot table", "tally(sa, 1); tally(sa, 2);", {}, true,
         "[jit] p: a call of tally: its version for the shared variables passed\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Package shared variables of plain types, as --compat takes them.
        design_.overrides.compat = true;
        const std::string design = fmt::format(R"(package pk is
  type hist_t is array (0 to 3) of integer;
  type stat_t is record n : natural range 0 to 40; t : integer; h : hist_t; end record;
  type stats_t is array (0 to 2) of stat_t;
  type board_t is record id : integer; cells : stats_t; end record;
  shared variable sa : stat_t := (0, 0, (1, 2, 3, 4));
  shared variable bd : board_t := (7, (others => (0, 0, (4, 3, 2, 1))));
  procedure tally(r : inout stat_t; k : natural);
  procedure look(s : in stat_t; v : out integer);
end package;
package body pk is
  procedure tally(r : inout stat_t; k : natural) is
    variable acc : integer := 0;
  begin
    for i in 0 to 3 loop acc := acc + r.h(i) * (i + k); end loop;
    wait for 1 ns;
    r.n := r.n + 1;
    r.t := r.t + acc;
  end procedure;
  procedure look(s : in stat_t; v : out integer) is
  begin
    wait for 1 ns;
    v := s.t + s.h(1);
  end procedure;
end package body;
use work.pk.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable r : stat_t := (0, 0, (5, 6, 7, 8));
    variable n : integer := 0;
  begin
    tally(r, 0);
    {}
    report integer'image(sa.t) & " " & integer'image(sa.n) & " " & integer'image(bd.cells(0).t) & " " &
           integer'image(bd.cells(1).t) & " " & integer'image(bd.cells(2).t) & " " & integer'image(r.t) & " " &
           integer'image(n);
    wait;
  end process;
end architecture;
)",
                                               row.stmts);
        JitSettings off;
        off.enabled = false;
        use(off);
        build(design, {"p"});
        const Lines interpreted = run();
        JitSettings s;
        s.hot = 0;
        s.background = false;
        s.why = true;
        use(s);
        build(design, {"p"});
        ::testing::internal::CaptureStderr();
        // The first call compiles tally's own code.
        Lines compiled = run(0);
        ASSERT_TRUE(interp_->jit_units);
        if (row.full) interp_->jit_units->slots.next = kUnitSlots;
        compiled = run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(compiled, interpreted);
        const sema::Db& db = *interp_->db;
        // The key with the callee's number as D and each global's as the letter of its name.
        auto text_of = [&](const std::string& key) {
            std::string out = "D";
            const std::regex global("g([0-9]+)");
            std::string rest = key.substr(key.find('|'));
            std::smatch m;
            while (std::regex_search(rest, m, global)) {
                const DeclId d{static_cast<uint32_t>(std::stoul(m[1].str()))};
                out += m.prefix().str() + (db.text(db.decls[d].name) == "sa" ? "gA" : "gB");
                rest = m.suffix().str();
            }
            return out + rest;
        };
        std::vector<std::string> made;
        size_t refused = 0;
        for (const auto& [cache_key, v] : interp_->jit_units->versions) {
            if (v->made) made.push_back(text_of(v->key));
            else ++refused;
        }
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, row.keys) << err;
        EXPECT_EQ(refused, row.why ? 1u : 0u);
        if (row.why) {
            EXPECT_NE(err.find(row.why), std::string::npos) << err;
            // Refused once: later calls with the key are not tried again.
            EXPECT_EQ(err.find(row.why), err.rfind(row.why)) << err;
        }
    }
}

// A version's stores into the places it binds run compiled, through its path table: a field, an
// element at a run-time index, a nested element at a constant index, bytes and an element of a
// byte field, a whole record from a constant and from a local. Each call binds a whole variable
// or an element of another's field; the values read back must be the interpreter's.
TEST_F(DirectCode, BoundVersionsStoreIntoTheirPlaces) {
    struct Row {
        const char* name;
        const char* stores;  // put's statements after its wait
    };
    const Row rows[] = {
        {"a field", "r.n := r.n + k;"},
        {"an element at a run-time index", "r.h(k mod 4) := r.h((k + 1) mod 4) + k;"},
        {"an element at a constant index", "r.h(2) := r.h(2) * 2 + k;"},
        {"bytes of a field", "r.b := \"1010\";"},
        {"an element of a byte field", "r.b(k mod 4) := not r.b(k mod 4);"},
        {"a whole record from a constant", "r := st_init;"},
        {"a whole record from a local", "r := loc;"},
        {"a range failure", "r.n := r.n + 9 * k;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        design_.overrides.compat = true;
        const std::string design = fmt::format(R"(package pk is
  type hist_t is array (0 to 3) of integer;
  type stat_t is record n : natural range 0 to 60; t : integer; h : hist_t; b : bit_vector(0 to 3); end record;
  type stats_t is array (0 to 2) of stat_t;
  type board_t is record id : integer; cells : stats_t; end record;
  constant st_init : stat_t := (3, 4, (5, 6, 7, 8), "0110");
  shared variable sa : stat_t := (0, 0, (1, 2, 3, 4), "0001");
  shared variable bd : board_t := (7, (others => (0, 0, (4, 3, 2, 1), "1000")));
  procedure put(r : inout stat_t; k : natural);
end package;
package body pk is
  procedure put(r : inout stat_t; k : natural) is
    variable acc : integer := 0;
    variable loc : stat_t := (1, 2, (9, 9, 9, 9), "1111");
  begin
    for i in 0 to 3 loop acc := acc + r.h(i) * (i + k); end loop;
    loc.t := acc;
    wait for 1 ns;
    {}
    r.t := r.t + acc;
  end procedure;
end package body;
use work.pk.all;
entity top is end entity;
architecture a of top is
  function image(s : stat_t) return string is
  begin
    return integer'image(s.n) & " " & integer'image(s.t) & " " & integer'image(s.h(0)) & " " & integer'image(s.h(1)) &
           " " & integer'image(s.h(2)) & " " & integer'image(s.h(3)) & " " & bit'image(s.b(0)) & bit'image(s.b(1)) &
           bit'image(s.b(2)) & bit'image(s.b(3));
  end function;
begin
  p: process
  begin
    for k in 1 to 3 loop
      put(sa, k);
      put(bd.cells(1), k + 1);
      report image(sa) & " / " & image(bd.cells(1)) & " / " & image(bd.cells(0)) & " / " & image(bd.cells(2));
    end loop;
    wait;
  end process;
end architecture;
)",
                                               row.stores);
        JitSettings s;
        s.why_ops = true;
        s.trace = true;
        const std::string err = compiled_err(design, s);
        // Two versions, neither handing the store to the interpreter.
        size_t versions = 0;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("[jit] put: ") && line.ends_with("resumable, for 1 bound")) ++versions;
            // Operation 8 is the row's store, 9 the last one.
            if (line.starts_with("[jit] put (r => ")) {
                EXPECT_TRUE(line.find("operation 8 ") == std::string::npos &&
                            line.find("operation 9 ") == std::string::npos)
                    << line;
            }
        }
        EXPECT_EQ(versions, 2u) << err;
    }
}

// Compiled callers (the process's code in its frame and direct forms, a procedure's code) call a
// procedure that does not wait through its version for the shared places their composite inout
// actuals name: one version per callee and place, made at the first call and run by every call
// with that key; actuals that do not bind (a run-time index, a local, one variable given twice)
// and a full slot table leave the call to the interpreter. Output equals the interpreter's.
TEST_F(DirectCode, BoundVersionsForCompiledCallers) {
    struct Row {
        const char* name;
        const char* stmts;              // of process p
        std::vector<std::string> keys;  // the versions made: callee, then the key's places
        bool full = false;              // the slot table full before the run
        const char* why = nullptr;
    };
    const Row rows[] = {
        {"the same variable twice", "add(sa, 1); add(sa, 2);", {"add|0=gA"}},
        {"two elements of a field, one twice", "add(bd.cells(1), 1); add(bd.cells(2), 2); add(bd.cells(1), 3);",
         {"add|0=gB.1(1)", "add|0=gB.1(2)"}},
        {"an element at a run-time index", "for i in 0 to 2 loop add(bd.cells(i), i); end loop;", {}},
        {"a local record", "add(r, 4); add(r, 5);", {}},
        {"one variable to two parameters", "both(sa, sa);", {}},
        {"an in parameter of a callee that does not wait", "look(sa, n); look(bd.cells(1), n);", {}},
        {"from a procedure's code that fails after the call", "bump(2, n); bump(4, n);", {}},
        {"a scalar out parameter after the place", "count(sa, 3, n); count(sa, n, n);", {"count|0=gA"}},
        {"from a procedure's code, its place passed on", "twice(sa); twice(bd.cells(0)); twice(sa);",
         {"add|0=gA", "add|0=gB.1(0)", "twice|0=gA", "twice|0=gB.1(0)"}},
        {"a range failure in the version", "add(sa, 30); add(sa, 30);", {"add|0=gA"}},
        {"a full slot table", "add(sa, 1); add(sa, 2);", {}, true,
         "[jit] p: a call of add: its version for the shared variables passed\n"},
    };
    for (const uint8_t dbody : {uint8_t{1}, uint8_t{2}}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(fmt::format("{}, dbody {}", row.name, dbody));
            design_.overrides.compat = true;
            const std::string design = fmt::format(R"(package pk is
  type hist_t is array (0 to 3) of integer;
  type stat_t is record n : natural range 0 to 40; t : integer; h : hist_t; end record;
  type stats_t is array (0 to 2) of stat_t;
  type board_t is record id : integer; cells : stats_t; end record;
  shared variable sa : stat_t := (0, 0, (1, 2, 3, 4));
  shared variable bd : board_t := (7, (others => (0, 0, (4, 3, 2, 1))));
  procedure add(r : inout stat_t; k : natural);
  procedure both(a : inout stat_t; b : inout stat_t);
  procedure count(r : inout stat_t; k : natural; c : out integer);
  procedure twice(r : inout stat_t);
  procedure look(s : in stat_t; v : out integer);
  procedure bump(k : natural; c : out natural);
end package;
package body pk is
  procedure add(r : inout stat_t; k : natural) is
  begin
    r.n := r.n + k;
    r.t := r.t + r.h(k mod 4) * 10 + k;
  end procedure;
  procedure both(a : inout stat_t; b : inout stat_t) is
  begin
    a.t := a.t + 1;
    b.t := b.t * 2;
  end procedure;
  procedure count(r : inout stat_t; k : natural; c : out integer) is
  begin
    r.t := r.t + k;
    c := r.t + r.n;
  end procedure;
  procedure twice(r : inout stat_t) is
  begin
    add(r, 1);
    add(r, 2);
  end procedure;
  procedure look(s : in stat_t; v : out integer) is
  begin
    v := s.t + s.h(1);
  end procedure;
  procedure bump(k : natural; c : out natural) is
    variable v : integer;
  begin
    add(sa, k);
    v := 100 - k * 30;
    c := v;
  end procedure;
end package body;
use work.pk.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable r : stat_t := (0, 0, (5, 6, 7, 8));
    variable n : integer := 0;
  begin
    {}
    report integer'image(sa.t) & " " & integer'image(sa.n) & " " & integer'image(bd.cells(0).t) & " " &
           integer'image(bd.cells(1).t) & " " & integer'image(bd.cells(2).t) & " " & integer'image(r.t) & " " &
           integer'image(n);
    wait;
  end process;
end architecture;
)",
                                                   row.stmts);
            JitSettings off;
            off.enabled = false;
            use(off);
            build(design, {"p"});
            const Lines interpreted = run();
            JitSettings s;
            s.hot = 0;
            s.background = false;
            s.why = true;
            s.dbody = dbody;
            use(s);
            build(design, {"p"});
            ::testing::internal::CaptureStderr();
            if (row.full) {
                if (!interp_->jit_units) interp_->jit_units = std::make_unique<JitUnits>();
                UnitSlotTable& t = interp_->jit_units->slots;
                if (!t.table) t.table = std::make_unique<uint64_t[]>(kUnitSlots);
                t.next = kUnitSlots;
            }
            const Lines compiled = run();
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(compiled, interpreted) << err;
            ASSERT_TRUE(interp_->jit_units);
            const sema::Db& db = *interp_->db;
            // The callee's name, then each place with its global as the letter of its name.
            auto text_of = [&](const std::string& key) {
                const size_t bar = key.find('|');
                std::string out(db.text(db.decls[DeclId{static_cast<uint32_t>(std::stoul(key.substr(0, bar)))}].name));
                const std::regex global("g([0-9]+)");
                std::string rest = key.substr(bar);
                std::smatch m;
                while (std::regex_search(rest, m, global)) {
                    const DeclId d{static_cast<uint32_t>(std::stoul(m[1].str()))};
                    out += m.prefix().str() + (db.text(db.decls[d].name) == "sa" ? "gA" : "gB");
                    rest = m.suffix().str();
                }
                return out + rest;
            };
            std::vector<std::string> made;
            size_t refused = 0;
            for (const auto& [cache_key, v] : interp_->jit_units->versions) {
                if (!v->made) {
                    ++refused;
                    continue;
                }
                made.push_back(text_of(v->key));
                // Its calls ran its code.
                EXPECT_GE(v->state.runs, 1u) << v->key;
            }
            std::sort(made.begin(), made.end());
            EXPECT_EQ(made, row.keys) << err;
            EXPECT_EQ(refused, row.why ? 1u : 0u) << err;
            if (row.why) {
                EXPECT_NE(err.find(row.why), std::string::npos) << err;
                EXPECT_EQ(err.find(row.why), err.rfind(row.why)) << err;
            }
        }
    }
}

// The resumable form reads elements of the composites its frame holds at indexes known only at
// run time through the runtime (`PathInt`), not by handing the operation to the interpreter: an
// inout record parameter given a variable (the frame holds a reference), an in array parameter,
// a record local, two indexes into nested arrays, an index outside its range (the interpreter's
// error).
TEST_F(DirectCode, ResumableFormReadsFrameCompositesAtComputedIndexes) {
    struct Row {
        const char* name;
        const char* read;  // an integer expression of i, r, v and loc
        bool fails = false;
    };
    const Row rows[] = {
        {"an inout record parameter", "r.h(i mod 4)"},
        {"an in array parameter", "v((i * 3) mod 4)"},
        {"a record local", "loc.h(3 - i mod 4)"},
        {"nested arrays", "r.m(i mod 2)(3 - i mod 4) + r.m(1 - i mod 2)(i mod 4)"},
        {"an index outside the range", "r.h(i - 4)", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string design = fmt::format(R"(package pk is
  type hist_t is array (0 to 3) of integer;
  type mat_t is array (0 to 1) of hist_t;
  type stat_t is record n : integer; h : hist_t; m : mat_t; end record;
  procedure walk(r : inout stat_t; v : in hist_t; k : natural);
end package;
package body pk is
  procedure walk(r : inout stat_t; v : in hist_t; k : natural) is
    variable acc : integer := 0;
    variable loc : stat_t := (1, (4, 5, 6, 7), ((1, 1, 1, 1), (2, 2, 2, 2)));
  begin
    wait for 1 ns;
    for i in 0 to 3 + k loop
      acc := acc * 3 + {};
    end loop;
    r.n := r.n + acc mod 1000;
  end procedure;
end package body;
use work.pk.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable s : stat_t := (0, (1, 2, 3, 4), ((5, 6, 7, 8), (9, 10, 11, 12)));
    variable w : hist_t := (3, 1, 4, 1);
  begin
    for k in 1 to 4 loop
      walk(s, w, k);
      report integer'image(s.n);
    end loop;
    wait;
  end process;
end architecture;
)",
                                               row.read);
        JitSettings s;
        s.hot = 0;
        s.background = false;
        s.why = s.why_ops = true;
        std::vector<std::string> lines;
        const std::string err = compiled_stderr(design, s, &lines);
        // The loop's assignment (operation 5) is compiled; the store after it (7) is the
        // interpreter's.
        EXPECT_EQ(err.find("[jit] walk: the interpreter makes operation 5 "), std::string::npos) << err;
        EXPECT_NE(err.find("[jit] walk: the interpreter makes operation 7 "), std::string::npos) << err;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().find("out of the range") != std::string::npos, row.fails) << lines.back();
    }
}

}  // namespace
}  // namespace vexa::sim
