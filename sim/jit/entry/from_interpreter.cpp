#include "sim/jit/tier/function_tier.h"

namespace vexa::sim {

namespace {

// One entry into compiled function code: its context and state, reused by the entries of this
// thread that do not nest (nested ones take the states kept for them).
struct FunctionEntry {
    RtState state;
    RtContext rc;
    bool busy = false;
};
thread_local FunctionEntry t_entry;
thread_local std::vector<std::unique_ptr<FunctionEntry>> t_nested_entries;

// The depth compiled code may nest calls to from here: the interpreter's limit and the stack
// this thread has left.
uint64_t compiled_depth() {
    const uint64_t room = platform::stack_space_left();
    const uint64_t by_stack = room > kCallStackReserve ? (room - kCallStackReserve) / kCompiledFrameBytes : 0;
    const uint64_t by_depth = kMaxCallDepth > call_depth() ? kMaxCallDepth - call_depth() : 0;
    return std::min(by_stack, by_depth);
}

// A grid's entry words (`kGridEntry`): its elements copied into the arena, rows one after another,
// and four words per dimension. False when the value is not of the kind or the arena is full.
bool marshal_grid(const Value& v, uint8_t kind, std::array<uint64_t, 64>& args, size_t i, size_t& words) {
    const bool real = kind & kGridReal, matrix = kind & kGridMatrix;
    if (!v.is_array() || words + (matrix ? 8 : 4) > args.size()) return false;
    const Array& a = v.array();
    const uint64_t rows = a.length();
    std::optional<Value> first = matrix && rows ? std::optional<Value>(array_get(a, 0)) : std::nullopt;
    if (matrix && (!first || !first->is_array())) return false;
    const uint64_t cols = matrix ? first->array().length() : 1;
    jit::ByteArena* arena = thread_byte_arena();
    if (!arena || rows * cols > UINT32_MAX) return false;
    auto* at = reinterpret_cast<uint64_t*>(arena_alloc(*arena, std::max<uint64_t>(rows * cols, 1) * 8));
    if (!at) return false;
    // Elements of one row into `to`.
    auto put = [&](const Array& r, uint64_t* to) {
        if (r.length() != cols && matrix) return false;
        for (uint64_t k = 0; k < r.length(); ++k) {
            if (r.elems.is_bytes()) {
                to[k] = r.elems.bytes[k];
            } else if (r.elems.is_words()) {
                to[k] = static_cast<uint64_t>(r.elems.words[k]);
            } else if (const Value& e = r.elems.vals[k]; real && e.is_real()) {
                to[k] = std::bit_cast<uint64_t>(e.real_value());
            } else if (!real && e.is_int()) {
                to[k] = static_cast<uint64_t>(e.int_value());
            } else {
                return false;
            }
        }
        return !real || r.elems.is_vals() || r.length() == 0;
    };
    if (matrix) {
        for (uint64_t r = 0; r < rows; ++r) {
            const Value row = r == 0 ? *first : array_get(a, r);
            if (!row.is_array() || !put(row.array(), at + r * cols)) return false;
        }
    } else if (!put(a, at)) {
        return false;
    }
    args[i] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at));
    auto dim = [&](const Array& d) {
        args[words] = static_cast<uint64_t>(d.left);
        args[words + 1] = static_cast<uint64_t>(d.right());
        args[words + 2] = d.dir == Dir::To ? 1 : 0;
        args[words + 3] = d.length();
        words += 4;
    };
    dim(a);
    if (matrix) dim(first->array());
    return true;
}

// `v` (a grid's value at entry) with the elements its code left at `at`.
Value grid_value(Value v, uint8_t kind, const uint64_t* at) {
    const bool real = kind & kGridReal, matrix = kind & kGridMatrix;
    auto element = [&](uint64_t w) {
        return real ? Value::of_real(std::bit_cast<double>(w)) : Value::of_int(static_cast<int64_t>(w));
    };
    Array& a = array_make_mut(v);
    if (!matrix) {
        for (uint64_t k = 0; k < a.length(); ++k) array_set(a, k, element(at[k]));
        return v;
    }
    for (uint64_t r = 0; r < a.length(); ++r) {
        Value row = array_get(a, r);
        Array& cells = array_make_mut(row);
        const uint64_t cols = cells.length();
        for (uint64_t k = 0; k < cols; ++k) array_set(cells, k, element(at[r * cols + k]));
        array_set(a, r, std::move(row));
    }
    return v;
}

// A word array's or a record's entry words (`EntryParams`): an array of 8-byte words by the
// address of its own elements, another integer array copied into the byte arena, a record's flat
// image written there. False when the value does not fit (the arena full, a record's array field
// of another length than the layout's).
bool marshal_parameter(const Value& v, uint8_t kind, const FlatLayout* layout, std::array<uint64_t, 64>& args,
                       size_t i, size_t& words) {
    if (kind == kLineEntry) {
        if (!v.is_access()) return false;
        const std::optional<uint64_t> key = v.access_key();
        args[i] = key ? *key : static_cast<uint64_t>(kNullLine);
        return true;
    }
    jit::ByteArena* arena = thread_byte_arena();
    if (kind == 3) {
        if (!layout || !v.is_record() || !arena) return false;
        uint8_t* at = arena_alloc(*arena, layout->size);
        if (!at || !write_flat_record(*layout, v, at, layout->size)) return false;
        args[i] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at));
        return true;
    }
    if (grid_entry(kind)) return marshal_grid(v, kind, args, i, words);
    if (kind != 5 || !v.is_array() || words + 4 > args.size()) return false;
    const Array& a = v.array();
    const uint64_t n = a.length();
    const int64_t* elements = nullptr;
    if (a.elems.is_words()) {
        elements = a.elems.words.data();
    } else {
        if (!arena || n > UINT32_MAX) return false;
        auto* at = reinterpret_cast<int64_t*>(arena_alloc(*arena, std::max<uint64_t>(n, 1) * 8));
        if (!at) return false;
        for (uint64_t k = 0; k < n; ++k) {
            if (a.elems.is_bytes()) {
                at[k] = a.elems.bytes[k];
            } else if (a.elems.vals[k].is_int()) {
                at[k] = a.elems.vals[k].int_value();
            } else {
                return false;
            }
        }
        elements = at;
    }
    // A null array's address is 8: nothing reads it.
    args[i] = n == 0 ? 8 : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(elements));
    args[words] = static_cast<uint64_t>(a.left);
    args[words + 1] = static_cast<uint64_t>(a.right());
    args[words + 2] = a.dir == Dir::To ? 1 : 0;
    args[words + 3] = n;
    words += 4;
    return true;
}

// The area of a composite result in the byte arena, its address the next argument word; null
// when the arena or the words are full.
uint8_t* composite_area(const CompositeResult& r, std::array<uint64_t, 64>& args, size_t& words) {
    jit::ByteArena* arena = thread_byte_arena();
    uint8_t* at = arena && words < args.size() ? arena_alloc(*arena, std::max<uint64_t>(r.size, 8)) : nullptr;
    if (at) args[words++] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at));
    return at;
}

// The value a composite result's code wrote at `at`.
Value composite_value(const CompositeResult& r, const uint8_t* at) {
    if (r.layout) return read_flat_record(*r.layout, at, r.size);
    int64_t left = 0, asc = 0;
    std::memcpy(&left, at, 8);
    std::memcpy(&asc, at + 8, 8);
    int64_t* data = nullptr;
    Value v = new_word_array(r.length, left, asc ? Dir::To : Dir::Downto, data);
    if (r.length) std::memcpy(data, at + 16, uint64_t(r.length) * 8);
    return v;
}

