// Importing VCD text into a waveform database. The VCD file is written once per run,
// VEXA_VCD_MB megabytes (256 by default), in two forms: as our writer spells a recording of 64
// 32-bit vectors and a clock, and the same values dumped bit by bit (64 x 32 one-bit variables
// that the import merges back). Beside each import, the bare token split of the same bytes
// through the same 1 MiB buffer. Counters: MB/s of VCD text and the process's peak RSS.
//
// Two files of many signals, as whole-design dumps are: "wide", 10^5 signals (every tenth 8 bits
// wide) in 1,100 scopes over 1,000 time steps and 10^7 changes (about 65 MB), and "million",
// 10^6 one-bit signals in 10 scopes of 10^5 and 3 x 10^6 changes (about 45 MB). Each import of
// these runs in a child process, so that peak_rss_MB is that import's own peak. With
// VEXA_VCD_SHAPES_DIR set, the two files are written there (wide.vcd, million.vcd) and kept.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_util.h"
#include "platform/open_file.h"
#include "wave/vcd.h"
#include "wave/vcd_write.h"
#include "wave/wave_file.h"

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

// The many-signal shapes.
struct Shape {
    const char* name;
    uint32_t signals;
    uint32_t leaf_scopes;   // under `top`; signals are spread evenly over them
    uint32_t middle_scopes; // 0: the leaves sit right under top
    uint32_t steps;
    uint32_t changes_per_step;
    bool bytes_every_tenth;  // every tenth signal 8 bits wide
};
constexpr Shape kWide{"wide", 100000, 1000, 99, 1000, 10000, true};
constexpr Shape kMillion{"million", 1000000, 10, 0, 300, 10000, false};

