// Lowering of analysed PSL directives: clocks become atoms, every operator becomes one of the
// small core of sequence and property nodes that progression steps.

#include "sim/psl.h"

#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::AnalyzedProperty;
using sema::AnalyzedSequence;

// Turns an analysed directive into an `LPsl`. `lower_psl_directive` drives one `PslBuilder`, whose
// `sequence` and `property` recurse through the tree, append Boolean expressions to a shared
// `atoms` vector and put their indices into the nodes. The builder's `clock` holds the atom of the
// innermost enclosing clock; while it is set, most property kinds go through `property_clocked`,
// and sequences skip ticks where that atom is false. Atom numbers follow the order of the calls,
// so reordering them renumbers the atoms. `psl_nine_valued` looks through an array to its element
// and gives false when the design has no std_ulogic.
bool psl_nine_valued(const sema::Db& db, TypeId t) {
    if (!db.standard_types.std_ulogic) return false;
    TypeId base = sema::base_type(db, t);
    if (const auto* arr = db.types[base].get_if<sema::ArrayDef>())
        base = sema::base_type(db, arr->element);
    return base == sema::base_type(db, *db.standard_types.std_ulogic);
}

namespace {

SeqRef rep_any(SeqRef s) { return psl_seq_repeat(std::move(s), 0, std::nullopt); }

// For kinds described by their operands alone: atoms, flags and counts keep their defaults, so
// Until, Suffix and the like fill an `LProp` themselves. It uses `psl_prop_make`, not the
// normalising `psl_prop_and` and `psl_prop_or`.
PropRef prop_node(LPropKind kind, std::vector<PropRef> props = {}, std::vector<SeqRef> seqs = {}) {
    LProp p;
    p.kind = kind;
    p.props = std::move(props);
    p.seqs = std::move(seqs);
    return psl_prop_make(std::move(p));
}

PropRef seq_prop(SeqRef s, bool strong) {
    LProp p;
    p.kind = LPropKind::Seq;
    p.seqs = {std::move(s)};
    p.strong = strong;
    return psl_prop_make(std::move(p));
}

PropRef implies(uint32_t atom, PropRef body) {
    LProp p;
    p.kind = LPropKind::Implies;
    p.atom = atom;
    p.props = {std::move(body)};
    return psl_prop_make(std::move(p));
}

PropRef suffix(SeqRef s, bool next_cycle, PropRef body) {
    LProp p;
    p.kind = LPropKind::Suffix;
    p.seqs = {std::move(s)};
    p.next_cycle = next_cycle;
    p.props = {std::move(body)};
    return psl_prop_make(std::move(p));
}

// One cycle of the clock: any number of ticks with the clock false, then one with it true. With
// clock values 0, 0, 1 it matches all three ticks and ends on the third. Without a clock it is a
// single tick.
SeqRef clocked_true(std::optional<uint32_t> clock) {
    if (!clock) return psl_seq_true();
    return psl_seq_cat(rep_any(psl_seq_atom(*clock, true)), psl_seq_atom(*clock, false));
}

// Skips to the first tick where the clock is true and tests atom `n` on that same tick; `AndLen`
// holds the two one-tick tests together. With clock 0, 1 and atom 1, 0 it fails, because the
// atom's value on the first tick does not count. `negated` applies to the atom, not to the clock.
SeqRef clocked_atom(std::optional<uint32_t> clock, uint32_t n, bool negated) {
    if (!clock) return psl_seq_atom(n, negated);
    return psl_seq_cat(rep_any(psl_seq_atom(*clock, true)),
                       psl_seq_pair(LSeqKind::AndLen, psl_seq_atom(*clock, false),
                                    psl_seq_atom(n, negated)));
}

// Starts `p` on the clock tick `k` cycles on. The suffix overlaps the last tick of its sequence,
// so the sequence needs `k + 1` cycles: `k` = 0 stops at the first clock tick, `k` = 2 at the
// third.
PropRef clocked_next_step(uint32_t clock, const PropRef& p, bool strong, uint32_t k) {
    // At UINT32_MAX the sum would wrap to 0, and a repeat with a maximum of 0 is `Empty`; the
    // count stays at UINT32_MAX instead.
    const uint32_t n = k == UINT32_MAX ? k : k + 1;
    SeqRef r = psl_seq_repeat(clocked_true(clock), n, n);
    PropRef step = suffix(r, false, p);
    if (!strong) return step;
    // The suffix alone does not demand that the clock ticks arrive, so the strong form adds a
    // strong sequence over the same cycles. `r` was copied into the suffix above and is still
    // valid here.
    return prop_node(LPropKind::And, {seq_prop(r, true), std::move(step)});
}

// The state of lowering one directive. Nodes hold indices into `atoms`, so the vector may only
// grow at its end. An empty `clock` means that every tick counts.
struct PslBuilder {
    const LowerCtx& ctx;
    std::vector<LAtom> atoms;
    std::vector<uint32_t> async_atoms;
    std::optional<uint32_t> clock;

