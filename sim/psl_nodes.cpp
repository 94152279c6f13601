// PSL sequence and property nodes: construction with their structural hashes, equality, the
// normalising conjunction and disjunction, and the progression of one tick.

#include "sim/psl.h"
#include "sim/psl_index.h"

namespace vexa::sim {

namespace {

// Chains a value into a running hash. The result depends on the order of the calls, so a node with
// its two operands swapped hashes differently.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 29);
}

// Hashes the kind, then just the fields that kind uses. Operands contribute their stored hash, not
// their tree, so the cost doesn't grow with depth, but operands must be finished first.
uint64_t seq_hash(const LSeq& s) {
    uint64_t h = mix(0x51, uint64_t(s.kind));
    switch (s.kind) {
        case LSeqKind::Empty:
        case LSeqKind::True:
            break;
        case LSeqKind::Atom:
            h = mix(h, (uint64_t(s.atom) << 1) | uint64_t(s.negated));
            break;
        case LSeqKind::Rep:
            // An unbounded repetition mixes in 0 and a bounded one max + 1, so a bound of 0 stays
            // distinct from no bound. The sum is taken in 64 bits, where the largest uint32_t
            // doesn't wrap to 0.
            h = mix(mix(h, s.min), s.max ? uint64_t(*s.max) + 1 : 0);
            h = mix(h, s.left->hash);
            break;
        default:
            h = mix(mix(h, s.left->hash), s.right->hash);
            break;
    }
    return h;
}

// Packs the kind, the four flags and the two operand counts into separate bit ranges of one word,
// which takes one mixing step instead of seven. A field that psl_prop_eq compares may be left out
// here, but one that it ignores must not be added, or equal nodes would get different hashes.
uint64_t prop_hash(const LProp& p) {
    const uint64_t flags = uint64_t(p.kind) | uint64_t(p.strong) << 8 | uint64_t(p.inclusive) << 9 |
                           uint64_t(p.next_cycle) << 10 | uint64_t(p.async) << 11 |
                           uint64_t(p.props.size()) << 16 | uint64_t(p.seqs.size()) << 40;
    uint64_t h = mix(flags, uint64_t(p.atom) | uint64_t(p.atom2) << 32);
    if (p.count != 0) h = mix(h, p.count);
    for (const PropRef& c : p.props) h = mix(h, c->hash);
    for (const SeqRef& s : p.seqs) h = mix(h, s->hash);
    return h;
}

// Sequence nodes in this code are made through here, as equality and the parent's hash both rely
// on `hash` being set. A field changed afterwards would leave the hash stale.
SeqRef finish(LSeq s) {
    s.hash = seq_hash(s);
    return SeqRef::make(std::move(s));
}

// One shared node of each leaf kind without payload.
struct Leaves {
    SeqRef empty, truth;
    PropRef yes, no;
    Leaves() {
        // `e` and `p` are passed by copy, so they can be reused with another kind. The constructor
        // must not go through psl_seq_empty() or its siblings: they call leaves(), which is still
        // being initialised here.
        LSeq e;
        empty = finish(e);
        e.kind = LSeqKind::True;
        truth = finish(e);
        LProp p;
        p.kind = LPropKind::True;
        yes = psl_prop_make(p);
        p.kind = LPropKind::False;
        no = psl_prop_make(p);
    }
};

const Leaves& leaves() {
    // One set per thread, because the reference counts in the handles are not atomic.
    static thread_local const Leaves l;
    return l;
}

bool is(const PropRef& p, LPropKind k) { return p->kind == k; }

// Keeps the first of equal nodes and the order of the rest, compacting in place. The index holds
// positions in the kept prefix, so [a, b, a, c] becomes [a, b, c] with c moved from position 3 to
// 2. The hash narrows the search and `eq` decides, so colliding hashes don't merge different
// nodes.
template <class T, class Eq>
void remove_repeats(std::vector<Rc<T>>& v, Eq eq) {
    if (v.size() < 2) return;
    PslIndex& index = psl_scratch_index();
    index.reset(v.size());
    size_t kept = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const uint64_t h = v[i]->hash;
        const uint32_t at = index.find(h, [&](uint32_t j) { return eq(*v[j], *v[i]); });
        if (at != PslIndex::kNone) continue;
        // The test avoids moving a handle onto itself. Moving out of v[i] is fine since later
        // comparisons look at kept positions only.
        if (kept != i) v[kept] = std::move(v[i]);
        index.add(h, uint32_t(kept));
        ++kept;
    }
    v.resize(kept);
}

}  // namespace

