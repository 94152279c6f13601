// Sequential statements, and the pieces of assignments and assertions that the concurrent
// statements share with them.

#include <fmt/format.h>

#include "vhdl-syntax/grammar.h"

namespace vexa::syntax::grammar {

namespace {

using TK = TokenKind;

// `unaffected` as a one-token Literal.
void parse_unaffected_literal(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    p.complete_node(m, NodeKind::Literal);
}

// `end` followed by the word of an enclosing construct (`end process`, `end loop` around an
// `if`, ...): the statement's own end is missing. One error, and the enclosing construct keeps
// its `end`.
bool own_end_missing(VhdlParser& p, TK own, std::string_view own_end,
                     std::optional<std::string> help = std::nullopt) {
    if (p.peek_kind() != TK::KwEnd) return false;
    TK next = p.nth_kind(1);
    if (next == own) return false;
    switch (next) {
        case TK::KwIf:
        case TK::KwLoop:
        case TK::KwCase:
        case TK::KwBlock:
        case TK::KwProcess:
        case TK::KwFunction:
        case TK::KwProcedure:
        case TK::KwGenerate:
        case TK::KwArchitecture:
        case TK::KwEntity:
        case TK::KwPackage:
            break;
        default:
            return false;
    }
    p.report(make_diagnostic(
        fmt::format("`{}` is missing before this `end {}`", own_end, keyword_text(next)),
        p.current_span(), std::move(help)));
    return true;
}

void parse_sequential_block(VhdlParser& p, Marker stmt) {
    if (p.version != VhdlVersion::Vhdl2019) {
        p.error_at_current("a block statement in a process needs VHDL-2019 (LRM 10.15)");
    }
    p.bump();  // block
    p.eat(TK::KwIs);
    parse_declarative_items(p, true);
    p.expect_keyword(TK::KwBegin, "before the block's statements");
    parse_sequential_statements(p);
    if (!own_end_missing(p, TK::KwBlock, "end block;")) {
        close_construct(p, TK::KwBlock, std::nullopt, "block", false);
    }
    p.complete_node(stmt, NodeKind::BlockStmt);
}

void parse_case_statement(VhdlParser& p, Marker stmt) {
    p.bump();  // case
    p.eat(TK::Question);
    parse_expression(p);
    p.expect_keyword(TK::KwIs, "after the case expression");
    while (p.peek_kind() == TK::KwWhen) {
        Marker alt = p.start_node();
        p.bump();
        parse_choices(p);
        p.expect(TK::Arrow, "`=>`", "after the choices");
        parse_sequential_statements(p);
        p.complete_node(alt, NodeKind::CaseAlternative);
    }
    if (own_end_missing(p, TK::KwCase, "end case;")) {
        p.complete_node(stmt, NodeKind::CaseStmt);
        return;
    }
    p.expect_keyword(TK::KwEnd, "to close the case statement");
    p.expect_keyword(TK::KwCase, "after `end`");
    p.eat(TK::Question);
    eat_closing_label(p);
    p.expect(TK::Semicolon, "`;`", "after `end case`");
    p.complete_node(stmt, NodeKind::CaseStmt);
}

void parse_exit_or_next(VhdlParser& p, Marker stmt) {
    bool is_exit = p.peek_kind() == TK::KwExit;
    p.bump();
    eat_identifier(p);
    if (p.eat(TK::KwWhen)) parse_expression(p);
    p.expect(TK::Semicolon, "`;`",
             fmt::format("at the end of the {} statement", is_exit ? "exit" : "next"));
    p.complete_node(stmt, is_exit ? NodeKind::ExitStmt : NodeKind::NextStmt);
}

void parse_loop_statement(VhdlParser& p, Marker stmt) {
    if (p.peek_kind() != TK::KwLoop) {
        Marker scheme = p.start_node();
        if (p.eat(TK::KwWhile)) {
            parse_expression(p);
        } else {
            p.bump();  // for
            p.expect_identifier("a loop parameter name");
            p.expect_keyword(TK::KwIn, "after the loop parameter");
            parse_expression_or_range(p);
        }
        p.complete_node(scheme, NodeKind::IterationScheme);
    }
    p.expect_keyword(TK::KwLoop, "to start the loop body");
    parse_sequential_statements(p);
    if (!own_end_missing(p, TK::KwLoop, "end loop;")) {
        close_construct(p, TK::KwLoop, std::nullopt, "loop", true);
    }
    p.complete_node(stmt, NodeKind::LoopStmt);
}

void parse_if_statement(VhdlParser& p, Marker stmt) {
    p.bump();  // if
    do {
        parse_expression(p);
        p.expect_keyword(TK::KwThen, "after the condition");
        parse_sequential_statements(p);
    } while (p.eat(TK::KwElsif));
    // `else if` opens a second if statement, which takes the first one's `end if`.
    bool else_if = false;
    if (p.eat(TK::KwElse)) {
        else_if = p.peek_kind() == TK::KwIf;
        parse_sequential_statements(p);
    }
    std::optional<std::string> help;
    if (else_if) help = "`else if` starts an if statement of its own: write `elsif`";
    if (!own_end_missing(p, TK::KwIf, "end if;", std::move(help))) {
        close_construct(p, TK::KwIf, std::nullopt, "if statement", true);
    }
    p.complete_node(stmt, NodeKind::IfStmt);
}

void parse_return_statement(VhdlParser& p, Marker stmt) {
    p.bump();  // return
    if (p.eat(TK::KwWhen)) {
        parse_expression(p);
    } else if (p.peek_kind() != TK::Semicolon) {
        parse_assignment_value(p);
    }
    p.expect(TK::Semicolon, "`;`", "at the end of the return statement");
    p.complete_node(stmt, NodeKind::ReturnStmt);
}

void parse_wait_statement(VhdlParser& p, Marker stmt) {
    p.bump();  // wait
    if (p.eat(TK::KwOn)) {
        do {
            parse_name(p);
        } while (p.eat(TK::Comma));
    }
    if (p.eat(TK::KwUntil)) parse_expression(p);
    if (p.eat(TK::KwFor)) parse_expression(p);
    p.expect(TK::Semicolon, "`;`", "at the end of the wait statement");
    p.complete_node(stmt, NodeKind::WaitStmt);
}

void parse_report_statement(VhdlParser& p, Marker stmt) {
    p.bump();  // report
    parse_expression(p);
    if (p.eat(TK::KwSeverity)) parse_expression(p);
    p.expect(TK::Semicolon, "`;`", "at the end of the report statement");
    p.complete_node(stmt, NodeKind::ReportStmt);
}

// The rest of `target <=`: a force or release, or a waveform with its conditions.
void parse_signal_assignment_rest(VhdlParser& p, bool concurrent) {
    TK k = p.peek_kind();
    if (k == TK::KwForce || k == TK::KwRelease) {
        p.bump();
        if (!p.eat(TK::KwIn)) p.eat(TK::KwOut);
        if (k == TK::KwForce) parse_conditional_expression(p);
        p.expect(TK::Semicolon, "`;`", "at the end of the force or release");
        return;
    }
    parse_delay_mechanism(p);
    parse_waveform(p);
    if (!concurrent && p.peek_kind() == TK::KwWhen && p.version < VhdlVersion::Vhdl2008) {
        p.error_at_current(
            "a conditional signal assignment in a process needs VHDL-2008 or later (LRM 10.5.3)");
    }
    while (p.eat(TK::KwWhen)) {
        parse_expression(p);
        if (!p.eat(TK::KwElse)) break;
        parse_waveform(p);
    }
    p.expect(TK::Semicolon, "`;`", "at the end of the signal assignment");
}

}  // namespace

bool is_statement_end(TK k) {
    return k == TK::KwEnd || k == TK::KwElsif || k == TK::KwElse || k == TK::KwWhen;
}

// An optional identifier or extended identifier, such as the repeated label after `end`.
void eat_identifier(VhdlParser& p) {
    if (is_identifier(p.peek_kind())) p.bump();
}

// The repeated label after `end ...`, unless the identifier starts the next statement (`end
// process` without its `;`, then `x <= ...`).
void eat_closing_label(VhdlParser& p) {
    if (!is_identifier(p.peek_kind())) return;
    switch (p.nth_kind(1)) {
        case TK::Le:
        case TK::VarAssign:
        case TK::Colon:
        case TK::LParen:
        case TK::Dot:
        case TK::Tick:
            return;
        default:
            p.bump();
    }
}

// Skips a broken statement into an Error node: through a `;` at depth 0, or up to (not
// including) a word that ends a statement list or an identifier, once something was skipped.
void recover_statement(VhdlParser& p, std::string_view description) {
    std::string found = p.found_text();
    p.error_at_current(fmt::format("expected {}, found {}", description, found));
    Marker m = p.start_node();
    size_t start = p.cursor;
    int depth = 0;
    while (!p.at_end()) {
        TK k = p.peek_kind();
        if (depth == 0 && p.cursor > start && (is_statement_end(k) || is_identifier(k))) break;
        if (k == TK::Semicolon && depth == 0) {
            p.bump();
            break;
        }
        if (is_open_bracket(k)) {
            ++depth;
        } else if (is_close_bracket(k)) {
            if (depth > 0) --depth;
        }
        p.bump();
    }
    p.complete_node(m, NodeKind::Error);
}

bool at_statement_end(VhdlParser& p) {
    return is_statement_end(p.peek_kind());
}

bool parse_label(VhdlParser& p) {
    if (!is_identifier(p.peek_kind()) || p.nth_kind(1) != TK::Colon) return false;
    Marker m = p.start_node();
    p.bump();
    p.bump();
    p.complete_node(m, NodeKind::Label);
    return true;
}

void parse_sequential_statements(VhdlParser& p) {
    while (!p.at_end() && !at_statement_end(p)) {
        p.flush_point();
        Marker stmt = p.start_node();
        parse_label(p);
        switch (p.peek_kind()) {
            case TK::KwAssert:
                p.bump();
                parse_assertion_tail(p, stmt);
                break;
            case TK::KwBlock:
                parse_sequential_block(p, stmt);
                break;
            case TK::KwCase:
                parse_case_statement(p, stmt);
                break;
            case TK::KwExit:
            case TK::KwNext:
                parse_exit_or_next(p, stmt);
                break;
            case TK::KwFor:
            case TK::KwWhile:
            case TK::KwLoop:
                parse_loop_statement(p, stmt);
                break;
            case TK::KwIf:
                parse_if_statement(p, stmt);
                break;
            case TK::KwNull:
                p.bump();
                p.expect(TK::Semicolon, "`;`", "after `null`");
                p.complete_node(stmt, NodeKind::NullStmt);
                break;
            case TK::KwReport:
                parse_report_statement(p, stmt);
                break;
            case TK::KwReturn:
                parse_return_statement(p, stmt);
                break;
            case TK::KwWait:
                parse_wait_statement(p, stmt);
                break;
            case TK::KwWith:
                if (p.version < VhdlVersion::Vhdl2008) {
                    p.error_at_current(
                        "a selected assignment in a process needs VHDL-2008 or later (LRM 10.5.4)");
                }
                parse_selected_assignment(p, stmt);
                break;
            case TK::Identifier:
            case TK::ExtendedIdentifier:
            case TK::StringLiteral:
            case TK::LParen:
            case TK::DoubleLt:
                parse_simple_statement(p, stmt, false, false);
                break;
            default:
                recover_statement(p, "a sequential statement");
                p.complete_node(stmt, NodeKind::Error);
                break;
        }
    }
}

void parse_assertion_tail(VhdlParser& p, Marker stmt) {
    parse_expression(p);
    if (p.eat(TK::KwReport)) parse_expression(p);
    if (p.eat(TK::KwSeverity)) parse_expression(p);
    p.expect(TK::Semicolon, "`;`", "at the end of the assertion");
    p.complete_node(stmt, NodeKind::AssertionStmt);
}

void parse_simple_statement(VhdlParser& p, Marker stmt, bool has_label, bool concurrent) {
    if (p.peek_kind() == TK::LParen) {
        parse_parenthesized(p);
    } else {
        ParseResult name = parse_name(p);
        if (name.ok && !concurrent && p.peek_kind() == TK::KwGeneric &&
            p.nth_kind(1) == TK::KwMap) {
            Marker call = p.precede(name.marker);
            parse_generic_map(p);
            if (p.peek_kind() == TK::KwParameter && p.nth_kind(1) == TK::KwMap) {
                p.bump();
                p.bump();
            }
            if (p.peek_kind() == TK::LParen) parse_association_list(p);
            p.complete_node(call, NodeKind::CallOrIndexName);
            parse_name_suffixes(p, call);
        }
    }

    switch (p.peek_kind()) {
        case TK::KwGeneric:
        case TK::KwPort:
            if (!concurrent) break;
            if (!has_label)
                p.error_at_current("a component instantiation needs a label (LRM 11.7.1)");
            if (p.peek_kind() == TK::KwGeneric) parse_generic_map(p);
            if (p.peek_kind() == TK::KwPort) parse_port_map(p);
            p.expect(TK::Semicolon, "`;`", "at the end of the instantiation");
            p.complete_node(stmt, NodeKind::InstantiationStmt);
            return;
        case TK::Semicolon:
            p.bump();
            p.complete_node(stmt, concurrent && has_label ? NodeKind::InstantiationStmt
                                                          : NodeKind::ProcedureCallStmt);
            return;
        case TK::Le:
            p.bump();
            if (concurrent) p.eat(TK::KwGuarded);
            parse_signal_assignment_rest(p, concurrent);
            p.complete_node(stmt, NodeKind::SignalAssignmentStmt);
            return;
        case TK::VarAssign:
            if (concurrent) break;
            p.bump();
            parse_assignment_value(p);
            p.expect(TK::Semicolon, "`;`", "at the end of the variable assignment");
            p.complete_node(stmt, NodeKind::VariableAssignmentStmt);
            return;
        default:
            break;
    }
    p.error_and_recover(concurrent ? "`<=`, `port map` or `;` after the name"
                                   : "`<=`, `:=` or `;` after the name");
    p.complete_node(stmt, NodeKind::Error);
}

void parse_assignment_value(VhdlParser& p) {
    Marker m = p.start_node();
    if (p.peek_kind() == TK::KwUnaffected) {
        parse_unaffected_literal(p);
    } else {
        parse_expression(p);
    }
    if (p.peek_kind() != TK::KwWhen) {
        p.abandon_node(m);
        return;
    }
    while (p.eat(TK::KwWhen)) {
        parse_expression(p);
        if (!p.eat(TK::KwElse)) break;
        if (p.peek_kind() == TK::KwUnaffected) {
            parse_unaffected_literal(p);
        } else {
            parse_expression(p);
        }
    }
    p.complete_node(m, NodeKind::ConditionalExpr);
}

void parse_delay_mechanism(VhdlParser& p) {
    TK k = p.peek_kind();
    if (k != TK::KwTransport && k != TK::KwReject && k != TK::KwInertial) return;
    Marker m = p.start_node();
    if (p.eat(TK::KwReject)) {
        parse_expression(p);
        p.expect_keyword(TK::KwInertial, "after the reject time");
    } else {
        p.bump();
    }
    p.complete_node(m, NodeKind::DelayMechanism);
}

void parse_waveform(VhdlParser& p) {
    Marker m = p.start_node();
    if (!p.eat(TK::KwUnaffected)) {
        do {
            Marker element = p.start_node();
            parse_expression(p);
            if (p.eat(TK::KwAfter)) parse_expression(p);
            p.complete_node(element, NodeKind::WaveformElement);
        } while (p.eat(TK::Comma));
    }
    p.complete_node(m, NodeKind::Waveform);
}

void parse_selected_assignment(VhdlParser& p, Marker stmt) {
    p.bump();  // with
    parse_expression(p);
    p.expect_keyword(TK::KwSelect, "after the selector expression");
    p.eat(TK::Question);
    if (p.peek_kind() == TK::LParen) {
        parse_parenthesized(p);
    } else {
        parse_name(p);
    }
    if (p.eat(TK::VarAssign)) {
        do {
            parse_expression(p);
            p.expect_keyword(TK::KwWhen, "after the value");
            parse_choices(p);
        } while (p.eat(TK::Comma));
    } else {
        p.expect(TK::Le, "`<=`", "after the target");
        p.eat(TK::KwGuarded);
        if (p.eat(TK::KwForce)) {
            if (!p.eat(TK::KwIn)) p.eat(TK::KwOut);
        }
        parse_delay_mechanism(p);
        do {
            parse_waveform(p);
            p.expect_keyword(TK::KwWhen, "after the waveform");
            parse_choices(p);
        } while (p.eat(TK::Comma));
    }
    p.expect(TK::Semicolon, "`;`", "at the end of the selected assignment");
    p.complete_node(stmt, NodeKind::SelectedAssignmentStmt);
}

}  // namespace vexa::syntax::grammar
