#include "sim/jit/translate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <type_traits>

#include <fmt/format.h>

#include "jit/runtime_symbols.h"
#include "jit/switches.h"
#include "kernel/kernel.h"
#include "sim/code.h"
#include "sim/debug_form.h"
#include "sim/elab/type_predicates.h"
#include "sim/image.h"
#include "sim/interp/assign.h"
#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/native.h"
#include "sim/interp/statements.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/switches.h"
#include "sim/interp/textio.h"
#include "sim/interp/types.h"
#include "sim/jit/signals.h"
#include "sim/jit/calls.h"
#include "sim/jit/bound_call.h"
#include "sim/jit/callx.h"
#include "sim/jit/chain_call.h"
#include "sim/jit/inline.h"
#include "sim/jit/static_eval.h"
#include "sim/jit/bytes.h"
#include "sim/jit/bytes_rt.h"
#include "sim/jit/direct.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/hoist.h"
#include "sim/jit/places.h"
#include "sim/jit/records.h"
#include "sim/jit/runtime.h"
#include "sim/jit/writes.h"
#include "sim/lower.h"
#include "sim/statics.h"
#include "sim/text.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using namespace vexa::jit;

static_assert(static_cast<uint8_t>(OpKind::Call) == rt_op::kCall);
static_assert(static_cast<uint8_t>(OpKind::Drive) == rt_op::kDrive);
static_assert(static_cast<uint8_t>(OpKind::ArithError) == rt_op::kArithError);
static_assert(static_cast<uint8_t>(OpKind::HandOver) == rt_op::kHandOver);
static_assert(static_cast<uint8_t>(OpKind::Save) == rt_op::kSave);
static_assert(static_cast<uint8_t>(OpKind::Suspend) == rt_op::kSuspend);
static_assert(static_cast<uint8_t>(OpKind::RangeErrorTy) == rt_op::kRangeErrorTy);
static_assert(static_cast<uint8_t>(OpKind::AllocSlow) == rt_op::kAllocSlow);
static_assert(static_cast<uint8_t>(OpKind::LocateError) == rt_op::kLocateError);

RtOp rt(OpKind k) { return RtOp{static_cast<uint8_t>(k)}; }

// The element count of a one-dimensional array subtype, from its index range: building its
// default value for the length alone would hold every element (a string of 2**31-1 bytes).
// A subtype its index range does not give (constrained by an initial value) is built.
std::optional<uint64_t> static_array_length(ExecCtx& ctx, TypeId t, Frame& frame) {
    RangesResult r = array_index_ranges(ctx, t, frame);
    if (r && r->size() == 1) {
        const RangeValue& x = (*r)[0];
        const uint64_t n = range_length(x);
        const bool null = x.dir == Dir::To ? x.right < x.left : x.left < x.right;
        if (n != 0 || null) return n;
    }
    EvalResult d = default_value(ctx, t, frame);
    if (!d || !d->is_array()) return std::nullopt;
    return d->array().length();
}

uint8_t frame_value_class(const sema::Db& db, TypeId t, int depth = 0);

// A line of `VEXA_JIT_WHY` on standard error, after what the design printed so far.
void why_line(const std::string& line) {
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// How a digit text (to_hstring, to_ostring) extends a vector on the left to whole digits: with
// 'Z' when its leftmost element is 'Z' and '0' otherwise, with its leftmost element (signed), or
// with '0' (bit vectors).
enum class DigitPad : uint8_t { ZeroOrZ, Sign, Zero };
struct DigitText {
    unsigned width = 4;  // elements per digit
    DigitPad pad = DigitPad::ZeroOrZ;
};

class Translator : public RealHost, public SignalHost, public BytesHost, public CallHost, public ProcCallHost,
                   public PlaceHost {
public:
    Translator(ExecCtx& ctx, const Code& code, Frame& frame, TranslateForm form)
        : ctx_(ctx), code_(code), frame_(frame), form_(form) {}

    std::optional<ProcessUnit> run(const std::string& name);

    // REAL translation (translate_real): it emits into block `real_block_`.
    const sema::Db& real_db() const override { return *ctx_.interp.db; }
    uint32_t real_new_var() override { return new_var(); }
    void real_emit(JitInst i) override { emit(real_block_, i); }
    std::optional<uint32_t> real_local(uint32_t slot) override { return slot_var(slot, false, true); }
    std::optional<uint32_t> real_int_operand(const Lx& e) override { return expr(real_block_, e); }
    std::optional<uint32_t> real_signal(const Lx& e) override;
    std::optional<double> real_static(const Lx& e) override { return static_real_of(ctx_, e, frame_); }
    std::optional<RealBounds> real_bounds(TypeId t) override { return static_real_bounds(ctx_, t, frame_); }
    std::optional<std::pair<int64_t, int64_t>> real_int_bounds(TypeId t) override { return static_range(t); }
    std::optional<uint8_t> real_native(const Lx& c) override { return real_native_function(ctx_.interp, c); }
    std::optional<uint32_t> real_call(const Lx& e) override;

    // Signal assignments (signals.cpp).
    ExecCtx& sig_exec() override { return ctx_; }
    Frame& sig_frame() override { return frame_; }
    uint32_t sig_new_var() override { return new_var(); }
    void sig_emit(uint32_t b, JitInst i) override { emit(b, i); }
    std::optional<uint32_t> sig_expr(uint32_t b, const Lx& e) override { return expr(b, e); }
    std::optional<std::pair<int64_t, int64_t>> sig_static_range(TypeId t) override { return static_range(t); }
    uint32_t sig_entry(uint32_t row) override {
        auto [it, added] = signal_entries_.emplace(row, static_cast<uint32_t>(signal_rows_.size()));
        if (added) signal_rows_.push_back(row);
        return it->second;
    }
    uint32_t sig_driven(const DrivenSignal& d) override {
        driven_.push_back(d);
        return static_cast<uint32_t>(driven_.size() - 1);
    }
    std::optional<std::pair<uint32_t, uint32_t>> sig_bytes(uint32_t b, const Lx& e) override {
        std::optional<ByteValue> v = bytes_value(b, e);
        if (!v) return std::nullopt;
        return std::pair{v->ptr, v->len};
    }
    // Signal drives and byte-array results share the unit's scratch area.
    std::optional<uint32_t> sig_area(uint32_t n) override { return bytes_area(n); }
    void sig_why(const std::string& reason) override {
        if (jit::jit_settings().why_ops)
            why_line(fmt::format("[jit] {}: operation {} signal assignment not compiled: {}\n", name_, cur_op_, reason));
    }
    std::optional<uint32_t> sig_real(uint32_t b, const Lx& e, TypeId t) override { return checked_real(b, e, t); }
    std::optional<TypeId> sig_frame_local(uint32_t slot) override { return place_frame_local(slot); }
    std::optional<std::pair<uint32_t, std::shared_ptr<const FlatLayout>>> sig_record_image(uint32_t b, const Lx& e,
                                                                                          TypeId t) override {
        std::shared_ptr<const FlatLayout> l = record_layout(ctx_, frame_, layouts_, t);
        if (!l || l->size == 0) return std::nullopt;
        const size_t mark = insts(b).size();
        const uint32_t area = f_.area_size;
        if (std::optional<uint32_t> at = translate_record_expr(*this, b, e, *l)) return std::pair{*at, std::move(l)};
        insts(b).resize(mark);
        f_.area_size = area;
        return std::nullopt;
    }
    // Byte-array translation (bytes): it emits into block `bytes_block_`.
    const sema::Db& bytes_db() const override { return *ctx_.interp.db; }
    Interp& bytes_interp() override { return ctx_.interp; }
    uint32_t bytes_new_var() override { return new_var(); }
    void bytes_emit(JitInst i) override { emit(bytes_block_, i); }
    std::optional<uint32_t> bytes_int_operand(const Lx& e) override { return expr(bytes_block_, e); }
    std::optional<uint32_t> bytes_local_length(uint32_t slot) override;
    std::optional<std::pair<int64_t, int64_t>> bytes_int_range(TypeId t) override { return static_range(t); }
    std::optional<std::array<uint32_t, 4>> bytes_view(uint32_t slot) override { return view_vars(slot); }
    std::optional<int64_t> bytes_static_int(const Lx& e) override {
        std::optional<Value> v = static_scalar_value(ctx_, e, frame_);
        if (!v || !v->is_int()) return std::nullopt;
        return v->int_value();
    }
    std::optional<int64_t> bytes_instance_int(const Lx& e) override;
    std::optional<Value> bytes_package_constant(const Lx& e) override {
        const Lx* root = static_slice_root(ctx_, e, frame_);
        if (!root) return std::nullopt;
        const auto* g = root->get_if<lx::Global>();
        const auto* n = root->get_if<lx::Name>();
        if (!ctx_.interp.db) return std::nullopt;
        if (root->tag() == LxTag::Const) {
            // A slice of a literal value (a generic's, in code made for its value).
            if (root == &e) return std::nullopt;
        } else if (n) {
            // A generic or a constant of the design hierarchy: the running process's value, fixed
            // while it runs (units are shared only by processes whose bytes are the same).
            const auto* o = ctx_.interp.db->decls[n->decl].get_if<sema::ObjectData>();
            if (!o || o->cls != sema::ObjectClass::Constant) return std::nullopt;
        } else if (!g || !is_package_constant(ctx_.interp, g->decl)) {
            return std::nullopt;
        }
        EvalResult v = eval_expr(ctx_, e, frame_);
        if (!v) return std::nullopt;
        return std::move(*v);
    }
    std::optional<uint32_t> bytes_area(uint32_t n) override {
        if (n > kByteScratchLimit - f_.area_size) return std::nullopt;
        const uint32_t off = f_.area_size;
        f_.area_size += n;
        return off;
    }
    uint32_t bytes_site(const ByteSite& s) override {
        byte_sites_.push_back(s);
        return static_cast<uint32_t>(byte_sites_.size() - 1);
    }
    std::optional<ByteValue> bytes_frame_element(const lx::Index& x) override;
    std::optional<ByteValue> bytes_field(const Lx& e) override { return translate_place_bytes(*this, bytes_block_, e); }
    std::optional<SignalBytes> bytes_signal(const Lx& e) override;
    std::optional<SignalElements> bytes_signal_elements(const Lx& e) override;
    // The call's work counts when its last instruction is still in place after the operation's
    // translation (a translation cut back drops it).
    void bytes_native_call(uint64_t elements) override {
        const uint32_t b = bytes_block_;
        if (insts(b).empty()) return;
        op_charges_.push_back({b, static_cast<uint32_t>(insts(b).size() - 1), insts(b).back(), native_call_work(elements)});
    }
    uint64_t op_work() {
        uint64_t work = 0;
        for (const NativeCharge& c : op_charges_)
            if (c.at < insts(c.block).size() && insts(c.block)[c.at] == c.last) work += c.work;
        return work;
    }
    std::optional<ByteValue> bytes_call(const Lx& e) override {
        call_block_ = bytes_block_;
        const size_t mark = insts(call_block_).size();
        std::optional<ByteValue> v = translate_array_call(*this, *e.get_if<lx::Call>(), e.ty);
        if (!v) insts(call_block_).resize(mark);
        bytes_block_ = call_block_;
        return v;
    }
    std::optional<OpenBytes> bytes_open_call(const Lx& e) override {
        const uint32_t b = bytes_block_;
        const size_t mark = insts(b).size();
        const uint32_t area = f_.area_size;
        const size_t sites = byte_sites_.size();
        call_block_ = b;
        std::optional<OpenBytes> v = translate_open_array_call(*this, *e.get_if<lx::Call>(), e.ty);
        if (!v || call_block_ != b) {
            insts(b).resize(mark);
            f_.area_size = area;
            byte_sites_.resize(sites);
            call_block_ = b;
            return std::nullopt;
        }
        return v;
    }
    std::optional<uint32_t> bytes_type_length(TypeId t) override {
        const sema::Db& db = real_db();
        if (!t.valid() || !type_is_static(ctx_.interp.statics, db, t)) return std::nullopt;
        const std::optional<uint64_t> n = static_array_length(ctx_, t, frame_);
        if (!n || *n > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(*n);
    }
    // Calls of compiled functions (calls): they emit into block `call_block_`.
    ExecCtx& call_ctx() override { return ctx_; }
    Frame& call_frame() override { return frame_; }
    uint32_t call_new_var() override { return new_var(); }
    void call_emit(JitInst i) override { emit(call_block_, i); }
    std::optional<uint32_t> call_arg(const Lx& e) override { return expr(call_block_, e); }
    uint32_t call_position() const override { return static_cast<uint32_t>(cur_op_ + 1); }
    BytesHost* call_bytes() override {
        bytes_block_ = call_block_;
        return this;
    }
    std::optional<WordArrayArg> call_word_array(const Lx& e) override;
    std::optional<uint32_t> call_real(const Lx& e, TypeId t) override {
        const uint32_t b = call_block_;
        std::optional<uint32_t> v = checked_real(b, e, t);
        call_block_ = b;
        return v;
    }
    std::optional<RecordArg> call_record(const Lx& e, TypeId t) override {
        std::shared_ptr<const FlatLayout> l = record_layout(ctx_, frame_, layouts_, t);
        std::optional<uint32_t> at = l && l->size > 0 ? translate_record_expr(*this, call_block_, e, *l) : std::nullopt;
        if (!at) return std::nullopt;
        return RecordArg{*at, std::move(l)};
    }
    // Procedure calls (callx).
    ExecCtx& proc_ctx() override { return ctx_; }
    Frame& proc_frame() override { return frame_; }
    uint32_t proc_new_var() override { return new_var(); }
    uint32_t proc_new_block() override { return new_block(); }
    void proc_emit(uint32_t b, JitInst i) override { emit(b, i); }
    void proc_end(uint32_t b, JitTerm t) override { f_.blocks[b].term = t; }
    std::optional<uint32_t> proc_expr(uint32_t b, const Lx& e) override { return expr(b, e); }
    std::optional<std::pair<int64_t, int64_t>> proc_range(TypeId t) override { return static_range(t); }
    std::optional<uint32_t> proc_target(uint32_t slot) override { return slot_var(slot, true); }
    void proc_store(uint32_t b, uint32_t var, uint32_t slot, uint32_t value) override { set_slot(b, var, slot, value); }
    std::optional<uint32_t> proc_real_target(uint32_t slot) override { return slot_var(slot, true, true); }
    bool proc_real_check(uint32_t b, uint32_t v, TypeId t) override {
        real_block_ = b;
        return emit_real_range_check(*this, v, t);
    }
    CallHost* proc_call_host(uint32_t b) override {
        call_block_ = b;
        return this;
    }
    std::optional<ByteCopy> proc_bytes_copy(uint32_t b, const ParamCheck& check, const Lx& actual, bool out) override;
    void proc_bytes_back(uint32_t b, const Lx& actual, const ByteCopy& c) override;
    std::optional<RecordCopy> proc_record_copy(uint32_t b, const Lx& actual, TypeId t, const Value* initial) override;
    void proc_record_back(uint32_t b, const Lx& actual, const RecordCopy& c) override;
    // The static left bound of slice `x` with an explicit range; none otherwise.
    std::optional<int64_t> slice_first(const lx::Slice& x) {
        const auto* r = x.range ? std::get_if<lx::Explicit>(&x.range->kind) : nullptr;
        return r ? bytes_static_int(r->left) : std::nullopt;
    }
    // Places reached through the path table (places).
    const sema::Db& place_db() const override { return *ctx_.interp.db; }
    uint32_t place_new_var() override { return new_var(); }
    void place_emit(uint32_t b, JitInst i) override { emit(b, i); }
    std::optional<uint32_t> place_expr(uint32_t b, const Lx& e) override { return expr(b, e); }
    std::optional<ByteValue> place_bytes(uint32_t b, const Lx& e) override {
        if (std::optional<ByteValue> v = bytes_value(b, e)) return v;
        return translate_place_bytes(*this, b, e);
    }
    std::optional<uint32_t> place_static_length(TypeId t) override;
    bool place_word_type(TypeId t) const override { return word_type(t); }
    std::optional<std::pair<int64_t, int64_t>> place_static_range(TypeId t) override { return static_range(t); }
    std::optional<TypeId> place_frame_local(uint32_t slot) override;
    std::shared_ptr<const FlatLayout> place_layout(TypeId t) override {
        return record_layout(ctx_, frame_, layouts_, t);
    }
    std::optional<Value> place_constant(const Lx& e) override;
    std::optional<uint32_t> place_real(uint32_t b, const Lx& e, TypeId t) override { return checked_real(b, e, t); }
    std::optional<uint32_t> real_part(const Lx& e) override { return translate_place_real_read(*this, real_block_, e); }
    // The REAL word of `e`, checked against subtype `t`.
    std::optional<uint32_t> checked_real(uint32_t b, const Lx& e, TypeId t) {
        std::optional<uint32_t> v = real_expr(b, e);
        if (!v || !emit_real_range_check(*this, *v, t)) return std::nullopt;
        return v;
    }
    std::optional<uint32_t> place_area(uint32_t n) override { return bytes_area(n); }
    bool place_record_call(uint32_t b, const lx::Call& c, TypeId ty, const std::shared_ptr<const FlatLayout>& layout,
                           uint32_t at) override {
        const uint32_t before = call_block_;
        call_block_ = b;
        const size_t mark = insts(b).size();
        const bool made = translate_record_call(*this, c, ty, layout, at) && call_block_ == b;
        if (!made) insts(b).resize(mark);
        call_block_ = before;
        return made;
    }
    uint32_t place_add_path(PathEntry e) override {
        paths_.push_back(std::move(e));
        return static_cast<uint32_t>(paths_.size() - 1);
    }
    JitFunc& call_func() override { return f_; }
    uint32_t call_block() const override { return call_block_; }
    InlineState& call_inlines() override { return inlines_; }
    std::optional<RegionId> call_region() const override { return ctx_.process.region; }

private:
    uint32_t new_var() { return f_.var_count++; }
    uint32_t new_block() {
        f_.blocks.emplace_back();
        return static_cast<uint32_t>(f_.blocks.size() - 1);
    }
    std::vector<JitInst>& insts(uint32_t b) { return f_.blocks[b].insts; }
    void emit(uint32_t b, JitInst i) { insts(b).push_back(i); }
    uint32_t constant(uint32_t b, int64_t v) {
        const uint32_t t = new_var();
        emit(b, inst::Const{t, v});
        return t;
    }

    // The variable of an integer (or REAL) slot; none when the slot holds something else now.
    std::optional<uint32_t> slot_var(uint32_t slot, bool write, bool real = false);
    // The REAL value of `e`, or none (class 11 goes to translate_real).
    std::optional<uint32_t> real_expr(uint32_t b, const Lx& e) {
        real_block_ = b;
        return translate_real_expr(*this, e);
    }
    bool scalar_slot(uint32_t slot, bool real = false) const;
    std::optional<uint32_t> loop_var(uint32_t state, UnitWord::Kind k);
    // The view words (address, left, length, ascending) of the byte array in `slot`, when the
    // operation being translated may read it through them (hoist).
    std::optional<std::array<uint32_t, 4>> view_vars(uint32_t slot);
    // Whether `slot` is declared of a one-dimensional array of integer words that is not a byte
    // array, and its word view words where the loop being translated keeps them.
    bool word_array_slot(uint32_t slot) const;
    std::optional<std::array<uint32_t, 4>> word_view_vars(uint32_t slot);
    // At the `ForInit` of loop `k`: the word views its body keeps are taken before it runs.
    void take_loop_word_views(uint32_t b, uint64_t k);
    // The position of `index` in view `w` from its left; one outside it leaves the operation
    // to the interpreter, which reports it.
    uint32_t view_position(uint32_t b, const std::array<uint32_t, 4>& w, uint32_t index);
    // The address of element `index`'s integer word in the word view of `slot`, or none.
    std::optional<uint32_t> word_address(uint32_t b, uint32_t slot, uint32_t index);
    // The bounds of a one-dimensional array local of a constrained subtype known here, which
    // every value it takes keeps: its left bound, length and direction.
    struct StaticBounds {
        int64_t left = 0;
        int64_t len = 0;
        bool asc = true;
    };
    std::map<uint32_t, std::optional<StaticBounds>> static_bounds_;
    std::optional<StaticBounds> static_bounds(uint32_t slot);
    // `view_position` for a local of static bounds: the check in constants, which the code
    // generator folds away for an index it knows to lie within them (a loop over the local's range).
    uint32_t static_position(uint32_t b, const StaticBounds& s, uint32_t index);
    std::optional<uint32_t> element(uint32_t b, uint32_t slot, uint32_t index);
    // A word field (of a field) of the record a call returns, the record written into the
    // scratch area by the call; none for anything else.
    std::optional<uint32_t> record_call_field(uint32_t b, const Lx& e);
    // The address of a word or integer-array field (`field`) of the record a call returns.
    std::optional<uint32_t> record_call_part(uint32_t b, const Lx& e, const FlatField*& field);
    // Calls of functions returning integer arrays, their results written into the scratch area:
    // the call in block b (its area and element count; `length` the count needed, UINT32_MAX
    // any); an element of the result; the result assigned to integer-array local `slot`.
    std::optional<WordArrayResult> word_array_call(uint32_t b, const Lx& e, uint32_t length);
    std::optional<uint32_t> word_call_element(uint32_t b, const lx::Index& x);
    bool word_call_assign(uint32_t b, uint32_t slot, const Lx& value);
    std::optional<uint32_t> bound(uint32_t b, uint32_t slot, uint8_t which);
    // The value of an integer expression in a new variable, or none when it is not one that
    // compiled code computes.
    std::optional<uint32_t> expr(uint32_t b, const Lx& e);
    std::optional<uint32_t> expr_by_kind(uint32_t b, const Lx& e);
    // An integer expression that does not compile, evaluated by the interpreter (`Eval`) after
    // compiled code has handed over the words of the written locals it reads.
    std::optional<uint32_t> runtime_eval(uint32_t b, const Lx& e);
    // After operation `k` translated into block `b` and the blocks from `first_new` on: false
    // when something after an `Eval` that may make an effect could still leave the operation to
    // the interpreter, which would repeat the effect; else the operation's exits look at the
    // stop request first.
    bool eval_effects_safe(uint32_t b, uint64_t k, uint32_t first_new);
    // The `ArgInt` words of the written scalar locals `reach` reads, into `entry`'s slots; false,
    // with nothing emitted, when one cannot be handed over.
    bool hand_locals(uint32_t b, const ExprReach& reach, EvalEntry& entry);
    // Signal assignment `a` (operation `k`) that calls a function and does not translate: the
    // interpreter evaluates and drives it for compiled code (`Drive` through `vexa_rt_callx`), once
    // the written locals it reads are handed over; an error fails the process at the assignment.
    bool runtime_drive(uint32_t b, uint64_t k, const op::SigAssign& a);
    // Whether block b or a block from `first` on holds an `Eval` or `Call` that may make an effect.
    bool effect_evals(uint32_t b, uint32_t first) const;
    // The blocks from `first` on that a translation of operation `k` made and gave up: emptied
    // and going on to the next operation (unreachable), the shared leave blocks kept.
    void drop_blocks(uint32_t first, uint64_t k);
    // Whether instruction `i` may follow an `Eval` that made an effect: it cannot leave.
    bool safe_after_effect(const JitInst& i) const;
    // Whether `i` is an `Eval` or `Call` that may make an effect.
    bool effect_eval(const JitInst& i) const;
    // The value of `e`, the whole scalar expression of the running statement (an assigned value, a
    // condition). Where its translation would make an effect and then could still leave (a
    // checked operator, a range check, a call that gives up after the call), or fails with a call
    // inside, the interpreter evaluates it whole instead (`Eval`, which fails the process at the
    // operation after an effect): the statement stays compiled and is never made twice.
    std::optional<uint32_t> statement_expr(uint32_t b, const Lx& e);
    std::optional<uint32_t> prog(uint32_t b, const Prog& p);
    std::optional<uint32_t> signal_read(uint32_t b, const lx::Signal& s, TypeId ty);
    std::optional<uint32_t> signal_part_read(uint32_t b, const Lx& e);
    std::optional<uint32_t> part_address(uint32_t b, const SignalPartBytes& part);
    std::optional<uint32_t> binary(uint32_t b, const lx::Binary& x);
    std::optional<uint32_t> key_compare(uint32_t b, const lx::Binary& x);
    std::optional<uint32_t> edge_call(uint32_t b, const lx::Call& c);
    std::optional<uint32_t> object_read(uint32_t b, OpKind op, DeclId decl, TypeId ty);
    std::optional<uint32_t> element_read(uint32_t b, const lx::Index& x, TypeId ty);
    bool array_slot(uint32_t slot) const;
    // Whether `slot` is declared of a two-dimensional array of scalars (value class 4).
    bool matrix_slot(uint32_t slot) const;
    // `m(i, j)` of such a local: its word, or a store of one, through the runtime.
    std::optional<uint32_t> matrix_read(uint32_t b, uint32_t slot, const lx::Index& x);
    // The words of the indexes of `x` (four or more) stored in order in the scratch area: their
    // address in a new variable.
    std::optional<uint32_t> deep_indexes(uint32_t b, const lx::Index& x);
    bool matrix_store(uint32_t b, uint32_t slot, const lx::Index& x, TypeId ty, const Lx& value);
    // `m := n` of two such variables (their values shared when of one shape), `m = n` and `m /= n`.
    bool matrix_assign(uint32_t b, uint32_t slot, const Lx& value);
    bool once_matrix_elab(uint64_t k) const;
    uint32_t once_elabs_ = 0;  // of the operations interpreted
    std::optional<uint32_t> matrix_compare(uint32_t b, const lx::Binary& x);
    bool designated_copy(uint32_t b, uint32_t slot, TypeId ty, const Lx& value);
    bool concat_assign(uint32_t b, uint32_t slot, TypeId ty, const Lx& value);
    bool constant_assign(uint32_t b, uint32_t slot, TypeId ty, const Lx& value);
    // `v := e` for a record or array local v that no other translation takes (a call's result,
    // an expression of the interpreter's): the interpreter evaluates e and assigns v in the frame
    // (`Eval` with the entry's `assigns`), the locals e reads handed over first.
    bool assign_eval(uint32_t b, uint64_t k, const op::VarAssign& a);
    // 1 or 3 when `slot` holds a variable or constant whose value the frame form keeps in the
    // frame (an array of scalars, arrays or records; a record), else 255.
    uint8_t frame_composite(uint32_t slot) const;
    // `v(i) := e` of an array local of scalar elements: the value checked against the element
    // subtype, then stored by the runtime, which leaves an index outside the range to the
    // interpreter.
    bool element_store(uint32_t b, const lx::Index& x, TypeId ty, const Lx& value);
    // Rows of an array-of-arrays local whose rows are one-dimensional arrays of scalars:
    // `r := m(i)` and `m(i) := r` between such a row and a local of the row's subtype, and
    // `m(i)(j) := x`, through the runtime.
    std::optional<uint32_t> row_matrix_slot(const Lx& e) const;
    bool row_copy(uint32_t b, uint32_t slot, const Lx& value);
    bool row_store(uint32_t b, const lx::Index& x, const Lx& value);
    bool row_element_store(uint32_t b, const lx::Index& x, TypeId ty, const Lx& value);
    // The word view of `slot` taken again here, when the loop being translated keeps one.
    void word_view_refresh(uint32_t b, uint32_t slot) {
        if (word_view_vars(slot)) refreshes_.push_back({b, insts(b).size(), slot, std::nullopt, true});
    }
    std::optional<uint32_t> predefined_call(uint32_t b, const lx::Call& c, TypeId ty);
    // An integer computed from byte arrays (bytes); nothing stays of a failed translation.
    std::optional<uint32_t> bytes_scalar(uint32_t b, const Lx& e);
    // `v := e` of a byte-array local: the bytes of `e` into the variable's own, of the same
    // length.
    bool bytes_assign(uint32_t b, uint32_t slot, const Lx& value);
    // `slot := f(...)` where f's results are open (`JitUnits::open_results`): the length is
    // checked at run time, the bytes copied out of the arena.
    bool open_bytes_assign(uint32_t b, uint32_t slot, const Lx& value);
    // A byte-array expression into block b; none, with b, the area and the sites put back.
    std::optional<ByteValue> bytes_value(uint32_t b, const Lx& e);
    // 1 when `v` is not zero, else 0.
    uint32_t truth(uint32_t b, uint32_t v);
    bool word_type(TypeId t) const;
    bool two_valued(TypeId t) const;
    std::optional<std::pair<int64_t, int64_t>> static_range(TypeId t);
    void set_slot(uint32_t b, uint32_t slot_v, uint32_t slot, uint32_t value);
    // Goes to block `to`; a backward move counts as a loop and looks at the budget and the
    // stop request first.
    void go(uint32_t b, uint64_t to_op, uint64_t from_op);
    uint32_t leave_at(uint64_t op, bool loop);

    bool op_block(uint64_t k);
    bool report_block(uint32_t b, uint64_t k);
    std::optional<std::pair<uint32_t, JitOperand>> message_bytes(uint32_t b, const Lx& m);
    std::optional<std::pair<uint32_t, JitOperand>> text_bytes(uint32_t b, const std::vector<uint8_t>& bytes);
    std::optional<std::pair<uint32_t, JitOperand>> logic_text(uint32_t b, const Lx& e);
    std::optional<DigitText> digit_function(DeclId f);
    std::optional<std::pair<uint32_t, JitOperand>> digit_text(uint32_t b, const Lx& e, DigitText d);
    bool elab_constant(uint32_t b, const op::Elab& e);
    // DEALLOCATE of an access local.
    bool deallocate_block(uint32_t b, const op::Call& c);
    // TEXTIO's WRITE of a STRING to a LINE in an access local.
    bool line_write_block(uint32_t b, const op::Call& c);
    bool write_line_block(uint32_t b, const op::Call& c);
    bool static_init(const Lx& e);
    bool fill_block(uint32_t b, uint32_t slot, const Lx& value);
    // Hands the integer images of message `m` to the runtime; false when a part is not a
    // literal or such an image.
    bool message_parts(uint32_t b, const Lx& m, uint32_t& images);
    // The key word of an array choice of `len` elements (0: any length, set then).
    std::optional<int64_t> array_key(const Lx& choice, uint64_t& len);
    void hand_over(uint32_t b, uint64_t k, bool suspend);
    // Procedure call `call` at operation k: the fast tier with the general one behind it, or in
    // the frame form the general tier alone; false when the direct form leaves at it.
    bool procedure_call(uint32_t b, uint64_t k, const op::Call& call);
    std::string callee_name(const op::Call& call) const {
        return ctx_.interp.db ? std::string(ctx_.interp.db->text(ctx_.interp.db->decls[call.proc].name)) : "?";
    }
    // Call `call` at operation k of a procedure that may wait: compiled code leaves at it.
    void waiting_call(uint32_t b, uint64_t k, const op::Call& call);
    // What an operation that is not translated becomes; false when the form refuses the unit.
    bool fall_back(uint32_t b, uint64_t k);
    // The interpreter evaluates the condition of operation k and compiled code branches on it.
    void eval_condition(uint32_t b, uint64_t k, uint64_t to);
    bool frame_form() const { return form_ == TranslateForm::Frame; }
    // The unit's written slots (`ProcessUnit::written`).
    void collect_written(ProcessUnit& u) const;
    // The words taken again after each handed-over statement (`ProcessUnit::reloads`).
    void collect_reloads(ProcessUnit& u) const;
    // Whether the slots and declarations of the unit let the frame form translate it.
    bool frame_form_accepts(const std::string& name);
    std::string describe(uint64_t k) const;
    void refuse(const std::string& name, const std::string& reason) const {
        if (jit::jit_settings().why) why_line(fmt::format("[jit] {}: {}\n", name, reason));
    }

    ExecCtx& ctx_;
    const Code& code_;
    Frame& frame_;
    TranslateForm form_;
    std::string name_;
    JitFunc f_;
    std::vector<UnitWord> words_;
    std::vector<Value> constants_;
    std::map<uint32_t, uint32_t> slots_;    // slot -> its variable
    std::map<uint32_t, uint32_t> present_;  // written slot -> its presence variable
    std::vector<EvalEntry> evals_;
    uint32_t guarded_ = 0;  // inside an operand that compiled code computes even where VHDL skips it
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> loops_;
    std::map<uint64_t, uint32_t> leave_blocks_;
    uint32_t budget_ = 0;
    // The native calls of the operation being translated: where each ended, and its work.
    struct NativeCharge {
        uint32_t block = 0, at = 0;
        JitInst last;
        uint64_t work = 0;
    };
    std::vector<NativeCharge> op_charges_;
    uint32_t interpreted_ = 0;
    uint32_t native_ = 0;  // operations compiled code performs itself, waits and jumps aside
    std::optional<uint32_t> waited_;
    // The plain wait that ends the body (`ProcessUnit::final_wait`).
    std::optional<uint32_t> final_wait_;
    bool final_wait_exit(uint64_t k) const;
    bool loops_native_ = false;
    // Per operation: handed to the interpreter on every pass (a wait is not: it leaves anyway).
    std::vector<uint8_t> handed_back_;
    std::vector<uint32_t> call_leaves_;  // operations at calls that may wait (`ProcessUnit::call_leaves`)
    std::vector<uint32_t> chain_resumes_;  // the blocks chain calls resume their callees at
    uint32_t real_block_ = 0;
    uint32_t call_block_ = 0;
    InlineState inlines_;
    uint64_t cur_op_ = 0;
    // The bodies of the for loops (first and end operation) with the arrays they keep views of.
    struct LoopBody {
        uint64_t first = 0, end = 0;
        std::vector<uint32_t> hoisted;
        std::vector<uint32_t> words;  // the integer arrays it keeps word views of
    };
    std::vector<LoopBody> loop_bodies_;
    // The innermost loop body holding operation `k`, or none.
    const LoopBody* innermost_loop(uint64_t k) const {
        const LoopBody* in = nullptr;
        for (const LoopBody& l : loop_bodies_)
            if (k >= l.first && k < l.end && (!in || l.first > in->first)) in = &l;
        return in;
    }
    std::map<uint32_t, std::array<uint32_t, 4>> views_;
    std::map<uint32_t, std::array<uint32_t, 4>> word_views_;
    std::map<uint32_t, uint32_t> signal_entries_;  // row -> its signal-table entry
    std::vector<uint32_t> signal_rows_;
    std::vector<DrivenSignal> driven_;
    // What a refused signal assignment puts back: its driven records, signal entries, scratch
    // bytes and byte sites.
    struct SignalMark {
        size_t driven = 0, rows = 0, sites = 0;
        uint32_t area = 0;
    };
    SignalMark signal_mark() const { return {driven_.size(), signal_rows_.size(), byte_sites_.size(), f_.area_size}; }
    void signal_cut_back(const SignalMark& m) {
        driven_.resize(m.driven);
        for (size_t k = m.rows; k < signal_rows_.size(); ++k) signal_entries_.erase(signal_rows_[k]);
        signal_rows_.resize(m.rows);
        byte_sites_.resize(m.sites);
        f_.area_size = m.area;
    }
    uint32_t bytes_block_ = 0;
    std::vector<ByteSite> byte_sites_;
    std::vector<uint32_t> bytes_written_;  // array locals compiled code writes
    FlatLayouts layouts_;  // of this translation: element bounds may differ between instances
    std::vector<PathEntry> paths_;
    // `target := value` through the path table; nothing stays of a failed attempt.
    bool place_store(uint32_t b, const Lx& target, const Lx& value);
    // Where an operation replaced or rewrote a byte-array local: the view words the unit keeps
    // of it take its array there (`vars`: the view compiled code took, else a new one).
    struct ViewRefresh {
        uint32_t block = 0;
        size_t at = 0;
        uint32_t slot = 0;
        std::optional<std::array<uint32_t, 4>> vars;
        bool words = false;  // the slot's word view
    };
    std::vector<ViewRefresh> refreshes_;
    void view_refresh(uint32_t b, uint32_t slot, std::optional<std::array<uint32_t, 4>> vars) {
        refreshes_.push_back({b, insts(b).size(), slot, vars});
    }
    // The refreshes of the slots whose view words the unit keeps, placed once every operation
    // is translated.
    void place_view_refreshes();
};

void Translator::place_view_refreshes() {
    // From the last, so that earlier places in a block stay where they were.
    for (auto it = refreshes_.rbegin(); it != refreshes_.rend(); ++it) {
        if (it->words) {
            const auto [ptr, left, len, asc] = word_views_.at(it->slot);
            std::vector<JitInst>& list = insts(it->block);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(it->at),
                        JitInst{inst::View{it->slot, ptr, left, asc, len, true, true}});
            continue;
        }
        auto v = views_.find(it->slot);
        if (v == views_.end()) continue;
        const auto [ptr, left, len, asc] = v->second;
        std::vector<JitInst> add;
        if (it->vars) {
            const auto [p, l, n, a] = *it->vars;
            add = {inst::Copy{ptr, p}, inst::Copy{left, l}, inst::Copy{len, n}, inst::Copy{asc, a}};
        } else {
            add = {inst::View{it->slot, ptr, left, asc, len, false}};
        }
        std::vector<JitInst>& list = insts(it->block);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(it->at), add.begin(), add.end());
    }
}

