#include "sim/jit/callx.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "jit/stats.h"
#include "sim/code.h"
#include "sim/elab/type_predicates.h"
#include "sim/interp/calls.h"
#include "sim/interp/eval.h"
#include "sim/interp/files.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/procedures.h"
#include "sim/interp/protected.h"
#include "sim/interp/statements.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/jit/bytes.h"
#include "sim/jit/calls.h"
#include "sim/jit/compile.h"
#include "sim/jit/deopt.h"
#include "sim/jit/flat.h"
#include "sim/jit/records.h"
#include "sim/jit/rt_calls.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/writes.h"
#include "sim/jit/units.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using namespace vexa::jit;

// The actual of an argument; null for none (the default applies) and for a fixed argument.
const Lx* actual_of(const LArg& a, bool& fixed) {
    fixed = false;
    if (const auto* x = std::get_if<lx::ValueArg>(&a.kind)) return &x->value;
    if (const auto* y = std::get_if<lx::ActualArg>(&a.kind)) return y->actual ? y->actual.get() : nullptr;
    fixed = true;
    return nullptr;
}

// A constant formal of mode in whose type is a byte array: passed as the array's words.
bool byte_formal(const sema::Db& db, DeclId param) {
    const auto* o = db.decls[param].get_if<sema::ObjectData>();
    return o && o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In && is_byte_value_type(db, o->type);
}

// A variable formal of mode out or inout whose type is a byte array: the callee writes a copy
// of the actual's place, written back after the call.
bool writable_byte_formal(const sema::Db& db, DeclId param) {
    const auto* o = db.decls[param].get_if<sema::ObjectData>();
    return o && o->cls == sema::ObjectClass::Variable && (o->mode == sema::Mode::Out || o->mode == sema::Mode::Inout) &&
           is_byte_value_type(db, o->type);
}

// The local slot a place is part of, through indexes and slices.
std::optional<uint32_t> place_local(const Lx& e) {
    const Lx* n = &e;
    for (int depth = 0; depth < 64; ++depth) {
        if (const auto* x = n->get_if<lx::Index>()) n = &*x->prefix;
        else if (const auto* x = n->get_if<lx::Slice>()) n = &*x->prefix;
        else if (const auto* l = n->get_if<lx::Local>()) return l->slot;
        else break;
    }
    return std::nullopt;
}

struct Formal {
    uint8_t mode = 0;  // 0 in, 1 out, 2 inout
    bool bytes = false;  // a byte array
    bool real = false;  // a REAL, by the word of its bits
    uint8_t words = 0;  // a constant integer array (5) or record (3), passed as `EntryParams` say
    bool record = false;  // an out or inout record (words 3), its copy written back
    std::pair<int64_t, int64_t> range;
    int64_t left = 0;  // an out formal's first value
    const Lx* actual = nullptr;
    uint32_t slot = 0;  // of an out or inout actual
    std::pair<int64_t, int64_t> actual_range;
};

RtState& state_of(RtContext* ctx) { return *static_cast<RtState*>(ctx->state); }

void count_call_stat(const JitUnits& units, uint64_t site, int64_t kind) {
    static const std::string unknown = "?";
    count_jit_stat(site < units.proc_sites.size() ? units.proc_sites[site].name : unknown, kind, 0);
}

// Counts the tier of the function call of expression entry `index` of the running unit.
void count_function_call(RtContext* ctx, uint64_t index) {
    RtState& st = state_of(ctx);
    if (!st.exec || !st.exec->interp.db || !st.unit || !st.frame || index >= st.unit->evals.size()) return;
    const EvalEntry& entry = st.unit->evals[index];
    const Frame& frame = *st.frame;
    const Lx* e = entry.op < frame.code->ops.size() ? operation_expr(frame.code->ops[entry.op], entry.ordinal) : nullptr;
    if (const auto* c = e ? e->get_if<lx::Call>() : nullptr) count_call_tier(*st.exec, frame, *c);
}

// Counts the call of expression entry `index` made by its callee's compiled code (kind -10).
void count_fast_function_call(RtContext* ctx, uint64_t index) {
    RtState& st = state_of(ctx);
    if (!st.exec || !st.exec->interp.db || !st.unit || !st.frame || index >= st.unit->evals.size()) return;
    const EvalEntry& entry = st.unit->evals[index];
    const Frame& frame = *st.frame;
    const Lx* e = entry.op < frame.code->ops.size() ? operation_expr(frame.code->ops[entry.op], entry.ordinal) : nullptr;
    const auto* c = e ? e->get_if<lx::Call>() : nullptr;
    if (!c) return;
    const sema::Db& db = *st.exec->interp.db;
    count_jit_stat(std::string(db.text(db.decls[c->func].name)), kStatFast, 0);
}

// Emptied frames kept for the next callee that needs one.
thread_local std::vector<std::unique_ptr<Frame>> t_spare_frames;

// A frame-form callee the fast tier entered without a frame: the frame its first hand-over
// needs, bound to the argument words (made only then: a call without one clears no frame).
struct LazyCallee {
    ExecCtx* exec = nullptr;
    Frame* caller = nullptr;
    const ProcCallSite* site = nullptr;
    const uint64_t* args = nullptr;
    std::unique_ptr<Frame> frame;
    ~LazyCallee() {
        if (!frame) return;
        *frame = Frame();  // its scope and loop states go back to their pools
        if (t_spare_frames.size() < 16) t_spare_frames.push_back(std::move(frame));
    }
};

