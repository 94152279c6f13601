// Reports: the assertion formats, control pictures, counters, enable flags and stop severity.

#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "sim/interp/statements.h"
#include "sim/tests/std_types.h"

namespace vexa::sim {
namespace {

using kernel::Severity;

TEST(AssertFormat, Placeholders) {
    struct Case {
        std::string_view format;
        Severity severity;
        std::string_view message;
        uint64_t now;
        std::string_view want;
    };
    const uint64_t ns = 1'000'000;
    const Case cases[] = {
        {"{S}: {r}", Severity::Error, "boom", 0, "ERROR: boom"},
        {"{{r}", Severity::Note, "m", 0, "{r}"},
        {"a}b", Severity::Note, "m", 0, "a}b"},
        {"{s:>8}", Severity::Note, "", 0, "    note"},
        {"{s:*^9}", Severity::Error, "", 0, "**error**"},
        {"{r:3}", Severity::Note, "toolong", 0, "toolong"},
        {"{t}", Severity::Note, "", 2 * ns, "2000000 fs"},
        {"{t.ns}", Severity::Note, "", 2500 * 1000, "2.5 ns"},
        {"[{t:>10.ns}]", Severity::Note, "", 2500 * 1000, "[    2.5 ns]"},
        {"{t.ps}", Severity::Note, "", 2 * ns, "2000 ps"},
        {"{t.xyz}", Severity::Note, "", 2 * ns, "2000000 xyz"},
        {"{t.ns}", Severity::Note, "", 1500 * 1000, "1.5 ns"},
        {"{t.ps}", Severity::Note, "", 1500 * 1000, "1500 ps"},
        {"{t.sec}", Severity::Note, "", 1'000'000'000'000'001ull, "1.000000000000001 sec"},
        {"{t.m}", Severity::Note, "", 90'000'000'000'000'000ull, "1.5 m"},
        {"{x}|{}|{path}", Severity::Note, "", 0, "/top/dut/p|/top/dut/p|/top/dut/p"},
        {"{s:-5}|", Severity::Note, "", 0, "note|"},
        {"{s:x}|", Severity::Note, "", 0, "note|"},
        {"{r:<6}|", Severity::Note, "ab", 0, "ab    |"},
        {"{r", Severity::Failure, "open", 0, "open"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand_assert_format(c.format, c.severity, c.message, c.now, ":top:dut:p:"),
                  c.want)
            << c.format;
    }
}

TEST(AssertFormat, ControlCharactersShownAsPictures) {
    EXPECT_EQ(visible_controls("a\rb"), "a\u240Db");
    EXPECT_EQ(visible_controls("tab\tand\nline"), "tab\tand\nline");
    EXPECT_EQ(visible_controls(std::string("x\x7fy\x01", 4)), "x\u2421y\u2401");
    EXPECT_EQ(visible_controls("caf\u00e9"), "caf\u00e9");
}

TEST(TimeText, LargestUnitThatDivides) {
    EXPECT_EQ(time_text(-1'000'000), "-1 ns");
    EXPECT_EQ(time_text(-1500), "-1500 fs");
    EXPECT_EQ(time_text(-3'000'000'000'000'000), "-3000 ms");
    EXPECT_EQ(time_text(-2000), "-2 ps");
    EXPECT_EQ(time_text(INT64_MIN), "-9223372036854775808 fs");
}

class EmitReport : public ::testing::Test {
protected:
    EmitReport()
        : interp_(make_interp(std::shared_ptr<const sema::Design>(
              std::shared_ptr<const sema::Design>(), &testing::std_types().design))),
          kernel_(std::move(*kernel::build_kernel(kernel::new_kernel_design()))) {
        info_.set_name("p");
        info_.scope = new_instance_scope({}, "/top");
        info_.label = "p";
    }
    void emit(Severity s, std::string message) {
        ExecCtx ctx{kernel_.state, *interp_, info_};
        emit_report(ctx, s, std::move(message), "f.vhd:1:1");
    }

    Rc<Interp> interp_;
    kernel::Kernel kernel_;
    ProcessInfo info_;
};

TEST_F(EmitReport, CountsFormatsAndStops) {
    interp_->asserts.formats[2] = "{S} at {t.ns} in {p}: {r}";
    kernel_.state.now = 3'000'000;
    emit(Severity::Error, "bad\r");
    ASSERT_EQ(kernel_.state.reports.size(), 1u);
    EXPECT_EQ(kernel_.state.reports[0].message, "ERROR at 3 ns in /top/p: bad\u240D");
    EXPECT_EQ(kernel_.state.reports[0].location, "f.vhd:1:1");
    EXPECT_EQ(interp_->asserts.counts[2], 1u);
    EXPECT_FALSE(kernel_.state.stop_requested);

    interp_->stop_severity = 0;
    emit(Severity::Note, "n");
    EXPECT_TRUE(kernel_.state.stop_requested);
    EXPECT_EQ(kernel_.state.reports[1].message, "n");
}

TEST_F(EmitReport, CountersWrapAround) {
    interp_->asserts.counts[0] = UINT32_MAX;
    emit(Severity::Note, "n");
    EXPECT_EQ(interp_->asserts.counts[0], 0u);
}

TEST_F(EmitReport, FailureAlwaysStops) {
    interp_->asserts.enabled[1] = false;
    interp_->stop_severity = 1;
    emit(Severity::Warning, "w");
    EXPECT_TRUE(kernel_.state.reports.empty());
    EXPECT_FALSE(kernel_.state.stop_requested);
    emit(Severity::Failure, "f");
    EXPECT_TRUE(kernel_.state.stop_requested);
}

}  // namespace
}  // namespace vexa::sim
