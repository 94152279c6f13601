// Names, expressions, ranges, aggregates, choices, association lists and subtype indications.
//
// Decisions look at tokens with nth_kind, which costs no fuel: a deeply nested construct that
// fails at one token (an unclosed parenthesis at the end of the file, say) makes every enclosing
// level inspect that same token, and those inspections must not count as a stuck grammar. Every
// loop below consumes a token per iteration.

#include <optional>
#include <string>

#include <fmt/format.h>

#include "vhdl-syntax/grammar.h"

namespace vexa::syntax::grammar {

namespace {

using TK = TokenKind;

bool at(const VhdlParser& p, TK kind) {
    return p.nth_kind(0) == kind;
}

// Consumes the token only on a match, so a false result leaves the position unchanged and the call
// can serve directly as a loop or branch condition.
bool accept(VhdlParser& p, TK kind) {
    if (p.nth_kind(0) != kind) return false;
    p.bump();
    return true;
}

// The found text with ASCII letters lowered ("`and`", "the end of the file").
std::string found_lower(VhdlParser& p) {
    std::string s = p.found_text();
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return s;
}

// Only the token's side is lowered, so `lowered` must already be in lower case: `UNION` matches
// "union" but never "Union". The length test comes first because the loop indexes both strings
// with the same `i`.
bool next_text_is(const VhdlParser& p, size_t n, std::string_view lowered) {
    std::string_view t = p.nth_text(n);
    if (t.size() != lowered.size()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != lowered[i]) return false;
    }
    return true;
}

// `left` decides whether an operator may extend the current expression, and `right` is the minimum
// passed on for its right operand. Since `right` is `left` + 1 at each level, equal operators
// group to the left: in `a - b - c` the operand after the first `-` is read with minimum 8, the
// second `-` has 7, so the result is `(a - b) - c`.
struct Powers {
    uint8_t left;
    uint8_t right;
};

// Larger powers bind tighter. No value means the token is not a binary operator, which is how `)`,
// `;`, `to` or `=>` ends an expression.
std::optional<Powers> binary_powers(TK kind) {
    switch (kind) {
        case TK::KwAnd:
        case TK::KwOr:
        case TK::KwNand:
        case TK::KwNor:
        case TK::KwXor:
        case TK::KwXnor:
            return Powers{1, 2};
        case TK::Eq:
        case TK::Ne:
        case TK::Lt:
        case TK::Le:
        case TK::Gt:
        case TK::Ge:
        case TK::MatchEq:
        case TK::MatchNe:
        case TK::MatchLt:
        case TK::MatchLe:
        case TK::MatchGt:
        case TK::MatchGe:
            return Powers{3, 4};
        case TK::KwSll:
        case TK::KwSrl:
        case TK::KwSla:
        case TK::KwSra:
        case TK::KwRol:
        case TK::KwRor:
            return Powers{5, 6};
        case TK::Plus:
        case TK::Minus:
        case TK::Ampersand:
            return Powers{7, 8};
        case TK::Star:
        case TK::Slash:
        case TK::KwMod:
        case TK::KwRem:
            return Powers{9, 10};
        case TK::DoubleStar:
            return Powers{11, 12};
        default:
            return std::nullopt;
    }
}

// Minimum binding power of a prefix operator's operand; 0 when the token is no prefix operator.
uint8_t prefix_power(TK kind) {
    switch (kind) {
        case TK::Plus:
        case TK::Minus:
            // A sign covers a following product but not a sum: `*` has left power 9, so `-a * b`
            // is `-(a * b)`, while `+` has 7, so `-a + b` is `(-a) + b`.
            return 9;
        case TK::KwAbs:
        case TK::KwNot:
        case TK::Condition:
        case TK::KwAnd:
        case TK::KwOr:
        case TK::KwNand:
        case TK::KwNor:
        case TK::KwXor:
        case TK::KwXnor:
            // Only `**` (left power 11) can extend this operand: `not a ** b` is `not (a ** b)`,
            // and `abs a * b` is `(abs a) * b`. The logical operators are listed here as well as
            // in binary_powers; position tells the two uses apart, since prefixes are looked up
            // only where an operand starts.
            return 11;
        default:
            return 0;
    }
}

// A one-token node: the current token becomes a `Literal`.
Marker literal(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    return p.complete_node(m, NodeKind::Literal);
}

// A choice: `others` as a `Literal`, else an expression or a range.
ParseResult choice(VhdlParser& p) {
    if (at(p, TK::KwOthers)) return {true, literal(p)};
    return parse_expression_or_range(p);
}

// `range` followed by `<>` or an expression or range.
Marker range_constraint(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();
    // With the flag set, primary reads `ns` as a unit in `range 0 to 10 ns := 5 ns`, although `:=`
    // follows it. The previous value is put back rather than false, so that a constraint nested in
    // another one's bounds does not clear the outer setting.
    bool saved = p.unit_before_assign;
    p.unit_before_assign = true;
    if (!accept(p, TK::Box)) parse_expression_or_range(p);
    p.unit_before_assign = saved;
    return p.complete_node(m, NodeKind::RangeConstraint);
}

// Parses a parenthesized expression or an aggregate; the current token must be `(`. Which of the
// two it is shows only after the elements are read, so the outer node gets its kind at the end.
Marker parenthesized(VhdlParser& p) {
    // The guard lives until the function returns and so spans all the elements, where
    // parse_expression consults `sere_operand` at each `&`.
    SereOperandOff off(p);
    Marker outer = p.start_node();
    p.bump();  // (
    bool first = true;
    bool named = false;
    for (;;) {
        // Opened before it is known whether the element has choices. A positional element abandons
        // this node below and stays a direct child of the outer one.
        Marker element = p.start_node();
        ParseResult r = choice(p);
        TK k = p.nth_kind(0);
        // `ok` has to be tested first: a failed choice may carry marker 0, which is no node that
        // precede could wrap.
        if (r.ok && (k == TK::Bar || k == TK::Arrow)) {
            Marker choices = p.precede(r.marker);
            while (accept(p, TK::Bar)) choice(p);
            p.complete_node(choices, NodeKind::Choices);
            p.expect(TK::Arrow, "`=>`", "after the choices");
            parse_expression(p, 0);
            p.complete_node(element, NodeKind::ElementAssociation);
            named = true;
            if (accept(p, TK::Comma)) {
                first = false;
                continue;
            }
            p.expect(TK::RParen, "`)`", "to close the parenthesis");
            return p.complete_node(outer, NodeKind::Aggregate);
        }
        p.abandon_node(element);
        if (accept(p, TK::Comma)) {
            first = false;
            continue;
        }
        p.expect(TK::RParen, "`)`", "to close the parenthesis");
        // `first` stays true only while no comma has been taken: `(a)` becomes a ParenExpr, `(a,
        // b)` an Aggregate. `(1 => a, b)` also ends here, as an Aggregate, because its last
        // element is positional.
        return p.complete_node(outer, first && !named ? NodeKind::ParenExpr : NodeKind::Aggregate);
    }
}

// `<<` class path `:` subtype indication `>>`.
Marker external_name(VhdlParser& p) {
    Marker m = p.start_node();
    p.bump();  // <<
    TK cls = p.nth_kind(0);
    if (cls == TK::KwSignal || cls == TK::KwConstant || cls == TK::KwVariable) {
        p.bump();
    } else {
        p.error_at_current(fmt::format(
            "expected `signal`, `constant` or `variable` after `<<`, found {}", found_lower(p)));
    }
    // The path is kept as a flat run of tokens, except that parentheses get their own nodes.
    // Stopping at `;` keeps an unclosed `<<` from swallowing the statements after it.
    while (!p.at_end()) {
        TK k = p.nth_kind(0);
        if (k == TK::Colon || k == TK::DoubleGt || k == TK::Semicolon) break;
        if (k == TK::LParen) {
            parenthesized(p);
        } else {
            p.bump();
        }
    }
    if (accept(p, TK::Colon)) {
        parse_subtype_indication(p);
    } else {
        p.expect(TK::Colon, "`:`", "after the path of the external name");
    }
    p.expect(TK::DoubleGt, "`>>`", "to close the external name");
    return p.complete_node(m, NodeKind::ExternalName);
}

// Tells PSL repetitions such as `[*` and `[->` from a VHDL signature, which starts with a type
// name or `return`. parse_name_suffixes leaves the `[` of a repetition unconsumed for its caller.
bool is_psl_repetition_operator(TK kind) {
    return kind == TK::Star || kind == TK::Plus || kind == TK::Eq || kind == TK::RightArrow;
}

// Parses one operand without prefix or binary operators. Callers must check `ok` before they use
// the marker, because the failure result holds 0.
ParseResult primary(VhdlParser& p) {
    TK k = p.nth_kind(0);
    switch (k) {
        case TK::KwNew: {
            Marker m = p.start_node();
            p.bump();
            // `new T'(x)` needs no case of its own: the subtype indication reads its type through
            // parse_name, which takes `'(x)` as a suffix.
            parse_subtype_indication(p);
            if (at(p, TK::KwGeneric)) parse_generic_map(p);
            return {true, p.complete_node(m, NodeKind::Allocator)};
        }
        case TK::Identifier:
        case TK::ExtendedIdentifier:
        case TK::DoubleLt: {
            ParseResult name = parse_name(p);
            if (!name.ok) return name;
            // A name with a generic map is wrapped afterwards, so that `f generic map (...)
            // parameter map (x)` and the shorter `f generic map (...) (x)` both become one
            // CallOrIndexName. Suffixes are then parsed again, since the first pass stopped at
            // `generic`.
            if (at(p, TK::KwGeneric) && p.nth_kind(1) == TK::KwMap) {
                Marker call = p.precede(name.marker);
                parse_generic_map(p);
                if (at(p, TK::KwParameter) && p.nth_kind(1) == TK::KwMap) {
                    p.bump();
                    p.bump();
                }
                if (at(p, TK::LParen)) parse_association_list(p);
                p.complete_node(call, NodeKind::CallOrIndexName);
                name.marker = parse_name_suffixes(p, call);
            }
            return name;
        }
        case TK::AbstractLiteral: {
            Marker m = p.start_node();
            p.bump();
            TK unit = p.nth_kind(0);
            TK after = p.nth_kind(1);
            // `10 y :=` and `10 y :` start a new statement after a missing `;`, except where a
            // default value follows a range constraint.
            bool is_unit = is_identifier(unit) && after != TK::Colon &&
                           (after != TK::VarAssign || p.unit_before_assign);
            // In PSL a keyword can follow a number directly and arrives as a plain identifier;
            // taken as a unit, it would be lost to the property around it. Extended identifiers
            // are not tested, so they can still be units.
            if (is_unit && p.psl_mode && unit == TK::Identifier && is_psl_keyword(p.nth_text(0)))
                is_unit = false;
            if (is_unit) {
                p.bump();
                return {true, p.complete_node(m, NodeKind::PhysicalLiteral)};
            }
            return {true, p.complete_node(m, NodeKind::Literal)};
        }
        case TK::CharacterLiteral: {
            Marker m = literal(p);
            // A character literal becomes a prefix only through a signature, as in `'1'[return
            // bit]`. Any other token after it is left to the caller.
            if (at(p, TK::LBracket)) m = parse_name_suffixes(p, m);
            return {true, m};
        }
        case TK::StringLiteral: {
            // A string before `(` is an operator symbol used as a function name, as in `"and"(a,
            // b)`, so it is parsed as a name instead of a Literal.
            if (p.nth_kind(1) == TK::LParen) return parse_name(p);
            // Has to be worked out before literal consumes the string, because the offsets 1 and 2
            // count from the string token.
            bool selected = p.nth_kind(1) == TK::Dot && p.nth_kind(2) == TK::Identifier;
            Marker m = literal(p);
            if (selected) m = parse_name_suffixes(p, m);
            return {true, m};
        }
        case TK::KwNull:
        case TK::BitStringLiteral:
        case TK::Box:
            return {true, literal(p)};
        case TK::LParen:
            if (p.psl_mode && looks_like_psl_property(p, 0))
                return {true, parse_psl_parenthesized(p)};
            return {true, parenthesized(p)};
        case TK::LBrace:
            if (p.psl_mode) return {true, parse_psl_braces(p)};
            break;
        default:
            break;
    }
    p.error_at_current(fmt::format("expected an expression, found {}", found_lower(p)));
    return {false, 0};
}

}  // namespace

