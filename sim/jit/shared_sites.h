#pragma once
// The byte sites of function code: one table for every unit, module and thread, interned, so
// that a site number names the same site wherever code compiled with it runs (the compiled-code
// cache shares code between units whose instructions are equal, and a function's code runs
// inside the activations of many processes).

#include <cstdint>
#include <optional>

namespace vexa::sim {

struct ByteSite;

// The bit that marks a site number as one of the shared table's.
inline constexpr uint32_t kSharedSiteBit = uint32_t{1} << 31;
// The sites the table holds at most.
inline constexpr uint32_t kSharedSiteLimit = uint32_t{1} << 16;

// The number of site `s` in the table, kSharedSiteBit included, adding it when it is new; none
// when the table is full.
std::optional<uint32_t> shared_byte_site(const ByteSite& s);
// The site numbered `n` (the bit removed); null when there is none.
const ByteSite* shared_byte_site_at(uint64_t n);

}  // namespace vexa::sim
