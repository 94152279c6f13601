// Records between compiled units. Out and inout record arguments of procedure calls made by
// compiled code: the fast tier passes a copy of the actual's image (an out formal's starts at its
// type's default) and writes it back after the call. Record results of functions whose code is a
// frame form, called from direct code: the interpreter makes the call, entering that form, and
// the image of its result goes where the caller's code reads it. Each case runs interpreted,
// then compiled under several settings, and must report the same lines; the statistics tell
// which calls compiled code made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/jit/callx.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kDecls = R"(
  type inner_t is record
    a : integer;
    b : std_logic_vector(3 downto 0);
  end record;
  type acc_t is record
    sum : integer;
    n : natural;
    flags : std_logic_vector(3 downto 0);
    v : integer_vector(0 to 1);
    inn : inner_t;
  end record;
  type acc_arr is array (0 to 1) of acc_t;
  procedure bump(variable q : inout inner_t; x : integer) is
  begin
    q.a := q.a - x;
    q.b(x mod 4) := not q.b(x mod 4);
  end procedure;
  procedure add(variable a : inout acc_t; x : integer) is
  begin
    a.sum := a.sum + x;
    a.n := a.n + 1;
    a.v(a.n mod 2) := a.v(a.n mod 2) + x;
    if x mod 3 = 0 then
      a.flags := "1010";
    else
      a.flags(x mod 4) := '1';
    end if;
    bump(a.inn, x);
  end procedure;
  procedure put(variable a : out acc_t; x : integer) is
  begin
    a.sum := x;
    a.n := x mod 7 - a.n;
    a.inn.b := "0110";
    a.v(0) := x;
    a.v(1) := a.v(0) - 1;
    a.inn.a := x mod 50;
  end procedure;
  procedure fill(variable a : out acc_t; variable c : out integer; x : integer) is
  begin
    c := x * 2;
    put(a, x + 1);
    a.n := x;
  end procedure;
  procedure twice(variable a : inout acc_t; x : integer) is
    variable t : acc_t;
  begin
    add(a, x);
    t := a;
    add(t, x + 1);
    put(a, t.sum mod 1000);
    a.n := t.n;
  end procedure;
  procedure two(variable a : inout acc_t; variable b : inout acc_t; x : integer) is
  begin
    a.sum := a.sum + x;
    b.sum := b.sum + a.sum;
  end procedure;
  procedure peek(variable a : inout acc_t; b : acc_t; x : integer) is
  begin
    a.sum := a.sum + x;
    a.n := b.sum mod 100;
  end procedure;
  procedure dec(variable a : inout acc_t; x : integer) is
  begin
    a.n := a.n - x;
  end procedure;
  function total(x : integer) return integer is
    variable r : acc_t := (0, 0, "0000", (0, 0), (0, "0000"));
    variable c : integer;
  begin
    for i in 1 to x loop
      add(r, i);
      bump(r.inn, i);
    end loop;
    fill(r, c, x);
    return r.sum + r.n + c + r.v(1) mod 7 + r.inn.a;
  end function;)";

struct Row {
    const char* name;
    const char* stmt;    // in a loop of i from 1 to 6
    const char* callee;  // whose calls the fast tier made
    uint64_t fast;
};

const Row kRows[] = {
    {"an inout record of scalar, vector and nested-record fields", "add(q, i);", "add", 6},
    {"a nested record field", "bump(q.inn, i);", "bump", 6},
    {"an element of an array of records", "add(qs(i mod 2), i); q.sum := qs(0).sum + qs(1).n;", "add", 6},
    {"an out record starts at its default", "put(q, i);", "put", 6},
    {"an out record beside an out scalar", "fill(q, c, i);", "fill", 6},
    {"a procedure passing its parameter and its local on", "twice(q, i);", "put", 6},
    {"a function passing its local on", "c := total(i);", "bump", 6 * 7},
    {"one variable to two inout records", "two(q, q, i);", "two", 0},
    {"one variable to an inout and an in record", "peek(q, q, i);", "peek", 0},
    {"an inout record and another variable", "two(q, r, i);", "two", 6},
    {"a field outside its subtype inside the callee", "dec(q, 1); if i = 4 then dec(q, 100); end if;", "dec", 4},
};

