#include "vhdl-sema/analyze/incomplete_types.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/implicit_ops.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

bool at(std::span<const OwnLexeme> l, size_t pos, TokenKind k) {
    return pos < l.size() && l[pos].first == k;
}

bool is_name_token(TokenKind k) {
    return k == TokenKind::Identifier || k == TokenKind::ExtendedIdentifier;
}

// The Type or Subtype among `decls` (aliases followed); its TypeId.
std::optional<TypeId> type_of_decls(const Db& db, std::span<const DeclId> decls) {
    for (DeclId d : decls) {
        DeclId r = resolve_aliases(db, d);
        const Decl& decl = db.decls[r];
        if (const TypeDeclData* t = decl.get_if<TypeDeclData>()) return t->type;
        if (const SubtypeData* s = decl.get_if<SubtypeData>()) return s->type;
    }
    return std::nullopt;
}

}  // namespace

std::optional<TypeId> lexeme_type_mark(Analyzer& a, std::span<const OwnLexeme> l, size_t& pos) {
    Db& db = a.db;
    if (pos >= l.size() || !is_name_token(l[pos].first)) return std::nullopt;
    std::vector<DeclId> decls = visible_decls(a, intern_identifier(db, l[pos].second));
    ++pos;
    while (at(l, pos, TokenKind::Dot) && pos + 1 < l.size() && is_name_token(l[pos + 1].first)) {
        Symbol suffix = intern_identifier(db, l[pos + 1].second);
        pos += 2;
        std::vector<DeclId> next;
        for (DeclId d : decls) {
            DeclId r = resolve_aliases(db, d);
            if (auto lib = library_of_decl(db, r)) {
                if (auto unit = find_library_unit(a, *lib, suffix)) next.push_back(*unit);
            } else if (const PackageData* p = db.decls[r].get_if<PackageData>()) {
                auto found = db.regions[p->region].lookup(suffix);
                next.assign(found.begin(), found.end());
            }
            if (!next.empty()) break;
        }
        decls = std::move(next);
    }
    return type_of_decls(db, decls);
}

namespace {

// Moves `pos` to the end of the current element: the first `,`, unmatched `)` or `of` at depth 0.
void skip_element(std::span<const OwnLexeme> l, size_t& pos) {
    uint32_t depth = 0;
    for (; pos < l.size(); ++pos) {
        TokenKind k = l[pos].first;
        if (k == TokenKind::LParen) {
            ++depth;
        } else if (k == TokenKind::RParen) {
            if (depth == 0) return;
            --depth;
        } else if (depth == 0 && (k == TokenKind::Comma || k == TokenKind::KwOf)) {
            return;
        }
    }
}

// Skips the class form of an anonymous type (`private`, `<>`, `(<>)`, `range <>`, `units <>`,
// `range <> . <>`).
void skip_class_form(std::span<const OwnLexeme> l, size_t& pos) {
    if (at(l, pos, TokenKind::LParen)) {
        pos = std::min(pos + 3, l.size());
        return;
    }
    if (at(l, pos, TokenKind::KwRange) || at(l, pos, TokenKind::KwUnits)) {
        pos += 2;
        if (at(l, pos, TokenKind::Dot)) pos += 2;
        pos = std::min(pos, l.size());
        return;
    }
    if (pos < l.size()) ++pos;
}

}  // namespace

std::vector<OwnLexeme> own_lexemes(const NodeRef& node) {
    std::vector<OwnLexeme> out;
    OwnTokenCursor cursor(node);
    while (auto l = next_own_lexeme(cursor)) out.push_back(std::move(*l));
    return out;
}

std::optional<std::string> check_index_list_forms(std::span<const OwnLexeme> l, size_t start) {
    if (!at(l, start, TokenKind::KwArray) || !at(l, start + 1, TokenKind::LParen)) return std::nullopt;
    bool definitions = false, constraints = false;
    size_t pos = start + 2;
    while (pos <= l.size()) {
        // One element: [pos, end).
        size_t end = pos;
        uint32_t depth = 0;
        for (; end < l.size(); ++end) {
            TokenKind k = l[end].first;
            if (k == TokenKind::LParen) ++depth;
            else if (k == TokenKind::RParen && depth-- == 0) break;
            else if (k == TokenKind::Comma && depth == 0) break;
        }
        if (end == pos) {
            constraints = true;
        } else if (l[pos].first == TokenKind::KwType) {
            size_t p = pos + 1;
            if (at(l, p, TokenKind::KwIs)) ++p;
            bool discrete = (at(l, p, TokenKind::LParen) && at(l, p + 1, TokenKind::Box)) ||
                            (at(l, p, TokenKind::KwRange) && !at(l, p + 2, TokenKind::Dot));
            if (!discrete)
                return "an unspecified index type is of a discrete class: `type is (<>)` or `type "
                       "is range <>`";
        } else {
            bool definition = false;
            for (size_t i = pos + 1; i + 1 < end && !definition; ++i)
                definition = l[i].first == TokenKind::KwRange && l[i + 1].first == TokenKind::Box;
            (definition ? definitions : constraints) = true;
        }
        if (end >= l.size() || l[end].first == TokenKind::RParen) break;
        pos = end + 1;
    }
    if (definitions && constraints)
        return "index subtype definitions (`t range <>`) and index constraints are not mixed in one "
               "index list";
    return std::nullopt;
}

