/*
 * Serves compiled code that reads or writes VHDL objects along a path: a root object, then index,
 * field and access steps. Reads first try to find the part where it is stored, then fall back on a
 * walk that copies values. Writes check kinds, bounds and lengths before they change anything, and
 * what cannot be decided here bails out to the interpreter. Byte arrays travel in two stages: a
 * fetch keeps bytes and bounds in `RtState`, and later calls copy them out or ask for the bounds.
 * Writes by methods go through a per-thread undo log, whose marks nest and must be given back or
 * kept innermost first.
 */
#include "sim/jit/rt_paths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "sim/code.h"
#include "sim/interp/assign.h"
#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/files.h"
#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/statements.h"
#include "sim/interp/textio.h"
#include "sim/interp/var_ref.h"
#include "sim/interp/types.h"
#include "sim/jit/flat.h"
#include "sim/jit/records.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"
#include "sim/jit/translate_real.h"
#include "sim/text.h"
#include "sim/value_parts.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

RtState& state_of(jit::RtContext* ctx) { return runtime_state(ctx); }
uint64_t bail(jit::RtContext* ctx) { return runtime_bail(ctx); }

// Compiled code passes the entry as a plain number, so it is checked against the running unit's
// table; with no unit, or a number past the end, the caller gets null and bails out.
const PathEntry* entry_of(RtState& st, uint64_t entry) {
    if (!st.unit || entry >= st.unit->paths.size()) return nullptr;
    return &st.unit->paths[entry];
}

// The root object's value (a copy); none when it cannot be read here.
std::optional<Value> root_value(RtState& st, const PathEntry& e) {
    switch (e.root_kind) {
        case PathRoot::Slot: {
            // The slots are those of the frame now running, so an entry with a `Slot` root has a
            // meaning only while the frame it was made for is the current one.
            const auto& slots = st.frame->scope->slots;
            if (e.slot >= slots.size() || !slots[e.slot]) return std::nullopt;
            // A parameter given a variable: the variable's value.
            if (slots[e.slot]->is_by_ref()) {
                EvalResult v = read_var_ref(*st.exec, slots[e.slot]->var_ref());
                if (!v) return std::nullopt;
                return std::move(*v);
            }
            return *slots[e.slot];
        }
        case PathRoot::Package:
        case PathRoot::Scope: {
            // Both calls may fail, for instance when evaluating the name reports an error; that
            // error is dropped here, because the interpreter meets it again when it runs the
            // statement after the bail-out.
            EvalResult v = e.root_kind == PathRoot::Package ? global_value(*st.exec, e.root, *st.frame)
                                                            : eval_name(*st.exec, e.root, *st.frame);
            if (!v) return std::nullopt;
            return std::move(*v);
        }
    }
    return std::nullopt;
}

// The position of VHDL index `i` in `a`, none outside its range.
std::optional<uint64_t> position_of(const Array& a, int64_t i) {
    // Positions count from the left bound in either direction: in 7 downto 0, index 5 gives 7 - 5
    // = 2; in 1 to 4, index 0 gives -1 and so none. The sign is tested before the cast, since a
    // negative offset would turn into a huge unsigned number.
    const int64_t off = a.dir == Dir::To ? i - a.left : a.left - i;
    if (off < 0 || static_cast<uint64_t>(off) >= a.length()) return std::nullopt;
    return static_cast<uint64_t>(off);
}

// Whether a method's DEALLOCATE of object `key` waits for its mark to be kept.
bool free_pending(uint64_t key);

// `v` after steps [from, to) of `e`, the index steps taking words from `words[next]` on; none
// where a step meets a value it does not fit, an index outside its array, a null or freed access.
std::optional<Value> walk_steps(RtState& st, Value v, const PathEntry& e, size_t from, size_t to,
                                const uint64_t* words, size_t nwords, size_t& next) {
    // `next` belongs to the caller and moves on only at index steps. A walk that stops before the
    // last access step therefore leaves `next` at the first word for the steps after it, which is
    // how the write functions split one path into two parts.
    for (size_t k = from; k < to; ++k) {
        const PathStep& s = e.steps[k];
        switch (s.kind) {
            case PathStep::Kind::Index: {
                const int64_t i = next < nwords ? static_cast<int64_t>(words[next]) : 0;
                ++next;
                if (!v.is_array()) return std::nullopt;
                const std::optional<uint64_t> pos = position_of(v.array(), i);
                if (!pos) return std::nullopt;
                v = array_get(v.array(), *pos);
                break;
            }
            case PathStep::Kind::Field:
                if (!v.is_record() || s.index >= v.fields().size()) return std::nullopt;
                // The field lies inside `v` itself, so it is copied into a value of its own before
                // the assignment lets go of the record that holds it.
                v = Value(v.fields()[s.index]);
                break;
            case PathStep::Kind::Deref: {
                // An object whose deallocation waits in the undo log still exists in the heap, but
                // for the program it is already gone. Reading through such a key has to fail just
                // as it does for a null access.
                if (!v.is_access() || !v.access_key() || free_pending(*v.access_key())) return std::nullopt;
                EvalResult o = read_access_object(st.exec->interp, *v.access_key());
                if (!o) return std::nullopt;
                v = std::move(*o);
                break;
            }
        }
    }
    return v;
}

// What entry `e` names where its root is stored (a package variable, a frame slot holding its
// value, a whole local of the caller a slot references), found without copying the values on the
// way: the value there, or the array of bytes or words and the position when the last step
// indexes one; neither where the copying walk decides (an access step, an index outside its
// array, a step that does not apply).
struct InPlace {
    // At most one of `v` and `packed` is set. Elements kept as bytes or words have no `Value` of
    // their own to point at, so they are given as the array and a position. The pointers lead into
    // live storage and hold only until that object is next changed.
    const Value* v = nullptr;
    const Array* packed = nullptr;
    uint64_t pos = 0;
};

// Nothing is unshared or copied here, so the result serves for reading and for checking a store. A
// `Scope` root has no case of its own: `v` stays null, the loop does not run and the result is
// empty, which sends the caller to the copying walk.
InPlace find_in_place(RtState& st, const PathEntry& e, const uint64_t* words, size_t nwords) {
    const Value* v = nullptr;
    if (e.root_kind == PathRoot::Slot) {
        const auto& slots = st.frame->scope->slots;
        if (e.slot < slots.size() && slots[e.slot]) v = &*slots[e.slot];
        // A reference to a whole local of the caller: that local.
        if (v && v->is_by_ref()) {
            // Only a reference that names a whole local in a known scope is followed, and only one
            // level deep. A reference to an element or a field leaves `v` null, and `root_value`
            // then reads it through `read_var_ref`.
            const FrozenVarRef& r = frozen_ref(v->var_ref());
            const auto* l = r.name ? r.name->get_if<lx::Local>() : nullptr;
            const std::vector<std::optional<Value>>* outer = l && r.scope ? &r.scope->slots : nullptr;
            v = outer && l->slot < outer->size() && (*outer)[l->slot] ? &*(*outer)[l->slot] : nullptr;
        }
    } else if (e.root_kind == PathRoot::Package) {
        v = find_variable(*st.exec, *st.frame, e.root);
    }
    size_t next = 0;
    for (size_t k = 0; v && k < e.steps.size(); ++k) {
        const PathStep& s = e.steps[k];
        if (s.kind == PathStep::Kind::Field) {
            if (!v->is_record() || s.index >= v->fields().size()) return {};
            v = &v->fields()[s.index];
            continue;
        }
        // An access step ends the search too: following it needs the heap lookup and the check for
        // pending deallocations that `walk_steps` makes.
        if (s.kind != PathStep::Kind::Index || !v->is_array()) return {};
        const Array& a = v->array();
        const std::optional<uint64_t> pos = position_of(a, next < nwords ? static_cast<int64_t>(words[next]) : 0);
        ++next;
        if (!pos) return {};
        if (a.elems.is_bytes() || a.elems.is_words()) {
            // A byte or word element is a scalar, so a step after it cannot apply. Only when the
            // index is the last step is there a position to give back.
            if (k + 1 != e.steps.size()) return {};
            return {nullptr, &a, *pos};
        }
        v = &a.elems.vals[*pos];
    }
    return {v, nullptr, 0};
}

