#pragma once
// Read-only questions that analysis asks of the syntax tree: own tokens, children by kind,
// identifiers, designators, attribute names, dotted paths, normalised texts.
//
// "Own tokens" of a node are the tokens of its range that lie in no child's range; unless a
// function says otherwise only significant ones (token flag 1) count, in file order. Tokens
// are given as token indexes of the node's tree. Texts built from token bytes are UTF-8: a byte
// that is not valid UTF-8 becomes U+FFFD (`latin1_text` reads bytes as ISO 8859-1 instead).

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vhdl-sema/analyzed_expr.h"
#include "vhdl-sema/ids.h"
#include "vhdl-syntax/node_kind.h"
#include "vhdl-syntax/node_views.h"
#include "vhdl-syntax/token.h"
#include "vhdl-syntax/tree.h"

namespace vexa::sema {

using syntax::NodeKind;
using syntax::NodeRef;
using syntax::TokenKind;

// ---------------------------------------------------------------------------------------------
// Memo tables over syntax nodes, keyed by the tree's id (never reused, unlike its address) and
// the node index, so that nodes of different trees never share an entry and an entry of a freed
// tree never answers for a later one.

struct NodeKey {
    uint64_t tree = 0;
    uint32_t node = 0;
    friend bool operator==(const NodeKey&, const NodeKey&) = default;
};
inline NodeKey node_key(const NodeRef& n) {
    return {n.tree().id, n.index()};
}

// A memo per node: for each tree, chunks of consecutive nodes made when first written (memos of
// large trees stay small when few of their nodes are asked about). The table of chunks covers
// only the span from the first to the last chunk written, so that the memo of one design unit
// near the end of a large file costs nothing for the nodes before it.
template <class V>
class NodeMemo {
public:
    V* find(NodeKey key) {
        Slots* s = slots(key.tree);
        if (!s) return nullptr;
        uint32_t c = key.node >> kChunkBits;
        if (c < s->first || c - s->first >= s->chunks.size() || !s->chunks[c - s->first])
            return nullptr;
        Chunk& chunk = *s->chunks[c - s->first];
        uint32_t i = key.node & kChunkMask;
        return chunk.present[i] ? &chunk.values[i] : nullptr;
    }
    const V* find(NodeKey key) const { return const_cast<NodeMemo*>(this)->find(key); }
    V* find(const NodeRef& n) { return find(node_key(n)); }
    const V* find(const NodeRef& n) const { return find(node_key(n)); }
    bool contains(NodeKey key) const { return find(key) != nullptr; }

    // The entry, default-constructed when new.
    V& operator[](NodeKey key) { return entry(key); }
    V& operator[](const NodeRef& n) { return entry(node_key(n)); }
    const V& at(NodeKey key) const {
        const V* v = find(key);
        VEXA_CHECK(v != nullptr, "no memo entry for this node");
        return *v;
    }
    size_t size() const { return size_; }
    void clear() {
        trees_.clear();
        size_ = 0;
    }

private:
    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;
    struct Chunk {
        std::array<V, size_t(1) << kChunkBits> values{};
        std::array<uint8_t, size_t(1) << kChunkBits> present{};
    };
    struct Slots {
        uint64_t tree = 0;
        uint32_t first = 0;  // the chunk index of chunks[0]
        std::vector<std::unique_ptr<Chunk>> chunks;
    };
    // Trees sorted by id (ids grow, so new trees are appended).
    Slots* slots(uint64_t tree) {
        auto it = std::lower_bound(trees_.begin(), trees_.end(), tree,
                                   [](const Slots& s, uint64_t t) { return s.tree < t; });
        return it != trees_.end() && it->tree == tree ? &*it : nullptr;
    }
    V& entry(NodeKey key) {
        auto it = std::lower_bound(trees_.begin(), trees_.end(), key.tree,
                                   [](const Slots& s, uint64_t t) { return s.tree < t; });
        uint32_t c = key.node >> kChunkBits;
        if (it == trees_.end() || it->tree != key.tree)
            it = trees_.insert(it, Slots{key.tree, c, {}});
        Slots& s = *it;
        if (s.chunks.empty()) s.first = c;
        if (c < s.first) {
            // A chunk before the span: the table grows at its front.
            uint32_t grow = std::max<uint32_t>(s.first - c, static_cast<uint32_t>(s.chunks.size()));
            grow = std::min(grow, s.first);
            std::vector<std::unique_ptr<Chunk>> moved(grow + s.chunks.size());
            std::move(s.chunks.begin(), s.chunks.end(), moved.begin() + grow);
            s.chunks = std::move(moved);
            s.first -= grow;
        }
        uint32_t at = c - s.first;
        if (at >= s.chunks.size())
            s.chunks.resize(std::max<size_t>(size_t(at) + 1, s.chunks.size() * 2));
        if (!s.chunks[at]) s.chunks[at] = std::make_unique<Chunk>();
        Chunk& chunk = *s.chunks[at];
        uint32_t i = key.node & kChunkMask;
        if (!chunk.present[i]) {
            chunk.present[i] = 1;
            ++size_;
        }
        return chunk.values[i];
    }

