#include "vhdl-sema/tree_views.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "vhdl-syntax/diag.h"

namespace vexa::sema {

namespace {

using syntax::Element;
using syntax::SyntaxNode;
using syntax::SyntaxTree;
using syntax::Token;

TokenKind kind_at(const NodeRef& n, uint32_t t) {
    return n.tree().tokens[t].kind;
}
bool significant(const NodeRef& n, uint32_t t) {
    return n.tree().token_flags[t] == 1;
}

bool equals_lower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != lower[i]) return false;
    }
    return true;
}

template <size_t N>
bool lower_in(std::string_view text, const std::string_view (&set)[N]) {
    for (std::string_view s : set)
        if (equals_lower(text, s)) return true;
    return false;
}

// Token kinds a function designator can be made of (operator symbols).
bool is_operator_kind(TokenKind k) {
    switch (k) {
        case TokenKind::KwAbs:
        case TokenKind::KwAnd:
        case TokenKind::KwMod:
        case TokenKind::KwNand:
        case TokenKind::KwNor:
        case TokenKind::KwNot:
        case TokenKind::KwOr:
        case TokenKind::KwRem:
        case TokenKind::KwRol:
        case TokenKind::KwRor:
        case TokenKind::KwSla:
        case TokenKind::KwSll:
        case TokenKind::KwSra:
        case TokenKind::KwSrl:
        case TokenKind::KwXnor:
        case TokenKind::KwXor:
        case TokenKind::Ampersand:
        case TokenKind::Star:
        case TokenKind::Plus:
        case TokenKind::Minus:
        case TokenKind::Slash:
        case TokenKind::Lt:
        case TokenKind::Eq:
        case TokenKind::Gt:
        case TokenKind::DoubleStar:
        case TokenKind::Ne:
        case TokenKind::Ge:
        case TokenKind::Le:
        case TokenKind::Condition:
        case TokenKind::MatchEq:
        case TokenKind::MatchNe:
        case TokenKind::MatchLt:
        case TokenKind::MatchLe:
        case TokenKind::MatchGt:
        case TokenKind::MatchGe:
            return true;
        default:
            return false;
    }
}

std::optional<uint32_t> last_own_token(const NodeRef& node) {
    std::optional<uint32_t> last;
    OwnTokenCursor c(node);
    while (auto t = c.next()) last = t;
    return last;
}

std::string_view trim(std::string_view s) {
    auto ws = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A token's text as a text value: bytes that are not valid UTF-8 become U+FFFD.
std::string text_value(std::string_view bytes) {
    return is_ascii(bytes) ? std::string(bytes) : syntax::utf8_lossy(bytes);
}

// A token's text lower-cased (ASCII only) as a text value.
std::string lower_value(std::string_view bytes) {
    return ascii_lower(text_value(bytes));
}

std::string int128_text(__int128 v) {
    bool neg = v < 0;
    unsigned __int128 u =
        neg ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
            : static_cast<unsigned __int128>(v);
    char buf[48];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(u % 10));
        u /= 10;
    } while (u);
    if (neg) *--p = '-';
    return std::string(p, buf + sizeof buf);
}

// An abstract literal's conformance lexeme (underscores removed, lower-cased, normalised).
std::string literal_lexeme(std::string_view raw) {
    std::string clean;
    clean.reserve(raw.size());
    for (char c : raw)
        if (c != '_') clean.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
    if (clean.empty()) return clean;

    // A decimal integer within the signed 128-bit range.
    {
        size_t i = 0;
        bool neg = false;
        if (clean[0] == '+' || clean[0] == '-') {
            neg = clean[0] == '-';
            i = 1;
        }
        bool digits = i < clean.size();
        unsigned __int128 acc = 0;
        const unsigned __int128 limit =
            (static_cast<unsigned __int128>(1) << 127) - (neg ? 0 : 1);  // |min| or max
        bool fits = true;
        for (size_t j = i; j < clean.size() && digits; ++j) {
            char c = clean[j];
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            unsigned d = static_cast<unsigned>(c - '0');
            if (acc > (limit - d) / 10) fits = false;
            if (fits) acc = acc * 10 + d;
        }
        if (digits && fits) {
            __int128 v;
            if (!neg)
                v = static_cast<__int128>(acc);
            else if (acc == limit)
                v = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);  // the minimum
            else
                v = -static_cast<__int128>(acc);
            return int128_text(v);
        }
    }

    // A decimal floating-point number: the shortest text that reads back, without exponent.
    char first = clean[0];
    if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.') {
        bool plain = std::all_of(clean.begin(), clean.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == '+' || c == '-';
        });
        double v = 0;
        const char* b = clean.data();
        const char* e = b + clean.size();
        if (*b == '+') ++b;
        if (plain) {
            auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::general);
            if (ec == std::errc() && ptr == e) {
                char buf[512];
                auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
                if (res.ec == std::errc()) return std::string(buf, res.ptr);
            }
        }
    }
    return clean;  // based literals and anything else
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Iteration

