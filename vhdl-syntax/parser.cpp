#include "vhdl-syntax/parser.h"

#include <fmt/format.h>

#include "platform/check.h"

namespace vexa::syntax {

VhdlParser::VhdlParser(std::string_view text_, std::span<const Token> tokens_,
                       std::vector<uint32_t> significant_, VhdlVersion version_)
    : significant(std::move(significant_)), text(text_), tokens(tokens_), version(version_) {
    events.reserve(significant.size() * 3 + 8);
}

Marker VhdlParser::start_node() {
    auto m = static_cast<Marker>(events.size());
    events.push_back(ParseEvent{kNoForwardParent, ParseEvent::Type::Start, NodeKind::Error});
    opened();
    return m;
}

void VhdlParser::opened() {
    if (++open_nodes_ <= kMaxOpenNodes || at_end()) return;
    // Too deep to parse: the rest of the file is left to the root, as if the file ended here.
    diagnostics.push_back(make_diagnostic("the text is nested too deeply to parse; parsing stops here",
                                          current_span()));
    significant.resize(cursor);
}

Marker VhdlParser::complete_node(Marker m, NodeKind kind) {
    VEXA_CHECK(m < events.size() && events[m].type == ParseEvent::Type::Start,
               "internal error: entered unreachable code");
    events[m].kind = kind;
    events.push_back(ParseEvent{kNoForwardParent, ParseEvent::Type::Finish, NodeKind::Error});
    --open_nodes_;
    if (m < last_advance_) {
        // Nested nodes close innermost first, so lowering the mark keeps refills bounded.
        fuel = kFuel;
        last_advance_ = m;
    }
    return m;
}

void VhdlParser::abandon_node(Marker m) {
    VEXA_CHECK(m < events.size() && events[m].type == ParseEvent::Type::Start,
               "internal error: entered unreachable code");
    --open_nodes_;
    if (m + 1 == events.size()) {
        events.pop_back();
    } else {
        events[m].type = ParseEvent::Type::Tombstone;
    }
}

Marker VhdlParser::precede(Marker m) {
    VEXA_CHECK(m < events.size() && events[m].type == ParseEvent::Type::Start,
               "internal error: entered unreachable code");
    Marker n = start_node();
    events[m].forward_parent = n;
    return n;
}

void VhdlParser::look() {
    VEXA_CHECK(fuel != 0, fmt::format("parser is stuck at token {}", cursor));
    --fuel;
}

TokenKind VhdlParser::peek_kind(size_t n) {
    look();
    return nth_kind(n);
}

TokenKind VhdlParser::nth_kind(size_t n) const {
    size_t i = cursor + n;
    if (i >= significant.size()) return TokenKind::Eof;
    return tokens[significant[i]].kind;
}

void VhdlParser::bump() {
    if (at_end()) return;
    ++cursor;
    fuel = kFuel;
    events.push_back(ParseEvent{kNoForwardParent, ParseEvent::Type::Token, NodeKind::Error});
    last_advance_ = events.size();
}

bool VhdlParser::eat(TokenKind kind) {
    if (peek_kind() != kind) return false;
    bump();
    return true;
}

Span VhdlParser::insertion_span() const {
    if (cursor == 0) return current_span();
    const Token& prev = tokens[significant[cursor - 1]];
    return Span{prev.end, prev.end};
}

void VhdlParser::expect(TokenKind kind, std::string_view token_text, std::string_view context) {
    if (peek_kind() == kind) {
        bump();
        return;
    }
    std::string found = found_text();
    diagnostics.push_back(make_diagnostic(fmt::format("expected {} {}, found {}", token_text, context, found),
                                          insertion_span(), fmt::format("insert {}", token_text)));
}

void VhdlParser::expect_keyword(TokenKind keyword, std::string_view context) {
    std::string text_of = fmt::format("`{}`", keyword_text(keyword));
    expect(keyword, text_of, context);
}

void VhdlParser::expect_identifier(std::string_view description) {
    TokenKind k = peek_kind();
    if (k == TokenKind::Identifier || k == TokenKind::ExtendedIdentifier) {
        bump();
        return;
    }
    std::string found = found_text();
    diagnostics.push_back(
        make_diagnostic(fmt::format("expected {}, found {}", description, found), current_span()));
}

std::string VhdlParser::found_text() {
    look();
    if (at_end()) return "the end of the file";
    return fmt::format("`{}`", utf8_lossy(nth_text(0)));
}

Span VhdlParser::current_span() const {
    if (!at_end()) {
        const Token& t = tokens[significant[cursor]];
        return Span{t.start, t.end};
    }
    if (tokens.empty()) return Span{0, 0};
    uint32_t e = tokens.back().end;
    return Span{e, e};
}

std::string_view VhdlParser::nth_text(size_t n) const {
    size_t i = cursor + n;
    if (i >= significant.size()) return {};
    const Token& t = tokens[significant[i]];
    return text.substr(t.start, t.end - t.start);
}

Span VhdlParser::nth_span(size_t n) const {
    size_t i = cursor + n;
    if (i >= significant.size()) return current_span();
    const Token& t = tokens[significant[i]];
    return Span{t.start, t.end};
}

std::string VhdlParser::current_text_lower() const {
    std::string s(nth_text(0));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

void VhdlParser::error_at_current(std::string message) {
    diagnostics.push_back(make_diagnostic(std::move(message), current_span()));
}

void VhdlParser::error(Span span, std::string message) {
    diagnostics.push_back(make_diagnostic(std::move(message), span));
}

Marker VhdlParser::error_and_recover(std::string_view description) {
    std::string found = found_text();
    diagnostics.push_back(
        make_diagnostic(fmt::format("expected {}, found {}", description, found), current_span()));
    Marker m = start_node();
    size_t p0 = cursor;
    int depth = 0;
    while (!at_end()) {
        TokenKind k = peek_kind();
        if (depth == 0 && cursor > p0 && k == TokenKind::KwEnd) break;
        if (k == TokenKind::Semicolon) {
            bump();
            if (depth == 0) break;
            continue;
        }
        if (is_open_bracket(k)) {
            ++depth;
        } else if (is_close_bracket(k)) {
            if (depth > 0) --depth;
        }
        bump();
    }
    return complete_node(m, NodeKind::Error);
}

void VhdlParser::skip_statement() {
    int depth = 0;
    while (!at_end()) {
        TokenKind k = peek_kind();
        if (k == TokenKind::Semicolon && depth <= 0) {
            bump();
            return;
        }
        if (is_open_bracket(k)) {
            ++depth;
        } else if (is_close_bracket(k)) {
            --depth;
        }
        bump();
    }
}

}  // namespace vexa::syntax
