// HashMap and HashSet beside std::unordered_map: inserting, finding present and absent keys,
// for 32-bit ids and for short strings.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/adt.h"

namespace {

using vexa::platform::HashMap;

// The generator's output is fixed by its seed, so each map type is measured on identical keys;
// values may repeat within a list.
std::vector<uint32_t> random_keys(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(n);
    for (auto& k : out) k = rng();
    return out;
}

// The remainder caps a name at ten characters, "sig_" plus up to six digits, and lets different
// keys share one: 7 and 1000007 both give "sig_7".
std::vector<std::string> names(size_t n, uint32_t seed) {
    std::vector<std::string> out;
    for (uint32_t k : random_keys(n, seed)) out.push_back("sig_" + std::to_string(k % 1000000));
    return out;
}

template <class Map>
void BM_IntInsertFind(benchmark::State& state) {
    const auto keys = random_keys(size_t(state.range(0)), 1);
    const auto absent = random_keys(size_t(state.range(0)), 2);
    for (auto _ : state) {
        // Built empty inside the timed loop, so growth and destruction count towards the result.
        Map m;
        // A repeated key overwrites its entry, so the map can end up smaller than the list.
        for (uint32_t k : keys) m[k] = k;
        uint64_t hits = 0;
        for (uint32_t k : keys) hits += m.find(k) != m.end();
        for (uint32_t k : absent) hits += m.find(k) != m.end();
        benchmark::DoNotOptimize(hits);
    }
    // Each key position counts as one insertion and two lookups: 1000 keys make 3000 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

template <class Map>
void BM_StringInsertFind(benchmark::State& state) {
    // Both lists are formatted before timing starts.
    const auto keys = names(size_t(state.range(0)), 1);
    const auto absent = names(size_t(state.range(0)), 2);
    for (auto _ : state) {
        Map m;
        for (const auto& k : keys) m[k] = 1;
        uint64_t hits = 0;
        for (const auto& k : keys) hits += m.find(k) != m.end();
        for (const auto& k : absent) hits += m.find(k) != m.end();
        // Using the count keeps the lookups from being optimised away.
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

BENCHMARK(BM_IntInsertFind<HashMap<uint32_t, uint32_t>>)->Arg(1000)->Arg(1 << 20);
BENCHMARK(BM_IntInsertFind<std::unordered_map<uint32_t, uint32_t>>)->Arg(1000)->Arg(1 << 20);
BENCHMARK(BM_StringInsertFind<HashMap<std::string, uint32_t>>)->Arg(1000)->Arg(1 << 18);
BENCHMARK(BM_StringInsertFind<std::unordered_map<std::string, uint32_t>>)->Arg(1000)->Arg(1 << 18);

}  // namespace
