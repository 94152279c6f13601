// Interpreted process activation and suspension.

#include "sim/interp/process.h"

#include <fmt/format.h>

#include <utility>

#include "kernel/kernel.h"
#include "sim/interp/eval.h"
#include "sim/interp/procedures.h"
#include "sim/interp/step_inline.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/switches.h"
#include "sim/jit/compile.h"
#include "sim/sim_error.h"
#include "sim/vprof.h"

namespace vexa::sim {

using kernel::ProcessOutcome;

ProcessState::ProcessState(Rc<Interp> in, Rc<Code> code, Rc<DeclScope> scope, ProcessInfo pinfo)
    : interp(std::move(in)), body(std::move(code)), decl_scope(std::move(scope)),
      info(std::move(pinfo)) {
    VEXA_CHECK(interp && body, "a process has an interpreter and a body");
    const auto& ops = body->ops;
    restart_pc = ops.size();
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].tag() != CodeOpTag::Elab) {
            restart_pc = i;
            break;
        }
    }
    jit.reset(new_process_jit(*this));
}

ProcessState::~ProcessState() = default;

namespace {

// An error that ends the activation: the process reports it as a failure and never runs again.
[[gnu::cold, gnu::noinline]] ProcessOutcome fail_process(ProcessState& p, kernel::KernelState& k, std::string message) {
    p.dead = true;
    if (stopped_by_report(message)) return ProcessOutcome::forever();
    SimError error = run_error(p.interp->sources, p.info.name(), std::move(message));
    kernel::push_report(k, kernel::Severity::Failure, render_sim_error(error), std::string());
    p.interp->run_errors.push_back(std::move(error));
    return ProcessOutcome::forever();
}

// A stop was requested while the process can still run: it goes on in the next cycle, if any.
ProcessOutcome yield(ProcessState& p) {
    p.wait.reset();
    p.waited = true;
    return ProcessOutcome::after(0);
}

// The error of the top frame's last operation, with its position.
std::string located(const ProcessState& p, std::string message) {
    const Frame& top = p.frames.back();
    return locate_error(*p.interp, *top.code, top.pc, std::move(message));
}

// Fails the process with an error located at the top frame's last operation.
[[gnu::cold, gnu::noinline]] ProcessOutcome fail_located(ProcessState& p, kernel::KernelState& k,
                                                         std::string message) {
    return fail_process(p, k, located(p, std::move(message)));
}

[[gnu::cold, gnu::noinline]] ProcessOutcome fail_budget(ProcessState& p, kernel::KernelState& k,
                                                        uint64_t limit) {
    return fail_process(
        p, k,
        fmt::format("the process ran {} operations without waiting: is a `wait` missing in a loop?",
                    limit));
}

[[gnu::cold, gnu::noinline]] ProcessOutcome fail_passes(ProcessState& p, kernel::KernelState& k) {
    return fail_process(p, k,
                        fmt::format("the process ran through its body {} times without waiting: "
                                    "without a sensitivity list, it needs a `wait` statement",
                                    kBodyPassLimit));
}

}  // namespace

namespace {
[[gnu::cold, gnu::noinline]] void drop_parked_frames(Interp& interp) {
    interp.frame_stack.clear();
}
}  // namespace

namespace {

ProcessOutcome compiled_activation(ProcessState& p, kernel::KernelState& kernel);
struct CompiledStart;
ProcessOutcome run_activation(ProcessState& p, kernel::KernelState& kernel, const CompiledStart* entered);

[[gnu::always_inline]] inline ProcessOutcome resume(ProcessState& p, kernel::KernelState& kernel) {
    if (p.dead) return ProcessOutcome::forever();
    // Frames parked by an activation that ended early are dropped.
    if (!p.interp->frame_stack.empty()) [[unlikely]]
        drop_parked_frames(*p.interp);
    // A process with compiled code starts in it (unless it waits in a procedure or its wait's
    // condition is tested first).
    if (p.jit_run) {
        prefetch_compiled_entry(p.jit.get(), p.jit_run);
        if (p.started && p.frames.size() == 1 && (p.jit_branches || p.jit_countdown <= 0) &&
            (!p.wait || !p.wait->condition_code || p.wait->has_trigger)) [[likely]]
            return direct_activation(p, kernel);
    }
    return run_activation(p, kernel, nullptr);
}

}  // namespace

