// Byte-array element reads and bounds through views kept in the unit's words, the hoisting step
// that decides which loops keep them, and the switches that turn both off.

#include <gtest/gtest.h>

#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/hoist.h"
#include "sim/jit/runtime.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the shared fixture; the tests reach into its states_ and interp_ to look at the
// code of a built process.
class Views : public testing::JitFixture {
};

// Translates at the first check, in the foreground, with each of the two switches chosen by the
// caller. The IR of p goes to standard error, so a run must be captured for its instructions to be
// searched.
jit::JitSettings direct_form(bool noviews, bool nohoist) {
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.dbody = 2;
    s.noviews = noviews;
    s.nohoist = nohoist;
    s.ir = "p";
    return s;
}

// The first report is 934: x"A5" has four one bits, giving 200 * 4 = 800, and k mod 3 + 1 is 2,
// the place of 'b', for 67 values of k, giving 134. The last loop then runs one index too far, and
// bv(8) must fail with the interpreter's message.
const char* kScan = R"(  p: process
    variable bv : bit_vector(7 downto 0) := x"A5";
    variable s : string(1 to 3) := "abc";
    variable n : integer := 0;
  begin
    for k in 1 to 200 loop
      for i in 0 to 7 loop
        if bv(i) = '1' then n := n + 1; end if;
      end loop;
      if s(k mod 3 + 1) = 'b' then n := n + 2; end if;
    end loop;
    report integer'image(n);
    for i in 0 to 8 loop
      if bv(i) = '0' then n := n - 1; end if;
    end loop;
    wait;
  end process;
)";

TEST_F(Views, ElementReadsMatchTheInterpreterUnderEverySwitch) {
    jit::JitSettings off;
    off.enabled = false;
    use(off);
    build_top(kScan, {"p"});
    const Lines interpreted = run();
    ASSERT_EQ(interpreted.size(), 2u);  // the sum, then the index error past the high bound
    struct Case {
        const char* name;
        bool noviews, nohoist;
        bool loads;  // every read lies in a loop: without hoisting none goes through a view
    };
    // Turning off either one is enough to lose the loads, since a read in a loop uses a view only
    // when hoisting has kept one for it.
    const Case cases[] = {
        {"views", false, false, true},
        {"VEXA_JIT_NOVIEWS", true, false, false},
        {"VEXA_JIT_NOHOIST", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(direct_form(c.noviews, c.nohoist));
        // Clears what the previous case compiled, so the check for one function speaks of this
        // case alone.
        jit::reset_compile_stats();
        build_top(kScan, {"p"});
        ::testing::internal::CaptureStderr();
        const Lines out = run();
        const std::string ir = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, interpreted);
        EXPECT_EQ(ir.find("Load8") != std::string::npos, c.loads) << ir;
        // The inline bounds check comes with the inline load: without views the IR holds neither.
        EXPECT_EQ(ir.find("FailIf { cond:") != std::string::npos, c.loads) << ir;
        // Without views the reads go through the runtime's element reads: still compiled.
        EXPECT_EQ(jit::compile_stats().functions, 1u);
        // The opposite of the loads: a listing holds either inline reads or the runtime's element
        // reads, so a loop that mixed both would fail in one of the cases.
        EXPECT_EQ(ir.find("Get") != std::string::npos, !c.loads) << ir;
    }
}

