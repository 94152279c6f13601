#include "sim/jit/chain_interp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdio>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "jit/ir.h"
#include "jit/rt_context.h"
#include "jit/switches.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "sim/code.h"
#include "sim/interp/calls.h"
#include "sim/interp/eval.h"
#include "sim/interp/statements.h"
#include "sim/jit/calls.h"
#include "sim/jit/callx.h"
#include "sim/jit/chain.h"
#include "sim/jit/chain_frames.h"
#include "sim/jit/compile.h"
#include "sim/jit/deopt.h"
#include "sim/jit/runtime.h"
#include "sim/jit/sig_handles.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/units.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

using namespace vexa::jit;

namespace {

// What a shell holds while its chain is suspended: the chain's records and arena bytes, the arena
// position they were taken from, its form, and the number its frame names it by.
struct Shell {
    ParkedChain parked;
    uint8_t* base = nullptr;
    ChainForm* form = nullptr;
    uint64_t token = 0;
    bool used = false;
};

// The shells of this thread; a frame names its shell by the layout marker, the index and the
// token in its kept words (which it moves with).
struct Shells {
    std::vector<Shell> all;
    std::vector<uint32_t> free;
    uint64_t next_token = 1;
};
thread_local Shells t_shells;
const std::vector<uint64_t> kShellLayout;

// The state and context of one entry from an interpreted frame (never nested: a chain form makes
// no interpreted call that could reach another).
struct Entry {
    RtState st;
    RtContext rc;
    bool busy = false;
};
thread_local Entry t_entry;
// The words of a resume, the results of an entry.
thread_local std::vector<uint64_t> t_words;
// What an entry counts in the caller's work, as a resumable form's entry does.
constexpr uint64_t kChainEntryWork = 8;

// The arena's cursor put back when an entry is done with it.
struct CursorBack {
    ByteArena* arena;
    uint8_t* cur;
    ~CursorBack() {
        if (arena) arena->cur = cur;
    }
};

// The bytes a resume keeps aside: one resume runs at a time on a thread, and the buffer keeps
// its room for the next.
thread_local std::vector<uint8_t> t_aside;

// Bytes [at, end) of `arena` kept aside from construction to destruction, which puts them back.
struct BytesAside {
    uint8_t* at;
    size_t n = 0;
    BytesAside(ByteArena* arena, uint8_t* from, uint8_t* end) : at(from) {
        if (!arena) return;
        t_aside.assign(from, end);
        n = t_aside.size();
    }
    ~BytesAside() {
        if (n) std::memcpy(at, t_aside.data(), n);
    }
    BytesAside(const BytesAside&) = delete;
    BytesAside& operator=(const BytesAside&) = delete;
};

Shell* shell_of(const Frame& f) {
    if (f.kept_layout != &kShellLayout || f.kept_words.size() != 2) return nullptr;
    const uint64_t i = f.kept_words[0];
    if (i >= t_shells.all.size()) return nullptr;
    Shell& s = t_shells.all[i];
    return s.used && s.token == f.kept_words[1] ? &s : nullptr;
}

void release_shell(Frame& f) {
    if (Shell* s = shell_of(f)) {
        s->used = false;
        s->parked.records.clear();
        s->parked.arena.clear();
        s->parked.parked = false;
        t_shells.free.push_back(static_cast<uint32_t>(s - t_shells.all.data()));
    }
    f.kept_layout = nullptr;
    f.kept_words.clear();
}

Shell& new_shell(Frame& f, ChainForm& form, uint8_t* base) {
    uint32_t i = 0;
    if (!t_shells.free.empty()) {
        i = t_shells.free.back();
        t_shells.free.pop_back();
    } else {
        i = static_cast<uint32_t>(t_shells.all.size());
        t_shells.all.emplace_back();
    }
    Shell& s = t_shells.all[i];
    s.used = true;
    s.form = &form;
    s.base = base;
    s.token = t_shells.next_token++;
    f.words_kept = false;
    f.kept_layout = &kShellLayout;
    f.kept_words.assign({i, s.token});
    return s;
}

Entry& start_entry(ExecCtx& ctx, Frame& f) {
    Entry& e = t_entry;
    e.busy = true;
    RtState& st = e.st;
    st.exec = &ctx;
    st.process = nullptr;
    st.frame = &f;
    st.unit = nullptr;
    st.calls = 0;
    st.fault_at = jit::jit_settings().fault;
    st.effect = false;
    st.stats = false;
    st.failed = false;
    st.waiting = false;
    st.synced_exit = false;
    st.moved = false;
    st.frame_deferred = false;
    st.deopt = nullptr;
    st.chain_wait.pending = false;
    st.chain_stack.clear();
    RtContext& rc = e.rc;
    rc.bail_out = 0;
    rc.position = 0;
    rc.suspended = 0;
    rc.state = &st;
    rc.exec = &ctx;
    rc.scope = &f;
    rc.stop_request = reinterpret_cast<const uint8_t*>(&ctx.kernel.stop_requested);
    rc.now = ctx.kernel.now;
    rc.arena = thread_byte_arena();
    return e;
}

// Entries from frames are counted: those that finished or suspended again, and those that gave
// the call back or left it; past the drop rule's calls, a form that does the latter more often
// is entered from frames no more.
void count_frame_entry(ChainForm& form, bool given_back) {
    (given_back ? form.frame_fallbacks : form.frame_runs) += 1;
    if (form.frame_runs + form.frame_fallbacks >= kFunctionDropCalls && form.frame_fallbacks > form.frame_runs)
        form.frame_dropped = true;
}

// The out and inout variables' final words into the frame's slots (parameter order), the frame
// at its final operation: the interpreter ends the call.
void finish_call(ExecCtx& ctx, Frame& f, const sema::SubprogramData& sub, const uint64_t* result) {
    const sema::Db& db = *ctx.interp.db;
    size_t out = 0;
    for (size_t i = 0; i < sub.params.size(); ++i) {
        const auto* o = db.decls[sub.params[i]].get_if<sema::ObjectData>();
        if (!o || o->cls == sema::ObjectClass::Signal || o->mode == sema::Mode::In) continue;
        f.scope->slots[i] = Value::of_int(static_cast<int64_t>(result[out++]));
    }
    f.pc = f.code->ops.size() - 1;
}

// The frame made from the words of the record a chain form left (its operation in `tag`): the
// parameters' and the locals' and loop states' words the form names.
bool fill_left_frame(ExecCtx& ctx, Frame& f, const sema::SubprogramData& sub, const ChainForm& form,
                     const RtState::ChainRecord& left) {
    const sema::Db& db = *ctx.interp.db;
    const std::vector<uint64_t>& w = left.words;
    const size_t n = sub.params.size();
    if (w.size() != form.words || w.size() <= n || left.tag >= f.code->ops.size()) return false;
    for (const ChainLeaveWord& l : form.leave)
        if (l.kind != kDeoptSlot && l.kind != kDeoptLoop && l.kind != kDeoptBytes) return false;
    for (size_t i = 0; i < n; ++i) {
        const auto* o = db.decls[sub.params[i]].get_if<sema::ObjectData>();
        if (!o) return false;
        if (o->cls == sema::ObjectClass::Signal || o->mode == sema::Mode::In) continue;
        f.scope->slots[i] = Value::of_int(static_cast<int64_t>(w[i]));
    }
    const uint64_t at = left.tag;
    for (const ChainLeaveWord& l : form.leave) {
        if (at < l.from || l.var >= w.size() || l.step >= w.size()) continue;
        if (l.kind == kDeoptSlot) {
            if (l.index >= f.scope->slots.size()) return false;
            f.scope->slots[l.index] = Value::of_int(static_cast<int64_t>(w[l.var]));
        } else if (l.kind == kDeoptBytes) {
            // A byte-array local: its bytes are still in the arena, where the entry left them.
            const uint64_t len = w[l.step];
            if (l.index >= f.scope->slots.size() || l.left >= w.size() || l.asc >= w.size() || len > UINT32_MAX ||
                (len && !w[l.var]))
                return false;
            uint8_t* data = nullptr;
            Value v = new_byte_array(len, static_cast<int64_t>(w[l.left]), w[l.asc] ? Dir::To : Dir::Downto, data);
            if (len) std::memcpy(data, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(w[l.var])), len);
            f.scope->slots[l.index] = std::move(v);
        } else {
            if (l.index >= f.loop_states.size()) return false;
            f.loop_states[l.index].last = static_cast<int64_t>(w[l.var]);
            f.loop_states[l.index].step = static_cast<int64_t>(w[l.step]);
        }
    }
    f.pc = at;
    return true;
}

