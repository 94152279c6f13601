/*
 * Lowers reads, stores, comparisons and calls that reach through composite places, access values
 * and text LINEs into JIT instructions, largely calls of runtime operations. A place becomes a
 * path of field, index and dereference steps kept in a table beside the code, while its index
 * values travel as operands. find_ptr_locals and find_line_locals have to run before the
 * translators that consult ptr_locals_ and lines_, as they hand out the JIT variables that stand
 * for those locals. An empty or false result means the construct was refused. Reads through access
 * values can give the call up to the interpreter, so they need quiet_ or clean_before(op_), and
 * stores into the heap need undo_mark_.
 */
#include "sim/jit/translate/function_translator.h"

namespace vexa::sim::translator {

// Reads a word-sized place by letting bound_place_read walk it, with four callbacks that make
// variables, emit, build constants and translate index expressions, all into block b. A refusal
// halfway leaves no instructions behind, so the caller can still translate `e` in another way.
std::optional<uint32_t> FunctionTranslator::bound_read(uint32_t b, const Lx& e) {
    if (!word_type(db_, e.ty)) return std::nullopt;
    // Taken before the callbacks can run, because they append to this same block; cutting back to
    // it drops the index code of a walk that was refused later on.
    const size_t mark = f_.blocks[b].insts.size();
    BoundReadHost h{[&] { return new_var(); }, [&](JitInst i) { emit(b, std::move(i)); },
                    [&](int64_t v) { return constant(b, v); }, [&](const Lx& x) { return expr(b, x); }};
    std::optional<uint32_t> v = bound_place_read(*bound_, e, h);
    if (!v) f_.blocks[b].insts.resize(mark);
    return v;
}

// Stores into a bound place in one of three forms: a word, a byte array, or a whole record or
// array. The whole-composite form takes its value either from a frame local or from a constant
// record whose image is built here. A false result leaves the block's instructions and area size
// as they were on entry.
bool FunctionTranslator::bound_store(uint32_t b, const op::VarAssign& a) {
    const Lx& target = a.target;
    if (!target.ty.valid()) return false;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    // Byte values and record images may have reserved area space besides emitting code, so both
    // are put back. It returns false so that a refusal can be written as `return undo()`.
    auto undo = [&] {
        f_.blocks[b].insts.resize(mark);
        f_.area_size = area;
        return false;
    };
    BoundReadHost h{[&] { return new_var(); }, [&](JitInst i) { emit(b, std::move(i)); },
                    [&](int64_t v) { return constant(b, v); }, [&](const Lx& x) { return expr(b, x); }};
    auto rt = [](OpKind k) { return RtOp{static_cast<uint8_t>(k)}; };
    // Works on its own copy of the operands and writes the path's indexes from `from` on. With six
    // operands and from = 3 there is room for three indexes, which is the limit handed to
    // bound_place_path at those calls.
    auto with_indexes = [](std::array<JitOperand, 6> args, const BoundPath& p, size_t from) {
        for (size_t i = 0; i < p.indexes.size(); ++i) args[from + i] = JitOperand::var(p.indexes[i]);
        return args;
    };
    if (word_type(db_, target.ty)) {
        std::optional<std::pair<int64_t, int64_t>> range = static_range(target.ty);
        // Without a static range there is nothing to check the value against in the emitted code,
        // so such a subtype is refused before anything is emitted.
        std::optional<uint32_t> v = range ? expr(b, a.value) : std::nullopt;
        if (!v) return undo();
        // The value and its range check come before the place is walked, so a value outside the
        // subtype is reported ahead of an error in one of the target's indexes.
        emit(b, inst::Check{*v, range->first, range->second, target.ty.value, true});
        std::optional<BoundPath> p = bound_place_path(*bound_, target, h, 3);
        if (!p) return undo();
        emit(b, inst::Rt{rt(OpKind::PathSetInt), std::nullopt,
                         with_indexes({JitOperand::imm(p->entry), JitOperand::imm(0), JitOperand::var(*v)}, *p, 3)});
        return true;
    }
    if (is_byte_value_type(db_, target.ty)) {
        std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, a.value); });
        // The byte store uses five operands of its own, which leaves the sixth for a single index,
        // hence the limit of 1; a place without an index passes 0 there. This store also passes
        // its entry as 2 * entry + 1, so entry 3 goes out as 7, while the other stores here pass
        // the entry number unchanged.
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
    // The value is handed over whole, with no conversion of its parts, so both sides must share a
    // base type. Nothing has been emitted at this point, which is why a plain false is enough.
    if (!a.value.ty.valid() || sema::base_type(db_, a.value.ty) != sema::base_type(db_, target.ty)) return false;
    // A composite local, whose value the frame holds (a parameter's may be a reference, which
    // the runtime would leave at after the stores before it).
    if (const auto* l = a.value.get_if<lx::Local>(); l && l->slot >= params_ && frame_object(a.value)) {
        std::optional<BoundPath> p = bound_place_path(*bound_, target, h, 3);
        if (!p) return undo();
        // The source is named by its slot number, as an immediate, and not by a JIT variable: the
        // value is taken from the frame when the store runs. The target's type goes along as the
        // third operand.
        emit(b, inst::Rt{rt(OpKind::PathSetVal), std::nullopt,
                         with_indexes({JitOperand::imm(p->entry), JitOperand::imm(l->slot),
                                       JitOperand::imm(target.ty.value)},
                                      *p, 3)});
        return true;
    }
    // A package constant record, its image built here.
    const auto* g = a.value.get_if<lx::Global>();
    const auto* o = g ? db_.decls[g->decl].get_if<sema::ObjectData>() : nullptr;
    // Only a record constant gets past here. An array, a package variable or a value that is no
    // global at all is refused, because the image below is computed once, during translation, and
    // has to hold for later executions too.
    if (kind != sema::TypeKind::Record || !o || o->cls != sema::ObjectClass::Constant) return false;
    std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, target.ty);
    // The constant is evaluated only for layouts of up to 512 bytes. As the image is written by
    // one emitted store per 8 bytes, this keeps the code for an assignment to at most 64 stores.
    EvalResult value = layout && layout->size <= 512 ? global_value(ctx_, g->decl, frame_) : EvalResult(Value{});
    std::vector<uint8_t> image(layout ? layout->size : 0);
    if (!layout || !value || !write_flat_record(*layout, *value, image.data(), image.size())) return false;
    std::optional<uint32_t> off = bytes_area(std::max<uint32_t>(static_cast<uint32_t>(image.size()), 8));
    // The place is walked after the area is reserved but before the image stores are emitted, so a
    // place that is refused costs no more than one undo.
    std::optional<BoundPath> p = off ? bound_place_path(*bound_, target, h, 3) : std::nullopt;
    if (!p) return undo();
    const uint32_t at = new_var();
    emit(b, inst::Area{at, *off});
    for (size_t k = 0; k < image.size(); k += 8) {
        int64_t w = 0;
        // w starts at zero and the copied length is capped at what is left, so a short tail is
        // filled up with zero bytes and the copy does not read past the image.
        std::memcpy(&w, image.data() + k, std::min<size_t>(8, image.size() - k));
        uint32_t ptr = at;
        // The first word goes to the area's own address; later ones need an added offset, so a
        // 24-byte image uses `at`, at + 8 and at + 16.
        if (k) {
            ptr = new_var();
            emit(b, inst::Bin{JitBinOp::WrapAdd, ptr, at, constant(b, static_cast<int64_t>(k))});
        }
        emit(b, inst::Store64{ptr, constant(b, w)});
    }
    // The entry gets the very layout the image was written with, so that the bytes and their
    // description agree. It is set after the last refusal, which keeps an undone attempt from
    // changing the entry.
    bound_->paths->paths[p->entry].layout = layout;
    emit(b, inst::Rt{rt(OpKind::PathSetRec), std::nullopt,
                     with_indexes({JitOperand::imm(p->entry), JitOperand::imm(0), JitOperand::var(at)}, *p, 3)});
    return true;
}

