// The design and its files: registration, the Verilog refusal, per-unit roll-back, failed
// units, protected files and positions.

#include <gtest/gtest.h>

#include "vhdl-sema/design.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sema::testing {
namespace {

TEST(Design, NewDesignHasTheBuiltinPseudoFile) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    ASSERT_GE(d.files.size(), 1u);
    EXPECT_EQ(d.files.path(kBuiltinFile), "<builtin>");
    EXPECT_EQ(*d.files.text(kBuiltinFile), "");
    EXPECT_EQ(d.db.file_paths.size(), d.files.size());
    EXPECT_TRUE(d.file_order.empty());
}

TEST(Design, VerilogFileNamesAreRefusedWithOneDiagnostic) {
    struct Case {
        const char* path;
        bool refused;
    };
    const Case cases[] = {{"x.SV", true},     {"a.v", true},     {".v", true},
                          {"top.svh", true},  {"inc.VH", true},  {"x.svhd", false},
                          {"x.vhd", false},   {"x.vhdl", false}, {"v", false}};
    for (const Case& c : cases) {
        AnalysisHarness h;
        // Text that would not parse as VHDL: a refused file is never parsed.
        bool ok = h.add(c.path, c.refused ? "module m; endmodule" : "entity e is end;");
        EXPECT_EQ(ok, !c.refused) << c.path;
        if (c.refused)
            expect_lines(h.rendered(),
                         {fmt::format("{}:1:1: error[unsupported] Verilog and SystemVerilog are "
                                      "not supported yet: this file is not analyzed (help: "
                                      "Vexara simulates VHDL today; Verilog and SystemVerilog "
                                      "come next)",
                                      c.path)});
        else
            expect_lines(h.rendered(), {});
        EXPECT_EQ(h.design().file_order.size(), 1u) << c.path;
    }
}

TEST(Design, FileVersionIsKeptOnlyWhenItDiffers) {
    AnalysisHarness h(VhdlVersion::Vhdl2008);
    h.add("a.vhd", "entity a is end;");
    h.add("b.vhd", "entity b is end;", "work", VhdlVersion::Vhdl1993);
    ASSERT_EQ(h.design().file_versions.size(), 1u);
    EXPECT_EQ(h.design().file_versions.begin()->second, VhdlVersion::Vhdl1993);
    EXPECT_EQ(h.design().file_order[1].first, h.design().file_versions.begin()->first);
}

TEST(Design, UnitWithAnErrorLeavesItsLibraryAndIsReportedOncePerReferringUnit) {
    AnalysisHarness h;
    EXPECT_FALSE(h.add("ent.vhd", "entity e is\n  use work.nosuch.all;\nend;"));
    EXPECT_FALSE(h.unit("work", "e"));
    EXPECT_TRUE(h.failed("work", "e"));
    h.clear_diagnostics();

    EXPECT_FALSE(h.add("arch.vhd",
                       "architecture a of e is begin end;\n"
                       "architecture b of E is begin end;\n"
                       "package p is\n  use work.e.all;\n  use work.e.x;\nend;\n"));
    const char* failed =
        "error[undeclared] entity `e` is not in library `work`: its analysis failed (help: fix "
        "the errors reported for `e` in ent.vhd; this unit needs it) [LRM 13.5]";
    expect_lines(h.rendered(), {fmt::format("arch.vhd:1:19: {}", failed),
                                fmt::format("arch.vhd:2:19: {}", failed),
                                fmt::format("arch.vhd:4:7: {}", failed)});

    // Fixed: the unit is back and no longer failed; a missing unit is an ordinary error again.
    h.clear_diagnostics();
    EXPECT_TRUE(h.add("ent.vhd", "entity e is\nend;"));
    EXPECT_FALSE(h.failed("work", "e"));
    EXPECT_TRUE(h.unit("work", "e"));
    EXPECT_TRUE(h.add("arch2.vhd", "architecture a of e is begin end;"));
    EXPECT_FALSE(h.add("arch3.vhd", "architecture a of f is begin end;"));
    expect_lines(h.rendered(),
                 {"arch3.vhd:1:19: error[undeclared] entity `f` is not in library `work` (help: "
                  "analyze the entity before its architecture) [LRM 13.5]"});
}

