#include "vhdl-sema/expr_queries.h"

#include <gtest/gtest.h>

#include "vhdl-sema/tests/type_fixture.h"

namespace vexa::sema {
namespace {

using syntax::TokenKind;
using testing::TypeFixture;

TEST(OperatorDesignator, OperatorTokensOnly) {
    struct Case {
        TokenKind kind;
        std::optional<std::string_view> want;
    };
    const Case cases[] = {
        {TokenKind::KwAnd, "\"and\""},        {TokenKind::KwAbs, "\"abs\""},
        {TokenKind::KwXnor, "\"xnor\""},      {TokenKind::KwSrl, "\"srl\""},
        {TokenKind::Plus, "\"+\""},           {TokenKind::Ampersand, "\"&\""},
        {TokenKind::DoubleStar, "\"**\""},    {TokenKind::Ne, "\"/=\""},
        {TokenKind::Condition, "\"??\""},     {TokenKind::MatchNe, "\"?/=\""},
        {TokenKind::MatchGe, "\"?>=\""},      {TokenKind::KwNew, std::nullopt},
        {TokenKind::Arrow, std::nullopt},     {TokenKind::Identifier, std::nullopt},
        {TokenKind::VarAssign, std::nullopt}, {TokenKind::Question, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(operator_designator(c.kind), c.want) << syntax::token_kind_name(c.kind);
    EXPECT_EQ(operator_designator(TokenKind::KwAnd)->size(), 5u);

    int count = 0;
    for (int k = 0; k <= static_cast<int>(TokenKind::Eof); ++k)
        if (auto d = operator_designator(static_cast<TokenKind>(k))) {
            ++count;
            EXPECT_EQ(d->substr(1, d->size() - 2),
                      syntax::token_kind_name(static_cast<TokenKind>(k)));
        }
    EXPECT_EQ(count, 35);
}

class ExprQueries : public TypeFixture, public ::testing::Test {
protected:
    TypeId vec = array_type("vec", {integer}, integer);
    TypeId rec = record_type("rec", {{"a", integer}, {"b", vec}});
    DeclId sig = object("s", ObjectClass::Signal, vec);
    DeclId var = object("v", ObjectClass::Variable, rec);
    DeclId shared = object("sv", ObjectClass::SharedVariable, integer);
    DeclId cst = constant("c", integer, lit(1));
    DeclId gen = object("g", ObjectClass::Constant, integer, std::nullopt, InterfaceKind::Generic);
    DeclId file = object("f", ObjectClass::File, integer);
    DeclId conv = user_function("to_vec", {rec}, vec, pkg);
    DeclId two = user_function("two", {integer, integer}, integer, pkg);
    DeclId var_alias =
        declare(db, pkg, Decl{intern(db, "va"), ObjectAliasData{name(var)}, pkg, sp}, FileId());

    ExprId index(ExprId prefix, ExprId i) {
        ExprId is[] = {i};
        return db.exprs.add_index(prefix, is, integer, sp);
    }
    ExprId field(ExprId prefix, uint32_t pos) {
        return db.exprs.add_field(prefix, pos, integer, sp);
    }
    ExprId slice(ExprId prefix, ExprId left, ExprId right) {
        RangeId r = explicit_range(left, right, false, integer);
        return db.exprs.add_slice(prefix, r, vec, sp);
    }
    ExprId aggregate(std::vector<ExprId> values) {
        std::vector<AggregateElement> els;
        for (ExprId v : values) els.push_back({ChoiceList{}, v});
        return db.exprs.add_aggregate(els, vec, sp);
    }
};

TEST_F(ExprQueries, ObjectDeclOfAnActual) {
    struct Case {
        const char* what;
        ExprId expr;
        std::optional<DeclId> want;
    };
    const Case cases[] = {
        {"slice of an indexed element of a signal", slice(index(name(sig), lit(0)), lit(0), lit(1)),
         sig},
        {"conversion of a signal", convert(vec, name(sig)), sig},
        {"element of a variable", field(name(var), 1), var},
        {"conversion function", call(conv, {name(var)}), var},
        {"predefined operator", call(neg_int, {name(cst)}), std::nullopt},
        {"function of two arguments", call(two, {name(cst), lit(1)}), std::nullopt},
        {"function with its argument left out", call(conv, {ExprId::none()}), std::nullopt},
        {"literal", lit(3), std::nullopt},
        {"qualified expression", qualified(vec, name(sig)), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(expr_object_decl(db, c.expr), c.want) << c.what;
}

TEST_F(ExprQueries, ReadsSignalOrVariable) {
    ExprId v_elem = field(name(var), 0);
    struct Case {
        const char* what;
        ExprId expr;
        bool want;
    };
    const Case cases[] = {
        {"constant", name(cst), false},
        {"generic", name(gen), false},
        {"file object", name(file), false},
        {"literal", lit(1), false},
        {"signal", name(sig), true},
        {"variable", name(var), true},
        {"shared variable", name(shared), true},
        {"index that is a constant", index(name(cst), name(cst)), false},
        {"index that names a variable", index(name(cst), name(shared)), true},
        {"element of a variable", v_elem, true},
        {"element of an element of a variable", field(field(name(var), 1), 0), true},
        {"slice of a variable's element", slice(field(name(var), 1), lit(0), lit(1)), true},
        {"slice bound that reads a variable", slice(name(cst), lit(0), name(shared)), true},
        {"slice of constants", slice(name(cst), lit(0), lit(1)), false},
        {"alias of a variable", name(var_alias), true},
        {"call argument", call(add_int, {name(cst), v_elem}), true},
        {"call of constants", call(add_int, {name(cst), lit(2)}), false},
        {"absent argument", call(add_int, {name(cst), ExprId::none()}), false},
        {"qualified", qualified(integer, name(shared)), true},
        {"conversion", convert(integer, name(shared)), true},
        {"aggregate", aggregate({lit(1), name(shared)}), true},
        {"aggregate of constants", aggregate({lit(1), name(cst)}), false},
        {"attribute argument", type_attr(integer, AttrKind::Val, name(shared)), true},
        {"attribute without argument", type_attr(integer, AttrKind::High), false},
    };
    for (const Case& c : cases) EXPECT_EQ(expr_reads_signal(db, c.expr), c.want) << c.what;
}

TEST_F(ExprQueries, NamedDeclAndNamesAny) {
    ExprId sliced = slice(index(name(sig), name(cst)), lit(0), lit(1));
    EXPECT_EQ(expr_named_decl(db, sliced), sig);
    EXPECT_EQ(expr_named_decl(db, field(name(var), 1)), var);
    EXPECT_EQ(expr_named_decl(db, convert(vec, name(sig))), std::nullopt);
    EXPECT_EQ(expr_named_decl(db, lit(1)), std::nullopt);

    DeclId only_sig[] = {sig}, only_cst[] = {cst}, only_shared[] = {shared};
    EXPECT_TRUE(expr_names_any(db, sliced, only_sig));
    EXPECT_TRUE(expr_names_any(db, sliced, only_cst));  // an index
    EXPECT_FALSE(expr_names_any(db, sliced, only_shared));
    EXPECT_TRUE(expr_names_any(db, call(add_int, {lit(1), name(shared)}), only_shared));
    EXPECT_TRUE(expr_names_any(db, aggregate({lit(1), name(cst)}), only_cst));
    EXPECT_TRUE(expr_names_any(db, qualified(integer, convert(integer, name(cst))), only_cst));
    EXPECT_FALSE(expr_names_any(db, call(add_int, {lit(1), ExprId::none()}), only_cst));
    EXPECT_FALSE(expr_names_any(db, lit(1), only_cst));
}

TEST_F(ExprQueries, FindByProfile) {
    TypeId natural = subtype("natural", integer);
    DeclId f_int = user_function("f", {integer}, integer, pkg);
    DeclId f_bool = user_function("f", {boolean}, natural, pkg);
    DeclId p_bool = user_function("f", {boolean}, std::nullopt, pkg);
    DeclId alias = declare(db, pkg, Decl{intern(db, "al"), AliasData{f_bool}, pkg, sp}, FileId());
    DeclId none[] = {cst};
    DeclId all[] = {cst, f_int, p_bool, alias};
    TypeId ints[] = {natural}, bools[] = {boolean};
    EXPECT_EQ(find_by_profile(db, all, ints, true, integer), f_int);
    EXPECT_EQ(find_by_profile(db, all, bools, true, integer), f_bool);  // through the alias
    EXPECT_EQ(find_by_profile(db, all, bools, false, std::nullopt), p_bool);
    EXPECT_EQ(find_by_profile(db, all, bools, true, boolean), std::nullopt);
    EXPECT_EQ(find_by_profile(db, all, {}, true, integer), std::nullopt);
    EXPECT_EQ(find_by_profile(db, none, ints, true, integer), std::nullopt);
    // An alias of an alias is followed to the end of the chain.
    DeclId alias2 = declare(db, pkg, Decl{intern(db, "al2"), AliasData{alias}, pkg, sp}, FileId());
    DeclId chained[] = {cst, alias2};
    EXPECT_EQ(find_by_profile(db, chained, bools, true, integer), f_bool);
}

TEST_F(ExprQueries, UserRelationalOperators) {
    RegionId scope = new_region(db, RegionKind::Package, pkg);
    DeclId eq_user = user_function("\"=\"", {vec, vec}, boolean, scope);
    DeclId lt_wrong = user_function("\"<\"", {vec, integer}, boolean, scope);
    DeclId ne_user = user_function("\"/=\"", {vec, vec}, boolean, scope);
    DeclId eq_predef = op("\"=\"", PredefOp::Eq, {vec, vec}, boolean);
    VisibleDeclsFn visible = [&](Symbol s) {
        std::vector<DeclId> out;
        for (RegionId r : {pkg, scope})
            for (DeclId d : db.regions[r].lookup(s)) out.push_back(d);
        return out;
    };
    std::string_view ops[] = {"\"=\"", "\"<\"", "\"/=\""};
    auto found = user_relational_operators(db, ops, vec, visible);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], std::make_pair(intern(db, "\"=\""), eq_user));
    EXPECT_EQ(found[1], std::make_pair(intern(db, "\"/=\""), ne_user));
    (void)lt_wrong;
    (void)eq_predef;

    db.standard_types.boolean.reset();
    EXPECT_TRUE(user_relational_operators(db, ops, vec, visible).empty());
}

TEST_F(ExprQueries, RegionDeclsOfType) {
    TypeId color = enum_type("color", {"red", "green"});
    TypeId ns = named(TypeDef{PhysicalDef{0, 1000, {}}, {}}, "dur");
    DeclId unit_ns = declare(db, pkg, Decl{intern(db, "ns"), UnitData{ns, 1}, pkg, sp}, FileId());
    DeclId eq_color = op("\"=\"", PredefOp::Eq, {color, color}, boolean);
    DeclId user_op = user_function("\"+\"", {color, integer}, integer, pkg);
    DeclId user_named = user_function("next", {color}, color, pkg);
    DeclId minimum = op("minimum", PredefOp::Minimum, {color, color}, color);
    std::vector<DeclId> decls(db.regions[pkg].decls.begin(), db.regions[pkg].decls.end());
    auto found = region_decls_of_type(db, decls, color);
    std::vector<DeclId> ids;
    for (auto& [sym, d] : found) {
        EXPECT_EQ(sym, db.decls[d].name);
        ids.push_back(d);
    }
    EXPECT_EQ(ids, (std::vector<DeclId>{enum_literal(color, "red"), enum_literal(color, "green"),
                                        eq_color, user_op, minimum}));
    (void)user_named;
    auto units = region_decls_of_type(db, decls, ns);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].second, unit_ns);
}

TEST_F(ExprQueries, PreferredCandidates) {
    DeclId uni =
        op("\"*\"", PredefOp::Mul, {kUniversalInteger, kUniversalInteger}, kUniversalInteger);
    DeclId uni_real = op("\"/\"", PredefOp::Div, {kUniversalReal, integer}, kUniversalReal);
    DeclId phys_div = op("\"/\"", PredefOp::Div, {time, time}, kUniversalInteger);
    DeclId user = user_function("\"*\"", {integer, integer}, kUniversalInteger, pkg);
    DeclId cands[] = {uni, mul_int, uni_real, phys_div, user, cst};
    EXPECT_EQ(preferred_candidates(db, cands), (std::vector<DeclId>{mul_int, phys_div, user, cst}));
}

TEST_F(ExprQueries, DeclsNamedInRegions) {
    RegionId r1 = new_region(db, RegionKind::Block, pkg);
    RegionId r2 = new_region(db, RegionKind::Block, pkg);
    DeclId a1 = object("x", ObjectClass::Signal, integer, std::nullopt, InterfaceKind::None, r1);
    DeclId b2 = object("x", ObjectClass::Signal, integer, std::nullopt, InterfaceKind::None, r2);
    DeclId c2 = object("x", ObjectClass::Signal, integer, std::nullopt, InterfaceKind::None, r2);
    object("y", ObjectClass::Signal, integer, std::nullopt, InterfaceKind::None, r2);
    RegionId regions[] = {r2, r1};
    DeclId first[] = {cst};
    EXPECT_EQ(decls_named_in(db, intern(db, "x"), regions, first),
              (std::vector<DeclId>{cst, b2, c2, a1}));
    EXPECT_TRUE(decls_named_in(db, intern(db, "nothing"), regions).empty());
}

TEST(FirstErrorRule, OverridesDecide) {
    using syntax::DiagLevel;
    using syntax::Rule;
    auto diag = [](Rule r, DiagLevel l) {
        return syntax::make_diagnostic("m", {}, std::nullopt, nullptr, l, r);
    };
    std::vector<syntax::Diagnostic> warnings = {diag(Rule::FutureReservedWord, DiagLevel::Warning),
                                                diag(Rule::DirectiveWarning, DiagLevel::Warning)};
    syntax::RuleOverrides none;
    EXPECT_EQ(first_error_rule(warnings, none), std::nullopt);
    EXPECT_EQ(first_error_rule({}, none), std::nullopt);

    std::vector<syntax::Diagnostic> mixed = {diag(Rule::FutureReservedWord, DiagLevel::Warning),
                                             diag(Rule::IndexOutOfRange, DiagLevel::Error),
                                             diag(Rule::TypeMismatch, DiagLevel::Error)};
    EXPECT_EQ(first_error_rule(mixed, none), Rule::IndexOutOfRange);
    syntax::RuleOverrides lowered;
    ASSERT_FALSE(set_rule_override(lowered, Rule::IndexOutOfRange, syntax::RuleAction::Warn));
    EXPECT_EQ(first_error_rule(mixed, lowered), Rule::TypeMismatch);
    syntax::RuleOverrides raised;
    ASSERT_FALSE(set_rule_override(raised, Rule::FutureReservedWord, syntax::RuleAction::Deny));
    EXPECT_EQ(first_error_rule(mixed, raised), Rule::FutureReservedWord);
}

}  // namespace
}  // namespace vexa::sema