// The byte arena's cursor as an entry found it, put back when the entry returns.
struct ArenaMark {
    jit::ByteArena* arena = nullptr;
    uint8_t* cur = nullptr;
    explicit ArenaMark(bool used) {
        if (used && (arena = thread_byte_arena())) cur = arena->cur;
    }
    ~ArenaMark() {
        if (arena) arena->cur = cur;
    }
};

// The entry words of a body's first `params` parameters from its frame's slots: a scalar's
// integer, or a byte array's address with its four words (left, right, ascending flag, length)
// from `args[words]` on. False for a parameter of another kind.
bool parameter_words(ExecCtx& ctx, std::vector<std::optional<Value>>& slots, size_t params,
                     std::array<uint64_t, 64>& args, size_t& words, const EntryParams* entry = nullptr) {
    for (size_t i = 0; i < params; ++i) {
        std::optional<Value>& v = slots[i];
        if (entry && entry->kinds[i] != 0) {
            if (!v) return false;
            // A variable given to a constant by reference: its value as the call found it.
            if (v->is_by_ref()) {
                EvalResult r = read_through_ref(ctx, *v);
                if (!r || !marshal_parameter(*r, entry->kinds[i], entry->layouts[i].get(), args, i, words)) return false;
                continue;
            }
            if (!marshal_parameter(*v, entry->kinds[i], entry->layouts[i].get(), args, i, words)) return false;
            continue;
        }
        if (v && v->is_int()) {
            args[i] = static_cast<uint64_t>(v->int_value());
            continue;
        }
        if (v && v->is_real()) {
            args[i] = std::bit_cast<uint64_t>(v->real_value());
            continue;
        }
        // An array passed by reference: the constant takes its value (nothing else writes it
        // during the call).
        if (v && v->is_by_ref()) {
            EvalResult r = read_through_ref(ctx, *v);
            if (!r || !r->is_array()) return false;
            v = std::move(*r);
        }
        if (words + 4 > args.size() || !v ||
            (!byte_array_value(*v) && (!byte_elements(*slots[i]) || !byte_array_value(*v))))
            return false;
        const Array& a = v->array();
        // A null array's address is 1, as the byte translation gives null constants.
        args[i] = a.length() == 0 ? 1 : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a.elems.bytes.data()));
        args[words] = static_cast<uint64_t>(a.left);
        args[words + 1] = static_cast<uint64_t>(a.right());
        args[words + 2] = a.dir == Dir::To ? 1 : 0;
        args[words + 3] = a.length();
        words += 4;
    }
    return true;
}

// The words a method's code takes for its object, from `args[words]` on: five per byte-array
// field it reads (address, left and right bounds, ascending flag, length), then the start of the
// object's table of variables, laid out as the one the code was translated for. False when the
// table differs or a field has another length.
bool object_words(Interp& interp, const FunctionUnitState& u, const DeclScope* object,
                  std::array<uint64_t, 64>& args, size_t& words) {
    if (!object || !object->protected_type || object->values.capacity() != u.object_capacity ||
        object->values.size() != u.object_size ||
        words + 5 * u.object_arrays.size() + u.object_records.size() + 1 > args.size())
        return false;
    const char* base = reinterpret_cast<const char*>(object->values.value_base());
    for (const ArrayField& f : u.object_arrays) {
        const auto* v = reinterpret_cast<const Value*>(base + f.offset);
        if (!byte_array_value(*v) || v->array().length() != f.length) return false;
        // Bytes the code writes back at its return belong to the object alone.
        if (f.written) array_make_mut(*const_cast<Value*>(v));
        const Array& a = v->array();
        args[words] = a.length() == 0 ? 1 : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a.elems.bytes.data()));
        args[words + 1] = static_cast<uint64_t>(a.left);
        args[words + 2] = static_cast<uint64_t>(a.right());
        args[words + 3] = a.dir == Dir::To ? 1 : 0;
        args[words + 4] = a.length();
        words += 5;
    }
    const size_t first_record = words;
    for (const RecordField& f : u.object_records) {
        auto* v = const_cast<Value*>(reinterpret_cast<const Value*>(base + f.offset));
        if (f.field == kDesignated) {
            // Two variables designating the same object would each keep its word.
            Value* held = v->is_access() && v->access_id() ? access_object_slot(interp, *v->access_key()) : nullptr;
            if (!held || !held->is_int()) return false;
            const auto at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(held->int_word()));
            const uint64_t* from = args.data() + first_record;
            const uint64_t* end = args.data() + words;
            if (std::find(from, end, at) != end) return false;
            args[words++] = at;
            continue;
        }
        if (!v->is_record() || f.field >= v->fields().size() || !v->fields()[f.field].is_int()) return false;
        // A record the code writes back into belongs to the object alone.
        const Value& field = f.written ? record_make_mut(*v)[f.field] : v->fields()[f.field];
        args[words++] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(field.int_word()));
    }
    args[words++] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(base));
    return true;
}

// The thread's entry state made ready for an entry on `callee`'s frame (`local` when an entry is
// running already); the caller clears `busy` when the code returns.
FunctionEntry& prepare_entry(FunctionEntry& e, ExecCtx& ctx, Frame& callee);
FunctionEntry& function_entry(ExecCtx& ctx, Frame& callee) {
    if (!t_entry.busy) [[likely]]
        return prepare_entry(t_entry, ctx, callee);
    for (const std::unique_ptr<FunctionEntry>& e : t_nested_entries)
        if (!e->busy) return prepare_entry(*e, ctx, callee);
    return prepare_entry(*t_nested_entries.emplace_back(std::make_unique<FunctionEntry>()), ctx, callee);
}

FunctionEntry& prepare_entry(FunctionEntry& e, ExecCtx& ctx, Frame& callee) {
    e.busy = true;
    RtState& st = e.state;
    st.exec = &ctx;
    st.process = nullptr;
    st.frame = &callee;
    st.calls = 0;
    st.fault_at = jit::jit_settings().fault;
    st.effect = false;
    st.stats = false;
    // The pooled state keeps no chain records of an earlier entry.
    st.chain_stack.clear();
    RtContext& rc = e.rc;
    rc.bail_out = 0;
    rc.state = &st;
    rc.exec = &ctx;
    rc.scope = &callee;
    rc.stop_request = reinterpret_cast<const uint8_t*>(&ctx.kernel.stop_requested);
    rc.now = ctx.kernel.now;
    // Locals and copies in the byte arena (the entry puts its cursor back).
    rc.arena = thread_byte_arena();
    return e;
}

}  // namespace


bool method_object_words(Interp& interp, const FunctionUnitState& u, const DeclScope* object,
                         std::array<uint64_t, 64>& args, size_t& words) {
    return object_words(interp, u, object, args, words);
}

