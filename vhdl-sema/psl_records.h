#pragma once
// Analysed PSL directives: their sequences, properties, built-in calls and value sets. Boolean
// and clock expressions are ids of the database's expression store, so a copied id is a copied
// tree. The order of the variants and of their fields is the analysis cache's order: do not
// reorder them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vhdl-sema/analyzed_expr.h"
#include "vhdl-sema/containers.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {

enum class PslVerb : uint8_t { Assert = 0, Assume = 1, Restrict = 2, Cover = 3 };
// Asks `analyze_psl_directive` to read the verb from the directive's text.
inline constexpr uint8_t kPslVerbFromText = 255;

enum class PslBuiltin : uint8_t {
    Prev = 0,
    Rose = 1,
    Fell = 2,
    Stable = 3,
    Onehot = 4,
    Onehot0 = 5,
    Countones = 6,
    Isunknown = 7,
    Nondet = 8,  // `nondet`, each element of `nondet_vector`, `union`
};
// The built-in's name as hidden objects spell it ("Prev", "Rose", ...).
std::string_view psl_builtin_name(PslBuiltin b);

// One element of a value set: a value, or the bounds of an integer range.
struct PslChoice {
    ExprId value;
    std::optional<ExprId> high;
    friend bool operator==(const PslChoice&, const PslChoice&) = default;
};

struct PslValueSet {
    TypeId type;
    std::vector<PslChoice> choices;  // never empty
};

// One call of a value-keeping built-in: the hidden variable the expression reads instead.
struct PslCall {
    DeclId var;
    PslBuiltin function = PslBuiltin::Prev;
    ExprId arg;
    uint32_t depth = 0;
    bool nine_valued = false;
    std::vector<PslChoice> choices;  // `Nondet` only
    std::optional<ExprId> clock;
    friend bool operator==(const PslCall&, const PslCall&) = default;
};

// ---------------------------------------------------------------------------------------------
// Sequences

enum class RepeatKind : uint8_t { Consecutive = 0, Goto = 1, NonConsecutive = 2 };

struct AnalyzedSequence;
using SeqBox = Box<AnalyzedSequence>;

struct SeqBoolean {
    ExprId expr;
    friend bool operator==(const SeqBoolean&, const SeqBoolean&) = default;
};
struct SeqConcat {
    SeqBox left, right;
    friend bool operator==(const SeqConcat&, const SeqConcat&) = default;
};
struct SeqFusion {
    SeqBox left, right;
    friend bool operator==(const SeqFusion&, const SeqFusion&) = default;
};
struct SeqOr {
    SeqBox left, right;
    friend bool operator==(const SeqOr&, const SeqOr&) = default;
};
struct SeqAnd {
    SeqBox left, right;
    bool length_matching = false;
    friend bool operator==(const SeqAnd&, const SeqAnd&) = default;
};
struct SeqWithin {
    SeqBox left, right;
    friend bool operator==(const SeqWithin&, const SeqWithin&) = default;
};
struct SeqRepeat {
    SeqBox child;  // none for a bare `[*n]`
    RepeatKind kind = RepeatKind::Consecutive;
    uint32_t low = 0;
    std::optional<uint32_t> high;  // none: unbounded
    friend bool operator==(const SeqRepeat&, const SeqRepeat&) = default;
};
struct SeqClocked {
    SeqBox seq;
    ExprId clock;
    friend bool operator==(const SeqClocked&, const SeqClocked&) = default;
};

enum class SeqKind : uint8_t {
    Boolean = 0, Concat = 1, Fusion = 2, Or = 3, And = 4, Within = 5, Repeat = 6, Clocked = 7,
};

struct AnalyzedSequence {
    std::variant<SeqBoolean, SeqConcat, SeqFusion, SeqOr, SeqAnd, SeqWithin, SeqRepeat, SeqClocked>
        data;

    SeqKind kind() const { return static_cast<SeqKind>(data.index()); }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&data);
    }
    friend bool operator==(const AnalyzedSequence&, const AnalyzedSequence&) = default;
};

// ---------------------------------------------------------------------------------------------
// Properties

struct AnalyzedProperty;
// A property child. Deep chains (a `forall` of 65536 values joins as many `And`s) are released
// without recursion by `AnalyzedProperty`'s destructor.
using PropBox = Box<AnalyzedProperty>;

