// Byte arrays in compiled code: std_ulogic operators, numeric_std arithmetic and relations,
// concatenations and comparisons of byte-array variables give what the interpreter gives, in
// the frame form and the direct form, with injected faults, and through the byte runtime
// functions; results stay within the unit's scratch area.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/jit/runtime.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

// Builds small VHDL designs around a process `p`, runs them compiled, and relies on the fixture to
// compare the reported lines with an interpreted run. Settings start from `eager_ir`, and each
// test then picks the frame or the direct form through `dbody` and decides whether the IR is
// dumped. Values are checked inside `ir_of`; the tests themselves only search the dump it returns,
// so a call that ignores the result still tests something. The designs must report whatever they
// compute, because a wrong value that never reaches a report goes unnoticed.
class ByteTranslation : public testing::JitFixture {
protected:
    // The IR dump of `design` under `s`; its lines must equal the interpreter's.
    std::string ir_of(const std::string& design, const jit::JitSettings& s) { return compiled_stderr(design, s); }
};

// Settings under which `p` is compiled before its first activation runs. The `design_of` process
// waits forever after one activation, so a higher `hot` or a background compile could let the
// interpreter do all the work and leave nothing tested.
jit::JitSettings eager_ir() {
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    // Names the process to dump; it has to match the label `p` in the designs.
    s.ir = "p";
    return s;
}

// Wraps `statements` in a process whose last report shows `c`, `u` and `n`. A case that works on
// another variable must fold it into one of these, as the `bv` cases do by shifting its bits into
// `n`. `loop` is only a flag: any nonempty text runs the statements 41 times, with the variables
// carried from pass to pass.
std::string design_of(const std::string& statements, const std::string& loop = "") {
    return fmt::format(R"(library ieee;
use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable a : std_logic_vector(7 downto 0) := "00110101";
    variable b : std_logic_vector(7 downto 0) := "01010011";
    variable c : std_logic_vector(7 downto 0) := "11111111";
    variable u : unsigned(7 downto 0) := "11110000";
    variable w : unsigned(3 downto 0) := "0101";
    variable bv : bit_vector(7 downto 0) := "10110010";
    variable n : integer := 0;
  begin
{}{}    report integer'image(to_integer(unsigned(c))) & " " & integer'image(to_integer(u)) & " " & integer'image(n);
    wait;
  end process;
end architecture;
)",
                       loop.empty() ? "" : "    for i in 0 to 40 loop\n", statements + (loop.empty() ? "" : "    end loop;\n"));
}

