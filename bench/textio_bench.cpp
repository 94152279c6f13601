// TEXTIO through files: a design writes N lines of formatted integers to a file and reads them
// back (lines per second, the two directions together), and a design that makes N WRITEs onto
// one LINE before writing it out (nanoseconds per WRITE, which stay flat as N grows when WRITE
// appends in amortised constant time). Each iteration elaborates the design and runs it to its
// end; the elaboration is not timed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "api/simulation.h"
#include "bench/bench_util.h"
#include "kernel/kernel.h"
#include "sim/interp/files.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa;

const bool kWarmHeap = vexa::bench::warm_heap();

// The whole run of `text` (top `work.{top}`) with relative file names in the temporary folder;
// false after reporting why it could not run.
bool run_design(benchmark::State& state, const std::string& text, std::string_view top) {
    state.PauseTiming();
    auto design = std::make_unique<sema::Design>(sema::new_design(syntax::VhdlVersion::Vhdl2008));
    sema::add_source_file(*design, "work", "bench.vhd", text, false, syntax::VhdlVersion::Vhdl2008);
    auto built = api::build_simulation(std::move(design), fmt::format("work.{}", top), {});
    if (!built) {
        state.SkipWithError(built.error().display().c_str());
        return false;
    }
    std::optional<api::Simulation> sim(std::move(*built));
    const std::string folder = bench::temp_path("textio");
    std::filesystem::create_directories(folder);
    sim->core.interp->working_folder = folder;
    state.ResumeTiming();
    auto r = kernel::run_until(sim->kernel(), kernel::kNever, UINT64_MAX);
    sim::finish_run_files(sim->kernel().state, *sim->core.interp);
    bool ok = r.has_value();
    for (const kernel::ReportEntry& e : sim->kernel().state.reports)
        if (!e.plain && e.severity >= kernel::Severity::Error) ok = false;
    state.PauseTiming();
    if (!ok) state.SkipWithError("the design reported an error");
    sim.reset();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
    return ok;
}

std::string lines_design(int64_t n) {
    return fmt::format(R"(
use std.textio.all;
entity lines_bench is end entity;
architecture a of lines_bench is
begin
  p: process
    file f : text;
    variable l : line;
    variable x, sum : integer := 0;
  begin
    file_open(f, "numbers.txt", write_mode);
    for i in 1 to {0} loop
      write(l, i, right, 10);
      writeline(f, l);
    end loop;
    file_close(f);
    file_open(f, "numbers.txt", read_mode);
    while not endfile(f) loop
      readline(f, l);
      read(l, x);
      sum := (sum + x) mod 1000003;
    end loop;
    file_close(f);
    assert sum = ({0} * ({0} + 1) / 2) mod 1000003 report "wrong sum" severity error;
    wait;
  end process;
end architecture;
)",
                       n);
}

void BM_WriteAndReadLines(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::string text = lines_design(n);
    for (auto _ : state)
        if (!run_design(state, text, "lines_bench")) return;
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["lines"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteAndReadLines)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string one_line_design(int64_t n) {
    return fmt::format(R"(
use std.textio.all;
entity one_line_bench is end entity;
architecture a of one_line_bench is
begin
  p: process
    file f : text;
    variable l : line;
  begin
    for i in 1 to {} loop
      write(l, character'val(48 + i mod 10));
    end loop;
    file_open(f, "one_line.txt", write_mode);
    writeline(f, l);
    file_close(f);
    wait;
  end process;
end architecture;
)",
                       n);
}

void BM_WritesOntoOneLine(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::string text = one_line_design(n);
    for (auto _ : state)
        if (!run_design(state, text, "one_line_bench")) return;
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_write"] = benchmark::Counter(
        static_cast<double>(state.iterations() * n),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WritesOntoOneLine)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
