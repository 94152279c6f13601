/*
 * Translates expressions into JIT instructions appended to a basic block, giving back the number
 * of the variable that holds the result, or an empty optional when no code can be made. The
 * recursive centre is expr, which tries the possible forms in a fixed order and hands arrays,
 * records, constant tables, small programs and calls to helpers that call it back for indexes and
 * arguments. Run-time faults become FailIf or Check instructions emitted ahead of the access or
 * call they guard. Variables of the object are held in JIT variables: array_fields and
 * record_fields hand out argument words, field_var registers a variable at its first use, and
 * load_fields and store_fields emit transfers for whatever is registered when they run.
 */
#include "sim/jit/translate/function_translator.h"

namespace vexa::sim::translator {

// A null value stands for "no initial expression", and the type's default is used instead. The
// range check is emitted before the copy, so a value that fails it does not reach the slot's
// variable. A false result does not undo instructions already appended to the block.
bool FunctionTranslator::real_store(uint32_t b, uint32_t slot, TypeId t, const Lx* value) {
    std::optional<uint32_t> v = value ? real_expr(b, *value) : emit_real_default(*this, t);
    if (!v || !emit_real_range_check(*this, *v, t)) return false;
    std::optional<uint32_t> target = slot_var(slot);
    if (!target) return false;
    emit(b, inst::Copy{*target, *v});
    return true;
}

// Two answers come back: the variable and, in done, whether the matter is settled. An empty result
// with done true is a refusal, which expr passes on at once; done false means the expression is
// not a real one and the word forms should be tried.
std::optional<uint32_t> FunctionTranslator::real_value(uint32_t b, const Lx& e, bool& done) {
    done = true;
    if (is_real_class(db_, e.ty)) {
        std::optional<uint32_t> v = real_expr(b, e);
        if (!v) real_call_why(e);
        return v;
    }
    // An expression whose own type is not real can still have real operands, such as the
    // comparison x < 1.5 with its Boolean result or a conversion from real to integer. Those two
    // node kinds are therefore offered to the real operand translator as well.
    if (e.tag() == LxTag::Binary || e.tag() == LxTag::Convert) {
        // The operand translator is not passed a block, so the one to emit into is handed over
        // through this member and has to be set before the call.
        real_block_ = b;
        const RealOperand r = translate_real_operand_expr(*this, e);
        // Class 0 is a result held as an ordinary word, and 254 is a refusal. Any other class
        // falls out of this branch with done reset to false.
        if (r.cls == 0) return r.var;
        if (r.cls == 254) {
            real_call_why(e);
            return std::nullopt;
        }
    }
    done = false;
    return std::nullopt;
}

// Searches a refused real expression for the call that caused the refusal, so that the recorded
// reason names it. The search goes down through binary operations, conversions and qualified
// expressions, left operand first, and emits no code.
void FunctionTranslator::real_call_why(const Lx& e) {
    // The first reason found is kept: once reason_ is set, the remaining branches of the recursion
    // return here at once.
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
    // A user-written call without a native real form is the candidate for blame. Its arguments are
    // not searched, even if function_call_refusal finds nothing against the call itself.
    if (sub && !sub->is_predefined() && !real_native(e)) {
        const auto* own = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
        if (std::optional<std::string> why = function_call_refusal(
                ctx_, *c, own && own->purity == sema::Purity::Pure && own->return_type, object_ && !inline_))
            refuse(fmt::format("a call of {}: {}", db_.text(db_.decls[c->func].name), *why));
        return;
    }
    // For a predefined or native operation the cause can only lie deeper, so its value arguments
    // are searched in turn.
    for (const LArg& a : c->args)
        if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) real_call_why(v->value);
}

// std_ulogic's `and`, `or`, `not` ... of single elements: the vector operations on one byte.
// An operand outside the nine values gives the call to the interpreter.
std::optional<uint32_t> FunctionTranslator::logic_call(uint32_t b, const lx::Call& c) {
    // Returns empty for everything except a native logical operation on one or two elements, and
    // the caller then goes on to treat the call as an ordinary one.
    if (c.object) return std::nullopt;
    const uint32_t w = native_kind(ctx_.interp, c.func);
    // The low byte of the kind word holds the tag; it is tested before the word is unpacked.
    if ((w & 0xFF) == kNativeNone) return std::nullopt;
    const NativeKind k = NativeKind::from_word(w);
    const bool unary = k.tag == NativeKind::Not;
    if ((k.tag != NativeKind::Logic && !unary) || c.args.size() != (unary ? 1u : 2u)) return std::nullopt;
    std::array<uint32_t, 2> v{};
    for (size_t i = 0; i < c.args.size(); ++i) {
        // An argument arrives either as a plain value or as an actual with an expression. Any
        // other kind leaves x null, and the whole call is declined just below.
        const Lx* x = nullptr;
        if (const auto* a = std::get_if<lx::ValueArg>(&c.args[i].kind)) x = &a->value;
        else if (const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind); y && y->actual) x = y->actual.get();
        std::optional<uint32_t> a = x && word_type(db_, x->ty) ? expr(b, *x) : std::nullopt;
        if (!a) return std::nullopt;
        v[i] = *a;
    }
    // One three-byte area serves all such calls of this translator: byte 0 is the first operand,
    // byte 1 the second and byte 2 the result. Sharing works for nested calls like a and (b or c)
    // because both operands are fully computed into variables above before the outer call stores
    // anything, and each result is loaded out of byte 2 at once.
    if (!logic_area_ && !(logic_area_ = bytes_area(3))) return std::nullopt;
    const uint32_t p = new_var(), second = new_var(), out = new_var(), t = new_var();
    emit(b, inst::Area{p, *logic_area_});
    // Addresses in the scratch area: no overflow to check.
    emit(b, inst::Bin{JitBinOp::WrapAdd, second, p, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::WrapAdd, out, p, constant(b, 2)});
    emit(b, inst::Store8{p, constant(b, 0), v[0]});
    // The one-operand form leaves byte 1 untouched and still puts its result in byte 2, so the
    // load at the end is common to both forms.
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
    // Word arrays are tried first because their elements lie eight bytes apart, while those of a
    // byte array are adjacent. Both paths need exactly one index and a result that fits a word,
    // and both leave the range check to position.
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

