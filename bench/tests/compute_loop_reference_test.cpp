// The C++ references of the compute-loop benchmark compute the sums the interpreted designs
// compute, activation by activation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/compute_loop_reference.h"
#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "vhdl-sema/design.h"

namespace vexa::bench {
namespace {

using sim::ElabResult;

// Runs each VHDL design in the simulator and steps its C++ counterpart the same number of times,
// comparing the two after every activation. A report statement added to the design text carries
// its variables out as messages, one per activation, and the tests match message number round
// against the C++ state after that round. Both sides keep their state between rounds, so a
// difference in an early round can carry into later ones.
constexpr int kRounds = 4;

// Runs `text` with `report` inserted before its wait for kRounds activations; gives the
// messages reported.
std::vector<std::string> run_rounds(std::string text, std::string_view top,
                                    std::string_view report) {
    // The search text must match the design's spelling and indentation. Inserting in front of the
    // wait makes the report show the values at the end of an activation's work.
    const std::string wait = "    wait for 1 ns;";
    const size_t at = text.find(wait);
    EXPECT_NE(at, std::string::npos);
    text.insert(at, fmt::format("    report {};\n", report));
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    EXPECT_TRUE(sema::add_source_file(design, "work", "bench.vhd", text, false,
                                      sema::VhdlVersion::Vhdl2008));
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    ElabResult r = sim::elaborate(design, top, {});
    // The empty result makes the caller's size assertion stop the test before it indexes the
    // messages.
    if (!r) {
        ADD_FAILURE() << ::testing::PrintToString(r.error());
        return {};
    }
    const uint64_t ns = 1'000'000;
    // The first activation is at time 0, so four of them fall at 0, 1, 2 and 3 ns, and the run
    // ends at 3 * 1,000,000 time units.
    EXPECT_TRUE(kernel::run_until(*r->kernel, (kRounds - 1) * ns, UINT64_MAX).has_value());
    std::vector<std::string> out;
    for (const kernel::ReportEntry& e : r->kernel->state.reports) out.push_back(e.message);
    return out;
}

TEST(ComputeLoopReference, ComputeSums) {
    const std::vector<std::string> got =
        run_rounds(compute::kComputeDesign, "compute",
                   "integer'image(acc) & \" \" & integer'image(ones) & \" \" & "
                   "integer'image(t(17)) & \" \" & real'image(x)");
    ASSERT_EQ(got.size(), static_cast<size_t>(kRounds));
    compute::ComputeState c;
    for (int round = 0; round < kRounds; ++round) {
        compute::compute_round(c);
        // The space at the end closes the last integer, so an expected 12 can't match a reported
        // 123. The length of head also marks where the real number starts.
        const std::string head = fmt::format("{} {} {} ", c.acc, c.ones, c.t[17]);
        EXPECT_EQ(got[round].substr(0, head.size()), head) << "round " << round;
        const double x = std::stod(got[round].substr(head.size()));
        // The tolerance is relative, since the sum passes through text and may lose digits: for x
        // = 1000 a difference of 0.000001 is accepted. It relies on x not being negative.
        EXPECT_NEAR(x, c.x, 1e-9 * c.x) << "round " << round;
    }
}

TEST(ComputeLoopReference, RealSums) {
    const std::vector<std::string> got =
        run_rounds(compute::kRealDesign, "real_loop", "integer'image(ones) & \" \" & real'image(x)");
    ASSERT_EQ(got.size(), static_cast<size_t>(kRounds));
    compute::RealState c;
    for (int round = 0; round < kRounds; ++round) {
        compute::real_round(c);
        // Only one integer comes before the real here, so the prefix is that number and its space.
        const std::string head = fmt::format("{} ", c.ones);
        EXPECT_EQ(got[round].substr(0, head.size()), head) << "round " << round;
        const double x = std::stod(got[round].substr(head.size()));
        EXPECT_NEAR(x, c.x, 1e-9 * c.x) << "round " << round;
    }
}

TEST(ComputeLoopReference, ArraySums) {
    const std::vector<std::string> got = run_rounds(
        compute::kArrayDesign, "array_loop", "integer'image(s) & \" \" & integer'image(v(999))");
    ASSERT_EQ(got.size(), static_cast<size_t>(kRounds));
    compute::ArrayState a;
    for (int round = 0; round < kRounds; ++round) {
        compute::array_round(a);
        // Both values are integers, so the whole message is compared exactly, with no tolerance.
        EXPECT_EQ(got[round], fmt::format("{} {}", a.s, a.v[999])) << "round " << round;
    }
}

}  // namespace
}  // namespace vexa::bench
