#include "sim/jit/translate/function_translator.h"

namespace vexa::sim::translator {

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

}  // namespace vexa::sim::translator
