#include "sim/jit/signals.h"

#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "kernel/drive.h"
#include "kernel/kernel.h"
#include "platform/check.h"
#include "sim/interp/aggregate.h"
#include "sim/interp/eval.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "sim/interp/signals.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/jit/bytes.h"
#include "sim/jit/bytes_rt.h"
#include "sim/jit/drive_inline.h"
#include "sim/jit/records.h"
#include "sim/jit/runtime.h"
#include "sim/jit/static_eval.h"
#include "sim/jit/translate.h"
#include "sim/jit/translate_real.h"
#include "sim/signal_bytes.h"
#include "sim/signal_ref.h"
#include "sim/statics.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using jit::JitOperand;
using jit::RtOp;
namespace inst = jit::inst;

RtOp rt(OpKind k) { return RtOp{static_cast<uint8_t>(k)}; }

// The kind of a lowered expression, as the reasons of `VEXA_JIT_WHY=2` name it.
const char* lx_kind_name(const Lx& e) {
    static constexpr const char* kNames[] = {
        "constant", "string", "string", "local", "global", "signal", "alias", "name", "operator",
        "concatenation", "short-circuit operator", "call", "element", "slice", "field",
        "dereference", "aggregate", "qualified expression", "conversion", "attribute", "allocator",
        "conditional expression", "here", "external name", "program", "conversion", "formal"};
    const auto t = static_cast<size_t>(e.tag());
    return t < std::size(kNames) ? kNames[t] : "expression";
}

// The process's signal in `row` when compiled code may reach its kernel record directly: a
// whole signal of one kernel record, no port view (unless `window`), no parts.
const SignalRef* plain_row_signal(const ExecCtx& ctx, uint32_t row, bool window = false) {
    const std::vector<Value>& rows = ctx.process.signal_rows;
    if (row >= rows.size() || !rows[row].is_signal()) return nullptr;
    const SignalRef& r = rows[row].signal();
    if ((r.view && !window) || r.parts || kernel::idx(r.id) >= ctx.kernel.signal_ids) return nullptr;
    return &r;
}

// The elements of a port's window over its actual: the view's shape (an array or one scalar).
uint64_t window_elements(const View& v) { return v.shape.is_array() ? v.shape.array().length() : 1; }
// The bytes of a whole port's window over a std_ulogic actual: one per element, or per scalar of
// a record.
uint64_t window_bytes(const View& v) { return v.shape.is_record() ? scalar_count(v.shape) : window_elements(v); }

}  // namespace

std::optional<uint64_t> window_read_length(const ExecCtx& ctx, uint32_t row) {
    const SignalRef* r = plain_row_signal(ctx, row, true);
    if (!r || !r->view || (!r->view->shape.is_array() && !r->view->shape.is_record())) return std::nullopt;
    const kernel::KernelSignal& sig = ctx.kernel.signals[kernel::idx(r->id)];
    const uint64_t n = r->view->shape.is_record() ? scalar_count(r->view->shape) : window_elements(*r->view);
    if (sig.repr.kind != kernel::ReprKind::Logic || n < 2 || r->view->offset + n > sig.size()) return std::nullopt;
    return n;
}

std::optional<std::pair<uint32_t, uint32_t>> signal_element_shape(const ExecCtx& ctx, uint32_t row) {
    const SignalRef* r = plain_row_signal(ctx, row);
    if (!r || !r->shape || !r->shape->is_array()) return std::nullopt;
    const kernel::KernelSignal& ks = ctx.kernel.signals[kernel::idx(r->id)];
    const Array& a = r->shape->array();
    const uint64_t count = a.length();
    if (ks.repr.kind != kernel::ReprKind::Logic || count == 0) return std::nullopt;
    const Value first = array_get(a, 0);
    if (!first.is_array()) return std::nullopt;
    const uint64_t width = first.array().length();
    if (width == 0 || width > 4096 || count * width != ks.size() || count * width > UINT32_MAX) return std::nullopt;
    return std::pair{static_cast<uint32_t>(count), static_cast<uint32_t>(width)};
}

// The bytes a record of `layout` takes in a signal: one per scalar (`logic`) or a word each;
// none when a field cannot be held in that form (a REAL or an integer array among bytes).
std::optional<uint64_t> signal_image_size(const FlatLayout& layout, bool logic) {
    uint64_t n = 0;
    for (const FlatField& f : layout.fields) {
        switch (f.kind) {
            case FlatKind::Int:
                n += logic ? 1 : 8;
                break;
            case FlatKind::Real:
            case FlatKind::Ints:
                if (logic) return std::nullopt;
                n += f.kind == FlatKind::Real ? 8 : 8 * f.length;
                break;
            case FlatKind::Bytes:
                n += logic ? f.length : 8 * f.length;
                break;
            case FlatKind::Record: {
                const std::optional<uint64_t> k = f.record ? signal_image_size(*f.record, logic) : std::nullopt;
                if (!k) return std::nullopt;
                n += *k;
                break;
            }
        }
    }
    return n;
}

// Whether a flat image of `layout` is already the word form of the record (no byte-array field).
bool flat_is_words(const FlatLayout& layout) {
    for (const FlatField& f : layout.fields)
        if (f.kind == FlatKind::Bytes || (f.kind == FlatKind::Record && (!f.record || !flat_is_words(*f.record))))
            return false;
    return true;
}

// Whether values `a` and `b` have one form: the same kinds, array lengths and record fields
// all the way down.
bool same_form(const Value& a, const Value& b, int depth = 0) {
    if (a.tag() != b.tag() || depth > 64) return false;
    if (a.is_array()) {
        const Array& x = a.array();
        const Array& y = b.array();
        if (x.length() != y.length() || x.elems.is_vals() != y.elems.is_vals()) return false;
        if (!x.elems.is_vals()) return true;
        for (uint64_t i = 0; i < x.length(); ++i)
            if (!same_form(x.elems.vals[i], y.elems.vals[i], depth + 1)) return false;
        return true;
    }
    if (a.is_record()) {
        const std::vector<Value>& x = a.fields();
        const std::vector<Value>& y = b.fields();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!same_form(x[i], y[i], depth + 1)) return false;
        return true;
    }
    return a.is_int() || a.is_real();
}

bool fixed_layout(ExecCtx& ctx, const Lx& e) {
    const auto* sig = e.get_if<lx::Signal>();
    if (!sig || !ctx.interp.db || !e.ty.valid()) return false;
    const sema::Db& db = *ctx.interp.db;
    const auto* o = db.decls[sig->decl].get_if<sema::ObjectData>();
    return o && (o->interface == sema::InterfaceKind::None || type_is_static(ctx.interp.statics, db, e.ty));
}

bool nested_part(const Lx& e) {
    uint32_t steps = 0;
    for (const Lx* x = &e;; ++steps) {
        if (x->tag() == LxTag::Field) return true;
        if (const auto* i = x->get_if<lx::Index>()) {
            if (i->indexes.size() > 1) return true;
            x = &*i->prefix;
        }
        else if (const auto* s = x->get_if<lx::Slice>()) x = &*s->prefix;
        else return steps > 1;
    }
}

// The value of integer expression `e` made of literals, package constants and predefined
// operators: the same in every process that shares a unit. None for any other expression.
std::optional<int64_t> package_constant_int(ExecCtx& ctx, const Lx& e, Frame& frame) {
    if (!ctx.interp.db) return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    auto fixed = [&](auto& self, const Lx& x, int depth) -> bool {
        if (depth > 32) return false;
        if (x.tag() == LxTag::Const) return true;
        if (const auto* g = x.get_if<lx::Global>()) {
            const auto* o = db.decls[g->decl].get_if<sema::ObjectData>();
            return o && o->cls == sema::ObjectClass::Constant;
        }
        if (const auto* b = x.get_if<lx::Binary>()) {
            const auto* sub = db.decls[b->func].get_if<sema::SubprogramData>();
            return sub && sub->is_predefined() && self(self, *b->a, depth + 1) && (!b->b || self(self, *b->b, depth + 1));
        }
        return false;
    };
    if (!fixed(fixed, e, 0)) return std::nullopt;
    EvalResult v = eval_expr(ctx, e, frame);
    if (!v || !v->is_int()) return std::nullopt;
    return v->int_value();
}

std::optional<SignalPartBytes> signal_static_part(ExecCtx& ctx, Frame& frame, const Lx& e) {
    // The places from the signal down, gathered leaf first.
    std::vector<Place> places;
    std::vector<const Lx*> run_time;  // per place: its index when computed at run time
    const Lx* x = &e;
    auto static_int = [&](const Lx& i) -> std::optional<int64_t> {
        std::optional<Value> v = static_scalar_value(ctx, i, frame);
        if (!v || !v->is_int()) return package_constant_int(ctx, i, frame);
        return v->int_value();
    };
    for (;;) {
        if (const auto* f = x->get_if<lx::Field>()) {
            places.push_back(Place::field_of(f->field));
            run_time.push_back(nullptr);
            x = &*f->prefix;
        } else if (const auto* i = x->get_if<lx::Index>()) {
            // `m(i, j)`: one place per index, the last one leaf-most.
            for (size_t k = i->indexes.size(); k-- > 0;) {
                std::optional<int64_t> v = static_int(i->indexes[k]);
                places.push_back(Place::index(v.value_or(0)));
                run_time.push_back(v ? nullptr : &i->indexes[k]);
            }
            x = &*i->prefix;
        } else if (const auto* sl = x->get_if<lx::Slice>()) {
            const auto* ex = sl->range ? std::get_if<lx::Explicit>(&sl->range->kind) : nullptr;
            std::optional<int64_t> l = ex ? static_int(ex->left) : std::nullopt;
            std::optional<int64_t> r = l ? static_int(ex->right) : std::nullopt;
            if (r) {
                places.push_back(Place::slice(*l, ex->dir, *r));
                run_time.push_back(nullptr);
            } else {
                // Bounds fixed while the process runs but not in every process sharing the
                // code: the running process's, placed at run time.
                l = ex ? instance_int_value(ctx, ex->left, frame) : std::nullopt;
                r = l ? instance_int_value(ctx, ex->right, frame) : std::nullopt;
                if (!r) return std::nullopt;
                places.push_back(Place::slice(*l, ex->dir, *r));
                run_time.push_back(x);
            }
            x = &*sl->prefix;
        } else {
            break;
        }
    }
    const auto* sig = x->get_if<lx::Signal>();
    if (places.empty() || !sig || sig->row == lx::kNoRow || !ctx.interp.db) return std::nullopt;
    // The part's bytes follow from the signal's declaration, the same for every process that
    // shares the unit (their generics are equal); a port's from its type only when that is static.
    if (!fixed_layout(ctx, *x)) return std::nullopt;
    const SignalRef* r = plain_row_signal(ctx, sig->row, true);
    if (!r || (!r->shape && !r->view)) return std::nullopt;
    const kernel::KernelSignal& ks = ctx.kernel.signals[kernel::idx(r->id)];
    const bool logic = ks.repr.kind == kernel::ReprKind::Logic;
    if (!logic && ks.repr.kind != kernel::ReprKind::Bytes) return std::nullopt;
    // A port over part of a std_ulogic actual: places within its window, which starts where the
    // running process's port lies.
    std::optional<uint64_t> window = r->view ? window_read_length(ctx, sig->row) : std::nullopt;
    if (r->view && !window) return std::nullopt;
    const uint64_t size = window ? *window : ks.size();
    uint64_t offset = 0;
    Value cur = window ? r->view->shape : *r->shape;
    const uint64_t width = logic ? 1 : 8;
    SignalPartBytes out;
    // The bytes past the part's first byte that run-time positions may add at most.
    uint64_t reach = 0;
    for (size_t k = places.size(); k-- > 0;) {
        const Place* p = &places[k];
        if (const Lx* index = run_time[k]) {
            // An element at a position computed at run time: the places below it are the same
            // in every element, counted from the first.
            if (!cur.is_array() || cur.array().length() == 0 || cur.array().length() > UINT32_MAX ||
                out.run_count == SignalPartBytes::kRunTimeIndexes)
                return std::nullopt;
            const Array& a = cur.array();
            SignalPartBytes::RunTimeIndex& run = out.runs[out.run_count++];
            run.count = static_cast<uint32_t>(a.length());
            run.left = a.left;
            run.ascending = a.dir == Dir::To;
            const uint64_t stride = scalar_count(array_get(a, 0)) * width;
            if (stride == 0 || stride > UINT32_MAX) return std::nullopt;
            run.stride = static_cast<uint32_t>(stride);
            if (p->kind == Place::Kind::Slice) {
                // A slice at the running process's bounds: its elements from the left bound's
                // position on; a null one, one against the array's direction or outside it is
                // the interpreter's.
                if (a.dir != p->dir || (p->dir == Dir::To ? p->right < p->left : p->right > p->left)) return std::nullopt;
                ValuePartResult sel = select_value_part(cur, std::span(p, 1));
                if (!sel || !sel->part.is_array()) return std::nullopt;
                const auto& ex = std::get<lx::Explicit>(index->get_if<lx::Slice>()->range->kind);
                run.index = &ex.left;
                run.right = &ex.right;
                run.span = static_cast<uint32_t>(sel->part.array().length());
                reach += (uint64_t{run.count} - run.span) * stride;
                cur = std::move(sel->part);
                continue;
            }
            run.index = index;
            cur = array_get(a, 0);
            reach += (uint64_t{run.count} - 1) * stride;
            if (k + 1 == places.size()) out.root_index = true;
            continue;
        }
        // A slice against its array's direction, or a null one, is the interpreter's.
        if (p->kind == Place::Kind::Slice &&
            (!cur.is_array() || cur.array().dir != p->dir || (p->dir == Dir::To ? p->right < p->left : p->right > p->left)))
            return std::nullopt;
        if (p->kind != Place::Kind::Field && !cur.is_array()) return std::nullopt;
        ValuePartResult sel = select_value_part(cur, std::span(p, 1));
        if (!sel) return std::nullopt;
        offset += sel->offset;
        cur = std::move(sel->part);
    }
    const uint64_t first = offset * width, bytes = scalar_count(cur) * width;
    if (bytes == 0 || first + reach + bytes > size || size > UINT32_MAX) return std::nullopt;
    out.root_index = out.root_index && out.run_count == 1;
    out.shape = std::move(cur);
    out.row = sig->row;
    out.first = static_cast<uint32_t>(first);
    out.bytes = static_cast<uint32_t>(bytes);
    out.size = static_cast<uint32_t>(size);
    out.logic = logic;
    out.window = window.has_value();
    return out;
}

