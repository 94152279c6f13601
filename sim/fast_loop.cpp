// Integer programs and fast loop bodies: the building side.

#include "sim/fast_loop.h"

#include <algorithm>
#include <bit>

#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::Db;
using sema::SeqStmt;
using sema::TypeKind;

namespace {

// Enumeration, integer, physical and universal_integer values are plain integers.
bool integer_like(const Db& db, TypeId t) {
    // A node with an invalid type is neither integer-like nor floating, so compile_int_prog
    // declines it at its first check.
    if (!t.valid()) return false;
    switch (sema::base_kind(db, t)) {
        case TypeKind::Enumeration:
        case TypeKind::Integer:
        case TypeKind::Physical:
        case TypeKind::UniversalInteger:
            return true;
        default:
            return false;
    }
}

bool floating(const Db& db, TypeId t) {
    if (!t.valid()) return false;
    const TypeKind k = sema::base_kind(db, t);
    return k == TypeKind::Floating || k == TypeKind::UniversalReal;
}

// The REAL form of an arithmetic or relational operation.
std::optional<ProgBinOp> real_op(PredefOp op) {
    // There is no REAL form of mod and rem here; an operator missing from this list makes the
    // whole expression fail to compile.
    switch (op) {
        case PredefOp::Add:
            return ProgBinOp::RAdd;
        case PredefOp::Sub:
            return ProgBinOp::RSub;
        case PredefOp::Mul:
            return ProgBinOp::RMul;
        case PredefOp::Div:
            return ProgBinOp::RDiv;
        case PredefOp::Eq:
            return ProgBinOp::REq;
        case PredefOp::Ne:
            return ProgBinOp::RNe;
        case PredefOp::Lt:
            return ProgBinOp::RLt;
        case PredefOp::Le:
            return ProgBinOp::RLe;
        case PredefOp::Gt:
            return ProgBinOp::RGt;
        case PredefOp::Ge:
            return ProgBinOp::RGe;
        default:
            return std::nullopt;
    }
}

bool is_array(const Db& db, TypeId t) {
    return t.valid() && sema::base_kind(db, t) == TypeKind::Array;
}

std::optional<ProgBinOp> prog_op(PredefOp op) {
    switch (op) {
        case PredefOp::Add:
            return ProgBinOp::Add;
        case PredefOp::Sub:
            return ProgBinOp::Sub;
        case PredefOp::Mul:
            return ProgBinOp::Mul;
        case PredefOp::Div:
            return ProgBinOp::Div;
        case PredefOp::Mod:
            return ProgBinOp::Mod;
        case PredefOp::Rem:
            return ProgBinOp::Rem;
        case PredefOp::Eq:
            return ProgBinOp::Eq;
        case PredefOp::Ne:
            return ProgBinOp::Ne;
        case PredefOp::Lt:
            return ProgBinOp::Lt;
        case PredefOp::Le:
            return ProgBinOp::Le;
        case PredefOp::Gt:
            return ProgBinOp::Gt;
        case PredefOp::Ge:
            return ProgBinOp::Ge;
        default:
            return std::nullopt;
    }
}

// The operator is a plain binary op of the program: emit_binary puts the code of both operands in
// front of it, so the right operand is computed whatever the left one gives.
std::optional<ProgBinOp> short_circuit_op(PredefOp op) {
    switch (op) {
        case PredefOp::And:
            return ProgBinOp::And;
        case PredefOp::Or:
            return ProgBinOp::Or;
        case PredefOp::Nand:
            return ProgBinOp::Nand;
        case PredefOp::Nor:
            return ProgBinOp::Nor;
        default:
            return std::nullopt;
    }
}

// Registers are handed out in rising order and never given back, so each emitted op takes a fresh
// one. An expression such as `a + b + c` uses five: three for the reads and two for the sums.
// Running out is an ordinary failure that makes the caller decline the expression.
std::optional<uint8_t> take_register(IntProgBuilder& b) {
    if (b.next >= kProgRegisters) return std::nullopt;
    return b.next++;
}

// Appends the code of x, then of y, then the operation, so both inputs are in place before they
// are used. In an empty builder `a + 1` reads a into register 0, puts 1 into register 1 and writes
// the sum to register 2, which is returned.
std::optional<uint8_t> emit_binary(IntProgBuilder& b, ProgBinOp op, const Lx& x, const Lx& y) {
    std::optional<uint8_t> ra = compile_int_prog(b, x);
    if (!ra) return std::nullopt;
    std::optional<uint8_t> rb = compile_int_prog(b, y);
    if (!rb) return std::nullopt;
    std::optional<uint8_t> d = take_register(b);
    if (!d) return std::nullopt;
    b.code.push_back(prog::Bin{op, *d, *ra, *rb});
    return d;
}

}  // namespace