std::optional<uint32_t> Translator::slot_var(uint32_t slot, bool write, bool real) {
    if (slot >= frame_.scope->slots.size()) return std::nullopt;
    const std::optional<Value>& v = frame_.scope->slots[slot];
    if (real && v && !v->is_real()) return std::nullopt;
    if (!real && v && !v->is_int()) return std::nullopt;
    // A slot that is still empty must be declared of a scalar (or REAL) type.
    if (!v && !scalar_slot(slot, real)) return std::nullopt;
    const UnitWord::Kind kind = real ? UnitWord::Kind::RealSlot : UnitWord::Kind::Slot;
    auto it = slots_.find(slot);
    if (it == slots_.end()) {
        const uint32_t var = new_var();
        f_.saved_vars.push_back(var);
        words_.push_back({kind, slot, 0});
        it = slots_.emplace(slot, var).first;
    }
    if (write && !present_.contains(slot)) {
        uint32_t value_word = 0;
        while (!(words_[value_word].kind == kind && words_[value_word].index == slot)) ++value_word;
        const uint32_t p = new_var();
        f_.saved_vars.push_back(p);
        words_.push_back({UnitWord::Kind::Present, slot, value_word});
        present_.emplace(slot, p);
    }
    return it->second;
}

std::optional<uint32_t> Translator::loop_var(uint32_t state, UnitWord::Kind k) {
    if (state >= frame_.loop_states.size()) return std::nullopt;
    const auto key = std::make_pair(state, static_cast<uint8_t>(k));
    auto it = loops_.find(key);
    if (it == loops_.end()) {
        const uint32_t var = new_var();
        f_.saved_vars.push_back(var);
        words_.push_back({k, state, 0});
        it = loops_.emplace(key, var).first;
    }
    return it->second;
}

std::optional<std::array<uint32_t, 4>> Translator::view_vars(uint32_t slot) {
    const jit::JitSettings& s = jit::jit_settings();
    if (s.noviews || !code_.slots || slot >= code_.slots->order.size() || slot >= frame_.scope->slots.size())
        return std::nullopt;
    // A slot still empty is taken as declared; an entry finds an array there or does not run.
    const std::optional<Value>& v = frame_.scope->slots[slot];
    if (v && !v->is_array()) return std::nullopt;
    const sema::Decl& decl = real_db().decls[code_.slots->order[slot]];
    const auto* o = decl.get_if<sema::ObjectData>();
    if (!o || !is_byte_array_type(real_db(), o->type)) return std::nullopt;
    // Inside a loop only arrays its hoisting step keeps (none under VEXA_JIT_NOHOIST).
    for (const LoopBody& l : loop_bodies_) {
        if (cur_op_ < l.first || cur_op_ >= l.end) continue;
        if (s.nohoist || !std::binary_search(l.hoisted.begin(), l.hoisted.end(), slot)) return std::nullopt;
    }
    auto it = views_.find(slot);
    if (it == views_.end()) {
        std::array<uint32_t, 4> vars{};
        const UnitWord::Kind kinds[4] = {UnitWord::Kind::ViewPtr, UnitWord::Kind::ViewLeft, UnitWord::Kind::ViewLen,
                                         UnitWord::Kind::ViewAsc};
        for (int k = 0; k < 4; ++k) {
            vars[k] = new_var();
            f_.saved_vars.push_back(vars[k]);
            words_.push_back({kinds[k], slot, 0});
        }
        it = views_.emplace(slot, vars).first;
    }
    return it->second;
}

bool Translator::word_array_slot(uint32_t slot) const {
    if (!array_slot(slot)) return false;
    const sema::Db& db = *ctx_.interp.db;
    const auto* o = db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    const auto* a = db.types[sema::base_type(db, o->type)].get_if<sema::ArrayDef>();
    return a && a->indexes.size() == 1 && word_type(a->element) && !is_byte_array_type(db, o->type);
}

std::optional<std::array<uint32_t, 4>> Translator::word_view_vars(uint32_t slot) {
    const jit::JitSettings& s = jit::jit_settings();
    if (s.noviews || s.nohoist) return std::nullopt;
    // Taken at the loop's start (or an enclosing loop's that keeps it too); nothing in the body
    // shares or moves the elements.
    const LoopBody* in = innermost_loop(cur_op_);
    if (!in || !std::binary_search(in->words.begin(), in->words.end(), slot)) return std::nullopt;
    auto it = word_views_.find(slot);
    if (it == word_views_.end()) return std::nullopt;
    return it->second;
}

// A whole integer-array local: the word view its loop keeps, else one taken for the call (the
// callee reads the elements and changes nothing).
std::optional<WordArrayArg> Translator::call_word_array(const Lx& e) {
    // The result of another call, in its area.
    if (e.get_if<lx::Call>()) {
        std::optional<uint32_t> n = place_static_length(e.ty);
        std::optional<WordArrayResult> r = word_array_call(call_block_, e, n.value_or(UINT32_MAX));
        if (!r) return std::nullopt;
        const uint32_t b = call_block_;
        WordArrayArg a{new_var(), new_var(), new_var(), constant(b, r->length), r->length};
        const uint32_t flag = new_var();
        emit(b, inst::Load64{a.left, r->at});
        emit(b, inst::Bin{JitBinOp::WrapAdd, flag, r->at, constant(b, 8)});
        emit(b, inst::Load64{a.asc, flag});
        emit(b, inst::Bin{JitBinOp::WrapAdd, a.ptr, r->at, constant(b, 16)});
        return a;
    }
    const auto* l = e.get_if<lx::Local>();
    if (!l || jit::jit_settings().noviews || !word_array_slot(l->slot) || l->slot >= frame_.scope->slots.size())
        return std::nullopt;
    // Its length now, or its subtype's before it is elaborated: the callee's code reads the length
    // from the words, this one only compiles it.
    const std::optional<Value>& v = frame_.scope->slots[l->slot];
    if (v && !v->is_array()) return std::nullopt;
    WordArrayArg a;
    if (v) a.n = v->array().length();
    else a.n = place_static_length(real_db().decls[code_.slots->order[l->slot]].get_if<sema::ObjectData>()->type).value_or(0);
    if (std::optional<std::array<uint32_t, 4>> w = word_view_vars(l->slot)) {
        a.ptr = (*w)[0];
        a.left = (*w)[1];
        a.len = (*w)[2];
        a.asc = (*w)[3];
        return a;
    }
    a.ptr = new_var();
    a.left = new_var();
    a.asc = new_var();
    a.len = new_var();
    emit(call_block_, inst::View{l->slot, a.ptr, a.left, a.asc, a.len, false, true});
    return a;
}

void Translator::take_loop_word_views(uint32_t b, uint64_t k) {
    const jit::JitSettings& s = jit::jit_settings();
    if (s.noviews || s.nohoist) return;
    const LoopBody* body = nullptr;
    for (const LoopBody& l : loop_bodies_)
        if (l.first == k + 1) body = &l;
    if (!body) return;
    const LoopBody* outer = innermost_loop(k);
    for (uint32_t slot : body->words) {
        if (!word_array_slot(slot)) continue;
        if (outer && std::binary_search(outer->words.begin(), outer->words.end(), slot)) continue;
        if (!word_views_.contains(slot)) {
            std::array<uint32_t, 4> vars{};
            const UnitWord::Kind kinds[4] = {UnitWord::Kind::ViewPtr, UnitWord::Kind::ViewLeft,
                                             UnitWord::Kind::ViewLen, UnitWord::Kind::ViewAsc};
            for (int w = 0; w < 4; ++w) {
                vars[w] = new_var();
                f_.saved_vars.push_back(vars[w]);
                words_.push_back({kinds[w], slot, kWordView});
            }
            word_views_.emplace(slot, vars);
        }
        refreshes_.push_back({b, insts(b).size(), slot, std::nullopt, true});
    }
}

uint32_t Translator::view_position(uint32_t b, const std::array<uint32_t, 4>& w, uint32_t index) {
    const auto [ptr, left, len, asc] = w;
    // The position from the left: index - left ascending, left - index descending; one outside
    // the view leaves the operation to the interpreter, which reports it.
    const uint32_t up = new_var(), down = new_var(), pos = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, up, index, left});
    emit(b, inst::Bin{JitBinOp::WrapSub, down, left, index});
    emit(b, inst::Select{pos, asc, up, down});
    // Unsigned: a negative position is past any length. The subtraction wraps only for indices
    // more than 2^63 apart, which the interpreter's check refuses as well.
    const uint32_t below = new_var(), past = new_var(), bad = new_var(), zero = constant(b, 0);
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, zero});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, len});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, rt(OpKind::IndexError), {}});
    return pos;
}

std::optional<Translator::StaticBounds> Translator::static_bounds(uint32_t slot) {
    auto it = static_bounds_.find(slot);
    if (it != static_bounds_.end()) return it->second;
    std::optional<StaticBounds> r;
    const sema::Db& db = real_db();
    std::optional<TypeId> t = place_frame_local(slot);
    const auto* o = t && code_.slots ? db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>() : nullptr;
    const auto* a = t ? db.types[sema::base_type(db, *t)].get_if<sema::ArrayDef>() : nullptr;
    if (o && o->cls == sema::ObjectClass::Variable && a && a->indexes.size() == 1 &&
        type_fully_constrained(db, *t) && type_is_static(ctx_.interp.statics, db, *t)) {
        EvalResult d = default_value(ctx_, *t, frame_);
        if (d && d->is_array() && d->array().length() <= static_cast<uint64_t>(INT64_MAX))
            r = StaticBounds{d->array().left, static_cast<int64_t>(d->array().length()), d->array().dir == Dir::To};
    }
    static_bounds_.emplace(slot, r);
    return r;
}

uint32_t Translator::static_position(uint32_t b, const StaticBounds& s, uint32_t index) {
    const uint32_t pos = new_var();
    if (s.asc) emit(b, inst::Bin{JitBinOp::WrapSub, pos, index, constant(b, s.left)});
    else emit(b, inst::Bin{JitBinOp::WrapSub, pos, constant(b, s.left), index});
    const uint32_t below = new_var(), past = new_var(), bad = new_var();
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, constant(b, s.len)});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, rt(OpKind::IndexError), {}});
    return pos;
}

std::optional<uint32_t> Translator::word_address(uint32_t b, uint32_t slot, uint32_t index) {
    std::optional<std::array<uint32_t, 4>> w = word_view_vars(slot);
    if (!w) return std::nullopt;
    // Elements 8 bytes apart: the position doubled three times.
    const std::optional<StaticBounds> sb = static_bounds(slot);
    uint32_t off = sb ? static_position(b, *sb, index) : view_position(b, *w, index);
    for (int k = 0; k < 3; ++k) {
        const uint32_t twice = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, twice, off, off});
        off = twice;
    }
    const uint32_t addr = new_var();
    emit(b, inst::Bin{JitBinOp::WrapAdd, addr, (*w)[0], off});
    return addr;
}

std::optional<uint32_t> Translator::record_call_field(uint32_t b, const Lx& e) {
    if (!word_type(e.ty)) return std::nullopt;
    const FlatField* field = nullptr;
    std::optional<uint32_t> addr = record_call_part(b, e, field);
    if (!addr) return std::nullopt;
    if (field->kind != FlatKind::Int) return std::nullopt;
    const uint32_t out = new_var();
    emit(b, inst::Load64{out, *addr});
    return out;
}

std::optional<uint32_t> Translator::record_call_part(uint32_t b, const Lx& e, const FlatField*& field) {
    field = nullptr;
    std::optional<CallResultField> sel = call_result_field(ctx_, frame_, layouts_, e);
    if (!sel) return std::nullopt;
    field = sel->field;
    const lx::Call* c = sel->call;
    const std::shared_ptr<const FlatLayout>& l = sel->layout;
    const TypeId ty = sel->ty;
    const uint64_t off = sel->offset;
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    std::optional<uint32_t> room = bytes_area(static_cast<uint32_t>(l->size));
    const uint32_t p = new_var();
    if (room) emit(b, inst::Area{p, *room});
    if (!room || !place_record_call(b, *c, ty, l, p)) {
        insts(b).resize(mark);
        f_.area_size = area;
        return std::nullopt;
    }
    uint32_t addr = p;
    if (off) {
        addr = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, addr, p, constant(b, static_cast<int64_t>(off))});
    }
    return addr;
}

std::optional<WordArrayResult> Translator::word_array_call(uint32_t b, const Lx& e, uint32_t length) {
    const auto* c = e.get_if<lx::Call>();
    if (!c || jit::jit_settings().noviews || !ctx_.interp.db || !e.ty.valid()) return std::nullopt;
    const sema::Db& db = *ctx_.interp.db;
    const auto* a = db.types[sema::base_type(db, e.ty)].get_if<sema::ArrayDef>();
    if (!a || a->indexes.size() != 1 || !word_type(a->element) || is_byte_array_type(db, e.ty)) return std::nullopt;
    const uint32_t before = call_block_;
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    call_block_ = b;
    std::optional<WordArrayResult> r = translate_word_array_call(*this, *c, e.ty, length);
    if (!r || call_block_ != b) {
        insts(b).resize(mark);
        f_.area_size = area;
        r.reset();
    }
    call_block_ = before;
    return r;
}

std::optional<uint32_t> Translator::word_call_element(uint32_t b, const lx::Index& x) {
    if (x.indexes.size() != 1 || (!x.prefix->get_if<lx::Call>() && x.prefix->tag() != LxTag::Field))
        return std::nullopt;
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    uint32_t left = 0, asc = 0, elements = 0, len = 0;
    std::optional<uint32_t> i;
    if (x.prefix->tag() == LxTag::Field) {
        // An integer-array field of a record result: its bounds are the layout's.
        const FlatField* field = nullptr;
        std::optional<uint32_t> at = record_call_part(b, *x.prefix, field);
        if (at && field->kind == FlatKind::Ints && field->length <= UINT32_MAX) {
            i = expr(b, x.indexes[0]);
            elements = *at;
            left = constant(b, field->left);
            asc = constant(b, field->ascending ? 1 : 0);
            len = constant(b, static_cast<int64_t>(field->length));
        }
    } else if (std::optional<WordArrayResult> r = word_array_call(b, *x.prefix, UINT32_MAX)) {
        i = expr(b, x.indexes[0]);
        // The area: the left bound, the ascending flag, then the elements.
        left = new_var();
        asc = new_var();
        const uint32_t flag = new_var();
        elements = new_var();
        emit(b, inst::Load64{left, r->at});
        emit(b, inst::Bin{JitBinOp::WrapAdd, flag, r->at, constant(b, 8)});
        emit(b, inst::Load64{asc, flag});
        emit(b, inst::Bin{JitBinOp::WrapAdd, elements, r->at, constant(b, 16)});
        len = constant(b, r->length);
    }
    if (!i) {
        insts(b).resize(mark);
        f_.area_size = area;
        return std::nullopt;
    }
    uint32_t off = view_position(b, {elements, left, len, asc}, *i);
    for (int k = 0; k < 3; ++k) {
        const uint32_t twice = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, twice, off, off});
        off = twice;
    }
    const uint32_t addr = new_var(), out = new_var();
    emit(b, inst::Bin{JitBinOp::WrapAdd, addr, elements, off});
    emit(b, inst::Load64{out, addr});
    return out;
}

// The local keeps its bounds; its length, which the call must give, is checked before the call
// (the callee only reads what it is passed, so the words stay where they are).
bool Translator::word_call_assign(uint32_t b, uint32_t slot, const Lx& value) {
    if (!value.get_if<lx::Call>() || jit::jit_settings().noviews || !word_array_slot(slot) ||
        slot >= frame_.scope->slots.size())
        return false;
    // Its length now, or its subtype's before it is elaborated (checked before the call).
    const std::optional<Value>& v = frame_.scope->slots[slot];
    if (v && !v->is_array()) return false;
    std::optional<uint64_t> len;
    if (v) len = v->array().length();
    else if (std::optional<uint32_t> k = place_static_length(real_db().decls[code_.slots->order[slot]].get_if<sema::ObjectData>()->type))
        len = *k;
    if (!len || *len > kMaxFlatRecordSize / 8) return false;
    const auto n = static_cast<uint32_t>(*len);
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    std::array<uint32_t, 4> w{};  // address, left, length, ascending
    if (std::optional<std::array<uint32_t, 4>> kept = word_view_vars(slot)) {
        w = *kept;
    } else {
        w = {new_var(), new_var(), new_var(), new_var()};
        emit(b, inst::View{slot, w[0], w[1], w[3], w[2], false, true});
    }
    const uint32_t other = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, other, w[2], constant(b, n)});
    emit(b, inst::FailIf{other, rt(OpKind::LengthError), {}});
    std::optional<WordArrayResult> r = word_array_call(b, value, n);
    if (!r) {
        insts(b).resize(mark);
        f_.area_size = area;
        return false;
    }
    bytes_written_.push_back(slot);
    if (n > 0) {
        const uint32_t from = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, from, r->at, constant(b, 16)});
        emit(b, inst::MemMove{w[0], from, constant(b, static_cast<int64_t>(n) * 8)});
    }
    return true;
}

std::optional<uint32_t> Translator::element(uint32_t b, uint32_t slot, uint32_t index) {
    if (std::optional<uint32_t> addr = word_address(b, slot, index)) {
        const uint32_t out = new_var();
        emit(b, inst::Load64{out, *addr});
        return out;
    }
    std::optional<std::array<uint32_t, 4>> w = view_vars(slot);
    if (!w) return std::nullopt;
    const uint32_t pos = view_position(b, *w, index);
    const uint32_t out = new_var();
    emit(b, inst::Load8{out, (*w)[0], pos});
    return out;
}

std::optional<uint32_t> Translator::bound(uint32_t b, uint32_t slot, uint8_t which) {
    if (which > 4) return std::nullopt;
    std::optional<std::array<uint32_t, 4>> w = view_vars(slot);
    if (!w) return std::nullopt;
    const auto [ptr, left, len, asc] = *w;
    if (which == 4) {
        const uint32_t t = new_var();
        emit(b, inst::Copy{t, len});
        return t;
    }
    // right = left + (length - 1) ascending, left - (length - 1) descending.
    const uint32_t one = constant(b, 1), span = new_var(), up = new_var(), down = new_var(), right = new_var();
    emit(b, inst::Bin{JitBinOp::Sub, span, len, one});
    emit(b, inst::Bin{JitBinOp::Add, up, left, span});
    emit(b, inst::Bin{JitBinOp::Sub, down, left, span});
    emit(b, inst::Select{right, asc, up, down});
    const uint32_t t = new_var();
    switch (which) {
        case 0: emit(b, inst::Copy{t, left}); break;
        case 1: emit(b, inst::Copy{t, right}); break;
        case 2: emit(b, inst::Select{t, asc, right, left}); break;
        default: emit(b, inst::Select{t, asc, left, right}); break;
    }
    return t;
}

std::optional<std::pair<int64_t, int64_t>> Translator::static_range(TypeId t) {
    auto r = cached_scalar_range(ctx_, t, frame_);
    if (!r || r->fast_kind != 3) return std::nullopt;
    return std::make_pair(r->fast_a, r->fast_b);
}

