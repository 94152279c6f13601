// Elaboration: one scratch evaluation (an expression of the design evaluated in a declaration
// scope), with its empty kernel lent from the pool and, for comparison, with a kernel built for
// the evaluation alone; and the elaboration of a design of many generated processes.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/elab/scratch.h"
#include "sim/interp/eval.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa;
using namespace vexa::sim;

const bool kWarmHeap = vexa::bench::warm_heap();

sema::Design analysed(const std::string& text) {
    sema::Design d = sema::new_design(sema::VhdlVersion::Vhdl2008);
    if (!sema::add_source_file(d, "work", "e.vhd", text, false, sema::VhdlVersion::Vhdl2008))
        std::abort();
    return d;
}

// The initial value of constant `c` of a small design, with an interpreter over it.
struct OneExpression {
    std::shared_ptr<sema::Design> design;
    Rc<Interp> interp;
    Rc<DeclScope> scope = new_instance_scope({}, "/e");
    sema::ExprId expr{};

    OneExpression() {
        design = std::make_shared<sema::Design>(analysed(
            "entity e is end; architecture a of e is constant c : integer := 3 * 7 + 1; begin "
            "end;"));
        interp = make_interp(design);
        const sema::Db& db = design->db;
        for (uint32_t i = 0; i < db.decls.size(); ++i) {
            const sema::Decl& d = db.decls[sema::DeclId(i)];
            if (db.text(d.name) == "c") expr = *d.as<sema::ObjectData>().default_value;
        }
    }
};

void BM_ScratchEvaluationPooled(benchmark::State& st) {
    OneExpression x;
    for (auto _ : st) benchmark::DoNotOptimize(elab_eval_expr(*x.interp, x.expr, x.scope));
}
BENCHMARK(BM_ScratchEvaluationPooled);

// The same evaluation with a kernel built and dropped for it: the cost pooling avoids.
void BM_ScratchEvaluationOwnKernel(benchmark::State& st) {
    OneExpression x;
    ProcessInfo info;
    info.set_name("elaboration");
    for (auto _ : st) {
        auto k = kernel::build_kernel(kernel::new_kernel_design());
        Frame frame = scratch_frame(*x.interp, x.scope);
        ExecCtx ctx{k->state, *x.interp, info};
        Lx lowered = lower_expr(LowerCtx{*x.interp->db, nullptr, x.scope.get()}, x.expr);
        benchmark::DoNotOptimize(eval_expr(ctx, lowered, frame));
    }
}
BENCHMARK(BM_ScratchEvaluationOwnKernel);

// Elaboration of `n` processes made by a for-generate, each with a constant of its own.
void BM_ElaborateGeneratedProcesses(benchmark::State& st) {
    const std::string text = fmt::format(R"(
entity g is end entity;
architecture a of g is
begin
  gen: for i in 1 to {} generate
    constant k : integer := i * 2;
  begin
    p: process variable n : integer := k; begin wait for 1 ns; n := n + 1; end process;
  end generate;
end architecture;
)",
                                         st.range(0));
    for (auto _ : st) {
        st.PauseTiming();
        sema::Design d = analysed(text);
        st.ResumeTiming();
        ElabResult r = elaborate(d, "g", {});
        if (!r) std::abort();
        benchmark::DoNotOptimize(r->kernel.get());
    }
    st.counters["processes_per_s"] = benchmark::Counter(
        static_cast<double>(st.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ElaborateGeneratedProcesses)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