namespace {

// The entry words of a direct-form function's call on `callee`'s frame: one per parameter
// (byte arrays and integer arrays add theirs after the depth word), then the object's; false
// when the frame's values do not fit the entry. `params` is the depth word's place.
bool function_entry_words(ExecCtx& ctx, Frame& callee, const FunctionUnitState& u, std::array<uint64_t, 64>& args,
                          size_t& params, size_t& words) {
    auto& slots = callee.scope->slots;
    const auto* sub = ctx.interp.db->decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
    params = sub ? sub->params.size() : 0;
    if (params + 1 > args.size() || params > slots.size()) return false;
    words = params + 1;
    if (!parameter_words(ctx, slots, params, args, words, u.entry.get())) return false;
    return !u.object || object_words(ctx.interp, u, callee.decl_scope.get(), args, words);
}

// How a direct-form function's entry from the interpreter ended; `state` is the entry's, for
// what the code left in it.
struct FunctionRun {
    RtState* state = nullptr;
    int32_t status = 0;
    bool filled = false;  // deoptimised: the frame stands where the interpreter goes on
    bool bailed = false;
};

// What a call whose direct form gave up after an effect fails with: the failure the code met,
// else that it stopped after the effect.
std::string lost_call_error(RtState& st) {
    if (st.failed && !st.error.empty()) return std::exchange(st.error, std::string());
    return std::string(kStoppedAfterEffect);
}

// Enters a direct-form function's code with `args` (the depth word set here), `result` taking its
// result words; a deoptimised call fills `callee`'s frame.
FunctionRun run_function_entry(ExecCtx& ctx, Frame& callee, const FunctionUnitState& u, std::array<uint64_t, 64>& args,
                               size_t params, uint64_t* result) {
    args[params] = compiled_depth();
    FunctionEntry& e = function_entry(ctx, callee);
    RtState& st = e.state;
    st.result_bounds = false;
    st.failed = false;
    DeoptTarget target{&callee, args[params], false};
    st.deopt = &target;
    using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
    const int32_t status = reinterpret_cast<Entry>(*u.slot)(&e.rc, args.data(), result, -1);
    e.busy = false;
    st.deopt = nullptr;
    if (st.fault) std::rethrow_exception(std::exchange(st.fault, nullptr));
    return {&st, status, target.filled, e.rc.bail_out != 0};
}

}  // namespace

// The interpreter's call of a function whose direct form returns a byte array
// (`JitUnits::bounded_results`): the code writes the bytes into an area of the arena (an open
// result: places them there and writes their address) and gives their bounds; the value is built
// from them. A return that gave no bounds (an open result another call passed on) has the call
// made again by the interpreter: open results show nothing before they return.
namespace {
CompiledCall run_byte_result_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u) {
    CompiledCall out;
    auto written = units.result_lengths.find(u.unit);
    const bool open = units.open_results.contains(u.unit);
    if (written == units.result_lengths.end() || (!open && written->second == kOpenOnlyLength)) return out;
    std::array<uint64_t, 64> args;
    size_t params = 0, words = 0;
    const ArenaMark arena(true);
    if (!function_entry_words(ctx, callee, u, args, params, words)) return out;
    jit::ByteArena* bytes = thread_byte_arena();
    const uint64_t area_len = open ? 8 : std::max<uint64_t>(written->second, 1);
    uint8_t* area = bytes && words < args.size() ? arena_alloc(*bytes, area_len) : nullptr;
    if (!area) return out;
    args[words++] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(area));
    uint64_t result[4] = {0, 0, 0, 0};
    const FunctionRun run = run_function_entry(ctx, callee, u, args, params, result);
    const RtState& st = *run.state;
    auto& [ran, back] = units.byte_entries[u.unit];
    if (run.filled || run.status != 0 || run.bailed || !st.result_bounds) {
        // Not the unit's own count: its code still serves compiled callers.
        if (++back > ran && ran + back >= kFunctionDropCalls) units.bounded_results.erase(u.unit);
        if (!run.filled && st.effect) {
            out.kind = CompiledCall::Kind::Error;
            out.error = lost_call_error(*run.state);
        }
        return out;
    }
    const uint8_t* from = area;
    uint64_t n = written->second;
    if (open) {
        uint64_t addr = 0;
        std::memcpy(&addr, area, sizeof addr);
        from = reinterpret_cast<const uint8_t*>(addr);
        n = result[0];
    }
    ++u.runs;
    ++ran;
    uint8_t* data = nullptr;
    Value v = new_byte_array(n, st.result_left, st.result_ascending ? Dir::To : Dir::Downto, data);
    if (n) std::memcpy(data, from, n);
    out.kind = CompiledCall::Kind::Done;
    out.composite = std::move(v);
    return out;
}
}  // namespace

CompiledCall run_compiled_function(ExecCtx& ctx, Frame& callee, uint64_t** work) {
    const JitSettings& s = jit::jit_settings();
    CompiledCall out;
    if (!s.enabled || !callee.code || !callee.code->subprogram || ctx.interp.trace_ops) return out;
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *ctx.interp.jit_units;
    FunctionUnitState& u = function_unit(units, callee.code.get(), callee.decl_scope.get());
    if (u.state == FunctionUnitState::State::Never) return out;
    // Code returning a byte array in the direct form serves compiled callers only (they give it
    // the place); the interpreter's calls enter its frame form. Looked up once per unit.
    if (u.byte_result < 0) {
        const auto* fn = ctx.interp.db ? ctx.interp.db->decls[*callee.code->subprogram].get_if<sema::SubprogramData>()
                                       : nullptr;
        u.byte_result = fn && fn->return_type && is_byte_value_type(*ctx.interp.db, *fn->return_type) ? 1 : 0;
    }
    const bool byte_result = u.byte_result > 0;
    if (u.real_result < 0) {
        const auto* fn = ctx.interp.db ? ctx.interp.db->decls[*callee.code->subprogram].get_if<sema::SubprogramData>()
                                       : nullptr;
        u.real_result = fn && fn->return_type && is_real_class(*ctx.interp.db, *fn->return_type) ? 1 : 0;
    }
    if (byte_result && u.array_direct) {
        enter_byte_frame(ctx, callee, units, u, true);
        return out;
    }
    if (!unit_ready(ctx, callee, units, u, true, work, byte_result)) return out;
    if (units.result_lengths.contains(u.unit)) {
        // A direct form whose returns give their bounds is entered; another takes the frame form.
        if (byte_result && !u.resumable && units.bounded_results.contains(u.unit))
            return run_byte_result_function(ctx, callee, units, u);
        if (byte_result) enter_byte_frame(ctx, callee, units, u, false);
        return out;
    }
    // The frame form runs on the interpreter's frame (`run_compiled_call`).
    if (u.resumable) {
        callee.jit_unit = &u;
        return out;
    }
    if (byte_result) return out;
    std::array<uint64_t, 64> args;
    size_t params = 0, words = 0;
    const ArenaMark arena(true);
    if (!function_entry_words(ctx, callee, u, args, params, words)) return out;
    // A record or integer-array result: written into an area of the arena, read back as a value.
    uint8_t* result_area = u.result ? composite_area(*u.result, args, words) : nullptr;
    if (u.result && !result_area) return out;
    uint64_t result[4] = {0, 0, 0, 0};
    const FunctionRun run = run_function_entry(ctx, callee, u, args, params, result);
    // Deoptimised: the interpreter goes on from the frame's operation. It does so from the start
    // when the code gave up.
    if (run.filled || run.status != 0 || run.bailed) {
        count_fallback(u);
        // A deoptimised call goes on from the frame its values filled; a give-up is repeated by
        // the interpreter from the start, which only code that changed nothing may leave to it.
        if (!run.filled && run.state->effect) {
            out.kind = CompiledCall::Kind::Error;
            out.error = lost_call_error(*run.state);
        }
        return out;
    }
    // A failure the code met without giving up (none does so now): the interpreter makes the call
    // and meets it where it lies, unless the code made an effect before it.
    if (run.state->failed) {
        count_fallback(u);
        if (run.state->effect) {
            out.kind = CompiledCall::Kind::Error;
            out.error = lost_call_error(*run.state);
        }
        return out;
    }
    ++u.runs;
    out.kind = CompiledCall::Kind::Done;
    out.value = static_cast<int64_t>(result[0]);
    out.real = u.real_result > 0;
    if (u.result) out.composite = composite_value(*u.result, result_area);
    return out;
}