Frame* make_callee_frame(void* data) {
    auto& l = *static_cast<LazyCallee*>(data);
    if (!l.exec || !l.caller || !l.caller->decl_scope) return nullptr;
    std::expected<Rc<Code>, std::string> code = subprogram_code(l.exec->interp, l.site->proc);
    if (!code) return nullptr;
    Frame f = new_call_frame(std::move(*code), l.caller->decl_scope, l.exec->interp, l.site->proc, l.site->region,
                             *l.caller);
    const size_t n = l.site->modes.size();
    if (n > f.scope->slots.size() || l.site->kinds.size() != n) return nullptr;
    f.procedure_depth = l.caller->procedure_depth + 1;
    // A byte array's four words follow the depth (left, right, ascending, length), in order.
    const uint64_t* after = l.args + n + 1;
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i) {
        if (l.site->kinds[i] != 1) {
            const bool real = i < l.site->reals.size() && l.site->reals[i];
            scope_set_slot(*f.scope, static_cast<uint32_t>(i),
                           real ? Value::of_real(std::bit_cast<double>(l.args[i]))
                                : Value::of_int(static_cast<int64_t>(l.args[i])));
            continue;
        }
        if (bytes >= l.site->byte_types.size()) return nullptr;
        const uint64_t* w = after + 4 * bytes;
        uint8_t* data = nullptr;
        Value v = new_byte_array(w[3], static_cast<int64_t>(w[0]), w[2] ? Dir::To : Dir::Downto, data);
        if (w[3]) std::memcpy(data, reinterpret_cast<const uint8_t*>(l.args[i]), w[3]);
        // As the interpreter binds a value: fitted to the formal's subtype.
        EvalResult fitted = fit_to_subtype(*l.exec, std::move(v), l.site->byte_types[bytes++], f);
        if (!fitted) return nullptr;
        scope_set_slot(*f.scope, static_cast<uint32_t>(i), std::move(*fitted));
    }
    f.jit_unit = l.site->unit;
    if (t_spare_frames.empty()) {
        l.frame = std::make_unique<Frame>(std::move(f));
    } else {
        l.frame = std::move(t_spare_frames.back());
        t_spare_frames.pop_back();
        *l.frame = std::move(f);
    }
    return l.frame.get();
}

// The caller fails at its call with `error`.
uint64_t fail_call(RtContext* ctx, RtState& st, uint32_t position, std::string error) {
    st.failed = true;
    st.error = std::move(error);
    if (const uint32_t at = position & ~kLoopLeaveBit; at > 0 && st.frame) st.frame->pc = at;
    ctx->bail_out = 1;
    return 0;
}

// The interpreter's error for the first out word outside its actual's subtype, as its copy-back
// would report it; none when all fit.
std::optional<std::string> out_actual_error(RtState& st, const ProcCallSite& site) {
    for (uint32_t k = 0; k < st.out_count && k < site.out_actuals.size(); ++k) {
        const auto w = static_cast<int64_t>(st.out_words[k]);
        const auto& [type, range] = site.out_actuals[k];
        if (k < site.out_reals.size() && site.out_reals[k]) {
            EvalResult fitted = fit_to_subtype(*st.exec, Value::of_real(std::bit_cast<double>(w)), type, *st.frame);
            if (!fitted) return std::move(fitted.error());
            continue;
        }
        if (w >= range.first && w <= range.second) continue;
        EvalResult fitted = fit_to_subtype(*st.exec, Value::of_int(w), type, *st.frame);
        return fitted ? std::string(kStoppedAfterEffect) : std::move(fitted.error());
    }
    return std::nullopt;
}

// What `framed_fast_call` gives when the general tier is to make the call.
constexpr uint64_t kGeneralTier = 2;

// The fast tier's call of a frame-form callee with its entry words: 0 done (its out words in
// `st`), kGeneralTier when it changed nothing and the general tier makes the call, else 0 with
// `bail_out` set (the caller fails at the call, or a fault is pending).
[[gnu::noinline]] uint64_t framed_fast_call(RtContext* ctx, RtState& st, const ProcCallSite& site, uint64_t* args,
                                            uint64_t depth) {
    uint64_t result[kProcedureResultWords] = {};
    const uint32_t position = ctx->position, file = ctx->file;
    const bool caller_effect = std::exchange(st.effect, false);
    // Its deopt points fill a frame made at the first that needs one.
    LazyCallee lazy{st.exec, st.frame, &site, args, nullptr};
    DeoptTarget target{nullptr, depth, false, &make_callee_frame, &lazy};
    DeoptTarget* const caller_deopt = st.deopt;
    st.deopt = &target;
    using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
    const int32_t status = reinterpret_cast<Entry>(*site.slot)(ctx, args, result, -1);
    st.deopt = caller_deopt;
    ctx->position = position;
    ctx->file = file;
    const bool callee_effect = st.effect;
    st.effect = caller_effect || callee_effect;
    if (st.fault) {
        ctx->bail_out = 1;
        return 0;
    }
    if (lazy.frame && st.failed) {
        // An operation the interpreter made for the callee failed after its effects.
        std::string error = locate_error(st.exec->interp, *lazy.frame->code, lazy.frame->pc, std::move(st.error));
        return fail_call(ctx, st, position, std::move(error));
    }
    const uint64_t formals = site.modes.size();
    if (lazy.frame && target.filled) {
        // The callee's code left an operation to the interpreter: the interpreter makes it and
        // goes on with the call on the frame, entering the code again after it; nothing the code
        // did is made again.
        Frame callee = std::move(*lazy.frame);
        if (callee.pc >= callee.code->ops.size()) return fail_call(ctx, st, position, std::string(kStoppedAfterEffect));
        const CodeOpTag t = callee.code->ops[callee.pc].tag();
        callee.jit_resume = t != CodeOpTag::Wait && t != CodeOpTag::Return && t != CodeOpTag::End;
        ctx->bail_out = 0;
        st.effect = true;
        std::expected<Frame, std::string> done = run_procedure_frame(*st.exec, std::move(callee), true);
        if (!done) return fail_call(ctx, st, position, std::move(done.error()));
        uint32_t k = 0;
        for (uint64_t i = 0; i < formals && k < kProcedureResultWords; ++i) {
            if (site.modes[i] == 0) continue;
            const std::optional<Value>& v = done->scope->slots[i];
            if (v && v->is_real() && i < site.reals.size() && site.reals[i]) {
                st.out_words[k++] = std::bit_cast<uint64_t>(v->real_value());
                continue;
            }
            if (!v || !v->is_int()) return fail_call(ctx, st, position, std::string(kStoppedAfterEffect));
            st.out_words[k++] = static_cast<uint64_t>(v->int_value());
        }
        st.out_count = k;
        if (std::optional<std::string> e = out_actual_error(st, site)) return fail_call(ctx, st, position, std::move(*e));
        return 0;
    }
    if (status != 0 || ctx->bail_out) {
        // Made again by the general tier, an effect would happen twice.
        if (callee_effect) return fail_call(ctx, st, position, std::string(kStoppedAfterEffect));
        ctx->bail_out = 0;
        return kGeneralTier;
    }
    if (lazy.frame) {
        // Finished by its code after operations the interpreter made on the frame.
        if (auto closed = close_frame_files(*st.exec, *lazy.frame); !closed)
            return fail_call(ctx, st, position, std::move(closed.error()));
    }
    uint32_t k = 0;
    for (uint64_t i = 0; i < formals && k < kProcedureResultWords; ++i) {
        if (site.modes[i] == 0) continue;
        st.out_words[k] = result[k];
        ++k;
    }
    st.out_count = k;
    if (callee_effect)
        if (std::optional<std::string> e = out_actual_error(st, site)) return fail_call(ctx, st, position, std::move(*e));
    return 0;
}

}  // namespace

