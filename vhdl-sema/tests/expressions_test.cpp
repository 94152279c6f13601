#include <gtest/gtest.h>

#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tests/expr_probe.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;

struct ExprCase {
    const char* expr;
    const char* type;  // expected subtype, "" for none
    std::vector<std::string> messages;
};

void run_cases(VhdlVersion version, std::span<const ExprCase> cases, std::string_view decls = "") {
    testing::ExprProbe probe(version, decls);
    ASSERT_TRUE(probe.declaration_lines().empty())
        << fmt::format("{}", fmt::join(probe.declaration_lines(), "\n"));
    for (const ExprCase& c : cases) {
        auto r = probe.analyze(c.expr, c.type);
        EXPECT_EQ(r.messages, c.messages) << c.expr;
        EXPECT_EQ(r.expr.has_value(), c.messages.empty()) << c.expr;
    }
}

TEST(ExpressionDiagnostics, Table) {
    const ExprCase cases[] = {
        {"10 / 0", "integer", {"range: a static division by zero"}},
        {"7 mod (3 - 3)", "integer", {"range: a static division by zero"}},
        {"1.0 / 0.0", "real", {"range: a static division by zero"}},
        {"10 / 2", "integer", {}},
        {"1 < 2 < 3", "boolean",
         {"syntax: relational operators are not chained without parentheses (add parentheses)"}},
        {"(1 < 2) = true", "boolean", {}},
        {"true and false or true", "boolean",
         {"syntax: different logical operators are not mixed without parentheses (add "
          "parentheses)"}},
        {"true nand false nand true", "boolean",
         {"syntax: `nand` and `nor` are not chained without parentheses (add parentheses)"}},
        {"true and false and true", "boolean", {}},
        {"bit_vector'(\"01\") sll 1 sll 2", "bit_vector(0 to 1)",
         {"syntax: shift operators are not chained without parentheses (add parentheses)"}},
        {"bit_vector'(\"01\") sll 1 + 2", "bit_vector(0 to 1)", {}},
        {"\"0101\"", "",
         {"type-from-context: the type of this expression cannot be determined from its context "
          "(qualify it with its type, as in `std_logic_vector'(\"0101\")`)"}},
        {"null", "integer",
         {"type-mismatch: expected a value of type INTEGER, found `null`, which is a value of "
          "access types"}},
        {"1e19", "integer", {"range: `1e19` is out of range for a 64-bit integer"}},
        {"0e19", "integer", {"range: `0e19` is out of range for a 64-bit integer"}},
        {"9223372036854775808", "",
         {"range: `9223372036854775808` is out of range for a 64-bit integer"}},
        {"16#F#E-1", "integer", {"range: `16#F#E-1` is out of range for a 64-bit integer"}},
        {"16##", "integer", {"range: `16##` is out of range for a 64-bit integer"}},
        {"4sx\"08\"", "bit_vector",
         {"syntax: invalid bit string literal: the value does not fit in 4 bits"}},
        {"d\"12a\"", "bit_vector",
         {"syntax: invalid bit string literal: a decimal bit string may only contain digits"}},
        {"\"012\"", "bit_vector", {"type-mismatch: '2' is not a value of the element type BIT"}},
        {"\"ab\"", "integer", {"type-mismatch: a string literal cannot have type INTEGER"}},
        {"'q'", "bit", {"type-mismatch: 'q' is not a literal of type BIT"}},
        {"99999999999 hr", "time",
         {"range: `99999999999 hr` is 3.6e+29 fs, more than TIME holds: its largest value is "
          "9223372036854775807 fs (about 2.56 hr) (write a value of at most 2.56 hr)"}},
        {"99999999999999999999 hr", "time",
         {"range: `99999999999999999999 hr` is out of range for a 64-bit count of TIME base units"}},
        {"5 foo", "time",
         {"undeclared: `foo` is not a unit of a physical type (declare it as a unit of a physical "
          "type, or separate the number from the name)"}},
        {"5 true", "time",
         {"undeclared: `true` is not a unit of a physical type (a physical literal is a number "
          "followed by a unit of a physical type)"}},
        {"1.5", "integer", {"type-mismatch: expected a value of type INTEGER, found UNIVERSAL_REAL"}},
        {"integer", "integer",
         {"wrong-kind: `integer` is a type, not a value (to convert a value, write "
          "`integer(value)`)"}},
        {"nothing_here", "integer",
         {"undeclared: `nothing_here` is not declared (check the spelling, or add the use clause "
          "that makes it visible)"}},
        {"integer'()", "integer",
         {"syntax: a qualified expression without an operand needs VHDL-2019"}},
    };
    run_cases(VhdlVersion::Vhdl2008, cases);
}

TEST(ExpressionDiagnostics, DivisionByZeroInAnInterfaceDefaultIsNotReported) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008);
    auto r = probe.analyze("10 / 0", "integer", false, true);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(r.expr.has_value());
}

