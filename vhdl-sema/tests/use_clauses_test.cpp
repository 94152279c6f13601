// Context clauses, use clauses, selected names and closing names, through whole files.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/use_clauses.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// Checks which diagnostics the analysis of small VHDL sources produces for context items, closing
// names and the visibility of names. Most tests add sources to an AnalysisHarness, where a unit
// must come before the units that name it, and compare rendered() with the expected lines.
// Messages gather in the harness across files until they are cleared, so a test can check several
// files at once. Tables of cases build a new harness for each row, and the last test drives an
// Analyzer directly. A FileCase with no lines demands a silent analysis.
struct FileCase {
    const char* text;
    std::vector<std::string> lines;  // rendered diagnostics of the file "t.vhd"
};

// A new harness for each case keeps units of one case out of the libraries of the next. The
// prelude, when not null, is analysed first so that the case can refer to its units.
void run_cases(std::span<const FileCase> cases, const char* prelude = nullptr) {
    for (const FileCase& c : cases) {
        AnalysisHarness h;
        if (prelude) {
            h.add("pre.vhd", prelude);
            // rendered() covers the files added so far, so messages about the prelude would be
            // compared with the lines of the case. Its units stay in the library.
            h.clear_diagnostics();
        }
        h.add("t.vhd", c.text);
        expect_lines(h.rendered(), c.lines);
    }
}

TEST(UseClauses, ErrorsOfContextItems) {
    // One unit of each kind, so that a reference can find a unit of the wrong kind: `work.ent.all`
    // finds an entity, `context work.pkg` a package.
    const char* prelude =
        "entity ent is end;\n"
        "package pkg is end;\n"
        "context ctx is library ieee; end;\n";
    // Columns point at the name after the keyword: 5 after `use `, 9 after `context `. A missing
    // package is worded differently as a prefix (`work.missing_pkg.all`) and as the item itself
    // (`work.missing_pkg`). In the silent case `context work.ctx` must precede `use ieee.all`,
    // because ctx supplies the `library ieee` clause.
    const FileCase cases[] = {
        {"use work;\nentity e is end;",
         {"t.vhd:1:5: error[wrong-kind] a use clause needs a selected name, such as "
          "`ieee.std_logic_1164.all` [LRM 12.4]"}},
        {"use work.missing_pkg.all;\nentity e is end;",
         {"t.vhd:1:5: error[undeclared] `missing_pkg` is not declared in `work` [LRM 8.3]"}},
        {"use work.missing_pkg;\nentity e is end;",
         {"t.vhd:1:5: error[undeclared] `missing_pkg` is not in library `work` (help: check the "
          "spelling, or analyze the file that declares `missing_pkg` into library `work` first) "
          "[LRM 12.4]"}},
        {"use work.pkg.missing_item;\nentity e is end;",
         {"t.vhd:1:5: error[undeclared] `missing_item` is not declared in this package [LRM "
          "12.4]"}},
        {"use work.ent.all;\nentity e is end;",
         {"t.vhd:1:5: error[wrong-kind] a use clause must name a library or a package [LRM "
          "12.4]"}},
        {"context work.pkg;\nentity e is end;",
         {"t.vhd:1:9: error[wrong-kind] a context reference must name a context declaration "
          "[LRM 13.4]"}},
        {"use work.pkg.all;\nuse work.all;\ncontext work.ctx;\nuse ieee.all;\nentity e is end;",
         {}},
        {"use nolib.x.all;\nentity e is end;",
         {"t.vhd:1:5: error[undeclared] `nolib` is not declared (help: check the spelling, or "
          "add the library or use clause that declares it) [LRM 12.3]"}},
    };
    run_cases(cases, prelude);
}

TEST(UseClauses, EmptyLibraryHints) {
    const std::string uvvm = "has no design units yet: compile UVVM once from your copy with "
                             "`vexa lib compile uvvm FOLDER`, or analyze its sources before the "
                             "files that use it";
    const std::string osvvm = "has no design units yet: compile OSVVM once from your copy with "
                              "`vexa lib compile osvvm FOLDER`, or analyze its sources before "
                              "the files that use it";
    const std::string plain =
        "has no design units yet: analyze its sources into it first, before the files that use it";
    struct Case {
        const char* library;
        std::string help;
    };
    // The compile hint depends on the library name: `uvvm_util` gets one, but plain `uvvm` gets
    // the general help, as `lib` does.
    const Case cases[] = {{"uvvm_util", "library `uvvm_util` " + uvvm},
                          {"Bitvis_VIP_SBI", "library `bitvis_vip_sbi` " + uvvm},
                          {"osvvm", "library `osvvm` " + osvvm},
                          {"osvvm_common", "library `osvvm_common` " + osvvm},
                          {"uvvm", "library `uvvm` " + plain},
                          {"lib", "library `lib` " + plain}};
    for (const Case& c : cases) {
        AnalysisHarness h;
        std::string lower = c.library;
        // Messages show the library name in lower case however the source writes it. The cast is
        // needed because std::tolower is undefined for negative char values other than EOF.
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        h.add("t.vhd", fmt::format("library {0};\nuse {0}.p.all;\nentity e is end;", c.library));
        expect_lines(h.rendered(), {fmt::format("t.vhd:2:5: error[undeclared] `p` is not declared "
                                                "in `{}` (help: {}) [LRM 8.3]",
                                                lower, c.help)});
    }
}

