/*
 * Checks parse_design_file from end to end: source text goes in, and the tree dump, messages and
 * token flags that come out are compared with expectations. Every test but the one on a 4 GiB text
 * goes through the local parse helper, which also checks the tree's invariants, so even broken
 * input must give a well-formed tree. A table covers design units and recovery; the tests after it
 * cover versions, message order, directives, PSL comments and limits. The limits are tried with
 * generated texts, whose sizes must stay above the parser's constants or the tests no longer reach
 * them.
 */
#include "vhdl-syntax/design_file.h"

#include <sys/mman.h>

#include <string>

#include <gtest/gtest.h>

#include "vhdl-syntax/grammar.h"
#include "vhdl-syntax/tests/parse_harness.h"

namespace vexa::syntax {
namespace {

using testing::describe;
using V = VhdlVersion;

// Defaults to VHDL-2008 without user identifiers or PSL comments, so a test names only what it
// changes.
ParsedFile parse(std::string_view text, V version = V::Vhdl2008, const UserIdentifiers& ids = {},
                 bool psl = false) {
    ParsedFile f = parse_design_file(text, version, ids, psl);
    auto broken = check_tree_invariants(f.tree);
    EXPECT_FALSE(broken.has_value()) << *broken << "\nin: " << text;
    return f;
}

struct Case {
    const char* name;
    const char* text;
    // Expected tree, one node per line, indented by depth. `[4,12)` is a half-open range of token
    // indices that counts blanks and comments too; after it come the tokens that belong to the
    // node itself, not to its children, so a use clause shows just `use ;`.
    const char* dump;
    // Expected messages in order, each with a range of bytes, unlike the token ranges of the dump:
    // `12..12` is an empty span at byte 12, where a missing token would go.
    const char* diags;
};

// Text that starts no unit becomes an Error node in a DesignUnit of its own, and the next unit
// still parses. `begin x;` is skipped through its `;`, `junk entity` stops before `entity`, and in
// `end ( ; ) end use x;` the skip passes the bracketed `;` and both `end` words, giving [0,9)
// before `use` at token 10.
TEST(DesignFile, UnitsAndContextClauses) {
    // In the first case the tokens are `library` 0, blank 1, `ieee` 2, blank 3 and `use` 4, so the
    // library clause covers [0,3) and the use clause starts at 4. The missing `;` is reported
    // right behind `ieee`, at byte 12, and nothing is skipped. Byte 41 is the end of the text,
    // where a unit should have followed the context clause.
    const Case cases[] = {
        {"missing `;` after a library clause; the use clause still parses",
         "library ieee use ieee.std_logic_1164.all;",
         "DesignFile [0,12)\n"
         "  DesignUnit [0,12)\n"
         "    LibraryClause [0,3) library ieee\n"
         "    UseClause [4,12) use ;\n"
         "      SelectedName [6,11) . all\n"
         "        SelectedName [6,9) . std_logic_1164\n"
         "          SimpleName [6,7) ieee\n",
         "12..12: expected `;` at the end of the library clause, found `use` [insert `;`]\n"
         "41..41: expected a design unit after the context clause"},
        {"context declaration versus context references (the token two ahead decides)",
         "context c is library l; use l.p.all; context l.k; end context c; context c; context l.c;",
         "DesignFile [0,45)\n"
         "  DesignUnit [0,33)\n"
         "    ContextDecl [0,33) context c is end context c ;\n"
         "      LibraryClause [6,10) library l ;\n"
         "      UseClause [11,19) use ;\n"
         "        SelectedName [13,18) . all\n"
         "          SelectedName [13,16) . p\n"
         "            SimpleName [13,14) l\n"
         "      ContextReference [20,26) context ;\n"
         "        SelectedName [22,25) . k\n"
         "          SimpleName [22,23) l\n"
         "  DesignUnit [34,45)\n"
         "    ContextReference [34,38) context ;\n"
         "      SimpleName [36,37) c\n"
         "    ContextReference [39,45) context ;\n"
         "      SelectedName [41,44) . c\n"
         "        SimpleName [41,42) l\n",
         "88..88: expected a design unit after the context clause"},
        {"a file ending after its context clause", "library ieee, work;",
         "DesignFile [0,7)\n"
         "  DesignUnit [0,7)\n"
         "    LibraryClause [0,7) library ieee , work ;\n",
         "19..19: expected a design unit after the context clause"},
        {"a library clause without a name", "library ; entity e is end;",
         "DesignFile [0,12)\n"
         "  DesignUnit [0,12)\n"
         "    LibraryClause [0,3) library ;\n"
         "    EntityDecl [4,12) entity e is end ;\n",
         "8..9: expected a library name, found `;`"},
        {"unit recovery skips through a `;`", "begin x; entity e is end;",
         "DesignFile [0,13)\n"
         "  DesignUnit [0,4)\n"
         "    Error [0,4) begin x ;\n"
         "  DesignUnit [5,13)\n"
         "    EntityDecl [5,13) entity e is end ;\n",
         "0..5: expected a design unit (`entity`, `architecture`, `package`, `configuration` or "
         "`context`), found `begin`"},
        {"unit recovery stops before a unit", "junk entity e is end;",
         "DesignFile [0,10)\n"
         "  DesignUnit [0,1)\n"
         "    Error [0,1) junk\n"
         "  DesignUnit [2,10)\n"
         "    EntityDecl [2,10) entity e is end ;\n",
         "0..4: expected a design unit (`entity`, `architecture`, `package`, `configuration` or "
         "`context`), found `junk`"},
        {"unit recovery does not stop at `end` nor at a `;` in brackets, but at `use`",
         "end ( ; ) end use x;",
         "DesignFile [0,14)\n"
         "  DesignUnit [0,9)\n"
         "    Error [0,9) end ( ; ) end\n"
         "  DesignUnit [10,14)\n"
         "    UseClause [10,14) use ;\n"
         "      SimpleName [12,13) x\n",
         "0..3: expected a design unit (`entity`, `architecture`, `package`, `configuration` or "
         "`context`), found `end`\n"
         "20..20: expected a design unit after the context clause"},
        {"every closing form of an entity",
         "entity a is end; entity b is end entity; entity c is end c; entity d is end entity d;",
         "DesignFile [0,43)\n"
         "  DesignUnit [0,8)\n"
         "    EntityDecl [0,8) entity a is end ;\n"
         "  DesignUnit [9,19)\n"
         "    EntityDecl [9,19) entity b is end entity ;\n"
         "  DesignUnit [20,30)\n"
         "    EntityDecl [20,30) entity c is end c ;\n"
         "  DesignUnit [31,43)\n"
         "    EntityDecl [31,43) entity d is end entity d ;\n",
         ""},
        {"entity statements; an architecture without `begin`",
         "entity e is port (x : in bit); begin assert x = '1'; end; architecture a of e is end;",
         "DesignFile [0,45)\n"
         "  DesignUnit [0,32)\n"
         "    EntityDecl [0,32) entity e is begin end ;\n"
         "      PortClause [6,18) port ;\n"
         "        InterfaceList [8,17) ( )\n"
         "          InterfaceObjectDecl [9,16) x : in\n"
         "            SubtypeIndication [15,16)\n"
         "              SimpleName [15,16) bit\n"
         "      AssertionStmt [21,29) assert ;\n"
         "        BinaryExpr [23,28) =\n"
         "          SimpleName [23,24) x\n"
         "          Literal [27,28) '1'\n"
         "  DesignUnit [33,45)\n"
         "    ArchitectureBody [33,45) architecture a of is end ;\n"
         "      SimpleName [39,40) e\n",
         "80..80: expected `begin` before the architecture's statements, found `end` "
         "[insert `begin`]"},
        {"architecture with declarations and statements",
         "architecture a of e is signal s : bit; begin s <= '1'; end architecture a;",
         "DesignFile [0,34)\n"
         "  DesignUnit [0,34)\n"
         "    ArchitectureBody [0,34) architecture a of is begin end architecture a ;\n"
         "      SimpleName [6,7) e\n"
         "      SignalDecl [10,18) signal s : ;\n"
         "        SubtypeIndication [16,17)\n"
         "          SimpleName [16,17) bit\n"
         "      SignalAssignmentStmt [21,27) <= ;\n"
         "        SimpleName [21,22) s\n"
         "        Waveform [25,26)\n"
         "          WaveformElement [25,26)\n"
         "            Literal [25,26) '1'\n",
         ""},
        {"packages: declaration, body, instantiation",
         "package p is end; package body p is end package body; package q is new work.g generic "
         "map (n => 1);",
         "DesignFile [0,48)\n"
         "  DesignUnit [0,8)\n"
         "    PackageDecl [0,8) package p is end ;\n"
         "  DesignUnit [9,23)\n"
         "    PackageBody [9,23) package body p is end package body ;\n"
         "  DesignUnit [24,48)\n"
         "    PackageInstantiation [24,48) package q is new ;\n"
         "      SelectedName [32,35) . g\n"
         "        SimpleName [32,33) work\n"
         "      GenericMap [36,47) generic map\n"
         "        AssociationList [40,47) ( )\n"
         "          AssociationElement [41,46) =>\n"
         "            SimpleName [41,42) n\n"
         "            Literal [45,46) 1\n",
         ""},
        {"configuration with a vunit binding, an attribute and nested items",
         "configuration cfg of top is use vunit v1; attribute a of u : label is 1; for rtl for u1 "
         ": comp use entity work.e(a); end for; end for; end configuration cfg;",
         "DesignFile [0,74)\n"
         "  DesignUnit [0,74)\n"
         "    ConfigurationDecl [0,74) configuration cfg of is end configuration cfg ;\n"
         "      SimpleName [6,7) top\n"
         "      BindingIndication [10,16) use vunit ;\n"
         "        SimpleName [14,15) v1\n"
         "      AttributeSpec [17,33) attribute a of is ;\n"
         "        EntitySpecification [23,28) u : label\n"
         "        Literal [31,32) 1\n"
         "      ConfigurationItem [34,67) for rtl end for ;\n"
         "        ConfigurationItem [38,62) for u1 : comp end for ;\n"
         "          BindingIndication [46,57) use entity ;\n"
         "            CallOrIndexName [50,56)\n"
         "              SelectedName [50,53) . e\n"
         "                SimpleName [50,51) work\n"
         "              AssociationList [53,56) ( )\n"
         "                AssociationElement [54,55)\n"
         "                  SimpleName [54,55) a\n",
         ""},
        {"context declaration with a stray item", "context c is signal s : bit; use l.p; end;",
         "DesignFile [0,24)\n"
         "  DesignUnit [0,24)\n"
         "    ContextDecl [0,24) context c is end ;\n"
         "      Error [6,14) signal s : bit ;\n"
         "      UseClause [15,21) use ;\n"
         "        SelectedName [17,20) . p\n"
         "          SimpleName [17,18) l\n",
         "13..19: expected `library`, `use` or `context` in a context declaration, found "
         "`signal`"},
        {"verification unit bound to a unit, with inherit, declarations and PSL",
         "vunit v (top.rtl) { inherit base, w.other; default clock is rising_edge(clk); signal s : "
         "bit; assert always a -> next b; s <= a; }",
         "DesignFile [0,64)\n"
         "  DesignUnit [0,64)\n"
         "    VerificationUnit [0,64) vunit v ( ) { }\n"
         "      SelectedName [5,8) . rtl\n"
         "        SimpleName [5,6) top\n"
         "      InheritClause [12,21) inherit , ;\n"
         "        SimpleName [14,15) base\n"
         "        SelectedName [17,20) . other\n"
         "          SimpleName [17,18) w\n"
         "      PslDefaultClock [22,33) default clock is ;\n"
         "        CallOrIndexName [28,32)\n"
         "          SimpleName [28,29) rising_edge\n"
         "          AssociationList [29,32) ( )\n"
         "            AssociationElement [30,31)\n"
         "              SimpleName [30,31) clk\n"
         "      SignalDecl [34,42) signal s : ;\n"
         "        SubtypeIndication [40,41)\n"
         "          SimpleName [40,41) bit\n"
         "      PslDirective [43,55) assert ;\n"
         "        PslPrefixProperty [45,54) always\n"
         "          PslBinaryExpr [47,54) ->\n"
         "            SimpleName [47,48) a\n"
         "            PslPrefixProperty [51,54) next\n"
         "              SimpleName [53,54) b\n"
         "      SignalAssignmentStmt [56,62) <= ;\n"
         "        SimpleName [56,57) s\n"
         "        Waveform [60,61)\n"
         "          WaveformElement [60,61)\n"
         "            SimpleName [60,61) a\n",
         ""},
        {"vmode and vprop", "vmode m { } vprop p { assert never x; }",
         "DesignFile [0,22)\n"
         "  DesignUnit [0,7)\n"
         "    VerificationUnit [0,7) vmode m { }\n"
         "  DesignUnit [8,22)\n"
         "    VerificationUnit [8,22) vprop p { }\n"
         "      PslDirective [14,20) assert ;\n"
         "        PslPrefixProperty [16,19) never\n"
         "          SimpleName [18,19) x\n",
         ""},
        {"verification unit missing its braces", "vunit v (e",
         "DesignFile [0,6)\n"
         "  DesignUnit [0,6)\n"
         "    VerificationUnit [0,6) vunit v (\n"
         "      SimpleName [5,6) e\n",
         "10..10: expected `)` after the design unit the verification unit is bound to, found the "
         "end of the file [insert `)`]\n"
         "10..10: expected `{` to open the verification unit, found the end of the file [insert "
         "`{`]\n"
         "10..10: expected `}` to close the verification unit, found the end of the file [insert "
         "`}`]"},
        {"statement-list end words inside a verification unit do not stall its body",
         "vunit v { end else ; x ; }",
         "DesignFile [0,17)\n"
         "  DesignUnit [0,17)\n"
         "    VerificationUnit [0,17) vunit v { }\n"
         "      Error [6,7)\n"
         "        Error [6,7) end\n"
         "      Error [8,11)\n"
         "        Error [8,11) else ;\n"
         "      ProcedureCallStmt [12,15) ;\n"
         "        SimpleName [12,13) x\n",
         "10..13: expected a concurrent statement, found `end`\n"
         "14..18: expected a concurrent statement, found `else`"},
        {"a backquote after other tokens reaches the parser", "entity e is `if\nend;",
         "DesignFile [0,11)\n"
         "  DesignUnit [0,11)\n"
         "    EntityDecl [0,11) entity e is end ;\n"
         "      Error [6,8) ` if\n",
         "12..13: expected a declaration, found ```"},
        {"empty file", "", "DesignFile [0,0)\n", ""},
        {"only comments", "-- only\n  /* c */\n", "DesignFile [0,5)\n", ""},
    };
    for (const Case& c : cases) {
        ParsedFile f = parse(c.text);
        EXPECT_EQ(dump_tree(f.tree, c.text), c.dump) << c.name;
        EXPECT_EQ(describe(f.diagnostics), c.diags) << c.name;
    }
}

TEST(DesignFile, UnitRecoveryNamesTheUnitsOfTheVersion) {
    // Before VHDL-2008 `context` is no reserved word, so the text that is a complete context
    // declaration in 2008 starts no unit in 1993. The list of expected units then leaves out
    // `context`, the message adds which version has it, and a second message warns about the name.
    const char* text = "context c is end;";
    EXPECT_EQ(describe(parse(text, V::Vhdl1993).diagnostics),
              "0..7: expected a design unit (`entity`, `architecture`, `package` or "
              "`configuration`), found `context`: context declarations are VHDL-2008 (--std 08)\n"
              "0..7: `context` is a reserved word from VHDL-2008 on [rename it to keep this code "
              "portable to newer VHDL versions]");
    EXPECT_EQ(describe(parse("junk entity e is end;", V::Vhdl2002).diagnostics),
              "0..4: expected a design unit (`entity`, `architecture`, `package` or "
              "`configuration`), found `junk`");
    EXPECT_EQ(describe(parse(text, V::Vhdl2008).diagnostics), "");
}

TEST(DesignFile, DiagnosticsOrderedBySpanThenSource) {
    // At `$` the parser's two messages come before the lexer's; the `is` insertion sorts first.
    const char* text = "entity $ is end;";
    // The `$` is not consumed as a name, so the missing `is` is placed behind the previous token,
    // `entity`, at 6..6, ahead of the messages at 7..8.
    ParsedFile f = parse(text);
    EXPECT_EQ(describe(f.diagnostics),
              "6..6: expected `is` after the entity name, found `$` [insert `is`]\n"
              "7..8: expected an entity name, found `$`\n"
              "7..8: expected a declaration, found `$`\n"
              "7..8: character `$` is not allowed here");

    // Directive, parser and lexer messages interleave by position, whatever pass made them.
    const char* mixed = "entity e is 1_ end;\n`warning \"w\"\n`end\nentity $";
    // The first line ends at byte 20, so the warning directive spans 20..32 and the stray end
    // directive 33..37. The second entity starts at 38 and its `$` is at 45. That entity is cut
    // short by the end of the file, which adds its messages at 46, the length of the text.
    f = parse(mixed, V::Vhdl2019);
    EXPECT_EQ(describe(f.diagnostics),
              "12..14: expected a declaration, found `1_`\n"
              "13..14: misplaced underscore in a number [an underscore may only separate two "
              "digits, as in `1_000`]\n"
              "20..32: w\n"
              "33..37: ``end` without a matching ``if`\n"
              "44..44: expected `is` after the entity name, found `$` [insert `is`]\n"
              "45..46: expected an entity name, found `$`\n"
              "45..46: expected a declaration, found `$`\n"
              "45..46: character `$` is not allowed here\n"
              "46..46: expected `end` to close the entity, found the end of the file [insert "
              "`end`]\n"
              "46..46: expected `;` after `end` of the entity, found the end of the file [insert "
              "`;`]");
    // Guards the indexing below. Entry 2 is the warning directive, after the two messages for
    // `1_`; sorting must leave its rule and level with it.
    ASSERT_GE(f.diagnostics.size(), 3u);
    EXPECT_EQ(f.diagnostics[2].rule, Rule::DirectiveWarning);
    EXPECT_EQ(f.diagnostics[2].level, DiagLevel::Warning);
}

TEST(DesignFile, DirectivesDecideWhatIsParsed) {
    const char* text =
        "-- head\n"
        "entity e is\n"
        "`if USE_PORTS = \"yes\" then\n"
        "  port (a : bit);\n"
        "`else\n"
        "  generic (n : natural := 1);\n"
        "`end\n"
        "end;\n"
        "-- tail\n";
    // No user identifiers are given, so USE_PORTS does not equal "yes" and the else branch is
    // parsed: the tree has a generic clause and no port clause. The unit starts at token 2, behind
    // the leading comment and its line end, and stops at 55, before the tail comment.
    ParsedFile f = parse(text, V::Vhdl2019);
    EXPECT_EQ(dump_tree(f.tree, text),
              "DesignFile [0,58)\n"
              "  DesignUnit [2,55)\n"
              "    EntityDecl [2,55) entity e is end ;\n"
              "      GenericClause [35,49) generic ;\n"
              "        InterfaceList [37,48) ( )\n"
              "          InterfaceObjectDecl [38,47) n : :=\n"
              "            SubtypeIndication [42,43)\n"
              "              SimpleName [42,43) natural\n"
              "            Literal [46,47) 1\n");
    EXPECT_EQ(describe(f.diagnostics), "");
    // The directive lines and the skipped port clause stay in the token list with flag 0,
    // inside the entity's range.
    ASSERT_EQ(f.tree.tokens.size(), 58u);
    // Tokens 8 to 34 run from the if directive through the else line; 35 is `generic`, the first
    // one the grammar sees again, and 50 belongs to the line of the end directive.
    for (uint32_t i = 8; i < 35; ++i) EXPECT_EQ(f.tree.token_flags[i], 0) << i;
    EXPECT_EQ(f.tree.token_flags[35], 1);
    EXPECT_EQ(f.tree.token_flags[50], 0);

    // The same text in a VHDL-2008 file: one version message, the same selection.
    ParsedFile old = parse(text, V::Vhdl2008);
    EXPECT_EQ(dump_tree(old.tree, text), dump_tree(f.tree, text));
    EXPECT_EQ(describe(old.diagnostics),
              "20..46: tool directives are VHDL-2019; this file is analyzed as VHDL-2008 [analyze "
              "the file with --std 19, or remove the directive]");

    // A user identifier flips the branch.
    ParsedFile defined = parse(text, V::Vhdl2019, {{"use_ports", "yes"}});
    EXPECT_EQ(describe(defined.diagnostics), "");
    const std::string with_ports = dump_tree(defined.tree, text);
    EXPECT_NE(with_ports.find("PortClause"), std::string::npos);
    EXPECT_EQ(with_ports.find("GenericClause"), std::string::npos);
}

TEST(DesignFile, PslCommentsAreParsedOnlyOnRequest) {
    const char* text =
        "architecture a of e is begin\n"
        "  -- psl assert always req -> next ack;\n"
        "end;";
    // The directive stands inside a VHDL comment. Without the flag it stays a comment and leaves
    // neither node nor message; with it, the same bytes become a PslDirective whose tokens begin
    // at index 15.
    ParsedFile off = parse(text, V::Vhdl2008, {}, false);
    EXPECT_EQ(describe(off.diagnostics), "");
    EXPECT_EQ(dump_tree(off.tree, text).find("PslDirective"), std::string::npos);
    ParsedFile on = parse(text, V::Vhdl2008, {}, true);
    EXPECT_EQ(describe(on.diagnostics), "");
    EXPECT_NE(dump_tree(on.tree, text).find("PslDirective [15,27) assert ;"), std::string::npos);
}

TEST(DesignFile, TokensCoverTheText) {
    // The text mixes CR LF, a block comment and blanks, parts that a lexer could drop or alter
    // unnoticed; joining the token slices must give back each byte.
    const std::string text =
        "library ieee;\r\nuse ieee.std_logic_1164.all; /* x */ entity e is end;";
    ParsedFile f = parse(text);
    std::string joined;
    for (const Token& t : f.tree.tokens) joined += text.substr(t.start, t.end - t.start);
    EXPECT_EQ(joined, text);
    ASSERT_EQ(f.tree.token_flags.size(), f.tree.tokens.size());
    for (size_t i = 0; i < f.tree.tokens.size(); ++i) {
        // Without directives the flag depends on trivia alone: 0 for blanks and comments, 1 for
        // all else. Where a directive skips text, other tokens get 0 too, as
        // DirectivesDecideWhatIsParsed shows.
        EXPECT_EQ(f.tree.token_flags[i], is_trivia(f.tree.tokens[i].kind) ? 0 : 1) << i;
    }
}

// Text nested beyond the parser's limit gives one message, before any other, and no false
// errors of the constructs it leaves open; the parse takes up again at the next design unit.
TEST(DesignFile, DeepNestingIsReportedOnceAndTheNextUnitParses) {
    // The wording must stay the same as in VhdlParser::opened, since messages are recognised by
    // comparing the whole text.
    constexpr std::string_view kDeep =
        "the text is nested too deeply to parse; it is skipped up to the next design unit";
    // 100000 brackets and 20000 `if` statements are far above kMaxOpenNodes (1000), so the cut is
    // certain. One text is deep in expressions, the other in statements, where the skipped rest
    // holds thousands of `end if;` that must not be taken for a place to restart.
    std::string parens = "package p is constant c : integer := " + std::string(100000, '(') + "1" +
                         std::string(100000, ')') + "; end;\n";
    std::string ifs = "architecture a of e is begin process begin\n";
    for (int i = 0; i < 20000; ++i) ifs += "if c then ";
    ifs += "null;";
    for (int i = 0; i < 20000; ++i) ifs += " end if;";
    ifs += "\nend process; end;\n";
    // One entity and one architecture, so each copy adds just one EntityDecl; the deep texts hold
    // a package or an architecture and add none.
    const std::string next = "entity later is end;\narchitecture b of later is begin end;\n";
    for (const std::string& deep : {parens, ifs}) {
        // Three tails: the deep text ends the file, is followed by good units, or is followed by
        // good units, a second deep text and more good units. The last shows that one parse can be
        // cut and resumed more than once.
        for (const std::string& tail : {std::string(), next, next + deep + next}) {
            const std::string text = deep + tail;
            ParsedFile f = parse(text);
            ASSERT_FALSE(f.diagnostics.empty());
            size_t count = 0;
            for (const Diagnostic& d : f.diagnostics) count += d.message == kDeep;
            // Only the third tail is longer than `next`, so two messages are expected there and
            // one otherwise. The total must equal this count as well, which shows that the
            // constructs left open by the cut reported nothing.
            EXPECT_EQ(count, tail.size() > next.size() ? 2u : 1u) << describe(f.diagnostics);
            EXPECT_EQ(f.diagnostics[0].message, kDeep);
            EXPECT_EQ(f.diagnostics.size(), count) << describe(f.diagnostics).substr(0, 2000);
            // The units after the deep text parse as if it were not there.
            const std::string tree = dump_tree(f.tree, text);
            const size_t entities = tail.empty() ? 0 : tail.size() > next.size() ? 2 : 1;
            size_t found = 0;
            for (size_t at = tree.find("EntityDecl"); at != std::string::npos;
                 at = tree.find("EntityDecl", at + 1))
                ++found;
            EXPECT_EQ(found, entities);
        }
    }
}

// Garbage costs memory and output in proportion to the error limit, not to its size: a run of
// text that starts no design unit is one error, and after kMaxErrorsPerFile errors of the lexer
// or of the parser the rest of the file is skipped with one message.
TEST(DesignFile, ErrorsOfGarbageAreBounded) {
    // Each `;` could be an error of its own; the skip joins all 16000 into one, reported at the
    // first, and the entity behind them still parses.
    const std::string semicolons(16000, ';');
    ParsedFile f = parse(semicolons + "\nentity e is end;");
    EXPECT_EQ(describe(f.diagnostics),
              "0..1: expected a design unit (`entity`, `architecture`, `package`, `configuration` "
              "or `context`), found `;`");
    EXPECT_NE(dump_tree(f.tree, semicolons + "\nentity e is end;").find("EntityDecl"),
              std::string::npos);

    std::string junk;  // one parser error per statement, none of the lexer
    // The 3000 repeats here and below must stay above kMaxErrorsPerFile, otherwise the limit is
    // not reached.
    for (int i = 0; i < 3000; ++i) junk += "x := ;\n";
    const std::string statements = "architecture a of e is begin process begin\n" + junk;
    std::string invalid;  // one lexer error per byte
    for (int i = 0; i < 3000; ++i) invalid += "$ ";
    for (const std::string& text : {statements, invalid}) {
        ParsedFile g = parse(text);
        size_t too_many = 0;
        for (const Diagnostic& d : g.diagnostics) too_many += d.message == kTooManyErrors;
        EXPECT_EQ(too_many, 1u);
        // The bound leaves room for the limit plus one closing message from the lexer and the same
        // from the parser. The lower bound shows that the run did reach the limit.
        EXPECT_LE(g.diagnostics.size(), 2 * kMaxErrorsPerFile + 2);
        EXPECT_GE(g.diagnostics.size(), kMaxErrorsPerFile);
    }
    // The lexer's last token covers the rest of the text, and a message quotes only its start.
    ParsedFile g = parse(invalid);
    ASSERT_FALSE(g.tree.tokens.empty());
    EXPECT_EQ(g.tree.tokens.back().end, invalid.size());
    EXPECT_EQ(g.tree.tokens.back().kind, TokenKind::Invalid);
    for (const Diagnostic& d : g.diagnostics) EXPECT_LT(d.message.size(), 200u) << d.message;
}

// Messages quote a byte-order mark and NUL by name, never as raw bytes.
TEST(DesignFile, InvisibleCharactersAreNamedInMessages) {
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, `\xBF` would swallow the `e` of `entity`. The mark is three bytes long, hence the
    // span 0..3 in both messages.
    ParsedFile bom = parse(
        "\xEF\xBB\xBF"
        "entity e is end;");
    EXPECT_EQ(describe(bom.diagnostics),
              "0..3: expected a design unit (`entity`, `architecture`, `package`, `configuration` "
              "or `context`), found `<BOM>`\n"
              "0..3: character `<BOM>` (a UTF-8 byte-order mark) is not allowed here [VHDL source "
              "text is ISO 8859-1: save the file without a byte-order mark]");
    // The length is given because the constructor from a C string would stop at the NUL: 11 bytes
    // of `entity e is`, the NUL, and 5 bytes of ` end;` make 17.
    const std::string nul("entity e is\0 end;", 17);
    ParsedFile f = parse(nul);
    const std::string all = describe(f.diagnostics);
    EXPECT_NE(all.find("found `\\0`"), std::string::npos) << all;
    EXPECT_EQ(all.find('\0'), std::string::npos) << all;
}

TEST(DesignFile, LongUnitsAreBuiltInPiecesAsAtOnce) {
    // One unit with many declarations and a subprogram with many statements, some nested: the
    // file's parse gives its events to the tree builder in several pieces within the unit, the
    // snippet's in one at the end. The unit's nodes are the same.
    std::string text = "package body p is\n  function f return integer is\n  begin\n";
    // Every third statement is an assignment of 9 tokens, the others are `if` statements of 16:
    // 2000 * 9 + 4000 * 16 = 82000 Token events, above kFlushEvents (65536), so a flush can fall
    // inside the function body.
    for (int i = 0; i < 6000; ++i)
        text += i % 3 ? "    if a then b := (c + 1) * d; end if;\n" : "    s <= f(x, y);\n";
    text += "    return 0;\n  end;\n";
    // Each constant has 9 tokens, so 12000 of them add 108000 Token events at the level of the
    // package body, enough for a further flush there.
    for (int i = 0; i < 12000; ++i) text += "  constant c" + std::to_string(i) + " : t := 1 + 2;\n";
    text += "end;\n";
    ParsedFile f = parse(text);
    EXPECT_TRUE(f.diagnostics.empty()) << describe(f.diagnostics);
    // The snippet calls one grammar function without the surrounding file, so its tree lacks the
    // DesignUnit node.
    testing::SnippetResult whole = testing::parse_snippet(text, [](VhdlParser& p) { grammar::parse_package(p); });
    EXPECT_EQ(whole.unparsed, 0u);
    ASSERT_EQ(f.tree.nodes.size(), whole.tree.nodes.size() + 1);  // the file's DesignUnit
    ASSERT_EQ(f.tree.nodes[2].kind, NodeKind::PackageBody);
    // Nodes stand parent first: the file has DesignFile, DesignUnit and PackageBody at 0, 1 and 2,
    // the snippet its root at 0 and PackageBody at 1. Hence the shift by one; the two roots are
    // not compared here.
    for (uint32_t i = 1; i < whole.tree.nodes.size(); ++i) {
        const SyntaxNode& a = f.tree.nodes[i + 1];
        const SyntaxNode& b = whole.tree.nodes[i];
        ASSERT_EQ(a.kind, b.kind) << i;
        ASSERT_EQ(a.first_token, b.first_token) << i;
        ASSERT_EQ(a.token_end, b.token_end) << i;
        ASSERT_EQ(a.subtree_size, b.subtree_size) << i;
    }
    EXPECT_EQ(f.tree.nodes[0].kind, NodeKind::DesignFile);
    EXPECT_EQ(f.tree.nodes[1].kind, NodeKind::DesignUnit);
}

TEST(DesignFile, TextOfFourGibibytesIsRefusedWithoutFailing) {
    const size_t size = size_t{1} << 32;
    // 2^32 bytes is one more than an unsigned 32-bit size can express. A private read-only mapping
    // with MAP_NORESERVE only sets addresses aside, so the test needs no 4 GiB of memory, and
    // pages that are read give zeros.
    void* mem = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mem == MAP_FAILED) GTEST_SKIP() << "cannot reserve 4 GiB of address space";
    std::string_view text(static_cast<const char*>(mem), size);
    ParsedFile f = parse_design_file(text, V::Vhdl2008, {}, false);
    // From here on `text` points to unmapped memory. The checks below use just the tree and the
    // messages; parent() works on a node that holds the view but must not read through it.
    munmap(mem, size);
    EXPECT_TRUE(f.tree.tokens.empty());
    // A refused file still gives a usable tree: one DesignFile node without tokens, which passes
    // the invariants and has no parent.
    ASSERT_EQ(f.tree.nodes.size(), 1u);
    EXPECT_EQ(f.tree.nodes[0].kind, NodeKind::DesignFile);
    EXPECT_EQ(NodeRef(&f.tree, 0, text).parent(), kNoParent);
    EXPECT_FALSE(check_tree_invariants(f.tree).has_value());
    EXPECT_EQ(describe(f.diagnostics), "0..0: source files are limited to 4 GiB");
}

}  // namespace
}  // namespace vexa::syntax
