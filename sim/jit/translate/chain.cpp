/*
 * Translates the signal reads, drives, waits and nested procedure calls of a subprogram body into
 * IR that can suspend and resume. Signals travel as handle words: chain_handle makes one from a
 * name, and the reads, drives and sensitivity sets then take it as an operand of runtime
 * operations. What is the same at each call of the unit is worked out now, in the sample frame,
 * and put into the code as a constant. An empty result or false means the construct is not
 * translated here, and several callers cut the block back to a mark so that no half-made
 * instructions stay. A nested call also compiles the callee's form on first need, then checks that
 * the words it passes are the ones that form takes.
 */
#include "sim/jit/translate/function_translator.h"

namespace vexa::sim::translator {

// Gives the IR variable that holds the signal's handle. Fields and elements are worked out from a
// signal parameter at run time; other names must denote a signal already known now. It may have
// appended instructions to the block before it fails, so a caller that wants to try something else
// has to cut the block back itself.
std::optional<uint32_t> FunctionTranslator::chain_handle(uint32_t b, const Lx& e) {
    if (const auto* l = e.get_if<lx::Local>()) {
        // A signal parameter needs no instruction: its slot number is also the number of the IR
        // variable that holds its handle.
        if (!chain_signals_.contains(l->slot)) return std::nullopt;
        return l->slot;
    }
    // There is no fall back to the static case from here, so a field whose root is not a signal
    // parameter gives none.
    if (e.tag() == LxTag::Field) return chain_field_handle(b, e);
    if (const auto* x = e.get_if<lx::Index>()) return chain_elem_handle(b, *x);
    std::optional<Value> v = chain_static_signal(e);
    if (!v) return std::nullopt;
    // The signal is pinned and the resulting word goes into the code as a constant, so nothing is
    // looked up at run time.
    return constant(b, static_cast<int64_t>(pin_signal_value(*v)));
}

std::optional<uint32_t> FunctionTranslator::chain_field_handle(uint32_t b, const Lx& e) {
    // A field (of a field...) of a record signal parameter: the part's handle, made from the
    // parameter's at run time (the same part gives the same handle).
    std::vector<Place> places;
    const Lx* x = &e;
    // The walk goes from the outermost field inward, so places fill in backwards: for p.a.b it
    // pushes b, then a, and stops at p. The reversal below gives a, b, the order in which the path
    // is followed from the parameter.
    while (const auto* f = x->get_if<lx::Field>()) {
        if (!f->prefix) return std::nullopt;
        places.push_back(Place::field_of(f->field));
        x = &*f->prefix;
    }
    const auto* l = x->get_if<lx::Local>();
    // All checks come before the path is pinned and before anything is emitted, so a refusal here
    // leaves the block as it was.
    if (!l || !chain_signals_.contains(l->slot)) return std::nullopt;
    std::reverse(places.begin(), places.end());
    const uint64_t path = pin_signal_path(PinnedPath{std::move(places), nullptr, e.ty, 0});
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHSub)}, t,
                     {JitOperand::var(l->slot), JitOperand::imm(static_cast<int64_t>(path))}});
    return t;
}

// Handles one index of a word type only; an element of a two-dimensional array gives none. The
// prefix's handle is made first by recursion through chain_handle, then the index is computed, and
// the runtime operation combines the two. For p.a(i), that is the handle of p.a followed by the
// element i of it.
std::optional<uint32_t> FunctionTranslator::chain_elem_handle(uint32_t b, const lx::Index& x) {
    if (x.indexes.size() != 1 || !x.prefix || !word_type(db_, x.indexes[0].ty)) return std::nullopt;
    // Elements of signal parameters only (through fields and elements of them).
    const Lx* root = &*x.prefix;
    while (root->tag() == LxTag::Field || root->tag() == LxTag::Index) {
        if (const auto* f = root->get_if<lx::Field>()) root = &*f->prefix;
        else root = &*root->get_if<lx::Index>()->prefix;
    }
    const auto* l = root->get_if<lx::Local>();
    // The root is tested before the recursion because chain_handle would also accept a signal of
    // the scope as a prefix, which this operation is not meant to take.
    if (!l || !chain_signals_.contains(l->slot)) return std::nullopt;
    std::optional<uint32_t> h = chain_handle(b, *x.prefix);
    std::optional<uint32_t> i = h ? expr(b, x.indexes[0]) : std::nullopt;
    if (!i) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHElem)}, t, {JitOperand::var(*h), JitOperand::var(*i)}});
    return t;
}

