/*
 * Provides the position arithmetic of the text model: stepping by character and word, converting
 * between byte and display columns, and copying ranges. Positions are byte offsets that must fall
 * on character starts or the line end. The movement routines check this on entry through
 * check_pos, whereas clamp_pos and floor_boundary repair a position that may not fit. Whether the
 * document is modified and which view is active are also decided here.
 */
#include "gui/editor/buffer.h"

#include <utility>

#include "gui/unicode.h"
#include "platform/check.h"

namespace vexa::gui {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character starting at byte i (i < size).
uint32_t char_at(std::string_view s, uint64_t i) {
    size_t p = i;
    return decode_utf8(s, p);
}
uint64_t char_len_at(std::string_view s, uint64_t i) {
    size_t p = i;
    decode_utf8(s, p);
    return p - i;
}
// The start of the character that ends at byte i (i > 0).
uint64_t char_start_before(std::string_view s, uint64_t i) {
    // Steps back over at most four bytes, the longest UTF-8 character, then decodes forward to
    // confirm that the character really ends at i. If it does not, as with a stray continuation
    // byte after "a", the last byte alone is taken as the character.
    uint64_t j = i - 1;
    uint64_t limit = i >= 4 ? i - 4 : 0;
    while (j > limit && is_continuation(static_cast<unsigned char>(s[j]))) --j;
    size_t p = j;
    decode_utf8(s, p);
    return p == i ? j : i - 1;
}

enum class CharClass : uint8_t { Space, Word, Punct };
CharClass class_of(uint32_t c) {
    if (is_white_space(c)) return CharClass::Space;
    return is_word_char(c) ? CharClass::Word : CharClass::Punct;
}

}  // namespace

bool is_word_char(uint32_t c) { return c == '_' || is_alphabetic(c) || is_numeric(c); }

uint64_t top_undo_id(const Document& d) { return d.undo.empty() ? d.history_floor : d.undo.back().id; }
// Comparing ids rather than text means that undoing back to the saved record makes the document
// unmodified again. With no saved id it counts as modified whatever the history holds.
bool is_modified(const Document& d) { return !d.saved_undo_id || *d.saved_undo_id != top_undo_id(d); }

bool valid_pos(const std::vector<std::string>& lines, TextPos p) {
    if (p.line >= lines.size()) return false;
    const std::string& s = lines[p.line];
    if (p.column > s.size()) return false;
    // The line end is a valid column although no character starts there.
    return p.column == s.size() || !is_continuation(static_cast<unsigned char>(s[p.column]));
}

void check_pos(const std::vector<std::string>& lines, TextPos p) {
    VEXA_CHECK(valid_pos(lines, p), "editor position outside the text or inside a character");
}

TextPos end_of_text(const std::vector<std::string>& lines) {
    // Relies on the text having at least one line; an empty document holds one empty string.
    return {lines.size() - 1, lines.back().size()};
}

uint64_t floor_boundary(std::string_view line, uint64_t column) {
    if (column >= line.size()) return line.size();
    while (column > 0 && is_continuation(static_cast<unsigned char>(line[column]))) --column;
    return column;
}

TextPos clamp_pos(const std::vector<std::string>& lines, TextPos p) {
    if (p.line >= lines.size()) return end_of_text(lines);
    return {p.line, floor_boundary(lines[p.line], p.column)};
}

TextPos next_position(const std::vector<std::string>& lines, TextPos p) {
    check_pos(lines, p);
    const std::string& s = lines[p.line];
    // The line break counts as one step; at the end of the text the position stays put.
    if (p.column >= s.size()) return p.line + 1 < lines.size() ? TextPos{p.line + 1, 0} : p;
    return {p.line, p.column + char_len_at(s, p.column)};
}

TextPos prev_position(const std::vector<std::string>& lines, TextPos p) {
    check_pos(lines, p);
    if (p.column == 0) return p.line == 0 ? TextPos{0, 0} : TextPos{p.line - 1, lines[p.line - 1].size()};
    return {p.line, char_start_before(lines[p.line], p.column)};
}

std::string text_between(const std::vector<std::string>& lines, TextPos start, TextPos end) {
    check_pos(lines, start);
    check_pos(lines, end);
    VEXA_CHECK(!(end < start), "text_between: the start is after the end");
    if (start.line == end.line) return lines[start.line].substr(start.column, end.column - start.column);
    std::string out = lines[start.line].substr(start.column);
    // Lines are joined with a bare '\n', whatever the document's line ending. For "abc", "de",
    // "fg", the range from (0, 2) to (2, 1) gives "c\nde\nf".
    out += '\n';
    for (uint64_t l = start.line + 1; l < end.line; ++l) {
        out += lines[l];
        out += '\n';
    }
    out.append(lines[end.line], 0, end.column);
    return out;
}