// Shared by the calls of remove_repeats on one thread to save allocations. A user resets it first
// and must be done with it before another user starts, so an `eq` callback must not remove repeats
// itself.
PslIndex& psl_scratch_index() {
    static thread_local PslIndex index;
    return index;
}

// Sizes the table to a power of two, at least 16 and at least twice `n`, so the mask can replace a
// modulo and half the slots stay free: 8 entries get 16 slots, 9 get 32.
void PslIndex::reset(size_t n) {
    size_t cap = 16;
    while (cap < n * 2) cap <<= 1;
    // A larger table is reused up to 8 times the needed size. Beyond that it shrinks, since
    // clearing a huge table for a few entries would cost more than the search: for n = 2, 128
    // slots are kept and 256 are cut to 16.
    if (slots_.size() < cap || slots_.size() > cap * 8) slots_.assign(cap, Slot{});
    else std::fill(slots_.begin(), slots_.end(), Slot{});
    mask_ = slots_.size() - 1;
}

// ---------------------------------------------------------------------------------------------
// Construction

SeqRef psl_seq_empty() { return leaves().empty; }
SeqRef psl_seq_true() { return leaves().truth; }

SeqRef psl_seq_atom(uint32_t atom, bool negated) {
    LSeq s;
    s.kind = LSeqKind::Atom;
    s.atom = atom;
    s.negated = negated;
    return finish(std::move(s));
}

SeqRef psl_seq_pair(LSeqKind kind, SeqRef left, SeqRef right) {
    LSeq s;
    s.kind = kind;
    s.left = std::move(left);
    s.right = std::move(right);
    return finish(std::move(s));
}

// Empty is the unit of concatenation. Dropping it here keeps derivatives small and lets sequences
// that mean the same compare equal more often.
SeqRef psl_seq_cat(SeqRef a, SeqRef b) {
    if (a->kind == LSeqKind::Empty) return b;
    if (b->kind == LSeqKind::Empty) return a;
    return psl_seq_pair(LSeqKind::Cat, std::move(a), std::move(b));
}

// A maximum of 0 gives Empty whatever `min` is, so no Rep with that maximum is built here.
// psl_seq_derive relies on this when it counts the maximum down.
SeqRef psl_seq_repeat(SeqRef s, uint32_t min, std::optional<uint32_t> max) {
    if (max && *max == 0) return psl_seq_empty();
    LSeq r;
    r.kind = LSeqKind::Rep;
    r.left = std::move(s);
    r.min = min;
    r.max = max;
    return finish(std::move(r));
}

PropRef psl_prop_true() { return leaves().yes; }
PropRef psl_prop_false() { return leaves().no; }

PropRef psl_prop_atom(uint32_t atom) {
    LProp p;
    p.kind = LPropKind::Atom;
    p.atom = atom;
    return psl_prop_make(std::move(p));
}

// Computes the hash last, from the finished fields and the operands' stored hashes. Whatever hash
// `fields` arrives with is overwritten, so callers may fill in a partly copied node.
PropRef psl_prop_make(LProp fields) {
    fields.refs = 1;
    fields.hash = prop_hash(fields);
    return PropRef::make(std::move(fields));
}

