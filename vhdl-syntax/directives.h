#pragma once
// Tool directives and conditional analysis: the pass that decides which tokens the parser sees.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-syntax/design_file.h"
#include "vhdl-syntax/diag.h"
#include "vhdl-syntax/token.h"

namespace vexa::syntax {

// One open `if or `protect block.
struct CondEntry {
    bool parent_active = true;  // the text around the block was active when it opened
    bool taken = false;         // a branch has been active already (always for protect)
    bool active = true;         // the text now following is active
    bool else_seen = false;     // an `else was met (always for protect)
    bool protect = false;       // a protected envelope rather than an `if block
    Span span;                  // the directive that opened it
};

// Walks the tokens, clears the flag of every directive-line token, of inactive conditional
// text and of protected envelopes, and returns the directive diagnostics in file order.
std::vector<Diagnostic> apply_tool_directives(std::string_view text, const TokenList& tokens,
                                              std::span<uint8_t> token_flags, VhdlVersion version,
                                              const UserIdentifiers& user_identifiers);

// VHDL_VERSION and the TOOL_* identifiers (ASCII case ignored); none for any other name.
std::optional<std::string> tool_directive_value(std::string_view name, VhdlVersion version);

struct ConditionValue {
    bool value = false;
    size_t used = 0;  // condition tokens consumed
};

// Evaluates the condition of an `if or `elsif over its tokens (trivia excluded).
std::expected<ConditionValue, Diagnostic> eval_directive_condition(
    std::span<const Token> words, std::string_view text, VhdlVersion version,
    const UserIdentifiers& user_identifiers);

// The value of a string literal token: delimiters dropped, doubled quotation marks made single,
// invalid UTF-8 replaced by U+FFFD.
std::string string_literal_value(std::string_view token_text);

// "unexpected text in a conditional analysis expression" at words[position], or at the last
// word when the position is past the end; the empty span (0, 0) when there are no words.
Diagnostic condition_syntax_error(std::span<const Token> words, size_t position);

}  // namespace vexa::syntax
