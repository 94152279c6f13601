/*
 * Checks how PSL sequences and properties are rewritten tick by tick, and how directives in VHDL
 * text become such trees. The stepping tests feed one tick of atom values to a derive or step call
 * and compare the printed form of the result with a string, so operand order and node choice count
 * as well as meaning. An atom source that logs its requests shows which atoms were read. The
 * lowering tests analyse a small design, lower its directives and compare printed trees, atom
 * counts and clock flags. One further test covers seeds, draws and value equality.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/bodies.h"
#include "sim/debug_form.h"
#include "sim/interp/psl.h"
#include "sim/psl.h"
#include "sim/value.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

std::string form(const LSeq& s) {
    std::string out;
    DebugWriter w(out);
    format_debug(w, s);
    return out;
}
std::string form(const LProp& p) {
    std::string out;
    DebugWriter w(out);
    format_debug(w, p);
    return out;
}

// Atom values of one tick from a table; records which atoms were asked.
class FixedAtoms final : public PslAtomSource {
public:
    explicit FixedAtoms(std::vector<bool> values, std::vector<uint32_t> async = {})
        : values_(std::move(values)), async_(std::move(async)) {}
    std::expected<bool, std::string> value(uint32_t atom) override {
        // Logged before the range check, so a failing request is logged too. Repeated requests add
        // repeated entries; a test that cares only about which atoms were read must remove
        // duplicates first.
        asked.push_back(atom);
        // An atom past the end of the table is an error, not false. A source with an empty table
        // therefore fails on its first request, which is how error propagation is tested.
        if (atom >= values_.size()) return std::unexpected(std::string("no such atom"));
        return bool(values_[atom]);
    }
    // Async atoms are kept apart from the tick's values: an atom can be false at the tick and
    // still have been seen since the last one. This query leaves `asked` untouched.
    bool async_seen(uint32_t atom) const override {
        for (uint32_t a : async_)
            if (a == atom) return true;
        return false;
    }
    std::vector<uint32_t> asked;

private:
    std::vector<bool> values_;
    std::vector<uint32_t> async_;
};

SeqRef atom(uint32_t n, bool negated = false) { return psl_seq_atom(n, negated); }

// Builds a property node from positional arguments; `a` and `b` become `atom` and `atom2`, and
// fields a kind does not use keep their defaults. There is no parameter for `async`, so the
// asynchronous aborts below fill an LProp by hand.
PropRef prop(LPropKind kind, std::vector<PropRef> props = {}, std::vector<SeqRef> seqs = {},
             uint32_t a = 0, uint32_t b = 0, bool strong = false, bool inclusive = false,
             uint32_t count = 0, bool next_cycle = false) {
    LProp p;
    p.kind = kind;
    p.props = std::move(props);
    p.seqs = std::move(seqs);
    p.atom = a;
    p.atom2 = b;
    p.strong = strong;
    p.inclusive = inclusive;
    p.count = count;
    p.next_cycle = next_cycle;
    return psl_prop_make(std::move(p));
}

// Joins the derivatives with "; " in the order they were produced, so order and duplicates are
// part of the expected text: an `Or` of two true atoms gives "Empty; Empty". No derivatives,
// meaning the sequence cannot go on, gives an empty string.
std::string derived(const SeqRef& s, std::vector<bool> values) {
    FixedAtoms src(std::move(values));
    std::vector<SeqRef> out;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so need a
    // void function.
    EXPECT_TRUE(psl_seq_derive(s, src, out).has_value());
    std::string text;
    for (const SeqRef& d : out) text += (text.empty() ? "" : "; ") + form(*d);
    return text;
}

// The edge list of sequence derivatives, over hand-built nodes.
TEST(PslProgression, SequenceDerivatives) {
    struct Case {
        const char* what;
        SeqRef seq;
        std::vector<bool> values;
        const char* derivatives;
    };
    const SeqRef a0 = atom(0), a1 = atom(1);
    // In the first cat case the left is a0[*0:1] and both atoms are true. Consuming a0 leaves
    // Empty, and Empty followed by a1 simplifies to Atom(1). The left may also match no ticks, so
    // a1 can start now and its own derivative, Empty, comes second. In the last case one true tick
    // uses up a repetition, turning 3..5 into 2..4.
    const Case cases[] = {
        {"negated atom, atom false", atom(0, true), {false}, "Empty"},
        {"negated atom, atom true", atom(0, true), {true}, ""},
        {"cat whose left can end: continuations, then the right's derivatives",
         psl_seq_cat(psl_seq_repeat(a0, 0, 1), a1), {true, true}, "Atom(1, false); Empty"},
        {"fuse whose left ends: the right starts at this tick, no empty-left fuse",
         psl_seq_pair(LSeqKind::Fuse, a0, a1), {true, true}, "Empty"},
        {"fuse whose left goes on", psl_seq_pair(LSeqKind::Fuse, psl_seq_cat(a0, a0), a1),
         {true, false}, "Fuse(Atom(0, false), Atom(1, false))"},
        {"or: left first", psl_seq_pair(LSeqKind::Or, a0, a1), {true, true}, "Empty; Empty"},
        {"and-len of two ends", psl_seq_pair(LSeqKind::AndLen, a0, a1), {true, true}, "Empty"},
        {"rep with no maximum keeps itself",
         psl_seq_repeat(a0, 0, std::nullopt), {true},
         "Rep(Atom(0, false), 0, None)"},
        {"rep with maximum 1 leaves the operand's derivatives", psl_seq_repeat(a0, 1, 1), {true},
         "Empty"},
        {"rep counts down", psl_seq_repeat(a0, 3, 5), {true}, "Rep(Atom(0, false), 2, Some(4))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(derived(c.seq, c.values), c.derivatives);
    }
}

TEST(PslProgression, AndLenWithoutLeftDerivativesLeavesTheRightUnread) {
    FixedAtoms src({false, true});
    std::vector<SeqRef> out;
    // Both sides of AndLen must match over the same ticks. Atom 0 is false, so the left has
    // nothing to pair with and atom 1 need not be read, although it is true.
    ASSERT_TRUE(psl_seq_derive(psl_seq_pair(LSeqKind::AndLen, atom(0), atom(1)), src, out));
    EXPECT_TRUE(out.empty());
    // The braces make a vector with one element, atom 0; parentheses would make an empty one.
    EXPECT_EQ(src.asked, std::vector<uint32_t>{0});
}

TEST(PslProgression, BuildersSimplifyOnlyWhatTheySay) {
    // A maximum of 0 wins over the minimum of 2 and gives Empty. The next two lines show that an
    // impossible range such as 3..1, and a plain 1..1, stay as Rep nodes.
    EXPECT_EQ(form(*psl_seq_repeat(atom(0), 2, 0)), "Empty");
    EXPECT_EQ(form(*psl_seq_repeat(atom(0), 3, 1)), "Rep(Atom(0, false), 3, Some(1))");
    EXPECT_EQ(form(*psl_seq_repeat(atom(0), 1, 1)), "Rep(Atom(0, false), 1, Some(1))");
    // Empty takes no ticks, so it drops out of a cat. True takes a tick and has to stay.
    EXPECT_EQ(form(*psl_seq_cat(psl_seq_empty(), atom(2))), "Atom(2, false)");
    EXPECT_EQ(form(*psl_seq_cat(psl_seq_true(), atom(2))), "Cat(True, Atom(2, false))");
    // Without operands each builder returns its neutral value, True for and, False for or. The
    // lines below show that equal operands collapse, that one False decides an and, and that a
    // nested or is flattened into its parent in order.
    EXPECT_EQ(form(*psl_prop_and({})), "True");
    EXPECT_EQ(form(*psl_prop_or({})), "False");
    EXPECT_EQ(form(*psl_prop_and({psl_prop_atom(1), psl_prop_atom(1)})), "Atom(1)");
    EXPECT_EQ(form(*psl_prop_and({psl_prop_atom(1), psl_prop_false(), psl_prop_atom(2)})), "False");
    EXPECT_EQ(form(*psl_prop_or({psl_prop_atom(1), psl_prop_or({psl_prop_atom(2), psl_prop_atom(3)})})),
              "Or([Atom(1), Atom(2), Atom(3)])");
    // Equal trees built apart are equal and hash equal.
    const SeqRef x = psl_seq_cat(atom(0), psl_seq_repeat(atom(1), 0, std::nullopt));
    const SeqRef y = psl_seq_cat(atom(0), psl_seq_repeat(atom(1), 0, std::nullopt));
    EXPECT_TRUE(psl_seq_eq(*x, *y));
    EXPECT_EQ(x->hash, y->hash);
    // The same tree with an upper bound of 3 instead of none must compare unequal, so the bound
    // takes part in the comparison.
    EXPECT_FALSE(psl_seq_eq(*x, *psl_seq_cat(atom(0), psl_seq_repeat(atom(1), 0, 3))));
}

// Steps of properties over several ticks: each tick's atom values and the property after it.
TEST(PslProgression, PropertySteps) {
    // `ticks` and `after` run in parallel: after[i] is the form once ticks[i] has been applied.
    // They must have the same length, since the loop indexes `after` by the tick number without a
    // check.
    struct Case {
        const char* what;
        PropRef start;
        std::vector<std::vector<bool>> ticks;
        std::vector<const char*> after;
    };
    const PropRef p1 = psl_prop_atom(1);
    // In the |=> case atom 0 matches at tick 0, which leaves Atom(1) for tick 1; atom 1 being
    // false at tick 0 does no harm. Next with count 2 goes to 1, then 0, and reads its operand at
    // the third tick. When the until condition holds at once, the plain form is True without its
    // operand, whereas the inclusive form still needs atom 0 at that tick and fails.
    const Case cases[] = {
        {"seq over two ticks, the second atom read only at the second",
         prop(LPropKind::Seq, {}, {psl_seq_cat(atom(0), atom(1))}),
         {{true, true}, {true, false}},
         {"Seq([Atom(1, false)], false)", "False"}},
        {"seq whose states die", prop(LPropKind::Seq, {}, {atom(0)}), {{false}}, {"False"}},
        {"not-seq whose states die", prop(LPropKind::NotSeq, {}, {atom(0)}), {{false}}, {"True"}},
        {"suffix |=>: the consequent next tick",
         prop(LPropKind::Suffix, {p1}, {atom(0)}, 0, 0, false, false, 0, true),
         {{true, false}, {false, true}},
         {"Atom(1)", "True"}},
        {"suffix whose antecedent cannot match",
         prop(LPropKind::Suffix, {p1}, {atom(0)}, 0, 0, false, false, 0, true), {{false}}, {"True"}},
        {"before, both at once, inclusive", prop(LPropKind::Before, {}, {}, 0, 1, false, true),
         {{true, true}}, {"True"}},
        {"before, both at once, exclusive", prop(LPropKind::Before, {}, {}, 0, 1, false, false),
         {{true, true}}, {"False"}},
        {"before, neither", prop(LPropKind::Before, {}, {}, 0, 1), {{false, false}},
         {"Before(0, 1, false, false)"}},
        {"until whose condition holds at once", prop(LPropKind::Until, {psl_prop_atom(0)}, {}, 1),
         {{false, true}}, {"True"}},
        {"until inclusive steps its operand", prop(LPropKind::Until, {psl_prop_atom(0)}, {}, 1, 0, false, true),
         {{false, true}}, {"False"}},
        {"next counts down", prop(LPropKind::Next, {p1}, {}, 0, 0, false, false, 2),
         {{false, false}, {false, false}, {false, true}},
         {"Next(1, false, Atom(1))", "Next(0, false, Atom(1))", "True"}},
        {"always keeps itself", prop(LPropKind::Always, {p1}), {{false, true}, {false, false}},
         {"Always(Atom(1))", "False"}},
        {"eventually holds once", prop(LPropKind::Eventually, {p1}), {{false, false}, {false, true}},
         {"Eventually(Atom(1))", "True"}},
        {"implies with a false condition", prop(LPropKind::Implies, {p1}, {}, 0), {{false, false}},
         {"True"}},
        {"iff", prop(LPropKind::Iff, {}, {}, 0, 1), {{true, true}, {true, false}}, {"True", "True"}},
        {"abort discharged asynchronously",
         [] {
             LProp p;
             p.kind = LPropKind::Abort;
             p.props = {prop(LPropKind::Always, {psl_prop_atom(1)})};
             p.atom = 0;
             // With async set, but atom 0 neither true at this tick nor seen since the last one,
             // the abort does not fire. The node stays in place around its stepped operand.
             p.async = true;
             return psl_prop_make(p);
         }(),
         {{false, true}}, {"Abort(Always(Atom(1)), 0, true)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Carries the result of one tick into the next, while each tick gets a source of its own
        // because a source holds the values of a single tick.
        PropRef p = c.start;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            FixedAtoms src(c.ticks[i]);
            auto r = psl_prop_step(p, src);
            // Has to be an ASSERT: the result is dereferenced on the next line.
            ASSERT_TRUE(r.has_value());
            p = *r;
            EXPECT_EQ(form(*p), c.after[i]) << "tick " << i;
        }
    }
}

TEST(PslProgression, AndStopsAtTheFirstFalseAndAtomsAreAskedLazily) {
    const PropRef p = prop(LPropKind::And, {psl_prop_atom(0), psl_prop_atom(1)});
    // Atom 1 is true but must not be read, since atom 0 has already made the and False.
    FixedAtoms src({false, true});
    auto r = psl_prop_step(p, src);
    ASSERT_TRUE(r);
    EXPECT_EQ(form(**r), "False");
    EXPECT_EQ(src.asked, std::vector<uint32_t>{0});
    // An abort seen asynchronously since the last tick.
    LProp a;
    a.kind = LPropKind::Abort;
    a.props = {prop(LPropKind::Always, {psl_prop_atom(1)})};
    a.atom = 0;
    a.async = true;
    // Atom 0 is false at the tick but listed as seen asynchronously. Atom 1 is false as well, so
    // the inner always would fail; the result is True only because the abort takes precedence.
    FixedAtoms seen({false, false}, {0});
    auto d = psl_prop_step(psl_prop_make(a), seen);
    ASSERT_TRUE(d);
    EXPECT_EQ(form(**d), "True");
    // An error stops the step and is handed up.
    FixedAtoms none({});
    EXPECT_FALSE(psl_prop_step(p, none).has_value());
}

// A remembered step gives what the step gives and asks the same atoms, for every tick's values.
TEST(PslProgression, RememberedStepsAgreeWithSteps) {
    // Here `next_cycle` is false, so the consequent, atom 2, is due at the same tick as the
    // antecedent, atom 0. The third tick below has atom 0 true and atom 2 false, which violates
    // the property; the ticks after it step a property that has already failed.
    const PropRef start = prop(LPropKind::Always,
                               {prop(LPropKind::Suffix, {psl_prop_atom(2)}, {atom(0)}, 0, 0, false,
                                     false, 0, false)});
    const std::vector<std::vector<bool>> ticks = {
        {true, false, true}, {false, true, true}, {true, false, false}, {true, false, true},
        {false, false, false}, {true, true, false}};
    // Declared outside the rounds on purpose: the second round repeats the same properties and
    // values, so it meets steps the memo has already been given.
    PslStepMemo memo;
    for (int round = 0; round < 2; ++round) {
        PropRef direct = start, remembered = start;
        for (const std::vector<bool>& values : ticks) {
            // Two sources with equal values, so that the requests of the direct step and of the
            // remembered step are logged separately.
            FixedAtoms a(values), b(values);
            auto x = psl_prop_step(direct, a);
            auto y = memo.step(remembered, b);
            ASSERT_TRUE(x && y);
            EXPECT_EQ(form(**x), form(**y));
            // The tick's source caches values: what counts is which atoms were asked.
            auto distinct = [](std::vector<uint32_t> v) {
                // std::unique removes only neighbouring duplicates, so the sort has to come first.
                // It also makes the comparison independent of the order of requests.
                std::sort(v.begin(), v.end());
                v.erase(std::unique(v.begin(), v.end()), v.end());
                return v;
            };
            EXPECT_EQ(distinct(a.asked), distinct(b.asked));
            direct = *x;
            remembered = *y;
        }
    }
    // Agreement alone would also hold for a memo that stored nothing and stepped each time.
    EXPECT_GT(memo.size(), 0u);
}

TEST(PslProgression, AcceptableAtTheEnd) {
    struct Case {
        PropRef p;
        bool acceptable;
    };
    // What is still pending at the end passes when weak and fails when strong: the same Seq is
    // acceptable or not by its flag alone. Eventually fails although its strong flag is not set.
    // And without operands passes, Or without operands fails, and one acceptable operand is enough
    // for Or.
    const Case cases[] = {
        {psl_prop_true(), true},
        {psl_prop_false(), false},
        {prop(LPropKind::Seq, {}, {atom(0)}, 0, 0, false), true},
        {prop(LPropKind::Seq, {}, {atom(0)}, 0, 0, true), false},
        {prop(LPropKind::Eventually, {psl_prop_atom(0)}), false},
        {prop(LPropKind::And, {}), true},
        {prop(LPropKind::Or, {}), false},
        {prop(LPropKind::Or, {psl_prop_false(), psl_prop_atom(0)}), true},
        {prop(LPropKind::Until, {psl_prop_atom(0)}, {}, 1, 0, true), false},
        {prop(LPropKind::Before, {}, {}, 0, 1, false), true},
    };
    for (const Case& c : cases) {
        // These cases have no description, so the printed property identifies the failing one.
        SCOPED_TRACE(form(*c.p));
        EXPECT_EQ(psl_prop_acceptable_at_end(*c.p), c.acceptable);
    }
}

// Pending attempts of `{a} |=> {b[*100]}` merge: the live states stay bounded by the distinct
// derivatives, however many ticks pass.
TEST(PslProgression, MergedAttemptsStayBounded) {
    // With both atoms true, an attempt starts at 100 repetitions after its antecedent matches,
    // counts down to 1 over the next ticks and then holds. That gives about a hundred distinct
    // pending forms, which is where the bound at the end comes from.
    const PropRef start =
        prop(LPropKind::Suffix, {prop(LPropKind::Seq, {}, {psl_seq_repeat(atom(1), 100, 100)})},
             {atom(0)}, 0, 0, false, false, 0, true);
    std::vector<PropRef> pending;
    for (int t = 0; t < 400; ++t) {
        pending.push_back(start);
        FixedAtoms src({true, true});
        std::vector<PropRef> next;
        for (const PropRef& p : pending) {
            auto r = psl_prop_step(p, src);
            ASSERT_TRUE(r);
            // A finished attempt has nothing left to check and is dropped, otherwise the list
            // would keep True nodes.
            if ((*r)->kind == LPropKind::True) continue;
            bool seen = false;
            // Attempts are compared by structure, since equal properties can come from different
            // starting ticks.
            for (const PropRef& q : next) seen = seen || psl_prop_eq(*q, **r);
            if (!seen) next.push_back(*r);
        }
        pending = std::move(next);
    }
    EXPECT_LE(pending.size(), 102u);
}

// The built-in values' helpers.
TEST(PslBuiltins, SeedDrawsAndEquality) {
    // FNV-1a of "" then four zero bytes, by hand.
    uint64_t h = 0xcbf29ce484222325ull;
    // XOR with a zero byte leaves h as it is, so each round comes down to the multiplication.
    // Unsigned overflow wraps, as the hash requires.
    for (int i = 0; i < 4; ++i) h = (h ^ 0) * 0x100000001b3ull;
    EXPECT_EQ(psl_seed("", 0), h);
    // At the same position, two different names must still lead to different seeds.
    EXPECT_NE(psl_seed(":e:u1:p", 40), psl_seed(":e:u2:p", 40));
    uint64_t s1 = psl_seed("p", 7), s2 = psl_seed("p", 7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(psl_draw(s1, 1000), psl_draw(s2, 1000));
    uint64_t one = 42;
    // A bound of 1 leaves 0 as the only possible draw, so the bound itself is excluded.
    EXPECT_EQ(psl_draw(one, 1), 0u);

    const Value a = Value::of_int(3);
    EXPECT_TRUE(psl_value_same(a, Value::of_int(3)));
    // The kind counts: integer 3 and real 3.0 are different values. Reals follow floating-point
    // comparison and not their bits, so NaN differs from itself while 0.0 and -0.0 are the same.
    EXPECT_FALSE(psl_value_same(a, Value::of_real(3.0)));
    EXPECT_FALSE(psl_value_same(Value::of_real(std::nan("")), Value::of_real(std::nan(""))));
    EXPECT_TRUE(psl_value_same(Value::of_real(0.0), Value::of_real(-0.0)));
    EXPECT_TRUE(psl_value_same(Value(), Value()));
}

// ---------------------------------------------------------------------------------------------
// Lowering

struct Lowered {
    std::string prop, cover;
    size_t atoms = 0;
    // Set for directives under a top-level always or never. The operator is then absent from the
    // property text, so `assert always a` is printed as Atom(0) and not as Always(Atom(0)).
    bool each_tick = false;
    bool clock = false;  // the directive's own clock gates its ticks
};

// Puts `decls` before and `stmts` after the architecture's `begin`, then lowers the directives
// found there. Both strings must end their comment lines with a newline; otherwise the text that
// follows, such as the final `end;`, would become part of the comment.
std::vector<Lowered> lower_all(const std::string& decls, const std::string& stmts) {
    sema::Design d = sema::new_design(sema::VhdlVersion::Vhdl2008);
    // Must be set before the source is added, because the directives are written inside `-- psl`
    // comments.
    d.db.psl_comments = true;
    const std::string text = "library ieee; use ieee.std_logic_1164.all;\n"
                             "entity t is end;\narchitecture a of t is\n"
                             "  signal clk, a, b, c : std_logic := '0';\n" +
                             decls + "begin\n" + stmts + "end;\n";
    EXPECT_TRUE(sema::add_source_file(d, "work", "t.vhd", text, false, sema::VhdlVersion::Vhdl2008));
    std::vector<Lowered> out;
    for_each_body(d.db, [&](const BodyRef& b) {
        for (const sema::SeqStmt& s : b.body->statements) {
            const auto* p = std::get_if<sema::PslStmt>(&s.data);
            // Other statements, PSL statements without a directive and quiet directives give no
            // entry, so callers can check the size of the result against the directives they
            // wrote.
            if (!p || !p->directive || p->directive->quiet) continue;
            std::shared_ptr<const LPsl> l = lower_psl_directive(*p->directive, s.span.start,
                                                                LowerCtx{d.db, nullptr, nullptr});
            Lowered x;
            x.prop = form(*l->prop);
            // Without a cover sequence the text stays empty, which is what the assert cases
            // expect.
            if (l->cover) x.cover = form(*l->cover);
            x.atoms = l->atoms.size();
            x.each_tick = l->each_tick;
            x.clock = l->clock.has_value();
            out.push_back(std::move(x));
        }
    });
    return out;
}

TEST(PslLowering, Directives) {
    struct Case {
        const char* decls;
        const char* directive;
        const char* prop;
        const char* cover;
        size_t atoms;
        bool each_tick;
        bool clock = false;
    };
    // For the clock inside always, atom 0 is the clock: Rep of its negation skips ticks without an
    // edge, and AndLen then needs edge and `a` at one tick. `a[*0]` disappears from the tree, yet
    // `a` still counts as an atom, hence 2. In `a & b` either side may be the shorter, so each is
    // padded in turn with any number of ticks. `b[->2]` is twice "some ticks without b, then b".
    // An abort condition is numbered before the operand it guards.
    const Case cases[] = {
        {"", "assert always a;", "Atom(0)", "", 1, true},
        // A clock on the whole property gates the ticks; one inside is lowered as an atom.
        {"", "assert (always a) @ rising_edge(clk);", "Atom(0)", "", 1, true, true},
        {"", "assert always ({a} @ rising_edge(clk));",
         "Seq([Cat(Rep(Atom(0, true), 0, None), AndLen(Atom(0, false), Atom(1, false)))], false)", "",
         2, true},
        {"  -- psl default clock is rising_edge(clk);\n", "assert always a;", "Atom(0)", "", 1, true,
         true},
        {"  -- psl default clock is rising_edge(clk);\n", "assert always (a -> next b);",
         "Implies(0, Next(1, false, Atom(1)))", "", 2, true, true},
        {"", "assert a until b;", "Until(Atom(0), 1, false, false)", "", 2, false},
        {"", "cover {a; b};", "True", "Cat(Atom(0, false), Atom(1, false))", 2, false},
        {"", "cover {a[*0]; b};", "True", "Atom(1, false)", 2, false},
        {"", "cover {a[*1]};", "True", "Rep(Atom(0, false), 1, Some(1))", 1, false},
        {"", "assert always a -> b;", "Implies(0, Atom(1))", "", 2, true},
        {"", "assert next[3] a;", "Next(3, false, Atom(0))", "", 1, false},
        {"", "assert next_a[2 to 3] a;",
         "And([Next(2, false, Atom(0)), Next(3, false, Atom(0))])", "", 1, false},
        {"", "assert next_e[1 to 1] a;", "Next(1, false, Atom(0))", "", 1, false},
        {"", "assert {a} |=> b;", "Suffix([Atom(0, false)], true, Atom(1))", "", 2, false},
        {"", "assert (a until b) async_abort c;", "Abort(Until(Atom(1), 2, false, false), 0, true)", "",
         3, false},
        {"", "cover {a & b};", "True",
         "Or(AndLen(Cat(Atom(0, false), Rep(True, 0, None)), Atom(1, false)), "
         "AndLen(Atom(0, false), Cat(Atom(1, false), Rep(True, 0, None))))",
         2, false},
        {"", "assert always {a} |=> {b[->2]};",
         "Suffix([Atom(0, false)], true, Seq([Rep(Cat(Rep(Atom(1, true), 0, None), Atom(1, false)), 2, "
         "Some(2))], false))",
         "", 2, true},
        // A chain of `and`s is one node of all its operands.
        {"", "assert (always a) and (always b) and (always c);",
         "And([Always(Atom(0)), Always(Atom(1)), Always(Atom(2))])", "", 3, false},
        {"", "assert never {a; b};", "NotSeq([Cat(Atom(0, false), Atom(1, false))])", "", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directive);
        std::vector<Lowered> l = lower_all(c.decls, std::string("  -- psl ") + c.directive + "\n");
        // Stops here if nothing was lowered, since the lines below index the first entry.
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].prop, c.prop);
        EXPECT_EQ(l[0].cover, c.cover);
        EXPECT_EQ(l[0].atoms, c.atoms);
        EXPECT_EQ(l[0].each_tick, c.each_tick);
        EXPECT_EQ(l[0].clock, c.clock);
    }
}

// A directive whose property carries its clock at the top: the clock is atom 0 and gates each
// attempt through `Implies`.
TEST(PslLowering, ClockedTopLevelAlways) {
    sema::Design d = sema::new_design(sema::VhdlVersion::Vhdl2008);
    d.db.psl_comments = true;
    ASSERT_TRUE(sema::add_source_file(d, "work", "t.vhd",
                                      "library ieee; use ieee.std_logic_1164.all;\n"
                                      "entity t is end;\narchitecture a of t is\n"
                                      "  signal clk, a : std_logic := '0';\n"
                                      "begin\n  -- psl assert (always a) @ rising_edge(clk);\nend;\n",
                                      false, sema::VhdlVersion::Vhdl2008));
    std::vector<std::string> forms;
    for_each_body(d.db, [&](const BodyRef& b) {
        for (const sema::SeqStmt& s : b.body->statements) {
            const auto* p = std::get_if<sema::PslStmt>(&s.data);
            // Analysis moves a clock at the top of the property into the directive's own `clock`
            // field, so this selects the directive written above.
            if (!p || !p->directive || !p->directive->clock) continue;
            sema::PslDirective folded = *p->directive;
            // Puts the clock back around the property, so that lowering sees it as part of the
            // tree. The clock has to be copied before the reset on the next line clears it.
            folded.prop = sema::PropClocked{sema::PropBox(p->directive->prop), *folded.clock};
            folded.clock.reset();
            auto l = lower_psl_directive(folded, s.span.start, LowerCtx{d.db, nullptr, nullptr});
            forms.push_back(form(*l->prop));
            // The clock has become an atom beside `a`, and no separate clock is left to gate the
            // ticks. The same text lowered unchanged in the table above has one atom and its own
            // clock.
            EXPECT_EQ(l->atoms.size(), 2u);
            EXPECT_TRUE(l->each_tick);
            EXPECT_FALSE(l->clock.has_value());
        }
    });
    ASSERT_EQ(forms.size(), 1u);
    // If the clock is false when an attempt starts, Implies makes it hold at once. Otherwise the
    // Rep can match no ticks, and `a` is checked at that same edge.
    EXPECT_EQ(forms[0],
              "Implies(0, Seq([Cat(Rep(Atom(0, true), 0, None), AndLen(Atom(0, false), Atom(1, "
              "false)))], false))");
}

}  // namespace
}  // namespace vexa::sim
