// Verification units: binding to an entity, an architecture or an instance path, inherited units,
// units analysed again, and `use vunit` in configurations.

#include <gtest/gtest.h>

#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/analyze/verification_units.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema::testing {
namespace {

// leaf (two architectures, fast analysed last) instantiated in generates and a block of mid,
// mid instantiated in top next to a component instance of leaf, and through a configuration in
// top2.
constexpr const char* kDesign =
    "entity leaf is port (x : in bit); end;\n"
    "architecture rtl of leaf is signal t : bit; begin end;\n"
    "architecture fast of leaf is signal f : bit; begin end;\n"
    "entity mid is end;\n"
    "architecture rtl of mid is\n"
    "  signal s : bit;\n"
    "begin\n"
    "  g : for i in 1 to 4 generate\n"
    "    u2 : entity work.leaf(rtl) port map (x => s);\n"
    "  end generate;\n"
    "  ig : if false generate\n"
    "    u3 : entity work.leaf port map (x => s);\n"
    "  else generate\n"
    "    u4 : entity work.leaf port map (x => s);\n"
    "  end generate;\n"
    "  b : block begin u5 : entity work.leaf(rtl) port map (x => s); end block;\n"
    "end;\n"
    "entity top is end;\n"
    "architecture rtl of top is\n"
    "  component leaf is port (x : in bit); end component;\n"
    "  signal s : bit;\n"
    "begin\n"
    "  u1 : entity work.mid;\n"
    "  c1 : leaf port map (x => s);\n"
    "end;\n"
    "configuration cm of mid is for rtl end for; end cm;\n"
    "entity top2 is end;\n"
    "architecture rtl of top2 is begin u9 : configuration work.cm; end;\n";

class VerificationUnits : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // A new design holding kDesign alone.
    void fresh() {
        harness_ = std::make_unique<AnalysisHarness>();
        ASSERT_TRUE(h().add("design.vhd", kDesign));
        h().clear_diagnostics();
    }
    AnalysisHarness& h() { return *harness_; }

    std::optional<DeclId> architecture(std::string_view entity, std::string_view name) {
        const DesignLibrary& work = h().db().libraries[*h().library("work")];
        return library_architecture(h().db(), work, intern_identifier(h().db(), entity),
                                    intern_identifier(h().db(), name));
    }
    // The names of an architecture's declarations and its number of statements.
    std::string part_shape(std::string_view entity, std::string_view name) {
        auto arch = architecture(entity, name);
        if (!arch) return "no architecture";
        const ConcurrentPart* part = statement_part(h().db(), *arch);
        if (!part) return "no part";
        return shape(*part);
    }
    std::string shape(const ConcurrentPart& part) {
        std::string out;
        for (DeclId d : part.declarations) out += std::string(h().db().text(h().db().decls[d].name)) + " ";
        return out + std::to_string(part.statements.size());
    }
    // path -> shape of the bound part, in record order.
    std::vector<std::string> bindings() {
        std::vector<std::string> out;
        for (const VunitBinding& b : h().db().vunit_bindings)
            out.push_back(b.path + " " + shape(*b.part));
        return out;
    }

    std::unique_ptr<AnalysisHarness> harness_;
};

