#pragma once
// Whether a run that asks for PSL may go ahead with an analysed design.

#include <optional>
#include <string>

#include "vhdl-sema/design.h"

namespace vexa::sema {

// The refusal of a run with PSL turned on (`--psl`, a project's `psl on`) of a design whose
// analysis met a PSL directive, which a run does not check yet: the message with the position
// of the first directive, without the "error: " prefix. None when the run may go ahead.
std::optional<std::string> psl_run_refusal(const Design& design);

}  // namespace vexa::sema