// The slow way to a part: the root is copied and narrowed step by step. It covers what
// `find_in_place` leaves open, such as access steps, `Scope` roots and references to parts.
std::optional<Value> resolve(RtState& st, const PathEntry& e, const uint64_t* words, size_t nwords) {
    std::optional<Value> root = root_value(st, e);
    if (!root) return std::nullopt;
    size_t next = 0;
    return walk_steps(st, std::move(*root), e, 0, e.steps.size(), words, nwords, next);
}

// The store steps and their index words of steps [from, end).
void part_steps(const PathEntry& e, size_t from, const uint64_t* words, size_t nwords, size_t next,
                std::vector<PartStep>& steps, std::vector<int64_t>& indexes) {
    // A step that is not a field is taken as an index, so `from` must lie after the last access
    // step. `next` comes in by value, already past the words used by earlier steps. With steps
    // Index, Deref, Index and words 4, 9, a start at step 2 with `next` 1 yields the one index 9.
    for (size_t k = from; k < e.steps.size(); ++k) {
        const PathStep& s = e.steps[k];
        if (s.kind == PathStep::Kind::Field) {
            steps.push_back(PartStep::field_of(s.index));
        } else {
            steps.push_back(PartStep::index());
            indexes.push_back(next < nwords ? static_cast<int64_t>(words[next]) : 0);
            ++next;
        }
    }
}

// Where the root object of `e` is stored; null when it is not a plain value here.
Value* stored_root(RtState& st, const PathEntry& e) {
    Value* v = nullptr;
    if (e.root_kind == PathRoot::Slot) {
        auto& slots = st.frame->scope->slots;
        if (e.slot < slots.size() && slots[e.slot]) v = &*slots[e.slot];
    } else {
        v = find_variable(*st.exec, *st.frame, e.root);
    }
    // A reference, signal, protected object or value not yet set needs more than overwriting its
    // storage, so these are refused and the callers leave the statement to the interpreter.
    if (!v || v->is_by_ref() || v->is_signal() || v->is_protected() || v->is_uninit()) return nullptr;
    return v;
}

// `nv` (an integer or a REAL) stored in place into the scalar that entry `e` names, when it holds
// one of the same kind; the values on the way unshared first, `effect` set just before. False,
// nothing changed, where the copying store decides.
bool scalar_store_in_place(RtState& st, const PathEntry& e, const Value& nv, const uint64_t* words, size_t nwords) {
    // The first walk proves that each step applies and each index is in range, without touching
    // anything. That is why the second walk below can dereference `position_of` unchecked and
    // cannot stop halfway once `effect` is set.
    const InPlace at = find_in_place(st, e, words, nwords);
    // A byte element takes only 0 to 255, because the store narrows to `uint8_t` and 300 would end
    // up as 44. Word elements take any integer. Any other place must already hold the same tag, so
    // an integer never replaces a REAL or an access value.
    const bool fits = at.packed ? nv.is_int() && (at.packed->elems.is_words() ||
                                                  (nv.int_value() >= 0 && nv.int_value() <= 255))
                                : at.v && at.v->tag() == nv.tag() && (nv.is_int() || nv.is_real());
    if (!fits) return false;
    // `find_in_place` follows a reference into the caller's local, but this does not: a
    // by-reference parameter passes the check above and is turned away here, before anything has
    // changed.
    Value* v = stored_root(st, e);
    if (!v) return false;
    st.effect = true;
    size_t next = 0;
    // The path is walked again from the root rather than written through `at`, as `at` may point
    // into storage shared with other values. Each level is unshared before the next one is
    // entered, so the change shows in this object alone.
    for (const PathStep& s : e.steps) {
        if (s.kind == PathStep::Kind::Field) {
            v = &record_make_mut(*v)[s.index];
            continue;
        }
        Array& a = array_make_mut(*v);
        const uint64_t pos = *position_of(a, next < nwords ? static_cast<int64_t>(words[next]) : 0);
        ++next;
        if (a.elems.is_words()) {
            a.elems.words[pos] = nv.int_value();
            return true;
        }
        if (a.elems.is_bytes()) {
            a.elems.bytes[pos] = static_cast<uint8_t>(nv.int_value());
            return true;
        }
        v = &a.elems.vals[pos];
    }
    *v = nv;
    return true;
}

// The record that entry `e` names where it is stored, reached by field steps only; null for any
// other entry.
Value* stored_record(RtState& st, const PathEntry& e) {
    // With no steps the root itself is the answer. The fields on the way are unshared as they are
    // passed, so the caller may write into the returned record directly; an index or access step
    // ends in null.
    Value* v = stored_root(st, e);
    for (const PathStep& s : e.steps) {
        if (!v || s.kind != PathStep::Kind::Field || !v->is_record() || s.index >= v->fields().size()) return nullptr;
        v = &record_make_mut(*v)[s.index];
    }
    return v && v->is_record() ? v : nullptr;
}

// `nv` into the part of the object that entry `e` names, where the object is stored. Everything
// that can fail is decided on copies first (a wrong kind, an index outside its array, a null
// access, another length leave the statement to the interpreter); `effect` is set just before
// the one change. A store the interpreter's code still refuses then fails the process with its
// message.
uint64_t assign_path_value(jit::RtContext* ctx, const PathEntry& e, Value nv, const uint64_t* words,
                           size_t nwords) {
    RtState& st = state_of(ctx);
    Value* root = stored_root(st, e);
    if (!root) return bail(ctx);
    // The last access step splits the path: steps before it are only read, to find the heap
    // object, and steps after it are stored inside that object. For Field, Deref, Field, Index the
    // split is 1 and the store begins at step 2. With no access step it stays at the step count
    // and the store begins at the root.
    size_t last_deref = e.steps.size();
    for (size_t k = 0; k < e.steps.size(); ++k)
        if (e.steps[k].kind == PathStep::Kind::Deref) last_deref = k;
    {
        // A trial read of the whole path with a `next` of its own, so that the real walk below
        // starts again at the first word. Its copy of the old part is used only to compare kind,
        // array length and field count.
        size_t next = 0;
        std::optional<Value> old = walk_steps(st, *root, e, 0, e.steps.size(), words, nwords, next);
        if (!old || old->tag() != nv.tag()) return bail(ctx);
        // VHDL assigns arrays only between equal lengths. Bounds may differ: a value 1 to 8 can go
        // into a part 7 downto 0, as both have eight elements.
        if (old->is_array() && old->array().length() != nv.array().length()) return bail(ctx);
        if (old->is_record() && old->fields().size() != nv.fields().size()) return bail(ctx);
    }
    Value* target = root;
    size_t from = 0, next = 0;
    if (last_deref < e.steps.size()) {
        // Through an access value: the designated object is updated in place.
        std::optional<Value> access = walk_steps(st, *root, e, 0, last_deref, words, nwords, next);
        // The key must come from the path as it stands now, since the access value may have been
        // given another object since the last call.
        if (!access || !access->is_access() || !access->access_key()) return bail(ctx);
        target = access_object_slot(st.exec->interp, *access->access_key());
        if (!target) return bail(ctx);
        from = last_deref + 1;
    }
    std::vector<PartStep> steps;
    std::vector<int64_t> indexes;
    part_steps(e, from, words, nwords, next, steps, indexes);
    if (steps.empty()) {
        // A whole array keeps its own bounds.
        if (target->is_array()) {
            // The tags were found equal above, so `nv` is an array as well. It is given the bounds
            // of the target before it replaces it; a plain move would carry over the bounds of the
            // source.
            EvalResult c = conform_array(*target, std::move(nv));
            if (!c) return bail(ctx);
            nv = std::move(*c);
        }
        st.effect = true;
        *target = std::move(nv);
        return 0;
    }
    st.effect = true;
    if (StoreResult r = store_value_part(*target, steps, indexes, std::move(nv), true); !r) {
        // The failure is the statement's, at its position.
        st.failed = true;
        st.error = std::move(r.error());
        // The low 31 bits hold the position plus one, with 0 for none: 13 puts the frame's `pc` at
        // 12. Setting it back makes the error name the statement that failed. `effect` is already
        // set and `failed` carries the error.
        const uint32_t pos = ctx->position & 0x7FFFFFFFu;
        if (pos > 0) st.frame->pc = pos - 1;
        return bail(ctx);
    }
    return 0;
}

