// Attribute names as values: result types, prefixes, read rules of signal attributes of ports
// and parameters, user-defined attribute values, hints and version rules.

#include <gtest/gtest.h>

#include "vhdl-sema/tests/call_probe.h"

namespace vexa::sema::testing {
namespace {

constexpr std::string_view kTypes =
    "subtype byte is bit_vector(7 downto 0);\n"
    "type matrix is array (0 to 1, boolean) of integer;\n"
    "type rec is record a : integer; end record;\n"
    "type int_ptr is access bit_vector;\n"
    "attribute tag : integer;\n"
    "attribute other : integer;\n";

struct AttrCase {
    const char* expr;
    const char* type;  // expected type of the constant
    VhdlVersion version;
    std::vector<std::string> messages;
    const char* result_type = "";  // display name of the result's type when accepted
};

class AttributeNames : public ::testing::TestWithParam<AttrCase> {};

TEST_P(AttributeNames, Analyse) {
    const AttrCase& c = GetParam();
    // Arrays of unconstrained elements from VHDL-2008.
    bool v08 = c.version >= VhdlVersion::Vhdl2008;
    CallProbe p(c.version, std::string(kTypes) +
                               (v08 ? "type bv_array is array (natural range <>) of bit_vector;\n"
                                      "subtype bv_pair is bv_array(0 to 1);\n"
                                    : ""));
    ASSERT_EQ(p.declaration_lines(), std::vector<std::string>{});
    p.object("x", "integer");
    p.object("v", "bit_vector");
    p.object("m", "matrix");
    p.object("r", "rec");
    if (v08) p.object("va", "bv_pair");
    p.object("ptr", "int_ptr");
    p.object("po", "bit", ObjectClass::Signal, InterfaceKind::Port, Mode::Out);
    p.object("sp", "bit", ObjectClass::Signal, InterfaceKind::Parameter, Mode::In);
    DeclId noted = p.object("noted", "integer");
    Db& db = p.db();
    db.attribute_specs.insert_or_assign(
        AttributeSpecKey::by_decl(intern(db, "tag"), noted),
        db.exprs.add_literal(lit_integer(42), p.type("integer"), Span{}));
    auto r = p.analyze(c.expr, c.type);
    EXPECT_EQ(r.messages, c.messages) << c.expr;
    EXPECT_EQ(r.expr.has_value(), c.messages.empty()) << c.expr;
    if (r.expr && *c.result_type) {
        EXPECT_EQ(p.type_name(db.exprs[*r.expr].ty), c.result_type) << c.expr;
    }
}

const auto v93 = VhdlVersion::Vhdl1993;
const auto v08 = VhdlVersion::Vhdl2008;
const auto v19 = VhdlVersion::Vhdl2019;
const std::string kNoRefl =
    "unsupported: `'reflect` needs VHDL-2019 and package std.reflection";

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeNames,
    ::testing::Values(
        AttrCase{"integer'left", "integer", v08, {}, "INTEGER"},
        AttrCase{"byte'left", "integer", v08, {}, "NATURAL"},
        AttrCase{"v'LEFT", "integer", v08, {}, "NATURAL"},
        AttrCase{"v'length", "integer", v08, {}, "UNIVERSAL_INTEGER"},
        AttrCase{"ptr'length", "integer", v08, {}, "UNIVERSAL_INTEGER"},
        AttrCase{"m'high(2)", "boolean", v08, {}, "BOOLEAN"},
        AttrCase{"m'high(5)", "integer", v08,
                 {"range: dimension 5 is not one of the 2 dimensions of the array (use a "
                  "dimension from 1 to 2)"}},
        AttrCase{"x'high(1)", "integer", v08,
                 {"wrong-kind: the bounds of a scalar take no parameter: it is the dimension of "
                  "an array"}},
        AttrCase{"r'left", "integer", v08,
                 {"type-mismatch: `'left` needs a scalar or array prefix, not REC"}},
        AttrCase{"x'lenght", "integer", v08,
                 {"undeclared: `'lenght` is not an attribute: no predefined attribute has this "
                  "name, and no attribute declaration of it is visible (did you mean `'length`?)"}},
        AttrCase{"x'rnage", "integer", v08,
                 {"undeclared: `'rnage` is not an attribute: no predefined attribute has this "
                  "name, and no attribute declaration of it is visible (did you mean `'image`?)"}},
        AttrCase{"x'hi", "integer", v08,
                 {"undeclared: `'hi` is not an attribute: no predefined attribute has this name, "
                  "and no attribute declaration of it is visible (check the spelling, or declare "
                  "it (`attribute hi : TYPE;`) and give it a value with an attribute "
                  "specification)"}},
        AttrCase{"v'range", "integer", v08,
                 {"wrong-kind: `'range` is a range, not a value (use it in a loop, slice or "
                  "constraint)"}},
        AttrCase{"po'event", "boolean", v93,
                 {"wrong-kind: `'event` of port `po` of mode out cannot be read"}},
        AttrCase{"po'event", "boolean", v08, {}, "BOOLEAN"},
        AttrCase{"po'driving", "boolean", v93, {}, "BOOLEAN"},
        AttrCase{"sp'stable", "boolean", v08,
                 {"wrong-kind: `'stable` of formal signal parameter `sp` of mode in cannot be read"}},
        AttrCase{"sp'event", "boolean", v08, {}, "BOOLEAN"},
        AttrCase{"integer'image(x)", "string", v08, {}, "STRING"},
        AttrCase{"integer'value(\"12\")", "integer", v08, {}, "INTEGER"},
        AttrCase{"noted'tag", "integer", v08, {}, "INTEGER"},
        AttrCase{"x'tag", "integer", v08,
                 {"undeclared: no value of attribute `tag` is specified for `x` (give it one "
                  "with `attribute ... of ... is ...;`)"}},
        AttrCase{"x'reflect", "integer", v08, {kNoRefl}},
        AttrCase{"x'simple_name", "string", v08, {}, "STRING"},
        AttrCase{"integer'range'value.left", "integer", v19, {}, "INTEGER"},
        // The element's bounds come from the value when its subtype leaves them open.
        AttrCase{"va'element'length", "integer", v08, {}, "UNIVERSAL_INTEGER"},
        AttrCase{"va'element'left", "integer", v08, {}, "NATURAL"},
        AttrCase{"v'range'value.direction", "direction", v19, {}, "DIRECTION"}));

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

TEST(ElementPrefix, BoundsOfAnOpenElementComeFromTheValue) {
    CallProbe p(VhdlVersion::Vhdl2008,
                "type bv_array is array (natural range <>) of bit_vector;\n"
                "subtype bv_pair is bv_array(0 to 1);\n"
                "subtype bv_pair4 is bv_array(0 to 1)(3 downto 0);\n");
    ASSERT_EQ(p.declaration_lines(), std::vector<std::string>{});
    p.object("open_elements", "bv_pair");
    p.object("fixed_elements", "bv_pair4");
    Db& db = p.db();
    auto open = p.analyze("open_elements'element'length", "integer");
    ASSERT_TRUE(open.expr);
    EXPECT_EQ(db.exprs[*open.expr].attr_prefix().kind, AttrPrefixKind::Value);
    EXPECT_EQ(db.exprs[db.exprs[*open.expr].attr_prefix().value()].kind, AnalyzedExprKind::Index);
    auto fixed = p.analyze("fixed_elements'element'length", "integer");
    ASSERT_TRUE(fixed.expr);
    EXPECT_EQ(db.exprs[*fixed.expr].attr_prefix().kind, AttrPrefixKind::Type);
}

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

TEST(SignalHistory, LastValueRecordsHistoryAndSubelementUse) {
    CallProbe p(VhdlVersion::Vhdl2008, "subtype bv8 is bit_vector(0 to 7);\n");
    DeclId whole = p.object("whole", "bv8", ObjectClass::Signal);
    DeclId part = p.object("part", "bv8", ObjectClass::Signal);
    p.object("port_in", "bv8", ObjectClass::Signal, InterfaceKind::Port, Mode::In);
    Db& db = p.db();
    EXPECT_FALSE(db.signal_history_used);
    EXPECT_TRUE(p.analyze("whole'last_event", "time").expr);
    EXPECT_TRUE(db.signal_history_used);
    EXPECT_TRUE(db.subelement_signals.empty());
    EXPECT_TRUE(p.analyze("part(1)'last_event", "time").expr);
    EXPECT_EQ(db.subelement_signals.count(part), 1u);
    EXPECT_EQ(db.subelement_signals.count(whole), 0u);
    // A composite's last value is made of its elements' own.
    EXPECT_TRUE(p.analyze("whole'last_value", "bit_vector").expr);
    EXPECT_EQ(db.subelement_signals.count(whole), 1u);
    EXPECT_FALSE(db.interface_signal_subelement);
    EXPECT_TRUE(p.analyze("port_in(0 to 1)'last_value", "bit_vector").expr);
    EXPECT_TRUE(db.interface_signal_subelement);
}

}  // namespace
}  // namespace vexa::sema::testing
