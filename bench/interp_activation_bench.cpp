// The interpreter's cost per process activation, without the kernel's own cost: a process body
// is run straight through its ProcessState, as the kernel's activation does, and suspends at a
// timed wait each time. Also the interpreted statements per second of an integer loop. Each has
// a compiled twin (the thread's back end installed, the process compiled before timing), which
// also reports its allocations per activation. Between callgrind client requests only the timed
// activations are collected (`valgrind --tool=callgrind --collect-atstart=no`).

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "bench/counting_new.h"
#include "jit/switches.h"
#include "kernel/kernel.h"
#include "sim/code.h"
#include "sim/interp/process.h"
#include "sim/jit/runtime.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/unit_queries.h"

namespace {

using namespace vexa;
using namespace vexa::sim;

const bool kWarmHeap = vexa::bench::warm_heap();

// One process `p` of entity `top`, ready to run on an empty kernel.
struct OneProcess {
    std::shared_ptr<sema::Design> design;
    std::unique_ptr<ProcessState> state;
    std::unique_ptr<kernel::Kernel> kernel;

    explicit OneProcess(std::string_view body, bool compiled = false) {
        // Interpreted, or compiled at the first tier-up check on this thread.
        jit::JitSettings s;
        s.enabled = compiled;
        s.hot = 0;
        s.background = false;
        jit::set_jit_settings(s);
        reset_thread_jit();
        design = std::make_shared<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
        const std::string text = fmt::format(
            "entity top is end entity;\narchitecture a of top is begin\n{}\nend architecture;\n",
            body);
        if (!sema::add_source_file(*design, "work", "b.vhd", text, false,
                                   sema::VhdlVersion::Vhdl2008))
            std::abort();
        const sema::Db& db = design->db;
        auto arch = sema::find_architecture(db, *sema::find_name(db, "top"), std::nullopt);
        const sema::ConcurrentPart* part = sema::statement_part(db, *arch);
        const sema::ConcProcess* p = part->statements[0].get_if<sema::ConcProcess>();
        Rc<Code> code = build_code(db, {}, p->body->declarations, p->body->statements, nullptr);
        code->process = true;
        Rc<Interp> interp = make_interp(design);
        ProcessInfo info;
        info.set_name("p");
        state = std::make_unique<ProcessState>(interp, code, Rc<DeclScope>::make(), std::move(info));
        kernel = std::make_unique<kernel::Kernel>(
            std::move(*kernel::build_kernel(kernel::new_kernel_design())));
    }
};

constexpr const char* kCounter = R"(p: process
    variable n : integer := 0;
  begin
    wait for 1 ns;
    if n < 1000 then n := n + 1; else n := 0; end if;
  end process;)";
constexpr const char* kWaitOnly = R"(p: process begin
    wait for 1 ns;
  end process;)";
// A checker's activation: a sign change, an assertion, a comparison with abs and a report that
// never fires, the kinds of statement a monitor runs on each wake-up.
constexpr const char* kChecker = R"(p: process
    variable n : integer := 1;
  begin
    wait for 1 ns;
    n := -n;
    assert n /= 12345 report "n is 12345: " & integer'image(n);
    if abs n > 1000 or not (n /= 0) then n := 1; end if;
  end process;)";
constexpr const char* kIntegerLoop = R"(p: process
    variable n : integer := 0;
  begin
    for i in 1 to 1000 loop n := (n + i) mod 65536; end loop;
    wait for 1 ns;
  end process;)";

// Activations of `body` per iteration, interpreted or compiled; `items` per activation.
void activations(benchmark::State& st, const char* body, bool compiled, int64_t items) {
    OneProcess p(body, compiled);
    for (int k = 0; k < 20; ++k) (void)p.state->run(p.kernel->state);
    // A body with nothing to compile (a wait alone) stays interpreted.
    st.counters["compiled"] = has_compiled_code(p.state->jit.get()) ? 1 : 0;
    const uint64_t allocations = g_allocations.load();
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : st) benchmark::DoNotOptimize(p.state->run(p.kernel->state));
    CALLGRIND_TOGGLE_COLLECT;
    st.counters["allocs/activation"] = static_cast<double>(g_allocations.load() - allocations) /
                                       static_cast<double>(std::max<int64_t>(1, st.iterations()));
    st.SetItemsProcessed(st.iterations() * items);
}

// A flip-flop-sized body: a test, an assignment and a wait per activation.
void BM_ActivationCounter(benchmark::State& st) { activations(st, kCounter, false, 1); }
BENCHMARK(BM_ActivationCounter);
void BM_ActivationCounterCompiled(benchmark::State& st) { activations(st, kCounter, true, 1); }
BENCHMARK(BM_ActivationCounterCompiled);

// The smallest activation: a wait and nothing else.
void BM_ActivationWaitOnly(benchmark::State& st) { activations(st, kWaitOnly, false, 1); }
BENCHMARK(BM_ActivationWaitOnly);
void BM_ActivationWaitOnlyCompiled(benchmark::State& st) { activations(st, kWaitOnly, true, 1); }
BENCHMARK(BM_ActivationWaitOnlyCompiled);

void BM_ActivationChecker(benchmark::State& st) { activations(st, kChecker, false, 1); }
BENCHMARK(BM_ActivationChecker);
void BM_ActivationCheckerCompiled(benchmark::State& st) { activations(st, kChecker, true, 1); }
BENCHMARK(BM_ActivationCheckerCompiled);

// An integer loop of 1000 iterations per activation: items are loop iterations.
void BM_IntegerLoop(benchmark::State& st) { activations(st, kIntegerLoop, false, 1000); }
BENCHMARK(BM_IntegerLoop);
void BM_IntegerLoopCompiled(benchmark::State& st) { activations(st, kIntegerLoop, true, 1000); }
BENCHMARK(BM_IntegerLoopCompiled);

}  // namespace
