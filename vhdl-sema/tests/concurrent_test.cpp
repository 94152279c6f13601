// Entities, architectures and concurrent statements, analysed from small files.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// One file's diagnostics against a table of rendered lines.
struct DiagCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // characters that googletest accepts.
    const char* name;
    const char* text;
    // The complete expected output in order; an empty list means the text must analyse without any
    // diagnostic.
    std::vector<std::string> want;
    // Rows that leave this out run as VHDL-2008. The value goes both to the harness and to the
    // file added to it.
    VhdlVersion version = VhdlVersion::Vhdl2008;
};

class ConcurrentDiagnostics : public ::testing::TestWithParam<DiagCase> {};

TEST_P(ConcurrentDiagnostics, Lines) {
    const DiagCase& c = GetParam();
    AnalysisHarness h(c.version);
    // The file name and library given here are the ones that the expected lines mention, as in
    // "t.vhd:1:21" and "library `work`".
    h.add("t.vhd", c.text, "work", c.version);
    expect_lines(h.rendered(), c.want);
}

// Positions count from 1 and point at the offending name or expression: in "architecture rtl of
// nowhere" the name starts at column 21, hence 1:21. Some rows come in pairs that mark a boundary:
// a generate bound of n - 1 is refused when n is a signal and accepted when n is a generic, which
// is globally static. Labels are compared without regard to case but printed as written, so a1 and
// A1 clash and the message says `A1`.
const DiagCase kDiagCases[] = {
    {"ArchitectureOfMissingEntity", "architecture rtl of nowhere is begin end;\n",
     {"t.vhd:1:21: error[undeclared] entity `nowhere` is not in library `work` (help: analyze "
      "the entity before its architecture) [LRM 13.5]"}},
    {"ArchitectureOfAPackage",
     "package p is end;\narchitecture rtl of p is begin end;\n",
     {"t.vhd:2:21: error[wrong-kind] `p` is not an entity [LRM 3.3.1]"}},
    {"InstanceOfASignal",
     "entity e is end;\narchitecture a of e is\n  signal some_signal : bit;\nbegin\n"
     "  u4 : some_signal;\nend;\n",
     {"t.vhd:5:8: error[wrong-kind] `some_signal` is not an entity or component [LRM 11.7]"}},
    {"ForGenerateOverReals",
     "entity e is end;\narchitecture a of e is\nbegin\n  g : for i in 0.0 to 1.0 generate\n"
     "  end generate;\nend;\n",
     {"t.vhd:4:16: error[type-mismatch] a generate parameter's range is discrete [LRM 11.8]"}},
    {"ForGenerateOverASignalBound",
     "entity e is end;\narchitecture a of e is\n  signal n : integer;\nbegin\n"
     "  g : for i in 0 to n - 1 generate\n  end generate;\nend;\n",
     {"t.vhd:5:16: error[wrong-kind] a generate range must be globally static: no signals, "
      "variables or impure functions [LRM 11.8]"}},
    {"ForGenerateOverAGeneric",
     "entity e is generic (n : integer := 2); end;\narchitecture a of e is\nbegin\n"
     "  g : for i in 0 to n - 1 generate\n  end generate;\nend;\n",
     {}},
    {"IfGenerateOnASignal",
     "entity e is end;\narchitecture a of e is\n  signal c : boolean;\nbegin\n"
     "  g : if c generate\n  end generate;\nend;\n",
     {"t.vhd:5:10: error[wrong-kind] a generate condition must be globally static: no signals, "
      "variables or impure functions [LRM 11.8]"}},
    {"RepeatedAlternativeLabelsCaseFolded",
     "entity e is end;\narchitecture a of e is\nbegin\n"
     "  g : if a1: true generate\n  elsif A1: false generate\n  end generate;\nend;\n",
     {"t.vhd:5:9: error[redeclaration] alternative label `A1` is used twice in this generate "
      "statement [LRM 11.8]"}},
    {"BranchDeclarationsDoNotConflict",
     "entity e is end;\narchitecture a of e is\nbegin\n"
     "  g : if true generate\n    type t is range 0 to 1;\n  begin\n  end;\n"
     "  else generate\n    type t is range 0 to 2;\n  begin\n  end;\n  end generate;\nend;\n",
     {}},
    {"RepeatedStatementLabel",
     "entity e is end;\narchitecture a of e is\nbegin\n"
     "  b : block begin end block;\n  b : block begin end block;\nend;\n",
     {"t.vhd:5:3: error[redeclaration] `b` is already declared in this region (help: "
      "rename one of the two declarations) [LRM 12.3]"}},
    {"GuardMustBeBoolean",
     "entity e is end;\narchitecture a of e is\nbegin\n"
     "  b : block (1) begin end block;\nend;\n",
     {"t.vhd:4:14: error[type-mismatch] expected a value of type BOOLEAN, found "
      "UNIVERSAL_INTEGER [LRM 9.1]"}},
};

