// Elaboration: the top, the scope hierarchy, generics, declarations, processes, the report
// hand-over of scratch evaluations, and the clear refusal of what is not built yet.

#include "sim/elab/elaborate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/scratch.h"
#include "sim/elab/top.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

sema::Design analysed(const std::vector<std::pair<std::string, std::string>>& files) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    for (const auto& [path, text] : files) {
        bool ok =
            sema::add_source_file(design, "work", path, text, false, sema::VhdlVersion::Vhdl2008);
        EXPECT_TRUE(ok) << path;
        for (const auto& d : design.diagnostics)
            ADD_FAILURE() << sema::format_diagnostic(design, d);
    }
    return design;
}

ElabResult elab(const std::string& text, std::string_view top, const GenericOverrides& g = {}) {
    sema::Design design = analysed({{"t.vhd", text}});
    return elaborate(design, top, g);
}

std::vector<std::string> errors_of(const ElabResult& r) {
    return r ? std::vector<std::string>{} : r.error();
}

std::vector<std::string> report_lines(const SimulationCore& core) {
    std::vector<std::string> out;
    for (const kernel::ReportEntry& e : core.kernel->state.reports)
        out.push_back(kernel::format_report_entry(e));
    return out;
}

const char* kTwoProcesses = R"(
entity t is end entity;
architecture a of t is
begin
  p: process begin wait; end process;
  process begin wait; end process;
end architecture;
)";

TEST(Elaborate, HierarchyAndProcessModels) {
    ElabResult r = elab(kTwoProcesses, "T");
    ASSERT_TRUE(r) << ::testing::PrintToString(errors_of(r));
    const SimulationCore& core = *r;
    ASSERT_EQ(core.scopes.size(), 2u);
    EXPECT_EQ(core.scopes[0].path(), "");
    EXPECT_EQ(core.scopes[0].kind.tag, ScopeTag::Root);
    EXPECT_EQ(core.scopes[0].children, std::vector<uint32_t>{1});
    EXPECT_EQ(core.scopes[1].name, "t");
    EXPECT_EQ(core.scopes[1].path(), "/t");
    EXPECT_EQ(core.scopes[1].kind.tag, ScopeTag::DesignEntity);
    EXPECT_EQ(core.scopes[1].processes, (std::vector<uint32_t>{0, 1}));

    ASSERT_EQ(core.process_models.size(), 2u);
    EXPECT_EQ(kernel::process_name(core.kernel->state, core.process_models[0].process), "/t/p");
    EXPECT_EQ(core.process_models[0].label, "p");
    // The statement's index names it.
    EXPECT_EQ(kernel::process_name(core.kernel->state, core.process_models[1].process), "/t/_p1");
    EXPECT_EQ(core.process_models[1].label, "");
    for (const ProcessModel& m : core.process_models) {
        EXPECT_EQ(m.kind, ProcessKind::Process);
        EXPECT_EQ(m.scope_row, 1u);
        EXPECT_TRUE(m.position.has_value());
    }
    EXPECT_EQ(core.kernel->state.processes.size(), 2u);
    EXPECT_EQ(kernel::process_name(core.kernel->state, kernel::ProcessId{1}), "/t/_p1");
    EXPECT_EQ(core.top_name, "T");
    EXPECT_TRUE(core.kernel->state.reports.empty());
    EXPECT_EQ(core.elaboration_reports, 0u);
}

TEST(Elaborate, TopUnitErrorsQuoteTheNameAsGiven) {
    EXPECT_EQ(errors_of(elab(kTwoProcesses, "Work.Nope")),
              std::vector<std::string>{"no entity or configuration `Work.Nope` was analyzed"});
    EXPECT_EQ(errors_of(elab("entity e is end;", "E")),
              std::vector<std::string>{"entity `E` has no architecture"});
    EXPECT_TRUE(elab(kTwoProcesses, "work.t").has_value());
}

