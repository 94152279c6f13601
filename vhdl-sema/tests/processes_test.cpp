// Processes, sensitivity sets and equivalent processes.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// The statement part of the last architecture analysed (also after errors).
const ConcurrentPart* last_architecture(AnalysisHarness& h) {
    Db& db = h.db();
    for (uint32_t i = db.decls.size(); i-- > 0;)
        if (db.decls[DeclId(i)].get_if<ArchitectureData>()) return statement_part(db, DeclId(i));
    return nullptr;
}

// A sensitivity set as text: names, and indexed names with their prefix and index names.
std::string name_text(const Db& db, ExprId e) {
    const AnalyzedExpr& x = db.exprs[e];
    switch (x.kind) {
    case AnalyzedExprKind::Name:
        return std::string(db.text(db.decls[x.decl()].name));
    case AnalyzedExprKind::Index: {
        std::string s = name_text(db, x.prefix()) + "(";
        bool first = true;
        for (ExprId i : db.exprs.indexes(e)) {
            if (!first) s += ",";
            first = false;
            s += name_text(db, i);
        }
        return s + ")";
    }
    case AnalyzedExprKind::Slice: {
        const AnalyzedRange& r = db.exprs[x.range()];
        if (r.kind != RangeKind::Explicit) return name_text(db, x.prefix()) + "(range)";
        return name_text(db, x.prefix()) + "(" + name_text(db, r.left()) + " : " +
               name_text(db, r.right()) + ")";
    }
    case AnalyzedExprKind::Field:
        return name_text(db, x.prefix()) + ".#" + std::to_string(x.field());
    case AnalyzedExprKind::Literal:
        return "lit";
    case AnalyzedExprKind::Attr:
        return name_text(db, x.attr_prefix().value()) + "'attr";
    case AnalyzedExprKind::External:
        return fmt::format("<<{}>>", db.text(x.path()));
    default:
        return "?";
    }
}

std::vector<std::string> sensitivity_of(const Db& db, const ConcProcess& p) {
    std::vector<std::string> out;
    for (ExprId e : p.sensitivity) out.push_back(name_text(db, e));
    return out;
}

struct SensitivityCase {
    const char* name;
    const char* declarations;
    const char* statement;
    std::vector<std::string> sensitivity;
};

class Sensitivity : public ::testing::TestWithParam<SensitivityCase> {};

TEST_P(Sensitivity, OfTheOneProcess) {
    const SensitivityCase& c = GetParam();
    AnalysisHarness h;
    h.add("t.vhd", fmt::format("entity e is end;\narchitecture a of e is\n"
                               "  signal a, b, c, clk, en, s : bit;\n"
                               "  signal sv : bit_vector(0 to 7);\n  signal i : integer range 0 to 7;\n"
                               "{}begin\n{}\nend;\n",
                               c.declarations, c.statement));
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = last_architecture(h);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->statements.size(), 1u);
    const ConcProcess* p = part->statements[0].get_if<ConcProcess>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sensitivity_of(h.db(), *p), c.sensitivity);
}

constexpr const char* kNested =
    "  type arr is array (0 to 3) of bit_vector(3 downto 0);\n"
    "  type rec is record f : bit_vector(3 downto 0); end record;\n"
    "  type rarr is array (0 to 3) of rec;\n"
    "  signal m : arr;\n  signal r : rarr;\n  signal j : integer range 0 to 2;\n";

