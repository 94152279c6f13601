#include "vhdl-syntax/directives.h"

#include <cstring>

#include <fmt/format.h>

namespace vexa::syntax {

namespace {

constexpr const char* kLrmDirectives = "15.11";
constexpr const char* kLrmConditional = "24.2.1";
constexpr const char* kLrmProtect = "24.1";

std::string_view slice(std::string_view text, const Token& t) {
    return text.substr(t.start, t.end - t.start);
}

char lower_char(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_char(c);
    return out;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower_char(a[i]) != lower_char(b[i])) return false;
    }
    return true;
}

bool is_logical_operator(TokenKind k) {
    switch (k) {
        case TokenKind::KwAnd:
        case TokenKind::KwOr:
        case TokenKind::KwXor:
        case TokenKind::KwNand:
        case TokenKind::KwNor:
        case TokenKind::KwXnor:
            return true;
        default:
            return false;
    }
}

bool combine(TokenKind op, bool a, bool b) {
    switch (op) {
        case TokenKind::KwAnd:
            return a && b;
        case TokenKind::KwOr:
            return a || b;
        case TokenKind::KwXor:
            return a != b;
        case TokenKind::KwNand:
            return !(a && b);
        case TokenKind::KwNor:
            return !(a || b);
        case TokenKind::KwXnor:
            return a == b;
        default:
            return b;
    }
}

bool is_relational_operator(TokenKind k) {
    switch (k) {
        case TokenKind::Eq:
        case TokenKind::Ne:
        case TokenKind::Lt:
        case TokenKind::Le:
        case TokenKind::Gt:
        case TokenKind::Ge:
            return true;
        default:
            return false;
    }
}

bool compare(TokenKind op, std::string_view value, std::string_view literal) {
    int c = value.compare(literal);  // byte order; a proper prefix is smaller
    switch (op) {
        case TokenKind::Eq:
            return c == 0;
        case TokenKind::Ne:
            return c != 0;
        case TokenKind::Lt:
            return c < 0;
        case TokenKind::Le:
            return c <= 0;
        case TokenKind::Gt:
            return c > 0;
        default:
            return c >= 0;
    }
}

std::string identifier_value(std::string_view name, VhdlVersion version,
                             const UserIdentifiers& user_identifiers) {
    if (auto v = tool_directive_value(name, version)) return std::move(*v);
    for (const auto& [user_name, value] : user_identifiers) {
        if (equals_ignore_case(user_name, name)) return value;
    }
    return {};
}

// The state of one directive pass.
class DirectivePass {
public:
    DirectivePass(std::string_view text, const TokenList& tokens, std::span<uint8_t> flags,
                  VhdlVersion version, const UserIdentifiers& user_identifiers)
        : text_(text),
          tokens_(tokens),
          flags_(flags),
          version_(version),
          user_identifiers_(user_identifiers),
          version_reported_(version >= VhdlVersion::Vhdl2019) {}

    std::vector<Diagnostic> run() {
        const std::span<const TokenKind> kinds = tokens_.kinds();
        const size_t n = kinds.size();
        bool at_line_start = true;
        size_t i = 0;
        while (i < n) {
            const TokenKind k = kinds[i];
            if (k == TokenKind::Newline) {
                at_line_start = true;
                ++i;
                continue;
            }
            if (is_trivia(k)) {
                ++i;
                continue;
            }
            if (k == TokenKind::Backquote && at_line_start) {
                i = directive_line(i);
                at_line_start = false;
                continue;
            }
            at_line_start = false;
            if (!active()) flags_[i] = 0;
            ++i;
        }
        for (const CondEntry& e : stack_) {
            if (e.protect) {
                report("``protect begin_protected` without a matching ``protect end_protected`",
                       e.span, {}, kLrmProtect);
            } else {
                report("``if` without a matching ``end`", e.span,
                       "add ``end if` where the conditional text ends", kLrmConditional);
            }
        }
        return std::move(diagnostics_);
    }

private:
    bool active() const { return stack_.empty() || stack_.back().active; }

    void report(std::string message, Span span, std::optional<std::string> help, const char* lrm,
                DiagLevel level = DiagLevel::Error, Rule rule = Rule::Syntax) {
        if (diagnostics_.size() > kMaxErrorsPerFile) return;
        if (diagnostics_.size() == kMaxErrorsPerFile) {
            diagnostics_.push_back(make_diagnostic(std::string(kTooManyErrors), span));
            return;
        }
        diagnostics_.push_back(
            make_diagnostic(std::move(message), span, std::move(help), lrm, level, rule));
    }

    // Clears the flags of the line starting at the backquote `start`, handles the directive and
    // returns the index of the line end (or the token count).
    size_t directive_line(size_t start) {
        words_.clear();
        size_t j = start;
        const std::span<const TokenKind> kinds = tokens_.kinds();
        for (; j < kinds.size() && kinds[j] != TokenKind::Newline; ++j) {
            flags_[j] = 0;
            if (j > start && !is_trivia(kinds[j])) words_.push_back(tokens_[j]);
        }
        const Span span{tokens_[start].start, tokens_[j - 1].end};
        directive(span);
        return j;
    }