// Reads a word out of a composite local when at least one index on the way is computed at run
// time. Places with constant indexes throughout are refused here and left to the ordinary frame
// read.
std::optional<uint32_t> FunctionTranslator::frame_path_read(uint32_t b, const Lx& e) {
    if (!word_type(db_, e.ty)) return std::nullopt;
    // An index known only at run time, into a composite the frame holds (others read the frame).
    const Lx* n = &e;
    bool computed = false;
    // Strips fields and indexes until something else turns up. A dereference stops the walk as
    // well, and then the test for a local below refuses the place.
    while (n->tag() == LxTag::Field || n->tag() == LxTag::Index) {
        if (const auto* x = n->get_if<lx::Index>()) {
            // One computed index at any level or dimension is enough: a(2).b(i) counts, a(2).b(3)
            // does not.
            for (const Lx& i : x->indexes) computed |= !i.get_if<lx::Const>();
            n = &*x->prefix;
        } else {
            n = &*n->get_if<lx::Field>()->prefix;
        }
    }
    const auto* l = n->get_if<lx::Local>();
    if (!computed || !l || !frame_object(*n) || word_arrays_.contains(l->slot) || records_.contains(l->slot))
        return std::nullopt;
    // For a parameter the type recorded for its slot is preferred to the type of the expression; a
    // local, or a parameter without a recorded type, uses the expression's own.
    std::optional<TypeId> type = l->slot < params_ ? slot_type(l->slot) : std::optional<TypeId>(n->ty);
    if (!type) type = n->ty;
    // The table is made on first use and shared with frame_record_arg, so entry numbers from both
    // count positions in the same list.
    if (!frame_paths_) frame_paths_ = std::make_shared<ProcessUnit>();
    const size_t mark = f_.blocks[b].insts.size();
    BoundReadHost h{[&] { return new_var(); }, [&](JitInst i) { emit(b, std::move(i)); },
                    [&](int64_t v) { return constant(b, v); }, [&](const Lx& x) { return expr(b, x); }};
    std::optional<uint32_t> v = frame_place_read(*frame_paths_, e, *type, h);
    if (!v) f_.blocks[b].insts.resize(mark);
    return v;
}

// Passes a record held by the frame, or a record field inside one, as a flat image: it reserves an
// area, has the runtime fill it along a path, and returns the area's address with the layout.
// Index steps are not followed, so r.a is taken and r(i).a is refused.
std::optional<RecordArg> FunctionTranslator::frame_record_arg(uint32_t b, const Lx& e, TypeId t) {
    if (!frame_paths_on_ || !framed_ || procedure_ || inline_ || chain_ || !e.ty.valid() ||
        sema::base_kind(db_, e.ty) != sema::TypeKind::Record)
        return std::nullopt;
    // Collected from the outermost selection inward and therefore backwards: r.a.b gives b, then
    // a. The steps are appended in reverse below, so that the path runs from the root, a and then
    // b.
    std::vector<uint32_t> fields;
    const Lx* n = &e;
    while (const auto* f = n->get_if<lx::Field>()) {
        fields.push_back(f->field);
        n = &*f->prefix;
    }
    const auto* l = n->get_if<lx::Local>();
    if (!l || !frame_object(*n) || word_arrays_.contains(l->slot) || records_.contains(l->slot)) return std::nullopt;
    // The layout is that of `t`, the type the caller asks for, while the entry's type stays that
    // of the expression.
    std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, t);
    // A record without bytes has no image to point at, and one larger than the function's whole
    // area could not be placed.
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
    // The entry number passed is the list's size before the push_back below. If the entry were
    // pushed first, this operand would point one past it.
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
    // Sixteen nodes are looked at and the root has to be among them, so 15 steps fit: when a
    // sixteenth step has been taken, the loop ends without seeing what it starts from.
    for (int depth = 0; depth < 16; ++depth) {
        if (const auto* f = at->get_if<lx::Field>()) {
            p.steps.push_back({PathStep::Kind::Field, f->field});
            at = f->prefix.get();
        } else if (const auto* x = at->get_if<lx::Index>()) {
            if (x->indexes.size() != 1) return nullptr;
            // The step itself holds no index; the expression goes to p.indexes, in the same order
            // as the index steps. Whoever reverses one list has to reverse the other too, or the
            // indexes end up at the wrong steps.
            p.steps.push_back({PathStep::Kind::Index, 0});
            p.indexes.push_back(&x->indexes[0]);
            at = x->prefix.get();
        } else if (const auto* d = at->get_if<lx::Deref>()) {
            p.steps.push_back({PathStep::Kind::Deref, 0});
            // Marks a path that follows an access value and so may meet a null at run time.
            // Callers use it to decide whether the place may be read here at all.
            p.deref = true;
            at = d->operand.get();
        } else {
            return at;
        }
    }
    return nullptr;
}