TEST(Design, RollBackRestoresTheUnitThatWasReplaced) {
    AnalysisHarness h;
    EXPECT_FALSE(h.add("two.vhd",
                       "entity e is end;\n"
                       "entity e is use work.nosuch.all; end;\n"));
    auto e = h.unit("work", "e");
    ASSERT_TRUE(e);
    EXPECT_EQ(h.db().decls[*e].span.start, 7u);  // the first e, not the failed second one
    EXPECT_TRUE(h.failed("work", "e"));
}

TEST(Design, SyntaxErrorStopsOnlyItsUnit) {
    AnalysisHarness h;
    EXPECT_FALSE(h.add("bad.vhd",
                       "entity e is end;\n"
                       "architecture a of e is begin x <= ; end;\n"));
    EXPECT_TRUE(h.unit("work", "e"));
    EXPECT_FALSE(h.failed("work", "e"));
    EXPECT_TRUE(h.db().failed_units.empty());  // a secondary unit is not entered

    // The unit with the error is entered in failed_units; the one after it is analysed.
    AnalysisHarness g;
    EXPECT_FALSE(g.add("bad.vhd",
                       "entity e is port (p : in bit := ); end;\n"
                       "entity f is end;\n"));
    EXPECT_FALSE(g.unit("work", "e"));
    EXPECT_TRUE(g.failed("work", "e"));
    EXPECT_TRUE(g.unit("work", "f"));
    EXPECT_EQ(g.db().failed_units.size(), 1u);
}