namespace {

// The object of method call `call`, found as the interpreter finds it: a variable of the
// process (`locals`) or a shared variable whose value is the object itself (an object reached
// through an access value may change between calls).
Rc<DeclScope> call_object(ExecCtx& ctx, const op::Call& call, Frame& frame, bool locals) {
    const LxTag t = call.object->tag();
    if (t != LxTag::Name && t != LxTag::Global && (t != LxTag::Local || !locals)) return {};
    EvalResult v = eval_expr(ctx, *call.object, frame);
    if (!v || !v->is_protected()) return {};
    return protected_scope(*v);
}

}  // namespace

namespace {

// A constant `in` formal of an integer array (5: its words as a byte array's, elements eight
// bytes each) or of a record (3: the address of its flat image); 0 for any other.
uint8_t words_formal(const sema::Db& db, DeclId p) {
    const auto* o = db.decls[p].get_if<sema::ObjectData>();
    if (!o || o->cls != sema::ObjectClass::Constant || o->mode != sema::Mode::In) return 0;
    const sema::TypeDef& d = db.types[sema::base_type(db, o->type)];
    if (d.kind() == sema::TypeKind::Record) return 3;
    const auto* a = d.get_if<sema::ArrayDef>();
    return a && a->indexes.size() == 1 && word_valued(db, a->element) && !is_byte_value_type(db, o->type) ? 5 : 0;
}

// A variable formal of mode out or inout whose type is a record: the callee writes a copy of
// the actual's image, written back after the call.
bool writable_record_formal(const sema::Db& db, DeclId p) {
    const auto* o = db.decls[p].get_if<sema::ObjectData>();
    return o && o->cls == sema::ObjectClass::Variable && (o->mode == sema::Mode::Out || o->mode == sema::Mode::Inout) &&
           sema::base_kind(db, o->type) == sema::TypeKind::Record;
}

// The local a record place is part of, through fields and constant-free indexes alike.
std::optional<uint32_t> record_place_local(const Lx& e) {
    const Lx* n = &e;
    for (int depth = 0; depth < 64; ++depth) {
        if (const auto* x = n->get_if<lx::Index>()) n = &*x->prefix;
        else if (const auto* x = n->get_if<lx::Field>()) n = &*x->prefix;
        else if (const auto* l = n->get_if<lx::Local>()) return l->slot;
        else break;
    }
    return std::nullopt;
}

// A REAL formal of a procedure: a constant or variable passed by the word of its bits.
bool real_formal(const sema::Db& db, DeclId p) {
    const auto* o = db.decls[p].get_if<sema::ObjectData>();
    return o && (o->cls == sema::ObjectClass::Variable || o->cls == sema::ObjectClass::Constant) &&
           o->mode != sema::Mode::Buffer && o->mode != sema::Mode::Linkage && is_real_class(db, o->type);
}

// Formal `f` of REAL formal `o` given argument `a`: an out formal starts at its subtype's left
// bound; an out or inout actual is a REAL variable of the caller's, its subtype's bounds static.
// False when the fast tier does not pass it.
bool real_formal_words(ProcCallHost& h, Formal& f, const sema::ObjectData& o, const LArg& a) {
    ExecCtx& ctx = h.proc_ctx();
    f.real = true;
    f.range = {INT64_MIN, INT64_MAX};  // checked by the caller's code
    if (f.mode == 1) {
        std::optional<RealHost::RealBounds> r = static_real_bounds(ctx, o.type, h.proc_frame());
        if (!r) return false;
        f.left = std::bit_cast<int64_t>(r->left);
    }
    bool fixed = false;
    f.actual = actual_of(a, fixed);
    if (fixed || (!f.actual && f.mode != 0)) return false;
    if (f.mode == 0 || !f.actual) return true;
    const auto* l = f.actual->get_if<lx::Local>();
    if (!l || !is_real_class(*ctx.interp.db, f.actual->ty) || !static_real_bounds(ctx, f.actual->ty, h.proc_frame()))
        return false;
    f.slot = l->slot;
    f.actual_range = {INT64_MIN, INT64_MAX};
    return true;
}

// The word of a REAL formal's literal default when it lies in the formal's subtype; none for
// any other default, which the general tier evaluates.
std::optional<int64_t> real_default_word(ExecCtx& ctx, Frame& frame, const sema::ObjectData& o) {
    std::shared_ptr<const Lx> d = o.default_value ? lowered_expr(ctx.interp, *o.default_value) : nullptr;
    const auto* c = d ? d->get_if<lx::Const>() : nullptr;
    if (!c || !c->value.is_real()) return std::nullopt;
    const double v = c->value.real_value();
    std::optional<RealHost::RealBounds> r = static_real_bounds(ctx, o.type, frame);
    if (!r || !(v >= r->low && v <= r->high)) return std::nullopt;
    return std::bit_cast<int64_t>(v);
}

}  // namespace

bool store_record_image(ProcCallHost& h, uint32_t b, uint32_t ptr, const FlatLayout& layout, const Value& v) {
    std::vector<uint8_t> image(layout.size);
    if (!write_flat_record(layout, v, image.data(), image.size())) return false;
    auto word = [&](int64_t v) {
        const uint32_t c = h.proc_new_var();
        h.proc_emit(b, inst::Const{c, v});
        return c;
    };
    for (size_t k = 0; k < image.size(); k += 8) {
        int64_t w = 0;
        const size_t n = std::min<size_t>(8, image.size() - k);
        std::memcpy(&w, image.data() + k, n);
        uint32_t at = ptr;
        if (k) {
            at = h.proc_new_var();
            h.proc_emit(b, inst::Bin{JitBinOp::WrapAdd, at, ptr, word(static_cast<int64_t>(k))});
        }
        if (n == 8) {
            h.proc_emit(b, inst::Store64{at, word(w)});
            continue;
        }
        for (size_t j = 0; j < n; ++j)
            h.proc_emit(b, inst::Store8{at, word(static_cast<int64_t>(j)), word(image[k + j])});
    }
    return true;
}