void build_process_tables(ProcessTables& t, const ProcessUnit& u, const ProcessState& p, const ExecCtx& ctx) {
    t.unit = &u;
    t.process = &p;
    t.signals.assign(u.signal_rows.size(), jit::SigEntry{});
    t.signal_ids.assign(u.signal_rows.size(), UINT32_MAX);
    t.signal_offsets.assign(u.signal_rows.size(), 0);
    t.signal_windows.assign(u.signal_rows.size(), 0);
    t.row_words.assign(u.signal_rows.size(), 0);
    const std::vector<Value>& rows = ctx.process.signal_rows;
    for (size_t k = 0; k < u.signal_rows.size(); ++k) {
        t.signals[k].len = kNoDirectSignal;
        if (const uint32_t row = u.signal_rows[k]; row < rows.size() && rows[row].is_int()) {
            // A generate parameter: its word, the same at every entry.
            t.row_words[k] = rows[row].int_value();
            t.signals[k].value = reinterpret_cast<const uint8_t*>(&t.row_words[k]);
            t.signals[k].previous = t.signals[k].value;
            t.signals[k].len = 8;
        } else if (const SignalRef* r = plain_row_signal(ctx, u.signal_rows[k])) {
            t.signal_ids[k] = kernel::idx(r->id);
        } else if (std::optional<uint64_t> n = window_read_length(ctx, u.signal_rows[k])) {
            const SignalRef& w = ctx.process.signal_rows[u.signal_rows[k]].signal();
            t.signal_ids[k] = kernel::idx(w.id);
            t.signal_offsets[k] = static_cast<uint32_t>(w.view->offset);
            t.signal_windows[k] = static_cast<uint32_t>(*n);
        }
    }
    t.drivers.assign(u.driven.size(), jit::DriveRow{});
    const kernel::KernelState& ks = ctx.kernel;
    for (size_t s = 0; s < u.driven.size(); ++s) {
        const DrivenSignal& d = u.driven[s];
        if ((d.layout == 0 || d.layout == 1) && d.lo >= INT32_MIN && d.hi <= INT32_MAX) {
            t.drivers[s].lo = static_cast<int32_t>(d.lo);
            t.drivers[s].hi = static_cast<int32_t>(d.hi);
            t.drivers[s].scalar = static_cast<uint8_t>(d.layout);
            t.drivers[s].transport = d.mechanism == 2;
        }
        const bool window = d.layout == 5 || d.layout == 6 || d.layout == 7;
        const SignalRef* r = plain_row_signal(ctx, d.row, window);
        if (!r || d.row >= ctx.process.row_drivers.size() || (window != static_cast<bool>(r->view))) continue;
        const DriverHint hint = ctx.process.row_drivers[d.row];
        // Only the process's own driver of that very signal; the whole signal of the size the
        // unit was made for, or a window of its element count over a std_ulogic actual.
        if (hint.signal != r->id || hint.driver >= ks.driver_ids || ks.drivers[hint.driver].signal != r->id) continue;
        const kernel::KernelSignal& sig = ks.signals[kernel::idx(r->id)];
        if (window) {
            const bool part = d.layout != 5;
            const uint64_t n = part ? scalar_count(r->view->shape) : window_bytes(*r->view);
            if (sig.repr.kind != kernel::ReprKind::Logic || n != (part ? d.size : d.extent) ||
                r->view->offset + n > sig.size())
                continue;
            t.drivers[s].first = static_cast<uint32_t>(r->view->offset);
        } else if (sig.size() != d.size) {
            continue;
        }
        t.drivers[s].driver = hint.driver;
    }
    // The lengths stay; the value slots move with events.
    t.renewed.clear();
    for (uint32_t k = 0; k < t.signals.size(); ++k) {
        const uint32_t id = t.signal_ids[k];
        if (id == UINT32_MAX) continue;
        t.renewed.push_back({k, id, t.signal_offsets[k]});
        t.signals[k].len = t.signal_windows[k] ? t.signal_windows[k] : ks.signals[id].size();
    }
    refresh_signal_table(t, ctx);
    t.fits = entries_fit(u, t);
}

bool entries_fit(const ProcessUnit& u, const ProcessTables& t) {
    auto len = [&](uint32_t k) { return k < t.signals.size() ? t.signals[k].len : kNoDirectSignal; };
    for (const jit::JitBlock& b : u.func.blocks)
        for (const jit::JitInst& i : b.insts) {
            bool ok = true;
            if (const auto* a = std::get_if<jit::inst::SigAddr>(&i)) ok = len(a->k) == a->len;
            else if (const auto* e = std::get_if<jit::inst::SigEdge>(&i)) ok = len(e->k) == 1;
            else if (const auto* l8 = std::get_if<jit::inst::SigLoad8>(&i)) ok = len(l8->k) != kNoDirectSignal && l8->off < len(l8->k);
            else if (const auto* l = std::get_if<jit::inst::SigLoad64>(&i))
                ok = len(l->k) != kNoDirectSignal && uint64_t{l->off} + 8 <= len(l->k);
            if (!ok) return false;
        }
    return true;
}

void refresh_signal_table(ProcessTables& t, const ExecCtx& ctx) {
    const kernel::KernelState& ks = ctx.kernel;
    const uint8_t* values = ks.values.data();
    for (const ProcessTables::Renewed& r : t.renewed) {
        const kernel::KernelSignal& s = ks.signals[r.signal];
        jit::SigEntry& e = t.signals[r.entry];
        e.value = values + s.value_at + r.offset;
        e.previous = values + s.previous_at + r.offset;
        e.stamp = &s.last_event_cycle;  // the signal list may grow during the run
    }
}

std::optional<std::string> tables_mismatch(const ProcessTables& t, const ProcessUnit& u, const ProcessState& p) {
    if (t.unit == &u && t.process == &p && t.signals.size() == u.signal_rows.size() &&
        t.drivers.size() == u.driven.size())
        return std::nullopt;
    return fmt::format("internal error: the compiled unit of process {} runs with signal and driver tables "
                       "built for {}",
                       p.info.name(), t.process ? t.process->info.name() : std::string("no process"));
}

std::optional<uint32_t> emit_run_time_skip(SignalHost& h, uint32_t b, const SignalPartBytes& part, std::string& why) {
    auto constant = [&](int64_t v) {
        const uint32_t t = h.sig_new_var();
        h.sig_emit(b, inst::Const{t, v});
        return t;
    };
    uint32_t skip = constant(0);
    for (uint32_t k = 0; k < part.run_count; ++k) {
        const SignalPartBytes::RunTimeIndex& run = part.runs[k];
        const std::optional<uint32_t> i = h.sig_expr(b, *run.index);
        const std::optional<uint32_t> right = i && run.right ? h.sig_expr(b, *run.right) : i;
        if (!right) {
            why = fmt::format("an index of kind {}", lx_kind_name(!i ? *run.index : *run.right));
            return std::nullopt;
        }
        const uint32_t pos = h.sig_new_var(), left = constant(run.left);
        h.sig_emit(b, run.ascending ? inst::Bin{jit::JitBinOp::WrapSub, pos, *i, left}
                                    : inst::Bin{jit::JitBinOp::WrapSub, pos, left, *i});
        const uint32_t below = h.sig_new_var(), past = h.sig_new_var(), bad = h.sig_new_var();
        h.sig_emit(b, inst::Bin{jit::JitBinOp::Lt, below, pos, constant(0)});
        if (run.span == 0) {
            h.sig_emit(b, inst::Bin{jit::JitBinOp::Ge, past, pos, constant(run.count)});
            h.sig_emit(b, inst::Bin{jit::JitBinOp::Or, bad, below, past});
            h.sig_emit(b, inst::FailIf{bad, rt(OpKind::IndexError), {}});
        } else {
            // A slice: as long as in the process it was translated for, and inside its array.
            const uint32_t span = h.sig_new_var(), other = h.sig_new_var();
            h.sig_emit(b, run.ascending ? inst::Bin{jit::JitBinOp::WrapSub, span, *right, *i}
                                        : inst::Bin{jit::JitBinOp::WrapSub, span, *i, *right});
            h.sig_emit(b, inst::Bin{jit::JitBinOp::Ne, other, span, constant(int64_t{run.span} - 1)});
            h.sig_emit(b, inst::FailIf{other, rt(OpKind::LengthError), {}});
            h.sig_emit(b, inst::Bin{jit::JitBinOp::Gt, past, pos, constant(int64_t{run.count} - run.span)});
            h.sig_emit(b, inst::Bin{jit::JitBinOp::Or, bad, below, past});
            h.sig_emit(b, inst::FailIf{bad, rt(OpKind::SliceError), {}});
        }
        const uint32_t bytes = h.sig_new_var(), next = h.sig_new_var();
        h.sig_emit(b, inst::Bin{jit::JitBinOp::Mul, bytes, pos, constant(run.stride)});
        h.sig_emit(b, inst::Bin{jit::JitBinOp::Add, next, skip, bytes});
        skip = next;
    }
    return skip;
}

// ---------------------------------------------------------------------------------------------
// Translation

namespace {

// One signal assignment as the fast drives take it.
class AssignTranslation {
public:
    AssignTranslation(SignalHost& h, uint32_t b, const op::SigAssign& a)
        : h_(h), b_(b), a_(a), ctx_(h.sig_exec()), db_(*ctx_.interp.db) {}

