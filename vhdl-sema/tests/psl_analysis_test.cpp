// PSL directives analysed into their equivalent processes: the property, sequence and built-in
// records, the hidden objects, the signal lists and the diagnostics.

#include <gtest/gtest.h>

#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/psl_records.h"
#include "vhdl-sema/psl_text.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sema::testing {
namespace {

constexpr std::string_view kSignals =
    "signal a, b, c, req, ack, rst, clk, clk2 : boolean; signal x, y : integer; "
    "signal sl : std_logic; signal v : bit_vector(3 downto 0); "
    "signal bv : boolean_vector(0 to 3);";

// The design: `decls` in the architecture's declarative part, `stmts` in its statements.
std::string design(std::string_view decls, std::string_view stmts) {
    return fmt::format(
        "library ieee; use ieee.std_logic_1164.all;\nentity e is end;\n"
        "architecture a of e is {} {}\nbegin\n{}\nend;",
        kSignals, decls, stmts);
}

const ConcurrentPart* arch_part(AnalysisHarness& h) {
    Db& db = h.db();
    const DesignLibrary& work = db.libraries[*h.library("work")];
    auto found = library_architecture(db, work, intern(db, "e"), intern(db, "a"));
    if (!found) return nullptr;
    return statement_part(db, *found);
}

// The processes of the architecture that hold a directive, in statement order.
std::vector<const ConcProcess*> directive_processes(AnalysisHarness& h) {
    std::vector<const ConcProcess*> out;
    const ConcurrentPart* part = arch_part(h);
    if (!part) return out;
    for (const ConcStmt& s : part->statements) {
        const ConcProcess* p = s.get_if<ConcProcess>();
        if (!p || !p->body || p->body->statements.empty()) continue;
        if (p->body->statements.front().get_if<PslStmt>()) out.push_back(p);
    }
    return out;
}

const PslDirective& directive_of(const ConcProcess& p) {
    return *p.body->statements.front().get_if<PslStmt>()->directive;
}

std::vector<std::string> property_texts(AnalysisHarness& h) {
    std::vector<std::string> out;
    for (const ConcProcess* p : directive_processes(h))
        out.push_back(psl_property_text(h.db(), directive_of(*p).prop));
    return out;
}

std::string sensitivity_text(AnalysisHarness& h, const ConcProcess& p) {
    std::string out;
    for (ExprId e : p.sensitivity) {
        if (!out.empty()) out += ", ";
        out += psl_expr_text(h.db(), e);
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) { return fmt::format("{}", fmt::join(lines, "\n")); }

TEST(PslAnalysis, PropertyRecords) {
    struct Case {
        const char* decls;
        const char* stmts;
        std::vector<std::string> props;
    };
    const Case cases[] = {
        {"", "assert always (req -> next ack);",
         {"Always{Implies{req, Next{1, 1, all true, strong false, Boolean ack}}}"}},
        {"", "assert always {req} |=> {ack}!;",
         {"Always{Suffix{Boolean req, next_cycle true, Sequence{Boolean ack, strong true}}}"}},
        {"", "assert next_a[2 to 4] a; assert next_e[2 to 4] a; assert next![3] a; assert next[0] a;",
         {"Next{2, 4, all true, strong false, Boolean a}",
          "Next{2, 4, all false, strong false, Boolean a}",
          "Next{3, 3, all true, strong true, Boolean a}",
          "Next{0, 0, all true, strong false, Boolean a}"}},
        {"", "assert next_event(b)(a);",
         {"Suffix{Repeat{Boolean b, Goto, 1, 1}, next_cycle false, Boolean a}"}},
        {"", "assert next_event_a(b)[2 to 3](a);",
         {"And(Suffix{Repeat{Boolean b, Goto, 2, 2}, next_cycle false, Boolean a}, "
          "Suffix{Repeat{Boolean b, Goto, 3, 3}, next_cycle false, Boolean a})"}},
        {"", "assert next_event_e!(b)[2 to 3](a);",
         {"And(Or(Suffix{Repeat{Boolean b, Goto, 2, 2}, next_cycle false, Boolean a}, "
          "Suffix{Repeat{Boolean b, Goto, 3, 3}, next_cycle false, Boolean a}), "
          "Sequence{Repeat{Boolean b, Goto, 2, 2}, strong true})"}},
        {"", "assert a until! b; assert a until!_ b; assert a before_ b;",
         {"Until{Boolean a, b, strong true, inclusive false}",
          "Until{Boolean a, b, strong true, inclusive true}",
          "Before{a, b, strong false, inclusive true}"}},
        {"", "assert always a async_abort rst; assert always a sync_abort rst; assert always a abort rst;",
         {"Always{Abort{Boolean a, rst, async true}}", "Always{Abort{Boolean a, rst, async false}}",
          "Always{Abort{Boolean a, rst, async false}}"}},
        {"", "assert never {a; b};", {"Never{Concat(Boolean a, Boolean b)}"}},
        {"", "assert always[3] a;", {"Always{Boolean a}"}},
        {"", "assert always ({a; b} @ clk);",
         {"Always{Clocked{Sequence{Concat(Boolean a, Boolean b), strong false}, clk}}"}},
        {"", "assert always ((a -> b) @ clk);", {"Always{Clocked{Implies{a, Boolean b}, clk}}"}},
        // The directive's own clock is kept apart.
        {"", "assert (a -> b) @ clk;", {"Implies{a, Boolean b}"}},
        {"", "assert always (a -> next b) and (always b);",
         {"Always{And(Implies{a, Next{1, 1, all true, strong false, Boolean b}}, Always{Boolean b})}"}},
        {"", "assert always (a <-> b);", {"Always{Iff{a, b}}"}},
        {"", "assert eventually! a;", {"Eventually{Boolean a}"}},
        // The replicated values joined from the left.
        {"", "assert forall i in {0, 1, 2} : always bv(i);",
         {"And(And(Always{Boolean bv(i)}, Always{Boolean bv(i)}), Always{Boolean bv(i)})"}},
        {"", "assert forall i in {3} : always bv(i);", {"Always{Boolean bv(i)}"}},
        {"", "assert (forall i in {0, 1} : always bv(i)) @ rising_edge(sl);",
         {"And(Always{Boolean bv(i)}, Always{Boolean bv(i)})"}},
        // Named declarations expand with their actuals.
        {"", "sequence s (boolean x; boolean y) is {x; y}; assert always s(a, b);",
         {"Always{Sequence{Concat(Boolean a, Boolean b), strong false}}"}},
        {"", "sequence s (boolean x) is {x; x}; sequence t (boolean y) is {s(y)}; assert always t(c);",
         {"Always{Sequence{Concat(Boolean c, Boolean c), strong false}}"}},
        {"", "property p is always a; assert p;", {"Always{Boolean a}"}},
        // Formals written PSL's way and VHDL's way.
        {"", "sequence s (boolean x, y; sequence z) is {x; z; y}; assert always s(a, b, {c});",
         {"Always{Sequence{Concat(Concat(Boolean a, Boolean c), Boolean b), strong false}}"}},
        {"", "property p (constant i : natural; signal k, m : boolean) is always (k -> bv(i) = m); "
             "assert p(1, a, b);",
         {"Always{Implies{a, Boolean \"=\"(bv(1), b)}}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stmts);
        AnalysisHarness h;
        h.add("t.vhd", design(c.decls, c.stmts));
        EXPECT_EQ(joined(h.rendered()), "");
        EXPECT_EQ(joined(property_texts(h)), joined(c.props));
    }
}

TEST(PslAnalysis, SequenceRecords) {
    struct Case {
        const char* cover;
        const char* seq;
    };
    const Case cases[] = {
        {"{a; b[*2]; c}",
         "Concat(Concat(Boolean a, Repeat{Boolean b, Consecutive, 2, 2}), Boolean c)"},
        {"{a[*]}", "Repeat{Boolean a, Consecutive, 0, inf}"},
        {"{a[+]}", "Repeat{Boolean a, Consecutive, 1, inf}"},
        {"{a[*2 to inf]}", "Repeat{Boolean a, Consecutive, 2, inf}"},
        {"{a; [*3]}", "Concat(Boolean a, Repeat{-, Consecutive, 3, 3})"},
        {"{req[->]}", "Repeat{Boolean req, Goto, 1, 1}"},
        {"{req[=2 to 4]}", "Repeat{Boolean req, NonConsecutive, 2, 4}"},
        {"{a && b}", "And(Boolean a, Boolean b, true)"},
        {"{a & b}", "And(Boolean a, Boolean b, false)"},
        {"{a & b; c}", "And(Boolean a, Concat(Boolean b, Boolean c), false)"},
        {"{a : b}", "Fusion(Boolean a, Boolean b)"},
        {"{a | b}", "Or(Boolean a, Boolean b)"},
        {"{a within b}", "Within(Boolean a, Boolean b)"},
        {"{{a; b} @ rising_edge(sl); c}",
         "Concat(Clocked{Concat(Boolean a, Boolean b), rising_edge(sl)}, Boolean c)"},
        {"{sl}", "Boolean sl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        AnalysisHarness h;
        h.add("t.vhd", design("", fmt::format("cover {};", c.cover)));
        EXPECT_EQ(joined(h.rendered()), "");
        EXPECT_EQ(joined(property_texts(h)), fmt::format("Sequence{{{}, strong false}}", c.seq));
    }
}

// Each refused form: its one diagnostic, rule and LRM section.
TEST(PslAnalysis, Diagnostics) {
    struct Case {
        const char* decls;
        const char* stmts;
        const char* diagnostic;  // rendered from the rule on
    };
    const Case cases[] = {
        {"", "assert always prev(x, 0) = 1;",
         "error[type-mismatch] the number of cycles back must be a static integer of at least 1 [LRM 11.5]"},
        {"", "assert forall i in {0 to 65536} : always bv(0);",
         "error[unsupported] a `forall` over more than 65536 values is not supported [LRM 11.5]"},
        {"", "assert forall w(0 to 16) in boolean : always a;",
         "error[unsupported] a `forall` over more than 65536 combinations of values is not supported [LRM 11.5]"},
        {"", "assert forall w(3 downto 0) in boolean : always a;",
         "error[type-mismatch] the index range of a `forall` parameter is `low to high`, both static [LRM 11.5]"},
        {"", "assert forall i in {3 to 1} : always a;",
         "error[type-mismatch] a range of a `forall` value set has static bounds, the left one at most the right one [LRM 11.5]"},
        {"", "assert forall i in {x} : always a;",
         "error[type-mismatch] each value of a `forall` value set is static [LRM 11.5]"},
        {"", "assert a xor (next b);",
         "error[type-mismatch] `xor` does not apply to properties [LRM 11.5]"},
        {"", "assert never always a;",
         "error[type-mismatch] expected a sequence, found a property [LRM 11.5]"},
        {"", "assert next_a[4 to 2] a;",
         "error[range] the range of cycles must be finite and ascending [LRM 11.5]"},
        {"", "assert next_a[2 to inf] a;",
         "error[range] the range of cycles must be finite and ascending [LRM 11.5]"},
        {"", "assert next_event(b)[0](a);",
         "error[range] the occurrences must be a finite ascending range from 1 [LRM 11.5]"},
        {"", "sequence s (boolean x, y) is {x; y}; assert always s(a);",
         "error[association] expected 2 actuals, found 1 [LRM 11.5]"},
        {"", "cover forall i in {0, 1} : {bv(i)};",
         "error[wrong-kind] `forall` replicates a property, of an `assert` or `assume`; `cover` and `restrict` take a sequence [LRM 11.5]"},
        {"", "assert always forall i in {0 to 3} : bv(i);",
         "error[wrong-kind] `forall` stands at the start of a directive's property, before any other operator (IEEE 1850 6.2.3) [LRM 11.5]"},
        {"", "assert always (prev(x, 2, clk) = 1);",
         "error[unsupported] a clock argument of `prev` is not supported yet (help: a call with a clock is a sequence (IEEE 1850 B.4.3): it can be a whole Boolean of a sequence or property; inside an expression, write `{...} @ clk` around the Boolean, and `prev` without the clock) [LRM 11.5]"},
        {"", "assert always onehot(v, v);",
         "error[association] `onehot` takes one argument [LRM 11.5]"},
        {"", "assert always prev(nondet_vector(4, {'0', '1'})) = v;",
         "error[type-from-context] the type of `nondet_vector` must be known from its context (help: qualify it, as in `bit_vector'(nondet_vector(8, {'0', '1'}))`) [LRM 11.5]"},
        {"", "assert always prev(x, nondet_vector(4, {'0', '1'})) = 3;",
         "error[type-mismatch] `nondet_vector` gives a one-dimensional array, not a value of type INTEGER [LRM 11.5]"},
        {"", "cover {a union b};",
         "error[type-mismatch] expected a sequence, found a property (`union`) [LRM 11.5]"},
        {"", "assert always a union b;",
         "error[unsupported] PSL `union` is not supported here [LRM 11.5]"},
        {"", "assert always {a[*n]};",
         "error[undeclared]"},
        {"", "assert always {a[*x]};",
         "error[range] a PSL count must be a static integer of at least 0 [LRM 11.5]"},
        {"", "assert always {a; b} -> c;",
         "error[type-mismatch] expected a Boolean here, not a property or sequence [LRM 11.5]"},
        {"", "sequence s (boolean x) is {x}; assert always s'event;",
         "error[wrong-kind] `'event` of a property or sequence with formals (help: name a directive of it, with its actuals, instead) [LRM 16.2.7]"},
        // The faults mended.
        {"", "cover {a[*3 to 1]};",
         "error[range] the count range of a repetition must be ascending: low to high, low at most high [LRM 11.5]"},
        {"", "cover {a[->3 downto 1]};",
         "error[range] the count range of a repetition must be ascending: low to high, low at most high [LRM 11.5]"},
        {"", "cover {a[*inf]};",
         "error[range] `inf` stands only as the upper bound of a count range, as in `[*2 to inf]` [LRM 11.5]"},
        {"", "cover {a[=inf to 3]};",
         "error[range] `inf` stands only as the upper bound of a count range, as in `[*2 to inf]` [LRM 11.5]"},
        {"", "cover {a[*4294967296]};",
         "error[range] a PSL count must be at most 4294967295 [LRM 11.5]"},
        {"", "sequence s is {a; s}; cover s;",
         "error[unsupported] PSL declarations nest more than 64 deep here: does `s` use itself? [LRM 11.5]"},
        {"", "assert always (v = nondet_vector(65537, {'0', '1'}));",
         "error[unsupported] a `nondet_vector` of more than 65536 elements is not supported [LRM 11.5]"},
        {"", "assert forall w(0 to 70000) in {0} : always a;",
         "error[unsupported] a `forall` index range of more than 65536 indices is not supported [LRM 11.5]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stmts);
        AnalysisHarness h;
        h.add("t.vhd", design(c.decls, c.stmts));
        std::vector<std::string> lines = h.rendered();
        ASSERT_FALSE(lines.empty());
        std::string first = lines.front();
        size_t at = first.find(": error[");
        ASSERT_NE(at, std::string::npos) << first;
        EXPECT_TRUE(first.substr(at + 2).starts_with(c.diagnostic)) << joined(lines);
    }
}

// The limits hold exactly at their bounds.
TEST(PslAnalysis, ForallLimitsAccepted) {
    for (const char* stmt : {"assert forall i in {0 to 65535} : always bv(0);",
                             "assert forall w(0 to 15) in boolean : always a;",
                             "assert forall w(0 to 100) in {0} : always a;"}) {
        SCOPED_TRACE(stmt);
        AnalysisHarness h;
        h.add("t.vhd", design("", stmt));
        EXPECT_EQ(joined(h.rendered()), "");
        EXPECT_EQ(directive_processes(h).size(), 1u);
    }
}

// The handshake design: label objects, status variables and signal lists.
TEST(PslAnalysis, LabelledDirectivesUnderADefaultClock) {
    AnalysisHarness h;
    h.add("t.vhd", design("default clock is rising_edge(sl);",
                          "a1: assert always (req -> next ack);\n"
                          "c1: cover {req; ack} report \"handshake\";\n"
                          "assert always (a -> next b);"));
    ASSERT_EQ(joined(h.rendered()), "");
    std::vector<const ConcProcess*> ps = directive_processes(h);
    ASSERT_EQ(ps.size(), 3u);
    Db& db = h.db();
    for (size_t i = 0; i < 2; ++i) {
        const ConcProcess& p = *ps[i];
        const PslDirective& d = directive_of(p);
        SCOPED_TRACE(i);
        EXPECT_EQ(sensitivity_text(h, p), "sl");
        ASSERT_EQ(p.body->declarations.size(), 1u);
        const Decl& status = db.decls[p.body->declarations[0]];
        EXPECT_EQ(db.text(status.name), "psl status");
        LiteralValue init = db.exprs.literal(*status.as<ObjectData>().default_value);
        EXPECT_EQ(init.position, i == 0 ? 1u : 0u);
        ASSERT_EQ(p.body->statements.size(), 2u);
        const SignalAssignStmt* assign = p.body->statements[1].get_if<SignalAssignStmt>();
        ASSERT_NE(assign, nullptr);
        EXPECT_EQ(psl_expr_text(db, assign->target), i == 0 ? "a1'signal" : "c1'signal");
        EXPECT_EQ(d.clock.has_value(), true);
        EXPECT_EQ(psl_expr_text(db, *d.clock), "rising_edge(sl)");
        EXPECT_EQ(d.verb, i == 0 ? PslVerb::Assert : PslVerb::Cover);
        EXPECT_EQ(db.text(db.decls[*d.event].name), i == 0 ? "a1'event" : "c1'event");
        EXPECT_EQ(db.text(db.decls[*d.status_now].name), i == 0 ? "a1'signal now" : "c1'signal now");
    }
    EXPECT_TRUE(directive_of(*ps[1]).report.has_value());
    // The unlabelled one: no status, no assignment.
    EXPECT_TRUE(ps[2]->body->declarations.empty());
    EXPECT_EQ(ps[2]->body->statements.size(), 1u);
    EXPECT_EQ(db.psl_default_clocks.size(), 1u);
    // Two event objects, each with the directive's signal list.
    EXPECT_EQ(db.psl_event_signals.size(), 2u);
}

// Each directive takes the default clock in force where it stands; a clock that fails is
// reported once.
TEST(PslAnalysis, DefaultClocksInOrder) {
    AnalysisHarness h;
    h.add("t.vhd", design("default clock is rising_edge(sl);",
                          "assert always a;\n"
                          "default clock is clk;\n"
                          "assert always b;\n"
                          "b1: block begin assert always c; end block;"));
    ASSERT_EQ(joined(h.rendered()), "");
    AnalysisHarness failing;
    failing.add("t.vhd", design("default clock is undeclared_clock;", "assert always a;"));
    std::vector<std::string> lines = failing.rendered();
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_NE(lines[0].find("`undeclared_clock` is not declared"), std::string::npos);
    std::vector<const ConcProcess*> ps = directive_processes(h);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(psl_expr_text(h.db(), *directive_of(*ps[0]).clock), "rising_edge(sl)");
    EXPECT_EQ(psl_expr_text(h.db(), *directive_of(*ps[1]).clock), "clk");
}

// A fairness directive's Booleans are analysed; it gives no statement.
TEST(PslAnalysis, Fairness) {
    AnalysisHarness h;
    h.add("t.vhd", design("", "fairness a; strong fairness b, c;"));
    EXPECT_EQ(joined(h.rendered()), "");
    ASSERT_NE(arch_part(h), nullptr);
    EXPECT_TRUE(directive_processes(h).empty());
    AnalysisHarness bad;
    bad.add("t.vhd", design("", "fairness x + 1; strong fairness b, undeclared_name;"));
    std::vector<std::string> lines = bad.rendered();
    ASSERT_EQ(lines.size(), 2u) << joined(lines);
    EXPECT_NE(lines[1].find("`undeclared_name` is not declared"), std::string::npos);
}

TEST(PslAnalysis, SignalLists) {
    struct Case {
        const char* decls;
        const char* stmts;
        const char* sensitivity;
    };
    const Case cases[] = {
        {"", "assert always (a -> next b);", "a, b"},
        {"default clock is rising_edge(clk);", "assert always a async_abort rst;", "clk, rst"},
        {"default clock is rising_edge(clk);", "assert always a sync_abort rst;", "clk"},
        {"default clock is rising_edge(clk);", "assert always rose(a, clk2);", "clk, clk2"},
        {"", "assert always (prev(x) = y);", "y, x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stmts);
        AnalysisHarness h;
        h.add("t.vhd", design(c.decls, c.stmts));
        ASSERT_EQ(joined(h.rendered()), "");
        std::vector<const ConcProcess*> ps = directive_processes(h);
        ASSERT_EQ(ps.size(), 1u);
        EXPECT_EQ(sensitivity_text(h, *ps[0]), c.sensitivity);
    }
}

TEST(PslAnalysis, BuiltinCalls) {
    AnalysisHarness h;
    h.add("t.vhd", design("", "assert always (rose(a) and prev(x) = 1 and countones(v) = 2);\n"
                              "assert always PREV(x, 3) = 1;"));
    ASSERT_EQ(joined(h.rendered()), "");
    std::vector<const ConcProcess*> ps = directive_processes(h);
    ASSERT_EQ(ps.size(), 2u);
    Db& db = h.db();
    const PslDirective& d = directive_of(*ps[0]);
    ASSERT_EQ(d.functions.size(), 3u);
    EXPECT_EQ(db.text(db.decls[d.functions[0].var].name), "psl Rose #0");
    EXPECT_EQ(db.text(db.decls[d.functions[1].var].name), "psl Prev #1");
    EXPECT_EQ(db.text(db.decls[d.functions[2].var].name), "psl Countones #2");
    EXPECT_EQ(d.functions[1].depth, 1u);
    // prev keeps its argument as the initial value, with its type.
    const ObjectData& prev = db.decls[d.functions[1].var].as<ObjectData>();
    EXPECT_EQ(psl_expr_text(db, *prev.default_value), "x");
    EXPECT_EQ(db.text(db.types[prev.type].name), "integer");
    EXPECT_EQ(ps[0]->body->declarations.size(), 3u);
    // A second directive numbers from 0 again; the name in capitals is the built-in.
    const PslDirective& d2 = directive_of(*ps[1]);
    ASSERT_EQ(d2.functions.size(), 1u);
    EXPECT_EQ(db.text(db.decls[d2.functions[0].var].name), "psl Prev #0");
    EXPECT_EQ(d2.functions[0].depth, 3u);
}

// A visible function of a built-in's name hides the built-in; outside a directive the name is
// an ordinary name.
TEST(PslAnalysis, BuiltinNamesHidden) {
    AnalysisHarness h;
    h.add("t.vhd", design("function rose(x : boolean) return boolean is begin return x; end;",
                          "assert always rose(a);"));
    ASSERT_EQ(joined(h.rendered()), "");
    std::vector<const ConcProcess*> ps = directive_processes(h);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_TRUE(directive_of(*ps[0]).functions.empty());
    AnalysisHarness h2;
    h2.add("t.vhd", design("signal prev_count : integer;", "assert prev(x) = 1;"));
    EXPECT_NE(joined(h2.rendered()), "");  // an ordinary, undeclared name
}

TEST(PslAnalysis, EndedAndDeclarationEvents) {
    AnalysisHarness h;
    h.add("t.vhd", design("", "sequence s is {a; b};\n"
                              "assert always (ended({a; b}) -> c);\n"
                              "assert always (s'event -> c);\n"
                              "assert always (ended({b; a}) -> c);"));
    ASSERT_EQ(joined(h.rendered()), "");
    std::vector<const ConcProcess*> ps = directive_processes(h);
    // Three hidden directives (two `ended`, one declaration) before the three of the source.
    ASSERT_EQ(ps.size(), 6u);
    Db& db = h.db();
    EXPECT_TRUE(directive_of(*ps[0]).quiet);
    EXPECT_EQ(directive_of(*ps[0]).verb, PslVerb::Cover);
    EXPECT_EQ(db.text(db.decls[*directive_of(*ps[0]).event].name), "ended'event 0");
    EXPECT_EQ(db.text(db.decls[*directive_of(*ps[1]).event].name), "s'event");
    EXPECT_EQ(db.text(db.decls[*directive_of(*ps[2]).event].name), "ended'event 2");
    // A reader of an event object is sensitive to what the directive behind it reads.
    EXPECT_EQ(sensitivity_text(h, *ps[3]), "a, b, c");
    const PslDirective& reader = directive_of(*ps[3]);
    ASSERT_EQ(reader.read_objects.size(), 1u);
    EXPECT_EQ(db.text(db.decls[reader.read_objects[0]].name), "ended'event 0");
}

TEST(PslAnalysis, LabelAttributes) {
    AnalysisHarness h;
    h.add("t.vhd", design("", "a1: assert always a;\n"
                              "assert always (a1'signal and a1'event and a1'event);"));
    ASSERT_EQ(joined(h.rendered()), "");
    std::vector<const ConcProcess*> ps = directive_processes(h);
    ASSERT_EQ(ps.size(), 2u);
    Db& db = h.db();
    const PslDirective& d = directive_of(*ps[1]);
    std::vector<std::string> reads;
    for (DeclId r : d.read_objects) reads.push_back(std::string(db.text(db.decls[r].name)));
    std::sort(reads.begin(), reads.end());
    EXPECT_EQ(joined(reads), "a1'event\na1'signal now");
}

// The directive of a verification unit is analysed for each binding: here one inherited by
// units bound to two architectures.
TEST(PslAnalysis, VunitDirectives) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\n"
          "architecture a of e is signal a, b : boolean; begin end;\n"
          "architecture b of e is signal a, b : boolean; begin end;\n"
          "vunit base { assert always (a -> b); }\n"
          "vunit v1 (e(a)) { inherit base; }\n"
          "vunit v2 (e(b)) { inherit base; }");
    EXPECT_EQ(joined(h.rendered()), "");
    Db& db = h.db();
    EXPECT_TRUE(db.psl_directive_site.has_value());
    size_t directives = 0;
    for (const auto& [arch, joined_units] : db.architecture_vunits)
        for (const JoinedVunit& u : joined_units.units) {
            if (!u.part) continue;
            for (const ConcStmt& st : u.part->statements) {
                const ConcProcess* p = st.get_if<ConcProcess>();
                if (p && p->body && !p->body->statements.empty() &&
                    p->body->statements.front().get_if<PslStmt>()) {
                    ++directives;
                    EXPECT_EQ(psl_property_text(db, directive_of(*p).prop),
                              "Always{Implies{a, Boolean b}}");
                }
            }
        }
    EXPECT_EQ(directives, 2u);
}

// The `'event` of a declaration whose region has no statement part analysed after it.
TEST(PslAnalysis, DeclarationEventNeverUpdated) {
    AnalysisHarness h;
    h.add("t.vhd", design("", "process\n  sequence s is {a; b};\nbegin\n"
                              "  wait until s'event;\nend process;"));
    std::string all = joined(h.rendered());
    EXPECT_NE(all.find("error[unsupported] `s'event` is never updated here: the statements of the "
                       "region that declares `s` are not analysed after this name (help: use the "
                       "`'event` of a labelled directive over it) [LRM 11.5]"),
              std::string::npos)
        << all;
}

}  // namespace
}  // namespace vexa::sema::testing