// The generator names tests after the rows, so one row can be picked with a filter instead of by
// its index.
INSTANTIATE_TEST_SUITE_P(Table, ConcurrentDiagnostics, ::testing::ValuesIn(kDiagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The unit's statement part.
const ConcurrentPart* part_of(AnalysisHarness& h, std::string_view entity,
                              std::optional<std::string_view> arch = std::nullopt) {
    Db& db = h.db();
    auto lib = h.library("work");
    if (!lib) return nullptr;
    // Without an architecture name the entity's own statement part is returned, found through the
    // library. That route finds nothing for a unit that the library does not list.
    if (!arch) {
        auto e = h.unit("work", entity);
        return e ? statement_part(db, *e) : nullptr;
    }
    // Also after errors, when the library no longer lists the unit.
    Symbol name = intern_identifier(db, *arch);
    // Walks the declarations from newest to oldest, so after a second analysis the latest
    // architecture wins. The decrement sits in the condition because i is unsigned: with three
    // declarations the body sees 2, 1, 0 and the loop ends without wrapping round.
    for (uint32_t i = db.decls.size(); i-- > 0;) {
        const Decl& d = db.decls[DeclId(i)];
        const ArchitectureData* ad = d.get_if<ArchitectureData>();
        // The entity's name is compared too, because architectures of different entities may share
        // a name; many of these tests call theirs `a`.
        if (ad && d.name == name && db.decls[ad->entity].name == intern_identifier(db, entity))
            return statement_part(db, DeclId(i));
    }
    return nullptr;
}

TEST(Architectures, BothRecordedAndTheSecondIsLatest) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\narchitecture one of e is begin end;\n"
          "architecture two of e is begin end;\n");
    expect_lines(h.rendered(), {});
    Db& db = h.db();
    auto lib = *h.library("work");
    Symbol e = intern_identifier(db, "e");
    // A second architecture is added beside the first and does not replace it; the latest one is a
    // separate question, answered below by order of analysis.
    EXPECT_EQ(library_architectures(db, db.libraries[lib], e).size(), 2u);
    EXPECT_NE(part_of(h, "e", "one"), nullptr);
    EXPECT_NE(part_of(h, "e", "two"), nullptr);
    EXPECT_EQ(db.text(db.decls[*latest_architecture(db, db.libraries[lib], e)].name), "two");
}

TEST(Architectures, GenericEntitiesKeepTheirArchitecturesOnce) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity g is generic (type t); end;\narchitecture a of g is begin end;\n"
          "entity c is generic (n : integer := 1); end;\n");
    // Architecture a is analysed a second time and b is new, so the list kept for g has to replace
    // one entry and append another.
    h.add("u.vhd", "architecture a of g is begin end;\narchitecture b of g is begin end;\n");
    expect_lines(h.rendered(), {});
    Db& db = h.db();
    auto g = h.unit("work", "g");
    ASSERT_TRUE(g);
    // g is recorded here because it has a generic type. Entity c, whose generic is a plain
    // constant, must not be, as the last check shows.
    ASSERT_TRUE(db.generic_entities.count(*g));
    std::vector<std::string> names;
    for (const GenericEntityArchitecture& s : db.generic_entities.at(*g)->architectures)
        names.push_back(std::string(db.text(s.name)));
    // Three analyses leave two entries: the second a took the place of the first instead of being
    // listed again.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(db.generic_entities.count(*h.unit("work", "c")));
}

TEST(Architectures, SecondUnitDoesNotSeeTheFirstUnitsContext) {
    AnalysisHarness h;
    h.add("p.vhd", "package p is type t is range 0 to 3; end;\n");
    h.add("t.vhd",
          "use work.p.all;\npackage q is subtype s is t; end;\n"
          "package r is subtype s is t; end;\n");
    expect_lines(h.rendered(),
                 {"t.vhd:3:27: error[undeclared] `t` is not declared (help: check the spelling, "
                  "or add the library or use clause that declares it) [LRM 12.3]"});
}

TEST(Architectures, EntityContextAndDeclarationsAreVisible) {
    AnalysisHarness h;
    h.add("p.vhd", "package p is type t is range 0 to 3; end;\n");
    h.add("t.vhd",
          "use work.p.all;\nentity e is\n  type u is range 0 to 1;\nend;\n"
          "architecture a of e is\n  subtype s is t;\n  subtype v is u;\n  subtype w is e;\n"
          "begin end;\n");
    // The lines before it are part of the test: t comes from the entity's use clause and u from
    // its declarations, and both are seen in the architecture without a message. The entity's name
    // is visible as well, so using it as a type is the wrong kind and not undeclared.
    expect_lines(h.rendered(),
                 {"t.vhd:8:16: error[wrong-kind] `e` is not a type or subtype [LRM 6.3]"});
}