// Reads an element of a constant array with one or two indexes. The array's bytes are gathered
// during translation, written to the scratch area at entry and then indexed there by the generated
// code, so the read itself needs no runtime call.
std::optional<uint32_t> FunctionTranslator::table_read(uint32_t b, const lx::Index& x, TypeId ty) {
    std::optional<DeclId> decl;
    if (const auto* n = x.prefix->get_if<lx::Name>()) decl = n->decl;
    if (const auto* g = x.prefix->get_if<lx::Global>()) decl = g->decl;
    const auto* folded = x.prefix->get_if<lx::Const>();
    const auto* o = decl ? db_.decls[*decl].get_if<sema::ObjectData>() : nullptr;
    // The value is copied into the code while translating, which is right only for something that
    // cannot change later. Hence the prefix has to be a folded value or an object of class
    // Constant.
    if ((!folded && (!o || o->cls != sema::ObjectClass::Constant)) || x.indexes.empty() || x.indexes.size() > 2 ||
        !word_type(db_, ty))
        return std::nullopt;
    // A constant's value: reading it has no effect.
    EvalResult v = folded ? EvalResult(folded->value) : eval_expr(ctx_, *x.prefix, frame_);
    if (!v || !v->is_array()) return std::nullopt;
    // The address of the array value identifies the table, so further reads of the same constant
    // share one copy in the scratch area.
    const auto key = reinterpret_cast<uintptr_t>(&v->array());
    auto it = tables_.find(key);
    if (it == tables_.end()) {
        Table t;
        t.dims = static_cast<uint32_t>(x.indexes.size());
        std::vector<uint8_t> bytes;
        // Records the bounds of dimension d. Empty arrays are turned away here, which the row loop
        // below depends on.
        auto shape = [&](const Array& a, uint32_t d) {
            if (a.length() == 0 || a.length() > kFunctionAreaBytes) return false;
            t.left[d] = a.left;
            t.asc[d] = a.dir == Dir::To;
            t.len[d] = static_cast<uint32_t>(a.length());
            return true;
        };
        // Appends one row, provided it is stored as bytes and has exactly the length noted for the
        // last dimension. With one index the "row" is the whole array; with two, unequal rows
        // would break the multiplication by row length used to find an element.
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
                // bytes is empty only at the first row, because shape refuses rows of length zero.
                // The first row thus sets the column bounds, and the next line holds every row to
                // the same left bound and direction.
                if (bytes.empty() && !shape(r.array(), 1)) return std::nullopt;
                if (!row(r.array()) || r.array().left != t.left[1] || (r.array().dir == Dir::To) != t.asc[1])
                    return std::nullopt;
            }
        }
        // One table may take at most half of the function's scratch area.
        if (bytes.size() > kFunctionAreaBytes / 2) return std::nullopt;
        std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(bytes.size()));
        if (!off) return std::nullopt;
        t.off = *off;
        fill_at_entry(t.off, bytes);
        t.keep = *v;
        it = tables_.emplace(key, t).first;
    }
    // Taken by value because translating an index below can itself read a table, as in T(U(i)),
    // and add an entry to tables_.
    const Table t = it->second;
    // The position: the row's times the row length plus the column's, each checked.
    uint32_t pos = 0;
    // Collects the faults of all dimensions. It starts at 0 because the Or instructions in the
    // loop read it before they write it.
    const uint32_t bad = new_var();
    emit(b, inst::Const{bad, 0});
    for (uint32_t d = 0; d < t.dims; ++d) {
        std::optional<uint32_t> i = expr(b, x.indexes[d]);
        if (!i) return std::nullopt;
        const uint32_t at = new_var(), below = new_var(), past = new_var();
        // The position is the distance from the left bound along the array's direction. For 7
        // downto 0, index 5 gives 7 - 5 = 2, and index 8 gives -1, which the Lt test below
        // catches.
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
            // Rows are stored one after another. With rows of length 4, row position 2 and column
            // position 1 give 2 * 4 + 1 = 9.
            emit(b, inst::Bin{JitBinOp::Mul, scaled, pos, constant(b, t.len[1])});
            emit(b, inst::Bin{JitBinOp::Add, sum, scaled, at});
            pos = sum;
        }
    }
    // A single test covers every dimension and stands ahead of the load, so the byte is fetched
    // only at a position inside the table.
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
    const uint32_t p = new_var(), out = new_var();
    emit(b, inst::Area{p, t.off});
    emit(b, inst::Load8{out, p, pos});
    return out;
}

// Reserves scratch space for the bytes and arranges for them to be written at entry. At least
// eight bytes are reserved, even for a shorter or empty vector; the bytes beyond the vector's end
// are not written.
std::optional<uint32_t> FunctionTranslator::entry_table(const std::vector<uint8_t>& bytes) {
    std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(std::max<size_t>(bytes.size(), 8)));
    if (!off) return std::nullopt;
    fill_at_entry(*off, bytes);
    return off;
}

// Writes `bytes` into the scratch area at `off` where the unit (or the inlined body) is entered.
void FunctionTranslator::fill_at_entry(uint32_t off, const std::vector<uint8_t>& bytes) {
    tables_end_ = f_.area_size;
    // An inlined body has no entry of its own, so its tables are written in the outer translator's
    // block that holds the call. Either way the writes stand outside the block that reads the
    // table and need not be repeated at each read.
    const uint32_t at = inline_ ? inline_->outer.call_block() : f_.entry;
    const uint32_t p = new_var();
    emit(at, inst::Area{p, off});
    size_t k = 0;
    // Whole groups of eight go out as 64-bit stores and the rest byte by byte: 19 bytes become
    // stores at 0 and 8, then single bytes at 16, 17 and 18. The memcpy keeps the host's byte
    // order, so Store64 lays the bytes down in their original sequence.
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

// Folds a bound, the length or the direction of a constant array to a number while translating. An
// attribute with a dimension argument is not taken, and an empty result lets expr go on to
// array_bound.
std::optional<uint32_t> FunctionTranslator::constant_bound(uint32_t b, const Lx& e) {
    const auto* at = e.get_if<lx::Attr>();
    const auto* prefix = at ? std::get_if<platform::Box<Lx>>(&at->prefix) : nullptr;
    if (!prefix || !*prefix || at->arg || !word_type(db_, e.ty) || !readable_constant(db_, **prefix)) return std::nullopt;
    switch (at->attr) {
        case AttrKind::Left: case AttrKind::Right: case AttrKind::High: case AttrKind::Low:
        case AttrKind::Length: case AttrKind::Ascending: break;
        default: return std::nullopt;
    }
    // Evaluated once, here; the generated code contains just the resulting number.
    EvalResult v = eval_expr(ctx_, e, frame_);
    if (!v || !v->is_int()) return std::nullopt;
    return constant(b, v->int_value());
}

// Handles a field of an element of a constant array of records, such as C(i).f. The records are
// flattened into a table in the scratch area, and the result is the address of the field together
// with its description; the load is left to the caller, which knows which field kinds it can read.
std::optional<std::pair<uint32_t, const FlatField*>> FunctionTranslator::constant_record_field(uint32_t b,
                                                                                              const Lx& e) {
    const auto* f = e.get_if<lx::Field>();
    const auto* x = f ? f->prefix->get_if<lx::Index>() : nullptr;
    // The element type must be known, since the flat layout is built from it.
    if (!x || x->indexes.size() != 1 || !readable_constant(db_, *x->prefix) || !f->prefix->ty.valid()) return std::nullopt;
    EvalResult v = eval_expr(ctx_, *x->prefix, frame_);
    if (!v || !v->is_array()) return std::nullopt;
    const auto key = reinterpret_cast<uintptr_t>(&v->array());
    auto it = record_tables_.find(key);
    if (it == record_tables_.end()) {
        const Array& a = v->array();
        std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, f->prefix->ty);
        if (!layout || layout->size == 0 || a.length() == 0 || !a.elems.is_vals()) return std::nullopt;
        // The limit applies to the record size times the number of elements, before any memory is
        // taken for the bytes.
        if (layout->size * a.length() > kFunctionAreaBytes / 2) return std::nullopt;
        std::vector<uint8_t> bytes(layout->size * a.length());
        // Record k starts at k times the layout size. One element that is not a record, or does
        // not fit the layout, gives up the whole table rather than leaving a gap in it.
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
    // Checked against the layout because the field number indexes its vector directly below.
    if (f->field >= t.layout->fields.size()) return std::nullopt;
    std::optional<uint32_t> i = expr(b, x->indexes[0]);
    if (!i) return std::nullopt;
    const uint32_t pos = new_var(), below = new_var(), past = new_var(), bad = new_var();
    // The same distance from the left bound as in table_read, here with bounds fixed at
    // translation time. For 1 to 10, index 4 is at position 3.
    if (t.asc) emit(b, inst::Bin{JitBinOp::WrapSub, pos, *i, constant(b, t.left)});
    else emit(b, inst::Bin{JitBinOp::WrapSub, pos, constant(b, t.left), *i});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, constant(b, t.len)});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
    const FlatField& field = t.layout->fields[f->field];
    const uint32_t scaled = new_var(), p = new_var();
    // With a stride of 24 bytes, position 2 starts at 48, and a field at offset 8 inside the
    // record is read at 56.
    emit(b, inst::Bin{JitBinOp::Mul, scaled, pos, constant(b, t.stride)});
    emit(b, inst::Area{p, t.off});
    const uint32_t element = address(b, p, scaled);
    // A field at offset 0 shares the address of its record, which saves an addition.
    const uint32_t at = field.offset ? address(b, element, constant(b, static_cast<int64_t>(field.offset))) : element;
    // The pointer refers into the layout owned by the record_tables_ entry, so it is good for as
    // long as that entry exists.
    return std::pair{at, &field};
}