// Precedence climbing: reads an operand, then keeps wrapping it while the next operator's left
// power is at least `min_power`; 0 accepts every binary operator. In `a + b * c` the operand after
// `+` is read with minimum 8, and `*` has 9, so `b * c` is built first. On failure the marker may
// still name a partial expression.
ParseResult parse_expression(VhdlParser& p, uint8_t min_power) {
    TK k = p.nth_kind(0);
    // 7 is the left power of the adding operators. `a = -b` reads its operand with minimum 4 and
    // passes; `a + -b` (8) and `a * -b` (10) are reported, and the signed operand is then parsed
    // all the same.
    if ((k == TK::Plus || k == TK::Minus) && min_power > 7)
        p.error_at_current(
            "a sign cannot follow this operator: put the signed operand in parentheses");

    ParseResult left;
    if (uint8_t power = prefix_power(k); power != 0) {
        Marker m = p.start_node();
        p.bump();
        ParseResult operand = parse_expression(p, power);
        left = {operand.ok, p.complete_node(m, NodeKind::UnaryExpr)};
    } else {
        left = primary(p);
    }
    if (!left.ok) return left;

    Marker lhs = left.marker;
    // In `a ** b ** c` the right operand `b` is read with minimum 12 and stops at the second `**`,
    // so the loop meets that operator with `lhs` equal to this marker. In `(a ** b) ** c` the left
    // side is a ParenExpr with another marker, and nothing is reported.
    Marker last_power_lhs = kNoForwardParent;  // the last `**` expression built here
    while (!p.at_end()) {
        TK op = p.nth_kind(0);
        // `union` has no token kind of its own and is recognized by its text. It binds loosest,
        // being taken only at minimum 0; its right operand is read with 1, so a further `union`
        // returns to this loop and groups to the left.
        if (p.psl_mode && min_power == 0 && op == TK::Identifier && next_text_is(p, 0, "union")) {
            Marker n = p.precede(lhs);
            p.bump();
            ParseResult right = parse_expression(p, 1);
            lhs = p.complete_node(n, NodeKind::PslBinaryExpr);
            if (!right.ok) return {false, lhs};
            continue;
        }
        // In PSL, `&&` is the SERE length-matching and: two `&` tokens that end the expression;
        // in a SERE's operand a lone `&` is the sequence operator too.
        if (p.psl_mode && op == TK::Ampersand && (p.sere_operand || p.nth_kind(1) == TK::Ampersand))
            break;
        std::optional<Powers> powers = binary_powers(op);
        if (!powers || powers->left < min_power) break;
        // A factor holds one `**`: `a ** b ** c` is no expression.
        if (op == TK::DoubleStar && last_power_lhs == lhs)
            p.error_at_current(
                "`**` cannot take a `**` expression as its operand: put one of them in "
                "parentheses");
        Marker n = p.precede(lhs);
        p.bump();
        if (op == TK::DoubleStar) last_power_lhs = n;
        ParseResult right = parse_expression(p, powers->right);
        // The node is completed even when the right operand failed, so the operator and its left
        // side stay in the tree.
        lhs = p.complete_node(n, NodeKind::BinaryExpr);
        if (!right.ok) return {false, lhs};
    }
    return {true, lhs};
}

