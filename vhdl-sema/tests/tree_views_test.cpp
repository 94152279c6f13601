/*
 * Checks the read-only queries over VHDL syntax trees, the node-keyed memo table and the name walk
 * over analysed expressions. Most tests parse a short snippet, pick nodes by kind and pre-order
 * ordinal, and compare what a query returns with tokens or text written out by hand. Many share
 * one design text, so their ordinals depend on its exact wording. A snippet that yields any
 * diagnostic fails its test at once, which keeps wrong ordinals from being blamed on the queries.
 * The memo tests turn on tree identity, and the last test builds its expressions directly in a
 * store without parsing.
 */
#include "vhdl-sema/tree_views.h"

#include <gtest/gtest.h>

#include <memory>

#include "vhdl-syntax/design_file.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;

// A parsed snippet that keeps its text alive for its NodeRefs.
struct Parsed {
    // NodeRefs made below point at `file.tree` and read this text, so neither may move or change
    // while a NodeRef is in use.
    std::string text;
    syntax::ParsedFile file;

    NodeRef root() const { return NodeRef(&file.tree, 0, text); }
    // The n-th node of a kind in pre-order.
    NodeRef find(NodeKind kind, int n = 0) const {
        // `n` is decremented only when the kind matches, because `&&` stops early. With n = 1 the
        // first match lowers it to 0 and the second match is returned.
        for (uint32_t i = 0; i < file.tree.nodes.size(); ++i)
            if (file.tree.nodes[i].kind == kind && n-- == 0) return NodeRef(&file.tree, i, text);
        // A missing node fails the test but does not stop it. The root is handed back so that the
        // caller still has a valid NodeRef to work with.
        ADD_FAILURE() << "no such node";
        return root();
    }
    std::string tok(uint32_t t) const { return std::string(root().token_text(t)); }
    // An absent token becomes a visible placeholder, so a comparison fails with a readable message
    // instead of dereferencing an empty optional.
    std::string tok(std::optional<uint32_t> t) const { return t ? tok(*t) : "<none>"; }
    std::vector<std::string> toks(const std::vector<uint32_t>& ts) const {
        std::vector<std::string> out;
        for (uint32_t t : ts) out.push_back(tok(t));
        return out;
    }
};

// Returns a heap object so that the text and tree keep their address when ownership passes to the
// test; NodeRefs hold pointers into both.
std::unique_ptr<Parsed> parse(std::string text, bool psl = false) {
    auto p = std::make_unique<Parsed>();
    p->text = std::move(text);
    // The text is parsed only after it has reached its final place. Parsing the parameter first
    // and moving it afterwards could leave views into the old string, above all for short strings
    // stored inline.
    p->file = syntax::parse_design_file(p->text, VhdlVersion::Vhdl2019, {}, psl);
    for (const auto& d : p->file.diagnostics) ADD_FAILURE() << "diagnostic: " << d.message;
    return p;
}

// Tests address nodes here by ordinal, so a new name, call or operator shifts the later ones. The
// calls in order are `bit_vector(7 downto 0)`, `bit_vector(a'range)`, `f(x)` and
// `a'reverse_range(1)`, numbered 0 to 3. For `+` chains the outer, rightmost operator comes first,
// so `clk = '1'` is binary expression 2.
const char* kDesign = R"(library work;
use work.pkg.all;
entity e is
  generic (n : integer := 1_000);
  port (clk : in bit; x, y : out bit_vector(7 downto 0); z : buffer bit);
end entity;
architecture rtl of e is
  signal s : bit_vector(a'range);
  constant c : integer := f(x)'length + t'(x) + a'reverse_range(1)'left;
  for u1 : comp use entity work.e ( RTL );
begin
  x <= "+"(a, b) after 1 ns;
  process begin wait on clk until clk = '1' for 10 ns; end process;
end architecture;
)";

