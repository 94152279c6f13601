// Sequential statement analysis: a generated decoder whose case statement has many choices
// (the choice checks sort the values once), and a long body of assignments and loops.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "vhdl-sema/design.h"

namespace {

using namespace vexa::sema;

// Generates VHDL packages of a chosen size and times how long adding them to an empty design
// takes. Each benchmark builds its text once, before timing, and hands it to a shared loop that
// analyses the same text in every iteration. The size argument then also feeds a rate counter, so
// runs of different sizes can be compared.
std::string decoder_text(int choices) {
    std::string s = "package dec is function decode(x : integer) return integer; end;\n";
    s += "package body dec is\n  function decode(x : integer) return integer is\n"
         "    variable r : integer;\n  begin\n    case x is\n";
    // Choices in a scrambled order so the sort does real work.
    for (int i = 0; i < choices; ++i) {
        // VHDL rejects a repeated choice, so the values must be distinct. They are as long as the
        // count shares no factor with the prime 7919: for 1000 choices, i = 0, 1, 2 give 0, 919,
        // 838. The product is taken in 64 bits so that a large count can't overflow it.
        int v = static_cast<int>((static_cast<int64_t>(i) * 7919) % choices);
        s += fmt::format("      when {} => r := {};\n", v, i);
    }
    // The numbered choices cover only 0 to choices - 1, and a case over integer must cover the
    // whole type.
    s += "      when others => r := -1;\n    end case;\n    return r;\n  end;\nend;\n";
    return s;
}

std::string body_text(int statements) {
    std::string s = "package b is procedure run(n : integer); end;\n";
    s += "package body b is\n  procedure run(n : integer) is\n"
         "    variable acc, t : integer := 0;\n  begin\n";
    // The single argument i fills all four places, so each pass adds statements with a literal of
    // its own.
    for (int i = 0; i < statements; ++i)
        s += fmt::format("    for i in 0 to n loop acc := acc + i * {0}; exit when acc > {0}; end loop;\n"
                         "    if acc = {0} then t := t + 1; elsif acc > {0} then t := t - 1; end if;\n",
                         i);
    s += "  end;\nend;\n";
    return s;
}

void run(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new design per iteration keeps units from the previous pass out of the analysis;
        // making it is left out of the time.
        Design d = new_design(VhdlVersion::Vhdl2008);
        state.ResumeTiming();
        bool ok = add_source_file(d, "work", "t.vhd", text, false, VhdlVersion::Vhdl2008);
        if (!ok) state.SkipWithError("analysis failed");
        benchmark::DoNotOptimize(d.db.decls.size());
    }
}

void BM_CaseDecoder(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    run(state, decoder_text(n));
    // This counter kind takes the amount for one iteration and scales it by the iteration count
    // itself, so n is given as it is.
    state.counters["choices/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CaseDecoder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StatementBody(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    run(state, body_text(n));
    state.counters["statements/s"] = benchmark::Counter(
        static_cast<double>(n) * 7, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StatementBody)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