namespace {

// Builds a flat, repeat-free conjunction or disjunction. `unit` operands vanish and a `zero`
// operand decides the result at once. For And, {True, And(a, b), a} flattens to [a, b, a] and ends
// as And(a, b). Operand order is kept, so And(a, b) and And(b, a) remain different nodes.
PropRef normalise(std::vector<PropRef> ps, LPropKind join, LPropKind unit, LPropKind zero) {
    std::vector<PropRef> out;
    out.reserve(ps.size());
    for (PropRef& p : ps) {
        if (p->kind == unit) continue;
        if (p->kind == zero) return p;
        // One level of flattening is enough for operands that were built here, as those are flat
        // already. The elements are copied because the nested node may have other holders.
        if (p->kind == join) {
            for (const PropRef& e : p->props) out.push_back(e);
        } else {
            out.push_back(std::move(p));
        }
    }
    // Without this, an obligation restarted at each tick, as under Always, would pile up equal
    // copies and grow without bound.
    remove_repeats(out, [](const LProp& a, const LProp& b) { return psl_prop_eq(a, b); });
    // Joining nothing gives the unit: True for a conjunction, False for a disjunction. Suffix in
    // psl_prop_step counts on the former.
    if (out.empty()) return unit == LPropKind::True ? psl_prop_true() : psl_prop_false();
    if (out.size() == 1) return std::move(out[0]);
    LProp n;
    n.kind = join;
    n.props = std::move(out);
    return psl_prop_make(std::move(n));
}

}  // namespace

PropRef psl_prop_and(std::vector<PropRef> ps) {
    return normalise(std::move(ps), LPropKind::And, LPropKind::True, LPropKind::False);
}

PropRef psl_prop_or(std::vector<PropRef> ps) {
    return normalise(std::move(ps), LPropKind::Or, LPropKind::False, LPropKind::True);
}

// ---------------------------------------------------------------------------------------------
// Equality and simple queries

bool psl_seq_eq(const LSeq& a, const LSeq& b) {
    if (&a == &b) return true;
    // The hash rejects most unequal nodes without descending. Equal hashes prove nothing, so the
    // fields and operands are still compared.
    if (a.kind != b.kind || a.hash != b.hash) return false;
    switch (a.kind) {
        case LSeqKind::Empty:
        case LSeqKind::True:
            return true;
        case LSeqKind::Atom:
            return a.atom == b.atom && a.negated == b.negated;
        case LSeqKind::Rep:
            return a.min == b.min && a.max == b.max && psl_seq_eq(*a.left, *b.left);
        default:
            return psl_seq_eq(*a.left, *b.left) && psl_seq_eq(*a.right, *b.right);
    }
}

bool psl_prop_eq(const LProp& a, const LProp& b) {
    if (&a == &b) return true;
    if (a.kind != b.kind || a.hash != b.hash) return false;
    if (a.strong != b.strong || a.inclusive != b.inclusive || a.next_cycle != b.next_cycle ||
        a.async != b.async || a.atom != b.atom || a.atom2 != b.atom2 || a.count != b.count ||
        a.props.size() != b.props.size() || a.seqs.size() != b.seqs.size())
        return false;
    // The sizes were found equal above, so one index serves both vectors. Operands are compared by
    // position, not as sets.
    for (size_t i = 0; i < a.seqs.size(); ++i)
        if (!psl_seq_eq(*a.seqs[i], *b.seqs[i])) return false;
    for (size_t i = 0; i < a.props.size(); ++i)
        if (!psl_prop_eq(*a.props[i], *b.props[i])) return false;
    return true;
}

// Tells whether the sequence can match without consuming a further tick. On a derivative, that
// means a match ended at the tick just consumed. Fuse is not nullable because its two sides share
// a tick, so it takes at least one.
bool psl_seq_nullable(const LSeq& s) {
    switch (s.kind) {
        case LSeqKind::Empty:
            return true;
        case LSeqKind::Atom:
        case LSeqKind::True:
        case LSeqKind::Fuse:
            return false;
        case LSeqKind::Cat:
        case LSeqKind::AndLen:
            return psl_seq_nullable(*s.left) && psl_seq_nullable(*s.right);
        case LSeqKind::Or:
            return psl_seq_nullable(*s.left) || psl_seq_nullable(*s.right);
        case LSeqKind::Rep:
            return s.min == 0 || psl_seq_nullable(*s.left);
    }
    return false;
}

