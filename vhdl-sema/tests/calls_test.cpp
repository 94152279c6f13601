// Calls and overload resolution: which function a call or operator denotes, the messages of
// calls that fit none or several, parameter association and its class rules.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/expr/names.h"
#include "vhdl-sema/tests/call_probe.h"

namespace vexa::sema::testing {
namespace {

// The six integer types i1 to i6 share the range 0 to 9 but stay distinct types, so the literal 1
// fits all of them while an INTEGER object fits none. ulogic has its own literals and is not BIT,
// which keeps ulogic_vector and bit_vector apart in the conversion test.
constexpr std::string_view kTypes =
    "type i1 is range 0 to 9; type i2 is range 0 to 9; type i3 is range 0 to 9;\n"
    "type i4 is range 0 to 9; type i5 is range 0 to 9; type i6 is range 0 to 9;\n"
    "type ulogic is ('U', 'X', '0', '1');\n"
    "type ulogic_vector is array (natural range <>) of ulogic;\n"
    "subtype bv8 is bit_vector(0 to 7);\n"
    "type rec is record a : bit_vector(0 to 3); b : integer; end record;\n"
    "type word is range 0 to 255;\n";

struct CallFixture : ::testing::Test {
    CallProbe p{VhdlVersion::Vhdl2008, kTypes};
    // A fatal failure in SetUp keeps the test body from running, so a mistake in kTypes shows up
    // here and not as a puzzling message of some later call.
    void SetUp() override { ASSERT_EQ(p.declaration_lines(), std::vector<std::string>{}); }

