// Memory of kernel models: one-element signals each with a driver, idle processes, and one wide
// resolved signal with many drivers of a few elements each. Every case builds in a child process
// so that its peak resident size (VmHWM) is its own; the time is the child's construction.
// Counters: peak_B_per_object (peak RSS growth over the objects), heap_B_per_object (heap bytes
// still in use once the kernel is built, large mapped blocks included) and peak_MB.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "kernel/kernel.h"

namespace {

using namespace vexa::kernel;

// A field of /proc/self/status in kB; 0 when absent.
uint64_t status_kb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    uint64_t kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::strtoull(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// Heap bytes in use: small blocks and the large ones the allocator maps on their own.
size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct Figures {
    double seconds = 0;
    uint64_t peak_growth_kb = 0;
    uint64_t peak_kb = 0;
    uint64_t heap_bytes = 0;
    bool ok = false;
};

// Runs `build` (which builds and keeps a kernel until it returns) in a child process.
Figures in_child(const std::function<void(Figures&)>& build) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Figures f;
        build(f);
        f.ok = true;
        (void)!write(fds[1], &f, sizeof f);
        _exit(0);
    }
    close(fds[1]);
    Figures f;
    if (read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.ok = false;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return f;
}

// Builds the design from `fill` and measures the construction of design and kernel.
void measure(Figures& f, const std::function<KernelDesign()>& fill) {
    const uint64_t base_kb = status_kb("VmHWM");
    const size_t base_heap = heap_in_use();
    const auto start = std::chrono::steady_clock::now();
    auto k = build_kernel(fill());
    const auto end = std::chrono::steady_clock::now();
    if (!k) return;
    f.seconds = std::chrono::duration<double>(end - start).count();
    f.peak_kb = status_kb("VmHWM");
    f.peak_growth_kb = f.peak_kb - base_kb;
    f.heap_bytes = heap_in_use() - base_heap;
    benchmark::DoNotOptimize(k);
}

void report(benchmark::State& state, const Figures& f, uint64_t objects) {
    if (!f.ok) {
        state.SkipWithError("the child failed");
        return;
    }
    state.SetIterationTime(f.seconds);
    const auto n = static_cast<double>(objects);
    state.counters["peak_B_per_object"] = static_cast<double>(f.peak_growth_kb) * 1024.0 / n;
    state.counters["heap_B_per_object"] = static_cast<double>(f.heap_bytes) / n;
    state.counters["peak_MB"] = static_cast<double>(f.peak_kb) / 1024.0;
}

// n one-element logic signals, each with a driver of one process.
void BM_MemoryScalarSignals(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        Figures f = in_child([n](Figures& out) {
            measure(out, [n] {
                KernelDesign d = new_kernel_design();
                std::vector<SignalId> signals;
                signals.reserve(n);
                for (uint32_t i = 0; i < n; ++i)
                    signals.push_back(add_signal(d, "s" + std::to_string(i), SignalRepr::logic(1),
                                                 ValueBuf::zeros(1)));
                ProcessDrivers h = next_process_drivers(d);
                for (SignalId s : signals) h.add_driver_part(s, 0, 1);
                DesignProcess p;
                p.name = "driver";
                p.body = std::make_unique<IdleProcess>();
                append_process(d, std::move(p));
                return d;
            });
        });
        report(state, f, n);
    }
}
BENCHMARK(BM_MemoryScalarSignals)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// n idle processes without drivers.
void BM_MemoryProcesses(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        Figures f = in_child([n](Figures& out) {
            measure(out, [n] {
                KernelDesign d = new_kernel_design();
                for (uint32_t i = 0; i < n; ++i) {
                    (void)next_process_drivers(d);
                    DesignProcess p;
                    p.name = "p" + std::to_string(i);
                    p.body = std::make_unique<IdleProcess>();
                    append_process(d, std::move(p));
                }
                return d;
            });
        });
        report(state, f, n);
    }
}
BENCHMARK(BM_MemoryProcesses)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One resolved logic signal of `width` elements; `drivers` processes each drive their own
// `width / drivers` elements. Per object: per driver.
void BM_MemoryPartDrivers(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto drivers = static_cast<uint32_t>(state.range(1));
    for (auto _ : state) {
        Figures f = in_child([width, drivers](Figures& out) {
            measure(out, [width, drivers] {
                KernelDesign d = new_kernel_design();
                SignalId s = add_signal(d, "bus", SignalRepr::logic(width, true),
                                        ValueBuf::zeros(width));
                const uint32_t each = width / drivers;
                for (uint32_t i = 0; i < drivers; ++i) {
                    ProcessDrivers h = next_process_drivers(d);
                    h.add_driver_part(s, i * each, (i + 1) * each);
                    DesignProcess p;
                    p.name = "p" + std::to_string(i);
                    p.body = std::make_unique<IdleProcess>();
                    append_process(d, std::move(p));
                }
                return d;
            });
        });
        report(state, f, drivers);
    }
}
BENCHMARK(BM_MemoryPartDrivers)
    ->Args({100000, 10000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
