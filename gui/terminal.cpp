/*
 * Keeps a terminal's lines in large byte chunks, bounds their number, and finds which lines to
 * show and which source places they name. A push copies the text into the newest chunk, first
 * dropping the oldest line when the limit is reached, and updates the counts and the cached list
 * of passing lines. That list holds running line numbers, counted from the last clear, so a number
 * minus `dropped` is an index into `lines`. The list is built on the first request and kept
 * current by pushes; a change of filter or switches takes effect at the next request.
 */
#include "gui/terminal.h"

#include <algorithm>
#include <cstring>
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

// The show flags as one byte, a bit per kind.
uint8_t shows_of(const Terminal& t) {
    // Bit n must stand for the kind with numeric value n, because shown_kind shifts by the kind.
    // The errors switch sets two bits (8 + 16 = 24), so two kinds follow it.
    return uint8_t((t.show_output ? 1u : 0u) | (t.show_notes ? 2u : 0u) | (t.show_warnings ? 4u : 0u) |
                   (t.show_errors ? 24u : 0u) | (t.show_simulator ? 32u : 0u));
}

bool shown_kind(uint8_t shows, TerminalKind kind) { return (shows >> uint8_t(kind)) & 1u; }

// Whether `text` holds `lower` (ASCII lowered, not empty), ASCII case folded as it compares.
bool holds_folded(std::string_view text, std::string_view lower) {
    if (text.size() < lower.size()) return false;
    const char first = lower[0];
    const bool letter = first >= 'a' && first <= 'z';
    for (size_t i = 0, last = text.size() - lower.size(); i <= last; ++i) {
        const char c = text[i];
        // Setting bit 0x20 folds exactly the two cases of a letter. For other characters it would
        // confuse pairs such as '[' and '{', so those are compared as they are.
        if (letter ? char(c | 0x20) != first : c != first) continue;
        size_t k = 1;
        while (k < lower.size() && ascii_lower(text[i + k]) == lower[k]) ++k;
        if (k == lower.size()) return true;
    }
    return false;
}

bool passes(uint8_t shows, std::string_view lower_filter, TerminalLineView line) {
    if (!shown_kind(shows, line.kind)) return false;
    return lower_filter.empty() || holds_folded(line.text, lower_filter);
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
        // Tests before multiplying, so the value never wraps: after 1844674407370955161 a 5 still
        // fits, a 6 does not. The loop runs on after an overflow so that the returned end still
        // lies past the last digit.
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
    // The unnumbered step below backs up while the first byte cut off is a UTF-8 continuation byte
    // (10xxxxxx), so no character is split. The note comes on top of the limit, and its count
    // refers to the repaired text.
    size_t cut = kTerminalMaxLineBytes;
    while (cut > 0 && (uint8_t(valid[cut]) & 0xC0) == 0x80) --cut;
    const size_t more = valid.size() - cut;
    valid.resize(cut);
    valid += fmt::format(" … ({} more bytes)", more);
    return valid;
}

namespace {
constexpr uint32_t kChunkBytes = uint32_t{1} << 20;
constexpr size_t kSpareChunks = 4;
}  // namespace

void TerminalLines::push_back(std::string_view text, TerminalKind kind) {
    // A line never spans two chunks; when the rest of the newest one is too small, that rest stays
    // unused. A line larger than the usual chunk gets one of exactly its own size.
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < text.size()) {
        Chunk c;
        if (text.size() <= kChunkBytes && !spare_.empty()) {
            c = std::move(spare_.back());
            spare_.pop_back();
        } else {
            c.capacity = std::max<uint32_t>(kChunkBytes, uint32_t(text.size()));
            c.bytes = std::make_unique_for_overwrite<char[]>(c.capacity);
        }
        c.used = 0;
        chunks_.push_back(std::move(c));
    }
    Chunk& c = chunks_.back();
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!text.empty()) std::memcpy(c.bytes.get() + c.used, text.data(), text.size());
    // The chunk number is absolute, not an index into the deque, so entries stay right when chunks
    // are removed at the front.
    entries_.push_back(Entry{first_chunk_ + uint32_t(chunks_.size() - 1), c.used, uint32_t(text.size()), kind});
    c.used += uint32_t(text.size());
}

