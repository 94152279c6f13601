#pragma once
// Value images and value texts: the text of a run-time value of a given type (TO_STRING,
// 'IMAGE and the elements of composites), and the reading of a scalar from its text ('VALUE).
// Images read only the design database and never fail: values without a text give "?".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "sim/value.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

// The plain text of a value: integers in decimal, enumeration literals as the database keeps
// them ('a' with its quotes), physical values in the primary unit (5000000 fs), reals as
// 'IMAGE writes them, character arrays as their bare characters, other composites as (a,b).
std::string value_image(const sema::Db& db, sema::TypeId t, const Value& v);
// The image of an element inside a composite: `value_image`, a character literal bare.
std::string element_image(const sema::Db& db, sema::TypeId t, const Value& v);
// The 'IMAGE text: character arrays in double quotes (quotes doubled), other composites in
// parentheses with their elements in this same form.
std::string composite_image(const sema::Db& db, sema::TypeId t, const Value& v);

// The literal at `position` of an enumeration type; the empty text outside its literals.
std::string_view enum_literal_text(const sema::Db& db, sema::TypeId t, int64_t position);
// The position of the literal `name` of an enumeration type: an identifier compared ignoring
// ASCII case, a character literal ('a', with its quotes) exactly; none when no literal matches.
std::optional<uint64_t> enum_literal_position(const sema::Db& db, sema::TypeId t,
                                              std::string_view name);
// A physical value in the type's primary unit: "{} {}".
std::string physical_image(const sema::Db& db, sema::TypeId t, int64_t value);

// A numeric literal as 'VALUE reads it (decimal or based, underscores ignored): an integer, a
// real, or nothing (std::monostate) when the text is not a number.
using ParsedNumber = std::variant<std::monostate, int64_t, double>;
ParsedNumber parse_number(std::string_view text);

// The text without the Unicode white space around it.
std::string_view trim_white_space(std::string_view text);

// 'VALUE of a scalar type (enumeration, integer, floating, physical): the text, trimmed, read
// against the base type; no range check. Errors name the text in double quotes.
EvalResult parse_scalar_value(const sema::Db& db, sema::TypeId t, std::string_view text);

}  // namespace vexa::sim
