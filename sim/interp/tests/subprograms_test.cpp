// Callee facts cached per run: body code, may-wait, native kinds, call plans, the unit registry,
// the library of a declaration; and the argument operations that need no running call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/interp/calls.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/interp/var_ref.h"
#include "sim/lower.h"

namespace vexa::sim {
namespace {

class CalleeFacts : public testing::InterpFixture {
protected:
    // `text` with an empty entity `top` and architecture `a` holding `decls` and process `p`.
    void build_decls(std::string_view before, std::string_view decls) {
        build(fmt::format("{}\nentity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process begin wait; end process;\nend architecture;\n",
                          before, decls),
              {"p"});
        ctx_.emplace(ExecCtx{kernel_->state, *interp_, info_});
    }
    // The subprogram called `name` (the declaration, not a separate body).
    DeclId find(std::string_view name) {
        auto want = sema::find_name(db(), name);
        VEXA_CHECK(want.has_value(), "test name not found");
        for (uint32_t i = 0; i < db().decls.size(); ++i) {
            const sema::Decl& d = db().decls[DeclId(i)];
            if (d.name == *want && d.get_if<sema::SubprogramData>()) return DeclId(i);
        }
        VEXA_CHECK(false, "test subprogram not found");
        return DeclId(0);
    }
    ExecCtx& ctx() { return *ctx_; }
    Frame frame() { return scratch_frame(*interp_, Rc<DeclScope>::make()); }

    ProcessInfo info_;
    std::optional<ExecCtx> ctx_;
};

TEST_F(CalleeFacts, MayWait) {
    build_decls("", R"(
  procedure plain(n : integer) is
  begin
    if n > 0 then plain(n - 1); end if;
  end procedure;
  procedure waits(n : integer) is
  begin
    if n > 0 then waits(n - 1); end if;
    wait for 1 ns;
  end procedure;
  procedure b(n : integer);
  procedure a(n : integer) is
  begin
    b(n);
    wait for 1 ns;
  end procedure;
  procedure b(n : integer) is
  begin
    if n > 0 then a(n - 1); end if;
  end procedure;
  procedure outer is
  begin
    waits(1);
  end procedure;)");
    EXPECT_FALSE(may_wait(ctx(), find("plain")));
    EXPECT_TRUE(may_wait(ctx(), find("waits")));
    EXPECT_TRUE(may_wait(ctx(), find("outer")));
    // A first: B is analysed under A's provisional answer and keeps it.
    EXPECT_TRUE(may_wait(ctx(), find("a")));
    EXPECT_FALSE(may_wait(ctx(), find("b")));
}

TEST_F(CalleeFacts, BodyCodeIsBuiltOnceAndKnowsItsLibrary) {
    build_decls(R"(library ieee;
use ieee.numeric_std.all;
package nb is
  function later(n : integer) return integer;
end package;
package pk is
  function twice(n : integer) return integer;
end package;
package body pk is
  function twice(n : integer) return integer is
  begin
    return 2 * n;
  end function;
end package body;
library ieee;
use ieee.numeric_std.all;
use work.pk.all;)",
                "");
    Interp& in = *interp_;
    auto code = sim::subprogram_code(in, find("twice"));
    ASSERT_TRUE(code.has_value());
    EXPECT_FALSE((*code)->ieee);
    EXPECT_EQ((*code)->subprogram, std::optional<DeclId>(find("twice")));
    auto again = sim::subprogram_code(in, find("twice"));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->get(), code->get());
    EXPECT_EQ(sim::subprogram_code(in, find("later")).error(), kNoBody);