std::optional<uint32_t> Translator::prog(uint32_t b, const Prog& p) {
    std::array<std::optional<uint32_t>, 16> regs{};
    for (const ProgOp& op : p.code) {
        if (const auto* c = std::get_if<prog::Const>(&op)) {
            if (c->dst >= 16) return std::nullopt;
            regs[c->dst] = constant(b, c->v);
        } else if (const auto* s = std::get_if<prog::Slot>(&op)) {
            std::optional<uint32_t> v = slot_var(s->slot, false);
            if (!v || s->dst >= 16) return std::nullopt;
            const uint32_t t = new_var();
            emit(b, inst::Copy{t, *v});
            regs[s->dst] = t;
        } else if (const auto* x = std::get_if<prog::Bin>(&op)) {
            if (x->dst >= 16 || x->a >= 16 || x->b >= 16 || !regs[x->a] || !regs[x->b]) return std::nullopt;
            const uint32_t a = *regs[x->a], bv = *regs[x->b];
            const uint32_t t = new_var();
            auto bin = [&](JitBinOp o, uint32_t dst, uint32_t l, uint32_t r) { emit(b, inst::Bin{o, dst, l, r}); };
            // Logical operators work on zero and non-zero operands.
            auto truth = [&](uint32_t v) {
                const uint32_t z = constant(b, 0);
                const uint32_t out = new_var();
                bin(JitBinOp::Ne, out, v, z);
                return out;
            };
            switch (x->op) {
                case ProgBinOp::Add: bin(JitBinOp::Add, t, a, bv); break;
                case ProgBinOp::Sub: bin(JitBinOp::Sub, t, a, bv); break;
                case ProgBinOp::Mul: bin(JitBinOp::Mul, t, a, bv); break;
                case ProgBinOp::Div: bin(JitBinOp::Div, t, a, bv); break;
                case ProgBinOp::Mod: bin(JitBinOp::Mod, t, a, bv); break;
                case ProgBinOp::Rem: bin(JitBinOp::Rem, t, a, bv); break;
                case ProgBinOp::Eq: bin(JitBinOp::Eq, t, a, bv); break;
                case ProgBinOp::Ne: bin(JitBinOp::Ne, t, a, bv); break;
                case ProgBinOp::Lt: bin(JitBinOp::Lt, t, a, bv); break;
                case ProgBinOp::Le: bin(JitBinOp::Le, t, a, bv); break;
                case ProgBinOp::Gt: bin(JitBinOp::Gt, t, a, bv); break;
                case ProgBinOp::Ge: bin(JitBinOp::Ge, t, a, bv); break;
                case ProgBinOp::And:
                case ProgBinOp::Or:
                case ProgBinOp::Nand:
                case ProgBinOp::Nor: {
                    const bool is_and = x->op == ProgBinOp::And || x->op == ProgBinOp::Nand;
                    const bool negate = x->op == ProgBinOp::Nand || x->op == ProgBinOp::Nor;
                    const uint32_t l = truth(a), r = truth(bv);
                    const uint32_t both = negate ? new_var() : t;
                    bin(is_and ? JitBinOp::And : JitBinOp::Or, both, l, r);
                    if (negate) bin(JitBinOp::Xor, t, both, constant(b, 1));
                    break;
                }
                default: return std::nullopt;
            }
            regs[x->dst] = t;
        } else if (const auto* el = std::get_if<prog::Elem>(&op)) {
            if (el->dst >= 16 || el->idx >= 16 || !regs[el->idx]) return std::nullopt;
            // Elements of byte arrays through their views, other arrays through the runtime.
            std::optional<uint32_t> v = element(b, el->slot, *regs[el->idx]);
            if (!v) {
                if (!array_slot(el->slot)) return std::nullopt;
                v = new_var();
                emit(b, inst::Rt{rt(OpKind::Get), *v, {JitOperand::imm(el->slot), JitOperand::var(*regs[el->idx])}});
            }
            regs[el->dst] = v;
        } else if (const auto* bd = std::get_if<prog::Bound>(&op)) {
            if (bd->dst >= 16 || bd->which > 4) return std::nullopt;
            std::optional<uint32_t> v = bound(b, bd->slot, bd->which);
            if (!v) {
                if (!array_slot(bd->slot)) return std::nullopt;
                static constexpr OpKind kBound[] = {OpKind::Left, OpKind::Right, OpKind::High, OpKind::Low, OpKind::Len};
                v = new_var();
                emit(b, inst::Rt{rt(kBound[bd->which]), *v, {JitOperand::imm(bd->slot)}});
            }
            regs[bd->dst] = v;
        } else {
            return std::nullopt;  // elements of aliases stay with the interpreter
        }
    }
    if (p.result >= 16) return std::nullopt;
    return regs[p.result];
}

std::optional<uint32_t> Translator::expr(uint32_t b, const Lx& e) {
    const size_t mark = insts(b).size();
    const size_t blocks = f_.blocks.size();
    if (std::optional<uint32_t> v = expr_by_kind(b, e)) return v;
    // Only when the attempt left nothing behind.
    if (insts(b).size() != mark || f_.blocks.size() != blocks) return std::nullopt;
    return runtime_eval(b, e);
}

std::optional<uint32_t> Translator::runtime_eval(uint32_t b, const Lx& e) {
    if (!frame_form() || !word_type(e.ty) || !ctx_.interp.db || cur_op_ >= code_.ops.size()) return std::nullopt;
    const CodeOp& op = code_.ops[cur_op_];
    // A call inside an operation that may wait is the frame form's own hand-over.
    if (op.tag() == CodeOpTag::Wait || op.tag() == CodeOpTag::Call) return std::nullopt;
    std::optional<uint32_t> ordinal = operation_expr_ordinal(op, e);
    if (!ordinal) return std::nullopt;
    // Nothing the evaluation does may change a local: compiled code takes none back after it.
    const ExprReach reach = expression_reach(real_db(), e, ctx_.process.region);
    if (reach.writes_locals || reach.unknown || reach.locals.size() > 16 || (reach.effect && guarded_ > 0))
        return std::nullopt;
    EvalEntry entry{static_cast<uint32_t>(cur_op_), *ordinal, reach.effect, {}, std::nullopt, false};
    if (!hand_locals(b, reach, entry)) return std::nullopt;
    // A call of a subprogram is made through `vexa_rt_callx`, which counts its tier.
    const auto* c = e.get_if<lx::Call>();
    const auto* sub = c ? real_db().decls[c->func].get_if<sema::SubprogramData>() : nullptr;
    const OpKind kind = sub && !sub->is_predefined() ? OpKind::Call : OpKind::Eval;
    const uint32_t t = new_var();
    emit(b, inst::Rt{rt(kind), t,
                     {JitOperand::imm(0), JitOperand::imm(static_cast<int64_t>(evals_.size())), JitOperand::imm(0)}});
    evals_.push_back(std::move(entry));
    return t;
}

bool Translator::hand_locals(uint32_t b, const ExprReach& reach, EvalEntry& entry) {
    std::vector<std::pair<uint32_t, uint32_t>> words;
    for (const uint32_t slot : reach.locals) {
        // Arrays and records are changed in place: the frame holds their current elements. An
        // impure function could keep them shared where compiled code goes on writing them.
        if (array_slot(slot) || frame_composite(slot) == 3) {
            if (reach.impure) return false;
            continue;
        }
        std::optional<uint32_t> v = slot_var(slot, true);
        if (!v) return false;
        words.emplace_back(*v, present_.at(slot));
        entry.slots.push_back(slot);
    }
    for (size_t i = 0; i < words.size(); ++i)
        emit(b, inst::Rt{rt(OpKind::ArgInt), std::nullopt,
                         {JitOperand::imm(static_cast<int64_t>(i)), JitOperand::var(words[i].first),
                          JitOperand::var(words[i].second)}});
    return true;
}

bool Translator::runtime_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (!frame_form() || !code_.process || !ctx_.interp.db) return false;
    // What the target's indexes, the values, delays and reject limit reach, together.
    ExprReach all;
    auto add = [&](const Lx& e) {
        ExprReach r = expression_reach(real_db(), e, ctx_.process.region);
        for (const uint32_t slot : r.locals)
            if (std::find(all.locals.begin(), all.locals.end(), slot) == all.locals.end()) all.locals.push_back(slot);
        all.effect = all.effect || r.effect;
        all.impure = all.impure || r.impure;
        all.writes_locals = all.writes_locals || r.writes_locals;
        all.unknown = all.unknown || r.unknown;
    };
    add(a.target);
    if (a.reject) add(*a.reject);
    for (const auto& [value, after] : a.waveform) {
        if (value) add(*value);
        if (after) add(*after);
    }
    // Only assignments that call: the rest are the signal translation's or handed over.
    if (!all.effect || all.writes_locals || all.unknown || all.locals.size() > 16) return false;
    EvalEntry entry{static_cast<uint32_t>(k), 0, true, {}, std::nullopt, false};
    const size_t mark = insts(b).size();
    if (!hand_locals(b, all, entry)) {
        insts(b).resize(mark);
        return false;
    }
    emit(b, inst::Rt{rt(OpKind::Drive), std::nullopt,
                     {JitOperand::imm(0), JitOperand::imm(static_cast<int64_t>(evals_.size())), JitOperand::imm(0)}});
    evals_.push_back(std::move(entry));
    return true;
}

bool Translator::effect_evals(uint32_t b, uint32_t first) const {
    auto any = [&](uint32_t x) {
        const std::vector<JitInst>& list = f_.blocks[x].insts;
        return std::any_of(list.begin(), list.end(), [&](const JitInst& i) { return effect_eval(i); });
    };
    if (any(b)) return true;
    for (uint32_t x = first; x < f_.blocks.size(); ++x)
        if (any(x)) return true;
    return false;
}

void Translator::drop_blocks(uint32_t first, uint64_t k) {
    std::vector<uint32_t> shared;
    for (const auto& [key, x] : leave_blocks_) shared.push_back(x);
    for (uint32_t x = first; x < f_.blocks.size(); ++x) {
        if (std::find(shared.begin(), shared.end(), x) != shared.end()) continue;
        f_.blocks[x].insts.clear();
        f_.blocks[x].term = term::Jump{static_cast<uint32_t>(k + 1)};
    }
}

bool Translator::effect_eval(const JitInst& i) const {
    const auto* r = std::get_if<inst::Rt>(&i);
    return r && (r->op == rt(OpKind::Eval) || r->op == rt(OpKind::Call) || r->op == rt(OpKind::Drive)) &&
           static_cast<uint64_t>(r->args[1].v) < evals_.size() && evals_[static_cast<size_t>(r->args[1].v)].effect;
}

bool Translator::safe_after_effect(const JitInst& i) const {
    if (std::holds_alternative<inst::Pos>(i) || std::holds_alternative<inst::Const>(i) ||
        std::holds_alternative<inst::Copy>(i) || std::holds_alternative<inst::Select>(i) ||
        std::holds_alternative<inst::Stopping>(i))
        return true;
    if (const auto* x = std::get_if<inst::Bin>(&i)) {
        switch (x->op) {
            case JitBinOp::Add: case JitBinOp::Sub: case JitBinOp::Mul: case JitBinOp::Div:
            case JitBinOp::Rem: case JitBinOp::Mod: case JitBinOp::Neg: case JitBinOp::Abs:
                return false;
            default:
                return true;
        }
    }
    // Later evaluations fail where they are once an effect is made.
    const auto* r = std::get_if<inst::Rt>(&i);
    return r && (r->op == rt(OpKind::Eval) || r->op == rt(OpKind::Call) || r->op == rt(OpKind::Drive) ||
                 r->op == rt(OpKind::ArgInt));
}

std::optional<uint32_t> Translator::statement_expr(uint32_t b, const Lx& e) {
    const size_t mark = insts(b).size(), evals = evals_.size(), blocks = f_.blocks.size();
    std::optional<uint32_t> v = expr(b, e);
    // Blocks made on the way cannot be taken back.
    if (!frame_form() || f_.blocks.size() != blocks || !ctx_.interp.db) return v;
    const std::vector<JitInst>& list = insts(b);
    if (v) {
        size_t i = mark;
        while (i < list.size() && !effect_eval(list[i])) ++i;
        if (i == list.size()) return v;
        while (++i < list.size() && safe_after_effect(list[i])) {
        }
        if (i == list.size()) return v;
    } else if (!expression_reach(real_db(), e, ctx_.process.region).effect) {
        return v;
    }
    insts(b).resize(mark);
    evals_.resize(evals);
    return runtime_eval(b, e);
}

bool Translator::eval_effects_safe(uint32_t b, uint64_t k, uint32_t first_new) {
    const auto n = static_cast<uint32_t>(code_.ops.size());
    std::vector<uint32_t> blocks{b};
    for (uint32_t x = first_new; x < f_.blocks.size(); ++x) blocks.push_back(x);
    // Where the first such Eval is: what runs after it is checked.
    std::optional<std::pair<uint32_t, size_t>> at;
    for (const uint32_t x : blocks) {
        const std::vector<JitInst>& list = insts(x);
        for (size_t i = 0; i < list.size() && !at; ++i)
            if (effect_eval(list[i])) at = std::make_pair(x, i);
        if (at) break;
    }
    if (!at) return true;
    auto leave_block = [&](uint32_t x) {
        const std::vector<JitInst>& list = insts(x);
        const auto* p = list.size() == 1 ? std::get_if<inst::Pos>(&list[0]) : nullptr;
        return p && std::holds_alternative<term::GiveUp>(f_.blocks[x].term) && (p->v & ~kLoopLeaveBit) != k + 1;
    };
    std::vector<uint32_t> checked;
    for (const uint32_t x : blocks) {
        if (x == b && at->first != b) continue;
        if (leave_block(x)) continue;
        const std::vector<JitInst>& list = insts(x);
        const size_t from = x == at->first ? at->second + 1 : 0;
        for (size_t i = from; i < list.size(); ++i)
            if (!safe_after_effect(list[i])) return false;
        checked.push_back(x);
    }
    auto target_ok = [&](uint32_t t) {
        return t < n || t >= first_new || leave_block(t);
    };
    for (const uint32_t x : checked) {
        const JitTerm& term = f_.blocks[x].term;
        if (const auto* j = std::get_if<term::Jump>(&term)) {
            if (!target_ok(j->to)) return false;
        } else if (const auto* br = std::get_if<term::Branch>(&term)) {
            if (!target_ok(br->then) || !target_ok(br->other)) return false;
        } else {
            return false;
        }
    }
    // A report or a stop inside the evaluation ends compiled code at the next operation.
    auto stop_check = [&](uint32_t t) {
        if (t >= n) return t;
        const uint32_t s = new_block();
        const uint32_t stop = new_var();
        emit(s, inst::Stopping{stop});
        f_.blocks[s].term = term::Branch{stop, leave_at(t, false), t};
        return s;
    };
    for (const uint32_t x : checked) {
        // `stop_check` adds blocks, which may move this one: its targets are read first and its
        // term looked up again after.
        if (const auto* j = std::get_if<term::Jump>(&f_.blocks[x].term)) {
            const uint32_t old_to = j->to;
            const uint32_t to = stop_check(old_to);
            std::get<term::Jump>(f_.blocks[x].term).to = to;
        } else if (const auto* br = std::get_if<term::Branch>(&f_.blocks[x].term)) {
            const uint32_t old_other = br->other;
            const uint32_t then = stop_check(br->then);
            const uint32_t other = stop_check(old_other);
            auto& again = std::get<term::Branch>(f_.blocks[x].term);
            again.then = then;
            again.other = other;
        }
    }
    return true;
}

std::optional<uint32_t> Translator::expr_by_kind(uint32_t b, const Lx& e) {
    if (const auto* c = e.get_if<lx::Const>()) {
        if (!c->value.is_int()) return std::nullopt;
        return constant(b, c->value.int_value());
    }
    // Static subexpressions become constants (static_eval).
    if (std::optional<Value> v = static_scalar_value(ctx_, e, frame_); v && v->is_int())
        return constant(b, v->int_value());
    // REAL operands: relations and conversions to integers (translate_real).
    real_block_ = b;
    if (const RealOperand r = translate_real_operand_expr(*this, e); r.cls != 255)
        return r.cls == 0 ? std::optional<uint32_t>(r.var) : std::nullopt;
    if (const auto* l = e.get_if<lx::Local>()) {
        std::optional<uint32_t> v = slot_var(l->slot, false);
        if (!v) return std::nullopt;
        const uint32_t t = new_var();
        emit(b, inst::Copy{t, *v});
        return t;
    }
    if (const auto* p = e.get_if<lx::ProgNode>()) {
        // Rows of the running process are read as the names they replace.
        const bool reads_row =
            std::any_of(p->prog.code.begin(), p->prog.code.end(),
                        [](const ProgOp& op) { return std::holds_alternative<prog::Row>(op); });
        return reads_row ? expr(b, *p->replaced) : prog(b, p->prog);
    }
    if (const auto* s = e.get_if<lx::Signal>()) return signal_read(b, *s, e.ty);
    if (const auto* n = e.get_if<lx::Name>()) {
        // A generate parameter of code that processes share: the running process's value, a
        // word of its signal table.
        if (word_type(e.ty) && n->row < ctx_.process.signal_rows.size() && ctx_.process.signal_rows[n->row].is_int()) {
            const uint32_t t = new_var();
            emit(b, inst::SigLoad64{t, sig_entry(n->row), 0});
            return t;
        }
        return object_read(b, OpKind::EnvGetInt, n->decl, e.ty);
    }
    if (const auto* g = e.get_if<lx::Global>()) return object_read(b, OpKind::GlobalGetInt, g->decl, e.ty);
    if (nested_part(e))
        if (std::optional<uint32_t> v = signal_part_read(b, e)) return v;
    if (const auto* x = e.get_if<lx::Index>()) {
        const size_t mark = insts(b).size();
        // An element of a signal, at a position fixed or computed at run time: read in place.
        if (x->prefix->tag() == LxTag::Signal && x->indexes.size() == 1) {
            if (std::optional<uint32_t> v = signal_part_read(b, e)) return v;
            insts(b).resize(mark);
        }
        if (std::optional<uint32_t> v = element_read(b, *x, e.ty)) return v;
        insts(b).resize(mark);
        if (std::optional<uint32_t> v = word_call_element(b, *x)) return v;
        return translate_place_read(*this, b, e);
    }
    if (e.tag() == LxTag::Field)
        if (std::optional<uint32_t> v = record_call_field(b, e)) return v;
    if (e.tag() == LxTag::Field || e.tag() == LxTag::Deref) return translate_place_read(*this, b, e);
    if (const auto* cv = e.get_if<lx::Convert>()) {
        // An integer conversion: the value, checked against the target subtype; a value out
        // of range leaves to the interpreter, which reports it.
        const sema::Db* db = ctx_.interp.db;
        auto integer = [&](TypeId t) {
            if (!db || !t.valid()) return false;
            const sema::TypeKind k = sema::base_kind(*db, t);
            return k == sema::TypeKind::Integer || k == sema::TypeKind::UniversalInteger;
        };
        // Integer types convert to each other; any other scalar only to its own base type.
        const bool same = db && word_type(e.ty) && word_type(cv->operand->ty) &&
                          sema::base_type(*db, e.ty) == sema::base_type(*db, cv->operand->ty);
        if (!same && (!integer(e.ty) || !integer(cv->operand->ty))) return std::nullopt;
        std::optional<std::pair<int64_t, int64_t>> range = static_range(e.ty);
        std::optional<uint32_t> v = range ? expr(b, *cv->operand) : std::nullopt;
        if (!v) return std::nullopt;
        emit(b, inst::Check{*v, range->first, range->second, e.ty.value, true});
        return v;
    }
    if (const auto* at = e.get_if<lx::Attr>()) {
        // T'pos(x) is x's position; T'val(x) the value of that position, in T's range.
        if ((at->attr == AttrKind::Pos || at->attr == AttrKind::Val) && at->arg && word_type(at->arg->ty) &&
            word_type(e.ty) && std::holds_alternative<lx::TypePrefix>(at->prefix)) {
            std::optional<std::pair<int64_t, int64_t>> range;
            if (at->attr == AttrKind::Val && !(range = static_range(e.ty))) return std::nullopt;
            std::optional<uint32_t> v = expr(b, *at->arg);
            if (v && range) emit(b, inst::Check{*v, range->first, range->second, e.ty.value, true});
            return v;
        }
        // The bounds and length of an array variable; the length of what an access variable
        // designates.
        const auto* prefix = std::get_if<platform::Box<Lx>>(&at->prefix);
        const auto* local = prefix && *prefix ? (*prefix)->get_if<lx::Local>() : nullptr;
        const Lx* designated = prefix && *prefix ? &**prefix : nullptr;
        if (designated && designated->tag() == LxTag::Deref) designated = &*designated->get_if<lx::Deref>()->operand;
        if (designated && designated->tag() == LxTag::Local && at->attr == AttrKind::Length && !at->arg &&
            !array_slot(designated->get_if<lx::Local>()->slot))
            return translate_designated_length(*this, b, *designated);
        if (!local || at->arg || !array_slot(local->slot) || !word_type(e.ty)) return std::nullopt;
        OpKind op{};
        switch (at->attr) {
            case AttrKind::Left: op = OpKind::Left; break;
            case AttrKind::Right: op = OpKind::Right; break;
            case AttrKind::High: op = OpKind::High; break;
            case AttrKind::Low: op = OpKind::Low; break;
            case AttrKind::Length: op = OpKind::Len; break;
            default: return std::nullopt;
        }
        const uint32_t t = new_var();
        emit(b, inst::Rt{rt(op), t, {JitOperand::imm(local->slot)}});
        return t;
    }
    if (const auto* x = e.get_if<lx::Binary>()) {
        const size_t mark = insts(b).size();
        if (std::optional<uint32_t> v = binary(b, *x)) return v;
        insts(b).resize(mark);
        if (std::optional<uint32_t> v = translate_null_compare(*this, b, *x)) return v;
        insts(b).resize(mark);
        return bytes_scalar(b, e);
    }
    if (const auto* x = e.get_if<lx::ShortCircuit>()) {
        // Both operands are computed: one that fails leaves the whole operation to the
        // interpreter, which skips the second operand as the operator says.
        if (x->op != PredefOp::And && x->op != PredefOp::Or && x->op != PredefOp::Nand && x->op != PredefOp::Nor)
            return std::nullopt;
        // A call on the right may report or fail where the left decides: the interpreter skips it.
        if (calls_subprogram(real_db(), *x->b)) return std::nullopt;
        std::optional<uint32_t> l = expr(b, *x->a);
        // The second operand runs whatever the first gives: it may not make an effect.
        ++guarded_;
        std::optional<uint32_t> r = l ? expr(b, *x->b) : std::nullopt;
        --guarded_;
        if (!r) return std::nullopt;
        const bool is_and = x->op == PredefOp::And || x->op == PredefOp::Nand;
        const uint32_t t = new_var();
        emit(b, inst::Bin{is_and ? JitBinOp::And : JitBinOp::Or, t, truth(b, *l), truth(b, *r)});
        if (x->op == PredefOp::And || x->op == PredefOp::Or) return t;
        const uint32_t n = new_var();
        emit(b, inst::Bin{JitBinOp::Xor, n, t, constant(b, 1)});
        return n;
    }
    if (const auto* c = e.get_if<lx::Call>()) {
        const size_t mark = insts(b).size();
        if (std::optional<uint32_t> v = predefined_call(b, *c, e.ty)) return v;
        insts(b).resize(mark);
        return bytes_scalar(b, e);
    }
    return std::nullopt;
}

std::optional<uint32_t> Translator::bytes_local_length(uint32_t slot) {
    if (!array_slot(slot) || slot >= frame_.scope->slots.size()) return std::nullopt;
    const sema::Db& db = real_db();
    const auto* o = db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    if (!o || !is_byte_value_type(db, o->type)) return std::nullopt;
    const std::optional<Value>& v = frame_.scope->slots[slot];
    if (v) {
        if (!v->is_array() || v->array().length() > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(v->array().length());
    }
    // Not elaborated yet: the length its static subtype gives.
    if (!type_is_static(ctx_.interp.statics, db, o->type)) return std::nullopt;
    const std::optional<uint64_t> n = static_array_length(ctx_, o->type, frame_);
    if (!n || *n > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*n);
}

std::optional<uint32_t> Translator::bytes_scalar(uint32_t b, const Lx& e) {
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    const size_t sites = byte_sites_.size();
    bytes_block_ = b;
    std::optional<uint32_t> v = translate_bytes_scalar(*this, e);
    if (!v) {
        insts(b).resize(mark);
        f_.area_size = area;
        byte_sites_.resize(sites);
    }
    return v;
}

std::optional<ByteValue> Translator::bytes_value(uint32_t b, const Lx& e) {
    if (!is_byte_value_type(real_db(), e.ty)) return std::nullopt;
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    const size_t sites = byte_sites_.size();
    bytes_block_ = b;
    std::optional<ByteValue> v = translate_bytes_value(*this, e);
    if (!v) {
        insts(b).resize(mark);
        f_.area_size = area;
        byte_sites_.resize(sites);
    }
    return v;
}

// A whole std_ulogic vector signal of the process: compiled code reads its bytes through its
// entry in the process's signal table.
std::optional<SignalBytes> Translator::bytes_signal(const Lx& e) {
    if (e.tag() != LxTag::Signal) {
        // A std_ulogic vector below a field of a record signal: its bytes in the whole value.
        std::optional<SignalPartBytes> part = signal_static_part(ctx_, frame_, e);
        if (!part || part->bytes > kByteScratchLimit || (!part->logic && part->bytes / 8 > kWordVectorMax))
            return std::nullopt;
        const uint32_t b = bytes_block_;
        const std::optional<uint32_t> address = part_address(b, *part);
        if (!address) return std::nullopt;
        const uint32_t at = *address;
        if (part->logic) return SignalBytes{ByteValue{at, part->bytes}, 0, false, false};
        // A vector in a signal of words: each element's word narrowed to its byte.
        const uint32_t n = part->bytes / 8;
        std::optional<uint32_t> off = bytes_area(n);
        if (!off) return std::nullopt;
        const uint32_t out = new_var();
        emit(b, inst::Area{out, *off});
        emit(b, inst::Rt{rt(OpKind::Copy8), std::nullopt,
                         {JitOperand::var(out), JitOperand::var(at), JitOperand::imm(n),
                          JitOperand::imm(static_cast<int64_t>(kCopyNarrow))}});
        return SignalBytes{ByteValue{out, n}, 0, false, false};
    }
    const auto* s = e.get_if<lx::Signal>();
    if (!s || s->row == lx::kNoRow || s->row >= ctx_.process.signal_rows.size() ||
        !ctx_.process.signal_rows[s->row].is_signal())
        return std::nullopt;
    const SignalRef& r = ctx_.process.signal_rows[s->row].signal();
    if (r.parts || kernel::idx(r.id) >= ctx_.kernel.signal_ids) return std::nullopt;
    // A port over part of its actual: its window of the actual's bytes, read whole.
    if (r.view) {
        std::optional<uint64_t> n = window_read_length(ctx_, s->row);
        if (!n || *n > kByteScratchLimit) return std::nullopt;
        const uint32_t p = new_var();
        emit(bytes_block_, inst::SigAddr{p, sig_entry(s->row), static_cast<uint32_t>(*n)});
        // Sliced at the port's own bounds when every process sharing the code has the same.
        const bool sliceable = r.view->shape.is_array() && fixed_layout(ctx_, e);
        return SignalBytes{ByteValue{p, static_cast<uint32_t>(*n)}, r.left, r.dir == Dir::To, sliceable};
    }
    const kernel::KernelSignal& ks = ctx_.kernel.signals[kernel::idx(r.id)];
    const uint64_t count = r.shape && r.shape->is_array() ? r.shape->array().length() : 0;
    if (ks.repr.kind == kernel::ReprKind::Bytes && count > 0 && count <= kWordVectorMax && ks.size() == 8 * count &&
        is_byte_value_type(real_db(), e.ty)) {
        // A vector stored as a word per element (bit_vector): each word narrowed to its byte.
        const uint32_t n = static_cast<uint32_t>(count);
        std::optional<uint32_t> off = bytes_area(n);
        if (!off) return std::nullopt;
        const uint32_t p = new_var(), out = new_var();
        emit(bytes_block_, inst::SigAddr{p, sig_entry(s->row), 8 * n});
        emit(bytes_block_, inst::Area{out, *off});
        emit(bytes_block_, inst::Rt{rt(OpKind::Copy8), std::nullopt,
                                    {JitOperand::var(out), JitOperand::var(p), JitOperand::imm(n),
                                     JitOperand::imm(static_cast<int64_t>(kCopyNarrow))}});
        return SignalBytes{ByteValue{out, n}, r.left, r.dir == Dir::To, true};
    }
    if (ks.repr.kind != kernel::ReprKind::Logic || ks.repr.count == 0 || ks.repr.count > kByteScratchLimit)
        return std::nullopt;
    const uint32_t n = static_cast<uint32_t>(ks.repr.count);
    const uint32_t p = new_var();
    emit(bytes_block_, inst::SigAddr{p, sig_entry(s->row), n});
    return SignalBytes{ByteValue{p, n}, r.left, r.dir == Dir::To, true};
}

// An array signal of std_ulogic vectors of one length: compiled code reads its elements in place
// through its entry in the process's signal table.
std::optional<SignalElements> Translator::bytes_signal_elements(const Lx& e) {
    const auto* s = e.get_if<lx::Signal>();
    if (!s || s->row == lx::kNoRow) return std::nullopt;
    const std::optional<std::pair<uint32_t, uint32_t>> shape = signal_element_shape(ctx_, s->row);
    if (!shape) return std::nullopt;
    const SignalRef& r = ctx_.process.signal_rows[s->row].signal();
    const uint32_t p = new_var();
    emit(bytes_block_, inst::SigAddr{p, sig_entry(s->row), shape->first * shape->second});
    return SignalElements{p, shape->first, shape->second, r.left, r.dir == Dir::To};
}

// A byte-array variable of the process, or a slice of one at static bounds, given to an out or
// inout formal: its bytes copied into the scratch area for the callee, and written back into
// the variable, unshared, after it.
std::optional<ProcCallHost::ByteCopy> Translator::proc_bytes_copy(uint32_t b, const ParamCheck& check,
                                                                  const Lx& actual, bool out) {
    const auto* sl = actual.get_if<lx::Slice>();
    const auto* local = (sl ? *sl->prefix : actual).get_if<lx::Local>();
    if (!local || !bytes_local_length(local->slot) || (sl && !slice_first(*sl))) return std::nullopt;
    std::optional<uint32_t> n = sl ? std::nullopt : bytes_local_length(local->slot);
    if (sl) {
        const auto& r = std::get<lx::Explicit>(sl->range->kind);
        const int64_t first = *slice_first(*sl);
        std::optional<int64_t> last = bytes_static_int(r.right);
        const __int128 count = !last ? -1 : r.dir == Dir::To ? __int128(*last) - first + 1 : __int128(first) - *last + 1;
        if (count < 0 || count > UINT32_MAX) return std::nullopt;
        n = static_cast<uint32_t>(count);
    }
    call_block_ = b;
    std::optional<ByteArgWords> w = byte_argument_words(*this, check, actual);
    std::optional<uint32_t> off = w && w->n == *n ? bytes_area(std::max<uint32_t>(*n, 1)) : std::nullopt;
    if (!off) return std::nullopt;
    ByteCopy c{*w, w->ptr};
    if (*n == 0) return c;
    c.words.ptr = new_var();
    emit(b, inst::Area{c.words.ptr, *off});
    if (out && std::holds_alternative<check::Array>(check)) {
        // An out formal of a constrained subtype starts at its default.
        auto element = cached_scalar_range(ctx_, ctx_.interp.run_types[actual.ty].element, frame_);
        if (!element || element->fast_kind != 3 || element->dir > 1) return std::nullopt;
        emit(b, inst::MemFill{c.words.ptr, constant(b, *n), constant(b, element->left)});
    } else {
        emit(b, inst::MemMove{c.words.ptr, w->ptr, constant(b, *n)});
    }
    return c;
}

void Translator::proc_bytes_back(uint32_t b, const Lx& actual, const ByteCopy& c) {
    const auto* sl = actual.get_if<lx::Slice>();
    const uint32_t slot = (sl ? *sl->prefix : actual).get_if<lx::Local>()->slot;
    const uint32_t n = c.words.n;
    if (n == 0) return;
    std::array<uint32_t, 4> w{};
    for (uint32_t& x : w) x = new_var();
    const auto [ptr, left, len, asc] = w;
    emit(b, inst::View{slot, ptr, left, asc, len, true});
    uint32_t to = ptr;
    if (sl) {
        // The slice was checked against the variable's bounds where the copy was taken.
        const uint32_t f = constant(b, *slice_first(*sl)), up = new_var(), down = new_var(), pos = new_var();
        emit(b, inst::Bin{JitBinOp::WrapSub, up, f, left});
        emit(b, inst::Bin{JitBinOp::WrapSub, down, left, f});
        emit(b, inst::Select{pos, asc, up, down});
        to = new_var();
        emit(b, inst::Bin{JitBinOp::Add, to, ptr, pos});
    } else {
        const uint32_t other = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, other, len, constant(b, n)});
        emit(b, inst::FailIf{other, rt(OpKind::LengthError), {}});
    }
    emit(b, inst::MemMove{to, c.words.ptr, constant(b, n)});
    view_refresh(b, slot, w);
    bytes_written_.push_back(slot);
}