TEST(TreeViews, ElementWalkGivesChildrenAndOwnTokensInFileOrder) {
    auto p = parse(kDesign);
    NodeRef wait = p->find(NodeKind::WaitStmt);
    // The cursor must give the same sequence as `elements()`, which builds the whole list at once.
    // Sizes are asserted first so that the indexed loop cannot run past the shorter list.
    ElementCursor it(wait);
    std::vector<syntax::Element> walked;
    while (auto e = node_elements_next(it)) walked.push_back(*e);
    std::vector<syntax::Element> expected = wait.elements();
    ASSERT_EQ(walked.size(), expected.size());
    for (size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(walked[i].is_node, expected[i].is_node);
        EXPECT_EQ(walked[i].index, expected[i].index);
    }
    // `clk`, `clk = '1'` and `10 ns` are missing because their tokens belong to child nodes of the
    // wait statement.
    EXPECT_EQ(p->toks(node_own_tokens(wait)),
              (std::vector<std::string>{"wait", "on", "until", "for", ";"}));
}

TEST(TreeViews, CallArgumentNodes) {
    auto p = parse("package p is constant k : t := f(a => 1, b, open, c(1 to 2) => x); end;");
    // Pre-order makes the outer call `f(...)` the first match, ahead of the `c(1 to 2)` nested in
    // it.
    auto args = call_argument_nodes(p->find(NodeKind::CallOrIndexName));
    // Four associations give three nodes: `open` has no expression to return, and the formals `a`
    // and `c(1 to 2)` are left out, leaving `1`, `b` and `x`.
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].kind(), NodeKind::Literal);
    EXPECT_EQ(p->tok(*own_identifier_token(args[1])), "b");
    EXPECT_EQ(p->tok(*own_identifier_token(args[2])), "x");
    EXPECT_TRUE(call_argument_nodes(p->find(NodeKind::SimpleName)).empty());
}

TEST(TreeViews, ChildrenWithLeadingToken) {
    auto p = parse(kDesign);
    // Each child is paired with the kind of the own token before it, which tells the three
    // optional wait clauses apart without relying on their position.
    auto tagged = children_with_leading_token(p->find(NodeKind::WaitStmt));
    ASSERT_EQ(tagged.size(), 3u);
    EXPECT_EQ(tagged[0].first, syntax::kind_byte(TokenKind::KwOn));
    EXPECT_EQ(tagged[1].first, syntax::kind_byte(TokenKind::KwUntil));
    EXPECT_EQ(tagged[1].second.kind(), NodeKind::BinaryExpr);
    EXPECT_EQ(tagged[2].first, syntax::kind_byte(TokenKind::KwFor));

    // Adjacent children: a leading child gets 255, the next repeats the last kind seen.
    auto call = children_with_leading_token(p->find(NodeKind::CallOrIndexName));
    // The `(` written between `bit_vector` and its argument does not become a tag, so both entries
    // stay at 255.
    ASSERT_EQ(call.size(), 2u);
    EXPECT_EQ(call[0].first, 255);
    EXPECT_EQ(call[1].first, 255);
    auto binary = children_with_leading_token(p->find(NodeKind::BinaryExpr, 2));  // clk = '1'
    ASSERT_EQ(binary.size(), 2u);
    EXPECT_EQ(binary[0].first, 255);
    EXPECT_EQ(binary[1].first, syntax::kind_byte(TokenKind::Eq));
}

