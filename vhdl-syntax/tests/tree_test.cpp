#include "vhdl-syntax/tree.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/check.h"
#include "vhdl-syntax/tests/parse_harness.h"

namespace vexa::syntax {
namespace {

using testing::parse_snippet;

TEST(SyntaxTree, EmptyAndTriviaOnlyFiles) {
    auto empty = parse_snippet("", [](VhdlParser&) {});
    EXPECT_EQ(empty.dump, "DesignFile [0,0)\n");
    auto comments = parse_snippet("-- one\n  /* two */\n", [](VhdlParser&) {});
    EXPECT_EQ(comments.tree.nodes.size(), 1u);
    EXPECT_EQ(comments.tree.nodes[0].token_end, comments.tree.tokens.size());
}

TEST(SyntaxTree, TriviaBelongsToTheParentAndEmptyNodesSitAtTheNextToken) {
    auto r = parse_snippet("-- lead\n x  y -- tail\n", [](VhdlParser& p) {
        Marker m = p.start_node();
        p.bump();
        Marker e = p.start_node();  // consumes nothing
        p.complete_node(e, NodeKind::AssociationList);
        p.bump();
        p.complete_node(m, NodeKind::Waveform);
    });
    // tokens: comment, newline, space, x, space, y, space, comment, newline
    EXPECT_EQ(r.dump,
              "DesignFile [0,9)\n"
              "  Waveform [3,6) x y\n"
              "    AssociationList [5,5)\n");
}

TEST(SyntaxTree, NavigationByElementsAndChildren) {
    auto r = parse_snippet("a ( b ) c", [](VhdlParser& p) {
        Marker m = p.start_node();
        p.bump();
        Marker inner = p.start_node();
        p.bump();
        Marker name = p.start_node();
        p.bump();
        p.complete_node(name, NodeKind::SimpleName);
        p.bump();
        p.complete_node(inner, NodeKind::ParenExpr);
        p.bump();
        p.complete_node(m, NodeKind::BinaryExpr);
    });
    NodeRef root(&r.tree, 0, "a ( b ) c");
    std::vector<NodeKind> kinds;
    for (NodeRef c : root.children()) kinds.push_back(c.kind());
    ASSERT_EQ(kinds, std::vector<NodeKind>{NodeKind::BinaryExpr});
    NodeRef bin(&r.tree, 1, "a ( b ) c");
    auto els = bin.elements();
    // a, space, ParenExpr, space, c
    ASSERT_EQ(els.size(), 5u);
    EXPECT_FALSE(els[0].is_node);
    EXPECT_TRUE(els[2].is_node);
    EXPECT_EQ(els[2].index, 2u);
    EXPECT_EQ(bin.own_significant_tokens(), (std::vector<uint32_t>{0, 8}));
    EXPECT_EQ(bin.token_text(8), "c");
    EXPECT_EQ(NodeRef(&r.tree, 3, "a ( b ) c").parent(), 2u);
    EXPECT_EQ(NodeRef(&r.tree, 2, "a ( b ) c").parent(), 1u);
    EXPECT_EQ(NodeRef(&r.tree, 1, "a ( b ) c").parent(), 0u);
    EXPECT_EQ(NodeRef(&r.tree, 0, "a ( b ) c").parent(), kNoParent);
    EXPECT_THROW(r.tree.node(99), vexa::InternalError);
}

TEST(TokenList, ReleasedTokensLeaveTheOthersIntact) {
    // Enough tokens for whole pages inside the released range.
    std::vector<Token> tokens;
    for (uint32_t i = 0; i < 20000; ++i)
        tokens.push_back({i * 2, i * 2 + 2, i % 2 ? TokenKind::Whitespace : TokenKind::Identifier});
    TokenList list(tokens);
    list.release(1000, 15000);
    for (uint32_t i : {0u, 998u, 999u, 15000u, 15001u, 19999u}) {
        EXPECT_EQ(list[i].start, tokens[i].start) << i;
        EXPECT_EQ(list[i].end, tokens[i].end) << i;
        EXPECT_EQ(list[i].kind, tokens[i].kind) << i;
    }
    list.release(19990, 40000);  // the end is clamped
    EXPECT_EQ(list.back().end, tokens.back().end);
}

TEST(TokenList, FilledAcrossReservesGivesTheSameList) {
    // More tokens than one step of moving to a larger room, appended into rooms smaller than
    // the final count.
    std::vector<Token> tokens;
    for (uint32_t i = 0; i < 200000; ++i)
        tokens.push_back({i * 3, i * 3 + 3, i % 2 ? TokenKind::Whitespace : TokenKind::Identifier});
    TokenList filled;
    filled.reserve(1000);
    for (const Token& t : tokens) {
        if (filled.size() == filled.capacity()) filled.reserve(filled.size() * 3 / 2);
        filled.append(t.start, t.kind);
    }
    filled.close(tokens.back().end);
    EXPECT_EQ(filled, TokenList(tokens));
    EXPECT_EQ(filled.last_kind(), TokenKind::Whitespace);

    TokenList none;
    none.close(0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, TokenList());
}

TEST(SyntaxTree, TreeBuiltPieceByPieceIsTheSame) {
    // Top-level nodes, some preceded by others, built at once or one piece per top-level node
    // with the events dropped after each and the last piece's events given back as they are read
    // (enough of them for several steps of that).
    std::string text;
    std::vector<Token> tokens;
    std::vector<uint32_t> significant;
    for (uint32_t i = 0; i < 200000; ++i) {
        significant.push_back(static_cast<uint32_t>(tokens.size()));
        tokens.push_back({i * 2, i * 2 + 1, TokenKind::Identifier});
        tokens.push_back({i * 2 + 1, i * 2 + 2, TokenKind::Whitespace});
        text += "a ";
    }
    SyntaxTree at_once, in_pieces;
    at_once.tokens = in_pieces.tokens = TokenList(tokens);
    for (size_t i = 0; i < tokens.size(); ++i) at_once.token_flags.push_back(i % 2 ? 0 : 1);
    in_pieces.token_flags = at_once.token_flags;
    const auto count = static_cast<uint32_t>(tokens.size());
    // Pieces end after some top-level nodes and inside others, while the node that precedes one
    // is open, until the last 60000 nodes, which are one piece.
    auto parse = [&](VhdlParser& p, const std::function<void(int)>& flush) {
        Marker root = p.start_node();
        for (int i = 0; i < 100000; ++i) {
            Marker m = p.start_node();
            p.bump();
            Marker done = p.complete_node(m, NodeKind::Waveform);
            if (i % 3 == 0) {
                Marker outer = p.precede(done);
                if (i % 2 == 0) flush(i);
                p.bump();
                p.complete_node(outer, NodeKind::AssociationList);
            } else {
                p.bump();
            }
            if (i % 2 == 1) flush(i);
        }
        p.complete_node(root, NodeKind::DesignFile);
    };
    VhdlParser whole(text, at_once.tokens, significant, VhdlVersion::Vhdl2008);
    parse(whole, [](int) {});
    at_once.nodes = build_tree(whole.events, count, at_once.token_flags);

    VhdlParser p(text, in_pieces.tokens, significant, VhdlVersion::Vhdl2008);
    TreeBuilder builder(count, in_pieces.token_flags, 16);
    p.builder = &builder;
    parse(p, [&](int i) {
        if (i % 10 >= 8 && i < 40000) p.flush_events();
    });
    p.flush_events();
    in_pieces.nodes = builder.finish();
    EXPECT_FALSE(check_tree_invariants(in_pieces).has_value());
    EXPECT_EQ(dump_tree(in_pieces, text), dump_tree(at_once, text));
}

TEST(SyntaxTree, ExcludedTokensStayInsideTheEnclosingNode) {
    // Flags are set by hand here: the middle identifier is excluded text.
    std::string text = "a b c";
    SyntaxTree t;
    std::vector<Token> tokens = {{0, 1, TokenKind::Identifier}, {1, 2, TokenKind::Whitespace},
                                 {2, 3, TokenKind::Identifier}, {3, 4, TokenKind::Whitespace},
                                 {4, 5, TokenKind::Identifier}};
    t.tokens = TokenList(tokens);
    t.token_flags = {1, 0, 0, 0, 1};
    VhdlParser p(text, t.tokens, {0, 4}, VhdlVersion::Vhdl2008);
    Marker root = p.start_node();
    Marker m = p.start_node();
    p.bump();
    p.bump();
    p.complete_node(m, NodeKind::Waveform);
    p.complete_node(root, NodeKind::DesignFile);
    t.nodes = build_tree(p.events, 5, t.token_flags);
    EXPECT_FALSE(check_tree_invariants(t).has_value());
    EXPECT_EQ(dump_tree(t, text), "DesignFile [0,5)\n  Waveform [0,5) a c\n");
}

TEST(SyntaxTree, TokenListGivesBackTheTokensItWasMadeFrom) {
    std::vector<Token> tokens = {{3, 5, TokenKind::Identifier}, {5, 6, TokenKind::Whitespace},
                                 {6, 6, TokenKind::Invalid}, {6, 9, TokenKind::KwBegin}};
    TokenList list(tokens);
    ASSERT_EQ(list.size(), tokens.size());
    std::vector<Token> back(list.begin(), list.end());
    EXPECT_EQ(back, tokens);
    EXPECT_EQ(list.back(), tokens.back());
    EXPECT_TRUE(TokenList{}.empty());
    // A gap between two tokens cannot be kept: the second token's start would be lost.
    EXPECT_THROW(TokenList({{0, 1, TokenKind::Identifier}, {2, 3, TokenKind::Identifier}}),
                 vexa::InternalError);
}

TEST(SyntaxTree, BrokenEventListsAreInternalErrors) {
    using T = ParseEvent::Type;
    constexpr auto kNone = kNoForwardParent;
    constexpr auto E = NodeKind::Error;
    const std::vector<std::vector<ParseEvent>> cases = {
        // A Finish with nothing open.
        {{kNone, T::Finish, E}},
        // A forward parent that is a Finish.
        {{1, T::Start, E}, {kNone, T::Finish, E}},
        // A forward parent already taken by another node.
        {{kNone, T::Start, NodeKind::DesignFile},
         {4, T::Start, E}, {kNone, T::Finish, E},
         {4, T::Start, E}, {kNone, T::Start, E}, {kNone, T::Finish, E},
         {kNone, T::Finish, E}, {kNone, T::Finish, E}},
        // A forward parent that points back at the node itself, and one that points backwards.
        {{0, T::Start, E}, {kNone, T::Finish, E}},
        {{kNone, T::Start, NodeKind::DesignFile}, {kNone, T::Start, E}, {1, T::Start, E},
         {kNone, T::Finish, E}, {kNone, T::Finish, E}},
    };
    std::vector<uint8_t> flags;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_THROW(build_tree(cases[i], 0, flags), vexa::InternalError) << "case " << i;
}

TEST(SyntaxTree, InvariantCheckerCatchesBrokenTrees) {
    auto r = parse_snippet("a b", [](VhdlParser& p) {
        for (int i = 0; i < 2; ++i) {
            Marker m = p.start_node();
            p.bump();
            p.complete_node(m, NodeKind::SimpleName);
        }
    });
    ASSERT_FALSE(check_tree_invariants(r.tree).has_value());
    // Nodes: 0 root, 1 and 2 the two names.
    const std::vector<std::function<void(SyntaxTree&)>> breaks = {
        [](SyntaxTree& t) { t.nodes[1].token_end = 5; },  // past the parent's end
        [](SyntaxTree& t) { t.nodes[0].subtree_size = 1; },
        // Sizes that would step back to an earlier sibling or stand still.
        [](SyntaxTree& t) { t.nodes[2].subtree_size = UINT32_MAX; },
        [](SyntaxTree& t) { t.nodes[2].subtree_size = 0; },
        [](SyntaxTree& t) { t.nodes[1].subtree_size = 0; },
    };
    for (size_t i = 0; i < breaks.size(); ++i) {
        SyntaxTree broken = r.tree;
        breaks[i](broken);
        EXPECT_TRUE(check_tree_invariants(broken).has_value()) << "case " << i;
    }
}

}  // namespace
}  // namespace vexa::syntax
