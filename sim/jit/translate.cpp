#include "sim/jit/translate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include <fmt/format.h>

#include "jit/runtime_symbols.h"
#include "jit/switches.h"
#include "sim/code.h"
#include "sim/debug_form.h"
#include "sim/interp/interp.h"
#include "sim/interp/statements.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/jit/static_eval.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/hoist.h"
#include "sim/jit/writes.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using namespace vexa::jit;

static_assert(static_cast<uint8_t>(OpKind::ArithError) == rt_op::kArithError);
static_assert(static_cast<uint8_t>(OpKind::HandOver) == rt_op::kHandOver);
static_assert(static_cast<uint8_t>(OpKind::Save) == rt_op::kSave);
static_assert(static_cast<uint8_t>(OpKind::Suspend) == rt_op::kSuspend);
static_assert(static_cast<uint8_t>(OpKind::RangeErrorTy) == rt_op::kRangeErrorTy);
static_assert(static_cast<uint8_t>(OpKind::AllocSlow) == rt_op::kAllocSlow);
static_assert(static_cast<uint8_t>(OpKind::LocateError) == rt_op::kLocateError);

RtOp rt(OpKind k) { return RtOp{static_cast<uint8_t>(k)}; }

uint8_t frame_value_class(const sema::Db& db, TypeId t, int depth = 0);

