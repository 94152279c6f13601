/*
 * Emits JIT instructions for array and record locals, aliases, stores and slices of a translated
 * subprogram, and works out bounds at translation time. A declaration settles the bounds, reserves
 * scratch or arena bytes, builds the initial value there and then registers the slot in
 * word_arrays_, records_ or arrays_, where the store and read methods look it up. Lengths that
 * depend on the call being translated are paired with emitted checks that raise an error or give
 * the call up. Code that leans on an open local's translated length sets a flag on it, and
 * settle_open_locals turns those flags into run-time gates once the body is done.
 */
#include "sim/jit/translate/function_translator.h"

namespace vexa::sim::translator {

// Gives an integer-array local eight bytes per element in the function's scratch area and emits
// the code for its initial value. A plain false means that the declaration is not of this kind;
// refuse gives a reason for one that is, but cannot be built here.
bool FunctionTranslator::word_local(uint32_t b, uint64_t k, const op::Elab& e) {
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) || e.shape ||
        !word_array_type(o->type) || resumable_ || inline_ || !code_.slots)
        return false;
    std::optional<uint32_t> slot = code_.slots->find(e.decl);
    // A slot below params_ is a parameter, and one already in either map has been declared;
    // neither is taken a second time.
    if (!slot || *slot < params_ || word_arrays_.contains(*slot) || arrays_.contains(*slot)) return false;
    auto info = cached_scalar_range(ctx_, o->type, frame_);
    std::optional<std::pair<int64_t, int64_t>> elements = element_range(o->type);
    auto element = cached_scalar_range(ctx_, ctx_.interp.run_types[o->type].element, frame_);
    if (!info || !elements || !element || element->fast_kind != 3 || element->dir > 1) return false;
    ArrayParam a;
    // Set before index_bounds, which reads it: for a local, another length at run time may give
    // the call up, while a non-local array gets a length error.
    a.local = true;
    if (!index_bounds(b, o->type, *info, a)) return false;
    // The length is compared with the area divided by 8, so that a.n * 8 is formed only once it is
    // known to fit. Three elements take 24 bytes; a null array still takes 8, so its pointer has a
    // place of its own.
    std::optional<uint32_t> off = a.n <= kFunctionAreaBytes / 8 ? bytes_area(std::max<uint32_t>(a.n * 8, 8)) : std::nullopt;
    if (!off) return refuse("integer-array locals beyond the scratch area");
    a.ptr = new_var();
    emit(b, inst::Area{a.ptr, *off});
    // Set by the two forms that put one value in every element and stored by the loop at the end.
    // The other forms write the elements themselves and leave it empty.
    std::optional<uint32_t> fill;
    const auto* agg = e.init ? e.init->get_if<lx::Aggregate>() : nullptr;
    if (!e.init) {
        // The element subtype's left value in every element.
        fill = constant(b, element->left);
    } else if (agg && agg->elements.size() == 1 && agg->elements[0].choices.size() == 1 &&
               std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind)) {
        fill = expr(b, agg->elements[0].value);
        if (!fill) return false;
        // One check covers the whole array, as each element receives this same value.
        emit(b, inst::Check{*fill, elements->first, elements->second, row_element(o->type), true});
    } else if (const ArrayParam* from = word_array(*e.init)) {
        // Another integer array of the same length (checked here: another gives the call up).
        const uint32_t other = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, other, from->len, constant(b, a.n)});
        emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        std::optional<std::pair<int64_t, int64_t>> own = element_range(e.init->ty);
        // The copy below tests no single element, so the source's element range must lie within
        // the target's. A source of 0 to 10 fits a target of 0 to 255; the reverse is refused.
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
            // Each element is checked before it is stored, and before the next one is evaluated,
            // so a failing element stops the aggregate at its own position.
            emit(b, inst::Check{*v, elements->first, elements->second, row_element(o->type), true});
            emit(b, inst::Store64{address(b, a.ptr, constant(b, static_cast<int64_t>(i) * 8)), *v});
        }
    } else {
        return refuse("an integer-array local of an initial value not computed here");
    }
    // The stores are unrolled: one Store64 per element at byte offsets 0, 8, 16 and so on. A null
    // array emits none.
    if (fill)
        for (uint32_t i = 0; i < a.n; ++i)
            emit(b, inst::Store64{address(b, a.ptr, constant(b, static_cast<int64_t>(i) * 8)), *fill});
    // Registered last, so that while the initial value is translated this slot does not yet
    // resolve to the new array.
    word_arrays_.emplace(*slot, a);
    array_locals_.push_back(k);
    return true;
}

// Stores into one element of an array that word_local built. The emitted order is index, value,
// range check of the value, position, store.
bool FunctionTranslator::word_store(uint32_t b, const op::VarAssign& s) {
    const auto* x = s.target.get_if<lx::Index>();
    const auto* l = x && x->indexes.size() == 1 ? x->prefix->get_if<lx::Local>() : nullptr;
    auto it = l ? word_arrays_.find(l->slot) : word_arrays_.end();
    // word_arrays_ can also hold arrays that are not locals; those are not written here. False
    // leaves the assignment to some other method.
    if (it == word_arrays_.end() || !it->second.local || !word_type(db_, s.target.ty)) return false;
    const ArrayParam a = it->second;
    std::optional<std::pair<int64_t, int64_t>> range = static_range(s.target.ty);
    // The optionals are chained: without a static range no index is translated, and without an
    // index no value, so the one test of v below covers all three.
    std::optional<uint32_t> i = range ? expr(b, x->indexes[0]) : std::nullopt;
    std::optional<uint32_t> v = i ? expr(b, s.value) : std::nullopt;
    if (!v) return false;
    emit(b, inst::Check{*v, range->first, range->second, s.target.ty.value, true});
    const uint32_t pos = position(b, a, *i), off = new_var();
    // Positions count elements and addresses count bytes, so position 3 becomes offset 24.
    emit(b, inst::Bin{JitBinOp::Mul, off, pos, constant(b, 8)});
    emit(b, inst::Store64{address(b, a.ptr, off), *v});
    return true;
}

// The elements of array `a` are all integers (`real` false) or all REALs.
bool scalar_elements(const Array& a, bool real) {
    // An array that does not hold Value objects counts as integers, so the answer then depends on
    // what was asked and no element is looked at.
    if (!a.elems.is_vals()) return !real;
    // For an empty list all_of is true, so an array without elements passes as either class.
    return std::all_of(a.elems.vals.begin(), a.elems.vals.end(),
                       [&](const Value& e) { return real ? e.is_real() : e.is_int(); });
}

