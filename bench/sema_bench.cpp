// Semantic database: interning identifiers and declaring names into regions.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "vhdl-sema/db.h"

namespace {

using namespace vexa::sema;

// Times four paths through the semantic database over one shared list of a million distinct names:
// interning into an empty database, interning names already present, interning plus declaring, and
// lookup by region. The list is built on first use, ahead of the timed loops, so making the
// strings is not in the figures. The two benchmarks that measure growth start each iteration with
// a new database; the other two fill one database first and then repeat the same queries on it.
const bool kWarmHeap = vexa::bench::warm_heap();

constexpr int kNames = 1'000'000;
// With 1,000,000 names this gives 10,000 regions, each filled completely because the division
// leaves no remainder.
constexpr int kPerRegion = 100;

// Identifiers as a source would spell them: mixed case, a few lengths.
const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        out.reserve(kNames);
        const char* stems[] = {"Clk", "DATA_in", "count", "State_Reg", "addr", "tx_Valid_Q"};
        // The index at the end keeps every name distinct although the stems repeat: i = 1 gives
        // DATA_in_1 and i = 7 gives DATA_in_7.
        for (int i = 0; i < kNames; ++i)
            out.push_back(std::string(stems[i % 6]) + "_" + std::to_string(i));
        return out;
    }();
    return list;
}

void BM_InternNew(benchmark::State& state) {
    const auto& list = names();
    for (auto _ : state) {
        // Made inside the timed loop, so creating and destroying the database count towards the
        // figure as well.
        Db db = new_db();
        for (const std::string& n : list) benchmark::DoNotOptimize(intern_identifier(db, n));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}
BENCHMARK(BM_InternNew)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_InternExisting(benchmark::State& state) {
    const auto& list = names();
    Db db = new_db();
    // Untimed filling: after it, every call in the timed loop meets a name the database already
    // has.
    for (const std::string& n : list) intern_identifier(db, n);
    for (auto _ : state)
        for (const std::string& n : list) benchmark::DoNotOptimize(intern_identifier(db, n));
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}
BENCHMARK(BM_InternExisting)->Unit(benchmark::kMillisecond);

// Interns each name and declares it as a signal, 100 to a region; every tenth name is declared
// twice in its region (an overload).
void BM_InternAndDeclare(benchmark::State& state) {
    const auto& list = names();
    int64_t decls = 0;
    for (auto _ : state) {
        Db db = new_db();
        RegionId region = kRootRegion;
        for (int i = 0; i < kNames; ++i) {
            // True at i = 0, so the root region is replaced before the first declaration and the
            // names go only into packages.
            if (i % kPerRegion == 0) region = new_region(db, RegionKind::Package, kRootRegion);
            Symbol name = intern_identifier(db, list[i]);
            Decl d{name,
                   ObjectData{ObjectClass::Signal, kUniversalInteger, std::nullopt,
                              InterfaceKind::None, Mode::In},
                   region, Span{uint32_t(i), uint32_t(i + 1)}};
            // Passed without a move because the overload below may still need d; only that second
            // call gives it up.
            declare(db, region, d, FileId(1));
            ++decls;
            if (i % 10 == 0) {
                declare(db, region, std::move(d), FileId(1));
                ++decls;
            }
        }
        benchmark::DoNotOptimize(db.decls.size());
    }
    // The counter already runs across all iterations, so it is not multiplied by their number. One
    // iteration adds 1,100,000: a million names and 100,000 overloads.
    state.SetItemsProcessed(decls);
}
BENCHMARK(BM_InternAndDeclare)->Unit(benchmark::kMillisecond)->MinTime(3);

// Looks every declared name up in its region's name map.
void BM_RegionLookup(benchmark::State& state) {
    const auto& list = names();
    Db db = new_db();
    std::vector<std::pair<RegionId, Symbol>> keys;
    RegionId region = kRootRegion;
    for (int i = 0; i < kNames; ++i) {
        if (i % kPerRegion == 0) region = new_region(db, RegionKind::Package, kRootRegion);
        Symbol name = intern_identifier(db, list[i]);
        declare(db, region, Decl{name, LabelData{}, region, Span{}}, FileId(1));
        // Keeping region and symbol together lets the timed loop go straight to the lookup, with
        // no interning in it.
        keys.emplace_back(region, name);
    }
    for (auto _ : state)
        for (const auto& [r, s] : keys) benchmark::DoNotOptimize(db.regions[r].lookup(s).size());
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_RegionLookup)->Unit(benchmark::kMillisecond);

}  // namespace
