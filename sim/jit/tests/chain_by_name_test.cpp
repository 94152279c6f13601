#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/interp/var_ref.h"
#include "sim/jit/chain_call.h"
#include "sim/jit/units.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

class ChainByName : public testing::InterpFixture {
protected:
    void SetUp() override {
        use_version(sema::VhdlVersion::Vhdl1993);
        build("package pk is\n"
              "  type panel_t is array (0 to 3) of boolean;\n"
              "  subtype same_t is panel_t;\n"
              "  shared variable shared_panel : panel_t := (others => true);\n"
              "  shared variable other_panel : panel_t := (others => false);\n"
              "  shared variable shared_count : integer := 0;\n"
              "  constant c_panel : panel_t := (others => false);\n"
              "  procedure bfm(constant a : panel_t := shared_panel; constant b : same_t := shared_panel;\n"
              "                variable c : in panel_t := shared_panel; constant d : panel_t := c_panel;\n"
              "                constant e : integer := shared_count; constant f : panel_t := other_panel);\n"
              "end package;\n"
              "package body pk is\n"
              "  procedure bfm(constant a : panel_t := shared_panel; constant b : same_t := shared_panel;\n"
              "                variable c : in panel_t := shared_panel; constant d : panel_t := c_panel;\n"
              "                constant e : integer := shared_count; constant f : panel_t := other_panel) is\n"
              "  begin end;\n"
              "end package body;\n"
              "use work.pk.all;\n"
              "entity top is end entity;\narchitecture a of top is begin\n"
              "p: process begin bfm; wait; end process;\nend architecture;\n",
              {"p"});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        std::optional<sema::DeclId> bfm = subprogram("pk", "bfm");
        ASSERT_TRUE(bfm.has_value());
        for (sema::DeclId d : db().decls[*bfm].as<sema::SubprogramData>().params) params_.push_back(d);
        ASSERT_EQ(params_.size(), 6u);
    }
    const sema::ObjectData& formal(size_t i) { return db().decls[params_[i]].as<sema::ObjectData>(); }
    // The name formal i's default takes by name, as "" when none.
    std::string taken(size_t i) {
        std::shared_ptr<const Lx> n = shared_default_name(*interp_, formal(i));
        const auto* g = n ? n->get_if<lx::Global>() : nullptr;
        return g ? std::string(db().text(db().decls[g->decl].name)) : "";
    }
    std::vector<sema::DeclId> params_;
};

// Only a constant byte array whose subtype is the shared variable's own takes it by name: a
// variable formal, another subtype, a constant's default or a scalar's keep their own passing.
TEST_F(ChainByName, SharedDefaultsTakenByName) {
    const char* want[] = {"shared_panel", "", "", "", "", "other_panel"};
    for (size_t i = 0; i < params_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(taken(i), want[i]);
    }
}

// A reference stands for a shared variable by name only when it names one whole.
TEST_F(ChainByName, ReferencesToSharedVariables) {
    std::shared_ptr<const Lx> a = shared_default_name(*interp_, formal(0));
    ASSERT_TRUE(a);
    Frame f;
    EXPECT_EQ(by_name_variable(db(), make_var_ref(a, f)), a);
    EXPECT_EQ(by_name_variable(db(), Value::of_int(3)), nullptr);
    // A constant named by reference is no shared variable.
    const auto* d = formal(3).default_value ? &*formal(3).default_value : nullptr;
    ASSERT_NE(d, nullptr);
    std::shared_ptr<const Lx> c = lowered_expr(*interp_, *d);
    ASSERT_TRUE(c && c->get_if<lx::Global>());
    EXPECT_EQ(by_name_variable(db(), make_var_ref(c, f)), nullptr);
}

// A call's argument and the chain form that serves it must take the same shared variable by name,
// or both none.
TEST_F(ChainByName, FormsTakeTheCallsVariable) {
    std::shared_ptr<const Lx> shared = shared_default_name(*interp_, formal(0));
    std::shared_ptr<const Lx> other = shared_default_name(*interp_, formal(5));
    ASSERT_TRUE(shared && other);
    struct Row {
        const Lx* took;
        const Lx* given;
        const char* why;
    };
    const Row rows[] = {
        {nullptr, nullptr, ""},
        {shared.get(), shared.get(), ""},
        {shared.get(), other.get(), "argument 0: its chain form takes another shared variable"},
        {shared.get(), nullptr, "argument 0: its chain form takes a shared variable by name"},
        {nullptr, shared.get(), "argument 0: its chain form takes no shared variable by name"},
    };
    for (const Row& r : rows) {
        ChainForm form;
        form.by_name.push_back(r.took ? (r.took == shared.get() ? shared : other) : nullptr);
        EXPECT_EQ(by_name_mismatch(form, 0, r.given).value_or(""), r.why);
    }
    // A form made before any parameter was taken by name has no entries.
    EXPECT_EQ(by_name_mismatch(ChainForm{}, 2, nullptr), std::nullopt);
}

}  // namespace
}  // namespace vexa::sim