// Decides from the declaration and the value at hand whether a parameter can be passed as a grid
// of eight-byte cells, and returns the flags that describe it. Empty means that it cannot.
std::optional<uint8_t> FunctionTranslator::grid_parameter(const sema::ObjectData& o, const Value& v) const {
    const bool in = o.cls == sema::ObjectClass::Constant && o.mode == sema::Mode::In;
    // Out and inout count only in a procedure and only for variables. As `in` needs a constant,
    // the two conditions exclude each other.
    const bool written = procedure_ && o.cls == sema::ObjectClass::Variable &&
                         (o.mode == sema::Mode::Out || o.mode == sema::Mode::Inout);
    // Byte arrays are kept out, since they are handled through arrays_ with one byte per element.
    // The length must fit 32 bits.
    if ((!in && !written) || is_byte_value_type(db_, o.type) || !v.is_array() || v.array().length() > UINT32_MAX)
        return std::nullopt;
    const sema::TypeDef& d = db_.types[sema::base_type(db_, o.type)];
    if (d.kind() != sema::TypeKind::Array) return std::nullopt;
    const auto& t = d.as<sema::ArrayDef>();
    // REAL elements qualify only while reals_ is set; otherwise the element type has to pass
    // word_type.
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
            // The first row sets the column count and later rows must match it, because
            // grid_address multiplies by a single row length. Rows of 4, 4 and 3 elements are
            // turned down.
            if (!row.is_array() || (cols && row.array().length() != *cols) || !scalar_elements(row.array(), real))
                return std::nullopt;
            cols = row.array().length();
        }
        // Without a row there is no column count to take, so an empty matrix is turned down. The
        // total number of cells must fit 32 bits as well: 70000 rows of 70000 columns do not.
        if (a.length() == 0 || (cols && *cols * a.length() > UINT32_MAX)) return std::nullopt;
    } else if (!scalar_elements(a, real)) {
        return std::nullopt;
    }
    // An inout REAL matrix gets all three flags, and a written integer vector gets kGridWritten
    // alone. Since integer vectors of mode in were turned away above, at least one flag is set in
    // every result.
    return uint8_t((real ? kGridReal : 0) | (matrix ? kGridMatrix : 0) | (written ? kGridWritten : 0));
}

// Computes the address of one grid cell in row-major order. The number of indexes must match the
// shape, and all index expressions are evaluated before any position is worked out.
std::optional<uint32_t> FunctionTranslator::grid_address(uint32_t b, const ArrayParam& g, const lx::Index& x) {
    if (x.indexes.size() != (g.matrix ? 2u : 1u)) return std::nullopt;
    std::optional<uint32_t> i = expr(b, x.indexes[0]);
    // A vector has no second index, so j repeats i and the test below serves both shapes.
    std::optional<uint32_t> j = i && g.matrix ? expr(b, x.indexes[1]) : i;
    if (!j) return std::nullopt;
    uint32_t pos = position(b, g, *i);
    if (g.matrix) {
        // A stand-alone description of the column dimension, so that position can handle the
        // second index just as it handles the first.
        ArrayParam cols;
        cols.left = g.left2;
        cols.asc = g.asc2;
        cols.len = g.len2;
        const uint32_t col = position(b, cols, *j), row = new_var(), at = new_var();
        // With rows of 4 columns, row position 2 and column position 1 give cell 2 * 4 + 1 = 9,
        // which is byte 72 after the scaling below.
        emit(b, inst::Bin{JitBinOp::Mul, row, pos, g.len2});
        emit(b, inst::Bin{JitBinOp::Add, at, row, col});
        pos = at;
    }
    const uint32_t off = new_var();
    emit(b, inst::Bin{JitBinOp::Mul, off, pos, constant(b, 8)});
    return address(b, g.ptr, off);
}

// Loads one grid cell. The type of the expression must be of the grid's own class, REAL or
// integer, because the load itself does not convert.
std::optional<uint32_t> FunctionTranslator::grid_read(uint32_t b, const lx::Index& x, TypeId ty) {
    const ArrayParam* g = grid(*x.prefix);
    if (!g || (g->real ? !is_real_class(db_, ty) : !word_type(db_, ty))) return std::nullopt;
    std::optional<uint32_t> at = grid_address(b, *g, x);
    if (!at) return std::nullopt;
    const uint32_t t = new_var();
    // One 64-bit load serves both classes, as grid_address scales by 8 for either.
    emit(b, inst::Load64{t, *at});
    return t;
}

// Stores into one cell of a writable grid. Here the value is evaluated and checked before the
// indexes, the other way round from word_store.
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
        // Range check, address and store go on in the block that real_expr left in real_block_, so
        // that they follow the value they use.
        b = real_block_;
        if (!emit_real_range_check(*this, *v, s.target.ty)) return false;
    } else {
        // For a type that is not a word type the range stays empty, and the chain below ends in
        // false without translating the value.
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

// Lays a record local out as a flat image in the scratch area and fills it from its initial value
// or from the default of its subtype.
bool FunctionTranslator::record_local(uint32_t b, uint64_t k, const op::Elab& e) {
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    // Resumable, inlined and chain forms are left out, as are objects whose base type is not a
    // record.
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) || e.shape ||
        resumable_ || inline_ || chain_ || !code_.slots || sema::base_kind(db_, o->type) != sema::TypeKind::Record)
        return false;
    std::optional<uint32_t> slot = code_.slots->find(e.decl);
    if (!slot || *slot < params_ || records_.contains(*slot)) return false;
    // The layout gives the image's size and the offset of each field. Without one, or with a size
    // of 0, there is nothing to place, so the local is refused.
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
        // The default is computed now, by the interpreter's own routine, and becomes part of the
        // translated code.
        EvalResult v = default_value(ctx_, o->type, frame_);
        if (!v) return false;
        // Wrapped as a constant expression, so that the default takes the same path through
        // record_into as a written initial value.
        const Lx d{o->type, {}, lx::Const{std::move(*v)}};
        if (!record_into(b, d, *l, p)) return refuse("a record local whose default this code does not build");
    }
    // The layout pointer is moved only here, since record_into above still reads it. The final
    // true marks the record as a local, which record_store requires of a record that is not
    // otherwise writable.
    records_.emplace(*slot, RecordParam{p, std::move(l), true});
    array_locals_.push_back(k);
    return true;
}

