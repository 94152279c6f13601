#include "vhdl-syntax/design_file.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "vhdl-syntax/directives.h"
#include "vhdl-syntax/grammar.h"
#include "vhdl-syntax/lexer.h"
#include "vhdl-syntax/parser.h"

namespace vexa::syntax {

namespace {

using TK = TokenKind;
using namespace grammar;

void parse_library_clause(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    do {
        p.expect_identifier("a library name");
    } while (p.eat(TK::Comma));
    p.expect(TK::Semicolon, "`;`", "at the end of the library clause");
    p.complete_node(m, NodeKind::LibraryClause);
}

// A keyword, a comma-separated list of names and `;`: context references and inherit clauses.
void parse_name_list_clause(VhdlParser& p, std::string_view end_context, NodeKind kind) {
    Marker m = p.start_node();
    p.bump();
    do {
        parse_name(p);
    } while (p.eat(TK::Comma));
    p.expect(TK::Semicolon, "`;`", end_context);
    p.complete_node(m, kind);
}

void parse_context_reference(VhdlParser& p) {
    parse_name_list_clause(p, "at the end of the context reference", NodeKind::ContextReference);
}

void parse_entity(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    p.expect_identifier("an entity name");
    p.expect_keyword(TK::KwIs, "after the entity name");
    if (p.peek_kind() == TK::KwGeneric) parse_generic_clause(p);
    if (p.peek_kind() == TK::KwPort) parse_port_clause(p);
    parse_declarative_items(p, true);
    if (p.eat(TK::KwBegin)) parse_concurrent_statements(p);
    close_construct(p, TK::KwEntity, std::nullopt, "entity", false);
    p.complete_node(m, NodeKind::EntityDecl);
}

// Where a declaration is expected, the start of a concurrent statement that no declaration
// has (`x <= ...`, `label :`, `process`): the `begin` before the statements is missing.
bool at_statement_not_declaration(VhdlParser& p) {
    switch (p.nth_kind(0)) {
        case TK::KwProcess:
        case TK::KwAssert:
        case TK::KwWith:
        case TK::KwPostponed:
            return true;
        case TK::Identifier:
        case TK::ExtendedIdentifier: {
            TK next = p.nth_kind(1);
            return next == TK::Le || next == TK::Colon || next == TK::LParen || next == TK::Dot;
        }
        default:
            return false;
    }
}

void parse_architecture(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    p.expect_identifier("an architecture name");
    p.expect_keyword(TK::KwOf, "after the architecture name");
    parse_name(p);
    p.expect_keyword(TK::KwIs, "after the entity name");
    bool begin_missing = false;
    while (!p.at_end()) {
        TK k = p.nth_kind(0);
        if (k == TK::KwEnd || k == TK::KwBegin) break;
        if (at_statement_not_declaration(p) && !at_declaration_start(p)) {
            p.error_at_current("`begin` is missing before the architecture's statements");
            begin_missing = true;
            break;
        }
        p.flush_point();
        parse_declarative_item(p);
    }
    if (!begin_missing) p.expect_keyword(TK::KwBegin, "before the architecture's statements");
    parse_concurrent_statements(p);
    close_construct(p, TK::KwArchitecture, std::nullopt, "architecture", false);
    p.complete_node(m, NodeKind::ArchitectureBody);
}

void parse_configuration(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    p.expect_identifier("a configuration name");
    p.expect_keyword(TK::KwOf, "after the configuration name");
    parse_name(p);
    p.expect_keyword(TK::KwIs, "after the entity name");
    for (TK k = p.peek_kind(); k == TK::KwUse || k == TK::KwAttribute || k == TK::KwGroup;
         k = p.peek_kind()) {
        if (k == TK::KwUse && p.nth_kind(1) == TK::KwVunit) {
            parse_binding_indication(p);
        } else {
            parse_declarative_item(p);
        }
    }
    while (p.peek_kind() == TK::KwFor) parse_configuration_item(p);
    close_construct(p, TK::KwConfiguration, std::nullopt, "configuration", false);
    p.complete_node(m, NodeKind::ConfigurationDecl);
}

void parse_context_declaration(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    p.expect_identifier("a context name");
    p.expect_keyword(TK::KwIs, "after the context name");
    for (TK k = p.peek_kind(); !p.at_end() && k != TK::KwEnd; k = p.peek_kind()) {
        if (k == TK::KwUse) {
            parse_use_clause(p);
        } else if (k == TK::KwLibrary) {
            parse_library_clause(p);
        } else if (k == TK::KwContext) {
            parse_context_reference(p);
        } else {
            p.error_and_recover("`library`, `use` or `context` in a context declaration");
        }
    }
    close_construct(p, TK::KwContext, std::nullopt, "context declaration", false);
    p.complete_node(m, NodeKind::ContextDecl);
}

void parse_inherit_clause(VhdlParser& p) {
    parse_name_list_clause(p, "at the end of the inherit clause", NodeKind::InheritClause);
}

void parse_verification_unit(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    p.expect_identifier("a verification unit name");
    if (p.eat(TK::LParen)) {
        parse_name(p);
        p.expect(TK::RParen, "`)`", "after the design unit the verification unit is bound to");
    }
    p.expect(TK::LBrace, "`{`", "to open the verification unit");
    for (TK k = p.peek_kind(); !p.at_end() && k != TK::RBrace; k = p.peek_kind()) {
        if (k == TK::Identifier && p.current_text_lower() == "inherit") {
            parse_inherit_clause(p);
        } else if (at_declaration_start(p)) {
            parse_declarative_item(p);
        } else {
            const size_t before = p.cursor;
            parse_concurrent_statement(p);
            if (p.cursor == before) p.bump();
        }
    }
    p.expect(TK::RBrace, "`}`", "to close the verification unit");
    p.complete_node(m, NodeKind::VerificationUnit);
}

bool stops_unit_recovery(TK k) {
    switch (k) {
        case TK::KwEntity:
        case TK::KwArchitecture:
        case TK::KwPackage:
        case TK::KwConfiguration:
        case TK::KwContext:
        case TK::KwVunit:
        case TK::KwVprop:
        case TK::KwVmode:
        case TK::KwLibrary:
        case TK::KwUse:
            return true;
        default:
            return false;
    }
}

// Skips text that starts no design unit, up to the next unit or context item at bracket depth
// 0: a run of such text is one error.
void recover_unit(VhdlParser& p) {
    std::string found = p.found_text();
    if (p.version >= VhdlVersion::Vhdl2008) {
        p.error_at_current(fmt::format(
            "expected {}, found {}",
            "a design unit (`entity`, `architecture`, `package`, `configuration` or `context`)",
            found));
    } else if (p.current_text_lower() == "context") {
        p.error_at_current(fmt::format(
            "expected a design unit (`entity`, `architecture`, `package` or `configuration`), "
            "found {}: context declarations are VHDL-2008 (--std 08)",
            found));
    } else {
        p.error_at_current(fmt::format(
            "expected a design unit (`entity`, `architecture`, `package` or `configuration`), "
            "found {}",
            found));
    }
    Marker m = p.start_node();
    int depth = 0;
    bool first = true;
    while (!p.at_end()) {
        const TK k = p.nth_kind(0);
        if (!first && depth == 0 && stops_unit_recovery(k)) break;
        first = false;
        p.bump();
        if (is_open_bracket(k)) {
            ++depth;
        } else if (is_close_bracket(k) && depth > 0) {
            --depth;
        }
    }
    p.complete_node(m, NodeKind::Error);
}

void parse_design_unit(VhdlParser& p) {
    Marker m = p.start_node();
    for (;;) {
        const TK k = p.peek_kind();
        if (k == TK::KwUse) {
            parse_use_clause(p);
        } else if (k == TK::KwLibrary) {
            parse_library_clause(p);
        } else if (k == TK::KwContext && p.nth_kind(2) != TK::KwIs) {
            parse_context_reference(p);
        } else {
            break;
        }
    }
    switch (p.peek_kind()) {
        case TK::KwPackage:
            parse_package(p);
            break;
        case TK::KwEntity:
            parse_entity(p);
            break;
        case TK::KwArchitecture:
            parse_architecture(p);
            break;
        case TK::KwConfiguration:
            parse_configuration(p);
            break;
        case TK::KwContext:
            parse_context_declaration(p);
            break;
        case TK::KwVunit:
        case TK::KwVprop:
        case TK::KwVmode:
            parse_verification_unit(p);
            break;
        case TK::Eof:
            p.error_at_current("expected a design unit after the context clause");
            break;
        default:
            recover_unit(p);
            break;
    }
    p.complete_node(m, NodeKind::DesignUnit);
}

}  // namespace

ParsedFile parse_design_file(std::string_view text, VhdlVersion version,
                             const UserIdentifiers& user_identifiers, bool psl_comments) {
    ParsedFile result;
    auto lexed = lex_source(text, version, psl_comments);
    if (!lexed) {
        result.tree.nodes.push_back(SyntaxNode{0, 0, 1, NodeKind::DesignFile});
        result.diagnostics.push_back(make_diagnostic(std::move(lexed.error()), Span{0, 0}));
        return result;
    }
    SyntaxTree& tree = result.tree;
    tree.tokens = std::move(lexed->tokens);
    const std::span<const TokenKind> kinds = tree.tokens.kinds();
    const size_t token_count = kinds.size();

    tree.token_flags.resize(token_count);
    uint8_t* flags = tree.token_flags.data();
    for (size_t i = 0; i < token_count; ++i) {
        flags[i] = static_cast<uint8_t>(kind_byte(kinds[i]) - 117u > 3u);
    }

    std::vector<Diagnostic> directive_diagnostics =
        apply_tool_directives(text, tree.tokens, tree.token_flags, version, user_identifiers);

    size_t significant_count = 0;
    for (size_t i = 0; i < token_count; ++i) significant_count += flags[i];
    std::vector<uint32_t> significant;
    significant.reserve(significant_count);
    for (size_t i = 0; i < token_count; ++i) {
        if (flags[i]) significant.push_back(static_cast<uint32_t>(i));
    }

    std::optional<VhdlParser> parser;
    parser.emplace(text, tree.tokens, std::move(significant), version);
    VhdlParser& p = *parser;
    // The nodes are built as the parse goes, after each design unit and within long ones, and
    // the events dropped: a parse never holds all of a file's events. Room for a few more nodes
    // than tokens.
    TreeBuilder builder(static_cast<uint32_t>(token_count), tree.token_flags,
                        p.significant.size() * 3 / 2 + 8);
    p.builder = &builder;
    Marker root = p.start_node();
    do {
        while (!p.at_end()) {
            parse_design_unit(p);
            if (!p.only_first_node_open()) continue;
            p.flush_events();
        }
    } while (p.resume_after_deep_nesting());
    p.complete_node(root, NodeKind::DesignFile);

    std::vector<Diagnostic>& diags = result.diagnostics;
    diags = std::move(directive_diagnostics);
    diags.reserve(diags.size() + p.diagnostics.size() + lexed->diagnostics.size());
    std::move(p.diagnostics.begin(), p.diagnostics.end(), std::back_inserter(diags));
    std::move(lexed->diagnostics.begin(), lexed->diagnostics.end(), std::back_inserter(diags));
    std::stable_sort(diags.begin(), diags.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.span.start != b.span.start ? a.span.start < b.span.start : a.span.end < b.span.end;
    });

    // The parser's lists go before the rest is built, and the events as they are read.
    std::vector<ParseEvent> events = std::move(p.events);
    const uint32_t events_base = p.events_base;
    parser.reset();
    builder.add(events, events_base, events.data());
    tree.nodes = builder.finish();
    return result;
}

}  // namespace vexa::syntax