// The words a resumable entry at the frame's operation starts from: the depth, then per
// descriptor a slot's integer (0 for a local not elaborated yet) or a loop state's word; false
// when a slot holds something else.
bool resume_words(const std::vector<uint64_t>& layout, const Frame& f, uint64_t depth, uint64_t* words) {
    words[0] = depth;
    for (size_t i = 0; i < layout.size(); ++i) {
        const uint64_t kind = layout[i] >> 32;
        const auto index = static_cast<uint32_t>(layout[i]);
        uint64_t& w = words[i + 1];
        if (kind == kDeoptSlot) {
            if (index >= f.scope->slots.size()) return false;
            const std::optional<Value>& v = f.scope->slots[index];
            if (v && !v->is_int()) return false;
            w = v ? static_cast<uint64_t>(v->int_value()) : 0;
        } else if (kind == kDeoptReal) {
            if (index >= f.scope->slots.size()) return false;
            const std::optional<Value>& v = f.scope->slots[index];
            if (v && !v->is_real()) return false;
            w = v ? std::bit_cast<uint64_t>(v->real_value()) : 0;
        } else if (kind == kResumeBytes) {
            w = 0;  // `frame_byte_words`
        } else {
            if (index >= f.loop_states.size()) return false;
            w = static_cast<uint64_t>(kind == kDeoptLoop ? f.loop_states[index].last : f.loop_states[index].step);
        }
    }
    return true;
}

// Whether parameter `i` is a REAL word of a resumable form's layout.
static bool real_layout_parameter(const std::vector<uint64_t>& layout, size_t i) {
    return std::find(layout.begin(), layout.end(), kDeoptReal << 32 | i) != layout.end();
}

// What an entry into a resumable form counts in the step budget, as a call does.
constexpr uint64_t kResumableEntryWork = 8;

namespace {

// The five words of byte-array slot `slot` of `f` as a frame form takes them (address, left
// bound, right bound, ascending flag, length): a parameter's bytes in place (`held` keeps a
// value read through a reference), a local's copied into the byte arena, since the code
// writes them in place. A local not declared yet has length 0. False when the slot holds no
// byte array or the arena is full.
bool frame_byte_words(ExecCtx& ctx, Frame& f, uint32_t slot, bool param, std::deque<Value>& held, uint64_t* out) {
    if (slot >= f.scope->slots.size()) return false;
    const std::optional<Value>& v = f.scope->slots[slot];
    if (!v) {
        if (param) return false;
        out[0] = 8;
        out[1] = out[2] = out[4] = 0;
        out[3] = 1;
        return true;
    }
    const Value* x = &*v;
    if (v->is_by_ref()) {
        EvalResult r = read_through_ref(ctx, *v);
        if (!r) return false;
        x = &held.emplace_back(std::move(*r));
    }
    if (!byte_valued_argument(*x)) return false;
    const Array& a = x->array();
    const uint64_t n = a.length();
    const bool packed = a.elems.is_bytes();
    const uint8_t* bytes = n == 0 || !packed ? nullptr : a.elems.bytes.data();
    if ((!param || !packed) && n != 0) {
        jit::ByteArena* arena = thread_byte_arena();
        uint8_t* at = arena ? arena_alloc(*arena, n) : nullptr;
        if (!at) return false;
        if (packed) std::memcpy(at, bytes, n);
        else
            for (uint64_t i = 0; i < n; ++i) at[i] = static_cast<uint8_t>(array_get(a, i).int_value());
        bytes = at;
    }
    out[0] = bytes ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bytes)) : 8;
    out[1] = static_cast<uint64_t>(a.left);
    out[2] = static_cast<uint64_t>(a.right());
    out[3] = a.dir == Dir::To ? 1 : 0;
    out[4] = n;
    return true;
}

// The byte-array words of a frame form's entry: at its start the parameters' (each address at
// its parameter's word, the other four from `params + 1` on, in parameter order), else the
// layout's (`kResumeBytes`, five in a row). False when a slot does not fit.
bool enter_byte_words(ExecCtx& ctx, Frame& f, const std::vector<uint64_t>& layout, size_t params, bool start,
                      std::deque<Value>& held, uint64_t* args) {
    size_t next = params + 1;
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] >> 32 != kResumeBytes) continue;
        const auto index = static_cast<uint32_t>(layout[i]);
        if (index >> kResumeBytesShift != 0) continue;
        const uint32_t slot = index & (kResumeBytesSlots - 1);
        const bool param = slot < params;
        if (start && !param) continue;
        uint64_t w[5];
        if (!frame_byte_words(ctx, f, slot, param, held, w)) return false;
        if (start) {
            args[slot] = w[0];
            for (int k = 1; k < 5; ++k) args[next++] = w[k];
        } else {
            if (i + 4 >= layout.size()) return false;
            for (int k = 0; k < 5; ++k) args[i + 1 + k] = w[k];
        }
    }
    return true;
}

// What one entry of a resumable unit on its callee's frame left.
struct ResumableRun {
    int32_t status = 0;
    bool filled = false;  // the frame stands at the operation the interpreter makes next
    bool waits = false;   // filled after a wait whose request is `wait`
    WaitRequest wait{};
    bool bailed = false;
    bool failed = false;
    std::string error;
    uint64_t result[kProcedureResultWords] = {};
    std::optional<Value> composite;  // a frame form's record result, read before the arena is put back
};