// Writes the value of e as a flat image at address `to`. On false, instructions may already have
// been added to the block; record_store cuts them off again.
bool FunctionTranslator::record_into(uint32_t b, const Lx& e, const FlatLayout& layout, uint32_t to) {
    // A value that already lies in memory with the same layout is copied as one block, with no
    // field taken apart.
    if (std::optional<FlatPlace> at = flat_place(e); at && at->layout && same_layout(at->layout, &layout)) {
        // An offset of 0 needs no address arithmetic, so the place's own pointer is used.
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

// Stores into a flat record: into the whole record, a field, or one element of an array field.
// Each form that fails after emitting code goes through undo, so the block is left as it was
// found.
bool FunctionTranslator::record_store(uint32_t b, const op::VarAssign& a) {
    // The record local at the root of the target.
    const Lx* root = &a.target;
    while (true) {
        // Any number of field selections is followed, but an index only as the outermost step. For
        // r.f.g(i) the walk ends at r; for r.f(i).g it stops at the index, finds no local there
        // and the store is not handled.
        if (const auto* f = root->get_if<lx::Field>()) root = &*f->prefix;
        else if (const auto* x = root->get_if<lx::Index>(); x && root == &a.target) root = &*x->prefix;
        else break;
    }
    const auto* l = root->get_if<lx::Local>();
    auto it = l ? records_.find(l->slot) : records_.end();
    if (it == records_.end() || !(it->second.local || it->second.writable)) return false;
    // All code of this store is appended after this point, so cutting the block back to the mark
    // removes a half-built store completely.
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
        // Only byte and integer array fields can be indexed, and their length must fit the 32-bit
        // length that other arrays use.
        if (!at || !at->field || (at->field->kind != FlatKind::Bytes && at->field->kind != FlatKind::Ints) ||
            at->field->length > UINT32_MAX || !word_type(db_, a.target.ty))
            return false;
        const FlatField& field = *at->field;
        std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
        std::optional<uint32_t> i = range ? expr(b, x->indexes[0]) : std::nullopt;
        std::optional<uint32_t> v = i ? expr(b, a.value) : std::nullopt;
        if (!v) return undo();
        emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
        // The field's bounds are constants of the layout. Put into an ArrayParam, they let
        // position serve a field in the same way as an array.
        ArrayParam arr;
        arr.left = constant(b, field.left);
        arr.asc = constant(b, field.ascending ? 1 : 0);
        arr.len = constant(b, static_cast<int64_t>(field.length));
        const uint32_t pos = position(b, arr, *i), base = at_offset(*at);
        // Byte elements lie one per byte and integers eight bytes apart. At field offset 16,
        // position 2 is byte 18 in a byte field and byte 32 in an integer field.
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
    // A place without a field is the whole record; its layout then comes from the place, and
    // otherwise from the record field itself.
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
            // The check comes before the store, so a value out of range does not reach the record.
            emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
            emit(b, inst::Store64{at_offset(*at), *v});
            return true;
        }
        case FlatKind::Bytes: {
            // An others aggregate needs no separate image: one checked byte fills the field in
            // place.
            if (others_fill(b, a.value, at_offset(*at), static_cast<uint32_t>(field.length))) return true;
            // The attempt above may have left the instructions that compute the field's address,
            // which were emitted as its argument. They are dropped before the next attempt.
            undo();
            // A value of the field's length (another is the interpreter's error).
            std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, a.value); });
            // Both lengths are known at translation time, so no run-time length check is emitted
            // and unequal lengths are simply not handled.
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
                // Elements are copied unchecked, so the source's element range has to lie within
                // the target's, as in word_local.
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
            // The field's length is fixed by the layout but the other array's is a run-time value,
            // so they are compared by emitted code ahead of the copy.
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

// Answers a bound from the translated call: 0 is left, 1 right, 2 high, 3 low, and anything else
// the length. For 7 downto 0 these are 7, 0, 7, 0 and 8. Empty when the bounds are not known at
// translation time.
std::optional<int64_t> FunctionTranslator::known_bound(const ArrayParam& a, uint8_t which) {
    if (!a.at) return std::nullopt;
    // Once an open array's bound has been used, the code depends on the translated length. The
    // mark makes settle_open_locals switch on the gate that gives up on another length.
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
// Folds one integer operation. Overflow, a zero divisor and an unsupported operator give no value,
// so the caller has to do without a known result.
std::optional<int64_t> known_arith(ProgBinOp op, int64_t a, int64_t b) {
    int64_t out = 0;
    switch (op) {
        case ProgBinOp::Add: return __builtin_add_overflow(a, b, &out) ? std::nullopt : std::optional(out);
        case ProgBinOp::Sub: return __builtin_sub_overflow(a, b, &out) ? std::nullopt : std::optional(out);
        case ProgBinOp::Mul: return __builtin_mul_overflow(a, b, &out) ? std::nullopt : std::optional(out);
        case ProgBinOp::Div:
        case ProgBinOp::Rem:
        case ProgBinOp::Mod: {
            // Besides division by zero, INT64_MIN / -1 is ruled out: its result does not fit 64
            // bits, and both / and % are undefined for it in C++.
            if (b == 0 || (a == INT64_MIN && b == -1)) return std::nullopt;
            if (op == ProgBinOp::Div) return a / b;
            const int64_t r = a % b;
            // The remainder of C++ takes the sign of a, which is what Rem needs. Mod takes the
            // sign of b, so a nonzero remainder of the other sign is moved by b: -7 rem 3 is -1,
            // but -7 mod 3 is -1 + 3 = 2.
            return op == ProgBinOp::Mod && r != 0 && ((r < 0) != (b < 0)) ? r + b : r;
        }
        default: return std::nullopt;
    }
}
}  // namespace

// Gives the integer a slot is known to hold, taking known_ first and then the parameter values in
// the frame. A value from the frame belongs to the translated call, which is why index_bounds and
// slice_place also emit code that tests the length they derive from it.
std::optional<int64_t> FunctionTranslator::known_slot(uint32_t slot) const {
    if (auto k = known_.find(slot); k != known_.end()) return k->second;
    // A chain form serves every call: its sample frame's parameters are no call's values.
    if (slot >= params_ || arrays_.contains(slot) || chain_) return std::nullopt;
    const auto& slots = frame_.scope->slots;
    // A slot that does not exist, is unset or holds no integer is just unknown.
    if (slot >= slots.size() || !slots[slot] || !slots[slot]->is_int()) return std::nullopt;
    return slots[slot]->int_value();
}

