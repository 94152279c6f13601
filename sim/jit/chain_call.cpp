#include "sim/jit/chain_call.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "jit/ir.h"
#include "sim/code.h"
#include "sim/interp/calls.h"
#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/signals.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/interp/var_ref.h"
#include "sim/jit/bytes.h"
#include "sim/jit/calls.h"
#include "sim/jit/callx.h"
#include "sim/jit/compile.h"
#include "sim/jit/flat.h"
#include "sim/jit/records.h"
#include "sim/jit/sig_handles.h"
#include "sim/jit/static_eval.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/units.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using namespace vexa::jit;

thread_local std::string t_refusal;

// One parameter as the call passes it.
struct Passed {
    enum class Kind : uint8_t { In, Out, Inout, Signal, Bytes, ByName, Record } kind = Kind::In;
    const Lx* actual = nullptr;
    Value signal;            // Signal: the actual
    int64_t first = 0;       // the word a scalar's sample frame and an out parameter start with
    uint32_t slot = 0;       // Out, Inout: the process's variable
    std::optional<int64_t> fixed;  // In: a value the call fixes (a default, a constant)
    bool real = false;             // In: `fixed` holds a REAL's bits
    std::optional<std::pair<int64_t, int64_t>> check;  // In, Inout: the formal's range, when tested
    Value bytes;  // Bytes: the value the call fixes (a literal, a package constant), else `actual`'s
    std::shared_ptr<const Lx> name;  // ByName: the shared variable
    std::optional<ChainRecordArg> record;  // Record: the constant's image
};

// A constant byte-array formal: what the call passes (a fixed value or an actual to translate);
// false when the argument is of another kind.
bool byte_passed(ExecCtx& ctx, DeclId formal, const sema::ObjectData& o, const LArg& arg, Frame& frame, Passed& p) {
    const sema::Db& db = *ctx.interp.db;
    if (o.cls != sema::ObjectClass::Constant || o.mode != sema::Mode::In || !is_byte_value_type(db, o.type))
        return false;
    p.kind = Passed::Kind::Bytes;
    auto fixed = [&](const Value& v) {
        if (!v.is_array() || !v.array().elems.is_bytes() || v.array().length() > UINT32_MAX) return false;
        p.bytes = v;
        return true;
    };
    if (const auto* f = std::get_if<lx::FixedArg>(&arg.kind)) return f->row == lx::kNoRow && fixed(f->value);
    if (const auto* v = std::get_if<lx::ValueArg>(&arg.kind)) {
        p.actual = &v->value;
        return true;
    }
    const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
    if (!a) return false;
    if (a->actual) {
        p.actual = a->actual.get();
        return true;
    }
    // An open actual: a default that is a literal or a package's constant, the same at every call.
    std::shared_ptr<const Lx> d = o.default_value ? lowered_expr(ctx.interp, *o.default_value) : nullptr;
    if (!d) return false;
    const auto* g = d->get_if<lx::Global>();
    const auto* c = g ? db.decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    if (d->tag() != LxTag::Str && !(c && c->cls == sema::ObjectClass::Constant)) return false;
    EvalResult v = eval_parameter_default(ctx, formal, frame);
    return v && fixed(*v);
}

// The words of byte-array argument `actual`, a call whose result has its bounds only at run time,
// in block b: its bytes stay in the byte arena, which a suspension keeps with the chain.
std::optional<ByteArgWords> open_byte_words(uint32_t b, CallHost& ch, size_t mark, const ParamCheck& check,
                                            const Lx& actual) {
    if (ch.call_block() != b) return std::nullopt;
    ch.call_func().blocks[b].insts.resize(mark);
    std::optional<ByteArgWords> w = open_byte_argument_words(ch, check, actual);
    if (!w || ch.call_block() != b) return std::nullopt;
    return w;
}

