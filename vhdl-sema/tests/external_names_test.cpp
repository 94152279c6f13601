// External names: the class, path and indexes they analyse to, their errors, and their use as
// targets, alias targets, sensitivity elements, port actuals and static values.

#include <gtest/gtest.h>

#include "vhdl-sema/tests/expr_probe.h"

namespace vexa::sema::testing {
namespace {

// Feeds external names to the analyser and compares what comes back. Two tests take single
// expressions through ExprProbe: one reads class, path, indexes and subtype out of the database,
// the other compares message lists. The last test runs a whole design through AnalysisHarness,
// where the same kind of name stands as target, alias, port actual, sensitivity element or static
// value. Most of this runs with V08; V93 serves the one case in which the syntax itself is
// refused.
constexpr auto V93 = VhdlVersion::Vhdl1993;
constexpr auto V08 = VhdlVersion::Vhdl2008;

// The names the probed expressions lean on: `k` is a constant and so may index a generate
// statement, `sg` is a signal and so may not, and `rec` gives a user-defined subtype to look up.
constexpr const char* kDecls = R"(
  constant k : integer := 2;
  signal sg : integer;
  type rec is record x : bit; end record;
)";

TEST(ExternalNames, ClassPathIndexesAndSubtype) {
    struct Case {
        const char* expr;
        ObjectClass cls;
        const char* path;
        std::vector<std::string> indexes;  // source text of each index expression
        const char* type;
    };
    const Case cases[] = {
        {"<< signal .tb.gen(k + 1).u.s : bit >>", ObjectClass::Signal, ".tb.gen(#0).u.s",
         {"k + 1"}, "BIT"},
        {"<< constant ^.^.c : integer >>", ObjectClass::Constant, "^.^.c", {}, "INTEGER"},
        {"<<constant^.c:integer>>", ObjectClass::Constant, "^.c", {}, "INTEGER"},
        {"<< variable @lib.pkg.v : rec >>", ObjectClass::SharedVariable, "@lib.pkg.v", {}, "REC"},
        {"<<signal  .tb . g ( 1 ) . g2(k)/* c */.s:bit_vector(0 to 3)>>", ObjectClass::Signal,
         ".tb.g(#0).g2(#1).s", {"1", "k"}, "BIT_VECTOR"},
        {"<< signal \\Odd Name\\.s : bit >>", ObjectClass::Signal, "\\Odd Name\\.s", {}, "BIT"},
    };
    // One probe serves all cases, so its declarations have to analyse without messages first;
    // otherwise a failure below could stem from them and not from the external name.
    ExprProbe probe(V08, kDecls);
    ASSERT_TRUE(probe.declaration_lines().empty());
    for (const Case& c : cases) {
        auto r = probe.analyze(c.expr);
        ASSERT_TRUE(r.expr.has_value()) << c.expr << fmt::format("\n{}", fmt::join(r.messages, "\n"));
        const Db& db = probe.db();
        const AnalyzedExpr& e = db.exprs[*r.expr];
        // The kind is asserted, not just expected, because the class, path and index accessors
        // that follow are meant for an External node.
        ASSERT_EQ(e.kind, AnalyzedExprKind::External) << c.expr;
        EXPECT_EQ(e.external_class(), c.cls) << c.expr;
        EXPECT_EQ(db.text(e.path()), c.path) << c.expr;
        std::vector<std::string> indexes;
        // Index spans are offsets into the last file of the design, which has to be the one
        // holding the expression just analysed. The end offset is exclusive, so `k + 1` is cut out
        // as five characters.
        std::string_view text = *probe.design().files.text(FileId(probe.design().files.size() - 1));
        for (ExprId i : db.exprs.indexes(*r.expr)) {
            Span s = db.exprs[i].span;
            indexes.emplace_back(text.substr(s.start, s.end - s.start));
        }
        EXPECT_EQ(indexes, c.indexes) << c.expr;
        EXPECT_EQ(type_display_name(db, e.ty), c.type) << c.expr;
    }
}

TEST(ExternalNames, Errors) {
    struct Case {
        VhdlVersion version;
        const char* expr;
        // The type asked for by the context, passed on to analyze. Asking for `integer` where the
        // name says `bit` is what produces the type mismatch in the third case.
        const char* type;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {V93, "<< signal .tb.s : bit >>", "bit", {"syntax: external names need VHDL-2008"}},
        {V08, "<< signal .tb.s : no_such_type >>", "",
         {"undeclared: `no_such_type` is not declared (check the spelling, or add the library or "
          "use clause that declares it)"}},
        {V08, "<< signal .tb.s : bit >>", "integer",
         {"type-mismatch: expected a value of type INTEGER, found BIT"}},
        {V08, "<< signal .tb.g(sg).s : bit >>", "bit",
         {"wrong-kind: the index of a generate statement in an external pathname must be "
          "globally static: no signals, variables or parameters of sequential loops"}},
        {V08, "<< signal .tb.g(1, 2).s : bit >>", "bit",
         {"wrong-kind: a generate statement in an external pathname takes one index value"}},
    };
    for (const Case& c : cases) {
        // The language version is fixed when a probe is built, so each case needs its own. The
        // full message lists are compared, so an extra follow-on message fails the case as well.
        ExprProbe probe(c.version, kDecls);
        auto r = probe.analyze(c.expr, c.type);
        EXPECT_EQ(r.messages, c.messages) << c.expr;
    }
}


// A test bench that reaches into its design under test.
TEST(ExternalNames, InStatementsAndDeclarations) {
    AnalysisHarness h(V08);
    h.add("t.vhd", R"(entity sub is port (x : in bit; y : out bit); end;
architecture a of sub is begin y <= x; end;
entity tb is end;
architecture sim of tb is
  alias s_al is << signal .tb.dut.s : bit_vector(0 to 3) >>;
  alias bad_al : bit is << signal .tb.dut.b : bit >>;
  constant c : integer := << constant .tb.dut.c : integer >>;
  type ints is array (0 to 3) of integer;
  constant arr : ints := (others => 0);
begin
  u : entity work.sub port map (x => << signal .tb.dut.x : bit >>,
                                y => << signal .tb.dut.y : bit >>);
  p : process (all) is
    variable v : integer;
  begin
    << signal .tb.dut.b : bit >> <= '1';
    << signal .tb.dut.b : bit >> <= force '0';
    << signal .tb.dut.b : bit >> <= release;
    << variable .tb.dut.v : integer >> := 1;
    << signal .tb.dut.b : bit >> := '1';
    << constant .tb.dut.c : integer >> := 1;
    << variable .tb.dut.v : integer >> <= 1;
    v := << variable .tb.dut.v : integer >> + s_al'length + arr(<< constant .tb.k : integer >>);
    s_al(0) <= << signal .tb.dut.b : bit >>;
    case v is
      when << constant .tb.dut.c : integer >> => null;
      when others => null;
    end case;
  end process;
  q : process (<< signal .tb.dut.b : bit >>) is begin end process;
  r : process (<< constant .tb.dut.c : integer >>) is begin end process;
  actuals : process is
    procedure drive(signal s : out bit) is begin s <= '1'; end;
    procedure bump(variable v : inout integer) is begin v := v + 1; end;
  begin
    drive(<< signal .tb.dut.b : bit >>);
    drive(<< constant .tb.dut.b : bit >>);
    bump(<< variable .tb.dut.v : integer >>);
    bump(<< signal .tb.dut.v : integer >>);
    wait;
  end process;
end;
)");
    expect_lines(
        h.rendered(),
        {"t.vhd:6:3: error[wrong-kind] an alias of an external name takes the subtype the external "
         "name gives, and has no subtype indication [LRM 6.6.1]",
         "t.vhd:20:5: error[assignment-target] `<< signal .tb.dut.b >>` is a signal, which cannot "
         "be the target of this assignment (help: assign a signal with `<< signal .tb.dut.b >> <= "
         "value;`) [LRM 10.6.2.1]",
         "t.vhd:21:5: error[assignment-target] `<< constant .tb.dut.c >>` is a constant, which "
         "cannot be the target of this assignment [LRM 10.6.2.1]",
         "t.vhd:22:5: error[assignment-target] `<< variable .tb.dut.v >>` is a variable, which "
         "cannot be the target of this assignment (help: assign a variable with `<< variable "
         ".tb.dut.v >> := value;`) [LRM 10.5.2.1]",
         "t.vhd:26:12: error[wrong-kind] the choices of a case statement must be locally static: no "
         "generics, signals, variables, deferred constants, user function calls, TIME literals or "
         "path names [LRM 9.4.2]",
         "t.vhd:31:16: error[wrong-kind] a sensitivity list names signals [LRM 11.3]",
         "t.vhd:37:5: error[association] the actual of parameter `s` must be a signal [LRM 4.2.2.3]",
         "t.vhd:39:5: error[association] the actual of parameter `v` must be a variable [LRM 4.2.2.2]"});
}

}  // namespace
}  // namespace vexa::sema::testing