TEST(Generates, ShapesOfIfAndForGenerates) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\narchitecture a of e is\nbegin\n"
          "  g1 : for i in 0 to 3 generate\n  end generate;\n"
          "  g2 : if c1: false generate\n  elsif true generate\n  else c3: generate\n"
          "  end generate;\n"
          "  g3 : if true generate\n  else generate\n  end generate;\nend;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = part_of(h, "e", "a");
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->statements.size(), 3u);
    const ForGenerate* g1 = part->statements[0].get_if<ForGenerate>();
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->label, "g1");
    EXPECT_EQ(h.db().decls[g1->parameter].kind(), DeclKind::LoopParameter);
    const IfGenerate* g2 = part->statements[1].get_if<IfGenerate>();
    ASSERT_NE(g2, nullptr);
    // `if` and `elsif` count as alternatives, two here, while the `else` branch is kept apart in
    // `otherwise`.
    EXPECT_EQ(g2->alternatives.size(), 2u);
    EXPECT_TRUE(g2->otherwise.has_value());
    using L = std::vector<std::optional<std::string>>;
    // The labels do cover the else branch: two alternatives and an else give three entries, with
    // an empty one for the branch that has no label. The index of a label therefore matches the
    // alternative, and the last entry belongs to `otherwise`.
    EXPECT_EQ(g2->alternative_labels, (L{"c1", std::nullopt, "c3"}));
    const IfGenerate* g3 = part->statements[2].get_if<IfGenerate>();
    ASSERT_NE(g3, nullptr);
    EXPECT_EQ(g3->alternatives.size(), 1u);
    // Unlabelled branches still take their places, so one alternative and an else give two empty
    // entries and not an empty list.
    EXPECT_EQ(g3->alternative_labels, (L{std::nullopt, std::nullopt}));
}

TEST(Generates, SignalBoundStillGivesAForGenerate) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\narchitecture a of e is\n  signal n : integer;\nbegin\n"
          "  g : for i in 0 to n generate\n  end generate;\nend;\n");
    // The signal bound is reported once, and the statement is still recorded, so what follows can
    // rely on the generate being there.
    EXPECT_EQ(h.rendered().size(), 1u);
    // The architecture is named so that part_of searches the declarations; after an error the
    // library may not list the unit.
    const ConcurrentPart* part = part_of(h, "e", "a");
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->statements.size(), 1u);
    EXPECT_NE(part->statements[0].get_if<ForGenerate>(), nullptr);
}

TEST(Generates, CaseGenerateAlternatives) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is generic (sel : integer := 0); end;\narchitecture a of e is\nbegin\n"
          "  g : case sel generate\n    when z: 0 => \n    when others =>\n  end generate;\n"
          "  h : case sel generate\n    when nosuch => \n  end generate;\nend;\n");
    expect_lines(h.rendered(), {"t.vhd:9:10: error[undeclared] `nosuch` is not declared (help: "
                                "check the spelling, or add the use clause that makes it "
                                "visible) [LRM 12.3]"});
    const ConcurrentPart* part = part_of(h, "e", "a");
    ASSERT_NE(part, nullptr);
    // The generate h is dropped because its one choice could not be resolved, and g before it is
    // unaffected. This differs from a for generate with a signal bound, which is kept.
    ASSERT_EQ(part->statements.size(), 1u);
    const CaseGenerate* g = part->statements[0].get_if<CaseGenerate>();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->alternatives.size(), 2u);
    EXPECT_EQ(g->alternatives[0].choices.size(), 1u);
    // `others` is stored as a choice of its own kind in an ordinary alternative, not in a separate
    // field like the else of an if generate.
    EXPECT_EQ(g->alternatives[1].choices.at(0).kind, ChoiceKind::Others);
    using L = std::vector<std::optional<std::string>>;
    EXPECT_EQ(g->alternative_labels, (L{"z", std::nullopt}));
}

TEST(Blocks, GuardSignalIsDeclaredInTheBlock) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\narchitecture a of e is\nbegin\n"
          "  b1 : block (true) begin end block;\n  b2 : block begin end block;\nend;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = part_of(h, "e", "a");
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->statements.size(), 2u);
    const ConcBlock* b1 = part->statements[0].get_if<ConcBlock>();
    ASSERT_NE(b1, nullptr);
    ASSERT_TRUE(b1->guard.has_value());
    const Decl& guard = h.db().decls[b1->guard->signal];
    // The source never writes this name: a block with a guard condition declares the signal
    // implicitly, and it is found under "guard" like any other.
    EXPECT_EQ(h.db().text(guard.name), "guard");
    // The set marks the signal as implicit, which its name alone could not do, since a design may
    // declare its own signal called guard.
    EXPECT_TRUE(h.db().implicit_guard_signals.count(b1->guard->signal));
    EXPECT_FALSE(b1->header);
    const ConcBlock* b2 = part->statements[1].get_if<ConcBlock>();
    ASSERT_NE(b2, nullptr);
    // A block without a condition gets no guard, so the implicit signal depends on the
    // parenthesised expression.
    EXPECT_FALSE(b2->guard.has_value());
    // The label names the block's region.
    Db& db = h.db();
    // b1 and b2 account for two entries; the bound is a minimum, so other labelled regions may be
    // added without breaking the test.
    EXPECT_EQ(db.label_regions.size() >= 2, true);
}

}  // namespace
}  // namespace vexa::sema::testing