// The counterpart of chain_handle at translation time: it gives the signal value itself, emits no
// code, and serves to fill the sample frame a callee is compiled with. A nested call needs both
// results for a signal argument.
std::optional<Value> FunctionTranslator::chain_sample_signal(const Lx& e) {
    // The signal the sample frame gives a name of the body: a signal parameter's, a field of it,
    // a signal of the scope.
    if (const auto* l = e.get_if<lx::Local>()) {
        // The slot may be past the end of the sample frame, empty, or hold something other than a
        // signal, and each of these gives none.
        if (!chain_signals_.contains(l->slot) || l->slot >= frame_.scope->slots.size()) return std::nullopt;
        const std::optional<Value>& v = frame_.scope->slots[l->slot];
        if (!v || !v->is_signal()) return std::nullopt;
        return v;
    }
    if (const auto* f = e.get_if<lx::Field>()) {
        std::optional<Value> whole = f->prefix ? chain_sample_signal(*f->prefix) : std::nullopt;
        if (!whole) return std::nullopt;
        // The adopting Rc takes over a reference and does not add one, so the count is raised
        // first. Without that, its release would drop the reference that the value in `whole`
        // still holds.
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

// Translates a procedure call as a direct call between compiled forms. The steps are: turn each
// actual into a word and a sample value, compile or find the callee's form, check that this call
// fits it, then emit the test of the entry, the call, the suspend and resume path, and the copies
// back. Each refusal comes before the first block is made here, so undoing only has to shorten
// block b.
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
    // Refused before any argument is looked at, so nothing has been emitted and plain `no` is
    // enough where later refusals need `undo`.
    if (enclosing_objects_refusal(db_, c.proc)) return no("nested, or may wait");
    const size_t n = sub->params.size();
    const size_t mark = f_.blocks[b].insts.size();
    auto undo = [&](std::string_view why) {
        f_.blocks[b].insts.resize(mark);
        return no(why);
    };
    // Word i belongs to formal i, so each path through the loop below pushes exactly one word or
    // refuses. The depth word and the bounds of byte arrays are added only after the loop.
    std::vector<uint32_t> words;
    // Stand for the arguments in the frame the callee is compiled in. They give that compilation
    // kinds, shapes and signals to work from; the real scalar values come in through `words`.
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
        // Null for a fixed argument and for an open one, where the formal's default applies. The
        // code below tells these two apart by `fixed` and `a`.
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
            // The word is the address of the record's image; the layout is kept beside it to be
            // compared with the one the callee's form was made for.
            auto w = chain_record_word(b, sub->params[i], *o, arg, actual, sample[i]);
            if (!w) return undo(fmt::format("argument {}: a record not fixed here", i));
            words.push_back(w->first);
            records[i] = std::move(w->second);
            continue;
        }
        if (std::shared_ptr<const Lx> name = chain_by_name_argument(*o, arg, actual)) {
            // The callee reads such an argument through its name and not through its word, so the
            // word is a plain 0 that only keeps the positions aligned. The name is remembered
            // because the form is good only for a call that passes the same one.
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
        // What is left must be a scalar constant or variable that fits one word and whose subtype
        // has bounds known now.
        if ((o->cls != sema::ObjectClass::Constant && o->cls != sema::ObjectClass::Variable) ||
            !word_valued(db_, o->type))
            return undo(fmt::format("argument {}", i));
        std::optional<std::pair<int64_t, int64_t>> range = static_range(o->type);
        if (!range) return undo(fmt::format("argument {}", i));
        // A scalar's sample is the lowest value of its range, so that it lies in the formal's
        // subtype whatever the call passes.
        sample[i] = Value::of_int(range->first);
        if (o->mode == sema::Mode::In) {
            // A value that lies in the formal's subtype, else the interpreter reports it.
            std::optional<int64_t> known;
            // A fixed value that belongs to a row is not taken as known. It has no actual either,
            // so it is refused a few lines down.
            if (fixed && fixed->row == lx::kNoRow && fixed->value.is_int()) known = fixed->value.int_value();
            // For an open actual the formal's default counts only when it comes out as an integer
            // at translation time.
            if (!actual && !fixed && a && o->default_value)
                if (std::shared_ptr<const Lx> d = lowered_expr(ctx_.interp, *o->default_value))
                    if (std::optional<Value> x = static_scalar_value(ctx_, *d, frame_); x && x->is_int())
                        known = x->int_value();
            if (known) {
                // A known value outside the subtype is an error for the interpreter to report, so
                // no call is compiled for it.
                if (*known < range->first || *known > range->second) return undo(fmt::format("argument {}", i));
                words.push_back(constant(b, *known));
                continue;
            }
            if (!actual) return undo(fmt::format("argument {}", i));
            std::optional<int64_t> value_known = known_int(*actual);
            std::optional<std::pair<int64_t, int64_t>> value = static_range(actual->ty);
            // The proof is made here and no check is emitted. For a formal of range 0 to 7, an
            // actual of subtype 0 to 3 passes, a known value 5 passes even when its subtype is
            // wider, and an unknown value of subtype 0 to 15 is refused.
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
        // The two ranges must be equal, not just nested. A value then fits in both directions, and
        // the copy back after the call needs no range check.
        if (!l || !target || !held || *held != *range) return undo(fmt::format("argument {}", i));
        if (o->mode == sema::Mode::Out) {
            auto info = cached_scalar_range(ctx_, o->type, frame_);
            if (!info || info->fast_kind != 3 || info->dir > 1) return undo(fmt::format("argument {}", i));
            // An out formal does not see the actual's old value: it starts at the left bound of
            // its subtype. A range of 7 downto 0 starts at 7, not at 0.
            words.push_back(constant(b, info->left));
        } else {
            // An inout formal starts with the variable's present value.
            words.push_back(*target);
        }
        // The order of this list fixes the order of the result variables: the m-th out or inout
        // formal comes back in variable first + m.
        outs.push_back({*target, l->slot});
    }
    // A variable named twice, once as an out or inout actual, would be seen changing.
    for (const Out& x : outs) {
        // The count includes the out actual's own use, so 1 is normal. For p(x, x) with one formal
        // of mode out it reaches 2 and the call is refused.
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
    // A unit that calls itself, or one whose compilation is still under way further up, has no
    // finished form to check against. Refusing also keeps the compilation below from recursing
    // without end.
    if (u.unit == unit_ || units_.units_compiling.contains(u.unit)) return undo("nested, or may wait");
    ChainForm& form = units_.chain_forms[u.unit];
    // One form serves all calls of the unit, and the samples of the call that gets here first
    // shape it. Later calls skip this part, which is why the comparisons after it are needed.
    if (!form.tried) {
        Frame callee = new_call_frame(*code, frame_.decl_scope, ctx_.interp, c.proc, sub->body.body->region, frame_);
        // Parameters take the first n slots of the callee's scope, in the order of the formals.
        for (size_t i = 0; i < n; ++i) scope_set_slot(*callee.scope, static_cast<uint32_t>(i), sample[i]);
        // The flag is saved and put back around the nested compilation, so that whatever it does
        // there does not carry over into the rest of this body.
        const bool quiet = t_quiet_why;
        compile_chain_form(ctx_, callee, units_, form);
        t_quiet_why = quiet;
    }
    // A form that does not leave its words would give the interpreter nothing to rebuild the
    // callee's frame from, and a different number of results would not match the variables
    // reserved below.
    if (!form.slot || !form.leaves || form.outs != outs.size()) return undo("no chain form that leaves its words");
    // The form may have been made for another call, with another variable passed by name or
    // another record layout. Its code relies on those, so a call that differs cannot use it.
    for (size_t i = 0; i < n; ++i) {
        if (std::optional<std::string> why = by_name_mismatch(form, i, by_name[i].get())) return undo(*why);
        if (std::optional<std::string> why = record_mismatch(form, i, records[i].get())) return undo(*why);
    }
    // The form takes each byte array's bounds after the depth word, four words per array in order.
    for (size_t i = 0, at = n + 1; i < n; ++i) {
        // With n = 3 and byte arrays as arguments 0 and 2, words 0 to 2 are the arguments, word 3
        // is the depth, words 4 to 7 describe array 0 and words 8 to 11 array 2. The expected
        // entries are therefore 4, 0 and 8, where 0 means no byte array.
        const uint32_t expect = bytes[i] ? static_cast<uint32_t>(at) : 0;
        if ((i < form.bytes.size() ? form.bytes[i] : 0) != expect) return undo("its chain form takes other words");
        if (bytes[i]) at += 4;
    }
    const uint32_t depth = new_var();
    // The callee gets one level less than this body has left, so a limit on nesting is carried
    // along the whole chain of calls.
    emit(b, inst::Bin{JitBinOp::WrapSub, depth, depth_, constant(b, 1)});
    words.push_back(depth);
    // The order left, right, asc, len has to agree with the positions checked above.
    for (const std::optional<ByteArgWords>& w : bytes)
        if (w) words.insert(words.end(), {w->left, w->right, w->asc, w->len});
    if (words.size() > 64) return undo("too many words");
    // The results are addressed as a first variable and a count, so their variables must have
    // consecutive numbers. The loop reserves the others and refuses if one is not next in line.
    // With no results, `first` is still made but nothing is copied from it.
    const uint32_t first = new_var();
    for (size_t m = 1; m < outs.size(); ++m)
        if (new_var() != first + m) return undo("out words");
    const uint32_t site = kChainSiteBit | u.unit;
    // The code holds the address of the cell and not the entry itself. The entry is loaded at each
    // call, so a callee whose code arrives later is found without translating this body again.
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
        // A length of -1 marks an array whose length the callee's code does not rely on. If the
        // form was made for 8 bytes and this call passes 4, `other` is 1, `none` becomes 1, and
        // the code leaves before the call.
        const int64_t len = i < form.lengths.size() ? form.lengths[i] : -1;
        if (!bytes[i] || len < 0) continue;
        const uint32_t other = new_var();
        emit(b, inst::Bin{JitBinOp::Ne, other, bytes[i]->len, constant(b, len)});
        emit(b, inst::Bin{JitBinOp::Or, none, none, other});
    }
    // The decision to leave is taken before any argument is handed over, so the interpreter finds
    // the call not yet begun.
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
    // No wait of its own is given here, since the callee has already said what it waits for; this
    // body only parks. On resume, DResume goes back into the callee, which may suspend again and
    // come through this same block any number of times.
    f_.blocks[suspend].term = term::Suspend{std::nullopt, resume, 0};
    emit(resume, inst::DResume{site, cell, first, form.words, count, ret, 0, pos, suspend});
    f_.blocks[resume].term = term::Jump{cont};
    // Both the plain return and the return after a resume arrive at `cont`, so the copies are
    // written once. Until then the actuals keep their old values, even while the callee is
    // suspended.
    for (size_t m = 0; m < outs.size(); ++m) emit(cont, inst::Copy{outs[m].var, first + static_cast<uint32_t>(m)});
    go(cont, k + 1, k);
    chain_nested_.push_back({k, callee_name});
    // Records that this unit's code depends on the callee's form.
    chain_uses_.push_back(u.unit);
    return true;
}

// Gives the name to pass when the formal is to be read through a name, or null when the argument
// is to be passed as a value. Null is no refusal: the caller goes on to the byte array and scalar
// cases.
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
    // The formal must have the very type of the variable behind the name. A different subtype
    // would need a check or conversion that passing the name on does not make.
    return v && v->type == o.type ? it->second : nullptr;
}

