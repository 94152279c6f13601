// Run-time values: the operations that std_logic_vector code repeats (concatenation, slice
// stores, element stores with copy-on-write, equality) and the same work on Vals storage, which
// shows what the byte form saves. Items per second count elements handled.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_util.h"
#include "sim/value.h"
#include "sim/value_parts.h"

namespace {

using namespace vexa::sim;

const bool kWarmHeap = vexa::bench::warm_heap();

Value logic_vector(uint64_t n, bool vals) {
    std::vector<Value> v;
    for (uint64_t i = 0; i < n; ++i) v.push_back(Value::of_int(2 + (i & 1)));  // '0' / '1'
    Value r = array_from_values(std::move(v), int64_t(n) - 1, Dir::Downto);
    if (vals) {
        Array& a = array_make_mut(r);
        array_set(a, 0, Value::of_int(-1));  // turns the storage into Vals
        array_set(a, 0, Value::of_int(2));
    }
    return r;
}

// a & b of two n-element vectors.
void BM_Concat(benchmark::State& state) {
    const uint64_t n = uint64_t(state.range(0));
    Value a = logic_vector(n, state.range(1) != 0);
    Value b = logic_vector(n, state.range(1) != 0);
    for (auto _ : state) {
        ConcatPart parts[] = {ConcatPart::of_array(a.array()), ConcatPart::of_array(b.array())};
        Value r = concat_values(int64_t(2 * n) - 1, Dir::Downto, parts);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * 2 * n));
}
BENCHMARK(BM_Concat)->ArgsProduct({{8, 64, 1024}, {0, 1}});

// v(n/2-1 downto 0) := w on an exclusive variable.
void BM_SliceStore(benchmark::State& state) {
    const uint64_t n = uint64_t(state.range(0));
    Value v = logic_vector(n, state.range(1) != 0);
    Value w = logic_vector(n / 2, state.range(1) != 0);
    for (auto _ : state) {
        EvalResult r = store_array_slice(std::move(v), int64_t(n / 2) - 1, Dir::Downto, 0, w);
        v = std::move(*r);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * n / 2));
}
BENCHMARK(BM_SliceStore)->ArgsProduct({{8, 64, 1024}, {0, 1}});

// Every element of an exclusive vector stored once, then one store into a shared copy.
void BM_ElementStores(benchmark::State& state) {
    const uint64_t n = uint64_t(state.range(0));
    Value v = logic_vector(n, state.range(1) != 0);
    for (auto _ : state) {
        Array& a = array_make_mut(v);
        for (uint64_t i = 0; i < n; ++i) array_set(a, i, Value::of_int(3));
        Value shared = v;
        array_set(array_make_mut(shared), 0, Value::of_int(2));  // copy-on-write
        benchmark::DoNotOptimize(shared);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * n));
}
BENCHMARK(BM_ElementStores)->ArgsProduct({{64, 1024}, {0, 1}});

void BM_Equality(benchmark::State& state) {
    const uint64_t n = uint64_t(state.range(0));
    Value a = logic_vector(n, state.range(1) != 0);
    Value b = logic_vector(n, state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(value_eq(a, b));
    state.SetItemsProcessed(int64_t(state.iterations() * n));
}
BENCHMARK(BM_Equality)->ArgsProduct({{64, 1024}, {0, 1}});

}  // namespace
