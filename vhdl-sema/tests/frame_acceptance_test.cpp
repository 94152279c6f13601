// Whole small designs through the analysis frame: units loaded on demand, selected names into
// libraries, hiding of predefined operations, redeclarations across an entity and its
// architecture, failed units, conditions by version, and designs using the fixed-point and
// floating-point packages.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// Runs small designs file by file through the analysis harness and compares the complete list of
// rendered diagnostics. A DesignCase holds the sources and the expected lines, and run_cases gives
// each one a fresh harness, so no unit leaks from one case into the next. File order matters
// within a case, since an architecture is analysed against the entity added before it. The last
// test goes further than diagnostics and follows a constant's initial value through the database
// to the function it calls.
struct DesignCase {
    const char* what;
    VhdlVersion version;
    std::vector<std::pair<const char*, const char*>> files;  // path, text; analysed in order
    std::vector<std::string> lines;                          // every rendered diagnostic
};

void run_cases(std::span<const DesignCase> cases) {
    // The trace puts the case's description into failure output, as the comparison itself is
    // shared by all cases.
    for (const DesignCase& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysisHarness h(c.version);
        // The result of add is not checked, because some cases hold files that are meant to fail;
        // the diagnostics compared below decide. The version is passed for the harness and again
        // for each file, so both agree.
        for (const auto& [path, text] : c.files) h.add(path, text, "work", c.version);
        expect_lines(h.rendered(), c.lines);
    }
}

TEST(FrameAcceptance, Designs) {
    // Several cases work as contrasts. The STD_ULOGIC condition has the same text twice and
    // differs in version alone: 2008 accepts it, 1993 asks for BOOLEAN. In the enumeration case
    // `green` belongs to one type, so the message can name C1, while `red` belongs to both C1 and
    // C2 and is merely said not to be a literal of INTEGER. A port clashes with a signal of the
    // architecture, yet a component may repeat the entity's name.
    const DesignCase cases[] = {
        {"a built-in unit loaded on demand",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "library ieee;\nuse ieee.numeric_std.all;\n"
           "entity e is port (u : unsigned(3 downto 0)); end;"}},
         {}},
        {"an unknown unit of ieee",
         VhdlVersion::Vhdl2008,
         {{"t.vhd", "library ieee;\nuse ieee.nosuch.all;\nentity e is end;"}},
         {"t.vhd:2:5: error[undeclared] `nosuch` is not declared in `ieee` [LRM 8.3]"}},
        {"an unknown unit named in an expression",
         VhdlVersion::Vhdl2008,
         {{"t.vhd", "entity e is end;\narchitecture a of e is\n  constant k : integer := work.nosuch.c;\nbegin end;"}},
         {"t.vhd:3:27: error[undeclared] `nosuch` is not declared in `work` [LRM 8.3]"}},
        {"a port and a signal of the architecture share one region",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "entity e is port (p : in bit); end;\n"
           "architecture a of e is\n  signal p : bit;\nbegin end;"}},
         {"t.vhd:3:10: error[redeclaration] `p` is already declared in this region (help: "
          "rename one of the two declarations) [LRM 12.3]"}},
        {"a component named like the entity",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "entity e is port (p : in bit); end;\n"
           "architecture a of e is\n  component e is port (p : in bit); end component;\n"
           "begin end;"}},
         {}},
        {"a type error loses the entity, and its architecture is told why",
         VhdlVersion::Vhdl2008,
         {{"ent.vhd", "entity e is\n  constant c : integer := true;\nend;"},
          {"arch.vhd", "architecture a of e is begin end;"}},
         {"ent.vhd:2:27: error[type-mismatch] expected a value of type INTEGER, found BOOLEAN "
          "[LRM 9.1]",
          "arch.vhd:1:19: error[undeclared] entity `e` is not in library `work`: its analysis "
          "failed (help: fix the errors reported for `e` in ent.vhd; this unit needs it) [LRM "
          "13.5]"}},
        {"enumeration literals of other types",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "package p is\n  type c1 is (red, green);\n  type c2 is (red, blue);\n"
           "  constant k : integer := green;\n  constant m : integer := red;\nend;"}},
         {"t.vhd:4:27: error[type-mismatch] expected a value of type INTEGER, found C1 [LRM 9.1]",
          "t.vhd:5:27: error[type-mismatch] `red` is not a literal of type INTEGER [LRM 9.3.2]"}},
        {"a STD_ULOGIC condition at 2008",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "library ieee;\nuse ieee.std_logic_1164.all;\nentity e is port (s : std_ulogic); end;\n"
           "architecture a of e is begin\n  process (s) begin\n    if s then null; end if;\n"
           "  end process;\nend;"}},
         {}},
        {"a STD_ULOGIC condition at 93",
         VhdlVersion::Vhdl1993,
         {{"t.vhd",
           "library ieee;\nuse ieee.std_logic_1164.all;\nentity e is port (s : std_ulogic); end;\n"
           "architecture a of e is begin\n  process (s) begin\n    if s then null; end if;\n"
           "  end process;\nend;"}},
         {"t.vhd:6:8: error[type-mismatch] expected a value of type BOOLEAN, found STD_ULOGIC [LRM 9.1]"}},
    };
    run_cases(cases);
}

