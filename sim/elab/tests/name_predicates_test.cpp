// The expression and name predicates of elaboration, over expressions built in the analysed
// database and a scope whose signals are bound by hand.

#include "sim/elab/name_predicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/interp/interp.h"
#include "sim/scope.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

using sema::AttrKind;
using sema::AttrPrefix;
using sema::ExprId;

// The defaults of k and nb are here for their operators: SetUp takes the predefined + from c + 1
// and the predefined not from not true. f and g have no bodies, as the tests only build calls to
// them. av renames the whole of v, so a name through av must lead back to the signal v.
constexpr std::string_view kFirst = R"(
package np is
  signal a, b : integer;
  signal v : bit_vector(0 to 7);
  constant c : integer := 3;
  constant k : integer := c + 1;
  constant nb : boolean := not true;
  function f (x : integer) return integer;
  impure function g return integer;
  alias av : bit_vector(0 to 7) is v;
end package;
)";
// Being in a file of its own gives z a different source file from the declarations of np.
constexpr std::string_view kSecond = "package other is constant z : integer := 0; end package;";

// GoogleTest creates a new object for each test, so the expressions a test adds to the database do
// not reach the next one.
struct NamePredicates : ::testing::Test {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    sema::RegionId region{};
    Rc<DeclScope> root = new_instance_scope({}, "");
    Rc<DeclScope> scope;
    sema::TypeId int_ty{}, bool_ty{}, bv_ty{};
    sema::DeclId plus{}, not_op{};

    void SetUp() override {
        ASSERT_TRUE(sema::add_source_file(design, "work", "np.vhd", std::string(kFirst), false,
                                          sema::VhdlVersion::Vhdl2008));
        ASSERT_TRUE(sema::add_source_file(design, "work", "other.vhd", std::string(kSecond),
                                          false, sema::VhdlVersion::Vhdl2008));
        for (const auto& d : design.diagnostics)
            ADD_FAILURE() << sema::format_diagnostic(design, d);
        // region must be set before the lines below, because decl(), and through it obj() and
        // name(), search it.
        region = package("np");
        int_ty = obj("a").type;
        bv_ty = obj("v").type;
        bool_ty = obj("nb").type;
        plus = db().exprs[*obj("k").default_value].callee();
        not_op = db().exprs[*obj("nb").default_value].callee();
        // The three signals get ids by position: a is 0, b is 1 and v is 2. c is bound to a plain
        // integer instead, which is how the scope tells a constant from a signal. av is left
        // unbound, so it has to be resolved through its declaration.
        scope = new_instance_scope(root, "/t");
        uint32_t id = 0;
        for (const char* s : {"a", "b", "v"}) {
            const sema::DeclId d = decl(s);
            scope->values[d] = Value::of_signal(
                whole_signal_ref(kernel::SignalId(id++), obj(s).type, std::nullopt));
        }
        scope->values[decl("c")] = Value::of_int(3);
    }
    sema::Db& db() { return design.db; }
    sema::RegionId package(std::string_view name) {
        auto lib = sema::find_library(db(), *db().symbols.lookup("work"));
        const sema::DeclId unit = db().libraries[*lib].units.at(*db().symbols.lookup(name));
        return db().decls[unit].as<sema::PackageData>().region;
    }
    // Takes the first declaration without a test, so the name must exist in the current region and
    // should not be overloaded.
    sema::DeclId decl(std::string_view name) {
        return db().regions[region].lookup(*db().symbols.lookup(name))[0];
    }
    const sema::ObjectData& obj(std::string_view name) {
        return db().decls[decl(name)].as<sema::ObjectData>();
    }
    // An alias has no ObjectData, so its type falls back to bv_ty. That is right for av, and
    // another kind of declaration would need its own type.
    ExprId name(std::string_view n) {
        const sema::Decl& d = db().decls[decl(n)];
        const auto* o = d.get_if<sema::ObjectData>();
        return db().exprs.add_name(decl(n), o ? o->type : bv_ty, {});
    }
    ExprId lit(int64_t v) { return db().exprs.add_literal(sema::lit_integer(v), int_ty, {}); }
    // The node is typed int_ty whatever the callee, even for not_op, so a test must not rely on
    // the type of a call.
    ExprId call(sema::DeclId f, std::vector<ExprId> args) {
        return db().exprs.add_call(f, args, std::nullopt, int_ty, {});
    }
    ExprId add(ExprId x, ExprId y) { return call(plus, {x, y}); }
    ExprId index(ExprId p, ExprId i) { return db().exprs.add_index(p, std::vector{i}, int_ty, {}); }
    ExprId slice(ExprId p, ExprId l, ExprId r) {
        return db().exprs.add_slice(p, db().exprs.add_explicit_range(l, false, r, int_ty), bv_ty,
                                    {});
    }
    ExprId attr(ExprId prefix, AttrKind k, std::optional<ExprId> arg = std::nullopt) {
        return db().exprs.add_attr(AttrPrefix::of_value(prefix), k, arg, bool_ty, {});
    }
    // Maps the collected expressions to declarations so that they compare easily. An entry that is
    // not a plain name, such as a whole 'Stable attribute, becomes none().
    std::vector<sema::DeclId> read_names(ExprId e) {
        std::vector<ExprId> found;
        collect_read_signals(db(), e, *scope, found);
        std::vector<sema::DeclId> out;
        for (ExprId x : found)
            out.push_back(db().exprs[x].kind == sema::AnalyzedExprKind::Name
                              ? db().exprs[x].decl()
                              : sema::DeclId::none());
        return out;
    }
};

