/*
 * Turns a typed expression over waveform signals into values. The text is cut into tokens, and a
 * recursive descent parser appends nodes to one vector, operands before the node that uses them.
 * Every evaluator relies on that order: it walks the vector once from front to back and finds its
 * operands already computed. Compiling binds signal names to slots and runs the expression once on
 * zeros to learn the kind and width of its result. Evaluation comes in three forms: one code per
 * element for any width and for reals, two bit planes in 64-bit words, and columns of such words.
 */
#include "gui/wave_view/expr.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "gui/unicode.h"
#include "platform/check.h"
#include "wave/paths.h"

namespace vexa::gui {

namespace {

using u128 = unsigned __int128;
// Values keep one of these codes per element. source_value stores what logic_code_at returns
// without translating it, so the numbers have to agree with the codes of the trace data, and they
// also index kBitOf.
constexpr uint8_t kU = 0, kX = 1, k0 = 2, k1 = 3, kZ = 4, kW = 5, kL = 6, kH = 7, kDash = 8;

// ---------------------------------------------------------------------------------------------
// Tokens

struct Token {
    // Path is a name written in braces. It is kept apart from Name so that it can never be taken
    // for a word operator: `{and}` reads a signal called and.
    enum class Kind : uint8_t { Name, Path, Char, BitString, Number, Symbol };
    Kind kind = Kind::Name;
    std::string text;
    uint8_t code = 0;          // Char
    uint8_t bits_per_digit = 1;  // BitString
};

std::optional<uint8_t> logic_letter(uint32_t c) {
    switch (c) {
        case 'U': case 'u': return kU;
        case 'X': case 'x': return kX;
        case '0': return k0;
        case '1': return k1;
        case 'Z': case 'z': return kZ;
        case 'W': case 'w': return kW;
        case 'L': case 'l': return kL;
        case 'H': case 'h': return kH;
        case '-': return kDash;
        default: return std::nullopt;
    }
}

bool ascii_letter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(uint32_t c) { return c >= '0' && c <= '9'; }
// A letter beyond ASCII may start a name too. The value 0xFFFFFFFF is held back from the Unicode
// tables, here and in word_part.
bool word_start(uint32_t c) { return ascii_letter(c) || c == '_' || (c >= 0x80 && c != 0xFFFFFFFF && is_alphabetic(c)); }
// Dots and slashes belong to a word, so `top/u1/clk` is a single token. There is no division
// operator that a slash could stand for.
bool word_part(uint32_t c) {
    return ascii_letter(c) || ascii_digit(c) || c == '.' || c == '/' || c == '_' ||
           (c >= 0x80 && c != 0xFFFFFFFF && (is_alphabetic(c) || is_numeric(c)));
}

// Looks at one character without moving the caller's position. At the end it returns 0xFFFFFFFE
// and leaves `next` unwritten, so callers set their variable beforehand.
uint32_t peek(std::string_view s, size_t pos, size_t* next = nullptr) {
    if (pos >= s.size()) return 0xFFFFFFFE;  // the end
    size_t p = pos;
    const uint32_t c = decode_utf8(s, p);
    if (next) *next = p;
    return c;
}

// Takes all bytes of the character, so that an error message shows it whole and not just its first
// byte.
std::string char_text(std::string_view s, size_t pos) {
    size_t p = pos;
    decode_utf8(s, p);
    return std::string(s.substr(pos, p - pos));
}

// The order of the branches matters. Quoted strings come before names because `x"1F"` begins with
// a letter, and two-character symbols come before single ones. Each turn takes a token or white
// space and continues, or ends with an error, so a successful result holds at least one token.
std::expected<std::vector<Token>, std::string> tokenize(std::string_view s) {
    using T = Token::Kind;
    std::vector<Token> out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t next = pos;
        const uint32_t c = peek(s, pos, &next);
        if (c != 0xFFFFFFFF && is_white_space(c)) {
            pos = next;
            continue;
        }
        if (c == '\'') {
            // A character literal needs exactly one character between its quotes. For `'1'` at
            // position 0, next is 1, after is 2, the closing quote is found there and pos becomes
            // 3. Without that closing quote the code falls through to the symbols, where a lone
            // quote is refused.
            size_t after = next;
            const uint32_t mid = peek(s, next, &after);
            if (mid != 0xFFFFFFFE && peek(s, after) == '\'') {
                auto code = logic_letter(mid);
                if (!code) return std::unexpected(fmt::format("`'{}'` is not a std_logic value", char_text(s, next)));
                Token t{T::Char, std::string(s.substr(pos, after + 1 - pos)), *code, 1};
                out.push_back(std::move(t));
                pos = after + 1;
                continue;
            }
        } else if (c == '{') {
            // What stands between the braces is taken as it is, apart from the white space at its
            // ends. This is how a name with spaces or brackets can be written.
            const size_t close = s.find('}', next);
            if (close == std::string_view::npos) return std::unexpected("a `{` without its `}`");
            out.push_back({T::Path, std::string(trim_white_space(s.substr(next, close - next))), 0, 1});
            pos = close + 1;
            continue;
        } else if (c == '"' || ((c == 'b' || c == 'B' || c == 'o' || c == 'O' || c == 'x' || c == 'X') && peek(s, next) == '"')) {
            // The prefix sets how many elements a digit stands for: 3 for octal, 4 for
            // hexadecimal, 1 for `b` or no prefix. The prefix counts only when the quote follows
            // it directly; a lone `x` is a name.
            const uint8_t bits = c == 'o' || c == 'O' ? 3 : c == 'x' || c == 'X' ? 4 : 1;
            const size_t open = c == '"' ? pos : next;
            const size_t close = s.find('"', open + 1);
            if (close == std::string_view::npos) return std::unexpected("a string without its closing `\"`");
            std::string digits;
            // Only the underscores are dropped here. Whether each digit fits the base is checked
            // by bit_string when the parser reaches the token.
            for (char d : s.substr(open + 1, close - open - 1))
                if (d != '_') digits += d;
            out.push_back({T::BitString, std::move(digits), 0, bits});
            pos = close + 1;
            continue;
        } else if (ascii_digit(c)) {
            std::string text;
            size_t p = pos;
            // Letters and dots are taken along, so `12ab` stays one token and is refused as a
            // whole instead of being read as 12 followed by a name. `1_000` becomes 1000.
            while (p < s.size()) {
                const char d = s[p];
                if (!(ascii_letter(static_cast<unsigned char>(d)) || ascii_digit(static_cast<unsigned char>(d)) || d == '.' || d == '_')) break;
                if (d != '_') text += d;
                ++p;
            }
            out.push_back({T::Number, std::move(text), 0, 1});
            pos = p;
            continue;
        } else if (word_start(c) || (c == '/' && word_start(peek(s, next)))) {
            size_t p = next;
            while (true) {
                size_t q = p;
                const uint32_t d = peek(s, p, &q);
                // The end marker is tested first because it is above 0x80 and word_part would pass
                // it on to the Unicode tables.
                if (d == 0xFFFFFFFE || !word_part(d)) break;
                p = q;
            }
            out.push_back({T::Name, std::string(s.substr(pos, p - pos)), 0, 1});
            pos = p;
            continue;
        }
        // Symbols.
        static constexpr std::string_view kTwo[] = {"/=", "<=", ">=", "==", "!="};
        // Needed because a `continue` inside the inner loop would only go on to the next symbol,
        // not to the next token.
        bool two = false;
        for (std::string_view t : kTwo)
            if (s.substr(pos, 2) == t) {
                out.push_back({T::Symbol, std::string(t), 0, 1});
                pos += 2;
                two = true;
                break;
            }
        if (two) continue;
        // The range check protects the cast. U+0126 cut to one byte would be 0x26, which is `&`,
        // and a letter would pass as an operator.
        if (c < 0x80 && std::string_view("!&()+-:<=>[]^|~").find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back({T::Symbol, std::string(1, static_cast<char>(c)), 0, 1});
            pos = next;
            continue;
        }
        return std::unexpected(fmt::format("`{}` is not part of an expression here", char_text(s, pos)));
    }
    // Reached by text that is empty or holds white space only. The parser can therefore count on a
    // first token.
    if (out.empty()) return std::unexpected("the expression is empty");
    return out;
}

// Compares without regard to ASCII case, but folds only the token, so `w` must be given in lower
// case. Tokens other than plain names never match.
bool word_is(const Token& t, std::string_view w) {
    if (t.kind != Token::Kind::Name || t.text.size() != w.size()) return false;
    for (size_t i = 0; i < w.size(); ++i) {
        char c = t.text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != w[i]) return false;
    }
    return true;
}