// Units bound to an entity join their items to its architecture, in every unit form.
TEST_F(VerificationUnits, BoundToAnEntity) {
    struct Case {
        const char* text;
        const char* rtl;   // shape of leaf(rtl) afterwards
        const char* fast;  // shape of leaf(fast)
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"vunit v (leaf) { signal w : bit; assert x = '1'; }", "t 0", "f w 1", {}},
        {"vunit v (LEAF(Rtl)) { signal w : bit; assert x = '1'; }", "t w 1", "f 0", {}},
        {"vprop v (leaf(rtl)) { assert x = '0'; }", "t 1", "f 0", {}},
        {"vmode v (leaf) { signal w : bit; }", "t 0", "f w 0", {}},
        // An actual that is no simple name names no architecture.
        {"vunit v (leaf(work.x)) { signal w : bit; }", "t 0", "f w 0", {}},
        {"vunit v { signal w : bit; }", "t 0", "f 0", {}},
        {"vunit v (work.leaf(rtl)) { signal w : bit; }", "t 0", "f 0",
         {"v.vhd:1:10: error[unsupported] a verification unit bound to an instance path (help: "
          "bind it to the entity: `vunit v (e)` or `vunit v (e(a))`) [LRM 13.1]"}},
        {"vunit v (leaf(rtl, fast)) { }", "t 0", "f 0",
         {"v.vhd:1:10: error[unsupported] a verification unit bound to an instance path (help: "
          "bind it to the entity: `vunit v (e)` or `vunit v (e(a))`) [LRM 13.1]"}},
        {"vunit v (nosuch) { }", "t 0", "f 0",
         {"v.vhd:1:10: error[undeclared] no architecture of `nosuch` in library `work` to bind "
          "the verification unit to (help: analyze the design unit before its verification "
          "units) [LRM 13.1]"}},
        {"vunit v (leaf(slow)) { }", "t 0", "f 0",
         {"v.vhd:1:10: error[undeclared] no architecture of `leaf` in library `work` to bind "
          "the verification unit to (help: analyze the design unit before its verification "
          "units) [LRM 13.1]"}},
        // Items are analysed where the architecture's names are visible.
        {"vunit v (leaf(rtl)) { assert f = '1'; }", "t 0", "f 0",
         {"v.vhd:1:30: error[undeclared] `f` is not declared (help: check the spelling, or add "
          "the use clause that makes it visible) [LRM 12.3]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fresh();
        h().add("v.vhd", c.text);
        expect_lines(h().rendered(), c.lines);
        EXPECT_EQ(part_shape("leaf", "rtl"), c.rtl);
        EXPECT_EQ(part_shape("leaf", "fast"), c.fast);
    }
}

// Instance paths through instances, generates and blocks give the path text of the binding.
TEST_F(VerificationUnits, BoundToAnInstancePath) {
    struct Case {
        const char* name;
        const char* path;  // none: not bound
    };
    const Case cases[] = {
        {"top.u1.g(2).u2", "/top/u1/g(2)/u2"},
        {"TOP.U1.G(3).U2", "/top/u1/g(3)/u2"},
        {"top.u1.g(9).u2", "/top/u1/g(9)/u2"},  // the index is not compared with the range
        {"top(rtl).u1.b.u5", "/top/u1/b/u5"},
        {"top.u1.ig.u4", "/top/u1/ig/u4"},  // the else part of an if generate
        {"top.u1.ig.u3", "/top/u1/ig/u3"},
        {"top.c1", "/top/c1"},  // a component instance: the entity of that name
        {"top.u1", "/top/u1"},
        {"top2.u9.g(1).u2", "/top2/u9/g(1)/u2"},  // through a configuration instance
        {"top.u1.g.u2", nullptr},
        {"top.u1.s", nullptr},
        {"top(fast).u1", nullptr},
        {"nosuch.u1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        h().add("v.vhd", fmt::format("vunit v ({}) {{ signal w : bit; }}", c.name));
        if (c.path) {
            expect_lines(h().rendered(), {});
            expect_lines(bindings(), {std::string(c.path) + " w 0"});
        } else {
            expect_lines(
                h().rendered(),
                {fmt::format("v.vhd:1:10: error[undeclared] no instance `{}` to bind the "
                             "verification unit to (help: name the path from the top entity "
                             "through instance, block and generate labels (a for generate's with "
                             "its index, `g(1)`), all analyzed before) [LRM 13.1]",
                             c.name)});
            EXPECT_TRUE(bindings().empty());
        }
    }
}

// The items of a unit bound to a path are analysed in the architecture of its last instance.
TEST_F(VerificationUnits, PathItemsSeeTheLastInstance) {
    h().add("v.vhd", "vunit v (top.u1.g(1).u2) { assert x = t; }\n"
                   "vunit w (top.c1) { assert x = f; }\n");
    expect_lines(h().rendered(), {});
    ASSERT_EQ(h().db().vunit_bindings.size(), 2u);
    EXPECT_EQ(h().db().vunit_bindings[0].architecture, architecture("leaf", "rtl"));
    EXPECT_EQ(h().db().vunit_bindings[1].architecture, architecture("leaf", "fast"));
}

// A unit naming a top entity whose analysis failed points at that entity's file.
TEST_F(VerificationUnits, BoundToAFailedEntity) {
    h().add("bad.vhd", "entity bad is port (p : in nosuch_type); end;\n"
                       "architecture rtl of bad is begin end;");
    h().clear_diagnostics();
    for (const char* name : {"bad", "bad(rtl)", "bad.u1"}) {
        SCOPED_TRACE(name);
        h().add("v.vhd", fmt::format("vunit v ({}) {{ }}", name));
        expect_lines(h().rendered(),
                     {"v.vhd:1:10: error[undeclared] entity `bad` is not in library `work`: its "
                      "analysis failed (help: fix the errors reported for `bad` in bad.vhd; this "
                      "unit needs it) [LRM 13.5]"});
        h().clear_diagnostics();
    }
}

// Analysing a unit again replaces what it bound before; other units keep theirs.
TEST_F(VerificationUnits, AnalysedAgainReplacesItsBindings) {
    h().add("a.vhd", "vunit a (leaf) { signal wa : bit; }\nvunit p (top.u1) { signal pa : bit; }");
    h().add("b.vhd", "vunit b (leaf) { signal wb : bit; }\nvunit q (top.u1) { signal qa : bit; }");
    h().add("a.vhd", "vunit a (leaf) { signal wa2 : bit; }\nvunit p (top.u1) { signal pa2 : bit; }");
    expect_lines(h().rendered(), {});
    EXPECT_EQ(part_shape("leaf", "fast"), "f wb wa2 0");
    expect_lines(bindings(), {"/top/u1 qa 0", "/top/u1 pa2 0"});
    // Now unbound: its former items leave the architecture.
    h().add("b.vhd", "vunit b { signal wb : bit; }\nvunit q (top.nosuch) { }");
    EXPECT_EQ(part_shape("leaf", "fast"), "f wa2 0");
    expect_lines(bindings(), {"/top/u1 pa2 0"});
}

// Inherited units come first, each once, however it is reached; a missing one is reported in
// the file of the unit that names it, and the rest is still bound.
TEST_F(VerificationUnits, InheritedUnitsComeFirst) {
    h().add("base.vhd",
          "vunit va { signal sa : bit; }\n"
          "vunit vb { inherit va; signal sb : bit; }\n"
          "vunit vc { inherit va, nosuch; signal sc : bit; }\n");
    expect_lines(h().rendered(), {});
    h().add("v.vhd", "vunit v (leaf(rtl)) { inherit vb, work.vc; signal sv : bit; }");
    expect_lines(h().rendered(),
                 {"base.vhd:3:24: error[undeclared] verification unit `nosuch` is not in library "
                  "`work` (help: analyze it before the units that inherit it) [LRM 13.1]"});
    EXPECT_EQ(part_shape("leaf", "rtl"), "t sa sb sc sv 0");
}

// A diagnostic inside an inherited unit carries that unit's file and position.
TEST_F(VerificationUnits, DiagnosticsCarryTheUnitsFile) {
    h().add("props.vhd", "vunit vp {\n  assert nosig = '1';\n}\n");
    expect_lines(h().rendered(), {});
    h().add("v.vhd", "vunit v (leaf) { inherit vp; }");
    expect_lines(h().rendered(),
                 {"props.vhd:2:10: error[undeclared] `nosig` is not declared (help: check the "
                  "spelling, or add the use clause that makes it visible) [LRM 12.3]"});
}

// `use vunit` in a component configuration, bound by the configuration analysis.
class VunitConfigurations : public VerificationUnits {
protected:
    struct Bound {
        std::vector<std::string> lines;
        std::vector<std::string> parts;
    };
    Bound bind(std::string_view config, const std::optional<VunitBindingTarget>& target) {
        Design& d = h().design();
        FileId file = register_file(d, "cfg.vhd", std::string(config), false);
        auto record = std::make_shared<SourceRecord>();
        record->text = d.files.text(file);
        record->tree = syntax::parse_design_file(*record->text, VhdlVersion::Vhdl2008, {}, false).tree;
        record->file = file;
        Analyzer a(h().db(), {}, file, *h().library("work"), VhdlVersion::Vhdl2008);
        a.file_tree = record;
        std::optional<syntax::NodeRef> item;
        for (uint32_t i = 0; i < record->tree.nodes.size() && !item; ++i)
            if (record->tree.nodes[i].kind == syntax::NodeKind::BindingIndication &&
                is_vunit_binding(record->node(i)))
                item = record->node(record->node(i).parent());
        Bound out;
        if (!item) return out;
        for (ConcurrentPart& p : analyze_vunit_bindings(a, *item, target)) out.parts.push_back(shape(p));
        for (const auto& [f, diag] : a.diagnostics)
            out.lines.push_back(render_line(d, RecordedDiagnostic{diag, f}));
        EXPECT_EQ(a.file, file);
        EXPECT_EQ(a.file_tree, record);
        return out;
    }
    VunitBindingTarget leaf(std::optional<std::string> arch = std::nullopt) {
        return VunitBindingTarget{*h().unit("work", "leaf"), std::move(arch)};
    }
};

TEST_F(VunitConfigurations, UseVunit) {
    h().add("units.vhd",
          "vunit va { signal sa : bit; }\n"
          "vunit vb { inherit va; signal sb : bit; assert nosig; }\n"
          "vunit vd (leaf) { }\n");
    h().clear_diagnostics();
    const char* config =
        "configuration cfg of top is for rtl\n"
        "  for c1 : leaf use entity work.leaf; use vunit va, lib2.vb, nosuch, vd; end for;\n"
        "end for; end cfg;";
    Bound b = bind(config, leaf("RTL"));
    expect_lines(b.parts, {"sa 0", "sa sb 0"});
    expect_lines(
        b.lines,
        {"units.vhd:2:48: error[undeclared] `nosig` is not declared (help: check the spelling, or "
         "add the use clause that makes it visible) [LRM 12.3]",
         "cfg.vhd:2:62: error[undeclared] verification unit `nosuch` is not in library `work` "
         "(help: analyze it before the configuration) [LRM 7.3.4]",
         "cfg.vhd:2:70: error[wrong-kind] verification unit `vd` is bound by its declaration "
         "already [LRM 7.3.4]"});

    // The same unit twice gives two parts, each in a region of its own.
    b = bind("configuration cfg of top is for rtl for c1 : leaf use vunit va, va; end for; "
             "end for; end cfg;",
             leaf());
    expect_lines(b.parts, {"sa 0", "sa 0"});
    expect_lines(b.lines, {});

    b = bind("configuration cfg of top is for rtl\n"
             "  for c1 : leaf use open; use vunit va; end for;\nend for; end cfg;",
             std::nullopt);
    expect_lines(b.parts, {});
    expect_lines(b.lines, {"cfg.vhd:2:27: error[wrong-kind] `use vunit` for instances not bound "
                           "to an entity [LRM 7.3.4]"});

    // No architecture of that name anywhere: nothing bound, nothing reported.
    b = bind(config, leaf("nosuch"));
    expect_lines(b.parts, {});
    expect_lines(b.lines, {});
}

}  // namespace
}  // namespace vexa::sema::testing