constexpr const char* kLost = "internal error: compiled code gave up inside a chain of calls it had resumed (please report)";

// After an entry of the chain form on shell-to-be `f`: `fresh` when nothing of the call was
// parked before it (a start entry, or one whose record was made from the frame).
std::optional<ResumableExit> settle(ExecCtx& ctx, Frame& f, const sema::SubprogramData& sub, ChainForm& form,
                                    Entry& e, int32_t status, const uint64_t* result, uint8_t* base, bool fresh,
                                    WaitRequest& wait, std::string* error) {
    RtState& st = e.st;
    RtContext& rc = e.rc;
    e.busy = false;
    st.frame = nullptr;
    ctx.interp.step_work += kChainEntryWork;
    if (st.fault) {
        st.chain_stack.clear();
        if (!fresh) release_shell(f);
        std::rethrow_exception(std::exchange(st.fault, nullptr));
    }
    auto failed = [&](std::string text) {
        st.chain_stack.clear();
        release_shell(f);
        if (error) *error = std::move(text);
        return ResumableExit::Failed;
    };
    if (status == static_cast<int32_t>(JitStatus::InChain) && st.chain_wait.pending && !st.chain_stack.empty() &&
        !st.failed) {
        // Suspended inside the chain: the process waits; the records and bytes stay with the shell.
        if (auto* u = static_cast<FunctionUnitState*>(f.jit_unit)) ++u->waits;
        st.chain_wait.pending = false;
        wait = chain_wait_request(st.chain_wait);
        kernel::KernelState& k = ctx.kernel;
        const uint32_t t = st.chain_wait.trigger;
        if (kernel::idx(k.current_process) < k.waits.size() && (t == UINT32_MAX || t < k.trigger_ranges.size()))
            kernel::set_wait_trigger(k, t == UINT32_MAX ? kernel::OptionalIndex{} : kernel::OptionalIndex{t});
        Shell* s = shell_of(f);
        if (!s) s = &new_shell(f, form, base);
        s->base = base;
        const ByteArena no_arena;
        park_chain(st, rc.arena ? *rc.arena : no_arena, base, s->parked);
        count_frame_entry(form, false);
        return ResumableExit::Waits;
    }
    if (chain_all_left(st.chain_stack)) {
        // The interpreter makes the rest of the call from the operation it left at, on the frame
        // made from its words; a failure there is met again by the interpreter.
        const bool filled = st.chain_stack.size() == 1 && fill_left_frame(ctx, f, sub, form, st.chain_stack.back());
        st.chain_stack.clear();
        st.failed = false;
        release_shell(f);
        if (!filled) {
            if (error) *error = "internal error: a call chain left by compiled code has no words for its frame (please report)";
            return ResumableExit::Failed;
        }
        // Its procedure's other code goes on once the interpreter has made that operation.
        const CodeOpTag t = f.code->ops[f.pc].tag();
        f.jit_resume = t != CodeOpTag::Wait && t != CodeOpTag::Return && t != CodeOpTag::End;
        count_frame_entry(form, true);
        return ResumableExit::Ran;
    }
    if (st.failed) return failed(std::move(st.error));
    if (status == 0 && st.chain_stack.empty() && !rc.bail_out) {
        release_shell(f);
        finish_call(ctx, f, sub, result);
        count_frame_entry(form, false);
        return ResumableExit::Ran;
    }
    if (fresh && st.chain_stack.empty() && !st.effect) {
        // Given back before it changed anything: the interpreter makes the call from the frame.
        count_frame_entry(form, true);
        return ResumableExit::NotRun;
    }
    return failed(kLost);
}

