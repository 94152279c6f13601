/*
 * Evaluates expressions, ranges and initial values while the design is elaborated, each on an
 * empty kernel borrowed from a per-thread pool. The elab functions pass run_in_scratch a lambda
 * that lowers its expression or range, where it has one, and evaluates it against the frame; the
 * value or error goes straight back to the caller. Reports travel apart from the result: the
 * destructor of the context copies them to interp.pending_reports, where they wait until
 * take_pending_reports empties the list.
 */
#include "sim/elab/scratch.h"

#include <utility>

#include "kernel/kernel.h"
#include "sim/interp/eval.h"
#include "sim/interp/protected.h"
#include "sim/interp/calls.h"
#include "sim/interp/types.h"

namespace vexa::sim {

namespace {

// The empty kernels not lent out. A nested evaluation (one made while another runs) takes a
// second kernel; in the steady state one kernel serves every evaluation.
thread_local std::vector<std::unique_ptr<kernel::Kernel>> t_scratch_kernels;

std::unique_ptr<kernel::Kernel> take_scratch_kernel() {
    if (!t_scratch_kernels.empty()) {
        // The kernel leaves the pool while it is lent, so a nested evaluation cannot be handed the
        // one already in use.
        std::unique_ptr<kernel::Kernel> k = std::move(t_scratch_kernels.back());
        t_scratch_kernels.pop_back();
        return k;
    }
    auto built = kernel::build_kernel(kernel::new_kernel_design());
    VEXA_CHECK(built.has_value(), "an empty design elaborates");
    return std::make_unique<kernel::Kernel>(std::move(*built));
}

// Back to the pool when the evaluation left nothing but reports and the stop flag (both
// cleared here); a kernel that gained anything else is dropped.
void give_back_scratch_kernel(std::unique_ptr<kernel::Kernel> k) {
    kernel::KernelState& st = k->state;
    st.reports.clear();
    st.stop_requested = false;
    // Time and delta are tested along with the lists, because the next borrower expects to start
    // at zero with nothing declared.
    const bool empty = st.signals.empty() && st.drivers.empty() && st.processes.empty() &&
                       st.implicits.empty() && st.timers.empty() && st.now == 0 && st.delta == 0;
    // At most four kernels wait here; one handed back to a full pool is destroyed when k goes out
    // of scope.
    if (empty && t_scratch_kernels.size() < 4) t_scratch_kernels.push_back(std::move(k));
}

}  // namespace

const ProcessInfo& elaboration_process() {
    thread_local const ProcessInfo info = [] {
        ProcessInfo p;
        p.set_name("elaboration");
        p.elaborating = true;
        return p;
    }();
    return info;
}

const ProcessInfo& resolution_process() {
    thread_local const ProcessInfo info = [] {
        ProcessInfo p;
        p.set_name("elaboration");
        p.elaborating = true;
        // Apart from this flag the process equals that of elaboration_process, its name included.
        p.resolving = true;
        return p;
    }();
    return info;
}

ScratchContext::ScratchContext(Interp& interp, Rc<DeclScope> scope)
    : ScratchContext(interp, std::move(scope), elaboration_process()) {}

// Members are built in the order the class declares them: ctx_ refers to the kernel's state, so
// kernel_ has to come before it. The scope is not moved into the frame, because lower_ still takes
// its raw pointer afterwards.
ScratchContext::ScratchContext(Interp& interp, Rc<DeclScope> scope, const ProcessInfo& process)
    : interp_(interp),
      kernel_(take_scratch_kernel()),
      frame_(scratch_frame(interp, scope)),
      ctx_{kernel_->state, interp, process},
      lower_{*interp.db, nullptr, scope.get()} {}

ScratchContext::~ScratchContext() {
    std::vector<kernel::ReportEntry>& reports = kernel_->state.reports;
    // The copy has to come before the kernel goes back, since giving it back clears its reports.
    if (!reports.empty()) extend_report_entries(interp_.pending_reports, reports);
    give_back_scratch_kernel(std::move(kernel_));
}

EvalResult elab_eval_expr(Interp& interp, sema::ExprId e, const Rc<DeclScope>& scope) {
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) {
        Lx lowered = lower_expr(lower, e);
        return eval_expr(ctx, lowered, frame);
    });
}

EvalResult elab_eval_for(Interp& interp, sema::ExprId e, sema::TypeId ty,
                         const Rc<DeclScope>& scope) {
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) {
        Lx lowered = lower_expr(lower, e);
        return eval_with_subtype(ctx, lowered, ty, frame);
    });
}

EvalResult elab_eval_initial(Interp& interp, sema::ExprId e, sema::TypeId ty,
                             const Rc<DeclScope>& scope) {
    // An operand of a universal type takes the object's type; a function with a return
    // identifier, the object's subtype.
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) {
        Lx lowered = convert_universal(lower.db, lower_expr(lower, e), ty);
        return eval_with_subtype(ctx, lowered, ty, frame);
    });
}

std::expected<RangeValue, std::string> elab_range_in_scope(Interp& interp, sema::RangeId r,
                                                           const Rc<DeclScope>& scope) {
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) {
        LRange lowered = lower_range(lower, r);
        return eval_range(ctx, lowered, frame);
    });
}

EvalResult elab_fit_to_subtype(Interp& interp, Value v, sema::TypeId ty,
                               const Rc<DeclScope>& scope) {
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
        // The lambda captures v by reference and moves out of it, which works because
        // run_in_scratch calls the step once.
        return fit_to_subtype(ctx, std::move(v), ty, frame);
    });
}

EvalResult elab_default_of_type(Interp& interp, sema::TypeId ty, const Rc<DeclScope>& scope) {
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
        return default_value(ctx, ty, frame);
    });
}

EvalResult elab_protected_object(Interp& interp, sema::TypeId ty, std::string path,
                                 std::string name, const Rc<DeclScope>& scope) {
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
        return new_protected_object(ctx, ty, ProtectedPlace{std::move(path), std::move(name)},
                                    frame);
    });
}

void extend_report_entries(std::vector<kernel::ReportEntry>& list,
                           std::span<const kernel::ReportEntry> entries) {
    list.insert(list.end(), entries.begin(), entries.end());
}

std::vector<kernel::ReportEntry> take_pending_reports(Interp& interp) {
    // Leaves an empty list behind, so no report is handed out twice.
    return std::exchange(interp.pending_reports, {});
}

}  // namespace vexa::sim
