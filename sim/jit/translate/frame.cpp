/*
 * Lets compiled code work together with the interpreter's frame: it hands its words over at chosen
 * operations, so that the interpreter can take over there or make a single operation on the frame
 * before compiled code goes on. While operations are translated, methods such as
 * `drive_through_frame`, `frame_wait` and `assert_block` only reserve blocks and queue them in
 * `drives_` and `assert_fails_`. `emit_deopts` later fills those blocks through `fill_frame`, so
 * it has to run after the operations that queue them. `handed_` marks operations made on the
 * frame, and `hand_give_ups` and `makes_all` read it to decide what may be repeated. A method that
 * answers false or nothing has declined the form it was given.
 */
#include "sim/jit/translate/function_translator.h"

namespace vexa::sim::translator {

namespace {


// A target that is not a local of the call: a package or shared variable, an object an access
// value designates, or a composite parameter (the slot may refer to the actual).
bool outside_target(const sema::Db& db, const Lx& t, uint32_t params) {
    // The type asked about is that of the root name, not of the target. Storing one word element
    // of a composite parameter therefore counts as outside, while a store to a parameter that is
    // itself a word stays inside. Parameters take the lowest slots, so with two parameters slots 0
    // and 1 are parameters and slot 2 is a local.
    const Lx* e = &name_root(t);
    const auto* l = e->get_if<lx::Local>();
    return !l || (l->slot < params && !word_valued(db, e->ty));
}

// Runtime operations that only read or compute (or give up): none changes the frame.
bool reading_operation(uint8_t op) {
    // An operation missing from this list counts as one that writes. `may_change` then treats it
    // as a change, which costs a handed give-up but never repeats a write. Add an operation here
    // only if it leaves both memory and frame alone.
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
    // Among the two-operand instructions just the arithmetic ones can fail, for example on
    // overflow or a zero divisor. The remaining operators, such as comparisons, have a result for
    // any operands.
    if (const auto* b = std::get_if<inst::Bin>(&i)) {
        switch (b->op) {
            case JitBinOp::Add: case JitBinOp::Sub: case JitBinOp::Mul: case JitBinOp::Div: case JitBinOp::Rem:
            case JitBinOp::Mod: case JitBinOp::Neg: case JitBinOp::Abs:
                return true;
            default:
                return false;
        }
    }
    // The list names the instructions that cannot fail, so a kind of instruction added later
    // counts as one that may give up until it is listed here.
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
    // A runtime operation that only reads still changes something if its result lands in a
    // variable the frame fill takes. A result in a scratch variable does not count.
    if (const auto* r = std::get_if<inst::Rt>(&i)) {
        if (!reading_operation(static_cast<uint8_t>(r->op))) return true;
        return r->dst && words.contains(*r->dst);
    }
    std::optional<uint32_t> dst;
    std::visit(
        [&](const auto& x) {
            // Picks out the instructions with a plain `dst` variable at compile time. Instructions
            // without that member, or whose `dst` has another type such as an optional, leave
            // `dst` empty and count as changing no word; runtime operations were dealt with above.
            if constexpr (requires { x.dst; }) {
                if constexpr (std::is_same_v<std::decay_t<decltype(x.dst)>, uint32_t>) dst = x.dst;
            }
        },
        i);
    // A view sets four variables instead of one `dst`, so each of them is compared with the words.
    if (const auto* v = std::get_if<inst::View>(&i)) return words.contains(v->ptr) || words.contains(v->left) ||
                                                        words.contains(v->asc) || words.contains(v->len);
    return dst && words.contains(*dst);
}

}  // namespace

// Decides whether the interpreter may make operation `m.k` again from its start when the code
// gives up inside it. That holds if no failure can follow a change in the operation's blocks,
// which are its own block and the range from `m.first` up to but not including `m.end`. An
// operation in which nothing can give up also answers false, as it needs no block to leave
// through.
bool FunctionTranslator::hands_give_up(const MadeOp& m, const std::set<uint32_t>& words) const {
    std::vector<uint32_t> blocks{op_blk(m.k)};
    for (uint32_t b = m.first; b < m.end; ++b) blocks.push_back(b);
    auto inside = [&](uint32_t b) { return std::find(blocks.begin(), blocks.end(), b) != blocks.end(); };
    // A block split around an inlined call holds part of another body, so its failures are not
    // simply those of this operation.
    for (const InlineSplit& x : inlines_.splits)
        if (inside(x.block)) return false;
    bool gives_up = false;
    for (const uint32_t b : blocks) {
        const JitBlock& block = f_.blocks[b];
        // A block that already has a place to give up to keeps it.
        if (block.giveup_to) return false;
        // Frames filled, suspensions and runtime statements leave on their own.
        for (const JitInst& i : block.insts)
            if (std::holds_alternative<inst::Deopt>(i) || std::holds_alternative<inst::DResume>(i) ||
                std::holds_alternative<inst::Sync>(i) || std::holds_alternative<inst::DCall>(i))
                return false;
        // Only endings whose successors are checked below, or that leave the code, are accepted.
        // Another terminator could lead to a further block of the operation unnoticed.
        if (!std::holds_alternative<term::Jump>(block.term) && !std::holds_alternative<term::Branch>(block.term) &&
            !std::holds_alternative<term::Return>(block.term) && !std::holds_alternative<term::GiveUp>(block.term))
            return false;
        const bool ends_giving_up = std::holds_alternative<term::GiveUp>(block.term);
        // The flag is kept per block and not carried along edges. That is enough because a block
        // that changed something is refused below if it leads back into the operation.
        bool changed = false;
        for (const JitInst& i : block.insts) {
            const bool fails = may_give_up(i);
            // The test comes before this instruction's own change is recorded, so an instruction
            // that may both fail and write is accepted as the first change. An addition followed
            // by a store passes; a store followed by an addition does not, since the failing
            // addition would have the store made twice.
            if (changed && fails) return false;
            gives_up |= fails;
            changed |= may_change(i, words);
        }
        gives_up |= ends_giving_up;
        if (!changed) continue;
        // What the block changed stays: nothing of the operation may follow it.
        if (ends_giving_up) return false;
        // A jump from a changed block to another block of the operation is refused even if that
        // block cannot fail. This also covers a loop back to the block itself.
        if (const auto* j = std::get_if<term::Jump>(&block.term); j && inside(j->to)) return false;
        if (const auto* br = std::get_if<term::Branch>(&block.term); br && (inside(br->then) || inside(br->other)))
            return false;
    }
    return gives_up;
}

// Gives operations that follow a visible effect a place of their own to give up to. A plain
// give-up resumes from the frame as last filled, so a call or store the code made since then would
// be made a second time. Here the frame is filled at the failing operation instead, and the
// interpreter goes on from there. It reads `made_ops_`, `handed_` and `deopts_`, so the operations
// must have been translated before.
void FunctionTranslator::hand_give_ups() {
    const uint64_t n = code_.ops.size();
    // Bound versions keep the plain give-up (their stores go to the actuals' places).
    if (!resumable_ || inline_ || chain_ || bound_ || no_deopt_ || f_.giveup_op != 0 || made_ops_.empty()) return;
    // Operations a path reaches from one the code makes that may show (a call, a report, a
    // drive, a store outside the call's locals). One the interpreter makes on the frame is not
    // made again: the frame stands after it when the code gives up later.
    const std::vector<std::vector<uint64_t>> next = operation_successors(code_);
    // `after[k]` means that some path reaches operation k from a visible one. With straight-line
    // code and a call at 1, operations 2 and 3 are marked, but 1 itself is not unless a jump leads
    // back to it.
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
        // The successors are marked, not the operation itself. A successor equal to or past `n` is
        // the end of the code and has nothing to mark.
        for (const uint64_t t : next[k])
            if (t < n && !after[t]) {
                after[t] = true;
                work.push_back(t);
            }
    }
    // An operation is marked before it is pushed, so it enters the list at most once and the walk
    // ends even when the code has loops.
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
    // A change to one of these variables would show in a frame filled later, so `hands_give_up`
    // treats it like a store. Scratch variables are left out, because the interpreter computes
    // them again.
    words.insert(outs_.begin(), outs_.end());
    words.insert(depth_);
    for (const auto& [slot, var] : slots_) words.insert(var);
    for (const auto& [key, var] : loops_) words.insert(var);
    for (uint32_t p = 0; p < params_; ++p) words.insert(p);
    // Where each slot is first declared and each loop state first set. `try_emplace` keeps the
    // lowest operation number if the same slot or state occurs again.
    std::map<uint32_t, uint64_t> declared, loop_set;
    for (uint64_t j = 0; j < n; ++j) {
        if (const auto* e = code_.ops[j].get_if<op::Elab>(); e && e->plain) declared.try_emplace(e->plain->first, j);
        if (const auto* fi = code_.ops[j].get_if<op::ForInit>()) loop_set.try_emplace(fi->state, j);
    }
    for (const MadeOp& m : made_ops_) {
        const uint64_t k = m.k;
        // Operations no effect precedes keep the plain give-up. A call, or an operation that may
        // itself show something, is skipped because it could fail after part of its effect was
        // made, and starting it again would repeat that part.
        if (k >= n || !after[k] || (k < handed_.size() && handed_[k]) || code_.ops[k].tag() == CodeOpTag::Call ||
            may_show(code_.ops[k]) || std::find(deopts_.begin(), deopts_.end(), k) != deopts_.end() ||
            !hands_give_up(m, words))
            continue;
        const uint32_t at = new_block();
        // `fill_frame` records a refusal when there are too many words. Here that merely means the
        // operation keeps its plain give-up, so the earlier reason and position are put back and
        // the translation does not count as failed.
        const std::string reason = reason_;
        const uint64_t failed = failed_;
        if (!fill_frame(at, k, declared, loop_set, 0, frame_current(k))) {
            reason_ = reason;
            failed_ = failed;
            // The block is emptied instead of removed, which keeps the numbers of the other blocks
            // valid. Nothing refers to it, as `giveup_to` is set only after a fill that succeeded.
            f_.blocks[at] = JitBlock{};
            continue;
        }
        f_.blocks[at].term = term::Deopted{};
        // Points a block at the filled frame only if it can give up, whether by its ending or by
        // one of its instructions.
        auto hand = [&](uint32_t b) {
            JitBlock& block = f_.blocks[b];
            if (std::holds_alternative<term::GiveUp>(block.term) || std::any_of(block.insts.begin(), block.insts.end(), may_give_up))
                block.giveup_to = at;
        };
        hand(op_blk(k));
        for (uint32_t b = m.first; b < m.end; ++b) hand(b);
    }
}

