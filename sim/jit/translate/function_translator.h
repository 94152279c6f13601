#pragma once
// The translator of subprogram bodies into compiled functions, shared by the files of translate/.
#include "sim/jit/translate/support.h"

namespace vexa::sim::translator {


// A constant whose value code shared by processes may read: a package's, or one of the design
// (units are shared only by processes whose values are the same), as `table_read` takes them.
inline bool readable_constant(const sema::Db& db, const Lx& e) {
    std::optional<DeclId> decl;
    if (const auto* n = e.get_if<lx::Name>(); n && n->row == lx::kNoRow) decl = n->decl;
    if (const auto* g = e.get_if<lx::Global>()) decl = g->decl;
    const auto* o = decl ? db.decls[*decl].get_if<sema::ObjectData>() : nullptr;
    return o && o->cls == sema::ObjectClass::Constant;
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

// The operations each one may go on at.
std::vector<std::vector<uint64_t>> operation_successors(const Code& code);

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

}  // namespace vexa::sim::translator
