#pragma once
// Closing names after `end` (LRM 3.2.1, 11.3).

#include <optional>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Checks every closing name in the subtree of `node` against its construct's name or label.
// `type_name` is the name token of the enclosing type declaration, if any.
void check_end_label(Analyzer& a, const NodeRef& node, std::optional<uint32_t> type_name);

}  // namespace vexa::sema