TEST(TreeViews, ChildrenByKind) {
    auto p = parse(kDesign);
    NodeRef ports = p->find(NodeKind::InterfaceList, 1);
    // `x, y : out ...` is a single declaration with two identifiers, so the four ports make three
    // children.
    EXPECT_EQ(collect_children(ports).size(), 3u);
    EXPECT_EQ(collect_children_of_kind(ports, NodeKind::InterfaceObjectDecl).size(), 3u);
    EXPECT_TRUE(collect_children_of_kind(ports, NodeKind::SimpleName).empty());
    // A callback that returns no value drops its child from the result. The two-name declaration
    // is skipped that way, leaving `clk` and `z`.
    auto names = map_children_of_kind(ports, NodeKind::InterfaceObjectDecl,
                                      [&](NodeRef n) -> std::optional<std::string> {
                                          if (identifier_tokens(n).size() > 1) return std::nullopt;
                                          return identifier_text_lower(n);
                                      });
    EXPECT_EQ(names, (std::vector<std::string>{"clk", "z"}));
    EXPECT_EQ(p->toks(identifier_tokens(p->find(NodeKind::InterfaceObjectDecl, 2))),
              (std::vector<std::string>{"x", "y"}));
    // Child numbers start at 0, so 3 is one past the last port and gives an empty result rather
    // than an error.
    EXPECT_FALSE(nth_child(ports, 3).has_value());
}

TEST(TreeViews, TokenTests) {
    auto p = parse(kDesign);
    NodeRef process = p->find(NodeKind::ProcessStmt);
    EXPECT_FALSE(own_identifier_token(process).has_value());  // reserved words and `;` only
    EXPECT_EQ(p->tok(own_identifier_token(p->find(NodeKind::EntityDecl))), "e");
    EXPECT_TRUE(has_own_token(p->find(NodeKind::Range), TokenKind::KwDownto));
    EXPECT_TRUE(has_own_token_eq(p->find(NodeKind::Range), TokenKind::KwDownto));
    EXPECT_FALSE(has_own_token(p->find(NodeKind::Range), TokenKind::KwTo));
    // `on` belongs to the wait statement, below the process.
    EXPECT_FALSE(has_own_token(process, TokenKind::KwOn));
    EXPECT_TRUE(subtree_has_token(process, TokenKind::KwOn));
    // The subtree search only goes downwards: `process` belongs to the parent of the wait
    // statement and is not found from there.
    EXPECT_FALSE(subtree_has_token(p->find(NodeKind::WaitStmt), TokenKind::KwProcess));
    EXPECT_FALSE(is_vunit_binding(p->find(NodeKind::BindingIndication)));
    EXPECT_EQ(collect_subtree_items(p->find(NodeKind::Range)).size(), 3u);  // 7 downto 0
}

TEST(TreeViews, OwnWordsAndLexemes) {
    auto p = parse(kDesign);
    NodeRef entity = p->find(NodeKind::EntityDecl);  // entity e is ... end entity ;
    {
        OwnTokenCursor c(entity);
        auto lex = next_own_lexeme(c);
        ASSERT_TRUE(lex);
        EXPECT_EQ(lex->first, TokenKind::KwEntity);
        EXPECT_EQ(lex->second, "entity");
    }
    {
        OwnTokenCursor c(entity);
        EXPECT_EQ(own_words_nth(c, 2), "is");
    }
    {
        // The words stop at `end`: the fourth is absent and the cursor is finished.
        OwnTokenCursor c(entity);
        // Asking for word 3 passes `entity`, `e` and `is` and then meets `end`. A failed request
        // therefore still uses up the cursor.
        EXPECT_FALSE(own_words_nth(c, 3).has_value());
        EXPECT_FALSE(c.next().has_value());
    }
    {
        // Consecutive calls continue where the previous one stopped.
        OwnTokenCursor c(entity);
        // Index 0 means the next word from the cursor's present position, not the first word of
        // the node.
        EXPECT_EQ(own_words_nth(c, 0), "entity");
        EXPECT_EQ(own_words_nth(c, 0), "e");
    }
}

TEST(TreeViews, ParenthesizedTokens) {
    auto p = parse(kDesign);
    NodeRef ports = p->find(NodeKind::InterfaceList, 1);  // ( ; ; )
    // Both parentheses are left out of the walk, so the three ports show up only as the two
    // semicolons between them.
    ParenthesizedTokens all(ports);
    int n = 0;
    while (auto t = parenthesized_tokens_next(all)) {
        EXPECT_EQ(p->tok(*t), ";");
        ++n;
    }
    EXPECT_EQ(n, 2);
    ParenthesizedTokens second(ports);
    // Taking token 1 also consumes token 0, so nothing is left before the closing parenthesis.
    EXPECT_TRUE(second.nth(1).has_value());
    EXPECT_FALSE(second.next().has_value());
    ParenthesizedTokens none(p->find(NodeKind::EntityDecl));  // no `(` among its own tokens
    EXPECT_FALSE(none.next().has_value());
}

