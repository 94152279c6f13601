/*
 * Turns operations of a code body into blocks of jit instructions. op_block picks a lowering by
 * the operation's tag, fills the block op_blk(k) and ends it through go, which adds a budget test
 * to jumps that lead backwards. A lowering that does not fit returns false or an empty optional,
 * and many callers then cut the block back to a saved mark and try the next one. Run-time cases
 * with no translated path end in GiveUp, which hands over to the interpreter. loops_ carries a
 * loop's last value and step from ForInit to ForNext, so the ForInit has to be translated first.
 * clean_entry_ops works out flow facts from the successor lists.
 */
#include "sim/jit/translate/function_translator.h"

namespace vexa::sim::translator {

// The operations each one may go on at.
std::vector<std::vector<uint64_t>> operation_successors(const Code& code) {
    // Successors are plain indexes and are not limited to n: a fall-through from the last
    // operation yields n itself. Whoever walks these lists has to drop such values, as
    // clean_entry_ops does.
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
            // The end is listed beside the alternatives although case_block branches only to the
            // alternatives. For clean_entry_ops an extra edge errs on the careful side: it can
            // only make more operations dirty or passed by.
            to.push_back(x->end);
            for (const auto& alt : x->alts) to.push_back(alt.second);
        } else if (const auto* x = op.get_if<op::ForInit>()) {
            to.insert(to.end(), {k + 1, x->exit});
        } else if (const auto* x = op.get_if<op::ForNext>()) {
            to.insert(to.end(), {k + 1, x->body});
            if (x->fast) to.push_back(*x->fast);
        } else if (op.tag() != CodeOpTag::Return && op.tag() != CodeOpTag::End) {
            // Return and End have no successors. Any other tag not handled above, Call and Wait
            // included, goes on at the next operation.
            to.push_back(k + 1);
        }
    }
    return next;
}

// Fills two tables with one entry per operation. clean_ comes from a flood over the successor
// lists, passed_by_ from the forward span of each branching operation. The flood does not start at
// operation 0, so code that cannot be reached may mark others dirty too.
void FunctionTranslator::clean_entry_ops() {
    const uint64_t n = code_.ops.size();
    const std::vector<std::vector<uint64_t>> next = operation_successors(code_);
    // Clean until a path from the start reaches it through a call or an operation that may show.
    clean_.assign(n, true);
    std::vector<uint64_t> work;
    // The flag is cleared before the push, so an operation enters the work list at most once and
    // the flood ends even when the code has loops.
    auto dirty = [&](uint64_t k) {
        if (k < n && clean_[k]) {
            clean_[k] = false;
            work.push_back(k);
        }
    };
    // A call dirties what follows it, not itself. With an assignment at 0, a call at 1 and an
    // assignment at 2, operations 0 and 1 stay clean and 2 does not; if 2 jumped back to 0, all
    // three would be dirty.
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
        // Marks everything strictly between the branch and its farthest target. A JumpIfNot at 3
        // with target 7 marks 4, 5 and 6; operation 7, where the paths meet, is not marked by it.
        // For a ForInit this covers the loop body, which a null range skips.
        uint64_t far = 0;
        for (const uint64_t to : next[j]) far = std::max(far, to);
        for (uint64_t k = j + 1; k < far && k < n; ++k) passed_by_[k] = true;
    }
}

