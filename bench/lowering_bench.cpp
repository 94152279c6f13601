// Lowering throughput: every subprogram body and process of the built-in ieee packages (and of
// the libraries in file lists given as `--files=LIST.f`, lines `library NAME` or a path) turned
// into statement code, in bodies per second, beside the time their analysis took.
//
//   vexa_bench_lowering [--files=osvvm.f] [--files=uvvm.f] [benchmark flags]

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "sim/bodies.h"
#include "sim/code.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/seq_stmt.h"

namespace {

using namespace vexa;

std::vector<std::string> g_lists;

// Loads every built-in ieee, legacy and std package on demand through use clauses.
constexpr const char* kUseAll = R"(
library ieee;
use ieee.std_logic_1164.all; use ieee.numeric_std.all; use ieee.numeric_bit.all;
use ieee.math_real.all; use ieee.math_complex.all; use ieee.fixed_pkg.all;
use ieee.float_pkg.all; use ieee.std_logic_textio.all; use ieee.numeric_std_unsigned.all;
use ieee.numeric_bit_unsigned.all; use ieee.fixed_float_types.all;
use ieee.std_logic_misc.all; use ieee.std_logic_arith.all;
use std.textio.all; use std.env.all;
package use_all is end;
)";

struct Loaded {
    sema::Design design{sema::new_design(sema::VhdlVersion::Vhdl2008)};
    double analysis_seconds = 0;
    uint64_t analysis_errors = 0;
};

void add_list(sema::Design& d, const std::string& list) {
    std::ifstream in(list);
    std::string line, library = "work";
    std::string dir = list.substr(0, list.find_last_of('/') + 1);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("library ", 0) == 0) {
            library = line.substr(8);
            continue;
        }
        std::string path = line[0] == '/' ? line : dir + line;
        std::ifstream f(path, std::ios::binary);
        std::stringstream text;
        text << f.rdbuf();
        sema::add_source_file(d, library, path, text.str(), false, sema::VhdlVersion::Vhdl2008);
    }
}

Loaded& loaded() {
    static Loaded l = [] {
        Loaded out;
        auto t0 = std::chrono::steady_clock::now();
        sema::add_source_file(out.design, "work", "use_all.vhd", kUseAll, false,
                              sema::VhdlVersion::Vhdl2008);
        for (const std::string& list : g_lists) add_list(out.design, list);
        out.analysis_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (const sema::RecordedDiagnostic& d : out.design.diagnostics)
            out.analysis_errors += d.diagnostic.level == syntax::DiagLevel::Error;
        return out;
    }();
    return l;
}

void BM_LowerAllBodies(benchmark::State& state) {
    const sema::Db& db = loaded().design.db;
    uint64_t bodies = 0, ops = 0, unsupported = 0;
    double lowering = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        sim::for_each_body(db, [&](const sim::BodyRef& b) {
            sim::Rc<sim::Code> c = sim::build_code(db, b.params, b.body->declarations,
                                                   b.body->statements, nullptr);
            ++bodies;
            ops += c->ops.size();
            unsupported += sim::unsupported_ops(*c, b.body->statements);
        });
        lowering += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["bodies/s"] =
        benchmark::Counter(static_cast<double>(bodies), benchmark::Counter::kIsRate);
    state.counters["bodies"] = static_cast<double>(bodies / state.iterations());
    state.counters["ops"] = static_cast<double>(ops / state.iterations());
    state.counters["unsupported"] = static_cast<double>(unsupported);
    state.counters["analysis_errors"] = static_cast<double>(loaded().analysis_errors);
    // Lowering all bodies once, as a share of analysing them.
    state.counters["of_analysis"] =
        lowering / static_cast<double>(state.iterations()) / loaded().analysis_seconds;
}
BENCHMARK(BM_LowerAllBodies)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--files=", 0) == 0)
            g_lists.push_back(a.substr(8));
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
