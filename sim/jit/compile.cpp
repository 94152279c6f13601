#include "sim/jit/compile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <memory>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "jit/backend.h"
#include "jit/rt_context.h"
#include "jit/switches.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "platform/thread.h"
#include "sim/code.h"
#include "sim/interp/calls.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/native.h"
#include "sim/interp/protected.h"
#include "sim/interp/switches.h"
#include "sim/interp/textio.h"
#include "sim/interp/statements.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/interp/var_ref.h"
#include "sim/jit/bytes.h"
#include "sim/jit/calls.h"
#include "sim/jit/bound_call.h"
#include "sim/jit/callx.h"
#include "sim/jit/chain.h"
#include "sim/jit/chain_call.h"
#include "sim/jit/chain_interp.h"
#include "sim/jit/deopt.h"
#include "sim/jit/direct.h"
#include "sim/jit/flat.h"
#include "sim/jit/hoist.h"
#include "sim/jit/inline.h"
#include "sim/jit/param_drives.h"
#include "sim/jit/param_wave.h"
#include "sim/jit/places.h"
#include "sim/jit/records.h"
#include "sim/jit/rt_paths.h"
#include "sim/interp/heap.h"
#include "sim/interp/names.h"
#include "sim/jit/runtime.h"
#include "sim/jit/shared_sites.h"
#include "sim/jit/sig_handles.h"
#include "sim/interp/signals.h"
#include "sim/jit/static_eval.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/translate.h"
#include "sim/jit/units.h"
#include "sim/jit/writes.h"
#include "sim/lower.h"
#include "sim/vprof.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

bool word_valued(const sema::Db& db, TypeId t) {
    if (!t.valid()) return false;
    switch (sema::base_kind(db, t)) {
        case sema::TypeKind::Integer:
        case sema::TypeKind::UniversalInteger:
        case sema::TypeKind::Enumeration:
        case sema::TypeKind::Physical:
            return true;
        default:
            return false;
    }
}

namespace {

using namespace vexa::jit;

// The kind of an operation, for the why lines (the whole operation's text can be vast: its
// expressions carry the plans of the calls they make).
const char* op_kind_name(CodeOpTag t) {
    static constexpr const char* kNames[] = {"Elab",   "VarAssign", "SigAssign", "Force",   "Jump",    "JumpIfNot",
                                             "Wait",   "Assert",    "Report",    "Case",    "ForInit", "ForNext",
                                             "Call",   "Return",    "FastFor",   "Psl",     "End"};
    const auto k = static_cast<size_t>(t);
    return k < std::size(kNames) ? kNames[k] : "?";
}

// Set while a chain form is translated: its refusals are given in one line of their own.
thread_local bool t_quiet_why = false;

void why_text(const std::string& line) {
    if (t_quiet_why) return;
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

bool word_type(const sema::Db& db, TypeId t) { return word_valued(db, t); }

// A procedure that does not wait but has a signal parameter, outside a protected type: compiled
// in the resumable form too, which keeps the interpreter's frame (`VEXA_JIT_FRAMED=0`: not).
bool framed_procedure(ExecCtx& ctx, const Frame& f) {
    if (!jit::jit_settings().framed || !ctx.interp.db || !f.code || !f.code->subprogram ||
        (f.decl_scope && f.decl_scope->protected_type))
        return false;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[*f.code->subprogram].get_if<sema::SubprogramData>();
    if (!sub || sub->purity != sema::Purity::Procedure || sub->return_type) return false;
    for (const DeclId p : sub->params) {
        const auto* o = db.decls[p].get_if<sema::ObjectData>();
        if (o && o->cls == sema::ObjectClass::Signal) return true;
    }
    return false;
}

// A result the frame form leaves to the interpreter at each `return`: a byte array, a
// one-dimensional array of integer-like elements, or a record.
bool handed_result_type(const sema::Db& db, TypeId t) {
    if (is_byte_value_type(db, t)) return true;
    const sema::TypeDef& d = db.types[sema::base_type(db, t)];
    if (d.kind() == sema::TypeKind::Record) return true;
    if (d.kind() != sema::TypeKind::Array) return false;
    const auto& a = d.as<sema::ArrayDef>();
    return a.indexes.size() == 1 && word_type(db, a.element);
}

// A procedure that does not wait, outside a protected type: the direct form refusing it, it may
// take the frame form, entered on its frame by the interpreter's calls.
bool frame_form_procedure(ExecCtx& ctx, const Frame& f) {
    if (!ctx.interp.db || !f.code || !f.code->subprogram || (f.decl_scope && f.decl_scope->protected_type))
        return false;
    const auto* sub = ctx.interp.db->decls[*f.code->subprogram].get_if<sema::SubprogramData>();
    return sub && sub->purity == sema::Purity::Procedure && !sub->return_type && !may_wait(ctx, *f.code->subprogram);
}

// A constant or variable parameter whose value is a word (the resumable form's entry words).
bool word_parameter(const sema::Db& db, DeclId d) {
    const auto* o = db.decls[d].get_if<sema::ObjectData>();
    return o && (o->cls == sema::ObjectClass::Constant || o->cls == sema::ObjectClass::Variable) &&
           word_valued(db, o->type);
}

// Whether frame `f` runs a method of a protected object (a subprogram of the protected body, in
// the object's scope); other subprograms called from a method run in that scope too.
bool method_frame(const sema::Db& db, const Frame& f) {
    if (!f.decl_scope || !f.decl_scope->protected_type || !f.code || !f.code->subprogram) return false;
    const sema::RegionId r = db.decls[*f.code->subprogram].region;
    return r.valid() && db.regions[r].kind == sema::RegionKind::Protected;
}

// The scratch area of a function's code: its frames share the stack of nested calls.
inline constexpr uint32_t kFunctionAreaBytes = 512;
// A byte-array local of a function's direct form that its scratch area cannot hold lives in the
// byte arena, up to this many bytes, released at each return.
inline constexpr uint32_t kArenaLocalBytes = 1 << 16;

// Whether parameter value `v` is passed as the words of a byte array: its address, left and
// right bounds, ascending flag and length.
bool byte_array_value(const Value& v) {
    return v.is_array() && v.array().elems.is_bytes() && v.array().length() <= UINT32_MAX;
}
bool byte_array_argument(const std::optional<Value>& v) { return v && byte_array_value(*v); }
// The same for an array whose elements are held one value or one word each, all of them bytes
// (operations on a process's variables may leave them so): its entry takes them one byte each.
bool byte_valued_argument(const std::optional<Value>& v) {
    if (!v || !v->is_array() || v->array().length() > UINT32_MAX) return false;
    const Array& a = v->array();
    if (a.elems.is_bytes()) return true;
    for (uint64_t i = 0; i < a.length(); ++i) {
        const Value e = array_get(a, i);
        if (!e.is_int() || e.int_value() < 0 || e.int_value() > 255) return false;
    }
    return true;
}

// The direct function form: one block per operation, the parameters in variables 0 to n - 1
// (the first words of the argument area; a byte array's address), the depth left in variable n,
// then four words (left, right, ascending, length) per byte-array parameter, every local in a
// variable of its own. An operation the form does not take refuses the whole unit.
// Inlined, the same translation goes into the caller's function: its blocks follow the
// caller's, the parameters are the argument variables, a return goes to the caller's block.
class FunctionTranslator : public CallHost, public BytesHost, public ProcCallHost, public RealHost {
public:
    FunctionTranslator(ExecCtx& ctx, Frame& frame, JitUnits& units, uint32_t unit, const std::string& name)
        : ctx_(ctx), db_(*ctx.interp.db), frame_(frame), code_(*frame.code), units_(units), unit_(unit),
          name_(name), f_(own_) {
        // Only the version's own body binds its places, not a callee compiled meanwhile.
        if (units.translating && units.translating->frame == &frame) bound_ = units.translating;
    }
    FunctionTranslator(ExecCtx& ctx, InlineBody& body, JitUnits& units)
        : ctx_(ctx), db_(*ctx.interp.db), frame_(body.frame), code_(*body.frame.code), units_(units),
          unit_(UINT32_MAX), f_(body.outer.call_func()), inline_(&body) {}

    std::optional<JitFunc> run();
    bool run_inline();
    // The composite result the direct form writes (none for any other result).
    std::shared_ptr<const CompositeResult> composite_written() const {
        return composite_ && result_at_ ? std::make_shared<const CompositeResult>(*composite_) : nullptr;
    }
    // The record result a frame form's returns write into the arena (none when they hand it over).
    std::shared_ptr<const CompositeResult> frame_result() const {
        return frame_result_ && frame_returns_ ? std::make_shared<const CompositeResult>(*frame_result_) : nullptr;
    }
    bool frame_byte_result() const { return frame_byte_returns_ && frame_returns_; }
    // The frame form: the body runs on the interpreter's frame of the call, leaving it at each
    // operation it does not take; the interpreter makes that operation and enters again after it.
    void set_framed() { framed_ = true; }
    // The chain form of a procedure that may wait: no interpreter frame at all, its signals
    // reached through handles (its signal parameters' words hold them), its waits suspending the
    // chain of calls it runs in (`Suspend`), entered again at any block from the words it kept.
    void set_chain() { chain_ = true; }
    uint32_t chain_outs() const { return static_cast<uint32_t>(outs_.size()); }
    // Per parameter, the word of a byte array's left bound (its address is the parameter's own
    // word, the right bound, direction and length the next three); 0 for another parameter.
    std::vector<uint32_t> chain_byte_words() const;
    // Per parameter, the length of a byte array the code relies on; -1 for none.
    std::vector<int64_t> chain_byte_lengths() const;
    std::string chain_refusal() const { return failure_text(); }
    // Per parameter, the shared variable it takes by name; null for another.
    std::vector<std::shared_ptr<const Lx>> chain_by_name() const;
    // Per parameter, the layout of a constant record taken by its image's address; null for another.
    std::vector<std::shared_ptr<const FlatLayout>> chain_records() const;
    // Where the interpreter's frame of a chain form that leaves takes each local and loop state
    // from (`ChainLeaveWord`); empty when the form never leaves.
    std::vector<ChainLeaveWord> chain_leave_words() const;
    const std::vector<std::pair<uint64_t, std::string>>& chain_nested() const { return chain_nested_; }
    const std::vector<uint32_t>& chain_uses() const { return chain_uses_; }
    const std::vector<uint64_t>& chain_left() const { return chain_left_; }
    const std::vector<std::pair<const Lx*, uint32_t>>& chain_entry_values() const { return chain_values_; }
    std::vector<std::pair<ChainOrderWord, ChainOrderWord>> chain_entry_orders() const;
    // A version for the shared places its call binds (direct.h): reads of those parameters'
    // fields and elements read the places.
    BoundVersion* bound_ = nullptr;
    std::optional<uint32_t> bound_read(uint32_t b, const Lx& e);
    // Reads of the frame's composite locals and parameters at run-time indexes in the resumable
    // form (`frame_place_read`), when the unit keeps their path table.
    void keep_frame_paths() { frame_paths_on_ = true; }
    std::shared_ptr<ProcessUnit> frame_paths() const { return frame_paths_; }
    bool frame_paths_on_ = false;
    std::shared_ptr<ProcessUnit> frame_paths_;
    std::optional<uint32_t> frame_path_read(uint32_t b, const Lx& e);
    // A record the function frame form's frame holds (a local or parameter, a record field of
    // one), given to a callee of record formal type `t`: its image by t's layout written into
    // scratch bytes through the path table (`PathRec`); none for anything else.
    std::optional<RecordArg> frame_record_arg(uint32_t b, const Lx& e, TypeId t);
    // `a` into a parameter the version binds, a field or an element of one: through the
    // version's path table, as a word (`PathSetInt`), bytes (`PathSet8`), a record constant's
    // image (`PathSetRec`) or the value of a composite local (`PathSetVal`). False, with nothing
    // emitted, for any other assignment.
    bool bound_store(uint32_t b, const op::VarAssign& a);
    // The resumable form's entry words after the depth, one descriptor each (deopt.h); empty
    // for any other form.
    const std::vector<uint64_t>& resume_layout() const { return resume_layout_; }
    // Whether the code makes every operation inside a loop itself: it leaves at none and hands
    // none to the interpreter on its frame (waits and drives the runtime did not take aside).
    bool makes_all() const;
    // One byte per operation: 1 where the code leaves to the interpreter as soon as it gets there.
    std::vector<uint8_t> leaves() const {
        std::vector<uint8_t> at(code_.ops.size(), 0);
        for (const uint64_t k : deopts_) at[k] = 1;
        return at;
    }

    // Calls of other compiled functions (calls): they emit into block `call_block_`.
    ExecCtx& call_ctx() override { return ctx_; }
    Frame& call_frame() override { return frame_; }
    uint32_t call_new_var() override { return new_var(); }
    void call_emit(JitInst i) override { emit(call_block_, std::move(i)); }
    std::optional<uint32_t> call_arg(const Lx& e) override { return expr(call_block_, e); }
    uint32_t call_position() const override { return inline_ ? inline_->outer.call_position() : 0; }
    bool call_from_process() const override { return inline_ && inline_->outer.call_from_process(); }
    bool call_length_give_up() const override {
        return !inline_ && !framed_ && !chain_ && !procedure_ && !object_ && !resumable_;
    }
    bool call_from_procedure() const override {
        return inline_ ? inline_->outer.call_from_procedure() : procedure_ && !resumable_ && !framed_ && !chain_ && !bound_;
    }
    bool call_impure() const override { return !inline_ && no_deopt_; }
    uint32_t call_depth() override {
        const uint32_t v = new_var();
        emit(call_block_, inst::Bin{JitBinOp::WrapSub, v, depth_, constant(call_block_, 1)});
        return v;
    }
    JitFunc& call_func() override { return f_; }
    uint32_t call_block() const override { return call_block_; }
    InlineState& call_inlines() override { return inline_ ? inline_->outer.call_inlines() : inlines_; }
    std::optional<RegionId> call_region() const override {
        const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
        if (!sub) return std::nullopt;
        return sub->scope;
    }
    BytesHost* call_bytes() override {
        bytes_block_ = call_block_;
        sites_ = false;
        return this;
    }
    bool call_bytes_failed() const override { return sites_; }
    // An integer-array parameter passes its own words; a record parameter, or a record field of
    // one, the address of its image.
    std::optional<WordArrayArg> call_word_array(const Lx& e) override {
        // The result of another call, in its area.
        if (e.get_if<lx::Call>()) {
            const uint32_t b = call_block_;
            std::optional<WordArrayResult> r = word_array_call(b, e, UINT32_MAX);
            if (!r) return std::nullopt;
            WordArrayArg w{address(b, r->at, constant(b, 16)), new_var(), new_var(), constant(b, r->length), r->length};
            emit(b, inst::Load64{w.left, r->at});
            emit(b, inst::Load64{w.asc, address(b, r->at, constant(b, 8))});
            return w;
        }
        const ArrayParam* a = word_array(e);
        if (!a) return std::nullopt;
        return WordArrayArg{a->ptr, a->left, a->asc, a->len, a->n};
    }
    std::optional<RecordArg> call_record(const Lx& e, TypeId t) override {
        std::optional<FlatPlace> at = flat_place(e);
        if (!at)
            if (std::optional<RecordArg> r = frame_record_arg(call_block_, e, t)) return r;
        if (!at) {
            // An aggregate or another call's result: its image built in scratch bytes.
            const uint32_t b = call_block_;
            std::shared_ptr<const FlatLayout> l = record_layout(ctx_, frame_, layouts_, t);
            std::optional<uint32_t> p = l && l->size > 0 ? record_image(b, e, *l) : std::nullopt;
            call_block_ = b;
            if (!p) return std::nullopt;
            return RecordArg{*p, std::move(l)};
        }
        if (!at->layout) return std::nullopt;
        std::shared_ptr<const FlatLayout> l;
        if (!at->field) l = records_.at(e.get_if<lx::Local>()->slot).layout;
        else l = at->field->record;
        if (!l) return std::nullopt;
        const uint32_t p = at->offset == 0 ? at->ptr : address(call_block_, at->ptr, constant(call_block_, static_cast<int64_t>(at->offset)));
        return RecordArg{p, std::move(l)};
    }
    std::optional<uint32_t> call_bytes_length(uint32_t slot) override {
        auto it = arrays_.find(slot);
        if (it == arrays_.end() || it->second.runtime) return std::nullopt;
        return it->second.n;
    }

    // Byte-array translation (bytes): it emits into block `bytes_block_`.
    const sema::Db& bytes_db() const override { return db_; }
    Interp& bytes_interp() override { return ctx_.interp; }
    uint32_t bytes_new_var() override { return new_var(); }
    void bytes_emit(JitInst i) override { emit(bytes_block_, std::move(i)); }
    std::optional<uint32_t> bytes_int_operand(const Lx& e) override { return expr(bytes_block_, e); }
    // A byte-array parameter's length is the one of the call that compiles the unit; the entry
    // gives calls of another length to the interpreter.
    std::optional<uint32_t> bytes_local_length(uint32_t slot) override {
        auto it = arrays_.find(slot);
        if (it == arrays_.end() || it->second.runtime) return std::nullopt;
        it->second.fixed = true;
        return it->second.n;
    }
    std::optional<std::array<uint32_t, 4>> bytes_view(uint32_t slot) override {
        auto it = arrays_.find(slot);
        if (it == arrays_.end()) return std::nullopt;
        return std::array<uint32_t, 4>{it->second.ptr, it->second.left, it->second.len, it->second.asc};
    }
    std::optional<int64_t> bytes_static_int(const Lx& e) override {
        std::optional<Value> v = static_scalar_value(ctx_, e, frame_);
        if (!v || !v->is_int()) return std::nullopt;
        return v->int_value();
    }
    std::optional<std::pair<int64_t, int64_t>> bytes_int_range(TypeId t) override { return static_range(t); }
    std::optional<uint32_t> bytes_area(uint32_t n) override {
        if (n > kFunctionAreaBytes - f_.area_size) return std::nullopt;
        const uint32_t off = f_.area_size;
        f_.area_size += n;
        return off;
    }
    // The sites of numeric_std operations are the shared table's: the code may run in any
    // process's activation, or in none.
    uint32_t bytes_site(const ByteSite& s) override {
        if (std::optional<uint32_t> n = shared_byte_site(s)) return *n;
        refuse("too many numeric_std operations");
        sites_ = true;
        return 0;
    }
    std::optional<SignalBytes> bytes_signal(const Lx&) override { return std::nullopt; }
    std::optional<ByteValue> bytes_signal_handle(const Lx& e) override;
    std::optional<uint32_t> bytes_type_length(TypeId) override { return std::nullopt; }
    std::optional<SignalElements> bytes_signal_elements(const Lx&) override { return std::nullopt; }
    // The byte sites of a compiled body count nothing in its caller's budget.
    void bytes_native_call(uint64_t) override {}
    std::optional<ByteValue> bytes_call(const Lx& e) override {
        call_block_ = bytes_block_;
        const size_t mark = f_.blocks[call_block_].insts.size();
        const auto& c = *e.get_if<lx::Call>();
        call_why_ = {};
        std::optional<ByteValue> v = translate_array_call(*this, c, e.ty);
        if (!v) {
            f_.blocks[call_block_].insts.resize(mark);
            if (call_why_.second.empty()) call_why_ = {c.func, byte_call_why(c)};
            refuse(called_why(c.func));
        }
        bytes_block_ = call_block_;
        return v;
    }
    std::optional<OpenBytes> bytes_run_value(const Lx& e) override;
    std::optional<OpenBytes> bytes_run_local(const Lx& e) override;
    std::optional<OpenBytes> bytes_open_call(const Lx& e) override {
        if (inline_) return std::nullopt;
        const uint32_t b = bytes_block_;
        const size_t mark = f_.blocks[b].insts.size();
        const uint32_t area = f_.area_size;
        const std::string reason = reason_;
        const auto why = call_why_;
        const bool sites = sites_;
        call_block_ = b;
        sites_ = false;
        std::optional<OpenBytes> v = translate_open_array_call(*this, *e.get_if<lx::Call>(), e.ty);
        if (!v || call_block_ != b || sites_) {
            f_.blocks[b].insts.resize(mark);
            f_.area_size = std::max(area, tables_end_);
            reason_ = reason;
            call_why_ = why;
            call_block_ = b;
            sites_ = sites;
            return std::nullopt;
        }
        sites_ = sites;
        return v;
    }
    // Why a call returning a byte array is not made here when the call translation gave no reason.
    std::string byte_call_why(const lx::Call& c) const {
        const auto* sub = db_.decls[c.func].get_if<sema::SubprogramData>();
        if (c.object) return "a method of another object";
        if (sub && sub->is_predefined()) return "a predefined function this code does not make";
        if (sub && sub->purity != sema::Purity::Pure) return "an impure function";
        return "";
    }

    std::optional<ByteValue> bytes_slice(const lx::Slice& x) override { return slice_place(bytes_block_, x); }
    // A byte-array field of a record the frame form's frame holds: the record's image copied
    // into scratch bytes (`frame_record_arg`), the field's bytes in it.
    std::optional<ByteValue> frame_bytes_field(const Lx& e) {
        const auto* f = e.get_if<lx::Field>();
        if (!f || !f->prefix->ty.valid()) return std::nullopt;
        const uint32_t b = bytes_block_;
        std::optional<RecordArg> r = frame_record_arg(b, *f->prefix, f->prefix->ty);
        if (!r || f->field >= r->layout->fields.size()) return std::nullopt;
        const FlatField& field = r->layout->fields[f->field];
        if (field.kind != FlatKind::Bytes || field.length > kFunctionAreaBytes) return std::nullopt;
        const uint32_t p = field.offset == 0 ? r->ptr : address(b, r->ptr, constant(b, static_cast<int64_t>(field.offset)));
        return ByteValue{p, static_cast<uint32_t>(field.length)};
    }
    std::optional<ByteValue> bytes_field(const Lx& e) override {
        std::optional<FlatPlace> at = records_.empty() ? std::nullopt : flat_place(e);
        if (!at) return frame_bytes_field(e);
        if (!at->field || at->field->kind != FlatKind::Bytes || at->field->length > kFunctionAreaBytes)
            return std::nullopt;
        const uint32_t b = bytes_block_;
        const uint32_t p = at->offset == 0 ? at->ptr : address(b, at->ptr, constant(b, static_cast<int64_t>(at->offset)));
        return ByteValue{p, static_cast<uint32_t>(at->field->length)};
    }
    // A constant of a package or a package body, whole or sliced at static bounds: its value,
    // fixed once elaborated. Not as a return's value, whose bounds the caller may take.
    std::optional<Value> bytes_package_constant(const Lx& e) override {
        if (op_ < code_.ops.size() && code_.ops[op_].tag() == CodeOpTag::Return) return std::nullopt;
        const Lx* root = static_slice_root(ctx_, e, frame_);
        if (!root) return std::nullopt;
        const auto* g = root->get_if<lx::Global>();
        const auto* o = g ? db_.decls[g->decl].get_if<sema::ObjectData>() : nullptr;
        if (!o || o->cls != sema::ObjectClass::Constant || o->interface != sema::InterfaceKind::None) return std::nullopt;
        const sema::RegionId in = db_.decls[g->decl].region;
        if (!in.valid() || (db_.regions[in].kind != sema::RegionKind::Package &&
                            db_.regions[in].kind != sema::RegionKind::PackageBody))
            return std::nullopt;
        EvalResult v = eval_expr(ctx_, e, frame_);
        if (!v) return std::nullopt;
        return std::move(*v);
    }
    std::optional<ByteValue> bytes_constant_field(const Lx& e) override {
        const uint32_t b = bytes_block_;
        const size_t mark = f_.blocks[b].insts.size();
        std::optional<std::pair<uint32_t, const FlatField*>> at = constant_record_field(b, e);
        if (at && at->second->kind == FlatKind::Bytes && at->second->length <= kFunctionAreaBytes)
            return ByteValue{at->first, static_cast<uint32_t>(at->second->length)};
        f_.blocks[b].insts.resize(mark);
        return std::nullopt;
    }
    std::optional<uint32_t> bytes_alias_slot(const Lx& e) override {
        if (e.get_if<lx::Name>()) return array_slot(e);  // a byte-array variable of the object
        const auto* a = e.get_if<lx::Alias>();
        auto it = a ? alias_slots_.find(a->decl.value) : alias_slots_.end();
        if (it == alias_slots_.end()) return std::nullopt;
        return it->second;
    }

    // Procedure calls (callx): the fast tier's call from this code, out words into locals.
    ExecCtx& proc_ctx() override { return ctx_; }
    Frame& proc_frame() override { return frame_; }
    uint32_t proc_new_var() override { return new_var(); }
    uint32_t proc_new_block() override { return new_block(); }
    void proc_emit(uint32_t b, JitInst i) override { emit(b, std::move(i)); }
    bool proc_goes_on_after_effects() const override { return resumable_; }
    void proc_end(uint32_t b, JitTerm t) override { f_.blocks[b].term = std::move(t); }
    std::optional<uint32_t> proc_expr(uint32_t b, const Lx& e) override { return expr(b, e); }
    std::optional<std::pair<int64_t, int64_t>> proc_range(TypeId t) override { return static_range(t); }
    std::optional<uint32_t> proc_target(uint32_t slot) override {
        if (slot < params_ && !writable_param(slot)) return std::nullopt;
        return slot_var(slot);
    }
    void proc_store(uint32_t b, uint32_t var, uint32_t, uint32_t value) override { emit(b, inst::Copy{var, value}); }
    std::optional<std::pair<uint32_t, int64_t>> proc_word_place(const Lx& e) override {
        if (!object_ || inline_ || resumable_ || framed_ || chain_ || !static_range(e.ty) || !word_type(db_, e.ty) ||
            !field_var(e))
            return std::nullopt;
        if (const auto* n = e.get_if<lx::Name>()) return std::pair(n->decl.value, INT64_MIN);
        const auto* ix = e.get_if<lx::Index>();
        const auto* n = ix && ix->indexes.size() == 1 ? ix->prefix->get_if<lx::Name>() : nullptr;
        const std::optional<int64_t> at = n ? static_index(ix->indexes[0]) : std::nullopt;
        if (!at) return std::nullopt;
        return std::pair(n->decl.value, *at);
    }
    void proc_store_place(uint32_t b, const Lx& e, uint32_t v) override { store_word_place(b, e, v); }
    std::optional<uint32_t> proc_real_target(uint32_t slot) override {
        if (!reals_ || !real_slot(slot) || (slot < params_ && !writable_param(slot))) return std::nullopt;
        return slot_var(slot);
    }
    bool proc_real_check(uint32_t b, uint32_t v, TypeId t) override {
        real_block_ = b;
        return emit_real_range_check(*this, v, t);
    }
    // Byte-array arguments of a procedure call: this code's byte translation into block b.
    CallHost* proc_call_host(uint32_t b) override {
        call_block_ = b;
        return this;
    }
    std::optional<ByteCopy> proc_bytes_copy(uint32_t b, const ParamCheck& check, const Lx& actual, bool out) override;
    uint32_t proc_unit() const override { return inline_ || resumable_ ? UINT32_MAX : unit_; }
    void proc_bytes_back(uint32_t b, const Lx&, const ByteCopy& c) override {
        if (c.words.n > 0) emit(b, inst::MemMove{c.place, c.words.ptr, constant(b, c.words.n)});
    }
    std::optional<RecordCopy> proc_record_copy(uint32_t b, const Lx& actual, TypeId t, const Value* initial) override;
    void proc_record_back(uint32_t b, const Lx&, const RecordCopy& c) override {
        emit(b, inst::MemMove{c.place, c.ptr, constant(b, static_cast<int64_t>(c.layout->size))});
    }
    // Methods of the object this method runs on.
    std::optional<std::vector<uint32_t>> call_own_object(const FunctionUnitState& callee, bool last) override {
        return own_object(callee, last);
    }
    bool proc_other_object() const override;
    bool proc_other_objects(const FunctionUnitState& callee, const void* other) override {
        return call_other_objects(callee, other);
    }
    bool call_other_objects(const FunctionUnitState& callee, const void* other) override {
        const void* mine = object_ ? frame_.decl_scope.get() : nullptr;
        if (mine && (other == mine || std::find(callee.other_objects.begin(), callee.other_objects.end(), mine) !=
                                          callee.other_objects.end()))
            return false;
        for (const void* o : callee.other_objects)
            if (std::find(other_objects_.begin(), other_objects_.end(), o) == other_objects_.end())
                other_objects_.push_back(o);
        if (other && std::find(other_objects_.begin(), other_objects_.end(), other) == other_objects_.end())
            other_objects_.push_back(other);
        return true;
    }
    const std::vector<const void*>& other_objects() const { return other_objects_; }
    bool quiet() const { return object_ && quiet_; }
    std::vector<const void*> other_objects_;  // `FunctionUnitState::other_objects`
    void proc_refused(DeclId callee, std::string why) override { call_why_ = {callee, std::move(why)}; }
    const std::vector<BoundPlace>* proc_bound_places() const override { return bound_ ? &bound_->places : nullptr; }
    std::optional<std::vector<uint32_t>> proc_own_object(const FunctionUnitState& callee, bool outs) override {
        // Out words are checked after the call: one outside its actual's subtype would give up
        // after a callee that changed the object. The runtime's procedure call counts as an
        // effect, which no undo mark takes back.
        const bool last = last_operation(op_) && !outs;
        if (callee.commits && !last) {
            own_why_ = "it changes the object, and this method goes on after it";
            return std::nullopt;
        }
        return own_object(callee, last);
    }
    // The object's variables this code names (those of the methods it calls included), and
    // whether it changes any (`FunctionUnitState::object_fields`, `commits`).
    std::vector<uint32_t> object_fields() const {
        std::set<uint32_t> all = touched_;
        for (const auto& [decl, f] : fields_) all.insert(decl);
        for (const auto& [decl, slot] : field_slots_) all.insert(decl);
        for (const auto& [key, f] : record_vars_) all.insert(key.first);
        for (const auto& [key, f] : element_vars_) all.insert(key.first);
        return {all.begin(), all.end()};
    }
    // Whether every change of the object is one an undo mark keeps.
    bool undo_commits() const {
        if (hard_commits_ || !written_arrays_.empty()) return false;
        for (const auto& [decl, f] : fields_)
            if (f.written) return false;
        for (const auto& [key, f] : record_vars_)
            if (f.written) return false;
        return true;
    }
    bool commits() const {
        if (commits_) return true;
        for (const auto& [decl, f] : fields_)
            if (f.written) return true;
        for (const auto& [key, f] : record_vars_)
            if (f.written) return true;
        for (const auto& [key, f] : element_vars_)
            if (f.written) return true;
        return !written_arrays_.empty();
    }

private:
    // A byte-array parameter: the variables of its words, its length at translation.
    struct ArrayParam {
        uint32_t ptr = 0;  // the variable of its address
        uint32_t left = 0, right = 0, asc = 0, len = 0;
        uint32_t n = 0;
        bool fixed = false;  // the translation relies on length `n`
        // A local in the scratch area (its length checked where it is declared), not a parameter.
        bool local = false;
        // An out or inout parameter: the caller's copy of its actual, written in place.
        bool writable = false;
        // The bounds of the call that is translated, when known.
        std::optional<std::pair<int64_t, int64_t>> at;
        bool at_asc = true;
        // A local of the length its declaration computes now, in the byte arena: `n` and `at`
        // are the translated call's; `relies` is the variable set at entry when the code came
        // to rely on them (another length then gives the call up).
        bool open = false;
        uint32_t relies = 0;
        mutable bool asked = false;  // its translated call's bounds were taken as known
        // A chain form's local of the length its value has at run time: `n` and `at` are no
        // call's, so code that takes them (`fixed`, `asked`) refuses the form.
        bool runtime = false;
        // An integer or REAL array parameter taken by `grid_parameter`: REAL elements (their
        // bits), a second dimension (its four words), elements written back at the return.
        bool real = false, matrix = false;
        uint32_t left2 = 0, right2 = 0, asc2 = 0, len2 = 0;
    };
    // A byte-array value of a length computed at run time: its address and length variables,
    // and the arena's cursor to release to after use (an open call's result).
    struct RunBytes {
        uint32_t ptr = 0, len = 0;
        std::optional<uint32_t> mark;
    };
    // A whole byte-array local or parameter, a slice of one at any bounds (checked here), or
    // the result of a call whose results are open; none for anything else.
    std::optional<RunBytes> run_bytes(uint32_t b, const Lx& e);
    // Slice `x` of a byte-array local or parameter at bounds computed at run time.
    std::optional<RunBytes> run_slice(uint32_t b, const lx::Slice& x);
    // Whether `e` reads an open local (whole or sliced).
    bool reads_open(const Lx& e) const;
    // Bytes `v` stored into `len` bytes at `to`: another length is the interpreter's error.
    void run_store(uint32_t b, uint32_t to, uint32_t len, const RunBytes& v);
    // `value` stored into the `len` bytes at `to` (a target of run-time length).
    bool run_assign(uint32_t b, const Lx& value, uint32_t to, uint32_t len);
    // The entry's settings of the open locals' `relies` variables, once the body is translated.
    void settle_open_locals();
    // Byte-array locals by slot: the operation declaring each (a deopt after it hands the
    // local's bytes and bounds to the interpreter's frame).
    std::map<uint32_t, uint64_t> declared_arrays_;
    // Whether every local of `array_locals_` is such a byte-array local.
    bool byte_locals_only() const { return declared_arrays_.size() == array_locals_.size(); }
    // A byte-array variable or constant: its bytes in the scratch area, its bounds computed
    // where it is declared, a length other than the translated call's giving up.
    bool array_local(uint32_t b, uint64_t k, const op::Elab& e);
    // Whether either bound of a range (ascending flag, left, right) lies outside [in.first, in.second].
    uint32_t bounds_outside(uint32_t b, uint32_t asc, uint32_t left, uint32_t right, std::pair<int64_t, int64_t> in);
    // The index range of array subtype `t` into `a`'s bound words, its length in `a.n`.
    // A byte-array local of a direct form (`open`) takes the length computed at run time.
    bool index_bounds(uint32_t b, TypeId t, const ScalarRangeInfo& info, ArrayParam& a, bool open = false);
    // An alias of a whole byte-array local or parameter: the same bytes under its own bounds.
    bool array_alias(uint32_t b, uint64_t k, const op::Elab& e);
    // Aliases get slots of their own from here on.
    static constexpr uint32_t kAliasSlots = 0xC0000000u;
    std::map<uint32_t, uint32_t> alias_slots_;  // by declaration
    // Stores into a byte-array local: one element, or the whole array.
    bool array_store(uint32_t b, const op::VarAssign& a);
    // `a := f(...)` where f's results are open (`JitUnits::open_results`), the length checked
    // at run time.
    bool open_store(uint32_t b, const Lx& value, const ArrayParam& a);
    // `(others => x)` stored into `n` bytes at `to` (x an element computed here); false when
    // `value` is no such aggregate or x is not translated.
    bool others_fill(uint32_t b, const Lx& value, uint32_t to, uint32_t n, std::optional<uint32_t> len_var = {});
    // A local of an unconstrained subtype whose initial value is a whole byte-array parameter or
    // local: an open local of that value's bounds.
    bool unconstrained_local(uint32_t b, uint64_t k, uint32_t slot, const op::Elab& e, ArrayParam& a, int64_t left);
    // An open local's bytes in the arena and its initial value.
    bool open_local(uint32_t b, uint64_t k, uint32_t slot, const op::Elab& e, ArrayParam& a, int64_t left);
    // A chain form's byte-array constant whose bounds are those of its value, a concatenation led
    // by a literal: its bytes stay where the concatenation placed them in the arena.
    bool chain_text_local(uint32_t b, uint64_t k, uint32_t slot, const op::Elab& e, ArrayParam& a);
    // Slice `x` of a byte-array local or parameter in place: bounds computed here, their
    // count the translated call's (another count, a slice outside the array or against its
    // direction gives the call to the interpreter).
    std::optional<ByteValue> slice_place(uint32_t b, const lx::Slice& x);
    // The value `e` has in the call that is translated, from its parameters and the constants
    // declared before; none when it is not known so.
    std::optional<int64_t> known_int(const Lx& e) const;
    std::optional<int64_t> known_prog(const Prog& p) const;
    std::optional<int64_t> known_slot(uint32_t slot) const;
    // A call of a pure function that never reports, whose arguments are known so: its value in
    // the translated call, made by the interpreter now; none for anything else.
    std::optional<int64_t> known_call(const Lx& e);
    static std::optional<int64_t> known_bound(const ArrayParam& a, uint8_t which);
    std::map<uint32_t, int64_t> known_;        // constants' values in the translated call
    // The range of a scalar subtype whose bounds the array parameters' bounds give (`natural
    // range 0 to v'length`): computed for the translated call, whose lengths the code then
    // relies on. Low bound, high bound, left bound; none for anything else.
    struct ArrayBoundRange {
        int64_t lo = 0, hi = 0, left = 0;
    };
    std::optional<ArrayBoundRange> array_bound_range(TypeId t);
    std::optional<int64_t> array_bound_int(const Lx& e, std::vector<uint32_t>& used) const;
    // `v` checked against the range of subtype `ty`: static, or given by array bounds (a value
    // outside gives the call up, and the interpreter reports it). False when neither.
    bool check_range(uint32_t b, uint32_t v, TypeId ty);
    std::vector<uint64_t> array_locals_;       // the operations declaring byte-array locals
    // The slot of a byte-array local or parameter, or of an alias of one the code keeps.
    std::optional<uint32_t> array_slot(const Lx& e) const {
        if (const auto* l = e.get_if<lx::Local>()) return l->slot;
        if (const auto* n = e.get_if<lx::Name>()) {
            auto it = field_slots_.find(n->decl.value);
            if (it != field_slots_.end()) return it->second;
        }
        if (const auto* a = e.get_if<lx::Alias>()) {
            auto it = alias_slots_.find(a->decl.value);
            if (it != alias_slots_.end()) return it->second;
        }
        return std::nullopt;
    }
    // The words of byte-array argument `x` of parameter i in a call of the unit itself: a whole
    // byte-array parameter or local, or a slice of one at bounds computed at run time.
    std::optional<ByteArgWords> self_array_words(uint32_t b, uint32_t i, const Lx& x);
    const ArrayParam* array_param(const Lx& e) const {
        std::optional<uint32_t> slot = array_slot(e);
        auto it = slot ? arrays_.find(*slot) : arrays_.end();
        return it == arrays_.end() ? nullptr : &it->second;
    }
    std::optional<uint32_t> element_read(uint32_t b, const lx::Index& x, TypeId ty);
    // An element of a declared constant array of one or two dimensions whose elements fit a byte
    // (a lookup table): its bytes are copied into the scratch area at the unit's entry, an
    // index outside a range gives the call to the interpreter.
    std::optional<uint32_t> table_read(uint32_t b, const lx::Index& x, TypeId ty);
    struct Table {
        uint32_t off = 0;
        int64_t left[2] = {0, 0};
        bool asc[2] = {true, true};
        uint32_t len[2] = {1, 1};
        uint32_t dims = 1;
        Value keep;  // the constant's array, whose address keys the table
    };
    std::map<uintptr_t, Table> tables_;  // by the constant's array
    uint32_t tables_end_ = 0;            // the end of the last table in the scratch area
    // A constant array of records laid out as flat images one after another in the scratch area.
    struct RecordTable {
        uint32_t off = 0, len = 0, stride = 0;
        int64_t left = 0;
        bool asc = true;
        std::shared_ptr<const FlatLayout> layout;
        Value keep;
    };
    std::map<uintptr_t, RecordTable> record_tables_;
    // The address of element `x` (one index, computed at run time and checked) of a constant
    // array of records (a package's or the design's), and its layout; none for another prefix or
    // a table that does not fit.
    std::optional<std::pair<uint32_t, const FlatField*>> constant_record_field(uint32_t b, const Lx& e);
    // 'left, 'right, 'high, 'low, 'length and 'ascending of such a constant array: its value.
    std::optional<uint32_t> constant_bound(uint32_t b, const Lx& e);
    // The bytes the unit's entry writes into the scratch area; their offset.
    std::optional<uint32_t> entry_table(const std::vector<uint8_t>& bytes);
    void fill_at_entry(uint32_t off, const std::vector<uint8_t>& bytes);
    std::optional<uint32_t> array_bound(uint32_t b, const lx::Attr& at, TypeId ty);
    uint32_t element(uint32_t b, uint32_t slot, const ArrayParam& a, uint32_t i);
    // `which`: 0 left, 1 right, 2 high, 3 low, 4 length.
    uint32_t bound(uint32_t b, const ArrayParam& a, uint8_t which);
    // The byte translation `translate` makes into block b, with what it emitted and placed
    // undone when it fails.
    template <typename F>
    auto bytes_in(uint32_t b, F&& translate) -> decltype(translate()) {
        const size_t mark = f_.blocks[b].insts.size();
        const uint32_t area = f_.area_size;
        bytes_block_ = b;
        sites_ = false;
        auto v = translate();
        if (!v || sites_) {
            f_.blocks[b].insts.resize(mark);
            f_.area_size = std::max(area, tables_end_);  // tables stay where they are filled
            return std::nullopt;
        }
        return v;
    }
    std::optional<uint32_t> bytes_scalar(uint32_t b, const Lx& e) {
        // Without byte arrays of its own, code compares byte values only (call results).
        if (arrays_.empty() && !e.get_if<lx::Binary>()) return std::nullopt;
        return bytes_in(b, [&] { return translate_bytes_scalar(*this, e); });
    }
    uint32_t new_var() { return f_.var_count++; }
    // The block of operation k.
    uint32_t op_blk(uint64_t k) const { return base_ + static_cast<uint32_t>(k); }
    // Translates every operation into its block; false at the first the form does not take,
    // `failed_` naming it.
    bool body_ops();
    // The reason recorded, else operation `failed_` (its debug form, with "operation k: " first
    // when `numbered`).
    std::string failure_text(bool numbered = true) const;
    // Whether operation k runs only on some paths or in a loop: the code before it is worth
    // running compiled, and it deoptimises when reached.
    bool may_deopt(uint64_t k) const;
    // The deopt points: each hands the locals set before it and the loop states to the
    // interpreter; false when they take more words than a call passes.
    bool emit_deopts();
    // Assertion `a` (operation k): the code goes on where its condition holds and hands the
    // report to the interpreter at k otherwise (an IEEE package's are off for the run with its
    // warnings off). False when it cannot deoptimise there.
    bool assert_block(uint32_t b, uint64_t k, const op::Assert& a);
    // The blocks where assertions failed, with their operations: each fills the frame at it.
    std::vector<std::pair<uint32_t, uint64_t>> assert_fails_;
    uint32_t new_block() {
        f_.blocks.emplace_back();
        return static_cast<uint32_t>(f_.blocks.size() - 1);
    }
    void emit(uint32_t b, JitInst i) { f_.blocks[b].insts.push_back(std::move(i)); }
    uint32_t constant(uint32_t b, int64_t v) {
        const uint32_t t = new_var();
        emit(b, inst::Const{t, v});
        return t;
    }
    bool refuse(const std::string& reason) {
        if (reason_.empty()) reason_ = reason;
        return false;
    }
    // The entry kind of a constant parameter of type `t` holding `v`: 5 a one-dimensional array
    // of integer-like elements that are no bytes, 3 a record with a flat layout of a nonzero
    // size that `v` fits; else 0.
    uint8_t entry_kind(TypeId t, const Value& v) {
        const sema::TypeDef& d = db_.types[sema::base_type(db_, t)];
        if (d.kind() == sema::TypeKind::Array && v.is_array() && v.array().length() <= UINT32_MAX) {
            const auto& a = d.as<sema::ArrayDef>();
            if (a.indexes.size() != 1 || !word_type(db_, a.element) || is_byte_value_type(db_, t)) return 0;
            const Array& x = v.array();
            if (x.elems.is_vals())
                for (const Value& e : x.elems.vals)
                    if (!e.is_int()) return 0;
            return 5;
        }
        if (d.kind() != sema::TypeKind::Record || !v.is_record()) return 0;
        std::shared_ptr<const FlatLayout> l = record_layout(ctx_, frame_, layouts_, t);
        if (!l || l->size == 0) return 0;
        std::vector<uint8_t> image(l->size);
        return write_flat_record(*l, v, image.data(), image.size()) ? 3 : 0;
    }
    std::optional<std::pair<int64_t, int64_t>> static_range(TypeId t) {
        auto r = cached_scalar_range(ctx_, t, frame_);
        if (!r || r->fast_kind != 3) return std::nullopt;
        return std::make_pair(r->fast_a, r->fast_b);
    }
    // The type of the object in `slot`, when it is a scalar of words.
    std::optional<TypeId> slot_type(uint32_t slot) const;
    std::optional<uint32_t> slot_var(uint32_t slot);
    std::optional<uint32_t> expr(uint32_t b, const Lx& e);
    std::optional<uint32_t> prog(uint32_t b, const Prog& p);
    std::optional<uint32_t> binary(uint32_t b, const lx::Binary& x);
    std::optional<uint32_t> call(uint32_t b, const lx::Call& c, TypeId ty, uint32_t pos);
    std::optional<uint32_t> logic_call(uint32_t b, const lx::Call& c);
    uint32_t truth(uint32_t b, uint32_t v) {
        const uint32_t out = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, out, v, constant(b, 0)});
        return out;
    }
    bool two_valued(TypeId t) const {
        if (!word_type(db_, t)) return false;
        const auto* en = db_.types[sema::base_type(db_, t)].get_if<sema::EnumerationDef>();
        return en && en->literals.size() == 2;
    }
    void go(uint32_t b, uint64_t to, uint64_t from);
    // Ends block `b` with a branch to `yes` or `no` on condition `e`, the operands of its `and`
    // and `or` each tested in a block of its own; false when an operand cannot be computed.
    bool condition_branch(uint32_t b, const Lx& e, uint32_t yes, uint32_t no) {
        if (const auto* x = e.get_if<lx::ShortCircuit>(); x && (x->op == PredefOp::And || x->op == PredefOp::Or)) {
            const uint32_t mid = new_block();
            const bool left = x->op == PredefOp::And ? condition_branch(b, *x->a, mid, no)
                                                      : condition_branch(b, *x->a, yes, mid);
            return left && condition_branch(mid, *x->b, yes, no);
        }
        std::optional<uint32_t> c = expr(b, e);
        if (!c) return false;
        f_.blocks[b].term = term::Branch{truth(b, *c), yes, no};
        return true;
    }
    // A case statement on a word whose choices are static values, ranges and others: a test per
    // choice in order.
    bool case_block(uint32_t b, uint64_t k, const op::Case& c);
    // An assertion of a static FALSE condition of severity error or failure (an error path):
    // direct code gives up there, and the interpreter makes the call and reports it.
    bool failing_assert(uint32_t b, const op::Assert& a);
    // A case statement on a byte array of up to eight elements whose choices are literals.
    bool byte_case_block(uint32_t b, uint64_t k, const op::Case& c);
    bool op_block(uint64_t k);
    // A return of byte array `value`: its bytes copied to the caller's place.
    bool array_return(uint32_t b, const Lx& value, TypeId ty);
    // Procedure call statement `c` (operation k) as a call of the callee's code; when that
    // code does not take it at run time the whole unit gives up and the interpreter makes the
    // call of this unit again.
    bool procedure_call(uint32_t b, uint64_t k, const op::Call& c);
    // A procedure's return: the words of its out and inout parameters are the result.
    void procedure_return(uint32_t b) {
        const uint32_t first = f_.var_count;
        f_.var_count += static_cast<uint32_t>(outs_.size());
        for (size_t i = 0; i < outs_.size(); ++i) emit(b, inst::Copy{first + static_cast<uint32_t>(i), outs_[i]});
        if (line_mark_) {
            std::array<JitOperand, 6> args{};
            args[0] = JitOperand::var(*line_mark_);
            emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::LineKeep)}, new_var(), args});
        }
        if (object_) store_fields(b);
        f_.blocks[b].term = term::Return{first};
    }
    bool writable_param(uint32_t slot) const {
        return std::find(outs_.begin(), outs_.end(), slot) != outs_.end();
    }

    ExecCtx& ctx_;
    const sema::Db& db_;
    Frame& frame_;
    const Code& code_;
    JitUnits& units_;
    uint32_t unit_;
    std::string name_;
    std::string reason_;
    JitFunc own_;
    JitFunc& f_;
    InlineBody* inline_ = nullptr;
    uint32_t base_ = 0;  // the block of operation 0
    uint64_t failed_ = 0;
    InlineState inlines_;
    std::vector<uint64_t> deopts_;  // operations compiled code leaves to the interpreter at
    uint32_t params_ = 0;
    uint32_t depth_ = 0;
    // A procedure: its out and inout parameters, in order; their final words are its result.
    bool procedure_ = false;
    std::vector<uint32_t> outs_;
    // A procedure that may wait: its waits and calls leave to the interpreter with the frame
    // filled, and the interpreter enters it again at the operation after them.
    bool resumable_ = false;
    std::vector<uint64_t> resume_layout_;
    // Operations translated that compute (assignments, branches, loops): a resumable form
    // without any would only leave again at each entry.
    uint32_t computed_ops_ = 0;
    uint32_t value_drives_ = 0;  // signal assignments whose value the code computes and drives
    bool framed_ = false;
    // A function's frame form that keeps byte-array parameters and locals in its own words: each
    // entry takes them from the frame (`kResumeBytes`), each hand-over gives them back.
    bool frame_bytes_ = false;
    bool chain_ = false;
    std::set<uint32_t> chain_signals_;  // the parameters whose words are signal handles
    // The constant parameters that name a shared variable (the interpreter's reference): no word
    // holds them, nothing here reads them but a nested chain call passing them on by name.
    std::map<uint32_t, std::shared_ptr<const Lx>> chain_by_name_;
    // The shared variable argument `arg` of formal `o` passes by name to a nested chain call (an
    // open default naming one, or a parameter of this body taken so); null for another argument.
    std::shared_ptr<const Lx> chain_by_name_argument(const sema::ObjectData& o, const LArg& arg, const Lx* actual);
    // Whether parameter i, whose sample is `v`, is such a constant (noted then).
    bool chain_by_name_parameter(uint32_t i, const Value& v);
    // Whether parameter i, whose sample is `v`, is a constant record the chain form reads from the
    // image its word points to (a constant's, kept for the run; noted then).
    bool chain_record_parameter(uint32_t i, const std::optional<Value>& v);
    // The word and layout of record argument `arg` of formal `o` to a nested chain call: a record
    // parameter of this body passed on, or a record the call fixes (`chain_record_argument`).
    std::optional<std::pair<uint32_t, std::shared_ptr<const FlatLayout>>> chain_record_word(
        uint32_t b, sema::DeclId formal, const sema::ObjectData& o, const LArg& arg, const Lx* actual, Value& sample);
    std::set<uint32_t> chain_reals_;    // the REAL parameters, their words the values' bits
    // A physical value scaled by a REAL parameter or literal (`PhysReal`).
    std::optional<uint32_t> chain_phys_real(uint32_t b, const Lx& e);
    // The handle of signal name `e` (a signal parameter, a signal of the body's scope): a word
    // variable; none for any other expression or a part of a signal.
    std::optional<uint32_t> chain_handle(uint32_t b, const Lx& e);
    std::optional<uint32_t> chain_field_handle(uint32_t b, const Lx& e);
    // An element of an array signal parameter (or of a field of one) at an index computed here:
    // its handle, made at run time (an index outside the signal leaves to the interpreter).
    std::optional<uint32_t> chain_elem_handle(uint32_t b, const lx::Index& x);
    // A drive of a whole byte-array signal part: a parameter, a field, a slice of bounds computed
    // here.
    bool chain_bytes_drive(uint32_t b, uint64_t k, const op::SigAssign& a);
    bool chain_nested_call(uint32_t b, uint64_t k, const op::Call& c);
    // The bounds of byte-array local `a` declared with `p'range` of a chain form's parameter p.
    bool chain_param_range(uint32_t b, TypeId t, const lx::OfArray& of, ArrayParam& a);
    // A constant byte-array argument of a nested chain call in block b: its words, the actual's
    // bytes copied into the arena (parked with the chain), a literal or package-constant default
    // by its address; none when it is not passed so.
    std::optional<ByteArgWords> chain_open_byte_argument(uint32_t b, const ParamCheck& check, const Lx& actual);
    // The bounds of an unconstrained byte-array local whose value is a literal of static bounds,
    // set in `a`; false for another value.
    bool literal_bounds(uint32_t b, const Lx& init, ArrayParam& a);
    // Whether integer expression `e` reads only what is fixed for the scope this unit runs in,
    // and its value then; none for another.
    bool chain_scope_fixed(const Lx& e) const;
    std::optional<int64_t> chain_scope_int(const Lx& e);
    std::optional<ByteArgWords> chain_byte_argument(uint32_t b, sema::DeclId formal, const sema::ObjectData& o,
                                                    const LArg& arg, const Lx* actual);
    bool chain_pure_call(const JitInst& i) const;
    bool chain_byte_parameter(uint32_t i, const std::optional<Value>& v) const;
    std::vector<std::pair<uint64_t, std::string>> chain_nested_;  // calls through callees' chain forms
    std::vector<uint32_t> chain_uses_;                            // their units
    std::optional<Value> chain_sample_signal(const Lx& e);
    // The signal that name `e` denotes at every call of this unit (none for a parameter).
    std::optional<Value> chain_static_signal(const Lx& e);
    // Reads of a signal, its 'EVENT and the edge functions of std_logic_1164 through handles;
    // none, with nothing emitted, for any other expression.
    std::optional<uint32_t> chain_read(uint32_t b, const Lx& e);
    bool chain_wait(uint32_t b, uint64_t k, const op::Wait& w);
    // The kernel trigger of condition `until` when it is an edge of a std_logic signal of the
    // body's scope (the same signal at every call).
    std::optional<uint32_t> chain_trigger(const Lx& until);
    // The flags word of an edge of a signal parameter's trigger, made from its handle.
    std::optional<uint32_t> chain_param_trigger(uint32_t b, const Lx& until);
    bool chain_drive(uint32_t b, uint64_t k, const op::SigAssign& a);
    // A waveform of several elements on a signal parameter; delays that are not known here and
    // stay the same for the call are tested once before the first statement (`chain_orders_`).
    bool chain_wave_drive(uint32_t b, uint64_t k, const op::SigAssign& a);
    std::optional<uint32_t> chain_constant_slot(const Lx& e) const;
    std::optional<uint32_t> chain_constant_index(uint32_t slot) const;
    bool chain_entry_checks();
    // before < after, each a value known here, a constant slot or a variable of `chain_values_`.
    struct ChainWord {
        std::optional<int64_t> known;
        std::optional<uint32_t> slot;
        std::optional<uint32_t> var;
    };
    struct ChainOrder {
        ChainWord before, after;
    };
    std::vector<ChainOrder> chain_orders_;
    // Whether `e` has the same value for the whole call: literals, static values, constants of
    // the call and integer arithmetic of them.
    bool chain_invariant(const Lx& e) const;
    // The variable that holds such an expression, computed once before the first statement (its
    // failures leave the call to the interpreter before any effect); none for another.
    std::optional<uint32_t> chain_entry_value(const Lx& e);
    std::vector<std::pair<const Lx*, uint32_t>> chain_values_;
    // The words kept at each suspension, or a refusal when the code reaches what needs a frame.
    bool chain_finish();
    // A chain form whose locals are all words: any operation it cannot make, or that fails, is
    // left to the interpreter on a frame made from its words (`chain_leave`).
    bool chain_leaves_ = false;
    std::vector<uint64_t> chain_left_;    // the operations it leaves at
    std::string chain_first_leave_;       // why it leaves at the first of them
    std::set<uint32_t> chain_retests_;    // the blocks that test a wait's condition again
    bool chain_leaves_possible() const;
    // Whether every local that is not a plain scalar is a byte array whose bytes and bounds the
    // frame takes back, or is declared by an operation left to the interpreter.
    bool chain_locals_taken_back() const;
    // Whether block `b` from instruction `mark` on, or any block from `first` on, needs a frame.
    bool chain_needs_frame(uint32_t b, size_t mark, size_t first) const;
    // The resumable form's signal assignments: the block that fills the frame for the next
    // operation, the assignment, and the block that drives.
    struct FrameDrive {
        uint32_t fill = 0;
        uint64_t op = 0;
        uint32_t drive = 0;
        uint64_t at = 0;  // the operation the frame is filled for
        bool wait = false;
    };
    std::vector<FrameDrive> drives_;
    // Whether the frame suspended at wait `k` may keep the code's words beside its slots: what
    // the interpreter evaluates on it while the process is suspended (the names waited on, the
    // condition) reads no local that the code holds in a word and calls nothing of this body.
    bool wait_keeps_words(uint64_t k) const;
    bool frame_signal(const Lx& target) const;
    bool frame_drive(uint32_t b, uint64_t k, const op::SigAssign& a);
    // `p <= v [after d]` of a signal parameter or a part of one at static places, the value a
    // word or a byte array of the target's static length that this code computes: the frame is
    // filled for the next operation and the runtime drives the parameter's actual (its handle)
    // through the shared entry of the target.
    bool param_drive(uint32_t b, uint64_t k, const op::SigAssign& a);
    // `p <= v0 [after d0] [, v1 after d1]` of a whole scalar signal parameter, the values and
    // delays words this code computes: the runtime schedules them on the process's driver of the
    // actual without the frame (param_wave.h); a drive it does not take leaves at the assignment,
    // the frame filled for the interpreter to make it.
    bool param_wave(uint32_t b, uint64_t k, const op::SigAssign& a);
    // The flat image of record value `e` by `layout` in the scratch area (aggregates field by
    // field, constant records from their image): its address; none when it is not built.
    std::optional<uint32_t> record_image(uint32_t b, const Lx& e, const FlatLayout& layout);
    // Calls of functions returning records and integer arrays, their results written into areas
    // of this code: a record's image by `layout` at `at`; an integer array's area (`length`
    // elements, UINT32_MAX any) at `at`, or in new scratch bytes for UINT32_MAX; a word field of
    // a record result; an element of an integer-array result; an integer-array local assigned
    // a result.
    bool record_call(uint32_t b, const lx::Call& c, TypeId ty, const std::shared_ptr<const FlatLayout>& layout,
                     uint32_t at);
    std::optional<WordArrayResult> word_array_call(uint32_t b, const Lx& e, uint32_t length,
                                                   uint32_t at = UINT32_MAX);
    std::optional<uint32_t> record_call_field(uint32_t b, const Lx& e);
    // The address of a word or integer-array field (`field`) of a record a call returns, in an
    // area the call writes here.
    std::optional<uint32_t> record_call_part(uint32_t b, const Lx& e, const FlatField*& field);
    std::optional<uint32_t> word_call_element(uint32_t b, const lx::Index& x);
    bool word_call_store(uint32_t b, const op::VarAssign& s);
    class RecordImageHost;
    // The blocks of a drive through the frame: filled for the next operation, driven, on.
    void drive_through_frame(uint32_t b, uint64_t k, JitOperand value, int64_t whole);
    void drive_through_frame(uint32_t b, uint64_t k, OpKind op, std::array<JitOperand, 6> args);
    // A read of such a signal, a scalar word: the interpreter reads it through the frame's
    // actuals, found again from the operation and the read's ordinal in it.
    std::optional<uint32_t> frame_read(uint32_t b, const Lx& e);
    bool frame_record_field(const Lx& e) const;
    // Any other assignment to such a target whose expressions read only what the filled frame
    // holds and call nothing (arrays, aggregates, several waveform elements): the interpreter
    // evaluates and drives it on the frame.
    bool frame_waveform(uint32_t b, uint64_t k, const op::SigAssign& a);
    // Whether an expression the interpreter evaluates on the filled frame reads only what the
    // frame holds and calls, allocates and writes nothing (it may be evaluated again).
    bool frame_plain(const Lx& e) const;
    // Plain, or a call of a std_logic_1164 function (which neither reports nor has an effect)
    // on such values: the interpreter may evaluate it again.
    bool frame_plain_value(const Lx& e);
    // `x := v` inside a loop of a procedure's resumable form, into a record or array the frame
    // holds (a local or parameter this code does not keep, a package variable, a part of one):
    // the frame is filled for the next operation, the interpreter makes the assignment on it and
    // the code goes on. (A function's frame form counts such stores as handed over.)
    bool frame_assign(uint32_t b, uint64_t k, const op::VarAssign& a);
    // Integer elements of a composite the frame holds (`x(i)`, `x(i, j)`, `x(i)(j)`), read and
    // stored in place by the resumable form of procedures.
    struct FrameElement {
        uint32_t slot = 0;
        uint32_t n = 0;
        std::array<uint32_t, 2> at{};
    };
    std::optional<FrameElement> frame_element(uint32_t b, const Lx& e);
    std::optional<uint32_t> frame_element_read(uint32_t b, const Lx& e);
    bool frame_element_store(uint32_t b, uint64_t k, const op::VarAssign& a);
    // Byte-array elements of an array of vectors the frame holds (`m(i)`), of the element
    // subtype's static length: copied into the scratch area to read, stored in place from it.
    std::optional<uint32_t> frame_row_length(const lx::Index& x) const;
    std::optional<ByteValue> bytes_frame_element(const lx::Index& x) override;
    bool frame_row_store(uint32_t b, uint64_t k, const op::VarAssign& a);
    // The declaration of a composite local of a static subtype whose first value is known now
    // (its default, or a literal, aggregate of literals or package constant fitted to it): the
    // value is computed here into the unit's constants and the runtime puts it in the frame.
    bool frame_elab(uint32_t b, uint64_t k, const op::Elab& e);
    bool literal_init(const Lx& e) const;
    bool frame_object(const Lx& e) const;
    bool through_frame_ = false;  // the operation just translated is made by the interpreter
    // A wait of a procedure that may wait: the frame is filled for the next operation and the
    // code suspends the process from there, with the timeout it computed; the signals waited on
    // are named through the frame. The condition is tested on each wake-up as for the
    // interpreter's wait, before the code is entered again after it.
    bool frame_wait(uint32_t b, uint64_t k, const op::Wait& w);
    // An operation the code does not take (a call of a procedure that does not wait, a
    // declaration, an assignment, an assertion, a report) whose writes can be told: the
    // interpreter makes it on the frame filled for it, the code reads back the words it wrote
    // and goes on.
    bool frame_op(uint32_t b, uint64_t k);
    // A conditional jump whose condition the code does not take: the interpreter evaluates it on
    // the filled frame, which then stands where the jump goes.
    bool frame_condition(uint32_t b, uint64_t k, const op::JumpIfNot& j);
    // Operations the interpreter makes on the frame (or drives through it), after which the
    // frame stands current at the next operation; the operations a jump goes to.
    std::vector<bool> handed_, targets_;
    // Whether the frame stands current at operation k on every path into it (the operation
    // before was made on the frame, or k is the first, and no jump goes to k): no fill is needed.
    bool frame_current(uint64_t k) const {
        return procedure_ && k < targets_.size() && !targets_[k] && (k == 0 || handed_[k - 1]);
    }
    // The block that makes operation k on the frame: the frame filled for it first, unless current.
    uint32_t frame_entry(uint32_t b, uint64_t k, bool current);
    // Operations made on the frame (or driven through it) from which the code only goes on
    // straight to a point where it leaves anyway: they leave instead, and the interpreter makes
    // them with the rest (no jump goes into the run).
    void leave_early();
    // The `VEXA_JIT_WHY=2` lines of the resumable form by operation, the leave line of each
    // operation made on the frame, printed once the operations are translated.
    std::map<uint64_t, std::string> why_lines_, leave_lines_;
    std::vector<size_t> marks_;  // the instructions of each operation's block before its own
    void why_op(uint64_t k, std::string line) {
        if (resumable_) why_lines_[k] = std::move(line);
        else why_text(line);
    }
    void print_why_lines() {
        for (const auto& [k, line] : why_lines_) why_text(line);
        why_lines_.clear();
    }
    uint64_t op_ = 0;  // the operation being translated
    // The words of the interpreter's frame at operation `k`, handed over in block `b` (a deopt
    // point, or with `goes_on` the fill before a drive, after which the code goes on).
    // A frame that stands current needs no words: the fill only moves it to `k`.
    // `goes_on`: 0 a deopt point, 1 a fill the code goes on from, `kKeepWords` one before a wait
    // that the frame keeps beside its slots.
    bool fill_frame(uint32_t b, uint64_t k, const std::map<uint32_t, uint64_t>& declared,
                    const std::map<uint32_t, uint64_t>& loop_set, uint64_t goes_on = 0, bool current = false);
    // The resumable form's entry: every variable the frame holds is loaded from it.
    void resumable_entry();
    // `add(kind, index, var)` for each word of the resumable form's layout, in its order.
    template <class F>
    void for_layout_words(F&& add) const;
    std::optional<uint32_t> budget_;
    std::optional<uint32_t> leave_;  // the block that gives up (budget spent)
    int64_t budget_limit_ = 0;
    std::map<uint64_t, uint32_t> chain_budget_leaves_;  // loop target -> its leave block
    // Values of the operation being translated made before it (by branches).
    std::map<const Lx*, uint32_t> precomputed_;
    // A chain form about to wait: the next activation's budget.
    void chain_budget_refill(uint32_t b);
    // Whether the operations of a loop, from its target `to` to its back edge `from`, may wait.
    bool loop_may_wait(uint64_t to, uint64_t from) const;
    std::map<uint32_t, uint32_t> slots_;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> loops_;  // loop state, 0 last 1 step
    uint32_t pos_ = 0;  // source position of the operation being translated, plus one
    uint32_t call_block_ = 0;
    uint32_t bytes_block_ = 0;
    std::map<uint32_t, ArrayParam> arrays_;
    // Integer-array and flat-record parameters of a function's direct form entered by the
    // interpreter (`EntryParams`): a word array's words as a byte array's, its elements eight
    // bytes each; a record's variable the address of its flat image.
    std::map<uint32_t, ArrayParam> word_arrays_;
    struct RecordParam {
        uint32_t ptr = 0;
        std::shared_ptr<const FlatLayout> layout;
        bool local = false;  // a variable or constant of the body, its image in the scratch area
        bool writable = false;  // a procedure's out or inout record: a copy its entry writes back
    };
    std::map<uint32_t, RecordParam> records_;
    FlatLayouts layouts_;
    const ArrayParam* word_array(const Lx& e) const {
        const auto* l = e.get_if<lx::Local>();
        auto it = l ? word_arrays_.find(l->slot) : word_arrays_.end();
        return it == word_arrays_.end() ? nullptr : &it->second;
    }
    const ArrayParam* any_array(const Lx& e) const {
        if (const ArrayParam* a = array_param(e)) return a;
        if (const ArrayParam* g = grid(e)) return g;
        return word_array(e);
    }
    // Integer and REAL array parameters of one or two dimensions (`kGridEntry`), and the
    // integer arrays of mode out or inout, entered by the interpreter.
    std::map<uint32_t, ArrayParam> grids_;
    const ArrayParam* grid(const Lx& e) const {
        const auto* l = e.get_if<lx::Local>();
        auto it = l ? grids_.find(l->slot) : grids_.end();
        return it == grids_.end() ? nullptr : &it->second;
    }
    // The second dimension of a two-dimensional grid, as a one-dimensional array's words.
    std::map<uint32_t, ArrayParam> grid_cols_;
    const ArrayParam* grid_cols(const Lx& e) const {
        const auto* l = e.get_if<lx::Local>();
        auto it = l ? grid_cols_.find(l->slot) : grid_cols_.end();
        return it == grid_cols_.end() ? nullptr : &it->second;
    }
    // Whether parameter `o` holding `v` is taken as a grid, and its kind bits.
    std::optional<uint8_t> grid_parameter(const sema::ObjectData& o, const Value& v) const;
    // The address of element `x` of grid `g`, its indexes checked (one outside its range gives
    // the call to the interpreter); none when an index is not translated.
    std::optional<uint32_t> grid_address(uint32_t b, const ArrayParam& g, const lx::Index& x);
    std::optional<uint32_t> grid_read(uint32_t b, const lx::Index& x, TypeId ty);
    bool grid_store(uint32_t b, const op::VarAssign& a);
    // Where `e`, a record parameter or a field of one (of fields), lies in its flat image: the
    // address variable, the offset, and the field (none for a whole record); the layout of a record.
    struct FlatPlace {
        uint32_t ptr = 0;
        uint64_t offset = 0;
        const FlatField* field = nullptr;
        const FlatLayout* layout = nullptr;
    };
    std::optional<FlatPlace> flat_place(const Lx& e) const;
    std::optional<uint32_t> flat_read(uint32_t b, const Lx& e);
    uint32_t word_element(uint32_t b, const ArrayParam& a, uint32_t i);
    // MINIMUM or MAXIMUM of a whole integer-array (`bytes`: byte-array) parameter or local, of
    // result type `ty`; none when the type's bounds are not known here (a null array gives the
    // bound no element beats).
    std::optional<uint32_t> words_extreme(uint32_t b, const ArrayParam& a, PredefOp op, TypeId ty, bool bytes);
    // The checked position of index `i` in an array of `a`'s words.
    uint32_t position(uint32_t b, const ArrayParam& a, uint32_t i);
    uint32_t address(uint32_t b, uint32_t ptr, uint32_t off) {
        const uint32_t at = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, at, ptr, off});
        return at;
    }
    bool sites_ = false;
    // A function returning a byte array: the variable of the address its result is written to,
    // and the length every return gives.
    std::optional<uint32_t> result_to_;
    std::optional<uint32_t> result_len_;
    // Byte-array returns as translated: the last one's length is kept, a return of another
    // length gives the call to the interpreter.
    struct ByteReturn {
        uint32_t block = 0;
        size_t mark = 0;  // the block's instructions before the copy into the result
        uint32_t len = 0;
        uint64_t k = 0;
        // Of an open local's bytes, its length computed at run time (`len` the translated
        // call's): the local it reads.
        std::optional<uint32_t> run_slot;
    };
    std::vector<ByteReturn> byte_returns_;
    uint64_t return_op_ = 0;
    // Returns of another length than the kept one made give-ups; false when one may not give up.
    bool settle_byte_returns();
    // Open results (`JitUnits::open_results`) of an unconstrained result subtype, nothing shown
    // before any return (a method only when it changes nothing of its object; no inline,
    // resumable or frame form): each return places its bytes in the arena and returns their
    // length; false when the code does not return so.
    bool open_byte_returns();
    // `return f(...)` where f's results are open: this code's result is f's, left in the arena.
    bool open_return(uint32_t b, const Lx& value, TypeId ty);
    // `return v` or `return v(i to j)` of an open local: its bytes at their run-time length.
    bool run_return(uint32_t b, const Lx& value);
    bool open_calls_ = false;  // some return is such a call
    // A method's results may be open when it changes nothing of its object: a caller that gives
    // its use of the result to the interpreter has the call made again.
    bool method_results_open() const {
        return assigned_fields_.empty() && heap_assigned_.empty() && !undo_mark_ && lines_.empty() && !commits();
    }
    // `return v.all` in a method, v a LINE variable of its object or a LINE reached through its
    // access values (`AlertLogPtr(id).Name.all`): an open result, the bytes copied into the arena
    // at their run-time length; a null LINE gives up.
    bool object_line_return(uint32_t b, const Lx& value, TypeId ty);
    // Whether result subtype `ty` leaves the length to each return.
    bool unconstrained_result(TypeId ty) const;
    // The bounds a byte-array return of `value` gives its result (`ResultBounds`, for the
    // interpreter's entry): a static result subtype's, a literal's, an unconstrained byte-array
    // parameter's; otherwise none, and the unit's results are not entered from the interpreter.
    // `len`: the variable of the return's length when it is known only at run time (a
    // concatenation of no elements has its last part's bounds, which this code does not give).
    void result_bounds(uint32_t b, const Lx& value, TypeId ty, std::optional<uint32_t> len = std::nullopt,
                       uint64_t static_len = 0);
    // Whether `value` names a whole byte-array `in` parameter of an unconstrained subtype.
    bool whole_open_parameter(const Lx& value) const;
    void emit_result_bounds(uint32_t b, JitOperand left, JitOperand asc, int64_t mode) {
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ResultBounds)}, std::nullopt,
                         {left, asc, JitOperand::imm(mode)}});
    }
    bool bounds_unknown_ = false;
    bool array_returns_ = false;  // a frame form's byte-array result: its returns handed over
    // A frame form's record result: a return writes its image into the arena and gives its
    // address as the second result word (`frame_record_return`); returns it cannot build are
    // handed over.
    std::optional<CompositeResult> frame_result_;
    uint32_t frame_returns_ = 0;
    bool frame_record_return(uint32_t b, const Lx& value);
    // Parameter `i` an out or inout record variable of a procedure (not a method) declared outside
    // processes and subprograms: its code works on a copy, which its entry writes back.
    bool inout_record(uint32_t i) const;
    // A frame form's byte-array result: a return of a length and bounds known here writes its
    // bytes into the arena; its four result words are the length, the address, the left bound
    // and the ascending flag (`frame_byte_return`).
    bool frame_byte_returns_ = false;
    bool frame_byte_return(uint32_t b, const Lx& value, TypeId ty);
    // A record or integer-array result of the direct form: the variable of the address of the
    // area it is written to (the last argument word), and how it is written there.
    std::optional<uint32_t> result_at_;
    std::optional<CompositeResult> composite_;
    bool composite_result(TypeId t);
    bool record_return(uint32_t b, const Lx& value);
    bool word_return(uint32_t b, const Lx& value, TypeId ty);
    bool word_call_return(uint32_t b, const Lx& value, const ScalarRangeInfo& r, std::pair<int64_t, int64_t> elements);
    // An integer-array variable or constant: its elements in the scratch area, eight bytes each,
    // its bounds computed where it is declared (a length other than the translated call's gives
    // the call up there); stores into one of its elements.
    bool word_local(uint32_t b, uint64_t k, const op::Elab& e);
    bool word_store(uint32_t b, const op::VarAssign& a);
    // A record variable or constant with a flat layout: its image in the scratch area, built
    // where it is declared from its initial value (the subtype's default without one).
    bool record_local(uint32_t b, uint64_t k, const op::Elab& e);
    // Stores into a record variable of the body: the whole record, a field (nested ones too)
    // or an element of an array field.
    bool record_store(uint32_t b, const op::VarAssign& a);
    // The image of record value `e` by `layout` written at `to`: another image of that layout
    // copied, an aggregate, constant or call result built in scratch bytes first.
    bool record_into(uint32_t b, const Lx& e, const FlatLayout& layout, uint32_t to);
    // Whether `t` is a one-dimensional array of integer-like elements that are no bytes.
    bool word_array_type(TypeId t) const {
        if (is_byte_value_type(db_, t)) return false;
        const sema::TypeDef& d = db_.types[sema::base_type(db_, t)];
        if (d.kind() != sema::TypeKind::Array) return false;
        const auto& a = d.as<sema::ArrayDef>();
        return a.indexes.size() == 1 && word_type(db_, a.element);
    }
    uint32_t row_element(TypeId t) const { return ctx_.interp.run_types[t].element.value; }
    // The static range of the elements of array type `t`.
    std::optional<std::pair<int64_t, int64_t>> element_range(TypeId t) {
        return static_range(ctx_.interp.run_types[t].element);
    }

    // The arena's cursor at entry, when byte-array locals live in the arena: put back at each
    // return.
    std::optional<uint32_t> arena_mark_;
    std::optional<uint32_t> logic_area_;  // the operand and result bytes of std_ulogic operators
    // A method of a protected object: the object's table of variables comes as the argument word
    // `object_`; each scalar field the body names is loaded into a variable at entry and, when
    // written, stored back at each return, so a give-up leaves the object as it was.
    struct FieldVar {
        uint32_t var = 0;
        int64_t offset = 0;  // of the field's word from the table's start
        bool written = false;
    };
    std::optional<uint32_t> object_;
    std::map<uint32_t, FieldVar> fields_;  // by declaration
    // Elements at static indexes of the object's integer-array variables that the body names
    // only so (`seed(1)`): each read into a variable at entry by the runtime and, when written,
    // stored back by it at each return.
    struct ElementVar {
        uint32_t var = 0;
        int64_t offset = 0;  // of the array variable's value from the table's start
        int64_t index = 0;
        const PathEntry* path = nullptr;
        bool written = false;
    };
    std::map<std::pair<uint32_t, int64_t>, ElementVar> element_vars_;  // by declaration and index
    std::map<uint32_t, bool> element_only_;  // by declaration: named only at static indexes
    std::optional<int64_t> static_index(const Lx& e);
    // The object's array variable whose 'LEFT, 'RIGHT, 'LOW or 'HIGH `e` is.
    std::optional<DeclId> object_array_bound(const Lx& e) const;
    bool element_only(DeclId d);
    std::optional<uint32_t> element_var(const Lx& e);
    // Block b stores word `v` into place `e` (a word local, a field of the object, an element
    // variable), checked against the place's subtype; false when it is none of these.
    bool store_word_place(uint32_t b, const Lx& e, uint32_t v);
    // The byte-array fields the body reads (never writes): their words come after the byte-array
    // parameters', taken by the caller from the object at each entry; slots of their own from
    // here on.
    static constexpr uint32_t kFieldSlots = 0xA0000000u;
    std::map<uint32_t, uint32_t> field_slots_;  // by declaration
    std::vector<ArrayField> array_fields_;
    uint32_t array_fields(uint32_t words);
    // The byte-array fields the body assigns: their slot, the variable keeping the object's
    // address of their bytes, and their copy's place in the scratch area.
    struct WrittenArray {
        uint32_t slot = 0;
        uint32_t object_bytes = 0;
        uint32_t area = 0;
    };
    std::vector<WrittenArray> written_arrays_;
    // The scalar fields of the object's record variables the body names, by declaration and
    // field: each comes as the argument word of its address, after the byte-array fields'.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> record_words_;  // the argument word
    std::map<std::pair<uint32_t, uint32_t>, FieldVar> record_vars_;
    std::vector<RecordField> record_fields_;  // in the order of `record_words_`
    std::vector<uint32_t> record_arg_words_;
    uint32_t record_fields(uint32_t words);
    void collect_record_fields(const Lx& e, int depth = 0);

public:
    std::vector<RecordField> object_records() const {
        std::vector<RecordField> out = record_fields_;
        size_t i = 0;
        for (const auto& [key, w] : record_words_) {
            auto it = record_vars_.find(key);
            out[i++].written = it != record_vars_.end() && it->second.written;
        }
        return out;
    }

private:

public:
    const std::vector<ArrayField>& object_arrays() const { return array_fields_; }

private:
    std::optional<uint32_t> field_var(const Lx& e);
    // Notes why a read or write of `e`, a part of a variable of the object this code does not
    // keep, is refused.
    void object_variable_refusal(const Lx& e);
    // A word read through a variable of the object that holds an access value (`p(i).f`,
    // `p(i).q(j).f`, `p.all.f`): the runtime walks the steps from the variable at each read. Only
    // in a method that assigns no part of the variable and makes no report, assertion or call of
    // a procedure other than its object's methods (a read that fails gives the call up, and the
    // interpreter makes it again).
    // The steps of `e` from a variable of the object (none past 16 steps or 4 indexes, or at
    // another root): in order from the variable, with its index expressions and the variable.
    struct ObjectPath {
        std::vector<PathStep> steps;
        std::vector<const Lx*> indexes;
        const lx::Name* root = nullptr;
        bool deref = false;
        const lx::Local* local = nullptr;  // a key path's pointer variable
    };
    std::optional<uint32_t> object_path_read(uint32_t b, const Lx& e);
    // The word of `e` read through the object's variable at the steps of `p` (an access value:
    // its key, -1 for null).
    std::optional<uint32_t> object_path_word(uint32_t b, const ObjectPath& p, TypeId ty);
    // `p = null`, `p /= null` of an access variable of the object or a part of one reached
    // through its access values (`SbPtr(Index).HeadPtr = NULL`).
    std::optional<uint32_t> null_test(uint32_t b, const lx::Binary& x);
    static const Lx* path_steps(const Lx& e, ObjectPath& p);
    std::optional<ObjectPath> object_path(const Lx& e) const;
    // `p(i).f := v`, a word through an access value of the object's variable (`AlertLogPtr(id)
    // .PassedCount := ...`): written in the heap object at once, the old value kept so that a
    // give-up of this method puts it back (`undo_mark_`).
    // The block the code goes on in.
    std::optional<uint32_t> object_path_write(uint32_t b, const op::VarAssign& a);
    std::optional<uint32_t> undo_mark_;  // the variable of the mark this method took at entry
    // LINE parameters (in, and inout of a procedure) held in their words: the access key,
    // negative for null. Their WRITE and DEALLOCATE are logged from the mark taken at entry
    // (`line_mark_`), which a give-up puts back and the return keeps.
    std::set<uint32_t> lines_;
    std::optional<uint32_t> line_mark_;
    // LINE variables of a procedure's direct form (not initialised but to null): their slots'
    // words in variables of their own. What the code writes to them is logged like a parameter's:
    // objects the call made are freed at a give-up.
    std::map<uint32_t, uint32_t> line_locals_;
    uint32_t line_var(uint32_t slot) const {
        auto it = line_locals_.find(slot);
        return it == line_locals_.end() ? slot : it->second;
    }
    // The procedure's LINE locals (`line_locals_`), found before its entry is made.
    void find_line_locals();
    // A method's access variables (no LINE; not initialised but to null): their words (the
    // access key, -1 for null) in variables of their own. Writes and allocations through them
    // are logged from the method's mark, which a give-up puts back.
    std::map<uint32_t, uint32_t> ptr_locals_;
    bool ptr_writes_ = false;  // the code writes or allocates heap objects through them
    void find_ptr_locals();
    bool ptr_local(const Lx& e) const {
        const auto* l = e.get_if<lx::Local>();
        return l && ptr_locals_.contains(l->slot);
    }
    // The steps of `e` from one of those variables (the first a dereference): the path and its
    // index expressions, none for anything else.
    std::optional<ObjectPath> key_path(const Lx& e) const;
    // The word `e` reads at the steps of `p` from its variable's object.
    std::optional<uint32_t> key_path_word(uint32_t b, const ObjectPath& p, TypeId ty);
    // The word of an access value (not a LINE): null, a pointer variable, a part reached through
    // one or through the object's variables; none (nothing emitted) for anything else.
    std::optional<uint32_t> ptr_word(uint32_t b, const Lx& e);
    // `a = b`, `a /= b` of two access values one of which involves a pointer variable.
    std::optional<uint32_t> ptr_compare(uint32_t b, const lx::Binary& x);
    // Assignments to a pointer variable and through one, and of access values through the
    // object's variables; false (nothing emitted) for anything else.
    std::optional<uint32_t> ptr_assign(uint32_t b, const op::VarAssign& a);
    // `new T` of a designated subtype whose default holds only scalars and null access values:
    // the new object's key.
    std::optional<uint32_t> heap_new(uint32_t b, const Lx& e);
    // DEALLOCATE of a pointer variable: the object freed when the method returns (a give-up
    // keeps it), the variable null; false (nothing emitted) for any other call.
    bool ptr_free(uint32_t b, const op::Call& c);
    // The bytes of `l.all`, l a LINE parameter or local, copied into the byte arena (a null
    // LINE gives up); none for anything else.
    std::optional<std::pair<uint32_t, uint32_t>> line_contents(uint32_t b, const Lx& e);
    // The bytes of the LINE whose word is variable `line`, copied into the byte arena: their
    // address and count (a null LINE gives up).
    std::pair<uint32_t, uint32_t> fetch_line(uint32_t b, uint32_t line);
    bool line_type(TypeId t) const {
        const auto* a = t.valid() ? db_.types[sema::base_type(db_, t)].get_if<sema::AccessDef>() : nullptr;
        return a && is_byte_value_type(db_, a->designated);
    }
    // The LINE parameter `e` names, itself or through `.all`.
    std::optional<uint32_t> line_slot(const Lx& e) const {
        const Lx* x = &e;
        if (const auto* d = x->get_if<lx::Deref>()) x = &*d->operand;
        const auto* l = x->get_if<lx::Local>();
        if (!l || !lines_.contains(l->slot)) return std::nullopt;
        return l->slot;
    }
    // Byte-array locals holding a copy of what a LINE parameter designated at their
    // elaboration (`constant s : string(1 to l'length) := l.all`), of a length known at run time:
    // the copy's address, its length and its left bound (ascending).
    struct LineCopy {
        uint32_t ptr = 0, len = 0, left = 0;
    };
    std::map<uint32_t, LineCopy> line_copies_;
    const LineCopy* line_copy(const Lx& e) const {
        const auto* l = e.get_if<lx::Local>();
        auto it = l ? line_copies_.find(l->slot) : line_copies_.end();
        return it == line_copies_.end() ? nullptr : &it->second;
    }
    bool line_copy_local(uint32_t b, const op::Elab& e);
    // The bytes of a line copy or of a slice of one (address and count in variables); a slice
    // outside the copy gives up. None for anything else.
    std::optional<std::pair<uint32_t, uint32_t>> line_copy_bytes(uint32_t b, const Lx& e);
    // 'length, an element and the null tests of a LINE parameter; none for anything else.
    std::optional<uint32_t> line_expr(uint32_t b, const Lx& e);
    // DEALLOCATE and TEXTIO's WRITE of a string, a character or an integer on a LINE parameter;
    // false when `c` is not such a call (nothing emitted).
    bool line_call(uint32_t b, const op::Call& c);
    // TEXTIO's WRITELINE and TEE of a LINE parameter or local to a package file, as the last
    // operation of a procedure's direct form: nothing after it may give up, the write being
    // made; false when `c` is not such a call (nothing emitted).
    bool write_line_call(uint32_t b, const op::Call& c);
    // A call of a package's procedure whose parameters are words and LINEs (in, or inout given a
    // LINE this code holds in a word), through the fast tier of `vexa_rt_callx`. A callee that
    // shows or changes something is called only as the last operation. The block the code goes
    // on in; none (nothing emitted) for any other call.
    std::optional<uint32_t> line_arg_call(uint32_t b, const op::Call& c);
    bool writes_lines_ = false;  // the code writes to a file or calls what may
    // The bytes of a call whose results are open (`JitUnits::open_results`), or of a
    // concatenation with one, made in block `b`; none (nothing emitted) for anything else.
    std::optional<OpenBytes> open_bytes_here(uint32_t b, const Lx& e);
    std::set<uint32_t> heap_assigned_;    // the object's variables assigned only through access values
    bool quiet_ = false;  // nothing it does before a read can have an effect
    // Whether operation `op` may report, assert or change something outside this call (calls
    // of the object's methods aside: they change it only as the last operation).
    bool may_show(const CodeOp& op) const;
    // `clean_[k]`: no operation before k on any path from the start (calls included) may have
    // an effect, so a give-up at k leaves the object and the output as the call found them.
    void clean_entry_ops();
    bool clean_before(uint64_t k) const { return k < clean_.size() && clean_[k]; }
    std::vector<bool> clean_;
    std::vector<bool> passed_by_;  // a path from the start may pass the operation by
    // Whether `e` may call an impure subprogram other than the object's methods (expressions not
    // looked into count as such).
    bool may_call_impure(const Lx& e, int depth = 0) const;
    // Whether the body calls a method of its own object (a function or a procedure).
    bool calls_own_method() const;
    void load_fields(uint32_t b);
    void store_fields(uint32_t b);
    // A method of this object called from here: the words of the object for `callee` (the
    // byte-array fields it reads, as this code holds them, then the object), or none with the
    // reason noted. Its give-up gives this call up, which may then be made again only while
    // nothing was changed: a callee that changes the object is called only as the last operation,
    // and no callee reads or writes a variable this code assigns (this code stores its own at
    // its returns).
    std::optional<std::vector<uint32_t>> own_object(const FunctionUnitState& callee, bool last);
    std::string called_why(DeclId callee) {
        std::string why = fmt::format("a call of {}", db_.text(db_.decls[callee].name));
        if (!own_why_.empty()) why += ": " + std::exchange(own_why_, std::string());
        else if (call_why_.first == callee && !call_why_.second.empty()) why += ": " + call_why_.second;
        call_why_ = {};
        return why;
    }
    void call_refused(DeclId callee, std::string why) override { call_why_ = {callee, std::move(why)}; }
    std::pair<DeclId, std::string> call_why_;  // why the last call translation refused, by callee
    // Whether operation k is followed only by the return of a procedure.
    bool last_operation(uint64_t k) const;
    std::set<uint32_t> assigned_fields_;  // the object's variables some operation assigns
    std::set<uint32_t> touched_;          // those the methods called name
    bool commits_ = false;                // a method called changes the object
    bool hard_commits_ = false;           // and not only as an undo mark keeps
    std::string own_why_;                 // why the last such call was not made
    // Impure functions and methods never hand their state to the interpreter's frame.
    bool no_deopt_ = false;

    // REAL values in the direct form (translate_real): REAL `in` parameters, REAL variables and
    // constants, a REAL result, all as the words of their bits.
    const sema::Db& real_db() const override { return db_; }
    uint32_t real_new_var() override { return new_var(); }
    void real_emit(JitInst i) override { emit(real_block_, std::move(i)); }
    std::optional<uint32_t> real_local(uint32_t slot) override {
        if (!real_slot(slot)) return std::nullopt;
        return slot_var(slot);
    }
    std::optional<uint32_t> real_int_operand(const Lx& e) override {
        const uint32_t b = real_block_;
        std::optional<uint32_t> v = expr(b, e);
        real_block_ = b;
        return v;
    }
    std::optional<double> real_static(const Lx& e) override { return static_real_of(ctx_, e, frame_); }
    std::optional<RealBounds> real_bounds(TypeId t) override { return static_real_bounds(ctx_, t, frame_); }
    std::optional<std::pair<int64_t, int64_t>> real_int_bounds(TypeId t) override { return static_range(t); }
    std::optional<uint8_t> real_native(const Lx& c) override { return real_native_function(ctx_.interp, c); }
    std::optional<uint32_t> real_call(const Lx& e) override {
        const auto* c = e.get_if<lx::Call>();
        if (!c || !reals_ || inline_ || !real_call_shape(ctx_, *c, frame_)) return std::nullopt;
        const uint32_t b = real_block_;
        std::optional<uint32_t> v = made_real_call(b, *c, e.ty);
        real_block_ = b;
        return v;
    }
    // Call `c` of a function of REAL or grid parameters or a REAL result (`translate_real_call`).
    std::optional<uint32_t> made_real_call(uint32_t b, const lx::Call& c, TypeId ty) {
        call_block_ = b;
        call_why_ = {};
        const sema::RegionId region = db_.decls[c.func].region;
        const bool own = object_ && !c.object && region.valid() && db_.regions[region].kind == sema::RegionKind::Protected;
        std::optional<uint32_t> v = own ? translate_own_real_call(*this, c, ty) : translate_real_call(*this, c, ty);
        if (!v) refuse(called_why(c.func));
        return v;
    }
    std::optional<uint32_t> call_real(const Lx& e, TypeId t) override {
        const uint32_t b = call_block_;
        std::optional<uint32_t> v = real_expr(b, e);
        real_block_ = b;
        call_block_ = b;
        if (!v || !emit_real_range_check(*this, *v, t)) return std::nullopt;
        return v;
    }
    std::optional<GridArg> call_grid(const Lx& e, uint8_t kind) override {
        const ArrayParam* g = grid(e);
        if (!g || g->real != bool(kind & kGridReal) || g->matrix != bool(kind & kGridMatrix)) return std::nullopt;
        const uint32_t slot = e.get_if<lx::Local>()->slot;
        std::optional<Value> v = slot < frame_.scope->slots.size() ? frame_.scope->slots[slot] : std::nullopt;
        if (v && v->is_by_ref()) {
            EvalResult r = read_through_ref(ctx_, *v);
            v = r ? std::optional<Value>(std::move(*r)) : std::nullopt;
        }
        if (!v) return std::nullopt;
        GridArg a{g->ptr, {g->left, g->right, g->asc, g->len}, std::move(*v)};
        if (g->matrix) a.dims.insert(a.dims.end(), {g->left2, g->right2, g->asc2, g->len2});
        return a;
    }
    std::optional<uint32_t> real_part(const Lx& e) override {
        if (std::optional<uint32_t> v = object_real_read(e)) return v;
        const auto* x = e.get_if<lx::Index>();
        if (!x || !grid(*x->prefix)) return std::nullopt;
        const uint32_t b = real_block_;
        std::optional<uint32_t> v = grid_read(b, *x, e.ty);
        real_block_ = b;
        return v;
    }
    // A REAL the object's access values reach (`CovBinPtr(i).PercentCov`), read as
    // `object_path_read` reads integers; none for any other expression.
    std::optional<uint32_t> object_real_read(const Lx& e) {
        if (!object_ || inline_ || !is_real_class(db_, e.ty) || !(quiet_ || clean_before(op_))) return std::nullopt;
        std::optional<ObjectPath> p = object_path(e);
        if (!p || !p->deref || p->steps.size() < 2) return std::nullopt;
        const uint32_t b = real_block_;
        std::optional<uint32_t> v = object_path_word(b, *p, e.ty);
        real_block_ = b;
        return v;
    }
    // Whether the form takes REAL values here: the direct, frame and resumable forms (a REAL
    // result the direct form alone), not the chain, bound or inlined forms.
    bool real_form(bool method) const {
        (void)method;
        return !chain_ && !inline_ && !bound_;
    }
    // Whether `slot` holds a REAL word: a REAL parameter taken, or a REAL variable or constant.
    bool real_slot(uint32_t slot) const {
        if (slot < params_) return real_params_.contains(slot);
        if (!reals_ || !code_.slots || slot >= code_.slots->order.size()) return false;
        const auto* o = db_.decls[code_.slots->order[slot]].get_if<sema::ObjectData>();
        return o && (o->cls == sema::ObjectClass::Constant || o->cls == sema::ObjectClass::Variable) &&
               is_real_class(db_, o->type);
    }
    std::optional<uint32_t> real_expr(uint32_t b, const Lx& e) {
        real_block_ = b;
        return translate_real_expr(*this, e);
    }
    // A REAL value checked against subtype `t` and copied into REAL slot `slot`.
    bool real_store(uint32_t b, uint32_t slot, TypeId t, const Lx* value);
    // The REAL or REAL-computed value of `e` (a REAL, a relation of REALs, a conversion of one);
    // `done` false when `e` is none of these.
    std::optional<uint32_t> real_value(uint32_t b, const Lx& e, bool& done);
    // The refusal of the first call in `e` whose REAL result or parameters this code does not
    // take, with the reason the call translation gives.
    void real_call_why(const Lx& e);
    bool reals_ = false;               // the body has REAL values the form takes
    bool real_result_ = false;         // a function of a REAL result
    std::set<uint32_t> real_params_;   // the REAL parameters, their words the values' bits
    uint32_t real_block_ = 0;
    // The blocks an operation the code made: its own and those made for it, [first, end).
    struct MadeOp {
        uint64_t k = 0;
        uint32_t first = 0, end = 0;
    };
    std::vector<MadeOp> made_ops_;
    // A give-up of the frame form has the interpreter make the call again from where the code
    // was entered: after a call or anything else that showed, that would come twice. Such
    // operations hand themselves over instead (the frame filled as it stands at them, the
    // interpreter makes them and reports what fails where it lies). One whose frame would take
    // too many words keeps the plain give-up.
    void hand_give_ups();
    // Whether operation k's blocks give up only before they change any word the frame takes or
    // anything else (so the interpreter can make it from its start), with at least one give-up.
    bool hands_give_up(const MadeOp& m, const std::set<uint32_t>& words) const;
};

bool FunctionTranslator::real_store(uint32_t b, uint32_t slot, TypeId t, const Lx* value) {
    std::optional<uint32_t> v = value ? real_expr(b, *value) : emit_real_default(*this, t);
    if (!v || !emit_real_range_check(*this, *v, t)) return false;
    std::optional<uint32_t> target = slot_var(slot);
    if (!target) return false;
    emit(b, inst::Copy{*target, *v});
    return true;
}

std::optional<uint32_t> FunctionTranslator::real_value(uint32_t b, const Lx& e, bool& done) {
    done = true;
    if (is_real_class(db_, e.ty)) {
        std::optional<uint32_t> v = real_expr(b, e);
        if (!v) real_call_why(e);
        return v;
    }
    if (e.tag() == LxTag::Binary || e.tag() == LxTag::Convert) {
        real_block_ = b;
        const RealOperand r = translate_real_operand_expr(*this, e);
        if (r.cls == 0) return r.var;
        if (r.cls == 254) {
            real_call_why(e);
            return std::nullopt;
        }
    }
    done = false;
    return std::nullopt;
}

void FunctionTranslator::real_call_why(const Lx& e) {
    if (!reason_.empty()) return;
    const auto* c = e.get_if<lx::Call>();
    if (!c) {
        if (const auto* x = e.get_if<lx::Binary>()) {
            real_call_why(*x->a);
            real_call_why(*x->b);
        } else if (const auto* v = e.get_if<lx::Convert>()) {
            real_call_why(*v->operand);
        } else if (const auto* q = e.get_if<lx::Qualified>()) {
            real_call_why(*q->operand);
        }
        return;
    }
    const auto* sub = db_.decls[c->func].get_if<sema::SubprogramData>();
    if (sub && !sub->is_predefined() && !real_native(e)) {
        const auto* own = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
        if (std::optional<std::string> why = function_call_refusal(
                ctx_, *c, own && own->purity == sema::Purity::Pure && own->return_type, object_ && !inline_))
            refuse(fmt::format("a call of {}: {}", db_.text(db_.decls[c->func].name), *why));
        return;
    }
    for (const LArg& a : c->args)
        if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) real_call_why(v->value);
}

// std_ulogic's `and`, `or`, `not` ... of single elements: the vector operations on one byte.
// An operand outside the nine values gives the call to the interpreter.
std::optional<uint32_t> FunctionTranslator::logic_call(uint32_t b, const lx::Call& c) {
    if (c.object) return std::nullopt;
    const uint32_t w = native_kind(ctx_.interp, c.func);
    if ((w & 0xFF) == kNativeNone) return std::nullopt;
    const NativeKind k = NativeKind::from_word(w);
    const bool unary = k.tag == NativeKind::Not;
    if ((k.tag != NativeKind::Logic && !unary) || c.args.size() != (unary ? 1u : 2u)) return std::nullopt;
    std::array<uint32_t, 2> v{};
    for (size_t i = 0; i < c.args.size(); ++i) {
        const Lx* x = nullptr;
        if (const auto* a = std::get_if<lx::ValueArg>(&c.args[i].kind)) x = &a->value;
        else if (const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind); y && y->actual) x = y->actual.get();
        std::optional<uint32_t> a = x && word_type(db_, x->ty) ? expr(b, *x) : std::nullopt;
        if (!a) return std::nullopt;
        v[i] = *a;
    }
    if (!logic_area_ && !(logic_area_ = bytes_area(3))) return std::nullopt;
    const uint32_t p = new_var(), second = new_var(), out = new_var(), t = new_var();
    emit(b, inst::Area{p, *logic_area_});
    // Addresses in the scratch area: no overflow to check.
    emit(b, inst::Bin{JitBinOp::WrapAdd, second, p, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::WrapAdd, out, p, constant(b, 2)});
    emit(b, inst::Store8{p, constant(b, 0), v[0]});
    if (unary) {
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::Not8)}, std::nullopt,
                         {JitOperand::var(out), JitOperand::var(p), JitOperand::imm(1)}});
    } else {
        emit(b, inst::Store8{p, constant(b, 1), v[1]});
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::Map8)}, std::nullopt,
                         {JitOperand::imm(k.b1), JitOperand::var(out), JitOperand::var(p), JitOperand::var(second),
                          JitOperand::imm(1)}});
    }
    emit(b, inst::Load8{t, p, constant(b, 2)});
    return t;
}

// An element of a byte-array parameter; an index outside its range gives the call to the
// interpreter, which reports it.
std::optional<uint32_t> FunctionTranslator::element_read(uint32_t b, const lx::Index& x, TypeId ty) {
    if (const ArrayParam* w = word_array(*x.prefix)) {
        if (x.indexes.size() != 1 || !word_type(db_, ty)) return std::nullopt;
        std::optional<uint32_t> i = expr(b, x.indexes[0]);
        if (!i) return std::nullopt;
        return word_element(b, *w, *i);
    }
    const ArrayParam* a = array_param(*x.prefix);
    if (!a || x.indexes.size() != 1 || !word_type(db_, ty)) return std::nullopt;
    std::optional<uint32_t> i = expr(b, x.indexes[0]);
    if (!i) return std::nullopt;
    return element(b, a->ptr, *a, *i);
}

std::optional<uint32_t> FunctionTranslator::table_read(uint32_t b, const lx::Index& x, TypeId ty) {
    std::optional<DeclId> decl;
    if (const auto* n = x.prefix->get_if<lx::Name>()) decl = n->decl;
    if (const auto* g = x.prefix->get_if<lx::Global>()) decl = g->decl;
    const auto* folded = x.prefix->get_if<lx::Const>();
    const auto* o = decl ? db_.decls[*decl].get_if<sema::ObjectData>() : nullptr;
    if ((!folded && (!o || o->cls != sema::ObjectClass::Constant)) || x.indexes.empty() || x.indexes.size() > 2 ||
        !word_type(db_, ty))
        return std::nullopt;
    // A constant's value: reading it has no effect.
    EvalResult v = folded ? EvalResult(folded->value) : eval_expr(ctx_, *x.prefix, frame_);
    if (!v || !v->is_array()) return std::nullopt;
    const auto key = reinterpret_cast<uintptr_t>(&v->array());
    auto it = tables_.find(key);
    if (it == tables_.end()) {
        Table t;
        t.dims = static_cast<uint32_t>(x.indexes.size());
        std::vector<uint8_t> bytes;
        auto shape = [&](const Array& a, uint32_t d) {
            if (a.length() == 0 || a.length() > kFunctionAreaBytes) return false;
            t.left[d] = a.left;
            t.asc[d] = a.dir == Dir::To;
            t.len[d] = static_cast<uint32_t>(a.length());
            return true;
        };
        auto row = [&](const Array& a) {
            if (!a.elems.is_bytes() || a.length() != t.len[t.dims - 1]) return false;
            bytes.insert(bytes.end(), a.elems.bytes.begin(), a.elems.bytes.end());
            return true;
        };
        const Array& top = v->array();
        if (!shape(top, 0)) return std::nullopt;
        if (t.dims == 1) {
            if (!row(top)) return std::nullopt;
        } else {
            if (!top.elems.is_vals()) return std::nullopt;
            for (const Value& r : top.elems.vals) {
                if (!r.is_array()) return std::nullopt;
                if (bytes.empty() && !shape(r.array(), 1)) return std::nullopt;
                if (!row(r.array()) || r.array().left != t.left[1] || (r.array().dir == Dir::To) != t.asc[1])
                    return std::nullopt;
            }
        }
        if (bytes.size() > kFunctionAreaBytes / 2) return std::nullopt;
        std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(bytes.size()));
        if (!off) return std::nullopt;
        t.off = *off;
        fill_at_entry(t.off, bytes);
        t.keep = *v;
        it = tables_.emplace(key, t).first;
    }
    const Table t = it->second;
    // The position: the row's times the row length plus the column's, each checked.
    uint32_t pos = 0;
    const uint32_t bad = new_var();
    emit(b, inst::Const{bad, 0});
    for (uint32_t d = 0; d < t.dims; ++d) {
        std::optional<uint32_t> i = expr(b, x.indexes[d]);
        if (!i) return std::nullopt;
        const uint32_t at = new_var(), below = new_var(), past = new_var();
        if (t.asc[d]) emit(b, inst::Bin{JitBinOp::WrapSub, at, *i, constant(b, t.left[d])});
        else emit(b, inst::Bin{JitBinOp::WrapSub, at, constant(b, t.left[d]), *i});
        emit(b, inst::Bin{JitBinOp::Lt, below, at, constant(b, 0)});
        emit(b, inst::Bin{JitBinOp::Ge, past, at, constant(b, t.len[d])});
        emit(b, inst::Bin{JitBinOp::Or, bad, bad, below});
        emit(b, inst::Bin{JitBinOp::Or, bad, bad, past});
        if (d == 0) {
            pos = at;
        } else {
            const uint32_t scaled = new_var(), sum = new_var();
            emit(b, inst::Bin{JitBinOp::Mul, scaled, pos, constant(b, t.len[1])});
            emit(b, inst::Bin{JitBinOp::Add, sum, scaled, at});
            pos = sum;
        }
    }
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
    const uint32_t p = new_var(), out = new_var();
    emit(b, inst::Area{p, t.off});
    emit(b, inst::Load8{out, p, pos});
    return out;
}

std::optional<uint32_t> FunctionTranslator::entry_table(const std::vector<uint8_t>& bytes) {
    std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(std::max<size_t>(bytes.size(), 8)));
    if (!off) return std::nullopt;
    fill_at_entry(*off, bytes);
    return off;
}

// Writes `bytes` into the scratch area at `off` where the unit (or the inlined body) is entered.
void FunctionTranslator::fill_at_entry(uint32_t off, const std::vector<uint8_t>& bytes) {
    tables_end_ = f_.area_size;
    const uint32_t at = inline_ ? inline_->outer.call_block() : f_.entry;
    const uint32_t p = new_var();
    emit(at, inst::Area{p, off});
    size_t k = 0;
    for (; k + 8 <= bytes.size(); k += 8) {
        int64_t w = 0;
        std::memcpy(&w, bytes.data() + k, 8);
        const uint32_t q = new_var(), c = new_var();
        emit(at, inst::Bin{JitBinOp::Add, q, p, constant(at, static_cast<int64_t>(k))});
        emit(at, inst::Const{c, w});
        emit(at, inst::Store64{q, c});
    }
    for (; k < bytes.size(); ++k)
        emit(at, inst::Store8{p, constant(at, static_cast<int64_t>(k)), constant(at, bytes[k])});
}

// A constant whose value code shared by processes may read: a package's, or one of the design
// (units are shared only by processes whose values are the same), as `table_read` takes them.
static bool readable_constant(const sema::Db& db, const Lx& e) {
    std::optional<DeclId> decl;
    if (const auto* n = e.get_if<lx::Name>(); n && n->row == lx::kNoRow) decl = n->decl;
    if (const auto* g = e.get_if<lx::Global>()) decl = g->decl;
    const auto* o = decl ? db.decls[*decl].get_if<sema::ObjectData>() : nullptr;
    return o && o->cls == sema::ObjectClass::Constant;
}

std::optional<uint32_t> FunctionTranslator::constant_bound(uint32_t b, const Lx& e) {
    const auto* at = e.get_if<lx::Attr>();
    const auto* prefix = at ? std::get_if<platform::Box<Lx>>(&at->prefix) : nullptr;
    if (!prefix || !*prefix || at->arg || !word_type(db_, e.ty) || !readable_constant(db_, **prefix)) return std::nullopt;
    switch (at->attr) {
        case AttrKind::Left: case AttrKind::Right: case AttrKind::High: case AttrKind::Low:
        case AttrKind::Length: case AttrKind::Ascending: break;
        default: return std::nullopt;
    }
    EvalResult v = eval_expr(ctx_, e, frame_);
    if (!v || !v->is_int()) return std::nullopt;
    return constant(b, v->int_value());
}

std::optional<std::pair<uint32_t, const FlatField*>> FunctionTranslator::constant_record_field(uint32_t b,
                                                                                              const Lx& e) {
    const auto* f = e.get_if<lx::Field>();
    const auto* x = f ? f->prefix->get_if<lx::Index>() : nullptr;
    if (!x || x->indexes.size() != 1 || !readable_constant(db_, *x->prefix) || !f->prefix->ty.valid()) return std::nullopt;
    EvalResult v = eval_expr(ctx_, *x->prefix, frame_);
    if (!v || !v->is_array()) return std::nullopt;
    const auto key = reinterpret_cast<uintptr_t>(&v->array());
    auto it = record_tables_.find(key);
    if (it == record_tables_.end()) {
        const Array& a = v->array();
        std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, f->prefix->ty);
        if (!layout || layout->size == 0 || a.length() == 0 || !a.elems.is_vals()) return std::nullopt;
        if (layout->size * a.length() > kFunctionAreaBytes / 2) return std::nullopt;
        std::vector<uint8_t> bytes(layout->size * a.length());
        for (size_t k = 0; k < a.elems.vals.size(); ++k)
            if (!a.elems.vals[k].is_record() ||
                !write_flat_record(*layout, a.elems.vals[k], bytes.data() + k * layout->size, layout->size))
                return std::nullopt;
        std::optional<uint32_t> off = entry_table(bytes);
        if (!off) return std::nullopt;
        RecordTable t;
        t.off = *off;
        t.len = static_cast<uint32_t>(a.length());
        t.stride = static_cast<uint32_t>(layout->size);
        t.left = a.left;
        t.asc = a.dir == Dir::To;
        t.layout = std::move(layout);
        t.keep = *v;
        it = record_tables_.emplace(key, std::move(t)).first;
    }
    const RecordTable& t = it->second;
    if (f->field >= t.layout->fields.size()) return std::nullopt;
    std::optional<uint32_t> i = expr(b, x->indexes[0]);
    if (!i) return std::nullopt;
    const uint32_t pos = new_var(), below = new_var(), past = new_var(), bad = new_var();
    if (t.asc) emit(b, inst::Bin{JitBinOp::WrapSub, pos, *i, constant(b, t.left)});
    else emit(b, inst::Bin{JitBinOp::WrapSub, pos, constant(b, t.left), *i});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, constant(b, t.len)});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
    const FlatField& field = t.layout->fields[f->field];
    const uint32_t scaled = new_var(), p = new_var();
    emit(b, inst::Bin{JitBinOp::Mul, scaled, pos, constant(b, t.stride)});
    emit(b, inst::Area{p, t.off});
    const uint32_t element = address(b, p, scaled);
    const uint32_t at = field.offset ? address(b, element, constant(b, static_cast<int64_t>(field.offset))) : element;
    return std::pair{at, &field};
}

uint32_t FunctionTranslator::position(uint32_t b, const ArrayParam& a, uint32_t i) {
    const uint32_t up = new_var(), down = new_var(), pos = new_var(), below = new_var(), past = new_var(),
                   bad = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, up, i, a.left});
    emit(b, inst::Bin{JitBinOp::WrapSub, down, a.left, i});
    emit(b, inst::Select{pos, a.asc, up, down});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, a.len});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
    return pos;
}

std::optional<uint32_t> FunctionTranslator::words_extreme(uint32_t b, const ArrayParam& a, PredefOp op, TypeId ty,
                                                          bool bytes) {
    const std::optional<std::pair<int64_t, int64_t>> range = static_range(ty);
    if (!range) return std::nullopt;
    const bool minimum = op == PredefOp::Minimum;
    const auto [low, high] = std::minmax(range->first, range->second);
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::WordsExtreme)}, t,
                     {JitOperand::var(a.ptr), JitOperand::var(a.len), JitOperand::imm(minimum ? 1 : 0),
                      JitOperand::imm(minimum ? high : low), JitOperand::imm(bytes ? 1 : 0)}});
    return t;
}

uint32_t FunctionTranslator::word_element(uint32_t b, const ArrayParam& a, uint32_t i) {
    const uint32_t pos = position(b, a, i), off = new_var(), t = new_var();
    emit(b, inst::Bin{JitBinOp::Mul, off, pos, constant(b, 8)});
    emit(b, inst::Load64{t, address(b, a.ptr, off)});
    return t;
}

uint32_t FunctionTranslator::element(uint32_t b, uint32_t ptr, const ArrayParam& pa, uint32_t i) {
    const uint32_t pos = position(b, pa, i), t = new_var();
    emit(b, inst::Load8{t, ptr, pos});
    return t;
}

std::optional<FunctionTranslator::FlatPlace> FunctionTranslator::flat_place(const Lx& e) const {
    if (const auto* l = e.get_if<lx::Local>()) {
        auto it = records_.find(l->slot);
        if (it == records_.end()) return std::nullopt;
        return FlatPlace{it->second.ptr, 0, nullptr, it->second.layout.get()};
    }
    const auto* f = e.get_if<lx::Field>();
    std::optional<FlatPlace> at = f ? flat_place(*f->prefix) : std::nullopt;
    if (!at || !at->layout || f->field >= at->layout->fields.size()) return std::nullopt;
    const FlatField& field = at->layout->fields[f->field];
    at->offset += field.offset;
    at->field = &field;
    at->layout = field.kind == FlatKind::Record ? field.record.get() : nullptr;
    return at;
}

// A scalar field of a record parameter, or an element of an array field at a computed index.
std::optional<uint32_t> FunctionTranslator::flat_read(uint32_t b, const Lx& e) {
    if (!word_type(db_, e.ty)) return std::nullopt;
    if (const auto* x = e.get_if<lx::Index>()) {
        std::optional<FlatPlace> at = x->indexes.size() == 1 ? flat_place(*x->prefix) : std::nullopt;
        if (!at || !at->field || (at->field->kind != FlatKind::Bytes && at->field->kind != FlatKind::Ints) ||
            at->field->length > UINT32_MAX)
            return std::nullopt;
        const FlatField& field = *at->field;
        std::optional<uint32_t> i = expr(b, x->indexes[0]);
        if (!i) return std::nullopt;
        const int64_t left = field.left, n = static_cast<int64_t>(field.length);
        ArrayParam a;
        a.left = constant(b, left);
        a.asc = constant(b, field.ascending ? 1 : 0);
        a.len = constant(b, n);
        const uint32_t pos = position(b, a, *i), t = new_var();
        const uint32_t base = address(b, at->ptr, constant(b, static_cast<int64_t>(at->offset)));
        if (field.kind == FlatKind::Bytes) {
            emit(b, inst::Load8{t, base, pos});
            return t;
        }
        const uint32_t off = new_var();
        emit(b, inst::Bin{JitBinOp::Mul, off, pos, constant(b, 8)});
        emit(b, inst::Load64{t, address(b, base, off)});
        return t;
    }
    std::optional<FlatPlace> at = flat_place(e);
    if (!at || !at->field || at->field->kind != FlatKind::Int) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Load64{t, address(b, at->ptr, constant(b, static_cast<int64_t>(at->offset)))});
    return t;
}

// 'left, 'right, 'high, 'low and 'length of a byte-array parameter.
std::optional<uint32_t> FunctionTranslator::array_bound(uint32_t b, const lx::Attr& at, TypeId ty) {
    const auto* prefix = std::get_if<platform::Box<Lx>>(&at.prefix);
    const ArrayParam* a = prefix && *prefix ? any_array(**prefix) : nullptr;
    // A grid's dimension given by a static argument.
    if (a && at.arg && grid(**prefix)) {
        const auto* c = at.arg->get_if<lx::Const>();
        const int64_t dim = c && c->value.is_int() ? c->value.int_value() : 0;
        a = dim == 1 ? a : dim == 2 ? grid_cols(**prefix) : nullptr;
        if (!a || !word_type(db_, ty)) return std::nullopt;
    } else if (!a || at.arg || !word_type(db_, ty)) {
        return std::nullopt;
    }
    switch (at.attr) {
        case AttrKind::Left: return bound(b, *a, 0);
        case AttrKind::Right: return bound(b, *a, 1);
        case AttrKind::High: return bound(b, *a, 2);
        case AttrKind::Low: return bound(b, *a, 3);
        case AttrKind::Length: return bound(b, *a, 4);
        case AttrKind::Ascending: {
            const uint32_t t = new_var();
            emit(b, inst::Copy{t, a->asc});
            return t;
        }
        default: return std::nullopt;
    }
}

uint32_t FunctionTranslator::bound(uint32_t b, const ArrayParam& a, uint8_t which) {
    const uint32_t t = new_var();
    switch (which) {
        case 0: emit(b, inst::Copy{t, a.left}); break;
        case 1: emit(b, inst::Copy{t, a.right}); break;
        case 2: emit(b, inst::Select{t, a.asc, a.right, a.left}); break;
        case 3: emit(b, inst::Select{t, a.asc, a.left, a.right}); break;
        default: emit(b, inst::Copy{t, a.len}); break;
    }
    return t;
}

std::optional<TypeId> FunctionTranslator::slot_type(uint32_t slot) const {
    if (!code_.slots || slot >= code_.slots->order.size()) return std::nullopt;
    const sema::Decl& d = db_.decls[code_.slots->order[slot]];
    TypeId t = TypeId::none();
    if (const auto* o = d.get_if<sema::ObjectData>()) {
        if (o->cls != sema::ObjectClass::Constant && o->cls != sema::ObjectClass::Variable) return std::nullopt;
        t = o->type;
    } else if (const auto* l = d.get_if<sema::LoopParameterData>()) {
        t = l->type;
    }
    if (!word_type(db_, t)) return std::nullopt;
    return t;
}

std::optional<uint32_t> FunctionTranslator::slot_var(uint32_t slot) {
    if (chain_ && (chain_signals_.contains(slot) || chain_reals_.contains(slot))) return std::nullopt;
    auto it = slots_.find(slot);
    if (it != slots_.end()) return it->second;
    if (arrays_.contains(slot) || word_arrays_.contains(slot) || records_.contains(slot)) return std::nullopt;
    if (slot < params_ && resumable_ && !slot_type(slot) && !real_params_.contains(slot)) return std::nullopt;
    if (slot < params_) return inline_ ? inline_->params[slot] : slot;
    if (!slot_type(slot) && !real_slot(slot)) return std::nullopt;
    const uint32_t v = new_var();
    slots_.emplace(slot, v);
    return v;
}

std::optional<uint32_t> FunctionTranslator::prog(uint32_t b, const Prog& p) {
    std::array<std::optional<uint32_t>, 16> regs{};
    for (const ProgOp& op : p.code) {
        if (const auto* c = std::get_if<prog::Const>(&op)) {
            if (c->dst >= 16) return std::nullopt;
            regs[c->dst] = constant(b, c->v);
        } else if (const auto* s = std::get_if<prog::Slot>(&op)) {
            if (real_slot(s->slot)) return std::nullopt;
            std::optional<uint32_t> v = slot_var(s->slot);
            if (!v || s->dst >= 16) return std::nullopt;
            const uint32_t t = new_var();
            emit(b, inst::Copy{t, *v});
            regs[s->dst] = t;
        } else if (const auto* x = std::get_if<prog::Bin>(&op)) {
            if (x->dst >= 16 || x->a >= 16 || x->b >= 16 || !regs[x->a] || !regs[x->b]) return std::nullopt;
            const uint32_t a = *regs[x->a], bv = *regs[x->b];
            const uint32_t t = new_var();
            JitBinOp o{};
            switch (x->op) {
                case ProgBinOp::Add: o = JitBinOp::Add; break;
                case ProgBinOp::Sub: o = JitBinOp::Sub; break;
                case ProgBinOp::Mul: o = JitBinOp::Mul; break;
                case ProgBinOp::Div: o = JitBinOp::Div; break;
                case ProgBinOp::Mod: o = JitBinOp::Mod; break;
                case ProgBinOp::Rem: o = JitBinOp::Rem; break;
                case ProgBinOp::Eq: o = JitBinOp::Eq; break;
                case ProgBinOp::Ne: o = JitBinOp::Ne; break;
                case ProgBinOp::Lt: o = JitBinOp::Lt; break;
                case ProgBinOp::Le: o = JitBinOp::Le; break;
                case ProgBinOp::Gt: o = JitBinOp::Gt; break;
                case ProgBinOp::Ge: o = JitBinOp::Ge; break;
                case ProgBinOp::And:
                case ProgBinOp::Or:
                case ProgBinOp::Nand:
                case ProgBinOp::Nor: {
                    const bool is_and = x->op == ProgBinOp::And || x->op == ProgBinOp::Nand;
                    const bool negate = x->op == ProgBinOp::Nand || x->op == ProgBinOp::Nor;
                    const uint32_t both = negate ? new_var() : t;
                    emit(b, inst::Bin{is_and ? JitBinOp::And : JitBinOp::Or, both, truth(b, a), truth(b, bv)});
                    if (negate) emit(b, inst::Bin{JitBinOp::Xor, t, both, constant(b, 1)});
                    regs[x->dst] = t;
                    continue;
                }
                default:
                    return std::nullopt;
            }
            emit(b, inst::Bin{o, t, a, bv});
            regs[x->dst] = t;
        } else if (const auto* el = std::get_if<prog::Elem>(&op)) {
            if (el->dst >= 16 || el->idx >= 16 || !regs[el->idx]) return std::nullopt;
            if (auto w = word_arrays_.find(el->slot); w != word_arrays_.end()) {
                regs[el->dst] = word_element(b, w->second, *regs[el->idx]);
                continue;
            }
            // An element of a one-dimensional integer grid.
            if (auto g = grids_.find(el->slot); g != grids_.end()) {
                if (g->second.real || g->second.matrix) return std::nullopt;
                regs[el->dst] = word_element(b, g->second, *regs[el->idx]);
                continue;
            }
            auto a = arrays_.find(el->slot);
            if (a == arrays_.end()) return std::nullopt;
            regs[el->dst] = element(b, a->second.ptr, a->second, *regs[el->idx]);
        } else if (const auto* ae = std::get_if<prog::AliasElem>(&op)) {
            auto as = alias_slots_.find(ae->alias.value);
            auto a = as == alias_slots_.end() ? arrays_.end() : arrays_.find(as->second);
            if (a == arrays_.end() || ae->dst >= 16 || ae->idx >= 16 || !regs[ae->idx]) return std::nullopt;
            regs[ae->dst] = element(b, a->second.ptr, a->second, *regs[ae->idx]);
        } else if (const auto* bd = std::get_if<prog::Bound>(&op)) {
            auto a = arrays_.find(bd->slot);
            auto w = word_arrays_.find(bd->slot);
            auto g = grids_.find(bd->slot);
            const ArrayParam* p = a != arrays_.end()        ? &a->second
                                  : w != word_arrays_.end() ? &w->second
                                  : g != grids_.end()       ? &g->second
                                                            : nullptr;
            if (!p || bd->dst >= 16 || bd->which > 4) return std::nullopt;
            regs[bd->dst] = bound(b, *p, bd->which);
        } else {
            return std::nullopt;  // elements of aliases, rows
        }
    }
    if (p.result >= 16) return std::nullopt;
    return regs[p.result];
}

std::optional<uint32_t> FunctionTranslator::binary(uint32_t b, const lx::Binary& x) {
    if (!x.real && sema::base_kind(db_, x.types.first) == sema::TypeKind::Access) {
        if (!ptr_locals_.empty())
            if (std::optional<uint32_t> v = ptr_compare(b, x)) return v;
        return null_test(b, x);
    }
    if (x.real || !word_type(db_, x.types.first) || !word_type(db_, x.types.second)) return std::nullopt;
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
    if (logical) emit(b, inst::Bin{op, t, truth(b, *l), truth(b, *r)});
    else emit(b, inst::Bin{op, t, *l, *r});
    if (!negate) return t;
    const uint32_t n = new_var();
    emit(b, inst::Bin{JitBinOp::Xor, n, t, constant(b, 1)});
    return n;
}

// A predefined sign operator, abs or not of a scalar, or a call of the unit itself (a direct
// call through the unit's slot: the arguments checked against their formals, the depth less
// one). Calls of other subprograms stay with the interpreter.
std::optional<uint32_t> FunctionTranslator::call(uint32_t b, const lx::Call& c, TypeId ty, uint32_t pos) {
    if (reals_ && !inline_ && real_call_shape(ctx_, c, frame_)) return made_real_call(b, c, ty);
    const auto* own = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    if (std::optional<std::string> why =
            function_call_refusal(ctx_, c, own && own->purity == sema::Purity::Pure && own->return_type,
                                  object_ && !inline_)) {
        refuse(fmt::format("a call of {}: {}", db_.text(db_.decls[c.func].name), *why));
        return std::nullopt;
    }
    if (!word_type(db_, ty)) return std::nullopt;
    if (c.object) {
        // A method of another object: a direct call when the object is a shared variable's.
        call_block_ = b;
        call_why_ = {};
        std::optional<uint32_t> v = translate_call(*this, c, ty);
        if (!v) refuse(called_why(c.func));
        return v;
    }
    const auto* sub = db_.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub) return std::nullopt;
    if (sub->is_predefined()) {
        if (c.args.empty() && sub->body.op == PredefOp::Now) {
            const uint32_t t = new_var();
            emit(b, inst::Now{t});
            return t;
        }
        if (c.args.size() != 1) return std::nullopt;
        const auto* v = std::get_if<lx::ValueArg>(&c.args[0].kind);
        if (v && (sub->body.op == PredefOp::Minimum || sub->body.op == PredefOp::Maximum)) {
            if (const ArrayParam* w = word_array(v->value)) return words_extreme(b, *w, sub->body.op, ty, false);
            if (const ArrayParam* a = array_param(v->value); a && !a->open && !a->real && !a->matrix)
                return words_extreme(b, *a, sub->body.op, ty, true);
        }
        if (!v || !word_type(db_, v->value.ty)) return std::nullopt;
        std::optional<uint32_t> a = expr(b, v->value);
        if (!a) return std::nullopt;
        const uint32_t t = new_var();
        switch (sub->body.op) {
            case PredefOp::Pos: return a;
            case PredefOp::Neg: emit(b, inst::Bin{JitBinOp::Neg, t, *a, *a}); return t;
            case PredefOp::Abs: emit(b, inst::Bin{JitBinOp::Abs, t, *a, *a}); return t;
            case PredefOp::Not:
                if (!two_valued(ty)) return std::nullopt;
                emit(b, inst::Bin{JitBinOp::Xor, t, truth(b, *a), constant(b, 1)});
                return t;
            default: return std::nullopt;
        }
    }
    if (std::optional<uint32_t> v = logic_call(b, c)) return v;
    if (inline_ || !code_.subprogram || c.func != *code_.subprogram || !units_.units_compiling.contains(unit_)) {
        // Another function: a direct call when it compiles too.
        call_block_ = b;
        call_why_ = {};
        std::optional<uint32_t> v = translate_call(*this, c, ty);
        if (!v) refuse(called_why(c.func));
        return v;
    }
    if (c.args.size() != params_ || params_ + 1 > 64) return std::nullopt;
    std::vector<uint32_t> args;
    // The words of byte-array arguments after the depth, four each in parameter order.
    std::vector<uint32_t> array_words;
    for (uint32_t i = 0; i < params_; ++i) {
        const Lx* x = nullptr;
        if (const auto* v = std::get_if<lx::ValueArg>(&c.args[i].kind)) x = &v->value;
        else if (const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind); y && y->actual) x = y->actual.get();
        if (!x) return std::nullopt;
        if (arrays_.contains(i)) {
            std::optional<ByteArgWords> w = self_array_words(b, i, *x);
            if (!w) return std::nullopt;
            args.push_back(w->ptr);
            array_words.insert(array_words.end(), {w->left, w->right, w->asc, w->len});
            continue;
        }
        std::optional<uint32_t> v = expr(b, *x);
        std::optional<TypeId> formal = slot_type(i);
        std::optional<std::pair<int64_t, int64_t>> range = formal ? static_range(*formal) : std::nullopt;
        if (!v || !range) return std::nullopt;
        emit(b, inst::Check{*v, range->first, range->second, formal->value, true});
        args.push_back(*v);
    }
    const UnitSlot slot = unit_jit_state(units_, unit_);
    if (!slot.has_slot || params_ + 1 + array_words.size() > 64) return std::nullopt;
    for (uint32_t i = 0; i < params_; ++i) emit(b, inst::DArg{static_cast<uint8_t>(i), args[i]});
    const uint32_t less = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, less, depth_, constant(b, 1)});
    emit(b, inst::DArg{static_cast<uint8_t>(params_), less});
    for (size_t k = 0; k < array_words.size(); ++k)
        emit(b, inst::DArg{static_cast<uint8_t>(params_ + 1 + k), array_words[k]});
    const uint32_t out = new_var();
    const uint32_t file = code_.file ? code_.file->value + 1 : 0;
    // Its own site: inside a process's activation the interpreter makes a call this code cannot
    // finish; from the interpreter's call the outermost call is given up.
    const uint32_t site = recursive_call_site(ctx_, c, frame_, slot.slot);
    emit(b, inst::DCall{site, static_cast<int64_t>(reinterpret_cast<uintptr_t>(slot.slot)), out,
                        static_cast<uint8_t>(params_ + 1 + array_words.size()), 1, file, pos, std::nullopt});
    return out;
}

std::optional<ByteArgWords> FunctionTranslator::self_array_words(uint32_t b, uint32_t i, const Lx& x) {
    const auto* sl = x.get_if<lx::Slice>();
    const ArrayParam* of = array_param(sl ? *sl->prefix : x);
    const auto* r = sl && sl->range ? std::get_if<lx::Explicit>(&sl->range->kind) : nullptr;
    if (!of || (sl && !r)) return std::nullopt;
    const auto& formal = db_.decls[db_.decls[*code_.subprogram].as<sema::SubprogramData>().params[i]];
    const ParamCheck check = argument_check(ctx_, formal.as<sema::ObjectData>().type, frame_);
    const auto* fit = std::get_if<check::Array>(&check);
    if (!fit && !std::holds_alternative<check::Pass>(check)) return std::nullopt;
    ByteArgWords w;
    if (!sl) {
        w = {of->ptr, of->left, of->right, of->asc, of->len, of->n};
    } else {
        // A slice at bounds known only at run time: its length is not the translated call's.
        std::optional<uint32_t> f = expr(b, r->left);
        std::optional<uint32_t> g = f ? expr(b, r->right) : std::nullopt;
        if (!g) return std::nullopt;
        const bool up = r->dir == Dir::To;
        const uint32_t span = new_var(), null = new_var(), count = new_var(), upos = new_var(), dpos = new_var(),
                       pos = new_var(), below = new_var(), end = new_var(), past = new_var(), turned = new_var(),
                       outside = new_var(), bad = new_var(), at = new_var();
        emit(b, inst::Bin{JitBinOp::WrapSub, span, up ? *g : *f, up ? *f : *g});
        emit(b, inst::Bin{JitBinOp::Lt, null, span, constant(b, 0)});
        emit(b, inst::Bin{JitBinOp::WrapAdd, count, span, constant(b, 1)});
        emit(b, inst::Bin{JitBinOp::WrapSub, upos, *f, of->left});
        emit(b, inst::Bin{JitBinOp::WrapSub, dpos, of->left, *f});
        emit(b, inst::Select{pos, of->asc, upos, dpos});
        emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
        emit(b, inst::Bin{JitBinOp::WrapAdd, end, pos, count});
        emit(b, inst::Bin{JitBinOp::Gt, past, end, of->len});
        emit(b, inst::Bin{JitBinOp::Ne, turned, of->asc, constant(b, up ? 1 : 0)});
        emit(b, inst::Bin{JitBinOp::Or, outside, below, past});
        emit(b, inst::Select{outside, null, constant(b, 0), outside});
        emit(b, inst::Bin{JitBinOp::Or, bad, outside, turned});
        // Outside the prefix or against its direction: the interpreter makes the call and reports it.
        emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
        emit(b, inst::Bin{JitBinOp::WrapAdd, at, of->ptr, pos});
        w.ptr = new_var();
        w.len = new_var();
        emit(b, inst::Select{w.ptr, null, constant(b, 1), at});
        emit(b, inst::Select{w.len, null, constant(b, 0), count});
        w.left = *f;
        w.asc = constant(b, up ? 1 : 0);
    }
    if (fit) {
        const uint32_t other = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, other, w.len, constant(b, static_cast<int64_t>(fit->len))});
        emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        w.left = constant(b, fit->left);
        w.asc = constant(b, fit->dir == Dir::To ? 1 : 0);
    }
    // The right bound follows from the others, as the interpreter's array gives it.
    const uint32_t less = new_var(), upr = new_var(), downr = new_var();
    w.right = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, less, w.len, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::WrapAdd, upr, w.left, less});
    emit(b, inst::Bin{JitBinOp::WrapSub, downr, w.left, less});
    emit(b, inst::Select{w.right, w.asc, upr, downr});
    return w;
}

std::optional<std::vector<uint32_t>> FunctionTranslator::own_object(const FunctionUnitState& callee, bool last) {
    if (!object_ || inline_ || !callee.object) {
        own_why_ = "a method without its object";
        return std::nullopt;
    }
    for (const uint32_t d : callee.object_fields)
        if (assigned_fields_.contains(d)) {
            own_why_ = fmt::format("it names {}, which this method assigns", db_.text(db_.decls[DeclId(d)].name));
            return std::nullopt;
        }
    // A callee whose changes this code's undo mark keeps: a give-up after it puts them back.
    if (callee.commits && !last && !(callee.undo_commits && undo_mark_)) {
        own_why_ = "it changes the object, and this method goes on after it";
        return std::nullopt;
    }
    std::vector<uint32_t> words;
    for (const ArrayField& f : callee.object_arrays) {
        if (f.written) {
            own_why_ = "it changes a byte-array variable of the object";
            return std::nullopt;
        }
        const auto it = std::find_if(array_fields_.begin(), array_fields_.end(),
                                     [&](const ArrayField& mine) { return mine.offset == f.offset; });
        if (it == array_fields_.end() || it->length != f.length) {
            own_why_ = "it reads a byte-array variable this method does not";
            return std::nullopt;
        }
        const ArrayParam& a = arrays_.at(kFieldSlots + static_cast<uint32_t>(it - array_fields_.begin()));
        words.insert(words.end(), {a.ptr, a.left, a.right, a.asc, a.len});
    }
    for (const RecordField& f : callee.object_records) {
        // The address this code was given for the same field (it reads it only: what it assigns,
        // no callee names).
        const auto it = std::find_if(record_fields_.begin(), record_fields_.end(), [&](const RecordField& mine) {
            return mine.offset == f.offset && mine.field == f.field;
        });
        if (f.written || it == record_fields_.end()) {
            own_why_ = "it names a record variable of the object this method does not";
            return std::nullopt;
        }
        words.push_back(record_arg_words_[static_cast<size_t>(it - record_fields_.begin())]);
    }
    words.push_back(*object_);
    touched_.insert(callee.object_fields.begin(), callee.object_fields.end());
    if (callee.commits) commits_ = true;
    if (callee.commits && !callee.undo_commits) hard_commits_ = true;
    return words;
}

bool FunctionTranslator::proc_other_object() const {
    if (inline_ || resumable_ || !procedure_ || !last_operation(op_) || !clean_before(op_)) return false;
    // No out word is checked after it.
    const auto* c = code_.ops[op_].get_if<op::Call>();
    const auto* sub = c ? db_.decls[c->proc].get_if<sema::SubprogramData>() : nullptr;
    if (!sub) return false;
    for (const DeclId p : sub->params) {
        const auto* o = db_.decls[p].get_if<sema::ObjectData>();
        if (!o || o->mode != sema::Mode::In) return false;
    }
    return true;
}

bool FunctionTranslator::last_operation(uint64_t k) const {
    if (!procedure_) return false;
    for (uint64_t j = k + 1; j < code_.ops.size(); ++j) {
        const CodeOp& op = code_.ops[j];
        if (op.tag() == CodeOpTag::End) return true;
        if (const auto* r = op.get_if<op::Return>()) return !r->value;
        if (const auto* to = op.get_if<op::Jump>(); !to || to->to <= k) return false;
        else j = to->to - 1;
    }
    return false;
}

std::optional<int64_t> FunctionTranslator::static_index(const Lx& e) {
    if (const auto* c = e.get_if<lx::Const>()) return c->value.is_int() ? std::optional(c->value.int_value()) : std::nullopt;
    std::optional<Value> v = static_scalar_value(ctx_, e, frame_);
    if (v && v->is_int()) return v->int_value();
    // A bound of an array variable of the object: fixed when it was made.
    if (std::optional<DeclId> d = object_array_bound(e)) {
        const Array& a = frame_.decl_scope->values.find(*d)->array();
        const int64_t left = a.left, right = a.right();
        const bool up = a.dir == Dir::To;
        switch (e.get_if<lx::Attr>()->attr) {
            case AttrKind::Left: return left;
            case AttrKind::Right: return right;
            case AttrKind::Low: return up ? left : right;
            case AttrKind::High: return up ? right : left;
            default: break;
        }
    }
    return std::nullopt;
}

std::optional<DeclId> FunctionTranslator::object_array_bound(const Lx& e) const {
    const auto* at = e.get_if<lx::Attr>();
    const auto* prefix = at && !at->arg ? std::get_if<platform::Box<Lx>>(&at->prefix) : nullptr;
    const auto* n = prefix && *prefix ? (**prefix).get_if<lx::Name>() : nullptr;
    if (!n || n->row != lx::kNoRow || !object_ || inline_ ||
        (at->attr != AttrKind::Left && at->attr != AttrKind::Right && at->attr != AttrKind::Low &&
         at->attr != AttrKind::High))
        return std::nullopt;
    const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
    const Value* v = frame_.decl_scope->values.find(n->decl);
    if (!o || o->cls != sema::ObjectClass::Variable || !v || !v->is_array() || v->array().length() == 0)
        return std::nullopt;
    return n->decl;
}

bool FunctionTranslator::element_only(DeclId d) {
    if (auto it = element_only_.find(d.value); it != element_only_.end()) return it->second;
    size_t names = 0, elements = 0;
    for (const CodeOp& op : code_.ops)
        for (uint32_t k = 0;; ++k) {
            const Lx* e = operation_expr(op, k);
            if (!e) break;
            if (const auto* n = e->get_if<lx::Name>(); n && n->decl == d) ++names;
            if (object_array_bound(*e) == d) ++elements;
            const auto* x = e->get_if<lx::Index>();
            const auto* n = x && x->indexes.size() == 1 ? x->prefix->get_if<lx::Name>() : nullptr;
            if (n && n->decl == d && n->row == lx::kNoRow && static_index(x->indexes[0])) ++elements;
        }
    const bool only = names > 0 && names == elements;
    element_only_.emplace(d.value, only);
    return only;
}

std::optional<uint32_t> FunctionTranslator::element_var(const Lx& e) {
    const auto* x = e.get_if<lx::Index>();
    const auto* n = x && x->indexes.size() == 1 ? x->prefix->get_if<lx::Name>() : nullptr;
    if (!n || n->row != lx::kNoRow || !object_ || inline_ || !word_type(db_, e.ty)) return std::nullopt;
    const std::optional<int64_t> index = static_index(x->indexes[0]);
    if (!index) return std::nullopt;
    if (auto it = element_vars_.find({n->decl.value, *index}); it != element_vars_.end()) return it->second.var;
    const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
    const DeclScope& object = *frame_.decl_scope;
    const Value* v = object.values.find(n->decl);
    if (!o || o->cls != sema::ObjectClass::Variable || !v || !v->is_array() || is_byte_value_type(db_, o->type) ||
        !element_only(n->decl))
        return std::nullopt;
    PathEntry& path = units_.object_paths.emplace_back();
    path.steps = {{PathStep::Kind::Index, 0}};
    path.type = e.ty;
    ElementVar f;
    f.var = new_var();
    f.offset = reinterpret_cast<const char*>(v) - reinterpret_cast<const char*>(object.values.value_base());
    f.index = *index;
    f.path = &path;
    element_vars_.emplace(std::pair{n->decl.value, *index}, f);
    return f.var;
}

std::optional<uint32_t> FunctionTranslator::field_var(const Lx& e) {
    if (e.tag() == LxTag::Index) return element_var(e);
    const auto* fl = e.get_if<lx::Field>();
    const auto* dr = e.get_if<lx::Deref>();
    if ((fl || dr) && object_ && !inline_ && word_type(db_, e.ty)) {
        const auto* r = (fl ? fl->prefix : dr->operand)->get_if<lx::Name>();
        if (!r || r->row != lx::kNoRow) return std::nullopt;
        const std::pair key{r->decl.value, fl ? fl->field : kDesignated};
        if (auto it = record_vars_.find(key); it != record_vars_.end()) return it->second.var;
        auto w = record_words_.find(key);
        if (w == record_words_.end()) return std::nullopt;
        FieldVar f;
        f.var = new_var();
        f.offset = w->second;  // the argument word of its address
        record_vars_.emplace(key, f);
        return f.var;
    }
    const auto* n = e.get_if<lx::Name>();
    if (!object_ || inline_ || !n || n->row != lx::kNoRow || !word_type(db_, e.ty)) return std::nullopt;
    if (auto it = fields_.find(n->decl.value); it != fields_.end()) return it->second.var;
    const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
    const DeclScope& object = *frame_.decl_scope;
    const Value* v = object.values.find(n->decl);
    if (!o || o->cls != sema::ObjectClass::Variable || !v || !v->is_int()) return std::nullopt;
    FieldVar f;
    f.var = new_var();
    f.offset = reinterpret_cast<const char*>(v->int_word()) - reinterpret_cast<const char*>(object.values.value_base());
    fields_.emplace(n->decl.value, f);
    return f.var;
}

void FunctionTranslator::collect_record_fields(const Lx& e, int depth) {
    if (depth > 64) return;
    auto go = [&](const Lx* x) {
        if (x) collect_record_fields(*x, depth + 1);
    };
    if (const auto* fl = e.get_if<lx::Field>()) {
        const auto* r = fl->prefix->get_if<lx::Name>();
        const Value* v = r && r->row == lx::kNoRow ? frame_.decl_scope->values.find(r->decl) : nullptr;
        const auto* o = r ? db_.decls[r->decl].get_if<sema::ObjectData>() : nullptr;
        if (v && o && o->cls == sema::ObjectClass::Variable && v->is_record() && fl->field < v->fields().size() &&
            v->fields()[fl->field].is_int() && word_type(db_, e.ty))
            record_words_.try_emplace({r->decl.value, fl->field}, 0);
        go(fl->prefix.get());
        return;
    }
    if (const auto* d = e.get_if<lx::Deref>()) {
        const auto* r = d->operand->get_if<lx::Name>();
        const Value* v = r && r->row == lx::kNoRow ? frame_.decl_scope->values.find(r->decl) : nullptr;
        const auto* o = r ? db_.decls[r->decl].get_if<sema::ObjectData>() : nullptr;
        if (v && o && o->cls == sema::ObjectClass::Variable && v->is_access() && v->access_id() &&
            word_type(db_, e.ty)) {
            EvalResult held = read_access_object(ctx_.interp, *v->access_key());
            if (held && held->is_int()) record_words_.try_emplace({r->decl.value, kDesignated}, 0);
        }
        return;
    }
    if (const auto* x = e.get_if<lx::Binary>()) return go(x->a.get()), go(x->b.get());
    if (const auto* x = e.get_if<lx::ShortCircuit>()) return go(x->a.get()), go(x->b.get());
    if (const auto* x = e.get_if<lx::Index>()) {
        go(x->prefix.get());
        for (const Lx& i : x->indexes) go(&i);
        return;
    }
    if (const auto* x = e.get_if<lx::Slice>()) return go(x->prefix.get());
    if (const auto* x = e.get_if<lx::Qualified>()) return go(x->operand.get());
    if (const auto* x = e.get_if<lx::Convert>()) return go(x->operand.get());
    if (const auto* x = e.get_if<lx::Call>()) {
        for (const LArg& a : x->args) {
            if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) go(&v->value);
            else if (const auto* y = std::get_if<lx::ActualArg>(&a.kind)) go(y->actual.get());
        }
    }
}

uint32_t FunctionTranslator::record_fields(uint32_t words) {
    const DeclScope& object = *frame_.decl_scope;
    for (const CodeOp& op : code_.ops) {
        for (uint32_t k = 0;; ++k) {
            const Lx* e = operation_expr(op, k);
            if (!e) break;
            collect_record_fields(*e);
        }
        if (const auto* a = op.get_if<op::VarAssign>()) collect_record_fields(a->target);
    }
    for (auto it = record_words_.begin(); it != record_words_.end();) {
        if (words + 2 > 64) {
            it = record_words_.erase(it);
            continue;
        }
        const Value& v = *object.values.find(DeclId(it->first.first));
        record_arg_words_.push_back(words);
        it->second = words++;
        record_fields_.push_back({static_cast<int64_t>(reinterpret_cast<const char*>(&v) -
                                                       reinterpret_cast<const char*>(object.values.value_base())),
                                  it->first.second, false});
        ++it;
    }
    return words;
}

uint32_t FunctionTranslator::array_fields(uint32_t words) {
    const DeclScope& object = *frame_.decl_scope;
    std::map<uint32_t, bool> written;  // byte-array fields named, and whether any is assigned
    auto root_name = [](const Lx* e) {
        while (e) {
            if (const auto* x = e->get_if<lx::Index>()) e = x->prefix.get();
            else if (const auto* y = e->get_if<lx::Slice>()) e = y->prefix.get();
            else break;
        }
        return e ? e->get_if<lx::Name>() : nullptr;
    };
    for (const CodeOp& op : code_.ops) {
        for (uint32_t k = 0;; ++k) {
            const Lx* e = operation_expr(op, k);
            if (!e) break;
            const auto* n = e->get_if<lx::Name>();
            if (!n || n->row != lx::kNoRow || !is_byte_value_type(db_, e->ty)) continue;
            const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
            const Value* v = object.values.find(n->decl);
            if (o && o->cls == sema::ObjectClass::Variable && v && byte_array_value(*v))
                written.try_emplace(n->decl.value, false);
        }
        if (const auto* a = op.get_if<op::VarAssign>())
            if (const auto* n = root_name(&a->target); n && n->row == lx::kNoRow) {
                const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
                const Value* v = object.values.find(n->decl);
                // An integer array may hold its elements as bytes too: its type decides.
                if (o && o->cls == sema::ObjectClass::Variable && v && byte_array_value(*v) &&
                    is_byte_value_type(db_, o->type))
                    written[n->decl.value] = true;
            }
    }
    for (const auto& [decl, w] : written) {
        if (words + 5 > 64) continue;
        const Value& v = *object.values.find(DeclId(decl));
        ArrayParam a;
        a.ptr = words;
        a.left = words + 1;
        a.right = words + 2;
        a.asc = words + 3;
        a.len = words + 4;
        a.n = static_cast<uint32_t>(v.array().length());
        a.at = std::pair(v.array().left, v.array().right());
        a.at_asc = v.array().dir == Dir::To;
        words += 5;
        // A field the code changes is copied into the scratch area at entry and back at each
        // return, so a give-up leaves the object as it was.
        a.local = w;
        const uint32_t slot = kFieldSlots + static_cast<uint32_t>(array_fields_.size());
        arrays_.emplace(slot, a);
        field_slots_.emplace(decl, slot);
        if (w) written_arrays_.push_back({slot, 0, 0});
        array_fields_.push_back({static_cast<int64_t>(reinterpret_cast<const char*>(&v) -
                                                      reinterpret_cast<const char*>(object.values.value_base())),
                                 a.n, w});
    }
    return words;
}

void FunctionTranslator::load_fields(uint32_t b) {
    for (const auto& [decl, f] : fields_) {
        const uint32_t at = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, at, *object_, constant(b, f.offset)});
        emit(b, inst::Load64{f.var, at});
    }
    for (const auto& [key, f] : record_vars_) emit(b, inst::Load64{f.var, static_cast<uint32_t>(f.offset)});
    for (const auto& [key, f] : element_vars_) {
        std::array<JitOperand, 6> args{};
        args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(f.path)));
        args[1] = JitOperand::var(address(b, *object_, constant(b, f.offset)));
        args[2] = JitOperand::imm(f.index);
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ObjectPathInt)}, f.var, args});
    }
}

void FunctionTranslator::store_fields(uint32_t b) {
    // The element stores first: the runtime may give up at the first, before anything changed.
    for (const auto& [key, f] : element_vars_) {
        if (!f.written) continue;
        std::array<JitOperand, 6> args{};
        args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(f.path)));
        args[1] = JitOperand::var(address(b, *object_, constant(b, f.offset)));
        args[2] = JitOperand::var(f.var);
        args[3] = JitOperand::imm(f.index);
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ObjectElemSetInt)}, new_var(), args});
    }
    if (undo_mark_) {
        std::array<JitOperand, 6> args{};
        args[0] = JitOperand::var(*undo_mark_);
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::UndoKeep)}, new_var(), args});
    }
    for (const auto& [decl, f] : fields_) {
        if (!f.written) continue;
        const uint32_t at = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, at, *object_, constant(b, f.offset)});
        emit(b, inst::Store64{at, f.var});
    }
    for (const WrittenArray& w : written_arrays_) {
        const ArrayParam& a = arrays_.at(w.slot);
        if (a.n > 0) emit(b, inst::MemMove{w.object_bytes, a.ptr, a.len});
    }
    for (const auto& [key, f] : record_vars_)
        if (f.written) emit(b, inst::Store64{static_cast<uint32_t>(f.offset), f.var});
}

std::optional<uint32_t> FunctionTranslator::expr(uint32_t b, const Lx& e) {
    if (!precomputed_.empty())
        if (auto it = precomputed_.find(&e); it != precomputed_.end()) return it->second;
    if (reals_) {
        bool done = false;
        std::optional<uint32_t> v = real_value(b, e, done);
        if (done) return v;
    }
    if (const auto* c = e.get_if<lx::Const>()) {
        if (!c->value.is_int()) return std::nullopt;
        return constant(b, c->value.int_value());
    }
    if (std::optional<Value> v = static_scalar_value(ctx_, e, frame_); v && v->is_int())
        return constant(b, v->int_value());
    if (resumable_ && !inline_ && word_type(db_, e.ty) && frame_signal(e)) return frame_read(b, e);
    if (chain_ && !inline_)
        if (std::optional<uint32_t> v = chain_read(b, e)) return v;
    if (chain_ && !inline_ && e.tag() == LxTag::Binary)
        if (std::optional<uint32_t> v = chain_phys_real(b, e)) return v;
    if (bound_ && resumable_ && procedure_ && !inline_ && (e.tag() == LxTag::Field || e.tag() == LxTag::Index))
        if (std::optional<uint32_t> v = bound_read(b, e)) return v;
    if (resumable_ && procedure_ && !inline_ && !chain_ && e.tag() == LxTag::Index)
        if (std::optional<uint32_t> v = frame_element_read(b, e)) return v;
    // (In the plain resumable form of procedures and the frame form of functions.)
    if (frame_paths_on_ && resumable_ && framed_ != procedure_ && !inline_ && e.tag() == LxTag::Index)
        if (std::optional<uint32_t> v = frame_path_read(b, e)) return v;
    if (!ptr_locals_.empty()) {
        if (const auto* l = e.get_if<lx::Local>(); l && ptr_locals_.contains(l->slot)) {
            const uint32_t t = new_var();
            emit(b, inst::Copy{t, ptr_locals_.at(l->slot)});
            return t;
        }
        if (e.tag() == LxTag::Field || e.tag() == LxTag::Index || e.tag() == LxTag::Deref)
            if (std::optional<ObjectPath> p = key_path(e)) {
                if (!word_type(db_, e.ty) || !(quiet_ || clean_before(op_))) return std::nullopt;
                return key_path_word(b, *p, e.ty);
            }
    }
    if (object_ && !inline_ && (e.tag() == LxTag::Field || e.tag() == LxTag::Index || e.tag() == LxTag::Deref))
        if (std::optional<uint32_t> v = object_path_read(b, e)) return v;
    if (!lines_.empty() && (e.tag() == LxTag::Attr || e.tag() == LxTag::Index || e.tag() == LxTag::Binary ||
                            e.tag() == LxTag::Convert || line_slot(e)))
        if (std::optional<uint32_t> v = line_expr(b, e); v || line_slot(e)) return v;
    if (const auto* l = e.get_if<lx::Local>()) {
        std::optional<uint32_t> v = slot_var(l->slot);
        if (!v) return std::nullopt;
        const uint32_t t = new_var();
        emit(b, inst::Copy{t, *v});
        return t;
    }
    if (std::optional<uint32_t> v = field_var(e)) {
        const uint32_t t = new_var();
        emit(b, inst::Copy{t, *v});
        return t;
    }
    if (const auto* p = e.get_if<lx::ProgNode>()) {
        const size_t mark = f_.blocks[b].insts.size();
        if (std::optional<uint32_t> v = prog(b, p->prog)) return v;
        // A program over a signal parameter's slot or a LINE's: the expression it replaced
        // reads it.
        if (((!resumable_ && !chain_) || inline_ || !p->replaced) && (lines_.empty() || !p->replaced))
            return std::nullopt;
        f_.blocks[b].insts.resize(mark);
        return expr(b, *p->replaced);
    }
    if (const auto* x = e.get_if<lx::Index>()) {
        if (x->prefix->tag() == LxTag::Field && resumable_ && !inline_ && word_type(db_, e.ty) &&
            frame_record_field(e))
            return frame_read(b, e);
        if (array_param(*x->prefix) || word_array(*x->prefix)) return element_read(b, *x, e.ty);
        if (grid(*x->prefix)) return grid_read(b, *x, e.ty);
        if ((x->prefix->get_if<lx::Call>() || x->prefix->tag() == LxTag::Field) && word_type(db_, e.ty)) {
            const size_t mark = f_.blocks[b].insts.size();
            if (std::optional<uint32_t> v = word_call_element(b, *x)) return v;
            f_.blocks[b].insts.resize(mark);
        }
        if (!records_.empty() && x->prefix->tag() == LxTag::Field) return flat_read(b, e);
        if (x->prefix->get_if<lx::Name>() || x->prefix->get_if<lx::Global>() || x->prefix->get_if<lx::Const>())
            return table_read(b, *x, e.ty);
        return element_read(b, *x, e.ty);
    }
    if (const auto* x = e.get_if<lx::Binary>()) {
        const size_t mark = f_.blocks[b].insts.size();
        if (std::optional<uint32_t> v = binary(b, *x)) return v;
        f_.blocks[b].insts.resize(mark);
        return bytes_scalar(b, e);
    }
    if (const auto* x = e.get_if<lx::ShortCircuit>()) {
        // Both operands are computed; they have no effects (a call on the right may report or fail
        // where the left decides, and is left to the interpreter).
        if (x->op != PredefOp::And && x->op != PredefOp::Or && x->op != PredefOp::Nand && x->op != PredefOp::Nor)
            return std::nullopt;
        if (calls_subprogram(db_, *x->b)) return std::nullopt;
        std::optional<uint32_t> l = expr(b, *x->a);
        std::optional<uint32_t> r = l ? expr(b, *x->b) : std::nullopt;
        if (!r) return std::nullopt;
        const bool is_and = x->op == PredefOp::And || x->op == PredefOp::Nand;
        const uint32_t t = new_var();
        emit(b, inst::Bin{is_and ? JitBinOp::And : JitBinOp::Or, t, truth(b, *l), truth(b, *r)});
        if (x->op == PredefOp::And || x->op == PredefOp::Or) return t;
        const uint32_t n = new_var();
        emit(b, inst::Bin{JitBinOp::Xor, n, t, constant(b, 1)});
        return n;
    }
    if (const auto* cv = e.get_if<lx::Convert>()) {
        auto integer = [&](TypeId t) {
            if (!t.valid()) return false;
            const sema::TypeKind k = sema::base_kind(db_, t);
            return k == sema::TypeKind::Integer || k == sema::TypeKind::UniversalInteger;
        };
        // A conversion of a call's result this code does not hold: the call's reason.
        if (const auto* c = cv->operand->get_if<lx::Call>(); c && integer(e.ty) && !word_type(db_, cv->operand->ty)) {
            const auto* own = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
            if (std::optional<std::string> why =
                    function_call_refusal(ctx_, *c, own && own->purity == sema::Purity::Pure && own->return_type))
                refuse(fmt::format("a call of {}: {}", db_.text(db_.decls[c->func].name), *why));
            return std::nullopt;
        }
        // Integer types convert to each other; any other scalar only to its own base type.
        const bool same = word_type(db_, e.ty) && word_type(db_, cv->operand->ty) &&
                          sema::base_type(db_, e.ty) == sema::base_type(db_, cv->operand->ty);
        if (!same && (!integer(e.ty) || !integer(cv->operand->ty))) return std::nullopt;
        std::optional<std::pair<int64_t, int64_t>> range = static_range(e.ty);
        std::optional<uint32_t> v = range ? expr(b, *cv->operand) : std::nullopt;
        if (!v) return std::nullopt;
        emit(b, inst::Check{*v, range->first, range->second, e.ty.value, true});
        return v;
    }
    if (const auto* at = e.get_if<lx::Attr>()) {
        // 'event, 'active, 'last_value, 'last_event, 'last_active of a frame signal.
        const auto* sp = std::get_if<platform::Box<Lx>>(&at->prefix);
        const bool history = at->attr == AttrKind::Event || at->attr == AttrKind::Active ||
                             at->attr == AttrKind::LastValue || at->attr == AttrKind::LastEvent ||
                             at->attr == AttrKind::LastActive;
        // 'stable and 'quiet, with or without a time the code need not compute.
        const bool implicit = (at->attr == AttrKind::Stable || at->attr == AttrKind::Quiet) &&
                              (!at->arg || static_scalar_value(ctx_, *at->arg, frame_));
        if ((history || (implicit && procedure_)) && sp && *sp && (!at->arg || implicit) && resumable_ && !inline_ &&
            word_type(db_, e.ty) && frame_signal(**sp))
            return frame_read(b, e);
        if ((at->attr == AttrKind::Pos || at->attr == AttrKind::Val) && at->arg && word_type(db_, at->arg->ty) &&
            word_type(db_, e.ty) && std::holds_alternative<lx::TypePrefix>(at->prefix)) {
            std::optional<std::pair<int64_t, int64_t>> range;
            if (at->attr == AttrKind::Val && !(range = static_range(e.ty))) return std::nullopt;
            std::optional<uint32_t> v = expr(b, *at->arg);
            if (v && range) emit(b, inst::Check{*v, range->first, range->second, e.ty.value, true});
            return v;
        }
        // Bounds of an array the frame holds (a composite local or parameter, a signal).
        const bool bound = at->attr == AttrKind::Left || at->attr == AttrKind::Right || at->attr == AttrKind::High ||
                           at->attr == AttrKind::Low || at->attr == AttrKind::Length;
        if (bound && sp && *sp && !at->arg && resumable_ && !inline_ && word_type(db_, e.ty) &&
            !array_param(**sp) && (frame_record_field(**sp) || frame_signal(**sp)))
            return frame_read(b, e);
        if (std::optional<uint32_t> v = constant_bound(b, e)) return v;
        return array_bound(b, *at, e.ty);
    }
    if (const auto* c = e.get_if<lx::Call>()) {
        const size_t mark = f_.blocks[b].insts.size();
        const std::string reason = reason_;
        if (std::optional<uint32_t> v = call(b, *c, e.ty, pos_)) return v;
        f_.blocks[b].insts.resize(mark);
        std::optional<uint32_t> v = bytes_scalar(b, e);
        if (v) reason_ = reason;
        return v;
    }
    if (e.tag() == LxTag::Field && resumable_ && !inline_ && word_type(db_, e.ty) && frame_record_field(e))
        return frame_read(b, e);
    if (e.tag() == LxTag::Field)
        if (std::optional<uint32_t> v = record_call_field(b, e)) return v;
    if (e.tag() == LxTag::Field && word_type(db_, e.ty)) {
        const size_t mark = f_.blocks[b].insts.size();
        if (std::optional<std::pair<uint32_t, const FlatField*>> at = constant_record_field(b, e)) {
            if (at->second->kind == FlatKind::Int) {
                const uint32_t t = new_var();
                emit(b, inst::Load64{t, at->first});
                return t;
            }
        }
        f_.blocks[b].insts.resize(mark);
    }
    if (e.tag() == LxTag::Field && !records_.empty()) return flat_read(b, e);
    object_variable_refusal(e);
    return std::nullopt;
}

std::optional<uint32_t> FunctionTranslator::bound_read(uint32_t b, const Lx& e) {
    if (!word_type(db_, e.ty)) return std::nullopt;
    const size_t mark = f_.blocks[b].insts.size();
    BoundReadHost h{[&] { return new_var(); }, [&](JitInst i) { emit(b, std::move(i)); },
                    [&](int64_t v) { return constant(b, v); }, [&](const Lx& x) { return expr(b, x); }};
    std::optional<uint32_t> v = bound_place_read(*bound_, e, h);
    if (!v) f_.blocks[b].insts.resize(mark);
    return v;
}

bool FunctionTranslator::bound_store(uint32_t b, const op::VarAssign& a) {
    const Lx& target = a.target;
    if (!target.ty.valid()) return false;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    auto undo = [&] {
        f_.blocks[b].insts.resize(mark);
        f_.area_size = area;
        return false;
    };
    BoundReadHost h{[&] { return new_var(); }, [&](JitInst i) { emit(b, std::move(i)); },
                    [&](int64_t v) { return constant(b, v); }, [&](const Lx& x) { return expr(b, x); }};
    auto rt = [](OpKind k) { return RtOp{static_cast<uint8_t>(k)}; };
    auto with_indexes = [](std::array<JitOperand, 6> args, const BoundPath& p, size_t from) {
        for (size_t i = 0; i < p.indexes.size(); ++i) args[from + i] = JitOperand::var(p.indexes[i]);
        return args;
    };
    if (word_type(db_, target.ty)) {
        std::optional<std::pair<int64_t, int64_t>> range = static_range(target.ty);
        std::optional<uint32_t> v = range ? expr(b, a.value) : std::nullopt;
        if (!v) return undo();
        emit(b, inst::Check{*v, range->first, range->second, target.ty.value, true});
        std::optional<BoundPath> p = bound_place_path(*bound_, target, h, 3);
        if (!p) return undo();
        emit(b, inst::Rt{rt(OpKind::PathSetInt), std::nullopt,
                         with_indexes({JitOperand::imm(p->entry), JitOperand::imm(0), JitOperand::var(*v)}, *p, 3)});
        return true;
    }
    if (is_byte_value_type(db_, target.ty)) {
        std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, a.value); });
        std::optional<BoundPath> p = v ? bound_place_path(*bound_, target, h, 1) : std::nullopt;
        if (!p) return undo();
        // The runtime fits the bytes to the place's subtype.
        emit(b, inst::Rt{rt(OpKind::PathSet8), std::nullopt,
                         {JitOperand::imm(2 * int64_t{p->entry} + 1), JitOperand::imm(0), JitOperand::var(v->ptr),
                          JitOperand::imm(1), JitOperand::imm(v->len),
                          p->indexes.empty() ? JitOperand::imm(0) : JitOperand::var(p->indexes[0])}});
        return true;
    }
    const sema::TypeKind kind = sema::base_kind(db_, target.ty);
    if (kind != sema::TypeKind::Record && kind != sema::TypeKind::Array) return false;
    if (!a.value.ty.valid() || sema::base_type(db_, a.value.ty) != sema::base_type(db_, target.ty)) return false;
    // A composite local, whose value the frame holds (a parameter's may be a reference, which
    // the runtime would leave at after the stores before it).
    if (const auto* l = a.value.get_if<lx::Local>(); l && l->slot >= params_ && frame_object(a.value)) {
        std::optional<BoundPath> p = bound_place_path(*bound_, target, h, 3);
        if (!p) return undo();
        emit(b, inst::Rt{rt(OpKind::PathSetVal), std::nullopt,
                         with_indexes({JitOperand::imm(p->entry), JitOperand::imm(l->slot),
                                       JitOperand::imm(target.ty.value)},
                                      *p, 3)});
        return true;
    }
    // A package constant record, its image built here.
    const auto* g = a.value.get_if<lx::Global>();
    const auto* o = g ? db_.decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    if (kind != sema::TypeKind::Record || !o || o->cls != sema::ObjectClass::Constant) return false;
    std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, target.ty);
    EvalResult value = layout && layout->size <= 512 ? global_value(ctx_, g->decl, frame_) : EvalResult(Value{});
    std::vector<uint8_t> image(layout ? layout->size : 0);
    if (!layout || !value || !write_flat_record(*layout, *value, image.data(), image.size())) return false;
    std::optional<uint32_t> off = bytes_area(std::max<uint32_t>(static_cast<uint32_t>(image.size()), 8));
    std::optional<BoundPath> p = off ? bound_place_path(*bound_, target, h, 3) : std::nullopt;
    if (!p) return undo();
    const uint32_t at = new_var();
    emit(b, inst::Area{at, *off});
    for (size_t k = 0; k < image.size(); k += 8) {
        int64_t w = 0;
        std::memcpy(&w, image.data() + k, std::min<size_t>(8, image.size() - k));
        uint32_t ptr = at;
        if (k) {
            ptr = new_var();
            emit(b, inst::Bin{JitBinOp::WrapAdd, ptr, at, constant(b, static_cast<int64_t>(k))});
        }
        emit(b, inst::Store64{ptr, constant(b, w)});
    }
    bound_->paths->paths[p->entry].layout = layout;
    emit(b, inst::Rt{rt(OpKind::PathSetRec), std::nullopt,
                     with_indexes({JitOperand::imm(p->entry), JitOperand::imm(0), JitOperand::var(at)}, *p, 3)});
    return true;
}

std::optional<uint32_t> FunctionTranslator::frame_path_read(uint32_t b, const Lx& e) {
    if (!word_type(db_, e.ty)) return std::nullopt;
    // An index known only at run time, into a composite the frame holds (others read the frame).
    const Lx* n = &e;
    bool computed = false;
    while (n->tag() == LxTag::Field || n->tag() == LxTag::Index) {
        if (const auto* x = n->get_if<lx::Index>()) {
            for (const Lx& i : x->indexes) computed |= !i.get_if<lx::Const>();
            n = &*x->prefix;
        } else {
            n = &*n->get_if<lx::Field>()->prefix;
        }
    }
    const auto* l = n->get_if<lx::Local>();
    if (!computed || !l || !frame_object(*n) || word_arrays_.contains(l->slot) || records_.contains(l->slot))
        return std::nullopt;
    std::optional<TypeId> type = l->slot < params_ ? slot_type(l->slot) : std::optional<TypeId>(n->ty);
    if (!type) type = n->ty;
    if (!frame_paths_) frame_paths_ = std::make_shared<ProcessUnit>();
    const size_t mark = f_.blocks[b].insts.size();
    BoundReadHost h{[&] { return new_var(); }, [&](JitInst i) { emit(b, std::move(i)); },
                    [&](int64_t v) { return constant(b, v); }, [&](const Lx& x) { return expr(b, x); }};
    std::optional<uint32_t> v = frame_place_read(*frame_paths_, e, *type, h);
    if (!v) f_.blocks[b].insts.resize(mark);
    return v;
}

std::optional<RecordArg> FunctionTranslator::frame_record_arg(uint32_t b, const Lx& e, TypeId t) {
    if (!frame_paths_on_ || !framed_ || procedure_ || inline_ || chain_ || !e.ty.valid() ||
        sema::base_kind(db_, e.ty) != sema::TypeKind::Record)
        return std::nullopt;
    std::vector<uint32_t> fields;
    const Lx* n = &e;
    while (const auto* f = n->get_if<lx::Field>()) {
        fields.push_back(f->field);
        n = &*f->prefix;
    }
    const auto* l = n->get_if<lx::Local>();
    if (!l || !frame_object(*n) || word_arrays_.contains(l->slot) || records_.contains(l->slot)) return std::nullopt;
    std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, t);
    if (!layout || layout->size == 0 || layout->size > kFunctionAreaBytes) return std::nullopt;
    std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(layout->size));
    if (!off) return std::nullopt;
    PathEntry entry;
    entry.root_kind = PathRoot::Slot;
    entry.slot = l->slot;
    entry.root = l->decl;
    entry.object_type = n->ty;
    entry.type = e.ty;
    entry.layout = layout;
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) entry.steps.push_back({PathStep::Kind::Field, *it});
    if (!frame_paths_) frame_paths_ = std::make_shared<ProcessUnit>();
    const uint32_t p = new_var();
    emit(b, inst::Area{p, *off});
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::PathRec)}, std::nullopt,
                     {JitOperand::imm(static_cast<int64_t>(frame_paths_->paths.size())), JitOperand::imm(0),
                      JitOperand::var(p)}});
    frame_paths_->paths.push_back(std::move(entry));
    return RecordArg{p, std::move(layout)};
}

// The field, index and dereference steps of `e` from the outside in, into `p`; the
// expression they start from, or null past 16 steps or at an index of several dimensions.
const Lx* FunctionTranslator::path_steps(const Lx& e, ObjectPath& p) {
    const Lx* at = &e;
    for (int depth = 0; depth < 16; ++depth) {
        if (const auto* f = at->get_if<lx::Field>()) {
            p.steps.push_back({PathStep::Kind::Field, f->field});
            at = f->prefix.get();
        } else if (const auto* x = at->get_if<lx::Index>()) {
            if (x->indexes.size() != 1) return nullptr;
            p.steps.push_back({PathStep::Kind::Index, 0});
            p.indexes.push_back(&x->indexes[0]);
            at = x->prefix.get();
        } else if (const auto* d = at->get_if<lx::Deref>()) {
            p.steps.push_back({PathStep::Kind::Deref, 0});
            p.deref = true;
            at = d->operand.get();
        } else {
            return at;
        }
    }
    return nullptr;
}

std::optional<FunctionTranslator::ObjectPath> FunctionTranslator::object_path(const Lx& e) const {
    ObjectPath p;
    const Lx* at = path_steps(e, p);
    if (!at) return std::nullopt;
    p.root = at->get_if<lx::Name>();
    if (!p.root || p.root->row != lx::kNoRow || p.steps.empty() || p.indexes.size() > 4) return std::nullopt;
    std::reverse(p.steps.begin(), p.steps.end());
    std::reverse(p.indexes.begin(), p.indexes.end());
    return p;
}

std::optional<uint32_t> FunctionTranslator::object_path_read(uint32_t b, const Lx& e) {
    // A read that fails gives the call up: only where nothing this call did can be seen yet.
    if (!(quiet_ || clean_before(op_)) || !word_type(db_, e.ty)) return std::nullopt;
    std::optional<ObjectPath> p = object_path(e);
    // A lone `.all` of an integer access is the designated-object field's.
    if (!p || !p->deref || p->steps.size() < 2) return std::nullopt;
    return object_path_word(b, *p, e.ty);
}

std::optional<uint32_t> FunctionTranslator::object_path_word(uint32_t b, const ObjectPath& p, TypeId ty) {
    const lx::Name* n = p.root;
    const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
    const DeclScope& object = *frame_.decl_scope;
    const Value* root = object.values.find(n->decl);
    if (!o || o->cls != sema::ObjectClass::Variable || !root || assigned_fields_.contains(n->decl.value))
        return std::nullopt;
    std::array<JitOperand, 6> args{};
    const size_t mark = f_.blocks[b].insts.size();
    for (size_t k = 0; k < p.indexes.size(); ++k) {
        std::optional<uint32_t> v = expr(b, *p.indexes[k]);
        if (!v) {
            f_.blocks[b].insts.resize(mark);
            return std::nullopt;
        }
        args[2 + k] = JitOperand::var(*v);
    }
    PathEntry& path = units_.object_paths.emplace_back();
    path.steps = p.steps;
    path.type = ty;
    const int64_t offset =
        reinterpret_cast<const char*>(root) - reinterpret_cast<const char*>(object.values.value_base());
    args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&path)));
    args[1] = JitOperand::var(address(b, *object_, constant(b, offset)));
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ObjectPathInt)}, t, args});
    touched_.insert(n->decl.value);
    return t;
}

std::optional<uint32_t> FunctionTranslator::null_test(uint32_t b, const lx::Binary& x) {
    if (!object_ || inline_ || (x.op != PredefOp::Eq && x.op != PredefOp::Ne)) return std::nullopt;
    auto null_const = [](const Lx& e) {
        const auto* c = e.get_if<lx::Const>();
        return c && c->value.is_access() && !c->value.access_key();
    };
    const Lx* place = null_const(*x.b) ? x.a.get() : null_const(*x.a) ? x.b.get() : nullptr;
    if (!place || sema::base_kind(db_, place->ty) != sema::TypeKind::Access) return std::nullopt;
    // A read through access values that fails gives the call up.
    std::optional<ObjectPath> p;
    if (const auto* n = place->get_if<lx::Name>(); n && n->row == lx::kNoRow) {
        p.emplace();
        p->root = n;
    } else {
        p = object_path(*place);
        if (p && p->deref && !(quiet_ || clean_before(op_))) p.reset();
    }
    std::optional<uint32_t> w = p ? object_path_word(b, *p, place->ty) : std::nullopt;
    if (!w) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Bin{x.op == PredefOp::Eq ? JitBinOp::Eq : JitBinOp::Ne, t, *w, constant(b, kNullLine)});
    return t;
}

void FunctionTranslator::find_ptr_locals() {
    if (resumable_ || chain_ || inline_ || bound_ || framed_ || !code_.slots) return;
    for (const CodeOp& op : code_.ops) {
        const auto* e = op.get_if<op::Elab>();
        const auto* o = e ? db_.decls[e->decl].get_if<sema::ObjectData>() : nullptr;
        if (!o || o->cls != sema::ObjectClass::Variable || !e->plain || e->shape ||
            sema::base_kind(db_, o->type) != sema::TypeKind::Access || line_type(o->type))
            continue;
        const auto* init = e->init ? e->init->get_if<lx::Const>() : nullptr;
        if (e->init && !(init && init->value.is_access() && !init->value.access_key())) continue;
        std::optional<uint32_t> slot = code_.slots->find(e->decl);
        if (!slot || *slot < params_ || ptr_locals_.contains(*slot)) continue;
        ptr_locals_[*slot] = new_var();
    }
    if (ptr_locals_.empty()) return;
    for (const CodeOp& op : code_.ops) {
        const auto* a = op.get_if<op::VarAssign>();
        if (!a) continue;
        if (a->value.tag() == LxTag::Allocator) ptr_writes_ = true;
        const Lx* t = &a->target;
        bool through = false;
        while (true) {
            if (const auto* x = t->get_if<lx::Index>()) t = x->prefix.get();
            else if (const auto* y = t->get_if<lx::Slice>()) t = y->prefix.get();
            else if (const auto* f = t->get_if<lx::Field>()) t = f->prefix.get();
            else if (const auto* d = t->get_if<lx::Deref>()) t = d->operand.get(), through = true;
            else break;
        }
        if (through && ptr_local(*t)) ptr_writes_ = true;
    }
    for (const CodeOp& op : code_.ops)
        if (const auto* c = op.get_if<op::Call>(); c && c->args.size() == 1 && !c->object &&
                                                    db_.text(db_.decls[c->proc].name) == "deallocate")
            ptr_writes_ = true;
}

std::optional<FunctionTranslator::ObjectPath> FunctionTranslator::key_path(const Lx& e) const {
    ObjectPath p;
    const Lx* at = path_steps(e, p);
    if (!at) return std::nullopt;
    const auto* l = at->get_if<lx::Local>();
    if (!l || !ptr_locals_.contains(l->slot) || p.steps.empty() || p.steps.back().kind != PathStep::Kind::Deref ||
        p.indexes.size() > 4)
        return std::nullopt;
    p.local = l;
    std::reverse(p.steps.begin(), p.steps.end());
    std::reverse(p.indexes.begin(), p.indexes.end());
    return p;
}

std::optional<uint32_t> FunctionTranslator::key_path_word(uint32_t b, const ObjectPath& p, TypeId ty) {
    std::array<JitOperand, 6> args{};
    const size_t mark = f_.blocks[b].insts.size();
    for (size_t k = 0; k < p.indexes.size(); ++k) {
        std::optional<uint32_t> v = expr(b, *p.indexes[k]);
        if (!v) {
            f_.blocks[b].insts.resize(mark);
            return std::nullopt;
        }
        args[2 + k] = JitOperand::var(*v);
    }
    PathEntry& path = units_.object_paths.emplace_back();
    path.steps = p.steps;
    path.type = ty;
    args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&path)));
    args[1] = JitOperand::var(ptr_locals_.at(p.local->slot));
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::KeyPathInt)}, t, args});
    return t;
}

std::optional<uint32_t> FunctionTranslator::ptr_word(uint32_t b, const Lx& e) {
    if (sema::base_kind(db_, e.ty) != sema::TypeKind::Access || line_type(e.ty)) return std::nullopt;
    if (const auto* c = e.get_if<lx::Const>())
        return c->value.is_access() && !c->value.access_key() ? std::optional(constant(b, kNullLine)) : std::nullopt;
    if (const auto* l = e.get_if<lx::Local>()) {
        auto it = ptr_locals_.find(l->slot);
        if (it == ptr_locals_.end()) return std::nullopt;
        const uint32_t t = new_var();
        emit(b, inst::Copy{t, it->second});
        return t;
    }
    // A read that fails gives the call up.
    const bool clean = quiet_ || clean_before(op_);
    if (std::optional<ObjectPath> p = key_path(e)) return clean ? key_path_word(b, *p, e.ty) : std::nullopt;
    if (!object_ || inline_) return std::nullopt;
    std::optional<ObjectPath> p;
    if (const auto* n = e.get_if<lx::Name>(); n && n->row == lx::kNoRow) {
        p.emplace();
        p->root = n;
    } else {
        p = object_path(e);
        if (p && p->deref && !clean) p.reset();
    }
    return p ? object_path_word(b, *p, e.ty) : std::nullopt;
}

std::optional<uint32_t> FunctionTranslator::ptr_compare(uint32_t b, const lx::Binary& x) {
    if (x.op != PredefOp::Eq && x.op != PredefOp::Ne) return std::nullopt;
    auto mine = [&](const Lx& e) { return ptr_local(e) || key_path(e).has_value(); };
    if (!mine(*x.a) && !mine(*x.b)) return std::nullopt;
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<uint32_t> l = ptr_word(b, *x.a);
    std::optional<uint32_t> r = l ? ptr_word(b, *x.b) : std::nullopt;
    if (!r) {
        f_.blocks[b].insts.resize(mark);
        return std::nullopt;
    }
    // Any negative word is null.
    const uint32_t ln = new_var(), rn = new_var(), nulls = new_var(), same = new_var(), t = new_var();
    const uint32_t zero = constant(b, 0);
    emit(b, inst::Bin{JitBinOp::Lt, ln, *l, zero});
    emit(b, inst::Bin{JitBinOp::Lt, rn, *r, zero});
    emit(b, inst::Bin{JitBinOp::And, nulls, ln, rn});
    emit(b, inst::Bin{JitBinOp::Eq, same, *l, *r});
    emit(b, inst::Bin{JitBinOp::Or, t, same, nulls});
    if (x.op == PredefOp::Eq) return t;
    const uint32_t n = new_var();
    emit(b, inst::Bin{JitBinOp::Xor, n, t, constant(b, 1)});
    return n;
}

std::optional<uint32_t> FunctionTranslator::heap_new(uint32_t b, const Lx& e) {
    const auto* al = e.get_if<lx::Allocator>();
    if (!al || al->init || !undo_mark_) return std::nullopt;
    const TypeRow& row = ctx_.interp.run_types[e.ty];
    std::optional<TypeId> d = al->subtype ? al->subtype : row.kind == RunKind::Access && row.designated.valid()
                                                              ? std::optional<TypeId>(row.designated)
                                                              : std::nullopt;
    if (!d) return std::nullopt;
    EvalResult v = default_value(ctx_, *d, frame_);
    // Only values a copy makes alike: scalars, and records and arrays of them and of null accesses.
    auto plain = [&](auto&& self, const Value& x, int depth) -> bool {
        if (depth > 8) return false;
        if (x.is_int() || x.is_real()) return true;
        if (x.is_access()) return !x.access_key();
        if (x.is_record()) {
            for (const Value& f : x.fields())
                if (!self(self, f, depth + 1)) return false;
            return true;
        }
        if (x.is_array()) {
            const Array& a = x.array();
            if (a.elems.is_bytes() || a.elems.is_words()) return true;
            for (const Value& f : a.elems.vals)
                if (!self(self, f, depth + 1)) return false;
            return true;
        }
        return false;
    };
    if (!v || !plain(plain, *v, 0)) return std::nullopt;
    const Value& kept = units_.heap_values.emplace_back(std::move(*v));
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::HeapNew)}, t,
                     {JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&kept)))}});
    return t;
}

std::optional<OpenBytes> FunctionTranslator::bytes_run_local(const Lx& e) {
    if (!e.get_if<lx::Local>() && !e.get_if<lx::Name>()) return std::nullopt;
    const std::optional<uint32_t> slot = array_slot(e);
    auto it = slot ? arrays_.find(*slot) : arrays_.end();
    if (it == arrays_.end() || !it->second.runtime) return std::nullopt;
    OpenBytes o;
    o.mark = new_var();
    o.ptr = new_var();
    o.len = new_var();
    emit(bytes_block_, inst::Mark{o.mark});
    emit(bytes_block_, inst::Copy{o.ptr, it->second.ptr});
    emit(bytes_block_, inst::Copy{o.len, it->second.len});
    return o;
}

std::optional<OpenBytes> FunctionTranslator::bytes_run_value(const Lx& e) {
    if (std::optional<OpenBytes> o = bytes_run_local(e)) return o;
    if (ptr_locals_.empty() || inline_ || !is_byte_value_type(db_, e.ty) || !(quiet_ || clean_before(op_)))
        return std::nullopt;
    std::optional<ObjectPath> p = key_path(e);
    if (!p) return std::nullopt;
    const uint32_t b = bytes_block_;
    const size_t mark = f_.blocks[b].insts.size();
    std::array<JitOperand, 6> args{};
    for (size_t k = 0; k < p->indexes.size(); ++k) {
        std::optional<uint32_t> v = expr(b, *p->indexes[k]);
        if (!v) {
            f_.blocks[b].insts.resize(mark);
            return std::nullopt;
        }
        args[2 + k] = JitOperand::var(*v);
    }
    PathEntry& path = units_.object_paths.emplace_back();
    path.steps = p->steps;
    path.type = e.ty;
    args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&path)));
    args[1] = JitOperand::var(ptr_locals_.at(p->local->slot));
    if (!arena_mark_) arena_mark_ = new_var();
    OpenBytes o;
    o.mark = new_var();
    o.len = new_var();
    o.ptr = new_var();
    emit(b, inst::Mark{o.mark});
    // A null access on the way or no byte array there gives up.
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::KeyPathFetch)}, o.len, args});
    emit(b, inst::Alloc{o.ptr, o.len});
    std::array<JitOperand, 6> copy{};
    copy[0] = JitOperand::var(o.ptr);
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ImageCopy)}, new_var(), copy});
    return o;
}

bool FunctionTranslator::ptr_free(uint32_t b, const op::Call& c) {
    const auto* sub = db_.decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub || c.object || c.args.size() != 1 || !undo_mark_ || sub->body.kind != sema::SubprogramImplKind::Predefined ||
        db_.text(db_.decls[c.proc].name) != "deallocate")
        return false;
    const auto* arg = std::get_if<lx::ActualArg>(&c.args[0].kind);
    const auto* l = arg && arg->actual ? arg->actual->get_if<lx::Local>() : nullptr;
    auto it = l ? ptr_locals_.find(l->slot) : ptr_locals_.end();
    if (it == ptr_locals_.end()) return false;
    std::array<JitOperand, 6> args{};
    args[0] = JitOperand::var(it->second);
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::HeapFree)}, new_var(), args});
    emit(b, inst::Const{it->second, kNullLine});
    return true;
}

std::optional<uint32_t> FunctionTranslator::ptr_assign(uint32_t b, const op::VarAssign& a) {
    const bool access = sema::base_kind(db_, a.target.ty) == sema::TypeKind::Access;
    if (access && line_type(a.target.ty)) return std::nullopt;
    std::optional<std::pair<int64_t, int64_t>> range;
    if (!access && (!word_type(db_, a.target.ty) || !(range = static_range(a.target.ty)) || !key_path(a.target)))
        return std::nullopt;
    if (const auto* l = a.target.get_if<lx::Local>()) {
        auto it = ptr_locals_.find(l->slot);
        std::optional<uint32_t> v = it == ptr_locals_.end() ? std::nullopt
                                    : a.value.tag() == LxTag::Allocator ? heap_new(b, a.value)
                                                                        : ptr_word(b, a.value);
        if (!v) return std::nullopt;
        emit(b, inst::Copy{it->second, *v});
        return b;
    }
    if (!undo_mark_) return std::nullopt;
    std::optional<ObjectPath> p = key_path(a.target);
    const bool keyed = p.has_value();
    if (!p) p = object_path(a.target);
    if (!p || !p->deref || p->steps.back().kind == PathStep::Kind::Deref || p->indexes.size() > 3 ||
        (!keyed && !heap_assigned_.contains(p->root->decl.value)))
        return std::nullopt;
    // The value first, then the place, as the interpreter evaluates them.
    std::optional<uint32_t> v = !access ? expr(b, a.value)
                                : a.value.tag() == LxTag::Allocator ? heap_new(b, a.value)
                                                                    : ptr_word(b, a.value);
    if (!v) return std::nullopt;
    std::array<JitOperand, 6> args{};
    for (size_t k = 0; k < p->indexes.size(); ++k) {
        const std::optional<uint32_t> i = expr(b, *p->indexes[k]);
        if (!i) return std::nullopt;
        args[3 + k] = JitOperand::var(*i);
    }
    if (range) {
        // A value outside the subtype gives the call up: the interpreter reports it.
        const uint32_t ge = new_var(), le = new_var(), in = new_var();
        emit(b, inst::Bin{JitBinOp::Ge, ge, *v, constant(b, range->first)});
        emit(b, inst::Bin{JitBinOp::Le, le, *v, constant(b, range->second)});
        emit(b, inst::Bin{JitBinOp::And, in, ge, le});
        const uint32_t store = new_block(), out = new_block();
        f_.blocks[out].term = term::GiveUp{};
        f_.blocks[b].term = term::Branch{in, store, out};
        b = store;
    }
    PathEntry& path = units_.object_paths.emplace_back();
    path.steps = p->steps;
    path.type = a.target.ty;
    args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&path)));
    args[2] = JitOperand::var(*v);
    if (keyed) {
        args[1] = JitOperand::var(ptr_locals_.at(p->local->slot));
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::KeyPathSet)}, new_var(), args});
    } else {
        const lx::Name* n = p->root;
        const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
        const DeclScope& object = *frame_.decl_scope;
        const Value* root = object.values.find(n->decl);
        if (!o || o->cls != sema::ObjectClass::Variable || !root) return std::nullopt;
        const int64_t offset =
            reinterpret_cast<const char*>(root) - reinterpret_cast<const char*>(object.values.value_base());
        args[1] = JitOperand::var(address(b, *object_, constant(b, offset)));
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ObjectPathSetWord)}, new_var(), args});
        touched_.insert(n->decl.value);
    }
    commits_ = true;
    return b;
}

std::optional<uint32_t> FunctionTranslator::line_expr(uint32_t b, const Lx& e) {
    auto rt = [&](OpKind op, std::initializer_list<JitOperand> words) {
        std::array<JitOperand, 6> args{};
        std::copy(words.begin(), words.end(), args.begin());
        const uint32_t t = new_var();
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(op)}, t, args});
        return t;
    };
    if (const auto* at = e.get_if<lx::Attr>()) {
        const auto* p = std::get_if<platform::Box<Lx>>(&at->prefix);
        const bool length = p && *p && !at->arg && at->attr == AttrKind::Length;
        if (const LineCopy* c = length ? line_copy(**p) : nullptr) {
            const uint32_t t = new_var();
            emit(b, inst::Copy{t, c->len});
            return t;
        }
        std::optional<uint32_t> slot = length ? line_slot(**p) : std::nullopt;
        if (!slot) return std::nullopt;
        // A null LINE leaves to the interpreter, which reports it.
        return rt(OpKind::LineLen, {JitOperand::var(line_var(*slot))});
    }
    if (const auto* x = e.get_if<lx::Index>()) {
        if (const LineCopy* c = x->indexes.size() == 1 ? line_copy(*x->prefix) : nullptr) {
            std::optional<uint32_t> i = expr(b, x->indexes[0]);
            if (!i) return std::nullopt;
            const uint32_t pos = new_var(), below = new_var(), above = new_var(), bad = new_var(), v = new_var();
            emit(b, inst::Bin{JitBinOp::WrapSub, pos, *i, c->left});
            emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
            emit(b, inst::Bin{JitBinOp::Ge, above, pos, c->len});
            emit(b, inst::Bin{JitBinOp::Or, bad, below, above});
            emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
            emit(b, inst::Load8{v, c->ptr, pos});
            return v;
        }
        std::optional<uint32_t> slot = x->indexes.size() == 1 ? line_slot(*x->prefix) : std::nullopt;
        std::optional<uint32_t> i = slot ? expr(b, x->indexes[0]) : std::nullopt;
        if (!i) return std::nullopt;
        return rt(OpKind::LineByte, {JitOperand::var(line_var(*slot)), JitOperand::var(*i)});
    }
    // `character(s(i))` of an element of a line copy: a conversion to the element's own type.
    if (const auto* cv = e.get_if<lx::Convert>()) {
        const Lx* operand = &*cv->operand;
        if (const auto* p = operand->get_if<lx::ProgNode>(); p && p->replaced) operand = &*p->replaced;
        const auto* x = operand->get_if<lx::Index>();
        if (!x || !line_copy(*x->prefix) || !e.ty.valid() || !operand->ty.valid() ||
            sema::base_type(db_, e.ty) != sema::base_type(db_, operand->ty))
            return std::nullopt;
        std::optional<std::pair<int64_t, int64_t>> range = static_range(e.ty);
        std::optional<uint32_t> v = range ? line_expr(b, *operand) : std::nullopt;
        if (v) emit(b, inst::Check{*v, range->first, range->second, e.ty.value, true});
        return v;
    }
    if (const auto* x = e.get_if<lx::Binary>()) {
        if (x->op != PredefOp::Eq && x->op != PredefOp::Ne) return std::nullopt;
        auto null = [](const Lx& y) {
            const auto* c = y.get_if<lx::Const>();
            return c && c->value.is_access() && !c->value.access_key();
        };
        const Lx* other = null(*x->b) ? &*x->a : null(*x->a) ? &*x->b : nullptr;
        const auto* l = other ? other->get_if<lx::Local>() : nullptr;
        if (!l || !lines_.contains(l->slot)) return std::nullopt;
        const uint32_t t = new_var();
        emit(b, inst::Bin{x->op == PredefOp::Eq ? JitBinOp::Lt : JitBinOp::Ge, t, line_var(l->slot), constant(b, 0)});
        return t;
    }
    return std::nullopt;
}

bool FunctionTranslator::line_copy_local(uint32_t b, const op::Elab& e) {
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) ||
        !is_byte_value_type(db_, o->type) || resumable_ || inline_ || framed_ || !code_.slots || !e.init ||
        e.init->tag() != LxTag::Deref)
        return false;
    std::optional<uint32_t> line = line_slot(*e.init);
    std::optional<uint32_t> slot = line ? code_.slots->find(e.decl) : std::nullopt;
    if (!slot || *slot < params_ || arrays_.contains(*slot)) return false;
    auto info = cached_scalar_range(ctx_, o->type, frame_);
    if (!info || info->elem_check != 0) return false;
    // An ascending index constraint computed here, within a static index subtype.
    const RunTypes& types = ctx_.interp.run_types;
    const TypeRow& row = types[o->type];
    const RunConstraint* rc = types.constraint_of(row);
    const sema::RangeId r = rc && rc->kind == RunConstraintKind::Index && rc->index_count == 1
                                ? types.index_range(*rc, 0)
                                : sema::RangeId::none();
    if (!r.valid()) return false;
    const LRange range = lower_range(LowerCtx{db_, code_.slots.get(), nullptr}, r);
    const auto* ex = std::get_if<lx::Explicit>(&range.kind);
    std::optional<std::pair<int64_t, int64_t>> in = static_range(row.index);
    if (!ex || ex->dir != Dir::To || !in) return false;
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<uint32_t> left = expr(b, ex->left);
    std::optional<uint32_t> right = left ? expr(b, ex->right) : std::nullopt;
    if (!right) {
        f_.blocks[b].insts.resize(mark);
        return false;
    }
    // A null LINE gives up: the interpreter reports it.
    const auto [ptr, len] = fetch_line(b, line_var(*line));
    if (!arena_mark_) arena_mark_ = new_var();
    // The constraint's length must be the value's, its bounds inside the index subtype.
    const uint32_t span = new_var(), count = new_var(), empty = new_var(), n = new_var(), zero = constant(b, 0);
    emit(b, inst::Bin{JitBinOp::WrapSub, span, *right, *left});
    emit(b, inst::Bin{JitBinOp::WrapAdd, count, span, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::Lt, empty, count, zero});
    emit(b, inst::Select{n, empty, zero, count});
    const uint32_t bad = new_var(), full = new_var(), lo = new_var(), hi = new_var(), out = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, bad, n, len});
    emit(b, inst::Bin{JitBinOp::Gt, full, n, zero});
    emit(b, inst::Bin{JitBinOp::Lt, lo, *left, constant(b, in->first)});
    emit(b, inst::Bin{JitBinOp::Gt, hi, *right, constant(b, in->second)});
    emit(b, inst::Bin{JitBinOp::Or, out, lo, hi});
    emit(b, inst::Bin{JitBinOp::And, out, out, full});
    emit(b, inst::Bin{JitBinOp::Or, bad, bad, out});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    line_copies_[*slot] = LineCopy{ptr, len, *left};
    return true;
}

std::pair<uint32_t, uint32_t> FunctionTranslator::fetch_line(uint32_t b, uint32_t line) {
    std::array<JitOperand, 6> args{};
    args[0] = JitOperand::var(line);
    const uint32_t len = new_var(), ptr = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::LineFetch)}, len, args});
    emit(b, inst::Alloc{ptr, len});
    args[0] = JitOperand::var(ptr);
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ImageCopy)}, new_var(), args});
    return {ptr, len};
}

std::optional<std::pair<uint32_t, uint32_t>> FunctionTranslator::line_contents(uint32_t b, const Lx& e) {
    std::optional<uint32_t> slot = e.get_if<lx::Deref>() ? line_slot(e) : std::nullopt;
    if (!slot) return std::nullopt;
    const std::pair<uint32_t, uint32_t> bytes = fetch_line(b, line_var(*slot));
    if (!arena_mark_) arena_mark_ = new_var();
    return bytes;
}

void FunctionTranslator::find_line_locals() {
    if (!procedure_ || resumable_ || chain_ || inline_ || bound_ || framed_ || !code_.slots) return;
    for (const CodeOp& op : code_.ops) {
        const auto* e = op.get_if<op::Elab>();
        const auto* o = e ? db_.decls[e->decl].get_if<sema::ObjectData>() : nullptr;
        if (!o || o->cls != sema::ObjectClass::Variable || !line_type(o->type)) continue;
        const auto* init = e->init ? e->init->get_if<lx::Const>() : nullptr;
        if (e->init && !(init && init->value.is_access() && !init->value.access_key())) continue;
        std::optional<uint32_t> slot = code_.slots->find(e->decl);
        if (!slot || *slot < params_ || line_locals_.contains(*slot)) continue;
        line_locals_[*slot] = new_var();
        lines_.insert(*slot);
    }
}

std::optional<std::pair<uint32_t, uint32_t>> FunctionTranslator::line_copy_bytes(uint32_t b, const Lx& e) {
    if (const LineCopy* c = line_copy(e)) return std::pair{c->ptr, c->len};
    if (std::optional<std::pair<uint32_t, uint32_t>> v = line_contents(b, e)) return v;
    // A whole byte-array parameter by its own length: the translation does not rely on it.
    if (const auto* l = e.get_if<lx::Local>(); l && l->slot < params_)
        if (auto it = arrays_.find(l->slot); it != arrays_.end() && !it->second.local) {
            const uint32_t ptr = new_var(), len = new_var();
            emit(b, inst::Copy{ptr, it->second.ptr});
            emit(b, inst::Copy{len, it->second.len});
            return std::pair{ptr, len};
        }
    const auto* sl = e.get_if<lx::Slice>();
    const LineCopy* c = sl ? line_copy(*sl->prefix) : nullptr;
    const auto* ex = c ? std::get_if<lx::Explicit>(&sl->range->kind) : nullptr;
    if (!ex || ex->dir != Dir::To) return std::nullopt;
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<uint32_t> from = expr(b, ex->left);
    std::optional<uint32_t> to = from ? expr(b, ex->right) : std::nullopt;
    if (!to) {
        f_.blocks[b].insts.resize(mark);
        return std::nullopt;
    }
    // A null slice reads nothing; another must lie inside the copy.
    const uint32_t zero = constant(b, 0), span = new_var(), count = new_var(), empty = new_var(), n = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, span, *to, *from});
    emit(b, inst::Bin{JitBinOp::WrapAdd, count, span, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::Lt, empty, count, constant(b, 1)});
    emit(b, inst::Select{n, empty, zero, count});
    const uint32_t first = new_var(), last = new_var(), below = new_var(), above = new_var(), bad = new_var(),
                   full = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, first, *from, c->left});
    emit(b, inst::Bin{JitBinOp::WrapSub, last, *to, c->left});
    emit(b, inst::Bin{JitBinOp::Lt, below, first, zero});
    emit(b, inst::Bin{JitBinOp::Ge, above, last, c->len});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, above});
    emit(b, inst::Bin{JitBinOp::Gt, full, n, zero});
    emit(b, inst::Bin{JitBinOp::And, bad, bad, full});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
    const uint32_t start = new_var(), at = new_var();
    emit(b, inst::Select{start, empty, zero, first});
    emit(b, inst::Bin{JitBinOp::WrapAdd, at, c->ptr, start});
    return std::pair{at, n};
}

std::optional<uint32_t> FunctionTranslator::line_arg_call(uint32_t b, const op::Call& c) {
    if (!procedure_ || resumable_ || framed_ || chain_ || inline_ || bound_ || c.object) return std::nullopt;
    const auto* sub = db_.decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || sub->return_type || sub->purity != sema::Purity::Procedure ||
        sub->body.kind != sema::SubprogramImplKind::Body || !sub->body.body || sub->params.size() != c.args.size() ||
        sub->params.size() >= 32 || may_wait(ctx_, c.proc))
        return std::nullopt;
    // Declared in a package: it reads no variable of this code.
    const sema::RegionId region = db_.decls[c.proc].region;
    if (!region.valid() || (db_.regions[region].kind != sema::RegionKind::Package &&
                            db_.regions[region].kind != sema::RegionKind::PackageBody))
        return std::nullopt;
    const size_t n = sub->params.size();
    struct LineFormal {
        uint8_t mode = 0;
        bool line = false;
        std::pair<int64_t, int64_t> range;
        std::optional<uint32_t> slot;  // an inout actual's
        const Lx* actual = nullptr;
    };
    std::vector<LineFormal> formals(n);
    bool any_line = false;
    for (size_t i = 0; i < n; ++i) {
        LineFormal& f = formals[i];
        const auto* o = db_.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant)) return std::nullopt;
        f.mode = o->mode == sema::Mode::In ? 0 : o->mode == sema::Mode::Inout ? 2 : 1;
        if (const auto* v = std::get_if<lx::ValueArg>(&c.args[i].kind)) f.actual = &v->value;
        else if (const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind); y && y->actual) f.actual = y->actual.get();
        if (!f.actual) return std::nullopt;
        if (line_type(o->type)) {
            const auto* l = f.actual->get_if<lx::Local>();
            if (o->cls != sema::ObjectClass::Variable || f.mode == 1 || !l || !lines_.contains(l->slot) ||
                (f.mode == 2 && !writable_param(l->slot) && !line_locals_.contains(l->slot)))
                return std::nullopt;
            f.line = any_line = true;
            f.range = {INT64_MIN, INT64_MAX};
            if (f.mode == 2) f.slot = l->slot;
            continue;
        }
        // Other parameters: scalar constants of mode in.
        std::optional<std::pair<int64_t, int64_t>> r = f.mode == 0 ? static_range(o->type) : std::nullopt;
        if (!r || o->cls != sema::ObjectClass::Constant) return std::nullopt;
        f.range = *r;
    }
    if (!any_line) return std::nullopt;
    // A LINE named by two actuals would be seen changing through the other.
    auto root = [](const Lx* e) -> std::optional<uint32_t> {
        for (;;) {
            if (const auto* l = e->get_if<lx::Local>()) return l->slot;
            if (const auto* d = e->get_if<lx::Deref>()) e = &*d->operand;
            else if (const auto* x = e->get_if<lx::Index>()) e = &*x->prefix;
            else if (const auto* sl = e->get_if<lx::Slice>()) e = &*sl->prefix;
            else if (const auto* fl = e->get_if<lx::Field>()) e = &*fl->prefix;
            else return std::nullopt;
        }
    };
    for (size_t i = 0; i < n; ++i) {
        if (!formals[i].line) continue;
        const uint32_t slot = formals[i].actual->get_if<lx::Local>()->slot;
        for (size_t j = 0; j < n; ++j)
            if (j != i && root(formals[j].actual) == slot) return std::nullopt;
    }
    std::expected<Rc<Code>, std::string> code = subprogram_code(ctx_.interp, c.proc);
    if (!code) return std::nullopt;
    FunctionUnitState& u = function_unit(units_, code->get(), frame_.decl_scope.get());
    if (units_.units_compiling.contains(u.unit)) return std::nullopt;
    if (u.state == FunctionUnitState::State::Counting) {
        Frame callee = new_call_frame(*code, frame_.decl_scope, ctx_.interp, c.proc, sub->body.body->region, frame_);
        for (size_t i = 0; i < n; ++i)
            scope_set_slot(*callee.scope, static_cast<uint32_t>(i),
                           formals[i].line ? Value::access(std::nullopt) : Value::of_int(formals[i].range.first));
        compile_function(ctx_, callee, units_, u);
    }
    const std::string callee_name(db_.text(db_.decls[c.proc].name));
    // Its code takes the LINEs by their words, everything else as words.
    bool taken = u.entry && u.entry->kinds.size() == n;
    for (size_t i = 0; i < n && taken; ++i) taken = u.entry->kinds[i] == (formals[i].line ? kLineEntry : 0);
    if (u.state == FunctionUnitState::State::Never || !u.slot || u.resumable || u.framed || u.object || !taken) {
        refuse(fmt::format("a call of {}: it is not compiled", callee_name));
        return std::nullopt;
    }
    // Made, its effects stay: nothing after it may give up.
    if (!u.quiet && (!last_operation(op_) || (object_ && !element_vars_.empty()))) {
        refuse(fmt::format("a call of {}: it shows something, and this code goes on after it", callee_name));
        return std::nullopt;
    }
    if (!u.quiet) writes_lines_ = true;
    std::vector<uint32_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        if (formals[i].line) {
            words[i] = line_var(formals[i].actual->get_if<lx::Local>()->slot);
            continue;
        }
        std::optional<uint32_t> v = expr(b, *formals[i].actual);
        if (!v) return std::nullopt;
        words[i] = *v;
    }
    const auto site = static_cast<uint32_t>(units_.proc_sites.size());
    ProcCallSite& s = units_.proc_sites.emplace_back();
    s.name = callee_name;
    s.slot = u.slot;
    s.proc = c.proc;
    s.region = sub->body.body->region;
    s.unit = &u;
    for (const LineFormal& f : formals) {
        s.modes.push_back(f.mode);
        s.ranges.push_back(f.range);
        s.kinds.push_back(0);
        if (f.mode != 0) s.out_actuals.push_back({f.actual->ty, f.range});
    }
    for (size_t i = 0; i < n; ++i)
        emit(b, inst::Arg{static_cast<uint8_t>(i), static_cast<uint8_t>(kArgWord), JitOperand::var(words[i])});
    const uint32_t r = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::CallProc)}, r,
                     {JitOperand::imm(site), JitOperand::var(depth_), JitOperand::imm(static_cast<int64_t>(2 * n))}});
    // The general tier: the interpreter makes this code's call again.
    const uint32_t general = new_block(), fast = new_block();
    f_.blocks[general].term = term::GiveUp{};
    f_.blocks[b].term = term::Branch{r, general, fast};
    uint32_t out = 0;
    for (const LineFormal& f : formals) {
        if (f.mode == 0) continue;
        const uint32_t w = new_var();
        emit(fast, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::TakeOut)}, w,
                            {JitOperand::imm(0), JitOperand::imm(static_cast<int64_t>(out++))}});
        emit(fast, inst::Copy{line_var(*f.slot), w});
    }
    return fast;
}

bool FunctionTranslator::write_line_call(uint32_t b, const op::Call& c) {
    if (!procedure_ || resumable_ || framed_ || chain_ || inline_ || bound_ || !last_operation(op_)) return false;
    // A method's stores of array elements at its return may give up, after the write.
    if (object_ && !element_vars_.empty()) return false;
    const auto* sub = db_.decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub || c.object || c.args.size() != 2 || sub->params.size() != 2 ||
        sub->body.kind == sema::SubprogramImplKind::Body)
        return false;
    const std::string_view name = db_.text(db_.decls[c.proc].name);
    if (name != "writeline" && name != "tee") return false;
    const sema::FileId file = sema::decl_file(db_, c.proc);
    if (sub->body.kind != sema::SubprogramImplKind::Predefined &&
        std::find(db_.native_package_files.begin(), db_.native_package_files.end(), file) ==
            db_.native_package_files.end())
        return false;
    const auto* f = std::get_if<lx::ActualArg>(&c.args[0].kind);
    const auto* line = std::get_if<lx::ActualArg>(&c.args[1].kind);
    // A package's file, named from outside the package or inside it.
    std::optional<DeclId> decl;
    if (const auto* g = f && f->actual ? f->actual->get_if<lx::Global>() : nullptr) decl = g->decl;
    if (const auto* n = f && f->actual ? f->actual->get_if<lx::Name>() : nullptr) {
        const sema::RegionId region = db_.decls[n->decl].region;
        if (region.valid() && (db_.regions[region].kind == sema::RegionKind::Package ||
                               db_.regions[region].kind == sema::RegionKind::PackageBody))
            decl = n->decl;
    }
    const auto* l = line && line->actual ? line->actual->get_if<lx::Local>() : nullptr;
    if (!decl || !l || !lines_.contains(l->slot) || (!writable_param(l->slot) && !line_locals_.contains(l->slot)))
        return false;
    const auto* o = db_.decls[*decl].get_if<sema::ObjectData>();
    if (!o || o->cls != sema::ObjectClass::File) return false;
    const uint32_t key = line_var(l->slot), after = new_var();
    std::array<JitOperand, 6> args{};
    args[0] = JitOperand::imm(static_cast<int64_t>(decl->value));
    args[1] = JitOperand::var(key);
    args[2] = JitOperand::imm(name == "tee" ? 1 : 0);
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::WriteLineDecl)}, after, args});
    writes_lines_ = true;
    emit(b, inst::Copy{key, after});
    return true;
}

bool FunctionTranslator::line_call(uint32_t b, const op::Call& c) {
    const auto* sub = db_.decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub || c.object || c.args.empty()) return false;
    const auto* line = std::get_if<lx::ActualArg>(&c.args[0].kind);
    const auto* l = line && line->actual ? line->actual->get_if<lx::Local>() : nullptr;
    if (!l || !lines_.contains(l->slot) || (!writable_param(l->slot) && !line_locals_.contains(l->slot)))
        return false;
    const std::string_view name = db_.text(db_.decls[c.proc].name);
    const uint32_t key = line_var(l->slot);
    if (sub->body.kind == sema::SubprogramImplKind::Predefined && name == "deallocate" && c.args.size() == 1) {
        std::array<JitOperand, 6> args{};
        args[0] = JitOperand::var(key);
        const uint32_t after = new_var();
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::LineDrop)}, after, args});
        emit(b, inst::Copy{key, after});
        return true;
    }
    // WRITE of the system's own TEXTIO.
    const sema::FileId file = sema::decl_file(db_, c.proc);
    if (name != "write" || sub->params.size() != 4 || c.args.size() < 2 || c.args.size() > 4 ||
        sub->body.kind == sema::SubprogramImplKind::Body ||
        (sub->body.kind != sema::SubprogramImplKind::Predefined &&
         std::find(db_.native_package_files.begin(), db_.native_package_files.end(), file) ==
             db_.native_package_files.end()))
        return false;
    const auto* value = db_.decls[sub->params[1]].get_if<sema::ObjectData>();
    if (!value) return false;
    const TextioClass cls = textio_type_class(db_, value->type);
    const Lx* text = nullptr;
    if (const auto* v = std::get_if<lx::ValueArg>(&c.args[1].kind)) text = &v->value;
    if (const auto* a = std::get_if<lx::ActualArg>(&c.args[1].kind); a && a->actual) text = &*a->actual;
    if (!text) return false;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    auto undo = [&] {
        f_.blocks[b].insts.resize(mark);
        f_.area_size = std::max(area, tables_end_);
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
    auto append = [&](uint32_t text_at, JitOperand len) {
        std::array<JitOperand, 6> args{};
        args[0] = JitOperand::var(key);
        args[1] = JitOperand::var(text_at);
        args[2] = len;
        args[3] = words[0];
        args[4] = words[1];
        const uint32_t after = new_var();
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::LineAppend)}, after, args});
        emit(b, inst::Copy{key, after});
    };
    // A concatenation written without a field: its parts one after the other.
    const auto* cat = cls == TextioClass::String ? text->get_if<lx::Concat>() : nullptr;
    const bool unfielded = c.args.size() == 2 || std::all_of(c.args.begin() + 2, c.args.end(), [](const LArg& a) {
        const auto* y = std::get_if<lx::ActualArg>(&a.kind);
        return y && !y->actual;
    });
    // A text of run-time length: appended, then its bytes leave the arena.
    if (cls == TextioClass::String)
        if (std::optional<OpenBytes> v = open_bytes_here(b, *text)) {
            append(v->ptr, JitOperand::var(v->len));
            emit(b, inst::Release{v->mark});
            return true;
        }
    if (cat && unfielded && cat->parts.size() <= 16) {
        std::vector<std::pair<uint32_t, JitOperand>> parts;
        for (const auto& [part, array] : cat->parts) {
            if (!array) {
                std::optional<uint32_t> v = word_type(db_, part.ty) ? expr(b, part) : std::nullopt;
                std::optional<uint32_t> off = v ? bytes_area(1) : std::nullopt;
                if (!off) return undo();
                const uint32_t dst = new_var();
                emit(b, inst::Area{dst, *off});
                emit(b, inst::Store8{dst, constant(b, 0), *v});
                parts.emplace_back(dst, JitOperand::imm(1));
            } else if (std::optional<std::pair<uint32_t, uint32_t>> v = line_copy_bytes(b, part)) {
                parts.emplace_back(v->first, JitOperand::var(v->second));
            } else if (std::optional<ByteValue> w = bytes_in(b, [&] { return translate_bytes_value(*this, part); })) {
                parts.emplace_back(w->ptr, JitOperand::imm(w->len));
            } else {
                return undo();
            }
        }
        for (const auto& [at, len] : parts) append(at, len);
        return true;
    }
    std::optional<std::pair<uint32_t, JitOperand>> bytes;
    if (cls == TextioClass::String) {
        if (std::optional<std::pair<uint32_t, uint32_t>> v = line_copy_bytes(b, *text))
            bytes = std::pair{v->first, JitOperand::var(v->second)};
        else if (std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, *text); }))
            bytes = std::pair{v->ptr, JitOperand::imm(v->len)};
    } else if (cls == TextioClass::Character || cls == TextioClass::Integer) {
        std::optional<uint32_t> v = word_type(db_, text->ty) ? expr(b, *text) : std::nullopt;
        std::optional<uint32_t> off = v ? bytes_area(cls == TextioClass::Character ? 1 : 24) : std::nullopt;
        if (off) {
            const uint32_t dst = new_var();
            emit(b, inst::Area{dst, *off});
            if (cls == TextioClass::Character) {
                emit(b, inst::Store8{dst, constant(b, 0), *v});
                bytes = std::pair{dst, JitOperand::imm(1)};
            } else {
                const uint32_t len = new_var();
                std::array<JitOperand, 6> args{};
                args[0] = JitOperand::var(dst);
                args[1] = JitOperand::var(*v);
                emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ImageInt)}, len, args});
                bytes = std::pair{dst, JitOperand::var(len)};
            }
        }
    }
    if (!bytes) return undo();
    append(bytes->first, bytes->second);
    return true;
}

std::optional<OpenBytes> FunctionTranslator::open_bytes_here(uint32_t b, const Lx& e) {
    if ((!e.get_if<lx::Call>() && !e.get_if<lx::Concat>()) || inline_) return std::nullopt;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    const std::string reason = reason_;
    call_block_ = bytes_block_ = b;
    call_why_ = {};
    sites_ = false;
    std::optional<OpenBytes> v = translate_open_bytes(*this, e);
    if (!v || call_block_ != b || sites_) {
        f_.blocks[b].insts.resize(mark);
        f_.area_size = std::max(area, tables_end_);
        reason_ = reason;
        return std::nullopt;
    }
    return v;
}

std::optional<uint32_t> FunctionTranslator::object_path_write(uint32_t b, const op::VarAssign& a) {
    if (!object_ || inline_ || !undo_mark_ || !word_type(db_, a.target.ty)) return std::nullopt;
    std::optional<ObjectPath> p = object_path(a.target);
    if (!p || !p->deref || p->steps.back().kind == PathStep::Kind::Deref || p->indexes.size() > 3 ||
        !heap_assigned_.contains(p->root->decl.value))
        return std::nullopt;
    const lx::Name* n = p->root;
    const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
    const DeclScope& object = *frame_.decl_scope;
    const Value* root = object.values.find(n->decl);
    std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
    if (!o || o->cls != sema::ObjectClass::Variable || !root || !range) return std::nullopt;
    const size_t mark = f_.blocks[b].insts.size();
    std::array<JitOperand, 6> args{};
    // The value first, then the place, as the interpreter evaluates them.
    const std::optional<uint32_t> value = expr(b, a.value);
    bool placed = value.has_value();
    for (size_t k = 0; placed && k < p->indexes.size(); ++k) {
        const std::optional<uint32_t> i = expr(b, *p->indexes[k]);
        placed = i.has_value();
        if (placed) args[3 + k] = JitOperand::var(*i);
    }
    if (!placed) {
        f_.blocks[b].insts.resize(mark);
        return std::nullopt;
    }
    const uint32_t v = *value;
    // A value outside the subtype gives the call up: the interpreter reports it, or first a
    // null access or an index outside its array on the way, as it finds them.
    const uint32_t ge = new_var(), le = new_var(), in = new_var();
    emit(b, inst::Bin{JitBinOp::Ge, ge, v, constant(b, range->first)});
    emit(b, inst::Bin{JitBinOp::Le, le, v, constant(b, range->second)});
    emit(b, inst::Bin{JitBinOp::And, in, ge, le});
    const uint32_t store = new_block(), out = new_block();
    f_.blocks[out].term = term::GiveUp{};
    f_.blocks[b].term = term::Branch{in, store, out};
    b = store;
    PathEntry& path = units_.object_paths.emplace_back();
    path.steps = std::move(p->steps);
    path.type = a.target.ty;
    const int64_t offset =
        reinterpret_cast<const char*>(root) - reinterpret_cast<const char*>(object.values.value_base());
    args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&path)));
    args[1] = JitOperand::var(address(b, *object_, constant(b, offset)));
    args[2] = JitOperand::var(v);
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ObjectPathSetInt)}, new_var(), args});
    touched_.insert(n->decl.value);
    commits_ = true;
    return b;
}

bool FunctionTranslator::may_show(const CodeOp& op) const {
    const CodeOpTag t = op.tag();
    if (const auto* c = op.get_if<op::Call>()) {
        const sema::RegionId region = db_.decls[c->proc].region;
        if (c->object || !region.valid() || db_.regions[region].kind != sema::RegionKind::Protected) return true;
    }
    if (t == CodeOpTag::Report || t == CodeOpTag::Assert) return true;
    if (const auto* a = op.get_if<op::VarAssign>(); a && may_call_impure(a->target)) return true;
    for (uint32_t k = 0;; ++k) {
        const Lx* e = operation_expr(op, k);
        if (!e) return false;
        if (may_call_impure(*e)) return true;
    }
}

namespace {

// The operations each one may go on at.
std::vector<std::vector<uint64_t>> operation_successors(const Code& code) {
    const uint64_t n = code.ops.size();
    std::vector<std::vector<uint64_t>> next(n);
    for (uint64_t k = 0; k < n; ++k) {
        const CodeOp& op = code.ops[k];
        std::vector<uint64_t>& to = next[k];
        if (const auto* x = op.get_if<op::Jump>()) {
            to.push_back(x->to);
        } else if (const auto* x = op.get_if<op::JumpIfNot>()) {
            to.insert(to.end(), {k + 1, x->to});
        } else if (const auto* x = op.get_if<op::Case>()) {
            to.push_back(x->end);
            for (const auto& alt : x->alts) to.push_back(alt.second);
        } else if (const auto* x = op.get_if<op::ForInit>()) {
            to.insert(to.end(), {k + 1, x->exit});
        } else if (const auto* x = op.get_if<op::ForNext>()) {
            to.insert(to.end(), {k + 1, x->body});
            if (x->fast) to.push_back(*x->fast);
        } else if (op.tag() != CodeOpTag::Return && op.tag() != CodeOpTag::End) {
            to.push_back(k + 1);
        }
    }
    return next;
}

}  // namespace

void FunctionTranslator::clean_entry_ops() {
    const uint64_t n = code_.ops.size();
    const std::vector<std::vector<uint64_t>> next = operation_successors(code_);
    // Clean until a path from the start reaches it through a call or an operation that may show.
    clean_.assign(n, true);
    std::vector<uint64_t> work;
    auto dirty = [&](uint64_t k) {
        if (k < n && clean_[k]) {
            clean_[k] = false;
            work.push_back(k);
        }
    };
    for (uint64_t k = 0; k < n; ++k)
        if (code_.ops[k].tag() == CodeOpTag::Call || may_show(code_.ops[k]))
            for (const uint64_t t : next[k]) dirty(t);
    while (!work.empty()) {
        const uint64_t k = work.back();
        work.pop_back();
        for (const uint64_t t : next[k]) dirty(t);
    }
    // A path from the start that passes operation k by.
    passed_by_.assign(n, false);
    for (uint64_t j = 0; j < n; ++j) {
        const CodeOpTag t = code_.ops[j].tag();
        if (t != CodeOpTag::JumpIfNot && t != CodeOpTag::Case && t != CodeOpTag::ForInit) continue;
        uint64_t far = 0;
        for (const uint64_t to : next[j]) far = std::max(far, to);
        for (uint64_t k = j + 1; k < far && k < n; ++k) passed_by_[k] = true;
    }
}

bool FunctionTranslator::may_call_impure(const Lx& e, int depth) const {
    if (depth > 64) return true;
    auto go = [&](const Lx* x) { return x && may_call_impure(*x, depth + 1); };
    auto impure = [&](DeclId d) {
        const auto* s = d.valid() ? db_.decls[d].get_if<sema::SubprogramData>() : nullptr;
        if (!s || s->purity == sema::Purity::Pure) return false;
        const sema::RegionId region = db_.decls[d].region;
        return !region.valid() || db_.regions[region].kind != sema::RegionKind::Protected;
    };
    switch (e.tag()) {
        case LxTag::Const: case LxTag::Str: case LxTag::StrWide: case LxTag::Local: case LxTag::Global:
        case LxTag::Signal: case LxTag::Alias: case LxTag::Name: case LxTag::Here:
            return false;
        default:
            break;
    }
    if (const auto* x = e.get_if<lx::Binary>()) return impure(x->func) || go(x->a.get()) || go(x->b.get());
    if (const auto* x = e.get_if<lx::ShortCircuit>()) return go(x->a.get()) || go(x->b.get());
    if (const auto* x = e.get_if<lx::Field>()) return go(x->prefix.get());
    if (const auto* x = e.get_if<lx::Deref>()) return go(x->operand.get());
    // A method's allocation is freed again when it gives up.
    if (const auto* x = e.get_if<lx::Allocator>()) return go(x->init.get());
    if (const auto* x = e.get_if<lx::Qualified>()) return go(x->operand.get());
    if (const auto* x = e.get_if<lx::Convert>()) return go(x->operand.get());
    // An expression made a program computes what it replaced.
    if (const auto* x = e.get_if<lx::ProgNode>()) return go(x->replaced.get());
    if (const auto* x = e.get_if<lx::Attr>()) {
        const auto* prefix = std::get_if<platform::Box<Lx>>(&x->prefix);
        return (prefix && go(prefix->get())) || go(x->arg.get());
    }
    if (const auto* x = e.get_if<lx::Concat>()) {
        for (const auto& [part, whole] : x->parts)
            if (go(&part)) return true;
        return false;
    }
    if (const auto* x = e.get_if<lx::Index>()) {
        if (go(x->prefix.get())) return true;
        for (const Lx& i : x->indexes)
            if (go(&i)) return true;
        return false;
    }
    if (const auto* x = e.get_if<lx::Slice>()) {
        const auto* r = x->range ? std::get_if<lx::Explicit>(&x->range->kind) : nullptr;
        return !r || go(x->prefix.get()) || go(&r->left) || go(&r->right);
    }
    if (const auto* x = e.get_if<lx::Aggregate>()) {
        for (const LElement& el : x->elements) {
            for (const LChoice& c : el.choices) {
                if (const auto* v = std::get_if<Lx>(&c.kind)) {
                    if (go(v)) return true;
                } else if (!std::holds_alternative<lx::OthersChoice>(c.kind) &&
                           !std::holds_alternative<lx::FieldChoice>(c.kind)) {
                    return true;
                }
            }
            if (go(&el.value)) return true;
        }
        return false;
    }
    if (const auto* x = e.get_if<lx::Call>()) {
        // A method of an object a shared variable names is called from here only when it
        // changes nothing (`other_object_base`).
        const LxTag object = x->object ? x->object->tag() : LxTag::Const;
        if (x->object ? object != LxTag::Name && object != LxTag::Global : impure(x->func)) return true;
        for (const LArg& a : x->args) {
            if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) {
                if (go(&v->value)) return true;
            } else if (const auto* y = std::get_if<lx::ActualArg>(&a.kind)) {
                if (go(y->actual.get())) return true;
            }
        }
        return false;
    }
    return true;
}

bool FunctionTranslator::calls_own_method() const {
    auto own = [&](DeclId d) {
        const sema::RegionId r = d.valid() ? db_.decls[d].region : sema::RegionId{};
        return r.valid() && db_.regions[r].kind == sema::RegionKind::Protected;
    };
    for (const CodeOp& op : code_.ops) {
        if (const auto* c = op.get_if<op::Call>(); c && !c->object && own(c->proc)) return true;
        for (uint32_t k = 0;; ++k) {
            const Lx* e = operation_expr(op, k);
            if (!e) break;
            if (const auto* c = e->get_if<lx::Call>(); c && !c->object && own(c->func)) return true;
        }
    }
    return false;
}

void FunctionTranslator::object_variable_refusal(const Lx& e) {
    if (!object_ || inline_) return;
    const Lx* root = &e;
    for (int depth = 0; depth < 64; ++depth) {
        if (const auto* x = root->get_if<lx::Index>()) root = x->prefix.get();
        else if (const auto* y = root->get_if<lx::Slice>()) root = y->prefix.get();
        else if (const auto* f = root->get_if<lx::Field>()) root = f->prefix.get();
        else if (const auto* d = root->get_if<lx::Deref>()) root = d->operand.get();
        else break;
    }
    const auto* n = root->get_if<lx::Name>();
    const auto* o = n ? db_.decls[n->decl].get_if<sema::ObjectData>() : nullptr;
    if (!o || !frame_.decl_scope->values.find(n->decl)) return;
    refuse(fmt::format("the object's variable {} of type {}", db_.text(db_.decls[n->decl].name),
                       sema::type_display_name(db_, o->type)));
}

// A field, at constant indexes, of a record or array local or parameter: the resumable form
// keeps none of them, so the frame always holds its value.
bool FunctionTranslator::frame_record_field(const Lx& e) const {
    if (const auto* f = e.get_if<lx::Field>()) return frame_record_field(*f->prefix);
    if (const auto* ix = e.get_if<lx::Index>()) {
        for (const Lx& i : ix->indexes)
            if (i.tag() != LxTag::Const) return false;
        return frame_record_field(*ix->prefix);
    }
    const auto* l = e.get_if<lx::Local>();
    return l && !word_type(db_, e.ty) && !arrays_.contains(l->slot) && !slots_.contains(l->slot);
}

bool FunctionTranslator::loop_may_wait(uint64_t to, uint64_t from) const {
    for (uint64_t k = to; k <= from && k < code_.ops.size(); ++k) {
        const CodeOpTag tag = code_.ops[k].tag();
        if (tag == CodeOpTag::Wait || tag == CodeOpTag::Call) return true;
    }
    return false;
}

void FunctionTranslator::go(uint32_t b, uint64_t to, uint64_t from) {
    // A chain form's loop that waits or calls is no runaway: it needs no budget.
    if (to > from || !budget_ || (chain_ && loop_may_wait(to, from))) {
        f_.blocks[b].term = term::Jump{op_blk(to)};
        return;
    }
    // A loop: the budget is the interpreter's per-call operation limit; when it is spent the
    // interpreter runs the call again and reports it.
    const uint32_t spent = new_var();
    emit(b, inst::Bin{JitBinOp::Le, spent, *budget_, constant(b, 0)});
    if (!leave_) {
        // A chain form leaves at the loop's target: the interpreter makes the next pass.
        auto [at, fresh] = chain_budget_leaves_.try_emplace(to, 0);
        if (fresh) {
            at->second = new_block();
            emit(at->second, inst::Pos{static_cast<uint32_t>(to + 1)});
            f_.blocks[at->second].term = term::GiveUp{};
        }
        f_.blocks[b].term = term::Branch{spent, at->second, op_blk(to)};
        return;
    }
    f_.blocks[b].term = term::Branch{spent, *leave_, op_blk(to)};
}

void FunctionTranslator::chain_budget_refill(uint32_t b) {
    if (chain_ && budget_) emit(b, inst::Const{*budget_, budget_limit_});
}

bool FunctionTranslator::byte_case_block(uint32_t b, uint64_t k, const op::Case& c) {
    // Up to eight elements compared as one key word: element i in byte i.
    struct Test {
        int64_t key = 0;
        bool others = false;
        uint64_t to = 0;
    };
    std::vector<Test> tests;
    uint64_t len = 0;
    for (const auto& [choices, to] : c.alts) {
        for (const LChoice& ch : choices) {
            if (std::holds_alternative<lx::OthersChoice>(ch.kind)) {
                tests.push_back({0, true, to});
                continue;
            }
            const Lx* e = std::get_if<Lx>(&ch.kind);
            if (!e || (e->tag() != LxTag::Str && e->tag() != LxTag::Const)) return false;
            EvalResult v = eval_expr(ctx_, *e, frame_);
            if (!v || !v->is_array()) return false;
            const Array& a = v->array();
            if (a.length() == 0 || a.length() > 8 || (len != 0 && a.length() != len)) return false;
            uint64_t key = 0;
            for (uint64_t i = 0; i < a.length(); ++i) {
                const Value x = array_get(a, i);
                if (!x.is_int() || x.int_value() < 0 || x.int_value() > 255) return false;
                key |= static_cast<uint64_t>(x.int_value()) << (8 * i);
            }
            len = a.length();
            tests.push_back({static_cast<int64_t>(key), false, to});
        }
    }
    if (len == 0) return false;
    std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, c.expr); });
    // Another length is the interpreter's to report.
    if (!v || v->len != len) return false;
    uint32_t x = constant(b, 0);
    for (uint32_t i = 0; i < v->len; ++i) {
        const uint32_t e = new_var(), part = new_var(), sum = new_var();
        emit(b, inst::Load8{e, v->ptr, constant(b, i)});
        emit(b, inst::Bin{JitBinOp::Mul, part, e, constant(b, int64_t{1} << (8 * i))});
        emit(b, inst::Bin{JitBinOp::Add, sum, x, part});
        x = sum;
    }
    uint32_t at = b;
    for (const Test& t : tests) {
        if (t.others) {
            go(at, t.to, k);
            return true;
        }
        const uint32_t in = new_var();
        emit(at, inst::Bin{JitBinOp::Eq, in, x, constant(at, t.key)});
        const uint32_t hit = new_block(), miss = new_block();
        f_.blocks[at].term = term::Branch{in, hit, miss};
        go(hit, t.to, k);
        at = miss;
    }
    f_.blocks[at].term = term::GiveUp{};
    return true;
}

bool FunctionTranslator::case_block(uint32_t b, uint64_t k, const op::Case& c) {
    if (!c.matching.value_or(false) && is_byte_value_type(db_, c.expr.ty))
        return byte_case_block(b, k, c);
    if (c.matching.value_or(false) || !word_type(db_, c.expr.ty)) return false;
    struct Test {
        int64_t lo = 0, hi = 0;
        bool others = false;
        uint64_t to = 0;
    };
    std::vector<Test> tests;
    auto value = [&](const Lx& e) -> std::optional<int64_t> {
        std::optional<Value> v = static_scalar_value(ctx_, e, frame_);
        if (!v || !v->is_int()) return std::nullopt;
        return v->int_value();
    };
    for (const auto& [choices, to] : c.alts) {
        for (const LChoice& ch : choices) {
            if (std::holds_alternative<lx::OthersChoice>(ch.kind)) {
                tests.push_back({0, 0, true, to});
            } else if (const Lx* e = std::get_if<Lx>(&ch.kind)) {
                std::optional<int64_t> v = value(*e);
                if (!v) return false;
                tests.push_back({*v, *v, false, to});
            } else if (const LRange* r = std::get_if<LRange>(&ch.kind)) {
                const auto* ex = std::get_if<lx::Explicit>(&r->kind);
                std::optional<int64_t> lo = ex ? value(ex->left) : std::nullopt;
                std::optional<int64_t> hi = lo ? value(ex->right) : std::nullopt;
                if (!hi) return false;
                if (ex->dir == Dir::Downto) std::swap(*lo, *hi);
                // A null range chooses nothing.
                if (*lo <= *hi) tests.push_back({*lo, *hi, false, to});
            } else {
                return false;
            }
        }
    }
    std::optional<uint32_t> x = expr(b, c.expr);
    if (!x) return false;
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
    // No choice holds the value: the interpreter reports it.
    f_.blocks[at].term = term::GiveUp{};
    return true;
}

bool FunctionTranslator::store_word_place(uint32_t b, const Lx& e, uint32_t v) {
    std::optional<std::pair<int64_t, int64_t>> range = static_range(e.ty);
    if (!range || !word_type(db_, e.ty)) return false;
    std::optional<uint32_t> target;
    if (const auto* l = e.get_if<lx::Local>()) {
        if ((l->slot < params_ && !writable_param(l->slot)) || !slot_type(l->slot)) return false;
        target = slot_var(l->slot);
    } else if (e.tag() == LxTag::Name || e.tag() == LxTag::Index) {
        target = field_var(e);
    }
    if (!target) return false;
    emit(b, inst::Check{v, range->first, range->second, e.ty.value, true});
    emit(b, inst::Copy{*target, v});
    if (const auto* ix = e.get_if<lx::Index>()) {
        const uint32_t d = ix->prefix->get_if<lx::Name>()->decl.value;
        element_vars_[{d, *static_index(ix->indexes[0])}].written = true;
        assigned_fields_.insert(d);
    } else if (const auto* n = e.get_if<lx::Name>()) {
        fields_[n->decl.value].written = true;
        assigned_fields_.insert(n->decl.value);
    }
    return true;
}

bool FunctionTranslator::procedure_call(uint32_t b, uint64_t k, const op::Call& c) {
    if (chain_ && !inline_ && may_wait(ctx_, c.proc)) return chain_nested_call(b, k, c);
    if (!lines_.empty() && line_call(b, c)) {
        go(b, k + 1, k);
        return true;
    }
    if (!lines_.empty() && write_line_call(b, c)) {
        go(b, k + 1, k);
        return true;
    }
    if (!lines_.empty()) {
        const size_t mark = f_.blocks[b].insts.size();
        if (std::optional<uint32_t> after = line_arg_call(b, c)) {
            go(*after, k + 1, k);
            return true;
        }
        f_.blocks[b].insts.resize(mark);
    }
    if (!ptr_locals_.empty() && ptr_free(b, c)) {
        go(b, k + 1, k);
        return true;
    }
    const std::string callee(db_.text(db_.decls[c.proc].name));
    // Composite out and inout actuals that name shared places: the callee's version for them,
    // from code that runs on a frame and goes on after the callee's effects (the direct form
    // may still give up and have the interpreter make the whole call again; the frame form may
    // run without a frame when the fast tier enters it).
    if (procedure_ && resumable_ && !framed_ && !inline_ && !chain_) {
        const size_t mark = f_.blocks[b].insts.size();
        if (std::optional<BoundCallBlocks> bc = translate_bound_call(*this, b, c)) {
            f_.blocks[bc->general].term = term::GiveUp{};
            go(bc->cont, k + 1, k);
            return true;
        }
        f_.blocks[b].insts.resize(mark);
    }
    if (std::optional<std::string> why = direct_call_refusal(ctx_, c, call_region(), object_ && !inline_,
                                                                 [&](const Lx& e) { return static_index(e); }))
        return refuse(fmt::format("a call of {}: {}", callee, *why));
    // A byte-array actual this code cannot pass as its words.
    const auto& params = db_.decls[c.proc].as<sema::SubprogramData>().params;
    for (size_t i = 0; i < params.size(); ++i) {
        const auto* o = db_.decls[params[i]].get_if<sema::ObjectData>();
        const Lx* x = nullptr;
        if (const auto* v = std::get_if<lx::ValueArg>(&c.args[i].kind)) x = &v->value;
        else if (const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind); y && y->actual) x = y->actual.get();
        if (x && o && o->mode != sema::Mode::In && sema::base_kind(db_, o->type) == sema::TypeKind::Record) {
            // Out and inout records: a record this code holds in an image and writes.
            const Lx* root = x;
            while (const auto* f = root->get_if<lx::Field>()) root = &*f->prefix;
            const auto* l = root->get_if<lx::Local>();
            auto it = l ? records_.find(l->slot) : records_.end();
            if (it == records_.end() || !(it->second.local || it->second.writable))
                return refuse(fmt::format("a call of {}: a parameter of type {}", callee,
                                          sema::type_display_name(db_, o->type)));
            continue;
        }
        if (!x || !o || !is_byte_value_type(db_, o->type)) continue;
        if (o->mode != sema::Mode::In) {
            // Out and inout: a place this code writes, copied for the callee.
            const auto* sl = x->get_if<lx::Slice>();
            const ArrayParam* a = array_param(sl ? *sl->prefix : *x);
            if (!a || !(a->local || a->writable)) return refuse(fmt::format("a call of {}: argument {}", callee, i));
            continue;
        }
        const size_t mark = f_.blocks[b].insts.size();
        const uint32_t area = f_.area_size;
        const bool passed = bytes_in(b, [&] { return translate_bytes_value(*this, *x); }).has_value();
        f_.blocks[b].insts.resize(mark);
        f_.area_size = std::max(area, tables_end_);
        if (!passed) return refuse(fmt::format("a call of {}: argument {}", callee, i));
    }
    const uint32_t general = new_block();
    f_.blocks[general].term = term::GiveUp{};
    std::optional<uint32_t> fast = translate_procedure_call(*this, b, c, general, depth_);
    if (!fast) {
        std::expected<Rc<Code>, std::string> code = subprogram_code(ctx_.interp, c.proc);
        if (code && function_unit(units_, code->get(), frame_.decl_scope.get()).resumable)
            return refuse(fmt::format("a call of {}: its code leaves to the interpreter", callee));
        // A method of this object that has no code, reached before anything this method does
        // can be seen (its fields are stored at its returns): the interpreter makes the whole
        // call again (a method whose usual path gets here is dropped by its give-ups).
        if (code && !c.object && object_ && !inline_ && quiet_) {
            const sema::RegionId region = db_.decls[c.proc].region;
            const FunctionUnitState& u = function_unit(units_, code->get(), frame_.decl_scope.get());
            if (region.valid() && db_.regions[region].kind == sema::RegionKind::Protected &&
                u.state == FunctionUnitState::State::Never) {
                own_why_.clear();
                f_.blocks[b].term = term::GiveUp{};
                return true;
            }
        }
        return refuse(called_why(c.proc));
    }
    go(*fast, k + 1, k);
    return true;
}

// A record this code writes (a local, an out or inout parameter, a field of one) given to an
// out or inout formal: a copy of its image for the callee, moved back after the call.
std::optional<ProcCallHost::RecordCopy> FunctionTranslator::proc_record_copy(uint32_t b, const Lx& actual, TypeId t,
                                                                            const Value* initial) {
    const Lx* root = &actual;
    while (const auto* f = root->get_if<lx::Field>()) root = &*f->prefix;
    const auto* l = root->get_if<lx::Local>();
    auto it = l ? records_.find(l->slot) : records_.end();
    if (it == records_.end() || !(it->second.local || it->second.writable)) return std::nullopt;
    std::optional<FlatPlace> at = flat_place(actual);
    std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, t);
    if (!at || !at->layout || !layout || !same_layout(layout.get(), at->layout) || layout->size == 0) return std::nullopt;
    std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(layout->size));
    if (!off) return std::nullopt;
    RecordCopy c{new_var(), layout, 0, {}};
    c.place = at->offset == 0 ? at->ptr : address(b, at->ptr, constant(b, static_cast<int64_t>(at->offset)));
    emit(b, inst::Area{c.ptr, *off});
    if (initial) {
        if (!store_record_image(*this, b, c.ptr, *layout, *initial)) return std::nullopt;
    } else {
        emit(b, inst::MemMove{c.ptr, c.place, constant(b, static_cast<int64_t>(layout->size))});
    }
    return c;
}

std::optional<ProcCallHost::ByteCopy> FunctionTranslator::proc_bytes_copy(uint32_t b, const ParamCheck& check,
                                                                         const Lx& actual, bool out) {
    const auto* sl = actual.get_if<lx::Slice>();
    const ArrayParam* a = array_param(sl ? *sl->prefix : actual);
    if (!a || !(a->local || a->writable)) return std::nullopt;
    // The copy takes the translated call's length.
    if (a->open) a->asked = true;
    call_block_ = b;
    std::optional<ByteArgWords> w = byte_argument_words(*this, check, actual);
    std::optional<uint32_t> off = w ? bytes_area(std::max<uint32_t>(w->n, 1)) : std::nullopt;
    if (!off) return std::nullopt;
    ByteCopy c{*w, w->ptr};
    if (w->n == 0) return c;
    c.words.ptr = new_var();
    emit(b, inst::Area{c.words.ptr, *off});
    // An out formal of a constrained subtype starts at its default, any other at the actual.
    if (out && std::holds_alternative<check::Array>(check)) {
        auto element = cached_scalar_range(ctx_, ctx_.interp.run_types[actual.ty].element, frame_);
        if (!element || element->fast_kind != 3 || element->dir > 1) return std::nullopt;
        emit(b, inst::MemFill{c.words.ptr, constant(b, w->n), constant(b, element->left)});
    } else {
        emit(b, inst::MemMove{c.words.ptr, w->ptr, constant(b, w->n)});
    }
    return c;
}

bool FunctionTranslator::op_block(uint64_t k) {
    uint32_t b = op_blk(k);
    const CodeOp& op = code_.ops[k];
    op_ = k;
    if (std::optional<uint32_t> pos = statement_position(op)) pos_ = *pos + 1;
    // A returned or assigned `and` / `or` with a call on the right: its value is made by
    // branches first (the right operand only where the left does not decide), and the operation
    // goes on in the block they join in.
    precomputed_.clear();
    const Lx* whole = nullptr;
    if (const auto* r = op.get_if<op::Return>(); r && r->value) whole = &*r->value;
    if (const auto* a = op.get_if<op::VarAssign>()) whole = &a->value;
    if (const auto* sc = whole ? whole->get_if<lx::ShortCircuit>() : nullptr;
        sc && (sc->op == PredefOp::And || sc->op == PredefOp::Or) && word_type(db_, whole->ty) &&
        calls_subprogram(db_, *sc->b)) {
        const uint32_t yes = new_block(), no = new_block(), join = new_block(), v = new_var();
        if (!condition_branch(b, *whole, yes, no)) return false;
        emit(yes, inst::Const{v, 1});
        f_.blocks[yes].term = term::Jump{join};
        emit(no, inst::Const{v, 0});
        f_.blocks[no].term = term::Jump{join};
        precomputed_.emplace(whole, v);
        b = join;
    }
    auto next = [&] { go(b, k + 1, k); };
    auto store = [&](uint32_t slot, TypeId ty, const Lx& value) {
        const bool ranged = static_range(ty) || array_bound_range(ty);
        std::optional<uint32_t> v = ranged ? expr(b, value) : std::nullopt;
        std::optional<uint32_t> target = v ? slot_var(slot) : std::nullopt;
        if (!target || (slot < params_ && !writable_param(slot))) return false;
        if (!check_range(b, *v, ty)) return false;
        emit(b, inst::Copy{*target, *v});
        next();
        return true;
    };
    switch (op.tag()) {
        case CodeOpTag::SigAssign: {
            if (chain_) return chain_drive(b, k, *op.get_if<op::SigAssign>());
            if (!resumable_) return false;
            const size_t mark = f_.blocks[b].insts.size();
            if (param_wave(b, k, *op.get_if<op::SigAssign>())) return true;
            f_.blocks[b].insts.resize(mark);
            if (param_drive(b, k, *op.get_if<op::SigAssign>())) return true;
            f_.blocks[b].insts.resize(mark);
            if (frame_drive(b, k, *op.get_if<op::SigAssign>())) return true;
            // Nothing the failed attempt emitted stays.
            f_.blocks[b].insts.resize(mark);
            return frame_waveform(b, k, *op.get_if<op::SigAssign>());
        }
        case CodeOpTag::VarAssign: {
            const auto& a = *op.get_if<op::VarAssign>();
            const auto* l = a.target.get_if<lx::Local>();
            if (l && reals_ && (l->slot >= params_ || writable_param(l->slot)) && real_slot(l->slot)) {
                if (!real_store(b, l->slot, a.target.ty, &a.value)) return false;
                next();
                return true;
            }
            if (std::optional<uint32_t> field = l ? std::nullopt : field_var(a.target)) {
                std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
                std::optional<uint32_t> v = range ? expr(b, a.value) : std::nullopt;
                if (!v) return false;
                emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
                emit(b, inst::Copy{*field, *v});
                if (const auto* fl = a.target.get_if<lx::Field>())
                    record_vars_[{fl->prefix->get_if<lx::Name>()->decl.value, fl->field}].written = true;
                else if (const auto* dr = a.target.get_if<lx::Deref>())
                    record_vars_[{dr->operand->get_if<lx::Name>()->decl.value, kDesignated}].written = true;
                else if (const auto* ix = a.target.get_if<lx::Index>())
                    element_vars_[{ix->prefix->get_if<lx::Name>()->decl.value, *static_index(ix->indexes[0])}].written = true;
                else
                    fields_[a.target.get_if<lx::Name>()->decl.value].written = true;
                next();
                return true;
            }
            if (object_ && !inline_ &&
                (sema::base_kind(db_, a.target.ty) == sema::TypeKind::Access || (ptr_writes_ && !l))) {
                const size_t mark = f_.blocks[b].insts.size();
                if (std::optional<uint32_t> after = ptr_assign(b, a)) {
                    go(*after, k + 1, k);
                    return true;
                }
                f_.blocks[b].insts.resize(mark);
            }
            if (bound_ && resumable_ && procedure_ && !inline_ && bound_store(b, a)) {
                next();
                return true;
            }
            if (!l || !word_type(db_, a.target.ty)) {
                if (resumable_ && procedure_ && !inline_ && frame_element_store(b, k, a)) return true;
                if (resumable_ && procedure_ && !inline_ && frame_row_store(b, k, a)) return true;
                if (resumable_ && procedure_ && !inline_ && frame_assign(b, k, a)) return true;
                if (std::optional<uint32_t> after = object_path_write(b, a)) {
                    go(*after, k + 1, k);
                    return true;
                }
                if (!array_store(b, a) && !word_store(b, a) && !grid_store(b, a) && !word_call_store(b, a) &&
                    !record_store(b, a)) {
                    object_variable_refusal(a.target);
                    return false;
                }
                next();
                return true;
            }
            return store(l->slot, a.target.ty, a.value);
        }
        case CodeOpTag::Elab: {
            const auto& e = *op.get_if<op::Elab>();
            if (reals_ && e.plain && !e.shape && real_slot(e.plain->first)) {
                if (!real_store(b, e.plain->first, e.plain->second, e.init ? &*e.init : nullptr)) return false;
                next();
                return true;
            }
            if (std::optional<uint32_t> slot = ptr_locals_.empty() ? std::nullopt : code_.slots->find(e.decl);
                slot && ptr_locals_.contains(*slot)) {
                emit(b, inst::Const{ptr_locals_.at(*slot), kNullLine});
                next();
                return true;
            }
            if (std::optional<uint32_t> slot = line_locals_.empty() ? std::nullopt : code_.slots->find(e.decl);
                slot && line_locals_.contains(*slot)) {
                emit(b, inst::Const{line_locals_.at(*slot), kNullLine});
                next();
                return true;
            }
            if (!e.plain && array_alias(b, k, e)) {
                next();
                return true;
            }
            if (e.plain && !e.shape && !lines_.empty() && !word_type(db_, e.plain->second) &&
                line_copy_local(b, e)) {
                next();
                return true;
            }
            if (e.plain && !e.shape && !word_type(db_, e.plain->second) && array_local(b, k, e)) {
                next();
                return true;
            }
            if (e.plain && !e.shape && !word_type(db_, e.plain->second) && word_local(b, k, e)) {
                next();
                return true;
            }
            if (!e.shape && record_local(b, k, e)) {
                next();
                return true;
            }
            if (resumable_ && procedure_ && !inline_ && frame_elab(b, k, e)) return true;
            if (!e.plain || e.shape || !word_type(db_, e.plain->second)) {
                // A method's why line names it.
                const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
                if (object_ && !inline_ && o)
                    refuse(fmt::format("a local {} of type {}", db_.text(db_.decls[e.decl].name),
                                       sema::type_display_name(db_, o->type)));
                return false;
            }
            if (e.init) {
                // A constant's value in the translated call, for the bounds of later locals.
                const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
                if (o && o->cls == sema::ObjectClass::Constant)
                    if (std::optional<int64_t> v = known_int(*e.init)) known_[e.plain->first] = *v;
                    else if (std::optional<int64_t> c = known_call(*e.init)) known_[e.plain->first] = *c;
                return store(e.plain->first, e.plain->second, *e.init);
            }
            // No initial value: the subtype's left bound.
            auto r = cached_scalar_range(ctx_, e.plain->second, frame_);
            std::optional<int64_t> left = r && r->fast_kind == 3 && r->dir <= 1 ? std::optional(r->left) : std::nullopt;
            if (!left)
                if (std::optional<ArrayBoundRange> ar = array_bound_range(e.plain->second)) left = ar->left;
            if (!left) return false;
            std::optional<uint32_t> target = slot_var(e.plain->first);
            if (!target) return false;
            emit(b, inst::Const{*target, *left});
            next();
            return true;
        }
        case CodeOpTag::Jump:
            go(b, op.get_if<op::Jump>()->to, k);
            return true;
        case CodeOpTag::Assert: {
            const size_t mark = f_.blocks[b].insts.size();
            if (assert_block(b, k, *op.get_if<op::Assert>())) return true;
            f_.blocks[b].insts.resize(mark);
            return failing_assert(b, *op.get_if<op::Assert>());
        }
        case CodeOpTag::FastFor:
            next();
            return true;
        case CodeOpTag::JumpIfNot: {
            const auto& j = *op.get_if<op::JumpIfNot>();
            const size_t mark = f_.blocks[b].insts.size();
            // `and` / `or` with a call on the right: a branch for each operand, the right one
            // evaluated only where the left does not decide.
            if (const auto* sc = j.cond.get_if<lx::ShortCircuit>(); sc && calls_subprogram(db_, *sc->b)) {
                const uint32_t yes = new_block(), no = new_block();
                if (condition_branch(b, j.cond, yes, no)) {
                    go(yes, k + 1, k);
                    go(no, j.to, k);
                    return true;
                }
                f_.blocks[b].insts.resize(mark);
            }
            std::optional<uint32_t> c = expr(b, j.cond);
            if (!c) {
                f_.blocks[b].insts.resize(mark);
                if (!frame_condition(b, k, j)) return false;
                if (jit::jit_settings().why_ops) {
                    failed_ = k;
                    why_op(k, fmt::format("[jit] {}: the interpreter evaluates the condition of operation {}: {}\n",
                                          name_, k, failure_text(false)));
                }
                reason_.clear();
                return true;
            }
            const uint32_t yes = new_block(), no = new_block();
            f_.blocks[b].term = term::Branch{*c, yes, no};
            go(yes, k + 1, k);
            go(no, j.to, k);
            return true;
        }
        case CodeOpTag::ForInit: {
            const auto& fi = *op.get_if<op::ForInit>();
            const auto* ex = std::get_if<lx::Explicit>(&fi.range.kind);
            // Or the range of a byte-array parameter, in its direction.
            const auto* of = std::get_if<lx::OfArray>(&fi.range.kind);
            const ArrayParam* a = of && of->dim == 0 ? any_array(of->prefix)
                                  : of && of->dim == 1 ? grid_cols(of->prefix)
                                                       : nullptr;
            // Or of an array the frame holds, its bounds read through the frame.
            const bool framed_array = of && of->dim == 0 && !a && resumable_ && !inline_ &&
                                      (frame_record_field(of->prefix) || frame_signal(of->prefix));
            // Or of a constant array (a package's or the design's), its bounds known here.
            std::optional<Value> fixed;
            if (of && of->dim == 0 && !a && !framed_array && readable_constant(db_, of->prefix))
                if (EvalResult v = eval_expr(ctx_, of->prefix, frame_); v && v->is_array()) fixed = std::move(*v);
            std::optional<TypeId> param = slot_type(fi.slot);
            if ((!ex && !a && !framed_array && !fixed) || !param) return false;
            std::optional<std::pair<int64_t, int64_t>> in_type = static_range(sema::base_type(db_, *param));
            if (!in_type) return false;
            std::optional<uint32_t> left, right;
            uint32_t asc = 0;
            if (ex) {
                left = expr(b, ex->left);
                right = left ? expr(b, ex->right) : std::nullopt;
                asc = constant(b, ex->dir == Dir::To ? 1 : 0);
            } else if (framed_array) {
                std::optional<uint32_t> ordinal = operation_expr_ordinal(op, of->prefix);
                if (!ordinal) return false;
                std::array<uint32_t, 3> w{};
                for (int64_t i = 0; i < 3; ++i) {
                    w[i] = new_var();
                    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigRead)}, w[i],
                                     {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::imm(*ordinal),
                                      JitOperand::var(depth_), JitOperand::imm(i + 1)}});
                }
                left = of->reverse ? w[1] : w[0];
                right = of->reverse ? w[0] : w[1];
                asc = w[2];
                if (of->reverse) {
                    asc = new_var();
                    emit(b, inst::Bin{JitBinOp::Xor, asc, w[2], constant(b, 1)});
                }
            } else if (fixed) {
                const Array& arr = fixed->array();
                const int64_t n = static_cast<int64_t>(arr.length());
                const bool up = arr.dir == Dir::To;
                // A null array's right bound is one past its left, in its direction.
                const int64_t first = arr.left, last = up ? arr.left + n - 1 : arr.left - n + 1;
                left = constant(b, of->reverse ? last : first);
                right = constant(b, of->reverse ? first : last);
                asc = constant(b, up != of->reverse ? 1 : 0);
            } else if (of->reverse) {
                left = a->right;
                right = a->left;
                asc = new_var();
                emit(b, inst::Bin{JitBinOp::Xor, asc, a->asc, constant(b, 1)});
            } else {
                left = a->left;
                right = a->right;
                asc = a->asc;
            }
            std::optional<uint32_t> slot = right ? slot_var(fi.slot) : std::nullopt;
            if (!slot) return false;
            const uint32_t last = new_var(), step = new_var();
            loops_[{fi.state, 0}] = last;
            loops_[{fi.state, 1}] = step;
            const uint32_t empty = new_var(), above = new_var(), under = new_var();
            emit(b, inst::Bin{JitBinOp::Gt, above, *left, *right});
            emit(b, inst::Bin{JitBinOp::Lt, under, *left, *right});
            emit(b, inst::Select{empty, asc, above, under});
            const uint32_t exit = new_block(), start = new_block();
            f_.blocks[b].term = term::Branch{empty, exit, start};
            go(exit, fi.exit, k);
            const TypeId base = sema::base_type(db_, *param);
            emit(start, inst::Check{*left, in_type->first, in_type->second, base.value, true});
            emit(start, inst::Check{*right, in_type->first, in_type->second, base.value, true});
            emit(start, inst::Copy{last, *right});
            emit(start, inst::Select{step, asc, constant(start, 1), constant(start, -1)});
            emit(start, inst::Copy{*slot, *left});
            go(start, k + 1, k);
            return true;
        }
        case CodeOpTag::ForNext: {
            const auto& fn = *op.get_if<op::ForNext>();
            auto last = loops_.find({fn.state, 0});
            auto step = loops_.find({fn.state, 1});
            std::optional<uint32_t> slot = slot_var(fn.slot);
            if (last == loops_.end() || step == loops_.end() || !slot) return false;
            const uint32_t done = new_var();
            emit(b, inst::Bin{JitBinOp::Eq, done, *slot, last->second});
            const uint32_t exit = new_block(), again = new_block();
            f_.blocks[b].term = term::Branch{done, exit, again};
            go(exit, k + 1, k);
            emit(again, inst::Bin{JitBinOp::WrapAdd, *slot, *slot, step->second});
            go(again, fn.body, k);
            return true;
        }
        case CodeOpTag::Call:
            return procedure_call(b, k, *op.get_if<op::Call>());
        case CodeOpTag::Wait: {
            const size_t mark = f_.blocks[b].insts.size();
            if (chain_) {
                if (chain_wait(b, k, *op.get_if<op::Wait>())) return true;
                f_.blocks[b].insts.resize(mark);
                return false;
            }
            if (frame_wait(b, k, *op.get_if<op::Wait>())) return true;
            f_.blocks[b].insts.resize(mark);
            return false;
        }
        case CodeOpTag::Case:
            return case_block(b, k, *op.get_if<op::Case>());
        case CodeOpTag::Return: {
            const auto& r = *op.get_if<op::Return>();
            if (procedure_ && !r.value) {
                procedure_return(b);
                return true;
            }
            const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
            if (r.value && array_returns_ && frame_result_) return frame_record_return(b, *r.value);
            if (r.value && array_returns_ && frame_byte_returns_) return frame_byte_return(b, *r.value, *sub->return_type);
            if (!r.value || !sub || !sub->return_type || array_returns_) return false;
            if (result_to_) {
                return_op_ = k;
                return array_return(b, *r.value, *sub->return_type);
            }
            if (result_at_ && inline_) {
                // An inlined body's record result goes on after the call.
                if (!composite_->layout || !record_return(b, *r.value)) return false;
                f_.blocks[b].term = term::Jump{inline_->cont};
                return true;
            }
            if (result_at_) return composite_->layout ? record_return(b, *r.value)
                                                      : word_return(b, *r.value, *sub->return_type);
            if (real_result_) {
                std::optional<uint32_t> v = real_expr(b, *r.value);
                if (!v || !emit_real_range_check(*this, *v, *sub->return_type)) return false;
                if (object_ && !inline_) store_fields(b);
                f_.blocks[b].term = term::Return{*v};
                return true;
            }
            std::optional<std::pair<int64_t, int64_t>> range = static_range(*sub->return_type);
            std::optional<uint32_t> v = range ? expr(b, *r.value) : std::nullopt;
            if (!v) {
                // A method's why line says which part.
                if (object_ && !inline_)
                    refuse(range ? "a result value this code does not make"
                                 : fmt::format("its result subtype {} of bounds not known here",
                                               sema::type_display_name(db_, *sub->return_type)));
                return false;
            }
            emit(b, inst::Check{*v, range->first, range->second, sub->return_type->value, true});
            if (inline_) {
                emit(b, inst::Copy{inline_->result, *v});
                f_.blocks[b].term = term::Jump{inline_->cont};
            } else {
                if (object_) store_fields(b);
                f_.blocks[b].term = term::Return{*v};
            }
            return true;
        }
        default:
            return false;
    }
}

bool FunctionTranslator::failing_assert(uint32_t b, const op::Assert& a) {
    if (resumable_ || framed_ || chain_ || inline_ || bound_) return false;
    const std::optional<Value> cond = static_scalar_value(ctx_, a.cond, frame_);
    if (!cond || !cond->is_int() || cond->int_value() != 0) return false;
    // Error (2) when no severity is given.
    const std::optional<Value> level = a.severity ? static_scalar_value(ctx_, *a.severity, frame_) : Value::of_int(2);
    if (!level || !level->is_int() || level->int_value() < 2) return false;
    f_.blocks[b].term = term::GiveUp{};
    return true;
}

bool FunctionTranslator::open_return(uint32_t b, const Lx& value, TypeId ty) {
    if ((!value.get_if<lx::Call>() && !value.get_if<lx::Concat>()) || !unconstrained_result(ty) || inline_ ||
        resumable_ || framed_ || (object_ && !method_results_open()) || chain_ || !clean_before(return_op_) ||
        may_show(code_.ops[return_op_]))
        return false;
    std::optional<OpenBytes> v = open_bytes_here(b, value);
    if (!v) return false;
    // A call's result is passed on with the bounds its callee gave.
    if (!value.get_if<lx::Call>()) result_bounds(b, value, ty, v->len);
    // The callee's bytes stay in the arena: this code's caller releases it.
    if (object_) store_fields(b);
    emit(b, inst::Store64{*result_to_, v->ptr});
    f_.blocks[b].term = term::Return{v->len};
    open_calls_ = true;
    return true;
}

bool FunctionTranslator::object_line_return(uint32_t b, const Lx& value, TypeId ty) {
    const auto* d = value.get_if<lx::Deref>();
    if (!d || !object_ || inline_ || resumable_ || framed_ || chain_ || !line_type(d->operand->ty) ||
        !unconstrained_result(ty) || !method_results_open() || !clean_before(return_op_) ||
        may_show(code_.ops[return_op_]))
        return false;
    std::optional<ObjectPath> p;
    if (const auto* n = d->operand->get_if<lx::Name>(); n && n->row == lx::kNoRow) {
        p.emplace();
        p->root = n;
    } else {
        p = object_path(*d->operand);
    }
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<uint32_t> line = p ? object_path_word(b, *p, d->operand->ty) : std::nullopt;
    if (!line) {
        f_.blocks[b].insts.resize(mark);
        return false;
    }
    const auto [ptr, len] = fetch_line(b, *line);
    emit_result_bounds(b, JitOperand::imm(0), JitOperand::imm(0), 1);
    store_fields(b);
    // The bytes stay in the arena: the caller releases it.
    emit(b, inst::Store64{*result_to_, ptr});
    f_.blocks[b].term = term::Return{len};
    open_calls_ = true;
    return true;
}

void FunctionTranslator::result_bounds(uint32_t b, const Lx& value, TypeId ty, std::optional<uint32_t> len,
                                       uint64_t static_len) {
    // An inlined body's result stays in its caller's code.
    if (inline_) {
        bounds_unknown_ = true;
        return;
    }
    auto r = cached_scalar_range(ctx_, ty, frame_);
    if (r && r->fast_kind == 2) {
        emit_result_bounds(b, JitOperand::imm(r->fast_a), JitOperand::imm(r->fast_dir == 0 ? 1 : 0), 0);
        return;
    }
    if (unconstrained_result(ty)) {
        // A literal of static bounds: those the interpreter gives it.
        std::optional<Value> literal;
        if (const auto* c = value.get_if<lx::Const>()) {
            literal = c->value;
        } else if (value.get_if<lx::Str>()) {
            auto info = cached_scalar_range(ctx_, value.ty, frame_);
            EvalResult v = info && info->dir != ScalarRangeInfo::kDynamic ? eval_expr(ctx_, value, frame_)
                                                                        : EvalResult(fail("dynamic"));
            if (v) literal = std::move(*v);
        }
        if (literal && literal->is_array()) {
            emit_result_bounds(b, JitOperand::imm(literal->array().left),
                               JitOperand::imm(literal->array().dir == Dir::To ? 1 : 0), 0);
            return;
        }
        if (whole_open_parameter(value)) {
            const ArrayParam& a = arrays_.at(value.get_if<lx::Local>()->slot);
            emit_result_bounds(b, JitOperand::var(a.left), JitOperand::var(a.asc), 0);
            return;
        }
        // A whole byte-array local: the bounds its declaration computed.
        if (const auto* l = value.get_if<lx::Local>()) {
            auto a = l->slot >= params_ ? arrays_.find(l->slot) : arrays_.end();
            if (a != arrays_.end() && a->second.local) {
                emit_result_bounds(b, JitOperand::var(a->second.left), JitOperand::var(a->second.asc), 0);
                return;
            }
        }
        // A concatenation: its type's index subtype's left bound and direction, unless it has no
        // elements.
        if (value.get_if<lx::Concat>()) {
            const TypeRow& row = ctx_.interp.run_types[value.ty];
            auto index = cached_scalar_range(ctx_, row.index, frame_);
            if (row.is_array() && index && index->fast_kind == 3 && index->dir <= 1 && (len || static_len > 0)) {
                JitOperand mode = JitOperand::imm(0);
                if (len) {
                    // No elements: no bounds given.
                    const uint32_t none = new_var(), m = new_var();
                    emit(b, inst::Bin{JitBinOp::Eq, none, *len, constant(b, 0)});
                    emit(b, inst::Select{m, none, constant(b, 2), constant(b, 0)});
                    mode = JitOperand::var(m);
                }
                emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ResultBounds)}, std::nullopt,
                                 {JitOperand::imm(index->left), JitOperand::imm(index->dir == 0 ? 1 : 0), mode}});
                return;
            }
        }
    }
    bounds_unknown_ = true;
    emit_result_bounds(b, JitOperand::imm(0), JitOperand::imm(0), 2);
}

bool FunctionTranslator::unconstrained_result(TypeId ty) const {
    auto r = cached_scalar_range(ctx_, ty, frame_);
    return r && r->fast_kind == 1 && r->dir == ScalarRangeInfo::kNoRange;
}

bool FunctionTranslator::array_return(uint32_t b, const Lx& value, TypeId ty) {
    if (open_return(b, value, ty) || object_line_return(b, value, ty)) return true;
    if (reads_open(value) && unconstrained_result(ty) && !inline_ && !resumable_ && !framed_ && !object_ && !chain_)
        return run_return(b, value);
    // A whole byte-array parameter of an unconstrained subtype: its bytes at their run-time
    // length (NamePkg's `return DefaultName`), also in a method that changes nothing.
    if (whole_open_parameter(value) && unconstrained_result(ty) && !inline_ && !resumable_ && !framed_ && !chain_ &&
        (!object_ || method_results_open()))
        return run_return(b, value);
    std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, value); });
    if (!v) return false;
    // Every return gives the same length; a static subtype's own (another is the interpreter's
    // error).
    auto r = cached_scalar_range(ctx_, ty, frame_);
    if (!r || (r->fast_kind == 2 && static_cast<uint64_t>(r->fast_b) != v->len))
        return refuse("a result of another length than its subtype");
    if (!result_len_) result_len_ = v->len;
    result_bounds(b, value, ty, std::nullopt, v->len);
    byte_returns_.push_back(ByteReturn{b, f_.blocks[b].insts.size(), v->len, return_op_, std::nullopt});
    emit(b, inst::MemMove{*result_to_, v->ptr, constant(b, v->len)});
    if (object_) store_fields(b);
    f_.blocks[b].term = term::Return{constant(b, 0)};
    return true;
}

bool FunctionTranslator::run_return(uint32_t b, const Lx& value) {
    std::optional<RunBytes> v = run_bytes(b, value);
    if (!v) return false;
    // The translated call's length where it is known (for callers of one length).
    uint32_t n = kOpenOnlyLength;
    const auto* sl = value.get_if<lx::Slice>();
    const std::optional<uint32_t> slot = array_slot(sl ? *sl->prefix : value);
    if (!sl) {
        n = arrays_.at(*slot).n;
    } else if (const auto* r = sl->range ? std::get_if<lx::Explicit>(&sl->range->kind) : nullptr) {
        std::optional<int64_t> kf = known_int(r->left);
        std::optional<int64_t> kl = kf ? known_int(r->right) : std::nullopt;
        const __int128 count = !kl ? -1 : r->dir == Dir::To ? __int128(*kl) - *kf + 1 : __int128(*kf) - *kl + 1;
        if (kl) n = count <= 0 ? 0 : count > kArenaLocalBytes ? kOpenOnlyLength : static_cast<uint32_t>(count);
    }
    if (!result_len_) result_len_ = n;
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    result_bounds(b, value, sub && sub->return_type ? *sub->return_type : value.ty, v->len);
    byte_returns_.push_back(ByteReturn{b, f_.blocks[b].insts.size(), n, return_op_, slot});
    const uint32_t len = new_var();
    emit(b, inst::Copy{len, v->len});
    emit(b, inst::MemMove{*result_to_, v->ptr, len});
    if (object_) store_fields(b);
    f_.blocks[b].term = term::Return{constant(b, 0)};
    return true;
}

bool FunctionTranslator::whole_open_parameter(const Lx& value) const {
    const auto* l = value.get_if<lx::Local>();
    auto a = l && l->slot < params_ ? arrays_.find(l->slot) : arrays_.end();
    return a != arrays_.end() && !a->second.local && !a->second.writable && unconstrained_result(value.ty);
}

// A record result with a flat layout: its image written into the caller's area.
bool FunctionTranslator::composite_result(TypeId t) {
    if (word_array_type(t)) {
        // The elements need no check beyond their own subtype's; the result's length is the
        // first return's.
        auto r = cached_scalar_range(ctx_, t, frame_);
        if (!r || (r->fast_kind != 1 && r->fast_kind != 2) || !element_range(t)) return false;
        composite_ = CompositeResult{nullptr, UINT32_MAX, 0};
        return true;
    }
    const sema::TypeDef& d = db_.types[sema::base_type(db_, t)];
    if (d.kind() != sema::TypeKind::Record) return false;
    std::shared_ptr<const FlatLayout> l = record_layout(ctx_, frame_, layouts_, t);
    if (!l) return false;
    composite_ = CompositeResult{l, 0, l->size};
    return true;
}

bool FunctionTranslator::record_return(uint32_t b, const Lx& value) {
    const FlatLayout& l = *composite_->layout;
    // Another function's record result, written by its code into this one's area.
    if (const auto* c = value.get_if<lx::Call>(); c && record_call(b, *c, value.ty, composite_->layout, *result_at_)) {
        if (object_) store_fields(b);
        f_.blocks[b].term = term::Return{constant(b, 0)};
        return true;
    }
    std::optional<uint32_t> from;
    // A record parameter, or a record field of one, of the same layout: its image as it is.
    if (std::optional<FlatPlace> at = flat_place(value); at && at->layout && same_layout(at->layout, &l))
        from = at->offset == 0 ? at->ptr : address(b, at->ptr, constant(b, static_cast<int64_t>(at->offset)));
    if (!from) from = record_image(b, value, l);
    if (!from) return refuse("a record result this code does not build");
    if (l.size > 0) emit(b, inst::MemMove{*result_at_, *from, constant(b, static_cast<int64_t>(l.size))});
    if (object_) store_fields(b);
    f_.blocks[b].term = term::Return{constant(b, 0)};
    return true;
}

bool FunctionTranslator::inout_record(uint32_t i) const {
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    if (!procedure_ || !sub || i >= sub->params.size() || method_frame(db_, frame_) || chain_ || bound_) return false;
    const auto* o = db_.decls[sub->params[i]].get_if<sema::ObjectData>();
    if (!o || o->cls != sema::ObjectClass::Variable || (o->mode != sema::Mode::Inout && o->mode != sema::Mode::Out) ||
        sema::base_kind(db_, o->type) != sema::TypeKind::Record)
        return false;
    // A nested procedure may read the actual's variable by its name, which the copy would hide.
    const sema::RegionId in = db_.decls[*code_.subprogram].region;
    return !in.valid() || (db_.regions[in].kind != sema::RegionKind::Process &&
                           db_.regions[in].kind != sema::RegionKind::Subprogram);
}

bool FunctionTranslator::frame_record_return(uint32_t b, const Lx& value) {
    const std::shared_ptr<const FlatLayout>& l = frame_result_->layout;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    // A record the frame holds (a local, a parameter, a field of one), an aggregate or a call's
    // result: its image in scratch bytes first, as building it may read the frame.
    std::optional<uint32_t> from;
    if (std::optional<RecordArg> r = frame_record_arg(b, value, value.ty); r && same_layout(r->layout.get(), l.get()))
        from = r->ptr;
    if (!from) {
        f_.blocks[b].insts.resize(mark);
        f_.area_size = std::max(area, tables_end_);
        from = record_image(b, value, *l);
    }
    if (!from) return false;
    const uint32_t at = new_var();
    emit(b, inst::Alloc{at, constant(b, static_cast<int64_t>(l->size))});
    emit(b, inst::MemMove{at, *from, constant(b, static_cast<int64_t>(l->size))});
    // The two result words: 0, then the image's address.
    const uint32_t first = new_var(), second = new_var();
    emit(b, inst::Const{first, 0});
    emit(b, inst::Copy{second, at});
    f_.blocks[b].term = term::Return{first};
    ++frame_returns_;
    return true;
}

bool FunctionTranslator::frame_byte_return(uint32_t b, const Lx& value, TypeId ty) {
    // The bounds: a static result subtype's (the value of its length), else those of a name
    // whose subtype is static (a local, a field, an element), which the value keeps.
    auto r = cached_scalar_range(ctx_, ty, frame_);
    if (!r || (r->fast_kind != 1 && r->fast_kind != 2)) return false;
    std::optional<std::pair<int64_t, bool>> bounds;
    if (r->fast_kind == 2 && r->dir <= 1) {
        bounds = std::pair{r->fast_a, r->dir == 0};
    } else if (unconstrained_result(ty) && value.ty.valid() &&
               (value.get_if<lx::Local>() || value.get_if<lx::Field>() || value.get_if<lx::Index>())) {
        auto own = cached_scalar_range(ctx_, value.ty, frame_);
        if (own && own->fast_kind == 2 && own->dir <= 1) bounds = std::pair{own->fast_a, own->dir == 0};
    } else if (const auto* c = value.get_if<lx::Call>(); c && !c->object && unconstrained_result(ty)) {
        // std_logic_1164's vector logical operators and conversions: `1 to n`.
        const uint32_t w = native_kind(ctx_.interp, c->func);
        const NativeKind k = (w & 0xFF) == kNativeNone ? NativeKind{} : NativeKind::from_word(w);
        if ((w & 0xFF) != kNativeNone &&
            (k.tag == NativeKind::LogicV || k.tag == NativeKind::NotV || k.tag == NativeKind::ConvertV))
            bounds = std::pair{int64_t{1}, true};
    }
    if (!bounds) return false;
    std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, value); });
    if (!v) return false;
    if (r->fast_kind == 2 && static_cast<uint64_t>(r->fast_b) != v->len)
        return false;
    const uint32_t at = new_var();
    emit(b, inst::Alloc{at, constant(b, std::max<int64_t>(v->len, 8))});
    if (v->len > 0) emit(b, inst::MemMove{at, v->ptr, constant(b, v->len)});
    // Four consecutive result words.
    const uint32_t first = new_var(), ptr = new_var(), left = new_var(), asc = new_var();
    emit(b, inst::Const{first, v->len});
    emit(b, inst::Copy{ptr, at});
    emit(b, inst::Const{left, bounds->first});
    emit(b, inst::Const{asc, bounds->second ? 1 : 0});
    f_.blocks[b].term = term::Return{first};
    ++frame_returns_;
    return true;
}

// An integer-array result: an integer-array parameter or local, or a positional aggregate of
// integers, of the same length at every return; a static result subtype gives its bounds (and
// its length, another being the interpreter's error).
bool FunctionTranslator::word_return(uint32_t b, const Lx& value, TypeId ty) {
    auto r = cached_scalar_range(ctx_, ty, frame_);
    std::optional<std::pair<int64_t, int64_t>> elements = element_range(ty);
    if (!r || !elements) return false;
    if (value.get_if<lx::Call>()) return word_call_return(b, value, *r, *elements);
    const ArrayParam* a = word_array(value);
    const auto* agg = a ? nullptr : value.get_if<lx::Aggregate>();
    uint32_t n = 0;
    if (a) {
        // The value's elements must lie in the result's element subtype.
        std::optional<std::pair<int64_t, int64_t>> own = element_range(value.ty);
        if (!own || own->first < elements->first || own->second > elements->second)
            return refuse("an integer-array result of a wider element subtype");
        n = a->n;
    } else if (agg && !agg->elements.empty() && agg->elements.size() <= kFunctionAreaBytes / 8) {
        for (const LElement& el : agg->elements)
            if (!el.choices.empty()) return refuse("an integer-array result of an aggregate with choices");
        n = static_cast<uint32_t>(agg->elements.size());
    } else {
        return refuse("an integer-array result this code does not build");
    }
    if (composite_->length != UINT32_MAX && composite_->length != n) return refuse("results of several lengths");
    if (r->fast_kind == 2 && static_cast<uint64_t>(r->fast_b) != n)
        return refuse("a result of another length than its subtype");
    if (a && !a->local) word_arrays_.at(value.get_if<lx::Local>()->slot).fixed = true;
    composite_->length = n;
    composite_->size = 16 + uint64_t(n) * 8;
    // The bounds: the subtype's, or the value's own (an aggregate's: its index subtype's left,
    // ascending).
    uint32_t left = 0, asc = 0;
    if (r->fast_kind == 2) {
        left = constant(b, r->fast_a);
        asc = constant(b, r->fast_dir == 0 ? 1 : 0);
    } else if (a) {
        left = a->left;
        asc = a->asc;
    } else {
        const TypeRow& row = ctx_.interp.run_types[ty];
        auto index = cached_scalar_range(ctx_, row.index, frame_);
        if (!index || index->fast_kind != 3 || index->dir > 1) return refuse("an aggregate result of an index subtype not static");
        left = constant(b, index->left);
        asc = constant(b, index->dir == 0 ? 1 : 0);
    }
    const uint32_t elements_at = address(b, *result_at_, constant(b, 16));
    if (a) {
        if (n > 0) emit(b, inst::MemMove{elements_at, a->ptr, constant(b, static_cast<int64_t>(n) * 8)});
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            std::optional<uint32_t> v = expr(b, agg->elements[i].value);
            if (!v) return false;
            emit(b, inst::Check{*v, elements->first, elements->second, row_element(ty), true});
            emit(b, inst::Store64{address(b, elements_at, constant(b, static_cast<int64_t>(i) * 8)), *v});
        }
    }
    emit(b, inst::Store64{*result_at_, left});
    emit(b, inst::Store64{address(b, *result_at_, constant(b, 8)), asc});
    if (object_) store_fields(b);
    f_.blocks[b].term = term::Return{constant(b, 0)};
    return true;
}

// Another function's integer-array result, written by its code into this one's area; a static
// result subtype gives its bounds.
bool FunctionTranslator::word_call_return(uint32_t b, const Lx& value, const ScalarRangeInfo& r,
                                          std::pair<int64_t, int64_t> elements) {
    std::optional<std::pair<int64_t, int64_t>> own = element_range(value.ty);
    if (!own || own->first < elements.first || own->second > elements.second)
        return refuse("an integer-array result of a wider element subtype");
    uint32_t want = composite_->length;
    if (want == UINT32_MAX && r.fast_kind == 2 && r.fast_b >= 0 && r.fast_b < UINT32_MAX)
        want = static_cast<uint32_t>(r.fast_b);
    std::optional<WordArrayResult> res = word_array_call(b, value, want, *result_at_);
    if (!res) return refuse("an integer-array result this code does not build");
    if (r.fast_kind == 2 && static_cast<uint64_t>(r.fast_b) != res->length)
        return refuse("a result of another length than its subtype");
    composite_->length = res->length;
    composite_->size = 16 + uint64_t(res->length) * 8;
    if (r.fast_kind == 2) {
        emit(b, inst::Store64{*result_at_, constant(b, r.fast_a)});
        emit(b, inst::Store64{address(b, *result_at_, constant(b, 8)), constant(b, r.fast_dir == 0 ? 1 : 0)});
    }
    if (object_) store_fields(b);
    f_.blocks[b].term = term::Return{constant(b, 0)};
    return true;
}

bool FunctionTranslator::word_local(uint32_t b, uint64_t k, const op::Elab& e) {
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) || e.shape ||
        !word_array_type(o->type) || resumable_ || inline_ || !code_.slots)
        return false;
    std::optional<uint32_t> slot = code_.slots->find(e.decl);
    if (!slot || *slot < params_ || word_arrays_.contains(*slot) || arrays_.contains(*slot)) return false;
    auto info = cached_scalar_range(ctx_, o->type, frame_);
    std::optional<std::pair<int64_t, int64_t>> elements = element_range(o->type);
    auto element = cached_scalar_range(ctx_, ctx_.interp.run_types[o->type].element, frame_);
    if (!info || !elements || !element || element->fast_kind != 3 || element->dir > 1) return false;
    ArrayParam a;
    a.local = true;
    if (!index_bounds(b, o->type, *info, a)) return false;
    std::optional<uint32_t> off = a.n <= kFunctionAreaBytes / 8 ? bytes_area(std::max<uint32_t>(a.n * 8, 8)) : std::nullopt;
    if (!off) return refuse("integer-array locals beyond the scratch area");
    a.ptr = new_var();
    emit(b, inst::Area{a.ptr, *off});
    std::optional<uint32_t> fill;
    const auto* agg = e.init ? e.init->get_if<lx::Aggregate>() : nullptr;
    if (!e.init) {
        // The element subtype's left value in every element.
        fill = constant(b, element->left);
    } else if (agg && agg->elements.size() == 1 && agg->elements[0].choices.size() == 1 &&
               std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind)) {
        fill = expr(b, agg->elements[0].value);
        if (!fill) return false;
        emit(b, inst::Check{*fill, elements->first, elements->second, row_element(o->type), true});
    } else if (const ArrayParam* from = word_array(*e.init)) {
        // Another integer array of the same length (checked here: another gives the call up).
        const uint32_t other = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, other, from->len, constant(b, a.n)});
        emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        std::optional<std::pair<int64_t, int64_t>> own = element_range(e.init->ty);
        if (!own || own->first < elements->first || own->second > elements->second)
            return refuse("an integer-array local of a narrower element subtype");
        if (a.n > 0) emit(b, inst::MemMove{a.ptr, from->ptr, constant(b, static_cast<int64_t>(a.n) * 8)});
    } else if (agg && agg->elements.size() == a.n && a.n <= kFunctionAreaBytes / 8 &&
               std::all_of(agg->elements.begin(), agg->elements.end(),
                           [](const LElement& el) { return el.choices.empty(); })) {
        // A positional aggregate of as many elements, each checked against the element subtype.
        for (uint32_t i = 0; i < a.n; ++i) {
            std::optional<uint32_t> v = expr(b, agg->elements[i].value);
            if (!v) return false;
            emit(b, inst::Check{*v, elements->first, elements->second, row_element(o->type), true});
            emit(b, inst::Store64{address(b, a.ptr, constant(b, static_cast<int64_t>(i) * 8)), *v});
        }
    } else {
        return refuse("an integer-array local of an initial value not computed here");
    }
    if (fill)
        for (uint32_t i = 0; i < a.n; ++i)
            emit(b, inst::Store64{address(b, a.ptr, constant(b, static_cast<int64_t>(i) * 8)), *fill});
    word_arrays_.emplace(*slot, a);
    array_locals_.push_back(k);
    return true;
}

bool FunctionTranslator::word_store(uint32_t b, const op::VarAssign& s) {
    const auto* x = s.target.get_if<lx::Index>();
    const auto* l = x && x->indexes.size() == 1 ? x->prefix->get_if<lx::Local>() : nullptr;
    auto it = l ? word_arrays_.find(l->slot) : word_arrays_.end();
    if (it == word_arrays_.end() || !it->second.local || !word_type(db_, s.target.ty)) return false;
    const ArrayParam a = it->second;
    std::optional<std::pair<int64_t, int64_t>> range = static_range(s.target.ty);
    std::optional<uint32_t> i = range ? expr(b, x->indexes[0]) : std::nullopt;
    std::optional<uint32_t> v = i ? expr(b, s.value) : std::nullopt;
    if (!v) return false;
    emit(b, inst::Check{*v, range->first, range->second, s.target.ty.value, true});
    const uint32_t pos = position(b, a, *i), off = new_var();
    emit(b, inst::Bin{JitBinOp::Mul, off, pos, constant(b, 8)});
    emit(b, inst::Store64{address(b, a.ptr, off), *v});
    return true;
}

// The elements of array `a` are all integers (`real` false) or all REALs.
bool scalar_elements(const Array& a, bool real) {
    if (!a.elems.is_vals()) return !real;
    return std::all_of(a.elems.vals.begin(), a.elems.vals.end(),
                       [&](const Value& e) { return real ? e.is_real() : e.is_int(); });
}

std::optional<uint8_t> FunctionTranslator::grid_parameter(const sema::ObjectData& o, const Value& v) const {
    const bool in = o.cls == sema::ObjectClass::Constant && o.mode == sema::Mode::In;
    const bool written = procedure_ && o.cls == sema::ObjectClass::Variable &&
                         (o.mode == sema::Mode::Out || o.mode == sema::Mode::Inout);
    if ((!in && !written) || is_byte_value_type(db_, o.type) || !v.is_array() || v.array().length() > UINT32_MAX)
        return std::nullopt;
    const sema::TypeDef& d = db_.types[sema::base_type(db_, o.type)];
    if (d.kind() != sema::TypeKind::Array) return std::nullopt;
    const auto& t = d.as<sema::ArrayDef>();
    const bool real = reals_ && is_real_class(db_, t.element);
    if (t.indexes.size() > 2 || (!real && !word_type(db_, t.element))) return std::nullopt;
    const bool matrix = t.indexes.size() == 2;
    // One-dimensional integer arrays of mode in are the word arrays' (`EntryParams` kind 5).
    if (!real && !matrix && in) return std::nullopt;
    const Array& a = v.array();
    if (matrix) {
        // One array per row, all of one length.
        std::optional<uint64_t> cols;
        for (uint64_t r = 0; r < a.length(); ++r) {
            const Value row = array_get(a, r);
            if (!row.is_array() || (cols && row.array().length() != *cols) || !scalar_elements(row.array(), real))
                return std::nullopt;
            cols = row.array().length();
        }
        if (a.length() == 0 || (cols && *cols * a.length() > UINT32_MAX)) return std::nullopt;
    } else if (!scalar_elements(a, real)) {
        return std::nullopt;
    }
    return uint8_t((real ? kGridReal : 0) | (matrix ? kGridMatrix : 0) | (written ? kGridWritten : 0));
}

std::optional<uint32_t> FunctionTranslator::grid_address(uint32_t b, const ArrayParam& g, const lx::Index& x) {
    if (x.indexes.size() != (g.matrix ? 2u : 1u)) return std::nullopt;
    std::optional<uint32_t> i = expr(b, x.indexes[0]);
    std::optional<uint32_t> j = i && g.matrix ? expr(b, x.indexes[1]) : i;
    if (!j) return std::nullopt;
    uint32_t pos = position(b, g, *i);
    if (g.matrix) {
        ArrayParam cols;
        cols.left = g.left2;
        cols.asc = g.asc2;
        cols.len = g.len2;
        const uint32_t col = position(b, cols, *j), row = new_var(), at = new_var();
        emit(b, inst::Bin{JitBinOp::Mul, row, pos, g.len2});
        emit(b, inst::Bin{JitBinOp::Add, at, row, col});
        pos = at;
    }
    const uint32_t off = new_var();
    emit(b, inst::Bin{JitBinOp::Mul, off, pos, constant(b, 8)});
    return address(b, g.ptr, off);
}

std::optional<uint32_t> FunctionTranslator::grid_read(uint32_t b, const lx::Index& x, TypeId ty) {
    const ArrayParam* g = grid(*x.prefix);
    if (!g || (g->real ? !is_real_class(db_, ty) : !word_type(db_, ty))) return std::nullopt;
    std::optional<uint32_t> at = grid_address(b, *g, x);
    if (!at) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Load64{t, *at});
    return t;
}

bool FunctionTranslator::grid_store(uint32_t b, const op::VarAssign& s) {
    const auto* x = s.target.get_if<lx::Index>();
    const ArrayParam* g = x ? grid(*x->prefix) : nullptr;
    if (!g || !g->writable) return false;
    std::optional<uint32_t> v;
    if (g->real) {
        if (!is_real_class(db_, s.target.ty)) return false;
        v = real_expr(b, s.value);
        if (!v) {
            real_call_why(s.value);
            return false;
        }
        b = real_block_;
        if (!emit_real_range_check(*this, *v, s.target.ty)) return false;
    } else {
        std::optional<std::pair<int64_t, int64_t>> range = word_type(db_, s.target.ty) ? static_range(s.target.ty)
                                                                                        : std::nullopt;
        v = range ? expr(b, s.value) : std::nullopt;
        if (!v) return false;
        emit(b, inst::Check{*v, range->first, range->second, s.target.ty.value, true});
    }
    std::optional<uint32_t> at = grid_address(b, *g, *x);
    if (!at) return false;
    emit(b, inst::Store64{*at, *v});
    return true;
}

bool FunctionTranslator::record_local(uint32_t b, uint64_t k, const op::Elab& e) {
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) || e.shape ||
        resumable_ || inline_ || chain_ || !code_.slots || sema::base_kind(db_, o->type) != sema::TypeKind::Record)
        return false;
    std::optional<uint32_t> slot = code_.slots->find(e.decl);
    if (!slot || *slot < params_ || records_.contains(*slot)) return false;
    std::shared_ptr<const FlatLayout> l = record_layout(ctx_, frame_, layouts_, o->type);
    if (!l || l->size == 0) return refuse(fmt::format("a record local of type {} without a flat layout",
                                                      sema::type_display_name(db_, o->type)));
    std::optional<uint32_t> off = l->size <= kFunctionAreaBytes ? bytes_area(static_cast<uint32_t>(l->size)) : std::nullopt;
    if (!off) return refuse("record locals beyond the scratch area");
    const uint32_t p = new_var();
    emit(b, inst::Area{p, *off});
    if (e.init) {
        if (!record_into(b, *e.init, *l, p)) return refuse("a record local of an initial value not computed here");
    } else {
        // The subtype's default, its image known now: the same at every call only for a
        // static subtype.
        if (!type_is_static(ctx_.interp.statics, db_, o->type))
            return refuse("a record local without an initial value of a subtype not known here");
        EvalResult v = default_value(ctx_, o->type, frame_);
        if (!v) return false;
        const Lx d{o->type, {}, lx::Const{std::move(*v)}};
        if (!record_into(b, d, *l, p)) return refuse("a record local whose default this code does not build");
    }
    records_.emplace(*slot, RecordParam{p, std::move(l), true});
    array_locals_.push_back(k);
    return true;
}

bool FunctionTranslator::record_into(uint32_t b, const Lx& e, const FlatLayout& layout, uint32_t to) {
    if (std::optional<FlatPlace> at = flat_place(e); at && at->layout && same_layout(at->layout, &layout)) {
        const uint32_t from =
            at->offset == 0 ? at->ptr : address(b, at->ptr, constant(b, static_cast<int64_t>(at->offset)));
        emit(b, inst::MemMove{to, from, constant(b, static_cast<int64_t>(layout.size))});
        return true;
    }
    // Built apart first: the value may read the record it is stored into.
    std::optional<uint32_t> image = record_image(b, e, layout);
    if (!image) return false;
    emit(b, inst::MemMove{to, *image, constant(b, static_cast<int64_t>(layout.size))});
    return true;
}

bool FunctionTranslator::record_store(uint32_t b, const op::VarAssign& a) {
    // The record local at the root of the target.
    const Lx* root = &a.target;
    while (true) {
        if (const auto* f = root->get_if<lx::Field>()) root = &*f->prefix;
        else if (const auto* x = root->get_if<lx::Index>(); x && root == &a.target) root = &*x->prefix;
        else break;
    }
    const auto* l = root->get_if<lx::Local>();
    auto it = l ? records_.find(l->slot) : records_.end();
    if (it == records_.end() || !(it->second.local || it->second.writable)) return false;
    const size_t mark = f_.blocks[b].insts.size();
    auto undo = [&] {
        f_.blocks[b].insts.resize(mark);
        return false;
    };
    auto at_offset = [&](const FlatPlace& at) {
        return at.offset == 0 ? at.ptr : address(b, at.ptr, constant(b, static_cast<int64_t>(at.offset)));
    };
    if (const auto* x = a.target.get_if<lx::Index>()) {
        // An element of a byte or integer array field.
        std::optional<FlatPlace> at = x->indexes.size() == 1 ? flat_place(*x->prefix) : std::nullopt;
        if (!at || !at->field || (at->field->kind != FlatKind::Bytes && at->field->kind != FlatKind::Ints) ||
            at->field->length > UINT32_MAX || !word_type(db_, a.target.ty))
            return false;
        const FlatField& field = *at->field;
        std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
        std::optional<uint32_t> i = range ? expr(b, x->indexes[0]) : std::nullopt;
        std::optional<uint32_t> v = i ? expr(b, a.value) : std::nullopt;
        if (!v) return undo();
        emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
        ArrayParam arr;
        arr.left = constant(b, field.left);
        arr.asc = constant(b, field.ascending ? 1 : 0);
        arr.len = constant(b, static_cast<int64_t>(field.length));
        const uint32_t pos = position(b, arr, *i), base = at_offset(*at);
        if (field.kind == FlatKind::Bytes) {
            emit(b, inst::Store8{base, pos, *v});
            return true;
        }
        const uint32_t off = new_var();
        emit(b, inst::Bin{JitBinOp::Mul, off, pos, constant(b, 8)});
        emit(b, inst::Store64{address(b, base, off), *v});
        return true;
    }
    std::optional<FlatPlace> at = flat_place(a.target);
    if (!at) return false;
    if (!at->field || at->field->kind == FlatKind::Record) {
        // The whole record, or a record field.
        const FlatLayout* layout = at->field ? at->field->record.get() : at->layout;
        if (!layout || !record_into(b, a.value, *layout, at_offset(*at))) return undo();
        return true;
    }
    const FlatField& field = *at->field;
    switch (field.kind) {
        case FlatKind::Int: {
            std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
            std::optional<uint32_t> v = range ? expr(b, a.value) : std::nullopt;
            if (!v) return undo();
            emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
            emit(b, inst::Store64{at_offset(*at), *v});
            return true;
        }
        case FlatKind::Bytes: {
            if (others_fill(b, a.value, at_offset(*at), static_cast<uint32_t>(field.length))) return true;
            undo();
            // A value of the field's length (another is the interpreter's error).
            std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, a.value); });
            if (!v || v->len != field.length) return undo();
            emit(b, inst::MemMove{at_offset(*at), v->ptr, constant(b, static_cast<int64_t>(field.length))});
            return true;
        }
        case FlatKind::Ints: {
            // An integer-array field of the same bounds, or another integer array of the field's
            // length and element subtype.
            if (std::optional<FlatPlace> src = flat_place(a.value);
                src && src->field && src->field->kind == FlatKind::Ints && src->field->length == field.length) {
                std::optional<std::pair<int64_t, int64_t>> own = element_range(a.value.ty);
                std::optional<std::pair<int64_t, int64_t>> want = own ? element_range(a.target.ty) : std::nullopt;
                if (!want || own->first < want->first || own->second > want->second) return undo();
                if (field.length > 0)
                    emit(b, inst::MemMove{at_offset(*at), at_offset(*src),
                                          constant(b, static_cast<int64_t>(field.length) * 8)});
                return true;
            }
            const ArrayParam* from = word_array(a.value);
            std::optional<std::pair<int64_t, int64_t>> own = from ? element_range(a.value.ty) : std::nullopt;
            std::optional<std::pair<int64_t, int64_t>> want = own ? element_range(a.target.ty) : std::nullopt;
            if (!want || own->first < want->first || own->second > want->second) return undo();
            const uint32_t other = new_var();
            emit(b, inst::Bin{JitBinOp::Ne, other, from->len, constant(b, static_cast<int64_t>(field.length))});
            emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
            if (field.length > 0)
                emit(b, inst::MemMove{at_offset(*at), from->ptr, constant(b, static_cast<int64_t>(field.length) * 8)});
            return true;
        }
        default:
            return undo();
    }
}

std::optional<int64_t> FunctionTranslator::known_bound(const ArrayParam& a, uint8_t which) {
    if (!a.at) return std::nullopt;
    if (a.open) a.asked = true;
    const auto [l, r] = *a.at;
    switch (which) {
        case 0: return l;
        case 1: return r;
        case 2: return a.at_asc ? r : l;
        case 3: return a.at_asc ? l : r;
        default: return static_cast<int64_t>(a.n);
    }
}

namespace {
std::optional<int64_t> known_arith(ProgBinOp op, int64_t a, int64_t b) {
    int64_t out = 0;
    switch (op) {
        case ProgBinOp::Add: return __builtin_add_overflow(a, b, &out) ? std::nullopt : std::optional(out);
        case ProgBinOp::Sub: return __builtin_sub_overflow(a, b, &out) ? std::nullopt : std::optional(out);
        case ProgBinOp::Mul: return __builtin_mul_overflow(a, b, &out) ? std::nullopt : std::optional(out);
        case ProgBinOp::Div:
        case ProgBinOp::Rem:
        case ProgBinOp::Mod: {
            if (b == 0 || (a == INT64_MIN && b == -1)) return std::nullopt;
            if (op == ProgBinOp::Div) return a / b;
            const int64_t r = a % b;
            return op == ProgBinOp::Mod && r != 0 && ((r < 0) != (b < 0)) ? r + b : r;
        }
        default: return std::nullopt;
    }
}
}  // namespace

std::optional<int64_t> FunctionTranslator::known_slot(uint32_t slot) const {
    if (auto k = known_.find(slot); k != known_.end()) return k->second;
    // A chain form serves every call: its sample frame's parameters are no call's values.
    if (slot >= params_ || arrays_.contains(slot) || chain_) return std::nullopt;
    const auto& slots = frame_.scope->slots;
    if (slot >= slots.size() || !slots[slot] || !slots[slot]->is_int()) return std::nullopt;
    return slots[slot]->int_value();
}

std::optional<int64_t> FunctionTranslator::known_prog(const Prog& p) const {
    std::array<std::optional<int64_t>, 16> regs{};
    for (const ProgOp& op : p.code) {
        if (const auto* c = std::get_if<prog::Const>(&op); c && c->dst < 16) {
            regs[c->dst] = c->v;
        } else if (const auto* sl = std::get_if<prog::Slot>(&op); sl && sl->dst < 16) {
            regs[sl->dst] = known_slot(sl->slot);
        } else if (const auto* x = std::get_if<prog::Bin>(&op);
                   x && x->dst < 16 && x->a < 16 && x->b < 16 && regs[x->a] && regs[x->b]) {
            regs[x->dst] = known_arith(x->op, *regs[x->a], *regs[x->b]);
        } else if (const auto* bd = std::get_if<prog::Bound>(&op); bd && bd->dst < 16) {
            auto a = arrays_.find(bd->slot);
            regs[bd->dst] = a == arrays_.end() ? std::nullopt : known_bound(a->second, bd->which);
        } else {
            return std::nullopt;
        }
    }
    return p.result < 16 ? regs[p.result] : std::nullopt;
}

std::optional<int64_t> FunctionTranslator::known_int(const Lx& e) const {
    if (const auto* c = e.get_if<lx::Const>()) return c->value.is_int() ? std::optional(c->value.int_value()) : std::nullopt;
    if (const auto* l = e.get_if<lx::Local>()) return known_slot(l->slot);
    if (const auto* p = e.get_if<lx::ProgNode>()) return known_prog(p->prog);
    if (const auto* cv = e.get_if<lx::Convert>()) return word_type(db_, cv->operand->ty) ? known_int(*cv->operand) : std::nullopt;
    if (const auto* at = e.get_if<lx::Attr>()) {
        const auto* prefix = std::get_if<platform::Box<Lx>>(&at->prefix);
        const ArrayParam* a = prefix && *prefix && !at->arg ? array_param(**prefix) : nullptr;
        if (!a) return std::nullopt;
        switch (at->attr) {
            case AttrKind::Left: return known_bound(*a, 0);
            case AttrKind::Right: return known_bound(*a, 1);
            case AttrKind::High: return known_bound(*a, 2);
            case AttrKind::Low: return known_bound(*a, 3);
            case AttrKind::Length: return known_bound(*a, 4);
            default: return std::nullopt;
        }
    }
    if (const auto* x = e.get_if<lx::Binary>()) {
        if (x->real) return std::nullopt;
        std::optional<int64_t> l = known_int(*x->a);
        std::optional<int64_t> r = l ? known_int(*x->b) : std::nullopt;
        if (!r) return std::nullopt;
        switch (x->op) {
            case PredefOp::Add: return known_arith(ProgBinOp::Add, *l, *r);
            case PredefOp::Sub: return known_arith(ProgBinOp::Sub, *l, *r);
            case PredefOp::Mul: return known_arith(ProgBinOp::Mul, *l, *r);
            case PredefOp::Div: return known_arith(ProgBinOp::Div, *l, *r);
            case PredefOp::Mod: return known_arith(ProgBinOp::Mod, *l, *r);
            case PredefOp::Rem: return known_arith(ProgBinOp::Rem, *l, *r);
            case PredefOp::Minimum: return std::min(*l, *r);
            case PredefOp::Maximum: return std::max(*l, *r);
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<int64_t> FunctionTranslator::array_bound_int(const Lx& e, std::vector<uint32_t>& used) const {
    // Lengths only: the entry checks a parameter's length, not its bounds. A local checks its
    // own length, an alias its object's.
    auto bound = [&](uint32_t slot, uint8_t which) -> std::optional<int64_t> {
        auto it = arrays_.find(slot);
        if (it == arrays_.end() || which != 4 || (slot >= params_ && !it->second.local && slot < kAliasSlots))
            return std::nullopt;
        std::optional<int64_t> v = known_bound(it->second, which);
        if (v) used.push_back(slot);
        return v;
    };
    if (const auto* c = e.get_if<lx::Const>()) return c->value.is_int() ? std::optional(c->value.int_value()) : std::nullopt;
    if (const auto* cv = e.get_if<lx::Convert>())
        return word_type(db_, cv->operand->ty) ? array_bound_int(*cv->operand, used) : std::nullopt;
    if (const auto* at = e.get_if<lx::Attr>()) {
        const auto* prefix = std::get_if<platform::Box<Lx>>(&at->prefix);
        std::optional<uint32_t> slot = prefix && *prefix && !at->arg ? array_slot(**prefix) : std::nullopt;
        if (!slot) return std::nullopt;
        return at->attr == AttrKind::Length ? bound(*slot, 4) : std::nullopt;
    }
    if (const auto* p = e.get_if<lx::ProgNode>()) {
        std::array<std::optional<int64_t>, 16> regs{};
        for (const ProgOp& op : p->prog.code) {
            if (const auto* c = std::get_if<prog::Const>(&op); c && c->dst < 16) {
                regs[c->dst] = c->v;
            } else if (const auto* x = std::get_if<prog::Bin>(&op);
                       x && x->dst < 16 && x->a < 16 && x->b < 16 && regs[x->a] && regs[x->b]) {
                regs[x->dst] = known_arith(x->op, *regs[x->a], *regs[x->b]);
            } else if (const auto* bd = std::get_if<prog::Bound>(&op); bd && bd->dst < 16) {
                regs[bd->dst] = bound(bd->slot, bd->which);
            } else {
                return std::nullopt;
            }
        }
        return p->prog.result < 16 ? regs[p->prog.result] : std::nullopt;
    }
    if (const auto* x = e.get_if<lx::Binary>()) {
        if (x->real) return std::nullopt;
        std::optional<int64_t> l = array_bound_int(*x->a, used);
        std::optional<int64_t> r = l ? array_bound_int(*x->b, used) : std::nullopt;
        if (!r) return std::nullopt;
        switch (x->op) {
            case PredefOp::Add: return known_arith(ProgBinOp::Add, *l, *r);
            case PredefOp::Sub: return known_arith(ProgBinOp::Sub, *l, *r);
            case PredefOp::Mul: return known_arith(ProgBinOp::Mul, *l, *r);
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<FunctionTranslator::ArrayBoundRange> FunctionTranslator::array_bound_range(TypeId t) {
    // Only where a give-up hands the whole call to the interpreter.
    if (inline_ || framed_ || chain_ || procedure_ || object_ || resumable_ || !t.valid() || !word_type(db_, t))
        return std::nullopt;
    auto info = cached_scalar_range(ctx_, t, frame_);
    if (!info || !info->checkable || info->dir != ScalarRangeInfo::kDynamic) return std::nullopt;
    const RunTypes& types = ctx_.interp.run_types;
    const RunConstraint* c = types.constraint_of(types[t]);
    if (!c || c->kind != RunConstraintKind::Range || !c->range.valid()) return std::nullopt;
    const LRange range = lower_range(LowerCtx{db_, code_.slots.get(), nullptr}, c->range);
    const auto* ex = std::get_if<lx::Explicit>(&range.kind);
    if (!ex) return std::nullopt;
    std::vector<uint32_t> used;
    std::optional<int64_t> l = array_bound_int(ex->left, used);
    std::optional<int64_t> r = l ? array_bound_int(ex->right, used) : std::nullopt;
    if (!r) return std::nullopt;
    const int64_t lo = ex->dir == Dir::To ? *l : *r, hi = ex->dir == Dir::To ? *r : *l;
    // A null range, or one outside the base type's or the type mark's: the interpreter's business.
    std::optional<std::pair<int64_t, int64_t>> base = static_range(sema::base_type(db_, t));
    if (lo > hi || !base || lo < base->first || hi > base->second) return std::nullopt;
    const TypeId mark = types[t].parent;
    std::optional<std::pair<int64_t, int64_t>> marked = mark.valid() ? static_range(mark) : base;
    if (!marked || lo < marked->first || hi > marked->second) return std::nullopt;
    for (const uint32_t slot : used)
        if (slot < params_) arrays_.at(slot).fixed = true;
    return ArrayBoundRange{lo, hi, *l};
}

bool FunctionTranslator::check_range(uint32_t b, uint32_t v, TypeId ty) {
    if (std::optional<std::pair<int64_t, int64_t>> r = static_range(ty)) {
        emit(b, inst::Check{v, r->first, r->second, ty.value, true});
        return true;
    }
    std::optional<ArrayBoundRange> r = array_bound_range(ty);
    if (!r) return false;
    const uint32_t below = new_var(), above = new_var(), out = new_var();
    emit(b, inst::Bin{JitBinOp::Lt, below, v, constant(b, r->lo)});
    emit(b, inst::Bin{JitBinOp::Gt, above, v, constant(b, r->hi)});
    emit(b, inst::Bin{JitBinOp::Or, out, below, above});
    emit(b, inst::FailIf{out, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
    return true;
}

std::optional<int64_t> FunctionTranslator::known_call(const Lx& e) {
    const auto* c = e.get_if<lx::Call>();
    if (!c || c->object || chain_ || inline_ || !word_type(db_, e.ty)) return std::nullopt;
    const auto* sub = db_.decls[c->func].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || sub->purity != sema::Purity::Pure || !sub->return_type) return std::nullopt;
    for (size_t i = 0; i < c->args.size(); ++i) {
        const Lx* x = call_argument(*c, i);
        if (!x || !known_int(*x)) return std::nullopt;
    }
    if (subprogram_may_report(ctx_.interp, units_.write_sets, c->func)) return std::nullopt;
    EvalResult v = eval_expr(ctx_, e, frame_);
    if (!v || !v->is_int()) return std::nullopt;
    return v->int_value();
}

uint32_t FunctionTranslator::bounds_outside(uint32_t b, uint32_t asc, uint32_t left, uint32_t right,
                                            std::pair<int64_t, int64_t> in) {
    const uint32_t lo = new_var(), hi = new_var(), lo_out = new_var(), lo_in = new_var(), hi_out = new_var(),
                   hi_in = new_var(), out = new_var();
    emit(b, inst::Select{lo, asc, left, right});
    emit(b, inst::Select{hi, asc, right, left});
    emit(b, inst::Bin{JitBinOp::Lt, lo_out, lo, constant(b, in.first)});
    emit(b, inst::Bin{JitBinOp::Gt, lo_in, lo, constant(b, in.second)});
    emit(b, inst::Bin{JitBinOp::Lt, hi_out, hi, constant(b, in.first)});
    emit(b, inst::Bin{JitBinOp::Gt, hi_in, hi, constant(b, in.second)});
    emit(b, inst::Bin{JitBinOp::Or, out, lo_out, lo_in});
    emit(b, inst::Bin{JitBinOp::Or, out, out, hi_out});
    emit(b, inst::Bin{JitBinOp::Or, out, out, hi_in});
    return out;
}

bool FunctionTranslator::array_local(uint32_t b, uint64_t k, const op::Elab& e) {
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) || e.shape ||
        !is_byte_value_type(db_, o->type) || (resumable_ && !frame_bytes_) || !code_.slots)
        return false;
    std::optional<uint32_t> slot = code_.slots->find(e.decl);
    if (!slot || *slot < params_ || arrays_.contains(*slot) || (frame_bytes_ && *slot >= kResumeBytesSlots))
        return false;
    const RunTypes& types = ctx_.interp.run_types;
    const TypeRow& row = types[o->type];
    // Elements need no check beyond their type's (std_ulogic, bit, character).
    auto info = cached_scalar_range(ctx_, o->type, frame_);
    if (!info || info->elem_check != 0) return refuse("a byte-array local of a narrower element subtype");
    auto element = cached_scalar_range(ctx_, row.element, frame_);
    if (!element || element->fast_kind != 3 || element->dir > 1) return false;
    ArrayParam a;
    a.local = true;
    if (info->fast_kind == 1 && !types.constraint_of(row) && e.init) {
        if (!literal_bounds(b, *e.init, a)) return unconstrained_local(b, k, *slot, e, a, element->left);
    } else {
        if (!index_bounds(b, o->type, *info, a, true)) return false;
        if (a.open) return open_local(b, k, *slot, e, a, element->left);
    }
    std::optional<uint32_t> off =
        a.n <= kFunctionAreaBytes ? bytes_area(std::max<uint32_t>(a.n, 1)) : std::nullopt;
    a.ptr = new_var();
    if (off) {
        emit(b, inst::Area{a.ptr, *off});
    } else {
        // In the byte arena, from the direct form's entry to its returns (an inlined body has no
        // return, the frame form other entries).
        if (inline_ || (framed_ && !frame_bytes_) || a.n > kArenaLocalBytes)
            return refuse("byte-array locals beyond the scratch area");
        if (!arena_mark_) arena_mark_ = new_var();
        emit(b, inst::Alloc{a.ptr, constant(b, std::max<uint32_t>(a.n, 1))});
    }
    if (e.init && others_fill(b, *e.init, a.ptr, a.n)) {
    } else if (e.init) {
        std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, *e.init); });
        if (!v) return false;
        if (v->len != a.n) return refuse("a byte-array local of another length than its value");
        if (a.n > 0) emit(b, inst::MemMove{a.ptr, v->ptr, a.len});
    } else if (a.n > 0) {
        // The element subtype's left value in every element.
        emit(b, inst::MemFill{a.ptr, a.len, constant(b, element->left)});
    }
    arrays_.emplace(*slot, a);
    array_locals_.push_back(k);
    declared_arrays_.emplace(*slot, k);
    return true;
}

bool FunctionTranslator::literal_bounds(uint32_t b, const Lx& init, ArrayParam& a) {
    // A literal of static bounds (a string literal's from its subtype): those of every call.
    std::optional<Value> v;
    if (const auto* c = init.get_if<lx::Const>()) {
        v = c->value;
    } else if (init.get_if<lx::Str>()) {
        auto info = cached_scalar_range(ctx_, init.ty, frame_);
        if (!info || info->dir == ScalarRangeInfo::kDynamic) return false;
        EvalResult x = eval_expr(ctx_, init, frame_);
        if (x) v = std::move(*x);
    }
    if (!v || !v->is_array() || !v->array().elems.is_bytes()) return false;
    const Array& arr = v->array();
    const uint64_t n = arr.length();
    if (n > kArenaLocalBytes) return false;
    a.n = static_cast<uint32_t>(n);
    a.at_asc = arr.dir == Dir::To;
    a.at = std::pair(arr.left, arr.right());
    a.left = constant(b, arr.left);
    a.right = constant(b, arr.right());
    a.asc = constant(b, a.at_asc ? 1 : 0);
    a.len = constant(b, a.n);
    return true;
}

bool FunctionTranslator::unconstrained_local(uint32_t b, uint64_t k, uint32_t slot, const op::Elab& e, ArrayParam& a,
                                             int64_t left) {
    const ArrayParam* from = array_param(*e.init);
    if (!from && chain_ && !inline_ && !object_ && e.init->get_if<lx::Concat>())
        return chain_text_local(b, k, slot, e, a);
    if (!from || !from->at || inline_ || object_ || (!frame_bytes_ && (framed_ || chain_ || resumable_)))
        return refuse("a byte-array local without an index constraint");
    // The bounds of its value; the code may rely on the translated call's length only when it
    // says so (`relies`), as for an open local.
    a.left = from->left;
    a.right = from->right;
    a.asc = from->asc;
    a.n = from->n;
    a.at = from->at;
    a.at_asc = from->at_asc;
    a.open = true;
    a.relies = new_var();
    const uint32_t big = new_var(), differs = new_var(), gate = new_var();
    a.len = new_var();
    emit(b, inst::Copy{a.len, from->len});
    emit(b, inst::Bin{JitBinOp::Gt, big, a.len, constant(b, kArenaLocalBytes)});
    emit(b, inst::Bin{JitBinOp::Ne, differs, a.len, constant(b, a.n)});
    emit(b, inst::Bin{JitBinOp::And, gate, differs, a.relies});
    emit(b, inst::Bin{JitBinOp::Or, gate, gate, big});
    emit(b, inst::FailIf{gate, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
    return open_local(b, k, slot, e, a, left);
}

bool FunctionTranslator::chain_text_local(uint32_t b, uint64_t k, uint32_t slot, const op::Elab& e, ArrayParam& a) {
    const auto& parts = e.init->get_if<lx::Concat>()->parts;
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    std::optional<ScalarRangeInfo> index;
    if (o)
        if (auto r = cached_scalar_range(ctx_, ctx_.interp.run_types[o->type].index, frame_)) index = *r;
    // A non-null literal first: the value's left bound and direction are the literal's, which are
    // the index subtype's.
    ArrayParam head;
    if (!o || o->cls != sema::ObjectClass::Constant || parts.empty() || !parts.front().second || !index || index->dir > 1 ||
        !literal_bounds(b, parts.front().first, head) || head.n == 0 || !head.at ||
        head.at->first != index->left || head.at_asc != (index->dir == 0))
        return refuse("a byte-array local without an index constraint");
    if (!arena_mark_) arena_mark_ = new_var();
    std::optional<RunBytes> v = run_bytes(b, *e.init);
    if (!v || !v->mark) return refuse("a byte-array local of a value not computed here");
    a.local = true;
    a.runtime = true;
    a.ptr = v->ptr;
    a.len = v->len;
    a.left = head.left;
    a.asc = head.asc;
    a.at_asc = head.at_asc;
    a.at.reset();
    a.n = 0;
    const uint32_t last = new_var();
    a.right = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, last, a.len, constant(b, 1)});
    emit(b, inst::Bin{a.at_asc ? JitBinOp::WrapAdd : JitBinOp::WrapSub, a.right, a.left, last});
    arrays_.emplace(slot, a);
    array_locals_.push_back(k);
    declared_arrays_.emplace(slot, k);
    return true;
}

bool FunctionTranslator::open_local(uint32_t b, uint64_t k, uint32_t slot, const op::Elab& e, ArrayParam& a,
                                    int64_t left) {
    if (!arena_mark_) arena_mark_ = new_var();
    const uint32_t some = new_var(), size = new_var();
    emit(b, inst::Bin{JitBinOp::Gt, some, a.len, constant(b, 0)});
    emit(b, inst::Select{size, some, a.len, constant(b, 1)});
    a.ptr = new_var();
    emit(b, inst::Alloc{a.ptr, size});
    if (!e.init) {
        // The element subtype's left value in every element.
        emit(b, inst::MemFill{a.ptr, a.len, constant(b, left)});
    } else if (!run_assign(b, *e.init, a.ptr, a.len)) {
        return false;
    }
    arrays_.emplace(slot, a);
    array_locals_.push_back(k);
    declared_arrays_.emplace(slot, k);
    return true;
}

bool FunctionTranslator::run_assign(uint32_t b, const Lx& value, uint32_t to, uint32_t len) {
    if (others_fill(b, value, to, 0, len)) return true;
    const size_t mark = f_.blocks[b].insts.size();
    if (std::optional<RunBytes> v = run_bytes(b, value)) {
        run_store(b, to, len, *v);
        return true;
    }
    f_.blocks[b].insts.resize(mark);
    std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, value); });
    if (!v) return false;
    run_store(b, to, len, RunBytes{v->ptr, constant(b, v->len), {}});
    return true;
}

void FunctionTranslator::run_store(uint32_t b, uint32_t to, uint32_t len, const RunBytes& v) {
    const uint32_t other = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, other, v.len, len});
    emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    emit(b, inst::MemMove{to, v.ptr, len});
    if (v.mark) emit(b, inst::Release{*v.mark});
}

bool FunctionTranslator::reads_open(const Lx& e) const {
    const auto* sl = e.get_if<lx::Slice>();
    const ArrayParam* a = array_param(sl ? *sl->prefix : e);
    return a && a->open;
}

std::optional<FunctionTranslator::RunBytes> FunctionTranslator::run_bytes(uint32_t b, const Lx& e) {
    if (const auto* sl = e.get_if<lx::Slice>()) return run_slice(b, *sl);
    if (e.get_if<lx::Local>() || e.get_if<lx::Name>()) {
        const std::optional<uint32_t> slot = array_slot(e);
        auto it = slot ? arrays_.find(*slot) : arrays_.end();
        if (it == arrays_.end()) return std::nullopt;
        const uint32_t ptr = new_var(), len = new_var();
        emit(b, inst::Copy{ptr, it->second.ptr});
        emit(b, inst::Copy{len, it->second.len});
        return RunBytes{ptr, len, {}};
    }
    if ((e.get_if<lx::Call>() || e.get_if<lx::Concat>()) && !inline_) {
        if (std::optional<OpenBytes> v = open_bytes_here(b, e)) return RunBytes{v->ptr, v->len, v->mark};
    }
    return std::nullopt;
}

std::optional<FunctionTranslator::RunBytes> FunctionTranslator::run_slice(uint32_t b, const lx::Slice& x) {
    std::optional<uint32_t> slot = array_slot(*x.prefix);
    auto it = slot ? arrays_.find(*slot) : arrays_.end();
    const auto* r = x.range ? std::get_if<lx::Explicit>(&x.range->kind) : nullptr;
    if (it == arrays_.end() || !r) return std::nullopt;
    const ArrayParam a = it->second;
    std::optional<uint32_t> f = expr(b, r->left);
    std::optional<uint32_t> g = f ? expr(b, r->right) : std::nullopt;
    if (!g) return std::nullopt;
    const bool up = r->dir == Dir::To;
    // Its count: null below 1, whatever the bounds; a non-null slice lies in the array, in its
    // direction (else the interpreter reports it).
    const uint32_t span = new_var(), count = new_var(), some = new_var(), len = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, span, up ? *g : *f, up ? *f : *g});
    emit(b, inst::Bin{JitBinOp::WrapAdd, count, span, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::Gt, some, count, constant(b, 0)});
    emit(b, inst::Select{len, some, count, constant(b, 0)});
    const uint32_t upos = new_var(), dpos = new_var(), pos = new_var(), below = new_var(), end = new_var(),
                   past = new_var(), turned = new_var(), bad = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, upos, *f, a.left});
    emit(b, inst::Bin{JitBinOp::WrapSub, dpos, a.left, *f});
    emit(b, inst::Select{pos, a.asc, upos, dpos});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::WrapAdd, end, pos, len});
    emit(b, inst::Bin{JitBinOp::Gt, past, end, a.len});
    emit(b, inst::Bin{JitBinOp::Ne, turned, a.asc, constant(b, up ? 1 : 0)});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::Bin{JitBinOp::Or, bad, bad, turned});
    emit(b, inst::Bin{JitBinOp::And, bad, bad, some});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
    // A null slice's address is never read.
    const uint32_t at = new_var(), p = new_var();
    emit(b, inst::Select{at, some, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Add, p, a.ptr, at});
    return RunBytes{p, len, {}};
}

void FunctionTranslator::settle_open_locals() {
    for (const auto& [slot, a] : arrays_)
        if (a.open) emit(f_.entry, inst::Const{a.relies, a.fixed || a.asked ? 1 : 0});
}

bool FunctionTranslator::index_bounds(uint32_t b, TypeId t, const ScalarRangeInfo& info, ArrayParam& a,
                                      bool open) {
    const RunTypes& types = ctx_.interp.run_types;
    const TypeRow& row = types[t];
    if (info.fast_kind == 2) {
        // A static index range.
        if (info.fast_b < 0 || info.fast_b > kArenaLocalBytes)
            return refuse("a byte-array local too large");
        a.n = static_cast<uint32_t>(info.fast_b);
        a.at_asc = info.fast_dir == 0;
        const int64_t steps = a.n == 0 ? -1 : static_cast<int64_t>(a.n) - 1;
        a.at = std::pair(info.fast_a, a.at_asc ? info.fast_a + steps : info.fast_a - steps);
        a.left = constant(b, a.at->first);
        a.right = constant(b, a.at->second);
        a.asc = constant(b, a.at_asc ? 1 : 0);
        a.len = constant(b, a.n);
    } else {
        // An index range computed from the parameters: its length in the translated call is the
        // one the code takes; another gives the call to the interpreter.
        const RunConstraint* c = types.constraint_of(row);
        const sema::RangeId r =
            c && c->kind == RunConstraintKind::Index && c->index_count == 1 ? types.index_range(*c, 0)
                                                                           : sema::RangeId::none();
        if (!r.valid()) return refuse("a byte-array local without an index constraint");
        const LRange range = lower_range(LowerCtx{db_, code_.slots.get(), nullptr}, r);
        std::optional<int64_t> kl, kr;
        if (const auto* ex = std::get_if<lx::Explicit>(&range.kind)) {
            kl = known_int(ex->left);
            kr = kl ? known_int(ex->right) : std::nullopt;
            std::optional<uint32_t> l = kr ? expr(b, ex->left) : std::nullopt;
            std::optional<uint32_t> rr = l ? expr(b, ex->right) : std::nullopt;
            if (!rr) return refuse("a byte-array local of bounds not computed here");
            a.left = *l;
            a.right = *rr;
            a.at_asc = ex->dir == Dir::To;
            a.asc = constant(b, a.at_asc ? 1 : 0);
        } else if (const auto* of = std::get_if<lx::OfArray>(&range.kind)) {
            const ArrayParam* p = of->dim == 0 ? any_array(of->prefix) : nullptr;
            if (p && !p->at && chain_ && !p->local && !p->open && a.local)
                return chain_param_range(b, t, *of, a);
            if (!p || !p->at) return refuse("a byte-array local of bounds not computed here");
            // A local of run-time length checks its own length (`relies`); any other takes the
            // translated one.
            const bool takes_open =
                open && !inline_ && (frame_bytes_ || (!framed_ && !chain_ && !resumable_)) && !object_ && a.local;
            if (p->open && !(takes_open && static_range(row.index))) p->asked = true;
            a.left = of->reverse ? p->right : p->left;
            a.right = of->reverse ? p->left : p->right;
            kl = of->reverse ? p->at->second : p->at->first;
            kr = of->reverse ? p->at->first : p->at->second;
            a.at_asc = of->reverse ? !p->at_asc : p->at_asc;
            if (of->reverse) {
                a.asc = new_var();
                emit(b, inst::Bin{JitBinOp::Xor, a.asc, p->asc, constant(b, 1)});
            } else {
                a.asc = p->asc;
            }
        } else {
            return refuse("a byte-array local of bounds not computed here");
        }
        const __int128 count = a.at_asc ? __int128(*kr) - *kl + 1 : __int128(*kl) - *kr + 1;
        if (count > kArenaLocalBytes) return refuse("a byte-array local too large");
        a.n = count < 0 ? 0 : static_cast<uint32_t>(count);
        a.at = std::pair(*kl, *kr);
        // The length now: right - left + 1 ascending, left - right + 1 descending.
        const uint32_t up = new_var(), down = new_var(), span = new_var(), count_v = new_var();
        uint32_t bad = new_var();
        emit(b, inst::Bin{JitBinOp::WrapSub, up, a.right, a.left});
        emit(b, inst::Bin{JitBinOp::WrapSub, down, a.left, a.right});
        emit(b, inst::Select{span, a.asc, up, down});
        emit(b, inst::Bin{JitBinOp::WrapAdd, count_v, span, constant(b, 1)});
        // Another length than the translated call's is no error: a function's direct form gives
        // the call up so that its caller may have the interpreter make it.
        const bool plain = !inline_ && !framed_ && !chain_ && !procedure_ && !object_ && a.local;
        const bool direct =
            open && !inline_ && (frame_bytes_ || (!framed_ && !chain_ && !resumable_)) && !object_ && a.local;
        std::optional<std::pair<int64_t, int64_t>> index = direct ? static_range(row.index) : std::nullopt;
        if (index) {
            // A direct form's local takes the length computed now, null below 1.
            const uint32_t some = new_var(), len = new_var();
            emit(b, inst::Bin{JitBinOp::Gt, some, count_v, constant(b, 0)});
            emit(b, inst::Select{len, some, count_v, constant(b, 0)});
            // A non-null range's bounds outside the index subtype are the interpreter's error.
            emit(b, inst::Bin{JitBinOp::And, bad, bounds_outside(b, a.asc, a.left, a.right, *index), some});
            emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
            // Past the arena's share for a local, or another length than the code relies on:
            // a give-up.
            a.open = true;
            a.relies = new_var();
            const uint32_t big = new_var(), differs = new_var(), gate = new_var();
            emit(b, inst::Bin{JitBinOp::Gt, big, len, constant(b, kArenaLocalBytes)});
            emit(b, inst::Bin{JitBinOp::Ne, differs, len, constant(b, a.n)});
            emit(b, inst::Bin{JitBinOp::And, gate, differs, a.relies});
            emit(b, inst::Bin{JitBinOp::Or, gate, gate, big});
            emit(b, inst::FailIf{gate, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
            a.len = len;
            return true;
        }
        uint32_t other = bad;
        if (a.n == 0) {
            emit(b, inst::Bin{JitBinOp::Gt, other, count_v, constant(b, 0)});
            if (plain) {
                emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
                bad = new_var();
                emit(b, inst::Const{bad, 0});
            }
        } else {
            // Bounds outside the index subtype are the interpreter's error.
            std::optional<std::pair<int64_t, int64_t>> in = static_range(row.index);
            if (!in) return refuse("a byte-array local of an index subtype not static");
            if (plain) {
                other = new_var();
                emit(b, inst::Const{bad, 0});
            }
            emit(b, inst::Bin{JitBinOp::Ne, other, count_v, constant(b, a.n)});
            emit(b, inst::Bin{JitBinOp::Or, bad, bad, bounds_outside(b, a.asc, a.left, a.right, *in)});
        }
        emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        if (plain && a.n > 0) emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
        a.len = constant(b, a.n);
    }
    return true;
}

bool FunctionTranslator::chain_param_range(uint32_t b, TypeId t, const lx::OfArray& of, ArrayParam& a) {
    // A chain form's byte-array parameter: its length is the one the form relies on (its
    // callers check it), its bounds the call's words.
    const auto* l = of.prefix.get_if<lx::Local>();
    auto it = l ? arrays_.find(l->slot) : arrays_.end();
    if (it == arrays_.end()) return refuse("a byte-array local of bounds not computed here");
    ArrayParam& p = it->second;
    p.fixed = true;
    a.n = p.n;
    a.at.reset();
    a.left = of.reverse ? p.right : p.left;
    a.right = of.reverse ? p.left : p.right;
    if (of.reverse) {
        a.asc = new_var();
        emit(b, inst::Bin{JitBinOp::Xor, a.asc, p.asc, constant(b, 1)});
    } else {
        a.asc = p.asc;
    }
    a.at_asc = of.reverse ? !p.at_asc : p.at_asc;
    a.len = constant(b, a.n);
    // Bounds outside the local's index subtype are the interpreter's error.
    std::optional<std::pair<int64_t, int64_t>> in = static_range(ctx_.interp.run_types[t].index);
    if (!in) return refuse("a byte-array local of an index subtype not static");
    if (a.n > 0)
        emit(b, inst::FailIf{bounds_outside(b, a.asc, a.left, a.right, *in), RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    return true;
}

bool FunctionTranslator::array_alias(uint32_t b, uint64_t k, const op::Elab& e) {
    const auto* al = db_.decls[e.decl].get_if<sema::ObjectAliasData>();
    if (!al || resumable_ || !code_.slots) return false;
    const Lx target = lower_expr(LowerCtx{db_, code_.slots.get(), nullptr}, al->target);
    const TypeId t = db_.exprs[al->target].ty;
    const ArrayParam* of = array_param(target);
    if (!of || !is_byte_value_type(db_, t)) return false;
    const uint32_t of_slot = array_slot(target).value_or(0);
    auto info = cached_scalar_range(ctx_, t, frame_);
    if (!info || info->elem_check != 0) return false;
    // An alias of an open local takes the translated call's length.
    if (of->open) of->asked = true;
    ArrayParam a = *of;
    a.local = false;
    a.fixed = false;
    a.open = false;
    if (info->fast_kind != 1) {
        // Its own bounds, over the same elements (another length is the interpreter's error).
        if (!index_bounds(b, t, *info, a)) return false;
        if (a.n != of->n) return refuse("an alias of another length than its object");
        const uint32_t other = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, other, of->len, constant(b, of->n)});
        emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        a.ptr = of->ptr;
    }
    if (!of->local) arrays_[of_slot].fixed = true;
    const uint32_t slot = kAliasSlots + static_cast<uint32_t>(alias_slots_.size());
    alias_slots_.emplace(e.decl.value, slot);
    arrays_.emplace(slot, a);
    array_locals_.push_back(k);
    return true;
}

bool FunctionTranslator::others_fill(uint32_t b, const Lx& value, uint32_t to, uint32_t n,
                                     std::optional<uint32_t> len_var) {
    const auto* agg = value.get_if<lx::Aggregate>();
    if (!agg || agg->elements.size() != 1 || agg->elements[0].choices.size() != 1 ||
        !std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind))
        return false;
    const Lx& x = agg->elements[0].value;
    // The element is checked against the array's element subtype as the interpreter checks it.
    std::optional<std::pair<int64_t, int64_t>> range = static_range(x.ty);
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<uint32_t> v = range ? expr(b, x) : std::nullopt;
    if (!v) {
        f_.blocks[b].insts.resize(mark);
        return false;
    }
    emit(b, inst::Check{*v, range->first, range->second, x.ty.value, true});
    if (len_var) emit(b, inst::MemFill{to, *len_var, *v});
    else if (n > 0) emit(b, inst::MemFill{to, constant(b, n), *v});
    return true;
}

std::optional<ByteValue> FunctionTranslator::slice_place(uint32_t b, const lx::Slice& x) {
    std::optional<uint32_t> slot = array_slot(*x.prefix);
    auto it = slot ? arrays_.find(*slot) : arrays_.end();
    const auto* r = x.range ? std::get_if<lx::Explicit>(&x.range->kind) : nullptr;
    if (it == arrays_.end() || !r) return std::nullopt;
    const ArrayParam a = it->second;
    std::optional<int64_t> kf = known_int(r->left);
    std::optional<int64_t> kl = kf ? known_int(r->right) : std::nullopt;
    const bool up = r->dir == Dir::To;
    __int128 count = 0;
    if (kl) {
        count = up ? __int128(*kl) - *kf + 1 : __int128(*kf) - *kl + 1;
    } else {
        // Bounds computed here that lie a constant apart (`i + 1 downto i`): the span is checked.
        std::optional<uint32_t> c = translate_slice_count(*this, x);
        if (!c) return std::nullopt;
        count = *c;
    }
    if (count > (a.open ? kArenaLocalBytes : a.n)) return std::nullopt;
    std::optional<uint32_t> f = expr(b, r->left);
    std::optional<uint32_t> g = f ? expr(b, r->right) : std::nullopt;
    if (!g) return std::nullopt;
    const uint32_t span = new_var(), bad = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, span, up ? *g : *f, up ? *f : *g});
    if (count <= 0) {
        emit(b, inst::Bin{JitBinOp::Ge, bad, span, constant(b, 0)});
        emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
        return ByteValue{constant(b, 1), 0};
    }
    const uint32_t n = static_cast<uint32_t>(count);
    const uint32_t upos = new_var(), dpos = new_var(), pos = new_var(), below = new_var(), end = new_var(),
                   past = new_var(), turned = new_var(), other = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, other, span, constant(b, n - 1)});
    emit(b, inst::Bin{JitBinOp::WrapSub, upos, *f, a.left});
    emit(b, inst::Bin{JitBinOp::WrapSub, dpos, a.left, *f});
    emit(b, inst::Select{pos, a.asc, upos, dpos});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::WrapAdd, end, pos, constant(b, n)});
    emit(b, inst::Bin{JitBinOp::Gt, past, end, a.len});
    emit(b, inst::Bin{JitBinOp::Ne, turned, a.asc, constant(b, up ? 1 : 0)});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::Bin{JitBinOp::Or, bad, bad, turned});
    emit(b, inst::Bin{JitBinOp::Or, bad, bad, other});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
    const uint32_t p = new_var();
    emit(b, inst::Bin{JitBinOp::Add, p, a.ptr, pos});
    return ByteValue{p, n};
}

bool FunctionTranslator::open_store(uint32_t b, const Lx& value, const ArrayParam& a) {
    if ((!value.get_if<lx::Call>() && !value.get_if<lx::Concat>()) || inline_) return false;
    std::optional<OpenBytes> v = open_bytes_here(b, value);
    if (!v) return false;
    // Another length than the variable's: the interpreter makes the call and reports it.
    const uint32_t other = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, other, v->len, a.len});
    emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    if (a.n > 0) emit(b, inst::MemMove{a.ptr, v->ptr, a.len});
    emit(b, inst::Release{v->mark});
    return true;
}

bool FunctionTranslator::array_store(uint32_t b, const op::VarAssign& s) {
    const Lx& target = s.target;
    if (const auto* x = target.get_if<lx::Slice>()) {
        const std::optional<uint32_t> slot = array_slot(*x->prefix);
        auto it = slot ? arrays_.find(*slot) : arrays_.end();
        if (it == arrays_.end() || !(it->second.local || it->second.writable)) return false;
        if (it->second.open || reads_open(s.value)) {
            // A slice of run-time count: the value's length checked against it here.
            std::optional<RunBytes> place = run_slice(b, *x);
            return place && run_assign(b, s.value, place->ptr, place->len);
        }
        std::optional<ByteValue> place = bytes_in(b, [&] { return slice_place(b, *x); });
        if (place && others_fill(b, s.value, place->ptr, place->len)) return true;
        std::optional<ByteValue> v =
            place ? bytes_in(b, [&] { return translate_bytes_value(*this, s.value); }) : std::nullopt;
        if (!v) return false;
        if (v->len != place->len) return refuse("a byte-array store of another length");
        if (v->len > 0) emit(b, inst::MemMove{place->ptr, v->ptr, constant(b, v->len)});
        return true;
    }
    if (target.get_if<lx::Local>() || target.get_if<lx::Name>()) {
        const std::optional<uint32_t> slot = array_slot(target);
        auto it = slot ? arrays_.find(*slot) : arrays_.end();
        if (it == arrays_.end() || !(it->second.local || it->second.writable)) return false;
        if (it->second.open || reads_open(s.value)) return run_assign(b, s.value, it->second.ptr, it->second.len);
        // A parameter of another length than the translated call's gives the call up at entry.
        if (!it->second.local) it->second.fixed = true;
        const ArrayParam a = it->second;
        if (others_fill(b, s.value, a.ptr, a.n)) return true;
        const size_t mark = f_.blocks[b].insts.size();
        const uint32_t area = f_.area_size;
        std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, s.value); });
        if (!v || v->len != a.n) {
            const std::string reason = reason_;
            if (v) {
                f_.blocks[b].insts.resize(mark);
                f_.area_size = area;
            }
            if (open_store(b, s.value, a)) {
                reason_ = reason;
                return true;
            }
            if (!v) return false;
            return refuse("a byte-array store of another length");
        }
        if (a.n > 0) emit(b, inst::MemMove{a.ptr, v->ptr, a.len});
        return true;
    }
    const auto* x = target.get_if<lx::Index>();
    const std::optional<uint32_t> slot = x && x->indexes.size() == 1 ? array_slot(*x->prefix) : std::nullopt;
    auto it = slot ? arrays_.find(*slot) : arrays_.end();
    if (it == arrays_.end() || !(it->second.local || it->second.writable) || !word_type(db_, target.ty)) return false;
    const ArrayParam a = it->second;
    std::optional<std::pair<int64_t, int64_t>> range = static_range(target.ty);
    std::optional<uint32_t> i = range ? expr(b, x->indexes[0]) : std::nullopt;
    std::optional<uint32_t> v = i ? expr(b, s.value) : std::nullopt;
    if (!v) return false;
    emit(b, inst::Check{*v, range->first, range->second, target.ty.value, true});
    // The element's position, checked as an element read checks it.
    const uint32_t up = new_var(), down = new_var(), pos = new_var(), below = new_var(), past = new_var(),
                   bad = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, up, *i, a.left});
    emit(b, inst::Bin{JitBinOp::WrapSub, down, a.left, *i});
    emit(b, inst::Select{pos, a.asc, up, down});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, a.len});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
    emit(b, inst::Store8{a.ptr, pos, *v});
    return true;
}

std::optional<JitFunc> FunctionTranslator::run() {
    const uint64_t n = code_.ops.size();
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    procedure_ = sub && sub->purity == sema::Purity::Procedure && !sub->return_type;
    resumable_ = !chain_ && (framed_ || (procedure_ && jit::jit_settings().dbody != 0 &&
                             (may_wait(ctx_, *code_.subprogram) || framed_procedure(ctx_, frame_) || bound_)));
    // A method runs in its object's scope; impure functions and methods take the form when
    // their bodies read and write only what it reaches (locals, parameters, the object's scalar
    // variables, the time).
    const bool method = !inline_ && method_frame(db_, frame_);
    if (n == 0 || n >= UINT32_MAX / 4 || !sub || (!procedure_ && !sub->return_type) ||
        (procedure_ && method && resumable_)) {
        refuse("not a function");
        return std::nullopt;
    }
    no_deopt_ = method || (!procedure_ && sub->purity != sema::Purity::Pure);
    if (framed_ && no_deopt_) return std::nullopt;
    frame_bytes_ = framed_ && !procedure_ && !inline_ && !chain_ && !bound_;
    if (ctx_.interp.has_return_identifiers) {
        refuse("a design with return identifiers");
        return std::nullopt;
    }
    // A byte-array result is written where the caller's last argument word points: only a
    // result subtype whose elements need no check, unconstrained or static.
    const bool array_result = !procedure_ && is_byte_value_type(db_, *sub->return_type) && [&] {
        auto r = cached_scalar_range(ctx_, *sub->return_type, frame_);
        return r && (r->fast_kind == 1 || r->fast_kind == 2);
    }();
    // The frame form hands the returns of a byte-array, integer-array or record result to the
    // interpreter, which makes the result's bounds.
    array_returns_ = framed_ && !procedure_ && handed_result_type(db_, *sub->return_type);
    if (array_returns_ && frame_paths_on_ && sema::base_kind(db_, *sub->return_type) == sema::TypeKind::Record)
        if (std::shared_ptr<const FlatLayout> l = record_layout(ctx_, frame_, layouts_, *sub->return_type);
            l && l->size > 0 && l->size <= kFunctionAreaBytes)
            frame_result_ = CompositeResult{l, 0, l->size};
    frame_byte_returns_ = array_returns_ && frame_paths_on_ && is_byte_value_type(db_, *sub->return_type);
    const bool composite = !procedure_ && !array_result && !framed_ && !inline_ &&
                           composite_result(*sub->return_type);
    real_result_ = !procedure_ && !resumable_ && real_form(method) && is_real_class(db_, *sub->return_type);
    if (!procedure_ && !array_result && !array_returns_ && !composite && !real_result_ &&
        !word_type(db_, *sub->return_type)) {
        refuse(fmt::format("its result of type {}", sema::type_display_name(db_, *sub->return_type)));
        return std::nullopt;
    }
    params_ = static_cast<uint32_t>(sub->params.size());
    if (params_ + 1 > 64) {
        refuse(fmt::format("{} parameters", params_));
        return std::nullopt;
    }
    reals_ = real_form(method);
    uint32_t words = params_ + 1;
    // An array parameter's four words (address, bounds, direction, length) from the next word on.
    auto array_param = [&](uint32_t i, const Value& v) {
        ArrayParam a;
        a.ptr = i;
        a.left = words;
        a.right = words + 1;
        a.asc = words + 2;
        a.len = words + 3;
        a.n = static_cast<uint32_t>(v.array().length());
        return a;
    };
    for (uint32_t i = 0; i < params_; ++i) {
        std::optional<Value> v = i < frame_.scope->slots.size() ? frame_.scope->slots[i] : std::nullopt;
        if (chain_ && v && chain_by_name_parameter(i, *v)) continue;
        // A variable's array given to a constant: the interpreter passes it by reference.
        if (v && v->is_by_ref()) {
            EvalResult r = read_through_ref(ctx_, *v);
            v = r ? std::optional<Value>(std::move(*r)) : std::nullopt;
        }
        const auto* o = db_.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (chain_) {
            // Signals by their handles, everything else as a word.
            if (o && o->cls == sema::ObjectClass::Signal && o->mode != sema::Mode::Buffer &&
                o->mode != sema::Mode::Linkage) {
                chain_signals_.insert(i);
                continue;
            }
            if (o && o->mode == sema::Mode::In && is_real_class(db_, o->type)) {
                chain_reals_.insert(i);
                continue;
            }
            if (chain_record_parameter(i, v)) continue;
            // A constant byte array (a message, a data word) by its address and bounds: the
            // caller places its bytes where a suspension keeps them.
            if (!word_parameter(db_, sub->params[i]) && !chain_byte_parameter(i, v)) {
                refuse(fmt::format("parameter {} is not a scalar", db_.text(db_.decls[sub->params[i]].name)));
                return std::nullopt;
            }
        }
        // An out or inout byte array of a procedure (not a method) is its caller's copy, written
        // in place.
        const bool writable =
            procedure_ && !method && o && o->cls == sema::ObjectClass::Variable && o->mode != sema::Mode::In;
        if ((!resumable_ || frame_bytes_) &&
            o && ((o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In) || writable) &&
            is_byte_value_type(db_, o->type) &&
            byte_valued_argument(v) && words + 4 <= 64) {
            ArrayParam a = array_param(i, *v);
            a.writable = writable;
            a.at = std::pair(v->array().left, v->array().right());
            a.at_asc = v->array().dir == Dir::To;
            // A chain form serves every call: the sample's bounds are no call's.
            if (chain_) a.at.reset();
            words += 4;
            arrays_.emplace(i, a);
            continue;
        }
        // An integer or REAL array of one or two dimensions, an integer array written.
        if (!resumable_ && !framed_ && !chain_ && !bound_ && !inline_ && !method && !array_result && o && v)
            if (std::optional<uint8_t> kind = grid_parameter(*o, *v); kind && words + 8 <= 64) {
                ArrayParam a = array_param(i, *v);
                a.real = *kind & kGridReal;
                a.matrix = *kind & kGridMatrix;
                a.writable = *kind & kGridWritten;
                words += 4;
                if (a.matrix) {
                    a.left2 = words;
                    a.right2 = words + 1;
                    a.asc2 = words + 2;
                    a.len2 = words + 3;
                    words += 4;
                    ArrayParam cols = a;
                    cols.left = a.left2;
                    cols.right = a.right2;
                    cols.asc = a.asc2;
                    cols.len = a.len2;
                    cols.matrix = false;
                    grid_cols_.emplace(i, cols);
                }
                grids_.emplace(i, a);
                continue;
            }
        // An integer array or a record with a flat layout, in a function, method or procedure.
        if (!resumable_ && !array_result && !inline_ && o &&
            ((o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In) || inout_record(i)) && v) {
            const uint8_t kind = entry_kind(o->type, *v);
            if (kind == 5 && words + 4 <= 64) {
                ArrayParam a = array_param(i, *v);
                a.at = std::pair(v->array().left, v->array().right());
                a.at_asc = v->array().dir == Dir::To;
                words += 4;
                word_arrays_.emplace(i, a);
                continue;
            }
            if (kind == 3) {
                records_.emplace(i, RecordParam{i, record_layout(ctx_, frame_, layouts_, o->type), false,
                                                o->mode != sema::Mode::In});
                continue;
            }
        }
        // The resumable form takes a REAL constant by the word of its bits.
        if (resumable_ && reals_ && o && o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In &&
            is_real_class(db_, o->type) && v && v->is_real()) {
            real_params_.insert(i);
            continue;
        }
        // The resumable form leaves signal, file, array and record parameters in the frame: no
        // operation it translates reads them.
        if (resumable_ && !word_parameter(db_, sub->params[i])) continue;
        // A REAL by the word of its bits: of mode in, or a procedure's out or inout variable
        // (its final word written back).
        if (reals_ && o && is_real_class(db_, o->type) && v && v->is_real() &&
            ((o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In) ||
             (procedure_ && o->cls == sema::ObjectClass::Variable &&
              (o->mode == sema::Mode::Out || o->mode == sema::Mode::Inout)))) {
            real_params_.insert(i);
            continue;
        }
        // A LINE by its word.
        if (!resumable_ && !chain_ && !inline_ && !bound_ && !method && o && o->cls == sema::ObjectClass::Variable &&
            (o->mode == sema::Mode::In || (procedure_ && o->mode == sema::Mode::Inout)) && line_type(o->type) && v &&
            v->is_access()) {
            lines_.insert(i);
            continue;
        }
        if (!slot_type(i) || !v || !v->is_int()) {
            if (jit::jit_settings().why)
                why_text(fmt::format("[jit] {} not compiled: parameter {} is not a scalar\n", name_,
                                     db_.text(db_.decls[sub->params[i]].name)));
            return std::nullopt;
        }
    }
    if (procedure_) {
        for (uint32_t i = 0; i < params_; ++i) {
            const auto* o = db_.decls[sub->params[i]].get_if<sema::ObjectData>();
            if (!o || o->mode == sema::Mode::Buffer || o->mode == sema::Mode::Linkage) {
                refuse("a parameter of another mode");
                return std::nullopt;
            }
            if (o->mode != sema::Mode::In && !arrays_.contains(i) && !records_.contains(i) && !grids_.contains(i) && !chain_signals_.contains(i) &&
                (!resumable_ || word_parameter(db_, sub->params[i])) &&
                (!is_real_class(db_, o->type) || real_params_.contains(i)))
                outs_.push_back(i);
        }
        if (outs_.size() > kProcedureResultWords) {
            if (jit::jit_settings().why)
                why_text(fmt::format("[jit] {} not compiled: {} out and inout parameters\n", name_, outs_.size()));
            return std::nullopt;
        }
    }
    if (method) words = record_fields(array_fields(words));
    if (method) {
        // The object's variables assigned anywhere (through indexes, slices and fields too).
        const DeclScope& object = *frame_.decl_scope;
        for (const CodeOp& op : code_.ops) {
            const auto* a = op.get_if<op::VarAssign>();
            const Lx* t = a ? &a->target : nullptr;
            bool through = false;  // an access value on the way
            while (t) {
                if (const auto* x = t->get_if<lx::Index>()) t = x->prefix.get();
                else if (const auto* y = t->get_if<lx::Slice>()) t = y->prefix.get();
                else if (const auto* f = t->get_if<lx::Field>()) t = f->prefix.get();
                else if (const auto* d = t->get_if<lx::Deref>()) t = d->operand.get(), through = true;
                else break;
            }
            const auto* n = t ? t->get_if<lx::Name>() : nullptr;
            if (!n || !object.values.find(n->decl)) continue;
            // Through an access value a heap object is written, never the variable.
            if (through) heap_assigned_.insert(n->decl.value);
            else assigned_fields_.insert(n->decl.value);
        }
        for (const uint32_t d : assigned_fields_) heap_assigned_.erase(d);
        // Calls of this object's methods change it only as the last operation (nothing reads
        // after them); any other call may report or change something.
        quiet_ = std::none_of(code_.ops.begin(), code_.ops.end(), [&](const CodeOp& op) { return may_show(op); });
        if (words + 1 > 64) {
            refuse("a method of too many words");
            if (jit::jit_settings().why) why_text(fmt::format("[jit] {} not compiled: {}\n", name_, reason_));
            return std::nullopt;
        }
        object_ = words++;
    }
    clean_entry_ops();
    if (array_result && !framed_) {
        if (words + 1 > 64) return std::nullopt;
        result_to_ = words++;
    }
    if (composite) {
        if (words + 1 > 64) return std::nullopt;
        result_at_ = words++;
    }
    f_.name = name_;
    f_.var_count = words;
    f_.param_words = words;
    find_line_locals();
    if (object_) find_ptr_locals();
    // A method takes one mark: its LINE locals only where it needs no undo mark.
    if (object_ && !line_locals_.empty() && (!heap_assigned_.empty() || ptr_writes_ || calls_own_method())) {
        for (const auto& [slot, var] : line_locals_) lines_.erase(slot);
        line_locals_.clear();
    }
    if (!lines_.empty()) {
        no_deopt_ = true;
        if (procedure_) {
            line_mark_ = new_var();
            f_.giveup_op = static_cast<uint8_t>(OpKind::LineBack);
            f_.giveup_var = *line_mark_;
        }
    }
    if (!heap_assigned_.empty() || ptr_writes_ ||
        (method && lines_.empty() && !array_result && calls_own_method())) {
        undo_mark_ = new_var();
        f_.giveup_op = static_cast<uint8_t>(OpKind::UndoBack);
        f_.giveup_var = *undo_mark_;
    }
    for (WrittenArray& w : written_arrays_) {
        std::optional<uint32_t> off = bytes_area(std::max<uint32_t>(arrays_.at(w.slot).n, 1));
        if (!off) {
            refuse("a byte-array variable of the object too long to copy");
            if (jit::jit_settings().why) why_text(fmt::format("[jit] {} not compiled: {}\n", name_, reason_));
            return std::nullopt;
        }
        w.object_bytes = new_var();
        w.area = *off;
    }
    f_.result_words = procedure_ ? static_cast<uint32_t>(outs_.size()) : frame_result_ ? 2 : frame_byte_returns_ ? 4 : 1;
    depth_ = params_;
    f_.blocks.resize(n);
    bool loops = false;
    for (uint64_t k = 0; k < n; ++k) {
        const CodeOp& op = code_.ops[k];
        if (const auto* j = op.get_if<op::Jump>(); j && j->to <= k) loops = true;
        if (const auto* j = op.get_if<op::JumpIfNot>(); j && j->to <= k) loops = true;
        if (op.tag() == CodeOpTag::ForNext) loops = true;
    }
    if (resumable_) {
        handed_.assign(n, false);
        targets_.assign(n, false);
        auto target = [&](uint64_t to) {
            if (to < n) targets_[to] = true;
        };
        for (const CodeOp& op : code_.ops) {
            if (const auto* j = op.get_if<op::Jump>()) target(j->to);
            if (const auto* j = op.get_if<op::JumpIfNot>()) target(j->to);
            if (const auto* fi = op.get_if<op::ForInit>()) target(fi->exit);
            if (const auto* fn = op.get_if<op::ForNext>()) {
                target(fn->body);
                if (fn->fast) target(*fn->fast);
            }
            if (const auto* c = op.get_if<op::Case>()) {
                target(c->end);
                for (const auto& alt : c->alts) target(alt.second);
            }
        }
    }
    // A chain form's loops spend the budget of the activation they run in (set again at each
    // wait) and leave at the loop's target, where the interpreter goes on; one that cannot
    // leave has no budget.
    if (chain_) chain_leaves_ = chain_leaves_possible();
    if (chain_ && loops) {
        loops = false;
        for (uint64_t k = 0; k < n && !loops; ++k) {
            const CodeOp& op = code_.ops[k];
            uint64_t to = k + 1;
            if (const auto* j = op.get_if<op::Jump>()) to = j->to;
            else if (const auto* j = op.get_if<op::JumpIfNot>()) to = j->to;
            else if (const auto* fn = op.get_if<op::ForNext>()) to = fn->body;
            if (to <= k && !loop_may_wait(to, k)) loops = true;
        }
    }
    const uint64_t limit = chain_ && !chain_leaves_ ? 0 : step_budget();
    const uint32_t entry = new_block();
    f_.entry = entry;
    if (loops && limit != 0) {
        budget_ = new_var();
        budget_limit_ = static_cast<int64_t>(std::min<uint64_t>(chain_ ? limit * 2 : limit, INT64_MAX));
        if (!chain_) {
            leave_ = new_block();
            f_.blocks[*leave_].term = term::GiveUp{};
        }
        emit(entry, inst::Const{*budget_, budget_limit_});
    }
    // No depth left: the interpreter makes this call.
    const uint32_t none = new_var(), out = new_block();
    emit(entry, inst::Bin{JitBinOp::Le, none, depth_, constant(entry, 0)});
    f_.blocks[entry].term = term::Branch{none, out, 0};
    f_.blocks[out].term = term::GiveUp{};
    // A byte-array argument of another length than the translation relied on: the same.
    auto fixed_lengths = [&] {
        for (const auto* arrays : {&arrays_, &word_arrays_})
            for (const auto& [slot, a] : *arrays) {
                if (!a.fixed || a.local) continue;
                const uint32_t other = new_var();
                emit(entry, inst::Bin{JitBinOp::Ne, other, a.len, constant(entry, a.n)});
                emit(entry, inst::Bin{JitBinOp::Or, none, none, other});
            }
    };
    if (chain_) {
        // A give-up before the first operation leaves nothing: the interpreter makes the call.
        if (chain_leaves_) f_.blocks[entry].insts.insert(f_.blocks[entry].insts.begin(), inst::Pos{0});
    }
    if (!body_ops() || !emit_deopts()) {
        if (jit::jit_settings().why) why_text(fmt::format("[jit] {} not compiled: {}\n", name_, failure_text()));
        return std::nullopt;
    }
    hand_give_ups();
    // The element stores of a method's returns may give up: not after a line was written.
    if (writes_lines_ && !element_vars_.empty()) {
        if (jit::jit_settings().why)
            why_text(fmt::format("[jit] {} not compiled: an element of the object stored after a line was written\n",
                                 name_));
        return std::nullopt;
    }
    if (resumable_ && computed_ops_ == 0 && value_drives_ == 0) {
        if (jit::jit_settings().why)
            why_text(fmt::format("[jit] {} not compiled: every operation leaves to the interpreter\n", name_));
        return std::nullopt;
    }
    if (framed_) {
        // At most half of the counted operations (but one) go to the interpreter.
        uint64_t counted = 0;
        for (const CodeOp& op : code_.ops) {
            const CodeOpTag t = op.tag();
            if (t == CodeOpTag::Jump || t == CodeOpTag::FastFor || t == CodeOpTag::End) continue;
            if (const auto* r = op.get_if<op::Return>(); r && !r->value) continue;
            ++counted;
        }
        if ((counted - 1) / 2 < deopts_.size()) {
            if (jit::jit_settings().why)
                why_text(fmt::format("[jit] {} not compiled: {} of {} operations would be interpreted\n", name_,
                                     deopts_.size(), counted));
            return std::nullopt;
        }
    }
    fixed_lengths();
    const bool word_params = std::any_of(word_arrays_.begin(), word_arrays_.end(), [](const auto& w) { return !w.second.local; });
    const bool record_params = std::any_of(records_.begin(), records_.end(), [](const auto& r) { return !r.second.local; });
    if (word_params || record_params || !lines_.empty() || !grids_.empty()) {
        auto p = std::make_shared<EntryParams>();
        p->kinds.assign(params_, 0);
        p->layouts.resize(params_);
        for (const uint32_t slot : lines_)
            if (slot < params_) p->kinds[slot] = kLineEntry;
        for (const auto& [slot, a] : word_arrays_)
            if (!a.local) p->kinds[slot] = 5;
        for (const auto& [slot, a] : grids_)
            p->kinds[slot] = kGridEntry | (a.real ? kGridReal : 0) | (a.matrix ? kGridMatrix : 0) |
                             (a.writable ? kGridWritten : 0);
        for (const auto& [slot, r] : records_) {
            if (r.local) continue;
            p->kinds[slot] = 3;
            p->layouts[slot] = r.layout;
        }
        units_.entry_params[unit_] = std::move(p);
    }
    if (object_) load_fields(entry);
    // The mark first: every give-up after it puts the writes back.
    if (undo_mark_) {
        auto& insts = f_.blocks[entry].insts;
        insts.insert(insts.begin(), inst::Rt{RtOp{static_cast<uint8_t>(OpKind::UndoMark)}, *undo_mark_, {}});
    }
    if (line_mark_) {
        auto& insts = f_.blocks[entry].insts;
        insts.insert(insts.begin(), inst::Rt{RtOp{static_cast<uint8_t>(OpKind::LineMark)}, *line_mark_, {}});
    }
    for (const WrittenArray& w : written_arrays_) {
        // The code works on a copy of the field's bytes from here on.
        ArrayParam& a = arrays_.at(w.slot);
        const uint32_t copy = new_var();
        emit(entry, inst::Copy{w.object_bytes, a.ptr});
        emit(entry, inst::Area{copy, w.area});
        if (a.n > 0) emit(entry, inst::MemMove{copy, w.object_bytes, a.len});
        emit(entry, inst::Copy{a.ptr, copy});
    }
    apply_inline_splits(f_, inlines_);
    if (resumable_) resumable_entry();
    if (frame_bytes_ && resume_layout_.size() + 1 > 64) {
        refuse("too many words to enter again");
        if (jit::jit_settings().why) why_text(fmt::format("[jit] {} not compiled: {}\n", name_, reason_));
        return std::nullopt;
    }
    if (result_at_ && composite_->length == UINT32_MAX) return std::nullopt;  // no return reached
    // Returns of several lengths first: an open return releases the arena before it places its
    // result there.
    bool open = false;
    if (result_to_) {
        if (!result_len_ && !open_calls_) return std::nullopt;  // no return reached
        open = open_byte_returns();
        if (!open && open_calls_) refuse("results of run-time length and returns that may not give up");
        if (!open && (open_calls_ || !settle_byte_returns())) {
            if (jit::jit_settings().why) why_text(fmt::format("[jit] {} not compiled: {}\n", name_, failure_text()));
            return std::nullopt;
        }
    }
    settle_open_locals();
    if (arena_mark_) {
        auto& first = f_.blocks[f_.entry].insts;
        first.insert(first.begin(), inst::Mark{*arena_mark_});
        for (JitBlock& block : f_.blocks)
            if (std::holds_alternative<term::Return>(block.term) && !open)
                block.insts.push_back(inst::Release{*arena_mark_});
    }
    if (chain_ && (!chain_entry_checks() || !chain_finish())) {
        if (jit::jit_settings().why) why_text(fmt::format("[jit] {} not compiled: {}\n", name_, failure_text()));
        return std::nullopt;
    }
    if (result_to_) {
        units_.result_lengths[unit_] = result_len_.value_or(kOpenOnlyLength);
        if (open) units_.open_results.insert(unit_);
        else units_.open_results.erase(unit_);
        if (!bounds_unknown_) units_.bounded_results.insert(unit_);
        else units_.bounded_results.erase(unit_);
    }
    return std::move(f_);
}

bool FunctionTranslator::open_byte_returns() {
    const auto last = std::max_element(byte_returns_.begin(), byte_returns_.end(),
                                       [](const ByteReturn& x, const ByteReturn& y) { return x.k < y.k; });
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    if ((last == byte_returns_.end() && !open_calls_) || inline_ || resumable_ || framed_ ||
        (object_ && !method_results_open()) || chain_ || !sub || !sub->return_type ||
        !unconstrained_result(*sub->return_type))
        return false;
    // Results longer than a function's scratch area too: its callers take them from the arena.
    const bool several = open_calls_ || last->len > kFunctionAreaBytes ||
                         std::any_of(byte_returns_.begin(), byte_returns_.end(),
                                     [&](const ByteReturn& r) { return r.len != last->len || r.run_slot; });
    if (!several) return false;
    // A caller whose use of the result fails (another length than its target's) gives its
    // operation to the interpreter, which makes the call again: nothing the call does may show.
    for (const ByteReturn& r : byte_returns_)
        if (!clean_before(r.k) || may_show(code_.ops[r.k])) return false;
    // Each return: [release the locals' arena] place the bytes, write their address, return their
    // length.
    // The copy into the result: right at the return's mark, or after the constant of its length
    // (none when that constant was made before).
    auto result_copy = [&](const ByteReturn& r) -> std::optional<size_t> {
        const auto& insts = f_.blocks[r.block].insts;
        for (size_t at = r.mark; at < insts.size() && at <= r.mark + 1; ++at) {
            const auto* copy = std::get_if<inst::MemMove>(&insts[at]);
            if (copy && copy->dst == *result_to_) return at;
            // A return of run-time length copies its length word first.
            if (!std::holds_alternative<inst::Const>(insts[at]) && !(r.run_slot && std::holds_alternative<inst::Copy>(insts[at])))
                return std::nullopt;
        }
        return std::nullopt;
    };
    for (const ByteReturn& r : byte_returns_)
        if (!result_copy(r) || !std::holds_alternative<term::Return>(f_.blocks[r.block].term)) return false;
    for (const ByteReturn& r : byte_returns_) {
        auto& insts = f_.blocks[r.block].insts;
        const size_t k = *result_copy(r);
        const inst::MemMove copy = std::get<inst::MemMove>(insts[k]);
        const uint32_t at = new_var();
        std::vector<JitInst> place;
        if (arena_mark_) place.push_back(inst::Release{*arena_mark_});
        place.push_back(inst::Alloc{at, copy.len});
        place.push_back(inst::MemMove{at, copy.src, copy.len});
        place.push_back(inst::Store64{*result_to_, at});
        insts.erase(insts.begin() + static_cast<std::ptrdiff_t>(k));
        insts.insert(insts.begin() + static_cast<std::ptrdiff_t>(k), place.begin(), place.end());
        f_.blocks[r.block].term = term::Return{copy.len};
    }
    if (last != byte_returns_.end()) result_len_ = last->len;
    return true;
}

bool FunctionTranslator::settle_byte_returns() {
    // The last return in the code is most often the one of the general case (earlier ones
    // serve empty or short values).
    const auto last = std::max_element(byte_returns_.begin(), byte_returns_.end(),
                                       [](const ByteReturn& x, const ByteReturn& y) { return x.k < y.k; });
    if (last == byte_returns_.end()) return true;
    const uint32_t len = last->len;
    if (len == kOpenOnlyLength) return refuse("results of several lengths");
    for (const ByteReturn& r : byte_returns_) {
        if (r.len == len && r.run_slot) {
            // An open local's bytes: another length than the kept one gives the call up.
            auto& insts = f_.blocks[r.block].insts;
            const uint32_t other = new_var();
            const uint32_t now = std::get<inst::Copy>(insts[r.mark]).dst;
            const std::array<JitInst, 2> check{inst::Bin{JitBinOp::Ne, other, now, constant(f_.entry, len)},
                                               inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}}};
            insts.insert(insts.begin() + static_cast<std::ptrdiff_t>(r.mark + 1), check.begin(), check.end());
            continue;
        }
        if (r.len == len) continue;
        // The interpreter makes the call again from the start: nothing before may have shown.
        if (inline_ || resumable_ || framed_ || !clean_before(r.k)) return refuse("results of several lengths");
        f_.blocks[r.block].insts.resize(r.mark);
        f_.blocks[r.block].term = term::GiveUp{};
    }
    result_len_ = len;
    return true;
}

template <class F>
void FunctionTranslator::for_layout_words(F&& add) const {
    for (uint32_t p = 0; p < params_; ++p)
        if (slot_type(p) || real_params_.contains(p)) add(real_slot(p) ? kDeoptReal : kDeoptSlot, p, p);
    for (const auto& [slot, var] : slots_) add(real_slot(slot) ? kDeoptReal : kDeoptSlot, slot, var);
    for (const auto& [key, var] : loops_) add(key.second == 0 ? kDeoptLoop : kResumeLoopStep, key.first, var);
    if (!frame_bytes_) return;
    // Byte-array parameters and locals: address, left and right bounds, ascending flag, length.
    for (const auto& [slot, a] : arrays_) {
        if (slot >= kResumeBytesSlots) continue;
        const uint32_t vars[5] = {a.ptr, a.left, a.right, a.asc, a.len};
        for (uint32_t w = 0; w < 5; ++w) add(kResumeBytes, w << kResumeBytesShift | slot, vars[w]);
    }
}

void FunctionTranslator::resumable_entry() {
    f_.saved_vars = {depth_};
    for_layout_words([&](uint64_t kind, uint32_t index, uint32_t var) {
        resume_layout_.push_back(kind << 32 | index);
        f_.saved_vars.push_back(var);
    });
    // Entered at any operation's block; the entry block's budget and constants are set again.
    f_.resume_limit = static_cast<uint32_t>(code_.ops.size());
    f_.replay_entry = true;
}

bool FunctionTranslator::body_ops() {
    const uint64_t n = code_.ops.size();
    marks_.assign(n, 0);
    // Refused: the lines gathered so far come before the refusal's.
    struct Flush {
        FunctionTranslator& t;
        ~Flush() { t.print_why_lines(); }
    } flush{*this};
    for (uint64_t k = 0; k < n; ++k) {
        const uint32_t b = op_blk(k);
        if (budget_) emit(b, inst::Bin{JitBinOp::WrapSub, *budget_, *budget_, constant(b, 1)});
        // A chain form that leaves tells the operation it is at.
        if (chain_leaves_) emit(b, inst::Pos{static_cast<uint32_t>(k + 1)});
        const size_t mark = f_.blocks[b].insts.size();
        const size_t first_block = f_.blocks.size();
        marks_[k] = mark;
        bool made = op_block(k);
        if (made && chain_leaves_ && chain_needs_frame(b, mark, first_block)) {
            made = false;
            refuse("a chain form reaches what needs a frame");
        }
        if (made) {
            made_ops_.push_back({k, static_cast<uint32_t>(first_block), static_cast<uint32_t>(f_.blocks.size())});
            const CodeOpTag tag = code_.ops[k].tag();
            if (tag != CodeOpTag::Elab && tag != CodeOpTag::Jump && tag != CodeOpTag::FastFor &&
                tag != CodeOpTag::Return && tag != CodeOpTag::SigAssign && tag != CodeOpTag::Wait &&
                !through_frame_)
                ++computed_ops_;
            through_frame_ = false;
            continue;
        }
        f_.blocks[b].insts.resize(mark);
        if (chain_leaves_ && code_.ops[k].tag() != CodeOpTag::End) {
            // The interpreter makes the rest of the call from here (blocks the operation made
            // are left unreached).
            failed_ = k;
            if (chain_left_.empty()) chain_first_leave_ = failure_text();
            reason_.clear();
            f_.blocks[b].term = term::GiveUp{};
            chain_left_.push_back(k);
            continue;
        }
        if (resumable_ && !inline_ && !framed_ && frame_op(b, k)) {
            if (jit::jit_settings().why_ops) {
                failed_ = k;
                why_op(k, fmt::format("[jit] {}: the interpreter makes operation {} and the code goes on: {}\n", name_,
                                      k, failure_text(false)));
                leave_lines_[k] = fmt::format("[jit] {}: deoptimises at {}\n", name_, failure_text());
            }
            reason_.clear();
            continue;
        }
        // A procedure's end returns; a function's was reached without a return (the
        // interpreter reports it).
        if (code_.ops[k].tag() == CodeOpTag::End) {
            if (procedure_) procedure_return(b);
            else f_.blocks[b].term = term::GiveUp{};
            continue;
        }
        // The interpreter's frame holds no array local or alias the code declared: a unit with
        // one never deoptimises after it, unless each is a byte-array local the deopt hands over.
        if (!array_locals_.empty() && !inline_ && !no_deopt_ && (!procedure_ || resumable_) &&
            (resumable_ || may_deopt(k)) && ((resumable_ && !frame_bytes_) || !byte_locals_only())) {
            failed_ = k;
            reason_.clear();
            return refuse(fmt::format("operation {}: a byte-array local to hand to the interpreter", k));
        }
        // Procedures are entered by the call fast tier, which has no frame to fill, except the
        // resumable form, which leaves at any operation it does not take (waits, calls).
        if (!inline_ && !no_deopt_ && (!procedure_ || resumable_) && (resumable_ || may_deopt(k))) {
            if (jit::jit_settings().why_ops) {
                failed_ = k;
                if (framed_)
                    why_op(k, fmt::format("[jit] {}: operation {} goes to the interpreter: {}\n", name_, k,
                                          failure_text(false)));
                else
                    why_op(k, fmt::format("[jit] {}: deoptimises at {}\n", name_, failure_text()));
            }
            reason_.clear();
            deopts_.push_back(k);
            continue;
        }
        // A method's operation the code cannot make, on a path taken now and then before
        // anything shows (`VerifyID`'s `Alert` on an invalid id): the call gives up there, and
        // the interpreter makes it again.
        if (object_ && !inline_ && !resumable_ && clean_before(k) && passed_by_[k] &&
            code_.ops[k].tag() != CodeOpTag::Elab) {
            if (jit::jit_settings().why_ops) {
                failed_ = k;
                why_op(k, fmt::format("[jit] {}: operation {} gives the call up: {}\n", name_, k, failure_text(false)));
            }
            reason_.clear();
            own_why_.clear();
            call_why_ = {};
            f_.blocks[b].term = term::GiveUp{};
            continue;
        }
        failed_ = k;
        return false;
    }
    leave_early();
    return true;
}

void FunctionTranslator::leave_early() {
    const uint64_t n = code_.ops.size();
    if (!procedure_ || !resumable_ || inline_ || handed_.size() != n || deopts_.empty()) return;
    std::vector<bool> leaves(n, false), run(n, false);
    for (const uint64_t k : deopts_) leaves[k] = true;
    for (uint64_t k = n; k-- > 0;) {
        if (!handed_[k] || code_.ops[k].tag() == CodeOpTag::JumpIfNot || k + 1 >= n || targets_[k + 1]) continue;
        run[k] = leaves[k + 1] || run[k + 1];
    }
    for (uint64_t k = 0; k < n; ++k) {
        if (!run[k]) continue;
        const uint32_t b = op_blk(k);
        f_.blocks[b].insts.resize(marks_[k]);
        f_.blocks[b].term = term::Deopted{};
        deopts_.push_back(k);
        std::erase_if(drives_, [&](const FrameDrive& d) { return d.op == k; });
        if (auto it = leave_lines_.find(k); it != leave_lines_.end()) why_lines_[k] = it->second;
        else if (jit::jit_settings().why_ops)
            why_lines_[k] = fmt::format("[jit] {}: deoptimises at operation {}: {}\n", name_, k,
                                        op_kind_name(code_.ops[k].tag()));
    }
}

namespace {


// A target that is not a local of the call: a package or shared variable, an object an access
// value designates, or a composite parameter (the slot may refer to the actual).
bool outside_target(const sema::Db& db, const Lx& t, uint32_t params) {
    const Lx* e = &name_root(t);
    const auto* l = e->get_if<lx::Local>();
    return !l || (l->slot < params && !word_valued(db, e->ty));
}

// Runtime operations that only read or compute (or give up): none changes the frame.
bool reading_operation(uint8_t op) {
    switch (static_cast<OpKind>(op)) {
        case OpKind::Len: case OpKind::Left: case OpKind::Right: case OpKind::High: case OpKind::Low:
        case OpKind::Ascending: case OpKind::Get: case OpKind::GetVal: case OpKind::Eq: case OpKind::Cmp:
        case OpKind::Image: case OpKind::ImageInt: case OpKind::Pow: case OpKind::TakeInt:
        case OpKind::SigRead: case OpKind::SigConst: case OpKind::SigEdge: case OpKind::EnvGetInt:
        case OpKind::EnvGetVal: case OpKind::GlobalGetInt: case OpKind::GlobalGetVal: case OpKind::GlobalIntD:
        case OpKind::GlobalFetch: case OpKind::PathInt: case OpKind::PathFetch: case OpKind::RangeError:
        case OpKind::ArithError: case OpKind::RangeErrorTy: case OpKind::IndexError: case OpKind::SliceError:
        case OpKind::LengthError: case OpKind::ConvertError: case OpKind::LocateError: case OpKind::IndexFail:
        case OpKind::IndexFailConst: case OpKind::IndexCheck: case OpKind::IndexCheckTy:
        case OpKind::AliasLengthError: case OpKind::SliceSetError: case OpKind::BytesCmp: case OpKind::LineLen:
        case OpKind::LineFetch: case OpKind::LineBounds: case OpKind::ResultBoundsTake: case OpKind::ToStringLen: case OpKind::ToInt8:
        case OpKind::SigHRead: case OpKind::SigHEvent: case OpKind::SigImage:
        case OpKind::TimeImage: case OpKind::RealArith: case OpKind::RealCmp: case OpKind::RealOfInt:
        case OpKind::IntOfReal: case OpKind::RealCheck: case OpKind::RealImage: case OpKind::PhysReal:
        case OpKind::LengthGiveUp: case OpKind::ArgInt: case OpKind::ArgArray: case OpKind::ArgDefault:
        case OpKind::ArgAccess: case OpKind::Call: case OpKind::AllocSlow:
            return true;
        default:
            return false;
    }
}

// Whether an instruction may give up (its lowering goes to the give-up path on a failure).
bool may_give_up(const jit::JitInst& i) {
    using namespace jit;
    if (const auto* b = std::get_if<inst::Bin>(&i)) {
        switch (b->op) {
            case JitBinOp::Add: case JitBinOp::Sub: case JitBinOp::Mul: case JitBinOp::Div: case JitBinOp::Rem:
            case JitBinOp::Mod: case JitBinOp::Neg: case JitBinOp::Abs:
                return true;
            default:
                return false;
        }
    }
    return !(std::holds_alternative<inst::Pos>(i) || std::holds_alternative<inst::Const>(i) ||
             std::holds_alternative<inst::Copy>(i) || std::holds_alternative<inst::Select>(i) ||
             std::holds_alternative<inst::File>(i) || std::holds_alternative<inst::Mark>(i) ||
             std::holds_alternative<inst::Release>(i) || std::holds_alternative<inst::MemMove>(i) ||
             std::holds_alternative<inst::MemFill>(i) || std::holds_alternative<inst::Stopping>(i) ||
             std::holds_alternative<inst::DArg>(i) || std::holds_alternative<inst::DOut>(i) ||
             std::holds_alternative<inst::Load8>(i) || std::holds_alternative<inst::Load64>(i) ||
             std::holds_alternative<inst::Area>(i) || std::holds_alternative<inst::Store8>(i) ||
             std::holds_alternative<inst::Fill8>(i) || std::holds_alternative<inst::Store64>(i) ||
             std::holds_alternative<inst::Pack>(i) || std::holds_alternative<inst::Arg>(i) ||
             std::holds_alternative<inst::Now>(i) || std::holds_alternative<inst::Stopped>(i));
}

// Whether an instruction changes memory or a word of `words` (a store, a runtime operation
// that may write).
bool may_change(const jit::JitInst& i, const std::set<uint32_t>& words) {
    using namespace jit;
    if (std::holds_alternative<inst::Store8>(i) || std::holds_alternative<inst::Store64>(i) ||
        std::holds_alternative<inst::MemMove>(i) || std::holds_alternative<inst::MemFill>(i) ||
        std::holds_alternative<inst::Fill8>(i) || std::holds_alternative<inst::Keep>(i))
        return true;
    if (const auto* r = std::get_if<inst::Rt>(&i)) {
        if (!reading_operation(static_cast<uint8_t>(r->op))) return true;
        return r->dst && words.contains(*r->dst);
    }
    std::optional<uint32_t> dst;
    std::visit(
        [&](const auto& x) {
            if constexpr (requires { x.dst; }) {
                if constexpr (std::is_same_v<std::decay_t<decltype(x.dst)>, uint32_t>) dst = x.dst;
            }
        },
        i);
    if (const auto* v = std::get_if<inst::View>(&i)) return words.contains(v->ptr) || words.contains(v->left) ||
                                                        words.contains(v->asc) || words.contains(v->len);
    return dst && words.contains(*dst);
}

}  // namespace

bool FunctionTranslator::hands_give_up(const MadeOp& m, const std::set<uint32_t>& words) const {
    std::vector<uint32_t> blocks{op_blk(m.k)};
    for (uint32_t b = m.first; b < m.end; ++b) blocks.push_back(b);
    auto inside = [&](uint32_t b) { return std::find(blocks.begin(), blocks.end(), b) != blocks.end(); };
    for (const InlineSplit& x : inlines_.splits)
        if (inside(x.block)) return false;
    bool gives_up = false;
    for (const uint32_t b : blocks) {
        const JitBlock& block = f_.blocks[b];
        if (block.giveup_to) return false;
        // Frames filled, suspensions and runtime statements leave on their own.
        for (const JitInst& i : block.insts)
            if (std::holds_alternative<inst::Deopt>(i) || std::holds_alternative<inst::DResume>(i) ||
                std::holds_alternative<inst::Sync>(i) || std::holds_alternative<inst::DCall>(i))
                return false;
        if (!std::holds_alternative<term::Jump>(block.term) && !std::holds_alternative<term::Branch>(block.term) &&
            !std::holds_alternative<term::Return>(block.term) && !std::holds_alternative<term::GiveUp>(block.term))
            return false;
        const bool ends_giving_up = std::holds_alternative<term::GiveUp>(block.term);
        bool changed = false;
        for (const JitInst& i : block.insts) {
            const bool fails = may_give_up(i);
            if (changed && fails) return false;
            gives_up |= fails;
            changed |= may_change(i, words);
        }
        gives_up |= ends_giving_up;
        if (!changed) continue;
        // What the block changed stays: nothing of the operation may follow it.
        if (ends_giving_up) return false;
        if (const auto* j = std::get_if<term::Jump>(&block.term); j && inside(j->to)) return false;
        if (const auto* br = std::get_if<term::Branch>(&block.term); br && (inside(br->then) || inside(br->other)))
            return false;
    }
    return gives_up;
}

void FunctionTranslator::hand_give_ups() {
    const uint64_t n = code_.ops.size();
    // Bound versions keep the plain give-up (their stores go to the actuals' places).
    if (!resumable_ || inline_ || chain_ || bound_ || no_deopt_ || f_.giveup_op != 0 || made_ops_.empty()) return;
    // Operations a path reaches from one the code makes that may show (a call, a report, a
    // drive, a store outside the call's locals). One the interpreter makes on the frame is not
    // made again: the frame stands after it when the code gives up later.
    const std::vector<std::vector<uint64_t>> next = operation_successors(code_);
    std::vector<bool> after(n, false);
    std::vector<uint64_t> work;
    for (uint64_t k = 0; k < n; ++k) {
        const CodeOp& op = code_.ops[k];
        const auto* a = op.get_if<op::VarAssign>();
        if (op.tag() != CodeOpTag::Call && op.tag() != CodeOpTag::SigAssign && !may_show(op) &&
            !(a && outside_target(db_, a->target, params_)))
            continue;
        if ((k < handed_.size() && handed_[k]) || std::find(deopts_.begin(), deopts_.end(), k) != deopts_.end())
            continue;
        for (const uint64_t t : next[k])
            if (t < n && !after[t]) {
                after[t] = true;
                work.push_back(t);
            }
    }
    while (!work.empty()) {
        const uint64_t k = work.back();
        work.pop_back();
        for (const uint64_t t : next[k])
            if (t < n && !after[t]) {
                after[t] = true;
                work.push_back(t);
            }
    }
    // The words a frame fill takes.
    std::set<uint32_t> words(f_.saved_vars.begin(), f_.saved_vars.end());
    words.insert(outs_.begin(), outs_.end());
    words.insert(depth_);
    for (const auto& [slot, var] : slots_) words.insert(var);
    for (const auto& [key, var] : loops_) words.insert(var);
    for (uint32_t p = 0; p < params_; ++p) words.insert(p);
    std::map<uint32_t, uint64_t> declared, loop_set;
    for (uint64_t j = 0; j < n; ++j) {
        if (const auto* e = code_.ops[j].get_if<op::Elab>(); e && e->plain) declared.try_emplace(e->plain->first, j);
        if (const auto* fi = code_.ops[j].get_if<op::ForInit>()) loop_set.try_emplace(fi->state, j);
    }
    for (const MadeOp& m : made_ops_) {
        const uint64_t k = m.k;
        if (k >= n || !after[k] || (k < handed_.size() && handed_[k]) || code_.ops[k].tag() == CodeOpTag::Call ||
            may_show(code_.ops[k]) || std::find(deopts_.begin(), deopts_.end(), k) != deopts_.end() ||
            !hands_give_up(m, words))
            continue;
        const uint32_t at = new_block();
        const std::string reason = reason_;
        const uint64_t failed = failed_;
        if (!fill_frame(at, k, declared, loop_set, 0, frame_current(k))) {
            reason_ = reason;
            failed_ = failed;
            f_.blocks[at] = JitBlock{};
            continue;
        }
        f_.blocks[at].term = term::Deopted{};
        auto hand = [&](uint32_t b) {
            JitBlock& block = f_.blocks[b];
            if (std::holds_alternative<term::GiveUp>(block.term) || std::any_of(block.insts.begin(), block.insts.end(), may_give_up))
                block.giveup_to = at;
        };
        hand(op_blk(k));
        for (uint32_t b = m.first; b < m.end; ++b) hand(b);
    }
}

bool FunctionTranslator::may_deopt(uint64_t k) const {
    for (uint64_t j = 0; j < code_.ops.size(); ++j) {
        const CodeOp& op = code_.ops[j];
        if (const auto* x = op.get_if<op::Jump>(); x && x->to <= k && j >= k) return true;
        if (const auto* x = op.get_if<op::JumpIfNot>(); x && ((x->to <= k && j >= k) || (j < k && x->to > k)))
            return true;
        if (const auto* x = op.get_if<op::ForNext>(); x && x->body <= k && j >= k) return true;
    }
    return false;
}

bool FunctionTranslator::assert_block(uint32_t b, uint64_t k, const op::Assert& a) {
    if (code_.ieee && !ctx_.interp.ieee_warnings) {
        go(b, k + 1, k);
        return true;
    }
    if (inline_ || no_deopt_ || chain_ || resumable_ || framed_ || procedure_) return false;
    if (may_call_impure(a.cond)) return false;
    // Where no frame can be filled (other array locals, or no jump reaches the assertion), a
    // failure gives the call up: a pure function's direct form has shown nothing, and the
    // interpreter makes the call again and reports.
    const bool deopts = may_deopt(k) && (array_locals_.empty() || byte_locals_only());
    if (!deopts && (object_ || bound_)) return false;
    std::optional<uint32_t> holds = expr(b, a.cond);
    if (!holds) return false;
    const uint32_t pass = new_block(), fail = new_block();
    f_.blocks[b].term = term::Branch{truth(b, *holds), pass, fail};
    go(pass, k + 1, k);
    if (deopts) assert_fails_.emplace_back(fail, k);
    else f_.blocks[fail].term = term::GiveUp{};
    return true;
}

bool FunctionTranslator::emit_deopts() {
    if (deopts_.empty() && drives_.empty() && assert_fails_.empty()) return true;
    // Where each local is declared and each loop state set first.
    std::map<uint32_t, uint64_t> declared, loop_set;
    for (uint64_t j = 0; j < code_.ops.size(); ++j) {
        if (const auto* e = code_.ops[j].get_if<op::Elab>(); e && e->plain) declared.try_emplace(e->plain->first, j);
        if (const auto* fi = code_.ops[j].get_if<op::ForInit>()) loop_set.try_emplace(fi->state, j);
    }
    for (const uint64_t k : deopts_) {
        const uint32_t b = op_blk(k);
        if (!fill_frame(b, k, declared, loop_set, false, frame_current(k))) return false;
        f_.blocks[b].term = term::Deopted{};
    }
    for (const auto& [b, k] : assert_fails_) {
        if (!fill_frame(b, k, declared, loop_set, false, frame_current(k))) return false;
        f_.blocks[b].term = term::Deopted{};
    }
    for (const FrameDrive& d : drives_) {
        // A drive changes no word: the frame current at it is current after it.
        const bool current = d.at == d.op + 1 && frame_current(d.op);
        const uint64_t goes_on = d.wait && wait_keeps_words(d.op) ? kKeepWords : 1;
        if (!fill_frame(d.fill, d.at, declared, loop_set, goes_on, current)) return false;
        f_.blocks[d.fill].term = term::Jump{d.drive};
    }
    return true;
}

bool FunctionTranslator::wait_keeps_words(uint64_t k) const {
    const auto* w = code_.ops[k].get_if<op::Wait>();
    if (!w) return false;
    // Every local has its value when the frame takes the words (all of the layout's), and they
    // fit the argument area with the count and the depth.
    for (uint64_t j = k; j < code_.ops.size(); ++j)
        if (code_.ops[j].tag() == CodeOpTag::Elab) return false;
    size_t n = 0;
    for_layout_words([&](uint64_t, uint32_t, uint32_t) { ++n; });
    if (n + 2 > 64) return false;
    auto reads_words = [&](const Lx& e) {
        const ExprReach r = expression_reach(db_, e, call_region());
        if (r.unknown || r.own_calls) return true;
        for (const uint32_t slot : r.locals)
            if (slots_.contains(slot) || std::find(outs_.begin(), outs_.end(), slot) != outs_.end()) return true;
        return false;
    };
    for (const Lx& name : w->on)
        if (reads_words(name)) return false;
    return !w->until || !reads_words(*w->until);
}

bool FunctionTranslator::fill_frame(uint32_t b, uint64_t k, const std::map<uint32_t, uint64_t>& declared,
                                    const std::map<uint32_t, uint64_t>& loop_set, uint64_t goes_on, bool current) {
    std::vector<uint32_t> words;
    auto word = [&](int64_t v) { words.push_back(constant(b, v)); };
    words.push_back(new_var());  // the count, set below
    words.push_back(depth_);
    if (goes_on == kKeepWords) {
        // Every word of the layout, in its order (`resumable_entry`).
        for_layout_words([&](uint64_t, uint32_t, uint32_t var) { words.push_back(var); });
        emit(b, inst::Const{words[0], static_cast<int64_t>(words.size() - 1)});
        for (size_t i = 0; i < words.size(); ++i) emit(b, inst::DArg{static_cast<uint8_t>(i), words[i]});
        emit(b, inst::Deopt{static_cast<uint32_t>(k), static_cast<int64_t>(goes_on), false, std::nullopt});
        return true;
    }
    if (current) {
        emit(b, inst::Const{words[0], 1});
        for (size_t i = 0; i < words.size(); ++i) emit(b, inst::DArg{static_cast<uint8_t>(i), words[i]});
        emit(b, inst::Deopt{static_cast<uint32_t>(k), static_cast<int64_t>(goes_on), false, std::nullopt});
        return true;
    }
    for (const uint32_t p : outs_) {
        if (!resumable_) break;
        word(static_cast<int64_t>(kDeoptSlot << 32 | p));
        words.push_back(p);
    }
    // A frame form's return the interpreter makes reads only the locals its value names.
    std::optional<std::set<uint32_t>> read;
    if (const auto* r = frame_bytes_ ? code_.ops[k].get_if<op::Return>() : nullptr; r && r->value) {
        const ExprReach reach = expression_reach(db_, *r->value, call_region());
        if (!reach.unknown && !reach.own_calls) read.emplace(reach.locals.begin(), reach.locals.end());
    }
    auto unread = [&](uint32_t slot) { return read && !read->contains(slot); };
    // A local declared at or after the point has no value yet: the interpreter elaborates it.
    for (const auto& [slot, var] : slots_) {
        auto d = declared.find(slot);
        if ((d != declared.end() && d->second >= k) || unread(slot)) continue;
        word(static_cast<int64_t>((real_slot(slot) ? kDeoptReal : kDeoptSlot) << 32 | slot));
        words.push_back(var);
    }
    for (const auto& [key, var] : loops_) {
        if (key.second != 0 || read) continue;
        auto l = loop_set.find(key.first);
        auto step = loops_.find({key.first, 1});
        if (l == loop_set.end() || l->second >= k || step == loops_.end()) continue;
        word(static_cast<int64_t>(kDeoptLoop << 32 | key.first));
        words.push_back(var);
        words.push_back(step->second);
    }
    // Byte-array locals declared before the point: their bytes and bounds as they are now.
    for (const auto& [slot, a] : arrays_) {
        if (!a.local || slot >= kAliasSlots || slot < params_) continue;
        auto d = declared_arrays_.find(slot);
        if (d == declared_arrays_.end() || d->second >= k || unread(slot)) continue;
        word(static_cast<int64_t>(kDeoptBytes << 32 | slot));
        words.insert(words.end(), {a.ptr, a.len, a.left, a.asc});
    }
    if (words.size() > 64) {
        refuse(fmt::format("operation {}: too many values to hand to the interpreter", k));
        failed_ = std::min<uint64_t>(k, code_.ops.size() - 1);
        return false;
    }
    emit(b, inst::Const{words[0], static_cast<int64_t>(words.size() - 1)});
    for (size_t i = 0; i < words.size(); ++i) emit(b, inst::DArg{static_cast<uint8_t>(i), words[i]});
    emit(b, inst::Deopt{static_cast<uint32_t>(k), static_cast<int64_t>(goes_on), false, std::nullopt});
    return true;
}

// A signal, a signal parameter, or a field or element of one at constant indexes: the
// interpreter's frame names it as compiled code would (no variable compiled code keeps).
bool FunctionTranslator::frame_signal(const Lx& t) const {
    if (t.tag() == LxTag::Signal) return true;
    auto signal_decl = [&](DeclId d) {
        const auto* o = db_.decls[d].get_if<sema::ObjectData>();
        return o && o->cls == sema::ObjectClass::Signal;
    };
    if (const auto* n = t.get_if<lx::Name>()) return signal_decl(n->decl);
    if (const auto* g = t.get_if<lx::Global>()) return signal_decl(g->decl);
    if (const auto* l = t.get_if<lx::Local>()) {
        if (l->slot >= params_ || !code_.subprogram) return false;
        const auto* sub = db_.decls[*code_.subprogram].get_if<sema::SubprogramData>();
        const auto* o = sub ? db_.decls[sub->params[l->slot]].get_if<sema::ObjectData>() : nullptr;
        return o && o->cls == sema::ObjectClass::Signal;
    }
    if (const auto* f = t.get_if<lx::Field>()) return frame_signal(*f->prefix);
    if (const auto* ix = t.get_if<lx::Index>()) {
        for (const Lx& i : ix->indexes)
            if (i.tag() != LxTag::Const) return false;
        return frame_signal(*ix->prefix);
    }
    return false;
}

// `s <= v [after d]` of a scalar word value: the frame is filled for the next operation, the
// value driven through it, and the code goes on; a drive that fails leaves at the assignment.
bool FunctionTranslator::frame_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (a.reject || a.waveform.size() != 1 || !a.waveform[0].first || !word_type(db_, a.target.ty) ||
        !frame_signal(a.target))
        return false;
    if (const std::optional<Lx>& after = a.waveform[0].second) {
        const auto* c = after->get_if<lx::Const>();
        if (!c || !c->value.is_int() || c->value.int_value() < 0) return false;
    }
    std::optional<uint32_t> v = expr(b, *a.waveform[0].first);
    if (!v) return false;
    drive_through_frame(b, k, JitOperand::var(*v), 0);
    return true;
}

bool FunctionTranslator::param_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (a.reject || a.delay == DelayKind::Reject || a.waveform.size() != 1 || !a.waveform[0].first || !procedure_ ||
        !code_.subprogram)
        return false;
    // The places, outermost first as the walk finds them.
    std::vector<Place> places;
    const Lx* at = &a.target;
    auto known = [](const Lx& e) -> std::optional<int64_t> {
        const auto* c = e.get_if<lx::Const>();
        if (!c || !c->value.is_int()) return std::nullopt;
        return c->value.int_value();
    };
    // The root: a signal parameter, or a signal the running process drives (a procedure declared
    // in the process).
    auto root = [&](const Lx& e) {
        return e.tag() == LxTag::Local || e.tag() == LxTag::Signal || e.tag() == LxTag::Name || e.tag() == LxTag::Global;
    };
    while (!root(*at)) {
        if (const auto* ix = at->get_if<lx::Index>()) {
            for (size_t i = ix->indexes.size(); i-- > 0;) {
                std::optional<int64_t> x = known(ix->indexes[i]);
                if (!x) return false;
                places.push_back(Place::index(*x));
            }
            at = ix->prefix.get();
        } else if (const auto* sl = at->get_if<lx::Slice>()) {
            const auto* r = std::get_if<lx::Explicit>(&sl->range->kind);
            std::optional<int64_t> l = r ? known(r->left) : std::nullopt;
            std::optional<int64_t> h = r ? known(r->right) : std::nullopt;
            if (!l || !h) return false;
            places.push_back(Place::slice(*l, r->dir, *h));
            at = sl->prefix.get();
        } else if (const auto* f = at->get_if<lx::Field>()) {
            places.push_back(Place::field_of(f->field));
            at = f->prefix.get();
        } else {
            return false;
        }
    }
    // The interpreter makes the assignment again when the drive leaves (a negative delay, an
    // injected fault): what it evaluates must be in the frame and free of effects.
    if (!frame_plain_value(*a.waveform[0].first) || (a.waveform[0].second && !frame_plain(*a.waveform[0].second)))
        return false;
    uint32_t slot = kNoParamSlot;
    if (const auto* l = at->get_if<lx::Local>()) {
        slot = l->slot;
        const auto* sub = db_.decls[*code_.subprogram].get_if<sema::SubprogramData>();
        const auto* o = sub && slot < params_ && slot < sub->params.size()
                            ? db_.decls[sub->params[slot]].get_if<sema::ObjectData>()
                            : nullptr;
        if (!o || o->cls != sema::ObjectClass::Signal) return false;
    } else if (!frame_signal(*at)) {
        return false;
    }
    std::reverse(places.begin(), places.end());
    // A negative constant delay is the interpreter's error.
    JitOperand delay = JitOperand::imm(0);
    if (const std::optional<Lx>& after = a.waveform[0].second) {
        if (std::optional<int64_t> d = known(*after)) {
            if (*d < 0) return false;
            delay = JitOperand::imm(*d);
        } else {
            std::optional<uint32_t> t = expr(b, *after);
            if (!t) return false;
            delay = JitOperand::var(*t);
        }
    }
    // A record value goes as its flat image, read back by the entry's layout.
    std::shared_ptr<const FlatLayout> layout;
    if (!word_type(db_, a.target.ty) && sema::base_kind(db_, a.target.ty) == sema::TypeKind::Record) {
        layout = record_layout(ctx_, frame_, layouts_, a.target.ty);
        if (!layout || layout->size == 0) return false;
    }
    std::optional<uint32_t> entry = shared_param_drive(
        ParamDrive{static_cast<uint32_t>(k), slot, a.delay == DelayKind::Transport, places, layout});
    if (!entry) return false;
    const Lx& value = *a.waveform[0].first;
    if (layout) {
        std::optional<uint32_t> image = record_image(b, value, *layout);
        if (!image) return false;
        drive_through_frame(b, k, OpKind::SigParamDriveRec,
                            {JitOperand::imm(*entry), JitOperand::var(*image), delay});
        ++value_drives_;
        return true;
    }
    if (word_type(db_, a.target.ty)) {
        std::optional<uint32_t> v = expr(b, value);
        if (!v) return false;
        drive_through_frame(b, k, OpKind::SigParamDrive,
                            {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::var(*v), JitOperand::imm(3),
                             JitOperand::imm(*entry), delay});
        ++value_drives_;
        return true;
    }
    // A byte array of the target's static length; the value takes the target's bounds.
    if (!is_byte_value_type(db_, a.target.ty)) return false;
    auto r = cached_scalar_range(ctx_, a.target.ty, frame_);
    if (!r || r->fast_kind != 2 || r->fast_b < 0) return false;
    std::optional<ByteValue> v;
    const auto* agg = value.get_if<lx::Aggregate>();
    if (agg && agg->elements.size() == 1 && agg->elements[0].choices.size() == 1 &&
        std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind)) {
        // `(others => c)` of a constant element takes the target's length.
        std::optional<int64_t> c = known(agg->elements[0].value);
        std::optional<uint32_t> off = c && *c >= 0 && *c <= 255 && r->fast_b > 0 && r->fast_b <= kByteScratchLimit
                                          ? bytes_area(static_cast<uint32_t>(r->fast_b))
                                          : std::nullopt;
        if (!off) return false;
        v = ByteValue{new_var(), static_cast<uint32_t>(r->fast_b)};
        emit(b, inst::Area{v->ptr, *off});
        emit(b, inst::MemFill{v->ptr, constant(b, r->fast_b), constant(b, *c)});
    } else {
        v = bytes_in(b, [&] { return translate_bytes_value(*this, value); });
    }
    if (!v || v->len != static_cast<uint64_t>(r->fast_b)) return false;
    drive_through_frame(b, k, OpKind::SigParamDrive8,
                        {JitOperand::imm(*entry), JitOperand::var(v->ptr), JitOperand::imm(r->fast_a),
                         JitOperand::imm(v->len), JitOperand::imm(r->fast_dir == 0 ? 1 : 0), delay});
    ++value_drives_;
    return true;
}

bool FunctionTranslator::makes_all() const {
    const uint64_t n = code_.ops.size();
    std::vector<bool> given(n, false);
    for (const uint64_t k : deopts_) given[k] = true;
    for (uint64_t k = 0; k < n && k < handed_.size(); ++k)
        if (handed_[k]) given[k] = true;
    // An operation a jump back from it or after it goes over runs again.
    for (uint64_t j = 0; j < n; ++j) {
        const CodeOp& op = code_.ops[j];
        uint64_t to = j + 1;
        if (const auto* x = op.get_if<op::Jump>()) to = x->to;
        else if (const auto* x = op.get_if<op::JumpIfNot>()) to = x->to;
        else if (const auto* x = op.get_if<op::ForNext>()) to = x->body;
        for (uint64_t k = to; k <= j; ++k)
            if (given[k]) return false;
    }
    return true;
}

bool FunctionTranslator::param_wave(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (a.reject || a.delay == DelayKind::Reject || a.waveform.empty() || a.waveform.size() > 2 || !procedure_ ||
        !code_.subprogram || !word_type(db_, a.target.ty))
        return false;
    const auto* l = a.target.get_if<lx::Local>();
    const auto* sub = db_.decls[*code_.subprogram].get_if<sema::SubprogramData>();
    const auto* o = l && sub && l->slot < params_ && l->slot < sub->params.size()
                        ? db_.decls[sub->params[l->slot]].get_if<sema::ObjectData>()
                        : nullptr;
    if (!o || o->cls != sema::ObjectClass::Signal) return false;
    std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
    if (!range) return false;
    // A drive the runtime does not take is made again by the interpreter: what it evaluates must
    // be in the frame and free of effects.
    for (const auto& [value, after] : a.waveform)
        if (!value || !frame_plain(*value) || (after && !frame_plain(*after))) return false;
    std::array<JitOperand, 4> words{JitOperand::imm(0), JitOperand::imm(0), JitOperand::imm(0), JitOperand::imm(0)};
    for (size_t i = 0; i < a.waveform.size(); ++i) {
        const auto& [value, after] = a.waveform[i];
        std::optional<uint32_t> v = expr(b, *value);
        if (!v) return false;
        words[2 * i] = JitOperand::var(*v);
        if (!after) continue;
        const auto* c = after->get_if<lx::Const>();
        if (c && c->value.is_int()) {
            words[2 * i + 1] = JitOperand::imm(c->value.int_value());
            continue;
        }
        std::optional<uint32_t> d = expr(b, *after);
        if (!d) return false;
        words[2 * i + 1] = JitOperand::var(*d);
    }
    std::optional<uint32_t> entry = shared_param_wave(ParamWave{l->slot, range->first, range->second,
                                                                a.delay == DelayKind::Transport,
                                                                static_cast<uint8_t>(a.waveform.size())});
    if (!entry) return false;
    const uint32_t failed = new_var(), go_on = new_block(), fill = new_block(), left = new_block();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ParamWave)}, failed,
                     {JitOperand::imm(*entry), words[0], words[1], words[2], words[3], JitOperand::var(depth_)}});
    f_.blocks[b].term = term::Branch{failed, fill, go_on};
    // Not taken: the frame filled at the assignment, the interpreter makes it.
    f_.blocks[left].term = term::Deopted{};
    drives_.push_back(FrameDrive{fill, k, left, k});
    go(go_on, k + 1, k);
    ++value_drives_;
    return true;
}

// What the record image builder asks of a function translator: expressions, byte values,
// constants and scratch bytes; no path-table places (a record is read from no object).
class FunctionTranslator::RecordImageHost final : public PlaceHost {
public:
    explicit RecordImageHost(FunctionTranslator& t) : t_(t) {}
    const sema::Db& place_db() const override { return t_.db_; }
    uint32_t place_new_var() override { return t_.new_var(); }
    void place_emit(uint32_t b, JitInst i) override { t_.emit(b, i); }
    std::optional<uint32_t> place_expr(uint32_t b, const Lx& e) override { return t_.expr(b, e); }
    std::optional<ByteValue> place_bytes(uint32_t b, const Lx& e) override {
        return t_.bytes_in(b, [&] { return translate_bytes_value(t_, e); });
    }
    bool place_word_type(TypeId ty) const override { return word_type(t_.db_, ty); }
    std::optional<std::pair<int64_t, int64_t>> place_static_range(TypeId ty) override { return t_.static_range(ty); }
    std::optional<TypeId> place_frame_local(uint32_t) override { return std::nullopt; }
    // No layout for objects: a record object's value is not read here.
    std::shared_ptr<const FlatLayout> place_layout(TypeId) override { return nullptr; }
    std::optional<Value> place_constant(const Lx& e) override {
        if (const auto* c = e.get_if<lx::Const>()) return c->value;
        const auto* g = e.get_if<lx::Global>();
        if (!g || !is_package_constant(t_.ctx_.interp, g->decl)) return std::nullopt;
        EvalResult v = global_value(t_.ctx_, g->decl, t_.frame_);
        if (!v) return std::nullopt;
        return std::move(*v);
    }
    std::optional<uint32_t> place_static_length(TypeId) override { return std::nullopt; }
    std::optional<uint32_t> place_area(uint32_t n) override { return t_.bytes_area(n); }
    uint32_t place_add_path(PathEntry) override {
        added_path = true;
        return 0;
    }
    bool place_record_call(uint32_t b, const lx::Call& c, TypeId ty, const std::shared_ptr<const FlatLayout>& layout,
                           uint32_t at) override {
        return t_.record_call(b, c, ty, layout, at);
    }
    bool added_path = false;

private:
    FunctionTranslator& t_;
};

std::optional<uint32_t> FunctionTranslator::record_image(uint32_t b, const Lx& e, const FlatLayout& layout) {
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    RecordImageHost host(*this);
    std::optional<uint32_t> p = translate_record_expr(host, b, e, layout);
    if (p && !host.added_path) return p;
    f_.blocks[b].insts.resize(mark);
    f_.area_size = std::max(area, tables_end_);
    return std::nullopt;
}

bool FunctionTranslator::record_call(uint32_t b, const lx::Call& c, TypeId ty,
                                     const std::shared_ptr<const FlatLayout>& layout, uint32_t at) {
    const size_t mark = f_.blocks[b].insts.size();
    call_block_ = b;
    call_why_ = {};
    if (translate_record_call(*this, c, ty, layout, at) && call_block_ == b) return true;
    f_.blocks[b].insts.resize(mark);
    refuse(called_why(c.func));
    return false;
}

std::optional<WordArrayResult> FunctionTranslator::word_array_call(uint32_t b, const Lx& e, uint32_t length,
                                                                   uint32_t at) {
    const auto* c = e.get_if<lx::Call>();
    if (!c || !e.ty.valid() || !word_array_type(e.ty)) return std::nullopt;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    call_block_ = b;
    call_why_ = {};
    std::optional<WordArrayResult> r = translate_word_array_call(*this, *c, e.ty, length, at);
    if (r && call_block_ == b) return r;
    f_.blocks[b].insts.resize(mark);
    f_.area_size = std::max(area, tables_end_);
    refuse(called_why(c->func));
    return std::nullopt;
}

std::optional<uint32_t> FunctionTranslator::record_call_field(uint32_t b, const Lx& e) {
    if (!word_type(db_, e.ty)) return std::nullopt;
    const FlatField* field = nullptr;
    std::optional<uint32_t> at = record_call_part(b, e, field);
    if (!at) return std::nullopt;
    if (field->kind != FlatKind::Int) return std::nullopt;
    const uint32_t out = new_var();
    emit(b, inst::Load64{out, *at});
    return out;
}

std::optional<uint32_t> FunctionTranslator::record_call_part(uint32_t b, const Lx& e, const FlatField*& field) {
    field = nullptr;
    std::optional<CallResultField> sel = call_result_field(ctx_, frame_, layouts_, e);
    if (!sel) return std::nullopt;
    field = sel->field;
    const lx::Call* c = sel->call;
    const std::shared_ptr<const FlatLayout>& l = sel->layout;
    const TypeId ty = sel->ty;
    const uint64_t off = sel->offset;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    std::optional<uint32_t> room = bytes_area(static_cast<uint32_t>(l->size));
    const uint32_t p = new_var();
    if (room) emit(b, inst::Area{p, *room});
    if (!room || !record_call(b, *c, ty, l, p)) {
        f_.blocks[b].insts.resize(mark);
        f_.area_size = std::max(area, tables_end_);
        return std::nullopt;
    }
    return off ? address(b, p, constant(b, static_cast<int64_t>(off))) : p;
}

std::optional<uint32_t> FunctionTranslator::word_call_element(uint32_t b, const lx::Index& x) {
    if (x.indexes.size() != 1) return std::nullopt;
    // An element of an integer-array field of a record result: the field's bounds are its layout's.
    if (x.prefix->tag() == LxTag::Field) {
        const FlatField* field = nullptr;
        std::optional<uint32_t> at = record_call_part(b, *x.prefix, field);
        std::optional<uint32_t> i = at && field->kind == FlatKind::Ints ? expr(b, x.indexes[0]) : std::nullopt;
        if (!i || field->length > UINT32_MAX) return std::nullopt;
        ArrayParam a;
        a.ptr = *at;
        a.left = constant(b, field->left);
        a.asc = constant(b, field->ascending ? 1 : 0);
        a.len = constant(b, static_cast<int64_t>(field->length));
        a.n = static_cast<uint32_t>(field->length);
        return word_element(b, a, *i);
    }
    if (!x.prefix->get_if<lx::Call>()) return std::nullopt;
    std::optional<WordArrayResult> r = word_array_call(b, *x.prefix, UINT32_MAX);
    std::optional<uint32_t> i = r ? expr(b, x.indexes[0]) : std::nullopt;
    if (!i) return std::nullopt;
    // The area: the left bound, the ascending flag, then the elements.
    ArrayParam a;
    a.left = new_var();
    a.asc = new_var();
    emit(b, inst::Load64{a.left, r->at});
    emit(b, inst::Load64{a.asc, address(b, r->at, constant(b, 8))});
    a.len = constant(b, r->length);
    a.n = r->length;
    a.ptr = address(b, r->at, constant(b, 16));
    return word_element(b, a, *i);
}

// An integer-array local (its length fixed where it is declared) takes a call's elements; the
// callee writes them into an area of its own first, as it may read the local.
bool FunctionTranslator::word_call_store(uint32_t b, const op::VarAssign& s) {
    const auto* l = s.target.get_if<lx::Local>();
    auto it = l && s.value.get_if<lx::Call>() ? word_arrays_.find(l->slot) : word_arrays_.end();
    if (it == word_arrays_.end() || !it->second.local) return false;
    const ArrayParam a = it->second;
    std::optional<std::pair<int64_t, int64_t>> mine = element_range(s.target.ty), own = element_range(s.value.ty);
    if (!mine || !own || own->first < mine->first || own->second > mine->second) return false;
    std::optional<WordArrayResult> r = word_array_call(b, s.value, a.n);
    if (!r) return false;
    if (a.n > 0)
        emit(b, inst::MemMove{a.ptr, address(b, r->at, constant(b, 16)), constant(b, static_cast<int64_t>(a.n) * 8)});
    return true;
}

void FunctionTranslator::drive_through_frame(uint32_t b, uint64_t k, JitOperand value, int64_t whole) {
    drive_through_frame(b, k, OpKind::SigParamDrive, {JitOperand::imm(static_cast<int64_t>(k)), value,
                                                      JitOperand::imm(whole)});
}

void FunctionTranslator::drive_through_frame(uint32_t b, uint64_t k, OpKind op, std::array<JitOperand, 6> args) {
    FrameDrive d{new_block(), k, new_block()};
    f_.blocks[b].term = term::Jump{d.fill};
    const uint32_t failed = new_var(), left = new_block(), go_on = new_block();
    emit(d.drive, inst::Rt{RtOp{static_cast<uint8_t>(op)}, failed, args});
    f_.blocks[d.drive].term = term::Branch{failed, left, go_on};
    f_.blocks[left].term = term::Deopted{};
    go(go_on, k + 1, k);
    d.at = k + 1;
    drives_.push_back(d);
    handed_[k] = true;
}

uint32_t FunctionTranslator::frame_entry(uint32_t b, uint64_t k, bool current) {
    const uint32_t at = new_block();
    if (current) {
        f_.blocks[b].term = term::Jump{at};
        return at;
    }
    FrameDrive d{new_block(), k, at, k};
    f_.blocks[b].term = term::Jump{d.fill};
    drives_.push_back(d);
    return at;
}

bool FunctionTranslator::frame_op(uint32_t b, uint64_t k) {
    const CodeOp& op = code_.ops[k];
    const CodeOpTag tag = op.tag();
    if (!procedure_ || (tag != CodeOpTag::Elab && tag != CodeOpTag::VarAssign && tag != CodeOpTag::SigAssign &&
                        tag != CodeOpTag::Call && tag != CodeOpTag::Assert && tag != CodeOpTag::Report))
        return false;
    if (const auto* c = op.get_if<op::Call>(); c && may_wait(ctx_, c->proc)) return false;
    const SlotWrites w = operation_writes(db_, code_, k, call_region());
    if (w.all) return false;
    // The words the operation writes (locals and parameters of words), read back from the
    // frame's slots after it.
    std::vector<std::pair<uint32_t, uint32_t>> reads;  // the variable, the slot
    for (const uint32_t slot : w.slots) {
        if (arrays_.contains(slot)) return false;
        if (!slot_type(slot)) continue;
        if (slot < params_ && !writable_param(slot)) return false;
        std::optional<uint32_t> var = slot_var(slot);
        if (!var) return false;
        reads.emplace_back(*var, slot);
    }
    const bool current = frame_current(k);
    const uint32_t at = frame_entry(b, k, current);
    const uint32_t failed = new_var(), left = new_block(), go_on = new_block();
    emit(at, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ExecOp)}, failed,
                      {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::var(depth_),
                       JitOperand::imm(current ? 1 : 0)}});
    f_.blocks[at].term = term::Branch{failed, left, go_on};
    f_.blocks[left].term = term::Deopted{};
    for (const auto& [var, slot] : reads) {
        const uint32_t t = new_var();
        emit(go_on, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigRead)}, t,
                             {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::imm(slot),
                              JitOperand::var(depth_), JitOperand::imm(4)}});
        emit(go_on, inst::Copy{var, t});
    }
    go(go_on, k + 1, k);
    handed_[k] = true;
    return true;
}

bool FunctionTranslator::frame_condition(uint32_t b, uint64_t k, const op::JumpIfNot& j) {
    if (!procedure_ || !resumable_ || framed_ || inline_ || operation_writes(db_, code_, k, call_region()).all)
        return false;
    const bool current = frame_current(k);
    const uint32_t at = frame_entry(b, k, current);
    const uint32_t c = new_var(), yes = new_block(), no = new_block();
    emit(at, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::EvalOp)}, c,
                      {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::var(depth_),
                       JitOperand::imm(current ? 1 : 0)}});
    f_.blocks[at].term = term::Branch{c, yes, no};
    go(yes, k + 1, k);
    go(no, j.to, k);
    handed_[k] = true;
    return true;
}

bool FunctionTranslator::frame_plain(const Lx& e) const {
    const ExprReach r = expression_reach(db_, e, call_region());
    if (r.effect || r.unknown || r.writes_locals) return false;
    // Arrays compiled code keeps are not in the frame.
    for (const uint32_t slot : r.locals)
        if (arrays_.contains(slot)) return false;
    return true;
}

bool FunctionTranslator::frame_plain_value(const Lx& e) {
    if (frame_plain(e)) return true;
    const auto* c = e.get_if<lx::Call>();
    if (!c || c->object || !c->func.valid()) return false;
    const std::optional<std::string> package = ieee_package_name(ctx_.interp, c->func);
    if (!package || *package != "std_logic_1164") return false;
    for (const LArg& a : c->args) {
        const Lx* v = nullptr;
        if (const auto* x = std::get_if<lx::ValueArg>(&a.kind)) v = &x->value;
        else if (const auto* x = std::get_if<lx::ActualArg>(&a.kind)) v = x->actual.get();
        else if (!std::holds_alternative<lx::FixedArg>(a.kind)) return false;
        if (v && !frame_plain_value(*v)) return false;
    }
    return true;
}

bool FunctionTranslator::frame_waveform(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (a.waveform.empty() || !frame_signal(a.target)) return false;
    if (!frame_plain(a.target) || (a.reject && !frame_plain(*a.reject))) return false;
    for (const auto& [value, after] : a.waveform)
        if ((value && !frame_plain(*value)) || (after && !frame_plain(*after))) return false;
    reason_.clear();
    drive_through_frame(b, k, JitOperand::imm(0), 1);
    return true;
}

bool FunctionTranslator::frame_object(const Lx& e) const {
    if (const auto* f = e.get_if<lx::Field>()) return frame_object(*f->prefix);
    if (const auto* ix = e.get_if<lx::Index>()) return frame_object(*ix->prefix);
    if (const auto* sl = e.get_if<lx::Slice>()) return frame_object(*sl->prefix);
    if (const auto* l = e.get_if<lx::Local>())
        return !word_type(db_, e.ty) && !arrays_.contains(l->slot) && !slots_.contains(l->slot) &&
               !(l->slot < params_ && slot_type(l->slot));
    // A package variable; a protected object's only through its methods.
    if (const auto* g = e.get_if<lx::Global>()) {
        const auto* o = db_.decls[g->decl].get_if<sema::ObjectData>();
        return o && (o->cls == sema::ObjectClass::Variable || o->cls == sema::ObjectClass::SharedVariable) &&
               sema::base_kind(db_, o->type) != sema::TypeKind::Protected;
    }
    return false;
}

bool FunctionTranslator::frame_assign(uint32_t b, uint64_t k, const op::VarAssign& a) {
    // Each such store fills the frame: outside a loop leaving once at the first is cheaper, the
    // interpreter making the rest up to the next wait.
    bool in_loop = false;
    for (uint64_t j = k; j < code_.ops.size() && !in_loop; ++j) {
        const CodeOp& op = code_.ops[j];
        if (const auto* x = op.get_if<op::Jump>(); x && x->to <= k) in_loop = true;
        if (const auto* x = op.get_if<op::JumpIfNot>(); x && x->to <= k) in_loop = true;
        if (const auto* x = op.get_if<op::ForNext>(); x && x->body <= k) in_loop = true;
    }
    if (!in_loop || !frame_object(a.target)) return false;
    if (!frame_plain(a.target) || !frame_plain(a.value)) return false;
    reason_.clear();
    drive_through_frame(b, k, JitOperand::imm(0), 2);
    through_frame_ = true;
    return true;
}

bool FunctionTranslator::frame_wait(uint32_t b, uint64_t k, const op::Wait& w) {
    if (!resumable_ || framed_ || inline_ || !procedure_ || !code_.subprogram || !may_wait(ctx_, *code_.subprogram))
        return false;
    // What the runtime evaluates on the frame, and the timeout, call nothing: the interpreter may
    // make the wait again.
    for (const Lx& name : w.on)
        if (!frame_plain(name)) return false;
    const bool timed = w.timeout && !w.forever;
    JitOperand timeout = JitOperand::imm(0);
    if (timed) {
        if (!frame_plain(*w.timeout)) return false;
        std::optional<uint32_t> t = expr(b, *w.timeout);
        if (!t) return false;
        timeout = JitOperand::var(*t);
    }
    // The frame is filled for the operation after the wait.
    FrameDrive d{new_block(), k, new_block(), k + 1, true};
    f_.blocks[b].term = term::Jump{d.fill};
    const uint32_t failed = new_var();
    emit(d.drive, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::Suspend)}, failed,
                           {JitOperand::imm(static_cast<int64_t>(k)), timeout, JitOperand::imm(timed ? 1 : 0)}});
    // Either way the frame is filled: after the wait, or at it for the interpreter to make.
    f_.blocks[d.drive].term = term::Deopted{};
    drives_.push_back(d);
    return true;
}

std::optional<uint32_t> FunctionTranslator::chain_handle(uint32_t b, const Lx& e) {
    if (const auto* l = e.get_if<lx::Local>()) {
        if (!chain_signals_.contains(l->slot)) return std::nullopt;
        return l->slot;
    }
    if (e.tag() == LxTag::Field) return chain_field_handle(b, e);
    if (const auto* x = e.get_if<lx::Index>()) return chain_elem_handle(b, *x);
    std::optional<Value> v = chain_static_signal(e);
    if (!v) return std::nullopt;
    return constant(b, static_cast<int64_t>(pin_signal_value(*v)));
}

std::optional<uint32_t> FunctionTranslator::chain_field_handle(uint32_t b, const Lx& e) {
    // A field (of a field...) of a record signal parameter: the part's handle, made from the
    // parameter's at run time (the same part gives the same handle).
    std::vector<Place> places;
    const Lx* x = &e;
    while (const auto* f = x->get_if<lx::Field>()) {
        if (!f->prefix) return std::nullopt;
        places.push_back(Place::field_of(f->field));
        x = &*f->prefix;
    }
    const auto* l = x->get_if<lx::Local>();
    if (!l || !chain_signals_.contains(l->slot)) return std::nullopt;
    std::reverse(places.begin(), places.end());
    const uint64_t path = pin_signal_path(PinnedPath{std::move(places), nullptr, e.ty, 0});
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHSub)}, t,
                     {JitOperand::var(l->slot), JitOperand::imm(static_cast<int64_t>(path))}});
    return t;
}

std::optional<uint32_t> FunctionTranslator::chain_elem_handle(uint32_t b, const lx::Index& x) {
    if (x.indexes.size() != 1 || !x.prefix || !word_type(db_, x.indexes[0].ty)) return std::nullopt;
    // Elements of signal parameters only (through fields and elements of them).
    const Lx* root = &*x.prefix;
    while (root->tag() == LxTag::Field || root->tag() == LxTag::Index) {
        if (const auto* f = root->get_if<lx::Field>()) root = &*f->prefix;
        else root = &*root->get_if<lx::Index>()->prefix;
    }
    const auto* l = root->get_if<lx::Local>();
    if (!l || !chain_signals_.contains(l->slot)) return std::nullopt;
    std::optional<uint32_t> h = chain_handle(b, *x.prefix);
    std::optional<uint32_t> i = h ? expr(b, x.indexes[0]) : std::nullopt;
    if (!i) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHElem)}, t, {JitOperand::var(*h), JitOperand::var(*i)}});
    return t;
}

std::optional<Value> FunctionTranslator::chain_sample_signal(const Lx& e) {
    // The signal the sample frame gives a name of the body: a signal parameter's, a field of it,
    // a signal of the scope.
    if (const auto* l = e.get_if<lx::Local>()) {
        if (!chain_signals_.contains(l->slot) || l->slot >= frame_.scope->slots.size()) return std::nullopt;
        const std::optional<Value>& v = frame_.scope->slots[l->slot];
        if (!v || !v->is_signal()) return std::nullopt;
        return v;
    }
    if (const auto* f = e.get_if<lx::Field>()) {
        std::optional<Value> whole = f->prefix ? chain_sample_signal(*f->prefix) : std::nullopt;
        if (!whole) return std::nullopt;
        auto* at = const_cast<SignalRef*>(&whole->signal());
        ++at->refs;
        const Place place = Place::field_of(f->field);
        std::expected<Rc<SignalRef>, std::string> part =
            select_signal(Rc<SignalRef>::adopt(at), std::span<const Place>(&place, 1));
        if (!part) return std::nullopt;
        return Value::of_signal(std::move(*part));
    }
    return chain_static_signal(e);
}

bool FunctionTranslator::chain_nested_call(uint32_t b, uint64_t k, const op::Call& c) {
    const std::string callee_name(db_.text(db_.decls[c.proc].name));
    auto no = [&](std::string_view why) { return refuse(fmt::format("a call of {}: {}", callee_name, why)); };
    // Every give-up of both forms leaves its words: the interpreter goes on in frames made from
    // them, the callee's on top (a callee that gives up before its first operation leaves this
    // code at the call, and the interpreter makes the call).
    if (!chain_leaves_ || c.object) return no("nested, or may wait");
    const auto* sub = db_.decls[c.proc].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || sub->return_type || sub->body.kind != sema::SubprogramImplKind::Body ||
        !sub->body.body || sub->params.size() != c.args.size() || sub->params.size() >= 31)
        return no("nested, or may wait");
    if (enclosing_objects_refusal(db_, c.proc)) return no("nested, or may wait");
    const size_t n = sub->params.size();
    const size_t mark = f_.blocks[b].insts.size();
    auto undo = [&](std::string_view why) {
        f_.blocks[b].insts.resize(mark);
        return no(why);
    };
    std::vector<uint32_t> words;
    std::vector<Value> sample(n);
    struct Out {
        uint32_t var = 0;  // this code's variable of the actual
        uint32_t slot = 0;
    };
    std::vector<Out> outs;
    std::vector<std::optional<ByteArgWords>> bytes(n);
    std::vector<std::shared_ptr<const Lx>> by_name(n);
    std::vector<std::shared_ptr<const FlatLayout>> records(n);
    for (size_t i = 0; i < n; ++i) {
        const auto* o = db_.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o || o->mode == sema::Mode::Buffer || o->mode == sema::Mode::Linkage) return undo("argument kinds");
        const LArg& arg = c.args[i];
        const auto* fixed = std::get_if<lx::FixedArg>(&arg.kind);
        const auto* v = std::get_if<lx::ValueArg>(&arg.kind);
        const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
        const Lx* actual = v ? &v->value : a && a->actual ? a->actual.get() : nullptr;
        if (o->cls == sema::ObjectClass::Signal) {
            // A signal parameter of this body, a field of one, or a signal of the scope: its handle.
            std::optional<Value> s = actual ? chain_sample_signal(*actual) : std::nullopt;
            std::optional<uint32_t> h = s ? chain_handle(b, *actual) : std::nullopt;
            if (!h) return undo(fmt::format("argument {}", i));
            words.push_back(*h);
            sample[i] = std::move(*s);
            continue;
        }
        if (o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In &&
            sema::base_kind(db_, o->type) == sema::TypeKind::Record) {
            auto w = chain_record_word(b, sub->params[i], *o, arg, actual, sample[i]);
            if (!w) return undo(fmt::format("argument {}: a record not fixed here", i));
            words.push_back(w->first);
            records[i] = std::move(w->second);
            continue;
        }
        if (std::shared_ptr<const Lx> name = chain_by_name_argument(*o, arg, actual)) {
            words.push_back(constant(b, 0));
            sample[i] = make_var_ref(name, frame_);
            by_name[i] = std::move(name);
            continue;
        }
        if (o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In && is_byte_value_type(db_, o->type)) {
            if (!actual && !std::holds_alternative<lx::FixedArg>(arg.kind) && shared_variable_default(ctx_.interp, *o))
                return undo(fmt::format("argument {}: {}", i, kSharedDefaultWhy));
            bytes[i] = chain_byte_argument(b, sub->params[i], *o, arg, actual);
            if (!bytes[i]) return undo(fmt::format("argument {}: a byte array not passed here", i));
            words.push_back(bytes[i]->ptr);
            sample[i] = sample_byte_array(bytes[i]->n);
            continue;
        }
        if ((o->cls != sema::ObjectClass::Constant && o->cls != sema::ObjectClass::Variable) ||
            !word_valued(db_, o->type))
            return undo(fmt::format("argument {}", i));
        std::optional<std::pair<int64_t, int64_t>> range = static_range(o->type);
        if (!range) return undo(fmt::format("argument {}", i));
        sample[i] = Value::of_int(range->first);
        if (o->mode == sema::Mode::In) {
            // A value that lies in the formal's subtype, else the interpreter reports it.
            std::optional<int64_t> known;
            if (fixed && fixed->row == lx::kNoRow && fixed->value.is_int()) known = fixed->value.int_value();
            if (!actual && !fixed && a && o->default_value)
                if (std::shared_ptr<const Lx> d = lowered_expr(ctx_.interp, *o->default_value))
                    if (std::optional<Value> x = static_scalar_value(ctx_, *d, frame_); x && x->is_int())
                        known = x->int_value();
            if (known) {
                if (*known < range->first || *known > range->second) return undo(fmt::format("argument {}", i));
                words.push_back(constant(b, *known));
                continue;
            }
            if (!actual) return undo(fmt::format("argument {}", i));
            std::optional<int64_t> value_known = known_int(*actual);
            std::optional<std::pair<int64_t, int64_t>> value = static_range(actual->ty);
            if (!(value_known ? *value_known >= range->first && *value_known <= range->second
                              : value && value->first >= range->first && value->second <= range->second))
                return undo(fmt::format("argument {}", i));
            std::optional<uint32_t> w = expr(b, *actual);
            if (!w) return undo(fmt::format("argument {}", i));
            words.push_back(*w);
            continue;
        }
        // Out and inout: a scalar variable of this code whose subtype is the formal's.
        const auto* l = actual ? actual->get_if<lx::Local>() : nullptr;
        std::optional<std::pair<int64_t, int64_t>> held = actual ? static_range(actual->ty) : std::nullopt;
        std::optional<uint32_t> target = l ? proc_target(l->slot) : std::nullopt;
        if (!l || !target || !held || *held != *range) return undo(fmt::format("argument {}", i));
        if (o->mode == sema::Mode::Out) {
            auto info = cached_scalar_range(ctx_, o->type, frame_);
            if (!info || info->fast_kind != 3 || info->dir > 1) return undo(fmt::format("argument {}", i));
            words.push_back(constant(b, info->left));
        } else {
            words.push_back(*target);
        }
        outs.push_back({*target, l->slot});
    }
    // A variable named twice, once as an out or inout actual, would be seen changing.
    for (const Out& x : outs) {
        size_t named = 0;
        for (const LArg& arg : c.args) {
            const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
            const auto* v = std::get_if<lx::ValueArg>(&arg.kind);
            const Lx* e = v ? &v->value : a && a->actual ? a->actual.get() : nullptr;
            const auto* l = e ? e->get_if<lx::Local>() : nullptr;
            if (l && l->slot == x.slot) ++named;
        }
        if (named > 1) return undo("argument named by another argument");
    }
    // The callee's chain form, made now the first time.
    std::expected<Rc<Code>, std::string> code = subprogram_code(ctx_.interp, c.proc);
    if (!code) return undo("no code");
    const FunctionUnitState& u = function_unit(units_, code->get(), frame_.decl_scope.get());
    if (u.unit == unit_ || units_.units_compiling.contains(u.unit)) return undo("nested, or may wait");
    ChainForm& form = units_.chain_forms[u.unit];
    if (!form.tried) {
        Frame callee = new_call_frame(*code, frame_.decl_scope, ctx_.interp, c.proc, sub->body.body->region, frame_);
        for (size_t i = 0; i < n; ++i) scope_set_slot(*callee.scope, static_cast<uint32_t>(i), sample[i]);
        const bool quiet = t_quiet_why;
        compile_chain_form(ctx_, callee, units_, form);
        t_quiet_why = quiet;
    }
    if (!form.slot || !form.leaves || form.outs != outs.size()) return undo("no chain form that leaves its words");
    for (size_t i = 0; i < n; ++i) {
        if (std::optional<std::string> why = by_name_mismatch(form, i, by_name[i].get())) return undo(*why);
        if (std::optional<std::string> why = record_mismatch(form, i, records[i].get())) return undo(*why);
    }
    // The form takes each byte array's bounds after the depth word, four words per array in order.
    for (size_t i = 0, at = n + 1; i < n; ++i) {
        const uint32_t expect = bytes[i] ? static_cast<uint32_t>(at) : 0;
        if ((i < form.bytes.size() ? form.bytes[i] : 0) != expect) return undo("its chain form takes other words");
        if (bytes[i]) at += 4;
    }
    const uint32_t depth = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, depth, depth_, constant(b, 1)});
    words.push_back(depth);
    for (const std::optional<ByteArgWords>& w : bytes)
        if (w) words.insert(words.end(), {w->left, w->right, w->asc, w->len});
    if (words.size() > 64) return undo("too many words");
    const uint32_t first = new_var();
    for (size_t m = 1; m < outs.size(); ++m)
        if (new_var() != first + m) return undo("out words");
    const uint32_t site = kChainSiteBit | u.unit;
    const auto cell = static_cast<int64_t>(reinterpret_cast<uintptr_t>(form.slot));
    const auto count = static_cast<uint8_t>(words.size());
    const auto ret = static_cast<uint8_t>(outs.size());
    const auto pos = static_cast<uint32_t>(k + 1);
    // The callee's code may not have arrived: this code leaves at the call, which the
    // interpreter makes.
    const uint32_t cell_var = new_var(), entry = new_var(), none = new_var();
    emit(b, inst::Const{cell_var, cell});
    emit(b, inst::Load64{entry, cell_var});
    emit(b, inst::Bin{JitBinOp::Eq, none, entry, constant(b, 0)});
    // A byte array of another length than the callee's code relies on: its entry would give up.
    for (size_t i = 0; i < n; ++i) {
        const int64_t len = i < form.lengths.size() ? form.lengths[i] : -1;
        if (!bytes[i] || len < 0) continue;
        const uint32_t other = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, other, bytes[i]->len, constant(b, len)});
        emit(b, inst::Bin{JitBinOp::Or, none, none, other});
    }
    const uint32_t leave = new_block(), call = new_block();
    f_.blocks[leave].term = term::GiveUp{};
    f_.blocks[b].term = term::Branch{none, leave, call};
    b = call;
    const uint32_t suspend = new_block(), resume = new_block(), cont = new_block();
    for (size_t m = 0; m < words.size(); ++m) emit(b, inst::DArg{static_cast<uint8_t>(m), words[m]});
    emit(b, inst::DCall{site, cell, first, count, ret, 0, pos, suspend});
    f_.blocks[b].term = term::Jump{cont};
    // Suspended inside the callee: this code's words go on the chain after the callee's.
    chain_budget_refill(suspend);
    f_.blocks[suspend].term = term::Suspend{std::nullopt, resume, 0};
    emit(resume, inst::DResume{site, cell, first, form.words, count, ret, 0, pos, suspend});
    f_.blocks[resume].term = term::Jump{cont};
    for (size_t m = 0; m < outs.size(); ++m) emit(cont, inst::Copy{outs[m].var, first + static_cast<uint32_t>(m)});
    go(cont, k + 1, k);
    chain_nested_.push_back({k, callee_name});
    chain_uses_.push_back(u.unit);
    return true;
}

std::shared_ptr<const Lx> FunctionTranslator::chain_by_name_argument(const sema::ObjectData& o, const LArg& arg,
                                                                     const Lx* actual) {
    if (!actual) return std::holds_alternative<lx::ActualArg>(arg.kind) ? shared_default_name(ctx_.interp, o) : nullptr;
    if (std::shared_ptr<const Lx> given = shared_actual_name(db_, o, arg)) return given;
    // A parameter of this body taken by name, passed on: the interpreter passes its reference.
    const auto* l = actual->get_if<lx::Local>();
    auto it = l ? chain_by_name_.find(l->slot) : chain_by_name_.end();
    if (it == chain_by_name_.end() || o.cls != sema::ObjectClass::Constant || o.mode != sema::Mode::In) return nullptr;
    const auto* g = it->second->get_if<lx::Global>();
    const auto* v = g ? db_.decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    return v && v->type == o.type ? it->second : nullptr;
}

bool FunctionTranslator::chain_by_name_parameter(uint32_t i, const Value& v) {
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    const auto* o = sub && i < sub->params.size() ? db_.decls[sub->params[i]].get_if<sema::ObjectData>() : nullptr;
    std::shared_ptr<const Lx> name = o && o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In
                                         ? by_name_variable(db_, v)
                                         : nullptr;
    const auto* g = name ? name->get_if<lx::Global>() : nullptr;
    if (!g || db_.decls[g->decl].as<sema::ObjectData>().type != o->type) return false;
    chain_by_name_.emplace(i, std::move(name));
    return true;
}

bool FunctionTranslator::chain_record_parameter(uint32_t i, const std::optional<Value>& v) {
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    const auto* o = sub && i < sub->params.size() ? db_.decls[sub->params[i]].get_if<sema::ObjectData>() : nullptr;
    if (!o || o->cls != sema::ObjectClass::Constant || o->mode != sema::Mode::In || !v || !v->is_record() ||
        sema::base_kind(db_, o->type) != sema::TypeKind::Record)
        return false;
    std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, o->type);
    if (!layout || layout->size == 0 || !flat_record_shaped(*layout, *v)) return false;
    records_.emplace(i, RecordParam{i, std::move(layout), false, false});
    return true;
}

std::vector<std::shared_ptr<const FlatLayout>> FunctionTranslator::chain_records() const {
    std::vector<std::shared_ptr<const FlatLayout>> out(params_);
    for (const auto& [slot, r] : records_)
        if (!r.local && slot < params_) out[slot] = r.layout;
    return out;
}

std::optional<std::pair<uint32_t, std::shared_ptr<const FlatLayout>>> FunctionTranslator::chain_record_word(
    uint32_t b, sema::DeclId formal, const sema::ObjectData& o, const LArg& arg, const Lx* actual, Value& sample) {
    if (const auto* l = actual ? actual->get_if<lx::Local>() : nullptr) {
        // A record parameter of this body: its word points to a kept image.
        auto it = records_.find(l->slot);
        if (it == records_.end() || it->second.local || it->second.writable || l->slot >= params_) return std::nullopt;
        std::optional<Value> v = l->slot < frame_.scope->slots.size() ? frame_.scope->slots[l->slot] : std::nullopt;
        if (v && v->is_by_ref()) {
            EvalResult r = read_through_ref(ctx_, *v);
            v = r ? std::optional<Value>(std::move(*r)) : std::nullopt;
        }
        if (!v || !v->is_record()) return std::nullopt;
        sample = std::move(*v);
        return std::pair{it->second.ptr, it->second.layout};
    }
    std::optional<ChainRecordArg> r = chain_record_argument(ctx_, formal, o, arg, actual, frame_, units_);
    if (!r) return std::nullopt;
    sample = *r->value;
    return std::pair{constant(b, static_cast<int64_t>(reinterpret_cast<uintptr_t>(r->image))), std::move(r->layout)};
}

std::vector<std::shared_ptr<const Lx>> FunctionTranslator::chain_by_name() const {
    std::vector<std::shared_ptr<const Lx>> out(params_);
    for (const auto& [slot, name] : chain_by_name_)
        if (slot < params_) out[slot] = name;
    return out;
}

std::optional<ByteArgWords> FunctionTranslator::chain_byte_argument(uint32_t b, sema::DeclId formal,
                                                                    const sema::ObjectData& o, const LArg& arg,
                                                                    const Lx* actual) {
    const ParamCheck check = argument_check(ctx_, o.type, frame_);
    // A constant of a package or of the process the body is declared in: fixed before any call.
    const auto* named = actual && (actual->tag() == LxTag::Name || actual->tag() == LxTag::Global)
                            ? db_.decls[actual->tag() == LxTag::Name ? actual->get_if<lx::Name>()->decl
                                                                     : actual->get_if<lx::Global>()->decl]
                                  .get_if<sema::ObjectData>()
                            : nullptr;
    if (!actual || (named && named->cls == sema::ObjectClass::Constant)) {
        // An open actual: a default that is a literal or a package's constant, the same at every
        // call. A shared variable's is read where the callee uses it, which a copy would not be.
        const auto* f = std::get_if<lx::FixedArg>(&arg.kind);
        const auto* a = std::get_if<lx::ActualArg>(&arg.kind);
        std::optional<Value> v;
        if (actual) {
            if (EvalResult x = eval_expr(ctx_, *actual, frame_)) v = std::move(*x);
        } else if (f && f->row == lx::kNoRow) {
            v = f->value;
        } else if (a && o.default_value) {
            std::shared_ptr<const Lx> d = lowered_expr(ctx_.interp, *o.default_value);
            const auto* g = d ? d->get_if<lx::Global>() : nullptr;
            const auto* c = g ? db_.decls[g->decl].get_if<sema::ObjectData>() : nullptr;
            if (!d || (d->tag() != LxTag::Str && !(c && c->cls == sema::ObjectClass::Constant))) return std::nullopt;
            EvalResult x = eval_parameter_default(ctx_, formal, frame_);
            if (x) v = std::move(*x);
        }
        if (!v || !v->is_array() || !v->array().elems.is_bytes() || v->array().length() > UINT32_MAX ||
            !argument_fits_check(*v, check))
            return std::nullopt;
        const Array& arr = v->array();
        const uint64_t n = arr.length();
        ByteArgWords w;
        w.n = static_cast<uint32_t>(n);
        w.ptr = constant(b, n ? static_cast<int64_t>(reinterpret_cast<uintptr_t>(arr.elems.bytes.data())) : 1);
        w.left = constant(b, arr.left);
        w.right = constant(b, arr.right());
        w.asc = constant(b, arr.dir == Dir::To ? 1 : 0);
        w.len = constant(b, static_cast<int64_t>(n));
        units_.chain_constants.push_back(std::move(*v));
        return w;
    }
    call_block_ = b;
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<ByteArgWords> x = byte_argument_words(*this, check, *actual);
    if (!x && call_block_ == b) {
        f_.blocks[b].insts.resize(mark);
        return chain_open_byte_argument(b, check, *actual);
    }
    if (!x || call_block_ != b) return std::nullopt;
    // A copy in the arena, which parks with the chain when the callee suspends.
    ByteArgWords w = *x;
    const uint32_t copy = new_var(), empty = new_var();
    emit(b, inst::Alloc{copy, x->len});
    emit(b, inst::MemMove{copy, x->ptr, x->len});
    emit(b, inst::Bin{JitBinOp::Eq, empty, x->len, constant(b, 0)});
    w.ptr = new_var();
    emit(b, inst::Select{w.ptr, empty, constant(b, 1), copy});
    return w;
}

std::optional<ByteArgWords> FunctionTranslator::chain_open_byte_argument(uint32_t b, const ParamCheck& check,
                                                                         const Lx& actual) {
    // A call whose result has its bounds only at run time: its bytes stay in the arena, which
    // parks with the chain when the callee suspends.
    call_block_ = b;
    std::optional<int64_t> size;
    if (const auto* c = actual.get_if<lx::Call>(); c && c->args.size() == 2)
        if (const Lx* s = call_argument(*c, 1)) size = chain_scope_int(*s);
    std::optional<ByteArgWords> w = open_byte_argument_words(*this, check, actual, size);
    if (!w || call_block_ != b) return std::nullopt;
    return w;
}

bool FunctionTranslator::chain_scope_fixed(const Lx& e) const {
    // Outside any subprogram's frame: a constant or generic of a package, a design unit or the
    // process, or a signal of the scope.
    auto outside = [&](DeclId d) {
        const sema::RegionId r = db_.decls[d].region;
        return r.valid() && db_.regions[r].kind != sema::RegionKind::Subprogram &&
               db_.regions[r].kind != sema::RegionKind::Protected;
    };
    switch (e.tag()) {
        case LxTag::Const:
            return true;
        case LxTag::Name:
        case LxTag::Global: {
            const DeclId d = e.tag() == LxTag::Name ? e.get_if<lx::Name>()->decl : e.get_if<lx::Global>()->decl;
            if (const auto* n = e.get_if<lx::Name>(); n && n->row != lx::kNoRow) return false;
            const auto* o = db_.decls[d].get_if<sema::ObjectData>();
            return o && (o->cls == sema::ObjectClass::Constant || o->cls == sema::ObjectClass::Signal) && outside(d);
        }
        case LxTag::Signal:
            return e.get_if<lx::Signal>()->r.is_signal();
        case LxTag::Field:
            return chain_scope_fixed(*e.get_if<lx::Field>()->prefix);
        case LxTag::Convert: {
            const auto* cv = e.get_if<lx::Convert>();
            return word_valued(db_, cv->operand->ty) && chain_scope_fixed(*cv->operand);
        }
        case LxTag::Attr: {
            const auto* at = e.get_if<lx::Attr>();
            const auto* prefix = std::get_if<platform::Box<Lx>>(&at->prefix);
            if (at->arg || !prefix || !*prefix) return false;
            switch (at->attr) {
                case AttrKind::Left: case AttrKind::Right: case AttrKind::High: case AttrKind::Low:
                case AttrKind::Length:
                    return chain_scope_fixed(**prefix);
                default:
                    return false;
            }
        }
        case LxTag::Binary: {
            const auto* x = e.get_if<lx::Binary>();
            return !x->real && x->a && x->b && chain_scope_fixed(*x->a) && chain_scope_fixed(*x->b);
        }
        default:
            return false;
    }
}

std::optional<int64_t> FunctionTranslator::chain_scope_int(const Lx& e) {
    // The same at every call of this unit, which runs in one scope.
    if (inline_ || !chain_ || !word_valued(db_, e.ty) || !chain_scope_fixed(e)) return std::nullopt;
    EvalResult v = eval_expr(ctx_, e, frame_);
    if (!v || !v->is_int()) return std::nullopt;
    return v->int_value();
}

std::optional<Value> FunctionTranslator::chain_static_signal(const Lx& e) {
    if (const auto* sg = e.get_if<lx::Signal>()) {
        if (!sg->r.is_signal()) return std::nullopt;
        return sg->r;
    }
    if (e.tag() != LxTag::Name && e.tag() != LxTag::Global) return std::nullopt;
    if (!frame_signal(e)) return std::nullopt;
    // A signal of the scope the body runs in: the same for every call of this unit.
    std::expected<SignalTarget, std::string> t = eval_assignment_target(ctx_, e, frame_);
    if (!t || !t->places.empty() || !t->ref) return std::nullopt;
    return Value::of_signal(t->ref);
}

std::optional<uint32_t> FunctionTranslator::chain_read(uint32_t b, const Lx& e) {
    auto read = [&](uint32_t h, int64_t last) {
        const uint32_t t = new_var();
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHRead)}, t,
                         {JitOperand::var(h), JitOperand::imm(0), JitOperand::imm(last)}});
        return t;
    };
    auto event = [&](uint32_t h) {
        const uint32_t t = new_var();
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHEvent)}, t, {JitOperand::var(h)}});
        return t;
    };
    // A std_ulogic signal.
    auto logic = [&](const Lx& x) { return word_type(db_, x.ty) && sema::base_kind(db_, x.ty) == sema::TypeKind::Enumeration; };
    if (e.tag() == LxTag::Local || e.tag() == LxTag::Signal || e.tag() == LxTag::Name || e.tag() == LxTag::Global ||
        e.tag() == LxTag::Field || e.tag() == LxTag::Index) {
        if (!word_type(db_, e.ty)) return std::nullopt;
        const size_t mark = f_.blocks[b].insts.size();
        std::optional<uint32_t> h = chain_handle(b, e);
        if (!h) {
            f_.blocks[b].insts.resize(mark);
            return std::nullopt;
        }
        return read(*h, 0);
    }
    if (const auto* at = e.get_if<lx::Attr>()) {
        const auto* sp = std::get_if<platform::Box<Lx>>(&at->prefix);
        // 'LAST_VALUE of a scalar: the value before the signal's last event; 'LAST_EVENT of a
        // scalar: the time since it.
        const bool last = at->attr == AttrKind::LastValue && word_type(db_, e.ty);
        const bool since = at->attr == AttrKind::LastEvent && sp && *sp && word_type(db_, (*sp)->ty);
        if ((at->attr != AttrKind::Event && !last && !since) || at->arg || !sp || !*sp) return std::nullopt;
        const size_t mark = f_.blocks[b].insts.size();
        std::optional<uint32_t> h = chain_handle(b, **sp);
        if (!h) {
            f_.blocks[b].insts.resize(mark);
            return std::nullopt;
        }
        if (since) {
            const uint32_t t = new_var();
            emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHEvent)}, t, {JitOperand::var(*h), JitOperand::imm(1)}});
            return t;
        }
        return last ? read(*h, 1) : event(*h);
    }
    const auto* c = e.get_if<lx::Call>();
    if (!c || c->args.size() != 1) return std::nullopt;
    const std::optional<std::string> package = ieee_package_name(ctx_.interp, c->func);
    if (!package || *package != "std_logic_1164") return std::nullopt;
    const std::optional<NativeKind> k = select_native(db_, *package, c->func);
    if (!k || (k->tag != NativeKind::RisingEdge && k->tag != NativeKind::FallingEdge)) return std::nullopt;
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<uint32_t> h;
    if (const auto* f = std::get_if<lx::FixedArg>(&c->args[0].kind); f && f->value.is_signal())
        h = constant(b, static_cast<int64_t>(pin_signal_value(f->value)));
    else if (const auto* a = std::get_if<lx::ActualArg>(&c->args[0].kind); a && a->actual && logic(*a->actual))
        h = chain_handle(b, *a->actual);
    if (!h) {
        f_.blocks[b].insts.resize(mark);
        return std::nullopt;
    }
    // std_ulogic positions: '0' 2, '1' 3, 'L' 6, 'H' 7; an edge is an event from one to the other.
    const bool rising = k->tag == NativeKind::RisingEdge;
    auto is = [&](uint32_t v, int64_t x, int64_t y) {
        const uint32_t p = new_var(), q = new_var(), r = new_var();
        emit(b, inst::Bin{JitBinOp::Eq, p, v, constant(b, x)});
        emit(b, inst::Bin{JitBinOp::Eq, q, v, constant(b, y)});
        emit(b, inst::Bin{JitBinOp::Or, r, p, q});
        return r;
    };
    const uint32_t ev = event(*h);
    const uint32_t now = is(read(*h, 0), rising ? 3 : 2, rising ? 7 : 6);
    const uint32_t before = is(read(*h, 1), rising ? 2 : 3, rising ? 6 : 7);
    const uint32_t both = new_var(), t = new_var();
    emit(b, inst::Bin{JitBinOp::And, both, ev, now});
    emit(b, inst::Bin{JitBinOp::And, t, both, before});
    return t;
}

std::optional<ByteValue> FunctionTranslator::bytes_signal_handle(const Lx& e) {
    if (!chain_ || inline_) return std::nullopt;
    const Lx* name = &e;
    bool last = false;
    if (const auto* at = e.get_if<lx::Attr>()) {
        const auto* sp = std::get_if<platform::Box<Lx>>(&at->prefix);
        if (at->attr != AttrKind::LastValue || at->arg || !sp || !*sp) return std::nullopt;
        name = &**sp;
        last = true;
    }
    const auto* slice = name->get_if<lx::Slice>();
    const Lx* whole = slice ? &*slice->prefix : name;
    if (whole->tag() != LxTag::Local && whole->tag() != LxTag::Field) return std::nullopt;
    if (!is_byte_value_type(db_, name->ty)) return std::nullopt;
    // The parameter's subtype fixes the length of every actual; a slice's bounds lie a constant
    // apart.
    uint32_t n = 0;
    if (slice) {
        std::optional<uint32_t> count = translate_slice_count(*this, *slice);
        if (!count || *count == 0) return std::nullopt;
        n = *count;
    } else {
        const TypeId t = name->ty;
        if (!type_is_static(ctx_.interp.statics, db_, t)) return std::nullopt;
        auto r = cached_scalar_range(ctx_, t, frame_);
        if (!r || r->fast_kind != 2 || r->fast_b < 0 || r->fast_b > kByteScratchLimit) return std::nullopt;
        n = static_cast<uint32_t>(r->fast_b);
    }
    const uint32_t b = bytes_block_;
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<uint32_t> h = chain_handle(b, *whole);
    if (h && slice) {
        const auto& range = std::get<lx::Explicit>(slice->range->kind);
        std::optional<uint32_t> left = expr(b, range.left);
        std::optional<uint32_t> right = left ? expr(b, range.right) : std::nullopt;
        if (!right || bytes_block_ != b) {
            h.reset();
        } else {
            const uint32_t part = new_var();
            emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHSlice)}, part,
                             {JitOperand::var(*h), JitOperand::var(*left), JitOperand::var(*right),
                              JitOperand::imm(range.dir == Dir::To ? 1 : 0)}});
            h = part;
        }
    }
    std::optional<uint32_t> off = h ? bytes_area(n) : std::nullopt;
    if (!off) {
        f_.blocks[b].insts.resize(mark);
        return std::nullopt;
    }
    const uint32_t out = new_var();
    emit(b, inst::Area{out, *off});
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHFetch)}, std::nullopt,
                     {JitOperand::var(*h), JitOperand::imm(last ? 1 : 0), JitOperand::var(out), JitOperand::imm(n)}});
    return ByteValue{out, n};
}

bool FunctionTranslator::chain_wait(uint32_t b, uint64_t k, const op::Wait& w) {
    if (!procedure_ || inline_) return false;
    const uint32_t next = op_blk(k + 1);
    const bool timed = w.timeout && !w.forever;
    std::optional<uint32_t> t;
    // A timeout the same for the whole call computed once, before the first statement.
    std::optional<uint32_t> entry = timed && !known_int(*w.timeout) && !chain_constant_slot(*w.timeout)
                                        ? chain_entry_value(*w.timeout)
                                        : std::nullopt;
    if (entry) t = entry;
    else if (timed && !(t = expr(b, *w.timeout))) return false;
    if (!t) t = constant(b, 0);
    if (timed) {
        // A negative timeout is the interpreter's to report: the code leaves before the wait.
        std::optional<int64_t> known = known_int(*w.timeout);
        // One that stays the same for the call is tested once, before the first statement.
        if (!known && entry) {
            chain_orders_.push_back({{int64_t{-1}, std::nullopt, std::nullopt}, {std::nullopt, std::nullopt, entry}});
            known = 0;
        }
        if (!known) {
            if (std::optional<uint32_t> slot = chain_constant_slot(*w.timeout)) {
                chain_orders_.push_back({{int64_t{-1}, std::nullopt, std::nullopt}, {std::nullopt, slot, std::nullopt}});
                known = 0;
            }
        }
        if (!known || *known < 0) {
            const uint32_t negative = new_var(), leave = new_block(), go_on = new_block();
            emit(b, inst::Bin{JitBinOp::Lt, negative, *t, constant(b, 0)});
            f_.blocks[b].term = term::Branch{negative, leave, go_on};
            f_.blocks[leave].term = term::GiveUp{};
            b = go_on;
        }
    }
    uint32_t set = 0;
    // Whole signals of the body's scope: the set is the same at every call.
    std::vector<kernel::SignalPart> fixed;
    for (const Lx& name : w.forever ? std::span<const Lx>() : std::span<const Lx>(w.on)) {
        std::optional<Value> v = chain_static_signal(name);
        if (!v || v->signal().view || v->signal().parts || kernel::idx(v->signal().id) >= ctx_.kernel.signals.size()) {
            fixed.clear();
            break;
        }
        fixed.push_back(kernel::SignalPart::whole(v->signal().id));
    }
    if (!fixed.empty() && fixed.size() == w.on.size()) {
        set = constant(b, kernel::intern_sensitivity(ctx_.kernel, fixed));
    } else if (!w.on.empty() && !w.forever) {
        std::vector<uint32_t> handles;
        for (const Lx& name : w.on) {
            std::optional<uint32_t> h = chain_handle(b, name);
            if (!h) return refuse("a wait on a signal it cannot name");
            handles.push_back(*h);
        }
        for (const uint32_t h : handles)
            emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SensAdd)}, std::nullopt, {JitOperand::var(h)}});
        set = new_var();
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SensMake)}, set, {}});
    } else {
        set = constant(b, -1);
    }
    // An edge of a signal of the body's scope: the kernel wakes the process at that edge only.
    int64_t trigger = 0;
    if (w.until && !w.forever && !w.on.empty() && !engine_switches().no_triggers)
        if (std::optional<uint32_t> t = chain_trigger(*w.until)) trigger = 8 | static_cast<int64_t>(uint64_t{*t} << 32);
    uint32_t flags = constant(b, (timed ? 1 : w.forever ? 2 : 0) | trigger);
    // An edge of a signal parameter: its trigger made at run time from the handle.
    std::optional<uint32_t> param_trigger;
    if (!trigger && w.until && !w.forever && !w.on.empty() && !engine_switches().no_triggers)
        param_trigger = chain_param_trigger(b, *w.until);
    if (param_trigger) {
        const uint32_t with = new_var();
        emit(b, inst::Bin{JitBinOp::Or, with, flags, *param_trigger});
        flags = with;
    }
    chain_budget_refill(b);
    if (!w.until || w.forever) {
        f_.blocks[b].term =
            term::Suspend{std::array<uint32_t, 3>{*t, set, flags}, next, chain_leaves_ ? int64_t{kChainLeaves} : 0};
        return true;
    }
    // A condition: tested at each resume, waited for again on the same set while false, with the
    // time left when there is a timeout (leaving at the deadline).
    std::optional<uint32_t> deadline;
    if (timed) {
        const uint32_t now = new_var();
        deadline = new_var();
        emit(b, inst::Now{now});
        emit(b, inst::Bin{JitBinOp::WrapAdd, *deadline, now, *t});
    }
    const uint32_t r = new_block();
    f_.blocks[b].term = term::Suspend{std::array<uint32_t, 3>{*t, set, flags}, r, 0};
    const size_t retest_first = f_.blocks.size();
    if (chain_leaves_) emit(r, inst::Pos{0});
    std::optional<uint32_t> c = expr(r, *w.until);
    if (!c) return false;
    // The interpreter cannot test the condition again after a resume: these blocks never leave.
    chain_retests_.insert(r);
    for (size_t i = retest_first; i < f_.blocks.size(); ++i) chain_retests_.insert(static_cast<uint32_t>(i));
    const uint32_t again = new_block();
    if (!timed) {
        f_.blocks[r].term = term::Branch{*c, next, again};
        const uint32_t z = constant(again, 0);
        f_.blocks[again].term = term::Suspend{std::array<uint32_t, 3>{z, set, flags}, r, 0};
        return true;
    }
    const uint32_t left_block = new_block();
    f_.blocks[r].term = term::Branch{*c, next, left_block};
    const uint32_t now = new_var(), left = new_var(), out = new_var();
    emit(left_block, inst::Now{now});
    emit(left_block, inst::Bin{JitBinOp::WrapSub, left, *deadline, now});
    emit(left_block, inst::Bin{JitBinOp::Eq, out, left, constant(left_block, 0)});
    f_.blocks[left_block].term = term::Branch{out, next, again};
    uint32_t again_flags = constant(again, 5 | trigger);
    if (param_trigger) {
        const uint32_t with = new_var();
        emit(again, inst::Bin{JitBinOp::Or, with, again_flags, *param_trigger});
        again_flags = with;
    }
    f_.blocks[again].term = term::Suspend{std::array<uint32_t, 3>{left, set, again_flags}, r, 0};
    return true;
}

std::optional<uint32_t> FunctionTranslator::chain_phys_real(uint32_t b, const Lx& e) {
    const auto* x = e.get_if<lx::Binary>();
    if (!x || (x->op != PredefOp::Mul && x->op != PredefOp::Div) || !word_type(db_, e.ty) ||
        sema::base_kind(db_, e.ty) != sema::TypeKind::Physical)
        return std::nullopt;
    const bool left = is_real_class(db_, x->a->ty), right = is_real_class(db_, x->b->ty);
    if (left == right || (left && x->op == PredefOp::Div)) return std::nullopt;
    const Lx& real = left ? *x->a : *x->b;
    std::optional<uint32_t> r;
    if (const auto* l = real.get_if<lx::Local>(); l && chain_reals_.contains(l->slot)) {
        r = l->slot;
    } else if (std::optional<Value> v = static_scalar_value(ctx_, real, frame_); v && v->is_real()) {
        r = constant(b, static_cast<int64_t>(std::bit_cast<uint64_t>(v->real_value())));
    }
    if (!r) return std::nullopt;
    std::optional<uint32_t> w = expr(b, left ? *x->b : *x->a);
    if (!w) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::PhysReal)}, t,
                     {JitOperand::var(*w), JitOperand::var(*r), JitOperand::imm(x->op == PredefOp::Div ? 1 : 0)}});
    return t;
}

std::optional<uint32_t> FunctionTranslator::chain_param_trigger(uint32_t b, const Lx& until) {
    const auto* c = until.get_if<lx::Call>();
    if (!c || c->args.size() != 1 || c->object) return std::nullopt;
    const std::optional<std::string> package = ieee_package_name(ctx_.interp, c->func);
    if (!package || *package != "std_logic_1164") return std::nullopt;
    const std::optional<NativeKind> k = select_native(db_, *package, c->func);
    if (!k || (k->tag != NativeKind::RisingEdge && k->tag != NativeKind::FallingEdge)) return std::nullopt;
    const auto* a = std::get_if<lx::ActualArg>(&c->args[0].kind);
    const auto* l = a && a->actual ? a->actual->get_if<lx::Local>() : nullptr;
    if (!l || !chain_signals_.contains(l->slot)) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHTrigger)}, t,
                     {JitOperand::var(l->slot), JitOperand::imm(k->tag == NativeKind::RisingEdge ? 1 : 0)}});
    return t;
}

std::optional<uint32_t> FunctionTranslator::chain_trigger(const Lx& until) {
    const auto* c = until.get_if<lx::Call>();
    if (!c || c->args.size() != 1 || c->object) return std::nullopt;
    const std::optional<std::string> package = ieee_package_name(ctx_.interp, c->func);
    if (!package || *package != "std_logic_1164") return std::nullopt;
    const std::optional<NativeKind> k = select_native(db_, *package, c->func);
    if (!k || (k->tag != NativeKind::RisingEdge && k->tag != NativeKind::FallingEdge)) return std::nullopt;
    std::optional<Value> signal;
    if (const auto* f = std::get_if<lx::FixedArg>(&c->args[0].kind); f && f->value.is_signal()) {
        signal = f->value;
    } else if (const auto* a = std::get_if<lx::ActualArg>(&c->args[0].kind);
               a && a->actual && (a->actual->tag() == LxTag::Name || a->actual->tag() == LxTag::Global) &&
               frame_signal(*a->actual)) {
        std::expected<SignalTarget, std::string> t = eval_assignment_target(ctx_, *a->actual, frame_);
        if (t && t->ref && t->places.empty()) signal = Value::of_signal(t->ref);
    }
    if (!signal || signal->signal().view || signal->signal().parts) return std::nullopt;
    const SignalId id = signal->signal().id;
    if (kernel::idx(id) >= ctx_.kernel.signals.size()) return std::nullopt;
    const kernel::SignalRepr& repr = ctx_.kernel.signals[kernel::idx(id)].repr;
    if (repr.kind != kernel::ReprKind::Logic || repr.count != 1) return std::nullopt;
    kernel::TriggerLeaf leaf;
    leaf.signal = kernel::idx(id);
    leaf.kind = k->tag == NativeKind::RisingEdge ? 1 : 0;
    return kernel::intern_leaf_trigger(ctx_.kernel, leaf);
}

bool FunctionTranslator::chain_bytes_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    // The part: a signal parameter, a field of one, or a slice of static bounds of either.
    std::vector<Place> places;
    const Lx* whole = &a.target;
    if (const auto* x = a.target.get_if<lx::Slice>()) {
        const auto* r = x->range ? std::get_if<lx::Explicit>(&x->range->kind) : nullptr;
        std::optional<int64_t> l = r ? known_int(r->left) : std::nullopt;
        std::optional<int64_t> rr = l ? known_int(r->right) : std::nullopt;
        if (!rr || !x->prefix) return refuse("a slice drive of bounds not known here");
        places.push_back(Place::slice(*l, r->dir, *rr));
        whole = &*x->prefix;
    }
    if (whole->tag() != LxTag::Local && whole->tag() != LxTag::Field) return false;
    std::optional<uint32_t> h = chain_handle(b, *whole);
    if (!h) return false;
    std::optional<uint64_t> delay;
    if (a.waveform[0].second) {
        std::optional<int64_t> known = known_int(*a.waveform[0].second);
        if (!known || *known < 0) return refuse("a drive whose delay may be negative");
        delay = static_cast<uint64_t>(*known);
    }
    std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, *a.waveform[0].first); });
    if (!v) return false;
    // The value's elements go to the part's from its left; its bounds do not matter.
    const uint64_t path = pin_signal_path(
        PinnedPath{std::move(places), nullptr, a.target.ty, static_cast<uint8_t>(a.delay == DelayKind::Transport ? 1 : 0)});
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHDrive8)}, std::nullopt,
                     {JitOperand::var(*h), JitOperand::imm(static_cast<int64_t>(path | 1)), JitOperand::var(v->ptr),
                      JitOperand::imm(0), JitOperand::imm(v->len), JitOperand::imm(static_cast<int64_t>(delay.value_or(0)))}});
    go(b, k + 1, k);
    return true;
}

bool FunctionTranslator::chain_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (a.waveform.size() > 1 || (a.waveform.size() == 1 && a.waveform[0].second && !known_int(*a.waveform[0].second)))
        return chain_wave_drive(b, k, a);
    if (!a.reject && a.delay != DelayKind::Reject && a.waveform.size() == 1 && a.waveform[0].first &&
        !word_type(db_, a.target.ty) && is_byte_value_type(db_, a.target.ty))
        return chain_bytes_drive(b, k, a);
    if (a.reject || a.delay == DelayKind::Reject || a.waveform.size() != 1 || !a.waveform[0].first ||
        !word_type(db_, a.target.ty))
        return false;
    std::optional<uint32_t> h = chain_handle(b, a.target);
    if (!h) return false;
    std::optional<uint32_t> v = expr(b, *a.waveform[0].first);
    if (!v) return false;
    // The drive is an effect: it must not fail, which the interpreter would report where it is.
    if (a.waveform[0].second) {
        std::optional<int64_t> known = known_int(*a.waveform[0].second);
        if (!known || *known < 0) return refuse("a drive whose delay may be negative");
    }
    std::optional<std::pair<int64_t, int64_t>> target = static_range(a.target.ty);
    std::optional<std::pair<int64_t, int64_t>> value = static_range(a.waveform[0].first->ty);
    std::optional<int64_t> known_value = known_int(*a.waveform[0].first);
    if (!target || !(known_value ? *known_value >= target->first && *known_value <= target->second
                                 : value && value->first >= target->first && value->second <= target->second)) {
        // Checked before the drive when the interpreter can make the operation again (and
        // report it where it lies).
        if (!target || known_value || !chain_leaves_) return refuse("a drive whose value may lie outside its target's subtype");
        emit(b, inst::Check{*v, target->first, target->second, a.target.ty.value, true});
    }
    std::optional<uint32_t> d;
    if (a.waveform[0].second && !(d = expr(b, *a.waveform[0].second))) return false;
    if (!d) d = constant(b, 0);
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHDrive)}, std::nullopt,
                     {JitOperand::var(*h), JitOperand::var(*v), JitOperand::var(*d), JitOperand::imm(a.target.ty.value),
                      JitOperand::imm(a.delay == DelayKind::Transport ? 1 : 0)}});
    go(b, k + 1, k);
    return true;
}

namespace {

// Runtime operations that need nothing but their words (no frame, no process table).
bool chain_plain_op(uint8_t op) {
    switch (static_cast<OpKind>(op)) {
        case OpKind::SigHRead:
        case OpKind::SigHFetch:
        case OpKind::SigHEvent:
        case OpKind::SigHSub:
        case OpKind::SigHElem:
        case OpKind::SigHSlice:
        case OpKind::SigHDrive:
        case OpKind::SigHDrive8:
        case OpKind::SensAdd:
        case OpKind::SensMake:
        case OpKind::SigHTrigger:
        case OpKind::WaveAdd:
        case OpKind::SigHDriveWave:
        case OpKind::PhysReal:
        case OpKind::RangeError:
        case OpKind::RangeErrorTy:
        case OpKind::ArithError:
        case OpKind::IndexError:
        case OpKind::IndexFail:
        case OpKind::IndexFailConst:
        case OpKind::IndexCheckTy:
        case OpKind::LengthError:
        case OpKind::SliceError:
        case OpKind::SliceSetError:
        case OpKind::ConvertError:
        case OpKind::LocateError:
        case OpKind::Pow:
        case OpKind::IeeeOff:
        case OpKind::ReportBytes:
        case OpKind::Map8:
        case OpKind::Not8:
        case OpKind::Copy8:
        case OpKind::Arith8:
        case OpKind::IntBits:
        case OpKind::ResizeBits:
        case OpKind::Cmp8:
        case OpKind::Reduce8:
        case OpKind::BytesCmp:
        case OpKind::AllocSlow:
        case OpKind::Fill64:
        case OpKind::ResultBoundsTake:
            return true;
        default:
            return false;
    }
}

bool chain_frame_term(const JitTerm& t) {
    return std::holds_alternative<term::Deopted>(t) || std::holds_alternative<term::Stopped>(t) ||
           std::holds_alternative<term::BodySuspend>(t);
}

// A direct call or resume other than a chain call of another chain form.
bool chain_frame_call(const JitInst& i) {
    if (const auto* c = std::get_if<inst::DCall>(&i)) return !(c->site & kChainSiteBit);
    if (const auto* r = std::get_if<inst::DResume>(&i)) return !(r->site & kChainSiteBit);
    return false;
}

bool chain_frame_inst(const JitInst& i) {
    const auto* rt = std::get_if<inst::Rt>(&i);
    const auto* fail = std::get_if<inst::FailIf>(&i);
    return (rt && !chain_plain_op(static_cast<uint8_t>(rt->op))) ||
           (fail && !chain_plain_op(static_cast<uint8_t>(fail->op))) || std::holds_alternative<inst::Sync>(i) ||
           std::holds_alternative<inst::Deopt>(i) || std::holds_alternative<inst::Stopping>(i) ||
           chain_frame_call(i) || std::holds_alternative<inst::View>(i) ||
           std::holds_alternative<inst::SigAddr>(i) || std::holds_alternative<inst::SigLoad8>(i) ||
           std::holds_alternative<inst::SigLoad64>(i) || std::holds_alternative<inst::SigEdge>(i) ||
           std::holds_alternative<inst::Arg>(i) || std::holds_alternative<inst::DNative>(i);
}

// The blocks reached from `entry` (resume points through their suspensions, callees'
// suspensions through their calls).
std::vector<uint8_t> reached_blocks(const JitFunc& f) {
    std::vector<uint8_t> seen(f.blocks.size(), 0);
    std::vector<uint32_t> work{f.entry};
    while (!work.empty()) {
        const uint32_t k = work.back();
        work.pop_back();
        if (k >= seen.size() || seen[k]) continue;
        seen[k] = 1;
        const JitTerm& t = f.blocks[k].term;
        if (const auto* j = std::get_if<term::Jump>(&t)) work.push_back(j->to);
        if (const auto* br = std::get_if<term::Branch>(&t)) {
            work.push_back(br->then);
            work.push_back(br->other);
        }
        if (const auto* su = std::get_if<term::Suspend>(&t)) work.push_back(su->resume);
        // A callee's suspension goes on in the block its call names.
        for (const JitInst& i : f.blocks[k].insts) {
            if (const auto* c = std::get_if<inst::DCall>(&i); c && c->suspend) work.push_back(*c->suspend);
            if (const auto* r = std::get_if<inst::DResume>(&i)) work.push_back(r->suspend);
        }
    }
    return seen;
}

}  // namespace

bool FunctionTranslator::chain_pure_call(const JitInst& i) const {
    // A function that neither reads nor writes anything but its words and never reports: made by
    // the interpreter from the words when its code declines, and made again by the interpreter
    // after the code leaves on its failure.
    const auto* c = std::get_if<inst::DCall>(&i);
    if (!c || !chain_leaves_ || c->suspend || (c->site & kChainSiteBit) || c->site >= units_.call_sites.size() ||
        !units_.call_sites[c->site])
        return false;
    const CallPlan& plan = *units_.call_sites[c->site];
    return plan.ret && !plan.impure && !subprogram_may_report(ctx_.interp, units_.write_sets, plan.func);
}

bool FunctionTranslator::chain_needs_frame(uint32_t b, size_t mark, size_t first) const {
    const auto any = [&](const JitBlock& block, size_t from) {
        if (chain_frame_term(block.term)) return true;
        for (size_t i = from; i < block.insts.size(); ++i)
            if (chain_frame_inst(block.insts[i]) && !chain_pure_call(block.insts[i])) return true;
        return false;
    };
    if (any(f_.blocks[b], mark)) return true;
    for (size_t k = first; k < f_.blocks.size(); ++k)
        if (any(f_.blocks[k], 0)) return true;
    return false;
}

bool FunctionTranslator::chain_leaves_possible() const {
    // Every local a word the frame takes back: scalars declared plainly; byte arrays by their
    // bytes and bounds (`chain_locals_taken_back`).
    for (const CodeOp& op : code_.ops) {
        const auto* e = op.get_if<op::Elab>();
        if (!e || (e->plain && slot_type(e->plain->first))) continue;
        const auto* o = db_.decls[e->decl].get_if<sema::ObjectData>();
        if (!o || !is_byte_value_type(db_, o->type)) return false;
    }
    return !inline_;
}

bool FunctionTranslator::chain_locals_taken_back() const {
    std::set<uint64_t> arrays;
    for (const auto& [slot, k] : declared_arrays_) arrays.insert(k);
    for (uint64_t k = 0; k < code_.ops.size(); ++k) {
        const auto* e = code_.ops[k].get_if<op::Elab>();
        if (!e || (e->plain && slot_type(e->plain->first)) || arrays.contains(k)) continue;
        // An operation the interpreter makes (the chain leaves there) declares it on its frame.
        if (std::find(chain_left_.begin(), chain_left_.end(), k) != chain_left_.end()) continue;
        return false;
    }
    return true;
}

bool FunctionTranslator::chain_byte_parameter(uint32_t i, const std::optional<Value>& v) const {
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    const auto* o = sub && i < sub->params.size() ? db_.decls[sub->params[i]].get_if<sema::ObjectData>() : nullptr;
    return o && o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In && is_byte_value_type(db_, o->type) &&
           byte_valued_argument(v);
}

std::vector<int64_t> FunctionTranslator::chain_byte_lengths() const {
    std::vector<int64_t> out(params_, -1);
    for (const auto& [slot, a] : arrays_)
        if (!a.local && a.fixed && slot < params_) out[slot] = a.n;
    return out;
}

std::vector<uint32_t> FunctionTranslator::chain_byte_words() const {
    std::vector<uint32_t> out(params_, 0);
    for (const auto& [slot, a] : arrays_)
        if (!a.local && slot < params_) out[slot] = a.left;
    return out;
}

std::vector<ChainLeaveWord> FunctionTranslator::chain_leave_words() const {
    std::vector<ChainLeaveWord> out;
    if (!chain_leaves_) return out;
    std::map<uint32_t, uint64_t> declared, loop_set;
    for (uint64_t j = 0; j < code_.ops.size(); ++j) {
        if (const auto* e = code_.ops[j].get_if<op::Elab>(); e && e->plain) declared.try_emplace(e->plain->first, j);
        if (const auto* fi = code_.ops[j].get_if<op::ForInit>()) loop_set.try_emplace(fi->state, j);
    }
    for (const auto& [slot, var] : slots_) {
        auto d = declared.find(slot);
        out.push_back({kDeoptSlot, slot, var, 0, d == declared.end() ? 0 : d->second + 1});
    }
    for (const auto& [key, var] : loops_) {
        if (key.second != 0) continue;
        auto l = loop_set.find(key.first);
        auto step = loops_.find({key.first, 1});
        if (l == loop_set.end() || step == loops_.end()) continue;
        out.push_back({kDeoptLoop, key.first, var, step->second, l->second + 1});
    }
    // Byte-array locals: their bytes (in the arena, which a suspension keeps) and bounds.
    for (const auto& [slot, k] : declared_arrays_) {
        auto a = arrays_.find(slot);
        if (a == arrays_.end() || !a->second.local) continue;
        out.push_back({kDeoptBytes, slot, a->second.ptr, a->second.len, k + 1, a->second.left, a->second.asc});
    }
    return out;
}

std::optional<uint32_t> FunctionTranslator::chain_constant_slot(const Lx& e) const {
    const auto* l = e.get_if<lx::Local>();
    if (!l || !word_type(db_, e.ty)) return std::nullopt;
    return chain_constant_index(l->slot);
}

std::optional<uint32_t> FunctionTranslator::chain_constant_index(uint32_t slot) const {
    if (chain_signals_.contains(slot) || chain_reals_.contains(slot) || chain_by_name_.contains(slot))
        return std::nullopt;
    const auto* sub = db_.decls[*code_.subprogram].get_if<sema::SubprogramData>();
    if (slot < params_) {
        // An in parameter is never written.
        const auto* o = sub ? db_.decls[sub->params[slot]].get_if<sema::ObjectData>() : nullptr;
        if (!o || o->mode != sema::Mode::In || o->cls == sema::ObjectClass::Signal) return std::nullopt;
        return slot;
    }
    // A constant of the declarations, set once before the first statement.
    for (const CodeOp& op : code_.ops) {
        const auto* el = op.get_if<op::Elab>();
        if (!el) break;
        if (!el->plain || el->plain->first != slot) continue;
        const auto* o = db_.decls[el->decl].get_if<sema::ObjectData>();
        if (!o || o->cls != sema::ObjectClass::Constant || !word_type(db_, el->plain->second)) return std::nullopt;
        return slot;
    }
    return std::nullopt;
}

bool FunctionTranslator::chain_wave_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (a.reject || a.delay == DelayKind::Reject || !word_type(db_, a.target.ty)) return false;
    std::optional<uint32_t> h = chain_handle(b, a.target);
    if (!h) return false;
    std::optional<std::pair<int64_t, int64_t>> target = static_range(a.target.ty);
    if (!target) return false;
    // A delay known here, or a word that stays the same for the whole call.
    using Delay = ChainWord;
    std::vector<uint32_t> values, delays;
    std::vector<Delay> order;
    for (size_t i = 0; i < a.waveform.size(); ++i) {
        const auto& [value, after] = a.waveform[i];
        if (!value) return refuse("a waveform with a null element");
        std::optional<int64_t> known_value = known_int(*value);
        std::optional<std::pair<int64_t, int64_t>> range = static_range(value->ty);
        if (!(known_value ? *known_value >= target->first && *known_value <= target->second
                          : range && range->first >= target->first && range->second <= target->second))
            return refuse("a drive whose value may lie outside its target's subtype");
        std::optional<uint32_t> v = expr(b, *value);
        if (!v) return false;
        values.push_back(*v);
        Delay d;
        if (!after) d.known = 0;
        else if (!(d.known = known_int(*after))) d.slot = chain_constant_slot(*after);
        if (!d.known && !d.slot && after) d.var = chain_entry_value(*after);
        if (!d.known && !d.slot && !d.var) return refuse("a waveform whose delays may not ascend");
        std::optional<uint32_t> dv = d.var ? d.var : after ? expr(b, *after) : constant(b, 0);
        if (!dv) return false;
        delays.push_back(*dv);
        order.push_back(d);
    }
    // Known delays are tested here; the others once the declarations are made, where a failure
    // leaves the call to the interpreter before any effect.
    for (size_t i = 0; i < order.size(); ++i) {
        const Delay& d = order[i];
        const Delay before = i == 0 ? Delay{int64_t{-1}, std::nullopt, std::nullopt} : order[i - 1];
        if (d.known && before.known) {
            if (*d.known <= *before.known) return refuse("a waveform whose delays may not ascend");
            continue;
        }
        chain_orders_.push_back({before, d});
    }
    for (size_t i = 0; i < values.size(); ++i)
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::WaveAdd)}, std::nullopt,
                         {JitOperand::var(values[i]), JitOperand::var(delays[i])}});
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHDriveWave)}, std::nullopt,
                     {JitOperand::var(*h), JitOperand::imm(0), JitOperand::imm(a.target.ty.value),
                      JitOperand::imm(a.delay == DelayKind::Transport ? 1 : 0)}});
    go(b, k + 1, k);
    return true;
}

bool FunctionTranslator::chain_invariant(const Lx& e) const {
    if (!word_type(db_, e.ty)) return false;
    if (known_int(e) || chain_constant_slot(e)) return true;
    if (const auto* p = e.get_if<lx::ProgNode>()) {
        for (const ProgOp& op : p->prog.code) {
            if (std::holds_alternative<prog::Const>(op)) continue;
            if (const auto* sl = std::get_if<prog::Slot>(&op); sl && chain_constant_index(sl->slot)) continue;
            if (const auto* x = std::get_if<prog::Bin>(&op);
                x && (x->op == ProgBinOp::Add || x->op == ProgBinOp::Sub || x->op == ProgBinOp::Mul || x->op == ProgBinOp::Div))
                continue;
            return false;
        }
        return true;
    }
    const auto* x = e.get_if<lx::Binary>();
    if (!x || x->real) return false;
    switch (x->op) {
        case PredefOp::Add:
        case PredefOp::Sub:
        case PredefOp::Mul:
        case PredefOp::Div:
            return chain_invariant(*x->a) && chain_invariant(*x->b);
        default:
            return false;
    }
}

std::optional<uint32_t> FunctionTranslator::chain_entry_value(const Lx& e) {
    if (!chain_invariant(e)) return std::nullopt;
    const uint32_t v = new_var();
    chain_values_.push_back({&e, v});
    return v;
}

bool FunctionTranslator::chain_entry_checks() {
    if (chain_orders_.empty() && chain_values_.empty()) return true;
    const uint64_t n = code_.ops.size();
    uint64_t first = 0;
    while (first < n && code_.ops[first].tag() == CodeOpTag::Elab) ++first;
    // Where the checks find no place: a declaration the interpreter makes stands before the
    // first statement, or that statement is not reached from the entry.
    auto no_place = [&]() {
        if (!chain_left_.empty() && chain_left_.front() < first && !chain_first_leave_.empty()) {
            reason_.clear();
            return refuse(chain_first_leave_);
        }
        return refuse("values for the call with no place before its first statement");
    };
    if (first >= n) return no_place();
    // The edges into the first statement's block from the entry's side (not a loop's), retargeted
    // to the block of the checks (made first: the edges are rewritten in place).
    const uint32_t start = op_blk(first);
    const uint32_t check = new_block(), leave = new_block();
    std::vector<uint8_t> before(f_.blocks.size(), 0);
    std::vector<uint32_t> work{f_.entry};
    before[f_.entry] = 1;
    auto retarget = [&](uint32_t& to) {
        if (to == start) return true;
        if (to < before.size() && !before[to]) {
            before[to] = 1;
            work.push_back(to);
        }
        return false;
    };
    std::vector<uint32_t*> into;
    while (!work.empty()) {
        const uint32_t k = work.back();
        work.pop_back();
        JitTerm& t = f_.blocks[k].term;
        if (auto* j = std::get_if<term::Jump>(&t)) {
            if (retarget(j->to)) into.push_back(&j->to);
        } else if (auto* br = std::get_if<term::Branch>(&t)) {
            if (retarget(br->then)) into.push_back(&br->then);
            if (retarget(br->other)) into.push_back(&br->other);
        } else if (std::holds_alternative<term::Suspend>(t) || std::holds_alternative<term::BodySuspend>(t)) {
            return no_place();
        }
    }
    if (into.empty()) return no_place();
    for (uint32_t* to : into) *to = check;
    f_.blocks[leave].term = term::GiveUp{};
    // The values first: the orders may test them.
    for (const auto& [e, v] : chain_values_) {
        std::optional<uint32_t> x = expr(check, *e);
        if (!x) return refuse("a value for the call not computed here");
        emit(check, inst::Copy{v, *x});
    }
    auto word = [&](const ChainWord& w) -> std::optional<uint32_t> {
        if (w.known) return constant(check, *w.known);
        if (w.var) return *w.var;
        return slot_var(*w.slot);
    };
    uint32_t bad = constant(check, 0);
    for (const ChainOrder& o : chain_orders_) {
        std::optional<uint32_t> x = word(o.before), y = word(o.after);
        if (!x || !y) return refuse("a waveform whose delays may not ascend");
        const uint32_t ge = new_var(), any = new_var();
        emit(check, inst::Bin{JitBinOp::Ge, ge, *x, *y});
        emit(check, inst::Bin{JitBinOp::Or, any, bad, ge});
        bad = any;
    }
    f_.blocks[check].term = term::Branch{bad, leave, start};
    return true;
}

std::vector<std::pair<ChainOrderWord, ChainOrderWord>> FunctionTranslator::chain_entry_orders() const {
    auto word = [](const ChainWord& w) {
        if (w.known) return ChainOrderWord{0, *w.known, 0};
        if (w.var) return ChainOrderWord{2, 0, *w.var};
        return ChainOrderWord{1, 0, w.slot.value_or(0)};
    };
    std::vector<std::pair<ChainOrderWord, ChainOrderWord>> out;
    for (const ChainOrder& o : chain_orders_) out.push_back({word(o.before), word(o.after)});
    return out;
}

bool FunctionTranslator::chain_finish() {
    for (const auto& [slot, a] : arrays_)
        if (a.runtime && (a.fixed || a.asked)) return refuse("a byte-array local of run-time length taken at one length");
    const std::vector<uint8_t> reached = reached_blocks(f_);
    for (size_t k = 0; k < f_.blocks.size(); ++k) {
        const JitBlock& block = f_.blocks[k];
        // Blocks of operations left to the interpreter stay unreached.
        if (chain_leaves_ && !reached[k]) continue;
        if (chain_frame_term(block.term)) return refuse("a chain form cannot leave to the interpreter");
        for (const JitInst& i : block.insts)
            if (chain_frame_inst(i) && !chain_pure_call(i)) return refuse("a chain form reaches what needs a frame");
    }
    if (chain_leaves_ && !chain_locals_taken_back()) return refuse("a local the interpreter's frame cannot take back");
    if (chain_leaves_) {
        bool waits = false;
        for (size_t k = 0; k < f_.blocks.size(); ++k)
            waits = waits || (reached[k] && std::holds_alternative<term::Suspend>(f_.blocks[k].term));
        // Leaving before any wait, it would only make the call the interpreter makes.
        if (!waits) {
            reason_.clear();
            return refuse(chain_first_leave_);
        }
        f_.chain_leave = true;
    }
    // Nothing may fail or leave once the code made an effect (a wait, a drive): the interpreter
    // could neither make the rest of the call nor report the failure where it lies. Failures
    // before any effect leave the whole call to the interpreter.
    {
        const size_t nb = f_.blocks.size();
        std::vector<uint8_t> after(nb, 0);
        std::vector<uint32_t> work;
        auto reach = [&](uint32_t to) {
            if (to < nb && !after[to]) {
                after[to] = 1;
                work.push_back(to);
            }
        };
        auto successors = [&](const JitTerm& t, auto&& f) {
            if (const auto* j = std::get_if<term::Jump>(&t)) f(j->to);
            if (const auto* br = std::get_if<term::Branch>(&t)) {
                f(br->then);
                f(br->other);
            }
            if (const auto* su = std::get_if<term::Suspend>(&t)) f(su->resume);
        };
        for (const JitBlock& block : f_.blocks) {
            if (const auto* su = std::get_if<term::Suspend>(&block.term)) reach(su->resume);
            for (const JitInst& i : block.insts)
                if (const auto* rt = std::get_if<inst::Rt>(&i);
                    rt && (static_cast<OpKind>(rt->op) == OpKind::SigHDrive || static_cast<OpKind>(rt->op) == OpKind::SigHDriveWave))
                    successors(block.term, reach);
        }
        while (!work.empty()) {
            const uint32_t k = work.back();
            work.pop_back();
            successors(f_.blocks[k].term, reach);
        }
        auto may_fail = [](const JitInst& i) {
            if (std::holds_alternative<inst::Check>(i) || std::holds_alternative<inst::FailIf>(i) ||
                std::holds_alternative<inst::IndexCheck>(i) || std::holds_alternative<inst::ConstIndexCheck>(i))
                return true;
            if (const auto* x = std::get_if<inst::Bin>(&i)) {
                switch (x->op) {
                    case JitBinOp::Add:
                    case JitBinOp::Sub:
                    case JitBinOp::Mul:
                    case JitBinOp::Div:
                    case JitBinOp::Rem:
                    case JitBinOp::Mod:
                    case JitBinOp::Neg:
                    case JitBinOp::Abs:
                        return true;
                    default:
                        return false;
                }
            }
            if (const auto* rt = std::get_if<inst::Rt>(&i)) {
                switch (static_cast<OpKind>(rt->op)) {
                    case OpKind::SigHRead:
                    case OpKind::SigHFetch:
                    case OpKind::SigHEvent:
                    case OpKind::SigHSub:
                    case OpKind::SigHDrive:
                    case OpKind::SensAdd:
                    case OpKind::SensMake:
                    case OpKind::SigHTrigger:
                    case OpKind::WaveAdd:
                    case OpKind::SigHDriveWave:
                    case OpKind::Map8:
                    case OpKind::Not8:
                    case OpKind::Copy8:
                    case OpKind::Cmp8:
                    case OpKind::Reduce8:
                    case OpKind::BytesCmp:
                        return false;
                    default:
                        return true;
                }
            }
            return false;
        };
        // The variables set once in the whole code, by a constant (an array local's bounds).
        std::map<uint32_t, int64_t> constants;
        std::vector<uint8_t> single(f_.var_count, 0);
        {
            std::vector<uint32_t> defs(f_.var_count, 0);
            auto def = [&](uint32_t v) {
                if (v < defs.size()) ++defs[v];
            };
            for (const JitBlock& block : f_.blocks)
                for (const JitInst& i : block.insts) {
                    std::visit([&](const auto& x) {
                        if constexpr (requires { x.dst; }) {
                            if constexpr (std::is_same_v<std::decay_t<decltype(x.dst)>, uint32_t>) def(x.dst);
                            else if (x.dst) def(*x.dst);
                        }
                    }, i);
                    // The instructions that write more than their `dst`.
                    if (const auto* v = std::get_if<inst::View>(&i)) {
                        def(v->ptr);
                        def(v->left);
                        def(v->asc);
                        def(v->len);
                    }
                    if (const auto* c = std::get_if<inst::DCall>(&i))
                        for (uint32_t m = 1; m < c->ret; ++m) def(c->dst + m);
                }
            for (uint32_t v = 0; v < f_.param_words && v < defs.size(); ++v) ++defs[v];
            for (uint32_t v = 0; v < defs.size(); ++v) single[v] = defs[v] == 1;
            for (const JitBlock& block : f_.blocks)
                for (const JitInst& i : block.insts)
                    if (const auto* c = std::get_if<inst::Const>(&i); c && c->dst < defs.size() && defs[c->dst] == 1)
                        constants[c->dst] = c->v;
        }
        // A byte-array parameter's length is the one every chain call checks before it enters.
        for (const auto& [slot, a] : arrays_)
            if (!a.local && a.fixed && slot < params_ && a.len < single.size() && single[a.len]) constants[a.len] = a.n;
        std::map<uint32_t, std::pair<int64_t, int64_t>> param_ranges;
        for (uint32_t p = 0; p < params_; ++p)
            if (std::optional<TypeId> t = chain_signals_.contains(p) ? std::nullopt : slot_type(p))
                if (std::optional<std::pair<int64_t, int64_t>> r = static_range(*t)) param_ranges[p] = *r;
        // A variable set once, by a copy of a parameter, lies where the parameter does.
        std::map<uint32_t, std::pair<int64_t, int64_t>> copies;
        for (const JitBlock& block : f_.blocks)
            for (const JitInst& i : block.insts)
                if (const auto* c = std::get_if<inst::Copy>(&i); c && c->dst < single.size() && single[c->dst])
                    if (auto r = param_ranges.find(c->src); r != param_ranges.end()) copies[c->dst] = r->second;
        param_ranges.insert(copies.begin(), copies.end());
        for (size_t k = 0; k < nb; ++k) {
            if (!after[k] || (chain_leaves_ && !reached[k])) continue;
            // The interpreter makes again an operation that fails or gives up, on the frame
            // made from the words, except the test of a wait's condition after a resume.
            if (chain_leaves_ && !chain_retests_.contains(static_cast<uint32_t>(k))) continue;
            if (std::holds_alternative<term::GiveUp>(f_.blocks[k].term))
                return refuse("a chain form that may leave after a wait or a drive");
            // Checks of what the block computes from constants pass or fail at translation; a
            // scalar parameter lies in its formal's subtype (stores into it are checked).
            std::map<uint32_t, int64_t> known = constants;
            std::map<uint32_t, std::pair<int64_t, int64_t>> within = param_ranges;
            auto value = [&](uint32_t v) -> std::optional<int64_t> {
                auto it = known.find(v);
                if (it == known.end()) return std::nullopt;
                return it->second;
            };
            for (const JitInst& i : f_.blocks[k].insts) {
                if (const auto* c = std::get_if<inst::Const>(&i)) {
                    known[c->dst] = c->v;
                    continue;
                }
                if (const auto* c = std::get_if<inst::Copy>(&i)) {
                    if (std::optional<int64_t> v = value(c->src)) known[c->dst] = *v;
                    else known.erase(c->dst);
                    if (auto r = within.find(c->src); r != within.end() && !param_ranges.contains(c->dst))
                        within[c->dst] = r->second;
                    else if (!param_ranges.contains(c->dst))
                        within.erase(c->dst);
                    continue;
                }
                if (const auto* x = std::get_if<inst::Bin>(&i)) {
                    const std::optional<int64_t> a = value(x->a), bv = value(x->b);
                    std::optional<int64_t> r;
                    int64_t out = 0;
                    if (a && bv) {
                        switch (x->op) {
                            case JitBinOp::Add: if (!__builtin_add_overflow(*a, *bv, &out)) r = out; break;
                            case JitBinOp::Sub: if (!__builtin_sub_overflow(*a, *bv, &out)) r = out; break;
                            case JitBinOp::Mul: if (!__builtin_mul_overflow(*a, *bv, &out)) r = out; break;
                            case JitBinOp::WrapAdd: r = static_cast<int64_t>(static_cast<uint64_t>(*a) + static_cast<uint64_t>(*bv)); break;
                            case JitBinOp::WrapSub: r = static_cast<int64_t>(static_cast<uint64_t>(*a) - static_cast<uint64_t>(*bv)); break;
                            case JitBinOp::Eq: r = *a == *bv; break;
                            case JitBinOp::Ne: r = *a != *bv; break;
                            case JitBinOp::Lt: r = *a < *bv; break;
                            case JitBinOp::Le: r = *a <= *bv; break;
                            case JitBinOp::Gt: r = *a > *bv; break;
                            case JitBinOp::Ge: r = *a >= *bv; break;
                            case JitBinOp::And: r = *a & *bv; break;
                            case JitBinOp::Or: r = *a | *bv; break;
                            case JitBinOp::Xor: r = *a ^ *bv; break;
                            default: break;
                        }
                    }
                    if (r) {
                        known[x->dst] = *r;
                        continue;
                    }
                    known.erase(x->dst);
                }
                if (const auto* x = std::get_if<inst::Select>(&i)) {
                    std::optional<int64_t> c = value(x->cond);
                    std::optional<int64_t> v = c ? value(*c != 0 ? x->a : x->b) : std::nullopt;
                    if (v) known[x->dst] = *v;
                    else known.erase(x->dst);
                    continue;
                }
                if (const auto* c = std::get_if<inst::Check>(&i)) {
                    std::optional<int64_t> v = value(c->v);
                    if (v && *v >= c->lo && *v <= c->hi) continue;
                    auto r = within.find(c->v);
                    if (r != within.end() && r->second.first >= c->lo && r->second.second <= c->hi) continue;
                }
                if (const auto* c = std::get_if<inst::FailIf>(&i)) {
                    std::optional<int64_t> v = value(c->cond);
                    if (v && *v == 0) continue;
                }
                if (may_fail(i)) {
                    // The instruction's kind and operation, without its variables.
                    std::string what = jit::format_inst(i, &runtime_op_name);
                    what.resize(std::min(what.size(), what.find(" {")));
                    if (const auto* x = std::get_if<inst::Bin>(&i)) what += fmt::format(" {}", jit::bin_op_name(x->op));
                    if (const auto* x = std::get_if<inst::FailIf>(&i))
                        what += fmt::format(" {}", runtime_op_name(static_cast<uint8_t>(x->op)));
                    if (const auto* x = std::get_if<inst::Rt>(&i))
                        what += fmt::format(" {}", runtime_op_name(static_cast<uint8_t>(x->op)));
                    return refuse(fmt::format("a chain form whose code may fail after a wait or a drive ({})", what));
                }
                // Any other instruction may write a variable the maps hold.
                std::visit([&](const auto& x) {
                    if constexpr (requires { x.dst; }) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(x.dst)>, uint32_t>) {
                            known.erase(x.dst);
                            if (!param_ranges.contains(x.dst)) within.erase(x.dst);
                        } else if (x.dst) {
                            known.erase(*x.dst);
                            if (!param_ranges.contains(*x.dst)) within.erase(*x.dst);
                        }
                    }
                }, i);
            }
        }
    }
    // The scratch area lies in the code's own stack frame, which a suspension leaves: its bytes
    // go to the byte arena instead, which the process keeps while it is suspended and puts back
    // at the same addresses.
    if (f_.area_size > 0) {
        const uint32_t base = new_var(), len = new_var(), mark = new_var();
        std::vector<JitInst>& entry = f_.blocks[f_.entry].insts;
        entry.insert(entry.begin(), {inst::Mark{mark}, inst::Const{len, static_cast<int64_t>(f_.area_size)},
                                     inst::Alloc{base, len}});
        // Given back at the returns: a caller that calls again in a loop would stack them up.
        for (JitBlock& block : f_.blocks)
            if (std::holds_alternative<term::Return>(block.term)) block.insts.push_back(inst::Release{mark});
        for (JitBlock& block : f_.blocks) {
            std::vector<JitInst> out;
            out.reserve(block.insts.size());
            for (JitInst& i : block.insts) {
                const auto* a = std::get_if<inst::Area>(&i);
                if (!a) {
                    out.push_back(std::move(i));
                    continue;
                }
                const uint32_t dst = a->dst, off = a->off;
                out.push_back(inst::Const{dst, static_cast<int64_t>(off)});
                out.push_back(inst::Bin{JitBinOp::WrapAdd, dst, dst, base});
            }
            block.insts = std::move(out);
        }
        f_.area_size = 0;
    }
    // Every word is kept at a suspension and comes back at the resume, the parameters' first.
    f_.saved_vars.clear();
    for (uint32_t v = 0; v < f_.var_count; ++v) f_.saved_vars.push_back(v);
    f_.resume_anywhere = true;
    f_.resume_limit = 0;
    f_.replay_entry = false;
    return true;
}

std::optional<uint32_t> FunctionTranslator::frame_row_length(const lx::Index& x) const {
    if (!resumable_ || !procedure_ || inline_ || chain_ || x.indexes.size() != 1) return std::nullopt;
    const Lx& root = *x.prefix;
    if (!root.get_if<lx::Local>() || !frame_object(root) || !word_type(db_, x.indexes[0].ty)) return std::nullopt;
    const auto* arr = db_.types[sema::base_type(db_, root.ty)].get_if<sema::ArrayDef>();
    if (!arr || arr->indexes.size() != 1 || !is_byte_value_type(db_, arr->element)) return std::nullopt;
    auto r = cached_scalar_range(ctx_, arr->element, frame_);
    if (!r || r->fast_kind != 2 || r->fast_b <= 0 || r->fast_b > kByteScratchLimit) return std::nullopt;
    return static_cast<uint32_t>(r->fast_b);
}

std::optional<ByteValue> FunctionTranslator::bytes_frame_element(const lx::Index& x) {
    const std::optional<uint32_t> n = frame_row_length(x);
    const std::optional<uint32_t> i = n ? expr(bytes_block_, x.indexes[0]) : std::nullopt;
    const std::optional<uint32_t> off = i ? bytes_area(*n) : std::nullopt;
    if (!off) return std::nullopt;
    const uint32_t p = new_var();
    emit(bytes_block_, inst::Area{p, *off});
    // An index outside gives up: the interpreter goes on from the frame as last filled and reports it.
    emit(bytes_block_, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigRead)}, new_var(),
                                {JitOperand::imm(*n), JitOperand::imm(x.prefix->get_if<lx::Local>()->slot),
                                 JitOperand::var(depth_), JitOperand::imm(7), JitOperand::var(*i),
                                 JitOperand::var(p)}});
    return ByteValue{p, *n};
}

bool FunctionTranslator::frame_row_store(uint32_t b, uint64_t k, const op::VarAssign& a) {
    const auto* x = a.target.get_if<lx::Index>();
    const std::optional<uint32_t> n = x ? frame_row_length(*x) : std::nullopt;
    if (!n || !is_byte_value_type(db_, a.target.ty)) return false;
    const size_t mark = f_.blocks[b].insts.size();
    // The value first, then the index, as the interpreter evaluates them.
    std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, a.value); });
    std::optional<uint32_t> i = v && v->len == *n ? expr(b, x->indexes[0]) : std::nullopt;
    if (!i) {
        f_.blocks[b].insts.resize(mark);
        return false;
    }
    reason_.clear();
    drive_through_frame(b, k, OpKind::SigParamDrive,
                        {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::var(v->ptr), JitOperand::imm(5),
                         JitOperand::var(*i), JitOperand::imm(*n)});
    return true;
}

bool FunctionTranslator::literal_init(const Lx& e) const {
    switch (e.tag()) {
        case LxTag::Const:
        case LxTag::Str:
            return true;
        case LxTag::Global: {
            const auto* o = db_.decls[e.get_if<lx::Global>()->decl].get_if<sema::ObjectData>();
            return o && o->cls == sema::ObjectClass::Constant && o->interface == sema::InterfaceKind::None;
        }
        case LxTag::Qualified:
            return literal_init(*e.get_if<lx::Qualified>()->operand);
        case LxTag::Aggregate:
            for (const LElement& el : e.get_if<lx::Aggregate>()->elements) {
                for (const LChoice& c : el.choices) {
                    const Lx* index = std::get_if<Lx>(&c.kind);
                    if (!std::holds_alternative<lx::FieldChoice>(c.kind) &&
                        !std::holds_alternative<lx::OthersChoice>(c.kind) && !(index && literal_init(*index)))
                        return false;
                }
                if (!literal_init(el.value)) return false;
            }
            return true;
        default:
            return false;
    }
}

namespace {

// Whether `v` holds only scalars, arrays and records of them (no access value, no reference).
bool plain_composite(const Value& v) {
    if (v.is_int() || v.is_real()) return true;
    if (v.is_record()) return std::all_of(v.fields().begin(), v.fields().end(), plain_composite);
    if (!v.is_array()) return false;
    const ArrayElems& e = v.array().elems;
    return !e.is_vals() || std::all_of(e.vals.begin(), e.vals.end(), plain_composite);
}

}  // namespace

bool FunctionTranslator::frame_elab(uint32_t b, uint64_t k, const op::Elab& e) {
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) || e.shape ||
        chain_ || bound_ || !frame_paths_on_ || ctx_.interp.has_return_identifiers || !code_.slots)
        return false;
    // Held in the frame, not by this code.
    const std::optional<uint32_t> slot = code_.slots->find(e.decl);
    if (!slot || arrays_.contains(*slot) || records_.contains(*slot) || word_arrays_.contains(*slot)) return false;
    const sema::TypeKind kind = sema::base_kind(db_, o->type);
    if ((kind != sema::TypeKind::Array && kind != sema::TypeKind::Record) ||
        !type_is_static(ctx_.interp.statics, db_, o->type) || (e.init && !literal_init(*e.init)))
        return false;
    // As the interpreter elaborates it; anything that fails here is left to it.
    EvalResult v = e.init ? eval_expr(ctx_, *e.init, frame_) : default_value(ctx_, o->type, frame_);
    if (v && e.init) v = fit_to_subtype(ctx_, std::move(*v), o->type, frame_);
    if (!v || !plain_composite(*v) || (v->is_array() && v->array().length() == 0)) return false;
    if (!frame_paths_) frame_paths_ = std::make_shared<ProcessUnit>();
    std::vector<Value>& constants = frame_paths_->constants;
    uint32_t n = 0;
    while (n < constants.size() && !same_constant(constants[n], *v)) ++n;
    if (n == constants.size()) constants.push_back(std::move(*v));
    reason_.clear();
    drive_through_frame(b, k, OpKind::SigParamDrive,
                        {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::imm(n), JitOperand::imm(6)});
    return true;
}

std::optional<FunctionTranslator::FrameElement> FunctionTranslator::frame_element(uint32_t b, const Lx& e) {
    if (!resumable_ || !procedure_ || inline_ || chain_ || !word_type(db_, e.ty)) return std::nullopt;
    const auto* x = e.get_if<lx::Index>();
    if (!x || x->indexes.empty() || x->indexes.size() > 2) return std::nullopt;
    std::array<const Lx*, 2> at{};
    const Lx* root = x->prefix.get();
    uint32_t n = static_cast<uint32_t>(x->indexes.size());
    for (uint32_t i = 0; i < n; ++i) at[i] = &x->indexes[i];
    if (const auto* y = root->get_if<lx::Index>()) {
        if (n != 1 || y->indexes.size() != 1) return std::nullopt;
        at = {&y->indexes[0], &x->indexes[0]};
        n = 2;
        root = y->prefix.get();
    }
    const auto* l = root->get_if<lx::Local>();
    if (!l || !frame_object(*root) || !frame_plain(*root)) return std::nullopt;
    FrameElement out{l->slot, n, {}};
    const size_t mark = f_.blocks[b].insts.size();
    for (uint32_t i = 0; i < n; ++i) {
        std::optional<uint32_t> v = word_type(db_, at[i]->ty) ? expr(b, *at[i]) : std::nullopt;
        if (!v) {
            f_.blocks[b].insts.resize(mark);
            return std::nullopt;
        }
        out.at[i] = *v;
    }
    return out;
}

std::optional<uint32_t> FunctionTranslator::frame_element_read(uint32_t b, const Lx& e) {
    std::optional<FrameElement> x = frame_element(b, e);
    if (!x) return std::nullopt;
    // An index outside gives up: the interpreter goes on from the frame as last filled and reports it.
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigRead)}, t,
                     {JitOperand::imm(static_cast<int64_t>(op_)), JitOperand::imm(x->slot), JitOperand::var(depth_),
                      JitOperand::imm(4 + x->n), JitOperand::var(x->at[0]),
                      x->n == 2 ? JitOperand::var(x->at[1]) : JitOperand::imm(0)}});
    return t;
}

bool FunctionTranslator::frame_element_store(uint32_t b, uint64_t k, const op::VarAssign& a) {
    std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
    if (!range || !resumable_ || !procedure_ || inline_ || chain_ || a.target.tag() != LxTag::Index) return false;
    const size_t mark = f_.blocks[b].insts.size();
    // The value first, then the place, as the interpreter evaluates them.
    std::optional<uint32_t> v = expr(b, a.value);
    std::optional<FrameElement> x = v ? frame_element(b, a.target) : std::nullopt;
    if (!x) {
        f_.blocks[b].insts.resize(mark);
        return false;
    }
    emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
    reason_.clear();
    drive_through_frame(b, k, OpKind::SigParamDrive,
                        {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::var(*v), JitOperand::imm(4),
                         JitOperand::var(x->at[0]), x->n == 2 ? JitOperand::var(x->at[1]) : JitOperand::imm(0)});
    return true;
}

std::optional<uint32_t> FunctionTranslator::frame_read(uint32_t b, const Lx& e) {
    if (op_ >= code_.ops.size()) return std::nullopt;
    std::optional<uint32_t> ordinal = operation_expr_ordinal(code_.ops[op_], e);
    if (!ordinal) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigRead)}, t,
                     {JitOperand::imm(static_cast<int64_t>(op_)), JitOperand::imm(*ordinal), JitOperand::var(depth_)}});
    return t;
}

std::string FunctionTranslator::failure_text(bool numbered) const {
    if (!reason_.empty()) return reason_;
    // The operation's kind only: the debug form of a large operation can be huge.
    const std::string op = op_kind_name(code_.ops[failed_].tag());
    return numbered ? fmt::format("operation {}: {}", failed_, op) : op;
}

bool FunctionTranslator::run_inline() {
    InlineBody& in = *inline_;
    const uint64_t n = code_.ops.size();
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    if (n == 0 || !sub || !sub->return_type || sub->params.size() != in.params.size()) return false;
    params_ = static_cast<uint32_t>(sub->params.size());
    for (const InlineArray& x : in.arrays) {
        ArrayParam a;
        a.ptr = in.params[x.param];
        a.left = x.left;
        a.right = x.right;
        a.asc = x.asc;
        a.len = x.len;
        a.n = x.n;
        if (x.param < frame_.scope->slots.size() && byte_array_argument(frame_.scope->slots[x.param])) {
            const Array& v = frame_.scope->slots[x.param]->array();
            if (v.length() == x.n) {
                a.at = std::pair(v.left, v.right());
                a.at_asc = v.dir == Dir::To;
            }
        }
        arrays_.emplace(x.param, a);
    }
    for (uint32_t i = 0; i < params_; ++i)
        if (!arrays_.contains(i) && !slot_type(i)) {
            in.reason = fmt::format("parameter {} is not a scalar", db_.text(db_.decls[sub->params[i]].name));
            return false;
        }
    if (in.result_at) {
        if (!in.result_layout || in.result_layout->size == 0) return false;
        composite_ = CompositeResult{in.result_layout, 0, in.result_layout->size};
        result_at_ = *in.result_at;
    }
    depth_ = in.depth;
    base_ = static_cast<uint32_t>(f_.blocks.size());
    f_.blocks.resize(base_ + n);
    in.entry = base_;
    bool loops = false;
    for (uint64_t k = 0; k < n && !loops; ++k) {
        const CodeOp& op = code_.ops[k];
        if (const auto* j = op.get_if<op::Jump>(); j && j->to <= k) loops = true;
        if (const auto* j = op.get_if<op::JumpIfNot>(); j && j->to <= k) loops = true;
        if (op.tag() == CodeOpTag::ForNext) loops = true;
    }
    // The body's loops spend the budget a call of its own has.
    if (const uint64_t limit = step_budget(); loops && limit != 0) {
        budget_ = new_var();
        leave_ = new_block();
        f_.blocks[*leave_].term = term::GiveUp{};
        emit(in.outer.call_block(), inst::Const{*budget_, static_cast<int64_t>(std::min<uint64_t>(limit, INT64_MAX))});
    }
    if (!body_ops()) {
        in.reason = fmt::format("operation {} of the function to inline: {}", failed_, failure_text(false));
        return false;
    }
    // An argument of another length than the body relies on: the caller gives up before it.
    const uint32_t at = in.outer.call_block();
    for (const auto& [slot, a] : arrays_) {
        if (!a.fixed || a.local) continue;
        const uint32_t other = new_var();
        emit(at, inst::Bin{JitBinOp::Ne, other, a.len, constant(at, a.n)});
        emit(at, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    }
    return true;
}

// One entry into compiled function code: its context and state, reused by the entries of this
// thread that do not nest (nested ones take the states kept for them).
struct FunctionEntry {
    RtState state;
    RtContext rc;
    bool busy = false;
};
thread_local FunctionEntry t_entry;
thread_local std::vector<std::unique_ptr<FunctionEntry>> t_nested_entries;

std::string unit_name(const sema::Db& db, const Code& code) {
    return std::string(db.text(db.decls[*code.subprogram].name));
}

// Whether `VEXA_JIT_SKIP` names the subprogram `callee` runs: no form of it is compiled (under
// `VEXA_JIT_WHY` a line says so for the functions of word results and procedures).
bool skip_listed(ExecCtx& ctx, Frame& callee) {
    const JitSettings& s = jit::jit_settings();
    if (s.skip.empty()) return false;
    const sema::Db& db = *ctx.interp.db;
    const std::string name = unit_name(db, *callee.code);
    if (!jit::jit_skip_listed(s, name)) return false;
    const auto* sub = db.decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
    const bool procedure = sub && sub->purity == sema::Purity::Procedure && !sub->return_type;
    if (s.why && sub && (procedure || (sub->return_type && word_type(db, *sub->return_type))))
        why_text(fmt::format("[jit] {} not compiled\n", name));
    return true;
}

// Compiles `func` (none: the unit has no code) into `u`, at once or on the background thread.
void install_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, const std::string& name,
                      std::optional<JitFunc> func, std::vector<uint64_t> layout, std::vector<ArrayField> arrays,
                      std::vector<uint8_t> leaves);

}  // namespace

// Translates and compiles the unit, at once or on the background thread.
void compile_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool interpreted) {
    using State = FunctionUnitState::State;
    u.state = State::Never;
    const std::string name = unit_name(*ctx.interp.db, *callee.code);
    if (skip_listed(ctx, callee)) return;
    units.compiled_any = true;
    units.units_compiling.insert(u.unit);
    std::vector<uint64_t> layout;
    std::vector<ArrayField> arrays;
    std::vector<uint8_t> leaves;
    std::optional<JitFunc> func =
        translate_function(ctx, callee, units, u.unit, name, &layout, false, &arrays, &leaves, &u);
    if (func && interpreted && units.result_lengths.contains(u.unit) && !units.bounded_results.contains(u.unit)) {
        units.result_lengths.erase(u.unit);
        units.open_results.erase(u.unit);
        units.units_compiling.erase(u.unit);
        u.state = State::Counting;
        u.array_direct = true;
        return;
    }
    // A pure function of a scalar or composite result that the direct form refuses may take the
    // frame form.
    if (!func && !callee.code->ops.empty() && !ctx.interp.has_return_identifiers) {
        const sema::Db& db = *ctx.interp.db;
        const auto* sub = db.decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
        if ((sub && sub->purity == sema::Purity::Pure && sub->return_type &&
             (word_type(db, *sub->return_type) || handed_result_type(db, *sub->return_type))) ||
            frame_form_procedure(ctx, callee))
            func = translate_function(ctx, callee, units, u.unit, name, &layout, true, nullptr, nullptr, &u);
    }
    units.units_compiling.erase(u.unit);
    install_function(ctx, callee, units, u, name, std::move(func), std::move(layout), std::move(arrays),
                     std::move(leaves));
}

namespace {

void install_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, const std::string& name,
                      std::optional<JitFunc> func, std::vector<uint64_t> layout, std::vector<ArrayField> arrays,
                      std::vector<uint8_t> leaves) {
    using State = FunctionUnitState::State;
    const JitSettings& s = jit::jit_settings();
    if (auto p = units.entry_params.find(u.unit); p != units.entry_params.end()) {
        if (func) u.entry = std::move(p->second);
        units.entry_params.erase(p);
    }
    if (!func) return;
    if (method_frame(*ctx.interp.db, callee)) {
        u.object = true;
        u.object_capacity = callee.decl_scope->values.capacity();
        u.object_size = callee.decl_scope->values.size();
        u.object_arrays = std::move(arrays);
    }
    u.resumable = func->replay_entry && func->resume_limit != 0;
    u.framed = u.resumable && !may_wait(ctx, *callee.code->subprogram);
    u.resume_layout = std::move(layout);
    u.frame_bytes = u.resumable && std::any_of(u.resume_layout.begin(), u.resume_layout.end(),
                                               [](uint64_t w) { return w >> 32 == kResumeBytes; });
    if (u.resumable) u.leaves = std::move(leaves);
    JitModule* module = thread_jit();
    if (!module || module->generator_failed()) return;
    const UnitSlot slot = unit_jit_state(units, u.unit);
    if (!slot.has_slot) return;
    u.slot = slot.slot;
    if (jit::jit_ir_named(s, name)) {
        std::fflush(stdout);
        std::fputs(jit::dump_func(*func, name, &runtime_op_name).c_str(), stderr);
        std::fflush(stderr);
    }
    auto info = std::make_shared<UnitInfo>();
    info->name = name;
    info->resumable = u.resumable;
    info->framed = u.framed;
    CompiledUnit templ;
    templ.info = info;
    const uint64_t blocks = func->blocks.size();
    // A version for fixed arguments is named with them: a specialization of the function.
    const std::string traced = u.fixed_text.empty() ? name : fmt::format("{} (version for argument {})", name, u.fixed_text);
    if (s.background) {
        if (std::optional<PendingCode> pending = module->compile_later(*func)) {
            PendingCompile p;
            p.unit = u.unit;
            p.direct.state = PendingForm::State::Waiting;
            p.direct.trace_name = traced;
            p.direct.blocks = blocks;
            p.direct.templ = std::move(templ);
            p.direct.pending = poll_pending_code(std::move(*pending));
            units.pending.push_back(std::move(p));
            units.in_flight.insert(u.unit);
            u.state = State::Pending;
            return;
        }
    }
    std::shared_ptr<const CompiledCode> code = module->compile_cached(*func);
    if (!code) {
        install_background_result(units, u.unit, std::nullopt);
        return;
    }
    const uint64_t entry = code->address;
    auto [record, prefer_full] = install_compiled_unit(units, u.unit, traced, blocks, false, std::move(templ),
                                                       std::move(code), entry);
    (void)prefer_full;
    install_background_result(units, u.unit, std::move(record));
    u.state = State::Compiled;
}

}  // namespace

bool compile_bound_version(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, uint64_t* slot,
                           size_t bound) {
    using State = FunctionUnitState::State;
    u.state = State::Never;
    JitModule* module = thread_jit();
    if (!module || module->generator_failed() || !callee.code || !callee.code->subprogram) return false;
    const std::string name = unit_name(*ctx.interp.db, *callee.code);
    if (jit::jit_skip_listed(jit::jit_settings(), name)) return false;
    units.compiled_any = true;
    units.units_compiling.insert(u.unit);
    std::vector<uint64_t> layout;
    std::vector<uint8_t> leaves;
    // Its why lines name the places it binds.
    const std::string why_name = u.version ? bound_version_name(*ctx.interp.db, *callee.code->subprogram,
                                                                u.version->places)
                                           : name;
    std::optional<JitFunc> func =
        translate_function(ctx, callee, units, u.unit, why_name, &layout, false, nullptr, &leaves);
    units.units_compiling.erase(u.unit);
    if (!func || !func->replay_entry || func->resume_limit == 0) return false;
    u.resumable = true;
    u.resume_layout = std::move(layout);
    u.leaves = std::move(leaves);
    if (jit::jit_ir_named(jit::jit_settings(), name)) {
        std::fflush(stdout);
        std::fputs(jit::dump_func(*func, name, &runtime_op_name).c_str(), stderr);
        std::fflush(stderr);
    }
    std::shared_ptr<const CompiledCode> code = module->compile_cached(*func);
    if (!code) return false;
    if (jit::jit_settings().trace) {
        std::fflush(stdout);
        fmt::print(stderr, "[jit] {}: {} blocks, resumable, for {} bound\n", name, func->blocks.size(), bound);
        std::fflush(stderr);
    }
    *slot = code->address;
    u.slot = slot;
    auto info = std::make_shared<UnitInfo>();
    info->name = name;
    info->resumable = true;
    units.compiled_units.push_back(info);
    units.version_code.push_back(std::move(code));
    u.state = State::Compiled;
    return true;
}

namespace {

// Compiles chain form `c`'s deferred code, after the deferred forms it calls (whose code the
// background queue then installs first).
bool compile_deferred_chain(JitUnits& units, ChainForm& c) {
    if (!c.deferred || !c.slot) return false;
    std::shared_ptr<jit::JitFunc> func = std::move(c.deferred);
    c.deferred.reset();
    for (const uint32_t used : c.uses)
        if (auto it = units.chain_forms.find(used); it != units.chain_forms.end())
            compile_deferred_chain(units, it->second);
    JitModule* module = thread_jit();
    if (!module || module->generator_failed()) return false;
    const JitSettings& s = jit::jit_settings();
    const std::string& name = c.deferred_name;
    // In the background the slot stays empty until the code is installed; its callers test it
    // and leave the call to the interpreter until then. The caller's own code is queued after
    // this one, so it never arrives first.
    if (s.background) {
        if (std::optional<PendingCode> pending = module->compile_later(*func)) {
            auto info = std::make_shared<UnitInfo>();
            info->name = name;
            info->resumable = true;
            PendingCompile p;
            p.unit = c.unit;
            p.direct.state = PendingForm::State::Waiting;
            p.direct.trace_name = name;
            p.direct.blocks = func->blocks.size();
            p.direct.templ.info = std::move(info);
            p.direct.pending = poll_pending_code(std::move(*pending));
            units.pending.push_back(std::move(p));
            if (!c.deferred_why.empty()) why_text(c.deferred_why);
            return true;
        }
    }
    std::shared_ptr<const CompiledCode> code = module->compile_cached(*func);
    if (!code) return false;
    if (s.trace) {
        std::fflush(stdout);
        fmt::print(stderr, "[jit] {}: {} blocks, resumable\n", name, func->blocks.size());
        std::fflush(stderr);
    }
    if (!c.deferred_why.empty()) why_text(c.deferred_why);
    *c.slot = code->address;
    c.code = std::move(code);
    return true;
}

}  // namespace

bool compile_chain_code(JitUnits& units, ChainForm& c) { return compile_deferred_chain(units, c); }

bool compile_chain_form(ExecCtx& ctx, Frame& callee, JitUnits& units, ChainForm& c) {
    c.tried = true;
    if (!ctx.interp.db || !callee.code || !callee.code->subprogram || ctx.interp.has_return_identifiers) return false;
    JitModule* module = thread_jit();
    if (!module || module->generator_failed()) return false;
    const JitSettings& s = jit::jit_settings();
    const std::string name = unit_name(*ctx.interp.db, *callee.code);
    if (jit::jit_skip_listed(s, name)) return false;
    c.unit = units.next_unit++;
    FunctionTranslator t(ctx, callee, units, c.unit, name);
    t.set_chain();
    units.units_compiling.insert(c.unit);
    const bool inside = units.chain_translating != 0;
    ++units.chain_translating;
    t_quiet_why = s.why;
    std::optional<JitFunc> func = t.run();
    t_quiet_why = false;
    --units.chain_translating;
    units.units_compiling.erase(c.unit);
    units.entry_params.erase(c.unit);
    units.result_lengths.erase(c.unit);
    units.open_results.erase(c.unit);
    if (!func) {
        if (s.why_ops) why_text(fmt::format("[jit] {}: no chain form: {}\n", name, t.chain_refusal()));
        return false;
    }
    const UnitSlot slot = unit_jit_state(units, c.unit);
    if (!slot.has_slot) return false;
    if (jit::jit_ir_named(s, name)) {
        std::fflush(stdout);
        std::fputs(jit::dump_func(*func, name, &runtime_op_name).c_str(), stderr);
        std::fflush(stderr);
    }
    c.deferred_why.clear();
    if (s.why_ops)
        for (const auto& [k, callee] : t.chain_nested())
            c.deferred_why += fmt::format("[jit] {}: operation {} calls {} through its chain form\n", name, k, callee);
    if (s.why_ops && func->chain_leave && !t.chain_left().empty())
        c.deferred_why += fmt::format("[jit] {}: the interpreter goes on from operation {}\n", name,
                                      fmt::join(t.chain_left(), ", "));
    c.slot = slot.slot;
    c.words = static_cast<uint32_t>(func->saved_vars.size());
    c.outs = t.chain_outs();
    c.leaves = func->chain_leave;
    c.leave = t.chain_leave_words();
    c.bytes = t.chain_byte_words();
    c.lengths = t.chain_byte_lengths();
    c.by_name = t.chain_by_name();
    c.records = t.chain_records();
    c.nested = !t.chain_nested().empty();
    c.frame_values = t.chain_entry_values();
    c.frame_orders = t.chain_entry_orders();
    if (const auto* sub = ctx.interp.db->decls[*callee.code->subprogram].get_if<sema::SubprogramData>())
        c.frame_resumes = chain_frame_resumes(*func, *callee.code, c.leave, c.frame_values,
                                              static_cast<uint32_t>(sub->params.size()));
    c.uses = t.chain_uses();
    c.deferred_name = name;
    c.deferred = std::make_shared<JitFunc>(std::move(*func));
    // Inside a caller's translation, which may still be refused: compiled with the caller's.
    if (inside) return true;
    return compile_deferred_chain(units, c);
}

FunctionUnitState& function_unit(JitUnits& units, const void* code, const void* scope) {
    const auto key = reinterpret_cast<uintptr_t>(code) ^ reinterpret_cast<uintptr_t>(scope) >> 3;
    JitUnits::RecentUnit& recent = units.recent_functions[(key >> 4 ^ key >> 10) % units.recent_functions.size()];
    if (recent.code == code && recent.scope == scope) [[likely]]
        return *recent.unit;
    auto [it, fresh] = units.functions.try_emplace({code, unit_scope(code, scope)});
    if (fresh) {
        it->second.unit = units.next_unit++;
        it->second.work = &units.body_work[code];
    }
    note_unit_caller(units, it->second.unit, scope);
    recent = {code, scope, &it->second};
    return it->second;
}

bool translate_inline_body(ExecCtx& ctx, InlineBody& body) {
    if (!ctx.interp.db || !body.frame.code) return false;
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    return FunctionTranslator(ctx, body, *ctx.interp.jit_units).run_inline();
}

std::optional<JitFunc> translate_function(ExecCtx& ctx, Frame& callee, JitUnits& units, uint32_t unit,
                                          const std::string& name, std::vector<uint64_t>* resume_layout,
                                          bool framed, std::vector<ArrayField>* object_arrays,
                                          std::vector<uint8_t>* leaves, FunctionUnitState* method) {
    if (!ctx.interp.db || !callee.code) return std::nullopt;
    FunctionTranslator t(ctx, callee, units, unit, name);
    if (framed) t.set_framed();
    if (method) t.keep_frame_paths();
    std::optional<JitFunc> f = t.run();
    if (f && method) method->frame_paths = t.frame_paths();
    if (f && method) {
        method->object_fields = t.object_fields();
        method->commits = t.commits();
        method->other_objects = t.other_objects();
        method->quiet = t.quiet();
        method->undo_commits = t.undo_commits();
        method->object_records = t.object_records();
    }
    if (f && method) method->result = t.composite_written();
    if (f && method) method->makes_all = t.makes_all();
    if (f && method) method->frame_result = t.frame_result();
    if (f && method) method->frame_byte_returns = t.frame_byte_result();
    if (f && resume_layout) *resume_layout = t.resume_layout();
    if (f && object_arrays) *object_arrays = t.object_arrays();
    if (f && leaves) *leaves = t.leaves();
    return f;
}

namespace {

// Whether the unit of `callee` has code to enter now: counting the call toward compiling it when
// `count` (a skip-listed unit is refused at its first), compiling it when hot, taking a result
// of the background thread.
// While the unit counts, `work` (when given) is set to its work counter.
bool unit_ready(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool count,
                uint64_t** work = nullptr, bool interpreted = false) {
    const JitSettings& s = jit::jit_settings();
    using State = FunctionUnitState::State;
    switch (u.state) {
        case State::Never:
            return false;
        case State::Counting:
            if (!count) return false;
            if (u.calls == 0 && skip_listed(ctx, callee)) {
                u.state = State::Never;
                return false;
            }
            if (u.calls < s.hot ||
                (!hot_enough(units, *u.work, ctx.interp.run_work, s.hot_work, ctx.kernel.now, ctx.kernel.stop_time) &&
                 (ctx.kernel.stop_time != UINT64_MAX ||
                  !open_run_hot(units, *u.work, u.calls, ctx.interp.run_work, s.hot_work)))) {
                if (u.calls < UINT32_MAX) ++u.calls;
                if (work) *work = u.work;
                return false;
            }
            compile_function(ctx, callee, units, u, interpreted);
            if (u.state != State::Compiled) return false;
            break;
        case State::Pending:
            if (!units.pending.empty() && !units.busy) collect_background_compiles(units);
            if (auto rec = units.code_records.find(u.unit); rec != units.code_records.end()) {
                u.state = rec->second ? State::Compiled : State::Never;
                break;
            }
            return false;
        case State::Compiled:
            break;
    }
    return u.state == State::Compiled && u.slot && *u.slot != 0;
}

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

namespace {

// The interpreter's call of a function returning a byte array whose direct form serves compiled
// callers: its frame form (`JitUnits::byte_frames`), translated once the function is `hot` (or
// after the calls that make a unit hot), is entered on the callee's frame when its code is ready.
void enter_byte_frame(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool hot) {
    if (!u.byte_frame) {
        auto [it, fresh] =
            units.byte_frames.try_emplace({callee.code.get(), unit_scope(callee.code.get(), callee.decl_scope.get())});
        if (fresh) {
            it->second.unit = units.next_unit++;
            it->second.work = &units.body_work[callee.code.get()];
        }
        u.byte_frame = &it->second;
    }
    FunctionUnitState& f = *u.byte_frame;
    note_unit_caller(units, f.unit, callee.decl_scope.get());
    if (f.state == FunctionUnitState::State::Counting) {
        if (!hot && ++f.calls < jit::jit_settings().hot) return;
        f.state = FunctionUnitState::State::Never;
        const sema::Db& db = *ctx.interp.db;
        const auto* sub = db.decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
        if (!sub || sub->purity != sema::Purity::Pure || callee.code->ops.empty() || ctx.interp.has_return_identifiers)
            return;
        const std::string name = unit_name(db, *callee.code);
        std::vector<uint64_t> layout;
        std::optional<JitFunc> func = translate_function(ctx, callee, units, f.unit, name, &layout, true, nullptr, nullptr, &f);
        install_function(ctx, callee, units, f, name, std::move(func), std::move(layout), {}, {});
    }
    if (unit_ready(ctx, callee, units, f, false) && f.resumable) callee.jit_unit = &f;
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
