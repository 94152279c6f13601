#pragma once
// Syntax highlighting of one line at a time through the VHDL lexer, and the per-line cache of
// spans and block comment states kept in the document.

#include <cstdint>
#include <string_view>
#include <vector>

#include "gui/editor/buffer.h"

namespace vexa::gui {

struct HighlightedLine {
    std::vector<HighlightSpan> spans;
    bool ends_in_comment = false;
};
HighlightedLine highlight_line(std::string_view text, bool starts_in_comment);

// The spans of a line, from the cache when it holds them for the line's entry state.
SpanList highlighted_line(Document& d, uint64_t line);

// Releases at most `count` of the span lists that edits cut from the cache.
void release_cut_spans(Document& d, size_t count);

// The RGB colour of classes 0..6 in a theme's table; Delimiter and Plain take the text colour.
// Tables in the order Dark, Light, One Dark, Dracula, Nord, Solarized Light.
uint32_t syntax_rgb(uint32_t table, HighlightClass cls);

}  // namespace vexa::gui
