/*
 * Finds the bracket touching the caret and walks the highlight spans, line by line, to its
 * partner. Working on spans instead of raw text is what keeps brackets in comments and strings out
 * of the count. The outcome is stored in the view and reused until the caret or the revision
 * changes.
 */
#include "gui/editor/brackets.h"

#include <algorithm>

#include "gui/editor/highlight.h"

namespace vexa::gui {

namespace {

constexpr uint64_t kBracketReach = 3000;

// The bracket character of a one-byte delimiter span, or 0.
char bracket_at(const std::string& line, const HighlightSpan& s) {
    // The length test guards the index below against a span that starts past the line's end.
    if (s.cls != HighlightClass::Delimiter || s.end != s.start + 1 || s.start >= line.size()) return 0;
    char c = line[s.start];
    return c == '(' || c == ')' || c == '[' || c == ']' ? c : 0;
}

char partner(char c) { return c == '(' ? ')' : c == ')' ? '(' : c == '[' ? ']' : '['; }

// Counting begins at the bracket itself, which raises the depth to 1; the partner is where it
// returns to 0. Only the bracket's own kind counts, so in "([)" the round pair still matches.
std::optional<TextPos> find_partner(Document& d, TextPos at, char c) {
    bool forward = c == '(' || c == '[';
    char p = partner(c);
    int64_t depth = 0;
    uint64_t first = at.line, last = forward ? std::min<uint64_t>(at.line + kBracketReach, d.lines.size()) - 1
                                             : (at.line > kBracketReach ? at.line - kBracketReach : 0);
    for (uint64_t l = first;; forward ? ++l : --l) {
        SpanList spans = highlighted_line(d, l);
        if (spans) {
            const std::string& line = d.lines[l];
            auto visit = [&](const HighlightSpan& s) -> bool {
                if (l == at.line && (forward ? s.start < at.column : s.start > at.column)) return false;
                char b = bracket_at(line, s);
                if (b == c) ++depth;
                else if (b == p) --depth;
                return b && depth == 0;
            };
            if (forward) {
                for (const HighlightSpan& s : *spans)
                    if (visit(s)) return TextPos{l, s.start};
            } else {
                for (auto it = spans->rbegin(); it != spans->rend(); ++it)
                    if (visit(*it)) return TextPos{l, it->start};
            }
        }
        // Tested before stepping, so the unsigned line number cannot drop below 0 in a backward
        // search.
        if (l == last) break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<TextPos, TextPos>> bracket_pair(Document& d) {
    ViewState& v = d.view;
    if (!d.is_vhdl || v.cursors.cursors.empty() || !v.cursors.main().empty()) return std::nullopt;
    TextPos h = v.cursors.main().head;
    // A stored failure also answers here, sparing an unmatched bracket the long search on repeated
    // calls.
    if (v.bracket_match && v.bracket_match->line == h.line && v.bracket_match->column == h.column &&
        v.bracket_match->revision == d.revision)
        return v.bracket_match->found ? std::optional(std::pair{v.bracket_match->a, v.bracket_match->b}) : std::nullopt;
    BracketMatch m{h.line, h.column, d.revision, false, {}, {}};
    if (SpanList spans = highlighted_line(d, h.line)) {
        const std::string& line = d.lines[h.line];
        const HighlightSpan* hit = nullptr;
        for (uint64_t col : {h.column - 1, h.column}) {
            // At column 0 the subtraction wraps to this value: there is no character before the
            // caret.
            if (col == UINT64_MAX) continue;
            for (const HighlightSpan& s : *spans)
                if (s.start == col && bracket_at(line, s)) hit = &s;
            if (hit) break;
        }
        if (hit) {
            TextPos at{h.line, hit->start};
            if (auto other = find_partner(d, at, line[hit->start])) {
                m.found = true;
                // The first position is the bracket at the caret, not the earlier one; beside a
                // closing bracket the pair runs backwards.
                m.a = at;
                m.b = *other;
            }
        }
    }
    v.bracket_match = m;
    return m.found ? std::optional(std::pair{m.a, m.b}) : std::nullopt;
}

}  // namespace vexa::gui