// The entry of the form's code, or null while it is missing.
using Code4 = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
Code4 form_code(const ChainForm& form) {
    return form.slot && *form.slot ? reinterpret_cast<Code4>(*form.slot) : nullptr;
}

// Whether the form's words can come from interpreted frames.
bool frame_form(ChainForm& form, const sema::SubprogramData& sub) {
    // A frame the form leaves gets back scalar, loop and byte-array words (`fill_left_frame`).
    const bool other_leaves = std::any_of(form.leave.begin(), form.leave.end(), [](const ChainLeaveWord& l) {
        return l.kind != kDeoptSlot && l.kind != kDeoptLoop && l.kind != kDeoptBytes;
    });
    return form.slot && !form.nested && !form.frame_dropped && !other_leaves && form.words > sub.params.size() &&
           form.words <= 4096;
}

// The words of the parameters of `f` and the depth, as a caller's code passes them; false for a
// parameter of another kind than the form takes from frames.
bool parameter_words(ExecCtx& ctx, const Frame& f, const sema::SubprogramData& sub, const ChainForm& form,
                     uint64_t* w) {
    const sema::Db& db = *ctx.interp.db;
    const size_t n = sub.params.size();
    if (f.scope->slots.size() < n) return false;
    uint32_t outs = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto* o = db.decls[sub.params[i]].get_if<sema::ObjectData>();
        const std::optional<Value>& v = f.scope->slots[i];
        if (!o || !v || (i < form.bytes.size() && form.bytes[i] != 0)) return false;
        if (o->cls == sema::ObjectClass::Signal) {
            if (!v->is_signal() || v->signal().view || v->signal().parts) return false;
            w[i] = pin_signal_value(*v);
            continue;
        }
        if (v->is_real()) {
            if (o->mode != sema::Mode::In) return false;
            w[i] = std::bit_cast<uint64_t>(v->real_value());
            continue;
        }
        if (!v->is_int()) return false;
        w[i] = static_cast<uint64_t>(v->int_value());
        if (o->mode != sema::Mode::In) ++outs;
    }
    if (outs != form.outs) return false;
    w[n] = static_cast<uint64_t>(kProcessCallDepth);
    return true;
}

}  // namespace

