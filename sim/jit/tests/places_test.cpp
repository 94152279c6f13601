// Places reached through the path table in compiled code: record fields and elements of frame
// locals, records built from aggregates and constants, package shared variables, what a LINE
// designates. Each case gives the interpreter's lines in the frame form, with every runtime call
// in turn bailing out, and without views.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/jit/runtime.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

// Fixture of the tests on places. A test puts a case's VHDL statements into a design text, has it
// compiled with the settings of `frame_ir`, and searches the returned text for IR operations or
// the reported lines for a message. The same text and settings then go to the fixture's
// comparison, so one case covers both how a statement was translated and what it computes.
class PlaceTranslation : public testing::JitFixture {
protected:
    // Package shared variables of plain types, as --compat takes them.
    void SetUp() override { design_.overrides.compat = true; }
    // The IR is part of the text only if `s.ir` names the process, so this goes with `frame_ir` as
    // it stands, not with settings whose `ir` was reset.
    std::string ir_of(const std::string& design, const jit::JitSettings& s) { return compiled_stderr(design, s); }
};

// Base settings of the tests here. Those that look only at reported lines reset `ir` on their
// copy.
jit::JitSettings frame_ir() {
    jit::JitSettings s;
    // Compiled at the first call and not in the background: process p makes one pass and then
    // waits for good, so a later compilation would find nothing left to run.
    s.hot = 0;
    s.background = false;
    // Selects the frame form, the one the cases' operation lists are written for.
    s.dbody = 0;
    // The label of the process in the designs; renaming the process there means changing this too.
    s.ir = "p";
    return s;
}

// The statements go in verbatim ahead of the reports, so they bring their own indentation and must
// end with a newline. They start with n = 2, sv = 10, sp = (1, 2, 3) and r all zero. The reports
// show only some places: sp.c, t(0) and t(3), for example, are not among them, and neither is the
// LINE, which may be null. A case that stores there has to copy the value into something shown, as
// `n := t(3).n + t(1).n` does with 9 + 3 = 12.
std::string design_of(const std::string& statements) {
    return fmt::format(R"(library ieee;
use ieee.std_logic_1164.all;
package pk is
  type pair is record a : integer; b : integer range 0 to 9; c : integer; end record;
  type cell is record v : std_logic_vector(3 downto 0); n : natural; k : character; end record;
  type cells is array (0 to 3) of cell;
  type deep is record p : pair; s : string(1 to 3); end record;
  constant c_pair : pair := (a => 4, b => 5, c => 6);
  constant c_cell : cell := (v => "01ZX", n => 12, k => 'q');
  shared variable sv : integer := 10;
  shared variable sp : pair := (1, 2, 3);
end package;
use work.pk.all; use std.textio.all;
library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable r : pair := (0, 0, 0);
    variable q : cell;
    variable t : cells;
    variable d : deep;
    variable l : line;
    variable n : integer := 2;
  begin
{}    report integer'image(r.a) & " " & integer'image(r.b) & " " & integer'image(r.c);
    report std_logic'image(q.v(3)) & std_logic'image(q.v(0)) & " " & integer'image(q.n) & " " & character'image(q.k);
    report integer'image(n) & " " & integer'image(sv) & " " & integer'image(sp.a) & " " & integer'image(sp.b);
    report integer'image(d.p.c) & " " & character'image(d.s(1)) & character'image(d.s(3)) & " " &
      std_logic'image(t(2).v(1)) & " " & integer'image(t(1).n);
    wait;
  end process;
end architecture;
)",
                       statements);
}