bool symbol_is(const Token& t, std::string_view s) { return t.kind == Token::Kind::Symbol && t.text == s; }

// ---------------------------------------------------------------------------------------------
// Grammar

void whole_bits(u128 v, std::vector<uint8_t>& out);

// Each parse function starts at token `at`, leaves `at` behind what it used and returns the index
// of the node it built. Precedence follows the call chain, loosest first: logical, comparison,
// additive, then operand with its prefixes and slices. The tokens are held by reference and must
// outlive the parser. An error is passed straight up, and the nodes built so far are given up with
// it.
struct Parser {
    const std::vector<Token>& tokens;
    size_t at = 0;
    uint32_t depth = 0;
    Expr expr;

    using Result = std::expected<uint32_t, std::string>;

    const Token* next() const { return at < tokens.size() ? &tokens[at] : nullptr; }

    // Nodes refer to each other by index, since the vector may move as it grows. A node is added
    // only after its operands, so a child's index is always lower than its parent's.
    uint32_t add(ExprNode n) {
        expr.nodes.push_back(std::move(n));
        return static_cast<uint32_t>(expr.nodes.size() - 1);
    }
    uint32_t infix(ExprOp op, uint32_t l, uint32_t r) {
        ExprNode n;
        n.kind = ExprNode::Kind::Infix;
        n.op = op;
        n.left = l;
        n.right = r;
        return add(std::move(n));
    }

    // Limits the recursion so that a long run of `(` or `not` cannot use up the stack. Callers
    // lower the count again after the nested call; when this fails the parse ends, so nothing
    // needs lowering. Operator chains and slices are loops and do not count.
    std::optional<std::string> deeper() {
        if (++depth > kMaxExprDepth) return fmt::format("the expression nests more than {} levels deep", kMaxExprDepth);
        return std::nullopt;
    }

    // `&` is missing here on purpose of the grammar: it joins elements and is handled in
    // parse_additive, so the logical and is written only as a word.
    std::optional<ExprOp> logical_op(const Token& t) const {
        static constexpr std::pair<std::string_view, ExprOp> kWords[] = {
            {"and", ExprOp::And}, {"or", ExprOp::Or}, {"xor", ExprOp::Xor},
            {"nand", ExprOp::Nand}, {"nor", ExprOp::Nor}, {"xnor", ExprOp::Xnor}};
        for (auto [w, op] : kWords)
            if (word_is(t, w)) return op;
        if (symbol_is(t, "|")) return ExprOp::Or;
        if (symbol_is(t, "^")) return ExprOp::Xor;
        return std::nullopt;
    }

    // All logical operators share one level and group from the left, so `a or b and c` is read as
    // `(a or b) and c`. Parentheses are needed for any other grouping.
    Result parse_logical() {
        auto left = parse_comparison();
        if (!left) return left;
        uint32_t l = *left;
        while (const Token* t = next()) {
            auto op = logical_op(*t);
            if (!op) break;
            ++at;
            auto right = parse_comparison();
            if (!right) return right;
            l = infix(*op, l, *right);
        }
        return l;
    }

    // Takes at most one comparison. In `a < b < c` the second `<` is left unread, and the caller
    // reports it as unexpected or as a missing parenthesis. `(a < b) < c` is accepted.
    Result parse_comparison() {
        auto left = parse_additive();
        if (!left) return left;
        const Token* t = next();
        if (!t || t->kind != Token::Kind::Symbol) return left;
        static constexpr std::pair<std::string_view, ExprOp> kOps[] = {
            {"=", ExprOp::Eq}, {"==", ExprOp::Eq}, {"/=", ExprOp::Ne}, {"!=", ExprOp::Ne}, {"<", ExprOp::Lt},
            {"<=", ExprOp::Le}, {">", ExprOp::Gt}, {">=", ExprOp::Ge}};
        for (auto [s, op] : kOps)
            if (t->text == s) {
                ++at;
                auto right = parse_additive();
                if (!right) return right;
                return infix(op, *left, *right);
            }
        return left;
    }

    // `+`, `-` and `&` have equal rank and group from the left: `a & b + 1` adds 1 to the joined
    // value.
    Result parse_additive() {
        auto left = parse_operand();
        if (!left) return left;
        uint32_t l = *left;
        while (const Token* t = next()) {
            ExprOp op;
            if (symbol_is(*t, "+")) op = ExprOp::Add;
            else if (symbol_is(*t, "-")) op = ExprOp::Sub;
            else if (symbol_is(*t, "&")) op = ExprOp::Concat;
            else break;
            ++at;
            auto right = parse_operand();
            if (!right) return right;
            l = infix(op, l, *right);
        }
        return l;
    }

    std::expected<uint32_t, std::string> parse_element_number() {
        const Token* t = next();
        if (!t || t->kind != Token::Kind::Number) return std::unexpected("expected an element number");
        ++at;
        uint32_t v = 0;
        auto r = std::from_chars(t->text.data(), t->text.data() + t->text.size(), v);
        // from_chars stops at the first character it cannot use, so the end pointer is compared
        // too. That refuses `1.5` and `3a`; a number too large for 32 bits fails through the error
        // code.
        if (r.ec != std::errc() || r.ptr != t->text.data() + t->text.size())
            return std::unexpected(fmt::format("`{}` is not an element number", t->text));
        return v;
    }

