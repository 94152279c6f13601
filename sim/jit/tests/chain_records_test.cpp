#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/jit/chain_call.h"
#include "sim/jit/flat.h"
#include "sim/jit/records.h"
#include "sim/jit/units.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

class ChainRecords : public testing::InterpFixture {};

// Which record arguments a chain call fixes (the same value at every call, passed as a kept
// image): package constants, given or by default, and aggregates of literals; not a variable, a
// process's constant, an aggregate reading a variable, a variable formal or a record with no flat
// layout.
TEST_F(ChainRecords, RecordArgumentsTheCallFixes) {
    use_version(sema::VhdlVersion::Vhdl2008);
    build("package pk is\n"
          "  type t_cfg is record n : natural; flag : boolean; tag : string(1 to 2); end record;\n"
          "  type t_open is record b : bit_vector; end record;\n"
          "  constant C_CFG : t_cfg := (n => 1, flag => false, tag => \"df\");\n"
          "  constant C_OTHER : t_cfg := (n => 7, flag => true, tag => \"ot\");\n"
          "  constant C_OPEN : t_open := (b => \"01\");\n"
          "  procedure bfm(constant a : t_cfg := C_CFG; variable b : in t_cfg := C_CFG;\n"
          "                constant c : t_open := C_OPEN);\n"
          "end package;\n"
          "package body pk is\n"
          "  procedure bfm(constant a : t_cfg := C_CFG; variable b : in t_cfg := C_CFG;\n"
          "                constant c : t_open := C_OPEN) is\n"
          "  begin end;\n"
          "end package body;\n"
          "use work.pk.all;\n"
          "entity top is end entity;\narchitecture a of top is begin\n"
          "p: process\n"
          "  variable v : t_cfg := C_OTHER;\n"
          "  constant pc : t_cfg := C_OTHER;\n"
          "begin\n"
          "  wait for 1 ns;\n"
          "  bfm;\n"
          "  bfm(C_OTHER);\n"
          "  bfm((n => 2, flag => true, tag => \"ag\"));\n"
          "  bfm(v);\n"
          "  bfm(pc);\n"
          "  bfm((n => v.n, flag => true, tag => \"vv\"));\n"
          "  wait;\n"
          "end process;\nend architecture;\n",
          {"p"});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    run(1);  // at the first wait: the frame holds the process's objects
    ASSERT_FALSE(states_[0]->frames.empty());
    Frame& frame = states_[0]->frames.front();
    std::vector<const op::Call*> calls;
    for (const CodeOp& op : frame.code->ops)
        if (const auto* c = op.get_if<op::Call>()) calls.push_back(c);
    ASSERT_EQ(calls.size(), 6u);
    const auto& sub = db().decls[calls[0]->proc].as<sema::SubprogramData>();
    ASSERT_EQ(sub.params.size(), 3u);
    ExecCtx ctx{kernel_->state, *interp_, states_[0]->info};
    JitUnits units;
    auto fixed = [&](const op::Call& c, size_t i) {
        const LArg& arg = c.args[i];
        const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
        const auto* v = std::get_if<lx::ValueArg>(&arg.kind);
        const Lx* actual = v ? &v->value : a && a->actual ? a->actual.get() : nullptr;
        return chain_record_argument(ctx, sub.params[i], db().decls[sub.params[i]].as<sema::ObjectData>(), arg,
                                     actual, frame, units);
    };
    const bool want[] = {true, true, true, false, false, false};
    for (size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(k);
        std::optional<ChainRecordArg> r = fixed(*calls[k], 0);
        ASSERT_EQ(r.has_value(), want[k]);
        if (!r) continue;
        // The image holds the value the interpreter passes.
        EXPECT_TRUE(value_eq(read_flat_record(*r->layout, r->image, r->layout->size), *r->value));
    }
    EXPECT_FALSE(fixed(*calls[0], 1).has_value());
    EXPECT_FALSE(fixed(*calls[0], 2).has_value());
    // A form's record parameter takes records of its own layout.
    std::optional<ChainRecordArg> a = fixed(*calls[0], 0);
    ASSERT_TRUE(a);
    ChainForm form;
    form.records = {a->layout, nullptr};
    EXPECT_EQ(record_mismatch(form, 0, a->layout.get()), std::nullopt);
    EXPECT_EQ(record_mismatch(form, 1, nullptr), std::nullopt);
    EXPECT_EQ(record_mismatch(form, 1, a->layout.get()).value_or(""), "argument 1: its chain form takes another record");
    EXPECT_EQ(record_mismatch(form, 0, nullptr).value_or(""), "argument 0: its chain form takes another record");
}

}  // namespace
}  // namespace vexa::sim
