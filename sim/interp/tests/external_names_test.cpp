// External names resolved against an elaborated hierarchy: paths of every form, the objects
// they give, the cache, and every failure message.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/elab/elaborate.h"
#include "sim/elab/scratch.h"
#include "sim/interp/external_names.h"
#include "sim/interp/names.h"
#include "sim/interp/subprograms.h"
#include "sim/lower.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

constexpr const char* kDesign = R"(library ieee; use ieee.std_logic_1164.all;
package p is
  type word is range 0 to 255;
  constant c : integer := 5;
  signal ps : bit := '1';
end package;
package other is
  type word is range 0 to 65535;
end package;
library ieee; use ieee.std_logic_1164.all; entity leaf is generic (n : integer := 0); end entity;
architecture a of leaf is
  signal s : integer := n;
  signal l : std_ulogic := '1';
  signal w : work.p.word := 3;
  constant k : integer := n * 2;
begin end architecture;
entity t is end entity;
architecture a of t is
  signal top_s : integer := 1;
begin
  u1: entity work.leaf generic map (n => 7);
  g: for i in 1 to 3 generate
    u: entity work.leaf generic map (n => i);
  end generate;
  e: for b in bit generate
    u: entity work.leaf generic map (n => bit'pos(b));
  end generate;
end architecture;
)";

class ExternalNames : public ::testing::Test {
protected:
    void SetUp() override {
        sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
        const bool ok = sema::add_source_file(design, "work", "t.vhd", kDesign, false,
                                              sema::VhdlVersion::Vhdl2008);
        for (const auto& d : design.diagnostics)
            ADD_FAILURE() << sema::format_diagnostic(design, d);
        ASSERT_TRUE(ok);
        ElabResult r = elaborate(design, "t", {});
        ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
        core_ = std::move(*r);
    }

    const sema::Db& db() const { return *core_.db; }
    Interp& interp() { return *core_.interp; }

    // The type declared (or subtyped) under `name` in package `package` ("" for any).
    TypeId type_named(std::string_view name, std::string_view package = "") const {
        for (uint32_t i = 0; i < db().decls.size(); ++i) {
            const sema::Decl& d = db().decls[sema::DeclId(i)];
            if (db().text(d.name) != name) continue;
            if (!package.empty() && !in_package(d.region, package)) continue;
            if (const auto* t = d.get_if<sema::TypeDeclData>()) return t->type;
            if (const auto* t = d.get_if<sema::SubtypeData>()) return t->type;
        }
        ADD_FAILURE() << "no type " << name;
        return {};
    }

    bool in_package(sema::RegionId region, std::string_view package) const {
        for (uint32_t i = 0; i < db().decls.size(); ++i) {
            const sema::Decl& d = db().decls[sema::DeclId(i)];
            const auto* p = d.get_if<sema::PackageData>();
            if (p && p->region == region && db().text(d.name) == package) return true;
        }
        return false;
    }

    EvalResult resolve(std::string_view from, sema::ObjectClass cls, std::string_view path,
                       TypeId ty) {
        Rc<DeclScope> scope = registered_unit(interp(), from);
        EXPECT_TRUE(scope) << from;
        return run_in_scratch(interp(), scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
            return resolve_external_name(ctx, cls, path, ty, frame);
        });
    }

    std::optional<kernel::SignalId> signal_of(std::string_view from, std::string_view path) {
        EvalResult v = resolve(from, sema::ObjectClass::Signal, path, type_named("integer"));
        if (!v || !v->is_signal()) {
            ADD_FAILURE() << path << ": " << (v ? "not a signal" : v.error());
            return std::nullopt;
        }
        return v->signal().id;
    }

    SimulationCore core_;
};

TEST_F(ExternalNames, AbsoluteRelativeAndUpwardPathsReachTheSameSignal) {
    const auto absolute = signal_of("/t", ".t.u1.s");
    EXPECT_EQ(signal_of("/t", "u1.s"), absolute);
    EXPECT_EQ(signal_of("/t/g(2)/u", "^.^.u1.s"), absolute);
    EXPECT_EQ(signal_of("/T", ".T.U1.S"), absolute);
    // Each key is cached once; the two iterations are two signals.
    EXPECT_NE(signal_of("/t", ".t.g(1).u.s"), signal_of("/t", ".t.g(3).u.s"));
    EXPECT_NE(signal_of("/t", "g(2).u.s"), absolute);
    EXPECT_TRUE(interp().external_name_cache.contains("/t\n.t.u1.s"));
    EXPECT_TRUE(interp().external_name_cache.contains("/t\nu1.s"));
}