    bool run();

private:
    void why(const std::string& reason) { h_.sig_why(reason); }
    uint32_t constant(int64_t v) {
        const uint32_t t = h_.sig_new_var();
        h_.sig_emit(b_, inst::Const{t, v});
        return t;
    }
    // The position of index `i` of a one-dimensional signal of `count` elements.
    std::optional<uint32_t> position(const SignalRef& r, int64_t i, uint32_t count) const {
        const int64_t p = r.dir == Dir::To ? i - r.left : r.left - i;
        if (p < 0 || p >= static_cast<int64_t>(count)) return std::nullopt;
        return static_cast<uint32_t>(p);
    }
    std::optional<int64_t> static_int(const Lx& e) {
        std::optional<Value> v = static_scalar_value(ctx_, e, h_.sig_frame());
        if (!v || !v->is_int()) return std::nullopt;
        return v->int_value();
    }
    // Whether the elements of array type `t` take every std_ulogic position (no element check).
    bool full_logic_elements(TypeId t) {
        const TypeId base = sema::base_type(db_, t);
        const auto* arr = db_.types[base].get_if<sema::ArrayDef>();
        if (!arr || arr->indexes.size() != 1) return false;
        const TypeId elem = element_subtype(t);
        std::optional<std::pair<int64_t, int64_t>> r = h_.sig_static_range(elem);
        return r && r->first == 0 && r->second == 8;
    }
    TypeId element_subtype(TypeId t) {
        const sema::TypeDef& d = db_.types[t];
        if (const auto* arr = d.get_if<sema::ArrayDef>()) return arr->element;
        return db_.types[sema::base_type(db_, t)].as<sema::ArrayDef>().element;
    }
    // The element count of whole signal `r` when it is a vector of an enumeration of at most
    // 256 literals stored as a word per element and its element subtype is the whole type; 0
    // otherwise.
    uint32_t word_vector_count(const SignalRef& r, const kernel::KernelSignal& ks) {
        const TypeId t = a_.target.ty;
        const uint64_t count = r.shape && r.shape->is_array() ? r.shape->array().length() : 0;
        if (ks.repr.kind != kernel::ReprKind::Bytes || count == 0 || count > kWordVectorMax || ks.size() != 8 * count ||
            !is_byte_value_type(db_, t) || !db_.types[sema::base_type(db_, t)].get_if<sema::ArrayDef>())
            return 0;
        const TypeId elem = element_subtype(t);
        const auto* en = db_.types[sema::base_type(db_, elem)].get_if<sema::EnumerationDef>();
        const std::optional<std::pair<int64_t, int64_t>> range = h_.sig_static_range(elem);
        if (!en || !range || range->first != 0 || range->second != static_cast<int64_t>(en->literals.size()) - 1)
            return 0;
        return static_cast<uint32_t>(count);
    }
    // The address of `n` value bytes for a part or whole of one-byte elements (of type `ty`, the
    // target's when not given); none when the value is not one of the forms compiled here.
    std::optional<uint32_t> value_bytes(const Lx& value, uint32_t n, bool scalar, std::optional<TypeId> ty = std::nullopt);
    std::optional<uint32_t> delay();
    // A target below a field of a record signal, or within an element or a slice, at places known
    // here or below an element at a run-time index: the drive's record and the value's bytes; none
    // (the reason told) when not compiled.
    std::optional<uint32_t> record_part(DrivenSignal& d, const Lx& value);
    // A slice of a std_ulogic vector signal at bounds computed at run time, as long as the value:
    // the drive's record (an element of one byte at the left bound's position) and the value's
    // bytes.
    std::optional<uint32_t> run_time_slice(DrivenSignal& d, const SignalRef& r, const lx::Explicit& ex, const Lx& value);
    // The bytes of a record value of `n` bytes stored as the target's are (one per element, or
    // eight): another signal of the process of the target's type, whole or a part.
    std::optional<uint32_t> signal_copy(const Lx& value, uint32_t n, bool logic);
    // The bytes of record aggregate `agg` stored as a record of `shape` stores its value
    // (`logic`: one byte per element, else eight), field by field into the scratch area: scalars
    // checked against their subtypes, std_ulogic vectors as their bytes (widened to words in a
    // signal of words). None when a field is of another kind or its value is not compiled.
    std::optional<uint32_t> record_aggregate(const Lx& e, const Value& shape, uint32_t n, bool logic);
    std::optional<uint32_t> stored_bytes(const std::vector<uint8_t>& bytes);
    std::optional<uint32_t> constant_record(const Lx& e, uint32_t n, bool logic);
    // A record value of `n` bytes stored as the target's are, made from its flat image (a local
    // of the frame, a constant of the design or a package, an aggregate of such parts, REAL and
    // integer-array fields too): the image itself when it is the signal's words already, else
    // its fields copied into the scratch area in the signal's form.
    std::optional<uint32_t> flat_record(const Lx& value, uint32_t n, bool logic);
    // The fields of the flat image at `src` + `from` (of `layout`) copied into the signal's form at
    // `dst` + `to`, `to` advancing; false for a field the form cannot hold.
    bool copy_flat_fields(const FlatLayout& layout, uint32_t src, uint64_t from, uint32_t dst, uint64_t& to, bool logic);
    // A composite variable or constant of the frame of the target's type whose subtype gives it
    // the form of `shape` (a record, an array of vectors, an array of words): its value written by
    // the runtime into `n` bytes of the scratch area in the signal's form (`SigImage`).
    std::optional<uint32_t> frame_value(const Lx& value, uint32_t n, bool logic, const Value& shape);
    // A composite aggregate whose elements and choices are static, of the form of `shape`: its
    // value for the target computed here, stored into `n` bytes of the scratch area in the
    // signal's form.
    std::optional<uint32_t> static_composite(const Lx& value, uint32_t n, bool logic, const Value& shape);
    // The image of a composite value of `n` bytes of the target's form `shape`: a frame variable,
    // an element of one, or a static aggregate.
    std::optional<uint32_t> composite_value(const Lx& value, uint32_t n, bool logic, const Value& shape) {
        if (std::optional<uint32_t> p = frame_value(value, n, logic, shape)) return p;
        return static_composite(value, n, logic, shape);
    }
    // The fields of record aggregate `e` of type `ty` and value `shape`, stored at `p` (`n` bytes).
    bool record_fields(const Lx& e, TypeId ty, const Value& shape, uint32_t p, uint64_t n, bool logic, int depth);
    // `e` when it is an aggregate, through any qualified expressions; else null.
    static const Lx* unqualified_aggregate(const Lx& e) {
        const Lx* x = &e;
        while (const auto* q = x->get_if<lx::Qualified>()) x = &*q->operand;
        return x->tag() == LxTag::Aggregate ? x : nullptr;
    }
    // The delay and the drive itself, of bytes at `p` or of the word `v`.
    bool finish(DrivenSignal& d, std::optional<uint32_t> p, std::optional<uint32_t> v);
    // The word in `word`, checked against the target's subtype unless that is the whole of
    // std_ulogic, stored at `off` of the scratch area as one byte (std_ulogic) or eight; their
    // address.
    uint32_t store_word(uint32_t word, uint32_t off, bool logic, const std::pair<int64_t, int64_t>& range) {
        if (!logic || range.first != 0 || range.second != 8)
            h_.sig_emit(b_, inst::Check{word, range.first, range.second, a_.target.ty.value, true});
        const uint32_t bytes = h_.sig_new_var();
        h_.sig_emit(b_, inst::Area{bytes, off});
        if (logic)
            h_.sig_emit(b_, inst::Store8{bytes, constant(0), word});
        else
            h_.sig_emit(b_, inst::Store64{bytes, word});
        return bytes;
    }
    // The bytes the run-time indexes of `part` skip; an index outside its array leaves the
    // statement to the interpreter before any drive.
    std::optional<uint32_t> run_time_skip(const SignalPartBytes& part) {
        std::string reason;
        std::optional<uint32_t> skip = emit_run_time_skip(h_, b_, part, reason);
        if (!skip) why(reason);
        return skip;
    }
    // The position of the run-time index in variable `i` from the signal's left bound.
    uint32_t element_position(const SignalRef& r, uint32_t i) {
        const uint32_t pos = h_.sig_new_var(), left = constant(r.left);
        if (r.dir == Dir::To)
            h_.sig_emit(b_, inst::Bin{jit::JitBinOp::WrapSub, pos, i, left});
        else
            h_.sig_emit(b_, inst::Bin{jit::JitBinOp::WrapSub, pos, left, i});
        return pos;
    }

    SignalHost& h_;
    uint32_t b_;
    const op::SigAssign& a_;
    ExecCtx& ctx_;
    const sema::Db& db_;
    std::optional<uint32_t> pos_;  // layout 3: the element's position
    // The waveform element being translated; the drives wait in `drives_` until every element's
    // value and delay are known.
    uint32_t k_ = 0;
    struct Drive {
        uint32_t record = 0;
        std::optional<uint32_t> p, v, pos;
        uint32_t delay = 0;
        uint64_t extent = 0;
        int64_t lo = 0, hi = 0;
        bool null = false;  // turns the driver off
        bool eight = false;  // an 8-byte scalar
        bool window = false;  // the whole window of a port over part of its actual, not transport
    };
    std::vector<Drive> drives_;
    bool element();
    // A slice target that is null in the running process at bounds fixed while it runs (code a
    // generate parameter or a generic leaves unused) with an `(others => c)` value: nothing is
    // driven, and bounds that are not null at run time leave to the interpreter. None when the
    // target is not such a slice.
    std::optional<bool> null_slice();
    // A null element: the whole signal, a port's window over its actual or a part at places
    // known here; its driver turns off there.
    bool null_element();
    void emit_drives();
};

std::optional<uint32_t> AssignTranslation::delay() {
    const std::optional<Lx>& after = a_.waveform[k_].second;
    if (!after) return constant(0);
    return h_.sig_expr(b_, *after);
}

std::optional<uint32_t> AssignTranslation::value_bytes(const Lx& value, uint32_t n, bool scalar,
                                                       std::optional<TypeId> ty) {
    const TypeId target = ty.value_or(a_.target.ty);
    if (scalar) {
        if (n != 1) return std::nullopt;
        std::optional<uint32_t> v = h_.sig_expr(b_, value);
        std::optional<uint32_t> off = v ? h_.sig_area(1) : std::nullopt;
        if (!off) return std::nullopt;
        const uint32_t p = h_.sig_new_var();
        h_.sig_emit(b_, inst::Area{p, *off});
        h_.sig_emit(b_, inst::Store8{p, constant(0), *v});
        return p;
    }
    if (n == 0) return std::nullopt;
    // (others => c): n copies of the element.
    if (const auto* agg = value.get_if<lx::Aggregate>()) {
        if (agg->elements.size() != 1 || agg->elements[0].choices.size() != 1 ||
            !std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind))
            return std::nullopt;
        const Lx& e = agg->elements[0].value;
        std::optional<uint32_t> x;
        if (std::optional<int64_t> c = static_int(e)) {
            if (*c < 0 || *c > 8) return std::nullopt;
            x = constant(*c);
        } else {
            x = h_.sig_expr(b_, e);
        }
        std::optional<uint32_t> off = x ? h_.sig_area(n) : std::nullopt;
        if (!off) return std::nullopt;
        const uint32_t p = h_.sig_new_var();
        h_.sig_emit(b_, inst::Area{p, *off});
        h_.sig_emit(b_, inst::Fill8{p, constant(n), *x});
        return p;
    }
    // Another signal of the process, whole: its current bytes (a port over part of its actual
    // goes the general way below, through its window).
    const auto* s = value.get_if<lx::Signal>();
    if (s && s->row == lx::kNoRow) return std::nullopt;
    if (const SignalRef* r = s ? plain_row_signal(ctx_, s->row) : nullptr) {
        const kernel::KernelSignal& ks = ctx_.kernel.signals[kernel::idx(r->id)];
        if (ks.repr.kind != kernel::ReprKind::Logic || ks.repr.count != n ||
            sema::base_type(db_, value.ty) != sema::base_type(db_, target))
            return std::nullopt;
        const uint32_t p = h_.sig_new_var();
        h_.sig_emit(b_, inst::SigAddr{p, h_.sig_entry(s->row), n});
        return p;
    }
    // A literal array of std_ulogic positions.
    if (value.tag() != LxTag::Str && value.tag() != LxTag::Const) {
        // Any other byte-array expression of the target's length; another length is the
        // interpreter's to report.
        if (sema::base_type(db_, value.ty) != sema::base_type(db_, target)) return std::nullopt;
        std::optional<std::pair<uint32_t, uint32_t>> bytes = h_.sig_bytes(b_, value);
        if (!bytes || bytes->second != n) return std::nullopt;
        return bytes->first;
    }
    if (n > 32) {
        // A long literal: its bytes as the byte translation stores constants.
        if (sema::base_type(db_, value.ty) != sema::base_type(db_, target)) return std::nullopt;
        std::optional<std::pair<uint32_t, uint32_t>> bytes = h_.sig_bytes(b_, value);
        if (!bytes || bytes->second != n) return std::nullopt;
        return bytes->first;
    }
    EvalResult v = eval_expr(ctx_, value, h_.sig_frame());
    if (!v || !v->is_array() || v->array().length() != n) return std::nullopt;
    std::vector<int64_t> bytes;
    for (uint64_t i = 0; i < n; ++i) {
        const Value e = array_get(v->array(), i);
        if (!e.is_int() || e.int_value() < 0 || e.int_value() > 8) return std::nullopt;
        bytes.push_back(e.int_value());
    }
    std::optional<uint32_t> off = h_.sig_area(n);
    if (!off) return std::nullopt;
    const uint32_t p = h_.sig_new_var();
    h_.sig_emit(b_, inst::Area{p, *off});
    for (uint32_t i = 0; i < n; ++i) h_.sig_emit(b_, inst::Store8{p, constant(i), constant(bytes[i])});
    return p;
}