// A line of `VEXA_JIT_WHY` on standard error, after what the design printed so far.
void why_line(const std::string& line) {
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

class Translator : public RealHost {
public:
    Translator(ExecCtx& ctx, const Code& code, Frame& frame, TranslateForm form)
        : ctx_(ctx), code_(code), frame_(frame), form_(form) {}

    std::optional<ProcessUnit> run(const std::string& name);

    // REAL translation (translate_real): it emits into block `real_block_`.
    const sema::Db& real_db() const override { return *ctx_.interp.db; }
    uint32_t real_new_var() override { return new_var(); }
    void real_emit(JitInst i) override { emit(real_block_, i); }
    std::optional<uint32_t> real_local(uint32_t slot) override { return slot_var(slot, false, true); }
    std::optional<uint32_t> real_int_operand(const Lx& e) override { return expr(real_block_, e); }
    std::optional<double> real_static(const Lx& e) override {
        std::optional<Value> v = static_scalar_value(ctx_, e, frame_);
        if (!v || !v->is_real()) return std::nullopt;
        return v->real_value();
    }
    std::optional<RealBounds> real_bounds(TypeId t) override {
        std::optional<RealRangeValue> r = static_real_range(ctx_, t, frame_);
        if (!r) return std::nullopt;
        const bool up = r->dir == Dir::To;
        return RealBounds{up ? r->left : r->right, up ? r->right : r->left, r->left};
    }
    std::optional<std::pair<int64_t, int64_t>> real_int_bounds(TypeId t) override { return static_range(t); }

private:
    uint32_t new_var() { return f_.var_count++; }
    uint32_t new_block() {
        f_.blocks.emplace_back();
        return static_cast<uint32_t>(f_.blocks.size() - 1);
    }
    std::vector<JitInst>& insts(uint32_t b) { return f_.blocks[b].insts; }
    void emit(uint32_t b, JitInst i) { insts(b).push_back(i); }
    uint32_t constant(uint32_t b, int64_t v) {
        const uint32_t t = new_var();
        emit(b, inst::Const{t, v});
        return t;
    }

    // The variable of an integer (or REAL) slot; none when the slot holds something else now.
    std::optional<uint32_t> slot_var(uint32_t slot, bool write, bool real = false);
    // The REAL value of `e`, or none (class 11 goes to translate_real).
    std::optional<uint32_t> real_expr(uint32_t b, const Lx& e) {
        real_block_ = b;
        return translate_real_expr(*this, e);
    }
    bool scalar_slot(uint32_t slot, bool real = false) const;
    std::optional<uint32_t> loop_var(uint32_t state, UnitWord::Kind k);
    // The view words (address, left, length, ascending) of the byte array in `slot`, when the
    // operation being translated may read it through them (hoist).
    std::optional<std::array<uint32_t, 4>> view_vars(uint32_t slot);
    std::optional<uint32_t> element(uint32_t b, uint32_t slot, uint32_t index);
    std::optional<uint32_t> bound(uint32_t b, uint32_t slot, uint8_t which);
    // The value of an integer expression in a new variable, or none when it is not one that
    // compiled code computes.
    std::optional<uint32_t> expr(uint32_t b, const Lx& e);
    std::optional<uint32_t> prog(uint32_t b, const Prog& p);
    std::optional<std::pair<int64_t, int64_t>> static_range(TypeId t);
    void set_slot(uint32_t b, uint32_t slot_v, uint32_t slot, uint32_t value);
    // Goes to block `to`; a backward move counts as a loop and looks at the budget and the
    // stop request first.
    void go(uint32_t b, uint64_t to_op, uint64_t from_op);
    uint32_t leave_at(uint64_t op, bool loop);

    bool op_block(uint64_t k);
    void hand_over(uint32_t b, uint64_t k, bool suspend);
    // What an operation that is not translated becomes; false when the form refuses the unit.
    bool fall_back(uint32_t b, uint64_t k);
    // The interpreter evaluates the condition of operation k and compiled code branches on it.
    void eval_condition(uint32_t b, uint64_t k, uint64_t to);
    bool frame_form() const { return form_ == TranslateForm::Frame; }
    // The unit's written slots (`ProcessUnit::written`).
    void collect_written(ProcessUnit& u) const;
    // Whether the slots and declarations of the unit let the frame form translate it.
    bool frame_form_accepts(const std::string& name);
    std::string describe(uint64_t k) const;
    void refuse(const std::string& name, const std::string& reason) const {
        if (jit::jit_settings().why) why_line(fmt::format("[jit] {}: {}\n", name, reason));
    }

    ExecCtx& ctx_;
    const Code& code_;
    Frame& frame_;
    TranslateForm form_;
    std::string name_;
    JitFunc f_;
    std::vector<UnitWord> words_;
    std::map<uint32_t, uint32_t> slots_;    // slot -> its variable
    std::map<uint32_t, uint32_t> present_;  // written slot -> its presence variable
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> loops_;
    std::map<uint64_t, uint32_t> leave_blocks_;
    uint32_t budget_ = 0;
    uint32_t interpreted_ = 0;
    uint32_t native_ = 0;  // operations compiled code performs itself, waits and jumps aside
    std::optional<uint32_t> waited_;
    bool loops_native_ = false;
    // Per operation: handed to the interpreter on every pass (a wait is not: it leaves anyway).
    std::vector<uint8_t> handed_back_;
    uint32_t real_block_ = 0;
    uint64_t cur_op_ = 0;
    // The bodies of the for loops (first and end operation) with the arrays they keep views of.
    struct LoopBody {
        uint64_t first = 0, end = 0;
        std::vector<uint32_t> hoisted;
    };
    std::vector<LoopBody> loop_bodies_;
    std::map<uint32_t, std::array<uint32_t, 4>> views_;
};

std::optional<uint32_t> Translator::slot_var(uint32_t slot, bool write, bool real) {
    if (slot >= frame_.scope->slots.size()) return std::nullopt;
    const std::optional<Value>& v = frame_.scope->slots[slot];
    // REAL slots: the direct form only.
    if (real && (frame_form() || (v && !v->is_real()))) return std::nullopt;
    if (!real && v && !v->is_int()) return std::nullopt;
    // A slot that is still empty must be declared of a scalar (or REAL) type.
    if (!v && !scalar_slot(slot, real)) return std::nullopt;
    const UnitWord::Kind kind = real ? UnitWord::Kind::RealSlot : UnitWord::Kind::Slot;
    auto it = slots_.find(slot);
    if (it == slots_.end()) {
        const uint32_t var = new_var();
        f_.saved_vars.push_back(var);
        words_.push_back({kind, slot, 0});
        it = slots_.emplace(slot, var).first;
    }
    if (write && !present_.contains(slot)) {
        uint32_t value_word = 0;
        while (!(words_[value_word].kind == kind && words_[value_word].index == slot)) ++value_word;
        const uint32_t p = new_var();
        f_.saved_vars.push_back(p);
        words_.push_back({UnitWord::Kind::Present, slot, value_word});
        present_.emplace(slot, p);
    }
    return it->second;
}

std::optional<uint32_t> Translator::loop_var(uint32_t state, UnitWord::Kind k) {
    if (state >= frame_.loop_states.size()) return std::nullopt;
    const auto key = std::make_pair(state, static_cast<uint8_t>(k));
    auto it = loops_.find(key);
    if (it == loops_.end()) {
        const uint32_t var = new_var();
        f_.saved_vars.push_back(var);
        words_.push_back({k, state, 0});
        it = loops_.emplace(key, var).first;
    }
    return it->second;
}

std::optional<std::array<uint32_t, 4>> Translator::view_vars(uint32_t slot) {
    const jit::JitSettings& s = jit::jit_settings();
    if (s.noviews || !code_.slots || slot >= code_.slots->order.size() || slot >= frame_.scope->slots.size())
        return std::nullopt;
    // A slot still empty is taken as declared; an entry finds an array there or does not run.
    const std::optional<Value>& v = frame_.scope->slots[slot];
    if (v && !v->is_array()) return std::nullopt;
    const sema::Decl& decl = real_db().decls[code_.slots->order[slot]];
    const auto* o = decl.get_if<sema::ObjectData>();
    if (!o || !is_byte_array_type(real_db(), o->type)) return std::nullopt;
    // Inside a loop only arrays its hoisting step keeps (none under VEXA_JIT_NOHOIST).
    for (const LoopBody& l : loop_bodies_) {
        if (cur_op_ < l.first || cur_op_ >= l.end) continue;
        if (s.nohoist || !std::binary_search(l.hoisted.begin(), l.hoisted.end(), slot)) return std::nullopt;
    }
    auto it = views_.find(slot);
    if (it == views_.end()) {
        std::array<uint32_t, 4> vars{};
        const UnitWord::Kind kinds[4] = {UnitWord::Kind::ViewPtr, UnitWord::Kind::ViewLeft, UnitWord::Kind::ViewLen,
                                         UnitWord::Kind::ViewAsc};
        for (int k = 0; k < 4; ++k) {
            vars[k] = new_var();
            f_.saved_vars.push_back(vars[k]);
            words_.push_back({kinds[k], slot, 0});
        }
        it = views_.emplace(slot, vars).first;
    }
    return it->second;
}

std::optional<uint32_t> Translator::element(uint32_t b, uint32_t slot, uint32_t index) {
    std::optional<std::array<uint32_t, 4>> w = view_vars(slot);
    if (!w) return std::nullopt;
    const auto [ptr, left, len, asc] = *w;
    // The position from the left: index - left ascending, left - index descending; one outside
    // the view leaves the operation to the interpreter, which reports it.
    const uint32_t up = new_var(), down = new_var(), pos = new_var();
    emit(b, inst::Bin{JitBinOp::WrapSub, up, index, left});
    emit(b, inst::Bin{JitBinOp::WrapSub, down, left, index});
    emit(b, inst::Select{pos, asc, up, down});
    // Unsigned: a negative position is past any length. The subtraction wraps only for indices
    // more than 2^63 apart, which the interpreter's check refuses as well.
    const uint32_t below = new_var(), past = new_var(), bad = new_var(), zero = constant(b, 0);
    emit(b, inst::Bin{JitBinOp::Lt, below, pos, zero});
    emit(b, inst::Bin{JitBinOp::Ge, past, pos, len});
    emit(b, inst::Bin{JitBinOp::Or, bad, below, past});
    emit(b, inst::FailIf{bad, rt(OpKind::IndexError), {}});
    const uint32_t out = new_var();
    emit(b, inst::Load8{out, ptr, pos});
    return out;
}

std::optional<uint32_t> Translator::bound(uint32_t b, uint32_t slot, uint8_t which) {
    if (which > 4) return std::nullopt;
    std::optional<std::array<uint32_t, 4>> w = view_vars(slot);
    if (!w) return std::nullopt;
    const auto [ptr, left, len, asc] = *w;
    if (which == 4) {
        const uint32_t t = new_var();
        emit(b, inst::Copy{t, len});
        return t;
    }
    // right = left + (length - 1) ascending, left - (length - 1) descending.
    const uint32_t one = constant(b, 1), span = new_var(), up = new_var(), down = new_var(), right = new_var();
    emit(b, inst::Bin{JitBinOp::Sub, span, len, one});
    emit(b, inst::Bin{JitBinOp::Add, up, left, span});
    emit(b, inst::Bin{JitBinOp::Sub, down, left, span});
    emit(b, inst::Select{right, asc, up, down});
    const uint32_t t = new_var();
    switch (which) {
        case 0: emit(b, inst::Copy{t, left}); break;
        case 1: emit(b, inst::Copy{t, right}); break;
        case 2: emit(b, inst::Select{t, asc, right, left}); break;
        default: emit(b, inst::Select{t, asc, left, right}); break;
    }
    return t;
}

std::optional<std::pair<int64_t, int64_t>> Translator::static_range(TypeId t) {
    auto r = cached_scalar_range(ctx_, t, frame_);
    if (!r || r->fast_kind != 3) return std::nullopt;
    return std::make_pair(r->fast_a, r->fast_b);
}

std::optional<uint32_t> Translator::prog(uint32_t b, const Prog& p) {
    std::array<std::optional<uint32_t>, 16> regs{};
    for (const ProgOp& op : p.code) {
        if (const auto* c = std::get_if<prog::Const>(&op)) {
            if (c->dst >= 16) return std::nullopt;
            regs[c->dst] = constant(b, c->v);
        } else if (const auto* s = std::get_if<prog::Slot>(&op)) {
            std::optional<uint32_t> v = slot_var(s->slot, false);
            if (!v || s->dst >= 16) return std::nullopt;
            const uint32_t t = new_var();
            emit(b, inst::Copy{t, *v});
            regs[s->dst] = t;
        } else if (const auto* x = std::get_if<prog::Bin>(&op)) {
            if (x->dst >= 16 || x->a >= 16 || x->b >= 16 || !regs[x->a] || !regs[x->b]) return std::nullopt;
            const uint32_t a = *regs[x->a], bv = *regs[x->b];
            const uint32_t t = new_var();
            auto bin = [&](JitBinOp o, uint32_t dst, uint32_t l, uint32_t r) { emit(b, inst::Bin{o, dst, l, r}); };
            // Logical operators work on zero and non-zero operands.
            auto truth = [&](uint32_t v) {
                const uint32_t z = constant(b, 0);
                const uint32_t out = new_var();
                bin(JitBinOp::Ne, out, v, z);
                return out;
            };
            switch (x->op) {
                case ProgBinOp::Add: bin(JitBinOp::Add, t, a, bv); break;
                case ProgBinOp::Sub: bin(JitBinOp::Sub, t, a, bv); break;
                case ProgBinOp::Mul: bin(JitBinOp::Mul, t, a, bv); break;
                case ProgBinOp::Div: bin(JitBinOp::Div, t, a, bv); break;
                case ProgBinOp::Mod: bin(JitBinOp::Mod, t, a, bv); break;
                case ProgBinOp::Rem: bin(JitBinOp::Rem, t, a, bv); break;
                case ProgBinOp::Eq: bin(JitBinOp::Eq, t, a, bv); break;
                case ProgBinOp::Ne: bin(JitBinOp::Ne, t, a, bv); break;
                case ProgBinOp::Lt: bin(JitBinOp::Lt, t, a, bv); break;
                case ProgBinOp::Le: bin(JitBinOp::Le, t, a, bv); break;
                case ProgBinOp::Gt: bin(JitBinOp::Gt, t, a, bv); break;
                case ProgBinOp::Ge: bin(JitBinOp::Ge, t, a, bv); break;
                case ProgBinOp::And:
                case ProgBinOp::Or:
                case ProgBinOp::Nand:
                case ProgBinOp::Nor: {
                    const bool is_and = x->op == ProgBinOp::And || x->op == ProgBinOp::Nand;
                    const bool negate = x->op == ProgBinOp::Nand || x->op == ProgBinOp::Nor;
                    const uint32_t l = truth(a), r = truth(bv);
                    const uint32_t both = negate ? new_var() : t;
                    bin(is_and ? JitBinOp::And : JitBinOp::Or, both, l, r);
                    if (negate) bin(JitBinOp::Xor, t, both, constant(b, 1));
                    break;
                }
                default: return std::nullopt;
            }
            regs[x->dst] = t;
        } else if (const auto* el = std::get_if<prog::Elem>(&op)) {
            // Elements and bounds of byte arrays through their views.
            if (el->dst >= 16 || el->idx >= 16 || !regs[el->idx]) return std::nullopt;
            regs[el->dst] = element(b, el->slot, *regs[el->idx]);
            if (!regs[el->dst]) return std::nullopt;
        } else if (const auto* bd = std::get_if<prog::Bound>(&op)) {
            if (bd->dst >= 16) return std::nullopt;
            regs[bd->dst] = bound(b, bd->slot, bd->which);
            if (!regs[bd->dst]) return std::nullopt;
        } else {
            return std::nullopt;  // elements of aliases stay with the interpreter
        }
    }
    if (p.result >= 16) return std::nullopt;
    return regs[p.result];
}

std::optional<uint32_t> Translator::expr(uint32_t b, const Lx& e) {
    if (const auto* c = e.get_if<lx::Const>()) {
        if (!c->value.is_int()) return std::nullopt;
        return constant(b, c->value.int_value());
    }
    // Static subexpressions become constants (static_eval).
    if (std::optional<Value> v = static_scalar_value(ctx_, e, frame_); v && v->is_int())
        return constant(b, v->int_value());
    // REAL operands: relations and conversions to integers (translate_real).
    real_block_ = b;
    if (const RealOperand r = translate_real_operand_expr(*this, e); r.cls != 255)
        return r.cls == 0 ? std::optional<uint32_t>(r.var) : std::nullopt;
    if (const auto* l = e.get_if<lx::Local>()) {
        std::optional<uint32_t> v = slot_var(l->slot, false);
        if (!v) return std::nullopt;
        const uint32_t t = new_var();
        emit(b, inst::Copy{t, *v});
        return t;
    }
    if (const auto* p = e.get_if<lx::ProgNode>()) return prog(b, p->prog);
    return std::nullopt;
}

void Translator::set_slot(uint32_t b, uint32_t slot_v, uint32_t slot, uint32_t value) {
    emit(b, inst::Copy{slot_v, value});
    emit(b, inst::Const{present_.at(slot), 1});
}

uint32_t Translator::leave_at(uint64_t op, bool loop) {
    const uint64_t key = op * 2 + (loop ? 1 : 0);
    auto it = leave_blocks_.find(key);
    if (it != leave_blocks_.end()) return it->second;
    const uint32_t b = new_block();
    emit(b, inst::Pos{static_cast<uint32_t>(op + 1) | (loop ? kLoopLeaveBit : 0)});
    f_.blocks[b].term = term::GiveUp{};
    leave_blocks_.emplace(key, b);
    return b;
}

void Translator::go(uint32_t b, uint64_t to_op, uint64_t from_op) {
    const uint32_t to = static_cast<uint32_t>(to_op);
    if (to_op > from_op) {
        f_.blocks[b].term = term::Jump{to};
        return;
    }
    // A loop: hand back when the budget is spent or a stop is asked for. It makes the process
    // worth compiling only when its body runs natively: a body that hands an operation to the
    // interpreter on every pass costs more compiled than interpreted.
    const auto first = handed_back_.begin() + static_cast<std::ptrdiff_t>(to_op);
    const auto last = handed_back_.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(from_op, handed_back_.size()));
    if (first >= last || std::find(first, last, uint8_t{1}) == last) loops_native_ = true;
    const uint32_t zero = constant(b, 0);
    const uint32_t spent = new_var();
    emit(b, inst::Bin{JitBinOp::Le, spent, budget_, zero});
    const uint32_t stop = new_var();
    emit(b, inst::Stopping{stop});
    const uint32_t leave = new_var();
    emit(b, inst::Bin{JitBinOp::Or, leave, spent, stop});
    f_.blocks[b].term = term::Branch{leave, leave_at(to_op, true), to};
}

