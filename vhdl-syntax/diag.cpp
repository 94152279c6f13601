#include "vhdl-syntax/diag.h"

#include <algorithm>
#include <array>
#include <iterator>

#include <fmt/format.h>

namespace vexa::syntax {

namespace {

using enum Rule;
constexpr auto E = DiagLevel::Error;
constexpr auto W = DiagLevel::Warning;

constexpr std::array<RuleInfo, kRuleCount> kRules = {{
    {"syntax", E, false, Syntax, "Text that is not VHDL: tokens, grammar, tool directives."},
    {"future-reserved-word", W, true, FutureReservedWord,
     "A word used as a name that is reserved in a later VHDL version."},
    {"missing-separator", E, true, MissingSeparator,
     "A literal directly followed by a letter or digit (LRM 15.3)."},
    {"directive-warning", W, true, DirectiveWarning, "A `warning tool directive (LRM 24.2)."},
    {"directive-error", E, false, DirectiveError, "An `error tool directive (LRM 24.2)."},
    {"unsupported", E, false, Unsupported, "A construct Vexara does not support yet."},
    {"undeclared", E, false, Undeclared, "A name that is not declared, or not visible where it is used."},
    {"redeclaration", E, false, Redeclaration, "A name declared twice in one region (LRM 12.3)."},
    {"use-conflict", E, false, UseConflict,
     "A name made visible by two use clauses, so neither is (LRM 12.4)."},
    {"wrong-kind", E, false, WrongKind,
     "A name that denotes the wrong kind of thing: a type where a value is needed, a signal where an "
     "entity is."},
    {"type-mismatch", E, false, TypeMismatch, "A value of the wrong type."},
    {"type-from-context", E, false, TypeFromContext,
     "A literal, aggregate, `null`, allocator or return-identifier call whose type the context does not give."},
    {"no-match", E, false, NoMatch, "A call that no visible subprogram matches."},
    {"ambiguous", E, false, Ambiguous, "A call or name that more than one declaration matches."},
    {"assignment-target", E, false, AssignmentTarget, "An assignment to something that cannot be assigned."},
    {"association", E, false, Association, "A wrong association of generics, ports or parameters."},
    {"range", E, false, Range, "A wrong range, bound or constraint."},
    {"misplaced", E, false, Misplaced, "A statement where it is not allowed, such as `exit` outside a loop."},
    {"instance", E, false, Instance, "A generic package that could not be instantiated."},
    {"unprotected-shared-variable", E, true, UnprotectedSharedVariable,
     "A shared variable of a type that is not protected: allowed in VHDL-93, an error since VHDL-2002 "
     "(LRM 6.4.2.4)."},
    {"port-attribute-in-architecture", E, true, PortAttributeInArchitecture,
     "An attribute specification for a port in an architecture instead of its entity (LRM 7.2)."},
    {"protected-before-body", E, true, ProtectedBeforeBody,
     "An object of a protected type declared before the type's body is elaborated: in the same "
     "declarative part before the body, or in the package declaration whose body holds it (LRM "
     "14.4.2.1)."},
    {"call-before-body", E, true, CallBeforeBody,
     "A subprogram called while its declarative part is elaborated, before its body is: in the same "
     "declarative part before the body, or in the package declaration whose body holds it (LRM "
     "14.4.2.1)."},
    {"index-out-of-range", E, true, IndexOutOfRange,
     "An index or slice outside its prefix's index range, both known at analysis (LRM 8.4, 8.5); a "
     "warning in a generate statement, which is elaborated only if its condition holds, the error "
     "coming if the name is evaluated."},
    {"file-read-form", E, true, FileReadForm,
     "A file READ in the form its file type does not declare (LRM 5.5.2): with LENGTH for a file of a "
     "scalar, record or fully constrained array type, without it for a file of an array type that is "
     "not fully constrained."},
    {"port-subtype", E, true, PortSubtype,
     "A signal associated with a scalar port, at elaboration, whose subtype is not compatible with "
     "the port's where values move (LRM 14.3.5): an `in` or `inout` port's subtype holds the signal's "
     "range, an `out`, `inout` or `buffer` port's range lies in the signal's subtype."},
    {"signal-actual-not-static", E, true, SignalActualNotStatic,
     "The actual of a signal parameter indexed or sliced with a value that is not static, such as "
     "a loop parameter (LRM 4.2.2.3); each element's driver is still known when the call runs."},
    {"range-attribute-prefix", E, true, RangeAttributePrefix,
     "An attribute of a range, such as `s'range(1)'low` (LRM 16.2): a range names nothing; the "
     "bound or length of the prefix's index range is taken."},
    {"unconstrained-port-conversion", E, true, UnconstrainedPortConversion,
     "A conversion in a port association whose result subtype is not constrained, for a port that "
     "is not constrained either (LRM 6.5.6.3): the port takes the index range of the signal on the "
     "other side."},
    {"unconstrained-type-bound", E, true, UnconstrainedTypeBound,
     "A bound, direction or range attribute of an array type that is not constrained, such as "
     "`bit_vector'low` (LRM 16.2): its index subtype's is taken."},
    {"pure-function-output", E, true, PureFunctionOutput,
     "A pure function calling a procedure that writes std.textio's OUTPUT (LRM 4.3): the text is "
     "written."},
}};

constexpr std::string_view kCompatHelp = "accepted in compatibility mode (--compat) and simulated as written";
constexpr std::string_view kNoCompatHelp = "or run with --compat, which accepts it and simulates it as written";

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8_len(std::string_view s, size_t i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return 0;
    for (size_t k = 2; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return len;
}

}  // namespace

bool compat_lowers(Rule r) {
    const RuleInfo& info = kRules[static_cast<uint8_t>(r)];
    return info.lowerable && info.level == E;
}

Diagnostic make_diagnostic(std::string message, Span span, std::optional<std::string> help, const char* lrm,
                           DiagLevel level, Rule rule) {
    return Diagnostic{std::move(message), std::move(help), span, lrm, level, rule};
}

Diagnostic with_help(Diagnostic d, std::string_view help) {
    d.help = std::string(help);
    return d;
}

std::string_view level_name(DiagLevel level) { return level == DiagLevel::Error ? "error" : "warning"; }

const RuleInfo& rule_info(Rule rule) { return kRules[static_cast<uint8_t>(rule)]; }

std::span<const RuleInfo> rule_table() { return kRules; }

std::optional<Rule> rule_from_name(std::string_view name) {
    for (const auto& r : kRules)
        if (r.name == name) return r.rule;
    return std::nullopt;
}

std::optional<std::string> set_rule_override(RuleOverrides& overrides, Rule rule, RuleAction action) {
    const RuleInfo& info = rule_info(rule);
    if ((action == RuleAction::Allow || action == RuleAction::Warn) && info.level == DiagLevel::Error &&
        !info.lowerable)
        return fmt::format("`{}` is an error that cannot be lowered: the design has no meaning without it",
                           info.name);
    std::erase_if(overrides.entries, [rule](const auto& e) { return e.first == rule; });
    overrides.entries.emplace_back(rule, action);
    return std::nullopt;
}

std::optional<Diagnostic> apply_rule_overrides(const RuleOverrides& overrides, Diagnostic d) {
    for (const auto& [rule, action] : overrides.entries) {
        if (rule != d.rule) continue;
        switch (action) {
            case RuleAction::Allow: return std::nullopt;
            case RuleAction::Warn: d.level = DiagLevel::Warning; break;
            case RuleAction::Deny: d.level = DiagLevel::Error; break;
        }
        return d;
    }
    if (compat_lowers(d.rule) && d.level == DiagLevel::Error) {
        if (overrides.compat) {
            d.level = DiagLevel::Warning;
            d.help = d.help ? fmt::format("{}; to make it legal: {}", kCompatHelp, *d.help) : std::string(kCompatHelp);
        } else {
            d.help = d.help ? fmt::format("{}; {}", *d.help, kNoCompatHelp) : std::string(kNoCompatHelp);
        }
    }
    return d;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t n = utf8_len(bytes, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::vector<uint32_t> line_starts(std::string_view text) {
    std::vector<uint32_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            starts.push_back(static_cast<uint32_t>(i + 1));
        } else if (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
            starts.push_back(static_cast<uint32_t>(i + 1));
        }
    }
    return starts;
}

LineColumn line_column(std::span<const uint32_t> starts, uint32_t offset) {
    if (starts.empty()) return LineColumn{1, offset + 1};
    auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    auto line = static_cast<uint32_t>(it - starts.begin());
    if (line == 0) line = 1;
    return LineColumn{line, offset - starts[line - 1] + 1};
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Appends `bytes` as people see them and returns the columns the marks count for them: one per
// byte, or the length of an escape. Valid UTF-8 stays, an invalid byte is U+FFFD, NUL `\0`,
// another control character `\xHH` (TAB a space in a source line), a byte-order mark `<BOM>`.
size_t append_shown(std::string& out, std::string_view bytes, bool source_line) {
    size_t columns = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\t' && source_line) {
            out += ' ';
            ++columns;
            ++i;
        } else if (b == 0) {
            out += "\\0";
            columns += 2;
            ++i;
        } else if ((b < 0x20 && b != '\t') || b == 0x7F) {
            const size_t before = out.size();
            fmt::format_to(std::back_inserter(out), "\\x{:02X}", b);
            columns += out.size() - before;
            ++i;
        } else if (bytes.substr(i, kByteOrderMark.size()) == kByteOrderMark) {
            out += "<BOM>";
            columns += 5;
            i += kByteOrderMark.size();
        } else if (size_t n = utf8_len(bytes, i); n == 0) {
            out += "\xEF\xBF\xBD";
            ++columns;
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            columns += n;
            i += n;
        }
    }
    return columns;
}

bool is_continuation(std::string_view text, uint32_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

}  // namespace

std::string shown_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_shown(out, bytes, false);
    return out;
}