// Turns an index into a zero-based position and emits the check that it lies inside the array.
// Unlike the constant tables, the bounds and the direction are variables here, known only at run
// time. The callers use the position as an offset without any further test.
uint32_t FunctionTranslator::position(uint32_t b, const ArrayParam& a, uint32_t i) {
    const uint32_t up = new_var(), down = new_var(), pos = new_var(), below = new_var(), past = new_var(),
                   bad = new_var();
    // Wrapping subtraction cannot let a bad index through. The positions 0 to len - 1 belong to
    // indexes that are themselves 64-bit numbers, so an index whose distance wraps ends up
    // negative or at least len.
    emit(b, inst::Bin{JitBinOp::WrapSub, up, i, a.left});
    emit(b, inst::Bin{JitBinOp::WrapSub, down, a.left, i});
    // Both distances are computed and the direction flag picks one, which avoids a branch. For
    // index 5 of 7 downto 0, up is -2 and down is 2, and down is selected.
    emit(b, inst::Select{pos, a.asc, up, down});
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, a.len});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::IndexError)}, {}});
    return pos;
}

// Emits a runtime call for the minimum or maximum of a whole array. The bytes flag tells the
// runtime whether elements are single bytes or 64-bit words, which the pointer and length alone do
// not show.
std::optional<uint32_t> FunctionTranslator::words_extreme(uint32_t b, const ArrayParam& a, PredefOp op, TypeId ty,
                                                          bool bytes) {
    const std::optional<std::pair<int64_t, int64_t>> range = static_range(ty);
    if (!range) return std::nullopt;
    const bool minimum = op == PredefOp::Minimum;
    // The two ends are put in order first, so nothing here depends on which of them static_range
    // gives first.
    const auto [low, high] = std::minmax(range->first, range->second);
    const uint32_t t = new_var();
    // The fourth operand is the far end of the element type: its high value for a minimum and its
    // low value for a maximum. These are VHDL's results for an array without elements; for the
    // range 0 to 255 they are 255 and 0.
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::WordsExtreme)}, t,
                     {JitOperand::var(a.ptr), JitOperand::var(a.len), JitOperand::imm(minimum ? 1 : 0),
                      JitOperand::imm(minimum ? high : low), JitOperand::imm(bytes ? 1 : 0)}});
    return t;
}

// Position first, which emits the range check, and then the scaled load. Words are eight bytes
// wide, so position 3 is read at byte offset 24.
uint32_t FunctionTranslator::word_element(uint32_t b, const ArrayParam& a, uint32_t i) {
    const uint32_t pos = position(b, a, i), off = new_var(), t = new_var();
    emit(b, inst::Bin{JitBinOp::Mul, off, pos, constant(b, 8)});
    emit(b, inst::Load64{t, address(b, a.ptr, off)});
    return t;
}

// For bytes the checked position is already the offset. The data pointer is passed apart from the
// descriptor, which supplies just the bounds, direction and length for the check.
uint32_t FunctionTranslator::element(uint32_t b, uint32_t ptr, const ArrayParam& pa, uint32_t i) {
    const uint32_t pos = position(b, pa, i), t = new_var();
    emit(b, inst::Load8{t, ptr, pos});
    return t;
}

// Works out where a chain of field selections on a record local lies, without emitting code. The
// recursion goes down to the local and adds offsets on the way back: for r.a.b, with a at 16 and b
// at 8 inside a, the offset is 24.
std::optional<FunctionTranslator::FlatPlace> FunctionTranslator::flat_place(const Lx& e) const {
    if (const auto* l = e.get_if<lx::Local>()) {
        auto it = records_.find(l->slot);
        if (it == records_.end()) return std::nullopt;
        // The bare record has a layout but no field, which is how callers tell it from a selected
        // field.
        return FlatPlace{it->second.ptr, 0, nullptr, it->second.layout.get()};
    }
    const auto* f = e.get_if<lx::Field>();
    std::optional<FlatPlace> at = f ? flat_place(*f->prefix) : std::nullopt;
    if (!at || !at->layout || f->field >= at->layout->fields.size()) return std::nullopt;
    const FlatField& field = at->layout->fields[f->field];
    at->offset += field.offset;
    at->field = &field;
    // A field that is not a record leaves no layout, so one more selection on top of it fails the
    // test above.
    at->layout = field.kind == FlatKind::Record ? field.record.get() : nullptr;
    return at;
}