void Translator::hand_over(uint32_t b, uint64_t k, bool suspend) {
    const int64_t at = static_cast<int64_t>(k);
    if (suspend) {
        // Flags: bit 0 a timeout, bit 1 no wake-up at all, bit 2 a condition.
        int64_t flags = 0;
        if (const auto* w = code_.ops[k].get_if<op::Wait>()) {
            if (w->timeout) flags |= 1;
            if (w->forever) flags |= 2;
            if (w->until) flags |= 4;
        }
        emit(b, inst::Sync{rt(OpKind::Suspend), JitOperand::imm(at), JitOperand::imm(0), JitOperand::imm(flags),
                           static_cast<uint32_t>(k + 1)});
        f_.blocks[b].term = term::GiveUp{};
        // The direct form leaves at a wait; the frame form suspends there as compiled code.
        if (!frame_form()) ++interpreted_;
        return;
    }
    ++interpreted_;
    if (k < handed_back_.size()) handed_back_[k] = 1;
    if (frame_form() && jit::jit_settings().why_ops)
        why_line(fmt::format("[jit] {}: operation {} interpreted: {}\n", name_, k, describe(k)));
    else if (jit::jit_settings().why_ops)
        why_line(fmt::format("[jit] {}: operation {} handed to the interpreter: {}\n", name_, k, describe(k)));
    // The interpreter runs the operation; compiled code goes on after it when it ends there.
    emit(b, inst::Sync{rt(frame_form() ? OpKind::ExecOp : OpKind::HandOver), JitOperand::imm(at), JitOperand::imm(0),
                       JitOperand::imm(0), static_cast<uint32_t>(k + 1)});
    f_.blocks[b].term = frame_form() ? JitTerm{term::Jump{static_cast<uint32_t>(k + 1)}} : JitTerm{term::GiveUp{}};
}