// A file of many units gives back the syntax of those analysed and kept by nothing; units that
// keep theirs (a generic package, an entity with a generic type, a configuration specification)
// and later units that use earlier ones are analysed as in a small file.
TEST(Design, LargeFileOfManyUnitsAnalysesAsASmallOne) {
    auto pairs = [](int from, int n) {
        std::string s;
        for (int i = from; i < from + n; ++i)
            s += fmt::format("entity e{0} is port (a : in bit; b : out bit); end;\n"
                             "architecture r of e{0} is begin b <= a; end;\n",
                             i);
        return s;
    };
    std::string text =
        "package gp is generic (type t); function id(x : t) return t; end;\n" + pairs(0, 1000) +
        "package body gp is function id(x : t) return t is begin return x; end; end;\n" +
        pairs(1000, 1000) +
        "package ip is new work.gp generic map (t => integer);\n"
        "entity ge is generic (type t); port (a : in t; b : out t); end;\n"
        "architecture r of ge is begin b <= a; end;\n" +
        pairs(2000, 1000) +
        "entity top is end;\n"
        "architecture r of top is\n"
        "  component ge is generic (type t); port (a : in t; b : out t); end component;\n"
        "  for u : ge use entity work.ge(r);\n"
        "  signal s1, s2 : integer;\n"
        "begin\n"
        "  u : ge generic map (t => integer) port map (a => s1, b => s2);\n"
        "end;\n" +
        pairs(3000, 1000) +
        "package user is constant k : integer := work.ip.id(5); end;\n"
        "architecture r2 of e0 is begin b <= not a; end;\n"
        "architecture bad of e1 is begin b <= nosuch; end;\n";
    AnalysisHarness h;
    EXPECT_FALSE(h.add("many.vhd", text));
    for (const char* unit : {"gp", "ip", "ge", "top", "user", "e0", "e3999"})
        EXPECT_TRUE(h.unit("work", unit)) << unit;
    auto lines = h.rendered();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("many.vhd:8016:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("`nosuch`"), std::string::npos) << lines[0];
}

// A large package gives back the syntax of its analysed declarations as it goes; items that keep
// theirs (a subprogram with its body, a protected type) and later units see the package as if
// it were small.
TEST(Design, LargePackageAnalysesAsASmallOne) {
    std::string text = "package big is\n";
    auto constants = [&](int from, int n) {
        for (int i = from; i < from + n; ++i)
            text += fmt::format("  constant c{0} : integer := {0};\n", i);
    };
    constants(0, 10000);
    text += "  type pt is protected procedure inc; impure function get return integer; "
            "end protected;\n";
    constants(10000, 10000);
    text += "  function twice(x : integer) return integer;\n"
            "  type rec is record a, b : integer; end record;\n"
            "  subtype small is integer range 0 to 7;\n";
    constants(20000, 10000);
    text += "end;\n"
            "package body big is\n"
            "  type pt is protected body variable n : integer := c29999; procedure inc is begin "
            "n := n + 1; end; impure function get return integer is begin return n; end; "
            "end protected body;\n"
            "  function twice(x : integer) return integer is begin return 2 * x; end;\n"
            "end;\n"
            "use work.big.all;\n"
            "package user is\n"
            "  constant k : integer := c0 + c15000 + c29999;\n"
            "  constant r : rec := (a => c1, b => c2);\n"
            "  constant s : small := c7;\n"
            "  constant t : integer := twice(c3);\n"
            "  shared variable v : pt;\n"
            "end;\n"
            "package other is constant bad : integer := nosuch; end;\n";
    AnalysisHarness h;
    EXPECT_FALSE(h.add("big.vhd", text));
    auto lines = h.rendered();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("big.vhd:30019:44:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("`nosuch`"), std::string::npos) << lines[0];
    auto user = h.unit("work", "user");
    ASSERT_TRUE(user);
    const Db& db = h.db();
    const Region& region = db.regions[db.decls[*user].as<PackageData>().region];
    auto k = region.lookup(intern(h.db(), "k"));
    ASSERT_EQ(k.size(), 1u);
    const ObjectData& o = db.decls[k[0]].as<ObjectData>();
    ASSERT_TRUE(o.default_value);
    EXPECT_EQ(eval_static(db, *o.default_value), StaticValue::of_int(44999));
}

TEST(Design, MissingSeparatorKeepsTheFileAnalysed) {
    AnalysisHarness h;
    EXPECT_FALSE(h.add("sep.vhd",
                       "entity e is end;\n"
                       "architecture a of e is begin assert 1ns > 0 ns; end;\n"
                       "package p is use work.nosuch.all; end;\n"));
    EXPECT_TRUE(h.unit("work", "e"));
    EXPECT_FALSE(h.failed("work", "e"));
    // The file's later units are analysed: their errors are found.
    auto lines = h.rendered();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("error[missing-separator]"), std::string::npos);
    EXPECT_NE(lines[1].find("`nosuch` is not declared in `work`"), std::string::npos);
    EXPECT_TRUE(h.failed("work", "p"));
}

TEST(Design, AllowedErrorsLetTheUnitSurviveAndAreNotRecorded) {
    AnalysisHarness h;
    ASSERT_FALSE(syntax::set_rule_override(h.design().overrides,
                                           syntax::Rule::MissingSeparator,
                                           syntax::RuleAction::Allow));
    EXPECT_TRUE(h.add("ent.vhd", "entity e is end;\narchitecture a of e is begin\n"
                                 "  assert 1ns > 0 ns;\nend;"));
    EXPECT_TRUE(h.unit("work", "e"));
    expect_lines(h.rendered(), {});
}

TEST(Design, ReanalysedEntityMarksItsDependantsObsolete) {
    AnalysisHarness h;
    h.add("e.vhd", "entity e is end;");
    h.add("a.vhd", "architecture rtl of e is begin end;");
    auto lib = h.library("work");
    DeclId arch = *library_architecture(h.db(), h.db().libraries[*lib], intern(h.db(), "e"),
                                        intern(h.db(), "rtl"));
    EXPECT_TRUE(h.db().obsolete_units.empty());
    h.add("e.vhd", "entity e is end;");
    ASSERT_EQ(h.db().obsolete_units.count(arch), 1u);
    EXPECT_EQ(h.db().obsolete_units.at(arch), "e");
}

// The architectures the library holds for `e`, in order (the last is the default), each with a
// `*` when obsolete.
TEST(Design, ArchitecturesOutliveTheirEntityAndFailedUnitsLeaveNone) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files;
        std::vector<std::string> architectures;
    };
    const std::string entity = "entity e is end;";
    const std::string a = "architecture a of e is begin end;";
    const std::string both = a + "\narchitecture b of e is begin end;";
    const std::string a_fails = "architecture a of e is begin x <= '1'; end;";
    const std::string b_fails = "architecture b of e is begin x <= '1'; end;";
    // More than a short list: a, b and c0 to c6.
    std::string many = both;
    for (int i = 0; i < 7; ++i) many += fmt::format("\narchitecture c{} of e is begin end;", i);
    const std::string c6_fails = "architecture c6 of e is begin x <= '1'; end;";
    std::vector<std::string> cs;
    for (int i = 0; i < 7; ++i) cs.push_back(fmt::format("c{}", i));
    auto with = [&](std::vector<std::string> front, std::vector<std::string> c, const char* mark,
                    std::vector<std::string> back) {
        for (const std::string& x : c) front.push_back(x + mark);
        front.insert(front.end(), back.begin(), back.end());
        return front;
    };
    const Case cases[] = {
        {"entity analysed again",
         {{"e.vhd", entity}, {"a.vhd", both}, {"e.vhd", entity}},
         {"a*", "b*"}},
        {"then an architecture again",
         {{"e.vhd", entity}, {"a.vhd", both}, {"e.vhd", entity}, {"a2.vhd", a}},
         {"b*", "a"}},
        {"failed architecture", {{"e.vhd", entity}, {"a.vhd", a}, {"b.vhd", b_fails}}, {"a"}},
        {"failed replacement",
         {{"e.vhd", entity}, {"a.vhd", both}, {"a2.vhd", a_fails}},
         {"a", "b"}},
        {"replacement of the first",
         {{"e.vhd", entity}, {"a.vhd", both}, {"a2.vhd", a}},
         {"b", "a"}},
        {"failed entity",
         {{"e.vhd", entity}, {"a.vhd", a}, {"e2.vhd", "entity e is use work.x.all; end;"}},
         {"a*"}},
        {"replaced by a package",
         {{"e.vhd", entity}, {"a.vhd", a}, {"p.vhd", "package e is end;"}},
         {"a*"}},
        {"an entity again after a package",
         {{"e.vhd", entity}, {"a.vhd", a}, {"p.vhd", "package e is end;"}, {"e.vhd", entity}},
         {"a*"}},
        {"many", {{"e.vhd", entity}, {"m.vhd", many}}, with({"a", "b"}, cs, "", {})},
        {"many, the first again",
         {{"e.vhd", entity}, {"m.vhd", many}, {"a2.vhd", a}},
         with({"b"}, cs, "", {"a"})},
        {"many, a failed replacement",
         {{"e.vhd", entity}, {"m.vhd", many}, {"a2.vhd", a_fails}},
         with({"a", "b"}, cs, "", {})},
        {"many, the entity again, then the first",
         {{"e.vhd", entity}, {"m.vhd", many}, {"e.vhd", entity}, {"a2.vhd", a}},
         with({"b*"}, cs, "*", {"a"})},
        {"many but the last fails",
         {{"e.vhd", entity}, {"m.vhd", many.substr(0, many.rfind('\n'))}, {"c.vhd", c6_fails}},
         with({"a", "b"}, {cs.begin(), cs.end() - 1}, "", {})},
    };
    for (const Case& c : cases) {
        AnalysisHarness h;
        for (const auto& [path, text] : c.files) h.add(path, text);
        const Db& db = h.db();
        const DesignLibrary& work = db.libraries[*h.library("work")];
        const Symbol e = intern_identifier(h.db(), "e");
        std::vector<std::string> got;
        std::span<const DeclId> all = library_architectures(db, work, e);
        for (DeclId d : all) {
            got.push_back(std::string(db.text(db.decls[d].name)) +
                          (db.obsolete_units.contains(d) ? "*" : ""));
            EXPECT_EQ(library_architecture(db, work, e, db.decls[d].name), d) << c.name;
        }
        EXPECT_EQ(got, c.architectures) << c.name;
        EXPECT_EQ(work.architecture_index.size(), all.size() > 8 ? all.size() : 0) << c.name;
        EXPECT_EQ(library_architecture(db, work, e, intern_identifier(h.db(), "zz")), std::nullopt)
            << c.name;
        if (all.empty()) continue;
        EXPECT_EQ(latest_architecture(db, work, e), all.back()) << c.name;
        EXPECT_EQ(find_architecture(db, e, std::nullopt), all.back()) << c.name;
        EXPECT_EQ(library_architecture(db, work, e, intern_identifier(h.db(), "a")),
                  find_architecture(db, e, "A"))
            << c.name;
    }
}