// Runs a small register program at translation time on up to 16 registers, where an empty register
// stands for an unknown value.
std::optional<int64_t> FunctionTranslator::known_prog(const Prog& p) const {
    std::array<std::optional<int64_t>, 16> regs{};
    for (const ProgOp& op : p.code) {
        if (const auto* c = std::get_if<prog::Const>(&op); c && c->dst < 16) {
            regs[c->dst] = c->v;
        } else if (const auto* sl = std::get_if<prog::Slot>(&op); sl && sl->dst < 16) {
            // An unknown slot only empties its register. The program fails later, if an operation
            // uses that register or it is the result.
            regs[sl->dst] = known_slot(sl->slot);
        } else if (const auto* x = std::get_if<prog::Bin>(&op);
                   x && x->dst < 16 && x->a < 16 && x->b < 16 && regs[x->a] && regs[x->b]) {
            // An operation with an unknown operand does not match this branch and ends the run
            // below. An overflow does match and leaves the target register empty.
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

// Evaluates an integer expression at translation time without emitting code. It recurses through
// conversions and binary operators, and one unknown part makes the whole unknown.
std::optional<int64_t> FunctionTranslator::known_int(const Lx& e) const {
    if (const auto* c = e.get_if<lx::Const>()) return c->value.is_int() ? std::optional(c->value.int_value()) : std::nullopt;
    if (const auto* l = e.get_if<lx::Local>()) return known_slot(l->slot);
    if (const auto* p = e.get_if<lx::ProgNode>()) return known_prog(p->prog);
    // Only a conversion from a word type is looked through; the operand's value is returned as it
    // is, with no test against the target type.
    if (const auto* cv = e.get_if<lx::Convert>()) return word_type(db_, cv->operand->ty) ? known_int(*cv->operand) : std::nullopt;
    if (const auto* at = e.get_if<lx::Attr>()) {
        const auto* prefix = std::get_if<platform::Box<Lx>>(&at->prefix);
        // An attribute with an argument is left unknown, and so is one whose prefix is not an
        // array that array_param finds.
        const ArrayParam* a = prefix && *prefix && !at->arg ? array_param(**prefix) : nullptr;
        if (!a) return std::nullopt;
        switch (at->attr) {
            // The numbers are the selectors of known_bound; asking through it also marks an open
            // array as relied upon.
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
        // The right side is tried only if the left one is known, so a known r means that both are.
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

// A stricter form of known_int for bounds that are not compared again at run time. It accepts
// constants, array lengths and sums, differences and products of them. Each array whose length
// went in is added to `used`, so that the caller can have that length checked.
std::optional<int64_t> FunctionTranslator::array_bound_int(const Lx& e, std::vector<uint32_t>& used) const {
    // Lengths only: the entry checks a parameter's length, not its bounds. A local checks its
    // own length, an alias its object's.
    auto bound = [&](uint32_t slot, uint8_t which) -> std::optional<int64_t> {
        auto it = arrays_.find(slot);
        // Selector 4 is the length. A slot past the parameters must be a local or an alias, whose
        // lengths are tested where they are declared.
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
    // The same register machine as in known_prog, except that reading a scalar slot ends the
    // attempt, because a scalar parameter's value would tie the result to one call.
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

// Finds the fixed range of an integer subtype whose bounds depend on array lengths. With a
// parameter v of length 8, a range of 0 to v'length - 1 becomes 0 to 7. Empty sends the caller
// back without a range.
std::optional<FunctionTranslator::ArrayBoundRange> FunctionTranslator::array_bound_range(TypeId t) {
    // Only where a give-up hands the whole call to the interpreter.
    if (inline_ || framed_ || chain_ || procedure_ || object_ || resumable_ || !t.valid() || !word_type(db_, t))
        return std::nullopt;
    // Subtypes with a static range are not wanted here; check_range tries those first through
    // static_range.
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
    // Puts the bounds in order whatever the direction: 7 downto 0 gives lo 0 and hi 7, while the
    // left bound is still returned separately as 7.
    const int64_t lo = ex->dir == Dir::To ? *l : *r, hi = ex->dir == Dir::To ? *r : *l;
    // A null range, or one outside the base type's or the type mark's: the interpreter's business.
    std::optional<std::pair<int64_t, int64_t>> base = static_range(sema::base_type(db_, t));
    if (lo > hi || !base || lo < base->first || hi > base->second) return std::nullopt;
    const TypeId mark = types[t].parent;
    // A type without a parent has no narrower mark to satisfy, so the base range stands in for it.
    std::optional<std::pair<int64_t, int64_t>> marked = mark.valid() ? static_range(mark) : base;
    if (!marked || lo < marked->first || hi > marked->second) return std::nullopt;
    // Done after the last test, so a range that was turned down ties no parameter to its length.
    // Locals and aliases in the list need no mark.
    for (const uint32_t slot : used)
        if (slot < params_) arrays_.at(slot).fixed = true;
    return ArrayBoundRange{lo, hi, *l};
}

// Emits the range check of v for type ty and returns false, with nothing emitted, if no range can
// be found. A static range gets an ordinary check.
bool FunctionTranslator::check_range(uint32_t b, uint32_t v, TypeId ty) {
    if (std::optional<std::pair<int64_t, int64_t>> r = static_range(ty)) {
        emit(b, inst::Check{v, r->first, r->second, ty.value, true});
        return true;
    }
    std::optional<ArrayBoundRange> r = array_bound_range(ty);
    if (!r) return false;
    const uint32_t below = new_var(), above = new_var(), out = new_var();
    // A range derived from lengths gets two comparisons and a give-up instead of an error. For 0
    // to 7, the value 9 sets `above`, and the call is handed over.
    emit(b, inst::Bin{JitBinOp::Lt, below, v, constant(b, r->lo)});
    emit(b, inst::Bin{JitBinOp::Gt, above, v, constant(b, r->hi)});
    emit(b, inst::Bin{JitBinOp::Or, out, below, above});
    emit(b, inst::FailIf{out, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
    return true;
}

// Evaluates a call of a pure function at translation time, so that its result can be used as a
// known integer. Every argument must itself be known.
std::optional<int64_t> FunctionTranslator::known_call(const Lx& e) {
    const auto* c = e.get_if<lx::Call>();
    if (!c || c->object || chain_ || inline_ || !word_type(db_, e.ty)) return std::nullopt;
    const auto* sub = db_.decls[c->func].get_if<sema::SubprogramData>();
    // Predefined functions and anything that returns no value are left out along with the impure
    // ones.
    if (!sub || sub->is_predefined() || sub->purity != sema::Purity::Pure || !sub->return_type) return std::nullopt;
    for (size_t i = 0; i < c->args.size(); ++i) {
        const Lx* x = call_argument(*c, i);
        if (!x || !known_int(*x)) return std::nullopt;
    }
    // A call that may report something has to do so when the program reaches it, not while it is
    // being translated.
    if (subprogram_may_report(ctx_.interp, units_.write_sets, c->func)) return std::nullopt;
    EvalResult v = eval_expr(ctx_, e, frame_);
    // If the evaluation fails, no value is given and the call stays an ordinary one.
    if (!v || !v->is_int()) return std::nullopt;
    return v->int_value();
}

// Emits code whose result is 1 when either bound lies outside the range `in`. For 7 downto 0
// against 0 to 5 the high bound 7 is too large, so the result is 1. It does not look at whether
// the range is null; callers that allow null ranges mask the result or skip the call.
uint32_t FunctionTranslator::bounds_outside(uint32_t b, uint32_t asc, uint32_t left, uint32_t right,
                                            std::pair<int64_t, int64_t> in) {
    const uint32_t lo = new_var(), hi = new_var(), lo_out = new_var(), lo_in = new_var(), hi_out = new_var(),
                   hi_in = new_var(), out = new_var();
    // The direction is a run-time value, so low and high are picked by Select: the left bound is
    // the low one only when ascending.
    emit(b, inst::Select{lo, asc, left, right});
    emit(b, inst::Select{hi, asc, right, left});
    emit(b, inst::Bin{JitBinOp::Lt, lo_out, lo, constant(b, in.first)});
    emit(b, inst::Bin{JitBinOp::Gt, lo_in, lo, constant(b, in.second)});
    emit(b, inst::Bin{JitBinOp::Lt, hi_out, hi, constant(b, in.first)});
    emit(b, inst::Bin{JitBinOp::Gt, hi_in, hi, constant(b, in.second)});
    emit(b, inst::Bin{JitBinOp::Or, out, lo_out, lo_in});
    // `out` is assigned repeatedly; instruction variables may be written more than once, and the
    // later conditions are added in this way.
    emit(b, inst::Bin{JitBinOp::Or, out, out, hi_out});
    emit(b, inst::Bin{JitBinOp::Or, out, out, hi_in});
    return out;
}

// Declares a byte-array local. Its bounds come from the index constraint, from a literal or from
// the array it is initialised with; its bytes lie in the scratch area if they fit and otherwise in
// the arena. A length that is settled only at run time is passed on to open_local.
bool FunctionTranslator::array_local(uint32_t b, uint64_t k, const op::Elab& e) {
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) || e.shape ||
        !is_byte_value_type(db_, o->type) || (resumable_ && !frame_bytes_) || !code_.slots)
        return false;
    std::optional<uint32_t> slot = code_.slots->find(e.decl);
    // With frame_bytes_ set, the slot must also lie below kResumeBytesSlots.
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
    // An array without a constraint takes its bounds from its initial value. Fixed ones come from
    // a literal; if there is none, unconstrained_local looks for an array to take them from.
    if (info->fast_kind == 1 && !types.constraint_of(row) && e.init) {
        if (!literal_bounds(b, *e.init, a)) return unconstrained_local(b, k, *slot, e, a, element->left);
    } else {
        if (!index_bounds(b, o->type, *info, a, true)) return false;
        // index_bounds sets `open` when it has emitted a run-time length, and then a fixed
        // reservation would not do.
        if (a.open) return open_local(b, k, *slot, e, a, element->left);
    }
    // At least one byte is reserved, so a null array has a pointer too. Too long an array, or an
    // area with no room left, leaves `off` empty.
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
        // One mark variable is shared by all the arena allocations of the function; the first that
        // needs it creates it.
        if (!arena_mark_) arena_mark_ = new_var();
        emit(b, inst::Alloc{a.ptr, constant(b, std::max<uint32_t>(a.n, 1))});
    }
    // The branch is empty because others_fill has already emitted the whole fill when it returns
    // true.
    if (e.init && others_fill(b, *e.init, a.ptr, a.n)) {
    } else if (e.init) {
        std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, *e.init); });
        if (!v) return false;
        // Lengths must agree at translation time, so the copy below needs no length check.
        if (v->len != a.n) return refuse("a byte-array local of another length than its value");
        if (a.n > 0) emit(b, inst::MemMove{a.ptr, v->ptr, a.len});
    } else if (a.n > 0) {
        // The element subtype's left value in every element.
        emit(b, inst::MemFill{a.ptr, a.len, constant(b, element->left)});
    }
    arrays_.emplace(*slot, a);
    array_locals_.push_back(k);
    // Open and chain text locals are entered in these same three places, so later code finds any
    // of them by slot.
    declared_arrays_.emplace(*slot, k);
    return true;
}

// Fills in the bounds of `a` from a constant array or a string literal. False leaves the choice to
// the caller: array_local goes on to unconstrained_local, and chain_text_local refuses.
bool FunctionTranslator::literal_bounds(uint32_t b, const Lx& init, ArrayParam& a) {
    // A literal of static bounds (a string literal's from its subtype): those of every call.
    std::optional<Value> v;
    if (const auto* c = init.get_if<lx::Const>()) {
        v = c->value;
    } else if (init.get_if<lx::Str>()) {
        auto info = cached_scalar_range(ctx_, init.ty, frame_);
        // A string whose subtype has dynamic bounds could have others in the next call, so it is
        // not evaluated.
        if (!info || info->dir == ScalarRangeInfo::kDynamic) return false;
        EvalResult x = eval_expr(ctx_, init, frame_);
        if (x) v = std::move(*x);
    }
    if (!v || !v->is_array() || !v->array().elems.is_bytes()) return false;
    const Array& arr = v->array();
    const uint64_t n = arr.length();
    if (n > kArenaLocalBytes) return false;
    a.n = static_cast<uint32_t>(n);
    // The bounds are recorded twice: `at`, at_asc and n for decisions at translation time, and
    // left, right, asc and len as variables for emitted code.
    a.at_asc = arr.dir == Dir::To;
    a.at = std::pair(arr.left, arr.right());
    a.left = constant(b, arr.left);
    a.right = constant(b, arr.right());
    a.asc = constant(b, a.at_asc ? 1 : 0);
    a.len = constant(b, a.n);
    return true;
}

// Declares a byte-array local whose bounds come from another array, and sends a concatenation in a
// chain form to chain_text_local. It copies the bounds, emits a gate on the length and leaves
// storage and value to open_local.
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
    // Not assigned here: settle_open_locals sets it in the entry block once it is known whether
    // any code used the translated length.
    a.relies = new_var();
    const uint32_t big = new_var(), differs = new_var(), gate = new_var();
    a.len = new_var();
    emit(b, inst::Copy{a.len, from->len});
    emit(b, inst::Bin{JitBinOp::Gt, big, a.len, constant(b, kArenaLocalBytes)});
    emit(b, inst::Bin{JitBinOp::Ne, differs, a.len, constant(b, a.n)});
    // The gate is (differs and relies) or big. For a call translated with length 8, a later length
    // of 12 goes through while relies is 0 and gives up when it is 1. A length over the arena
    // limit gives up in both cases.
    emit(b, inst::Bin{JitBinOp::And, gate, differs, a.relies});
    emit(b, inst::Bin{JitBinOp::Or, gate, gate, big});
    emit(b, inst::FailIf{gate, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
    return open_local(b, k, slot, e, a, left);
}

// Declares a constant whose value is a concatenation that starts with a literal. The local takes
// over the arena bytes of the computed value instead of copying them.
bool FunctionTranslator::chain_text_local(uint32_t b, uint64_t k, uint32_t slot, const op::Elab& e, ArrayParam& a) {
    const auto& parts = e.init->get_if<lx::Concat>()->parts;
    const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
    std::optional<ScalarRangeInfo> index;
    if (o)
        if (auto r = cached_scalar_range(ctx_, ctx_.interp.run_types[o->type].index, frame_)) index = *r;
    // A non-null literal first: the value's left bound and direction are the literal's, which are
    // the index subtype's.
    ArrayParam head;
    // The literal's left bound and direction are compared with the index subtype's; if either
    // differs, the bounds of the result could not be taken from the literal.
    if (!o || o->cls != sema::ObjectClass::Constant || parts.empty() || !parts.front().second || !index || index->dir > 1 ||
        !literal_bounds(b, parts.front().first, head) || head.n == 0 || !head.at ||
        head.at->first != index->left || head.at_asc != (index->dir == 0))
        return refuse("a byte-array local without an index constraint");
    if (!arena_mark_) arena_mark_ = new_var();
    std::optional<RunBytes> v = run_bytes(b, *e.init);
    // The mark shows that the bytes were built in the arena. It is not released here, because the
    // local goes on using those bytes.
    if (!v || !v->mark) return refuse("a byte-array local of a value not computed here");
    a.local = true;
    a.runtime = true;
    a.ptr = v->ptr;
    a.len = v->len;
    a.left = head.left;
    a.asc = head.asc;
    a.at_asc = head.at_asc;
    // With no `at`, known_bound answers nothing for this array, so no code can take its length or
    // bounds as known.
    a.at.reset();
    a.n = 0;
    const uint32_t last = new_var();
    a.right = new_var();
    // The right bound is len - 1 steps from the left one. From left 1, a length of 5 gives 5
    // ascending and -3 descending. The non-null literal at the front keeps the length at 1 or
    // more.
    emit(b, inst::Bin{JitBinOp::WrapSub, last, a.len, constant(b, 1)});
    emit(b, inst::Bin{a.at_asc ? JitBinOp::WrapAdd : JitBinOp::WrapSub, a.right, a.left, last});
    arrays_.emplace(slot, a);
    array_locals_.push_back(k);
    declared_arrays_.emplace(slot, k);
    return true;
}

// Allocates and fills a local whose length is a run-time variable. The caller must have set the
// bounds, `len` and `relies`, and emitted the gate on the size, before the allocation here.
bool FunctionTranslator::open_local(uint32_t b, uint64_t k, uint32_t slot, const op::Elab& e, ArrayParam& a,
                                    int64_t left) {
    if (!arena_mark_) arena_mark_ = new_var();
    const uint32_t some = new_var(), size = new_var();
    emit(b, inst::Bin{JitBinOp::Gt, some, a.len, constant(b, 0)});
    // A null array still allocates one byte, while a.len stays 0 for the fill and the bounds.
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

// Stores a value into `len` bytes at `to`, where the length is a run-time variable. It tries an
// others fill, then a value of run-time length, then one whose length is known now; each of the
// last two is compared with `len` by emitted code.
bool FunctionTranslator::run_assign(uint32_t b, const Lx& value, uint32_t to, uint32_t len) {
    // The 0 is not used: with a length variable given, others_fill ignores the constant count.
    if (others_fill(b, value, to, 0, len)) return true;
    const size_t mark = f_.blocks[b].insts.size();
    if (std::optional<RunBytes> v = run_bytes(b, value)) {
        run_store(b, to, len, *v);
        return true;
    }
    // run_bytes can fail after emitting part of its code, so that part is removed before the next
    // attempt.
    f_.blocks[b].insts.resize(mark);
    std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, value); });
    if (!v) return false;
    // The empty mark says that there is no arena allocation for run_store to release.
    run_store(b, to, len, RunBytes{v->ptr, constant(b, v->len), {}});
    return true;
}

// Compares lengths, copies, then frees. The order matters: nothing is written when lengths differ,
// and a value built in the arena must stay allocated until it has been copied.
void FunctionTranslator::run_store(uint32_t b, uint32_t to, uint32_t len, const RunBytes& v) {
    const uint32_t other = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, other, v.len, len});
    emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    emit(b, inst::MemMove{to, v.ptr, len});
    if (v.mark) emit(b, inst::Release{*v.mark});
}

// Tells whether an array, or the array that a slice is taken from, has a run-time length, in which
// case array_store must use the run-time path.
bool FunctionTranslator::reads_open(const Lx& e) const {
    const auto* sl = e.get_if<lx::Slice>();
    const ArrayParam* a = array_param(sl ? *sl->prefix : e);
    return a && a->open;
}

// Translates a byte value whose length is a run-time variable: a slice, a whole array, or a call
// or concatenation built in the arena. Only the last kind carries a mark, since the others point
// into storage that belongs to an array.
std::optional<FunctionTranslator::RunBytes> FunctionTranslator::run_bytes(uint32_t b, const Lx& e) {
    if (const auto* sl = e.get_if<lx::Slice>()) return run_slice(b, *sl);
    if (e.get_if<lx::Local>() || e.get_if<lx::Name>()) {
        const std::optional<uint32_t> slot = array_slot(e);
        auto it = slot ? arrays_.find(*slot) : arrays_.end();
        if (it == arrays_.end()) return std::nullopt;
        const uint32_t ptr = new_var(), len = new_var();
        // Pointer and length are copied into fresh variables, so the result has its own pair,
        // separate from the array's.
        emit(b, inst::Copy{ptr, it->second.ptr});
        emit(b, inst::Copy{len, it->second.len});
        return RunBytes{ptr, len, {}};
    }
    // Calls and concatenations are not taken in an inlined body.
    if ((e.get_if<lx::Call>() || e.get_if<lx::Concat>()) && !inline_) {
        if (std::optional<OpenBytes> v = open_bytes_here(b, e)) return RunBytes{v->ptr, v->len, v->mark};
    }
    return std::nullopt;
}

// Computes the address and length of a slice whose bounds may both vary at run time. slice_place
// is the counterpart for a count known at translation time.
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
    // In an array 7 downto 0, the slice 5 downto 2 has span 3 and count 4, starts at position 7 -
    // 5 = 2 and ends at 6, within the length 8.
    emit(b, inst::Bin{JitBinOp::WrapSub, span, up ? *g : *f, up ? *f : *g});
    emit(b, inst::Bin{JitBinOp::WrapAdd, count, span, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::Gt, some, count, constant(b, 0)});
    emit(b, inst::Select{len, some, count, constant(b, 0)});
    const uint32_t upos = new_var(), dpos = new_var(), pos = new_var(), below = new_var(), end = new_var(),
                   past = new_var(), turned = new_var(), bad = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, upos, *f, a.left});
    emit(b, inst::Bin{JitBinOp::WrapSub, dpos, a.left, *f});
    // The distance from the left bound is counted in the array's own direction, so position 0 is
    // the leftmost element either way.
    emit(b, inst::Select{pos, a.asc, upos, dpos});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::WrapAdd, end, pos, len});
    // `end` is one past the last element, so an end equal to the length is still inside.
    emit(b, inst::Bin{JitBinOp::Gt, past, end, a.len});
    emit(b, inst::Bin{JitBinOp::Ne, turned, a.asc, constant(b, up ? 1 : 0)});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::Bin{JitBinOp::Or, bad, bad, turned});
    // The three faults count only for a slice with elements; a null slice passes whatever its
    // bounds are.
    emit(b, inst::Bin{JitBinOp::And, bad, bad, some});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
    // A null slice's address is never read.
    const uint32_t at = new_var(), p = new_var();
    // A null slice may have any start, so position 0 is used for it and the pointer stays at the
    // array's own start.
    emit(b, inst::Select{at, some, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Add, p, a.ptr, at});
    return RunBytes{p, len, {}};
}

