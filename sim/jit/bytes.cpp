#include "sim/jit/bytes.h"

#include <algorithm>
#include <cstring>

#include "sim/code.h"
#include "sim/image.h"
#include "sim/interp/decl_text.h"
#include "sim/interp/native.h"
#include "sim/interp/subprograms.h"
#include "sim/lower.h"
#include "sim/jit/calls.h"
#include "sim/jit/direct.h"
#include "sim/jit/hoist.h"
#include "sim/jit/signals.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using namespace jit;

namespace {

RtOp rt(OpKind k) { return RtOp{static_cast<uint8_t>(k)}; }

uint32_t constant(BytesHost& h, int64_t v) {
    const uint32_t t = h.bytes_new_var();
    h.bytes_emit(inst::Const{t, v});
    return t;
}

// The element base type of an array type.
TypeId element_base(const sema::Db& db, TypeId t) {
    const auto* a = db.types[sema::base_type(db, t)].get_if<sema::ArrayDef>();
    return a ? sema::base_type(db, a->element) : TypeId{};
}

// `n` bytes placed in the scratch area: their address in a new variable.
std::optional<uint32_t> place(BytesHost& h, uint32_t n) {
    std::optional<uint32_t> off = h.bytes_area(n);
    if (!off) return std::nullopt;
    const uint32_t p = h.bytes_new_var();
    h.bytes_emit(inst::Area{p, *off});
    return p;
}

// The address `ptr` + `off` in a new variable.
uint32_t offset(BytesHost& h, uint32_t ptr, uint32_t off) {
    if (off == 0) return ptr;
    const uint32_t t = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::Add, t, ptr, constant(h, off)});
    return t;
}

// Constant bytes are stored into the scratch area, eight at a time; long constants are left to
// the interpreter.
inline constexpr size_t kConstantBytesMax = 256;

std::optional<ByteValue> constant_bytes(BytesHost& h, const std::vector<uint8_t>& bytes) {
    if (bytes.size() > kConstantBytesMax) return std::nullopt;
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    if (n == 0) return ByteValue{constant(h, 1), 0};
    std::optional<uint32_t> p = place(h, n);
    if (!p) return std::nullopt;
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        int64_t w = 0;
        std::memcpy(&w, bytes.data() + k, 8);
        h.bytes_emit(inst::Store64{offset(h, *p, k), constant(h, w)});
    }
    for (; k < n; ++k) h.bytes_emit(inst::Store8{*p, constant(h, k), constant(h, bytes[k])});
    return ByteValue{*p, n};
}

std::optional<NativeKind> native_of(BytesHost& h, const lx::Call& c) {
    if (c.object) return std::nullopt;
    const uint32_t k = native_kind(h.bytes_interp(), c.func);
    if ((k & 0xFF) == kNativeNone) return std::nullopt;
    return NativeKind::from_word(k);
}

// The view of a local byte array now, checked against the length the translation assumed
// (another length leaves to the interpreter).
struct LocalView {
    uint32_t ptr = 0, left = 0, asc = 0, len = 0;
    uint32_t n = 0;
};
std::optional<LocalView> local_view(BytesHost& h, uint32_t slot) {
    std::optional<uint32_t> n = h.bytes_local_length(slot);
    if (!n) return std::nullopt;
    LocalView v;
    v.n = *n;
    // The unit's view words where it keeps them, else a view taken now.
    if (std::optional<std::array<uint32_t, 4>> w = h.bytes_view(slot)) {
        v.ptr = (*w)[0];
        v.left = (*w)[1];
        v.len = (*w)[2];
        v.asc = (*w)[3];
    } else {
        v = {h.bytes_new_var(), h.bytes_new_var(), h.bytes_new_var(), h.bytes_new_var(), *n};
        h.bytes_emit(inst::View{slot, v.ptr, v.left, v.asc, v.len, false});
    }
    const uint32_t other = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::Ne, other, v.len, constant(h, *n)});
    h.bytes_emit(inst::FailIf{other, rt(OpKind::LengthError), {}});
    return v;
}

std::optional<ByteValue> local_bytes(BytesHost& h, uint32_t slot) {
    std::optional<LocalView> v = local_view(h, slot);
    if (!v) return std::nullopt;
    return ByteValue{v->ptr, v->n};
}

// A slice with static bounds of a local byte array: its bytes in place. A slice outside the
// array or against its direction leaves to the interpreter, which reports it.
std::optional<ByteValue> signal_slice_bytes(BytesHost& h, const Lx& prefix, int64_t first, __int128 count, bool up);

// A slice of a signal at bounds computed at run time (a generate parameter's): as many bytes
// as the bounds span in the running process, at the left bound's position. Bounds that span
// another length leave to the interpreter, and so does a slice outside the signal.
std::optional<ByteValue> signal_run_time_slice(BytesHost& h, const Lx& prefix, const lx::Explicit& r) {
    const bool up = r.dir == Dir::To;
    std::optional<int64_t> left_now = h.bytes_instance_int(r.left);
    std::optional<int64_t> right_now = left_now ? h.bytes_instance_int(r.right) : std::nullopt;
    if (!right_now) return std::nullopt;
    const __int128 count = up ? __int128(*right_now) - *left_now + 1 : __int128(*left_now) - *right_now + 1;
    if (count <= 0 || count > kByteScratchLimit) return std::nullopt;
    std::optional<SignalBytes> s = h.bytes_signal(prefix);
    if (!s || !s->sliceable || s->ascending != up || count > s->v.len) return std::nullopt;
    std::optional<uint32_t> left = h.bytes_int_operand(r.left);
    std::optional<uint32_t> right = left ? h.bytes_int_operand(r.right) : std::nullopt;
    if (!right) return std::nullopt;
    const uint32_t n = static_cast<uint32_t>(count);
    const uint32_t span = h.bytes_new_var(), other = h.bytes_new_var();
    h.bytes_emit(up ? inst::Bin{JitBinOp::WrapSub, span, *right, *left} : inst::Bin{JitBinOp::WrapSub, span, *left, *right});
    h.bytes_emit(inst::Bin{JitBinOp::Ne, other, span, constant(h, int64_t{n} - 1)});
    h.bytes_emit(inst::FailIf{other, rt(OpKind::LengthError), {}});
    const uint32_t pos = h.bytes_new_var(), sl = constant(h, s->left);
    h.bytes_emit(up ? inst::Bin{JitBinOp::WrapSub, pos, *left, sl} : inst::Bin{JitBinOp::WrapSub, pos, sl, *left});
    const uint32_t below = h.bytes_new_var(), end = h.bytes_new_var(), past = h.bytes_new_var(), bad = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::Lt, below, pos, constant(h, 0)});
    h.bytes_emit(inst::Bin{JitBinOp::WrapAdd, end, pos, constant(h, n)});
    h.bytes_emit(inst::Bin{JitBinOp::Gt, past, end, constant(h, s->v.len)});
    h.bytes_emit(inst::Bin{JitBinOp::Or, bad, below, past});
    h.bytes_emit(inst::FailIf{bad, rt(OpKind::SliceError), {}});
    const uint32_t p = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::WrapAdd, p, s->v.ptr, pos});
    return ByteValue{p, n};
}