// A tab jumps to the next multiple of the tab width and other characters count as one column. In
// "ab\tc" with width 4, the byte offset 3 after the tab is column 4. A width of 0 is taken as 1 to
// avoid dividing by zero.
uint64_t display_column(std::string_view line, uint64_t col, uint64_t tab_width) {
    if (tab_width == 0) tab_width = 1;
    col = floor_boundary(line, col);
    uint64_t n = 0;
    size_t i = 0;
    while (i < col) {
        if (line[i] == '\t') {
            n = tab_width * (n / tab_width + 1);
            ++i;
        } else {
            decode_utf8(line, i);
            ++n;
        }
    }
    return n;
}

// The inverse of display_column, except that a column past the line gives the line end, so the
// distance beyond it is lost.
uint64_t byte_column(std::string_view line, uint64_t d, uint64_t tab_width) {
    if (tab_width == 0) tab_width = 1;
    uint64_t n = 0;
    size_t i = 0;
    while (i < line.size()) {
        size_t before = i;
        uint64_t n2;
        if (line[i] == '\t') {
            n2 = tab_width * (n / tab_width + 1);
            ++i;
        } else {
            decode_utf8(line, i);
            n2 = n + 1;
        }
        if (d < n2) {
            // A column inside a tab goes to the nearer side, and the middle goes to the front.
            // With width 8, the tab in "ab\tc" spans columns 2 to 8: column 5 gives byte 2, column
            // 6 gives byte 3.
            if (n2 - n == 1 || (n2 - n) / 2 >= d - n) return before;
            return i;
        }
        n = n2;
    }
    return line.size();
}

// Skips spaces, then one run of a single class: from the start of "  foo.bar" it stops after
// "foo". From the line end it only crosses to the next line, without entering a word there.
TextPos next_word_end(const std::vector<std::string>& lines, TextPos p) {
    check_pos(lines, p);
    const std::string& s = lines[p.line];
    if (p.column >= s.size()) return next_position(lines, p);
    uint64_t i = p.column;
    while (i < s.size() && class_of(char_at(s, i)) == CharClass::Space) i += char_len_at(s, i);
    if (i >= s.size()) return {p.line, s.size()};
    CharClass k = class_of(char_at(s, i));
    while (i < s.size() && class_of(char_at(s, i)) == k) i += char_len_at(s, i);
    return {p.line, i};
}

// Mirrors next_word_end: from the end of "foo.bar  " it passes the spaces and stops before "bar".
// At column 0 it goes to the end of the previous line.
TextPos prev_word_start(const std::vector<std::string>& lines, TextPos p) {
    check_pos(lines, p);
    if (p.column == 0) return p.line == 0 ? TextPos{0, 0} : TextPos{p.line - 1, lines[p.line - 1].size()};
    const std::string& s = lines[p.line];
    uint64_t i = p.column;
    while (i > 0 && class_of(char_at(s, char_start_before(s, i))) == CharClass::Space) i = char_start_before(s, i);
    if (i == 0) return {p.line, 0};
    CharClass k = class_of(char_at(s, char_start_before(s, i)));
    while (i > 0 && class_of(char_at(s, char_start_before(s, i))) == k) i = char_start_before(s, i);
    return {p.line, i};
}

// Grows in both directions, so a caret touching either edge of a word finds it: column 2 of "ab
// cd" gives "ab". Between two non-word characters there is no result.
std::optional<std::pair<TextPos, TextPos>> word_bounds(const std::vector<std::string>& lines, TextPos p) {
    check_pos(lines, p);
    const std::string& s = lines[p.line];
    uint64_t a = p.column, b = p.column;
    while (a > 0 && is_word_char(char_at(s, char_start_before(s, a)))) a = char_start_before(s, a);
    while (b < s.size() && is_word_char(char_at(s, b))) b += char_len_at(s, b);
    if (a < b) return std::pair{TextPos{p.line, a}, TextPos{p.line, b}};
    return std::nullopt;
}

// Takes a line and column counted from 1, treats 0 as 1, and cuts values past the text to its last
// line or the line end.
TextPos location_to_position(uint64_t line1, uint64_t column1, const Document& d) {
    if (line1 == 0) line1 = 1;
    if (column1 == 0) column1 = 1;
    uint64_t line = std::min<uint64_t>(line1 - 1, d.lines.size() - 1);
    const std::string& s = d.lines[line];
    uint64_t col;
    // One Latin-1 character is one byte in the file but may take two in the UTF-8 lines, so the
    // column is counted in characters. In "éa", column 2 becomes byte offset 2.
    if (d.encoding == TextEncoding::Latin1) {
        size_t i = 0;
        for (uint64_t k = 0; k + 1 < column1 && i < s.size(); ++k) decode_utf8(s, i);
        col = i;
    } else {
        col = column1 - 1;
    }
    return {line, floor_boundary(s, col)};
}

bool switch_view(Document& d, uint64_t id) {
    if (id == d.view.id) return true;
    for (ViewState& v : d.other_views) {
        if (v.id != id) continue;
        // The swap stores the old active view in the slot of the new one, so none is lost.
        // References to d.view now see the other view's state.
        std::swap(v, d.view);
        return true;
    }
    return false;
}

}  // namespace vexa::gui