// Builds the path of a place that starts at a plain name, ordered from the root outward. For
// v(i).all.f(j) path_steps delivers index, field, dereference, index with j before i; after the
// reversals it is index, dereference, field, index with i before j.
std::optional<FunctionTranslator::ObjectPath> FunctionTranslator::object_path(const Lx& e) const {
    ObjectPath p;
    const Lx* at = path_steps(e, p);
    if (!at) return std::nullopt;
    p.root = at->get_if<lx::Name>();
    // A bare name has no steps and is refused; null_test and ptr_word build that case themselves.
    // Four indexes is the limit because two of the six operands carry the path and the root.
    if (!p.root || p.root->row != lx::kNoRow || p.steps.empty() || p.indexes.size() > 4) return std::nullopt;
    std::reverse(p.steps.begin(), p.steps.end());
    std::reverse(p.indexes.begin(), p.indexes.end());
    return p;
}

// Reads a word through at least one access value. Paths without a dereference are refused, so
// object_path_word is entered from here only for places that may fail at run time.
std::optional<uint32_t> FunctionTranslator::object_path_read(uint32_t b, const Lx& e) {
    // A read that fails gives the call up: only where nothing this call did can be seen yet.
    if (!(quiet_ || clean_before(op_)) || !word_type(db_, e.ty)) return std::nullopt;
    std::optional<ObjectPath> p = object_path(e);
    // A lone `.all` of an integer access is the designated-object field's.
    if (!p || !p->deref || p->steps.size() < 2) return std::nullopt;
    return object_path_word(b, *p, e.ty);
}

// Emits the runtime read of a path that starts at a variable of the object. The root's address is
// formed from object_ plus a fixed offset, and the index values follow in operands 2 to 5. The
// caller must already have decided that a read that gives up is acceptable at this point.
std::optional<uint32_t> FunctionTranslator::object_path_word(uint32_t b, const ObjectPath& p, TypeId ty) {
    const lx::Name* n = p.root;
    const auto* o = db_.decls[n->decl].get_if<sema::ObjectData>();
    const DeclScope& object = *frame_.decl_scope;
    // The variable is looked up in the declaration scope of the frame being translated, which
    // supplies the place of its Value; a variable that is not stored there cannot be addressed and
    // is refused.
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
    // Added once the indexes have been translated, so a refused read leaves no entry behind. The
    // entry's address is built into the code as an immediate, so the container must not move its
    // elements when it grows, and it has to outlive the compiled code.
    PathEntry& path = units_.object_paths.emplace_back();
    path.steps = p.steps;
    path.type = ty;
    // The distance in bytes from the start of the scope's values to the root's Value. Adding it to
    // object_ at run time makes the code independent of the address the scope has during
    // translation.
    const int64_t offset =
        reinterpret_cast<const char*>(root) - reinterpret_cast<const char*>(object.values.value_base());
    args[0] = JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&path)));
    args[1] = JitOperand::var(address(b, *object_, constant(b, offset)));
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ObjectPathInt)}, t, args});
    touched_.insert(n->decl.value);
    return t;
}