// A scalar field of a record parameter, or an element of an array field at a computed index.
std::optional<uint32_t> FunctionTranslator::flat_read(uint32_t b, const Lx& e) {
    if (!word_type(db_, e.ty)) return std::nullopt;
    if (const auto* x = e.get_if<lx::Index>()) {
        std::optional<FlatPlace> at = x->indexes.size() == 1 ? flat_place(*x->prefix) : std::nullopt;
        // Indexing is understood for fields stored as bytes or as integers. The length limit keeps
        // longer arrays away from the code below.
        if (!at || !at->field || (at->field->kind != FlatKind::Bytes && at->field->kind != FlatKind::Ints) ||
            at->field->length > UINT32_MAX)
            return std::nullopt;
        const FlatField& field = *at->field;
        std::optional<uint32_t> i = expr(b, x->indexes[0]);
        if (!i) return std::nullopt;
        const int64_t left = field.left, n = static_cast<int64_t>(field.length);
        // A temporary descriptor lets position do the range check for an array whose bounds are
        // known now. Just the three members that position reads are filled in; the pointer and the
        // right bound stay unset.
        ArrayParam a;
        a.left = constant(b, left);
        a.asc = constant(b, field.ascending ? 1 : 0);
        a.len = constant(b, n);
        const uint32_t pos = position(b, a, *i), t = new_var();
        const uint32_t base = address(b, at->ptr, constant(b, static_cast<int64_t>(at->offset)));
        // The two kinds differ in element width: byte elements are addressed by the position
        // itself, integers by eight times the position.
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
    // Without an index, a plain integer field is the one kind that can be loaded as a word. Array
    // and record fields have no single value to return.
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
        // A dimension that is not an integer constant becomes 0, which matches neither 1 nor 2 and
        // so ends in a refusal. Dimension 1 uses the grid's own descriptor and dimension 2 that of
        // its columns.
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

// Copies one bound into a fresh variable, chosen by the same numbers that small programs use: 0
// left, 1 right, 2 high, 3 low, and the length otherwise. Since the direction is a run-time flag,
// high and low need a Select: for 7 downto 0 the flag is 0, so high is the left bound, 7, and low
// the right bound, 0.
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

// Gives a type just for slots that hold one word: constants, variables and loop parameters of a
// word type. Signals and composite values come back empty, and slot_var uses that to refuse them.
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

// Maps a frame slot to the JIT variable holding its word. The tests for signals, arrays and
// records come before the parameter rule because a parameter of such a kind also has a slot number
// below params_.
std::optional<uint32_t> FunctionTranslator::slot_var(uint32_t slot) {
    if (chain_ && (chain_signals_.contains(slot) || chain_reals_.contains(slot))) return std::nullopt;
    auto it = slots_.find(slot);
    if (it != slots_.end()) return it->second;
    if (arrays_.contains(slot) || word_arrays_.contains(slot) || records_.contains(slot)) return std::nullopt;
    if (slot < params_ && resumable_ && !slot_type(slot) && !real_params_.contains(slot)) return std::nullopt;
    // Normally a parameter's variable has the same number as its slot. In an inlined body those
    // numbers belong to the outer function, so the mapping set up for the call is used.
    if (slot < params_) return inline_ ? inline_->params[slot] : slot;
    if (!slot_type(slot) && !real_slot(slot)) return std::nullopt;
    // A local gets its variable the first time it is named and keeps it through slots_. No
    // instruction is emitted here, so giving the variable a value is left to the code for the
    // declaration or assignment.
    const uint32_t v = new_var();
    slots_.emplace(slot, v);
    return v;
}

// Translates a small register program. The registers exist during translation only: each entry
// holds the number of the JIT variable standing for the register, or nothing if it has not been
// set. On failure part of the program may already be in the block, and expr removes it.
std::optional<uint32_t> FunctionTranslator::prog(uint32_t b, const Prog& p) {
    std::array<std::optional<uint32_t>, 16> regs{};
    for (const ProgOp& op : p.code) {
        if (const auto* c = std::get_if<prog::Const>(&op)) {
            if (c->dst >= 16) return std::nullopt;
            regs[c->dst] = constant(b, c->v);
        } else if (const auto* s = std::get_if<prog::Slot>(&op)) {
            // The operations below work on integer words, so a slot holding a real is refused.
            if (real_slot(s->slot)) return std::nullopt;
            std::optional<uint32_t> v = slot_var(s->slot);
            if (!v || s->dst >= 16) return std::nullopt;
            // The copy fixes the value at this point, so the register does not follow a later
            // assignment to the slot.
            const uint32_t t = new_var();
            emit(b, inst::Copy{t, *v});
            regs[s->dst] = t;
        } else if (const auto* x = std::get_if<prog::Bin>(&op)) {
            // Beyond the range tests, both source registers must have been set by an earlier
            // operation.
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
                    // Nand and nor are made from and and or followed by an exclusive or with 1.
                    // Both operands go through truth first: for nand of 1 and 1, both is 1 and the
                    // result 0.
                    const uint32_t both = negate ? new_var() : t;
                    emit(b, inst::Bin{is_and ? JitBinOp::And : JitBinOp::Or, both, truth(b, a), truth(b, bv)});
                    if (negate) emit(b, inst::Bin{JitBinOp::Xor, t, both, constant(b, 1)});
                    regs[x->dst] = t;
                    // These cases have emitted their own instructions, so the shared emission
                    // after the switch has to be skipped.
                    continue;
                }
                default:
                    return std::nullopt;
            }
            emit(b, inst::Bin{o, t, a, bv});
            regs[x->dst] = t;
        } else if (const auto* el = std::get_if<prog::Elem>(&op)) {
            if (el->dst >= 16 || el->idx >= 16 || !regs[el->idx]) return std::nullopt;
            // A slot belongs to one of several tables, and the table decides the element width:
            // words for word arrays and integer grids, bytes for the rest.
            if (auto w = word_arrays_.find(el->slot); w != word_arrays_.end()) {
                regs[el->dst] = word_element(b, w->second, *regs[el->idx]);
                continue;
            }
            // An element of a one-dimensional integer grid.
            if (auto g = grids_.find(el->slot); g != grids_.end()) {
                // Elements of a real grid are not integer words, and a matrix would need two
                // indexes where this operation has one.
                if (g->second.real || g->second.matrix) return std::nullopt;
                regs[el->dst] = word_element(b, g->second, *regs[el->idx]);
                continue;
            }
            auto a = arrays_.find(el->slot);
            if (a == arrays_.end()) return std::nullopt;
            regs[el->dst] = element(b, a->second.ptr, a->second, *regs[el->idx]);
        } else if (const auto* ae = std::get_if<prog::AliasElem>(&op)) {
            auto as = alias_slots_.find(ae->alias.value);
            // An unknown alias is mapped to the same end iterator as an alias whose slot is no
            // byte array, so one test below covers both.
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
            // Numbers above 4 are refused because bound would otherwise treat them as the length.
            if (!p || bd->dst >= 16 || bd->which > 4) return std::nullopt;
            regs[bd->dst] = bound(b, *p, bd->which);
        } else {
            return std::nullopt;  // elements of aliases, rows
        }
    }
    // The result register may still be unset, in which case the empty entry itself becomes the
    // refusal.
    if (p.result >= 16) return std::nullopt;
    return regs[p.result];
}