// Writes each open local's relies flag into the entry block. It has to run after the body is
// translated, because known_bound and other methods set `asked` or `fixed` while the body is still
// being built.
void FunctionTranslator::settle_open_locals() {
    for (const auto& [slot, a] : arrays_)
        if (a.open) emit(f_.entry, inst::Const{a.relies, a.fixed || a.asked ? 1 : 0});
}

// Fills in the bounds, direction and length of `a` for type t, both as known values and as
// variables, and emits the checks they need. With `open` set, suitable forms may get a run-time
// length; in the other cases the length is the translated one and a.len is a constant.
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
        // From the left bound it is n - 1 steps to the right one: length 8 descending from 7 ends
        // at 0. A null array goes one step backwards, so 1 ascending ends at 0, which is again a
        // null range.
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
            // Both bounds are needed twice: their known values give the translated length, and the
            // emitted ones give the length of the actual call, for comparison.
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
            // A chain form's parameter has no known bounds, so its length is taken from the
            // parameter itself by chain_param_range.
            if (p && !p->at && chain_ && !p->local && !p->open && a.local)
                return chain_param_range(b, t, *of, a);
            if (!p || !p->at) return refuse("a byte-array local of bounds not computed here");
            // A local of run-time length checks its own length (`relies`); any other takes the
            // translated one.
            const bool takes_open =
                open && !inline_ && (frame_bytes_ || (!framed_ && !chain_ && !resumable_)) && !object_ && a.local;
            // If this array cannot follow the prefix's run-time length, it takes over the
            // translated one, and the prefix has to be gated on that length.
            if (p->open && !(takes_open && static_range(row.index))) p->asked = true;
            // A reversed range swaps the bounds and turns the direction: that of 7 downto 0 is 0
            // to 7.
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
        // Taken in 128 bits, because the distance between two 64-bit bounds can overflow 64 bits.
        const __int128 count = a.at_asc ? __int128(*kr) - *kl + 1 : __int128(*kl) - *kr + 1;
        if (count > kArenaLocalBytes) return refuse("a byte-array local too large");
        // A null range may give a count below 0, such as 5 to 1 with -3; its length is 0.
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
        // Unless `plain` gives it a variable of its own, `other` is the same variable as `bad`, so
        // a different length raises the length error.
        uint32_t other = bad;
        if (a.n == 0) {
            // The translated range was null, so any positive count now is a different length. All
            // counts of 0 and below are equally null.
            emit(b, inst::Bin{JitBinOp::Gt, other, count_v, constant(b, 0)});
            if (plain) {
                emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
                bad = new_var();
                // The give-up has already been emitted. A fresh variable holding 0 lets the shared
                // failure below stay without firing.
                emit(b, inst::Const{bad, 0});
            }
        } else {
            // Bounds outside the index subtype are the interpreter's error.
            std::optional<std::pair<int64_t, int64_t>> in = static_range(row.index);
            if (!in) return refuse("a byte-array local of an index subtype not static");
            if (plain) {
                other = new_var();
                // `bad` starts at 0 because in this form the length comparison goes into `other`;
                // the Or below then adds only the bounds test.
                emit(b, inst::Const{bad, 0});
            }
            emit(b, inst::Bin{JitBinOp::Ne, other, count_v, constant(b, a.n)});
            emit(b, inst::Bin{JitBinOp::Or, bad, bad, bounds_outside(b, a.asc, a.left, a.right, *in)});
        }
        emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        // Comes after the bounds test, so a call with bounds outside the index subtype ends in the
        // error and not in the give-up.
        if (plain && a.n > 0) emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
        // Past these checks the length equals the translated one, so a constant can stand for it.
        a.len = constant(b, a.n);
    }
    return true;
}

