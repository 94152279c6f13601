// Concurrent statements: processes, blocks, instantiations, generate statements, concurrent
// assignments and assertions, and the hand-over to PSL directives and declarations.

#include <array>

#include <fmt/format.h>

#include "vhdl-syntax/grammar.h"

namespace vexa::syntax::grammar {

namespace {

using TK = TokenKind;

// ASCII-case-insensitive comparison with a lower-case word.
bool equals_lower(std::string_view text, std::string_view lower) {
    // The length test comes first because the loop indexes `lower` with positions of `text`; equal
    // lengths keep both accesses in range.
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only `A` to `Z` are folded, by adding 32: `P` (80) becomes `p` (112). `lower` is
        // compared as it stands, so a table entry with a capital letter would never match.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != lower[i]) return false;
    }
    return true;
}

template <size_t N>
bool is_one_of(std::string_view text, const std::array<std::string_view, N>& words) {
    for (std::string_view w : words) {
        if (equals_lower(text, w)) return true;
    }
    return false;
}

// PSL words that start a directive or declaration while they are identifiers.
constexpr std::array<std::string_view, 10> kPslStatementWords = {
    "cover",    "assume",   "strong",   "default",          "fairness",
    "property", "restrict", "sequence", "assume_guarantee", "restrict_guarantee"};

// Identifiers that only a PSL property contains.
constexpr std::array<std::string_view, 16> kPslOperatorWords = {
    "never",      "abort",       "always",       "next_a",      "next_e",     "before",
    "until_",     "within",      "forall",       "before_",     "eventually", "next_event",
    "sync_abort", "async_abort", "next_event_a", "next_event_e"};

// The caller has seen the `(`, so it is taken unchecked. The list is either `all` alone or names
// separated by commas; the loop body runs at least once, so an empty `()` still reaches
// parse_name.
void parse_sensitivity_list(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // (
    if (!p.eat(TK::KwAll)) {
        do {
            parse_name(p);
        } while (p.eat(TK::Comma));
    }
    p.expect(TK::RParen, "`)`", "to close the sensitivity list");
    p.complete_node(m, NodeKind::SensitivityList);
}

// `stmt` was opened by the caller and may already hold a label and `postponed`; both ways out must
// complete it. The first bump takes whatever word is current, which is what lets
// parse_concurrent_statement use this function for a misspelt `process` too.
void parse_process(VhdlParser& p, Marker stmt) {
    p.bump();  // process
    if (p.peek_kind() == TK::LParen) parse_sensitivity_list(p);
    p.eat(TK::KwIs);
    parse_declarative_items(p, true);
    // The declarative items stop at `begin`, `end` or the end of the file, so a process without
    // `begin` is reported here and its `end` is still there for the checks below.
    p.expect_keyword(TK::KwBegin, "before the process's statements");
    parse_sequential_statements(p);
    // `end architecture`, `end block` or `end generate` here: the process's own end is
    // missing. One error, and the enclosing construct keeps its `end`.
    if (p.peek_kind() == TK::KwEnd) {
        TK next = p.nth_kind(1);
        if (next == TK::KwArchitecture || next == TK::KwBlock || next == TK::KwGenerate ||
            next == TK::KwEntity) {
            p.error(p.current_span(), fmt::format("`end process;` is missing before this `end {}`",
                                                  keyword_text(next)));
            p.complete_node(stmt, NodeKind::ProcessStmt);
            return;
        }
    }
    p.expect_keyword(TK::KwEnd, "to close the process");
    // Accepted whether or not the process began with `postponed`; the two are not compared here.
    p.eat(TK::KwPostponed);
    p.expect_keyword(TK::KwProcess, "after `end`");
    eat_closing_label(p);
    p.expect(TK::Semicolon, "`;`", "after `end process`");
    p.complete_node(stmt, NodeKind::ProcessStmt);
}

// The loop condition takes the `elsif`, so each pass starts at the optional alternative label. `if
// A: X generate ... elsif B: Y generate ... else generate ... end generate;` makes two passes and
// then enters the `else` part.
void parse_if_generate(VhdlParser& p, Marker stmt) {
    p.bump();  // if
    do {
        parse_label(p);
        parse_expression(p);
        p.expect_keyword(TK::KwGenerate, "after the condition");
        parse_generate_body(p);
    } while (p.eat(TK::KwElsif));
    if (p.eat(TK::KwElse)) {
        parse_label(p);
        p.expect_keyword(TK::KwGenerate, "after `else`");
        parse_generate_body(p);
    }
    // One `end generate` closes all branches. An `end;` belonging to a single branch was already
    // taken by parse_generate_body.
    close_construct(p, TK::KwGenerate, std::nullopt, "generate statement", true);
    p.complete_node(stmt, NodeKind::IfGenerateStmt);
}

// Handles just the forms that open with `component`, `entity` or `configuration`. An instantiation
// that starts with a plain unit name reaches parse_simple_statement instead, because its first
// token is an identifier.
void parse_instantiation(VhdlParser& p, Marker stmt, bool has_label) {
    // The missing label is reported and parsing goes on, so the tree still gets a complete
    // InstantiationStmt.
    if (!has_label) p.error_at_current("a component instantiation needs a label (LRM 11.7.1)");
    p.bump();  // component, entity or configuration
    parse_name(p);
    // The order is fixed: a generic map written after the port map is left unread here and fails
    // the `;` check.
    if (p.peek_kind() == TK::KwGeneric) parse_generic_map(p);
    if (p.peek_kind() == TK::KwPort) parse_port_map(p);
    p.expect(TK::Semicolon, "`;`", "at the end of the instantiation");
    p.complete_node(stmt, NodeKind::InstantiationStmt);
}

// A statement that is no concurrent statement: a misplaced declaration, or tokens skipped
// through a `;` or up to the next likely statement start.
void parse_misplaced(VhdlParser& p, Marker stmt) {
    // A misplaced declaration is parsed by its own grammar inside the Error node, so its inner
    // structure survives and the next statement starts right after it. Only text that is no
    // declaration either is skipped as raw tokens.
    if (at_declaration_start(p)) {
        p.error_at_current("declarations must come before `begin`");
        parse_declarative_item(p);
        p.complete_node(stmt, NodeKind::Error);
        return;
    }
    recover_statement(p, "a concurrent statement");
    p.complete_node(stmt, NodeKind::Error);
}

}  // namespace