// `v` fitted to the entry's subtype, then assigned; a value that does not fit leaves.
uint64_t assign_fitted(jit::RtContext* ctx, const PathEntry& e, Value v, const uint64_t* words, size_t nwords) {
    RtState& st = state_of(ctx);
    // Fitting comes before `assign_path_value`, whose checks cover kind and size but not the
    // subtype. An entry without a valid type skips the fitting and relies on those checks alone.
    if (e.type.valid()) {
        EvalResult fitted = fit_to_subtype(*st.exec, std::move(v), e.type, *st.frame);
        if (!fitted) return bail(ctx);
        v = std::move(*fitted);
    }
    return assign_path_value(ctx, e, std::move(v), words, nwords);
}

// Keeps a copy of the bytes with their left bound and direction, for the later calls that copy
// them out or ask for the bounds. Each fetch replaces the one before, so compiled code must take
// what it needs before it fetches again. The array must hold bytes; the callers check that first.
void fetch_bytes(RtState& st, const Array& a) {
    st.fetched.assign(a.elems.bytes.begin(), a.elems.bytes.end());
    st.fetched_left = a.left;
    st.fetched_ascending = a.dir == Dir::To;
}

// The array of the LINE in `line`, or null for a null LINE or an object that is gone or holds
// no array.
const Value* line_array(RtState& st, uint64_t line) {
    // A LINE travels as one word, the key of its heap object, with any negative value standing for
    // null. The sign is therefore tested before the word is used as a key.
    if (static_cast<int64_t>(line) < 0) return nullptr;
    const Value* o = access_object_slot(st.exec->interp, line);
    return o && o->is_array() ? o : nullptr;
}

Value byte_string(uint64_t src, uint64_t len, int64_t left, Dir dir) {
    // A length of zero or below is a null array, as VHDL has it for an empty range: the word for
    // -1 would otherwise be a copy of nearly 2^64 bytes. The bytes are copied, so compiled code
    // may reuse its buffer once the call is over.
    const auto n = static_cast<int64_t>(len) > 0 ? len : 0;
    uint8_t* data = nullptr;
    Value v = new_byte_array(n, left, dir, data);
    if (n > 0) std::memcpy(data, reinterpret_cast<const uint8_t*>(src), n);
    return v;
}

// The way back from a value to a word: the key, or `kNullLine` for a null access and for a value
// that is no access at all.
uint64_t line_word(const Value& line) {
    const std::optional<uint64_t> key = line.is_access() ? line.access_key() : std::nullopt;
    return key ? *key : static_cast<uint64_t>(kNullLine);
}

// `f(st)` under the guards of every runtime function: the injected fault first, and what the
// interpreter's code throws kept for the caller.
template <class F>
uint64_t guarded(jit::RtContext* ctx, F&& f) noexcept {
    // The functions called from compiled code are `noexcept`, so an exception that got past them
    // would end the process. It is caught here and kept through `runtime_keep_fault`. The result
    // of a call with a kept or injected fault carries no data.
    try {
        if (runtime_fault_injected(ctx)) return 0;
        return f(state_of(ctx));
    } catch (...) {
        return runtime_keep_fault(ctx);
    }
}

// Writes through the access values of a method's object, kept while a method that took a mark
// runs: its give-up puts the old values back in reverse order (the interpreter then makes the
// whole call again); when the outermost mark is done, they stay.
struct UndoWrite {
    // Stays 0 for a write logged by `place`; the undo tests `place` first, so the two are never
    // confused.
    uint64_t key = 0;  // the heap object written
    Value* place = nullptr;  // or the object's variable
    // Not owned: the entry must live, unchanged, until the mark is done, because the undo walks
    // its steps a second time.
    const PathEntry* path = nullptr;
    uint32_t from = 0;  // the first step inside that object
    // The index words for the steps from `from` on, in path order. Four suffice because
    // `part_value` refuses a fifth index, and it runs before any write is logged.
    int64_t indexes[4] = {};
    // Only the part written, not the whole object, so an undo leaves other parts of the object as
    // they are. It stays empty when `made` or `freed` is set.
    Value old;
    bool made = false;  // `key` is an object the method allocated: a give-up frees it
    bool freed = false;  // `key` is an object the method deallocated: freed when kept
};
struct UndoLog {
    std::vector<UndoWrite> writes;
    // Above 0, changes are logged so they can be taken back; at 0 they are final at once and set
    // `effect` instead.
    uint32_t open = 0;  // marks not done
    // Must match the number of `writes` with `freed` set, because `free_pending` trusts a 0 here
    // and skips the search. Whatever adds or removes such a write has to change this count with
    // it.
    uint32_t frees = 0;  // of `writes`, the deallocations
};
// One log per thread, shared by the nested method calls on it, so an inner method's writes land
// after those of its caller and can be taken back without touching them.
thread_local UndoLog t_undo;

bool free_pending(uint64_t key) {
    // Nearly every access step asks this question, and a log without deallocations answers it at
    // once; only otherwise are the writes searched.
    if (t_undo.frees == 0) return false;
    for (const UndoWrite& w : t_undo.writes)
        if (w.freed && w.key == key) return true;
    return false;
}
// A mark's word: bit 63 set, the open marks before it, the writes before it.
constexpr uint64_t kMarkBit = uint64_t{1} << 63;

// The part of `v` (a heap object) at the steps of `e` from `from` on, read in place; none
// where a step does not fit or an index lies outside its array.
std::optional<Value> part_value(const Value& v, const PathEntry& e, uint32_t from, const int64_t* indexes) {
    // Moves a pointer through the value and copies just the part at the end. Besides giving the
    // old value for the log, it is the check made before `store_part`: wrong kinds, access steps,
    // indexes outside their array and a fifth index all end here, with nothing changed.
    const Value* at = &v;
    size_t next = 0;
    for (size_t k = from; k < e.steps.size(); ++k) {
        const PathStep& s = e.steps[k];
        if (s.kind == PathStep::Kind::Field) {
            if (!at->is_record() || s.index >= at->fields().size()) return std::nullopt;
            at = &at->fields()[s.index];
            continue;
        }
        if (s.kind != PathStep::Kind::Index || !at->is_array() || next >= 4) return std::nullopt;
        const Array& a = at->array();
        const std::optional<uint64_t> pos = position_of(a, indexes[next++]);
        if (!pos) return std::nullopt;
        if (a.elems.is_bytes() || a.elems.is_words()) {
            // As in `find_in_place`, a byte or word element must be the last step. It is given
            // back as an integer, the form `store_part` takes when the old value is put back.
            if (k + 1 != e.steps.size()) return std::nullopt;
            return Value::of_int(a.elems.is_bytes() ? int64_t{a.elems.bytes[*pos]} : a.elems.words[*pos]);
        }
        at = &a.elems.vals[*pos];
    }
    return *at;
}

// `nv` into the part of heap object `target` at the steps of `e` from `from` on.
StoreResult store_part(Value& target, const PathEntry& e, uint32_t from, const int64_t* indexes, Value nv) {
    // Used for the write and again for its undo with the same path, start and indexes, so both
    // reach the same part. A step that is not a field counts as an index here, so `part_value`
    // must have accepted the path first.
    std::array<PartStep, 16> steps;
    size_t n = 0, m = 0;
    for (size_t k = from; k < e.steps.size() && n < steps.size(); ++k) {
        const PathStep& s = e.steps[k];
        if (s.kind == PathStep::Kind::Field) steps[n++] = PartStep::field_of(s.index);
        else steps[n++] = PartStep::index(), ++m;
    }
    return store_value_part(target, std::span<const PartStep>(steps.data(), n),
                            std::span<const int64_t>(indexes, std::min<size_t>(m, 4)), std::move(nv), true);
}