// Gives a local the range of a chain form's byte-array parameter, or the reverse of it. The length
// is a constant and the bounds remain variables.
bool FunctionTranslator::chain_param_range(uint32_t b, TypeId t, const lx::OfArray& of, ArrayParam& a) {
    // A chain form's byte-array parameter: its length is the one the form relies on (its
    // callers check it), its bounds the call's words.
    const auto* l = of.prefix.get_if<lx::Local>();
    auto it = l ? arrays_.find(l->slot) : arrays_.end();
    if (it == arrays_.end()) return refuse("a byte-array local of bounds not computed here");
    ArrayParam& p = it->second;
    // Records on the parameter that its length is relied upon; without this mark the constant
    // length below would have nothing to back it.
    p.fixed = true;
    a.n = p.n;
    // The bounds differ from call to call, so later questions about them must find none known.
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
    // A null array may have bounds outside the index subtype, so it gets no test.
    if (a.n > 0)
        emit(b, inst::FailIf{bounds_outside(b, a.asc, a.left, a.right, *in), RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    return true;
}

// Makes an alias of a byte array by entering a second description, with its own bounds if it has
// any, that points to the same bytes. No storage is reserved and nothing is copied.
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
    // With `local` off, index_bounds neither opens the length nor gives up on another one, but
    // emits a length error.
    a.local = false;
    a.fixed = false;
    a.open = false;
    if (info->fast_kind != 1) {
        // Its own bounds, over the same elements (another length is the interpreter's error).
        if (!index_bounds(b, t, *info, a)) return false;
        // The lengths of the translated call are compared now. The emitted test below then holds
        // the object to that same length in later calls, and index_bounds does so for the alias.
        if (a.n != of->n) return refuse("an alias of another length than its object");
        const uint32_t other = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, other, of->len, constant(b, of->n)});
        emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        a.ptr = of->ptr;
    }
    // An object that is not a local has its length marked as relied upon, since the alias is
    // described with that length.
    if (!of->local) arrays_[of_slot].fixed = true;
    // Aliases get slots of their own from kAliasSlots upwards, in order of declaration: the third
    // one gets kAliasSlots + 2. alias_slots_ leads from the declaration to the slot.
    const uint32_t slot = kAliasSlots + static_cast<uint32_t>(alias_slots_.size());
    alias_slots_.emplace(e.decl.value, slot);
    arrays_.emplace(slot, a);
    array_locals_.push_back(k);
    return true;
}

