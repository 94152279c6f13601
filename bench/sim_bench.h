// Set-up shared by the benchmarks that simulate VHDL text: the design of one file, and how its
// processes run (interpreted, or compiled at their first check on this thread).
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "api/simulation.h"
#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/jit/runtime.h"
#include "vhdl-sema/design.h"

namespace vexa::bench {

// The simulation of `text` (one file, top `work.{top}`), or none after skipping the benchmark
// with the first message (a design of 10,000 processes can give 10,000 more).
inline std::optional<api::Simulation> simulate_text(benchmark::State& state, std::string_view text,
                                                    std::string_view top,
                                                    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl2008) {
    auto design = std::make_unique<sema::Design>(sema::new_design(version));
    sema::add_source_file(*design, "work", "bench.vhd", std::string(text), false, version);
    auto sim = api::build_simulation(std::move(design), fmt::format("work.{}", top), {});
    if (!sim) {
        std::string why = sim.error().display();
        why = why.substr(0, why.find("; "));
        state.SkipWithError(why.c_str());
        return std::nullopt;
    }
    return std::move(*sim);
}

// From now on, every process compiles at its first check on this thread, or nothing compiles.
inline void set_jit_mode(bool compiled) {
    jit::JitSettings s;
    s.enabled = compiled;
    s.hot = 0;
    s.background = false;
    jit::set_jit_settings(s);
    sim::reset_thread_jit();
}

// set_jit_mode while it lives (the compile counts start from zero); the settings before come
// back after.
struct JitMode {
    jit::JitSettings before = jit::jit_settings();
    explicit JitMode(bool compiled) {
        jit::reset_compile_stats();
        set_jit_mode(compiled);
    }
    ~JitMode() {
        jit::set_jit_settings(before);
        sim::reset_thread_jit();
    }
    JitMode(const JitMode&) = delete;
    JitMode& operator=(const JitMode&) = delete;
};

}  // namespace vexa::bench