    Result parse_operand() {
        const Token* t = next();
        if (!t) return std::unexpected("the expression ends too early");
        // Prefixes call this function again, so they bind tighter than any infix operator but
        // looser than a slice: `not a = b` is `(not a) = b`, while `not a(3)` inverts element 3.
        // The test comes before the switch because `not` is also a Name token.
        const bool is_not = word_is(*t, "not") || symbol_is(*t, "~") || symbol_is(*t, "!");
        if (is_not || symbol_is(*t, "-")) {
            ++at;
            if (auto e = deeper()) return std::unexpected(*e);
            auto operand = parse_operand();
            --depth;
            if (!operand) return operand;
            ExprNode n;
            n.kind = is_not ? ExprNode::Kind::Not : ExprNode::Kind::Negate;
            n.left = *operand;
            return add(std::move(n));
        }
        uint32_t node = 0;
        switch (t->kind) {
            case Token::Kind::Name:
            case Token::Kind::Path: {
                ExprNode n;
                n.kind = ExprNode::Kind::Signal;
                n.name = t->text;
                ++at;
                node = add(std::move(n));
                break;
            }
            case Token::Kind::Char: {
                ExprNode n;
                n.kind = ExprNode::Kind::Bits;
                n.bits = {t->code};
                ++at;
                node = add(std::move(n));
                break;
            }
            case Token::Kind::BitString: {
                auto bits = bit_string(*t);
                if (!bits) return std::unexpected(bits.error());
                ExprNode n;
                n.kind = ExprNode::Kind::Bits;
                n.bits = std::move(*bits);
                ++at;
                node = add(std::move(n));
                break;
            }
            case Token::Kind::Number: {
                auto n = number(*t);
                if (!n) return std::unexpected(n.error());
                ++at;
                node = add(std::move(*n));
                break;
            }
            case Token::Kind::Symbol: {
                if (t->text != "(") return std::unexpected(fmt::format("unexpected `{}`", t->text));
                ++at;
                if (auto e = deeper()) return std::unexpected(*e);
                auto inner = parse_logical();
                --depth;
                if (!inner) return inner;
                if (!next() || !symbol_is(*next(), ")")) return std::unexpected("expected `)`");
                ++at;
                // Parentheses leave no node of their own, so the inner node stays the last one
                // added. parse_expression checks that the root is last.
                node = *inner;
                break;
            }
        }
        // Slice suffixes.
        while (const Token* s = next()) {
            // Slices may follow any operand and may be repeated. Each one counts from the right
            // end of the value before it, starting at 0: `a(7 downto 4)(1)` first takes elements 7
            // to 4, then the second from the right of these, which is element 5 of `a`.
            const bool paren = symbol_is(*s, "("), bracket = symbol_is(*s, "[");
            if (!paren && !bracket) break;
            ++at;
            auto high = parse_element_number();
            if (!high) return std::unexpected(high.error());
            // With one number the slice is a single element, so low equals high.
            uint32_t low = *high;
            if (next() && (word_is(*next(), "downto") || symbol_is(*next(), ":"))) {
                ++at;
                auto l = parse_element_number();
                if (!l) return std::unexpected(l.error());
                low = *l;
            }
            const char* close = paren ? ")" : "]";
            if (!next() || !symbol_is(*next(), close)) return std::unexpected(fmt::format("expected `{}` after the elements", close));
            ++at;
            // The evaluators compute the count as high - low + 1 in unsigned numbers, which would
            // wrap if the pair were the other way round.
            if (*high < low) return std::unexpected(fmt::format("elements {} down to {}: the first must be the higher", *high, low));
            ExprNode n;
            n.kind = ExprNode::Kind::Slice;
            n.high = *high;
            n.low = low;
            n.left = node;
            node = add(std::move(n));
        }
        return node;
    }

    // Expands each digit to its elements, the most significant first: `x"1F"` gives 00011111. A
    // logic letter fills the whole digit, so `o"7Z"` gives 111ZZZ. An empty string gives a value
    // of no elements.
    static std::expected<std::vector<uint8_t>, std::string> bit_string(const Token& t) {
        const unsigned radix = t.bits_per_digit == 1 ? 2 : t.bits_per_digit == 3 ? 8 : 16;
        std::vector<uint8_t> bits;
        for (size_t pos = 0; pos < t.text.size();) {
            const size_t from = pos;
            const uint32_t c = decode_utf8(t.text, pos);
            unsigned v = 99;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
            // Digits are tried before logic letters, and a digit too large for the base is an
            // error: 8 in an octal string is neither below 8 nor a logic letter.
            if (v < radix) {
                for (int b = t.bits_per_digit - 1; b >= 0; --b) bits.push_back((v >> b) & 1 ? k1 : k0);
                continue;
            }
            auto code = c == '0' || c == '1' ? std::nullopt : logic_letter(c);
            if (!code) return std::unexpected(fmt::format("`{}` is not a digit of this string", t.text.substr(from, pos - from)));
            bits.insert(bits.end(), t.bits_per_digit, *code);
        }
        return bits;
    }

    static std::expected<ExprNode, std::string> number(const Token& t) {
        ExprNode n;
        if (t.text.find('.') == std::string::npos && t.text.find('e') == std::string::npos) {
            u128 v = 0;
            const u128 max = ~static_cast<u128>(0);
            for (char c : t.text) {
                const unsigned d = static_cast<unsigned>(c - '0');
                // Tests for overflow before multiplying. With a limit of 255 in place of the real
                // one, v = 25 and d = 5 gives (255 - 5) / 10 = 25 and passes, while d = 6 gives 24
                // and is refused, as 256 would not fit.
                if (c < '0' || c > '9' || v > (max - d) / 10) return std::unexpected(fmt::format("`{}` is not a whole number", t.text));
                v = v * 10 + d;
            }
            n.kind = ExprNode::Kind::Whole;
            n.whole = v;
            whole_bits(v, n.bits);  // its elements, made once
            return n;
        }
        double d = 0;
        auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), d, std::chars_format::general);
        // The whole text has to be used up, so trailing letters that belong to no exponent make
        // the token an error.
        if (r.ptr != t.text.data() + t.text.size() || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            return std::unexpected(fmt::format("`{}` is not a number", t.text));
        n.kind = ExprNode::Kind::Real;
        n.real = d;
        return n;
    }
};

// ---------------------------------------------------------------------------------------------
// Evaluation

// 0 and L read 0, 1 and H read 1, the rest -1.
constexpr int8_t kBitOf[16] = {-1, -1, 0, 1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1};
// The mask keeps any byte inside the table of 16. Codes above the nine known ones read -1, the
// same as X.
int bit_of(uint8_t code) { return kBitOf[code & 15]; }