// Tells whether operation `k` lies inside a loop or is skipped by an earlier conditional jump. For
// `k` = 4, a jump at 7 back to 2 answers true, and so does a conditional jump at 1 to 6.
// Straight-line code answers false.
bool FunctionTranslator::may_deopt(uint64_t k) const {
    for (uint64_t j = 0; j < code_.ops.size(); ++j) {
        const CodeOp& op = code_.ops[j];
        if (const auto* x = op.get_if<op::Jump>(); x && x->to <= k && j >= k) return true;
        // The first half is a backward jump around `k`, the second a forward one from before `k`
        // to beyond it. A plain forward jump over `k` is not looked for.
        if (const auto* x = op.get_if<op::JumpIfNot>(); x && ((x->to <= k && j >= k) || (j < k && x->to > k)))
            return true;
        if (const auto* x = op.get_if<op::ForNext>(); x && x->body <= k && j >= k) return true;
    }
    return false;
}

// Translates an assertion into a branch: a condition that holds goes on to `k + 1`, one that fails
// goes to a block where the interpreter makes the assertion and reports it. False means the
// assertion was not translated here.
bool FunctionTranslator::assert_block(uint32_t b, uint64_t k, const op::Assert& a) {
    // With warnings of the ieee packages turned off the assertion is dropped altogether, and its
    // condition is not evaluated.
    if (code_.ieee && !ctx_.interp.ieee_warnings) {
        go(b, k + 1, k);
        return true;
    }
    if (inline_ || no_deopt_ || chain_ || resumable_ || framed_ || procedure_) return false;
    // After a failure the interpreter evaluates the condition once more, so a call with effects in
    // it would show them twice.
    if (may_call_impure(a.cond)) return false;
    // Where no frame can be filled (other array locals, or no jump reaches the assertion), a
    // failure gives the call up: a pure function's direct form has shown nothing, and the
    // interpreter makes the call again and reports.
    const bool deopts = may_deopt(k) && (array_locals_.empty() || byte_locals_only());
    // Without a frame to fill, a failure could only give the whole call up, and these two forms do
    // not allow that here.
    if (!deopts && (object_ || bound_)) return false;
    std::optional<uint32_t> holds = expr(b, a.cond);
    if (!holds) return false;
    const uint32_t pass = new_block(), fail = new_block();
    f_.blocks[b].term = term::Branch{truth(b, *holds), pass, fail};
    go(pass, k + 1, k);
    // The failing block stays open until `emit_deopts` fills the frame in it. At this point the
    // later declarations have not been gone through.
    if (deopts) assert_fails_.emplace_back(fail, k);
    else f_.blocks[fail].term = term::GiveUp{};
    return true;
}