// A record variable of the process, or a field or element of one, given to an out or inout
// formal: its image (or the formal's initial value) in the scratch area for the callee, stored
// back through the path table after it.
std::optional<ProcCallHost::RecordCopy> Translator::proc_record_copy(uint32_t b, const Lx& actual, TypeId t,
                                                                    const Value* initial) {
    std::shared_ptr<const FlatLayout> l = record_layout(ctx_, frame_, layouts_, t);
    std::shared_ptr<const FlatLayout> own = record_layout(ctx_, frame_, layouts_, actual.ty);
    if (!l || !own || !same_layout(l.get(), own.get()) || l->size == 0 || l->size > kMaxFlatRecordSize)
        return std::nullopt;
    auto path = place_access_path(*this, b, actual, 3, true, l);
    if (!path) return std::nullopt;
    RecordCopy c{0, l, path->first, std::move(path->second)};
    if (initial) {
        std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(l->size));
        if (!off) return std::nullopt;
        c.ptr = new_var();
        emit(b, inst::Area{c.ptr, *off});
        if (!store_record_image(*this, b, c.ptr, *l, *initial)) return std::nullopt;
        return c;
    }
    std::optional<uint32_t> at = translate_record_expr(*this, b, actual, *l);
    if (!at) return std::nullopt;
    c.ptr = *at;
    return c;
}

void Translator::proc_record_back(uint32_t b, const Lx&, const RecordCopy& c) {
    std::array<JitOperand, 6> args{JitOperand::imm(c.place), JitOperand::imm(0), JitOperand::var(c.ptr)};
    for (size_t k = 0; k < c.indexes.size(); ++k) args[3 + k] = JitOperand::var(c.indexes[k]);
    emit(b, inst::Rt{rt(OpKind::PathSetRec), std::nullopt, args});
}

bool Translator::open_bytes_assign(uint32_t b, uint32_t slot, const Lx& value) {
    if (!value.get_if<lx::Call>() && !value.get_if<lx::Concat>()) return false;
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    const size_t sites = byte_sites_.size();
    bytes_block_ = call_block_ = b;
    std::optional<OpenBytes> v = translate_open_bytes(*this, value);
    if (!v || call_block_ != b) {
        insts(b).resize(mark);
        f_.area_size = area;
        byte_sites_.resize(sites);
        return false;
    }
    // Another length than the variable's is the interpreter's length error.
    std::array<uint32_t, 4> w{};
    for (uint32_t& x : w) x = new_var();
    const auto [ptr, left, len, asc] = w;
    emit(b, inst::View{slot, ptr, left, asc, len, true});
    const uint32_t other = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, other, len, v->len});
    emit(b, inst::FailIf{other, rt(OpKind::LengthError), {}});
    emit(b, inst::MemMove{ptr, v->ptr, len});
    emit(b, inst::Release{v->mark});
    view_refresh(b, slot, w);
    bytes_written_.push_back(slot);
    return true;
}

bool Translator::bytes_assign(uint32_t b, uint32_t slot, const Lx& value) {
    const sema::Db& db = real_db();
    std::optional<uint32_t> target_len = bytes_local_length(slot);
    if (!target_len || !is_byte_value_type(db, value.ty)) return false;
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    const size_t sites = byte_sites_.size();
    bytes_block_ = b;
    std::optional<ByteValue> v = translate_bytes_value(*this, value);
    if (!v || v->len != *target_len) {
        // Another length is the interpreter's length error.
        insts(b).resize(mark);
        f_.area_size = area;
        byte_sites_.resize(sites);
        return open_bytes_assign(b, slot, value);
    }
    // The variable's own bytes, unshared, are written in place; its view words (when the unit
    // keeps them) take the address it has now.
    std::array<uint32_t, 4> w{};
    for (uint32_t& x : w) x = new_var();
    const auto [ptr, left, len, asc] = w;
    emit(b, inst::View{slot, ptr, left, asc, len, true});
    const uint32_t other = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, other, len, constant(b, v->len)});
    emit(b, inst::FailIf{other, rt(OpKind::LengthError), {}});
    if (v->len > 0) emit(b, inst::MemMove{ptr, v->ptr, constant(b, v->len)});
    view_refresh(b, slot, w);
    bytes_written_.push_back(slot);
    return true;
}

uint32_t Translator::truth(uint32_t b, uint32_t v) {
    const uint32_t out = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, out, v, constant(b, 0)});
    return out;
}

// Whether values of `t` are integer words in compiled code: integers, enumerations, physical.
bool Translator::word_type(TypeId t) const {
    return t.valid() && ctx_.interp.db && frame_value_class(*ctx_.interp.db, t) == 0;
}

// A boolean or a bit: the predefined logical operators apply to the scalar.
bool Translator::two_valued(TypeId t) const {
    if (!word_type(t)) return false;
    const sema::Db& db = *ctx_.interp.db;
    const auto* en = db.types[sema::base_type(db, t)].get_if<sema::EnumerationDef>();
    return en && en->literals.size() == 2;
}

std::optional<uint32_t> Translator::signal_read(uint32_t b, const lx::Signal& s, TypeId ty) {
    // Code that instances share names the signal by its row; the runtime reads the row's
    // signal of the running process.
    if (s.row == lx::kNoRow || !word_type(ty)) return std::nullopt;
    const uint32_t t = new_var();
    // A whole std_ulogic or integer-word signal: compiled code reads its entry in the process's
    // signal table.
    if (s.row < ctx_.process.signal_rows.size() && ctx_.process.signal_rows[s.row].is_signal() &&
        ctx_.process.signal_layouts && !ctx_.process.signal_layouts->empty()) {
        const SignalRef& r = ctx_.process.signal_rows[s.row].signal();
        if (!r.view && !r.parts && kernel::idx(r.id) < ctx_.kernel.signal_ids) {
            const kernel::KernelSignal& ks = ctx_.kernel.signals[kernel::idx(r.id)];
            if (ks.repr.kind == kernel::ReprKind::Logic && ks.repr.count == 1) {
                emit(b, inst::SigLoad8{t, sig_entry(s.row), 0});
                return t;
            }
            if (ks.repr.kind == kernel::ReprKind::Int && ks.size() == 8) {
                emit(b, inst::SigLoad64{t, sig_entry(s.row), 0});
                return t;
            }
        }
    }
    emit(b, inst::Rt{rt(OpKind::SigConst), t, {JitOperand::imm(s.row)}});
    return t;
}

std::optional<int64_t> Translator::bytes_instance_int(const Lx& e) {
    if (!word_type(e.ty)) return std::nullopt;
    return instance_int_value(ctx_, e, frame_);
}

std::optional<uint32_t> Translator::real_signal(const Lx& e) {
    // A whole REAL signal of the process: its word (the double's bits) in the signal table.
    const auto* s = e.get_if<lx::Signal>();
    if (!s || s->row == lx::kNoRow || s->row >= ctx_.process.signal_rows.size() ||
        !ctx_.process.signal_rows[s->row].is_signal() || !ctx_.process.signal_layouts ||
        ctx_.process.signal_layouts->empty())
        return std::nullopt;
    const SignalRef& r = ctx_.process.signal_rows[s->row].signal();
    if (r.view || r.parts || kernel::idx(r.id) >= ctx_.kernel.signal_ids) return std::nullopt;
    const kernel::KernelSignal& ks = ctx_.kernel.signals[kernel::idx(r.id)];
    if (ks.repr.kind != kernel::ReprKind::Int || ks.size() != 8) return std::nullopt;
    const uint32_t t = new_var();
    emit(real_block_, inst::SigLoad64{t, sig_entry(s->row), 0});
    return t;
}

// A scalar below a field of a record signal of the process: its byte or word read in place.
std::optional<uint32_t> Translator::signal_part_read(uint32_t b, const Lx& e) {
    if (!word_type(e.ty)) return std::nullopt;
    std::optional<SignalPartBytes> part = signal_static_part(ctx_, frame_, e);
    if (!part || part->bytes != (part->logic ? 1u : 8u)) return std::nullopt;
    const uint32_t t = new_var();
    if (part->run_count) {
        const std::optional<uint32_t> at = part_address(b, *part);
        if (!at) return std::nullopt;
        if (part->logic)
            emit(b, inst::Load8{t, *at, constant(b, 0)});
        else
            emit(b, inst::Load64{t, *at});
        return t;
    }
    if (part->logic)
        emit(b, inst::SigLoad8{t, sig_entry(part->row), part->first});
    else
        emit(b, inst::SigLoad64{t, sig_entry(part->row), part->first});
    return t;
}

// The address of a signal part's first byte: the signal's bytes through its entry, past the
// elements at positions computed at run time (one outside leaves to the interpreter).
std::optional<uint32_t> Translator::part_address(uint32_t b, const SignalPartBytes& part) {
    uint32_t at = new_var();
    emit(b, inst::SigAddr{at, sig_entry(part.row), part.size});
    const bool slices = std::any_of(part.runs.begin(), part.runs.begin() + part.run_count,
                                    [](const SignalPartBytes::RunTimeIndex& r) { return r.span != 0; });
    if (slices) {
        // Slices at the running process's bounds: their checks with the indexes'.
        std::string reason;
        const std::optional<uint32_t> skip = emit_run_time_skip(*this, b, part, reason);
        if (!skip) return std::nullopt;
        const uint32_t element = new_var();
        emit(b, inst::Bin{JitBinOp::Add, element, at, *skip});
        at = element;
    }
    for (uint32_t k = 0; k < part.run_count && !slices; ++k) {
        const SignalPartBytes::RunTimeIndex& run = part.runs[k];
        const std::optional<uint32_t> i = expr(b, *run.index);
        if (!i) return std::nullopt;
        const uint32_t pos = new_var(), left = constant(b, run.left);
        emit(b, run.ascending ? inst::Bin{JitBinOp::WrapSub, pos, *i, left} : inst::Bin{JitBinOp::WrapSub, pos, left, *i});
        const uint32_t below = new_var(), past = new_var(), bad = new_var(), skip = new_var(), element = new_var();
        emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
        emit(b, inst::Bin{JitBinOp::Ge, past, pos, constant(b, run.count)});
        emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
        emit(b, inst::FailIf{bad, rt(OpKind::IndexError), {}});
        emit(b, inst::Bin{JitBinOp::Mul, skip, pos, constant(b, run.stride)});
        emit(b, inst::Bin{JitBinOp::Add, element, at, skip});
        at = element;
    }
    if (part.first == 0) return at;
    const uint32_t out = new_var();
    emit(b, inst::Bin{JitBinOp::WrapAdd, out, at, constant(b, part.first)});
    return out;
}

// rising_edge or falling_edge of std_logic_1164 on a signal of the process: the runtime asks
// the kernel's edge answer.
std::optional<uint32_t> Translator::edge_call(uint32_t b, const lx::Call& c) {
    if (c.args.size() != 1) return std::nullopt;
    const auto* f = std::get_if<lx::FixedArg>(&c.args[0].kind);
    if (!f || f->row == lx::kNoRow) return std::nullopt;
    const std::optional<std::string> package = ieee_package_name(ctx_.interp, c.func);
    if (!package) return std::nullopt;
    const std::optional<NativeKind> k = select_native(*ctx_.interp.db, *package, c.func);
    if (!k || (k->tag != NativeKind::RisingEdge && k->tag != NativeKind::FallingEdge)) return std::nullopt;
    const uint32_t t = new_var();
    const bool rising = k->tag == NativeKind::RisingEdge;
    // A whole std_ulogic signal: compiled code tests its entry in the process's signal table.
    if (f->row < ctx_.process.signal_rows.size() && ctx_.process.signal_rows[f->row].is_signal()) {
        const SignalRef& r = ctx_.process.signal_rows[f->row].signal();
        if (!r.view && !r.parts && kernel::idx(r.id) < ctx_.kernel.signal_ids) {
            const kernel::SignalRepr& repr = ctx_.kernel.signals[kernel::idx(r.id)].repr;
            if (repr.kind == kernel::ReprKind::Logic && repr.count == 1) {
                emit(b, inst::SigEdge{t, sig_entry(f->row), rising});
                return t;
            }
        }
    }
    emit(b, inst::Rt{rt(OpKind::SigEdge), t, {JitOperand::imm(f->row), JitOperand::imm(rising ? 1 : 0)}});
    return t;
}

// A scalar object of an enclosing scope (a generic, a generate parameter: `EnvGetInt`) or of a
// package (`GlobalGetInt`), read by the runtime at each evaluation.
std::optional<uint32_t> Translator::object_read(uint32_t b, OpKind op, DeclId decl, TypeId ty) {
    if (!word_type(ty)) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{rt(op), t, {JitOperand::imm(decl.value)}});
    return t;
}

std::optional<TypeId> Translator::place_frame_local(uint32_t slot) {
    if (!code_.slots || slot >= code_.slots->order.size() || !ctx_.interp.db) return std::nullopt;
    const sema::Db& db = *ctx_.interp.db;
    const auto* o = db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    if (!o) return std::nullopt;
    const uint8_t c = frame_value_class(db, o->type);
    if (c != 1 && c != 2 && c != 3) return std::nullopt;
    return o->type;
}

std::optional<uint32_t> Translator::place_static_length(TypeId t) {
    if (!type_is_static(ctx_.interp.statics, real_db(), t)) return std::nullopt;
    auto r = cached_scalar_range(ctx_, t, frame_);
    if (!r || r->fast_kind != 2 || r->fast_b < 0 || r->fast_b > kByteScratchLimit) return std::nullopt;
    return static_cast<uint32_t>(r->fast_b);
}

std::optional<ByteValue> Translator::bytes_frame_element(const lx::Index& x) {
    const auto* l = x.indexes.size() == 1 ? x.prefix->get_if<lx::Local>() : nullptr;
    const std::optional<TypeId> t = l ? place_frame_local(l->slot) : std::nullopt;
    const sema::Db& db = real_db();
    const auto* arr = t ? db.types[sema::base_type(db, *t)].get_if<sema::ArrayDef>() : nullptr;
    if (!arr || arr->indexes.size() != 1 || !type_is_static(ctx_.interp.statics, db, *t)) return std::nullopt;
    // Every element has the form of the first of the variable's default value.
    EvalResult d = default_value(ctx_, *t, frame_);
    const Value* first = d && d->is_array() && d->array().elems.is_vals() && d->array().length() > 0
                             ? &d->array().elems.vals[0]
                             : nullptr;
    if (!first || !first->is_array() || !first->array().elems.is_bytes() || first->array().length() == 0 ||
        first->array().length() > kByteScratchLimit)
        return std::nullopt;
    const auto n = static_cast<uint32_t>(first->array().length());
    const std::optional<uint32_t> i = expr(bytes_block_, x.indexes[0]);
    const std::optional<uint32_t> off = i ? bytes_area(n) : std::nullopt;
    if (!off) return std::nullopt;
    const uint32_t p = new_var();
    emit(bytes_block_, inst::Area{p, *off});
    emit(bytes_block_, inst::Rt{rt(OpKind::SigImage), std::nullopt,
                                {JitOperand::imm(l->slot), JitOperand::var(p), JitOperand::imm(n), JitOperand::imm(1),
                                 JitOperand::var(*i), JitOperand::imm(1)}});
    return ByteValue{p, n};
}

std::optional<Value> Translator::place_constant(const Lx& e) {
    if (const auto* c = e.get_if<lx::Const>()) return c->value;
    // A string literal, also qualified: its value with the bounds the interpreter gives it.
    const auto* q = e.get_if<lx::Qualified>();
    if (e.tag() == LxTag::Str || (q && q->operand->tag() == LxTag::Str)) {
        EvalResult v = eval_expr(ctx_, e, frame_);
        if (!v) return std::nullopt;
        return std::move(*v);
    }
    const auto* g = e.get_if<lx::Global>();
    const auto* o = g ? real_db().decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    if (!o || o->cls != sema::ObjectClass::Constant) return std::nullopt;
    EvalResult v = global_value(ctx_, g->decl, frame_);
    if (!v) return std::nullopt;
    return std::move(*v);
}

bool Translator::deallocate_block(uint32_t b, const op::Call& c) {
    const sema::Db& db = real_db();
    const auto* sub = db.decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub || sub->body.kind != sema::SubprogramImplKind::Predefined || c.args.size() != 1 || c.object ||
        db.text(db.decls[c.proc].name) != "deallocate")
        return false;
    const auto* p = std::get_if<lx::ActualArg>(&c.args[0].kind);
    return p && p->actual && translate_deallocate(*this, b, *p->actual);
}

// The WRITE, HWRITE and OWRITE of std_logic_1164 and numeric_std for vectors: none for
// another procedure, else the digits of HWRITE and OWRITE, or none inside for WRITE (the
// elements' characters).
std::optional<std::optional<DigitText>> ieee_vector_write(BytesHost& h, DeclId proc) {
    std::optional<IeeeSignature> sig = ieee_signature(h, proc, "std_logic_1164");
    if (!sig) sig = ieee_signature(h, proc, "numeric_std");
    if (!sig || sig->params.size() != 4) return std::nullopt;
    const std::string& t = sig->params[1];
    if (t != "std_ulogic_vector" && t != "unresolved_unsigned" && t != "unresolved_signed") return std::nullopt;
    const DigitPad pad = t == "unresolved_signed" ? DigitPad::Sign : DigitPad::ZeroOrZ;
    if (sig->name == "write") return std::optional<DigitText>{};
    if (sig->name == "hwrite" || sig->name == "hex_write") return std::optional<DigitText>{DigitText{4, pad}};
    if (sig->name == "owrite" || sig->name == "octal_write") return std::optional<DigitText>{DigitText{3, pad}};
    return std::nullopt;
}

bool Translator::line_write_block(uint32_t b, const op::Call& c) {
    const sema::Db& db = real_db();
    const auto* sub = db.decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub || c.object || c.args.size() > 4 || sub->params.size() != 4 || c.args.size() < 2) return false;
    // WRITE of the system's own TEXTIO, as the interpreter tells it: strings are written as they
    // are, integers as their decimal text, bit vectors as their elements' characters. The IEEE
    // packages' WRITE of std_ulogic vectors writes their elements' characters too, and HWRITE
    // and OWRITE their digits.
    TextioClass cls = TextioClass::String;
    std::optional<std::optional<DigitText>> ieee;
    if (sub->body.kind == sema::SubprogramImplKind::Body) {
        ieee = ieee_vector_write(*this, c.proc);
        if (!ieee) return false;
    } else {
        const sema::FileId file = sema::decl_file(db, c.proc);
        if (db.text(db.decls[c.proc].name) != "write" ||
            (sub->body.kind != sema::SubprogramImplKind::Predefined &&
             std::find(db.native_package_files.begin(), db.native_package_files.end(), file) ==
                 db.native_package_files.end()))
            return false;
        const auto* value = db.decls[sub->params[1]].get_if<sema::ObjectData>();
        if (!value) return false;
        cls = textio_type_class(db, value->type);
        if (cls != TextioClass::String && cls != TextioClass::Integer && cls != TextioClass::BitVector) return false;
    }
    const auto* line = std::get_if<lx::ActualArg>(&c.args[0].kind);
    // The string: a value, or a name whose value the formal takes.
    const Lx* text = nullptr;
    if (const auto* v = std::get_if<lx::ValueArg>(&c.args[1].kind)) text = &v->value;
    if (const auto* a = std::get_if<lx::ActualArg>(&c.args[1].kind); a && a->actual) text = &*a->actual;
    if (!line || !line->actual || !text) return false;
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    auto undo = [&] {
        insts(b).resize(mark);
        f_.area_size = area;
        return false;
    };
    // JUSTIFIED and FIELD: their values, or the defaults RIGHT and 0.
    std::array<JitOperand, 2> words{JitOperand::imm(0), JitOperand::imm(0)};
    for (size_t k = 2; k < c.args.size(); ++k) {
        if (const auto* a = std::get_if<lx::ActualArg>(&c.args[k].kind); a && !a->actual) continue;
        const auto* v = std::get_if<lx::ValueArg>(&c.args[k].kind);
        std::optional<uint32_t> w = v ? expr(b, v->value) : std::nullopt;
        if (!w) return undo();
        words[k - 2] = JitOperand::var(*w);
    }
    std::optional<std::pair<uint32_t, JitOperand>> bytes;
    if (ieee) {
        bytes = *ieee ? digit_text(b, *text, **ieee) : logic_text(b, *text);
    } else if (cls == TextioClass::String) {
        if (std::optional<ByteValue> v = place_bytes(b, *text)) bytes = std::pair{v->ptr, JitOperand::imm(v->len)};
    } else if (cls == TextioClass::Integer) {
        if (std::optional<uint32_t> v = word_type(text->ty) ? expr(b, *text) : std::nullopt) {
            const uint32_t dst = new_var(), len = new_var();
            emit(b, inst::Alloc{dst, constant(b, 24)});
            emit(b, inst::Rt{rt(OpKind::ImageInt), len, {JitOperand::var(dst), JitOperand::var(*v)}});
            bytes = std::pair{dst, JitOperand::var(len)};
        }
    } else {
        bytes = logic_text(b, *text);
    }
    if (!bytes || !translate_line_write(*this, b, *line->actual, bytes->first, bytes->second, words[0], words[1]))
        return undo();
    return true;
}

bool Translator::write_line_block(uint32_t b, const op::Call& c) {
    const sema::Db& db = real_db();
    const auto* sub = db.decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub || sub->body.kind == sema::SubprogramImplKind::Body || c.object || c.args.size() != 2 ||
        sub->params.size() != 2)
        return false;
    const std::string_view name = db.text(db.decls[c.proc].name);
    if (name != "writeline" && name != "tee") return false;
    const sema::FileId file = sema::decl_file(db, c.proc);
    if (sub->body.kind != sema::SubprogramImplKind::Predefined &&
        std::find(db.native_package_files.begin(), db.native_package_files.end(), file) == db.native_package_files.end())
        return false;
    const auto* f = std::get_if<lx::ActualArg>(&c.args[0].kind);
    const auto* l = std::get_if<lx::ActualArg>(&c.args[1].kind);
    if (!f || !f->actual || !l || !l->actual) return false;
    const size_t mark = insts(b).size();
    const size_t paths = paths_.size();
    if (translate_write_line(*this, b, *f->actual, *l->actual, name == "tee")) return true;
    insts(b).resize(mark);
    paths_.resize(paths);
    return false;
}

bool Translator::place_store(uint32_t b, const Lx& target, const Lx& value) {
    const size_t mark = insts(b).size();
    const uint32_t area = f_.area_size;
    const size_t sites = byte_sites_.size(), paths = paths_.size();
    auto cut_back = [&] {
        insts(b).resize(mark);
        f_.area_size = area;
        byte_sites_.resize(sites);
        paths_.resize(paths);
    };
    if (!translate_place_store(*this, b, target, value)) {
        cut_back();
        if (!translate_place_store_local(*this, b, target, value)) {
            cut_back();
            return false;
        }
    }
    // A local whose part was stored: its view words take its array again.
    const PathEntry& e = paths_.back();
    if (e.root_kind == PathRoot::Slot && array_slot(e.slot)) {
        view_refresh(b, e.slot, std::nullopt);
        bytes_written_.push_back(e.slot);
    }
    return true;
}

bool Translator::designated_copy(uint32_t b, uint32_t slot, TypeId ty, const Lx& value) {
    const size_t mark = insts(b).size();
    const size_t paths = paths_.size();
    if (!translate_designated_copy(*this, b, slot, ty, value)) {
        insts(b).resize(mark);
        paths_.resize(paths);
        return false;
    }
    if (array_slot(slot)) {
        view_refresh(b, slot, std::nullopt);
        bytes_written_.push_back(slot);
    }
    return true;
}