bool chain_shell(const Frame& f) { return f.kept_layout == &kShellLayout; }

ResumableExit resume_chain_shell(ExecCtx& ctx, Frame& f, WaitRequest& wait, std::string* error) {
    Shell* s = shell_of(f);
    const sema::SubprogramData* sub =
        s && ctx.interp.db && f.code && f.code->subprogram
            ? ctx.interp.db->decls[*f.code->subprogram].get_if<sema::SubprogramData>()
            : nullptr;
    Code4 code = s ? form_code(*s->form) : nullptr;
    auto lost = [&] {
        release_shell(f);
        if (error) *error = "internal error: a call chain suspended in compiled code cannot be resumed (please report)";
        return ResumableExit::Failed;
    };
    if (!sub || !code || t_entry.busy) return lost();
    ChainForm& form = *s->form;
    Entry& e = start_entry(ctx, f);
    ByteArena* arena = e.rc.arena;
    // The bytes go back where they were taken from.
    if (!s->parked.arena.empty() && !arena) {
        e.busy = false;
        return lost();
    }
    uint8_t* const mark = arena ? arena->cur : nullptr;
    const CursorBack back{arena, mark};
    // An entry that handed this resume over may hold bytes above the chain's place: they stand
    // aside while the chain runs (nothing reads them until that entry goes on) and come back
    // after it.
    const BytesAside aside{!s->parked.arena.empty() && mark > s->base ? arena : nullptr, s->base, mark};
    // Without bytes the chain starts at the cursor as it is.
    uint8_t* const base = s->parked.arena.empty() ? mark : s->base;
    const bool leaves = !s->parked.records.empty() && s->parked.records.back().second == kChainLeaves;
    ByteArena none;
    if (!unpark_chain(s->parked, e.st, arena ? *arena : none, arena ? base : nullptr)) {
        e.busy = false;
        return lost();
    }
    // What the chain did before it suspended cannot be made again, unless it resumes where its
    // code may leave on a frame made from its words.
    if (!leaves) e.st.effect = true;
    t_words.assign(std::max<size_t>(form.words, 64), 0);
    const uint64_t at = vexa_rt_chain_pop(&e.rc, reinterpret_cast<uint64_t>(t_words.data()), form.words);
    std::array<uint64_t, 64> result{};
    int32_t status = 1;
    if (static_cast<int64_t>(at) >= 0) status = code(&e.rc, t_words.data(), result.data(), static_cast<int64_t>(at));
    else e.st.chain_stack.clear();
    return *settle(ctx, f, *sub, form, e, status, result.data(), base, false, wait, error);
}

