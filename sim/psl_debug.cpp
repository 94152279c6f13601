// Debug forms of lowered PSL directives and their nodes.

#include "sim/debug_form.h"
#include "sim/psl.h"

namespace vexa::sim {

namespace {

// Writes lowered directives and their nodes through a `DebugWriter`. An `LPsl` goes out as a
// record whose fields lead to the overloads for atoms, calls and nodes, while sequence and
// property nodes recurse into their operands. Node and builtin names come from arrays indexed by
// the enum's numeric value, so each array must keep the order of its enum. A node writes just the
// fields its kind uses, and its hash is left out.
constexpr std::string_view kSeqNames[] = {"Empty", "Atom", "True", "Cat", "Fuse", "Or", "AndLen", "Rep"};
constexpr std::string_view kPropNames[] = {"True",   "False",      "Atom",    "And",   "Or",
                                           "Always", "NotSeq",     "Seq",     "Next",  "Eventually",
                                           "Implies", "Iff",       "Until",   "Before", "Suffix",
                                           "Abort"};
// The position must equal the numeric value in `sema::PslBuiltin`: a builtin added or moved there
// needs the same change here, or the index gives a wrong name or runs past the end.
constexpr std::string_view kBuiltinNames[] = {"Prev",    "Rose",      "Fell",      "Stable", "Onehot",
                                              "Onehot0", "Countones", "Isunknown", "Nondet"};

// Writes the list but not its place in the enclosing tuple; callers announce that with an empty
// `item()` first.
void seq_list(DebugWriter& w, const std::vector<SeqRef>& seqs) {
    w.open_list();
    for (const SeqRef& s : seqs) w.item(*s);
    w.close();
}

}  // namespace

void format_debug(DebugWriter& w, const LSeq& s) {
    const std::string_view name = kSeqNames[size_t(s.kind)];
    switch (s.kind) {
        case LSeqKind::Empty:
        case LSeqKind::True:
            w.unit(name);
            return;
        case LSeqKind::Atom:
            w.tuple(name, s.atom, s.negated);
            return;
        // `max` is passed as an optional, so an unbounded repeat stays distinct from a bounded
        // one: `rep_any` gives a minimum of 0 and no maximum.
        case LSeqKind::Rep:
            w.open_tuple(name);
            w.item(*s.left);
            w.item(s.min);
            w.item(s.max);
            w.close();
            return;
        // Cat, Fuse, Or and AndLen, which have both operands set. A new kind without its own case
        // would land here and have `left` and `right` dereferenced.
        default:
            w.tuple(name, *s.left, *s.right);
            return;
    }
}

void format_debug(DebugWriter& w, const LProp& p) {
    const std::string_view name = kPropNames[size_t(p.kind)];
    switch (p.kind) {
        case LPropKind::True:
        case LPropKind::False:
            w.unit(name);
            return;
        case LPropKind::Atom:
            w.tuple(name, p.atom);
            return;
        // The elements form one list inside a tuple of one item, hence two closes: the first ends
        // the list, the second the tuple.
        case LPropKind::And:
        case LPropKind::Or:
            w.open_tuple(name);
            w.item();
            w.open_list();
            for (const PropRef& e : p.props) w.item(*e);
            w.close();
            w.close();
            return;
        case LPropKind::Always:
        case LPropKind::Eventually:
            w.tuple(name, *p.props[0]);
            return;
        case LPropKind::NotSeq:
            w.open_tuple(name);
            w.item();
            seq_list(w, p.seqs);
            w.close();
            return;
        case LPropKind::Seq:
            w.open_tuple(name);
            w.item();
            seq_list(w, p.seqs);
            w.item(p.strong);
            w.close();
            return;
        case LPropKind::Next:
            w.tuple(name, p.count, p.strong, *p.props[0]);
            return;
        case LPropKind::Implies:
            w.tuple(name, p.atom, *p.props[0]);
            return;
        case LPropKind::Iff:
            w.tuple(name, p.atom, p.atom2);
            return;
        case LPropKind::Until:
            w.tuple(name, *p.props[0], p.atom, p.strong, p.inclusive);
            return;
        case LPropKind::Before:
            w.tuple(name, p.atom, p.atom2, p.strong, p.inclusive);
            return;
        case LPropKind::Suffix:
            w.open_tuple(name);
            w.item();
            seq_list(w, p.seqs);
            w.item(p.next_cycle);
            w.item(*p.props[0]);
            w.close();
            return;
        case LPropKind::Abort:
            w.tuple(name, *p.props[0], p.atom, p.async);
            return;
    }
}

void format_debug(DebugWriter& w, sema::PslBuiltin b) { w.unit(kBuiltinNames[size_t(b)]); }

void format_debug(DebugWriter& w, const LAtom& a) {
    // An `And` atom has no `expr`, so it must return before the dereference below.
    if (a.kind == LAtom::Kind::And) {
        w.tuple("And", a.a, a.b);
        return;
    }
    w.tuple("Expr", *a.expr, a.nine_valued);
}

void format_debug(DebugWriter& w, const LCall& c) {
    w.open_record("LCall");
    w.field("var", c.var);
    w.field("function", c.function);
    w.field("arg", c.arg);
    w.field("depth", c.depth);
    w.field("nine_valued", c.nine_valued);
    w.field("choices", c.choices);
    w.field("clock", c.clock);
    w.close();
}

void format_debug(DebugWriter& w, const LPsl& d) {
    w.open_record("LPsl");
    w.field("verb", d.verb);
    w.field("label", d.label);
    w.field("clock", d.clock);
    w.field("atoms", d.atoms);
    w.field("async_atoms", d.async_atoms);
    // Dereferenced without a test, so `prop` must be set even for a cover directive; lowering
    // stores the true property there.
    w.field("prop", *d.prop);
    w.field("each_tick", d.each_tick);
    // `cover` is a counted reference that may be null, not an optional, so the present and absent
    // forms are written by hand.
    w.field("cover");
    if (d.cover) w.tuple("Some", *d.cover);
    else w.none();
    w.field("report", d.report);
    w.field("severity", d.severity);
    w.field("functions", d.functions);
    w.field("status", d.status);
    w.field("event", d.event);
    w.field("status_now", d.status_now);
    w.field("quiet", d.quiet);
    w.field("pos", d.pos);
    w.close();
}

}  // namespace vexa::sim