ElementCursor::ElementCursor(const NodeRef& node)
    : node_(node),
      pos_(node.first_token()),
      child_(node.index() + 1),
      child_end_(node.index() + node.subtree_size()) {}

std::optional<Element> ElementCursor::next() {
    uint32_t end = node_.token_end();
    if (child_ < child_end_) {
        const SyntaxNode& c = node_.tree().node(child_);
        uint32_t cf = std::min(c.first_token, end);
        if (pos_ < cf) return Element{false, pos_++};
        Element e{true, child_};
        if (c.token_end > pos_) pos_ = c.token_end;
        child_ += c.subtree_size;
        return e;
    }
    if (pos_ < end) return Element{false, pos_++};
    return std::nullopt;
}

std::vector<NodeRef> collect_children(const NodeRef& node) {
    std::vector<NodeRef> out;
    for (NodeRef c : node.children()) out.push_back(c);
    return out;
}

std::vector<NodeRef> collect_children_of_kind(const NodeRef& node, NodeKind kind) {
    std::vector<NodeRef> out;
    for (NodeRef c : node.children())
        if (c.kind() == kind) out.push_back(c);
    return out;
}

std::optional<NodeRef> first_child_of_kind(const NodeRef& node, NodeKind kind) {
    for (NodeRef c : node.children())
        if (c.kind() == kind) return c;
    return std::nullopt;
}

std::optional<NodeRef> nth_child(const NodeRef& node, uint32_t n) {
    for (NodeRef c : node.children())
        if (n-- == 0) return c;
    return std::nullopt;
}

std::vector<NodeRef> call_argument_nodes(const NodeRef& node) {
    std::vector<NodeRef> out;
    switch (node.kind()) {
        case NodeKind::CallOrIndexName:
            for (NodeRef el : syntax::CallOrIndexNameView(node).arguments()) {
                auto assoc = syntax::view_as<syntax::AssociationElementView>(el);
                if (!assoc) continue;
                if (auto actual = assoc->actual()) out.push_back(*actual);
            }
            break;
        case NodeKind::PslBracedSequence:
        case NodeKind::PslValueSet:
            out = collect_children(node);
            break;
        default:
            break;
    }
    return out;
}

std::vector<std::pair<uint8_t, NodeRef>> children_with_leading_token(const NodeRef& node) {
    std::vector<std::pair<uint8_t, NodeRef>> out;
    uint8_t last = 255;
    ElementCursor it(node);
    while (auto e = it.next()) {
        if (e->is_node) {
            out.emplace_back(last, NodeRef(&node.tree(), e->index, node.text()));
        } else if (significant(node, e->index)) {
            last = syntax::kind_byte(kind_at(node, e->index));
        }
    }
    return out;
}

std::vector<uint32_t> node_own_tokens(const NodeRef& node) {
    std::vector<uint32_t> out;
    OwnTokenCursor c(node);
    while (auto t = c.next()) out.push_back(*t);
    return out;
}

std::vector<uint32_t> identifier_tokens(const NodeRef& node) {
    std::vector<uint32_t> out;
    OwnTokenCursor c(node);
    while (auto t = c.next())
        if (syntax::is_identifier(kind_at(node, *t))) out.push_back(*t);
    return out;
}

std::vector<uint32_t> collect_subtree_items(const NodeRef& node) {
    std::vector<uint32_t> out;
    for (uint32_t t = node.first_token(); t < node.token_end(); ++t)
        if (significant(node, t)) out.push_back(t);
    return out;
}