struct PropBoolean {
    ExprId expr;
    friend bool operator==(const PropBoolean&, const PropBoolean&) = default;
};
struct PropSequence {
    AnalyzedSequence seq;
    bool strong = false;
    friend bool operator==(const PropSequence&, const PropSequence&) = default;
};
struct PropAlways {
    PropBox prop;
    friend bool operator==(const PropAlways&, const PropAlways&) = default;
};
struct PropNever {
    AnalyzedSequence seq;
    friend bool operator==(const PropNever&, const PropNever&) = default;
};
struct PropEventually {
    PropBox prop;
    friend bool operator==(const PropEventually&, const PropEventually&) = default;
};
struct PropNext {
    uint32_t low = 1;
    uint32_t high = 1;
    bool all = true;
    bool strong = false;
    PropBox prop;
    friend bool operator==(const PropNext&, const PropNext&) = default;
};
struct PropImplies {
    ExprId cond;
    PropBox prop;
    friend bool operator==(const PropImplies&, const PropImplies&) = default;
};
struct PropIff {
    ExprId left, right;
    friend bool operator==(const PropIff&, const PropIff&) = default;
};
struct PropUntil {
    PropBox prop;
    ExprId cond;
    bool strong = false;
    bool inclusive = false;
    friend bool operator==(const PropUntil&, const PropUntil&) = default;
};
struct PropBefore {
    ExprId left, right;
    bool strong = false;
    bool inclusive = false;
    friend bool operator==(const PropBefore&, const PropBefore&) = default;
};
struct PropSuffix {
    AnalyzedSequence seq;
    bool next_cycle = false;
    PropBox prop;
    friend bool operator==(const PropSuffix&, const PropSuffix&) = default;
};
struct PropAbort {
    PropBox prop;
    ExprId cond;
    bool async = false;
    friend bool operator==(const PropAbort&, const PropAbort&) = default;
};
struct PropAnd {
    PropBox left, right;
    friend bool operator==(const PropAnd&, const PropAnd&) = default;
};
struct PropOr {
    PropBox left, right;
    friend bool operator==(const PropOr&, const PropOr&) = default;
};
struct PropClocked {
    PropBox prop;
    ExprId clock;
    friend bool operator==(const PropClocked&, const PropClocked&) = default;
};

enum class PropKind : uint8_t {
    Boolean = 0, Sequence = 1, Always = 2, Never = 3, Eventually = 4, Next = 5, Implies = 6,
    Iff = 7, Until = 8, Before = 9, Suffix = 10, Abort = 11, And = 12, Or = 13, Clocked = 14,
};

struct AnalyzedProperty {
    std::variant<PropBoolean, PropSequence, PropAlways, PropNever, PropEventually, PropNext,
                 PropImplies, PropIff, PropUntil, PropBefore, PropSuffix, PropAbort, PropAnd,
                 PropOr, PropClocked>
        data;

    AnalyzedProperty() = default;
    template <class T>
    AnalyzedProperty(T v) : data(std::move(v)) {}
    AnalyzedProperty(const AnalyzedProperty&) = default;
    AnalyzedProperty(AnalyzedProperty&&) noexcept = default;
    AnalyzedProperty& operator=(const AnalyzedProperty&) = default;
    AnalyzedProperty& operator=(AnalyzedProperty&&) noexcept = default;
    ~AnalyzedProperty();

    PropKind kind() const { return static_cast<PropKind>(data.index()); }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&data);
    }
    friend bool operator==(const AnalyzedProperty&, const AnalyzedProperty&) = default;
};

// ---------------------------------------------------------------------------------------------
// Directives

struct PslDirective {
    PslVerb verb = PslVerb::Assert;
    std::optional<std::string> label;
    std::optional<ExprId> clock;  // kept apart when the property has no clock of its own
    AnalyzedProperty prop;
    std::optional<ExprId> report;
    std::optional<ExprId> severity;
    std::vector<PslCall> functions;
    OptionalId<DeclId> status;      // "psl status"
    OptionalId<DeclId> event;       // the event object the directive updates
    OptionalId<DeclId> status_now;  // the label's "'signal now" object
    bool quiet = false;             // hidden directives report nothing
    std::vector<DeclId> read_objects;  // ascending, no duplicates
    friend bool operator==(const PslDirective&, const PslDirective&) = default;
};

}  // namespace vexa::sema