class RecordCalls : public testing::JitFixture {
protected:
    std::string decls_ = kDecls;
    void build_row(const Row& r) {
        build(fmt::format("library ieee;\nuse ieee.std_logic_1164.all;\nentity top is end entity;\n"
                          "architecture a of top is\n{}\nbegin\n"
                          "  p: process\n"
                          "    variable q, r : acc_t := (1, 8, \"0101\", (2, 3), (4, \"0011\"));\n"
                          "    variable qs : acc_arr := (others => (0, 0, \"0000\", (0, 0), (0, \"0000\")));\n"
                          "    variable c : integer := 0;\n  begin\n"
                          "    for i in 1 to 6 loop\n      {}\n"
                          "      report integer'image(q.sum) & \" \" & integer'image(q.n) & \" \" & to_string(q.flags) &\n"
                          "        \" \" & integer'image(q.v(0)) & \" \" & integer'image(q.v(1)) & \" \" &\n"
                          "        integer'image(q.inn.a) & \" \" & to_string(q.inn.b) & \" \" & integer'image(r.sum) &\n"
                          "        \" \" & integer'image(c);\n"
                          "    end loop;\n    wait;\n  end process;\nend architecture;\n",
                          decls_, r.stmt),
              {"p"});
    }
    Lines interpreted(const Row& r) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_row(r);
        return run();
    }
    // The compiled run's lines; the calls of `callee` counted as `kind` in `fast`.
    Lines compiled(const Row& r, jit::JitSettings s, uint64_t* fast = nullptr, int64_t kind = kStatFast) {
        s.hot = 0;
        s.background = false;
        s.stats = true;
        use(s);
        (void)jit::take_jit_stats();
        build_row(r);
        Lines out = run();
        uint64_t n = 0;
        for (const jit::JitStatRow& row : jit::take_jit_stats())
            if (row.name == r.callee && row.kind == kind && row.operation == 0) n += row.count;
        if (fast) *fast = n;
        return out;
    }
};

TEST_F(RecordCalls, OutAndInoutRecordsFromCompiledCodeReportWhatTheInterpreterReports) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const Lines want = interpreted(r);
        ASSERT_FALSE(want.empty());
        uint64_t fast = 0;
        // The direct process form.
        EXPECT_EQ(compiled(r, jit::JitSettings{}, &fast), want);
        EXPECT_EQ(fast, r.fast);
        // The frame form, also with each of the first twelve runtime calls of an entry bailing
        // out in turn.
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fault);
            jit::JitSettings s;
            s.dbody = 0;
            s.fault = fault;
            EXPECT_EQ(compiled(r, s, fault == 0 ? &fast : nullptr), want);
            if (fault == 0) EXPECT_EQ(fast, r.fast);
        }
    }
}

// A function whose local array of records keeps it in the frame form, and callers of it.
constexpr const char* kFrameDecls = R"(
  type inner_t is record
    a : integer;
    b : std_logic_vector(3 downto 0);
  end record;
  type acc_t is record
    sum : integer;
    n : natural;
    flags : std_logic_vector(3 downto 0);
    v : integer_vector(0 to 1);
    inn : inner_t;
  end record;
  type acc_arr is array (0 to 1) of acc_t;
  function mk(p : acc_t; by : integer) return acc_t is
    variable a : acc_arr := (others => p);
  begin
    if by mod 2 = 0 then
      return p;
    end if;
    return (sum => a(1).sum + by, n => p.n + by, flags => not p.flags, v => (by, p.v(0)), inn => (p.inn.a - 1, p.inn.b));
  end function;
  function mk_loud(p : acc_t; by : integer) return acc_t is
    variable a : acc_arr := (others => p);
  begin
    assert by /= 3 report "three" severity note;
    return (sum => a(1).sum + by, n => p.n, flags => p.flags, v => p.v, inn => (by, p.inn.b));
  end function;
  procedure upd(variable q : inout acc_t; i : integer) is
  begin
    q := mk(q, i);
    q.sum := q.sum + 1;
  end procedure;
  function twice(p : acc_t; i : integer) return integer is
    variable t : acc_t;
  begin
    t := mk(p, i);
    return t.sum + t.n;
  end function;)";

const Row kFrameRows[] = {
    {"a process's record variable", "q := mk(q, i);", "mk", 6},
    {"a procedure's direct form", "upd(q, i);", "mk", 6},
    {"a function's direct form gives such calls to the interpreter", "c := twice(q, i);", "mk", 0},
    {"a callee that may report", "q := mk_loud(q, i);", "mk_loud", 0},
};

TEST_F(RecordCalls, FrameFormRecordResultsCalledFromDirectCode) {
    decls_ = kFrameDecls;
    for (const Row& r : kFrameRows) {
        SCOPED_TRACE(r.name);
        const Lines want = interpreted(r);
        ASSERT_FALSE(want.empty());
        uint64_t made = 0;
        // Compiled code's calls the interpreter made (kind -14).
        EXPECT_EQ(compiled(r, jit::JitSettings{}, &made, -14), want);
        EXPECT_EQ(made, r.fast);
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fault);
            jit::JitSettings s;
            s.dbody = 0;
            s.fault = fault;
            EXPECT_EQ(compiled(r, s), want);
        }
    }
}

}  // namespace
}  // namespace vexa::sim