TEST(TreeViews, DesignatorTokens) {
    auto p = parse(kDesign);
    // A call of an operator symbol: the string literal.
    NodeRef op_call = p->find(NodeKind::CallOrIndexName, 5);
    EXPECT_EQ(p->tok(designator_token(op_call)), "\"+\"");
    EXPECT_EQ(p->tok(designator_token(p->find(NodeKind::BinaryExpr, 2))), "=");
    // A selected name is designated by its suffix. The outer node `work.pkg.all` gives `all`, and
    // the prefix nested in it, `work.pkg`, gives `pkg`.
    EXPECT_EQ(p->tok(designator_token(p->find(NodeKind::SelectedName))), "all");
    EXPECT_EQ(p->tok(designator_token(p->find(NodeKind::SelectedName, 1))), "pkg");
    EXPECT_EQ(p->tok(designator_token(p->find(NodeKind::SimpleName))), "work");
    EXPECT_FALSE(designator_token(p->find(NodeKind::Literal)).has_value());
    EXPECT_EQ(p->tok(operator_token(p->find(NodeKind::BinaryExpr))), "+");
}

// One attribute expression with the answer expected from each of the four predicates.
struct AttrCase {
    const char* expr;
    bool user;
    bool range_name;
    bool denotes_range;
    bool indexable;
};

TEST(TreeViews, AttributeNameTests) {
    // In each row at most one group is set: user-defined, the range pair, or indexable. `base`,
    // `converse`, `record` and `length` belong to none of them. The upper-case `LAST_VALUE` shows
    // that attribute names are matched without regard to case.
    const AttrCase cases[] = {
        {"x'range", false, true, true, false},       {"x'reverse_range", false, true, true, false},
        {"x'base", false, false, false, false},      {"x'converse", false, false, false, false},
        {"x'record", false, false, false, false},    {"x'length", false, false, false, false},
        {"x'my_attr", true, false, false, false},    {"x'path_name", false, false, false, true},
        {"x'LAST_VALUE", false, false, false, true},
    };
    for (const AttrCase& c : cases) {
        // Each row runs the same expectations, so the trace is what tells which expression failed.
        SCOPED_TRACE(c.expr);
        auto p = parse(std::string("package p is constant k : t := ") + c.expr + "; end;");
        NodeRef n = p->find(NodeKind::AttributeName);
        EXPECT_EQ(is_user_attribute_name(n), c.user);
        EXPECT_EQ(is_range_attribute_name(n), c.range_name);
        EXPECT_EQ(denotes_range_attribute(n), c.denotes_range);
        EXPECT_EQ(is_indexable_attribute_name(n), c.indexable);
    }
    auto p = parse(kDesign);
    // a'reverse_range(1): the name with its dimension still denotes a range.
    NodeRef dim = p->find(NodeKind::CallOrIndexName, 3);
    // Guards the ordinal: the node must be the call wrapped round the attribute name, or the two
    // checks below would test something else.
    ASSERT_EQ(nth_child(dim, 0)->kind(), NodeKind::AttributeName);
    EXPECT_TRUE(is_range_attribute_name(dim));
    EXPECT_TRUE(denotes_range_attribute(dim));
    // t'(x) is a qualified expression: the tick is followed by `(`.
    EXPECT_FALSE(denotes_range_attribute(p->find(NodeKind::QualifiedExpr)));
}