ProcessOutcome resume_process(ProcessState& p, kernel::KernelState& kernel) { return resume(p, kernel); }

// Whether an activation starts in compiled code at once (`resume`'s test, the profiler off).
[[gnu::always_inline]] inline bool starts_direct(const ProcessState& p) {
    return p.jit_run && !p.dead && p.interp->frame_stack.empty() && p.started && p.frames.size() == 1 &&
           (p.jit_branches || p.jit_countdown <= 0) && (!p.wait || !p.wait->condition_code || p.wait->has_trigger) &&
           !vprof_on();
}

namespace {
// Every other activation: the layer installed here, the profiler's entry.
[[gnu::noinline]] ProcessOutcome run_general(ProcessState& p, kernel::KernelState& state) {
    const sema::ExprLayerScope layer(p.interp->expr_layer.get());
    if (!vprof_on()) [[likely]]
        return resume(p, state);
    const auto key = static_cast<ProfileKey>(reinterpret_cast<uintptr_t>(&p.info));
    vprof_set_process(key, p.info.name());
    vprof_enter(key, [&] { return fmt::format("{} (process loop)", p.info.name()); });
    ProcessOutcome out = resume_process(p, state);
    vprof_end_activation();
    return out;
}
}  // namespace

namespace {
[[gnu::always_inline]] inline ProcessOutcome run_untimed(ProcessState& p, kernel::KernelState& state) {
    if (p.jit_native) return native_activation(p, state);
    // Either way a jump: the common activation goes straight into compiled code.
    if (starts_direct(p)) [[likely]] {
        prefetch_direct_entry(p.jit_run);
        return layered_direct_activation(p, state);
    }
    return run_general(p, state);
}

// A sampled activation: its cycles count toward its body's interpreted or compiled cost.
[[gnu::noinline]] ProcessOutcome run_timed(ProcessState& p, kernel::KernelState& state) {
    const ActivationKind kind = activation_kind(p);
    const uint64_t start = __builtin_ia32_rdtsc();
    ProcessOutcome out = run_untimed(p, state);
    note_activation_cycles(p, kind, __builtin_ia32_rdtsc() - start);
    return out;
}
}  // namespace

ProcessOutcome ProcessState::run(kernel::KernelState& state) {
    if (jit && ++jit_sample == 0) [[unlikely]]
        return run_timed(*this, state);
    return run_untimed(*this, state);
}

