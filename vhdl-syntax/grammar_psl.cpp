// PSL directives, declarations, properties and SEREs.

#include <string>
#include <string_view>

#include "vhdl-syntax/grammar.h"

namespace vexa::syntax::grammar {

namespace {

// Runs `parse_psl_property` with PSL mode on and gives back the caller's mode afterwards.
ParseResult psl_property_in_psl_mode(VhdlParser& p) {
    bool saved = p.psl_mode;
    p.psl_mode = true;
    ParseResult r = parse_psl_property(p, 0);
    p.psl_mode = saved;
    return r;
}

void eat_strong_mark(VhdlParser& p) {
    p.eat(TokenKind::StrongMark);
}

// An identifier (not an extended identifier) spelt `word` in any case.
bool at_psl_word(VhdlParser& p, std::string_view word) {
    return p.peek_kind() == TokenKind::Identifier && p.current_text_lower() == word;
}

// Operand minimum of a prefix operator at the current token, or -1 if there is none.
int prefix_operand_min(VhdlParser& p, bool& takes_event) {
    takes_event = false;
    TokenKind k = p.peek_kind();
    if (k == TokenKind::KwNext) return 5;
    if (k != TokenKind::Identifier) return -1;
    std::string w = p.current_text_lower();
    if (w == "always" || w == "never") return 0;
    if (w == "next_event" || w == "next_event_a" || w == "next_event_e") {
        takes_event = true;
        return 5;
    }
    if (w == "next_a" || w == "next_e" || w == "eventually") return 5;
    return -1;
}

enum class RightSide : uint8_t { Property, Expression };

struct InfixLevel {
    uint8_t left = 0;
    uint8_t right = 0;
    RightSide side = RightSide::Property;
};

// Binding powers of the property operator at the current token.
bool property_infix_level(VhdlParser& p, InfixLevel& level) {
    switch (p.peek_kind()) {
        case TokenKind::RightArrow:
        case TokenKind::Equivalence:
            level = {1, 1, RightSide::Property};
            return true;
        case TokenKind::BarArrow:
        case TokenKind::BarDoubleArrow:
            level = {2, 2, RightSide::Property};
            return true;
        case TokenKind::KwUntil:
            level = {3, 4, RightSide::Property};
            return true;
        case TokenKind::KwAnd:
        case TokenKind::KwOr:
            level = {7, 8, RightSide::Property};
            return true;
        case TokenKind::At:
            level = {9, 0, RightSide::Expression};
            return true;
        case TokenKind::Identifier: {
            std::string w = p.current_text_lower();
            if (w == "until_" || w == "before" || w == "before_") {
                level = {3, 4, RightSide::Property};
                return true;
            }
            if (w == "abort" || w == "async_abort" || w == "sync_abort") {
                level = {5, 0, RightSide::Expression};
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// Level of the SERE operator at the current token; 0 when there is none.
uint8_t sere_infix_level(VhdlParser& p) {
    switch (p.peek_kind()) {
        case TokenKind::Semicolon:
        case TokenKind::Colon:
            return 7;
        case TokenKind::Bar:
            return 1;
        case TokenKind::Ampersand:
            return 3;
        case TokenKind::Identifier:
            return p.current_text_lower() == "within" ? 5 : 0;
        default:
            return 0;
    }
}

// A repetition with no operand, such as `[*]`.
Marker bare_repetition(VhdlParser& p) {
    Marker m = p.start_node();
    parse_psl_repetition(p);
    return p.complete_node(m, NodeKind::PslRepetition);
}

// `forall` name [`(` range `)`] `in` value set `:` property.
ParseResult parse_forall(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    p.expect_identifier("the name of the parameter");
    if (p.eat(TokenKind::LParen)) {
        parse_expression_or_range(p);
        p.expect(TokenKind::RParen, "`)`", "after the index range");
    }
    p.expect_keyword(TokenKind::KwIn, "after the parameter");
    if (p.peek_kind() == TokenKind::LBrace) {
        parse_psl_braces(p);
    } else {
        parse_expression(p, 0);
    }
    p.expect(TokenKind::Colon, "`:`", "after the value set");
    ParseResult operand = parse_psl_property(p, 0);
    return {operand.ok, p.complete_node(m, NodeKind::PslPrefixProperty)};
}

// `always`, `never`, the `next` family and `eventually`, with their counts, events and marks.
ParseResult parse_prefix_property(VhdlParser& p, uint8_t operand_min, bool takes_event) {
    Marker m = p.start_node();
    p.bump();
    eat_strong_mark(p);
    if (takes_event && p.peek_kind() == TokenKind::LParen) {
        p.bump();
        parse_expression(p, 0);
        p.expect(TokenKind::RParen, "`)`", "after the event");
    }
    if (p.peek_kind() == TokenKind::LBracket) {
        Marker count = p.start_node();
        p.bump();
        parse_expression_or_range(p);
        p.expect(TokenKind::RBracket, "`]`", "after the count");
        p.complete_node(count, NodeKind::PslCountRange);
    }
    eat_strong_mark(p);
    ParseResult operand = parse_psl_property(p, operand_min);
    return {operand.ok, p.complete_node(m, NodeKind::PslPrefixProperty)};
}

}  // namespace

bool is_psl_keyword(std::string_view text) {
    // The PSL keywords that VHDL does not reserve (the one-letter branching-time operators are
    // left out: they name units such as `a`).
    static constexpr std::string_view kWords[] = {
        "abort",        "always",       "async_abort", "before",    "before_",   "clock",
        "const",        "countones",    "ended",       "eventually", "fairness", "fell",
        "forall",       "inf",          "inherit",     "isunknown", "never",     "next_a",
        "next_e",       "next_event",   "next_event_a", "next_event_e", "nondet", "nondet_vector",
        "onehot",       "onehot0",      "prev",        "rose",      "stable",    "sync_abort",
        "union",        "until_",       "within"};
    if (text.size() > 13) return false;
    char lower[16];
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    std::string_view word(lower, text.size());
    for (std::string_view w : kWords)
        if (w == word) return true;
    return false;
}

Marker parse_psl_declaration(VhdlParser& p, Marker m) {
    if (p.current_text_lower() == "default") {
        p.bump();
        if (p.current_text_lower() != "clock") {
            p.error_at_current("expected `clock` after `default`");
        } else {
            p.bump();
        }
        p.expect_keyword(TokenKind::KwIs, "after `default clock`");
        parse_expression(p, 0);
        p.expect(TokenKind::Semicolon, "`;`", "at the end of the default clock declaration");
        return p.complete_node(m, NodeKind::PslDefaultClock);
    }
    p.bump();  // `property` or `sequence`
    p.expect_identifier("a name");
    if (p.peek_kind() == TokenKind::LParen) {
        // Formal parameters stay raw tokens, up to the matching `)`.
        uint32_t depth = 0;
        do {
            TokenKind k = p.peek_kind();
            if (k == TokenKind::LParen) {
                ++depth;
            } else if (k == TokenKind::RParen) {
                --depth;
            }
            p.bump();
        } while (depth > 0 && !p.at_end());
    }
    p.expect_keyword(TokenKind::KwIs, "after the name");
    psl_property_in_psl_mode(p);
    p.expect(TokenKind::Semicolon, "`;`", "at the end of the declaration");
    return p.complete_node(m, NodeKind::PslDecl);
}

Marker parse_psl_directive(VhdlParser& p, Marker m) {
    std::string word = p.current_text_lower();
    p.bump();
    if (word == "strong") {
        if (p.current_text_lower() == "fairness") {
            p.bump();
        } else {
            p.error_at_current("expected `fairness` after `strong`");
        }
        parse_expression(p, 0);
        p.expect(TokenKind::Comma, "`,`", "the first Boolean of `strong fairness`");
        parse_expression(p, 0);
        p.expect(TokenKind::Semicolon, "`;`", "at the end of the fairness directive");
        return p.complete_node(m, NodeKind::PslValueSet);
    }
    if (word == "fairness") {
        parse_expression(p, 0);
        p.expect(TokenKind::Semicolon, "`;`", "at the end of the fairness directive");
        return p.complete_node(m, NodeKind::PslValueSet);
    }
    psl_property_in_psl_mode(p);
    if (p.eat(TokenKind::KwReport)) parse_expression(p, 0);
    if (p.eat(TokenKind::KwSeverity)) parse_expression(p, 0);
    p.expect(TokenKind::Semicolon, "`;`", "at the end of the PSL directive");
    return p.complete_node(m, NodeKind::PslDirective);
}

ParseResult parse_psl_property(VhdlParser& p, uint8_t min_power) {
    ParseResult left;
    bool takes_event = false;
    int operand_min = prefix_operand_min(p, takes_event);
    if (operand_min >= 0) {
        left = parse_prefix_property(p, static_cast<uint8_t>(operand_min), takes_event);
    } else if (at_psl_word(p, "forall")) {
        left = parse_forall(p);
    } else {
        TokenKind k = p.peek_kind();
        if (k == TokenKind::LParen && looks_like_psl_property(p, 0)) {
            left = {true, parse_psl_parenthesized(p)};
        } else if (k == TokenKind::LBracket && is_psl_repetition_start(p)) {
            left = {true, bare_repetition(p)};
        } else if (k == TokenKind::LBrace) {
            left = {true, parse_psl_braces(p)};
        } else {
            left = parse_expression(p, 0);
        }
        if (!left.ok) return left;
        left.marker = parse_psl_repetitions(p, left.marker);
    }
    if (!left.ok) return left;

    InfixLevel level;
    while (property_infix_level(p, level) && level.left >= min_power) {
        Marker m = p.precede(left.marker);
        p.bump();
        eat_strong_mark(p);
        ParseResult right = level.side == RightSide::Expression
                                ? parse_expression(p, 0)
                                : parse_psl_property(p, level.right);
        left.marker = p.complete_node(m, NodeKind::PslBinaryExpr);
        if (!right.ok) return {false, left.marker};
    }
    return left;
}

ParseResult parse_psl_sere(VhdlParser& p, uint8_t min_power) {
    ParseResult left;
    TokenKind k = p.peek_kind();
    if (k == TokenKind::LBracket && is_psl_repetition_start(p)) {
        left = {true, bare_repetition(p)};
    } else if (k == TokenKind::LBrace) {
        left = {true, parse_psl_braces(p)};
        if (p.peek_kind() == TokenKind::At) {
            Marker m = p.precede(left.marker);
            p.bump();
            ParseResult clock = parse_expression(p, 255);
            left.marker = p.complete_node(m, NodeKind::PslBinaryExpr);
            if (!clock.ok) return {false, left.marker};
        }
    } else {
        SereOperandScope sere(p, true);
        left = parse_expression(p, 0);
        if (!left.ok) return left;
    }
    left.marker = parse_psl_repetitions(p, left.marker);

    for (;;) {
        uint8_t level = sere_infix_level(p);
        if (level == 0 || level < min_power) break;
        Marker m = p.precede(left.marker);
        bool ampersand = p.peek_kind() == TokenKind::Ampersand;
        p.bump();
        if (ampersand && p.peek_kind() == TokenKind::Ampersand) p.bump();  // `&&`
        ParseResult right = parse_psl_sere(p, static_cast<uint8_t>(level + 1));
        left.marker = p.complete_node(m, NodeKind::PslBinaryExpr);
        if (!right.ok) return {false, left.marker};
    }
    return left;
}

Marker parse_psl_braces(VhdlParser& p) {
    SereOperandOff off(p);
    Marker m = p.start_node();
    p.bump();  // `{`
    ParseResult first = parse_psl_sere(p, 0);
    TokenKind k = p.peek_kind();
    if (first.ok && (k == TokenKind::KwTo || k == TokenKind::KwDownto)) {
        Marker range = p.precede(first.marker);
        p.bump();
        parse_expression(p, 0);
        p.complete_node(range, NodeKind::Range);
    } else if (k != TokenKind::Comma) {
        p.expect(TokenKind::RBrace, "`}`", "to close the sequence");
        eat_strong_mark(p);
        return p.complete_node(m, NodeKind::PslBracedSequence);
    }
    while (p.eat(TokenKind::Comma)) parse_expression_or_range(p);
    p.expect(TokenKind::RBrace, "`}`", "to close the value set");
    return p.complete_node(m, NodeKind::PslValueSet);
}

Marker parse_psl_parenthesized(VhdlParser& p) {
    SereOperandOff off(p);
    Marker m = p.start_node();
    p.bump();  // `(`
    psl_property_in_psl_mode(p);
    p.expect(TokenKind::RParen, "`)`", "to close the parenthesis");
    return p.complete_node(m, NodeKind::PslParenExpr);
}

void parse_psl_repetition(VhdlParser& p) {
    p.bump();  // `[`
    TokenKind op = p.peek_kind();
    p.bump();
    if (op != TokenKind::Plus && p.peek_kind() != TokenKind::RBracket) {
        parse_expression_or_range(p);
    }
    p.expect(TokenKind::RBracket, "`]`", "to close the repetition");
}

Marker parse_psl_repetitions(VhdlParser& p, Marker operand) {
    while (is_psl_repetition_start(p)) {
        Marker m = p.precede(operand);
        parse_psl_repetition(p);
        operand = p.complete_node(m, NodeKind::PslRepetition);
    }
    return operand;
}

bool is_psl_repetition_start(VhdlParser& p) {
    if (p.peek_kind() != TokenKind::LBracket) return false;
    TokenKind next = p.nth_kind(1);
    return next == TokenKind::Star || next == TokenKind::Plus || next == TokenKind::Eq ||
           next == TokenKind::RightArrow;
}

}  // namespace vexa::syntax::grammar