// Handles an aggregate made of a single others choice by evaluating its value once and filling
// memory with it. If it returns false, the block is as it was before the call, so callers can go
// on to another method.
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
    // The length variable takes precedence over n. With n equal to 0 there is no fill, but the
    // value has still been evaluated and checked.
    if (len_var) emit(b, inst::MemFill{to, *len_var, *v});
    else if (n > 0) emit(b, inst::MemFill{to, constant(b, n), *v});
    return true;
}

// Finds the place of a slice whose element count is known at translation time. The start may vary,
// and emitted code confirms that the count still holds.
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
    // An open array's length is not settled yet, so only the arena limit applies here; the emitted
    // comparison with a.len does the rest.
    if (count > (a.open ? kArenaLocalBytes : a.n)) return std::nullopt;
    std::optional<uint32_t> f = expr(b, r->left);
    std::optional<uint32_t> g = f ? expr(b, r->right) : std::nullopt;
    if (!g) return std::nullopt;
    const uint32_t span = new_var(), bad = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, span, up ? *g : *f, up ? *f : *g});
    if (count <= 0) {
        // The slice was null in translation and must be null now too: a span of 0 or more means
        // that it has elements.
        emit(b, inst::Bin{JitBinOp::Ge, bad, span, constant(b, 0)});
        emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
        // The length is 0, so the address is a mere nonzero placeholder with nothing behind it to
        // read.
        return ByteValue{constant(b, 1), 0};
    }
    const uint32_t n = static_cast<uint32_t>(count);
    const uint32_t upos = new_var(), dpos = new_var(), pos = new_var(), below = new_var(), end = new_var(),
                   past = new_var(), turned = new_var(), other = new_var();
    // A count of n means a span of n - 1. With bounds i + 1 downto i, n is 2 and the span has to
    // be 1 for each i.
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
    // Unlike in run_slice, no condition for null slices is needed, because the span test admits
    // exactly n elements, and n is at least 1 here.
    emit(b, inst::Bin{JitBinOp::Or, bad, bad, other});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
    const uint32_t p = new_var();
    emit(b, inst::Bin{JitBinOp::Add, p, a.ptr, pos});
    return ByteValue{p, n};
}