// Reads the elements as an unsigned number, the leftmost as the most significant. One element that
// is neither 0 nor 1 makes the whole value unreadable, and so does a width above 128. No elements
// read as 0.
std::optional<u128> number_reading(const std::vector<uint8_t>& bits) {
    if (bits.size() > 128) return std::nullopt;
    if (bits.size() <= 64) {
        // One word, without a branch a bit.
        uint64_t w = 0;
        int bad = 0;
        for (uint8_t c : bits) {
            const int b = bit_of(c);
            // Only -1 sets the sign bit, and it survives every later OR, so one test after the
            // loop finds any unreadable element. The wrong bit that -1 adds to `w` does not
            // matter, as `w` is then thrown away.
            bad |= b;
            w = (w << 1) | static_cast<uint64_t>(b & 1);
        }
        if (bad < 0) return std::nullopt;
        return w;
    }
    u128 v = 0;
    for (uint8_t c : bits) {
        const int b = bit_of(c);
        if (b < 0) return std::nullopt;
        v = (v << 1) | static_cast<u128>(b);
    }
    return v;
}

// In joins and bitwise operators a real stands for a single X. widest_node counts it as one
// element for the same reason.
void as_bits(const ExprValue& v, std::vector<uint8_t>& out) {
    if (v.is_real) out.assign(1, kX);
    else out = v.bits;
}

// The rightmost element is bit 0, and bits of `v` beyond the width are dropped: 6 at width 4 gives
// 0110, 17 gives 0001. The width must not exceed 128, because a longer shift is undefined.
void write_bits(u128 v, size_t width, std::vector<uint8_t>& out) {
    out.resize(width);
    for (size_t i = 0; i < width; ++i) out[width - 1 - i] = (v >> i) & 1 ? k1 : k0;
}

// One real operand makes the result real, and an unreadable partner then counts as NaN. Otherwise
// the result is as wide as the wider operand and the carry is lost: 1111 + 1 gives 0000. `&` with
// a leading zero makes room for the carry.
void add_or_subtract_into(ExprOp op, const ExprValue& l, const ExprValue& r, ExprValue& out) {
    if (l.is_real || r.is_real) {
        auto num = [](const ExprValue& v) -> double {
            if (v.is_real) return v.real;
            auto n = number_reading(v.bits);
            return n ? static_cast<double>(*n) : std::numeric_limits<double>::quiet_NaN();
        };
        const double a = num(l), b = num(r);
        out.is_real = true;
        out.bits.clear();
        out.real = op == ExprOp::Add ? a + b : a - b;
        return;
    }
    // An operand of more than 128 elements has no number reading, so the result is then 128 X
    // elements.
    const size_t width = std::min<size_t>(std::max(l.bits.size(), r.bits.size()), 128);
    out.is_real = false;
    const auto a = number_reading(l.bits), b = number_reading(r.bits);
    if (!a || !b) {
        out.bits.assign(width, kX);
        return;
    }
    write_bits(op == ExprOp::Add ? *a + *b : *a - *b, width, out.bits);
}

// A known 0 settles an and, and a known 1 settles an or, whatever the other side is; exclusive or
// needs both. So 0 and X is 0, while 1 and X is X. The inverted operators share these rules and
// flip only a known result.
uint8_t logic_pair(ExprOp op, uint8_t x, uint8_t y) {
    const int a = bit_of(x), b = bit_of(y);
    int r;
    switch (op) {
        case ExprOp::And: case ExprOp::Nand: r = (a == 0 || b == 0) ? 0 : (a == 1 && b == 1) ? 1 : -1; break;
        case ExprOp::Or: case ExprOp::Nor: r = (a == 1 || b == 1) ? 1 : (a == 0 && b == 0) ? 0 : -1; break;
        default: r = (a < 0 || b < 0) ? -1 : (a != b ? 1 : 0); break;
    }
    if (r < 0) return kX;
    if (op == ExprOp::Nand || op == ExprOp::Nor || op == ExprOp::Xnor) r = 1 - r;
    return r ? k1 : k0;
}

// Compares by number, not element by element, so 0101 equals 101. The answer is a single element,
// and X when either side cannot be read as a number.
uint8_t compare(ExprOp op, const ExprValue& l, const ExprValue& r) {
    int c = 0;  // -1, 0, 1
    if (l.is_real || r.is_real) {
        auto num = [](const ExprValue& v) -> std::optional<double> {
            if (v.is_real) return v.real;
            auto n = number_reading(v.bits);
            if (!n) return std::nullopt;
            return static_cast<double>(*n);
        };
        const auto a = num(l), b = num(r);
        // NaN is caught here because it is neither less nor greater, and the line below would take
        // it as equal.
        if (!a || !b || std::isnan(*a) || std::isnan(*b)) return kX;
        c = *a < *b ? -1 : *a > *b ? 1 : 0;
    } else {
        const auto a = number_reading(l.bits), b = number_reading(r.bits);
        if (!a || !b) return kX;
        c = *a < *b ? -1 : *a > *b ? 1 : 0;
    }
    bool holds = false;
    switch (op) {
        case ExprOp::Eq: holds = c == 0; break;
        case ExprOp::Ne: holds = c != 0; break;
        case ExprOp::Lt: holds = c < 0; break;
        case ExprOp::Le: holds = c <= 0; break;
        case ExprOp::Gt: holds = c > 0; break;
        default: holds = c >= 0; break;
    }
    return holds ? k1 : k0;
}

void whole_bits(u128 v, std::vector<uint8_t>& out) {
    // Starts at 1 so that 0 still has one element. For 5 the shifts by 1 and 2 leave something and
    // the shift by 3 does not, so n is 3 and the result is 101. The bound of 128 keeps the shift
    // defined.
    size_t n = 1;
    while (n < 128 && (v >> n) != 0) ++n;
    write_bits(v, n, out);
}

// The element count of every node's value (0 for a real), saturating; sources by slot.
uint64_t widest_node(const Expr& e, std::span<const ExprValue> slots) {
    // A dry run of evaluate_expression that tracks only widths and kinds. Each case must follow
    // the same width rule as the evaluator; if one of them changes alone, the limit in
    // compile_expression no longer holds.
    std::vector<uint64_t> w(e.nodes.size());
    std::vector<bool> real(e.nodes.size());
    uint64_t widest = 0;
    auto bits_of = [&](uint32_t i) { return real[i] ? uint64_t{1} : w[i]; };
    for (size_t i = 0; i < e.nodes.size(); ++i) {
        const ExprNode& n = e.nodes[i];
        switch (n.kind) {
            case ExprNode::Kind::Signal:
                if (n.slot < slots.size() && slots[n.slot].is_real) real[i] = true;
                else w[i] = n.slot < slots.size() ? slots[n.slot].bits.size() : 1;
                break;
            case ExprNode::Kind::Bits: w[i] = n.bits.size(); break;
            case ExprNode::Kind::Whole: {
                ExprValue v;
                whole_bits(n.whole, v.bits);
                w[i] = v.bits.size();
                break;
            }
            case ExprNode::Kind::Real: real[i] = true; break;
            case ExprNode::Kind::Not: w[i] = bits_of(n.left); break;
            case ExprNode::Kind::Negate:
                if (real[n.left]) real[i] = true;
                else w[i] = std::min<uint64_t>(std::max<uint64_t>(w[n.left], 1), 128);
                break;
            // Widened before the 1 is added: elements 4294967295 down to 0 would count as 0 in 32
            // bits.
            case ExprNode::Kind::Slice: w[i] = static_cast<uint64_t>(n.high) - n.low + 1; break;
            case ExprNode::Kind::Infix:
                switch (n.op) {
                    case ExprOp::Eq: case ExprOp::Ne: case ExprOp::Lt: case ExprOp::Le: case ExprOp::Gt: case ExprOp::Ge:
                        w[i] = 1;
                        break;
                    case ExprOp::Add: case ExprOp::Sub:
                        if (real[n.left] || real[n.right]) real[i] = true;
                        else w[i] = std::min<uint64_t>(std::max(w[n.left], w[n.right]), 128);
                        break;
                    // Capped at half the range so that the sum of two capped widths still fits in
                    // 64 bits.
                    case ExprOp::Concat: w[i] = std::min<uint64_t>(bits_of(n.left) + bits_of(n.right), UINT64_MAX / 2); break;
                    default: w[i] = std::max(bits_of(n.left), bits_of(n.right)); break;
                }
                break;
        }
        // Takes every node into account, not just the root. In `(a & a)(0)` the result has one
        // element, but the joined value must be built first.
        if (!real[i]) widest = std::max(widest, w[i]);
    }
    return widest;
}

}  // namespace