TEST(TreeViews, Latin1Text) {
    Latin1Text ascii = latin1_text("Clk_1");
    // Pure ASCII needs no conversion, so the result only refers to the caller's bytes and must not
    // outlive them.
    EXPECT_FALSE(ascii.is_owned());
    EXPECT_EQ(ascii.view(), "Clk_1");
    // The byte 0xE9 is é; a UTF-8 é (two bytes) reads as two characters.
    EXPECT_EQ(latin1_text("caf\xE9").view(), "caf\xC3\xA9");
    // Each input byte is converted by itself: C3 becomes C3 83 and A9 becomes C2 A9. Text that is
    // already UTF-8 is thus encoded a second time.
    EXPECT_EQ(latin1_text("caf\xC3\xA9").view(), "caf\xC3\x83\xC2\xA9");
    // The one byte that needs converting is the seventeenth, so a scan that looked only at the
    // first sixteen would wrongly report plain ASCII.
    EXPECT_EQ(latin1_text("0123456789abcdef\xFF").view(), "0123456789abcdef\xC3\xBF");
    EXPECT_EQ(latin1_text("").view(), "");
}

TEST(TreeViews, NodeText) {
    auto p = parse(kDesign);
    // Own tokens are joined with nothing between them. The parentheses of the list do not appear
    // in the result, and the declarations are left out as child nodes.
    EXPECT_EQ(node_text(p->find(NodeKind::InterfaceList, 1)), ";;");
    EXPECT_EQ(node_text(p->find(NodeKind::AttributeName, 1)), "'length");
    EXPECT_EQ(identifier_text_lower(*nth_child(p->find(NodeKind::CallOrIndexName), 0)),
              "bit_vector");
    EXPECT_FALSE(identifier_text_lower(p->find(NodeKind::Literal)).has_value());
}

TEST(TreeViews, NameToPath) {
    auto p = parse(kDesign);
    auto use = name_to_path(p->find(NodeKind::SelectedName));  // work.pkg.all
    ASSERT_TRUE(use);
    // Each segment pairs a name with an optional parenthesized architecture name, which stays
    // empty for a plain part of a name.
    EXPECT_EQ(*use, (std::vector<PathSegment>{{"work", {}}, {"pkg", {}}, {"all", {}}}));
    auto aspect = name_to_path(*nth_child(p->find(NodeKind::BindingIndication), 0));
    ASSERT_TRUE(aspect);  // work.e ( RTL )
    // The spaces in `( RTL )` have no effect, and the architecture name is folded to lower case
    // like the other segments.
    EXPECT_EQ(*aspect, (std::vector<PathSegment>{{"work", {}}, {"e", "rtl"}}));
    EXPECT_FALSE(name_to_path(p->find(NodeKind::AttributeName)).has_value());
    // An operator symbol used as a value parses as a literal, and a literal has no path.
    auto op = parse("package p is constant k : t := \"+\"; end;");
    EXPECT_FALSE(name_to_path(op->find(NodeKind::Literal)).has_value());
}

// The conformance lexemes of the default value of a generic.
std::vector<std::string> lexemes(const std::string& decl) {
    auto p = parse("entity e is generic (" + decl + "); end;");
    // The result covers the whole declaration, name and subtype included, so callers take `back()`
    // for the default value and `front()` for the name. The strings own their text and outlive the
    // tree freed here.
    return scan_decl_tokens(p->find(NodeKind::InterfaceObjectDecl));
}