std::optional<ResumableExit> enter_chain_frame(ExecCtx& ctx, Frame& f, FunctionUnitState& u,
                                               const sema::SubprogramData& sub, WaitRequest& wait,
                                               std::string* error) {
    if (!ctx.interp.jit_units || !ctx.interp.db || t_entry.busy || call_depth() != 0 || ctx.process.elaborating ||
        !f.code || !f.scope || f.kept_layout == &kShellLayout || (f.pc == 0 && f.words_kept))
        return std::nullopt;
    JitUnits& units = *ctx.interp.jit_units;
    auto it = units.chain_forms.find(u.unit);
    ChainForm* form = it == units.chain_forms.end() ? nullptr : &it->second;
    if (!form || !form->tried) {
        // Made once the procedure is hot, from a frame of its parameters.
        // One declared in a process, a subprogram or a protected type reads its caller's
        // variables or object, which its chain form has no words for.
        const sema::Db& db = *ctx.interp.db;
        const sema::RegionId declared_in = db.decls[*f.code->subprogram].region;
        if (declared_in.valid()) {
            const sema::RegionKind rk = db.regions[declared_in].kind;
            if (rk == sema::RegionKind::Process || rk == sema::RegionKind::Subprogram ||
                rk == sema::RegionKind::Protected)
                return std::nullopt;
        }
        // A frame after a wait goes on in the form only after a plain one: none, no form for it.
        if (f.pc != 0 && std::none_of(f.code->ops.begin(), f.code->ops.end(), [](const CodeOp& op) {
                const auto* w = op.get_if<op::Wait>();
                return w && !w->until && !w->forever;
            }))
            return std::nullopt;
        // Parameters of other kinds than frames pass: no form is made for them here.
        for (const DeclId d : sub.params) {
            const auto* o = db.decls[d].get_if<sema::ObjectData>();
            const bool fits =
                o && o->mode != sema::Mode::Buffer && o->mode != sema::Mode::Linkage &&
                (o->cls == sema::ObjectClass::Signal || (o->mode == sema::Mode::In && is_real_class(db, o->type)) ||
                 ((o->cls == sema::ObjectClass::Constant || o->cls == sema::ObjectClass::Variable) &&
                  word_valued(db, o->type) && !is_real_class(db, o->type)));
            if (!fits) return std::nullopt;
        }
        ChainForm& made = units.chain_forms[u.unit];
        if (made.tried) return std::nullopt;
        if (!f.code->subprogram || !sub.body.body) return std::nullopt;
        Frame sample =
            new_call_frame(f.code, f.decl_scope, ctx.interp, *f.code->subprogram, sub.body.body->region, f);
        for (size_t i = 0; i < sub.params.size() && i < f.scope->slots.size(); ++i)
            if (f.scope->slots[i]) scope_set_slot(*sample.scope, static_cast<uint32_t>(i), *f.scope->slots[i]);
        compile_chain_form(ctx, sample, units, made);
        form = &made;
    }
    if (!frame_form(*form, sub)) return std::nullopt;
    if (!form_code(*form)) {
        if (!units.pending.empty() && !units.busy) collect_background_compiles(units);
        if (!form_code(*form)) return std::nullopt;
    }
    const bool start = f.pc == 0;
    t_words.assign(std::max<size_t>(form->words, 64), 0);
    if (!start) {
        // After a plain wait, where the form resumes from the frame's words alone.
        if (f.pc >= form->frame_resumes.size() || !form->frame_resumes[f.pc]) return std::nullopt;
        fill_kept_words(f);
        if (!parameter_words(ctx, f, sub, *form, t_words.data())) return std::nullopt;
        for (const ChainLeaveWord& l : form->leave) {
            if (f.pc < l.from) continue;
            if (l.var >= form->words || l.step >= form->words) return std::nullopt;
            if (l.kind == kDeoptSlot) {
                const std::optional<Value>& v = l.index < f.scope->slots.size() ? f.scope->slots[l.index] : std::nullopt;
                if (!v || !v->is_int()) return std::nullopt;
                t_words[l.var] = static_cast<uint64_t>(v->int_value());
            } else if (l.kind == kDeoptLoop) {
                if (l.index >= f.loop_states.size()) return std::nullopt;
                t_words[l.var] = static_cast<uint64_t>(f.loop_states[l.index].last);
                t_words[l.step] = static_cast<uint64_t>(f.loop_states[l.index].step);
            } else {
                return std::nullopt;
            }
        }
        for (const auto& [x, var] : form->frame_values) {
            if (!x || var >= form->words) return std::nullopt;
            EvalResult v = eval_expr(ctx, *x, f);
            if (!v) return std::nullopt;
            if (v->is_int()) t_words[var] = static_cast<uint64_t>(v->int_value());
            else if (v->is_real()) t_words[var] = std::bit_cast<uint64_t>(v->real_value());
            else return std::nullopt;
        }
        // The delays its entry tests ascend for the whole call.
        auto word = [&](const ChainOrderWord& w) -> std::optional<int64_t> {
            if (w.kind == 0) return w.known;
            if (w.kind == 2) return w.index < form->words ? std::optional<int64_t>(static_cast<int64_t>(t_words[w.index]))
                                                           : std::nullopt;
            const std::optional<Value>& v = w.index < f.scope->slots.size() ? f.scope->slots[w.index] : std::nullopt;
            if (!v || !v->is_int()) return std::nullopt;
            return v->int_value();
        };
        for (const auto& [before, after] : form->frame_orders) {
            const std::optional<int64_t> x = word(before), y = word(after);
            if (!x || !y || *x >= *y) return std::nullopt;
        }
    } else if (!parameter_words(ctx, f, sub, *form, t_words.data())) {
        return std::nullopt;
    }
    Entry& e = start_entry(ctx, f);
    ByteArena* arena = e.rc.arena;
    uint8_t* const base = arena ? arena->cur : nullptr;
    const CursorBack back{arena, base};
    std::array<uint64_t, 64> result{};
    int32_t status = 0;
    if (start) {
        status = form_code(*form)(&e.rc, t_words.data(), result.data(), -1);
    } else {
        // The frame's words go on as the form's own at the wait's resume point.
        if (!form->leaves) e.st.effect = true;
        status = form_code(*form)(&e.rc, t_words.data(), result.data(), static_cast<int64_t>(f.pc));
    }
    const uint64_t at = f.pc;
    std::optional<ResumableExit> r = settle(ctx, f, sub, *form, e, status, result.data(), base, true, wait, error);
    if (r != ResumableExit::NotRun && !form->frame_traced && jit::jit_settings().trace) {
        form->frame_traced = true;
        const sema::Db& db = *ctx.interp.db;
        std::fflush(stdout);
        fmt::print(stderr, "[jit] {}: an interpreted call goes on in its chain form at operation {}\n",
                   db.text(db.decls[*f.code->subprogram].name), at);
        std::fflush(stderr);
    }
    return r;
}