// The callee's side of passing by name: when parameter i holds a reference to a variable, its name
// is noted, so that the body can read the variable and pass the name on to its own callees. False
// means the parameter has to be taken in some other way.
bool FunctionTranslator::chain_by_name_parameter(uint32_t i, const Value& v) {
    const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
    const auto* o = sub && i < sub->params.size() ? db_.decls[sub->params[i]].get_if<sema::ObjectData>() : nullptr;
    std::shared_ptr<const Lx> name = o && o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In
                                         ? by_name_variable(db_, v)
                                         : nullptr;
    const auto* g = name ? name->get_if<lx::Global>() : nullptr;
    // The variable must have the parameter's own type, the same condition chain_by_name_argument
    // sets when it passes a name on.
    if (!g || db_.decls[g->decl].as<sema::ObjectData>().type != o->type) return false;
    chain_by_name_.emplace(i, std::move(name));
    return true;
}

// Takes a constant record parameter by the address of a flat image. The sample value has to match
// the layout computed for the type, since the layout is what later reads of the fields go by. An
// empty layout is refused.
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

// Lists the layouts by parameter number, with null where the parameter is not such a record. Local
// records are left out because a caller passes nothing for them.
std::vector<std::shared_ptr<const FlatLayout>> FunctionTranslator::chain_records() const {
    std::vector<std::shared_ptr<const FlatLayout>> out(params_);
    for (const auto& [slot, r] : records_)
        if (!r.local && slot < params_) out[slot] = r.layout;
    return out;
}