std::optional<uint32_t> FunctionTranslator::binary(uint32_t b, const lx::Binary& x) {
    // Access values are not words, so they are dealt with first. A pointer comparison is tried
    // when pointer locals exist, and then a test against null.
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
    // Logical operators are computed on 0 and 1, so both operand types have to be two-valued. An
    // operator on nine-valued elements has no such form and is declined here.
    if (logical && (!two_valued(x.types.first) || !two_valued(x.types.second))) return std::nullopt;
    std::optional<uint32_t> l = expr(b, *x.a);
    // The right operand is translated only if the left one succeeded, and its code follows that of
    // the left, which keeps faults in source order.
    std::optional<uint32_t> r = l ? expr(b, *x.b) : std::nullopt;
    if (!r) return std::nullopt;
    const uint32_t t = new_var();
    // Minimum and maximum share one comparison. For 3 and 5, less is 1: minimum selects the left
    // value, 3, and maximum the right one, 5.
    if (w->select) {
        const uint32_t less = new_var();
        emit(b, inst::Bin{JitBinOp::Lt, less, *l, *r});
        if (x.op == PredefOp::Minimum) emit(b, inst::Select{t, less, *l, *r});
        else emit(b, inst::Select{t, less, *r, *l});
        return t;
    }
    if (logical) emit(b, inst::Bin{op, t, truth(b, *l), truth(b, *r)});
    else emit(b, inst::Bin{op, t, *l, *r});
    // A negated operator is its positive form with the 0 or 1 turned over by an exclusive or with
    // 1.
    if (!negate) return t;
    const uint32_t n = new_var();
    emit(b, inst::Bin{JitBinOp::Xor, n, t, constant(b, 1)});
    return n;
}

// A predefined sign operator, abs or not of a scalar, or a call of the unit itself (a direct
// call through the unit's slot: the arguments checked against their formals, the depth less
// one). Calls of other subprograms stay with the interpreter.
std::optional<uint32_t> FunctionTranslator::call(uint32_t b, const lx::Call& c, TypeId ty, uint32_t pos) {
    // Calls of the real shape are taken before anything else, because the tests below expect a
    // result that is a word.
    if (reals_ && !inline_ && real_call_shape(ctx_, c, frame_)) return made_real_call(b, c, ty);
    const auto* own = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    if (std::optional<std::string> why =
            function_call_refusal(ctx_, c, own && own->purity == sema::Purity::Pure && own->return_type,
                                  object_ && !inline_)) {
        refuse(fmt::format("a call of {}: {}", db_.text(db_.decls[c.func].name), *why));
        return std::nullopt;
    }
    // Placed after the refusal test, so a call refused for a known reason gets that reason
    // recorded even when its type would have ruled it out anyway.
    if (!word_type(db_, ty)) return std::nullopt;
    if (c.object) {
        // A method of another object: a direct call when the object is a shared variable's.
        call_block_ = b;
        // Cleared so that an explanation left by an earlier call is not attributed to this one.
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
        // Minimum and maximum with a single argument are the forms over a whole array, and the
        // argument has to be recognised before the word type test below would reject it. Open,
        // real and matrix descriptors are excluded from the byte form.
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
            // A value is represented by its position number, so 'pos needs no instruction and
            // returns the operand's own variable.
            case PredefOp::Pos: return a;
            // Neg and Abs use the two-operand instruction form, with the one operand given twice.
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
    // Past this test the call is the unit calling itself while it is being compiled, outside any
    // inlined body. Every other function goes through translate_call.
    if (inline_ || !code_.subprogram || c.func != *code_.subprogram || !units_.units_compiling.contains(unit_)) {
        // Another function: a direct call when it compiles too.
        call_block_ = b;
        call_why_ = {};
        std::optional<uint32_t> v = translate_call(*this, c, ty);
        if (!v) refuse(called_why(c.func));
        return v;
    }
    // One word more than the parameters is needed for the recursion depth, and a call carries at
    // most 64 words.
    if (c.args.size() != params_ || params_ + 1 > 64) return std::nullopt;
    std::vector<uint32_t> args;
    // The words of byte-array arguments after the depth, four each in parameter order.
    std::vector<uint32_t> array_words;
    for (uint32_t i = 0; i < params_; ++i) {
        const Lx* x = nullptr;
        if (const auto* v = std::get_if<lx::ValueArg>(&c.args[i].kind)) x = &v->value;
        else if (const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind); y && y->actual) x = y->actual.get();
        if (!x) return std::nullopt;
        // A byte array takes five words. The pointer goes in the parameter's own place, and the
        // other four are saved for the end.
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
        // The callee relies on its parameters being in range, so the check is made here against
        // the formal's type, before the value is passed.
        emit(b, inst::Check{*v, range->first, range->second, formal->value, true});
        args.push_back(*v);
    }
    const UnitSlot slot = unit_jit_state(units_, unit_);
    // Tested again now that the extra array words are counted; sixteen array parameters alone
    // would need 80 words.
    if (!slot.has_slot || params_ + 1 + array_words.size() > 64) return std::nullopt;
    // Arguments are emitted only after all of them have been computed, so a call nested in one of
    // them cannot mix its own argument words with these. For a scalar and a byte array the words
    // are: 0 the scalar, 1 the pointer, 2 the depth, 3 to 6 the left bound, right bound, direction
    // and length.
    for (uint32_t i = 0; i < params_; ++i) emit(b, inst::DArg{static_cast<uint8_t>(i), args[i]});
    const uint32_t less = new_var();
    // The callee receives one less than this activation's own depth, so the number falls with each
    // level of recursion.
    emit(b, inst::Bin{JitBinOp::WrapSub, less, depth_, constant(b, 1)});
    emit(b, inst::DArg{static_cast<uint8_t>(params_), less});
    for (size_t k = 0; k < array_words.size(); ++k)
        emit(b, inst::DArg{static_cast<uint8_t>(params_ + 1 + k), array_words[k]});
    const uint32_t out = new_var();
    // File numbers are shifted up by one, which leaves 0 to mean that there is no file.
    const uint32_t file = code_.file ? code_.file->value + 1 : 0;
    // Its own site: inside a process's activation the interpreter makes a call this code cannot
    // finish; from the interpreter's call the outermost call is given up.
    const uint32_t site = recursive_call_site(ctx_, c, frame_, slot.slot);
    emit(b, inst::DCall{site, static_cast<int64_t>(reinterpret_cast<uintptr_t>(slot.slot)), out,
                        static_cast<uint8_t>(params_ + 1 + array_words.size()), 1, file, pos, std::nullopt});
    return out;
}