namespace {

// The copy of out or inout record actual `actual` (of formal type `t`) the callee writes: an out
// formal of a fully constrained type starts at the type's default, as the interpreter binds it.
std::optional<ProcCallHost::RecordCopy> record_copy(ProcCallHost& h, uint32_t b, const Lx& actual, TypeId t, bool out) {
    ExecCtx& ctx = h.proc_ctx();
    std::optional<Value> initial;
    if (out && type_fully_constrained(*ctx.interp.db, t)) {
        EvalResult d = default_value(ctx, t, h.proc_frame());
        if (!d) return std::nullopt;
        initial = std::move(*d);
    }
    return h.proc_record_copy(b, actual, t, initial ? &*initial : nullptr);
}

}  // namespace

const sema::SubprogramData* fast_call_shape(const ExecCtx& ctx, const op::Call& call) {
    if (!ctx.interp.db || ctx.interp.has_return_identifiers) return nullptr;
    const sema::Db& db = *ctx.interp.db;
    // A method: its subprogram in the protected type's body.
    const DeclId proc =
        call.object ? sema::protected_body_decl(db, sema::base_type(db, call.object->ty), call.proc) : call.proc;
    const auto* sub = db.decls[proc].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || sub->return_type || sub->purity != sema::Purity::Procedure ||
        sub->body.kind != sema::SubprogramImplKind::Body || !sub->body.body)
        return nullptr;
    // Pairs beyond the fast tier's room still go to the runtime, which leaves them to the
    // general tier; the argument area holds 32.
    const size_t n = sub->params.size();
    if (n != call.args.size() || n >= 32) return nullptr;
    for (const DeclId p : sub->params) {
        const auto* o = db.decls[p].get_if<sema::ObjectData>();
        if (byte_formal(db, p) || writable_byte_formal(db, p) || words_formal(db, p) || writable_record_formal(db, p) ||
            real_formal(db, p))
            continue;
        if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) ||
            !word_valued(db, o->type) || o->mode == sema::Mode::Buffer || o->mode == sema::Mode::Linkage)
            return nullptr;
    }
    return sub;
}