// Appends the ops that compute `e` in postorder and returns the register that holds the result. An
// empty result means that some node has no program form; by then ops of earlier operands may
// already be in `b.code` and registers taken, so the builder must be thrown away after a failure.
// The callers that start a program use a new builder per attempt for this reason.
std::optional<uint8_t> compile_int_prog(IntProgBuilder& b, const Lx& e) {
    // `real` says that this node's own result is a REAL. With `b.reals` off it stays false, and a
    // floating node then fails the integer check below.
    const bool real = b.reals && floating(b.db, e.ty);
    if (!real && !integer_like(b.db, e.ty)) return std::nullopt;
    switch (e.tag()) {
        case LxTag::Const: {
            const Value& v = e.get_if<lx::Const>()->value;
            // The value must have the representation that the type promises, because the word
            // stored below carries no tag of its own.
            if (real ? !v.is_real() : !v.is_int()) return std::nullopt;
            std::optional<uint8_t> d = take_register(b);
            if (!d) return std::nullopt;
            // Registers hold 64-bit words, so a REAL constant is stored by its bit pattern and not
            // converted: 1.0 becomes 0x3FF0000000000000, not 1.
            const int64_t word =
                real ? std::bit_cast<int64_t>(v.real_value()) : v.int_value();
            b.code.push_back(prog::Const{*d, word});
            return d;
        }
        case LxTag::Local: {
            std::optional<uint8_t> d = take_register(b);
            if (!d) return std::nullopt;
            // Integer and REAL variables are read by different ops, so the choice made here fixes
            // how the slot's content is taken.
            if (real)
                b.code.push_back(prog::RealSlot{*d, e.get_if<lx::Local>()->slot});
            else
                b.code.push_back(prog::Slot{*d, e.get_if<lx::Local>()->slot});
            return d;
        }
        case LxTag::Convert: {
            const Lx& operand = *e.get_if<lx::Convert>()->operand;
            // The one conversion with a program form is integer-like to REAL. Conversions between
            // integer types, from REAL to integer and from REAL to REAL are declined.
            if (!real || !integer_like(b.db, operand.ty)) return std::nullopt;
            std::optional<uint8_t> a = compile_int_prog(b, operand);
            if (!a) return std::nullopt;
            std::optional<uint8_t> d = take_register(b);
            if (!d) return std::nullopt;
            b.code.push_back(prog::ToReal{*d, *a});
            return d;
        }
        case LxTag::Name: {
            const uint32_t row = e.get_if<lx::Name>()->row;
            // A name without a row has nothing to read from, and a REAL name has no op.
            if (real || row == lx::kNoRow) return std::nullopt;
            std::optional<uint8_t> d = take_register(b);
            if (!d) return std::nullopt;
            b.code.push_back(prog::Row{*d, row});
            return d;
        }
        case LxTag::Binary: {
            const auto& x = *e.get_if<lx::Binary>();
            // The operand types decide here, not the result type: a comparison of two REALs has a
            // BOOLEAN result, so `real` is false for it although it needs a REAL op.
            if (b.reals && floating(b.db, x.types.first) && floating(b.db, x.types.second)) {
                // Arithmetic gives a REAL, a comparison a BOOLEAN.
                std::optional<ProgBinOp> op = real_op(x.op);
                // Depends on the order of ProgBinOp: RAdd, RSub, RMul and RDiv must come before
                // REq, and the other REAL comparisons after it. For `x + y` RAdd is below REq and
                // `real` is true, so the two sides agree; for `x < y` both are false. A mismatch
                // between operator and result type is declined.
                if (!op || (*op < ProgBinOp::REq) != real) return std::nullopt;
                return emit_binary(b, *op, *x.a, *x.b);
            }
            // What is left with a REAL result has at least one operand that is not floating, such
            // as a REAL multiplied by an integer, and no op takes mixed operands.
            if (real) return std::nullopt;
            std::optional<ProgBinOp> op = prog_op(x.op);
            if (!op || x.real || !integer_like(b.db, x.types.first) ||
                !integer_like(b.db, x.types.second))
                return std::nullopt;
            return emit_binary(b, *op, *x.a, *x.b);
        }
        case LxTag::ShortCircuit: {
            const auto& x = *e.get_if<lx::ShortCircuit>();
            std::optional<ProgBinOp> op = short_circuit_op(x.op);
            if (!op || real) return std::nullopt;
            return emit_binary(b, *op, *x.a, *x.b);
        }
        case LxTag::Index: {
            const auto& x = *e.get_if<lx::Index>();
            // `e.ty` is the element type, so the checks at the top have already limited this to
            // arrays with integer-like elements. Exactly one index is handled; `m(i, j)` is
            // declined.
            if (real || x.indexes.size() != 1 || !is_array(b.db, x.prefix->ty)) return std::nullopt;
            const Lx& prefix = *x.prefix;
            const lx::Local* local = prefix.get_if<lx::Local>();
            const lx::Alias* alias = prefix.get_if<lx::Alias>();
            // An alias is followed one step. Its target must itself be a local variable; an alias
            // of a slice or of another alias is declined.
            if (alias && !alias->target->get_if<lx::Local>()) return std::nullopt;
            if (!local && !alias) return std::nullopt;
            // The index is compiled before the element op is added, since that op reads the index
            // from register `*i`.
            std::optional<uint8_t> i = compile_int_prog(b, x.indexes[0]);
            if (!i) return std::nullopt;
            std::optional<uint8_t> d = take_register(b);
            if (!d) return std::nullopt;
            if (local)
                b.code.push_back(prog::Elem{*d, local->slot, *i});
            else
                b.code.push_back(
                    prog::AliasElem{*d, alias->target->get_if<lx::Local>()->slot, alias->decl, *i});
            return d;
        }
        case LxTag::Attr: {
            if (real) return std::nullopt;
            const auto& x = *e.get_if<lx::Attr>();
            // 'POS adds no op: enumeration and physical values are already plain integers, so the
            // argument's register is the result.
            if (x.attr == AttrKind::Pos) return x.arg ? compile_int_prog(b, *x.arg) : std::nullopt;
            // Selector stored in prog::Bound. Code that reads the op must use the same numbering,
            // so a new attribute needs a new number and the existing ones must stay.
            uint8_t which = 0;
            switch (x.attr) {
                case AttrKind::Left:
                    which = 0;
                    break;
                case AttrKind::Right:
                    which = 1;
                    break;
                case AttrKind::High:
                    which = 2;
                    break;
                case AttrKind::Low:
                    which = 3;
                    break;
                case AttrKind::Length:
                    which = 4;
                    break;
                default:
                    return std::nullopt;
            }
            // An explicit dimension is declined, even `a'length(1)`, because the op has no place
            // for it.
            if (x.arg) return std::nullopt;
            // The prefix is a variant and the box in it may be null, so both are checked before
            // the type is read. Only a local variable qualifies; unlike an element read, a bound
            // is not taken through an alias.
            const auto* prefix = std::get_if<platform::Box<Lx>>(&x.prefix);
            if (!prefix || !*prefix || !is_array(b.db, (*prefix)->ty)) return std::nullopt;
            const lx::Local* local = (*prefix)->get_if<lx::Local>();
            if (!local) return std::nullopt;
            std::optional<uint8_t> d = take_register(b);
            if (!d) return std::nullopt;
            b.code.push_back(prog::Bound{*d, local->slot, which});
            return d;
        }
        default:
            return std::nullopt;
    }
}