std::expected<Expr, std::string> parse_expression(std::string_view text) {
    auto tokens = tokenize(text);
    if (!tokens) return std::unexpected(tokens.error());
    Parser p{*tokens, 0, 0, {}};
    auto root = p.parse_logical();
    if (!root) return std::unexpected(root.error());
    // Catches text that is complete too early, such as `a b` or a second comparison in a row.
    if (p.at < tokens->size()) {
        const Token& t = (*tokens)[p.at];
        const bool named = t.kind == Token::Kind::Name || t.kind == Token::Kind::Symbol;
        return std::unexpected(fmt::format("unexpected {} after the expression", named ? fmt::format("`{}`", t.text) : "text"));
    }
    VEXA_CHECK(*root == p.expr.root(), "an expression's root is its last node");
    return std::move(p.expr);
}

ExprValue add_or_subtract(ExprOp op, const ExprValue& left, const ExprValue& right) {
    ExprValue out;
    add_or_subtract_into(op, left, right, out);
    return out;
}

// The reference returned points into `scratch` or, when the root is a bound signal, into `slots`.
// It holds only until either is changed, so a caller that keeps the value has to copy it.
const ExprValue& evaluate_expression(const Expr& e, std::span<const ExprValue> slots, ExprScratch& scratch) {
    VEXA_CHECK(!e.nodes.empty(), "an empty expression is evaluated");
    std::vector<ExprValue>& v = scratch.values;
    // Sized before any reference into it is taken. Reusing one scratch over many calls keeps the
    // buffers of the values and saves allocations.
    v.resize(e.nodes.size());
    // A node's value: a bound signal's slot as it is, else the value computed for the node.
    auto value = [&](uint32_t j) -> const ExprValue& {
        const ExprNode& n = e.nodes[j];
        return n.kind == ExprNode::Kind::Signal && n.slot < slots.size() ? slots[n.slot] : v[j];
    };
    std::vector<uint8_t>& a = scratch.a;
    std::vector<uint8_t>& b = scratch.b;
    if (scratch.zero.bits.size() != 1) scratch.zero = ExprValue::of_bits({k0});
    // Constants are made once for the expression the scratch was last used with.
    const bool constants_made = scratch.constants_of == &e && scratch.constant_count == e.nodes.size();
    scratch.constants_of = &e;
    scratch.constant_count = e.nodes.size();
    for (size_t i = 0; i < e.nodes.size(); ++i) {
        const ExprNode& n = e.nodes[i];
        ExprValue& out = v[i];
        const bool constant = n.kind == ExprNode::Kind::Bits || n.kind == ExprNode::Kind::Whole || n.kind == ExprNode::Kind::Real;
        if (constant && constants_made) continue;
        out.is_real = false;
        switch (n.kind) {
            case ExprNode::Kind::Signal:
                if (n.slot >= slots.size()) out.bits.assign(1, kX);  // a bound one is read in place
                break;
            case ExprNode::Kind::Bits: out.bits = n.bits; break;
            case ExprNode::Kind::Whole:
                // Whole numbers from the parser carry their elements already; the conversion
                // serves nodes that were built without them.
                if (n.bits.empty()) whole_bits(n.whole, out.bits);
                else out.bits = n.bits;
                break;
            case ExprNode::Kind::Real:
                out.is_real = true;
                out.real = n.real;
                break;
            case ExprNode::Kind::Not: {
                const ExprValue& x = value(n.left);
                if (x.is_real) {
                    out.bits.assign(1, kX);
                    break;
                }
                out.bits.resize(x.bits.size());
                for (size_t k = 0; k < x.bits.size(); ++k) {
                    const int bit = bit_of(x.bits[k]);
                    // The result holds only 0, 1 and X: L becomes 1, H becomes 0, and Z becomes X.
                    out.bits[k] = bit < 0 ? kX : bit ? k0 : k1;
                }
                break;
            }
            case ExprNode::Kind::Negate: {
                const ExprValue& x = value(n.left);
                if (x.is_real) {
                    out.is_real = true;
                    out.real = -x.real;
                    break;
                }
                // Negation is 0 - x at the width of x, so it wraps: 0011 gives 1101, which is 16 -
                // 3.
                add_or_subtract_into(ExprOp::Sub, scratch.zero, x, out);
                break;
            }
            case ExprNode::Kind::Slice: {
                const ExprValue& x = value(n.left);
                const size_t count = static_cast<size_t>(n.high) - n.low + 1;
                if (x.is_real) {
                    out.bits.assign(count, kX);
                } else if (const std::vector<uint8_t>& a = x.bits; n.high < a.size()) {
                    // Elements are numbered from the right but stored from the left. With 8
                    // elements and a slice 5 down to 2, from is 8 - 1 - 5 = 2 and count is 4, so
                    // positions 2 to 5 are copied.
                    const size_t from = a.size() - 1 - n.high;
                    out.bits.assign(a.begin() + static_cast<std::ptrdiff_t>(from),
                                    a.begin() + static_cast<std::ptrdiff_t>(from + count));
                } else {
                    // A slice that reaches past the value is X throughout, including the elements
                    // that do exist.
                    out.bits.assign(count, kX);
                }
                break;
            }
            case ExprNode::Kind::Infix: {
                const ExprValue& l = value(n.left);
                const ExprValue& r = value(n.right);
                switch (n.op) {
                    case ExprOp::Add: case ExprOp::Sub: add_or_subtract_into(n.op, l, r, out); break;
                    case ExprOp::Eq: case ExprOp::Ne: case ExprOp::Lt: case ExprOp::Le: case ExprOp::Gt: case ExprOp::Ge:
                        out.bits.assign(1, compare(n.op, l, r));
                        break;
                    case ExprOp::Concat:
                        as_bits(l, a);
                        as_bits(r, b);
                        out.bits = a;
                        out.bits.insert(out.bits.end(), b.begin(), b.end());
                        break;
                    default: {
                        as_bits(l, a);
                        as_bits(r, b);
                        const size_t width = std::max(a.size(), b.size());
                        // The shorter side is filled with zeros on the left, so the right ends
                        // line up. Both sides were copied into the scratch, which leaves the
                        // operands themselves untouched.
                        a.insert(a.begin(), width - a.size(), k0);
                        b.insert(b.begin(), width - b.size(), k0);
                        out.bits.resize(width);
                        for (size_t k = 0; k < width; ++k) out.bits[k] = logic_pair(n.op, a[k], b[k]);
                        break;
                    }
                }
                break;
            }
        }
        // A reused value may still hold elements from an earlier call. Clearing them keeps the
        // rule that a real has none.
        if (out.is_real) out.bits.clear();
    }
    return value(e.root());
}