TEST_F(ExternalNames, ConstantsAndPackageObjects) {
    const TypeId integer = type_named("integer");
    struct Case {
        std::string_view path;
        int64_t value;
    };
    const Case cases[] = {
        {".t.u1.k", 14}, {".t.g(3).u.n", 3}, {"@work.p.c", 5}, {"@p.c", 5}, {"@lib.x.p.c", 5},
    };
    for (const Case& c : cases) {
        EvalResult v = resolve("/t", sema::ObjectClass::Constant, c.path, integer);
        ASSERT_TRUE(v) << c.path << ": " << v.error();
        ASSERT_TRUE(v->is_int()) << c.path;
        EXPECT_EQ(v->int_value(), c.value) << c.path;
    }
    EvalResult ps = resolve("/t", sema::ObjectClass::Signal, "@p.ps", type_named("bit"));
    ASSERT_TRUE(ps) << ps.error();
    EXPECT_TRUE(ps->is_signal());
}

TEST_F(ExternalNames, FailuresSayWhatIsWrong) {
    using C = sema::ObjectClass;
    const TypeId integer = type_named("integer");
    struct Case {
        std::string_view from;
        C cls;
        std::string_view path;
        TypeId ty;
        std::string_view message;
    };
    const Case cases[] = {
        {"/t", C::Signal, ".t.u1.", integer,
         "<< signal .t.u1. >>: the path does not end in a name"},
        {"/t/u1", C::Signal, "^.^.s", integer,
         "<< signal ^.^.s >>: there is no instance, block or generate ``; is it "
         "elaborated yet?"},
        {"/t/u1", C::Signal, "^.^.^.s", integer,
         "<< signal ^.^.^.s >>: `^` goes above the top"},
        {"/t", C::Signal, ".t..s", integer,
         "<< signal .t..s >>: there is no instance, block or generate `.t.`; is it "
         "elaborated yet?"},
        {"/t", C::Signal, ".T.Nope.s", integer,
         "<< signal .t.nope.s >>: there is no instance, block or generate `.t.nope`; "
         "is it elaborated yet?"},
        {"/t", C::Signal, ".t.u1.zz", integer,
         "<< signal .t.u1.zz >>: no object `zz` in .t.u1"},
        {"/t", C::Constant, ".t.u1.s", integer,
         "<< constant .t.u1.s >>: `s` is a signal, not a constant"},
        {"/t", C::Signal, ".t.u1.k", integer,
         "<< signal .t.u1.k >>: `k` is a constant, not a signal"},
        {"/t", C::Variable, ".t.u1.k", integer,
         "<< variable .t.u1.k >>: `k` is a constant, not a variable"},
        {"/t", C::Constant, "@p", integer,
         "<< constant @p >>: a package path needs a package and a name"},
        {"/t", C::Constant, "@p.nope", integer,
         "<< constant @p.nope >>: no object `nope` in package `p`"},
        {"/t", C::Constant, "@nowhere.c", integer,
         "<< constant @nowhere.c >>: no object `c` in package `nowhere`"},
        {"/t", C::Signal, ".t.u1.l", type_named("bit"),
         "the signal .t.u1.l is of type STD_ULOGIC, but the external name has BIT"},
        {"/t", C::Constant, ".t.U1.k", type_named("real"),
         "the constant .t.U1.k is of type INTEGER, but the external name has REAL"},
    };
    for (const Case& c : cases) {
        EvalResult v = resolve(c.from, c.cls, c.path, c.ty);
        ASSERT_FALSE(v) << c.path;
        EXPECT_EQ(v.error(), c.message);
    }
}

TEST_F(ExternalNames, TheTypeCheckRunsOnEveryUseAndNamesSameNamedTypesByPlace) {
    const TypeId other_word = type_named("word", "other");
    for (int i = 0; i < 2; ++i) {
        EvalResult v = resolve("/t", sema::ObjectClass::Signal, ".t.u1.w", other_word);
        ASSERT_FALSE(v);
        EXPECT_EQ(v.error(),
                  "the signal .t.u1.w is of type WORD (declared at t.vhd:3:8), but the external "
                  "name has WORD (declared at t.vhd:8:8)");
    }
    EXPECT_TRUE(resolve("/t", sema::ObjectClass::Signal, ".t.u1.w", type_named("word", "p")));
}

TEST_F(ExternalNames, PathIndexesAreFilledLastFirstAndEnumerationsByPosition) {
    const TypeId integer = type_named("integer");
    std::vector<Lx> indexes;
    std::string path;
    for (int64_t k = 0; k <= 10; ++k) {
        indexes.push_back(Lx{integer, {}, lx::Const{Value::of_int(k * 100)}});
        path += fmt::format("(#{})", k);
    }
    indexes.push_back(Lx{type_named("bit"), {}, lx::Const{Value::of_int(1)}});
    path += "(#11)";
    std::string want;
    for (int64_t k = 0; k <= 10; ++k) want += fmt::format("({})", k * 100);
    want += "(1)";
    auto got = run_in_scratch(interp(), registered_unit(interp(), "/t"),
                              [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
                                  return external_name_path(ctx, path, indexes, frame);
                              });
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, want);
    // The iteration of an enumeration generate is found by its position.
    EXPECT_TRUE(signal_of("/t", ".t.e(1).u.s"));
}

}  // namespace
}  // namespace vexa::sim