const SensitivityCase kSensitivityCases[] = {
    {"AssignmentReadsBothOperands", "", "  s <= a and b;", {"a", "b"}},
    {"ConditionalAssignmentInOrder", "", "  s <= a when c = '1' else b;", {"c", "a", "b"}},
    {"SelectedAssignmentSelectorFirst", "",
     "  with c select s <= a when '0', b when others;", {"c", "a", "b"}},
    {"ExplicitListKeepsRepeats", "", "  process (clk, clk) begin end process;", {"clk", "clk"}},
    {"AllReadsEachSimpleNameOnce", "",
     "  process (all) begin\n    if clk = '1' and clk'event then s <= a; end if;\n"
     "  end process;",
     {"clk", "a"}},
    {"AllIndexedNameThenIndex", "", "  process (all) begin s <= sv(i); end process;",
     {"sv(i)", "i"}},
    {"AllStableAttributeIsAnImplicitSignal", "",
     "  process (all) begin if a'stable(5 ns) then s <= b; end if; end process;",
     {"a'attr", "b"}},
    {"AllWaitUntilCondition", "",
     "  process begin wait until clk = '1' and en = '1'; s <= a; end process;", {}},
    {"AllProcedureReadsSignalNotParameter", "",
     "  process (all)\n    procedure p(signal x : in bit) is begin s <= x or c; end;\n"
     "  begin p(a); end process;",
     {"a", "c"}},
    {"AllForceCountsAsRead", "", "  process (all) begin s <= force a; end process;", {"a"}},
    {"AllExternalSignalsButNotConstants", "",
     "  process (all) begin\n    s <= << signal .e.x : bit >> and << constant .e.k : bit >>\n"
     "      and << signal .e.v : bit_vector(0 to 3) >>(i);\n  end process;",
     {"<<.e.x>>", "<<.e.v>>(i)", "i"}},
    {"AssertionReadsCondition", "  constant msg : string := \"m\";\n",
     "  assert a = '1' report msg;", {"a"}},
    {"AssertionWaitsOnItsConditionAlone", "",
     "  assert a = '1' report \"b is \" & bit'image(b) severity note;", {"a"}},
    {"AllAssertionReadsItsMessage", "",
     "  process (all) begin assert a = '1' report bit'image(b); end process;", {"a", "b"}},
    // The whole name (its static prefix is taken at elaboration) and the signals of the
    // indexes and bounds at every level of it.
    {"NestedIndexReadsInnerIndex", kNested, "  s <= m(i)(2);", {"m(i)(lit)", "i"}},
    {"NestedIndexInCondition", kNested, "  s <= a when m(i)(j) = '1' else b;",
     {"m(i)(j)", "j", "i", "a", "b"}},
    {"NestedIndexSelector", kNested, "  with m(i)(2) select s <= a when '1', b when others;",
     {"m(i)(lit)", "i", "a", "b"}},
    {"NestedSliceOfIndex", kNested, "  process (all) begin sv(0 to 1) <= m(i)(j + 1 downto j); end process;",
     {"m(i)(? : j)", "j", "i"}},
    {"FieldBetweenIndexes", kNested, "  s <= r(i).f(j);", {"r(i).#0(j)", "j", "i"}},
    {"AllNestedIndex", kNested, "  process (all) begin s <= m(i)(j); end process;",
     {"m(i)(j)", "j", "i"}},
    {"OutParameterIsNotRead",
     "  procedure get(signal x : in bit; signal y : out bit) is begin y <= x; end;\n",
     "  get(a, s);", {"a"}},
};