TEST(TreeViews, ScanDeclTokens) {
    // Letter case is ignored in identifiers, in type names and in the digits of a based literal.
    EXPECT_EQ(lexemes("x : integer := 16#1F#"), lexemes("X : INTEGER := 16#1f#"));
    EXPECT_EQ(lexemes("x : integer := 16#1F#"),
              (std::vector<std::string>{"x", ":", "integer", ":=", "16#1f#"}));
    // Based literals are compared as written and not by value: 31 and 16#1F# are the same number
    // but do not conform.
    EXPECT_NE(lexemes("x : integer := 31"), lexemes("x : integer := 16#1F#"));
    // Decimal literals are reduced to one spelling: underscores and leading zeros go, and the
    // exponent is applied, so 1.0e3 and 1E3 both become 1000.
    for (const char* lit : {"1_000", "001000", "1.0e3", "1E3"})
        EXPECT_EQ(lexemes(std::string("x : integer := ") + lit).back(), "1000") << lit;
    EXPECT_EQ(lexemes("x : real := 2.50").back(), "2.5");
    EXPECT_EQ(lexemes("x : real := 0.1").back(), "0.1");
    // All 39 digits must survive. Going through a 64-bit integer or a double would lose some of
    // them.
    EXPECT_EQ(lexemes("x : integer := 170141183460469231731687303715884105727").back(),
              "170141183460469231731687303715884105727");
    // Prefixes of selected names do not take part.
    EXPECT_EQ(lexemes("x : ieee.std_logic_1164.std_logic"), lexemes("x : std_logic"));
    // Extended identifiers and string literals keep their text.
    EXPECT_EQ(lexemes("\\X\\ : string := \"Ab\"").front(), "\\X\\");
    EXPECT_EQ(lexemes("\\X\\ : string := \"Ab\"").back(), "\"Ab\"");
}

// Texts built from token bytes are UTF-8: a byte that is not valid UTF-8 becomes U+FFFD.
TEST(TreeViews, TextsReplaceInvalidUtf8) {
    // These three bytes are U+FFFD in UTF-8. The expected texts below hold one such character for
    // each invalid byte.
    const std::string bad = "\xEF\xBF\xBD";
    // 0xE9 and 0xC9 start multi-byte sequences in UTF-8, but here no continuation byte follows. In
    // the C++ literal, `\xC9nt` works only because `n` is not a hex digit; a letter from a to f
    // would be read as part of the escape.
    auto p = parse(
        "entity Caf\xE9 is generic (x : string := \"\xE9\"); end;\n"
        "configuration c of e is for a for u : comp use entity W.\xC9nt(R\xC9); "
        "end for; end for; end;");
    NodeRef entity = p->find(NodeKind::EntityDecl);
    EXPECT_EQ(identifier_text_lower(entity), "caf" + bad);
    EXPECT_EQ(node_text(entity), "entitycaf" + bad + "isend;");
    OwnTokenCursor c(entity);
    EXPECT_EQ(own_words_nth(c, 1), "caf" + bad);
    OwnTokenCursor c2(entity);
    // Steps over the word `entity` so that the next lexeme is the name.
    next_own_lexeme(c2);
    EXPECT_EQ(next_own_lexeme(c2)->second, "caf" + bad);
    EXPECT_EQ(scan_decl_tokens(p->find(NodeKind::InterfaceObjectDecl)).back(), "\"" + bad + "\"");
    auto path = name_to_path(*nth_child(p->find(NodeKind::BindingIndication), 0));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (std::vector<PathSegment>{{"w", {}}, {bad + "nt", "r" + bad}}));
    // Valid UTF-8 passes unchanged.
    EXPECT_EQ(lexemes("x : string := \"\xC3\xA9\"").back(), "\"\xC3\xA9\"");
}

