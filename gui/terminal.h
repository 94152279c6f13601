// The Terminal's store: the last lines of a run and of the window's own messages, with counts per
// kind, show flags, a filter text and the cached list of the lines that pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gui {

// The kind of a line: a report's is its severity + 1, the design's own text Output.
enum class TerminalKind : uint8_t { Output = 0, Note = 1, Warning = 2, Error = 3, Failure = 4, Simulator = 5 };

struct TerminalLine {
    std::string text;
    TerminalKind kind = TerminalKind::Simulator;
};

// A stored line, read in place.
struct TerminalLineView {
    std::string_view text;
    TerminalKind kind = TerminalKind::Simulator;
};

// The kept lines, oldest first: their texts one after another in chunks of 1 MiB (a line never
// spans two) and a record of each. A chunk goes, to be used again, once its lines have left at
// the front, so that pushes and drops neither copy nor touch new memory once the store is full.
class TerminalLines {
public:
    size_t size() const { return entries_.size() - head_; }
    bool empty() const { return size() == 0; }
    TerminalLineView operator[](size_t i) const {
        const Entry& e = entries_[head_ + i];
        return {std::string_view(chunks_[e.chunk - first_chunk_].bytes.get() + e.offset, e.size), e.kind};
    }
    TerminalLineView front() const { return (*this)[0]; }
    TerminalLineView back() const { return (*this)[size() - 1]; }
    void push_back(std::string_view text, TerminalKind kind);
    void pop_front();
    void clear();
    TerminalKind kind(size_t i) const { return entries_[head_ + i].kind; }
    // Lines of one chunk lie one after another in memory: line i's chunk, and where its bytes
    // start and end in it.
    uint32_t chunk_of(size_t i) const { return entries_[head_ + i].chunk; }
    uint32_t begin_of(size_t i) const { return entries_[head_ + i].offset; }
    uint32_t end_of(size_t i) const { return entries_[head_ + i].offset + entries_[head_ + i].size; }

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TerminalLineView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TerminalLineView;
        iterator() = default;
        iterator(const TerminalLines* lines, size_t i) : lines_(lines), i_(i) {}
        TerminalLineView operator*() const { return (*lines_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++i_;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

    private:
        const TerminalLines* lines_ = nullptr;
        size_t i_ = 0;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    struct Entry {
        uint32_t chunk;   // counted since the last clear
        uint32_t offset;  // in the chunk
        uint32_t size;
        TerminalKind kind;
    };
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        uint32_t capacity = 0;
        uint32_t used = 0;
    };
    std::deque<Chunk> chunks_;
    uint32_t first_chunk_ = 0;  // the number of chunks_[0]
    std::vector<Chunk> spare_;
    std::vector<Entry> entries_;  // from head_ on: the kept lines
    size_t head_ = 0;
};

// Lines in one buffer, as a run's thread sends them in one message.
struct TerminalBatch {
    std::string text;
    std::vector<uint32_t> ends;  // where each line's text ends in `text`
    std::vector<TerminalKind> kinds;
    size_t size() const { return ends.size(); }
    bool empty() const { return ends.empty(); }
    std::string_view line(size_t i) const {
        const uint32_t s = i ? ends[i - 1] : 0;
        return std::string_view(text).substr(s, ends[i] - s);
    }
    // Appends a line as terminal_text gives it.
    void add(std::string_view line, TerminalKind kind);
};

// A source location written in a line.
struct SourceLink {
    std::string path;  // as written
    uint64_t line = 0;
    uint64_t column = 1;  // 1 when the line gives none
    size_t start = 0, end = 0;  // the bytes of the location in the line
    friend bool operator==(const SourceLink&, const SourceLink&) = default;
};

inline constexpr size_t kTerminalMaxLines = 200'000;
// Longer lines are cut (at a character's start) and end with " … ({} more bytes)".
inline constexpr size_t kTerminalMaxLineBytes = 16 * 1024;

struct Terminal {
    TerminalLines lines;  // oldest first
    std::string filter;
    // Absolute numbers (dropped + position) of the lines that pass, ascending; none when it must
    // be built again. Built for `visible_filter` (ASCII lowered) and the show flags
    // `visible_shows`; when only those change, the next visible_lines narrows it where it can
    // (a filter that extends the last one looks at the lines that passed only).
    std::optional<std::deque<uint64_t>> visible;
    std::string visible_filter;
    uint8_t visible_shows = 0;
    std::optional<SourceLink> pending_open;
    uint64_t dropped = 0;  // lines that left at the front since the last clear
    uint64_t errors = 0;   // stored Error and Failure lines
    uint64_t warnings = 0;
    bool follow = true;
    bool show_output = true, show_notes = true, show_warnings = true, show_errors = true, show_simulator = true;
};

// Valid UTF-8 (U+FFFD for what is not) of at most kTerminalMaxLineBytes and the note of the cut.
std::string terminal_text(std::string_view text);

void push_terminal_line(Terminal& terminal, const TerminalLine& line);
// The lines of a batch in order, as many pushes.
void push_terminal_lines(Terminal& terminal, const TerminalBatch& batch);
const std::deque<uint64_t>& visible_lines(Terminal& terminal);
// Empties the store; the filter text and the show flags stay.
void clear(Terminal& terminal);
bool line_passes(const Terminal& terminal, TerminalLineView line);
// "{} earlier lines dropped (the terminal keeps the last 200000)", none before a drop.
std::optional<std::string> dropped_note(const Terminal& terminal);

// The first "path.vhd:line[:column]" in a line (also .vhdl, .vht and .vho, in any case).
std::optional<SourceLink> find_source_link(std::string_view text);

}  // namespace vexa::gui
