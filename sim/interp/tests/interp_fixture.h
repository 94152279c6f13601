#pragma once
// Processes of a small VHDL text run by the interpreter on a real kernel: each process labelled
// in the architecture of entity `top` becomes a ProcessState, and the run's reports come back
// as the lines the command line prints.

#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jit/switches.h"
#include "kernel/kernel.h"
#include "sim/interp/process.h"
#include "sim/tests/lower_fixture.h"

namespace vexa::sim::testing {

class InterpFixture : public LowerFixture {
protected:
    // The interpreter's own tests run without the JIT; the JIT's tests turn it on.
    InterpFixture() {
        jit::JitSettings s;
        s.enabled = false;
        jit::set_jit_settings(s);
    }

    // The processes `labels` of the architecture of `top`, in a kernel ready to run.
    void build(std::string_view text, std::vector<std::string> labels) {
        states_.clear();
        analyse(text);
        if (::testing::Test::HasFatalFailure()) return;
        interp_ = make_interp(std::shared_ptr<const sema::Design>(
            std::shared_ptr<const sema::Design>(), &design_));
        kernel::KernelDesign kd = kernel::new_kernel_design();
        const sema::FileId file = design_.file_order.back().first;
        for (const std::string& label : labels) {
            Rc<Code> code = process_code("top", label);
            code->file = file;
            code->process = true;
            ProcessInfo info;
            info.set_name(label);
            info.scope = new_instance_scope({}, "/top");
            info.label = label;
            info.region = process("top", label)->body->region;
            auto state = std::make_unique<ProcessState>(interp_, code, Rc<DeclScope>::make(),
                                                        std::move(info));
            states_.push_back(state.get());
            kernel::append_process(kd, kernel::DesignProcess{label, std::nullopt, std::move(state), 0, false, false, std::nullopt});
        }
        auto k = kernel::build_kernel(std::move(kd));
        ASSERT_TRUE(k.has_value());
        kernel_ = std::make_unique<kernel::Kernel>(std::move(*k));
    }

    // `build` of the concurrent statements `body` in an architecture of `top` without
    // declarations; they start on line 3.
    void build_top(std::string_view body, std::vector<std::string> labels) {
        build(fmt::format("entity top is end entity;\narchitecture a of top is begin\n{}"
                          "end architecture;\n",
                          body),
              std::move(labels));
    }

    // Runs to `stop` femtoseconds; the report lines made so far.
    std::vector<std::string> run(uint64_t stop = UINT64_MAX) {
        auto r = kernel::run_until(*kernel_, stop, UINT64_MAX);
        EXPECT_TRUE(r.has_value());
        return lines();
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const kernel::ReportEntry& e : kernel_->state.reports)
            out.push_back(kernel::format_report_entry(e));
        return out;
    }

    Rc<Interp> interp_;
    std::unique_ptr<kernel::Kernel> kernel_;
    std::vector<ProcessState*> states_;
};

inline constexpr uint64_t kNs = 1'000'000;

}  // namespace vexa::sim::testing
