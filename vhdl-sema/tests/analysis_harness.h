#pragma once
// The shared harness of analysis tests: small files analysed into a fresh design at a chosen
// version, the recorded diagnostics rendered one per line for comparison with a table, and the
// database for shape checks.
//
// A rendered diagnostic reads
//   path:line:col: level[rule] message (help: ...) [LRM n.n]
// with the help and LRM parts left out when absent.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/design.h"

namespace vexa::sema::testing {

inline std::string render_line(const Design& design, const RecordedDiagnostic& r) {
    const Diagnostic& d = r.diagnostic;
    syntax::LineColumn lc = line_col(design, r.file, d.span.start);
    std::string out = fmt::format("{}:{}:{}: {}[{}] {}", design.files.path(r.file), lc.line,
                                  lc.column, syntax::level_name(d.level),
                                  syntax::rule_info(d.rule).name, d.message);
    if (d.help) out += fmt::format(" (help: {})", *d.help);
    if (d.lrm) out += fmt::format(" [LRM {}]", d.lrm);
    return out;
}

class AnalysisHarness {
public:
    explicit AnalysisHarness(VhdlVersion version = VhdlVersion::Vhdl2008)
        : design_(new_design(version)), first_diag_(design_.diagnostics.size()) {}

    // Analyses one file; true when no error was recorded for it.
    bool add(std::string_view path, std::string_view text, std::string_view library = "work",
             std::optional<VhdlVersion> version = std::nullopt) {
        return add_source_file(design_, library, path, std::string(text), false,
                               version.value_or(design_.default_version));
    }

    // The diagnostics recorded since the design was made (those of STANDARD left out).
    std::vector<std::string> rendered() const {
        std::vector<std::string> out;
        for (size_t i = first_diag_; i < design_.diagnostics.size(); ++i)
            out.push_back(render_line(design_, design_.diagnostics[i]));
        return out;
    }
    // Forgets what was recorded so far, so that the next comparison sees only newer lines.
    void clear_diagnostics() { first_diag_ = design_.diagnostics.size(); }

    Design& design() { return design_; }
    Db& db() { return design_.db; }

    std::optional<LibraryId> library(std::string_view name) {
        return find_library(design_.db, intern(design_.db, name));
    }
    // The primary unit of that name in that library.
    std::optional<DeclId> unit(std::string_view library_name, std::string_view unit_name) {
        auto lib = library(library_name);
        if (!lib) return std::nullopt;
        const auto& units = design_.db.libraries[*lib].units;
        auto it = units.find(intern_identifier(design_.db, unit_name));
        if (it == units.end()) return std::nullopt;
        return it->second;
    }
    bool failed(std::string_view library_name, std::string_view unit_name) {
        auto lib = library(library_name);
        return lib && design_.db.failed_units.count({*lib, intern_identifier(design_.db, unit_name)});
    }

private:
    Design design_;
    size_t first_diag_;
};

// Compares rendered lines with a table, printing both in full on a difference.
inline void expect_lines(const std::vector<std::string>& got,
                         const std::vector<std::string>& want) {
    EXPECT_EQ(got, want) << "got:\n  " << fmt::format("{}", fmt::join(got, "\n  "));
}

// Checks that line i of `got` contains fragment i, with as many lines as fragments.
inline void expect_fragments(const std::vector<std::string>& got,
                             const std::vector<const char*>& fragments) {
    ASSERT_EQ(got.size(), fragments.size()) << fmt::format("{}", fmt::join(got, "\n"));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NE(got[i].find(fragments[i]), std::string::npos) << got[i];
}

// A source text and what analysing it reports: line i of the diagnostics contains fragment i,
// and there are no more lines.
struct FragmentCase {
    const char* name;
    const char* text;
    std::vector<const char*> fragments;
};

// Analyses `prelude` followed by the case's text as one file in a fresh design at `version`.
inline void check_fragment_case(const FragmentCase& c, VhdlVersion version,
                                std::string_view prelude = {}) {
    SCOPED_TRACE(c.name);
    AnalysisHarness h(version);
    h.add("t.vhd", std::string(prelude) + c.text);
    expect_fragments(h.rendered(), c.fragments);
}

}  // namespace vexa::sema::testing
