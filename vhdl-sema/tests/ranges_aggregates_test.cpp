// Ranges typed from their bounds, range attributes with dimensions, and the rules of array and
// record aggregates.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/tests/call_probe.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema::testing {
namespace {

// The literal `green` belongs to both enumerations and `red` to one, which makes `green to green`
// ambiguous but lets `red to green` settle on e1. The matrix dimensions differ in length, bv8 and
// bv8d run in opposite directions, and r3 mixes element types so that `others` can stand for
// unlike elements.
constexpr std::string_view kTypes =
    "type e1 is (red, green); type e2 is (green, blue);\n"
    "type matrix is array (0 to 1, 0 to 2) of integer;\n"
    "subtype bv8 is bit_vector(0 to 7);\n"
    "subtype bv8d is bit_vector(7 downto 0);\n"
    "type r3 is record a : integer; b : integer; c : boolean; end record;\n";

struct RangeResult {
    std::optional<RangeId> range;
    std::vector<std::string> messages;
};

// Analyses `text` as the range of `f(text)`'s only actual.
RangeResult analyze_range_text(CallProbe& p, std::string_view text) {
    // The text is wrapped in a call so that it parses as an actual, which also lets forms that are
    // no range, such as `5`, reach the analysis. The callback takes that actual out of the
    // association list and fills `out` by reference.
    RangeResult out;
    auto r = p.run(fmt::format("f({})", text), CallProbe::Options::expecting(""),
                   [&](Analyzer& a, const syntax::NodeRef& node, Expectation) {
                       auto list = first_child_of_kind(node, NodeKind::AssociationList);
                       auto element = nth_child(*list, 0);
                       auto actual = syntax::AssociationElementView(*element).actual();
                       // Nothing but the actual is passed on, so the type has to come from the
                       // bounds or the prefix.
                       out.range = analyze_range(a, *actual, std::nullopt);
                       // The result is a range and not an expression, so the callback hands back
                       // an empty optional and the range travels through `out`.
                       return std::optional<ExprId>();
                   });
    out.messages = r.messages;
    return out;
}

TEST(Ranges, TypesAndAttributeForms) {
    struct Case {
        const char* text;
        VhdlVersion version;
        std::vector<std::string> messages;
        const char* type;  // display name of the range's type
        // Empty when the analysis is expected to yield no range; `type` and `dimension` are then
        // not compared.
        std::optional<RangeKind> kind;
        // Counted from zero, unlike the source text: `m'range(2)` is stored as dimension 1, and
        // `m'range` without an argument as 0.
        uint32_t dimension = 0;
    };
    const auto v08 = VhdlVersion::Vhdl2008, v19 = VhdlVersion::Vhdl2019;
    // Two integer literals give INTEGER, but in `0 to 1.0` the real bound decides and the integer
    // literal is the one reported. `n'range` appears under both versions because a scalar prefix
    // is accepted only from VHDL-2019 on.
    const Case cases[] = {
        {"0 to 7", v08, {}, "INTEGER", RangeKind::Explicit},
        {"0.0 to 1.0", v08, {}, "REAL", RangeKind::Explicit},
        {"0 to 1.0", v08, {"type-mismatch: expected a value of type REAL, found UNIVERSAL_INTEGER"},
         "", std::nullopt},
        {"0 to n", v08, {}, "INTEGER", RangeKind::Explicit},
        {"red to green", v08, {}, "E1", RangeKind::Explicit},
        {"green to green", v08,
         {"ambiguous: the range is ambiguous: its bounds can be of type E1 or E2 (qualify a bound "
          "with its type: `t'(x)`)"},
         "", std::nullopt},
        {"m'range", v08, {}, "INTEGER", RangeKind::ArrayAttribute, 0},
        {"m'range(2)", v08, {}, "INTEGER", RangeKind::ArrayAttribute, 1},
        {"m'range(3)", v08,
         {"range: dimension 3 is not one of the 2 dimensions of the prefix (use a dimension from 1 "
          "to 2)"},
         "", std::nullopt},
        {"m'range(0)", v08,
         {"range: dimension 0 is not one of the 2 dimensions of the prefix (use a dimension from 1 "
          "to 2)"},
         "", std::nullopt},
        {"m'range(n)", v08, {}, "INTEGER", RangeKind::ArrayAttribute, 1},
        {"m'range(v)", v08, {"range: the dimension of a range attribute is a static integer"}, "",
         std::nullopt},
        {"matrix'reverse_range(2)", v08, {}, "INTEGER", RangeKind::TypeRange, 1},
        {"n'range", v08, {"type-mismatch: `'range` needs an array prefix"}, "", std::nullopt},
        {"n'range", v19, {}, "INTEGER", RangeKind::TypeRange},
        {"m'length", v08, {"range: expected a range, found `'length`"}, "", std::nullopt},
        {"5", v08, {"range: expected a range such as `0 to 7`"}, "", std::nullopt},
        {"e1", v08, {}, "E1", RangeKind::TypeRange},
    };
    for (const Case& c : cases) {
        // Each case needs its own probe because the language version is fixed when the probe is
        // built.
        CallProbe p(c.version, kTypes);
        p.object("m", "matrix");
        // A variable has no static value, so `m'range(v)` is rejected where `m'range(n)` is
        // accepted.
        p.object("v", "integer", ObjectClass::Variable);
        Db& db = p.db();
        // `n`: a constant with the static value 2.
        DeclId n = p.object("n", "integer");
        // The default is attached straight to the declaration. With the value 2, `m'range(n)`
        // selects the second dimension, stored as 1.
        db.decls[n].as<ObjectData>().default_value =
            db.exprs.add_literal(lit_integer(2), p.type("integer"), Span{});
        RangeResult r = analyze_range_text(p, c.text);
        EXPECT_EQ(r.messages, c.messages) << c.text;
        // This must be an assertion, since the range is dereferenced below; a mismatch ends the
        // whole test and leaves the remaining cases unrun.
        ASSERT_EQ(r.range.has_value(), c.kind.has_value()) << c.text;
        if (!c.kind) continue;
        const AnalyzedRange& range = db.exprs[*r.range];
        EXPECT_EQ(range.kind, *c.kind) << c.text;
        EXPECT_EQ(type_display_name(db, range.ty), c.type) << c.text;
        // An explicit range is given by its bounds, so the dimension is read only for the
        // attribute and type forms.
        if (range.kind != RangeKind::Explicit) {
            EXPECT_EQ(range.dimension(), c.dimension) << c.text;
        }
    }
}

TEST(Aggregates, ArrayAndRecordRules) {
    struct Case {
        const char* expr;
        const char* type;
        std::vector<std::string> messages;
    };
    const std::string others_last =
        "association: `others` is the last choice of an aggregate, and alone";
    // The index range comes from the target type. For bv8d it is 7 downto 0, so `s'length`, which
    // is 8, falls outside, while `s'low to s'high - 1` is 0 to 6 and leaves index 7 to `others`.
    // The unconstrained bit_vector fixes no range, so choice 8 is accepted there. In r3, `(a => 1,
    // others => 0)` fails because `others` would cover the integer `b` and the boolean `c`.
    const Case cases[] = {
        {"(others => '0')", "bv8d", {}},
        {"('1', '0', others => '0')", "bv8d", {}},
        {"(others => '0', 0 => '1')", "bv8d", {others_last}},
        {"(0 | others => '1')", "bv8d", {others_last}},
        {"(0 => '1', '0')", "bv8d", {"association: a positional element cannot follow a named one"}},
        {"('1', 1 => '0')", "bv8d",
         {"association: an array aggregate's elements are all positional or all named (but for a "
          "final `others`)"}},
        {"(0 => '1', 0 => '0', others => '1')", "bv8d",
         {"association: an aggregate gives an element more than one value"}},
        {"(0 to 3 => '1', 2 => '0', others => '1')", "bv8d", {}},
        {"(i => '1', 0 => '0')", "bv8d",
         {"association: a choice that is not static, or a null range, must be the only choice of "
          "the aggregate"}},
        {"(i => '1')", "bit_vector", {}},
        // Array attributes of an object of a static subtype, or of such a subtype, are static.
        {"(s'left => '1', others => '0')", "bv8d", {}},
        {"(s'low => '1', s'high => '0', others => '1')", "bv8d", {}},
        {"(s'low to s'high - 1 => '1', others => '0')", "bv8d", {}},
        {"(bv8'right => '1', bv8d'low => '0', others => '0')", "bv8", {}},
        {"(s'length => '1', others => '0')", "bv8d",
         {"association: a choice is outside the aggregate's index range"}},
        {"(u'left => '1', others => '0')", "bv8d",
         {"association: a choice that is not static, or a null range, must be the only choice of "
          "the aggregate"}},
        {"(8 => '1', others => '0')", "bv8d",
         {"association: a choice is outside the aggregate's index range"}},
        {"(8 => '1', 0 => '0')", "bit_vector", {}},
        {"(0 to 3 => \"0101\", 4 to 7 => \"1100\")", "bv8", {}},
        // A warning: the choice is taken in the context's direction.
        {"(3 downto 0 => \"0101\", 4 to 7 => \"1100\")", "bv8",
         {"warning range: this range choice is `downto`, but the index range its context gives "
          "is `to` (write the range with `to`)"}},
        {"((1, 2, 3), (4, 5, 6))", "matrix", {}},
        {"(1, 2)", "integer", {"type-mismatch: an aggregate cannot have type INTEGER"}},
        {"(a => 1, others => 0)", "r3",
         {"type-mismatch: the record elements that `others` stands for have different types (name "
          "each element, or group only elements of one type under `others`)"}},
        {"(1, 2, c => true)", "r3", {}},
        {"(a => 1, b => 2)", "r3",
         {"association: the record aggregate gives no value for element `c`"}},
        {"(a => 1, a => 2, b => 3, c => true)", "r3",
         {"association: a record aggregate gives an element more than one value"}},
        {"(a => 1, b => 2, c => true, others => 0)", "r3",
         {"association: `others` in a record aggregate stands for no element"}},
        {"(a => 1, d => 2, c => true)", "r3", {"undeclared: the record has no element `d`"}},
        {"(a | b => 1, c => false)", "r3", {}},
    };
    // One probe serves all cases, as they share the version and the declarations.
    CallProbe p(VhdlVersion::Vhdl2008, kTypes);
    // The shared types have to analyse without a message first; otherwise the failures below would
    // say nothing about aggregates.
    ASSERT_EQ(p.declaration_lines(), std::vector<std::string>{});
    // A signal's value is not static, so `i` may be a choice only when it is the sole one.
    p.object("i", "integer", ObjectClass::Signal);
    // The value of `s` is not static either, but its bounds are, because they come from bv8d; that
    // is why `s'left` can stand beside other choices.
    p.object("s", "bv8d", ObjectClass::Signal);
    // A port may be of an unconstrained type, which leaves the bounds of `u` unknown here and
    // makes `u'left` a choice that is not static.
    p.object("u", "bit_vector", ObjectClass::Signal, InterfaceKind::Port);
    for (const Case& c : cases) {
        auto r = p.analyze(c.expr, c.type);
        EXPECT_EQ(r.messages, c.messages) << c.expr;
        // A warning does not stop the analysis, so such a case still has to yield an expression;
        // an error must yield none. The first message alone decides which of the two applies.
        bool warning_only = !c.messages.empty() && c.messages[0].starts_with("warning ");
        EXPECT_EQ(r.expr.has_value(), c.messages.empty() || warning_only) << c.expr;
    }
    // Choices of a record aggregate are element positions.
    auto r = p.analyze("(1, 2, c => true)", "r3");
    ASSERT_TRUE(r.expr);
    auto elements = p.db().exprs.elements(*r.expr);
    // The count is asserted before the loop indexes the elements.
    ASSERT_EQ(elements.size(), 3u);
    // Positional and named elements are stored alike: the values 1 and 2 get the choices for
    // elements 0 and 1, and `c` is resolved to position 2.
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(p.db().exprs.choices(elements[k].choices)[0], Choice::of_element(k));
}

}  // namespace
}  // namespace vexa::sema::testing