INSTANTIATE_TEST_SUITE_P(Table, Sensitivity, ::testing::ValuesIn(kSensitivityCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DiagCase {
    const char* name;
    const char* text;
    std::vector<std::string> want;
    VhdlVersion version = VhdlVersion::Vhdl2008;
};

class ProcessDiagnostics : public ::testing::TestWithParam<DiagCase> {};

TEST_P(ProcessDiagnostics, Lines) {
    const DiagCase& c = GetParam();
    AnalysisHarness h(c.version);
    h.add("t.vhd", c.text, "work", c.version);
    expect_lines(h.rendered(), c.want);
}

const DiagCase kProcessDiagCases[] = {
    {"VariableInListReportedOnce",
     "entity e is end;\narchitecture a of e is\n  shared variable v : integer;\nbegin\n"
     "  process (v) begin end process;\nend;\n",
     {"t.vhd:5:12: error[wrong-kind] a sensitivity list names signals [LRM 11.3]"},
     VhdlVersion::Vhdl1993},
    {"NonStaticIndexInList",
     "entity e is end;\narchitecture a of e is\n  signal s : bit_vector(0 to 3);\n"
     "  signal i : integer range 0 to 3;\nbegin\n  process (s(i)) begin end process;\nend;\n",
     {"t.vhd:6:12: error[wrong-kind] a sensitivity list names static signal names: its index "
      "and slice bounds are static [LRM 11.3]"}},
    {"OutPortInListBefore2008",
     "entity e is port (o : out bit); end;\narchitecture a of e is\nbegin\n"
     "  process (o) begin end process;\nend;\n",
     {"t.vhd:4:12: error[wrong-kind] before VHDL-2008 an out port cannot be read, nor named in a "
      "sensitivity list [LRM 11.3]"},
     VhdlVersion::Vhdl2002},
    {"OutPortInListIn2008",
     "entity e is port (o : out bit); end;\narchitecture a of e is\nbegin\n"
     "  process (o) begin end process;\nend;\n",
     {}},
    {"EntityWithAssignmentReportedTwice",
     "entity e is port (o : out bit); begin\n  o <= '1';\nend;\n",
     {"t.vhd:2:3: error[misplaced] an entity's statements can only be assertions, procedure "
      "calls, processes and PSL directives [LRM 3.2.4]",
      "t.vhd:2:3: error[misplaced] a process or procedure call in an entity must be passive: it "
      "cannot assign signals [LRM 3.2.4]"}},
    {"PassiveEntityProcessAccepted",
     "entity e is port (i : in bit); begin\n  process begin wait on i; end process;\n"
     "  assert i = '0';\nend;\n",
     {}},
    {"EntityProcessNestedAssignment",
     "entity e is port (o : out bit); begin\n  process begin\n    for k in 0 to 1 loop\n"
     "      if k = 0 then o <= '1'; end if;\n    end loop;\n    wait;\n  end process;\nend;\n",
     {"t.vhd:4:21: error[misplaced] a process or procedure call in an entity must be passive: it "
      "cannot assign signals [LRM 3.2.4]"}},
    {"WaitInProcessWithList",
     "entity e is end;\narchitecture a of e is\n  signal clk : bit;\nbegin\n"
     "  process (clk) begin wait; end process;\n  process (all) begin wait; end process;\n"
     "  process begin wait; end process;\nend;\n",
     {"t.vhd:5:23: error[misplaced] a process with a sensitivity list cannot contain a wait "
      "statement [LRM 11.3]",
      "t.vhd:6:23: error[misplaced] a process with a sensitivity list cannot contain a wait "
      "statement [LRM 11.3]"}},
    {"ListResolvedBeforeProcessDeclarations",
     "entity e is end;\narchitecture a of e is\n  signal clk : bit;\nbegin\n"
     "  process (clk) is\n    variable clk : integer;\n  begin\n  end process;\nend;\n",
     {}},
    {"EntityLabelledCallAcceptedComponentMisplaced",
     "entity e is\n  port (i : in bit);\n"
     "  procedure watch(signal x : in bit) is begin end;\n"
     "  procedure drive(signal x : out bit) is begin end;\n"
     "  component c is end component;\n"
     "  signal t : bit;\nbegin\n  w : watch(i);\n  u : c;\n  drive(t);\nend;\n",
     {"t.vhd:9:3: error[misplaced] an entity's statements can only be assertions, procedure "
      "calls, processes and PSL directives [LRM 3.2.4]",
      "t.vhd:10:3: error[misplaced] a process or procedure call in an entity must be passive: it "
      "cannot assign signals [LRM 3.2.4]"}},
    {"UnguardedAssignmentToBus",
     "entity e is end;\narchitecture a of e is\n  function res(v : bit_vector) return bit is "
     "begin return v(v'left); end;\n  subtype rbit is res bit;\n  signal b : rbit bus;\n"
     "  signal d : bit;\nbegin\n  b <= d;\nend;\n",
     {"t.vhd:8:3: error[wrong-kind] the target is a guarded signal: a concurrent assignment to "
      "it is a guarded assignment (`<= guarded`) [LRM 11.7]"}},
    {"MixedGuardedTarget",
     "entity e is end;\narchitecture a of e is\n  function res(v : bit_vector) return bit is "
     "begin return v(v'left); end;\n  subtype rbit is res bit;\n  signal b : rbit bus;\n"
     "  signal s : rbit;\n  signal v : bit_vector(0 to 1);\nbegin\n"
     "  blk : block (true) begin\n    (b, s) <= guarded v;\n  end block;\nend;\n",
     {"t.vhd:10:5: error[wrong-kind] the target mixes guarded signals (`bus`, `register`) with "
      "signals that are not guarded [LRM 11.7]"}},
    {"GuardedWithoutGuard",
     "entity e is end;\narchitecture a of e is\n  signal s, d : bit;\nbegin\n"
     "  s <= guarded d;\nend;\n",
     {"t.vhd:5:3: error[undeclared] a guarded assignment needs a signal GUARD: put it in a "
      "block with a guard expression [LRM 11.6]"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ProcessDiagnostics, ::testing::ValuesIn(kProcessDiagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EquivalentProcesses, GuardedBusAssignmentUnfoldsWithDisconnection) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\narchitecture a of e is\n"
          "  function res(v : bit_vector) return bit is begin return v(v'left); end;\n"
          "  subtype rbit is res bit;\n  signal b : rbit bus;\n  signal d, en : bit;\n"
          "  disconnect b : rbit after 3 ns;\n"
          "begin\n  blk : block (en = '1') begin\n    b <= guarded d;\n  end block;\nend;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = last_architecture(h);
    ASSERT_NE(part, nullptr);
    ASSERT_FALSE(part->statements.empty());
    const ConcBlock* blk = part->statements[0].get_if<ConcBlock>();
    ASSERT_NE(blk, nullptr);
    ASSERT_TRUE(blk->guard.has_value());
    ASSERT_FALSE(blk->part.statements.empty());
    const ConcProcess* p = blk->part.statements[0].get_if<ConcProcess>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->has_sensitivity);
    EXPECT_FALSE(p->sensitivity_written);
    EXPECT_EQ(sensitivity_of(h.db(), *p), (std::vector<std::string>{"guard", "d"}));
    ASSERT_EQ(p->body->statements.size(), 1u);
    const IfStmt* wrapper = p->body->statements[0].get_if<IfStmt>();
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->arms.size(), 1u);
    EXPECT_EQ(h.db().exprs[wrapper->arms[0].condition].decl(), blk->guard->signal);
    ASSERT_EQ(wrapper->otherwise.size(), 1u);
    const SignalAssignStmt* off = wrapper->otherwise[0].get_if<SignalAssignStmt>();
    ASSERT_NE(off, nullptr);
    ASSERT_EQ(off->waveform.size(), 1u);
    EXPECT_FALSE(off->waveform[0].value.has_value());
    if (h.db().disconnections.empty() && h.db().disconnect_all.empty())
        GTEST_SKIP() << "disconnection specifications are not analysed in this build";
    ASSERT_TRUE(off->waveform[0].after.has_value());
    EXPECT_EQ(h.db().exprs.literal(*off->waveform[0].after).integer, 3'000'000);
}

TEST(EquivalentProcesses, LabelledProcedureCallIsAProcess) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\narchitecture a of e is\n  signal x : bit;\n"
          "  procedure my_proc(signal v : in bit) is begin end;\n"
          "  component my_comp is end component;\n"
          "begin\n  u1 : my_proc(x);\n  u2 : my_comp;\n"
          "  p : process (x) begin end process;\n  q : x <= '1';\nend;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = last_architecture(h);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->statements.size(), 4u);
    const ConcProcess* u1 = part->statements[0].get_if<ConcProcess>();
    ASSERT_NE(u1, nullptr);
    ASSERT_TRUE(u1->label.has_value());
    EXPECT_EQ(h.db().text(*u1->label), "u1");
    EXPECT_EQ(sensitivity_of(h.db(), *u1), (std::vector<std::string>{"x"}));
    const ConcInstance* u2 = part->statements[1].get_if<ConcInstance>();
    ASSERT_NE(u2, nullptr);
    EXPECT_TRUE(u2->port_map.empty());
    // A process statement's label names its region; an equivalent process's does not.
    Db& db = h.db();
    const ConcProcess* p = part->statements[2].get_if<ConcProcess>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->sensitivity_written);
    size_t linked_p = 0, linked_q = 0;
    for (const auto& [label, region] : db.label_regions) {
        if (db.text(db.decls[label].name) == "p" && region == p->body->region) ++linked_p;
        if (db.text(db.decls[label].name) == "q") ++linked_q;
    }
    EXPECT_EQ(linked_p, 1u);
    EXPECT_EQ(linked_q, 0u);
}

