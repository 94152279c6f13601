/*
 * Records the grammar's walk over the significant tokens as a flat list of Start, Token and Finish
 * events, which goes to a tree builder in pieces when one is set. The grammar opens a node with
 * start_node, advances with bump and closes the node with complete_node. Looks through peek_kind
 * spend fuel and advancing restores it, so a loop without progress fails a check. Past the nesting
 * or error limit the token list is cut at the cursor, the open constructs unwind as at the end of
 * input, and resume_after_deep_nesting puts the rest back.
 */
#include "vhdl-syntax/parser.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/check.h"
#include "platform/pages.h"
#include "vhdl-syntax/tree.h"

namespace vexa::syntax {

VhdlParser::VhdlParser(std::string_view text_, const TokenList& tokens_,
                       std::vector<uint32_t> significant_, VhdlVersion version_)
    : significant(std::move(significant_)), text(text_), tokens(tokens_), version(version_) {
    events.reserve(significant.size() * 3 + 8);
}

Marker VhdlParser::start_node() {
    // Markers are absolute: they keep counting across flushes, so one taken earlier still names
    // the same event. The Error kind is a placeholder until complete_node sets the real one.
    auto m = static_cast<Marker>(events_base + events.size());
    events.push_back(ParseEvent{kNoForwardParent, ParseEvent::Type::Start, NodeKind::Error});
    opened();
    return m;
}

void VhdlParser::flush_events() {
    if (builder == nullptr || events.empty()) return;
    builder->add(events, events_base, events.data());
    // The base moves by the number of events handed over before the list is cleared: after
    // flushing 70000 events from base 0, the next marker is 70000.
    events_base += static_cast<uint32_t>(events.size());
    events.clear();
    release_passed_tokens();
}

void VhdlParser::release_passed_tokens() {
    // A few more than the one token looked back at stay.
    constexpr size_t kKept = 16;
    constexpr size_t kStep = size_t(1) << 14;
    // Works in large steps: the first release comes at cursor 16400 (16 + 16384) and gives back
    // entries 0 to 16383. The vector keeps its size, so indices stay valid, but these entries must
    // not be read again.
    if (cursor < released_ + kKept + kStep) return;
    const size_t upto = cursor - kKept;
    platform::release_pages(significant.data() + released_, (upto - released_) * sizeof(uint32_t));
    released_ = upto;
}

void VhdlParser::opened() {
    if (++open_nodes_ <= kMaxOpenNodes || at_end()) return;
    // Too deep to parse: the open constructs end here, as at the end of the file, without
    // further messages; resume_after_deep_nesting takes up the text again.
    report(make_diagnostic(
        "the text is nested too deeply to parse; it is skipped up to the next design unit",
        current_span()));
    // The report has to come first, because nothing is reported once unwinding has begun. If that
    // report itself reached the error limit, it has already cut to the end and this call changes
    // nothing.
    cut_here(false);
}

void VhdlParser::cut_here(bool to_end) {
    if (unwinding_) return;
    unwinding_ = true;
    skip_to_end_ = to_end;
    deep_at_ = cursor;
    deep_tail_.assign(significant.begin() + static_cast<std::ptrdiff_t>(cursor), significant.end());
    // With the list shortened, at_end() holds and looks give Eof, so loops in the grammar stop by
    // themselves.
    significant.resize(cursor);
}

namespace {

// A design unit starts here: `entity`/`context` NAME `is` (not `is new`), `architecture`/
// `configuration` NAME `of`, `package` NAME `is` or `package body`, `library`, or a verification
// unit; never after `end`.
bool starts_design_unit(const VhdlParser& p, std::span<const uint32_t> sig, size_t i) {
    auto kind = [&](size_t j) { return j < sig.size() ? p.tokens[sig[j]].kind : TokenKind::Eof; };
    // Without this, the `package body` in `end package body;` would pass for a new unit.
    if (i > 0 && kind(i - 1) == TokenKind::KwEnd) return false;
    const bool named =
        kind(i + 1) == TokenKind::Identifier || kind(i + 1) == TokenKind::ExtendedIdentifier;
    switch (kind(i)) {
        case TokenKind::KwLibrary:
            return true;
        case TokenKind::KwEntity:
        case TokenKind::KwContext:
            return named && kind(i + 2) == TokenKind::KwIs && kind(i + 3) != TokenKind::KwNew;
        case TokenKind::KwPackage:
            return kind(i + 1) == TokenKind::KwBody ||
                   (named && kind(i + 2) == TokenKind::KwIs && kind(i + 3) != TokenKind::KwNew);
        case TokenKind::KwArchitecture:
        case TokenKind::KwConfiguration:
            // The `of` tells a declaration from a mere mention, such as `use configuration
            // work.cfg;`.
            return named && kind(i + 2) == TokenKind::KwOf;
        case TokenKind::KwVunit:
        case TokenKind::KwVprop:
        case TokenKind::KwVmode:
            return named;
        default:
            return false;
    }
}

}  // namespace

bool VhdlParser::resume_after_deep_nesting() {
    if (!unwinding_) return false;
    unwinding_ = false;
    significant.insert(significant.end(), deep_tail_.begin(), deep_tail_.end());
    deep_tail_.clear();
    deep_tail_.shrink_to_fit();
    VEXA_CHECK(cursor == deep_at_, "the parse unwound past the text nested too deeply");
    // Starting one past the cut takes in at least one token, so the parse gets beyond the place
    // where it was cut.
    size_t resume = skip_to_end_ ? significant.size() : cursor + 1;
    while (resume < significant.size() && !starts_design_unit(*this, significant, resume)) ++resume;
    if (resume <= cursor) return true;
    Marker m = start_node();
    while (cursor < resume) bump();
    complete_node(m, NodeKind::Error);
    return true;
}

void VhdlParser::report(Diagnostic d) {
    if (unwinding_) return;
    diagnostics.push_back(std::move(d));
    if (++errors_ < kMaxErrorsPerFile) return;
    diagnostics.push_back(make_diagnostic(std::string(kTooManyErrors), current_span()));
    cut_here(true);
}

ParseEvent& VhdlParser::held_start(Marker m) {
    VEXA_CHECK(m >= events_base && m - events_base < events.size() &&
                   events[m - events_base].type == ParseEvent::Type::Start,
               "internal error: entered unreachable code");
    return events[m - events_base];
}

Marker VhdlParser::complete_node(Marker m, NodeKind kind) {
    // A node opened before the last flush is closed by its Finish, which carries its kind.
    if (m >= events_base) held_start(m).kind = kind;
    events.push_back(ParseEvent{kNoForwardParent, ParseEvent::Type::Finish, kind});
    --open_nodes_;
    // Say a node starts at event 5 and its token is event 6, which sets the mark to 7. Completing
    // node 5 refills the fuel and lowers the mark to 5; an enclosing node 4 refills it again, but
    // a node opened at 7 or later does not.
    if (m < last_advance_) {
        // Nested nodes close innermost first, so lowering the mark keeps refills bounded.
        fuel = kFuel;
        last_advance_ = m;
    }
    return m;
}

void VhdlParser::abandon_node(Marker m) {
    ParseEvent& start = held_start(m);
    --open_nodes_;
    // A Start with nothing after it can be removed. Otherwise it stays as a Tombstone, because
    // removing it would shift the events that later markers and forward_parent name.
    if (m + 1 == events_base + events.size()) {
        events.pop_back();
    } else {
        start.type = ParseEvent::Type::Tombstone;
    }
}

Marker VhdlParser::precede(Marker m) {
    held_start(m);
    Marker n = start_node();
    // Looks the event up again by index, since start_node may have reallocated the list. The outer
    // node's Start lies after the inner one's, and this link records that it encloses it.
    events[m - events_base].forward_parent = n;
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
    last_advance_ = events_base + events.size();
}

bool VhdlParser::eat(TokenKind kind) {
    if (peek_kind() != kind) return false;
    bump();
    return true;
}

Span VhdlParser::insertion_span() const {
    // The usual result is an empty span right behind the previous token, before any blanks: in
    // `entity $ is`, a missing `is` goes to 6..6, not to the `$` at 7. Before the first token
    // there is no such place.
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
    report(make_diagnostic(fmt::format("expected {} {}, found {}", token_text, context, found),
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
    report(
        make_diagnostic(fmt::format("expected {}, found {}", description, found), current_span()));
}

std::string VhdlParser::found_text() {
    look();
    if (at_end()) return "the end of the file";
    std::string_view t = nth_text(0);
    // A token can be long (a string, or the rest of a file of garbage): quote its start.
    if (t.size() > kMaxQuoted) {
        // Steps back over UTF-8 continuation bytes so that no character is split: if one occupies
        // bytes 38 to 40, the cut moves from 40 to 38.
        size_t cut = kMaxQuoted;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        return fmt::format("`{}...`", shown_text(t.substr(0, cut)));
    }
    return fmt::format("`{}`", shown_text(t));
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
    report(make_diagnostic(std::move(message), current_span()));
}

void VhdlParser::error(Span span, std::string message) {
    report(make_diagnostic(std::move(message), span));
}

Marker VhdlParser::error_and_recover(std::string_view description) {
    std::string found = found_text();
    report(
        make_diagnostic(fmt::format("expected {}, found {}", description, found), current_span()));
    Marker m = start_node();
    size_t p0 = cursor;
    int depth = 0;
    while (!at_end()) {
        TokenKind k = peek_kind();
        // An `end` may close the enclosing construct and is left to it. As the first token it is
        // taken, so the recovery advances whenever a token is there.
        if (depth == 0 && cursor > p0 && k == TokenKind::KwEnd) break;
        if (k == TokenKind::Semicolon) {
            bump();
            if (depth == 0) break;
            continue;
        }
        if (is_open_bracket(k)) {
            ++depth;
        } else if (is_close_bracket(k)) {
            // A stray closing bracket leaves the depth at 0, so the next `;` still ends the skip.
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
        // An unmatched closing bracket takes the depth below 0, hence `<=`. Unlike
        // error_and_recover, this neither reports, opens a node nor stops at `end`.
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
