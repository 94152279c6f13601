#pragma once
// Ranges and discrete ranges: explicit ranges, range attributes and discrete subtypes.

#include <optional>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// The analysed range of a range, range attribute name or discrete subtype indication, typed
// with `expected` when given; none after a diagnostic.
// Whether `node` is an expression of a range record type (VHDL-2019), which stands for a range.
bool is_range_record_value(Analyzer& a, const NodeRef& node);

std::optional<RangeId> analyze_range(Analyzer& a, const NodeRef& node,
                                     std::optional<TypeId> expected);

}  // namespace vexa::sema