namespace {

// Shifting a 64-bit word by 64 is undefined, so full width is handled apart. Width 4 gives 15.
constexpr uint64_t word_mask(uint32_t width) { return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1; }

// Planes of two elements (high: the left one) for every packed byte.
struct PairPlanes {
    uint8_t one[256], bad[256];
    constexpr PairPlanes() : one{}, bad{} {
        for (int b = 0; b < 256; ++b) {
            const int h = kBitOf[b >> 4], l = kBitOf[b & 15];
            one[b] = static_cast<uint8_t>((h == 1 ? 2 : 0) | (l == 1 ? 1 : 0));
            bad[b] = static_cast<uint8_t>((h < 0 ? 2 : 0) | (l < 0 ? 1 : 0));
        }
    }
};
constexpr PairPlanes kPairPlanes;

// A word holds two planes: `one` marks elements that read 1, `bad` those that read neither 0 nor
// 1, and an element clear in both is 0. No element is set in both, and bits above the width are
// clear; the word evaluators rely on this.
ExprWord all_x(uint32_t width) { return {width, 0, word_mask(width)}; }

}  // namespace

// The last element lands in bit 0: the elements 1 0 X 1 give one = 1001 and bad = 0010. More than
// 64 elements would push the first ones out while the width still counted them, so callers check
// the size first.
ExprWord expr_word_of(const std::vector<uint8_t>& bits) {
    ExprWord w{static_cast<uint32_t>(bits.size()), 0, 0};
    for (uint8_t c : bits) {
        const int b = bit_of(c);
        w.one = (w.one << 1) | static_cast<uint64_t>(b == 1);
        w.bad = (w.bad << 1) | static_cast<uint64_t>(b < 0);
    }
    return w;
}

bool evaluate_expression_columns(const Expr& e, std::span<const ExprColumn> slots, std::span<const ExprWord> shapes,
                                 size_t count, std::vector<ExprColumn>& v) {
    // Computes one node for all rows before going on to the next. `shapes` gives each node's width
    // and the planes of the constants. Nothing is checked here: every node must fit in 64 bits and
    // no node may be a real, as evaluate_expression_words requires. The vector only grows, so it
    // may hold more columns than the expression has nodes.
    if (v.size() < e.nodes.size()) v.resize(e.nodes.size());
    auto column = [&](uint32_t j) -> const ExprColumn& {
        const ExprNode& n = e.nodes[j];
        return n.kind == ExprNode::Kind::Signal && n.slot < slots.size() ? slots[n.slot] : v[j];
    };
    for (size_t i = 0; i < e.nodes.size(); ++i) {
        const ExprNode& n = e.nodes[i];
        // A bound signal is read from its slot, and its column in `v` is not filled. If the root
        // is such a signal, its result is in `slots`.
        if (n.kind == ExprNode::Kind::Signal && n.slot < slots.size()) continue;
        ExprColumn& out = v[i];
        out.one.resize(count);
        out.bad.resize(count);
        uint64_t* o = out.one.data();
        uint64_t* b = out.bad.data();
        const uint64_t m = word_mask(shapes[i].width);
        switch (n.kind) {
            case ExprNode::Kind::Signal: case ExprNode::Kind::Bits: case ExprNode::Kind::Whole: case ExprNode::Kind::Real:
                // These nodes have the same value in every row, so the shape's own planes are
                // repeated.
                std::fill_n(o, count, shapes[i].one);
                std::fill_n(b, count, shapes[i].bad);
                break;
            case ExprNode::Kind::Not: {
                const uint64_t* xo = column(n.left).one.data();
                const uint64_t* xb = column(n.left).bad.data();
                for (size_t k = 0; k < count; ++k) {
                    o[k] = m & ~xo[k] & ~xb[k];
                    b[k] = xb[k];
                }
                break;
            }
            case ExprNode::Kind::Slice: {
                if (n.high >= shapes[n.left].width) {
                    std::fill_n(o, count, uint64_t{0});
                    std::fill_n(b, count, m);
                    break;
                }
                const uint64_t* xo = column(n.left).one.data();
                const uint64_t* xb = column(n.left).bad.data();
                const uint32_t low = n.low;
                for (size_t k = 0; k < count; ++k) {
                    o[k] = (xo[k] >> low) & m;
                    b[k] = (xb[k] >> low) & m;
                }
                break;
            }
            case ExprNode::Kind::Negate: case ExprNode::Kind::Infix: {
                // Negation runs as 0 - x. It has no left column, so `lo` and `lb` supply a zero of
                // width 1 in its place.
                const bool negate = n.kind == ExprNode::Kind::Negate;
                const ExprOp op = negate ? ExprOp::Sub : n.op;
                const ExprColumn& rc = column(negate ? n.left : n.right);
                const uint64_t* ro = rc.one.data();
                const uint64_t* rb = rc.bad.data();
                const ExprColumn* lc = negate ? nullptr : &column(n.left);
                const uint32_t lw = negate ? 1 : shapes[n.left].width, rw = shapes[negate ? n.left : n.right].width;
                const uint64_t lm = word_mask(lw), rm = word_mask(rw);
                auto lo = [&](size_t k) { return lc ? lc->one[k] : uint64_t{0}; };
                auto lb = [&](size_t k) { return lc ? lc->bad[k] : uint64_t{0}; };
                switch (op) {
                    case ExprOp::Add: case ExprOp::Sub:
                        for (size_t k = 0; k < count; ++k) {
                            // One bad element on either side makes the whole row X. The all-ones
                            // word applies this by masking, so the row's planes are chosen without
                            // a jump.
                            const uint64_t x = (lb(k) | rb[k]) ? ~uint64_t{0} : 0;
                            const uint64_t r = op == ExprOp::Add ? lo(k) + ro[k] : lo(k) - ro[k];
                            // The 64-bit sum wraps by itself and the mask cuts it to the node's
                            // width: at width 4, 15 + 1 is 16 and becomes 0.
                            o[k] = r & m & ~x;
                            b[k] = m & x;
                        }
                        break;
                    case ExprOp::Eq: case ExprOp::Ne: case ExprOp::Lt: case ExprOp::Le: case ExprOp::Gt: case ExprOp::Ge:
                        for (size_t k = 0; k < count; ++k) {
                            const uint64_t a = lo(k), c = ro[k];
                            bool holds;
                            switch (op) {
                                case ExprOp::Eq: holds = a == c; break;
                                case ExprOp::Ne: holds = a != c; break;
                                case ExprOp::Lt: holds = a < c; break;
                                case ExprOp::Le: holds = a <= c; break;
                                case ExprOp::Gt: holds = a > c; break;
                                default: holds = a >= c; break;
                            }
                            const bool x = (lb(k) | rb[k]) != 0;
                            // An unknown row clears `one` as well as setting `bad`, which keeps
                            // the two planes apart.
                            o[k] = !x && holds;
                            b[k] = x;
                        }
                        break;
                    case ExprOp::Concat:
                        for (size_t k = 0; k < count; ++k) {
                            // A right side of 64 elements leaves none for the left in a result
                            // that fits one word, and the shift by 64 would be undefined.
                            o[k] = rw >= 64 ? ro[k] : (lo(k) << rw) | ro[k];
                            b[k] = rw >= 64 ? rb[k] : (lb(k) << rw) | rb[k];
                        }
                        break;
                    default:
                        for (size_t k = 0; k < count; ++k) {
                            // Tracks known ones and known zeros; what is in neither becomes bad.
                            // Take 10 and 1X11: the left side's zeros are 01, padded to 1101. The
                            // and gives one = 0010 and zero = 1101, so nothing is bad: the padding
                            // zero settles the X.
                            const uint64_t lz = lm & ~lo(k) & ~lb(k), rz = rm & ~ro[k] & ~rb[k];
                            const uint64_t l0 = lz | (m & ~lm), r0 = rz | (m & ~rm);  // padded with zeros
                            uint64_t one, zero;
                            switch (op) {
                                case ExprOp::And: case ExprOp::Nand: one = lo(k) & ro[k]; zero = l0 | r0; break;
                                case ExprOp::Or: case ExprOp::Nor: one = lo(k) | ro[k]; zero = l0 & r0; break;
                                default: {
                                    const uint64_t bad = lb(k) | rb[k];
                                    one = (lo(k) ^ ro[k]) & ~bad;
                                    zero = m & ~one & ~bad;
                                    break;
                                }
                            }
                            // Swapping known ones and zeros inverts the result and leaves the
                            // unknown elements as they were.
                            if (op == ExprOp::Nand || op == ExprOp::Nor || op == ExprOp::Xnor) std::swap(one, zero);
                            o[k] = one;
                            b[k] = m & ~one & ~zero;
                        }
                        break;
                }
                break;
            }
        }
    }
    return true;
}