TEST(TreeViews, PslViews) {
    auto p = parse(R"(vunit v (e(rtl)) {
  assert always {a; b} |=> c;
  cover {a};
  assert forall i in {0 to 3} : always (x(i) -> next y);
  assert always (a union b) -> c;
  assert always ended({a;b}) -> c;
  cover {a; b};
}
)");
    EXPECT_TRUE(contains_psl_temporal(p->find(NodeKind::PslDirective, 0)));
    // ended(...) is not looked into; a union is no temporal operator.
    EXPECT_FALSE(contains_psl_temporal(p->find(NodeKind::CallOrIndexName, 2)));
    EXPECT_FALSE(contains_psl_temporal(p->find(NodeKind::ParenExpr)));
    // {a} is a one-element value set; {a; b} is a sequence.
    EXPECT_EQ(value_set_elements(p->find(NodeKind::PslBracedSequence, 1)).size(), 1u);
    EXPECT_TRUE(value_set_elements(p->find(NodeKind::PslBracedSequence, 3)).empty());
    // The range `0 to 3` is one element; it is not expanded into four values.
    EXPECT_EQ(value_set_elements(p->find(NodeKind::PslValueSet)).size(), 1u);
    EXPECT_TRUE(starts_with_forall(p->find(NodeKind::PslPrefixProperty, 1)));
    EXPECT_FALSE(starts_with_forall(p->find(NodeKind::PslPrefixProperty, 0)));

    auto cfg = parse(R"(configuration cfg of e is
  for rtl
    for u1 : comp use vunit vu1; end for;
  end for;
end configuration;
)");
    EXPECT_TRUE(is_vunit_binding(cfg->find(NodeKind::BindingIndication)));
}

TEST(TreeViews, NodeKeysSeparateTrees) {
    // Equal texts give equal node indexes in both trees, so only the tree part of the key can keep
    // the entries apart.
    auto a = parse(kDesign);
    auto b = parse(kDesign);
    NodeMemo<int> memo;
    // Entries can be reached through an explicit key or directly through a NodeRef, and the checks
    // below mix both forms.
    memo[node_key(a->find(NodeKind::WaitStmt))] = 1;
    memo[b->find(NodeKind::WaitStmt)] = 2;
    EXPECT_EQ(memo.size(), 2u);
    EXPECT_EQ(memo.at(node_key(a->find(NodeKind::WaitStmt))), 1);
    EXPECT_EQ(*memo.find(b->find(NodeKind::WaitStmt)), 2);
    EXPECT_EQ(memo.find(a->find(NodeKind::ProcessStmt)), nullptr);
    // The process encloses the wait statement and so has a lower node index. Adding it after the
    // wait entry must leave that entry in place.
    memo[a->find(NodeKind::ProcessStmt)] = 3;
    EXPECT_EQ(memo.at(node_key(a->find(NodeKind::WaitStmt))), 1);
    EXPECT_EQ(memo.size(), 3u);
    // `at` throws for a missing entry where `find` returns null. The process was stored for the
    // first tree only.
    EXPECT_THROW(memo.at(node_key(b->find(NodeKind::ProcessStmt))), InternalError);
}