// Enters `u` on `callee`'s frame: at its start with the word parameters and the depth, else with
// the words the frame holds for its operation. None when the frame cannot be entered.
std::optional<ResumableRun> enter_resumable(ExecCtx& ctx, Frame& callee, FunctionUnitState& u,
                                            const sema::SubprogramData& sub) {
    const size_t params = sub.params.size();
    std::array<uint64_t, 64> args;  // only the words the entry reads are set
    if (u.resume_layout.size() + 1 > args.size() || params + 1 > args.size() || params > callee.scope->slots.size())
        return std::nullopt;
    const uint64_t depth = compiled_depth();
    if (depth == 0) return std::nullopt;
    const bool start = callee.pc == 0;
    // Copies of byte-array locals live in the arena until the entry returns.
    const ArenaMark bytes_mark(u.frame_bytes);
    std::deque<Value> held;  // its elements stay where they are
    if (start) {
        std::fill_n(args.begin(), params + 1, 0);
        for (size_t i = 0; i < params; ++i) {
            const std::optional<Value>& v = callee.scope->slots[i];
            if (v && v->is_real() && real_layout_parameter(u.resume_layout, i)) {
                args[i] = std::bit_cast<uint64_t>(v->real_value());
                continue;
            }
            if (!word_parameter(*ctx.interp.db, sub.params[i])) continue;
            if (!v || !v->is_int()) return std::nullopt;
            args[i] = static_cast<uint64_t>(v->int_value());
        }
        args[params] = depth;
        if (u.frame_bytes && !enter_byte_words(ctx, callee, u.resume_layout, params, true, held, args.data()))
            return std::nullopt;
    } else if (callee.words_kept && callee.kept_layout == &u.resume_layout &&
               callee.kept_words.size() == u.resume_layout.size() + 1) {
        // The words the frame kept at the wait it stands after. They stay kept until the code
        // fills the frame, keeps others or returns: a give-up before that leaves the interpreter
        // a frame filled from them.
        std::copy(callee.kept_words.begin(), callee.kept_words.end(), args.begin());
        args[0] = depth;
    } else {
        fill_kept_words(callee);
        if (!resume_words(u.resume_layout, callee, depth, args.data())) return std::nullopt;
        if (u.frame_bytes && !enter_byte_words(ctx, callee, u.resume_layout, params, false, held, args.data()))
            return std::nullopt;
    }
    FunctionEntry& e = function_entry(ctx, callee);
    RtState& st = e.state;
    RtContext& rc = e.rc;
    st.failed = false;
    st.waiting = false;
    st.unit = u.version ? u.version->paths.get() : u.frame_paths.get();
    ResumableRun run;
    DeoptTarget target{&callee, depth, false};
    target.layout = &u.resume_layout;
    st.deopt = &target;
    const ArenaMark arena_mark(true);
    using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
    run.status =
        reinterpret_cast<Entry>(*u.slot)(&rc, args.data(), run.result, start ? -1 : static_cast<int64_t>(callee.pc));
    e.busy = false;
    st.deopt = nullptr;
    st.unit = nullptr;
    if (st.fault) std::rethrow_exception(std::exchange(st.fault, nullptr));
    ctx.interp.step_work += kResumableEntryWork;
    run.filled = target.filled;
    run.waits = target.filled && st.waiting && !rc.bail_out;
    if (run.waits) run.wait = st.wait;
    run.bailed = rc.bail_out;
    run.failed = st.failed;
    if (run.failed) run.error = std::move(st.error);
    if (u.frame_result && run.status == 0 && !run.filled && !run.bailed && !run.failed && run.result[1] != 0)
        run.composite = composite_value(*u.frame_result, reinterpret_cast<const uint8_t*>(run.result[1]));
    if (u.frame_byte_returns && run.status == 0 && !run.filled && !run.bailed && !run.failed && run.result[1] != 0) {
        uint8_t* data = nullptr;
        run.composite = new_byte_array(run.result[0], static_cast<int64_t>(run.result[2]),
                                       run.result[3] ? Dir::To : Dir::Downto, data);
        if (run.result[0]) std::memcpy(data, reinterpret_cast<const uint8_t*>(run.result[1]), run.result[0]);
    }
    return run;
}

}  // namespace

namespace {

// The out and inout record parameters of a direct form's entry, one bit each.
uint64_t inout_records(const sema::Db& db, const sema::SubprogramData& sub, const EntryParams* entry) {
    uint64_t bits = 0;
    for (size_t i = 0; entry && i < sub.params.size() && i < entry->kinds.size() && i < 64; ++i) {
        const auto* o = db.decls[sub.params[i]].get_if<sema::ObjectData>();
        if (entry->kinds[i] == 3 && o && o->mode != sema::Mode::In) bits |= uint64_t{1} << i;
    }
    return bits;
}

// Whether references `a` and `b` may name parts of one variable: not when both name locals of
// distinct slots or frames, or objects of distinct declarations.
bool may_share_variable(const VarRef& a, const VarRef& b) {
    const auto* x = dynamic_cast<const FrozenVarRef*>(&a);
    const auto* y = dynamic_cast<const FrozenVarRef*>(&b);
    if (!x || !y || !x->name || !y->name) return true;
    const Lx& p = name_root(*x->name);
    const Lx& q = name_root(*y->name);
    const auto* l = p.get_if<lx::Local>();
    const auto* m = q.get_if<lx::Local>();
    if (l && m) return l->slot == m->slot && x->scope.get() == y->scope.get();
    auto decl = [](const Lx& e) -> std::optional<DeclId> {
        if (const auto* n = e.get_if<lx::Name>()) return n->decl;
        if (const auto* g = e.get_if<lx::Global>()) return g->decl;
        return std::nullopt;
    };
    const std::optional<DeclId> d = decl(p), f = decl(q);
    return !d || !f || *d == *f;
}

// Whether an array or record parameter the code writes in a copy (an inout variable the interpreter passes
// by reference) may share its variable with another parameter passed by reference: the
// interpreter's callee sees each write through the other, so the interpreter makes such calls.
bool written_copy_shared(const sema::Db& db, const sema::SubprogramData& sub,
                         const std::vector<std::optional<Value>>& slots, size_t params, const EntryParams* entry) {
    for (size_t i = 0; i < params; ++i) {
        const auto* o = db.decls[sub.params[i]].get_if<sema::ObjectData>();
        if (!o || o->mode == sema::Mode::In || !slots[i] || !slots[i]->is_by_ref() || word_parameter(db, sub.params[i]) ||
            is_real_class(db, o->type) || (entry && i < entry->kinds.size() && entry->kinds[i] == kLineEntry))
            continue;
        for (size_t j = 0; j < params; ++j)
            if (j != i && slots[j] && slots[j]->is_by_ref() && may_share_variable(slots[i]->var_ref(), slots[j]->var_ref()))
                return true;
    }
    return false;
}

// The out and inout grids a procedure's code wrote: their final elements through the reference
// the slot holds, or as the slot's value the call's copy-back writes to the actual.
void write_back_grids(ExecCtx& ctx, std::vector<std::optional<Value>>& slots, size_t params,
                      const EntryParams* entry, const std::array<uint64_t, 64>& args) {
    if (!entry) return;
    for (size_t i = 0; i < params && i < entry->kinds.size(); ++i) {
        const uint8_t kind = entry->kinds[i];
        if (!grid_entry(kind) || !(kind & kGridWritten) || !slots[i]) continue;
        const auto* at = reinterpret_cast<const uint64_t*>(static_cast<uintptr_t>(args[i]));
        if (slots[i]->is_by_ref()) {
            EvalResult old = read_var_ref(ctx, slots[i]->var_ref());
            VEXA_CHECK(old.has_value(), "internal error: an out array read back from its variable");
            auto w = assign_through_ref(ctx, frozen_ref(slots[i]->var_ref()), grid_value(std::move(*old), kind, at));
            VEXA_CHECK(w.has_value(), "internal error: an out array written back to its variable");
        } else {
            slots[i] = grid_value(std::move(*slots[i]), kind, at);
        }
    }
}

// A procedure's direct form entered on its frame at its start: the parameters' words (a byte
// array's as a function's), the final words of its out and inout parameters into their slots
// and pc at the final operation. False when the frame's values do not fit the entry or the code
// gave up (it changed nothing: the interpreter makes the call), with `lost` set when it gave up
// after an effect (the call cannot be made again) or failed with an error a runtime operation
// located (`failure` takes its text).
bool enter_direct_procedure(ExecCtx& ctx, Frame& callee, FunctionUnitState& u, const sema::SubprogramData& sub,
                            bool& lost, std::string* failure = nullptr) {
    std::array<uint64_t, 64> args;
    auto& slots = callee.scope->slots;
    const size_t params = sub.params.size();
    if (params + 1 > args.size() || params > slots.size()) return false;
    // Out and inout byte arrays are written in place: the code gets copies of their values (of
    // the variable a reference names too), which become theirs once it returned.
    const sema::Db& db = *ctx.interp.db;
    std::optional<std::vector<std::optional<Value>>> copies;
    uint64_t copied = 0;  // the parameters given copies, one bit each
    const EntryParams* entry = u.entry.get();
    if (written_copy_shared(db, sub, slots, params, entry)) return false;
    auto line = [&](size_t i) { return entry && i < entry->kinds.size() && entry->kinds[i] == kLineEntry; };
    for (size_t i = 0; i < params; ++i) {
        const auto* o = db.decls[sub.params[i]].get_if<sema::ObjectData>();
        if (!o || o->mode == sema::Mode::In || word_parameter(db, sub.params[i]) || line(i) ||
            is_real_class(db, o->type) || (entry && i < entry->kinds.size() && (entry->kinds[i] == 3 || grid_entry(entry->kinds[i]))))
            continue;
        if (!slots[i]) return false;
        EvalResult v = slots[i]->is_by_ref() ? read_var_ref(ctx, slots[i]->var_ref()) : EvalResult(*slots[i]);
        if (!v || !byte_array_value(*v)) return false;
        const Array& a = v->array();
        uint8_t* data = nullptr;
        Value c = new_byte_array(a.length(), a.left, a.dir, data);
        if (a.length()) std::memcpy(data, a.elems.bytes.data(), a.length());
        if (!copies) copies.emplace(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(params));
        (*copies)[i] = std::move(c);
        copied |= uint64_t{1} << i;
    }
    size_t words = params + 1;
    const ArenaMark arena_mark(true);
    if (!parameter_words(ctx, copies ? *copies : slots, params, args, words, u.entry.get())) return false;
    if (u.object && !object_words(ctx.interp, u, callee.decl_scope.get(), args, words)) return false;
    // Out and inout records: the code changes copies of their images, written back once it returned
    // (a variable another parameter names too was left to the interpreter above).
    const uint64_t records = inout_records(db, sub, entry);
    // Two LINE parameters naming one LINE (or two null ones) would each see the other's writes
    // in the interpreter: it makes such calls.
    for (size_t i = 0; i < params; ++i)
        for (size_t j = i + 1; j < params && line(i); ++j)
            if (line(j) && args[i] == args[j]) return false;
    args[params] = compiled_depth();
    if (args[params] == 0) return false;
    FunctionEntry& e = function_entry(ctx, callee);
    RtState& st = e.state;
    RtContext& rc = e.rc;
    st.deopt = nullptr;
    st.failed = false;
    uint64_t result[kProcedureResultWords] = {};
    using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
    const int32_t status = reinterpret_cast<Entry>(*u.slot)(&rc, args.data(), result, -1);
    e.busy = false;
    if (st.fault) std::rethrow_exception(std::exchange(st.fault, nullptr));
    ctx.interp.step_work += kResumableEntryWork;
    if (status != 0 || rc.bail_out) {
        count_fallback(u);
        lost = st.effect || st.failed;
        if (st.failed && failure) *failure = std::move(st.error);
        st.failed = false;
        return false;
    }
    size_t out = 0;
    for (size_t i = 0; i < params && out < kProcedureResultWords; ++i) {
        const auto* o = db.decls[sub.params[i]].get_if<sema::ObjectData>();
        if (!o || o->mode == sema::Mode::In) continue;
        if (word_parameter(db, sub.params[i])) {
            slots[i] = Value::of_int(static_cast<int64_t>(result[out++]));
        } else if (is_real_class(db, o->type)) {
            slots[i] = Value::of_real(std::bit_cast<double>(result[out++]));
        } else if (line(i)) {
            // A LINE: its word as an access value, through the reference the slot may hold.
            const uint64_t w = result[out++];
            Value v = static_cast<int64_t>(w) < 0 ? Value::access(std::nullopt) : Value::access_of_key(w);
            if (slots[i] && slots[i]->is_by_ref()) {
                auto r = assign_through_ref(ctx, frozen_ref(slots[i]->var_ref()), std::move(v));
                VEXA_CHECK(r.has_value(), "internal error: an inout LINE written back to its variable");
            } else {
                slots[i] = std::move(v);
            }
        }
    }
    for (size_t i = 0; i < params; ++i) {
        if (!(records >> i & 1)) continue;
        const FlatLayout& l = *entry->layouts[i];
        Value v = read_flat_record(l, reinterpret_cast<const uint8_t*>(args[i]), l.size);
        if (slots[i]->is_by_ref()) {
            auto w = assign_through_ref(ctx, frozen_ref(slots[i]->var_ref()), std::move(v));
            VEXA_CHECK(w.has_value(), "internal error: an inout record written back to its variable");
        } else {
            slots[i] = std::move(v);
        }
    }
    write_back_grids(ctx, slots, params, entry, args);
    // The byte arrays the code wrote: through the reference, or as the slot's value the call's
    // copy-back writes to the actual.
    for (size_t i = 0; i < params; ++i) {
        if (!(copied >> i & 1)) continue;
        if (slots[i]->is_by_ref()) {
            auto w = assign_through_ref(ctx, frozen_ref(slots[i]->var_ref()), std::move(*(*copies)[i]));
            VEXA_CHECK(w.has_value(), "internal error: an inout array written back to its variable");
        } else {
            slots[i] = std::move((*copies)[i]);
        }
    }
    callee.pc = callee.code->ops.size() - 1;
    ++u.runs;
    return true;
}

}  // namespace