TEST(ExpressionDiagnostics, StaticOverflowIsAnError) {
    const std::string bits = "range: `{}` overflows: its value does not fit in 64 bits";
    const std::string negative =
        "range: `{}` raises an integer to a negative power (only a real left operand takes a "
        "negative exponent, as in `2.0 ** (-1)`)";
    auto msg = [](const std::string& form, const char* expr) {
        return std::vector<std::string>{fmt::format(fmt::runtime(form), expr)};
    };
    const ExprCase cases_08[] = {
        {"2**63", "integer", msg(bits, "2**63")},
        {"3**41", "integer", msg(bits, "3**41")},
        {"2**62*4", "integer", msg(bits, "2**62*4")},
        {"2**(-1)", "integer", msg(negative, "2**(-1)")},
        {"time'high + 1 fs", "time", msg(bits, "time'high + 1 fs")},
        {"time'high * 2.0", "time", msg(bits, "time'high * 2.0")},
        {"-(-9223372036854775807 - 1)", "integer", msg(bits, "-(-9223372036854775807 - 1)")},
        {"1.0e308 * 10.0", "real",
         {"range: `1.0e308 * 10.0` overflows: its value is beyond the largest value of REAL"}},
        {"10.0 ** 400", "real",
         {"range: `10.0 ** 400` overflows: its value is beyond the largest value of REAL"}},
        // An overflow deep in a longer expression is reported where it happens.
        {"1 + (2 - 2**70) / 3", "integer", msg(bits, "2**70")},
        // Operations with a value.
        {"1 ** 5000000000 + (-1) ** 3 + 0 ** 7", "integer", {}},
        {"2.0 ** (-1)", "real", {}},
        {"integer'low rem (-1)", "integer", {}},
        {"1.0e308 * 0.5", "real", {}},
    };
    run_cases(VhdlVersion::Vhdl2008, cases_08);
    const ExprCase cases_19[] = {
        {"integer'high + 1", "integer", msg(bits, "integer'high + 1")},
        {"integer'low / (-1)", "integer", msg(bits, "integer'low / (-1)")},
        {"abs integer'low", "integer", msg(bits, "abs integer'low")},
        {"integer'low rem (-1) + integer'low mod (-1)", "integer", {}},
        {"(-(2**62)) * 2", "integer", {}},
        // A sign applies to the product: -(2**62 * 2).
        {"-2**62 * 2", "integer", msg(bits, "2**62 * 2")},
    };
    run_cases(VhdlVersion::Vhdl2019, cases_19);
}

TEST(ExpressionDiagnostics, StaticOverflowInAnInterfaceDefaultIsNotReported) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008);
    auto r = probe.analyze("2**63", "integer", false, true);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(r.expr.has_value());
}

TEST(ExpressionDiagnostics, EmptyQualifiedValueNeeds2019AndAnArray) {
    const ExprCase cases[] = {
        {"string'()", "string", {}},
        {"integer'()", "integer",
         {"type-mismatch: INTEGER has no empty value: `INTEGER'()` needs a one-dimensional array "
          "type"}},
    };
    run_cases(VhdlVersion::Vhdl2019, cases);
}

struct ValueCase {
    const char* expr;
    const char* type;
    LiteralKind kind;
    int64_t value;  // integer, physical or enumeration position
};

TEST(LiteralValues, Table) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008);
    const ValueCase cases[] = {
        {"2.5 ns", "time", LiteralKind::Physical, 2500000},
        {"1.5 fs", "time", LiteralKind::Physical, 1},
        {"0.9999999999999 ps", "time", LiteralKind::Physical, 1000},
        {"ns", "time", LiteralKind::Physical, 1000000},
        {"16#FF#", "integer", LiteralKind::Integer, 255},
        {"1e18", "integer", LiteralKind::Integer, 1000000000000000000},
        {"'1'", "", LiteralKind::Enum, 1},            // BIT's, declared before CHARACTER's
        {"'1'", "character", LiteralKind::Enum, 49},  // CHARACTER's with that context
        {"true", "", LiteralKind::Enum, 1},
    };
    for (const ValueCase& c : cases) {
        auto r = probe.analyze(c.expr, c.type);
        ASSERT_TRUE(r.expr.has_value()) << c.expr << fmt::format(": {}", fmt::join(r.messages, "; "));
        LiteralValue v = probe.db().exprs.literal(*r.expr);
        EXPECT_EQ(v.kind, c.kind) << c.expr;
        int64_t got = v.kind == LiteralKind::Enum ? v.position : v.integer;
        EXPECT_EQ(got, c.value) << c.expr;
    }
    // A character literal without context takes BIT, the first visible meaning.
    auto bit = probe.analyze("'1'");
    EXPECT_EQ(base_type(probe.db(), probe.db().exprs[*bit.expr].ty), *probe.db().standard_types.bit);
}

