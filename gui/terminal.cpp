#include "gui/terminal.h"

#include <limits>

#include <fmt/format.h>

#include "gui/unicode.h"

namespace vexa::gui {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string ascii_lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool passes(const Terminal& t, const TerminalLine& line, std::string_view lower_filter) {
    bool shown = false;
    switch (line.kind) {
        case TerminalKind::Output: shown = t.show_output; break;
        case TerminalKind::Note: shown = t.show_notes; break;
        case TerminalKind::Warning: shown = t.show_warnings; break;
        case TerminalKind::Error:
        case TerminalKind::Failure: shown = t.show_errors; break;
        case TerminalKind::Simulator: shown = t.show_simulator; break;
    }
    if (!shown) return false;
    if (lower_filter.empty()) return true;
    // ASCII case folded as it compares, without a lowered copy of the line.
    const std::string_view text = line.text;
    if (text.size() < lower_filter.size()) return false;
    const char first = lower_filter[0];
    for (size_t i = 0, last = text.size() - lower_filter.size(); i <= last; ++i) {
        if (ascii_lower(text[i]) != first) continue;
        size_t k = 1;
        while (k < lower_filter.size() && ascii_lower(text[i + k]) == lower_filter[k]) ++k;
        if (k == lower_filter.size()) return true;
    }
    return false;
}

bool is_error(TerminalKind k) { return k == TerminalKind::Error || k == TerminalKind::Failure; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number at `at` (digits only) and where its digits end; none when it takes over 64 bits.
std::pair<std::optional<uint64_t>, size_t> parse_digits_at(std::string_view t, size_t at) {
    uint64_t value = 0;
    bool fits = true;
    size_t i = at;
    for (; i < t.size() && is_digit(t[i]); ++i) {
        const uint64_t d = uint64_t(t[i] - '0');
        if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) fits = false;
        else value = value * 10 + d;
    }
    if (!fits || i == at) return {std::nullopt, i};
    return {value, i};
}

bool ends_path(char c) {
    switch (c) {
        case ' ': case '"': case '\'': case '(': case '<': case '>': case '`': case '|': case '\t': return true;
        default: return false;
    }
}

}  // namespace

std::string terminal_text(std::string_view text) {
    std::string valid = is_valid_utf8(text) ? std::string(text) : lossy_utf8(text);
    if (valid.size() <= kTerminalMaxLineBytes) return valid;
    size_t cut = kTerminalMaxLineBytes;
    while (cut > 0 && (uint8_t(valid[cut]) & 0xC0) == 0x80) --cut;
    const size_t more = valid.size() - cut;
    valid.resize(cut);
    valid += fmt::format(" … ({} more bytes)", more);
    return valid;
}

bool line_passes(const Terminal& terminal, const TerminalLine& line) {
    return passes(terminal, line, ascii_lowered(terminal.filter));
}

void push_terminal_line(Terminal& t, TerminalLine line) {
    if (t.lines.size() >= kTerminalMaxLines) {
        const TerminalKind old = t.lines.front().kind;
        if (old == TerminalKind::Warning && t.warnings > 0) --t.warnings;
        if (is_error(old) && t.errors > 0) --t.errors;
        if (t.visible && !t.visible->empty() && t.visible->front() == t.dropped) t.visible->pop_front();
        ++t.dropped;
        t.lines.pop_front();
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (line.kind == TerminalKind::Warning && t.warnings < kMax) ++t.warnings;
    if (is_error(line.kind) && t.errors < kMax) ++t.errors;
    if (t.visible && line_passes(t, line)) t.visible->push_back(t.dropped + t.lines.size());
    t.lines.push_back(std::move(line));
}

const std::deque<uint64_t>& visible_lines(Terminal& t) {
    if (!t.visible) {
        const std::string lower = ascii_lowered(t.filter);
        std::deque<uint64_t> list;
        for (size_t i = 0; i < t.lines.size(); ++i)
            if (passes(t, t.lines[i], lower)) list.push_back(t.dropped + i);
        t.visible = std::move(list);
    }
    return *t.visible;
}

void clear(Terminal& t) {
    std::deque<TerminalLine>().swap(t.lines);
    t.visible.reset();
    t.pending_open.reset();
    t.dropped = t.errors = t.warnings = 0;
    t.follow = true;
}

std::optional<std::string> dropped_note(const Terminal& t) {
    if (t.dropped == 0) return std::nullopt;
    return fmt::format("{} earlier lines dropped (the terminal keeps the last {})", t.dropped, kTerminalMaxLines);
}

std::optional<SourceLink> find_source_link(std::string_view t) {
    const std::string lower = ascii_lowered(t);
    for (size_t c = t.find(':'); c != std::string_view::npos; c = t.find(':', c + 1)) {
        if (c == 0 || c + 1 >= t.size() || !is_digit(t[c + 1])) continue;
        size_t ext = 0;
        for (std::string_view e : {".vhdl", ".vhd", ".vht", ".vho"}) {
            if (c >= e.size() && std::string_view(lower).substr(c - e.size(), e.size()) == e) {
                ext = e.size();
                break;
            }
        }
        if (ext == 0) continue;
        size_t s = c;
        while (s > 0 && !ends_path(t[s - 1])) --s;
        if (s + ext >= c) continue;
        auto [line, e] = parse_digits_at(t, c + 1);
        if (!line) continue;
        uint64_t column = 1;
        if (e + 1 < t.size() && t[e] == ':' && is_digit(t[e + 1])) {
            auto [col, e2] = parse_digits_at(t, e + 1);
            if (col) column = *col;
            e = e2;
        }
        return SourceLink{std::string(t.substr(s, c - s)), *line, column, s, e};
    }
    return std::nullopt;
}

}  // namespace vexa::gui