// The words of byte-array argument `p` in block b: its address, left and right bounds, direction
// and length. An actual's bytes are copied into the byte arena, which a suspension keeps with the
// chain; a fixed value's bytes stay where the run keeps them.
std::optional<ByteArgWords> byte_words(ProcCallHost& h, uint32_t b, const sema::ObjectData& o, Passed& p,
                                       JitUnits& units) {
    ExecCtx& ctx = h.proc_ctx();
    auto word = [&](int64_t x) {
        const uint32_t v = h.proc_new_var();
        h.proc_emit(b, inst::Const{v, x});
        return v;
    };
    ByteArgWords w;
    if (!p.actual) {
        const Array& a = p.bytes.array();
        const uint64_t n = a.length();
        w.n = static_cast<uint32_t>(n);
        w.ptr = word(n ? static_cast<int64_t>(reinterpret_cast<uintptr_t>(a.elems.bytes.data())) : 1);
        w.left = word(a.left);
        w.right = word(a.right());
        w.asc = word(a.dir == Dir::To ? 1 : 0);
        w.len = word(static_cast<int64_t>(n));
        units.chain_constants.push_back(p.bytes);
        return w;
    }
    CallHost* ch = h.proc_call_host(b);
    if (!ch) return std::nullopt;
    const ParamCheck check = argument_check(ctx, o.type, h.proc_frame());
    const size_t mark = ch->call_func().blocks[b].insts.size();
    std::optional<ByteArgWords> x = byte_argument_words(*ch, check, *p.actual);
    if (!x) return open_byte_words(b, *ch, mark, check, *p.actual);
    w = *x;
    const uint32_t copy = h.proc_new_var(), empty = h.proc_new_var();
    h.proc_emit(b, inst::Alloc{copy, x->len});
    h.proc_emit(b, inst::MemMove{copy, x->ptr, x->len});
    h.proc_emit(b, inst::Bin{JitBinOp::Eq, empty, x->len, word(0)});
    w.ptr = h.proc_new_var();
    h.proc_emit(b, inst::Select{w.ptr, empty, word(1), copy});
    return w;
}

bool within(std::pair<int64_t, int64_t> inner, std::pair<int64_t, int64_t> outer) {
    return inner.first >= outer.first && inner.second <= outer.second;
}

// The value of a scalar formal's default that is the same at every call (static); none for
// another.
std::optional<int64_t> static_default(ExecCtx& ctx, const sema::ObjectData& formal, Frame& frame) {
    if (!formal.default_value) return std::nullopt;
    std::shared_ptr<const Lx> d = lowered_expr(ctx.interp, *formal.default_value);
    if (!d) return std::nullopt;
    std::optional<Value> v = static_scalar_value(ctx, *d, frame);
    if (!v || !v->is_int()) return std::nullopt;
    return v->int_value();
}

// The value of a REAL argument that is the same at every call (a literal, a constant, a static
// default) and lies in the formal's subtype; none for another.
std::optional<double> static_real_argument(ExecCtx& ctx, const sema::ObjectData& formal, const LArg& arg,
                                           Frame& frame) {
    std::optional<Value> v;
    if (const auto* f = std::get_if<lx::FixedArg>(&arg.kind)) {
        if (f->row == lx::kNoRow) v = f->value;
    } else if (const auto* x = std::get_if<lx::ValueArg>(&arg.kind)) {
        v = static_scalar_value(ctx, x->value, frame);
    } else if (const auto* a = std::get_if<lx::ActualArg>(&arg.kind)) {
        if (a->actual) {
            v = static_scalar_value(ctx, *a->actual, frame);
        } else if (formal.default_value) {
            std::shared_ptr<const Lx> d = lowered_expr(ctx.interp, *formal.default_value);
            if (d) v = static_scalar_value(ctx, *d, frame);
        }
    }
    if (!v || !v->is_real()) return std::nullopt;
    std::optional<RealRangeValue> r = static_real_range(ctx, formal.type, frame);
    if (!r) return std::nullopt;
    const double low = r->dir == Dir::To ? r->left : r->right, high = r->dir == Dir::To ? r->right : r->left;
    const double x = v->real_value();
    if (!(x >= low && x <= high)) return std::nullopt;
    return x;
}

// Whether frame f stands after every declaration of its code: they have been elaborated.
bool declarations_elaborated(const Frame& f) {
    if (!f.code) return false;
    const auto& ops = f.code->ops;
    for (uint64_t k = f.pc; k < ops.size(); ++k)
        if (ops[k].get_if<op::Elab>()) return false;
    return true;
}