namespace {

// A wait in a procedure's frame: its trigger, made for the signals this call names, goes into
// the kernel's record of the running process. False when it has none.
[[gnu::noinline]] bool procedure_wait_trigger(ProcessState& p, ExecCtx& ctx, const WaitRequest& r) {
    kernel::KernelState& k = ctx.kernel;
    const uint32_t running = idx(k.current_process);
    if (running >= k.waits.size() || k.waits[running].postponed) return false;
    const Code& code = *r.condition_code;
    Frame& frame = p.frames.back();
    if (frame.code.get() != &code || r.condition_op >= code.ops.size()) return false;
    const op::Wait* w = code.ops[r.condition_op].get_if<op::Wait>();
    if (!w) return false;
    const std::optional<uint32_t> trigger = frame_wait_trigger(ctx, *w, frame);
    if (!trigger) return false;
    kernel::set_wait_trigger(k, *trigger);
    return true;
}

// A wait without a trigger is woken by its set alone, not filtered by the trigger that its
// process's activations start with.
inline void no_wait_trigger(kernel::KernelState& k) {
    const uint32_t running = idx(k.current_process);
    if (running < k.waits.size() && k.waits[running].trigger)
        kernel::set_wait_trigger(k, kernel::OptionalIndex{});
}

// The wait recorded; the outcome, or none with `error` set. Inline in the activation loop, so
// that the outcome goes back to the kernel in registers.
[[gnu::always_inline]] inline std::optional<ProcessOutcome> suspend(ProcessState& p,
                                                                    ExecCtx& ctx,
                                                                    const WaitRequest& r,
                                                                    const char*& error) {
    kernel::KernelState& k = ctx.kernel;
    VEXA_CHECK(!p.frames.empty(), "a running process has a frame");
    if (p.info.sensitivity_written) [[unlikely]] {
        error = "a process with a sensitivity list cannot wait, not even in a procedure it calls";
        return std::nullopt;
    }
    for (const Frame& f : p.frames) {
        if (f.decl_scope && f.decl_scope->protected_type) [[unlikely]] {
            error = "a method of a protected type cannot wait, not even in a procedure it calls";
            return std::nullopt;
        }
    }
    bool has_trigger = false;
    if (r.condition_code && p.frames.size() == 1) {
        const Code& code = *r.condition_code;
        const op::Wait* w = r.condition_op < code.ops.size()
                                ? code.ops[r.condition_op].get_if<op::Wait>()
                                : nullptr;
        if (w) {
            const uint64_t trigger =
                w->index < p.info.wait_triggers.size() ? p.info.wait_triggers[w->index] : 0;
            has_trigger = (trigger & 1) != 0;
            // The trigger goes into the kernel's record of the running process, if any.
            if (idx(k.current_process) < k.waits.size()) {
                kernel::OptionalIndex t;
                if (has_trigger) t = static_cast<uint32_t>(trigger >> 32);
                kernel::set_wait_trigger(k, t);
            }
        }
    } else if (r.condition_code && !engine_switches().no_triggers) {
        has_trigger = procedure_wait_trigger(p, ctx, r);
    }
    if (!has_trigger && p.frames.size() > 1) no_wait_trigger(k);

    SavedWait& w = p.wait.emplace();
    w.has_deadline = r.has_timeout;
    w.deadline = r.has_timeout ? kernel::saturating_add(k.now, r.timeout) : 0;
    w.has_sensitivity = r.has_sensitivity;
    w.sensitivity = r.sensitivity;
    w.condition_code = r.condition_code;
    w.condition_op = r.condition_op;
    w.has_trigger = has_trigger;
    p.waited = true;
    return wait_outcome(r);
}

}  // namespace

std::expected<ProcessOutcome, std::string> suspend_at_wait(ProcessState& p, ExecCtx& ctx,
                                                           const WaitRequest& r) {
    const char* error = nullptr;
    if (std::optional<ProcessOutcome> out = suspend(p, ctx, r, error)) return *out;
    return std::unexpected(std::string(error));
}

namespace {

// Tests a saved wait on wake-up: none when the process resumes, else the outcome with which it
// suspends again. An error of the condition fails the process.
std::optional<ProcessOutcome> test_saved_wait(ProcessState& p, ExecCtx& ctx) {
    VEXA_CHECK(!p.frames.empty(), "a suspended process has a frame");
    if (!p.wait->condition_code || p.wait->has_trigger) {
        p.wait.reset();
        return std::nullopt;
    }
    const SavedWait w = *p.wait;
    p.wait.reset();

    const Code& code = *w.condition_code;
    const op::Wait* op =
        w.condition_op < code.ops.size() ? code.ops[w.condition_op].get_if<op::Wait>() : nullptr;
    VEXA_CHECK(op && op->until, "internal error: entered unreachable code: a wait with a condition");
    EvalResult c = eval_expr(ctx, *op->until, p.frames.back());
    if (!c) {
        std::string message = std::move(c.error());
        if (!message.starts_with('[')) {
            message = fmt::format("[{}] {}",
                                  location_text(*p.interp, code, op->until->span.start), message);
        }
        return fail_process(p, ctx.kernel, std::move(message));
    }
    const bool holds = as_int(*c) != 0;
    const uint64_t now = ctx.kernel.now;
    // Suspending again: the activation started with the process's trigger.
    if (!holds) no_wait_trigger(ctx.kernel);
    if (w.has_deadline) {
        if (now >= w.deadline || holds) return std::nullopt;
        const uint64_t left = w.deadline - now;
        p.wait = w;
        return w.has_sensitivity ? ProcessOutcome::on_for(w.sensitivity, left)
                                 : ProcessOutcome::after(left);
    }
    if (holds) return std::nullopt;
    p.wait = w;
    return w.has_sensitivity ? ProcessOutcome::on(w.sensitivity) : ProcessOutcome::forever();
}

}  // namespace