// Turns `p = null` or `null /= p` on a variable of the object, or on a place reached from one,
// into a comparison of the place's word with kNullLine.
std::optional<uint32_t> FunctionTranslator::null_test(uint32_t b, const lx::Binary& x) {
    if (!object_ || inline_ || (x.op != PredefOp::Eq && x.op != PredefOp::Ne)) return std::nullopt;
    auto null_const = [](const Lx& e) {
        const auto* c = e.get_if<lx::Const>();
        return c && c->value.is_access() && !c->value.access_key();
    };
    // Picks the operand opposite the null. With null on both sides the place is itself a constant,
    // which is neither a name nor a path, so the test is refused further down.
    const Lx* place = null_const(*x.b) ? x.a.get() : null_const(*x.a) ? x.b.get() : nullptr;
    if (!place || sema::base_kind(db_, place->ty) != sema::TypeKind::Access) return std::nullopt;
    // A read through access values that fails gives the call up.
    std::optional<ObjectPath> p;
    // A bare variable gets a path of no steps, which object_path would refuse. No access value is
    // followed to read it, so it needs no test of quiet_.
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

// Gives a JIT variable to each plain access variable the code declares, provided it starts out
// null, and then records in ptr_writes_ whether the code may change the heap. It has to run before
// ptr_word, key_path and ptr_assign, which recognise such locals by their entry in ptr_locals_.
void FunctionTranslator::find_ptr_locals() {
    if (resumable_ || chain_ || inline_ || bound_ || framed_ || !code_.slots) return;
    for (const CodeOp& op : code_.ops) {
        const auto* e = op.get_if<op::Elab>();
        // LINE types are passed over here; find_line_locals deals with those.
        const auto* o = e ? db_.decls[e->decl].get_if<sema::ObjectData>() : nullptr;
        if (!o || o->cls != sema::ObjectClass::Variable || !e->plain || e->shape ||
            sema::base_kind(db_, o->type) != sema::TypeKind::Access || line_type(o->type))
            continue;
        const auto* init = e->init ? e->init->get_if<lx::Const>() : nullptr;
        // An initial value may be absent or the constant null. Anything else would have to be
        // evaluated at the declaration, so that local is left out.
        if (e->init && !(init && init->value.is_access() && !init->value.access_key())) continue;
        std::optional<uint32_t> slot = code_.slots->find(e->decl);
        // Parameters occupy the slots below params_ and are not taken. A slot that already has a
        // variable keeps it, so a second declaration operation for the same slot does not split
        // the local in two.
        if (!slot || *slot < params_ || ptr_locals_.contains(*slot)) continue;
        ptr_locals_[*slot] = new_var();
    }
    // The second pass relies on the complete set of locals, as ptr_local is asked about the root
    // of each assignment, so the two loops cannot be merged.
    if (ptr_locals_.empty()) return;
    for (const CodeOp& op : code_.ops) {
        const auto* a = op.get_if<op::VarAssign>();
        if (!a) continue;
        // An allocation counts whatever it is assigned to.
        if (a->value.tag() == LxTag::Allocator) ptr_writes_ = true;
        const Lx* t = &a->target;
        // Set when a dereference is crossed on the way to the root: `p := q` changes just the
        // local and leaves it false, while `p.all.next := q` changes the heap and sets it.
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
    // Here the name and a single argument decide, without a look at the procedure's body, so a
    // user's own procedure called deallocate sets the flag too. ptr_free, which emits the actual
    // release, tests more strictly.
    for (const CodeOp& op : code_.ops)
        if (const auto* c = op.get_if<op::Call>(); c && c->args.size() == 1 && !c->object &&
                                                    db_.text(db_.decls[c->proc].name) == "deallocate")
            ptr_writes_ = true;
}

// The counterpart of object_path for places that start at an access local, such as
// p.all.next.all.val. The steps are still in outside-in order when they are tested, so the back
// one is the step next to the local, and it must be a dereference.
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

// The counterpart of object_path_word for a path from an access local. Operand 1 is the word the
// local holds and not an address, so the walk starts at the object that word stands for. No
// variable is marked as touched, since none of the object's own is the root.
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

// Gives the word of an access value that is a null constant, an access local, a path from such a
// local, or a variable or path of the object. Both ptr_compare and ptr_assign get their operands
// here. LINE values are refused, being handled by line_expr.
std::optional<uint32_t> FunctionTranslator::ptr_word(uint32_t b, const Lx& e) {
    if (sema::base_kind(db_, e.ty) != sema::TypeKind::Access || line_type(e.ty)) return std::nullopt;
    // A constant other than null is refused: only the null word can be written into the code.
    if (const auto* c = e.get_if<lx::Const>())
        return c->value.is_access() && !c->value.access_key() ? std::optional(constant(b, kNullLine)) : std::nullopt;
    if (const auto* l = e.get_if<lx::Local>()) {
        auto it = ptr_locals_.find(l->slot);
        if (it == ptr_locals_.end()) return std::nullopt;
        // The copy keeps this operand apart from the local, so a later assignment to the local
        // does not change a value that has already been read.
        const uint32_t t = new_var();
        emit(b, inst::Copy{t, it->second});
        return t;
    }
    // A read that fails gives the call up.
    const bool clean = quiet_ || clean_before(op_);
    // Once an expression is known as a path from an access local the decision is final: if it may
    // not give up here it is refused, without being tried as a path of the object.
    if (std::optional<ObjectPath> p = key_path(e)) return clean ? key_path_word(b, *p, e.ty) : std::nullopt;
    if (!object_ || inline_) return std::nullopt;
    std::optional<ObjectPath> p;
    if (const auto* n = e.get_if<lx::Name>(); n && n->row == lx::kNoRow) {
        p.emplace();
        p->root = n;
    } else {
        // A path that crosses no access value is kept even where giving up is not allowed, since
        // no null can be met on its way.
        p = object_path(e);
        if (p && p->deref && !clean) p.reset();
    }
    return p ? object_path_word(b, *p, e.ty) : std::nullopt;
}

// Compares two access values when at least one side is an access local or a path from one. Both
// words must be available; if the right one is refused, the code of the left one is removed again.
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
    // Two words are equal if they are the same or both negative. For -1 and -2, same is 0 but
    // nulls is 1, giving 1; for -1 and 4 both are 0; for 4 and 4 same is 1. A plain comparison of
    // the words would call the first pair different.
    emit(b, inst::Bin{JitBinOp::Lt, ln, *l, zero});
    emit(b, inst::Bin{JitBinOp::Lt, rn, *r, zero});
    emit(b, inst::Bin{JitBinOp::And, nulls, ln, rn});
    emit(b, inst::Bin{JitBinOp::Eq, same, *l, *r});
    emit(b, inst::Bin{JitBinOp::Or, t, same, nulls});
    if (x.op == PredefOp::Eq) return t;
    const uint32_t n = new_var();
    // t is 0 or 1 here, so the exclusive or with 1 is its negation.
    emit(b, inst::Bin{JitBinOp::Xor, n, t, constant(b, 1)});
    return n;
}

// Translates an allocator without an initial value into a runtime call that makes a new object
// from a kept default value. It needs undo_mark_, so code without a mark to return to cannot
// allocate this way.
std::optional<uint32_t> FunctionTranslator::heap_new(uint32_t b, const Lx& e) {
    const auto* al = e.get_if<lx::Allocator>();
    if (!al || al->init || !undo_mark_) return std::nullopt;
    const TypeRow& row = ctx_.interp.run_types[e.ty];
    // The subtype written in the allocator wins; without one, the type designated by the
    // expression's access type is used.
    std::optional<TypeId> d = al->subtype ? al->subtype : row.kind == RunKind::Access && row.designated.valid()
                                                              ? std::optional<TypeId>(row.designated)
                                                              : std::nullopt;
    if (!d) return std::nullopt;
    // The default is computed once, during translation, and used again for every execution of the
    // allocator. That is why the test below admits only values that a copy reproduces.
    EvalResult v = default_value(ctx_, *d, frame_);
    // Only values a copy makes alike: scalars, and records and arrays of them and of null accesses.
    auto plain = [&](auto&& self, const Value& x, int depth) -> bool {
        // Limits the walk through nested values; anything nested more than eight levels below the
        // top is refused rather than examined.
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
            // Elements stored as bytes or words are plain numbers, so a large packed array is
            // accepted without visiting its elements.
            if (a.elems.is_bytes() || a.elems.is_words()) return true;
            for (const Value& f : a.elems.vals)
                if (!self(self, f, depth + 1)) return false;
            return true;
        }
        return false;
    };
    if (!v || !plain(plain, *v, 0)) return std::nullopt;
    // The code refers to the kept value by address, so the list that holds it has to keep its
    // elements in place and live as long as the code.
    const Value& kept = units_.heap_values.emplace_back(std::move(*v));
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::HeapNew)}, t,
                     {JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&kept)))}});
    return t;
}

