// Variable assignment through the interpreter: whole variables, elements, slices, fields,
// aliases, aggregate targets, and the state a failing store leaves.

#include <gtest/gtest.h>

#include "sim/interp/tests/alloc_counter.h"
#include "sim/interp/tests/interp_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

class AssignRun : public testing::InterpFixture {
protected:
    // The allocations of `runs` activations of process p of `body`, after a few to reach the
    // steady state; the process must report nothing.
    uint64_t steady_allocations(const std::string& body, int runs) {
        build_top(body, {"p"});
        ProcessState& p = *states_.back();
        kernel::KernelState& k = kernel_->state;
        for (int i = 0; i < 5; ++i) (void)p.run(k);
        testing::AllocCounter counter;
        for (int i = 0; i < runs; ++i) (void)p.run(k);
        EXPECT_TRUE(k.reports.empty());
        return counter.count();
    }

    // Runs one process with the declarations `decls` and the statements `stmts`; each report
    // line comes back as its message, a failure as "error: " and its message.
    Lines run_body(std::string_view decls, std::string_view stmts) {
        build_top(fmt::format("  p: process\n{}\n  begin\n{}\n    wait;\n  end process;\n", decls,
                              stmts),
                  {"p"});
        if (::testing::Test::HasFatalFailure()) return {};
        Lines out;
        for (const std::string& line : run()) {
            if (size_t at = line.find(": note: "); at != std::string::npos) {
                out.push_back(line.substr(at + 8));
            } else if (size_t fb = line.find("] "); fb != std::string::npos) {
                std::string msg = line.substr(fb + 2);
                if (size_t ip = msg.rfind(" (in process"); ip != std::string::npos) msg.resize(ip);
                out.push_back("error: " + msg);
            } else {
                out.push_back(line);
            }
        }
        return out;
    }
};

struct Case {
    const char* name;
    const char* decls;
    const char* stmts;
    Lines expected;
};

