// Aliases, signatures and protected types, through the analysis harness.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/tests/decl_lines.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;
using testing::DeclCase;

// Runs small VHDL sources through the analyser and checks what it makes of aliases, signatures and
// protected types. Two tables pair a source and a language version with the diagnostic lines
// expected from it, and check_decl_case judges each row. The other tests build an AnalysisHarness
// themselves, because they look past the diagnostics into the Db: they add a source, then walk the
// declarations of a package's region or read the protected instances recorded for the design.
class Aliases : public ::testing::TestWithParam<DeclCase> {};
TEST_P(Aliases, Lines) { testing::check_decl_case(GetParam()); }

// An expected line gives line, column, rule and message, with positions counted in the VHDL text.
// Rows mix accepted and refused forms, and silence about the accepted ones is part of the check.
// In the fourth row c views a 0 to 3 vector as 1 to 4 and draws no line, as both have four
// elements, while scalar alias b changes 0 to 7 into 0 to 3 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, Aliases,
    ::testing::Values(
        DeclCase{"package p is\n  type m is array (0 to 1, 0 to 1) of bit;\n  signal s : m;\n  "
                 "alias a is s;\n  alias b : bit is s(0, 1);\nend package;",
                 VhdlVersion::Vhdl2002,
                 {"4:3: wrong-kind: before VHDL-2008 an alias cannot denote a multidimensional "
                  "array"}},
        DeclCase{"package p is\n  type m is array (0 to 1, 0 to 1) of bit;\n  signal s : m;\n  "
                 "alias a is s;\nend package;",
                 VhdlVersion::Vhdl2008, {}},
        DeclCase{"package p is\n  procedure q;\nend package;\npackage body p is\n  procedure q "
                 "is\n    variable i : integer := 0;\n    constant k : integer := 1;\n    "
                 "variable v : bit_vector(0 to 3);\n    alias a is v(i);\n    alias b is "
                 "v(k);\n  begin\n  end procedure;\nend package body;",
                 VhdlVersion::Vhdl2008,
                 {"9:5: wrong-kind: the name an alias stands for must be static: its indexes and "
                  "bounds cannot read variables or signals"}},
        DeclCase{"package p is\n  signal s : integer range 0 to 7;\n  signal t : bit_vector(0 to "
                 "3);\n  alias a : bit is s;\n  alias b : integer range 0 to 3 is s;\n  alias c "
                 ": bit_vector(1 to 4) is t;\n  alias d : bit is bit;\nend package;",
                 VhdlVersion::Vhdl2008,
                 {"4:3: type-mismatch: the alias's subtype BIT is not of the object's type "
                  "INTEGER",
                  "5:3: range: the subtype of an alias of a scalar object must have the object's "
                  "bounds",
                  "7:3: wrong-kind: `bit` is not an object: an alias of it has no subtype "
                  "indication (help: remove the `: subtype` part)"}},
        DeclCase{"entity g is end entity;\narchitecture a of g is\nbegin\n  gen: for i in 0 "
                 "to 3 generate\n    alias ai is i;\n  begin\n  end generate;\nend "
                 "architecture;",
                 VhdlVersion::Vhdl2008,
                 {"5:17: wrong-kind: an alias cannot denote a label, a loop parameter or a "
                  "generate parameter"}},
        DeclCase{"package p is\n  function f(x : integer) return integer;\n  alias g is f "
                 "[bit return integer];\nend package;",
                 VhdlVersion::Vhdl2008,
                 {"3:14: no-match: no subprogram matches the signature in `f [bit return "
                  "integer]`"}}));

// An alias of an enumeration type brings its literals and operations under their own names.
TEST(AliasOfType, DeclaresLiteralsAndOperations) {
    testing::AnalysisHarness h;
    // Package q has no use clause for p, so green, red and the = in k = red are found only through
    // what alias c declares in q.
    h.add("d.vhd",
          "package p is\n  type color is (red, green);\nend package;\npackage q is\n  alias c is "
          "work.p.color;\n  constant k : c := green;\n  constant b : boolean := k = red;\nend "
          "package;");
    testing::expect_lines(testing::decl_lines(h, "d.vhd"), {});
    auto q = h.unit("work", "q");
    ASSERT_TRUE(q);
    const Db& db = h.db();
    RegionId region = db.decls[*q].as<PackageData>().region;
    // Only Alias declarations are collected, in region order, so constants k and b stay out and
    // the type alias precedes the names it brings.
    std::vector<std::string> names;
    for (DeclId d : db.regions[region].decls)
        if (db.decls[d].kind() == DeclKind::Alias) names.emplace_back(db.text(db.decls[d].name));
    // Five is the least that satisfies the checks below: c, two literals and two operators. It
    // also keeps the indexed reads within the vector.
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(names[0], "c");
    EXPECT_EQ(names[1], "red");
    EXPECT_EQ(names[2], "green");
    // An operator's name is stored with its quotation marks, so they belong to the text searched
    // for. The order among operators is left open.
    EXPECT_NE(std::find(names.begin(), names.end(), "\"=\""), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "\"<\""), names.end());
}