// Answers true whenever it cannot tell: beyond 64 levels of nesting, and for expression kinds it
// has no case for. A false answer therefore means that the whole tree was looked at and nothing in
// it counted as impure.
bool FunctionTranslator::may_call_impure(const Lx& e, int depth) const {
    if (depth > 64) return true;
    // An absent operand calls nothing, so optional parts can be handed over without a test.
    auto go = [&](const Lx* x) { return x && may_call_impure(*x, depth + 1); };
    // An invalid id, or a declaration that is no subprogram, does not count as impure, so a Binary
    // without a function of its own depends on its operands alone. Impure subprograms declared in
    // a Protected region are let through as well.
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
        // Only a range written with two bounds can be searched for calls; any other form, or no
        // range at all, counts as impure.
        const auto* r = x->range ? std::get_if<lx::Explicit>(&x->range->kind) : nullptr;
        return !r || go(x->prefix.get()) || go(&r->left) || go(&r->right);
    }
    if (const auto* x = e.get_if<lx::Aggregate>()) {
        for (const LElement& el : x->elements) {
            // A choice that is an expression is searched like any operand. The others and field
            // choices hold nothing to evaluate; a choice of another kind, such as a range, is not
            // searched and makes the answer true.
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
        // With an object prefix only the prefix's kind decides, and the purity of the function is
        // not looked at; without one the function itself has to pass. The arguments are searched
        // in both cases.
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
    // A kind of expression added later lands here and counts as impure until it gets a case above.
    return true;
}

// Own means declared in a Protected region and called without an object prefix. Procedure calls
// are found from the operation itself, function calls from the expressions it holds.
bool FunctionTranslator::calls_own_method() const {
    auto own = [&](DeclId d) {
        const sema::RegionId r = d.valid() ? db_.decls[d].region : sema::RegionId{};
        return r.valid() && db_.regions[r].kind == sema::RegionKind::Protected;
    };
    for (const CodeOp& op : code_.ops) {
        if (const auto* c = op.get_if<op::Call>(); c && !c->object && own(c->proc)) return true;
        // operation_expr numbers an operation's expressions from 0 and returns null past the last
        // one, which is what ends this loop.
        for (uint32_t k = 0;; ++k) {
            const Lx* e = operation_expr(op, k);
            if (!e) break;
            if (const auto* c = e->get_if<lx::Call>(); c && !c->object && own(c->func)) return true;
        }
    }
    return false;
}

// Only records a reason and leaves the code alone: op_block calls it once the stores for an
// assignment target have failed. It says nothing outside a method, in an inlined body, or when the
// root is not a variable in the object's own scope.
void FunctionTranslator::object_variable_refusal(const Lx& e) {
    if (!object_ || inline_) return;
    const Lx* root = &e;
    // Peels the target down to what it starts from: for a field of an element of a variable, two
    // steps lead to the variable's name. A chain deeper than the limit leaves a root that is no
    // Name, and then no reason is given.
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
    // The recursion passes the prefix, so the type test at the end sees the root local and not the
    // field. A word field of a record local is accepted, a word local by itself is not.
    if (const auto* f = e.get_if<lx::Field>()) return frame_record_field(*f->prefix);
    if (const auto* ix = e.get_if<lx::Index>()) {
        for (const Lx& i : ix->indexes)
            if (i.tag() != LxTag::Const) return false;
        return frame_record_field(*ix->prefix);
    }
    const auto* l = e.get_if<lx::Local>();
    // A slot with an entry in arrays_ or slots_ is refused, since such a local has a form of its
    // own in this code.
    return l && !word_type(db_, e.ty) && !arrays_.contains(l->slot) && !slots_.contains(l->slot);
}

// Looks at the operations from the loop's target to its jump, both included, by index and not by
// path: for a jump from 9 back to 4 it tests 4 to 9. A wait in a branch that is seldom taken still
// counts.
bool FunctionTranslator::loop_may_wait(uint64_t to, uint64_t from) const {
    for (uint64_t k = to; k <= from && k < code_.ops.size(); ++k) {
        const CodeOpTag tag = code_.ops[k].tag();
        if (tag == CodeOpTag::Wait || tag == CodeOpTag::Call) return true;
    }
    return false;
}

// Sets the block's terminator, so it has to be the last thing done to block b. A jump from an
// operation to itself counts as a loop, because only a target greater than from is taken as
// forward.
void FunctionTranslator::go(uint32_t b, uint64_t to, uint64_t from) {
    // A chain form's loop that waits or calls is no runaway: it needs no budget.
    if (to > from || !budget_ || (chain_ && loop_may_wait(to, from))) {
        f_.blocks[b].term = term::Jump{op_blk(to)};
        return;
    }
    // A loop: the budget is the interpreter's per-call operation limit; when it is spent the
    // interpreter runs the call again and reports it.
    const uint32_t spent = new_var();
    // Only tests whether the budget is at or below zero; go itself never lowers it.
    emit(b, inst::Bin{JitBinOp::Le, spent, *budget_, constant(b, 0)});
    if (!leave_) {
        // A chain form leaves at the loop's target: the interpreter makes the next pass.
        auto [at, fresh] = chain_budget_leaves_.try_emplace(to, 0);
        // All jumps back to one target share a single leaving block, made when the first of them
        // is translated.
        if (fresh) {
            at->second = new_block();
            // The position is the target's index plus one: leaving at a loop that starts at
            // operation 4 emits 5.
            emit(at->second, inst::Pos{static_cast<uint32_t>(to + 1)});
            f_.blocks[at->second].term = term::GiveUp{};
        }
        f_.blocks[b].term = term::Branch{spent, at->second, op_blk(to)};
        return;
    }
    // Outside the case above, one leaving block serves every loop, as the whole call is run again
    // and no position is needed.
    f_.blocks[b].term = term::Branch{spent, *leave_, op_blk(to)};
}

// Puts the budget back to its full limit. Code that is no chain form keeps a single budget for the
// call, so nothing is emitted for it.
void FunctionTranslator::chain_budget_refill(uint32_t b) {
    if (chain_ && budget_) emit(b, inst::Const{*budget_, budget_limit_});
}

// Packs the selector's bytes into one word and compares it with a key for each choice, so that a
// choice costs one comparison. All choices are evaluated while translating and must be arrays of
// one common length from 1 to 8.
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
            // The first choice sets len and the later ones have to match it, because the keys
            // carry no length: the bytes 1 and the bytes 1, 0 would both give the key 1.
            if (a.length() == 0 || a.length() > 8 || (len != 0 && a.length() != len)) return false;
            uint64_t key = 0;
            for (uint64_t i = 0; i < a.length(); ++i) {
                const Value x = array_get(a, i);
                // A value outside 0 to 255 would spill into the neighbouring byte of the key and
                // could make two different choices equal.
                if (!x.is_int() || x.int_value() < 0 || x.int_value() > 255) return false;
                // The elements 1 and 2 give 1 | (2 << 8) = 513.
                key |= static_cast<uint64_t>(x.int_value()) << (8 * i);
            }
            len = a.length();
            tests.push_back({static_cast<int64_t>(key), false, to});
        }
    }
    // Without a single array choice, as when others stands alone, there is no length to hold the
    // selector to.
    if (len == 0) return false;
    std::optional<ByteValue> v = bytes_in(b, [&] { return translate_bytes_value(*this, c.expr); });
    // Another length is the interpreter's to report.
    if (!v || v->len != len) return false;
    uint32_t x = constant(b, 0);
    // Builds the selector's word at run time in the same byte order as the keys. For the bytes 1
    // and 2 the sum goes 0, then 1, then 1 + 2 * 256 = 513, which equals the key made above.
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
            // The others entry ends the chain without a comparison. Tests behind it would never be
            // reached, so it has to be the last in the list.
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
    // Reached when no choice matched and there is no others.
    f_.blocks[at].term = term::GiveUp{};
    return true;
}

