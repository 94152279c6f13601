#pragma once
// The parser engine: a cursor over the significant tokens of one file, the event record that
// the grammar writes, expectations with their messages, and the shared recovery strategies.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-syntax/diag.h"
#include "vhdl-syntax/node_kind.h"
#include "vhdl-syntax/token.h"

namespace vexa::syntax {

class TreeBuilder;  // defined by tree.h

// Index of a Start event in the event list.
using Marker = uint32_t;
inline constexpr uint32_t kNoForwardParent = UINT32_MAX;

struct ParseEvent {
    enum class Type : uint8_t { Start, Finish, Token, Tombstone };
    uint32_t forward_parent = kNoForwardParent;  // Start only
    Type type = Type::Start;
    NodeKind kind = NodeKind::Error;  // Start only
};

// Result of a grammar function that may find nothing to parse.
struct ParseResult {
    bool ok = false;
    Marker marker = 0;
};

inline constexpr uint32_t kFuel = 256;
// Events held before a flush point gives them to the tree builder.
inline constexpr size_t kFlushEvents = size_t(1) << 16;
// Open nodes at most; deeper text ends the parse, so that recursion stays within any thread's stack.
inline constexpr uint32_t kMaxOpenNodes = 1000;
// Messages quote at most this many bytes of a token.
inline constexpr size_t kMaxQuoted = 40;

class VhdlParser {
public:
    VhdlParser(std::string_view text, const TokenList& tokens, std::vector<uint32_t> significant,
               VhdlVersion version);

    std::vector<uint32_t> significant;  // indices into `tokens` of the tokens the grammar sees
    // The events from the absolute index `events_base` on; the earlier ones went to `builder`.
    std::vector<ParseEvent> events;
    uint32_t events_base = 0;
    // When set, flush_events gives it the events so far.
    TreeBuilder* builder = nullptr;
    std::vector<Diagnostic> diagnostics;
    std::string_view text;
    const TokenList& tokens;
    size_t cursor = 0;
    uint32_t fuel = kFuel;
    bool psl_mode = false;
    // Parsing an operand of a SERE outside any parenthesis: `&` is the sequence operator there.
    bool sere_operand = false;
    // Inside the range constraint of a subtype indication, where a default `:=` may follow a
    // physical literal (`range 0 ns to 9 ns := 1 ns`); elsewhere `10 y :=` starts a new statement.
    bool unit_before_assign = false;
    VhdlVersion version;

    // Events.
    Marker start_node();
    // Whether every node but the first (the file's) is closed.
    bool only_first_node_open() const { return open_nodes_ == 1; }
    // Gives the events so far to the builder and drops them, and the tokens passed. Nodes open
    // here are completed later but never preceded or abandoned: call it only where every open
    // node is a construct (file, unit, declaration, statement) around a list of complete items.
    void flush_events();
    // At the head of a loop over declarations or statements: flushes when the events have grown.
    void flush_point() {
        if (events.size() >= kFlushEvents) [[unlikely]]
            flush_events();
    }
    Marker complete_node(Marker m, NodeKind kind);
    void abandon_node(Marker m);
    Marker precede(Marker m);

    // Cursor. peek_kind costs one look of fuel, nth_kind none. Past the end both give Eof.
    TokenKind peek_kind(size_t n = 0);
    TokenKind nth_kind(size_t n = 0) const;
    bool at_end() const { return cursor >= significant.size(); }
    void bump();
    bool eat(TokenKind kind);
    void expect(TokenKind kind, std::string_view token_text, std::string_view context);
    void expect_keyword(TokenKind keyword, std::string_view context);
    void expect_identifier(std::string_view description);

    // The current token as messages describe it: "`text`" or "the end of the file"; one look.
    std::string found_text();
    Span current_span() const;
    std::string current_text_lower() const;
    // Source text of the significant token at cursor + n (empty past the end).
    std::string_view nth_text(size_t n = 0) const;
    // Span of the significant token at cursor + n (current_span() past the end).
    Span nth_span(size_t n = 0) const;
    // End offset of the previous significant token (where a missing token would go).
    Span insertion_span() const;

    // Diagnostics and recovery. While the parse unwinds from text nested too deeply, nothing is
    // reported.
    void report(Diagnostic d);
    void error_at_current(std::string message);
    void error(Span span, std::string message);
    Marker error_and_recover(std::string_view description);
    void skip_statement();
    // After text nested too deeply has ended the parse of its design unit: the text from there
    // up to the next design unit (to the end after too many errors) becomes an Error node and
    // parsing goes on; false when no text was cut off.
    bool resume_after_deep_nesting();

private:
    void look();
    // Gives back the memory of the significant tokens well behind the cursor: the parse never
    // reads back more than one token.
    void release_passed_tokens();
    // The Start event of a node opened after the last flush.
    ParseEvent& held_start(Marker m);
    // Event count after the last advance. Completing a node opened before it is progress too
    // (an unclosed construct ends at the current token), so it refills the fuel; nodes opened
    // at the current token do not, which keeps a loop that never advances from running forever.
    size_t last_advance_ = 0;
    uint32_t open_nodes_ = 0;
    size_t released_ = 0;  // significant tokens before this one are given back
    void opened();
    // Text nested too deeply: the significant tokens from `deep_at_` on are held in `deep_tail_`
    // while the open constructs unwind as at the end of the file.
    bool unwinding_ = false;
    bool skip_to_end_ = false;  // after too many errors: the rest of the file is skipped
    size_t deep_at_ = 0;
    std::vector<uint32_t> deep_tail_;
    uint32_t errors_ = 0;
    // Ends the parse at the cursor as at the end of the file; see resume_after_deep_nesting.
    void cut_here(bool to_end);
};

}  // namespace vexa::syntax