ParseResult parse_expression_or_range(VhdlParser& p) {
    ParseResult r = parse_expression(p, 0);
    if (!r.ok) return r;
    TK k = p.nth_kind(0);
    if (k == TK::KwTo || k == TK::KwDownto) {
        // A range whose right bound is missing still counts as parsed, so that an aggregate
        // choice such as `1 to => x` recovers at its `=>`.
        Marker n = p.precede(r.marker);
        p.bump();
        parse_expression(p, 0);
        return {true, p.complete_node(n, NodeKind::Range)};
    }
    // In `integer range 0 to 7` the type name has already been read as an expression, so it is
    // wrapped afterwards into a subtype indication.
    if (k == TK::KwRange) {
        Marker n = p.precede(r.marker);
        range_constraint(p);
        return {true, p.complete_node(n, NodeKind::SubtypeIndication)};
    }
    return r;
}

// A chain is kept flat: `a when c else b when d else e` is one node with five operands, not nested
// ones. The last `else` may be absent, and an expression without `when` gets no extra node.
void parse_conditional_expression(VhdlParser& p) {
    ParseResult r = parse_expression(p, 0);
    if (!r.ok || !at(p, TK::KwWhen)) return;
    Marker n = p.precede(r.marker);
    while (accept(p, TK::KwWhen)) {
        parse_expression(p, 0);
        if (!accept(p, TK::KwElse)) break;
        parse_expression(p, 0);
    }
    p.complete_node(n, NodeKind::ConditionalExpr);
}

