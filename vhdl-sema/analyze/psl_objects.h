#pragma once
// The hidden objects of labelled PSL directives, and the declarations queued for a region's
// statement part.

#include <string_view>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Declares the status signal "{label}'signal" (BOOLEAN, FALSE for a cover directive, else TRUE)
// and the INTEGER shared variables "{label}'signal now" and "{label}'event" (-1) of a labelled
// directive in the current region, and queues them for its statement part.
void declare_psl_directive_objects(Analyzer& a, const NodeRef& directive, DeclId label);

// Keeps the position of the first PSL directive analysis meets (a run with PSL refuses it).
void note_psl_directive(Analyzer& a, const NodeRef& directive);

// Whether a concurrent assertion asserts a PSL property or sequence declared in the current
// region or an enclosing one, rather than a VHDL condition.
bool has_psl_assert_part(Analyzer& a, const NodeRef& assertion);

// Takes the declarations queued for the region, in queue order.
std::vector<DeclId> take_pending_declarations(Analyzer& a, RegionId region);

}  // namespace vexa::sema