// The end word is left for the caller, which knows what it closes: parse_if_generate needs to see
// `elsif` and `else`, parse_case_generate the next `when`. flush_point runs between statements,
// before the node of the next one is opened.
void parse_concurrent_statements(VhdlParser& p) {
    while (!p.at_end() && !at_statement_end(p)) {
        p.flush_point();
        parse_concurrent_statement(p);
    }
}

// A name followed by `begin` or `is`, or by a parenthesized list and then one of them: a
// process whose keyword is misspelt (`procss (clk) begin`).
bool at_misspelt_process(VhdlParser& p) {
    // Token 0 is the suspect word itself. For `procss (clk) begin`, `(` at 1 raises the depth to
    // 1, `)` at 3 brings it back to 0, and the token at 4 is `begin`, so the answer is true.
    size_t i = 1;
    if (p.nth_kind(i) == TK::LParen) {
        uint32_t depth = 0;
        // The limit bounds the look-ahead, which is repeated for the identifiers that start a
        // concurrent statement.
        for (; i < 256; ++i) {
            TK k = p.nth_kind(i);
            if (k == TK::LParen) ++depth;
            // `depth` is unsigned but cannot wrap: the scan starts on a `(`, and the loop is left
            // as soon as the count returns to 0.
            if (k == TK::RParen && --depth == 0) break;
            if (k == TK::Semicolon || k == TK::Eof) return false;
        }
        ++i;
    }
    TK k = p.nth_kind(i);
    return k == TK::KwBegin || k == TK::KwIs;
}

