#pragma once
// The value search of the Waves tab: the query read from the typed text, the test of one change,
// and the search itself in steps of bounded work.

#include <cstdint>
#include <string_view>

#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

inline constexpr uint64_t kSearchStepWork = 4194304;
inline constexpr uint64_t kSearchPageSkipCost = 64;
inline constexpr uint64_t kSearchOpenPiece = 65536;

// The query of a trimmed, non-empty text in a row of `radix`.
SearchQuery read_search_query(std::string_view text, const wave::Radix& radix);
bool search_matches_value(const wave::TraceValue& value, const wave::Radix& radix, const SearchQuery& query);

// Starts a search of the focused row from the cursor (or says why not), then runs its first step.
void search_value(WaveView& view, const wave::WaveModel& model, bool forward);
// One frame's work of the pending search; true while it is still pending.
bool search_step(WaveView& view, const wave::WaveModel& model);

}  // namespace vexa::gui
