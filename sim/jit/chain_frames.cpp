/*
 * Rebuilds interpreter frames from the words compiled procedure calls left behind, so that the
 * interpreter can go on in the middle of a call. The public functions check the shape of the
 * process's stack and of the chain, then hand each record to one helper that does the work. The
 * helper finds the callee through the caller's current call operation, fills parameters, then
 * locals and loop states, and only then moves the caller past the call and pushes the new frame.
 * Each push relies on the top frame standing at a call, so the order of records matters.
 */
#include "sim/jit/chain_frames.h"

#include <cstring>

#include <fmt/format.h>

#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/var_ref.h"
#include "sim/jit/chain.h"
#include "sim/jit/compile.h"
#include "sim/jit/deopt.h"
#include "sim/jit/flat.h"
#include "sim/jit/records.h"
#include "sim/jit/sig_handles.h"
#include "sim/jit/units.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

// Exactly one record is required because `push_left_chain` makes a single frame on the process
// body; a parked chain of nested calls does not qualify.
bool parked_chain_leaves(const ParkedChain& c) {
    return c.parked && c.records.size() == 1 && c.records[0].second == kChainLeaves;
}

namespace {

// Where a parked chain's bytes are while it is not in the arena.
struct ParkedBytes {
    // Address the bytes had in the arena when they were parked; null means nothing is parked and
    // addresses are read as they stand.
    const uint8_t* base = nullptr;
    std::span<const uint8_t> bytes;
};

// A byte array of `n` bytes at `ptr`, read from the parked bytes when they lie there.
std::optional<Value> parked_bytes(uint64_t ptr, uint64_t n, uint64_t left, uint64_t asc, const ParkedBytes& parked) {
    // A length above 32 bits is refused before anything is allocated or read.
    if (n > UINT32_MAX) return std::nullopt;
    const auto* from = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(ptr));
    // Addresses below `base` were not parked and are read in place. Others are turned into an
    // offset: with `base` 0x1000, 64 parked bytes and `ptr` 0x1010, the offset is 16, so up to 48
    // bytes can be read and a longer array is refused. Subtracting the offset from the size,
    // rather than adding `n` to it, keeps a huge length from wrapping round.
    if (n && parked.base && from >= parked.base) {
        const auto off = static_cast<uint64_t>(from - parked.base);
        if (off > parked.bytes.size() || parked.bytes.size() - off < n) return std::nullopt;
        from = parked.bytes.data() + off;
    }
    uint8_t* data = nullptr;
    Value v = new_byte_array(n, static_cast<int64_t>(left), asc ? Dir::To : Dir::Downto, data);
    // The value gets its own copy, so it does not depend on the arena afterwards. An empty array
    // skips the copy, and its address may then be anything.
    if (n) std::memcpy(data, from, n);
    return v;
}

// A constant byte-array parameter's value from its words: the address in word `i`, the left
// bound, the right bound, the direction and the length from word `at` on.
std::optional<Value> left_byte_array(const std::vector<uint64_t>& w, size_t i, uint32_t at, const ParkedBytes& parked) {
    // The length is the last of the four words, so this one test covers them all. The right bound
    // at `at + 1` is not read, since left bound, direction and length already fix it.
    if (at + 3 >= w.size()) return std::nullopt;
    return parked_bytes(w[i], w[at + 3], w[at], w[at + 2], parked);
}

