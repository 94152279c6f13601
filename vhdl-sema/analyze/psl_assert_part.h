#pragma once
// Whether a concurrent assertion asserts a PSL property or sequence (`assert p;`,
// `assert p(a, b);`) rather than a VHDL condition.

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// True when the assertion's condition names a PSL property or sequence declared in the same
// body or in an enclosing one of its design unit.
bool has_psl_assert_part(Analyzer& a, const NodeRef& assertion);

}  // namespace vexa::sema