// Gives the word for a record argument and its layout, and fills in the sample value. A record
// parameter of this body is handed on by its own pointer; other actuals must be fixed now, and the
// address of their image becomes a constant.
std::optional<std::pair<uint32_t, std::shared_ptr<const FlatLayout>>> FunctionTranslator::chain_record_word(
    uint32_t b, sema::DeclId formal, const sema::ObjectData& o, const LArg& arg, const Lx* actual, Value& sample) {
    if (const auto* l = actual ? actual->get_if<lx::Local>() : nullptr) {
        // A record parameter of this body: its word points to a kept image.
        auto it = records_.find(l->slot);
        // A local or writable record is not passed on, because its contents may change, while the
        // callee expects an image that stays as it is, even across a wait.
        if (it == records_.end() || it->second.local || it->second.writable || l->slot >= params_) return std::nullopt;
        std::optional<Value> v = l->slot < frame_.scope->slots.size() ? frame_.scope->slots[l->slot] : std::nullopt;
        // The sample frame may hold a reference in place of the record. The callee's sample must
        // be the record itself, so the reference is read here.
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
    // The raw address goes into the code, so the image has to live as long as the code does.
    return std::pair{constant(b, static_cast<int64_t>(reinterpret_cast<uintptr_t>(r->image))), std::move(r->layout)};
}

// Lists the names by parameter number, with null where the parameter is not read by name; the
// index matches that of chain_records.
std::vector<std::shared_ptr<const Lx>> FunctionTranslator::chain_by_name() const {
    std::vector<std::shared_ptr<const Lx>> out(params_);
    for (const auto& [slot, name] : chain_by_name_)
        if (slot < params_) out[slot] = name;
    return out;
}

// Tries three ways in turn. A value fixed now becomes constant words; bytes that can be addressed
// at run time are copied into the arena; a call whose result has open bounds is left to
// chain_open_byte_argument.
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
            // Other defaults, such as a call, could give another value at each call, so they are
            // not evaluated once and kept.
            if (!d || (d->tag() != LxTag::Str && !(c && c->cls == sema::ObjectClass::Constant))) return std::nullopt;
            EvalResult x = eval_parameter_default(ctx_, formal, frame_);
            if (x) v = std::move(*x);
        }
        // The check against the formal's subtype is made now, on the value itself, so the emitted
        // code has none. A value that does not fit is left for the interpreter to report.
        if (!v || !v->is_array() || !v->array().elems.is_bytes() || v->array().length() > UINT32_MAX ||
            !argument_fits_check(*v, check))
            return std::nullopt;
        const Array& arr = v->array();
        const uint64_t n = arr.length();
        ByteArgWords w;
        w.n = static_cast<uint32_t>(n);
        // An empty array has no bytes to point to and gets the address 1, which is not null and is
        // never read through, as its length is 0.
        w.ptr = constant(b, n ? static_cast<int64_t>(reinterpret_cast<uintptr_t>(arr.elems.bytes.data())) : 1);
        w.left = constant(b, arr.left);
        w.right = constant(b, arr.right());
        w.asc = constant(b, arr.dir == Dir::To ? 1 : 0);
        w.len = constant(b, static_cast<int64_t>(n));
        // The code now holds the address of these bytes. Moving the value into the unit state
        // keeps them alive after this function returns.
        units_.chain_constants.push_back(std::move(*v));
        return w;
    }
    call_block_ = b;
    const size_t mark = f_.blocks[b].insts.size();
    std::optional<ByteArgWords> x = byte_argument_words(*this, check, *actual);
    // Cutting back to the mark is possible only if the failed attempt stayed in block b. If it
    // moved on to another block, instructions are spread over several and the argument is refused.
    if (!x && call_block_ == b) {
        f_.blocks[b].insts.resize(mark);
        return chain_open_byte_argument(b, check, *actual);
    }
    if (!x || call_block_ != b) return std::nullopt;
    // A copy in the arena, which parks with the chain when the callee suspends.
    ByteArgWords w = *x;
    // The callee may wait, and the source may be written meanwhile; the copy keeps the value the
    // argument had at the call.
    const uint32_t copy = new_var(), empty = new_var();
    emit(b, inst::Alloc{copy, x->len});
    emit(b, inst::MemMove{copy, x->ptr, x->len});
    // The same choice as for constants, made at run time: a length of 0 gives the pointer 1 and
    // not the result of an empty allocation.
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
    // A second argument that is fixed for the scope is offered as the size of the result. For a
    // call like f(x, W) with a constant W of 8 this is 8; otherwise the size stays open.
    std::optional<int64_t> size;
    if (const auto* c = actual.get_if<lx::Call>(); c && c->args.size() == 2)
        if (const Lx* s = call_argument(*c, 1)) size = chain_scope_int(*s);
    std::optional<ByteArgWords> w = open_byte_argument_words(*this, check, actual, size);
    if (!w || call_block_ != b) return std::nullopt;
    return w;
}