// `v := a & x & ...` for an array local v of elements that are not bytes: the runtime joins the
// array locals (`CatArray`) and integer elements (`CatElem`) with the bounds of the result
// type's index subtype and assigns the result (`CatEnd`).
bool Translator::concat_assign(uint32_t b, uint32_t slot, TypeId ty, const Lx& value) {
    const auto* cat = value.get_if<lx::Concat>();
    const sema::Db& db = real_db();
    if (!cat || cat->parts.empty() || !ty.valid() || !value.ty.valid() || is_byte_value_type(db, value.ty)) return false;
    const TypeRow& row = type_row(ctx_, value.ty);
    if (!row.is_array() || !row.index.valid() || !type_is_static(ctx_.interp.statics, db, row.index)) return false;
    OptRangeResult range = type_range(ctx_, row.index, frame_);
    if (!range || !*range) return false;
    const size_t mark = insts(b).size();
    int64_t count = 0;
    for (const auto& [p, whole] : cat->parts) {
        const auto* x = whole ? p.get_if<lx::Local>() : nullptr;
        if (x && array_slot(x->slot)) {
            emit(b, inst::Rt{rt(OpKind::CatArray), std::nullopt, {JitOperand::imm(x->slot)}});
            count += 1;
            continue;
        }
        std::optional<uint32_t> e = !whole && word_type(p.ty) ? expr(b, p) : std::nullopt;
        if (!e) {
            insts(b).resize(mark);
            return false;
        }
        emit(b, inst::Rt{rt(OpKind::CatElem), std::nullopt, {JitOperand::var(*e)}});
        count += 2;
    }
    emit(b, inst::Rt{rt(OpKind::CatEnd), std::nullopt,
                     {JitOperand::imm(slot), JitOperand::imm((*range)->left),
                      JitOperand::imm((*range)->dir == Dir::To ? 1 : 0), JitOperand::imm(ty.value),
                      JitOperand::imm(count)}});
    view_refresh(b, slot, std::nullopt);
    bytes_written_.push_back(slot);
    return true;
}

// `v := c` for an array local v of a static subtype and a value c known now (a literal, a static
// aggregate, a package constant): c is assigned here as the interpreter would, and the runtime
// stores the result (`Const`). A value that does not fit stays with the interpreter.
bool Translator::constant_assign(uint32_t b, uint32_t slot, TypeId ty, const Lx& value) {
    const sema::Db& db = real_db();
    if (!static_init(value) || !code_.slots || slot >= code_.slots->order.size() || !ty.valid()) return false;
    const auto* o = db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    if (!o || !type_is_static(ctx_.interp.statics, db, o->type)) return false;
    EvalResult current = default_value(ctx_, o->type, frame_);
    if (!current || !current->is_array() || current->array().length() == 0) return false;
    EvalResult v = eval_expr(ctx_, value, frame_);
    if (!v || !v->is_array()) return false;
    v = fit_value_to_target(ctx_, std::move(*current), std::move(*v), ty, frame_);
    if (!v || !v->is_array()) return false;
    uint32_t k = 0;
    while (k < constants_.size() && !same_constant(constants_[k], *v)) ++k;
    if (k == constants_.size()) constants_.push_back(std::move(*v));
    emit(b, inst::Rt{rt(OpKind::Const), std::nullopt, {JitOperand::imm(slot), JitOperand::imm(k)}});
    view_refresh(b, slot, std::nullopt);
    bytes_written_.push_back(slot);
    return true;
}

uint8_t Translator::frame_composite(uint32_t slot) const {
    if (!code_.slots || slot >= code_.slots->order.size() || !ctx_.interp.db) return 255;
    const auto* o = real_db().decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant)) return 255;
    const uint8_t cls = frame_value_class(real_db(), o->type);
    return cls == 1 || cls == 3 ? cls : 255;
}

bool Translator::assign_eval(uint32_t b, uint64_t k, const op::VarAssign& a) {
    // The target: the local, or a part of it (fields, elements, slices).
    const Lx* root = &a.target;
    for (;;) {
        if (const auto* f = root->get_if<lx::Field>()) root = f->prefix.get();
        else if (const auto* x = root->get_if<lx::Index>()) root = x->prefix.get();
        else if (const auto* sl = root->get_if<lx::Slice>()) root = sl->prefix.get();
        else break;
    }
    const auto* l = root->get_if<lx::Local>();
    if (!frame_form() || !l || !ctx_.interp.db || a.value.tag() == LxTag::Allocator) return false;
    const auto* o = real_db().decls[code_.slots->order[l->slot]].get_if<sema::ObjectData>();
    const uint8_t cls = frame_composite(l->slot);
    if (cls == 255 || o->cls != sema::ObjectClass::Variable) return false;
    // What the value and the target's indexes reach, together.
    ExprReach reach = expression_reach(real_db(), a.value, ctx_.process.region);
    if (root != &a.target) {
        const ExprReach t = expression_reach(real_db(), a.target, ctx_.process.region);
        // The target's own local is the interpreter's to change; its indexes are read.
        for (const uint32_t slot : t.locals)
            if (slot != l->slot && std::find(reach.locals.begin(), reach.locals.end(), slot) == reach.locals.end())
                reach.locals.push_back(slot);
        reach.effect = reach.effect || t.effect;
        reach.impure = reach.impure || t.impure;
        reach.writes_locals = reach.writes_locals || t.writes_locals;
        reach.unknown = reach.unknown || t.unknown;
    }
    if (reach.writes_locals || reach.unknown || reach.locals.size() > 16 || (reach.effect && guarded_ > 0))
        return false;
    const size_t mark = insts(b).size();
    EvalEntry entry{static_cast<uint32_t>(k), 0, true, {}, std::nullopt, false};
    entry.assigns = true;
    if (!hand_locals(b, reach, entry)) {
        insts(b).resize(mark);
        return false;
    }
    emit(b, inst::Rt{rt(OpKind::Eval), std::nullopt,
                     {JitOperand::imm(l->slot), JitOperand::imm(static_cast<int64_t>(evals_.size())), JitOperand::imm(0)}});
    evals_.push_back(std::move(entry));
    if (cls == 1) {
        view_refresh(b, l->slot, std::nullopt);
        bytes_written_.push_back(l->slot);
    }
    return true;
}

// Whether `slot` is declared of an array type (its value lives in the frame, not in a word).
bool Translator::array_slot(uint32_t slot) const {
    if (!code_.slots || slot >= code_.slots->order.size() || !ctx_.interp.db) return false;
    const sema::Db& db = *ctx_.interp.db;
    const auto* o = db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    return o && frame_value_class(db, o->type) == 1;
}

// An element of an array signal of the process or of an array variable, at an index compiled
// code computes; the runtime leaves an index out of range to the interpreter, which reports it.
bool Translator::matrix_slot(uint32_t slot) const {
    if (!code_.slots || slot >= code_.slots->order.size() || !ctx_.interp.db) return false;
    const sema::Db& db = *ctx_.interp.db;
    const auto* o = db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    return o && frame_value_class(db, o->type) == 4;
}

std::optional<uint32_t> Translator::deep_indexes(uint32_t b, const lx::Index& x) {
    if (x.indexes.size() > static_cast<size_t>(kMatrixMaxDims)) return std::nullopt;
    std::vector<uint32_t> at;
    for (const Lx& e : x.indexes) {
        std::optional<uint32_t> v = expr(b, e);
        if (!v) return std::nullopt;
        at.push_back(*v);
    }
    std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(8 * at.size()));
    if (!off) return std::nullopt;
    const uint32_t p = new_var();
    emit(b, inst::Area{p, *off});
    for (size_t k = 0; k < at.size(); ++k) {
        uint32_t to = p;
        if (k != 0) {
            to = new_var();
            emit(b, inst::Bin{JitBinOp::WrapAdd, to, p, constant(b, static_cast<int64_t>(8 * k))});
        }
        emit(b, inst::Store64{to, at[k]});
    }
    return p;
}

std::optional<uint32_t> Translator::matrix_read(uint32_t b, uint32_t slot, const lx::Index& x) {
    if (x.indexes.size() > 3) {
        std::optional<uint32_t> p = deep_indexes(b, x);
        if (!p) return std::nullopt;
        const uint32_t t = new_var();
        emit(b, inst::Rt{rt(OpKind::Get), t,
                         {JitOperand::imm(slot), JitOperand::var(*p), JitOperand::imm(static_cast<int64_t>(x.indexes.size())),
                          JitOperand::imm(0), JitOperand::imm(0), JitOperand::imm(kMatrixDeep)}});
        return t;
    }
    std::optional<uint32_t> i = expr(b, x.indexes[0]);
    std::optional<uint32_t> j = i ? expr(b, x.indexes[1]) : std::nullopt;
    std::optional<uint32_t> k = j && x.indexes.size() == 3 ? expr(b, x.indexes[2]) : std::nullopt;
    if (!j || (x.indexes.size() == 3 && !k)) return std::nullopt;
    const uint32_t t = new_var();
    if (k)
        emit(b, inst::Rt{rt(OpKind::Get), t,
                         {JitOperand::imm(slot), JitOperand::var(*i), JitOperand::var(*j), JitOperand::var(*k),
                          JitOperand::imm(0), JitOperand::imm(kMatrix3)}});
    else
        emit(b, inst::Rt{rt(OpKind::Get), t,
                         {JitOperand::imm(slot), JitOperand::var(*i), JitOperand::var(*j), JitOperand::imm(2)}});
    return t;
}

bool Translator::once_matrix_elab(uint64_t k) const {
    const auto* e = k < code_.ops.size() ? code_.ops[k].get_if<op::Elab>() : nullptr;
    if (!frame_form() || !e || !e->plain || !matrix_slot(e->plain->first)) return false;
    for (uint64_t j = k; j < code_.ops.size(); ++j) {
        const CodeOp& op = code_.ops[j];
        if (const auto* x = op.get_if<op::Jump>(); x && x->to <= k) return false;
        if (const auto* x = op.get_if<op::JumpIfNot>(); x && x->to <= k) return false;
        if (const auto* x = op.get_if<op::ForNext>(); x && x->body <= k) return false;
    }
    return true;
}

bool Translator::matrix_assign(uint32_t b, uint32_t slot, const Lx& value) {
    // Of one type: the runtime compares the shapes.
    const auto* src = value.get_if<lx::Local>();
    if (!src || !matrix_slot(src->slot) || !ctx_.interp.db) return false;
    const sema::Db& db = *ctx_.interp.db;
    const auto* to = db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    const auto* from = db.decls[code_.slots->order[src->slot]].get_if<sema::ObjectData>();
    if (!to || !from || sema::base_type(db, to->type) != sema::base_type(db, from->type)) return false;
    bytes_written_.push_back(slot);
    emit(b, inst::Rt{rt(OpKind::Set), std::nullopt,
                     {JitOperand::imm(slot), JitOperand::imm(src->slot), JitOperand::imm(0), JitOperand::imm(0),
                      JitOperand::imm(0), JitOperand::imm(kMatrixCopy)}});
    return true;
}

std::optional<uint32_t> Translator::matrix_compare(uint32_t b, const lx::Binary& x) {
    if ((x.op != PredefOp::Eq && x.op != PredefOp::Ne) || !x.b || !ctx_.interp.db) return std::nullopt;
    const auto* sub = x.func.valid() ? ctx_.interp.db->decls[x.func].get_if<sema::SubprogramData>() : nullptr;
    if (sub && !sub->is_predefined()) return std::nullopt;
    const auto* l = x.a->get_if<lx::Local>();
    const auto* r = x.b->get_if<lx::Local>();
    if (!l || !r || !matrix_slot(l->slot) || !matrix_slot(r->slot)) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{rt(OpKind::Get), t,
                     {JitOperand::imm(l->slot), JitOperand::imm(r->slot), JitOperand::imm(0), JitOperand::imm(0),
                      JitOperand::imm(0), JitOperand::imm(kMatrixEqual)}});
    if (x.op == PredefOp::Eq) return t;
    const uint32_t n = new_var();
    emit(b, inst::Bin{JitBinOp::Eq, n, t, constant(b, 0)});
    return n;
}

bool Translator::matrix_store(uint32_t b, uint32_t slot, const lx::Index& x, TypeId ty, const Lx& value) {
    std::optional<std::pair<int64_t, int64_t>> range = static_range(ty);
    if (!range) return false;
    const size_t mark = insts(b).size();
    std::optional<uint32_t> v = expr(b, value);
    if (v && x.indexes.size() > 3) {
        std::optional<uint32_t> p = deep_indexes(b, x);
        if (!p) {
            insts(b).resize(mark);
            return false;
        }
        emit(b, inst::Check{*v, range->first, range->second, ty.value, true});
        bytes_written_.push_back(slot);
        emit(b, inst::Rt{rt(OpKind::Set), std::nullopt,
                         {JitOperand::imm(slot), JitOperand::var(*p), JitOperand::var(*v),
                          JitOperand::imm(static_cast<int64_t>(x.indexes.size())), JitOperand::imm(0),
                          JitOperand::imm(kMatrixDeep)}});
        return true;
    }
    std::optional<uint32_t> i = v ? expr(b, x.indexes[0]) : std::nullopt;
    std::optional<uint32_t> j = i ? expr(b, x.indexes[1]) : std::nullopt;
    std::optional<uint32_t> k = j && x.indexes.size() == 3 ? expr(b, x.indexes[2]) : std::nullopt;
    if (!j || (x.indexes.size() == 3 && !k)) {
        insts(b).resize(mark);
        return false;
    }
    emit(b, inst::Check{*v, range->first, range->second, ty.value, true});
    bytes_written_.push_back(slot);
    if (k)
        emit(b, inst::Rt{rt(OpKind::Set), std::nullopt,
                         {JitOperand::imm(slot), JitOperand::var(*i), JitOperand::var(*v), JitOperand::var(*j),
                          JitOperand::var(*k), JitOperand::imm(kMatrix3)}});
    else
        emit(b, inst::Rt{rt(OpKind::Set), std::nullopt,
                         {JitOperand::imm(slot), JitOperand::var(*i), JitOperand::var(*v), JitOperand::var(*j),
                          JitOperand::imm(2)}});
    return true;
}

std::optional<uint32_t> Translator::element_read(uint32_t b, const lx::Index& x, TypeId ty) {
    if (const auto* m = x.prefix->get_if<lx::Local>();
        m && x.indexes.size() >= 2 && word_type(ty) && matrix_slot(m->slot))
        return matrix_read(b, m->slot, x);
    if (!word_type(ty) || x.indexes.size() != 1) return std::nullopt;
    const auto* sig = x.prefix->get_if<lx::Signal>();
    const auto* local = x.prefix->get_if<lx::Local>();
    if (sig ? sig->row == lx::kNoRow : !local || !array_slot(local->slot)) return std::nullopt;
    std::optional<uint32_t> i = expr(b, x.indexes[0]);
    if (!i) return std::nullopt;
    if (local)
        if (std::optional<uint32_t> v = element(b, local->slot, *i)) return v;
    const uint32_t t = new_var();
    if (sig)
        emit(b, inst::Rt{rt(OpKind::SigConst), t,
                         {JitOperand::imm(sig->row), JitOperand::imm(0), JitOperand::var(*i), JitOperand::imm(1)}});
    else
        emit(b, inst::Rt{rt(OpKind::Get), t, {JitOperand::imm(local->slot), JitOperand::var(*i)}});
    return t;
}

std::optional<uint32_t> Translator::row_matrix_slot(const Lx& e) const {
    const auto* l = e.get_if<lx::Local>();
    if (!l || !array_slot(l->slot)) return std::nullopt;
    const sema::Db& db = *ctx_.interp.db;
    const auto* o = db.decls[code_.slots->order[l->slot]].get_if<sema::ObjectData>();
    const auto* a = o ? db.types[sema::base_type(db, o->type)].get_if<sema::ArrayDef>() : nullptr;
    const auto* r = a && a->indexes.size() == 1 ? db.types[sema::base_type(db, a->element)].get_if<sema::ArrayDef>()
                                                : nullptr;
    if (!r || r->indexes.size() != 1 || !word_type(r->element)) return std::nullopt;
    return l->slot;
}

bool Translator::row_copy(uint32_t b, uint32_t slot, const Lx& value) {
    const auto* x = value.get_if<lx::Index>();
    std::optional<uint32_t> m = x && x->indexes.size() == 1 ? row_matrix_slot(*x->prefix) : std::nullopt;
    const sema::Db& db = *ctx_.interp.db;
    const auto* o = db.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
    // Of the row's own subtype: the same bounds and element subtype, or the interpreter's rule.
    if (!m || !o || o->type != value.ty || *m == slot) return false;
    const size_t mark = insts(b).size();
    std::optional<uint32_t> i = expr(b, x->indexes[0]);
    if (!i) {
        insts(b).resize(mark);
        return false;
    }
    bytes_written_.push_back(slot);
    emit(b, inst::Rt{rt(OpKind::Set), std::nullopt,
                     {JitOperand::imm(slot), JitOperand::imm(*m), JitOperand::var(*i), JitOperand::imm(0),
                      JitOperand::imm(0), JitOperand::imm(kRowCopy)}});
    word_view_refresh(b, slot);
    return true;
}

bool Translator::row_store(uint32_t b, const lx::Index& x, const Lx& value) {
    std::optional<uint32_t> m = x.indexes.size() == 1 ? row_matrix_slot(*x.prefix) : std::nullopt;
    const auto* r = value.get_if<lx::Local>();
    if (!m || !r || !array_slot(r->slot) || r->slot == *m) return false;
    const sema::Db& db = *ctx_.interp.db;
    const auto* o = db.decls[code_.slots->order[r->slot]].get_if<sema::ObjectData>();
    const auto* a = db.types[sema::base_type(db, x.prefix->ty)].get_if<sema::ArrayDef>();
    if (!o || !a || o->type != a->element) return false;
    const size_t mark = insts(b).size();
    std::optional<uint32_t> i = expr(b, x.indexes[0]);
    if (!i) {
        insts(b).resize(mark);
        return false;
    }
    bytes_written_.push_back(*m);
    emit(b, inst::Rt{rt(OpKind::Set), std::nullopt,
                     {JitOperand::imm(*m), JitOperand::var(*i), JitOperand::imm(r->slot), JitOperand::imm(0),
                      JitOperand::imm(0), JitOperand::imm(kRowStore)}});
    // The row's elements are shared now: a word view writing them in place is taken again.
    word_view_refresh(b, r->slot);
    return true;
}

bool Translator::row_element_store(uint32_t b, const lx::Index& x, TypeId ty, const Lx& value) {
    const auto* inner = x.prefix->get_if<lx::Index>();
    std::optional<uint32_t> m =
        inner && inner->indexes.size() == 1 && x.indexes.size() == 1 && word_type(ty) ? row_matrix_slot(*inner->prefix)
                                                                                        : std::nullopt;
    if (!m) return false;
    lx::Index both{platform::Box<Lx>(Lx(*inner->prefix)), {inner->indexes[0], x.indexes[0]}};
    return matrix_store(b, *m, both, ty, value);
}

bool Translator::element_store(uint32_t b, const lx::Index& x, TypeId ty, const Lx& value) {
    const auto* local = x.prefix->get_if<lx::Local>();
    if (local && x.indexes.size() >= 2 && word_type(ty) && matrix_slot(local->slot))
        return matrix_store(b, local->slot, x, ty, value);
    if (!local || x.indexes.size() != 1 || !word_type(ty) || !array_slot(local->slot)) return false;
    std::optional<std::pair<int64_t, int64_t>> range = static_range(ty);
    if (!range) return false;
    const size_t mark = insts(b).size();
    std::optional<uint32_t> v = expr(b, value);
    std::optional<uint32_t> i = v ? expr(b, x.indexes[0]) : std::nullopt;
    if (!i) {
        insts(b).resize(mark);
        return false;
    }
    emit(b, inst::Check{*v, range->first, range->second, ty.value, true});
    bytes_written_.push_back(local->slot);
    // Through the word view in place: the body neither shares nor moves the elements.
    if (std::optional<uint32_t> addr = word_address(b, local->slot, *i)) {
        emit(b, inst::Store64{*addr, *v});
        return true;
    }
    emit(b, inst::Rt{rt(OpKind::Set), std::nullopt,
                     {JitOperand::imm(local->slot), JitOperand::var(*i), JitOperand::var(*v)}});
    // The store may have unshared the array: view words of it take its bytes again.
    view_refresh(b, local->slot, std::nullopt);
    return true;
}

// `s = "0101"` or `s /= "0101"` of an array signal of up to eight small elements: its key word
// against the literal's (a signal of another length leaves to the interpreter).
std::optional<uint32_t> Translator::key_compare(uint32_t b, const lx::Binary& x) {
    if (x.op != PredefOp::Eq && x.op != PredefOp::Ne) return std::nullopt;
    const bool left = x.a->tag() == LxTag::Signal;
    const Lx& sig_lx = left ? *x.a : *x.b;
    const Lx& lit = left ? *x.b : *x.a;
    const auto* sig = sig_lx.get_if<lx::Signal>();
    if (!sig || sig->row == lx::kNoRow || !ctx_.interp.db || frame_value_class(*ctx_.interp.db, sig_lx.ty) != 1)
        return std::nullopt;
    uint64_t len = 0;
    std::optional<int64_t> key = array_key(lit, len);
    if (!key) return std::nullopt;
    const uint32_t v = new_var(), t = new_var();
    emit(b, inst::Rt{rt(OpKind::SigConst), v, {JitOperand::imm(sig->row), JitOperand::imm(static_cast<int64_t>(len))}});
    emit(b, inst::Bin{x.op == PredefOp::Eq ? JitBinOp::Eq : JitBinOp::Ne, t, v, constant(b, *key)});
    return t;
}

}  // namespace

std::optional<WordBinary> word_binary(PredefOp op) {
    switch (op) {
        case PredefOp::Add: return WordBinary{JitBinOp::Add};
        case PredefOp::Sub: return WordBinary{JitBinOp::Sub};
        case PredefOp::Mul: return WordBinary{JitBinOp::Mul};
        case PredefOp::Div: return WordBinary{JitBinOp::Div};
        case PredefOp::Mod: return WordBinary{JitBinOp::Mod};
        case PredefOp::Rem: return WordBinary{JitBinOp::Rem};
        case PredefOp::Eq: return WordBinary{JitBinOp::Eq};
        case PredefOp::Ne: return WordBinary{JitBinOp::Ne};
        case PredefOp::Lt: return WordBinary{JitBinOp::Lt};
        case PredefOp::Le: return WordBinary{JitBinOp::Le};
        case PredefOp::Gt: return WordBinary{JitBinOp::Gt};
        case PredefOp::Ge: return WordBinary{JitBinOp::Ge};
        case PredefOp::And: return WordBinary{JitBinOp::And, true};
        case PredefOp::Or: return WordBinary{JitBinOp::Or, true};
        case PredefOp::Nand: return WordBinary{JitBinOp::And, true, true};
        case PredefOp::Nor: return WordBinary{JitBinOp::Or, true, true};
        case PredefOp::Xor: return WordBinary{JitBinOp::Xor, true};
        case PredefOp::Xnor: return WordBinary{JitBinOp::Xor, true, true};
        case PredefOp::Minimum:
        case PredefOp::Maximum: return WordBinary{JitBinOp::Lt, false, false, true};
        default: return std::nullopt;
    }
}

namespace {

std::optional<uint32_t> Translator::binary(uint32_t b, const lx::Binary& x) {
    if (x.real) return std::nullopt;
    if (!word_type(x.types.first) || !word_type(x.types.second)) {
        if (std::optional<uint32_t> m = matrix_compare(b, x)) return m;
        return key_compare(b, x);
    }
    const std::optional<WordBinary> w = word_binary(x.op);
    if (!w) return std::nullopt;
    const JitBinOp op = w->op;
    const bool logical = w->logical, negate = w->negate;
    if (logical && (!two_valued(x.types.first) || !two_valued(x.types.second))) return std::nullopt;
    std::optional<uint32_t> l = expr(b, *x.a);
    std::optional<uint32_t> r = l ? expr(b, *x.b) : std::nullopt;
    if (!r) return std::nullopt;
    const uint32_t t = new_var();
    if (w->select) {
        const uint32_t less = new_var();
        emit(b, inst::Bin{JitBinOp::Lt, less, *l, *r});
        if (x.op == PredefOp::Minimum) emit(b, inst::Select{t, less, *l, *r});
        else emit(b, inst::Select{t, less, *r, *l});
        return t;
    }
    emit(b, inst::Bin{op, t, *l, *r});
    if (!negate) return t;
    const uint32_t n = new_var();
    emit(b, inst::Bin{JitBinOp::Xor, n, t, constant(b, 1)});
    return n;
}

// A call of a function of a REAL result from process code (`translate_real_call`).
std::optional<uint32_t> Translator::real_call(const Lx& e) {
    const auto* c = e.get_if<lx::Call>();
    if (!c || !real_call_shape(ctx_, *c, frame_)) return std::nullopt;
    const uint32_t b = real_block_, before = call_block_;
    call_block_ = b;
    std::optional<uint32_t> v = translate_real_call(*this, *c, e.ty);
    real_block_ = b;
    call_block_ = before;
    return v;
}

// The sign operators, abs and not of a scalar, and the time now.
std::optional<uint32_t> Translator::predefined_call(uint32_t b, const lx::Call& c, TypeId ty) {
    const sema::Db* db = ctx_.interp.db;
    if (!db || c.object || !word_type(ty)) return std::nullopt;
    const auto* sub = db->decls[c.func].get_if<sema::SubprogramData>();
    if (sub && !sub->is_predefined()) {
        if (std::optional<uint32_t> e = edge_call(b, c)) return e;
        call_block_ = b;
        if (real_call_shape(ctx_, c, frame_)) return translate_real_call(*this, c, ty);
        return translate_call(*this, c, ty);
    }
    if (!sub) return std::nullopt;
    if (c.args.empty() && sub->body.op == PredefOp::Now) {
        const uint32_t t = new_var();
        emit(b, inst::Now{t});
        return t;
    }
    if (c.args.size() != 1) return std::nullopt;
    const auto* v = std::get_if<lx::ValueArg>(&c.args[0].kind);
    if (!v || !word_type(v->value.ty)) return std::nullopt;
    std::optional<uint32_t> a = expr(b, v->value);
    if (!a) return std::nullopt;
    const uint32_t arg = *a;
    const uint32_t t = new_var();
    switch (sub->body.op) {
        case PredefOp::Pos: return arg;
        case PredefOp::Neg: emit(b, inst::Bin{JitBinOp::Neg, t, arg, arg}); return t;
        case PredefOp::Abs: emit(b, inst::Bin{JitBinOp::Abs, t, arg, arg}); return t;
        case PredefOp::Not:
            if (!two_valued(ty)) return std::nullopt;
            emit(b, inst::Bin{JitBinOp::Xor, t, truth(b, arg), constant(b, 1)});
            return t;
        default: return std::nullopt;
    }
}

void Translator::set_slot(uint32_t b, uint32_t slot_v, uint32_t slot, uint32_t value) {
    emit(b, inst::Copy{slot_v, value});
    emit(b, inst::Const{present_.at(slot), 1});
}

uint32_t Translator::leave_at(uint64_t op, bool loop) {
    const uint64_t key = op * 2 + (loop ? 1 : 0);
    auto it = leave_blocks_.find(key);
    if (it != leave_blocks_.end()) return it->second;
    const uint32_t b = new_block();
    emit(b, inst::Pos{static_cast<uint32_t>(op + 1) | (loop ? kLoopLeaveBit : 0)});
    f_.blocks[b].term = term::GiveUp{};
    leave_blocks_.emplace(key, b);
    return b;
}

void Translator::go(uint32_t b, uint64_t to_op, uint64_t from_op) {
    const uint32_t to = static_cast<uint32_t>(to_op);
    if (to_op > from_op) {
        f_.blocks[b].term = term::Jump{to};
        return;
    }
    // A loop: hand back when the budget is spent or a stop is asked for. It makes the process
    // worth compiling only when its body runs natively: a body that hands an operation to the
    // interpreter on every pass costs more compiled than interpreted.
    const auto first = handed_back_.begin() + static_cast<std::ptrdiff_t>(to_op);
    const auto last = handed_back_.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(from_op, handed_back_.size()));
    if (first >= last || std::find(first, last, uint8_t{1}) == last) loops_native_ = true;
    const uint32_t zero = constant(b, 0);
    const uint32_t spent = new_var();
    emit(b, inst::Bin{JitBinOp::Le, spent, budget_, zero});
    const uint32_t stop = new_var();
    emit(b, inst::Stopping{stop});
    const uint32_t leave = new_var();
    emit(b, inst::Bin{JitBinOp::Or, leave, spent, stop});
    f_.blocks[b].term = term::Branch{leave, leave_at(to_op, true), to};
}

