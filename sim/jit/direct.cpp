/*
 * Supports compiled subprograms whose arguments travel as plain words. Shifts of byte arrays
 * become block moves and fills emitted through a host, and two passes over finished code drop
 * position marks and releases without effect. The refusal functions judge whether a call may take
 * the direct form, answering with a reason, or with nullopt when they raise none. The rest binds
 * by-reference parameters of a procedure that may wait to shared variables: actuals are rewritten
 * in terms of those variables, the result keys a cache of versions, and reads inside a version go
 * through its path table.
 */
#include "sim/jit/direct.h"
#include "sim/jit/translate_real.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <variant>
#include <vector>

#include "jit/switches.h"
#include "platform/check.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/subprograms.h"
#include "sim/jit/compile.h"
#include "sim/jit/hoist.h"
#include "sim/jit/translate.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using namespace jit;

namespace {

using sema::PredefOp;

uint32_t constant(BytesHost& h, int64_t v) {
    const uint32_t t = h.bytes_new_var();
    h.bytes_emit(inst::Const{t, v});
    return t;
}

// Nested calls emit their operands first, so a word is written before the instruction that reads
// it.
uint32_t bin(BytesHost& h, JitBinOp op, uint32_t a, uint32_t b) {
    const uint32_t t = h.bytes_new_var();
    h.bytes_emit(inst::Bin{op, t, a, b});
    return t;
}

// Both values are computed before the choice, so neither may come from an operation that can fail
// in the case the other one covers.
uint32_t select(BytesHost& h, uint32_t cond, uint32_t a, uint32_t b) {
    const uint32_t t = h.bytes_new_var();
    h.bytes_emit(inst::Select{t, cond, a, b});
    return t;
}

// Whether the element subtype of array type `t` starts at its base type's first literal: a
// subtype on the way that constrains its range may start elsewhere.
bool elements_start_at_first(const sema::Db& db, TypeId t) {
    const auto* a = db.types[sema::base_type(db, t)].get_if<sema::ArrayDef>();
    if (!a) return false;
    TypeId e = a->element;
    // Follows the chain of subtypes down to the base type; an unconstrained subtype keeps its
    // parent's first literal. A chain deeper than 64 counts as a no.
    for (int depth = 0; depth < 64 && e.valid(); ++depth) {
        const auto* s = db.types[e].get_if<sema::SubtypeDef>();
        if (!s) return db.types[e].get_if<sema::EnumerationDef>() != nullptr;
        if (s->constraint.kind != sema::ConstraintKind::None) return false;
        e = s->parent;
    }
    return false;
}

}  // namespace

// Translates the operand, then the count, and leaves the moving to `shift_value_bytes`. nullopt
// means this form does not take the expression; by then code for the operand may already have been
// emitted.
std::optional<ByteValue> shift_bytes(BytesHost& h, const lx::Binary& x) {
    const PredefOp op = x.op;
    const bool rotate = op == PredefOp::Rol || op == PredefOp::Ror;
    const bool arithmetic = op == PredefOp::Sla || op == PredefOp::Sra;
    if (!rotate && !arithmetic && op != PredefOp::Sll && op != PredefOp::Srl) return std::nullopt;
    // With no fill given, vacated places get byte 0. That is the element subtype's leftmost value,
    // which sll and srl fill with, when its range begins at the first literal.
    if (!x.a->ty.valid() || !elements_start_at_first(h.bytes_db(), x.a->ty)) return std::nullopt;
    std::optional<ByteValue> v = translate_bytes_value(h, *x.a);
    if (!v) return std::nullopt;
    // The count is evaluated even for a null array: it may fail.
    std::optional<uint32_t> count = h.bytes_int_operand(*x.b);
    if (!count) return std::nullopt;
    return shift_value_bytes(h, *v, *count, op, std::nullopt);
}