// Judges an obligation still pending when the ticks end. Seq, Next, Until and Before pass only in
// their weak form, Eventually fails since its event didn't come, and And, Or and Abort ask their
// operands.
bool psl_prop_acceptable_at_end(const LProp& p) {
    switch (p.kind) {
        case LPropKind::True:
        case LPropKind::Atom:
        case LPropKind::Always:
        case LPropKind::NotSeq:
        case LPropKind::Implies:
        case LPropKind::Iff:
        case LPropKind::Suffix:
            return true;
        case LPropKind::Seq:
        case LPropKind::Next:
        case LPropKind::Until:
        case LPropKind::Before:
            return !p.strong;
        case LPropKind::And:
            for (const PropRef& e : p.props)
                if (!psl_prop_acceptable_at_end(*e)) return false;
            return true;
        case LPropKind::Or:
            for (const PropRef& e : p.props)
                if (psl_prop_acceptable_at_end(*e)) return true;
            return false;
        case LPropKind::Abort:
            return psl_prop_acceptable_at_end(*p.props[0]);
        case LPropKind::False:
        case LPropKind::Eventually:
            return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Progression

PslResult psl_seq_derive(const SeqRef& s, PslAtomSource& src, std::vector<SeqRef>& out) {
    // Appends to `out` the alternatives for what must still match after this tick. Adding nothing
    // means that the sequence can't match from here; adding Empty means that it matched with this
    // tick. Entries already in `out` stay, and after an error it may hold part of the answer.
    switch (s->kind) {
        case LSeqKind::Empty:
            return {};
        case LSeqKind::Atom: {
            auto v = src.value(s->atom);
            if (!v) return std::unexpected(std::move(v.error()));
            // The atom matches when its value differs from `negated`: true with a plain atom, or
            // false with a negated one.
            if (*v != s->negated) out.push_back(psl_seq_empty());
            return {};
        }
        case LSeqKind::True:
            out.push_back(psl_seq_empty());
            return {};
        case LSeqKind::Cat: {
            std::vector<SeqRef> ds;
            if (auto r = psl_seq_derive(s->left, src, ds); !r) return r;
            for (SeqRef& d : ds) out.push_back(psl_seq_cat(std::move(d), s->right));
            // A left side that can be skipped lets the right side start in this same tick. For
            // a[*0:1];b with a false and b true, the left gives nothing, and this step still finds
            // the match of b.
            if (psl_seq_nullable(*s->left)) return psl_seq_derive(s->right, src, out);
            return {};
        }
        case LSeqKind::Fuse: {
            std::vector<SeqRef> ds;
            if (auto r = psl_seq_derive(s->left, src, ds); !r) return r;
            bool ends = false;
            for (SeqRef& d : ds) {
                // A nullable remainder means the left side can end in this tick, which is also the
                // first tick of the right side. A remainder such as a[*0:1] may both end here and
                // go on, so it counts for both; Empty can only end.
                ends = ends || psl_seq_nullable(*d);
                if (d->kind == LSeqKind::Empty) continue;
                out.push_back(psl_seq_pair(LSeqKind::Fuse, std::move(d), s->right));
            }
            if (ends) return psl_seq_derive(s->right, src, out);
            return {};
        }
        case LSeqKind::Or:
            if (auto r = psl_seq_derive(s->left, src, out); !r) return r;
            return psl_seq_derive(s->right, src, out);
        case LSeqKind::AndLen: {
            std::vector<SeqRef> xs;
            if (auto r = psl_seq_derive(s->left, src, xs); !r) return r;
            // Both sides must advance together, so with no left alternative the right side isn't
            // derived and its atoms aren't read.
            if (xs.empty()) return {};
            std::vector<SeqRef> ys;
            if (auto r = psl_seq_derive(s->right, src, ys); !r) return r;
            for (const SeqRef& x : xs)
                for (const SeqRef& y : ys) {
                    // Two finished sides collapse to Empty, so that callers testing for that kind
                    // recognise a match with nothing left. If just one side is finished, the pair
                    // stays and dies at the next tick.
                    if (x->kind == LSeqKind::Empty && y->kind == LSeqKind::Empty)
                        out.push_back(psl_seq_empty());
                    else
                        out.push_back(psl_seq_pair(LSeqKind::AndLen, x, y));
                }
            return {};
        }
        case LSeqKind::Rep: {
            std::vector<SeqRef> ds;
            if (auto r = psl_seq_derive(s->left, src, ds); !r) return r;
            if (ds.empty()) return {};
            // Consumes one round: what is left of it, then the remaining rounds. For a[*2:3] a
            // true `a` leaves a[*1:2], and the next one a[*0:1], which is nullable and so a match.
            // The minimum stops at 0, and a missing maximum stays missing.
            std::optional<uint32_t> max;
            if (s->max) max = *s->max - 1;
            SeqRef rest = psl_seq_repeat(s->left, s->min == 0 ? 0 : s->min - 1, max);
            for (SeqRef& d : ds) out.push_back(psl_seq_cat(std::move(d), rest));
            return {};
        }
    }
    return {};
}

// Advances a set of alternatives by one tick, as a nondeterministic automaton advances its states.
// An empty result means that none survived.
std::expected<std::vector<SeqRef>, std::string> psl_seq_set_derive(std::span<const SeqRef> set,
                                                                   PslAtomSource& src) {
    std::vector<SeqRef> out;
    for (const SeqRef& s : set)
        if (auto r = psl_seq_derive(s, src, out); !r) return std::unexpected(std::move(r.error()));
    // Different alternatives often reach the same remainder. Merging them keeps the set from
    // multiplying tick after tick.
    remove_repeats(out, [](const LSeq& a, const LSeq& b) { return psl_seq_eq(a, b); });
    return out;
}

namespace {

using StepResult = std::expected<PropRef, std::string>;

bool any_nullable(const std::vector<SeqRef>& set) {
    for (const SeqRef& s : set)
        if (psl_seq_nullable(*s)) return true;
    return false;
}

// A copy of `self` with other operands.
PropRef with_parts(const LProp& self, std::vector<PropRef> props, std::vector<SeqRef> seqs) {
    LProp n;
    n.kind = self.kind;
    n.strong = self.strong;
    n.inclusive = self.inclusive;
    n.next_cycle = self.next_cycle;
    n.async = self.async;
    n.atom = self.atom;
    n.atom2 = self.atom2;
    n.count = self.count;
    n.props = std::move(props);
    n.seqs = std::move(seqs);
    return psl_prop_make(std::move(n));
}

PropRef with_props(const LProp& self, std::vector<PropRef> props) {
    return with_parts(self, std::move(props), self.seqs);
}

// Keeps the property operands, which a Suffix needs since its consequent lives there while the
// sequences advance.
PropRef with_seqs(const LProp& self, std::vector<SeqRef> seqs) {
    return with_parts(self, self.props, std::move(seqs));
}

}  // namespace

// Consumes one tick and returns what must hold from the next one on, with True and False as final
// verdicts. Nodes are not changed: an undecided property comes back as a new node or as `p`
// itself. The first failing atom read ends the step with its error.
std::expected<PropRef, std::string> psl_prop_step(const PropRef& p, PslAtomSource& src) {
    const LProp& n = *p;
    auto value = [&](uint32_t atom) { return src.value(atom); };
    switch (n.kind) {
        case LPropKind::True:
        case LPropKind::False:
            return p;
        case LPropKind::Atom: {
            auto v = value(n.atom);
            if (!v) return std::unexpected(std::move(v.error()));
            return *v ? psl_prop_true() : psl_prop_false();
        }
        case LPropKind::And:
        case LPropKind::Or: {
            const bool conj = n.kind == LPropKind::And;
            std::vector<PropRef> stepped;
            stepped.reserve(n.props.size());
            for (const PropRef& e : n.props) {
                StepResult r = psl_prop_step(e, src);
                if (!r) return r;
                // A deciding operand ends the step early, so the atoms of later operands are not
                // read and can't cause an error.
                if (is(*r, conj ? LPropKind::False : LPropKind::True)) return *r;
                stepped.push_back(std::move(*r));
            }
            return conj ? psl_prop_and(std::move(stepped)) : psl_prop_or(std::move(stepped));
        }
        case LPropKind::Always:
        case LPropKind::Eventually: {
            StepResult r = psl_prop_step(n.props[0], src);
            if (!r) return r;
            // The body starts anew at each tick, so its remainder is joined with `p`. For Always
            // over an atom, a true value gives And{True, p}, which reduces to the very node `p`,
            // and a false one gives False.
            std::vector<PropRef> both{std::move(*r), p};
            return n.kind == LPropKind::Always ? psl_prop_and(std::move(both))
                                               : psl_prop_or(std::move(both));
        }
        case LPropKind::NotSeq:
        case LPropKind::Seq: {
            auto next = psl_seq_set_derive(n.seqs, src);
            if (!next) return std::unexpected(std::move(next.error()));
            const bool seq = n.kind == LPropKind::Seq;
            // One finished alternative is enough for a match, which proves Seq and refutes NotSeq.
            // No alternatives left means the reverse.
            if (any_nullable(*next)) return seq ? psl_prop_true() : psl_prop_false();
            if (next->empty()) return seq ? psl_prop_false() : psl_prop_true();
            return with_seqs(n, std::move(*next));
        }
        case LPropKind::Next: {
            // The operand is stepped in the tick that finds the count at 0. A count of 2 passes
            // two ticks, going to 1 and then 0, and the third tick evaluates the operand. `strong`
            // is carried along for psl_prop_acceptable_at_end.
            if (n.count == 0) return psl_prop_step(n.props[0], src);
            LProp m;
            m.kind = LPropKind::Next;
            m.count = n.count - 1;
            m.strong = n.strong;
            m.props = n.props;
            return psl_prop_make(std::move(m));
        }
        case LPropKind::Implies: {
            auto v = value(n.atom);
            if (!v) return std::unexpected(std::move(v.error()));
            if (!*v) return psl_prop_true();
            return psl_prop_step(n.props[0], src);
        }
        case LPropKind::Iff: {
            auto a = value(n.atom);
            if (!a) return std::unexpected(std::move(a.error()));
            auto b = value(n.atom2);
            if (!b) return std::unexpected(std::move(b.error()));
            return *a == *b ? psl_prop_true() : psl_prop_false();
        }
        case LPropKind::Until: {
            auto b = value(n.atom);
            if (!b) return std::unexpected(std::move(b.error()));
            // The ending condition is read first. In the tick where it holds, the operand is still
            // required if the property is inclusive, and not looked at otherwise.
            if (*b) return n.inclusive ? psl_prop_step(n.props[0], src) : StepResult(psl_prop_true());
            StepResult r = psl_prop_step(n.props[0], src);
            if (!r) return r;
            return psl_prop_and({std::move(*r), p});
        }
        case LPropKind::Before: {
            auto a = value(n.atom);
            if (!a) return std::unexpected(std::move(a.error()));
            auto b = value(n.atom2);
            if (!b) return std::unexpected(std::move(b.error()));
            // `atom` must come before `atom2`. Both in the same tick pass only when inclusive,
            // `atom2` alone fails, and with neither the wait goes on with the same node.
            if (*a && !*b) return psl_prop_true();
            if (*a && *b) return n.inclusive ? psl_prop_true() : psl_prop_false();
            if (*b) return psl_prop_false();
            return p;
        }
        case LPropKind::Suffix: {
            auto next = psl_seq_set_derive(n.seqs, src);
            if (!next) return std::unexpected(std::move(next.error()));
            std::optional<PropRef> consequent;
            // The antecedent matched at this tick. With `next_cycle` the consequent is handed on
            // unstepped and starts at the next tick; otherwise it starts in this one and must be
            // stepped now. Several matches ending together start it once.
            if (any_nullable(*next)) {
                if (n.next_cycle) {
                    consequent = n.props[0];
                } else {
                    StepResult r = psl_prop_step(n.props[0], src);
                    if (!r) return r;
                    consequent = std::move(*r);
                }
            }
            std::vector<SeqRef> rest;
            // Empty alternatives have delivered their match and can't continue. Nullable ones that
            // are not Empty stay, since a longer match may start the consequent again.
            for (SeqRef& s : *next)
                if (s->kind != LSeqKind::Empty) rest.push_back(std::move(s));
            std::vector<PropRef> parts;
            if (consequent) parts.push_back(std::move(*consequent));
            if (!rest.empty()) parts.push_back(with_seqs(n, std::move(rest)));
            // With neither a consequent nor a live antecedent the list is empty, and the
            // conjunction of nothing is True: the antecedent can't match any more.
            return psl_prop_and(std::move(parts));
        }
        case LPropKind::Abort: {
            auto b = value(n.atom);
            if (!b) return std::unexpected(std::move(b.error()));
            // The abort condition is tested before the operand is stepped, so it wins over a
            // failure in the same tick.
            if (*b) return psl_prop_true();
            if (n.async && src.async_seen(n.atom)) return psl_prop_true();
            StepResult q = psl_prop_step(n.props[0], src);
            if (!q) return q;
            // A verdict drops the Abort wrapper, so a later abort can't change it. Anything else
            // is wrapped again to remain abortable.
            if (is(*q, LPropKind::True) || is(*q, LPropKind::False)) return q;
            return with_props(n, {std::move(*q)});
        }
    }
    return p;
}

namespace {

// Forwards to the tick's source and writes down what was read.
class RecordingSource final : public PslAtomSource {
public:
    RecordingSource(PslAtomSource& src, std::vector<uint32_t>& reads) : src_(src), reads_(reads) {}
    std::expected<bool, std::string> value(uint32_t atom) override {
        auto v = src_.value(atom);
        // Packs a read into one word: the value in bit 0, the kind of read in bit 1, the atom
        // above them. Atom 5 read as true gives 21, and an async_seen of false for it gives 22. A
        // failed read isn't noted, as the step that made it fails and is not remembered.
        if (v) reads_.push_back(atom << 2 | uint32_t(*v));
        return v;
    }
    bool async_seen(uint32_t atom) const override {
        const bool v = src_.async_seen(atom);
        reads_.push_back(atom << 2 | 2u | uint32_t(v));
        return v;
    }

private:
    PslAtomSource& src_;
    std::vector<uint32_t>& reads_;
};

// Enough distinct steps for the states of a long repetition; past it the memo starts over. A
// step that reads many atoms is not worth remembering (and would make the memo large).
constexpr size_t kMemoLimit = 4096;
constexpr size_t kMemoReadsLimit = 64;

}  // namespace

// Remembers steps by node address and by the values they read. The same node with the same answers
// gives the same result, so an entry whose reads all repeat can stand in for the step. This needs
// a source that answers alike when asked again within a tick.
std::expected<PropRef, std::string> PslStepMemo::step(const PropRef& p, PslAtomSource& src) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(p.get());
    if (std::vector<Entry>* list = entries_.get(key)) {
        for (const Entry& e : *list) {
            bool same = true;
            // Reads are replayed in their recorded order. While the answers agree, the next read
            // is the one the step itself would make, so an error met here is one the step would
            // meet too. An entry without reads matches at once.
            for (uint32_t r : e.reads) {
                const uint32_t atom = r >> 2;
                bool v = false;
                if (r & 2u) {
                    v = src.async_seen(atom);
                } else {
                    auto got = src.value(atom);
                    if (!got) return std::unexpected(std::move(got.error()));
                    v = *got;
                }
                if (v != bool(r & 1u)) {
                    same = false;
                    break;
                }
            }
            if (same) return e.result;
        }
    }
    std::vector<uint32_t> reads;
    RecordingSource rec(src, reads);
    auto r = psl_prop_step(p, rec);
    if (!r) return r;
    if (reads.size() > kMemoReadsLimit) return r;
    // The count is of entries, not nodes, as one node may have many under different read values.
    // `list` from above is not used past this point, so clearing can't leave it in use.
    if (count_ >= kMemoLimit) {
        entries_.clear();
        count_ = 0;
    }
    // The key is a bare address and means this node only as long as the node lives, so `p` goes
    // into the entry beside its result.
    entries_[key].push_back(Entry{p, std::move(reads), *r});
    ++count_;
    return r;
}

}  // namespace vexa::sim