// Whether the wait at `k` is the body's only wait, on signals whose set elaboration interned
// and/or for a literal time, without a condition (at the body's end or anywhere else in it): the
// code leaves at it without a runtime call, and the entry makes the request (`take_final_wait`).
bool Translator::final_wait_exit(uint64_t k) const {
    if (!code_.process || ctx_.process.has_sensitivity || ctx_.process.run_once || jit::jit_settings().stats)
        return false;
    const auto* w = code_.ops[k].get_if<op::Wait>();
    if (!w || w->until || w->forever || (w->on.empty() && !w->timeout)) return false;
    if (w->timeout) {
        const auto* c = w->timeout->get_if<lx::Const>();
        if (!c || !c->value.is_int() || c->value.int_value() < 0) return false;
    }
    if (k + 1 >= code_.ops.size()) return false;
    const auto& sens = ctx_.process.wait_sensitivities;
    if (!w->on.empty() && (w->index >= sens.size() || sens[w->index].kind != 1)) return false;
    for (uint64_t j = 0; j < code_.ops.size(); ++j) {
        if (j != k && code_.ops[j].tag() == CodeOpTag::Wait) return false;
        if (const auto* c = code_.ops[j].get_if<op::Call>(); c && may_wait(ctx_, c->proc)) return false;
    }
    return true;
}

void Translator::hand_over(uint32_t b, uint64_t k, bool suspend) {
    const int64_t at = static_cast<int64_t>(k);
    if (suspend && final_wait_exit(k)) {
        // The block's position is the wait's: the exit's mark.
        final_wait_ = static_cast<uint32_t>(k);
        f_.blocks[b].term = term::GiveUp{};
        if (!frame_form()) ++interpreted_;
        return;
    }
    if (suspend) {
        // Flags: bit 0 a timeout, bit 1 no wake-up at all, bit 2 a condition.
        int64_t flags = 0;
        if (const auto* w = code_.ops[k].get_if<op::Wait>()) {
            if (w->timeout) flags |= 1;
            if (w->forever) flags |= 2;
            if (w->until) flags |= 4;
        }
        emit(b, inst::Sync{rt(OpKind::Suspend), JitOperand::imm(at), JitOperand::imm(0), JitOperand::imm(flags),
                           static_cast<uint32_t>(k + 1)});
        f_.blocks[b].term = term::GiveUp{};
        // The direct form leaves at a wait; the frame form suspends there as compiled code.
        if (!frame_form()) ++interpreted_;
        return;
    }
    // The elaboration of a variable of several dimensions runs once, before any loop of the
    // process: it does not count against the form.
    ++interpreted_;
    if (once_matrix_elab(k)) ++once_elabs_;
    if (k < handed_back_.size()) handed_back_[k] = 1;
    if (frame_form() && jit::jit_settings().why_ops)
        why_line(fmt::format("[jit] {}: operation {} interpreted: {}\n", name_, k, describe(k)));
    else if (jit::jit_settings().why_ops)
        why_line(fmt::format("[jit] {}: operation {} handed to the interpreter: {}\n", name_, k, describe(k)));
    // The interpreter runs the operation; compiled code goes on after it when it ends there.
    emit(b, inst::Sync{rt(frame_form() ? OpKind::ExecOp : OpKind::HandOver), JitOperand::imm(at), JitOperand::imm(0),
                       JitOperand::imm(0), static_cast<uint32_t>(k + 1)});
    f_.blocks[b].term = frame_form() ? JitTerm{term::Jump{static_cast<uint32_t>(k + 1)}} : JitTerm{term::GiveUp{}};
}

void Translator::waiting_call(uint32_t b, uint64_t k, const op::Call& call) {
    // Through the callee's chain form: no interpreter frame for the call; while the callee's code
    // has not arrived the code leaves at the call as below.
    {
        const size_t mark = insts(b).size();
        if (std::optional<ChainCall> c = translate_chain_call(*this, b, k, call)) {
            call_leaves_.push_back(static_cast<uint32_t>(k));
            chain_resumes_.push_back(c->resume);
            go(c->cont, k + 1, k);
            if (jit::jit_settings().why_ops)
                why_line(fmt::format("[jit] {}: operation {} calls {} through its chain form\n", name_, k,
                                     callee_name(call)));
            return;
        }
        insts(b).resize(mark);
        f_.blocks[b].term = term::GiveUp{};
    }
    // The frame form counts it as neither interpreted nor native: the callee's code is its own
    // unit. The direct form hands it over as before, which decides whether that form pays.
    if (!frame_form()) {
        ++interpreted_;
        handed_back_[k] = 1;
    }
    call_leaves_.push_back(static_cast<uint32_t>(k));
    if (frame_form() && jit::jit_settings().why_ops) {
        why_line(fmt::format("[jit] {}: operation {} leaves for a call of {}, which may wait\n", name_, k,
                             callee_name(call)));
        if (!chain_call_refusal().empty())
            why_line(fmt::format("[jit] {}: operation {} makes no chain call of {}: {}\n", name_, k,
                                 callee_name(call), chain_call_refusal()));
    }
    f_.blocks[b].term = term::GiveUp{};
}

void Translator::eval_condition(uint32_t b, uint64_t k, uint64_t to) {
    ++interpreted_;
    if (jit::jit_settings().why_ops)
        why_line(fmt::format("[jit] {}: operation {} interpreted: {}\n", name_, k, describe(k)));
    const uint32_t taken = new_block();
    emit(b, inst::Sync{rt(OpKind::EvalOp), JitOperand::imm(static_cast<int64_t>(k)), JitOperand::imm(-1),
                       JitOperand::imm(1), taken});
    f_.blocks[b].term = term::GiveUp{};
    const uint32_t c = new_var();
    emit(taken, inst::Rt{rt(OpKind::TakeInt), c, {}});
    const uint32_t yes = new_block(), no = new_block();
    f_.blocks[taken].term = term::Branch{c, yes, no};
    go(yes, k + 1, k);
    go(no, to, k);
}

bool Translator::procedure_call(uint32_t b, uint64_t k, const op::Call& call) {
    // The interpreter makes the call on the frame and compiled code goes on after it; `uncounted`
    // when no `CallProc` counted the call's tier first.
    auto general = [&](uint32_t g, bool uncounted = false) {
        emit(g, inst::Sync{rt(OpKind::CallProc), JitOperand::imm(static_cast<int64_t>(k)),
                           JitOperand::imm(uncounted ? 1 : 0), JitOperand::imm(0), static_cast<uint32_t>(k + 1)});
        f_.blocks[g].term = term::Jump{static_cast<uint32_t>(k + 1)};
    };
    const size_t mark = insts(b).size();
    const uint32_t g = new_block();
    if (std::optional<uint32_t> fast = translate_procedure_call(*this, b, call, g)) {
        go(*fast, k + 1, k);
        // A call the fast tier does not make: the direct form leaves at it.
        if (frame_form()) general(g);
        else f_.blocks[g].term = term::Jump{leave_at(k, false)};
        return true;
    }
    insts(b).resize(mark);
    f_.blocks[g].term = term::GiveUp{};
    // Composite out and inout actuals that name shared places: the callee's version for them.
    if (std::optional<BoundCallBlocks> bc = translate_bound_call(*this, b, call)) {
        go(bc->cont, k + 1, k);
        if (frame_form()) general(bc->general);
        else f_.blocks[bc->general].term = term::Jump{leave_at(k, false)};
        if (jit::jit_settings().why_ops)
            why_line(fmt::format("[jit] {}: operation {} calls {} through its bound version\n", name_, k,
                                 callee_name(call)));
        return true;
    }
    insts(b).resize(mark);
    if (!frame_form()) return false;
    ++interpreted_;
    handed_back_[k] = 1;
    if (jit::jit_settings().why_ops)
        why_line(fmt::format("[jit] {}: operation {} interpreted: {}\n", name_, k, describe(k)));
    general(b, true);
    return true;
}

bool Translator::fall_back(uint32_t b, uint64_t k) {
    const CodeOp& op = code_.ops[k];
    if (!frame_form()) {
        hand_over(b, k, op.tag() == CodeOpTag::Wait);
        return true;
    }
    switch (op.tag()) {
        case CodeOpTag::VarAssign:
        case CodeOpTag::SigAssign:
        case CodeOpTag::Assert:
        case CodeOpTag::Report:
        case CodeOpTag::Elab:
        // Loops, case statements, forces and PSL directives that are not translated are one step
        // of the interpreter too; compiled code goes on where that step left the frame.
        case CodeOpTag::ForInit:
        case CodeOpTag::ForNext:
        case CodeOpTag::Case:
        case CodeOpTag::Force:
        case CodeOpTag::Psl:
            hand_over(b, k, false);
            return true;
        case CodeOpTag::Wait:
            hand_over(b, k, true);
            return true;
        case CodeOpTag::JumpIfNot:
            eval_condition(b, k, op.get_if<op::JumpIfNot>()->to);
            return true;
        default:
            break;
    }
    if (jit::jit_settings().why) {
        std::string where;
        if (std::optional<uint32_t> pos = statement_position(op)) where = location_text(ctx_.interp, code_, *pos);
        // A call of a procedure that may wait: the frame form cannot suspend inside it.
        const auto* call = op.get_if<op::Call>();
        const std::string what = call && may_wait(ctx_, call->proc)
                                     ? fmt::format("a call of {}: nested, or may wait",
                                                   ctx_.interp.db->text(ctx_.interp.db->decls[call->proc].name))
                                     : describe(k);
        why_line(fmt::format("[jit] {} not compiled{}: operation {} {}: {}\n", name_, "", k, where, what));
    }
    return false;
}

std::string Translator::describe(uint64_t k) const {
    std::string text;
    DebugWriter w(text);
    format_debug(w, code_.ops[k]);
    if (text.size() > 160) text.resize(160);
    return text;
}

// The value class of a local's type in the frame form: 0 scalar, 1 an array of scalars, arrays or
// records, 2 an access to such an array or to a record, 3 a record, 4 a two-dimensional array of
// scalars, 5 a protected object, 255 none (reals).
uint8_t frame_value_class(const sema::Db& db, TypeId t, int depth) {
    if (depth > 64) return 255;
    const TypeId base = sema::base_type(db, t);
    const sema::TypeDef& d = db.types[base];
    switch (d.kind()) {
        case sema::TypeKind::Enumeration:
        case sema::TypeKind::Integer:
        case sema::TypeKind::Physical:
        case sema::TypeKind::UniversalInteger:
            return 0;
        case sema::TypeKind::Array: {
            const auto& a = d.as<sema::ArrayDef>();
            if (a.indexes.size() >= 2 && a.indexes.size() <= kMatrixMaxDims)
                return frame_value_class(db, a.element, depth + 1) == 0 ? 4 : 255;
            if (a.indexes.size() != 1) return 255;
            const uint8_t e = frame_value_class(db, a.element, depth + 1);
            return e == 0 || e == 1 || e == 3 ? 1 : 255;
        }
        case sema::TypeKind::Access: {
            const uint8_t e = frame_value_class(db, d.as<sema::AccessDef>().designated, depth + 1);
            return e == 1 || e == 3 ? 2 : 255;
        }
        case sema::TypeKind::Record:
            return 3;
        case sema::TypeKind::Protected:
            return 5;
        default:
            return 255;
    }
}

bool Translator::scalar_slot(uint32_t slot, bool real) const {
    if (!code_.slots || slot >= code_.slots->order.size() || !ctx_.interp.db) return false;
    const sema::Db& db = *ctx_.interp.db;
    const sema::Decl& decl = db.decls[code_.slots->order[slot]];
    if (real) {
        const auto* o = decl.get_if<sema::ObjectData>();
        return o && is_real_class(db, o->type);
    }
    if (const auto* o = decl.get_if<sema::ObjectData>()) return frame_value_class(db, o->type) == 0;
    if (const auto* l = decl.get_if<sema::LoopParameterData>()) return frame_value_class(db, l->type) == 0;
    return false;
}

bool Translator::frame_form_accepts(const std::string& name) {
    const sema::Db& db = *ctx_.interp.db;
    if (code_.slots && code_.slots->size() > 4096) {
        refuse(name, "0 parameters");
        return false;
    }
    if (code_.slots) {
        for (const DeclId d : code_.slots->order) {
            const sema::Decl& decl = db.decls[d];
            const auto* o = decl.get_if<sema::ObjectData>();
            if (!o || (o->cls != sema::ObjectClass::Constant && o->cls != sema::ObjectClass::Variable)) continue;
            if (frame_value_class(db, o->type) == 255 && !is_real_class(db, o->type)) {
                refuse(name, fmt::format("local {} of type {}", db.text(decl.name), sema::type_display_name(db, o->type)));
                return false;
            }
        }
    }
    if (ctx_.process.region) {
        for (const DeclId d : db.regions[*ctx_.process.region].decls) {
            const sema::Decl& decl = db.decls[d];
            // Statement labels are declared here too; they hold nothing.
            if (decl.kind() == sema::DeclKind::Subprogram || decl.kind() == sema::DeclKind::Label) continue;
            // Files are opened by their declarations, which the interpreter elaborates.
            if (const auto* o = decl.get_if<sema::ObjectData>())
                if (o->cls == sema::ObjectClass::Constant || o->cls == sema::ObjectClass::Variable ||
                    o->cls == sema::ObjectClass::File)
                    continue;
            refuse(name, fmt::format("declaration {}", db.text(decl.name)));
            return false;
        }
    }
    return true;
}

// Translates operation k into block k; false when it is left to the interpreter as a whole.
bool Translator::op_block(uint64_t k) {
    const uint32_t b = static_cast<uint32_t>(k);
    const CodeOp& op = code_.ops[k];
    auto next = [&] { go(b, k + 1, k); };
    switch (op.tag()) {
        case CodeOpTag::VarAssign: {
            const auto& a = *op.get_if<op::VarAssign>();
            if (const auto* x = a.target.get_if<lx::Index>(); x && !ctx_.interp.has_return_identifiers) {
                if (!element_store(b, *x, a.target.ty, a.value) && !row_store(b, *x, a.value) &&
                    !row_element_store(b, *x, a.target.ty, a.value) && !assign_eval(b, k, a))
                    break;
                next();
                return true;
            }
            const auto* l = a.target.get_if<lx::Local>();
            // A body with return identifiers takes the interpreter's general assignment.
            if (ctx_.interp.has_return_identifiers) break;
            if (l && array_slot(l->slot) && row_copy(b, l->slot, a.value)) {
                next();
                return true;
            }
            if (l && matrix_slot(l->slot)) {
                if (!matrix_assign(b, l->slot, a.value)) break;
                next();
                return true;
            }
            // Parts of records and arrays, records, package variables: through the path table.
            if (!l || (place_frame_local(l->slot) && !array_slot(l->slot))) {
                if (a.value.tag() == LxTag::Allocator) {
                    if (!translate_allocation(*this, b, a.target, a.value)) break;
                    next();
                    return true;
                }
                if (!place_store(b, a.target, a.value) && !(l && designated_copy(b, l->slot, a.target.ty, a.value)) &&
                    !assign_eval(b, k, a))
                    break;
                next();
                return true;
            }
            if (is_real_class(real_db(), a.target.ty)) {
                // A REAL target (value class 11).
                const size_t mark = insts(b).size();
                std::optional<uint32_t> v = real_expr(b, a.value);
                const bool checked = v && emit_real_range_check(*this, *v, a.target.ty);
                std::optional<uint32_t> target = checked ? slot_var(l->slot, true, true) : std::nullopt;
                if (!target) {
                    insts(b).resize(mark);
                    break;
                }
                set_slot(b, *target, l->slot, *v);
                next();
                return true;
            }
            if (array_slot(l->slot)) {
                if (!fill_block(b, l->slot, a.value) && !bytes_assign(b, l->slot, a.value) &&
                    !word_call_assign(b, l->slot, a.value) && !place_store(b, a.target, a.value) && !designated_copy(b, l->slot, a.target.ty, a.value) &&
                    !concat_assign(b, l->slot, a.target.ty, a.value) &&
                    !constant_assign(b, l->slot, a.target.ty, a.value) && !assign_eval(b, k, a))
                    break;
                next();
                return true;
            }
            std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
            if (!range) break;
            const size_t mark = insts(b).size();
            std::optional<uint32_t> v = statement_expr(b, a.value);
            std::optional<uint32_t> target = v ? slot_var(l->slot, true) : std::nullopt;
            if (!target) {
                insts(b).resize(mark);
                break;
            }
            // A value the interpreter evaluated with an effect is checked there: a failed check
            // here would make the interpreter repeat the effect.
            const auto* last = std::get_if<inst::Rt>(&insts(b).back());
            if (last && (last->op == rt(OpKind::Eval) || last->op == rt(OpKind::Call)) && last->dst == *v &&
                evals_.back().effect)
                evals_.back().fit = a.target.ty.value;
            else
                emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
            set_slot(b, *target, l->slot, *v);
            next();
            return true;
        }
        case CodeOpTag::Jump:
            go(b, op.get_if<op::Jump>()->to, k);
            return true;
        case CodeOpTag::JumpIfNot: {
            const auto& j = *op.get_if<op::JumpIfNot>();
            const size_t mark = insts(b).size();
            std::optional<uint32_t> c = statement_expr(b, j.cond);
            if (!c) {
                insts(b).resize(mark);
                break;
            }
            // The branch to the loop's end or to a backward target goes through `go`.
            const uint32_t yes = new_block(), no = new_block();
            f_.blocks[b].term = term::Branch{*c, yes, no};
            go(yes, k + 1, k);
            go(no, j.to, k);
            return true;
        }
        case CodeOpTag::FastFor:
            // The ordinary loop code follows.
            next();
            return true;
        case CodeOpTag::ForInit: {
            const auto& fi = *op.get_if<op::ForInit>();
            const auto* ex = std::get_if<lx::Explicit>(&fi.range.kind);
            // The range of an array local of static bounds (`v'range`): its bounds in constants.
            const auto* of = std::get_if<lx::OfArray>(&fi.range.kind);
            const auto* local = of && of->dim == 0 ? of->prefix.get_if<lx::Local>() : nullptr;
            const std::optional<StaticBounds> sb = local ? static_bounds(local->slot) : std::nullopt;
            if (!ex && !sb) break;
            const size_t mark = insts(b).size();
            Dir dir = ex ? ex->dir : sb->asc != of->reverse ? Dir::To : Dir::Downto;
            std::optional<uint32_t> left, right;
            int64_t left_known = 0, right_known = 0;  // of static bounds
            if (ex) {
                left = expr(b, ex->left);
                right = left ? expr(b, ex->right) : std::nullopt;
            } else {
                // An empty array's range is empty both ways.
                const int64_t l = sb->left, r = sb->asc ? l + sb->len - 1 : l - sb->len + 1;
                left_known = of->reverse ? r : l;
                right_known = of->reverse ? l : r;
                left = constant(b, left_known);
                right = constant(b, right_known);
            }
            std::optional<uint32_t> slot = right ? slot_var(fi.slot, true) : std::nullopt;
            std::optional<uint32_t> first = slot ? loop_var(fi.state, UnitWord::Kind::LoopFirst) : std::nullopt;
            std::optional<uint32_t> last = first ? loop_var(fi.state, UnitWord::Kind::LoopLast) : std::nullopt;
            std::optional<uint32_t> step = last ? loop_var(fi.state, UnitWord::Kind::LoopStep) : std::nullopt;
            if (!step) {
                insts(b).resize(mark);
                break;
            }
            // A range that is not empty must lie in the loop parameter's type: the interpreter
            // reports one that does not.
            std::optional<std::pair<int64_t, int64_t>> in_type;
            if (code_.slots && fi.slot < code_.slots->order.size())
                if (const auto* lp = real_db().decls[code_.slots->order[fi.slot]].get_if<sema::LoopParameterData>())
                    in_type = static_range(sema::base_type(real_db(), lp->type));
            if (!in_type) {
                insts(b).resize(mark);
                break;
            }
            const uint32_t empty = new_var();
            emit(b, inst::Bin{dir == Dir::To ? JitBinOp::Gt : JitBinOp::Lt, empty, *left, *right});
            const uint32_t exit = new_block(), start = new_block();
            f_.blocks[b].term = term::Branch{empty, exit, start};
            go(exit, fi.exit, k);
            const TypeId param_ty = sema::base_type(real_db(), real_db().decls[code_.slots->order[fi.slot]].get_if<sema::LoopParameterData>()->type);
            for (const auto& [bound, var, fixed] : {std::tuple{ex ? &ex->left : nullptr, *left, left_known},
                                                    std::tuple{ex ? &ex->right : nullptr, *right, right_known}}) {
                std::optional<Value> known = bound ? static_scalar_value(ctx_, *bound, frame_) : std::nullopt;
                if (!bound) known = Value::of_int(fixed);
                if (known && known->is_int() && known->int_value() >= in_type->first &&
                    known->int_value() <= in_type->second)
                    continue;
                emit(start, inst::Check{var, in_type->first, in_type->second, param_ty.value, true});
            }
            emit(start, inst::Copy{*first, *left});
            emit(start, inst::Copy{*last, *right});
            emit(start, inst::Const{*step, dir == Dir::To ? 1 : -1});
            set_slot(start, *slot, fi.slot, *left);
            go(start, k + 1, k);
            return true;
        }
        case CodeOpTag::ForNext: {
            const auto& fn = *op.get_if<op::ForNext>();
            std::optional<uint32_t> slot = slot_var(fn.slot, true);
            std::optional<uint32_t> last = slot ? loop_var(fn.state, UnitWord::Kind::LoopLast) : std::nullopt;
            std::optional<uint32_t> step = last ? loop_var(fn.state, UnitWord::Kind::LoopStep) : std::nullopt;
            if (!step) break;
            // Only a slot that holds a value counts; the interpreter leaves the loop otherwise.
            const uint32_t done = new_var();
            emit(b, inst::Bin{JitBinOp::Eq, done, *slot, *last});
            const uint32_t absent = new_var();
            emit(b, inst::Bin{JitBinOp::Eq, absent, present_.at(fn.slot), constant(b, 0)});
            const uint32_t out = new_var();
            emit(b, inst::Bin{JitBinOp::Or, out, done, absent});
            const uint32_t exit = new_block(), again = new_block();
            f_.blocks[b].term = term::Branch{out, exit, again};
            go(exit, k + 1, k);
            emit(again, inst::Bin{JitBinOp::WrapAdd, *slot, *slot, *step});
            go(again, fn.body, k);
            return true;
        }
        case CodeOpTag::Case: {
            const auto& c = *op.get_if<op::Case>();
            if (c.matching) break;
            const size_t mark = insts(b).size();
            std::optional<uint32_t> x = expr(b, c.expr);
            // An array of up to eight small elements (a std_logic_vector) is compared as one
            // key word: element k in byte k, the choices' keys computed here.
            const auto* sig = c.expr.get_if<lx::Signal>();
            const bool signal_key = !x && sig && sig->row != lx::kNoRow && ctx_.interp.db &&
                                    frame_value_class(*ctx_.interp.db, c.expr.ty) == 1;
            // Any other byte array (a slice of a signal or port) gives its bytes, keyed the same.
            const bool bytes_key = !x && !signal_key && is_byte_value_type(real_db(), c.expr.ty);
            const bool keyed = signal_key || bytes_key;
            if (!x && !keyed) break;
            uint64_t key_len = 0;
            // Each alternative: a test block per choice, in order; no match leaves it to the
            // interpreter, which reports it.
            struct Test {
                int64_t lo, hi;
                bool others;
                uint64_t to;
            };
            std::vector<Test> tests;
            bool simple = true;
            for (const auto& [choices, to] : c.alts) {
                for (const LChoice& ch : choices) {
                    if (std::holds_alternative<lx::OthersChoice>(ch.kind)) {
                        tests.push_back({0, 0, true, to});
                    } else if (const Lx* e = std::get_if<Lx>(&ch.kind); e && keyed) {
                        std::optional<int64_t> key = array_key(*e, key_len);
                        if (!key) simple = false;
                        else tests.push_back({*key, *key, false, to});
                    } else if (const Lx* e = std::get_if<Lx>(&ch.kind)) {
                        const auto* k2 = e->get_if<lx::Const>();
                        if (!k2 || !k2->value.is_int()) simple = false;
                        else tests.push_back({k2->value.int_value(), k2->value.int_value(), false, to});
                    } else if (keyed) {
                        simple = false;
                    } else if (const LRange* r = std::get_if<LRange>(&ch.kind)) {
                        const auto* ex = std::get_if<lx::Explicit>(&r->kind);
                        const auto* lo = ex ? ex->left.get_if<lx::Const>() : nullptr;
                        const auto* hi = ex ? ex->right.get_if<lx::Const>() : nullptr;
                        if (!lo || !hi || !lo->value.is_int() || !hi->value.is_int()) {
                            simple = false;
                        } else {
                            int64_t a = lo->value.int_value(), z = hi->value.int_value();
                            if (ex->dir == Dir::Downto) std::swap(a, z);
                            tests.push_back({a, z, false, to});
                        }
                    } else {
                        simple = false;
                    }
                }
            }
            if (!simple || (keyed && key_len == 0)) {
                insts(b).resize(mark);
                break;
            }
            if (signal_key) {
                // The runtime reads the signal's elements as the key, or leaves when its length
                // is not the choices' (the interpreter reports that).
                x = new_var();
                emit(b, inst::Rt{rt(OpKind::SigConst), *x,
                                 {JitOperand::imm(sig->row), JitOperand::imm(static_cast<int64_t>(key_len))}});
            } else if (bytes_key) {
                // Element k in byte k; another length is the interpreter's to report.
                std::optional<ByteValue> v = bytes_value(b, c.expr);
                if (!v || v->len != key_len) {
                    insts(b).resize(mark);
                    break;
                }
                x = constant(b, 0);
                for (uint32_t i = 0; i < v->len; ++i) {
                    const uint32_t e = new_var(), part = new_var(), sum = new_var();
                    emit(b, inst::Load8{e, v->ptr, constant(b, i)});
                    emit(b, inst::Bin{JitBinOp::Mul, part, e, constant(b, int64_t{1} << (8 * i))});
                    emit(b, inst::Bin{JitBinOp::Add, sum, *x, part});
                    x = sum;
                }
            }
            uint32_t at = b;
            for (const Test& t : tests) {
                if (t.others) {
                    go(at, t.to, k);
                    return true;
                }
                const uint32_t in = new_var();
                if (t.lo == t.hi) {
                    emit(at, inst::Bin{JitBinOp::Eq, in, *x, constant(at, t.lo)});
                } else {
                    const uint32_t ge = new_var(), le = new_var();
                    emit(at, inst::Bin{JitBinOp::Ge, ge, *x, constant(at, t.lo)});
                    emit(at, inst::Bin{JitBinOp::Le, le, *x, constant(at, t.hi)});
                    emit(at, inst::Bin{JitBinOp::And, in, ge, le});
                }
                const uint32_t hit = new_block(), miss = new_block();
                f_.blocks[at].term = term::Branch{in, hit, miss};
                go(hit, t.to, k);
                at = miss;
            }
            f_.blocks[at].term = term::Jump{leave_at(k, false)};
            return true;
        }
        case CodeOpTag::Elab: {
            // A scalar object with an initial value that compiled code computes.
            const auto& e = *op.get_if<op::Elab>();
            if (frame_form() && elab_constant(b, e)) {
                next();
                return true;
            }
            if (!e.plain || e.shape || frame_.return_value || ctx_.interp.has_return_identifiers) break;
            if (is_real_class(real_db(), e.plain->second)) {
                // A REAL object: its initial value, or its subtype's left bound.
                const size_t mark = insts(b).size();
                real_block_ = b;
                std::optional<uint32_t> v = e.init ? real_expr(b, *e.init) : emit_real_default(*this, e.plain->second);
                const bool checked = v && emit_real_range_check(*this, *v, e.plain->second);
                std::optional<uint32_t> target = checked ? slot_var(e.plain->first, true, true) : std::nullopt;
                if (!target) {
                    insts(b).resize(mark);
                    break;
                }
                set_slot(b, *target, e.plain->first, *v);
                next();
                return true;
            }
            if (!e.init) {
                // No initial value: the subtype's left bound, when it is static.
                auto r = cached_scalar_range(ctx_, e.plain->second, frame_);
                if (!r || r->fast_kind != 3 || r->dir > 1) break;
                std::optional<uint32_t> target = slot_var(e.plain->first, true);
                if (!target) break;
                const uint32_t v = new_var();
                emit(b, inst::Const{v, r->left});
                set_slot(b, *target, e.plain->first, v);
                next();
                return true;
            }
            std::optional<std::pair<int64_t, int64_t>> range = static_range(e.plain->second);
            if (!range) break;
            const size_t mark = insts(b).size();
            std::optional<uint32_t> v = expr(b, *e.init);
            std::optional<uint32_t> target = v ? slot_var(e.plain->first, true) : std::nullopt;
            if (!target) {
                insts(b).resize(mark);
                break;
            }
            emit(b, inst::Check{*v, range->first, range->second, e.plain->second.value, true});
            set_slot(b, *target, e.plain->first, *v);
            next();
            return true;
        }
        case CodeOpTag::Wait:
            hand_over(b, k, true);
            return true;
        case CodeOpTag::Assert:
        case CodeOpTag::Report:
            if (report_block(b, k)) return true;
            hand_over(b, k, false);
            return true;
        case CodeOpTag::SigAssign: {
            const SignalMark mark = signal_mark();
            const auto& a = *op.get_if<op::SigAssign>();
            const auto blocks = static_cast<uint32_t>(f_.blocks.size());
            const size_t evals = evals_.size(), refreshes = refreshes_.size();
            // A drive after a call the interpreter makes for compiled code could still leave,
            // which would make the call again: such an assignment is the interpreter's whole.
            if (code_.process && translate_signal_assign(*this, b, a) && !effect_evals(b, blocks)) {
                next();
                return true;
            }
            insts(b).resize(3);  // its Pos and the budget step
            signal_cut_back(mark);
            evals_.resize(evals);
            refreshes_.resize(refreshes);
            drop_blocks(blocks, k);
            if (runtime_drive(b, k, a)) {
                next();
                return true;
            }
            hand_over(b, k, false);
            return true;
        }
        case CodeOpTag::Force:
            hand_over(b, k, false);
            return true;
        case CodeOpTag::End:
            // A process without a sensitivity list that waited in this pass goes on at the top of
            // its body (a wait always leaves compiled code, so the pass waited when the entry
            // came after a wait); any other end is the interpreter's.
            if (code_.process && !ctx_.process.has_sensitivity && !ctx_.process.run_once) {
                uint64_t top = 0;
                while (top < code_.ops.size() && code_.ops[top].tag() == CodeOpTag::Elab) ++top;
                if (!waited_) {
                    waited_ = new_var();
                    f_.saved_vars.push_back(*waited_);
                    words_.push_back({UnitWord::Kind::Waited, 0, 0});
                }
                const uint32_t again = new_block(), end = new_block();
                f_.blocks[b].term = term::Branch{*waited_, again, end};
                emit(again, inst::Const{*waited_, 0});
                go(again, top, k);
                f_.blocks[end].term = term::GiveUp{};
                return true;
            }
            // The interpreter's body end rule: the next activation starts compiled again. Not an
            // interpreted operation: the end is not among those counted.
            if (!frame_form()) handed_back_[k] = 1;
            f_.blocks[b].term = term::GiveUp{};
            return true;
        case CodeOpTag::Call: {
            if (deallocate_block(b, *op.get_if<op::Call>()) || line_write_block(b, *op.get_if<op::Call>()) ||
                write_line_block(b, *op.get_if<op::Call>())) {
                next();
                return true;
            }
            // The interpreter makes the call and goes on; at one that may wait compiled code
            // leaves, and it is entered again when the call has returned.
            const auto& call = *op.get_if<op::Call>();
            const bool waits = may_wait(ctx_, call.proc);
            if (waits) {
                waiting_call(b, k, call);
                return true;
            }
            if (procedure_call(b, k, call)) return true;
            ++interpreted_;
            handed_back_[k] = 1;
            if (frame_form() && jit::jit_settings().why_ops)
                why_line(fmt::format("[jit] {}: operation {} interpreted: {}\n", name_, k, describe(k)));
            f_.blocks[b].term = term::GiveUp{};
            return true;
        }
        case CodeOpTag::Psl:
            if (frame_form()) break;
            ++interpreted_;
            handed_back_[k] = 1;
            f_.blocks[b].term = term::GiveUp{};
            return true;
        default:
            // Returns: the interpreter goes on from here; the frame form refuses them.
            if (frame_form()) break;
            ++interpreted_;
            handed_back_[k] = 1;
            f_.blocks[b].term = term::GiveUp{};
            return true;
    }
    return false;
}

