// Configuration items and specifications, binding indications, disconnection specifications
// and mode view declarations.

#include <fmt/format.h>

#include "vhdl-syntax/diag.h"
#include "vhdl-syntax/grammar.h"

namespace vexa::syntax::grammar {

namespace {

// `generic map` or `port map` starts at the current token.
bool at_map_aspect(VhdlParser& p) {
    // The second token is needed because `generic` and `port` alone may also begin a clause.
    TokenKind k = p.peek_kind();
    return (k == TokenKind::KwGeneric || k == TokenKind::KwPort) &&
           p.nth_kind(1) == TokenKind::KwMap;
}

// One element may name several record fields, as in `a, b : in;`. `view` is left unread for
// parse_interface_subtype, whereas a plain mode word is consumed here.
void parse_view_element(VhdlParser& p) {
    Marker m = p.start_node();
    parse_identifier_list(p, "a record element name");
    p.expect(TokenKind::Colon, "`:`", "after the element name");
    TokenKind k = p.peek_kind();
    if (k == TokenKind::KwView) {
        parse_interface_subtype(p);
    } else if (is_mode_word(k)) {
        p.bump();
    } else {
        // Lowered like the mode words, with bytes that are not UTF-8 shown as U+FFFD.
        std::string found = p.at_end() ? std::string("the end of the file")
                                       : fmt::format("`{}`", shown_text(p.current_text_lower()));
        // The unexpected token is reported but not consumed, so this function can return without
        // progress; the loop in parse_mode_view_declaration checks for that.
        p.error_at_current(fmt::format(
            "expected a mode (`in`, `out`, `inout`, `buffer` or `linkage`) or `view`, found {}",
            found));
    }
    p.expect(TokenKind::Semicolon, "`;`", "at the end of the view element");
    p.complete_node(m, NodeKind::ModeViewElement);
}

}  // namespace

// Calls itself for nested items, so `for rtl for u1 : comp use entity work.e; end for; end for;`
// becomes one ConfigurationItem inside another, and each level takes its own `end for;`.
void parse_configuration_item(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // `for`
    // An identifier directly followed by `(` is a generate label with an index or range, as in
    // `for gen(0 to 3)`. Only the bracketed part gets a node of its own.
    if (is_identifier(p.peek_kind()) && p.nth_kind(1) == TokenKind::LParen) {
        p.bump();
        Marker spec = p.start_node();
        p.bump();  // `(`
        parse_expression_or_range(p);
        p.expect(TokenKind::RParen, "`)`", "after the generate specification");
        p.complete_node(spec, NodeKind::ParenExpr);
    }
    // The block name or the component specification stays raw tokens.
    while (!p.at_end()) {
        // These tokens start the item's contents or its end. A map aspect is included because a
        // binding may consist of maps alone, without `use`.
        TokenKind k = p.peek_kind();
        if (k == TokenKind::KwUse || k == TokenKind::KwFor || k == TokenKind::KwEnd ||
            at_map_aspect(p)) {
            break;
        }
        p.bump();
    }
    // The loop above stops at `generic` or `port` only when `map` follows, so no second check is
    // needed.
    TokenKind k = p.peek_kind();
    if (k == TokenKind::KwGeneric || k == TokenKind::KwPort) parse_binding_indication(p);
    while (p.peek_kind() == TokenKind::KwUse) {
        // `use` starts two different things: `use entity work.e;` is a binding and `use
        // work.pkg.all;` a use clause. The token after it decides, and the loop accepts several of
        // both kinds in any order.
        TokenKind next = p.nth_kind(1);
        if (next == TokenKind::KwEntity || next == TokenKind::KwConfiguration ||
            next == TokenKind::KwOpen || next == TokenKind::KwVunit) {
            parse_binding_indication(p);
        } else {
            parse_use_clause(p);
        }
    }
    while (p.peek_kind() == TokenKind::KwFor) parse_configuration_item(p);
    p.expect_keyword(TokenKind::KwEnd, "to close the configuration item");
    p.expect_keyword(TokenKind::KwFor, "after `end`");
    p.expect(TokenKind::Semicolon, "`;`", "after `end for`");
    p.complete_node(m, NodeKind::ConfigurationItem);
}

// The form used among declarations. Unlike a configuration item it holds no nested items, and its
// `end for;` may be left out.
void parse_configuration_spec(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // `for`
    // Reported without consuming `use`: the loop below then stops at once and the binding is still
    // parsed.
    if (p.peek_kind() == TokenKind::KwUse) {
        p.error_at_current(
            "expected a component specification (`label : component`) after `for` (LRM 7.3.1)");
    }
    while (!p.at_end()) {
        TokenKind k = p.peek_kind();
        // `;` and `end` stop the skip as well, so a specification without `use` does not swallow
        // the declarations after it.
        if (k == TokenKind::KwUse || k == TokenKind::Semicolon || k == TokenKind::KwEnd) break;
        p.bump();
    }
    if (p.peek_kind() == TokenKind::KwUse) {
        parse_binding_indication(p);
    } else {
        p.expect_keyword(TokenKind::KwUse, "in the configuration specification");
    }
    // Both tokens are checked before either is taken. A bare `end`, or one followed by another
    // word such as `architecture`, belongs to the enclosing construct and must stay.
    if (p.peek_kind() == TokenKind::KwEnd && p.nth_kind(1) == TokenKind::KwFor) {
        p.bump();
        p.bump();
        p.expect(TokenKind::Semicolon, "`;`", "after `end for`");
    }
    p.complete_node(m, NodeKind::ConfigurationSpec);
}

// `use` is optional because parse_configuration_item also comes here with a map aspect as the
// current token. The comma loop serves lists such as `use vunit a, b;`.
void parse_binding_indication(VhdlParser& p) {
    Marker m = p.start_node();
    if (p.eat(TokenKind::KwUse)) {
        if (p.eat(TokenKind::KwEntity) || p.eat(TokenKind::KwConfiguration) ||
            p.eat(TokenKind::KwVunit)) {
            parse_name(p);
            while (p.eat(TokenKind::Comma)) parse_name(p);
        } else {
            // `open` names no unit, so no parse_name follows it.
            p.eat(TokenKind::KwOpen);
        }
    }
    if (p.peek_kind() == TokenKind::KwGeneric) parse_generic_map(p);
    if (p.peek_kind() == TokenKind::KwPort) parse_port_map(p);
    p.expect(TokenKind::Semicolon, "`;`", "at the end of the binding indication");
    p.complete_node(m, NodeKind::BindingIndication);
}

// The signal list is kept as raw tokens in an EntitySpecification node. Stopping at `;` as well as
// at `:` keeps a missing colon from pulling in the next declaration.
void parse_disconnection_spec(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // `disconnect`
    Marker signals = p.start_node();
    while (!p.at_end()) {
        TokenKind k = p.peek_kind();
        if (k == TokenKind::Colon || k == TokenKind::Semicolon) break;
        p.bump();
    }
    p.complete_node(signals, NodeKind::EntitySpecification);
    p.expect(TokenKind::Colon, "`:`", "after the guarded signals");
    parse_name(p);
    p.expect_keyword(TokenKind::KwAfter, "after the type mark");
    parse_expression(p, 0);
    p.expect(TokenKind::Semicolon, "`;`", "at the end of the disconnection specification");
    p.complete_node(m, NodeKind::DisconnectionSpec);
}

void parse_mode_view_declaration(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // `view`
    p.expect_identifier("a view name");
    p.expect_keyword(TokenKind::KwOf, "after the view name");
    parse_subtype_indication(p);
    p.expect_keyword(TokenKind::KwIs, "after the view's subtype");
    while (!p.at_end() && p.peek_kind() != TokenKind::KwEnd) {
        // The element parser consumes nothing when the current token fits no part of an element.
        // Comparing the cursor detects this, and the recovery moves on; without it the loop would
        // stay on the same token.
        size_t before = p.cursor;
        parse_view_element(p);
        if (p.cursor == before && !p.at_end()) p.error_and_recover("a view element");
    }
    close_construct(p, TokenKind::KwView, std::nullopt, "view", true);
    p.complete_node(m, NodeKind::ModeViewDecl);
}

}  // namespace vexa::syntax::grammar