// Whether integer expressions `a` and `b` are written the same: literals, locals, names and
// predefined operators over them.
bool same_int_expr(const sema::Db& db, const Lx& a, const Lx& b, int depth = 0) {
    if (a.tag() != b.tag() || depth > 16) return false;
    if (const auto* x = a.get_if<lx::Const>()) {
        const auto* y = b.get_if<lx::Const>();
        return x->value.is_int() && y->value.is_int() && x->value.int_value() == y->value.int_value();
    }
    if (const auto* x = a.get_if<lx::Local>()) return x->slot == b.get_if<lx::Local>()->slot;
    if (const auto* x = a.get_if<lx::Name>()) return x->decl == b.get_if<lx::Name>()->decl;
    if (const auto* x = a.get_if<lx::Global>()) return x->decl == b.get_if<lx::Global>()->decl;
    if (const auto* x = a.get_if<lx::Binary>()) {
        const auto* y = b.get_if<lx::Binary>();
        const auto* sub = db.decls[x->func].get_if<sema::SubprogramData>();
        return x->op == y->op && x->func == y->func && !x->real && sub && sub->is_predefined() && x->b && y->b &&
               same_int_expr(db, *x->a, *y->a, depth + 1) && same_int_expr(db, *x->b, *y->b, depth + 1);
    }
    return false;
}

// An integer expression as s * e + c: `e + c`, `c + e` and `e - c` (s 1) and `c - e` (s -1) of a
// predefined operator and a literal c; else x itself (s 1, c 0).
struct OffsetForm {
    const Lx* base = nullptr;
    int64_t offset = 0;
    bool negated = false;
};
OffsetForm offset_form(const sema::Db& db, const Lx& x) {
    const auto* b = x.get_if<lx::Binary>();
    const auto* sub = b ? db.decls[b->func].get_if<sema::SubprogramData>() : nullptr;
    if (!sub || !sub->is_predefined() || b->real || !b->b || (b->op != PredefOp::Add && b->op != PredefOp::Sub))
        return {&x, 0, false};
    auto literal = [](const Lx& e) -> std::optional<int64_t> {
        const auto* c = e.get_if<lx::Const>();
        if (!c || !c->value.is_int() || c->value.int_value() < -(int64_t{1} << 40) || c->value.int_value() > (int64_t{1} << 40))
            return std::nullopt;
        return c->value.int_value();
    };
    if (std::optional<int64_t> c = literal(*b->b)) return {&*b->a, b->op == PredefOp::Add ? *c : -*c, false};
    if (std::optional<int64_t> c = literal(*b->a)) return {&*b->b, *c, b->op == PredefOp::Sub};
    return {&x, 0, false};
}

// `n` bytes of local `v` from the element whose index is in variable `first`, in direction
// `up`: its position is first - left ascending, left - first descending; outside the array or
// against its direction, the interpreter reports the slice.
ByteValue checked_local_slice(BytesHost& h, const LocalView& v, uint32_t first, uint32_t n, bool up) {
    const uint32_t upos = h.bytes_new_var(), dpos = h.bytes_new_var(), pos = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::WrapSub, upos, first, v.left});
    h.bytes_emit(inst::Bin{JitBinOp::WrapSub, dpos, v.left, first});
    h.bytes_emit(inst::Select{pos, v.asc, upos, dpos});
    const uint32_t below = h.bytes_new_var(), end = h.bytes_new_var(), past = h.bytes_new_var(),
                   turned = h.bytes_new_var(), bad = h.bytes_new_var(), bad2 = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::Lt, below, pos, constant(h, 0)});
    h.bytes_emit(inst::Bin{JitBinOp::WrapAdd, end, pos, constant(h, n)});
    h.bytes_emit(inst::Bin{JitBinOp::Gt, past, end, v.len});
    h.bytes_emit(inst::Bin{JitBinOp::Ne, turned, v.asc, constant(h, up ? 1 : 0)});
    h.bytes_emit(inst::Bin{JitBinOp::Or, bad, below, past});
    h.bytes_emit(inst::Bin{JitBinOp::Or, bad2, bad, turned});
    h.bytes_emit(inst::FailIf{bad2, rt(OpKind::SliceError), {}});
    const uint32_t p = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::Add, p, v.ptr, pos});
    return ByteValue{p, n};
}

// A slice of a local byte array at bounds computed at run time that lie a constant apart
// (`v(i + 3 downto i)`): that many bytes in place. Bounds outside the array, against its
// direction or apart by another count leave to the interpreter, which reports them.
std::optional<ByteValue> local_run_time_slice(BytesHost& h, uint32_t slot, const lx::Explicit& r) {
    const sema::Db& db = h.bytes_db();
    const OffsetForm lf = offset_form(db, r.left);
    const OffsetForm rf = offset_form(db, r.right);
    if (lf.negated != rf.negated || !same_int_expr(db, *lf.base, *rf.base)) return std::nullopt;
    const bool up = r.dir == Dir::To;
    const int64_t count = (up ? rf.offset - lf.offset : lf.offset - rf.offset) + 1;
    if (count <= 0 || count > kByteScratchLimit) return std::nullopt;
    std::optional<LocalView> v = local_view(h, slot);
    std::optional<uint32_t> first = v ? h.bytes_int_operand(r.left) : std::nullopt;
    if (!first || count > v->n) return std::nullopt;
    return checked_local_slice(h, *v, *first, static_cast<uint32_t>(count), up);
}

}  // namespace

std::optional<uint32_t> translate_slice_count(BytesHost& h, const lx::Slice& x) {
    const auto* r = x.range ? std::get_if<lx::Explicit>(&x.range->kind) : nullptr;
    if (!r) return std::nullopt;
    const bool up = r->dir == Dir::To;
    __int128 count = 0;
    std::optional<int64_t> first = h.bytes_static_int(r->left);
    std::optional<int64_t> last = first ? h.bytes_static_int(r->right) : std::nullopt;
    if (last) {
        count = up ? __int128(*last) - *first + 1 : __int128(*first) - *last + 1;
    } else {
        const sema::Db& db = h.bytes_db();
        const OffsetForm lf = offset_form(db, r->left);
        const OffsetForm rf = offset_form(db, r->right);
        if (lf.negated != rf.negated || !same_int_expr(db, *lf.base, *rf.base)) return std::nullopt;
        count = (up ? __int128(rf.offset) - lf.offset : __int128(lf.offset) - rf.offset) + 1;
    }
    if (count > kByteScratchLimit) return std::nullopt;
    return count <= 0 ? 0u : static_cast<uint32_t>(count);
}

