// Importing VCD text into a waveform database. The VCD file is written once per run,
// VEXA_VCD_MB megabytes (256 by default), in two forms: as our writer spells a recording of 64
// 32-bit vectors and a clock, and the same values dumped bit by bit (64 x 32 one-bit variables
// that the import merges back). Beside each import, the bare token split of the same bytes
// through the same 1 MiB buffer. Counters: MB/s of VCD text and the process's peak RSS.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/bench_util.h"
#include "platform/open_file.h"
#include "wave/vcd.h"
#include "wave/vcd_write.h"

namespace {

using namespace vexa::wave;

constexpr uint32_t kVectors = 64;

uint64_t target_bytes() {
    const char* mb = std::getenv("VEXA_VCD_MB");
    return (mb ? std::strtoull(mb, nullptr, 10) : 256) << 20;
}

std::string write_vcd_file(bool bit_blasted) {
    const std::string path = vexa::bench::temp_path(bit_blasted ? "bits.vcd" : "vectors.vcd");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::string text = "$date\n  -\n$end\n$version\n  Vexara\n$end\n$timescale 1 ns $end\n$scope module top $end\n";
    text += "$var wire 1 ! clk $end\n";
    for (uint32_t v = 0; v < kVectors; ++v) {
        if (!bit_blasted) {
            text += "$var wire 32 " + vcd_identifier(v + 1) + " v" + std::to_string(v) + " $end\n";
        } else {
            for (int b = 31; b >= 0; --b)
                text += "$var wire 1 " + vcd_identifier(1 + v * 32 + (31 - b)) + " v" + std::to_string(v) + "[" +
                        std::to_string(b) + "] $end\n";
        }
    }
    text += "$upscope $end\n$enddefinitions $end\n";
    std::mt19937_64 rng(1);
    const uint64_t want = target_bytes();
    uint64_t written = 0;
    for (uint64_t t = 0; written < want; ++t) {
        text += "#" + std::to_string(t * 5) + "\n" + (t % 2 ? "1!\n" : "0!\n");
        for (uint32_t v = 0; v < kVectors; ++v) {
            if (rng() % 2) continue;
            const uint64_t bits = rng();
            if (!bit_blasted) {
                text += 'b';
                for (int b = 31; b >= 0; --b) text += (bits >> b) & 1 ? '1' : '0';
                text += ' ' + vcd_identifier(v + 1) + '\n';
            } else {
                for (int b = 31; b >= 0; --b) {
                    text += (bits >> b) & 1 ? '1' : '0';
                    text += vcd_identifier(1 + v * 32 + (31 - b)) + '\n';
                }
            }
        }
        if (text.size() > (1 << 20)) {
            written += std::fwrite(text.data(), 1, text.size(), f);
            text.clear();
        }
    }
    written += std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

const std::string& vcd_path(bool bits) {
    static const std::string vectors = write_vcd_file(false);
    static const std::string blasted = write_vcd_file(true);
    return bits ? blasted : vectors;
}

double peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024;
}

void import(benchmark::State& state, bool bits) {
    const std::string& path = vcd_path(bits);
    const std::string db = vexa::bench::temp_path("import.zvw");
    const auto size = std::filesystem::file_size(path);
    for (auto _ : state) {
        auto r = open_waveform_file(path, db, std::make_shared<LoadProgress>());
        if (!r) {
            std::fprintf(stderr, "%s\n", fmt_load_error(r.error()).c_str());
            std::abort();
        }
    }
    std::filesystem::remove(db);
    state.SetBytesProcessed(static_cast<int64_t>(size * state.iterations()));
    state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

void split(benchmark::State& state, bool bits) {
    const std::string& path = vcd_path(bits);
    const auto size = std::filesystem::file_size(path);
    uint64_t tokens = 0;
    for (auto _ : state) {
        auto file = vexa::platform::ReadFile::open(path);
        if (!file) std::abort();
        VcdReader r = vcd_reader_over(std::move(*file), std::make_shared<LoadProgress>());
        tokens = 0;
        while (*next_vcd_token(r)) ++tokens;
    }
    state.SetBytesProcessed(static_cast<int64_t>(size * state.iterations()));
    state.counters["tokens"] = static_cast<double>(tokens);
}

void BM_ImportWriterVcd(benchmark::State& s) { import(s, false); }
void BM_TokenSplitWriterVcd(benchmark::State& s) { split(s, false); }
void BM_ImportBitBlastedVcd(benchmark::State& s) { import(s, true); }
void BM_TokenSplitBitBlastedVcd(benchmark::State& s) { split(s, true); }

BENCHMARK(BM_TokenSplitWriterVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportWriterVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_TokenSplitBitBlastedVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportBitBlastedVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

struct Cleanup {
    ~Cleanup() {
        std::filesystem::remove(vexa::bench::temp_path("vectors.vcd"));
        std::filesystem::remove(vexa::bench::temp_path("bits.vcd"));
    }
} cleanup;

}  // namespace