// Produces the words that describe a byte array passed to parameter i of the unit itself, either a
// whole array or a slice with explicit bounds. The work has three steps: locate the bytes, fit
// them to the formal type, and derive the right bound.
std::optional<ByteArgWords> FunctionTranslator::self_array_words(uint32_t b, uint32_t i, const Lx& x) {
    const auto* sl = x.get_if<lx::Slice>();
    const ArrayParam* of = array_param(sl ? *sl->prefix : x);
    const auto* r = sl && sl->range ? std::get_if<lx::Explicit>(&sl->range->kind) : nullptr;
    if (!of || (sl && !r)) return std::nullopt;
    const auto& formal = db_.decls[db_.decls[*code_.subprogram].as<sema::SubprogramData>().params[i]];
    const ParamCheck check = argument_check(ctx_, formal.as<sema::ObjectData>().type, frame_);
    // Two kinds of formal are accepted: one with fixed bounds, where the length must match, and
    // one that takes the argument as it is. Other checks are left untranslated.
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
        // The span is the distance between the bounds along the slice's direction. For 5 downto 2
        // it is 5 - 2 = 3, so count is 4; a negative span marks a null slice.
        emit(b, inst::Bin{JitBinOp::WrapSub, span, up ? *g : *f, up ? *f : *g});
        emit(b, inst::Bin{JitBinOp::Lt, null, span, constant(b, 0)});
        emit(b, inst::Bin{JitBinOp::WrapAdd, count, span, constant(b, 1)});
        emit(b, inst::Bin{JitBinOp::WrapSub, upos, *f, of->left});
        emit(b, inst::Bin{JitBinOp::WrapSub, dpos, of->left, *f});
        // The position of the slice's first element in its prefix. In 7 downto 0 the slice 5
        // downto 2 starts at position 2 and ends at 2 + 4 = 6, which is not past the length 8.
        emit(b, inst::Select{pos, of->asc, upos, dpos});
        emit(b, inst::Bin{JitBinOp::Lt, below, pos, constant(b, 0)});
        emit(b, inst::Bin{JitBinOp::WrapAdd, end, pos, count});
        emit(b, inst::Bin{JitBinOp::Gt, past, end, of->len});
        // A slice must run the same way as its prefix; the flags are compared even when the slice
        // is null.
        emit(b, inst::Bin{JitBinOp::Ne, turned, of->asc, constant(b, up ? 1 : 0)});
        emit(b, inst::Bin{JitBinOp::Or, outside, below, past});
        // A null slice selects no elements, so its bounds may lie outside the prefix and the
        // position fault is cleared. The direction fault is added afterwards and still counts.
        emit(b, inst::Select{outside, null, constant(b, 0), outside});
        emit(b, inst::Bin{JitBinOp::Or, bad, outside, turned});
        // Outside the prefix or against its direction: the interpreter makes the call and reports it.
        emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
        emit(b, inst::Bin{JitBinOp::WrapAdd, at, of->ptr, pos});
        w.ptr = new_var();
        w.len = new_var();
        // A null slice gets the fixed address 1 and length 0 in place of an address computed from
        // bounds that may lie outside the prefix.
        emit(b, inst::Select{w.ptr, null, constant(b, 1), at});
        emit(b, inst::Select{w.len, null, constant(b, 0), count});
        w.left = *f;
        w.asc = constant(b, up ? 1 : 0);
    }
    // With fixed bounds the length has to agree, and the callee then sees the formal's own
    // numbering. An actual of 15 downto 8 passed to a formal 7 downto 0 has 8 elements and arrives
    // with left bound 7.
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
    // The right bound lies len - 1 steps from the left: left 5, length 4 and descending gives 2.
    // For an empty ascending array with left bound 1 the result is 0, which is again a null range.
    emit(b, inst::Bin{JitBinOp::WrapSub, less, w.len, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::WrapAdd, upr, w.left, less});
    emit(b, inst::Bin{JitBinOp::WrapSub, downr, w.left, less});
    emit(b, inst::Select{w.right, w.asc, upr, downr});
    return w;
}

// Collects the extra argument words for calling another method on the same object, or sets
// own_why_ and returns empty. The words go in a fixed order: five per byte array, one per record
// field, then the object's address.
std::optional<std::vector<uint32_t>> FunctionTranslator::own_object(const FunctionUnitState& callee, bool last) {
    if (!object_ || inline_ || !callee.object) {
        own_why_ = "a method without its object";
        return std::nullopt;
    }
    // Assigned fields live in variables until store_fields writes them back. A callee reading the
    // object's memory in between would see the old value, so naming such a field rules out the
    // direct call.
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
        // Fields are matched by their offset in the object. The callee can be given just those
        // arrays for which this method holds a descriptor itself.
        const auto it = std::find_if(array_fields_.begin(), array_fields_.end(),
                                     [&](const ArrayField& mine) { return mine.offset == f.offset; });
        if (it == array_fields_.end() || it->length != f.length) {
            own_why_ = "it reads a byte-array variable this method does not";
            return std::nullopt;
        }
        // array_fields numbers the slots from kFieldSlots in the order of array_fields_, so the
        // index in that vector leads back to the descriptor.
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
        // record_fields fills record_fields_ and record_arg_words_ in step, so one index serves
        // for both.
        words.push_back(record_arg_words_[static_cast<size_t>(it - record_fields_.begin())]);
    }
    words.push_back(*object_);
    // Reached once every test has passed: what the callee touches or commits now counts as done by
    // this method too, so that its own callers judge it correctly.
    touched_.insert(callee.object_fields.begin(), callee.object_fields.end());
    if (callee.commits) commits_ = true;
    if (callee.commits && !callee.undo_commits) hard_commits_ = true;
    return words;
}

// Tells whether the current operation is a procedure call after which nothing can still fail: it
// is the last thing the procedure does, clean_before holds for it, and all its parameters are of
// mode in, so no value comes back to be checked.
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

// Follows the control flow after operation k and answers whether the procedure simply ends there.
// An end or a return without a value says yes, forward jumps are followed, and any other operation
// says no.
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

