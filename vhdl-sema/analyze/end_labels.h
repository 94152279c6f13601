#pragma once
// Closing names after `end` (LRM 3.2.1, 11.3).

#include <optional>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Checks every closing name in the subtree of `node` against its construct's name or label.
// `type_name` is the name token of the enclosing type declaration, if any.
void check_end_label(Analyzer& a, const NodeRef& node, std::optional<uint32_t> type_name);

// Records each closing name that `check_end_label` found repeating its construct's name as a use
// of what that name stands for: the use recorded at the name, else the declaration made since
// `first_decl` that it names. The syntax may be given back by then: only the spans are kept.
void record_end_label_references(Analyzer& a, uint32_t first_decl);

}  // namespace vexa::sema