TEST_F(ByteTranslation, OperatorsGiveTheInterpretersValues) {
    struct Case {
        const char* name;
        const char* statements;
        std::vector<std::string> ops;  // in the IR of the frame form
    };
    // `ops` are plain substrings of the dump, so neither their order nor their number is checked,
    // and an empty list leaves only the values to compare. The wrapping addition, for example,
    // gives 240 + 255 = 495, which is 239 in eight bits. The predefined relations leave `n` at 2 +
    // 4 + 8 = 14. The length error joins 7 + 1 + 1 = 9 elements for an 8-element target.
    const Case cases[] = {
        {"and, or, xor", "    c := a and b;\n    c := c or (a xor b);\n", {"Map8"}},
        {"nand, nor, xnor", "    c := a nand b;\n    c := (c nor a) xnor b;\n", {"Map8"}},
        {"not", "    c := not a;\n    c := not (c and b);\n", {"Not8", "Map8"}},
        {"metavalues take the table", "    c := \"0X1ZUHL-\" and a;\n    c := not c;\n    n := n + 1;\n", {"Map8"}},
        {"a concatenation", "    c := std_logic_vector(w) & \"10\" & '1' & a(0);\n", {"MemMove", "Store8"}},
        {"numeric_std addition", "    u := u + w;\n    u := u - 3;\n    u := 5 + u;\n", {"Arith8"}},
        {"resize",
         "    u := resize(w, 8) + resize(u, 3);\n    w := resize(u, 4);\n"
         "    n := to_integer(resize(signed(w), 8)) + to_integer(resize(signed(a), 3));\n",
         {"MemFill", "MemMove"}},
        {"an addition that wraps", "    u := u + \"11111111\";\n", {"Arith8"}},
        {"numeric_std relations",
         "    if u > w then n := n + 1; end if;\n    if u = 240 then n := n + 2; end if;\n"
         "    if w < 7 then n := n + 4; end if;\n    if 3 >= w then n := n + 8; end if;\n",
         {"Cmp8"}},
        {"predefined relations",
         "    if a = b then n := 1; end if;\n    if a /= b then n := n + 2; end if;\n"
         "    if a < b then n := n + 4; end if;\n    c := a;\n    if c = a then n := n + 8; end if;\n",
         {"BytesCmp"}},
        {"to_integer", "    n := to_integer(u) + to_integer(signed(a)) + to_integer(signed(b(3 downto 0)));\n", {"ToInt8"}},
        {"a metavalue in to_integer", "    c := \"0000000X\";\n    n := to_integer(unsigned(c));\n", {"ToInt8"}},
        {"a metavalue in a relation", "    c := \"0000000X\";\n    if unsigned(c) < 3 then n := 5; end if;\n", {"Cmp8"}},
        {"a length error", "    c := a(6 downto 0) & '1' & '1';\n", {}},
        {"reductions",
         "    if (and a) = '0' then n := n + 1; end if;\n    if (xor b) = '0' then n := n + 2; end if;\n"
         "    if (nor c) = '0' then n := n + 4; end if;\n    c := \"00X00000\";\n"
         "    if (or c) = 'X' then n := n + 8; end if;\n    if (nand c) = '1' then n := n + 16; end if;\n",
         {"Reduce8"}},
        {"logical operators of a bit vector",
         "    bv := not bv;\n    bv := (bv and \"11001100\") or (bv xor not bv);\n"
         "    bv := bv nand (bv nor \"10101010\");\n    bv := bv xnor \"00001111\";\n"
         "    for i in 7 downto 0 loop n := n * 2; if bv(i) = '1' then n := n + 1; end if; end loop;\n",
         {"Load64", "Store64"}},
        {"slices", "    c := a(3 downto 0) & b(7 downto 4);\n    c := c(0 downto 0) & c(7 downto 1);\n"
                   "    c := c(7 downto 8) & c;\n",
         {"MemMove"}},
        {"rotations and shifts of a bit vector",
         "    bv := bv rol 3;\n    bv := (bv ror 1) xor (bv sll 2);\n    bv := bv srl -3;\n    bv := bv rol 13;\n"
         "    bv := bv ror -1;\n    bv := bv sll 1;\n"
         "    for i in 7 downto 0 loop n := n * 2; if bv(i) = '1' then n := n + 1; end if; end loop;\n"
         "    bv := bv srl 9;\n    if bv = \"00000000\" then n := -n; end if;\n",
         {"MemMove", "MemFill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string design = design_of(c.statements);
        jit::JitSettings s = eager_ir();
        // Zero selects the frame form, the one `ops` describes.
        s.dbody = 0;
        const std::string ir = ir_of(design, s);
        for (const std::string& op : c.ops) EXPECT_NE(ir.find(op), std::string::npos) << op << "\n" << ir;
        // The same values with every runtime call in turn bailing out, without views, and in a
        // loop that the direct form compiles.
        compare_faults_and_noviews(design, s);
        jit::JitSettings direct = eager_ir();
        // Without a dump, this run checks values only.
        direct.ir.reset();
        direct.dbody = 2;
        // State carried between passes matters here: the numeric_std additions add 5 - 3 + 5 = 7
        // to `u` in each pass, so 41 passes take it from 240 to 527, which is 15 modulo 256.
        ir_of(design_of(c.statements, "loop"), direct);
    }
}

TEST_F(ByteTranslation, ScratchResultsStayWithinTheArea) {
    struct Case {
        int left, right;
        bool placed;
    };
    // The first two rows sit on either side of the limit: a joined result of 4096 bytes gets a
    // place in the area, one of 4097 does not.
    const Case cases[] = {{2048, 2048, true}, {2048, 2049, false}, {1, 3, true}};
    for (const Case& c : cases) {
        // The sums 4096, 4097 and 4 differ, so the total is enough to identify the row.
        SCOPED_TRACE(c.left + c.right);
        // `x` and `y` keep their default value, the same character throughout, so the first and
        // last elements of `z` are equal and the design reports "joined 28". Reading `z` at both
        // ends touches bytes copied from each operand.
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is begin
  p: process
    variable x : string(1 to {0});
    variable y : string(1 to {1});
    variable z : string(1 to {2});
    variable n : integer := 0;
  begin
    z := x & y;
    n := n + 1; n := n + 2; n := n + 3; n := n + 4; n := n + 5; n := n + 6; n := n + 7;
    if z(1) = z({2}) then report "joined " & integer'image(n); end if;
    wait;
  end process;
end architecture;
)",
                                               c.left, c.right, c.left + c.right);
        jit::JitSettings s = eager_ir();
        s.dbody = 0;
        const std::string ir = ir_of(design, s);
        // Comparing with `placed` checks both directions: an oversized result that gets an area
        // fails just as a fitting one without it does.
        EXPECT_EQ(ir.find("Area {") != std::string::npos, c.placed) << ir;
        EXPECT_EQ(ir.find("MemMove") != std::string::npos, c.placed) << ir;
    }
}

// An operation that replaces a byte-array variable (a fill, a byte assignment, a declaration)
// leaves the unit's view words on its new bytes: the element reads after it see the new values.
TEST_F(ByteTranslation, ViewWordsFollowAReplacedArray) {
    struct Case {
        const char* name;
        const char* statements;
    };
    // With fresh reads both rows add 1 to `n` in each activation. In the fill row, a second read
    // that still saw the ones would add 10 as well; in the other row, a stale bit 7 or a wrong
    // length would add 100.
    const Case cases[] = {
        {"a fill", "    bv := (others => '1');\n    if bv(0) = '1' then n := n + 1; end if;\n"
                   "    bv := (others => '0');\n    if bv(0) = '1' then n := n + 10; end if;\n"},
        {"a byte assignment", "    bv := \"00001111\";\n    if bv(0) = '1' then n := n + 1; end if;\n"
                              "    bv := not bv;\n    if bv(0) = '1' then n := n + 10; end if;\n"
                              "    bv := bv and x\"0F\";\n    if bv(7) = '1' or bv'length /= 8 then n := n + 100; end if;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The seven increments make each activation add 8 in total, so `n` is reported as 8, 16
        // and so on up to 48, where the process stops. The variables keep their values across the
        // wait, so later activations start from the array the previous one left.
        const std::string design = fmt::format(R"(library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable bv : std_logic_vector(7 downto 0) := x"A5";
    variable n : integer := 0;
  begin
{}    n := n + 1; n := n + 1; n := n + 1; n := n + 1; n := n + 1; n := n + 1; n := n + 1;
    report integer'image(n);
    if n > 40 then wait; end if;
    wait for 1 ns;
  end process;
end architecture;
)",
                                               c.statements);
        // The reads must give the same values with view words and without them.
        for (bool noviews : {false, true}) {
            jit::JitSettings s = eager_ir();
            s.dbody = 0;
            s.ir.reset();
            s.noviews = noviews;
            ir_of(design, s);
        }
    }
}

}  // namespace
}  // namespace vexa::sim