// A signature picks the explicit operation over the predefined one of the same profile.
TEST(Signatures, PreferExplicitOverPredefined) {
    testing::AnalysisHarness h;
    // The integer type t already has a predefined + with the profile (t, t return t), so the
    // signature alone fits two subprograms. The literal true counts as a function without
    // parameters, hence a signature with only a return type.
    h.add("d.vhd",
          "package p is\n  type t is range 0 to 9;\n  function \"+\"(l, r : t) return t;\n  "
          "alias plus is \"+\" [t, t return t];\n  alias lit is true [return boolean];\nend "
          "package;");
    testing::expect_lines(testing::decl_lines(h, "d.vhd"), {});
    const Db& db = h.db();
    RegionId region = db.decls[*h.unit("work", "p")].as<PackageData>().region;
    for (DeclId d : db.regions[region].decls) {
        std::string_view name = db.text(db.decls[d].name);
        if (name == "plus") {
            DeclId target = resolve_aliases(db, d);
            EXPECT_FALSE(db.decls[target].as<SubprogramData>().is_predefined());
        } else if (name == "lit") {
            EXPECT_EQ(db.decls[resolve_aliases(db, d)].kind(), DeclKind::EnumerationLiteral);
        }
    }
}

// Tests of this fixture run under the suite name Table/ProtectedTypes, so the plain TEST further
// down can reuse the name without mixing fixtures.
class ProtectedTypes : public ::testing::TestWithParam<DeclCase> {};
TEST_P(ProtectedTypes, Lines) { testing::check_decl_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, ProtectedTypes,
    ::testing::Values(
        DeclCase{"package p is\nend package;\npackage body p is\n  type t is protected body\n  "
                 "end protected body;\nend package body;",
                 VhdlVersion::Vhdl2008,
                 {"4:13: undeclared: there is no protected type `t` without a body to complete "
                  "(help: declare `type ... is protected` before its body)"}},
        DeclCase{"package p is\n  type t is protected\n  end protected;\nend package;\npackage "
                 "body p is\n  type t is protected body\n  end protected body;\n  type t is "
                 "protected body\n  end protected body;\nend package body;",
                 VhdlVersion::Vhdl2008,
                 {"8:13: undeclared: there is no protected type `t` without a body to complete "
                  "(help: declare `type ... is protected` before its body)"}},
        DeclCase{"package p is\n  type t is protected\n  end protected;\n  shared variable v : "
                 "t;\nend package;\npackage body p is\n  type t is protected body\n  end "
                 "protected body;\n  shared variable w : t;\nend package body;",
                 VhdlVersion::Vhdl2008,
                 {"4:3: protected-before-body: an object of protected type T is created before "
                  "the type's body is elaborated (help: declare it in the package body, after "
                  "the protected type body; or run with --compat, which accepts it and "
                  "simulates it as written)"}},
        DeclCase{"package p is\n  type t is protected\n    procedure q;\n  end protected;\nend "
                 "package;\npackage body p is\n  type t is protected body\n    variable x : t;\n  "
                 "  procedure q is\n    begin\n    end procedure;\n  end protected body;\nend "
                 "package body;",
                 VhdlVersion::Vhdl2008,
                 {"8:5: wrong-kind: a protected type body cannot declare a variable of its own "
                  "type"}},
        // A protected type completes an incomplete type (as the reflection package does).
        DeclCase{"package p is\n  type t;\n  type a is access t;\n  type t is protected\n    "
                 "impure function get return a;\n  end protected;\nend package;",
                 VhdlVersion::Vhdl2019, {}},
        // A generic protected type, instantiated twice, then with an actual that breaks it.
        DeclCase{"package p is\n  type cnt is protected\n    generic (n : integer := 1);\n    "
                 "constant c : natural := n;\n  end protected;\nend package;\npackage body p "
                 "is\n  type cnt is protected body\n  end protected body;\n  shared variable a "
                 ": cnt generic map (n => 2);\n  shared variable b : cnt generic map (n => 3);\n "
                 " shared variable e : cnt generic map (n => -1);\nend package body;",
                 VhdlVersion::Vhdl2019,
                 {"12:3: instance: instantiating `cnt` failed: the value is outside NATURAL's "
                  "range"}}));

// Two instances of one generic protected type are two distinct types from the same origin.
TEST(ProtectedTypes, TwoInstancesAreDistinctTypes) {
    testing::AnalysisHarness h(VhdlVersion::Vhdl2019);
    // Variable a asks for its instance before the body of cnt has been read. Variable b asks after
    // it and, having no generic map, takes the default n = 1. Both orders must end with a body.
    h.add("d.vhd",
          "package p is\n  type cnt is protected\n    generic (n : integer := 1);\n    "
          "procedure inc;\n  end protected;\n  shared variable a : cnt generic map (n => 2);\nend "
          "package;\npackage body p is\n  type cnt is protected body\n    procedure inc is\n    "
          "begin\n    end procedure;\n  end protected body;\n  shared variable b : cnt;\nend "
          "package body;",
          "work", VhdlVersion::Vhdl2019);
    const Db& db = h.db();
    // One entry belongs to a and one to b; the generic type cnt adds none of its own.
    EXPECT_EQ(db.protected_instance_origins.size(), 2u);
    std::vector<TypeId> instances;
    for (const auto& [type, origin] : db.protected_instance_origins) {
        instances.push_back(type);
        // Both have a body: the one made before the generic body received it later.
        EXPECT_TRUE(db.types[type].as<ProtectedDef>().body.has_value());
    }
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_NE(instances[0], instances[1]);
    // Once the whole file is analysed, no instance may still be waiting for its body.
    EXPECT_TRUE(db.pending_protected_instances.empty());
}

}  // namespace
}  // namespace vexa::sema