// Byte arrays go to byte_case_block and words are handled here; a matching case is refused for
// both. The tests run in source order, each in the block that the one before it leaves on a miss.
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
    // Choices have to be known while translating. One that is not static, or is no integer, makes
    // the whole operation fail.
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
                // The right bound is evaluated only when the left one is known, so testing hi
                // alone covers both bounds and a range that is not explicit. That is also why ex
                // can be used freely below.
                std::optional<int64_t> hi = lo ? value(ex->right) : std::nullopt;
                if (!hi) return false;
                // Puts the bounds in rising order, which both the null test and the emitted
                // comparisons expect: 7 downto 4 becomes 4 and 7, while 4 downto 7 becomes 7 and 4
                // and is dropped.
                if (ex->dir == Dir::Downto) std::swap(*lo, *hi);
                // A null range chooses nothing.
                if (*lo <= *hi) tests.push_back({*lo, *hi, false, to});
            } else {
                return false;
            }
        }
    }
    // Evaluated once, in block b, and shared by all the test blocks. It comes after the choices so
    // that an unsupported choice fails before anything has been emitted.
    std::optional<uint32_t> x = expr(b, c.expr);
    if (!x) return false;
    uint32_t at = b;
    for (const Test& t : tests) {
        if (t.others) {
            go(at, t.to, k);
            return true;
        }
        const uint32_t in = new_var();
        // A single value takes one comparison, a range takes two joined by And. For the range 4 to
        // 7 a selector of 5 gives 1 and 1, hence a hit; 9 gives 1 and 0, hence a miss.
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

// Stores a word already computed in v into a local, a field of the object or an element of one. It
// returns false before emitting a store when the place has no variable here or its range is not
// known.
bool FunctionTranslator::store_word_place(uint32_t b, const Lx& e, uint32_t v) {
    std::optional<std::pair<int64_t, int64_t>> range = static_range(e.ty);
    if (!range || !word_type(db_, e.ty)) return false;
    std::optional<uint32_t> target;
    if (const auto* l = e.get_if<lx::Local>()) {
        // Slots below params_ are parameters, and only the writable ones may be stored to.
        if ((l->slot < params_ && !writable_param(l->slot)) || !slot_type(l->slot)) return false;
        target = slot_var(l->slot);
    } else if (e.tag() == LxTag::Name || e.tag() == LxTag::Index) {
        target = field_var(e);
    }
    if (!target) return false;
    // The check comes before the copy, so a value out of range never reaches the variable.
    emit(b, inst::Check{v, range->first, range->second, e.ty.value, true});
    emit(b, inst::Copy{*target, v});
    if (const auto* ix = e.get_if<lx::Index>()) {
        // field_var has accepted this target, which is why the prefix can be taken as a Name and
        // the first index as static without another test. The variable is marked as written under
        // the same declaration and index.
        const uint32_t d = ix->prefix->get_if<lx::Name>()->decl.value;
        element_vars_[{d, *static_index(ix->indexes[0])}].written = true;
        assigned_fields_.insert(d);
    } else if (const auto* n = e.get_if<lx::Name>()) {
        fields_[n->decl.value].written = true;
        assigned_fields_.insert(n->decl.value);
    }
    return true;
}

// Tries the special lowerings first and the general call of translated code last. Each way out
// either ends block b or returns what refuse gives for a reason that names the callee, so the
// order also decides which reason is reported.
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
        // Cutting back to the mark removes only instructions added to b. Blocks and variables that
        // the attempt made stay in f_, with nothing in b that leads to them.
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
            // The bound call has two ways out: general, where the interpreter takes over, and
            // cont, where the translated code goes on with the next operation.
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
    // Tests every composite argument before the call is emitted, so that a refusal can name the
    // argument at fault. Arguments and parameters are matched by position.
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
            // For a slice the array under it has to be one this code can write; the slice itself
            // has no entry.
            const ArrayParam* a = array_param(sl ? *sl->prefix : *x);
            if (!a || !(a->local || a->writable)) return refuse(fmt::format("a call of {}: argument {}", callee, i));
            continue;
        }
        // A trial run: the bytes are translated only to see whether it works, and then the
        // instructions are dropped. The real translation happens in translate_procedure_call.
        const size_t mark = f_.blocks[b].insts.size();
        const uint32_t area = f_.area_size;
        const bool passed = bytes_in(b, [&] { return translate_bytes_value(*this, *x); }).has_value();
        f_.blocks[b].insts.resize(mark);
        // Gives back the area the trial took, but never goes below tables_end_, where tables may
        // have been placed meanwhile. From 32 before and 48 after the trial it returns to 32, or
        // to 40 if the tables now end there.
        f_.area_size = std::max(area, tables_end_);
        if (!passed) return refuse(fmt::format("a call of {}: argument {}", callee, i));
    }
    const uint32_t general = new_block();
    f_.blocks[general].term = term::GiveUp{};
    // Returns the block in which the caller goes on after the call; general is the exit it can use
    // when the translated path does not hold at run time.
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
                // The operation counts as translated, as a block that gives up, so a reason noted
                // on the way must not remain.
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
    // Only the root decides whether the record may be written: for a field of a field of a local
    // it is the local that needs an entry in records_, held locally or writable.
    const Lx* root = &actual;
    while (const auto* f = root->get_if<lx::Field>()) root = &*f->prefix;
    const auto* l = root->get_if<lx::Local>();
    auto it = l ? records_.find(l->slot) : records_.end();
    if (it == records_.end() || !(it->second.local || it->second.writable)) return std::nullopt;
    std::optional<FlatPlace> at = flat_place(actual);
    std::shared_ptr<const FlatLayout> layout = record_layout(ctx_, frame_, layouts_, t);
    // The image is moved as raw bytes, so the formal's layout has to equal the actual's. An empty
    // record is refused as well.
    if (!at || !at->layout || !layout || !same_layout(layout.get(), at->layout) || layout->size == 0) return std::nullopt;
    std::optional<uint32_t> off = bytes_area(static_cast<uint32_t>(layout->size));
    if (!off) return std::nullopt;
    RecordCopy c{new_var(), layout, 0, {}};
    // place is the actual's own address and ptr will be the copy's; both are kept so that the
    // bytes can be moved back.
    c.place = at->offset == 0 ? at->ptr : address(b, at->ptr, constant(b, static_cast<int64_t>(at->offset)));
    emit(b, inst::Area{c.ptr, *off});
    // With an initial value the copy starts from that and the actual's bytes are not read; place
    // still tells where the result belongs.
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
    // byte_argument_words is given no block, so this has to be set before it is called.
    call_block_ = b;
    std::optional<ByteArgWords> w = byte_argument_words(*this, check, actual);
    // At least one byte is reserved, so a length of zero still gets an offset. The early return
    // below then keeps the actual's own pointer and copies nothing.
    std::optional<uint32_t> off = w ? bytes_area(std::max<uint32_t>(w->n, 1)) : std::nullopt;
    if (!off) return std::nullopt;
    ByteCopy c{*w, w->ptr};
    if (w->n == 0) return c;
    // From here on words.ptr is the copy the callee gets, while the second member of c keeps the
    // actual's address from before.
    c.words.ptr = new_var();
    emit(b, inst::Area{c.words.ptr, *off});
    // An out formal of a constrained subtype starts at its default, any other at the actual.
    if (out && std::holds_alternative<check::Array>(check)) {
        // The default of an element is the left bound of its subtype: with elements of range 5 to
        // 9 and a length of 4, four bytes of 5 are filled in. A range that is not in the plain
        // form expected here is refused.
        auto element = cached_scalar_range(ctx_, ctx_.interp.run_types[actual.ty].element, frame_);
        if (!element || element->fast_kind != 3 || element->dir > 1) return std::nullopt;
        emit(b, inst::MemFill{c.words.ptr, constant(b, w->n), constant(b, element->left)});
    } else {
        emit(b, inst::MemMove{c.words.ptr, w->ptr, constant(b, w->n)});
    }
    return c;
}