std::optional<uint32_t> translate_procedure_call(ProcCallHost& h, uint32_t b, const op::Call& call,
                                                 uint32_t general, std::optional<uint32_t> depth) {
    ExecCtx& ctx = h.proc_ctx();
    const sema::SubprogramData* sub = fast_call_shape(ctx, call);
    if (!sub) return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const size_t n = sub->params.size();
    Frame& frame = h.proc_frame();
    auto refused = [&](std::string why) {
        h.proc_refused(call.proc, std::move(why));
        return std::optional<uint32_t>();
    };
    // A method of another object from a subprogram's code would change that object before the
    // code may still give up: processes call methods here, subprograms as their last operation
    // (the host says nothing comes after it), or anywhere when the method changes and shows nothing.
    Rc<DeclScope> object;
    DeclId proc = call.proc;
    bool goes_on = false;
    if (call.object) {
        // Where code goes on after it, only a method that changes nothing (known once compiled).
        goes_on = depth && !h.proc_other_object();
        object = call_object(ctx, call, frame, true);
        if (!object) return refused("its object is not a variable");
        proc = method_body_decl(ctx.interp, *object, call.proc);
    }
    const Rc<DeclScope>& scope = object ? object : frame.decl_scope;
    // A method of the object the caller's code runs on.
    const sema::RegionId region = db.decls[proc].region;
    const bool own = !call.object && region.valid() && db.regions[region].kind == sema::RegionKind::Protected;
    if (own && (!frame.decl_scope || !frame.decl_scope->protected_type)) return refused("a method without its object");
    std::vector<Formal> formals(n);
    for (size_t i = 0; i < n; ++i) {
        Formal& f = formals[i];
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        f.mode = o->mode == sema::Mode::In ? 0 : o->mode == sema::Mode::Out ? 1 : 2;
        if (byte_formal(db, sub->params[i]) || writable_byte_formal(db, sub->params[i])) {
            // The callee reads the caller's bytes where they are: one that may change the
            // caller's variables (declared in its region) takes the general tier.
            bool fixed = false;
            f.bytes = true;
            f.actual = actual_of(call.args[i], fixed);
            if (fixed || !f.actual || (ctx.process.region && db.decls[call.proc].region == *ctx.process.region))
                return std::nullopt;
            continue;
        }
        if (writable_record_formal(db, sub->params[i])) {
            // A record variable of the caller's, or a part of one, named by no other argument.
            bool fixed = false;
            f.words = 3;
            f.record = true;
            f.actual = actual_of(call.args[i], fixed);
            if (fixed || !f.actual || !record_place_local(*f.actual) ||
                (ctx.process.region && db.decls[call.proc].region == *ctx.process.region))
                return std::nullopt;
            f.range = {INT64_MIN, INT64_MAX};  // an address
            continue;
        }
        if ((f.words = words_formal(db, sub->params[i]))) {
            // The callee reads a copy of a record: one that may change the caller's variables
            // (declared in its region) would see the actual change, and takes the general tier.
            bool fixed = false;
            f.actual = actual_of(call.args[i], fixed);
            if (fixed || !f.actual || (ctx.process.region && db.decls[call.proc].region == *ctx.process.region))
                return std::nullopt;
            f.range = {INT64_MIN, INT64_MAX};  // an address
            continue;
        }
        if (real_formal(db, sub->params[i])) {
            if (!real_formal_words(h, f, *o, call.args[i])) return std::nullopt;
            continue;
        }
        std::optional<std::pair<int64_t, int64_t>> r = h.proc_range(o->type);
        if (!r) return std::nullopt;
        f.range = *r;
        if (f.mode == 1) {
            auto info = cached_scalar_range(ctx, o->type, frame);
            if (!info || info->fast_kind != 3 || info->dir > 1) return std::nullopt;
            f.left = info->left;
        }
        bool fixed = false;
        f.actual = actual_of(call.args[i], fixed);
        if (fixed || (!f.actual && f.mode != 0)) return std::nullopt;
        if (f.mode == 0 || !f.actual) continue;
        // Out and inout actuals are scalar variables of the process, each named once.
        const auto* l = f.actual->get_if<lx::Local>();
        std::optional<std::pair<int64_t, int64_t>> ar = l ? h.proc_range(f.actual->ty) : std::nullopt;
        if (!ar) return std::nullopt;
        f.slot = l->slot;
        f.actual_range = *ar;
    }
    // The interpreter passes a variable actual by reference: a variable named twice, once as an
    // out or inout actual, would be seen changing inside the callee.
    for (size_t i = 0; i < n; ++i) {
        if (formals[i].mode == 0) continue;
        const std::optional<uint32_t> root = formals[i].record ? record_place_local(*formals[i].actual)
                                             : formals[i].bytes ? place_local(*formals[i].actual)
                                                                : std::optional<uint32_t>(formals[i].slot);
        if (!root) return std::nullopt;
        for (size_t j = 0; j < n; ++j) {
            if (i == j || !formals[j].actual) continue;
            if (place_local(*formals[j].actual) == root || record_place_local(*formals[j].actual) == root)
                return std::nullopt;
        }
    }
    // The words of the byte-array arguments, taken before the callee is compiled for them.
    std::vector<std::optional<ByteArgWords>> arrays(n);
    std::vector<std::optional<ProcCallHost::ByteCopy>> copies(n);
    for (size_t i = 0; i < n; ++i) {
        if (!formals[i].bytes) continue;
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        const ParamCheck check = argument_check(ctx, o->type, frame);
        if (formals[i].mode != 0) {
            copies[i] = h.proc_bytes_copy(b, check, *formals[i].actual, formals[i].mode == 1);
            if (!copies[i]) return std::nullopt;
            arrays[i] = copies[i]->words;
            continue;
        }
        CallHost* ch = h.proc_call_host(b);
        arrays[i] = ch ? byte_argument_words(*ch, check, *formals[i].actual) : std::nullopt;
        if (!arrays[i]) return std::nullopt;
    }
    // Integer arrays in the layout of byte arrays, records by the address of their images (a
    // method's object words come after them).
    std::shared_ptr<EntryParams> passed;
    std::vector<uint32_t> records(n);
    std::vector<std::optional<ProcCallHost::RecordCopy>> record_copies(n);
    for (size_t i = 0; i < n; ++i) {
        if (!formals[i].words) continue;
        if (!passed) {
            passed = std::make_shared<EntryParams>();
            passed->kinds.assign(n, 0);
            passed->layouts.resize(n);
        }
        passed->kinds[i] = formals[i].words;
        const TypeId t = db.decls[sub->params[i]].as<sema::ObjectData>().type;
        CallHost* ch = h.proc_call_host(b);
        if (!ch) return std::nullopt;
        if (formals[i].words == 5) {
            arrays[i] = word_argument_words(*ch, argument_check(ctx, t, frame), *formals[i].actual);
            if (!arrays[i]) return std::nullopt;
            continue;
        }
        if (formals[i].record) {
            std::optional<ProcCallHost::RecordCopy> c = record_copy(h, b, *formals[i].actual, t, formals[i].mode == 1);
            if (!c || !c->layout) return std::nullopt;
            records[i] = c->ptr;
            passed->layouts[i] = c->layout;
            record_copies[i] = std::move(c);
            continue;
        }
        std::optional<RecordArg> r = ch->call_record(*formals[i].actual, t);
        if (!r || !r->layout) return std::nullopt;
        records[i] = r->ptr;
        passed->layouts[i] = std::move(r->layout);
    }
    // The callee's direct form, compiled now when it has no unit yet.
    std::expected<Rc<Code>, std::string> code = subprogram_code(ctx.interp, proc);
    if (!code) return std::nullopt;
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *ctx.interp.jit_units;
    FunctionUnitState& u = function_unit(units, code->get(), scope.get());
    const uint64_t* slot = u.slot;
    const bool itself = units.units_compiling.contains(u.unit);
    if (itself) {
        // A procedure calling itself enters the code being made; any other unit being made may
        // end in a form the fast tier cannot enter.
        const UnitSlot own_slot = h.proc_unit() == u.unit ? unit_jit_state(units, u.unit) : UnitSlot{};
        if (!own_slot.has_slot) return std::nullopt;
        slot = own_slot.slot;
    } else if (u.state == FunctionUnitState::State::Counting) {
        Frame callee = new_call_frame(*code, scope, ctx.interp, proc, sub->body.body->region, frame);
        for (size_t i = 0; i < n; ++i) {
            Value v;
            if (formals[i].words == 5) {
                int64_t* data = nullptr;
                v = new_word_array(arrays[i]->n, 0, Dir::To, data);
                if (arrays[i]->n) std::memset(data, 0, uint64_t{arrays[i]->n} * 8);
            } else if (formals[i].words == 3) {
                const FlatLayout& l = *passed->layouts[i];
                std::vector<uint8_t> zeros(l.size);
                v = read_flat_record(l, zeros.data(), zeros.size());
            } else if (formals[i].real) {
                v = Value::of_real(formals[i].mode == 1 ? std::bit_cast<double>(formals[i].left) : 0.0);
            } else {
                v = arrays[i] ? sample_byte_array(arrays[i]->n)
                              : Value::of_int(formals[i].mode == 1 ? formals[i].left : formals[i].range.first);
            }
            scope_set_slot(*callee.scope, static_cast<uint32_t>(i), std::move(v));
        }
        compile_function(ctx, callee, units, u);
        slot = u.slot;
    }
    // A callee in the frame form is entered without a frame, which its first hand-over makes; a
    // resumable form (it may wait) is called by the interpreter on frames.
    const bool framed = !itself && u.resumable && u.framed;
    if (!itself && (u.state == FunctionUnitState::State::Never || !u.slot || (u.resumable && !framed)))
        return refused(u.state == FunctionUnitState::State::Never ? "it is not compiled"
                       : u.resumable                             ? "its code leaves to the interpreter"
                                                                 : "its code is not ready");
    // The callee's direct form must take the integer arrays and records as they are passed.
    if (passed && (itself || framed || !same_entry(u.entry.get(), *passed)))
        return refused("its code takes its records or integer arrays otherwise");
    // A procedure nested in the process or a subprogram may read its caller's variables, which
    // compiled code keeps in words: the interpreter makes its calls. A frame-form callee takes no
    // object and no out or inout byte array (its frame is made from in words only).
    const sema::RegionId declared_in = db.decls[call.proc].region;
    const bool nested = declared_in.valid() && (db.regions[declared_in].kind == sema::RegionKind::Process ||
                                                db.regions[declared_in].kind == sema::RegionKind::Subprogram);
    const bool byte_outs = std::any_of(formals.begin(), formals.end(), [](const Formal& f) { return f.bytes && f.mode != 0; });
    if (framed && (nested || object || own || byte_outs || !h.proc_goes_on_after_effects() ||
                   may_ask_call_path(ctx.interp, call.proc)))
        return std::nullopt;
    if ((object || own) && !u.object) return refused("its code does not take the object");
    if (goes_on && (itself || u.commits || !u.quiet)) return refused("a method of another object, and this code goes on after it");
    if (!h.proc_other_objects(u, object.get())) return refused("it calls a method of this object as another's");
    std::vector<uint32_t> own_words;
    if (own) {
        const bool outs = std::any_of(formals.begin(), formals.end(), [](const Formal& f) { return f.mode != 0; });
        std::optional<std::vector<uint32_t>> w = h.proc_own_object(u, outs);
        if (!w) return std::nullopt;
        own_words = std::move(*w);
    }
    // The argument pairs: one per formal, four for a byte array.
    std::vector<std::pair<uint8_t, JitOperand>> pairs(n);
    for (size_t i = 0; i < n; ++i) {
        const Formal& f = formals[i];
        if (arrays[i]) {
            const ByteArgWords& w = *arrays[i];
            const auto tag = static_cast<uint8_t>(kArgBytes);
            pairs[i] = {tag, JitOperand::var(w.ptr)};
            continue;
        }
        if (f.words == 3) {
            pairs[i] = {static_cast<uint8_t>(kArgWord), JitOperand::var(records[i])};
            continue;
        }
        if (!f.actual) {
            // A literal default is the word; any other the general tier evaluates.
            const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
            std::shared_ptr<const Lx> d = o->default_value ? lowered_expr(ctx.interp, *o->default_value) : nullptr;
            const auto* c = d ? d->get_if<lx::Const>() : nullptr;
            const std::optional<int64_t> real = f.real ? real_default_word(ctx, frame, *o) : std::nullopt;
            if (c && c->value.is_int())
                pairs[i] = {static_cast<uint8_t>(kArgWord), JitOperand::imm(c->value.int_value())};
            else if (real)
                pairs[i] = {static_cast<uint8_t>(kArgWord), JitOperand::imm(*real)};
            else
                pairs[i] = {static_cast<uint8_t>(kArgDefault), JitOperand::imm(0)};
        } else if (f.mode == 1) {
            pairs[i] = {static_cast<uint8_t>(kArgWord), JitOperand::imm(f.left)};
        } else if (f.real) {
            // Checked against the formal's subtype: outside it the interpreter makes the call.
            CallHost* ch = h.proc_call_host(b);
            const TypeId t = db.decls[sub->params[i]].as<sema::ObjectData>().type;
            std::optional<uint32_t> v = ch ? ch->call_real(*f.actual, t) : std::nullopt;
            if (!v) return std::nullopt;
            pairs[i] = {static_cast<uint8_t>(kArgWord), JitOperand::var(*v)};
        } else {
            std::optional<uint32_t> v = h.proc_expr(b, *f.actual);
            if (!v) return std::nullopt;
            pairs[i] = {static_cast<uint8_t>(kArgWord), JitOperand::var(*v)};
        }
    }
    std::vector<uint32_t> targets;
    for (const Formal& f : formals) {
        if (f.mode == 0 || f.bytes || f.record) continue;
        std::optional<uint32_t> t = f.real ? h.proc_real_target(f.slot) : h.proc_target(f.slot);
        if (!t) return std::nullopt;
        targets.push_back(*t);
    }
    const auto site = static_cast<uint32_t>(units.proc_sites.size());
    ProcCallSite& s = units.proc_sites.emplace_back();
    s.name = std::string(db.text(db.decls[call.proc].name));
    s.slot = slot;
    s.framed = framed;
    s.proc = call.proc;
    s.region = sub->body.body->region;
    s.unit = &u;
    if (object) {
        s.plain = false;
        s.object = object.get();
        s.object_hold = std::shared_ptr<const void>(object.get(), [keep = object](const void*) {});
    }
    s.own_words = static_cast<uint32_t>(own_words.size());
    for (size_t i = 0; i < n; ++i) {
        if (formals[i].mode != 0 && !formals[i].record) {
            s.out_actuals.push_back({formals[i].actual->ty, formals[i].actual_range});
            s.out_reals.push_back(formals[i].real);
        }
        s.reals.push_back(formals[i].real);
        if (formals[i].bytes) s.byte_types.push_back(db.decls[sub->params[i]].as<sema::ObjectData>().type);
    }
    for (const Formal& f : formals) {
        s.modes.push_back(f.mode);
        s.ranges.push_back(f.range);
        s.kinds.push_back(f.bytes || f.words == 5 ? 1 : f.record ? 2 : 0);
    }
    // A byte array's address, left bound, length and ascending flag, in its formal's place.
    std::vector<std::pair<uint8_t, JitOperand>> all;
    for (size_t i = 0; i < n; ++i) {
        all.push_back(pairs[i]);
        if (!arrays[i]) continue;
        const auto tag = static_cast<uint8_t>(kArgBytes);
        all.push_back({tag, JitOperand::var(arrays[i]->left)});
        all.push_back({tag, JitOperand::var(arrays[i]->len)});
        all.push_back({tag, JitOperand::var(arrays[i]->asc)});
    }
    for (const uint32_t w : own_words) all.push_back({static_cast<uint8_t>(kArgWord), JitOperand::var(w)});
    if (all.size() > 32) return std::nullopt;
    for (size_t k = 0; k < all.size(); ++k)
        h.proc_emit(b, inst::Arg{static_cast<uint8_t>(k), all[k].first, all[k].second});
    const uint32_t r = h.proc_new_var();
    h.proc_emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::CallProc)}, r,
                            {JitOperand::imm(site), depth ? JitOperand::var(*depth) : JitOperand::imm(0),
                             JitOperand::imm(static_cast<int64_t>(2 * all.size()))}});
    const uint32_t fast = h.proc_new_block();
    h.proc_end(b, term::Branch{r, general, fast});
    // The out words, checked against their actuals' subtypes before any is stored: one outside
    // gives up, and the interpreter makes the call again and reports it.
    std::vector<uint32_t> outs;
    for (const Formal& f : formals) {
        if (f.mode == 0 || f.bytes || f.record) continue;
        const uint32_t w = h.proc_new_var();
        h.proc_emit(fast, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::TakeOut)}, w,
                                   {JitOperand::imm(0), JitOperand::imm(static_cast<int64_t>(outs.size()))}});
        if (f.real)
            h.proc_real_check(fast, w, f.actual->ty);
        else
            h.proc_emit(fast, inst::Check{w, f.actual_range.first, f.actual_range.second, f.actual->ty.value, true});
        outs.push_back(w);
    }
    uint32_t k = 0;
    for (const Formal& f : formals)
        if (f.mode != 0 && !f.bytes && !f.record) {
            h.proc_store(fast, targets[k], f.slot, outs[k]);
            ++k;
        }
    // The byte arrays the callee wrote, back into their places.
    for (size_t i = 0; i < n; ++i)
        if (copies[i]) h.proc_bytes_back(fast, *formals[i].actual, *copies[i]);
    for (size_t i = 0; i < n; ++i)
        if (record_copies[i]) h.proc_record_back(fast, *formals[i].actual, *record_copies[i]);
    return fast;
}