// Matching values alone would not show that a statement was compiled, since one left to the
// interpreter gives them too. Hence each case also lists operations its IR must contain; an empty
// list leaves just the comparison of values.
TEST_F(PlaceTranslation, RecordsAndPackageVariablesGiveTheInterpretersValues) {
    struct Case {
        const char* name;
        const char* statements;
        // Matched as plain substrings: "PathInt" is not found inside "PathSetInt", but a name that
        // begins a longer one would match that as well.
        std::vector<std::string> ops;  // in the IR of the frame form
        std::vector<std::string> absent;
    };
    // With n = 2 the positional aggregate is (2, 3, 14), and its second value needs a check
    // against 0 to 9; n + 20 = 22 and n + 9 = 11 fail it. The package variables end as sv = 12 and
    // sp = (7, 1, 12), the aggregate having read sp.b before sp is replaced. The measured LINE
    // gives 3, then 3 * 10 + 5 = 35. The written one holds 2 + 5 + 6 = 13 characters, the fields
    // of width 5 and 6 being padded, so l(3) is 'c' and r.c is 99.
    const Case cases[] = {
        {"an aggregate with others", "    r := (a => 1, others => 0);\n    r.c := r.a + 8;\n",
         {"PathSetRec", "PathSetInt", "PathInt"}, {}},
        {"a positional aggregate of computed values", "    r := (n, n + 1, n * 7);\n    n := r.c;\n",
         {"PathSetRec", "Check"}, {}},
        {"an element outside its field's range", "    r := (1, n + 20, 3);\n", {}, {}},
        {"a byte field filled by others", "    q := (v => (others => '1'), n => 3, k => 'z');\n",
         {"MemFill", "PathSetRec"}, {}},
        {"constant records", "    r := c_pair;\n    q := c_cell;\n    d := (p => c_pair, s => \"abc\");\n",
         {"Store64", "PathSetRec"}, {}},
        {"records copied from records", "    r := c_pair;\n    sp := r;\n    d.p := sp;\n    t(n) := q;\n    q := t(1);\n",
         {"PathRec", "PathSetRec"}, {}},
        {"a nested field and a byte field", "    d.p.c := 77;\n    d.s := \"xyz\";\n    q.v := \"1100\";\n",
         {"PathSetInt", "PathSet8"}, {}},
        {"elements of an array of records",
         "    for i in 0 to 3 loop t(i).n := i * 3; t(i).v := \"0101\"; end loop;\n    n := t(3).n + t(1).n;\n",
         {"PathSetInt", "PathSet8", "PathInt"}, {}},
        {"package shared variables", "    sv := sv + n;\n    sp.b := 7;\n    sp := (sp.b, 1, sv);\n",
         {"PathSetInt", "PathSetRec"}, {}},
        {"a character of a LINE", "    l := new string'(\"hello\");\n    n := character'pos(l(2)) + character'pos(l.all(5));\n"
                                  "    l(1) := 'j';\n    q.k := l(1);\n",
         {"PathInt", "PathSetInt"}, {}},
        {"a LINE allocated, measured and deallocated",
         "    l := new string'(\"abc\");\n    n := l'length;\n    deallocate(l);\n    l := new string'(\"hello\");\n"
         "    n := n * 10 + l'length;\n    q.k := l(5);\n",
         {"LineNew", "LineLen", "LineFree"}, {}},
        {"strings written to a LINE",
         "    write(l, string'(\"ab\"));\n    write(l, string'(\"cd\"), left, n + 3);\n"
         "    write(l, d.s, right, 6);\n    n := l'length;\n    q.k := l(n);\n    r.c := character'pos(l(3));\n",
         {"LineWrite"}, {}},
        {"the length of a null LINE", "    deallocate(l);\n    n := l'length;\n", {"LineLen"}, {}},
        {"a field store out of its subtype", "    r.b := n + 9;\n", {"PathSetInt"}, {}},
        {"reports of strings held in variables and LINEs",
         "    write(l, string'(\"ab\"));\n    write(l, n);\n    report l.all;\n    d.s := \"xyz\";\n    report d.s;\n"
         "    assert n > 5 report l.all severity warning;\n    assert n < 5 report l.all;\n    deallocate(l);\n"
         "    l := new string'(\"\");\n    report l.all;\n    write(l, n);\n"
         "    report \"n=\" & integer'image(n - 9) & ' ' & d.s & l.all & \" \" & p'path_name & to_string(sv);\n"
         "    report boolean'image(n > 3) & std_logic'image(q.v(1)) & to_string(q.k) & character'image(q.k);\n",
         {"ReportBytes", "LineFetch"}, {}},
        {"a report of a null LINE", "    deallocate(l);\n    report l.all severity warning;\n", {"LineFetch"}, {}},
        {"a real element is not compiled", "    r := (a => integer(2.5), others => 1);\n", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string design = design_of(c.statements);
        const jit::JitSettings s = frame_ir();
        const std::string ir = ir_of(design, s);
        for (const std::string& op : c.ops) EXPECT_NE(ir.find(op), std::string::npos) << op << "\n" << ir;
        for (const std::string& op : c.absent) EXPECT_EQ(ir.find(op), std::string::npos) << op << "\n" << ir;
        compare_faults_and_noviews(design, s);
    }
}

// An index outside its array leaves the statement to the interpreter, whose message names the
// array's range in its direction.
TEST_F(PlaceTranslation, IndexesOutsideTheirArrayGiveTheInterpretersText) {
    struct Case {
        const char* statement;
        const char* text;
    };
    // n is 2, so the indexes are 4, 5 and 4. The rows cover a store and a load through an array of
    // records and a store into a vector declared downto, whose message must keep that direction.
    const Case cases[] = {
        {"t(n + 2).n := 1;", "index 4 is out of the range 0 to 3"},
        {"n := t(n + 3).n;", "index 5 is out of the range 0 to 3"},
        {"q.v(n + 2) := '1';", "index 4 is out of the range 3 downto 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Adds the indentation and the newline that `design_of` expects of its statements.
        const std::string design = design_of(fmt::format("    {}\n", c.statement));
        jit::JitSettings s = frame_ir();
        s.ir.reset();
        Lines lines;
        compiled_stderr(design, s, &lines);
        // Joined so that the check does not depend on which line carries the message.
        const std::string text = fmt::format("{}", fmt::join(lines, "\n"));
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

// Whole arrays and records copied out of the heap (`Deref`), into it (`Alloc`) and into places
// (`PathSetVal`): the values, bounds and errors are the interpreter's, which repeats a statement
// that does not fit.
TEST_F(PlaceTranslation, DesignatedObjectsCopyLikeTheInterpreter) {
    struct Case {
        const char* name;
        const char* statements;
        const char* text;  // in the last line
        const char* op;    // in the IR of the frame form
    };
    // In the first rows the source changes after the allocation, so a copy that still shared its
    // storage would show: r.a becomes 0 while q.a stays 5. The large negative numbers are
    // INTEGER's leftmost value, the default of elements never assigned. In the failing rows, w & w
    // has 6 elements against 3 in u, and s & s has 8 characters against 4 in t. Deallocating
    // through ps sets only ps to null, so qs still designates the freed object.
    const Case cases[] = {
        {"copies keep the target's bounds",
         "    pv := new ints'(u);\n    u(1) := 0;\n    w := pv.all;\n    ps := new string'(s);\n    t := ps.all;\n",
         "note: 10 20 30 0 'd'", "op: Deref"},
        {"a record and a record with an access field",
         "    pr := new pair'(r);\n    r.a := 0;\n    q := pr.all;\n    pn := new node'(m);\n    m := pn.all;\n"
         "    w(1) := q.a;\n",
         "note: 5 -2147483648 -2147483648 20 nul", "op: Alloc"},
        {"whole locals stored into places",
         "    w := u;\n    pv := new ints'(u);\n    u(1) := 7;\n    pv.all := u;\n    u := pv.all;\n    w(2) := u(1);\n"
         "    pn := new node'(m);\n    m.v := 3;\n    pn.all := m;\n    m := pn.all;\n    w(3) := m.v;\n",
         "note: 10 7 3 7", "op: PathSetVal"},
        {"a stored local of another length", "    pv := new ints'(w & w);\n    pv.all := u;\n", "length mismatch", "op: PathSetVal"},
        {"a null access value", "    w := pv.all;\n", "dereference of a null access value", "op: Deref"},
        {"another length", "    ps := new string'(s & s);\n    t := ps.all;\n", "length mismatch", "op: Deref"},
        {"a deallocated object", "    ps := new string'(s);\n    qs := ps;\n    deallocate(ps);\n    t := qs.all;\n",
         "deallocated", "op: Deref"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // u and w, like s and t, have equal lengths but different bounds. "abcd" copied into t(4
        // downto 1) puts 'd' at t(1); had t taken over the source's bounds 1 to 4, 'a' would be
        // reported there.
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is
  type ints is array (natural range <>) of integer;
  type ints_ptr is access ints;
  type str_ptr is access string;
  type pair is record a, b : integer; end record;
  type pair_ptr is access pair;
  type node;
  type node_ptr is access node;
  type node is record link : node_ptr; v : integer; end record;
begin
  p: process
    variable u : ints(0 to 2);
    variable w : ints(1 to 3);
    variable s : string(1 to 4) := "abcd";
    variable t : string(4 downto 1);
    variable r, q : pair := (5, 6);
    variable m : node;
    variable pv : ints_ptr;
    variable ps, qs : str_ptr;
    variable pr : pair_ptr;
    variable pn : node_ptr;
  begin
    u(0) := 10;
    u(1) := 20;
    u(2) := 30;
{}    report t;
    report integer'image(w(1)) & " " & integer'image(w(2)) & " " & integer'image(w(3)) & " " &
      integer'image(u(1)) & " " & character'image(t(1));
    wait;
  end process;
end architecture;
)",
                                               c.statements);
        const jit::JitSettings s = frame_ir();
        Lines lines;
        const std::string ir = compiled_stderr(design, s, &lines);
        // `lines.back()` below is undefined on an empty vector, so the test stops here instead.
        ASSERT_FALSE(lines.empty());
        // A run that completes ends with the report of the numbers, a failing one with its error,
        // so the last line serves both kinds of case.
        EXPECT_NE(lines.back().find(c.text), std::string::npos) << lines.back();
        EXPECT_NE(ir.find(c.op), std::string::npos) << ir;
        compare_faults_and_noviews(design, s);
    }
}

// Two processes whose translations differ only in the objects their paths reach keep units of
// their own: each updates its own package variable's field.
TEST_F(PlaceTranslation, UnitsShareCodeOnlyWithEqualPaths) {
    // The processes are alike but for the variable they update. Three steps of 2 give u.b = 1 + 6
    // = 7 and v.b = 10 + 6 = 16. If q ran with p's paths, u.b would reach 13 and v.b stay 10. Both
    // report at 3 ns, after the last updates at 2 ns, so either process prints the same numbers
    // whichever runs first.
    const std::string design = R"(package pk is
  type pair is record a : integer; b : integer; end record;
  shared variable u : pair := (0, 1);
  shared variable v : pair := (0, 10);
end package;
use work.pk.all;
entity top is end entity;
architecture a of top is begin
  p: process begin
    for i in 1 to 3 loop u.b := u.b + 2; wait for 1 ns; end loop;
    report integer'image(u.b) & " " & integer'image(v.b);
    wait;
  end process;
  q: process begin
    for i in 1 to 3 loop v.b := v.b + 2; wait for 1 ns; end loop;
    report integer'image(u.b) & " " & integer'image(v.b);
    wait;
  end process;
end architecture;
)";
    // The reference run, with compilation off.
    jit::JitSettings off;
    off.enabled = false;
    use(off);
    build(design, {"p", "q"});
    const Lines interpreted = run();
    // One report from each process; the check below indexes the second.
    ASSERT_EQ(interpreted.size(), 2u);
    // Pins the numbers themselves, so that two runs wrong in the same way cannot pass as equal.
    EXPECT_NE(interpreted[1].find("note: 7 16"), std::string::npos) << interpreted[1];
    jit::JitSettings s = frame_ir();
    s.ir.reset();
    use(s);
    jit::reset_compile_stats();
    // Built again because the first run has already changed the shared variables and taken both
    // processes to their final wait.
    build(design, {"p", "q"});
    EXPECT_EQ(run(), interpreted);
}

}  // namespace
}  // namespace vexa::sim
