#pragma once
// The few Unicode facts the GUI needs: UTF-8 decoding, printable characters, lower case.

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::gui {

// Decodes one UTF-8 character at `pos`; returns its code and advances `pos`. An ill-formed
// sequence gives 0xFFFFFFFF and advances by one byte.
uint32_t decode_utf8(std::string_view text, size_t& pos);
void append_utf8(std::string& out, uint32_t code);
bool is_valid_utf8(std::string_view text);
// Ill-formed sequences replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);

bool is_printable(uint32_t code);
bool is_alphabetic(uint32_t code);
bool is_numeric(uint32_t code);
bool is_white_space(uint32_t code);
// The text without white space (Unicode White_Space) at either end.
std::string_view trim_white_space(std::string_view text);

// Full Unicode lower case of a UTF-8 text (ill-formed bytes are kept as they are).
std::string to_lower_full(std::string_view text);

}  // namespace vexa::gui
