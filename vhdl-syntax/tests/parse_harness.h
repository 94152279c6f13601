#pragma once
// Test helper: runs one grammar function over a snippet and returns the tree dump and messages.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "vhdl-syntax/lexer.h"
#include "vhdl-syntax/parser.h"
#include "vhdl-syntax/tree.h"

namespace vexa::syntax::testing {

struct SnippetResult {
    SyntaxTree tree;
    std::string dump;                      // dump_tree of the whole tree
    std::vector<Diagnostic> diagnostics;   // lexer's, then parser's
    size_t unparsed = 0;                   // significant tokens the grammar left over
};

// "start..end: message" for each diagnostic, joined by newlines; help appended as " [help]".
inline std::string describe(const std::vector<Diagnostic>& diags) {
    std::string out;
    for (const auto& d : diags) {
        if (!out.empty()) out += '\n';
        out += fmt::format("{}..{}: {}", d.span.start, d.span.end, d.message);
        if (d.help) out += fmt::format(" [{}]", *d.help);
    }
    return out;
}

// The diagnostics of rule `syntax` only (drops lexer warnings such as future reserved words).
inline std::vector<Diagnostic> syntax_only(const std::vector<Diagnostic>& diags) {
    std::vector<Diagnostic> out;
    for (const auto& d : diags)
        if (d.rule == Rule::Syntax) out.push_back(d);
    return out;
}

// Compares a snippet's dump, its grammar messages (errors without an LRM section, as describe()
// writes them) and the count of tokens the grammar left.
inline void expect_grammar_result(const SnippetResult& r, std::string_view dump, std::string_view messages,
                                  size_t unparsed) {
    EXPECT_EQ(r.dump, dump);
    auto diags = syntax_only(r.diagnostics);
    EXPECT_EQ(describe(diags), messages);
    for (const auto& d : diags) {
        EXPECT_EQ(d.level, DiagLevel::Error);
        EXPECT_EQ(d.lrm, nullptr);
    }
    EXPECT_EQ(r.unparsed, unparsed);
}

// Lexes `text`, runs `grammar` inside a DesignFile root, builds the tree and checks its invariants.
inline SnippetResult parse_snippet(std::string_view text, const std::function<void(VhdlParser&)>& grammar,
                                   VhdlVersion version = VhdlVersion::Vhdl2008, bool psl_comments = false) {
    SnippetResult r;
    auto lexed = lex_source(text, version, psl_comments);
    EXPECT_TRUE(lexed.has_value());
    if (!lexed) return r;
    r.tree.tokens = std::move(lexed->tokens);
    const TokenList& tokens = r.tree.tokens;
    r.diagnostics = std::move(lexed->diagnostics);
    r.tree.token_flags.resize(tokens.size());
    std::vector<uint32_t> significant;
    for (uint32_t i = 0; i < tokens.size(); ++i) {
        bool sig = !is_trivia(tokens[i].kind);
        r.tree.token_flags[i] = sig ? 1 : 0;
        if (sig) significant.push_back(i);
    }
    VhdlParser p(text, r.tree.tokens, std::move(significant), version);
    Marker root = p.start_node();
    grammar(p);
    r.unparsed = p.significant.size() - p.cursor;
    p.complete_node(root, NodeKind::DesignFile);
    for (auto& d : p.diagnostics) r.diagnostics.push_back(std::move(d));
    r.tree.nodes = build_tree(p.events, static_cast<uint32_t>(r.tree.tokens.size()), r.tree.token_flags);
    auto broken = check_tree_invariants(r.tree);
    EXPECT_FALSE(broken.has_value()) << *broken << "\nin snippet: " << text;
    r.dump = dump_tree(r.tree, text);
    return r;
}

}  // namespace vexa::syntax::testing
