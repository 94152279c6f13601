#pragma once
// What the Waves tab asks of the open model beyond one field: composite values, the traces under
// a scope, value classes, the normal form of searched values and the bits of a vector.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wave/wave_model.h"

namespace vexa::gui {

// 2 for a logic vector of only 'Z' (or of no elements), 1 when some element is not 0, 1, L or H,
// else 0 (also for values that are not logic vectors).
uint8_t value_class(const wave::TraceValue& value);

// The composite value of a scope at `time`: "(A5, (1, 0))", '-' for a field without a value yet,
// "…" in place of the entries that would start past `budget` bytes. Walks without recursion.
std::string row_value_text(const wave::WaveModel& model, uint32_t scope, uint64_t time, uint64_t budget);

// Appends the trace of every variable of the scope and, depth first, of the scopes below it.
void collect_subtree_traces(const wave::WaveModel& model, uint32_t scope, std::vector<uint32_t>& out);

// White space and '_' removed, lower case, leading zeros removed ("0" when only zeros were left).
std::string normalize_value_text(std::string_view text);
// The value's normal form against a pattern already in normal form, '?' matching one character.
bool value_text_matches(std::string_view value_text, std::string_view pattern);

// Builds the trace of one element of a vector: each change's element `bit` (0 = the leftmost),
// or X where the value is no logic vector that wide.
struct BitChange {
    uint32_t bit = 0;
    wave::Trace* trace = nullptr;
    std::vector<uint8_t> scratch;
};
void push_bit_change(BitChange& b, uint64_t time, const wave::TraceValue& value);

}  // namespace vexa::gui
