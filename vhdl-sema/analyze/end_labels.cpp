#include "vhdl-sema/analyze/end_labels.h"

#include <algorithm>

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

using syntax::NodeKind;
using syntax::TokenKind;

namespace {

enum class Expected : uint8_t { None, OwnName, TypeName, Label, Designator };

Expected expected_of(NodeKind k) {
    switch (k) {
    case NodeKind::ContextDecl:
    case NodeKind::EntityDecl:
    case NodeKind::ArchitectureBody:
    case NodeKind::PackageDecl:
    case NodeKind::PackageBody:
    case NodeKind::ConfigurationDecl:
    case NodeKind::ComponentDecl:
        return Expected::OwnName;
    case NodeKind::RecordTypeDef:
    case NodeKind::PhysicalUnits:
    case NodeKind::ProtectedTypeDecl:
    case NodeKind::ProtectedTypeBody:
        return Expected::TypeName;
    case NodeKind::ProcessStmt:
    case NodeKind::BlockStmt:
    case NodeKind::ForGenerateStmt:
    case NodeKind::IfGenerateStmt:
    case NodeKind::CaseGenerateStmt:
    case NodeKind::IfStmt:
    case NodeKind::CaseStmt:
    case NodeKind::LoopStmt:
        return Expected::Label;
    case NodeKind::SubprogramBody:
        return Expected::Designator;
    default:
        return Expected::None;
    }
}

bool is_name_token(TokenKind k) {
    return k == TokenKind::Identifier || k == TokenKind::ExtendedIdentifier ||
           k == TokenKind::CharacterLiteral || k == TokenKind::StringLiteral;
}

bool same_ascii_folded(std::string_view x, std::string_view y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(x[i]) != fold(y[i])) return false;
    }
    return true;
}

// The closing name after `end` in a construct, and the name it should repeat.
struct ClosingName {
    std::optional<uint32_t> closing;
    std::optional<uint32_t> expected;
};

ClosingName closing_name(const NodeRef& node, std::optional<uint32_t> type_name) {
    Expected how = expected_of(node.kind());
    if (how == Expected::None) return {};
    const auto& tokens = node.tree().tokens;
    std::vector<uint32_t> own = node.own_significant_tokens();
    size_t end_at = own.size();
    for (size_t i = own.size(); i-- > 0;)
        if (tokens[own[i]].kind == TokenKind::KwEnd) {
            end_at = i;
            break;
        }
    if (end_at == own.size()) return {};
    std::optional<uint32_t> closing;
    for (size_t i = end_at + 1; i < own.size(); ++i) {
        if (syntax::is_reserved_word(tokens[own[i]].kind)) continue;
        if (is_name_token(tokens[own[i]].kind)) closing = own[i];
        break;
    }
    if (!closing) return {};

    std::optional<uint32_t> expected;
    switch (how) {
    case Expected::OwnName:
        expected = own_identifier_token(node);
        break;
    case Expected::TypeName:
        expected = type_name;
        break;
    case Expected::Label:
        if (auto label = first_child_of_kind(node, NodeKind::Label))
            expected = own_identifier_token(*label);
        break;
    case Expected::Designator:
        if (auto spec = first_child_of_kind(node, NodeKind::SubprogramSpec)) {
            for (uint32_t t : spec->own_significant_tokens()) {
                TokenKind k = tokens[t].kind;
                if (k == TokenKind::Identifier || k == TokenKind::ExtendedIdentifier ||
                    k == TokenKind::StringLiteral) {
                    expected = t;
                    break;
                }
            }
        }
        break;
    case Expected::None:
        break;
    }
    return {closing, expected};
}

bool repeats(const NodeRef& node, uint32_t expected, uint32_t closing) {
    std::string_view want = node.token_text(expected);
    std::string_view got = node.token_text(closing);
    TokenKind wk = node.tree().tokens[expected].kind;
    bool exact = wk == TokenKind::ExtendedIdentifier || wk == TokenKind::CharacterLiteral;
    return exact ? want == got : same_ascii_folded(want, got);
}