TEST_F(Views, HoistingKeepsViewsOfArraysReadButNeverReplaced) {
    struct Case {
        const char* name;
        const char* body;
        // The byte arrays whose views the loop keeps, in the order the function returns them; the
        // comparison is of whole lists, so order and duplicates count.
        std::vector<std::string> hoisted;
        std::vector<std::string> words = {};  // the integer arrays kept as word views
    };
    // For byte arrays, replacing the whole value or writing one element still keeps the view, but
    // a slice write, use as an inout actual, a wait, a signal assignment or a call of the
    // process's own procedure drops it, even where bv is otherwise only read by index. Integer
    // arrays are stricter: any use of t as a whole drops it, and only indexed reads and writes
    // keep it. Arrays of REAL are in neither list.
    const Case cases[] = {
        {"read through an index", "if bv(i) = '1' then n := n + 1; end if;", {"bv"}},
        {"two arrays", "if bv(i) = '1' and s(i mod 3 + 1) = 'a' then n := n + 1; end if;", {"bv", "s"}},
        {"replaced as a whole", "bv := not bv; if bv(i) = '1' then n := n + 1; end if;", {"bv"}},
        {"written through an index", "bv(i) := '0'; if bv(i) = '1' then n := n + 1; end if;", {"bv"}},
        {"written through a slice", "bv(i downto 0) := (others => '0'); if bv(i) = '1' then n := n + 1; end if;", {}},
        {"passed as an actual", "fill(bv); if bv(i) = '1' then n := n + 1; end if;", {}},
        {"a signal assignment", "if bv(i) = '1' then n := n + 1; end if; sig <= bv(i);", {}},
        {"a wait", "if bv(i) = '1' then n := n + 1; end if; wait for 1 ns;", {}},
        {"a procedure of the process", "if bv(i) = '1' then own; end if;", {}},
        {"read only as a whole", "n := n + bv'length;", {}},
        {"compared as a whole", "if bv = x\"00\" then n := n + 1; end if;", {"bv"}},
        {"replaced from itself", "bv := bv rol 1;", {"bv"}},
        {"read as a whole beside a slice write", "bv(3 downto 0) := x\"0\"; if bv = x\"00\" then n := 1; end if;", {}},
        {"read as a whole by a call", "n := n + count(s);", {"s"}},
        {"integers read and written through indexes", "t(i) := t(7 - i) + n;", {}, {"t"}},
        {"integers written only", "t(i) := n;", {}, {"t"}},
        {"integers read as a whole", "t(i) := n; if t = t then n := 1; end if;", {}, {}},
        {"integers replaced as a whole", "t := (others => n); n := t(i);", {}, {}},
        {"integers passed to a function", "n := sum(t) + t(i);", {}, {}},
        {"integers beside a wait", "t(i) := n; wait for 1 ns;", {}, {}},
        {"reals", "r(i) := 1.5;", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The statement under test replaces the only pair of braces in the text, so it becomes the
        // whole body of the loop.
        build(fmt::format("entity top is end entity;\narchitecture a of top is\n  signal sig : bit;\n"
                          "  type ints is array (0 to 7) of integer;\n"
                          "  type reals is array (0 to 7) of real;\n"
                          "  function sum(x : ints) return integer is begin return x(0); end function;\n"
                          "  procedure fill(x : inout bit_vector) is begin x := (x'range => '1'); end procedure;\n"
                          "  function count(x : string) return integer is begin return x'length; end function;\n"
                          "begin\n"
                          "  p: process\n    variable bv : bit_vector(7 downto 0);\n"
                          "    variable s : string(1 to 3);\n    variable n : integer := 0;\n"
                          "    variable t : ints;\n    variable r : reals;\n"
                          "    procedure own is begin n := 0; end procedure;\n  begin\n"
                          "    for i in 0 to 7 loop {}\n    end loop;\n    wait;\n  end process;\n"
                          "end architecture;\n",
                          c.body),
              {"p"});
        const Code& code = *states_[0]->body;
        const sema::Db& db = *interp_->db;
        // Finds the loop by its ForInit. The process has one loop and no statement in the table
        // adds another, so the first is the right one; when there is none the search ends at the
        // size of the code and the assertion below stops the test.
        uint64_t at = 0;
        while (at < code.ops.size() && code.ops[at].tag() != CodeOpTag::ForInit) ++at;
        ASSERT_LT(at, code.ops.size());
        // Turns slot numbers into source names, through the declaration each slot stands for, so
        // the table can be written with names.
        auto names = [&](const std::vector<uint32_t>& slots) {
            std::vector<std::string> out;
            for (uint32_t slot : slots) out.emplace_back(db.text(db.decls[code.slots->order[slot]].name));
            return out;
        };
        // Both functions are asked about the same loop, so an array that turned up in the wrong
        // list would be seen.
        EXPECT_EQ(names(hoisted_arrays(db, code, at, states_[0]->info.region)), c.hoisted);
        EXPECT_EQ(names(hoisted_word_arrays(db, code, at, states_[0]->info.region)), c.words);
    }
}

// A loop that reads or replaces a byte array as a whole takes no view of it at each pass: its
// reads use the words the unit keeps, a store takes the one unshared view it writes through.
TEST_F(Views, WholeReadsInALoopTakeNoViewAtEachPass) {
    struct Case {
        const char* name;
        const char* statement;
        const char* marker;  // an instruction of the statement's block
        size_t views;        // in that block
    };
    // One view is allowed where the statement stores into u or v, and none where it only reads
    // them. A relation of two arrays that took a view of each operand would show 2 in place of 0.
    const Case cases[] = {
        {"an addition in place", "u := u + 1;", "Arith8", 1},
        {"a relation of two arrays", "if u = v then n := n + 1; end if;", "Cmp8", 0},
        {"a conversion", "n := n + to_integer(u(3 downto 0));", "ToInt8", 0},
        {"an operator on both", "v := u xor v;", "Map8", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case ends its pass with u := u + 1, so the operands change from pass to pass and a
        // stale view would show in the final report. Where the statement leaves u alone it goes
        // from 16#00F3# to 16#0125# in 50 passes.
        const std::string design = fmt::format(R"(library ieee;
use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable u : unsigned(15 downto 0) := x"00F3";
    variable v : unsigned(15 downto 0) := x"0F0F";
    variable n : integer := 0;
  begin
    for i in 1 to 50 loop
      {}
      u := u + 1;
    end loop;
    report to_hstring(u) & " " & to_hstring(v) & " " & integer'image(n);
    wait;
  end process;
end architecture;
)",
                                               c.statement);
        jit::JitSettings s = direct_form(false, false);
        s.dbody = 0;
        const std::string ir = compiled_stderr(design, s);
        // The block of the marker: from its header to the next.
        const size_t at = ir.find(c.marker);
        ASSERT_NE(at, std::string::npos) << ir;
        // Cuts out the one block that holds the first marker. The last block has no header after
        // it, and then the rest of the text is taken. Counting over the whole listing would also
        // take in views made outside the loop.
        const size_t first = ir.rfind("block ", at), last = ir.find("block ", at);
        const std::string block = ir.substr(first, last == std::string::npos ? std::string::npos : last - first);
        size_t views = 0;
        for (size_t k = block.find("View {"); k != std::string::npos; k = block.find("View {", k + 1)) ++views;
        EXPECT_EQ(views, c.views) << block;
        // A view taken only for reading would be marked so; the ones counted above must therefore
        // be those that a store writes through.
        EXPECT_EQ(block.find("mutable: false"), std::string::npos) << block;
        compare_faults_and_noviews(design, s);
    }
}

}  // namespace
}  // namespace vexa::sim