// Accepts only the kinds of expression listed here and answers false for the others, so a new kind
// of node is treated as varying until it is added. Operators, conversions and fields are fixed
// when the parts below them are.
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
            // A name with a row may stand for a different value from row to row, so it does not
            // count as fixed.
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
            // An attribute with an argument, such as 'length(2), is not handled.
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

// Folds an expression to a number while translating. With a constant W of 8, W - 1 gives 7. A
// failed evaluation gives none and raises no error here, so the expression is simply left to the
// ordinary path.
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
    // Remaining places would mean that the name denotes only a part of the signal, while the
    // callers of this function count on getting a whole one.
    if (!t || !t->places.empty() || !t->ref) return std::nullopt;
    return Value::of_signal(t->ref);
}

// Translates a read of a signal's state: its value, 'event, 'last_value, 'last_event, or a call of
// rising_edge or falling_edge. None means that the expression is something else or that the signal
// has no handle; the block is then as it was before.
std::optional<uint32_t> FunctionTranslator::chain_read(uint32_t b, const Lx& e) {
    // The last operand chooses the value: 0 for the present one, 1 for the one before the last
    // event.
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
        // The same runtime operation as for 'event; the extra operand 1 asks for the time since
        // the event in place of the flag.
        if (since) {
            const uint32_t t = new_var();
            emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHEvent)}, t, {JitOperand::var(*h), JitOperand::imm(1)}});
            return t;
        }
        return last ? read(*h, 1) : event(*h);
    }
    const auto* c = e.get_if<lx::Call>();
    if (!c || c->args.size() != 1) return std::nullopt;
    // The function is recognised by its package and declaration and not by its name alone, so a
    // user's own rising_edge is not replaced.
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
    // Gives 1 when v is one of two positions, so that the strong and the weak form of a level
    // count alike.
    auto is = [&](uint32_t v, int64_t x, int64_t y) {
        const uint32_t p = new_var(), q = new_var(), r = new_var();
        emit(b, inst::Bin{JitBinOp::Eq, p, v, constant(b, x)});
        emit(b, inst::Bin{JitBinOp::Eq, q, v, constant(b, y)});
        emit(b, inst::Bin{JitBinOp::Or, r, p, q});
        return r;
    };
    const uint32_t ev = event(*h);
    // For a rising edge from '0' to '1', `now` compares 3 with 3 and 7 and `before` compares 2
    // with 2 and 6, so the result is 1 if there was an event. From 'U', position 0, to '1',
    // `before` is 0 and there is no edge.
    const uint32_t now = is(read(*h, 0), rising ? 3 : 2, rising ? 7 : 6);
    const uint32_t before = is(read(*h, 1), rising ? 2 : 3, rising ? 6 : 7);
    const uint32_t both = new_var(), t = new_var();
    emit(b, inst::Bin{JitBinOp::And, both, ev, now});
    emit(b, inst::Bin{JitBinOp::And, t, both, before});
    return t;
}