void Translator::eval_condition(uint32_t b, uint64_t k, uint64_t to) {
    ++interpreted_;
    if (jit::jit_settings().why_ops)
        why_line(fmt::format("[jit] {}: operation {} interpreted: {}\n", name_, k, describe(k)));
    const uint32_t taken = new_block();
    emit(b, inst::Sync{rt(OpKind::EvalOp), JitOperand::imm(static_cast<int64_t>(k)), JitOperand::imm(-1),
                       JitOperand::imm(1), taken});
    f_.blocks[b].term = term::GiveUp{};
    const uint32_t c = new_var();
    emit(taken, inst::Rt{rt(OpKind::TakeInt), c, {}});
    const uint32_t yes = new_block(), no = new_block();
    f_.blocks[taken].term = term::Branch{c, yes, no};
    go(yes, k + 1, k);
    go(no, to, k);
}

bool Translator::fall_back(uint32_t b, uint64_t k) {
    const CodeOp& op = code_.ops[k];
    if (!frame_form()) {
        hand_over(b, k, op.tag() == CodeOpTag::Wait);
        return true;
    }
    switch (op.tag()) {
        case CodeOpTag::VarAssign:
        case CodeOpTag::SigAssign:
        case CodeOpTag::Assert:
        case CodeOpTag::Report:
        case CodeOpTag::Elab:
        // Loops, case statements, forces and PSL directives that are not translated are one step
        // of the interpreter too; compiled code goes on where that step left the frame.
        case CodeOpTag::ForInit:
        case CodeOpTag::ForNext:
        case CodeOpTag::Case:
        case CodeOpTag::Force:
        case CodeOpTag::Psl:
            hand_over(b, k, false);
            return true;
        case CodeOpTag::Wait:
            hand_over(b, k, true);
            return true;
        case CodeOpTag::JumpIfNot:
            eval_condition(b, k, op.get_if<op::JumpIfNot>()->to);
            return true;
        default:
            break;
    }
    if (jit::jit_settings().why) {
        std::string where;
        if (std::optional<uint32_t> pos = statement_position(op)) where = location_text(ctx_.interp, code_, *pos);
        why_line(fmt::format("[jit] {} not compiled{}: operation {} {}: {}\n", name_, "", k, where, describe(k)));
    }
    return false;
}