    std::string_view word_text(size_t w) const { return slice(text_, words_[w]); }

    void directive(Span span) {
        const bool is_protect = !words_.empty() && equals_ignore_case(word_text(0), "protect");
        if (!version_reported_ && !(is_protect && version_ == VhdlVersion::Vhdl2008)) {
            version_reported_ = true;
            report(fmt::format("tool directives are VHDL-2019; this file is analyzed as {}",
                               version_display_name(version_)),
                   span, "analyze the file with --std 19, or remove the directive", kLrmDirectives);
        }
        if (words_.empty()) {
            report("empty tool directive", span, "write a directive name after ```, such as ``if`",
                   kLrmDirectives);
            return;
        }
        const std::string name = lower_ascii(word_text(0));
        switch (words_[0].kind) {
            case TokenKind::KwIf:
            case TokenKind::KwElsif:
                conditional(name, words_[0].kind == TokenKind::KwIf, span);
                return;
            case TokenKind::KwElse:
                if (!stack_.empty() && !stack_.back().else_seen) {
                    CondEntry& top = stack_.back();
                    top.active = top.parent_active && !top.taken;
                    top.taken = true;
                    top.else_seen = true;
                } else {
                    unmatched("else", span);
                }
                return;
            case TokenKind::KwEnd:
                if (stack_.empty()) {
                    unmatched("end", span);
                } else {
                    stack_.pop_back();
                }
                return;
            default:
                break;
        }
        if (name == "warning" || name == "error") {
            message_directive(name, span);
        } else if (name == "protect") {
            protect_directive(span);
        } else {
            report(fmt::format("unknown tool directive ``{}`", shown_text(name)), span,
                   "the standard directives are `if, `elsif, `else, `end, `warning, `error and "
                   "`protect",
                   kLrmDirectives);
        }
    }

    void unmatched(std::string_view name, Span span) {
        report(fmt::format("``{}` without a matching ``if`", name), span, {}, kLrmConditional);
    }

    void conditional(const std::string& name, bool is_if, Span span) {
        bool condition = false;
        size_t then_index = 0;
        for (size_t w = words_.size(); w-- > 1;) {
            if (words_[w].kind == TokenKind::KwThen) {
                then_index = w;
                break;
            }
        }
        if (then_index == 0) {
            report(fmt::format("``{}` condition must end with `then`", name), span,
                   fmt::format("write ``{} VHDL_VERSION >= \"2019\" then`", name), kLrmConditional);
        } else {
            std::span<const Token> words(words_.data() + 1, then_index - 1);
            if (words.empty()) {
                Diagnostic d = condition_syntax_error(words, 0);
                d.span = span;
                diagnostics_.push_back(std::move(d));
            } else if (auto r = eval_directive_condition(words, text_, version_, user_identifiers_);
                       !r) {
                diagnostics_.push_back(std::move(r.error()));
            } else if (r->used < words.size()) {
                diagnostics_.push_back(condition_syntax_error(words, r->used));
            } else {
                condition = r->value;
            }
        }
        if (is_if) {
            const bool now = active();
            stack_.push_back(CondEntry{now, condition, now && condition, false, false, span});
            return;
        }
        if (!stack_.empty() && !stack_.back().else_seen) {
            CondEntry& top = stack_.back();
            top.active = (!top.taken && top.parent_active) ? condition : false;
            top.taken = top.taken || condition;
        } else {
            unmatched("elsif", span);
        }
    }

    void message_directive(const std::string& name, Span span) {
        if (words_.size() < 2 || words_[1].kind != TokenKind::StringLiteral) {
            report(fmt::format("``{}` needs a message", name), span,
                   fmt::format("write ``{} \"message\"`", name), kLrmConditional);
            return;
        }
        if (!active()) return;
        const bool is_warning = name == "warning";
        report(string_literal_value(word_text(1)), span, {}, nullptr,
               is_warning ? DiagLevel::Warning : DiagLevel::Error,
               is_warning ? Rule::DirectiveWarning : Rule::DirectiveError);
    }

    void protect_directive(Span span) {
        if (words_.size() < 2) return;
        const std::string what = lower_ascii(word_text(1));
        if (what == "begin_protected") {
            if (active()) {
                report(
                    "protected code (IEEE 1735, encrypted) is not supported yet: Vexara cannot "
                    "decrypt it",
                    span,
                    "the protected block is left out of the analysis; use a simulation model of "
                    "the IP that is not encrypted, if its supplier has one",
                    kLrmProtect, DiagLevel::Error, Rule::Unsupported);
            }
            stack_.push_back(CondEntry{active(), true, false, true, true, span});
        } else if (what == "end_protected") {
            if (!stack_.empty() && stack_.back().protect) {
                stack_.pop_back();
            } else {
                report("``protect end_protected` without a matching ``protect begin_protected`",
                       span, {}, kLrmProtect);
            }
        }
    }