void count_procedure_work(ExecCtx&, Frame& callee, uint64_t work) {
    // The frame has its unit once the resumable form was looked for (compiling on).
    auto* u = static_cast<FunctionUnitState*>(callee.jit_unit);
    if (u && u->state == FunctionUnitState::State::Counting && u->work) *u->work += work;
}

namespace {

// Whether the operation at the frame's pc can end where the interpreter goes on with the next one
// in the same frame (a call made in place included); after a wait or a return it enters compiled
// code anyway, and after a call that pushed a frame when that frame returns.
bool interpreted_in_place(const Frame& f) {
    const CodeOpTag t = f.code->ops[f.pc].tag();
    return t != CodeOpTag::Wait && t != CodeOpTag::Return && t != CodeOpTag::End;
}

}  // namespace

namespace {

// While the profiler is on, the time of a procedure's compiled code goes to its unit's compiled
// entry, and the running code's entry is current again afterwards.
class CompiledProfile {
public:
    CompiledProfile(ExecCtx& ctx, const FunctionUnitState& u, const Frame& f) {
        if (!vprof_on()) [[likely]]
            return;
        on_ = true;
        saved_ = vprof_current();
        vprof_enter(static_cast<ProfileKey>(reinterpret_cast<uintptr_t>(&u)), [&] {
            return fmt::format("{} (compiled)", ctx.interp.db->text(ctx.interp.db->decls[*f.code->subprogram].name));
        });
    }
    ~CompiledProfile() {
        if (on_) record_profile_sample(saved_);
    }
    CompiledProfile(const CompiledProfile&) = delete;
    CompiledProfile& operator=(const CompiledProfile&) = delete;

private:
    bool on_ = false;
    ProfileKey saved_ = 0;
};

}  // namespace

namespace {

// Words a suspended frame kept for its code go into its slots when the code did not go on from
// them: the interpreter runs on the frame next.
class KeptWordsFill {
public:
    explicit KeptWordsFill(Frame& f) : f_(f), kept_(f.words_kept), serial_(f.kept_serial) {}
    ~KeptWordsFill() {
        if (kept_ && f_.words_kept && f_.kept_serial == serial_) fill_kept_words(f_);
    }
    KeptWordsFill(const KeptWordsFill&) = delete;
    KeptWordsFill& operator=(const KeptWordsFill&) = delete;

private:
    Frame& f_;
    bool kept_;
    uint32_t serial_;
};

}  // namespace

