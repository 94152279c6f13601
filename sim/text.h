#pragma once
// Strings and texts: VHDL STRING values (arrays of CHARACTER positions) to UTF-8 texts and back.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "sim/value.h"

namespace vexa::sim {

// A text as a STRING value indexed 1 to n, in Bytes storage: ASCII bytes as they are, other
// characters below 256 as their Latin-1 position, characters above as their UTF-8 bytes (a byte
// that starts no valid UTF-8 sequence stays that byte).
Value string_value(std::string_view text);

// The text of a value: an array's elements as bytes (the low 8 bits of each), taken as UTF-8
// when the whole is valid UTF-8, else each byte as a Latin-1 character; a value that is not an
// array gives its debug text.
std::string value_bytes(const Value& v);

// The code point at the start of a non-empty `text` and its length in bytes; length 0 when the
// bytes there are no valid UTF-8 sequence (overlong forms and surrogates included).
std::pair<uint32_t, size_t> decode_utf8(std::string_view text);

// The bytes read as UTF-8, every invalid sequence written as U+FFFD.
std::string utf8_lossy_text(std::string_view bytes);
// Appends the UTF-8 encoding of a code point (at most U+10FFFF).
void append_utf8(std::string& out, uint32_t cp);

}  // namespace vexa::sim