// Describes a byte array of run-time length that already lies in memory. No bytes are copied: just
// the pointer and length go into fresh variables, and the code goes into bytes_block_.
std::optional<OpenBytes> FunctionTranslator::bytes_run_local(const Lx& e) {
    if (!e.get_if<lx::Local>() && !e.get_if<lx::Name>()) return std::nullopt;
    const std::optional<uint32_t> slot = array_slot(e);
    auto it = slot ? arrays_.find(*slot) : arrays_.end();
    if (it == arrays_.end() || !it->second.runtime) return std::nullopt;
    OpenBytes o;
    o.mark = new_var();
    o.ptr = new_var();
    o.len = new_var();
    // Nothing is allocated here, but the mark is still set, so that a user of the result can
    // release it in the same way as one that bytes_run_value has put in the arena.
    emit(bytes_block_, inst::Mark{o.mark});
    emit(bytes_block_, inst::Copy{o.ptr, it->second.ptr});
    emit(bytes_block_, inst::Copy{o.len, it->second.len});
    return o;
}

// Gives the bytes of a whole array local or, failing that, copies a byte array reached through an
// access local into the arena. The second way can give up at run time, so it is tried only where
// that is acceptable.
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
    // One variable serves the whole function: the first use of the arena creates it and later uses
    // find it set.
    if (!arena_mark_) arena_mark_ = new_var();
    OpenBytes o;
    o.mark = new_var();
    o.len = new_var();
    o.ptr = new_var();
    emit(b, inst::Mark{o.mark});
    // A null access on the way or no byte array there gives up.
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::KeyPathFetch)}, o.len, args});
    // The length is known only after the fetch, so the buffer is made between the two runtime
    // calls. ImageCopy is told just the destination, so it belongs to the fetch before it and no
    // other fetch may come between them. The mark taken earlier lets the buffer be released.
    emit(b, inst::Alloc{o.ptr, o.len});
    std::array<JitOperand, 6> copy{};
    copy[0] = JitOperand::var(o.ptr);
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ImageCopy)}, new_var(), copy});
    return o;
}

// Translates the predefined deallocate of an access local. The body kind is tested along with the
// name, so a user's procedure of the same name goes through the ordinary call path.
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
    // The local becomes null after the release, as the language demands. Without this it would
    // keep the word of an object that is gone, and later tests against null would fail.
    emit(b, inst::Const{it->second, kNullLine});
    return true;
}

// Assigns to an access local, or to an access or integer place in the heap. The result is the
// block in which translation goes on: the same one for a local or an access value, a new one once
// a range check has split the block.
std::optional<uint32_t> FunctionTranslator::ptr_assign(uint32_t b, const op::VarAssign& a) {
    const bool access = sema::base_kind(db_, a.target.ty) == sema::TypeKind::Access;
    if (access && line_type(a.target.ty)) return std::nullopt;
    std::optional<std::pair<int64_t, int64_t>> range;
    // A target that is not an access value must be a word with a static range and start at an
    // access local. Integer places that start at a variable of the object are left to
    // object_path_write.
    if (!access && (!word_type(db_, a.target.ty) || !(range = static_range(a.target.ty)) || !key_path(a.target)))
        return std::nullopt;
    // An access local lives in a JIT variable, so the assignment is just a copy: no runtime store
    // is made and commits_ stays as it was.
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
    // Tells the two kinds of root apart from here on: an access local, whose word is the start, or
    // a variable of the object, which needs an address.
    const bool keyed = p.has_value();
    if (!p) p = object_path(a.target);
    // A last step that is a dereference would replace the whole designated object, which is
    // refused. Operand 2 holds the value, so the indexes have operands 3 to 5 and three is the
    // limit. A root variable must also be listed in heap_assigned_.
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
        // For a range of 0 to 255, the value 256 gives ge = 1 and le = 0, so `in` is 0 and the
        // branch leads to the block that gives up.
        emit(b, inst::Bin{JitBinOp::Ge, ge, *v, constant(b, range->first)});
        emit(b, inst::Bin{JitBinOp::Le, le, *v, constant(b, range->second)});
        emit(b, inst::Bin{JitBinOp::And, in, ge, le});
        const uint32_t store = new_block(), out = new_block();
        f_.blocks[out].term = term::GiveUp{};
        f_.blocks[b].term = term::Branch{in, store, out};
        // Everything after the check has to go into the new block; code added to the old one would
        // run before the branch, for values out of range as well.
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
    // Reached by the heap stores alone; the assignment to a local returned long before.
    commits_ = true;
    return b;
}

// Translates expressions on LINEs and on line copies: 'length, an element, an element converted to
// its own type, and a comparison with null. A line copy has its pointer, length and left bound in
// variables and is read by emitted code, while a LINE itself is read by runtime calls on its word.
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
        // The copy is looked for first, as its length is already in a variable and needs no
        // runtime call.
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
            // The position counts from the copy's left bound and must lie in 0 to len - 1. With
            // left = 1 and len = 5, index 5 gives position 4 and is read; 6 gives 5 and 0 gives
            // -1, and both fail. The check has to stay ahead of the load, which tests nothing
            // itself.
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
        // No bounds are tested in the emitted code here: the runtime call receives the LINE's word
        // and the index as written.
        return rt(OpKind::LineByte, {JitOperand::var(line_var(*slot)), JitOperand::var(*i)});
    }
    // `character(s(i))` of an element of a line copy: a conversion to the element's own type.
    if (const auto* cv = e.get_if<lx::Convert>()) {
        const Lx* operand = &*cv->operand;
        // An operand that has been replaced is looked at through its replacement, otherwise an
        // element hidden in such a node would not be recognised.
        if (const auto* p = operand->get_if<lx::ProgNode>(); p && p->replaced) operand = &*p->replaced;
        const auto* x = operand->get_if<lx::Index>();
        // With equal base types the conversion does not change the value, so a range check is the
        // only thing left to emit.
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
        // A null LINE has a negative word, so the comparison with null is a sign test: `= null`
        // becomes less than 0 and `/= null` at least 0.
        emit(b, inst::Bin{x->op == PredefOp::Eq ? JitBinOp::Lt : JitBinOp::Ge, t, line_var(l->slot), constant(b, 0)});
        return t;
    }
    return std::nullopt;
}