bool AssignTranslation::run() {
    if (a_.delay == DelayKind::Reject || a_.reject) {
        why("a pulse rejection limit");
        return false;
    }
    if (a_.waveform.empty() || ctx_.interp.has_return_identifiers) return false;
    for (k_ = 0; k_ < a_.waveform.size(); ++k_) {
        pos_.reset();
        if (!element()) return false;
    }
    emit_drives();
    return true;
}

// Several elements: the first with the statement's mechanism, each later one a transport drive
// after the one before, which is what the whole waveform schedules once the delays rise. Delays
// that do not rise, a negative first one and a word outside its subtype leave the statement to
// the interpreter before any drive, so no drive gives up after an effect.
void AssignTranslation::emit_drives() {
    if (drives_.size() > 1) {
        auto leave_if = [&](uint32_t cond) { h_.sig_emit(b_, inst::FailIf{cond, rt(OpKind::LengthError), {}}); };
        const uint32_t negative = h_.sig_new_var();
        h_.sig_emit(b_, inst::Bin{jit::JitBinOp::Lt, negative, drives_[0].delay, constant(0)});
        leave_if(negative);
        for (size_t k = 0; k < drives_.size(); ++k) {
            const Drive& x = drives_[k];
            if (k > 0) {
                const uint32_t falls = h_.sig_new_var();
                h_.sig_emit(b_, inst::Bin{jit::JitBinOp::Le, falls, x.delay, drives_[k - 1].delay});
                leave_if(falls);
            }
            if (!x.v) continue;
            const uint32_t below = h_.sig_new_var(), above = h_.sig_new_var();
            h_.sig_emit(b_, inst::Bin{jit::JitBinOp::Lt, below, *x.v, constant(x.lo)});
            leave_if(below);
            h_.sig_emit(b_, inst::Bin{jit::JitBinOp::Gt, above, *x.v, constant(x.hi)});
            leave_if(above);
        }
    }
    for (const Drive& x : drives_) {
        if (x.null)
            h_.sig_emit(b_, inst::Rt{rt(OpKind::DriveNull), std::nullopt,
                                     {JitOperand::imm(x.record), JitOperand::var(x.delay)}});
        else if (x.v)
            // The fourth word tells the lowering the scalar's size (1: eight bytes); the runtime
            // reads it from the drive row.
            h_.sig_emit(b_, inst::Rt{rt(OpKind::DriveInt), std::nullopt,
                                     {JitOperand::imm(x.record), JitOperand::var(*x.v), JitOperand::var(x.delay),
                                      JitOperand::imm(x.eight ? 1 : 0)}});
        else
            // The sixth word tells the lowering a whole window (1), whose zero-delay drive it may
            // make inline; the runtime reads the layout from the record.
            h_.sig_emit(b_, inst::Rt{rt(OpKind::Drive8), std::nullopt,
                                     {JitOperand::imm(x.record), JitOperand::var(*x.p),
                                      JitOperand::imm(static_cast<int64_t>(x.extent)), JitOperand::var(x.delay),
                                      x.pos ? JitOperand::var(*x.pos) : JitOperand::imm(0),
                                      JitOperand::imm(x.window ? 1 : 0)}});
    }
}