// Emits the shift into a new area and leaves the source bytes as they were. `fill` is the byte for
// places vacated by sll and srl, 0 when absent; sla and sra repeat an end element instead. The
// length is known at translation but the count is not, hence both directions are computed and
// chosen by selects.
std::optional<ByteValue> shift_value_bytes(BytesHost& h, const ByteValue& value, uint32_t count_var, PredefOp op,
                                           std::optional<int64_t> fill) {
    const bool rotate = op == PredefOp::Rol || op == PredefOp::Ror;
    const bool arithmetic = op == PredefOp::Sla || op == PredefOp::Sra;
    const ByteValue* v = &value;
    const uint32_t* count = &count_var;
    const uint32_t n = v->len;
    // A null array is its own result. Going on would take the count modulo 0 and load the element
    // at n - 1.
    if (n == 0) return value;
    std::optional<uint32_t> off = h.bytes_area(n);
    if (!off) return std::nullopt;
    const uint32_t dst = h.bytes_new_var();
    h.bytes_emit(inst::Area{dst, *off});
    const uint32_t len = constant(h, n), zero = constant(h, 0);
    const bool right = op == PredefOp::Srl || op == PredefOp::Sra || op == PredefOp::Ror;
    if (rotate) {
        // To the left by a = count mod n (to the right: by n - that, mod n); the bytes from a on
        // first, then the first a.
        uint32_t a = bin(h, JitBinOp::Mod, *count, len);
        // For n = 8, ror by 3 gives a = 5: bytes 5 to 7 go to the front and 0 to 4 follow. With a
        // = 0 the subtraction gives 8, which the second mod brings back to 0.
        if (right) a = bin(h, JitBinOp::Mod, bin(h, JitBinOp::WrapSub, len, a), len);
        const uint32_t rest = bin(h, JitBinOp::WrapSub, len, a);
        h.bytes_emit(inst::MemMove{dst, bin(h, JitBinOp::WrapAdd, v->ptr, a), rest});
        h.bytes_emit(inst::MemMove{bin(h, JitBinOp::WrapAdd, dst, rest), v->ptr, a});
        return ByteValue{dst, n};
    }
    // Positions vacated on the left side (r) and on the right side (l), each at most n: a
    // positive count of sll/sla moves the elements left, of srl/sra right.
    const uint32_t positive = bin(h, JitBinOp::Gt, *count, zero);
    // A count of 0 sets neither flag, so l and r both come out 0 and the whole array is copied.
    const uint32_t negative = bin(h, JitBinOp::Lt, *count, zero);
    // The count is clamped to the length. For n = 8 a count of 20 becomes 8, and one of -20
    // becomes 8 places the other way, so the part that is kept shrinks to nothing and not below
    // zero.
    const uint32_t over = bin(h, JitBinOp::Gt, *count, len);
    const uint32_t under = bin(h, JitBinOp::Lt, *count, constant(h, -static_cast<int64_t>(n)));
    const uint32_t up = select(h, over, len, *count);
    // The negation wraps because it is computed whatever the count is. For the lowest integer,
    // which has no positive counterpart, `under` holds and the length is taken instead.
    const uint32_t down = select(h, under, len, bin(h, JitBinOp::WrapSub, zero, *count));
    const uint32_t by_positive = select(h, positive, up, zero);
    const uint32_t by_negative = select(h, negative, down, zero);
    // sll by 3 and srl by -3 both arrive at l = 3 and r = 0.
    const uint32_t l = right ? by_negative : by_positive;
    const uint32_t r = right ? by_positive : by_negative;
    // One of l and r is 0 and the other is at most n, so this stays within 0 to n. With n = 8 and
    // l = 3 it is 5.
    const uint32_t kept = bin(h, JitBinOp::WrapSub, bin(h, JitBinOp::WrapSub, len, l), r);
    // The fills read the source before anything is written (the area is new, so it is not).
    uint32_t fill_left = zero, fill_right = zero;
    if (fill) fill_left = fill_right = constant(h, *fill);
    // A left shift repeats the rightmost element, a right shift the leftmost one. Since a negative
    // count turns the direction round at run time, both ends are loaded for either operator.
    if (arithmetic) {
        fill_left = h.bytes_new_var();
        h.bytes_emit(inst::Load8{fill_left, v->ptr, constant(h, n - 1)});
        fill_right = h.bytes_new_var();
        h.bytes_emit(inst::Load8{fill_right, v->ptr, zero});
    }
    // With n = 8, l = 3 and r = 0, bytes 3 to 7 land at 0 to 4 and the last fill covers 5 to 7.
    // With l = 0 and r = 3, bytes 0 to 4 land at 3 to 7 and the first fill covers 0 to 2. Together
    // the three steps write n bytes, so no byte of the area stays unset.
    h.bytes_emit(inst::MemMove{bin(h, JitBinOp::WrapAdd, dst, r), bin(h, JitBinOp::WrapAdd, v->ptr, l), kept});
    h.bytes_emit(inst::MemFill{dst, r, fill_right});
    h.bytes_emit(inst::MemFill{bin(h, JitBinOp::WrapAdd, dst, bin(h, JitBinOp::WrapSub, len, l)), l, fill_left});
    return ByteValue{dst, n};
}

// Tells whether an instruction may use the position last marked. A kind that is not listed counts
// as a reader, so forgetting to list a new one costs a superfluous mark and does not lose a needed
// one.
bool reads_position(const JitInst& i) {
    if (const auto* b = std::get_if<inst::Bin>(&i)) {
        const auto op = static_cast<uint8_t>(b->op);
        // Relies on the order of `JitBinOp`: the operators up to `Mod` count as readers, so
        // inserting one into the enumeration can shift this boundary.
        return op <= static_cast<uint8_t>(JitBinOp::Mod) || b->op == JitBinOp::Neg || b->op == JitBinOp::Abs;
    }
    return !(std::holds_alternative<inst::Pos>(i) || std::holds_alternative<inst::Const>(i) ||
             std::holds_alternative<inst::Copy>(i) || std::holds_alternative<inst::Select>(i) ||
             std::holds_alternative<inst::File>(i) || std::holds_alternative<inst::Mark>(i) ||
             std::holds_alternative<inst::Release>(i) || std::holds_alternative<inst::MemMove>(i) ||
             std::holds_alternative<inst::MemFill>(i) || std::holds_alternative<inst::DArg>(i) ||
             std::holds_alternative<inst::DOut>(i) || std::holds_alternative<inst::Load8>(i) ||
             std::holds_alternative<inst::Load64>(i) || std::holds_alternative<inst::Area>(i) ||
             std::holds_alternative<inst::Store8>(i) || std::holds_alternative<inst::Now>(i) ||
             std::holds_alternative<inst::Fill8>(i) || std::holds_alternative<inst::Store64>(i) ||
             std::holds_alternative<inst::Pack>(i) || std::holds_alternative<inst::Stopping>(i));
}

namespace {

// Whether the position is needed on entering `b`, given whether it is needed on leaving it.
bool need_on_entry(const JitBlock& b, bool need) {
    // Walks backwards, because a mark serves the readers after it and hides the marks before it.
    // The mark or reader nearest the entry decides.
    for (auto it = b.insts.rbegin(); it != b.insts.rend(); ++it) {
        if (std::holds_alternative<inst::Pos>(*it)) need = false;
        else if (reads_position(*it)) need = true;
    }
    return need;
}

}  // namespace

