// The hidden objects of labelled PSL directives in statement parts.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// Each declaration of an architecture's part as "name class type init".
std::vector<std::string> declarations(AnalysisHarness& h, std::string_view arch) {
    Db& db = h.db();
    const DesignLibrary& work = db.libraries[*h.library("work")];
    // The entity name is fixed, so a source passed to this helper has to call its entity `e`; only
    // the architecture's name varies.
    auto found = library_architecture(db, work, intern(db, "e"), intern(db, arch));
    std::vector<std::string> out;
    // A missing architecture gives the same empty list as one without declarations, so a test that
    // expects lines fails on the comparison and not on a null access.
    if (!found) return out;
    const ConcurrentPart* part = statement_part(db, *found);
    if (!part) return out;
    for (DeclId d : part->declarations) {
        const Decl& decl = db.decls[d];
        // Each declaration is read as an object, so the sources keep to a signal in the
        // declarative part.
        const ObjectData& o = decl.as<ObjectData>();
        std::string init = "-";
        if (o.default_value) {
            // The default has to be a literal expression. An enumeration literal prints its
            // position, so boolean true becomes 1 and false 0; other literals print their integer
            // value.
            LiteralValue v = db.exprs.literal(*o.default_value);
            init = v.kind == LiteralKind::Enum ? std::to_string(v.position) : std::to_string(v.integer);
        }
        // The class is printed as its enumerator's number, so reordering ObjectClass changes the
        // expected lines: the signal `s` prints 1.
        out.push_back(fmt::format("{} {} {} {}", db.text(decl.name), static_cast<int>(o.cls),
                                  db.text(db.types[o.type].name), init));
    }
    return out;
}

TEST(PslObjects, LabelledDirectivesGetHiddenObjects) {
    struct Case {
        const char* statements;
        std::vector<std::string> decls;
        size_t diagnostics;
    };
    // An assert directive's `'signal` object starts at true and a cover directive's at false,
    // while both integer objects start at -1. Unlabelled directives add nothing, and `C1` shows
    // that names come back in lower case.
    const Case cases[] = {
        {"a1 : assert always s;",
         {"s 1 bit -", "a1'signal 1 boolean 1", "a1'signal now 3 integer -1",
          "a1'event 3 integer -1"},
         0},
        {"C1 : cover {s};",
         {"s 1 bit -", "c1'signal 1 boolean 0", "c1'signal now 3 integer -1",
          "c1'event 3 integer -1"},
         0},
        {"assert always s; assert s = '1';", {"s 1 bit -"}, 0},
        // A declared property asserted like a condition is a directive.
        {"property p is always s; a2 : assert p report \"x\";",
         {"s 1 bit -", "a2'signal 1 boolean 1", "a2'signal now 3 integer -1",
          "a2'event 3 integer -1"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        AnalysisHarness h;
        h.add("t.vhd", fmt::format("entity e is end;\narchitecture a of e is signal s : bit; "
                                   "begin {} end;",
                                   c.statements));
        EXPECT_EQ(h.rendered().size(), c.diagnostics) << fmt::format("{}", fmt::join(h.rendered(), "\n"));
        expect_lines(declarations(h, "a"), c.decls);
    }
}

TEST(PslObjects, MapsLinkTheLabelToItsObjects) {
    AnalysisHarness h;
    h.add("t.vhd", "entity e is end;\narchitecture a of e is signal s : bit; begin "
                   "a1 : assert always s; end;");
    Db& db = h.db();
    // These sizes are asserted because the lookups below dereference entries without testing for
    // the end of a map.
    ASSERT_EQ(db.psl_signal_objects.size(), 1u);
    ASSERT_EQ(db.psl_signal_now_objects.size(), 1u);
    ASSERT_EQ(db.psl_event_objects.size(), 1u);
    auto [label, status] = *db.psl_signal_objects.begin();
    EXPECT_EQ(db.text(db.decls[label].name), "a1");
    EXPECT_EQ(db.decls[label].kind(), DeclKind::Label);
    // The maps are chained: the label leads to its status object, and that object, not the label,
    // is the key for `'signal now`. The event map is keyed by the label directly.
    EXPECT_EQ(db.text(db.decls[db.psl_signal_now_objects.find(status)->second].name), "a1'signal now");
    EXPECT_EQ(db.text(db.decls[db.psl_event_objects.find(label)->second].name), "a1'event");
}

// A label declared twice is reported once, and only its first directive gets objects.
TEST(PslObjects, RepeatedLabel) {
    AnalysisHarness h;
    h.add("t.vhd", "entity e is end;\narchitecture a of e is signal s : bit; begin "
                   "a1 : assert always s; a1 : assume always s; end;");
    EXPECT_EQ(h.rendered().size(), 1u) << fmt::format("{}", fmt::join(h.rendered(), "\n"));
    EXPECT_EQ(h.db().psl_signal_objects.size(), 1u);
    EXPECT_EQ(h.db().psl_event_objects.size(), 1u);
}

}  // namespace
}  // namespace vexa::sema::testing
