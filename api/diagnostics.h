#pragma once
// The diagnostics of a design as rows: what the GUI lists, with the text the command line prints.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-syntax/diag.h"

namespace vexa::sema {
struct Design;
}

namespace vexa::api {

struct DiagnosticRow {
    std::string file;      // the name the file was added under
    std::string message;
    std::string rendered;  // format_diagnostic's text, each line ending in a newline
    std::optional<std::string> help;
    std::optional<std::string> lrm;  // such as "15.3"
    std::string rule;      // the rule's name
    uint64_t start_line = 1, end_line = 1;      // 1-based
    uint32_t start_column = 1, end_column = 1;  // 1-based byte columns
    syntax::DiagLevel level = syntax::DiagLevel::Error;
};

// One row per recorded diagnostic, in the order of recording.
std::vector<DiagnosticRow> collect_diagnostics(const sema::Design& design);
// The same rows, of the files added under `file` only.
std::vector<DiagnosticRow> collect_diagnostics(const sema::Design& design, std::string_view file);

}  // namespace vexa::api