// Handles a declaration such as `variable s : string(1 to l'length) := l.all`, whose bounds are
// computed when it runs. Instead of an array it registers a LineCopy, and later reads of the local
// find it through line_copy.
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
    // Only elements that need no check of their own are accepted, because the bytes are copied
    // without looking at them.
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
    // The bounds have to be written out and ascending, since the length below is right minus left
    // plus one. The index subtype must have static limits to be tested against.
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
    // The length is right - left + 1, or 0 for a null range: 1 to 5 gives a count of 5, and 3 to 0
    // gives -2, which becomes 0.
    emit(b, inst::Bin{JitBinOp::WrapSub, span, *right, *left});
    emit(b, inst::Bin{JitBinOp::WrapAdd, count, span, constant(b, 1)});
    emit(b, inst::Bin{JitBinOp::Lt, empty, count, zero});
    emit(b, inst::Select{n, empty, zero, count});
    const uint32_t bad = new_var(), full = new_var(), lo = new_var(), hi = new_var(), out = new_var();
    emit(b, inst::Bin{JitBinOp::Ne, bad, n, len});
    emit(b, inst::Bin{JitBinOp::Gt, full, n, zero});
    // Bounds outside the index subtype matter only for a range that holds something, since a null
    // range may have any bounds. For an index from 1 up, 0 to -1 sets lo, but full is 0 and clears
    // it again; 0 to 3 keeps it and fails.
    emit(b, inst::Bin{JitBinOp::Lt, lo, *left, constant(b, in->first)});
    emit(b, inst::Bin{JitBinOp::Gt, hi, *right, constant(b, in->second)});
    emit(b, inst::Bin{JitBinOp::Or, out, lo, hi});
    emit(b, inst::Bin{JitBinOp::And, out, out, full});
    emit(b, inst::Bin{JitBinOp::Or, bad, bad, out});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    // Registered last, after the refusals and the length check, so that a declaration that was
    // turned down is not mistaken for a copy later.
    line_copies_[*slot] = LineCopy{ptr, len, *left};
    return true;
}

// Copies the text of a LINE into the arena and returns variables for its address and length. The
// runtime call reports the length first, the buffer is made to that size, and the second call
// fills it. Callers have to see to it that arena_mark_ is set.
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

// Gives the bytes of `l.all` for a known LINE. Each use makes a new copy, so the bytes are the
// text as it was at this point and later writes to the LINE do not alter them.
std::optional<std::pair<uint32_t, uint32_t>> FunctionTranslator::line_contents(uint32_t b, const Lx& e) {
    std::optional<uint32_t> slot = e.get_if<lx::Deref>() ? line_slot(e) : std::nullopt;
    if (!slot) return std::nullopt;
    const std::pair<uint32_t, uint32_t> bytes = fetch_line(b, line_var(*slot));
    if (!arena_mark_) arena_mark_ = new_var();
    return bytes;
}

// Gives a JIT variable to each LINE variable that a procedure declares and that starts out null.
// Like find_ptr_locals it has to run before the body is translated.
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
        // Entered in lines_ as well, so that code which only asks whether a slot is a LINE treats
        // these locals and the other LINEs alike. Where a LINE is to be changed, line_locals_
        // marks the locals as writable.
        lines_.insert(*slot);
    }
}

