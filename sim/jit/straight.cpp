/*
 * Tests whether a compiled function is straight: built only from listed instructions and runtime
 * operations, with control that moves forward and never loops. Each block is first checked for its
 * instructions, its terminator and the range of its successors, which are collected in a flat
 * table. A depth-first walk over that table then looks for a cycle. Both lists name what is
 * allowed, so a new instruction or operation is refused until it is added.
 */
#include "sim/jit/straight.h"

#include <type_traits>
#include <vector>

#include "sim/code.h"

namespace vexa::sim {

namespace {

// The runtime operation's number is read as an `OpKind`, so the two enumerations must agree on the
// values listed here.
bool straight_rt(jit::RtOp op) {
    switch (static_cast<OpKind>(op)) {
        case OpKind::Drive8:
        case OpKind::DriveInt:
        case OpKind::Not8:
        case OpKind::Map8:
        case OpKind::SigEdge:
        case OpKind::Arith8:  // numeric_std sums and products on the operands' bytes, or a bail-out
            return true;
        default:
            return false;
    }
}

// A runtime call is judged by its operation; the other instructions are judged by type alone,
// whatever their operands.
bool straight_inst(const jit::JitInst& i) {
    return std::visit(
        [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            namespace in = jit::inst;
            if constexpr (std::is_same_v<T, in::Rt>)
                return straight_rt(x.op);
            else
                return std::is_same_v<T, in::Pos> || std::is_same_v<T, in::Const> || std::is_same_v<T, in::Copy> ||
                       std::is_same_v<T, in::Bin> || std::is_same_v<T, in::Select> || std::is_same_v<T, in::Check> ||
                       std::is_same_v<T, in::Load8> || std::is_same_v<T, in::Load64> ||
                       std::is_same_v<T, in::Area> || std::is_same_v<T, in::Store8> ||
                       std::is_same_v<T, in::Store64> || std::is_same_v<T, in::Fill8> ||
                       std::is_same_v<T, in::SigAddr> || std::is_same_v<T, in::SigLoad8> ||
                       std::is_same_v<T, in::SigLoad64> || std::is_same_v<T, in::SigEdge> ||
                       std::is_same_v<T, in::Now> || std::is_same_v<T, in::Pack> || std::is_same_v<T, in::Stopping> ||
                       std::is_same_v<T, in::IndexCheck> || std::is_same_v<T, in::ConstIndexCheck> ||
                       std::is_same_v<T, in::FailIf>;
        },
        i);
}

}  // namespace

bool straight_body(const jit::JitFunc& f) {
    const size_t n = f.blocks.size();
    if (n == 0 || f.entry >= n) return false;
    // Successors of each block; a terminator other than a jump, a branch or the give-up of the
    // body's end is refused.
    std::vector<uint32_t> next(2 * n, UINT32_MAX);
    // Block b keeps its successors at 2b and 2b + 1, with UINT32_MAX for none: a jump fills the
    // first, a branch both, a give-up neither. Unreachable blocks are held to the same rules.
    for (size_t b = 0; b < n; ++b) {
        const jit::JitBlock& block = f.blocks[b];
        if (block.giveup_to) return false;
        for (const jit::JitInst& i : block.insts)
            if (!straight_inst(i)) return false;
        if (const auto* j = std::get_if<jit::term::Jump>(&block.term)) {
            next[2 * b] = j->to;
        } else if (const auto* br = std::get_if<jit::term::Branch>(&block.term)) {
            next[2 * b] = br->then;
            next[2 * b + 1] = br->other;
        } else if (!std::holds_alternative<jit::term::GiveUp>(block.term)) {
            return false;
        }
        // Checked before the walk, which uses successors as indexes into `mark` and `next`.
        for (size_t k = 0; k < 2; ++k)
            if (next[2 * b + k] != UINT32_MAX && next[2 * b + k] >= n) return false;
    }
    // No cycle: a depth-first walk from every block, 1 on the path, 2 done.
    std::vector<uint8_t> mark(n, 0);
    std::vector<std::pair<uint32_t, uint8_t>> stack;
    for (uint32_t root = 0; root < n; ++root) {
        if (mark[root]) continue;
        stack.push_back({root, 0});
        mark[root] = 1;
        while (!stack.empty()) {
            // `b` and `k` refer into the stack's storage: `k++` below records progress in place,
            // and neither may be used after the `push_back` that ends the loop body.
            auto& [b, k] = stack.back();
            if (k == 2) {
                mark[b] = 2;
                stack.pop_back();
                continue;
            }
            const uint32_t to = next[2 * b + k++];
            if (to == UINT32_MAX || mark[to] == 2) continue;
            // Reaching a block still on the path closes a cycle. Where 0 branches to 1 and 2 and
            // both jump to 3, block 3 is already done on the second visit and is skipped, so joins
            // are accepted.
            if (mark[to] == 1) return false;
            mark[to] = 1;
            stack.push_back({to, 0});
        }
    }
    return true;
}

}  // namespace vexa::sim