TEST(UseClauses, WorkingLibraryHelpAndMissingUnitOfAFullLibrary) {
    // Both files share one harness on purpose. The library is still empty when the first use
    // clause is analysed; afterwards it holds entity `e`, so the second message has no help about
    // an empty library.
    AnalysisHarness h;
    // The third argument is the library analysed into, which `work` then stands for; the message
    // gives both names.
    h.add("t.vhd", "use work.p.all;\nentity e is end;", "mylib");
    h.add("u.vhd", "use work.q.all;\nentity f is end;", "mylib");
    expect_lines(h.rendered(),
                 {"t.vhd:1:5: error[undeclared] `p` is not declared in `work` (library `mylib`) "
                  "(help: library `mylib` has no design units yet: analyze its sources into it "
                  "first, before the files that use it) [LRM 8.3]",
                  "u.vhd:1:5: error[undeclared] `q` is not declared in `work` (library `mylib`) "
                  "[LRM 8.3]"});
}

TEST(UseClauses, ContextDeclarationsCarryTheirClauses) {
    AnalysisHarness h;
    h.add("c.vhd",
          "package p is end;\n"
          "context ctx is library other; use work.p.all; end;\n");
    // This file has no library clause, so `other` can be found only through ctx.
    h.add("t.vhd", "context work.ctx;\nuse other.all;\nentity e is end;");
    expect_lines(h.rendered(), {});
    // A context declaration analysed again replaces the old one.
    auto first = h.unit("work", "ctx");
    h.add("c2.vhd", "context ctx is end;");
    // The lookup must return the new unit; the next file then shows that the clauses of the old
    // one are gone too.
    EXPECT_NE(h.unit("work", "ctx"), first);
    h.add("t2.vhd", "context work.ctx;\nuse other.all;\nentity e is end;");
    expect_lines(h.rendered(), {"t2.vhd:2:5: error[undeclared] `other` is not declared (help: "
                                "`other` is a library: add `library other;` before the unit) "
                                "[LRM 13.2]"});
}

TEST(UseClauses, UnitsDoNotShareContextClauses) {
    AnalysisHarness h;
    h.add("p.vhd", "package p is end;");
    h.add("t.vhd", "library other;\nuse work.p.all;\nentity a is end;\nuse other.all;\n"
                   "entity b is end;");
    expect_lines(h.rendered(), {"t.vhd:4:5: error[undeclared] `other` is not declared (help: "
                                "`other` is a library: add `library other;` before the unit) "
                                "[LRM 13.2]"});
}

// The units of a file open in one region of the implicit clauses: a use clause of one unit
// holds for it and its secondary units only, in this file and in others.
TEST(UseClauses, OwnClausesOfUnitsSharingTheImplicitContext) {
    AnalysisHarness h;
    h.add("p.vhd", "package p is constant k : integer := 1; end;");
    h.add("t.vhd",
          "entity a is port (x : out integer); end;\n"
          "use work.p.all;\n"
          "entity b is port (x : out integer := k); end;\n"
          "entity c is port (x : out integer := k); end;\n"
          "architecture r of a is begin x <= k; end;\n"
          "architecture r of b is begin x <= k; end;\n");
    // The clause of b also reaches its architecture r2 in this second file, while r2 of a still
    // fails. Entity d has a use clause of its own, but that one does not bring in `k`.
    h.add("u.vhd",
          "architecture r2 of b is begin x <= k; end;\n"
          "architecture r2 of a is begin x <= k; end;\n"
          "library std;\nuse std.standard.all;\nentity d is port (x : out integer := k); end;\n");
    const std::string undeclared = " error[undeclared] `k` is not declared (help: check the "
                                   "spelling, or add the use clause that makes it visible) "
                                   "[LRM 12.3]";
    expect_lines(h.rendered(), {"t.vhd:4:38:" + undeclared, "t.vhd:5:35:" + undeclared,
                                "u.vhd:2:36:" + undeclared, "u.vhd:5:38:" + undeclared});
}

