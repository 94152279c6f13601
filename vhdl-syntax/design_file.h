#pragma once
// The entry of the syntax layer: one design file's text to its syntax tree and diagnostics.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vhdl-syntax/diag.h"
#include "vhdl-syntax/tree.h"

namespace vexa::syntax {

struct ParsedFile {
    SyntaxTree tree;
    std::vector<Diagnostic> diagnostics;  // ordered by span
};

// User-defined conditional-analysis identifiers (-DNAME=VALUE), in order.
using UserIdentifiers = std::vector<std::pair<std::string, std::string>>;

ParsedFile parse_design_file(std::string_view text, VhdlVersion version,
                             const UserIdentifiers& user_identifiers, bool psl_comments);

}  // namespace vexa::syntax
