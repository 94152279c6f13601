#pragma once
// The lossless syntax tree of one file: all tokens, their flags, and a flat pre-order node array.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/check.h"
#include "vhdl-syntax/node_kind.h"
#include "vhdl-syntax/parser.h"
#include "vhdl-syntax/token.h"

namespace vexa::syntax {

inline constexpr uint32_t kNoParent = UINT32_MAX;

// The parent of a node is not stored: it is the nearest node before it whose subtree reaches
// over it (NodeRef::parent).
struct SyntaxNode {
    uint32_t first_token = 0;
    uint32_t token_end = 0;  // exclusive
    uint32_t subtree_size = 1;
    NodeKind kind = NodeKind::Error;
};

static_assert(sizeof(SyntaxNode) == 16, "nodes are 16-byte values");

// A number for each tree made in this process, never given twice (memo tables key on it, not
// on the tree's address, which a later tree may reuse). A copy keeps the number: trees are not
// changed once built.
uint64_t new_tree_id();

struct SyntaxTree {
    TokenList tokens;
    std::vector<uint8_t> token_flags;  // 1 significant, 0 trivia or excluded text
    std::vector<SyntaxNode> nodes;
    uint64_t id = new_tree_id();

    const SyntaxNode& node(uint32_t index) const {
        VEXA_CHECK_INDEX(index, nodes.size(), "syntax tree nodes");
        return nodes[index];
    }
};

// Builds the node array from the parser's events piece by piece, so that a parse can drop the
// events of what is built: each `add` takes the next events, the first of them at absolute
// index `base` (forward parents are absolute). A node may be open across pieces: its Finish
// gives its kind. `writable`, when given, is the buffer of `events`, whose pages go back to the
// system as they are read.
class TreeBuilder {
public:
    TreeBuilder(uint32_t token_count, std::span<const uint8_t> token_flags, size_t node_capacity);
    void add(std::span<const ParseEvent> events, size_t base, ParseEvent* writable);
    std::vector<SyntaxNode> finish();

private:
    uint32_t next_significant(uint32_t from) const;

    std::vector<SyntaxNode> nodes_;
    std::vector<uint32_t> stack_;
    std::vector<NodeKind> chain_;  // scratch: kinds of one forward-parent chain, innermost first
    std::vector<uint8_t> consumed_;
    std::span<const uint8_t> token_flags_;
    uint32_t token_count_ = 0;
    uint32_t pos_ = 0;
};

// Turns the parser's events into the node array.
std::vector<SyntaxNode> build_tree(std::span<const ParseEvent> events, uint32_t token_count,
                                   std::span<const uint8_t> token_flags);

class NodeRef;

// Iterates the children of a node by stepping over subtrees.
class ChildRange {
public:
    class Iterator {
    public:
        Iterator(const SyntaxTree* tree, std::string_view text, uint32_t index)
            : tree_(tree), text_(text), index_(index) {}
        NodeRef operator*() const;
        Iterator& operator++() {
            index_ += tree_->nodes[index_].subtree_size;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return index_ != o.index_; }
        bool operator==(const Iterator& o) const { return index_ == o.index_; }

    private:
        const SyntaxTree* tree_;
        std::string_view text_;
        uint32_t index_;
    };
    ChildRange(const SyntaxTree* tree, std::string_view text, uint32_t begin, uint32_t end)
        : tree_(tree), text_(text), begin_(begin), end_(end) {}
    Iterator begin() const { return {tree_, text_, begin_}; }
    Iterator end() const { return {tree_, text_, end_}; }

private:
    const SyntaxTree* tree_;
    std::string_view text_;
    uint32_t begin_, end_;
};

// A child node or an own token of a node, in file order.
struct Element {
    bool is_node = false;
    uint32_t index = 0;  // node index or token index
};

class NodeRef {
public:
    NodeRef(const SyntaxTree* tree, uint32_t index, std::string_view text)
        : tree_(tree), index_(index), text_(text) {}

    const SyntaxTree& tree() const { return *tree_; }
    uint32_t index() const { return index_; }
    std::string_view text() const { return text_; }
    const SyntaxNode& node() const { return tree_->node(index_); }
    NodeKind kind() const { return node().kind; }
    uint32_t first_token() const { return node().first_token; }
    uint32_t token_end() const { return node().token_end; }
    uint32_t subtree_size() const { return node().subtree_size; }
    // kNoParent for the root. Scans back node by node: linear in the distance to the parent.
    uint32_t parent() const;

    ChildRange children() const {
        return {tree_, text_, index_ + 1, index_ + node().subtree_size};
    }
    std::vector<Element> elements() const;
    std::vector<uint32_t> own_significant_tokens() const;
    std::string_view token_text(uint32_t token) const;

private:
    const SyntaxTree* tree_;
    uint32_t index_;
    std::string_view text_;
};

inline NodeRef ChildRange::Iterator::operator*() const { return NodeRef(tree_, index_, text_); }

// One line per node: indentation, kind name, token range and the node's own significant tokens.
std::string dump_tree(const SyntaxTree& tree, std::string_view text);

// Checks every structural invariant of a tree; the first broken one as text.
std::optional<std::string> check_tree_invariants(const SyntaxTree& tree);

}  // namespace vexa::syntax