std::optional<std::pair<TokenKind, std::string>> next_own_lexeme(OwnTokenCursor& cursor) {
    auto l = syntax::next_lexeme(cursor);
    if (!l) return std::nullopt;
    // An extended identifier keeps its exact text.
    if (l->kind == TokenKind::ExtendedIdentifier) return std::make_pair(l->kind, std::string(l->text));
    return std::make_pair(l->kind, lower_value(l->text));
}

std::optional<std::string> own_words_nth(OwnTokenCursor& cursor, uint32_t n) {
    for (uint32_t i = 0;; ++i) {
        auto t = cursor.next();
        if (!t) return std::nullopt;
        TokenKind k = kind_at(cursor.node(), *t);
        if (k == TokenKind::Semicolon || k == TokenKind::KwEnd) {
            cursor.finish();
            return std::nullopt;
        }
        if (i == n) return lower_value(cursor.node().token_text(*t));
    }
}

std::optional<uint32_t> ParenthesizedTokens::next() {
    if (done_) return std::nullopt;
    const NodeRef& node = own_.node();
    if (!started_) {
        started_ = true;
        for (;;) {
            auto t = own_.next();
            if (!t) {
                done_ = true;
                return std::nullopt;
            }
            if (kind_at(node, *t) == TokenKind::LParen) break;
        }
    }
    for (;;) {
        auto t = own_.next();
        if (!t || kind_at(node, *t) == TokenKind::RParen) {
            done_ = true;
            return std::nullopt;
        }
        if (skip_ > 0) {
            --skip_;
            continue;
        }
        return t;
    }
}

// ---------------------------------------------------------------------------------------------
// Token tests

std::optional<uint32_t> own_identifier_token(const NodeRef& node) {
    OwnTokenCursor c(node);
    while (auto t = c.next())
        if (syntax::is_identifier(kind_at(node, *t))) return t;
    return std::nullopt;
}

bool has_own_token(const NodeRef& node, TokenKind kind) {
    uint8_t want = syntax::kind_byte(kind);
    OwnTokenCursor c(node);
    while (auto t = c.next())
        if (syntax::kind_byte(kind_at(node, *t)) == want) return true;
    return false;
}

bool has_own_token_eq(const NodeRef& node, TokenKind kind) {
    OwnTokenCursor c(node);
    while (auto t = c.next())
        if (kind_at(node, *t) == kind) return true;
    return false;
}

bool subtree_has_token(const NodeRef& node, TokenKind kind) {
    // Every token of the node's range is an own token of the node or of a node below it.
    for (uint32_t t = node.first_token(); t < node.token_end(); ++t)
        if (significant(node, t) && kind_at(node, t) == kind) return true;
    return false;
}

bool is_vunit_binding(const NodeRef& node) {
    if (auto b = syntax::view_as<syntax::BindingIndicationView>(node)) return b->is_vunit();
    OwnTokenCursor c(node);
    if (!c.next()) return false;
    auto second = c.next();
    return second && kind_at(node, *second) == TokenKind::KwVunit;
}

bool starts_with_forall(const NodeRef& node) {
    if (node.kind() != NodeKind::PslPrefixProperty) return false;
    OwnTokenCursor c(node);
    auto first = c.next();
    return first && equals_lower(node.token_text(*first), "forall");
}

// ---------------------------------------------------------------------------------------------
// Text

Latin1Text latin1_text(std::string_view bytes) {
    size_t i = 0;
    // Word-at-a-time test for bytes of 0x80 or more.
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        if (w & 0x8080808080808080ull) break;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) break;
    if (i == bytes.size()) return Latin1Text::borrowed(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    out.append(bytes.substr(0, i));
    for (; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return Latin1Text::owned(std::move(out));
}

bool ascii_iequal(std::string_view x, std::string_view y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        char p = x[i], q = y[i];
        if (p >= 'A' && p <= 'Z') p = char(p - 'A' + 'a');
        if (q >= 'A' && q <= 'Z') q = char(q - 'A' + 'a');
        if (p != q) return false;
    }
    return true;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

std::string node_text(const NodeRef& node) {
    std::string out;
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        TokenKind k = kind_at(node, *t);
        if (k == TokenKind::LParen || k == TokenKind::RParen || k == TokenKind::LBracket ||
            k == TokenKind::RBracket)
            continue;
        std::string_view text = node.token_text(*t);
        if (!is_ascii(text)) {
            out += lower_value(text);
            continue;
        }
        for (char ch : text)
            out.push_back((ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + ('a' - 'A')) : ch);
    }
    return out;
}

