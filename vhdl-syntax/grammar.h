#pragma once
// Grammar functions shared between the grammar source files. Each records events on the
// parser; none builds nodes directly.

#include <cstdint>
#include <optional>
#include <string_view>

#include "vhdl-syntax/parser.h"

namespace vexa::syntax::grammar {

// Sets the parser's SERE-operand flag for its lifetime and gives back the caller's value.
struct SereOperandScope {
    SereOperandScope(VhdlParser& p, bool on) : p(p), saved(p.sere_operand) { p.sere_operand = on; }
    ~SereOperandScope() { p.sere_operand = saved; }
    SereOperandScope(const SereOperandScope&) = delete;
    SereOperandScope& operator=(const SereOperandScope&) = delete;
    VhdlParser& p;
    bool saved;
};
// Inside parentheses `&` is VHDL's concatenation again.
struct SereOperandOff : SereOperandScope {
    explicit SereOperandOff(VhdlParser& p) : SereOperandScope(p, false) {}
};

// Shared helpers.
bool is_mode_word(TokenKind k);      // in, out, inout, buffer, linkage (grammar_interface.cpp)
bool is_statement_end(TokenKind k);  // end, elsif, else, when (grammar_seq.cpp)
// An optional identifier, such as the repeated label after `end` (grammar_seq.cpp).
void eat_identifier(VhdlParser& p);
void eat_closing_label(VhdlParser& p);  // the label after `end ...` (grammar_seq.cpp)
// Reports "expected {description}, found ..." and skips a broken statement into an Error node:
// through a `;` at depth 0, or up to a statement-list end word or an identifier once something
// was skipped (grammar_seq.cpp).
void recover_statement(VhdlParser& p, std::string_view description);
// Declarative items up to `end` (and `begin` when asked) (grammar_decl.cpp).
void parse_declarative_items(VhdlParser& p, bool stop_at_begin);
// Concurrent statements up to a statement-list end word (grammar_conc.cpp).
void parse_concurrent_statements(VhdlParser& p);

// Declarations (grammar_decl.cpp).
void parse_declarative_item(VhdlParser& p);
bool at_declaration_start(VhdlParser& p);
void parse_identifier_list(VhdlParser& p, std::string_view what);
// `end` [kw1 [kw2]] [identifier] `;` closing a construct.
void close_construct(VhdlParser& p, TokenKind kw1, std::optional<TokenKind> kw2,
                     std::string_view construct, bool keywords_required);
void parse_object_declaration(VhdlParser& p, NodeKind kind, std::string_view class_word);
bool parse_subprogram_spec(VhdlParser& p);  // true when the keyword was `function`
void parse_package(VhdlParser& p);
void parse_component_declaration(VhdlParser& p);
void parse_use_clause(VhdlParser& p);

// Interface lists, generic and port maps (grammar_interface.cpp).
void parse_generic_clause(VhdlParser& p);
void parse_port_clause(VhdlParser& p);
void parse_subprogram_generic_list(VhdlParser& p);
void parse_generic_map(VhdlParser& p);
void parse_port_map(VhdlParser& p);
void parse_map_aspects(VhdlParser& p);
bool parse_interface_list(VhdlParser& p);  // false when its `)` is missing
void parse_interface_subtype(VhdlParser& p);

// Names and expressions (grammar_expr.cpp).
ParseResult parse_expression(VhdlParser& p, uint8_t min_power = 0);
ParseResult parse_expression_or_range(VhdlParser& p);
void parse_conditional_expression(VhdlParser& p);
ParseResult parse_name(VhdlParser& p);
Marker parse_name_suffixes(VhdlParser& p, Marker prefix);
void parse_parenthesized(VhdlParser& p);
void parse_subtype_indication(VhdlParser& p);
void parse_association_list(VhdlParser& p);
void parse_choice(VhdlParser& p);
void parse_choices(VhdlParser& p);
void skip_parenthesized(VhdlParser& p);

// Sequential statements (grammar_seq.cpp).
void parse_sequential_statements(VhdlParser& p);
bool parse_label(VhdlParser& p);
bool at_statement_end(VhdlParser& p);
void parse_simple_statement(VhdlParser& p, Marker stmt, bool has_label, bool concurrent);
void parse_assignment_value(VhdlParser& p);
void parse_assertion_tail(VhdlParser& p, Marker stmt);
void parse_delay_mechanism(VhdlParser& p);
void parse_waveform(VhdlParser& p);
void parse_selected_assignment(VhdlParser& p, Marker stmt);

// Concurrent statements (grammar_conc.cpp).
void parse_concurrent_statement(VhdlParser& p);
void parse_generate_body(VhdlParser& p);
void parse_for_generate(VhdlParser& p, Marker stmt);
void parse_case_generate(VhdlParser& p, Marker stmt);
void parse_block_statement(VhdlParser& p, Marker stmt);
bool looks_like_psl_property(VhdlParser& p, size_t offset);

// PSL (grammar_psl.cpp).
// An identifier that PSL reserves (`abort`, `until_`, `union`, ...); never a unit name there.
bool is_psl_keyword(std::string_view text);
Marker parse_psl_declaration(VhdlParser& p, Marker m);
Marker parse_psl_directive(VhdlParser& p, Marker m);
ParseResult parse_psl_property(VhdlParser& p, uint8_t min_power = 0);
ParseResult parse_psl_sere(VhdlParser& p, uint8_t min_power = 0);
Marker parse_psl_braces(VhdlParser& p);
Marker parse_psl_parenthesized(VhdlParser& p);
void parse_psl_repetition(VhdlParser& p);
Marker parse_psl_repetitions(VhdlParser& p, Marker operand);
bool is_psl_repetition_start(VhdlParser& p);

// Configuration items, bindings, disconnection specifications, mode views (grammar_config.cpp).
void parse_configuration_item(VhdlParser& p);
void parse_configuration_spec(VhdlParser& p);
void parse_binding_indication(VhdlParser& p);
void parse_disconnection_spec(VhdlParser& p);
void parse_mode_view_declaration(VhdlParser& p);

}  // namespace vexa::syntax::grammar