TEST(EndLabels, ClosingNames) {
    const FileCase cases[] = {
        {"entity e is end entity e;\narchitecture rtl of e is begin end architecture RTL;", {}},
        {"entity \\foo\\ is end entity \\Foo\\;",
         {"t.vhd:1:1: error[syntax] `end ... \\Foo\\` does not repeat the name `\\foo\\` (help: "
          "write `\\foo\\` after `end`, or nothing) [LRM 3.2.1]"}},
        {"entity e is end;\narchitecture a of e is begin\n"
         "  process begin\n    inner: loop wait; end loop outer;\n  end process main;\nend;",
         {"t.vhd:4:5: error[syntax] `end ... outer` does not repeat the name `inner` (help: "
          "write `inner` after `end`, or nothing) [LRM 3.2.1]",
          "t.vhd:3:3: error[syntax] `end ... main`: the statement has no label to repeat [LRM "
          "11.3]"}},
        {"package p is\n  type pt is record x : bit; end record point;\nend package q;",
         {"t.vhd:2:14: error[syntax] `end ... point` does not repeat the name `pt` (help: write "
          "`pt` after `end`, or nothing) [LRM 3.2.1]",
          "t.vhd:1:1: error[syntax] `end ... q` does not repeat the name `p` (help: write `p` "
          "after `end`, or nothing) [LRM 3.2.1]"}},
        {"package body p is\n  function \"+\"(a, b : bit) return bit is begin return a; end "
         "\"+\";\n  function \"-\"(a, b : bit) return bit is begin return a; end \"+\";\nend;",
         {"t.vhd:3:3: error[syntax] `end ... \"+\"` does not repeat the name `\"-\"` (help: write "
          "`\"-\"` after `end`, or nothing) [LRM 3.2.1]"}},
    };
    for (const FileCase& c : cases) {
        AnalysisHarness h;
        h.add("t.vhd", c.text);
        std::vector<std::string> syntax_lines;
        // Keeps just the messages about closing names, so other diagnostics of these sources
        // neither fail the test nor are checked by it.
        for (const std::string& l : h.rendered())
            if (l.find("error[syntax] `end") != std::string::npos) syntax_lines.push_back(l);
        expect_lines(syntax_lines, c.lines);
    }
}

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

TEST(Visibility, StandardNamesByVersion) {
    struct Case {
        VhdlVersion version;
        bool sees_integer_vector, sees_direction;
    };
    const Case cases[] = {{VhdlVersion::Vhdl1993, false, false},
                          {VhdlVersion::Vhdl2002, false, false},
                          {VhdlVersion::Vhdl2008, true, false},
                          {VhdlVersion::Vhdl2019, true, true}};
    for (const Case& c : cases) {
        // The harness stays at VHDL-2008 while each file is added with the version of its case,
        // which shows that the file's version decides what the standard package offers.
        AnalysisHarness h(VhdlVersion::Vhdl2008);
        h.add("g.vhd", "package g is\n  subtype a is integer_vector;\n  subtype b is direction;\nend;",
              "work", c.version);
        // Built in source order, as the comparison expects: 1993 gives two lines, 2008 only the
        // one for `direction`, and 2019 none.
        std::vector<std::string> want;
        // The pattern is a plain pointer and not a compile-time constant, so the calls below need
        // fmt::runtime.
        const char* undeclared = "error[undeclared] `{}` is not declared (help: check the spelling, "
                                 "or add the library or use clause that declares it) [LRM 12.3]";
        if (!c.sees_integer_vector)
            want.push_back("g.vhd:2:16: " + fmt::format(fmt::runtime(undeclared), "integer_vector"));
        if (!c.sees_direction)
            want.push_back("g.vhd:3:16: " + fmt::format(fmt::runtime(undeclared), "direction"));
        expect_lines(h.rendered(), want);
    }
}

TEST(UseClauses, ConflictOfTwoPackagesNamesTheFirst) {
    AnalysisHarness h;
    h.add("p.vhd", "package p1 is subtype c is integer; end;\npackage p2 is subtype c is bit; end;");
    // Both packages declare `c`, so the two use clauses cancel each other and the error appears
    // where `c` is used, not at the clauses.
    h.add("q.vhd", "use work.p1.all; use work.p2.all;\npackage q is\n  subtype t is c;\nend;");
    // The same clauses cause no message here: the package declares its own `c`, which takes
    // precedence over names from use clauses.
    h.add("r.vhd", "use work.p1.all; use work.p2.all;\npackage r is\n  subtype c is real;\n"
                   "  subtype t is c;\nend;");
    expect_lines(h.rendered(),
                 {"q.vhd:3:16: error[use-conflict] `c` is made visible by more than one use clause "
                  "(work.p1 and work.p2), so neither is visible (help: name the one you mean, such "
                  "as `work.p1.c`) [LRM 12.4]"});
}