// Completes the blocks reserved during translation, each with a frame fill and an ending. If one
// fill does not fit the argument area the result is false, and the remaining blocks are left
// unfinished, so the function must not be used then.
bool FunctionTranslator::emit_deopts() {
    if (deopts_.empty() && drives_.empty() && assert_fails_.empty()) return true;
    // Where each local is declared and each loop state set first.
    std::map<uint32_t, uint64_t> declared, loop_set;
    for (uint64_t j = 0; j < code_.ops.size(); ++j) {
        if (const auto* e = code_.ops[j].get_if<op::Elab>(); e && e->plain) declared.try_emplace(e->plain->first, j);
        if (const auto* fi = code_.ops[j].get_if<op::ForInit>()) loop_set.try_emplace(fi->state, j);
    }
    // The operation's own block becomes the exit: it has no translated code, and the interpreter
    // starts at operation `k` itself.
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
        // A nonzero value tells the fill that compiled code still has something to do after it,
        // namely the block `d.drive`. A wait may use the shorter form that hands the words over
        // without naming their slots.
        const uint64_t goes_on = d.wait && wait_keeps_words(d.op) ? kKeepWords : 1;
        if (!fill_frame(d.fill, d.at, declared, loop_set, goes_on, current)) return false;
        f_.blocks[d.fill].term = term::Jump{d.drive};
    }
    return true;
}

