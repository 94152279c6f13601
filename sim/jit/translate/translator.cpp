#include "sim/jit/translate/function_translator.h"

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

namespace translator {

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

}  // namespace translator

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

}  // namespace vexa::sim