    EXPECT_EQ(db().text(*library_of_decl(in, find("twice"))), "work");
    EXPECT_EQ(ieee_package_name(in, find("twice")), std::nullopt);
    const DeclId to_unsigned = find("to_unsigned");
    EXPECT_EQ(db().text(*library_of_decl(in, to_unsigned)), "ieee");
    EXPECT_EQ(ieee_package_name(in, to_unsigned), std::optional<std::string>("numeric_std"));
    auto ieee_code = sim::subprogram_code(in, to_unsigned);
    ASSERT_TRUE(ieee_code.has_value());
    EXPECT_TRUE((*ieee_code)->ieee);
    // TO_UNSIGNED (ARG, SIZE : NATURAL) has a native implementation, and the answer is kept;
    // a subprogram outside library IEEE has none.
    EXPECT_EQ(native_kind(in, to_unsigned) & 0xFF, 13u);
    EXPECT_EQ(in.call_caches.native_kinds[to_unsigned.value] & 0xFF, 13u);
    EXPECT_EQ(native_kind(in, find("twice")) & 0xFF, kNativeNone);
}

TEST_F(CalleeFacts, TheFirstRegistrationOfAUnitNameWins) {
    build_decls("", "");
    Rc<DeclScope> first = new_instance_scope({}, "/Top/U1");
    Rc<DeclScope> second = new_instance_scope({}, "/top/u1");
    register_unit_name(*interp_, first);
    register_unit_name(*interp_, second);
    EXPECT_EQ(registered_unit(*interp_, "/TOP/u1").get(), first.get());
    EXPECT_FALSE(registered_unit(*interp_, "/top/u2"));
}

TEST_F(CalleeFacts, PlansOnlyForCallsThatNeedNoCopyBack) {
    build_decls("", R"(
  function pure_f(a : integer; b : bit_vector) return integer is
  begin
    return a;
  end function;
  impure function impure_f(a : integer) return integer is
  begin
    return a;
  end function;
  procedure with_out(a : in integer; b : out integer) is
  begin
    b := a;
  end procedure;
  procedure only_in(a : in integer) is
  begin
  end procedure;)");
    Frame f = frame();
    const Lx name{sema::kUniversalInteger, {}, lx::Const{Value::of_int(1)}};
    auto by_value = [&] { return LArg{lx::ValueArg{name}}; };
    auto by_name = [&] { return LArg{lx::ActualArg{std::make_shared<const Lx>(name)}}; };

    auto p = compile_call_target(ctx(), find("pure_f"), std::vector<LArg>{by_value(), by_name()}, f);
    ASSERT_TRUE(p.has_value());
    EXPECT_FALSE((*p)->impure);
    EXPECT_EQ((*p)->params.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<check::Int>((*p)->checks[0]));
    EXPECT_TRUE(std::holds_alternative<check::Pass>((*p)->checks[1]));
    auto q = compile_call_target(ctx(), find("impure_f"), std::vector<LArg>{by_value()}, f);
    ASSERT_TRUE(q.has_value());
    EXPECT_TRUE((*q)->impure);
    // The same callee shares one compiled-code cell across its plans.
    auto p2 = compile_call_target(ctx(), find("pure_f"), std::vector<LArg>{by_value(), by_name()}, f);
    EXPECT_EQ((*p2)->native.get(), (*p)->native.get());
    // A missing argument, a procedure, a fixed argument: no plan.
    EXPECT_FALSE(compile_call_target(ctx(), find("pure_f"), std::vector<LArg>{by_value()}, f));
    EXPECT_FALSE(compile_call_target(ctx(), find("only_in"), std::vector<LArg>{by_value()}, f));
    EXPECT_FALSE(compile_call_target(ctx(), find("impure_f"),
                                     std::vector<LArg>{LArg{lx::FixedArg{Value::of_int(1)}}}, f));

    EXPECT_TRUE(compile_callee(ctx(), find("only_in"), std::vector<LArg>{by_name()}, f));
    EXPECT_TRUE(compile_callee(ctx(), find("with_out"), std::vector<LArg>{by_value(), by_value()}, f));
    EXPECT_FALSE(compile_callee(ctx(), find("with_out"), std::vector<LArg>{by_value(), by_name()}, f));
}

