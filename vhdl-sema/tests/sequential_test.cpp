// Sequential statements from small files: the diagnostics of each rule, and the records that
// conditional forms, loops, waits and assignments become.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// The statements of the subprogram body named `name` (the last one analysed).
const std::vector<SeqStmt>* body_of(Db& db, std::string_view name) {
    // Declarations store their names as symbols, so the text is interned once and the loop
    // compares symbols. An operator is looked up with its quotes, as the call for "+" further down
    // does.
    Symbol s = intern_identifier(db, name);
    // Stays null when no body has this name. Callers test for that before they index the
    // statements.
    const std::vector<SeqStmt>* found = nullptr;
    // Walks the whole declaration table by index and does not stop at a match, so a later body
    // replaces an earlier one. With overloaded subprograms this yields the last one, so a test
    // should give the body it inspects a name of its own.
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const Decl& d = db.decls[DeclId(i)];
        if (d.name != s) continue;
        // Other kinds of declaration can share the name, such as a variable or a parameter; for
        // those get_if gives null and the condition below passes over them.
        const SubprogramData* sub = d.get_if<SubprogramData>();
        // A subprogram may be declared without having a body recorded here, so both the kind and
        // the body itself are tested before the statements are reached.
        if (sub && sub->body.kind == SubprogramImplKind::Body && sub->body.body)
            found = &sub->body.body->statements;
    }
    // The result points into the database and copies nothing. The harness must therefore outlive
    // it, and a test should finish adding files before it asks for a body.
    return found;
}