ParseResult parse_name(VhdlParser& p) {
    TK k = p.nth_kind(0);
    Marker m;
    if (is_identifier(k) || k == TK::StringLiteral) {
        m = p.start_node();
        p.bump();
        p.complete_node(m, NodeKind::SimpleName);
    } else if (k == TK::DoubleLt) {
        m = external_name(p);
    } else {
        p.error_at_current(fmt::format("expected a name, found {}", p.found_text()));
        return {false, 0};
    }
    return {true, parse_name_suffixes(p, m)};
}

// Each suffix wraps all that precedes it, so `a.b(1)'length` is an AttributeName around a
// CallOrIndexName around a SelectedName. Without a suffix the prefix comes back unchanged.
Marker parse_name_suffixes(VhdlParser& p, Marker prefix) {
    Marker m = prefix;
    for (;;) {
        TK k = p.nth_kind(0);
        TK next = p.nth_kind(1);
        if (k == TK::Dot) {
            Marker n = p.precede(m);
            p.bump();
            TK s = p.nth_kind(0);
            if (is_identifier(s) || s == TK::CharacterLiteral || s == TK::StringLiteral ||
                s == TK::KwAll) {
                p.bump();
            } else {
                p.error_at_current(
                    fmt::format("expected a name after `.`, found {}", found_lower(p)));
            }
            m = p.complete_node(n, NodeKind::SelectedName);
        } else if (k == TK::Tick && next == TK::LParen) {
            Marker n = p.precede(m);
            p.bump();
            // `'()` is built by hand because parenthesized requires an element and would report
            // the `)` as a missing expression.
            if (p.nth_kind(1) == TK::RParen) {
                Marker empty = p.start_node();
                p.bump();
                p.bump();
                p.complete_node(empty, NodeKind::ParenExpr);
            } else {
                parenthesized(p);
            }
            m = p.complete_node(n, NodeKind::QualifiedExpr);
            // After the report the loop still goes on, so `T'(x).f` also yields a SelectedName
            // around the qualified expression.
            TK after = p.nth_kind(0);
            if (after == TK::Dot || after == TK::LParen ||
                (after == TK::Tick && p.nth_kind(1) != TK::LParen)) {
                p.error_at_current(
                    "a qualified expression is not a name and cannot be a prefix (LRM 8.1); "
                    "assign it to an object, or qualify the whole expression");
            }
        } else if (k == TK::Tick && (next == TK::Identifier || is_reserved_word(next))) {
            // Reserved words are accepted because attributes such as `'range` are spelled like
            // them. An argument, as in `a'range(1)`, is picked up by the next iteration as a call
            // around the attribute.
            Marker n = p.precede(m);
            p.bump();
            p.bump();
            m = p.complete_node(n, NodeKind::AttributeName);
        } else if (k == TK::LParen) {
            // Calls, indexing and slices look alike here: `f(x)`, `mem(3)` and `v(7 downto 0)` all
            // give a CallOrIndexName.
            Marker n = p.precede(m);
            parse_association_list(p);
            m = p.complete_node(n, NodeKind::CallOrIndexName);
        } else if (k == TK::LBracket && !is_psl_repetition_operator(next)) {
            Marker n = p.precede(m);
            p.bump();
            while (!p.at_end() && !at(p, TK::RBracket)) {
                TK t = p.nth_kind(0);
                if (t == TK::KwReturn || t == TK::Comma) {
                    p.bump();
                } else if (!parse_name(p).ok) {
                    // A token that cannot start a name is consumed here; otherwise the loop would
                    // stay on it.
                    p.bump();
                }
            }
            p.expect(TK::RBracket, "`]`", "to close the signature");
            m = p.complete_node(n, NodeKind::Signature);
        } else {
            return m;
        }
    }
}