// A backward data-flow pass: a mark stays if a path from it may meet a reader before the next
// mark. In Pos, Const, Pos, Check the first mark goes, since the second replaces it before Check
// reads.
void drop_position_marks(JitFunc& f) {
    const size_t n = f.blocks.size();
    // Starts with no block needing a position. Bits are set and not cleared again, which bounds
    // the rounds below.
    std::vector<uint8_t> entry(n, 0);
    auto need_at = [&](uint32_t b) {
        VEXA_CHECK(b < n, "internal error: a jump to a block the function has");
        return entry[b] != 0;
    };
    // A terminator other than a jump or a branch counts as needing the position, which keeps the
    // last mark before it.
    auto exit_need = [&](const JitBlock& b) {
        if (const auto* j = std::get_if<term::Jump>(&b.term)) return need_at(j->to);
        if (const auto* br = std::get_if<term::Branch>(&b.term)) return need_at(br->then) || need_at(br->other);
        return true;
    };
    for (bool changed = true; changed;) {
        changed = false;
        // A need travels against the flow, so going from the last block to the first lets code
        // laid out mostly forwards settle in few rounds.
        for (size_t k = n; k-- > 0;) {
            const bool need = need_on_entry(f.blocks[k], exit_need(f.blocks[k]));
            if (need && !entry[k]) {
                entry[k] = 1;
                changed = true;
            }
        }
    }
    // Removal waits until the entry bits have settled; during the rounds a block may still turn
    // out to need a position its predecessors mark.
    for (JitBlock& b : f.blocks) {
        bool need = exit_need(b);
        std::vector<JitInst> kept;
        kept.reserve(b.insts.size());
        for (auto it = b.insts.rbegin(); it != b.insts.rend(); ++it) {
            if (std::holds_alternative<inst::Pos>(*it)) {
                if (need) kept.push_back(*it);
                // Marks before this one are replaced by it, until a reader in between asks for one
                // again.
                need = false;
            } else {
                if (reads_position(*it)) need = true;
                kept.push_back(*it);
            }
        }
        // `kept` was filled from back to front, so it is copied reversed to restore the order.
        b.insts.assign(kept.rbegin(), kept.rend());
    }
}

// A forward data-flow pass that removes a release when the code is already at that mark: nothing
// since the mark, or since the last release to it, may have allocated. `entries` names blocks
// reached other than by the jumps seen here.
void drop_releases(JitFunc& f, std::span<const uint32_t> entries) {
    // State per block entry: unvisited, open, or at the mark held in word `m` (m + 2).
    constexpr uint64_t kUnvisited = 0, kOpen = 1;
    const size_t n = f.blocks.size();
    std::vector<uint64_t> state(n, kUnvisited);
    auto open = [&](uint32_t b) {
        VEXA_CHECK(b < n, "internal error: an entry block the function has");
        state[b] = kOpen;
    };
    // What was allocated before an entry is unknown, so it begins open and the first release after
    // it is kept.
    open(f.entry);
    for (uint32_t b : entries) open(b);
    // Blocks that instructions go on at, beside the terminators, are entries too.
    for (const JitBlock& b : f.blocks)
        for (const JitInst& i : b.insts) {
            if (const auto* x = std::get_if<inst::Sync>(&i)) open(x->next);
            if (const auto* x = std::get_if<inst::DCall>(&i); x && x->suspend) open(*x->suspend);
            if (const auto* x = std::get_if<inst::DResume>(&i)) open(x->suspend);
        }
    // These write a word without disturbing the allocation state. They matter when the word is the
    // one that holds the mark.
    auto writes = [](const JitInst& i) -> std::optional<uint32_t> {
        if (const auto* x = std::get_if<inst::Const>(&i)) return x->dst;
        if (const auto* x = std::get_if<inst::Copy>(&i)) return x->dst;
        if (const auto* x = std::get_if<inst::Bin>(&i)) return x->dst;
        if (const auto* x = std::get_if<inst::Select>(&i)) return x->dst;
        if (const auto* x = std::get_if<inst::Load8>(&i)) return x->dst;
        if (const auto* x = std::get_if<inst::Load64>(&i)) return x->dst;
        if (const auto* x = std::get_if<inst::Area>(&i)) return x->dst;
        if (const auto* x = std::get_if<inst::Now>(&i)) return x->dst;
        if (const auto* x = std::get_if<inst::Pack>(&i)) return x->dst;
        return std::nullopt;
    };
    // An instruction found neither here nor in `writes` is taken to allocate and opens the state,
    // so a kind missing from both lists merely keeps a release.
    auto neutral = [](const JitInst& i) {
        return std::holds_alternative<inst::Pos>(i) || std::holds_alternative<inst::Check>(i) ||
               std::holds_alternative<inst::File>(i) || std::holds_alternative<inst::MemMove>(i) ||
               std::holds_alternative<inst::MemFill>(i) || std::holds_alternative<inst::FailIf>(i) ||
               std::holds_alternative<inst::DArg>(i) || std::holds_alternative<inst::Store8>(i) ||
               std::holds_alternative<inst::Fill8>(i) || std::holds_alternative<inst::Store64>(i);
    };
    // The state after instruction `i`; with `drop`, set when `i` is a release already in force.
    auto step = [&](uint64_t s, const JitInst& i, bool* drop) -> uint64_t {
        // The offset of 2 keeps marks clear of the two special states. A mark in word 5 gives
        // state 7, and a release to word 5 is dropped while the state is still 7.
        if (const auto* m = std::get_if<inst::Mark>(&i)) return m->dst + 2ull;
        if (const auto* r = std::get_if<inst::Release>(&i)) {
            if (drop) *drop = s == r->mark + 2ull;
            return r->mark + 2ull;
        }
        // Overwriting the word that holds the mark ends what is known about it. The test for 2
        // keeps the subtraction from wrapping in the special states.
        if (std::optional<uint32_t> w = writes(i)) return s >= 2 && s - 2 == *w ? kOpen : s;
        return neutral(i) ? s : kOpen;
    };
    // A block's state goes from unvisited to a mark to open and not back, so it changes at most
    // twice and the rounds end. Two different marks meeting give open, as neither holds on both
    // paths.
    auto meet = [&](uint32_t b, uint64_t s) {
        VEXA_CHECK(b < n, "internal error: a jump to a block the function has");
        if (state[b] == s || state[b] == kOpen) return false;
        state[b] = state[b] == kUnvisited ? s : kOpen;
        return true;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 0; k < n; ++k) {
            // No state has reached the block yet; a later round takes it up if a jump does.
            if (state[k] == kUnvisited) continue;
            uint64_t s = state[k];
            for (const JitInst& i : f.blocks[k].insts) s = step(s, i, nullptr);
            const JitTerm& t = f.blocks[k].term;
            if (const auto* j = std::get_if<term::Jump>(&t)) changed |= meet(j->to, s);
            if (const auto* br = std::get_if<term::Branch>(&t)) {
                changed |= meet(br->then, s);
                changed |= meet(br->other, s);
            }
        }
    }
    // Releases are removed after the states have settled, because a state seen during the rounds
    // may still fall to open and the release would then be needed.
    for (size_t k = 0; k < n; ++k) {
        if (state[k] == kUnvisited) continue;
        uint64_t s = state[k];
        std::vector<JitInst>& list = f.blocks[k].insts;
        std::vector<JitInst> kept;
        kept.reserve(list.size());
        for (const JitInst& i : list) {
            bool drop = false;
            s = step(s, i, &drop);
            if (!drop) kept.push_back(i);
        }
        list = std::move(kept);
    }
}

