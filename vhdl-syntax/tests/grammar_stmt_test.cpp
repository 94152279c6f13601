/*
 * Checks how VHDL sequential and concurrent statements become a syntax tree and messages, by
 * parsing short texts and comparing both results with exact expected text. The inputs with
 * expected trees sit in tables; a test walks its table, hands each row's text and language version
 * to one of two driver functions, and passes the result to a shared comparison. The drivers call
 * the grammar repeatedly until the input ends or a call leaves the cursor where it was. Other
 * tests use the drivers directly to look at leftover tokens, or call the PSL lookahead from a
 * callback of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vhdl-syntax/grammar.h"
#include "vhdl-syntax/tests/parse_harness.h"

namespace vexa::syntax {
namespace {

using testing::describe;
using testing::parse_snippet;
using testing::SnippetResult;

// The version can decide whether a text is accepted: `s <= a when c else b;` is silent under this
// one as a concurrent statement, but in a process it gets the message that VHDL-2008 or later is
// needed. The expected tree is the same in both tables.
constexpr auto k93 = VhdlVersion::Vhdl1993;
// Under this version words such as `cover` are not yet reserved, and the concurrent rows hold both
// readings of it: `cover <= '1';` assigns to a signal of that name, `cover {a; b};` is a PSL
// directive. Both rows also expect the message that the word is reserved from VHDL-2008 on.
constexpr auto k02 = VhdlVersion::Vhdl2002;
// Allows conditional and selected assignments in a process, but not yet a sequential block
// statement. It therefore sits between two version checks, and moving a row from here to k02 or
// k19 can add or remove a message although the text stays the same.
constexpr auto k08 = VhdlVersion::Vhdl2008;
// Needed for block statements among sequential statements. `block begin end;` is silent here,
// while `block begin end block;` under k08 keeps its BlockStmt node and gains a message that
// VHDL-2019 is needed.
constexpr auto k19 = VhdlVersion::Vhdl2019;

// One table row, filled by position, so the field order is fixed by the rows. It points at string
// literals, which live as long as the program, and owns nothing. Both expected texts are complete:
// a row passes only if the tree and the messages match to the last character.
struct Case {
    const char* input;
    VhdlVersion version;
    // A line stands for one node, indented by depth, with a half-open range of token indices and
    // then the tokens the node holds itself rather than through a child. Whitespace counts as a
    // token: `l1 : null;` is `l1`, space, `:`, space, `null`, `;`, six tokens, so the statement is
    // [0,6) and its Label, which stops after the colon, is [0,3). A node's own tokens are printed
    // on its line even when a child lies between them in the source.
    const char* dump;
    // The leading numbers are character offsets into the input, not token indices as in the dump:
    // in `s <= a when c else b;` the word `when` is at 7..11 but is token 6. A range of zero width
    // such as 6..6 marks a spot where something is missing, and the square brackets hold the
    // suggested remedy. Several messages are separated by a newline, and their order counts.
    const char* diagnostics;  // describe() of every message, "" for none
};

// Drives the statement-list rule over a bare text. That rule may return before the input ends,
// since it gives up without a message at words such as `end` or `else` that belong to an enclosing
// statement. Tokens can thus be left over, and a test that cares about them reads `unparsed` from
// the result.
SnippetResult parse_sequential(std::string_view text, VhdlVersion version) {
    return parse_snippet(
        text,
        [](VhdlParser& p) {
            while (!p.at_end()) {
                // Saved before the call because a moved cursor is the only sign of progress the
                // loop looks at.
                size_t before = p.cursor;
                grammar::parse_sequential_statements(p);
                // Without this break an input like `null; end` would loop for ever: the parser is
                // not at the end, yet each further call stops in front of `end` again. Unlike in
                // the concurrent driver, this is a normal outcome and records no failure.
                if (p.cursor == before) break;  // stopped at a statement-list end word
            }
        },
        version);
}

// Drives the rule for a single concurrent statement until the input is used up. The contract is
// stricter than for sequential lists: the rule may not return without taking at least one token,
// even at a stray `end`, which has to go into an Error node. That is what lets a plain loop like
// this one work without any recovery of its own.
SnippetResult parse_concurrent(std::string_view text, VhdlVersion version) {
    return parse_snippet(
        text,
        [](VhdlParser& p) {
            while (!p.at_end()) {
                size_t before = p.cursor;
                grammar::parse_concurrent_statement(p);
                if (p.cursor == before) {
                    // ADD_FAILURE marks the running test as failed but does not leave the
                    // function, so the code after it still runs.
                    ADD_FAILURE() << "a concurrent statement consumed nothing";
                    // Still needed once the failure is recorded: the next pass would start from
                    // the same cursor, and the test would hang instead of failing.
                    break;
                }
            }
        },
        version);
}

// Compares the tree and the messages of one parse with a row. It does not look at `unparsed`; the
// tests that need that count read it themselves. Both comparisons are non-fatal, so a wrong tree
// does not hide a wrong message, and the calling loop goes on to the next row.
void check(const Case& c, const SnippetResult& r) {
    // Indentation, node names and token ranges all count. A space put where there was none shifts
    // the later indices: `null;` is [0,2), while `null ;` has three tokens and would be [0,3).
    // After such an edit the expected dump has to be worked out again. The input is printed
    // because a row has no other name.
    EXPECT_EQ(r.dump, c.dump) << "input: " << c.input;
    // Wording, offsets, order and bracketed hints all count, so rewording a message in the grammar
    // means changing the rows that quote it. A parse without messages must give the empty string,
    // which makes a row with "" a real check against false alarms.
    EXPECT_EQ(describe(r.diagnostics), c.diagnostics) << "input: " << c.input;
}

// ---------------------------------------------------------------------------------------------
// Sequential statements.

const Case kSequential[] = {
    {"null;", k08,
     "DesignFile [0,2)\n"
     "  NullStmt [0,2) null ;\n",
     ""},
    {"l1 : null;", k08,
     "DesignFile [0,6)\n"
     "  NullStmt [0,6) null ;\n"
     "    Label [0,3) l1 :\n",
     ""},
    {"x := a + 1;", k08,
     "DesignFile [0,10)\n"
     "  VariableAssignmentStmt [0,10) := ;\n"
     "    SimpleName [0,1) x\n"
     "    BinaryExpr [4,9) +\n"
     "      SimpleName [4,5) a\n"
     "      Literal [8,9) 1\n",
     ""},
    {"x := unaffected;", k08,
     "DesignFile [0,6)\n"
     "  VariableAssignmentStmt [0,6) := ;\n"
     "    SimpleName [0,1) x\n"
     "    Literal [4,5) unaffected\n",
     ""},
    {"x := a when c else unaffected;", k08,
     "DesignFile [0,14)\n"
     "  VariableAssignmentStmt [0,14) := ;\n"
     "    SimpleName [0,1) x\n"
     "    ConditionalExpr [4,13) when else\n"
     "      SimpleName [4,5) a\n"
     "      SimpleName [8,9) c\n"
     "      Literal [12,13) unaffected\n",
     ""},
    {"(a, b) := f(x);", k08,
     "DesignFile [0,14)\n"
     "  VariableAssignmentStmt [0,14) := ;\n"
     "    Aggregate [0,6) ( , )\n"
     "      SimpleName [1,2) a\n"
     "      SimpleName [4,5) b\n"
     "    CallOrIndexName [9,13)\n"
     "      SimpleName [9,10) f\n"
     "      AssociationList [10,13) ( )\n"
     "        AssociationElement [11,12)\n"
     "          SimpleName [11,12) x\n",
     ""},
    {"s <= a after 1 ns, b after 2 ns;", k08,
     "DesignFile [0,21)\n"
     "  SignalAssignmentStmt [0,21) <= ;\n"
     "    SimpleName [0,1) s\n"
     "    Waveform [4,20) ,\n"
     "      WaveformElement [4,11) after\n"
     "        SimpleName [4,5) a\n"
     "        PhysicalLiteral [8,11) 1 ns\n"
     "      WaveformElement [13,20) after\n"
     "        SimpleName [13,14) b\n"
     "        PhysicalLiteral [17,20) 2 ns\n",
     ""},
    {"s <= transport a;", k08,
     "DesignFile [0,8)\n"
     "  SignalAssignmentStmt [0,8) <= ;\n"
     "    SimpleName [0,1) s\n"
     "    DelayMechanism [4,5) transport\n"
     "    Waveform [6,7)\n"
     "      WaveformElement [6,7)\n"
     "        SimpleName [6,7) a\n",
     ""},
    {"s <= reject 1 ns inertial a;", k08,
     "DesignFile [0,14)\n"
     "  SignalAssignmentStmt [0,14) <= ;\n"
     "    SimpleName [0,1) s\n"
     "    DelayMechanism [4,11) reject inertial\n"
     "      PhysicalLiteral [6,9) 1 ns\n"
     "    Waveform [12,13)\n"
     "      WaveformElement [12,13)\n"
     "        SimpleName [12,13) a\n",
     ""},
    {"s <= inertial a;", k08,
     "DesignFile [0,8)\n"
     "  SignalAssignmentStmt [0,8) <= ;\n"
     "    SimpleName [0,1) s\n"
     "    DelayMechanism [4,5) inertial\n"
     "    Waveform [6,7)\n"
     "      WaveformElement [6,7)\n"
     "        SimpleName [6,7) a\n",
     ""},
    {"s <= unaffected;", k08,
     "DesignFile [0,6)\n"
     "  SignalAssignmentStmt [0,6) <= ;\n"
     "    SimpleName [0,1) s\n"
     "    Waveform [4,5) unaffected\n",
     ""},
    {"s <= a when c else b when d else unaffected;", k08,
     "DesignFile [0,22)\n"
     "  SignalAssignmentStmt [0,22) <= when else when else ;\n"
     "    SimpleName [0,1) s\n"
     "    Waveform [4,5)\n"
     "      WaveformElement [4,5)\n"
     "        SimpleName [4,5) a\n"
     "    SimpleName [8,9) c\n"
     "    Waveform [12,13)\n"
     "      WaveformElement [12,13)\n"
     "        SimpleName [12,13) b\n"
     "    SimpleName [16,17) d\n"
     "    Waveform [20,21) unaffected\n",
     ""},
    {"s <= a when c;", k08,
     "DesignFile [0,10)\n"
     "  SignalAssignmentStmt [0,10) <= when ;\n"
     "    SimpleName [0,1) s\n"
     "    Waveform [4,5)\n"
     "      WaveformElement [4,5)\n"
     "        SimpleName [4,5) a\n"
     "    SimpleName [8,9) c\n",
     ""},
    {"s <= force in a when c else b;", k08,
     "DesignFile [0,18)\n"
     "  SignalAssignmentStmt [0,18) <= force in ;\n"
     "    SimpleName [0,1) s\n"
     "    ConditionalExpr [8,17) when else\n"
     "      SimpleName [8,9) a\n"
     "      SimpleName [12,13) c\n"
     "      SimpleName [16,17) b\n",
     ""},
    {"s <= release out;", k08,
     "DesignFile [0,8)\n"
     "  SignalAssignmentStmt [0,8) <= release out ;\n"
     "    SimpleName [0,1) s\n",
     ""},
    {"<<signal .t.s : bit>> <= '1';", k08,
     "DesignFile [0,17)\n"
     "  SignalAssignmentStmt [0,17) <= ;\n"
     "    ExternalName [0,12) << signal . t . s : >>\n"
     "      SubtypeIndication [10,11)\n"
     "        SimpleName [10,11) bit\n"
     "    Waveform [15,16)\n"
     "      WaveformElement [15,16)\n"
     "        Literal [15,16) '1'\n",
     ""},
    {"p;", k08,
     "DesignFile [0,2)\n"
     "  ProcedureCallStmt [0,2) ;\n"
     "    SimpleName [0,1) p\n",
     ""},
    {"p(1, x => 2);", k08,
     "DesignFile [0,12)\n"
     "  ProcedureCallStmt [0,12) ;\n"
     "    CallOrIndexName [0,11)\n"
     "      SimpleName [0,1) p\n"
     "      AssociationList [1,11) ( , )\n"
     "        AssociationElement [2,3)\n"
     "          Literal [2,3) 1\n"
     "        AssociationElement [5,10) =>\n"
     "          SimpleName [5,6) x\n"
     "          Literal [9,10) 2\n",
     ""},
    {"p generic map (g => 1) parameter map (x);", k08,
     "DesignFile [0,22)\n"
     "  ProcedureCallStmt [0,22) ;\n"
     "    CallOrIndexName [0,21) parameter map\n"
     "      SimpleName [0,1) p\n"
     "      GenericMap [2,13) generic map\n"
     "        AssociationList [6,13) ( )\n"
     "          AssociationElement [7,12) =>\n"
     "            SimpleName [7,8) g\n"
     "            Literal [11,12) 1\n"
     "      AssociationList [18,21) ( )\n"
     "        AssociationElement [19,20)\n"
     "          SimpleName [19,20) x\n",
     ""},
    {"p generic map (g => 1) (x);", k08,
     "DesignFile [0,18)\n"
     "  ProcedureCallStmt [0,18) ;\n"
     "    CallOrIndexName [0,17)\n"
     "      SimpleName [0,1) p\n"
     "      GenericMap [2,13) generic map\n"
     "        AssociationList [6,13) ( )\n"
     "          AssociationElement [7,12) =>\n"
     "            SimpleName [7,8) g\n"
     "            Literal [11,12) 1\n"
     "      AssociationList [14,17) ( )\n"
     "        AssociationElement [15,16)\n"
     "          SimpleName [15,16) x\n",
     ""},
    {"if a then null; elsif b then x := 1; else null; end if;", k08,
     "DesignFile [0,31)\n"
     "  IfStmt [0,31) if then elsif then else end if ;\n"
     "    SimpleName [2,3) a\n"
     "    NullStmt [6,8) null ;\n"
     "    SimpleName [11,12) b\n"
     "    VariableAssignmentStmt [15,21) := ;\n"
     "      SimpleName [15,16) x\n"
     "      Literal [19,20) 1\n"
     "    NullStmt [24,26) null ;\n",
     ""},
    {"if a then end if lbl;", k08,
     "DesignFile [0,12)\n"
     "  IfStmt [0,12) if then end if lbl ;\n"
     "    SimpleName [2,3) a\n",
     ""},
    {"case x is when 1 | 2 => null; when others => y := 0; z := 1; end case;", k08,
     "DesignFile [0,43)\n"
     "  CaseStmt [0,43) case is end case ;\n"
     "    SimpleName [2,3) x\n"
     "    CaseAlternative [6,18) when =>\n"
     "      Choices [8,13) |\n"
     "        Literal [8,9) 1\n"
     "        Literal [12,13) 2\n"
     "      NullStmt [16,18) null ;\n"
     "    CaseAlternative [19,38) when =>\n"
     "      Choices [21,22)\n"
     "        Literal [21,22) others\n"
     "      VariableAssignmentStmt [25,31) := ;\n"
     "        SimpleName [25,26) y\n"
     "        Literal [29,30) 0\n"
     "      VariableAssignmentStmt [32,38) := ;\n"
     "        SimpleName [32,33) z\n"
     "        Literal [36,37) 1\n",
     ""},
    {"case? x is when \"1-\" => null; end case? lbl;", k08,
     "DesignFile [0,23)\n"
     "  CaseStmt [0,23) case ? is end case ? lbl ;\n"
     "    SimpleName [3,4) x\n"
     "    CaseAlternative [7,15) when =>\n"
     "      Choices [9,10)\n"
     "        Literal [9,10) \"1-\"\n"
     "      NullStmt [13,15) null ;\n",
     ""},
    {"while c loop null; end loop;", k08,
     "DesignFile [0,13)\n"
     "  LoopStmt [0,13) loop end loop ;\n"
     "    IterationScheme [0,3) while\n"
     "      SimpleName [2,3) c\n"
     "    NullStmt [6,8) null ;\n",
     ""},
    {"l : for i in 0 to 7 loop next when i = 3; end loop l;", k08,
     "DesignFile [0,35)\n"
     "  LoopStmt [0,35) loop end loop l ;\n"
     "    Label [0,3) l :\n"
     "    IterationScheme [4,15) for i in\n"
     "      Range [10,15) to\n"
     "        Literal [10,11) 0\n"
     "        Literal [14,15) 7\n"
     "    NextStmt [18,28) next when ;\n"
     "      BinaryExpr [22,27) =\n"
     "        SimpleName [22,23) i\n"
     "        Literal [26,27) 3\n",
     ""},
    {"for i in v'range loop end loop;", k08,
     "DesignFile [0,16)\n"
     "  LoopStmt [0,16) loop end loop ;\n"
     "    IterationScheme [0,9) for i in\n"
     "      AttributeName [6,9) ' range\n"
     "        SimpleName [6,7) v\n",
     ""},
    {"loop exit; end loop;", k08,
     "DesignFile [0,9)\n"
     "  LoopStmt [0,9) loop end loop ;\n"
     "    ExitStmt [2,4) exit ;\n",
     ""},
    {"next outer when c; exit outer;", k08,
     "DesignFile [0,13)\n"
     "  NextStmt [0,8) next outer when ;\n"
     "    SimpleName [6,7) c\n"
     "  ExitStmt [9,13) exit outer ;\n",
     ""},
    {"return;", k08,
     "DesignFile [0,2)\n"
     "  ReturnStmt [0,2) return ;\n",
     ""},
    {"return x;", k08,
     "DesignFile [0,4)\n"
     "  ReturnStmt [0,4) return ;\n"
     "    SimpleName [2,3) x\n",
     ""},
    {"return when c;", k08,
     "DesignFile [0,6)\n"
     "  ReturnStmt [0,6) return when ;\n"
     "    SimpleName [4,5) c\n",
     ""},
    {"return x when c else y;", k08,
     "DesignFile [0,12)\n"
     "  ReturnStmt [0,12) return ;\n"
     "    ConditionalExpr [2,11) when else\n"
     "      SimpleName [2,3) x\n"
     "      SimpleName [6,7) c\n"
     "      SimpleName [10,11) y\n",
     ""},
    {"wait;", k08,
     "DesignFile [0,2)\n"
     "  WaitStmt [0,2) wait ;\n",
     ""},
    {"wait on a, b until c for 10 ns;", k08,
     "DesignFile [0,19)\n"
     "  WaitStmt [0,19) wait on , until for ;\n"
     "    SimpleName [4,5) a\n"
     "    SimpleName [7,8) b\n"
     "    SimpleName [11,12) c\n"
     "    PhysicalLiteral [15,18) 10 ns\n",
     ""},
    {"assert c report \"m\" severity error;", k08,
     "DesignFile [0,12)\n"
     "  AssertionStmt [0,12) assert report severity ;\n"
     "    SimpleName [2,3) c\n"
     "    Literal [6,7) \"m\"\n"
     "    SimpleName [10,11) error\n",
     ""},
    {"assert c;", k08,
     "DesignFile [0,4)\n"
     "  AssertionStmt [0,4) assert ;\n"
     "    SimpleName [2,3) c\n",
     ""},
    {"report \"m\" severity note;", k08,
     "DesignFile [0,8)\n"
     "  ReportStmt [0,8) report severity ;\n"
     "    Literal [2,3) \"m\"\n"
     "    SimpleName [6,7) note\n",
     ""},
    {"with s select x := a when 0, b when others;", k08,
     "DesignFile [0,23)\n"
     "  SelectedAssignmentStmt [0,23) with select := when , when ;\n"
     "    SimpleName [2,3) s\n"
     "    SimpleName [6,7) x\n"
     "    SimpleName [10,11) a\n"
     "    Choices [14,15)\n"
     "      Literal [14,15) 0\n"
     "    SimpleName [17,18) b\n"
     "    Choices [21,22)\n"
     "      Literal [21,22) others\n",
     ""},
    {"with s select? y <= force a when \"1-\", b when others;", k08,
     "DesignFile [0,26)\n"
     "  SelectedAssignmentStmt [0,26) with select ? <= force when , when ;\n"
     "    SimpleName [2,3) s\n"
     "    SimpleName [7,8) y\n"
     "    Waveform [13,14)\n"
     "      WaveformElement [13,14)\n"
     "        SimpleName [13,14) a\n"
     "    Choices [17,18)\n"
     "      Literal [17,18) \"1-\"\n"
     "    Waveform [20,21)\n"
     "      WaveformElement [20,21)\n"
     "        SimpleName [20,21) b\n"
     "    Choices [24,25)\n"
     "      Literal [24,25) others\n",
     ""},
    {"with s select (a, b) <= transport x after 1 ns when 0, unaffected when others;", k08,
     "DesignFile [0,36)\n"
     "  SelectedAssignmentStmt [0,36) with select <= when , when ;\n"
     "    SimpleName [2,3) s\n"
     "    Aggregate [6,12) ( , )\n"
     "      SimpleName [7,8) a\n"
     "      SimpleName [10,11) b\n"
     "    DelayMechanism [15,16) transport\n"
     "    Waveform [17,24)\n"
     "      WaveformElement [17,24) after\n"
     "        SimpleName [17,18) x\n"
     "        PhysicalLiteral [21,24) 1 ns\n"
     "    Choices [27,28)\n"
     "      Literal [27,28) 0\n"
     "    Waveform [30,31) unaffected\n"
     "    Choices [34,35)\n"
     "      Literal [34,35) others\n",
     ""},
    {"block is variable v : bit; begin v := '1'; end block b;", k19,
     "DesignFile [0,28)\n"
     "  BlockStmt [0,28) block is begin end block b ;\n"
     "    VariableDecl [4,12) variable v : ;\n"
     "      SubtypeIndication [10,11)\n"
     "        SimpleName [10,11) bit\n"
     "    VariableAssignmentStmt [15,21) := ;\n"
     "      SimpleName [15,16) v\n"
     "      Literal [19,20) '1'\n",
     ""},
    {"block begin end;", k19,
     "DesignFile [0,6)\n"
     "  BlockStmt [0,6) block begin end ;\n",
     ""},
};

// These rows must parse without any message. They also fix how alternatives are stored. A
// conditional signal assignment is flat: for `s <= a when c else b when d else unaffected;` the
// children run target, waveform, condition, waveform, condition, waveform, and the words `when`
// and `else` stay with the statement. A conditional variable assignment has a single value child
// instead, a ConditionalExpr that holds value, condition and value.
TEST(GrammarSequential, Statements) {
    // Similar source can give different shapes, and code that reads the tree has to handle both.
    // `unaffected` is a Literal after `:=`, but after `<=` it is a token of the Waveform itself,
    // with no WaveformElement. `return when c;` keeps `when` on the ReturnStmt and has the
    // condition as its only child, while `return x when c else y;` has a ConditionalExpr.
    for (const Case& c : kSequential) check(c, parse_sequential(c.input, c.version));
}

// Messages of sequential statements, including the forms a version does not allow.
const Case kSequentialErrors[] = {
    {"s <= a when c else b;", k93,
     "DesignFile [0,14)\n"
     "  SignalAssignmentStmt [0,14) <= when else ;\n"
     "    SimpleName [0,1) s\n"
     "    Waveform [4,5)\n"
     "      WaveformElement [4,5)\n"
     "        SimpleName [4,5) a\n"
     "    SimpleName [8,9) c\n"
     "    Waveform [12,13)\n"
     "      WaveformElement [12,13)\n"
     "        SimpleName [12,13) b\n",
     "7..11: a conditional signal assignment in a process needs VHDL-2008 or later (LRM 10.5.3)"},
    {"s <= a when c else b;", k02,
     "DesignFile [0,14)\n"
     "  SignalAssignmentStmt [0,14) <= when else ;\n"
     "    SimpleName [0,1) s\n"
     "    Waveform [4,5)\n"
     "      WaveformElement [4,5)\n"
     "        SimpleName [4,5) a\n"
     "    SimpleName [8,9) c\n"
     "    Waveform [12,13)\n"
     "      WaveformElement [12,13)\n"
     "        SimpleName [12,13) b\n",
     "7..11: a conditional signal assignment in a process needs VHDL-2008 or later (LRM 10.5.3)"},
    {"with s select x := a when others;", k02,
     "DesignFile [0,16)\n"
     "  SelectedAssignmentStmt [0,16) with select := when ;\n"
     "    SimpleName [2,3) s\n"
     "    SimpleName [6,7) x\n"
     "    SimpleName [10,11) a\n"
     "    Choices [14,15)\n"
     "      Literal [14,15) others\n",
     "0..4: a selected assignment in a process needs VHDL-2008 or later (LRM 10.5.4)"},
    {"block begin end block;", k08,
     "DesignFile [0,8)\n"
     "  BlockStmt [0,8) block begin end block ;\n",
     "0..5: a block statement in a process needs VHDL-2019 (LRM 10.15)"},
    {"x foo; null;", k08,
     "DesignFile [0,7)\n"
     "  Error [0,4)\n"
     "    SimpleName [0,1) x\n"
     "    Error [2,4) foo ;\n"
     "  NullStmt [5,7) null ;\n",
     "2..5: expected `<=`, `:=` or `;` after the name, found `foo`"},
    {"u port map (a);", k08,
     "DesignFile [0,10)\n"
     "  Error [0,10)\n"
     "    SimpleName [0,1) u\n"
     "    Error [2,10) port map ( a ) ;\n",
     "2..6: expected `<=`, `:=` or `;` after the name, found `port`"},
    {"l : then x := 1;", k08,
     "DesignFile [0,12)\n"
     "  Error [0,5)\n"
     "    Label [0,3) l :\n"
     "    Error [4,5) then\n"
     "  VariableAssignmentStmt [6,12) := ;\n"
     "    SimpleName [6,7) x\n"
     "    Literal [10,11) 1\n",
     "4..8: expected a sequential statement, found `then`"},
    {"l : 42 (;) ; null;", k08,
     "DesignFile [0,14)\n"
     "  Error [0,11)\n"
     "    Label [0,3) l :\n"
     "    Error [4,11) 42 ( ; ) ;\n"
     "  NullStmt [12,14) null ;\n",
     "4..6: expected a sequential statement, found `42`"},
    {"next when c", k08,
     "DesignFile [0,5)\n"
     "  NextStmt [0,5) next when\n"
     "    SimpleName [4,5) c\n",
     "11..11: expected `;` at the end of the next statement, found the end of the file [insert "
     "`;`]"},
    {"exit", k08,
     "DesignFile [0,1)\n"
     "  ExitStmt [0,1) exit\n",
     "4..4: expected `;` at the end of the exit statement, found the end of the file [insert `;`]"},
    {"x := 1 y := 2;", k08,
     "DesignFile [0,12)\n"
     "  VariableAssignmentStmt [0,5) :=\n"
     "    SimpleName [0,1) x\n"
     "    Literal [4,5) 1\n"
     "  VariableAssignmentStmt [6,12) := ;\n"
     "    SimpleName [6,7) y\n"
     "    Literal [10,11) 2\n",
     "6..6: expected `;` at the end of the variable assignment, found `y` [insert `;`]"},
    {"for in x loop end loop;", k08,
     "DesignFile [0,12)\n"
     "  LoopStmt [0,12) loop end loop ;\n"
     "    IterationScheme [0,5) for in\n"
     "      SimpleName [4,5) x\n",
     "4..6: expected a loop parameter name, found `in`"},
    {"if a null; end if;", k08,
     "DesignFile [0,11)\n"
     "  IfStmt [0,11) if end if ;\n"
     "    SimpleName [2,3) a\n"
     "    NullStmt [4,6) null ;\n",
     "4..4: expected `then` after the condition, found `null` [insert `then`]"},
    {"loop null; end;", k08,
     "DesignFile [0,7)\n"
     "  LoopStmt [0,7) loop end ;\n"
     "    NullStmt [2,4) null ;\n",
     "14..14: expected `loop` after `end` to close the loop, found `;` [insert `loop`]"},
    {"case x is when 1 null; end;", k08,
     "DesignFile [0,15)\n"
     "  CaseStmt [0,15) case is end ;\n"
     "    SimpleName [2,3) x\n"
     "    CaseAlternative [6,12) when\n"
     "      Choices [8,9)\n"
     "        Literal [8,9) 1\n"
     "      NullStmt [10,12) null ;\n",
     "16..16: expected `=>` after the choices, found `null` [insert `=>`]\n"
     "26..26: expected `case` after `end`, found `;` [insert `case`]"},
    {"wait on a until", k08,
     "DesignFile [0,7)\n"
     "  WaitStmt [0,7) wait on until\n"
     "    SimpleName [4,5) a\n",
     "15..15: expected an expression, found the end of the file\n"
     "15..15: expected `;` at the end of the wait statement, found the end of the file [insert "
     "`;`]"},
    {"s <= reject 1 ns a;", k08,
     "DesignFile [0,12)\n"
     "  SignalAssignmentStmt [0,12) <= ;\n"
     "    SimpleName [0,1) s\n"
     "    DelayMechanism [4,9) reject\n"
     "      PhysicalLiteral [6,9) 1 ns\n"
     "    Waveform [10,11)\n"
     "      WaveformElement [10,11)\n"
     "        SimpleName [10,11) a\n",
     "16..16: expected `inertial` after the reject time, found `a` [insert `inertial`]"},
    {"with s select x a when others;", k08,
     "DesignFile [0,14)\n"
     "  SelectedAssignmentStmt [0,14) with select when ;\n"
     "    SimpleName [2,3) s\n"
     "    SimpleName [6,7) x\n"
     "    Waveform [8,9)\n"
     "      WaveformElement [8,9)\n"
     "        SimpleName [8,9) a\n"
     "    Choices [12,13)\n"
     "      Literal [12,13) others\n",
     "15..15: expected `<=` after the target, found `a` [insert `<=`]"},
};

// Each row expects at least one message and also a tree, since the parser goes on after an error.
// A form the version lacks is still parsed whole and only reported. A missing token costs a
// message too, not the statement: `x := 1 y := 2;` reports at 6..6, right after the `1` and before
// the space, ends the first assignment at [0,5) and reads the second one as usual.
TEST(GrammarSequential, Errors) {
    // Rows with a wrong word show how far the parser skips. In `x foo; null;` the skip runs
    // through the `;`, so `null;` parses on its own. In `l : then x := 1;` it stops before `x`,
    // where a new statement can begin. In `l : 42 (;) ; null;` the `;` inside the parentheses does
    // not end it, and the inner Error covers [4,11), up to and including the second `;`.
    for (const Case& c : kSequentialErrors) check(c, parse_sequential(c.input, c.version));
}

// The words after `null;` belong to the statement around the list: `end` closes it, `else` and
// `elsif` open another branch of an if, `when` opens another alternative of a case. The list rule
// has to hand them back untouched, because the enclosing rule still needs to read them.
TEST(GrammarSequential, ListStopsSilentlyAtEndWords) {
    for (const char* text : {"null; end", "null; else", "null; elsif", "null; when"}) {
        // For `null; end` the driver calls the rule until `null ;` is taken; one more call then
        // leaves the cursor before `end`, and the driver breaks out although the parser is not at
        // the end.
        auto r = parse_sequential(text, k08);
        // Only the end word is left. The space before it is not part of this count, although the
        // dump gives whitespace an index of its own.
        EXPECT_EQ(r.unparsed, 1u) << text;
        // In correct code an inner list ends at these words too, so a message here would turn up
        // for valid input.
        EXPECT_TRUE(r.diagnostics.empty()) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Concurrent statements.

const Case kConcurrent[] = {
    {"s <= a;", k08,
     "DesignFile [0,6)\n"
     "  SignalAssignmentStmt [0,6) <= ;\n"
     "    SimpleName [0,1) s\n"
     "    Waveform [4,5)\n"
     "      WaveformElement [4,5)\n"
     "        SimpleName [4,5) a\n",
     ""},
    {"l : postponed s <= guarded transport a after 1 ns when c else b;", k08,
     "DesignFile [0,30)\n"
     "  SignalAssignmentStmt [0,30) postponed <= guarded when else ;\n"
     "    Label [0,3) l :\n"
     "    SimpleName [6,7) s\n"
     "    DelayMechanism [12,13) transport\n"
     "    Waveform [14,21)\n"
     "      WaveformElement [14,21) after\n"
     "        SimpleName [14,15) a\n"
     "        PhysicalLiteral [18,21) 1 ns\n"
     "    SimpleName [24,25) c\n"
     "    Waveform [28,29)\n"
     "      WaveformElement [28,29)\n"
     "        SimpleName [28,29) b\n",
     ""},
    {"s <= force a;", k08,
     "DesignFile [0,8)\n"
     "  SignalAssignmentStmt [0,8) <= force ;\n"
     "    SimpleName [0,1) s\n"
     "    SimpleName [6,7) a\n",
     ""},
    {"(a, b) <= v;", k08,
     "DesignFile [0,11)\n"
     "  SignalAssignmentStmt [0,11) <= ;\n"
     "    Aggregate [0,6) ( , )\n"
     "      SimpleName [1,2) a\n"
     "      SimpleName [4,5) b\n"
     "    Waveform [9,10)\n"
     "      WaveformElement [9,10)\n"
     "        SimpleName [9,10) v\n",
     ""},
    {"with s select y <= a when '0', b when others;", k08,
     "DesignFile [0,23)\n"
     "  SelectedAssignmentStmt [0,23) with select <= when , when ;\n"
     "    SimpleName [2,3) s\n"
     "    SimpleName [6,7) y\n"
     "    Waveform [10,11)\n"
     "      WaveformElement [10,11)\n"
     "        SimpleName [10,11) a\n"
     "    Choices [14,15)\n"
     "      Literal [14,15) '0'\n"
     "    Waveform [17,18)\n"
     "      WaveformElement [17,18)\n"
     "        SimpleName [17,18) b\n"
     "    Choices [21,22)\n"
     "      Literal [21,22) others\n",
     ""},
    {"u1 : comp;", k08,
     "DesignFile [0,6)\n"
     "  InstantiationStmt [0,6) ;\n"
     "    Label [0,3) u1 :\n"
     "    SimpleName [4,5) comp\n",
     ""},
    {"p;", k08,
     "DesignFile [0,2)\n"
     "  ProcedureCallStmt [0,2) ;\n"
     "    SimpleName [0,1) p\n",
     ""},
    {"p(x);", k08,
     "DesignFile [0,5)\n"
     "  ProcedureCallStmt [0,5) ;\n"
     "    CallOrIndexName [0,4)\n"
     "      SimpleName [0,1) p\n"
     "      AssociationList [1,4) ( )\n"
     "        AssociationElement [2,3)\n"
     "          SimpleName [2,3) x\n",
     ""},
    {"postponed p(x);", k08,
     "DesignFile [0,7)\n"
     "  ProcedureCallStmt [0,7) postponed ;\n"
     "    CallOrIndexName [2,6)\n"
     "      SimpleName [2,3) p\n"
     "      AssociationList [3,6) ( )\n"
     "        AssociationElement [4,5)\n"
     "          SimpleName [4,5) x\n",
     ""},
    {"u1 : comp generic map (n => 1) port map (a => b);", k08,
     "DesignFile [0,30)\n"
     "  InstantiationStmt [0,30) ;\n"
     "    Label [0,3) u1 :\n"
     "    SimpleName [4,5) comp\n"
     "    GenericMap [6,17) generic map\n"
     "      AssociationList [10,17) ( )\n"
     "        AssociationElement [11,16) =>\n"
     "          SimpleName [11,12) n\n"
     "          Literal [15,16) 1\n"
     "    PortMap [18,29) port map\n"
     "      AssociationList [22,29) ( )\n"
     "        AssociationElement [23,28) =>\n"
     "          SimpleName [23,24) a\n"
     "          SimpleName [27,28) b\n",
     ""},
    {"u2 : entity work.e(rtl) port map (a);", k08,
     "DesignFile [0,21)\n"
     "  InstantiationStmt [0,21) entity ;\n"
     "    Label [0,3) u2 :\n"
     "    CallOrIndexName [6,12)\n"
     "      SelectedName [6,9) . e\n"
     "        SimpleName [6,7) work\n"
     "      AssociationList [9,12) ( )\n"
     "        AssociationElement [10,11)\n"
     "          SimpleName [10,11) rtl\n"
     "    PortMap [13,20) port map\n"
     "      AssociationList [17,20) ( )\n"
     "        AssociationElement [18,19)\n"
     "          SimpleName [18,19) a\n",
     ""},
    {"u3 : configuration work.cfg;", k08,
     "DesignFile [0,10)\n"
     "  InstantiationStmt [0,10) configuration ;\n"
     "    Label [0,3) u3 :\n"
     "    SelectedName [6,9) . cfg\n"
     "      SimpleName [6,7) work\n",
     ""},
    {"u4 : component c generic map (1);", k08,
     "DesignFile [0,16)\n"
     "  InstantiationStmt [0,16) component ;\n"
     "    Label [0,3) u4 :\n"
     "    SimpleName [6,7) c\n"
     "    GenericMap [8,15) generic map\n"
     "      AssociationList [12,15) ( )\n"
     "        AssociationElement [13,14)\n"
     "          Literal [13,14) 1\n",
     ""},
    {"process (clk, rst) is variable v : bit; begin v := '1'; end process;", k08,
     "DesignFile [0,33)\n"
     "  ProcessStmt [0,33) process is begin end process ;\n"
     "    SensitivityList [2,8) ( , )\n"
     "      SimpleName [3,4) clk\n"
     "      SimpleName [6,7) rst\n"
     "    VariableDecl [11,19) variable v : ;\n"
     "      SubtypeIndication [17,18)\n"
     "        SimpleName [17,18) bit\n"
     "    VariableAssignmentStmt [22,28) := ;\n"
     "      SimpleName [22,23) v\n"
     "      Literal [26,27) '1'\n",
     ""},
    {"p : process (all) begin wait; end postponed process p;", k08,
     "DesignFile [0,23)\n"
     "  ProcessStmt [0,23) process begin end postponed process p ;\n"
     "    Label [0,3) p :\n"
     "    SensitivityList [6,9) ( all )\n"
     "    WaitStmt [12,14) wait ;\n",
     ""},
    {"postponed process begin end postponed process;", k08,
     "DesignFile [0,12)\n"
     "  ProcessStmt [0,12) postponed process begin end postponed process ;\n",
     ""},
    {"b : block (en = '1') is generic (n : integer); generic map (n => 1); port (x : bit); "
     "port map (x => y); signal s : bit; begin s <= x; end block b;",
     k08,
     "DesignFile [0,88)\n"
     "  BlockStmt [0,88) block is ; ; begin end block b ;\n"
     "    Label [0,3) b :\n"
     "    ParenExpr [6,13) ( )\n"
     "      BinaryExpr [7,12) =\n"
     "        SimpleName [7,8) en\n"
     "        Literal [11,12) '1'\n"
     "    GenericClause [16,26) generic ;\n"
     "      InterfaceList [18,25) ( )\n"
     "        InterfaceObjectDecl [19,24) n :\n"
     "          SubtypeIndication [23,24)\n"
     "            SimpleName [23,24) integer\n"
     "    GenericMap [27,38) generic map\n"
     "      AssociationList [31,38) ( )\n"
     "        AssociationElement [32,37) =>\n"
     "          SimpleName [32,33) n\n"
     "          Literal [36,37) 1\n"
     "    PortClause [40,50) port ;\n"
     "      InterfaceList [42,49) ( )\n"
     "        InterfaceObjectDecl [43,48) x :\n"
     "          SubtypeIndication [47,48)\n"
     "            SimpleName [47,48) bit\n"
     "    PortMap [51,62) port map\n"
     "      AssociationList [55,62) ( )\n"
     "        AssociationElement [56,61) =>\n"
     "          SimpleName [56,57) x\n"
     "          SimpleName [60,61) y\n"
     "    SignalDecl [64,72) signal s : ;\n"
     "      SubtypeIndication [70,71)\n"
     "        SimpleName [70,71) bit\n"
     "    SignalAssignmentStmt [75,81) <= ;\n"
     "      SimpleName [75,76) s\n"
     "      Waveform [79,80)\n"
     "        WaveformElement [79,80)\n"
     "          SimpleName [79,80) x\n",
     ""},
    {"b : block begin end block;", k08,
     "DesignFile [0,12)\n"
     "  BlockStmt [0,12) block begin end block ;\n"
     "    Label [0,3) b :\n",
     ""},
    {"g : for i in 0 to 3 generate s(i) <= a(i); end generate g;", k08,
     "DesignFile [0,37)\n"
     "  ForGenerateStmt [0,37) for i in generate end generate g ;\n"
     "    Label [0,3) g :\n"
     "    Range [10,15) to\n"
     "      Literal [10,11) 0\n"
     "      Literal [14,15) 3\n"
     "    GenerateBody [18,30)\n"
     "      SignalAssignmentStmt [18,30) <= ;\n"
     "        CallOrIndexName [18,22)\n"
     "          SimpleName [18,19) s\n"
     "          AssociationList [19,22) ( )\n"
     "            AssociationElement [20,21)\n"
     "              SimpleName [20,21) i\n"
     "        Waveform [25,29)\n"
     "          WaveformElement [25,29)\n"
     "            CallOrIndexName [25,29)\n"
     "              SimpleName [25,26) a\n"
     "              AssociationList [26,29) ( )\n"
     "                AssociationElement [27,28)\n"
     "                  SimpleName [27,28) i\n",
     ""},
    {"g : for i in v'range generate signal t : bit; begin t <= a; end generate;", k08,
     "DesignFile [0,38)\n"
     "  ForGenerateStmt [0,38) for i in generate end generate ;\n"
     "    Label [0,3) g :\n"
     "    AttributeName [10,13) ' range\n"
     "      SimpleName [10,11) v\n"
     "    GenerateBody [16,33) begin\n"
     "      SignalDecl [16,24) signal t : ;\n"
     "        SubtypeIndication [22,23)\n"
     "          SimpleName [22,23) bit\n"
     "      SignalAssignmentStmt [27,33) <= ;\n"
     "        SimpleName [27,28) t\n"
     "        Waveform [31,32)\n"
     "          WaveformElement [31,32)\n"
     "            SimpleName [31,32) a\n",
     ""},
    {"g : for i in v'range generate begin t <= a; end; end generate;", k08,
     "DesignFile [0,32)\n"
     "  ForGenerateStmt [0,32) for i in generate end generate ;\n"
     "    Label [0,3) g :\n"
     "    AttributeName [10,13) ' range\n"
     "      SimpleName [10,11) v\n"
     "    GenerateBody [16,27) begin end ;\n"
     "      SignalAssignmentStmt [18,24) <= ;\n"
     "        SimpleName [18,19) t\n"
     "        Waveform [22,23)\n"
     "          WaveformElement [22,23)\n"
     "            SimpleName [22,23) a\n",
     ""},
    {"g : if a1 : c generate s <= a; elsif c2 generate s <= b; else a3 : generate s <= c; "
     "end a3; end generate;",
     k08,
     "DesignFile [0,58)\n"
     "  IfGenerateStmt [0,58) if generate elsif generate else generate end generate ;\n"
     "    Label [0,3) g :\n"
     "    Label [6,9) a1 :\n"
     "    SimpleName [10,11) c\n"
     "    GenerateBody [14,20)\n"
     "      SignalAssignmentStmt [14,20) <= ;\n"
     "        SimpleName [14,15) s\n"
     "        Waveform [18,19)\n"
     "          WaveformElement [18,19)\n"
     "            SimpleName [18,19) a\n"
     "    SimpleName [23,24) c2\n"
     "    GenerateBody [27,33)\n"
     "      SignalAssignmentStmt [27,33) <= ;\n"
     "        SimpleName [27,28) s\n"
     "        Waveform [31,32)\n"
     "          WaveformElement [31,32)\n"
     "            SimpleName [31,32) b\n"
     "    Label [36,39) a3 :\n"
     "    GenerateBody [42,53) end a3 ;\n"
     "      SignalAssignmentStmt [42,48) <= ;\n"
     "        SimpleName [42,43) s\n"
     "        Waveform [46,47)\n"
     "          WaveformElement [46,47)\n"
     "            SimpleName [46,47) c\n",
     ""},
    {"g : case sel generate when alt1 : 0 => s <= a; when others => end generate;", k08,
     "DesignFile [0,37)\n"
     "  CaseGenerateStmt [0,37) case generate when => when => end generate ;\n"
     "    Label [0,3) g :\n"
     "    SimpleName [6,7) sel\n"
     "    Label [12,15) alt1 :\n"
     "    Choices [16,17)\n"
     "      Literal [16,17) 0\n"
     "    GenerateBody [20,26)\n"
     "      SignalAssignmentStmt [20,26) <= ;\n"
     "        SimpleName [20,21) s\n"
     "        Waveform [24,25)\n"
     "          WaveformElement [24,25)\n"
     "            SimpleName [24,25) a\n"
     "    Choices [29,30)\n"
     "      Literal [29,30) others\n"
     "    GenerateBody [33,33)\n",
     ""},
    {"assert a report \"m\" severity warning;", k08,
     "DesignFile [0,12)\n"
     "  AssertionStmt [0,12) assert report severity ;\n"
     "    SimpleName [2,3) a\n"
     "    Literal [6,7) \"m\"\n"
     "    SimpleName [10,11) warning\n",
     ""},
    {"postponed assert c;", k08,
     "DesignFile [0,6)\n"
     "  AssertionStmt [0,6) postponed assert ;\n"
     "    SimpleName [4,5) c\n",
     ""},
    {"assert a -> b;", k08,
     "DesignFile [0,8)\n"
     "  PslDirective [0,8) assert ;\n"
     "    PslBinaryExpr [2,7) ->\n"
     "      SimpleName [2,3) a\n"
     "      SimpleName [6,7) b\n",
     ""},
    {"l : assert always (a -> next b) report \"m\";", k08,
     "DesignFile [0,22)\n"
     "  PslDirective [0,22) assert report ;\n"
     "    Label [0,3) l :\n"
     "    PslPrefixProperty [6,17) always\n"
     "      PslParenExpr [8,17) ( )\n"
     "        PslBinaryExpr [9,16) ->\n"
     "          SimpleName [9,10) a\n"
     "          PslPrefixProperty [13,16) next\n"
     "            SimpleName [15,16) b\n"
     "    Literal [20,21) \"m\"\n",
     ""},
    {"cover {a; b};", k08,
     "DesignFile [0,9)\n"
     "  PslDirective [0,9) cover ;\n"
     "    PslBracedSequence [2,8) { }\n"
     "      PslBinaryExpr [3,7) ;\n"
     "        SimpleName [3,4) a\n"
     "        SimpleName [6,7) b\n",
     ""},
    {"default clock is rising_edge(clk);", k08,
     "DesignFile [0,11)\n"
     "  PslDefaultClock [0,11) default clock is ;\n"
     "    CallOrIndexName [6,10)\n"
     "      SimpleName [6,7) rising_edge\n"
     "      AssociationList [7,10) ( )\n"
     "        AssociationElement [8,9)\n"
     "          SimpleName [8,9) clk\n",
     ""},
    {"property p is a -> b;", k08,
     "DesignFile [0,12)\n"
     "  PslDecl [0,12) property p is ;\n"
     "    PslBinaryExpr [6,11) ->\n"
     "      SimpleName [6,7) a\n"
     "      SimpleName [10,11) b\n",
     ""},
    {"cover <= '1';", k02,
     "DesignFile [0,6)\n"
     "  SignalAssignmentStmt [0,6) <= ;\n"
     "    SimpleName [0,1) cover\n"
     "    Waveform [4,5)\n"
     "      WaveformElement [4,5)\n"
     "        Literal [4,5) '1'\n",
     "0..5: `cover` is a reserved word from VHDL-2008 on [rename it to keep this code portable to "
     "newer VHDL versions]"},
    {"cover {a; b};", k02,
     "DesignFile [0,9)\n"
     "  PslDirective [0,9) cover ;\n"
     "    PslBracedSequence [2,8) { }\n"
     "      PslBinaryExpr [3,7) ;\n"
     "        SimpleName [3,4) a\n"
     "        SimpleName [6,7) b\n",
     "0..5: `cover` is a reserved word from VHDL-2008 on [rename it to keep this code portable to "
     "newer VHDL versions]"},
    {"assume_guarantee a;", k02,
     "DesignFile [0,4)\n"
     "  PslDirective [0,4) assume_guarantee ;\n"
     "    SimpleName [2,3) a\n",
     "0..16: `assume_guarantee` is a reserved word from VHDL-2008 on [rename it to keep this code "
     "portable to newer VHDL versions]"},
    {"sequence s is {a; b};", k02,
     "DesignFile [0,13)\n"
     "  PslDecl [0,13) sequence s is ;\n"
     "    PslBracedSequence [6,12) { }\n"
     "      PslBinaryExpr [7,11) ;\n"
     "        SimpleName [7,8) a\n"
     "        SimpleName [10,11) b\n",
     "0..8: `sequence` is a reserved word from VHDL-2008 on [rename it to keep this code portable "
     "to newer VHDL versions]"},
    {"default(0) <= '1';", k02,
     "DesignFile [0,9)\n"
     "  SignalAssignmentStmt [0,9) <= ;\n"
     "    CallOrIndexName [0,4)\n"
     "      SimpleName [0,1) default\n"
     "      AssociationList [1,4) ( )\n"
     "        AssociationElement [2,3)\n"
     "          Literal [2,3) 0\n"
     "    Waveform [7,8)\n"
     "      WaveformElement [7,8)\n"
     "        Literal [7,8) '1'\n",
     "0..7: `default` is a reserved word from VHDL-2008 on [rename it to keep this code portable "
     "to newer VHDL versions]"},
    {"s <= a when c else b;", k93,
     "DesignFile [0,14)\n"
     "  SignalAssignmentStmt [0,14) <= when else ;\n"
     "    SimpleName [0,1) s\n"
     "    Waveform [4,5)\n"
     "      WaveformElement [4,5)\n"
     "        SimpleName [4,5) a\n"
     "    SimpleName [8,9) c\n"
     "    Waveform [12,13)\n"
     "      WaveformElement [12,13)\n"
     "        SimpleName [12,13) b\n",
     ""},
    {"with s select y <= a when '0', b when others;", k93,
     "DesignFile [0,23)\n"
     "  SelectedAssignmentStmt [0,23) with select <= when , when ;\n"
     "    SimpleName [2,3) s\n"
     "    SimpleName [6,7) y\n"
     "    Waveform [10,11)\n"
     "      WaveformElement [10,11)\n"
     "        SimpleName [10,11) a\n"
     "    Choices [14,15)\n"
     "      Literal [14,15) '0'\n"
     "    Waveform [17,18)\n"
     "      WaveformElement [17,18)\n"
     "        SimpleName [17,18) b\n"
     "    Choices [21,22)\n"
     "      Literal [21,22) others\n",
     ""},
    {"assert (a) report \"m\";", k08,
     "DesignFile [0,10)\n"
     "  AssertionStmt [0,10) assert report ;\n"
     "    ParenExpr [2,5) ( )\n"
     "      SimpleName [3,4) a\n"
     "    Literal [8,9) \"m\"\n",
     ""},
};

// Not all of these rows are silent: those with `cover`, `assume_guarantee`, `sequence` or
// `default` under k02 expect the reserved-word message beside a normal tree. Some statements are
// told apart by a small clue. `p;` is a procedure call, while `u1 : comp;` with its label is an
// instantiation. `assert a report "m" severity warning;` is an AssertionStmt, while `assert a ->
// b;` is a PslDirective because of the operator further on.
TEST(GrammarConcurrent, Statements) {
    // The generate rows fix which `end` belongs to which node. In `g : for i in v'range generate
    // begin t <= a; end; end generate;` the first `end ;` is held by the GenerateBody and the
    // second `end` by the statement. An empty body still gets a node: in the case generate row the
    // `when others =>` branch gives GenerateBody [33,33), an empty range at the index of the
    // closing `end`.
    for (const Case& c : kConcurrent) check(c, parse_concurrent(c.input, c.version));
}

// A missing label on an instantiation or block costs only a message, and the node is built as
// usual. Where the message points depends on when the kind is known: `entity work.e;` is reported
// at `entity`, 0..6, but `comp port map (a);` at `port`, 5..9, because up to there the bare name
// could still be a procedure call. A misplaced declaration is parsed as one inside an Error node,
// so `signal s : bit; s <= a;` gives a single message and leaves the assignment intact.
const Case kConcurrentErrors[] = {
    {"entity work.e;", k08,
     "DesignFile [0,6)\n"
     "  InstantiationStmt [0,6) entity ;\n"
     "    SelectedName [2,5) . e\n"
     "      SimpleName [2,3) work\n",
     "0..6: a component instantiation needs a label (LRM 11.7.1)"},
    {"comp port map (a);", k08,
     "DesignFile [0,10)\n"
     "  InstantiationStmt [0,10) ;\n"
     "    SimpleName [0,1) comp\n"
     "    PortMap [2,9) port map\n"
     "      AssociationList [6,9) ( )\n"
     "        AssociationElement [7,8)\n"
     "          SimpleName [7,8) a\n",
     "5..9: a component instantiation needs a label (LRM 11.7.1)"},
    {"block begin end block;", k08,
     "DesignFile [0,8)\n"
     "  BlockStmt [0,8) block begin end block ;\n",
     "0..5: a block statement needs a label (LRM 11.2)"},
    {"b : block generic map (n => 1); begin end block;", k08,
     "DesignFile [0,25)\n"
     "  BlockStmt [0,25) block begin end block ;\n"
     "    Label [0,3) b :\n"
     "    Error [6,18) generic map ( n => 1 ) ;\n",
     "10..17: expected a declaration, found `generic`"},
    // Without a label `if` starts no statement: the skip stops before the next identifier at
    // depth 0, here the condition, which then fails as a statement of its own.
    {"if c generate s <= a; end generate;", k08,
     "DesignFile [0,17)\n"
     "  Error [0,1)\n"
     "    Error [0,1) if\n"
     "  Error [2,12)\n"
     "    SimpleName [2,3) c\n"
     "    Error [4,12) generate s <= a ;\n"
     "  Error [13,17)\n"
     "    Error [13,17) end generate ;\n",
     "0..2: expected a concurrent statement, found `if`\n"
     "5..13: expected `<=`, `port map` or `;` after the name, found `generate`\n"
     "22..25: expected a concurrent statement, found `end`"},
    // Brackets are counted: the skip passes the parenthesised condition and stops at `s`.
    {"if (c) generate s <= a; end generate;", k08,
     "DesignFile [0,19)\n"
     "  Error [0,7)\n"
     "    Error [0,7) if ( c ) generate\n"
     "  SignalAssignmentStmt [8,14) <= ;\n"
     "    SimpleName [8,9) s\n"
     "    Waveform [12,13)\n"
     "      WaveformElement [12,13)\n"
     "        SimpleName [12,13) a\n"
     "  Error [15,19)\n"
     "    Error [15,19) end generate ;\n",
     "0..2: expected a concurrent statement, found `if`\n"
     "24..27: expected a concurrent statement, found `end`"},
    {"case c generate when 0 => end generate;", k08,
     "DesignFile [0,16)\n"
     "  Error [0,1)\n"
     "    Error [0,1) case\n"
     "  Error [2,11)\n"
     "    SimpleName [2,3) c\n"
     "    Error [4,11) generate when 0 =>\n"
     "  Error [12,16)\n"
     "    Error [12,16) end generate ;\n",
     "0..4: expected a concurrent statement, found `case`\n"
     "7..15: expected `<=`, `port map` or `;` after the name, found `generate`\n"
     "26..29: expected a concurrent statement, found `end`"},
    {"for all : c use entity work.e; s <= a;", k08,
     "DesignFile [0,23)\n"
     "  Error [0,16)\n"
     "    ConfigurationSpec [0,16) for all : c\n"
     "      BindingIndication [8,16) use entity ;\n"
     "        SelectedName [12,15) . e\n"
     "          SimpleName [12,13) work\n"
     "  SignalAssignmentStmt [17,23) <= ;\n"
     "    SimpleName [17,18) s\n"
     "    Waveform [21,22)\n"
     "      WaveformElement [21,22)\n"
     "        SimpleName [21,22) a\n",
     "0..3: declarations must come before `begin`"},
    // Without a label `for` starts a configuration specification, which runs to the `;`.
    {"for i in 0 to 3 generate s <= a; end generate;", k08,
     "DesignFile [0,25)\n"
     "  Error [0,19)\n"
     "    ConfigurationSpec [0,19) for i in 0 to 3 generate s <= a\n"
     "  Error [19,20)\n"
     "    Error [19,20) ;\n"
     "  Error [21,25)\n"
     "    Error [21,25) end generate ;\n",
     "0..3: declarations must come before `begin`\n"
     "31..31: expected `use` in the configuration specification, found `;` [insert `use`]\n"
     "31..32: expected a concurrent statement, found `;`\n"
     "33..36: expected a concurrent statement, found `end`"},
    {"signal s : bit; s <= a;", k08,
     "DesignFile [0,15)\n"
     "  Error [0,8)\n"
     "    SignalDecl [0,8) signal s : ;\n"
     "      SubtypeIndication [6,7)\n"
     "        SimpleName [6,7) bit\n"
     "  SignalAssignmentStmt [9,15) <= ;\n"
     "    SimpleName [9,10) s\n"
     "    Waveform [13,14)\n"
     "      WaveformElement [13,14)\n"
     "        SimpleName [13,14) a\n",
     "0..6: declarations must come before `begin`"},
    {"l : 42; s <= a;", k08,
     "DesignFile [0,13)\n"
     "  Error [0,6)\n"
     "    Label [0,3) l :\n"
     "    Error [4,6) 42 ;\n"
     "  SignalAssignmentStmt [7,13) <= ;\n"
     "    SimpleName [7,8) s\n"
     "    Waveform [11,12)\n"
     "      WaveformElement [11,12)\n"
     "        SimpleName [11,12) a\n",
     "4..6: expected a concurrent statement, found `42`"},
    {"l : x := 1;", k08,
     "DesignFile [0,10)\n"
     "  Error [0,10)\n"
     "    Label [0,3) l :\n"
     "    SimpleName [4,5) x\n"
     "    Error [6,10) := 1 ;\n",
     "6..8: expected `<=`, `port map` or `;` after the name, found `:=`"},
    {"postponed assert a -> b;", k08,
     "DesignFile [0,10)\n"
     "  AssertionStmt [0,5) postponed assert\n"
     "    SimpleName [4,5) a\n"
     "  Error [6,7)\n"
     "    Error [6,7) ->\n"
     "  ProcedureCallStmt [8,10) ;\n"
     "    SimpleName [8,9) b\n",
     "18..18: expected `;` at the end of the assertion, found `->` [insert `;`]\n"
     "19..21: expected a concurrent statement, found `->`"},
    {"assume_guarantee a;", k08,
     "DesignFile [0,4)\n"
     "  Error [0,1)\n"
     "    Error [0,1) assume_guarantee\n"
     "  ProcedureCallStmt [2,4) ;\n"
     "    SimpleName [2,3) a\n",
     "0..16: expected a concurrent statement, found `assume_guarantee`"},
    {"wait; s <= a;", k08,
     "DesignFile [0,9)\n"
     "  Error [0,2)\n"
     "    Error [0,2) wait ;\n"
     "  SignalAssignmentStmt [3,9) <= ;\n"
     "    SimpleName [3,4) s\n"
     "    Waveform [7,8)\n"
     "      WaveformElement [7,8)\n"
     "        SimpleName [7,8) a\n",
     "0..4: expected a concurrent statement, found `wait`"},
    {"p : process begin null; end;", k08,
     "DesignFile [0,13)\n"
     "  ProcessStmt [0,13) process begin end ;\n"
     "    Label [0,3) p :\n"
     "    NullStmt [8,10) null ;\n",
     "27..27: expected `process` after `end`, found `;` [insert `process`]"},
    {"g : for i 0 to 3 generate end generate;", k08,
     "DesignFile [0,20)\n"
     "  ForGenerateStmt [0,20) for i generate end generate ;\n"
     "    Label [0,3) g :\n"
     "    Range [8,13) to\n"
     "      Literal [8,9) 0\n"
     "      Literal [12,13) 3\n"
     "    GenerateBody [16,16)\n",
     "9..9: expected `in` after the generate parameter, found `0` [insert `in`]"},
    {"g : if c generate s <= a; end;", k08,
     "DesignFile [0,19)\n"
     "  IfGenerateStmt [0,19) if generate\n"
     "    Label [0,3) g :\n"
     "    SimpleName [6,7) c\n"
     "    GenerateBody [10,19) end ;\n"
     "      SignalAssignmentStmt [10,16) <= ;\n"
     "        SimpleName [10,11) s\n"
     "        Waveform [14,15)\n"
     "          WaveformElement [14,15)\n"
     "            SimpleName [14,15) a\n",
     "30..30: expected `end` to close the generate statement, found the end of the file [insert "
     "`end`]\n"
     "30..30: expected `generate` after `end` to close the generate statement, found the end of "
     "the file [insert `generate`]\n"
     "30..30: expected `;` after `end` of the generate statement, found the end of the file "
     "[insert `;`]"},
};

// An early mistake can move later tokens to another node. In `g : if c generate s <= a; end;` the
// lone `end ;` is taken as the end of the GenerateBody, so the statement then meets the end of the
// file and reports a missing `end`, `generate` and `;`, all at 30..30. In `postponed assert a ->
// b;` the first word leads to an AssertionStmt rather than a PslDirective; the assertion therefore
// ends before `->`, which becomes an Error, and `b;` is read as a procedure call.
TEST(GrammarConcurrent, Errors) {
    // The driver adds a check of its own, as it records a failure when a call takes nothing. A row
    // with a stray `end generate;` thus also shows that the statement rule consumes an `end` it
    // has no use for.
    for (const Case& c : kConcurrentErrors) check(c, parse_concurrent(c.input, c.version));
}

// Broken and truncated input: every call advances, the tree stays well formed and a concurrent
// part is consumed to the end of the file.
TEST(GrammarStatements, BrokenInputAlwaysAdvances) {
    // Many of these break off inside a construct; others open with a word or bracket that cannot
    // start a statement. `l : l :` puts a second label where a statement should follow, and `g :
    // for i in 0 to 1 generate end` stops right after `end`, where it is still open whether the
    // body or the whole statement is being closed. No tree or message text is compared, so a new
    // fragment needs no expected output.
    const char* fragments[] = {
        "end",
        ")",
        "l :",
        "l : l :",
        "<<",
        "when",
        "else x",
        "(",
        "process",
        "process (",
        "b : block",
        "g : if",
        "g : for",
        "g : case x generate when",
        "with",
        "with s select",
        "x <=",
        "x := ",
        "assert",
        "case x is when",
        "if a then",
        "loop",
        "wait on",
        "p generic map",
        "s <= force",
        "return when",
        "postponed",
        "u : entity",
        "block is begin",
        "g : for i in 0 to 1 generate end",
    };
    // Thirty fragments, three versions and two drivers make 180 parses. A loop inside the grammar
    // that stops advancing would show up as a test that does not finish, since the drivers can
    // only break out of their own loops.
    for (const char* text : fragments) {
        // The version can change the path through the grammar for the same fragment: `block is
        // begin` as a sequential statement is allowed under k19 but not under k08.
        for (VhdlVersion v : {k93, k08, k19}) {
            // Nothing may be left over, because a concurrent part has no end words at which this
            // driver could stop quietly; even `end` and `)` have to be taken. If a call did stall,
            // the driver would record that without naming the input, and this check would add the
            // text.
            EXPECT_EQ(parse_concurrent(text, v).unparsed, 0u) << text;
            // The result is not checked, because for fragments such as `end` or `when` the
            // sequential rule rightly stops with tokens left. What this call shows is that parsing
            // comes to an end.
            parse_sequential(text, v);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The PSL lookahead after `assert` (or at a parenthesis).

TEST(GrammarConcurrent, LooksLikePslProperty) {
    // One lookahead case. It has no version, dump or messages, since what is tested is a yes-or-no
    // answer: true if the text is to be read as a PSL property, false if it is a plain VHDL
    // condition.
    struct Row {
        const char* text;
        bool psl;
    };
    // A PSL operator or word must turn up before the look ends. `report` ends it in `a report
    // "m";`, but not inside parentheses, so `(a report b -> c);` is still true. When the text
    // opens with a parenthesis, what is inside decides: `(a -> b);` is true and `(a) -> b;` is
    // false. A bracket alone proves nothing: `a[*2];` is a repetition, `v[2];` is not. Letter case
    // does not matter, as `ALWAYS a;` shows, and empty text gives false.
    const Row rows[] = {
        {"a -> b;", true},
        {"a <-> b;", true},
        {"a |=> b;", true},
        {"a report \"m\";", false},
        {"a severity error;", false},
        {"(a) report \"m\";", false},
        {"(a) -> b;", false},
        {"(a -> b);", true},
        {"(a report b -> c);", true},
        {"f(x) = '0';", false},
        {"always a;", true},
        {"ALWAYS a;", true},
        {"a until_ b;", true},
        {"next_event_a(c)[1 to 2](a);", true},
        {"{a; b};", true},
        {"a[*2];", true},
        {"v[2];", false},
        {"a", false},
        {"", false},
        {"a and b;", false},
        // the look stops at a word no property holds: the next statement or the end
        {"a\nassert b -> c;", false},
        {"a\nend architecture; -> b;", false},
        {"a\nl : process begin end process; -> b;", false},
    };
    // In `a\nassert b -> c;` an arrow does occur, yet the answer must be false, as it belongs to
    // the next statement. If the look ran on past `assert`, a plain assertion with a forgotten `;`
    // would be taken for PSL because of its neighbour.
    for (const Row& row : rows) {
        // Starts as the opposite of the expected answer, so the check below fails if the callback
        // does not run. With a fixed `false`, the rows that expect false would pass without the
        // look ever being called.
        bool got = !row.psl;
        // The callback writes to `got` by reference, so the answer can be read only after
        // parse_snippet has run it. The returned result is dropped, as the tree is of no interest
        // here.
        parse_snippet(row.text, [&](VhdlParser& p) {
            // Offset 0 starts the look at the cursor, here the first token. The loop after it
            // takes the tokens one by one, so the callback does not return with input unread; it
            // runs once the answer is stored and cannot affect it.
            got = grammar::looks_like_psl_property(p, 0);
            while (!p.at_end()) p.bump();
        });
        EXPECT_EQ(got, row.psl) << row.text;
    }
}

// `assert` starts both a VHDL assertion and a PSL directive, and what follows the word decides
// between them. With an offset the question can be asked while `assert` itself is still unread. In
// `assert a -> b;` the look from offset 1 must find the arrow and answer true.
TEST(GrammarConcurrent, LooksLikePslPropertyFromAnOffset) {
    bool got = false;
    parse_snippet("assert a -> b;", [&](VhdlParser& p) {
        // The start matters: a row of the test above has `assert` end the look, so the word is
        // stepped over here. The cursor itself does not move past it, and the loop that follows
        // consumes the text from `assert` on.
        got = grammar::looks_like_psl_property(p, 1);
        while (!p.at_end()) p.bump();
    });
    EXPECT_TRUE(got);
}

}  // namespace
}  // namespace vexa::syntax