// The word `value` as a Value of the kind `old` has: an access value (negative for null) or an
// integer.
Value word_like(const Value& old, uint64_t value) {
    // The old part decides how the word is read: a word of -1 becomes a null access where an
    // access value was, and the integer -1 where an integer was. The kind of the place thus never
    // changes.
    if (!old.is_access()) return Value::of_int(static_cast<int64_t>(value));
    return static_cast<int64_t>(value) < 0 ? Value::access(std::nullopt) : Value::access_of_key(value);
}

// Stores word `value` at the steps of `e` from `from` (a value holding an access value on the
// way, the last dereference writing its heap object in place); the old part kept for a give-up
// while a mark is open. The part must be an integer or an access value.
uint64_t set_word_through(jit::RtContext* ctx, RtState& st, const PathEntry& e, const Value& from, uint64_t value,
                          const uint64_t* words, size_t nwords) {
    // Shared by the two functions that write a word through a key or through an object. A path
    // without an access step bails out, as the write must end in a heap object, which the log can
    // find again by its key.
    size_t deref = e.steps.size();
    for (size_t k = 0; k < e.steps.size(); ++k)
        if (e.steps[k].kind == PathStep::Kind::Deref) deref = k;
    if (deref >= e.steps.size()) return bail(ctx);
    size_t next = 0;
    std::optional<Value> access = walk_steps(st, from, e, 0, deref, words, nwords, next);
    if (!access || !access->is_access() || !access->access_key()) return bail(ctx);
    Value* target = access_object_slot(st.exec->interp, *access->access_key());
    // `walk_steps` stopped before the last access step, so its check for a pending deallocation
    // has not covered this object yet; it is made here.
    if (!target || free_pending(*access->access_key())) return bail(ctx);
    UndoWrite w;
    w.key = *access->access_key();
    w.path = &e;
    w.from = static_cast<uint32_t>(deref + 1);
    // Only the index words after the access step are kept. `next` already stands behind the words
    // the first part of the path used.
    for (size_t k = deref + 1, n = 0; k < e.steps.size(); ++k)
        if (e.steps[k].kind == PathStep::Kind::Index && n < 4) {
            w.indexes[n++] = next < nwords ? static_cast<int64_t>(words[next]) : 0;
            ++next;
        }
    // Reading the old part first serves twice: it proves that the store can reach its place, and
    // it yields the value to log. A part that is neither an integer nor an access value cannot be
    // written from one word.
    std::optional<Value> old = part_value(*target, e, w.from, w.indexes);
    if (!old || (!old->is_int() && !old->is_access())) return bail(ctx);
    if (!store_part(*target, e, w.from, w.indexes, word_like(*old, value))) return bail(ctx);
    // Logged after the store has succeeded, so the log never holds a write that did not happen.
    // With no mark open nobody could take it back, and `effect` records the change instead.
    if (t_undo.open > 0) {
        w.old = std::move(*old);
        t_undo.writes.push_back(std::move(w));
    } else {
        st.effect = true;
    }
    return 0;
}

// `f(st, e)` with path entry `entry` of the running unit; none bails out.
template <class F>
uint64_t with_entry(jit::RtContext* ctx, uint64_t entry, F&& f) noexcept {
    // For functions that get the number of an entry in the running unit. Those that get a
    // `PathEntry` address instead use `guarded` directly and test the address themselves.
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const PathEntry* e = entry_of(st, entry);
        return e ? f(st, *e) : bail(ctx);
    });
}

}  // namespace

// Forgets the log of this thread without putting old values back and without freeing objects that
// waited for it. Marks given out earlier no longer match the log afterwards, so it belongs where
// no marked method is running.
void reset_undo_log() {
    t_undo.writes.clear();
    t_undo.open = 0;
    t_undo.frees = 0;
}

// Compares by content, so two layouts built separately from the same record type count as equal.
// Nested records are compared the same way through `record`; two null layouts are equal, while
// null and a layout are not.
bool same_layout(const FlatLayout* a, const FlatLayout* b) {
    if (a == b) return true;
    if (!a || !b || a->size != b->size || a->fields.size() != b->fields.size() || a->type != b->type) return false;
    for (size_t k = 0; k < a->fields.size(); ++k) {
        const FlatField& x = a->fields[k];
        const FlatField& y = b->fields[k];
        if (x.kind != y.kind || x.ascending != y.ascending || x.left != y.left || x.length != y.length ||
            x.offset != y.offset || !same_layout(x.record.get(), y.record.get()))
            return false;
    }
    return true;
}

// The layout is compared last and by content, not by pointer: the cheap comparisons settle most
// differences first, and entries made at different times for the same place still come out equal.
bool PathEntry::operator==(const PathEntry& o) const {
    return steps == o.steps && root_kind == o.root_kind && root == o.root && slot == o.slot &&
           object_type == o.object_type && type == o.type && same_layout(layout.get(), o.layout.get());
}

// Ties each operation to the name and address of its function. The functions share one shape, the
// context and six words, with unused words left unnamed; a changed signature has to keep that
// shape. The operation is stored in a single byte.
void add_path_runtime_rows(jit::RuntimeSymbols& s) {
    auto row = [&](OpKind op, const char* name, auto* fn) {
        s.table.push_back({static_cast<uint8_t>(op), name, reinterpret_cast<uint64_t>(fn)});
    };
    row(OpKind::PathInt, "vexa_rt_path_int", &vexa_rt_path_int);
    row(OpKind::PathFetch, "vexa_rt_path_fetch", &vexa_rt_path_fetch);
    row(OpKind::ObjectPathInt, "vexa_rt_object_path_int", &vexa_rt_object_path_int);
    row(OpKind::ObjectPathSetInt, "vexa_rt_object_path_set_int", &vexa_rt_object_path_set_int);
    row(OpKind::ObjectElemSetInt, "vexa_rt_object_elem_set_int", &vexa_rt_object_elem_set_int);
    row(OpKind::KeyPathInt, "vexa_rt_key_path_int", &vexa_rt_key_path_int);
    row(OpKind::KeyPathSet, "vexa_rt_key_path_set", &vexa_rt_key_path_set);
    row(OpKind::ObjectPathSetWord, "vexa_rt_object_path_set_word", &vexa_rt_object_path_set_word);
    row(OpKind::HeapNew, "vexa_rt_heap_new", &vexa_rt_heap_new);
    row(OpKind::HeapFree, "vexa_rt_heap_free", &vexa_rt_heap_free);
    row(OpKind::KeyPathFetch, "vexa_rt_key_path_fetch", &vexa_rt_key_path_fetch);
    row(OpKind::UndoMark, "vexa_rt_undo_mark", &vexa_rt_undo_mark);
    row(OpKind::UndoBack, "vexa_rt_undo_back", &vexa_rt_undo_back);
    row(OpKind::UndoKeep, "vexa_rt_undo_keep", &vexa_rt_undo_keep);
    row(OpKind::PathRec, "vexa_rt_path_rec", &vexa_rt_path_rec);
    row(OpKind::PathSetInt, "vexa_rt_path_set_int", &vexa_rt_path_set_int);
    row(OpKind::PathSet8, "vexa_rt_path_set8", &vexa_rt_path_set8);
    row(OpKind::PathSetRec, "vexa_rt_path_set_rec", &vexa_rt_path_set_rec);
    row(OpKind::PathSetVal, "vexa_rt_path_set_val", &vexa_rt_path_set_val);
    row(OpKind::LineLen, "vexa_rt_line_len", &vexa_rt_line_len);
    row(OpKind::LineFetch, "vexa_rt_line_fetch", &vexa_rt_line_fetch);
    row(OpKind::LineBounds, "vexa_rt_line_bounds", &vexa_rt_line_bounds);
    row(OpKind::ImageCopy, "vexa_rt_image_copy", &vexa_rt_image_copy);
    row(OpKind::ResultBounds, "vexa_rt_result_bounds", &vexa_rt_result_bounds);
    row(OpKind::ResultBoundsTake, "vexa_rt_result_bounds_take", &vexa_rt_result_bounds_take);
    row(OpKind::ObjectBase, "vexa_rt_object_base", &vexa_rt_object_base);
    row(OpKind::LineNew, "vexa_rt_line_new", &vexa_rt_line_new);
    row(OpKind::LineWrite, "vexa_rt_line_write", &vexa_rt_line_write);
    row(OpKind::LineFree, "vexa_rt_line_free", &vexa_rt_line_free);
    row(OpKind::WriteLine, "vexa_rt_write_line", &vexa_rt_write_line);
    row(OpKind::WriteLineDecl, "vexa_rt_write_line_decl", &vexa_rt_write_line_decl);
    row(OpKind::ReportBytes, "vexa_rt_report_bytes", &vexa_rt_report_bytes);
}

}  // namespace vexa::sim