void count_call_tier(ExecCtx& ex, const Frame& frame, const lx::Call& c) {
    if (!ex.interp.db) return;
    const sema::Db& db = *ex.interp.db;
    const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined()) return;
    int64_t kind = kStatEmptySlot;
    bool omitted = c.args.size() < sub->params.size();
    for (const LArg& a : c.args)
        if (const auto* x = std::get_if<lx::ActualArg>(&a.kind); x && !x->actual) omitted = true;
    if (omitted) {
        kind = kStatDefault;
    } else if (c.object) {
        kind = kStatObject;
    } else if (std::expected<Rc<Code>, std::string> code = subprogram_code(ex.interp, c.func);
               !code || sub->purity != sema::Purity::Pure) {
        // Only pure functions compile.
        kind = kStatNoTarget;
    } else if (const JitUnits* units = ex.interp.jit_units.get()) {
        auto u = units->functions.find({code->get(), frame.decl_scope.get()});
        if (u != units->functions.end() && u->second.state == FunctionUnitState::State::Never) kind = kStatNoTarget;
        else if (u != units->functions.end() && u->second.slot && *u->second.slot != 0) kind = kStatRefused;
    }
    count_jit_stat(std::string(db.text(db.decls[c.func].name)), kind, 0);
}

std::optional<std::string> run_call_for_compiled(ExecCtx& ctx, Frame& frame, uint64_t at) {
    const auto* call = frame.code->ops.at(at).get_if<op::Call>();
    VEXA_CHECK(call != nullptr, "internal error: entered unreachable code: a call operation");
    CallOutcome o = call_procedure(ctx, *call, frame);
    if (o.kind == CallOutcome::Kind::Error) return std::move(o.error);
    if (o.kind == CallOutcome::Kind::Done) return std::nullopt;
    std::expected<Frame, std::string> done = run_procedure_frame(ctx, std::move(o.frame));
    if (!done) return std::move(done.error());
    auto back = finish_procedure_frame(ctx, *done, frame);
    if (!back) return std::move(back.error());
    return std::nullopt;
}