// Fetches the bytes of a signal parameter, of a field or of a slice of one, into a scratch area
// and gives their address and length. The prefix 'last_value is taken off first and only selects
// which value is fetched.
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
    // The root must be a local or a field; a signal of the scope is not taken on this path.
    if (whole->tag() != LxTag::Local && whole->tag() != LxTag::Field) return std::nullopt;
    if (!is_byte_value_type(db_, name->ty)) return std::nullopt;
    // The parameter's subtype fixes the length of every actual; a slice's bounds lie a constant
    // apart.
    uint32_t n = 0;
    if (slice) {
        std::optional<uint32_t> count = translate_slice_count(*this, *slice);
        // Bounds may vary as long as the count does not: x(i + 7 downto i) counts 8 bytes. An
        // empty slice is refused.
        if (!count || *count == 0) return std::nullopt;
        n = *count;
    } else {
        const TypeId t = name->ty;
        if (!type_is_static(ctx_.interp.statics, db_, t)) return std::nullopt;
        auto r = cached_scalar_range(ctx_, t, frame_);
        // The length taken from the subtype must not be negative and must fit the scratch limit,
        // since the area is reserved while translating.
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
        // If a bound's expression moved on to another block, the instructions after it would no
        // longer follow in block b, so the slice is given up.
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
    // Copies n bytes into the area. The result is thus a snapshot: a later change of the signal
    // does not alter it.
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHFetch)}, std::nullopt,
                     {JitOperand::var(*h), JitOperand::imm(last ? 1 : 0), JitOperand::var(out), JitOperand::imm(n)}});
    return ByteValue{out, n};
}