// Decides whether a wait may hand over the layout's words as they are, in layout order, instead of
// tagging each with its slot. The words must all have values, fit the argument area, and not be
// needed by the expressions the wait evaluates on the frame.
bool FunctionTranslator::wait_keeps_words(uint64_t k) const {
    const auto* w = code_.ops[k].get_if<op::Wait>();
    if (!w) return false;
    // Every local has its value when the frame takes the words (all of the layout's), and they
    // fit the argument area with the count and the depth.
    for (uint64_t j = k; j < code_.ops.size(); ++j)
        if (code_.ops[j].tag() == CodeOpTag::Elab) return false;
    size_t n = 0;
    for_layout_words([&](uint64_t, uint32_t, uint32_t) { ++n; });
    // The argument area takes 64 words, and the count and the depth use two of them. A layout of
    // 62 words fits, one of 63 does not. `fill_frame` relies on this test, as its own limit is
    // checked only for the tagged form.
    if (n + 2 > 64) return false;
    auto reads_words = [&](const Lx& e) {
        // In this form the words are not stored under their slots, so an expression naming one of
        // them would not find its current value on the frame. An expression whose reach is
        // unknown, or which calls the program's own subprograms, is assumed to read one.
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

// Emits into `b` the words the interpreter needs to stand at operation `k`. Word 0 is the count of
// the words after it, word 1 the depth, and the rest depends on the form: the bare layout for a
// wait, nothing if the frame is current, otherwise tagged values. The caller sets the block's
// ending. `goes_on` is 0 if the interpreter takes over for good.
bool FunctionTranslator::fill_frame(uint32_t b, uint64_t k, const std::map<uint32_t, uint64_t>& declared,
                                    const std::map<uint32_t, uint64_t>& loop_set, uint64_t goes_on, bool current) {
    std::vector<uint32_t> words;
    // Tags must be in variables like the values, so each one is emitted as a constant into `b`
    // ahead of the `DArg` instructions that use it.
    auto word = [&](int64_t v) { words.push_back(constant(b, v)); };
    words.push_back(new_var());  // the count, set below
    words.push_back(depth_);
    if (goes_on == kKeepWords) {
        // Every word of the layout, in its order (`resumable_entry`).
        for_layout_words([&](uint64_t, uint32_t, uint32_t var) { words.push_back(var); });
        // The count leaves itself out but includes the depth. A layout of three words gives five
        // words here and a count of 4.
        emit(b, inst::Const{words[0], static_cast<int64_t>(words.size() - 1)});
        for (size_t i = 0; i < words.size(); ++i) emit(b, inst::DArg{static_cast<uint8_t>(i), words[i]});
        emit(b, inst::Deopt{static_cast<uint32_t>(k), static_cast<int64_t>(goes_on), false, std::nullopt});
        return true;
    }
    // A current frame already holds the values, so the depth alone is handed over and the count is
    // 1.
    if (current) {
        emit(b, inst::Const{words[0], 1});
        for (size_t i = 0; i < words.size(); ++i) emit(b, inst::DArg{static_cast<uint8_t>(i), words[i]});
        emit(b, inst::Deopt{static_cast<uint32_t>(k), static_cast<int64_t>(goes_on), false, std::nullopt});
        return true;
    }
    for (const uint32_t p : outs_) {
        if (!resumable_) break;
        // A tag has the kind of value in its upper 32 bits and the slot in its lower 32. The word
        // after it is the value, so each parameter takes two places.
        word(static_cast<int64_t>(kDeoptSlot << 32 | p));
        words.push_back(p);
    }
    // A frame form's return the interpreter makes reads only the locals its value names.
    std::optional<std::set<uint32_t>> read;
    // This narrowing is for returns alone, since after a return no other local is read. If the
    // value's reach is unknown or it calls the program's own subprograms, `read` stays empty and
    // all locals are handed over.
    if (const auto* r = frame_bytes_ ? code_.ops[k].get_if<op::Return>() : nullptr; r && r->value) {
        const ExprReach reach = expression_reach(db_, *r->value, call_region());
        if (!reach.unknown && !reach.own_calls) read.emplace(reach.locals.begin(), reach.locals.end());
    }
    auto unread = [&](uint32_t slot) { return read && !read->contains(slot); };
    // A local declared at or after the point has no value yet: the interpreter elaborates it.
    for (const auto& [slot, var] : slots_) {
        // A slot without a recorded declaration, such as a parameter, has its value from the start
        // and is handed over. For a local declared at operation 4, a fill at 4 leaves it out and a
        // fill at 5 includes it.
        auto d = declared.find(slot);
        if ((d != declared.end() && d->second >= k) || unread(slot)) continue;
        word(static_cast<int64_t>((real_slot(slot) ? kDeoptReal : kDeoptSlot) << 32 | slot));
        words.push_back(var);
    }
    // A loop state has two variables, under the keys (state, 0) and (state, 1). Passing over the
    // second key keeps the pair from being handed over twice, as the first entry pushes both after
    // a single tag.
    for (const auto& [key, var] : loops_) {
        if (key.second != 0 || read) continue;
        auto l = loop_set.find(key.first);
        auto step = loops_.find({key.first, 1});
        // A loop whose start is not before the point has no state yet, and a state without its
        // second variable cannot be described, so both are left out.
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
        // A byte array takes five places: the tag, then the pointer, the length, the left bound
        // and the direction. The bytes themselves are not copied into the words.
        word(static_cast<int64_t>(kDeoptBytes << 32 | slot));
        words.insert(words.end(), {a.ptr, a.len, a.left, a.asc});
    }
    // With the count and the depth, 31 tagged locals make exactly 64 words and still fit; one more
    // is refused. Constants already emitted stay in the block, so a caller that goes on after a
    // refusal has to clear it, as `hand_give_ups` does.
    if (words.size() > 64) {
        refuse(fmt::format("operation {}: too many values to hand to the interpreter", k));
        // Keeps the reported position within the code, as a fill after the last operation has `k`
        // equal to the number of operations.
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
    // The name alone does not tell a signal from a variable or constant, so the class of its
    // declaration decides.
    if (const auto* n = t.get_if<lx::Name>()) return signal_decl(n->decl);
    if (const auto* g = t.get_if<lx::Global>()) return signal_decl(g->decl);
    // A local can only be a signal if it is a parameter. The subprogram's declaration gives the
    // class of the parameter at that slot.
    if (const auto* l = t.get_if<lx::Local>()) {
        if (l->slot >= params_ || !code_.subprogram) return false;
        const auto* sub = db_.decls[*code_.subprogram].get_if<sema::SubprogramData>();
        const auto* o = sub ? db_.decls[sub->params[l->slot]].get_if<sema::ObjectData>() : nullptr;
        return o && o->cls == sema::ObjectClass::Signal;
    }
    if (const auto* f = t.get_if<lx::Field>()) return frame_signal(*f->prefix);
    if (const auto* ix = t.get_if<lx::Index>()) {
        // A computed index could depend on a variable that compiled code keeps, so one such index
        // refuses the whole name. Prefixes are followed to the root, and a slice is not accepted
        // on the way.
        for (const Lx& i : ix->indexes)
            if (i.tag() != LxTag::Const) return false;
        return frame_signal(*ix->prefix);
    }
    return false;
}

// `s <= v [after d]` of a scalar word value: the frame is filled for the next operation, the
// value driven through it, and the code goes on; a drive that fails leaves at the assignment.
bool FunctionTranslator::frame_drive(uint32_t b, uint64_t k, const op::SigAssign& a) {
    // A waveform of several elements, a null element or a reject limit is left to other forms. The
    // value must fit one word, as it is passed in a single operand.
    if (a.reject || a.waveform.size() != 1 || !a.waveform[0].first || !word_type(db_, a.target.ty) ||
        !frame_signal(a.target))
        return false;
    if (const std::optional<Lx>& after = a.waveform[0].second) {
        // The delay itself is not passed on, just the operation number and the value. It must
        // therefore be a constant, and a negative one is declined.
        const auto* c = after->get_if<lx::Const>();
        if (!c || !c->value.is_int() || c->value.int_value() < 0) return false;
    }
    std::optional<uint32_t> v = expr(b, *a.waveform[0].first);
    if (!v) return false;
    drive_through_frame(b, k, JitOperand::var(*v), 0);
    return true;
}

// Drives a signal parameter, a signal the process drives, or a part of one at constant places. The
// target is walked down to its root while its places are collected, and root, places and delay
// kind are put in a shared entry. The value then goes as a flat record image, as one word or as
// bytes, and `drive_through_frame` emits the drive.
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
            // The walk goes from the end of the name to its root, so the indexes of one list are
            // also taken last to first. For `s(1, 2)(3)` the places are pushed as 3, 2, 1, and the
            // reversal below makes them 1, 2, 3.
            for (size_t i = ix->indexes.size(); i-- > 0;) {
                std::optional<int64_t> x = known(ix->indexes[i]);
                if (!x) return false;
                places.push_back(Place::index(*x));
            }
            at = ix->prefix.get();
        } else if (const auto* sl = at->get_if<lx::Slice>()) {
            const auto* r = std::get_if<lx::Explicit>(&sl->range->kind);
            // Only a slice with both bounds written as constants has a place that is known now. A
            // range given in another way is refused.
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
    // Stays at this value for a signal that is no parameter; the entry then names no slot of the
    // call.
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
        // A constant delay becomes an immediate operand. Another one is computed into a variable,
        // which happens before the value is translated.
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
        // An empty record has no image to pass, so it is declined together with a record that has
        // no flat layout.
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
    // The code needs a length known now. `fast_b` is used as that length, `fast_a` is passed on
    // with the bytes, and the direction goes as 1 if `fast_dir` is 0.
    if (!r || r->fast_kind != 2 || r->fast_b < 0) return false;
    std::optional<ByteValue> v;
    const auto* agg = value.get_if<lx::Aggregate>();
    if (agg && agg->elements.size() == 1 && agg->elements[0].choices.size() == 1 &&
        std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind)) {
        // `(others => c)` of a constant element takes the target's length.
        std::optional<int64_t> c = known(agg->elements[0].value);
        // The constant has to fit one byte, and the length must be from 1 up to the scratch limit.
        // For a target of 8 elements, 8 bytes are reserved and filled with the constant.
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
    // The number of bytes is fixed by the target, so a value of another length is not driven by
    // this code.
    if (!v || v->len != static_cast<uint64_t>(r->fast_b)) return false;
    drive_through_frame(b, k, OpKind::SigParamDrive8,
                        {JitOperand::imm(*entry), JitOperand::var(v->ptr), JitOperand::imm(r->fast_a),
                         JitOperand::imm(v->len), JitOperand::imm(r->fast_dir == 0 ? 1 : 0), delay});
    ++value_drives_;
    return true;
}

// True if no operation given to the interpreter can run more than once. Operations in `deopts_`
// and those marked in `handed_` count as given, and a backward jump repeats everything from its
// target up to itself. With a jump from 7 back to 3, a given operation at 5 answers false and one
// at 9 answers true.
bool FunctionTranslator::makes_all() const {
    const uint64_t n = code_.ops.size();
    std::vector<bool> given(n, false);
    for (const uint64_t k : deopts_) given[k] = true;
    for (uint64_t k = 0; k < n && k < handed_.size(); ++k)
        if (handed_[k]) given[k] = true;
    // An operation a jump back from it or after it goes over runs again.
    for (uint64_t j = 0; j < n; ++j) {
        const CodeOp& op = code_.ops[j];
        // The default target is the next operation, which makes the range below empty. A forward
        // jump gives an empty range as well, so only backward jumps are examined.
        uint64_t to = j + 1;
        if (const auto* x = op.get_if<op::Jump>()) to = x->to;
        else if (const auto* x = op.get_if<op::JumpIfNot>()) to = x->to;
        else if (const auto* x = op.get_if<op::ForNext>()) to = x->body;
        for (uint64_t k = to; k <= j; ++k)
            if (given[k]) return false;
    }
    return true;
}

// Drives a whole word-valued signal parameter with one or two waveform elements. Unlike
// `param_drive`, the runtime is called first and the frame is filled only if the runtime does not
// take the drive, so the usual path costs no fill.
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
    // Two pairs of value and delay. The first element uses words 0 and 1, the second 2 and 3, and
    // an element without a delay keeps the zero set here. The number of elements is in the shared
    // entry, so unused words need no mark.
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
    // A nonzero result leads through `fill` to `left`, zero leads to `go_on`. `emit_deopts` writes
    // the contents of `fill` and its jump to `left`.
    const uint32_t failed = new_var(), go_on = new_block(), fill = new_block(), left = new_block();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::ParamWave)}, failed,
                     {JitOperand::imm(*entry), words[0], words[1], words[2], words[3], JitOperand::var(depth_)}});
    f_.blocks[b].term = term::Branch{failed, fill, go_on};
    // Not taken: the frame filled at the assignment, the interpreter makes it.
    f_.blocks[left].term = term::Deopted{};
    // The point of the fill is `k` and not `k + 1`, because the assignment has not been made when
    // the drive was declined.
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
        // Of the global names only package constants have a value that can be read while
        // translating. An evaluation that fails gives no constant instead of an error.
        if (!g || !is_package_constant(t_.ctx_.interp, g->decl)) return std::nullopt;
        EvalResult v = global_value(t_.ctx_, g->decl, t_.frame_);
        if (!v) return std::nullopt;
        return std::move(*v);
    }
    std::optional<uint32_t> place_static_length(TypeId) override { return std::nullopt; }
    std::optional<uint32_t> place_area(uint32_t n) override { return t_.bytes_area(n); }
    uint32_t place_add_path(PathEntry) override {
        // A path entry cannot be served from here, so the number returned is a placeholder. The
        // flag makes `record_image` throw the code away, and no instruction using that number
        // remains.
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

// Builds the flat bytes of a record value in `b` and returns the variable that points to them. If
// the builder fails or asked for a path entry, the instructions and the scratch space are taken
// back, so the caller may try another form.
std::optional<uint32_t> FunctionTranslator::record_image(uint32_t b, const Lx& e, const FlatLayout& layout) {
    const size_t mark = f_.blocks[b].insts.size();
    const uint32_t area = f_.area_size;
    RecordImageHost host(*this);
    std::optional<uint32_t> p = translate_record_expr(host, b, e, layout);
    if (p && !host.added_path) return p;
    f_.blocks[b].insts.resize(mark);
    // Scratch space goes back to its earlier size but not below `tables_end_`, since tables placed
    // in the area meanwhile must not be overwritten.
    f_.area_size = std::max(area, tables_end_);
    return std::nullopt;
}

// Translates a call whose record result is written at the address in `at`. On failure it removes
// its instructions from `b` but leaves the scratch area to its callers, which reserved the room
// for the result.
bool FunctionTranslator::record_call(uint32_t b, const lx::Call& c, TypeId ty,
                                     const std::shared_ptr<const FlatLayout>& layout, uint32_t at) {
    const size_t mark = f_.blocks[b].insts.size();
    call_block_ = b;
    call_why_ = {};
    // The caller goes on emitting into `b`, so a call whose translation moved to another block is
    // treated as failed.
    if (translate_record_call(*this, c, ty, layout, at) && call_block_ == b) return true;
    f_.blocks[b].insts.resize(mark);
    refuse(called_why(c.func));
    return false;
}

// Translates a call that returns an array of words and gives the place and length of its result.
// As with `record_call`, the translation must end in the block it began in; here the scratch space
// is restored too.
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
    // The result is read with a 64-bit load, so just a field stored as an integer can be taken
    // from the image this way.
    if (field->kind != FlatKind::Int) return std::nullopt;
    const uint32_t out = new_var();
    emit(b, inst::Load64{out, *at});
    return out;
}

