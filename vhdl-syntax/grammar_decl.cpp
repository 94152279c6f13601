// Grammar of declarative items: objects, types, subprograms, packages, components, aliases,
// attributes, groups and use clauses, with the shared helpers for identifier lists and the
// `end ... ;` that closes a construct.
//
// Decisions test the current token with nth_kind, which costs no fuel: an unfinished construct at
// the end of the file makes every enclosing level inspect the same position, and those checks
// must not count as a stuck grammar. Every loop consumes a token per iteration.

#include <string>

#include <fmt/format.h>

#include "vhdl-syntax/grammar.h"

namespace vexa::syntax::grammar {
namespace {

using TK = TokenKind;

// The argument must already be in lower case; the callers pass current_text_lower().
bool is_psl_declaration_word(std::string_view lowered) {
    return lowered == "default" || lowered == "property" || lowered == "sequence";
}

void expect_semicolon(VhdlParser& p, std::string_view context) {
    p.expect(TK::Semicolon, "`;`", context);
}

// An unmatched closing bracket is ignored at depth 0. Without that guard the unsigned count would
// wrap to its maximum, and recover would no longer recognise the `;` that ends its skip.
void bracket_depth_step(TokenKind k, uint32_t& depth) {
    if (is_open_bracket(k)) {
        ++depth;
    } else if (is_close_bracket(k) && depth > 0) {
        --depth;
    }
}

// Records "expected {what}, found F" and skips into an `Error` node: a `;` at depth 0 is taken
// and ends the skip; after the first token the skip also stops before `end`, and, when
// `declaration_stops`, before `begin` or the start of a declaration.
void recover(VhdlParser& p, std::string_view what, bool declaration_stops) {
    // The message is built before anything is skipped, so it names the token that was unexpected.
    p.error_at_current(fmt::format("expected {}, found {}", what, p.found_text()));
    Marker m = p.start_node();
    uint32_t depth = 0;
    // The first token is taken whatever it is, even `begin` or the start of a declaration. That
    // guarantees progress, on which the loops calling this function depend.
    bool skipped = false;
    while (!p.at_end()) {
        TokenKind k = p.nth_kind(0);
        // With `declaration_stops`, `foo bar signal s : bit;` loses `foo` and `bar`, then stops
        // before `signal`, which is parsed as a normal declaration.
        if (skipped && depth == 0) {
            if (k == TK::KwEnd) break;
            if (declaration_stops && (k == TK::KwBegin || at_declaration_start(p))) break;
        }
        // A `;` inside brackets does not end the skip: in `foo (a; b);` the first `;` is met at
        // depth 1 and the second at depth 0.
        if (k == TK::Semicolon && depth == 0) {
            p.bump();
            break;
        }
        bracket_depth_step(k, depth);
        p.bump();
        skipped = true;
    }
    p.complete_node(m, NodeKind::Error);
}

void parse_alias_declaration(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // alias
    TokenKind k = p.nth_kind(0);
    // An alias may name a character literal or an operator symbol such as `"+"`, neither of which
    // is an identifier.
    if (k == TK::CharacterLiteral || k == TK::StringLiteral) {
        p.bump();
    } else {
        p.expect_identifier("an alias name");
    }
    if (p.eat(TK::Colon)) parse_subtype_indication(p);
    p.expect_keyword(TK::KwIs, "after the alias name");
    if (p.nth_kind(0) == TK::CharacterLiteral) {
        // An enumeration literal such as `'Z' [return t]`.
        Marker lit = p.start_node();
        p.bump();
        // The literal's node is completed first because parse_name_suffixes takes a finished node
        // as the prefix to which it attaches the signature.
        parse_name_suffixes(p, p.complete_node(lit, NodeKind::Literal));
    } else {
        parse_name(p);
    }
    expect_semicolon(p, "at the end of the alias declaration");
    p.complete_node(m, NodeKind::AliasDecl);
}

// Two constructs share this beginning, and the token after the name picks the node kind.
// `attribute a : string;` is a declaration; `attribute a of s : signal is "x";` is a
// specification.
void parse_attribute(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // attribute
    p.expect_identifier("an attribute name");
    if (p.eat(TK::Colon)) {
        parse_name(p);
        expect_semicolon(p, "at the end of the attribute declaration");
        p.complete_node(m, NodeKind::AttributeDecl);
        return;
    }
    p.expect_keyword(TK::KwOf, "after the attribute name");
    Marker spec = p.start_node();
    while (!p.at_end()) {
        TokenKind k = p.nth_kind(0);
        // The names, the colon and the entity class stay raw tokens up to `is`. The `;` is a
        // second stop, so a missing `is` costs only this one statement.
        if (k == TK::KwIs || k == TK::Semicolon) break;
        p.bump();
    }
    p.complete_node(spec, NodeKind::EntitySpecification);
    p.expect_keyword(TK::KwIs, "after the entity specification");
    parse_conditional_expression(p);
    expect_semicolon(p, "at the end of the attribute specification");
    p.complete_node(m, NodeKind::AttributeSpec);
}

// Covers the form with an open mode, `file f : text open read_mode is "a.txt";`, and the VHDL-87
// form with a direction after `is`, `file f : text is in "a.txt";`. The file name may be left out
// entirely.
void parse_file_declaration(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // file
    parse_identifier_list(p, "a file name");
    p.expect(TK::Colon, "`:`", "after the file name");
    parse_subtype_indication(p);
    if (p.eat(TK::KwOpen)) parse_expression(p);
    if (p.eat(TK::KwIs)) {
        // At most one direction word is taken: `out` is tried only if `in` was absent.
        if (!p.eat(TK::KwIn)) p.eat(TK::KwOut);
        parse_expression(p);
    }
    expect_semicolon(p, "at the end of the file declaration");
    p.complete_node(m, NodeKind::FileDecl);
}

void parse_subtype_declaration(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // subtype
    p.expect_identifier("a subtype name");
    p.expect_keyword(TK::KwIs, "after the subtype name");
    parse_subtype_indication(p);
    expect_semicolon(p, "at the end of the subtype declaration");
    p.complete_node(m, NodeKind::SubtypeDecl);
}

// Group templates and group declarations are not told apart; skip_statement takes the tokens and
// no inner nodes are recorded here.
void parse_group_declaration(VhdlParser& p) {
    Marker m = p.start_node();
    p.skip_statement();
    p.complete_node(m, NodeKind::GroupDecl);
}

// In `fs; ps = 1000 fs;` the first pass finds the primary unit without a value and clears `first`;
// the second requires `=`. The closing `;` of the type is left for parse_type_declaration.
void parse_physical_units(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // units
    bool first = true;
    while (!p.at_end() && p.nth_kind(0) != TK::KwEnd) {
        size_t start = p.cursor;
        Marker unit = p.start_node();
        p.expect_identifier("a unit name");
        if (p.eat(TK::Eq)) {
            // A value on the primary unit is an error, yet it is still parsed, so it does not
            // cause a second error at the `;`.
            if (first) {
                p.error_at_current(
                    "the first unit is the primary unit and has no value (LRM 5.2.4.1)");
            }
            parse_expression(p);
        } else if (!first && p.nth_kind(0) == TK::Semicolon) {
            p.error_at_current(
                "expected `=` and the unit's value: only the first unit is the primary unit "
                "(LRM 5.2.4.1)");
        }
        expect_semicolon(p, "at the end of the unit declaration");
        p.complete_node(unit, NodeKind::UnitDecl);
        // If no token was consumed, the current one cannot start a unit, and the recovery takes at
        // least that token so that the loop ends.
        if (p.cursor == start && !p.at_end()) recover(p, "a unit declaration", false);
        first = false;
    }
    p.expect_keyword(TK::KwEnd, "to close the units");
    p.expect_keyword(TK::KwUnits, "after `end`");
    // The type's name may be repeated after `end units`.
    if (is_identifier(p.nth_kind(0))) p.bump();
    p.complete_node(m, NodeKind::PhysicalUnits);
}

// The final `;` is consumed here, by close_construct, so the caller must not expect another one.
// Names that share a subtype, as in `a, b : bit;`, form one ElementDecl.
void parse_record_type_definition(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // record
    while (!p.at_end() && p.nth_kind(0) != TK::KwEnd) {
        size_t start = p.cursor;
        Marker element = p.start_node();
        parse_identifier_list(p, "a record element name");
        p.expect(TK::Colon, "`:`", "after the element name");
        parse_subtype_indication(p);
        expect_semicolon(p, "at the end of the record element");
        p.complete_node(element, NodeKind::ElementDecl);
        if (p.cursor == start && !p.at_end()) recover(p, "a record element", false);
    }
    close_construct(p, TK::KwRecord, std::nullopt, "record", true);
    p.complete_node(m, NodeKind::RecordTypeDef);
}

// `body` decides both the closing words, `end protected body` against `end protected`, and the
// node kind. `begin` does not stop the items of either form, so a stray one is reported as an
// unexpected declaration.
void parse_protected_type_definition(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // protected
    bool body = p.eat(TK::KwBody);
    if (p.nth_kind(0) == TK::KwGeneric) parse_generic_clause(p);
    parse_declarative_items(p, false);
    close_construct(p, TK::KwProtected, body ? std::optional(TK::KwBody) : std::nullopt,
                    "protected type", true);
    p.complete_node(m, body ? NodeKind::ProtectedTypeBody : NodeKind::ProtectedTypeDecl);
}

void parse_enumeration_type_definition(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // (
    // The body runs before the first comma test, so an empty `()` is reported as a missing
    // literal.
    do {
        if (p.nth_kind(0) == TK::CharacterLiteral) {
            p.bump();
        } else {
            p.expect_identifier("an enumeration literal");
        }
    } while (p.eat(TK::Comma));
    p.expect(TK::RParen, "`)`", "to close the enumeration");
    p.complete_node(m, NodeKind::EnumerationTypeDef);
}

// The `;` has different owners here. Cases that `break` share the check after the switch. Record
// and protected types return early because close_construct has taken it, and the default case
// returns because recover may have.
void parse_type_declaration(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // type
    p.expect_identifier("a type name");
    // An incomplete type such as `type node;` ends here, before `is` is required.
    if (p.eat(TK::Semicolon)) {
        p.complete_node(m, NodeKind::TypeDecl);
        return;
    }
    p.expect_keyword(TK::KwIs, "after the type name");
    switch (p.nth_kind(0)) {
        case TK::KwAccess: {
            Marker def = p.start_node();
            p.bump();
            parse_subtype_indication(p);
            if (p.nth_kind(0) == TK::KwGeneric) parse_generic_map(p);
            p.complete_node(def, NodeKind::AccessTypeDef);
            break;
        }
        case TK::KwArray: {
            Marker def = p.start_node();
            p.bump();
            // The index ranges are parsed as an association list. Without `(` the error is
            // recorded and parsing goes on at `of`, so the element subtype still gets its node.
            if (p.nth_kind(0) == TK::LParen) {
                parse_association_list(p);
            } else {
                p.expect(TK::LParen, "`(`", "before the index ranges");
            }
            p.expect_keyword(TK::KwOf, "after the array's index ranges");
            parse_subtype_indication(p);
            p.complete_node(def, NodeKind::ArrayTypeDef);
            break;
        }
        case TK::KwFile: {
            Marker def = p.start_node();
            p.bump();
            p.expect_keyword(TK::KwOf, "after `file`");
            parse_name(p);
            p.complete_node(def, NodeKind::FileTypeDef);
            break;
        }
        case TK::KwNew: {
            Marker def = p.start_node();
            p.bump();
            parse_name(p);
            if (p.nth_kind(0) == TK::KwGeneric) parse_generic_map(p);
            p.complete_node(def, NodeKind::TypeInstantiation);
            break;
        }
        case TK::KwRange: {
            // Two nested nodes are opened on the same token. RangeConstraint covers `range` and
            // its bounds; RangeTypeDef also covers the physical units that may follow.
            Marker def = p.start_node();
            Marker constraint = p.start_node();
            p.bump();
            // `<>` stands for an unspecified range and has no bounds to parse.
            if (!p.eat(TK::Box)) parse_expression_or_range(p);
            p.complete_node(constraint, NodeKind::RangeConstraint);
            if (p.nth_kind(0) == TK::KwUnits) parse_physical_units(p);
            p.complete_node(def, NodeKind::RangeTypeDef);
            break;
        }
        case TK::LParen:
            parse_enumeration_type_definition(p);
            break;
        case TK::KwRecord:
            parse_record_type_definition(p);
            p.complete_node(m, NodeKind::TypeDecl);
            return;
        case TK::KwProtected:
            parse_protected_type_definition(p);
            p.complete_node(m, NodeKind::TypeDecl);
            return;
        default:
            // Stops before the next declaration as well as after a `;`, so one bad type definition
            // does not hide the declaration that follows it.
            recover(p, "a type definition", true);
            p.complete_node(m, NodeKind::TypeDecl);
            return;
    }
    expect_semicolon(p, "at the end of the type declaration");
    p.complete_node(m, NodeKind::TypeDecl);
}

// Subprogram declaration, body or instantiation.
void parse_subprogram(VhdlParser& p) {
    // The outer node is opened before the specification, but its kind is chosen only afterwards:
    // `is new` makes an instantiation, `is` alone a body, and anything else a declaration that
    // must end in `;`.
    Marker m = p.start_node();
    bool is_function = parse_subprogram_spec(p);
    // Both tokens are tested before the plain `is` is eaten; in the other order an instantiation
    // would be parsed as a body beginning with `new`.
    if (p.nth_kind(0) == TK::KwIs && p.nth_kind(1) == TK::KwNew) {
        p.bump();
        p.bump();
        parse_name(p);
        if (p.nth_kind(0) == TK::KwGeneric) parse_generic_map(p);
        expect_semicolon(p, "at the end of the subprogram instantiation");
        p.complete_node(m, NodeKind::SubprogramInstantiation);
    } else if (p.eat(TK::KwIs)) {
        parse_declarative_items(p, true);
        p.expect_keyword(TK::KwBegin, "before the subprogram's statements");
        parse_sequential_statements(p);
        // The keyword after `end` is optional here, so `end;`, `end function;` and `end function
        // f;` all close a function body.
        close_construct(p, is_function ? TK::KwFunction : TK::KwProcedure, std::nullopt,
                        "subprogram", false);
        p.complete_node(m, NodeKind::SubprogramBody);
    } else {
        expect_semicolon(p, "at the end of the subprogram declaration");
        p.complete_node(m, NodeKind::SubprogramDecl);
    }
}

void parse_psl_declaration_item(VhdlParser& p) {
    // The marker is passed on, and parse_psl_declaration takes over completing it, just as it does
    // for a concurrent statement's marker.
    Marker m = p.start_node();
    parse_psl_declaration(p, m);
}

}  // namespace

// Declarative items until `end` (and `begin` when `stop_at_begin`) or the end of the file.
void parse_declarative_items(VhdlParser& p, bool stop_at_begin) {
    while (!p.at_end()) {
        TokenKind k = p.nth_kind(0);
        // The stop word stays unread so that the caller can check it. With `stop_at_begin` false,
        // as for packages, `begin` goes to parse_declarative_item and is reported there.
        if (k == TK::KwEnd || (stop_at_begin && k == TK::KwBegin)) break;
        p.flush_point();
        parse_declarative_item(p);
    }
}

// This list must match the keywords in parse_declarative_item. A word listed only here would make
// parse_generate_body expect declarations and then report the word as an error; one listed only
// there would not be recognised as a place to stop skipping.
bool at_declaration_start(VhdlParser& p) {
    switch (p.nth_kind(0)) {
        case TK::KwAlias:
        case TK::KwAttribute:
        case TK::KwComponent:
        case TK::KwConstant:
        case TK::KwDefault:
        case TK::KwDisconnect:
        case TK::KwFile:
        case TK::KwFor:
        case TK::KwFunction:
        case TK::KwGroup:
        case TK::KwImpure:
        case TK::KwPackage:
        case TK::KwPrivate:
        case TK::KwProcedure:
        case TK::KwProperty:
        case TK::KwPure:
        case TK::KwSequence:
        case TK::KwShared:
        case TK::KwSignal:
        case TK::KwSubtype:
        case TK::KwType:
        case TK::KwUse:
        case TK::KwVariable:
        case TK::KwView:
            return true;
        case TK::Identifier: {
            // The PSL words may also be labels or signal names: `sequence : process` and `default
            // <= '0';` are statements, so `:` or `<=` next means no declaration.
            TokenKind next = p.nth_kind(1);
            return next != TK::Colon && next != TK::Le &&
                   is_psl_declaration_word(p.current_text_lower());
        }
        default:
            return false;
    }
}

void parse_declarative_item(VhdlParser& p) {
    switch (p.nth_kind(0)) {
        case TK::KwAlias:
            parse_alias_declaration(p);
            return;
        case TK::KwAttribute:
            parse_attribute(p);
            return;
        case TK::KwComponent:
            parse_component_declaration(p);
            return;
        case TK::KwConstant:
            parse_object_declaration(p, NodeKind::ConstantDecl, "constant");
            return;
        case TK::KwSignal:
            parse_object_declaration(p, NodeKind::SignalDecl, "signal");
            return;
        case TK::KwVariable:
        case TK::KwShared:
        case TK::KwPrivate:
            parse_object_declaration(p, NodeKind::VariableDecl, "variable");
            return;
        case TK::KwDefault:
        case TK::KwProperty:
        case TK::KwSequence:
            parse_psl_declaration_item(p);
            return;
        case TK::KwDisconnect:
            parse_disconnection_spec(p);
            return;
        case TK::KwFile:
            parse_file_declaration(p);
            return;
        case TK::KwFor:
            parse_configuration_spec(p);
            return;
        case TK::KwFunction:
        case TK::KwProcedure:
        case TK::KwPure:
        case TK::KwImpure:
            parse_subprogram(p);
            return;
        case TK::KwGroup:
            parse_group_declaration(p);
            return;
        case TK::KwPackage:
            parse_package(p);
            return;
        case TK::KwSubtype:
            parse_subtype_declaration(p);
            return;
        case TK::KwType:
            parse_type_declaration(p);
            return;
        case TK::KwUse:
            parse_use_clause(p);
            return;
        case TK::KwView:
            parse_mode_view_declaration(p);
            return;
        case TK::Identifier:
            // No second token is examined here, unlike in at_declaration_start: the caller has
            // already settled that a declaration is expected.
            if (is_psl_declaration_word(p.current_text_lower())) {
                parse_psl_declaration_item(p);
                return;
            }
            break;
        default:
            break;
    }
    // The end of the file is not reported here. The enclosing construct does so when it finds its
    // `end` missing, which avoids one extra error per level.
    if (p.at_end()) return;
    recover(p, "a declaration", true);
}

void parse_identifier_list(VhdlParser& p, std::string_view what) {
    p.expect_identifier(what);
    while (p.eat(TK::Comma)) p.expect_identifier(what);
}

// Takes everything from `end` through the `;`, so callers must not look for a `;` afterwards. With
// `keywords_required` false each word is optional by itself: a package body may close with `end;`,
// `end package;` or `end package body p;`.
void close_construct(VhdlParser& p, TokenKind kw1, std::optional<TokenKind> kw2,
                     std::string_view construct, bool keywords_required) {
    p.expect_keyword(TK::KwEnd, fmt::format("to close the {}", construct));
    std::string after_end;
    if (keywords_required) after_end = fmt::format("after `end` to close the {}", construct);
    // `kw2` is empty for constructs with a single closing word and is then passed over. The order
    // matters, since `package` must be taken before `body`.
    for (std::optional<TokenKind> kw : {std::optional(kw1), kw2}) {
        if (!kw) continue;
        if (keywords_required) {
            p.expect_keyword(*kw, after_end);
        } else {
            p.eat(*kw);
        }
    }
    // A function named by an operator symbol repeats it as a string, as in `end function "+";`,
    // which is no identifier.
    if (p.nth_kind(0) == TK::StringLiteral) {
        p.bump();
    } else {
        eat_closing_label(p);
    }
    expect_semicolon(p, fmt::format("after `end` of the {}", construct));
}

void parse_object_declaration(VhdlParser& p, NodeKind kind, std::string_view class_word) {
    Marker m = p.start_node();
    TokenKind k = p.nth_kind(0);
    // `shared` and `private` stand before the class word. For `shared variable v : t;` this bump
    // takes `shared` and the next one `variable`; for `signal s : bit;` only the second bump
    // happens.
    if (k == TK::KwShared || k == TK::KwPrivate) p.bump();
    p.bump();  // the class word
    parse_identifier_list(p, fmt::format("a {} name", class_word));
    p.expect(TK::Colon, "`:`", fmt::format("after the {} name", class_word));
    parse_subtype_indication(p);
    if (p.nth_kind(0) == TK::KwGeneric) parse_generic_map(p);
    k = p.nth_kind(0);
    // The kind is read again because the token has changed since the start. `register` and `bus`
    // come between the subtype and the default value, as in `signal s : t bus := '0';`.
    if (k == TK::KwRegister || k == TK::KwBus) p.bump();
    if (p.eat(TK::VarAssign)) parse_conditional_expression(p);
    expect_semicolon(p, fmt::format("at the end of the {} declaration", class_word));
    p.complete_node(m, kind);
}

bool parse_subprogram_spec(VhdlParser& p) {
    Marker m = p.start_node();
    if (!p.eat(TK::KwPure)) p.eat(TK::KwImpure);
    // Read after `pure` or `impure` has been taken and before the keyword itself is.
    // parse_subprogram uses the result to choose the word allowed after `end`.
    bool is_function = p.nth_kind(0) == TK::KwFunction;
    p.bump();  // function or procedure
    if (p.nth_kind(0) == TK::StringLiteral) {
        p.bump();
    } else {
        p.expect_identifier("a subprogram name");
    }
    if (p.nth_kind(0) == TK::KwGeneric) {
        // The GenericClause node is opened before the list is parsed, so the `generic` keyword
        // falls inside it. A second `generic` after the list can then only be the map.
        Marker generics = p.start_node();
        parse_subprogram_generic_list(p);
        p.complete_node(generics, NodeKind::GenericClause);
        if (p.nth_kind(0) == TK::KwGeneric) parse_generic_map(p);
    }
    p.eat(TK::KwParameter);
    // A subprogram without parameters has no brackets at all, so a missing list is not an error.
    if (p.nth_kind(0) == TK::LParen) parse_interface_list(p);
    if (p.eat(TK::KwReturn)) {
        // The return type may be preceded by a name for the result, as in `return r of
        // bit_vector`. Two tokens are checked because an identifier alone could already be the
        // type.
        if (is_identifier(p.nth_kind(0)) && p.nth_kind(1) == TK::KwOf) {
            p.bump();
            p.bump();
        }
        parse_name(p);
    }
    p.complete_node(m, NodeKind::SubprogramSpec);
    return is_function;
}

// All three forms share the name and `is`. `body` was noted before the name; `new` after `is`
// marks an instantiation, which has no `end` and finishes at its own `;`.
void parse_package(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // package
    bool body = p.eat(TK::KwBody);
    p.expect_identifier("a package name");
    p.expect_keyword(TK::KwIs, "after the package name");
    if (body) {
        parse_declarative_items(p, false);
        close_construct(p, TK::KwPackage, TK::KwBody, "package body", false);
        p.complete_node(m, NodeKind::PackageBody);
        return;
    }
    if (p.eat(TK::KwNew)) {
        parse_name(p);
        if (p.nth_kind(0) == TK::KwGeneric) parse_generic_map(p);
        expect_semicolon(p, "at the end of the package instantiation");
        p.complete_node(m, NodeKind::PackageInstantiation);
        return;
    }
    if (p.nth_kind(0) == TK::KwGeneric) {
        parse_generic_clause(p);
        // A generic map is accepted only after the generic clause, and it needs its own `;` here,
        // unlike the map of an instantiation, whose `;` ends the whole declaration.
        if (p.nth_kind(0) == TK::KwGeneric) {
            parse_generic_map(p);
            expect_semicolon(p, "after the generic map");
        }
    }
    parse_declarative_items(p, false);
    close_construct(p, TK::KwPackage, std::nullopt, "package", false);
    p.complete_node(m, NodeKind::PackageDecl);
}

void parse_component_declaration(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // component
    p.expect_identifier("a component name");
    p.eat(TK::KwIs);
    if (p.nth_kind(0) == TK::KwGeneric) parse_generic_clause(p);
    if (p.nth_kind(0) == TK::KwPort) parse_port_clause(p);
    // The repeated `component` after `end` is optional only for VHDL-2019: `end;` is accepted
    // there and reported in the other versions.
    close_construct(p, TK::KwComponent, std::nullopt, "component",
                    p.version != VhdlVersion::Vhdl2019);
    p.complete_node(m, NodeKind::ComponentDecl);
}

void parse_use_clause(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // use
    // All names of one clause, as in `use work.a.all, work.b.all;`, go into a single UseClause
    // node.
    parse_name(p);
    while (p.eat(TK::Comma)) parse_name(p);
    expect_semicolon(p, "at the end of the use clause");
    p.complete_node(m, NodeKind::UseClause);
}

}  // namespace vexa::syntax::grammar
