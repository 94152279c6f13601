#include <optional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "sim/interp/interp.h"
#include "sim/jit/chain_call.h"
#include "sim/interp/tests/interp_fixture.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

class ChainBfm : public testing::InterpFixture {
protected:
    // The last declaration named `name` in region r.
    sema::DeclId last_named(sema::RegionId r, std::string_view name) {
        sema::DeclId found;
        for (sema::DeclId d : db().regions[r].decls)
            if (db().text(db().decls[d].name) == name) found = d;
        return found;
    }
};

// Each row: the declarations of process p before and around procedure `pr`, and why `pr` takes no
// chain call for where it is declared (empty: it takes one).
TEST_F(ChainBfm, ProceduresOfAProcessSeeOnlyItsConstants) {
    struct Row {
        const char* decls;
        const char* why;
    };
    const Row rows[] = {
        {"constant c : string := \"bus\"; procedure pr is begin report c; end;", ""},
        {"procedure pr is begin end; variable v : integer := 0;", ""},
        {"type t is range 0 to 3; subtype s is t range 1 to 2; procedure pr is begin end;", ""},
        {"procedure other is begin end; procedure pr is begin other; end;", ""},
        {"variable v : integer := 0; procedure pr is begin v := 1; end;", "declared in a process after its variables"},
        {"constant c : integer := 1; alias a : integer is c; procedure pr is begin end;",
         "declared in a process after its variables"},
        // The body sees what comes between it and its declaration.
        {"procedure pr; variable v : integer := 0; procedure pr is begin v := 1; end;",
         "declared in a process after its variables"},
        {"procedure pr(n : integer); variable v : integer := 0; procedure pr(n : integer) is begin v := n; end;",
         "declared in a process after its variables"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.decls);
        design_ = sema::new_design(sema::VhdlVersion::Vhdl2008);
        analyse(fmt::format("entity top is end entity;\narchitecture a of top is begin\n"
                            "p: process\n{}\nbegin\nwait;\nend process;\nend architecture;\n",
                            r.decls));
        const sema::ConcProcess* p = process("top", "p");
        ASSERT_NE(p, nullptr);
        const sema::DeclId pr = last_named(p->body->region, "pr");
        ASSERT_TRUE(pr.valid());
        const std::optional<std::string> why = enclosing_objects_refusal(db(), pr);
        EXPECT_EQ(why.value_or(""), r.why);
    }
}

TEST_F(ChainBfm, ProceduresOfSubprogramsTakeNone) {
    analyse(
        "entity top is end entity;\narchitecture a of top is begin\n"
        "p: process\n procedure outer is procedure inner is begin end; begin inner; end;\n"
        "begin\nwait;\nend process;\nend architecture;\n");
    const sema::ConcProcess* p = process("top", "p");
    ASSERT_NE(p, nullptr);
    const sema::DeclId outer = last_named(p->body->region, "outer");
    ASSERT_TRUE(outer.valid());
    const auto& sub = db().decls[outer].as<sema::SubprogramData>();
    ASSERT_TRUE(sub.body.body);
    const sema::DeclId inner = last_named(sub.body.body->region, "inner");
    ASSERT_TRUE(inner.valid());
    EXPECT_EQ(enclosing_objects_refusal(db(), inner).value_or(""), "declared in a subprogram or a protected type");
    EXPECT_EQ(enclosing_objects_refusal(db(), outer), std::nullopt);
}

// A shared variable as a constant formal's default is passed by reference; constants, literals
// and variables of other kinds are not that.
TEST_F(ChainBfm, SharedVariableDefaultsAreTold) {
    use_version(sema::VhdlVersion::Vhdl1993);
    build("package pk is\n"
          "  type panel_t is array (0 to 3) of boolean;\n"
          "  shared variable shared_panel : panel_t := (others => true);\n"
          "  constant c_panel : panel_t := (others => false);\n"
          "  procedure bfm(a : panel_t := shared_panel; b : panel_t := c_panel;\n"
          "                c : string := \"x\"; d : panel_t := (others => true); e : integer := 0);\n"
          "end package;\n"
          "package body pk is\n"
          "  procedure bfm(a : panel_t := shared_panel; b : panel_t := c_panel;\n"
          "                c : string := \"x\"; d : panel_t := (others => true); e : integer := 0) is\n"
          "  begin end;\n"
          "end package body;\n"
          "use work.pk.all;\n"
          "entity top is end entity;\narchitecture a of top is begin\n"
          "p: process begin bfm; wait; end process;\nend architecture;\n",
          {"p"});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::optional<sema::DeclId> bfm = subprogram("pk", "bfm");
    ASSERT_TRUE(bfm.has_value());
    const auto& sub = db().decls[*bfm].as<sema::SubprogramData>();
    ASSERT_EQ(sub.params.size(), 5u);
    const bool shared[] = {true, false, false, false, false};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shared_variable_default(*interp_, db().decls[sub.params[i]].as<sema::ObjectData>()), shared[i]);
    }
}

}  // namespace
}  // namespace vexa::sim
