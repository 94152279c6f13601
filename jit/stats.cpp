#include "jit/stats.h"

#include <algorithm>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "jit/switches.h"

namespace vexa::jit {

namespace {
using StatKey = std::tuple<std::string, int64_t, int64_t>;
thread_local std::map<StatKey, uint64_t> t_stats;
}  // namespace

void count_jit_stat(const std::string& unit, int64_t kind, int64_t op) {
    if (!jit_settings().stats) return;
    ++t_stats[StatKey{unit, kind, op}];
}

std::vector<JitStatRow> take_jit_stats() {
    std::vector<JitStatRow> rows;
    for (const auto& [key, count] : t_stats)
        rows.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), count});
    t_stats.clear();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const JitStatRow& a, const JitStatRow& b) { return a.count > b.count; });
    return rows;
}

std::string format_jit_stats(const std::vector<JitStatRow>& rows, size_t limit) {
    std::string out;
    for (size_t i = 0; i < rows.size() && i < limit; ++i) {
        const JitStatRow& r = rows[i];
        if (r.kind == -1)
            out += fmt::format("[jit] {:>9} step at operation {} of {}\n", r.count, r.operation, r.name);
        else
            out += fmt::format("[jit] {:>9} sync {} at operation {} of {}\n", r.count, r.kind, r.operation, r.name);
    }
    return out;
}

size_t jit_stats_limit(std::string_view value) {
    const uint64_t n = parse_switch_number(value, 0);
    return n > 1 ? static_cast<size_t>(n) : 40;
}

}  // namespace vexa::jit