// Makes a call for the sake of one field of its record result, and returns the field's address.
// The whole record needs room because the callee writes all of it. `field` describes the part and
// has meaning only if an address is returned.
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
    // A field at offset 0 shares the record's address, so no addition is emitted for it.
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
        // Describes the field as if it were an array parameter, so that `word_element` can do the
        // bounds check and the load. Bounds and length are constants from the layout, which is why
        // lengths beyond 32 bits were refused above.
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
    // The index is translated after the call, so the prefix is evaluated first.
    std::optional<uint32_t> i = r ? expr(b, x.indexes[0]) : std::nullopt;
    if (!i) return std::nullopt;
    // The area: the left bound, the ascending flag, then the elements.
    ArrayParam a;
    a.left = new_var();
    a.asc = new_var();
    // Header words come from memory because the callee decides the bounds. The left bound is at
    // byte 0, the flag at 8 and the elements from 16 on, 8 bytes each, so the third element starts
    // at byte 32.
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
    // The elements are copied in bulk without a check on each, so the range of the source must lie
    // within that of the target. A source of 0 to 10 may go into 0 to 100, while one that starts
    // at -1 is refused.
    std::optional<std::pair<int64_t, int64_t>> mine = element_range(s.target.ty), own = element_range(s.value.ty);
    if (!mine || !own || own->first < mine->first || own->second > mine->second) return false;
    std::optional<WordArrayResult> r = word_array_call(b, s.value, a.n);
    if (!r) return false;
    // An empty array has nothing to copy, but its call has been emitted and is still made.
    if (a.n > 0)
        emit(b, inst::MemMove{a.ptr, address(b, r->at, constant(b, 16)), constant(b, static_cast<int64_t>(a.n) * 8)});
    return true;
}