void parse_parenthesized(VhdlParser& p) {
    parenthesized(p);
}

void parse_subtype_indication(VhdlParser& p) {
    if (at(p, TK::KwType)) {
        Marker m = p.start_node();
        p.bump();
        p.expect_keyword(TK::KwIs, "after `type` in an anonymous type");
        int depth = 0;
        while (!p.at_end()) {
            TK k = p.nth_kind(0);
            // At depth 0 a `)` belongs to the enclosing list and a `:=` starts the default value,
            // so both are left for the caller. In `type is (<>))` the first `)` is met at depth 1
            // and consumed, the second ends the loop.
            if (depth == 0 && (k == TK::RParen || k == TK::Semicolon || k == TK::VarAssign)) break;
            if (k == TK::LParen) ++depth;
            if (k == TK::RParen) --depth;
            p.bump();
        }
        p.complete_node(m, NodeKind::AnonymousType);
        return;
    }
    Marker m = p.start_node();
    if (at(p, TK::LParen)) {
        Marker r = p.start_node();
        // A parenthesized resolution is only skipped over, so its node holds plain tokens.
        skip_parenthesized(p);
        p.complete_node(r, NodeKind::ResolutionIndication);
    }
    if (parse_name(p).ok) {
        // Two names in a row, as in `resolved std_ulogic`, are a resolution function and its type.
        // An index constraint such as `(7 downto 0)` needs no step here, since parse_name takes it
        // as a suffix.
        if (is_identifier(p.nth_kind(0))) parse_name(p);
        if (at(p, TK::KwRange)) range_constraint(p);
    }
    p.complete_node(m, NodeKind::SubtypeIndication);
}