    Lx lower(ExprId e) const {
        Lx out = lower_expr(ctx, e);
        compile_int_subtrees(ctx.db, out);
        return out;
    }
    bool nine(ExprId e) const { return psl_nine_valued(ctx.db, ctx.db.exprs[e].ty); }

    // Appends a new atom on each call, even for an expression seen before. Nodes compare atoms by
    // number, so a caller that needs two nodes to test the same atom must call this once and reuse
    // the result.
    uint32_t atom(ExprId e) {
        LAtom a;
        a.expr = lower(e);
        a.nine_valued = nine(e);
        atoms.push_back(std::move(a));
        return uint32_t(atoms.size() - 1);
    }
    // An atom that is true when both earlier atoms are. `a` is looked at first, and callers pass
    // the clock there.
    uint32_t and_atom(uint32_t a, uint32_t b) {
        LAtom n;
        n.kind = LAtom::Kind::And;
        n.a = a;
        n.b = b;
        atoms.push_back(std::move(n));
        return uint32_t(atoms.size() - 1);
    }

    SeqRef sequence(const AnalyzedSequence& s);
    PropRef property(const AnalyzedProperty& p);
    PropRef property_clocked(const AnalyzedProperty& p, uint32_t c);
    PropRef next_family(const sema::PropNext& n);
};

SeqRef PslBuilder::sequence(const AnalyzedSequence& s) {
    // One cycle under the current clock, used as the "any tick" filler by And, Within and Repeat.
    const SeqRef t = clocked_true(clock);
    switch (s.kind()) {
        case sema::SeqKind::Boolean:
            return clocked_atom(clock, atom(s.get_if<sema::SeqBoolean>()->expr), false);
        case sema::SeqKind::Concat: {
            const auto& c = *s.get_if<sema::SeqConcat>();
            // The left side is lowered in its own statement because C++ does not fix the order in
            // which arguments are evaluated; with both calls in one argument list the atom numbers
            // could differ between compilers. The other binary cases do the same.
            SeqRef l = sequence(*c.left);
            return psl_seq_cat(std::move(l), sequence(*c.right));
        }
        case sema::SeqKind::Fusion: {
            const auto& c = *s.get_if<sema::SeqFusion>();
            SeqRef l = sequence(*c.left);
            return psl_seq_pair(LSeqKind::Fuse, std::move(l), sequence(*c.right));
        }
        case sema::SeqKind::Or: {
            const auto& c = *s.get_if<sema::SeqOr>();
            SeqRef l = sequence(*c.left);
            return psl_seq_pair(LSeqKind::Or, std::move(l), sequence(*c.right));
        }
        case sema::SeqKind::And: {
            const auto& c = *s.get_if<sema::SeqAnd>();
            SeqRef l = sequence(*c.left);
            SeqRef r = sequence(*c.right);
            if (c.length_matching) return psl_seq_pair(LSeqKind::AndLen, l, r);
            // The operands may differ in length, so the shorter one is padded with arbitrary
            // cycles until the lengths match, with one branch for each side. If `l` takes one
            // cycle and `r` three, the first branch matches with two cycles of padding after `l`.
            SeqRef tail = rep_any(t);
            return psl_seq_pair(LSeqKind::Or,
                                psl_seq_pair(LSeqKind::AndLen, psl_seq_cat(l, tail), r),
                                psl_seq_pair(LSeqKind::AndLen, l, psl_seq_cat(r, tail)));
        }
        case sema::SeqKind::Within: {
            const auto& c = *s.get_if<sema::SeqWithin>();
            SeqRef l = sequence(*c.left);
            SeqRef r = sequence(*c.right);
            // `l` may begin and end anywhere inside `r`: cycles are allowed before and after it,
            // and the whole must be as long as `r`. A one-cycle `l` within a three-cycle `r` can
            // thus fall on the first, second or third cycle.
            SeqRef any = rep_any(t);
            return psl_seq_pair(LSeqKind::AndLen, psl_seq_cat(psl_seq_cat(any, l), any), r);
        }
        case sema::SeqKind::Repeat: {
            const auto& r = *s.get_if<sema::SeqRepeat>();
            // A repeat without an operand counts plain cycles: low and high of 3 give exactly
            // three.
            if (r.kind == sema::RepeatKind::Consecutive)
                return psl_seq_repeat(r.child ? sequence(*r.child) : t, r.low, r.high);
            // `a` is one occurrence of the operand and `n` a cycle that may be skipped between
            // occurrences.
            SeqRef a = t, n = t;
            if (r.child) {
                if (const auto* b = r.child->get_if<sema::SeqBoolean>()) {
                    // A single atom serves both forms, so `n` is the exact opposite of `a` on a
                    // clock tick and an occurrence cannot be skipped. Any other operand leaves `n`
                    // as an arbitrary cycle.
                    const uint32_t k = atom(b->expr);
                    a = clocked_atom(clock, k, false);
                    n = clocked_atom(clock, k, true);
                } else {
                    a = sequence(*r.child);
                }
            }
            // Each round skips cycles and then takes one occurrence. For a Boolean b with low and
            // high of 2 the match ends on the second b; with b = 0, 1, 0, 1 that is the fourth
            // cycle.
            SeqRef g = psl_seq_repeat(psl_seq_cat(rep_any(n), a), r.low, r.high);
            if (r.kind == sema::RepeatKind::Goto) return g;
            // The form that is not Goto may run on past the last occurrence, for as long as the
            // cycles fit `n`.
            return psl_seq_cat(std::move(g), rep_any(n));
        }
        case sema::SeqKind::Clocked: {
            const auto& c = *s.get_if<sema::SeqClocked>();
            // The inner clock replaces the outer one instead of combining with it, and the outer
            // one must be back before any sibling is lowered.
            const std::optional<uint32_t> saved = clock;
            clock = atom(c.clock);
            SeqRef out = sequence(*c.seq);
            clock = saved;
            return out;
        }
    }
    return t;
}

// Lowers the operand once and shares that node among all steps of the range, so a wide range adds
// no atoms. Low 1 and high 3 give three steps, joined by And when `all` is set and by Or
// otherwise.
PropRef PslBuilder::next_family(const sema::PropNext& n) {
    PropRef p = property(*n.prop);
    auto one = [&](uint32_t k) {
        if (clock) return clocked_next_step(*clock, p, n.strong, k);
        LProp x;
        x.kind = LPropKind::Next;
        x.count = k;
        x.strong = n.strong;
        x.props = {p};
        return psl_prop_make(std::move(x));
    };
    if (n.low == n.high) return one(n.low);
    std::vector<PropRef> parts;
    // The counter is 64 bits wide so that the loop ends when `high` is UINT32_MAX; a 32-bit one
    // would wrap to 0.
    for (uint64_t k = n.low; k <= n.high; ++k) parts.push_back(one(uint32_t(k)));
    return prop_node(n.all ? LPropKind::And : LPropKind::Or, std::move(parts));
}

PropRef PslBuilder::property(const AnalyzedProperty& p) {
    // With a clock set, the kinds that break out need no rewriting of their own: they pass the
    // clock on through `sequence` or `property`, or replace it. An asynchronous abort also stays
    // here, as its condition must not wait for a clock tick.
    if (clock) {
        switch (p.kind()) {
            case sema::PropKind::Sequence:
            case sema::PropKind::And:
            case sema::PropKind::Or:
            case sema::PropKind::Clocked:
                break;
            case sema::PropKind::Abort:
                if (p.get_if<sema::PropAbort>()->async) break;
                return property_clocked(p, *clock);
            default:
                return property_clocked(p, *clock);
        }
    }
    switch (p.kind()) {
        case sema::PropKind::Boolean:
            return psl_prop_atom(atom(p.get_if<sema::PropBoolean>()->expr));
        case sema::PropKind::Sequence: {
            const auto& s = *p.get_if<sema::PropSequence>();
            return seq_prop(sequence(s.seq), s.strong);
        }
        case sema::PropKind::Always:
            return prop_node(LPropKind::Always, {property(*p.get_if<sema::PropAlways>()->prop)});
        case sema::PropKind::Never: {
            PropRef body = prop_node(LPropKind::NotSeq, {}, {sequence(p.get_if<sema::PropNever>()->seq)});
            return prop_node(LPropKind::Always, {std::move(body)});
        }
        case sema::PropKind::Eventually: {
            const AnalyzedProperty& inner = *p.get_if<sema::PropEventually>()->prop;
            // A sequence directly under Eventually becomes strong whatever its own flag says;
            // `property_clocked` does the same.
            if (const auto* s = inner.get_if<sema::PropSequence>())
                return prop_node(LPropKind::Eventually, {seq_prop(sequence(s->seq), true)});
            return prop_node(LPropKind::Eventually, {property(inner)});
        }
        case sema::PropKind::Next:
            return next_family(*p.get_if<sema::PropNext>());
        case sema::PropKind::Implies: {
            const auto& i = *p.get_if<sema::PropImplies>();
            const uint32_t n = atom(i.cond);
            return implies(n, property(*i.prop));
        }
        case sema::PropKind::Iff: {
            const auto& i = *p.get_if<sema::PropIff>();
            LProp x;
            x.kind = LPropKind::Iff;
            x.atom = atom(i.left);
            x.atom2 = atom(i.right);
            return psl_prop_make(std::move(x));
        }
        case sema::PropKind::Until: {
            const auto& u = *p.get_if<sema::PropUntil>();
            PropRef body = property(*u.prop);
            LProp x;
            x.kind = LPropKind::Until;
            x.props = {std::move(body)};
            x.atom = atom(u.cond);
            x.strong = u.strong;
            x.inclusive = u.inclusive;
            return psl_prop_make(std::move(x));
        }
        case sema::PropKind::Before: {
            const auto& b = *p.get_if<sema::PropBefore>();
            LProp x;
            x.kind = LPropKind::Before;
            x.atom = atom(b.left);
            x.atom2 = atom(b.right);
            x.strong = b.strong;
            x.inclusive = b.inclusive;
            return psl_prop_make(std::move(x));
        }
        case sema::PropKind::Suffix: {
            const auto& s = *p.get_if<sema::PropSuffix>();
            SeqRef seq = sequence(s.seq);
            return suffix(std::move(seq), s.next_cycle, property(*s.prop));
        }
        case sema::PropKind::Abort: {
            const auto& a = *p.get_if<sema::PropAbort>();
            const uint32_t n = atom(a.cond);
            // The number is listed here as well as in the node, because an asynchronous condition
            // can also be seen true between ticks, which `PslAtomSource::async_seen` reports.
            if (a.async) async_atoms.push_back(n);
            LProp x;
            x.kind = LPropKind::Abort;
            x.props = {property(*a.prop)};
            x.atom = n;
            x.async = a.async;
            return psl_prop_make(std::move(x));
        }
        case sema::PropKind::And:
        case sema::PropKind::Or: {
            const bool conj = p.kind() == sema::PropKind::And;
            const auto& l = conj ? *p.get_if<sema::PropAnd>()->left : *p.get_if<sema::PropOr>()->left;
            const auto& r = conj ? *p.get_if<sema::PropAnd>()->right : *p.get_if<sema::PropOr>()->right;
            // Long `forall` chains nest on the left: walk them without recursion.
            std::vector<const AnalyzedProperty*> rights{&r};
            // Goes down the left spine while the operator stays the same, collecting right
            // operands from the outside in. For ((a and b) and c) and d, `rights` becomes d, c, b
            // and `left` ends at a.
            const AnalyzedProperty* left = &l;
            while (left->kind() == p.kind()) {
                rights.push_back(conj ? left->get_if<sema::PropAnd>()->right.get()
                                      : left->get_if<sema::PropOr>()->right.get());
                left = conj ? left->get_if<sema::PropAnd>()->left.get()
                            : left->get_if<sema::PropOr>()->left.get();
            }
            // A chain of three or more becomes one node of all its operands, so that nothing
            // recurses through it (a `forall` of 65536 values is one `And` of 65536).
            std::vector<PropRef> parts;
            parts.reserve(rights.size() + 1);
            parts.push_back(property(*left));
            // Read backwards to restore source order, here a, b, c, d, which also numbers the
            // atoms in that order.
            for (size_t i = rights.size(); i-- > 0;) parts.push_back(property(*rights[i]));
            return prop_node(conj ? LPropKind::And : LPropKind::Or, std::move(parts));
        }
        case sema::PropKind::Clocked: {
            const auto& c = *p.get_if<sema::PropClocked>();
            const std::optional<uint32_t> saved = clock;
            clock = atom(c.clock);
            PropRef out = property(*c.prop);
            clock = saved;
            return out;
        }
    }
    return psl_prop_true();
}

// The clocked forms of the remaining kinds. `c` must equal the current `clock`, since the operands
// are lowered through `sequence` and `property`, which read the member and not this parameter.
PropRef PslBuilder::property_clocked(const AnalyzedProperty& p, uint32_t c) {
    switch (p.kind()) {
        case sema::PropKind::Boolean:
            // A weak sequence that waits for the next clock tick and tests the Boolean there.
            return seq_prop(clocked_atom(c, atom(p.get_if<sema::PropBoolean>()->expr), false), false);
        case sema::PropKind::Always:
            // The clock guards each start of the body. Clocked operands skip ahead by themselves,
            // so without the guard, with the clock true on tick 4 only, ticks 1 to 4 would each
            // start an attempt that tests the same tick 4.
            return prop_node(LPropKind::Always,
                             {implies(c, property(*p.get_if<sema::PropAlways>()->prop))});
        case sema::PropKind::Never: {
            PropRef body = prop_node(LPropKind::NotSeq, {}, {sequence(p.get_if<sema::PropNever>()->seq)});
            return prop_node(LPropKind::Always, {implies(c, std::move(body))});
        }
        case sema::PropKind::Eventually: {
            const AnalyzedProperty& inner = *p.get_if<sema::PropEventually>()->prop;
            PropRef body = inner.get_if<sema::PropSequence>()
                               ? seq_prop(sequence(inner.get_if<sema::PropSequence>()->seq), true)
                               : property(inner);
            // The clock atom is joined to the body so that the tick on which the body begins must
            // itself be a clock tick.
            return prop_node(LPropKind::Eventually,
                             {prop_node(LPropKind::And, {psl_prop_atom(c), std::move(body)})});
        }
        case sema::PropKind::Next:
            return next_family(*p.get_if<sema::PropNext>());
        case sema::PropKind::Implies: {
            const auto& i = *p.get_if<sema::PropImplies>();
            const uint32_t n = atom(i.cond);
            PropRef body = property(*i.prop);
            // A suffix in place of an Implies node: it first moves to the next clock tick, tests
            // the condition there and starts the body on that same tick.
            return suffix(clocked_atom(c, n, false), false, std::move(body));
        }
        case sema::PropKind::Iff: {
            const auto& i = *p.get_if<sema::PropIff>();
            LProp x;
            x.kind = LPropKind::Iff;
            x.atom = atom(i.left);
            x.atom2 = atom(i.right);
            return suffix(clocked_true(c), false, psl_prop_make(std::move(x)));
        }
        case sema::PropKind::Until: {
            const auto& u = *p.get_if<sema::PropUntil>();
            PropRef body = property(*u.prop);
            const uint32_t n = atom(u.cond);
            LProp x;
            x.kind = LPropKind::Until;
            // Between clock ticks the body is not required and the condition cannot end the wait,
            // as both are tied to `c`. With the clock as atom 0 and a Boolean body as atom 1, the
            // condition is atom 2 and the combined atom 3.
            x.props = {implies(c, std::move(body))};
            x.atom = and_atom(c, n);
            x.strong = u.strong;
            x.inclusive = u.inclusive;
            return psl_prop_make(std::move(x));
        }
        case sema::PropKind::Before: {
            const auto& b = *p.get_if<sema::PropBefore>();
            const uint32_t i = atom(b.left);
            const uint32_t j = atom(b.right);
            LProp x;
            x.kind = LPropKind::Before;
            // Both operands count on clock ticks only. The plain atoms come before the combined
            // ones, because an And atom refers to numbers already given out.
            x.atom = and_atom(c, i);
            x.atom2 = and_atom(c, j);
            x.strong = b.strong;
            x.inclusive = b.inclusive;
            return psl_prop_make(std::move(x));
        }
        case sema::PropKind::Suffix: {
            const auto& s = *p.get_if<sema::PropSuffix>();
            SeqRef seq = sequence(s.seq);
            PropRef body = property(*s.prop);
            // The next cycle is the next clock tick, not the next tick, so a cycle is appended and
            // the body overlaps its end. If the sequence ends on tick 1 and the clock is next true
            // on tick 3, the body starts on tick 3.
            if (s.next_cycle) seq = psl_seq_cat(std::move(seq), clocked_true(c));
            return suffix(std::move(seq), false, std::move(body));
        }
        case sema::PropKind::Abort: {
            const auto& a = *p.get_if<sema::PropAbort>();
            const uint32_t n = atom(a.cond);
            PropRef body = property(*a.prop);
            LProp x;
            x.kind = LPropKind::Abort;
            x.props = {std::move(body)};
            // `async` keeps its default of false: `property` sends only synchronous aborts here,
            // and those take effect on clock ticks alone.
            x.atom = and_atom(c, n);
            return psl_prop_make(std::move(x));
        }
        default:
            break;
    }
    return psl_prop_true();
}

std::pair<Lx, bool> lowered_with_flag(const PslBuilder& b, ExprId e) {
    return {b.lower(e), b.nine(e)};
}

}  // namespace