using vexa::jit::RtContext;
using namespace vexa::sim;
namespace kernel = vexa::kernel;
namespace sema = vexa::sema;

// Reads a scalar as one word. An integer comes as its 64 bits, a REAL as its binary64 bits and an
// access value as its key or the null word. The word does not say which it is, so compiled code
// must know the kind from the path's type.
extern "C" uint64_t vexa_rt_path_int(RtContext* ctx, uint64_t entry, uint64_t, uint64_t i0, uint64_t i1,
                                     uint64_t i2, uint64_t i3) noexcept {
    return with_entry(ctx, entry, [&](RtState& st, const PathEntry& e) -> uint64_t {
        const uint64_t words[] = {i0, i1, i2, i3};
        // The usual case needs no copy. An access value, or a place that could not be found, falls
        // through to `resolve`, which also decides whether the read has to bail out.
        const InPlace at = find_in_place(st, e, words, 4);
        if (at.packed)
            return at.packed->elems.is_bytes() ? at.packed->elems.bytes[at.pos]
                                               : static_cast<uint64_t>(at.packed->elems.words[at.pos]);
        if (at.v && at.v->is_int()) return static_cast<uint64_t>(at.v->int_value());
        if (at.v && at.v->is_real()) return std::bit_cast<uint64_t>(at.v->real_value());
        std::optional<Value> v = resolve(st, e, words, 4);
        if (v && v->is_int()) return static_cast<uint64_t>(v->int_value());
        if (v && v->is_access()) return line_word(*v);
        // A REAL place (its path's type floating): the value's binary64 bits.
        if (v && v->is_real()) return std::bit_cast<uint64_t>(v->real_value());
        return bail(ctx);
    });
}

// Reads a scalar from a protected type's method: path and root come as addresses, not as a number
// in the unit's table. Both must stay valid for the call; a zero word for either bails out.
extern "C" uint64_t vexa_rt_object_path_int(RtContext* ctx, uint64_t path, uint64_t root, uint64_t i0, uint64_t i1,
                                            uint64_t i2, uint64_t i3) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const auto* e = reinterpret_cast<const PathEntry*>(path);
        const auto* from = reinterpret_cast<const Value*>(root);
        if (!e || !from || !st.exec) return bail(ctx);
        const uint64_t words[] = {i0, i1, i2, i3};
        size_t next = 0;
        std::optional<Value> v = walk_steps(st, *from, *e, 0, e->steps.size(), words, 4, next);
        if (v && v->is_int()) return static_cast<uint64_t>(v->int_value());
        if (v && v->is_access()) return line_word(*v);
        if (v && v->is_real()) return std::bit_cast<uint64_t>(v->real_value());
        return bail(ctx);
    });
}

// Writes an integer into a heap object reached from the value at `root`. The path needs at least
// one access step; the object behind the last one is changed in place, and the value at `root` is
// only read.
extern "C" uint64_t vexa_rt_object_path_set_int(RtContext* ctx, uint64_t path, uint64_t root, uint64_t value,
                                                uint64_t i0, uint64_t i1, uint64_t i2) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const auto* e = reinterpret_cast<const PathEntry*>(path);
        const auto* from = reinterpret_cast<const Value*>(root);
        if (!e || !from || !st.exec) return bail(ctx);
        size_t deref = e->steps.size();
        for (size_t k = 0; k < e->steps.size(); ++k)
            if (e->steps[k].kind == PathStep::Kind::Deref) deref = k;
        if (deref >= e->steps.size()) return bail(ctx);
        const uint64_t words[] = {i0, i1, i2};
        size_t next = 0;
        std::optional<Value> access = walk_steps(st, *from, *e, 0, deref, words, 3, next);
        if (!access || !access->is_access() || !access->access_key()) return bail(ctx);
        Value* target = access_object_slot(st.exec->interp, *access->access_key());
        if (!target) return bail(ctx);
        UndoWrite w;
        w.key = *access->access_key();
        w.path = e;
        w.from = static_cast<uint32_t>(deref + 1);
        // Of three words, those the first part of the path used are skipped. With steps Index,
        // Deref, Index and words 2, 6, 0, the walk takes 2 and `indexes[0]` becomes 6.
        for (size_t k = deref + 1, n = 0; k < e->steps.size(); ++k)
            if (e->steps[k].kind == PathStep::Kind::Index && n < 4) {
                w.indexes[n++] = next < 3 ? static_cast<int64_t>(words[next]) : 0;
                ++next;
            }
        // Everything that can fail is decided before the change.
        std::optional<Value> old = part_value(*target, *e, w.from, w.indexes);
        if (!old || !old->is_int()) return bail(ctx);
        if (!store_part(*target, *e, w.from, w.indexes, Value::of_int(static_cast<int64_t>(value)))) return bail(ctx);
        // With a mark open the log takes the old integer, and a give-up restores it. Without one
        // the write is final, so `effect` is set.
        if (t_undo.open > 0) {
            w.old = std::move(*old);
            t_undo.writes.push_back(std::move(w));
        } else {
            st.effect = true;
        }
        return 0;
    });
}

// Writes an integer inside the value at `root` itself, with no heap object between. That is why an
// access step is refused, and why the log remembers the address and not a key.
extern "C" uint64_t vexa_rt_object_elem_set_int(RtContext* ctx, uint64_t path, uint64_t root, uint64_t value,
                                                uint64_t i0, uint64_t i1, uint64_t i2) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const auto* e = reinterpret_cast<const PathEntry*>(path);
        auto* target = reinterpret_cast<Value*>(root);
        if (!e || !target || !st.exec) return bail(ctx);
        for (const PathStep& s : e->steps)
            if (s.kind == PathStep::Kind::Deref) return bail(ctx);
        const int64_t indexes[4] = {static_cast<int64_t>(i0), static_cast<int64_t>(i1), static_cast<int64_t>(i2), 0};
        std::optional<Value> old = part_value(*target, *e, 0, indexes);
        if (!old || !old->is_int()) return bail(ctx);
        if (!store_part(*target, *e, 0, indexes, Value::of_int(static_cast<int64_t>(value)))) return bail(ctx);
        // Inside a caller's mark the old value is kept for its give-up.
        if (t_undo.open > 0) {
            // The undo writes through this address, so the value at `root` has to stay where it is
            // until the mark is given back or kept.
            UndoWrite w;
            w.place = target;
            w.path = e;
            std::copy(std::begin(indexes), std::end(indexes), w.indexes);
            w.old = std::move(*old);
            t_undo.writes.push_back(std::move(w));
        } else {
            st.effect = true;
        }
        return 0;
    });
}

// Starts from a key in a register instead of a stored value. The walk begins at an access value,
// so unless the path is empty its first step has to be an access step; an index or field step does
// not fit there and bails out.
extern "C" uint64_t vexa_rt_key_path_int(RtContext* ctx, uint64_t path, uint64_t key, uint64_t i0, uint64_t i1,
                                         uint64_t i2, uint64_t i3) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const auto* e = reinterpret_cast<const PathEntry*>(path);
        if (!e || !st.exec || static_cast<int64_t>(key) < 0) return bail(ctx);
        const uint64_t words[] = {i0, i1, i2, i3};
        size_t next = 0;
        std::optional<Value> v = walk_steps(st, Value::access_of_key(key), *e, 0, e->steps.size(), words, 4, next);
        if (v && v->is_int()) return static_cast<uint64_t>(v->int_value());
        if (v && v->is_access()) return line_word(*v);
        return bail(ctx);
    });
}