// Returns true when the operation has been given its code with the block ended, and false when
// this form cannot hold it. The block b may change on the way, so later steps use b and never
// op_blk(k) again.
bool FunctionTranslator::op_block(uint64_t k) {
    uint32_t b = op_blk(k);
    const CodeOp& op = code_.ops[k];
    op_ = k;
    // An operation without a position of its own keeps the one set before it.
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
        // Both branches write the same variable v, 1 or 0, before they meet in join, so v is set
        // whichever way was taken.
        const uint32_t yes = new_block(), no = new_block(), join = new_block(), v = new_var();
        if (!condition_branch(b, *whole, yes, no)) return false;
        emit(yes, inst::Const{v, 1});
        f_.blocks[yes].term = term::Jump{join};
        emit(no, inst::Const{v, 0});
        f_.blocks[no].term = term::Jump{join};
        // The key is the address of the expression node, which belongs to this operation only;
        // hence the clearing at the start of each operation.
        precomputed_.emplace(whole, v);
        b = join;
    }
    // Both lambdas hold b by reference, so they act on the join block if b was replaced above.
    auto next = [&] { go(b, k + 1, k); };
    // Stores into a word slot in the order value, check, copy, and then goes on. It fails for a
    // type without a known range and for a parameter that is not writable.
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
            // The forms are tried from here in a fixed order, and block b is cut back to this mark
            // between them, since a form may have emitted instructions before it found that it
            // does not fit.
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
            // Locals kept as reals go first, because the word path below expects a static integer
            // range.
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
                // Each shape of target has its own key: record and field, record and kDesignated
                // for a Deref, array and constant index, or the declaration alone. field_var
                // accepted the target, so the prefixes are taken as Names without a test.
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
            // Targets that are no word local. The frame forms are given k and end the block
            // themselves, object_path_write returns the block to go on in, and the stores tried
            // last leave b open, so next() has to follow them.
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
                    // Reached only when every store has refused; it adds a reason if the target
                    // belongs to the object's own variables.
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
                // Without this a local of this kind would have no defined start value; an
                // elaboration met again in a loop resets it too.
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
            // Past the test above the local is a plain word.
            if (e.init) {
                // A constant's value in the translated call, for the bounds of later locals.
                const auto* o = db_.decls[e.decl].get_if<sema::ObjectData>();
                // The else below belongs to the inner if: known_call is tried only for a constant
                // whose value known_int could not find. Variables are left out, since a later
                // assignment would make the noted value wrong.
                if (o && o->cls == sema::ObjectClass::Constant)
                    if (std::optional<int64_t> v = known_int(*e.init)) known_[e.plain->first] = *v;
                    else if (std::optional<int64_t> c = known_call(*e.init)) known_[e.plain->first] = *c;
                return store(e.plain->first, e.plain->second, *e.init);
            }
            // No initial value: the subtype's left bound.
            auto r = cached_scalar_range(ctx_, e.plain->second, frame_);
            // The left bound is taken as written and not as the smaller one: a subtype of range 12
            // downto 4 starts at 12.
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
            // Going through go matters for a jump backwards, which needs the budget test.
            go(b, op.get_if<op::Jump>()->to, k);
            return true;
        case CodeOpTag::Assert: {
            const size_t mark = f_.blocks[b].insts.size();
            if (assert_block(b, k, *op.get_if<op::Assert>())) return true;
            f_.blocks[b].insts.resize(mark);
            return failing_assert(b, *op.get_if<op::Assert>());
        }
        case CodeOpTag::FastFor:
            // Neither this operation nor the fast target of a ForNext gets code of its own:
            // control goes on at the next operation, and ForNext returns to its body.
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
                // The yes and no blocks of the failed attempt are left unused; the code below
                // makes its own pair.
                f_.blocks[b].insts.resize(mark);
            }
            std::optional<uint32_t> c = expr(b, j.cond);
            if (!c) {
                f_.blocks[b].insts.resize(mark);
                // The last resort: the condition is left to the interpreter and only the branch on
                // its result is made here.
                if (!frame_condition(b, k, j)) return false;
                if (jit::jit_settings().why_ops) {
                    // The text of the failure has to be read before reason_ is cleared below.
                    failed_ = k;
                    why_op(k, fmt::format("[jit] {}: the interpreter evaluates the condition of operation {}: {}\n",
                                          name_, k, failure_text(false)));
                }
                // The operation has been translated after all, so the reason noted by expr must
                // not be reported for it.
                reason_.clear();
                return true;
            }
            const uint32_t yes = new_block(), no = new_block();
            // JumpIfNot jumps when the condition is false, so the true side is the one that falls
            // through.
            f_.blocks[b].term = term::Branch{*c, yes, no};
            go(yes, k + 1, k);
            go(no, j.to, k);
            return true;
        }
        // Brings every form of range to three values, left, right and asc (1 for rising), and then
        // emits the same entry code for all. The range may be explicit, or come from an array in
        // this code, an array in the frame, or a constant array.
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
            // Bounds are checked against the base type of the loop parameter, not its subtype.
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
                // Three reads with selectors 1, 2 and 3 fetch the array's left bound, its right
                // bound and its direction, in that order. A reverse range swaps the first two and
                // flips the third.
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
                // A reverse range runs against the array's direction, so rising and reverse give
                // 0, as do falling and not reverse.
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
            // right is empty whenever either bound failed, so this one test covers both.
            std::optional<uint32_t> slot = right ? slot_var(fi.slot) : std::nullopt;
            if (!slot) return false;
            const uint32_t last = new_var(), step = new_var();
            // Filed under the loop's state number, with 0 for the last value and 1 for the step;
            // ForNext looks them up by the same keys.
            loops_[{fi.state, 0}] = last;
            loops_[{fi.state, 1}] = step;
            const uint32_t empty = new_var(), above = new_var(), under = new_var();
            // A rising range is empty when left > right, a falling one when left < right. For 3 to
            // 1, above is 1 and asc is 1, so empty is 1 and the body is skipped.
            emit(b, inst::Bin{JitBinOp::Gt, above, *left, *right});
            emit(b, inst::Bin{JitBinOp::Lt, under, *left, *right});
            emit(b, inst::Select{empty, asc, above, under});
            const uint32_t exit = new_block(), start = new_block();
            f_.blocks[b].term = term::Branch{empty, exit, start};
            go(exit, fi.exit, k);
            const TypeId base = sema::base_type(db_, *param);
            // The bounds are checked only on the path that enters the loop, so a null range may
            // have bounds outside the type.
            emit(start, inst::Check{*left, in_type->first, in_type->second, base.value, true});
            emit(start, inst::Check{*right, in_type->first, in_type->second, base.value, true});
            // The last value gets a variable of its own, so the end of the loop stays fixed
            // whatever the body assigns.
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
            // No entry means that the ForInit with this state has not been translated.
            if (last == loops_.end() || step == loops_.end() || !slot) return false;
            const uint32_t done = new_var();
            // The test comes before the step, so the parameter never moves past the last value.
            // For 1 to 3 the body runs with 1, 2 and 3, and at 3 the loop leaves instead of
            // stepping to 4.
            emit(b, inst::Bin{JitBinOp::Eq, done, *slot, last->second});
            const uint32_t exit = new_block(), again = new_block();
            f_.blocks[b].term = term::Branch{done, exit, again};
            go(exit, k + 1, k);
            // A wrapping add is enough: the parameter has not reached the last value, so one step
            // cannot leave the range.
            emit(again, inst::Bin{JitBinOp::WrapAdd, *slot, *slot, step->second});
            go(again, fn.body, k);
            return true;
        }
        case CodeOpTag::Call:
            return procedure_call(b, k, *op.get_if<op::Call>());
        case CodeOpTag::Wait: {
            // A chain form and a resumable form wait in different ways and there is no second
            // attempt; the failed one is cut out of the block.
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
            // A procedure's return carries no value and takes no part in the result forms below,
            // whose order matters: the frame forms come before the test that refuses other array
            // returns.
            if (procedure_ && !r.value) {
                procedure_return(b);
                return true;
            }
            const auto* sub = code_.subprogram ? db_.decls[*code_.subprogram].get_if<sema::SubprogramData>() : nullptr;
            if (r.value && array_returns_ && frame_result_) return frame_record_return(b, *r.value);
            if (r.value && array_returns_ && frame_byte_returns_) return frame_byte_return(b, *r.value, *sub->return_type);
            if (!r.value || !sub || !sub->return_type || array_returns_) return false;
            if (result_to_) {
                // Set before array_return is called, so that the operation being returned from is
                // known there.
                return_op_ = k;
                return array_return(b, *r.value, *sub->return_type);
            }
            if (result_at_ && inline_) {
                // An inlined body's record result goes on after the call.
                if (!composite_->layout || !record_return(b, *r.value)) return false;
                f_.blocks[b].term = term::Jump{inline_->cont};
                return true;
            }
            // A composite with a layout is returned as a record image, one without as a word.
            if (result_at_) return composite_->layout ? record_return(b, *r.value)
                                                      : word_return(b, *r.value, *sub->return_type);
            if (real_result_) {
                std::optional<uint32_t> v = real_expr(b, *r.value);
                if (!v || !emit_real_range_check(*this, *v, *sub->return_type)) return false;
                // The object's fields live in variables while the method runs, so they have to be
                // stored before it returns. This comes after the range check, so a result that
                // fails it leaves them unstored.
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
            // An inlined body must not leave the caller: the result goes into the variable the
            // caller reads and control jumps to cont. The fields are not stored here, because the
            // surrounding code is still running.
            if (inline_) {
                emit(b, inst::Copy{inline_->result, *v});
                f_.blocks[b].term = term::Jump{inline_->cont};
            } else {
                if (object_) store_fields(b);
                f_.blocks[b].term = term::Return{*v};
            }
            return true;
        }
        // Tags without a case cannot be translated; the caller learns this from the false.
        default:
            return false;
    }
}

}  // namespace vexa::sim::translator
