/*
 * Turns the parser's flat event list into a pre-order node array, and walks, prints and checks
 * such arrays. A TreeBuilder takes the events through one or more `add` calls in event order and
 * gives up the array in a last `finish`; the token position, the stack of open nodes and the nodes
 * themselves carry over between pieces. Token events stand for significant tokens only, so trivia
 * falls to whichever node's range covers it. The NodeRef methods work out parents, children and
 * the gaps between children from subtree sizes and token ranges alone.
 */
#include "vhdl-syntax/tree.h"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "platform/check.h"
#include "platform/pages.h"

namespace vexa::syntax {

// Relaxed order is enough: the atomic add alone makes the numbers distinct, and no other data is
// published through the counter. Counting starts at 1, so 0 is not handed out at the start.
uint64_t new_tree_id() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The flags are held as a span, not copied, so they must outlive the builder and cover
// `token_count` tokens.
TreeBuilder::TreeBuilder(uint32_t token_count, std::span<const uint8_t> token_flags,
                         size_t node_capacity)
    : token_flags_(token_flags), token_count_(token_count) {
    // Capacity is only a hint. `stack_` holds indexes rather than pointers, so growth beyond it
    // does no harm.
    nodes_.reserve(node_capacity);
}

// Gives `token_count_` when no significant token is left, so the result is a valid range end but
// not always a valid token index.
uint32_t TreeBuilder::next_significant(uint32_t from) const {
    while (from < token_count_ && token_flags_[from] == 0) ++from;
    return from;
}

// An event is never read again once the loop has passed it (forward parents come later), so
// the pages of `writable` behind the loop go back as it runs.
void TreeBuilder::add(std::span<const ParseEvent> events, size_t base, ParseEvent* writable) {
    constexpr size_t kReleaseStep = size_t(1) << 17;  // events
    // consumed_[k]: event k was processed or taken as a forward parent.
    consumed_.assign(events.size(), 0);
    for (size_t step = 0; step < events.size(); step += kReleaseStep) {
        // Runs at the start of each later step and gives back the block just finished. The last
        // block of a piece is not released here.
        if (writable && step > 0) {
            const size_t back = step - kReleaseStep;
            platform::release_pages(writable + back, kReleaseStep * sizeof(ParseEvent));
            platform::release_pages(consumed_.data() + back, kReleaseStep);
        }
        const size_t step_end = std::min(events.size(), step + kReleaseStep);
        for (size_t k = step; k < step_end; ++k) {
            if (consumed_[k]) continue;
            consumed_[k] = 1;
            const ParseEvent& ev = events[k];
            switch (ev.type) {
                case ParseEvent::Type::Start: {
                    chain_.clear();
                    chain_.push_back(ev.kind);
                    // Forward parents are absolute indexes while `events` and `consumed_` count
                    // from `base`, so a whole chain must lie in one piece: a piece may not end
                    // between a Start and its forward parent.
                    uint32_t fp = ev.forward_parent;
                    while (fp != kNoForwardParent) {
                        // A consumed event is no Start any more: it was processed or already taken
                        // as a forward parent (this also stops a chain that loops).
                        VEXA_CHECK(
                            fp > base + k && fp - base < events.size() &&
                                events[fp - base].type == ParseEvent::Type::Start &&
                                !consumed_[fp - base],
                            "internal error: entered unreachable code: forward parent is not a "
                            "Start event");
                        consumed_[fp - base] = 1;
                        chain_.push_back(events[fp - base].kind);
                        fp = events[fp - base].forward_parent;
                    }
                    // The chain runs from inner to outer, and pre-order needs the outer node
                    // first, hence the backward loop. With Start A (forward parent B), Token,
                    // Finish, Start B, Token, Finish, the nodes become B, A; the first Finish
                    // closes A, the later Start B is skipped as consumed, and the last Finish
                    // closes B.
                    for (size_t c = chain_.size(); c-- > 0;) {
                        SyntaxNode n;
                        n.kind = chain_[c];
                        // The root starts at token 0 to take in leading trivia; other nodes start
                        // at their first significant token. `pos_` itself stays put, so the trivia
                        // skipped here remains with the enclosing node.
                        n.first_token = stack_.empty() ? 0 : next_significant(pos_);
                        n.token_end = n.first_token;
                        n.subtree_size = 1;
                        stack_.push_back(static_cast<uint32_t>(nodes_.size()));
                        nodes_.push_back(n);
                    }
                    break;
                }
                case ParseEvent::Type::Token:
                    // A Token event carries no index: it means the next significant token. At the
                    // end of the tokens the position stays at `token_count_`.
                    pos_ = next_significant(pos_);
                    if (pos_ < token_count_) ++pos_;
                    break;
                case ParseEvent::Type::Finish: {
                    VEXA_CHECK(!stack_.empty(), "unbalanced Finish");
                    uint32_t n = stack_.back();
                    stack_.pop_back();
                    // An empty stack after the pop means the root was closed, and it takes the
                    // trailing trivia too. Other nodes end right after the last token consumed.
                    uint32_t e = stack_.empty() ? token_count_ : pos_;
                    // A node still open when its Start was built gets its kind here.
                    nodes_[n].kind = ev.kind;
                    // An empty node may have started beyond `pos_`: with `pos_` 3 and token 3
                    // trivia, it starts at 4 while `e` is 3. The maximum makes its range [4,4)
                    // instead of a reversed one.
                    nodes_[n].token_end = std::max(e, nodes_[n].first_token);
                    // Nodes appended while this one was open are its descendants, so the distance
                    // to the array's end is its subtree size.
                    nodes_[n].subtree_size = static_cast<uint32_t>(nodes_.size()) - n;
                    pos_ = e;
                    break;
                }
                case ParseEvent::Type::Tombstone:
                    break;
            }
        }
    }
    // Swapping with an empty vector frees the storage, which `clear` would keep until the next
    // piece.
    std::vector<uint8_t>().swap(consumed_);
}

std::vector<SyntaxNode> TreeBuilder::finish() {
    // Moves the array out, so this comes once, after the last `add` has closed the root.
    return std::move(nodes_);
}

std::vector<SyntaxNode> build_tree(std::span<const ParseEvent> events, uint32_t token_count,
                                   std::span<const uint8_t> token_flags) {
    // Every node has a Start and a Finish event: room for all of them.
    TreeBuilder builder(token_count, token_flags, events.size() / 2 + 1);
    // The caller's events are const, so no buffer is passed and their pages stay.
    builder.add(events, 0, nullptr);
    return builder.finish();
}


uint32_t NodeRef::parent() const {
    // Called for its index check only; the result is not needed.
    node();
    const std::vector<SyntaxNode>& nodes = tree_->nodes;
    // The first hit going backwards is the innermost enclosing node. With subtree sizes 4, 2, 1,
    // 1, node 3 passes over 2 (2+1) and 1 (1+2), neither above 3, and stops at 0 (0+4). The sum is
    // 64-bit so that it cannot wrap.
    for (uint32_t j = index_; j-- > 0;)
        if (uint64_t{j} + nodes[j].subtree_size > index_) return j;
    return kNoParent;
}

std::vector<Element> NodeRef::elements() const {
    std::vector<Element> out;
    uint32_t t = first_token();
    for (NodeRef child : children()) {
        // An empty last child can start past this node's end, because its start skipped trivia.
        // The clamp keeps that trivia out of this node's elements.
        uint32_t cf = std::min(child.first_token(), token_end());
        for (; t < cf; ++t) out.push_back(Element{false, t});
        out.push_back(Element{true, child.index()});
        if (child.token_end() > t) t = child.token_end();
    }
    for (; t < token_end(); ++t) out.push_back(Element{false, t});
    return out;
}

std::vector<uint32_t> NodeRef::own_significant_tokens() const {
    // The token elements of `elements()`, without building them.
    std::vector<uint32_t> out;
    uint32_t t = first_token();
    uint32_t end = token_end();
    // `t` is shared with the loop below: each call continues where the previous gap or child
    // ended.
    auto take = [&](uint32_t until) {
        for (; t < until; ++t)
            if (tree_->token_flags[t] == 1) out.push_back(t);
    };
    for (NodeRef child : children()) {
        take(std::min(child.first_token(), end));
        // Jumps over the child's tokens, which belong to it or its descendants; `t` never moves
        // back.
        if (child.token_end() > t) t = child.token_end();
    }
    take(end);
    return out;
}

// The result is a view into `text_`, which must be the text the token offsets refer to and must
// outlive the view.
std::string_view NodeRef::token_text(uint32_t token) const {
    const Token& t = tree_->tokens[token];
    return text_.substr(t.start, t.end - t.start);
}

std::string dump_tree(const SyntaxTree& tree, std::string_view text) {
    std::string out;
    // Pre-order is the array order; a node's depth is the count of open subtrees around it.
    std::vector<uint32_t> ends;  // subtree ends of the nodes around the current one
    for (uint32_t i = 0; i < tree.nodes.size(); ++i) {
        NodeRef ref(&tree, i, text);
        while (!ends.empty() && ends.back() <= i) ends.pop_back();
        out.append(ends.size() * 2, ' ');
        // Stores the first index after the subtree. With sizes 3, 1, 1 the root pushes 3 and node
        // 1 pushes 2; at node 2 the 2 is popped, so both children are indented one level. A size
        // of 0 counts as 1.
        ends.push_back(i + std::max<uint32_t>(ref.subtree_size(), 1));
        fmt::format_to(std::back_inserter(out), "{} [{},{})", node_kind_name(ref.kind()), ref.first_token(),
                       ref.token_end());
        for (uint32_t t : ref.own_significant_tokens()) {
            out += ' ';
            out += utf8_lossy(ref.token_text(t));
        }
        out += '\n';
    }
    return out;
}

std::optional<std::string> check_tree_invariants(const SyntaxTree& tree) {
    const auto& nodes = tree.nodes;
    auto count = static_cast<uint32_t>(tree.tokens.size());
    // Comes first because the later checks index the flags with bounds taken from the token count.
    if (tree.token_flags.size() != tree.tokens.size()) return "token flags and tokens differ in length";
    if (nodes.empty()) return "the tree has no root";
    const SyntaxNode& root = nodes[0];
    if (root.kind != NodeKind::DesignFile) return "the root is not a DesignFile";
    if (root.first_token != 0 || root.token_end != count) return "the root does not cover all tokens";
    if (root.subtree_size != nodes.size()) return "the root's subtree is not the whole tree";
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const SyntaxNode& n = nodes[i];
        if (static_cast<uint8_t>(n.kind) >= kNodeKindCount)
            return fmt::format("node {} has an unknown kind", i);
        if (n.subtree_size == 0 || uint64_t{i} + n.subtree_size > nodes.size())
            return fmt::format("node {} has a subtree outside the array", i);
        if (n.first_token > n.token_end || n.token_end > count)
            return fmt::format("node {} has a bad token range", i);
        // Empty nodes have no first or last token to test. The root is exempt since it also covers
        // leading and trailing trivia.
        if (n.token_end > n.first_token) {
            if (tree.token_flags[n.first_token] != 1 && i != 0)
                return fmt::format("node {} does not start at a significant token", i);
            if (tree.token_flags[n.token_end - 1] != 1 && i != 0)
                return fmt::format("node {} does not end after a significant token", i);
        }
        // Children: nested in the parent, disjoint and ordered.
        uint32_t end = i + n.subtree_size;
        uint32_t prev_end = n.first_token;
        // Steps from child to child by subtree size. The size is checked before each step, as a 0
        // would keep the loop in place; deeper descendants are checked when their own parent's
        // turn comes.
        for (uint32_t c = i + 1; c < end; c += nodes[c].subtree_size) {
            const SyntaxNode& ch = nodes[c];
            if (ch.subtree_size == 0 || uint64_t{c} + ch.subtree_size > end)
                return fmt::format("node {} overruns its parent's subtree", c);
            // Empty children are left out: the builder can place one past its parent's end, and
            // they cover nothing that could overlap.
            if (ch.token_end > ch.first_token) {
                if (ch.first_token < n.first_token || ch.token_end > n.token_end)
                    return fmt::format("node {} lies outside its parent {}", c, i);
                if (ch.first_token < prev_end)
                    return fmt::format("node {} overlaps its previous sibling", c);
                prev_end = ch.token_end;
            }
        }
    }
    return std::nullopt;
}

}  // namespace vexa::syntax
