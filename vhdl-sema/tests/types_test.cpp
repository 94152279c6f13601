/*
 * Runs whole VHDL texts through the analyser and checks what comes out. One part compares
 * diagnostics, with line and column, for type declarations that break a rule or depend on the
 * language version; another looks up the resulting types in the database and checks their shape,
 * such as which declarations become a subtype of a separate base. Two further tests cover the
 * record type made for ranges and the version needed for package generics. Each test builds its
 * own harness or probe, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "vhdl-sema/analyze/types.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/tests/expr_probe.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;

// One row of the table: declarations to be put inside a package, the language version to analyse
// them under and the diagnostics expected. An empty list means that the declarations must be
// accepted without a message.
struct TypeCase {
    const char* declarations;
    VhdlVersion version;
    std::vector<std::string> lines;  // diagnostics, with "p.vhd:" and the level left out
};

// The diagnostics of declarations in package p, as "line:col: rule: message".
std::vector<std::string> type_lines(const char* declarations, VhdlVersion version) {
    testing::AnalysisHarness h(version);
    h.add("p.vhd", fmt::format("package p is\n{}\nend package;\n", declarations));
    std::vector<std::string> out;
    for (size_t i = 0; i < h.design().diagnostics.size(); ++i) {
        const auto& r = h.design().diagnostics[i];
        if (r.file.value < 2) continue;  // STANDARD
        // The start of the span becomes a line and column here. Its end is not compared, so a span
        // that is too long would go unnoticed.
        auto lc = line_col(h.design(), r.file, r.diagnostic.span.start);
        out.push_back(fmt::format("{}:{}: {}: {}", lc.line, lc.column,
                                  syntax::rule_info(r.diagnostic.rule).name, r.diagnostic.message));
    }
    return out;
}

class TypeDiagnostics : public ::testing::TestWithParam<TypeCase> {};

// A row may expect several messages. The incomplete type `cell` has two: one where the record
// names it too early, and one at its first declaration, because the rejected record does not
// complete it.
TEST_P(TypeDiagnostics, Lines) {
    const TypeCase& c = GetParam();
    testing::expect_lines(type_lines(c.declarations, c.version), c.lines);
}

// Columns count from 1: in `type t is range 1.0 to 10;` the range starts at 17. Some texts appear
// under two versions to pin where a rule changes, such as an array of BIT_VECTOR, refused in
// VHDL-2002 and accepted in VHDL-2008. The unit row overflows because 10^10 times 10^12 is 10^22,
// and a signed 64-bit value ends near 9.2 * 10^18.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeDiagnostics,
    ::testing::Values(
        TypeCase{"type e is (a, b, A);", VhdlVersion::Vhdl2008,
                 {"2:11: redeclaration: enumeration literal A appears twice in the type"}},
        TypeCase{"type e is ('a', 'A', \\X\\, \\x\\);", VhdlVersion::Vhdl2008, {}},
        TypeCase{"type t is range 1.0 to 10;", VhdlVersion::Vhdl2008,
                 {"2:17: type-mismatch: the bounds of an integer or floating-point type "
                  "definition are both integer or both real"}},
        TypeCase{"type t is range 0 to 1.0E6 units u; end units;", VhdlVersion::Vhdl2008,
                 {"2:17: type-mismatch: the range of a physical type must be an integer range"}},
        TypeCase{"type t is range 0 to 10 units a; b = 1000000000000 a; c = 10000000000 b; "
                 "end units;",
                 VhdlVersion::Vhdl2008,
                 {"2:55: range: unit `c` is 10000000000 times 1000000000000 base units, more "
                  "than 64 bits hold"}},
        TypeCase{"type t is range 0 to 10 units a; b = 2.5 a; end units;", VhdlVersion::Vhdl2008,
                 {"2:38: type-mismatch: a secondary unit is an integer literal times an earlier "
                  "unit"}},
        TypeCase{"type t is range 0 to 10 units a; b = 10 c; end units;", VhdlVersion::Vhdl2008,
                 {"2:38: undeclared: unit `c` is not declared earlier in this type"}},
        TypeCase{"type a is array (natural range <>, 0 to 3) of bit;", VhdlVersion::Vhdl2008,
                 {"2:17: syntax: index subtype definitions (`t range <>`) and index constraints "
                  "are not mixed in one index list"}},
        TypeCase{"type a is array (1.0 to 2.0) of bit;", VhdlVersion::Vhdl2008,
                 {"2:17: wrong-kind: an array's index is of a discrete type, and REAL is not one"}},
        TypeCase{"type a is array (0 to 3) of bit_vector;", VhdlVersion::Vhdl2002,
                 {"2:11: wrong-kind: before VHDL-2008 an array's element subtype is constrained, "
                  "and BIT_VECTOR is not"}},
        TypeCase{"type a is array (0 to 3) of bit_vector;", VhdlVersion::Vhdl2008, {}},
        TypeCase{"type f is file of integer; type a is array (0 to 3) of f;",
                 VhdlVersion::Vhdl2008,
                 {"2:38: wrong-kind: before VHDL-2019 an array's elements are not of file or "
                  "protected types"}},
        TypeCase{"type r is record end record;", VhdlVersion::Vhdl2008,
                 {"2:11: syntax: before VHDL-2019 a record has at least one element"}},
        TypeCase{"type r is record end record;", VhdlVersion::Vhdl2019, {}},
        TypeCase{"type r is record a, A : bit; end record;", VhdlVersion::Vhdl2008,
                 {"2:18: redeclaration: the record has element `a` already"}},
        TypeCase{"type r is record a : bit_vector; end record;", VhdlVersion::Vhdl1993,
                 {"2:18: wrong-kind: before VHDL-2008 a record element's subtype is constrained, "
                  "and BIT_VECTOR is not"}},
        TypeCase{"type f is file of integer; type r is record a : f; b : integer; end record;",
                 VhdlVersion::Vhdl2019,
                 {"2:28: wrong-kind: type `r` mixes elements of file types with others: all its "
                  "elements must then be of file types"}},
        TypeCase{"type f is file of integer; type r is record a : f; end record;",
                 VhdlVersion::Vhdl2008,
                 {"2:45: wrong-kind: before VHDL-2019 type `r` cannot have elements of file or "
                  "protected types (F)"}},
        TypeCase{"type p is access integer; type f is file of p;", VhdlVersion::Vhdl2008,
                 {"2:37: wrong-kind: a file type cannot hold an access type, or a subelement of "
                  "one (P)"}},
        TypeCase{"type m is array (natural range <>, natural range <>) of bit; type f is file "
                 "of m;",
                 VhdlVersion::Vhdl2008,
                 {"2:72: wrong-kind: a file type cannot hold an array of more than one dimension "
                  "(M)"}},
        TypeCase{"type f is file of integer_vector;", VhdlVersion::Vhdl2008, {}},
        TypeCase{"type f is file of integer; type p is access f;", VhdlVersion::Vhdl2008,
                 {"2:45: wrong-kind: before VHDL-2019 an access type does not designate a file "
                  "type"}},
        TypeCase{"type f is file of integer; type p is access f;", VhdlVersion::Vhdl2019, {}},
        TypeCase{"type cell; type cell is record c : cell; end record;", VhdlVersion::Vhdl2008,
                 {"2:36: wrong-kind: `cell` is an incomplete type: before its full declaration "
                  "only an access type can name it",
                  "2:6: undeclared: incomplete type `cell` has no full type declaration in this "
                  "declarative part"}},
        TypeCase{"subtype s is bit_vector'index(2);", VhdlVersion::Vhdl2019,
                 {"2:14: wrong-kind: `BIT_VECTOR` has no index 2"}},
        TypeCase{"subtype s is bit_vector'index(0);", VhdlVersion::Vhdl2019,
                 {"2:31: range: the dimension of `'index` counts from 1, not 0"}},
        TypeCase{"subtype s is bit_vector'index(true);", VhdlVersion::Vhdl2019,
                 {"2:31: wrong-kind: the dimension of `'index` is a static integer expression"}},
        TypeCase{"subtype s is integer'element;", VhdlVersion::Vhdl2019,
                 {"2:14: wrong-kind: `INTEGER` is not an array type, so it has no `'element`"}},
        TypeCase{"subtype s is integer range 0 to 300; subtype t is s range 0 to 301;",
                 VhdlVersion::Vhdl2008,
                 {"2:59: range: the range is not within S's range"}},
        // A bound that overflows is reported as such, not as a bound that is not static.
        TypeCase{"type t is range 0 to 2**64 + 5;", VhdlVersion::Vhdl2008,
                 {"2:22: range: `2**64` overflows: its value does not fit in 64 bits"}},
        TypeCase{"subtype s is bit_vector(0 to 2**64);", VhdlVersion::Vhdl2008,
                 {"2:30: range: `2**64` overflows: its value does not fit in 64 bits"}}));

// Each constant of a long chain takes its value from the one before in one step, also past the
// depth that evaluating the chain as one expression would reach.
TEST(TypeShapes, ConstantChainsLongerThanTheDepthBudgetStayStatic) {
    // Long enough that working out the last constant by going back through the initial values to
    // c0 would nest about 12,000 deep. With each value kept once it is known, a constant needs
    // just the one before it.
    const int n = 12'000;
    std::string text = "package p is\n  constant c0 : integer := 1;\n";
    // c0 is 1 and each step adds 1, so the constant numbered i is i + 1: c1 is 2 and c12000 is
    // 12001.
    for (int i = 1; i <= n; ++i)
        text += fmt::format("  constant c{} : integer := c{} + 1;\n", i, i - 1);
    // The end of the chain is used as a type's bound, which has to be static, so a value lost on
    // the way would show up as a diagnostic. `t'high` then carries the bound into a constant that
    // the test can look up.
    text += fmt::format("  type t is range 0 to c{};\n  constant top : t := t'high;\nend package;\n", n);
    testing::AnalysisHarness h(VhdlVersion::Vhdl2008);
    EXPECT_TRUE(h.add("p.vhd", text));
    testing::expect_lines(h.rendered(), {});
    auto p = h.unit("work", "p");
    ASSERT_TRUE(p);
    const Db& db = h.db();
    RegionId region = db.decls[*p].as<PackageData>().region;
    auto top = db.regions[region].lookup(intern_identifier(h.db(), "top"));
    // A fatal check, because top[0] is read next.
    ASSERT_EQ(top.size(), 1u);
    StaticValue v = eval_static(db, *db.decls[top[0]].as<ObjectData>().default_value);
    ASSERT_TRUE(v.is_int());
    EXPECT_EQ(v.as_int(), n + 1);
}

TEST(TypeShapes, DescendingRangeHasAnAnonymousBase) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008,
                             "type t is range 10 downto 1; type u is range 1 to 10;");
    Db& db = probe.db();
    RegionId p = probe.package_region();
    TypeId t = *testing::ExprProbe::find_type(db, p, "t");
    // t itself is a subtype, and the integer type proper is its parent, which has no name. The
    // parent holds the bounds by size, low 1 and high 10, while the `downto` survives in the
    // subtype's range constraint.
    const SubtypeDef& sub = db.types[t].as<SubtypeDef>();
    EXPECT_EQ(db.types[sub.parent].name, empty_symbol(db));
    EXPECT_EQ(db.types[sub.parent].as<IntegerDef>().low, 1);
    EXPECT_EQ(db.types[sub.parent].as<IntegerDef>().high, 10);
    ASSERT_EQ(sub.constraint.kind, ConstraintKind::Range);
    EXPECT_TRUE(db.exprs[sub.constraint.range].descending());
    TypeId u = *testing::ExprProbe::find_type(db, p, "u");
    // The ascending range needs no such split: u is the integer type itself, with no subtype in
    // between.
    EXPECT_EQ(db.types[u].kind(), TypeKind::Integer);
}

TEST(TypeShapes, IncompleteTypeCompletedByARecordKeepsItsTypeId) {
    // The usual declaration of a linked list. cell_ptr is analysed while `cell` is still
    // incomplete, so it can store no other id than the one `cell` has at that point.
    testing::ExprProbe probe(VhdlVersion::Vhdl2008,
                             "type cell;\n"
                             "type cell_ptr is access cell;\n"
                             "type cell is record next_cell : cell_ptr; v : integer; end record;");
    EXPECT_TRUE(probe.declaration_lines().empty())
        << fmt::format("{}", fmt::join(probe.declaration_lines(), "\n"));
    Db& db = probe.db();
    RegionId p = probe.package_region();
    TypeId cell = *testing::ExprProbe::find_type(db, p, "cell");
    TypeId ptr = *testing::ExprProbe::find_type(db, p, "cell_ptr");
    EXPECT_EQ(db.types[cell].kind(), TypeKind::Record);
    // The full declaration must complete the type in place. If the record got a new id, cell_ptr
    // would go on designating the incomplete type.
    EXPECT_EQ(db.types[ptr].as<AccessDef>().designated, cell);
    // The two declarations of `cell` leave one entry in the region, so a lookup by name finds a
    // single type.
    EXPECT_EQ(db.regions[p].lookup(*db.symbols.lookup("cell")).size(), 1u);
}

TEST(TypeShapes, ConstrainedArrayIsASubtypeOfANamedBase) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008, "type a is array (0 to 7) of bit;");
    Db& db = probe.db();
    TypeId a = *testing::ExprProbe::find_type(db, probe.package_region(), "a");
    // The declaration gives two types: `a` is the subtype constrained to `0 to 7`, and its parent
    // is the array type without that constraint. Unlike the base of a descending integer range,
    // this parent carries the declared name.
    const SubtypeDef& sub = db.types[a].as<SubtypeDef>();
    EXPECT_EQ(db.text(db.types[sub.parent].name), "a");
    // The bounds 0 and 7 are integer literals without a type mark, so the index type becomes
    // INTEGER.
    EXPECT_EQ(db.types[sub.parent].as<ArrayDef>().indexes[0], *db.standard_types.integer);
    ASSERT_EQ(sub.constraint.kind, ConstraintKind::Index);
    EXPECT_EQ(testing::implicit_inventory(db, probe.package_region(), "a").size(), 48u);  // as BIT_VECTOR
}

}  // namespace
}  // namespace vexa::sema

namespace vexa::sema {
namespace {

TEST(RangeRecordType, UsesTheDirectionTypeOfStandardAndIsMadeOnce) {
    for (auto [version, present] : {std::pair{syntax::VhdlVersion::Vhdl2019, true},
                                    std::pair{syntax::VhdlVersion::Vhdl2008, true}}) {
        testing::ExprProbe probe(version);
        Db& db = probe.db();
        // The analyser is set up directly on the probe's database, so range_record_type can be
        // called without a source text that leads to it.
        Analyzer a(db, {}, FileId{1}, LibraryId{0}, version);
        auto r = range_record_type(a, *db.standard_types.natural);
        // Fatal, because `*r` is read on the next line.
        ASSERT_EQ(r.has_value(), present);
        const RecordDef& rec = db.types[*r].as<RecordDef>();
        ASSERT_EQ(rec.elements.size(), 3u);
        // NATURAL went in, yet the first element is of its base type INTEGER. The record depends
        // on the base type, which is why the last check can expect the same record for INTEGER.
        EXPECT_EQ(rec.elements[0].type, *db.standard_types.integer);
        EXPECT_EQ(type_display_name(db, rec.elements[2].type), "DIRECTION");
        // The second call must return the type made by the first. An equal record under a new id
        // would count as a different type wherever ids are compared.
        EXPECT_EQ(range_record_type(a, *db.standard_types.integer), r);
    }
}

}  // namespace
}  // namespace vexa::sema

namespace vexa::sema {
namespace {

TEST(Packages, GenericsNeed2008) {
    // The same text runs under two versions: VHDL-2002 must give one message, at column 14 where
    // the word `generic` starts, and VHDL-2008 none.
    for (auto [version, lines] :
         {std::pair{syntax::VhdlVersion::Vhdl2002,
                    std::vector<std::string>{"1:14: unsupported: a package with generics needs VHDL-2008"}},
          std::pair{syntax::VhdlVersion::Vhdl2008, std::vector<std::string>{}}}) {
        testing::AnalysisHarness h(version);
        h.add("g.vhd", "package g is generic (n : integer := 1); end package;\n");
        std::vector<std::string> got;
        for (const auto& r : h.design().diagnostics) {
            // Leaves out the files numbered below 2, as type_lines does, so that messages from the
            // predefined units do not mix with those about g.vhd.
            if (r.file.value < 2) continue;
            auto lc = line_col(h.design(), r.file, r.diagnostic.span.start);
            got.push_back(fmt::format("{}:{}: {}: {}", lc.line, lc.column,
                                      syntax::rule_info(r.diagnostic.rule).name, r.diagnostic.message));
        }
        testing::expect_lines(got, lines);
    }
}

}  // namespace
}  // namespace vexa::sema