namespace {

// The top frame, a procedure's, has returned: it is popped and its copy-back written to the
// caller. False when that failed (the process has failed).
// `done` is the activation's count of operations now: what the frame ran since it was pushed
// counts toward compiling its procedure.
bool return_to_caller(ProcessState& p, ExecCtx& ctx, uint64_t done) {
    Frame finished = std::move(p.frames.back());
    p.frames.pop_back();
    if (finished.jit_unit) count_procedure_work(ctx, finished, done > finished.work_mark ? done - finished.work_mark : 0);
    auto r = finish_procedure_frame(ctx, finished, p.frames.back());
    if (r) return true;
    fail_located(p, ctx.kernel, std::move(r.error()));
    return false;
}

// Frames that compiled code parked go on top of the process's frames, the innermost last.
[[gnu::cold, gnu::noinline]] void adopt_parked_frames(ProcessState& p, uint64_t done) {
    const size_t pushed = p.frames.size() - 1;  // the frame the call pushed, and the ones adopted
    Frame current = std::move(p.frames.back());
    p.frames.pop_back();
    std::vector<Frame> taken;
    take_saved_frames(*p.interp, current, taken);
    for (Frame& f : taken) p.frames.push_back(std::move(f));
    p.frames.push_back(std::move(current));
    for (size_t i = pushed; i < p.frames.size(); ++i) p.frames[i].work_mark = done;
}

// The activation has ended inside procedures: each frame on the stack counts what it ran in it
// toward compiling its procedure, and counts from the next activation's start after this.
[[gnu::cold, gnu::noinline]] void count_suspended_frames(ProcessState& p, ExecCtx& ctx, uint64_t done) {
    for (size_t i = 1; i < p.frames.size(); ++i) {
        Frame& f = p.frames[i];
        if (f.jit_unit) count_procedure_work(ctx, f, done > f.work_mark ? done - f.work_mark : 0);
        f.work_mark = 0;
    }
}

// The operations an activation may run before it fails for a missing wait.
uint64_t activation_limit() {
    const uint64_t budget = step_budget();
    return budget > UINT64_MAX / 2 ? UINT64_MAX : budget * 2;
}

// The work of an activation that ends, with `steps` run and `limit` of `full` left, counted for
// the run and toward compiling (a process with code counts nothing toward it).
[[gnu::always_inline]] inline void end_activation_work(ProcessState& p, ExecCtx& ctx, uint64_t steps, uint64_t limit,
                                                       uint64_t full) {
    const uint64_t w = steps + (full - limit);
    p.interp->run_work += w;
    if (p.jit) {
        if (!p.jit_branches)
            p.jit_countdown -= static_cast<int64_t>(w);
        else if (!p.jit_run)
            count_activation_work(*p.jit, steps - limit, 0 - full);
    }
    // An activation that ends inside procedures counts toward compiling them.
    if (p.frames.size() > 1) [[unlikely]]
        count_suspended_frames(p, ctx, w);
}

// Where an activation that started in compiled code goes on in the interpreter's loop: what the
// entry returned, with the steps it ran.
struct CompiledStart {
    TierUp up;
    uint64_t steps;
    uint64_t check_at;
    const WaitRequest& wait;
    std::string& error;
};

// One activation; `entered` when compiled code ran at its start already (the process started
// and its wait was cleared).
[[gnu::noinline]] ProcessOutcome run_activation(ProcessState& p, kernel::KernelState& kernel,
                                                const CompiledStart* entered) {
    ExecCtx ctx{kernel, *p.interp, p.info};
    // The interpreter reads the frame: compiled code may have left it behind its words.
    if (!entered && p.jit_run) catch_up_frame(p);
    if (entered) [[unlikely]] {
        // Compiled code started the activation: the frame is there and the wait is cleared.
    } else if (!p.started) [[unlikely]] {
        p.started = true;
        Frame f = new_frame(p.body, p.decl_scope);
        f.region = p.info.region;
        p.frames.push_back(std::move(f));
    } else if (p.wait) {
        if (!p.wait->condition_code || p.wait->has_trigger) {
            p.wait.reset();
        } else {
            if (std::optional<ProcessOutcome> again = test_saved_wait(p, ctx)) return *again;
            if (p.dead) return ProcessOutcome::forever();
        }
    }

    const uint64_t full_limit = activation_limit();
    // The operations the activation may still run: lowered by the work done inside them.
    uint64_t limit = full_limit;
    p.interpret_next = false;
    uint64_t steps = entered ? entered->steps : 0;
    uint64_t check_at = entered ? entered->check_at : kStopCheckSteps;
    uint64_t& work = p.interp->step_work;
    if (!entered) work = 0;
    uint64_t work_unchecked = 0;  // work since the last look at the stop request
    struct RunWork {
        const uint64_t& steps;
        const uint64_t& limit;
        uint64_t full;
        ProcessState& p;
        ExecCtx& ctx;
        ~RunWork() { end_activation_work(p, ctx, steps, limit, full); }
    } run_work{steps, limit, full_limit, p, ctx};
    // Work done inside a step (fast loop iterations, function bodies, native calls) counts
    // against the budget and toward the next look at the stop request.
    enum class Worked : uint8_t { Go, Spent, Stop };
    auto count_work = [&]() {
        const uint64_t w = std::exchange(work, 0);
        limit = limit > w ? limit - w : 0;
        if (steps > limit) return Worked::Spent;
        work_unchecked += w;
        // A long activation: its branches are tier-up checks.
        if (steps + (full_limit - limit) >= check_at) p.jit_branches = true;
        if (work_unchecked >= kStopCheckSteps) {
            work_unchecked = 0;
            if (stop_request_seen(kernel) != StopSeen::None) return Worked::Stop;
        }
        return Worked::Go;
    };
    // After a step that did work: the process goes on, fails over the budget, or yields.
    // The operations this activation has run so far, the work inside them included: where a
    // procedure frame starts and ends counting toward compiling its procedure.
    auto work_done = [&]() { return steps + (full_limit - limit) + work; };
    auto after_work = [&]() -> std::optional<ProcessOutcome> {
        switch (count_work()) {
            case Worked::Go: return std::nullopt;
            case Worked::Spent: return fail_budget(p, kernel, full_limit);
            case Worked::Stop: return yield(p);
        }
        return std::nullopt;
    };
    StepOutcome out;
    // Compiled code, when the process has it, from the activation's start and at each tier-up
    // check (an activation's start is one too); it hands back where the interpreter goes on.
    // `start`: the code ran at the activation's start already, with this result.
    auto compiled = [&](bool hot_loop, const CompiledStart* start = nullptr) -> std::optional<ProcessOutcome> {
        std::string error;
        const uint64_t steps_before = start ? 0 : steps;
        const TierUp up = start ? start->up
                          : p.jit_run ? enter_compiled(p, ctx, steps, check_at, limit, out.wait, error)
                                      : tier_up_check(p, ctx, steps, check_at, limit, out.wait, error, hot_loop);
        switch (up) {
            case TierUp::Interpret:
                // After compiled code ran, as after any step.
                if (steps == steps_before) return std::nullopt;
                if (kernel.stop_requested) return yield(p);
                if (std::optional<ProcessOutcome> o = after_work()) return *o;
                if (steps > limit) return fail_budget(p, kernel, full_limit);
                return std::nullopt;
            case TierUp::Wait: {
                const char* why = nullptr;
                if (std::optional<ProcessOutcome> w = suspend(p, ctx, out.wait, why)) return *w;
                return fail_located(p, kernel, why);
            }
            case TierUp::Fail:
                return fail_located(p, kernel, std::move(start ? start->error : error));
            case TierUp::Yield:
                return yield(p);
            case TierUp::End:
                return ProcessOutcome::on(*p.info.sensitivity);
        }
        return std::nullopt;
    };
    // A procedure's frame goes on compiled; code that stopped at a wait it made suspends the
    // process there.
    // `woken`: at the activation's start, where the frame resumes after its wait.
    auto resumed = [&](bool woken = false) -> std::optional<ProcessOutcome> {
        std::string error;
        const ResumableExit r = woken ? resume_procedure_frame(ctx, p.frames.back(), out.wait, &error)
                                      : run_resumable_procedure(ctx, p.frames.back(), out.wait, &error);
        if (r == ResumableExit::Ran) {
            if (kernel.stop_requested) [[unlikely]]
                return yield(p);
            return std::nullopt;
        }
        if (r == ResumableExit::Failed) [[unlikely]]
            return fail_located(p, kernel, std::move(error));
        if (r != ResumableExit::Waits) return std::nullopt;
        const char* why = nullptr;
        if (std::optional<ProcessOutcome> w = suspend(p, ctx, out.wait, why)) return *w;
        return fail_located(p, kernel, why);
    };
    // An activation that starts inside a procedure makes its start's check when the body is
    // returned to; so does compiled code that left for a call that may wait.
    bool from_procedure = p.frames.size() > 1;
    auto back_in_body = [&]() -> std::optional<ProcessOutcome> {
        if (!p.jit || !std::exchange(from_procedure, false) || !(p.jit_branches || p.jit_countdown <= 0))
            return std::nullopt;
        return compiled(false);
    };
    if (entered) [[unlikely]] {
        out.wait = entered->wait;
        if (std::optional<ProcessOutcome> o = compiled(false, entered)) return *o;
    } else if (p.jit && p.frames.size() == 1 && (p.jit_branches || p.jit_countdown <= 0)) [[unlikely]] {
        if (std::optional<ProcessOutcome> o = compiled(false)) return *o;
    }
    // A procedure's compiled code runs on its frame when pushed, resumed after a wait or returned
    // to, and again after each operation it left to the interpreter (made first, so the run
    // always moves on: the frame's `jit_resume`).
    if (p.frames.size() > 1) [[unlikely]]
        if (std::optional<ProcessOutcome> o = resumed(!entered)) return *o;
    for (;;) {
        if (++steps > limit) [[unlikely]]
            return fail_budget(p, kernel, full_limit);
        VEXA_DCHECK(!p.frames.empty(), "a running process has a frame");
        Frame& top = p.frames.back();
        const uint64_t pc_before = top.pc;
        out.kind = StepOutcome::Kind::Continue;
        auto r = step_inline(ctx, top, out);
        if (!r) [[unlikely]]
            return fail_located(p, kernel, std::move(r.error()));
        switch (out.kind) {
            case StepOutcome::Kind::Continue:
                if (kernel.stop_requested) [[unlikely]]
                    return yield(p);
                if (work != 0) [[unlikely]]
                    if (std::optional<ProcessOutcome> o = after_work()) return *o;
                // The operation compiled code left to the interpreter has run: the code goes on.
                if (top.jit_resume) [[unlikely]] {
                    top.jit_resume = false;
                    if (std::optional<ProcessOutcome> o = resumed()) return *o;
                }
                // Every move but to the next operation (a loop, a branch, a fast loop run) is a
                // tier-up check; a backward move or a fast loop run is a loop's.
                if (p.jit_branches && p.jit && top.pc - pc_before != 1 && p.frames.size() == 1) [[unlikely]]
                    if (std::optional<ProcessOutcome> o = compiled(
                            top.pc < pc_before || top.code->ops[pc_before].tag() == CodeOpTag::FastFor))
                        return *o;
                // A request from another thread, looked at every kStopCheckSteps operations: a
                // stop sets the kernel's stop, a pause yields this process alone.
                if (steps >= check_at) [[unlikely]] {
                    check_at = steps + kStopCheckSteps;
                    p.jit_branches = true;  // a long activation: its branches are tier-up checks
                    if (stop_request_seen(kernel) != StopSeen::None) return yield(p);
                }
                continue;
            case StepOutcome::Kind::Wait: {
                const char* error = nullptr;
                if (std::optional<ProcessOutcome> w = suspend(p, ctx, out.wait, error))
                    return *w;
                return fail_located(p, kernel, error);
            }
            case StepOutcome::Kind::Call: {
                const CodeOp& op = top.code->ops[out.call_op];
                VEXA_CHECK(op.tag() == CodeOpTag::Call,
                           "internal error: entered unreachable code: a call operation");
                CallOutcome called = call_procedure(ctx, *op.get_if<op::Call>(), top);
                if (called.kind == CallOutcome::Kind::Error) [[unlikely]]
                    return fail_located(p, kernel, std::move(called.error));
                if (called.kind == CallOutcome::Kind::Frame) {
                    // Compiled code leaves at a call that may wait and goes on after its return.
                    if (p.jit_run && p.frames.size() == 1) [[unlikely]]
                        from_procedure = may_wait(ctx, op.get_if<op::Call>()->proc);
                    p.frames.push_back(std::move(called.frame));
                    p.frames.back().work_mark = work_done();
                    if (!p.interp->frame_stack.empty()) [[unlikely]]
                        adopt_parked_frames(p, work_done());
                    if (std::optional<ProcessOutcome> o = resumed()) return *o;
                    if (kernel.stop_requested) [[unlikely]]
                        return yield(p);
                    continue;
                }
                if (kernel.stop_requested) [[unlikely]]
                    return yield(p);
                // A call made in place that the frame's code left to the interpreter: it goes on.
                if (top.jit_resume) [[unlikely]] {
                    top.jit_resume = false;
                    if (std::optional<ProcessOutcome> o = resumed()) return *o;
                }
                continue;
            }
            case StepOutcome::Kind::Return:
                // The body frame cannot return; a procedure frame returns to its caller.
                if (p.frames.size() == 1) return fail_process(p, kernel, "`return` in a process");
                if (!return_to_caller(p, ctx, work_done())) [[unlikely]]
                    return ProcessOutcome::forever();
                if (p.frames.size() > 1) {
                    p.frames.back().jit_resume = false;
                    if (std::optional<ProcessOutcome> o = resumed()) return *o;
                } else if (std::optional<ProcessOutcome> o = back_in_body()) {
                    return *o;
                }
                continue;
            case StepOutcome::Kind::End: {
                if (p.frames.size() > 1) {
                    if (!return_to_caller(p, ctx, work_done())) [[unlikely]]
                        return ProcessOutcome::forever();
                    if (p.frames.size() > 1) {
                        p.frames.back().jit_resume = false;
                        if (std::optional<ProcessOutcome> o = resumed()) return *o;
                    } else if (std::optional<ProcessOutcome> o = back_in_body()) {
                        return *o;
                    }
                    continue;
                }
                // The body end rule.
                top.pc = p.restart_pc;
                if (p.info.has_sensitivity) {
                    VEXA_CHECK(p.info.sensitivity.has_value(),
                               "a process with a sensitivity list has its set");
                    return ProcessOutcome::on(*p.info.sensitivity);
                }
                if (p.info.run_once) return ProcessOutcome::forever();
                if (work != 0) [[unlikely]]
                    if (std::optional<ProcessOutcome> o = after_work()) return *o;
                if (p.waited) {
                    p.waited = false;
                    p.body_passes = 0;
                    continue;
                }
                if (++p.body_passes >= kBodyPassLimit) [[unlikely]]
                    return fail_passes(p, kernel);
                continue;
            }
        }
    }
}

// What follows an activation's first entry into compiled code.
[[gnu::always_inline]] inline ProcessOutcome after_compiled_start(ProcessState& p, ExecCtx& ctx, TierUp up,
                                                                  uint64_t steps, uint64_t check_at,
                                                                  uint64_t full_limit, const WaitRequest& wait,
                                                                  std::string& error) {
    kernel::KernelState& kernel = ctx.kernel;
    if (up == TierUp::Wait) [[likely]] {
        const char* why = nullptr;
        std::optional<ProcessOutcome> w = suspend(p, ctx, wait, why);
        end_activation_work(p, ctx, steps, full_limit, full_limit);
        if (w) [[likely]]
            return *w;
        return fail_located(p, kernel, why);
    }
    if (up == TierUp::End) {
        end_activation_work(p, ctx, steps, full_limit, full_limit);
        return ProcessOutcome::on(*p.info.sensitivity);
    }
    // Handed back: the interpreter's loop goes on from here.
    const CompiledStart entered{up, steps, check_at, wait, error};
    return run_activation(p, kernel, &entered);
}

// An activation that starts in compiled code: one that ends there at a wait or the body's end
// (the common case) takes none of the interpreter loop's set-up.
[[gnu::noinline]] ProcessOutcome compiled_activation(ProcessState& p, kernel::KernelState& kernel) {
    ExecCtx ctx{kernel, *p.interp, p.info};
    p.wait.reset();
    p.interpret_next = false;
    const uint64_t full_limit = activation_limit();
    uint64_t steps = 0;
    uint64_t check_at = kStopCheckSteps;
    p.interp->step_work = 0;
    WaitRequest wait;
    std::string error;
    const TierUp up = enter_compiled_hot(p, ctx, steps, check_at, full_limit, wait, error);
    return after_compiled_start(p, ctx, up, steps, check_at, full_limit, wait, error);
}

// The lean entry left at an exit other than its two common ones: the hot entry's rules go on
// from there.
[[gnu::noinline]] ProcessOutcome finish_lean_activation(ProcessState& p, ExecCtx& ctx, const LeanEntry& e,
                                                        uint64_t full_limit) {
    uint64_t steps = 0;
    uint64_t check_at = kStopCheckSteps;
    WaitRequest wait;
    std::string error;
    const TierUp up = finish_lean_entry(p, ctx, e, steps, check_at, full_limit, wait, error);
    return after_compiled_start(p, ctx, up, steps, check_at, full_limit, wait, error);
}

}  // namespace

ProcessOutcome finish_direct_activation(ProcessState& p, ExecCtx& ctx, LeanExit exit, const DirectEntry& e,
                                        uint64_t budget, uint64_t full_limit) {
    kernel::KernelState& kernel = ctx.kernel;
    if (exit == LeanExit::Wait) {
        const char* why = nullptr;
        std::optional<ProcessOutcome> w = suspend(p, ctx, e.wait, why);
        end_activation_work(p, ctx, e.steps, full_limit, full_limit);
        if (w) [[likely]]
            return *w;
        return fail_located(p, kernel, why);
    }
    if (exit == LeanExit::Other) return finish_lean_activation(p, ctx, lean_entry_of(e, budget), full_limit);
    return compiled_activation(p, kernel);
}

namespace {

}  // namespace

ProcessOutcome interpret_process(ProcessState& p, kernel::KernelState& kernel) {
    if (p.jit_run) prefetch_compiled_entry(p.jit.get(), p.jit_run);
    return run_activation(p, kernel, nullptr);
}

}  // namespace vexa::sim
