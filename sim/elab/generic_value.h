#pragma once
// Generic values given as text (`-g`, the GUI's run settings): a small grammar per type kind
// that turns the text into a run-time `Value` of the generic's type. No range or length check:
// the caller fits the value to the generic's subtype.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct DeclScope;
struct Interp;

// A number written as an abstract literal: an integer (its magnitude: literals carry no sign),
// a real, or no literal.
struct AbstractLiteral {
    enum class Kind : uint8_t { None, Integer, Real };
    Kind kind = Kind::None;
    uint64_t integer = 0;
    double real = 0;
};

// The left bound and direction of a new array value of the given array type or subtype;
// none when they cannot be determined (the array then starts at 0, To).
using IndexStartFn = std::function<std::optional<std::pair<int64_t, Dir>>(sema::TypeId)>;

// The index start of elaboration: the first index range of the base array type, evaluated in
// `scope`.
IndexStartFn elab_index_start(Interp& interp, const Rc<DeclScope>& scope);

// The value of `text` for type `ty`, or "`{text}` is not a value of type {T}: {hint}".
std::expected<Value, std::string> parse_generic_value(const sema::Db& db, sema::TypeId ty,
                                                      std::string_view text,
                                                      const IndexStartFn& index_start);

// The recursive parser behind `parse_generic_value`: the value or nothing, with no reason.
std::optional<Value> parse_generic_value_inner(const sema::Db& db, sema::TypeId ty,
                                               std::string_view text,
                                               const IndexStartFn& index_start);

// A decimal or based abstract literal: it begins with a digit, holds no white space, and a
// '.' stands between two (extended) digits.
AbstractLiteral parse_abstract_literal_text(std::string_view text);

}  // namespace vexa::sim
