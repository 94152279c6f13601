/*
 * Searches text for a query byte by byte and turns the hits into ordered ranges, which the
 * selection commands then look up; it also turns go-to text into a position. One loop, scan, does
 * all the matching: find_matches collects its hits for a single text, and document_matches runs it
 * over each line and keeps the result in the active view's cache. find_next_in_document and
 * selection_match_index use binary search on that list, so it must stay sorted by start. The go-to
 * functions are separate and work in two steps, parsing first and then fitting the numbers to the
 * document.
 */
#include "gui/editor/find.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gui/editor/cursor.h"
#include "gui/unicode.h"

namespace vexa::gui {

namespace {

// Output and input have the same length, so an offset found in the folded text is valid in the
// original. Bytes of non-ASCII characters pass through unchanged.
void lower_ascii_into(std::string_view s, std::string& out) {
    out.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
}

// Steps back over continuation bytes to the first byte of the character that ends at `i`, then
// decodes it. The start of the text counts as no word character.
bool word_before(std::string_view text, uint64_t i) {
    if (i == 0) return false;
    uint64_t j = i - 1;
    while (j > 0 && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) --j;
    size_t p = j;
    return is_word_char(decode_utf8(text, p));
}

bool word_after(std::string_view text, uint64_t i) {
    if (i >= text.size()) return false;
    size_t p = i;
    return is_word_char(decode_utf8(text, p));
}

// At least 1, so a caller that adds it to a position always moves on.
uint64_t char_length_at(std::string_view text, uint64_t i) {
    size_t p = i;
    decode_utf8(text, p);
    return std::max<uint64_t>(p - i, 1);
}

// The matches of an already folded query in one text; `folded` is scratch space.
template <class Add>
void scan(std::string_view text, std::string_view q, bool match_case, bool whole_word, std::string& folded, Add&& add) {
    // An empty query has to stop here: it would match with e equal to s, and the loop below would
    // never advance.
    if (q.empty() || q.size() > text.size()) return;
    std::string_view h = text;
    if (!match_case) {
        lower_ascii_into(text, folded);
        h = folded;
    }
    size_t at = 0;
    while (at < h.size()) {
        // The search is on bytes and takes lengths, so a zero byte in the text does not end it.
        const void* hit = ::memmem(h.data() + at, h.size() - at, q.data(), q.size());
        if (!hit) return;
        uint64_t s = uint64_t(static_cast<const char*>(hit) - h.data()), e = s + q.size();
        // The neighbours are read from the original text, not the folded one. For "cat" in "concat
        // cat" the hit at 3 fails because of the "n" before it, and the hit at 7 passes.
        if (!whole_word || (!word_before(text, s) && !word_after(text, e))) {
            if (!add(s, e)) return;
            // Going on from the end keeps matches apart: "aa" in "aaaa" gives 0 to 2 and 2 to 4.
            at = e;
        } else {
            // A rejected hit only moves the search one character past its start, so an overlapping
            // hit can still be found.
            at = s + char_length_at(text, s);
        }
    }
}

}  // namespace

std::vector<std::pair<uint64_t, uint64_t>> find_matches(std::string_view text, std::string_view query, bool match_case,
                                                        bool whole_word) {
    return find_matches(text, query, match_case, whole_word, SIZE_MAX);
}

std::vector<std::pair<uint64_t, uint64_t>> find_matches(std::string_view text, std::string_view query, bool match_case,
                                                        bool whole_word, size_t limit) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    // Needed because the callback below adds a match before it compares the count with the limit.
    if (limit == 0) return out;
    std::string q, folded;
    if (match_case)
        q = query;
    else
        lower_ascii_into(query, q);
    scan(text, q, match_case, whole_word, folded, [&](uint64_t s, uint64_t e) {
        out.emplace_back(s, e);
        return out.size() < limit;
    });
    return out;
}

// The cache is keyed by query, both options and the document's revision; a change in any of them
// rebuilds the whole list. A closed bar counts as an empty query, whose empty result is cached
// too.
const std::vector<MatchRange>& document_matches(Document& d, bool match_case, bool whole_word) {
    ViewState& v = d.view;
    std::string_view query = v.find_bar ? std::string_view(v.find_bar->query) : std::string_view();
    if (v.match_cache && v.match_cache->revision == d.revision && v.match_cache->query == query &&
        v.match_cache->match_case == match_case && v.match_cache->whole_word == whole_word)
        return v.match_cache->matches;
    MatchCache c;
    c.query = query;
    c.match_case = match_case;
    c.whole_word = whole_word;
    c.revision = d.revision;
    // Lines are searched one at a time without their line breaks, so a query containing one could
    // not match.
    if (!query.empty() && query.find('\n') == std::string_view::npos) {
        std::string q, folded;
        if (match_case)
            q = query;
        else
            lower_ascii_into(query, q);
        // Going line by line, left to right, yields the sorted order the binary searches need. The
        // cap is tested both here and in the callback, so it also holds within a line.
        for (uint64_t l = 0; l < d.lines.size() && c.matches.size() < kMatchCacheCap; ++l)
            scan(d.lines[l], q, match_case, whole_word, folded, [&](uint64_t s, uint64_t e) {
                c.matches.push_back({{l, s}, {l, e}});
                return c.matches.size() < kMatchCacheCap;
            });
    }
    v.match_cache = std::move(c);
    return v.match_cache->matches;
}