bool AssignTranslation::element() {
    const std::optional<Lx>& value = a_.waveform[k_].first;
    if (!value) return null_element();
    // REAL words: a whole REAL signal, or a REAL part of a signal of words.
    const bool real = is_real_class(db_, a_.target.ty);
    if ((real || is_real_class(db_, value->ty)) && !(real && (nested_part(a_.target) || a_.target.tag() == LxTag::Signal))) {
        why("a real value");
        return false;
    }
    if (std::optional<bool> done = null_slice()) return *done;
    DrivenSignal d;
    d.mechanism = a_.delay == DelayKind::Transport || k_ > 0 ? 2 : 0;
    d.ty = a_.target.ty.value;
    // The target: a whole signal of the process, or one element or a slice of it at static
    // positions.
    // A record element at a run-time index goes the same way as parts below a field.
    const bool record_element = a_.target.tag() == LxTag::Index && sema::base_kind(db_, a_.target.ty) == sema::TypeKind::Record;
    if (nested_part(a_.target) || record_element) {
        std::optional<uint32_t> p = record_part(d, *value);
        return p && finish(d, p, std::nullopt);
    }
    const Lx* base = &a_.target;
    const lx::Index* index = a_.target.get_if<lx::Index>();
    const lx::Slice* slice = a_.target.get_if<lx::Slice>();
    if (index) base = &*index->prefix;
    if (slice) base = &*slice->prefix;
    const auto* sig = base->get_if<lx::Signal>();
    if (!sig || sig->row == lx::kNoRow) {
        why(fmt::format("a target of kind {}", lx_kind_name(*base)));
        return false;
    }
    if (const std::vector<Value>& rows = ctx_.process.signal_rows;
        (index || slice) && sig->row < rows.size() && rows[sig->row].is_signal() && rows[sig->row].signal().view) {
        // An element or a slice of a port over part of its actual: within its window.
        std::optional<uint32_t> p = record_part(d, *value);
        return p && finish(d, p, std::nullopt);
    }
    const SignalRef* r = plain_row_signal(ctx_, sig->row, !index && !slice);
    if (!r || sig->row >= ctx_.process.row_drivers.size() || ctx_.process.row_drivers[sig->row].signal != r->id) {
        why("a signal that is a port's part, made of several or without the process's own driver");
        return false;
    }
    const kernel::KernelSignal& ks = ctx_.kernel.signals[kernel::idx(r->id)];
    d.row = sig->row;
    d.size = ks.size();
    const bool logic = ks.repr.kind == kernel::ReprKind::Logic;
    std::optional<uint32_t> p, v;
    if (real) {
        // Its word, checked against the subtype; the interpreter performs a drive the kernel's
        // shortcuts do not take.
        const std::optional<uint32_t> word =
            !r->view && ks.repr.kind == kernel::ReprKind::Int && ks.size() == 8 ? h_.sig_real(b_, *value, a_.target.ty)
                                                                                 : std::nullopt;
        const std::optional<uint32_t> off = word ? h_.sig_area(8) : std::nullopt;
        if (!off) {
            why("a real value");
            return false;
        }
        p = h_.sig_new_var();
        h_.sig_emit(b_, inst::Area{*p, *off});
        h_.sig_emit(b_, inst::Store64{*p, *word});
        d.layout = 2;
        d.extent = 8;
        d.record = true;
        return finish(d, p, v);
    }
    // A whole scalar signal: the value's word, its subtype's bounds in the record.
    auto scalar_value = [&](int8_t layout) {
        const std::optional<std::pair<int64_t, int64_t>> range = h_.sig_static_range(a_.target.ty);
        if (!range) return false;
        v = h_.sig_expr(b_, *value);
        if (!v) {
            why(fmt::format("a value of kind {}", lx_kind_name(*value)));
            return false;
        }
        d.layout = layout;
        d.lo = range->first;
        d.hi = range->second;
        return true;
    };
    if (r->view) {
        // A whole port over part of its actual: the window's bytes, which start where the
        // running process's port lies.
        const uint64_t n = window_bytes(*r->view);
        const bool record = r->view->shape.is_record();
        const bool scalar = !record && !r->view->shape.is_array();
        if (!logic || n == 0 || n > 4096 ||
            (!record && (scalar ? !h_.sig_static_range(a_.target.ty) : !full_logic_elements(a_.target.ty)))) {
            why("a port over part of its actual that is not a std_ulogic scalar or vector");
            return false;
        }
        if (record) {
            // A record of std_ulogic scalars and vectors: another record signal's bytes, or an
            // aggregate's.
            p = signal_copy(*value, static_cast<uint32_t>(n), true);
            if (const Lx* agg = p ? nullptr : unqualified_aggregate(*value); agg && fixed_layout(ctx_, a_.target))
                p = record_aggregate(*agg, r->view->shape, static_cast<uint32_t>(n), true);
            if (!p && fixed_layout(ctx_, a_.target)) p = constant_record(*value, static_cast<uint32_t>(n), true);
            if (!p && fixed_layout(ctx_, a_.target)) p = flat_record(*value, static_cast<uint32_t>(n), true);
            if (!p) {
                why(fmt::format("a record value of kind {}", lx_kind_name(*value)));
                return false;
            }
        } else if (scalar) {
            std::optional<std::pair<int64_t, int64_t>> range = h_.sig_static_range(a_.target.ty);
            std::optional<uint32_t> word = h_.sig_expr(b_, *value);
            std::optional<uint32_t> off = word ? h_.sig_area(1) : std::nullopt;
            if (!word || !off) {
                why(fmt::format("a value of kind {}", lx_kind_name(*value)));
                return false;
            }
            p = store_word(*word, *off, true, *range);
        } else {
            p = value_bytes(*value, static_cast<uint32_t>(n), false);
            if (!p) {
                why(fmt::format("a value of kind {}", lx_kind_name(*value)));
                return false;
            }
        }
        d.layout = 5;
        d.extent = n;
    } else if (index && index->indexes.size() == 1 && !static_int(index->indexes[0])) {
        // One element at an index computed at run time: its position goes to the drive, which
        // leaves one outside the signal to the interpreter (and its message).
        if (std::optional<std::pair<uint32_t, uint32_t>> vectors = signal_element_shape(ctx_, sig->row)) {
            // An element of an array of std_ulogic vectors: the value's bytes, of the element's
            // length.
            const std::optional<uint32_t> i = full_logic_elements(a_.target.ty) ? h_.sig_expr(b_, index->indexes[0]) : std::nullopt;
            if (i) p = value_bytes(*value, vectors->second, false);
            if (!p) {
                why(fmt::format("an index of kind {} or a value of kind {}", lx_kind_name(index->indexes[0]),
                                lx_kind_name(*value)));
                return false;
            }
            pos_ = element_position(*r, *i);
            d.layout = 3;
            d.extent = vectors->second;
        } else {
            const Value* shape = r->shape ? &*r->shape : nullptr;
            const uint32_t width = logic ? 1 : 8;
            const uint64_t count = logic ? ks.repr.count : shape && shape->is_array() ? shape->array().length() : 0;
            std::optional<std::pair<int64_t, int64_t>> range = h_.sig_static_range(a_.target.ty);
            if (count == 0 || count * width != ks.size() || !range || is_real_class(db_, a_.target.ty) ||
                !db_.types[sema::base_type(db_, base->ty)].get_if<sema::ArrayDef>()) {
                why("an element of a signal that is not an array of scalars or of std_ulogic vectors");
                return false;
            }
            const std::optional<uint32_t> i = h_.sig_expr(b_, index->indexes[0]);
            const std::optional<uint32_t> word = i ? h_.sig_expr(b_, *value) : std::nullopt;
            const std::optional<uint32_t> off = word ? h_.sig_area(width) : std::nullopt;
            if (!off) {
                why(fmt::format("an index of kind {} or a value of kind {}", lx_kind_name(index->indexes[0]),
                                lx_kind_name(*value)));
                return false;
            }
            pos_ = element_position(*r, *i);
            p = store_word(*word, *off, logic, *range);
            d.layout = 3;
            d.extent = width;
        }
    } else if (index && !logic) {
        // One scalar element of an array stored as 8-byte words (bit, integer and enumeration
        // elements): the word, checked against the element subtype, at its element's bytes.
        const Value* shape = r->shape ? &*r->shape : nullptr;
        std::optional<std::pair<int64_t, int64_t>> range = h_.sig_static_range(a_.target.ty);
        std::optional<int64_t> i = index->indexes.size() == 1 ? static_int(index->indexes[0]) : std::nullopt;
        const uint64_t count = shape && shape->is_array() ? shape->array().length() : 0;
        std::optional<uint32_t> at = i && count > 0 && count * 8 == ks.size() && count < UINT32_MAX / 8
                                         ? position(*r, *i, static_cast<uint32_t>(count))
                                         : std::nullopt;
        if (!at || !range || is_real_class(db_, a_.target.ty)) {
            why("a part of a signal stored as words");
            return false;
        }
        const std::optional<uint32_t> word = h_.sig_expr(b_, *value);
        const std::optional<uint32_t> off = word ? h_.sig_area(8) : std::nullopt;
        if (!word || !off) {
            why(fmt::format("a value of kind {}", lx_kind_name(*value)));
            return false;
        }
        p = store_word(*word, *off, false, *range);
        d.layout = 4;
        d.start = *at * 8;
        d.extent = 8;
    } else if (index || slice) {
        if (!logic) {
            why("a part of a signal stored as words");
            return false;
        }
        uint32_t first = 0, n = 0;
        bool element_bytes = false;
        const std::optional<std::pair<uint32_t, uint32_t>> vectors =
            index ? signal_element_shape(ctx_, sig->row) : std::nullopt;
        if (vectors) {
            // An element of an array of std_ulogic vectors at a static index: its bytes.
            std::optional<int64_t> i = index->indexes.size() == 1 ? static_int(index->indexes[0]) : std::nullopt;
            std::optional<uint32_t> at = i ? position(*r, *i, vectors->first) : std::nullopt;
            if (!at || !full_logic_elements(a_.target.ty)) {
                why("an index outside the signal or elements of a narrower subtype");
                return false;
            }
            first = *at * vectors->second;
            n = vectors->second;
            element_bytes = true;
        } else if (index) {
            if (index->indexes.size() != 1) return false;
            std::optional<int64_t> i = static_int(index->indexes[0]);
            std::optional<uint32_t> at = i ? position(*r, *i, ks.repr.count) : std::nullopt;
            std::optional<std::pair<int64_t, int64_t>> range = h_.sig_static_range(a_.target.ty);
            if (!at || !range || range->first != 0 || range->second != 8) {
                why("an index not known at translation or a narrower element subtype");
                return false;
            }
            first = *at;
            n = 1;
        } else {
            const auto* ex = std::get_if<lx::Explicit>(&slice->range->kind);
            if (!ex || ex->dir != r->dir || !full_logic_elements(a_.target.ty)) return false;
            std::optional<int64_t> left = static_int(ex->left), right = static_int(ex->right);
            std::optional<uint32_t> p1 = left ? position(*r, *left, ks.repr.count) : std::nullopt;
            std::optional<uint32_t> p2 = right ? position(*r, *right, ks.repr.count) : std::nullopt;
            if (!left || !right) {
                p = run_time_slice(d, *r, *ex, *value);
                return p && finish(d, p, std::nullopt);
            }
            if (!p1 || !p2 || *p2 < *p1) {
                why("a null slice or one outside the signal");
                return false;
            }
            first = *p1;
            n = *p2 - *p1 + 1;
        }
        p = value_bytes(*value, n, index != nullptr && !element_bytes);
        if (!p) {
            why(fmt::format("a value of kind {}", lx_kind_name(*value)));
            return false;
        }
        d.layout = 4;
        d.start = first;
        d.extent = n;
    } else if (logic && ks.repr.count == 1 && !db_.types[sema::base_type(db_, a_.target.ty)].get_if<sema::ArrayDef>()) {
        if (!scalar_value(0)) return false;
    } else if (sema::base_kind(db_, a_.target.ty) == sema::TypeKind::Record) {
        // A whole record signal from another record signal of the process, or from a part of one.
        p = ks.size() <= UINT32_MAX ? signal_copy(*value, static_cast<uint32_t>(ks.size()), logic) : std::nullopt;
        const Lx* x = &*value;
        while (const auto* q = x->get_if<lx::Qualified>()) x = &*q->operand;
        if (!p && x->tag() == LxTag::Aggregate && ks.size() <= UINT32_MAX && r->shape && fixed_layout(ctx_, a_.target))
            p = record_aggregate(*x, *r->shape, static_cast<uint32_t>(ks.size()), logic);
        if (!p && ks.size() <= UINT32_MAX && fixed_layout(ctx_, a_.target))
            p = constant_record(*x, static_cast<uint32_t>(ks.size()), logic);
        if (!p && ks.size() <= UINT32_MAX && fixed_layout(ctx_, a_.target))
            p = flat_record(*x, static_cast<uint32_t>(ks.size()), logic);
        if (!p && ks.size() <= UINT32_MAX && r->shape && fixed_layout(ctx_, a_.target))
            p = frame_value(*x, static_cast<uint32_t>(ks.size()), logic, *r->shape);
        if (!p) {
            why(fmt::format("a record value of kind {}", lx_kind_name(*value)));
            return false;
        }
        d.layout = 2;
        d.extent = ks.size();
        d.record = true;
    } else if (logic && !full_logic_elements(a_.target.ty)) {
        // An array of std_ulogic vectors (or of records of them), whole from a variable.
        p = r->shape && ks.size() <= UINT32_MAX && fixed_layout(ctx_, a_.target)
                ? composite_value(*value, static_cast<uint32_t>(ks.size()), true, *r->shape)
                : std::nullopt;
        if (!p) {
            why(fmt::format("a composite value of kind {}", lx_kind_name(*value)));
            return false;
        }
        d.layout = 2;
        d.extent = ks.size();
        d.record = true;
    } else if (logic) {
        p = value_bytes(*value, ks.repr.count, false);
        if (!p) {
            why(fmt::format("a value of kind {}", lx_kind_name(*value)));
            return false;
        }
        d.layout = 2;
        d.extent = ks.repr.count;
    } else if (ks.repr.kind == kernel::ReprKind::Int && ks.size() == 8) {
        if (!scalar_value(1)) return false;
    } else if (const uint32_t count = word_vector_count(*r, ks)) {
        // A vector stored as a word per element (bit_vector): the value's bytes widened.
        const std::optional<uint32_t> bytes = value_bytes(*value, count, false);
        const std::optional<uint32_t> off = bytes ? h_.sig_area(8 * count) : std::nullopt;
        if (!off) {
            why(fmt::format("a value of kind {}", lx_kind_name(*value)));
            return false;
        }
        p = h_.sig_new_var();
        h_.sig_emit(b_, inst::Area{*p, *off});
        h_.sig_emit(b_, inst::Rt{rt(OpKind::Copy8), std::nullopt,
                                 {JitOperand::var(*p), JitOperand::var(*bytes), JitOperand::imm(count),
                                  JitOperand::imm(static_cast<int64_t>(kCopyWiden))}});
        d.layout = 2;
        d.extent = 8 * uint64_t{count};
    } else if (r->shape && ks.size() <= UINT32_MAX && fixed_layout(ctx_, a_.target) &&
               (p = composite_value(*value, static_cast<uint32_t>(ks.size()), false, *r->shape))) {
        // A composite of words (an integer array, an array of records), whole from a variable.
        d.layout = 2;
        d.extent = ks.size();
        d.record = true;
    } else {
        why("a signal stored as bytes");
        return false;
    }
    return finish(d, p, v);
}

std::optional<bool> AssignTranslation::null_slice() {
    const auto* sl = a_.target.get_if<lx::Slice>();
    const auto* ex = sl && sl->range ? std::get_if<lx::Explicit>(&sl->range->kind) : nullptr;
    if (!ex || a_.waveform.size() != 1) return std::nullopt;
    Frame& frame = h_.sig_frame();
    const std::optional<int64_t> l = instance_int_value(ctx_, ex->left, frame);
    const std::optional<int64_t> r = l ? instance_int_value(ctx_, ex->right, frame) : std::nullopt;
    if (!r || (ex->dir == Dir::To ? *r >= *l : *r <= *l)) return std::nullopt;
    // The value and the delay must be free of effects: the interpreter's checks of them are
    // those of static expressions.
    if (!a_.waveform[0].first) return std::nullopt;
    const Lx& value = *a_.waveform[0].first;
    const auto* agg = value.get_if<lx::Aggregate>();
    const bool others = agg && agg->elements.size() == 1 && agg->elements[0].choices.size() == 1 &&
                        std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind) &&
                        instance_int_value(ctx_, agg->elements[0].value, frame);
    // Or a slice of a signal, null too in the running process.
    const auto* vs = value.get_if<lx::Slice>();
    const auto* vx = vs && vs->range && vs->prefix->tag() == LxTag::Signal ? std::get_if<lx::Explicit>(&vs->range->kind) : nullptr;
    const std::optional<int64_t> vl = vx ? instance_int_value(ctx_, vx->left, frame) : std::nullopt;
    const std::optional<int64_t> vr = vl ? instance_int_value(ctx_, vx->right, frame) : std::nullopt;
    // Slices against their prefix's direction are the interpreter's to judge.
    auto direction = [&](const Lx& x) -> std::optional<Dir> {
        const auto* sig = x.get_if<lx::Signal>();
        const std::vector<Value>& rows = ctx_.process.signal_rows;
        if (!sig || sig->row >= rows.size() || !rows[sig->row].is_signal()) return std::nullopt;
        const SignalRef& r = rows[sig->row].signal();
        if (r.view) return r.view->shape.is_array() ? std::optional<Dir>(r.view->shape.array().dir) : std::nullopt;
        return r.shape && r.shape->is_array() ? std::optional<Dir>(r.dir) : std::nullopt;
    };
    const bool null_value =
        vr && (vx->dir == Dir::To ? *vr < *vl : *vr > *vl) && direction(*vs->prefix) == std::optional<Dir>(vx->dir);
    if (!others && !null_value) return std::nullopt;
    if (const std::optional<Lx>& after = a_.waveform[0].second) {
        const std::optional<int64_t> t = instance_int_value(ctx_, *after, frame);
        if (!t || *t < 0) return std::nullopt;
    }
    // The prefix: a whole signal of the process or a part of one at places known here, whose
    // run-time positions are checked as the interpreter checks them.
    const Lx& prefix = *sl->prefix;
    if (prefix.get_if<lx::Signal>()) {
        if (direction(prefix) != std::optional<Dir>(ex->dir)) return std::nullopt;
    } else {
        const std::optional<SignalPartBytes> part = signal_static_part(ctx_, frame, prefix);
        if (!part || !part->shape.is_array() || part->shape.array().dir != ex->dir) return std::nullopt;
        if (part->run_count && !run_time_skip(*part)) return false;
    }
    // Bounds that are not null at run time leave to the interpreter.
    auto stays_null = [&](const lx::Explicit& x) {
        const std::optional<uint32_t> left = h_.sig_expr(b_, x.left);
        const std::optional<uint32_t> right = left ? h_.sig_expr(b_, x.right) : std::nullopt;
        if (!right) {
            why(fmt::format("slice bounds of kind {} and {}", lx_kind_name(x.left), lx_kind_name(x.right)));
            return false;
        }
        const uint32_t full = h_.sig_new_var();
        h_.sig_emit(b_, x.dir == Dir::To ? inst::Bin{jit::JitBinOp::Le, full, *left, *right}
                                         : inst::Bin{jit::JitBinOp::Ge, full, *left, *right});
        h_.sig_emit(b_, inst::FailIf{full, rt(OpKind::LengthError), {}});
        return true;
    };
    return stays_null(*ex) && (!null_value || stays_null(*vx));
}