// Designs using the fixed-point and floating-point packages at VHDL-2008.
TEST(FrameAcceptance, FixedAndFloatDesigns) {
    // The bounds in the first case follow the result sizes of the fixed-point package. Adding two
    // sfixed(3 downto -4) values gives (4 downto -4), which is why `x` is one bit wider and takes
    // the sum directly. `u * u` has the bounds (7 downto -8) and `x - k` has (5 downto -4), so
    // both go through resize before they are assigned. The value -1.25 fits sfixed(1 downto -2)
    // exactly, as the step there is 0.25. The last two cases check that a mismatched result type
    // names the function or operator.
    const DesignCase cases[] = {
        {"to_ufixed and to_sfixed, arithmetic and resize",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.fixed_pkg.all;\n"
           "entity fx is end;\narchitecture a of fx is\n"
           "  signal u : ufixed(3 downto -4);\n  signal s : sfixed(3 downto -4);\n"
           "  constant k : sfixed(1 downto -2) := to_sfixed(-1.25, 1, -2);\n"
           "begin\n  process\n    variable x : sfixed(4 downto -4);\n  begin\n"
           "    u <= to_ufixed(2.5, 3, -4);\n    s <= to_sfixed(-1.25, s);\n"
           "    x := s + s;\n    u <= resize(u * u, u'high, u'low);\n"
           "    s <= resize(x - k, s);\n    assert to_real(s) < 2.0;\n"
           "    assert u > to_ufixed(1, 3, -4);\n    wait;\n  end process;\nend;"}},
         {}},
        {"float32 arithmetic and to_float",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "library ieee;\nuse ieee.float_pkg.all;\n"
           "entity fl is end;\narchitecture a of fl is\n"
           "  signal x, y, z : float32;\n  constant half : float32 := to_float(0.5, 8, 23);\n"
           "begin\n  z <= x + y;\n  process begin\n"
           "    x <= to_float(1.5, x);\n    y <= to_float(3, 8, 23);\n"
           "    z <= x * y - half;\n    z <= x / y;\n    assert to_real(z) > 0.0;\n"
           "    assert x < y;\n    wait;\n  end process;\nend;"}},
         {}},
        {"a signed fixed value is not an unsigned one",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "library ieee;\nuse ieee.fixed_pkg.all;\nentity fx is end;\n"
           "architecture a of fx is\n  signal u : ufixed(3 downto -4);\n"
           "  signal s : sfixed(3 downto -4);\nbegin\n  u <= s;\nend;"}},
         {"t.vhd:8:8: error[type-mismatch] expected a value of type UFIXED, found SFIXED [LRM 9.1]"}},
        {"a function or operator whose arguments fit but whose result does not",
         VhdlVersion::Vhdl2008,
         {{"t.vhd",
           "library ieee;\nuse ieee.numeric_std.all;\nuse ieee.fixed_pkg.all;\n"
           "entity fx is end;\narchitecture a of fx is\n  signal u : ufixed(3 downto -4);\n"
           "  signal n : natural;\n  signal v : unsigned(3 downto 0);\nbegin\n"
           "  u <= to_sfixed(1.5, 3, -4);\n  n <= v + 1;\nend;"}},
         {"t.vhd:10:8: error[type-mismatch] expected a value of type UFIXED, but function "
          "`to_sfixed` with these arguments returns UNRESOLVED_SFIXED [LRM 9.1]",
          "t.vhd:11:8: error[type-mismatch] expected a value of type NATURAL, but operator \"+\" "
          "with these arguments returns UNRESOLVED_UNSIGNED [LRM 9.1]"}},
    };
    run_cases(cases);
}

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

// The explicit "=" of a type hides its predefined one: a use of `=` calls the explicit one.
TEST(FrameAcceptance, ExplicitEqualityIsTheOneCalled) {
    AnalysisHarness h;
    // The function is declared in a package of its own, and the comparison is written in another
    // file, so the explicit operator has to arrive through the use clause.
    h.add("p.vhd", "package p is\n  type t is (a, b);\n  function \"=\" (l, r : t) return boolean;\nend;");
    h.add("q.vhd", "use work.p.all;\npackage q is\n  constant d : boolean := a = b;\nend;");
    // An empty list is required before the database is read, since the lookups below dereference
    // the two units without a check.
    expect_lines(h.rendered(), {});
    Db& db = h.db();
    RegionId q = db.decls[*h.unit("work", "q")].as<PackageData>().region;
    // The constant is found by name in the region of package `q`. A single declaration is asserted
    // before the first element is used.
    auto d = db.regions[q].lookup(*db.symbols.lookup("d"));
    ASSERT_EQ(d.size(), 1u);
    // The initial value is optional, so its presence is asserted before the expression is read.
    // The kind check then guards callee(), which is asked of a Call.
    auto value = db.decls[d[0]].as<ObjectData>().default_value;
    ASSERT_TRUE(value.has_value());
    const AnalyzedExpr& call = db.exprs[*value];
    ASSERT_EQ(call.kind, AnalyzedExprKind::Call);
    const SubprogramData& eq = db.decls[call.callee()].as<SubprogramData>();
    // This is the point of the test: had the predefined operator won, no diagnostic would show it,
    // because both versions take the same operands and return boolean.
    EXPECT_FALSE(eq.is_predefined());
    // Comparing the declaring files ties the callee to package `p` and rules out an explicit
    // operator from somewhere else.
    EXPECT_EQ(decl_file(db, call.callee()), decl_file(db, *h.unit("work", "p")));
}

}  // namespace
}  // namespace vexa::sema::testing