namespace {

// The variables an instruction reads and writes (all its variable fields read when unsure).
struct Uses {
    std::vector<uint32_t> reads, writes;
    bool all = false;  // reads every variable
};

void inst_uses(const JitInst& i, Uses& u) {
    auto r = [&](uint32_t v) { u.reads.push_back(v); };
    auto w = [&](uint32_t v) { u.writes.push_back(v); };
    auto op = [&](const JitOperand& o) {
        if (o.kind == JitOperand::Kind::Var) r(static_cast<uint32_t>(o.v));
    };
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, inst::Pos>) {
            } else if constexpr (std::is_same_v<T, inst::Const> || std::is_same_v<T, inst::Mark> ||
                                 std::is_same_v<T, inst::Stopping> || std::is_same_v<T, inst::Now> ||
                                 std::is_same_v<T, inst::Stopped> || std::is_same_v<T, inst::DOut>) {
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Copy>) {
                r(x.src);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Bin>) {
                r(x.a);
                r(x.b);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Select>) {
                r(x.cond);
                r(x.a);
                r(x.b);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Check> || std::is_same_v<T, inst::File>) {
                r(x.v);
            } else if constexpr (std::is_same_v<T, inst::Alloc>) {
                r(x.len);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Release>) {
                r(x.mark);
            } else if constexpr (std::is_same_v<T, inst::MemMove> || std::is_same_v<T, inst::MemFill>) {
                r(x.dst);
                r(x.src);
                r(x.len);
            } else if constexpr (std::is_same_v<T, inst::Keep>) {
                r(x.ptr);
                r(x.len);
                r(x.mark);
            } else if constexpr (std::is_same_v<T, inst::FailIf>) {
                r(x.cond);
                for (const JitOperand& a : x.args) op(a);
            } else if constexpr (std::is_same_v<T, inst::DArg>) {
                r(x.v);
            } else if constexpr (std::is_same_v<T, inst::DNative> || std::is_same_v<T, inst::DCall> ||
                                 std::is_same_v<T, inst::DResume>) {
                // Their words pass through the call area; the results arrive in `ret` variables.
                for (uint32_t m = 0; m < std::max<uint32_t>(x.ret, 1); ++m) w(x.dst + m);
            } else if constexpr (std::is_same_v<T, inst::View>) {
                r(x.var);
                w(x.ptr);
                w(x.left);
                w(x.asc);
                w(x.len);
            } else if constexpr (std::is_same_v<T, inst::Load8>) {
                r(x.ptr);
                r(x.off);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Load64>) {
                r(x.ptr);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Area>) {
                r(x.off);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Store8> || std::is_same_v<T, inst::Fill8>) {
                r(x.ptr);
                if constexpr (std::is_same_v<T, inst::Store8>) r(x.off);
                else r(x.len);
                r(x.src);
            } else if constexpr (std::is_same_v<T, inst::Store64>) {
                r(x.ptr);
                r(x.src);
            } else if constexpr (std::is_same_v<T, inst::SigAddr>) {
                r(x.k);
                r(x.len);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::SigLoad8> || std::is_same_v<T, inst::SigLoad64>) {
                r(x.k);
                r(x.off);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::SigEdge>) {
                r(x.k);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Pack>) {
                r(x.ptr);
                r(x.off);
                w(x.dst);
            } else if constexpr (std::is_same_v<T, inst::Arg>) {
                op(x.v);
            } else if constexpr (std::is_same_v<T, inst::IndexCheck> || std::is_same_v<T, inst::ConstIndexCheck>) {
                r(x.off);
                r(x.len);
                if constexpr (std::is_same_v<T, inst::IndexCheck>) r(x.var);
                else r(x.k);
                r(x.i);
            } else if constexpr (std::is_same_v<T, inst::Sync>) {
                op(x.a);
                op(x.b);
                op(x.c);
            } else if constexpr (std::is_same_v<T, inst::Rt>) {
                for (const JitOperand& a : x.args) op(a);
                if (x.dst) w(*x.dst);
            } else {
                u.all = true;  // a deopt point and anything new: every word
            }
        },
        i);
}

}  // namespace

