/*
 * Parses small VHDL snippets with one chosen grammar function each and compares the resulting tree
 * and syntax messages with expected text. The tests are tables of `Case` values: `check` hands the
 * text to `parse_snippet` with a callback, `run_entry` uses the case's `Entry` to call the grammar
 * function, and the harness compares the outcome. The dumps fix which node owns which token, and
 * the error table also fixes how the parser goes on after a mistake. Tokens the function did not
 * take are part of the expectation.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhdl-syntax/grammar.h"
#include "vhdl-syntax/tests/parse_harness.h"

namespace vexa::syntax {
namespace {

using testing::describe;
using testing::parse_snippet;

// Names the grammar function a case starts in, so that a construct can be parsed alone, without
// the declaration that would normally surround it.
enum class Entry : uint8_t {
    ConfigurationItem,  // items in a row, as inside a configuration declaration
    // Starts with `for` like a configuration item, but the closing `end for;` is optional here,
    // while an item reports its absence.
    ConfigurationSpec,
    // May start with `use` or directly with a generic or port map.
    BindingIndication,
    Disconnection,
    // Its cases set the version to VHDL-2019, the version that brought mode views.
    ModeView,
};

// The fields from `entry` on have defaults, so an aggregate can stop after the messages. To set a
// later field, the ones before it must be written out, which is why some error cases repeat the
// default version just to give `unparsed`.
struct Case {
    const char* text;
    // One node per line, children indented. The range counts tokens, whitespace included, with the
    // end excluded: in "use entity lib.e;" the tokens are use, space, entity, space, lib, dot, e
    // and semicolon, so the node is [0,8) and the name [4,7). After the range come the tokens the
    // node owns itself, without whitespace; those of its children appear only on the children's
    // lines.
    const char* dump;
    // Positions here are byte offsets, not the token numbers of the dump. In "for gen(1 end for;"
    // the digit ends at byte 9, so the missing parenthesis is reported at 9..9, while the dump
    // counts that digit as token 4.
    const char* messages;  // syntax messages as describe() writes them
    Entry entry = Entry::ConfigurationItem;
    VhdlVersion version = VhdlVersion::Vhdl2008;
    // Whitespace is not counted. "for u1 : comp;" leaves 1, its semicolon. Tokens left over also
    // show in the dump, as tokens that `DesignFile` owns itself.
    size_t unparsed = 0;  // tokens left for the caller's recovery
};

// Makes the single call under test. Except for configuration items it does not loop, so text after
// the construct stays unparsed and must be declared in the case.
void run_entry(VhdlParser& p, Entry entry) {
    switch (entry) {
        // Goes on as long as the next token is `for`. When an item stops early at some other
        // token, the loop ends and the rest counts as unparsed: in the `use vunit v1` case for
        // VHDL-2002 the item stops at `v1`, and the later `for` of `end for` does not start a new
        // item.
        case Entry::ConfigurationItem:
            while (p.nth_kind() == TokenKind::KwFor) grammar::parse_configuration_item(p);
            break;
        case Entry::ConfigurationSpec:
            grammar::parse_configuration_spec(p);
            break;
        case Entry::BindingIndication:
            grammar::parse_binding_indication(p);
            break;
        case Entry::Disconnection:
            grammar::parse_disconnection_spec(p);
            break;
        case Entry::ModeView:
            grammar::parse_mode_view_declaration(p);
            break;
    }
}

void check(const Case& c) {
    // Cases have no name, so the source text is what identifies one in a failure message.
    SCOPED_TRACE(c.text);
    // The callback captures the case by reference, which is fine because it is used within this
    // call.
    auto r = parse_snippet(
        c.text, [&](VhdlParser& p) { run_entry(p, c.entry); }, c.version);
    testing::expect_grammar_result(r, c.dump, c.messages, c.unparsed);
}

// Block and component configurations; the specifications stay raw tokens.
TEST(ConfigGrammar, ConfigurationItems) {
    // The words between `for` and the first inner construct are not given nodes: `all`, `:` and
    // `comp` are tokens of the item itself, next to its `end for ;`. Parentheses after a generate
    // label are the exception and become a `ParenExpr` holding an expression or a range. The
    // semicolon after a binding belongs to the binding: in the first case it is token 18, so the
    // binding ends at 19 and the item goes on to 24.
    const Case cases[] = {
        // a component configuration: raw specification, binding, closing tokens
        {"for all : comp use entity work.e(rtl); end for;",
         "DesignFile [0,24)\n"
         "  ConfigurationItem [0,24) for all : comp end for ;\n"
         "    BindingIndication [8,19) use entity ;\n"
         "      CallOrIndexName [12,18)\n"
         "        SelectedName [12,15) . e\n"
         "          SimpleName [12,13) work\n"
         "        AssociationList [15,18) ( )\n"
         "          AssociationElement [16,17)\n"
         "            SimpleName [16,17) rtl\n",
         ""},
        // a generate specification in parentheses
        {"for gen(3) end for;",
         "DesignFile [0,11)\n"
         "  ConfigurationItem [0,11) for gen end for ;\n"
         "    ParenExpr [3,6) ( )\n"
         "      Literal [4,5) 3\n",
         ""},
        // nested items, with a range as the generate specification
        {"for gen(0 to 3) for u1, u2 : c use open; end for; end for;",
         "DesignFile [0,36)\n"
         "  ConfigurationItem [0,36) for gen end for ;\n"
         "    ParenExpr [3,10) ( )\n"
         "      Range [4,9) to\n"
         "        Literal [4,5) 0\n"
         "        Literal [8,9) 3\n"
         "    ConfigurationItem [11,31) for u1 , u2 : c end for ;\n"
         "      BindingIndication [22,26) use open ;\n",
         ""},
        // use clauses and bindings are told apart by the word after `use`
        {"for rtl use work.pkg.all; for all : c use configuration work.cfg; end for; end for;",
         "DesignFile [0,39)\n"
         "  ConfigurationItem [0,39) for rtl end for ;\n"
         "    UseClause [4,12) use ;\n"
         "      SelectedName [6,11) . all\n"
         "        SelectedName [6,9) . pkg\n"
         "          SimpleName [6,7) work\n"
         "    ConfigurationItem [13,34) for all : c end for ;\n"
         "      BindingIndication [21,29) use configuration ;\n"
         "        SelectedName [25,28) . cfg\n"
         "          SimpleName [25,26) work\n",
         ""},
        {"for all : c use entity work.e; use vunit v1, v2; end for;",
         "DesignFile [0,31)\n"
         "  ConfigurationItem [0,31) for all : c end for ;\n"
         "    BindingIndication [8,16) use entity ;\n"
         "      SelectedName [12,15) . e\n"
         "        SimpleName [12,13) work\n"
         "    BindingIndication [17,26) use vunit , ;\n"
         "      SimpleName [21,22) v1\n"
         "      SimpleName [24,25) v2\n",
         ""},
        // a binding may start with its maps
        {"for u1 : comp port map (a => b); end for;",
         "DesignFile [0,25)\n"
         "  ConfigurationItem [0,25) for u1 : comp end for ;\n"
         "    BindingIndication [8,20) ;\n"
         "      PortMap [8,19) port map\n"
         "        AssociationList [12,19) ( )\n"
         "          AssociationElement [13,18) =>\n"
         "            SimpleName [13,14) a\n"
         "            SimpleName [17,18) b\n",
         ""},
        {"for u1 : comp generic map (n => 2) port map (a => open); end for;",
         "DesignFile [0,37)\n"
         "  ConfigurationItem [0,37) for u1 : comp end for ;\n"
         "    BindingIndication [8,32) ;\n"
         "      GenericMap [8,19) generic map\n"
         "        AssociationList [12,19) ( )\n"
         "          AssociationElement [13,18) =>\n"
         "            SimpleName [13,14) n\n"
         "            Literal [17,18) 2\n"
         "      PortMap [20,31) port map\n"
         "        AssociationList [24,31) ( )\n"
         "          AssociationElement [25,30) => open\n"
         "            SimpleName [25,26) a\n",
         ""},
        // a `port` that is not followed by `map` stays in the specification
        {"for a.port : c end for;",
         "DesignFile [0,14)\n"
         "  ConfigurationItem [0,14) for a . port : c end for ;\n",
         ""},
        // two items in a row
        {"for u1 : c end for; for u2 : c end for;",
         "DesignFile [0,25)\n"
         "  ConfigurationItem [0,12) for u1 : c end for ;\n"
         "  ConfigurationItem [13,25) for u2 : c end for ;\n",
         ""},
    };
    // Two choices in this table need a look at the next word. After `use`, the words `entity`,
    // `configuration`, `open` and `vunit` make a binding, and a library name makes a use clause.
    // `port` starts a binding only when `map` follows; in `a.port` it is just another word of the
    // specification.
    for (const auto& c : cases) check(c);
}

// The binding ends the specification unless `end for;` follows. Without it, as in the first case,
// both nodes end at token 19 and nothing is reported. With it, the closing tokens belong to the
// specification: in the second case the binding ends at 40, and the space, `end`, space, `for` and
// semicolon bring the outer node to 45.
TEST(ConfigGrammar, ConfigurationSpecifications) {
    // Each case names its entry, because the default would parse the same `for` as a configuration
    // item and report the absent `end for`. `all` and `others` stay plain tokens just as labels
    // do.
    const Case cases[] = {
        {"for u1 : comp use entity work.e(rtl);",
         "DesignFile [0,19)\n"
         "  ConfigurationSpec [0,19) for u1 : comp\n"
         "    BindingIndication [8,19) use entity ;\n"
         "      CallOrIndexName [12,18)\n"
         "        SelectedName [12,15) . e\n"
         "          SimpleName [12,13) work\n"
         "        AssociationList [15,18) ( )\n"
         "          AssociationElement [16,17)\n"
         "            SimpleName [16,17) rtl\n",
         "", Entry::ConfigurationSpec},
        {"for all : comp use entity work.e generic map (n => 1) port map (a => b); end for;",
         "DesignFile [0,45)\n"
         "  ConfigurationSpec [0,45) for all : comp end for ;\n"
         "    BindingIndication [8,40) use entity ;\n"
         "      SelectedName [12,15) . e\n"
         "        SimpleName [12,13) work\n"
         "      GenericMap [16,27) generic map\n"
         "        AssociationList [20,27) ( )\n"
         "          AssociationElement [21,26) =>\n"
         "            SimpleName [21,22) n\n"
         "            Literal [25,26) 1\n"
         "      PortMap [28,39) port map\n"
         "        AssociationList [32,39) ( )\n"
         "          AssociationElement [33,38) =>\n"
         "            SimpleName [33,34) a\n"
         "            SimpleName [37,38) b\n",
         "", Entry::ConfigurationSpec},
        {"for others : comp use open;",
         "DesignFile [0,12)\n"
         "  ConfigurationSpec [0,12) for others : comp\n"
         "    BindingIndication [8,12) use open ;\n",
         "", Entry::ConfigurationSpec},
    };
    for (const auto& c : cases) check(c);
}

// Each part of a binding can be absent. `use;` alone is accepted without a message, and so is a
// binding that has only a map. The maps are children of the binding, while the `use` keyword, the
// kind of entity and the semicolon are its own tokens.
TEST(ConfigGrammar, BindingIndications) {
    // In `port map (x);` the map covers tokens 0 to 6 and the binding also takes the semicolon at
    // 7, giving [0,7) inside [0,8). For `vunit`, the names become children in source order and the
    // commas between them stay with the binding.
    const Case cases[] = {
        {"use entity lib.e;",
         "DesignFile [0,8)\n"
         "  BindingIndication [0,8) use entity ;\n"
         "    SelectedName [4,7) . e\n"
         "      SimpleName [4,5) lib\n",
         "", Entry::BindingIndication},
        {"use configuration lib.cfg generic map (g => 1);",
         "DesignFile [0,20)\n"
         "  BindingIndication [0,20) use configuration ;\n"
         "    SelectedName [4,7) . cfg\n"
         "      SimpleName [4,5) lib\n"
         "    GenericMap [8,19) generic map\n"
         "      AssociationList [12,19) ( )\n"
         "        AssociationElement [13,18) =>\n"
         "          SimpleName [13,14) g\n"
         "          Literal [17,18) 1\n",
         "", Entry::BindingIndication},
        {"use vunit v1, lib.v2;",
         "DesignFile [0,11)\n"
         "  BindingIndication [0,11) use vunit , ;\n"
         "    SimpleName [4,5) v1\n"
         "    SelectedName [7,10) . v2\n"
         "      SimpleName [7,8) lib\n",
         "", Entry::BindingIndication},
        // an empty binding: `use` alone
        {"use;",
         "DesignFile [0,2)\n"
         "  BindingIndication [0,2) use ;\n",
         "", Entry::BindingIndication},
        {"port map (x);",
         "DesignFile [0,8)\n"
         "  BindingIndication [0,8) ;\n"
         "    PortMap [0,7) port map\n"
         "      AssociationList [4,7) ( )\n"
         "        AssociationElement [5,6)\n"
         "          SimpleName [5,6) x\n",
         "", Entry::BindingIndication},
    };
    for (const auto& c : cases) check(c);
}

// The guarded signals stay raw tokens of an `EntitySpecification`.
TEST(ConfigGrammar, DisconnectionSpecifications) {
    // In the first case `s1`, the comma, a space and `s2` are tokens 2 to 5, so the signal list is
    // [2,6) and leaves the space before the colon to the outer node. The type is a plain name,
    // with no `SubtypeIndication` around it. The delay is a full expression: `10 ns` is one
    // physical literal made of number, space and unit, and `d * 2` is a binary expression.
    const Case cases[] = {
        {"disconnect s1, s2 : bit after 10 ns;",
         "DesignFile [0,17)\n"
         "  DisconnectionSpec [0,17) disconnect : after ;\n"
         "    EntitySpecification [2,6) s1 , s2\n"
         "    SimpleName [9,10) bit\n"
         "    PhysicalLiteral [13,16) 10 ns\n",
         "", Entry::Disconnection},
        {"disconnect others : std_logic after 0 ns;",
         "DesignFile [0,14)\n"
         "  DisconnectionSpec [0,14) disconnect : after ;\n"
         "    EntitySpecification [2,3) others\n"
         "    SimpleName [6,7) std_logic\n"
         "    PhysicalLiteral [10,13) 0 ns\n",
         "", Entry::Disconnection},
        {"disconnect all : t after d * 2;",
         "DesignFile [0,16)\n"
         "  DisconnectionSpec [0,16) disconnect : after ;\n"
         "    EntitySpecification [2,3) all\n"
         "    SimpleName [6,7) t\n"
         "    BinaryExpr [10,15) *\n"
         "      SimpleName [10,11) d\n"
         "      Literal [14,15) 2\n",
         "", Entry::Disconnection},
    };
    for (const auto& c : cases) check(c);
}

// An element takes one of two forms. A plain mode such as `in` or `buffer` is a token of the
// element, while `view` opens a `ModeViewIndication` child. That child holds a name for a record,
// or a name in parentheses followed by `of` and a subtype for an array. The element names before
// the colon stay plain tokens. The name after `end view` may be left out, and a view without
// elements is accepted.
TEST(ConfigGrammar, ModeViews) {
    // A constrained subtype such as `rec_t(7 downto 0)` has the same form as a call or an index,
    // so its dump shows a `CallOrIndexName` with a range as its argument inside the
    // `SubtypeIndication`. Code that reads the tree has to expect that node for a constraint.
    const Case cases[] = {
        {"view master of bus_t is addr, data : out; ack : in; sub : view slave; arr : view "
         "(elem_v) of arr_t; end view master;",
         "DesignFile [0,57)\n"
         "  ModeViewDecl [0,57) view master of is end view master ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) bus_t\n"
         "    ModeViewElement [10,19) addr , data : out ;\n"
         "    ModeViewElement [20,26) ack : in ;\n"
         "    ModeViewElement [27,35) sub : ;\n"
         "      ModeViewIndication [31,34) view\n"
         "        SimpleName [33,34) slave\n"
         "    ModeViewElement [36,50) arr : ;\n"
         "      ModeViewIndication [40,49) view of\n"
         "        ParenExpr [42,45) ( )\n"
         "          SimpleName [43,44) elem_v\n"
         "        SubtypeIndication [48,49)\n"
         "          SimpleName [48,49) arr_t\n",
         "", Entry::ModeView, VhdlVersion::Vhdl2019},
        {"view v of rec_t(7 downto 0) is b : buffer; c : linkage; d : inout; end view;",
         "DesignFile [0,42)\n"
         "  ModeViewDecl [0,42) view v of is end view ;\n"
         "    SubtypeIndication [6,14)\n"
         "      CallOrIndexName [6,14)\n"
         "        SimpleName [6,7) rec_t\n"
         "        AssociationList [7,14) ( )\n"
         "          AssociationElement [8,13)\n"
         "            Range [8,13) downto\n"
         "              Literal [8,9) 7\n"
         "              Literal [12,13) 0\n"
         "    ModeViewElement [17,23) b : buffer ;\n"
         "    ModeViewElement [24,30) c : linkage ;\n"
         "    ModeViewElement [31,37) d : inout ;\n",
         "", Entry::ModeView, VhdlVersion::Vhdl2019},
        // an empty view
        {"view v of t is end view v;",
         "DesignFile [0,16)\n"
         "  ModeViewDecl [0,16) view v of is end view v ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n",
         "", Entry::ModeView, VhdlVersion::Vhdl2019},
    };
    for (const auto& c : cases) check(c);
}

// Two kinds of position appear. A missing token is reported as an empty span right after the last
// token that was read, with a hint to insert it. A token that cannot start what is needed is
// reported over its own bytes. After a missing token the parser goes on as if it had been there,
// so one omission can give several messages: "for all : c use open;" ends at byte 21 and reports
// the absent `end`, `for` and semicolon all at 21..21.
TEST(ConfigGrammar, Errors) {
    // An element that takes no token would leave the view's loop on the same spot, so an empty
    // `ModeViewElement` is followed by an `Error` node that swallows text up to a semicolon.
    // Semicolons and `end` inside parentheses do not stop it: `(a; b) : in;` is one error node,
    // [15,26). In the disconnection without a colon, the signal list runs on to the semicolon,
    // tokens 2 to 8, and the colon, type, `after` and delay are then all reported there.
    const Case cases[] = {
        {"for all : c use open;",
         "DesignFile [0,12)\n"
         "  ConfigurationItem [0,12) for all : c\n"
         "    BindingIndication [8,12) use open ;\n",
         "21..21: expected `end` to close the configuration item, found the end of the file "
         "[insert `end`]\n"
         "21..21: expected `for` after `end`, found the end of the file [insert `for`]\n"
         "21..21: expected `;` after `end for`, found the end of the file [insert `;`]"},
        {"for gen(1 end for;",
         "DesignFile [0,10)\n"
         "  ConfigurationItem [0,10) for gen end for ;\n"
         "    ParenExpr [3,5) (\n"
         "      Literal [4,5) 1\n",
         "9..9: expected `)` after the generate specification, found `end` [insert `)`]"},
        {"for u1 : c use entity work.e end for;",
         "DesignFile [0,20)\n"
         "  ConfigurationItem [0,20) for u1 : c end for ;\n"
         "    BindingIndication [8,15) use entity\n"
         "      SelectedName [12,15) . e\n"
         "        SimpleName [12,13) work\n",
         "28..28: expected `;` at the end of the binding indication, found `end` [insert `;`]"},
        {"for u1 : c end;",
         "DesignFile [0,10)\n"
         "  ConfigurationItem [0,10) for u1 : c end ;\n",
         "14..14: expected `for` after `end`, found `;` [insert `for`]"},
        // a missing component specification is reported at `use`
        {"for use entity work.e;",
         "DesignFile [0,10)\n"
         "  ConfigurationSpec [0,10) for\n"
         "    BindingIndication [2,10) use entity ;\n"
         "      SelectedName [6,9) . e\n"
         "        SimpleName [6,7) work\n",
         "4..7: expected a component specification (`label : component`) after `for` (LRM 7.3.1)",
         Entry::ConfigurationSpec},
        // without `use`, the `;` is left to the declarative part
        {"for u1 : comp;",
         "DesignFile [0,8) ;\n"
         "  ConfigurationSpec [0,7) for u1 : comp\n",
         "13..13: expected `use` in the configuration specification, found `;` [insert `use`]",
         Entry::ConfigurationSpec, VhdlVersion::Vhdl2008, 1},
        {"for u1 : comp end for;",
         "DesignFile [0,12)\n"
         "  ConfigurationSpec [0,12) for u1 : comp end for ;\n",
         "13..13: expected `use` in the configuration specification, found `end` [insert `use`]",
         Entry::ConfigurationSpec},
        {"for u1 : comp use open end for;",
         "DesignFile [0,16)\n"
         "  ConfigurationSpec [0,16) for u1 : comp end for ;\n"
         "    BindingIndication [8,11) use open\n",
         "22..22: expected `;` at the end of the binding indication, found `end` [insert `;`]",
         Entry::ConfigurationSpec},
        {"for u1 : comp use open; end for",
         "DesignFile [0,16)\n"
         "  ConfigurationSpec [0,16) for u1 : comp end for\n"
         "    BindingIndication [8,12) use open ;\n",
         "31..31: expected `;` after `end for`, found the end of the file [insert `;`]",
         Entry::ConfigurationSpec},
        {"disconnect s after 1 ns;",
         "DesignFile [0,10)\n"
         "  DisconnectionSpec [0,10) disconnect ;\n"
         "    EntitySpecification [2,9) s after 1 ns\n",
         "23..23: expected `:` after the guarded signals, found `;` [insert `:`]\n"
         "23..24: expected a name, found `;`\n"
         "23..23: expected `after` after the type mark, found `;` [insert `after`]\n"
         "23..24: expected an expression, found `;`",
         Entry::Disconnection},
        {"disconnect s : t 1 ns",
         "DesignFile [0,11)\n"
         "  DisconnectionSpec [0,11) disconnect :\n"
         "    EntitySpecification [2,3) s\n"
         "    SimpleName [6,7) t\n"
         "    PhysicalLiteral [8,11) 1 ns\n",
         "16..16: expected `after` after the type mark, found `1` [insert `after`]\n"
         "21..21: expected `;` at the end of the disconnection specification, found the end of the "
         "file [insert `;`]",
         Entry::Disconnection},
        // a missing mode is reported and the `;` still ends the element
        {"view v of t is a : ; end view;",
         "DesignFile [0,20)\n"
         "  ModeViewDecl [0,20) view v of is end view ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,15) a : ;\n",
         "19..20: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "`;`",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        {"view v of t is a : SIGNAL; end view;",
         "DesignFile [0,21)\n"
         "  ModeViewDecl [0,21) view v of is end view ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,13) a :\n"
         "    ModeViewElement [14,14)\n"
         "    Error [14,16) SIGNAL ;\n",
         "19..25: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "`signal`\n"
         "18..18: expected `;` at the end of the view element, found `SIGNAL` [insert `;`]\n"
         "19..25: expected a record element name, found `SIGNAL`\n"
         "18..18: expected `:` after the element name, found `SIGNAL` [insert `:`]\n"
         "19..25: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "`signal`\n"
         "18..18: expected `;` at the end of the view element, found `SIGNAL` [insert `;`]\n"
         "19..25: expected a view element, found `SIGNAL`",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        // the mode message lowers the token and keeps itself valid UTF-8 (0xE9 is Latin-1)
        {"view v of t is a : \\B\xE9\\; end view;",
         "DesignFile [0,21)\n"
         "  ModeViewDecl [0,21) view v of is end view ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,13) a :\n"
         "    ModeViewElement [14,16) \\B\xEF\xBF\xBD\\ ;\n",
         "19..23: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "`\\b\xEF\xBF\xBD\\`\n"
         "18..18: expected `;` at the end of the view element, found `\\B\xEF\xBF\xBD\\` [insert "
         "`;`]\n"
         "23..23: expected `:` after the element name, found `;` [insert `:`]\n"
         "23..24: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "`;`",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        {"view v of t is a in; b : out end view;",
         "DesignFile [0,25)\n"
         "  ModeViewDecl [0,25) view v of is end view ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,14) a in ;\n"
         "    ModeViewElement [15,20) b : out\n",
         "16..16: expected `:` after the element name, found `in` [insert `:`]\n"
         "28..28: expected `;` at the end of the view element, found `end` [insert `;`]",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        // a token that starts no element is skipped up to its `;`
        {"view v of t is signal x; (a; b) : in; end view;",
         "DesignFile [0,31)\n"
         "  ModeViewDecl [0,31) view v of is end view ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,10)\n"
         "    Error [10,14) signal x ;\n"
         "    ModeViewElement [15,15)\n"
         "    Error [15,26) ( a ; b ) : in ;\n",
         "15..21: expected a record element name, found `signal`\n"
         "14..14: expected `:` after the element name, found `signal` [insert `:`]\n"
         "15..21: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "`signal`\n"
         "14..14: expected `;` at the end of the view element, found `signal` [insert `;`]\n"
         "15..21: expected a view element, found `signal`\n"
         "25..26: expected a record element name, found `(`\n"
         "24..24: expected `:` after the element name, found `(` [insert `:`]\n"
         "25..26: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "`(`\n"
         "24..24: expected `;` at the end of the view element, found `(` [insert `;`]\n"
         "25..26: expected a view element, found `(`",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        // the skip stops before `end` at depth 0
        {"view v of t is a : in; 1 ( end ; ) end view;",
         "DesignFile [0,31)\n"
         "  ModeViewDecl [0,31) view v of is end view ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,16) a : in ;\n"
         "    ModeViewElement [17,17)\n"
         "    Error [17,26) 1 ( end ; )\n",
         "23..24: expected a record element name, found `1`\n"
         "22..22: expected `:` after the element name, found `1` [insert `:`]\n"
         "23..24: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "`1`\n"
         "22..22: expected `;` at the end of the view element, found `1` [insert `;`]\n"
         "23..24: expected a view element, found `1`",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        {"view v of t is a : in; end;",
         "DesignFile [0,19)\n"
         "  ModeViewDecl [0,19) view v of is end ;\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,16) a : in ;\n",
         "26..26: expected `view` after `end` to close the view, found `;` [insert `view`]",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        {"view of t a : in; end view v;",
         "DesignFile [0,19)\n"
         "  ModeViewDecl [0,19) view of end view v ;\n"
         "    SubtypeIndication [4,7)\n"
         "      SimpleName [4,5) t\n"
         "      SimpleName [6,7) a\n"
         "    ModeViewElement [8,12) : in ;\n",
         "5..7: expected a view name, found `of`\n"
         "11..11: expected `is` after the view's subtype, found `:` [insert `is`]\n"
         "12..13: expected a record element name, found `:`",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        {"view v of t is a : in;",
         "DesignFile [0,16)\n"
         "  ModeViewDecl [0,16) view v of is\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,16) a : in ;\n",
         "22..22: expected `end` to close the view, found the end of the file [insert `end`]\n"
         "22..22: expected `view` after `end` to close the view, found the end of the file [insert "
         "`view`]\n"
         "22..22: expected `;` after `end` of the view, found the end of the file [insert `;`]",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        {"view v of t is a :",
         "DesignFile [0,13)\n"
         "  ModeViewDecl [0,13) view v of is\n"
         "    SubtypeIndication [6,7)\n"
         "      SimpleName [6,7) t\n"
         "    ModeViewElement [10,13) a :\n",
         "18..18: expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found "
         "the end of the file\n"
         "18..18: expected `;` at the end of the view element, found the end of the file [insert "
         "`;`]\n"
         "18..18: expected `end` to close the view, found the end of the file [insert `end`]\n"
         "18..18: expected `view` after `end` to close the view, found the end of the file [insert "
         "`view`]\n"
         "18..18: expected `;` after `end` of the view, found the end of the file [insert `;`]",
         Entry::ModeView, VhdlVersion::Vhdl2019},
        // before VHDL-2008 `vunit` is an identifier, so `use vunit` is a use clause
        {"for all : c use vunit v1; end for;",
         "DesignFile [0,19) v1 ; end for ;\n"
         "  ConfigurationItem [0,11) for all : c\n"
         "    UseClause [8,11) use\n"
         "      SimpleName [10,11) vunit\n",
         "21..21: expected `;` at the end of the use clause, found `v1` [insert `;`]\n"
         "21..21: expected `end` to close the configuration item, found `v1` [insert `end`]\n"
         "21..21: expected `for` after `end`, found `v1` [insert `for`]\n"
         "21..21: expected `;` after `end for`, found `v1` [insert `;`]",
         Entry::ConfigurationItem, VhdlVersion::Vhdl2002, 5},
    };
    // The message lists are not sorted by position. In the `SIGNAL` case the unusable mode at
    // 19..25 comes before the missing semicolon at 18..18, because the parser looks for the mode
    // first and then places the gap behind the colon. The same token then draws a second round of
    // messages when it is tried as an element, and a last one when it is skipped. The message
    // about the mode writes it in lower case, the others as in the source.
    for (const auto& c : cases) check(c);
}

}  // namespace
}  // namespace vexa::syntax