// Fetches a byte array reached from a key and returns its length; the bytes and bounds wait in
// `RtState` for the calls that take them out.
extern "C" uint64_t vexa_rt_key_path_fetch(RtContext* ctx, uint64_t path, uint64_t key, uint64_t i0, uint64_t i1,
                                           uint64_t i2, uint64_t i3) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const auto* e = reinterpret_cast<const PathEntry*>(path);
        if (!e || !st.exec || static_cast<int64_t>(key) < 0) return bail(ctx);
        const uint64_t words[] = {i0, i1, i2, i3};
        size_t next = 0;
        std::optional<Value> v = walk_steps(st, Value::access_of_key(key), *e, 0, e->steps.size(), words, 4, next);
        if (!v || !v->is_array() || !v->array().elems.is_bytes()) return bail(ctx);
        fetch_bytes(st, v->array());
        return st.fetched.size();
    });
}

// Writes one word through a key. The key is wrapped as an access value so that `set_word_through`
// can treat it as the root of the path; a negative key is null and has nothing behind it.
extern "C" uint64_t vexa_rt_key_path_set(RtContext* ctx, uint64_t path, uint64_t key, uint64_t value, uint64_t i0,
                                         uint64_t i1, uint64_t i2) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const auto* e = reinterpret_cast<const PathEntry*>(path);
        if (!e || !st.exec || static_cast<int64_t>(key) < 0) return bail(ctx);
        const uint64_t words[] = {i0, i1, i2};
        return set_word_through(ctx, st, *e, Value::access_of_key(key), value, words, 3);
    });
}

// Like `vexa_rt_object_path_set_int`, but the part may also hold an access value, in which case a
// negative word stores null.
extern "C" uint64_t vexa_rt_object_path_set_word(RtContext* ctx, uint64_t path, uint64_t root, uint64_t value,
                                                 uint64_t i0, uint64_t i1, uint64_t i2) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const auto* e = reinterpret_cast<const PathEntry*>(path);
        const auto* from = reinterpret_cast<const Value*>(root);
        if (!e || !from || !st.exec) return bail(ctx);
        const uint64_t words[] = {i0, i1, i2};
        return set_word_through(ctx, st, *e, *from, value, words, 3);
    });
}

// Allocates a heap object from the value at `value` and returns its key. Under a mark the new
// object is logged as `made`, so that a give-up frees it and the repeated call does not leave a
// second object behind.
extern "C" uint64_t vexa_rt_heap_new(RtContext* ctx, uint64_t value, uint64_t, uint64_t, uint64_t, uint64_t,
                                     uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const auto* v = reinterpret_cast<const Value*>(value);
        if (!v || !st.exec) return bail(ctx);
        Interp& interp = st.exec->interp;
        const std::optional<uint64_t> key = access_value_of(interp, alloc_access_object(interp, *v)).access_key();
        if (!key) return bail(ctx);
        if (t_undo.open > 0) {
            UndoWrite w;
            w.key = *key;
            w.made = true;
            t_undo.writes.push_back(std::move(w));
        } else {
            st.effect = true;
        }
        return *key;
    });
}

extern "C" uint64_t vexa_rt_undo_mark(RtContext*, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    // The word records the state before this mark. With one mark open and three writes logged it
    // is 0x8000000100000003, and the count of open marks then goes to 2. Bit 63 sets a mark apart
    // from a word of 0, which stands for no mark.
    const uint64_t mark = kMarkBit | uint64_t{t_undo.open} << 32 | t_undo.writes.size();
    ++t_undo.open;
    return mark;
}

// Gives up the work since `mark`: changes are undone until the log is as long as it was when the
// mark was taken. Writes made before it, by an outer method, are left in place.
extern "C" uint64_t vexa_rt_undo_back(RtContext* ctx, uint64_t mark, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    if (!(mark & kMarkBit)) return 0;
    const size_t keep = static_cast<uint32_t>(mark);
    Interp& interp = static_cast<RtState*>(ctx->state)->exec->interp;
    // Newest first, since one place may be written twice. If an element went from 1 to 2 to 3, the
    // log holds 1 and then 2; going backwards restores 2 and then 1, while the other order would
    // end at 2.
    while (t_undo.writes.size() > keep) {
        UndoWrite& w = t_undo.writes.back();
        // The object was never really freed, so there is nothing to restore. Dropping the entry
        // and its count makes the key readable again.
        if (w.freed) {
            --t_undo.frees;
            t_undo.writes.pop_back();
            continue;
        }
        // Writes into this object were logged after its allocation and have already been undone,
        // so it can be freed now without a later step looking for it.
        if (w.made) {
            Value access = Value::access_of_key(w.key);
            (void)deallocate_access(interp, access);
            t_undo.writes.pop_back();
            continue;
        }
        // The object was written a moment ago by this thread: the old value goes back as it came.
        if (Value* target = w.place ? w.place : access_object_slot(interp, w.key))
            (void)store_part(*target, *w.path, w.from, w.indexes, std::move(w.old));
        t_undo.writes.pop_back();
    }
    // Masks bit 63 away and takes the count from before the mark. This also closes inner marks
    // that were left open when the method gave up: for 0x8000000100000003 the count is 1 again.
    t_undo.open = static_cast<uint32_t>(mark >> 32) & 0x7FFFFFFFu;
    return 0;
}

// Ends a mark with its changes in force. An inner mark only lowers the count: its writes stay in
// the log, because the outer method can still give up and must then be able to undo them too.
extern "C" uint64_t vexa_rt_undo_keep(RtContext* ctx, uint64_t mark, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    if (!(mark & kMarkBit)) return 0;
    t_undo.open = static_cast<uint32_t>(mark >> 32) & 0x7FFFFFFFu;
    if (t_undo.open == 0) {
        // Only now, with no mark left to give up, are the waiting deallocations carried out. Done
        // earlier, they could not be taken back, since the old object would be gone.
        if (t_undo.frees > 0) {
            Interp& interp = static_cast<RtState*>(ctx->state)->exec->interp;
            for (const UndoWrite& w : t_undo.writes)
                if (w.freed) {
                    Value access = Value::access_of_key(w.key);
                    (void)deallocate_access(interp, access);
                }
            // Set to 0 after the loop and together with the clearing of `writes`, so that count
            // and log agree again.
            t_undo.frees = 0;
        }
        t_undo.writes.clear();
    }
    return 0;
}

// DEALLOCATE for a key. Null does nothing, as VHDL has it. A key whose object is gone, or is
// already waiting to be freed, bails out and is left to the interpreter.
extern "C" uint64_t vexa_rt_heap_free(RtContext* ctx, uint64_t key, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        if (static_cast<int64_t>(key) < 0) return 0;
        if (!st.exec || !access_object_slot(st.exec->interp, key) || free_pending(key)) return bail(ctx);
        // With no mark open nothing can call for the object again, so it is freed at once.
        if (t_undo.open == 0) {
            Value access = Value::access_of_key(key);
            if (!deallocate_access(st.exec->interp, access)) return bail(ctx);
            st.effect = true;
            return 0;
        }
        // Under a mark the object stays in the heap and is only logged. From here on
        // `free_pending` makes reads and writes through its key fail as if it had been freed.
        UndoWrite w;
        w.key = key;
        w.freed = true;
        t_undo.writes.push_back(std::move(w));
        ++t_undo.frees;
        return 0;
    });
}

// Fetches the byte array an entry names and returns its length. A length of 0 is a valid empty
// array; a part that is not an array of bytes bails out.
extern "C" uint64_t vexa_rt_path_fetch(RtContext* ctx, uint64_t entry, uint64_t, uint64_t i0, uint64_t i1,
                                       uint64_t i2, uint64_t i3) noexcept {
    return with_entry(ctx, entry, [&](RtState& st, const PathEntry& e) -> uint64_t {
        const uint64_t words[] = {i0, i1, i2, i3};
        std::optional<Value> v = resolve(st, e, words, 4);
        if (!v || !v->is_array() || !v->array().elems.is_bytes()) return bail(ctx);
        fetch_bytes(st, v->array());
        return st.fetched.size();
    });
}