std::string render_diagnostic(const Diagnostic& d, std::string_view file_name, std::string_view text,
                              std::span<const uint32_t> starts) {
    LineColumn lc = line_column(starts, d.span.start);
    uint32_t n = lc.line;
    uint32_t s = starts.empty() ? 0 : starts[n - 1];
    auto text_len = static_cast<uint32_t>(text.size());
    uint32_t line_end = n < starts.size() ? starts[n] : text_len;
    s = std::min(s, text_len);
    line_end = std::clamp(line_end, s, text_len);
    std::string_view line = text.substr(s, line_end - s);
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    uint32_t e = s + static_cast<uint32_t>(line.size());
    uint32_t c = lc.column;
    const uint32_t start = std::clamp(d.span.start, s, e);

    // A long line is shown as a window around the span's start, cut at character boundaries.
    uint32_t ws = s, we = e;
    if (line.size() > kMaxShownLine) {
        ws = start - std::min(start - s, kWindowBefore);
        while (ws < start && is_continuation(text, ws)) ++ws;
        we = start + std::min(e - start, kWindowAfter);
        while (we > start + 1 && we < e && is_continuation(text, we)) --we;
    }
    std::string shown;
    size_t indent = 0;
    if (ws > s) {
        shown += "...";
        indent += 3;
    }
    indent += append_shown(shown, text.substr(ws, start - ws), true);
    const uint32_t mark_end = std::min(d.span.end, we);
    size_t marked =
        append_shown(shown, text.substr(start, std::max(mark_end, start) - start), true);
    if (mark_end < we) append_shown(shown, text.substr(mark_end, we - mark_end), true);
    if (we < e) shown += "...";
    if (d.span.start > e) indent += d.span.start - e;  // a span that starts in the line end
    if (marked == 0) marked = 1;

    std::string number = fmt::format("{}", n);
    std::string gutter(number.size(), ' ');

    std::string out;
    auto it = std::back_inserter(out);
    fmt::format_to(it, "{}[{}]: {}\n", level_name(d.level), rule_info(d.rule).name, d.message);
    fmt::format_to(it, "{}--> {}:{}:{}\n", gutter, file_name, n, c);
    fmt::format_to(it, "{} |\n", gutter);
    fmt::format_to(it, "{} | {}\n", number, shown);
    fmt::format_to(it, "{} | {}{}\n", gutter, std::string(indent, ' '), std::string(marked, '^'));
    if (d.help) fmt::format_to(it, "{} = help: {}\n", gutter, *d.help);
    if (d.lrm) fmt::format_to(it, "{} = LRM {}\n", gutter, d.lrm);
    return out;
}

namespace {

bool is_protected(const SourceLines& sources, uint32_t file) {
    return std::find(sources.protected_files.begin(), sources.protected_files.end(), file) !=
           sources.protected_files.end();
}

}  // namespace

std::string format_location(const SourceLines& sources, std::optional<SourcePos> pos) {
    if (!pos) return "?";
    if (is_protected(sources, pos->file)) return "(protected)";
    if (pos->file >= sources.files.size()) return "?";
    const auto& f = sources.files[pos->file];
    LineColumn lc = line_column(f.line_starts, pos->offset);
    return fmt::format("{}:{}:{}", f.path, lc.line, lc.column);
}

std::optional<PathLine> source_position(const SourceLines& sources, PathTable& table, uint32_t file,
                                        uint32_t offset) {
    if (is_protected(sources, file)) return std::nullopt;
    if (file >= sources.files.size()) return std::nullopt;
    const auto& f = sources.files[file];
    LineColumn lc = line_column(f.line_starts, offset);
    auto [it, inserted] = table.index.try_emplace(f.path, static_cast<uint32_t>(table.paths.size()));
    if (inserted) table.paths.push_back(f.path);
    return PathLine{it->second, lc.line};
}

}  // namespace vexa::syntax