// Ends the block with a suspend. The timeout, the sensitivity set and the flags are made ready
// first, as they are the three words the suspend carries. Without a condition the process goes on
// at the next operation; with one, a block of its own tests it at each resume and suspends again
// while it is false.
bool FunctionTranslator::chain_wait(uint32_t b, uint64_t k, const op::Wait& w) {
    if (!procedure_ || inline_) return false;
    const uint32_t next = op_blk(k + 1);
    // A wait marked `forever` ignores its timeout, so none of the timeout's code or checks is made
    // for it.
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
            // The entry puts -1 before the timeout, which holds when the timeout is not negative.
            // Setting `known` to 0 then tells the code below that no test is needed at the wait
            // itself.
            chain_orders_.push_back({{int64_t{-1}, std::nullopt, std::nullopt}, {std::nullopt, std::nullopt, entry}});
            known = 0;
        }
        if (!known) {
            if (std::optional<uint32_t> slot = chain_constant_slot(*w.timeout)) {
                chain_orders_.push_back({{int64_t{-1}, std::nullopt, std::nullopt}, {std::nullopt, slot, std::nullopt}});
                known = 0;
            }
        }
        // A timeout known to be negative takes this path too, and its test then leaves each time,
        // so the interpreter reports it.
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
        // One name that is not a whole signal of the kernel spoils the fixed set. It is emptied,
        // and the handles of all names are collected at run time instead.
        if (!v || v->signal().view || v->signal().parts || kernel::idx(v->signal().id) >= ctx_.kernel.signals.size()) {
            fixed.clear();
            break;
        }
        fixed.push_back(kernel::SignalPart::whole(v->signal().id));
    }
    // The size is compared so that the constant set is used only when it covers each name of the
    // wait.
    if (!fixed.empty() && fixed.size() == w.on.size()) {
        set = constant(b, kernel::intern_sensitivity(ctx_.kernel, fixed));
    } else if (!w.on.empty() && !w.forever) {
        std::vector<uint32_t> handles;
        // All handles are made before the first is added. Making one may itself call the runtime
        // or be refused, and this way the additions and SensMake follow each other directly.
        // SensMake has no operands: it builds the set from what was added.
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
        // The value -1 stands for no sensitivity set, as opposed to the number of one.
        set = constant(b, -1);
    }
    // An edge of a signal of the body's scope: the kernel wakes the process at that edge only.
    int64_t trigger = 0;
    if (w.until && !w.forever && !w.on.empty() && !engine_switches().no_triggers)
        if (std::optional<uint32_t> t = chain_trigger(*w.until)) trigger = 8 | static_cast<int64_t>(uint64_t{*t} << 32);
    // The low bits say 1 for a timeout, 2 for a wait without end and 8 for a trigger, whose number
    // sits in the upper 32 bits. Trigger 3 with a timeout gives 3 * 4294967296 + 8 + 1 =
    // 12884901897.
    uint32_t flags = constant(b, (timed ? 1 : w.forever ? 2 : 0) | trigger);
    // An edge of a signal parameter: its trigger made at run time from the handle.
    std::optional<uint32_t> param_trigger;
    // Tried only when no constant trigger was found, so the two never meet in the same flags word.
    if (!trigger && w.until && !w.forever && !w.on.empty() && !engine_switches().no_triggers)
        param_trigger = chain_param_trigger(b, *w.until);
    if (param_trigger) {
        const uint32_t with = new_var();
        emit(b, inst::Bin{JitBinOp::Or, with, flags, *param_trigger});
        flags = with;
    }
    chain_budget_refill(b);
    // The simple case: nothing is tested on resume, so the suspend can name the next operation
    // directly.
    if (!w.until || w.forever) {
        f_.blocks[b].term =
            term::Suspend{std::array<uint32_t, 3>{*t, set, flags}, next, chain_leaves_ ? int64_t{kChainLeaves} : 0};
        return true;
    }
    // A condition: tested at each resume, waited for again on the same set while false, with the
    // time left when there is a timeout (leaving at the deadline).
    std::optional<uint32_t> deadline;
    // The deadline is fixed once, before the first suspend. Each later wait takes the time left
    // from it, so false wake-ups do not stretch the timeout.
    if (timed) {
        const uint32_t now = new_var();
        deadline = new_var();
        emit(b, inst::Now{now});
        emit(b, inst::Bin{JitBinOp::WrapAdd, *deadline, now, *t});
    }
    const uint32_t r = new_block();
    f_.blocks[b].term = term::Suspend{std::array<uint32_t, 3>{*t, set, flags}, r, 0};
    // Taken after r is made, so the blocks from here on are those the condition adds. They are
    // marked together with r further down.
    const size_t retest_first = f_.blocks.size();
    // Clears the position, since the test after a resume belongs to no operation that the
    // interpreter could go on at.
    if (chain_leaves_) emit(r, inst::Pos{0});
    std::optional<uint32_t> c = expr(r, *w.until);
    if (!c) return false;
    // The interpreter cannot test the condition again after a resume: these blocks never leave.
    chain_retests_.insert(r);
    for (size_t i = retest_first; i < f_.blocks.size(); ++i) chain_retests_.insert(static_cast<uint32_t>(i));
    const uint32_t again = new_block();
    // Without a timeout the second wait reuses the set and the flags of the first and passes 0 as
    // its time.
    if (!timed) {
        f_.blocks[r].term = term::Branch{*c, next, again};
        const uint32_t z = constant(again, 0);
        f_.blocks[again].term = term::Suspend{std::array<uint32_t, 3>{z, set, flags}, r, 0};
        return true;
    }
    const uint32_t left_block = new_block();
    // The condition comes before the deadline, though both lead to the next operation; only a
    // false condition needs the time left.
    f_.blocks[r].term = term::Branch{*c, next, left_block};
    const uint32_t now = new_var(), left = new_var(), out = new_var();
    emit(left_block, inst::Now{now});
    emit(left_block, inst::Bin{JitBinOp::WrapSub, left, *deadline, now});
    // With a wait of 50 begun at 100 the deadline is 150. Waking at 120 leaves 30 and waits again;
    // waking at 150 leaves 0 and goes on, even though the condition is false.
    emit(left_block, inst::Bin{JitBinOp::Eq, out, left, constant(left_block, 0)});
    f_.blocks[left_block].term = term::Branch{out, next, again};
    // Keeps the timeout bit 1 and adds bit 4, which the constant flags of the first wait do not
    // carry. The trigger has to be added again too, or the second wait would lose it.
    uint32_t again_flags = constant(again, 5 | trigger);
    if (param_trigger) {
        const uint32_t with = new_var();
        emit(again, inst::Bin{JitBinOp::Or, with, again_flags, *param_trigger});
        again_flags = with;
    }
    f_.blocks[again].term = term::Suspend{std::array<uint32_t, 3>{left, set, again_flags}, r, 0};
    return true;
}

// Translates a physical value times a real, a real times a physical value, and a physical value
// divided by a real. The runtime makes the calculation; the real operand travels as the bits of a
// double in an integer word.
std::optional<uint32_t> FunctionTranslator::chain_phys_real(uint32_t b, const Lx& e) {
    const auto* x = e.get_if<lx::Binary>();
    if (!x || (x->op != PredefOp::Mul && x->op != PredefOp::Div) || !word_type(db_, e.ty) ||
        sema::base_kind(db_, e.ty) != sema::TypeKind::Physical)
        return std::nullopt;
    const bool left = is_real_class(db_, x->a->ty), right = is_real_class(db_, x->b->ty);
    // Exactly one operand must be real, and in a division it must be the divisor: 10 ns / 2.0 is
    // taken, 2.0 / 10 ns is not.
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
    // The physical operand always comes first, whichever side it was written on; the last operand
    // is 1 for a division and 0 for a multiplication.
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::PhysReal)}, t,
                     {JitOperand::var(*w), JitOperand::var(*r), JitOperand::imm(x->op == PredefOp::Div ? 1 : 0)}});
    return t;
}