std::vector<uint8_t> chain_frame_resumes(const JitFunc& f, const Code& code, const std::vector<ChainLeaveWord>& leave,
                                         const std::vector<std::pair<const Lx*, uint32_t>>& values,
                                         uint32_t params) {
    const size_t ops = code.ops.size();
    std::vector<uint8_t> out(ops, 0);
    const size_t nb = f.blocks.size();
    const uint32_t nv = f.var_count;
    if (nv == 0 || nb < ops) return out;
    // The words a give-up stores for the interpreter's frame: the parameters and every leave word.
    std::vector<uint8_t> left_words(nv, 0);
    for (uint32_t v = 0; v <= params && v < nv; ++v) left_words[v] = 1;
    for (const ChainLeaveWord& l : leave) {
        if (l.var < nv) left_words[l.var] = 1;
        if (l.kind == kDeoptLoop && l.step < nv) left_words[l.step] = 1;
    }
    // Per block: what it reads before writing (gen) and what it writes (kill).
    std::vector<std::vector<uint8_t>> gen(nb, std::vector<uint8_t>(nv, 0)), kill(nb, std::vector<uint8_t>(nv, 0));
    std::vector<std::vector<uint32_t>> succ(nb);
    for (size_t b = 0; b < nb; ++b) {
        const JitBlock& block = f.blocks[b];
        std::vector<uint8_t>& g = gen[b];
        std::vector<uint8_t>& k = kill[b];
        auto read = [&](uint32_t v) {
            if (v < nv && !k[v]) g[v] = 1;
        };
        // Anything may give up, which stores the frame's words when the form leaves.
        if (f.chain_leave)
            for (uint32_t v = 0; v < nv; ++v)
                if (left_words[v]) g[v] = 1;
        for (const JitInst& i : block.insts) {
            Uses u;
            inst_uses(i, u);
            if (u.all) {
                for (uint32_t v = 0; v < nv; ++v) read(v);
            }
            for (uint32_t v : u.reads) read(v);
            for (uint32_t v : u.writes)
                if (v < nv) k[v] = 1;
        }
        std::visit(
            [&](const auto& t) {
                using T = std::decay_t<decltype(t)>;
                if constexpr (std::is_same_v<T, term::Jump>) {
                    succ[b].push_back(t.to);
                } else if constexpr (std::is_same_v<T, term::Branch>) {
                    read(t.cond);
                    succ[b].push_back(t.then);
                    succ[b].push_back(t.other);
                } else if constexpr (std::is_same_v<T, term::Return>) {
                    for (uint32_t m = 0; m < f.result_words; ++m) read(t.first + m);
                    for (uint32_t v : f.written_back) read(v);
                } else if constexpr (std::is_same_v<T, term::Suspend>) {
                    // The words go into the record and come back at the resume.
                    if (t.wait)
                        for (uint32_t v : *t.wait) read(v);
                    succ[b].push_back(t.resume);
                } else if constexpr (std::is_same_v<T, term::GiveUp>) {
                } else {
                    for (uint32_t v = 0; v < nv; ++v) read(v);
                }
            },
            block.term);
        if (block.giveup_to) succ[b].push_back(*block.giveup_to);
    }
    // Live-in sets to a fixed point.
    std::vector<std::vector<uint8_t>> live(nb, std::vector<uint8_t>(nv, 0));
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t b = nb; b-- > 0;) {
            std::vector<uint8_t>& in = live[b];
            for (uint32_t v = 0; v < nv; ++v) {
                uint8_t x = gen[b][v];
                if (!x && !kill[b][v])
                    for (uint32_t s : succ[b])
                        if (s < nb && live[s][v]) {
                            x = 1;
                            break;
                        }
                if (x && !in[v]) {
                    in[v] = 1;
                    changed = true;
                }
            }
        }
    }
    std::vector<uint8_t> resumes(nb, 0);
    for (const JitBlock& block : f.blocks)
        if (const auto* s = std::get_if<term::Suspend>(&block.term); s && s->resume < nb) resumes[s->resume] = 1;
    for (size_t k = 1; k < ops; ++k) {
        const auto* wait = code.ops[k - 1].get_if<op::Wait>();
        if (!wait || wait->until || wait->forever || !resumes[k]) continue;
        bool fits = true;
        for (uint32_t v = 0; v < nv && fits; ++v) {
            if (!live[k][v] || v <= params) continue;
            bool named = false;
            for (const auto& [e, var] : values) named = named || var == v;
            for (const ChainLeaveWord& l : leave)
                if ((l.kind == kDeoptSlot || l.kind == kDeoptLoop) && k >= l.from &&
                    (l.var == v || (l.kind == kDeoptLoop && l.step == v)))
                    named = true;
            fits = named;
        }
        out[k] = fits ? 1 : 0;
    }
    return out;
}

}  // namespace vexa::sim