void TerminalLines::pop_front() {
    ++head_;
    // Once most records are gone (and many), the vector keeps only the others.
    if (head_ >= 65536 && head_ * 2 >= entries_.size()) {
        // At least half of the records go here, so no more are moved than were dropped, and the
        // cost per dropped line stays small.
        entries_.erase(entries_.begin(), entries_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
    // The chunks before the first kept line's go; the last one stays for the next pushes.
    while (chunks_.size() > 1 && (empty() || entries_[head_].chunk > first_chunk_)) {
        // Only chunks of the usual size are reused, since push_back counts on a spare holding
        // kChunkBytes. The rest are freed, so views of dropped lines must not be kept.
        if (chunks_.front().capacity == kChunkBytes && spare_.size() < kSpareChunks)
            spare_.push_back(std::move(chunks_.front()));
        chunks_.pop_front();
        ++first_chunk_;
    }
}

void TerminalLines::clear() {
    // Swapping with empty containers gives the memory back, which clear() on a vector need not do.
    std::deque<Chunk>().swap(chunks_);
    std::vector<Chunk>().swap(spare_);
    std::vector<Entry>().swap(entries_);
    head_ = 0;
    first_chunk_ = 0;
}

void TerminalBatch::add(std::string_view line, TerminalKind kind) {
    if (line.size() <= kTerminalMaxLineBytes && is_valid_utf8(line)) text.append(line);
    else text += terminal_text(line);
    ends.push_back(uint32_t(text.size()));
    kinds.push_back(kind);
}

bool line_passes(const Terminal& terminal, TerminalLineView line) {
    return passes(shows_of(terminal), ascii_lowered(terminal.filter), line);
}

namespace {

// A push: the counts, the list of passing lines (by what it was built for) and the bound.
void push_one(Terminal& t, TerminalLineView line) {
    // The oldest line is dropped before the new one is stored, so `line` must not view text held
    // by this terminal.
    if (t.lines.size() >= kTerminalMaxLines) {
        const TerminalKind old = t.lines.front().kind;
        if (old == TerminalKind::Warning && t.warnings > 0) --t.warnings;
        if (is_error(old) && t.errors > 0) --t.errors;
        // The oldest kept line has the number `dropped`, so this comparison must come before the
        // increment.
        if (t.visible && !t.visible->empty() && t.visible->front() == t.dropped) t.visible->pop_front();
        ++t.dropped;
        t.lines.pop_front();
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (line.kind == TerminalKind::Warning && t.warnings < kMax) ++t.warnings;
    if (is_error(line.kind) && t.errors < kMax) ++t.errors;
    // Tests against the settings the list was built for, not the current ones, so the list stays
    // uniform until visible_lines replaces it. With 5 dropped and 100 kept, the new line gets
    // number 105.
    if (t.visible && passes(t.visible_shows, t.visible_filter, line)) t.visible->push_back(t.dropped + t.lines.size());
    t.lines.push_back(line.text, line.kind);
}

}  // namespace

void push_terminal_line(Terminal& t, const TerminalLine& line) { push_one(t, {line.text, line.kind}); }

void push_terminal_lines(Terminal& t, const TerminalBatch& batch) {
    for (size_t i = 0; i < batch.size(); ++i) push_one(t, {batch.line(i), batch.kinds[i]});
}

namespace {

// Appends the lines [first, first + count) that pass, which lie one after another in memory, in
// one pass over their bytes: the next place the
// filter's first character stands (in either case) is found over all of them at once, then its
// line.
void scan_lines(const Terminal& t, size_t first, size_t count, uint8_t shows, std::string_view lower,
                std::deque<uint64_t>& list) {
    const TerminalLines& lines = t.lines;
    const uint32_t base = lines.begin_of(first);
    const std::string_view all(lines[first].text.data(), lines.end_of(first + count - 1) - base);
    const char c = lower[0];
    const char c_upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    auto next_of = [&](char ch, size_t from) {
        const void* at = from < all.size() ? std::memchr(all.data() + from, ch, all.size() - from) : nullptr;
        return at ? size_t(static_cast<const char*>(at) - all.data()) : all.size();
    };
    // Each case has its own cursor, searched again only once it falls behind, so neither search
    // covers the same bytes twice.
    size_t next_lower = next_of(c, 0);
    size_t next_upper = c_upper == c ? all.size() : next_of(c_upper, 0);
    size_t line = 0;
    for (;;) {
        const size_t at = std::min(next_lower, next_upper);
        if (at >= all.size()) break;
        while (lines.end_of(first + line) - base <= at) ++line;  // the last end is all.size()
        const size_t end = lines.end_of(first + line) - base;
        size_t from = at + 1;
        // The match must end within its line. For lines "ab" and "cd" stored side by side, the
        // filter "bc" is found at 1 but would end at 3, past the line's end at 2.
        if (at + lower.size() <= end) {
            size_t k = 1;
            while (k < lower.size() && ascii_lower(all[at + k]) == lower[k]) ++k;
            if (k == lower.size()) {
                if (shown_kind(shows, lines.kind(first + line))) list.push_back(t.dropped + first + line);
                // Also keeps a line with several matches from being listed twice.
                from = end;  // the line is taken: on to the next
            }
        }
        if (next_lower < from) next_lower = next_of(c, from);
        if (next_upper < from && c_upper != c) next_upper = next_of(c_upper, from);
    }
}

}  // namespace

const std::deque<uint64_t>& visible_lines(Terminal& t) {
    const uint8_t shows = shows_of(t);
    std::string lower = ascii_lowered(t.filter);
    if (t.visible && shows == t.visible_shows && lower == t.visible_filter) return *t.visible;
    // Lines arriving since the list was built were tested against the shorter filter too, so
    // nothing is missed. The new filter cannot be empty here, as an equal one has returned above.
    if (t.visible && shows == t.visible_shows && lower.starts_with(t.visible_filter) &&
        t.visible->size() <= t.lines.size() / 8) {
        // A longer filter: only the lines that passed the shorter one can pass (while they are
        // few, looking at them alone is the cheaper).
        std::deque<uint64_t>& list = *t.visible;
        auto kept = std::remove_if(list.begin(), list.end(), [&](uint64_t n) {
            return !holds_folded(t.lines[size_t(n - t.dropped)].text, lower);
        });
        list.erase(kept, list.end());
    } else if (lower.empty()) {
        std::deque<uint64_t> list;
        for (size_t i = 0; i < t.lines.size(); ++i)
            if (shown_kind(shows, t.lines.kind(i))) list.push_back(t.dropped + i);
        t.visible = std::move(list);
    } else {
        std::deque<uint64_t> list;
        // Lines of one chunk lie back to back in push order, so each run can be scanned as a
        // single block.
        for (size_t first = 0; first < t.lines.size();) {
            size_t count = 1;
            while (first + count < t.lines.size() && t.lines.chunk_of(first + count) == t.lines.chunk_of(first)) ++count;
            scan_lines(t, first, count, shows, lower, list);
            first += count;
        }
        t.visible = std::move(list);
    }
    // These record what the list was built for; push_one and the next call rely on them matching
    // it.
    t.visible_filter = std::move(lower);
    t.visible_shows = shows;
    return *t.visible;
}

void clear(Terminal& t) {
    t.lines.clear();
    // Numbering restarts at zero, so a list with the old numbers would point at wrong lines.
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
    // Lowering ASCII keeps the length, so offsets in `lower` and `t` agree.
    const std::string lower = ascii_lowered(t);
    for (size_t c = t.find(':'); c != std::string_view::npos; c = t.find(':', c + 1)) {
        // A drive colon as in "C:\a.vhd:3" is passed over, as no digit follows it, yet it stays
        // part of the path.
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
        // Something must stand before the extension: ".vhd:3" alone gives no link.
        if (s + ext >= c) continue;
        auto [line, e] = parse_digits_at(t, c + 1);
        if (!line) continue;
        uint64_t column = 1;
        // In "top.vhd:12:5" the line is 12, the column 5, and the link covers offsets 0 to 12. A
        // column too large for 64 bits leaves 1, but its digits still belong to the link.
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
