/*
 * Turns VHDL lines into coloured spans one at a time, carrying a single fact from line to line:
 * whether a block comment is still open. highlight_line works on one string alone, while
 * highlighted_line is the cached way in: it first settles the entry state of the requested line
 * from d.comment_states, then reuses or rebuilds the entry in d.line_cache. Both vectors live in
 * the document, and comment_states grows strictly in line order, entry n telling whether line n
 * ends inside a comment.
 */
#include "gui/editor/highlight.h"

#include <algorithm>
#include <memory>

#include "vhdl-syntax/lexer.h"

namespace vexa::gui {

namespace {

using syntax::TokenKind;

bool is_psl_word(TokenKind k) {
    switch (k) {
    case TokenKind::KwAssume: case TokenKind::KwAssumeGuarantee: case TokenKind::KwCover: case TokenKind::KwFairness:
    case TokenKind::KwProperty: case TokenKind::KwRestrict: case TokenKind::KwRestrictGuarantee:
    case TokenKind::KwSequence: case TokenKind::KwStrong: case TokenKind::KwVmode: case TokenKind::KwVprop:
    case TokenKind::KwVunit:
        return true;
    default: return false;
    }
}

}  // namespace

HighlightedLine highlight_line(std::string_view text, bool in_comment) {
    HighlightedLine out;
    uint32_t base = 0;
    if (in_comment) {
        size_t m = text.find("*/");
        if (m == std::string_view::npos) {
            if (!text.empty()) out.spans.push_back({0, uint32_t(text.size()), HighlightClass::Comment});
            out.ends_in_comment = true;
            return out;
        }
        out.spans.push_back({0, uint32_t(m + 2), HighlightClass::Comment});
        base = uint32_t(m + 2);
    }
    auto lexed = syntax::lex_source(text.substr(base), syntax::VhdlVersion::Vhdl2008, false);
    if (!lexed) return out;
    bool after_tick = false;
    for (syntax::Token t : lexed->tokens) {
        TokenKind k = t.kind;
        uint32_t s = base + t.start, e = base + t.end;
        HighlightClass c;
        bool significant = true;
        switch (k) {
        case TokenKind::Whitespace:
        case TokenKind::Newline:
        case TokenKind::Eof: continue;
        case TokenKind::Comment: c = HighlightClass::Comment; significant = false; break;
        case TokenKind::BlockComment: {
            c = HighlightClass::Comment;
            significant = false;
            std::string_view tok = text.substr(s, e - s);
            out.ends_in_comment = tok.size() < 4 || !tok.ends_with("*/");
            break;
        }
        case TokenKind::Identifier: c = after_tick ? HighlightClass::Attribute : HighlightClass::Plain; break;
        case TokenKind::ExtendedIdentifier:
        case TokenKind::Invalid: c = HighlightClass::Plain; break;
        case TokenKind::AbstractLiteral: c = HighlightClass::Number; break;
        case TokenKind::CharacterLiteral:
        case TokenKind::BitStringLiteral: c = HighlightClass::Character; break;
        case TokenKind::StringLiteral: c = HighlightClass::String; break;
        case TokenKind::RightArrow:
        case TokenKind::Equivalence:
        case TokenKind::BarArrow:
        case TokenKind::BarDoubleArrow:
        case TokenKind::StrongMark: c = HighlightClass::Psl; break;
        default:
            if (syntax::is_reserved_word(k))
                c = after_tick ? HighlightClass::Attribute : is_psl_word(k) ? HighlightClass::Psl : HighlightClass::Keyword;
            else
                c = HighlightClass::Delimiter;
        }
        out.spans.push_back({s, e, c});
        // Blanks and comments leave after_tick as it was, so a name separated from its tick by a
        // space is still coloured as an attribute.
        if (significant) after_tick = k == TokenKind::Tick;
    }
    return out;
}

namespace {

SpanList highlight_into_cache(Document& d, uint64_t line, bool incoming) {
    HighlightedLine h = highlight_line(d.lines[line], incoming);
    auto list = std::make_shared<const std::vector<HighlightSpan>>(std::move(h.spans));
    if (d.line_cache.size() < line + 1) d.line_cache.resize(line + 1);
    d.line_cache[line] = LineCacheEntry{list, incoming};
    // Appends the exit state only when this line is the next one lacking it; the loop in
    // highlighted_line relies on that to advance.
    if (d.comment_states.size() == line) d.comment_states.push_back(h.ends_in_comment);
    return list;
}

}  // namespace

SpanList highlighted_line(Document& d, uint64_t line) {
    while (d.comment_states.size() < line) {
        uint64_t n = d.comment_states.size();
        bool inside = n > 0 && d.comment_states[n - 1];
        if (inside || d.lines[n].find("/*") != std::string::npos)
            highlight_into_cache(d, n, inside);
        else
            d.comment_states.push_back(false);
    }
    bool incoming = line > 0 && d.comment_states[line - 1];
    // An entry is valid only for the entry state it was built with: opening a comment higher up
    // changes incoming and forces a new lex although this line's text is the same.
    if (line < d.line_cache.size() && d.line_cache[line].spans && d.line_cache[line].incoming == incoming)
        return d.line_cache[line].spans;
    return highlight_into_cache(d, line, incoming);
}

// Takes lists off the back, so the cost can be spread over several calls; the vector's own storage
// goes once it is empty.
void release_cut_spans(Document& d, size_t count) {
    size_t n = std::min(count, d.cut_spans.size());
    d.cut_spans.resize(d.cut_spans.size() - n);
    if (d.cut_spans.empty()) d.cut_spans.shrink_to_fit();
}

uint32_t syntax_rgb(uint32_t table, HighlightClass cls) {
    static constexpr uint32_t kTables[6][7] = {
        {0x79A8FF, 0x7F8792, 0x8FCF8A, 0xE6C07B, 0xF0A868, 0xC792EA, 0x4FC1B8},
        {0x0B5BD3, 0x6A737D, 0x1A7F37, 0x8A6100, 0xB35900, 0x8250DF, 0x0A7F7A},
        {0xC678DD, 0x7F848E, 0x98C379, 0xE5C07B, 0xD19A66, 0x56B6C2, 0x61AFEF},
        {0xFF79C6, 0x6272A4, 0xF1FA8C, 0xFFB86C, 0xBD93F9, 0x50FA7B, 0x8BE9FD},
        {0x81A1C1, 0x7B88A1, 0xA3BE8C, 0xEBCB8B, 0xB48EAD, 0x8FBCBB, 0x88C0D0},
        {0x6C7D00, 0x839496, 0x1F8A82, 0xA66F00, 0xC02A74, 0x5D63B8, 0x1E70B0},
    };
    uint8_t c = static_cast<uint8_t>(cls);
    if (table > 5 || c > 6) return 0;
    return kTables[table][c];
}

}  // namespace vexa::gui
