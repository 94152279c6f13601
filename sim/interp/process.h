#pragma once
// Interpreted processes: the `ProcessState` that the kernel runs as a process body, its
// activation (`resume_process`, `interpret_process`), how it waits and is woken, the body-end
// rule, the step budget, and how a run-time error ends it.

#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/interp/interp.h"
#include "sim/interp/statements.h"
#include "sim/jit/process_jit.h"

namespace vexa::sim {

// The wait a suspended process keeps; each value is meaningful only with its flag.
struct SavedWait {
    uint64_t deadline = 0;  // absolute time in femtoseconds (has_deadline)
    const Code* condition_code = nullptr;  // the Wait's code, none without a condition
    uint64_t condition_op = 0;
    uint32_t sensitivity = 0;  // (has_sensitivity)
    bool has_deadline = false;
    bool has_sensitivity = false;
    bool has_trigger = false;  // the kernel tests the condition itself before waking
};

// The frames of a process, [0] the body's and the last one running. The body's frame is held
// in place, so that an activation of a process that calls nothing reads the process's own
// block alone; the frames of procedures it calls lie above it.
class FrameStack {
public:
    template <class S, class F>
    class Iter {
    public:
        Iter(S* stack, size_t i) : stack_(stack), i_(i) {}
        F& operator*() const { return (*stack_)[i_]; }
        F* operator->() const { return &(*stack_)[i_]; }
        Iter& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const Iter& o) const { return i_ != o.i_; }
        bool operator==(const Iter& o) const { return i_ == o.i_; }

    private:
        S* stack_;
        size_t i_;
    };
    using iterator = Iter<FrameStack, Frame>;
    using const_iterator = Iter<const FrameStack, const Frame>;

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    Frame& front() { return body_; }
    const Frame& front() const { return body_; }
    Frame& back() { return size_ == 1 ? body_ : calls_.back(); }
    const Frame& back() const { return size_ == 1 ? body_ : calls_.back(); }
    Frame& operator[](size_t i) { return i == 0 ? body_ : calls_[i - 1]; }
    const Frame& operator[](size_t i) const { return i == 0 ? body_ : calls_[i - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    void push_back(Frame&& f) {
        if (size_ == 0)
            body_ = std::move(f);
        else
            calls_.push_back(std::move(f));
        ++size_;
    }
    // The top frame goes (a popped body frame releases what it held).
    void pop_back() {
        VEXA_CHECK(size_ > 0, "a frame to pop");
        if (size_ == 1)
            body_ = Frame();
        else
            calls_.pop_back();
        --size_;
    }

private:
    uint32_t size_ = 0;
    Frame body_;
    std::vector<Frame> calls_;
};

// An interpreted process: the kernel owns it as the process's body and calls `run` on each
// activation, which goes straight into the interpreter. What an activation reads lies together:
// the flags, the saved wait and the interpreter in the first cache line; the hot fields of
// `info`, which it holds last, the restart point, the compiled tier and the body's frame in a
// run after them.
class alignas(64) ProcessState final : public kernel::KernelProcess {
public:
    ProcessState(Rc<Interp> interp, Rc<Code> body, Rc<DeclScope> decl_scope, ProcessInfo info);
    ~ProcessState() override;

    kernel::ProcessOutcome run(kernel::KernelState& state) override;
    kernel::KernelProcess* concrete() override { return this; }

    bool started = false;
    bool waited = false;
    bool dead = false;
    bool interpret_next = false;
    bool give_up = false;
    // Read by the activation loop without touching `jit`: whether branches are tier-up checks
    // (a process only counting toward compiling is checked at activations' starts, at branches
    // once an activation runs long), and while they are not, the work its activations may still
    // do before a start is a check.
    bool jit_branches = true;
    std::optional<SavedWait> wait;
    Rc<Interp> interp;
    uint32_t body_passes = 0;  // passes through the body without suspending
    uint32_t hot_count = 0;
    uint32_t returns = 0;
    Rc<Code> body;
    Rc<DeclScope> decl_scope;
    ProcessInfo info;
    uint64_t restart_pc = 0;  // the first operation after the declarations
    int64_t jit_countdown = 0;  // see `jit_branches`
    // The compiled tier: null when this thread compiles nothing.
    std::unique_ptr<ProcessJit, ProcessJitDeleter> jit;
    // The entry state of `jit`'s compiled code while it has some; null otherwise.
    ProcessRun* jit_run = nullptr;
    // The next activation goes straight into `jit_run`'s code (`native_activation`).
    bool jit_native = false;
    // Counts activations: every 256th of a process with a compiled tier is timed.
    uint8_t jit_sample = 0;
    FrameStack frames;  // [0] the body's frame; the last one runs
};

// How many passes through its body without a wait end a process.
inline constexpr uint32_t kBodyPassLimit = 1'000'000;

// The run operation of the kernel's process body: never fails (errors become reports).
kernel::ProcessOutcome resume_process(ProcessState& p, kernel::KernelState& kernel);
// The interpreter's activation loop; same contract.
kernel::ProcessOutcome interpret_process(ProcessState& p, kernel::KernelState& kernel);
// Records the wait of `request` and gives the outcome; an error is a message for the caller to
// fail the process with.
std::expected<kernel::ProcessOutcome, std::string> suspend_at_wait(ProcessState& p, ExecCtx& ctx,
                                                                   const WaitRequest& request);

}  // namespace vexa::sim