namespace {

// The root of place `e` through indexes, slices and fields: a local's slot (first) or another
// object's declaration (second); neither for any other expression.
std::pair<std::optional<uint32_t>, std::optional<DeclId>> place_root(const Lx& e) {
    const Lx* n = &e;
    for (int depth = 0; depth < 64; ++depth) {
        // Indexes are passed over without a look at their values, so a(1) and a(2).x share the
        // root a.
        if (const auto* x = n->get_if<lx::Index>()) n = &*x->prefix;
        else if (const auto* x = n->get_if<lx::Slice>()) n = &*x->prefix;
        else if (const auto* x = n->get_if<lx::Field>()) n = &*x->prefix;
        else if (const auto* l = n->get_if<lx::Local>()) return {l->slot, std::nullopt};
        else if (const auto* g = n->get_if<lx::Global>()) return {std::nullopt, g->decl};
        else if (const auto* m = n->get_if<lx::Name>()) return {std::nullopt, m->decl};
        else break;
    }
    return {std::nullopt, std::nullopt};
}

// Null for other kinds of argument and for an `ActualArg` that has no actual, so the result must
// be tested.
const Lx* argument_expr(const LArg& a) {
    if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) return &v->value;
    if (const auto* y = std::get_if<lx::ActualArg>(&a.kind); y && y->actual) return y->actual.get();
    return nullptr;
}

}  // namespace

namespace {

// A constant record, or a constant one-dimensional array of integer words, given a parameter of
// the caller or a field of one: passed by the address of its flat image or of its elements (calls).
bool words_parameter(const sema::Db& db, const sema::ObjectData& o, const Lx* actual, bool any_actual = false) {
    while (actual && actual->tag() == LxTag::Field) actual = &*actual->get_if<lx::Field>()->prefix;
    if ((!any_actual && (!actual || !actual->get_if<lx::Local>())) || o.cls != sema::ObjectClass::Constant ||
        o.mode != sema::Mode::In)
        return false;
    const sema::TypeDef& d = db.types[sema::base_type(db, o.type)];
    if (d.kind() == sema::TypeKind::Record) return true;
    const auto* a = d.get_if<sema::ArrayDef>();
    return a && a->indexes.size() == 1 && word_valued(db, a->element);
}

// A call's result or an aggregate given to a constant record or integer-array formal: the
// caller's code builds it in an area of its own and passes that.
bool result_parameter(const sema::Db& db, const sema::ObjectData& o, const Lx* actual) {
    // The null actual with `any_actual` set skips the test for a local and leaves those of the
    // formal's class, mode and type.
    return actual && (actual->get_if<lx::Call>() || actual->get_if<lx::Aggregate>()) &&
           words_parameter(db, o, nullptr, true);
}

}  // namespace