std::string Translator::describe(uint64_t k) const {
    std::string text;
    DebugWriter w(text);
    format_debug(w, code_.ops[k]);
    if (text.size() > 160) text.resize(160);
    return text;
}

// The value class of a local's type in the frame form: 0 scalar, 1 an array of scalars, arrays or
// records, 2 an access to such an array, 3 a record, 5 a protected object, 255 none (reals).
uint8_t frame_value_class(const sema::Db& db, TypeId t, int depth) {
    if (depth > 64) return 255;
    const TypeId base = sema::base_type(db, t);
    const sema::TypeDef& d = db.types[base];
    switch (d.kind()) {
        case sema::TypeKind::Enumeration:
        case sema::TypeKind::Integer:
        case sema::TypeKind::Physical:
        case sema::TypeKind::UniversalInteger:
            return 0;
        case sema::TypeKind::Array: {
            const auto& a = d.as<sema::ArrayDef>();
            if (a.indexes.size() != 1) return 255;
            const uint8_t e = frame_value_class(db, a.element, depth + 1);
            return e == 0 || e == 1 || e == 3 ? 1 : 255;
        }
        case sema::TypeKind::Access:
            return frame_value_class(db, d.as<sema::AccessDef>().designated, depth + 1) == 1 ? 2 : 255;
        case sema::TypeKind::Record:
            return 3;
        case sema::TypeKind::Protected:
            return 5;
        default:
            return 255;
    }
}

bool Translator::scalar_slot(uint32_t slot, bool real) const {
    if (!code_.slots || slot >= code_.slots->order.size() || !ctx_.interp.db) return false;
    const sema::Db& db = *ctx_.interp.db;
    const sema::Decl& decl = db.decls[code_.slots->order[slot]];
    if (real) {
        const auto* o = decl.get_if<sema::ObjectData>();
        return o && is_real_class(db, o->type);
    }
    if (const auto* o = decl.get_if<sema::ObjectData>()) return frame_value_class(db, o->type) == 0;
    if (const auto* l = decl.get_if<sema::LoopParameterData>()) return frame_value_class(db, l->type) == 0;
    return false;
}

bool Translator::frame_form_accepts(const std::string& name) {
    const sema::Db& db = *ctx_.interp.db;
    if (code_.slots && code_.slots->size() > 4096) {
        refuse(name, "0 parameters");
        return false;
    }
    if (code_.slots) {
        for (const DeclId d : code_.slots->order) {
            const sema::Decl& decl = db.decls[d];
            const auto* o = decl.get_if<sema::ObjectData>();
            if (!o || (o->cls != sema::ObjectClass::Constant && o->cls != sema::ObjectClass::Variable)) continue;
            if (frame_value_class(db, o->type) == 255) {
                refuse(name, fmt::format("local {} of type {}", db.text(decl.name), sema::type_display_name(db, o->type)));
                return false;
            }
        }
    }
    if (ctx_.process.region) {
        for (const DeclId d : db.regions[*ctx_.process.region].decls) {
            const sema::Decl& decl = db.decls[d];
            // Statement labels are declared here too; they hold nothing.
            if (decl.kind() == sema::DeclKind::Subprogram || decl.kind() == sema::DeclKind::Label) continue;
            if (const auto* o = decl.get_if<sema::ObjectData>())
                if (o->cls == sema::ObjectClass::Constant || o->cls == sema::ObjectClass::Variable) continue;
            refuse(name, fmt::format("declaration {}", db.text(decl.name)));
            return false;
        }
    }
    return true;
}