// Finds the address and length of a text without knowing its length in advance. It accepts a line
// copy, the contents of a LINE, a whole byte-array parameter and an ascending slice of a line
// copy. In the first and last case the result points into the copy itself.
std::optional<std::pair<uint32_t, uint32_t>> FunctionTranslator::line_copy_bytes(uint32_t b, const Lx& e) {
    if (const LineCopy* c = line_copy(e)) return std::pair{c->ptr, c->len};
    if (std::optional<std::pair<uint32_t, uint32_t>> v = line_contents(b, e)) return v;
    // A whole byte-array parameter by its own length: the translation does not rely on it.
    if (const auto* l = e.get_if<lx::Local>(); l && l->slot < params_)
        if (auto it = arrays_.find(l->slot); it != arrays_.end() && !it->second.local) {
            // Fresh variables again, so that the caller holds the parameter's address and length
            // as they are now.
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
    // Take a copy with left = 1 and len = 5. Slice 2 to 4 has count 3, first 1 and last 3, and
    // gives ptr + 1 with length 3. Slice 4 to 6 has last 5, which is not below 5, and fails. Slice
    // 5 to 4 has count 0 and reads nothing.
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
    // An empty slice may have bounds outside the copy, so its error is masked out.
    emit(b, inst::Bin{JitBinOp::And, bad, bad, full});
    emit(b, inst::FailIf{bad, RtOp{static_cast<uint8_t>(OpKind::SliceError)}, {}});
    const uint32_t start = new_var(), at = new_var();
    // An empty slice starts at offset 0, so its address stays that of the copy however far out its
    // left bound lies.
    emit(b, inst::Select{start, empty, zero, first});
    emit(b, inst::Bin{JitBinOp::WrapAdd, at, c->ptr, start});
    return std::pair{at, n};
}

// Calls a compiled package procedure that takes LINEs, passing each LINE by its word. It compiles
// the callee if needed, records a call site, and splits the block: a call that reports failure
// gives up, the other branch takes back the changed LINEs and is returned as the block to go on
// in.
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
        // The modes are coded as 0 for in, 1 for out and 2 for inout.
        f.mode = o->mode == sema::Mode::In ? 0 : o->mode == sema::Mode::Inout ? 2 : 1;
        if (const auto* v = std::get_if<lx::ValueArg>(&c.args[i].kind)) f.actual = &v->value;
        else if (const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind); y && y->actual) f.actual = y->actual.get();
        if (!f.actual) return std::nullopt;
        if (line_type(o->type)) {
            const auto* l = f.actual->get_if<lx::Local>();
            // A LINE parameter must be a variable of mode in or inout, and its actual a known
            // LINE. For inout the actual has to be writable too, as the callee's new word is
            // stored back into it.
            if (o->cls != sema::ObjectClass::Variable || f.mode == 1 || !l || !lines_.contains(l->slot) ||
                (f.mode == 2 && !writable_param(l->slot) && !line_locals_.contains(l->slot)))
                return std::nullopt;
            f.line = any_line = true;
            // A LINE's word is no number of a subtype, so the full range stands for no
            // restriction.
            f.range = {INT64_MIN, INT64_MAX};
            if (f.mode == 2) f.slot = l->slot;
            continue;
        }
        // Other parameters: scalar constants of mode in.
        std::optional<std::pair<int64_t, int64_t>> r = f.mode == 0 ? static_range(o->type) : std::nullopt;
        if (!r || o->cls != sema::ObjectClass::Constant) return std::nullopt;
        f.range = *r;
    }
    // A call without any LINE is not for this method and is left to the ordinary call path.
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
        // Each LINE is compared with the root of the other actuals: in put(l, l) both lead to the
        // same slot and the call is refused, while put(l, m) passes.
        if (!formals[i].line) continue;
        const uint32_t slot = formals[i].actual->get_if<lx::Local>()->slot;
        for (size_t j = 0; j < n; ++j)
            if (j != i && root(formals[j].actual) == slot) return std::nullopt;
    }
    std::expected<Rc<Code>, std::string> code = subprogram_code(ctx_.interp, c.proc);
    if (!code) return std::nullopt;
    FunctionUnitState& u = function_unit(units_, code->get(), frame_.decl_scope.get());
    // The callee is still being compiled, as happens when procedures call each other in a circle;
    // its entry is not settled, so it cannot be relied on.
    if (units_.units_compiling.contains(u.unit)) return std::nullopt;
    if (u.state == FunctionUnitState::State::Counting) {
        // A callee not yet compiled is compiled now, against a sample frame. A LINE parameter is
        // given null and a scalar the lowest value of its range, so that each slot holds a value
        // its type allows.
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
    // Noted only after the last test of the callee, and only for one whose effects can be seen.
    if (!u.quiet) writes_lines_ = true;
    std::vector<uint32_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        if (formals[i].line) {
            // The LINE's own variable is passed. No other actual starts at the same LINE, so the
            // word cannot be confused with another use of it in this call.
            words[i] = line_var(formals[i].actual->get_if<lx::Local>()->slot);
            continue;
        }
        std::optional<uint32_t> v = expr(b, *formals[i].actual);
        if (!v) return std::nullopt;
        words[i] = *v;
    }
    // The site's number is its position in the list, so it is read before the new site is added.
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
        // Entered in parameter order; the results are fetched below by counting in the same order.
        if (f.mode != 0) s.out_actuals.push_back({f.actual->ty, f.range});
    }
    // The arguments are set in one go, after the last actual has been evaluated, so that a call
    // made inside an actual cannot fall between them.
    for (size_t i = 0; i < n; ++i)
        emit(b, inst::Arg{static_cast<uint8_t>(i), static_cast<uint8_t>(kArgWord), JitOperand::var(words[i])});
    const uint32_t r = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::CallProc)}, r,
                     {JitOperand::imm(site), JitOperand::var(depth_), JitOperand::imm(static_cast<int64_t>(2 * n))}});
    // The general tier: the interpreter makes this code's call again.
    const uint32_t general = new_block(), fast = new_block();
    f_.blocks[general].term = term::GiveUp{};
    // A result other than zero leads to the block that gives up; zero goes on to fetch the
    // results.
    f_.blocks[b].term = term::Branch{r, general, fast};
    uint32_t out = 0;
    // Results are numbered over the parameters that return something: for inout, in, inout they
    // are 0 and 1. Scalars must be of mode in and LINEs cannot be out, so whatever gets past this
    // test is an inout LINE and has its slot set.
    for (const LineFormal& f : formals) {
        if (f.mode == 0) continue;
        const uint32_t w = new_var();
        emit(fast, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::TakeOut)}, w,
                            {JitOperand::imm(0), JitOperand::imm(static_cast<int64_t>(out++))}});
        emit(fast, inst::Copy{line_var(*f.slot), w});
    }
    return fast;
}

// Translates writeline or tee of a LINE to a file declared in a package. Output cannot be taken
// back, so the call must be the last operation: nothing after it may give up and have the
// interpreter write the text a second time.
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
    // A procedure that is not predefined counts only if it comes from one of the native package
    // files; a user's own writeline is refused.
    if (sub->body.kind != sema::SubprogramImplKind::Predefined &&
        std::find(db_.native_package_files.begin(), db_.native_package_files.end(), file) ==
            db_.native_package_files.end())
        return false;
    const auto* f = std::get_if<lx::ActualArg>(&c.args[0].kind);
    const auto* line = std::get_if<lx::ActualArg>(&c.args[1].kind);
    // A package's file, named from outside the package or inside it.
    std::optional<DeclId> decl;
    // The file may appear as a global or as a plain name; a name is accepted only if its
    // declaration lies in a package or a package body.
    if (const auto* g = f && f->actual ? f->actual->get_if<lx::Global>() : nullptr) decl = g->decl;
    if (const auto* n = f && f->actual ? f->actual->get_if<lx::Name>() : nullptr) {
        const sema::RegionId region = db_.decls[n->decl].region;
        if (region.valid() && (db_.regions[region].kind == sema::RegionKind::Package ||
                               db_.regions[region].kind == sema::RegionKind::PackageBody))
            decl = n->decl;
    }
    const auto* l = line && line->actual ? line->actual->get_if<lx::Local>() : nullptr;
    // Writing changes the LINE as well as the file, so a LINE that may not be written back is
    // refused.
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
    // The call returns the word the LINE has afterwards. Without this copy, the variable would
    // still hold the word from before the write.
    emit(b, inst::Copy{key, after});
    return true;
}

