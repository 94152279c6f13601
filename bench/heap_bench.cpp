// The access heap: the collector's pause per live object (a linked list and an array of
// references, each rooted in one variable), and allocation with DEALLOCATE.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_util.h"
#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa;
using namespace vexa::sim;

const bool kWarmHeap = vexa::bench::warm_heap();

Rc<Interp> new_interp() {
    static const auto design =
        std::make_shared<const sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    Rc<Interp> in = make_interp(design);
    in->heap.gc = new_gc_state(GcMode::On);
    return in;
}

// One full collection of a heap whose `n` objects are all live; items are live objects.
void collect_each_iteration(benchmark::State& st, Interp& in, uint64_t n) {
    for (auto _ : st) {
        in.heap.gc.threshold = 0;
        collect_garbage(in, {});
    }
    st.SetItemsProcessed(static_cast<int64_t>(st.iterations() * n));
    st.counters["ns_per_live_object"] = benchmark::Counter(
        static_cast<double>(st.iterations() * n), benchmark::Counter::kIsRate |
                                                      benchmark::Counter::kInvert);
}

// A list of records (value, next): every object is reached through the one before it.
void BM_CollectLinkedList(benchmark::State& st) {
    const auto n = static_cast<uint64_t>(st.range(0));
    Rc<Interp> in = new_interp();
    std::optional<uint32_t> head;
    for (uint64_t i = 0; i < n; ++i)
        head = alloc_access_object(
            *in, Value::record({Value::of_int(static_cast<int64_t>(i)), Value::access(head)}));
    in->eval_caches.global_values[sema::DeclId{1}] = Value::access(head);
    collect_each_iteration(st, *in, n);
}
BENCHMARK(BM_CollectLinkedList)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

// An array of references to strings: one value array scanned, every element a root of one.
void BM_CollectArrayOfStrings(benchmark::State& st) {
    const auto n = static_cast<uint64_t>(st.range(0));
    Rc<Interp> in = new_interp();
    std::vector<Value> refs;
    refs.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
        refs.push_back(new_access_value(*in, array_from_bytes({'a', 'b', 'c'}, 1, Dir::To)));
    in->eval_caches.global_values[sema::DeclId{1}] = array_from_values(std::move(refs), 0, Dir::To);
    collect_each_iteration(st, *in, n);
}
BENCHMARK(BM_CollectArrayOfStrings)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

// A cycle that drops everything it allocated: the sweep of `n` dead objects.
void BM_CollectAllGarbage(benchmark::State& st) {
    const auto n = static_cast<uint64_t>(st.range(0));
    Rc<Interp> in = new_interp();
    for (auto _ : st) {
        st.PauseTiming();
        for (uint64_t i = 0; i < n; ++i) alloc_access_object(*in, Value::of_int(1));
        in->heap.gc.threshold = 0;
        st.ResumeTiming();
        collect_garbage(*in, {});
    }
    st.SetItemsProcessed(static_cast<int64_t>(st.iterations() * n));
}
BENCHMARK(BM_CollectAllGarbage)->Arg(1 << 16);

// new + DEALLOCATE of a small record: the free list keeps the table from growing.
void BM_AllocateAndDeallocate(benchmark::State& st) {
    Rc<Interp> in = new_interp();
    for (auto _ : st) {
        Value p = new_access_value(*in, Value::record({Value::of_int(1), Value::access(std::nullopt)}));
        deallocate_access(*in, p);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_AllocateAndDeallocate);

}  // namespace