// Translates operation k into block k; false when it is left to the interpreter as a whole.
bool Translator::op_block(uint64_t k) {
    const uint32_t b = static_cast<uint32_t>(k);
    const CodeOp& op = code_.ops[k];
    auto next = [&] { go(b, k + 1, k); };
    switch (op.tag()) {
        case CodeOpTag::VarAssign: {
            const auto& a = *op.get_if<op::VarAssign>();
            const auto* l = a.target.get_if<lx::Local>();
            // A body with return identifiers takes the interpreter's general assignment.
            if (!l || ctx_.interp.has_return_identifiers) break;
            if (is_real_class(real_db(), a.target.ty)) {
                // A REAL target (value class 11).
                const size_t mark = insts(b).size();
                std::optional<uint32_t> v = real_expr(b, a.value);
                const bool checked = v && emit_real_range_check(*this, *v, a.target.ty);
                std::optional<uint32_t> target = checked ? slot_var(l->slot, true, true) : std::nullopt;
                if (!target) {
                    insts(b).resize(mark);
                    break;
                }
                set_slot(b, *target, l->slot, *v);
                next();
                return true;
            }
            std::optional<std::pair<int64_t, int64_t>> range = static_range(a.target.ty);
            if (!range) break;
            const size_t mark = insts(b).size();
            std::optional<uint32_t> v = expr(b, a.value);
            std::optional<uint32_t> target = v ? slot_var(l->slot, true) : std::nullopt;
            if (!target) {
                insts(b).resize(mark);
                break;
            }
            emit(b, inst::Check{*v, range->first, range->second, a.target.ty.value, true});
            set_slot(b, *target, l->slot, *v);
            next();
            return true;
        }
        case CodeOpTag::Jump:
            go(b, op.get_if<op::Jump>()->to, k);
            return true;
        case CodeOpTag::JumpIfNot: {
            const auto& j = *op.get_if<op::JumpIfNot>();
            const size_t mark = insts(b).size();
            std::optional<uint32_t> c = expr(b, j.cond);
            if (!c) {
                insts(b).resize(mark);
                break;
            }
            // The branch to the loop's end or to a backward target goes through `go`.
            const uint32_t yes = new_block(), no = new_block();
            f_.blocks[b].term = term::Branch{*c, yes, no};
            go(yes, k + 1, k);
            go(no, j.to, k);
            return true;
        }
        case CodeOpTag::FastFor:
            // The ordinary loop code follows.
            next();
            return true;
        case CodeOpTag::ForInit: {
            const auto& fi = *op.get_if<op::ForInit>();
            const auto* ex = std::get_if<lx::Explicit>(&fi.range.kind);
            if (!ex) break;
            const size_t mark = insts(b).size();
            std::optional<uint32_t> left = expr(b, ex->left);
            std::optional<uint32_t> right = left ? expr(b, ex->right) : std::nullopt;
            std::optional<uint32_t> slot = right ? slot_var(fi.slot, true) : std::nullopt;
            std::optional<uint32_t> first = slot ? loop_var(fi.state, UnitWord::Kind::LoopFirst) : std::nullopt;
            std::optional<uint32_t> last = first ? loop_var(fi.state, UnitWord::Kind::LoopLast) : std::nullopt;
            std::optional<uint32_t> step = last ? loop_var(fi.state, UnitWord::Kind::LoopStep) : std::nullopt;
            if (!step) {
                insts(b).resize(mark);
                break;
            }
            // A range that is not empty must lie in the loop parameter's type: the interpreter
            // reports one that does not.
            std::optional<std::pair<int64_t, int64_t>> in_type;
            if (code_.slots && fi.slot < code_.slots->order.size())
                if (const auto* lp = real_db().decls[code_.slots->order[fi.slot]].get_if<sema::LoopParameterData>())
                    in_type = static_range(sema::base_type(real_db(), lp->type));
            if (!in_type) {
                insts(b).resize(mark);
                break;
            }
            const uint32_t empty = new_var();
            emit(b, inst::Bin{ex->dir == Dir::To ? JitBinOp::Gt : JitBinOp::Lt, empty, *left, *right});
            const uint32_t exit = new_block(), start = new_block();
            f_.blocks[b].term = term::Branch{empty, exit, start};
            go(exit, fi.exit, k);
            const TypeId param_ty = sema::base_type(real_db(), real_db().decls[code_.slots->order[fi.slot]].get_if<sema::LoopParameterData>()->type);
            for (const auto& [bound, var] : {std::pair{&ex->left, *left}, std::pair{&ex->right, *right}}) {
                std::optional<Value> known = static_scalar_value(ctx_, *bound, frame_);
                if (known && known->is_int() && known->int_value() >= in_type->first &&
                    known->int_value() <= in_type->second)
                    continue;
                emit(start, inst::Check{var, in_type->first, in_type->second, param_ty.value, true});
            }
            emit(start, inst::Copy{*first, *left});
            emit(start, inst::Copy{*last, *right});
            emit(start, inst::Const{*step, ex->dir == Dir::To ? 1 : -1});
            set_slot(start, *slot, fi.slot, *left);
            go(start, k + 1, k);
            return true;
        }
        case CodeOpTag::ForNext: {
            const auto& fn = *op.get_if<op::ForNext>();
            std::optional<uint32_t> slot = slot_var(fn.slot, true);
            std::optional<uint32_t> last = slot ? loop_var(fn.state, UnitWord::Kind::LoopLast) : std::nullopt;
            std::optional<uint32_t> step = last ? loop_var(fn.state, UnitWord::Kind::LoopStep) : std::nullopt;
            if (!step) break;
            // Only a slot that holds a value counts; the interpreter leaves the loop otherwise.
            const uint32_t done = new_var();
            emit(b, inst::Bin{JitBinOp::Eq, done, *slot, *last});
            const uint32_t absent = new_var();
            emit(b, inst::Bin{JitBinOp::Eq, absent, present_.at(fn.slot), constant(b, 0)});
            const uint32_t out = new_var();
            emit(b, inst::Bin{JitBinOp::Or, out, done, absent});
            const uint32_t exit = new_block(), again = new_block();
            f_.blocks[b].term = term::Branch{out, exit, again};
            go(exit, k + 1, k);
            emit(again, inst::Bin{JitBinOp::WrapAdd, *slot, *slot, *step});
            go(again, fn.body, k);
            return true;
        }
        case CodeOpTag::Case: {
            const auto& c = *op.get_if<op::Case>();
            if (c.matching) break;
            const size_t mark = insts(b).size();
            std::optional<uint32_t> x = expr(b, c.expr);
            if (!x) break;
            // Each alternative: a test block per choice, in order; no match leaves it to the
            // interpreter, which reports it.
            struct Test {
                int64_t lo, hi;
                bool others;
                uint64_t to;
            };
            std::vector<Test> tests;
            bool simple = true;
            for (const auto& [choices, to] : c.alts) {
                for (const LChoice& ch : choices) {
                    if (std::holds_alternative<lx::OthersChoice>(ch.kind)) {
                        tests.push_back({0, 0, true, to});
                    } else if (const Lx* e = std::get_if<Lx>(&ch.kind)) {
                        const auto* k2 = e->get_if<lx::Const>();
                        if (!k2 || !k2->value.is_int()) simple = false;
                        else tests.push_back({k2->value.int_value(), k2->value.int_value(), false, to});
                    } else if (const LRange* r = std::get_if<LRange>(&ch.kind)) {
                        const auto* ex = std::get_if<lx::Explicit>(&r->kind);
                        const auto* lo = ex ? ex->left.get_if<lx::Const>() : nullptr;
                        const auto* hi = ex ? ex->right.get_if<lx::Const>() : nullptr;
                        if (!lo || !hi || !lo->value.is_int() || !hi->value.is_int()) {
                            simple = false;
                        } else {
                            int64_t a = lo->value.int_value(), z = hi->value.int_value();
                            if (ex->dir == Dir::Downto) std::swap(a, z);
                            tests.push_back({a, z, false, to});
                        }
                    } else {
                        simple = false;
                    }
                }
            }
            if (!simple) {
                insts(b).resize(mark);
                break;
            }
            uint32_t at = b;
            for (const Test& t : tests) {
                if (t.others) {
                    go(at, t.to, k);
                    return true;
                }
                const uint32_t ge = new_var(), le = new_var(), in = new_var();
                emit(at, inst::Bin{JitBinOp::Ge, ge, *x, constant(at, t.lo)});
                emit(at, inst::Bin{JitBinOp::Le, le, *x, constant(at, t.hi)});
                emit(at, inst::Bin{JitBinOp::And, in, ge, le});
                const uint32_t hit = new_block(), miss = new_block();
                f_.blocks[at].term = term::Branch{in, hit, miss};
                go(hit, t.to, k);
                at = miss;
            }
            f_.blocks[at].term = term::Jump{leave_at(k, false)};
            return true;
        }
        case CodeOpTag::Elab: {
            // A scalar object with an initial value that compiled code computes.
            const auto& e = *op.get_if<op::Elab>();
            if (!e.plain || e.shape || frame_.return_value || ctx_.interp.has_return_identifiers) break;
            if (is_real_class(real_db(), e.plain->second)) {
                // A REAL object: its initial value, or its subtype's left bound.
                const size_t mark = insts(b).size();
                real_block_ = b;
                std::optional<uint32_t> v = e.init ? real_expr(b, *e.init) : emit_real_default(*this, e.plain->second);
                const bool checked = v && emit_real_range_check(*this, *v, e.plain->second);
                std::optional<uint32_t> target = checked ? slot_var(e.plain->first, true, true) : std::nullopt;
                if (!target) {
                    insts(b).resize(mark);
                    break;
                }
                set_slot(b, *target, e.plain->first, *v);
                next();
                return true;
            }
            if (!e.init) break;
            std::optional<std::pair<int64_t, int64_t>> range = static_range(e.plain->second);
            if (!range) break;
            const size_t mark = insts(b).size();
            std::optional<uint32_t> v = expr(b, *e.init);
            std::optional<uint32_t> target = v ? slot_var(e.plain->first, true) : std::nullopt;
            if (!target) {
                insts(b).resize(mark);
                break;
            }
            emit(b, inst::Check{*v, range->first, range->second, e.plain->second.value, true});
            set_slot(b, *target, e.plain->first, *v);
            next();
            return true;
        }
        case CodeOpTag::Wait:
            hand_over(b, k, true);
            return true;
        case CodeOpTag::Force:
        case CodeOpTag::SigAssign:
        case CodeOpTag::Assert:
        case CodeOpTag::Report:
            hand_over(b, k, false);
            return true;
        case CodeOpTag::End:
            // A process without a sensitivity list that waited in this pass goes on at the top of
            // its body (a wait always leaves compiled code, so the pass waited when the entry
            // came after a wait); any other end is the interpreter's.
            if (frame_form() && code_.process && !ctx_.process.has_sensitivity && !ctx_.process.run_once) {
                uint64_t top = 0;
                while (top < code_.ops.size() && code_.ops[top].tag() == CodeOpTag::Elab) ++top;
                if (!waited_) {
                    waited_ = new_var();
                    f_.saved_vars.push_back(*waited_);
                    words_.push_back({UnitWord::Kind::Waited, 0, 0});
                }
                const uint32_t again = new_block(), end = new_block();
                f_.blocks[b].term = term::Branch{*waited_, again, end};
                emit(again, inst::Const{*waited_, 0});
                go(again, top, k);
                f_.blocks[end].term = term::GiveUp{};
                return true;
            }
            // The interpreter's body end rule: the next activation starts compiled again.
            if (!frame_form()) {
                ++interpreted_;
                handed_back_[k] = 1;
            }
            f_.blocks[b].term = term::GiveUp{};
            return true;
        case CodeOpTag::Call:
            // The interpreter makes the call and goes on; one that may wait the frame form refuses.
            if (frame_form() && may_wait(ctx_, op.get_if<op::Call>()->proc)) break;
            ++interpreted_;
            handed_back_[k] = 1;
            if (frame_form() && jit::jit_settings().why_ops)
                why_line(fmt::format("[jit] {}: operation {} interpreted: {}\n", name_, k, describe(k)));
            f_.blocks[b].term = term::GiveUp{};
            return true;
        case CodeOpTag::Psl:
            if (frame_form()) break;
            ++interpreted_;
            handed_back_[k] = 1;
            f_.blocks[b].term = term::GiveUp{};
            return true;
        default:
            // Returns: the interpreter goes on from here; the frame form refuses them.
            if (frame_form()) break;
            ++interpreted_;
            handed_back_[k] = 1;
            f_.blocks[b].term = term::GiveUp{};
            return true;
    }
    return false;
}