TEST(LiteralValues, BitStringsTakeTheElementPositions) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008);
    struct {
        const char* expr;
        std::vector<uint32_t> positions;
    } cases[] = {{"8sx\"F\"", {1, 1, 1, 1, 1, 1, 1, 1}},
                 {"x\"A\"", {1, 0, 1, 0}},
                 {"\"0101\"", {0, 1, 0, 1}},
                 {"\"\"", {}}};
    for (const auto& c : cases) {
        auto r = probe.analyze(c.expr, "bit_vector");
        ASSERT_TRUE(r.expr.has_value()) << c.expr;
        LiteralValue v = probe.db().exprs.literal(*r.expr);
        ASSERT_EQ(v.kind, LiteralKind::String);
        EXPECT_EQ(std::vector<uint32_t>(v.string.begin(), v.string.end()), c.positions) << c.expr;
    }
}

TEST(Conditions, BitConditionIsImplicitConditionFrom2008) {
    struct {
        VhdlVersion version;
        std::vector<std::string> messages;
    } cases[] = {{VhdlVersion::Vhdl2008, {}},
                 {VhdlVersion::Vhdl1993, {"type-mismatch: '1' is not a literal of type BOOLEAN"}}};
    for (const auto& c : cases) {
        testing::ExprProbe probe(c.version);
        auto r = probe.analyze("'1'", "", true);
        EXPECT_EQ(r.messages, c.messages);
        if (r.expr) {
            const AnalyzedExpr& e = probe.db().exprs[*r.expr];
            ASSERT_EQ(e.kind, AnalyzedExprKind::Call);
            EXPECT_EQ(probe.db().text(probe.db().decls[e.callee()].name), "\"??\"");
            EXPECT_EQ(e.ty, *probe.db().standard_types.boolean);
        }
    }
}

TEST(TypeCompatible, UniversalAndSubtypes) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008, "type a is range 0 to 9; type b is range 0 to 9;");
    Db& db = probe.db();
    const StandardTypes& st = db.standard_types;
    RegionId p = probe.package_region();
    TypeId a = *testing::ExprProbe::find_type(db, p, "a"), b = *testing::ExprProbe::find_type(db, p, "b");
    EXPECT_TRUE(type_compatible(db, st.universal_integer, *st.integer));
    EXPECT_FALSE(type_compatible(db, st.universal_integer, *st.real));
    EXPECT_FALSE(type_compatible(db, st.universal_integer, *st.time));
    EXPECT_TRUE(type_compatible(db, *st.natural, *st.integer));
    EXPECT_FALSE(type_compatible(db, a, b));
    EXPECT_TRUE(type_compatible(db, st.universal_real, *st.real));
}

TEST(References, OperatorsAndNamesAreRecorded) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008);
    auto r = probe.analyze("1 + 2", "integer");
    ASSERT_TRUE(r.expr.has_value());
    const AnalyzedExpr& call = probe.db().exprs[*r.expr];
    EXPECT_EQ(call.kind, AnalyzedExprKind::Call);
    EXPECT_EQ(call.ty, *probe.db().standard_types.integer);
}

}  // namespace
}  // namespace vexa::sema

namespace vexa::sema {
namespace {

// Two files whose trees have the same node index at different expressions: the memo of one
// never answers for the other.
TEST(CandidateMemo, KeyedByFileAndNode) {
    testing::ExprProbe probe(syntax::VhdlVersion::Vhdl2008);
    Db& db = probe.db();
    auto parse = [&](const std::string& text) {
        FileId file = register_file(probe.design(), "m.vhd", text, false);
        auto record = std::make_shared<SourceRecord>();
        record->text = probe.design().files.text(file);
        record->tree = syntax::parse_design_file(*record->text, syntax::VhdlVersion::Vhdl2008, {}, false).tree;
        record->file = file;
        return record;
    };
    auto first = parse("package q is constant c : integer := 1; end package;");
    auto second = parse("package q is constant c : integer := \"1\"; end package;");
    auto literal_of = [](const SourceRecord& r) {
        for (uint32_t i = 0; i < r.tree.nodes.size(); ++i)
            if (r.tree.nodes[i].kind == syntax::NodeKind::Literal) return i;
        return 0u;
    };
    ASSERT_EQ(literal_of(*first), literal_of(*second));
    Analyzer a(db, {}, first->file, LibraryId{0}, syntax::VhdlVersion::Vhdl2008);
    a.region = *db.standard_types.standard_region;
    a.file_tree = first;
    EXPECT_EQ(expr_type_candidates(a, first->node(literal_of(*first))).kind,
              CandidateKind::IntegerLiteral);
    a.file_tree = second;
    a.file = second->file;
    EXPECT_EQ(expr_type_candidates(a, second->node(literal_of(*second))).kind,
              CandidateKind::StringLiteral);
    // A node of a tree the Analyzer does not hold is answered, not memoised.
    EXPECT_EQ(expr_type_candidates(a, first->node(literal_of(*first))).kind,
              CandidateKind::IntegerLiteral);
}

}  // namespace
}  // namespace vexa::sema