namespace {

std::optional<ByteValue> slice_bytes(BytesHost& h, const lx::Slice& x) {
    const auto* l = x.prefix->get_if<lx::Local>();
    const auto* r = x.range ? std::get_if<lx::Explicit>(&x.range->kind) : nullptr;
    if ((x.prefix->get_if<lx::Alias>() || x.prefix->get_if<lx::Name>()) && h.bytes_alias_slot(*x.prefix))
        return h.bytes_slice(x);
    if ((!l && !x.prefix->get_if<lx::Signal>()) || !r) return std::nullopt;
    std::optional<int64_t> first = h.bytes_static_int(r->left);
    std::optional<int64_t> last = first ? h.bytes_static_int(r->right) : std::nullopt;
    if (!last) {
        if (!l) return signal_run_time_slice(h, *x.prefix, *r);
        if (std::optional<ByteValue> v = h.bytes_slice(x)) return v;
        return local_run_time_slice(h, l->slot, *r);
    }
    const bool up = r->dir == Dir::To;
    __int128 count = up ? __int128(*last) - *first + 1 : __int128(*first) - *last + 1;
    if (count > kByteScratchLimit) return std::nullopt;
    if (!l) return signal_slice_bytes(h, *x.prefix, *first, count, up);
    std::optional<LocalView> v = local_view(h, l->slot);
    if (!v) return std::nullopt;
    if (count <= 0) return ByteValue{constant(h, 1), 0};
    return checked_local_slice(h, *v, constant(h, *first), static_cast<uint32_t>(count), up);
}

// A slice of a signal: its bounds and the signal's are known here, so the bytes are the
// signal's at a fixed offset. A slice outside the signal or against its direction is the
// interpreter's to report.
std::optional<ByteValue> signal_slice_bytes(BytesHost& h, const Lx& prefix, int64_t first, __int128 count, bool up) {
    if (count <= 0) return std::nullopt;
    std::optional<SignalBytes> s = h.bytes_signal(prefix);
    if (!s || !s->sliceable || s->ascending != up) return std::nullopt;
    const __int128 pos = up ? __int128(first) - s->left : __int128(s->left) - first;
    if (pos < 0 || pos + count > s->v.len) return std::nullopt;
    return ByteValue{offset(h, s->v.ptr, static_cast<uint32_t>(pos)), static_cast<uint32_t>(count)};
}

// One element of an array signal of byte arrays at an index computed at run time: its bytes in
// place. An index outside the signal leaves to the interpreter, which reports it.
std::optional<ByteValue> signal_element_bytes(BytesHost& h, const lx::Index& x) {
    if (x.indexes.size() != 1 || !x.prefix->get_if<lx::Signal>()) return std::nullopt;
    std::optional<SignalElements> s = h.bytes_signal_elements(*x.prefix);
    std::optional<uint32_t> i = s ? h.bytes_int_operand(x.indexes[0]) : std::nullopt;
    if (!i) return std::nullopt;
    const uint32_t left = constant(h, s->left), pos = h.bytes_new_var();
    if (s->ascending)
        h.bytes_emit(inst::Bin{JitBinOp::WrapSub, pos, *i, left});
    else
        h.bytes_emit(inst::Bin{JitBinOp::WrapSub, pos, left, *i});
    const uint32_t below = h.bytes_new_var(), past = h.bytes_new_var(), bad = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::Lt, below, pos, constant(h, 0)});
    h.bytes_emit(inst::Bin{JitBinOp::Ge, past, pos, constant(h, s->count)});
    h.bytes_emit(inst::Bin{JitBinOp::Or, bad, below, past});
    h.bytes_emit(inst::FailIf{bad, rt(OpKind::IndexError), {}});
    const uint32_t at = h.bytes_new_var(), p = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::Mul, at, pos, constant(h, s->width)});
    h.bytes_emit(inst::Bin{JitBinOp::Add, p, s->ptr, at});
    return ByteValue{p, s->width};
}

// An aggregate operand: `(others => x)` of a subtype of static length, n copies of the element;
// a positional aggregate of static elements, its constant bytes.
std::optional<ByteValue> aggregate_bytes(BytesHost& h, const Lx& e, const lx::Aggregate& agg) {
    if (agg.elements.size() == 1 && agg.elements[0].choices.size() == 1 &&
        std::holds_alternative<lx::OthersChoice>(agg.elements[0].choices[0].kind)) {
        std::optional<uint32_t> n = h.bytes_type_length(e.ty);
        if (!n || *n == 0 || *n > kByteScratchLimit) return std::nullopt;
        std::optional<uint32_t> x = h.bytes_int_operand(agg.elements[0].value);
        std::optional<uint32_t> dst = x ? place(h, *n) : std::nullopt;
        if (!dst) return std::nullopt;
        h.bytes_emit(inst::MemFill{*dst, constant(h, *n), *x});
        return ByteValue{*dst, *n};
    }
    std::vector<uint8_t> bytes;
    for (const LElement& el : agg.elements) {
        std::optional<int64_t> v = el.choices.empty() ? h.bytes_static_int(el.value) : std::nullopt;
        if (!v || *v < 0 || *v > 255) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(*v));
    }
    if (bytes.empty()) return std::nullopt;
    return constant_bytes(h, bytes);
}

std::optional<ByteValue> concat_bytes(BytesHost& h, const lx::Concat& cat) {
    struct Part {
        bool array = false;
        ByteValue v;
        uint32_t elem = 0;
    };
    std::vector<Part> parts;
    uint64_t total = 0;
    for (const auto& [p, is_array] : cat.parts) {
        Part part;
        part.array = is_array;
        if (is_array) {
            std::optional<ByteValue> v = translate_bytes_value(h, p);
            if (!v) return std::nullopt;
            part.v = *v;
            total += v->len;
        } else {
            std::optional<uint32_t> e = h.bytes_int_operand(p);
            if (!e) return std::nullopt;
            part.elem = *e;
            total += 1;
        }
        parts.push_back(part);
    }
    if (total == 0) return ByteValue{constant(h, 1), 0};
    if (total > kByteScratchLimit) return std::nullopt;
    std::optional<uint32_t> dst = place(h, static_cast<uint32_t>(total));
    if (!dst) return std::nullopt;
    uint32_t at = 0;
    for (const Part& p : parts) {
        if (!p.array) {
            h.bytes_emit(inst::Store8{*dst, constant(h, at), p.elem});
            ++at;
            continue;
        }
        if (p.v.len == 0) continue;
        h.bytes_emit(inst::MemMove{offset(h, *dst, at), p.v.ptr, constant(h, p.v.len)});
        at += p.v.len;
    }
    return ByteValue{*dst, static_cast<uint32_t>(total)};
}

// A site operand: the kind and length of a vector, or an integer word.
void site_operand(const ByteArgs& a, int k, uint32_t& len, uint8_t& kind) {
    if (a.is_int[k]) {
        kind = kByteOperandInt;
        len = 0;
    } else {
        kind = 0;
        len = a.v[k].len;
    }
}

// The step-budget work of a native call on `a`.
void charge_native_call(BytesHost& h, const ByteArgs& a) {
    uint64_t elements = 0;
    for (uint8_t k = 0; k < a.count; ++k)
        if (!a.is_int[k]) elements += a.v[k].len;
    h.bytes_native_call(elements);
}

const Lx* arg_value(const LArg& a) {
    if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) return &v->value;
    if (const auto* r = std::get_if<lx::ActualArg>(&a.kind)) return r->actual.get();
    return nullptr;
}