    std::vector<Slots> trees_;
    size_t size_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Iteration and collection

// Walks a node's elements (children and own tokens, trivia included) in file order.
class ElementCursor {
public:
    explicit ElementCursor(const NodeRef& node);
    std::optional<syntax::Element> next();

private:
    NodeRef node_;
    uint32_t pos_;        // next token to look at
    uint32_t child_;      // next child's node index
    uint32_t child_end_;  // one past the node's subtree
};

// The step of the element walk.
inline std::optional<syntax::Element> node_elements_next(ElementCursor& cursor) {
    return cursor.next();
}

std::vector<NodeRef> collect_children(const NodeRef& node);
std::vector<NodeRef> collect_children_of_kind(const NodeRef& node, NodeKind kind);
// The first child of a kind.
std::optional<NodeRef> first_child_of_kind(const NodeRef& node, NodeKind kind);
// The n-th child (0-based).
std::optional<NodeRef> nth_child(const NodeRef& node, uint32_t n);

// For each child of `kind`, `make(child)`; children for which it gives nothing are dropped.
template <class F>
auto map_children_of_kind(const NodeRef& node, NodeKind kind, F&& make) {
    using Opt = decltype(make(node));
    std::vector<typename Opt::value_type> out;
    for (NodeRef child : node.children())
        if (child.kind() == kind)
            if (Opt r = make(child)) out.push_back(std::move(*r));
    return out;
}

// The argument values of a call (the actual of each association element of its association
// list, in order; `open` gives none) or the elements of a braced value set.
std::vector<NodeRef> call_argument_nodes(const NodeRef& node);

// One entry per child: the kind byte of the last own token before it (255 when none), and it.
std::vector<std::pair<uint8_t, NodeRef>> children_with_leading_token(const NodeRef& node);

std::vector<uint32_t> node_own_tokens(const NodeRef& node);
// The own identifier and extended identifier tokens.
std::vector<uint32_t> identifier_tokens(const NodeRef& node);
// Every significant token of the subtree, in file order.
std::vector<uint32_t> collect_subtree_items(const NodeRef& node);

// A cursor over the own significant tokens of a node.
using syntax::OwnTokenCursor;

// The next own token's kind and lower-cased text, an extended identifier's exact text (trivia
// skipped).
std::optional<std::pair<TokenKind, std::string>> next_own_lexeme(OwnTokenCursor& cursor);
// Over the own tokens up to (not including) the first `;` or `end`: the lower-cased text of the
// n-th from the cursor (0-based); none when the sequence stops first, and the cursor is then
// finished.
std::optional<std::string> own_words_nth(OwnTokenCursor& cursor, uint32_t n);

// The own tokens between the first `(` and the following `)`.
class ParenthesizedTokens {
public:
    explicit ParenthesizedTokens(const NodeRef& node) : own_(node) {}
    std::optional<uint32_t> next();
    // Skips n tokens and gives the next.
    std::optional<uint32_t> nth(uint32_t n) {
        skip_ += n;
        return next();
    }

private:
    OwnTokenCursor own_;
    bool started_ = false;
    bool done_ = false;
    uint32_t skip_ = 0;
};
inline std::optional<uint32_t> parenthesized_tokens_next(ParenthesizedTokens& it) {
    return it.next();
}

// ---------------------------------------------------------------------------------------------
// Token tests

std::optional<uint32_t> own_identifier_token(const NodeRef& node);
bool has_own_token(const NodeRef& node, TokenKind kind);
bool has_own_token_eq(const NodeRef& node, TokenKind kind);
bool subtree_has_token(const NodeRef& node, TokenKind kind);
// At least two own tokens and the second is `vunit`.
bool is_vunit_binding(const NodeRef& node);
// A PslPrefixProperty whose first own token is "forall".
bool starts_with_forall(const NodeRef& node);

// ---------------------------------------------------------------------------------------------
// Text

// Bytes read as ISO 8859-1: borrowed when all are ASCII, else an owned UTF-8 copy.
class Latin1Text {
public:
    static Latin1Text borrowed(std::string_view v) {
        Latin1Text t;
        t.borrowed_ = v;
        return t;
    }
    static Latin1Text owned(std::string s) {
        Latin1Text t;
        t.owned_ = std::move(s);
        t.is_owned_ = true;
        return t;
    }
    std::string_view view() const { return is_owned_ ? std::string_view(owned_) : borrowed_; }
    bool is_owned() const { return is_owned_; }

private:
    std::string owned_;
    std::string_view borrowed_;
    bool is_owned_ = false;
};
Latin1Text latin1_text(std::string_view bytes);

// ASCII lower-casing; other bytes unchanged.
std::string ascii_lower(std::string_view text);
// ASCII case-insensitive equality (other bytes exact).
bool ascii_iequal(std::string_view x, std::string_view y);

// The lower-cased own token texts concatenated, without `(`, `)`, `[` and `]`.
std::string node_text(const NodeRef& node);
std::optional<std::string> identifier_text_lower(const NodeRef& node);

// One step of a dotted name: its lower-cased name and the parenthesised designator after it.
struct PathSegment {
    std::string name;
    std::optional<std::string> argument;
    friend bool operator==(const PathSegment&, const PathSegment&) = default;
};
std::optional<std::vector<PathSegment>> name_to_path(const NodeRef& node);

// The conformance lexemes of a declaration.
std::vector<std::string> scan_decl_tokens(const NodeRef& node);

// ---------------------------------------------------------------------------------------------
// Names and attributes

std::optional<uint32_t> designator_token(const NodeRef& node);
// The first own token that is an operator (has an operator designator).
std::optional<uint32_t> operator_token(const NodeRef& node);
bool is_user_attribute_name(const NodeRef& node);
bool is_range_attribute_name(const NodeRef& node);
bool denotes_range_attribute(const NodeRef& node);
bool is_indexable_attribute_name(const NodeRef& node);

// The predefined attribute names, in attribute-code order.
inline constexpr std::string_view kPredefinedAttributeNames[29] = {
    "left",          "right",         "high",      "low",         "length",     "ascending",
    "image",         "value",         "pos",       "val",         "succ",       "pred",
    "leftof",        "rightof",       "event",     "active",      "last_value", "last_event",
    "last_active",   "stable",        "quiet",     "transaction", "delayed",    "driving",
    "driving_value", "instance_name", "path_name", "simple_name", "reflect"};

// ---------------------------------------------------------------------------------------------
// PSL

std::vector<NodeRef> value_set_elements(const NodeRef& node);
bool contains_psl_temporal(const NodeRef& node);

// ---------------------------------------------------------------------------------------------
// Analysed expressions

// Appends the DeclId of every Name node of the tree, depth first.
void collect_expr_names(const ExprStore& store, ExprId expr, std::vector<DeclId>& out);

}  // namespace vexa::sema
