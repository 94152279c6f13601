// Opening a large waveform database: lazily (summaries only) and whole. The recording is written
// once per run: 64 traces of 32-bit values that change at every step, VEXA_WAVE_OPEN_MB
// megabytes (128 by default). Counters: the file's size and the heap the open database holds.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/open_file.h"
#include "wave/reader.h"
#include "wave/wave_file.h"
#include "wave/writer.h"

namespace {

using namespace vexa::wave;

constexpr uint32_t kTraces = 64;
constexpr uint32_t kWidth = 32;

uint64_t target_bytes() {
    const char* mb = std::getenv("VEXA_WAVE_OPEN_MB");
    return (mb ? std::strtoull(mb, nullptr, 10) : 128) << 20;
}

const std::string& recording_path() {
    static const std::string path = [] {
        const std::string p = vexa::bench::temp_path("wave_open.zvw");
        WaveModel m = new_wave_model();
        const uint32_t top = add_scope(m, 0, "top", "entity");
        for (uint32_t i = 0; i < kTraces; ++i)
            add_var(m, top, "v" + std::to_string(i), "std_logic_vector",
                    add_trace(m, TraceKind::Logic, kWidth));
        auto w = create_wave_writer(p, m);
        if (!w) std::abort();
        std::mt19937_64 rng(1);
        std::vector<uint8_t> codes(kWidth), scratch;
        const uint64_t want = target_bytes();
        for (uint64_t t = 0;; ++t) {
            if (t % 4096 == 0 && std::filesystem::exists(p) &&
                std::filesystem::file_size(p) >= want)
                break;
            for (uint32_t i = 0; i < kTraces; ++i) {
                const uint64_t bits = rng();
                for (uint32_t e = 0; e < kWidth; ++e) codes[e] = (bits >> e) & 1 ? 3 : 2;
                push_logic_change(m.traces[i], t, codes, scratch);
                flush_trace_pages(*w, m, i, t);
            }
        }
        if (!finish_wave_writer(*w, m, UINT64_MAX / 2)) std::abort();
        return p;
    }();
    return path;
}

size_t heap_in_use() {
    return mallinfo2().uordblks;
}

void report(benchmark::State& state, size_t heap) {
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(recording_path())) / (1 << 20);
    state.counters["heap_MB"] = static_cast<double>(heap) / (1 << 20);
}

void BM_OpenLazy(benchmark::State& state) {
    const std::string& path = recording_path();
    size_t heap = 0;
    size_t pages = 0;
    for (auto _ : state) {
        const size_t before = heap_in_use();
        auto db = open_wave_file(path);
        if (!db) std::abort();
        heap = heap_in_use() - before;
        pages = 0;
        for (const Trace& t : db->model.traces) pages += t.paged ? t.paged->slots.size() : 0;
        benchmark::DoNotOptimize(db->model.traces.data());
    }
    report(state, heap);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["heap_bytes/page"] = static_cast<double>(heap) / static_cast<double>(pages);
}

void BM_OpenWhole(benchmark::State& state) {
    const std::string& path = recording_path();
    size_t heap = 0;
    for (auto _ : state) {
        const size_t before = heap_in_use();
        auto db = open_wave_db(path);
        if (!db) std::abort();
        heap = heap_in_use() - before;
        benchmark::DoNotOptimize(db->model.traces.data());
    }
    report(state, heap);
}

// The reference: the End record and the Index record read, nothing parsed.
void BM_ReadIndexRecordOnly(benchmark::State& state) {
    const std::string& path = recording_path();
    uint64_t index_bytes = 0;
    for (auto _ : state) {
        auto file = vexa::platform::ReadFile::open(path);
        if (!file) std::abort();
        const uint64_t size = *file->size();
        uint8_t end[21];
        if (!file->read_at(size - sizeof end, end)) std::abort();
        uint64_t at = 0;
        std::memcpy(&at, end + 13, 8);
        uint8_t head[5];
        if (!file->read_at(at, head)) std::abort();
        uint32_t len = 0;
        std::memcpy(&len, head + 1, 4);
        std::vector<uint8_t> index(len);
        if (!file->read_at(at + 5, index)) std::abort();
        index_bytes = len;
        benchmark::DoNotOptimize(index.data());
    }
    state.counters["index_MB"] = static_cast<double>(index_bytes) / (1 << 20);
}

BENCHMARK(BM_ReadIndexRecordOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenLazy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

struct Cleanup {
    ~Cleanup() { std::filesystem::remove(vexa::bench::temp_path("wave_open.zvw")); }
} cleanup;

}  // namespace