TEST_F(CalleeFacts, ArgumentChecks) {
    Value bits = array_from_bytes(std::vector<uint8_t>{0, 1, 1}, 0, Dir::To);
    struct Case {
        Value v;
        ParamCheck check;
        bool fits;
    };
    const Case cases[] = {
        {Value::of_int(5), check::Int{0, 10}, true},
        {Value::of_int(11), check::Int{0, 10}, false},
        {Value::of_int(-1), check::Int{0, 10}, false},
        {Value::of_int(5), check::General{}, false},
        {Value::of_int(5), check::Pass{}, false},
        {Value::of_real(1.0), check::Int{0, 10}, false},
        {bits, check::Pass{}, true},
        {bits, check::Array{0, Dir::To, 3}, true},
        {bits, check::Array{1, Dir::To, 3}, false},
        {bits, check::Array{0, Dir::Downto, 3}, false},
        {bits, check::Array{0, Dir::To, 4}, false},
        {bits, check::Int{0, 10}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(argument_fits_check(cases[i].v, cases[i].check), cases[i].fits) << "case " << i;
}

TEST_F(CalleeFacts, ArgumentErrors) {
    build_decls("", R"(
  constant k : integer := 3;
  function f(a : integer; b : integer := k + 1) return integer is
  begin
    return a + b;
  end function;)");
    Frame fr = frame();
    const DeclId f = find("f");
    const auto& params = db().decls[f].as<sema::SubprogramData>().params;
    EXPECT_EQ(eval_argument(ctx(), params[0], 0, {}, fr).error(), "not a subprogram");
    EXPECT_EQ(eval_argument(ctx(), f, 0, {}, fr).error(), "a required argument is missing");
    EXPECT_EQ(eval_parameter_default(ctx(), params[0], fr).error(), "a required argument is missing");
    EvalResult d = eval_argument(ctx(), f, 1, {}, fr);
    ASSERT_TRUE(d.has_value()) << d.error();
    EXPECT_EQ(as_int(*d), 4);
    // The default is lowered once, however often it is evaluated.
    const size_t lowered = interp_->eval_caches.lowered_exprs.size();
    EXPECT_EQ(as_int(*eval_parameter_default(ctx(), params[1], fr)), 4);
    EXPECT_EQ(interp_->eval_caches.lowered_exprs.size(), lowered);
}

// A name frozen for a reference keeps the element its index selected at the time of the call.
TEST_F(CalleeFacts, FrozenNamesKeepTheirIndexes) {
    build_decls("", R"(
  procedure touch(variable v : inout bit_vector) is
  begin
  end procedure;)");
    Frame fr = frame();
    const Lx index{sema::kUniversalInteger, {}, lx::Local{0, DeclId(0)}};
    Rc<SlotMap> slots = Rc<SlotMap>::make();
    slots->number(DeclId(0));
    fr.scope = take_pooled_scope(slots);
    scope_set_slot(*fr.scope, 0, Value::of_int(7));
    const Lx name{sema::kUniversalInteger, {},
                  lx::Index{platform::Box<Lx>(Lx{sema::kUniversalInteger, {}, lx::Name{DeclId(1)}}),
                            {index}}};
    FrozenName frozen = freeze_name(ctx(), name, fr);
    ASSERT_TRUE(frozen.has_value());
    ASSERT_TRUE(frozen->has_value());
    const auto& ix = *(*frozen)->get_if<lx::Index>();
    ASSERT_EQ(ix.indexes.size(), 1u);
    ASSERT_EQ(ix.indexes[0].tag(), LxTag::Const);
    EXPECT_EQ(ix.indexes[0].get_if<lx::Const>()->value.int_value(), 7);
    EXPECT_EQ(ix.prefix->tag(), LxTag::Name);
    // A whole name has nothing to freeze; the reference shares the caller's scopes.
    auto whole = std::make_shared<const Lx>(Lx{sema::kUniversalInteger, {}, lx::Name{DeclId(1)}});
    EXPECT_FALSE(*freeze_name(ctx(), *whole, fr));
    EvalResult r = freeze_name_expr(ctx(), whole, fr);
    ASSERT_TRUE(r && r->is_by_ref());
    const FrozenVarRef& ref = frozen_ref(r->var_ref());
    EXPECT_EQ(ref.name.get(), whole.get());
    EXPECT_EQ(ref.scope.get(), fr.scope.get());
    EXPECT_EQ(ref.decl_scope.get(), fr.decl_scope.get());
}

}  // namespace
}  // namespace vexa::sim