// Assigns a call or concatenation of run-time length to a whole array. array_store turns to it
// when the value could not be translated with the array's length.
bool FunctionTranslator::open_store(uint32_t b, const Lx& value, const ArrayParam& a) {
    if ((!value.get_if<lx::Call>() && !value.get_if<lx::Concat>()) || inline_) return false;
    std::optional<OpenBytes> v = open_bytes_here(b, value);
    if (!v) return false;
    // Another length than the variable's: the interpreter makes the call and reports it.
    const uint32_t other = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, other, v->len, a.len});
    emit(b, inst::FailIf{other, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    if (a.n > 0) emit(b, inst::MemMove{a.ptr, v->ptr, a.len});
    // Released after the copy, since the bytes lie in the arena until then.
    emit(b, inst::Release{v->mark});
    return true;
}

// Stores into a byte array through a slice, the whole array or a single element. Slices and whole
// arrays take the run-time path when either side is open; otherwise lengths are compared at
// translation time.
bool FunctionTranslator::array_store(uint32_t b, const op::VarAssign& s) {
    const Lx& target = s.target;
    if (const auto* x = target.get_if<lx::Slice>()) {
        const std::optional<uint32_t> slot = array_slot(*x->prefix);
        auto it = slot ? arrays_.find(*slot) : arrays_.end();
        // Only locals and writable arrays can be a target; for others the store is not handled.
        if (it == arrays_.end() || !(it->second.local || it->second.writable)) return false;
        if (it->second.open || reads_open(s.value)) {
            // A slice of run-time count: the value's length checked against it here.
            std::optional<RunBytes> place = run_slice(b, *x);
            return place && run_assign(b, s.value, place->ptr, place->len);
        }
        std::optional<ByteValue> place = bytes_in(b, [&] { return slice_place(b, *x); });
        // The fill goes straight into the slice; if it does not apply it leaves no code, and the
        // value is translated as bytes instead.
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
        // The block's length and the scratch size are kept, so that a value of the wrong length
        // can be taken back before another way is tried.
        const size_t mark = f_.blocks[b].insts.size();
        const uint32_t area = f_.area_size;
        std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, s.value); });
        if (!v || v->len != a.n) {
            // open_store may replace reason_ while it tries. If it succeeds, the earlier text is
            // put back; if it fails and there was no value at all, its own reason stands.
            const std::string reason = reason_;
            if (v) {
                // A value that came out with another length has been emitted in full, so both its
                // instructions and its scratch bytes are given back.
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
    // The value is tested before the position, so a store with both wrong fails on the value.
    emit(b, inst::Check{*v, range->first, range->second, target.ty.value, true});
    // The element's position, checked as an element read checks it.
    const uint32_t up = new_var(), down = new_var(), pos = new_var(), below = new_var(), past = new_var(),
                   bad = new_var();
    // In 7 downto 0, index 5 is position 2. Index 8 gives -1 and fails as `below`; index -1 gives
    // 8, equal to the length, and fails as `past`.
    emit(b, inst::Bin{JitBinOp::WrapSub, up, *i, a.left});
    emit(b, inst::Bin{JitBinOp::WrapSub, down, a.left, *i});
    emit(b, inst::Select{pos, a.asc, up, down});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, a.len});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
    // A byte array's position is already its byte offset, so no scaling is needed.
    emit(b, inst::Store8{a.ptr, pos, *v});
    return true;
}

}  // namespace vexa::sim::translator