std::string write_shape(const Shape& shape, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::string text = "$date\n  -\n$end\n$version\n  Vexara\n$end\n$timescale 1 ns $end\n$scope module top $end\n";
    const uint32_t per_leaf = shape.signals / shape.leaf_scopes;
    auto middle_of = [&](uint32_t leaf) {
        return static_cast<uint32_t>(uint64_t{leaf} * shape.middle_scopes / shape.leaf_scopes);
    };
    auto wide = [&](uint32_t s) { return shape.bytes_every_tenth && s % 10 == 0; };
    auto spill = [&] {
        if (text.size() > (1 << 20)) {
            std::fwrite(text.data(), 1, text.size(), f);
            text.clear();
        }
    };
    for (uint32_t leaf = 0; leaf < shape.leaf_scopes; ++leaf) {
        if (shape.middle_scopes && (leaf == 0 || middle_of(leaf) != middle_of(leaf - 1))) {
            if (leaf) text += "$upscope $end\n";
            text += "$scope module unit" + std::to_string(middle_of(leaf)) + " $end\n";
        }
        text += "$scope module block" + std::to_string(leaf) + " $end\n";
        for (uint32_t k = 0; k < per_leaf; ++k) {
            const uint32_t s = leaf * per_leaf + k;
            text += wide(s) ? "$var wire 8 " : "$var wire 1 ";
            text += vcd_identifier(s) + (wide(s) ? " bus" : " sig") + std::to_string(k) + " $end\n";
        }
        text += "$upscope $end\n";
        spill();
    }
    if (shape.middle_scopes) text += "$upscope $end\n";
    text += "$upscope $end\n$enddefinitions $end\n";
    std::vector<uint8_t> value(shape.signals, 0);
    std::mt19937_64 rng(7);
    for (uint32_t step = 0; step < shape.steps; ++step) {
        text += "#" + std::to_string(step * 10) + "\n";
        for (uint32_t c = 0; c < shape.changes_per_step; ++c) {
            const uint32_t s = static_cast<uint32_t>(rng() % shape.signals);
            if (wide(s)) {
                value[s] = static_cast<uint8_t>(value[s] + 1 + rng() % 255);
                text += 'b';
                for (int b = 7; b >= 0; --b) text += (value[s] >> b) & 1 ? '1' : '0';
                text += ' ';
            } else {
                value[s] ^= 1;
                text += value[s] ? '1' : '0';
            }
            text += vcd_identifier(s);
            text += '\n';
        }
        spill();
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

const std::string& shape_path(const Shape& shape) {
    static std::string paths[2];
    std::string& path = paths[&shape == &kWide ? 0 : 1];
    if (path.empty()) {
        const char* dir = std::getenv("VEXA_VCD_SHAPES_DIR");
        const std::string name = std::string(shape.name) + ".vcd";
        path = dir ? (std::filesystem::path(dir) / name).string() : vexa::bench::temp_path(name);
        if (!dir || !std::filesystem::exists(path)) write_shape(shape, path);
    }
    return path;
}

struct ChildRun {
    double seconds = 0, cpu_seconds = 0, peak_mb = 0;
};

// Imports in a child process: its wall time, CPU time (all its threads) and peak RSS in MB.
// With `read_back`, the child then opens the database as the viewer does.
ChildRun import_in_child(const std::string& path, const std::string& db, bool read_back = false) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        auto r = open_waveform_file(path, db, std::make_shared<LoadProgress>());
        if (!r) std::fprintf(stderr, "%s\n", fmt_load_error(r.error()).c_str());
        if (r && read_back) {
            auto opened = open_wave_file(db, false);
            if (!opened) std::fprintf(stderr, "%s\n", opened.error().message.c_str());
            std::_Exit(opened ? 0 : 1);
        }
        std::_Exit(r ? 0 : 1);
    }
    int status = 0;
    rusage u{};
    if (::wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {secs, seconds(u.ru_utime) + seconds(u.ru_stime), static_cast<double>(u.ru_maxrss) / 1024};
}

void import_shape(benchmark::State& state, const Shape& shape, bool read_back = false) {
    const std::string& path = shape_path(shape);
    const std::string db = vexa::bench::temp_path("shape.zvw");
    const auto size = std::filesystem::file_size(path);
    double peak = 0, cpu = 0;
    for (auto _ : state) {
        const ChildRun run = import_in_child(path, db, read_back);
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peak_mb);
        cpu += run.cpu_seconds;
    }
    std::filesystem::remove(db);
    state.SetBytesProcessed(static_cast<int64_t>(size * state.iterations()));
    state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
    state.counters["peak_rss_MB"] = peak;
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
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

void split_path(benchmark::State& state, const std::string& path) {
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

void split(benchmark::State& state, bool bits) { split_path(state, vcd_path(bits)); }

void BM_ImportWriterVcd(benchmark::State& s) { import(s, false); }
void BM_TokenSplitWriterVcd(benchmark::State& s) { split(s, false); }
void BM_ImportBitBlastedVcd(benchmark::State& s) { import(s, true); }
void BM_TokenSplitBitBlastedVcd(benchmark::State& s) { split(s, true); }
void BM_TokenSplitWideVcd(benchmark::State& s) { split_path(s, shape_path(kWide)); }
void BM_ImportWideVcd(benchmark::State& s) { import_shape(s, kWide); }
void BM_TokenSplitMillionVcd(benchmark::State& s) { split_path(s, shape_path(kMillion)); }
void BM_ImportMillionVcd(benchmark::State& s) { import_shape(s, kMillion); }
void BM_LoadWideVcd(benchmark::State& s) { import_shape(s, kWide, true); }
void BM_LoadMillionVcd(benchmark::State& s) { import_shape(s, kMillion, true); }

BENCHMARK(BM_TokenSplitWriterVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportWriterVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_TokenSplitBitBlastedVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportBitBlastedVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_TokenSplitWideVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportWideVcd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_TokenSplitMillionVcd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportMillionVcd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
// Import and read back, as the viewer loads a VCD file.
BENCHMARK(BM_LoadWideVcd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_LoadMillionVcd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

struct Cleanup {
    ~Cleanup() {
        std::filesystem::remove(vexa::bench::temp_path("vectors.vcd"));
        std::filesystem::remove(vexa::bench::temp_path("bits.vcd"));
        if (!std::getenv("VEXA_VCD_SHAPES_DIR")) {
            std::filesystem::remove(vexa::bench::temp_path("wide.vcd"));
            std::filesystem::remove(vexa::bench::temp_path("million.vcd"));
        }
    }
} cleanup;

}  // namespace