// numeric_std's resize to a static length: the rightmost elements kept (for signed, the sign
// and the rightmost length - 1), the rest '0' or the sign.
std::optional<ByteValue> resize_bytes(BytesHost& h, const lx::Call& c, bool is_signed) {
    if (c.args.size() != 2) return std::nullopt;
    const Lx* vec = arg_value(c.args[0]);
    const Lx* size = arg_value(c.args[1]);
    if (!vec || !size || !is_byte_value_type(h.bytes_db(), vec->ty)) return std::nullopt;
    std::optional<int64_t> n = h.bytes_static_int(*size);
    if (!n || *n < 1 || *n > kByteScratchLimit) return std::nullopt;
    std::optional<ByteValue> v = translate_bytes_value(h, *vec);
    // A null vector is the package body's.
    if (!v || v->len == 0) return std::nullopt;
    const uint32_t len = v->len, out = static_cast<uint32_t>(*n);
    const uint32_t kept = is_signed ? std::min(len, out) - 1 : std::min(len, out);
    std::optional<uint32_t> dst = place(h, out);
    if (!dst) return std::nullopt;
    if (out > kept) {
        uint32_t fill = 0;
        if (is_signed) {
            fill = h.bytes_new_var();
            h.bytes_emit(inst::Load8{fill, v->ptr, constant(h, 0)});
        } else {
            fill = constant(h, kLogic0);
        }
        h.bytes_emit(inst::MemFill{*dst, constant(h, out - kept), fill});
    }
    if (kept > 0) h.bytes_emit(inst::MemMove{offset(h, *dst, out - kept), offset(h, v->ptr, len - kept), constant(h, kept)});
    h.bytes_native_call(len);
    return ByteValue{*dst, out};
}

// numeric_std's to_unsigned and to_signed to a static length: `Arith8` writes the bits of the
// integer; one that does not fit leaves to the interpreter (its warning and truncation).
std::optional<ByteValue> from_int_bytes(BytesHost& h, const lx::Call& c, const NativeKind& k) {
    if (c.args.size() != 2) return std::nullopt;
    const Lx* value = arg_value(c.args[0]);
    const Lx* size = arg_value(c.args[1]);
    if (!value || !size || is_byte_value_type(h.bytes_db(), value->ty)) return std::nullopt;
    std::optional<int64_t> n = h.bytes_static_int(*size);
    if (!n || *n < 1 || *n > kByteScratchLimit) return std::nullopt;
    std::optional<uint32_t> v = h.bytes_int_operand(*value);
    std::optional<uint32_t> dst = v ? place(h, static_cast<uint32_t>(*n)) : std::nullopt;
    if (!dst) return std::nullopt;
    ByteSite s;
    s.native = k.word();
    s.left_kind = kByteOperandInt;
    s.right_kind = kByteOperandInt;
    s.dest_len = static_cast<uint32_t>(*n);
    const uint32_t site = h.bytes_site(s);
    h.bytes_emit(inst::Rt{rt(OpKind::Arith8), std::nullopt,
                          {JitOperand::imm(site), JitOperand::var(*dst), JitOperand::var(*v), JitOperand::imm(0)}});
    h.bytes_native_call(0);
    return ByteValue{*dst, s.dest_len};
}

std::optional<ByteValue> call_bytes(BytesHost& h, const lx::Call& c) {
    std::optional<NativeKind> k = native_of(h, c);
    if (!k) return std::nullopt;
    switch (k->tag) {
        case NativeKind::LogicV:
        case NativeKind::NotV:
        case NativeKind::AddV:
        case NativeKind::AddI:
            break;
        case NativeKind::ResizeU:
        case NativeKind::ResizeS:
            return resize_bytes(h, c, k->tag == NativeKind::ResizeS);
        case NativeKind::ToUnsigned:
        case NativeKind::ToSigned:
            return from_int_bytes(h, c, *k);
        default:
            return std::nullopt;
    }
    std::optional<ByteArgs> a = translate_byte_op_args(h, c.args);
    if (!a) return std::nullopt;
    if (k->tag == NativeKind::LogicV || k->tag == NativeKind::NotV) {
        const bool unary = k->tag == NativeKind::NotV;
        if (a->count != (unary ? 1 : 2) || a->is_int[0] || (!unary && a->is_int[1])) return std::nullopt;
        const uint32_t n = a->v[0].len;
        // Operands of different lengths and null ones are the package body's.
        if (n == 0 || (!unary && a->v[1].len != n)) return std::nullopt;
        std::optional<uint32_t> dst = place(h, n);
        if (!dst) return std::nullopt;
        if (unary)
            h.bytes_emit(inst::Rt{rt(OpKind::Not8), std::nullopt,
                                  {JitOperand::var(*dst), JitOperand::var(a->v[0].ptr), JitOperand::imm(n)}});
        else
            h.bytes_emit(inst::Rt{rt(OpKind::Map8), std::nullopt,
                                  {JitOperand::imm(k->b1), JitOperand::var(*dst), JitOperand::var(a->v[0].ptr),
                                   JitOperand::var(a->v[1].ptr), JitOperand::imm(n)}});
        charge_native_call(h, *a);
        return ByteValue{*dst, n};
    }
    // numeric_std "+" and "-": the longer vector's length.
    if (a->count != 2) return std::nullopt;
    ByteSite s;
    s.native = k->word();
    site_operand(*a, 0, s.left_len, s.left_kind);
    site_operand(*a, 1, s.right_len, s.right_kind);
    s.dest_len = std::max(s.left_len, s.right_len);
    if (s.dest_len == 0) return std::nullopt;
    std::optional<uint32_t> dst = place(h, s.dest_len);
    if (!dst) return std::nullopt;
    const uint32_t site = h.bytes_site(s);
    h.bytes_emit(inst::Rt{rt(OpKind::Arith8), std::nullopt,
                          {JitOperand::imm(site), JitOperand::var(*dst), JitOperand::var(a->v[0].ptr),
                           JitOperand::var(a->v[1].ptr)}});
    charge_native_call(h, *a);
    return ByteValue{*dst, s.dest_len};
}

// Whether `t` is an enumeration of two literals (bit, boolean): arrays of it take the predefined
// logical operators, their bytes 0 and 1.
bool two_literal_elements(const sema::Db& db, TypeId t) {
    const TypeId e = element_base(db, t);
    if (!e.valid()) return false;
    const auto* en = db.types[e].get_if<sema::EnumerationDef>();
    return en && en->literals.size() == 2;
}

// The predefined logical operators of bit and boolean arrays, eight elements a word: the
// operands' bytes are 0 or 1, so the word operators give the elements' (a negation is an xor
// with 1 in every byte).
inline constexpr uint32_t kInlineLogicMax = 256;