// The short form for drives described by the operation number, one value and the code `whole`.
// `frame_drive` passes 0 with a computed value. `frame_waveform` passes 1 and `frame_assign`
// passes 2, both with a value of zero, as the value is not computed by compiled code there.
void FunctionTranslator::drive_through_frame(uint32_t b, uint64_t k, JitOperand value, int64_t whole) {
    drive_through_frame(b, k, OpKind::SigParamDrive, {JitOperand::imm(static_cast<int64_t>(k)), value,
                                                      JitOperand::imm(whole)});
}

// Ends block `b` and sets up the path of an operation made on the frame: fill, runtime operation,
// then either the exit `left` or the next operation. Operands must be computed in `b` before this
// call, because nothing may be added after its jump.
void FunctionTranslator::drive_through_frame(uint32_t b, uint64_t k, OpKind op, std::array<JitOperand, 6> args) {
    FrameDrive d{new_block(), k, new_block()};
    f_.blocks[b].term = term::Jump{d.fill};
    const uint32_t failed = new_var(), left = new_block(), go_on = new_block();
    emit(d.drive, inst::Rt{RtOp{static_cast<uint8_t>(op)}, failed, args});
    f_.blocks[d.drive].term = term::Branch{failed, left, go_on};
    // The frame is already filled when the operation fails, so the exit needs no fill of its own.
    f_.blocks[left].term = term::Deopted{};
    go(go_on, k + 1, k);
    // The fill is for the operation after `k`. When `k` succeeds the frame stands past it, and a
    // later give-up does not make it again.
    d.at = k + 1;
    drives_.push_back(d);
    handed_[k] = true;
}

