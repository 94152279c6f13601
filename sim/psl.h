#pragma once
// Lowered PSL directives (`LPsl`) and the progression of their sequences and properties, one
// tick at a time. Sequence and property nodes are immutable, shared through non-atomic counts
// and compared structurally (each node keeps a hash of its tree that agrees with equality);
// their leaves name Boolean atoms by number into the directive's `atoms`.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/hash_map.h"
#include "sim/code.h"
#include "sim/lower.h"
#include "sim/rc.h"
#include "vhdl-sema/psl_records.h"

namespace vexa::sim {

class DebugWriter;

// ---------------------------------------------------------------------------------------------
// Sequences

enum class LSeqKind : uint8_t { Empty = 0, Atom, True, Cat, Fuse, Or, AndLen, Rep };

struct LSeq;
using SeqRef = Rc<LSeq>;

// Built only by the functions below; never changed once built.
struct LSeq : RcCounted {
    LSeqKind kind = LSeqKind::Empty;
    bool negated = false;         // Atom
    uint32_t atom = 0;            // Atom
    uint32_t min = 0;             // Rep
    std::optional<uint32_t> max;  // Rep; none: unbounded
    SeqRef left, right;           // Cat, Fuse, Or, AndLen; Rep's operand in `left`
    uint64_t hash = 0;
};

SeqRef psl_seq_empty();
SeqRef psl_seq_true();
SeqRef psl_seq_atom(uint32_t atom, bool negated);
// Fuse, Or and AndLen of two operands.
SeqRef psl_seq_pair(LSeqKind kind, SeqRef left, SeqRef right);
// `Empty` is the identity of concatenation; nothing else is simplified.
SeqRef psl_seq_cat(SeqRef a, SeqRef b);
// A maximum of 0 gives `Empty`; anything else a `Rep`, even when the maximum is below the minimum.
SeqRef psl_seq_repeat(SeqRef s, uint32_t min, std::optional<uint32_t> max);

// ---------------------------------------------------------------------------------------------
// Properties

enum class LPropKind : uint8_t {
    True = 0, False, Atom, And, Or, Always, NotSeq, Seq, Next, Eventually, Implies, Iff, Until,
    Before, Suffix, Abort,
};

struct LProp;
using PropRef = Rc<LProp>;

struct LProp : RcCounted {
    LPropKind kind = LPropKind::True;
    bool strong = false;      // Seq, Next, Until, Before
    bool inclusive = false;   // Until, Before
    bool next_cycle = false;  // Suffix
    bool async = false;       // Abort
    uint32_t atom = 0;        // Atom, Implies, Iff and Before (first), Until, Abort
    uint32_t atom2 = 0;       // Iff and Before (second)
    uint32_t count = 0;       // Next
    std::vector<PropRef> props;  // And, Or: the elements; the one operand of the others
    std::vector<SeqRef> seqs;    // NotSeq, Seq, Suffix
    uint64_t hash = 0;
};

PropRef psl_prop_true();
PropRef psl_prop_false();
PropRef psl_prop_atom(uint32_t atom);
// A node of `kind` with its fields; its hash is computed here.
PropRef psl_prop_make(LProp fields);
// Normalising conjunction and disjunction (flattened one level, repeats removed, units dropped).
PropRef psl_prop_and(std::vector<PropRef> ps);
PropRef psl_prop_or(std::vector<PropRef> ps);

bool psl_seq_eq(const LSeq& a, const LSeq& b);
bool psl_prop_eq(const LProp& a, const LProp& b);
bool psl_seq_nullable(const LSeq& s);
// Whether an obligation left pending when the run ends counts as met.
bool psl_prop_acceptable_at_end(const LProp& p);

// ---------------------------------------------------------------------------------------------
// Lowered directives

struct LAtom {
    enum class Kind : uint8_t { Expr = 0, And = 1 };
    Kind kind = Kind::Expr;
    std::optional<Lx> expr;  // Expr
    bool nine_valued = false;
    uint32_t a = 0, b = 0;  // And: both atoms, a looked at first
};

struct LCall {
    DeclId var;
    sema::PslBuiltin function = sema::PslBuiltin::Prev;
    std::optional<Lx> arg;  // none for `Nondet`
    uint32_t depth = 0;
    bool nine_valued = false;
    std::vector<std::pair<Lx, std::optional<Lx>>> choices;
    std::optional<std::pair<Lx, bool>> clock;
};

struct LPsl {
    PslVerb verb = PslVerb::Assert;
    std::optional<std::string> label;
    std::optional<std::pair<Lx, bool>> clock;
    std::vector<LAtom> atoms;
    std::vector<uint32_t> async_atoms;
    PropRef prop;
    bool each_tick = false;
    SeqRef cover;
    std::optional<Lx> report;
    std::optional<Lx> severity;
    std::vector<LCall> functions;
    std::optional<DeclId> status;
    std::optional<DeclId> event;
    std::optional<DeclId> status_now;
    bool quiet = false;
    uint32_t pos = 0;
};

// Whether an expression of type `t` (an array: its element) is the design's std_ulogic.
bool psl_nine_valued(const sema::Db& db, TypeId t);

// ---------------------------------------------------------------------------------------------
// Progression

// The atom values of one tick.
class PslAtomSource {
public:
    virtual ~PslAtomSource() = default;
    virtual std::expected<bool, std::string> value(uint32_t atom) = 0;
    // Whether the asynchronous atom was seen true since the previous tick.
    virtual bool async_seen(uint32_t atom) const = 0;
};

using PslResult = std::expected<void, std::string>;

PslResult psl_seq_derive(const SeqRef& s, PslAtomSource& src, std::vector<SeqRef>& out);
std::expected<std::vector<SeqRef>, std::string> psl_seq_set_derive(std::span<const SeqRef> set,
                                                                   PslAtomSource& src);
std::expected<PropRef, std::string> psl_prop_step(const PropRef& p, PslAtomSource& src);

// Steps of properties remembered with the atom values each step read, in the order it read them:
// a step of the same node replays those reads through the tick's source and, when every value
// agrees, gives the remembered result. The reads a step makes depend only on the values read
// before, so the replay asks exactly the atoms the step would ask, and no others.
class PslStepMemo {
public:
    std::expected<PropRef, std::string> step(const PropRef& p, PslAtomSource& src);
    size_t size() const { return count_; }

private:
    struct Entry {
        PropRef key;
        std::vector<uint32_t> reads;  // atom << 2 | async bit << 1 | value
        PropRef result;
    };
    platform::HashMap<uintptr_t, std::vector<Entry>> entries_;
    size_t count_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Debug forms

void format_debug(DebugWriter& w, const LSeq& s);
void format_debug(DebugWriter& w, const LProp& p);
void format_debug(DebugWriter& w, const LAtom& a);
void format_debug(DebugWriter& w, const LCall& c);
void format_debug(DebugWriter& w, const LPsl& d);
void format_debug(DebugWriter& w, sema::PslBuiltin b);

}  // namespace vexa::sim