std::optional<ByteValue> logic_words(BytesHost& h, PredefOp op, const ByteValue& a, const ByteValue* b) {
    JitBinOp base{};
    bool negate = false;
    switch (op) {
        case PredefOp::And: base = JitBinOp::And; break;
        case PredefOp::Or: base = JitBinOp::Or; break;
        case PredefOp::Xor: base = JitBinOp::Xor; break;
        case PredefOp::Nand: base = JitBinOp::And; negate = true; break;
        case PredefOp::Nor: base = JitBinOp::Or; negate = true; break;
        case PredefOp::Xnor: base = JitBinOp::Xor; negate = true; break;
        case PredefOp::Not: negate = true; break;
        default: return std::nullopt;
    }
    const uint32_t n = a.len;
    if (n == 0 || n > kInlineLogicMax || (b && b->len != n) || (!b && op != PredefOp::Not)) return std::nullopt;
    std::optional<uint32_t> dst = place(h, n);
    if (!dst) return std::nullopt;
    auto step = [&](uint32_t off, bool word) {
        const uint32_t x = h.bytes_new_var();
        uint32_t r = x;
        if (word) h.bytes_emit(inst::Load64{x, offset(h, a.ptr, off)});
        else h.bytes_emit(inst::Load8{x, a.ptr, constant(h, off)});
        if (b) {
            const uint32_t y = h.bytes_new_var();
            if (word) h.bytes_emit(inst::Load64{y, offset(h, b->ptr, off)});
            else h.bytes_emit(inst::Load8{y, b->ptr, constant(h, off)});
            r = h.bytes_new_var();
            h.bytes_emit(inst::Bin{base, r, x, y});
        }
        if (negate) {
            const uint32_t t = h.bytes_new_var();
            h.bytes_emit(inst::Bin{JitBinOp::Xor, t, r, constant(h, word ? 0x0101010101010101ll : 1)});
            r = t;
        }
        if (word) h.bytes_emit(inst::Store64{offset(h, *dst, off), r});
        else h.bytes_emit(inst::Store8{*dst, constant(h, off), r});
    };
    uint32_t off = 0;
    for (; off + 8 <= n; off += 8) step(off, true);
    for (; off < n; ++off) step(off, false);
    return ByteValue{*dst, n};
}

}  // namespace