ResumableExit run_resumable_procedure(ExecCtx& ctx, Frame& callee, WaitRequest& wait, std::string* error) {
    using State = FunctionUnitState::State;
    if (chain_shell(callee)) [[unlikely]]
        return resume_chain_shell(ctx, callee, wait, error);
    const KeptWordsFill kept(callee);
    // A unit the frame knows that will not run compiled now: a resume does not count.
    if (const auto* known = static_cast<const FunctionUnitState*>(callee.jit_unit))
        if (known->state == State::Never || (known->state == State::Counting && callee.pc != 0) ||
            (known->framed && callee.interpret_only))
            return ResumableExit::NotRun;
    const JitSettings& s = jit::jit_settings();
    if (!s.enabled || !callee.code || !callee.code->subprogram || !callee.scope || ctx.interp.trace_ops ||
        !ctx.interp.db || callee.pc + 1 >= callee.code->ops.size())
        return ResumableExit::NotRun;
    // The frame keeps its unit after the first look: a procedure that may wait takes the
    // resumable form (with direct bodies on), any other the frame form.
    if (!callee.jit_unit) {
        if (may_wait(ctx, *callee.code->subprogram)
                ? s.dbody == 0
                : !frame_form_procedure(ctx, callee) && !method_frame(*ctx.interp.db, callee))
            return ResumableExit::NotRun;
        if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
        callee.jit_unit = &function_unit(*ctx.interp.jit_units, callee.code.get(), callee.decl_scope.get());
    }
    JitUnits& units = *ctx.interp.jit_units;
    FunctionUnitState& u = *static_cast<FunctionUnitState*>(callee.jit_unit);
    // Calls count at their start only.
    if (!unit_ready(ctx, callee, units, u, callee.pc == 0)) return ResumableExit::NotRun;
    const auto* sub = ctx.interp.db->decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
    if (!sub) return ResumableExit::NotRun;
    // A procedure that may wait goes on in its chain form when it has one for frames.
    if (u.resumable && !u.framed)
        if (std::optional<ResumableExit> r = enter_chain_frame(ctx, callee, u, *sub, wait, error)) return *r;
    if (!u.resumable) {
        if (callee.pc != 0) return ResumableExit::NotRun;
        const CompiledProfile profile(ctx, u, callee);
        bool lost = false;
        std::string failure;
        if (enter_direct_procedure(ctx, callee, u, *sub, lost, &failure)) return ResumableExit::Ran;
        if (!lost) return ResumableExit::NotRun;
        if (error) *error = failure.empty() ? std::string(kStoppedAfterEffect) : std::move(failure);
        return ResumableExit::Failed;
    }
    if ((!u.framed && s.dbody == 0) || (u.framed && callee.interpret_only)) return ResumableExit::NotRun;
    // The interpreter makes an operation the code would leave at on entry, then enters it.
    if (callee.pc < u.leaves.size() && u.leaves[callee.pc]) {
        callee.jit_resume = interpreted_in_place(callee);
        return ResumableExit::NotRun;
    }
    std::optional<ResumableRun> run;
    {
        const CompiledProfile profile(ctx, u, callee);
        run = enter_resumable(ctx, callee, u, *sub);
    }
    if (!run) return ResumableExit::NotRun;
    if (run->failed) {
        if (error) *error = std::move(run->error);
        return ResumableExit::Failed;
    }
    if (run->waits) {
        ++u.waits;
        wait = run->wait;
        return ResumableExit::Waits;
    }
    if (run->filled) {
        // Left at an operation the interpreter makes in place: the code is entered again after it.
        // A procedure that leaves most of its operations so is dropped, as a function is.
        callee.jit_resume = interpreted_in_place(callee);
        if (u.framed) count_hand_over(u);
        return ResumableExit::Ran;
    }
    if (run->status != 0 || run->bailed) {
        // A stop made on the frame: the frame stands after it, and the process yields there.
        if (ctx.kernel.stop_requested) return ResumableExit::Ran;
        // The frame form gave up: the interpreter makes the rest of this call.
        if (u.framed) {
            callee.interpret_only = true;
            ++u.fallbacks;
        }
        return ResumableExit::NotRun;
    }
    // Finished: the out and inout parameters take their final words, the interpreter ends the call.
    callee.words_kept = false;
    size_t out = 0;
    for (size_t i = 0; i < sub->params.size() && out < kProcedureResultWords; ++i) {
        const auto* o = ctx.interp.db->decls[sub->params[i]].get_if<sema::ObjectData>();
        if (o && o->mode != sema::Mode::In && word_parameter(*ctx.interp.db, sub->params[i]))
            callee.scope->slots[i] = Value::of_int(static_cast<int64_t>(run->result[out++]));
    }
    callee.pc = callee.code->ops.size() - 1;
    ++u.runs;
    return ResumableExit::Ran;
}

// Resumes of a suspended call that count as one call toward compiling its procedure: a resume
// runs a few operations, a call's body most often more.
constexpr uint32_t kResumesPerCall = 16;
// The operations a resume must run on average to be worth entering compiled code that hands
// operations to the interpreter for.
constexpr uint64_t kResumeWork = 16;

ResumableExit resume_procedure_frame(ExecCtx& ctx, Frame& callee, WaitRequest& wait, std::string* error) {
    using State = FunctionUnitState::State;
    if (chain_shell(callee)) [[unlikely]]
        return resume_chain_shell(ctx, callee, wait, error);
    auto* u = static_cast<FunctionUnitState*>(callee.jit_unit);
    const bool counting = u && u->state == State::Counting && callee.pc != 0 && ctx.interp.jit_units &&
                          callee.code && callee.pc + 1 < callee.code->ops.size();
    // A call that never returns (a clock made by a concurrent procedure call) is entered once:
    // its resumes count toward compiling it instead, each `kResumesPerCall`th as a call, and the
    // next one after its code is installed goes on compiled from the frame's words.
    if (counting) {
        if (++u->resumes % kResumesPerCall != 0) return ResumableExit::NotRun;
        const bool ready = unit_ready(ctx, callee, *ctx.interp.jit_units, *u, true);
        if (u->state != State::Counting && !u->resumed_compiled) u->resume_trace = true;
        if (!ready) return ResumableExit::NotRun;
    }
    if (u && u->state == State::Compiled && callee.pc != 0 && !u->resume_judged) {
        // Under the work rule, the resumes of code that hands operations to the interpreter on
        // its frame must run `kResumeWork` operations on average to be worth entering it: a
        // hand-over costs about what the interpreter's operation does. Code that makes every
        // operation itself goes on compiled.
        u->resume_judged = true;
        const uint64_t hot_work = jit::jit_settings().hot_work;
        u->resume_interpreted = hot_work != 0 && u->resumes != 0 && !u->makes_all &&
                                (!u->work || *u->work / kResumeWork < u->resumes);
    }
    if (u && u->resume_interpreted && callee.pc != 0) {
        // The interpreter goes on from the frame: the words the code kept at its wait go into it.
        fill_kept_words(callee);
        return ResumableExit::NotRun;
    }
    const uint64_t at = callee.pc;
    const ResumableExit r = run_resumable_procedure(ctx, callee, wait, error);
    if (u && u->resume_trace && (r == ResumableExit::Ran || r == ResumableExit::Waits) && at != 0) {
        u->resume_trace = false;
        u->resumed_compiled = true;
        if (jit::jit_settings().trace && ctx.interp.db && callee.code) {
            std::fflush(stdout);
            fmt::print(stderr, "[jit] {}: a suspended call goes on compiled at operation {}\n",
                       unit_name(*ctx.interp.db, *callee.code), at);
            std::fflush(stderr);
        }
    }
    return r;
}