// Finds the value of an index that is the same in every activation: a literal, a static
// expression, or a bound of one of the object's array variables.
std::optional<int64_t> FunctionTranslator::static_index(const Lx& e) {
    if (const auto* c = e.get_if<lx::Const>()) return c->value.is_int() ? std::optional(c->value.int_value()) : std::nullopt;
    std::optional<Value> v = static_scalar_value(ctx_, e, frame_);
    if (v && v->is_int()) return v->int_value();
    // A bound of an array variable of the object: fixed when it was made.
    if (std::optional<DeclId> d = object_array_bound(e)) {
        const Array& a = frame_.decl_scope->values.find(*d)->array();
        // For 7 downto 0 the low bound is the right one, 0, and the high bound the left one, 7; an
        // ascending array has them the other way round.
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

// Recognises 'left, 'right, 'low and 'high on a plain array variable of the object and returns its
// declaration. Attributes with a dimension argument and arrays of length zero are not accepted, so
// static_index can read the bounds directly.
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

// Decides whether an array variable is used purely through elements at fixed indexes and through
// its bounds. Only then may single elements be held in variables: a read at a computed index, or
// of the whole array, would go to memory and miss an element changed in a variable.
bool FunctionTranslator::element_only(DeclId d) {
    if (auto it = element_only_.find(d.value); it != element_only_.end()) return it->second;
    size_t names = 0, elements = 0;
    for (const CodeOp& op : code_.ops)
        for (uint32_t k = 0;; ++k) {
            const Lx* e = operation_expr(op, k);
            if (!e) break;
            // Each appearance of the name is counted, and so is each permitted form around a name;
            // the two totals agree when no other use exists. A(0) + A(1) gives 2 and 2, while A(0)
            // + A(i) gives 2 and 1 and is rejected.
            if (const auto* n = e->get_if<lx::Name>(); n && n->decl == d) ++names;
            if (object_array_bound(*e) == d) ++elements;
            const auto* x = e->get_if<lx::Index>();
            const auto* n = x && x->indexes.size() == 1 ? x->prefix->get_if<lx::Name>() : nullptr;
            if (n && n->decl == d && n->row == lx::kNoRow && static_index(x->indexes[0])) ++elements;
        }
    const bool only = names > 0 && names == elements;
    // Remembered by declaration, since the scan goes through every expression of the unit.
    element_only_.emplace(d.value, only);
    return only;
}

// Holds one element of an object's array, at a fixed index, in a JIT variable. The first request
// registers it and later ones find it in element_vars_; nothing is emitted, as the load and the
// store come from load_fields and store_fields.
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
    // Arrays of a byte type are excluded here; array_fields gives those a descriptor of their own.
    if (!o || o->cls != sema::ObjectClass::Variable || !v || !v->is_array() || is_byte_value_type(db_, o->type) ||
        !element_only(n->decl))
        return std::nullopt;
    // The path's address is built into the generated code as a number, so the entry must stay
    // where it is and exist for as long as that code can run.
    PathEntry& path = units_.object_paths.emplace_back();
    path.steps = {{PathStep::Kind::Index, 0}};
    path.type = e.ty;
    ElementVar f;
    f.var = new_var();
    // Kept relative to the start of the object's values and added to the object's address at run
    // time, so the code is not tied to the object seen while translating.
    f.offset = reinterpret_cast<const char*>(v) - reinterpret_cast<const char*>(object.values.value_base());
    f.index = *index;
    f.path = &path;
    element_vars_.emplace(std::pair{n->decl.value, *index}, f);
    return f.var;
}

// Finds or registers the variable that stands for an integer held by the object: an array element,
// a record field, the target of an access variable, or a plain variable. An empty result means
// that expr has to look for another form.
std::optional<uint32_t> FunctionTranslator::field_var(const Lx& e) {
    if (e.tag() == LxTag::Index) return element_var(e);
    const auto* fl = e.get_if<lx::Field>();
    const auto* dr = e.get_if<lx::Deref>();
    if ((fl || dr) && object_ && !inline_ && word_type(db_, e.ty)) {
        const auto* r = (fl ? fl->prefix : dr->operand)->get_if<lx::Name>();
        if (!r || r->row != lx::kNoRow) return std::nullopt;
        // The target of an access variable has no field number, so kDesignated takes that place in
        // the key.
        const std::pair key{r->decl.value, fl ? fl->field : kDesignated};
        if (auto it = record_vars_.find(key); it != record_vars_.end()) return it->second.var;
        // Fields have to be known from record_fields, which gave each an argument word. One that
        // was not collected, or found no room among the words, is refused here.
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
    // Measured to the integer word inside the value rather than to the value itself, because the
    // generated code loads and stores the 64 bits directly.
    f.offset = reinterpret_cast<const char*>(v->int_word()) - reinterpret_cast<const char*>(object.values.value_base());
    fields_.emplace(n->decl.value, f);
    return f.var;
}

// Walks an expression and notes each integer record field and each integer target of an access
// variable of the object. The argument word is entered as 0 here and filled in by record_fields
// once the whole set is known.
void FunctionTranslator::collect_record_fields(const Lx& e, int depth) {
    // Bounds the recursion; anything nested deeper than this is not collected, and field_var then
    // refuses it.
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
            // The target's type is not enough, so the object is read now to see that it holds an
            // integer. An access variable that is null at this moment is passed over.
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

// Gives each collected field one argument word that carries its address. The parameter is the next
// free word and the result the next one after those taken, so this can be chained with
// array_fields.
uint32_t FunctionTranslator::record_fields(uint32_t words) {
    const DeclScope& object = *frame_.decl_scope;
    for (const CodeOp& op : code_.ops) {
        for (uint32_t k = 0;; ++k) {
            const Lx* e = operation_expr(op, k);
            if (!e) break;
            collect_record_fields(*e);
        }
        // The target of an assignment is collected separately from the expressions that
        // operation_expr yields.
        if (const auto* a = op.get_if<op::VarAssign>()) collect_record_fields(a->target);
    }
    for (auto it = record_words_.begin(); it != record_words_.end();) {
        // One word is kept spare below the limit of 64: a field is accepted with 62 words taken
        // and dropped with 63. Dropping removes its key, which is how field_var learns that the
        // field is unavailable.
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

// Gives each byte-array variable of the object that the code names five argument words, and
// returns the next free word. The first pass finds the arrays and whether they are assigned; the
// second hands out the words.
uint32_t FunctionTranslator::array_fields(uint32_t words) {
    const DeclScope& object = *frame_.decl_scope;
    std::map<uint32_t, bool> written;  // byte-array fields named, and whether any is assigned
    // Strips indexes and slices from an assignment target to reach the variable underneath, so
    // that A(3 downto 0)(1) leads to A.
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
            // try_emplace leaves an existing entry alone, so reading an array after an assignment
            // to it does not clear its written mark.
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
        // Five words or none: with 59 taken the array still fits exactly, and with 60 it is left
        // out, so no descriptor exists for it.
        if (words + 5 > 64) continue;
        const Value& v = *object.values.find(DeclId(decl));
        ArrayParam a;
        // The order is pointer, left, right, direction, length. own_object passes its words in the
        // same order, and the two have to be changed together.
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
        // These numbers start at kFieldSlots, so an object's array can share arrays_ with
        // parameters and locals. The offset from that start is the array's index in array_fields_,
        // which own_object uses.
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

// Emits the loads of every object variable registered so far. It reads the maps as they stand, so
// a variable first used in code translated afterwards would get no load from this call.
void FunctionTranslator::load_fields(uint32_t b) {
    for (const auto& [decl, f] : fields_) {
        const uint32_t at = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, at, *object_, constant(b, f.offset)});
        emit(b, inst::Load64{f.var, at});
    }
    // For record fields the offset member holds not a distance but the number of the argument word
    // with the field's address, so it can serve directly as the address variable.
    for (const auto& [key, f] : record_vars_) emit(b, inst::Load64{f.var, static_cast<uint32_t>(f.offset)});
    for (const auto& [key, f] : element_vars_) {
        // Elements of general arrays are fetched by the runtime, which gets the path, the address
        // of the array value and the fixed index.
        std::array<JitOperand, 6> args{};
        args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(f.path)));
        args[1] = JitOperand::var(address(b, *object_, constant(b, f.offset)));
        args[2] = JitOperand::imm(f.index);
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ObjectPathInt)}, f.var, args});
    }
}

