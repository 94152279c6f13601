#pragma once
// The lexer: one source text to its complete token list and lexical diagnostics.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-syntax/diag.h"
#include "vhdl-syntax/token.h"

namespace vexa::syntax {

struct LexResult {
    TokenList tokens;
    std::vector<Diagnostic> diagnostics;
};

// Tokenises the whole text, trivia included. Refuses texts of 4 GiB or more with
// "source files are limited to 4 GiB".
std::expected<LexResult, std::string> lex_source(std::string_view text, VhdlVersion version,
                                                 bool psl_in_comments);

}  // namespace vexa::syntax