void Translator::collect_written(ProcessUnit& u) const {
    // What the handed-over statements may write (writes), beside what compiled code writes.
    for (const auto& [slot, p] : present_) u.written.push_back(slot);
    for (const JitBlock& block : u.func.blocks)
        for (const JitInst& i : block.insts) {
            const auto* s = std::get_if<inst::Sync>(&i);
            if (!s || s->op == rt(OpKind::Suspend) || s->a.kind != JitOperand::Kind::Imm) continue;
            const SlotWrites w = operation_writes(real_db(), code_, static_cast<uint64_t>(s->a.v), ctx_.process.region);
            u.writes_all |= w.all;
            u.written.insert(u.written.end(), w.slots.begin(), w.slots.end());
        }
    std::sort(u.written.begin(), u.written.end());
    u.written.erase(std::unique(u.written.begin(), u.written.end()), u.written.end());
}

std::optional<ProcessUnit> Translator::run(const std::string& name) {
    const uint64_t n = code_.ops.size();
    if (n == 0 || n >= UINT32_MAX / 4) return std::nullopt;
    name_ = name;
    if (frame_form() && !frame_form_accepts(name)) return std::nullopt;
    f_.name = name;
    f_.blocks.resize(n);
    handed_back_.assign(n, 0);
    f_.frame_backed = true;
    f_.resume_anywhere = true;
    budget_ = new_var();
    f_.saved_vars.push_back(budget_);
    words_.push_back({UnitWord::Kind::Budget, 0, 0});
    for (uint64_t k = 0; k < n; ++k)
        if (const auto* fi = code_.ops[k].get_if<op::ForInit>())
            loop_bodies_.push_back({k + 1, fi->exit, hoisted_arrays(real_db(), code_, k, ctx_.process.region)});
    for (uint64_t k = 0; k < n; ++k) {
        const uint32_t b = static_cast<uint32_t>(k);
        cur_op_ = k;
        emit(b, inst::Pos{static_cast<uint32_t>(k + 1)});
        // One operation spent.
        const uint32_t one = constant(b, 1);
        emit(b, inst::Bin{JitBinOp::WrapSub, budget_, budget_, one});
        const uint32_t before = interpreted_;
        const CodeOpTag tag = code_.ops[k].tag();
        const bool plain = tag == CodeOpTag::Jump || tag == CodeOpTag::FastFor || tag == CodeOpTag::End ||
                           tag == CodeOpTag::Wait;
        if (op_block(k)) {
            if (!plain && interpreted_ == before) ++native_;
        } else {
            // Nothing of the failed translation stays in the operation's block.
            insts(b).resize(3);  // its Pos and the budget step
            f_.blocks[b].term = term::GiveUp{};
            if (!fall_back(b, k)) return std::nullopt;
        }
    }
    // The operations that count against those handed over.
    uint32_t counted = 0;
    for (const CodeOp& op : code_.ops) {
        const CodeOpTag t = op.tag();
        if (t == CodeOpTag::Jump || t == CodeOpTag::FastFor || t == CodeOpTag::End) continue;
        if (const auto* r = op.get_if<op::Return>(); r && !r->value) continue;
        ++counted;
    }
    const bool too_many = frame_form() ? counted / 8 < interpreted_ : counted < interpreted_;
    if (too_many) {
        refuse(name, fmt::format("{} of {} operations would be interpreted", interpreted_, counted));
        return std::nullopt;
    }
    if (!frame_form() && !loops_native_) return std::nullopt;
    // A frame form whose every operation goes through the interpreter only adds the entry's cost.
    if (frame_form() && native_ == 0) return std::nullopt;
    ProcessUnit u;
    u.name = name;
    u.func = std::move(f_);
    u.words = std::move(words_);
    u.budget_word = 0;
    for (uint32_t w = 0; w < u.words.size(); ++w)
        if (u.words[w].kind == UnitWord::Kind::Waited) u.waited_word = w;
    u.interpreted = interpreted_;
    u.counted = counted;
    u.form = form_;
    collect_written(u);
    return u;
}

}  // namespace