// Translates the predefined deallocate of a LINE and the textio write into one. Both runtime
// operations return the LINE's new word, which goes back into its variable.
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
    // The declared type of the value parameter tells the overloads of write apart; strings,
    // characters and integers are handled and the others end in a refusal.
    const TextioClass cls = textio_type_class(db_, value->type);
    const Lx* text = nullptr;
    if (const auto* v = std::get_if<lx::ValueArg>(&c.args[1].kind)) text = &v->value;
    if (const auto* a = std::get_if<lx::ActualArg>(&c.args[1].kind); a && a->actual) text = &*a->actual;
    if (!text) return false;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    // Puts the block back and shrinks the area, though not below tables_end_, so that space up to
    // there stays reserved even when the attempt is dropped.
    auto undo = [&] {
        f_.blocks[b].insts.resize(mark);
        f_.area_size = std::max(area, tables_end_);
        return false;
    };
    // JUSTIFIED and FIELD: their values, or the defaults RIGHT and 0.
    std::array<JitOperand, 2> words{JitOperand::imm(0), JitOperand::imm(0)};
    for (size_t k = 2; k < c.args.size(); ++k) {
        // A parameter left open has an argument without an actual and keeps its default. Otherwise
        // argument 2 goes to words[0] and argument 3 to words[1].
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
        // The variable has the new word before the next append reads it, so the parts of a
        // concatenation follow one another in the same LINE.
        emit(b, inst::Copy{key, after});
    };
    // A concatenation written without a field: its parts one after the other.
    const auto* cat = cls == TextioClass::String ? text->get_if<lx::Concat>() : nullptr;
    // A field width applies to the text as a whole. Appending part by part would pad each part, so
    // it is done only when both arguments are missing or open.
    const bool unfielded = c.args.size() == 2 || std::all_of(c.args.begin() + 2, c.args.end(), [](const LArg& a) {
        const auto* y = std::get_if<lx::ActualArg>(&a.kind);
        return y && !y->actual;
    });
    // A text of run-time length: appended, then its bytes leave the arena.
    if (cls == TextioClass::String)
        if (std::optional<OpenBytes> v = open_bytes_here(b, *text)) {
            // The bytes may be released as soon as the append has run, since the LINE is then held
            // by its new word and the temporary text is not used again.
            append(v->ptr, JitOperand::var(v->len));
            emit(b, inst::Release{v->mark});
            return true;
        }
    if (cat && unfielded && cat->parts.size() <= 16) {
        // The parts are collected first and appended afterwards. In write(l, "a" & l.all) the
        // contents of l are thus read before "a" is added, and a part that is refused can be
        // undone before any append has been emitted.
        std::vector<std::pair<uint32_t, JitOperand>> parts;
        for (const auto& [part, array] : cat->parts) {
            // A part that is a single element has no bytes in memory, so it gets one byte of the
            // area to be stored in.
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
        // A character takes one byte. The decimal text of a 64-bit integer has at most 20
        // characters, sign included, so 24 bytes hold it.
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
                // The runtime writes the digits to the area and returns how many there are, so
                // this length is a variable while a character's is the constant 1.
                emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ImageInt)}, len, args});
                bytes = std::pair{dst, JitOperand::var(len)};
            }
        }
    }
    if (!bytes) return undo();
    append(bytes->first, bytes->second);
    return true;
}

// Tries to translate a call or concatenation of run-time length entirely within block b. The
// shared translation state is pointed at b first, and an attempt that does not stay there is
// undone as a whole.
std::optional<OpenBytes> FunctionTranslator::open_bytes_here(uint32_t b, const Lx& e) {
    if ((!e.get_if<lx::Call>() && !e.get_if<lx::Concat>()) || inline_) return std::nullopt;
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    // A failed attempt may leave its own reason for refusal. The earlier one is put back, as the
    // caller still has other ways to try.
    const std::string reason = reason_;
    call_block_ = bytes_block_ = b;
    call_why_ = {};
    sites_ = false;
    std::optional<OpenBytes> v = translate_open_bytes(*this, e);
    // The caller goes on emitting into b. If the translation ended in another block or set sites_,
    // its result could not be used from here, so it counts as a refusal.
    if (!v || call_block_ != b || sites_) {
        f_.blocks[b].insts.resize(mark);
        f_.area_size = std::max(area, tables_end_);
        reason_ = reason;
        return std::nullopt;
    }
    return v;
}

// Stores an integer into a heap place reached from a variable of the object, and returns the block
// that follows the store. The value goes in operand 2 and the indexes in operands 3 to 5, which is
// why no more than three are accepted.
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
    // The refusals end here, before any block is made or terminator set: cutting the instruction
    // list back would not undo either of those.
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
    // The address and the store belong to the branch on which the value is in range, so the rest
    // goes into the new block.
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

// Tells whether an operation may have an effect that is seen outside the call. It leans towards
// yes: an unclear call counts as showing something, and false is returned only after each
// expression of the operation has been looked at.
bool FunctionTranslator::may_show(const CodeOp& op) const {
    const CodeOpTag t = op.tag();
    if (const auto* c = op.get_if<op::Call>()) {
        const sema::RegionId region = db_.decls[c->proc].region;
        // A call without an object prefix of a procedure declared in a protected type does not
        // count by itself; its arguments are still examined below.
        if (c->object || !region.valid() || db_.regions[region].kind != sema::RegionKind::Protected) return true;
    }
    if (t == CodeOpTag::Report || t == CodeOpTag::Assert) return true;
    if (const auto* a = op.get_if<op::VarAssign>(); a && may_call_impure(a->target)) return true;
    // Expressions are fetched by number until none is left, so operations with any number of them
    // are covered.
    for (uint32_t k = 0;; ++k) {
        const Lx* e = operation_expr(op, k);
        if (!e) return false;
        if (may_call_impure(*e)) return true;
    }
}

}  // namespace vexa::sim::translator