TEST(Elaborate, ConfigurationAsTopNamesItsArchitecture) {
    const std::string text = std::string(kTwoProcesses) + R"(
architecture b of t is begin q: process begin wait; end process; end architecture;
configuration c of t is for a end for; end configuration;
)";
    ElabResult by_config = elab(text, "c");
    ASSERT_TRUE(by_config) << ::testing::PrintToString(errors_of(by_config));
    EXPECT_EQ(by_config->process_models.size(), 2u);  // architecture a, not the later b
    EXPECT_EQ(by_config->scopes[1].path(), "/t");
    ElabResult by_entity = elab(text, "t");
    ASSERT_TRUE(by_entity);
    EXPECT_EQ(by_entity->process_models.size(), 1u);  // the architecture analysed last
}

TEST(Elaborate, AnalysedDatabaseLeavesTheDesign) {
    sema::Design design = analysed({{"t.vhd", kTwoProcesses}});
    const size_t decls = design.db.decls.size();
    ElabResult r = elaborate(design, "t", {});
    ASSERT_TRUE(r);
    EXPECT_LT(design.db.decls.size(), decls);
    EXPECT_EQ(r->db->decls.size(), decls);
    EXPECT_EQ(r->files.size(), design.files.size());
    EXPECT_EQ(r->files.back().path, "t.vhd");
}

const char* kGenerics = R"(
entity g is
  generic (width : integer range 0 to 7 := 4; name_g : boolean := true);
end entity;
architecture a of g is
  constant twice : integer := width * 2;
begin
  process begin wait; end process;
end architecture;
)";

TEST(Elaborate, GenericDefaultsAndOverrides) {
    struct Case {
        GenericOverrides overrides;
        std::vector<std::string> errors;
        std::vector<std::string> reports;
    };
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{{"WIDTH", "6"}, {"width", "9"}}, {}, {}},  // the first of two is taken
        {{{"nosuch", "1"}},
         {},
         {"0 (delta 0): warning: -gnosuch: the top-level entity `g` has no generic `nosuch`; the "
          "value is not used"}},
        {{{"width", "8"}}, {"generic width: value 8 is out of the range 0 to 7"}, {}},
        {{{"u1.width", "3"}},
         {"-gu1.width: the design has no instance `u1` with a generic `width`"},
         {}},
    };
    for (const Case& c : cases) {
        ElabResult r = elab(kGenerics, "g", c.overrides);
        if (!c.errors.empty()) {
            ASSERT_FALSE(r);
            // The fit's message text is the evaluator's; only its start is ours.
            ASSERT_EQ(r.error().size(), c.errors.size());
            for (size_t i = 0; i < c.errors.size(); ++i)
                EXPECT_EQ(r.error()[i].substr(0, c.errors[i].find(':')),
                          c.errors[i].substr(0, c.errors[i].find(':')));
            continue;
        }
        ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
        EXPECT_EQ(report_lines(*r), c.reports);
        EXPECT_EQ(r->elaboration_reports, c.reports.size());
    }
}

TEST(Elaborate, GenericsWithoutValueAreAllReported) {
    ElabResult r = elab(R"(
entity n is generic (a : integer; b : integer); end entity;
architecture x of n is begin end architecture;
)",
                        "n");
    EXPECT_EQ(
        errors_of(r),
        (std::vector<std::string>{
            "generic a of the top-level entity has no default: give it a value with -ga=...",
            "generic b of the top-level entity has no default: give it a value with -gb=..."}));
    // A generic type takes no value from outside, `-g` or not.
    const char* typed = "entity tg is generic (type t; n : integer := 1); end entity; "
                        "architecture x of tg is begin end architecture;";
    for (const GenericOverrides& g : {GenericOverrides{}, GenericOverrides{{"t", "5"}}})
        EXPECT_EQ(errors_of(elab(typed, "tg", g)),
                  std::vector<std::string>{"generic t: the top-level entity cannot have a generic type, "
                                           "subprogram or package; run a testbench that instantiates it"});
}