// Looks at the procedure itself, then at the formals with their actuals, then at aliasing. nullopt
// covers two cases: no objection, and nothing to judge because there is no database or the callee
// is predefined or has no subprogram data.
std::optional<std::string> direct_call_refusal(ExecCtx& ctx, const op::Call& call, std::optional<sema::RegionId> own,
                                               bool object) {
    if (!ctx.interp.db) return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[call.proc].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined()) return std::nullopt;
    // A nested procedure reaches the caller's frame; a waiting one needs a resumable caller.
    if (sub->return_type || sub->params.size() != call.args.size() || (own && db.decls[call.proc].region == *own) ||
        may_wait(ctx, call.proc))
        return "nested, or may wait";
    // A method called inside its protected body: the object is the caller's, which this code
    // does not have.
    const sema::RegionId region = db.decls[call.proc].region;
    // Either the call names its object or the caller says through `object` that it has one.
    if (!call.object && !object && region.valid() && db.regions[region].kind == sema::RegionKind::Protected)
        return "a method without its object";
    // Composite parameters pass no test here but are not passed yet: their reason comes after
    // the aliasing check, which they take part in.
    std::optional<std::string> composite;
    for (size_t i = 0; i < sub->params.size(); ++i) {
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o) return std::nullopt;
        if (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant)
            return "a signal or file parameter";
        if (o->mode == sema::Mode::Buffer || o->mode == sema::Mode::Linkage) return fmt::format("argument {}", i);
        if (const auto* a = db.types[sema::base_type(db, o->type)].get_if<sema::AccessDef>()) {
            if (o->mode == sema::Mode::Out && is_byte_array_type(db, a->designated))
                return fmt::format("out parameter {}: a line", i);
            return "an access parameter";
        }
        if (word_valued(db, o->type) || is_real_class(db, o->type)) continue;
        if (is_byte_value_type(db, o->type)) {
            // Byte arrays go in as their words; out and inout ones as the words of a copy of a
            // variable or a slice of one, written back after the call.
            if (o->mode == sema::Mode::In) continue;
            // The copy must go back into a variable of the caller, so the actual has to be a local
            // or one slice of a local. v(3 to 5) passes; r.f and a slice of a slice do not.
            const Lx* actual = o->cls == sema::ObjectClass::Variable ? argument_expr(call.args[i]) : nullptr;
            if (const auto* sl = actual ? actual->get_if<lx::Slice>() : nullptr) actual = &*sl->prefix;
            if (!actual || !actual->get_if<lx::Local>() || !std::holds_alternative<lx::ActualArg>(call.args[i].kind))
                return fmt::format("argument {}", i);
            continue;
        }
        const sema::TypeKind k = sema::base_kind(db, o->type);
        if (k != sema::TypeKind::Record && k != sema::TypeKind::Array)
            return fmt::format("a parameter of type {}", sema::type_display_name(db, o->type));
        if (words_parameter(db, *o, argument_expr(call.args[i]))) continue;
        // Out and inout records: a copy of a record variable's image (or a part of one),
        // written back after the call.
        if (k == sema::TypeKind::Record && o->cls == sema::ObjectClass::Variable && o->mode != sema::Mode::In &&
            std::holds_alternative<lx::ActualArg>(call.args[i].kind) && argument_expr(call.args[i]) &&
            place_root(*argument_expr(call.args[i])).first)
            continue;
        // Keeps the first such reason and goes on, so that an aliasing refusal found below is
        // reported in its place.
        if (!composite) composite = fmt::format("a parameter of type {}", sema::type_display_name(db, o->type));
    }
    // An object given to an out or inout parameter and named by another argument: the
    // interpreter passes variables by reference, so the other would see it change. Roots are
    // compared through indexes, slices and fields.
    for (size_t i = 0; i < sub->params.size(); ++i) {
        // `o` is not null here, since the loop above returned at a parameter without object data.
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        const auto* r = std::get_if<lx::ActualArg>(&call.args[i].kind);
        // A formal of mode in is passed over as the written object, but the inner loop still meets
        // its argument as the other name.
        if (o->mode == sema::Mode::In || !r || !r->actual) continue;
        const auto [slot, decl] = place_root(*r->actual);
        if (!slot && !decl) continue;
        for (size_t j = 0; j < call.args.size(); ++j) {
            const Lx* other = j == i ? nullptr : argument_expr(call.args[j]);
            if (!other) continue;
            const auto [other_slot, other_decl] = place_root(*other);
            // The guards on `slot` and `decl` are needed because two empty optionals compare
            // equal. Comparing roots errs towards refusing: a(1) for an out formal beside a(2) for
            // another is refused although the elements differ.
            if ((slot && other_slot == slot) || (decl && other_decl == decl))
                return fmt::format("argument {} named by another argument", j);
        }
    }
    return composite;
}

// Unlike the test for procedures, this one also takes a call's result or an aggregate for a
// constant record or integer array. nullopt again covers both no objection and a callee it does
// not judge.
std::optional<std::string> function_call_refusal(ExecCtx& ctx, const lx::Call& call, bool pure_caller, bool object) {
    if (!ctx.interp.db) return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[call.func].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || !sub->return_type) return std::nullopt;
    if ((pure_caller && sub->purity == sema::Purity::Impure) || sub->params.size() != call.args.size())
        return "impure from a pure function, out parameters, or a resolution";
    if (!word_valued(db, *sub->return_type))
        return fmt::format("a result of type {}", sema::type_display_name(db, *sub->return_type));
    const sema::RegionId region = db.decls[call.func].region;
    if (!call.object && !object && region.valid() && db.regions[region].kind == sema::RegionKind::Protected)
        return "a method without its object";
    for (size_t i = 0; i < sub->params.size(); ++i) {
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o) return std::nullopt;
        if (db.types[sema::base_type(db, o->type)].get_if<sema::AccessDef>()) return "an access parameter";
        if (!word_valued(db, o->type) && !is_byte_array_type(db, o->type) &&
            !words_parameter(db, *o, argument_expr(call.args[i])) &&
            !result_parameter(db, *o, argument_expr(call.args[i])))
            return fmt::format("a parameter of type {}", sema::type_display_name(db, o->type));
    }
    return std::nullopt;
}

}  // namespace vexa::sim