// Returns a new block in which the frame holds the values for operation `k`. If it holds them
// already the block is reached directly; otherwise a fill is queued in between, at `k` itself
// because the operation has still to be made.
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

// Has the interpreter make one operation on the frame and then fetches back the words it wrote. It
// is declined if the written slots cannot be named or if one of them is a byte array, whose
// contents compiled code keeps itself.
bool FunctionTranslator::frame_op(uint32_t b, uint64_t k) {
    const CodeOp& op = code_.ops[k];
    const CodeOpTag tag = op.tag();
    if (!procedure_ || (tag != CodeOpTag::Elab && tag != CodeOpTag::VarAssign && tag != CodeOpTag::SigAssign &&
                        tag != CodeOpTag::Call && tag != CodeOpTag::Assert && tag != CodeOpTag::Report))
        return false;
    // A procedure that may wait would suspend in the middle of the runtime call, with compiled
    // code still waiting for its result.
    if (const auto* c = op.get_if<op::Call>(); c && may_wait(ctx_, c->proc)) return false;
    const SlotWrites w = operation_writes(db_, code_, k, call_region());
    if (w.all) return false;
    // The words the operation writes (locals and parameters of words), read back from the
    // frame's slots after it.
    std::vector<std::pair<uint32_t, uint32_t>> reads;  // the variable, the slot
    for (const uint32_t slot : w.slots) {
        if (arrays_.contains(slot)) return false;
        // A slot that is no word lives on the frame, so compiled code has no copy of it to
        // refresh.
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
    // The variables still hold the values from before the operation. They are read back in
    // `go_on`, so they change only if the operation succeeded. Without this, compiled code would
    // go on with old values and write them over the new ones at the next fill.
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

// Has the interpreter evaluate the condition of a jump on the frame. A nonzero result goes to `k +
// 1`, and zero takes the jump to `j.to`. The written slots must be known, since a condition may
// call something that writes.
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

// An expression is plain if the interpreter can evaluate it on the frame, and do so again, with
// the same outcome: it has no effect, writes no local and reads no array that compiled code keeps.
bool FunctionTranslator::frame_plain(const Lx& e) const {
    const ExprReach r = expression_reach(db_, e, call_region());
    if (r.effect || r.unknown || r.writes_locals) return false;
    // Arrays compiled code keeps are not in the frame.
    for (const uint32_t slot : r.locals)
        if (arrays_.contains(slot)) return false;
    return true;
}

// Widens `frame_plain` by calls to functions of std_logic_1164, which have no effects. Arguments
// are tested in the same way, so nested calls such as `not (a and b)` pass if `a` and `b` do. A
// fixed argument has no expression to test.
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

// Leaves the whole assignment to the frame, with several elements, null elements and a reject
// limit allowed. No value is computed by compiled code, so each expression in it must be plain.
bool FunctionTranslator::frame_waveform(uint32_t b, uint64_t k, const op::SigAssign& a) {
    if (a.waveform.empty() || !frame_signal(a.target)) return false;
    if (!frame_plain(a.target) || (a.reject && !frame_plain(*a.reject))) return false;
    for (const auto& [value, after] : a.waveform)
        if ((value && !frame_plain(*value)) || (after && !frame_plain(*after))) return false;
    // An earlier attempt at this operation may have left a reason for refusing, which no longer
    // holds once this form succeeds.
    reason_.clear();
    drive_through_frame(b, k, JitOperand::imm(0), 1);
    return true;
}

// Tells whether an object is stored on the frame or outside the call, and not in a variable of
// compiled code. Fields, indexes and slices are followed to their root. A local qualifies if it is
// no word and is found neither among the byte arrays nor among the word slots.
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
        // A loop around `k` is recognised by a jump at or after `k` to a target at or before it.
        // For `k` = 5, a `ForNext` at 9 whose body starts at 3 counts.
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

// Suspends at a wait with the frame filled for the operation after it. Compiled code does not go
// on by itself from here: both outcomes leave, and `k + 1` is reached through a later resumption.
// The drive is marked as a wait so that `emit_deopts` may hand over its words untagged.
bool FunctionTranslator::frame_wait(uint32_t b, uint64_t k, const op::Wait& w) {
    if (!resumable_ || framed_ || inline_ || !procedure_ || !code_.subprogram || !may_wait(ctx_, *code_.subprogram))
        return false;
    // What the runtime evaluates on the frame, and the timeout, call nothing: the interpreter may
    // make the wait again.
    for (const Lx& name : w.on)
        if (!frame_plain(name)) return false;
    // A timeout that amounts to waiting forever is passed as no timeout, with 0 for both the time
    // and the flag.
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

// Gives the number of bytes in one row of a local array of byte arrays that is kept on the frame,
// or nothing if the shape does not suit. The row needs a fixed length from 1 up to the scratch
// limit, as it is copied through the scratch area.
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

// Reads one row into scratch bytes of its own. The result is a copy, so a later store to the array
// does not change it. Code goes into `bytes_block_`, since the method is given no block.
std::optional<ByteValue> FunctionTranslator::bytes_frame_element(const lx::Index& x) {
    const std::optional<uint32_t> n = frame_row_length(x);
    const std::optional<uint32_t> i = n ? expr(bytes_block_, x.indexes[0]) : std::nullopt;
    const std::optional<uint32_t> off = i ? bytes_area(*n) : std::nullopt;
    if (!off) return std::nullopt;
    const uint32_t p = new_var();
    // The first operand of the read below is the row length, unlike in `frame_element_read`, where
    // that place has the operation number.
    emit(bytes_block_, inst::Area{p, *off});
    // An index outside gives up: the interpreter goes on from the frame as last filled and reports it.
    emit(bytes_block_, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigRead)}, new_var(),
                                {JitOperand::imm(*n), JitOperand::imm(x.prefix->get_if<lx::Local>()->slot),
                                 JitOperand::var(depth_), JitOperand::imm(7), JitOperand::var(*i),
                                 JitOperand::var(p)}});
    return ByteValue{p, *n};
}

