#include "lsp/source_nodes.h"

#include <algorithm>
#include <vector>

#include "vhdl-syntax/design_file.h"

namespace vexa::lsp {

using syntax::NodeKind;
using syntax::SyntaxTree;
using syntax::TokenKind;

namespace {

bool declares(NodeKind k) {
    switch (k) {
    case NodeKind::InterfaceObjectDecl:
    case NodeKind::InterfaceTypeDecl:
    case NodeKind::InterfaceSubprogramDecl:
    case NodeKind::InterfacePackageDecl:
    case NodeKind::TypeDecl:
    case NodeKind::SubtypeDecl:
    case NodeKind::ConstantDecl:
    case NodeKind::SignalDecl:
    case NodeKind::VariableDecl:
    case NodeKind::FileDecl:
    case NodeKind::AliasDecl:
    case NodeKind::ComponentDecl:
    case NodeKind::AttributeDecl:
    case NodeKind::SubprogramDecl:
    case NodeKind::SubprogramBody:
    case NodeKind::ElementDecl:
    case NodeKind::GroupDecl:
    case NodeKind::ModeViewDecl:
        return true;
    default:
        return false;
    }
}

// The token whose span starts at `offset`, or holds it.
std::optional<uint32_t> token_at(const SyntaxTree& tree, uint32_t offset) {
    const auto& tokens = tree.tokens;
    // The first token that starts after `offset`, by bisection.
    uint32_t lo = 0, hi = static_cast<uint32_t>(tokens.size());
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (tokens[mid].start <= offset) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return std::nullopt;
    const uint32_t i = lo - 1;
    if (offset >= tokens[i].end && offset != tokens[i].start) return std::nullopt;
    return i;
}

// The last significant token of a node.
std::optional<uint32_t> last_significant(const SyntaxTree& tree, const syntax::SyntaxNode& n) {
    for (uint32_t t = n.token_end; t-- > n.first_token;)
        if (t < tree.token_flags.size() && tree.token_flags[t]) return t;
    return std::nullopt;
}

bool holds(const syntax::SyntaxNode& n, uint32_t token) { return n.first_token <= token && token < n.token_end; }

// The element names an element declaration declares: its identifiers before the colon.
std::vector<uint32_t> element_names(const SyntaxTree& tree, const syntax::SyntaxNode& n) {
    std::vector<uint32_t> out;
    for (uint32_t t = n.first_token; t < n.token_end; ++t) {
        if (t >= tree.token_flags.size() || !tree.token_flags[t]) continue;
        if (tree.tokens[t].kind == TokenKind::Colon) break;
        if (syntax::is_identifier(tree.tokens[t].kind)) out.push_back(t);
    }
    return out;
}

// The record elements of the type declaration at node `type`, in order.
std::vector<uint32_t> record_element_names(const SyntaxTree& tree, uint32_t type) {
    std::vector<uint32_t> out;
    const uint32_t end = type + tree.nodes[type].subtree_size;
    for (uint32_t i = type + 1; i < end; ++i) {
        const syntax::SyntaxNode& n = tree.nodes[i];
        if (n.kind != NodeKind::ElementDecl) continue;
        for (uint32_t t : element_names(tree, n)) out.push_back(t);
        i += n.subtree_size - 1;
    }
    return out;
}

}  // namespace

SourceNodes::SourceNodes(std::string_view text, syntax::VhdlVersion version)
    : text_(text), parsed_(std::make_unique<syntax::ParsedFile>(syntax::parse_design_file(text, version, {}, false))) {}

SourceNodes::~SourceNodes() = default;

std::optional<uint32_t> SourceNodes::declaration_end(uint32_t name_start) const {
    const SyntaxTree& tree = parsed_->tree;
    std::optional<uint32_t> name = token_at(tree, name_start);
    if (!name) return std::nullopt;
    std::optional<uint32_t> found;
    for (uint32_t i = 0; i < tree.nodes.size(); ++i) {
        const syntax::SyntaxNode& n = tree.nodes[i];
        if (!holds(n, *name)) {
            i += n.subtree_size - 1;
            continue;
        }
        if (declares(n.kind)) found = i;
    }
    if (!found) return std::nullopt;
    uint32_t node = *found;
    bool specification = false;
    if (tree.nodes[node].kind == NodeKind::SubprogramBody) {
        const uint32_t end = node + tree.nodes[node].subtree_size;
        for (uint32_t i = node + 1; i < end; ++i)
            if (tree.nodes[i].kind == NodeKind::SubprogramSpec) {
                node = i;
                specification = true;
                break;
            }
    }
    std::optional<uint32_t> last = last_significant(tree, tree.nodes[node]);
    if (!last) return std::nullopt;
    const uint32_t at = tree.tokens[*last].end;
    if (specification) return at;
    size_t line_end = text_.find('\n', at);
    return static_cast<uint32_t>(line_end == std::string_view::npos ? text_.size() : line_end);
}

std::optional<SourceNodes::NameSpan> SourceNodes::element_name(uint32_t type_name, uint32_t element) const {
    const SyntaxTree& tree = parsed_->tree;
    std::optional<uint32_t> name = token_at(tree, type_name);
    if (!name) return std::nullopt;
    for (uint32_t i = 0; i < tree.nodes.size(); ++i) {
        const syntax::SyntaxNode& n = tree.nodes[i];
        if (!holds(n, *name)) {
            i += n.subtree_size - 1;
            continue;
        }
        if (n.kind != NodeKind::TypeDecl) continue;
        std::vector<uint32_t> names = record_element_names(tree, i);
        if (element >= names.size()) return std::nullopt;
        const syntax::Token& t = tree.tokens[names[element]];
        return NameSpan{t.start, t.end};
    }
    return std::nullopt;
}

std::optional<SourceNodes::DeclaredElement> SourceNodes::element_declared_at(uint32_t offset) const {
    const SyntaxTree& tree = parsed_->tree;
    std::optional<uint32_t> token = token_at(tree, offset);
    if (!token || !syntax::is_identifier(tree.tokens[*token].kind) || offset >= tree.tokens[*token].end) return std::nullopt;
    std::optional<uint32_t> type;
    for (uint32_t i = 0; i < tree.nodes.size(); ++i) {
        const syntax::SyntaxNode& n = tree.nodes[i];
        if (!holds(n, *token)) {
            i += n.subtree_size - 1;
            continue;
        }
        if (n.kind == NodeKind::TypeDecl) type = i;
        if (n.kind != NodeKind::ElementDecl || !type) continue;
        std::vector<uint32_t> names = record_element_names(tree, *type);
        auto at = std::find(names.begin(), names.end(), *token);
        if (at == names.end()) return std::nullopt;
        // The type's name: its first identifier.
        for (uint32_t t = tree.nodes[*type].first_token; t < tree.nodes[*type].token_end; ++t)
            if (tree.token_flags[t] && syntax::is_identifier(tree.tokens[t].kind))
                return DeclaredElement{tree.tokens[t].start, static_cast<uint32_t>(at - names.begin())};
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vexa::lsp