TEST(Elaborate, FailedDeclarationIsReportedAndTheWalkGoesOn) {
    ElabResult r = elab(R"(
entity d is generic (w : integer := 5); end entity;
architecture x of d is
  subtype small is integer range 0 to 3;
  constant bad : small := w;
  constant worse : small := w + 1;
  constant fine : small := w - 3;
begin
end architecture;
)",
                        "d");
    EXPECT_EQ(errors_of(r),
              (std::vector<std::string>{
                  "/d/bad: value 5 is out of the range of subtype SMALL (0 to 3)",
                  "/d/worse: value 6 is out of the range of subtype SMALL (0 to 3)"}));
}

// The report lines of a run to the end.
std::vector<std::string> run_reports(SimulationCore& core) {
    auto outcome = kernel::run_until(*core.kernel, UINT64_MAX, UINT64_MAX);
    EXPECT_TRUE(outcome.has_value());
    return report_lines(core);
}

TEST(Elaborate, BlocksAndGeneratesMakeScopesInStatementOrder) {
    ElabResult r = elab(R"(
entity h is generic (n : integer := 2; sel : integer := 5); end entity;
architecture a of h is
begin
  g: for i in n downto 1 generate
    constant twice : integer := 2 * i;
  begin
    p: process begin report "g " & integer'image(twice); wait; end process;
  end generate;
  e: for i in 3 to 2 generate
    p: process begin report "never"; wait; end process;
  end generate;
  b: block
  begin
    c: case sel generate
      when 1 to 4 => p: process begin report "small"; wait; end process;
      when others => p: process begin report "large"; wait; end process;
    end generate;
  end block;
  f: if n > 5 generate
    p: process begin report "if"; wait; end process;
  end generate;
  t: if n > 5 generate
  elsif n = 2 generate
    p: process begin report "elsif"; wait; end process;
  end generate;
end architecture;
)",
                        "h");
    ASSERT_TRUE(r) << ::testing::PrintToString(errors_of(r));
    std::vector<std::string> paths;
    for (const ElabScope& s : r->scopes) paths.push_back(s.path());
    EXPECT_EQ(paths,
              (std::vector<std::string>{"", "/h", "/h/g(2)", "/h/g(1)", "/h/b", "/h/b/c", "/h/t"}));
    EXPECT_EQ(r->scopes[2].name, "g(2)");
    EXPECT_EQ(r->scopes[2].kind.tag, ScopeTag::Generate);
    EXPECT_EQ(r->scopes[4].kind.tag, ScopeTag::Block);
    EXPECT_EQ(r->scopes[1].children, (std::vector<uint32_t>{2, 3, 4, 6}));
    EXPECT_EQ(r->scopes[4].children, std::vector<uint32_t>{5});
    std::vector<std::string> names;
    for (const ProcessModel& m : r->process_models)
        names.push_back(kernel::process_name(r->kernel->state, m.process));
    EXPECT_EQ(names, (std::vector<std::string>{"/h/g(2)/p", "/h/g(1)/p", "/h/b/c/p", "/h/t/p"}));
    std::vector<std::string> lines = run_reports(*r);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].ends_with("note: g 4")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("note: g 2")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("note: large")) << lines[2];
    EXPECT_TRUE(lines[3].ends_with("note: elsif")) << lines[3];
}

// Top generics of composite and 64-bit types take `-g` texts; the value is then fitted to the
// generic's subtype (bounds of a constrained array, length and range errors).
TEST(Elaborate, TopGenericsOfEveryKindFromText) {
    const char* text = R"(
library ieee;
use ieee.std_logic_1164.all;
entity k is
  generic (s : string := "ab"; v : std_logic_vector(3 downto 0) := "0000";
           t : time := 0 ns; r : real := 0.0; n : integer := 0);
end entity;
architecture a of k is
begin
  process begin
    report s & " " & to_string(v) & integer'image(v'left) & " " & time'image(t) & " " &
           real'image(r) & " " & integer'image(n);
    wait;
  end process;
