#include "sim/jit/shared_sites.h"

#include "sim/jit/bytes_rt.h"
#include "sim/jit/interned_table.h"

namespace vexa::sim {

namespace {

InternedTable<ByteSite, kSharedSiteLimit> g_sites;

}  // namespace

std::optional<uint32_t> shared_byte_site(const ByteSite& s) {
    const std::optional<uint32_t> n = g_sites.intern(s);
    if (!n) return std::nullopt;
    return *n | kSharedSiteBit;
}

const ByteSite* shared_byte_site_at(uint64_t n) { return g_sites.at(n); }

}  // namespace vexa::sim