// Returns the source characters a span covers, taken from the file added last. It suits tests that
// add a single file; a span from an earlier file would be cut out of the wrong text. The view does
// not own its characters, so use it while the harness is alive.
std::string_view text_of(AnalysisHarness& h, Span span) {
    // File ids count from 0, so the last one is size() - 1. The end of a span is exclusive and
    // substr wants a length, hence end - start: the 21 characters of "s <= a when c else b;" come
    // from a span whose end is its start plus 21. A start past the end of the text makes substr
    // throw.
    return std::string_view(*h.design().files.text(FileId(h.design().files.size() - 1)))
        .substr(span.start, span.end - span.start);
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

struct DiagCase {
    // Used as the test's name suffix, so it must be unique among the rows and made of letters,
    // digits and underscores.
    const char* name;
    // Decides which rules apply. Two pairs of rows use the same source at different versions to
    // show a rule that changed between them.
    VhdlVersion version;
    const char* text;
    // The complete rendered diagnostics in source order, each as file:line:column, severity, code,
    // message, help where there is any, and the LRM clause. Lines and columns count from 1: in
    // WaitInFunction the wait is on the fourth line after four spaces, hence 4:5. Adjacent
    // literals join into one string, so a comma between them would turn one expected line into
    // two. An empty list means the source must be accepted.
    std::vector<std::string> want;
};

// Holds no state of its own; the version comes from the row, so each test builds its harness in
// the body.
class SequentialDiagnostics : public ::testing::TestWithParam<DiagCase> {};

// Runs one row: analyse its text at its version, then compare everything that was reported. The
// rows differ in data alone, so a new rule can be covered without a new test body.
TEST_P(SequentialDiagnostics, Lines) {
    const DiagCase& c = GetParam();
    AnalysisHarness h(c.version);
    // The result is ignored because many rows are meant to fail, and the comparison below decides
    // the outcome for both kinds. The file name must stay t.vhd, since the expected lines begin
    // with it.
    h.add("t.vhd", c.text);
    // Accepted statements count as well as rejected ones. In CaseChoiceLength the third case has
    // choices of the correct length 4, and a diagnostic for it would be an unexpected extra line.
    expect_lines(h.rendered(), c.want);
}

constexpr auto V93 = VhdlVersion::Vhdl1993;
// Used where the rule ended with VHDL-2008: reading an out port, and a slice as an element of an
// aggregate target. In the first of these, `v := o and o` reads the port twice yet expects one
// diagnostic, because the report is made once per statement.
constexpr auto V02 = VhdlVersion::Vhdl2002;
// The version of most rows. ReadOfOutPortIn2008 repeats the source of the VHDL-2002 row and
// expects nothing, which fixes the version at which the read becomes legal.
constexpr auto V08 = VhdlVersion::Vhdl2008;
// Used by the row that accepts `unaffected` as a variable's value; its twin at VHDL-2008 has the
// same source and expects the unsupported error.
constexpr auto V19 = VhdlVersion::Vhdl2019;

// Many rows also fix how analysis goes on after an error. A loop over a real range reports the
// range and skips its body, so nothing_here stays unreported, while an if with an undeclared
// condition still has its arm analysed and reports also_nope too. Case rows work on sets of
// values: for a subtype 0 to 3, the choices 0 and 2 to 3 leave 1 uncovered, and the null range 5
// to 4 covers nothing, so a later choice 4 is no duplicate.
const DiagCase kDiagCases[] = {
    {"WaitInFunction", V08, R"(package p is function f return integer; end;
package body p is
  function f return integer is begin
    wait for 1 ns; return 1;
  end;
end;)",
     {"t.vhd:4:5: error[misplaced] a function cannot contain a wait statement [LRM 10.2]"}},
    {"ReturnWithoutValueInFunction", V08, R"(package p is function f return integer; end;
package body p is
  function f return integer is begin return; end;
end;)",
     {"t.vhd:3:38: error[type-mismatch] a return statement in a function has an expression "
      "[LRM 10.13]"}},
    {"ReturnValueInProcedure", V08, R"(package p is procedure q; end;
package body p is
  procedure q is begin return 1; end;
end;)",
     {"t.vhd:3:24: error[type-mismatch] a return statement in a procedure has no expression "
      "[LRM 10.13]"}},
    {"ExitOutsideLoopAndNamingNoEnclosingLoop", V08, R"(package p is procedure q; end;
package body p is
  procedure q is begin
    exit;
    l1: loop exit; end loop;
    l2: loop exit l1; end loop;
  end;
end;)",
     {"t.vhd:4:5: error[misplaced] `exit` outside a loop, or the named loop does not enclose it "
      "[LRM 10.11]",
      "t.vhd:6:14: error[misplaced] `exit` outside a loop, or the named loop does not enclose it "
      "[LRM 10.11]"}},
    {"RealLoopRangeSkipsTheBody", V08, R"(package p is procedure q; end;
package body p is
  procedure q is begin
    for r in 0.0 to 1.0 loop nothing_here := 1; end loop;
  end;
end;)",
     {"t.vhd:4:5: error[type-mismatch] a loop parameter's range is discrete [LRM 10.10]"}},
    {"LoopParameterInvisibleAfterTheLoop", V08, R"(package p is procedure q; end;
package body p is
  procedure q is variable v : integer; begin
    for i in 0 to 3 loop v := i; end loop;
    v := i;
  end;
end;)",
     {"t.vhd:5:10: error[undeclared] `i` is not declared (help: check the spelling, or add the "
      "use clause that makes it visible) [LRM 12.3]"}},
    {"FailingIfConditionKeepsItsArm", V08, R"(package p is procedure q; end;
package body p is
  procedure q is variable v : integer; begin
    if nope then v := also_nope; elsif v = 1 then v := 2; else v := 3; end if;
  end;
end;)",
     {"t.vhd:4:8: error[undeclared] `nope` is not declared (help: check the spelling, or add the "
      "use clause that makes it visible) [LRM 12.3]",
      "t.vhd:4:23: error[undeclared] `also_nope` is not declared (help: check the spelling, or add "
      "the use clause that makes it visible) [LRM 12.3]"}},
    {"UnaffectedVariableValueBefore2019", V08, R"(package p is procedure q(c : boolean); end;
package body p is
  procedure q(c : boolean) is variable v, x : integer; begin
    v := x when c else unaffected;
  end;
end;)",
     {"t.vhd:4:24: error[unsupported] `unaffected` in a variable assignment needs VHDL-2019 "
      "(help: use an if statement, or analyze as VHDL-2019) [LRM 10.6.2.1]"}},
    {"UnaffectedVariableValueIn2019", V19, R"(package p is procedure q(c : boolean); end;
package body p is
  procedure q(c : boolean) is variable v, x : integer; begin
    v := x when c else unaffected;
  end;
end;)",
     {}},
    {"VariableAssignmentToPort", V08, R"(entity e is port (o : out bit); end;
architecture a of e is
  procedure q is begin o := '1'; end;
begin end;)",
     {"t.vhd:3:24: error[assignment-target] `o` is a port, which cannot be the target of this "
      "assignment (help: assign a signal with `o <= value;`) [LRM 10.6.2.1]"}},
    {"SignalOfPackageAssignedInPackageProcedure", V08, R"(package p is
  signal s : bit;
  procedure q(signal t : out bit);
end;
package body p is
  procedure q(signal t : out bit) is
    procedure inner is begin t <= '1'; end;
  begin
    t <= '0';
    s <= '1';
  end;
end;)",
     {"t.vhd:10:5: error[assignment-target] `s` is not a signal parameter of this procedure, "
      "which is not declared in a process: it can assign only its own signal parameters (and "
      "those of a procedure it is in) (help: pass `s` as a signal parameter of mode out or "
      "inout, or declare the procedure in the process that calls it) [LRM 10.5.2.2]"}},
    {"ReadOfOutPortBefore2008OncePerStatement", V02, R"(entity e is port (o : out bit); end;
architecture a of e is
  procedure q is variable v : bit; begin v := o and o; end;
begin end;)",
     {"t.vhd:3:42: error[wrong-kind] `o` is an out port: its value cannot be read (help: read it "
      "in VHDL-2008 or later, or use mode buffer or inout) [LRM 6.5.2]"}},
    {"ReadOfOutParameterInUnfoldedAssignments", V08, R"(package p is
  procedure q(c : boolean; signal o : out bit; signal t : out bit; variable v : out bit);
end;
package body p is
  procedure q(c : boolean; signal o : out bit; signal t : out bit; variable v : out bit) is
  begin
    v := '0' when c else o;
    t <= '0' when c else o;
    with c select t <= o when true, '1' when false;
  end;
end;)",
     {"t.vhd:7:5: error[wrong-kind] `o` is an out signal parameter: its value cannot be read "
      "[LRM 6.5.2]",
      "t.vhd:8:5: error[wrong-kind] `o` is an out signal parameter: its value cannot be read "
      "[LRM 6.5.2]",
      "t.vhd:9:5: error[wrong-kind] `o` is an out signal parameter: its value cannot be read "
      "[LRM 6.5.2]"}},
    {"ReadOfOutPortIn2008", V08, R"(entity e is port (o : out bit); end;
architecture a of e is
  procedure q is variable v : bit; begin v := o and o; end;
begin end;)",
     {}},
    {"OutSignalParameterRead", V08, R"(package p is procedure q(signal o : out bit); end;
package body p is
  procedure q(signal o : out bit) is variable v : bit; begin v := o; end;
end;)",
     {"t.vhd:3:62: error[wrong-kind] `o` is an out signal parameter: its value cannot be read "
      "[LRM 6.5.2]"}},
    {"ReadOfStringFileWithoutLength", V08, R"(package p is procedure q; end;
package body p is
  type sf is file of string;
  file f : sf;
  procedure q is variable s : string(1 to 4); variable n : natural; begin
    read(f, s);
    read(f, s, n);
  end;
end;)",
     {"t.vhd:6:5: error[file-read-form] READ of a file of STRING, an array type that is not "
      "fully constrained, has a LENGTH parameter: READ(F, VALUE) is not declared for it (help: "
      "call READ(F, VALUE, LENGTH), with a NATURAL variable for the length of the value read; "
      "or run with --compat, which accepts it and simulates it as written) [LRM 5.5.2]"}},
    {"ReadWithLengthOfConstrainedArrayFile", V08, R"(package p is procedure q; end;
package body p is
  subtype b8 is bit_vector(7 downto 0);
  type bf is file of b8;
  file g : bf;
  procedure q is variable b : b8; variable n : natural; begin
    read(g, b);
    read(g, b, n);
  end;
end;)",
     {"t.vhd:8:5: error[file-read-form] READ with LENGTH is declared only for a file of an array "
      "type that is not fully constrained, not for a file of B8 (help: call READ(F, VALUE), "
      "which the file type declares; or run with --compat, which accepts it and simulates it as "
      "written) [LRM 5.5.2]"}},
    {"CaseCoverageOfIntegerSubtype", V08, R"(package p is procedure q; end;
package body p is
  subtype small is integer range 0 to 3;
  procedure q is variable s : small; begin
    case s is when 0 => null; when 2 to 3 => null; end case;
  end;
end;)",
     {"t.vhd:5:5: error[range] no choice covers value 1 of the selector's subtype (help: add the "
      "missing values, or `when others =>`) [LRM 10.9]"}},
    {"CaseChoiceOutsideSubtypeAndWithOthers", V08, R"(package p is procedure q; end;
package body p is
  subtype small is integer range 0 to 3;
  procedure q is variable s : small; begin
    case s is when -1 => null; when others => null; end case;
    case s is when 0 | 2 to 3 => null; when others => null; end case;
  end;
end;)",
     {"t.vhd:5:20: error[range] value -1 of a choice is outside the selector's subtype [LRM 10.9]"}},
    {"CaseDuplicateEnumerationChoice", V08, R"(package p is procedure q; end;
package body p is
  procedure q is variable b : bit; begin
    case b is when '0' => null; when '0' | '1' => null; end case;
  end;
end;)",
     {"t.vhd:4:38: error[range] value '0' is chosen by more than one choice [LRM 10.9]"}},
    {"CaseDuplicateInRangeAndNullRange", V08, R"(package p is procedure q; end;
package body p is
  procedure q is variable i : integer; begin
    case i is when 1 to 5 => null; when 3 => null; when others => null; end case;
    case i is when 5 to 4 => null; when 4 => null; when others => null; end case;
  end;
end;)",
     {"t.vhd:4:41: error[range] value 3 is chosen by more than one choice [LRM 10.9]"}},
    {"CaseOthersPlacementAndStaticChoices", V08, R"(package p is
  generic (g : integer);
  procedure q;
end;
package body p is
  procedure q is variable i : integer; begin
    case i is when others => null; when 1 => null; end case;
    case i is when g => null; when others => null; end case;
  end;
end;)",
     {"t.vhd:7:5: error[syntax] `others` is the only choice of the last alternative [LRM 10.9]",
      "t.vhd:8:20: error[wrong-kind] the choices of a case statement must be locally static: no "
      "generics, signals, variables, deferred constants, user function calls, TIME literals or "
      "path names [LRM 9.4.2]"}},
    {"CaseChoiceLength", V08, R"(package p is procedure q; end;
package body p is
  subtype byte_text is string(1 to 8);
  procedure q is variable v : bit_vector(3 downto 0); variable t : byte_text; begin
    case v is when "000" => null; when others => null; end case;
    case t is when "abcd" => null; when others => null; end case;
    case v is when "0000" | "1111" => null; when others => null; end case;
  end;
end;)",
     {"t.vhd:5:20: error[type-mismatch] a choice of length 3 for a case expression of length 4 "
      "(help: every choice has the case expression's length) [LRM 10.9]",
      "t.vhd:6:20: error[type-mismatch] a choice of length 4 for a case expression of length 8 "
      "(help: every choice has the case expression's length) [LRM 10.9]"}},
    {"CaseSelectorsRefused", V08, R"(package p is procedure q; end;
package body p is
  type m2 is array (0 to 1, 0 to 1) of bit;
  procedure q is variable r : real; variable t : time; variable m : m2; begin
    case r is when others => null; end case;
    case t is when others => null; end case;
    case m is when others => null; end case;
    case? r is when others => null; end case?;
  end;
end;)",
     {"t.vhd:5:10: error[type-mismatch] a case expression is of a discrete type or a "
      "one-dimensional character array type, not REAL [LRM 10.9]",
      "t.vhd:6:10: error[type-mismatch] a case expression is of a discrete type or a "
      "one-dimensional character array type, not TIME [LRM 10.9]",
      "t.vhd:7:10: error[type-mismatch] a case expression is of a discrete type or a "
      "one-dimensional character array type, not M2 [LRM 10.9]",
      "t.vhd:8:11: error[type-mismatch] a matching case expression is of type BIT or STD_ULOGIC, "
      "or a one-dimensional array of them, not REAL [LRM 10.9]"}},
    {"ValueLengthForConstrainedVariable", V08, R"(package p is procedure q(c : boolean); end;
package body p is
  procedure q(c : boolean) is variable v : string(1 to 8); begin
    v := "abcd";
    v := "abcdefgh" when c else "ab";
  end;
end;)",
     {"t.vhd:4:10: error[type-mismatch] a value of 4 elements for a subtype of 8 [LRM 10.6.2.1]",
      "t.vhd:5:33: error[type-mismatch] a value of 2 elements for a subtype of 8 [LRM 10.6.2.1]"}},
    {"AssignmentTargetsRefused", V08, R"(package p is
  constant k : integer := 1;
  procedure q(variable x : in integer; signal s : out bit);
end;
package body p is
  procedure q(variable x : in integer; signal s : out bit) is
    variable v : integer;
    alias ka : integer is k;
  begin
    x := 1;
    s := '1';
    v <= 1;
    ka := 2;
    (v) := 3;
  end;
end;)",
     {"t.vhd:10:5: error[assignment-target] `x` is a variable of mode in: it can only be read "
      "(help: give it mode `out` or `inout` to assign it) [LRM 6.5.2]",
      "t.vhd:11:5: error[assignment-target] `s` is a signal, which cannot be the target of this "
      "assignment (help: assign a signal with `s <= value;`) [LRM 10.6.2.1]",
      "t.vhd:12:5: error[assignment-target] `v` is a variable, which cannot be the target of this "
      "assignment (help: assign a variable with `v := value;`) [LRM 10.5.2.1]",
      "t.vhd:13:5: error[assignment-target] `k` is a constant, which cannot be the target of this "
      "assignment [LRM 10.6.2.1]",
      "t.vhd:14:5: error[assignment-target] a name in parentheses is not a target: a target is a "
      "name, or an aggregate of names (help: write the name without parentheses; an aggregate of "
      "one element names its choice, as `(0 => a)`) [LRM 9.3.3.1]"}},
    {"DelayOfWrongType", V08, R"(package p is procedure q(signal s : out bit); end;
package body p is
  procedure q(signal s : out bit) is begin s <= '1' after 3; end;
end;)",
     {"t.vhd:3:59: error[type-mismatch] expected a value of type TIME, found UNIVERSAL_INTEGER "
      "[LRM 9.1]"}},
    {"WaitOnNameWithVariableIndex", V08,
     R"(package p is signal av : bit_vector(0 to 3); procedure q; end;
package body p is
  procedure q is variable i : integer; begin wait on av(i), av(1); end;
end;)",
     {"t.vhd:3:54: error[wrong-kind] the signals a wait statement waits on are static signal "
      "names [LRM 10.2]"}},
    {"ProcessStatementsTargetsAndNull", V08, R"(entity e is end;
architecture a of e is
  type pair is record x, y : bit; end record;
  signal s, t : bit;
  signal r : pair;
  function res(v : bit_vector) return bit is begin return v(0); end; signal g : res bit bus;
  signal v2 : bit_vector(0 to 1);
begin
  process
    procedure inner is begin s <= '1'; end;
    variable i : integer;
  begin
    s <= null;
    g <= null;
    (s, t) <= r;
    (s, t) <= "01";
    (s, t) <= force r;
    (v2(0), v2(0)) <= pair'(others => '0');
    (v2(i), t) <= pair'(others => '0');
    (others => s) <= v2;
    return;
    wait;
  end process;
  process (s) begin
    wait for 1 ns;
  end process;
  b: block (s = '1') begin
    process begin GUARD <= true; wait; end process;
  end block;
end;)",
     {"t.vhd:13:5: error[wrong-kind] `null` turns off a driver of a guarded signal, and `s` is not "
      "one (no `bus` or `register`) [LRM 10.5.2.2]",
      "t.vhd:16:5: error[type-from-context] the type of an aggregate target must be known from the "
      "value assigned (help: qualify the value with its type: `t'(...)`) [LRM 10.5.2.1]",
      "t.vhd:17:5: error[assignment-target] the target of a force or a release is a name, not an "
      "aggregate (help: force or release each signal on its own) [LRM 10.5.2.1]",
      "t.vhd:18:5: error[assignment-target] an aggregate target names the same object more than "
      "once [LRM 10.6.2.1]",
      "t.vhd:19:5: error[assignment-target] each element of an aggregate target is a locally "
      "static name [LRM 10.6.2.1]",
      "t.vhd:20:5: error[assignment-target] an aggregate target has no `others` choice: each "
      "element names its own target (help: name each element's index, or assign the rest "
      "separately) [LRM 10.5.2.1]",
      "t.vhd:21:5: error[misplaced] a return statement is only in a subprogram [LRM 10.13]",
      "t.vhd:25:5: error[misplaced] a process with a sensitivity list cannot contain a wait "
      "statement [LRM 11.3]",
      "t.vhd:28:19: error[wrong-kind] GUARD is the implicit signal of the guarded block: its guard "
      "expression gives its value, and nothing assigns it [LRM 11.2]"}},
    {"AggregateTargetSliceBefore2008", V02, R"(entity e is end;
architecture a of e is
  signal v : bit_vector(0 to 3);
  signal w : bit_vector(0 to 1);
  signal b : bit;
begin
  process begin
    (w, b, v(0)) <= bit_vector'("0101");
    wait;
  end process;
end;)",
     {"t.vhd:8:5: error[assignment-target] before VHDL-2008 each element of an aggregate target "
      "is of the element type, not a slice [LRM 10.6.2.1]"}},
    {"ProcedureNames", V08, R"(package pk is
  procedure run(x : integer);
  function run(x : integer) return integer;
  function only_f(x : integer) return integer;
end;
package body pk is
  procedure run(x : integer) is begin end;
  function run(x : integer) return integer is begin return x; end;
  function only_f(x : integer) return integer is begin return x; end;
end;
use work.pk.all;
entity e is end;
architecture a of e is
  type rec is record f : integer; end record;
begin
  process
    variable r : rec;
  begin
    work.pk.run(1);
    run(2);
    work.pk.only_f(1);
    r.f;
    e'path_name;
    wait;
  end process;
end;)",
     {"t.vhd:21:5: error[no-match] no visible procedure `only_f` matches these arguments "
      "(universal_integer) (help: check the argument types, and that the package declaring it is "
      "used) [LRM 12.5]",
      "t.vhd:22:5: error[wrong-kind] expected a procedure name [LRM 10.7]",
      "t.vhd:23:5: error[wrong-kind] expected a procedure name [LRM 10.7]"}},
    {"ChoiceFormsAndLoopParameterSelector", V08, R"(package p is procedure q; end;
package body p is
  type state_t is (idle, run, stop);
  subtype small is integer range 0 to 3;
  constant c_max : integer := 3;
  procedure q is
    variable st : state_t;
    variable x : small;
  begin
    for i in 0 to 3 loop
      case i is when 0 to 3 => null; end case;
    end loop;
    case st is when state_t'range => null; end case;
    case x is when small => null; end case;
    case x is when c_max => null; when 1 to 2 | 0 => null; end case;
    case x is when nope => null; when others => null; end case;
    case st is when idle | run => null; end case;
  end;
end;)",
     {"t.vhd:16:20: error[undeclared] `nope` is not declared (help: check the spelling, or add "
      "the use clause that makes it visible) [LRM 12.3]",
      "t.vhd:17:5: error[range] no choice covers value stop of the selector's subtype (help: add "
      "the missing values, or `when others =>`) [LRM 10.9]"}},
    {"DuplicateStatementLabel", V08, R"(package p is procedure q; end;
package body p is
  procedure q is
  begin
    l1: null;
    l1: loop exit l1; end loop;
  end;
end;)",
     {"t.vhd:6:5: error[redeclaration] `l1` is already declared in this region (help: rename one "
      "of the two declarations) [LRM 12.3]"}},
    {"SelectedAssignmentForms", V08, R"(entity e is end;
architecture a of e is
  signal s : bit;
  signal sel : bit;
  signal r : real;
begin
  process
    variable v : integer;
  begin
    with sel select v := 1 when '0', 2 when others;
    with sel select s <= force '1' when '0', '0' when others;
    with r select s <= '1' when 1.0, '0' when others;
    with sel select? s <= '1' when '0', '0' when others;
    with sel select v := 1 when '0';
    wait;
  end process;
end;)",
     {"t.vhd:12:10: error[type-mismatch] a selected assignment's expression is of a discrete type "
      "or a one-dimensional character array type, not REAL [LRM 10.5.4]",
      "t.vhd:14:5: error[range] no choice covers value '1' of the selector's subtype (help: add "
      "the missing values, or `when others =>`) [LRM 10.9]"}},
    {"GenericProcedureCalledWithAGenericMap", V08, R"(package g is
  procedure swap generic (type t) parameter (variable a, b : inout t);
  procedure plain(x : integer);
end;
package body g is
  procedure swap generic (type t) parameter (variable a, b : inout t) is
    variable tmp : t;
  begin
    tmp := a; a := b; b := tmp;
  end;
  procedure plain(x : integer) is begin end;
end;
use work.g.all;
entity e is end;
architecture a of e is
begin
  process
    variable x, y : integer;
    variable p, q : bit;
  begin
    swap generic map (t => integer) (x, y);
    swap generic map (t => bit) (p, q);
    swap generic map (t => bit) (x, y);
    plain generic map (t => bit) (1);
    wait;
  end process;
end;)",
     {"t.vhd:23:5: error[no-match] no visible procedure `swap` matches these arguments (INTEGER, "
      "INTEGER) (help: check the argument types, and that the package declaring it is used) "
      "[LRM 12.5]",
      "t.vhd:24:5: error[wrong-kind] `plain` is not a generic procedure, so it takes no generic "
      "map [LRM 4.4]"}},
};