bool AssignTranslation::null_element() {
    // A later element's null transaction holds the value the elements before it leave, where the
    // interpreter's holds the value projected before the statement: the bytes of a driver that is
    // off are never read, so the two are alike.
    DrivenSignal d;
    d.mechanism = a_.delay == DelayKind::Transport || k_ > 0 ? 2 : 0;
    d.ty = a_.target.ty.value;
    auto own_driver = [&](uint32_t row, const SignalRef& r) {
        return row < ctx_.process.row_drivers.size() && ctx_.process.row_drivers[row].signal == r.id;
    };
    if (const auto* sig = a_.target.get_if<lx::Signal>()) {
        const SignalRef* r = sig->row == lx::kNoRow ? nullptr : plain_row_signal(ctx_, sig->row, true);
        if (!r || !own_driver(sig->row, *r)) {
            why("a null element for a signal made of several or without the process's own driver");
            return false;
        }
        const kernel::KernelSignal& ks = ctx_.kernel.signals[kernel::idx(r->id)];
        d.row = sig->row;
        d.size = ks.size();
        if (r->view) {
            const uint64_t n = window_bytes(*r->view);
            if (ks.repr.kind != kernel::ReprKind::Logic || n == 0 || !fixed_layout(ctx_, a_.target)) {
                why("a null element for a port over part of an actual that is not std_ulogic");
                return false;
            }
            d.layout = 5;
            d.extent = n;
        } else {
            d.layout = 2;
            d.extent = ks.size();
        }
    } else {
        const std::optional<SignalPartBytes> part = signal_static_part(ctx_, h_.sig_frame(), a_.target);
        const SignalRef* r = part ? plain_row_signal(ctx_, part->row, part->window) : nullptr;
        if (!part || part->run_count || !r || !own_driver(part->row, *r)) {
            why("a null element for a part of a signal at places not known at translation");
            return false;
        }
        d.row = part->row;
        d.size = part->size;
        d.layout = part->window ? 6 : 4;
        d.start = part->first;
        d.extent = part->bytes;
    }
    if (!finish(d, std::nullopt, std::nullopt)) return false;
    drives_.back().null = true;
    return true;
}

std::optional<uint32_t> AssignTranslation::run_time_slice(DrivenSignal& d, const SignalRef& r, const lx::Explicit& ex,
                                                          const Lx& value) {
    const std::optional<std::pair<uint32_t, uint32_t>> bytes = h_.sig_bytes(b_, value);
    if (!bytes || bytes->second == 0) {
        why(fmt::format("a slice at run-time bounds of a value of kind {}", lx_kind_name(value)));
        return std::nullopt;
    }
    const std::optional<uint32_t> left = h_.sig_expr(b_, ex.left);
    const std::optional<uint32_t> right = left ? h_.sig_expr(b_, ex.right) : std::nullopt;
    if (!right) {
        why(fmt::format("slice bounds of kind {} and {}", lx_kind_name(ex.left), lx_kind_name(ex.right)));
        return std::nullopt;
    }
    // Bounds that do not span the value's length leave to the interpreter, which reports them.
    const uint32_t span = h_.sig_new_var(), other = h_.sig_new_var();
    h_.sig_emit(b_, ex.dir == Dir::To ? inst::Bin{jit::JitBinOp::WrapSub, span, *right, *left}
                                      : inst::Bin{jit::JitBinOp::WrapSub, span, *left, *right});
    h_.sig_emit(b_, inst::Bin{jit::JitBinOp::Ne, other, span, constant(int64_t{bytes->second} - 1)});
    h_.sig_emit(b_, inst::FailIf{other, rt(OpKind::LengthError), {}});
    pos_ = element_position(r, *left);
    d.layout = 3;
    d.stride = 1;
    d.extent = bytes->second;
    return bytes->first;
}

std::optional<uint32_t> AssignTranslation::record_part(DrivenSignal& d, const Lx& value) {
    const std::optional<SignalPartBytes> part = signal_static_part(ctx_, h_.sig_frame(), a_.target);
    const SignalRef* r = part ? plain_row_signal(ctx_, part->row, part->window) : nullptr;
    if (!r) {
        const Lx* x = &a_.target;
        while (x->tag() == LxTag::Field || x->tag() == LxTag::Index || x->tag() == LxTag::Slice)
            x = x->tag() == LxTag::Field   ? &*x->get_if<lx::Field>()->prefix
                : x->tag() == LxTag::Index ? &*x->get_if<lx::Index>()->prefix
                                           : &*x->get_if<lx::Slice>()->prefix;
        const auto* sig = x->get_if<lx::Signal>();
        const std::vector<Value>& rows = ctx_.process.signal_rows;
        const SignalRef* any = sig && sig->row < rows.size() && rows[sig->row].is_signal() ? &rows[sig->row].signal() : nullptr;
        why(!any          ? fmt::format("a part of a target of kind {}", lx_kind_name(*x))
            : any->view   ? std::string("a part of a port over part of its actual")
            : any->parts  ? std::string("a part of a signal made of several")
                          : std::string("a part of a signal at places not known at translation"));
        return std::nullopt;
    }
    if (part->row >= ctx_.process.row_drivers.size() || ctx_.process.row_drivers[part->row].signal != r->id) {
        why("a part of a signal without the process's own driver");
        return std::nullopt;
    }
    std::optional<uint32_t> p;
    if (part->root_index) {
        // The element's position from the array's left bound; one outside leaves to the interpreter.
        const SignalPartBytes::RunTimeIndex& run = part->runs[0];
        const std::optional<uint32_t> i = h_.sig_expr(b_, *run.index);
        if (!i) {
            why(fmt::format("an index of kind {}", lx_kind_name(*run.index)));
            return std::nullopt;
        }
        const uint32_t pos = h_.sig_new_var(), left = constant(run.left);
        h_.sig_emit(b_, run.ascending ? inst::Bin{jit::JitBinOp::WrapSub, pos, *i, left}
                                      : inst::Bin{jit::JitBinOp::WrapSub, pos, left, *i});
        pos_ = pos;
    } else if (part->run_count) {
        // Deeper or several run-time indexes: the bytes they skip, each checked first.
        pos_ = run_time_skip(*part);
        if (!pos_) return std::nullopt;
    }
    const std::optional<std::pair<int64_t, int64_t>> range = h_.sig_static_range(a_.target.ty);
    if (is_real_class(db_, a_.target.ty)) {
        // A REAL field or element of a signal of words: its word, checked against the subtype.
        const std::optional<uint32_t> word =
            !part->logic && part->bytes == 8 ? h_.sig_real(b_, value, a_.target.ty) : std::nullopt;
        const std::optional<uint32_t> off = word ? h_.sig_area(8) : std::nullopt;
        if (off) {
            p = h_.sig_new_var();
            h_.sig_emit(b_, inst::Area{*p, *off});
            h_.sig_emit(b_, inst::Store64{*p, *word});
        }
    } else if (range && part->bytes == (part->logic ? 1u : 8u)) {
        // A scalar: its word (or std_ulogic byte), checked against the target's subtype.
        const std::optional<uint32_t> word = h_.sig_expr(b_, value);
        const std::optional<uint32_t> off = word ? h_.sig_area(part->bytes) : std::nullopt;
        if (off) p = store_word(*word, *off, part->logic, *range);
    } else if (part->logic && full_logic_elements(a_.target.ty)) {
        p = value_bytes(value, part->bytes, false);
    } else if (!part->logic && full_logic_elements(a_.target.ty) && part->bytes / 8 <= kWordVectorMax) {
        // A std_ulogic vector in a signal of words: each element's byte widened to its word.
        const uint32_t n = part->bytes / 8;
        const std::optional<uint32_t> bytes = value_bytes(value, n, false);
        const std::optional<uint32_t> off = bytes ? h_.sig_area(part->bytes) : std::nullopt;
        if (off) {
            p = h_.sig_new_var();
            h_.sig_emit(b_, inst::Area{*p, *off});
            h_.sig_emit(b_, inst::Rt{rt(OpKind::Copy8), std::nullopt,
                                     {JitOperand::var(*p), JitOperand::var(*bytes), JitOperand::imm(n),
                                      JitOperand::imm(static_cast<int64_t>(kCopyWiden))}});
        }
    } else if (sema::base_kind(db_, a_.target.ty) == sema::TypeKind::Record) {
        p = signal_copy(value, part->bytes, part->logic);
        if (const Lx* agg = p ? nullptr : unqualified_aggregate(value))
            p = record_aggregate(*agg, part->shape, part->bytes, part->logic);
        if (!p) p = constant_record(value, part->bytes, part->logic);
        if (!p) p = flat_record(value, part->bytes, part->logic);
        if (!p) p = frame_value(value, part->bytes, part->logic, part->shape);
    } else if (!(p = composite_value(value, part->bytes, part->logic, part->shape))) {
        why("a part of a signal that is neither a scalar nor a std_ulogic vector");
        return std::nullopt;
    }
    if (!p) {
        why(fmt::format("a value of kind {}", lx_kind_name(value)));
        return std::nullopt;
    }
    d.row = part->row;
    d.size = part->size;
    d.layout = part->run_count ? (part->window ? 7 : 3) : part->window ? 6 : 4;
    d.start = part->first;
    d.extent = part->bytes;
    d.stride = part->root_index ? part->runs[0].stride : 1;
    return p;
}

std::optional<uint32_t> AssignTranslation::signal_copy(const Lx& value, uint32_t n, bool logic) {
    const sema::Db& db = db_;
    if (sema::base_type(db, value.ty) != sema::base_type(db, a_.target.ty) ||
        (a_.target.tag() == LxTag::Signal && !fixed_layout(ctx_, a_.target)))
        return std::nullopt;
    const uint32_t p = h_.sig_new_var();
    if (const auto* s = value.get_if<lx::Signal>()) {
        const SignalRef* r = s->row == lx::kNoRow ? nullptr : plain_row_signal(ctx_, s->row);
        if (!r && s->row != lx::kNoRow && logic && fixed_layout(ctx_, value)) {
            // A whole record port over part of its actual: its window through its entry.
            const std::optional<uint64_t> w = window_read_length(ctx_, s->row);
            if (!w || *w != n) return std::nullopt;
            h_.sig_emit(b_, inst::SigAddr{p, h_.sig_entry(s->row), n});
            return p;
        }
        if (!r || !fixed_layout(ctx_, value)) return std::nullopt;
        const kernel::KernelSignal& ks = ctx_.kernel.signals[kernel::idx(r->id)];
        if ((ks.repr.kind == kernel::ReprKind::Logic) != logic || ks.size() != n) return std::nullopt;
        h_.sig_emit(b_, inst::SigAddr{p, h_.sig_entry(s->row), n});
        return p;
    }
    const std::optional<SignalPartBytes> part = signal_static_part(ctx_, h_.sig_frame(), value);
    if (!part || part->logic != logic || part->bytes != n) return std::nullopt;
    const std::optional<uint32_t> skip = part->run_count ? run_time_skip(*part) : std::optional<uint32_t>(constant(0));
    if (!skip) return std::nullopt;
    h_.sig_emit(b_, inst::SigAddr{p, h_.sig_entry(part->row), part->size});
    const uint32_t element = h_.sig_new_var(), at = h_.sig_new_var();
    h_.sig_emit(b_, inst::Bin{jit::JitBinOp::WrapAdd, element, p, *skip});
    h_.sig_emit(b_, inst::Bin{jit::JitBinOp::WrapAdd, at, element, constant(part->first)});
    return at;
}

