#pragma once
// The JIT statistics of `VEXA_JIT_STATS`: per-thread counts of run-time events of compiled code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::jit {

// One event of `kind` (-1 a step left to the interpreter, else the runtime operation that handed
// an operation over) at operation `op` of `unit`; counted only while the thread's settings ask.
void count_jit_stat(const std::string& unit, int64_t kind, int64_t op);

struct JitStatRow {
    std::string name;
    int64_t kind = 0;
    int64_t operation = 0;
    uint64_t count = 0;
};
// This thread's rows, highest count first (then by name, kind, operation); the counts restart.
std::vector<JitStatRow> take_jit_stats();
// The rows as `VEXA_JIT_STATS` prints them, at most `limit`.
std::string format_jit_stats(const std::vector<JitStatRow>& rows, size_t limit);
// The row limit of a `VEXA_JIT_STATS` value: the number when it is above 1, else 40.
size_t jit_stats_limit(std::string_view value);

}  // namespace vexa::jit