// Entries far into a tree, and then before the first one written, are kept apart and found.
TEST(TreeViews, NodeMemoKeepsEntriesOnBothSidesOfTheFirst) {
    NodeMemo<int> memo;
    // The first index lies in the middle, so later ones fall below and above it, some adjacent and
    // some far apart.
    const uint32_t nodes[] = {1'000'000, 1'000'001, 999'000, 5, 2'000'000, 256, 255};
    // Values start at 1, so an entry that was merely default-initialised to 0 cannot pass for a
    // stored one.
    for (uint32_t i = 0; i < std::size(nodes); ++i) memo[NodeKey{7, nodes[i]}] = int(i) + 1;
    EXPECT_EQ(memo.size(), std::size(nodes));
    for (uint32_t i = 0; i < std::size(nodes); ++i)
        EXPECT_EQ(memo.at(NodeKey{7, nodes[i]}), int(i) + 1) << nodes[i];
    // These are direct neighbours of stored indexes, plus one below the smallest and one above the
    // largest.
    for (uint32_t absent : {0u, 4u, 6u, 257u, 998'999u, 1'000'002u, 3'000'000u})
        EXPECT_EQ(memo.find(NodeKey{7, absent}), nullptr) << absent;
    // Index 5 was stored under tree 7, so the same index under tree 8 must be absent.
    EXPECT_EQ(memo.find(NodeKey{8, 5}), nullptr);
}

// A tree made where a freed one lived does not see the freed tree's entries.
TEST(TreeViews, NodeMemoIgnoresAReusedAddress) {
    // Raw storage lets two trees be built one after the other at exactly the same address, which
    // the heap would not guarantee.
    alignas(syntax::SyntaxTree) unsigned char storage[sizeof(syntax::SyntaxTree)];
    std::string text(kDesign);
    auto* first = new (storage) syntax::SyntaxTree(
        syntax::parse_design_file(text, VhdlVersion::Vhdl2019, {}, false).tree);
    NodeMemo<int> memo;
    // Each node gets an entry, so a lookup that went by address and index alone would hit for the
    // second tree.
    for (uint32_t i = 0; i < first->nodes.size(); ++i) memo[NodeRef(first, i, text)] = int(i);
    first->~SyntaxTree();
    auto* second = new (storage) syntax::SyntaxTree(
        syntax::parse_design_file(text, VhdlVersion::Vhdl2019, {}, false).tree);
    // Without equal addresses the lookups below would succeed trivially and prove nothing.
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    for (uint32_t i = 0; i < second->nodes.size(); ++i)
        EXPECT_EQ(memo.find(NodeRef(second, i, text)), nullptr);
    // Objects made by placement new are not destroyed with their storage, so the destructor is
    // called by hand.
    second->~SyntaxTree();
}

TEST(TreeViews, CollectExprNames) {
    ExprStore s;
    // The type and declaration ids need not exist anywhere, since the walk is given only the
    // expression store.
    TypeId t(5);
    Span sp{0, 1};
    // Names 1 to 13 must be collected, numbered in visiting order. Those from 95 to 99 sit in
    // places the walk must leave out.
    auto name = [&](uint32_t d) { return s.add_name(DeclId(d), t, sp); };
    ExprId lit = s.add_literal(lit_integer(3), t, sp);
    // f(a, <absent>, b) with object o; indexes; aggregate; conditional; attribute of a value.
    ExprId call = s.add_call(DeclId(100), std::vector<ExprId>{name(1), ExprId::none(), name(2)},
                             name(3), t, sp);
    // The prefix 4 comes before the index 5, and the literal adds nothing.
    ExprId index = s.add_index(name(4), std::vector<ExprId>{name(5), lit}, t, sp);
    // Only the sliced prefix 6 counts; the range bounds 99 and 98 do not.
    ExprId slice = s.add_slice(name(6), s.add_explicit_range(name(99), false, name(98), t), t, sp);
    // The element value 7 is collected, while its choice 97 is not.
    AggregateElement el{s.add_choices(std::vector<Choice>{Choice::of_expr(name(97))}), name(7)};
    ExprId agg = s.add_aggregate(std::vector<AggregateElement>{el}, t, sp);
    ExprId attr_v = s.add_attr(AttrPrefix::of_value(name(8)), AttrKind::Event, name(9), t, sp);
    // With a type as prefix the argument 96 is skipped, unlike the argument 9 of the value
    // attribute above.
    ExprId attr_t = s.add_attr(AttrPrefix::of_type(TypeId(3)), AttrKind::Left, name(96), t, sp);
    ExprId cond =
        s.add_conditional(std::vector<ConditionalArm>{{name(10), name(11)}}, name(12), t, sp);
    // The operand 95 of an allocator is not collected.
    ExprId alloc = s.add_allocator(name(95), std::nullopt, t, sp);
    ExprId top = s.add_call(DeclId(101),
                            std::vector<ExprId>{call, index, slice, agg, attr_v, attr_t, cond,
                                                alloc, s.add_qualified(name(13), t, sp)},
                            std::nullopt, t, sp);
    // The walk appends to the caller's vector. Comparing whole vectors checks the order as well,
    // such as the arguments 1 and 2 of a call before its object 3, and shows that the called
    // declarations 100 and 101 are left out.
    std::vector<DeclId> out;
    collect_expr_names(s, top, out);
    std::vector<uint32_t> got;
    for (DeclId d : out) got.push_back(d.value);
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

}  // namespace
}  // namespace vexa::sema