// Names each test after its row, so a failure reads as
// Table/SequentialDiagnostics.Lines/CaseChoiceLength instead of ending in an index that moves when
// rows are inserted.
INSTANTIATE_TEST_SUITE_P(Table, SequentialDiagnostics, ::testing::ValuesIn(kDiagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Records

TEST(SequentialRecords, WaitSensitivityComesFromTheConditionOnlyWithoutAClause) {
    AnalysisHarness h;
    // The record tests need a source that analyses without error, because what follows reads the
    // resulting statements. ASSERT ends the test here if it does not.
    ASSERT_TRUE(h.add("t.vhd", R"(package p is signal clk, a, b : bit; procedure q; end;
package body p is
  procedure q is begin
    wait until clk = '1';
    wait on a until b = '1';
    wait;
  end;
end;)"));
    const auto* body = body_of(h.db(), "q");
    // The null check comes first and the size check second, which makes the indexes 0 to 2 below
    // valid.
    ASSERT_TRUE(body && body->size() == 3);
    // Turns the sensitivity of a wait into readable names by following each expression to its
    // declaration and that declaration's name. It expects a wait statement whose sensitivity
    // entries are plain signal names, as they are in this source; an indexed name would need other
    // handling.
    auto names = [&](const SeqStmt& s) {
        std::vector<std::string> out;
        for (ExprId e : s.get_if<WaitStmt>()->sensitivity)
            out.emplace_back(h.db().text(h.db().decls[h.db().exprs[e].decl()].name));
        return out;
    };
    // Without an on clause the signals are taken from the condition: `wait until clk = '1'` must
    // wake on clk, and the literal adds nothing.
    EXPECT_EQ(names((*body)[0]), std::vector<std::string>{"clk"});
    // A written on clause is the complete list. The condition reads b, but b must not be added, or
    // the wait would also wake on events of b.
    EXPECT_EQ(names((*body)[1]), std::vector<std::string>{"a"});
    const WaitStmt& plain = *(*body)[2].get_if<WaitStmt>();
    // A bare wait suspends for good. The record expresses this by having no signal, no condition
    // and no timeout, so a consumer has to treat the three absences together as a wait without
    // end.
    EXPECT_TRUE(plain.sensitivity.empty() && !plain.condition && !plain.timeout);
}

TEST(SequentialRecords, ExitNamesTheOuterLoopAndNextTheInnermost) {
    AnalysisHarness h;
    // The label is declared as outer and used as OUTER, so the test also covers the
    // case-insensitive matching of VHDL identifiers. The exit has a label of its own, which must
    // not be taken for the loop it leaves.
    ASSERT_TRUE(h.add("t.vhd", R"(package p is procedure q(done : boolean); end;
package body p is
  procedure q(done : boolean) is begin
    outer: loop
      for i in 0 to 3 loop
        lbl: exit OUTER when done;
        next;
      end loop;
    end loop;
  end;
end;)"));
    const auto* body = body_of(h.db(), "q");
    ASSERT_TRUE(body && body->size() == 1);
    const LoopStmt& outer = *(*body)[0].get_if<LoopStmt>();
    ASSERT_EQ(outer.body.size(), 1u);
    const LoopStmt& inner = *outer.body[0].get_if<LoopStmt>();
    // Exits and nexts refer to loops by id, so nested loops need different ids; with equal ones
    // the checks below could not tell which loop is meant.
    EXPECT_NE(outer.loop_id, inner.loop_id);
    EXPECT_EQ(inner.scheme.kind, LoopSchemeKind::For);
    // The parameter of a for loop is a declaration in its own right, and the scheme refers to it
    // by id. The row LoopParameterInvisibleAfterTheLoop covers the other side, that its name ends
    // with the loop.
    EXPECT_EQ(h.db().decls[inner.scheme.parameter].kind(), DeclKind::LoopParameter);
    ASSERT_EQ(inner.body.size(), 2u);
    const ExitStmt* exit = inner.body[0].get_if<ExitStmt>();
    ASSERT_TRUE(exit);
    // The named loop wins over the innermost one: the exit sits in the for loop but carries the id
    // of the plain loop around it.
    EXPECT_EQ(exit->loop_id, outer.loop_id);
    // The when part stays on the exit itself. It is not unfolded into an if statement, unlike the
    // conditional assignments and returns in the tests below.
    EXPECT_TRUE(exit->condition.has_value());
    // Without a label, next belongs to the closest enclosing loop. The id is filled in during
    // analysis, so later users need not search outwards for it.
    EXPECT_EQ(inner.body[1].get_if<NextStmt>()->loop_id, inner.loop_id);
}

TEST(SequentialRecords, ConditionalSignalAssignmentUnfoldsIntoIfWithTheWholeSpan) {
    AnalysisHarness h;
    // Four statements, one for each form: conditional with else, inertial with a reject limit,
    // transport with two elements, and conditional without else.
    ASSERT_TRUE(h.add("t.vhd", R"(package p is procedure q(signal s : out bit; a, b : bit; c : boolean); end;
package body p is
  procedure q(signal s : out bit; a, b : bit; c : boolean) is begin
    s <= a when c else b;
    s <= reject 2 ns inertial a after 5 ns;
    s <= transport a after 1 ns, b after 2 ns;
    s <= a when c;
  end;
end;)"));
    const auto* body = body_of(h.db(), "q");
    ASSERT_TRUE(body && body->size() == 4);
    // `a when c else b` becomes an if with one arm for c, and the final value goes to the
    // otherwise list instead of a second arm without a condition.
    const IfStmt& cond = *(*body)[0].get_if<IfStmt>();
    ASSERT_EQ(cond.arms.size(), 1u);
    ASSERT_EQ(cond.otherwise.size(), 1u);
    // The span of the if runs from the target to the semicolon, although the source contains no if
    // statement.
    EXPECT_EQ(text_of(h, (*body)[0].span), "s <= a when c else b;");
    // The assignments made by the unfolding take over the span of the whole statement. This is why
    // the row ReadOfOutParameterInUnfoldedAssignments expects its errors at column 5, where the
    // statement starts, and not at the name o that is read.
    EXPECT_EQ(cond.arms[0].statements[0].span, (*body)[0].span);
    EXPECT_EQ(cond.otherwise[0].span, (*body)[0].span);
    EXPECT_EQ(cond.otherwise[0].kind(), SeqStmtKind::SignalAssign);

    const SignalAssignStmt& rej = *(*body)[1].get_if<SignalAssignStmt>();
    EXPECT_EQ(rej.mechanism, DelayMechanism::RejectInertial);
    // The reject limit of 2 ns is kept apart from the waveform, where the 5 ns delay belongs to
    // the single element.
    ASSERT_TRUE(rej.reject.has_value());
    ASSERT_EQ(rej.waveform.size(), 1u);
    EXPECT_TRUE(rej.waveform[0].after.has_value());

    const SignalAssignStmt& tr = *(*body)[2].get_if<SignalAssignStmt>();
    EXPECT_EQ(tr.mechanism, DelayMechanism::Transport);
    // One element for each value and delay pair, here a after 1 ns and b after 2 ns, inside a
    // single assignment statement.
    EXPECT_EQ(tr.waveform.size(), 2u);

    const IfStmt& one = *(*body)[3].get_if<IfStmt>();
    EXPECT_EQ(one.arms.size(), 1u);
    // With no else there is nothing to do when c is false, so the list stays empty and no
    // assignment is made up for that case.
    EXPECT_TRUE(one.otherwise.empty());
}

TEST(SequentialRecords, ConditionalReturnAndUnaffectedIn2019) {
    // VHDL-2019 is requested explicitly because conditional returns belong to that version.
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    ASSERT_TRUE(h.add("t.vhd", R"(package p is function f(x : integer; c : boolean) return integer; procedure q(c : boolean); end;
package body p is
  function f(x : integer; c : boolean) return integer is begin
    return x when c else unaffected;
    return 0;
  end;
  procedure q(c : boolean) is begin return when c; end;
end;)"));
    const auto* f = body_of(h.db(), "f");
    // The conditional return counts as one statement, so f has two: the if it unfolds into and the
    // final `return 0`.
    ASSERT_TRUE(f && f->size() == 2);
    const IfStmt& r = *(*f)[0].get_if<IfStmt>();
    ASSERT_EQ(r.arms.size(), 1u);
    ASSERT_EQ(r.arms[0].statements.size(), 1u);
    EXPECT_TRUE(r.arms[0].statements[0].get_if<ReturnStmt>()->value.has_value());
    // An `unaffected` branch produces no statement at all. `return x when c else unaffected`
    // therefore equals an if around `return x`, and when c is false control reaches `return 0`.
    EXPECT_TRUE(r.otherwise.empty());
    const auto* q = body_of(h.db(), "q");
    ASSERT_TRUE(q && q->size() == 1);
    const IfStmt& w = *(*q)[0].get_if<IfStmt>();
    ASSERT_EQ(w.arms.size(), 1u);
    // In a procedure the condition moves to the arm of the if and the return inside it has no
    // value, so `return when c` is not mistaken for returning c.
    EXPECT_FALSE(w.arms[0].statements[0].get_if<ReturnStmt>()->value.has_value());
}

TEST(SequentialRecords, IfArmsCaseAlternativesAndSelectedAssignment) {
    AnalysisHarness h;
    ASSERT_TRUE(h.add("t.vhd", R"(package p is procedure q(signal s : out bit; sel : bit; a, b : bit); end;
package body p is
  procedure q(signal s : out bit; sel : bit; a, b : bit) is variable v : integer; begin
    if a = '1' then v := 1; elsif b = '1' then v := 2; else v := 3; end if;
    case sel is when '0' => when others => null; end case;
    with sel select s <= a when '0', b when others;
  end;
end;)"));
    const auto* body = body_of(h.db(), "q");
    ASSERT_TRUE(body && body->size() == 3);
    const IfStmt& i = *(*body)[0].get_if<IfStmt>();
    // The if and each elsif are arms in source order, while the else part is kept separately:
    // three branches in the source give two arms and one otherwise statement.
    EXPECT_EQ(i.arms.size(), 2u);
    EXPECT_EQ(i.otherwise.size(), 1u);
    const CaseStmt& c = *(*body)[1].get_if<CaseStmt>();
    ASSERT_EQ(c.alternatives.size(), 2u);
    // The alternative for '0' has no statements but must still be recorded. If it were dropped,
    // the value '0' would fall to the others alternative.
    EXPECT_TRUE(c.alternatives[0].statements.empty());
    // Others is stored as a choice with its own kind, so an alternative for the remaining values
    // has the same shape as any other.
    EXPECT_EQ(c.alternatives[1].choices[0].kind, ChoiceKind::Others);
    // A selected signal assignment has no record of its own. It becomes a case on the selector
    // with one alternative for each value, which lets the coverage and duplicate rules for case
    // apply to it, as the row SelectedAssignmentForms shows.
    const CaseStmt& sel = *(*body)[2].get_if<CaseStmt>();
    ASSERT_EQ(sel.alternatives.size(), 2u);
    // Each alternative holds exactly one assignment with the span of the complete statement, the
    // same rule as for the unfolded conditional assignment above.
    for (const CaseAlternative& alt : sel.alternatives) {
        ASSERT_EQ(alt.statements.size(), 1u);
        EXPECT_EQ(alt.statements[0].kind(), SeqStmtKind::SignalAssign);
        EXPECT_EQ(alt.statements[0].span, (*body)[2].span);
    }
}

TEST(SequentialRecords, ProcedureCallsKeepArgumentsAndTheProtectedObject) {
    AnalysisHarness h;
    // The source sets a call through a protected object with every argument left out against an
    // ordinary call that names its second parameter.
    ASSERT_TRUE(h.add("t.vhd", R"(package pk is
  type counter is protected
    procedure add(n : integer := 1);
  end protected;
  procedure twice(a, b : integer := 0);
end;
package body pk is
  type counter is protected body
    variable total : integer := 0;
    procedure add(n : integer := 1) is begin total := total + n; end;
  end protected body;
  procedure twice(a, b : integer := 0) is begin end;
  shared variable c : counter;
  procedure use_them is begin
    c.add;
    twice(b => 2);
  end;
end;)"));
    const auto* body = body_of(h.db(), "use_them");
    ASSERT_TRUE(body && body->size() == 2);
    const ProcedureCallStmt& m = *(*body)[0].get_if<ProcedureCallStmt>();
    EXPECT_EQ(h.db().text(h.db().decls[m.procedure].name), "add");
    // For `c.add` the record keeps the object next to the procedure, because the declaration of
    // add alone does not say whose variables the call works on.
    ASSERT_TRUE(m.object.has_value());
    // There is one slot for each formal parameter, not for each argument written: add has the
    // parameter n, so the call without arguments still has one slot.
    EXPECT_EQ(m.arguments.size(), 1u);
    const ProcedureCallStmt& t = *(*body)[1].get_if<ProcedureCallStmt>();
    ASSERT_EQ(t.arguments.size(), 2u);
    // Slots follow the order of the parameters. In `twice(b => 2)` the first slot, for a, is empty
    // and stands for the default, while the named argument goes to the second. A user of the
    // record must therefore take an empty slot as the default value and not skip it.
    EXPECT_FALSE(t.arguments[0].has_value());
    EXPECT_TRUE(t.arguments[1].has_value());
    // An ordinary procedure has no object, which is how the record tells the two kinds of call
    // apart.
    EXPECT_FALSE(t.object.has_value());
}

TEST(SequentialRecords, SequentialBlockDeclaresInItsOwnRegion) {
    // A block among sequential statements is accepted from VHDL-2019 on, so the version is stated
    // here.
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    ASSERT_TRUE(h.add("t.vhd", R"(package p is procedure q; end;
package body p is
  procedure q is begin
    blk: block is
      variable t : integer;
    begin
      t := 1;
      report "x" severity note;
      assert t = 1;
    end block;
  end;
end;)"));
    const auto* body = body_of(h.db(), "q");
    ASSERT_TRUE(body && body->size() == 1);
    const BlockStmt& b = *(*body)[0].get_if<BlockStmt>();
    ASSERT_EQ(b.declarations.size(), 1u);
    // Follows the variable t to its region, which must be that of the block and not that of the
    // procedure. This keeps the name local: it ends with the block and does not collide with a t
    // declared in q.
    EXPECT_EQ(h.db().regions[h.db().decls[b.declarations[0]].region].kind, RegionKind::Block);
    // The declaration of t is listed separately above, so just the assignment, the report and the
    // assertion count as statements.
    ASSERT_EQ(b.statements.size(), 3u);
    EXPECT_EQ(b.statements[0].kind(), SeqStmtKind::VariableAssign);
    EXPECT_TRUE(b.statements[1].get_if<ReportStmt>()->severity.has_value());
    // Clauses that were not written stay empty. The assertion has no report text, and the record
    // leaves it so instead of storing the standard's default message.
    EXPECT_FALSE(b.statements[2].get_if<AssertStmt>()->report.has_value());
}

}  // namespace
}  // namespace vexa::sema::testing

namespace vexa::sema::testing {
namespace {

// A package and body of the shape of the arithmetic packages: loops, variables, case
// statements, returns and calls of the package's own functions.
constexpr const char* kArithmeticPackage = R"(package arith is
  type ulogic is ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-');
  type uvec is array (natural range <>) of ulogic;
  type uns is array (natural range <>) of ulogic;
  function to_x01(b : ulogic) return ulogic;
  function resize(arg : uns; new_size : natural) return uns;
  function "+"(l, r : uns) return uns;
  function to_integer(arg : uns) return natural;
  function to_uns(arg, size : natural) return uns;
  function "<"(l, r : uns) return boolean;
  function is_x(arg : uns) return boolean;
  procedure clear(variable v : inout uns);
end;
package body arith is
  constant nau : uns(0 downto 1) := (others => '0');

  function to_x01(b : ulogic) return ulogic is
  begin
    case b is
      when '0' | 'L' => return '0';
      when '1' | 'H' => return '1';
      when others => return 'X';
    end case;
  end function;

  function is_x(arg : uns) return boolean is
  begin
    for i in arg'range loop
      case arg(i) is
        when 'U' | 'X' | 'Z' | 'W' | '-' => return true;
        when others => null;
      end case;
    end loop;
    return false;
  end function;

  function resize(arg : uns; new_size : natural) return uns is
    constant arg_left : integer := arg'length - 1;
    alias xarg : uns(arg_left downto 0) is arg;
    variable result : uns(new_size - 1 downto 0) := (others => '0');
  begin
    if new_size < 1 then
      return nau;
    end if;
    if xarg'length = 0 then
      return result;
    end if;
    if result'length < arg'length then
      result(result'left downto 0) := xarg(result'left downto 0);
    else
      result(result'left downto xarg'left + 1) := (others => '0');
      result(xarg'left downto 0) := xarg;
    end if;
    return result;
  end function;

  function "+"(l, r : uns) return uns is
    constant size : natural := l'length;
    alias xl : uns(size - 1 downto 0) is l;
    alias xr : uns(size - 1 downto 0) is r;
    variable result : uns(size - 1 downto 0);
    variable carry : ulogic := '0';
    variable bl, br : ulogic;
  begin
    if l'length < 1 or r'length < 1 then
      return nau;
    end if;
    if is_x(l) or is_x(r) then
      result := (others => 'X');
      return result;
    end if;
    for i in 0 to size - 1 loop
      bl := to_x01(xl(i));
      br := to_x01(xr(i));
      if (bl = '1' and br = '1') or (bl = '1' and carry = '1') or (br = '1' and carry = '1') then
        if bl = br and br = carry then result(i) := '1'; else result(i) := '0'; end if;
        carry := '1';
      else
        if bl = '1' or br = '1' or carry = '1' then result(i) := '1'; else result(i) := '0'; end if;
        carry := '0';
      end if;
    end loop;
    return result;
  end function;

  function to_integer(arg : uns) return natural is
    alias xarg : uns(arg'length - 1 downto 0) is arg;
    variable result : natural := 0;
  begin
    if arg'length < 1 then
      return 0;
    end if;
    for i in xarg'range loop
      result := result + result;
      if to_x01(xarg(i)) = '1' then
        result := result + 1;
      end if;
    end loop;
    return result;
  end function;

  function to_uns(arg, size : natural) return uns is
    variable result : uns(size - 1 downto 0);
    variable i_val : natural := arg;
  begin
    if size < 1 then return nau; end if;
    for i in 0 to result'left loop
      if (i_val mod 2) = 0 then result(i) := '0'; else result(i) := '1'; end if;
      i_val := i_val / 2;
    end loop;
    while i_val > 0 loop
      i_val := i_val / 2;
      exit when i_val = 0;
    end loop;
    return result;
  end function;

  function "<"(l, r : uns) return boolean is
  begin
    return to_integer(l) < to_integer(r);
  end function;

  procedure clear(variable v : inout uns) is
  begin
    for i in v'range loop
      v(i) := '0';
      next when i = v'low;
    end loop;
  end procedure;
end;)";

// The parameter is the version itself, since all cases share one source text.
class ArithmeticShape : public ::testing::TestWithParam<VhdlVersion> {};

// One text is analysed at each version, so it has to keep to the syntax the oldest of them
// accepts. A change that uses a newer form would fail at VHDL-1993.
TEST_P(ArithmeticShape, AnalysesWithoutDiagnostics) {
    AnalysisHarness h(GetParam());
    h.add("arith.vhd", kArithmeticPackage);
    // Compared before the body is looked up, so an analysis error appears as its own message and
    // not just as a missing or short body.
    expect_lines(h.rendered(), {});
    // The name of an operator includes its quotes, which need escaping here. The text contains a
    // declaration and a body of "+", and the lookup returns the statements of the body.
    const auto* add = body_of(h.db(), "\"+\"");
    ASSERT_NE(add, nullptr);
    // Counts the outermost statements: the check for empty operands, the check for unknown values,
    // the loop and the final return. The statements nested in the loop belong to it and are not
    // counted.
    EXPECT_EQ(add->size(), 4u);
}

// There is no name function here, so GoogleTest numbers the cases in the order given: /0 is
// VHDL-1993, /1 is VHDL-2008 and /2 is VHDL-2019. Adding a version at the front would renumber the
// others.
INSTANTIATE_TEST_SUITE_P(Versions, ArithmeticShape,
                         ::testing::Values(VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2008,
                                           VhdlVersion::Vhdl2019));

}  // namespace
}  // namespace vexa::sema::testing
