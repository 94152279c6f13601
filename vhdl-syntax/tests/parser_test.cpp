#include "vhdl-syntax/parser.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/check.h"
#include "vhdl-syntax/grammar.h"
#include "vhdl-syntax/tests/parse_harness.h"

namespace vexa::syntax {
namespace {

using testing::describe;
using testing::parse_snippet;
using K = TokenKind;

TEST(ParserEngine, ExpectSpansAndFoundText) {
    // Only token an identifier: the first failure names its own span, later ones the empty span after it.
    auto r = parse_snippet("  ident  ", [](VhdlParser& p) {
        p.expect(K::Semicolon, "`;`", "after the name");
        p.bump();
        p.expect_keyword(K::KwIs, "after the entity name");
        p.expect_identifier("an entity name");
    });
    EXPECT_EQ(describe(r.diagnostics),
              "2..7: expected `;` after the name, found `ident` [insert `;`]\n"
              "7..7: expected `is` after the entity name, found the end of the file [insert `is`]\n"
              "9..9: expected an entity name, found the end of the file");
}

TEST(ParserEngine, ExpectInsertsAfterPreviousToken) {
    auto r = parse_snippet("library ieee\nuse ieee.std_logic_1164.all;", [](VhdlParser& p) {
        Marker m = p.start_node();
        p.bump();
        p.expect_identifier("a library name");
        p.expect(K::Semicolon, "`;`", "at the end of the library clause");
        p.complete_node(m, NodeKind::LibraryClause);
        while (!p.at_end()) p.bump();
    });
    EXPECT_EQ(describe(r.diagnostics),
              "12..12: expected `;` at the end of the library clause, found `use` [insert `;`]");
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].rule, Rule::Syntax);
    EXPECT_EQ(r.diagnostics[0].level, DiagLevel::Error);
    EXPECT_EQ(r.diagnostics[0].lrm, nullptr);
}

TEST(ParserEngine, ErrorAndRecover) {
    struct Case {
        const char* text;
        const char* dump;
    };
    const Case cases[] = {
        // An unexpected `end` is skipped, then skipping stops before the next `end`.
        {"end x end ;",
         "DesignFile [0,7) end ;\n"
         "  Error [0,3) end x\n"},
        // A `;` inside brackets does not end the skip.
        {"a ( b ; c ) ; d",
         "DesignFile [0,15) d\n"
         "  Error [0,13) a ( b ; c ) ;\n"},
        // Unbalanced closers never make the depth negative.
        {") ) ; d", "DesignFile [0,7) d\n  Error [0,5) ) ) ;\n"},
    };
    for (const auto& c : cases) {
        auto r = parse_snippet(c.text, [](VhdlParser& p) { p.error_and_recover("a statement"); });
        EXPECT_EQ(r.dump, c.dump) << c.text;
        ASSERT_EQ(r.diagnostics.size(), 1u);
        EXPECT_EQ(r.diagnostics[0].span.start, 0u);
    }
    auto r = parse_snippet("end x end ;", [](VhdlParser& p) { p.error_and_recover("a statement"); });
    EXPECT_EQ(describe(r.diagnostics), "0..3: expected a statement, found `end`");
}

TEST(ParserEngine, SkipStatement) {
    struct Case {
        const char* text;
        size_t left;  // significant tokens not consumed
    };
    const Case cases[] = {
        {") ; x", 1},          // negative depth still ends at `;`
        {"a ( ; ) ; b", 1},
        {"a end b ; c", 1},    // does not stop at `end`
        {"a b c", 0},
    };
    for (const auto& c : cases) {
        auto r = parse_snippet(c.text, [](VhdlParser& p) { p.skip_statement(); });
        EXPECT_EQ(r.unparsed, c.left) << c.text;
        EXPECT_TRUE(r.diagnostics.empty());
    }
}

TEST(ParserEngine, FuelTurnsAStuckLoopIntoAnInternalError) {
    try {
        parse_snippet("a b", [](VhdlParser& p) {
            p.bump();
            for (;;) (void)p.peek_kind();
        });
        FAIL() << "no internal error";
    } catch (const vexa::InternalError& e) {
        EXPECT_EQ(e.message(), "parser is stuck at token 1");
    }
    // nth_kind and bump spend no fuel; bump refills it.
    auto r = parse_snippet("a", [](VhdlParser& p) {
        for (int i = 0; i < 1000; ++i) (void)p.nth_kind();
        for (int i = 0; i < 255; ++i) (void)p.peek_kind();
        p.bump();
        for (int i = 0; i < 256; ++i) (void)p.peek_kind();
    });
    EXPECT_EQ(r.unparsed, 0u);
}