end architecture;
)";
    struct Case {
        GenericOverrides overrides;
        std::string result;  // the report's text, or the first error
    };
    const std::vector<Case> cases = {
        {{}, "ab 00003 0 fs 0.0 0"},
        {{{"s", "\"x y\""}, {"V", "x\"A\""}, {"t", "-9223372036854775808 fs"}, {"r", "-1e-3"},
          {"n", "-2147483648"}},
         "x y 10103 -9223372036854775808 fs -0.001 -2147483648"},
        {{{"v", "101"}}, "generic v: "},
        {{{"n", "2147483648"}}, "generic n: "},
        {{{"t", "5"}},
         "generic t: `5` is not a value of type TIME: give a number and a unit, such as 20 ns, 20ns or "
         "1.5 us (the units: fs, ps, ns, us, ms, sec, min, hr)"},
    };
    for (const Case& c : cases) {
        ElabResult r = elab(text, "k", c.overrides);
        if (!r) {
            ASSERT_EQ(r.error().size(), 1u) << c.result;
            EXPECT_TRUE(r.error()[0].starts_with(c.result)) << r.error()[0];
            continue;
        }
        std::vector<std::string> lines = run_reports(*r);
        ASSERT_EQ(lines.size(), 1u) << c.result;
        EXPECT_TRUE(lines[0].ends_with("note: " + c.result)) << lines[0];
    }
}

// The entity's statements are elaborated before the architecture's, in the same scope.
TEST(Elaborate, EntityStatementsComeFirst) {
    ElabResult r = elab(R"(
entity e is
  generic (n : integer := 1);
begin
  ep: process begin report "entity " & integer'image(n); wait; end process;
end entity;
architecture a of e is
begin
  ap: process begin report "architecture"; wait; end process;
end architecture;
)",
                        "e");
    ASSERT_TRUE(r) << ::testing::PrintToString(errors_of(r));
    ASSERT_EQ(r->process_models.size(), 2u);
    EXPECT_EQ(kernel::process_name(r->kernel->state, r->process_models[0].process), "/e/ep");
    EXPECT_EQ(kernel::process_name(r->kernel->state, r->process_models[1].process), "/e/ap");
    std::vector<std::string> lines = run_reports(*r);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("note: entity 1")) << lines[0];
}

// A sensitivity list without signals runs its process once; so do the equivalent processes of
// concurrent statements that read no signal.
TEST(Elaborate, EmptySensitivityListRunsOnce) {
    ElabResult r = elab(R"(
entity o is end entity;
architecture a of o is
  constant k : integer := 3;
begin
  p: process (all) begin report "once " & integer'image(k); end process;
  assert k > 5 report "k is small" severity warning;
end architecture;
)",
                        "o");
    ASSERT_TRUE(r) << ::testing::PrintToString(errors_of(r));
    EXPECT_EQ(r->process_models[0].kind, ProcessKind::Process);
    EXPECT_EQ(r->process_models[1].kind, ProcessKind::ConcurrentAssertion);
    std::vector<std::string> lines = run_reports(*r);
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].ends_with("note: once 3")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("warning: k is small")) << lines[1];
}

// ---------------------------------------------------------------------------------------------
// Scratch evaluation

struct ScratchFixture : ::testing::Test {
    sema::Design design = analysed({{"t.vhd", kTwoProcesses}});
    std::shared_ptr<sema::Design> shared = std::make_shared<sema::Design>(std::move(design));
    Rc<Interp> interp = make_interp(shared);
    Rc<DeclScope> scope = new_instance_scope({}, "/t");
};

TEST_F(ScratchFixture, ReportsAreHandedOverOnceInOrder) {
    for (const char* m : {"first", "second"}) {
        run_in_scratch(*interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame&) {
            kernel::push_report(ctx.kernel, kernel::Severity::Failure, m, "t.vhd:1:1");
            EXPECT_TRUE(ctx.kernel.stop_requested);
            return 0;
        });
    }
    ASSERT_EQ(interp->pending_reports.size(), 2u);
    EXPECT_EQ(interp->pending_reports[0].message, "first");
    EXPECT_EQ(interp->pending_reports[1].message, "second");
    EXPECT_EQ(interp->pending_reports[0].process, "");
    EXPECT_EQ(interp->pending_reports[0].severity, kernel::Severity::Failure);
    std::vector<kernel::ReportEntry> taken = take_pending_reports(*interp);
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_TRUE(interp->pending_reports.empty());
}