// An assertion or report whose message is a literal (or the default) and whose condition and
// severity compiled code computes: the runtime reports it (`Sync Report`: the operation, 0 for
// "Assertion violation." or 1 for the operation's own message, the severity).
// The image a message part computes: `T'image(x)` or `to_string(x)` of an integer type (its
// decimal text) or of an enumeration of at most 256 literals (a text per literal, made here).
struct MessageImage {
    const Lx* arg = nullptr;  // null: not such a part
    TypeId ty{};
    bool literals = false;    // an enumeration
    bool to_string = false;   // to_string's text (a character literal without its quotes)
};

MessageImage message_image(const sema::Db& db, const Lx& part) {
    auto kind = [&](TypeId t, bool to_string, const Lx* arg) {
        MessageImage m;
        if (!t.valid()) return m;
        const sema::TypeKind k = sema::base_kind(db, t);
        const auto* en = db.types[sema::base_type(db, t)].get_if<sema::EnumerationDef>();
        if (k != sema::TypeKind::Integer && k != sema::TypeKind::UniversalInteger && !(en && en->literals.size() <= 256))
            return m;
        m.arg = arg;
        m.ty = t;
        m.literals = en != nullptr;
        m.to_string = to_string;
        return m;
    };
    if (const auto* at = part.get_if<lx::Attr>()) {
        const auto* prefix = std::get_if<lx::TypePrefix>(&at->prefix);
        if (at->attr == AttrKind::Image && prefix && at->arg) return kind(prefix->ty, false, at->arg.get());
        return {};
    }
    if (const auto* c = part.get_if<lx::Call>()) {
        const auto* sub = db.decls[c->func].get_if<sema::SubprogramData>();
        if (!sub || !sub->is_predefined() || sub->body.op != PredefOp::ToString || c->object || c->args.size() != 1)
            return {};
        const auto* v = std::get_if<lx::ValueArg>(&c->args[0].kind);
        if (v) return kind(v->value.ty, true, &v->value);
    }
    return {};
}

bool Translator::message_parts(uint32_t b, const Lx& m, uint32_t& images) {
    const sema::Db* db = ctx_.interp.db;
    if (!db) return false;
    // Every value first: a part the interpreter evaluates hands its locals over in the same
    // argument words the images take.
    std::vector<std::pair<uint32_t, int64_t>> values;
    auto part = [&](const Lx& p) {
        if (p.tag() == LxTag::Str || p.tag() == LxTag::Const) return true;
        const MessageImage im = message_image(*db, p);
        if (!im.arg || images >= 16 || !word_type(im.arg->ty)) return false;
        std::optional<uint32_t> v = expr(b, *im.arg);
        if (!v) return false;
        // An enumeration's texts are unit constants from `table` - 1 on, one per literal.
        int64_t table = 0;
        if (im.literals) {
            const auto& en = db->types[sema::base_type(*db, im.ty)].as<sema::EnumerationDef>();
            std::vector<Value> texts;
            for (size_t k = 0; k < en.literals.size(); ++k) {
                const Value pos = Value::of_int(static_cast<int64_t>(k));
                texts.push_back(string_value(im.to_string ? element_image(*db, im.ty, pos)
                                                          : composite_image(*db, im.ty, pos)));
            }
            size_t base = 0;
            while (base + texts.size() <= constants_.size() &&
                   !std::equal(texts.begin(), texts.end(), constants_.begin() + static_cast<std::ptrdiff_t>(base),
                               same_constant))
                ++base;
            if (base + texts.size() > constants_.size()) {
                base = constants_.size();
                for (Value& t : texts) constants_.push_back(std::move(t));
            }
            table = static_cast<int64_t>(base) + 1;
        }
        values.emplace_back(*v, table);
        ++images;
        return true;
    };
    bool taken = false;
    if (const auto* cat = m.get_if<lx::Concat>()) {
        taken = std::all_of(cat->parts.begin(), cat->parts.end(), [&](const auto& p) { return part(p.first); });
    } else {
        taken = m.tag() != LxTag::Str && m.tag() != LxTag::Const && part(m);
    }
    if (!taken) return false;
    for (size_t i = 0; i < values.size(); ++i)
        emit(b, inst::Rt{rt(OpKind::ArgInt), std::nullopt,
                         {JitOperand::imm(static_cast<int64_t>(i)), JitOperand::var(values[i].first),
                          JitOperand::imm(values[i].second)}});
    return true;
}

std::optional<int64_t> Translator::array_key(const Lx& choice, uint64_t& len) {
    std::optional<Value> v;
    if (choice.tag() == LxTag::Str || choice.tag() == LxTag::Const) {
        EvalResult r = eval_expr(ctx_, choice, frame_);
        if (r) v = std::move(*r);
    } else if (choice.tag() == LxTag::Global) {
        // A named constant (of a package or of the design unit).
        v = place_constant(choice);
    }
    if (!v || !v->is_array()) return std::nullopt;
    const Array& a = v->array();
    if (a.length() == 0 || a.length() > 8 || (len != 0 && a.length() != len)) return std::nullopt;
    uint64_t key = 0;
    for (uint64_t i = 0; i < a.length(); ++i) {
        const Value e = array_get(a, i);
        if (!e.is_int() || e.int_value() < 0 || e.int_value() > 255) return std::nullopt;
        key |= static_cast<uint64_t>(e.int_value()) << (8 * i);
    }
    len = a.length();
    return static_cast<int64_t>(key);
}

// `v := (others => x)` for an array variable whose elements take every value of an enumeration
// (std_logic, bit, character): the runtime fills the variable's array, keeping its bounds
// (`Fill`). Elements of a narrower subtype stay with the interpreter.
bool Translator::fill_block(uint32_t b, uint32_t slot, const Lx& value) {
    const auto* agg = value.get_if<lx::Aggregate>();
    const sema::Db* db = ctx_.interp.db;
    if (!agg || !db || agg->elements.size() != 1 || agg->elements[0].choices.size() != 1 ||
        !std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind))
        return false;
    const auto* arr = db->types[sema::base_type(*db, value.ty)].get_if<sema::ArrayDef>();
    if (!arr || arr->indexes.size() != 1 || !word_type(arr->element)) return false;
    const auto* en = db->types[sema::base_type(*db, arr->element)].get_if<sema::EnumerationDef>();
    std::optional<std::pair<int64_t, int64_t>> range = static_range(arr->element);
    if (!en || !range || range->first != 0 || range->second + 1 != static_cast<int64_t>(en->literals.size()))
        return false;
    const size_t mark = insts(b).size();
    std::optional<uint32_t> x = expr(b, agg->elements[0].value);
    if (!x) {
        insts(b).resize(mark);
        return false;
    }
    emit(b, inst::Rt{rt(OpKind::Fill), std::nullopt, {JitOperand::imm(slot), JitOperand::var(*x)}});
    view_refresh(b, slot, std::nullopt);
    return true;
}

// An array variable or constant of scalars of a static subtype, declared without an initial
// value or with a literal one: its first value is computed here (the interpreter's default or fitted literal) and the
// runtime stores it (`Const`). Anything that fails here stays with the interpreter.
// Whether evaluating `e` now gives what the run would: literals, package constants, static
// scalars and aggregates of these.
bool Translator::static_init(const Lx& e) {
    switch (e.tag()) {
        case LxTag::Const:
        case LxTag::Str:
            return true;
        case LxTag::Global: {
            const auto* o = real_db().decls[e.get_if<lx::Global>()->decl].get_if<sema::ObjectData>();
            return o && o->cls == sema::ObjectClass::Constant && o->interface == sema::InterfaceKind::None;
        }
        case LxTag::Qualified:
            return static_init(*e.get_if<lx::Qualified>()->operand);
        case LxTag::Aggregate:
            for (const LElement& el : e.get_if<lx::Aggregate>()->elements) {
                for (const LChoice& c : el.choices) {
                    const Lx* index = std::get_if<Lx>(&c.kind);
                    if (!std::holds_alternative<lx::FieldChoice>(c.kind) && !std::holds_alternative<lx::OthersChoice>(c.kind) &&
                        !(index && static_init(*index)))
                        return false;
                }
                if (!static_init(el.value)) return false;
            }
            return true;
        default: {
            std::optional<Value> v = static_scalar_value(ctx_, e, frame_);
            return v && v->is_int();
        }
    }
}

bool Translator::elab_constant(uint32_t b, const op::Elab& e) {
    const sema::Db* db = ctx_.interp.db;
    if (!db || e.shape || ctx_.interp.has_return_identifiers || !code_.slots) return false;
    const auto* o = db->decls[e.decl].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant)) return false;
    const std::optional<uint32_t> slot = code_.slots->find(e.decl);
    if (!slot) return false;
    // A record of a flat layout, whose value holds only scalars and arrays of static bounds.
    const bool record = sema::base_kind(*db, o->type) == sema::TypeKind::Record && place_frame_local(*slot) &&
                        place_layout(o->type) != nullptr;
    // Without an initial value: also access values (null) and arrays of records, their default.
    const bool other = !record && !e.init && place_frame_local(*slot);
    if (!record && !other) {
        const auto* arr = db->types[sema::base_type(*db, o->type)].get_if<sema::ArrayDef>();
        // An array of scalars in a byte-array slot, or of byte arrays (std_logic_vector rows) in the frame.
        const bool rows = arr && is_byte_value_type(*db, arr->element) && place_frame_local(*slot);
        if (!arr || arr->indexes.size() != 1 || (!rows && (!word_type(arr->element) || !array_slot(*slot)))) return false;
    }
    // Only a subtype whose bounds need nothing of the run (no generic, no call): computing them
    // here runs nothing the interpreter would not.
    if (!type_is_static(ctx_.interp.statics, *db, o->type)) return false;
    EvalResult v = std::unexpected(std::string());
    if (!e.init) {
        v = default_value(ctx_, o->type, frame_);
    } else if (e.init->tag() == LxTag::Str || e.init->tag() == LxTag::Const || static_init(*e.init)) {
        v = eval_expr(ctx_, *e.init, frame_);
        if (v) v = fit_to_subtype(ctx_, std::move(*v), o->type, frame_);
    }
    if (record) {
        if (!v || !v->is_record()) return false;
    } else if (other && v && v->is_access()) {
        if (v->access_key()) return false;
    } else if (other && v && v->is_record()) {
        // A record of another layout (access or REAL fields): its default value.
    } else if (!v || !v->is_array() || v->array().length() == 0) {
        // A null array keeps its elements' shape: the interpreter's.
        return false;
    }
    uint32_t k = 0;
    while (k < constants_.size() && !same_constant(constants_[k], *v)) ++k;
    if (k == constants_.size()) constants_.push_back(std::move(*v));
    emit(b, inst::Rt{rt(OpKind::Const), std::nullopt, {JitOperand::imm(*slot), JitOperand::imm(k)}});
    view_refresh(b, *slot, std::nullopt);
    return true;
}

bool Translator::report_block(uint32_t b, uint64_t k) {
    if (code_.ieee) return false;
    const CodeOp& op = code_.ops[k];
    const auto* a = op.get_if<op::Assert>();
    const auto* r = op.get_if<op::Report>();
    const Lx* message = a ? (a->report ? &*a->report : nullptr) : &r->report;
    const std::optional<Lx>& severity = a ? a->severity : r->severity;
    const size_t mark = insts(b).size();
    // The message: none (0), a literal (1), or literals and integer images (2), whose values
    // compiled code hands over first (`ArgInt`); or bytes compiled code computes where the
    // report is made (`ReportBytes`).
    int64_t kind = 0;
    bool bytes = false;
    if (message && message->tag() == LxTag::Str) {
        kind = 1;
    } else if (message) {
        uint32_t images = 0;
        if (!message_parts(b, *message, images)) {
            insts(b).resize(mark);
            const uint32_t area = f_.area_size;
            const size_t sites = byte_sites_.size(), paths = paths_.size();
            bytes = message_bytes(b, *message).has_value();
            insts(b).resize(mark);
            f_.area_size = area;
            byte_sites_.resize(sites);
            paths_.resize(paths);
            if (!bytes) return false;
        }
        kind = 2;
    }
    JitOperand level = JitOperand::imm(a ? 2 : 0);
    if (severity) {
        if (const auto* c = severity->get_if<lx::Const>(); c && c->value.is_int()) {
            level = JitOperand::imm(c->value.int_value());
        } else if (std::optional<uint32_t> v = expr(b, *severity)) {
            level = JitOperand::var(*v);
        } else {
            insts(b).resize(mark);
            return false;
        }
    }
    std::optional<uint32_t> holds;
    if (a) {
        holds = expr(b, a->cond);
        if (!holds) {
            insts(b).resize(mark);
            return false;
        }
    }
    // The report in block `at`: bytes report and then leave when the run is asked to stop.
    const uint32_t pass = a ? new_block() : 0;
    const uint32_t at = a ? new_block() : b;
    const size_t at_mark = insts(at).size();
    // What the message places in the arena is released once reported.
    const uint32_t placed = bytes ? new_var() : 0;
    if (bytes) emit(at, inst::Mark{placed});
    std::optional<std::pair<uint32_t, JitOperand>> text = bytes ? message_bytes(at, *message) : std::nullopt;
    if (bytes && !text) {
        insts(at).resize(at_mark);
        insts(b).resize(mark);
        return false;
    }
    if (a) {
        f_.blocks[b].term = term::Branch{*holds, pass, at};
        go(pass, k + 1, k);
    }
    if (!text) {
        emit(at, inst::Sync{rt(OpKind::Report), JitOperand::imm(static_cast<int64_t>(k)), JitOperand::imm(kind), level,
                            static_cast<uint32_t>(k + 1)});
        f_.blocks[at].term = term::Jump{static_cast<uint32_t>(k + 1)};
        return true;
    }
    const std::optional<uint32_t> pos = statement_position(op);
    emit(at, inst::Rt{rt(OpKind::ReportBytes), std::nullopt,
                      {JitOperand::var(text->first), text->second, level,
                       JitOperand::imm(pos ? int64_t{*pos} + 1 : 0)}});
    emit(at, inst::Release{placed});
    const uint32_t stop = new_var();
    emit(at, inst::Stopping{stop});
    f_.blocks[at].term = term::Branch{stop, leave_at(k + 1, false), static_cast<uint32_t>(k + 1)};
    return true;
}

// Enumerations whose images a byte message selects among in compiled code.
inline constexpr size_t kImageSelectLiterals = 16;
// The longest vector whose to_string text a byte message makes element by element.
inline constexpr uint32_t kVectorTextMax = 128;

// Text known now at a new place of the scratch area.
std::optional<std::pair<uint32_t, JitOperand>> Translator::text_bytes(uint32_t b, const std::vector<uint8_t>& bytes) {
    std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(std::max<size_t>(bytes.size(), 1)));
    if (!off || bytes.size() > kByteScratchLimit) return std::nullopt;
    const uint32_t p = new_var();
    emit(b, inst::Area{p, *off});
    for (size_t k = 0; k < bytes.size(); k += 8) {
        int64_t w = 0;
        std::memcpy(&w, bytes.data() + k, std::min<size_t>(8, bytes.size() - k));
        const uint32_t at = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, at, p, constant(b, static_cast<int64_t>(k))});
        if (k + 8 <= bytes.size()) {
            emit(b, inst::Store64{at, constant(b, w)});
            continue;
        }
        for (size_t i = k; i < bytes.size(); ++i)
            emit(b, inst::Store8{p, constant(b, static_cast<int64_t>(i)), constant(b, bytes[i])});
    }
    return std::pair{p, JitOperand::imm(static_cast<int64_t>(bytes.size()))};
}

// The text of a vector whose element literals are characters (to_string, TEXTIO's WRITE): each
// element's character looked up in a table of the literals' texts.
std::optional<std::pair<uint32_t, JitOperand>> Translator::logic_text(uint32_t b, const Lx& e) {
    const sema::Db& db = real_db();
    if (!is_byte_value_type(db, e.ty)) return std::nullopt;
    const auto* arr = db.types[sema::base_type(db, e.ty)].get_if<sema::ArrayDef>();
    const auto* en = arr ? db.types[sema::base_type(db, arr->element)].get_if<sema::EnumerationDef>() : nullptr;
    if (!en || en->literals.size() > 256) return std::nullopt;
    std::vector<uint8_t> table;
    for (size_t k = 0; k < en->literals.size(); ++k) {
        const std::string t = element_image(db, arr->element, Value::of_int(static_cast<int64_t>(k)));
        if (t.size() != 1) return std::nullopt;
        table.push_back(static_cast<uint8_t>(t[0]));
    }
    std::optional<ByteValue> v = place_bytes(b, e);
    if (!v || v->len > kVectorTextMax) return std::nullopt;
    std::optional<std::pair<uint32_t, JitOperand>> tab = text_bytes(b, table);
    std::optional<uint32_t> off = tab ? bytes_area(std::max<uint32_t>(v->len, 1)) : std::nullopt;
    if (!off) return std::nullopt;
    const uint32_t dst = new_var();
    emit(b, inst::Area{dst, *off});
    for (uint32_t i = 0; i < v->len; ++i) {
        const uint32_t at = constant(b, i), x = new_var(), ch = new_var();
        emit(b, inst::Load8{x, v->ptr, at});
        emit(b, inst::Load8{ch, tab->first, x});
        emit(b, inst::Store8{dst, at, ch});
    }
    return std::pair{dst, JitOperand::imm(v->len)};
}

std::optional<DigitText> Translator::digit_function(DeclId f) {
    const sema::Db& db = real_db();
    auto width = [](std::string_view n) -> unsigned {
        if (n == "to_hstring" || n == "to_hex_string") return 4;
        if (n == "to_ostring" || n == "to_octal_string") return 3;
        return 0;
    };
    for (const char* package : {"std_logic_1164", "numeric_std"}) {
        std::optional<IeeeSignature> sig = ieee_signature(*this, f, package);
        if (!sig) continue;
        const unsigned w = sig->params.size() == 1 ? width(sig->name) : 0;
        const std::string& t = w ? sig->params[0] : std::string();
        if (t == "std_ulogic_vector" || t == "unresolved_unsigned") return DigitText{w, DigitPad::ZeroOrZ};
        if (t == "unresolved_signed") return DigitText{w, DigitPad::Sign};
        return std::nullopt;
    }
    // std.standard's, of bit vectors.
    const auto* sub = db.decls[f].get_if<sema::SubprogramData>();
    const auto* p = sub && sub->is_predefined() && sub->params.size() == 1
                        ? db.decls[sub->params[0]].get_if<sema::ObjectData>()
                        : nullptr;
    const auto* arr = p ? db.types[sema::base_type(db, p->type)].get_if<sema::ArrayDef>() : nullptr;
    const auto* en = arr ? db.types[sema::base_type(db, arr->element)].get_if<sema::EnumerationDef>() : nullptr;
    const unsigned w = en && en->literals.size() == 2 ? width(db.text(db.decls[f].name)) : 0;
    if (!w) return std::nullopt;
    return DigitText{w, DigitPad::Zero};
}

// The digits of a std_ulogic or bit vector: each element's class (0, 1, 'Z', other) from a
// table, a digit's classes joined into an index, the index's character from a second table
// ('X' for any other, 'Z' for all 'Z', 'X' for some 'Z').
std::optional<std::pair<uint32_t, JitOperand>> Translator::digit_text(uint32_t b, const Lx& e, DigitText d) {
    std::optional<ByteValue> v = is_byte_value_type(real_db(), e.ty) ? place_bytes(b, e) : std::nullopt;
    if (!v || v->len == 0 || v->len > kVectorTextMax) return std::nullopt;
    const unsigned w = d.width;
    const std::vector<uint8_t> classes =
        d.pad == DigitPad::Zero ? std::vector<uint8_t>{0, 1} : std::vector<uint8_t>{3, 3, 0, 1, 2, 3, 0, 1, 3};
    std::vector<uint8_t> chars(size_t{1} << (2 * w));
    for (size_t idx = 0; idx < chars.size(); ++idx) {
        unsigned digit = 0, z = 0;
        bool other = false;
        for (unsigned j = 0; j < w; ++j) {
            const unsigned c = (idx >> (2 * (w - 1 - j))) & 3;
            digit = digit * 2 + (c == 1);
            z += c == 2;
            other = other || c == 3;
        }
        chars[idx] = other || (z > 0 && z < w) ? 'X' : z == w ? 'Z' : "0123456789ABCDEF"[digit];
    }
    std::optional<std::pair<uint32_t, JitOperand>> cls = text_bytes(b, classes);
    std::optional<std::pair<uint32_t, JitOperand>> tab = cls ? text_bytes(b, chars) : std::nullopt;
    const uint32_t n = (v->len + w - 1) / w, pads = n * w - v->len;
    std::optional<uint32_t> off = tab ? bytes_area(n) : std::nullopt;
    if (!off) return std::nullopt;
    const uint32_t dst = new_var(), four = constant(b, 4);
    emit(b, inst::Area{dst, *off});
    auto element = [&](uint32_t i) {
        const uint32_t x = new_var(), c = new_var();
        emit(b, inst::Load8{x, v->ptr, constant(b, i)});
        emit(b, inst::Load8{c, cls->first, x});
        return c;
    };
    uint32_t pad = constant(b, 0);
    if (pads > 0 && d.pad != DigitPad::Zero) {
        const uint32_t first = element(0);
        if (d.pad == DigitPad::Sign) {
            pad = first;
        } else {
            const uint32_t z = new_var(), p = new_var();
            emit(b, inst::Bin{JitBinOp::Eq, z, first, constant(b, 2)});
            emit(b, inst::Select{p, z, constant(b, 2), pad});
            pad = p;
        }
    }
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t acc = 0;
        for (uint32_t j = 0; j < w; ++j) {
            const uint32_t at = k * w + j;
            const uint32_t c = at < pads ? pad : element(at - pads);
            if (j == 0) {
                acc = c;
                continue;
            }
            const uint32_t t = new_var(), u = new_var();
            emit(b, inst::Bin{JitBinOp::Mul, t, acc, four});
            emit(b, inst::Bin{JitBinOp::WrapAdd, u, t, c});
            acc = u;
        }
        const uint32_t ch = new_var();
        emit(b, inst::Load8{ch, tab->first, acc});
        emit(b, inst::Store8{dst, constant(b, k), ch});
    }
    return std::pair{dst, JitOperand::imm(n)};
}