void count_handed_call(ExecCtx& ctx, const Frame& frame, uint64_t at) {
    const auto* call = frame.code && at < frame.code->ops.size() ? frame.code->ops[at].get_if<op::Call>() : nullptr;
    if (!call || !ctx.interp.db) return;
    const sema::Db& db = *ctx.interp.db;
    int64_t kind = kStatObject;
    if (!call->object) {
        // A callee with compiled code the fast tier did not take (its arguments' shape), else one
        // without.
        kind = kStatNoTarget;
        std::expected<Rc<Code>, std::string> code = subprogram_code(ctx.interp, call->proc);
        const JitUnits* units = ctx.interp.jit_units.get();
        if (code && units) {
            auto u = units->functions.find({code->get(), frame.decl_scope.get()});
            if (u != units->functions.end() && u->second.slot && *u->second.slot != 0) kind = kStatRefused;
        }
    }
    count_jit_stat(std::string(db.text(db.decls[call->proc].name)), kind, 0);
}

uint64_t take_out_word(RtContext* ctx, uint64_t index) {
    RtState& st = state_of(ctx);
    if (index >= st.out_count) {
        ctx->bail_out = 1;
        return 0;
    }
    return st.out_words[index];
}

void add_callx_symbols(jit::RuntimeSymbols& s) {
    s.named.push_back({"vexa_rt_callx", reinterpret_cast<uint64_t>(&vexa_rt_callx)});
}

}  // namespace vexa::sim

using vexa::jit::RtContext;
using namespace vexa::sim;