TEST(ParserEngine, MarkerMisuseIsAnInternalError) {
    EXPECT_THROW(parse_snippet("a", [](VhdlParser& p) {
                     p.bump();
                     p.complete_node(1, NodeKind::Error);  // a Token event, not a Start
                 }),
                 vexa::InternalError);
}

TEST(ParserEngine, EatAtEndAndEof) {
    auto r = parse_snippet("x", [](VhdlParser& p) {
        EXPECT_FALSE(p.eat(K::Semicolon));
        EXPECT_TRUE(p.eat(K::Identifier));
        EXPECT_EQ(p.peek_kind(), K::Eof);
        EXPECT_TRUE(p.eat(K::Eof));
        p.bump();  // nothing at the end
        EXPECT_EQ(p.found_text(), "the end of the file");
        EXPECT_EQ(p.current_text_lower(), "");
    });
    EXPECT_EQ(r.dump, "DesignFile [0,1) x\n");
}

TEST(ParserEngine, FoundTextAndLoweredText) {
    parse_snippet("MyName \\Ext\\", [](VhdlParser& p) {
        EXPECT_EQ(p.found_text(), "`MyName`");
        EXPECT_EQ(p.current_text_lower(), "myname");
        p.bump();
        EXPECT_EQ(p.found_text(), "`\\Ext\\`");
        p.bump();
    });
}

TEST(ParserEngine, PrecedeAndAbandon) {
    // a + b: the operator node precedes its left operand in the array.
    auto r = parse_snippet("a + b", [](VhdlParser& p) {
        Marker lhs = p.start_node();
        p.bump();
        p.complete_node(lhs, NodeKind::SimpleName);
        Marker bin = p.precede(lhs);
        p.bump();
        Marker rhs = p.start_node();
        p.bump();
        p.complete_node(rhs, NodeKind::SimpleName);
        p.complete_node(bin, NodeKind::BinaryExpr);
    });
    EXPECT_EQ(r.dump,
              "DesignFile [0,5)\n"
              "  BinaryExpr [0,5) +\n"
              "    SimpleName [0,1) a\n"
              "    SimpleName [4,5) b\n");

    // Abandoned nodes: the last event is removed; an earlier one gives its content to the parent.
    auto r2 = parse_snippet("a b", [](VhdlParser& p) {
        Marker empty = p.start_node();
        p.abandon_node(empty);
        Marker outer = p.start_node();
        Marker spec = p.start_node();
        p.bump();
        p.abandon_node(spec);
        p.bump();
        p.complete_node(outer, NodeKind::Waveform);
    });
    EXPECT_EQ(r2.dump, "DesignFile [0,3)\n  Waveform [0,3) a b\n");
}

}  // namespace
}  // namespace vexa::syntax

namespace vexa::syntax {
namespace {

// Unclosed constructs that end at one token close one by one there; that is progress, so deep
// nesting reports syntax errors instead of stopping as a stuck parse.
TEST(ParserEngine, DeepUnclosedNestingIsNotStuck) {
    for (const char* tail : {"", " ;"}) {
        std::string text = std::string(900, '(') + tail;
        auto r = parse_snippet(text, [](VhdlParser& p) { grammar::parse_expression(p); });
        EXPECT_FALSE(r.diagnostics.empty());
    }
    std::string procs;
    for (int i = 0; i < 300; ++i) procs += "procedure p is ";
    auto r = parse_snippet(procs, [](VhdlParser& p) {
        while (!p.at_end()) grammar::parse_declarative_item(p);
    });
    EXPECT_FALSE(r.diagnostics.empty());
}

// Nesting beyond the limit ends the construct with one message instead of exhausting the stack.
TEST(ParserEngine, NestingLimitStopsTheParse) {
    struct Case {
        std::string text;
        std::function<void(VhdlParser&)> grammar;
    };
    std::string ifs;
    for (int i = 0; i < 100000; ++i) ifs += "if c then ";
    const Case cases[] = {
        {std::string(300000, '(') + "a", [](VhdlParser& p) { grammar::parse_expression(p); }},
        {ifs, [](VhdlParser& p) { grammar::parse_sequential_statements(p); }},
    };
    for (const auto& c : cases) {
        auto r = parse_snippet(c.text, c.grammar);
        size_t deep = 0;
        for (const auto& d : r.diagnostics)
            deep +=
                d.message ==
                "the text is nested too deeply to parse; it is skipped up to the next design unit";
        EXPECT_EQ(deep, 1u);
        // The rest of the text stays in the tree as the root's own tokens.
        EXPECT_FALSE(NodeRef(&r.tree, 0, c.text).own_significant_tokens().empty());
    }
}

}  // namespace
}  // namespace vexa::syntax
