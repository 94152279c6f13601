// Names as values: calls against indexed names, slices and static index checks, record
// elements, expanded names through statement labels, method calls, and parameter association
// (partial formals, formal conversions, class rules of actuals).

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/tests/call_probe.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema::testing {
namespace {

// Analyses single VHDL expressions against declarations made for the test, then compares the
// messages and the kind of tree node built. The type declarations here are given to a CallProbe,
// each test adds the objects and subprograms it needs, and the expected type passed with an
// expression steers how an ambiguous name is read. Objects must be declared before the expression
// that uses them is analysed. Where source text is not enough, as with process labels, protected
// types and method aliases, the tests fill the database by hand. The allocator and alias tests at
// the end make their own probes.
constexpr std::string_view kTypes =
    "subtype bv8 is bit_vector(0 to 7);\n"
    "subtype bv8d is bit_vector(7 downto 0);\n"
    "type matrix is array (0 to 1, 0 to 1) of integer;\n"
    "type rec is record a : bit_vector(0 to 3); b : integer; end record;\n"
    "type rec_ptr is access rec;\n"
    "type int_array is array (natural range <>) of integer;\n"
    "type rec_array is array (0 to 3) of rec;\n";

struct NameFixture : ::testing::Test {
    CallProbe p{VhdlVersion::Vhdl2008, kTypes};
    // A fatal failure in SetUp keeps the test body from running, so a mistake in kTypes shows up
    // here and not as a puzzling message in each test.
    void SetUp() override { ASSERT_EQ(p.declaration_lines(), std::vector<std::string>{}); }
    // Needs a result that holds an expression, since the optional is dereferenced without a check.
    AnalyzedExprKind kind(const CallProbe::Result& r) { return p.db().exprs[*r.expr].kind; }
};

TEST_F(NameFixture, IndexesSlicesAndStaticRanges) {
    p.object("a", "bv8");
    p.object("d", "bv8d");
    p.object("m", "matrix");
    p.object("i", "integer", ObjectClass::Variable);
    p.object("n", "integer");
    p.object("r", "rec");
    p.object("q", "rec_ptr", ObjectClass::Variable);
    struct Case {
        const char* expr;
        const char* type;
        std::vector<std::string> messages;
        // Empty when no expression is built. A message alone does not imply that: a(8) is reported
        // and still gives an Index node, while a direction mismatch gives a message and no node.
        std::optional<AnalyzedExprKind> kind;
    };
    using K = AnalyzedExprKind;
    const std::string idx =
        "index-out-of-range: the index is not within the prefix's index range (correct the "
        "index: evaluating the name is an error)";
    const std::string slc =
        "index-out-of-range: the slice is not within the prefix's index range (correct the "
        "slice: evaluating the name is an error)";
    // The prefix a runs 0 to 7, so a(8) is one past its end; a(i) has a variable index and nothing
    // to check statically. The prefix d runs 7 downto 0: d(9 downto 8) lies outside it, and d(8 to
    // 9) has the wrong direction. A null range escapes both checks, which is why d(9 to 8) passes
    // although its bounds are outside and its direction differs. The name q.b reaches the record
    // through the access value without a written `.all`, and still counts as a Field.
    const Case cases[] = {
        {"a(3)", "bit", {}, K::Index},
        {"a(8)", "bit", {idx}, K::Index},
        {"a(i)", "bit", {}, K::Index},
        {"d(9 downto 8)", "bit_vector", {slc}, K::Slice},
        {"d(8 to 9)", "bit_vector",
         {"range: the slice's range is `to` but its prefix's index range is `downto`: a slice "
          "has its prefix's direction (write the range with `downto`)"},
         std::nullopt},
        {"d(9 to 8)", "bit_vector", {}, K::Slice},
        {"d(5 downto 6)", "bit_vector", {}, K::Slice},
        {"m(1)", "integer",
         {"type-mismatch: this array has 2 dimensions, but 1 indexes are given"}, std::nullopt},
        {"m(1, 0)", "integer", {}, K::Index},
        {"n(3)", "integer", {"type-mismatch: a value of type INTEGER cannot be indexed"},
         std::nullopt},
        {"r.b", "integer", {}, K::Field},
        {"r.c", "integer", {"undeclared: record type REC has no element `c`"}, std::nullopt},
        {"n.c", "integer", {"type-mismatch: `.c`: the prefix is not a record"}, std::nullopt},
        {"q.b", "integer", {}, K::Field},
        {"q.all", "rec", {}, K::Deref},
        {"n.all", "integer", {"type-mismatch: `.all` needs an access value"}, std::nullopt},
        {"bv8'(a)(1)", "bit",
         {"parse: a qualified expression is not a name and cannot be a prefix (LRM 8.1); assign "
          "it to an object, or qualify the whole expression"},
         std::nullopt},
        {"a(natural range 0 to 2)", "bit_vector", {}, K::Slice},
    };
    for (const Case& c : cases) {
        auto r = p.analyze(c.expr, c.type);
        EXPECT_EQ(r.messages, c.messages) << c.expr;
        // The two optionals must agree before either is read; the assertion ends the test on a
        // mismatch, so kind(r) below never sees an empty result.
        ASSERT_EQ(r.expr.has_value(), c.kind.has_value()) << c.expr;
        if (c.kind) {
            EXPECT_EQ(kind(r), *c.kind) << c.expr;
        }
    }
}

TEST_F(NameFixture, IndexOutOfRangeUnderAGenerateIsAWarning) {
    p.object("a", "bv8");
    // The same a(8) is reported without the `warning` prefix in the table of the previous test.
    // Under a generate statement the name may never be elaborated, so the finding is weakened to a
    // warning, and the expression is still built.
    auto r = p.analyze(
        "a(8)", CallProbe::Options::expecting("bit").within(
                    "entity e is end; architecture x of e is begin g: if true generate {} begin "
                    "end generate; end;"));
    EXPECT_EQ(r.messages,
              std::vector<std::string>{
                  "warning index-out-of-range: the index is not within the prefix's index range: "
                  "an error if the name is evaluated, as it is if the generate statement is "
                  "elaborated (correct the index, unless the generate statement is never "
                  "elaborated (its condition false))"});
    EXPECT_TRUE(r.expr);
}

TEST_F(NameFixture, CallOrIndexIsDecidedByTheExpectedType) {
    // f(1): a call of f(x) returning an array, or f() indexed, by what the context wants.
    p.subprogram("f", {{"x", "integer", ObjectClass::Constant, Mode::In, true}}, "int_array");
    auto call = p.analyze("f(1)", "int_array");
    EXPECT_EQ(call.messages, std::vector<std::string>{});
    EXPECT_EQ(kind(call), AnalyzedExprKind::Call);
    // Expecting integer rules out the array result of f(1), so the 1 becomes an index and the call
    // moves into the prefix of the Index node.
    auto index = p.analyze("f(1)", "integer");
    EXPECT_EQ(index.messages, std::vector<std::string>{});
    ASSERT_EQ(kind(index), AnalyzedExprKind::Index);
    EXPECT_EQ(p.db().exprs[p.db().exprs[*index.expr].prefix()].kind, AnalyzedExprKind::Call);
    // g(2) where g has no parameter: the result is indexed.
    p.subprogram("g", {}, "int_array");
    auto g = p.analyze("g(2)", "integer");
    EXPECT_EQ(g.messages, std::vector<std::string>{});
    EXPECT_EQ(kind(g), AnalyzedExprKind::Index);
}

TEST_F(NameFixture, IndexingAResultNeedsActualsOfTheIndexType) {
    // Beside "&", h(...) could be a string call or a defaulted call indexed to a character;
    // the indexed reading holds only when the actuals can be of the index type.
    p.subprogram("h", {}, "string");
    // The second h takes a record, so the two overloads split the cases by actual: h(r) can only
    // be this one, as a record is no string index, while h(1) can only be the first h, called
    // without actuals and then indexed.
    p.subprogram("h", {{"x", "rec"}}, "string");
    p.subprogram("k", {{"s", "string", ObjectClass::Constant, Mode::In, true}}, "string");
    p.object("r", "rec");
    struct Case {
        const char* expr;
        AnalyzedExprKind right;  // of the right operand of "&"
    };
    // The operator "&" accepts a string or a character on its right, so the expected type string
    // does not settle the operand. For k("bb") the call k() could be indexed too, but "bb" is no
    // index value, so it stays a call; k(s => "bb") is the same with a named association.
    const Case cases[] = {
        {"\"a\" & h(r)", AnalyzedExprKind::Call},
        {"\"a\" & k(\"bb\")", AnalyzedExprKind::Call},
        {"\"a\" & k(s => \"bb\")", AnalyzedExprKind::Call},
        {"\"a\" & h(1)", AnalyzedExprKind::Index},
    };
    for (const Case& c : cases) {
        auto r = p.analyze(c.expr, "string");
        EXPECT_EQ(r.messages, std::vector<std::string>{}) << c.expr;
        ASSERT_TRUE(r.expr) << c.expr;
        // The operator is itself analysed as a call, so its right operand is argument 1.
        EXPECT_EQ(p.db().exprs[p.db().exprs.args(*r.expr)[1]].kind, c.right) << c.expr;
    }
}

TEST_F(NameFixture, ExpandedNameOfAProcessOnlyInsideIt) {
    Db& db = p.db();
    RegionId pkg = p.package_region();
    Symbol label_name = intern_identifier(db, "proc");
    DeclId label = declare(db, pkg, Decl{label_name, LabelData{}, pkg, Span{}}, FileId(0));
    RegionId process = new_region(db, RegionKind::Process, pkg);
    // Ties the label to the region of its statement, which is how `proc.v` can lead from the
    // label, declared in the package, to v, declared in the process region.
    db.label_regions.insert_or_assign(label, process);
    p.object("v", "integer", ObjectClass::Variable, InterfaceKind::None, Mode::In, process);
    auto outside = p.analyze("proc.v", "integer");
    EXPECT_EQ(outside.messages,
              std::vector<std::string>{"undeclared: `proc.v`: a name declared in statement `proc` "
                                       "can be named this way only inside it"});
    // The same text is analysed again from within the process region; the place of analysis is the
    // one difference from the failing lookup above.
    auto inside = p.analyze("proc.v", CallProbe::Options::expecting("integer").at(process));
    EXPECT_EQ(inside.messages, std::vector<std::string>{});
    EXPECT_EQ(kind(inside), AnalyzedExprKind::Name);
}

TEST_F(NameFixture, MethodCallThroughAnAccessToAProtectedType) {
    Db& db = p.db();
    RegionId pkg = p.package_region();
    // The protected type owns a region of its own, and `get` is declared there and not in the
    // package. A plain `get(1)` is therefore not what is tested: the method is reached through the
    // type of its prefix.
    RegionId pt_region = new_region(db, RegionKind::Protected, pkg);
    TypeId pt = add_type(db, TypeDef{ProtectedDef{pt_region, std::nullopt}, intern(db, "counter")});
    declare(db, pkg, Decl{intern(db, "counter"), TypeDeclData{pt}, pkg, Span{}}, FileId(0));
    TypeId ptr = add_type(db, TypeDef{AccessDef{pt}, intern(db, "counter_ptr")});
    declare(db, pkg, Decl{intern(db, "counter_ptr"), TypeDeclData{ptr}, pkg, Span{}}, FileId(0));
    p.subprogram("get", {{"k", "integer"}}, "integer", true, pt_region);
    p.object("obj", "counter", ObjectClass::SharedVariable);
    p.object("h", "counter_ptr", ObjectClass::Variable);
    for (const char* expr : {"obj.get(1)", "h.get(1)"}) {
        auto r = p.analyze(expr, "integer");
        EXPECT_EQ(r.messages, std::vector<std::string>{}) << expr;
        ASSERT_TRUE(r.expr) << expr;
        const AnalyzedExpr& call = db.exprs[*r.expr];
        ASSERT_EQ(call.kind, AnalyzedExprKind::Call);
        ASSERT_TRUE(call.object()) << expr;
        // The call must carry the object whose method it is. For obj that is the name itself; h is
        // an access value, so a Deref node has to be put in between, though the source has no
        // `.all`.
        EXPECT_EQ(db.exprs[*call.object()].kind,
                  expr[0] == 'h' ? AnalyzedExprKind::Deref : AnalyzedExprKind::Name);
    }
}

TEST_F(NameFixture, PartialFormalsCombineIntoOneAggregate) {
    p.subprogram("f", {{"r", "rec"}}, "integer");
    p.object("i", "integer", ObjectClass::Variable);
    auto ok = p.analyze("f(r.a(2) => '1', r.a(0) => '0', r.b => 3)", "integer");
    EXPECT_EQ(ok.messages, std::vector<std::string>{});
    ASSERT_TRUE(ok.expr);
    // Three associations name parts of the one parameter r, so the call ends up with a single
    // argument for it, an aggregate.
    ExprId arg = p.db().exprs.args(*ok.expr)[0];
    ASSERT_EQ(p.db().exprs[arg].kind, AnalyzedExprKind::Aggregate);
    // (b => 3, a => (2 => '1', 0 => '0')): final elements first, then the group of `a`.
    auto elements = p.db().exprs.elements(arg);
    ASSERT_EQ(elements.size(), 2u);
    // Choices give elements by position in the record type: a is 0 and b is 1. Hence b comes first
    // here although it was written last.
    EXPECT_EQ(p.db().exprs.choices(elements[0].choices)[0], Choice::of_element(1));
    EXPECT_EQ(p.db().exprs.choices(elements[1].choices)[0], Choice::of_element(0));
    // The associations for r.a(2) and r.a(0) are merged into one nested aggregate for a, with an
    // entry for each of them.
    EXPECT_EQ(p.db().exprs.elements(elements[1].value).size(), 2u);
    // Every index of a formal designator is static, the last one as much as an inner one.
    const std::vector<std::string> dynamic{"association: the index in a formal designator must be "
                                           "static (associate the whole element, or use a static "
                                           "index)"};
    auto last = p.analyze("f(r.a(i) => '1', r.b => 3)", "integer");
    EXPECT_EQ(last.messages, dynamic);
    auto slice = p.analyze("f(r.a(0 to i) => \"11\", r.a(2 to 3) => \"00\", r.b => 3)", "integer");
    EXPECT_EQ(slice.messages, dynamic);
    p.subprogram("h", {{"x", "rec_array"}}, "integer");
    // Here the dynamic index is followed by `.b`, so it is not the last part of the designator.
    // One message is expected, as for the other two forms.
    auto inner = p.analyze("h(x(i).b => 1, x(0).b => 2)", "integer");
    EXPECT_EQ(inner.messages, dynamic);
}

TEST_F(NameFixture, ClassRulesOfActuals) {
    p.subprogram("fs", {{"s", "bit", ObjectClass::Signal}}, "integer");
    p.subprogram("fv", {{"s", "bit", ObjectClass::Variable}}, "integer");
    p.subprogram("fr", {{"r", "rec", ObjectClass::Variable}}, "integer");
    p.object("sig", "bv8", ObjectClass::Signal);
    p.object("var", "bv8", ObjectClass::Variable);
    p.object("k", "integer", ObjectClass::Variable);
    struct Case {
        const char* expr;
        std::vector<std::string> messages;
    };
    // A signal parameter needs a static name as its actual: sig(1) passes and sig(k) fails, since
    // k is a variable. A variable parameter has no such limit, so fv(var(k)) passes. Associating a
    // formal in parts does not loosen the rule of its class: in the last case the literal 3 for
    // r.b is refused, and the message names the whole parameter `r`.
    const Case cases[] = {
        {"fs(sig(1))", {}},
        {"fs(sig(k))",
         {"signal-actual-not-static: `sig(k)` indexes with the variable `k`, so the actual of "
          "signal parameter `s` is not a static name (pass the whole signal, or a constant "
          "index)"}},
        {"fs(var(1))", {"association: the actual of parameter `s` must be a signal"}},
        {"fv(var(k))", {}},
        {"fv('1')", {"association: the actual of parameter `s` must be a variable"}},
        // Parts of a formal follow the rules of its class.
        {"fr(r.a => var, r.b => k)", {}},
        {"fr(r.a => var, r.b => 3)", {"association: the actual of parameter `r` must be a variable"}},
    };
    for (const Case& c : cases) {
        auto r = p.analyze(c.expr, "integer");
        EXPECT_EQ(r.messages, c.messages) << c.expr;
    }
}

TEST_F(NameFixture, ConversionInTheFormalPart) {
    DeclId pr = p.subprogram("pr", {{"x", "integer", ObjectClass::Variable, Mode::Inout}},
                             std::nullopt);
    DeclId pc = p.subprogram("pc", {{"x", "integer"}}, std::nullopt);
    p.subprogram("to_bit", {{"v", "integer"}}, "bit");
    p.subprogram("to_int", {{"v", "bit"}}, "integer");
    p.object("b", "bit", ObjectClass::Variable);
    // Associates the parenthesised part of a call with procedure `proc`.
    auto associate = [&](std::string_view call, DeclId proc) {
        return p.run(call, CallProbe::Options::expecting(""),
                     [&](Analyzer& a, const syntax::NodeRef& node, Expectation) {
                         auto list = first_child_of_kind(node, NodeKind::AssociationList);
                         auto records = association_records(a, *list);
                         auto args = associate_parameters(a, node, proc, records);
                         return args ? std::optional<ExprId>((*args)[0]) : std::nullopt;
                     });
    };
    auto ok = associate("pr(to_bit(x) => to_int(b))", pr);
    EXPECT_EQ(ok.messages, std::vector<std::string>{});
    ASSERT_TRUE(ok.expr);
    const AnalyzedExpr& pc_expr = p.db().exprs[*ok.expr];
    // An inout parameter copies both ways, so two conversions are involved: to_int(b) turns the
    // bit into an integer for x on entry, and to_bit(x) turns x back into a bit on return. The
    // node keeps the variable name as target() and the return conversion as back().
    ASSERT_EQ(pc_expr.kind, AnalyzedExprKind::ParamConversion);
    EXPECT_EQ(p.db().exprs[pc_expr.target()].kind, AnalyzedExprKind::Name);
    EXPECT_EQ(p.db().exprs[pc_expr.back()].kind, AnalyzedExprKind::Call);
    // The parameter of pc has mode in, so nothing is copied back and a conversion of the formal
    // has no use.
    auto constant = associate("pc(to_bit(x) => b)", pc);
    EXPECT_EQ(constant.messages,
              std::vector<std::string>{"association: a conversion in the formal part is for "
                                       "variable parameters of mode out or inout"});
    // The added overload has a default for w, so to_bit(x) now fits two functions. The association
    // that passed above must fail, which shows that an extra parameter with a default counts
    // against a conversion.
    p.subprogram("to_bit", {{"v", "integer"}, {"w", "integer", ObjectClass::Constant, Mode::In, true}},
                 "bit");
    auto two = associate("pr(to_bit(x) => to_int(b))", pr);
    EXPECT_EQ(two.messages, std::vector<std::string>{
                                "no-match: `to_bit` is no function converting the formal to the "
                                "actual's type"});
}

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

TEST(Allocators, FormsAndTheirRules) {
    CallProbe p(VhdlVersion::Vhdl2008,
                "type int_ptr is access integer;\n"
                "type bv_ptr is access bit_vector;\n");
    ASSERT_EQ(p.declaration_lines(), std::vector<std::string>{});
    struct Case {
        const char* expr;
        const char* type;
        std::vector<std::string> messages;
        // Whether a node is expected despite the messages. A fault in the allocated subtype is
        // reported and the allocator is still built; when the expected type is not an access type
        // there is nothing to build.
        bool built;
    };
    // A bit_vector has no bounds of its own, so `new bit_vector` is refused while `new
    // bit_vector(0 to 3)` passes. For integer a range constraint is refused, although plain `new
    // integer` is fine.
    const Case cases[] = {
        {"new integer'(5)", "int_ptr", {}, true},
        {"new integer", "int_ptr", {}, true},
        {"new bit_vector(0 to 3)", "bv_ptr", {}, true},
        {"new bit_vector", "bv_ptr",
         {"range: `new BIT_VECTOR` needs a fully constrained subtype, or an initial value (`new "
          "BIT_VECTOR'(...)`)"},
         true},
        {"new integer range 0 to 7", "int_ptr",
         {"wrong-kind: an allocator's subtype can only have an index or record constraint, no "
          "range constraint or resolution function"},
         true},
        {"new integer", "integer",
         {"type-mismatch: an allocator gives an access value, and INTEGER is not an access type"},
         false},
    };
    for (const Case& c : cases) {
        auto r = p.analyze(c.expr, c.type);
        EXPECT_EQ(r.messages, c.messages) << c.expr;
        ASSERT_EQ(r.expr.has_value(), c.built) << c.expr;
        if (r.expr) {
            EXPECT_EQ(p.db().exprs[*r.expr].kind, AnalyzedExprKind::Allocator) << c.expr;
        }
    }
}

TEST(MethodAliases, CallThroughAnAliasCarriesTheObject) {
    CallProbe p(VhdlVersion::Vhdl2008, "");
    Db& db = p.db();
    RegionId pkg = p.package_region();
    RegionId pt_region = new_region(db, RegionKind::Protected, pkg);
    TypeId pt = add_type(db, TypeDef{ProtectedDef{pt_region, std::nullopt}, intern(db, "counter")});
    declare(db, pkg, Decl{intern(db, "counter"), TypeDeclData{pt}, pkg, Span{}}, FileId(0));
    DeclId get = p.subprogram("get", {{"k", "integer"}}, "integer", true, pt_region);
    DeclId obj = p.object("obj", "counter", ObjectClass::SharedVariable);
    DeclId alias =
        declare(db, pkg, Decl{intern(db, "tick"), AliasData{get}, pkg, Span{}}, FileId(0));
    // The alias data names only the method, so the object has to come from this separate map,
    // keyed by the alias declaration. Without the entry, `tick(1)` would have no source for the
    // object it acts on.
    db.method_alias_objects.insert_or_assign(alias, obj);
    auto r = p.analyze("tick(1)", "integer");
    EXPECT_EQ(r.messages, std::vector<std::string>{});
    ASSERT_TRUE(r.expr);
    const AnalyzedExpr& call = db.exprs[*r.expr];
    ASSERT_TRUE(call.object());
    // The call must refer to the declaration of obj itself, as if `obj.get(1)` had been written.
    EXPECT_EQ(db.exprs[*call.object()].decl(), obj);
}

}  // namespace
}  // namespace vexa::sema::testing