extern "C" uint64_t vexa_rt_callx(RtContext* ctx, uint64_t op, uint64_t w1, uint64_t w2, uint64_t pairs,
                                  uint64_t words) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        if (op == static_cast<uint64_t>(OpKind::Call)) {
            // w2: the unit's expression entry of the call: made by the callee's compiled code
            // when it takes it (the fast tier), else by the interpreter.
            if (std::optional<uint64_t> r = runtime_fast_call(ctx, w2)) {
                if (st->stats) count_fast_function_call(ctx, w2);
                return *r;
            }
            if (st && st->stats) count_function_call(ctx, w2);
            return runtime_eval_expression(ctx, w2);
        }
        if (op == static_cast<uint64_t>(OpKind::Drive)) return drive_for_compiled(ctx, w2);
        if (op != static_cast<uint64_t>(OpKind::CallProc) || !st || !st->exec || !st->exec->interp.jit_units) return 1;
        JitUnits& units = *st->exec->interp.jit_units;
        const bool stats = st->stats;
        auto general = [&](int64_t kind) -> uint64_t {
            if (stats) count_call_stat(units, w1, kind);
            return 1;
        };
        if (w1 >= units.proc_sites.size()) return general(kStatRefused);
        const ProcCallSite& site = units.proc_sites[w1];
        const uint64_t n = words / 2;
        const auto* p = reinterpret_cast<const uint64_t*>(pairs);
        for (uint64_t i = 0; i < n; ++i)
            if (p[2 * i] == kArgDefault) return general(kStatDefault);
        if (!site.plain && !site.object) return general(kStatObject);
        if (!site.slot) return general(kStatNoTarget);
        if (*site.slot == 0 && !units.pending.empty() && !units.busy) collect_background_compiles(units);
        if (*site.slot == 0) return general(kStatEmptySlot);
        // One pair per formal, four for a byte array: its address in the formal's place, its
        // left bound, right bound, ascending flag and length after the depth.
        const uint64_t formals = site.modes.size();
        if (formals > kFastArgs || site.kinds.size() != formals) return general(kStatRefused);
        std::array<uint64_t, kFastWords> args;
        std::array<uint64_t, kFastWords> after;
        uint64_t at = 0, extra = 0;
        for (uint64_t i = 0; i < formals; ++i) {
            if (site.kinds[i] == 1) {
                if (at + 4 > n || extra + 4 + formals + 1 > kFastWords) return general(kStatRefused);
                for (uint64_t k = 0; k < 4; ++k)
                    if (p[2 * (at + k)] != kArgBytes) return general(kStatRefused);
                const uint64_t left = p[2 * at + 3], len = p[2 * at + 5], asc = p[2 * at + 7];
                args[i] = p[2 * at + 1];
                after[extra] = left;
                after[extra + 1] = asc ? left + len - 1 : left - len + 1;
                after[extra + 2] = asc;
                after[extra + 3] = len;
                extra += 4;
                at += 4;
                continue;
            }
            if (at >= n || p[2 * at] != kArgWord) return general(kStatRefused);
            const auto w = static_cast<int64_t>(p[2 * at + 1]);
            if (site.modes[i] != 1 && (w < site.ranges[i].first || w > site.ranges[i].second))
                return general(kStatRefused);
            args[i] = static_cast<uint64_t>(w);
            ++at;
        }
        if (at + site.own_words != n) return general(kStatRefused);
        const int64_t depth = w2 == 0 ? kProcessCallDepth : static_cast<int64_t>(w2) - 1;
        if (depth <= 0) return general(kStatRefused);
        args[formals] = static_cast<uint64_t>(depth);
        for (uint64_t k = 0; k < extra; ++k) args[formals + 1 + k] = after[k];
        // A method's object last: its byte-array fields' words, then its table of variables.
        size_t words_in = formals + 1 + extra;
        if (site.object && !method_object_words(st->exec->interp, *site.unit,
                                                static_cast<const DeclScope*>(site.object), args, words_in))
            return general(kStatRefused);
        if (words_in + site.own_words > kFastWords) return general(kStatRefused);
        for (uint64_t k = 0; k < site.own_words; ++k) args[words_in + k] = p[2 * (at + k) + 1];
        if (site.framed) [[unlikely]] {
            const uint64_t r = framed_fast_call(ctx, *st, site, args.data(), static_cast<uint64_t>(depth));
            if (r == kGeneralTier) return general(kStatRefused);
            if (r == 0 && !ctx->bail_out && stats) count_call_stat(units, w1, kStatFast);
            return r;
        }
        uint64_t result[kProcedureResultWords] = {};
        const uint32_t position = ctx->position, file = ctx->file;
        // The callee's effects apart from the caller's, to tell whether its give-up may be repeated.
        const bool caller_effect = std::exchange(st->effect, false);
        using Entry = int32_t (*)(RtContext*, uint64_t*, uint64_t*, int64_t);
        const int32_t status = reinterpret_cast<Entry>(*site.slot)(ctx, args.data(), result, -1);
        ctx->position = position;
        ctx->file = file;
        const bool callee_effect = st->effect;
        st->effect = caller_effect || callee_effect;
        if (st->fault) {
            ctx->bail_out = 1;
            return 0;
        }
        if (status != 0 || ctx->bail_out) {
            if (callee_effect) {
                // Made again by the general tier, its effect would happen twice.
                return fail_call(ctx, *st, position, std::string(kStoppedAfterEffect));
            }
            // The callee changed nothing: the general tier makes the whole call (the words a frame
            // form left are not used).
            st->left_words.clear();
            ctx->bail_out = 0;
            return general(kStatRefused);
        }
        uint32_t k = 0;
        for (uint64_t i = 0; i < formals && k < kProcedureResultWords; ++i) {
            // Byte arrays and records are written where their address word points.
            if (site.modes[i] == 0 || site.kinds[i] != 0) continue;
            st->out_words[k] = result[k];
            ++k;
        }
        st->out_count = k;
        // A method's code has written its object.
        if (site.object || (site.own_words && site.unit->commits)) st->effect = true;
        if (stats) count_call_stat(units, w1, kStatFast);
        return 0;
    } catch (...) {
        if (st) st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 0;
    }
}

extern "C" uint64_t vexa_rt_chain_push(RtContext* ctx, uint64_t tag, uint64_t words, uint64_t count,
                                       uint64_t second) noexcept {
    RtState& st = *static_cast<RtState*>(ctx->state);
    try {
        RtState::ChainRecord& r = st.chain_stack.emplace_back();
        if (!st.spare_chain_words.empty()) {
            r.words.swap(st.spare_chain_words.back());
            st.spare_chain_words.pop_back();
        }
        r.words.clear();
        const auto* w = reinterpret_cast<const uint64_t*>(words);
        if (static_cast<int64_t>(count) > 0) r.words.assign(w, w + count);
        r.tag = tag;
        r.second = second;
        return 0;
    } catch (...) {
        st.fault = std::current_exception();
        ctx->bail_out = 1;
        return 0;
    }
}

extern "C" uint64_t vexa_rt_chain_pop(RtContext* ctx, uint64_t destination, uint64_t count) noexcept {
    RtState& st = *static_cast<RtState*>(ctx->state);
    if (st.chain_stack.empty()) return static_cast<uint64_t>(-1);
    RtState::ChainRecord r = std::move(st.chain_stack.back());
    st.chain_stack.pop_back();
    const uint64_t want = static_cast<int64_t>(count) > 0 ? count : 0;
    if (r.words.size() != want) return static_cast<uint64_t>(-1);
    if (want) std::memcpy(reinterpret_cast<void*>(destination), r.words.data(), want * sizeof(uint64_t));
    // Its storage serves the next push; a few are enough for the chains of one entry.
    if (st.spare_chain_words.size() < 8) {
        try {
            st.spare_chain_words.push_back(std::move(r.words));
        } catch (...) {
        }
    }
    return r.tag;
}