namespace {

// The operations that count against those handed over, and those the frame form always hands
// over: when these alone pass the limit, the unit is refused without translating it (nothing
// allocated for a process that cannot compile).
bool frame_form_hopeless(const Code& code) {
    uint64_t counted = 0, handed = 0;
    for (const CodeOp& op : code.ops) {
        switch (op.tag()) {
            case CodeOpTag::Jump:
            case CodeOpTag::FastFor:
            case CodeOpTag::End:
                continue;
            case CodeOpTag::Return:
                if (!op.get_if<op::Return>()->value) continue;
                break;
            case CodeOpTag::Call:
            case CodeOpTag::SigAssign:
            case CodeOpTag::Force:
            case CodeOpTag::Assert:
            case CodeOpTag::Report:
            case CodeOpTag::Psl:
                ++handed;
                break;
            default:
                break;
        }
        ++counted;
    }
    return counted / 8 < handed;
}

}  // namespace

std::optional<ProcessUnit> translate_process(ExecCtx& ctx, const Code& code, Frame& frame,
                                             const std::string& name, TranslateForm form) {
    // Under VEXA_JIT_WHY the translation runs to tell the exact count.
    if (form == TranslateForm::Frame && !jit::jit_settings().why && frame_form_hopeless(code)) return std::nullopt;
    return Translator(ctx, code, frame, form).run(name);
}

const char* runtime_op_name(uint8_t op) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v(kOpKindCount + 1);
        for (int k = 1; k <= kOpKindCount; ++k) v[k] = std::string(op_kind_name(static_cast<OpKind>(k)));
        return v;
    }();
    return op < names.size() ? names[op].c_str() : "";
}

}  // namespace vexa::sim
