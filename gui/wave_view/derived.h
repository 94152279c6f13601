#pragma once
// Change lists of rows that show no recorded trace as such: one element of a vector, the activity
// of a scope. Each step takes in a bounded number of source changes.

#include <cstdint>
#include <limits>
#include <vector>

#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

// Source changes one entry takes in per step.
inline constexpr uint64_t kDerivedStepBudget = 2097152;
// The bytes of source values an expression entry copies in one step.
inline constexpr uint64_t kExpressionStepBytes = 64ull << 20;
// Source changes an expression step takes in between two looks at its time slice.
inline constexpr uint64_t kExpressionChunk = 16384;

// Creates or advances the derived lists of rows first..end-1; true while one is incomplete.
bool ensure_row_traces(WaveView& view, const wave::WaveModel& model, uint64_t first, uint64_t end);
// A new, empty entry for the key.
DerivedTrace expression_row_trace(const wave::WaveModel& model, const TraceKey& key);
// One step; true when the entry has taken in every change of its sources. An expression step
// stops once it has run `slice_ms` (after one chunk at least).
bool advance_derived_trace(DerivedTrace& entry, const wave::WaveModel& model, const TraceKey& key,
                           double slice_ms = std::numeric_limits<double>::infinity());
// Source changes one step takes in: fewer for an expression over wide sources.
uint64_t step_budget(const DerivedTrace& entry, const wave::WaveModel& model);
// The end (exclusive) of the changes each source gives in the next step.
std::vector<uint64_t> step_ends(const DerivedTrace& entry, const wave::WaveModel& model);
// The same for a step of at most `changes` source changes.
std::vector<uint64_t> step_ends(const DerivedTrace& entry, const wave::WaveModel& model, uint64_t changes);

}  // namespace vexa::gui