std::optional<IeeeSignature> ieee_signature(BytesHost& h, DeclId f, std::string_view package) {
    const std::optional<std::string> pkg = ieee_package_name(h.bytes_interp(), f);
    if (!pkg || *pkg != package) return std::nullopt;
    const std::string text = decl_signature_text(h.bytes_db(), f);
    const size_t open = text.find('[');
    if (open == std::string::npos || text.back() != ']') return std::nullopt;
    IeeeSignature out;
    out.name = text.substr(0, open);
    std::string_view inner = std::string_view(text).substr(open + 1, text.size() - open - 2);
    if (const size_t r = inner.find(" return "); r != std::string_view::npos) inner = inner.substr(0, r);
    else if (inner.starts_with("return ")) inner = {};
    while (!inner.empty()) {
        const size_t comma = inner.find(',');
        std::string_view word = inner.substr(0, comma);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        out.params.push_back(canonical_type_word(word));
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    return out;
}

namespace {

bool numeric_array(const std::string& t) { return t == "unresolved_unsigned" || t == "unresolved_signed"; }

// numeric_std's "*" of two vectors, or of a vector and an integer (`int_at` the integer's
// argument position, else -1): `Arith8` with a product site writes all of the l + r elements
// (an integer takes the vector's length), all 'X' for a metavalue as the body gives them. Null
// operands and products past the scratch limit are the package body's.
std::optional<ByteValue> product_bytes(BytesHost& h, const Lx& l, const Lx& r, bool is_signed, int int_at) {
    std::optional<ByteValue> a, b;
    if (int_at == 0) {
        std::optional<uint32_t> v = h.bytes_int_operand(l);
        if (v) a = ByteValue{*v, 0};
    } else {
        a = translate_bytes_value(h, l);
    }
    if (a && int_at == 1) {
        if (std::optional<uint32_t> v = h.bytes_int_operand(r)) b = ByteValue{*v, 0};
    } else if (a) {
        b = translate_bytes_value(h, r);
    }
    if (!b) return std::nullopt;
    // An integer operand takes the vector's length, as the body's to_unsigned or to_signed gives it.
    if (int_at == 0) a->len = b->len;
    if (int_at == 1) b->len = a->len;
    if (a->len == 0 || b->len == 0 || uint64_t{a->len} + b->len > kByteScratchLimit) return std::nullopt;
    ByteSite s;
    s.product = is_signed ? 2 : 1;
    s.native = kNativeNone;
    s.left_len = a->len;
    s.right_len = b->len;
    if (int_at == 0) s.left_kind = kByteOperandInt;
    if (int_at == 1) s.right_kind = kByteOperandInt;
    s.dest_len = a->len + b->len;
    std::optional<uint32_t> dst = place(h, s.dest_len);
    if (!dst) return std::nullopt;
    const uint32_t site = h.bytes_site(s);
    h.bytes_emit(inst::Rt{rt(OpKind::Arith8), std::nullopt,
                          {JitOperand::imm(site), JitOperand::var(*dst), JitOperand::var(a->ptr),
                           JitOperand::var(b->ptr)}});
    h.bytes_native_call(s.dest_len);
    return ByteValue{*dst, s.dest_len};
}

// numeric_std's logical operators, shifts and rotations of signed and unsigned, and
// std_logic_1164's conversions of bit vectors to std_ulogic vectors: byte operations of their
// own. Operands of different lengths and null ones are the package bodies'; a negative count of
// a function whose count is natural leaves to the interpreter, which reports it.
// `mine` tells whether the call is one of these (then none means not translated at all).
std::optional<ByteValue> ieee_bytes(BytesHost& h, const lx::Call& c, bool& mine) {
    mine = false;
    if (c.object || c.args.empty() || c.args.size() > 2) return std::nullopt;
    const Lx* first = arg_value(c.args[0]);
    const Lx* second = c.args.size() == 2 ? arg_value(c.args[1]) : nullptr;
    if (!first || (c.args.size() == 2 && !second)) return std::nullopt;
    // Only "*" of an integer and a vector takes an integer first.
    const bool int_first = !is_byte_value_type(h.bytes_db(), first->ty);
    if (int_first && (!second || !is_byte_value_type(h.bytes_db(), second->ty))) return std::nullopt;
    if (std::optional<IeeeSignature> sig = ieee_signature(h, c.func, "numeric_std")) {
        const std::vector<std::string>& p = sig->params;
        if (sig->name == "\"*\"" && p.size() == 2 && second &&
            ((p[0] == "natural" && p[1] == "unresolved_unsigned") || (p[0] == "integer" && p[1] == "unresolved_signed"))) {
            mine = true;
            return product_bytes(h, *first, *second, p[1] == "unresolved_signed", 0);
        }
        if (int_first || p.empty() || !numeric_array(p[0])) return std::nullopt;
        if (p.size() == 1 && sig->name == "\"not\"") {
            mine = true;
            std::optional<ByteValue> a = translate_bytes_value(h, *first);
            if (!a || a->len == 0) return std::nullopt;
            std::optional<uint32_t> dst = place(h, a->len);
            if (!dst) return std::nullopt;
            h.bytes_emit(inst::Rt{rt(OpKind::Not8), std::nullopt,
                                  {JitOperand::var(*dst), JitOperand::var(a->ptr), JitOperand::imm(a->len)}});
            h.bytes_native_call(a->len);
            return ByteValue{*dst, a->len};
        }
        if (p.size() != 2 || !second) return std::nullopt;
        if (sig->name == "\"*\"" && p[1] == p[0]) {
            mine = true;
            return product_bytes(h, *first, *second, p[0] == "unresolved_signed", -1);
        }
        if (sig->name == "\"*\"" && ((p[0] == "unresolved_unsigned" && p[1] == "natural") ||
                                     (p[0] == "unresolved_signed" && p[1] == "integer"))) {
            mine = true;
            return product_bytes(h, *first, *second, p[0] == "unresolved_signed", 1);
        }
        if (std::optional<LogicOp> op = logic_op_from_name(sig->name); op && p[1] == p[0]) {
            mine = true;
            std::optional<ByteValue> a = translate_bytes_value(h, *first);
            std::optional<ByteValue> b = a ? translate_bytes_value(h, *second) : std::nullopt;
            if (!b || a->len == 0 || b->len != a->len) return std::nullopt;
            std::optional<uint32_t> dst = place(h, a->len);
            if (!dst) return std::nullopt;
            h.bytes_emit(inst::Rt{rt(OpKind::Map8), std::nullopt,
                                  {JitOperand::imm(static_cast<int64_t>(*op)), JitOperand::var(*dst),
                                   JitOperand::var(a->ptr), JitOperand::var(b->ptr), JitOperand::imm(a->len)}});
            h.bytes_native_call(2 * uint64_t{a->len});
            return ByteValue{*dst, a->len};
        }
        struct Shift {
            const char* name;
            const char* count;
            PredefOp op;
        };
        static constexpr Shift kShifts[] = {
            {"shift_left", "natural", PredefOp::Sll},  {"shift_right", "natural", PredefOp::Srl},
            {"rotate_left", "natural", PredefOp::Rol}, {"rotate_right", "natural", PredefOp::Ror},
            {"\"sll\"", "integer", PredefOp::Sll},     {"\"srl\"", "integer", PredefOp::Srl},
            {"\"rol\"", "integer", PredefOp::Rol},     {"\"ror\"", "integer", PredefOp::Ror},
        };
        for (const Shift& k : kShifts) {
            if (sig->name != k.name || p[1] != k.count) continue;
            mine = true;
            std::optional<ByteValue> a = translate_bytes_value(h, *first);
            std::optional<uint32_t> count = a ? h.bytes_int_operand(*second) : std::nullopt;
            if (!count || a->len == 0) return std::nullopt;
            if (p[1] == "natural") {
                const uint32_t negative = h.bytes_new_var();
                h.bytes_emit(inst::Bin{JitBinOp::Lt, negative, *count, constant(h, 0)});
                h.bytes_emit(inst::FailIf{negative, rt(OpKind::LengthError), {}});
            }
            // shift_right of signed repeats the sign; every other shift brings in '0'.
            const bool sign = k.op == PredefOp::Srl && p[1] == "natural" && p[0] == "unresolved_signed";
            std::optional<ByteValue> r =
                shift_value_bytes(h, *a, *count, sign ? PredefOp::Sra : k.op, sign ? std::nullopt : std::optional<int64_t>(kLogic0));
            if (r) h.bytes_native_call(a->len);
            return r;
        }
        return std::nullopt;
    }
    std::optional<IeeeSignature> sig = ieee_signature(h, c.func, "std_logic_1164");
    if (!sig || int_first || second || sig->params.size() != 1 || sig->params[0] != "bit_vector" ||
        (sig->name != "to_stdlogicvector" && sig->name != "to_stdulogicvector"))
        return std::nullopt;
    // '0' and '1' of bit are 0 and 1, of std_ulogic 2 and 3: two added to every byte.
    mine = true;
    std::optional<ByteValue> a = translate_bytes_value(h, *first);
    if (!a || a->len == 0 || a->len > kInlineLogicMax) return std::nullopt;
    std::optional<uint32_t> dst = place(h, a->len);
    if (!dst) return std::nullopt;
    uint32_t off = 0;
    for (; off + 8 <= a->len; off += 8) {
        const uint32_t x = h.bytes_new_var(), y = h.bytes_new_var();
        h.bytes_emit(inst::Load64{x, offset(h, a->ptr, off)});
        h.bytes_emit(inst::Bin{JitBinOp::Add, y, x, constant(h, 0x0202020202020202ll)});
        h.bytes_emit(inst::Store64{offset(h, *dst, off), y});
    }
    for (; off < a->len; ++off) {
        const uint32_t x = h.bytes_new_var(), y = h.bytes_new_var();
        h.bytes_emit(inst::Load8{x, a->ptr, constant(h, off)});
        h.bytes_emit(inst::Bin{JitBinOp::Add, y, x, constant(h, kLogic0)});
        h.bytes_emit(inst::Store8{*dst, constant(h, off), y});
    }
    h.bytes_native_call(a->len);
    return ByteValue{*dst, a->len};
}

}  // namespace

bool is_byte_value_type(const sema::Db& db, TypeId t) { return is_byte_array_type(db, t); }

std::optional<ByteArgs> translate_byte_op_args(BytesHost& h, const std::vector<LArg>& args) {
    if (args.empty() || args.size() > 2) return std::nullopt;
    ByteArgs out;
    out.count = static_cast<uint8_t>(args.size());
    for (size_t k = 0; k < args.size(); ++k) {
        // A value, or an actual the function reads (its parameters are constants).
        const Lx* value = nullptr;
        if (const auto* v = std::get_if<lx::ValueArg>(&args[k].kind)) value = &v->value;
        if (const auto* a = std::get_if<lx::ActualArg>(&args[k].kind)) value = a->actual.get();
        if (!value) return std::nullopt;
        if (is_byte_value_type(h.bytes_db(), value->ty)) {
            std::optional<ByteValue> b = translate_bytes_value(h, *value);
            if (!b) return std::nullopt;
            out.v[k] = *b;
        } else {
            std::optional<uint32_t> i = h.bytes_int_operand(*value);
            if (!i) return std::nullopt;
            out.v[k] = ByteValue{*i, 0};
            out.is_int[k] = true;
        }
    }
    return out;
}

namespace {

// The argument of a predefined to_string of one enumeration or integer value.
const Lx* scalar_to_string_arg(const sema::Db& db, const lx::Call& c) {
    const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub || !sub->is_predefined() || sub->body.op != PredefOp::ToString || c.object || c.args.size() != 1)
        return nullptr;
    const auto* v = std::get_if<lx::ValueArg>(&c.args[0].kind);
    if (!v || !v->value.ty.valid()) return nullptr;
    const sema::TypeKind k = sema::base_kind(db, v->value.ty);
    return k == sema::TypeKind::Enumeration || k == sema::TypeKind::Integer ? &v->value : nullptr;
}

// to_string of an enumeration value whose literals' texts all have one length (std_ulogic,
// bit, character): the text of literal k at k times that length in a table of them all.
std::optional<ByteValue> enum_text_bytes(BytesHost& h, const Lx& arg) {
    const sema::Db& db = h.bytes_db();
    const auto* en = db.types[sema::base_type(db, arg.ty)].get_if<sema::EnumerationDef>();
    if (!en || en->literals.empty() || en->literals.size() > 256) return std::nullopt;
    std::vector<uint8_t> texts;
    size_t width = 0;
    bool codes = true;  // literal k's text is the character of code k
    for (size_t k = 0; k < en->literals.size(); ++k) {
        const std::string t = element_image(db, arg.ty, Value::of_int(static_cast<int64_t>(k)));
        if (k == 0) width = t.size();
        if (t.size() != width || width == 0) return std::nullopt;
        codes = codes && t.size() == 1 && static_cast<uint8_t>(t[0]) == k;
        texts.insert(texts.end(), t.begin(), t.end());
    }
    if (!codes && texts.size() > kConstantBytesMax) return std::nullopt;
    std::optional<uint32_t> v = h.bytes_int_operand(arg);
    std::optional<uint32_t> out = v ? place(h, static_cast<uint32_t>(width)) : std::nullopt;
    if (!out) return std::nullopt;
    if (codes) {
        h.bytes_emit(inst::Store8{*out, constant(h, 0), *v});
        return ByteValue{*out, 1};
    }
    std::optional<ByteValue> table = constant_bytes(h, texts);
    if (!table) return std::nullopt;
    if (width == 1) {
        const uint32_t ch = h.bytes_new_var();
        h.bytes_emit(inst::Load8{ch, table->ptr, *v});
        h.bytes_emit(inst::Store8{*out, constant(h, 0), ch});
        return ByteValue{*out, 1};
    }
    const uint32_t at = h.bytes_new_var(), from = h.bytes_new_var();
    h.bytes_emit(inst::Bin{JitBinOp::Mul, at, *v, constant(h, static_cast<uint32_t>(width))});
    h.bytes_emit(inst::Bin{JitBinOp::WrapAdd, from, table->ptr, at});
    h.bytes_emit(inst::MemMove{*out, from, constant(h, static_cast<uint32_t>(width))});
    return ByteValue{*out, static_cast<uint32_t>(width)};
}

}  // namespace