// Writes the record an entry names as a flat image at `dst`, which must have room for the `size`
// bytes of the entry's layout. Only three index words fit, as one word is taken by the address.
extern "C" uint64_t vexa_rt_path_rec(RtContext* ctx, uint64_t entry, uint64_t, uint64_t dst, uint64_t i0,
                                     uint64_t i1, uint64_t i2) noexcept {
    return with_entry(ctx, entry, [&](RtState& st, const PathEntry& e) -> uint64_t {
        if (!e.layout) return bail(ctx);
        const uint64_t words[] = {i0, i1, i2};
        std::optional<Value> v = resolve(st, e, words, 3);
        // Into a copy (kept for the thread: no allocation per read): a record that does not fit
        // leaves the destination as it was.
        thread_local std::vector<uint8_t> image;
        // The buffer keeps its capacity between calls and may still hold bytes of an earlier
        // record. They are never seen: it is copied out only after `write_flat_record` has
        // succeeded.
        image.resize(e.layout->size);
        if (!v || !write_flat_record(*e.layout, *v, image.data(), image.size())) return bail(ctx);
        if (!image.empty()) std::memcpy(reinterpret_cast<uint8_t*>(dst), image.data(), image.size());
        return 0;
    });
}

// Stores one word into a scalar. The entry's type decides how the word is read, the counterpart of
// `vexa_rt_path_int`, which turns the same kinds into words.
extern "C" uint64_t vexa_rt_path_set_int(RtContext* ctx, uint64_t entry, uint64_t, uint64_t value, uint64_t i0,
                                         uint64_t i1, uint64_t i2) noexcept {
    return with_entry(ctx, entry, [&](RtState& st, const PathEntry& e) -> uint64_t {
        const uint64_t words[] = {i0, i1, i2};
        // An access place takes the LINE word convention: negative is null.
        Value v = Value::of_int(static_cast<int64_t>(value));
        if (e.type.valid() && st.exec->interp.db &&
            sema::base_kind(*st.exec->interp.db, e.type) == sema::TypeKind::Access)
            v = static_cast<int64_t>(value) < 0 ? Value::access(std::nullopt) : Value::access_of_key(value);
        // A REAL place takes the word as binary64 bits.
        if (e.type.valid() && st.exec->interp.db && is_real_class(*st.exec->interp.db, e.type))
            v = Value::of_real(std::bit_cast<double>(value));
        // Tried first because it makes no copies. A false return has changed nothing, so
        // `assign_path_value` can start afresh, follow access steps or bail out.
        if (scalar_store_in_place(st, e, v, words, 3)) return 0;
        return assign_path_value(ctx, e, std::move(v), words, 3);
    });
}

// Stores a byte array. The entry number and the direction share one word because the others are
// taken: entry 5 with an ascending value comes as 11, and 11 >> 1 is 5 with bit 0 set. That leaves
// room for one index word.
extern "C" uint64_t vexa_rt_path_set8(RtContext* ctx, uint64_t entry_asc, uint64_t, uint64_t src, uint64_t left,
                                      uint64_t len, uint64_t i0) noexcept {
    return with_entry(ctx, entry_asc >> 1, [&](RtState&, const PathEntry& e) -> uint64_t {
        const uint64_t words[] = {i0};
        Value v = byte_string(src, len, static_cast<int64_t>(left), (entry_asc & 1) ? Dir::To : Dir::Downto);
        return assign_fitted(ctx, e, std::move(v), words, 1);
    });
}

extern "C" uint64_t vexa_rt_path_set_rec(RtContext* ctx, uint64_t entry, uint64_t, uint64_t src, uint64_t i0,
                                         uint64_t i1, uint64_t i2) noexcept {
    return with_entry(ctx, entry, [&](RtState& st, const PathEntry& e) -> uint64_t {
        if (!e.layout) return bail(ctx);
        // A record of the layout's shape takes the image in place.
        if (Value* r = stored_record(st, e); r && flat_record_shaped(*e.layout, *r)) {
            st.effect = true;
            read_flat_record_into(*e.layout, reinterpret_cast<const uint8_t*>(src), *r);
            return 0;
        }
        const uint64_t words[] = {i0, i1, i2};
        // Otherwise a new record is built from the image and takes the full way, with fitting and
        // checks. `src` must hold `size` bytes of the layout in both cases.
        Value v = read_flat_record(*e.layout, reinterpret_cast<const uint8_t*>(src), e.layout->size);
        return assign_fitted(ctx, e, std::move(v), words, 3);
    });
}

// Assigns the value of a frame slot, for kinds that do not travel as words or images. It is fitted
// to the subtype `ty` that compiled code names, not to the entry's own type.
extern "C" uint64_t vexa_rt_path_set_val(RtContext* ctx, uint64_t entry, uint64_t slot, uint64_t ty, uint64_t i0,
                                         uint64_t i1, uint64_t i2) noexcept {
    return with_entry(ctx, entry, [&](RtState& st, const PathEntry& e) -> uint64_t {
        const auto& slots = st.frame->scope->slots;
        // A slot holding a reference has no value of its own to copy. `ty` is checked before it is
        // narrowed to 32 bits, as a larger word would otherwise name some other type.
        if (slot >= slots.size() || !slots[slot] || slots[slot]->is_by_ref() || ty == 0 || ty > UINT32_MAX)
            return bail(ctx);
        EvalResult v = fit_to_subtype(*st.exec, *slots[slot], sema::TypeId{static_cast<uint32_t>(ty)}, *st.frame);
        if (!v) return bail(ctx);
        const uint64_t words[] = {i0, i1, i2};
        return assign_path_value(ctx, e, std::move(*v), words, 3);
    });
}

// Gives the length of the array a LINE points to. A null LINE bails out instead of giving 0, so
// the two are never mixed up.
extern "C" uint64_t vexa_rt_line_len(RtContext* ctx, uint64_t line, uint64_t, uint64_t, uint64_t, uint64_t,
                                     uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const Value* a = line_array(st, line);
        return a ? a->array().length() : bail(ctx);
    });
}

// Fetches the text of a LINE and returns its length; an empty line gives 0, and a null one bails
// out.
extern "C" uint64_t vexa_rt_line_fetch(RtContext* ctx, uint64_t line, uint64_t, uint64_t, uint64_t, uint64_t,
                                       uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const Value* a = line_array(st, line);
        if (!a || !a->array().elems.is_bytes()) return bail(ctx);
        fetch_bytes(st, a->array());
        return st.fetched.size();
    });
}

// Packs the bounds of the last fetch into one word, the left bound doubled plus 1 when ascending:
// 1 to n gives 3, and 7 downto 0 gives 14. An arithmetic shift right by one gets the left bound
// back, also for negative bounds.
extern "C" uint64_t vexa_rt_line_bounds(RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                                        uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        return static_cast<uint64_t>(st.fetched_left) * 2 + (st.fetched_ascending ? 1 : 0);
    });
}

// Leaves the bounds of an array result for the caller. Mode 1 takes those of the last fetch, mode
// 2 marks that there are none, and any other mode takes `left` and `asc` as given.
extern "C" uint64_t vexa_rt_result_bounds(RtContext* ctx, uint64_t left, uint64_t asc, uint64_t mode, uint64_t,
                                          uint64_t, uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        st.result_bounds = mode != 2;
        st.result_left = mode == 1 ? st.fetched_left : static_cast<int64_t>(left);
        st.result_ascending = mode == 1 ? st.fetched_ascending : asc == 1;
        return 0;
    });
}

// The caller's side of `vexa_rt_result_bounds`. Mode 0 clears the mark, so that bounds from an
// earlier call are not taken for new ones; mode 1 gives the left bound or bails out when none were
// left; any other mode gives the direction. The direction is not checked against the mark, so mode
// 1 has to come first.
extern "C" uint64_t vexa_rt_result_bounds_take(RtContext* ctx, uint64_t mode, uint64_t, uint64_t, uint64_t,
                                               uint64_t, uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        if (mode == 0) {
            st.result_bounds = false;
            return 0;
        }
        if (mode == 1) return st.result_bounds ? static_cast<uint64_t>(st.result_left) : bail(ctx);
        return st.result_ascending ? 1 : 0;
    });
}