namespace vexa::sim {

// Rewrites a place of the caller into one rooted at a shared variable, or gives nullopt. If the
// caller's version binds its parameter p to g.f, the actual p(3) becomes g.f(3). Without `bound` a
// local leads nowhere.
std::optional<Lx> substitute_bound_place(const sema::Db& db, const Lx& place, const std::vector<BoundPlace>* bound) {
    if (const auto* l = place.get_if<lx::Local>()) {
        if (!bound) return std::nullopt;
        // Parameters take the first slots in order, so a parameter's position is also its slot.
        for (const BoundPlace& b : *bound)
            if (b.position == l->slot) return b.place;
        return std::nullopt;
    }
    if (const auto* g = place.get_if<lx::Global>()) {
        const auto* o = db.decls[g->decl].get_if<sema::ObjectData>();
        if (!o || o->cls != sema::ObjectClass::SharedVariable ||
            sema::base_kind(db, o->type) == sema::TypeKind::Protected)
            return std::nullopt;
        return place;
    }
    if (const auto* x = place.get_if<lx::Index>()) {
        // The indexes become part of the version, so they must be integer constants: a(i) may name
        // another element at the next call.
        for (const Lx& i : x->indexes) {
            const auto* c = i.get_if<lx::Const>();
            if (!c || !c->value.is_int()) return std::nullopt;
        }
        std::optional<Lx> prefix = substitute_bound_place(db, *x->prefix, bound);
        if (!prefix) return std::nullopt;
        return Lx{place.ty, place.span, lx::Index{platform::Box<Lx>(std::move(*prefix)), x->indexes}};
    }
    if (const auto* f = place.get_if<lx::Field>()) {
        std::optional<Lx> prefix = substitute_bound_place(db, *f->prefix, bound);
        if (!prefix) return std::nullopt;
        return Lx{place.ty, place.span, lx::Field{platform::Box<Lx>(std::move(*prefix)), f->field}};
    }
    // Slices and other expressions cannot be bound.
    return std::nullopt;
}

// Uses declaration and field numbers because variables of different packages may share a name.
// Element 4 of field 1 of declaration 7 reads g7.1(4). The question mark does not arise for places
// from `substitute_bound_place`, which have a shared variable at the root and integer constants as
// indexes.
std::string place_key_text(const Lx& e) {
    if (const auto* g = e.get_if<lx::Global>()) return fmt::format("g{}", g->decl.value);
    if (const auto* f = e.get_if<lx::Field>()) return fmt::format("{}.{}", place_key_text(*f->prefix), f->field);
    if (const auto* x = e.get_if<lx::Index>()) {
        std::string text = place_key_text(*x->prefix) + "(";
        for (size_t k = 0; k < x->indexes.size(); ++k) {
            if (k) text += ",";
            const auto* c = x->indexes[k].get_if<lx::Const>();
            text += c && c->value.is_int() ? fmt::format("{}", c->value.int_value()) : "?";
        }
        return text + ")";
    }
    return "?";
}

// Uses names, so two different places may read the same and the text cannot serve as a key. A
// field whose record type is not at hand shows its number.
std::string place_display_text(const sema::Db& db, const Lx& e) {
    if (const auto* g = e.get_if<lx::Global>()) return std::string(db.text(db.decls[g->decl].name));
    if (const auto* f = e.get_if<lx::Field>()) {
        const auto* r = f->prefix->ty.valid() ? db.types[sema::base_type(db, f->prefix->ty)].get_if<sema::RecordDef>()
                                              : nullptr;
        const std::string field = r && f->field < r->elements.size() ? std::string(db.text(r->elements[f->field].name))
                                                                     : fmt::format("{}", f->field);
        return fmt::format("{}.{}", place_display_text(db, *f->prefix), field);
    }
    if (const auto* x = e.get_if<lx::Index>()) {
        std::string text = place_display_text(db, *x->prefix) + "(";
        for (size_t k = 0; k < x->indexes.size(); ++k) {
            const auto* c = x->indexes[k].get_if<lx::Const>();
            text += (k ? ", " : "") + (c && c->value.is_int() ? fmt::format("{}", c->value.int_value()) : "?");
        }
        return text + ")";
    }
    return "?";
}

// Gives, for example, p (a => v.x, b => w). The opening bracket comes with the first place, so
// without places the bare name is left.
std::string bound_version_name(const sema::Db& db, DeclId callee, const std::vector<BoundPlace>& places) {
    const auto* sub = db.decls[callee].get_if<sema::SubprogramData>();
    std::string text(db.text(db.decls[callee].name));
    for (size_t k = 0; k < places.size(); ++k) {
        const uint32_t i = places[k].position;
        const std::string formal =
            sub && i < sub->params.size() ? std::string(db.text(db.decls[sub->params[i]].name)) : fmt::format("{}", i);
        text += fmt::format("{}{} => {}", k ? ", " : " (", formal, place_display_text(db, places[k].place));
    }
    return places.empty() ? text : text + ")";
}

// The position is part of the text: 12|0=g7 and 12|1=g7 bind the same variable to different
// parameters. The text follows the order of `places`, which must therefore be the same for equal
// bindings; `collect_bound_places` delivers them by rising position.
std::string bound_version_key(DeclId callee, const std::vector<BoundPlace>& places) {
    std::string key = fmt::format("{}", callee.value);
    for (const BoundPlace& b : places) key += fmt::format("|{}={}", b.position, place_key_text(b.place));
    return key;
}

// The callee's code must have a subprogram, and its parameter slots must already be filled,
// because the values in them decide what is bound.
std::vector<BoundPlace> collect_bound_places(ExecCtx& ctx, const op::Call& call, const Frame& caller,
                                             const Frame& callee) {
    std::vector<BoundPlace> out;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
    if (!sub || !callee.scope) return out;
    // The caller's own version passes its places on.
    const auto* unit = static_cast<const FunctionUnitState*>(caller.jit_unit);
    const std::vector<BoundPlace>* outer = unit && unit->version ? &unit->version->places : nullptr;
    // The formals, the arguments and the slots are indexed by the same position, so the shortest
    // list sets the limit.
    const size_t n =
        std::min({size_t(sub->params.size()), size_t(call.args.size()), size_t(callee.scope->slots.size())});
    for (size_t i = 0; i < n; ++i) {
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant)) continue;
        const sema::TypeKind k = sema::base_kind(db, o->type);
        if (k != sema::TypeKind::Array && k != sema::TypeKind::Record) continue;
        // Only what the interpreter passes by reference (composite `in` parameters given a
        // variable too): the version sees what the frame would.
        const std::optional<Value>& v = callee.scope->slots[i];
        const auto* a = std::get_if<lx::ActualArg>(&call.args[i].kind);
        if (!v || !v->is_by_ref() || !a || !a->actual) continue;
        // An actual that cannot be rewritten leaves its own parameter unbound and does not stop
        // the others.
        if (std::optional<Lx> place = substitute_bound_place(db, *a->actual, outer))
            out.push_back({static_cast<uint32_t>(i), std::move(*place)});
    }
    return out;
}