TEST(UseClauses, NamingATypeMakesItsLiteralsVisibleFrom2008) {
    for (VhdlVersion v : {VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2008}) {
        AnalysisHarness h;
        // The use clause names the type alone, without `.all`, so `idle` and `run` are visible
        // only if they come along with it.
        h.add("s.vhd",
              "package pkg is type state_t is (idle, run); end;\n"
              "use work.pkg.state_t;\n"
              "package r is\n  subtype s is state_t range idle to run;\nend;",
              "work", v);
        if (v == VhdlVersion::Vhdl2008) {
            expect_lines(h.rendered(), {});
        } else {
            auto lines = h.rendered();
            ASSERT_EQ(lines.size(), 1u);  // the right bound is not analysed after the left fails
            EXPECT_NE(lines[0].find("`idle` is not declared"), std::string::npos);
        }
    }
}

TEST(Visibility, WorkNamesAUserDeclarationWhenThereIsOne) {
    AnalysisHarness h;
    h.add("w.vhd", "package p is\n  subtype work is integer;\n  subtype t is work;\nend;");
    expect_lines(h.rendered(), {});
}

TEST(DeclarativeItems, PlacementAndAttributeDeclarations) {
    // A redeclaration is reported at the second name. An incomplete type is reported at its own
    // name, although its lack of a full declaration is known only once the declarative part ends.
    const FileCase cases[] = {
        {"package p is\n  attribute cap : real;\n  attribute cap : real;\nend;",
         {"t.vhd:3:13: error[redeclaration] `cap` is already declared in this region (help: "
          "rename one of the two declarations) [LRM 12.3]"}},
        {"package p is\n  type ptr is access integer;\n  attribute a : ptr;\nend;",
         {"t.vhd:3:3: error[wrong-kind] an attribute cannot be of an access type, nor have a "
          "subelement of one (PTR) [LRM 6.7]"}},
        {"package p is\n  type t;\nend;",
         {"t.vhd:2:8: error[undeclared] incomplete type `t` has no full type declaration in this "
          "declarative part (help: declare `type t is ...` after it, in the same declarative "
          "part) [LRM 5.4.2]"}},
    };
    run_cases(cases);
}

TEST(DeclarativeItems, NestedPackagesNeed2008) {
    AnalysisHarness h;
    // The version passed here, not the default of the harness, makes the nested package misplaced.
    h.add("t.vhd", "entity e is end;\narchitecture a of e is\n  package q is end package;\nbegin\nend;",
          "work", VhdlVersion::Vhdl2002);
    expect_lines(h.rendered(), {"t.vhd:3:3: error[misplaced] before VHDL-2008 a package is "
                                "declared only as a library unit [LRM 4.7]"});
}

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

TEST(SelectedNames, DeepPrefixChainStopsAtTheDepthBudget) {
    // Set up by hand because the test needs access to the analyzer's depth budget.
    Design d = new_design(VhdlVersion::Vhdl2008);
    std::string text = "use work.x.x.x.x.x.x.all;";
    syntax::ParsedFile parsed = syntax::parse_design_file(text, VhdlVersion::Vhdl2008, {}, false);
    std::optional<NodeRef> use;
    // `use` keeps a pointer into parsed.tree, so `parsed` must outlive it.
    for (uint32_t i = 0; i < parsed.tree.nodes.size(); ++i)
        if (parsed.tree.nodes[i].kind == syntax::NodeKind::UseClause) use = NodeRef(&parsed.tree, i, text);
    ASSERT_TRUE(use);
    Analyzer a(d.db, nullptr, FileId(0), library_id(d.db, intern(d.db, "work")),
               VhdlVersion::Vhdl2008);
    // The name has seven nested prefixes, from `work` up to the last `x`, well above a limit of 3.
    a.depth_budget.limit = 3;
    add_region_items(a, *use);
    // Exactly one message: giving up at the limit must not add others, such as an undeclared `x`,
    // while the outer levels return.
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].second.message, kNestedTooDeeply);
    // Each level entered must be left again even on the early stop, or later names in the same
    // analyzer would start with less budget.
    EXPECT_EQ(a.depth_budget.depth, 0u);
}

}  // namespace
}  // namespace vexa::sema::testing