// Gives the address of a protected object's values, which compiled code can then use directly. It
// does so only when capacity and size equal what the caller expects, because an address computed
// for another table size would not fit. The address holds as long as the table is not reallocated.
extern "C" uint64_t vexa_rt_object_base(RtContext* ctx, uint64_t scope, uint64_t capacity, uint64_t size, uint64_t,
                                        uint64_t, uint64_t) noexcept {
    return guarded(ctx, [&](RtState&) -> uint64_t {
        const auto* object = reinterpret_cast<const DeclScope*>(scope);
        if (!object || !object->protected_type || object->values.capacity() != capacity ||
            object->values.size() != size)
            return bail(ctx);
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object->values.value_base()));
    });
}

// Copies the last fetched bytes to `dst`. No length is passed, so `dst` must have room for the
// length which that fetch returned, and no other fetch may come between.
extern "C" uint64_t vexa_rt_image_copy(RtContext* ctx, uint64_t dst, uint64_t, uint64_t, uint64_t, uint64_t,
                                       uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        if (!st.fetched.empty()) std::memcpy(reinterpret_cast<uint8_t*>(dst), st.fetched.data(), st.fetched.size());
        return 0;
    });
}

// Makes a new LINE from bytes and returns its key. The bytes are copied into the heap object, so
// `src` may be reused afterwards.
extern "C" uint64_t vexa_rt_line_new(RtContext* ctx, uint64_t src, uint64_t len, uint64_t left, uint64_t asc,
                                     uint64_t, uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        Value v = byte_string(src, len, static_cast<int64_t>(left), asc == 1 ? Dir::To : Dir::Downto);
        st.effect = true;
        return line_word(new_access_value(st.exec->interp, std::move(v)));
    });
}

// Appends text to a LINE as WRITE does and returns the word of the LINE afterwards. The caller
// must store that word, because a null LINE is given an object by the write.
extern "C" uint64_t vexa_rt_line_write(RtContext* ctx, uint64_t line, uint64_t src, uint64_t len,
                                       uint64_t justified, uint64_t width, uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        const bool null = static_cast<int64_t>(line) < 0;
        if (!null && !line_array(st, line)) return bail(ctx);
        Value l = null ? Value::access(std::nullopt) : Value::access_of_key(line);
        // A length or width below zero counts as 0. `codes` only points at the bytes at `src`,
        // which must therefore stay as they are until the call is over.
        const auto n = static_cast<int64_t>(len) > 0 ? len : 0;
        const std::string_view codes(reinterpret_cast<const char*>(src), n);
        st.effect = true;
        write_line_text(st.exec->interp, l, codes, static_cast<int64_t>(justified),
                        std::max<int64_t>(0, static_cast<int64_t>(width)));
        return line_word(l);
    });
}

// Frees the object of a LINE and returns the null word, which the caller stores in the variable.
// Freeing a null LINE changes nothing and returns null as well.
extern "C" uint64_t vexa_rt_line_free(RtContext* ctx, uint64_t line, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        if (static_cast<int64_t>(line) < 0) return static_cast<uint64_t>(kNullLine);
        // A LINE whose object is gone is the interpreter's to report.
        if (!access_object_slot(st.exec->interp, line)) return bail(ctx);
        Value l = Value::access_of_key(line);
        st.effect = true;
        (void)deallocate_access(st.exec->interp, l);  // live, as looked at above
        return static_cast<uint64_t>(kNullLine);
    });
}

// Runs WRITELINE, or TEE when `tee` is 1, on the file an entry names. Only the root of the entry
// is read, as the file object itself is wanted.
extern "C" uint64_t vexa_rt_write_line(RtContext* ctx, uint64_t file, uint64_t line, uint64_t tee, uint64_t,
                                       uint64_t, uint64_t) noexcept {
    return with_entry(ctx, file, [&](RtState& st, const PathEntry& e) -> uint64_t {
        std::optional<Value> f = root_value(st, e);
        FileEntry* fe = f && f->is_int() ? file_entry(st.exec->interp, *f) : nullptr;
        // Only writes that cannot fail but for the system's own error; the interpreter reports
        // the rest.
        const bool writable = fe && (fe->state == FileState::Writing || fe->state == FileState::StandardOutput ||
                                     (fe->state == FileState::Loaded && fe->open_kind != FileOpenKind::ReadMode));
        // A null LINE is let through, since writing it gives an empty line. A LINE with a key must
        // still have its array, or the call bails out before `effect` is set.
        const bool null = static_cast<int64_t>(line) < 0;
        if (!writable || (!null && !line_array(st, line))) return bail(ctx);
        std::array<Value, 2> args{*f, null ? Value::access(std::nullopt) : Value::access_of_key(line)};
        st.effect = true;
        std::optional<EvalResult> r = call_file_operation(*st.exec, DeclId{}, tee == 1 ? "tee" : "writeline", args, {},
                                                          *st.frame);
        if (r && !*r) {
            st.failed = true;
            st.error = std::move(r->error());
            const uint32_t pos = ctx->position & 0x7FFFFFFFu;
            if (pos > 0) st.frame->pc = pos - 1;
            return bail(ctx);
        }
        // The call works on `args[1]` and may change it, so the word returned is that of the LINE
        // after the write, for the caller to store.
        return line_word(args[1]);
    });
}

// Does the same for a file known by its declaration and not by an entry of the running unit, with
// the same rules for which files and LINEs are taken.
extern "C" uint64_t vexa_rt_write_line_decl(RtContext* ctx, uint64_t decl, uint64_t line, uint64_t tee, uint64_t,
                                            uint64_t, uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        // `global_value` needs a frame to work in, and this function can be reached when there is
        // none.
        if (!st.frame) return bail(ctx);
        EvalResult f = global_value(*st.exec, DeclId{static_cast<uint32_t>(decl)}, *st.frame);
        FileEntry* fe = f && f->is_int() ? file_entry(st.exec->interp, *f) : nullptr;
        const bool writable = fe && (fe->state == FileState::Writing || fe->state == FileState::StandardOutput ||
                                     (fe->state == FileState::Loaded && fe->open_kind != FileOpenKind::ReadMode));
        const bool null = static_cast<int64_t>(line) < 0;
        if (!writable || (!null && !line_array(st, line))) return bail(ctx);
        std::array<Value, 2> args{*f, null ? Value::access(std::nullopt) : Value::access_of_key(line)};
        st.effect = true;
        std::optional<EvalResult> r = call_file_operation(*st.exec, DeclId{}, tee == 1 ? "tee" : "writeline", args, {},
                                                          *st.frame);
        // The frame is a caller's: the failure goes with the call, the LINE as it was.
        if (r && !*r) {
            st.failed = true;
            st.error = std::move(r->error());
            return bail(ctx);
        }
        return line_word(args[1]);
    });
}

// Sends a REPORT message built from bytes. `position` is the statement's position plus one, so 0
// means no position and the report goes out without a location.
extern "C" uint64_t vexa_rt_report_bytes(RtContext* ctx, uint64_t src, uint64_t len, uint64_t severity,
                                         uint64_t position, uint64_t, uint64_t) noexcept {
    return guarded(ctx, [&](RtState& st) -> uint64_t {
        std::string message = value_bytes(byte_string(src, len, 1, Dir::To));
        std::string where;
        if (position > 0 && st.frame && st.frame->code)
            where = location_text(st.exec->interp, *st.frame->code, static_cast<uint32_t>(position - 1));
        const auto s = static_cast<int64_t>(severity);
        // Brings the word into 0 to 3, the range of VHDL's four severity levels: -1 becomes 0 and
        // 7 becomes 3, so the cast always gets one of the four.
        const auto level = static_cast<kernel::Severity>(s <= 0 ? 0 : s >= 3 ? 3 : s);
        st.effect = true;
        emit_report(*st.exec, level, std::move(message), std::move(where));
        return 0;
    });
}