std::optional<uint32_t> AssignTranslation::record_aggregate(const Lx& e, const Value& shape, uint32_t n, bool logic) {
    const std::optional<uint32_t> off = h_.sig_area(n);
    if (!off) return std::nullopt;
    const uint32_t p = h_.sig_new_var();
    h_.sig_emit(b_, inst::Area{p, *off});
    if (!record_fields(e, a_.target.ty, shape, p, n, logic, 0)) return std::nullopt;
    return p;
}

// `bytes` stored in the scratch area, eight at a store and then the rest one by one: the area's
// address.
std::optional<uint32_t> AssignTranslation::stored_bytes(const std::vector<uint8_t>& bytes) {
    const auto n = static_cast<uint32_t>(bytes.size());
    const std::optional<uint32_t> off = h_.sig_area(n);
    if (!off) return std::nullopt;
    const uint32_t p = h_.sig_new_var();
    h_.sig_emit(b_, inst::Area{p, *off});
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        int64_t w = 0;
        std::memcpy(&w, bytes.data() + i, 8);
        const uint32_t at = h_.sig_new_var();
        h_.sig_emit(b_, inst::Bin{jit::JitBinOp::WrapAdd, at, p, constant(i)});
        h_.sig_emit(b_, inst::Store64{at, constant(w)});
    }
    for (; i < n; ++i) h_.sig_emit(b_, inst::Store8{p, constant(i), constant(bytes[i])});
    return p;
}

// A package's record constant or a literal record: its bytes (or words) as the kernel keeps them,
// stored here once per drive; a value of another size is the interpreter's to report.
std::optional<uint32_t> AssignTranslation::constant_record(const Lx& e, uint32_t n, bool logic) {
    const Lx* x = &e;
    while (const auto* q = x->get_if<lx::Qualified>()) x = &*q->operand;
    const auto* g = x->get_if<lx::Global>();
    const auto* c = x->get_if<lx::Const>();
    if ((!g && !c) || !ctx_.interp.db || sema::base_type(db_, x->ty) != sema::base_type(db_, a_.target.ty) ||
        (g && !is_package_constant(ctx_.interp, g->decl)))
        return std::nullopt;
    constexpr uint32_t kMaxBytes = 2048;
    if (n == 0 || n > kMaxBytes) return std::nullopt;
    // A literal record (a constant of the design folded to its value).
    EvalResult v = c ? EvalResult(c->value) : eval_expr(ctx_, *x, h_.sig_frame());
    if (!v || !v->is_record()) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (logic) encode_value_bytes(*v, bytes);
    else encode_value_words(*v, bytes);
    if (bytes.size() != n) return std::nullopt;
    return stored_bytes(bytes);
}

std::optional<uint32_t> AssignTranslation::frame_value(const Lx& value, uint32_t n, bool logic, const Value& shape) {
    const Lx* x = &value;
    while (const auto* q = x->get_if<lx::Qualified>()) x = &*q->operand;
    const auto* l = x->get_if<lx::Local>();
    const std::optional<TypeId> t = l ? h_.sig_frame_local(l->slot) : std::nullopt;
    if (!t || n == 0 || !x->ty.valid() || sema::base_type(db_, x->ty) != sema::base_type(db_, a_.target.ty) ||
        sema::base_type(db_, *t) != sema::base_type(db_, a_.target.ty) || !type_is_static(ctx_.interp.statics, db_, *t))
        return std::nullopt;
    // The variable's bounds never change: its default value has the form of every value it takes.
    EvalResult d = default_value(ctx_, *t, h_.sig_frame());
    if (!d || !same_form(*d, shape)) return std::nullopt;
    const std::optional<uint32_t> off = h_.sig_area(n);
    if (!off) return std::nullopt;
    const uint32_t p = h_.sig_new_var();
    h_.sig_emit(b_, inst::Area{p, *off});
    h_.sig_emit(b_, inst::Rt{rt(OpKind::SigImage), std::nullopt,
                             {JitOperand::imm(l->slot), JitOperand::var(p), JitOperand::imm(n),
                              JitOperand::imm(logic ? 1 : 0)}});
    return p;
}

std::optional<uint32_t> AssignTranslation::static_composite(const Lx& value, uint32_t n, bool logic,
                                                            const Value& shape) {
    const Lx* agg = unqualified_aggregate(value);
    constexpr uint32_t kMaxBytes = 2048;
    if (!agg || n == 0 || n > kMaxBytes) return std::nullopt;
    Frame& frame = h_.sig_frame();
    auto is_static = [&](auto& self, const Lx& e, int depth) -> bool {
        if (depth > 8) return false;
        const auto* a = e.get_if<lx::Aggregate>();
        if (e.tag() == LxTag::Str || e.tag() == LxTag::Const) return true;
        if (!a) return is_static_expr(ctx_, e, frame);
        for (const LElement& el : a->elements) {
            for (const LChoice& c : el.choices) {
                if (std::holds_alternative<lx::OthersChoice>(c.kind) || std::holds_alternative<lx::FieldChoice>(c.kind))
                    continue;
                const auto* x = std::get_if<Lx>(&c.kind);
                if (!x || !is_static_expr(ctx_, *x, frame)) return false;
            }
            if (!self(self, el.value, depth + 1)) return false;
        }
        return true;
    };
    if (!is_static(is_static, *agg, 0)) return std::nullopt;
    EvalResult v = eval_with_target(ctx_, *agg, a_.target, frame);
    if (!v || !same_form(*v, shape)) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (logic) encode_value_bytes(*v, bytes);
    else encode_value_words(*v, bytes);
    if (bytes.size() != n) return std::nullopt;
    if (logic)
        for (const uint8_t b : bytes)
            if (b > 8) return std::nullopt;
    return stored_bytes(bytes);
}

std::optional<uint32_t> AssignTranslation::flat_record(const Lx& value, uint32_t n, bool logic) {
    if (n == 0) return std::nullopt;
    auto image = h_.sig_record_image(b_, value, a_.target.ty);
    if (!image) return std::nullopt;
    const FlatLayout& layout = *image->second;
    if (signal_image_size(layout, logic) != std::optional<uint64_t>(n)) return std::nullopt;
    if (!logic && flat_is_words(layout)) return image->first;
    const std::optional<uint32_t> off = h_.sig_area(n);
    if (!off) return std::nullopt;
    const uint32_t p = h_.sig_new_var();
    h_.sig_emit(b_, inst::Area{p, *off});
    uint64_t to = 0;
    if (!copy_flat_fields(layout, image->first, 0, p, to, logic) || to != n) return std::nullopt;
    return p;
}

bool AssignTranslation::copy_flat_fields(const FlatLayout& layout, uint32_t src, uint64_t from, uint32_t dst,
                                         uint64_t& to, bool logic) {
    auto at = [&](uint32_t base, uint64_t k) {
        const uint32_t t = h_.sig_new_var();
        h_.sig_emit(b_, inst::Bin{jit::JitBinOp::WrapAdd, t, base, constant(static_cast<int64_t>(k))});
        return t;
    };
    // Fields whose bytes are the same in both forms move together.
    uint64_t run_from = 0, run_to = 0, run = 0;
    auto flush = [&] {
        if (run) h_.sig_emit(b_, inst::MemMove{at(dst, run_to), at(src, run_from), constant(static_cast<int64_t>(run))});
        run = 0;
    };
    auto same = [&](uint64_t s, uint64_t len) {
        if (run && run_from + run == s && run_to + run == to) {
            run += len;
        } else {
            flush();
            run_from = s;
            run_to = to;
            run = len;
        }
        to += len;
    };
    for (const FlatField& f : layout.fields) {
        const uint64_t s = from + f.offset;
        switch (f.kind) {
            case FlatKind::Int:
                if (!logic) {
                    same(s, 8);
                    break;
                }
                {
                    // A std_ulogic: the low byte of its word.
                    const uint32_t v = h_.sig_new_var();
                    h_.sig_emit(b_, inst::Load8{v, src, constant(static_cast<int64_t>(s))});
                    h_.sig_emit(b_, inst::Store8{dst, constant(static_cast<int64_t>(to)), v});
                    ++to;
                }
                break;
            case FlatKind::Real:
            case FlatKind::Ints:
                if (logic) return false;
                same(s, f.kind == FlatKind::Real ? 8 : 8 * f.length);
                break;
            case FlatKind::Bytes:
                if (logic) {
                    same(s, f.length);
                    break;
                }
                if (f.length > kWordVectorMax) return false;
                flush();
                if (f.length)
                    h_.sig_emit(b_, inst::Rt{rt(OpKind::Copy8), std::nullopt,
                                             {JitOperand::var(at(dst, to)), JitOperand::var(at(src, s)),
                                              JitOperand::imm(static_cast<int64_t>(f.length)),
                                              JitOperand::imm(static_cast<int64_t>(kCopyWiden))}});
                to += 8 * f.length;
                break;
            case FlatKind::Record:
                flush();
                if (!f.record || !copy_flat_fields(*f.record, src, s, dst, to, logic)) return false;
                break;
        }
    }
    flush();
    return true;
}

