#pragma once
// The built-in library texts, embedded into the program at build time from the .vhdl files of
// vhdl-sema/libraries.

#include <span>
#include <string_view>

namespace vexa::sema {

struct EmbeddedText {
    std::string_view path;  // relative, forward slashes: "std/standard.vhdl"
    std::string_view text;
};

// Every embedded text, sorted by path.
std::span<const EmbeddedText> embedded_texts();

}  // namespace vexa::sema
