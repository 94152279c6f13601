// The interpreter's cost per process activation, without the kernel's own cost: a process body
// is run straight through its ProcessState, as the kernel's activation does, and suspends at a
// timed wait each time. Also the interpreted statements per second of an integer loop.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "kernel/kernel.h"
#include "sim/code.h"
#include "sim/interp/process.h"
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

    explicit OneProcess(std::string_view body) {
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
        info.name = "p";
        state = std::make_unique<ProcessState>(interp, code, Rc<DeclScope>::make(), std::move(info));
        kernel = std::make_unique<kernel::Kernel>(
            std::move(*kernel::build_kernel(kernel::new_kernel_design())));
    }
};

// A flip-flop-sized body: a test, an assignment and a wait per activation.
void BM_ActivationCounter(benchmark::State& st) {
    OneProcess p(R"(p: process
    variable n : integer := 0;
  begin
    wait for 1 ns;
    if n < 1000 then n := n + 1; else n := 0; end if;
  end process;)");
    for (auto _ : st) benchmark::DoNotOptimize(p.state->run(p.kernel->state));
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ActivationCounter);

// The smallest activation: a wait and nothing else.
void BM_ActivationWaitOnly(benchmark::State& st) {
    OneProcess p(R"(p: process begin
    wait for 1 ns;
  end process;)");
    for (auto _ : st) benchmark::DoNotOptimize(p.state->run(p.kernel->state));
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ActivationWaitOnly);

// An integer loop of 1000 iterations per activation: items are loop iterations.
void BM_IntegerLoop(benchmark::State& st) {
    OneProcess p(R"(p: process
    variable n : integer := 0;
  begin
    for i in 1 to 1000 loop n := (n + i) mod 65536; end loop;
    wait for 1 ns;
  end process;)");
    for (auto _ : st) benchmark::DoNotOptimize(p.state->run(p.kernel->state));
    st.SetItemsProcessed(st.iterations() * 1000);
}
BENCHMARK(BM_IntegerLoop);

}  // namespace