TEST(Design, ProtectedFileDiagnosticsHideTheirText) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    size_t before = d.diagnostics.size();
    EXPECT_FALSE(add_source_file(d, "work", "secret.vhd",
                                 "entity e is end;\narchitecture a of e is begin assert 1ns > 0 ns; end;",
                                 true, VhdlVersion::Vhdl2008));
    ASSERT_EQ(d.diagnostics.size(), before + 1);
    const RecordedDiagnostic& r = d.diagnostics.back();
    EXPECT_EQ(r.diagnostic.message, "an error in protected source");
    EXPECT_TRUE(!r.diagnostic.help || r.diagnostic.help->find("1ns") == std::string::npos);
    EXPECT_EQ(r.diagnostic.span, (Span{0, 0}));
    EXPECT_EQ(r.diagnostic.rule, syntax::Rule::MissingSeparator);
    EXPECT_EQ(format_diagnostic(d, r),
              "error[missing-separator]: an error in protected source\n  --> secret.vhd "
              "(protected)\n");
    syntax::SourceLines lines = source_lines(d);
    EXPECT_EQ(lines.protected_files, std::vector<uint32_t>{r.file.value});
}

TEST(Design, LineAndColumnOfOffsets) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    FileId f = register_file(d, "t.vhd", "ab\ncd\r\nef\rg", false);
    struct Case {
        uint32_t offset, line, column;
    };
    for (Case c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{3, 2, 1}, Case{6, 2, 4}, Case{7, 3, 1},
                   Case{10, 4, 1}}) {
        syntax::LineColumn lc = line_col(d, f, c.offset);
        EXPECT_EQ(lc.line, c.line) << c.offset;
        EXPECT_EQ(lc.column, c.column) << c.offset;
    }
    auto snap = file_table_snapshot(d);
    ASSERT_EQ(snap.size(), d.files.size());
    EXPECT_EQ(snap.back(), (std::pair<std::string, std::string>{"t.vhd", "ab\ncd\r\nef\rg"}));
}

TEST(Design, TextHandlesStayValidWhileTheTableGrows) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    FileId f = register_file(d, "a.vhd", "first", false);
    auto text = d.files.text(f);
    for (int i = 0; i < 1000; ++i) register_file(d, fmt::format("f{}.vhd", i), "x", false);
    EXPECT_EQ(*text, "first");
    EXPECT_EQ(d.files.path(f), "a.vhd");
}

}  // namespace
}  // namespace vexa::sema::testing