// Opens the node before the label and `postponed` are read so that both become part of the
// statement. Each case hands `stmt` to a function that completes it; a `break` leads to
// parse_misplaced, which completes it as an Error node. No path may return with `stmt` still open.
void parse_concurrent_statement(VhdlParser& p) {
    Marker stmt = p.start_node();
    bool has_label = parse_label(p);
    bool postponed = p.eat(TK::KwPostponed);

    TK k = p.peek_kind();
    switch (k) {
        case TK::KwAssert:
            // Offset 1 starts the look behind `assert`. A postponed assertion is taken as plain
            // VHDL without looking.
            if (postponed || !looks_like_psl_property(p, 1)) {
                p.bump();
                parse_assertion_tail(p, stmt);
            } else {
                parse_psl_directive(p, stmt);
            }
            return;
        case TK::KwAssume:
        case TK::KwCover:
        case TK::KwFairness:
        case TK::KwRestrict:
        case TK::KwStrong:
            parse_psl_directive(p, stmt);
            return;
        case TK::KwDefault:
        case TK::KwProperty:
        case TK::KwSequence:
            parse_psl_declaration(p, stmt);
            return;
        case TK::KwBlock:
            if (!has_label) p.error_at_current("a block statement needs a label (LRM 11.2)");
            parse_block_statement(p, stmt);
            return;
        case TK::KwCase:
            // Without a label, `case` and `if` are not tried as generate statements; they go to
            // parse_misplaced and are skipped. An unlabelled `for` goes there too, but
            // at_declaration_start accepts it as the start of a configuration specification.
            if (!has_label) break;
            parse_case_generate(p, stmt);
            return;
        case TK::KwFor:
            if (!has_label) break;
            parse_for_generate(p, stmt);
            return;
        case TK::KwIf:
            if (!has_label) break;
            parse_if_generate(p, stmt);
            return;
        case TK::KwComponent:
        case TK::KwConfiguration:
        case TK::KwEntity:
            parse_instantiation(p, stmt, has_label);
            return;
        case TK::KwProcess:
            parse_process(p, stmt);
            return;
        case TK::KwWith:
            parse_selected_assignment(p, stmt);
            return;
        case TK::Identifier:
            // These words may also be ordinary names, so the next token decides. `cover <= '1';`
            // has `<=` next and stays an assignment, and `property(0) <= a;` stays one because of
            // the `(`. After `postponed` the test is not made.
            if (!postponed && is_one_of(p.nth_text(0), kPslStatementWords)) {
                TK next = p.nth_kind(1);
                if (next != TK::Tick && next != TK::LParen && next != TK::Dot && next != TK::Le) {
                    std::string word = p.current_text_lower();
                    // Three of the ten table words introduce declarations; the other seven are
                    // directives.
                    if (word == "property" || word == "sequence" || word == "default") {
                        parse_psl_declaration(p, stmt);
                    } else {
                        parse_psl_directive(p, stmt);
                    }
                    return;
                }
            }
            // Tested after the PSL words and before the general case, since parse_simple_statement
            // would otherwise receive the whole process header.
            if (at_misspelt_process(p)) {
                p.error_at_current(fmt::format("`{}` starts no statement: is `process` misspelt?",
                                               p.nth_text(0)));
                parse_process(p, stmt);
                return;
            }
            parse_simple_statement(p, stmt, has_label, true);
            return;
        // Statements can also start without a plain identifier, such as an aggregate target `(a,
        // b) <= c;` or an external name opened by `<<`.
        case TK::ExtendedIdentifier:
        case TK::StringLiteral:
        case TK::LParen:
        case TK::DoubleLt:
            parse_simple_statement(p, stmt, has_label, true);
            return;
        default:
            break;
    }
    parse_misplaced(p, stmt);
}

// Shared by the if, for and case forms. When the body opens with a declaration, `begin` is
// required to separate it from the statements; otherwise `begin` is optional.
void parse_generate_body(VhdlParser& p) {
    Marker m = p.start_node();
    if (at_declaration_start(p)) {
        // Stopping at a statement-list end word as well as at `begin` keeps a forgotten `begin`
        // from making the declarations run into `end generate`.
        while (!p.at_end() && p.peek_kind() != TK::KwBegin && !at_statement_end(p)) {
            parse_declarative_item(p);
        }
        p.expect_keyword(TK::KwBegin, "after the generate's declarations");
    } else {
        p.eat(TK::KwBegin);
    }
    parse_concurrent_statements(p);
    // The word after `end` tells whose end it is: `end;` or `end fast;` closes this body, while
    // `end generate` is left for the enclosing statement.
    if (p.peek_kind() == TK::KwEnd && p.nth_kind(1) != TK::KwGenerate) {
        p.bump();
        eat_closing_label(p);
        p.expect(TK::Semicolon, "`;`", "after `end` of the generate body");
    }
    p.complete_node(m, NodeKind::GenerateBody);
}

void parse_for_generate(VhdlParser& p, Marker stmt) {
    p.bump();  // for
    p.expect_identifier("a generate parameter name");
    p.expect_keyword(TK::KwIn, "after the generate parameter");
    parse_expression_or_range(p);
    p.expect_keyword(TK::KwGenerate, "after the range");
    parse_generate_body(p);
    close_construct(p, TK::KwGenerate, std::nullopt, "generate statement", true);
    p.complete_node(stmt, NodeKind::ForGenerateStmt);
}

// Each alternative's body stops at the next `when`, which the loop condition then takes. The
// optional label stands before the choices, as in `when fast: 0 | 1 =>`.
void parse_case_generate(VhdlParser& p, Marker stmt) {
    p.bump();  // case
    parse_expression(p);
    p.expect_keyword(TK::KwGenerate, "after the case expression");
    while (p.eat(TK::KwWhen)) {
        parse_label(p);
        parse_choices(p);
        p.expect(TK::Arrow, "`=>`", "after the choices");
        parse_generate_body(p);
    }
    close_construct(p, TK::KwGenerate, std::nullopt, "generate statement", true);
    p.complete_node(stmt, NodeKind::CaseGenerateStmt);
}

