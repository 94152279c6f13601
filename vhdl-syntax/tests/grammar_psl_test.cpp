/*
 * Checks the PSL part of the grammar by parsing short snippets and comparing the resulting tree,
 * the syntax messages and the number of unread tokens with written-out expectations. Most tests
 * are tables of Case rows that go through check(), which opens a node, hands it to the directive
 * or the declaration entry point and compares the result. The last two tests bypass that path and
 * call a single grammar function directly, because they look at parser state or at a yes/no
 * answer. PSL mode, a flag on the parser, is the state that runs through all of this: check()
 * expects it to be off again after every row.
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

// Selects which grammar function check() calls. The snippet's first word does not choose it, so a
// row starting with `default`, `property` or `sequence` has to name Declaration itself, while
// `assert`, `cover`, `fairness` and the like run on the default.
enum class Entry : uint8_t { Directive, Declaration };

// One table row, filled by position. The first three fields are given in each row; the others have
// defaults and can only be left off from the end. A row that needs a late field must therefore
// spell out the ones before it: `assert always @ clk;` repeats the default entry, version and
// comment flag just to reach its unparsed count of 3. A new field belongs at the end with a
// default, otherwise the existing rows shift.
struct Case {
    const char* text;
    // Expected tree, one node per line, with children indented by two more spaces. The ranges are
    // half-open and count tokens, not characters, and blanks are tokens too: `assume a;` is
    // `assume`, blank, `a`, `;`, hence [0,4) with `a` at [2,3). After the range come the tokens
    // the node holds directly, without the blanks. Tokens that belong to a child show up on the
    // child's line.
    const char* dump;
    // An empty string means that the snippet must parse without a message. Several messages are
    // joined by a newline, with none after the last, and stand in the order in which they were
    // reported, which need not be the order of their positions. The positions count characters in
    // the snippet, unlike the token ranges of the dump: in `assert always a` the missing `;` is at
    // 15..15, the end of the text, while the directive covers tokens [0,5).
    const char* messages;  // syntax messages as describe() writes them
    Entry entry = Entry::Directive;
    VhdlVersion version = VhdlVersion::Vhdl2008;
    // Makes the parser read PSL that is embedded in `--` comments. It is off by default, so a row
    // whose text starts with `-- psl` has to switch it on.
    bool psl_comments = false;
    // Blanks do not count here. In `assert always @ clk;` the directive gives up before `@`, which
    // leaves `@`, `clk` and `;`, so the value is 3 although four tokens follow if the blank
    // between `@` and `clk` is included. These tokens appear in the dump on the DesignFile line,
    // outside the directive.
    size_t unparsed = 0;  // tokens left for the caller's recovery
};

// Runs one row from start to end. The row supplies the version and the comment flag for the parse,
// the callback does the grammar call, and the comparison happens after the parse has finished.
// Error rows take the same path as valid ones, so what is asserted in the callback has to hold
// after a failed parse as well.
void check(const Case& c) {
    // Adds the snippet to each failure reported until the end of this function, including those
    // raised inside the harness. Without it a failure would point to the same few lines whichever
    // row caused it.
    SCOPED_TRACE(c.text);
    auto r = parse_snippet(
        c.text,
        [&](VhdlParser& p) {
            // The node is opened before its kind is known; the grammar function that receives the
            // marker settles the kind. That is why one entry point can give PslDirective for
            // `assume a;` and PslValueSet for `fairness a;`. The node begins at the first real
            // token: with PSL in a comment it starts at token 2, behind the comment mark and the
            // blank.
            Marker m = p.start_node();
            if (c.entry == Entry::Directive) {
                grammar::parse_psl_directive(p, m);
            } else {
                grammar::parse_psl_declaration(p, m);
            }
            // Both entry points must leave PSL mode off, also when they stop early, as in `assert
            // always @ clk;`. If the flag stayed on, ordinary VHDL read afterwards would be parsed
            // with PSL rules, where for instance `&` inside braces is no concatenation.
            EXPECT_FALSE(p.psl_mode);
        },
        c.version, c.psl_comments);
    // Compares tree, messages and leftover count together, so a row with an empty message string
    // also proves that no message was produced, not merely that the tree came out right.
    testing::expect_grammar_result(r, c.dump, c.messages, c.unparsed);
}

// Binding powers of the property operators and the right sides of abort and clocking.
TEST(PslGrammar, Properties) {
    // The nesting of the dump is what shows the binding: the operator that binds tighter sits
    // deeper. In `a until b async_abort x sync_abort y` the `until` node covers [2,15) and its
    // right side [6,15) holds both aborts, so abort binds tighter than `until` and nests to the
    // left. PslParenExpr and ParenExpr differ by content: `(a -> b)` gives the first, `(a and b)`
    // the second. The `5 abort` row matters because VHDL reads a number followed by a name as a
    // physical literal, like `5 ns`, which would swallow the keyword.
    const Case cases[] = {
        // always over a parenthesised implication, with report and severity
        {"assert always (req -> next ack) report \"fail\" severity error;",
         "DesignFile [0,22)\n"
         "  PslDirective [0,22) assert report severity ;\n"
         "    PslPrefixProperty [2,13) always\n"
         "      PslParenExpr [4,13) ( )\n"
         "        PslBinaryExpr [5,12) ->\n"
         "          SimpleName [5,6) req\n"
         "          PslPrefixProperty [9,12) next\n"
         "            SimpleName [11,12) ack\n"
         "    Literal [16,17) \"fail\"\n"
         "    SimpleName [20,21) error\n",
         ""},
        // implication nests to the right
        {"assert a -> b <-> c;",
         "DesignFile [0,12)\n"
         "  PslDirective [0,12) assert ;\n"
         "    PslBinaryExpr [2,11) ->\n"
         "      SimpleName [2,3) a\n"
         "      PslBinaryExpr [6,11) <->\n"
         "        SimpleName [6,7) b\n"
         "        SimpleName [10,11) c\n",
         ""},
        // the until family nests to the left
        {"assert a until b until_ c;",
         "DesignFile [0,12)\n"
         "  PslDirective [0,12) assert ;\n"
         "    PslBinaryExpr [2,11) until_\n"
         "      PslBinaryExpr [2,7) until\n"
         "        SimpleName [2,3) a\n"
         "        SimpleName [6,7) b\n"
         "      SimpleName [10,11) c\n",
         ""},
        // suffix implication binds tighter than implication
        {"assert a |-> b -> c;",
         "DesignFile [0,12)\n"
         "  PslDirective [0,12) assert ;\n"
         "    PslBinaryExpr [2,11) ->\n"
         "      PslBinaryExpr [2,7) |->\n"
         "        SimpleName [2,3) a\n"
         "        SimpleName [6,7) b\n"
         "      SimpleName [10,11) c\n",
         ""},
        // `or` and `and` of properties, left to right
        {"assert (a -> b) or (c -> d) and (e -> f);",
         "DesignFile [0,30)\n"
         "  PslDirective [0,30) assert ;\n"
         "    PslBinaryExpr [2,29) and\n"
         "      PslBinaryExpr [2,19) or\n"
         "        PslParenExpr [2,9) ( )\n"
         "          PslBinaryExpr [3,8) ->\n"
         "            SimpleName [3,4) a\n"
         "            SimpleName [7,8) b\n"
         "        PslParenExpr [12,19) ( )\n"
         "          PslBinaryExpr [13,18) ->\n"
         "            SimpleName [13,14) c\n"
         "            SimpleName [17,18) d\n"
         "      PslParenExpr [22,29) ( )\n"
         "        PslBinaryExpr [23,28) ->\n"
         "          SimpleName [23,24) e\n"
         "          SimpleName [27,28) f\n",
         ""},
        // abort takes a Boolean on its right
        {"assert always a abort rst;",
         "DesignFile [0,10)\n"
         "  PslDirective [0,10) assert ;\n"
         "    PslPrefixProperty [2,9) always\n"
         "      PslBinaryExpr [4,9) abort\n"
         "        SimpleName [4,5) a\n"
         "        SimpleName [8,9) rst\n",
         ""},
        {"assert a until b async_abort x sync_abort y;",
         "DesignFile [0,16)\n"
         "  PslDirective [0,16) assert ;\n"
         "    PslBinaryExpr [2,15) until\n"
         "      SimpleName [2,3) a\n"
         "      PslBinaryExpr [6,15) sync_abort\n"
         "        PslBinaryExpr [6,11) async_abort\n"
         "          SimpleName [6,7) b\n"
         "          SimpleName [10,11) x\n"
         "        SimpleName [14,15) y\n",
         ""},
        // clocking takes a clock expression on its right
        {"assert (a -> b) @ rising_edge(clk);",
         "DesignFile [0,17)\n"
         "  PslDirective [0,17) assert ;\n"
         "    PslBinaryExpr [2,16) @\n"
         "      PslParenExpr [2,9) ( )\n"
         "        PslBinaryExpr [3,8) ->\n"
         "          SimpleName [3,4) a\n"
         "          SimpleName [7,8) b\n"
         "      CallOrIndexName [12,16)\n"
         "        SimpleName [12,13) rising_edge\n"
         "        AssociationList [13,16) ( )\n"
         "          AssociationElement [14,15)\n"
         "            SimpleName [14,15) clk\n",
         ""},
        // a parenthesis without a PSL operator stays a VHDL expression
        {"assert (a and b) -> c;",
         "DesignFile [0,14)\n"
         "  PslDirective [0,14) assert ;\n"
         "    PslBinaryExpr [2,13) ->\n"
         "      ParenExpr [2,9) ( )\n"
         "        BinaryExpr [3,8) and\n"
         "          SimpleName [3,4) a\n"
         "          SimpleName [7,8) b\n"
         "      SimpleName [12,13) c\n",
         ""},
        // a number before a PSL keyword is no physical literal
        {"assert always cnt /= 5 abort rst;",
         "DesignFile [0,14)\n"
         "  PslDirective [0,14) assert ;\n"
         "    PslPrefixProperty [2,13) always\n"
         "      PslBinaryExpr [4,13) abort\n"
         "        BinaryExpr [4,9) /=\n"
         "          SimpleName [4,5) cnt\n"
         "          Literal [8,9) 5\n"
         "        SimpleName [12,13) rst\n",
         ""},
        // `union` is read by the expression grammar in PSL mode
        {"assume always a union b;",
         "DesignFile [0,10)\n"
         "  PslDirective [0,10) assume ;\n"
         "    PslPrefixProperty [2,9) always\n"
         "      PslBinaryExpr [4,9) union\n"
         "        SimpleName [4,5) a\n"
         "        SimpleName [8,9) b\n",
         ""},
    };
    for (const auto& c : cases) check(c);
}

// SEREs in braces: levels, repetitions and clocked braces.
TEST(PslGrammar, Sequences) {
    // The binding order inside braces can surprise: `;` binds tighter than `&`, so `{a & b; c}` is
    // `a` combined with the sequence `b; c`, and not a sequence whose first step is `a & b`.
    // Repetitions bind tighter still: in `{a; b[*2]; c}` the repetition node [6,11) wraps `b`
    // alone. `&&` arrives as two `&` tokens, which is why the dump prints `& &` and why the
    // expression grammar must stop before the first one; `->`, `|->` and `|=>` are single tokens.
    const Case cases[] = {
        // braced sequence with a repetition, then a suffix implication
        {"assert {a; b[*2]; c} |=> d;",
         "DesignFile [0,20)\n"
         "  PslDirective [0,20) assert ;\n"
         "    PslBinaryExpr [2,19) |=>\n"
         "      PslBracedSequence [2,15) { }\n"
         "        PslBinaryExpr [3,14) ;\n"
         "          PslBinaryExpr [3,11) ;\n"
         "            SimpleName [3,4) a\n"
         "            PslRepetition [6,11) [ * ]\n"
         "              SimpleName [6,7) b\n"
         "              Literal [9,10) 2\n"
         "          SimpleName [13,14) c\n"
         "      SimpleName [18,19) d\n",
         ""},
        // SERE levels: `|` below `&&` below `within` below `;`
        {"cover {a | {b} && {c} within d ; e};",
         "DesignFile [0,27)\n"
         "  PslDirective [0,27) cover ;\n"
         "    PslBracedSequence [2,26) { }\n"
         "      PslBinaryExpr [3,25) |\n"
         "        SimpleName [3,4) a\n"
         "        PslBinaryExpr [7,25) & &\n"
         "          PslBracedSequence [7,10) { }\n"
         "            SimpleName [8,9) b\n"
         "          PslBinaryExpr [14,25) within\n"
         "            PslBracedSequence [14,17) { }\n"
         "              SimpleName [15,16) c\n"
         "            PslBinaryExpr [20,25) ;\n"
         "              SimpleName [20,21) d\n"
         "              SimpleName [24,25) e\n",
         ""},
        {"cover {{a} & {b} : c};",
         "DesignFile [0,18)\n"
         "  PslDirective [0,18) cover ;\n"
         "    PslBracedSequence [2,17) { }\n"
         "      PslBinaryExpr [3,16) &\n"
         "        PslBracedSequence [3,6) { }\n"
         "          SimpleName [4,5) a\n"
         "        PslBinaryExpr [9,16) :\n"
         "          PslBracedSequence [9,12) { }\n"
         "            SimpleName [10,11) b\n"
         "          SimpleName [15,16) c\n",
         ""},
        // `&&` between plain operands: the expression stops before it
        {"cover {a && b};",
         "DesignFile [0,11)\n"
         "  PslDirective [0,11) cover ;\n"
         "    PslBracedSequence [2,10) { }\n"
         "      PslBinaryExpr [3,9) & &\n"
         "        SimpleName [3,4) a\n"
         "        SimpleName [8,9) b\n",
         ""},
        // a lone `&` between plain operands is the sequence operator, at its SERE level
        {"cover {a & b; c};",
         "DesignFile [0,13)\n"
         "  PslDirective [0,13) cover ;\n"
         "    PslBracedSequence [2,12) { }\n"
         "      PslBinaryExpr [3,11) &\n"
         "        SimpleName [3,4) a\n"
         "        PslBinaryExpr [7,11) ;\n"
         "          SimpleName [7,8) b\n"
         "          SimpleName [10,11) c\n",
         ""},
        // inside parentheses and argument lists `&` is the concatenation again
        {"cover {(a & b) = c; f(a & b)};",
         "DesignFile [0,26)\n"
         "  PslDirective [0,26) cover ;\n"
         "    PslBracedSequence [2,25) { }\n"
         "      PslBinaryExpr [3,24) ;\n"
         "        BinaryExpr [3,14) =\n"
         "          ParenExpr [3,10) ( )\n"
         "            BinaryExpr [4,9) &\n"
         "              SimpleName [4,5) a\n"
         "              SimpleName [8,9) b\n"
         "          SimpleName [13,14) c\n"
         "        CallOrIndexName [16,24)\n"
         "          SimpleName [16,17) f\n"
         "          AssociationList [17,24) ( )\n"
         "            AssociationElement [18,23)\n"
         "              BinaryExpr [18,23) &\n"
         "                SimpleName [18,19) a\n"
         "                SimpleName [22,23) b\n",
         ""},
        // outside braces `&` keeps its VHDL meaning
        {"assert always v = a & b;",
         "DesignFile [0,14)\n"
         "  PslDirective [0,14) assert ;\n"
         "    PslPrefixProperty [2,13) always\n"
         "      BinaryExpr [4,13) =\n"
         "        SimpleName [4,5) v\n"
         "        BinaryExpr [8,13) &\n"
         "          SimpleName [8,9) a\n"
         "          SimpleName [12,13) b\n",
         ""},
        // every repetition form, with and without an operand
        {"cover {a[+]; b[->]; c[=2]; d[*1 to 3]; [*]; e[*]};",
         "DesignFile [0,44)\n"
         "  PslDirective [0,44) cover ;\n"
         "    PslBracedSequence [2,43) { }\n"
         "      PslBinaryExpr [3,42) ;\n"
         "        PslBinaryExpr [3,36) ;\n"
         "          PslBinaryExpr [3,31) ;\n"
         "            PslBinaryExpr [3,20) ;\n"
         "              PslBinaryExpr [3,13) ;\n"
         "                PslRepetition [3,7) [ + ]\n"
         "                  SimpleName [3,4) a\n"
         "                PslRepetition [9,13) [ -> ]\n"
         "                  SimpleName [9,10) b\n"
         "              PslRepetition [15,20) [ = ]\n"
         "                SimpleName [15,16) c\n"
         "                Literal [18,19) 2\n"
         "            PslRepetition [22,31) [ * ]\n"
         "              SimpleName [22,23) d\n"
         "              Range [25,30) to\n"
         "                Literal [25,26) 1\n"
         "                Literal [29,30) 3\n"
         "          PslRepetition [33,36) [ * ]\n"
         "        PslRepetition [38,42) [ * ]\n"
         "          SimpleName [38,39) e\n",
         ""},
        // repetitions stack
        {"cover {a[*2][->1]};",
         "DesignFile [0,14)\n"
         "  PslDirective [0,14) cover ;\n"
         "    PslBracedSequence [2,13) { }\n"
         "      PslRepetition [3,12) [ -> ]\n"
         "        PslRepetition [3,8) [ * ]\n"
         "          SimpleName [3,4) a\n"
         "          Literal [6,7) 2\n"
         "        Literal [10,11) 1\n",
         ""},
        // a repetition without an operand as a property
        {"cover [*3];",
         "DesignFile [0,7)\n"
         "  PslDirective [0,7) cover ;\n"
         "    PslRepetition [2,6) [ * ]\n"
         "      Literal [4,5) 3\n",
         ""},
        // a clocked braced sequence inside braces
        {"cover {{a; b}@rising_edge(clk) : c};",
         "DesignFile [0,20)\n"
         "  PslDirective [0,20) cover ;\n"
         "    PslBracedSequence [2,19) { }\n"
         "      PslBinaryExpr [3,18) :\n"
         "        PslBinaryExpr [3,14) @\n"
         "          PslBracedSequence [3,9) { }\n"
         "            PslBinaryExpr [4,8) ;\n"
         "              SimpleName [4,5) a\n"
         "              SimpleName [7,8) b\n"
         "          CallOrIndexName [10,14)\n"
         "            SimpleName [10,11) rising_edge\n"
         "            AssociationList [11,14) ( )\n"
         "              AssociationElement [12,13)\n"
         "                SimpleName [12,13) clk\n"
         "        SimpleName [17,18) c\n",
         ""},
        // a braced sequence followed by a property operator
        {"assert {a} |-> (b until c);",
         "DesignFile [0,16)\n"
         "  PslDirective [0,16) assert ;\n"
         "    PslBinaryExpr [2,15) |->\n"
         "      PslBracedSequence [2,5) { }\n"
         "        SimpleName [3,4) a\n"
         "      PslParenExpr [8,15) ( )\n"
         "        PslBinaryExpr [9,14) until\n"
         "          SimpleName [9,10) b\n"
         "          SimpleName [13,14) c\n",
         ""},
    };
    for (const auto& c : cases) check(c);
}

// Prefix operators with their operand minimum, strong marks, counts, events and forall.
TEST(PslGrammar, PrefixOperators) {
    // An operator's own parts are printed on its line, while expressions become children. In
    // `next_event_a!(clk)[2] a` the mark and the parentheses belong to the prefix node, `clk` is
    // its first child, the count gets a PslCountRange node and the operand comes last. The
    // parameter of `forall` is a raw token, not a SimpleName. The first two rows fix where `next`
    // stops: `until` ends its operand, so it becomes the outer node [2,9), whereas `and` is still
    // part of the operand, [4,9).
    const Case cases[] = {
        // `next` takes its operand with minimum 5
        {"assert next a until b;",
         "DesignFile [0,10)\n"
         "  PslDirective [0,10) assert ;\n"
         "    PslBinaryExpr [2,9) until\n"
         "      PslPrefixProperty [2,5) next\n"
         "        SimpleName [4,5) a\n"
         "      SimpleName [8,9) b\n",
         ""},
        {"assert next a and b;",
         "DesignFile [0,10)\n"
         "  PslDirective [0,10) assert ;\n"
         "    PslPrefixProperty [2,9) next\n"
         "      BinaryExpr [4,9) and\n"
         "        SimpleName [4,5) a\n"
         "        SimpleName [8,9) b\n",
         ""},
        // `always` and `never` take everything that follows
        {"assert never a -> b;",
         "DesignFile [0,10)\n"
         "  PslDirective [0,10) assert ;\n"
         "    PslPrefixProperty [2,9) never\n"
         "      PslBinaryExpr [4,9) ->\n"
         "        SimpleName [4,5) a\n"
         "        SimpleName [8,9) b\n",
         ""},
        // strong marks stay in their nodes
        {"assert eventually! {a; b}!;",
         "DesignFile [0,13)\n"
         "  PslDirective [0,13) assert ;\n"
         "    PslPrefixProperty [2,12) eventually !\n"
         "      PslBracedSequence [5,12) { } !\n"
         "        PslBinaryExpr [6,10) ;\n"
         "          SimpleName [6,7) a\n"
         "          SimpleName [9,10) b\n",
         ""},
        {"assert a until!_ b before! c;",
         "DesignFile [0,14)\n"
         "  PslDirective [0,14) assert ;\n"
         "    PslBinaryExpr [2,13) before !\n"
         "      PslBinaryExpr [2,8) until !_\n"
         "        SimpleName [2,3) a\n"
         "        SimpleName [7,8) b\n"
         "      SimpleName [12,13) c\n",
         ""},
        // counts and events
        {"assert next_e[1 to 3] (a);",
         "DesignFile [0,15)\n"
         "  PslDirective [0,15) assert ;\n"
         "    PslPrefixProperty [2,14) next_e\n"
         "      PslCountRange [3,10) [ ]\n"
         "        Range [4,9) to\n"
         "          Literal [4,5) 1\n"
         "          Literal [8,9) 3\n"
         "      ParenExpr [11,14) ( )\n"
         "        SimpleName [12,13) a\n",
         ""},
        {"assert next_event_a!(clk)[2] a;",
         "DesignFile [0,13)\n"
         "  PslDirective [0,13) assert ;\n"
         "    PslPrefixProperty [2,12) next_event_a ! ( )\n"
         "      SimpleName [5,6) clk\n"
         "      PslCountRange [7,10) [ ]\n"
         "        Literal [8,9) 2\n"
         "      SimpleName [11,12) a\n",
         ""},
        {"assert next_a![2] next_event(e) b;",
         "DesignFile [0,15)\n"
         "  PslDirective [0,15) assert ;\n"
         "    PslPrefixProperty [2,14) next_a !\n"
         "      PslCountRange [4,7) [ ]\n"
         "        Literal [5,6) 2\n"
         "      PslPrefixProperty [8,14) next_event ( )\n"
         "        SimpleName [10,11) e\n"
         "        SimpleName [13,14) b\n",
         ""},
        // forall over a range, a value set and a type
        {"assert forall i in {0 to 3} : a(i);",
         "DesignFile [0,23)\n"
         "  PslDirective [0,23) assert ;\n"
         "    PslPrefixProperty [2,22) forall i in :\n"
         "      PslValueSet [8,15) { }\n"
         "        Range [9,14) to\n"
         "          Literal [9,10) 0\n"
         "          Literal [13,14) 3\n"
         "      CallOrIndexName [18,22)\n"
         "        SimpleName [18,19) a\n"
         "        AssociationList [19,22) ( )\n"
         "          AssociationElement [20,21)\n"
         "            SimpleName [20,21) i\n",
         ""},
        {"assert forall i in {1, 2, 5} : a(i);",
         "DesignFile [0,25)\n"
         "  PslDirective [0,25) assert ;\n"
         "    PslPrefixProperty [2,24) forall i in :\n"
         "      PslValueSet [8,17) { , , }\n"
         "        Literal [9,10) 1\n"
         "        Literal [12,13) 2\n"
         "        Literal [15,16) 5\n"
         "      CallOrIndexName [20,24)\n"
         "        SimpleName [20,21) a\n"
         "        AssociationList [21,24) ( )\n"
         "          AssociationElement [22,23)\n"
         "            SimpleName [22,23) i\n",
         ""},
        {"assert forall i(0 to 1) in boolean : always a(i);",
         "DesignFile [0,26)\n"
         "  PslDirective [0,26) assert ;\n"
         "    PslPrefixProperty [2,25) forall i ( ) in :\n"
         "      Range [6,11) to\n"
         "        Literal [6,7) 0\n"
         "        Literal [10,11) 1\n"
         "      SimpleName [15,16) boolean\n"
         "      PslPrefixProperty [19,25) always\n"
         "        CallOrIndexName [21,25)\n"
         "          SimpleName [21,22) a\n"
         "          AssociationList [22,25) ( )\n"
         "            AssociationElement [23,24)\n"
         "              SimpleName [23,24) i\n",
         ""},
    };
    for (const auto& c : cases) check(c);
}

// Covers the outer shape of the statements: which keywords open them, what may follow the property
// and which node kind results. The properties themselves are kept small here, since their inner
// structure is tested in the tables above.
TEST(PslGrammar, DirectivesAndDeclarations) {
    // Rows for the default clock, properties and sequences end with Entry::Declaration. The
    // parameter list of `p` holds an inner pair of parentheses and a `sequence` keyword: the `)`
    // at token 14 closes only `s(x)`, the one at token 15 ends the list, and `is` follows at 17. A
    // reader that stopped at the first `)` would break this row. `strong fairness` takes two
    // Booleans with a comma between them, plain `fairness` takes one.
    const Case cases[] = {
        {"assume a;",
         "DesignFile [0,4)\n"
         "  PslDirective [0,4) assume ;\n"
         "    SimpleName [2,3) a\n",
         ""},
        {"restrict {a; b};",
         "DesignFile [0,9)\n"
         "  PslDirective [0,9) restrict ;\n"
         "    PslBracedSequence [2,8) { }\n"
         "      PslBinaryExpr [3,7) ;\n"
         "        SimpleName [3,4) a\n"
         "        SimpleName [6,7) b\n",
         ""},
        {"cover {a} report \"seen\";",
         "DesignFile [0,10)\n"
         "  PslDirective [0,10) cover report ;\n"
         "    PslBracedSequence [2,5) { }\n"
         "      SimpleName [3,4) a\n"
         "    Literal [8,9) \"seen\"\n",
         ""},
        // fairness directives get the value-set kind
        {"fairness a;",
         "DesignFile [0,4)\n"
         "  PslValueSet [0,4) fairness ;\n"
         "    SimpleName [2,3) a\n",
         ""},
        {"strong fairness a, b;",
         "DesignFile [0,9)\n"
         "  PslValueSet [0,9) strong fairness , ;\n"
         "    SimpleName [4,5) a\n"
         "    SimpleName [7,8) b\n",
         ""},
        {"default clock is rising_edge(clk);",
         "DesignFile [0,11)\n"
         "  PslDefaultClock [0,11) default clock is ;\n"
         "    CallOrIndexName [6,10)\n"
         "      SimpleName [6,7) rising_edge\n"
         "      AssociationList [7,10) ( )\n"
         "        AssociationElement [8,9)\n"
         "          SimpleName [8,9) clk\n",
         "", Entry::Declaration},
        // formal parameters stay raw tokens
        {"property p(boolean a; sequence s(x)) is always a -> s;",
         "DesignFile [0,27)\n"
         "  PslDecl [0,27) property p ( boolean a ; sequence s ( x ) ) is ;\n"
         "    PslPrefixProperty [19,26) always\n"
         "      PslBinaryExpr [21,26) ->\n"
         "        SimpleName [21,22) a\n"
         "        SimpleName [25,26) s\n",
         "", Entry::Declaration},
        {"sequence s is {a; b};",
         "DesignFile [0,13)\n"
         "  PslDecl [0,13) sequence s is ;\n"
         "    PslBracedSequence [6,12) { }\n"
         "      PslBinaryExpr [7,11) ;\n"
         "        SimpleName [7,8) a\n"
         "        SimpleName [10,11) b\n",
         "", Entry::Declaration},
    };
    for (const auto& c : cases) check(c);
}

// Before VHDL-2008 the PSL words are identifiers; they are read by their lowered text.
TEST(PslGrammar, PslWordsAreIdentifiersBeforeVhdl2008) {
    // Each row names its version, as the default is VHDL-2008. The trees have the same shape as
    // for keywords: `STRONG Fairness a, b;` gives the ranges [0,9), [4,5) and [7,8), just like the
    // lower-case row in the table above. Only the comparison ignores case; the dump keeps the
    // spelling of the source, so these rows also catch a parser that stores the lowered text.
    const Case cases[] = {
        {"cover {a; b};",
         "DesignFile [0,9)\n"
         "  PslDirective [0,9) cover ;\n"
         "    PslBracedSequence [2,8) { }\n"
         "      PslBinaryExpr [3,7) ;\n"
         "        SimpleName [3,4) a\n"
         "        SimpleName [6,7) b\n",
         "", Entry::Directive, VhdlVersion::Vhdl2002},
        {"STRONG Fairness a, b;",
         "DesignFile [0,9)\n"
         "  PslValueSet [0,9) STRONG Fairness , ;\n"
         "    SimpleName [4,5) a\n"
         "    SimpleName [7,8) b\n",
         "", Entry::Directive, VhdlVersion::Vhdl2002},
        {"Restrict a;",
         "DesignFile [0,4)\n"
         "  PslDirective [0,4) Restrict ;\n"
         "    SimpleName [2,3) a\n",
         "", Entry::Directive, VhdlVersion::Vhdl2002},
        {"Default Clock is clk;",
         "DesignFile [0,8)\n"
         "  PslDefaultClock [0,8) Default Clock is ;\n"
         "    SimpleName [6,7) clk\n",
         "", Entry::Declaration, VhdlVersion::Vhdl2002},
        {"property p is always a;",
         "DesignFile [0,10)\n"
         "  PslDecl [0,10) property p is ;\n"
         "    PslPrefixProperty [6,9) always\n"
         "      SimpleName [8,9) a\n",
         "", Entry::Declaration, VhdlVersion::Vhdl1993},
        {"assert always a -> next b;",
         "DesignFile [0,12)\n"
         "  PslDirective [0,12) assert ;\n"
         "    PslPrefixProperty [2,11) always\n"
         "      PslBinaryExpr [4,11) ->\n"
         "        SimpleName [4,5) a\n"
         "        PslPrefixProperty [8,11) next\n"
         "          SimpleName [10,11) b\n",
         "", Entry::Directive, VhdlVersion::Vhdl1993},
    };
    for (const auto& c : cases) check(c);
}

// Both rows set the last flag they need, which means naming the entry and the version as well. The
// tokens inside the comment go through the same two entry points as PSL written outside comments.
TEST(PslGrammar, PslInComments) {
    // In the first row `always` is token 4 and `a` is token 8; the three tokens between them come
    // from the line change and the second `--`, and the property reads straight across them. The
    // directive ends with its `;` at token 13. What follows, including `-- not psl`, lies outside
    // the range [2,14) and is not counted as unparsed, because an ordinary comment is skipped like
    // a blank. The second row shows that the mark may be upper case, may touch the dashes and
    // works before VHDL-2008.
    const Case cases[] = {
        // continued over several `--` lines
        {"-- psl assert always\n--   a -> b;\n-- not psl",
         "DesignFile [0,16)\n"
         "  PslDirective [2,14) assert ;\n"
         "    PslPrefixProperty [4,13) always\n"
         "      PslBinaryExpr [8,13) ->\n"
         "        SimpleName [8,9) a\n"
         "        SimpleName [12,13) b\n",
         "", Entry::Directive, VhdlVersion::Vhdl2008, true},
        {"--PSL default clock is clk;",
         "DesignFile [0,10)\n"
         "  PslDefaultClock [2,10) default clock is ;\n"
         "    SimpleName [8,9) clk\n",
         "", Entry::Declaration, VhdlVersion::Vhdl1993, true},
    };
    for (const auto& c : cases) check(c);
}

// Fixes how the grammar recovers. A missing token is reported and parsing goes on as if it had
// been there, so one snippet can give several messages and still a useful tree. In the `forall`
// row without name, `in` and `:` three messages appear, yet the range, the value set and the
// operand are all in place.
TEST(PslGrammar, Errors) {
    // A missing token gives an empty range at the end of the token before it, plus an insert hint:
    // in `strong fairness a b;` that is 17..17, right behind `a`, not 18 where `b` starts. A wrong
    // token is reported with its own range and no hint, such as 8..10 for `is`. Compare the two
    // unclosed braces: in `{a, b;` the `;` cannot continue a value set, so it still ends the
    // directive, but in `{a; b;` it is taken as the sequence operator, and operand, brace and
    // final `;` are all reported missing.
    const Case cases[] = {
        {"assert always a",
         "DesignFile [0,5)\n"
         "  PslDirective [0,5) assert\n"
         "    PslPrefixProperty [2,5) always\n"
         "      SimpleName [4,5) a\n",
         "15..15: expected `;` at the end of the PSL directive, found the end of the file [insert "
         "`;`]"},
        // the direct errors consume nothing
        {"default is clk;",
         "DesignFile [0,6)\n"
         "  PslDefaultClock [0,6) default is ;\n"
         "    SimpleName [4,5) clk\n",
         "8..10: expected `clock` after `default`", Entry::Declaration},
        {"strong a, b;",
         "DesignFile [0,7)\n"
         "  PslValueSet [0,7) strong , ;\n"
         "    SimpleName [2,3) a\n"
         "    SimpleName [5,6) b\n",
         "7..8: expected `fairness` after `strong`"},
        {"strong fairness a b;",
         "DesignFile [0,8)\n"
         "  PslValueSet [0,8) strong fairness ;\n"
         "    SimpleName [4,5) a\n"
         "    SimpleName [6,7) b\n",
         "17..17: expected `,` the first Boolean of `strong fairness`, found `b` [insert `,`]"},
        {"fairness a",
         "DesignFile [0,3)\n"
         "  PslValueSet [0,3) fairness\n"
         "    SimpleName [2,3) a\n",
         "10..10: expected `;` at the end of the fairness directive, found the end of the file "
         "[insert `;`]"},
        {"default clock clk",
         "DesignFile [0,5)\n"
         "  PslDefaultClock [0,5) default clock\n"
         "    SimpleName [4,5) clk\n",
         "13..13: expected `is` after `default clock`, found `clk` [insert `is`]\n"
         "17..17: expected `;` at the end of the default clock declaration, found the end of the "
         "file [insert `;`]",
         Entry::Declaration},
        {"property is a",
         "DesignFile [0,5)\n"
         "  PslDecl [0,5) property is\n"
         "    SimpleName [4,5) a\n",
         "9..11: expected a name, found `is`\n"
         "13..13: expected `;` at the end of the declaration, found the end of the file [insert "
         "`;`]",
         Entry::Declaration},
        {"sequence s {a};",
         "DesignFile [0,8)\n"
         "  PslDecl [0,8) sequence s ;\n"
         "    PslBracedSequence [4,7) { }\n"
         "      SimpleName [5,6) a\n",
         "10..10: expected `is` after the name, found `{` [insert `is`]", Entry::Declaration},
        {"cover {a, b;",
         "DesignFile [0,8)\n"
         "  PslDirective [0,8) cover ;\n"
         "    PslValueSet [2,7) { ,\n"
         "      SimpleName [3,4) a\n"
         "      SimpleName [6,7) b\n",
         "11..11: expected `}` to close the value set, found `;` [insert `}`]"},
        {"cover {a; b;",
         "DesignFile [0,8)\n"
         "  PslDirective [0,8) cover\n"
         "    PslBracedSequence [2,8) {\n"
         "      PslBinaryExpr [3,8) ;\n"
         "        PslBinaryExpr [3,7) ;\n"
         "          SimpleName [3,4) a\n"
         "          SimpleName [6,7) b\n",
         "12..12: expected an expression, found the end of the file\n"
         "12..12: expected `}` to close the sequence, found the end of the file [insert `}`]\n"
         "12..12: expected `;` at the end of the PSL directive, found the end of the file [insert "
         "`;`]"},
        {"assert a[*2;",
         "DesignFile [0,7)\n"
         "  PslDirective [0,7) assert ;\n"
         "    PslRepetition [2,6) [ *\n"
         "      SimpleName [2,3) a\n"
         "      Literal [5,6) 2\n",
         "11..11: expected `]` to close the repetition, found `;` [insert `]`]"},
        {"assert next_e[1 to 3 (a);",
         "DesignFile [0,14)\n"
         "  PslDirective [0,14) assert ;\n"
         "    PslPrefixProperty [2,13) next_e\n"
         "      PslCountRange [3,9) [\n"
         "        Range [4,9) to\n"
         "          Literal [4,5) 1\n"
         "          Literal [8,9) 3\n"
         "      ParenExpr [10,13) ( )\n"
         "        SimpleName [11,12) a\n",
         "20..20: expected `]` after the count, found `(` [insert `]`]"},
        {"assert next_event(clk b;",
         "DesignFile [0,8)\n"
         "  PslDirective [0,8) assert ;\n"
         "    PslPrefixProperty [2,7) next_event (\n"
         "      SimpleName [4,5) clk\n"
         "      SimpleName [6,7) b\n",
         "21..21: expected `)` after the event, found `b` [insert `)`]"},
        {"assert forall (0 to 1) {0, 1} a;",
         "DesignFile [0,21)\n"
         "  PslDirective [0,21) assert ;\n"
         "    PslPrefixProperty [2,20) forall ( )\n"
         "      Range [5,10) to\n"
         "        Literal [5,6) 0\n"
         "        Literal [9,10) 1\n"
         "      PslValueSet [12,18) { , }\n"
         "        Literal [13,14) 0\n"
         "        Literal [16,17) 1\n"
         "      SimpleName [19,20) a\n",
         "14..15: expected the name of the parameter, found `(`\n"
         "22..22: expected `in` after the parameter, found `{` [insert `in`]\n"
         "29..29: expected `:` after the value set, found `a` [insert `:`]"},
        {"assert forall i(0 to 1 in {0} : a;",
         "DesignFile [0,22)\n"
         "  PslDirective [0,22) assert ;\n"
         "    PslPrefixProperty [2,21) forall i ( in :\n"
         "      Range [6,11) to\n"
         "        Literal [6,7) 0\n"
         "        Literal [10,11) 1\n"
         "      PslBracedSequence [14,17) { }\n"
         "        Literal [15,16) 0\n"
         "      SimpleName [20,21) a\n",
         "22..22: expected `)` after the index range, found `in` [insert `)`]"},
        {"assert (a -> b;",
         "DesignFile [0,9)\n"
         "  PslDirective [0,9) assert ;\n"
         "    PslParenExpr [2,8) (\n"
         "      PslBinaryExpr [3,8) ->\n"
         "        SimpleName [3,4) a\n"
         "        SimpleName [7,8) b\n",
         "14..14: expected `)` to close the parenthesis, found `;` [insert `)`]"},
        // a failed operand ends the property; the nodes already open are completed
        {"assert a -> ;",
         "DesignFile [0,7)\n"
         "  PslDirective [0,7) assert ;\n"
         "    PslBinaryExpr [2,5) ->\n"
         "      SimpleName [2,3) a\n",
         "12..13: expected an expression, found `;`"},
        {"assert always @ clk;",
         "DesignFile [0,8) @ clk ;\n"
         "  PslDirective [0,3) assert\n"
         "    PslPrefixProperty [2,3) always\n",
         "14..15: expected an expression, found `@`\n"
         "13..13: expected `;` at the end of the PSL directive, found `@` [insert `;`]",
         Entry::Directive, VhdlVersion::Vhdl2008, false, 3},
        {"cover {a; b}@;",
         "DesignFile [0,10)\n"
         "  PslDirective [0,10) cover ;\n"
         "    PslBinaryExpr [2,9) @\n"
         "      PslBracedSequence [2,8) { }\n"
         "        PslBinaryExpr [3,7) ;\n"
         "          SimpleName [3,4) a\n"
         "          SimpleName [6,7) b\n",
         "13..14: expected an expression, found `;`"},
    };
    for (const auto& c : cases) check(c);
}

TEST(PslGrammar, PslModeIsRestored) {
    // A parenthesised property switches PSL mode on for its content and gives back the caller's
    // mode.
    auto r = parse_snippet("(a -> b)", [](VhdlParser& p) {
        // Starting from true gives the test its force. A parser that simply cleared the flag when
        // leaving the parenthesis would look right if the flag had been off before, but would fail
        // here.
        p.psl_mode = true;
        // Called without a marker, unlike the two entry points in check(), since this function
        // opens its own node. The snippet is only the parenthesis, so the node covers all seven
        // tokens and sits directly below DesignFile.
        grammar::parse_psl_parenthesized(p);
        EXPECT_TRUE(p.psl_mode);
    });
    // The tree is compared as well, so the mode check cannot pass on a call that read nothing. The
    // `->` inside is what makes the node a PslParenExpr.
    EXPECT_EQ(r.dump,
              "DesignFile [0,7)\n"
              "  PslParenExpr [0,7) ( )\n"
              "    PslBinaryExpr [1,6) ->\n"
              "      SimpleName [1,2) a\n"
              "      SimpleName [5,6) b\n");
}

// Tests the lookahead that tells a repetition from another use of `[`. The answer depends on the
// token after the bracket, and asking must not consume anything, because the caller still has to
// parse the bracket afterwards.
TEST(PslGrammar, RepetitionStart) {
    // Hides the Case of the surrounding namespace within this test. There is no tree or message to
    // compare here, so the rows need just the text and the expected answer.
    struct Case {
        const char* text;
        bool start;
    };
    // The positive rows cover the four openings `[*`, `[+`, `[=` and `[->`. The negative ones each
    // remove one condition: `[1]` and `[integer]` have the bracket but no repetition operator
    // behind it, `(*)` has the operator behind the wrong bracket, and the empty text checks that
    // looking ahead at the end of the input simply answers false.
    const Case cases[] = {
        {"[*]", true},  {"[+]", true},        {"[=1]", true}, {"[->]", true},
        {"[1]", false}, {"[integer]", false}, {"(*)", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The result of the parse is dropped, as the assertions are made inside the callback. The
        // loop at its end then consumes the rest of the snippet, so that no token is left over
        // when the callback returns; for the empty text it does not run at all.
        parse_snippet(c.text, [&](VhdlParser& p) {
            EXPECT_EQ(grammar::is_psl_repetition_start(p), c.start);
            // The cursor must still be at the first token, also when the answer was true. This has
            // to be checked before the loop below moves it.
            EXPECT_EQ(p.cursor, 0u);
            while (!p.at_end()) p.bump();
        });
    }
}

}  // namespace
}  // namespace vexa::syntax
