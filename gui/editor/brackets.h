#pragma once
// The bracket pair at the caret: the bracket before the caret (else after it) and its partner,
// counted over brackets of code only, at most 3,000 lines away.

#include <optional>
#include <utility>

#include "gui/editor/buffer.h"

namespace vexa::gui {

// Cached per caret position and revision in the active view; none for a selection, a text
// that is not VHDL, or no partner.
std::optional<std::pair<TextPos, TextPos>> bracket_pair(Document& d);

}  // namespace vexa::gui