TEST_F(NamePredicates, CollectReadSignals) {
    // a is read twice but listed once, in order of first reading.
    EXPECT_EQ(read_names(add(add(name("a"), name("a")), name("b"))),
              (std::vector{decl("a"), decl("b")}));
    // Implicit-signal attributes are kept whole, each occurrence.
    EXPECT_EQ(read_names(add(attr(name("a"), AttrKind::Stable), attr(name("a"), AttrKind::Stable))),
              (std::vector{sema::DeclId::none(), sema::DeclId::none()}));
    // 'Event is not kept whole like 'Stable: the signal under it is what gets collected.
    EXPECT_EQ(read_names(attr(name("a"), AttrKind::Event)), std::vector{decl("a")});
    EXPECT_EQ(read_names(add(name("c"), lit(1))), std::vector<sema::DeclId>{});
    // The index is a signal too, so v(b) depends on both v and b.
    EXPECT_EQ(read_names(index(name("v"), name("b"))), (std::vector{decl("v"), decl("b")}));
}

TEST_F(NamePredicates, ActualIsDirect) {
    sema::DeclId f = decl("f");
    struct Case {
        ExprId e;
        bool expected;
        const char* what;
    };
    // The callee matters as well as the operands. A call of the declared function f on a signal is
    // direct, but the predefined not is rejected even on a literal. The predefined + is direct
    // over c and 1, where no signal is read, and is not over a and 1.
    const std::vector<Case> cases = {
        {name("a"), true, "a signal"},
        {index(name("v"), lit(3)), true, "an element"},
        {call(f, {name("a")}), true, "a conversion function of a signal"},
        {db().exprs.add_convert(name("a"), int_ty, {}), true, "a type conversion"},
        {call(not_op, {name("a")}), false, "an implicit operator"},
        {add(name("a"), lit(1)), false, "an expression reading a signal"},
        {lit(5), true, "a literal"},
        {add(name("c"), lit(1)), true, "a constant expression"},
        {call(not_op, {lit(1)}), false, "an implicit operator on a literal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actual_is_direct(db(), c.e, *scope), c.expected) << c.what;
}

TEST_F(NamePredicates, SignalNamesAndRoots) {
    // An index must be static for the result to be a signal name: c is a constant, while a in the
    // next check is a signal. The slice after that is accepted even with signals as its bounds.
    EXPECT_TRUE(is_signal_name(db(), index(name("v"), name("c")), *scope));
    EXPECT_FALSE(is_signal_name(db(), index(name("v"), name("a")), *scope));
    EXPECT_TRUE(is_signal_name(db(), slice(name("v"), name("a"), name("b")), *scope));
    EXPECT_FALSE(is_signal_name(db(), name("c"), *scope));

    // SetUp gave v the id 2, which is expected here because av renames v. The index 2 matches it
    // only by coincidence.
    RootSignal through_alias = root_signal_id(db(), index(name("av"), lit(2)), *scope);
    EXPECT_TRUE(through_alias.found);
    EXPECT_EQ(through_alias.signal, kernel::SignalId(2));
    // With no signal at the root, found is false but decl still names the object that was reached.
    RootSignal constant = root_signal_id(db(), name("c"), *scope);
    EXPECT_FALSE(constant.found);
    EXPECT_EQ(constant.decl, decl("c"));
    std::vector<kernel::SignalId> ids;
    collect_root_signal_ids(db(), slice(name("av"), lit(0), lit(3)), *scope, ids);
    EXPECT_EQ(ids, std::vector{kernel::SignalId(2)});
}

TEST_F(NamePredicates, StaticAndImpure) {
    EXPECT_TRUE(expr_is_elab_static(db(), add(lit(3), name("c"))));
    // A call of a declared function is not static, even though its only argument is a constant.
    EXPECT_FALSE(expr_is_elab_static(db(), call(decl("f"), {name("c")})));
    EXPECT_FALSE(expr_is_elab_static(db(), name("a")));
    // The prefix decides: integer'high on a type is static, while v'length on an object is not,
    // although v has fixed bounds.
    EXPECT_TRUE(expr_is_elab_static(
        db(), db().exprs.add_attr(AttrPrefix::of_type(int_ty), AttrKind::High, {}, int_ty, {})));
    EXPECT_FALSE(expr_is_elab_static(db(), attr(name("v"), AttrKind::Length)));

    const ExprId impure = call(decl("g"), {});
    EXPECT_TRUE(calls_impure_function(db(), index(name("v"), impure)));
    EXPECT_FALSE(calls_impure_function(
        db(), db().exprs.add_attr(AttrPrefix::of_type(int_ty), AttrKind::Image, impure, int_ty,
                                  {})));
}

TEST_F(NamePredicates, ScopeSourceFileTakesTheSmallestDeclaration) {
    const sema::RegionId other = package("other");
    const sema::DeclId z = db().regions[other].lookup(*db().symbols.lookup("z"))[0];
    // Stops the test if c does not have the smaller id, since the expectation below rests on that
    // order.
    ASSERT_LT(decl("c"), z);
    Rc<DeclScope> holder = new_instance_scope(root, "/h");
    holder->values[z] = Value::of_int(0);  // the larger id first
    holder->values[decl("c")] = Value::of_int(3);
    // This scope holds no values of its own, so the file has to come from its parent, where c wins
    // over z by id and not by order of insertion.
    Rc<DeclScope> empty = new_instance_scope(holder, "/h/e");
    EXPECT_EQ(scope_source_file(*empty, db()), sema::decl_file(db(), decl("c")));
    // Shows that the two files differ; if they were equal, the check above would pass whichever
    // declaration was chosen.
    EXPECT_NE(sema::decl_file(db(), decl("c")), sema::decl_file(db(), z));
    // Neither this scope nor root has a declaration to take a file from, so there is no result.
    EXPECT_EQ(scope_source_file(*new_instance_scope(root, "/x"), db()), std::nullopt);
}

}  // namespace
}  // namespace vexa::sim
