#pragma once
// Runs a small design (the architecture of entity t) through elaboration on a real kernel, to its
// end, and gives the report messages: notes bare, failures as "failure: " and the message.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/design.h"

namespace vexa::sim::testing {

struct RunResult {
    std::vector<std::string> messages;
    Rc<Interp> interp;
};

// `arch` is the text between "architecture a of t is" and "end architecture"; `gc` replaces the
// collector's mode.
inline RunResult run_arch(const std::string& arch,
                          sema::VhdlVersion version = sema::VhdlVersion::Vhdl2008,
                          std::optional<GcMode> gc = std::nullopt) {
    sema::Design design = sema::new_design(version);
    EXPECT_TRUE(sema::add_source_file(design, "work", "t.vhd",
                                      "entity t is end entity;\narchitecture a of t is\n" + arch +
                                          "\nend architecture;\n",
                                      false, version));
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    ElabResult r = elaborate(design, "t", {});
    if (!r) {
        ADD_FAILURE() << ::testing::PrintToString(r.error());
        return {};
    }
    if (gc) r->interp->heap.gc = new_gc_state(*gc);
    EXPECT_TRUE(kernel::run_until(*r->kernel, UINT64_MAX, UINT64_MAX).has_value());
    RunResult out;
    for (const kernel::ReportEntry& e : r->kernel->state.reports) {
        const std::string l = kernel::format_report_entry(e);
        const size_t note = l.find(": note: ");
        const size_t failure = l.find(": failure: ");
        out.messages.push_back(note != std::string::npos      ? l.substr(note + 8)
                               : failure != std::string::npos ? "failure: " + l.substr(failure + 11)
                                                              : l);
    }
    out.interp = r->interp;
    return out;
}

// A process `p` with the declarations `decls` and the statements `body`, then `wait;`.
inline std::string one_process(std::string_view types, std::string_view decls,
                               std::string_view body) {
    return std::string(types) + "\nbegin\n  p: process\n    " + std::string(decls) +
           "\n  begin\n    " + std::string(body) + "\n    wait;\n  end process;";
}

}  // namespace vexa::sim::testing
