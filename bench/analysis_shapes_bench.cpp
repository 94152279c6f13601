// Analysis time by the shape of a generated unit, at 10^3, 10^4 and 10^5 declarations: many
// integer, enumeration and nested array types in one region, many overloads of one name, a
// chain of constants each defined from the previous one, a long selected name `a.b.b...`, a
// large package of constants, and many small entity/architecture pairs. Linear shapes grow
// tenfold per step (a little more where hash tables grow).

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/bench_util.h"
#include "platform/thread.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa::sema;

const bool kWarmHeap = vexa::bench::warm_heap();

enum Shape {
    IntegerTypes,
    EnumTypes,
    Overloads,
    ConstantChain,
    NestedArrays,
    SelectedName,
    Constants,
    EntityPairs,
};

std::string shape_text(Shape shape, int n) {
    std::string s;
    auto out = std::back_inserter(s);
    switch (shape) {
    case IntegerTypes:
        s = "entity e is end;\narchitecture a of e is\n";
        for (int i = 0; i < n; ++i) fmt::format_to(out, "  type t{} is range 0 to {};\n", i, i + 1);
        s += "begin\nend;\n";
        break;
    case EnumTypes:
        s = "entity e is end;\narchitecture a of e is\n";
        for (int i = 0; i < n; ++i) fmt::format_to(out, "  type t{0} is (a{0}, b{0}, c{0});\n", i);
        s += "begin\nend;\n";
        break;
    case Overloads:
        s = "package p is\n";
        for (int i = 0; i < n; ++i) fmt::format_to(out, "  type r{} is record x : integer; end record;\n", i);
        s += "end;\nuse work.p.all;\npackage q is\n";
        for (int i = 0; i < n; ++i) fmt::format_to(out, "  function f(x : r{}) return integer;\n", i);
        s += "end;\n";
        break;
    case ConstantChain:
        s = "package p is\n  constant c0 : integer := 0;\n";
        for (int i = 1; i < n; ++i)
            fmt::format_to(out, "  constant c{} : integer := c{} + 1;\n", i, i - 1);
        s += "end;\n";
        break;
    case NestedArrays:
        s = "package p is\n  type a0 is array (0 to 1) of bit;\n";
        for (int i = 1; i < n; ++i)
            fmt::format_to(out, "  type a{} is array (0 to 1) of a{};\n", i, i - 1);
        s += "end;\n";
        break;
    case SelectedName:
        s = "entity e is end;\narchitecture a of e is\n  type node;\n  type ptr is access node;\n"
            "  type node is record b : ptr; v : integer; end record;\nbegin\n  process\n"
            "    variable a : ptr;\n    variable x : integer;\n  begin\n    x := a";
        for (int i = 0; i < n; ++i) s += ".b";
        s += ".v;\n    wait;\n  end process;\nend;\n";
        break;
    case Constants:
        s = "package p is\n";
        for (int i = 0; i < n; ++i) fmt::format_to(out, "  constant c{0} : integer := {0};\n", i);
        s += "end;\n";
        break;
    case EntityPairs:
        for (int i = 0; i < n; ++i)
            fmt::format_to(out,
                           "entity e{0} is port (a : in bit; b : out bit); end;\n"
                           "architecture r of e{0} is begin b <= a; end;\n",
                           i);
        break;
    }
    return s;
}

// Analysis runs on a thread with a large stack, as in vexa: a selected name of 10^5 parts is
// analysed by recursion over its prefixes.
constexpr size_t kStackSize = size_t(1) << 30;

void BM_AnalyzeShape(benchmark::State& state) {
    auto shape = static_cast<Shape>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    std::string text = shape_text(shape, n);
    for (auto _ : state) {
        state.PauseTiming();
        Design d = new_design(VhdlVersion::Vhdl2008);
        state.ResumeTiming();
        auto thread = vexa::platform::spawn_thread("shape", kStackSize, [&] {
            add_source_file(d, "work", "shape.vhd", text, false, VhdlVersion::Vhdl2008);
        });
        if (!thread || !thread->join()) {
            state.SkipWithError("the analysis thread failed");
            break;
        }
        benchmark::DoNotOptimize(d.db.decls.size());
    }
    state.counters["decls/s"] = benchmark::Counter(static_cast<double>(n),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n"});
    for (int shape = IntegerTypes; shape <= EntityPairs; ++shape)
        for (int n : {1000, 10000, 100000}) b->Args({shape, n});
}

}  // namespace

// CPU time of the whole process: the analysis thread's time counts.
BENCHMARK(BM_AnalyzeShape)
    ->Apply(shapes)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
