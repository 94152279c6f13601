#pragma once
// Declaration tables: one file analysed at a version, its diagnostics as
// "line:col: rule: message (help: ...)" lines.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {

struct DeclCase {
    const char* text;
    VhdlVersion version;
    std::vector<std::string> lines;
};

inline std::vector<std::string> decl_lines(AnalysisHarness& h, const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : h.design().diagnostics) {
        if (h.design().files.path(r.file) != path) continue;
        const Diagnostic& d = r.diagnostic;
        auto lc = line_col(h.design(), r.file, d.span.start);
        std::string line = fmt::format("{}:{}: {}: {}", lc.line, lc.column,
                                       syntax::rule_info(d.rule).name, d.message);
        if (d.help) line += fmt::format(" (help: {})", *d.help);
        out.push_back(std::move(line));
    }
    return out;
}

inline void check_decl_case(const DeclCase& c) {
    AnalysisHarness h(c.version);
    h.add("d.vhd", c.text, "work", c.version);
    expect_lines(decl_lines(h, "d.vhd"), c.lines);
}

}  // namespace vexa::sema::testing