TEST_F(AssignRun, Table) {
    const Case cases[] = {
        {"whole array keeps the target's bounds",
         "variable v : bit_vector(1 to 4); variable w : bit_vector(7 downto 4) := \"1100\";",
         "v := w; report integer'image(v'left) & bit'image(v(1)) & bit'image(v(4));",
         {"1'1''0'"}},
        {"whole array of another length names the first named type",
         "subtype word is bit_vector(1 to 4); variable v : word;\n"
         "variable w : bit_vector(7 downto 0); variable k : integer := 5;",
         "v := w(7 downto k);",
         {"error: length mismatch: a value of length 3 for WORD of length 4"}},
        {"rows of an array of arrays take the target rows' bounds",
         "type mat is array (natural range <>) of bit_vector;\n"
         "variable m : mat(0 to 1)(0 to 3); variable w : bit_vector(7 downto 4) := \"1100\";",
         "m := (w, w); report integer'image(m(1)'left) & bit'image(m(1)(0)) & bit'image(m(1)(3));",
         {"0'1''0'"}},
        {"a row of another length leaves the array of arrays unchanged",
         "type mat is array (natural range <>) of bit_vector;\n"
         "variable m : mat(0 to 1)(0 to 3) := (others => \"1111\");\n"
         "variable w : bit_vector(2 downto 0) := \"101\";",
         "m := (w, w);",
         {"error: length mismatch: a value of length 3 for an element of length 4 of MAT"}},
        {"an element index past an ascending range",
         "variable v : bit_vector(0 to 7); variable k : integer := 10;", "v(k) := '1';",
         {"error: index 10 is out of the range 0 to 7 of BIT_VECTOR"}},
        {"an element index past a descending range",
         "variable v : bit_vector(7 downto 0); variable k : integer := 10;", "v(k) := '1';",
         {"error: index 10 is out of the range 7 downto 0 of BIT_VECTOR"}},
        {"positional aggregate target whose parts do not cover the value",
         "variable a : bit_vector(0 to 1); variable b : bit_vector(0 to 2);\n"
         "variable c : bit_vector(0 to 5) := \"110100\";",
         "(a, b) := c(0 to 4); report bit'image(a(1)) & bit'image(b(0)); (a, b) := c;",
         {"'1''0'", "error: value length 6 does not match target length 5"}},
        {"positional aggregate target longer than the value",
         "variable a : bit_vector(0 to 1); variable b : bit_vector(0 to 2);\n"
         "variable c : bit_vector(0 to 5) := \"110100\"; variable k : integer := 3;",
         "(a, b) := c(0 to k);", {"error: the value is shorter than the aggregate target"}},
        {"named aggregate target",
         "variable x, y : bit; variable z : bit_vector(1 to 2) := \"10\";",
         "(2 => x, 1 => y) := z; report bit'image(x) & bit'image(y);", {"'0''1'"}},
        {"named aggregate target without a total-length check",
         "variable x, y : bit; variable z : bit_vector(1 to 3) := \"011\";",
         "(3 => x, 1 => y) := z; report bit'image(x) & bit'image(y);", {"'1''0'"}},
        {"named aggregate target outside the value",
         "variable x : bit; variable z : bit_vector(1 to 3) := \"011\"; variable k : integer := 4;",
         "(k => x) := z;", {"error: index 4 of an aggregate target is out of the range 1 to 3 of BIT_VECTOR"}},
        {"record aggregate target",
         "type rec is record a : integer; b : character; end record;\n"
         "variable r : rec := (7, 'k'); variable i : integer; variable c : character;",
         "(b => c, a => i) := r; report integer'image(i) & c;", {"7k"}},
        {"fields, elements and slices of nested composites",
         "type rec is record x : integer; s : string(1 to 3); end record;\n"
         "type recs is array (1 to 2) of rec; variable rs : recs := (others => (0, \"abc\"));",
         "rs(2).s(2) := 'q'; rs(1).x := 5; rs(1).s(2 to 3) := \"yz\";\n"
         "report integer'image(rs(1).x) & rs(1).s & rs(2).s;",
         {"5ayzaqc"}},
        {"a slice store of another length",
         "variable v : string(1 to 4) := \"abcd\"; variable k : integer := 3;",
         "v(1 to 2) := v(1 to k);",
         {"error: a value of length 3 is assigned to a slice of length 2 of STRING"}},
        {"an alias with its own index range writes its object",
         "variable w : bit_vector(7 downto 0) := x\"00\";\n"
         "alias hi : bit_vector(0 to 3) is w(7 downto 4);",
         "hi := \"1010\"; hi(3) := '1'; report bit'image(w(7)) & bit'image(w(6)) & bit'image(w(4));",
         {"'1''0''1'"}},
        {"an assignment through a null access value",
         "type ip is access integer; variable p : ip;", "p.all := 3;",
         {"error: assignment through a null access value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_body(c.decls, c.stmts), c.expected);
    }
}

// (others => '0') is one fill of the target's bytes: the allocations of an activation that
// assigns it do not grow with the number of elements.
TEST_F(AssignRun, OthersAggregateIsOneFill) {
    auto allocations = [&](int n) {
        return steady_allocations(fmt::format(R"(  p: process
    variable v : bit_vector(0 to {}) := (others => '1');
  begin
    wait for 1 ns;
    v := (others => '0');
    assert v(v'high) = '0';
  end process;
)",
                                              n - 1),
                                  100);
    };
    const uint64_t small = allocations(8);
    const uint64_t large = allocations(1 << 16);
    EXPECT_EQ(small, large);
    EXPECT_LE(small, 100u * 4);
}

// Element stores through an inout array parameter do not copy the array for each element: the
// allocations of a call do not grow with the number of elements.
TEST_F(AssignRun, ElementStoresThroughAParameterCopyNothing) {
    auto allocations = [&](int n) {
        return steady_allocations(fmt::format(R"(  p: process
    procedure fill(v : inout bit_vector; b : bit) is
    begin
      for i in v'range loop v(i) := b; end loop;
    end procedure;
    variable v : bit_vector(0 to {}) := (others => '1');
    variable b : bit := '0';
  begin
    wait for 1 ns;
    fill(v, b);
    assert v(0) = b and v(v'high) = b;
    b := not b;
  end process;
)",
                                              n - 1),
                                  20);
    };
    EXPECT_EQ(allocations(8), allocations(4096));
}

// Stores into parts of unshared composites allocate nothing in the steady state.
TEST_F(AssignRun, PartStoresAllocateNothing) {
    const uint64_t n = steady_allocations(R"(  p: process
    type rec is record a : integer; s : string(1 to 4); end record;
    type grid is array (0 to 3, 0 to 3) of integer;
    variable r : rec := (0, "abcd");
    variable g : grid := (others => (others => 0));
    variable k : integer := 0;
  begin
    wait for 1 ns;
    k := (k + 1) mod 4;
    r.a := k;
    r.s(k + 1) := 'x';
    r.s(1 to 2) := "yz";
    g(k, 3 - k) := k;
  end process;
)",
                                         100);
    EXPECT_EQ(n, 0u);
}

TEST_F(AssignRun, StoresThroughReferences) {
    const Case cases[] = {
        {"a reference passed on to a second procedure",
         "variable s : string(1 to 4) := \"abcd\";\n"
         "procedure inner(t : inout string) is begin t(t'right) := 'z'; end procedure;\n"
         "procedure outer(t : inout string) is begin inner(t); t(t'left) := 'y'; end procedure;",
         "outer(s); outer(s(2 to 3)); report s;", {"yyzz"}},
        {"a record field through a reference",
         "type rec is record n : integer; s : string(1 to 2); end record;\n"
         "type recs is array (1 to 2) of rec; variable rs : recs := (others => (0, \"--\"));\n"
         "procedure mark(r : inout rec) is begin r.n := r.n + 1; r.s(2) := '!'; end procedure;",
         "mark(rs(2)); mark(rs(2));\n"
         "report integer'image(rs(1).n) & rs(1).s & integer'image(rs(2).n) & rs(2).s;",
         {"0--2-!"}},
        {"an element store through a reference outside the variable's range",
         "variable s : string(1 to 4) := \"abcd\";\n"
         "procedure poke(t : inout string; i : integer) is begin t(i) := '?'; end procedure;",
         "poke(s, 2); report s; poke(s, 5);",
         {"a?cd", "error: index 5 is out of the range 1 to 4 of STRING"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_body(c.decls, c.stmts), c.expected);
    }
}

}  // namespace
}  // namespace vexa::sim