    std::string_view text_;
    const TokenList& tokens_;
    std::span<uint8_t> flags_;
    VhdlVersion version_;
    const UserIdentifiers& user_identifiers_;
    bool version_reported_;
    std::vector<CondEntry> stack_;
    std::vector<Token> words_;
    std::vector<Diagnostic> diagnostics_;
};

}  // namespace

std::optional<std::string> tool_directive_value(std::string_view name, VhdlVersion version) {
    if (equals_ignore_case(name, "VHDL_VERSION")) return std::string(version_year_text(version));
    if (equals_ignore_case(name, "TOOL_TYPE")) return "SIMULATION";
    if (equals_ignore_case(name, "TOOL_VENDOR")) return "Vexara";
    if (equals_ignore_case(name, "TOOL_NAME")) return "Vexara";
    if (equals_ignore_case(name, "TOOL_EDITION")) return "preview";
    if (equals_ignore_case(name, "TOOL_VERSION")) return "0.8.0";
    return std::nullopt;
}

std::string string_literal_value(std::string_view token_text) {
    std::string_view inner;
    if (token_text.size() >= 2) inner = token_text.substr(1, token_text.size() - 2);
    std::string out;
    out.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    return utf8_lossy(out);
}

Diagnostic condition_syntax_error(std::span<const Token> words, size_t position) {
    Span span{0, 0};
    if (!words.empty()) {
        const Token& t = words[position < words.size() ? position : words.size() - 1];
        span = Span{t.start, t.end};
    }
    return make_diagnostic(
        "unexpected text in a conditional analysis expression", span,
        "conditions compare an identifier with a string, as in `VHDL_VERSION >= \"2019\"`, "
        "combined with and, or, not and parentheses",
        kLrmConditional);
}

std::expected<ConditionValue, Diagnostic> eval_directive_condition(
    std::span<const Token> words, std::string_view text, VhdlVersion version,
    const UserIdentifiers& user_identifiers) {
    // Iterative, so that deeply nested parentheses cannot exhaust the stack. Each frame is one
    // condition: the value so far, the operator waiting for the next operand, and whether the
    // parenthesis that opened it was negated.
    struct Frame {
        bool has_value = false;
        bool value = false;
        TokenKind op = TokenKind::KwAnd;
        bool negate = false;
    };
    std::vector<Frame> frames(1);
    size_t pos = 0;
    auto kind_at = [&](size_t i) { return i < words.size() ? words[i].kind : TokenKind::Eof; };
    auto fail = [&](size_t at) { return std::unexpected(condition_syntax_error(words, at)); };

    for (;;) {
        // Operand: any number of `not`, then `(` or a comparison.
        bool negate = false;
        while (kind_at(pos) == TokenKind::KwNot) {
            negate = !negate;
            ++pos;
        }
        if (kind_at(pos) == TokenKind::LParen) {
            frames.push_back(Frame{false, false, TokenKind::KwAnd, negate});
            ++pos;
            continue;
        }
        if (kind_at(pos) != TokenKind::Identifier) return fail(pos);
        const std::string value =
            identifier_value(slice(text, words[pos]), version, user_identifiers);
        const TokenKind op = kind_at(pos + 1);
        if (!is_relational_operator(op)) return fail(pos + 1);
        if (kind_at(pos + 2) != TokenKind::StringLiteral) return fail(pos + 2);
        bool operand = compare(op, value, string_literal_value(slice(text, words[pos + 2])));
        operand = operand != negate;
        pos += 3;

        // Fold the operand into its condition; close parentheses as their conditions end.
        for (;;) {
            Frame& top = frames.back();
            top.value = top.has_value ? combine(top.op, top.value, operand) : operand;
            top.has_value = true;
            if (is_logical_operator(kind_at(pos))) {
                top.op = kind_at(pos);
                ++pos;
                break;
            }
            if (frames.size() == 1) return ConditionValue{top.value, pos};
            if (kind_at(pos) != TokenKind::RParen) return fail(pos);
            ++pos;
            operand = top.value != top.negate;
            frames.pop_back();
        }
    }
}

std::vector<Diagnostic> apply_tool_directives(std::string_view text, const TokenList& tokens,
                                              std::span<uint8_t> token_flags, VhdlVersion version,
                                              const UserIdentifiers& user_identifiers) {
    // A backquote token needs a backquote byte; most files have none.
    if (text.empty() || std::memchr(text.data(), '`', text.size()) == nullptr) return {};
    return DirectivePass(text, tokens, token_flags, version, user_identifiers).run();
}

}  // namespace vexa::syntax
