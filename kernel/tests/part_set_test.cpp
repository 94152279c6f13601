// Sets interned at run time find the design's equal sets.

#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/tests/cycle_helpers.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using namespace test;

// Design sets, unsorted and repeated, against sets interned later: an equal set (in any order,
// with repeats, ranges that cover the whole value) gets the id of the first equal design set.
TEST(PartSets, RunTimeSetsFindEqualDesignSets) {
    KernelDesign d = new_kernel_design();
    const SignalId a = add_logic(d, "a", "0");
    const SignalId b = add_int(d, "b");
    const SignalId v = add_logic(d, "v", "0000");
    const SignalPart pa = SignalPart::whole(a), pb = SignalPart::whole(b);
    const SignalPart vlo = SignalPart::range(v, 0, 2);
    std::vector<uint32_t> ids;
    add_idle(d, "p", [&](ProcessDrivers& h) {
        ids.push_back(h.add_sensitivity_set(std::vector{pb, pa}));       // 0
        ids.push_back(h.add_sensitivity_set(std::vector{pa}));           // 1
        ids.push_back(h.add_sensitivity_set(std::vector{pa, pb}));       // 2: equals 0
        ids.push_back(h.add_sensitivity_set(std::vector{vlo, pa, vlo}));  // 3
        h.set_static_sensitivity(ids[1]);
    });
    Kernel k = build(std::move(d));
    const size_t design_sets = k.state.sens_sets.size();
    ASSERT_EQ(design_sets, 4u);

    struct Row {
        std::vector<SignalPart> parts;
        uint32_t id;  // UINT32_MAX: a new set
    };
    const Row rows[] = {
        {{pa, pb}, ids[0]},
        {{pb, pa, pb}, ids[0]},
        {{pa}, ids[1]},
        {{SignalPart::range(a, 0, 1)}, ids[1]},
        {{pa, vlo}, ids[3]},
        {{SignalPart::range(v, 0, 3)}, UINT32_MAX},
        {{pb}, UINT32_MAX},
    };
    for (const Row& row : rows) {
        const uint32_t got = intern_sensitivity(k.state, row.parts);
        if (row.id == UINT32_MAX) {
            EXPECT_GE(got, design_sets);
            EXPECT_EQ(intern_sensitivity(k.state, row.parts), got);  // and found again
        } else {
            EXPECT_EQ(got, row.id);
        }
    }
    EXPECT_EQ(k.state.sens_sets.size(), design_sets + 2);
}

// A process whose wait names its own sensitivity list, interned at run time, keeps waking on it
// and registers no wait set of its own.
TEST(PartSets, WaitOnTheOwnListUsesTheStaticSet) {
    KernelDesign d = new_kernel_design();
    const SignalId a = add_logic(d, "a", "0");
    std::vector<uint32_t> runs;
    auto drv = std::make_shared<DriverId>();
    add_scripted(
        d, "stim",
        [=](KernelState& st, uint32_t run) {
            if (run < 3) assign(st, *drv, ValueBuf::from_bytes({uint8_t(run % 2 ? 2 : 3)}));
            return ProcessOutcome::after(kNs);
        },
        [=](ProcessDrivers& h) { *drv = h.add_driver_part(a, 0, 1); });
    const ProcessId p = add_scripted(
        d, "p",
        [&, a](KernelState& st, uint32_t run) {
            runs.push_back(run);
            const SignalPart part = SignalPart::whole(a);
            return ProcessOutcome::on(intern_sensitivity(st, std::span<const SignalPart>(&part, 1)));
        },
        [=](ProcessDrivers& h) {
            h.set_static_sensitivity(h.add_sensitivity_set(std::vector{SignalPart::whole(a)}));
        });
    Kernel k = build(std::move(d));
    ASSERT_TRUE(run_until(k, 10 * kNs, UINT64_MAX).has_value());
    EXPECT_EQ(runs.size(), 4u);  // initialisation and three events
    EXPECT_FALSE(k.state.waits[idx(p)].wait_set.has_value());
    EXPECT_TRUE(wait_watchers(k.state, a).empty());
}

}  // namespace
}  // namespace vexa::kernel
