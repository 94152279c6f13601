// Analysis throughput: whole files analysed into a design (lines per second, visible_decls
// lookups per second), and a growing library whose units must not get slower to analyse as the
// library fills.

#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/libraries/builtin_sources.h"

namespace {

using namespace vexa::sema;

// Packages with many declarations, each using the packages before it.
std::string packages_text(int packages, int decls_per_package) {
    std::string s;
    for (int p = 0; p < packages; ++p) {
        s += fmt::format("package pkg_{} is\n", p);
        for (int u = std::max(0, p - 4); u < p; ++u) s += fmt::format("  use work.pkg_{}.all;\n", u);
        if (p > 0) s += fmt::format("  use work.pkg_{}.k_0;\n", p - 1);
        for (int k = 0; k < decls_per_package; ++k) {
            s += fmt::format("  constant k_{} : integer := {};\n", k, k * 3 + p);
            if (k % 4 == 0)
                s += fmt::format("  function f_{0}(x : integer) return integer;\n", k);
        }
        s += fmt::format("end package pkg_{};\n\n", p);
    }
    return s;
}

size_t count_lines(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

void BM_AnalyzePackages(benchmark::State& state) {
    std::string text = packages_text(static_cast<int>(state.range(0)), 40);
    size_t lines = count_lines(text);
    uint64_t lookups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Design d = new_design(VhdlVersion::Vhdl2008);
        state.ResumeTiming();
        uint64_t before = visible_decls_calls();
        add_source_file(d, "work", "pkgs.vhd", text, false, VhdlVersion::Vhdl2008);
        lookups += visible_decls_calls() - before;
        benchmark::DoNotOptimize(d.db.decls.size());
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lookups/s"] =
        benchmark::Counter(static_cast<double>(lookups), benchmark::Counter::kIsRate);
}

// One file per unit into one library: the time per unit stays flat as the library grows.
void BM_AnalyzeLibraryUnits(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    std::vector<std::string> files;
    for (int u = 0; u < units; ++u) {
        std::string s = fmt::format("package unit_{} is\n", u);
        if (u > 0) s += fmt::format("  use work.unit_{}.all;\n", u / 2);
        s += fmt::format("  constant c : integer := {};\nend package;\n", u);
        files.push_back(std::move(s));
    }
    for (auto _ : state) {
        state.PauseTiming();
        Design d = new_design(VhdlVersion::Vhdl2008);
        state.ResumeTiming();
        for (int u = 0; u < units; ++u)
            add_source_file(d, "work", fmt::format("unit_{}.vhd", u), files[u], false,
                            VhdlVersion::Vhdl2008);
        benchmark::DoNotOptimize(d.db.decls.size());
    }
    state.counters["units/s"] = benchmark::Counter(static_cast<double>(units),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

// One architecture with many concurrent statements: assignments, processes with lists and
// `process (all)`, blocks and generates.
std::string architecture_text(int statements) {
    std::string s = "entity big is end;\narchitecture rtl of big is\n";
    const int signals = statements / 4 + 8;
    for (int i = 0; i < signals; ++i) s += fmt::format("  signal s_{} : bit;\n", i);
    s += "  signal v : bit_vector(0 to 7);\n  signal i : integer range 0 to 7;\n";
    s += "  procedure check(signal x : in bit) is begin assert x = '0'; end;\n";
    s += "begin\n";
    for (int k = 0; k < statements; ++k) {
        int x = k % signals, y = (k * 7 + 3) % signals;
        switch (k % 8) {
        case 0:
        case 1:
        case 2:
            s += fmt::format("  s_{} <= s_{} and s_{};\n", x, y, (x + 1) % signals);
            break;
        case 3:
            s += fmt::format("  p_{} : process (all) begin\n    if s_{} = '1' then s_{} <= v(i); "
                             "end if;\n  end process;\n",
                             k, y, x);
            break;
        case 4:
            s += fmt::format("  s_{} <= s_{} when s_{} = '1' else '0';\n", x, y, x);
            break;
        case 5:
            s += fmt::format("  q_{} : process (s_{}) begin s_{} <= not s_{}; end process;\n", k,
                             y, x, y);
            break;
        case 6:
            s += fmt::format("  c_{} : check(s_{});\n", k, y);
            break;
        case 7:
            s += fmt::format("  g_{} : for j in 0 to 1 generate\n    s_{} <= s_{};\n  end "
                             "generate;\n",
                             k, x, y);
            break;
        }
    }
    s += "end architecture;\n";
    return s;
}

void BM_AnalyzeConcurrentStatements(benchmark::State& state) {
    std::string text = architecture_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Design d = new_design(VhdlVersion::Vhdl2008);
        state.ResumeTiming();
        add_source_file(d, "work", "big.vhd", text, false, VhdlVersion::Vhdl2008);
        benchmark::DoNotOptimize(d.db.decls.size());
    }
    state.counters["statements/s"] = benchmark::Counter(
        static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// A new design: package STANDARD analysed from its built-in text, at each version.
void BM_NewDesign(benchmark::State& state) {
    auto version = static_cast<VhdlVersion>(state.range(0));
    for (auto _ : state) {
        Design d = new_design(version);
        benchmark::DoNotOptimize(d.db.decls.size());
    }
    state.SetLabel(std::string(vexa::syntax::version_display_name(version)));
}

// Built-in ieee packages loaded into a fresh design at VHDL-2008, with everything they load in
// turn: numeric_std for scale, fixed_pkg and float_pkg (instances of the generic packages,
// whose declarations and bodies come with them), and the generic packages alone. The label
// counts the files analysed.
void BM_LoadBuiltinPackages(benchmark::State& state) {
    static const std::vector<std::vector<const char*>> sets = {
        {"numeric_std"}, {"fixed_pkg"}, {"float_pkg"}, {"fixed_pkg", "float_pkg"},
        {"fixed_generic_pkg", "float_generic_pkg"}};
    const auto& units = sets[static_cast<size_t>(state.range(0))];
    uint32_t files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Design d = new_design(VhdlVersion::Vhdl2008);
        LibraryId ieee = library_id(d.db, intern(d.db, "ieee"));
        std::vector<Symbol> symbols;
        for (const char* u : units) symbols.push_back(intern(d.db, u));
        uint32_t before = d.files.size();
        state.ResumeTiming();
        for (Symbol s : symbols) load_builtin_unit(d, VhdlVersion::Vhdl2008, ieee, s);
        files = d.files.size() - before;
        benchmark::DoNotOptimize(d.db.decls.size());
    }
    std::string label;
    for (const char* u : units) label += fmt::format("{}{}", label.empty() ? "" : "+", u);
    state.SetLabel(fmt::format("{} ({} files)", label, files));
}

// One instantiation of a generic ieee package, its generic package and body already loaded: the
// whole body analysed again for the instance. The label gives the body's length in lines.
void BM_InstantiateGenericPackage(benchmark::State& state) {
    struct Case {
        const char* generic;
        const char* loaded;  // what the design holds before the instantiation
        const char* text;
    };
    static const Case cases[] = {
        {"float_generic_pkg", "fixed_pkg",
         "library ieee;\npackage my_float is new ieee.float_generic_pkg generic map (\n"
         "  float_exponent_width => 11, float_fraction_width => 52,\n"
         "  float_round_style => ieee.fixed_float_types.round_zero, float_denormalize => false,\n"
         "  float_check_error => false, float_guard_bits => 2, no_warning => true,\n"
         "  fixed_pkg => ieee.fixed_pkg);\n"},
        {"fixed_generic_pkg", "fixed_generic_pkg",
         "library ieee;\npackage my_fixed is new ieee.fixed_generic_pkg generic map (\n"
         "  fixed_round_style => ieee.fixed_float_types.fixed_truncate,\n"
         "  fixed_overflow_style => ieee.fixed_float_types.fixed_wrap,\n"
         "  fixed_guard_bits => 2, no_warning => true);\n"},
    };
    const Case& c = cases[static_cast<size_t>(state.range(0))];
    size_t errors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Design d = new_design(VhdlVersion::Vhdl2008);
        LibraryId ieee = library_id(d.db, intern(d.db, "ieee"));
        load_builtin_unit(d, VhdlVersion::Vhdl2008, ieee, intern(d.db, c.loaded));
        load_builtin_unit(d, VhdlVersion::Vhdl2008, ieee, intern(d.db, c.generic));
        state.ResumeTiming();
        if (!add_source_file(d, "work", "inst.vhd", c.text, false, VhdlVersion::Vhdl2008)) ++errors;
        benchmark::DoNotOptimize(d.db.decls.size());
    }
    size_t body_lines = 0;
    for (const BuiltinPackage& row : builtin_table(BuiltinTable::Main))
        if (row.library == "ieee" && row.unit == c.generic)
            body_lines = static_cast<size_t>(std::count(row.body_text.begin(), row.body_text.end(), '\n'));
    if (errors) state.SkipWithError("the instantiation failed");
    state.SetLabel(fmt::format("{} ({}-line body)", c.generic, body_lines));
    state.counters["body lines/s"] = benchmark::Counter(static_cast<double>(body_lines),
                                                        benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_InstantiateGenericPackage)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBuiltinPackages)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewDesign)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzePackages)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeConcurrentStatements)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeLibraryUnits)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