bool find_next_in_document(Document& d, bool match_case, bool whole_word, bool forward) {
    if (!d.view.find_bar) find_from_selection(d, false);
    const Cursor p = d.view.cursors.main();
    const std::vector<MatchRange>& m = document_matches(d, match_case, whole_word);
    if (m.empty()) return false;
    const MatchRange* target;
    if (forward) {
        // The first match at or after the end of the selection, so a selected match is left for
        // the one after it. With matches at 0-2, 5-7 and 9-11 and 5-7 selected, this finds 9-11;
        // from there it wraps to 0-2.
        auto it = std::lower_bound(m.begin(), m.end(), p.end(), [](const MatchRange& r, TextPos at) { return r.start < at; });
        target = it == m.end() ? &m.front() : &*it;
    } else {
        // The last match that starts before the selection does: in the same example, 0-2 from 5-7,
        // and 9-11 from 0-2.
        auto it = std::lower_bound(m.begin(), m.end(), p.start(), [](const MatchRange& r, TextPos at) { return r.start < at; });
        target = it == m.begin() ? &m.back() : &*(it - 1);
    }
    // `target` points into the cache, so the range is copied before the document is handed to
    // select_range.
    MatchRange t = *target;
    select_range(d, t.start.line, t.start.column, t.end);
    return true;
}

// Both ends must agree, so a caret or a partly selected match gives nothing.
std::optional<size_t> selection_match_index(const std::vector<MatchRange>& m, const Cursor& primary) {
    TextPos s = primary.start(), e = primary.end();
    auto it = std::lower_bound(m.begin(), m.end(), s, [](const MatchRange& r, TextPos at) { return r.start < at; });
    if (it != m.end() && it->start == s && it->end == e) return size_t(it - m.begin());
    return std::nullopt;
}

namespace {

// Trims by whole characters, so white space of several bytes is removed too. The backward pass
// stops at `a`, which leaves an empty view for a text of white space alone.
std::string_view trim_white(std::string_view s) {
    size_t a = 0;
    while (a < s.size()) {
        size_t p = a;
        if (!is_white_space(decode_utf8(s, p))) break;
        a = p;
    }
    size_t b = s.size();
    while (b > a) {
        size_t j = b - 1;
        while (j > a && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) --j;
        size_t p = j;
        if (!is_white_space(decode_utf8(s, p))) break;
        b = j;
    }
    return s.substr(a, b - a);
}

// Accepts one leading plus sign and then digits only. An empty text, a lone "+" and a minus sign
// all give nothing.
std::optional<uint64_t> goto_number(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, so `v` never wraps: 18446744073709551615 is accepted and
        // 18446744073709551616 is not.
        if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
        v = v * 10 + digit;
    }
    return v;
}

}  // namespace

std::optional<GotoTarget> parse_goto(std::string_view text) {
    std::string_view t = trim_white(text);
    size_t sep = t.find_first_of(":,");
    std::optional<uint64_t> line = goto_number(trim_white(t.substr(0, sep)));
    if (!line) return std::nullopt;
    GotoTarget out{*line, std::nullopt};
    if (sep != std::string_view::npos) out.column = goto_number(trim_white(t.substr(sep + 1)));
    return out;
}

std::optional<TextPos> goto_position(const Document& d, std::string_view text) {
    std::optional<GotoTarget> g = parse_goto(text);
    if (!g) return std::nullopt;
    // Brings the line into the document and makes it 0-based: in 20 lines, 0 gives index 0 and 999
    // gives 19. The document must have at least one line, or the subtraction would wrap.
    uint64_t line = std::min<uint64_t>(std::max<uint64_t>(g->line, 1), d.lines.size()) - 1;
    if (!g->column) return TextPos{line, 0};
    uint64_t col = std::max<uint64_t>(*g->column, 1) - 1;
    // The typed column counts display columns, so tabs before it have to be converted to a byte
    // offset in the line.
    return TextPos{line, byte_column(d.lines[line], col, std::max<uint64_t>(d.view.tab_width, 1))};
}

}  // namespace vexa::gui