    // The callee of a Call: "name (T1, T2) return R".
    std::string callee(const CallProbe::Result& r) {
        // Failures come back as text, so a wrong result appears in the EXPECT_EQ output beside the
        // wanted profile, and a missing expression is never dereferenced.
        if (!r.expr) return "none";
        const AnalyzedExpr& e = p.db().exprs[*r.expr];
        if (e.kind != AnalyzedExprKind::Call) return "not a call";
        const SubprogramData& s = p.db().decls[e.callee()].as<SubprogramData>();
        std::vector<std::string> params;
        for (DeclId d : s.params) params.push_back(p.type_name(p.db().decls[d].as<ObjectData>().type));
        // The suffix tells two callees with the same profile apart: a user-written "=" on word and
        // the implicit one both read (WORD, WORD) return BOOLEAN. The return type is dereferenced
        // unchecked, so the callee has to be a function or operator.
        return fmt::format("{} ({}) return {}{}", p.db().text(p.db().decls[e.callee()].name),
                           fmt::join(params, ", "), p.type_name(*s.return_type),
                           s.is_predefined() ? " predefined" : "");
    }
};

TEST_F(CallFixture, ProductOfLiteralsTakesTheExpectedTypeOrTheUniversalOperator) {
    // Both literals are universal integers that convert implicitly, so the expected type INTEGER
    // is what selects the INTEGER operator here.
    auto with = p.analyze("2 * 3", "integer");
    EXPECT_EQ(with.messages, std::vector<std::string>{});
    EXPECT_EQ(callee(with), "\"*\" (INTEGER, INTEGER) return INTEGER predefined");
    // Without context (an operand of the universal `=`) the universal operator is taken.
    auto bare = p.analyze("(2 * 3) = 6", "boolean");
    EXPECT_EQ(bare.messages, std::vector<std::string>{});
    const AnalyzedExpr& eq = p.db().exprs[*bare.expr];
    // Argument 0 of `=` is the product itself. The expected boolean constrains the result of `=`
    // and says nothing about its operands, so the product keeps the universal type.
    ExprId product = p.db().exprs.args(*bare.expr)[0];
    EXPECT_EQ(p.type_name(p.db().exprs[product].ty), "UNIVERSAL_INTEGER");
    EXPECT_EQ(p.type_name(p.db().decls[eq.callee()].as<SubprogramData>().return_type.value()),
              "BOOLEAN");
}

TEST_F(CallFixture, UserEqualityBeatsThePredefinedOne) {
    // Declaring type word already brings an implicit "=" with this very profile. The explicit
    // declaration must hide it; if both stayed candidates, `w = w` would be ambiguous.
    p.subprogram("\"=\"", {{"l", "word"}, {"r", "word"}}, "boolean");
    p.object("w", "word");
    auto r = p.analyze("w = w", "boolean");
    EXPECT_EQ(r.messages, std::vector<std::string>{});
    EXPECT_EQ(callee(r), "\"=\" (WORD, WORD) return BOOLEAN");
}

TEST_F(CallFixture, NoMatchAndAmbiguityMessages) {
    // The six overloads differ in the parameter type alone, so neither the result type nor the
    // number of arguments can choose among them for f(1).
    for (const char* t : {"i1", "i2", "i3", "i4", "i5", "i6"})
        p.subprogram("f", {{"x", t}}, "integer");
    // INTEGER is a different type from i1 to i6, and an object, unlike a literal, does not convert
    // implicitly. That is why f(n) fits nothing where f(1) fits everything.
    p.object("n", "integer");
    struct Case {
        const char* expr;
        std::vector<std::string> messages;
    };
    // The ambiguity message spells out four candidates and counts the rest: six overloads give 6 -
    // 4 = "2 more". Arguments with a known type are printed by its name, as in INTEGER or I1, and
    // an untyped real literal as universal_real. An operator is quoted in its message, while a
    // function name stands in backquotes.
    const Case cases[] = {
        {"f(1)",
         {"ambiguous: ambiguous call of f: it could be [I1 return INTEGER] or [I2 return INTEGER] "
          "or [I3 return INTEGER] or [I4 return INTEGER] or 2 more (qualify an argument or the "
          "result with its type)"}},
        {"n + 1.5",
         {"no-match: no visible operator \"+\" matches these arguments (INTEGER, universal_real) "
          "(check the argument types, and that the package declaring it is used)"}},
        {"f(n)",
         {"no-match: no visible subprogram `f` matches these arguments (INTEGER) (check the "
          "argument types, and that the package declaring it is used)"}},
        // Only the undeclared argument is reported.
        {"f(nothing)", {"undeclared: `nothing` is not declared (check the spelling, or add the use "
                        "clause that makes it visible)"}},
        {"\"+\"(l => 1, r => 2)",
         {"association: a predefined operator has no named formals: its operands are associated "
          "by position"}},
        {"f(i1'(1), i1'(2))",
         {"no-match: no visible subprogram `f` matches these arguments (I1, I1) (check the "
          "argument types, and that the package declaring it is used)"}},
    };
    for (const Case& c : cases) {
        // No expected type is passed, so the arguments alone have to decide.
        auto r = p.analyze(c.expr);
        EXPECT_EQ(r.messages, c.messages) << c.expr;
        // All of these errors leave no expression behind, unlike the call before a body in the
        // next test, which is reported and still built.
        EXPECT_FALSE(r.expr) << c.expr;
    }
}

TEST_F(CallFixture, CallBeforeBodyInThePackageThatDeclaresIt) {
    // With has_body false, g stands for a function that is declared but whose body has not been
    // seen. The three calls below differ only in where they are analysed.
    p.subprogram("g", {{"x", "integer"}}, "integer", /*has_body=*/false);
    auto inside = p.analyze("g(1)", CallProbe::Options::expecting("").inside_package());
    EXPECT_EQ(inside.messages,
              std::vector<std::string>{
                  "call-before-body: `g` is called before its body is elaborated (call it from "
                  "the package body, after the subprogram body, or compute the value in another "
                  "package)"});
    EXPECT_TRUE(inside.expr);  // still built
    // The same call from inside the package gives no message once "ieee" is passed, so the check
    // depends on that argument as well as on the region.
    auto ieee = p.analyze("g(1)", CallProbe::Options::expecting("").inside_package("ieee"));
    EXPECT_EQ(ieee.messages, std::vector<std::string>{});
    // The default options place the call outside the package, where the missing body is not
    // reported.
    auto outside = p.analyze("g(1)");
    EXPECT_EQ(outside.messages, std::vector<std::string>{});
}

TEST_F(CallFixture, ConversionsNeedOneOperandOfACloselyRelatedType) {
    p.object("u", "ulogic_vector");
    p.object("x", "integer");
    p.object("y", "integer");
    struct Case {
        const char* expr;
        const char* type;
        std::vector<std::string> messages;
    };
    // INTEGER, word and the real literal 3.7 are all numeric, and numeric types convert to each
    // other. The two arrays fail on their elements: ULOGIC and BIT are separate enumeration types.
    const Case cases[] = {
        {"integer(3.7)", "integer", {}},
        {"integer(x, y)", "integer", {"association: a type conversion takes exactly one operand"}},
        {"bit_vector(u)", "bit_vector(0 to 3)",
         {"type-mismatch: ULOGIC_VECTOR and BIT_VECTOR are not closely related, so neither "
          "converts to the other (convert through a function, or qualify the operand)"}},
        {"word(x)", "word", {}},
    };
    for (const Case& c : cases) {
        auto r = p.analyze(c.expr, c.type);
        EXPECT_EQ(r.messages, c.messages) << c.expr;
        // The expression must exist exactly when the row expects no message, so a conversion that
        // fails silently, or one that is reported and still built, is caught too.
        EXPECT_EQ(r.expr.has_value(), c.messages.empty()) << c.expr;
        if (r.expr) {
            // A conversion is written like a call, so the node kind is what shows that the name
            // was taken as a type.
            EXPECT_EQ(p.db().exprs[*r.expr].kind, AnalyzedExprKind::Convert) << c.expr;
        }
    }
}

TEST(ClosedRelation, VersionRulesOfArraysAndRecords) {
    // ia and ea have the same element type and differ in the index, INTEGER against the
    // enumeration e. r1 and r2 have the same element names in another order, and their y elements
    // are REAL and INTEGER, which are closely related but not equal.
    constexpr std::string_view types =
        "type e is (a, b);\n"
        "type ia is array (integer range <>) of integer;\n"
        "type ea is array (e range <>) of integer;\n"
        "type r1 is record x : integer; y : real; end record;\n"
        "type r2 is record y : integer; x : integer; end record;\n";
    for (VhdlVersion v : {VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2019}) {
        CallProbe p(v, types);
        LibraryId work = *find_library(p.db(), intern(p.db(), "work"));
        // closely_related takes an analyzer and two types, so one is built by hand over the
        // probe's database. It gets the same version as the probe, since the rules under test
        // depend on it.
        Analyzer a(p.db(), {}, FileId(0), work, v);
        EXPECT_TRUE(closely_related(a, p.type("integer"), p.type("real")));
        // Over the loop this expects false for 1993 and true for 2008 and 2019. The comparison
        // relies on the enumerators being in chronological order.
        EXPECT_EQ(closely_related(a, p.type("ia"), p.type("ea")), v >= VhdlVersion::Vhdl2008);
        // Here the expected values are false, false, true: the record rule starts one version
        // later than the array rule.
        EXPECT_EQ(closely_related(a, p.type("r1"), p.type("r2")), v >= VhdlVersion::Vhdl2019);
        // Two enumeration types are not closely related in any of the three versions, however
        // alike their literals are.
        EXPECT_FALSE(closely_related(a, p.type("e"), p.type("boolean")));
    }
}

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

// A chain of 100,000 operands analyses on the test thread's ordinary stack.
TEST(OperatorChains, HundredThousandOperandsAnalyseWithoutDeepRecursion) {
    CallProbe p(VhdlVersion::Vhdl2008, "");
    p.object("b", "boolean");
    p.object("s", "string");
    std::string ors = "b";
    std::string cat = "s";
    // Counting starts at 1 because the strings already hold the first operand: 99,999 rounds add
    // as many operators and give 100,000 operands. Both operators associate to the left, so the
    // syntax tree leans left and is about 99,999 levels deep; one stack frame per level could
    // exhaust the stack.
    for (int i = 1; i < 100000; ++i) {
        ors += " or b";
        cat += " & s";
    }
    auto r = p.analyze(ors, "boolean");
    EXPECT_EQ(r.messages, std::vector<std::string>{});
    ASSERT_TRUE(r.expr);
    EXPECT_EQ(p.db().exprs[*r.expr].kind, AnalyzedExprKind::Call);
    // `&` is the harder chain: it has predefined forms for array and element operands on either
    // side, so there are several candidates to weigh at each operator.
    auto c = p.analyze(cat, "string");
    EXPECT_EQ(c.messages, std::vector<std::string>{});
    ASSERT_TRUE(c.expr);
    // Without an expected type the candidates of the chain are computed bottom-up as well.
    auto eq = p.analyze("(" + ors + ") = b", "boolean");
    EXPECT_EQ(eq.messages, std::vector<std::string>{});
}

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

// The same syntax analysed again in another region (as instances are) does not reuse what
// was worked out for the first region.
TEST(CandidateMemo, ANodeAnalysedInTwoRegionsIsTypedInEach) {
    CallProbe p(VhdlVersion::Vhdl2008, "");
    Db& db = p.db();
    // The two regions are siblings under the package region, so a lookup of x from one cannot
    // reach the x declared in the other.
    RegionId r1 = new_region(db, RegionKind::Package, p.package_region());
    RegionId r2 = new_region(db, RegionKind::Package, p.package_region());
    p.object("x", "integer", ObjectClass::Constant, InterfaceKind::None, Mode::In, r1);
    p.object("x", "boolean", ObjectClass::Constant, InterfaceKind::None, Mode::In, r2);
    std::vector<std::string> types;
    // run parses the text once and hands the node to the callback, which is what lets the same
    // syntax be analysed several times.
    auto r = p.run("x = x", CallProbe::Options::expecting("").at(r1),
                   [&](Analyzer& a, const syntax::NodeRef& node, Expectation) {
                       // The return to r1 at the end shows that the work done for r2 has not
                       // replaced or spoiled the answer for r1.
                       for (RegionId region : {r1, r2, r1}) {
                           a.region = region;
                           // The expected type is boolean in all three rounds and `=` returns
                           // boolean for both operand types, so a difference can come only from
                           // how x is resolved.
                           auto e = analyze_expr(a, node, Expectation{db.standard_types.boolean});
                           // Stopping early leaves `types` short, so the comparison after the run
                           // fails as well.
                           if (!e) return e;
                           ExprId left = db.exprs.args(*e)[0];
                           types.push_back(p.type_name(db.exprs[left].ty));
                       }
                       // An empty result is deliberate: the outcome is carried out through
                       // `types`, and the test does not look at the run's expression.
                       return std::optional<ExprId>();
                   });
    EXPECT_EQ(r.messages, std::vector<std::string>{});
    EXPECT_EQ(types, (std::vector<std::string>{"INTEGER", "BOOLEAN", "INTEGER"}));
}

}  // namespace
}  // namespace vexa::sema::testing