// Joins two paths: the steps of the bound place, then those of `e` below the parameter. With p
// bound to g(2), p.f(i) gives the root g, the steps index, field, index, and the index words 2 and
// i. The table grows at the very end, so a nullopt adds no entry, though code for indexes may have
// been emitted by then.
std::optional<BoundPath> bound_place_path(BoundVersion& v, const Lx& e, BoundReadHost& h, size_t max_indexes) {
    if (!v.paths) return std::nullopt;
    // The steps of `e` down to its root local, outermost first; the bound place's likewise.
    std::vector<const Lx*> outer;
    const Lx* n = &e;
    // At 64 steps the walk stops on a field or an index. That is not a local, so a deeper place is
    // refused just below.
    while (n && (n->tag() == LxTag::Field || n->tag() == LxTag::Index) && outer.size() < 64) {
        outer.push_back(n);
        n = n->tag() == LxTag::Field ? &*n->get_if<lx::Field>()->prefix : &*n->get_if<lx::Index>()->prefix;
    }
    const auto* l = n ? n->get_if<lx::Local>() : nullptr;
    if (!l) return std::nullopt;
    const BoundPlace* bp = nullptr;
    for (const BoundPlace& b : v.places)
        if (b.position == l->slot) bp = &b;
    if (!bp) return std::nullopt;
    std::vector<const Lx*> inner;
    const Lx* m = &bp->place;
    while (m->tag() == LxTag::Field || m->tag() == LxTag::Index) {
        inner.push_back(m);
        m = m->tag() == LxTag::Field ? &*m->get_if<lx::Field>()->prefix : &*m->get_if<lx::Index>()->prefix;
    }
    const auto* g = m->get_if<lx::Global>();
    if (!g) return std::nullopt;
    PathEntry entry;
    entry.root_kind = PathRoot::Package;
    entry.root = g->decl;
    // `object_type` is the type of the whole variable and `type` that of the part being read.
    entry.object_type = m->ty;
    entry.type = e.ty;
    BoundPath out;
    auto step = [&](const Lx& x, bool bound) {
        if (const auto* f = x.get_if<lx::Field>()) {
            entry.steps.push_back({PathStep::Kind::Field, f->field});
            return true;
        }
        const auto& ix = *x.get_if<lx::Index>();
        if (ix.indexes.size() != 1) return false;
        entry.steps.push_back({PathStep::Kind::Index, 0});
        const Lx& i = ix.indexes[0];
        // A bound place carries integer constants as indexes, which `substitute_bound_place` sees
        // to, so the constant is read without a test. The indexes of `e` are translated as
        // expressions.
        std::optional<uint32_t> w = bound ? h.constant(i.get_if<lx::Const>()->value.int_value()) : h.index(i);
        if (!w) return false;
        out.indexes.push_back(*w);
        return true;
    };
    // Both lists were collected from the outermost step inwards while a path runs from the root,
    // hence the reversed walks. The bound steps lie nearer the root and come first.
    for (auto it = inner.rbegin(); it != inner.rend(); ++it)
        if (!step(**it, true)) return std::nullopt;
    for (auto it = outer.rbegin(); it != outer.rend(); ++it)
        if (!step(**it, false)) return std::nullopt;
    if (out.indexes.size() > max_indexes) return std::nullopt;
    out.entry = static_cast<uint32_t>(v.paths->paths.size());
    v.paths->paths.push_back(std::move(entry));
    return out;
}

// The counterpart for a place rooted at a local of the frame. A bare local has no step to follow
// and is refused. On success the value read is in the new word returned.
std::optional<uint32_t> frame_place_read(ProcessUnit& paths, const Lx& e, TypeId type, BoundReadHost& h) {
    PathEntry entry;
    entry.root_kind = PathRoot::Slot;
    entry.object_type = type;
    entry.type = e.ty;
    std::vector<const Lx*> steps;
    const Lx* n = &e;
    while (n->tag() == LxTag::Field || n->tag() == LxTag::Index) {
        if (steps.size() >= 64) return std::nullopt;
        steps.push_back(n);
        n = n->tag() == LxTag::Field ? &*n->get_if<lx::Field>()->prefix : &*n->get_if<lx::Index>()->prefix;
    }
    const auto* l = n->get_if<lx::Local>();
    if (!l || steps.empty()) return std::nullopt;
    entry.slot = l->slot;
    entry.root = l->decl;
    // The entry number and a 0 take the first two operands, which leaves four for index words.
    std::array<JitOperand, 6> args{JitOperand::imm(0), JitOperand::imm(0)};
    size_t words = 0;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (const auto* f = (*it)->get_if<lx::Field>()) {
            entry.steps.push_back({PathStep::Kind::Field, f->field});
            continue;
        }
        const auto& ix = *(*it)->get_if<lx::Index>();
        if (ix.indexes.size() != 1 || words == 4) return std::nullopt;
        std::optional<uint32_t> w = h.index(ix.indexes[0]);
        if (!w) return std::nullopt;
        entry.steps.push_back({PathStep::Kind::Index, 0});
        args[2 + words++] = JitOperand::var(*w);
    }
    // The number is taken after the indexes have been translated, directly before the push. Taken
    // earlier, it would be wrong if translating an index added an entry of its own.
    args[0] = JitOperand::imm(static_cast<int64_t>(paths.paths.size()));
    paths.paths.push_back(std::move(entry));
    const uint32_t t = h.new_var();
    h.emit(inst::Rt{RtOp{static_cast<uint8_t>(OpKind::PathInt)}, t, args});
    return t;
}

// Reads a part of a parameter, not a whole one. The limit of 4 is what the six operands leave
// after the entry number and the 0.
std::optional<uint32_t> bound_place_read(BoundVersion& v, const Lx& e, BoundReadHost& h) {
    if (e.tag() != LxTag::Field && e.tag() != LxTag::Index) return std::nullopt;
    std::optional<BoundPath> p = bound_place_path(v, e, h, 4);
    if (!p) return std::nullopt;
    std::array<JitOperand, 6> args{JitOperand::imm(p->entry), JitOperand::imm(0)};
    for (size_t i = 0; i < p->indexes.size(); ++i) args[2 + i] = JitOperand::var(p->indexes[i]);
    const uint32_t t = h.new_var();
    h.emit(inst::Rt{RtOp{static_cast<uint8_t>(OpKind::PathInt)}, t, args});
    return t;
}