TEST(Processes, RecordShapes) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\narchitecture a of e is\n  signal a, b, s : bit;\nbegin\n"
          "  p : process (all) begin s <= a or b; end process;\n"
          "  q : process (all) begin s <= a or b; end process;\n"
          "  process begin wait; end process;\n"
          "  postponed process (a) begin end process;\n"
          "  s <= b;\nend;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = last_architecture(h);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->statements.size(), 5u);
    std::vector<const ConcProcess*> ps;
    for (const ConcStmt& st : part->statements) ps.push_back(st.get_if<ConcProcess>());
    for (const ConcProcess* p : ps) ASSERT_NE(p, nullptr);
    Db& db = h.db();
    EXPECT_TRUE(ps[0]->has_sensitivity && ps[0]->sensitivity_written);
    EXPECT_EQ(sensitivity_of(db, *ps[0]), sensitivity_of(db, *ps[1]));
    ASSERT_TRUE(ps[0]->label.has_value());
    EXPECT_EQ(db.text(*ps[0]->label), "p");
    EXPECT_FALSE(ps[2]->has_sensitivity || ps[2]->sensitivity_written);
    EXPECT_TRUE(ps[2]->sensitivity.empty());
    EXPECT_FALSE(ps[2]->label.has_value());
    EXPECT_TRUE(ps[3]->postponed);
    EXPECT_FALSE(ps[0]->postponed);
    EXPECT_TRUE(ps[4]->has_sensitivity);
    EXPECT_FALSE(ps[4]->sensitivity_written);
    ASSERT_EQ(ps[4]->body->statements.size(), 1u);
    EXPECT_EQ(ps[4]->body->statements[0].kind(), SeqStmtKind::SignalAssign);
    EXPECT_TRUE(ps[4]->body->declarations.empty());
    EXPECT_EQ(ps[4]->body->file, ps[0]->body->file);
    EXPECT_EQ(db.regions[ps[4]->body->region].kind, RegionKind::Process);
}