std::optional<std::pair<uint32_t, JitOperand>> Translator::message_bytes(uint32_t b, const Lx& m) {
    using Piece = std::pair<uint32_t, JitOperand>;
    const sema::Db& db = real_db();
    auto text_piece = [&](const std::vector<uint8_t>& bytes) { return text_bytes(b, bytes); };
    auto vector_text = [&](const Lx& p) -> std::optional<Piece> {
        const auto* c = p.get_if<lx::Call>();
        const auto* sub = c ? db.decls[c->func].get_if<sema::SubprogramData>() : nullptr;
        if (!sub || !sub->is_predefined() || sub->body.op != PredefOp::ToString || c->object || c->args.size() != 1)
            return std::nullopt;
        const auto* a = std::get_if<lx::ValueArg>(&c->args[0].kind);
        return a ? logic_text(b, a->value) : std::nullopt;
    };
    // 'image and to_string of a physical value: its decimal text and the primary unit's name.
    auto physical_text = [&](const Lx& p) -> std::optional<Piece> {
        const Lx* arg = nullptr;
        TypeId ty{};
        if (const auto* at = p.get_if<lx::Attr>()) {
            const auto* prefix = std::get_if<lx::TypePrefix>(&at->prefix);
            if (at->attr != AttrKind::Image || !prefix || !at->arg) return std::nullopt;
            arg = at->arg.get();
            ty = prefix->ty;
        } else if (const auto* c = p.get_if<lx::Call>()) {
            const auto* sub = db.decls[c->func].get_if<sema::SubprogramData>();
            const auto* a = c->args.size() == 1 ? std::get_if<lx::ValueArg>(&c->args[0].kind) : nullptr;
            if (!sub || !sub->is_predefined() || sub->body.op != PredefOp::ToString || c->object || !a)
                return std::nullopt;
            arg = &a->value;
            ty = a->value.ty;
        }
        const auto* ph = arg && ty.valid() ? db.types[sema::base_type(db, ty)].get_if<sema::PhysicalDef>() : nullptr;
        if (!ph || ph->units.empty() || !word_type(arg->ty)) return std::nullopt;
        const std::string unit = " " + std::string(db.text(ph->units.front().name));
        std::optional<uint32_t> v = unit.size() <= 64 ? expr(b, *arg) : std::nullopt;
        if (!v) return std::nullopt;
        const uint32_t dst = new_var(), len = new_var(), end = new_var(), total = new_var();
        emit(b, inst::Alloc{dst, constant(b, static_cast<int64_t>(24 + unit.size()))});
        emit(b, inst::Rt{rt(OpKind::ImageInt), len, {JitOperand::var(dst), JitOperand::var(*v)}});
        emit(b, inst::Bin{JitBinOp::WrapAdd, end, dst, len});
        for (size_t i = 0; i < unit.size(); ++i)
            emit(b, inst::Store8{end, constant(b, static_cast<int64_t>(i)), constant(b, static_cast<uint8_t>(unit[i]))});
        emit(b, inst::Bin{JitBinOp::WrapAdd, total, len, constant(b, static_cast<int64_t>(unit.size()))});
        return Piece{dst, JitOperand::var(total)};
    };
    // to_string (value, unit) of a TIME: the number (`TimeImage`), a space and the name of the
    // unit of that value, "fs" when none has it.
    auto time_unit_text = [&](const Lx& p) -> std::optional<Piece> {
        const Lx* value = nullptr;
        const Lx* unit_arg = nullptr;
        if (const auto* bin = p.get_if<lx::Binary>(); bin && bin->op == PredefOp::ToString && !bin->real) {
            value = bin->a.get();
            unit_arg = bin->b.get();
        } else if (const auto* c = p.get_if<lx::Call>()) {
            const auto* sub = db.decls[c->func].get_if<sema::SubprogramData>();
            if (!sub || !sub->is_predefined() || sub->body.op != PredefOp::ToString || c->object || c->args.size() != 2)
                return std::nullopt;
            const auto* a = std::get_if<lx::ValueArg>(&c->args[0].kind);
            const auto* u = std::get_if<lx::ValueArg>(&c->args[1].kind);
            if (!a || !u) return std::nullopt;
            value = &a->value;
            unit_arg = &u->value;
        }
        const auto* ph = value ? db.types[sema::base_type(db, value->ty)].get_if<sema::PhysicalDef>() : nullptr;
        if (!ph || !word_type(value->ty) || !word_type(unit_arg->ty)) return std::nullopt;
        std::optional<int64_t> fixed_unit;
        const Lx* unit_expr = nullptr;
        if (std::optional<Value> v = static_scalar_value(ctx_, *unit_arg, frame_); v && v->is_int())
            fixed_unit = v->int_value();
        else
            unit_expr = unit_arg;
        auto name_of = [&](int64_t unit) -> std::string {
            for (const sema::PhysicalUnit& u : ph->units)
                if (u.value == unit) return std::string(db.text(u.name));
            return "fs";
        };
        std::optional<uint32_t> v = expr(b, *value);
        std::optional<uint32_t> unit = !v ? std::nullopt : fixed_unit ? std::optional<uint32_t>(constant(b, *fixed_unit))
                                                                        : expr(b, *unit_expr);
        if (!unit) return std::nullopt;
        // The names one after another; a chain of selects picks the unit's.
        std::vector<uint8_t> names{'f', 's'};
        std::vector<std::pair<int64_t, int64_t>> spans;  // value, offset and length
        std::vector<int64_t> values;
        size_t longest = 2;
        if (!fixed_unit) {
            for (const sema::PhysicalUnit& u : ph->units) {
                const std::string_view t = db.text(u.name);
                if (name_of(u.value) != t) continue;  // a later unit of a value already named
                values.push_back(u.value);
                spans.emplace_back(static_cast<int64_t>(names.size()), static_cast<int64_t>(t.size()));
                names.insert(names.end(), t.begin(), t.end());
                longest = std::max(longest, t.size());
            }
            if (ph->units.size() > kImageSelectLiterals) return std::nullopt;
        }
        const std::string fixed_name = fixed_unit ? name_of(*fixed_unit) : std::string();
        if (fixed_unit) longest = fixed_name.size();
        if (longest > 64) return std::nullopt;
        const uint32_t dst = new_var(), len = new_var(), end = new_var(), start = new_var();
        emit(b, inst::Alloc{dst, constant(b, static_cast<int64_t>(kTimeImageMax + 1 + longest))});
        emit(b, inst::Rt{rt(OpKind::TimeImage), len, {JitOperand::var(dst), JitOperand::var(*v), JitOperand::var(*unit)}});
        emit(b, inst::Bin{JitBinOp::WrapAdd, end, dst, len});
        emit(b, inst::Store8{end, constant(b, 0), constant(b, static_cast<int64_t>(' '))});
        emit(b, inst::Bin{JitBinOp::WrapAdd, start, end, constant(b, 1)});
        uint32_t name_len = 0;
        if (fixed_unit) {
            for (size_t i = 0; i < fixed_name.size(); ++i)
                emit(b, inst::Store8{start, constant(b, static_cast<int64_t>(i)),
                                     constant(b, static_cast<uint8_t>(fixed_name[i]))});
            name_len = constant(b, static_cast<int64_t>(fixed_name.size()));
        } else {
            std::optional<Piece> all = text_piece(names);
            if (!all) return std::nullopt;
            uint32_t off = constant(b, 0), n = constant(b, 2);
            for (size_t k = 0; k < spans.size(); ++k) {
                const uint32_t hit = new_var(), o = new_var(), l = new_var();
                emit(b, inst::Bin{JitBinOp::Eq, hit, *unit, constant(b, values[k])});
                emit(b, inst::Select{o, hit, constant(b, spans[k].first), off});
                emit(b, inst::Select{l, hit, constant(b, spans[k].second), n});
                off = o;
                n = l;
            }
            const uint32_t from = new_var();
            emit(b, inst::Bin{JitBinOp::WrapAdd, from, all->first, off});
            emit(b, inst::MemMove{start, from, n});
            name_len = n;
        }
        const uint32_t with_space = new_var(), total = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, with_space, len, constant(b, 1)});
        emit(b, inst::Bin{JitBinOp::WrapAdd, total, with_space, name_len});
        return Piece{dst, JitOperand::var(total)};
    };
    // 'image and to_string of a REAL (`RealImage`).
    auto real_text = [&](const Lx& p) -> std::optional<Piece> {
        const Lx* arg = nullptr;
        if (const auto* at = p.get_if<lx::Attr>()) {
            const auto* prefix = std::get_if<lx::TypePrefix>(&at->prefix);
            if (at->attr == AttrKind::Image && prefix && at->arg && is_real_class(db, prefix->ty)) arg = at->arg.get();
        } else if (const auto* c = p.get_if<lx::Call>()) {
            const auto* sub = db.decls[c->func].get_if<sema::SubprogramData>();
            const auto* a = c->args.size() == 1 ? std::get_if<lx::ValueArg>(&c->args[0].kind) : nullptr;
            if (sub && sub->is_predefined() && sub->body.op == PredefOp::ToString && !c->object && a &&
                is_real_class(db, a->value.ty))
                arg = &a->value;
        }
        std::optional<uint32_t> v = arg ? real_expr(b, *arg) : std::nullopt;
        if (!v) return std::nullopt;
        const uint32_t dst = new_var(), len = new_var();
        emit(b, inst::Alloc{dst, constant(b, static_cast<int64_t>(kRealImageMax))});
        emit(b, inst::Rt{rt(OpKind::RealImage), len, {JitOperand::var(dst), JitOperand::var(*v)}});
        return Piece{dst, JitOperand::var(len)};
    };
    auto piece = [&](const Lx& p, bool whole) -> std::optional<Piece> {
        if (!whole) {
            // One character.
            std::optional<uint32_t> c = word_type(p.ty) ? expr(b, p) : std::nullopt;
            std::optional<uint32_t> off = c ? bytes_area(1) : std::nullopt;
            if (!off) return std::nullopt;
            const uint32_t at = new_var();
            emit(b, inst::Area{at, *off});
            emit(b, inst::Store8{at, constant(b, 0), *c});
            return Piece{at, JitOperand::imm(1)};
        }
        if (std::optional<std::pair<uint32_t, uint32_t>> d = translate_designated_bytes(*this, b, p))
            return Piece{d->first, JitOperand::var(d->second)};
        // The names of objects: their text now.
        if (const auto* at = p.get_if<lx::Attr>();
            at && (at->attr == AttrKind::PathName || at->attr == AttrKind::InstanceName ||
                   at->attr == AttrKind::SimpleName)) {
            EvalResult v = eval_expr(ctx_, p, frame_);
            if (!v || !v->is_array() || !v->array().elems.is_bytes()) return std::nullopt;
            return text_piece(v->array().elems.bytes);
        }
        if (std::optional<Piece> v = vector_text(p)) return v;
        if (const auto* c = p.get_if<lx::Call>(); c && !c->object && c->args.size() == 1) {
            // The argument: a value, or a name whose value the formal takes.
            const Lx* arg = nullptr;
            if (const auto* a = std::get_if<lx::ValueArg>(&c->args[0].kind)) arg = &a->value;
            if (const auto* a = std::get_if<lx::ActualArg>(&c->args[0].kind); a && a->actual) arg = &*a->actual;
            if (std::optional<DigitText> d = arg ? digit_function(c->func) : std::nullopt) return digit_text(b, *arg, *d);
        }
        if (std::optional<Piece> t = physical_text(p)) return t;
        if (std::optional<Piece> t = real_text(p)) return t;
        if (std::optional<Piece> t = time_unit_text(p)) return t;
        // The decimal text of an integer (`ImageInt`, at most 20 characters).
        const MessageImage im = message_image(db, p);
        if (im.arg && !im.literals) {
            std::optional<uint32_t> v = word_type(im.arg->ty) ? expr(b, *im.arg) : std::nullopt;
            if (!v) return std::nullopt;
            const uint32_t dst = new_var(), len = new_var();
            emit(b, inst::Alloc{dst, constant(b, 24)});
            emit(b, inst::Rt{rt(OpKind::ImageInt), len, {JitOperand::var(dst), JitOperand::var(*v)}});
            return Piece{dst, JitOperand::var(len)};
        }
        // The text of an enumeration literal: the literals' texts one after another, the
        // value's chosen by a chain of selects.
        if (im.arg && im.literals) {
            const auto& en = db.types[sema::base_type(db, im.ty)].as<sema::EnumerationDef>();
            std::vector<uint8_t> texts;
            std::vector<std::pair<int64_t, int64_t>> spans;  // offset and length per literal
            // Whether literal k's text is the character of code k, quoted for 'image (CHARACTER).
            bool codes = true;
            for (size_t k = 0; k < en.literals.size(); ++k) {
                const Value pos = Value::of_int(static_cast<int64_t>(k));
                const std::string t = im.to_string ? element_image(db, im.ty, pos) : composite_image(db, im.ty, pos);
                const std::string code = im.to_string ? std::string(1, static_cast<char>(k))
                                                      : std::string{'\'', static_cast<char>(k), '\''};
                codes = codes && t == code;
                spans.emplace_back(static_cast<int64_t>(texts.size()), static_cast<int64_t>(t.size()));
                texts.insert(texts.end(), t.begin(), t.end());
            }
            std::optional<uint32_t> v = (codes || en.literals.size() <= kImageSelectLiterals) && word_type(im.arg->ty)
                                            ? expr(b, *im.arg)
                                            : std::nullopt;
            if (!v) return std::nullopt;
            if (codes) {
                std::optional<Piece> quoted = text_piece(im.to_string ? std::vector<uint8_t>{0} : std::vector<uint8_t>{'\'', 0, '\''});
                if (!quoted) return std::nullopt;
                emit(b, inst::Store8{quoted->first, constant(b, im.to_string ? 0 : 1), *v});
                return quoted;
            }
            std::optional<Piece> all = text_piece(texts);
            if (!all) return std::nullopt;
            uint32_t off = constant(b, spans[0].first), len = constant(b, spans[0].second);
            for (size_t k = 1; k < spans.size(); ++k) {
                const uint32_t hit = new_var(), o = new_var(), n = new_var();
                emit(b, inst::Bin{JitBinOp::Eq, hit, *v, constant(b, static_cast<int64_t>(k))});
                emit(b, inst::Select{o, hit, constant(b, spans[k].first), off});
                emit(b, inst::Select{n, hit, constant(b, spans[k].second), len});
                off = o;
                len = n;
            }
            const uint32_t at = new_var();
            emit(b, inst::Bin{JitBinOp::WrapAdd, at, all->first, off});
            return Piece{at, JitOperand::var(len)};
        }
        if (im.arg) return std::nullopt;
        // A call whose results are open: its bytes in the arena, of the length it returned.
        if (const auto* c = p.get_if<lx::Call>(); c && is_byte_value_type(db, p.ty)) {
            const size_t mark = insts(b).size();
            bytes_block_ = call_block_ = b;
            std::optional<OpenBytes> v = translate_open_array_call(*this, *c, p.ty);
            if (v && call_block_ == b) return Piece{v->ptr, JitOperand::var(v->len)};
            insts(b).resize(mark);
        }
        if (std::optional<ByteValue> v = place_bytes(b, p)) return Piece{v->ptr, JitOperand::imm(v->len)};
        return std::nullopt;
    };
    const auto* cat = m.get_if<lx::Concat>();
    if (!cat) return piece(m, true);
    std::vector<Piece> pieces;
    for (const auto& [p, whole] : cat->parts) {
        std::optional<Piece> x = piece(p, whole);
        if (!x) return std::nullopt;
        pieces.push_back(*x);
    }
    if (pieces.size() == 1) return pieces[0];
    // The pieces one after another in the entry's byte arena.
    auto var_of = [&](JitOperand o) { return o.kind == JitOperand::Kind::Var ? static_cast<uint32_t>(o.v) : constant(b, o.v); };
    uint32_t total = constant(b, 0);
    for (const Piece& x : pieces) {
        const uint32_t t = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, t, total, var_of(x.second)});
        total = t;
    }
    const uint32_t dst = new_var();
    emit(b, inst::Alloc{dst, total});
    uint32_t at = dst;
    for (const Piece& x : pieces) {
        const uint32_t len = var_of(x.second);
        emit(b, inst::MemMove{at, x.first, len});
        const uint32_t next = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, next, at, len});
        at = next;
    }
    return Piece{dst, JitOperand::var(total)};
}

void Translator::collect_reloads(ProcessUnit& u) const {
    const uint64_t n = code_.ops.size();
    u.reloads.assign(n, {kReloadAll, 0});
    for (uint64_t k = 0; k < n; ++k) {
        // Statements that change no loop state: the words of the slots they may write. Loops,
        // case statements and the rest take every word again.
        switch (code_.ops[k].tag()) {
            case CodeOpTag::VarAssign:
            case CodeOpTag::SigAssign:
            case CodeOpTag::Assert:
            case CodeOpTag::Report:
            case CodeOpTag::Elab:
            case CodeOpTag::Call:
            case CodeOpTag::JumpIfNot:
                break;
            default:
                continue;
        }
        const SlotWrites w = operation_writes(real_db(), code_, k, ctx_.process.region);
        if (w.all) continue;
        const uint32_t first = static_cast<uint32_t>(u.reload_words.size());
        for (uint32_t i = 0; i < u.words.size(); ++i) {
            const UnitWord& word = u.words[i];
            switch (word.kind) {
                case UnitWord::Kind::Slot:
                case UnitWord::Kind::RealSlot:
                case UnitWord::Kind::Present:
                case UnitWord::Kind::ViewPtr:
                case UnitWord::Kind::ViewLeft:
                case UnitWord::Kind::ViewLen:
                case UnitWord::Kind::ViewAsc:
                    // A word view is taken again after any: a handed-over read may share the
                    // elements it writes in place.
                    if (word.value_word == kWordView ||
                        std::binary_search(w.slots.begin(), w.slots.end(), word.index))
                        u.reload_words.push_back(i);
                    break;
                default:
                    break;
            }
        }
        u.reloads[k] = {first, static_cast<uint32_t>(u.reload_words.size())};
    }
}

void Translator::collect_written(ProcessUnit& u) const {
    // What the handed-over statements may write (writes), beside what compiled code writes.
    for (const auto& [slot, p] : present_) u.written.push_back(slot);
    u.written.insert(u.written.end(), bytes_written_.begin(), bytes_written_.end());
    for (const JitBlock& block : u.func.blocks)
        for (const JitInst& i : block.insts) {
            const auto* s = std::get_if<inst::Sync>(&i);
            if (!s || s->op == rt(OpKind::Suspend) || s->a.kind != JitOperand::Kind::Imm) continue;
            const SlotWrites w = operation_writes(real_db(), code_, static_cast<uint64_t>(s->a.v), ctx_.process.region);
            u.writes_all |= w.all;
            u.written.insert(u.written.end(), w.slots.begin(), w.slots.end());
        }
    std::sort(u.written.begin(), u.written.end());
    u.written.erase(std::unique(u.written.begin(), u.written.end()), u.written.end());
}

std::optional<ProcessUnit> Translator::run(const std::string& name) {
    const uint64_t n = code_.ops.size();
    if (n == 0 || n >= UINT32_MAX / 4) return std::nullopt;
    name_ = name;
    if (frame_form() && !frame_form_accepts(name)) return std::nullopt;
    f_.name = name;
    f_.blocks.resize(n);
    handed_back_.assign(n, 0);
    f_.frame_backed = true;
    f_.resume_anywhere = true;
    budget_ = new_var();
    f_.saved_vars.push_back(budget_);
    words_.push_back({UnitWord::Kind::Budget, 0, 0});
    for (uint64_t k = 0; k < n; ++k)
        if (const auto* fi = code_.ops[k].get_if<op::ForInit>())
            loop_bodies_.push_back({k + 1, fi->exit, hoisted_arrays(real_db(), code_, k, ctx_.process.region),
                                    hoisted_word_arrays(real_db(), code_, k, ctx_.process.region)});
    // Each operation's scratch bytes are its own: nothing it places is read by another (locals
    // live in the frame, views hold frame addresses, constants are stored where they are used),
    // so every operation places its bytes from the same offset and the area is the largest need.
    const uint32_t area_floor = f_.area_size;
    uint32_t area_high = area_floor;
    for (uint64_t k = 0; k < n; ++k) {
        const uint32_t b = static_cast<uint32_t>(k);
        cur_op_ = k;
        area_high = std::max(area_high, f_.area_size);
        f_.area_size = area_floor;
        emit(b, inst::Pos{static_cast<uint32_t>(k + 1)});
        // One operation spent, and the work of the native calls it makes.
        const uint32_t one = constant(b, 1);
        emit(b, inst::Bin{JitBinOp::WrapSub, budget_, budget_, one});
        const uint32_t before = interpreted_;
        const CodeOpTag tag = code_.ops[k].tag();
        const bool plain = tag == CodeOpTag::Jump || tag == CodeOpTag::FastFor || tag == CodeOpTag::End ||
                           tag == CodeOpTag::Wait;
        // The interpreter's fast run of the loop counts its start as one operation with the loop's
        // ForInit, which the code makes next.
        if (tag == CodeOpTag::FastFor && code_.ops[k].get<op::FastFor>().loop)
            std::get<inst::Const>(insts(b)[1]).v = 0;
        if (tag == CodeOpTag::ForInit) take_loop_word_views(b, k);
        const size_t refreshes = refreshes_.size();
        op_charges_.clear();
        const auto blocks_before = static_cast<uint32_t>(f_.blocks.size());
        if (op_block(k) && eval_effects_safe(b, k, blocks_before)) {
            const bool leaves = !call_leaves_.empty() && call_leaves_.back() == k;
            if (!plain && !leaves && interpreted_ == before) ++native_;
            if (const uint64_t work = op_work(); work > 0)
                std::get<inst::Const>(insts(b)[1]).v = static_cast<int64_t>(1 + std::min<uint64_t>(work, INT32_MAX));
        } else {
            // Nothing of the failed translation stays in the operation's block.
            insts(b).resize(3);  // its Pos and the budget step
            refreshes_.resize(refreshes);
            f_.blocks[b].term = term::GiveUp{};
            // A store into a record or array local whose compiled form could leave after an
            // effect: the interpreter evaluates and assigns it whole.
            if (const auto* a = code_.ops[k].get_if<op::VarAssign>(); a && !ctx_.interp.has_return_identifiers) {
                if (assign_eval(b, k, *a)) {
                    go(b, k + 1, k);
                    if (interpreted_ == before) ++native_;
                    continue;
                }
            }
            if (!fall_back(b, k)) return std::nullopt;
        }
    }
    f_.area_size = std::max(area_high, f_.area_size);
    std::vector<uint32_t> charges(n);
    for (uint64_t k = 0; k < n; ++k)
        charges[k] = static_cast<uint32_t>(std::get<inst::Const>(insts(static_cast<uint32_t>(k))[1]).v);
    // The operations that count against those handed over.
    uint32_t counted = 0;
    for (const CodeOp& op : code_.ops) {
        const CodeOpTag t = op.tag();
        if (t == CodeOpTag::Jump || t == CodeOpTag::FastFor || t == CodeOpTag::End) continue;
        if (const auto* r = op.get_if<op::Return>(); r && !r->value) continue;
        ++counted;
    }
    // The direct form pays only when some counted operation stays compiled.
    const bool too_many = frame_form() ? counted / 8 < interpreted_ - once_elabs_ : counted <= interpreted_;
    if (too_many) {
        refuse(name, fmt::format("{} of {} operations would be interpreted", interpreted_, counted));
        return std::nullopt;
    }
    if (!frame_form() && !loops_native_) return std::nullopt;
    // A frame form whose every operation goes through the interpreter only adds the entry's cost.
    if (frame_form() && native_ == 0) return std::nullopt;
    place_view_refreshes();
    // The interpreter enters at these operations only (`unit_entered_at`).
    f_.entries = process_entry_ops(code_);
    if (!frame_form()) {
        // Chain calls' resume blocks are entered too.
        std::vector<uint32_t> entries = f_.entries;
        entries.insert(entries.end(), chain_resumes_.begin(), chain_resumes_.end());
        drop_position_marks(f_);
        drop_releases(f_, entries);
    }
    // The interpreter resumes compiled code at operations only: the blocks of inlined bodies are
    // entered from their calls alone, which keeps their loops natural loops.
    // A chain call's resume block lies past them: every block is then an entry.
    if (!inlines_.splits.empty() && chain_resumes_.empty()) f_.resume_limit = static_cast<uint32_t>(n);
    apply_inline_splits(f_, inlines_);
    ProcessUnit u;
    u.name = name;
    u.func = std::move(f_);
    u.words = std::move(words_);
    u.budget_word = 0;
    u.charges = std::move(charges);
    for (uint32_t w = 0; w < u.words.size(); ++w) {
        const UnitWord::Kind kind = u.words[w].kind;
        if (kind == UnitWord::Kind::Waited) u.waited_word = w;
        if (kind == UnitWord::Kind::Present || kind == UnitWord::Kind::LoopFirst ||
            kind == UnitWord::Kind::LoopLast || kind == UnitWord::Kind::LoopStep)
            u.synced.push_back(w);
    }
    u.synced_listed = true;
    u.interpreted = interpreted_;
    u.counted = counted;
    u.form = form_;
    u.constants = std::move(constants_);
    u.signal_rows = std::move(signal_rows_);
    u.driven = std::move(driven_);
    u.byte_sites = std::move(byte_sites_);
    u.paths = std::move(paths_);
    u.evals = std::move(evals_);
    u.call_leaves = std::move(call_leaves_);
    u.final_wait = final_wait_;
    collect_written(u);
    collect_reloads(u);
    return u;
}

}  // namespace

namespace {

// The operations that count against those handed over, and those the frame form always hands
// over: when these alone pass the limit, the unit is refused without translating it (nothing
// allocated for a process that cannot compile).
// Calls of the system's DEALLOCATE, WRITE and WRITELINE and the IEEE packages' WRITE, HWRITE
// and OWRITE, which compiled code may make itself.
bool may_compile_call(const ExecCtx& ctx, const op::Call& c) {
    const sema::Db* db = ctx.interp.db;
    if (!db) return false;
    const auto* sub = db->decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub) return false;
    const std::string_view name = db->text(db->decls[c.proc].name);
    if (sub->body.kind == sema::SubprogramImplKind::Body) {
        const std::optional<std::string> pkg = ieee_package_name(ctx.interp, c.proc);
        return pkg && (*pkg == "std_logic_1164" || *pkg == "numeric_std") &&
               (name == "write" || name == "hwrite" || name == "owrite");
    }
    return name == "deallocate" || name == "write" || name == "writeline" || name == "tee";
}

bool frame_form_hopeless(ExecCtx& ctx, const Code& code) {
    uint64_t counted = 0, handed = 0;
    for (const CodeOp& op : code.ops) {
        switch (op.tag()) {
            case CodeOpTag::Jump:
            case CodeOpTag::FastFor:
            case CodeOpTag::End:
                continue;
            case CodeOpTag::Return:
                if (!op.get_if<op::Return>()->value) continue;
                break;
            case CodeOpTag::Call:
                // A call the fast tier or compiled code itself may make is not handed over, nor
                // one that may wait (compiled code leaves at it and goes on after it).
                if (!fast_call_shape(ctx, *op.get_if<op::Call>()) && !may_compile_call(ctx, *op.get_if<op::Call>()) &&
                    !may_wait(ctx, op.get_if<op::Call>()->proc))
                    ++handed;
                break;
            case CodeOpTag::Force:
            case CodeOpTag::Psl:
                ++handed;
                break;
            default:
                break;
        }
        ++counted;
    }
    return counted / 8 < handed;
}

}  // namespace

std::optional<ProcessUnit> translate_process(ExecCtx& ctx, const Code& code, Frame& frame,
                                             const std::string& name, TranslateForm form) {
    // Under VEXA_JIT_WHY the translation runs to tell the exact count.
    if (form == TranslateForm::Frame && !jit::jit_settings().why && frame_form_hopeless(ctx, code)) return std::nullopt;
    return Translator(ctx, code, frame, form).run(name);
}

bool same_constant(const Value& a, const Value& b) {
    if (a.tag() != b.tag()) return false;
    if (a.is_array()) {
        const Array& x = a.array();
        const Array& y = b.array();
        if (x.left != y.left || x.dir != y.dir || x.length() != y.length()) return false;
    }
    return value_eq(a, b);
}

namespace {

// Where a fast loop's run hands over: the operation of any statement of its body, and its next.
void add_fast_loop_entries(const FastLoop& loop, const std::function<void(uint64_t)>& add) {
    std::function<void(const std::vector<FastStmt>&)> walk = [&](const std::vector<FastStmt>& body) {
        for (const FastStmt& st : body)
            std::visit(
                [&](const auto& x) {
                    add(x.at);
                    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, fast::If>) {
                        for (const auto& arm : x.arms) walk(arm.second);
                        walk(x.otherwise);
                    }
                },
                st.kind);
    };
    walk(loop.body);
    if (loop.end > 0) add(loop.end - 1);
    add(loop.end);
}

}  // namespace

std::vector<uint32_t> process_entry_ops(const Code& code) {
    const uint64_t n = code.ops.size();
    std::vector<uint32_t> out;
    const std::function<void(uint64_t)> add = [&](uint64_t k) {
        if (k < n) out.push_back(static_cast<uint32_t>(k));
    };
    add(0);
    uint64_t restart = 0;
    while (restart < n && code.ops[restart].tag() == CodeOpTag::Elab) ++restart;
    add(restart);
    for (uint64_t k = 0; k < n; ++k) {
        const CodeOp& op = code.ops[k];
        switch (op.tag()) {
            case CodeOpTag::Jump: add(op.get<op::Jump>().to); break;
            case CodeOpTag::JumpIfNot: add(op.get<op::JumpIfNot>().to); break;
            case CodeOpTag::Case: {
                const auto& c = op.get<op::Case>();
                for (const auto& alt : c.alts) add(alt.second);
                add(c.end);
                break;
            }
            case CodeOpTag::ForInit: add(op.get<op::ForInit>().exit); break;
            case CodeOpTag::ForNext: {
                const auto& f = op.get<op::ForNext>();
                add(f.body);
                if (const FastLoop* loop = fast_loop_at(code, f.fast)) add_fast_loop_entries(*loop, add);
                break;
            }
            case CodeOpTag::FastFor:
                if (const auto& f = op.get<op::FastFor>(); f.loop) add_fast_loop_entries(*f.loop, add);
                break;
            case CodeOpTag::Wait:
            case CodeOpTag::Call: add(k + 1); break;
            default: break;
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool unit_entered_at(const ProcessUnit& u, uint64_t pc) {
    const std::vector<uint32_t>& e = u.func.entries;
    return e.empty() || (pc < UINT32_MAX && std::binary_search(e.begin(), e.end(), static_cast<uint32_t>(pc)));
}

const char* runtime_op_name(uint8_t op) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v(kOpKindCount + 1);
        for (int k = 1; k <= kOpKindCount; ++k) v[k] = std::string(op_kind_name(static_cast<OpKind>(k)));
        return v;
    }();
    return op < names.size() ? names[op].c_str() : "";
}

}  // namespace vexa::sim
