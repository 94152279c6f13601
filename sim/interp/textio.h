#pragma once
// TEXTIO lines and the READ and WRITE families on them, with JUSTIFY.
//
// A LINE is an access value that is null or designates a heap object holding a STRING: a byte
// array of character codes (CHARACTER positions), indexed from `left` upwards. Every LINE
// operation reads it with `line_text` and sets it with `new_line_value` or `write_line_text`;
// setting a non-null LINE replaces its object's value, so every LINE designating the same object
// sees the new text.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct Interp;
struct StdCall;

// The class of a value type as READ and WRITE see it.
enum class TextioClass : uint8_t {
    Bit = 0,
    BitVector = 1,
    Boolean = 2,
    Character = 3,
    String = 4,
    Integer = 5,
    Real = 6,
    Time = 7,
    Other = 8,
};

// BIT, BOOLEAN, CHARACTER, STRING, BIT_VECTOR and TIME by base type; then the floating and the
// integer kinds; then arrays of a character type (String); anything else is Other.
TextioClass textio_type_class(const sema::Db& db, sema::TypeId t);

// The bytes of an array's elements (the low 8 bits of each); empty for any other value.
std::string value_to_bytes(const Value& v);
// UTF-8 text as character codes: a character below 256 gives its code, any other "?".
std::string text_to_char_codes(std::string_view text);
// Character codes as text: as they are when they form valid UTF-8, else each code as one
// Latin-1 character.
std::string char_codes_text(std::string_view codes);

// ---------------------------------------------------------------------------------------------
// Lines

// What a LINE holds: its character codes and the index of the first. A null LINE, or one whose
// object is gone or holds no array, reads as an empty line with `left` 1.
struct LineText {
    std::string codes;
    int64_t left = 1;
};
LineText line_text(Interp& interp, const Value& line);

// Sets the LINE in `slot` to `codes` indexed from `left` upwards: a non-null LINE keeps its
// object and gets the new string; a null one gets a new object.
void new_line_value(Interp& interp, Value& slot, std::string_view codes, int64_t left);

// Appends `codes` to the LINE in `slot`, placed in a field of `field` characters (padded on the
// right for LEFT, position 1 of SIDE, else on the left). Appends in place when the LINE's array
// is ascending, in byte form and unshared, so N appends cost O(N) in all.
void write_line_text(Interp& interp, Value& slot, std::string_view codes, int64_t justified,
                     int64_t field);

// ---------------------------------------------------------------------------------------------
// Parsing (the text of a line from a given position)

// The number prefix of a text as READ of INTEGER, REAL and TIME takes it.
struct ScannedNumber {
    enum class Form : uint8_t { IntegerForm = 0, RealForm = 1, NoNumber = 2 };
    Form form = Form::NoNumber;
    int64_t integer = 0;
    double real = 0;
    size_t length = 0;
};
ScannedNumber scan_number(std::string_view text);

// TAB, space and no-break space.
constexpr bool is_textio_space(uint8_t c) {
    return c == 9 || c == 32 || c == 160;
}

// A value taken from the front of a line: the value and the characters consumed (leading
// whitespace included), or the failure with the position to cut the line at (HREAD and OREAD
// only; none keeps the line).
struct ReadParse {
    std::optional<Value> value;
    size_t consumed = 0;
    std::optional<size_t> cut_at;
};

// The units of a physical type, (lower-case name, value in primary units).
using UnitList = std::vector<std::pair<std::string, int64_t>>;
UnitList physical_units(const sema::Db& db, sema::TypeId t);

// READ of a value of class `cls` from `text`; `shape` is VALUE's current value (its length,
// `left` and direction for arrays).
ReadParse parse_read_value(TextioClass cls, std::string_view text, const Value& shape,
                           const UnitList& time_units);
// HREAD (`bits_per_digit` 4) and OREAD (3) into a vector shaped like `shape`.
ReadParse parse_radix_read(std::string_view text, const Value& shape, unsigned bits_per_digit);
// SREAD into a string shaped like `shape`: the word and its length; never fails.
ReadParse parse_sread(std::string_view text, const Value& shape, int64_t& strlen);

// ---------------------------------------------------------------------------------------------
// Formatting

// The text WRITE appends for a value of class `cls` (before justification). `time_unit` is the
// unit of a TIME value in femtoseconds, `digits` the DIGITS of a REAL. Other values take their
// image; an error of it is the result's error.
std::expected<std::string, std::string> write_value_codes(const sema::Db& db, TextioClass cls,
                                                         sema::TypeId type, const Value& v,
                                                         int64_t digits, int64_t time_unit);
// HWRITE (`bits_per_digit` 4) and OWRITE (3): the digits of a vector's bits.
std::string radix_write_text(const Value& v, unsigned bits_per_digit);

// ---------------------------------------------------------------------------------------------
// The operations the dispatcher calls.

EvalResult call_line_read(StdCall& call);
EvalResult call_line_write(StdCall& call);
EvalResult call_justify(StdCall& call);

}  // namespace vexa::sim
