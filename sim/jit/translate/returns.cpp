#include "sim/jit/translate/function_translator.h"

namespace vexa::sim::translator {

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

}  // namespace vexa::sim::translator