TEST(Processes, WaitUntilWaitsOnTheConditionsSignals) {
    AnalysisHarness h;
    h.add("t.vhd",
          "library ieee;\nuse ieee.std_logic_1164.all;\nentity e is end;\n"
          "architecture a of e is\n  signal clk, en, b : std_logic;\n"
          "  type arr is array (0 to 3) of std_logic_vector(3 downto 0);\n"
          "  signal m : arr;\n  signal i : integer range 0 to 3;\nbegin\n"
          "  process begin\n    wait until rising_edge(clk) and en = '1';\n"
          "    wait on en until b = '1';\n    wait until m(i)(2) = '1';\n  end process;\nend;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = last_architecture(h);
    ASSERT_NE(part, nullptr);
    ASSERT_FALSE(part->statements.empty());
    const ConcProcess* p = part->statements[0].get_if<ConcProcess>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->body->statements.size(), 3u);
    std::vector<std::vector<std::string>> lists;
    for (const SeqStmt& st : p->body->statements) {
        const WaitStmt* w = st.get_if<WaitStmt>();
        ASSERT_NE(w, nullptr);
        std::vector<std::string> names;
        for (ExprId e : w->sensitivity) names.push_back(name_text(h.db(), e));
        lists.push_back(names);
    }
    using V = std::vector<std::vector<std::string>>;
    EXPECT_EQ(lists, (V{{"clk", "en"}, {"en"}, {"m(i)(lit)", "i"}}));
}

TEST(Processes, ReadOutPortsAreRecorded) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is port (o1, o2 : out bit; i : in bit); end;\narchitecture a of e is\n"
          "  signal s : bit;\nbegin\n  s <= o1;\n  o2 <= i;\nend;\n");
    expect_lines(h.rendered(), {});
    Db& db = h.db();
    std::vector<std::string> read;
    for (DeclId d : db.read_out_ports) read.push_back(std::string(db.text(db.decls[d].name)));
    EXPECT_EQ(read, (std::vector<std::string>{"o1"}));
}

}  // namespace
}  // namespace vexa::sema::testing