std::optional<ByteValue> translate_bytes_value(BytesHost& h, const Lx& e) {
    const sema::Db& db = h.bytes_db();
    if (!is_byte_value_type(db, e.ty)) return std::nullopt;
    if (e.tag() == LxTag::Local || e.tag() == LxTag::Attr || e.tag() == LxTag::Field || e.tag() == LxTag::Slice)
        if (std::optional<ByteValue> v = h.bytes_signal_handle(e)) return v;
    if (const auto* l = e.get_if<lx::Local>()) return local_bytes(h, l->slot);
    if (std::optional<uint32_t> slot =
            e.get_if<lx::Alias>() || e.get_if<lx::Name>() ? h.bytes_alias_slot(e) : std::nullopt)
        return local_bytes(h, *slot);
    if (e.get_if<lx::Signal>() || nested_part(e)) {
        if (std::optional<SignalBytes> s = h.bytes_signal(e)) return s->v;
        // A field of a record variable, or of an element of a constant array of records.
        if (!e.get_if<lx::Field>()) return std::nullopt;
        if (name_root(e).tag() == LxTag::Local) return h.bytes_field(e);
        return h.bytes_constant_field(e);
    }
    if (const auto* c = e.get_if<lx::Const>()) {
        if (!c->value.is_array() || !c->value.array().elems.is_bytes()) return std::nullopt;
        return constant_bytes(h, c->value.array().elems.bytes);
    }
    if (const auto* s = e.get_if<lx::Str>()) return s->bytes ? constant_bytes(h, s->bytes->bytes) : std::nullopt;
    const auto* constant_slice = e.get_if<lx::Slice>();
    if (constant_slice && constant_slice->prefix->get_if<lx::Name>() && h.bytes_alias_slot(*constant_slice->prefix))
        return slice_bytes(h, *constant_slice);
    const auto constant_root = [](const Lx& x) { return x.tag() == LxTag::Global || x.tag() == LxTag::Name; };
    if (constant_root(e) ||
        (constant_slice && (constant_root(*constant_slice->prefix) || constant_slice->prefix->tag() == LxTag::Const))) {
        std::optional<Value> v = h.bytes_package_constant(e);
        if (!v || !v->is_array() || !v->array().elems.is_bytes()) return std::nullopt;
        return constant_bytes(h, v->array().elems.bytes);
    }
    // Conversions and qualifications between arrays of the same elements keep the bytes.
    const Lx* inner = nullptr;
    if (const auto* q = e.get_if<lx::Qualified>()) inner = &*q->operand;
    if (const auto* cv = e.get_if<lx::Convert>()) inner = &*cv->operand;
    if (inner) {
        if (!is_byte_value_type(db, inner->ty) || element_base(db, inner->ty) != element_base(db, e.ty))
            return std::nullopt;
        return translate_bytes_value(h, *inner);
    }
    if (const auto* cat = e.get_if<lx::Concat>()) return concat_bytes(h, *cat);
    if (const auto* x = e.get_if<lx::Index>()) {
        if (x->prefix->get_if<lx::Signal>()) return signal_element_bytes(h, *x);
        if (!is_byte_value_type(db, e.ty)) return std::nullopt;
        return h.bytes_frame_element(*x);
    }
    if (const auto* agg = e.get_if<lx::Aggregate>()) return aggregate_bytes(h, e, *agg);
    if (const auto* x = e.get_if<lx::Binary>()) {
        if (x->op == PredefOp::Sll || x->op == PredefOp::Srl || x->op == PredefOp::Sla || x->op == PredefOp::Sra ||
            x->op == PredefOp::Rol || x->op == PredefOp::Ror)
            return shift_bytes(h, *x);
        if (!two_literal_elements(db, e.ty) || !is_byte_value_type(db, x->a->ty) || !is_byte_value_type(db, x->b->ty))
            return std::nullopt;
        std::optional<ByteValue> l = translate_bytes_value(h, *x->a);
        std::optional<ByteValue> r = l ? translate_bytes_value(h, *x->b) : std::nullopt;
        if (!r) return std::nullopt;
        return logic_words(h, x->op, *l, &*r);
    }
    // `not` of a bit or boolean array (predefined).
    if (const auto* c = e.get_if<lx::Call>(); c && !c->object && c->args.size() == 1 && two_literal_elements(db, e.ty)) {
        const auto* sub = db.decls[c->func].get_if<sema::SubprogramData>();
        const auto* v = std::get_if<lx::ValueArg>(&c->args[0].kind);
        if (sub && sub->is_predefined() && sub->body.op == PredefOp::Not && v) {
            std::optional<ByteValue> a = translate_bytes_value(h, v->value);
            if (!a) return std::nullopt;
            return logic_words(h, PredefOp::Not, *a, nullptr);
        }
    }
    if (const auto* x = e.get_if<lx::Slice>()) return slice_bytes(h, *x);
    if (const auto* c = e.get_if<lx::Call>()) {
        if (native_of(h, *c)) return call_bytes(h, *c);
        if (const Lx* arg = scalar_to_string_arg(db, *c))
            if (std::optional<ByteValue> v = enum_text_bytes(h, *arg)) return v;
        bool mine = false;
        std::optional<ByteValue> v = ieee_bytes(h, *c, mine);
        return mine ? v : h.bytes_call(e);
    }
    return std::nullopt;
}