void attach_framed_unit(ExecCtx& ctx, Frame& callee) {
    callee.jit_unit = nullptr;
    if (!jit::jit_settings().enabled || !ctx.interp.jit_units || !callee.code || ctx.interp.trace_ops) return;
    FunctionUnitState& u = function_unit(*ctx.interp.jit_units, callee.code.get(), callee.decl_scope.get());
    if (u.state == FunctionUnitState::State::Compiled && u.resumable && u.slot && *u.slot != 0) callee.jit_unit = &u;
}

namespace {

// An actual the fast tier evaluates itself: a scalar read or computed without any call, which the
// interpreter may evaluate again when the callee's code gives the call back.
bool plain_actual(const sema::Db& db, const Lx& e, int depth = 0) {
    if (depth > 16) return false;
    switch (e.tag()) {
        case LxTag::Const:
        case LxTag::Local:
        case LxTag::Global:
        case LxTag::Name:
        case LxTag::Signal:
            return true;
        case LxTag::Binary: {
            const auto& b = *e.get_if<lx::Binary>();
            const auto* op = b.func.valid() ? db.decls[b.func].get_if<sema::SubprogramData>() : nullptr;
            return (!op || op->is_predefined()) && plain_actual(db, *b.a, depth + 1) &&
                   plain_actual(db, *b.b, depth + 1);
        }
        case LxTag::Convert:
            return plain_actual(db, *e.get_if<lx::Convert>()->operand, depth + 1);
        case LxTag::Qualified:
            return plain_actual(db, *e.get_if<lx::Qualified>()->operand, depth + 1);
        default:
            return false;
    }
}

}  // namespace

std::optional<int64_t> enter_compiled_call(ExecCtx& ctx, const lx::Call& c, Frame& caller, bool* lost) {
    if (!jit::jit_settings().enabled || !ctx.interp.db || !ctx.interp.jit_units || ctx.interp.trace_ops ||
        ctx.interp.has_return_identifiers)
        return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const auto* declared = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!declared || declared->is_predefined() || !declared->return_type ||
        !word_type(db, *declared->return_type) || (!c.object && declared->purity == sema::Purity::Pure))
        return std::nullopt;
    Rc<DeclScope> scope = caller.decl_scope;
    DeclId func = c.func;
    if (c.object) {
        // The object named by a variable (process-local or shared), found as the interpreter finds it.
        const LxTag t = c.object->tag();
        if (t != LxTag::Local && t != LxTag::Name && t != LxTag::Global) return std::nullopt;
        std::expected<Rc<DeclScope>, std::string> object = eval_protected_prefix(ctx, c.object.get(), caller);
        if (!object || !*object) return std::nullopt;
        scope = std::move(*object);
        func = method_body_decl(ctx.interp, *scope, c.func);
    }
    if (may_ask_call_path(ctx.interp, func)) return std::nullopt;
    const auto* sub = db.decls[func].get_if<sema::SubprogramData>();
    if (!sub || sub->params.size() != c.args.size() || sub->params.size() + 2 > 64) return std::nullopt;
    std::expected<Rc<Code>, std::string> code = subprogram_code(ctx.interp, func);
    if (!code) return std::nullopt;
    JitUnits& units = *ctx.interp.jit_units;
    FunctionUnitState& u = function_unit(units, code->get(), scope.get());
    if (!unit_ready(ctx, caller, units, u, false) || u.resumable || units.result_lengths.contains(u.unit))
        return std::nullopt;
    std::array<uint64_t, 64> args;
    const size_t n = sub->params.size();
    for (size_t i = 0; i < n; ++i) {
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o || o->mode != sema::Mode::In || !word_type(db, o->type)) return std::nullopt;
        bool fixed = false;
        const Lx* x = nullptr;
        if (const auto* v = std::get_if<lx::ValueArg>(&c.args[i].kind)) x = &v->value;
        else if (const auto* a = std::get_if<lx::ActualArg>(&c.args[i].kind)) x = a->actual ? a->actual.get() : nullptr;
        else fixed = true;
        if (fixed || !x || !plain_actual(db, *x)) return std::nullopt;
        EvalResult v = eval_expr(ctx, *x, caller);
        if (!v || !v->is_int()) return std::nullopt;
        // An argument outside its formal's subtype: the interpreter makes the call and reports it.
        auto r = cached_scalar_range(ctx, o->type, caller);
        if (!r || r->fast_kind != 3 || v->int_value() < r->fast_a || v->int_value() > r->fast_b) return std::nullopt;
        args[i] = static_cast<uint64_t>(v->int_value());
    }
    args[n] = compiled_depth();
    if (args[n] == 0) return std::nullopt;
    size_t words = n + 1;
    if (u.object && !object_words(ctx.interp, u, scope.get(), args, words)) return std::nullopt;
    FunctionEntry& e = function_entry(ctx, caller);
    // No frame takes a deoptimised call here: the code's status gives it up.
    e.state.deopt = nullptr;
    uint64_t result[4] = {0, 0, 0, 0};
    const ArenaMark arena_mark(true);
    using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
    const int32_t status = reinterpret_cast<Entry>(*u.slot)(&e.rc, args.data(), result, -1);
    e.busy = false;
    if (e.state.fault) std::rethrow_exception(std::exchange(e.state.fault, nullptr));
    if (status != 0 || e.rc.bail_out) {
        ++u.fallbacks;
        // Made again by the interpreter, a report the code made would come twice.
        if (e.state.effect && lost) *lost = true;
        return std::nullopt;
    }
    ++u.runs;
    ctx.interp.step_work += kCallWork;
    return static_cast<int64_t>(result[0]);
}

CompiledCall run_compiled_call(ExecCtx& ctx, Frame& callee) {
    CompiledCall out;
    auto* known = static_cast<FunctionUnitState*>(callee.jit_unit);
    if (!known || known->state != FunctionUnitState::State::Compiled || !known->resumable || !known->slot ||
        *known->slot == 0 || !callee.code || !callee.code->subprogram || !callee.scope || !ctx.interp.db ||
        ctx.interp.trace_ops || callee.pc >= callee.code->ops.size())
        return out;
    FunctionUnitState& u = *known;
    const auto* sub = ctx.interp.db->decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
    if (!sub) return out;
    std::optional<ResumableRun> run = enter_resumable(ctx, callee, u, *sub);
    if (!run) return out;
    if (run->failed) {
        out.kind = CompiledCall::Kind::Error;
        out.error = std::move(run->error);
        return out;
    }
    if (run->filled) {
        // Left at a `return` (a result the interpreter makes): the code ran the call's body.
        if (callee.pc < callee.code->ops.size() && callee.code->ops[callee.pc].tag() == CodeOpTag::Return) ++u.runs;
        else if (sub->return_type) count_hand_over(u);
        out.kind = CompiledCall::Kind::Frame;
        return out;
    }
    if (run->status != 0 || run->bailed) {
        // Nothing it did is kept (it writes only its own words until it fills the frame): the
        // frame is as the interpreter left it. Code that gives up more often than it runs is
        // dropped.
        count_fallback(u);
        return out;
    }
    ++u.runs;
    out.kind = CompiledCall::Kind::Done;
    out.value = static_cast<int64_t>(run->result[0]);
    out.composite = std::move(run->composite);
    return out;
}

}  // namespace vexa::sim
