// The Terminal's store: the last lines of a run and of the window's own messages, with counts per
// kind, show flags, a filter text and the cached list of the lines that pass.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::gui {

// The kind of a line: a report's is its severity + 1, the design's own text Output.
enum class TerminalKind : uint8_t { Output = 0, Note = 1, Warning = 2, Error = 3, Failure = 4, Simulator = 5 };

struct TerminalLine {
    std::string text;
    TerminalKind kind = TerminalKind::Simulator;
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
    std::deque<TerminalLine> lines;  // oldest first
    std::string filter;
    // Absolute numbers (dropped + position) of the lines that pass, ascending; none when it must
    // be built again.
    std::optional<std::deque<uint64_t>> visible;
    std::optional<SourceLink> pending_open;
    uint64_t dropped = 0;  // lines that left at the front since the last clear
    uint64_t errors = 0;   // stored Error and Failure lines
    uint64_t warnings = 0;
    bool follow = true;
    bool show_output = true, show_notes = true, show_warnings = true, show_errors = true, show_simulator = true;
};

// Valid UTF-8 (U+FFFD for what is not) of at most kTerminalMaxLineBytes and the note of the cut.
std::string terminal_text(std::string_view text);

void push_terminal_line(Terminal& terminal, TerminalLine line);
const std::deque<uint64_t>& visible_lines(Terminal& terminal);
// Empties the store; the filter text and the show flags stay.
void clear(Terminal& terminal);
bool line_passes(const Terminal& terminal, const TerminalLine& line);
// "{} earlier lines dropped (the terminal keeps the last 200000)", none before a drop.
std::optional<std::string> dropped_note(const Terminal& terminal);

// The first "path.vhd:line[:column]" in a line (also .vhdl, .vht and .vho, in any case).
std::optional<SourceLink> find_source_link(std::string_view text);

}  // namespace vexa::gui