void parse_block_statement(VhdlParser& p, Marker stmt) {
    p.bump();  // block
    if (p.peek_kind() == TK::LParen) parse_parenthesized(p);
    p.eat(TK::KwIs);
    // `generic` also starts `generic map`, so the second token is checked. A map is only looked
    // for after its clause, and inside this branch another `generic` can be taken as the map
    // without a second check. Ports follow the same pattern.
    if (p.peek_kind() == TK::KwGeneric && p.nth_kind(1) != TK::KwMap) {
        parse_generic_clause(p);
        if (p.peek_kind() == TK::KwGeneric) {
            parse_generic_map(p);
            p.expect(TK::Semicolon, "`;`", "after the generic map");
        }
    }
    if (p.peek_kind() == TK::KwPort && p.nth_kind(1) != TK::KwMap) {
        parse_port_clause(p);
        if (p.peek_kind() == TK::KwPort) {
            parse_port_map(p);
            p.expect(TK::Semicolon, "`;`", "after the port map");
        }
    }
    parse_declarative_items(p, true);
    p.expect_keyword(TK::KwBegin, "before the block's statements");
    parse_concurrent_statements(p);
    close_construct(p, TK::KwBlock, std::nullopt, "block", true);
    p.complete_node(stmt, NodeKind::BlockStmt);
}

// Looks ahead from `offset` without consuming anything and returns true at the first token that
// marks PSL. `assert always a;` is decided at `always`; `assert a = b report "x";` reaches
// `report` at depth 0 and gives false.
bool looks_like_psl_property(VhdlParser& p, size_t offset) {
    TK first = p.nth_kind(offset);
    int depth = 0;
    // The loop has no limit of its own; it ends because `Eof` and `;` are among the cases that
    // return.
    for (size_t i = offset;; ++i) {
        TK k = p.nth_kind(i);
        switch (k) {
            case TK::Eof:
            case TK::Semicolon:
            // Words that cannot occur inside a property end the look: the next statement or the
            // end of the statement part. Each look thus stops at the next `assert` at the latest,
            // and a run of statements is scanned once.
            case TK::KwAssert:
            case TK::KwAssume:
            case TK::KwCover:
            case TK::KwRestrict:
            case TK::KwEnd:
            case TK::KwBegin:
            case TK::KwProcess:
            case TK::KwBlock:
            case TK::KwGenerate:
            case TK::KwComponent:
            case TK::KwEntity:
            case TK::KwConfiguration:
            case TK::KwArchitecture:
            case TK::KwPackage:
            case TK::KwFunction:
            case TK::KwProcedure:
            case TK::KwType:
            case TK::KwSubtype:
            case TK::KwPort:
            case TK::KwGeneric:
            case TK::KwWith:
            case TK::KwPostponed:
            case TK::KwWait:
            case TK::KwIs:
            case TK::KwThen:
            case TK::KwLoop:
                return false;
            case TK::KwNext:
            case TK::KwUntil:
            case TK::LBrace:
            case TK::RightArrow:
            case TK::Equivalence:
            case TK::BarArrow:
            case TK::BarDoubleArrow:
            case TK::StrongMark:
                return true;
            case TK::Identifier:
                if (is_one_of(p.nth_text(i), kPslOperatorWords)) return true;
                break;
            case TK::LBracket: {
                // `[*`, `[+`, `[=` and `[->` open a PSL repetition. Any other `[` is an ordinary
                // bracket and only counts towards the depth.
                TK after = p.nth_kind(i + 1);
                if (after == TK::Star || after == TK::Plus || after == TK::Eq ||
                    after == TK::RightArrow) {
                    return true;
                }
                ++depth;
                break;
            }
            case TK::LParen:
                ++depth;
                break;
            case TK::RParen:
            case TK::RBracket:
                // When the look began on `(`, its matching bracket settles the answer: in `assert
                // (a = b) report "x";` the depth goes to 1 and the `)` returns false before
                // `report` is read.
                if (first == TK::LParen && depth == 1) return false;
                // `depth` is signed here, so a stray closing bracket makes it negative and does
                // not wrap.
                --depth;
                break;
            case TK::KwReport:
            case TK::KwSeverity:
                if (first != TK::LParen && depth == 0) return false;
                break;
            default:
                break;
        }
    }
}

}  // namespace vexa::syntax::grammar