bool expression_root_computes(const Expr& e) {
    // Looks at the root alone. Signals, constants, slices and joins hand on their elements with
    // the codes unchanged, so a Z stays a Z. The other operators give only 0, 1, X or a real. The
    // planes merge all unreadable codes into `bad`, so only for a computing root do they lose
    // nothing of the result.
    const ExprNode& r = e.nodes[e.root()];
    return r.kind == ExprNode::Kind::Not || r.kind == ExprNode::Kind::Negate ||
           (r.kind == ExprNode::Kind::Infix && r.op != ExprOp::Concat);
}

bool evaluate_expression_words(const Expr& e, std::span<const ExprWord> slots, std::vector<ExprWord>& v,
                               bool constants_made) {
    // `constants_made` is the caller's word that `v` still holds this expression's constants. It
    // is overruled when the size differs. A false return means that a real or a value outside the
    // supported widths was met; `v` is then only partly filled and evaluate_expression has to be
    // used.
    if (v.size() != e.nodes.size()) {
        v.resize(e.nodes.size());
        constants_made = false;
    }
    for (size_t i = 0; i < e.nodes.size(); ++i) {
        const ExprNode& n = e.nodes[i];
        ExprWord& out = v[i];
        switch (n.kind) {
            case ExprNode::Kind::Signal:
                // Unlike the column form, a bound signal is copied into `v`, so the root's entry
                // always holds the result.
                if (n.slot >= slots.size()) out = all_x(1);
                else out = slots[n.slot];
                break;
            case ExprNode::Kind::Bits: case ExprNode::Kind::Whole:
                if (constants_made) break;
                // The size is checked before the conversion because expr_word_of does not check
                // it. Strings without elements are left to the general evaluator too.
                if (n.bits.size() > 64 || n.bits.empty()) return false;
                out = expr_word_of(n.bits);
                break;
            case ExprNode::Kind::Real: return false;
            case ExprNode::Kind::Not: {
                const ExprWord& x = v[n.left];
                out = {x.width, word_mask(x.width) & ~x.one & ~x.bad, x.bad};
                break;
            }
            case ExprNode::Kind::Slice: {
                const ExprWord& x = v[n.left];
                const uint64_t count = static_cast<uint64_t>(n.high) - n.low + 1;
                if (count > 64) return false;
                const uint32_t c = static_cast<uint32_t>(count);
                // The same rule as in the general evaluator: one element out of reach makes the
                // whole slice X. Otherwise element `low` moves to bit 0 and the mask drops what
                // lies above `high`.
                if (n.high >= x.width) out = all_x(c);
                else out = {c, (x.one >> n.low) & word_mask(c), (x.bad >> n.low) & word_mask(c)};
                break;
            }
            case ExprNode::Kind::Negate: case ExprNode::Kind::Infix: {
                // The left side of a negation. Its width of 1 leaves the result as wide as the
                // operand.
                const ExprWord zero{1, 0, 0};
                const ExprWord& l = n.kind == ExprNode::Kind::Negate ? zero : v[n.left];
                const ExprWord& r = n.kind == ExprNode::Kind::Negate ? v[n.left] : v[n.right];
                const ExprOp op = n.kind == ExprNode::Kind::Negate ? ExprOp::Sub : n.op;
                const uint32_t width = std::max(l.width, r.width);
                const uint64_t m = word_mask(width);
                const uint64_t lz = m & ~l.one & ~l.bad, rz = m & ~r.one & ~r.bad;  // known zeros, padded
                switch (op) {
                    case ExprOp::Add: case ExprOp::Sub:
                        if (width > 64) return false;
                        if (l.bad | r.bad) out = all_x(width);
                        else out = {width, (op == ExprOp::Add ? l.one + r.one : l.one - r.one) & m, 0};
                        break;
                    case ExprOp::Eq: case ExprOp::Ne: case ExprOp::Lt: case ExprOp::Le: case ExprOp::Gt: case ExprOp::Ge: {
                        if (l.bad | r.bad) {
                            out = all_x(1);
                            break;
                        }
                        const int c = l.one < r.one ? -1 : l.one > r.one ? 1 : 0;
                        bool holds;
                        switch (op) {
                            case ExprOp::Eq: holds = c == 0; break;
                            case ExprOp::Ne: holds = c != 0; break;
                            case ExprOp::Lt: holds = c < 0; break;
                            case ExprOp::Le: holds = c <= 0; break;
                            case ExprOp::Gt: holds = c > 0; break;
                            default: holds = c >= 0; break;
                        }
                        out = {1, holds ? 1u : 0u, 0};
                        break;
                    }
                    case ExprOp::Concat: {
                        const uint64_t w = static_cast<uint64_t>(l.width) + r.width;
                        // The sum is taken in 64 bits and tested before the shift, so the joined
                        // planes are known to fit.
                        if (w > 64) return false;
                        const uint32_t s = r.width;
                        out = {static_cast<uint32_t>(w), s >= 64 ? r.one : (l.one << s) | r.one,
                               s >= 64 ? r.bad : (l.bad << s) | r.bad};
                        break;
                    }
                    default: {
                        uint64_t one, zero;
                        switch (op) {
                            case ExprOp::And: case ExprOp::Nand: one = l.one & r.one; zero = lz | rz; break;
                            case ExprOp::Or: case ExprOp::Nor: one = l.one | r.one; zero = lz & rz; break;
                            default: {
                                const uint64_t bad = l.bad | r.bad;
                                one = (l.one ^ r.one) & ~bad;
                                zero = m & ~one & ~bad;
                                break;
                            }
                        }
                        if (op == ExprOp::Nand || op == ExprOp::Nor || op == ExprOp::Xnor) std::swap(one, zero);
                        out = {width, one, m & ~one & ~zero};
                        break;
                    }
                }
                break;
            }
        }
    }
    return true;
}