// Lowers one directive with a fresh builder. An outer Always or Never is taken off and recorded as
// `each_tick`; the same operators deeper in the property remain as nodes.
std::shared_ptr<const LPsl> lower_psl_directive(const sema::PslDirective& d, uint32_t pos,
                                                const LowerCtx& ctx) {
    PslBuilder b{ctx, {}, {}, std::nullopt};
    auto out = std::make_shared<LPsl>();
    const AnalyzedProperty* prop = &d.prop;
    bool top_clocked = false;
    if (const auto* c = prop->get_if<sema::PropClocked>()) {
        const sema::PropKind k = c->prop->kind();
        const bool always_or_never = k == sema::PropKind::Always || k == sema::PropKind::Never;
        if (always_or_never || (d.verb == sema::PslVerb::Cover && k == sema::PropKind::Sequence)) {
            // This must be the first atom made, because the guards below name the clock as atom 0.
            // The clock then stays set while the rest of the property is lowered.
            b.clock = b.atom(c->clock);
            top_clocked = true;
            prop = c->prop.get();
        }
    }
    if (d.verb == sema::PslVerb::Cover && prop->kind() == sema::PropKind::Sequence) {
        out->cover = b.sequence(prop->get_if<sema::PropSequence>()->seq);
        // `prop` is filled in even though `cover` carries the sequence, so that it is never null.
        out->prop = psl_prop_true();
    } else if (const auto* a = prop->get_if<sema::PropAlways>()) {
        out->prop = b.property(*a->prop);
        // Taking off Always also bypasses the clock guard that `property_clocked` would have
        // added, so it is put back here; the Never branch does likewise.
        if (top_clocked) out->prop = implies(0, out->prop);
        out->each_tick = true;
    } else if (const auto* n = prop->get_if<sema::PropNever>()) {
        out->prop = prop_node(LPropKind::NotSeq, {}, {b.sequence(n->seq)});
        if (top_clocked) out->prop = implies(0, out->prop);
        out->each_tick = true;
    } else {
        out->prop = b.property(*prop);
    }
    // Converted by number, so both verb enums must give their members the same values.
    out->verb = static_cast<PslVerb>(d.verb);
    out->label = d.label;
    if (d.status) out->status = *d.status;
    if (d.event) out->event = *d.event;
    if (d.status_now) out->status_now = *d.status_now;
    out->quiet = d.quiet;
    out->pos = pos;
    if (d.clock) out->clock = lowered_with_flag(b, *d.clock);
    if (d.report) out->report = b.lower(*d.report);
    if (d.severity) out->severity = b.lower(*d.severity);
    for (const sema::PslCall& c : d.functions) {
        LCall l;
        l.var = c.var;
        l.function = c.function;
        if (c.function != sema::PslBuiltin::Nondet && c.arg.valid()) l.arg = b.lower(c.arg);
        l.depth = c.depth;
        l.nine_valued = c.nine_valued;
        for (const sema::PslChoice& ch : c.choices)
            l.choices.emplace_back(b.lower(ch.value),
                                   ch.high ? std::optional<Lx>(b.lower(*ch.high)) : std::nullopt);
        // A call's own clock is kept only when the directive has none; otherwise `LPsl::clock` is
        // the one recorded.
        if (c.clock && !d.clock) l.clock = lowered_with_flag(b, *c.clock);
        out->functions.push_back(std::move(l));
    }
    out->atoms = std::move(b.atoms);
    out->async_atoms = std::move(b.async_atoms);
    return out;
}

}  // namespace vexa::sim