// The frame of the callee that `left` names, on top of `p`'s last frame, which stands at the call.
std::expected<void, std::string> push_left_frame(ProcessState& p, Interp& interp, const RtState::ChainRecord& left,
                                                const ParkedBytes& parked = {}) {
    auto wrong = [](std::string_view what) {
        return std::unexpected(fmt::format("internal error: a call chain left by compiled code {} (please report)", what));
    };
    if (p.frames.empty() || !interp.db || !interp.jit_units) return wrong("has no frame to go on in");
    Frame& caller = p.frames.back();
    const sema::Db& db = *interp.db;
    const auto* call = caller.pc < caller.code->ops.size() ? caller.code->ops[caller.pc].get_if<op::Call>() : nullptr;
    if (!call || call->object) return wrong("is not at its call");
    const auto* sub = db.decls[call->proc].get_if<sema::SubprogramData>();
    if (!sub || !sub->body.body || sub->params.size() != call->args.size()) return wrong("is not at its call");
    std::expected<Rc<Code>, std::string> code = subprogram_code(interp, call->proc);
    if (!code) return std::unexpected(std::move(code.error()));
    JitUnits& units = *interp.jit_units;
    const FunctionUnitState& u = function_unit(units, code->get(), caller.decl_scope.get());
    auto form = units.chain_forms.find(u.unit);
    const size_t n = sub->params.size();
    // The record must have exactly the word count of the form, and more words than parameters,
    // because every parameter's word is read by its index below.
    if (form == units.chain_forms.end() || !form->second.leaves || left.words.size() != form->second.words ||
        left.words.size() <= n || left.tag >= (*code)->ops.size())
        return wrong("has no words for its frame");
    const ChainForm& f = form->second;
    const std::vector<uint64_t>& w = left.words;
    Frame callee = new_call_frame(*code, caller.decl_scope, interp, call->proc, sub->body.body->region, caller);
    // The call position is written only when this frame alone holds the path; otherwise the write
    // would show in every other holder.
    if (callee.call_path && callee.call_path.unique()) callee.call_path->offset = call->pos;
    callee.procedure_depth = caller.procedure_depth + 1;
    const SlotMap& layout = *callee.code->slots;
    for (size_t i = 0; i < n; ++i) {
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o) return wrong("has no words for its frame");
        const auto slot = static_cast<uint32_t>(i);
        if (o->cls == sema::ObjectClass::Signal) {
            // The word is a pinned signal's handle, not a value, so it is turned back into the
            // signal.
            std::optional<Value> s = pinned_signal(w[i]);
            if (!s) return wrong("has no words for its frame");
            scope_set_slot(*callee.scope, slot, std::move(*s));
            continue;
        }
        if (i < f.by_name.size() && f.by_name[i]) {
            // A shared variable taken by name: the interpreter's reference to it.
            scope_set_slot(*callee.scope, slot, make_var_ref(f.by_name[i], caller));
            continue;
        }
        if (i < f.records.size() && f.records[i]) {
            // A constant record: its value from the kept image the word points to.
            const auto* image = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(w[i]));
            if (!image) return wrong("has no words for its frame");
            scope_set_slot(*callee.scope, slot, read_flat_record(*f.records[i], image, f.records[i]->size));
            continue;
        }
        // Zero marks a parameter that is not passed as a byte array; any other number is where its
        // bounds and length start.
        if (const uint32_t at = i < f.bytes.size() ? f.bytes[i] : 0) {
            std::optional<Value> bytes = left_byte_array(w, i, at, parked);
            if (!bytes) return wrong("has no words for its frame");
            scope_set_slot(*callee.scope, slot, std::move(*bytes));
            continue;
        }
        scope_set_slot(*callee.scope, slot, Value::of_int(static_cast<int64_t>(w[i])));
        // Only parameters that can be written need a copy back, so `in` ones are finished here.
        if (o->mode == sema::Mode::In) continue;
        // The actual, a variable of the caller, takes the formal's value at the return.
        const auto* a = std::get_if<lx::ActualArg>(&call->args[i].kind);
        if (!a || !a->actual || slot >= layout.order.size()) return wrong("is not at its call");
        callee.copy_back.push_back(CopyBack{layout.order[slot], slot, a->actual.get(), {}});
    }
    const uint64_t at = left.tag;
    for (const ChainLeaveWord& l : f.leave) {
        // An entry counts only from operation `from` on: with `from` 5, a callee left at operation
        // 3 keeps that slot as the new frame made it, while one left at 5 or later takes the word.
        if (at < l.from || l.var >= w.size() || l.step >= w.size()) continue;
        if (l.kind == kDeoptSlot) {
            if (l.index >= callee.scope->slots.size()) return wrong("has no words for its frame");
            callee.scope->slots[l.index] = Value::of_int(static_cast<int64_t>(w[l.var]));
        } else if (l.kind == kDeoptBytes) {
            if (l.index >= callee.scope->slots.size() || l.left >= w.size() || l.asc >= w.size())
                return wrong("has no words for its frame");
            // For a byte array `step` holds the length, not a loop's step.
            std::optional<Value> bytes = parked_bytes(w[l.var], w[l.step], w[l.left], w[l.asc], parked);
            if (!bytes) return wrong("has no words for its frame");
            callee.scope->slots[l.index] = std::move(*bytes);
        } else {
            if (l.index >= callee.loop_states.size()) return wrong("has no words for its frame");
            // The loop needs both its last value and its step to go on counting.
            callee.loop_states[l.index].last = static_cast<int64_t>(w[l.var]);
            callee.loop_states[l.index].step = static_cast<int64_t>(w[l.step]);
        }
    }
    callee.pc = at;
    // The caller is moved on before the push, which may invalidate the reference to it. No failure
    // return comes after this point, so a refused record leaves the caller at its call.
    caller.pc += 1;
    p.frames.push_back(std::move(callee));
    return {};
}

}  // namespace

std::expected<void, std::string> push_left_chain(ProcessState& p, Interp& interp, const RtState::ChainRecord& left) {
    if (p.frames.size() != 1)
        return std::unexpected(
            std::string("internal error: a call chain left by compiled code has no frame to go on in (please report)"));
    // Without parked bytes, byte-array addresses are read where they point, so the arena must
    // still hold them.
    return push_left_frame(p, interp, left);
}

std::expected<void, std::string> push_left_chain(ProcessState& p, Interp& interp, const RtState::ChainRecord& left,
                                                 const uint8_t* base, std::span<const uint8_t> parked) {
    if (p.frames.size() != 1)
        return std::unexpected(
            std::string("internal error: a call chain left by compiled code has no frame to go on in (please report)"));
    return push_left_frame(p, interp, left, ParkedBytes{base, parked});
}

bool chain_all_left(const std::vector<RtState::ChainRecord>& stack) {
    // An empty stack has no callee to make a frame for, so it does not count as left.
    if (stack.empty()) return false;
    for (const RtState::ChainRecord& r : stack)
        if (r.second != kChainLeftMark) return false;
    return true;
}

std::expected<void, std::string> push_left_chains(ProcessState& p, Interp& interp,
                                                  const std::vector<RtState::ChainRecord>& stack) {
    if (p.frames.size() != 1 || !chain_all_left(stack))
        return std::unexpected(
            std::string("internal error: a call chain left by compiled code has no frame to go on in (please report)"));
    // The outermost callee left last: its frame first, each inner one on top of its caller's.
    for (size_t k = stack.size(); k-- > 0;) {
        // With three records the order is 2, 1, 0, and each pushed frame becomes the caller of the
        // next. A failure part way leaves the frames already pushed in place.
        std::expected<void, std::string> pushed = push_left_frame(p, interp, stack[k]);
        if (!pushed) return pushed;
    }
    return {};
}

}  // namespace vexa::sim