// Size measure for compile_int_subtrees. It descends into binary, short-circuit and index nodes
// and counts any other node as one, whatever lies below it. `a(i) + 1` gives 5: the sum, the index
// node, a, i and the constant. A call gives 1 however large its arguments are.
uint64_t count_expr_nodes(const Lx& e) {
    switch (e.tag()) {
        case LxTag::Binary: {
            const auto& x = *e.get_if<lx::Binary>();
            return 1 + count_expr_nodes(*x.a) + count_expr_nodes(*x.b);
        }
        case LxTag::ShortCircuit: {
            const auto& x = *e.get_if<lx::ShortCircuit>();
            return 1 + count_expr_nodes(*x.a) + count_expr_nodes(*x.b);
        }
        case LxTag::Index: {
            const auto& x = *e.get_if<lx::Index>();
            uint64_t n = 1 + count_expr_nodes(*x.prefix);
            for (const Lx& i : x.indexes) n += count_expr_nodes(i);
            return n;
        }
        default:
            return 1;
    }
}

// Works from the top down, so the largest subtree that compiles becomes one program and the walk
// stops there. In `x + f(y * z)` the call prevents a program for the sum; x is a single node and
// stays, and the argument `y * z`, with a count of 3, is replaced. Running it again on its own
// result changes nothing, as a ProgNode counts as one node and is not entered.
void compile_int_subtrees(const Db& db, Lx& e) {
    if (count_expr_nodes(e) >= 2) {
        IntProgBuilder b{db, {}, 0};
        if (std::optional<uint8_t> r = compile_int_prog(b, e)) {
            Prog p = make_prog(std::move(b.code), *r);
            // Type and span are copied out before `e` is moved into the box, because the new node
            // needs them. The replaced tree is kept inside the node, and fast_lx compiles from it
            // again.
            const TypeId ty = e.ty;
            const Span span = e.span;
            platform::Box<Lx> old(std::move(e));
            e = Lx{ty, span, lx::ProgNode{std::move(p), std::move(old)}};
            return;
        }
    }
    switch (e.tag()) {
        case LxTag::Binary: {
            auto& x = *e.get_if<lx::Binary>();
            compile_int_subtrees(db, *x.a);
            compile_int_subtrees(db, *x.b);
            break;
        }
        case LxTag::ShortCircuit: {
            auto& x = *e.get_if<lx::ShortCircuit>();
            compile_int_subtrees(db, *x.a);
            compile_int_subtrees(db, *x.b);
            break;
        }
        case LxTag::Call: {
            auto& x = *e.get_if<lx::Call>();
            // Arguments of other kinds are left as they are; just those passed as values are
            // rewritten.
            for (LArg& a : x.args)
                if (auto* v = std::get_if<lx::ValueArg>(&a.kind))
                    compile_int_subtrees(db, v->value);
            if (x.object) compile_int_subtrees(db, *x.object);
            break;
        }
        case LxTag::Index: {
            auto& x = *e.get_if<lx::Index>();
            compile_int_subtrees(db, *x.prefix);
            for (Lx& i : x.indexes) compile_int_subtrees(db, i);
            break;
        }
        // The walk goes into the prefix and leaves the slice's bounds untouched.
        case LxTag::Slice:
            compile_int_subtrees(db, *e.get_if<lx::Slice>()->prefix);
            break;
        case LxTag::Field:
            compile_int_subtrees(db, *e.get_if<lx::Field>()->prefix);
            break;
        case LxTag::Deref:
            compile_int_subtrees(db, *e.get_if<lx::Deref>()->operand);
            break;
        case LxTag::Qualified:
            compile_int_subtrees(db, *e.get_if<lx::Qualified>()->operand);
            break;
        case LxTag::Convert:
            compile_int_subtrees(db, *e.get_if<lx::Convert>()->operand);
            break;
        case LxTag::Conditional: {
            auto& x = *e.get_if<lx::Conditional>();
            for (auto& [cond, value] : x.arms) {
                compile_int_subtrees(db, cond);
                compile_int_subtrees(db, value);
            }
            compile_int_subtrees(db, *x.otherwise);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Fast loop bodies

namespace {

// Where the statement's ordinary code starts; the statements of the body are the latest ones
// generated, so the search runs from the end.
std::optional<uint64_t> start_of(const FastLoopBuilder& b, const SeqStmt& s) {
    for (auto it = b.stmt_start.rbegin(); it != b.stmt_start.rend(); ++it)
        if (it->first == &s) return it->second;
    return std::nullopt;
}

// Finds or adds the target and returns its position in `b.targets`, so two assignments to the same
// variable share one entry. `targets` and `elements` are parallel lists: entry i of one describes
// entry i of the other, and both must grow together.
uint64_t target_index(FastLoopBuilder& b, uint32_t slot, TypeId ty, bool element) {
    for (size_t i = 0; i < b.targets.size(); ++i)
        if (b.targets[i].first == slot && b.elements[i] == element) return i;
    b.targets.emplace_back(slot, ty);
    b.elements.push_back(element);
    return b.targets.size() - 1;
}

// A slot's target of the other kind already listed: the slot is then both a scalar and an array,
// which no well-typed body does; such a statement stays ordinary.
bool listed_as_other(const FastLoopBuilder& b, uint32_t slot, bool element) {
    for (size_t i = 0; i < b.targets.size(); ++i)
        if (b.targets[i].first == slot && b.elements[i] != element) return true;
    return false;
}

// The two levels of optional mean different things. An empty outer one says that the condition has
// no program form, so the statement must stay ordinary; a filled outer one around an empty inner
// one says that the statement has no condition.
std::optional<std::optional<Prog>> optional_condition(FastLoopBuilder& b,
                                                      const std::optional<ExprId>& cond) {
    if (!cond) return std::optional<Prog>();
    std::optional<Prog> p = fast_expr(b, *cond);
    if (!p) return std::nullopt;
    return std::optional<Prog>(std::move(*p));
}

}  // namespace

namespace {

// Compiles an already lowered expression with REAL support on, and on success adds the array slots
// that the program reads to `b.arrays`, each once. A failed compile adds nothing.
std::optional<Prog> fast_lx(FastLoopBuilder& b, const Lx& lowered, bool real_result = false) {
    const Lx* root = &lowered;
    // compile_int_prog has no case for a ProgNode, so one at the root is swapped for the tree it
    // replaced. One further down is not unwrapped and makes the compile fail.
    if (const auto* p = lowered.get_if<lx::ProgNode>()) root = p->replaced.get();
    // Refuses a REAL as the final result unless the caller asked for it. REAL values inside are
    // still allowed: `x < 1.5` passes, since its result is a BOOLEAN.
    if (!real_result && floating(b.db, root->ty)) return std::nullopt;
    IntProgBuilder pb{b.db, {}, 0, true};
    std::optional<uint8_t> r = compile_int_prog(pb, *root);
    if (!r) return std::nullopt;
    for (const ProgOp& op : pb.code) {
        std::optional<uint32_t> slot;
        if (const auto* x = std::get_if<prog::Elem>(&op)) slot = x->slot;
        if (const auto* x = std::get_if<prog::AliasElem>(&op)) slot = x->slot;
        if (const auto* x = std::get_if<prog::Bound>(&op)) slot = x->slot;
        if (slot && std::find(b.arrays.begin(), b.arrays.end(), *slot) == b.arrays.end())
            b.arrays.push_back(*slot);
    }
    return make_prog(std::move(pb.code), *r);
}

}  // namespace

std::optional<Prog> fast_expr(FastLoopBuilder& b, ExprId e, bool real_result) {
    return fast_lx(b, lower_expr(b.ctx, e), real_result);
}

// Never fails: a statement without a fast form becomes fast::Slow with the start of its ordinary
// code. The fast forms carry that position too. The caller must have checked that start_of finds
// the statement, because the result is dereferenced here unchecked; build_fast_body does so.
FastStmt convert_fast_stmt(FastLoopBuilder& b, const SeqStmt& s) {
    const uint64_t at = *start_of(b, s);
    const FastStmt slow{fast::Slow{at}};
    switch (s.kind()) {
        case sema::SeqStmtKind::VariableAssign: {
            const auto& a = std::get<sema::VariableAssignStmt>(s.data);
            const Lx target = lower_expr(b.ctx, a.target);
            if (const auto* l = target.get_if<lx::Local>()) {
                if (listed_as_other(b, l->slot, false)) return slow;
                // A REAL result is accepted exactly when the target is floating. A record or
                // whole-array target needs no test of its own, as its value fails to compile and
                // the statement stays slow.
                std::optional<Prog> value = fast_expr(b, a.value, floating(b.db, target.ty));
                if (!value) return slow;
                // The target is entered after the value has compiled, so an assignment that stays
                // slow adds no target.
                const uint64_t t = target_index(b, l->slot, target.ty, false);
                return {fast::Assign{t, std::move(*value), at}};
            }
            if (const auto* ix = target.get_if<lx::Index>()) {
                const auto* l = ix->prefix->get_if<lx::Local>();
                // Element writes need a local array named directly, one index and an element that
                // is not floating. Writing through an alias stays slow, although reading through
                // one can compile.
                if (!l || ix->indexes.size() != 1 || listed_as_other(b, l->slot, true) ||
                    floating(b.db, target.ty))
                    return slow;
                // The index was lowered as part of the target, so it goes straight to fast_lx.
                // Index and value become separate programs, each numbering its registers from 0.
                std::optional<Prog> index = fast_lx(b, ix->indexes[0]);
                if (!index) return slow;
                std::optional<Prog> value = fast_expr(b, a.value);
                if (!value) return slow;
                const uint64_t t = target_index(b, l->slot, target.ty, true);
                return {fast::Element{l->slot, t, std::move(*index), std::move(*value), at}};
            }
            return slow;
        }
        case sema::SeqStmtKind::If: {
            const auto& i = std::get<sema::IfStmt>(s.data);
            fast::If out{{}, {}, at};
            // A condition that does not compile makes the whole `if` slow, but a slow statement
            // inside an arm does not: it is kept as a Slow entry in that arm. When a later arm
            // fails, targets and arrays entered for earlier arms stay listed, so those lists can
            // name slots that no fast statement in the result uses.
            for (const sema::IfArm& arm : i.arms) {
                std::optional<Prog> cond = fast_expr(b, arm.condition);
                if (!cond) return slow;
                std::optional<std::vector<FastStmt>> body = build_fast_body(b, arm.statements);
                if (!body) return slow;
                out.arms.emplace_back(std::move(*cond), std::move(*body));
            }
            // Without an else part the list is empty and gives an empty body, which counts as
            // success.
            std::optional<std::vector<FastStmt>> otherwise = build_fast_body(b, i.otherwise);
            if (!otherwise) return slow;
            out.otherwise = std::move(*otherwise);
            return {std::move(out)};
        }
        case sema::SeqStmtKind::Next: {
            const auto& n = std::get<sema::NextStmt>(s.data);
            // A `next` or `exit` for another loop, such as an enclosing one named by its label, is
            // left to the ordinary code; the fast forms have no field that names a loop.
            if (n.loop_id != b.loop_id) return slow;
            auto cond = optional_condition(b, n.condition);
            if (!cond) return slow;
            return {fast::Next{std::move(*cond), at}};
        }
        case sema::SeqStmtKind::Exit: {
            const auto& x = std::get<sema::ExitStmt>(s.data);
            if (x.loop_id != b.loop_id) return slow;
            auto cond = optional_condition(b, x.condition);
            if (!cond) return slow;
            return {fast::Exit{std::move(*cond), at}};
        }
        case sema::SeqStmtKind::Return: {
            const auto& r = std::get<sema::ReturnStmt>(s.data);
            // A return without a value has no fast form, because fast::Return holds a program for
            // the value.
            if (!r.value) return slow;
            std::optional<Prog> value = fast_expr(b, *r.value);
            if (!value) return slow;
            return {fast::Return{std::move(*value), at}};
        }
        // A null statement becomes an `if` with no arms and an empty else part, which does
        // nothing.
        case sema::SeqStmtKind::Null:
            return {fast::If{{}, {}, at}};
        default:
            return slow;
    }
}

// Gives one entry per statement in source order, and an empty list for an empty body. It calls
// convert_fast_stmt, which calls back here for the arms of an `if`. The result is empty just when
// a statement has no recorded start, since then there would be no ordinary code to fall back to;
// statements without a fast form do not cause that.
std::optional<std::vector<FastStmt>> build_fast_body(FastLoopBuilder& b,
                                                     std::span<const SeqStmt> body) {
    std::vector<FastStmt> out;
    out.reserve(4);
    for (const SeqStmt& s : body) {
        if (!start_of(b, s)) return std::nullopt;
        out.push_back(convert_fast_stmt(b, s));
    }
    return out;
}

}  // namespace vexa::sim