// Chooses the code the callee's frame will run: on success `jit_unit` points to a version's state,
// and on an early return it keeps the value it had. A site that gets past the first tests is
// remembered with its outcome, so places are collected once for it.
void attach_bound_version(ExecCtx& ctx, const op::Call& call, const Frame& caller, Frame& callee) {
    const jit::JitSettings& s = jit::jit_settings();
    if (!s.enabled || s.dbody == 0 || !ctx.interp.jit_units || !ctx.interp.db || ctx.interp.trace_ops ||
        !callee.code || !callee.code->subprogram || callee.jit_unit)
        return;
    // Nothing to bind without an actual that names a package variable or a part of something.
    bool named = false;
    for (const LArg& a : call.args)
        if (const auto* y = std::get_if<lx::ActualArg>(&a.kind); y && y->actual) {
            // A local leads to a shared variable only through places the caller's own version has
            // bound, so it counts only when the caller has a unit. Fields and indexes pass here
            // and are sorted out by `collect_bound_places`.
            const LxTag t = y->actual->tag();
            named |= t == LxTag::Global || t == LxTag::Field || t == LxTag::Index ||
                     (t == LxTag::Local && caller.jit_unit);
        }
    if (!named) return;
    const DeclId proc = *callee.code->subprogram;
    if (!may_wait(ctx, proc)) return;
    JitUnits& units = *ctx.interp.jit_units;
    // Once the procedure's own code is compiled: its calls have shown it hot.
    const FunctionUnitState& own = function_unit(units, callee.code.get(), callee.decl_scope.get());
    if (own.state != FunctionUnitState::State::Compiled || !own.resumable || own.framed) return;
    // A site met before: its version, while the frame holds references where it binds.
    const VersionSite site{&call, caller.jit_unit, callee.decl_scope.get()};
    if (auto hit = units.version_sites.find(site); hit != units.version_sites.end()) {
        BoundVersion* known = hit->second;
        // Null records a site with nothing to bind, and an unmade version one that could not be
        // translated. Neither is tried again.
        if (!known || !known->made) return;
        for (const BoundPlace& b : known->places) {
            // The version was made for references in these slots. If one now holds a value of its
            // own, the shared variable is not what the frame would read.
            const std::optional<Value>& slot = callee.scope->slots[b.position];
            if (!slot || !slot->is_by_ref()) return;
        }
        callee.jit_unit = &known->state;
        return;
    }
    std::vector<BoundPlace> places = collect_bound_places(ctx, call, caller, callee);
    if (places.empty()) {
        units.version_sites.emplace(site, nullptr);
        return;
    }
    const std::string caller_name = caller.code && caller.code->subprogram
                                        ? std::string(ctx.interp.db->text(ctx.interp.db->decls[*caller.code->subprogram].name))
                                        : ctx.process.name();
    BoundVersion* v = bound_version(ctx, callee, std::move(places), caller_name);
    units.version_sites.emplace(site, v);
    if (v && v->made) callee.jit_unit = &v->state;
}

// Finds or makes the version for these places. It returns null when a precondition fails, and
// otherwise a version that may still be unmade, so the caller must test `made`.
BoundVersion* bound_version(ExecCtx& ctx, Frame& callee, std::vector<BoundPlace> places,
                            const std::string& caller_name) {
    if (!ctx.interp.jit_units || !ctx.interp.db || places.empty() || !callee.code || !callee.code->subprogram)
        return nullptr;
    JitUnits& units = *ctx.interp.jit_units;
    const DeclId proc = *callee.code->subprogram;
    // Built before `places` is moved into the version.
    std::string key = bound_version_key(proc, places);
    // Versions of a body declared in several scopes (instances) are their own.
    const std::string cache_key = fmt::format("{}@{}", static_cast<const void*>(callee.decl_scope.get()), key);
    // A version that could not be made stays in the map as well, so asking again for the same
    // binding returns it without another attempt.
    auto [it, fresh] = units.versions.try_emplace(cache_key);
    if (!fresh) return it->second.get();
    it->second = std::make_shared<BoundVersion>();
    // The version is held by pointer and keeps its address as the map grows. `state.version` and
    // the `jit_unit` of frames point into it and depend on that.
    BoundVersion& v = *it->second;
    v.key = std::move(key);
    v.places = std::move(places);
    v.state.unit = units.next_unit++;
    // The record is found by the code, so the versions of one body share it.
    v.state.work = &units.body_work[callee.code.get()];
    // Lets `collect_bound_places` reach these places when a frame running this version makes a
    // call itself.
    v.state.version = &v;
    v.paths = std::make_shared<ProcessUnit>();
    // A slot of its own that no unit id maps to.
    UnitSlotTable& t = units.slots;
    if (!t.table) t.table = std::make_unique<uint64_t[]>(kUnitSlots);
    // One version is translated at a time. One asked for during another's translation, or when the
    // slots are used up, is left unmade.
    if (t.next < kUnitSlots && !units.translating) {
        uint64_t* slot = &t.table[t.next++];
        units.translating = &v;
        // The frame is lent for the translation alone and is taken back right after it, since the
        // version outlives the call.
        v.frame = &callee;
        v.made = compile_bound_version(ctx, callee, units, v.state, slot, v.places.size());
        v.frame = nullptr;
        units.translating = nullptr;
    }
    if (v.made) return &v;
    v.state.state = FunctionUnitState::State::Never;
    if (jit::jit_settings().why) {
        const sema::Db& db = *ctx.interp.db;
        // Flushing stdout first keeps the report in order with output already written there.
        std::fflush(stdout);
        fmt::print(stderr, "[jit] {}: a call of {}: its version for the shared variables passed\n", caller_name,
                   db.text(db.decls[proc].name));
        std::fflush(stderr);
    }
    return &v;
}

}  // namespace vexa::sim