TEST_F(ScratchFixture, ElaborationReportsFollowTheWarningsInTheNewKernel) {
    run_in_scratch(*interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame&) {
        kernel::push_report(ctx.kernel, kernel::Severity::Failure, "bad value", "t.vhd:3:5");
        kernel::push_message(ctx.kernel, "plain text");
        return 0;
    });
    auto built = kernel::build_kernel(kernel::new_kernel_design());
    ASSERT_TRUE(built);
    const uint32_t n = hand_over_elaboration_reports(built->state, {"w1", "w2"}, *interp);
    EXPECT_EQ(n, 4u);
    std::vector<std::string> lines;
    for (const kernel::ReportEntry& e : built->state.reports)
        lines.push_back(kernel::format_report_entry(e));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "0 (delta 0): warning: w1", "0 (delta 0): warning: w2",
                         "0 (delta 0) t.vhd:3:5: failure: bad value", "plain text"}));
    // The failure stops the run before its first cycle.
    EXPECT_TRUE(built->state.stop_requested);
    EXPECT_TRUE(interp->pending_reports.empty());
}

TEST_F(ScratchFixture, OneEmptyKernelServesEveryEvaluation) {
    const kernel::KernelState* first = nullptr;
    run_in_scratch(*interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
        first = &ctx.kernel;
        EXPECT_EQ(ctx.process.name(), "elaboration");
        EXPECT_EQ(frame.decl_scope.get(), scope.get());
        EXPECT_TRUE(frame.code->ops.empty());
        kernel::push_report(ctx.kernel, kernel::Severity::Failure, "x", "");
        // An evaluation inside this one gets a kernel of its own.
        run_in_scratch(*interp, scope, [&](ExecCtx& inner, const LowerCtx&, Frame&) {
            EXPECT_NE(&inner.kernel, first);
            EXPECT_TRUE(inner.kernel.reports.empty());
            return 0;
        });
        return 0;
    });
    run_in_scratch(*interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame&) {
        // Nothing of the last evaluation is seen by the next one.
        EXPECT_TRUE(ctx.kernel.reports.empty());
        EXPECT_FALSE(ctx.kernel.stop_requested);
        EXPECT_EQ(&ctx.kernel, first);
        return 0;
    });
}

// A signal read that reaches a scratch evaluation (the scratch kernel has no signals) is an
// ordinary error of that evaluation, not a stop of the program.
TEST(ScratchEvaluation, SignalReadIsAnOrdinaryError) {
    sema::Design design = analysed({{"t.vhd", R"(
entity r is end entity;
architecture a of r is
  signal s : integer := 3;
  constant c : integer := s;
begin
end architecture;
)"}});
    const sema::Db& db0 = design.db;
    std::optional<sema::DeclId> s_decl, c_decl;
    for (uint32_t i = 0; i < db0.decls.size(); ++i) {
        std::string_view n = db0.text(db0.decls[sema::DeclId(i)].name);
        if (n == "s") s_decl = sema::DeclId(i);
        if (n == "c") c_decl = sema::DeclId(i);
    }
    ASSERT_TRUE(s_decl && c_decl);
    auto shared = std::make_shared<sema::Design>(std::move(design));
    Rc<Interp> interp = make_interp(shared);
    Rc<DeclScope> scope = new_instance_scope({}, "/r");
    Rc<SignalRef> ref = Rc<SignalRef>::make();
    ref->id = kernel::SignalId{0};
    ref->ty = shared->db.decls[*s_decl].as<sema::ObjectData>().type;
    scope->values[*s_decl] = Value::of_signal(ref);
    const sema::ExprId init = *shared->db.decls[*c_decl].as<sema::ObjectData>().default_value;
    EvalResult v = elab_eval_expr(*interp, init, scope);
    ASSERT_FALSE(v);
    EXPECT_NE(v.error().find("signal"), std::string::npos) << v.error();
}

}  // namespace
}  // namespace vexa::sim
