// The Signals panel's list of a scope of 100,000 signals: building it when the scope or the
// filter changes, and the per-frame lookup that finds it kept.
#include <benchmark/benchmark.h>

#include <string>

#include "gui/hierarchy.h"

namespace {

using namespace vexa;

// Times the signal list of a scope with 100,000 variables in three situations: a new panel state,
// a changed filter, and nothing changed. The model is built once and shared read-only, while each
// benchmark owns its panel state, which is where a list can be kept between calls. A scope has to
// be selected before the entries are asked for.
const wave::WaveModel& model() {
    static const wave::WaveModel m = [] {
        wave::WaveModel w = wave::new_wave_model();
        const uint32_t top = wave::add_scope(w, 0, "top", "module");
        const uint32_t t = wave::add_trace(w, wave::TraceKind::Logic, 1);
        for (uint32_t i = 0; i < 100000; ++i) wave::add_var(w, top, "sig_" + std::to_string(i), "std_logic", t);
        return w;
    }();
    return m;
}

void BM_ListBuiltForANewScope(benchmark::State& state) {
    for (auto _ : state) {
        // A new state in each iteration means no list from the previous one can be reused.
        gui::HierarchyState s;
        gui::ensure_selected_scope(s, model());
        benchmark::DoNotOptimize(gui::filtered_scope_entries(s, model()).size());
    }
}

void BM_ListFilteredForANewFilter(benchmark::State& state) {
    gui::HierarchyState s;
    gui::ensure_selected_scope(s, model());
    int n = 0;
    for (auto _ : state) {
        // The two filters alternate, sig_1 at n = 0 and SIG_99 at n = 1, so the text differs from
        // the previous call's and the kept list never fits.
        s.filter = (n++ % 2) ? "SIG_99" : "sig_1";
        benchmark::DoNotOptimize(gui::filtered_scope_entries(s, model()).size());
    }
}

void BM_ListOfAFrame(benchmark::State& state) {
    gui::HierarchyState s;
    gui::ensure_selected_scope(s, model());
    // Set once, followed by one untimed call that builds the list; scope and filter then stay the
    // same for the timed calls.
    s.filter = "sig_1";
    (void)gui::filtered_scope_entries(s, model());
    for (auto _ : state) benchmark::DoNotOptimize(gui::filtered_scope_entries(s, model()).size());
}

BENCHMARK(BM_ListBuiltForANewScope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFilteredForANewFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOfAFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