std::optional<std::string> identifier_text_lower(const NodeRef& node) {
    auto t = own_identifier_token(node);
    if (!t) return std::nullopt;
    return lower_value(node.token_text(*t));
}

std::optional<std::vector<PathSegment>> name_to_path(const NodeRef& node) {
    switch (node.kind()) {
        case NodeKind::SimpleName: {
            auto name = identifier_text_lower(node);
            if (!name) return std::nullopt;
            return std::vector<PathSegment>{PathSegment{std::move(*name), std::nullopt}};
        }
        case NodeKind::SelectedName: {
            syntax::SelectedNameView sel(node);
            auto prefix = sel.prefix();
            if (!prefix) return std::nullopt;
            auto path = name_to_path(*prefix);
            if (!path) return std::nullopt;
            auto suffix = sel.suffix_token();
            if (!suffix) return std::nullopt;
            path->push_back(PathSegment{lower_value(node.token_text(*suffix)), std::nullopt});
            return path;
        }
        case NodeKind::CallOrIndexName: {
            syntax::CallOrIndexNameView call(node);
            auto prefix = call.prefix();
            if (!prefix) return std::nullopt;
            auto path = name_to_path(*prefix);
            if (!path || path->empty()) return std::nullopt;
            auto list = call.association_list();
            if (!list) return std::nullopt;
            std::string_view arg;
            if (list->token_end() > list->first_token()) {
                const auto& toks = node.tree().tokens;
                uint32_t start = toks[list->first_token()].start;
                uint32_t end = toks[list->token_end() - 1].end;
                arg = node.text().substr(start, end - start);
            }
            arg = trim(arg);
            while (!arg.empty() && arg.front() == '(') arg.remove_prefix(1);
            while (!arg.empty() && arg.back() == ')') arg.remove_suffix(1);
            path->back().argument = lower_value(trim(arg));
            return path;
        }
        default:
            return std::nullopt;
    }
}