// Why `form` does not take the shared variables `passed` names by name where the call passes
// them, or takes one where the call passes none.
std::optional<std::string> chain_by_name_refusal(const ChainForm& form, const std::vector<Passed>& passed) {
    for (size_t i = 0; i < passed.size(); ++i) {
        const Lx* given = passed[i].kind == Passed::Kind::ByName ? passed[i].name.get() : nullptr;
        if (std::optional<std::string> why = by_name_mismatch(form, i, given)) return why;
        const FlatLayout* layout = passed[i].kind == Passed::Kind::Record ? passed[i].record->layout.get() : nullptr;
        if (std::optional<std::string> why = record_mismatch(form, i, layout)) return why;
        if (given && !form.leaves) return fmt::format("argument {}: {}", i, kSharedDefaultWhy);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> by_name_mismatch(const ChainForm& form, size_t i, const Lx* given) {
    const Lx* took = i < form.by_name.size() ? form.by_name[i].get() : nullptr;
    if (!took && !given) return std::nullopt;
    if (!took) return fmt::format("argument {}: its chain form takes no shared variable by name", i);
    if (!given) return fmt::format("argument {}: its chain form takes a shared variable by name", i);
    if (!same_global(*took, *given)) return fmt::format("argument {}: its chain form takes another shared variable", i);
    return std::nullopt;
}

namespace {

// Whether aggregate `e` is made of literals and package constants alone (its fields named or in
// order): its value is the same at every evaluation.
bool fixed_aggregate(ExecCtx& ctx, const Lx& e, Frame& frame, int depth) {
    if (depth > 16) return false;
    if (const auto* q = e.get_if<lx::Qualified>()) return fixed_aggregate(ctx, *q->operand, frame, depth + 1);
    const auto* a = e.get_if<lx::Aggregate>();
    if (!a) return false;
    for (const LElement& el : a->elements) {
        for (const LChoice& c : el.choices)
            if (!std::holds_alternative<lx::FieldChoice>(c.kind) && !std::holds_alternative<lx::OthersChoice>(c.kind))
                return false;
        const Lx& v = el.value;
        if (el.each || !(v.tag() == LxTag::Str || is_static_expr(ctx, v, frame) || fixed_aggregate(ctx, v, frame, depth + 1)))
            return false;
    }
    return true;
}

}  // namespace

std::optional<ChainRecordArg> chain_record_argument(ExecCtx& ctx, DeclId formal, const sema::ObjectData& o,
                                                    const LArg& arg, const Lx* actual, Frame& frame, JitUnits& units) {
    Interp& interp = ctx.interp;
    if (!interp.db || o.cls != sema::ObjectClass::Constant || o.mode != sema::Mode::In) return std::nullopt;
    // A package constant, or an aggregate of literals and package constants: the same value at
    // every call.
    auto package_constant = [&](const Lx& e) {
        const auto* g = e.get_if<lx::Global>();
        return (g && is_package_constant(interp, g->decl)) || fixed_aggregate(ctx, e, frame, 0);
    };
    EvalResult v = fail("");
    if (const auto* f = std::get_if<lx::FixedArg>(&arg.kind)) {
        if (f->row != lx::kNoRow) return std::nullopt;
        v = f->value;
    } else if (actual) {
        if (!package_constant(*actual)) return std::nullopt;
        v = eval_expr(ctx, *actual, frame);
    } else {
        if (!std::holds_alternative<lx::ActualArg>(arg.kind) || !o.default_value) return std::nullopt;
        std::shared_ptr<const Lx> d = lowered_expr(interp, *o.default_value);
        if (!d || !package_constant(*d)) return std::nullopt;
        v = eval_parameter_default(ctx, formal, frame);
    }
    if (!v || !v->is_record()) return std::nullopt;
    FlatLayouts layouts;
    std::shared_ptr<const FlatLayout> layout = record_layout(ctx, frame, layouts, o.type);
    if (!layout || layout->size == 0 || !flat_record_shaped(*layout, *v)) return std::nullopt;
    std::vector<uint8_t>& image = units.chain_images.emplace_back(layout->size);
    if (!write_flat_record(*layout, *v, image.data(), image.size())) {
        units.chain_images.pop_back();
        return std::nullopt;
    }
    return ChainRecordArg{std::move(layout), image.data(), std::make_shared<const Value>(std::move(*v))};
}

std::optional<std::string> record_mismatch(const ChainForm& form, size_t i, const FlatLayout* given) {
    const FlatLayout* took = i < form.records.size() ? form.records[i].get() : nullptr;
    if (!took && !given) return std::nullopt;
    if (!took || !given || !same_layout(took, given))
        return fmt::format("argument {}: its chain form takes another record", i);
    return std::nullopt;
}

bool same_global(const Lx& a, const Lx& b) {
    const auto* x = a.get_if<lx::Global>();
    const auto* y = b.get_if<lx::Global>();
    return x && y && x->decl == y->decl;
}

const std::string& chain_call_refusal() { return t_refusal; }

bool shared_variable_default(Interp& interp, const sema::ObjectData& o) {
    if (!interp.db || !o.default_value) return false;
    std::shared_ptr<const Lx> d = lowered_expr(interp, *o.default_value);
    const auto* g = d ? d->get_if<lx::Global>() : nullptr;
    const auto* v = g ? interp.db->decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    return v && v->cls == sema::ObjectClass::SharedVariable;
}

std::shared_ptr<const Lx> shared_default_name(Interp& interp, const sema::ObjectData& o) {
    if (!interp.db || o.cls != sema::ObjectClass::Constant || o.mode != sema::Mode::In || !o.default_value ||
        !is_byte_value_type(*interp.db, o.type))
        return nullptr;
    std::shared_ptr<const Lx> d = lowered_expr(interp, *o.default_value);
    const auto* g = d ? d->get_if<lx::Global>() : nullptr;
    const auto* v = g ? interp.db->decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    if (!v || v->cls != sema::ObjectClass::SharedVariable || v->type != o.type) return nullptr;
    return d;
}

std::shared_ptr<const Lx> shared_actual_name(const sema::Db& db, const sema::ObjectData& o, const LArg& arg) {
    const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
    const Lx* actual = a ? a->actual.get() : nullptr;
    const auto* g = actual ? actual->get_if<lx::Global>() : nullptr;
    const auto* v = g ? db.decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    if (!v || v->cls != sema::ObjectClass::SharedVariable || v->type != o.type ||
        o.cls != sema::ObjectClass::Constant || o.mode != sema::Mode::In || !is_byte_value_type(db, o.type))
        return nullptr;
    return a->actual;
}

std::shared_ptr<const Lx> by_name_variable(const sema::Db& db, const Value& v) {
    if (!v.is_by_ref()) return nullptr;
    const std::shared_ptr<const Lx>& name = frozen_ref(v.var_ref()).name;
    const auto* g = name ? name->get_if<lx::Global>() : nullptr;
    const auto* o = g ? db.decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    return o && o->cls == sema::ObjectClass::SharedVariable ? name : nullptr;
}

std::optional<std::string> enclosing_objects_refusal(const sema::Db& db, DeclId proc) {
    const sema::RegionId declared_in = db.decls[proc].region;
    if (!declared_in.valid()) return std::nullopt;
    const sema::Region& r = db.regions[declared_in];
    if (r.kind == sema::RegionKind::Subprogram || r.kind == sema::RegionKind::Protected)
        return "declared in a subprogram or a protected type";
    if (r.kind != sema::RegionKind::Process) return std::nullopt;
    // What is declared before the body's text, by position (a body given apart from its
    // declaration sees what comes between): its own declarations and statements lie in it.
    uint32_t end = db.decls[proc].span.start;
    const auto* sub = db.decls[proc].get_if<sema::SubprogramData>();
    if (sub && sub->body.body) {
        for (sema::DeclId d : db.regions[sub->body.body->region].decls) end = std::max(end, db.decls[d].span.start);
        if (!sub->body.body->statements.empty()) end = std::max(end, sub->body.body->statements[0].span.start);
    }
    for (sema::DeclId k : r.decls) {
        const sema::Decl& d = db.decls[k];
        const auto* o = d.get_if<sema::ObjectData>();
        if (d.span.start < end && ((o && o->cls != sema::ObjectClass::Constant) || d.get_if<sema::ObjectAliasData>()))
            return "declared in a process after its variables";
    }
    return std::nullopt;
}

std::optional<ChainCall> translate_chain_call(ProcCallHost& h, uint32_t b, uint64_t op, const op::Call& call) {
    ExecCtx& ctx = h.proc_ctx();
    t_refusal.clear();
    auto no = [](std::string why) -> std::optional<ChainCall> {
        t_refusal = std::move(why);
        return std::nullopt;
    };
    if (!ctx.interp.db || ctx.interp.has_return_identifiers) return std::nullopt;
    if (call.object) return no("a method");
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[call.proc].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || sub->return_type || sub->purity != sema::Purity::Procedure ||
        sub->body.kind != sema::SubprogramImplKind::Body || !sub->body.body)
        return no("not a procedure with a body");
    const size_t n = sub->params.size();
    if (n != call.args.size() || n >= 31) return no(fmt::format("{} parameters", n));
    if (std::optional<std::string> why = enclosing_objects_refusal(db, call.proc)) return no(std::move(*why));
    Frame& frame = h.proc_frame();
    // The callee's code takes the process's constants as they are now: only once they are set.
    if (db.decls[call.proc].region.valid() && db.regions[db.decls[call.proc].region].kind == sema::RegionKind::Process &&
        !declarations_elaborated(frame))
        return no("declared in a process whose declarations have not been elaborated");
    std::vector<Passed> passed(n);
    for (size_t i = 0; i < n; ++i) {
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o || o->mode == sema::Mode::Buffer || o->mode == sema::Mode::Linkage) return no(fmt::format("argument {}", i));
        Passed& p = passed[i];
        const LArg& arg = call.args[i];
        if (o->cls == sema::ObjectClass::Signal) {
            // A whole signal the process names the same at every call.
            p.kind = Passed::Kind::Signal;
            if (const auto* f = std::get_if<lx::FixedArg>(&arg.kind)) {
                // Its value, or the process's signal row that holds it.
                const auto& rows = ctx.process.signal_rows;
                if (f->row != lx::kNoRow && f->row < rows.size() && rows[f->row].is_signal()) p.signal = rows[f->row];
                else if (f->row == lx::kNoRow && f->value.is_signal()) p.signal = f->value;
                else return no(fmt::format("argument {}", i));
                continue;
            }
            const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
            if (!a || !a->actual) return no(fmt::format("argument {}", i));
            const LxTag t = a->actual->tag();
            if (t != LxTag::Signal && t != LxTag::Name && t != LxTag::Global) return no(fmt::format("argument {}", i));
            std::expected<SignalTarget, std::string> target = eval_assignment_target(ctx, *a->actual, frame);
            if (!target || !target->ref || !target->places.empty()) return no(fmt::format("argument {}", i));
            p.signal = Value::of_signal(target->ref);
            continue;
        }
        if (o->mode == sema::Mode::In && o->cls != sema::ObjectClass::Signal && is_real_class(db, o->type)) {
            // A REAL the call fixes, as its bits.
            std::optional<double> r = static_real_argument(ctx, *o, arg, frame);
            if (!r) return no(fmt::format("argument {}", i));
            p.fixed = static_cast<int64_t>(std::bit_cast<uint64_t>(*r));
            p.real = true;
            continue;
        }
        if (o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In &&
            sema::base_kind(db, o->type) == sema::TypeKind::Record) {
            const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
            const auto* v = std::get_if<lx::ValueArg>(&arg.kind);
            const Lx* actual = v ? &v->value : a && a->actual ? a->actual.get() : nullptr;
            if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
            p.record = chain_record_argument(ctx, sub->params[i], *o, arg, actual, frame, *ctx.interp.jit_units);
            if (!p.record) return no(fmt::format("argument {}: a record not fixed here", i));
            p.kind = Passed::Kind::Record;
            continue;
        }
        if ((p.name = shared_actual_name(db, *o, arg))) {
            // A shared variable given whole: the interpreter passes it by reference.
            p.kind = Passed::Kind::ByName;
            continue;
        }
        if (byte_passed(ctx, sub->params[i], *o, arg, frame, p)) continue;
        if (p.kind == Passed::Kind::Bytes && !p.actual && shared_variable_default(ctx.interp, *o)) {
            // Passed by reference: the callee's form takes the variable by name.
            p.name = std::holds_alternative<lx::ActualArg>(arg.kind) ? shared_default_name(ctx.interp, *o) : nullptr;
            if (!p.name) return no(fmt::format("argument {}: {}", i, kSharedDefaultWhy));
            p.kind = Passed::Kind::ByName;
            continue;
        }
        if (p.kind == Passed::Kind::Bytes) return no(fmt::format("argument {}: a byte array not passed here", i));
        if ((o->cls != sema::ObjectClass::Constant && o->cls != sema::ObjectClass::Variable) ||
            !word_valued(db, o->type))
            return no(fmt::format("argument {}: of type {}", i, sema::type_display_name(db, o->type)));
        std::optional<std::pair<int64_t, int64_t>> range = h.proc_range(o->type);
        if (!range) return no(fmt::format("argument {}", i));
        p.first = range->first;
        if (const auto* f = std::get_if<lx::FixedArg>(&arg.kind)) {
            // Inside the formal's subtype, else the interpreter makes the call and reports it.
            if (o->mode != sema::Mode::In || f->row != lx::kNoRow || !f->value.is_int() ||
                f->value.int_value() < range->first || f->value.int_value() > range->second)
                return no(fmt::format("argument {}", i));
            p.fixed = f->value.int_value();
            continue;
        }
        const auto* v = std::get_if<lx::ValueArg>(&arg.kind);
        const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
        p.actual = v ? &v->value : a && a->actual ? a->actual.get() : nullptr;
        if (!p.actual && a && o->mode == sema::Mode::In) {
            // An open actual: the formal's default, when static.
            std::optional<int64_t> d = static_default(ctx, *o, frame);
            if (!d || *d < range->first || *d > range->second) return no(fmt::format("argument {}", i));
            p.fixed = *d;
            continue;
        }
        if (!p.actual) return no(fmt::format("argument {}", i));
        // An actual outside the formal's subtype leaves the call to the interpreter, which reports
        // it; the formal's values must all fit an out or inout actual.
        std::optional<std::pair<int64_t, int64_t>> actual = h.proc_range(p.actual->ty);
        if (!actual) return no(fmt::format("argument {}", i));
        // A literal takes the formal's subtype as its type: its value is what must fit.
        if (const auto* c = p.actual->get_if<lx::Const>();
            c && c->value.is_int() && (c->value.int_value() < range->first || c->value.int_value() > range->second))
            return no(fmt::format("argument {}", i));
        if (!within(*actual, *range)) p.check = *range;
        if (o->mode == sema::Mode::In) continue;
        const auto* l = p.actual->get_if<lx::Local>();
        if (!l || !within(*range, *actual)) return no(fmt::format("argument {}", i));
        p.slot = l->slot;
        p.kind = o->mode == sema::Mode::Out ? Passed::Kind::Out : Passed::Kind::Inout;
        if (p.kind == Passed::Kind::Out) {
            auto info = cached_scalar_range(ctx, o->type, frame);
            if (!info || info->fast_kind != 3 || info->dir > 1) return no(fmt::format("argument {}", i));
            p.first = info->left;
        }
    }
    // A variable named twice, once as an out or inout actual, would be seen changing.
    for (size_t i = 0; i < n; ++i) {
        if (passed[i].kind != Passed::Kind::Out && passed[i].kind != Passed::Kind::Inout) continue;
        for (size_t j = 0; j < n; ++j) {
            if (i == j || !passed[j].actual) continue;
            const auto* l = passed[j].actual->get_if<lx::Local>();
            if (l && l->slot == passed[i].slot) return no(fmt::format("argument {} named by another argument", i));
        }
    }
    // The callee's chain form, made now the first time.
    std::expected<Rc<Code>, std::string> code = subprogram_code(ctx.interp, call.proc);
    if (!code) return std::nullopt;
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *ctx.interp.jit_units;
    const FunctionUnitState& u = function_unit(units, code->get(), frame.decl_scope.get());
    // The byte arrays' words, taken before the callee is compiled for their lengths.
    std::vector<std::optional<ByteArgWords>> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        if (passed[i].kind != Passed::Kind::Bytes) continue;
        bytes[i] = byte_words(h, b, db.decls[sub->params[i]].as<sema::ObjectData>(), passed[i], units);
        if (!bytes[i]) return no(fmt::format("argument {}: a byte array not passed here", i));
    }
    ChainForm& form = units.chain_forms[u.unit];
    if (!form.tried) {
        Frame callee = new_call_frame(*code, frame.decl_scope, ctx.interp, call.proc, sub->body.body->region, frame);
        for (size_t i = 0; i < n; ++i)
            scope_set_slot(*callee.scope, static_cast<uint32_t>(i),
                           passed[i].kind == Passed::Kind::Signal ? passed[i].signal
                           : passed[i].kind == Passed::Kind::ByName ? make_var_ref(passed[i].name, frame)
                           : passed[i].kind == Passed::Kind::Record ? *passed[i].record->value
                           : passed[i].kind == Passed::Kind::Bytes ? sample_byte_array(bytes[i]->n)
                           : passed[i].real                        ? Value::of_real(0.0)
                                                                   : Value::of_int(passed[i].first));
        compile_chain_form(ctx, callee, units, form);
    }
    if (!form.slot) return no("no chain form");
    if (std::optional<std::string> why = chain_by_name_refusal(form, passed)) return no(std::move(*why));
    // The form takes each byte array's bounds where this call passes them: after the depth word,
    // four words per array in order.
    {
        auto at = static_cast<uint32_t>(n + 1);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t expect = bytes[i] ? at : 0;
            if ((i < form.bytes.size() ? form.bytes[i] : 0) != expect) return no("its chain form takes other words");
            if (bytes[i]) at += 4;
        }
    }
    // Translated before inside a caller's form that was refused: compiled now.
    compile_chain_code(units, form);
    // The words: the parameters in order, then the depth.
    std::vector<uint32_t> words;
    std::vector<std::pair<uint32_t, uint32_t>> outs;  // (the variable of the process's slot, out index)
    std::vector<std::pair<uint32_t, std::pair<int64_t, int64_t>>> outside;  // words tested against ranges
    for (size_t i = 0; i < n; ++i) {
        const Passed& p = passed[i];
        uint32_t w = 0;
        switch (p.kind) {
            case Passed::Kind::Signal:
                w = h.proc_new_var();
                h.proc_emit(b, inst::Const{w, static_cast<int64_t>(pin_signal_value(p.signal))});
                break;
            case Passed::Kind::Out:
                w = h.proc_new_var();
                h.proc_emit(b, inst::Const{w, p.first});
                break;
            case Passed::Kind::ByName:
                w = h.proc_new_var();
                h.proc_emit(b, inst::Const{w, 0});
                break;
            case Passed::Kind::Record:
                w = h.proc_new_var();
                h.proc_emit(b, inst::Const{w, static_cast<int64_t>(reinterpret_cast<uintptr_t>(p.record->image))});
                break;
            case Passed::Kind::Bytes:
                w = bytes[i]->ptr;
                break;
            case Passed::Kind::In:
                if (p.fixed) {
                    w = h.proc_new_var();
                    h.proc_emit(b, inst::Const{w, *p.fixed});
                    break;
                }
                [[fallthrough]];
            case Passed::Kind::Inout: {
                std::optional<uint32_t> v = h.proc_expr(b, *p.actual);
                if (!v) return no(fmt::format("argument {}", i));
                w = *v;
                if (p.check) outside.push_back({w, *p.check});
                break;
            }
        }
        words.push_back(w);
        if (p.kind == Passed::Kind::Out || p.kind == Passed::Kind::Inout) {
            std::optional<uint32_t> t = h.proc_target(p.slot);
            if (!t) return no(fmt::format("argument {}", i));
            outs.push_back({*t, static_cast<uint32_t>(outs.size())});
        }
    }
    if (outs.size() != form.outs) return no("its chain form takes other words");
    const uint32_t depth = h.proc_new_var();
    h.proc_emit(b, inst::Const{depth, kProcessCallDepth});
    words.push_back(depth);
    for (const std::optional<ByteArgWords>& w : bytes)
        if (w) words.insert(words.end(), {w->left, w->right, w->asc, w->len});
    if (words.size() > 64) return no("too many words");
    // The out words arrive in consecutive variables.
    const uint32_t first = h.proc_new_var();
    for (size_t k = 1; k < outs.size(); ++k)
        if (h.proc_new_var() != first + k) return std::nullopt;
    // The callee's code may not have arrived: the interpreter makes the call.
    const auto cell = static_cast<int64_t>(reinterpret_cast<uintptr_t>(form.slot));
    const uint32_t cell_var = h.proc_new_var(), entry = h.proc_new_var(), none = h.proc_new_var(),
                   zero = h.proc_new_var();
    h.proc_emit(b, inst::Const{cell_var, cell});
    h.proc_emit(b, inst::Load64{entry, cell_var});
    h.proc_emit(b, inst::Const{zero, 0});
    h.proc_emit(b, inst::Bin{JitBinOp::Eq, none, entry, zero});
    for (const auto& [w, r] : outside) {
        const uint32_t lo = h.proc_new_var(), hi = h.proc_new_var(), below = h.proc_new_var(),
                       above = h.proc_new_var();
        h.proc_emit(b, inst::Const{lo, r.first});
        h.proc_emit(b, inst::Const{hi, r.second});
        h.proc_emit(b, inst::Bin{JitBinOp::Lt, below, w, lo});
        h.proc_emit(b, inst::Bin{JitBinOp::Gt, above, w, hi});
        h.proc_emit(b, inst::Bin{JitBinOp::Or, none, none, below});
        h.proc_emit(b, inst::Bin{JitBinOp::Or, none, none, above});
    }
    // A byte array of another length than the callee's code relies on: the callee's entry would
    // give the call up, which the runtime cannot take once the caller made an effect.
    for (size_t i = 0; i < n; ++i) {
        const int64_t len = i < form.lengths.size() ? form.lengths[i] : -1;
        if (!bytes[i] || len < 0) continue;
        const uint32_t want = h.proc_new_var(), other = h.proc_new_var();
        h.proc_emit(b, inst::Const{want, len});
        h.proc_emit(b, inst::Bin{JitBinOp::Ne, other, bytes[i]->len, want});
        h.proc_emit(b, inst::Bin{JitBinOp::Or, none, none, other});
    }
    const uint32_t leave = h.proc_new_block(), go = h.proc_new_block(), suspend = h.proc_new_block(),
                   resume = h.proc_new_block(), cont = h.proc_new_block();
    h.proc_end(leave, term::GiveUp{});
    h.proc_end(b, term::Branch{none, leave, go});
    const uint32_t site = kChainSiteBit | u.unit;
    const auto count = static_cast<uint8_t>(words.size());
    const auto ret = static_cast<uint8_t>(outs.size());
    const auto pos = static_cast<uint32_t>(op + 1);
    for (size_t k = 0; k < words.size(); ++k) h.proc_emit(go, inst::DArg{static_cast<uint8_t>(k), words[k]});
    h.proc_emit(go, inst::DCall{site, cell, first, count, ret, 0, pos, suspend});
    h.proc_end(go, term::Jump{cont});
    h.proc_end(suspend, term::BodySuspend{resume});
    h.proc_emit(resume, inst::DResume{site, cell, first, form.words, count, ret, 0, pos, suspend});
    h.proc_end(resume, term::Jump{cont});
    for (size_t i = 0, k = 0; i < n; ++i) {
        if (passed[i].kind != Passed::Kind::Out && passed[i].kind != Passed::Kind::Inout) continue;
        h.proc_store(cont, outs[k].first, passed[i].slot, first + static_cast<uint32_t>(k));
        ++k;
    }
    return ChainCall{cont, resume};
}

}  // namespace vexa::sim