// Makes the trigger bits for a condition that is just rising_edge or falling_edge of a signal
// parameter. The signal differs from call to call, so the bits come from the handle at run time
// and the caller joins them to the flags with an or.
std::optional<uint32_t> FunctionTranslator::chain_param_trigger(uint32_t b, const Lx& until) {
    const auto* c = until.get_if<lx::Call>();
    if (!c || c->args.size() != 1 || c->object) return std::nullopt;
    const std::optional<std::string> package = ieee_package_name(ctx_.interp, c->func);
    if (!package || *package != "std_logic_1164") return std::nullopt;
    const std::optional<NativeKind> k = select_native(db_, *package, c->func);
    if (!k || (k->tag != NativeKind::RisingEdge && k->tag != NativeKind::FallingEdge)) return std::nullopt;
    const auto* a = std::get_if<lx::ActualArg>(&c->args[0].kind);
    const auto* l = a && a->actual ? a->actual->get_if<lx::Local>() : nullptr;
    // Only the parameter itself is taken; for a field or an element the wait works without a
    // trigger.
    if (!l || !chain_signals_.contains(l->slot)) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHTrigger)}, t,
                     {JitOperand::var(l->slot), JitOperand::imm(k->tag == NativeKind::RisingEdge ? 1 : 0)}});
    return t;
}

// Finds the kernel's trigger for a condition that is just an edge of a signal of the scope, and
// gives its number. None is no refusal: the wait is then made on its sensitivity set alone, and
// the condition is tested at each resume either way.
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
    // The trigger watches a single logic value, so signals stored in another way or with more than
    // one element are turned down.
    if (repr.kind != kernel::ReprKind::Logic || repr.count != 1) return std::nullopt;
    kernel::TriggerLeaf leaf;
    leaf.signal = kernel::idx(id);
    leaf.kind = k->tag == NativeKind::RisingEdge ? 1 : 0;
    return kernel::intern_leaf_trigger(ctx_.kernel, leaf);
}

// Drives a byte array onto a signal parameter or a part of it. The part is described by a pinned
// path and the value by address and length, so one runtime operation drives all its elements.
bool FunctionTranslator::chain_bytes_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    // The part: a signal parameter, a field of one, or a slice of static bounds of either.
    std::vector<Place> places;
    const Lx* whole = &a.target;
    if (const auto* x = a.target.get_if<lx::Slice>()) {
        const auto* r = x->range ? std::get_if<lx::Explicit>(&x->range->kind) : nullptr;
        std::optional<int64_t> l = r ? known_int(r->left) : std::nullopt;
        std::optional<int64_t> rr = l ? known_int(r->right) : std::nullopt;
        if (!rr || !x->prefix) return refuse("a slice drive of bounds not known here");
        // For p(7 downto 4) the path holds one slice place with 7, the direction and 4, and
        // `whole` becomes p. Without a slice the path stays empty and the target is all of
        // `whole`.
        places.push_back(Place::slice(*l, r->dir, *rr));
        whole = &*x->prefix;
    }
    if (whole->tag() != LxTag::Local && whole->tag() != LxTag::Field) return false;
    std::optional<uint32_t> h = chain_handle(b, *whole);
    if (!h) return false;
    std::optional<uint64_t> delay;
    // A missing delay counts as 0. One that is not known now, or is negative, is refused, because
    // the delay goes into the operation as a constant.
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

// Chooses the way a signal assignment is made. Several waveform elements, or a delay not known
// now, go to chain_wave_drive; byte arrays go to chain_bytes_drive; a single scalar value is
// driven here. Assignments with a reject limit reach neither of the last two.
bool FunctionTranslator::chain_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (a.waveform.size() > 1 || (a.waveform.size() == 1 && a.waveform[0].second && !known_int(*a.waveform[0].second)))
        return chain_wave_drive(b, k, a);
    if (!a.reject && a.delay != DelayKind::Reject && a.waveform.size() == 1 && a.waveform[0].first &&
        !word_type(db_, a.target.ty) && is_byte_value_type(db_, a.target.ty))
        return chain_bytes_drive(b, k, a);
    // Here false is returned without a reason of its own, while `refuse` below names one for
    // assignments that are of the right form but cannot be proved.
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
    // A known value is judged by itself, another by the range of its subtype. For a target of 0 to
    // 15, a known 16 is refused, a value of subtype 0 to 7 needs nothing, and a plain integer gets
    // the run-time check below.
    if (!target || !(known_value ? *known_value >= target->first && *known_value <= target->second
                                 : value && value->first >= target->first && value->second <= target->second)) {
        // Checked before the drive when the interpreter can make the operation again (and
        // report it where it lies).
        if (!target || known_value || !chain_leaves_) return refuse("a drive whose value may lie outside its target's subtype");
        // Must stand before the drive: once the drive is made, the interpreter could not repeat
        // the operation without driving twice.
        emit(b, inst::Check{*v, target->first, target->second, a.target.ty.value, true});
    }
    std::optional<uint32_t> d;
    // The delay was shown above to be known and not negative, so this only brings it into a
    // variable.
    if (a.waveform[0].second && !(d = expr(b, *a.waveform[0].second))) return false;
    if (!d) d = constant(b, 0);
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigHDrive)}, std::nullopt,
                     {JitOperand::var(*h), JitOperand::var(*v), JitOperand::var(*d), JitOperand::imm(a.target.ty.value),
                      JitOperand::imm(a.delay == DelayKind::Transport ? 1 : 0)}});
    go(b, k + 1, k);
    return true;
}

}  // namespace vexa::sim::translator