namespace {

// std_ulogic's `and`, `or`, `not` ... of single elements: the vector operations on one byte each.
// An operand outside the nine values gives the call to the interpreter.
std::optional<uint32_t> logic_scalar(BytesHost& h, const lx::Call& c, const NativeKind& k) {
    const bool unary = k.tag == NativeKind::Not;
    if (c.args.size() != (unary ? 1u : 2u)) return std::nullopt;
    std::array<uint32_t, 2> v{};
    for (size_t i = 0; i < c.args.size(); ++i) {
        const Lx* x = nullptr;
        if (const auto* a = std::get_if<lx::ValueArg>(&c.args[i].kind)) x = &a->value;
        else if (const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind); y && y->actual) x = y->actual.get();
        if (!x || is_byte_value_type(h.bytes_db(), x->ty)) return std::nullopt;
        std::optional<uint32_t> a = h.bytes_int_operand(*x);
        if (!a) return std::nullopt;
        v[i] = *a;
    }
    std::optional<uint32_t> p = place(h, 3);
    if (!p) return std::nullopt;
    const uint32_t second = offset(h, *p, 1), out = offset(h, *p, 2), t = h.bytes_new_var();
    h.bytes_emit(inst::Store8{*p, constant(h, 0), v[0]});
    if (unary) {
        h.bytes_emit(inst::Rt{rt(OpKind::Not8), std::nullopt, {JitOperand::var(out), JitOperand::var(*p), JitOperand::imm(1)}});
    } else {
        h.bytes_emit(inst::Store8{*p, constant(h, 1), v[1]});
        h.bytes_emit(inst::Rt{rt(OpKind::Map8), std::nullopt,
                              {JitOperand::imm(k.b1), JitOperand::var(out), JitOperand::var(*p), JitOperand::var(second),
                               JitOperand::imm(1)}});
    }
    h.bytes_emit(inst::Load8{t, *p, constant(h, 2)});
    return t;
}

}  // namespace

std::optional<OpenBytes> BytesHost::bytes_open_call(const Lx& e) {
    (void)e;
    return std::nullopt;
}

std::optional<OpenBytes> BytesHost::bytes_run_value(const Lx& e) {
    (void)e;
    return std::nullopt;
}

std::optional<OpenBytes> BytesHost::bytes_run_local(const Lx& e) {
    (void)e;
    return std::nullopt;
}

namespace {

// An operand of a relation: a call with open results taken at its run-time length, else a value
// of one length.
struct RelationOperand {
    uint32_t ptr = 0;
    JitOperand len;
    std::optional<uint32_t> mark;
};

std::optional<RelationOperand> relation_operand(BytesHost& h, const Lx& e) {
    if (const auto* c = e.get_if<lx::Call>(); c && !native_of(h, *c))
        if (std::optional<OpenBytes> o = h.bytes_open_call(e))
            return RelationOperand{o->ptr, JitOperand::var(o->len), o->mark};
    if (e.tag() != LxTag::Call)
        if (std::optional<OpenBytes> o = h.bytes_run_value(e))
            return RelationOperand{o->ptr, JitOperand::var(o->len), o->mark};
    std::optional<ByteValue> v = translate_bytes_value(h, e);
    if (!v) return std::nullopt;
    return RelationOperand{v->ptr, JitOperand::imm(v->len), std::nullopt};
}

// The comparison of two byte-array values (`BytesCmp`); a call with open results among them is
// compared at the length it returned and the arena released once compared.
std::optional<uint32_t> byte_relation(BytesHost& h, JitBinOp op, const Lx& a, const Lx& b) {
    std::optional<RelationOperand> l = relation_operand(h, a);
    std::optional<RelationOperand> r = l ? relation_operand(h, b) : std::nullopt;
    if (!r) return std::nullopt;
    const uint32_t c = h.bytes_new_var();
    h.bytes_emit(inst::Rt{rt(OpKind::BytesCmp), c, {JitOperand::var(l->ptr), l->len, JitOperand::var(r->ptr), r->len}});
    if (l->mark || r->mark) h.bytes_emit(inst::Release{l->mark ? *l->mark : *r->mark});
    const uint32_t t = h.bytes_new_var();
    h.bytes_emit(inst::Bin{op, t, c, constant(h, 0)});
    return t;
}

}  // namespace

std::optional<uint32_t> translate_bytes_scalar(BytesHost& h, const Lx& e) {
    const sema::Db& db = h.bytes_db();
    if (const auto* x = e.get_if<lx::Binary>()) {
        // The predefined relations of two byte arrays: lexicographic over the elements'
        // positions, a shorter prefix before the longer array.
        JitBinOp op{};
        switch (x->op) {
            case PredefOp::Eq: op = JitBinOp::Eq; break;
            case PredefOp::Ne: op = JitBinOp::Ne; break;
            case PredefOp::Lt: op = JitBinOp::Lt; break;
            case PredefOp::Le: op = JitBinOp::Le; break;
            case PredefOp::Gt: op = JitBinOp::Gt; break;
            case PredefOp::Ge: op = JitBinOp::Ge; break;
            default: return std::nullopt;
        }
        if (x->real || !is_byte_value_type(db, x->a->ty) || !is_byte_value_type(db, x->b->ty)) return std::nullopt;
        return byte_relation(h, op, *x->a, *x->b);
    }
    const auto* c = e.get_if<lx::Call>();
    if (!c) return std::nullopt;
    std::optional<NativeKind> k = native_of(h, *c);
    if (!k) return std::nullopt;
    if (k->tag == NativeKind::Logic || k->tag == NativeKind::Not) return logic_scalar(h, *c, *k);
    const bool compare = k->is_compare();
    const bool to_int = k->tag == NativeKind::ToIntegerU || k->tag == NativeKind::ToIntegerS;
    const bool reduce = k->tag == NativeKind::ReduceV;
    if (!compare && !to_int && !reduce) return std::nullopt;
    std::optional<ByteArgs> a = translate_byte_op_args(h, c->args);
    if (!a) return std::nullopt;
    const uint32_t t = h.bytes_new_var();
    if (reduce) {
        if (a->count != 1 || a->is_int[0]) return std::nullopt;
        h.bytes_emit(inst::Rt{rt(OpKind::Reduce8), t,
                              {JitOperand::imm(k->b1), JitOperand::var(a->v[0].ptr), JitOperand::imm(a->v[0].len)}});
        charge_native_call(h, *a);
        return t;
    }
    ByteSite s;
    s.native = k->word();
    if (to_int) {
        if (a->count != 1 || a->is_int[0]) return std::nullopt;
        // The range of the function's own result subtype, as the interpreter's kernel takes it.
        const auto* sub = db.decls[c->func].get_if<sema::SubprogramData>();
        std::optional<std::pair<int64_t, int64_t>> range =
            h.bytes_int_range(sub && sub->return_type ? *sub->return_type : e.ty);
        if (!range) return std::nullopt;
        s.has_range = true;
        s.range_lo = range->first;
        s.range_hi = range->second;
        site_operand(*a, 0, s.left_len, s.left_kind);
        const uint32_t site = h.bytes_site(s);
        h.bytes_emit(inst::Rt{rt(OpKind::ToInt8), t, {JitOperand::imm(site), JitOperand::var(a->v[0].ptr)}});
        charge_native_call(h, *a);
        return t;
    }
    // A relation: the integer operand, if any, where the kind says.
    if (a->count != 2) return std::nullopt;
    for (int i = 0; i < 2; ++i)
        if (a->is_int[i] != (k->b1 != 0 && k->b2 == i)) return std::nullopt;
    site_operand(*a, 0, s.left_len, s.left_kind);
    site_operand(*a, 1, s.right_len, s.right_kind);
    const uint32_t site = h.bytes_site(s);
    h.bytes_emit(inst::Rt{rt(OpKind::Cmp8), t,
                          {JitOperand::imm(site), JitOperand::var(a->v[0].ptr), JitOperand::var(a->v[1].ptr)}});
    charge_native_call(h, *a);
    return t;
}

}  // namespace vexa::sim