ExprValue evaluate_expression(const Expr& expr, std::span<const ExprValue> slots) {
    ExprScratch s;
    // The result is copied out before the local scratch is destroyed, as the return type is a
    // value. For repeated evaluation the form with a caller's scratch avoids the allocations.
    return evaluate_expression(expr, slots, s);
}

std::expected<uint32_t, std::string> resolve_signal_name(const wave::WaveModel& model, std::string_view name) {
    // A name that starts with a slash is tried as a full path first. If no path matches, the
    // search by plain name below still runs. The result is the index of a trace, not of a
    // variable.
    if (!name.empty() && name.front() == '/')
        if (auto v = wave::find_signal_by_path(model, name)) return model.vars[*v].trace;
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return out;
    };
    const std::string want = lower(name);
    std::vector<uint32_t> found;
    for (const wave::WaveVar& v : model.vars) {
        const std::string_view n = v.name;
        // The name matches without regard to ASCII case, with or without its range: `data` finds
        // `data[7:0]`.
        if (lower(n) == want || lower(n.substr(0, n.find('['))) == want) found.push_back(v.trace);
    }
    // Several variables may share one trace, for example a clock seen at two levels of the
    // hierarchy. Found traces 4 and 4 shrink to a single 4, so only names that lead to different
    // traces count as ambiguous.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (found.empty()) return std::unexpected(fmt::format("no signal is named `{}`", name));
    if (found.size() > 1)
        return std::unexpected(fmt::format("{} signals are named `{}`: write its path in braces, as {{/top/…/{}}}", found.size(), name, name));
    return found.front();
}

ExprValue source_start_value(const wave::Trace& t) {
    // NaN plays the part of X for a real: comparisons with it give X, and sums with it stay NaN.
    if (t.kind == wave::TraceKind::Real) return ExprValue::of_real(std::numeric_limits<double>::quiet_NaN());
    return ExprValue::of_bits(std::vector<uint8_t>(t.kind == wave::TraceKind::Logic ? t.width : 1, kX));
}

ExprValue source_value(const wave::TraceValue& v) {
    if (v.kind == wave::TraceValueKind::Real) return ExprValue::of_real(v.real);
    ExprValue out;
    if (v.kind == wave::TraceValueKind::Bytes) {
        out.bits.resize(v.width);
        // The codes are kept in full, so U, Z, W and the rest are still there when an expression
        // only slices or joins signals. The width is that of the value, not of the trace.
        for (uint32_t i = 0; i < v.width; ++i) out.bits[i] = wave::logic_code_at(v.bytes, i);
    } else {
        out.bits.assign(1, kX);
    }
    return out;
}

std::expected<CompiledExpression, std::string> compile_expression(const Expr& expr, const wave::WaveModel& model) {
    CompiledExpression c;
    // Works on a copy, so the parsed expression keeps its names and can be compiled again against
    // another model.
    c.bound = expr;
    for (ExprNode& n : c.bound.nodes) {
        if (n.kind != ExprNode::Kind::Signal) continue;
        auto t = resolve_signal_name(model, n.name);
        if (!t) return std::unexpected(t.error());
        VEXA_CHECK(*t < model.traces.size(), "a signal's trace is past the model's traces");
        auto it = std::find(c.slots.begin(), c.slots.end(), *t);
        // The position is taken before push_back, which may invalidate the iterator. For a new
        // trace it equals the old size, which is the index the trace is about to get. In `a + a`
        // both nodes share slot 0.
        n.slot = static_cast<uint32_t>(it - c.slots.begin());
        if (it == c.slots.end()) c.slots.push_back(*t);
        // The typed spelling gives way to the slot, so `CLK + 1` and `clk + 1` end up with the
        // same nodes.
        n.name = fmt::format("#{}", n.slot);
    }
    if (c.slots.empty()) return std::unexpected("the expression reads no signal");
    // Trial values at zero give the result's kind and width.
    std::vector<ExprValue> zero;
    // Kind and width of every node follow from the operands' kinds and widths, never from their
    // values, so one run on zeros answers for all times.
    for (uint32_t t : c.slots) {
        const wave::Trace& tr = model.traces[t];
        if (tr.kind == wave::TraceKind::Real) zero.push_back(ExprValue::of_real(0.0));
        else zero.push_back(ExprValue::of_bits(std::vector<uint8_t>(tr.kind == wave::TraceKind::Logic ? tr.width : 1, k0)));
    }
    // A value wider than is shown would take memory without bound: refused before it is made.
    if (const uint64_t widest = widest_node(c.bound, zero); widest > kMaxExprWidth)
        return std::unexpected(fmt::format("the expression is {} elements wide; at most {} are shown", widest, kMaxExprWidth));
    // Must stay behind the width check, since this call really builds every value.
    const ExprValue r = evaluate_expression(c.bound, zero);
    c.real_result = r.is_real;
    // A result without elements, such as an empty slice of text joined to nothing, is still given
    // a width of 1, and so is a real.
    c.width = r.is_real ? 1 : std::max<uint32_t>(static_cast<uint32_t>(r.bits.size()), 1);
    return c;
}

std::expected<CompiledExpression, std::string> compile_expression_text(std::string_view text, const wave::WaveModel& model) {
    auto e = parse_expression(text);
    if (!e) return std::unexpected(e.error());
    return compile_expression(*e, model);
}

}  // namespace vexa::gui
