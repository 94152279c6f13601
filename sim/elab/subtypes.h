#pragma once
// Subtypes and ranges of ports, evaluated while elaborating: the range of a scalar subtype and
// its text, a value that stands for an object's subtype (an array value carries its index
// range), such a value for a formal associated element by element, and the evaluated choices of
// a formal designator. Each evaluation runs in a scratch context; a failure gives nothing and
// its message is dropped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct AggregateElement;
struct Db;
}  // namespace vexa::sema

namespace vexa::sim {

struct DeclScope;
struct Interp;

// The range of a scalar subtype as port association compares it.
struct SubtypeRange {
    enum class Kind : uint8_t { Discrete = 0, Real = 1, None = 2 };
    Kind kind = Kind::None;
    Dir dir = Dir::To;
    int64_t left = 0;  // Discrete
    int64_t right = 0;
    double real_left = 0;  // Real
    double real_right = 0;

    static SubtypeRange discrete(int64_t l, Dir d, int64_t r) { return {Kind::Discrete, d, l, r, 0, 0}; }
    static SubtypeRange real(double l, Dir d, double r) { return {Kind::Real, d, 0, 0, l, r}; }
    bool is_none() const { return kind == Kind::None; }
    friend bool operator==(const SubtypeRange&, const SubtypeRange&) = default;
};

// One evaluated choice of a formal designator: an index, a range or a record element.
struct FormalChoice {
    enum class Kind : uint8_t { Index = 0, Range = 1, Element = 2 };
    Kind kind = Kind::Index;
    Dir dir = Dir::To;     // Range
    uint32_t element = 0;  // Element: the element as analysis recorded it (its position)
    int64_t a = 0;         // Index: the index; Range: the left bound
    int64_t b = 0;         // Range: the right bound
    friend bool operator==(const FormalChoice&, const FormalChoice&) = default;
};

// The range of subtype `ty`, its bounds evaluated in `scope`: Real for a floating-point base
// type, Discrete for other scalars, None for composites and on failure.
SubtypeRange elab_subtype_range(Interp& interp, sema::TypeId ty, const Rc<DeclScope>& scope);

// "left to|downto right", the bounds written as values of `ty` (enumeration literals by name).
std::string fmt_range(const sema::Db& db, sema::TypeId ty, const SubtypeRange& r);

// The literal at position `value` of `ty`'s enumeration base type, else the value in decimal.
std::string enum_value_text(const sema::Db& db, sema::TypeId ty, int64_t value);

// The value an object of subtype `ty` starts with: `init` fitted to `ty`, else the default of
// `ty`.
EvalResult elab_declared_value(Interp& interp, sema::TypeId ty, std::optional<sema::ExprId> init,
                               const Rc<DeclScope>& scope);

// A value that stands for the subtype of object `decl` (a port): its default fitted to the
// subtype, the type's default value without one, an empty array for an unconstrained array
// subtype with a default.
std::optional<Value> elab_object_subtype(Interp& interp, sema::DeclId decl,
                                         const Rc<DeclScope>& scope);

// The same for a formal associated in parts: an unconstrained array formal gets the index range
// that spans the indices the choices name, its elements the element type's default.
std::optional<Value> elab_actual_subtype(Interp& interp, sema::DeclId formal,
                                         std::span<const FormalChoice> choices,
                                         const Rc<DeclScope>& scope);

// The first choice of each part of a formal designator, evaluated in `scope`; none when a part
// has no choice, names `others`, or does not evaluate.
std::optional<std::vector<FormalChoice>> elab_eval_range(Interp& interp,
                                                         std::span<const sema::AggregateElement> parts,
                                                         const Rc<DeclScope>& scope);

}  // namespace vexa::sim