std::optional<TypeDef> parse_composite_type_form(Analyzer& a, std::span<const OwnLexeme> l, size_t& pos,
                                                 IndexConstraintNodes* constraints) {
    if (at(l, pos, TokenKind::KwAccess)) {
        ++pos;
        auto t = analyze_incomplete_type(a, l, pos);
        if (!t) return std::nullopt;
        return TypeDef{AccessDef{*t}, empty_symbol(a.db)};
    }
    if (at(l, pos, TokenKind::KwFile)) {
        ++pos;
        if (at(l, pos, TokenKind::KwOf)) ++pos;
        auto t = analyze_incomplete_type(a, l, pos);
        if (!t) return std::nullopt;
        return TypeDef{FileDef{*t}, empty_symbol(a.db)};
    }
    if (at(l, pos, TokenKind::KwArray)) {
        ++pos;
        if (!at(l, pos, TokenKind::LParen)) return std::nullopt;
        ++pos;
        ArrayDef arr;
        bool unconstrained = false;
        for (;;) {
            if (constraints && (at(l, pos, TokenKind::Comma) || at(l, pos, TokenKind::RParen)) &&
                constraints->next < constraints->nodes.size()) {
                const NodeRef& node = constraints->nodes[constraints->next++];
                auto r = analyze_range(a, node, std::nullopt);
                TypeId t = r ? a.db.exprs[*r].ty : TypeId{};
                if (r && !is_discrete_type(a.db, t))
                    diag_at_node(a, node, Rule::WrongKind,
                                 fmt::format("an array's index is of a discrete type, and {} is not one",
                                             type_display_name(a.db, t)),
                                 "use an integer or enumeration type", "5.3.2.1");
                if (!r || !is_discrete_type(a.db, t)) {
                    constraints->failed = true;
                    return std::nullopt;
                }
                if (a.db.types[base_type(a.db, t)].kind() == TypeKind::UniversalInteger &&
                    a.db.standard_types.integer)
                    t = *a.db.standard_types.integer;
                arr.indexes.push_back(t);
            } else {
                auto index = analyze_incomplete_type(a, l, pos);
                if (!index) return std::nullopt;
                arr.indexes.push_back(*index);
            }
            while (at(l, pos, TokenKind::KwRange) || at(l, pos, TokenKind::Box)) {
                unconstrained = true;
                ++pos;
            }
            if (at(l, pos, TokenKind::Comma)) {
                ++pos;
                continue;
            }
            if (!at(l, pos, TokenKind::RParen) || !at(l, pos + 1, TokenKind::KwOf)) return std::nullopt;
            pos += 2;
            break;
        }
        std::optional<TypeId> element;
        if (constraints && pos >= l.size() && constraints->next < constraints->nodes.size()) {
            // A constrained element subtype: the node that follows the index constraints.
            element = analyze_subtype_indication(a, constraints->nodes[constraints->next++]);
            if (!element) constraints->failed = true;
        } else {
            element = analyze_incomplete_type(a, l, pos);
        }
        if (!element) return std::nullopt;
        arr.element = *element;
        a.unconstrained_array_flag = unconstrained;
        return TypeDef{std::move(arr), empty_symbol(a.db)};
    }
    skip_element(l, pos);
    return std::nullopt;
}

std::optional<TypeId> analyze_incomplete_type(Analyzer& a, std::span<const OwnLexeme> l, size_t& pos) {
    Db& db = a.db;
    if (pos >= l.size()) return std::nullopt;
    if (l[pos].first != TokenKind::KwType) return lexeme_type_mark(a, l, pos);
    ++pos;
    if (at(l, pos, TokenKind::KwIs)) ++pos;
    GenericTypeClass cls = generic_type_class_of(l, pos);
    bool saved = a.unconstrained_array_flag;
    size_t start = pos;
    std::optional<TypeDef> def = parse_composite_type_form(a, l, pos);
    a.unconstrained_array_flag = saved;
    if (!def) {
        pos = start;
        if (cls == GenericTypeClass::None && !at(l, pos, TokenKind::KwPrivate)) return std::nullopt;
        skip_class_form(l, pos);
    }
    TypeId t = add_type(db, def ? std::move(*def) : TypeDef{GenericDef{}, empty_symbol(a.db)});
    if (!def && cls != GenericTypeClass::None) db.generic_type_classes.insert_or_assign(t, cls);
    // An anonymous type has the operations of its class, as a named formal type has.
    declare_implicit_operators(a, t, Span{});
    return t;
}

}  // namespace vexa::sema