// Parses the arguments of a call or a map; the current token must be `(`. An empty `()` gives a
// list without elements.
void parse_association_list(VhdlParser& p) {
    SereOperandOff off(p);
    Marker list = p.start_node();
    p.bump();  // (
    // Serves both sides of `=>`, because whether the first part was a formal or the actual itself
    // is known only once the arrow is seen or absent.
    auto part = [&p] {
        if (accept(p, TK::KwInertial)) {
            parse_expression(p, 0);
        } else if (!accept(p, TK::KwOpen)) {
            parse_expression_or_range(p);
        }
    };
    if (!at(p, TK::RParen)) {
        do {
            Marker element = p.start_node();
            part();
            if (accept(p, TK::Arrow)) part();
            p.complete_node(element, NodeKind::AssociationElement);
        } while (accept(p, TK::Comma));
    }
    p.expect(TK::RParen, "`)`", "to close the association list");
    p.complete_node(list, NodeKind::AssociationList);
}

void parse_choice(VhdlParser& p) {
    choice(p);
}

// The Choices node is made even for a single choice, whereas parenthesized adds it only after
// seeing `|` or `=>`.
void parse_choices(VhdlParser& p) {
    Marker m = p.start_node();
    choice(p);
    while (accept(p, TK::Bar)) choice(p);
    p.complete_node(m, NodeKind::Choices);
}

// Consumes a balanced group including its last `)`: in `(a (b) c)` the depth goes 1, 2, 1, 0.
void skip_parenthesized(VhdlParser& p) {
    int depth = 0;
    while (!p.at_end()) {
        TK k = p.nth_kind(0);
        // An unclosed `(` ends before the `;`, which stays for the caller. At depth 2 or more a
        // `;` is skipped like any other token.
        if (k == TK::Semicolon && depth <= 1) return;
        if (k == TK::LParen) {
            ++depth;
        } else if (k == TK::RParen && --depth <= 0) {
            p.bump();
            return;
        }
        p.bump();
    }
}

}  // namespace vexa::syntax::grammar