bool AssignTranslation::record_fields(const Lx& e, TypeId ty, const Value& shape, uint32_t p, uint64_t n, bool logic,
                                      int depth) {
    const auto* rec = db_.types[sema::base_type(db_, ty)].get_if<sema::RecordDef>();
    if (depth > 8 || !rec || !shape.is_record() || !e.ty.valid() || sema::base_type(db_, e.ty) != sema::base_type(db_, ty))
        return false;
    const lx::Aggregate& agg = *e.get_if<lx::Aggregate>();
    const size_t fields = rec->elements.size();
    // The value of each field, positional before named, `others` for the rest.
    std::vector<const Lx*> values(fields, nullptr);
    bool named = false;
    for (size_t k = 0; k < agg.elements.size(); ++k) {
        const LElement& el = agg.elements[k];
        if (el.choices.empty()) {
            if (named || k >= fields) return false;
            values[k] = &el.value;
        }
        for (const LChoice& c : el.choices) {
            named = true;
            if (const auto* f = std::get_if<lx::FieldChoice>(&c.kind)) {
                if (f->field >= fields) return false;
                values[f->field] = &el.value;
            } else if (std::holds_alternative<lx::OthersChoice>(c.kind)) {
                for (const Lx*& v : values)
                    if (!v) v = &el.value;
            } else {
                return false;
            }
        }
    }
    const uint64_t width = logic ? 1 : 8;
    for (size_t i = 0; i < fields; ++i) {
        const Place place = Place::field_of(static_cast<uint32_t>(i));
        if (!values[i]) return false;
        ValuePartResult sel = select_value_part(shape, std::span(&place, 1));
        if (!sel) return false;
        const uint64_t first = sel->offset * width, bytes = scalar_count(sel->part) * width;
        const TypeId ft = rec->elements[i].type;
        if (bytes == 0 || first + bytes > n) return false;
        const uint32_t at = h_.sig_new_var();
        h_.sig_emit(b_, inst::Bin{jit::JitBinOp::WrapAdd, at, p, constant(static_cast<int64_t>(first))});
        const std::optional<std::pair<int64_t, int64_t>> range = h_.sig_static_range(ft);
        if (range && bytes == width) {
            const std::optional<uint32_t> word = h_.sig_expr(b_, *values[i]);
            if (!word) return false;
            if (!logic || range->first != 0 || range->second != 8)
                h_.sig_emit(b_, inst::Check{*word, range->first, range->second, ft.value, true});
            if (logic)
                h_.sig_emit(b_, inst::Store8{at, constant(0), *word});
            else
                h_.sig_emit(b_, inst::Store64{at, *word});
        } else if (full_logic_elements(ft) && (logic || bytes / 8 <= kWordVectorMax)) {
            const uint32_t count = static_cast<uint32_t>(bytes / width);
            const std::optional<uint32_t> v = value_bytes(*values[i], count, false, ft);
            if (!v) return false;
            if (logic)
                h_.sig_emit(b_, inst::MemMove{at, *v, constant(count)});
            else
                h_.sig_emit(b_, inst::Rt{rt(OpKind::Copy8), std::nullopt,
                                         {JitOperand::var(at), JitOperand::var(*v), JitOperand::imm(count),
                                          JitOperand::imm(static_cast<int64_t>(kCopyWiden))}});
        } else if (const Lx* inner = unqualified_aggregate(*values[i])) {
            // A record field given by an aggregate of its own, at its bytes.
            if (!record_fields(*inner, ft, sel->part, at, bytes, logic, depth + 1)) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool AssignTranslation::finish(DrivenSignal& d, std::optional<uint32_t> p, std::optional<uint32_t> v) {
    std::optional<uint32_t> delay_v = delay();
    if (!delay_v) {
        why("a delay not compiled");
        return false;
    }
    drives_.push_back(Drive{h_.sig_driven(d), p, v, pos_, *delay_v, d.extent, d.lo, d.hi, false, d.layout == 1,
                            d.layout == 5 && d.mechanism != 2});
    return true;
}

}  // namespace

bool translate_signal_assign(SignalHost& h, uint32_t b, const op::SigAssign& a) {
    return AssignTranslation(h, b, a).run();
}

// ---------------------------------------------------------------------------------------------
// Drives

namespace {

// The record and kernel driver of driven signal `s`; null (bailing out) when there is none.
const DrivenSignal* driven_record(jit::RtContext* ctx, uint64_t s, kernel::DriverId& driver, uint32_t& start) {
    const RtState& st = *static_cast<RtState*>(ctx->state);
    if (s >= st.unit->driven.size() || s >= ctx->driver_count || ctx->driver_table[s].driver == UINT32_MAX) {
        ctx->bail_out = 1;
        return nullptr;
    }
    const jit::DriveRow& row = ctx->driver_table[s];
    driver = kernel::DriverId{row.driver};
    const DrivenSignal& d = st.unit->driven[s];
    start = d.layout == 5 || d.layout == 7 ? row.first
            : d.layout == 6              ? row.first + d.start
                                         : d.start;
    return &d;
}

uint64_t leave(jit::RtContext* ctx) {
    ctx->bail_out = 1;
    return 0;
}

kernel::DelayMechanism mechanism_of(const DrivenSignal& d) {
    return d.mechanism == 2 ? kernel::DelayMechanism::transport() : kernel::DelayMechanism::inertial();
}

// The general drive of a whole signal (layouts 0 to 2) with `value` after `d` fs, through the
// interpreter's `drive_signal_after`: a negative delay, a value outside the target's subtype and a
// transport drive of zero delay. Its error fails the process at the assignment's position. Without
// a position (or for another layout) the interpreter performs the assignment itself.
uint64_t drive_general(jit::RtContext* ctx, const DrivenSignal& r, Value value, int64_t d) {
    RtState& st = *static_cast<RtState*>(ctx->state);
    const uint32_t at = ctx->position & ~kLoopLeaveBit;
    if (r.layout < 0 || r.layout > 2 || at == 0 || !st.frame || !st.exec) return leave(ctx);
    ExecCtx& ec = *st.exec;
    const std::vector<Value>& rows = ec.process.signal_rows;
    if (r.row >= rows.size() || !rows[r.row].is_signal()) return leave(ctx);
    st.effect = true;
    std::expected<void, std::string> done = drive_signal_after(ec, rows[r.row].signal(), {}, TypeId{r.ty},
                                                               std::move(value), d, mechanism_of(r), *st.frame);
    if (done) return 0;
    st.frame->pc = at;
    st.failed = true;
    st.error = std::move(done.error());
    ctx->bail_out = 1;
    return 0;
}

// `v` at `at` in a signal's form, with room up to `end`: past its last byte, or null when it
// does not fit the form or the room.
uint8_t* put_signal_form(const Value& v, uint8_t* at, const uint8_t* end, bool logic, int depth = 0) {
    const auto room = static_cast<uint64_t>(end - at);
    if (depth > 64) return nullptr;
    switch (v.tag()) {
        case ValueTag::Int: {
            const int64_t x = v.int_value();
            if (logic) {
                if (room < 1 || x < 0 || x > 255) return nullptr;
                *at = static_cast<uint8_t>(x);
                return at + 1;
            }
            if (room < 8) return nullptr;
            store_image_word(at, static_cast<uint64_t>(x));
            return at + 8;
        }
        case ValueTag::Real:
            if (logic || room < 8) return nullptr;
            store_image_word(at, std::bit_cast<uint64_t>(v.real_value()));
            return at + 8;
        case ValueTag::Array: {
            const Array& a = v.array();
            if (a.elems.is_bytes()) {
                const uint64_t k = a.elems.bytes.size();
                if (logic) {
                    if (room < k) return nullptr;
                    if (k) std::memcpy(at, a.elems.bytes.data(), k);
                    return at + k;
                }
                if (room / 8 < k) return nullptr;
                for (const uint8_t e : a.elems.bytes) {
                    store_image_word(at, e);
                    at += 8;
                }
                return at;
            }
            if (a.elems.is_words()) {
                const uint64_t k = a.elems.words.size();
                if (logic || room / 8 < k) return nullptr;
                for (const int64_t e : a.elems.words) {
                    store_image_word(at, static_cast<uint64_t>(e));
                    at += 8;
                }
                return at;
            }
            for (const Value& e : a.elems.vals)
                if (!(at = put_signal_form(e, at, end, logic, depth + 1))) return nullptr;
            return at;
        }
        case ValueTag::Record:
            for (const Value& f : v.fields())
                if (!(at = put_signal_form(f, at, end, logic, depth + 1))) return nullptr;
            return at;
        default:
            return nullptr;
    }
}

}  // namespace

// Every test that can still leave comes before `effect` is set, just before the kernel's call:
// the interpreter then performs the assignment itself, with its own messages. A negative delay,
// a value outside the subtype and a transport drive of zero delay of a whole signal take the
// general drive.
uint64_t drive_bytes(jit::RtContext* ctx, uint64_t s, uint64_t p, uint64_t n, int64_t d, uint64_t pos) {
    kernel::DriverId driver;
    uint32_t start = 0;
    const DrivenSignal* r = driven_record(ctx, s, driver, start);
    if (!r) return 0;
    if (r->layout == 3 || r->layout == 7) {
        // An element at a position computed at run time, inside the signal (or the port's
        // window) or left.
        const uint64_t stride = r->stride ? r->stride : r->extent;
        if (stride == 0 || pos >= r->size / stride) return leave(ctx);
        const uint64_t at = pos * stride + r->start;
        if (at + r->extent > r->size) return leave(ctx);
        start = static_cast<uint32_t>((r->layout == 7 ? start : 0) + at);
    }
    if (n != r->extent) return leave(ctx);
    if (d < 0 || (d == 0 && r->mechanism == 2)) {
        if (r->layout != 2 || r->record) return leave(ctx);
        const SignalRef* ref = nullptr;
        const RtState& rs = *static_cast<RtState*>(ctx->state);
        if (rs.exec && r->row < rs.exec->process.signal_rows.size() && rs.exec->process.signal_rows[r->row].is_signal())
            ref = &rs.exec->process.signal_rows[r->row].signal();
        if (!ref) return leave(ctx);
        uint8_t* data = nullptr;
        Value v = new_byte_array(n, ref->left, ref->dir, data);
        if (n) std::memcpy(data, reinterpret_cast<const uint8_t*>(p), n);
        return drive_general(ctx, *r, std::move(v), d);
    }
    RtState& st = *static_cast<RtState*>(ctx->state);
    kernel::KernelState& k = st.exec->kernel;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(p), n);
    const uint64_t delay = static_cast<uint64_t>(d);
    if (r->layout == 2) {
        st.effect = true;
        if (delay == 0)
            kernel::drive_zero_delay(k, driver, bytes);
        else
            kernel::schedule_value(k, driver, bytes, delay, mechanism_of(*r));
        return 0;
    }
    if (r->layout < 3 || r->layout > 7) return leave(ctx);
    st.effect = true;
    if (delay == 0)
        kernel::drive_slice(k, driver, start, bytes);
    else
        kernel::schedule_part(k, driver, start, bytes, delay, mechanism_of(*r));
    return 0;
}

// The driver turns off after `d` fs over the record's bytes (the whole value for layout 2); a
// negative delay leaves to the interpreter, which reports it.
uint64_t drive_null(jit::RtContext* ctx, uint64_t s, int64_t d) {
    kernel::DriverId driver;
    uint32_t start = 0;
    const DrivenSignal* r = driven_record(ctx, s, driver, start);
    if (!r) return 0;
    if (d < 0 || r->layout < 2 || r->layout == 3 || r->layout > 6) return leave(ctx);
    RtState& st = *static_cast<RtState*>(ctx->state);
    kernel::KernelState& k = st.exec->kernel;
    std::optional<kernel::ByteRange> part;
    if (r->layout != 2) {
        const uint64_t end = uint64_t{start} + r->extent;
        if (end > k.signals[kernel::idx(k.drivers[kernel::idx(driver)].signal)].size()) return leave(ctx);
        part = kernel::ByteRange{start, static_cast<uint32_t>(end)};
    }
    st.effect = true;
    kernel::schedule_null(k, driver, static_cast<uint64_t>(d), mechanism_of(*r), part);
    return 0;
}

namespace {

// `drive_int` after its common case did not apply: every check again, in order.
[[gnu::noinline]] uint64_t drive_int_checked(jit::RtContext* ctx, uint64_t s, int64_t v, int64_t d) {
    kernel::DriverId driver;
    uint32_t start = 0;
    const DrivenSignal* r = driven_record(ctx, s, driver, start);
    if (!r) return 0;
    if (r->layout != 0 && r->layout != 1) return leave(ctx);
    if (d < 0 || v < r->lo || v > r->hi || (d == 0 && r->mechanism == 2)) return drive_general(ctx, *r, Value::of_int(v), d);
    RtState& st = *static_cast<RtState*>(ctx->state);
    kernel::KernelState& k = st.exec->kernel;
    st.effect = true;
    // A one-byte scalar (std_ulogic, an enumeration) at zero delay stays in a register.
    if (d == 0 && r->layout == 0) {
        kernel::drive_zero_delay_byte(k, driver, static_cast<uint8_t>(v));
        return 0;
    }
    uint8_t word[8];
    std::memcpy(word, &v, 8);  // least significant byte first
    const std::span<const uint8_t> bytes(word, r->layout == 0 ? 1 : 8);
    if (d == 0)
        kernel::drive_zero_delay(k, driver, bytes);
    else
        kernel::schedule_value(k, driver, bytes, static_cast<uint64_t>(d), mechanism_of(*r));
    return 0;
}

}  // namespace

uint64_t drive_int(jit::RtContext* ctx, uint64_t s, int64_t v, int64_t d) {
    // The common drive first, without the record lookup's generality.
    if (drive_int_common(ctx, s, v, d)) [[likely]]
        return 0;
    return drive_int_checked(ctx, s, v, d);
}

uint64_t signal_image(jit::RtContext* ctx, uint64_t slot, uint64_t p, uint64_t n, uint64_t logic, int64_t index,
                      bool indexed) {
    RtState& st = *static_cast<RtState*>(ctx->state);
    if (!st.frame || !st.frame->scope) return leave(ctx);
    const auto& slots = st.frame->scope->slots;
    if (slot >= slots.size() || !slots[slot] || slots[slot]->is_by_ref()) return leave(ctx);
    const Value* v = &*slots[slot];
    if (indexed) {
        if (!v->is_array() || !v->array().elems.is_vals()) return leave(ctx);
        const Array& a = v->array();
        int64_t off = 0;
        if (a.dir == Dir::To ? __builtin_sub_overflow(index, a.left, &off) : __builtin_sub_overflow(a.left, index, &off))
            return leave(ctx);
        if (off < 0 || static_cast<uint64_t>(off) >= a.length()) return leave(ctx);
        v = &a.elems.vals[static_cast<uint64_t>(off)];
    }
    auto* at = reinterpret_cast<uint8_t*>(p);
    if (put_signal_form(*v, at, at + n, logic != 0) != at + n) return leave(ctx);
    return 0;
}

}  // namespace vexa::sim
