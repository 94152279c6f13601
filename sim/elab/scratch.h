#pragma once
// Evaluation while elaborating: there is no kernel yet, so every evaluation runs in a scratch
// context (an empty kernel, an empty code, one frame over the region's declaration scope, and
// the tables of a process named "elaboration"). `run_in_scratch` is the one routine: it lends
// the context to one evaluation step and hands the reports that step made to the interpreter's
// pending reports, from which the real kernel takes them once it exists.

#include <memory>
#include <utility>
#include <vector>

#include "sim/interp/interp.h"
#include "sim/lower.h"
#include "sim/scope.h"
#include "sim/value.h"

namespace vexa::kernel {
struct Kernel;
struct ReportEntry;
}  // namespace vexa::kernel

namespace vexa::sim {

// The process of scratch evaluations, and that of resolution functions called while the design
// runs.
const ProcessInfo& elaboration_process();
const ProcessInfo& resolution_process();

// The context of one scratch evaluation. The empty kernel comes from a per-thread pool and goes
// back to it emptied of reports, so that evaluations neither build a kernel each nor see one
// another's state.
class ScratchContext {
public:
    ScratchContext(Interp& interp, Rc<DeclScope> scope);
    ScratchContext(Interp& interp, Rc<DeclScope> scope, const ProcessInfo& process);
    ~ScratchContext();
    ScratchContext(const ScratchContext&) = delete;
    ScratchContext& operator=(const ScratchContext&) = delete;

    ExecCtx& ctx() { return ctx_; }
    Frame& frame() { return frame_; }
    const LowerCtx& lower() const { return lower_; }

private:
    Interp& interp_;
    std::unique_ptr<kernel::Kernel> kernel_;
    Frame frame_;
    ExecCtx ctx_;
    LowerCtx lower_;
};

// Runs `step(ctx, lower, frame)` in a scratch context over `scope` and returns its result; the
// reports it made are appended to the interpreter's pending reports, whether it failed or not.
template <class Step>
auto run_in_scratch(Interp& interp, Rc<DeclScope> scope, Step&& step) {
    ScratchContext sc(interp, std::move(scope));
    return std::forward<Step>(step)(sc.ctx(), sc.lower(), sc.frame());
}

// `run_in_scratch` for a resolution function called while the design runs: a report that stops
// the run ends the call.
template <class Step>
auto run_in_resolution_scratch(Interp& interp, Rc<DeclScope> scope, Step&& step) {
    ScratchContext sc(interp, std::move(scope), resolution_process());
    return std::forward<Step>(step)(sc.ctx(), sc.lower(), sc.frame());
}

// The value of an analysed expression in `scope`.
EvalResult elab_eval_expr(Interp& interp, sema::ExprId e, const Rc<DeclScope>& scope);
// The value of an expression that goes to something of subtype `ty` (an actual for its formal).
EvalResult elab_eval_for(Interp& interp, sema::ExprId e, sema::TypeId ty,
                         const Rc<DeclScope>& scope);
// The value of an object's initial-value expression, the object of subtype `ty`.
EvalResult elab_eval_initial(Interp& interp, sema::ExprId e, sema::TypeId ty,
                             const Rc<DeclScope>& scope);
// The value of an analysed range in `scope`.
std::expected<RangeValue, std::string> elab_range_in_scope(Interp& interp, sema::RangeId r,
                                                           const Rc<DeclScope>& scope);
// `v` tested against subtype `ty` and given its bounds, the constraint evaluated in `scope`.
EvalResult elab_fit_to_subtype(Interp& interp, Value v, sema::TypeId ty,
                               const Rc<DeclScope>& scope);
// The implicit initial value of an object of subtype `ty`.
EvalResult elab_default_of_type(Interp& interp, sema::TypeId ty, const Rc<DeclScope>& scope);
// A new object of the protected type `ty` whose scope has the given path and name.
EvalResult elab_protected_object(Interp& interp, sema::TypeId ty, std::string path,
                                 std::string name, const Rc<DeclScope>& scope);

// The pending reports: appended by scratch evaluations, taken by the kernel's report sink.
void extend_report_entries(std::vector<kernel::ReportEntry>& list,
                           std::span<const kernel::ReportEntry> entries);
std::vector<kernel::ReportEntry> take_pending_reports(Interp& interp);

}  // namespace vexa::sim