std::vector<std::string> scan_decl_tokens(const NodeRef& node) {
    std::vector<uint32_t> items = collect_subtree_items(node);
    std::erase_if(items, [&](uint32_t t) { return syntax::is_trivia(kind_at(node, t)); });
    std::vector<std::string> out;
    size_t i = 0;
    while (i < items.size()) {
        while (i + 1 < items.size() && kind_at(node, items[i]) == TokenKind::Identifier &&
               kind_at(node, items[i + 1]) == TokenKind::Dot)
            i += 2;
        if (i >= items.size()) break;
        uint32_t t = items[i++];
        TokenKind k = kind_at(node, t);
        std::string_view text = node.token_text(t);
        if (syntax::kind_byte(k) < syntax::kReservedWordCount || k == TokenKind::Identifier)
            out.push_back(lower_value(text));
        else if (k == TokenKind::AbstractLiteral)
            out.push_back(literal_lexeme(text));
        else
            out.push_back(text_value(text));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Names and attributes

std::optional<uint32_t> operator_token(const NodeRef& node) {
    OwnTokenCursor c(node);
    while (auto t = c.next())
        if (is_operator_kind(kind_at(node, *t))) return t;
    return std::nullopt;
}

std::optional<uint32_t> designator_token(const NodeRef& node) {
    switch (node.kind()) {
        case NodeKind::BinaryExpr:
        case NodeKind::UnaryExpr:
            return operator_token(node);
        case NodeKind::SimpleName:
            return syntax::SimpleNameView(node).token();
        case NodeKind::SelectedName:
            return syntax::SelectedNameView(node).suffix_token();
        case NodeKind::CallOrIndexName: {
            auto prefix = syntax::CallOrIndexNameView(node).prefix();
            if (!prefix) return std::nullopt;
            return designator_token(*prefix);
        }
        default:
            return std::nullopt;
    }
}

bool is_user_attribute_name(const NodeRef& node) {
    static constexpr std::string_view kTypeAttributes[] = {
        "base",    "range",   "index",    "value",         "record",
        "subtype", "element", "converse", "reverse_range", "designated_subtype"};
    auto last = last_own_token(node);
    if (!last) return false;
    std::string_view text = node.token_text(*last);
    return !lower_in(text, kPredefinedAttributeNames) && !lower_in(text, kTypeAttributes);
}

bool is_range_attribute_name(const NodeRef& node) {
    std::optional<syntax::AttributeNameView> attr = syntax::view_as<syntax::AttributeNameView>(node);
    if (auto call = syntax::view_as<syntax::CallOrIndexNameView>(node))
        attr = syntax::view_as<syntax::AttributeNameView>(call->prefix());
    if (!attr) return false;
    auto last = attr->designator_token();
    if (!last) return false;
    std::string_view text = node.token_text(*last);
    return equals_lower(text, "range") || equals_lower(text, "reverse_range");
}

bool denotes_range_attribute(const NodeRef& node) {
    NodeRef n = node;
    // A name with a parenthesised part answers for its prefix (iteratively).
    while (n.kind() == NodeKind::CallOrIndexName) {
        auto prefix = syntax::CallOrIndexNameView(n).prefix();
        if (!prefix) return false;
        n = *prefix;
    }
    std::vector<uint32_t> own = node_own_tokens(n);
    for (size_t i = 0; i + 1 < own.size(); ++i) {
        if (kind_at(n, own[i]) != TokenKind::Tick) continue;
        std::string_view text = n.token_text(own[i + 1]);
        if (equals_lower(text, "range") || equals_lower(text, "reverse_range")) return true;
    }
    return false;
}

bool is_indexable_attribute_name(const NodeRef& node) {
    static constexpr std::string_view kIndexable[] = {"path_name", "last_value", "simple_name",
                                                      "driving_value", "instance_name"};
    auto last = last_own_token(node);
    return last && lower_in(node.token_text(*last), kIndexable);
}

// ---------------------------------------------------------------------------------------------
// PSL

bool contains_psl_temporal(const NodeRef& node) {
    switch (node.kind()) {
        case NodeKind::CallOrIndexName: {
            auto prefix = syntax::CallOrIndexNameView(node).prefix();
            if (prefix && prefix->kind() == NodeKind::SimpleName) {
                if (auto id = own_identifier_token(*prefix)) {
                    std::string_view t = prefix->token_text(*id);
                    if (equals_lower(t, "ended") || equals_lower(t, "nondet") ||
                        equals_lower(t, "nondet_vector"))
                        return false;
                }
            }
            break;
        }
        case NodeKind::PslBinaryExpr:
            return node_text(node) != "union";
        case NodeKind::PslPrefixProperty:
        case NodeKind::PslBracedSequence:
        case NodeKind::PslRepetition:
        case NodeKind::PslParenExpr:
            return true;
        default:
            break;
    }
    for (NodeRef c : node.children())
        if (contains_psl_temporal(c)) return true;
    return false;
}

std::vector<NodeRef> value_set_elements(const NodeRef& node) {
    if (node.kind() == NodeKind::PslValueSet) return collect_children(node);
    if (node.kind() == NodeKind::PslBracedSequence) {
        std::vector<NodeRef> kids = collect_children(node);
        if (kids.size() == 1 && !contains_psl_temporal(kids[0])) return kids;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Analysed expressions

void collect_expr_names(const ExprStore& store, ExprId expr, std::vector<DeclId>& out) {
    // Depth first, operands in order: children are pushed in reverse. Ranges, choices,
    // allocators, external names and parameter conversions are not entered; an attribute only
    // when its prefix is a value.
    std::vector<ExprId> stack{expr};
    std::vector<ExprId> kids;
    while (!stack.empty()) {
        ExprId id = stack.back();
        stack.pop_back();
        const AnalyzedExpr& e = store[id];
        if (e.kind == AnalyzedExprKind::Name) out.push_back(e.decl());
        bool value_attr =
            e.kind == AnalyzedExprKind::Attr && e.attr_prefix().kind == AttrPrefixKind::Value;
        kids.clear();
        for_each_operand(store, id, [&](Operand o) {
            switch (o.role) {
                case OperandRole::Argument:
                case OperandRole::Object:
                case OperandRole::Prefix:
                case OperandRole::Index:
                case OperandRole::Operand:
                case OperandRole::ElementValue:
                case OperandRole::Condition:
                case OperandRole::ArmValue:
                case OperandRole::Otherwise:
                    if (o.present()) kids.push_back(o.expr());
                    break;
                case OperandRole::AttrPrefix:
                case OperandRole::AttrArgument:
                    if (value_attr) kids.push_back(o.expr());
                    break;
                default:
                    break;
            }
        });
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
}

}  // namespace vexa::sema