void check_node(Analyzer& a, const NodeRef& node, std::optional<uint32_t> type_name) {
    auto [closing, expected] = closing_name(node, type_name);
    if (!closing) return;
    std::string written = syntax::utf8_lossy(node.token_text(*closing));
    if (!expected) {
        diag_at_node(a, node, Rule::Syntax,
                     fmt::format("`end ... {}`: the statement has no label to repeat", written),
                     std::nullopt, "11.3");
        return;
    }
    if (repeats(node, *expected, *closing)) return;
    std::string want_text = syntax::utf8_lossy(node.token_text(*expected));
    diag_at_node(a, node, Rule::Syntax,
                 fmt::format("`end ... {}` does not repeat the name `{}`", written, want_text),
                 fmt::format("write `{}` after `end`, or nothing", want_text), "3.2.1");
}

// Visits every node of the subtree, children before their parent, with the name token of the
// enclosing type declaration; without recursion: deep statement nesting stays off the stack.
template <class Visit>
void visit_closing_names(const NodeRef& root, std::optional<uint32_t> type_name, Visit&& visit) {
    struct Frame {
        uint32_t node;
        uint32_t next_child;
        std::optional<uint32_t> type_name;  // what this node received
        std::optional<uint32_t> for_children;
    };
    const syntax::SyntaxTree& tree = root.tree();
    auto frame_of = [&](uint32_t index, std::optional<uint32_t> received) {
        NodeRef n(&tree, index, root.text());
        std::optional<uint32_t> inner = received;
        if (n.kind() == NodeKind::TypeDecl) inner = own_identifier_token(n);
        return Frame{index, index + 1, received, inner};
    };
    std::vector<Frame> stack{frame_of(root.index(), type_name)};
    while (!stack.empty()) {
        Frame& top = stack.back();
        uint32_t end = top.node + tree.nodes[top.node].subtree_size;
        if (top.next_child < end) {
            uint32_t child = top.next_child;
            top.next_child = child + tree.nodes[child].subtree_size;
            std::optional<uint32_t> inner = top.for_children;
            stack.push_back(frame_of(child, inner));
            continue;
        }
        Frame done = top;
        stack.pop_back();
        visit(NodeRef(&tree, done.node, root.text()), done.type_name);
    }
}

}  // namespace

void check_end_label(Analyzer& a, const NodeRef& root, std::optional<uint32_t> type_name) {
    const auto& tokens = root.tree().tokens;
    visit_closing_names(root, type_name, [&](const NodeRef& n, std::optional<uint32_t> t) {
        check_node(a, n, t);
        auto [closing, expected] = closing_name(n, t);
        if (closing && expected && repeats(n, *expected, *closing))
            a.closing_names.emplace_back(tokens[*expected].start, Span{tokens[*closing].start, tokens[*closing].end});
    });
}

void record_end_label_references(Analyzer& a, uint32_t first_decl) {
    std::vector<std::pair<uint32_t, Span>> wanted = std::move(a.closing_names);
    a.closing_names.clear();
    if (a.quiet() || wanted.empty()) return;
    std::sort(wanted.begin(), wanted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    auto find = [&](uint32_t start) {
        auto it = std::lower_bound(wanted.begin(), wanted.end(), start,
                                   [](const auto& w, uint32_t s) { return w.first < s; });
        return it != wanted.end() && it->first == start ? &*it : nullptr;
    };
    std::vector<bool> done(wanted.size(), false);
    std::vector<NameReference> found;
    // A name that is a use (a body's designator, a package body's name) stands for what it uses.
    for (const NameReference& r : a.references)
        if (auto* w = find(r.start); w && !done[w - wanted.data()]) {
            done[w - wanted.data()] = true;
            found.push_back(NameReference{w->second.start, w->second.end, r.decl});
        }
    for (uint32_t d = first_decl; d < a.db.decls.size(); ++d) {
        const Decl& decl = a.db.decls[DeclId(d)];
        auto* w = find(decl.span.start);
        if (!w || done[w - wanted.data()] || decl.span.end <= decl.span.start) continue;
        if (decl_file(a.db, DeclId(d)) != a.file) continue;
        done[w - wanted.data()] = true;
        found.push_back(NameReference{w->second.start, w->second.end, DeclId(d)});
    }
    a.references.insert(a.references.end(), found.begin(), found.end());
}

}  // namespace vexa::sema