// Writes changed variables back to the object. The order counts: first the element stores, which
// can still give up, then the undo record, and last the plain memory writes, which contain no test
// that could stop them halfway.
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
        // Reached only after the element stores, the last point at which this sequence may give
        // up.
        std::array<JitOperand, 6> args{};
        args[0] = JitOperand::var(*undo_mark_);
        emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::UndoKeep)}, new_var(), args});
    }
    for (const auto& [decl, f] : fields_) {
        // Variables that were merely read are left out, so the object's memory is not rewritten
        // with values it already has.
        if (!f.written) continue;
        const uint32_t at = new_var();
        emit(b, inst::Bin{JitBinOp::WrapAdd, at, *object_, constant(b, f.offset)});
        emit(b, inst::Store64{at, f.var});
    }
    for (const WrittenArray& w : written_arrays_) {
        const ArrayParam& a = arrays_.at(w.slot);
        // Here the pointer is the scratch copy that the code has been changing, and the bytes go
        // back to the object's own storage. An array without elements needs no move.
        if (a.n > 0) emit(b, inst::MemMove{w.object_bytes, a.ptr, a.len});
    }
    for (const auto& [key, f] : record_vars_)
        if (f.written) emit(b, inst::Store64{static_cast<uint32_t>(f.offset), f.var});
}

// Translates any expression that yields one word. The order of the tests matters: values known
// beforehand come first, then forms tied to signals, pointers and the object, and the general node
// kinds last. Some helpers may fail and let the next form try, while others are final, as their
// direct return shows.
std::optional<uint32_t> FunctionTranslator::expr(uint32_t b, const Lx& e) {
    // Found by the address of the node, not by its content, so an equal expression elsewhere is
    // still translated on its own.
    if (!precomputed_.empty())
        if (auto it = precomputed_.find(&e); it != precomputed_.end()) return it->second;
    // Reals come before the constants because the tests that follow take integers only.
    if (reals_) {
        bool done = false;
        std::optional<uint32_t> v = real_value(b, e, done);
        if (done) return v;
    }
    if (const auto* c = e.get_if<lx::Const>()) {
        if (!c->value.is_int()) return std::nullopt;
        return constant(b, c->value.int_value());
    }
    // Anything with a fixed integer value becomes a constant here, whatever its node kind, and the
    // forms below need not handle it.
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
                // A path through a pointer is read by the runtime, and is taken only in quiet mode
                // or when clean_before holds for the operation. Otherwise the expression is
                // refused outright, not passed on to the other forms.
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
        // The copy preserves the value as it is now. Without it, a result still waiting to be used
        // would change along with the next assignment to the same variable.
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
        // Marks the block's length so that a failed attempt can be cut away. Variable numbers
        // taken by the attempt are not given back; they just stay unused.
        const size_t mark = f_.blocks[b].insts.size();
        if (std::optional<uint32_t> v = prog(b, p->prog)) return v;
        // A program over a signal parameter's slot or a LINE's: the expression it replaced
        // reads it.
        if (((!resumable_ && !chain_) || inline_ || !p->replaced) && (lines_.empty() || !p->replaced))
            return std::nullopt;
        // The half-made program must go before the original expression is translated, or its
        // checks would still run and could report a fault of their own.
        f_.blocks[b].insts.resize(mark);
        return expr(b, *p->replaced);
    }
    if (const auto* x = e.get_if<lx::Index>()) {
        if (x->prefix->tag() == LxTag::Field && resumable_ && !inline_ && word_type(db_, e.ty) &&
            frame_record_field(e))
            return frame_read(b, e);
        // The kind of prefix selects the reader: parameters and byte or word arrays first, then
        // grids, call results, record fields, and at last constants.
        if (array_param(*x->prefix) || word_array(*x->prefix)) return element_read(b, *x, e.ty);
        if (grid(*x->prefix)) return grid_read(b, *x, e.ty);
        if ((x->prefix->get_if<lx::Call>() || x->prefix->tag() == LxTag::Field) && word_type(db_, e.ty)) {
            const size_t mark = f_.blocks[b].insts.size();
            if (std::optional<uint32_t> v = word_call_element(b, *x)) return v;
            // Returns the block to its earlier state before the record and table forms are tried
            // on the same node.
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
        // A comparison that cannot be made on words may still have operands that are byte arrays,
        // so that form gets a turn on the cleaned block.
        return bytes_scalar(b, e);
    }
    if (const auto* x = e.get_if<lx::ShortCircuit>()) {
        // Both operands are computed; they have no effects (a call on the right may report or fail
        // where the left decides, and is left to the interpreter).
        if (x->op != PredefOp::And && x->op != PredefOp::Or && x->op != PredefOp::Nand && x->op != PredefOp::Nor)
            return std::nullopt;
        // Checked before anything is emitted: computing both sides is acceptable only if the right
        // one calls nothing.
        if (calls_subprogram(db_, *x->b)) return std::nullopt;
        std::optional<uint32_t> l = expr(b, *x->a);
        std::optional<uint32_t> r = l ? expr(b, *x->b) : std::nullopt;
        if (!r) return std::nullopt;
        const bool is_and = x->op == PredefOp::And || x->op == PredefOp::Nand;
        const uint32_t t = new_var();
        emit(b, inst::Bin{is_and ? JitBinOp::And : JitBinOp::Or, t, truth(b, *l), truth(b, *r)});
        if (x->op == PredefOp::And || x->op == PredefOp::Or) return t;
        // Nand and nor turn over the result of and and or. For 1 nand 0, t is 0 and the result 1.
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
        // Integers of any type share one representation, so between them a range check is all a
        // conversion needs. Conversions outside both permitted cases are refused.
        if (!same && (!integer(e.ty) || !integer(cv->operand->ty))) return std::nullopt;
        std::optional<std::pair<int64_t, int64_t>> range = static_range(e.ty);
        std::optional<uint32_t> v = range ? expr(b, *cv->operand) : std::nullopt;
        if (!v) return std::nullopt;
        // The operand's variable is returned unchanged after the check. Converting -1 to a type
        // with range 0 to 10 fails here; 7 passes and stays the same word.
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
            // 'val can be given a number outside the type, so it needs a range to check against
            // and is refused without one. 'pos leaves the range empty, and so no check is emitted.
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
        // Tried before the run-time descriptor because a constant's bound costs no instruction
        // beyond the number itself.
        if (std::optional<uint32_t> v = constant_bound(b, e)) return v;
        return array_bound(b, *at, e.ty);
    }
    if (const auto* c = e.get_if<lx::Call>()) {
        const size_t mark = f_.blocks[b].insts.size();
        // A refused call records its reason. It is saved so that, if the byte form below succeeds
        // after all, the unit is not left with a complaint about an expression that was
        // translated.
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
            // The address alone is not a value: a field of any other kind falls through, and the
            // instructions that computed its address are cut away below.
            if (at->second->kind == FlatKind::Int) {
                const uint32_t t = new_var();
                emit(b, inst::Load64{t, at->first});
                return t;
            }
        }
        f_.blocks[b].insts.resize(mark);
    }
    if (e.tag() == LxTag::Field && !records_.empty()) return flat_read(b, e);
    // No form matched. The expression is looked at once more for a refusal to do with the object's
    // variables before the empty result goes back.
    object_variable_refusal(e);
    return std::nullopt;
}

}  // namespace vexa::sim::translator