// Stores a byte-array value into one row of an array on the frame. The value must have exactly the
// length of the row; otherwise its instructions are removed and the store is declined.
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

// Tells whether an initial value depends on nothing but literals and constants, so that
// `frame_elab` may evaluate it once while translating. Constants that are parameters are excluded,
// as their value differs from call to call.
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
                    // A choice may name a field, be `others`, or be an index that is itself
                    // literal. A range as a choice is refused.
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
    // Works down through records and arrays. Empty ones pass here, as there is no element to
    // object to.
    if (v.is_int() || v.is_real()) return true;
    if (v.is_record()) return std::all_of(v.fields().begin(), v.fields().end(), plain_composite);
    if (!v.is_array()) return false;
    // Elements not held as separate values are packed scalars and need no visit. Only arrays with
    // `vals` can have a nested composite or an access value.
    const ArrayElems& e = v.array().elems;
    return !e.is_vals() || std::all_of(e.vals.begin(), e.vals.end(), plain_composite);
}

}  // namespace

// Elaborates a local array or record of static type on the frame. Its initial value is worked out
// while translating and kept in a table of constants, and the code passes the position in that
// table. This works because neither the type nor the value can differ between calls.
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
    // An explicit value may need the bounds of the declared type, so it is fitted as an assignment
    // would be. A default value is built from the type and needs no fitting.
    if (v && e.init) v = fit_to_subtype(ctx_, std::move(*v), o->type, frame_);
    if (!v || !plain_composite(*v) || (v->is_array() && v->array().length() == 0)) return false;
    if (!frame_paths_) frame_paths_ = std::make_shared<ProcessUnit>();
    std::vector<Value>& constants = frame_paths_->constants;
    // Searches for an equal constant first, so declarations with the same initial value share one
    // entry. If none is found, `n` is the position at which the new one is added.
    uint32_t n = 0;
    while (n < constants.size() && !same_constant(constants[n], *v)) ++n;
    if (n == constants.size()) constants.push_back(std::move(*v));
    reason_.clear();
    drive_through_frame(b, k, OpKind::SigParamDrive,
                        {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::imm(n), JitOperand::imm(6)});
    return true;
}

// Finds the slot and index variables of a word element in an array on the frame. It takes `a(i)`,
// `a(i, j)` and `a(i)(j)`, the last two both giving two indexes with the outer one first. If an
// index cannot be translated, the instructions already emitted are removed.
std::optional<FunctionTranslator::FrameElement> FunctionTranslator::frame_element(uint32_t b, const Lx& e) {
    if (!resumable_ || !procedure_ || inline_ || chain_ || !word_type(db_, e.ty)) return std::nullopt;
    const auto* x = e.get_if<lx::Index>();
    if (!x || x->indexes.empty() || x->indexes.size() > 2) return std::nullopt;
    std::array<const Lx*, 2> at{};
    const Lx* root = x->prefix.get();
    uint32_t n = static_cast<uint32_t>(x->indexes.size());
    for (uint32_t i = 0; i < n; ++i) at[i] = &x->indexes[i];
    if (const auto* y = root->get_if<lx::Index>()) {
        // With two levels each must have a single index. `a(i)(j, k)` would need three, and the
        // description has room for two.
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
    // The fourth operand tells the number of indexes, as 5 for one and 6 for two. The last operand
    // is zero if there is no second index.
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigRead)}, t,
                     {JitOperand::imm(static_cast<int64_t>(op_)), JitOperand::imm(x->slot), JitOperand::var(depth_),
                      JitOperand::imm(4 + x->n), JitOperand::var(x->at[0]),
                      x->n == 2 ? JitOperand::var(x->at[1]) : JitOperand::imm(0)}});
    return t;
}

// Stores a word into an element of an array on the frame. Value and indexes are computed by
// compiled code, and the store itself is made by the runtime after the fill.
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
    // The value is checked against the element's range ahead of the fill. A value out of range
    // therefore leaves while the frame is still as it was, and the interpreter makes the
    // assignment and reports it.
    emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
    reason_.clear();
    drive_through_frame(b, k, OpKind::SigParamDrive,
                        {JitOperand::imm(static_cast<int64_t>(k)), JitOperand::var(*v), JitOperand::imm(4),
                         JitOperand::var(x->at[0]), x->n == 2 ? JitOperand::var(x->at[1]) : JitOperand::imm(0)});
    return true;
}

// Has the runtime evaluate an expression of the current operation `op_` on the frame. Compiled
// code cannot pass the expression itself, so it passes its position among the operation's
// expressions. An expression without such a position is declined.
std::optional<uint32_t> FunctionTranslator::frame_read(uint32_t b, const Lx& e) {
    if (op_ >= code_.ops.size()) return std::nullopt;
    std::optional<uint32_t> ordinal = operation_expr_ordinal(code_.ops[op_], e);
    if (!ordinal) return std::nullopt;
    const uint32_t t = new_var();
    emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::SigRead)}, t,
                     {JitOperand::imm(static_cast<int64_t>(op_)), JitOperand::imm(*ordinal), JitOperand::var(depth_)}});
    return t;
}

}  // namespace vexa::sim::translator
